// `TTempoSegment`, the arithmetic of one stretch of a tempo map between two tempo points, shared
// by every map that keeps points (the project's tempo track, the local map). Positions are ticks
// (480 per quarter), times seconds, tempos quarter notes per minute, all in double precision.
//
// A jump segment keeps the tempo of its first point. A ramp changes the tempo linearly in ticks:
// tempo (x) = intercept + slope × x / 480, slope in quarter notes per minute per quarter note and
// intercept the tempo the line would have at tick 0. A slope of 0 is a constant tempo.
#pragma once

#include <cmath>

struct TTempoSegment {
    static constexpr double kTicksPerQuarter = 480.0;

    // Time and position within a jump segment that starts at (position, time).
    static double jumpTime(double startPosition, double startTime, double secondsPerQuarter, double x) {
        return startTime + (x - startPosition) * secondsPerQuarter / kTicksPerQuarter;
    }
    static double jumpPosition(double startPosition, double startTime, double secondsPerQuarter, double s) {
        return startPosition + (s - startTime) / secondsPerQuarter * kTicksPerQuarter;
    }

    // The line through (positionA, tempoA) and (positionB, tempoB); the positions must differ.
    static void rampLine(double positionA, double tempoA, double positionB, double tempoB, double& slope,
                         double& intercept) {
        slope = (tempoB - tempoA) * kTicksPerQuarter / (positionB - positionA);
        intercept = tempoA - positionA * slope / kTicksPerQuarter;
    }
    static double rampTempo(double slope, double intercept, double x) {
        return intercept + slope * x / kTicksPerQuarter;
    }
    // Seconds from startPosition to x along the line.
    static double rampDuration(double slope, double intercept, double startPosition, double x) {
        if (slope == 0.0) return (x - startPosition) * (60.0 / intercept) / kTicksPerQuarter;
        return (std::log(slope / kTicksPerQuarter * x + intercept) -
                std::log(slope / kTicksPerQuarter * startPosition + intercept)) *
               60.0 / slope;
    }
    // The position reached at time s along the line from (startPosition, startTime).
    static double rampPosition(double slope, double intercept, double startPosition, double startTime,
                               double s) {
        if (slope == 0.0) return (s - startTime) * (intercept * kTicksPerQuarter) / 60.0 + startPosition;
        return (std::exp(std::log(startPosition * slope / kTicksPerQuarter + intercept) +
                         (s - startTime) * slope / 60.0) -
                intercept) /
               (slope / kTicksPerQuarter);
    }
};
