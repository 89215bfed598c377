// `MEventFilter`, the predicate that selects events (audio collection, marker filters, editors),
// and `MEventFilterSet`, which accepts an event only when every member filter accepts it.
#pragma once

#include "sequencer/base/objects/ftypes.h"

#include <vector>

class MEvent;

class MEventFilter {
public:
    virtual ~MEventFilter() = default;
    virtual bool accepts(MEvent* event) = 0;
};

// Holds its members without owning them. An empty set accepts every event.
class MEventFilterSet : public MEventFilter {
public:
    // Null is ignored.
    void add(MEventFilter* filter) {
        if (filter) members.push_back(filter);
    }
    bool accepts(MEvent* event) override;

private:
    std::vector<MEventFilter*> members;
};
