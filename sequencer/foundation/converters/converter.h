// `Converter`, the process-wide registry of object converters (iobjectconverter.h): the code that
// must turn an object into another named class (a dropped object into a path, a path into an
// audio clip) asks it, and it asks the registered converters in registration order. Converters
// registered through `ObjectConverter::addPendingConverter` join it, in their order, before each
// question, so one registered at any time during start-up is asked from then on.
//
// Main thread only (the pending list it takes from is locked on its own).
#pragma once

#include "sequencer/base/objects/fobject.h"

#include <vector>

class IObjectConverter;

class Converter {
public:
    static Converter& instance();

    // Adds a reference and appends; null is ignored.
    void addConverter(IObjectConverter* converter);

    // The first converter that answers kResultOk gives true; one that answers kResultFailed (the
    // object must not be converted) ends the search with false.
    bool canConvert(FUnknown* object, const char8* className);
    // What the first converter that answers kResultOk makes of the object (the caller owns it),
    // or null; a kResultFailed only passes the question on to the next converter.
    FUnknown* convert(FUnknown* object, const char8* className);
    // As canConvert and convert to "FPath"; an object that is a path itself answers for itself
    // (convertToPath gives it with a reference added) when no converter does.
    bool canConvertToPath(FUnknown* object);
    FUnknown* convertToPath(FUnknown* object);

    int32 countConverters();

    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

private:
    Converter() = default;
    ~Converter();
    void takePending();

    std::vector<IObjectConverter*> converters;
};
