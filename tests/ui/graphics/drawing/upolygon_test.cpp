/*
 * Checks the point array of UPolygon: how its capacity is cut and grown, how the bounds follow
 * added points, and what restart, clear and copying do. Points lie as x, y pairs in one flat array
 * of doubles, and both count and capacity are in doubles, not in points.
 */
#include "sequencer/ui/graphics/drawing/upolygon.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

std::vector<double> valuesOf(const UPolygon& polygon) {
    return std::vector<double>(polygon.getValues(), polygon.getValues() + polygon.getCount());
}

void add(UPolygon& polygon, double x, double y) {
    const double xy[2] = {x, y};
    EXPECT_TRUE(polygon.addPoint(xy));
}

} // namespace

TEST(UPolygon, capacityIsASixteenBitCountAndGrowsBy512) {
    struct Case {
        int32 asked;
        int32 capacity;
    };
    // The request is taken as a signed 16-bit number: 65542 keeps its low 16 bits, 6, while 32768
    // turns negative. Negative sizes give 0.
    const Case cases[] = {{4, 4}, {0, 0}, {32767, 32767}, {32768, 0}, {65536 + 6, 6}, {-1, 0}};
    for (const Case& c : cases) {
        UPolygon polygon(c.asked);
        EXPECT_EQ(polygon.getCapacity(), c.capacity) << c.asked;
        EXPECT_EQ(polygon.getCount(), 0);
        EXPECT_EQ(polygon.getBounds().rect, UPolygon::kNoBounds);
    }
    UPolygon small(4);
    add(small, 1, 2);
    add(small, 3, 4);
    EXPECT_EQ(small.getCapacity(), 4);
    // Two points fill the four values, so the third point needs room: 4 + 512 = 516. The points
    // already there must survive the move to the larger array.
    add(small, 5, 6);
    EXPECT_EQ(small.getCapacity(), 516);
    EXPECT_EQ(valuesOf(small), (std::vector<double>{1, 2, 3, 4, 5, 6}));
}

TEST(UPolygon, boundsTruncateTowardZeroAndIgnoreOffsets) {
    UPolygon polygon(4);
    add(polygon, 1.5, 2.5);
    add(polygon, -3.7, 10.2);
    // Truncation makes -3.7 into -3, where rounding down would give -4.
    EXPECT_EQ(polygon.getBounds().rect, FRect(-3, 2, 1, 10));
    polygon.offset(100, -50);
    EXPECT_EQ(valuesOf(polygon), (std::vector<double>{101.5, -47.5, 96.3, -39.8}));
    // offset() moves the points but not the bounds, so the two no longer agree afterwards.
    EXPECT_EQ(polygon.getBounds().rect, FRect(-3, 2, 1, 10));
}

TEST(UPolygon, restartKeepsTheArrayAndClearEmptiesIt) {
    UPolygon polygon(4);
    // Five points are ten values, which forces one growth to 516 before the restart.
    for (int32 i = 0; i < 5; i++) add(polygon, i, i);
    const double* array = polygon.getValues();
    const double start[2] = {7.9, -2.2};
    polygon.restart(start);
    // Restarting reuses the grown array, so a polygon that is refilled often need not allocate
    // again.
    EXPECT_EQ(polygon.getValues(), array);
    EXPECT_EQ(polygon.getCapacity(), 516);
    EXPECT_EQ(valuesOf(polygon), (std::vector<double>{7.9, -2.2}));
    EXPECT_EQ(polygon.getBounds().rect, FRect(7, -2, 7, -2));
    add(polygon, 9, 1);
    EXPECT_EQ(polygon.getValues(), array);
    EXPECT_EQ(polygon.getBounds().rect, FRect(7, -2, 9, 1));
    polygon.clear();
    EXPECT_EQ(polygon.getCount(), 0);
    EXPECT_EQ(polygon.getBounds().rect, UPolygon::kNoBounds);
    // A polygon made without room restarts into a grown array.
    UPolygon empty(0);
    empty.restart(start);
    EXPECT_EQ(valuesOf(empty), (std::vector<double>{7.9, -2.2}));
}

TEST(UPolygon, copiesAndClonesOwnTheirPoints) {
    UPolygon polygon(2);
    add(polygon, 1, 1);
    add(polygon, 4, 8);
    UPolygon copy(polygon);
    auto* clone = static_cast<UPolygon*>(polygon.clone());
    // Moves the original after both copies exist; a shared array would show the new values in them
    // too.
    polygon.offset(1, 1);
    for (const UPolygon* other : {static_cast<const UPolygon*>(&copy), static_cast<const UPolygon*>(clone)}) {
        EXPECT_EQ(valuesOf(*other), (std::vector<double>{1, 1, 4, 8}));
        EXPECT_EQ(other->getCapacity(), polygon.getCapacity());
        EXPECT_EQ(other->getBounds().rect, FRect(1, 1, 4, 8));
    }
    EXPECT_TRUE(clone->isTypeOf("UPolygon"));
    EXPECT_TRUE(clone->isTypeOf("CmObject"));
    clone->release();
}
