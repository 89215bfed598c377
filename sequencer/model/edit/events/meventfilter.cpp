/*
 * Asks the members in the order added; the first refusal ends the loop, so later filters never see
 * that event.
 */
#include "sequencer/model/edit/events/meventfilter.h"

bool MEventFilterSet::accepts(MEvent* event) {
    for (MEventFilter* filter : members)
        if (!filter->accepts(event)) return false;
    return true;
}
