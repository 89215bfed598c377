// The channel's input filter as a controller device over the input filter component: its six
// published names and tags, the gain as the channel's linear factor, the quiet reset, the
// direct-monitoring node's gain and copies.
#include "sequencer/audio/device/pluxdirectmonitoring.h"
#include "sequencer/audio/device/pluxdirectmonitoringroot.h"
#include "sequencer/base/objects/updatehandler.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/mixer/processors/pluxctrlinputfilter.h"
#include "sequencer/mixer/slots/aslotfolder.h"
#include "sequencer/mixer/slots/pmixergroup.h"
#include "sequencer/plugins/device/pluxparamvalue.h"
#include "sequencer/ui/values/uvalueproxy.h"
#include "tests/support/ui/observerrecorder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

class InputFilterTest : public ::testing::Test {
protected:
    void SetUp() override {
        UpdateHandler::instance(true);
        filter = new PluxCtrlInputFilter;
        ASSERT_TRUE(filter->isLoaded()) << "the component is made by class id";
    }
    void TearDown() override {
        filter->release();
        UpdateHandler::instance(true)->deliverDeferedChanges(nullptr);
    }
    double normalized(int32 tag) {
        auto* value = static_cast<PluxParamValue*>(filter->getParameterValue(tag));
        return value ? value->getNormalizedValue() : -1.;
    }
    void setNormalized(int32 tag, double n) {
        auto* value = static_cast<PluxParamValue*>(filter->getParameterValue(tag));
        ASSERT_NE(value, nullptr) << tag;
        value->setNormalizedValue(n);
    }
    double gainDb() {
        return filter->normalizedToPlain(PluxCtrlInputFilter::kTagInputGain, normalized(4201));
    }

    PluxCtrlInputFilter* filter = nullptr;
};

TEST_F(InputFilterTest, theSixControlsArePublishedByNameAndTag) {
    const struct {
        const char8* name;
        int32 tag;
    } cases[] = {
        {"inputGain", 4201},  {"inputPhase", 4202}, {"lowCutOn", 4203},
        {"lowCutFreq", 4204}, {"highCutOn", 4205},  {"highCutFreq", 4206},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        UValue* value = filter->findValue(c.name);
        ASSERT_NE(value, nullptr);
        EXPECT_EQ(value, filter->getParameterValue(c.tag));
        EXPECT_EQ(value->getTag(), c.tag);
    }
    EXPECT_EQ(filter->getGainProxy()->getTarget(), filter->getParameterValue(4201));
    EXPECT_EQ(filter->getPhaseProxy()->getTarget(), filter->getParameterValue(4202));
    EXPECT_FALSE(filter->isParameterAutomatable(4201)) << "the channel's trim is not automated";
    EXPECT_TRUE(filter->isParameterAutomatable(4202));
    EXPECT_STREQ(filter->getName(), "InputFilter");
    EXPECT_TRUE(filter->isOn());
}

TEST_F(InputFilterTest, parameterKeysNameTheGainAndThePhase) {
    const struct {
        const char8* name;
        int32 tag;
        bool expected;
    } cases[] = {
        {"subVolume", 4201, true},   {"subVolume", 4202, false},  {"inputPhase", 4202, true},
        {"inputPhase", 4201, false}, {"inputFilter", 4203, true}, {"inputFilter", 4201, true},
        {"comp", 4201, false},       {nullptr, 4201, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PluxCtrlInputFilter::hasParameterKey(c.name, c.tag), c.expected)
            << (c.name ? c.name : "(null)") << " " << c.tag;
}

// The factor the channel sets goes through the gain's dB range: -48 dB and below (or no number)
// is normalized 0, and the factor read back is the one the gain holds.
TEST_F(InputFilterTest, theGainFactorRoundTripsThroughTheParameter) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float infinity = std::numeric_limits<float>::infinity();
    const struct Case {
        const char* what;
        float factor;
        double normalized; // what the gain holds after setInputGainFactor
        float readBack;    // getInputGainFactor then
        float quantized;   // quantizeInputGainFactor of the factor
    } cases[] = {
        {"unity is 0 dB", 1.f, 0.5, 1.f, 1.f},
        {"-60 dB lies below the range", 0.001f, 0., 0.00398107f, 0.f},
        {"+6 dB", 2.f, 0.5 + 20. * std::log10(2.) / 96., 2.f, 2.f},
        {"-48 dB is the minimum itself", 0.00398107f, 0., 0.00398107f, 0.f},
        {"+48 dB is the maximum", 251.18864f, 1., 251.18864f, 251.18864f},
        {"above the range: the maximum", 1000.f, 1., 251.18864f, 251.18864f},
        {"zero", 0.f, 0., 0.00398107f, 0.f},
        {"a negative factor", -1.f, 0., 0.00398107f, 0.f},
        {"no number", nan, 0., 0.00398107f, 0.f},
        {"infinity: the maximum", infinity, 1., 251.18864f, 251.18864f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        filter->setInputGainFactor(1.f);
        filter->setInputGainFactor(c.factor);
        EXPECT_NEAR(normalized(4201), c.normalized, 1e-6);
        EXPECT_NEAR(filter->getInputGainFactor(), c.readBack, c.readBack * 1e-5f);
        EXPECT_NEAR(filter->quantizeInputGainFactor(c.factor), c.quantized, c.quantized * 1e-5f);
    }
    // The read factor is 10^(g * 0.05) of the plain gain.
    setNormalized(4201, 0.75);
    EXPECT_NEAR(gainDb(), 24., 1e-9);
    EXPECT_FLOAT_EQ(filter->getInputGainFactor(), float(std::pow(10., 24. * double(0.05f))));
}

TEST_F(InputFilterTest, thePhaseIsSetAndReadAsAnEdit) {
    ObserverRecorder observer;
    ASSERT_TRUE(publishApplicationObserver(&observer));
    filter->setInputPhase(true);
    EXPECT_TRUE(filter->isInputPhaseInverted());
    EXPECT_EQ(normalized(4202), 1.);
    filter->setInputPhase(false);
    EXPECT_FALSE(filter->isInputPhaseInverted());
    EXPECT_EQ(observer.values.size(), 2u) << "each set is reported as an edit";
    withdrawApplicationObserver(&observer);
}

TEST_F(InputFilterTest, resetToDefaultsReportsNothingWhileItRuns) {
    setNormalized(4201, 0.9);
    setNormalized(4202, 1.);
    setNormalized(4203, 1.);
    setNormalized(4204, 0.6);
    setNormalized(4205, 1.);
    setNormalized(4206, 0.2);
    ObserverRecorder observer;
    ASSERT_TRUE(publishApplicationObserver(&observer));
    filter->resetToDefaults();
    EXPECT_TRUE(observer.values.empty());
    EXPECT_FALSE(UValue::isEditReportSuppressed()) << "the reports are on again afterwards";
    withdrawApplicationObserver(&observer);
    const struct {
        int32 tag;
        double normalized;
    } defaults[] = {{4201, 0.5}, {4202, 0.}, {4203, 0.}, {4204, 0.}, {4205, 0.}, {4206, 1.}};
    for (const auto& d : defaults) EXPECT_EQ(normalized(d.tag), d.normalized) << d.tag;
    EXPECT_FLOAT_EQ(filter->getInputGainFactor(), 1.f);
}

// The node follows gain, phase and bypass: 1.0 while bypassed whatever the gain and phase,
// -1.0 with the phase inverted at 0 dB.
TEST_F(InputFilterTest, theDirectMonitoringNodeFollowsGainPhaseAndBypass) {
    auto* root = new PluxDirectMonitoringRoot;
    filter->createDirectMonitoringNode(*root);
    PluxDirectMonitoringGainNode* node = filter->getDirectMonitoringNode();
    ASSERT_NE(node, nullptr);
    EXPECT_TRUE(root->hasNode(node));
    // The device's "bypass" switch, as the channel strip's button sets it.
    UValue* bypass = filter->findValue("bypass");
    ASSERT_NE(bypass, nullptr);
    const struct Case {
        const char* what;
        float factor;
        bool inverted;
        bool bypassed;
        float gain;
    } cases[] = {
        {"0 dB", 1.f, false, false, 1.f},
        {"0 dB inverted", 1.f, true, false, -1.f},
        {"+6 dB inverted", 2.f, true, false, -2.f},
        {"bypassed inverted at +6 dB", 2.f, true, true, 1.f},
        {"bypassed at -48 dB", 0.f, false, true, 1.f},
        {"-48 dB", 0.f, false, false, 0.00398107f},
        {"bypass off again: the gain inverted", 2.f, true, false, -2.f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        filter->setInputGainFactor(c.factor);
        filter->setInputPhase(c.inverted);
        // The switch comes last: its change alone updates the node.
        bypass->setValueWith(c.bypassed ? 1 : 0, true);
        EXPECT_NEAR(node->getGain(), c.gain, std::fabs(c.gain) * 1e-5f);
    }
    filter->removeDirectMonitoringNode(root);
    EXPECT_EQ(filter->getDirectMonitoringNode(), nullptr);
    EXPECT_EQ(root->countNodes(), 0);
    root->release();
}

TEST_F(InputFilterTest, aCloneCopiesTheValuesAndHoldsNoNode) {
    auto* root = new PluxDirectMonitoringRoot;
    filter->createDirectMonitoringNode(*root);
    filter->setInputGainFactor(2.f);
    auto* copy = static_cast<PluxCtrlInputFilter*>(filter->clone());
    EXPECT_EQ(copy->getDirectMonitoringNode(), nullptr);
    EXPECT_FLOAT_EQ(copy->getInputGainFactor(), filter->getInputGainFactor());
    EXPECT_EQ(copy->getGainProxy()->getTarget(), filter->getGainProxy()->getTarget());
    copy->release();
    // The original's node is untouched by the copy's end and released once, by its owner.
    ASSERT_NE(filter->getDirectMonitoringNode(), nullptr);
    EXPECT_TRUE(root->hasNode(filter->getDirectMonitoringNode()));
    filter->removeDirectMonitoringNode(root);
    root->release();
}

// A drop of the filter itself or of another kind of device does nothing and is answered as
// handled (a drop of another filter's settings is heard on the signal road,
// inputfilter_road_test.cpp, where the settings have reached the component).
TEST_F(InputFilterTest, aSectionDropFromAnythingButAnotherFilterDoesNothing) {
    filter->setInputGainFactor(2.f);
    for (CmObject* stranger : {static_cast<CmObject*>(filter), static_cast<CmObject*>(new UValue)}) {
        auto* message = new FMessage(ASlotFolder::kSectionDropMessage);
        message->setObject(ASlotFolder::kSourceDeviceAttribute, stranger, 2);
        EXPECT_EQ(filter->handleMessage(message), 1);
        message->release();
        EXPECT_NEAR(filter->getInputGainFactor(), 2.f, 1e-5f);
        EXPECT_EQ(filter->getBypassValue()->getNormalizedValue(), 0.);
        if (stranger != filter) stranger->release();
    }
}

} // namespace

namespace {

// Grouped channels link the input gain with their volumes and the cuts with their EQs, and never
// the phase.
TEST_F(InputFilterTest, groupedChannelsLinkTheGainAsVolumeTheCutsAsEqAndNotThePhase) {
    struct Case {
        int32 tag;
        const char8* category; // null: not linked
    };
    const Case cases[] = {
        {PluxCtrlInputFilter::kTagInputGain, PMixerGroup::kVolume},
        {PluxCtrlInputFilter::kTagInputPhase, nullptr},
        {PluxCtrlInputFilter::kTagLowCutOn, PMixerGroup::kEq},
        {PluxCtrlInputFilter::kTagHighCutFreq, PMixerGroup::kEq},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        const char8* category = PMixerGroup::linkCategoryOf(filter, c.tag);
        EXPECT_STREQ(category ? category : "(none)", c.category ? c.category : "(none)");
    }
}

} // namespace
