// A graphics factory for the screen-device tests: its devices record what they are asked
// ("begin", "end", "window (0, 0, 40, 30)", "context 0x1 (5, 5, 10, 10)") into one journal, and
// the test chooses whether it makes permanent window devices and what their endDraw answers.
// Installed as the process factory for its lifetime. Main (test) thread.
#pragma once

#include "sequencer/ui/graphics/graphics.h"
#include "tests/support/stubdrawdevice.h"

#include <sstream>
#include <string>
#include <vector>

class FakeDevices;

class FakeWindowDevice : public CmObject, public StubWindowDrawDevice {
public:
    FakeWindowDevice(std::vector<std::string>& journal, tresult endAnswer)
        : journal(journal), endAnswer(endAnswer) {}
    tresult queryInterface(const TUID& id, void** obj) override {
        if (id == Graphics::IDrawDevice::iid || id == Graphics::IWindowDrawDevice::iid) {
            addRef();
            *obj = static_cast<Graphics::IWindowDrawDevice*>(this);
            return kResultOk;
        }
        return CmObject::queryInterface(id, obj);
    }
    uint32 addRef() override { return FObject::addRef(); }
    uint32 release() override { return FObject::release(); }
    void beginDraw() override { journal.push_back("begin"); }
    tresult endDraw() override {
        journal.push_back("end");
        return endAnswer;
    }
    tresult resize(const Graphics::Point*) override { return Graphics::kDeviceLost; }
    tresult scroll(const Graphics::Rect*, int32, int32) override { return 0; }

    std::vector<std::string>& journal;
    tresult endAnswer;
};

class FakeDevices : public CmObject, public Graphics::IFactory, public Graphics::IDeviceFactory {
public:
    FakeDevices() { Graphics::setFactory(static_cast<Graphics::IFactory*>(this)); }
    // The process factory holds a reference until it is replaced.
    void uninstall() { Graphics::setFactory(nullptr); }

    tresult queryInterface(const TUID& id, void** obj) override {
        if (id == Graphics::IDeviceFactory::iid) {
            addRef();
            *obj = static_cast<Graphics::IDeviceFactory*>(this);
            return kResultOk;
        }
        return CmObject::queryInterface(id, obj);
    }
    uint32 addRef() override { return FObject::addRef(); }
    uint32 release() override { return FObject::release(); }

    Graphics::IBitmapFactory* getBitmapFactory() override { return nullptr; }
    FUnknown* getBitmapFilterFactory() override { return nullptr; }
    Graphics::IFontCollection* getFontCollection() override { return nullptr; }
    Graphics::IPath* createPath() override { return nullptr; }
    Graphics::IDrawDevice* createBitmapDevice(Graphics::IBitmap*) override { return nullptr; }

    Graphics::IDrawDevice* createWindowDevice(Graphics::HWND hwnd, const Graphics::Rect* area) override {
        journal.push_back("window " + describe(hwnd, area));
        return new FakeWindowDevice(journal, 0);
    }
    Graphics::IDrawDevice* createDCDevice(Graphics::HDC dc, const Graphics::Rect* area, int32,
                                          Graphics::IGdiPainter*) override {
        journal.push_back("context " + describe(dc, area));
        return new FakeWindowDevice(journal, 0);
    }
    Graphics::IDrawDevice* createPermanentWindowDevice(Graphics::HWND hwnd, Graphics::IGdiPainter*) override {
        if (!permanent) return nullptr;
        journal.push_back("permanent " + describe(hwnd, nullptr));
        return new FakeWindowDevice(journal, endAnswer);
    }
    Graphics::IFontFace* createFontFace(const Graphics::LOGFONTW*) override { return nullptr; }

    // The handle or context is shown as "handle" when it is the one the test expects.
    void* expectedHandle = nullptr;
    bool permanent = true;
    tresult endAnswer = 0;
    std::vector<std::string> journal;

private:
    std::string describe(void* handle, const Graphics::Rect* area) const {
        std::ostringstream out;
        out << (handle == expectedHandle ? "handle" : "other");
        if (area)
            out << " (" << area->x << ", " << area->y << ", " << area->width << ", " << area->height << ")";
        return out.str();
    }
};
