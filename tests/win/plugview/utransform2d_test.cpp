// The draw port's view-to-window transform: the plug-in view's mapping (division by the scale
// before the offset), the forward mapping and its way back, the operations that change it, and
// the cases that must not fault (zero scale, the int32 limits).
#include "sequencer/base/objects/fobject.h"
#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/values/upoint.h"
#include "sequencer/win/plugview/utransform2d.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

struct MapCase {
    const char* name;
    FPoint offset;
    FPoint scale; // multiplied into the identity scale
    FPoint in;
    FPoint out;
};

const MapCase kMapCases[] = {
    {"identity", {0, 0}, {1, 1}, {17, -4}, {17, -4}},
    {"offsetOnly", {10, 20}, {1, 1}, {15, 15}, {5, -5}},
    // The scale divides first, then the offset is taken away.
    {"scaleThenOffset", {3, 4}, {2, 4}, {10, 40}, {2, 6}},
    {"integerDivisionTruncatesTowardZero", {0, 0}, {2, 2}, {-3, 3}, {-1, 1}},
    {"negativeScale", {0, 0}, {-2, 1}, {8, 8}, {-4, 8}},
    // A point with 0 multiplied in must not make map divide by zero.
    {"zeroScaleLeavesCoordinateUndivided", {1, 1}, {0, 0}, {9, 9}, {8, 8}},
    // INT32_MIN / -1 would trap in 32 bits; the result wraps instead.
    {"minimumOverMinusOneWraps", {0, 0}, {-1, 1}, {INT32_MIN, 0}, {INT32_MIN, 0}},
    {"offsetPastTheLimitWraps", {-1, 0}, {1, 1}, {INT32_MAX, 0}, {INT32_MIN, 0}},
};

class MapPoint : public ::testing::TestWithParam<MapCase> {};

TEST_P(MapPoint, dividesByTheScaleThenSubtractsTheOffset) {
    const MapCase& c = GetParam();
    UTransform2D transform(c.offset);
    transform.scale(c.scale);
    FPoint p = c.in;
    transform.map(p);
    EXPECT_EQ(p, c.out);
}

INSTANTIATE_TEST_SUITE_P(Cases, MapPoint, ::testing::ValuesIn(kMapCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(UTransform2D, mapsBothCornersOfARect) {
    UTransform2D transform(FPoint(5, 10));
    transform.scale(FPoint(2, 1));
    FRect r(10, 20, 30, 40);
    transform.map(r);
    EXPECT_EQ(r, FRect(0, 10, 10, 30));
}

TEST(UTransform2D, translateAndScaleAccumulateAndResetRestoresIdentity) {
    UTransform2D transform;
    transform.translate(FPoint(3, 4));
    transform.translate(FPoint(-1, 6));
    transform.scale(FPoint(2, 3));
    transform.scale(FPoint(5, 1));
    EXPECT_EQ(transform.getOffset(), FPoint(2, 10));
    EXPECT_EQ(transform.getScale(), FPoint(10, 3));
    transform.reset();
    EXPECT_EQ(transform.getOffset(), FPoint(0, 0));
    EXPECT_EQ(transform.getScale(), FPoint(1, 1));
    FPoint p(7, 8);
    transform.map(p);
    EXPECT_EQ(p, FPoint(7, 8));
}

TEST(UTransform2D, cloneKeepsOffsetAndScale) {
    UTransform2D transform(FPoint(1, 2));
    transform.scale(FPoint(3, 4));
    CmObject* copy = transform.clone();
    auto* t = static_cast<UTransform2D*>(copy);
    EXPECT_EQ(t->getOffset(), FPoint(1, 2));
    EXPECT_EQ(t->getScale(), FPoint(3, 4));
    copy->release();
}

TEST(UTransform2D, isCreatedByItsClassName) {
    FUnknown* made = ClassFactory::instance()->createInstance("UTransform2D");
    ASSERT_NE(made, nullptr);
    CmObject* object = castToCmObject(made);
    ASSERT_NE(object, nullptr);
    EXPECT_TRUE(object->isTypeOf("UTransform2D"));
    EXPECT_TRUE(object->isTypeOf("CmObject"));
    made->release();
}

} // namespace

TEST(UTransform2D, forwardMultipliesThenAddsAndToLocalUndoesIt) {
    struct Case {
        FPoint origin;
        FPoint scale;
        FPoint point;
        FPoint forward;
    };
    const Case cases[] = {
        {{100, 50}, {1, 1}, {0, 0}, {100, 50}},
        {{10, 10}, {2, 2}, {10, 10}, {30, 30}},
        {{-5, 7}, {3, -1}, {4, 4}, {7, 3}},
        // A scale of 0 maps everything onto the origin; the way back divides by nothing.
        {{1, 2}, {0, 0}, {9, 9}, {1, 2}},
    };
    for (const Case& c : cases) {
        UTransform2D transform{UPoint(c.origin.x, c.origin.y)};
        transform.scale(UPoint(c.scale.x, c.scale.y));
        FPoint p = c.point;
        transform.transform(p);
        EXPECT_EQ(p, c.forward) << c.point.x << ", " << c.point.y;
        UPoint back(c.forward.x, c.forward.y);
        transform.toLocal(back);
        if (c.scale.x != 0) {
            EXPECT_EQ(back.toPoint(), c.point);
        }
        FRect r(c.point.x, c.point.y, c.point.x + 1, c.point.y + 1);
        transform.transform(r);
        EXPECT_EQ(FPoint(r.left, r.top), c.forward);
        transform.toLocal(r);
        if (c.scale.x != 0) {
            EXPECT_EQ(FPoint(r.left, r.top), c.point);
        }
    }
    // Integer division on the way back: (31 - 10) / 2 is 10.
    UTransform2D halves{UPoint(10, 10)};
    halves.scale(UPoint(2, 2));
    UPoint odd(31, 31);
    halves.toLocal(odd);
    EXPECT_EQ(odd.toPoint(), FPoint(10, 10));
}
