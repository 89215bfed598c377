#include "sequencer/model/edit/context/mrange.h"

#include <algorithm>

void MRanges::add(double start, double end, double tolerance) {
    // Also refuses values that are not numbers.
    if (!(start <= end)) return;
    if (!(tolerance >= 0.0)) tolerance = 0.0;
    MRange merged(start, end);
    auto first = ranges.begin();
    while (first != ranges.end() && first->end + tolerance < start) ++first;
    auto last = first;
    // Measured against the merged end: a range that the merge has grown close to joins as well.
    while (last != ranges.end() && last->start - tolerance <= merged.end) {
        merged.start = std::min(merged.start, last->start);
        merged.end = std::max(merged.end, last->end);
        ++last;
    }
    first = ranges.erase(first, last);
    ranges.insert(first, merged);
}

bool MRanges::covers(double start, double end, double tolerance) const {
    // A tolerance narrows the span tested; none below 0 widens it.
    if (!(tolerance > 0.0)) tolerance = 0.0;
    for (const MRange& range : ranges)
        if (range.start <= start + tolerance && range.end >= end - tolerance) return true;
    return false;
}

bool MRanges::extent(double& first, double& last) const {
    if (ranges.empty()) return false;
    first = ranges.front().start;
    last = ranges.back().end;
    return true;
}

bool MRanges::overlaps(double a, double b) const {
    for (const MRange& range : ranges)
        if (a < range.end && b > range.start) return true;
    return false;
}

MRange MRanges::at(int32 index) const {
    if (index < 0 || index >= count()) return MRange();
    return ranges[size_t(index)];
}
