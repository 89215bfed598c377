// `MRange`, a span of time between two doubles, and `MRanges`, a list of such spans kept sorted
// and merged, used to find how much of an event others cover. The values are whatever unit the
// caller measures in (project seconds for contexts). Plain values; one thread at a time.
#pragma once

#include "sequencer/base/objects/ftypes.h"

#include <vector>

class MRange {
public:
    MRange() = default;
    MRange(double start, double end) : start(start), end(end) {}

    bool isEmpty() const { return !(start < end); }
    // True when the range is not empty and a..b reaches into it (a < end and b > start).
    bool intersects(double a, double b) const { return !isEmpty() && a < end && b > start; }

    double start = 0.0;
    double end = 0.0;
};

class MRanges {
public:
    // Merges start..end into the list: every range that overlaps it or lies closer than tolerance
    // joins it into one. A range whose end lies before its start, or that is not a number, is
    // ignored.
    void add(double start, double end, double tolerance);
    // True when a single range of the list reaches from start to end, each side within tolerance
    // (a tolerance below 0 counts as 0).
    bool covers(double start, double end, double tolerance) const;
    bool isEmpty() const { return ranges.empty(); }
    // The first start and the last end; false (outputs untouched) when the list is empty.
    bool extent(double& first, double& last) const;
    // True when some range has a < its end and b > its start.
    bool overlaps(double a, double b) const;
    int32 count() const { return int32(ranges.size()); }
    // The range at index in start order; an empty range outside the list.
    MRange at(int32 index) const;
    void clear() { ranges.clear(); }

private:
    std::vector<MRange> ranges;
};
