// The modes of a device node's restore with a mode: a mixer channel passes its own mode on to the
// devices it holds (its panner among them), which decide by it what of the stored set they take.
#pragma once

#include "sequencer/base/objects/ftypes.h"

namespace PRestoreMode {

enum Mode : int32 {
    kRestoreProject = 0,     // a project's own channel (the generic attribute restore)
    kRestoreExisting = 1,    // settings onto an existing channel (settings file, restart, paste)
    kRestoreCopy = 2,        // a new channel copying another one
    kRestoreTrackDevice = 3, // a track's stored device attributes
};

} // namespace PRestoreMode
