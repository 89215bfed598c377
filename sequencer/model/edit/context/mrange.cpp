/*
 * Keeps a list of ranges in ascending order of start and edits it as a set of stretches on a line.
 * Adding merges a new stretch with stored ones it meets; intersecting, clipping and inverting
 * derive other sets from the list. The walks rely on the ascending order, so whatever inserts must
 * choose the position that keeps it. Overlap tests are strict: ranges that merely touch do not
 * overlap, yet `addRange` joins them.
 */
#include "sequencer/model/edit/context/mrange.h"

#include "sequencer/base/containers/tarray.h"

#include <algorithm>
#include <vector>

void MRange::assign(double s, double e) {
    start = s;
    // An end before the start collapses onto it: 5 and 3 give 5 to 5.
    end = std::max(e, s);
}

void MRange::include(double a, double b) {
    // An empty range is replaced, not stretched, or its old position would be pulled into the
    // result.
    if (isEmpty()) {
        start = a;
        end = std::max(a, b);
        return;
    }
    extend(a, b);
}

void MRange::extend(double a, double b) {
    start = std::min(start, a);
    end = std::max(end, b);
}

void MRange::moveTo(double x) {
    const double length = end - start;
    start = x;
    end = std::max(x + length, x);
}

MRanges::MRanges() : ranges(0, 10) {
    ranges.setOwnership(CmContainer::kOwning);
}

MRanges::MRanges(const MRanges& other) : CmObject(other), ranges(other.ranges) {}

MRanges& MRanges::operator=(const MRanges& other) {
    ranges.assign(other.ranges);
    return *this;
}

bool MRanges::insertRange(int32 index, MRange* range) {
    if (ranges.insertAt(index, range)) return true;
    // The list takes over the caller's reference, so a failed insertion has to release it here.
    range->release();
    return false;
}

void MRanges::addRange(double a, double b, double tolerance) {
    if (!(a <= b)) return;
    // The negated test also turns a NaN tolerance into 0, as the one above rejects NaN bounds.
    if (!(tolerance >= 0.0)) tolerance = 0.0;
    MRange* merged = nullptr;
    TOrderedArray<int32> joined;
    const int32 n = count();
    for (int32 i = 0; i < n; i++) {
        MRange* range = at(i);
        if (!merged) {
            if (range->start > b + tolerance) {
                insertRange(i, new MRange(a, b));
                return;
            }
            if (range->end + tolerance >= a) {
                merged = range;
                merged->extend(a, b);
            }
            continue;
        }
        // Starts ascend, so a range ending inside the merged one lies wholly within it. Adding 3
        // to 7 to the ranges 0-4, 6-8 and 10-12 first makes 0-7, then 6-8 carries it to 0-8, and
        // 10-12 stays.
        if (range->end <= merged->end) {
            joined.add(i);
            continue;
        }
        if (range->start <= merged->end + tolerance) {
            merged->extend(range->start, range->end);
            joined.add(i);
        }
        break;
    }
    if (!merged) {
        insertRange(n, new MRange(a, b));
        return;
    }
    // Removed from the back, so that the joined indices still to come stay valid.
    for (int32 k = joined.total() - 1; k >= 0; k--) ranges.removeAtIndex(joined.at(k));
}

bool MRanges::containsRange(double a, double b, double tolerance) const {
    // Shrinks the asked stretch on both sides; a single range must then cover it.
    if (tolerance > 0.0) {
        a += tolerance;
        b -= tolerance;
    }
    for (int32 i = 0; i < count(); i++) {
        const MRange* range = at(i);
        if (range->start <= a && range->end >= b) return true;
    }
    return false;
}

bool MRanges::getBounds(double& min, double& max) const {
    if (isEmpty()) return false;
    double low = at(0)->start;
    double high = at(0)->end;
    for (int32 i = 1; i < count(); i++) {
        low = std::min(low, at(i)->start);
        high = std::max(high, at(i)->end);
    }
    min = low;
    max = high;
    return true;
}

bool MRanges::intersectInto(double a, double b, MRanges* out) const {
    if (!out) return false;
    if (out == this) {
        // Intersecting a list into itself works from a copy of what it held.
        const MRanges copy(*this);
        return copy.intersectInto(a, b, out);
    }
    // Emptied before the walk, so out loses its former content even when nothing overlaps.
    out->removeAll();
    bool added = false;
    for (int32 i = 0; i < count(); i++) {
        const MRange* range = at(i);
        if (a < range->end && b > range->start) {
            out->addRange(std::max(range->start, a), std::min(range->end, b), 0.0);
            added = true;
        }
    }
    return added;
}

bool MRanges::getRangeAt(int32 index, double& start, double& end) const {
    const MRange* range = at(index);
    if (!range) return false;
    start = range->start;
    end = range->end;
    return true;
}

bool MRanges::overlapsRange(double a, double b) const {
    for (int32 i = 0; i < count(); i++)
        if (a < at(i)->end && b > at(i)->start) return true;
    return false;
}

bool MRanges::firstOverlap(double a, double b, double& start, double& end) const {
    for (int32 i = 0; i < count(); i++) {
        const MRange* range = at(i);
        if (a < range->end && b > range->start) {
            start = std::max(range->start, a);
            end = std::min(range->end, b);
            return true;
        }
    }
    return false;
}

void MRanges::clip(double a, double b) {
    // Runs backwards because a removal shifts the later indices. A range touching an edge stays
    // with zero length: 5-8 clipped to 0-5 leaves 5-5.
    for (int32 i = count() - 1; i >= 0; i--) {
        MRange* range = at(i);
        if (b < range->start || a > range->end) {
            ranges.removeAtIndex(i);
            continue;
        }
        if (range->start < a) range->start = a;
        if (range->end > b) range->end = b;
    }
}

bool MRanges::invertWithin(double a, double b) {
    std::vector<MRange> gaps;
    bool reached = false;
    // A gap that would end before it starts (the last range reaches past b, or the first begins
    // before a) holds nothing and is left out.
    auto collect = [&gaps](double start, double end) {
        if (start < end) gaps.emplace_back(start, end);
    };
    const int32 n = count();
    for (int32 i = 0; i < n; i++) {
        const MRange* range = at(i);
        if (!(a < range->end && b > range->start)) continue;
        if (!reached && a < range->start) collect(a, range->start);
        reached = true;
        const MRange* next = at(i + 1);
        // The gap runs to the next range if that begins before b, else to b: 2-4 and 6-8 within 0
        // to 10 give 0-2, 4-6 and 8-10.
        if (next && b > next->start) {
            collect(range->end, next->start);
            continue;
        }
        collect(range->end, b);
        break;
    }
    if (!reached) collect(a, b);
    removeAll();
    // The gaps were collected in ascending order, so appending keeps the list sorted.
    for (const MRange& gap : gaps) insertRange(count(), new MRange(gap.start, gap.end));
    return true;
}
