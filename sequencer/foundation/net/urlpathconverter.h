// `UrlPathConverter`: turns native paths into "file" URLs and "file" URLs of local absolute paths
// back into native paths, for code that accepts dropped or pasted objects of either kind.
#pragma once

#include "sequencer/foundation/converters/iobjectconverter.h"

class UrlPathConverter : public ObjectConverter {
public:
    CMOBJECT_CLASS(UrlPathConverter, ObjectConverter)

    // kResultOk for an `FNPath` to "FUrl", "FPath" or "CmObject", and for a "file" URL of a local
    // absolute path to "FNPath", "FPath" or "CmObject"; kResultFalse otherwise.
    tresult canConvert(FUnknown* object, const char8* className) override;
    // A new `FUrl` or `FNPath` (the caller owns it), or null when canConvert would say no.
    FUnknown* convert(FUnknown* object, const char8* className) override;
};

// Adds one converter to the converters waiting for the registry; once per process.
void registerUrlPathConverter();
