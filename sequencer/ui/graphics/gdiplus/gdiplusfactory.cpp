#include "sequencer/ui/graphics/gdiplus/gdiplusfactory.h"

#include "sequencer/ui/graphics/backend/factoryinterfaces.h"
#include "sequencer/ui/graphics/gdiplus/gdiplusbitmaps.h"
#include "sequencer/ui/graphics/gdiplus/gdiplusdrawdevice.h"
#include "sequencer/ui/graphics/gdiplus/gdiplusfonts.h"
#include "sequencer/ui/graphics/gdiplus/gdipluspath.h"
#include "sequencer/win/draw/gdiplus/gdiplusflat.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>

namespace Graphics {
namespace {

// Factories whose GDI+ start-up succeeded and that have not shut down yet.
int32 factoriesAlive = 0;
win32::GpBitmap* backBuffer = nullptr;

int32 truncatedFactoryValue(double value) {
    if (!(value > -2147483648.0)) return std::numeric_limits<int32>::min();
    if (!(value < 2147483647.0)) return std::numeric_limits<int32>::max();
    return static_cast<int32>(value);
}

// A new device on graphics; without memory for it the graphics is deleted again and the answer is
// null.
IDrawDevice* makeDevice(win32::GpGraphics* graphics, const Rect* area, HDC ownedDC, IGdiPainter* painter) {
    auto* device = new (std::nothrow) GdiPlusDrawDevice(graphics, area, ownedDC, painter);
    if (!device && graphics) win32::GdipDeleteGraphics(graphics);
    return device;
}

} // namespace

bool gdiplusRunning() {
    return factoriesAlive > 0;
}

FObject* gdiplusObjectOf(FUnknown* unknown, const char8* className) {
    if (!unknown) return nullptr;
    void* object = nullptr;
    if (unknown->queryInterface(FObject::iid, &object) != kResultOk || !object) return nullptr;
    auto* fobject = static_cast<FObject*>(object);
    fobject->release();
    return fobject->isTypeOf(className, true) ? fobject : nullptr;
}

float gdiplusFloat(double value) {
    constexpr double kLargest = std::numeric_limits<float>::max();
    if (value != value) return 0;
    return static_cast<float>(std::clamp(value, -kLargest, kLargest));
}

GdiPlusFactory::GdiPlusFactory() {
    win32::GdiplusStartupInput input;
    input.GdiplusVersion = 1;
    input.DebugEventCallback = nullptr;
    input.SuppressBackgroundThread = 1;
    input.SuppressExternalCodecs = 0;
    win32::GdiplusStartupOutput output;
    win32::ULONG_PTR token = 0;
    // Unlike GDI+'s own callers we look at the status: a factory that did not start would hand
    // out devices that silently draw nothing, so createGdiPlusFactory refuses it.
    if (win32::GdiplusStartup(&token, &input, &output) != win32::Ok || token == 0) return;
    gdiplusToken = token;
    // The background thread is suppressed, so the notification hook is ours to call.
    if (output.NotificationHook) {
        win32::ULONG_PTR hookToken = 0;
        if (output.NotificationHook(&hookToken) == win32::Ok) notificationToken = hookToken;
    }
    notificationUnhook = output.NotificationUnhook;
    started = true;
    ++factoriesAlive;
}

GdiPlusFactory::~GdiPlusFactory() {
    // The back buffer is shared by every factory: it goes with the last one, before GDI+ stops.
    if (started && factoriesAlive == 1 && backBuffer) {
        win32::GdipDisposeImage(backBuffer);
        backBuffer = nullptr;
    }
    if (fontCollection) fontCollection->release();
    fontCollection = nullptr;
    if (bitmapFactory) bitmapFactory->release();
    bitmapFactory = nullptr;
    if (gdiplusToken != 0) {
        if (notificationUnhook) notificationUnhook(notificationToken);
        win32::GdiplusShutdown(gdiplusToken);
        gdiplusToken = 0;
    }
    if (started) --factoriesAlive;
    started = false;
    // The filter factory keeps this factory as its context; it goes last, after GDI+ has stopped.
    if (filterFactory) filterFactory->release();
    filterFactory = nullptr;
}

tresult GdiPlusFactory::queryInterface(const TUID& id, void** obj) {
    return queryFactoryInterface(this, static_cast<IFactory*>(this), static_cast<IDeviceFactory*>(this), id,
                                 obj);
}

// The services are made on first use; without memory the answer is null and a later call tries
// again.
IBitmapFactory* GdiPlusFactory::getBitmapFactory() {
    if (!bitmapFactory) bitmapFactory = new (std::nothrow) GdiPlusBitmapFactory;
    return bitmapFactory;
}

FUnknown* GdiPlusFactory::getBitmapFilterFactory() {
    return heldFilterFactory(filterFactory, static_cast<IFactory*>(this));
}

IFontCollection* GdiPlusFactory::getFontCollection() {
    if (!fontCollection) fontCollection = new (std::nothrow) GdiPlusFontCollection;
    return fontCollection;
}

IPath* GdiPlusFactory::createPath() {
    return new (std::nothrow) GdiPlusGraphicsPath;
}

IDrawDevice* GdiPlusFactory::createBitmapDevice(IBitmap* bitmap) {
    GdiPlusBitmap* target = GdiPlusBitmap::fromUnknown(bitmap);
    if (!target || !target->getGpBitmap()) return nullptr;
    win32::GpGraphics* graphics = nullptr;
    win32::GdipGetImageGraphicsContext(target->getGpBitmap(), &graphics);
    return makeDevice(graphics, nullptr, nullptr, nullptr);
}

IDrawDevice* GdiPlusFactory::createWindowDevice(HWND hwnd, const Rect* area) {
    win32::GpGraphics* graphics = nullptr;
    win32::GdipCreateFromHWND(hwnd, &graphics);
    Rect whole;
    if (area) {
        whole = {static_cast<double>(truncatedFactoryValue(area->x)),
                 static_cast<double>(truncatedFactoryValue(area->y)),
                 static_cast<double>(truncatedFactoryValue(area->width)),
                 static_cast<double>(truncatedFactoryValue(area->height))};
    }
    const bool buffered = area && whole.width >= 1 && whole.height >= 1;
    return makeDevice(graphics, buffered ? &whole : nullptr, nullptr, nullptr);
}

IDrawDevice* GdiPlusFactory::createDCDevice(HDC dc, const Rect*, int32 flags, IGdiPainter* context) {
    win32::GpGraphics* graphics = nullptr;
    win32::GdipCreateFromHDC(dc, &graphics);
    win32::GdipSetPageUnit(graphics, win32::UnitPixel);
    return makeDevice(graphics, nullptr, (flags & 1) ? dc : nullptr, context);
}

IDrawDevice* GdiPlusFactory::createPermanentWindowDevice(HWND, IGdiPainter*) {
    return nullptr;
}

IFontFace* GdiPlusFactory::createFontFace(const LOGFONTW* description) {
    return GdiPlusFontFace::createFromDescription(description);
}

win32::GpBitmap* GdiPlusFactory::getBackBuffer() {
    return backBuffer;
}

void GdiPlusFactory::setBackBuffer(win32::GpBitmap* bitmap) {
    backBuffer = bitmap;
}

int32 GdiPlusFactory::liveFactories() {
    return factoriesAlive;
}

IFactory* createGdiPlusFactory() {
    auto* factory = new (std::nothrow) GdiPlusFactory;
    if (!factory) return nullptr;
    if (!factory->isStarted()) {
        factory->release();
        return nullptr;
    }
    return static_cast<IFactory*>(factory);
}

} // namespace Graphics
