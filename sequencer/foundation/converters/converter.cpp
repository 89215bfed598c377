#include "sequencer/foundation/converters/converter.h"

#include "sequencer/foundation/converters/iobjectconverter.h"

namespace {

constexpr const char8* kPathClass = "FPath";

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

CmObject* pathItself(FUnknown* object) {
    CmObject* source = castToCmObject(object);
    return source && source->isTypeOf(kPathClass) ? source : nullptr;
}

} // namespace

bool Converter::canConvertToPath(FUnknown* object) {
    if (!object) return false;
    takePending();
    for (IObjectConverter* converter : converters) {
        const tresult answer = converter->canConvert(object, kPathClass);
        if (answer == kResultOk) return true;
        if (answer == kResultFailed) break;
    }
    return pathItself(object) != nullptr;
}

FUnknown* Converter::convertToPath(FUnknown* object) {
    if (FUnknown* made = convert(object, kPathClass)) return made;
    CmObject* path = pathItself(object);
    if (!path) return nullptr;
    path->addRef();
    return static_cast<FObject*>(path);
}
