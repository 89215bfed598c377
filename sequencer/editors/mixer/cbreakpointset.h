// `CBreakPointSet`: the colour model of the meter views, a list of colour breakpoints. Each
// breakpoint ends a range of the meter, counted from its top (0) down to its bottom (1): the
// range runs from where the previous breakpoint ends (the first from 0) down to the breakpoint's
// position, and its colour blends from the first colour at the range's top to the second at its
// bottom. Below the last breakpoint the last second colour holds.
//
// The process-wide model of every meter view is installed with `install` (the set is copied);
// until then the default model (a single green range) holds. Main thread only.
#pragma once

#include "sequencer/base/objects/ftypes.h"

#include <vector>

class CBreakPointSet {
public:
    struct BreakPoint {
        uint32 firstColour;  // 0xAARRGGBB
        uint32 secondColour; // 0xAARRGGBB
        double position;
    };
    // The colour of the default model.
    static constexpr uint32 kDefaultColour = 0xFF4BE600u;

    // Positions are clamped to 0 .. 1 (NaN counts as 1); breakpoints are kept in the order given,
    // and one whose position lies above its predecessor's takes the predecessor's position, so
    // the ranges never overlap.
    void add(uint32 firstColour, uint32 secondColour, double position);
    void clear() { points.clear(); }
    int32 count() const { return static_cast<int32>(points.size()); }
    // Null out of range.
    const BreakPoint* at(int32 index) const;

    // The colour at a position counted from the top (clamped to 0 .. 1); kDefaultColour for an
    // empty set.
    uint32 colourAt(double fromTop) const;

    // The model every meter view draws with.
    static const CBreakPointSet& installed();
    static void install(const CBreakPointSet& model);
    // Back to the default model.
    static void installDefault();

private:
    std::vector<BreakPoint> points;
};
