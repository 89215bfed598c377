/*
 * Carries a time between domains, display fields, text and its two stored forms. Unit conversion
 * is left to the domain; fields pass through a TTimeFields record made for the domain's type, text
 * through a TTimeValue. Both readers of stored data check the number before a member changes, then
 * hand the rest to the domain.
 */
#include "sequencer/model/time/conversion/ttime.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/foundation/archives/cmarchive.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/streams/fstream.h"
#include "sequencer/model/time/conversion/ttimefields.h"
#include "sequencer/model/time/values/ttimevalue.h"

#include <cmath>

CMOBJECT_REGISTER(TTime, CmObject, 0)

void TTime::setDomain(const TTimeDomain& newDomain) {
    // Has to run before the domain is replaced: convertTo measures from the current domain, so
    // after the assignment it would return the value unconverted.
    value = convertTo(newDomain);
    domain = newDomain;
}

double TTime::operator%(const TTime& other) const {
    // -5 % 3 gives -2, and a zero divisor gives NaN.
    return std::fmod(value, other.convertTo(domain));
}

bool TTime::getFields(int64 (&fields)[7]) const {
    static_assert(TTimeFields::kMaxFields == 7);
    TTimeFields record(domain.type);
    const bool filled = record.fromTime(*this);
    for (int32 index = 0; index < TTimeFields::kMaxFields; index++)
        fields[index] = filled ? record.getField(index) : 0;
    return filled;
}

double TTime::fromFields(const TTimeFields& fields) const {
    TTimeFields record(domain.type);
    record.copyFields(fields);
    record.setFlags(fields.getFlags());
    // Starts with this time's value, which is what comes back when toTime cannot place the record.
    TTime result(domain, value);
    record.toTime(result);
    return result.value;
}

void TTime::toString(String& out) const {
    TTimeValue shown(*this, true);
    shown.toString(out);
}

bool TTime::fromString(const char16* text) {
    // The value swallows text that is no time (its fields stay 0); a time is told of it instead.
    TTimeFields check(domain.type);
    if (!text || !check.fromString(text)) return false;
    TTimeValue typed(*this, true);
    typed.plugSetText(text);
    value = typed.getTimeValue();
    return true;
}

bool TTime::save(CmArchive& archive) {
    FStream* stream = archive.getStream();
    if (!stream || !stream->writeDouble(value)) return false;
    return domain.save(archive) && archive.checkStream() == 0;
}

bool TTime::load(CmArchive& archive) {
    FStream* stream = archive.getStream();
    double newValue = 0.0;
    if (!stream || !stream->readDouble(newValue) || archive.checkStream() != 0) return false;
    // A stored value that is no number would make every later conversion one too.
    if (!std::isfinite(newValue)) return false;
    // Loaded into a copy, so a refused domain leaves both members untouched.
    TTimeDomain newDomain(domain);
    const TTimeDomain::LoadResult result = newDomain.loadChecked(archive);
    if (result == TTimeDomain::kRefused) return false;
    value = newValue;
    domain = newDomain;
    // A musical domain that fell back to seconds has been taken over together with the value by
    // now, yet the answer is false.
    return result == TTimeDomain::kLoaded;
}

bool TTime::storeAttributes(FAttributes& attributes) {
    attributes.setFloat("Time", value);
    return domain.storeAttributes(attributes, "Domain");
}

bool TTime::restoreAttributes(FAttributes& attributes) {
    double newValue = value;
    if (attributes.contains("Time") && (!attributes.getFloat("Time", newValue) || !std::isfinite(newValue)))
        return false;
    value = newValue;
    return domain.restoreAttributes(attributes, "Domain");
}
