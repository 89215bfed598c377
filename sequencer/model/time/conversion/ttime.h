// `TTime`, a position or length: a value together with the domain it is measured in. Times are
// mostly used as values, on the stack or as members of other objects; `convertTo` gives the
// value in any other domain (seconds with `gSecondsDomain`). Arithmetic and comparison convert the
// other operand into this time's domain first, so times of different domains mix freely. A
// registered persistent object ("TTime"): binary form (value, then domain) and attribute form
// ("Time" and "Domain"). One thread at a time; converting, arithmetic and comparison allocate
// nothing.
#pragma once

#include "sequencer/base/objects/fobject.h"
#include "sequencer/model/time/conversion/ttimedomain.h"

class String;
class TTimeFields;

class TTime : public CmObject {
public:
    CMOBJECT_CLASS(TTime, CmObject)

    // 0 seconds.
    TTime() = default;
    TTime(const TTime& other) : CmObject(), value(other.value), domain(other.domain) {}
    TTime& operator=(const TTime& other) {
        value = other.value;
        domain = other.domain;
        return *this;
    }
    TTime(const TTimeDomain& domain, double value) : value(value), domain(domain) {}
    TTime(int32 type, double rate, double value) : value(value), domain(type, rate) {}
    // Ticks over the two maps.
    TTime(TTempoTrack* tempo, TSignatureTrack* signature, double ticks)
        : value(ticks), domain(tempo, signature) {}
    // A time in the leading domain holding source converted into it.
    TTime(const TTimeDomain& domain, const TTime& source) : value(source.convertTo(domain)), domain(domain) {}
    TTime(int32 type, double rate, const TTime& source) : TTime(TTimeDomain(type, rate), source) {}
    TTime(TTempoTrack* tempo, TSignatureTrack* signature, const TTime& source)
        : TTime(TTimeDomain(tempo, signature), source) {}

    // This time's value measured in target.
    double convertTo(const TTimeDomain& target) const { return TTimeDomain::convert(domain, target, value); }
    // The value becomes other converted into this domain; the domain stays. Answers the value.
    double setTime(const TTime& other) { return value = other.convertTo(domain); }
    // Converts the value into newDomain, then takes that domain.
    void setDomain(const TTimeDomain& newDomain);

    // Each converts other into this domain first.
    double operator+(const TTime& other) const { return value + other.convertTo(domain); }
    double operator-(const TTime& other) const { return value - other.convertTo(domain); }
    double operator+=(const TTime& other) { return value += other.convertTo(domain); }
    double operator-=(const TTime& other) { return value -= other.convertTo(domain); }
    double operator*(const TTime& other) const { return value * other.convertTo(domain); }
    double operator*=(const TTime& other) { return value *= other.convertTo(domain); }
    // Floating remainder of this value by the other, with the sign of this value.
    double operator%(const TTime& other) const;
    // Exact comparisons of this value with the converted other value.
    bool operator==(const TTime& other) const { return value == other.convertTo(domain); }
    bool operator<(const TTime& other) const { return value < other.convertTo(domain); }
    bool operator<=(const TTime& other) const { return value <= other.convertTo(domain); }
    bool operator>(const TTime& other) const { return value > other.convertTo(domain); }
    bool operator>=(const TTime& other) const { return value >= other.convertTo(domain); }

    // The display fields of this time in its own format (ttimefields.h), most significant first.
    // False, with every field 0, when they cannot place it: a value that is not finite, or a
    // musical time without a signature map that can.
    bool getFields(int64 (&fields)[7]) const;
    // The value in this domain of a fields record read in this time's format, whatever format
    // the record has (its fields and flags are kept). This time stays as it is; a record that
    // cannot be placed (a musical time without a signature map) gives this time's value.
    double fromFields(const TTimeFields& fields) const;

    // The text of this time as a time value (ttimevalue.h) in its domain shows it: the project's
    // time offset added to linear times and the bar offset to bar numbers.
    void toString(String& out) const;
    // Reads text as a time value in this domain reads typed text (the offsets taken off again);
    // the domain stays, and the value is held to a time value's range of +-365 days. False, and
    // this time unchanged, for null or text that is no time in this domain's format.
    bool fromString(const char16* text);

    // Binary form: the value (double), then the domain. A failed load leaves this time as it was.
    bool load(CmArchive& archive) override;
    bool save(CmArchive& archive) override;
    // "Time" (double) and the domain under "Domain". Restore keeps the value when "Time" is
    // missing and answers the domain's result.
    bool storeAttributes(FAttributes& attributes) override;
    bool restoreAttributes(FAttributes& attributes) override;
    CmObject* clone() const override { return new TTime(*this); }

    // In units of domain.
    double value = 0.0;
    TTimeDomain domain;
};

inline double ticksToQuarters(double ticks) {
    return ticks / 480.0;
}
inline double quartersToTicks(double quarters) {
    return quarters * 480.0;
}
