// The object array the value and command containers keep their entries in: it owns what it
// holds and grows by 10.
#pragma once

#include "sequencer/foundation/containers/cmarray.h"

inline CmArray* newOwningArray() {
    auto* array = new CmArray(0, 10);
    array->ownership = CmContainer::kOwning;
    return array;
}
