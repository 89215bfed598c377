/*
 * Keeps a time inside a range, both in the units of the time's own domain, and signals when it
 * moves. The setters convert what they get into that domain and end in assignValue, which limits,
 * compares, stores and signals. Fields are made by fieldsOfTime and read back by timeOfFields,
 * which undoes the same offsets in reverse order, so the two must change together. A proxy mirrors
 * another value: its notifyChanged pushes its own changes to the target, its notify takes over the
 * target's, and the adopting flag keeps an adopted time from being pushed straight back.
 */
#include "sequencer/model/time/values/ttimevalue.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/objects/updatehandler.h"
#include "sequencer/base/strings/fstring.h"
#include "sequencer/model/time/conversion/ttimefields.h"
#include "sequencer/model/time/transport/itransportdevice.h"
#include "sequencer/model/time/values/ttimedomainvalue.h"

#include <algorithm>
#include <cmath>
#include <limits>

CMOBJECT_REGISTER(TTimeValue, TTimeValueBase, 0)
CMOBJECT_REGISTER(TPrerollValue, TTimeValue, 0)
CMOBJECT_REGISTER(TTimeProxyValue, TTimeValue, 0)

namespace {

// The timecode types and 35 mm feet: their last field is the subframe (or quarter frame).
bool hasSubframeField(int32 type) {
    return (type >= TTimeDomain::kFrames24 && type <= TTimeDomain::kFrames30Drop) ||
           (type >= TTimeDomain::kFramesUser && type <= TTimeDomain::kFrames60) ||
           type == TTimeDomain::kFeetFrames35mm;
}

bool isFeetType(int32 type) {
    return type == TTimeDomain::kFeetFrames16mm || type == TTimeDomain::kFeetFrames35mm;
}

// The smallest difference in domain units that the proxy passes on to its target.
double pushTolerance(const TTimeDomain& domain) {
    // Half a sample, or a ten-thousandth of a unit elsewhere, so that rounding between two domains
    // does not count as an edit.
    return domain.type == TTimeDomain::kSamples ? 0.5 : 0.0001;
}

// A bound carried past the double range by a domain of extreme units is held at the largest
// finite number, so that limiting still gives numbers.
double finiteBound(double bound) {
    // The clamp would let a NaN through, and a NaN bound stops nothing.
    if (std::isnan(bound)) return 0.0;
    return std::clamp(bound, -std::numeric_limits<double>::max(), std::numeric_limits<double>::max());
}

} // namespace

TTimeValue::TTimeValue(const TTime& time, bool allowNegative) : time(time), min(0), max(0) {
    // The default range is fixed in seconds and converted, so it spans the same time whatever the
    // domain. The negative bound mirrors the converted maximum and is not converted by itself.
    max = finiteBound(TTimeDomain::convert(gSecondsDomain, time.domain, kDefaultRangeSeconds));
    if (allowNegative) {
        timeFlags |= kNegativeAllowed;
        min = -max;
    }
}

TTimeValue::TTimeValue(const TTimeDomain& domain, bool allowNegative)
    : TTimeValue(TTime(domain, 0.0), allowNegative) {}

TTimeValue::TTimeValue(const TTimeValue& other)
    : TTimeValueBase(other), time(other.time), min(other.min), max(other.max) {}

tresult TTimeValue::queryInterface(const TUID& id, void** obj) {
    if (id == ITimeValue::iid) {
        addRef();
        *obj = static_cast<ITimeValue*>(&timeValuePart);
        return kResultOk;
    }
    return TTimeValueBase::queryInterface(id, obj);
}

TTimeValue* TTimeValue::cast(CmObject* object) {
    return object && object->isTypeOf("TTimeValue", true) ? static_cast<TTimeValue*>(object) : nullptr;
}

TTimeValue* TTimeValue::fromUnknown(FUnknown* unknown) {
    return cast(castToCmObject(unknown));
}

//------------------------------------------------------------------------------------------------
// The time

double TTimeValue::limit(double value) const {
    // NaN fails both comparisons below and would come out unchanged. In a range of 0 to 100, 120
    // gives 100, -5 gives 0 and NaN gives 0.
    if (std::isnan(value)) return min;
    if (value < min) value = min;
    if (value > max) value = max;
    return value;
}

bool TTimeValue::assignValue(double value) {
    // Compared after limiting, so pushing further against an end of the range signals nothing: at
    // 100 of 100, a request for 120 returns false.
    const double limited = limit(value);
    // An infinite time (typed or converted past the double range) is no position.
    if (limited == time.value || !std::isfinite(limited)) return false;
    time.value = limited;
    notifyChanged(kChanged);
    return true;
}

void TTimeValue::setTime(const TTime& other) {
    // Only the position is taken over; the value keeps its own domain.
    assignValue(other.convertTo(time.domain));
}

void TTimeValue::setTimeEdited(const TTime& other) {
    setTime(other);
    // The edit is reported even if the time stayed the same.
    valueEdited();
}

void TTimeValue::setValue(double value) {
    assignValue(value);
}

void TTimeValue::setSeconds(double seconds, bool edited) {
    assignValue(TTimeDomain::convert(gSecondsDomain, time.domain, seconds));
    if (edited) valueEdited();
}

double TTimeValue::getSeconds() const {
    return time.convertTo(gSecondsDomain);
}

void TTimeValue::convertRange(const TTimeDomain& from) {
    // Runs after time.domain has been replaced, with the bounds still in units of the old domain.
    // A range of 0 to 10 seconds becomes 0 to 480000 in samples at 48000.
    min = finiteBound(TTimeDomain::convert(from, time.domain, min));
    max = finiteBound(TTimeDomain::convert(from, time.domain, max));
    if (max < min) max = min;
}

void TTimeValue::setDomain(const TTimeDomain& domain) {
    // A value that follows the transport's format keeps its stored domain, and the call does
    // nothing.
    if (hasTimeFlag(kFollowTransportFormat)) return;
    if (domain.type == time.domain.type && domain.period == time.domain.period &&
        domain.tempoTrack == time.domain.tempoTrack && domain.signatureTrack == time.domain.signatureTrack)
        return;
    // Copied before the next line overwrites it, because convertRange needs the units the bounds
    // are still in.
    const TTimeDomain previous = time.domain;
    time.setDomain(domain);
    convertRange(previous);
    notifyChanged(kChanged);
}

bool TTimeValue::setDomainFrom(FUnknown* domainValue) {
    TTimeDomainValue* value = TTimeDomainValue::fromUnknown(domainValue);
    if (!value) return false;
    setDomain(value->getDomain());
    // True says that the pointer held a domain value, not that the domain changed.
    return true;
}

//------------------------------------------------------------------------------------------------
// The range

void TTimeValue::setMin(double value) {
    // A NaN bound would make every comparison in limit false and so switch the limit off.
    if (std::isnan(value)) return;
    const bool changed = value != min || max < value;
    min = value;
    // The new minimum wins: with a range of 0 to 100 and the time at 20, setMin(150) moves maximum
    // and time to 150. Both are written directly, so a single signal covers all three changes.
    if (max < min) max = min;
    if (time.value < min) time.value = min;
    if (changed) notifyChanged(kChanged);
}

void TTimeValue::setMin(const TTime& value) {
    setMin(value.convertTo(time.domain));
}

void TTimeValue::setMax(double value) {
    if (std::isnan(value)) return;
    // Taken before max is overwritten. The time may move with the bound, and one signal serves for
    // both.
    const bool changed = value != max;
    max = value;
    if (time.value > max) time.value = max;
    if (changed) notifyChanged(kChanged);
}

void TTimeValue::setMax(const TTime& value) {
    setMax(value.convertTo(time.domain));
}

//------------------------------------------------------------------------------------------------
// Fields and text

TTimeDomain TTimeValue::getDisplayDomain() const {
    return hasTimeFlag(kFollowTransportFormat) ? getTransportFormat() : time.domain;
}

void TTimeValue::getFields(TTimeFields& fields) {
    if (hasTimeFlag(kFollowTransportFormat)) {
        // As a value in the transport's format with this value's display flags would show it,
        // but without a temporary value: its default range would show a negative time as 0.
        const TTimeDomain format = getTransportFormat();
        // Only the flags that affect display go along. The stored time stays in its own domain and
        // just the shown copy is in the transport's format.
        fieldsOfTime(TTime(format, time.convertTo(format)), timeFlags & kShownFlags, fields);
        return;
    }
    fieldsOfTime(time, timeFlags, fields);
}

void TTimeValue::fieldsOfTime(const TTime& time, int32 timeFlags, TTimeFields& fields) {
    TTime shown(time);
    const int32 type = shown.domain.type;
    // The offsets belong to positions in the project. A signed value or one marked kNoOffset is
    // shown as it is.
    const bool absolute = !(timeFlags & (kNoOffset | kSigned));
    const bool feetFromStart =
        (TTimeFields::getTimeDisplayOptions() & TTimeFields::kFeetCountFromProjectStart) && isFeetType(type);
    if (!shown.domain.isMusical() && absolute && !feetFromStart)
        shown += ITransportDevice::projectTimeOffset();

    fields.setType(type);
    fields.setFlags(recordFlagsOf(timeFlags));
    fields.fromTime(shown);
    if (hasSubframeField(type) &&
        !(TTimeFields::getTimeDisplayOptions() & TTimeFields::kShowTimecodeSubframes))
        fields.setField(fields.getLastFieldIndex(), 0);
    if (shown.domain.isMusical() && absolute) fields.addToField(0, ITransportDevice::barOffset());
}

void TTimeValue::setFields(const TTimeFields& fields, bool edited) {
    if (hasTimeFlag(kFollowTransportFormat)) {
        // Clamped once, to this value's own range (a temporary value's would cut negatives).
        const TTimeDomain format = getTransportFormat();
        TTime shown(format, time.convertTo(format));
        timeOfFields(fields, timeFlags & kShownFlags, shown);
        assignValue(shown.convertTo(time.domain));
    } else {
        // Worked out on a copy, so that assignValue can still compare with the old time and signal
        // the change.
        TTime result(time);
        timeOfFields(fields, timeFlags, result);
        assignValue(result.value);
    }
    if (edited) valueEdited();
}

void TTimeValue::timeOfFields(const TTimeFields& fields, int32 timeFlags, TTime& time) {
    TTimeFields record(fields);
    // Only the sign is kept from the caller's record; the other flags come from this value, so
    // fields are read by the same rules as they are shown.
    record.setFlags(int16((record.getFlags() & TTimeFields::kNegative) | recordFlagsOf(timeFlags)));
    const int32 type = time.domain.type;
    const bool absolute = !(timeFlags & (kNoOffset | kSigned));
    // Taken off while the bar is still a separate field; the project offset can only come off once
    // there is a time again.
    if (time.domain.isMusical() && absolute) record.addToField(0, -int64(ITransportDevice::barOffset()));

    // A record made for another type, such as seconds given to a musical value, is translated by
    // fromFields into a number in this domain.
    if (record.getType() == type)
        record.toTime(time);
    else
        time.value = time.fromFields(record);
    const bool feetFromStart =
        (TTimeFields::getTimeDisplayOptions() & TTimeFields::kFeetCountFromProjectStart) && isFeetType(type);
    if (!time.domain.isMusical() && absolute && !feetFromStart) time -= ITransportDevice::projectTimeOffset();
}

void TTimeValue::toStringShort(String& out) {
    // The whole flag word is kept and put back, so a value that was already compact stays compact.
    const int32 before = timeFlags;
    timeFlags |= kCompact;
    toString(out);
    timeFlags = before;
}

//------------------------------------------------------------------------------------------------
// The integer view

void TTimeValue::setValue(int32 value) {
    // The number counts units of the current domain: 5 is five seconds in one value and five
    // samples in another.
    assignValue(double(value));
}

int32 TTimeValue::getValue() const {
    return cutToInt32(time.value);
}

int32 TTimeValue::getMin() const {
    return cutToInt32(min);
}

void TTimeValue::setMin(int32 value) {
    setMin(double(value));
}

int32 TTimeValue::getMax() const {
    return cutToInt32(max);
}

void TTimeValue::setMax(int32 value) {
    setMax(double(value));
}

void TTimeValue::stepBy(int32 direction) {
    const double step = time.domain.type == TTimeDomain::kMusicalTicks ? 480.0 : 1.0;
    // At an end of the range the time stays put, yet the edit is still reported. With a maximum of
    // 1000, a step up from 900 ticks aims at 1380 and stops at 1000.
    assignValue(time.value + direction * step);
    valueEdited();
}

void TTimeValue::decrement() {
    stepBy(-1);
}

void TTimeValue::increment() {
    stepBy(1);
}

void TTimeValue::saveState(State& state) const {
    TTimeValueBase::saveState(state);
    // A bare number in units of the current domain. The domain is not stored with it, so it has to
    // be the same one when the state is restored.
    state.number = time.value;
}

void TTimeValue::restoreState(const State& state) {
    TTimeValueBase::restoreState(state);
    // Written without limiting and without a signal.
    time.value = state.number;
}

//------------------------------------------------------------------------------------------------
// Persistence

bool TTimeValue::load(CmArchive& archive) {
    // Kept because loading may replace the domain. The range has to follow into the new units
    // before the limit below means anything.
    const TTimeDomain previous = time.domain;
    const bool loaded = time.load(archive);
    if (!previous.isSameAs(time.domain)) convertRange(previous);
    // A stored time outside the range is held at its end, as every setter does.
    time.value = limit(time.value);
    // Signalled in any case, even if loading failed or brought the same time.
    notifyChanged(kChanged);
    return loaded;
}

bool TTimeValue::save(CmArchive& archive) {
    // The range is not written; a loaded time is held to the range of the value that loads it.
    return time.save(archive);
}

bool TTimeValue::storeAttributes(FAttributes& attributes) {
    return time.storeAttributes(attributes);
}

bool TTimeValue::restoreAttributes(FAttributes& attributes) {
    // The same order as in load: keep the old domain, read, convert the range, limit, signal.
    const TTimeDomain previous = time.domain;
    const bool restored = time.restoreAttributes(attributes);
    if (!previous.isSameAs(time.domain)) convertRange(previous);
    time.value = limit(time.value);
    notifyChanged(kChanged);
    return restored;
}

//------------------------------------------------------------------------------------------------
// TTimeProxyValue

TTimeProxyValue::TTimeProxyValue(TTimeValue* newTarget) : TTimeValue(TTime(), false) {
    // Set ahead of setTarget, which already signals a change when it adopts the target.
    setFlag(kNotifyImmediately, true);
    setTarget(newTarget);
}

TTimeProxyValue::TTimeProxyValue(const TTimeProxyValue& other) : TTimeValue(other) {
    // The copy takes its own reference to the target and registers as a dependent of its own.
    setTarget(other.target);
}

TTimeProxyValue::~TTimeProxyValue() {
    if (target) {
        // Unregistered first, because the release may be the last one and a living target would go
        // on notifying a proxy that is gone.
        target->removeDependent(this);
        target->release();
        target = nullptr;
    }
}

void TTimeProxyValue::setTarget(TTimeValue* newTarget) {
    // Setting the same target again must stop here: the release below could drop the last
    // reference before addRef takes a new one.
    if (newTarget == target) return;
    if (target) {
        target->removeDependent(this);
        target->release();
    }
    target = newTarget;
    // Without a target the proxy keeps the last time and range it adopted.
    if (!target) return;
    target->addRef();
    target->addDependent(this);
    adoptTarget();
}

void TTimeProxyValue::adoptTarget() {
    if (!target) return;
    const TTimeDomain& from = target->getDomain();
    // The signal at the end runs through notifyChanged, which would otherwise treat the adopted
    // time as an edit and compare it with the target again.
    adopting = true;
    // The proxy keeps its own domain: a target at 48000 samples, at 48000 per second, reads 1.0 in
    // a proxy in seconds. The members are written directly, so the setters do not signal halfway.
    min = TTimeDomain::convert(from, time.domain, target->getMinValue());
    max = TTimeDomain::convert(from, time.domain, target->getMaxValue());
    if (max < min) max = min;
    time.value = limit(target->getTime().convertTo(time.domain));
    notifyChanged(kChanged);
    adopting = false;
}

void TTimeProxyValue::notifyChanged(int32 message) {
    // With notification off the proxy neither signals nor touches the target.
    if (message == kChanged && !adopting && !(flags & (kNotifyOff | kNoDependents)) && target) {
        const double shown = target->getTime().convertTo(time.domain);
        // In samples, a target at 1000.3 and a proxy at 1000 differ by 0.3, below 0.5, and nothing
        // is pushed. A larger difference is passed on as an edit, limited by the target's own
        // range.
        if (std::fabs(shown - time.value) >= pushTolerance(time.domain))
            target->setTimeEdited(TTime(time.domain, time.value));
    }
    if (flags & (kNotifyOff | kNoDependents)) return;
    if (UpdateHandler* handler = UpdateHandler::instance(true)) handler->deferUpdates(this, message);
}

void TTimeProxyValue::notify(CmObject* sender, int32 message) {
    // The null test matters when there is no target, since a null sender would then equal it.
    if (sender && sender == target) {
        if (message == kDestroyed) {
            target->removeDependent(this);
            // The target is going away: its count is no longer ours to give back.
            target = nullptr;
            return;
        }
        // Any other message from the target takes over time and range together.
        adoptTarget();
        return;
    }
    TTimeValue::notify(sender, message);
}

//------------------------------------------------------------------------------------------------
// TPrerollValue

TPrerollValue::TPrerollValue() : TTimeValue(TTime(), false) {
    // The base constructor left the minimum at 0, so the time runs from 0 to kMaxSeconds.
    // setSigned below does not widen that range.
    setMax(kMaxSeconds);
    setCompact(true);
    setNoOffset(true);
    setSigned(true);
    setHideFinest(true);
    setFlag(kStepwise, true);
}
