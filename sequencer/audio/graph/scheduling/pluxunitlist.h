// `PluxUnitList`: an ordered list of process units, used while the root builds its process
// lists (the units' `collect`) and for the lists themselves.
//
// Holds bare pointers, no references: the units are children of the root, which keeps them
// alive for as long as the lists exist. Built and changed on the main thread only (it
// allocates); realtime threads read only the arrays the root copies out of it.
#pragma once

#include "sequencer/base/objects/ftypes.h"

#include <vector>

class PluxProcessUnit;

class PluxUnitList {
public:
    int32 count() const { return static_cast<int32>(units.size()); }
    bool isEmpty() const { return units.empty(); }
    // Null outside 0 .. count - 1.
    PluxProcessUnit* at(int32 index) const {
        return index >= 0 && index < count() ? units[static_cast<size_t>(index)] : nullptr;
    }
    int32 indexOf(const PluxProcessUnit* unit) const;
    bool contains(const PluxProcessUnit* unit) const { return indexOf(unit) >= 0; }

    void append(PluxProcessUnit* unit) { units.push_back(unit); }
    // index at or beyond count appends; below 0 inserts first.
    void insertAt(int32 index, PluxProcessUnit* unit);
    void removeAt(int32 index);
    void clear() { units.clear(); }

    PluxProcessUnit* const* data() const { return units.data(); }

private:
    std::vector<PluxProcessUnit*> units;
};
