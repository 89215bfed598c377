#include "sequencer/ui/graphics/gdiplus/gdiplusfonts.h"

namespace Graphics {

namespace {

template <class Interface> tresult answer(FObject* object, Interface* face, void** obj) {
    object->addRef();
    *obj = face;
    return kResultOk;
}

FObject* objectOf(FUnknown* unknown) {
    if (!unknown) return nullptr;
    void* object = nullptr;
    if (unknown->queryInterface(FObject::iid, &object) != kResultOk || !object) return nullptr;
    auto* fobject = static_cast<FObject*>(object);
    fobject->release();
    return fobject;
}

} // namespace

GdiPlusFontFamiliy::GdiPlusFontFamiliy(const char16* familyName, win32::GpFontFamily* held)
    : name(familyName), family(held) {}

GdiPlusFontFamiliy::~GdiPlusFontFamiliy() = default;

tresult GdiPlusFontFamiliy::queryInterface(const TUID& id, void** obj) {
    if (id == IFontFamily::iid) return answer(this, static_cast<IFontFamily*>(this), obj);
    return FObject::queryInterface(id, obj);
}

const char16* GdiPlusFontFamiliy::getName() {
    return name.text16();
}

IFontFace* GdiPlusFontFamiliy::createFace(double, int32) {
    return new GdiPlusFontFace(this, nullptr);
}

GdiPlusFontFamiliy* GdiPlusFontFamiliy::fromUnknown(FUnknown* unknown) {
    FObject* object = objectOf(unknown);
    return object && object->isA("GdiPlusFontFamiliy") ? static_cast<GdiPlusFontFamiliy*>(object) : nullptr;
}

GdiPlusFontFace::GdiPlusFontFace(GdiPlusFontFamiliy* owner, win32::GpFont* held) : family(owner), font(held) {
    if (family) family->addRef();
}

GdiPlusFontFace::~GdiPlusFontFace() {
    if (family) family->release();
}

tresult GdiPlusFontFace::queryInterface(const TUID& id, void** obj) {
    if (id == IFontFace::iid || id == GdiPlusFontFace::iid)
        return answer(this, static_cast<IFontFace*>(this), obj);
    return FObject::queryInterface(id, obj);
}

IFontFamily* GdiPlusFontFace::getFaceFamily() {
    return family;
}

tresult GdiPlusFontFace::getMetrics(double*) {
    return static_cast<tresult>(0x8000FFFF);
}

double GdiPlusFontFace::getFaceSize() {
    return 0;
}

int32 GdiPlusFontFace::getFaceStyle() {
    return 0;
}

tresult GdiPlusFontFace::measureText(const char16*, double*) {
    return kFailed;
}

tresult GdiPlusFontFace::getLOGFONT(LOGFONTW*) {
    return kFailed;
}

double GdiPlusFontFace::getCellAscent() {
    return 0;
}

GdiPlusFontFace* GdiPlusFontFace::createFromDescription(const LOGFONTW*) {
    return nullptr;
}

GdiPlusFontFace* GdiPlusFontFace::fromUnknown(FUnknown* unknown) {
    FObject* object = objectOf(unknown);
    return object && object->isA("GdiPlusFontFace") ? static_cast<GdiPlusFontFace*>(object) : nullptr;
}

GdiPlusFontCollection::GdiPlusFontCollection() = default;

GdiPlusFontCollection::~GdiPlusFontCollection() {
    for (GdiPlusFontFamiliy* family : families) family->release();
    if (defaultFamily) defaultFamily->release();
}

tresult GdiPlusFontCollection::queryInterface(const TUID& id, void** obj) {
    if (id == IFontCollection::iid) return answer(this, static_cast<IFontCollection*>(this), obj);
    return FObject::queryInterface(id, obj);
}

int32 GdiPlusFontCollection::countFamilies() {
    return static_cast<int32>(families.size());
}

IFontFamily* GdiPlusFontCollection::getFamily(int32 index) {
    if (index < 0 || index >= countFamilies()) return nullptr;
    return families[static_cast<size_t>(index)];
}

IFontFamily* GdiPlusFontCollection::findFamily(const char16*) {
    return defaultFamily;
}

tresult GdiPlusFontCollection::addFontFiles(FUnknown*) {
    return kFailed;
}

void GdiPlusFontCollection::addFamiliesOf(win32::GpFontCollection*) {}

} // namespace Graphics
