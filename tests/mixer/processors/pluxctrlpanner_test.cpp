// The channel panner as a controller device over the standard panner component: the type table,
// the type its engine operator's arrangements give (with the fallbacks to the standard panner),
// the fresh panner's positions, the pan law reaching the component's "panLaw" parameter, the
// published names and what the channel tells it.
#include "sequencer/audio/graph/operators/pluxopeffect.h"
#include "sequencer/audio/streams/aspeakerarrangement.h"
#include "sequencer/base/objects/updatehandler.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/mixer/engine/levels/pluxfadercurve.h"
#include "sequencer/mixer/processors/pluxctrlpanner.h"
#include "sequencer/plugins/device/pluxparamvalue.h"
#include "sequencer/plugins/host/pluxaudiocomponent.h"
#include "sequencer/plugins/panner/pluxstandardpanner.h"

#include <gtest/gtest.h>

namespace {

class ChannelPannerTest : public ::testing::Test {
protected:
    void SetUp() override { UpdateHandler::instance(true); }
    void TearDown() override { UpdateHandler::instance(true)->deliverDeferedChanges(nullptr); }

    static double normalized(PluxCtrlPanner& panner, int32 tag) {
        PluxParamValue* value = panner.findParameterNode(tag);
        return value ? value->getNormalizedValue() : -1.0;
    }
    // The operator is given the arrangements as the channel's chain gives them.
    static void giveArrangements(PluxCtrlPanner& panner, int32 inputs, int32 outputs) {
        panner.getEngineOperator()->setArrangements(ASpeakerArrangement::ofChannels(inputs),
                                                    ASpeakerArrangement::ofChannels(outputs));
    }
};

TEST_F(ChannelPannerTest, theTypeTableCoversEveryCount) {
    using P = PluxCtrlPanner;
    // Rows: 0, 1, 2, 3 and 6 input channels; columns: 0, 1, 2, 3 and 6 output channels.
    const int32 counts[] = {0, 1, 2, 3, 6};
    const int32 table[5][5] = {
        {P::kTypeNone, P::kTypeNone, P::kTypeNone, P::kTypeNone, P::kTypeNone},
        {P::kTypeNone, P::kTypeMonoToMono, P::kTypeMonoToStereo, P::kTypeSurround, P::kTypeSurround},
        {P::kTypeNone, P::kTypeStereoToMono, P::kTypeStereoModes, P::kTypeSurround, P::kTypeSurround},
        {P::kTypeNone, P::kTypeManyToMono, P::kTypeNoPanning, P::kTypeNoPanning, P::kTypeNoPanning},
        {P::kTypeNone, P::kTypeManyToMono, P::kTypeNoPanning, P::kTypeNoPanning, P::kTypeNoPanning},
    };
    for (int32 i = 0; i < 5; ++i)
        for (int32 o = 0; o < 5; ++o)
            EXPECT_EQ(P::typeFromArrangements(counts[i], counts[o]), table[i][o])
                << counts[i] << " into " << counts[o];
}

TEST_F(ChannelPannerTest, aNewPannerHoldsTheStandardPannerWithTypeThree) {
    auto* panner = new PluxCtrlPanner;
    EXPECT_EQ(panner->getPannerType(), PluxCtrlPanner::kTypeNone);
    EXPECT_EQ(panner->getClassID(), PluxCtrlPanner::standardPannerId());
    ASSERT_NE(panner->getProcessor(), nullptr);
    ASSERT_NE(panner->getEngineOperator(), nullptr);
    EXPECT_TRUE(panner->isOn());
    EXPECT_EQ(panner->getSurroundClassId(), PluxCtrlPanner::surroundDefaultId());
    EXPECT_EQ(panner->getDownmixClassId(), PluxCtrlPanner::downmixPannerId());
    EXPECT_EQ(panner->getPannerFlags(), PluxCtrlPanner::kFlagSurroundAllowed | PluxCtrlPanner::kFlagFresh);
    EXPECT_EQ(IChannelPanner::of(panner), static_cast<IChannelPanner*>(panner));
    // The published names address the component's parameters.
    const struct {
        const char8* name;
        int32 tag;
    } names[] = {{"panX", 4201}, {"panX2", 4204}, {"panLaw", 4214}, {"pannerType", 4102}};
    for (const auto& n : names) {
        ASSERT_NE(panner->findValue(n.name), nullptr) << n.name;
        EXPECT_EQ(panner->findValue(n.name), panner->getParameterValue(n.tag)) << n.name;
    }
    panner->release();
}

TEST_F(ChannelPannerTest, theArrangementsGiveTheTypeWithTheStandardPannerOrItsFallback) {
    const struct Case {
        const char* what;
        bool surroundAllowed;
        int32 inputs, outputs;
        int32 type;
        int32 componentKind;
    } cases[] = {
        {"mono into stereo", true, 1, 2, PluxCtrlPanner::kTypeMonoToStereo, Plux::kKindMonoToStereo},
        {"stereo into stereo: Balance", true, 2, 2, PluxCtrlPanner::kTypeStereoBalance, Plux::kKindBalance},
        {"mono into mono", true, 1, 1, PluxCtrlPanner::kTypeMonoToMono, Plux::kKindMonoCopy},
        {"stereo into mono", true, 2, 1, PluxCtrlPanner::kTypeStereoToMono, Plux::kKindStereoToMono},
        {"5.1 into mono", true, 6, 1, PluxCtrlPanner::kTypeManyToMono, Plux::kKindAverageToMono},
        {"5.1 into stereo", true, 6, 2, PluxCtrlPanner::kTypeNoPanning, Plux::kKindChannelCopy},
        // No surround panner is installed: the standard panner copies the channels through.
        {"mono into 5.1", true, 1, 6, PluxCtrlPanner::kTypeNoPanning, Plux::kKindChannelCopy},
        {"mono into 5.1 without surround", false, 1, 6, PluxCtrlPanner::kTypeNoPanning,
         Plux::kKindChannelCopy},
        {"nothing in", true, 0, 2, PluxCtrlPanner::kTypeNone, Plux::kKindNothing},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto* panner = new PluxCtrlPanner(c.surroundAllowed, false);
        giveArrangements(*panner, c.inputs, c.outputs);
        EXPECT_EQ(panner->getPannerType(), c.type);
        EXPECT_EQ(panner->getClassID(), PluxCtrlPanner::standardPannerId());
        ASSERT_NE(panner->getProcessor(), nullptr);
        auto* component = static_cast<Plux::StandardPanner*>(
            Plux::FObject::fromUnknown(static_cast<FUnknown*>(panner->getProcessor()->getComponent())));
        ASSERT_NE(component, nullptr);
        EXPECT_EQ(component->getKind(), c.componentKind);
        panner->release();
    }
}

TEST_F(ChannelPannerTest, aFreshMonoPannerStartsCentredAndAFixedDownmixFallsBackToo) {
    auto* panner = new PluxCtrlPanner;
    panner->findParameterNode(IChannelPanner::kTagPanX)->setNormalizedValue(0.1);
    giveArrangements(*panner, 1, 2);
    EXPECT_DOUBLE_EQ(normalized(*panner, IChannelPanner::kTagPanX), 0.5);
    // A type that stays keeps the position.
    panner->findParameterNode(IChannelPanner::kTagPanX)->setNormalizedValue(0.25);
    giveArrangements(*panner, 1, 2);
    EXPECT_DOUBLE_EQ(normalized(*panner, IChannelPanner::kTagPanX), 0.25);
    panner->release();

    // The downmix panner is not installed: the standard panner stays, type 7.
    auto* downmix = new PluxCtrlPanner(true, true);
    giveArrangements(*downmix, 1, 2);
    EXPECT_EQ(downmix->getClassID(), PluxCtrlPanner::standardPannerId());
    EXPECT_EQ(downmix->getPannerType(), PluxCtrlPanner::kTypeNoPanning);
    downmix->release();
}

TEST_F(ChannelPannerTest, thePanLawReachesTheComponentWhenBuiltAndWhenItChanges) {
    const int32 saved = PLUXFaderCurve::getPanLaw();
    for (int32 law = 0; law < 5; ++law) {
        SCOPED_TRACE(law);
        PLUXFaderCurve::setPanLaw(law);
        auto* panner = new PluxCtrlPanner;
        EXPECT_EQ(panner->getPanLaw(), law);
        EXPECT_DOUBLE_EQ(normalized(*panner, IChannelPanner::kTagPanLaw), law / 4.0) << "when built";
        const int32 other = (law + 2) % 5;
        panner->setPanLaw(other);
        EXPECT_DOUBLE_EQ(normalized(*panner, IChannelPanner::kTagPanLaw), other / 4.0) << "when changed";
        panner->release();
    }
    PLUXFaderCurve::setPanLaw(saved);
}

TEST_F(ChannelPannerTest, thePannerKeepsWhatTheChannelTellsIt) {
    auto* panner = new PluxCtrlPanner(true, false);
    panner->setSendLink(true);
    EXPECT_TRUE(panner->isSendLinked());
    panner->detachSendLink();
    EXPECT_FALSE(panner->isSendLinked());
    panner->setPannerSwitch(true);
    EXPECT_TRUE(panner->getPannerSwitch());
    panner->setAutomationAllowed(false);
    EXPECT_TRUE(panner->hasNodeFlag(PDeviceNode::kNodeNoAutomation));
    ASpeakerArrangement mono(ASpeakerArrangement::kMono);
    panner->setSpeakerArrangement(mono);
    EXPECT_EQ(panner->getSpeakerCount(), 1);

    auto* stored = new FAttributes;
    EXPECT_FALSE(panner->restorePannerKind(*stored));
    stored->setInt("pannerType", PluxCtrlPanner::kTypeNoPanning);
    EXPECT_TRUE(panner->restorePannerKind(*stored));
    EXPECT_EQ(panner->getPannerType(), PluxCtrlPanner::kTypeNoPanning);
    stored->setInt("pannerType", 12);
    EXPECT_FALSE(panner->restorePannerKind(*stored)) << "outside 0..11";
    stored->release();
    panner->release();
}

} // namespace
