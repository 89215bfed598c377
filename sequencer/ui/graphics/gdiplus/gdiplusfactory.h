// The "GDI+" back end's factory, `Graphics::GdiPlusFactory`: it starts GDI+ (the GDI+-shaped
// stand-in of the platform layer), hands out draw devices on windows, device contexts and bitmaps,
// paths and faces, and keeps the bitmap factory, the font collection and the bitmap filter
// factory it makes on first use.
//
// The back end calls nothing but the flat calls of that stand-in (win/draw/gdiplus/gdiplusflat.h).
//
// Several factories may live at once (the process factory is replaced while the old one still
// lives): each keeps its own GDI+ tokens, GDI+ runs while any of them lives, and the back buffer
// of window devices goes with the last one. Main thread only.
#pragma once

#include "sequencer/ui/graphics/graphics.h"

#include <cstdint>

namespace win32 {
class GpBitmap;
}

namespace Graphics {

class GdiPlusBitmapFactory;
class GdiPlusFontCollection;

// True while any GDI+ factory lives. Objects that hold GDI+ objects and may outlive the factories
// (bitmaps, faces, families) delete them only while this holds.
bool gdiplusRunning();

// The object behind an interface pointer handed in by a caller when it is of the named class of
// this back end (asked for its `FObject`, tested by class name), else null. No reference is
// added.
FObject* gdiplusObjectOf(FUnknown* unknown, const char8* className);

// A coordinate as the float the GDI+ calls take: clamped to the float range, 0 for no number.
float gdiplusFloat(double value);

class GdiPlusFactory : public FObject, public IFactory, public IDeviceFactory {
public:
    GdiPlusFactory();
    ~GdiPlusFactory() override;

    const char8* getClassName() const override { return "Graphics::GdiPlusFactory"; }
    bool isA(const char8* name) const override { return isTypeOf(name, false); }
    bool isTypeOf(const char8* name, bool checkBases = true) const override {
        return FObject::classNameIs(name, "Graphics::GdiPlusFactory") ||
               (checkBases && FObject::isTypeOf(name));
    }

    // False when GDI+ refused to start; such a factory is never handed out.
    bool isStarted() const { return started; }

    tresult queryInterface(const TUID& id, void** obj) override;
    uint32 addRef() override { return FObject::addRef(); }
    uint32 release() override { return FObject::release(); }

    // IFactory
    GRAPHICS_FACTORY_OPS(FDECLARE_OVERRIDE)

    // IDeviceFactory
    GRAPHICS_DEVICE_FACTORY_OPS(FDECLARE_OVERRIDE)

    // The bitmap back-buffered window devices draw into, shared by all factories; null until the
    // first such device. The last factory deletes it.
    static win32::GpBitmap* getBackBuffer();
    static void setBackBuffer(win32::GpBitmap* bitmap);
    // The number of factories alive.
    static int32 liveFactories();

private:
    GdiPlusBitmapFactory* bitmapFactory = nullptr;
    GdiPlusFontCollection* fontCollection = nullptr;
    FUnknown* filterFactory = nullptr;
    uintptr_t gdiplusToken = 0;
    uintptr_t notificationToken = 0;
    void (*notificationUnhook)(uintptr_t token) = nullptr;
    bool started = false;
};

// A new GDI+ factory with the one reference of its creation; null when GDI+ does not start.
IFactory* createGdiPlusFactory();

} // namespace Graphics
