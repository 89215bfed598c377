// `GTreeRow`, the value record every row operation of the tree viewers passes around: a row
// among the visible rows, its entry and the entry's depth. Either half may be missing; the
// viewer's locate fills in the other. Main thread only.
#pragma once

#include "sequencer/base/objects/ftypes.h"

class GTreeEntry;

struct GTreeRow {
    // The index among the visible rows; -1 while not located.
    int32 row = -1;
    // The depth the row walk met the entry at (0 for the root).
    int32 depth = 0;
    // Not owned; none while not located.
    GTreeEntry* entry = nullptr;
};
