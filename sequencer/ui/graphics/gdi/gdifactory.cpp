/*
 * Hands out draw devices for windows, device contexts and bitmaps, and keeps the helper objects
 * they draw on. The constructor makes an inner GDI+ factory and appends the new factory to a
 * static list; the destructor takes it off again, so the static lookups follow whichever factory
 * is last. The bitmap factory and font collection are made on first request and returned without
 * an added reference. A window device with an area goes through getBackBuffer, which stores the
 * buffer in the newest factory, not necessarily the one that was asked. createGdiFactory is the
 * entry that refuses a factory without an inner one.
 */
#include "sequencer/ui/graphics/gdi/gdifactory.h"

#include "sequencer/ui/graphics/backend/factoryinterfaces.h"
#include "sequencer/ui/graphics/gdi/gdibitmaps.h"
#include "sequencer/ui/graphics/gdi/gdidrawdevice.h"
#include "sequencer/ui/graphics/gdi/gdifonts.h"
#include "sequencer/ui/graphics/gdiplus/gdiplusfactory.h"
#include "sequencer/win/draw/core/gdi.h"

#include <algorithm>
#include <new>
#include <vector>

namespace Graphics {

using namespace win32;

namespace {

// The GDI factories alive, oldest first; the process-wide values are the newest one's.
std::vector<GdiFactory*>& livingFactories() {
    static std::vector<GdiFactory*> factories;
    return factories;
}

GdiFactory* newestFactory() {
    return livingFactories().empty() ? nullptr : livingFactories().back();
}

// Converting a double outside int32 is undefined in C++, so such values are clamped and
// not-a-number becomes 0. 1919.7 gives 1919, and 3e9 gives 2147483647.
int32 truncatedGdi(double value) {
    if (value != value) return 0;
    if (value <= -2147483648.0) return -2147483647 - 1;
    if (value >= 2147483647.0) return 2147483647;
    return static_cast<int32>(value);
}

} // namespace

GdiFactory::GdiFactory() : inner(createGdiPlusFactory()) {
    livingFactories().push_back(this);
}

GdiFactory::~GdiFactory() {
    // This factory's back buffer and inner factory stop being the process-wide ones; the factory
    // before it (if one lives) is the newest again.
    auto& factories = livingFactories();
    // Removed by value, not popped: an older factory can end while a newer one lives, and the
    // newer must then stay last.
    factories.erase(std::remove(factories.begin(), factories.end(), this), factories.end());
    if (backBuffer) backBuffer->release();
    backBuffer = nullptr;
    if (filterFactory) filterFactory->release();
    filterFactory = nullptr;
    // The collection and the bitmap factory may hand the inner factory's objects back: they go
    // before it.
    if (fontCollection) fontCollection->release();
    fontCollection = nullptr;
    if (bitmapFactory) bitmapFactory->release();
    bitmapFactory = nullptr;
    if (inner) inner->release();
    inner = nullptr;
}

tresult GdiFactory::queryInterface(const TUID& id, void** obj) {
    return queryFactoryInterface(this, static_cast<IFactory*>(this), static_cast<IDeviceFactory*>(this), id,
                                 obj);
}

IBitmapFactory* GdiFactory::getBitmapFactory() {
    // Without an inner factory nothing is made. A failed allocation leaves the member null, so the
    // next call tries again.
    if (!bitmapFactory && inner)
        bitmapFactory = new (std::nothrow) GdiBitmapFactory(inner->getBitmapFactory());
    return bitmapFactory;
}

FUnknown* GdiFactory::getBitmapFilterFactory() {
    return heldFilterFactory(filterFactory, static_cast<IFactory*>(this));
}

IFontCollection* GdiFactory::getFontCollection() {
    if (!fontCollection) fontCollection = new (std::nothrow) GdiFontCollection;
    return fontCollection;
}

IPath* GdiFactory::createPath() {
    return inner ? inner->createPath() : nullptr;
}

IDrawDevice* GdiFactory::createBitmapDevice(IBitmap* bitmap) {
    GdiBitmap* target = GdiBitmap::fromUnknown(bitmap);
    if (!target || !target->getHandle()) return nullptr;
    HDC memory = CreateCompatibleDC(nullptr);
    if (!memory) return nullptr;
    // Until a device exists nobody else owns the memory DC, so each failure from here on has to
    // delete it.
    if (!SelectObject(memory, target->getHandle())) {
        DeleteDC(memory);
        return nullptr;
    }
    // The memory DC is passed twice, as the DC to draw on and as the owned one, so it is deleted
    // with the device.
    auto* device = new (std::nothrow) GdiDrawDevice(memory, memory, nullptr, nullptr, target);
    if (!device) DeleteDC(memory);
    return device;
}

IDrawDevice* GdiFactory::createWindowDevice(HWND hwnd, const Rect* area) {
    HDC windowDC = GetDC(hwnd);
    if (!windowDC) return nullptr;
    auto* device = new (std::nothrow) GdiDrawDevice(windowDC, nullptr, hwnd, nullptr, nullptr);
    if (!device) {
        ReleaseDC(hwnd, windowDC);
        return nullptr;
    }
    if (area && area->width > 0 && area->height > 0) {
        // The buffer is asked for at least as large as the virtual screen, so that growing or
        // moving windows seldom force a new one. An area at x 100 with width 800 needs 900 pixels;
        // on a 1920 pixel wide virtual screen 1920 are requested.
        const int32 width =
            std::max(truncatedGdi(area->x + area->width), GetSystemMetrics(SM_CXVIRTUALSCREEN));
        const int32 height =
            std::max(truncatedGdi(area->y + area->height), GetSystemMetrics(SM_CYVIRTUALSCREEN));
        // Without a buffer the device is still returned and draws straight on the window.
        if (GdiBitmap* buffer = getBackBuffer(width, height)) device->useBackBuffer(buffer, *area);
    }
    return device;
}

IDrawDevice* GdiFactory::createDCDevice(HDC dc, const Rect* area, int32 flags, IGdiPainter* context) {
    if (!dc) return nullptr;
    if ((flags & kDCDeviceWritesAlpha) && inner) {
        // GDI leaves the alpha byte 0, so an opaque line or text on a surface whose alpha is
        // shown would never appear (and black would read as fully transparent): such a DC is
        // drawn through the inner GDI+ factory, which writes premultiplied alpha.
        IDeviceFactory* devices = nullptr;
        if (inner->queryInterface(IDeviceFactory::iid, reinterpret_cast<void**>(&devices)) == kResultOk &&
            devices) {
            // The alpha flag is cleared because it has done its work by choosing this path; the
            // other flags pass on unchanged. When the inner factory makes no device, control falls
            // through to a plain GDI device.
            IDrawDevice* made = devices->createDCDevice(dc, area, flags & ~kDCDeviceWritesAlpha, context);
            devices->release();
            if (made) return made;
        }
    }
    return new (std::nothrow) GdiDrawDevice(dc, (flags & 1) ? dc : nullptr, nullptr, context, nullptr);
}

IDrawDevice* GdiFactory::createPermanentWindowDevice(HWND, IGdiPainter*) {
    return nullptr;
}

IFontFace* GdiFactory::createFontFace(const LOGFONTW* description) {
    return GdiFontFace::createFromDescription(description);
}

IFactory* GdiFactory::getProcessInnerFactory() {
    GdiFactory* newest = newestFactory();
    return newest ? newest->inner : nullptr;
}

GdiBitmap* GdiFactory::getBackBuffer(int32 width, int32 height) {
    GdiFactory* newest = newestFactory();
    if (!newest) return nullptr;
    // A reference to the member, so that the assignments below replace the buffer kept in the
    // newest factory.
    GdiBitmap*& buffer = newest->backBuffer;
    // Both extents must suffice. A 1920x1080 buffer asked for 1000x1200 is replaced by one of
    // exactly 1000x1200.
    if (buffer && buffer->getWidth() >= width && buffer->getHeight() >= height) return buffer;
    // A buffer still held by a device lives on with it.
    if (buffer) buffer->release();
    buffer = new (std::nothrow) GdiBitmap(width, height);
    if (buffer && !buffer->getHandle()) {
        buffer->release();
        buffer = nullptr;
    }
    return buffer;
}

GdiBitmap* GdiFactory::currentBackBuffer() {
    GdiFactory* newest = newestFactory();
    return newest ? newest->backBuffer : nullptr;
}

IFactory* createGdiFactory() {
    auto* factory = new (std::nothrow) GdiFactory;
    if (!factory) return nullptr;
    // Releasing the only reference runs the destructor, which also takes the factory off the list
    // of living ones.
    if (!factory->getInnerFactory()) {
        factory->release();
        return nullptr;
    }
    return static_cast<IFactory*>(factory);
}

} // namespace Graphics
