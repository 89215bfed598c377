#include "sequencer/model/audio/mpitchfactors.h"

#include <cmath>
#include <cstdlib>

namespace PitchFactors {

namespace {

// A factor that is no positive number would step without end.
bool steppable(double factor) {
    return std::isfinite(factor) && factor > 0.0;
}

// Steps the factor by up or down into the range (halfDown, halfUp); answers the steps taken up.
int32 stepInto(double& factor, double up, double down, double halfUp, double halfDown) {
    int32 n = 0;
    while (factor > halfUp) {
        n++;
        factor *= down;
    }
    while (factor < halfDown) {
        n--;
        factor *= up;
    }
    return n;
}

// Steps the factor into the half-semitone range; answers the semitones stepped.
int32 toNearestSemitone(double& factor) {
    return stepInto(factor, kSemitoneUp, kSemitoneDown, kHalfSemitoneUp, kHalfSemitoneDown);
}

int32 toNearestCent(double& factor) {
    return stepInto(factor, kCentUp, kCentDown, kHalfCentUp, kHalfCentDown);
}

} // namespace

int32 semitones(double factor) {
    if (!steppable(factor)) return 0;
    return toNearestSemitone(factor);
}

int32 cents(double factor) {
    if (!steppable(factor)) return 0;
    toNearestSemitone(factor);
    return toNearestCent(factor);
}

int32 totalCents(double factor) {
    if (!steppable(factor)) return 0;
    const int32 whole = toNearestSemitone(factor);
    return whole * 100 + toNearestCent(factor);
}

double semitoneFactor(int32 n) {
    if (n == 0) return 1.0;
    double b = std::pow(kSemitoneUp, double(std::abs(n)));
    const double c = std::round(b);
    if (b == c || std::fabs(b - c) < 1e-11) b = c;
    return n > 0 ? b : 1.0 / b;
}

double centFactor(int32 n) {
    const double step = n > 0 ? kCentUp : kCentDown;
    double result = 1.0;
    for (int32 i = std::abs(n); i > 0; i--) result *= step;
    return result;
}

} // namespace PitchFactors
