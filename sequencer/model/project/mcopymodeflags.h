// Process-wide words that filter what model objects write while the model copies, duplicates,
// transfers or partially saves them. The code that copies sets a word (or bit) right before it
// stores and clears it right afterwards; the objects only read them while they store, save or
// load. All of them are zero (false) otherwise.
//
// Set and read on the main thread only, like the store and load operations that read them.
#pragma once

#include "sequencer/base/objects/ftypes.h"

// Bit 0 (kStoreNoTimeMaps): time domains store no tempo and signature maps. Set while the model
// duplicates objects.
extern int32 storeFilterMask;

// Set while a partial save of the project runs or while tracks are duplicated or transferred.
// Bit 0x10 (kSaveFirstEventOnly): the tempo and signature tracks write only their first event.
extern int32 saveFilterFlags;

constexpr int32 kStoreNoTimeMaps = 0x1;
constexpr int32 kSaveFirstEventOnly = 0x10;

// The words the track model sets around a track copy.
struct CopyModeFlags {
    // What objects store of themselves: 0x2 a track omits its "Height"; 0x80 events store and
    // restore only "Node" and "Additional Attributes".
    static int32 storeMode;
    // How a copy is made: 0x2 deep copy (transient attribute entries are left out of binary
    // saves); 0x10 transfer: list nodes do not store their events.
    static int32 options;
    // A track is cloned through an in-memory archive: data nodes write their time domain in a
    // form that only this process can read back.
    static bool inMemoryClone;

    static constexpr int32 kOmitHeight = 0x2;
    static constexpr int32 kAttributesOnly = 0x80;
    static constexpr int32 kDeepCopy = 0x2;
    static constexpr int32 kTransfer = 0x10;
};
