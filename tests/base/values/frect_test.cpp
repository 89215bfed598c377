/*
 * Checks the integer rectangle and its points by value, mostly against one shared 10 by 10
 * rectangle at the origin. Tables pair an input with the return value and the resulting geometry,
 * and a loop runs each row on a fresh copy, because methods such as subtract and clipLine change
 * their object or arguments in place. The hit tests leave out the right and bottom edges, while
 * the intersection, containment and clipping tests accept them, so the expected values at
 * coordinate 10 differ from test to test.
 */
#include "sequencer/base/values/frect.h"
#include "tests/support/geometryprint.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

const FRect kTen(0, 0, 10, 10);

} // namespace

TEST(FRect, hitTestsExcludeRightAndBottom) {
    struct Case {
        FPoint point;
        bool inside;
    };
    const Case cases[] = {
        {{10, 10}, false}, {{9, 9}, true}, {{0, 0}, true}, {{-1, 5}, false}, {{5, 10}, false}};
    for (const Case& c : cases) {
        EXPECT_EQ(kTen.pointInside(c.point), c.inside) << c.point;
        EXPECT_EQ(c.point.isInside(kTen), c.inside) << c.point;
    }
    // Both points have to be inside: {10, 9} fails the pair because x 10 lies on the excluded
    // right edge.
    EXPECT_TRUE(kTen.pointsInside({1, 1}, {9, 9}));
    EXPECT_FALSE(kTen.pointsInside({1, 1}, {10, 9}));
}

TEST(FRect, intersectsWhenTouchingAndReportsTheOverlap) {
    struct Case {
        FRect other;
        bool intersects;
        bool hasIntersection;
        FRect intersection;
        bool bounded;
        FRect bound;
    };
    // Touching counts as intersecting: a left edge at 10 meets the right edge at 10 and gives the
    // zero-width overlap {10, 0, 10, 10}. bound() instead pulls each edge into the other
    // rectangle's range, so against {11, 0, 20, 10} both 0 and 10 become 11. It returns false when
    // the result has no area.
    const Case cases[] = {
        {{10, 0, 20, 10}, true, true, {10, 0, 10, 10}, false, {10, 0, 10, 10}},
        {{11, 0, 20, 10}, false, false, {0, 0, 0, 0}, false, {11, 0, 11, 10}},
        {{5, 5, 15, 15}, true, true, {5, 5, 10, 10}, true, {5, 5, 10, 10}},
        {{2, 2, 4, 4}, true, true, {2, 2, 4, 4}, true, {2, 2, 4, 4}},
        {{0, 20, 10, 30}, false, false, {0, 0, 0, 0}, false, {0, 20, 10, 20}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(kTen.intersects(c.other), c.intersects) << c.other;
        // The result starts with values that no row expects, so a missing overlap passes only if
        // the rectangle is really set to zeros.
        FRect result(1, 2, 3, 4);
        EXPECT_EQ(kTen.intersection(c.other, result), c.hasIntersection) << c.other;
        EXPECT_EQ(result, c.intersection) << c.other;
        FRect bounded = kTen;
        EXPECT_EQ(bounded.bound(c.other), c.bounded) << c.other;
        EXPECT_EQ(bounded, c.bound) << c.other;
    }
}

TEST(FRect, joinsOnlyNonEmptyRectangles) {
    FRect r = kTen;
    EXPECT_FALSE(r.join(FRect(5, 5, 5, 5)));
    EXPECT_EQ(r, kTen);
    // The union takes the outer edge on each side: left is the smaller of 0 and -5, bottom the
    // larger of 10 and 20.
    EXPECT_TRUE(r.join(FRect(-5, 2, 3, 20)));
    EXPECT_EQ(r, FRect(-5, 0, 10, 20));
    FRect empty;
    EXPECT_TRUE(empty.join(kTen));
    EXPECT_EQ(empty, kTen);
}

TEST(FRect, subtractsWhatLeavesARectangle) {
    struct Case {
        FRect other;
        bool remains;
        FRect result;
    };
    // A cut that spans the full width or height trims one side: {6, -1, 12, 11} covers the whole
    // height from x 6, leaving 0 to 6. A hole such as {2, 2, 4, 4} would not leave a rectangle, so
    // nothing changes. Full cover gives zeros and false.
    const Case cases[] = {
        {{0, 5, 10, 20}, true, {0, 0, 10, 5}},    {{0, -5, 10, 5}, true, {0, 5, 10, 10}},
        {{-1, -1, 11, 11}, false, {0, 0, 0, 0}},  {{2, 2, 4, 4}, true, {0, 0, 10, 10}},
        {{6, -1, 12, 11}, true, {0, 0, 6, 10}},   {{-3, -1, 4, 11}, true, {4, 0, 10, 10}},
        {{20, 20, 30, 30}, true, {0, 0, 10, 10}},
    };
    for (const Case& c : cases) {
        FRect r = kTen;
        EXPECT_EQ(r.subtract(c.other), c.remains) << c.other;
        EXPECT_EQ(r, c.result) << c.other;
    }
}

TEST(FRect, centresAndMovesInside) {
    FRect r(0, 0, 3, 4);
    r.centerIn(kTen);
    // Both offsets are 3: (10 - 3) / 2 drops the half, and (10 - 4) / 2 is exact.
    EXPECT_EQ(r, FRect(3, 3, 6, 7));
    FRect wide(0, 0, 20, 2);
    wide.centerH(kTen); // (10 - 20) / 2 truncates towards zero
    EXPECT_EQ(wide, FRect(-5, 0, 15, 2));

    struct Case {
        FRect rect;
        bool ok;
        FRect result;
    };
    // The size is kept and the position shifts by the overhang: 105 is 5 past 100, so 95 becomes
    // 90. A width of 200 cannot fit into 100, which returns false and leaves the rectangle alone.
    const Case cases[] = {
        {{-5, 0, 5, 10}, true, {0, 0, 10, 10}},
        {{95, 95, 105, 105}, true, {90, 90, 100, 100}},
        {{0, 0, 200, 10}, false, {0, 0, 200, 10}},
        {{10, 10, 20, 20}, true, {10, 10, 20, 20}},
    };
    for (const Case& c : cases) {
        FRect moved = c.rect;
        EXPECT_EQ(moved.moveInside(FRect(0, 0, 100, 100)), c.ok) << c.rect;
        EXPECT_EQ(moved, c.result) << c.rect;
    }
}

TEST(FRect, insetsAndMoves) {
    FRect r = kTen;
    r.inset(2);
    EXPECT_EQ(r, FRect(2, 2, 8, 8));
    // Every inset here works on the result of the one before. A negative amount grows the
    // rectangle: -1 widens 2..8 to 1..9, while 1 narrows the height to 3..7.
    r.inset(-1, 1);
    EXPECT_EQ(r, FRect(1, 3, 9, 7));
    // The four amounts apply to left, top, right and bottom in that order, so the bottom goes from
    // 7 to 5.
    r.inset(1, 0, 0, 2);
    EXPECT_EQ(r, FRect(2, 3, 9, 5));
    r.moveTo(FPoint(-2, -3));
    EXPECT_EQ(r, FRect(-2, -3, 5, -1));
    EXPECT_EQ(kTen.overlapWidth(FRect(8, 0, 20, 1)), 2);
    // A gap gives 0, not the negative distance between 10 and 30.
    EXPECT_EQ(kTen.overlapHeight(FRect(0, 30, 1, 40)), 0);
    EXPECT_TRUE(kTen.overlapsH(FRect(10, 50, 12, 60)));
    EXPECT_FALSE(kTen.overlapsV(FRect(0, 11, 1, 12)));
    EXPECT_TRUE(kTen.rectInside(FRect(0, 0, 10, 10)));
    EXPECT_FALSE(kTen.rectInside(FRect(0, 0, 11, 10)));
}

TEST(FRect, clipsPointsAndLines) {
    FPoint p(15, -3);
    // Clipping may land on the right edge, x 10, which pointInside would reject.
    kTen.clipPoint(p);
    EXPECT_EQ(p, FPoint(10, 0));

    struct Case {
        FPoint a, b;
        bool visible;
        FPoint clippedA, clippedB;
    };
    const Case cases[] = {
        {{-10, 5}, {20, 5}, true, {0, 5}, {10, 5}},    {{2, 2}, {8, 8}, true, {2, 2}, {8, 8}},
        {{5, 5}, {5, 25}, true, {5, 5}, {5, 10}},      {{-10, -10}, {-1, 20}, false, {-10, -10}, {-1, 20}},
        {{20, 0}, {20, 10}, false, {20, 0}, {20, 10}}, {{-5, -5}, {15, 15}, true, {0, 0}, {10, 10}},
    };
    for (const Case& c : cases) {
        FPoint a = c.a, b = c.b;
        EXPECT_EQ(kTen.clipLine(a, b), c.visible) << c.a << "-" << c.b;
        // The end points are compared for visible lines; for the others the return value is what
        // counts.
        if (c.visible) {
            EXPECT_EQ(a, c.clippedA) << c.a << "-" << c.b;
            EXPECT_EQ(b, c.clippedB) << c.a << "-" << c.b;
        }
    }
}

TEST(FPoint, measuresDistancesAnglesAndProjections) {
    EXPECT_DOUBLE_EQ(FPoint::distance({0, 0}, {3, 4}), 5.0);
    EXPECT_DOUBLE_EQ(FPoint::length({-6, 8}), 10.0);
    EXPECT_DOUBLE_EQ(FPoint::angle({0, 0}, {1, 1}), M_PI / 4);
    // No quadrant correction: the opposite direction gives the same angle.
    EXPECT_DOUBLE_EQ(FPoint::angle({0, 0}, {-1, -1}), M_PI / 4);
    // A vertical line has no finite slope, so the sign of the right angle is left open.
    EXPECT_DOUBLE_EQ(std::fabs(FPoint::angle({0, 0}, {0, 5})), M_PI / 2);
    FPoint out;
    FPoint::project({3, 7}, {1, 0}, out);
    EXPECT_EQ(out, FPoint(3, 0));
    // The scale is the dot product over the squared length: (4 * 2 + 2 * 2) / 8 = 1.5, which turns
    // {2, 2} into {3, 3}.
    FPoint::project({4, 2}, {2, 2}, out);
    EXPECT_EQ(out, FPoint(3, 3));
    // A zero direction has squared length 0, so it must give the origin without dividing.
    FPoint::project({4, 2}, {0, 0}, out);
    EXPECT_EQ(out, FPoint(0, 0));
}
