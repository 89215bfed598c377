// `sharedPinBarrierEntriesBefore`: how many entries of the shared-pin barrier (the one the device
// outputs unit waits at when an output pin feeds more than one connection) stand right before
// unit in root's process order.
#pragma once

#include "sequencer/audio/graph/channels/pluxprocessbus.h"
#include "sequencer/audio/graph/scheduling/pluxmplists.h"
#include "sequencer/audio/graph/tree/pluxprocessroot.h"
#include "sequencer/base/strings/fstring.h"

inline int32 sharedPinBarrierEntriesBefore(PluxProcessRoot* root, PluxProcessUnit* unit) {
    const int32 at = root->indexInProcessOrder(unit);
    int32 count = 0;
    for (int32 i = at - 1; i >= 0; --i) {
        PluxProcessUnit* entry = root->getProcessOrderEntry(i);
        if (!PluxMpLists::asBarrier(entry) ||
            entry->getName() != String(PluxProcessHalyxOutputs::kSharedPinBarrierName))
            break;
        ++count;
    }
    return count;
}
