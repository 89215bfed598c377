#include "sequencer/ui/graphics/gdiplus/gdiplusfactory.h"

#include "sequencer/ui/graphics/gdiplus/gdiplusdrawdevice.h"
#include "sequencer/ui/graphics/gdiplus/gdipluspath.h"

namespace Graphics {
namespace {

int32 factoriesAlive = 0;
win32::GpBitmap* backBuffer = nullptr;

} // namespace

bool gdiplusRunning() {
    return factoriesAlive > 0;
}

GdiPlusFactory::GdiPlusFactory() {
    started = true;
    ++factoriesAlive;
}

GdiPlusFactory::~GdiPlusFactory() {
    --factoriesAlive;
}

tresult GdiPlusFactory::queryInterface(const TUID& id, void** obj) {
    if (id == IFactory::iid) {
        addRef();
        *obj = static_cast<IFactory*>(this);
        return kResultOk;
    }
    if (id == IDeviceFactory::iid) {
        addRef();
        *obj = static_cast<IDeviceFactory*>(this);
        return kResultOk;
    }
    return FObject::queryInterface(id, obj);
}

IBitmapFactory* GdiPlusFactory::getBitmapFactory() {
    return nullptr;
}

FUnknown* GdiPlusFactory::getBitmapFilterFactory() {
    return nullptr;
}

IFontCollection* GdiPlusFactory::getFontCollection() {
    return nullptr;
}

IPath* GdiPlusFactory::createPath() {
    return new GdiPlusGraphicsPath;
}

IDrawDevice* GdiPlusFactory::createBitmapDevice(IBitmap*) {
    return nullptr;
}

IDrawDevice* GdiPlusFactory::createWindowDevice(HWND, const Rect*) {
    return nullptr;
}

IDrawDevice* GdiPlusFactory::createDCDevice(HDC, const Rect*, int32, IGdiPainter*) {
    return nullptr;
}

IDrawDevice* GdiPlusFactory::createPermanentWindowDevice(HWND, IGdiPainter*) {
    return nullptr;
}

IFontFace* GdiPlusFactory::createFontFace(const LOGFONTW*) {
    return nullptr;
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
    auto* factory = new GdiPlusFactory;
    if (!factory->isStarted()) {
        factory->release();
        return nullptr;
    }
    return factory;
}

} // namespace Graphics
