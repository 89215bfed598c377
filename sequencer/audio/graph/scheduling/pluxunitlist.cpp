/*
 * Edits the ordered unit list with forgiving indexes: insertions are clamped into range and
 * removals outside it are ignored.
 */
#include "sequencer/audio/graph/scheduling/pluxunitlist.h"

#include <algorithm>

int32 PluxUnitList::indexOf(const PluxProcessUnit* unit) const {
    auto found = std::find(units.begin(), units.end(), unit);
    return found == units.end() ? -1 : static_cast<int32>(found - units.begin());
}

void PluxUnitList::insertAt(int32 index, PluxProcessUnit* unit) {
    const int32 at = std::clamp(index, 0, count());
    units.insert(units.begin() + at, unit);
}

// Passing indexOf's -1 for an absent unit is harmless.
void PluxUnitList::removeAt(int32 index) {
    if (index >= 0 && index < count()) units.erase(units.begin() + index);
}
