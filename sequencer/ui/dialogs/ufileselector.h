// `UFileSelector`: the user interface's file selection. `selectFile` runs the file system
// layer's selector (`FShellActions`, whose `IFileSelector` the UI and tests install) in the mode
// asked for; without a selector every selection is cancelled. Main thread only: the selector is
// modal.
#pragma once

#include "sequencer/base/objects/ftypes.h"

class CmContainer;
class FNPath;
class FPath;

class UFileSelector {
public:
    enum Mode : int32 { kOpenFile = 0, kSaveFile = 2 };

    // The chosen path with a reference for the caller, or null when cancelled. types: `FFileType`
    // objects (not owned) or null; start: where the selector begins, or null.
    static FNPath* selectFile(const char16* title, const CmContainer* types, int32 mode, FPath* start,
                              int16 initialType = 0);
};
