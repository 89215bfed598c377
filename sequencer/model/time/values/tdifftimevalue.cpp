#include "sequencer/model/time/values/tdifftimevalue.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/model/time/conversion/ttimefields.h"
#include "sequencer/model/time/signature/tsignaturetrack.h"

#include <algorithm>
#include <cmath>

CMOBJECT_REGISTER(TDiffTimeValue, TTimeValueBase, 0)

namespace {

// Bars, beats, sixteenths and ticks of a musical position, 0-based as stored.
struct MusicalFields {
    int64 bar = 0;
    int64 beat = 0;
    int64 sixteenth = 0;
    int64 tick = 0;
};

bool musicalFieldsOf(const TTime& time, double ticks, MusicalFields& out) {
    TTimeFields record(time.domain.type);
    record.setFlags(TTimeFields::kSigned);
    if (!record.fromTime(TTime(time.domain, ticks))) return false;
    const bool negative = record.hasFlag(TTimeFields::kNegative);
    out.bar = negative ? -record.getField(0) : record.getField(0);
    out.beat = record.getField(1);
    out.sixteenth = record.getField(2);
    out.tick = record.getField(3);
    return true;
}

// Ticks of one beat of the denominator; a denominator that gives no whole tick counts as a whole
// note, as the signature track counts it.
int64 beatTicksOf(int32 denominator) {
    if (denominator <= 0 || denominator > 1920) return 1920;
    return 1920 / denominator;
}

} // namespace

TDiffTimeValue::TDiffTimeValue() = default;

TDiffTimeValue::TDiffTimeValue(const TTime& start, const TTime& end) : start(start), end(end) {}

TDiffTimeValue::TDiffTimeValue(const TTimeDomain& domain, double startValue, double endValue)
    : start(domain, startValue), end(domain, endValue) {}

TDiffTimeValue::TDiffTimeValue(const TDiffTimeValue& other)
    : TTimeValueBase(other), start(other.start), end(other.end) {}

void TDiffTimeValue::getStartEnd(TTime& startOut, TTime& endOut) const {
    startOut.setTime(start);
    endOut.setTime(end);
}

void TDiffTimeValue::setStartEnd(const TTime& newStart, const TTime& newEnd) {
    if (start == newStart && end == newEnd) return;
    start.setTime(newStart);
    end.setTime(newEnd);
    notifyChanged(kChanged);
}

void TDiffTimeValue::setStartEndValues(double startValue, double endValue) {
    if (startValue == start.value && endValue == end.value) return;
    start.value = startValue;
    end.value = endValue;
    notifyChanged(kChanged);
}

void TDiffTimeValue::setDomain(const TTimeDomain& domain) {
    if (domain.isSameAs(start.domain) && domain.type == start.domain.type &&
        domain.signatureTrack == start.domain.signatureTrack)
        return;
    start.setDomain(domain);
    end.setDomain(domain);
    notifyChanged(kChanged);
}

int16 TDiffTimeValue::recordFlags() const {
    return int16(TTimeValueBase::recordFlags() | TTimeFields::kSigned);
}

void TDiffTimeValue::getFields(TTimeFields& fields) {
    const int16 flags = recordFlags();
    const TTimeDomain& domain = start.domain;
    if (!domain.isMusical()) {
        fields.setType(domain.type);
        fields.setFlags(flags);
        fields.fromTime(TTime(domain, end.convertTo(domain) - start.value));
        return;
    }
    const double startTicks = start.value;
    const double endTicks = end.convertTo(domain);
    const double later = std::max(startTicks, endTicks);
    const double earlier = std::min(startTicks, endTicks);
    MusicalFields a, b;
    fields.setType(TTimeDomain::kMusicalTicks);
    fields.setFlags(flags);
    if (!musicalFieldsOf(start, later, a) || !musicalFieldsOf(start, earlier, b)) return;

    TBarInfo info;
    const bool placed = domain.signatureTrack && domain.signatureTrack->getBarInfo(earlier, info);
    int64 bars = a.bar - b.bar;
    int64 beats = a.beat - b.beat;
    // Within the beat the two positions differ by ticks; a negative difference borrows one beat
    // of the signature at the earlier position (a quarter note without one), so that beats of
    // eighths (two sixteenths) or of thirty-seconds (ticks only) are counted by their own length.
    int64 ticksInBeat = (a.sixteenth - b.sixteenth) * 120 + (a.tick - b.tick);
    if (ticksInBeat < 0) {
        ticksInBeat += beatTicksOf(placed ? info.denominator : 4);
        beats--;
    }
    // A map whose beats disagree with their signature leaves no negative count.
    if (ticksInBeat < 0) ticksInBeat = 0;
    if (beats < 0 && placed) {
        beats += info.numerator;
        bars--;
    }
    fields.setField(0, bars);
    fields.setField(1, beats);
    fields.setField(2, ticksInBeat / 120);
    fields.setField(3, ticksInBeat % 120);
    fields.setNegative(startTicks > endTicks);
}

void TDiffTimeValue::setFields(const TTimeFields& fields, bool edited) {
    const TTimeDomain& domain = start.domain;
    if (!domain.isMusical()) {
        TTimeFields record(fields);
        record.setFlags(int16((fields.getFlags() & TTimeFields::kNegative) | recordFlags()));
        TTime length(domain, 0.0);
        if (record.getType() == domain.type)
            record.toTime(length);
        else
            length.value = length.fromFields(record);
        end.setTime(TTime(domain, start.value + length.value));
    } else {
        TSignatureTrack* signature = domain.signatureTrack;
        TBarInfo info;
        // Without a map that places the start, a musical length changes nothing.
        if (!signature || !std::isfinite(start.value) ||
            !signature->getBarInfo(std::trunc(start.value), info))
            return;
        // A length typed with a minus sign counts back from the start.
        const int64 sign = fields.hasFlag(TTimeFields::kNegative) ? -1 : 1;
        double ticks =
            double(sign * fields.getField(3)) + 120.0 * double(sign * fields.getField(2)) + info.tick;
        int64 beat = sign * fields.getField(1) + info.beat;
        int64 bar = sign * fields.getField(0) + info.bar;
        // Ticks past the beat carry by the start's own beat length (240 in eighth beats).
        const double beatTicks = double(beatTicksOf(info.denominator));
        if (ticks > beatTicks) {
            beat++;
            ticks -= beatTicks;
        }
        if (info.numerator > 0 && beat > info.numerator) {
            bar++;
            beat -= info.numerator;
        }
        const int32 beat32 = int32(std::clamp<int64>(beat, -2147483647, 2147483647));
        double position = signature->getBarPosition(bar, beat32, ticks);
        if (!(position >= 0)) position = 0;
        end.setTime(TTime(domain, position));
    }
    if (edited && getController()) valueEdited();
    notifyChanged(kChanged);
}

void TDiffTimeValue::stepBy(int32 direction) {
    double step = 1.0;
    if (end.domain.type == TTimeDomain::kSeconds)
        step = 0.001;
    else if (end.domain.type == TTimeDomain::kMusicalTicks)
        step = 480.0;
    end.value += direction * step;
    valueEdited();
    notifyChanged(kChanged);
}

void TDiffTimeValue::decrement() {
    stepBy(-1);
}

void TDiffTimeValue::increment() {
    stepBy(1);
}
