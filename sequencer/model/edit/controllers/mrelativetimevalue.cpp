/*
 * Builds both values and picks the time value's domain.
 */
#include "sequencer/model/edit/controllers/mrelativetimevalue.h"

#include "sequencer/model/edit/context/mcontext.h"
#include "sequencer/model/edit/events/mevent.h"

MRelativeTimeValue::MRelativeTimeValue(MEvent* shown, MContext* shownIn, int32 kind, bool linked)
    : TTimeValue(TTime()), timeKind(kind), linked(linked) {
    adoptDomainOf(shown, shownIn);
}

void MRelativeTimeValue::adoptDomainOf(MEvent* shown, MContext* shownIn) {
    // Without a context the event's own domain serves; a null event keeps the current one.
    if (shown) setDomain(shownIn ? shownIn->getEventTimeDomain(shown) : shown->getTimeDomain());
}

MLockValue::MLockValue(int32 value) : UIntValue(0, 7) {
    // The base already has its bounds here.
    setValue(value);
}
