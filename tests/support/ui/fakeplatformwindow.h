// `FakePlatformWindow`: a platform window for headless window-system tests. It records every call
// it gets as a line of text ("show 1", "setSize 10 20 300 200", ...), answers the modal state and
// the restored rectangle a test sets, and, like a native window, reports a move or resize back to
// its window through `setFrameAndClient` with a border of its own around the client area.
//
// `FakePlatformWindowFactory` puts itself in as the platform window factory for its lifetime and
// hands out fakes (or nothing, while `refuse` is set); it keeps a reference on each fake it made,
// so a test can look at a fake after its window released it. Main (test) thread only.
#pragma once

#include "sequencer/base/values/frect.h"
#include "sequencer/base/values/upoint.h"
#include "sequencer/ui/graphics/colors/ucolor.h"
#include "sequencer/ui/window/windows/uwindow.h"
#include "sequencer/win/urect.h"
#include "sequencer/win/window/iplatformwindow.h"

#include <string>
#include <vector>

class FakePlatformWindow : public IPlatformWindow {
public:
    // The non-client border: frame = client grown by these on each side.
    struct Border {
        int32 left = 0, top = 0, right = 0, bottom = 0;
    };

    FakePlatformWindow(UWindow* window, void* parent) : window(window), parent(parent) {}
    virtual ~FakePlatformWindow() = default;

    tresult queryInterface(const TUID& id, void** obj) override {
        if (id == IPlatformWindow::iid || id == FUnknown::iid) {
            addRef();
            *obj = static_cast<IPlatformWindow*>(this);
            return kResultOk;
        }
        *obj = nullptr;
        return kNoInterface;
    }
    uint32 addRef() override { return ++refs; }
    uint32 release() override {
        if (--refs == 0) {
            delete this;
            return 0;
        }
        return refs;
    }

    void show(bool visible) override {
        record("show " + std::to_string(visible));
        shown = visible;
    }
    void setTitle(const char16* text) override {
        title.clear();
        for (const char16* c = text; c && *c; ++c) title += char(*c);
        record("setTitle " + title);
    }
    void setSize(const UPoint& position, const UPoint& size) override {
        record("setSize " + std::to_string(position.x) + " " + std::to_string(position.y) + " " +
               std::to_string(size.x) + " " + std::to_string(size.y));
        if (reportsBack && window) report(position, size);
    }
    void update() override { record("update"); }
    void center() override { record("center"); }
    void activate() override { record("activate"); }
    bool enable(bool state) override {
        record("enable " + std::to_string(state));
        enabled = state;
        return true;
    }
    void invalidate(const FRect& rect) override {
        invalidated.push_back(rect);
        record("invalidate " + text(rect));
    }
    void drawBackground(const FRect& rect) override { record("drawBackground " + text(rect)); }
    void setShowState(int32 flags) override {
        record("setShowState " + std::to_string(flags));
        showFlags = flags;
    }
    void* getHandle() override { return this; }
    void clientToScreen(UPoint& point) override {
        if (!window) return;
        const FRect& frame = window->getFrameRect().rect;
        const FRect& client = window->getClientRect().rect;
        point.offset(frame.left + client.left, frame.top + client.top);
    }
    void setStyle(int32 bit, bool on) override {
        record("setStyle " + std::to_string(bit) + " " + std::to_string(on));
    }
    void reserved() override {}
    void setOpacity(float value) override {
        opacity = value;
        record("setOpacity " + std::to_string(int(value * 100 + 0.5f)));
    }
    void scroll(const FRect& area, const UPoint& delta) override {
        record("scroll " + text(area) + " " + std::to_string(delta.x) + " " + std::to_string(delta.y));
    }
    void convertPoint(int32, UPoint&) override {}
    void setModal(int32 state) override {
        record("setModal " + std::to_string(state));
        modalState = state;
        if (state == kModalLoop && onModalLoop) onModalLoop(*this);
    }
    int32 getModalState() override { return modalState; }
    bool setMouseCapture(bool on) override {
        record("setMouseCapture " + std::to_string(on));
        return true;
    }
    bool addTooltip(UView*, const char16* text) override {
        std::string line = "addTooltip ";
        for (const char16* c = text; c && *c; ++c) line += *c < 0x80 ? char(*c) : '?';
        record(line);
        return true;
    }
    bool removeTooltip(UView*) override {
        record("removeTooltip");
        return true;
    }
    void setTransparencyColor(const UColor& colour) override {
        record("setTransparencyColor");
        transparencyARGB = colour.getARGB();
    }
    bool getRestoredRect(FRect& out) override {
        if (!hasRestoredRect) return false;
        out = restoredRect;
        return true;
    }
    void* getOffscreenDC() override { return nullptr; }

    // Reports a native move or resize: the frame at position with the border around size.
    void report(const UPoint& position, const UPoint& size) {
        int32 width = size.x + border.left + border.right;
        int32 height = size.y + border.top + border.bottom;
        URect frame(FRect(position.x, position.y, position.x + width, position.y + height));
        URect client(FRect(border.left, border.top, border.left + size.x, border.top + size.y));
        window->setFrameAndClient(frame, client, 0);
    }

    static std::string text(const FRect& r) {
        return std::to_string(r.left) + " " + std::to_string(r.top) + " " + std::to_string(r.right) + " " +
               std::to_string(r.bottom);
    }
    void record(const std::string& line) { calls.push_back(line); }
    // The recorded calls that start with prefix.
    std::vector<std::string> callsStartingWith(const std::string& prefix) const {
        std::vector<std::string> out;
        for (const std::string& call : calls)
            if (call.compare(0, prefix.size(), prefix) == 0) out.push_back(call);
        return out;
    }

    UWindow* window;
    void* parent;
    int32 refs = 1;
    std::vector<std::string> calls;
    std::vector<FRect> invalidated;
    std::string title;
    bool shown = false;
    bool enabled = true;
    bool reportsBack = true;
    Border border;
    float opacity = 1.0f;
    int32 showFlags = 0;
    int32 modalState = kNotModal;
    // The packed colour of the last setTransparencyColor (0 before any).
    uint32 transparencyARGB = 0;
    bool hasRestoredRect = false;
    FRect restoredRect;
    // Runs when the modal loop starts (a test ends it by changing the modal state or closing).
    void (*onModalLoop)(FakePlatformWindow& self) = nullptr;
};

class FakePlatformWindowFactory {
public:
    FakePlatformWindowFactory() {
        previous = current;
        current = this;
        setPlatformWindowFactory(&table);
    }
    ~FakePlatformWindowFactory() {
        current = previous;
        setPlatformWindowFactory(previous ? &previous->table : nullptr);
        for (FakePlatformWindow* fake : made) fake->release();
    }
    FakePlatformWindowFactory(const FakePlatformWindowFactory&) = delete;
    FakePlatformWindowFactory& operator=(const FakePlatformWindowFactory&) = delete;

    // The fake made for window last, or null.
    FakePlatformWindow* fakeOf(const UWindow* window) const {
        for (auto it = made.rbegin(); it != made.rend(); ++it)
            if ((*it)->window == window) return *it;
        return nullptr;
    }

    // While set, no platform window is made.
    bool refuse = false;
    // Given to every fake made from now on.
    FakePlatformWindow::Border border;
    std::vector<FakePlatformWindow*> made;

private:
    static IPlatformWindow* create(UWindow* window, void* parent) {
        if (!current || current->refuse) return nullptr;
        auto* fake = new FakePlatformWindow(window, parent);
        fake->border = current->border;
        fake->addRef(); // the factory's own
        current->made.push_back(fake);
        return fake;
    }
    static IPlatformWindow* createOverlay(UWindow* window, const FRect&, IPlatformWindow*) {
        return create(window, nullptr);
    }

    static inline FakePlatformWindowFactory* current = nullptr;
    FakePlatformWindowFactory* previous = nullptr;
    PlatformWindowFactory table{&FakePlatformWindowFactory::create,
                                &FakePlatformWindowFactory::createOverlay};
};
