/*
 * Keeps a curve's breakpoints in rising x order and supplies what surrounds a concrete class's
 * formula: editing, segment search, range scaling, comparison and storage. Edits place copies
 * through addPoint or setPoint, and the move and replace operations come down to a removal
 * followed by addPoint. The segment search and the early exits of the point lookups rely on that
 * order, so both restore paths, which append points as read, finish with sortRestoredPoints.
 * Stored coordinates are relative to nothing: changing a range rewrites each point first and the
 * range fields last. Formula values are refreshed by pointsChanged, which load reaches only when
 * it succeeds.
 */
#include "sequencer/model/audio/minterpolator.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/foundation/archives/cmarchive.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/streams/fstream.h"
#include "sequencer/model/project/mtypedreads.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <vector>

// Version 1 stores the ranges after the points; version 0 (the earlier form) stored points only.
CMOBJECT_REGISTER_ABSTRACT(MInterpolator, CmObject, 1)

namespace {

// Bytes of one stored point.
constexpr int64 kStoredPointBytes = 16;
// Growth step of the point list.
constexpr int32 kPointGrowth = 20;
// Lists longer than this cap the hint walk of the segment search before it bisects.
constexpr int32 kShortPointList = 50;
// Steps allowed along a long list before bisection takes over: a smooth sweep normally finds its
// segment within these, while a far jump does not cost a full scan.
constexpr int32 kMaxHintWalk = 5;
// Relative tolerance of equality, of the range width and height.
constexpr double kCurveEqualTolerance = 1e-10;

// Both restore paths filter points with this before appending, which also keeps NaN out of the x
// comparisons of sortRestoredPoints.
bool isFiniteCurvePoint(double x, double y) {
    return std::isfinite(x) && std::isfinite(y);
}

// The exact comparison comes first because a range of width 0 gives a tolerance of 0, and no
// difference is smaller than 0, not even that of equal values.
bool curveValuesClose(double a, double b, double tolerance) {
    return a == b || std::fabs(a - b) < tolerance;
}

// Reads a range float into field when it is there and finite.
bool readStoredRange(FAttributes& attributes, const char8* key, double& field) {
    double value = 0.0;
    if (!attributes.getFloat(key, value)) return false;
    // A value that is there but not finite leaves the field alone and still answers true, so
    // restoreAttributes counts it as a stored range and does not fit the ranges to the points.
    if (std::isfinite(value)) field = value;
    return true;
}

} // namespace

// The class check comes before the static_cast, which would do no checking of its own.
MInterpolator* castToInterpolator(CmObject* object) {
    return object && object->isTypeOf("MInterpolator") ? static_cast<MInterpolator*>(object) : nullptr;
}

MInterpolator* cloneCurve(const MInterpolator* curve) {
    return curve ? castToInterpolator(curve->clone()) : nullptr;
}

MInterpolator* readArchivedCurve(CmArchive& archive) {
    // load derives the curve's values itself.
    return ModelReads::readTyped<MInterpolator>(archive, "MInterpolator");
}

MInterpolator* readStoredCurve(FAttributes& attributes, const char8* key) {
    MInterpolator* curve = ModelReads::readTyped<MInterpolator>(attributes, key, "MInterpolator");
    // restoreAttributes does not derive the curve's values, unlike load, so it has to happen here,
    // once points and ranges are both in place.
    if (curve) curve->pointsChanged();
    return curve;
}

// ---- construction ----

MInterpolator::MInterpolator() : points(0, kPointGrowth) {
    // As owner the list gives up its reference when a point is removed, so the editing methods
    // never release a point that the list has accepted.
    points.setOwnership(CmContainer::kOwning);
}

MInterpolator::MInterpolator(const MInterpolator& other)
    : CmObject(other), points(other.points), xMin(other.xMin), xMax(other.xMax), yMin(other.yMin),
      yMax(other.yMax) {}

// Copies points and ranges only and does not call pointsChanged; values that a concrete class
// derives are not refreshed here.
MInterpolator& MInterpolator::operator=(const MInterpolator& other) {
    if (&other == this) return *this;
    points.assign(other.points);
    xMin = other.xMin;
    xMax = other.xMax;
    yMin = other.yMin;
    yMax = other.yMax;
    return *this;
}

MInterpolator::~MInterpolator() = default;

// Goes through the list's at, for an index from outside; pointAt reads the entry array directly
// and needs an index already known to be valid.
MPoint* MInterpolator::getPoint(int32 index) const {
    return static_cast<MPoint*>(points.at(index));
}

// ---- point editing ----

int32 MInterpolator::addPoint(MPoint* point) {
    // An x that is not a number has no place in the order: it is refused like a taken one.
    if (!point || std::isnan(point->x)) return -1;
    const int32 n = countPoints();
    const double x = point->x;
    // Handles the empty list and an x before all others, so the loop below starts with a first
    // point that is not to the right of x.
    if (n == 0 || pointAt(0)->x > x) {
        auto* copy = new MPoint(*point);
        if (!points.insertAt(0, copy)) {
            // The list did not take the copy, so the reference made by new is still held here and
            // would leak.
            copy->release();
            return -1;
        }
        return 0;
    }
    // Scans from the end, so adding points in rising order costs one step each. With points at 0,
    // 0.5 and 1, an x of 0.7 passes 1, stops at 0.5 (index 1) and goes in at index 2.
    for (int32 i = n - 1; i >= 0; --i) {
        const double at = pointAt(i)->x;
        if (at == x) return -1;
        if (at < x) {
            auto* copy = new MPoint(*point);
            if (!points.insertAt(i + 1, copy)) {
                copy->release();
                return -1;
            }
            return i + 1;
        }
    }
    // Reached only when the stored x values compare as neither equal nor smaller, as with a NaN
    // that appendPoint let in.
    return -1;
}

void MInterpolator::setPoint(MPoint* point) {
    if (!point || std::isnan(point->x)) return;
    MPointKey key(point->x);
    const int32 at = points.findInsertPosition(&key, 0, -1);
    if (at < 0) return;
    // The points on both sides of the insert position are tested, so an equal x is found whichever
    // side of it the search lands on, and no second point gets the same x.
    if (at > 0 && pointAt(at - 1)->x == point->x) {
        pointAt(at - 1)->y = point->y;
        return;
    }
    if (at < countPoints() && pointAt(at)->x == point->x) {
        pointAt(at)->y = point->y;
        return;
    }
    auto* copy = new MPoint(*point);
    if (!points.insertAt(at, copy)) copy->release();
}

bool MInterpolator::appendPoint(MPoint* point) {
    if (!point) return false;
    auto* copy = new MPoint(*point);
    if (points.add(copy)) return true;
    copy->release();
    return false;
}

bool MInterpolator::setPointValue(MPoint* point) {
    if (!point) return false;
    // Scans the whole list without stopping at a larger x, so it also works on a list that
    // appendPoint left out of order.
    for (int32 i = 0; i < countPoints(); ++i) {
        if (pointAt(i)->x == point->x) {
            pointAt(i)->y = point->y;
            return true;
        }
    }
    return false;
}

int32 MInterpolator::movePoint(int32 index, MPoint* to) {
    if (!to || index < 0 || index >= countPoints()) return -1;
    // The point is saved by value because removing it from the owning list may destroy it. Removal
    // comes before addPoint so that the point's own x does not count as taken, which lets a move
    // change y alone.
    MPoint old(*pointAt(index));
    points.removeAtIndex(index);
    const int32 result = addPoint(to);
    if (result < 0) {
        // The old x has just become free, so addPoint can put the saved point back in its former
        // place. The list then holds a new object, and pointers to the former one must not be
        // kept.
        addPoint(&old);
        return -1;
    }
    return result;
}

int32 MInterpolator::movePointAt(double x, MPoint* to) {
    for (int32 i = 0; i < countPoints(); ++i) {
        const double at = pointAt(i)->x;
        if (at == x) return movePoint(i, to);
        // The points rise in x, so none further on can match.
        if (at > x) break;
    }
    return -1;
}

int32 MInterpolator::replacePoint(MPoint* from, MPoint* to) {
    if (!from) return -1;
    for (int32 i = 0; i < countPoints(); ++i) {
        const MPoint* at = pointAt(i);
        if (at->x == from->x && at->y == from->y) return movePoint(i, to);
        if (at->x > from->x) break;
    }
    return -1;
}

bool MInterpolator::removePoint(int32 index) {
    return points.removeAtIndex(index);
}

void MInterpolator::removeAllPoints() {
    points.removeAll();
}

void MInterpolator::copyPoints(MInterpolator* from) {
    // Copying from itself would empty the source before the loop reads it.
    if (!from || from == this) return;
    removeAllPoints();
    for (int32 i = 0; i < from->countPoints(); ++i) addPoint(from->pointAt(i));
}

// ---- evaluation ----

double MInterpolator::getValue(double x) {
    return evaluate(x);
}

void MInterpolator::pointsChanged() {
    notifyChanged(kPointsChangedMessage);
}

double MInterpolator::evaluateWithHint(double x, int32&) {
    return evaluate(x);
}

bool MInterpolator::findSegment(double x, int32& hint) const {
    const int32 n = countPoints();
    if (n == 0) return false;
    // A remembered hint can be stale after points were removed or the list replaced, so it is
    // brought into 0..n-1 before it is used as an index.
    if (hint >= n) hint = n - 1;
    if (hint < 0) hint = 0;
    if (n == 1) return true;
    CmObject* const* entries = points.getEntries();
    auto xAt = [entries](int32 i) { return static_cast<const MPoint*>(entries[i])->x; };
    const bool capped = n > kShortPointList;
    const double here = xAt(hint);
    if (here == x) return true;
    if (here > x) {
        // Walk left.
        for (int32 steps = 0;; ++steps) {
            if (hint == 0) return true;
            // The test for the first point comes before the cap, and the cap is checked before
            // each step, so a long list moves the hint by at most five places.
            if (capped && steps == kMaxHintWalk) break;
            --hint;
            if (xAt(hint) <= x) return true;
        }
    } else if (here < x) {
        // Answers any x at or beyond the last point at once, so the walk to the right has a larger
        // x somewhere ahead of it.
        if (x >= xAt(n - 1)) {
            hint = n - 1;
            return true;
        }
        // Walk right.
        for (int32 steps = 0;; ++steps) {
            if (hint >= n - 1 || xAt(hint + 1) > x) return true;
            if (capped && steps == kMaxHintWalk) break;
            ++hint;
        }
    } else {
        return true; // x is not a number: any segment answers alike
    }
    // Bisection.
    int32 lo = 0, hi = n - 1;
    // The walk's last position still narrows the search. With 100 points, hint 10 and an x in
    // segment 60, the walk stops at 15, so bisection covers 15..99 and probes 57 first.
    if (xAt(hint) > x)
        hi = hint;
    else
        lo = hint;
    while (lo <= hi) {
        const int32 probe = (lo + hi) / 2;
        hint = probe;
        const double at = xAt(probe);
        if (at == x) return true;
        if (at > x)
            hi = probe - 1;
        else
            lo = probe + 1;
    }
    // When the loop ends without an exact hit, hi is one below lo and names the last point left of
    // x. It is -1 when x lies before the first point, which is answered as 0.
    hint = hi < 0 ? 0 : hi;
    return true;
}

// ---- ranges ----

bool MInterpolator::setXRange(double min, double max) {
    if (min == xMin && max == xMax) return false;
    const double width = xMax - xMin;
    // A current width of 0 would divide by zero, and a new width of 0 would put all points at one
    // x.
    if (width == 0.0 || max - min == 0.0) return false;
    const double scale = (max - min) / width;
    for (int32 i = 0; i < countPoints(); ++i) {
        MPoint* point = pointAt(i);
        // Going from 0..1 to 2..6 gives a scale of 4, so a point at 0.25 moves to 3. The old xMin
        // is needed for every point, so the fields change only after the loop.
        point->x = (point->x - xMin) * scale + min;
    }
    xMin = min;
    xMax = max;
    return true;
}

bool MInterpolator::setYRange(double min, double max) {
    if (min == yMin && max == yMax) return false;
    const double height = yMax - yMin;
    if (height == 0.0 || max - min == 0.0) return false;
    const double scale = (max - min) / height;
    for (int32 i = 0; i < countPoints(); ++i) {
        MPoint* point = pointAt(i);
        point->y = (point->y - yMin) * scale + min;
    }
    yMin = min;
    yMax = max;
    return true;
}

bool MInterpolator::offsetX(double dx) {
    for (int32 i = 0; i < countPoints(); ++i) pointAt(i)->x += dx;
    return true;
}

bool MInterpolator::offsetY(double dy) {
    for (int32 i = 0; i < countPoints(); ++i) pointAt(i)->y += dy;
    return true;
}

double MInterpolator::getXMin() const {
    return xMin;
}

double MInterpolator::getXMax() const {
    return xMax;
}

double MInterpolator::getYMin() const {
    return yMin;
}

double MInterpolator::getYMax() const {
    return yMax;
}

bool MInterpolator::setRange(double x0, double x1, double y0, double y1) {
    // Both calls are made before the results are combined; joining them directly with || would
    // skip the y range whenever the x range changed.
    const bool x = setXRange(x0, x1);
    const bool y = setYRange(y0, y1);
    return x || y;
}

bool MInterpolator::copyRange(const MInterpolator* other) {
    if (!other) return false;
    return setRange(other->xMin, other->xMax, other->yMin, other->yMax);
}

bool MInterpolator::setSize(double width, double height) {
    // The lower bounds stay fixed, so points scale away from xMin and yMin.
    const bool x = setXRange(xMin, xMin + width);
    const bool y = setYRange(yMin, yMin + height);
    return x || y;
}

bool MInterpolator::setWidth(double width) {
    return setXRange(xMin, xMin + width);
}

bool MInterpolator::setHeight(double height) {
    return setYRange(yMin, yMin + height);
}

bool MInterpolator::offset(double dx, double dy) {
    // The base offsetX answers true, so y is left out only when an override answers false.
    if (!offsetX(dx)) return false;
    return offsetY(dy);
}

void MInterpolator::mirrorX() {
    const int32 n = countPoints();
    if (n < 2) return;
    for (int32 i = 0; i < n; ++i) {
        MPoint* point = pointAt(i);
        // In a range of 2..6 a point at 3 becomes 6 - 3 + 2 = 5. This turns the order around, and
        // the swaps below restore rising x.
        point->x = xMax - point->x + xMin;
    }
    for (int32 i = 0, j = n - 1; i < j; ++i, --j) points.swap(i, j);
}

void MInterpolator::mirrorY() {
    if (countPoints() < 2) return;
    for (int32 i = 0; i < countPoints(); ++i) {
        MPoint* point = pointAt(i);
        point->y = yMax - point->y + yMin;
    }
}

void MInterpolator::mirror() {
    mirrorX();
    mirrorY();
}

bool MInterpolator::isRising() const {
    const int32 n = countPoints();
    if (n < 2) return false;
    // Only the two end points count; what the curve does between them has no influence.
    return pointAt(n - 1)->y > pointAt(0)->y;
}

bool MInterpolator::scaleRegion(double factor, double from, double to) {
    if (!(from < to)) return false;
    // Both values are taken before any point is set, because the new point at from would otherwise
    // change what evaluate answers for to. If the curve gives 0.8 at from and the factor is 0.5,
    // that point gets 0.4.
    MPoint start(from, evaluate(from) * factor);
    MPoint end(to, evaluate(to));
    setPoint(&start);
    setPoint(&end);
    for (int32 i = 0; i < countPoints(); ++i) {
        MPoint* point = pointAt(i);
        // The bounds are excluded: the point at from already holds its scaled value, and the one
        // at to must keep its own.
        if (point->x > from && point->x < to) point->y *= factor;
    }
    return true;
}

void MInterpolator::fitRangeToPoints() {
    // Starting inverted lets the first point set both ends of each range. The restore paths check
    // for an empty list first and use zeros there.
    xMin = yMin = DBL_MAX;
    xMax = yMax = -DBL_MAX;
    for (int32 i = 0; i < countPoints(); ++i) {
        const MPoint* point = pointAt(i);
        xMin = std::min(xMin, point->x);
        xMax = std::max(xMax, point->x);
        yMin = std::min(yMin, point->y);
        yMax = std::max(yMax, point->y);
    }
}

// ---- equality ----

bool MInterpolator::isEqual(const CmObject* other) const {
    if (other == this) return true;
    if (!other || !other->isTypeOf(getClassName(), false)) return false;
    const auto* curve = static_cast<const MInterpolator*>(other);
    const int32 n = countPoints();
    if (curve->countPoints() != n) return false;
    // The tolerance follows this curve's range: a width of 1000 allows x values to differ by less
    // than 1e-7.
    const double toleranceX = kCurveEqualTolerance * (xMax - xMin);
    const double toleranceY = kCurveEqualTolerance * (yMax - yMin);
    for (int32 i = 0; i < n; ++i) {
        const MPoint* a = pointAt(i);
        const MPoint* b = curve->pointAt(i);
        if (!curveValuesClose(a->x, b->x, toleranceX) || !curveValuesClose(a->y, b->y, toleranceY))
            return false;
    }
    return true;
}

// ---- stored forms ----

void MInterpolator::sortRestoredPoints() {
    const int32 n = countPoints();
    bool ordered = true;
    // The comparison is strict, so two neighbours at one x also count as out of order and lead to
    // the rebuild that drops the second.
    for (int32 i = 1; i < n && ordered; ++i) ordered = pointAt(i - 1)->x < pointAt(i)->x;
    if (ordered) return;
    std::vector<MPoint> sorted;
    sorted.reserve(size_t(n));
    // The points are copied by value first, since removeAllPoints takes them out of the owning
    // list. The stable sort keeps equal x in the order read: 0, 1, 0.5, 1 becomes 0, 0.5, 1, and
    // the 1 that is kept is the one read first.
    for (int32 i = 0; i < n; ++i) sorted.emplace_back(*pointAt(i));
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const MPoint& a, const MPoint& b) { return a.x < b.x; });
    removeAllPoints();
    for (const MPoint& point : sorted) {
        if (countPoints() > 0 && pointAt(countPoints() - 1)->x == point.x) continue;
        appendPoint(const_cast<MPoint*>(&point));
    }
}

bool MInterpolator::save(CmArchive& archive) {
    FStream* stream = archive.getStream();
    if (!stream) return false;
    // load reads back in exactly this order, so a change here needs a new class version and a
    // matching branch there.
    stream->writeInt32(countPoints());
    for (int32 i = 0; i < countPoints(); ++i) pointAt(i)->writePoint(*stream);
    stream->writeDouble(xMin);
    stream->writeDouble(xMax);
    stream->writeDouble(yMin);
    stream->writeDouble(yMax);
    return archive.checkStream() == 0;
}

bool MInterpolator::load(CmArchive& archive) {
    FStream* stream = archive.getStream();
    if (!stream) return false;
    // The old points go before anything is read, so a failed load does not bring them back.
    removeAllPoints();
    const bool withRanges = archive.getClassVersion("MInterpolator") >= 1;
    int32 count = 0;
    if (!stream->readInt32(count) || count < 0 || count > kMaxStoredPoints) {
        archive.setError(CmArchive::kStreamError, "MInterpolator");
        return false;
    }
    // A count beyond what the record holds is cut to the points it holds: those are read and
    // kept, and the load then fails as a short read.
    const int64 remaining = stream->remainingBytes();
    bool complete = true;
    // With a count of 10 and 40 bytes left, 160 exceeds 40, so two points are read and the load is
    // marked incomplete. A negative remaining skips this check and leaves short reads to the loop.
    if (remaining >= 0 && int64(count) * kStoredPointBytes > remaining) {
        count = int32(remaining / kStoredPointBytes);
        complete = false;
    }
    points.resize(count);
    for (int32 i = 0; i < count; ++i) {
        MPoint read;
        if (!read.readPoint(*stream)) {
            complete = false;
            break;
        }
        // The dropped point's bytes have already been consumed, so the next read starts at the
        // following point.
        if (isFiniteCurvePoint(read.x, read.y)) appendPoint(&read);
    }
    // After a short read the stream is not at the range values, so they are read only when the
    // points came in whole.
    if (complete && withRanges) {
        double* fields[] = {&xMin, &xMax, &yMin, &yMax};
        for (double* field : fields) {
            double value = 0.0;
            if (!stream->readDouble(value)) {
                complete = false;
                break;
            }
            if (std::isfinite(value)) *field = value;
        }
    }
    // Runs before the failure exit as well, so the points kept from an incomplete record are in
    // order too.
    sortRestoredPoints();
    if (!complete) {
        archive.setError(CmArchive::kStreamError, "MInterpolator");
        return false;
    }
    if (archive.checkStream() != 0) return false;
    if (!withRanges) {
        if (countPoints() > 0)
            fitRangeToPoints();
        else
            xMin = xMax = yMin = yMax = 0.0;
    }
    pointsChanged();
    return true;
}

bool MInterpolator::storeAttributes(FAttributes& attributes) {
    // An empty curve stores nothing here, but its ranges are still written, and restoreAttributes
    // reads them outside its point branches.
    for (int32 i = 0; i < countPoints(); ++i) attributes.storeObjectToSubList(kPointsKey, pointAt(i), false);
    attributes.setFloat(kXMinKey, xMin);
    attributes.setFloat(kXMaxKey, xMax);
    attributes.setFloat(kYMinKey, yMin);
    attributes.setFloat(kYMaxKey, yMax);
    return true;
}

bool MInterpolator::restoreAttributes(FAttributes& attributes) {
    bool earlierForm = false;
    if (attributes.contains(kPointsKey)) {
        // The list is read through a cursor, so it is set back to the start in case it was read
        // before.
        attributes.rewindList(kPointsKey);
        const int32 listed = std::min(attributes.getListCount(kPointsKey), kMaxStoredPoints);
        if (listed > 0) points.resize(countPoints() + listed);
        // One scratch point reads every set in turn: a missing key keeps the value before it.
        MPoint scratch;
        for (int32 i = 0; i < kMaxStoredPoints; ++i) {
            FAttributes* tree = attributes.getNextFromSubList(kPointsKey);
            if (!tree) break;
            // Sets of X 0, Y 1 and then X 0.5 alone give the points (0, 1) and (0.5, 1). The saved
            // copy undoes a set with a value that is not finite, so that value is not passed on to
            // the next set.
            const MPoint before = scratch;
            scratch.restoreAttributes(*tree);
            tree->release();
            if (isFiniteCurvePoint(scratch.x, scratch.y))
                appendPoint(&scratch);
            else
                scratch = before;
        }
    } else if (attributes.contains(kEarlierXListKey)) {
        earlierForm = true;
        attributes.rewindList(kEarlierXListKey);
        attributes.rewindList(kEarlierYListKey);
        // The lists are as long as the tree holds: the shorter one ends the points.
        for (int32 i = 0; i < kMaxStoredPoints; ++i) {
            MPoint read;
            if (!attributes.getNextFromFloatList(kEarlierXListKey, read.x) ||
                !attributes.getNextFromFloatList(kEarlierYListKey, read.y))
                break;
            if (isFiniteCurvePoint(read.x, read.y)) appendPoint(&read);
        }
    }
    bool rangeStored = false;
    // The |= form makes all four reads happen; a chain of || would stop at the first range found
    // and leave the others unread.
    rangeStored |= readStoredRange(attributes, kXMinKey, xMin);
    rangeStored |= readStoredRange(attributes, kXMaxKey, xMax);
    rangeStored |= readStoredRange(attributes, kYMinKey, yMin);
    rangeStored |= readStoredRange(attributes, kYMaxKey, yMax);
    sortRestoredPoints();
    // A single stored range value is enough to prevent the fit, which would overwrite it.
    if (earlierForm && !rangeStored) {
        if (countPoints() > 0)
            fitRangeToPoints();
        else
            xMin = xMax = yMin = yMax = 0.0;
    }
    return true;
}
