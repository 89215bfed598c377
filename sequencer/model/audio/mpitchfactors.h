// Pitch factors and their semitones and cents, as transposition and fine tuning use them. The
// conversions step with fixed factors (a semitone is 2 to the power 1/12, a cent 2 to the power
// 1/1200) and decide at the arithmetic mean of 1 and a step factor, so that results are the same
// everywhere the program converts. Any thread.
#pragma once

#include "sequencer/base/objects/ftypes.h"

namespace PitchFactors {

constexpr double kSemitoneUp = 1.0594630943592953;
constexpr double kSemitoneDown = 0.9438743126816935;
constexpr double kHalfSemitoneUp = 1.0297315471796478;
constexpr double kHalfSemitoneDown = 0.9719371563408468;
constexpr double kCentUp = 1.0005777895065548;
constexpr double kCentDown = 0.9994225441413808;
constexpr double kHalfCentUp = 1.0002888947532775;
constexpr double kHalfCentDown = 0.9997112720706904;

// Whole semitones of a factor.
int32 semitones(double factor);
// The cents by which a factor lies off its nearest semitone, -50..50.
int32 cents(double factor);
// 100 per semitone plus the cents.
int32 totalCents(double factor);
// 2 to the power n/12; whole octaves give exact powers of 2.
double semitoneFactor(int32 n);
// The product of |n| cent factors (up for positive n, down for negative n); 1 for 0.
double centFactor(int32 n);

} // namespace PitchFactors
