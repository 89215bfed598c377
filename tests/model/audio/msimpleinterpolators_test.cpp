// The curves with a fixed rule: each formula at its telling points, the derivations of the power
// curves (and when they do nothing), the sinc sum, creation by class name, copies, and answers
// that stay finite where the arithmetic of a degenerate curve would not.
#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/objects/updatehandler.h"
#include "sequencer/model/audio/msimpleinterpolators.h"
#include "tests/support/model/curvepoints.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

using curvetesting::addCurvePoints;
using curvetesting::Points;
using curvetesting::pointsOf;

// Counts a curve's change notices.
class SimpleCurveNotices : public CmObject {
public:
    // Both arguments are ignored, so a notice of any kind adds one to the count.
    void update(FUnknown*, int32) override { ++notices; }
    int notices = 0;
};

// The caller owns the curve. The casts let a null from the factory through, so a name that cannot
// be created gives null here, as the base class name does further down.
MInterpolator* makeSimpleCurve(const char* className) {
    return castToInterpolator(castToCmObject(ClassFactory::instance()->createInstance(className)));
}

TEST(SimpleInterpolators, formulasAtTheirPoints) {
    // Outside its points the linear curve extends the nearest segment: after (1, 1) and (3, 0) the
    // slope is -0.5, so x = 4 gives -0.5. The step curve holds its end values instead, and a
    // point's own x already takes the new level. The falling power curve works on the mirrored
    // position: at x = 0.25 it gives 0.75 squared, 0.5625.
    struct Case {
        const char* className;
        Points points;
        double x;
        double value;
    } cases[] = {
        {"MLinearInterpolator", {{0.0, 0.0}, {1.0, 1.0}}, 2.0, 2.0},
        {"MLinearInterpolator", {{0.0, 0.0}, {1.0, 1.0}}, -1.0, -1.0},
        {"MLinearInterpolator", {{0.0, 0.0}, {1.0, 1.0}, {3.0, 0.0}}, 2.0, 0.5},
        {"MLinearInterpolator", {{0.0, 0.0}, {1.0, 1.0}, {3.0, 0.0}}, 4.0, -0.5},
        {"MLinearInterpolator", {{0.5, 0.75}}, 9.0, 0.75},
        {"MLinearInterpolator", {}, 0.5, 0.0},
        {"MStepInterpolator", {{0.0, 5.0}, {1.0, 7.0}}, 0.999, 5.0},
        {"MStepInterpolator", {{0.0, 5.0}, {1.0, 7.0}}, 1.0, 7.0},
        {"MStepInterpolator", {{0.0, 5.0}, {1.0, 7.0}}, -3.0, 5.0},
        {"MStepInterpolator", {{0.0, 5.0}, {1.0, 7.0}}, 30.0, 7.0},
        {"MStepInterpolator", {}, 1.0, 0.0},
        {"MConstantInterpolator", {{0.0, 5.0}, {1.0, 7.0}}, 0.5, 0.0},
        // The exponent-2 power curve through (0.5, 0.25) in the unit ranges.
        {"MPowerInterpolator", {{0.0, 0.0}, {0.5, 0.25}, {1.0, 1.0}}, 0.5, 0.25},
        {"MPowerInterpolator", {{0.0, 0.0}, {0.5, 0.25}, {1.0, 1.0}}, 0.75, 0.5625},
        {"MPowerInterpolator", {{0.0, 0.0}, {0.5, 0.25}, {1.0, 1.0}}, 2.0, 1.0},
        {"MPowerInterpolator", {{0.0, 0.0}, {0.5, 0.25}, {1.0, 1.0}}, -1.0, 0.0},
        // Falling: inverted, w = 0.5, exponent 2.
        {"MPowerInterpolator", {{0.0, 1.0}, {0.5, 0.25}, {1.0, 0.0}}, 0.0, 1.0},
        {"MPowerInterpolator", {{0.0, 1.0}, {0.5, 0.25}, {1.0, 0.0}}, 1.0, 0.0},
        {"MPowerInterpolator", {{0.0, 1.0}, {0.5, 0.25}, {1.0, 0.0}}, 0.25, 0.5625},
        // Equal power: the middle point forced to sqrt(0.5), a square-root fade.
        {"MEqualPowerInterpolator", {{0.0, 0.0}, {0.5, 0.9}, {1.0, 1.0}}, 0.25, 0.5},
        {"MEqualPowerInterpolator", {{0.0, 0.0}, {0.5, 0.1}, {1.0, 1.0}}, 0.5, std::sqrt(0.5)},
        {"MEqualPowerInterpolator", {{0.0, 1.0}, {0.5, 0.1}, {1.0, 0.0}}, 0.5, std::sqrt(0.5)},
        // Sinc through a single pulse.
        {"MSincInterpolator", {{0.0, 1.0}, {1.0, 0.0}, {2.0, 0.0}}, 0.0, 1.0},
        {"MSincInterpolator", {{0.0, 1.0}, {1.0, 0.0}, {2.0, 0.0}}, 1.0, 0.0},
        {"MSincInterpolator", {{0.0, 1.0}, {1.0, 0.0}, {2.0, 0.0}}, 0.5, 2.0 / std::numbers::pi},
        {"MSincInterpolator",
         {{0.0, 1.0}, {1.0, 0.0}, {2.0, 0.0}},
         2.5,
         1.0 / (2.5 * std::numbers::pi) * std::sin(2.5 * std::numbers::pi)},
        {"MSincInterpolator", {{3.0, 0.25}}, -7.0, 0.25},
        {"MSincInterpolator", {}, 1.0, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.className << " " << c.points.size() << " points at " << c.x);
        MInterpolator* curve = makeSimpleCurve(c.className);
        ASSERT_NE(curve, nullptr);
        addCurvePoints(curve, c.points);
        // The three ways to ask for a value must agree at each position, so a change to one of
        // them has to be matched in the others.
        EXPECT_NEAR(curve->evaluate(c.x), c.value, 1e-15);
        EXPECT_NEAR(curve->getValue(c.x), c.value, 1e-15);
        // Starts at 0 for each curve, so nothing found on one curve carries over to the next.
        int32 hint = 0;
        EXPECT_NEAR(curve->evaluateWithHint(c.x, hint), c.value, 1e-15);
        curve->release();
    }
    // The level comes from the constructor, not from points. The factory-made constant in the
    // table answers 0 although it has points at 5 and 7.
    MConstantInterpolator constant(3.5);
    EXPECT_EQ(constant.evaluate(-100.0), 3.5);
}

TEST(SimpleInterpolators, thePowerCurvesDeriveOnlyFromThreePoints) {
    UpdateHandler::instance(true);
    auto* power = new MPowerInterpolator;
    addCurvePoints(power, {{0.0, 0.0}, {0.5, 0.25}, {1.0, 1.0}});
    // The exponent is ln(0.25) / ln(0.5) = 2, from the middle point's place within the ranges.
    EXPECT_DOUBLE_EQ(power->getExponent(), 2.0);
    EXPECT_FALSE(power->isInverted());
    power->release();

    auto* equal = new MEqualPowerInterpolator;
    // The middle y of 0 is overwritten with sqrt(0.5), and the exponent follows as ln(sqrt(0.5)) /
    // ln(0.5) = 0.5.
    addCurvePoints(equal, {{0.0, 0.0}, {0.5, 0.0}, {1.0, 1.0}});
    EXPECT_DOUBLE_EQ(equal->getPoint(1)->y, std::sqrt(0.5));
    EXPECT_DOUBLE_EQ(equal->getExponent(), 0.5);
    // The middle point's x alone sets the curvature; the y range scales the level.
    equal->setYRange(0.0, 2.0);
    // getPoint gives access to the curve's own point, so this write changes the curve at once, but
    // the exponent is derived again in pointsChanged. With x at 0.25 it becomes ln(sqrt(0.5)) /
    // ln(0.25) = 0.25.
    equal->getPoint(1)->x = 0.25;
    equal->pointsChanged();
    EXPECT_DOUBLE_EQ(equal->getPoint(1)->y, 2.0 * std::sqrt(0.5));
    EXPECT_DOUBLE_EQ(equal->getExponent(), 0.25);
    equal->release();

    for (const char* name : {"MPowerInterpolator", "MEqualPowerInterpolator"}) {
        for (const Points& points :
             {Points{{0.0, 0.0}, {1.0, 1.0}}, Points{{0.0, 0.0}, {0.2, 0.1}, {0.6, 0.3}, {1.0, 1.0}}}) {
            SCOPED_TRACE(testing::Message() << name << " with " << points.size() << " points");
            // The cast holds for both names because the equal power curve derives from the power
            // curve.
            auto* curve = static_cast<MPowerInterpolator*>(makeSimpleCurve(name));
            // Passing false leaves the call of pointsChanged to the test, so the counter can be
            // attached before the first derivation is tried.
            addCurvePoints(curve, points, false);
            SimpleCurveNotices notices;
            curve->addDependent(&notices);
            curve->pointsChanged();
            // With two or four points there is no single middle point to derive from, so the call
            // must send no notice, keep the exponent at 0 and leave the points as they were.
            EXPECT_EQ(notices.notices, 0);
            EXPECT_EQ(curve->getExponent(), 0.0);
            EXPECT_EQ(pointsOf(curve), points);
            // The counter lives on the stack, so it is detached before it goes out of scope.
            curve->removeDependent(&notices);
            curve->release();
        }
    }
}

TEST(SimpleInterpolators, degenerateCurvesAnswerZeroNotInfinity) {
    // Each row breaks the arithmetic in its own way. A middle point at level 0 needs ln(0), two
    // points at one x divide by a width of 0, and a rise from -1e308 to 1e308 exceeds the largest
    // double, about 1.8e308. In the sinc row the first two terms alone, each 1.7e308 times 2 / pi,
    // add up to about 2.16e308.
    struct Case {
        const char* name;
        const char* className;
        Points points;
        bool append;
        double x;
    } cases[] = {
        // The middle point at the end of the x range: ln(w) = 0, an infinite exponent.
        {"equal power, middle point at the range's end",
         "MEqualPowerInterpolator",
         {{-1.0, 0.0}, {1.0, 0.5}, {2.0, 1.0}},
         false,
         0.5},
        {"power, middle point on yMin with a falling curve",
         "MPowerInterpolator",
         {{0.0, 1.0}, {1.0, 0.0}, {2.0, 0.0}},
         false,
         1.0},
        {"linear, two points at one x",
         "MLinearInterpolator",
         {{0.0, 0.0}, {1.0, 0.0}, {1.0, 1.0}},
         true,
         1.5},
        {"linear, values whose slope overflows",
         "MLinearInterpolator",
         {{0.0, -1e308}, {1e-10, 1e308}},
         false,
         0.5},
        {"sinc, a sum that overflows",
         "MSincInterpolator",
         {{0.0, 1.7e308}, {1.0, 1.7e308}, {2.0, 1.7e308}},
         false,
         0.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MInterpolator* curve = makeSimpleCurve(c.className);
        for (const auto& [x, y] : c.points) {
            MPoint point(x, y);
            // Appending keeps the given order, so both points at x = 1 reach the curve. The other
            // rows have distinct x values and use addPoint.
            if (c.append)
                curve->appendPoint(&point);
            else
                curve->addPoint(&point);
        }
        curve->pointsChanged();
        // The comparison is exact because 0 is a fixed answer here, not a rounded result.
        EXPECT_EQ(curve->evaluate(c.x), 0.0);
        curve->release();
    }
}

TEST(SimpleInterpolators, registeredByNameWithTheirDefaults) {
    struct Case {
        const char* name;
        const char* parent;
    } cases[] = {
        {"MConstantInterpolator", "MInterpolator"},
        {"MLinearInterpolator", "MInterpolator"},
        {"MStepInterpolator", "MInterpolator"},
        {"MPowerInterpolator", "MInterpolator"},
        {"MEqualPowerInterpolator", "MPowerInterpolator"},
        {"MSincInterpolator", "MInterpolator"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const MetaClass* record = ClassFactory::instance()->findByName(c.name);
        ASSERT_NE(record, nullptr);
        // The recorded parent has to match the C++ base class, because callers cast by it.
        EXPECT_STREQ(record->getParent()->getClassName(), c.parent);
        MInterpolator* curve = makeSimpleCurve(c.name);
        ASSERT_NE(curve, nullptr);
        EXPECT_STREQ(curve->getClassName(), c.name);
        EXPECT_EQ(curve->getXMin(), 0.0);
        EXPECT_EQ(curve->getYMax(), 1.0);
        curve->release();
    }
    // The base class yields no object through the factory, so the result is null and there is
    // nothing to release.
    EXPECT_EQ(makeSimpleCurve("MInterpolator"), nullptr);
    auto* sinc = static_cast<MSincInterpolator*>(makeSimpleCurve("MSincInterpolator"));
    EXPECT_EQ(sinc->getHalfWidth(), 5);
    sinc->setHalfWidth(0);
    // With a half width of 0 only the segment's two points contribute.
    addCurvePoints(sinc, {{0.0, 0.0}, {1.0, 0.0}, {2.0, 1.0}, {3.0, 0.0}});
    // Both ends of the first segment are 0, so the sum is 0. Were the point at x = 2 included, it
    // would add sin(1.5 pi) / (1.5 pi), about -0.212.
    EXPECT_EQ(sinc->evaluate(0.5), 0.0);
    sinc->release();
}

TEST(SimpleInterpolators, copiesTakeTheirOwnFields) {
    auto* power = new MEqualPowerInterpolator;
    addCurvePoints(power, {{0.0, 1.0}, {0.5, 0.0}, {1.0, 0.0}});
    auto* copy = static_cast<MEqualPowerInterpolator*>(power->clone());
    // The direction and the exponent are derived values. The copy is not sent pointsChanged here,
    // so clone has to carry them itself.
    EXPECT_TRUE(copy->isInverted());
    EXPECT_DOUBLE_EQ(copy->getExponent(), power->getExponent());
    EXPECT_TRUE(power->isEqual(copy));
    MEqualPowerInterpolator assigned;
    // Assignment is a separate path from clone and must take over the derived values too, or the
    // two curves would differ at 0.3.
    assigned = *power;
    EXPECT_DOUBLE_EQ(assigned.evaluate(0.3), power->evaluate(0.3));
    copy->release();
    power->release();

    // The level is kept outside the point list, so a copy that took over the points alone would
    // answer 0 instead of 2.
    MConstantInterpolator constant(2.0);
    auto* constantCopy = static_cast<MConstantInterpolator*>(constant.clone());
    EXPECT_EQ(constantCopy->evaluate(0.0), 2.0);
    constantCopy->release();
}

} // namespace
