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
    // The same pairs for "CmString" and "UBitmap".
    bool canConvertToString(FUnknown* object);
    FUnknown* convertToString(FUnknown* object);
    bool canConvertToBitmap(FUnknown* object);
    FUnknown* convertToBitmap(FUnknown* object);

    // The class names of the typed pairs.
    static constexpr const char8* kStringClass = "CmString";
    static constexpr const char8* kPathClass = "FPath";
    static constexpr const char8* kBitmapClass = "UBitmap";

    int32 countConverters();

    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

private:
    Converter() = default;
    ~Converter();
    void takePending();
    // A typed pair: the converters first (a kResultFailed ends their search), then the object
    // itself when it is of className.
    bool canConvertTo(FUnknown* object, const char8* className);
    FUnknown* convertTo(FUnknown* object, const char8* className);

    std::vector<IObjectConverter*> converters;
};
