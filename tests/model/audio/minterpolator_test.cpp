// The curve base: point editing, the segment search from any hint, ranges, mirroring and region
// scaling, equality with its tolerance, change notices, and both stored forms with the earlier
// form of this program and broken or forged records.
#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/objects/updatehandler.h"
#include "sequencer/foundation/archives/cmbinaryarchive.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/streams/fmemorystream.h"
#include "sequencer/model/audio/minterpolator.h"
#include "sequencer/model/audio/msimpleinterpolators.h"
#include "sequencer/model/audio/mspline.h"
#include "sequencer/model/audio/mwaveinterpolators.h"
#include "tests/model/audio/audiomodeltesting.h"
#include "tests/support/bytes.h"
#include "tests/support/model/curvepoints.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>
#include <string>

namespace {

using curvetesting::addCurvePoint;
using curvetesting::addCurvePoints;
using curvetesting::Points;
using curvetesting::pointsOf;

// A linear curve through points (no pointsChanged), released by the test.
MLinearInterpolator* baseCurveThrough(const Points& points) {
    // The new curve starts with the ranges 0 to 1 on both axes whatever points it gets, since
    // adding points does not fit them. Tests that need ranges matching their points call
    // fitRangeToPoints() themselves.
    auto* curve = new MLinearInterpolator;
    addCurvePoints(curve, points, false);
    return curve;
}

// Counts the change notices of a curve.
class CurveNoticeCounter : public CmObject {
public:
    void update(FUnknown*, int32 message) override {
        ++notices;
        last = message;
    }
    int notices = 0;
    int32 last = 0;
};

// The binary form of this program's earlier curves (class version 0): the current record of the
// points with the four ranges cut off and the length field made to match.
std::string earlierCurveBytes(const Points& points) {
    MLinearInterpolator* curve = baseCurveThrough(points);
    std::string bytes = archiveBytes(curve);
    curve->release();
    // The record is a 4-byte count, two 8-byte doubles for each point and four 8-byte range
    // doubles. Three points give 4 + 48 + 32 = 84 bytes, and the form without ranges has 52.
    const size_t payload = 4 + 16 * points.size() + 32;
    // The record is taken to be the last thing in the archive, with its 4-byte length right in
    // front of it, so its start is found by counting back from the end.
    const size_t start = bytes.size() - payload;
    FMemoryStream expected;
    expected.writeInt32(int32(payload));
    // Checks that counting before any byte is changed. If something else came to be stored behind
    // the record, the edits below would hit the wrong bytes, and this line tells why. It cannot be
    // an ASSERT, because those need a function that returns void.
    EXPECT_EQ(bytes.substr(start - 4, 4), streamBytes(expected)) << "the record ends the archive";
    FMemoryStream shorter;
    shorter.writeInt32(int32(payload - 32));
    // The new length is again 4 bytes, so no offset moves, and the cut that follows removes just
    // the ranges. Length and cut must change by the same 32 bytes or the record would no longer
    // match its own length field.
    bytes.replace(start - 4, 4, streamBytes(shorter));
    bytes.resize(bytes.size() - 32);
    return withClassVersion(bytes, "MInterpolator", 0);
}

// Callers check the result for null before they use it, and they release it.
MInterpolator* readCurveBytes(const std::string& bytes) {
    return castToInterpolator(readArchiveBytes(bytes, "MInterpolator"));
}

TEST(MInterpolatorEditing, addPointKeepsTheOrderAndRefusesATakenX) {
    struct Case {
        const char* name;
        Points before;
        double x;
        // The index the new point got, or -1 when it was refused. 1.5 between 1.0 and 2.0 lands at
        // index 1. A value that is not a number compares false with everything, so it has no place
        // in a sorted list and is refused even when the list is empty.
        int32 answer;
        Points after;
    } cases[] = {
        {"into an empty list", {}, 3.0, 0, {{3.0, 9.0}}},
        {"below the first", {{1.0, 1.0}, {2.0, 2.0}}, 0.5, 0, {{0.5, 9.0}, {1.0, 1.0}, {2.0, 2.0}}},
        {"above the last", {{1.0, 1.0}, {2.0, 2.0}}, 5.0, 2, {{1.0, 1.0}, {2.0, 2.0}, {5.0, 9.0}}},
        {"between", {{1.0, 1.0}, {2.0, 2.0}}, 1.5, 1, {{1.0, 1.0}, {1.5, 9.0}, {2.0, 2.0}}},
        {"at a taken x", {{1.0, 1.0}, {2.0, 2.0}}, 2.0, -1, {{1.0, 1.0}, {2.0, 2.0}}},
        {"at the first x", {{1.0, 1.0}, {2.0, 2.0}}, 1.0, -1, {{1.0, 1.0}, {2.0, 2.0}}},
        {"not a number", {{1.0, 1.0}}, std::nan(""), -1, {{1.0, 1.0}}},
        {"not a number into an empty list", {}, std::nan(""), -1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MLinearInterpolator* curve = baseCurveThrough(c.before);
        // The y of 9.0 occurs in none of the starting lists, so the added point can be told from
        // the ones that were there.
        MPoint point(c.x, 9.0);
        EXPECT_EQ(curve->addPoint(&point), c.answer);
        EXPECT_EQ(pointsOf(curve), c.after);
        // The stored point is a copy.
        point.y = -1.0;
        EXPECT_EQ(pointsOf(curve), c.after);
        curve->release();
    }
}

TEST(MInterpolatorEditing, theOtherEditsOfPoints) {
    const Points three{{0.0, 0.0}, {1.0, 1.0}, {2.0, 4.0}};
    struct Case {
        const char* name;
        // Lambdas without captures convert to this plain function pointer. The rows for setPoint
        // and removeAllPoints do not write the answer, so their 0 is just the value set before the
        // call and not a result.
        void (*edit)(MInterpolator&, int32& answer);
        int32 answer;
        Points after;
    } cases[] = {
        {"setPoint at a taken x replaces its y",
         [](MInterpolator& c, int32&) {
             MPoint p(1.0, 7.0);
             c.setPoint(&p);
         },
         0,
         {{0.0, 0.0}, {1.0, 7.0}, {2.0, 4.0}}},
        {"setPoint at the last x",
         [](MInterpolator& c, int32&) {
             MPoint p(2.0, 7.0);
             c.setPoint(&p);
         },
         0,
         {{0.0, 0.0}, {1.0, 1.0}, {2.0, 7.0}}},
        {"setPoint at a new x inserts in order",
         [](MInterpolator& c, int32&) {
             // One insert goes between two points and one before the first, so both the middle and
             // the front of the list are covered.
             MPoint p(1.5, 7.0);
             c.setPoint(&p);
             MPoint q(-1.0, 3.0);
             c.setPoint(&q);
         },
         0,
         {{-1.0, 3.0}, {0.0, 0.0}, {1.0, 1.0}, {1.5, 7.0}, {2.0, 4.0}}},
        {"setPoint at an x that is not a number",
         [](MInterpolator& c, int32&) {
             // Such an x matches no point and has no place in the order, so setPoint leaves the
             // list alone, just as addPoint does.
             MPoint p(std::nan(""), 7.0);
             c.setPoint(&p);
         },
         0,
         {{0.0, 0.0}, {1.0, 1.0}, {2.0, 4.0}}},
        {"appendPoint ignores the order",
         [](MInterpolator& c, int32& a) {
             // The point goes behind 2.0 although its x is 0.5, which leaves the list unsorted.
             // The answer 1 reports success and is not the index, which would be 3. The forged
             // records further down are built with this call.
             MPoint p(0.5, 7.0);
             a = c.appendPoint(&p);
         },
         1,
         {{0.0, 0.0}, {1.0, 1.0}, {2.0, 4.0}, {0.5, 7.0}}},
        {"setPointValue at a taken x",
         [](MInterpolator& c, int32& a) {
             MPoint p(2.0, 5.0);
             a = c.setPointValue(&p);
         },
         1,
         {{0.0, 0.0}, {1.0, 1.0}, {2.0, 5.0}}},
        {"setPointValue at no point",
         [](MInterpolator& c, int32& a) {
             // Unlike setPoint, setPointValue never inserts. With no point at 2.5 it answers 0 and
             // the list stays as it was.
             MPoint p(2.5, 5.0);
             a = c.setPointValue(&p);
         },
         0,
         {{0.0, 0.0}, {1.0, 1.0}, {2.0, 4.0}}},
        {"movePoint to a free x",
         [](MInterpolator& c, int32& a) {
             // The answer is the index after the move: the point leaves index 0, the other two
             // shift down, and it arrives at 2.
             MPoint p(3.0, 5.0);
             a = c.movePoint(0, &p);
         },
         2,
         {{1.0, 1.0}, {2.0, 4.0}, {3.0, 5.0}}},
        {"movePoint onto a taken x puts the point back",
         [](MInterpolator& c, int32& a) {
             // x 2.0 belongs to the next point, so the move is refused with -1. The moved point
             // must be back at (1, 1) with its old y, not with the 5.0 asked for.
             MPoint p(2.0, 5.0);
             a = c.movePoint(1, &p);
         },
         -1,
         {{0.0, 0.0}, {1.0, 1.0}, {2.0, 4.0}}},
        {"movePointAt an x with a point",
         [](MInterpolator& c, int32& a) {
             // The first argument names the point by its x, not by an index. The point at 2.0
             // moves to the front, so the answer is 0.
             MPoint p(-1.0, 5.0);
             a = c.movePointAt(2.0, &p);
         },
         0,
         {{-1.0, 5.0}, {0.0, 0.0}, {1.0, 1.0}}},
        {"movePointAt an x without one",
         [](MInterpolator& c, int32& a) {
             MPoint p(-1.0, 5.0);
             a = c.movePointAt(1.5, &p);
         },
         -1,
         {{0.0, 0.0}, {1.0, 1.0}, {2.0, 4.0}}},
        {"replacePoint needs x and y",
         [](MInterpolator& c, int32& a) {
             // The stored point is (1, 1). Its x matches but its y does not, so nothing is
             // replaced.
             MPoint from(1.0, 2.0);
             MPoint to(1.5, 2.0);
             a = c.replacePoint(&from, &to);
         },
         -1,
         {{0.0, 0.0}, {1.0, 1.0}, {2.0, 4.0}}},
        {"replacePoint with both",
         [](MInterpolator& c, int32& a) {
             MPoint from(1.0, 1.0);
             MPoint to(1.5, 2.0);
             a = c.replacePoint(&from, &to);
         },
         1,
         {{0.0, 0.0}, {1.5, 2.0}, {2.0, 4.0}}},
        {"removePoint",
         [](MInterpolator& c, int32& a) { a = c.removePoint(1); },
         1,
         {{0.0, 0.0}, {2.0, 4.0}}},
        {"removePoint out of range",
         [](MInterpolator& c, int32& a) { a = c.removePoint(3) || c.removePoint(-1); },
         0,
         {{0.0, 0.0}, {1.0, 1.0}, {2.0, 4.0}}},
        {"removeAllPoints", [](MInterpolator& c, int32&) { c.removeAllPoints(); }, 0, {}},
        {"offsetX",
         [](MInterpolator& c, int32& a) { a = c.offsetX(0.5); },
         1,
         {{0.5, 0.0}, {1.5, 1.0}, {2.5, 4.0}}},
        {"offsetY",
         [](MInterpolator& c, int32& a) { a = c.offsetY(-1.0); },
         1,
         {{0.0, -1.0}, {1.0, 0.0}, {2.0, 3.0}}},
        {"offset",
         [](MInterpolator& c, int32& a) { a = c.offset(1.0, 1.0); },
         1,
         {{1.0, 1.0}, {2.0, 2.0}, {3.0, 5.0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every row starts from a fresh copy of the three points, so the rows do not depend on
        // their order.
        MLinearInterpolator* curve = baseCurveThrough(three);
        int32 answer = 0;
        c.edit(*curve, answer);
        EXPECT_EQ(answer, c.answer);
        EXPECT_EQ(pointsOf(curve), c.after);
        curve->release();
    }
}

TEST(MInterpolatorEditing, copyPointsTakesThePointsButNotTheRanges) {
    MLinearInterpolator* from = baseCurveThrough({{0.0, 0.0}, {4.0, 2.0}});
    // Fitting makes the source's x range 0 to 4, so a copied range would show up below as a
    // maximum of 4.0 instead of the default 1.0.
    from->fitRangeToPoints();
    MLinearInterpolator* to = baseCurveThrough({{9.0, 9.0}});
    to->copyPoints(from);
    // A null source is accepted and must not clear the points copied just before.
    to->copyPoints(nullptr);
    EXPECT_EQ(pointsOf(to), pointsOf(from));
    // Compares the addresses of the points, not their values: the target owns points of its own,
    // so either curve can be edited or released without touching the other.
    EXPECT_EQ(to->getPoint(0) == from->getPoint(0), false);
    EXPECT_DOUBLE_EQ(to->getXMax(), 1.0);
    EXPECT_EQ(to->getPoint(2), nullptr);
    EXPECT_EQ(to->getPoint(-1), nullptr);
    from->release();
    to->release();
}

TEST(MInterpolatorEditing, copiesCloneEveryPointAndTakeTheRanges) {
    MLinearInterpolator* curve = baseCurveThrough({{0.0, 0.0}, {2.0, 1.0}});
    curve->fitRangeToPoints();
    // The fitted ranges 0 to 2 and 0 to 1 are both doubled, which carries the last point from (2,
    // 1) to (4, 2). The copies must show these values, not the ones the curve was built with.
    curve->setRange(0.0, 4.0, 0.0, 2.0);
    auto* copy = static_cast<MLinearInterpolator*>(curve->clone());
    MLinearInterpolator assigned;
    assigned = *curve;
    // Changed after both copies were made. A copy that shared its points with the original would
    // now show 5.0 at its first point.
    curve->getPoint(0)->y = 5.0;
    for (MInterpolator* other : {static_cast<MInterpolator*>(copy), static_cast<MInterpolator*>(&assigned)}) {
        EXPECT_EQ(pointsOf(other), (Points{{0.0, 0.0}, {4.0, 2.0}}));
        EXPECT_DOUBLE_EQ(other->getXMax(), 4.0);
        EXPECT_DOUBLE_EQ(other->getYMax(), 2.0);
    }
    // Only the clone has a reference to give back. The assigned curve lives on the stack and goes
    // with its scope.
    copy->release();
    curve->release();
}

TEST(MInterpolatorNotices, onlyPointsChangedNotifies) {
    UpdateHandler::instance(true);
    MLinearInterpolator* curve = baseCurveThrough({{0.0, 0.0}, {1.0, 1.0}});
    CurveNoticeCounter counter;
    curve->addDependent(&counter);
    // These four edits change points or ranges and stay silent. A caller can therefore make many
    // edits and send one notice at the end, but must remember to call pointsChanged() for
    // dependents to hear of them.
    addCurvePoint(curve, 0.5, 0.2);
    curve->setXRange(0.0, 2.0);
    curve->mirror();
    curve->scaleRegion(0.5, 0.0, 1.0);
    EXPECT_EQ(counter.notices, 0);
    curve->pointsChanged();
    // The notice has arrived by the time pointsChanged() returns, with no further step to deliver
    // it.
    EXPECT_EQ(counter.notices, 1);
    EXPECT_EQ(counter.last, MInterpolator::kPointsChangedMessage);
    // The counter lives on the stack, so it is taken off the curve while both objects still exist.
    curve->removeDependent(&counter);
    curve->release();
}

TEST(MInterpolatorSearch, findsTheSegmentOfThreePointsFromAnyHint) {
    MLinearInterpolator* curve = baseCurveThrough({{0.0, 0.0}, {1.0, 0.0}, {2.0, 0.0}});
    struct Case {
        double x;
        // The index of the last point at or left of x. A point's own x belongs to the segment it
        // starts, so 1.0 gives 1 while 0.999 gives 0. Left of the first point the answer is 0, and
        // from the last point on it is the last index, 2.
        int32 segment;
    } cases[] = {{1.5, 1}, {-3.0, 0}, {7.0, 2}, {1.0, 1}, {0.0, 0}, {2.0, 2}, {0.999, 0}};
    for (const Case& c : cases) {
        // The hint is only a place to start, and it is overwritten with the answer. Values outside
        // the list, such as -5 and 99, must work too, because a caller may hold a hint from before
        // points were removed.
        for (int32 start : {-5, 0, 1, 2, 99}) {
            SCOPED_TRACE(testing::Message() << "x " << c.x << " from " << start);
            int32 hint = start;
            EXPECT_TRUE(curve->findSegment(c.x, hint));
            EXPECT_EQ(hint, c.segment);
        }
    }
    curve->release();
}

TEST(MInterpolatorSearch, shortListsAnswerWithoutSegments) {
    MLinearInterpolator* curve = baseCurveThrough({});
    int32 hint = 7;
    // With no points the call answers false and leaves the hint alone, so the hint must not be
    // used as an index after a false answer.
    EXPECT_FALSE(curve->findSegment(0.5, hint));
    EXPECT_EQ(hint, 7);
    addCurvePoint(curve, 1.0, 1.0);
    for (double x : {-1.0, 1.0, 3.0}) {
        hint = 4;
        // One point answers every x with index 0, whether x lies left of it, on it or right of it.
        EXPECT_TRUE(curve->findSegment(x, hint));
        EXPECT_EQ(hint, 0);
    }
    curve->release();
}

// The index of the last point at or left of x (0 before the first), by a plain scan.
int32 segmentByScan(const MInterpolator& curve, double x) {
    // Starts at 0, which also serves as the answer left of the first point. The scan does not stop
    // early, as the last hit is the right one in a sorted list. It uses no hint, so it can judge
    // the search under test.
    int32 found = 0;
    for (int32 i = 0; i < curve.countPoints(); ++i)
        if (curve.getPoint(i)->x <= x) found = i;
    return found;
}

TEST(MInterpolatorSearch, aLongListIsSearchedFromEveryHintAndAlongSweeps) {
    // 100 unevenly spaced points.
    MLinearInterpolator* curve = new MLinearInterpolator;
    double x = 0.0;
    for (int32 i = 0; i < 100; ++i) {
        addCurvePoint(curve, x, i);
        // The gaps run from 0.5 to 2.0 and repeat every seven points. Being multiples of 0.25 they
        // add up without rounding, so the probes at a point's own x are exact.
        x += 0.5 + (i % 7) * 0.25;
    }
    const double last = curve->getPoint(99)->x;
    // Hints before the list, behind it, at both ends and around the middle, so that the search has
    // to go short and long ways in both directions.
    for (int32 start : {-1, 0, 1, 25, 49, 50, 51, 98, 99, 150}) {
        for (double probe = -2.0; probe < last + 2.0; probe += 0.37) {
            int32 hint = start;
            ASSERT_TRUE(curve->findSegment(probe, hint));
            ASSERT_EQ(hint, segmentByScan(*curve, probe)) << "x " << probe << " from " << start;
        }
        for (int32 i = 0; i < 100; ++i) {
            // The hint is reset for each probe because findSegment writes its answer into it.
            // Otherwise only the first probe would really start from the chosen place.
            int32 hint = start;
            const double at = curve->getPoint(i)->x;
            ASSERT_TRUE(curve->findSegment(at, hint));
            // The boundary case: a search that compared with less than instead of less than or
            // equal would give i - 1 here.
            ASSERT_EQ(hint, i) << "the point's own x from " << start;
        }
    }
    // A jump from the front to near the end bisects after five steps.
    int32 hint = 0;
    // The offset of 0.1 is smaller than the smallest gap of 0.5, so the probe still lies in the
    // segment of point 97.
    ASSERT_TRUE(curve->findSegment(curve->getPoint(97)->x + 0.1, hint));
    EXPECT_EQ(hint, 97);
    // Sweeps up and down, the hint carried along.
    hint = 0;
    // The step is far smaller than a gap, so the hint is mostly right already or one segment
    // behind. Rounding that builds up in the probe does no harm, because the scan is given the
    // same value.
    for (double probe = -1.0; probe < last + 1.0; probe += 0.01) {
        ASSERT_TRUE(curve->findSegment(probe, hint));
        ASSERT_EQ(hint, segmentByScan(*curve, probe));
    }
    for (double probe = last + 1.0; probe > -1.0; probe -= 0.01) {
        ASSERT_TRUE(curve->findSegment(probe, hint));
        ASSERT_EQ(hint, segmentByScan(*curve, probe));
    }
    curve->release();
}

TEST(MInterpolatorRanges, rescaleThePointsOrRefuse) {
    struct Case {
        const char* name;
        bool (*apply)(MInterpolator&);
        // True when the range changed. Asking for the range already set and asking for one whose
        // minimum equals its maximum both give false and leave points and ranges alone. For
        // setRange a change on one axis is enough to answer true.
        bool answer;
        // Each coordinate keeps its relative place in the range: new minimum + (value - old
        // minimum) * new width / old width. An x of 0.25 moved from 0..1 to 10..11 becomes 10.25,
        // and a y of 0.5 moved from 0..1 to 1..3 becomes 2.0.
        Points after;
        double xMin, xMax, yMin, yMax;
    } cases[] = {
        {"setXRange(0, 2) doubles every x",
         [](MInterpolator& c) { return c.setXRange(0.0, 2.0); },
         true,
         {{0.0, 0.0}, {0.5, 0.5}, {2.0, 1.0}},
         0.0,
         2.0,
         0.0,
         1.0},
        {"setXRange onto another start",
         [](MInterpolator& c) { return c.setXRange(10.0, 11.0); },
         true,
         {{10.0, 0.0}, {10.25, 0.5}, {11.0, 1.0}},
         10.0,
         11.0,
         0.0,
         1.0},
        {"setXRange to the same range",
         [](MInterpolator& c) { return c.setXRange(0.0, 1.0); },
         false,
         {{0.0, 0.0}, {0.25, 0.5}, {1.0, 1.0}},
         0.0,
         1.0,
         0.0,
         1.0},
        {"setXRange with min equal to max",
         [](MInterpolator& c) { return c.setXRange(3.0, 3.0); },
         false,
         {{0.0, 0.0}, {0.25, 0.5}, {1.0, 1.0}},
         0.0,
         1.0,
         0.0,
         1.0},
        {"setYRange(1, 3)",
         [](MInterpolator& c) { return c.setYRange(1.0, 3.0); },
         true,
         {{0.0, 1.0}, {0.25, 2.0}, {1.0, 3.0}},
         0.0,
         1.0,
         1.0,
         3.0},
        {"setYRange with min equal to max",
         [](MInterpolator& c) { return c.setYRange(2.0, 2.0); },
         false,
         {{0.0, 0.0}, {0.25, 0.5}, {1.0, 1.0}},
         0.0,
         1.0,
         0.0,
         1.0},
        {"setRange changes y only",
         [](MInterpolator& c) { return c.setRange(0.0, 1.0, 0.0, 2.0); },
         true,
         {{0.0, 0.0}, {0.25, 1.0}, {1.0, 2.0}},
         0.0,
         1.0,
         0.0,
         2.0},
        {"setSize",
         [](MInterpolator& c) { return c.setSize(4.0, 1.0); },
         true,
         {{0.0, 0.0}, {1.0, 0.5}, {4.0, 1.0}},
         0.0,
         4.0,
         0.0,
         1.0},
        {"setWidth",
         [](MInterpolator& c) { return c.setWidth(2.0); },
         true,
         {{0.0, 0.0}, {0.5, 0.5}, {2.0, 1.0}},
         0.0,
         2.0,
         0.0,
         1.0},
        {"setHeight",
         [](MInterpolator& c) { return c.setHeight(4.0); },
         true,
         {{0.0, 0.0}, {0.25, 2.0}, {1.0, 4.0}},
         0.0,
         1.0,
         0.0,
         4.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MLinearInterpolator* curve = baseCurveThrough({{0.0, 0.0}, {0.25, 0.5}, {1.0, 1.0}});
        EXPECT_EQ(c.apply(*curve), c.answer);
        // Compared without a tolerance, which works because the chosen numbers and their results
        // are exact in binary. New rows should keep to such values.
        EXPECT_EQ(pointsOf(curve), c.after);
        EXPECT_DOUBLE_EQ(curve->getXMin(), c.xMin);
        EXPECT_DOUBLE_EQ(curve->getXMax(), c.xMax);
        EXPECT_DOUBLE_EQ(curve->getYMin(), c.yMin);
        EXPECT_DOUBLE_EQ(curve->getYMax(), c.yMax);
        curve->release();
    }
}

TEST(MInterpolatorRanges, aRangeOfNoWidthCannotBeScaled) {
    MLinearInterpolator* curve = baseCurveThrough({{2.0, 0.0}});
    // With a single point both ranges shrink to one value, x to 2..2 and y to 0..0. Rescaling
    // divides by the old width, so a range of no width has to be refused rather than send the
    // points to infinity.
    curve->fitRangeToPoints();
    EXPECT_FALSE(curve->setXRange(0.0, 1.0));
    EXPECT_FALSE(curve->setYRange(0.0, 1.0));
    EXPECT_EQ(pointsOf(curve), (Points{{2.0, 0.0}}));
    MLinearInterpolator* other = baseCurveThrough({});
    // A curve without points can still have its ranges set, so the refusal below comes from the
    // target's own zero width and not from the source.
    other->setRange(-1.0, 1.0, 0.0, 10.0);
    EXPECT_TRUE(curve->copyRange(other) == false); // a zero-width range stays
    other->release();
    curve->release();
}

TEST(MInterpolatorRanges, fitToThePointsOrLeftInverted) {
    MLinearInterpolator* curve = baseCurveThrough({{-1.0, 3.0}, {0.5, -2.0}, {4.0, 1.0}});
    curve->fitRangeToPoints();
    EXPECT_EQ(curve->getXMin(), -1.0);
    EXPECT_EQ(curve->getXMax(), 4.0);
    // The y limits come from different points than the x limits: the lowest y is at the middle
    // point and the highest at the first, so looking at the two ends alone would fail.
    EXPECT_EQ(curve->getYMin(), -2.0);
    EXPECT_EQ(curve->getYMax(), 3.0);
    curve->removeAllPoints();
    curve->fitRangeToPoints();
    // With nothing to measure, each limit keeps the value its search starts from, and the minimum
    // ends up above the maximum. Code that reads the ranges after a fit has to allow for an empty
    // curve.
    EXPECT_EQ(curve->getXMin(), DBL_MAX);
    EXPECT_EQ(curve->getXMax(), -DBL_MAX);
    EXPECT_GT(curve->getYMin(), curve->getYMax());
    curve->release();
}

TEST(MInterpolatorShapes, mirrorAndRising) {
    struct Case {
        const char* name;
        Points before;
        // The function returns nothing, so the scaleRegion rows check its answer inside their
        // lambdas. On the ramp, scaling by 0.5 from 0.2 to 0.8 first adds points at both borders,
        // then halves those from 0.2 up to but not including 0.8: 0.2 becomes 0.1, 0.5 becomes
        // 0.25, and 0.8 keeps its y.
        void (*apply)(MInterpolator&);
        // Mirroring x turns each x into 1 - x and reverses the list, so (1, 0.5) becomes the first
        // point at (0, 0.5). Mirroring y turns y into 1 - y in place. Doing both takes (0.25, 1)
        // to (0.75, 0).
        Points after;
    } cases[] = {
        {"mirrorX",
         {{0.0, 0.0}, {0.25, 1.0}, {1.0, 0.5}},
         [](MInterpolator& c) { c.mirrorX(); },
         {{0.0, 0.5}, {0.75, 1.0}, {1.0, 0.0}}},
        {"mirrorY",
         {{0.0, 0.0}, {0.25, 1.0}, {1.0, 0.5}},
         [](MInterpolator& c) { c.mirrorY(); },
         {{0.0, 1.0}, {0.25, 0.0}, {1.0, 0.5}}},
        {"mirror",
         {{0.0, 0.0}, {0.25, 1.0}, {1.0, 0.5}},
         [](MInterpolator& c) { c.mirror(); },
         {{0.0, 0.5}, {0.75, 0.0}, {1.0, 1.0}}},
        {"mirror with one point", {{0.25, 1.0}}, [](MInterpolator& c) { c.mirror(); }, {{0.25, 1.0}}},
        {"scaleRegion on a ramp",
         {{0.0, 0.0}, {0.5, 0.5}, {1.0, 1.0}},
         [](MInterpolator& c) { EXPECT_TRUE(c.scaleRegion(0.5, 0.2, 0.8)); },
         {{0.0, 0.0}, {0.2, 0.1}, {0.5, 0.25}, {0.8, 0.8}, {1.0, 1.0}}},
        {"scaleRegion from >= to",
         {{0.0, 0.0}, {1.0, 1.0}},
         [](MInterpolator& c) { EXPECT_FALSE(c.scaleRegion(0.5, 0.8, 0.8)); },
         {{0.0, 0.0}, {1.0, 1.0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MLinearInterpolator* curve = baseCurveThrough(c.before);
        MPoint* first = curve->getPoint(0);
        c.apply(*curve);
        const Points after = pointsOf(curve);
        // Stops the test on a wrong count, since the loop below indexes both lists by the same i.
        ASSERT_EQ(after.size(), c.after.size());
        for (size_t i = 0; i < after.size(); ++i) {
            EXPECT_NEAR(after[i].first, c.after[i].first, 1e-15);
            EXPECT_NEAR(after[i].second, c.after[i].second, 1e-15);
        }
        // Mirroring keeps the point objects.
        if (std::string(c.name) == "mirrorX") {
            // The first point is now the last of three, and it is the same object at the same
            // address.
            EXPECT_EQ(curve->getPoint(2), first);
        }
        curve->release();
    }
    MLinearInterpolator* rising = baseCurveThrough({{0.0, 0.0}, {1.0, 1.0}});
    EXPECT_TRUE(rising->isRising());
    rising->mirrorY();
    EXPECT_FALSE(rising->isRising());
    // One point is left, and a single point has no direction, so the curve does not count as
    // rising.
    rising->removePoint(1);
    EXPECT_FALSE(rising->isRising());
    rising->release();
}

TEST(MInterpolatorEquality, classPointsAndTolerance) {
    struct Case {
        const char* name;
        // Each row owns its curve, and the loop releases it after the comparison.
        MInterpolator* other;
        bool equal;
    } cases[] = {
        {"x apart by 1e-12", baseCurveThrough({{0.0, 0.0}, {0.5 + 1e-12, 0.5}, {1.0, 1.0}}), true},
        {"y apart by 1e-12", baseCurveThrough({{0.0, 0.0}, {0.5, 0.5 - 1e-12}, {1.0, 1.0}}), true},
        {"x apart by 1e-9", baseCurveThrough({{0.0, 0.0}, {0.5 + 1e-9, 0.5}, {1.0, 1.0}}), false},
        {"y apart by 1e-9", baseCurveThrough({{0.0, 0.0}, {0.5, 0.5 + 1e-9}, {1.0, 1.0}}), false},
        {"a point fewer", baseCurveThrough({{0.0, 0.0}, {1.0, 1.0}}), false},
        {"another class", nullptr, false},
        {"a derived class", nullptr, false},
    };
    // Filled in after the table because it takes more than one expression. The index 5 is tied to
    // the row named "another class", so a row added above it has to change this number too. The
    // points equal those of the curve, which leaves the class as the only difference.
    cases[5].other = new MStepInterpolator;
    addCurvePoints(cases[5].other, {{0.0, 0.0}, {0.5, 0.5}, {1.0, 1.0}}, false);
    MLinearInterpolator* curve = baseCurveThrough({{0.0, 0.0}, {0.5, 0.5}, {1.0, 1.0}});
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A row without a curve is passed over. Base and derived classes are compared by the two
        // power curves further down, in both directions.
        if (!c.other) continue;
        EXPECT_EQ(curve->isEqual(c.other), c.equal);
        c.other->release();
    }
    EXPECT_FALSE(curve->isEqual(nullptr));
    EXPECT_TRUE(curve->isEqual(curve));
    curve->release();

    // Only the exact class counts, not a base or a derived one.
    auto* power = new MPowerInterpolator;
    auto* equalPower = new MEqualPowerInterpolator;
    EXPECT_FALSE(power->isEqual(equalPower));
    EXPECT_FALSE(equalPower->isEqual(power));
    // Two empty curves of one class are equal whatever their ranges.
    auto* wide = new MPowerInterpolator;
    wide->setRange(0.0, 9.0, 0.0, 9.0);
    EXPECT_TRUE(power->isEqual(wide));
    wide->release();
    equalPower->release();
    power->release();
}

// ---- stored forms ----

TEST(MInterpolatorStoredForms, bothFormsKeepPointsAndRanges) {
    MLinearInterpolator* curve = baseCurveThrough({{0.0, 0.25}, {0.125, 1.0}, {3.0, 0.5}});
    curve->fitRangeToPoints();
    // The fit gave y 0.25 to 1.0, so this stretches the values by 4 and puts them at -1.0, 2.0 and
    // 0.0. The expected points are therefore read only afterwards.
    curve->setYRange(-1.0, 2.0);
    const Points points = pointsOf(curve);

    MInterpolator* read = readCurveBytes(archiveBytes(curve));
    ASSERT_NE(read, nullptr);
    EXPECT_STREQ(read->getClassName(), "MLinearInterpolator");
    EXPECT_EQ(pointsOf(read), points);
    EXPECT_EQ(read->getXMax(), 3.0);
    EXPECT_EQ(read->getYMin(), -1.0);
    EXPECT_EQ(read->getYMax(), 2.0);
    read->release();

    auto* tree = new FAttributes;
    EXPECT_TRUE(curve->storeAttributes(*tree));
    EXPECT_EQ(tree->getListCount(MInterpolator::kPointsKey), 3);
    EXPECT_EQ(tree->getFloatValue(MInterpolator::kYMaxKey), 2.0);
    // Restored into a curve without points, because restoring adds to the points already there.
    auto* restored = new MLinearInterpolator;
    EXPECT_TRUE(restored->restoreAttributes(*tree));
    EXPECT_EQ(pointsOf(restored), points);
    EXPECT_EQ(restored->getXMin(), 0.0);
    EXPECT_EQ(restored->getYMin(), -1.0);
    EXPECT_TRUE(curve->isEqual(restored));
    restored->release();

    // A curve stored under a key of a tree comes back with its derived values made.
    auto* holder = new FAttributes;
    holder->setObject("Curve", curve, false);
    MInterpolator* stored = readStoredCurve(*holder, "Curve");
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(pointsOf(stored), points);
    stored->release();
    holder->release();
    tree->release();
    curve->release();
}

TEST(MInterpolatorStoredForms, everyCurveClassComesBackEvaluatingAsBefore) {
    const char* const classes[] = {
        "MConstantInterpolator",
        "MLinearInterpolator",
        "MStepInterpolator",
        "MPowerInterpolator",
        "MEqualPowerInterpolator",
        "MSincInterpolator",
        "MSpline",
        "MFramedSpline",
        "MConstrainedSpline",
        "MSineInterpolator",
        "MSquareInterpolator",
        "MTriangleInterpolator",
        "MParabolaInterpolator",
    };
    for (const char* name : classes) {
        SCOPED_TRACE(name);
        // Created by name through the class factory, so a class that is not registered under its
        // name fails at the check that follows.
        auto* curve = castToInterpolator(castToCmObject(ClassFactory::instance()->createInstance(name)));
        ASSERT_NE(curve, nullptr);
        addCurvePoints(curve, {{0.0, 0.0}, {0.75, 0.4}, {2.0, 1.0}}, false);
        curve->fitRangeToPoints();
        curve->setYRange(0.0, 2.0);
        // The points were added and rescaled without a notice, so values a class derives from them
        // have to be brought up to date before evaluate() is first called.
        curve->pointsChanged();

        MInterpolator* archived = readCurveBytes(archiveBytes(curve));
        auto* tree = new FAttributes;
        tree->setObject("Curve", curve, false);
        MInterpolator* stored = readStoredCurve(*tree, "Curve");
        for (MInterpolator* back : {archived, stored}) {
            ASSERT_NE(back, nullptr);
            EXPECT_STREQ(back->getClassName(), name);
            EXPECT_TRUE(curve->isEqual(back));
            EXPECT_EQ(back->getXMax(), 2.0);
            EXPECT_EQ(back->getYMax(), 2.0);
            // The probes run half a unit past both ends, so the behavior outside the points is
            // compared as well. The step of 0.125 is exact in binary, so 2.5 itself is reached.
            // Results must be identical, not merely close: derived values made again after reading
            // have to match the original ones.
            for (double x = -0.5; x <= 2.5; x += 0.125) EXPECT_EQ(back->evaluate(x), curve->evaluate(x)) << x;
            back->release();
        }
        tree->release();
        curve->release();
    }
}

TEST(MInterpolatorStoredForms, aPointKeepsItsCoordinates) {
    MPoint point(0.125, -3.0);
    CmObject* read = readArchiveBytes(archiveBytes(&point), "MPoint");
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(static_cast<MPoint*>(read)->x, 0.125);
    EXPECT_EQ(static_cast<MPoint*>(read)->y, -3.0);
    read->release();
    auto* tree = new FAttributes;
    point.storeAttributes(*tree);
    // With the y key gone, restoring must set x and leave y at the 9.0 it had, instead of clearing
    // it.
    tree->remove(MPoint::kYKey);
    MPoint restored(9.0, 9.0);
    restored.restoreAttributes(*tree);
    EXPECT_EQ(restored.x, 0.125);
    EXPECT_EQ(restored.y, 9.0);
    tree->release();
    FMemoryStream stream;
    EXPECT_TRUE(point.writePoint(stream));
    stream.rewind();
    MPoint direct;
    EXPECT_TRUE(direct.readPoint(stream));
    EXPECT_EQ(direct.x, 0.125);
    // The first read used up both doubles of the one point written, so this one finds nothing,
    // answers false and leaves the earlier coordinates in place.
    EXPECT_FALSE(direct.readPoint(stream));
    EXPECT_EQ(direct.y, -3.0);
    MPointKey key(1.0);
    const MPoint left(0.5, 0.0), at(1.0, 0.0), right(2.0, 0.0);
    // The sign tells where the key lies relative to the point: key 1.0 is above 0.5, so the answer
    // is 1. An object that is not a point gives 0, the same answer as a match.
    EXPECT_EQ(key.compare(&left), 1);
    EXPECT_EQ(key.compare(&at), 0);
    EXPECT_EQ(key.compare(&right), -1);
    EXPECT_EQ(key.compare(&key), 0); // not a point
}

TEST(MInterpolatorStoredForms, restoringAppendsBehindThePointsThere) {
    MLinearInterpolator* stored = baseCurveThrough({{2.0, 1.0}, {3.0, 0.0}});
    auto* tree = new FAttributes;
    stored->storeAttributes(*tree);
    MLinearInterpolator* target = baseCurveThrough({{0.0, 0.5}, {1.0, 0.75}});
    target->restoreAttributes(*tree);
    EXPECT_EQ(pointsOf(target), (Points{{0.0, 0.5}, {1.0, 0.75}, {2.0, 1.0}, {3.0, 0.0}}));
    target->release();
    tree->release();
    stored->release();
}

TEST(MInterpolatorStoredForms, aPointSetWithoutAKeyKeepsTheValueBeforeIt) {
    auto* tree = new FAttributes;
    const struct {
        bool hasX, hasY;
        // The 0.0 beside a false flag is never stored. The second set has no y and takes over 2.0
        // from the first, giving (3, 2). The third has no x and takes over 3.0, giving (3, 5).
        double x, y;
    } sets[] = {{true, true, 1.0, 2.0}, {true, false, 3.0, 0.0}, {false, true, 0.0, 5.0}};
    for (const auto& s : sets) {
        auto* set = new FAttributes;
        if (s.hasX) set->setFloat(MPoint::kXKey, s.x);
        if (s.hasY) set->setFloat(MPoint::kYKey, s.y);
        tree->addToSubList(MInterpolator::kPointsKey, set);
    }
    auto* curve = new MLinearInterpolator;
    curve->restoreAttributes(*tree);
    // The third set repeats x 3: the later point of one x is dropped.
    EXPECT_EQ(pointsOf(curve), (Points{{1.0, 2.0}, {3.0, 2.0}}));
    // Missing ranges keep the defaults.
    EXPECT_EQ(curve->getXMax(), 1.0);
    curve->release();
    tree->release();
}

TEST(MInterpolatorStoredForms, curvesOfTheEarlierFormStillRead) {
    const Points points{{0.0, 1.0}, {0.5, 0.25}, {2.0, 0.0}};
    // Binary, class version 0: points only, the ranges fitted to them.
    MInterpolator* read = readCurveBytes(earlierCurveBytes(points));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(pointsOf(read), points);
    EXPECT_EQ(read->getXMin(), 0.0);
    EXPECT_EQ(read->getXMax(), 2.0);
    EXPECT_EQ(read->getYMin(), 0.0);
    EXPECT_EQ(read->getYMax(), 1.0);
    // Halfway between (0, 1) and (0.5, 0.25), so the linear curve gives (1 + 0.25) / 2 = 0.625.
    EXPECT_DOUBLE_EQ(read->evaluate(0.25), 0.625);
    read->release();
    MInterpolator* empty = readCurveBytes(earlierCurveBytes({}));
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->countPoints(), 0);
    // An empty earlier record must not end with the inverted limits that fitRangeToPoints() leaves
    // on an empty curve. It reads as 0.0, which is not the default of 1.0 either.
    EXPECT_EQ(empty->getXMax(), 0.0);
    empty->release();

    // Attributes: the float lists "X" and "Y" (the shorter ends the points).
    auto* tree = new FAttributes;
    for (const auto& [x, y] : points) {
        tree->addToFloatList(MInterpolator::kEarlierXListKey, x);
        tree->addToFloatList(MInterpolator::kEarlierYListKey, y);
    }
    // A fourth x without a y. It must give no point and must not widen the fitted range either, so
    // the maximum below is 2.0 and not 9.0.
    tree->addToFloatList(MInterpolator::kEarlierXListKey, 9.0);
    auto* restored = new MLinearInterpolator;
    restored->restoreAttributes(*tree);
    EXPECT_EQ(pointsOf(restored), points);
    EXPECT_EQ(restored->getXMax(), 2.0);
    EXPECT_EQ(restored->getYMin(), 0.0);
    restored->release();
    tree->release();
}

TEST(MInterpolatorStoredForms, outsideRecordsAreBoundedSortedAndFinite) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* name;
        Points stored;
        // Both ways of reading must give this list: sorted by x, the first stored of two points at
        // one x kept (0.5, not 0.9), and a point dropped whole when either coordinate is not
        // finite, as (1, inf) is although its x is usable.
        Points restored;
    } cases[] = {
        {"in order", {{0.0, 0.0}, {1.0, 0.5}, {2.0, 1.0}}, {{0.0, 0.0}, {1.0, 0.5}, {2.0, 1.0}}},
        {"out of order", {{2.0, 1.0}, {0.0, 0.0}, {1.0, 0.5}}, {{0.0, 0.0}, {1.0, 0.5}, {2.0, 1.0}}},
        {"two points at one x",
         {{0.0, 0.0}, {1.0, 0.5}, {1.0, 0.9}, {2.0, 1.0}},
         {{0.0, 0.0}, {1.0, 0.5}, {2.0, 1.0}}},
        {"not finite",
         {{0.0, 0.0}, {nan, 0.5}, {1.0, inf}, {-inf, 1.0}, {2.0, 1.0}},
         {{0.0, 0.0}, {2.0, 1.0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // appendPoint stores the list as it comes, as an outside writer may have.
        auto* forged = new MLinearInterpolator;
        for (const auto& [x, y] : c.stored) {
            MPoint point(x, y);
            // addPoint would sort the list and refuse a repeated x or one that is not a number, so
            // the broken list could not be built with it.
            forged->appendPoint(&point);
        }
        MInterpolator* read = readCurveBytes(archiveBytes(forged));
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(pointsOf(read), c.restored);
        read->release();
        auto* tree = new FAttributes;
        forged->storeAttributes(*tree);
        auto* restored = new MLinearInterpolator;
        restored->restoreAttributes(*tree);
        EXPECT_EQ(pointsOf(restored), c.restored);
        restored->release();
        tree->release();
        forged->release();
    }
}

TEST(MInterpolatorStoredForms, rangesThatAreNotFiniteKeepTheirFields) {
    auto* tree = new FAttributes;
    // Each limit is judged by itself. The two values that are not finite leave the defaults 0.0
    // and 1.0 in place, while the valid 4.0 stored beside them is still taken.
    tree->setFloat(MInterpolator::kXMinKey, -std::numeric_limits<double>::infinity());
    tree->setFloat(MInterpolator::kXMaxKey, std::nan(""));
    tree->setFloat(MInterpolator::kYMaxKey, 4.0);
    auto* curve = new MLinearInterpolator;
    curve->restoreAttributes(*tree);
    EXPECT_EQ(curve->getXMin(), 0.0);
    EXPECT_EQ(curve->getXMax(), 1.0);
    EXPECT_EQ(curve->getYMax(), 4.0);
    curve->release();
    tree->release();

    MLinearInterpolator* stored = baseCurveThrough({{0.0, 0.0}, {1.0, 1.0}});
    stored->setRange(0.0, 1.0, 0.0, 1.0);
    std::string bytes = archiveBytes(stored);
    stored->release();
    // The last double is yMax.
    FMemoryStream field;
    field.writeDouble(std::numeric_limits<double>::infinity());
    // Eight bytes replace eight, so the length field in front of the record stays right and the
    // reader gets as far as the bad value.
    bytes.replace(bytes.size() - 8, 8, streamBytes(field));
    MInterpolator* read = readCurveBytes(bytes);
    ASSERT_NE(read, nullptr);
    // The limit falls back to the default of the newly made curve, and the record as a whole still
    // reads.
    EXPECT_EQ(read->getYMax(), 1.0);
    read->release();
}

// Reads a curve's own form as the current class version wrote it.
class CurrentCurveReader : public CmBinaryArchive {
public:
    explicit CurrentCurveReader(FStream* stream) : CmBinaryArchive(stream, false) {}
    // The stream holds only what save() writes, starting with the point count, so nothing in it
    // names a version. Answering 1 makes load() expect the four ranges; as version 0 the record
    // would count as complete after its points.
    int32 getClassVersion(const char8*) override { return 1; }
};

TEST(MInterpolatorStoredForms, aCutRecordFailsWithThePointsReadSoFar) {
    MLinearInterpolator* stored = baseCurveThrough({{0.0, 0.0}, {1.0, 0.5}, {2.0, 1.0}});
    stored->fitRangeToPoints();
    FMemoryStream full;
    {
        // The inner scope ends the writer before the bytes are taken from the stream.
        CmBinaryArchive writer(&full, true);
        ASSERT_TRUE(stored->save(writer));
    }
    const std::string bytes = streamBytes(full);
    stored->release();
    struct Case {
        const char* name;
        // The full record has 4 + 48 + 32 = 84 bytes. Keeping 2 cuts into the count, 28 ends after
        // the x of the second point, and 60 leaves just the first of the four ranges. A half-read
        // point is not added, so 28 bytes give one point.
        size_t keep;
        Points read;
    } cases[] = {
        {"no count", 2, {}},
        {"fewer points than the count", 4 + 16 + 8, {{0.0, 0.0}}},
        {"the ranges cut", 4 + 48 + 8, {{0.0, 0.0}, {1.0, 0.5}, {2.0, 1.0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FMemoryStream cut;
        fillStream(cut, bytes.substr(0, c.keep));
        auto* curve = new MLinearInterpolator;
        {
            CurrentCurveReader reader(&cut);
            EXPECT_FALSE(curve->load(reader));
        }
        // A failed load does not clear the curve. The points read before the cut stay, so a caller
        // has to go by the answer and not by the point count.
        EXPECT_EQ(pointsOf(curve), c.read);
        curve->release();
    }
    FMemoryStream whole;
    fillStream(whole, bytes);
    auto* curve = new MLinearInterpolator;
    {
        CurrentCurveReader reader(&whole);
        EXPECT_TRUE(curve->load(reader));
    }
    // The fitted maximum is 2.0 and the default is 1.0, so this shows that the ranges were really
    // read from the uncut record.
    EXPECT_EQ(curve->getXMax(), 2.0);
    curve->release();
}

} // namespace
