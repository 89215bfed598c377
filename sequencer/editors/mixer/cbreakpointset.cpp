/*
 * Stores colour ranges in ascending order and blends a colour for any position along a meter.
 * add() keeps the positions from decreasing, which lets colourAt() find the range with one forward
 * pass. A single shared instance serves as the installed model, and it counts as the default while
 * it is empty.
 */
#include "sequencer/editors/mixer/cbreakpointset.h"

#include <algorithm>
#include <cmath>

namespace {

double clampPosition(double position) {
    // Comparisons with NaN are false, so clamping alone would not bring it into range.
    if (std::isnan(position)) return 1.0;
    return std::clamp(position, 0.0, 1.0);
}

uint32 blendChannel(uint32 from, uint32 to, int32 shift, double fraction) {
    const double a = static_cast<double>((from >> shift) & 0xFF);
    const double b = static_cast<double>((to >> shift) & 0xFF);
    // Rounded to the nearest step: from 0 to 255 at 0.5 gives 127.5, stored as 128.
    const auto mixed = static_cast<uint32>(std::lround(a + (b - a) * fraction));
    return std::min<uint32>(mixed, 0xFF) << shift;
}

uint32 blend(uint32 from, uint32 to, double fraction) {
    return blendChannel(from, to, 24, fraction) | blendChannel(from, to, 16, fraction) |
           blendChannel(from, to, 8, fraction) | blendChannel(from, to, 0, fraction);
}

CBreakPointSet& model() {
    static CBreakPointSet installedModel;
    return installedModel;
}

} // namespace

void CBreakPointSet::add(uint32 firstColour, uint32 secondColour, double position) {
    double at = clampPosition(position);
    // Adding 0.6 and then 0.4 stores 0.6 twice, so the second range is empty.
    if (!points.empty()) at = std::max(at, points.back().position);
    points.push_back({firstColour, secondColour, at});
}

const CBreakPointSet::BreakPoint* CBreakPointSet::at(int32 index) const {
    if (index < 0 || index >= count()) return nullptr;
    return &points[static_cast<size_t>(index)];
}

uint32 CBreakPointSet::colourAt(double fromTop) const {
    if (points.empty()) return kDefaultColour;
    const double t = clampPosition(fromTop);
    double top = 0.0;
    for (const BreakPoint& point : points) {
        // A boundary belongs to the range above it. With breakpoints at 0.25 and 1.0, 0.4 falls
        // into the second range at (0.4 - 0.25) / 0.75 = 0.2.
        if (t <= point.position) {
            const double extent = point.position - top;
            // Avoids dividing by zero for a first breakpoint at position 0.
            const double fraction = extent > 0.0 ? (t - top) / extent : 0.0;
            return blend(point.firstColour, point.secondColour, fraction);
        }
        top = point.position;
    }
    return points.back().secondColour;
}

const CBreakPointSet& CBreakPointSet::installed() {
    return model();
}

void CBreakPointSet::install(const CBreakPointSet& newModel) {
    model() = newModel;
}

void CBreakPointSet::installDefault() {
    // An empty set is enough, because colourAt() then answers kDefaultColour.
    model().clear();
}
