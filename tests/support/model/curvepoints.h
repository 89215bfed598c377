// Curve points in tests: a curve's points as (x, y) pairs, and points added or made from such a
// list.
#pragma once

#include "sequencer/model/audio/minterpolator.h"

#include <utility>
#include <vector>

namespace curvetesting {

using Points = std::vector<std::pair<double, double>>;

inline Points pointsOf(const MInterpolator* curve) {
    Points points;
    if (!curve) return points;
    for (int32 i = 0; i < curve->countPoints(); ++i)
        points.emplace_back(curve->getPoint(i)->x, curve->getPoint(i)->y);
    return points;
}

// addPoint's answer.
inline int32 addCurvePoint(MInterpolator* curve, double x, double y) {
    MPoint point(x, y);
    return curve->addPoint(&point);
}

// Adds the points in order (through addPoint) and, when asked, calls pointsChanged.
inline void addCurvePoints(MInterpolator* curve, const Points& points, bool changed = true) {
    for (const auto& [x, y] : points) addCurvePoint(curve, x, y);
    if (changed) curve->pointsChanged();
}

} // namespace curvetesting
