// The EQ curve provider: its ranges, the grid its curve is computed on, the filter kinds by band
// and type, the limit at half the rate, the band handles, and when it tells its views to redraw.
#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/objects/updatehandler.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/mixer/processors/components/eqcomponent.h"
#include "sequencer/mixer/processors/components/processorcomponents.h"
#include "sequencer/mixer/processors/pluxctrleq.h"
#include "sequencer/mixer/processors/views/eqcurveprovider.h"
#include "sequencer/ui/values/uvalue.h"
#include "sequencer/ui/window/core/imainloop.h"
#include "tests/support/plugins/fedeffect.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace ProcessorComponents;

namespace {

// A dependent that counts the change messages it hears.
class CurveWatcher : public CmObject {
public:
    void notify(CmObject*, int32 message) override {
        // Other messages are ignored, so the count stands for redraw requests alone.
        if (message == UValue::kChanged) changes++;
    }
    int32 changes = 0;
};

// The EQ with its operator at a rate of the test's.
class RatedEq : public PluxCtrlEQ {
public:
    // The component is loaded in this body because the base part and rate are complete by then. A
    // virtual call made from here reaches makeEngineOperator below, while one made in the base
    // constructor would not.
    explicit RatedEq(double rate) : PluxCtrlEQ(nullptr, false), rate(rate) { loadComponent(); }
    const double rate;

protected:
    PluxOpEffect* makeEngineOperator() override { return new fedeffect::FedEffect(256, rate); }
};

class EqCurveProviderTest : public ::testing::Test {
protected:
    void SetUp() override { UpdateHandler::instance(true); }
    void TearDown() override { UpdateHandler::instance(true)->deliverDeferedChanges(nullptr); }

    // Switches a band on and sets its other four controls. Controls take normalized values, so
    // type, gain and frequency are converted here, while q is passed on as it is and must already
    // lie in 0 to 1. A failed assertion leaves only this helper, not the calling test.
    static void setBand(PluxCtrlEQ& eq, int32 b, int32 type, double gainDb, double q, double hz) {
        ASSERT_TRUE(eq.setControl(PluxCtrlEQ::kOnControl + b, 1., true));
        const int32 types = eqTypeCount(b);
        // The type index is spread over 0 to 1: with 8 types, type 1 becomes 1/7. A band with a
        // single type gets 0, which avoids dividing by zero.
        ASSERT_TRUE(
            eq.setControl(PluxCtrlEQ::kTypeControl + b, types > 1 ? double(type) / (types - 1) : 0., true));
        // Maps -24 to 24 dB onto 0 to 1: 6 dB gives 6 / 48 + 0.5 = 0.625, and 0 dB gives 0.5.
        ASSERT_TRUE(eq.setControl(PluxCtrlEQ::kGainControl + b, gainDb / 48. + 0.5, true));
        ASSERT_TRUE(eq.setControl(PluxCtrlEQ::kQControl + b, q, true));
        ASSERT_TRUE(eq.setControl(PluxCtrlEQ::kFrequencyControl + b, eqFrequencyToNormalized(hz), true));
    }
};

TEST_F(EqCurveProviderTest, theRangesAndTheBandSpans) {
    auto* provider = new EqCurveProvider;
    float low = 0.f, high = 0.f;
    struct Range {
        const char* what;
        // A pointer to a member function lets one loop check all three getters, which share a
        // signature.
        tresult (EqCurveProvider::*get)(float&, float&);
        float low, high;
    };
    for (const Range& r : {Range{"gain", &EqCurveProvider::getGainRange, -24.f, 24.f},
                           Range{"frequency", &EqCurveProvider::getFrequencyRange, 20.f, 20000.f},
                           Range{"Q", &EqCurveProvider::getQRange, 0.3f, 12.f}}) {
        EXPECT_EQ((provider->*r.get)(low, high), kResultOk) << r.what;
        EXPECT_EQ(low, r.low) << r.what;
        EXPECT_EQ(high, r.high) << r.what;
    }
    struct Span {
        int32 band;
        tresult result;
        float low, high;
    };
    // The spans join without gaps, each starting where the one before it ends, and together cover
    // 0 to 20000 Hz. Bands 4 and -1 do not exist: the call fails and must leave both outputs
    // alone.
    for (const Span& s : {Span{0, kResultOk, 0.f, 500.f}, Span{1, kResultOk, 500.f, 5000.f},
                          Span{2, kResultOk, 5000.f, 10000.f}, Span{3, kResultOk, 10000.f, 20000.f},
                          Span{4, kResultFalse, -1.f, -1.f}, Span{-1, kResultFalse, -1.f, -1.f}}) {
        // Reset for each row, so that a value left by the previous band cannot pass for an answer,
        // and an untouched output shows as -1.
        low = high = -1.f;
        EXPECT_EQ(provider->getBandFrequencyRange(s.band, low, high), s.result) << s.band;
        EXPECT_EQ(low, s.low) << s.band;
        EXPECT_EQ(high, s.high) << s.band;
    }
    int32 count = 0;
    EXPECT_EQ(provider->getBandCount(count), kResultOk);
    EXPECT_EQ(count, 4);
    // The point count starts at 256 and later follows the count last asked of getCurve.
    // adjustPointCount accepts 97 as it is, so the count need not be a power of two.
    EXPECT_EQ(provider->getPointCount(count), kResultOk);
    EXPECT_EQ(count, 256) << "before the first request";
    EXPECT_EQ(provider->adjustPointCount(97, count), kResultOk);
    EXPECT_EQ(count, 97);
    EXPECT_EQ(provider->reserved1(), kResultFalse);
    EXPECT_EQ(provider->reserved2(), kResultFalse);
    std::vector<float> values(8);
    EXPECT_EQ(provider->getCurve(8, values.data()), kResultFalse) << "an unbound provider has no curve";
    provider->release();
}

TEST_F(EqCurveProviderTest, theFilterKindOfEachBandAndType) {
    struct Row {
        int32 band;
        std::vector<int32> kinds;
    };
    // The position in a row is the type index, and its meaning depends on the band: type 1 is kind
    // 3 in band 0, kind 8 in bands 1 and 2, and kind 2 in band 3.
    const Row rows[] = {
        {0, {1, 3, 4, 6, 8, 12, 13, 14}}, {1, {1, 8}}, {2, {1, 8}}, {3, {1, 2, 5, 7, 8, 9, 10, 11}}};
    for (const Row& r : rows) {
        for (size_t t = 0; t < r.kinds.size(); t++)
            EXPECT_EQ(EqCurveProvider::filterKind(r.band, int32(t)), r.kinds[t]);
        // The row's size is the first index past its end. Kind 0 is the answer for any type or
        // band that does not exist, so no valid row contains it.
        EXPECT_EQ(EqCurveProvider::filterKind(r.band, int32(r.kinds.size())), 0) << "past the band's types";
        EXPECT_EQ(EqCurveProvider::filterKind(r.band, -1), 0);
    }
    EXPECT_EQ(EqCurveProvider::filterKind(1, 5), 0);
    EXPECT_EQ(EqCurveProvider::filterKind(4, 0), 0);
}

TEST_F(EqCurveProviderTest, theCurveIsFlatWithEveryBandOffAndTheGridRunsFrom20HzTo20kHz) {
    auto* eq = new PluxCtrlEQ;
    auto* provider = new EqCurveProvider(eq);
    // A single point is the edge case, since its grid has no last point apart from the first.
    for (int32 count : {1, 2, 31, 256}) {
        // Filled with 5 so that the zeros checked below must have been written by getCurve.
        std::vector<float> values(size_t(count), 5.f);
        EXPECT_EQ(provider->getCurve(count, values.data()), kResultOk);
        for (float v : values) EXPECT_EQ(v, 0.f) << count << " points";
        int32 reported = 0;
        // getCurve also records the requested count, which getPointCount then reports in place of
        // the initial 256.
        provider->getPointCount(reported);
        EXPECT_EQ(reported, count);
    }
    EXPECT_EQ(provider->getCurve(4, nullptr), kResultFalse);
    EXPECT_DOUBLE_EQ(EqCurveProvider::gridFrequency(0, 31), 20.);
    EXPECT_NEAR(EqCurveProvider::gridFrequency(30, 31), 20000., 1e-6);
    // The grid is logarithmic: index 15 of 0 to 30 is the middle, and lies at the geometric mean
    // of the ends, about 632 Hz, not at their average of 10010 Hz.
    EXPECT_NEAR(EqCurveProvider::gridFrequency(15, 31), std::sqrt(20. * 20000.), 1e-6);
    provider->release();
    eq->release();
}

// The curve is the product of the bands' responses: in dB / 24 the sum of the band curves.
TEST_F(EqCurveProviderTest, theCurveSumsTheBandCurves) {
    auto* eq = new PluxCtrlEQ;
    // Two bands are set and the other two stay off, so the sum below also covers bands that add
    // nothing.
    setBand(*eq, 0, 1, 6., 0.5, 80.);
    setBand(*eq, 2, 0, -9., 0.2, 3000.);
    auto* provider = new EqCurveProvider(eq);
    // The check at the bell's centre needs the grid point nearest 3000 Hz: ln(150) / ln(1000) * 63
    // is about 45.7, which rounds to 46. That point lies near 3100 Hz, slightly off the centre,
    // hence the wide tolerance of 0.6 dB.
    constexpr int32 kCount = 64;
    std::vector<float> whole(kCount), sum(kCount, 0.f), one(kCount);
    ASSERT_EQ(provider->getCurve(kCount, whole.data()), kResultOk);
    for (int32 b = 0; b < 4; b++) {
        // A band that is off still returns kResultOk with a curve, unlike band 4, which does not
        // exist and fails.
        ASSERT_EQ(provider->getBandCurve(b, kCount, one.data()), kResultOk);
        for (int32 i = 0; i < kCount; i++) sum[size_t(i)] += one[size_t(i)];
    }
    for (int32 i = 0; i < kCount; i++) EXPECT_NEAR(whole[size_t(i)], sum[size_t(i)], 1e-5) << i;
    EXPECT_EQ(provider->getBandCurve(4, kCount, one.data()), kResultFalse);
    // At the bell's centre: -9 dB, that is -9 / 24.
    EXPECT_NEAR(whole[size_t(std::lround(std::log(3000. / 20.) / std::log(1000.) * (kCount - 1)))] * 24.f,
                -9.f, 0.6f);
    provider->release();
    eq->release();
}

TEST_F(EqCurveProviderTest, aBandAboveHalfTheRateIsComputedAtHalfTheRateAndItsHandleStays) {
    // At a rate of 32000 the limit is 16000 Hz, which falls inside the span of band 3, so the band
    // can be set on either side of it.
    auto* eq = new RatedEq(32000.);
    auto* provider = new EqCurveProvider(eq);
    constexpr int32 kCount = 48;
    setBand(*eq, 3, 0, 12., 0.5, 16000.);
    std::vector<float> atHalf(kCount), above(kCount);
    // The reference curve, with the band exactly at half the rate. Setting 19000 Hz afterwards
    // must give the same curve point by point.
    ASSERT_EQ(provider->getCurve(kCount, atHalf.data()), kResultOk);
    setBand(*eq, 3, 0, 12., 0.5, 19000.);
    ASSERT_EQ(provider->getCurve(kCount, above.data()), kResultOk);
    for (int32 i = 0; i < kCount; i++) EXPECT_FLOAT_EQ(above[size_t(i)], atHalf[size_t(i)]) << i;
    float frequency = 0.f, gain = 0.f;
    // Only the computation is limited. The position comes from the stored control, so the handle
    // does not jump back to 16000 Hz.
    ASSERT_EQ(provider->getBandPosition(3, frequency, gain), kResultOk);
    EXPECT_FLOAT_EQ(frequency, 19000.f) << "the handle keeps the stored frequency";
    EXPECT_NEAR(gain, 12.f, 1e-3f);
    provider->release();
    eq->release();
}

TEST_F(EqCurveProviderTest, aHandleIsPlacedOnlyForABandThatIsOn) {
    auto* eq = new PluxCtrlEQ;
    setBand(*eq, 1, 0, -6., 0.5, 700.);
    auto* provider = new EqCurveProvider(eq);
    struct Case {
        int32 band;
        tresult result;
        float frequency, gain;
    };
    // Band 0 exists but is off, band 4 does not exist: both fail alike and leave the outputs at
    // the -1 set before the call.
    for (const Case& c : {Case{1, kResultOk, 700.f, -6.f}, Case{0, kResultFalse, -1.f, -1.f},
                          Case{4, kResultFalse, -1.f, -1.f}}) {
        float frequency = -1.f, gain = -1.f;
        EXPECT_EQ(provider->getBandPosition(c.band, frequency, gain), c.result) << c.band;
        // The frequency has been through its normalized form and back, so it is compared within
        // half a hertz.
        EXPECT_NEAR(frequency, c.frequency, 0.5f) << c.band;
        EXPECT_NEAR(gain, c.gain, 1e-3f) << c.band;
    }
    provider->release();
    eq->release();
}

TEST_F(EqCurveProviderTest, aChangeIsAnnouncedOncePerIdleStepAndTheEqsEndUnbinds) {
    auto* eq = new PluxCtrlEQ;
    auto* provider = new EqCurveProvider(eq);
    auto* watcher = new CurveWatcher;
    provider->addDependent(watcher);
    auto* idle = new FMessage(IMainLoop::kIdleMessage);
    auto* other = new FMessage("Other");
    // A message the provider does not know returns 0. The idle message returns 1 even when there
    // is nothing to announce.
    EXPECT_EQ(provider->handleMessage(other), 0);
    EXPECT_EQ(provider->handleMessage(idle), 1);
    EXPECT_EQ(watcher->changes, 0) << "nothing changed";
    setBand(*eq, 0, 0, 3., 0.5, 120.);
    // Changes to the EQ's values are deferred, so they are delivered here before the provider is
    // asked whether it is dirty. That only marks it; the watcher hears nothing until the next idle
    // message.
    UpdateHandler::instance(true)->deliverDeferedChanges(nullptr);
    EXPECT_TRUE(provider->isDirty());
    // The first idle message announces the change and clears the mark, the second finds nothing to
    // do. The five controls written by setBand thus reach the watcher as one change.
    provider->handleMessage(idle);
    provider->handleMessage(idle);
    EXPECT_EQ(watcher->changes, 1);
    EXPECT_FALSE(provider->isDirty());

    // The provider outlives its EQ: it lets go of it and reports no curve.
    eq->release();
    UpdateHandler::instance(true)->deliverDeferedChanges(nullptr);
    EXPECT_EQ(provider->getController(), nullptr);
    std::vector<float> values(4);
    EXPECT_EQ(provider->getCurve(4, values.data()), kResultFalse);
    // The watcher is taken off the provider before its release, because the provider lives on for
    // a few more lines.
    provider->removeDependent(watcher);
    watcher->release();
    idle->release();
    other->release();
    provider->release();
}

TEST_F(EqCurveProviderTest, theEqHandsOutABoundProviderForEitherId) {
    auto* eq = new PluxCtrlEQ;
    // Both ids must lead to the same interface, so a caller asking by either one gets a provider
    // bound to this EQ.
    for (const TUID* iid : {&IEqCurve::iid, &IEqCurve::iid2}) {
        IEqCurve* curve = nullptr;
        // A successful query hands over a reference, which the release at the end of the loop
        // gives back.
        ASSERT_EQ(eq->queryInterface(*iid, reinterpret_cast<void**>(&curve)), kResultOk);
        ASSERT_NE(curve, nullptr);
        auto* provider = static_cast<EqCurveProvider*>(curve);
        EXPECT_EQ(provider->getController(), eq);
        curve->release();
    }
    eq->release();
}

// The class factory makes a provider by either id of the interface: unbound, it answers its
// ranges but draws no curve and places no handle.
TEST_F(EqCurveProviderTest, theClassFactoryMakesAnUnboundProviderForEitherId) {
    ClassFactory* factory = ClassFactory::instance();
    ASSERT_NE(factory, nullptr);
    for (const TUID* iid : {&IEqCurve::iid, &IEqCurve::iid2}) {
        // The factory returns a reference of its own and the query below adds a second one, so
        // both made and curve are released at the end.
        FUnknown* made = factory->createInstance(*iid);
        ASSERT_NE(made, nullptr);
        IEqCurve* curve = nullptr;
        ASSERT_EQ(made->queryInterface(IEqCurve::iid, reinterpret_cast<void**>(&curve)), kResultOk);
        ASSERT_NE(curve, nullptr);
        // No EQ is attached, which is why the fixed answers, 256 points and 4 bands, still work
        // while curves and positions fail.
        EXPECT_EQ(static_cast<EqCurveProvider*>(curve)->getController(), nullptr);
        int32 count = 0, bands = 0;
        EXPECT_EQ(curve->getPointCount(count), kResultOk);
        EXPECT_EQ(count, 256);
        EXPECT_EQ(curve->getBandCount(bands), kResultOk);
        EXPECT_EQ(bands, 4);
        std::vector<float> values(8, 0.5f);
        EXPECT_EQ(curve->getCurve(8, values.data()), kResultFalse);
        EXPECT_EQ(curve->getBandCurve(0, 8, values.data()), kResultFalse);
        float hz = 0.f, db = 0.f;
        EXPECT_EQ(curve->getBandPosition(0, hz, db), kResultFalse);
        curve->release();
        made->release();
    }
}

} // namespace
