// `DibOverlay`: the fake platform window of an overlay for headless tests. Like the native one it
// keeps a 32-bit top-down DIB section of the client size behind its offscreen DC, so tests read
// the pixels an overlay was given, and it counts the passes it was asked to show. Its factory
// table makes plain `FakePlatformWindow`s for every other window. Main (test) thread only.
#pragma once

#include "sequencer/win/draw/core/dibsection.h"
#include "sequencer/win/draw/core/gdi.h"
#include "tests/support/ui/fakeplatformwindow.h"

#include <vector>

class DibOverlay : public FakePlatformWindow, public IOffscreenUpdate {
public:
    using FakePlatformWindow::FakePlatformWindow;
    ~DibOverlay() override {
        if (dc) win32::DeleteDC(dc);
        if (bitmap) win32::DeleteObject(bitmap);
    }
    tresult queryInterface(const TUID& id, void** obj) override {
        if (id == IOffscreenUpdate::iid) {
            FakePlatformWindow::addRef();
            *obj = static_cast<IOffscreenUpdate*>(this);
            return kResultOk;
        }
        return FakePlatformWindow::queryInterface(id, obj);
    }
    uint32 addRef() override { return FakePlatformWindow::addRef(); }
    uint32 release() override { return FakePlatformWindow::release(); }
    void* getOffscreenDC() override {
        if (dc || !window) return dc;
        const FRect& client = window->getClientRect().rect;
        width = client.getWidth();
        height = client.getHeight();
        void* pixels = nullptr;
        bitmap = win32::createTopDownDib(nullptr, width, height, &pixels);
        if (!bitmap) return nullptr;
        dc = win32::CreateCompatibleDC(nullptr);
        win32::SelectObject(dc, bitmap);
        bits = static_cast<uint32*>(pixels);
        return dc;
    }
    void update(void* drawn) override {
        if (drawn == dc) ++presents;
    }

    // Premultiplied 0xAARRGGBB; 0 outside the section.
    uint32 pixel(int32 x, int32 y) const {
        if (!bits || x < 0 || y < 0 || x >= width || y >= height) return 0;
        return bits[y * width + x];
    }
    int32 inkedCount() const {
        int32 count = 0;
        for (int32 i = 0; bits && i < width * height; ++i)
            if (bits[i]) ++count;
        return count;
    }

    win32::HBITMAP bitmap = nullptr;
    win32::HDC dc = nullptr;
    uint32* bits = nullptr;
    int32 width = 0;
    int32 height = 0;
    int32 presents = 0;
    // What createOverlay was given: the platform window below and the rectangle on screen;
    // null for an overlay made by create.
    void* below = nullptr;
    FRect placed;
    int32 madeByCreate = 0;

    // Plain fakes for windows, a DibOverlay for every overlay (by either function). Each
    // DibOverlay is kept with a reference until releaseMade, so tests see it after its window
    // let go.
    static inline std::vector<DibOverlay*> made;
    static IPlatformWindow* create(UWindow* window, void* parent) {
        if (window->getWindowType() != UWindow::kOverlay) return new FakePlatformWindow(window, parent);
        auto* overlay = new DibOverlay(window, parent);
        overlay->addRef();
        overlay->madeByCreate = 1;
        made.push_back(overlay);
        return static_cast<FakePlatformWindow*>(overlay);
    }
    static IPlatformWindow* createOverlay(UWindow* window, const FRect& rect, IPlatformWindow* below) {
        auto* overlay = static_cast<DibOverlay*>(static_cast<FakePlatformWindow*>(create(window, nullptr)));
        overlay->madeByCreate = 0;
        overlay->below = below;
        overlay->placed = rect;
        return static_cast<FakePlatformWindow*>(overlay);
    }
    static void releaseMade() {
        for (DibOverlay* overlay : made) overlay->release();
        made.clear();
    }
    static inline const PlatformWindowFactory factory{&DibOverlay::create, &DibOverlay::createOverlay};
    // The platform window of an open overlay, or null.
    static DibOverlay* of(const UWindow* overlay) {
        if (!overlay || !overlay->getPlatformWindow()) return nullptr;
        return static_cast<DibOverlay*>(static_cast<FakePlatformWindow*>(overlay->getPlatformWindow()));
    }
};
