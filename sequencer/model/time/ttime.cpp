/*
 * Changes a time's domain, takes remainders across domains, and saves and restores the value with
 * its domain. Both load paths check the number for being finite before they replace the value.
 */
#include "sequencer/model/time/ttime.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/foundation/archives/cmarchive.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/streams/fstream.h"

#include <cmath>

CMOBJECT_REGISTER(TTime, CmObject, 0)

void TTime::setDomain(const TTimeDomain& newDomain) {
    // Converted first, because convertTo still needs the old domain.
    value = convertTo(newDomain);
    domain = newDomain;
}

double TTime::operator%(const TTime& other) const {
    // The remainder is in this time's domain and takes the sign of value: 2.5 seconds against
    // 48000 samples at 48000 gives 0.5.
    return std::fmod(value, other.convertTo(domain));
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
    // Read into a copy, so a refused domain leaves value and domain untouched.
    TTimeDomain newDomain(domain);
    const TTimeDomain::LoadResult result = newDomain.loadChecked(archive);
    if (result == TTimeDomain::kRefused) return false;
    value = newValue;
    domain = newDomain;
    // A result that is neither refused nor loaded keeps what was read but still returns false.
    return result == TTimeDomain::kLoaded;
}

bool TTime::storeAttributes(FAttributes& attributes) {
    attributes.setFloat("Time", value);
    return domain.storeAttributes(attributes, "Domain");
}

bool TTime::restoreAttributes(FAttributes& attributes) {
    double newValue = value;
    // A missing "Time" keeps the current value.
    if (attributes.contains("Time") && (!attributes.getFloat("Time", newValue) || !std::isfinite(newValue)))
        return false;
    value = newValue;
    return domain.restoreAttributes(attributes, "Domain");
}
