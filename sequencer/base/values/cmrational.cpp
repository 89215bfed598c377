/*
 * Implements fraction arithmetic on 64-bit integers. Each operation computes an unreduced
 * numerator and denominator with wrapping helpers, then `reduced` puts them in a new object and
 * divides out the common factor found by `gcd`. The operands stay unchanged, and the caller owns
 * the result. Equality compares the stored fields, while ordering compares quotients.
 */
#include "sequencer/base/values/cmrational.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/foundation/attributes/fattributes.h"

#include <limits>

CMOBJECT_REGISTER(CmRational, CmObject, 0)

namespace {

// The class-id registration: a 0/1 rational handed out as its interface.
FUnknown* newRationalInterface() {
    // The cast picks the `IRational` part of the object, the interface that the registered id
    // names.
    return static_cast<IRational*>(new CmRational);
}

MetaClass rationalById(nullptr, &newRationalInterface, &IRational::iid, &CmObject::metaClass);

// Negating in unsigned arithmetic also works for the smallest int64, whose magnitude of 2^63 does
// not fit the signed type.
uint64 magnitude(int64 value) {
    return value < 0 ? uint64(0) - uint64(value) : uint64(value);
}

CmRational* reduced(int64 numerator, int64 denominator) {
    auto* result = new CmRational(numerator, denominator);
    result->normalize();
    return result;
}

} // namespace

// For -12 and 18 the pair runs (12, 18), (18, 12), (12, 6), (6, 0) and gives 6. Two zeros give 0,
// which `normalize` relies on being harmless.
int64 gcd(int64 a, int64 b) {
    uint64 x = magnitude(a);
    uint64 y = magnitude(b);
    while (y > 0) {
        uint64 rest = x % y;
        x = y;
        y = rest;
    }
    // |INT64_MIN| has no positive int64; it only arises as gcd (INT64_MIN, 0) and keeps its bits.
    return static_cast<int64>(x);
}

tresult CmRational::queryInterface(const TUID& id, void** obj) {
    if (id == IRational::iid) {
        // The pointer handed out carries its own reference, which the receiver must release.
        addRef();
        *obj = static_cast<IRational*>(this);
        return kResultOk;
    }
    return FObject::queryInterface(id, obj);
}

bool CmRational::isEqual(const CmObject* other) const {
    // The type test has to come before the cast; null and other classes go to the base class.
    if (other && other->isTypeOf("CmRational")) return equals(*static_cast<const CmRational*>(other));
    return CmObject::isEqual(other);
}

int32 CmRational::compare(const CmObject* other) const {
    if (!other || !other->isTypeOf("CmRational")) return CmObject::compare(other);
    return compareValue(*static_cast<const CmRational*>(other));
}

bool CmRational::storeAttributes(FAttributes& attributes) {
    return attributes.setInt("Numerator", numerator) && attributes.setInt("Denominator", denominator);
}

bool CmRational::restoreAttributes(FAttributes& attributes) {
    // The numerator is read first, and if that fails the denominator is not touched. The values
    // are taken as stored, without reducing.
    return attributes.getInt("Numerator", numerator) && attributes.getInt("Denominator", denominator);
}

int32 CmRational::compareValue(const CmRational& other) const {
    // Identical fields are settled exactly, before any rounding. This also makes 0/0 equal to
    // itself, which its quotient, a NaN, would not be. Different fractions whose quotients round
    // to the same double compare 0 too.
    if (equals(other)) return 0;
    double mine = double(numerator) / double(denominator);
    double theirs = double(other.numerator) / double(other.denominator);
    if (mine > theirs) return 1;
    if (mine == theirs) return 0;
    return -1;
}

// The products wrap on overflow like the 64-bit arithmetic they stand for; unsigned arithmetic
// keeps that defined.
namespace {
int64 mul(int64 a, int64 b) {
    return static_cast<int64>(uint64(a) * uint64(b));
}
int64 sum(int64 a, int64 b) {
    return static_cast<int64>(uint64(a) + uint64(b));
}
int64 diff(int64 a, int64 b) {
    return static_cast<int64>(uint64(a) - uint64(b));
}
} // namespace

CmRational* CmRational::add(const CmRational& o) const {
    // With equal denominators the products are skipped, which keeps the numbers small: 1/6 + 1/6
    // is 2/6, reduced to 1/3. Otherwise 1/4 + 1/6 becomes (6 + 4)/24, reduced to 5/12.
    if (denominator == o.denominator) return reduced(sum(numerator, o.numerator), denominator);
    return reduced(sum(mul(numerator, o.denominator), mul(o.numerator, denominator)),
                   mul(denominator, o.denominator));
}

CmRational* CmRational::subtract(const CmRational& o) const {
    if (denominator == o.denominator) return reduced(diff(numerator, o.numerator), denominator);
    return reduced(diff(mul(numerator, o.denominator), mul(o.numerator, denominator)),
                   mul(denominator, o.denominator));
}

CmRational* CmRational::multiply(const CmRational& o) const {
    return reduced(mul(numerator, o.numerator), mul(denominator, o.denominator));
}

CmRational* CmRational::divide(const CmRational& o) const {
    // Multiplies by the reciprocal, so no integer division by zero can occur here: dividing by 0/1
    // gives a zero denominator. A negative divisor puts its sign below: 1/2 by -1/3 gives 3/-2.
    return reduced(mul(numerator, o.denominator), mul(denominator, o.numerator));
}

void CmRational::normalize() {
    int64 g = gcd(numerator, denominator);
    // Skips 1, where nothing changes, and 0 from 0/0, which would divide by zero. 6/-4 becomes
    // 3/-2, and 0/5 becomes 0/1.
    if (g > 1) {
        numerator /= g;
        denominator /= g;
    }
}

bool CmRational::expandDenominator(int64 minimum) {
    if (denominator >= minimum) return true;
    // Doubling a denominator <= 0 never reaches a positive minimum.
    if (denominator <= 0) return false;
    constexpr int64 kHalfMax = std::numeric_limits<int64>::max() / 2;
    constexpr int64 kHalfMin = std::numeric_limits<int64>::min() / 2;
    // Works on copies, so a failure halfway leaves the object as it was. 3/4 with a minimum of 10
    // goes through 6/8 to 12/16.
    int64 n = numerator;
    int64 d = denominator;
    while (d < minimum) {
        // Checked before doubling, because signed overflow is undefined and could not be detected
        // reliably afterwards.
        if (d > kHalfMax || n > kHalfMax || n < kHalfMin) return false;
        n *= 2;
        d *= 2;
    }
    numerator = n;
    denominator = d;
    return true;
}
