// `UValueEnableGroup` disables (or enables) a set of values for a while and puts back exactly the
// ones it changed: a dialog greys out a block of controls during an operation and afterwards
// leaves alone the values that already had that state.
//
// The group holds plain pointers (no references): the values must outlive it or leave it before
// they go. A plain class, main thread only.
#pragma once

#include "sequencer/base/containers/bitset.h"
#include "sequencer/base/objects/ftypes.h"

#include <vector>

class UValue;
class UValueContainer;

class UValueEnableGroup {
public:
    UValueEnableGroup() = default;

    void add(UValue* value);
    // Every value of the container, in its order.
    void addAll(UValueContainer& container);
    // Gives every value the state, remembering which ones it changed.
    void apply(bool enabled);
    // Gives the values changed by the last apply their former state back.
    void restore();

    int32 count() const { return int32(values.size()); }

private:
    std::vector<UValue*> values;
    BitSet changed;
    bool appliedState = false;
};
