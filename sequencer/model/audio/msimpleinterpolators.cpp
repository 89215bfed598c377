#include "sequencer/model/audio/msimpleinterpolators.h"

#include "sequencer/base/objects/metaclass.h"

#include <algorithm>
#include <cmath>
#include <numbers>

CMOBJECT_REGISTER(MConstantInterpolator, MInterpolator, 0)
CMOBJECT_REGISTER(MLinearInterpolator, MInterpolator, 0)
CMOBJECT_REGISTER(MStepInterpolator, MInterpolator, 0)
CMOBJECT_REGISTER(MPowerInterpolator, MInterpolator, 0)
CMOBJECT_REGISTER(MEqualPowerInterpolator, MPowerInterpolator, 0)
CMOBJECT_REGISTER(MSincInterpolator, MInterpolator, 0)

namespace {

// The -3 dB gain, computed once for the process.
const double kEqualPowerLevel = std::pow(0.5, 0.5);

} // namespace

// ---- constant ----

MConstantInterpolator& MConstantInterpolator::operator=(const MConstantInterpolator& other) {
    MInterpolator::operator=(other);
    value = other.value;
    return *this;
}

double MConstantInterpolator::evaluate(double) {
    return value;
}

// ---- linear ----

MLinearInterpolator& MLinearInterpolator::operator=(const MLinearInterpolator& other) {
    MInterpolator::operator=(other);
    hint = other.hint;
    return *this;
}

void MLinearInterpolator::removeAllPoints() {
    MInterpolator::removeAllPoints();
    hint = 0;
}

double MLinearInterpolator::evaluate(double x) {
    return evaluateWithHint(x, hint);
}

void MLinearInterpolator::pointsChanged() {
    hint = 0;
    MInterpolator::pointsChanged();
}

double MLinearInterpolator::evaluateWithHint(double x, int32& segment) {
    const int32 n = countPoints();
    if (n == 1) return finiteOrZero(pointAt(0)->y);
    if (!findSegment(x, segment)) return 0.0;
    if (segment >= n - 1) segment = n - 2;
    const MPoint* p = pointAt(segment);
    const MPoint* q = pointAt(segment + 1);
    const double slope = (q->y - p->y) / (q->x - p->x);
    const double intercept = p->y - slope * p->x;
    return finiteOrZero(slope * x + intercept);
}

// ---- step ----

MStepInterpolator& MStepInterpolator::operator=(const MStepInterpolator& other) {
    MInterpolator::operator=(other);
    hint = other.hint;
    return *this;
}

double MStepInterpolator::evaluate(double x) {
    return evaluateWithHint(x, hint);
}

void MStepInterpolator::pointsChanged() {
    hint = 0;
    MInterpolator::pointsChanged();
}

double MStepInterpolator::evaluateWithHint(double x, int32& segment) {
    if (!findSegment(x, segment)) return 0.0;
    return finiteOrZero(pointAt(segment)->y);
}

// ---- power ----

MPowerInterpolator& MPowerInterpolator::operator=(const MPowerInterpolator& other) {
    MInterpolator::operator=(other);
    exponent = other.exponent;
    inverted = other.inverted;
    return *this;
}

double MPowerInterpolator::evaluate(double x) {
    double t = (x - xMin) / (xMax - xMin);
    if (t < 0.0) t = 0.0;
    if (t > 1.0) t = 1.0;
    if (inverted) t = 1.0 - t;
    return finiteOrZero(std::pow(t, exponent) * (yMax - yMin) + yMin);
}

void MPowerInterpolator::pointsChanged() {
    if (countPoints() != 3) return;
    const MPoint* p0 = pointAt(0);
    const MPoint* p1 = pointAt(1);
    const MPoint* p2 = pointAt(2);
    if (p0->y > p2->y) inverted = true;
    const double u = (p1->x - xMin) / (xMax - xMin);
    const double w = inverted ? 1.0 - u : u;
    exponent = std::log((p1->y - yMin) / (yMax - yMin)) / std::log(w);
    MInterpolator::pointsChanged();
}

// ---- equal power ----

MEqualPowerInterpolator& MEqualPowerInterpolator::operator=(const MEqualPowerInterpolator& other) {
    MPowerInterpolator::operator=(other);
    return *this;
}

void MEqualPowerInterpolator::pointsChanged() {
    if (countPoints() != 3) return;
    pointAt(1)->y = (yMax - yMin) * kEqualPowerLevel + yMin;
    MPowerInterpolator::pointsChanged();
}

// ---- sinc ----

MSincInterpolator& MSincInterpolator::operator=(const MSincInterpolator& other) {
    MInterpolator::operator=(other);
    halfWidth = other.halfWidth;
    hint = other.hint;
    return *this;
}

double MSincInterpolator::evaluate(double x) {
    return evaluateWithHint(x, hint);
}

double MSincInterpolator::evaluateWithHint(double x, int32& segment) {
    const int32 n = countPoints();
    if (n == 0) return 0.0;
    // One point has no spacing: the curve is that point's value.
    if (n == 1) return finiteOrZero(pointAt(0)->y);
    if (x >= pointAt(n - 1)->x)
        segment = n - 2;
    else
        findSegment(x, segment);
    if (segment > n - 2) segment = n - 2;
    const double spacing = pointAt(segment + 1)->x - pointAt(segment)->x;
    const int64 first = std::max<int64>(0, int64(segment) - halfWidth);
    const int64 last = std::min<int64>(n - 1, int64(segment) + halfWidth + 1);
    double sum = 0.0;
    for (int64 i = first; i <= last; ++i) {
        const MPoint* point = pointAt(int32(i));
        const double u = (x - point->x) / spacing;
        const double s = u == 0.0 ? 1.0 : std::sin(std::numbers::pi * u) / (std::numbers::pi * u);
        sum += s * point->y;
    }
    return finiteOrZero(sum);
}
