#include "sequencer/foundation/converters/converter.h"

#include "sequencer/foundation/converters/iobjectconverter.h"

namespace {

void takeIntoConverter(void* context, IObjectConverter* converter) {
    auto* list = static_cast<std::vector<IObjectConverter*>*>(context);
    // The pending list hands its reference over.
    list->push_back(converter);
}

} // namespace

Converter& Converter::instance() {
    static Converter registry;
    return registry;
}

Converter::~Converter() {
    for (IObjectConverter* converter : converters) converter->release();
}

void Converter::takePending() {
    if (ObjectConverter::countPendingConverters() > 0)
        ObjectConverter::takePendingConverters(&takeIntoConverter, &converters);
}

void Converter::addConverter(IObjectConverter* converter) {
    if (!converter) return;
    takePending();
    converter->addRef();
    converters.push_back(converter);
}

int32 Converter::countConverters() {
    takePending();
    return static_cast<int32>(converters.size());
}

bool Converter::canConvert(FUnknown* object, const char8* className) {
    if (!object || !className) return false;
    takePending();
    for (IObjectConverter* converter : converters) {
        const tresult answer = converter->canConvert(object, className);
        if (answer == kResultOk) return true;
        if (answer == kResultFailed) return false;
    }
    return false;
}

FUnknown* Converter::convert(FUnknown* object, const char8* className) {
    if (!object || !className) return nullptr;
    takePending();
    for (IObjectConverter* converter : converters)
        if (converter->canConvert(object, className) == kResultOk)
            return converter->convert(object, className);
    return nullptr;
}

namespace {

// The object itself when it is of className (asked through its interface query).
CmObject* convertibleItself(FUnknown* object, const char8* className) {
    CmObject* source = castToCmObject(object);
    return source && source->isTypeOf(className) ? source : nullptr;
}

} // namespace

bool Converter::canConvertTo(FUnknown* object, const char8* className) {
    if (!object) return false;
    takePending();
    for (IObjectConverter* converter : converters) {
        const tresult answer = converter->canConvert(object, className);
        if (answer == kResultOk) return true;
        if (answer == kResultFailed) break;
    }
    return convertibleItself(object, className) != nullptr;
}

FUnknown* Converter::convertTo(FUnknown* object, const char8* className) {
    if (FUnknown* made = convert(object, className)) return made;
    CmObject* itself = convertibleItself(object, className);
    if (!itself) return nullptr;
    itself->addRef();
    return static_cast<FObject*>(itself);
}

bool Converter::canConvertToPath(FUnknown* object) {
    return canConvertTo(object, kPathClass);
}

FUnknown* Converter::convertToPath(FUnknown* object) {
    return convertTo(object, kPathClass);
}

bool Converter::canConvertToString(FUnknown* object) {
    return canConvertTo(object, kStringClass);
}

FUnknown* Converter::convertToString(FUnknown* object) {
    return convertTo(object, kStringClass);
}

bool Converter::canConvertToBitmap(FUnknown* object) {
    return canConvertTo(object, kBitmapClass);
}

FUnknown* Converter::convertToBitmap(FUnknown* object) {
    return convertTo(object, kBitmapClass);
}
