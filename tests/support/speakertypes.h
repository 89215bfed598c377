// The speaker types of an arrangement in list order: what tests and harnesses compare an
// arrangement read back against.
#pragma once

#include "sequencer/audio/streams/aspeakerarrangement.h"

#include <vector>

inline std::vector<int32> speakerTypesOf(const ASpeakerArrangement& arrangement) {
    std::vector<int32> types;
    for (int32 i = 0; i < arrangement.getSpeakerCount(); ++i)
        types.push_back(arrangement.getSpeakerTypeAt(i));
    return types;
}
