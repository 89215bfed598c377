// `MRelativeTimeValue`, the info line's value of an event's length (kind kLength, measured from
// the start), a length measured back from its end (kind kFromEnd: a fade-out) or its offset (kind
// kOffset): a time value in the event's own domain (the event's time format), without negative
// values. It keeps no pointer to the event: the event's cached controller owns the value, and a
// hold on the event from here would keep both alive for ever. Linked values follow the event when
// the controller refreshes them. `MLockValue` is the value of an event's
// three edit-lock flags (a mask of 1 position, 2 size, 4 other properties). Main thread only.
#pragma once

#include "sequencer/model/time/values/ttimevalue.h"
#include "sequencer/ui/values/uintvalue.h"

class MContext;
class MEvent;

class MRelativeTimeValue : public TTimeValue {
public:
    FOBJECT_TYPE(MRelativeTimeValue, TTimeValue)

    enum Kind : int32 { kLength = 0, kFromEnd = 1, kOffset = 2 };

    // In the event's domain (seconds without event); event and context may be null.
    MRelativeTimeValue(MEvent* event, MContext* context, int32 kind, bool linked);
    MRelativeTimeValue(const MRelativeTimeValue& other) = default;

    CmObject* clone() const override { return new MRelativeTimeValue(*this); }

    int32 getTimeKind() const { return timeKind; }
    bool isLinked() const { return linked; }
    // Adopts the domain of event in context (nothing without event).
    void adoptDomainOf(MEvent* event, MContext* context);

private:
    int32 timeKind;
    bool linked;
};

class MLockValue : public UIntValue {
public:
    FOBJECT_TYPE(MLockValue, UIntValue)

    // The mask 0 to 7.
    explicit MLockValue(int32 value);
    MLockValue(const MLockValue& other) = default;

    CmObject* clone() const override { return new MLockValue(*this); }

    bool isLocked() const { return getValue() != 0; }
};
