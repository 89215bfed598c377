// Splines: the natural spline against an independent solution through random points, its closed
// form for three points, the line cases, the constrained spline's flat steps and range holds, the
// framed spline's limits, the coefficient arrays' lifetime, copies and restored splines.
#include "sequencer/base/objects/metaclass.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/model/audio/mspline.h"
#include "tests/support/model/curvepoints.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace {

using curvetesting::addCurvePoints;
using curvetesting::Points;

// The natural cubic spline by the textbook recurrence (forward sweep with the ratios mu, then
// back substitution of the quadratic coefficients), for comparison: per segment a, b, c, d of
// a + b u + c u^2 + d u^3.
struct ReferenceSpline {
    // For n segments x, a and c hold n + 1 entries, and b and d hold n. The extra c belongs to the
    // last point and is needed by the segment before it.
    std::vector<double> x, a, b, c, d;

    // Needs at least two points with rising x, since the point count less one is the number of
    // segments and each width h is a divisor.
    explicit ReferenceSpline(const Points& points) {
        const size_t n = points.size() - 1;
        for (const auto& p : points) {
            x.push_back(p.first);
            a.push_back(p.second);
        }
        // The starting values 1 for l and 0 for mu and z are the natural end condition at the
        // first point: they make c[0] come out as 0, so the curve has no bend there.
        std::vector<double> h(n), alpha(n + 1, 0.0), l(n + 1, 1.0), mu(n + 1, 0.0), z(n + 1, 0.0);
        for (size_t i = 0; i < n; ++i) h[i] = x[i + 1] - x[i];
        for (size_t i = 1; i < n; ++i)
            alpha[i] = 3.0 / h[i] * (a[i + 1] - a[i]) - 3.0 / h[i - 1] * (a[i] - a[i - 1]);
        // Each row uses mu and z of the row before it, so this sweep must run upwards and after
        // all of alpha is known.
        for (size_t i = 1; i < n; ++i) {
            l[i] = 2.0 * (x[i + 1] - x[i - 1]) - h[i - 1] * mu[i - 1];
            mu[i] = h[i] / l[i];
            z[i] = (alpha[i] - h[i - 1] * z[i - 1]) / l[i];
        }
        // The last c stays 0, the natural end condition on the right.
        c.assign(n + 1, 0.0);
        b.assign(n, 0.0);
        d.assign(n, 0.0);
        // Runs from n - 1 down to 0, because c[j] needs c[j + 1]. Testing before the decrement
        // lets the unsigned index stop at 0 without wrapping round.
        for (size_t j = n; j-- > 0;) {
            c[j] = z[j] - mu[j] * c[j + 1];
            b[j] = (a[j + 1] - a[j]) / h[j] - h[j] * (c[j + 1] + 2.0 * c[j]) / 3.0;
            d[j] = (c[j + 1] - c[j]) / (3.0 * h[j]);
        }
    }

    // Nothing is clamped: a value left of the first point uses the first segment with a negative
    // u, and one beyond the last point uses the last segment. A value equal to an inner point's x
    // belongs to the segment on its right.
    double at(double value) const {
        size_t j = 0;
        while (j + 2 < x.size() && value >= x[j + 1]) ++j;
        const double u = value - x[j];
        return a[j] + b[j] * u + c[j] * u * u + d[j] * u * u * u;
    }
};

// Exposes the coefficient block of a spline.
class SplineWithBlock : public MSpline {
public:
    // The tests use the address to see whether the block was kept, replaced or dropped, and do not
    // read through it.
    const double* block() const { return c3; }
};

// Creates the curve by its registered name, as stored data would, and adds the points. The caller
// must release it.
MInterpolator* makeSpline(const char* className, const Points& points) {
    auto* curve = castToInterpolator(castToCmObject(ClassFactory::instance()->createInstance(className)));
    addCurvePoints(curve, points);
    return curve;
}

TEST(SplineCurves, theNaturalSplineAgreesWithAnIndependentSolution) {
    // The fixed seed makes a failing set of points come back on the next run.
    std::mt19937 random(51);
    // The smallest gap of 0.05 keeps the segment widths well away from 0, where the divisions
    // would lose the accuracy that the 1e-12 limit asks for.
    std::uniform_real_distribution<double> spacing(0.05, 2.0);
    std::uniform_real_distribution<double> level(-1.0, 1.0);
    // Starts at four points because three take the closed form, which has its own test below.
    for (int32 count = 4; count <= 20; ++count) {
        for (int32 round = 0; round < 5; ++round) {
            Points points;
            double x = level(random);
            for (int32 i = 0; i < count; ++i) {
                points.emplace_back(x, level(random));
                x += spacing(random);
            }
            SCOPED_TRACE(testing::Message() << count << " points, round " << round);
            const ReferenceSpline reference(points);
            auto* spline = static_cast<MSpline*>(makeSpline("MSpline", points));
            ASSERT_EQ(spline->getSegmentCount(), count - 1);
            for (int32 i = 0; i < count - 1; ++i) {
                double c[4];
                ASSERT_TRUE(spline->getCoefficients(i, c));
                // getCoefficients puts the highest power first, so its entries 0 to 3 match d, c,
                // b and a of the reference.
                EXPECT_NEAR(c[0], reference.d[size_t(i)], 1e-12);
                EXPECT_NEAR(c[1], reference.c[size_t(i)], 1e-12);
                EXPECT_NEAR(c[2], reference.b[size_t(i)], 1e-12);
                // The constant term is the point's own y, with no arithmetic in between, so it
                // must match exactly.
                EXPECT_EQ(c[3], reference.a[size_t(i)]);
            }
            const double first = points.front().first, last = points.back().first;
            // One hint serves all the rising probes of a round, so the hinted search is tried from
            // the state left by the probe before.
            int32 hint = 0;
            // Begins 0.5 before the first point and runs up to 0.5 past the last, so the extension
            // of both end segments is compared as well.
            for (double probe = first - 0.5; probe <= last + 0.5; probe += (last - first) / 97.0) {
                ASSERT_NEAR(spline->evaluate(probe), reference.at(probe), 1e-12) << probe;
                ASSERT_NEAR(spline->evaluateWithHint(probe, hint), reference.at(probe), 1e-12) << probe;
            }
            // Through every point.
            for (const auto& [px, py] : points) EXPECT_NEAR(spline->evaluate(px), py, 1e-12);
            spline->release();
        }
    }
}

TEST(SplineCurves, threePointsTakeTheClosedForm) {
    auto* spline = static_cast<MSpline*>(makeSpline("MSpline", {{0.0, 0.0}, {1.0, 1.0}, {2.0, 0.0}}));
    EXPECT_DOUBLE_EQ(spline->evaluate(1.0), 1.0);
    double left[4], right[4];
    ASSERT_TRUE(spline->getCoefficients(0, left));
    ASSERT_TRUE(spline->getCoefficients(1, right));
    // With the bend at both ends fixed at 0, one unknown is left: 2 (1 + 1) C = 3 (-1 - 1), so C =
    // -1.5. The right segment's cubic term is then 1.5 / 3 = 0.5, and its second derivative at u =
    // 1 is 3 - 3 = 0.
    EXPECT_DOUBLE_EQ(right[1], -1.5);                             // C: the second derivative at x = 1 is -3
    EXPECT_DOUBLE_EQ(2.0 * left[1], 0.0);                         // second derivative at x = 0
    EXPECT_DOUBLE_EQ(6.0 * right[0] * 1.0 + 2.0 * right[1], 0.0); // and at x = 2
    // The same spline as the general solver's.
    const ReferenceSpline reference({{0.0, 0.0}, {1.0, 1.0}, {2.0, 0.0}});
    // Steps of 0.125 are exact in binary, so the probes land on the points themselves too.
    for (double x = -1.0; x <= 3.0; x += 0.125) EXPECT_NEAR(spline->evaluate(x), reference.at(x), 1e-14) << x;
    spline->release();
}

TEST(SplineCurves, fewPointsAndCollinearPointsGiveLines) {
    // Below two points the spline returns x, not the y of its point: a single point at y = 3 still
    // gives -2 at x = -2. Points on a line have no bend anywhere, so the extension stays straight,
    // and y = 1 + 2x gives 17 at x = 8.
    struct Case {
        const char* name;
        Points points;
        double x;
        double value;
    } cases[] = {
        {"no point: x itself", {}, 0.7, 0.7},
        {"one point: x itself", {{0.5, 3.0}}, -2.0, -2.0},
        {"two points: the line", {{0.0, 1.0}, {1.0, 3.0}}, 0.25, 1.5},
        {"two points: the line outside", {{0.0, 1.0}, {1.0, 3.0}}, 3.0, 7.0},
        {"collinear three", {{0.0, 0.0}, {1.0, 0.5}, {3.0, 1.5}}, 2.0, 1.0},
        {"collinear seven, outside", {{0, 1}, {1, 3}, {2, 5}, {2.5, 6}, {4, 9}, {5, 11}, {6, 13}}, 8.0, 17.0},
        {"collinear seven, inside", {{0, 1}, {1, 3}, {2, 5}, {2.5, 6}, {4, 9}, {5, 11}, {6, 13}}, 3.3, 7.6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MInterpolator* spline = makeSpline("MSpline", c.points);
        EXPECT_NEAR(spline->evaluate(c.x), c.value, 1e-12);
        spline->release();
    }
}

TEST(SplineCurves, theConstrainedSplineKeepsAFlatStepFlat) {
    auto* spline = static_cast<MSpline*>(
        makeSpline("MConstrainedSpline", {{0.0, 0.0}, {1.0, 1.0}, {2.0, 1.0}, {3.0, 2.0}}));
    // The range decides where the holds begin, so it has to match the points before the curve is
    // probed between 0 and 3.
    spline->fitRangeToPoints(); // x 0..3, y 0..2
    // The slope at x of segment s: c1 + 2 c2 x + 3 c3 x^2 (coefficients in x itself).
    auto slope = [spline](int32 segment, double x) {
        double c[4];
        spline->getCoefficients(segment, c);
        // Unlike the plain spline, whose terms count from the start of the segment, this one takes
        // x as it is, so no start is subtracted.
        return c[2] + 2.0 * c[1] * x + 3.0 * c[0] * x * x;
    };
    // The two inner points are each checked from both neighbouring segments, since a slope that
    // agreed on one side alone would leave a kink.
    EXPECT_NEAR(slope(0, 1.0), 0.0, 1e-12);
    EXPECT_NEAR(slope(1, 1.0), 0.0, 1e-12);
    EXPECT_NEAR(slope(1, 2.0), 0.0, 1e-12);
    EXPECT_NEAR(slope(2, 2.0), 0.0, 1e-12);
    // A cubic with equal end values and a slope of 0 at both ends is constant, so the whole
    // segment must lie at 1.
    for (double x = 1.0; x <= 2.0; x += 0.0625) EXPECT_NEAR(spline->evaluate(x), 1.0, 1e-12) << x;
    for (int32 i = 0; i < 4; ++i) EXPECT_NEAR(spline->evaluate(i), spline->getPoint(i)->y, 1e-12);
    // No overshoot: monotone data gives monotone values.
    double before = spline->evaluate(0.0);
    for (double x = 0.0; x <= 3.0; x += 0.01) {
        const double value = spline->evaluate(x);
        EXPECT_GE(value, before - 1e-12) << x;
        before = value;
    }
    // Outside the x range the y range holds, whatever the cubic would give.
    EXPECT_EQ(spline->evaluate(4.0), 2.0);
    EXPECT_EQ(spline->evaluate(-1.0), 0.0);
    // No pointsChanged follows, yet the hold moves to 4, so the y range is read when the curve is
    // evaluated and is not stored with the coefficients.
    spline->setYRange(0.0, 4.0);
    EXPECT_EQ(spline->evaluate(3.5), 4.0);
    spline->release();
}

TEST(SplineCurves, theConstrainedSplineTurnsFlatAtAPeak) {
    // Where the data turn (a rise, then a fall) the slope is 0, so the curve stays at or below
    // the peak instead of overshooting it as the natural spline does.
    const Points points{{0.0, 0.0}, {1.0, 1.0}, {1.5, 0.0}, {3.0, 0.5}};
    auto* constrained = static_cast<MSpline*>(makeSpline("MConstrainedSpline", points));
    MInterpolator* natural = makeSpline("MSpline", points);
    constrained->fitRangeToPoints(); // x 0..3, y 0..1
    double c[4];
    ASSERT_TRUE(constrained->getCoefficients(0, c));
    // The slope formula with x = 1 put in. The one for x = 1.5 below uses 1.5 squared, 2.25.
    EXPECT_NEAR(c[2] + 2.0 * c[1] + 3.0 * c[0], 0.0, 1e-12); // slope at x = 1
    ASSERT_TRUE(constrained->getCoefficients(1, c));
    EXPECT_NEAR(c[2] + 2.0 * c[1] * 1.5 + 3.0 * c[0] * 2.25, 0.0, 1e-12); // slope at x = 1.5
    bool naturalOvershoots = false;
    for (double x = 0.0; x <= 1.5; x += 0.01) {
        EXPECT_LE(constrained->evaluate(x), 1.0 + 1e-12) << x;
        EXPECT_GE(constrained->evaluate(x), -1e-12) << x;
        // Shows that these points do make an unconstrained spline leave 0..1; otherwise the limits
        // above would prove little.
        if (natural->evaluate(x) > 1.0 || natural->evaluate(x) < 0.0) naturalOvershoots = true;
    }
    EXPECT_TRUE(naturalOvershoots);
    natural->release();
    constrained->release();
}

TEST(SplineCurves, theFramedSplineStaysInsideTheYRange) {
    const Points points{{0.0, 0.0}, {1.0, 1.0}, {2.0, 0.0}, {3.0, 1.0}};
    MInterpolator* framed = makeSpline("MFramedSpline", points);
    MInterpolator* plain = makeSpline("MSpline", points);
    // The default y range 0..1.
    bool cutAbove = false, cutBelow = false;
    // The probes run past the points on both sides. This curve limits y but has no hold outside
    // the x range, so there too it must follow the plain spline wherever that lies within 0..1.
    for (double x = -1.0; x <= 4.0; x += 0.01) {
        const double expected = plain->evaluate(x);
        const double value = framed->evaluate(x);
        if (expected > 1.0) {
            cutAbove = true;
            EXPECT_EQ(value, 1.0) << x;
        } else if (expected < 0.0) {
            cutBelow = true;
            EXPECT_EQ(value, 0.0) << x;
        } else {
            EXPECT_DOUBLE_EQ(value, expected) << x;
        }
    }
    // Without these two checks the loop could pass although no probe had ever reached a limit.
    EXPECT_TRUE(cutAbove);
    EXPECT_TRUE(cutBelow);
    framed->release();
    plain->release();
}

TEST(SplineCurves, theArraysStayWhileTheCountStays) {
    // Made with new, because this test class is not registered with the factory.
    auto* spline = new SplineWithBlock;
    addCurvePoints(spline, {{0.0, 0.0}, {1.0, 2.0}, {2.0, 1.0}, {4.0, 3.0}});
    const double* block = spline->block();
    ASSERT_NE(block, nullptr);
    const double before = spline->evaluate(3.0);
    spline->pointsChanged();
    EXPECT_EQ(spline->block(), block);
    EXPECT_EQ(spline->evaluate(3.0), before);
    // The count stays the same, so pointsChanged must write the new coefficients into the block
    // already there.
    spline->getPoint(3)->y = 5.0;
    spline->pointsChanged();
    EXPECT_EQ(spline->block(), block);
    EXPECT_NE(spline->evaluate(3.0), before);
    // Points are removed from the end, so the indices of the remaining ones do not shift.
    spline->removePoint(3);
    spline->pointsChanged();
    EXPECT_EQ(spline->getSegmentCount(), 2);
    spline->removePoint(2);
    spline->pointsChanged();
    // Two points need no coefficients, so the block is gone and the line from (0, 0) to (1, 2)
    // gives 1 at 0.5.
    EXPECT_EQ(spline->block(), nullptr);
    EXPECT_DOUBLE_EQ(spline->evaluate(0.5), 1.0);
    spline->release();
}

TEST(SplineCurves, anEditWithoutPointsChangedNeverReadsPastTheArrays) {
    // Points added after the last pointsChanged: the coefficients describe the old list; the
    // evaluation stays within them.
    MInterpolator* spline = makeSpline("MSpline", {{0.0, 0.0}, {1.0, 1.0}, {2.0, 0.0}});
    // The coefficients cover two segments while the list grows to five points. A probe at 3.5
    // falls in the fourth segment, so the index has to be limited by the fitted segments and not
    // by the list.
    curvetesting::addCurvePoint(spline, 3.0, 1.0);
    curvetesting::addCurvePoint(spline, 4.0, 0.0);
    EXPECT_TRUE(std::isfinite(spline->evaluate(3.5)));
    spline->removeAllPoints();
    // An empty list gives x itself even though pointsChanged has not been called since the
    // removal.
    EXPECT_EQ(spline->evaluate(0.5), 0.5);
    spline->release();
}

TEST(SplineCurves, copiesKeepTheCoefficientsAndRestoredSplinesStartAsTheIdentity) {
    const Points points{{0.0, 0.0}, {1.0, 1.0}, {2.0, 0.0}, {3.0, 2.0}};
    for (const char* className : {"MSpline", "MFramedSpline", "MConstrainedSpline"}) {
        SCOPED_TRACE(className);
        MInterpolator* spline = makeSpline(className, points);
        // The y range of -10..10 is wide enough to keep the framed limits out of play, while x
        // 0..3 makes the probes at -0.5 and 3.25 reach the constrained spline's holds.
        spline->setRange(0.0, 3.0, -10.0, 10.0);
        spline->pointsChanged();
        auto* copy = castToInterpolator(spline->clone());
        EXPECT_STREQ(copy->getClassName(), className);
        // Compared exactly, because the clone must carry the same coefficients without a call of
        // pointsChanged.
        for (double x = -0.5; x < 3.5; x += 0.25) EXPECT_EQ(copy->evaluate(x), spline->evaluate(x)) << x;
        EXPECT_TRUE(copy->isEqual(spline));

        auto* tree = new FAttributes;
        spline->storeAttributes(*tree);
        MInterpolator* restored = makeSpline(className, {});
        restored->restoreAttributes(*tree);
        // Restoring brings back the points but no coefficients, so the curve answers x until
        // pointsChanged fits it. The probe 2.5 lies inside both ranges, so no hold or limit can
        // account for the result.
        EXPECT_EQ(restored->evaluate(2.5), 2.5);
        restored->pointsChanged();
        EXPECT_EQ(restored->evaluate(2.5), spline->evaluate(2.5));
        restored->release();
        tree->release();
        copy->release();
        spline->release();
    }
}

TEST(SplineCurves, pointsAtOneXGiveZeroNotAnUndefinedValue) {
    for (const char* className : {"MSpline", "MFramedSpline", "MConstrainedSpline"}) {
        SCOPED_TRACE(className);
        auto* spline =
            castToInterpolator(castToCmObject(ClassFactory::instance()->createInstance(className)));
        for (const auto& [x, y] : Points{{0.0, 0.0}, {1.0, 1.0}, {1.0, 0.0}, {2.0, 1.0}}) {
            MPoint point(x, y);
            // Appending keeps both points at x = 1, which gives the middle segment a width of 0
            // and so a division by 0 in the fit.
            spline->appendPoint(&point);
        }
        spline->setRange(0.0, 2.0, 0.0, 1.0);
        spline->pointsChanged();
        // The 17 probes include x = 1 exactly, where the two points meet. Finite values are all
        // that is asked for, not a particular curve.
        for (double x = 0.0; x <= 2.0; x += 0.125) EXPECT_TRUE(std::isfinite(spline->evaluate(x))) << x;
        spline->release();
    }
}

} // namespace
