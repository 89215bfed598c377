// `MRange`, a span between two doubles, and `MRanges`, a list of such spans kept sorted and
// merged. The values are whatever unit the caller measures in (project seconds for contexts,
// samples or musical units elsewhere): selections, play ranges, regions to process and how much of
// an event others cover. Neither class is registered or stored. One thread at a time.
#pragma once

#include "sequencer/foundation/containers/cmarray.h"

class MRange : public CmObject {
public:
    FOBJECT_TYPE(MRange, CmObject)

    MRange() = default;
    MRange(double start, double end) : start(start), end(end) {}

    CmObject* clone() const override { return new MRange(start, end); }

    // A range whose start is not below its end (or that is not a number) holds nothing.
    bool isEmpty() const { return !(start < end); }

    // start = s; end = the larger of e and s.
    void assign(double s, double e);
    // An empty range becomes a..max(a, b); otherwise the range grows to take in a..b.
    void include(double a, double b);
    // Grows to take in a..b, whether empty or not.
    void extend(double a, double b);
    // Keeps the length (a negative one counts as 0) and starts at x.
    void moveTo(double x);
    // True when the range is not empty and a..b reaches into it (a < end and b > start); touching
    // does not count.
    bool overlaps(double a, double b) const { return !isEmpty() && a < end && b > start; }
    // True when the range is not empty and x lies strictly inside it.
    bool contains(double x) const { return !isEmpty() && start < x && x < end; }

    double start = 0.0;
    double end = 0.0;
};

class MRanges : public CmObject {
public:
    FOBJECT_TYPE(MRanges, CmObject)

    MRanges();
    MRanges(const MRanges& other);
    MRanges& operator=(const MRanges& other);

    CmObject* clone() const override { return new MRanges(*this); }

    // Merges start..end into the list: the first range that reaches to within tolerance of it
    // takes it in, and the ranges the grown range then covers or nearly reaches join it. A span
    // whose end lies before its start, or that is not a number, is not added (it would break the
    // order the searches rely on); a tolerance below 0 counts as 0.
    void addRange(double start, double end, double tolerance);
    // True when one range reaches from a to b; a positive tolerance narrows the span tested to
    // a + tolerance .. b - tolerance.
    bool containsRange(double a, double b, double tolerance) const;
    // The smallest start and the largest end; false (outputs untouched) for an empty list.
    bool getBounds(double& min, double& max) const;
    // Empties out, then adds to it the part of every range inside a..b; true if any was added.
    bool intersectInto(double a, double b, MRanges* out) const;
    // The range at index in start order; false (outputs untouched) outside the list.
    bool getRangeAt(int32 index, double& start, double& end) const;
    // True when some range has a < its end and b > its start.
    bool overlapsRange(double a, double b) const;
    // The part inside a..b of the first range that overlaps it; false when none does.
    bool firstOverlap(double a, double b, double& start, double& end) const;
    // Removes the ranges wholly outside a..b and cuts the others to it.
    void clip(double a, double b);
    // Replaces the list by the gaps between its ranges inside a..b (all of a..b when no range
    // reaches into it); true.
    bool invertWithin(double a, double b);

    int32 count() const { return ranges.count(); }
    bool isEmpty() const { return ranges.isEmpty(); }
    // The range at index, or null; owned by the list.
    MRange* at(int32 index) const { return static_cast<MRange*>(ranges.at(index)); }
    void removeAll() { ranges.removeAll(); }

private:
    // Takes over the reference of a new range; false (range released) when there is no room.
    bool insertRange(int32 index, MRange* range);

    CmArray ranges;
};
