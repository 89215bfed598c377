#include "sequencer/ui/graphics/gdiplus/gdiplusbitmaps.h"

namespace Graphics {

namespace {

template <class Interface> tresult answer(FObject* object, Interface* face, void** obj) {
    object->addRef();
    *obj = face;
    return kResultOk;
}

} // namespace

GdiPlusBitmap::GdiPlusBitmap(win32::GpBitmap* held) : bitmap(held) {}

GdiPlusBitmap::~GdiPlusBitmap() = default;

tresult GdiPlusBitmap::queryInterface(const TUID& id, void** obj) {
    if (id == IBitmap::iid) return answer(this, static_cast<IBitmap*>(this), obj);
    return FObject::queryInterface(id, obj);
}

Point* GdiPlusBitmap::getSize(Point* out) {
    if (out) *out = Point{};
    return out;
}

IBitmapAccessor* GdiPlusBitmap::lock(int32) {
    return nullptr;
}

GdiPlusBitmap* GdiPlusBitmap::fromUnknown(FUnknown* unknown) {
    if (!unknown) return nullptr;
    void* object = nullptr;
    if (unknown->queryInterface(FObject::iid, &object) != kResultOk || !object) return nullptr;
    auto* fobject = static_cast<FObject*>(object);
    fobject->release();
    return fobject->isA("GdiPlusBitmap") ? static_cast<GdiPlusBitmap*>(fobject) : nullptr;
}

GdiPlusBitmapAccessor::GdiPlusBitmapAccessor(win32::GpBitmap* locked, win32::BitmapData* record)
    : bitmap(locked), lockRecord(record) {}

GdiPlusBitmapAccessor::~GdiPlusBitmapAccessor() = default;

tresult GdiPlusBitmapAccessor::queryInterface(const TUID& id, void** obj) {
    if (id == IBitmapAccessor::iid) return answer(this, static_cast<IBitmapAccessor*>(this), obj);
    return FObject::queryInterface(id, obj);
}

int32 GdiPlusBitmapAccessor::getFormat() {
    return kFormatCode;
}

int32 GdiPlusBitmapAccessor::getRowBytes() {
    return 0;
}

void* GdiPlusBitmapAccessor::getRow(int32) {
    return nullptr;
}

tresult GdiPlusBitmapFactory::queryInterface(const TUID& id, void** obj) {
    if (id == IBitmapFactory::iid || id == GdiPlusBitmapFactory::iid)
        return answer(this, static_cast<IBitmapFactory*>(this), obj);
    return FObject::queryInterface(id, obj);
}

IBitmap* GdiPlusBitmapFactory::loadFile(FUnknown*) {
    return nullptr;
}

IBitmap* GdiPlusBitmapFactory::loadStream(FUnknown*) {
    return nullptr;
}

IBitmap* GdiPlusBitmapFactory::createBitmap(const Point*) {
    return nullptr;
}

int32 GdiPlusBitmapFactory::collectCodecs(FUnknown* container) {
    return container ? kFailed : kInvalidArgument;
}

IBitmap* GdiPlusBitmapFactory::loadResource(HINSTANCE, const char16*) {
    return nullptr;
}

IBitmap* GdiPlusBitmapFactory::createFromIcon(HICON) {
    return nullptr;
}

IBitmap* GdiPlusBitmapFactory::createFromHBITMAP(HBITMAP) {
    return nullptr;
}

IBitmap* GdiPlusBitmapFactory::captureScreen(const Rect*) {
    return nullptr;
}

HBITMAP GdiPlusBitmapFactory::getHBITMAP(IBitmap*, bool*) {
    return nullptr;
}

GdiPlusBitmap* GdiPlusBitmapFactory::adoptBitmap(win32::GpBitmap*, int32) {
    return nullptr;
}

} // namespace Graphics
