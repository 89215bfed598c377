// `TDiffTimeValue`, the observable value of a length: the span from a start time to an end time,
// shown in the start's domain as a signed length. A musical length is counted in bars, beats,
// sixteenths and ticks from the start position, so "one bar" means the bar in force there.
// Main thread only, as every value.
#pragma once

#include "sequencer/model/time/conversion/ttime.h"
#include "sequencer/model/time/values/ttimevaluebase.h"

class TDiffTimeValue : public TTimeValueBase {
public:
    CMOBJECT_CLASS(TDiffTimeValue, TTimeValueBase)

    // Both times 0 seconds.
    TDiffTimeValue();
    TDiffTimeValue(const TTime& start, const TTime& end);
    // Start and end in domain.
    TDiffTimeValue(const TTimeDomain& domain, double startValue, double endValue);
    TDiffTimeValue(const TDiffTimeValue& other);

    CmObject* clone() const override { return new TDiffTimeValue(*this); }

    const TTime& getStart() const { return start; }
    const TTime& getEnd() const { return end; }
    // Each out time takes the value converted into its own domain.
    void getStartEnd(TTime& startOut, TTime& endOut) const;
    // Nothing when both equal the current ones; else both are set (converted into their domains)
    // and a change is signalled.
    void setStartEnd(const TTime& newStart, const TTime& newEnd);
    // Raw values in the times' domains; a change is signalled when either differs.
    void setStartEndValues(double startValue, double endValue);
    // Both times adopt domain and a change is signalled, unless it equals the start's domain.
    void setDomain(const TTimeDomain& domain);

    TTimeDomain getDisplayDomain() const override { return start.domain; }
    void getFields(TTimeFields& fields) override;
    void setFields(const TTimeFields& fields, bool edited) override;

    // Move the end by one millisecond in seconds, 480 ticks in the musical domain, one unit
    // otherwise; an edit is reported and a change signalled.
    void decrement() override;
    void increment() override;

protected:
    // Lengths are always signed: fields count from 0 and carry their sign.
    int16 recordFlags() const override;

private:
    void stepBy(int32 direction);

    TTime start;
    TTime end;
};
