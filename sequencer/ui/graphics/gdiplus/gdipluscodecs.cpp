#include "sequencer/ui/graphics/gdiplus/gdipluscodecs.h"

#include "sequencer/ui/graphics/gdiplus/gdiplusbitmaps.h"

namespace Graphics {

namespace {

template <class Interface> tresult answer(FObject* object, Interface* face, void** obj) {
    object->addRef();
    *obj = face;
    return kResultOk;
}

} // namespace

GdiPlusImageCodec::GdiPlusImageCodec(const win32::ImageCodecInfo&, bool) {}

tresult GdiPlusImageCodec::queryInterface(const TUID& id, void** obj) {
    if (id == IImageCodec::iid) return answer(this, static_cast<IImageCodec*>(this), obj);
    return CmObject::queryInterface(id, obj);
}

const char16* GdiPlusImageCodec::getName() {
    return name.text16();
}

int32 GdiPlusImageCodec::countPatterns() {
    return static_cast<int32>(patterns.size());
}

const char16* GdiPlusImageCodec::getPattern(int32 index) {
    if (index < 0 || index >= countPatterns()) return nullptr;
    return patterns[static_cast<size_t>(index)].text16();
}

const char16* GdiPlusImageCodec::getTypeIdentifier() {
    return nullptr;
}

bool GdiPlusImageCodec::canDecode() {
    return decoderId != TUID{};
}

bool GdiPlusImageCodec::canEncode() {
    return encoderId != TUID{};
}

IImageEncoder* GdiPlusImageCodec::createEncoder() {
    return canEncode() ? new GdiPlusImageEncoder(encoderId) : nullptr;
}

std::vector<String> GdiPlusImageCodec::splitPatterns(const char16*) {
    return {};
}

GdiPlusImageEncoder::GdiPlusImageEncoder(const TUID& classId) : encoderId(classId) {}

GdiPlusImageEncoder::~GdiPlusImageEncoder() {
    clearFrames();
}

tresult GdiPlusImageEncoder::queryInterface(const TUID& id, void** obj) {
    if (id == IImageEncoder::iid) return answer(this, static_cast<IImageEncoder*>(this), obj);
    return FObject::queryInterface(id, obj);
}

tresult GdiPlusImageEncoder::setProperty(const char16*, FUnknown*) {
    return kNotImplemented;
}

tresult GdiPlusImageEncoder::addFrame(IBitmap*, FUnknown*) {
    return kInvalidArgument;
}

tresult GdiPlusImageEncoder::save(FUnknown*) {
    clearFrames();
    return kFailed;
}

void GdiPlusImageEncoder::clearFrames() {
    for (GdiPlusBitmap* frame : frames) frame->release();
    for (FUnknown* option : options)
        if (option) option->release();
    frames.clear();
    options.clear();
}

} // namespace Graphics
