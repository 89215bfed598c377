/*
 * Evaluates periodic waves (sine, square, triangle) and a power curve from control points held by
 * the base interpolator. Two points set the shape: for the waves their y distance is the
 * amplitude, and the first point's x anchors the phase. pointsChanged derives the cached values
 * that evaluate reads, so a setter that alters an input of those values must run it again. With no
 * points, evaluate returns 0.
 */
#include "sequencer/model/audio/mwaveinterpolators.h"

#include "sequencer/base/objects/metaclass.h"

#include <cmath>

CMOBJECT_REGISTER_ABSTRACT(MWaveInterpolator, MInterpolator, 0)
CMOBJECT_REGISTER(MSineInterpolator, MWaveInterpolator, 0)
CMOBJECT_REGISTER(MSquareInterpolator, MWaveInterpolator, 0)
CMOBJECT_REGISTER(MTriangleInterpolator, MWaveInterpolator, 0)
CMOBJECT_REGISTER(MParabolaInterpolator, MInterpolator, 0)

namespace {

// One cycle of the sine in radians, to ten significant digits as the shape has always used.
constexpr double kWaveCycle = 6.283185307;
// The period a wave gets when its points arrive while the period is 0.
constexpr double kDefaultWavePeriod = 80.0;
// The smallest symmetry for which a triangle has a rising line.
constexpr double kMinRisingSymmetry = 1e-4;

struct WaveLine {
    double slope = 0.0;
    double offset = 0.0;
};

// The two x values must differ, as the slope divides by their distance.
WaveLine lineThrough(double xa, double ya, double xb, double yb) {
    WaveLine line;
    line.slope = (yb - ya) / (xb - xa);
    line.offset = ya - line.slope * xa;
    return line;
}

} // namespace

// ---- wave base ----

void MWaveInterpolator::pointsChanged() {
    if (countPoints() != 2) return;
    if (period == 0.0) period = kDefaultWavePeriod;
    amplitude = std::fabs(pointAt(0)->y - pointAt(1)->y);
    MInterpolator::pointsChanged();
}

void MWaveInterpolator::scalePeriod(double factor) {
    period *= factor;
    phase *= factor;
}

void MWaveInterpolator::offsetPhase(double dx) {
    phase += dx;
}

void MWaveInterpolator::setPeriod(double p) {
    // Written as a negation so that NaN is refused along with 0 and negative periods.
    if (!(p > 0.0)) return;
    // Keeps the phase at the same fraction of the cycle: phase 20 in period 80 becomes 10 in
    // period 40.
    if (period > 0.0) phase = phase / period * p;
    period = p;
}

void MWaveInterpolator::setSymmetry(double s) {
    symmetry = s;
    pointsChanged();
}

// ---- sine ----

double MSineInterpolator::evaluate(double x) {
    if (period == 0.0 || countPoints() == 0) return 0.0;
    return finiteOrZero(std::sin((x - pointAt(0)->x + phase) / period * kWaveCycle) * amplitude);
}

// ---- square ----

double MSquareInterpolator::evaluate(double x) {
    if (period == 0.0 || countPoints() == 0) return 0.0;
    double t = (x - pointAt(0)->x + phase) / period;
    // The fraction keeps the sign of t, so positions before the anchor arrive negative and take
    // the second branch.
    t -= std::trunc(t);
    bool positive;
    if (t >= 0.0)
        positive = t < symmetry;
    else
        positive = t < -symmetry;
    return finiteOrZero(positive ? amplitude : -amplitude);
}

// ---- triangle ----

double MTriangleInterpolator::evaluate(double x) {
    if (period == 0.0 || countPoints() == 0) return 0.0;
    double c = x - pointAt(0)->x + phase;
    // Drops whole cycles; the remainder can be negative and is then lifted into the cycle. With
    // period 80, c = -100 becomes -20, then 60.
    c -= std::trunc(c / period) * period;
    if (c < 0.0) c += period;
    if (c / period > symmetry) return finiteOrZero(c * fallSlope + fallOffset);
    return finiteOrZero(c * riseSlope + riseOffset);
}

void MTriangleInterpolator::pointsChanged() {
    if (countPoints() != 2) return;
    if (period == 0.0) period = kDefaultWavePeriod;
    amplitude = std::fabs(pointAt(0)->y - pointAt(1)->y);
    const double peak = symmetry * period;
    WaveLine rise;
    // At or below the threshold the rising line stays flat at 0, avoiding a division by a peak
    // position of 0.
    if (symmetry > kMinRisingSymmetry) rise = lineThrough(0.0, 0.0, peak, amplitude);
    riseSlope = rise.slope;
    riseOffset = rise.offset;
    // With symmetry 0.5, period 80 and amplitude 10 the peak is at 40, so the fall has slope -0.25
    // and offset 20, giving 5 at 60.
    const WaveLine fall = lineThrough(peak, amplitude, period, 0.0);
    fallSlope = fall.slope;
    fallOffset = fall.offset;
    MInterpolator::pointsChanged();
}

void MTriangleInterpolator::scalePeriod(double factor) {
    MWaveInterpolator::scalePeriod(factor);
    // The slopes depend on the period, so they would be stale without this.
    pointsChanged();
}

void MTriangleInterpolator::offsetPhase(double dx) {
    MWaveInterpolator::offsetPhase(dx);
    pointsChanged();
}

void MTriangleInterpolator::setPeriod(double p) {
    // A period of 0 holds no cycle whose fraction the phase could keep.
    if (period != 0.0) phase = phase / period * p;
    period = p;
    // With two points set, a period of 0 is replaced by the default here.
    pointsChanged();
}

// ---- parabola ----

double MParabolaInterpolator::evaluate(double x) {
    if (countPoints() == 0) return 0.0;
    return finiteOrZero(std::pow(std::fabs(x - pointAt(0)->x), exponent) * coefficient);
}

void MParabolaInterpolator::pointsChanged() {
    const int32 n = countPoints();
    if (n == 1) {
        coefficient = 1.0;
        MInterpolator::pointsChanged();
        return;
    }
    if (n != 2) return;
    const MPoint* p0 = pointAt(0);
    const MPoint* p1 = pointAt(1);
    const double dx = std::fabs(p1->x - p0->x);
    // Points at the same x leave the previous exponent and coefficient in place, since the
    // division below needs a distance.
    if (dx == 0.0) return;
    // Inverts the exponent when it bends the wrong way: concave turns 2 into 0.5, and not concave
    // turns 0.5 into 2.
    if (concave == (exponent > 1.0) && exponent != 0.0) exponent = 1.0 / exponent;
    // Scales the curve to span the y distance at the second point: a distance of 2 in x and 8 in y
    // with exponent 2 gives 2.
    coefficient = std::fabs(p1->y - p0->y) / std::pow(dx, exponent);
    if (p0->x > p1->x) coefficient = -coefficient;
    MInterpolator::pointsChanged();
}

void MParabolaInterpolator::setExponent(double e) {
    exponent = e;
    pointsChanged();
}

void MParabolaInterpolator::setConcave(bool c) {
    if (c == concave) return;
    concave = c;
    pointsChanged();
}
