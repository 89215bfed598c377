/*
 * Keeps a numerator and a denominator as set, without reducing them. Setters, steps, text and
 * assignment meet in setFraction, which replaces zero parts before it compares and announces. The
 * integer view packs both parts into one int32, so code that must keep them exact uses the
 * two-part methods, as assign does between fractions.
 */
#include "sequencer/ui/values/urationalvalue.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/strings/fstring.h"

#include <climits>
#include <cmath>

CMOBJECT_REGISTER(URationalValue, UValue, 0)

namespace {

// A part of a fraction text: its number with a decimal comma, cut toward zero; 0 without one.
int32 fractionPart(const String& text) {
    double x = 0;
    if (!text.scanFloat(x, 0, true) || std::isnan(x)) x = 0;
    return UValue::cutToInt32(x);
}

uint32 magnitude(int32 v) {
    // Subtracting in uint32 also works for INT32_MIN, whose negation does not fit int32: it gives
    // 2147483648.
    return v < 0 ? uint32(0) - uint32(v) : uint32(v);
}

} // namespace

URationalValue::URationalValue() : numerator(1), denominator(1), options(0) {
    setKind(2);
}

void URationalValue::setValue(int32 v) {
    // The upper 16 bits hold the signed numerator and the lower 15 the denominator: 458754 is 7 *
    // 65536 + 2, so 7/2.
    setFraction(v >> 16, v & 0x7FFF);
}

int32 URationalValue::getValue() const {
    return static_cast<int32>((uint32(numerator) << 16) | uint32(denominator));
}

void URationalValue::normalizeFraction(int32& n, int32& d) const {
    if (d == 0) d = 1;
    if (n == 0) n = 1;
    if (options & kPositiveOnly) {
        if (d < 0)
            d = 1;
        else if (n < 0)
            n = 1;
    }
}

void URationalValue::setFraction(int32 n, int32 d) {
    // Done before the comparison, so that 0/0 set on 1/1 counts as no change.
    normalizeFraction(n, d);
    if (n == numerator && d == denominator) return;
    numerator = n;
    denominator = d;
    notifyChanged(kChanged);
}

void URationalValue::getFraction(int32& n, int32& d) const {
    n = numerator;
    d = denominator;
}

void URationalValue::setFractionEdited(int32 n, int32 d) {
    setFraction(n, d);
    valueEdited();
}

void URationalValue::setNumerator(int32 n) {
    setFraction(n, denominator);
}

void URationalValue::setDenominator(int32 d) {
    setFraction(numerator, d);
}

void URationalValue::decrement() {
    setFractionEdited(numerator == INT32_MIN ? numerator : numerator - 1, denominator);
}

void URationalValue::increment() {
    // Stops at the int32 end instead of overflowing. From -1 the step gives 0, which setFraction
    // turns into 1.
    setFractionEdited(numerator == INT32_MAX ? numerator : numerator + 1, denominator);
}

void URationalValue::assign(UValue* other) {
    if (!other) return;
    if (other->isTypeOf("URationalValue", true)) {
        auto* fraction = static_cast<URationalValue*>(other);
        setFractionEdited(fraction->getNumerator(), fraction->getDenominator());
    } else {
        plugSetValueEdited(other->getValue());
    }
}

void URationalValue::toString(String& out) {
    if (textFromConverter(out)) return;
    // Two negative parts cancel, so -3/-4 is shown as 3/4.
    const bool negative = (numerator < 0) != (denominator < 0);
    out.printf(negative ? "-%lu/%lu" : "%lu/%lu", magnitude(numerator), magnitude(denominator));
}

void URationalValue::saveState(State& state) const {
    UValue::saveState(state);
    state.integers[0] = numerator;
    state.integers[1] = denominator;
}

void URationalValue::restoreState(const State& state) {
    UValue::restoreState(state);
    // Written past normalizeFraction and without notifyChanged.
    numerator = state.integers[0];
    denominator = state.integers[1];
}

void URationalValue::plugSetText(const char16* text) {
    if (textToConverter(text)) return;
    String whole(text ? text : u"");
    const int32 slash = whole.findPrev(-1, u'/');
    // Text without a slash is a whole number, so "3" gives 3/1. A part without a number reads as
    // 0, which setFraction turns into 1, so "3/" gives 3/1 too.
    int32 n, d = 1;
    if (slash >= 0) {
        String before(whole, slash);
        String after;
        whole.extract(after, uint32(slash + 1));
        n = fractionPart(before);
        d = fractionPart(after);
    } else {
        n = fractionPart(whole);
    }
    setFractionEdited(n, d);
}
