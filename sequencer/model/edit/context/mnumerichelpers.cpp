/*
 * Computes each result directly from its arguments; the only state is the natural logarithm of 2,
 * which function statics keep from the first call of each `logBase2` overload.
 */
#include "sequencer/model/edit/context/mnumerichelpers.h"

#include <cmath>

double dbToGain(double dB) {
    return std::pow(10.0, dB * 0.05);
}

double gainToDb(double gain) {
    // Caught before log10, which would give minus infinity for 0 and NaN below it.
    if (gain <= 0.0) return -1000.0;
    return 20.0 * std::log10(gain);
}

void lineThroughPoints(double x0, double y0, double x1, double y1, double& slope, double& intercept) {
    // x0 and x1 must differ, since their difference is the divisor; `valueOnLine` has the same
    // precondition.
    slope = (y1 - y0) / (x1 - x0);
    intercept = y0 - slope * x0;
}

double valueOnLine(double x, double x0, double y0, double x1, double y1) {
    const double slope = (y1 - y0) / (x1 - x0);
    return y0 - slope * x0 + slope * x;
}

double nearerValue(double a, double b, double target) {
    return std::fabs(a - target) <= std::fabs(b - target) ? a : b;
}

namespace {

// The distance of two integers without overflow, as an unsigned value.
template <class T, class U> U integerDistance(T a, T b) {
    // Converting before subtracting keeps the whole distance: from -2147483648 to 2147483647 it is
    // 4294967295, which int32 cannot hold.
    return a < b ? U(b) - U(a) : U(a) - U(b);
}

} // namespace

int32 nearerInteger(int32 a, int32 b, int32 target) {
    return integerDistance<int32, uint32>(b, target) < integerDistance<int32, uint32>(a, target) ? b : a;
}

int64 nearerInteger(int64 a, int64 b, int64 target) {
    return integerDistance<int64, uint64>(b, target) < integerDistance<int64, uint64>(a, target) ? b : a;
}

namespace {

double naturalLogOf2() {
    static const double value = std::log(2.0);
    return value;
}

float naturalLogOf2Float() {
    static const float value = std::log(2.0f);
    return value;
}

} // namespace

double logBase2(double x) {
    return std::log(x) / naturalLogOf2();
}

float logBase2(float x) {
    return std::log(x) / naturalLogOf2Float();
}

double roundToInteger(double x) {
    return std::floor(x + 0.5);
}

float roundFloat(float x) {
    return std::floor(x + 0.5f);
}
