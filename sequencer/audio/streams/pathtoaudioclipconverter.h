// `PathToAudioClipConverter`, the object converter between file paths and audio clips: a path that
// names a readable audio file becomes a new clip over that file (for drops and pastes of files
// into the pool or the arrangement), and a clip with a path gives a copy of its path. The
// start-up procedure "PathToAudioClipFilter" (level 50) hands one converter to the converter
// registry. Stateless; main thread.
#pragma once

#include "sequencer/foundation/converters/iobjectconverter.h"

class PathToAudioClipConverter : public ObjectConverter {
public:
    CMOBJECT_CLASS(PathToAudioClipConverter, ObjectConverter)

    // kResultOk for an `FNPath` naming a readable audio file to "PAudioClip" or one of its bases
    // ("PMediaDescriptor", "MListNode", "MDataNode", "CmObject"), and for an audio clip with a
    // path to "FNPath", "FPath" or "CmObject"; kResultFalse otherwise.
    tresult canConvert(FUnknown* object, const char8* className) override;
    // A new `PAudioClip` over the file, or a copy of the clip's path (the caller owns either);
    // null when canConvert would say no.
    FUnknown* convert(FUnknown* object, const char8* className) override;

    // Adds one converter to the converters waiting for the registry; once per process.
    static bool registerConverter();
};
