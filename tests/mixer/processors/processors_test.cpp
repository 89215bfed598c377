// The built-in channel processors: their parameters by name and tag, the operator they hold,
// clones, and the panner's settings and kind.
#include "sequencer/audio/graph/operators/pluxoperator.h"
#include "sequencer/audio/streams/aspeakerarrangement.h"
#include "sequencer/base/objects/updatehandler.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/mixer/processors/pluxctrlcompressor.h"
#include "sequencer/mixer/processors/pluxctrleq.h"
#include "sequencer/mixer/processors/pluxctrlinputfilter.h"
#include "sequencer/mixer/processors/pluxctrlpanner.h"
#include "sequencer/ui/values/ufloatvalue.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

struct Parameter {
    const char8* name;
    int32 tag;
};

struct ProcessorCase {
    const char* what;
    std::function<PluxCtrlProcessor*()> make;
    std::vector<Parameter> parameters;
};

std::vector<ProcessorCase> processorCases() {
    return {
        {"panner",
         [] { return new PluxCtrlPanner; },
         {{"On", 4098}, {"pannerType", 4102}, {"panX", 4201}, {"panY", 4202}}},
        {"input filter", [] { return new PluxCtrlInputFilter; }, {{"inputGain", 4201}, {"inputPhase", 4202}}},
        {"EQ",
         [] { return new PluxCtrlEQ; },
         {{"On", 4098},
          {"bypass", 4102},
          {"band1:on", 4201},
          {"band1:freq", 4202},
          {"band1:q", 4203},
          {"band1:gain", 4204},
          {"band4:on", 4213},
          {"band4:gain", 4216}}},
        {"compressor", [] { return new PluxCtrlCompressor; }, {{"bypass", 4102}}},
    };
}

class ProcessorTest : public ::testing::Test {
protected:
    void SetUp() override { UpdateHandler::instance(true); }
    void TearDown() override { UpdateHandler::instance(true)->deliverDeferedChanges(nullptr); }
};

TEST_F(ProcessorTest, parametersAreFoundByNameWithTheirIds) {
    for (const ProcessorCase& c : processorCases()) {
        SCOPED_TRACE(c.what);
        PluxCtrlProcessor* processor = c.make();
        for (const Parameter& p : c.parameters) {
            EXPECT_EQ(processor->findParameterId(p.name), p.tag) << p.name;
            EXPECT_EQ(processor->getParameterValue(p.tag), processor->findParameter(p.name)) << p.name;
        }
        EXPECT_EQ(processor->findParameterId("missing"), -1);
        EXPECT_EQ(processor->findParameter(nullptr), nullptr);
        EXPECT_EQ(processor->getEffectOperator(), nullptr) << "no DSP: the chain passes audio unchanged";
        processor->closeEditor();
        processor->unload();
        processor->release();
    }
}

TEST_F(ProcessorTest, clonesCopyValuesButHoldNoOperator) {
    for (const ProcessorCase& c : processorCases()) {
        SCOPED_TRACE(c.what);
        PluxCtrlProcessor* processor = c.make();
        auto* op = new PluxOperator;
        processor->setEffectOperator(op);
        EXPECT_EQ(op->getRefCount(), 2);
        UValue* first = processor->findParameter(c.parameters.front().name);
        first->setValue(first->getMax());
        auto* clone = static_cast<PluxCtrlProcessor*>(processor->clone());
        EXPECT_EQ(clone->getEffectOperator(), nullptr);
        EXPECT_EQ(clone->findParameter(c.parameters.front().name)->getValue(), first->getMax());
        EXPECT_NE(clone->findParameter(c.parameters.front().name), first);
        clone->release();
        processor->release();
        EXPECT_EQ(op->getRefCount(), 1) << "released once";
        op->release();
    }
}

TEST_F(ProcessorTest, theEqBandsStartFlat) {
    auto* eq = new PluxCtrlEQ;
    for (int32 band = 1; band <= PluxCtrlEQ::kBandCount; ++band) {
        std::string gain = "band" + std::to_string(band) + ":gain";
        auto* value = static_cast<UFloatValue*>(eq->findParameter(gain.c_str()));
        ASSERT_NE(value, nullptr) << gain;
        EXPECT_FLOAT_EQ(value->getValueFloat(), 0.f);
        value->setValueFloat(6.f);
    }
    eq->reset();
    EXPECT_FLOAT_EQ(static_cast<UFloatValue*>(eq->findParameter("band2:gain"))->getValueFloat(), 0.f);
    eq->release();
}

TEST_F(ProcessorTest, thePannerKeepsWhatTheChannelTellsIt) {
    auto* panner = new PluxCtrlPanner(true, false);
    EXPECT_TRUE(panner->getFirstOption());
    EXPECT_FALSE(panner->getSecondOption());
    panner->setStereoPannerMode(2);
    EXPECT_EQ(panner->getStereoPannerMode(), 2);
    panner->setSendLink(true);
    EXPECT_TRUE(panner->isSendLinked());
    panner->detachSendLink();
    EXPECT_FALSE(panner->isSendLinked());
    panner->setPannerSwitch(true);
    EXPECT_TRUE(panner->getPannerSwitch());
    panner->setAutomationAllowed(false);
    EXPECT_TRUE(panner->hasNodeFlag(PDeviceNode::kNodeNoAutomation));

    auto* stored = new FAttributes;
    EXPECT_FALSE(panner->restorePannerKind(*stored));
    stored->setInt("pannerType", PluxCtrlPanner::kKindMix);
    EXPECT_TRUE(panner->restorePannerKind(*stored));
    EXPECT_EQ(panner->findParameter("pannerType")->getValue(), PluxCtrlPanner::kKindMix);
    stored->release();
    panner->release();
}

TEST_F(ProcessorTest, thePannerKindFollowsTheChannelCounts) {
    struct Case {
        int32 inputs;
        int32 outputs;
        int32 kind;
    };
    const Case cases[] = {
        {1, 2, PluxCtrlPanner::kKindMonoBalance},
        {2, 2, PluxCtrlPanner::kKindStereoBalance},
        {6, 2, PluxCtrlPanner::kKindMix},
        {2, 6, PluxCtrlPanner::kKindMix},
    };
    for (const Case& c : cases) {
        auto* panner = new PluxCtrlPanner;
        panner->updatePannerKind(c.inputs, c.outputs);
        EXPECT_EQ(panner->findParameter("pannerType")->getValue(), c.kind)
            << c.inputs << " into " << c.outputs;
        panner->release();
    }
    auto* panner = new PluxCtrlPanner;
    ASpeakerArrangement mono(ASpeakerArrangement::kMono);
    panner->setSpeakerArrangement(mono);
    EXPECT_EQ(panner->getSpeakerCount(), 1);
    EXPECT_EQ(panner->findParameter("pannerType")->getValue(), PluxCtrlPanner::kKindMonoBalance);
    panner->release();
}

} // namespace
