// The speaker types of an arrangement in list order: what tests and harnesses compare an
// arrangement read back against; and the arrangement of a list of types, in that order.
#pragma once

#include "sequencer/audio/streams/aspeakerarrangement.h"

#include <initializer_list>
#include <vector>

inline std::vector<int32> speakerTypesOf(const ASpeakerArrangement& arrangement) {
    std::vector<int32> types;
    for (int32 i = 0; i < arrangement.getSpeakerCount(); ++i)
        types.push_back(arrangement.getSpeakerTypeAt(i));
    return types;
}

inline ASpeakerArrangement arrangementOfTypes(std::initializer_list<int32> types) {
    ASpeakerArrangement arrangement;
    for (int32 type : types) arrangement.appendSpeaker(type);
    return arrangement;
}
