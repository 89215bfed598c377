// Free numeric helpers shared by the model, the editors and the audio code: decibels and gain,
// the line through two points, the nearer of two values, base-2 logarithms and rounding.
#pragma once

#include "sequencer/base/objects/ftypes.h"

// 10^(dB / 20).
double dbToGain(double dB);
// 20 log10(gain); -1000 for a gain of 0 or below.
double gainToDb(double gain);
// The line through (x0, y0) and (x1, y1) as slope and intercept.
void lineThroughPoints(double x0, double y0, double x1, double y1, double& slope, double& intercept);
// The value on the line through (x0, y0) and (x1, y1) at x.
double valueOnLine(double x, double x0, double y0, double x1, double y1);
// a when it lies at least as close to target as b, else b (ties give a).
double nearerValue(double a, double b, double target);
// b when it lies closer to target than a, else a (ties give a).
int32 nearerInteger(int32 a, int32 b, int32 target);
int64 nearerInteger(int64 a, int64 b, int64 target);
// ln(x) / ln(2).
double logBase2(double x);
float logBase2(float x);
// floor(x + 0.5): halves round up, also below 0 (-2.5 gives -2).
double roundToInteger(double x);
float roundFloat(float x);
