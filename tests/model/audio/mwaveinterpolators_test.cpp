// Wave shapes and the parabola: the formulas at their telling points (the sine's own cycle
// constant, the square's mirrored negative side, the triangle's lines), the derivations and when
// they do nothing, the period and phase operations, creation by class name and type tests.
#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/objects/updatehandler.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/model/audio/mwaveinterpolators.h"
#include "tests/support/model/curvepoints.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using curvetesting::addCurvePoints;
using curvetesting::Points;

// Counts the update calls that reach it, whatever the message. The tests keep it on the stack
// while a curve holds it as a dependent, so it has to be removed from the curve before its scope
// ends.
class WaveCurveNotices : public CmObject {
public:
    void update(FUnknown*, int32) override { ++notices; }
    int notices = 0;
};

// Adds the points with the helper's default last argument, which leaves the curve already derived:
// amplitude, period or coefficient can be read at once. Tests that pass false there call
// pointsChanged themselves. The caller holds the reference and must release it.
template <class Curve> Curve* makeWave(const Points& points) {
    auto* curve = new Curve;
    addCurvePoints(curve, points);
    return curve;
}

TEST(WaveInterpolators, formulasAtTheirPoints) {
    auto* sine = makeWave<MSineInterpolator>({{0.0, 0.0}, {1.0, 1.0}});
    EXPECT_EQ(sine->getAmplitude(), 1.0);
    EXPECT_EQ(sine->evaluate(0.0), 0.0);
    // The comparison is exact, so the curve has to multiply by this very constant; a longer value
    // of 2 pi could change the last bits.
    EXPECT_EQ(sine->evaluate(0.25), std::sin(0.25 * 6.283185307));
    EXPECT_NEAR(sine->evaluate(0.75), -1.0, 1e-15);
    // The ten-digit cycle constant shows at half a cycle: about 9e-11 where 2 pi gives 1e-16.
    EXPECT_DOUBLE_EQ(sine->evaluate(0.5), std::sin(0.5 * 6.283185307));
    EXPECT_GT(sine->evaluate(0.5), 1e-11);
    sine->release();

    // x counts from the first point, which lies at 1.0, and the two points lie one cycle apart. At
    // 1.25 the wave is a quarter into its second cycle and answers as at 0.25.
    struct Case {
        double symmetry;
        double x;
        double value;
    } squares[] = {
        {0.5, 0.25, 2.0},
        {0.5, 0.75, -2.0},
        {0.5, -0.25, -2.0},
        {0.5, -0.75, 2.0},
        {0.5, 1.25, 2.0},
        // Symmetry 0.3: mirrored before x0, not periodic.
        {0.3, 0.5, -2.0},
        {0.3, -0.5, 2.0},
        {0.3, 0.2, 2.0},
        {0.3, -0.2, -2.0},
    };
    for (const Case& c : squares) {
        SCOPED_TRACE(testing::Message() << "square, symmetry " << c.symmetry << " at " << c.x);
        // The points fall from 3 to 1, yet the cycle begins at +2: the amplitude is the size of
        // the step without its sign, and neither point's y is added to the result.
        auto* square = makeWave<MSquareInterpolator>({{1.0, 3.0}, {2.0, 1.0}});
        square->setSymmetry(c.symmetry);
        // Only the uneven symmetry tells mirroring from repeating. With 0.3, x = -0.5 mirrors the
        // -2 found at 0.5 and gives 2, while a repeated cycle would give -2. With 0.5, both
        // readings agree at these x values.
        EXPECT_EQ(square->evaluate(1.0 + c.x), c.value);
        square->release();
    }

    auto* triangle = makeWave<MTriangleInterpolator>({{0.0, 0.0}, {1.0, 2.0}});
    EXPECT_EQ(triangle->getAmplitude(), 2.0);
    EXPECT_EQ(triangle->getRiseSlope(), 4.0);
    EXPECT_EQ(triangle->getRiseOffset(), 0.0);
    EXPECT_EQ(triangle->getFallSlope(), -4.0);
    EXPECT_EQ(triangle->getFallOffset(), 4.0);
    const struct {
        double x, value;
    } triangles[] = {{0.25, 1.0}, {0.5, 2.0}, {0.75, 1.0}, {-0.25, 1.0}, {1.0, 0.0}, {3.125, 0.5}};
    // 3.125 lies 0.125 into the fourth cycle, on the rising line: 0.125 * 4 = 0.5.
    for (const auto& t : triangles) EXPECT_DOUBLE_EQ(triangle->evaluate(t.x), t.value) << t.x;
    // Symmetry 0: no rising line; 0 at the start of each cycle, then falling from the amplitude.
    triangle->setSymmetry(0.0);
    // The slope reads 0 instead of the amplitude divided by a rise of no length. The fall then
    // takes the whole cycle, 2 - 2x, which gives 1.5 at 0.25.
    EXPECT_EQ(triangle->getRiseSlope(), 0.0);
    EXPECT_EQ(triangle->evaluate(0.0), 0.0);
    EXPECT_EQ(triangle->evaluate(2.0), 0.0);
    EXPECT_DOUBLE_EQ(triangle->evaluate(0.25), 1.5);
    triangle->release();

    auto* parabola = makeWave<MParabolaInterpolator>({{0.0, 0.0}, {2.0, 8.0}});
    // The coefficient makes the curve pass through the second point: 8 / 2^2 = 2.
    EXPECT_EQ(parabola->getCoefficient(), 2.0);
    EXPECT_EQ(parabola->evaluate(1.0), 2.0);
    EXPECT_EQ(parabola->evaluate(-1.0), 2.0);
    // Switching to concave derives the coefficient again for the new exponent, so the curve still
    // reaches 8 at x = 2.
    parabola->setConcave(true);
    EXPECT_EQ(parabola->getExponent(), 0.5);
    EXPECT_DOUBLE_EQ(parabola->getCoefficient(), 8.0 / std::sqrt(2.0));
    EXPECT_DOUBLE_EQ(parabola->evaluate(2.0), 8.0);
    parabola->setConcave(false);
    EXPECT_EQ(parabola->getExponent(), 2.0);
    parabola->release();

    auto* falling = makeWave<MParabolaInterpolator>({{2.0, 8.0}, {0.0, 0.0}});
    // addPoint sorts: x0 = 0, so the coefficient stays positive; a list appended in falling order
    // negates it.
    EXPECT_EQ(falling->getCoefficient(), 2.0);
    falling->removeAllPoints();
    for (const auto& [x, y] : Points{{2.0, 8.0}, {0.0, 0.0}}) {
        MPoint point(x, y);
        falling->appendPoint(&point);
    }
    falling->pointsChanged();
    // The first point is now (2, 8): the step in y is -8 over a distance of 2, so -8 / 2^2 = -2.
    EXPECT_EQ(falling->getCoefficient(), -2.0);
    falling->release();

    auto* single = makeWave<MParabolaInterpolator>({{1.0, 5.0}});
    // One point sets only the origin, and the coefficient acts as 1: (4 - 1)^2 = 9. The point's
    // own y of 5 is not added.
    EXPECT_EQ(single->evaluate(4.0), 9.0);
    single->setExponent(3.0);
    // The power is taken of the distance without its sign: from 1 to -1 is 2, and 2^3 = 8, not -8,
    // even though the exponent is odd.
    EXPECT_EQ(single->evaluate(-1.0), 8.0);
    single->release();
}

TEST(WaveInterpolators, derivationsNeedTheirPointCount) {
    UpdateHandler::instance(true);
    // The sine is tried with one point too few and one too many, since a wave derives from exactly
    // two. The parabola also works from a single point, so its cases are none and three.
    struct Case {
        const char* className;
        Points points;
    } cases[] = {
        {"MSineInterpolator", {{0.0, 0.0}}},
        {"MSineInterpolator", {{0.0, 0.0}, {1.0, 1.0}, {2.0, 3.0}}},
        {"MSquareInterpolator", {{0.0, 0.0}}},
        {"MTriangleInterpolator", {{0.0, 0.0}, {1.0, 1.0}, {2.0, 3.0}}},
        {"MParabolaInterpolator", {{0.0, 0.0}, {1.0, 1.0}, {2.0, 3.0}}},
        {"MParabolaInterpolator", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.className << " with " << c.points.size());
        auto* curve =
            castToInterpolator(castToCmObject(ClassFactory::instance()->createInstance(c.className)));
        ASSERT_NE(curve, nullptr);
        // Passing false leaves the derivation to the explicit pointsChanged below, after the
        // counter is attached, so a notice from it could not be missed.
        addCurvePoints(curve, c.points, false);
        WaveCurveNotices notices;
        curve->addDependent(&notices);
        curve->pointsChanged();
        EXPECT_EQ(notices.notices, 0);
        // The parabola is no wave and has no amplitude to check, so the cast skips it.
        if (auto* wave = dynamic_cast<MWaveInterpolator*>(curve)) {
            EXPECT_EQ(wave->getAmplitude(), 0.0);
        }
        curve->removeDependent(&notices);
        curve->release();
    }
    // A parabola whose two points share an x keeps its coefficient and stays silent.
    auto* parabola = makeWave<MParabolaInterpolator>({{0.0, 0.0}, {2.0, 8.0}});
    // Writing x through the point leaves the curve untold until pointsChanged. The distance is
    // then 0, which would mean dividing 8 by 0, so the earlier 8 / 2^2 stays.
    parabola->getPoint(1)->x = 0.0;
    WaveCurveNotices notices;
    parabola->addDependent(&notices);
    parabola->pointsChanged();
    EXPECT_EQ(notices.notices, 0);
    EXPECT_EQ(parabola->getCoefficient(), 2.0);
    parabola->removeDependent(&notices);
    parabola->release();
}

TEST(WaveInterpolators, periodAndPhase) {
    auto* sine = new MSineInterpolator;
    // Nothing is derived yet, so the period is still 0, and evaluate has to answer 0 rather than
    // divide by it.
    addCurvePoints(sine, {{0.0, 0.0}, {1.0, 1.0}}, false);
    sine->setPeriod(0.0);
    sine->scalePeriod(0.0);
    EXPECT_EQ(sine->getPeriod(), 0.0);
    EXPECT_EQ(sine->evaluate(0.25), 0.0);
    sine->pointsChanged();
    EXPECT_EQ(sine->getPeriod(), 80.0);
    // 20 is a quarter of the period of 80, where the sine peaks at its amplitude of 1.
    EXPECT_NEAR(sine->evaluate(20.0), 1.0, 1e-9);
    sine->release();

    auto* wave = makeWave<MSquareInterpolator>({{0.0, 0.0}, {1.0, 1.0}});
    wave->offsetPhase(0.25);
    // A new period keeps the phase at the same fraction of the cycle: 0.25 of 1 becomes 0.5 of 2.
    // Zero and negative periods are ignored and leave both values alone.
    wave->setPeriod(2.0);
    EXPECT_EQ(wave->getPeriod(), 2.0);
    EXPECT_EQ(wave->getPhase(), 0.5);
    wave->setPeriod(0.0);
    wave->setPeriod(-1.0);
    EXPECT_EQ(wave->getPeriod(), 2.0);
    EXPECT_EQ(wave->getPhase(), 0.5);
    wave->scalePeriod(0.5);
    EXPECT_EQ(wave->getPeriod(), 1.0);
    EXPECT_EQ(wave->getPhase(), 0.25);
    wave->release();

    // The triangle derives its lines again after each of them.
    auto* triangle = makeWave<MTriangleInterpolator>({{0.0, 0.0}, {1.0, 2.0}});
    triangle->setPeriod(2.0);
    // The rise now takes half of 2, so the slope is 2 / 1 = 2. The fall offset stays 4 because it
    // depends on amplitude and symmetry, not on the period.
    EXPECT_EQ(triangle->getRiseSlope(), 2.0);
    EXPECT_EQ(triangle->getFallOffset(), 4.0);
    triangle->scalePeriod(2.0);
    EXPECT_EQ(triangle->getRiseSlope(), 1.0);
    triangle->offsetPhase(1.0);
    // The period is 4 here, so a phase of 1 is a quarter cycle. The triangle is halfway up or down
    // there, so the value is 1 whichever way the phase shifts it.
    EXPECT_EQ(triangle->evaluate(0.0), 1.0);
    // From a period of 0 the phase has no cycle to keep a fraction of: it stays.
    auto* fresh = new MTriangleInterpolator;
    fresh->scalePeriod(0.0);
    fresh->offsetPhase(0.5);
    fresh->setPeriod(4.0);
    EXPECT_EQ(fresh->getPhase(), 0.5);
    EXPECT_EQ(fresh->getPeriod(), 4.0);
    fresh->release();
    triangle->release();
}

TEST(WaveInterpolators, registeredByNameWithTheirTypes) {
    struct Case {
        const char* name;
        bool wave;
    } cases[] = {{"MSineInterpolator", true},
                 {"MSquareInterpolator", true},
                 {"MTriangleInterpolator", true},
                 {"MParabolaInterpolator", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* curve = castToInterpolator(castToCmObject(ClassFactory::instance()->createInstance(c.name)));
        ASSERT_NE(curve, nullptr);
        // With false only the class itself counts; the questions below also accept base classes.
        EXPECT_TRUE(curve->isTypeOf(c.name, false));
        EXPECT_EQ(curve->isTypeOf("MWaveInterpolator"), c.wave);
        EXPECT_TRUE(curve->isTypeOf("MInterpolator"));
        EXPECT_TRUE(curve->isTypeOf("FObject"));
        EXPECT_EQ(curve->countPoints(), 0);
        EXPECT_EQ(curve->evaluate(0.3), 0.0);
        curve->release();
    }
    // The shared base is registered but cannot be created, so a null instance does not mean that
    // the name is unknown.
    EXPECT_EQ(ClassFactory::instance()->createInstance("MWaveInterpolator"), nullptr);
    EXPECT_NE(ClassFactory::instance()->findByName("MWaveInterpolator"), nullptr);
}

TEST(WaveInterpolators, onlyPointsAndRangesAreStoredAndCompared) {
    auto* sine = makeWave<MSineInterpolator>({{0.0, 0.0}, {1.0, 0.5}});
    sine->setPeriod(4.0);
    auto* copy = static_cast<MSineInterpolator*>(sine->clone());
    EXPECT_EQ(copy->getPeriod(), 4.0);
    EXPECT_EQ(copy->evaluate(1.0), sine->evaluate(1.0));
    auto* other = makeWave<MSineInterpolator>({{0.0, 0.0}, {1.0, 0.5}});
    // The periods differ, 4 against 1, and the curves still compare equal.
    EXPECT_TRUE(sine->isEqual(other));
    auto* tree = new FAttributes;
    sine->storeAttributes(*tree);
    auto* restored = new MSineInterpolator;
    restored->restoreAttributes(*tree);
    // The period of 4 was not stored. Deriving from the restored points gives their distance, 1,
    // and their step in y, 0.5.
    restored->pointsChanged();
    EXPECT_EQ(restored->getPeriod(), 1.0);
    EXPECT_EQ(restored->getAmplitude(), 0.5);
    restored->release();
    tree->release();
    other->release();
    copy->release();
    sine->release();
}

TEST(WaveInterpolators, overflowingAmplitudesAnswerZero) {
    // The step of 3.4e308 is beyond the range of a double and becomes infinite; evaluate answers 0
    // instead of passing that on.
    auto* sine = makeWave<MSineInterpolator>({{0.0, -1.7e308}, {1.0, 1.7e308}});
    EXPECT_EQ(sine->evaluate(0.25), 0.0);
    sine->release();
    // Here the divisor fails: 1e-200 squared underflows to 0, so the coefficient has no finite
    // value.
    auto* parabola = makeWave<MParabolaInterpolator>({{0.0, 0.0}, {1e-200, 1.0}});
    EXPECT_EQ(parabola->evaluate(0.5), 0.0);
    parabola->release();
}

} // namespace
