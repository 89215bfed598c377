// The "GDI" back end's factory, `Graphics::GdiFactory`, which "default" makes: draw devices on
// windows, device contexts and bitmaps that draw with GDI and hand what GDI cannot draw
// (antialiased, wide or translucent strokes, ellipses, paths, translucent text) to a GDI+
// companion; its bitmap factory, font collection and bitmap filter factory, made on first use;
// and a complete GDI+ factory inside, for paths, image decoding and the fonts GDI+ must know.
//
// The back end calls nothing but the GDI-shaped stand-in of the platform layer
// (win/draw/gdi/gdidraw.h) and, for its companion, the "GDI+" back end.
//
// Two values are process-wide: the inner GDI+ factory that GDI fonts and the text fallback
// reach GDI+ through, and the back buffer buffered window devices share. Several GDI factories
// may live at once (the process factory is replaced while the old one still lives): both
// values follow the newest living one, and one that ends hands them back to the one before.
// Main thread only.
#pragma once

#include "sequencer/ui/graphics/graphics.h"

namespace Graphics {

class GdiBitmap;
class GdiBitmapFactory;
class GdiFontCollection;

class GdiFactory : public FObject, public IFactory, public IDeviceFactory {
public:
    GdiFactory();
    ~GdiFactory() override;
    GdiFactory(const GdiFactory&) = delete;
    GdiFactory& operator=(const GdiFactory&) = delete;

    const char8* getClassName() const override { return "Graphics::GdiFactory"; }
    bool isA(const char8* name) const override { return isTypeOf(name, false); }
    bool isTypeOf(const char8* name, bool checkBases = true) const override {
        return FObject::classNameIs(name, "Graphics::GdiFactory") || (checkBases && FObject::isTypeOf(name));
    }

    tresult queryInterface(const TUID& id, void** obj) override;
    uint32 addRef() override { return FObject::addRef(); }
    uint32 release() override { return FObject::release(); }

    // IFactory. createPath: a GDI+ path of the inner factory. createBitmapDevice: null unless bitmap
    // is a `GdiBitmap` with pixels.
    GRAPHICS_FACTORY_OPS(FDECLARE_OVERRIDE)

    // IDeviceFactory. createWindowDevice: with an area of width and height above 0 the device draws
    // into the shared back buffer and copies that area to the window when it ends; else it draws on
    // the window directly. createDCDevice: the area is not used; flags bit 0 hands the DC over;
    // with kDCDeviceWritesAlpha the device is the inner GDI+ factory's, which writes alpha.
    // createPermanentWindowDevice: always null: windows draw through createWindowDevice.
    GRAPHICS_DEVICE_FACTORY_OPS(FDECLARE_OVERRIDE)

    // Borrowed; null when GDI+ did not start (such a factory is never handed out).
    IFactory* getInnerFactory() const { return inner; }

    // The newest living GDI factory's inner GDI+ factory; null while none lives. Borrowed.
    static IFactory* getProcessInnerFactory();
    // The back buffer of buffered window devices, at least width x height, made or grown on the
    // newest living factory; null while none lives or when it cannot be made. Borrowed.
    static GdiBitmap* getBackBuffer(int32 width, int32 height);
    // The current back buffer, without making one (null when there is none). Borrowed.
    static GdiBitmap* currentBackBuffer();

private:
    GdiBitmapFactory* bitmapFactory = nullptr;
    GdiFontCollection* fontCollection = nullptr;
    IFactory* inner = nullptr;
    FUnknown* filterFactory = nullptr;
    GdiBitmap* backBuffer = nullptr;
};

// A new GDI factory with the one reference of its creation; null when its GDI+ factory does not
// start.
IFactory* createGdiFactory();

} // namespace Graphics
