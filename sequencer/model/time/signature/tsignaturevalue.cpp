/*
 * The constraint works from the denominator still stored, so the same input can give different
 * results depending on the step before it.
 */
#include "sequencer/model/time/signature/tsignaturevalue.h"

#include "sequencer/base/objects/metaclass.h"

#include <algorithm>

CMOBJECT_REGISTER(TSignatureValue, URationalValue, 0)

TSignatureValue::TSignatureValue() {
    numerator = 4;
    denominator = 4;
}

int32 TSignatureValue::constrainDenominator(int32 d, int32 previous) {
    // Zero and negative input end here too, so the search below starts from at least 2.
    if (d <= 1) return 2;
    if (d > kMaxDenominator) return kMaxDenominator;
    // Becomes the largest power of two not above d: for 12 it goes 2, 4, 8 and stops, as 16
    // exceeds 12.
    int32 below = 2;
    while (below * 2 <= d) below *= 2;
    if (below == d) return d;
    // Between two powers of two: stepping up from the lower one goes to the upper one.
    return previous == below ? below * 2 : below;
}

void TSignatureValue::normalizeFraction(int32& n, int32& d) const {
    n = std::clamp(n, 1, kMaxNumerator);
    // The second argument is the member, not the parameter d, so this must run before the new
    // fraction is stored.
    d = constrainDenominator(d, denominator);
}

bool TSignatureValue::getDefault(int32& out) const {
    // Packs two 16-bit halves, 4 in each: 262148.
    out = (4 << 16) | 4;
    return true;
}

bool TSignatureValue::plugResetToDefault() {
    beginEdit();
    setFractionEdited(4, 4);
    endEdit(true);
    return true;
}
