// The channel panner as a controller device over the standard panner component: the type table,
// the type its engine operator's arrangements give (with the fallbacks to the standard panner),
// the fresh panner's positions, the pan law reaching the component's "panLaw" parameter, the
// published names and what the channel tells it.
#include "sequencer/audio/device/pluxdirectmonitoring.h"
#include "sequencer/audio/device/pluxdirectmonitoringroot.h"
#include "sequencer/audio/graph/operators/pluxopeffect.h"
#include "sequencer/audio/streams/aspeakerarrangement.h"
#include "sequencer/base/objects/cmuid.h"
#include "sequencer/base/objects/updatehandler.h"
#include "sequencer/foundation/archives/cmbinaryarchive.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/foundation/modules/fcomponentdescription.h"
#include "sequencer/foundation/modules/fcomponentregistry.h"
#include "sequencer/foundation/streams/fmemorystream.h"
#include "sequencer/mixer/engine/levels/pluxfadercurve.h"
#include "sequencer/mixer/engine/levels/ucenterrangevalue.h"
#include "sequencer/mixer/processors/pluxctrlpanner.h"
#include "sequencer/plugins/catalog/pluxeffecttypevalue.h"
#include "sequencer/plugins/catalog/pluxpluginfomanager.h"
#include "sequencer/plugins/device/pluxctrlstate.h"
#include "sequencer/plugins/device/pluxparamvalue.h"
#include "sequencer/plugins/host/pluxaudiocomponent.h"
#include "sequencer/plugins/panner/pluxstandardpanner.h"
#include "sequencer/ui/preferences/gpluxpreferences.h"
#include "sequencer/ui/preferences/gpreference.h"
#include "sequencer/ui/preferences/gpreferencemanager.h"
#include "sequencer/ui/values/menus/umenu.h"
#include "sequencer/ui/values/menus/umenuvalue.h"
#include "sequencer/ui/values/uintvalue.h"
#include "sequencer/ui/values/ustringvalue.h"
#include "sequencer/ui/values/uvalueproxy.h"
#include "sequencer/ui/window/core/windowmessages.h"
#include "sequencer/win/edition/editionstore.h"
#include "tests/support/plugins/fakeplughost.h"
#include "tests/support/plugins/olderpannerform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <string>

namespace {

// Builds panners and drives them by the channel's route: arrangements go to the engine operator,
// the panner settles on a type and a component, and the tests then read the type, the parameters
// and the published values. This fixture holds the helpers for that and delivers waiting changes
// after a test. Panners are reference counted, so a test gives up its panner with release. Several
// tests swap process-wide state, such as the pan law, the edition table, the preference manager or
// the editor windows, and put it back at their end; a new test that touches such state has to do
// the same.
class ChannelPannerTest : public ::testing::Test {
protected:
    void SetUp() override { UpdateHandler::instance(true); }
    // Changes a test left waiting in the shared handler are delivered here, so that they do not
    // turn up in the middle of the next test.
    void TearDown() override { UpdateHandler::instance(true)->deliverDeferedChanges(nullptr); }

    // Gives -1.0 when the panner has no parameter under the tag. That lies outside the normalized
    // range 0..1, so a missing parameter fails the comparison with an expected position instead of
    // crashing the test.
    static double normalized(PluxCtrlPanner& panner, int32 tag) {
        PluxParamValue* value = panner.findParameterNode(tag);
        return value ? value->getNormalizedValue() : -1.0;
    }
    // The operator is given the arrangements as the channel's chain gives them.
    static void giveArrangements(PluxCtrlPanner& panner, int32 inputs, int32 outputs) {
        // The type is reached through the operator and not set directly, so each caller also
        // exercises the choice of the type, the loading of the component and the fallbacks.
        panner.getEngineOperator()->setArrangements(ASpeakerArrangement::ofChannels(inputs),
                                                    ASpeakerArrangement::ofChannels(outputs));
    }
};

// The static function is tested alone, without a panner, so the results are the types before any
// fallback. One into six is kTypeSurround here, while a panner without a surround panner to load
// ends at kTypeNoPanning.
TEST_F(ChannelPannerTest, theTypeTableCoversEveryCount) {
    using P = PluxCtrlPanner;
    // Rows: 0, 1, 2, 3 and 6 input channels; columns: 0, 1, 2, 3 and 6 output channels.
    const int32 counts[] = {0, 1, 2, 3, 6};
    // Rows and columns are positions in counts and not channel counts: six channels into one is
    // table[4][1]. Two into two gives the group value kTypeStereoModes; a panner then holds one of
    // the concrete modes, as the tests below show with kTypeStereoBalance.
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
    // No arrangement has reached the operator yet, so there is no panning type, although the
    // component is already loaded and its parameters can be found.
    EXPECT_EQ(panner->getPannerType(), PluxCtrlPanner::kTypeNone);
    EXPECT_EQ(panner->getClassID(), PluxCtrlPanner::standardPannerId());
    ASSERT_NE(panner->getProcessor(), nullptr);
    ASSERT_NE(panner->getEngineOperator(), nullptr);
    EXPECT_TRUE(panner->isOn());
    EXPECT_EQ(panner->getSurroundClassId(), PluxCtrlPanner::surroundDefaultId());
    EXPECT_EQ(panner->getDownmixClassId(), PluxCtrlPanner::downmixPannerId());
    // The comparison is for equality, so any further flag set by the constructor fails it. The
    // fresh flag matters later: a successful load clears it so that loaded positions are not
    // centred again.
    EXPECT_EQ(panner->getPannerFlags(), PluxCtrlPanner::kFlagSurroundAllowed | PluxCtrlPanner::kFlagFresh);
    // The cast picks the panner's IChannelPanner part, so that both sides compare as the same
    // interface pointer.
    EXPECT_EQ(IChannelPanner::of(panner), static_cast<IChannelPanner*>(panner));
    // The published names address the component's parameters.
    const struct {
        const char8* name;
        int32 tag;
    } names[] = {{"panX", 4201}, {"panX2", 4204}, {"panLaw", 4214}, {"pannerType", 4102}};
    for (const auto& n : names) {
        // The null check has to come before the comparison: if both lookups gave null, the two
        // would compare equal and an unpublished name would pass.
        ASSERT_NE(panner->findValue(n.name), nullptr) << n.name;
        EXPECT_EQ(panner->findValue(n.name), panner->getParameterValue(n.tag)) << n.name;
    }
    panner->release();
}

TEST_F(ChannelPannerTest, theArrangementsGiveTheTypeWithTheStandardPannerOrItsFallback) {
    // The panner's type and the kind its component works in are two separate enumerations, so each
    // case names both. One into six shows why: the table's answer is a surround type, but the
    // panner ends at kTypeNoPanning with the component copying channels.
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
        // The first argument allows surround types, the second asks for a fixed downmix panner.
        // The second stays false here, because with it set even one into two ends at
        // kTypeNoPanning, as the next test shows.
        auto* panner = new PluxCtrlPanner(c.surroundAllowed, false);
        giveArrangements(*panner, c.inputs, c.outputs);
        EXPECT_EQ(panner->getPannerType(), c.type);
        EXPECT_EQ(panner->getClassID(), PluxCtrlPanner::standardPannerId());
        ASSERT_NE(panner->getProcessor(), nullptr);
        // The cast to StandardPanner is unchecked. It rests on the class ID compared above; a case
        // that loads another class must not go through here.
        auto* component = static_cast<Plux::StandardPanner*>(
            Plux::FObject::fromUnknown(static_cast<FUnknown*>(panner->getProcessor()->getComponent())));
        ASSERT_NE(component, nullptr);
        EXPECT_EQ(component->getKind(), c.componentKind);
        panner->release();
    }
}

TEST_F(ChannelPannerTest, aFreshMonoPannerStartsCentredAndAFixedDownmixFallsBackToo) {
    auto* panner = new PluxCtrlPanner;
    // A position off the centre is set before the first hand-over, so that the 0.5 found
    // afterwards can only come from the panner centring itself on its change of type from none to
    // mono into stereo.
    panner->findParameterNode(IChannelPanner::kTagPanX)->setNormalizedValue(0.1);
    giveArrangements(*panner, 1, 2);
    EXPECT_DOUBLE_EQ(normalized(*panner, IChannelPanner::kTagPanX), 0.5);
    // A type that stays keeps the position.
    panner->findParameterNode(IChannelPanner::kTagPanX)->setNormalizedValue(0.25);
    // The same arrangements are handed over a second time. A channel may repeat them at any
    // moment, and a position the user has set must survive that: 0.25 stays 0.25 because the type
    // did not change.
    giveArrangements(*panner, 1, 2);
    EXPECT_DOUBLE_EQ(normalized(*panner, IChannelPanner::kTagPanX), 0.25);
    panner->release();

    // The downmix panner is not installed: the standard panner stays, type 7.
    auto* downmix = new PluxCtrlPanner(true, true);
    // One into two would give kTypeMonoToStereo, but a panner fixed to the downmix class does not
    // take its type from the table; when that class cannot be loaded, the channels pass without
    // panning.
    giveArrangements(*downmix, 1, 2);
    EXPECT_EQ(downmix->getClassID(), PluxCtrlPanner::standardPannerId());
    EXPECT_EQ(downmix->getPannerType(), PluxCtrlPanner::kTypeNoPanning);
    downmix->release();
}

TEST_F(ChannelPannerTest, thePanLawReachesTheComponentWhenBuiltAndWhenItChanges) {
    // The pan law is process-wide and new panners start from it. Without putting it back, the loop
    // would leave law 4 for the tests that follow. The loop uses only checks that do not leave the
    // test, so the last line is reached even after a failure.
    const int32 saved = PLUXFaderCurve::getPanLaw();
    for (int32 law = 0; law < 5; ++law) {
        SCOPED_TRACE(law);
        // The law has to be set before the panner is built, because this half of the test is about
        // the law the constructor passes on.
        PLUXFaderCurve::setPanLaw(law);
        auto* panner = new PluxCtrlPanner;
        EXPECT_EQ(panner->getPanLaw(), law);
        // Five laws, 0 to 4, are spread evenly over the normalized range: law 3 reads as 3 / 4 =
        // 0.75.
        EXPECT_DOUBLE_EQ(normalized(*panner, IChannelPanner::kTagPanLaw), law / 4.0) << "when built";
        // Two steps on, modulo five, never gives the same law, so a call that did nothing is
        // noticed: law 1 goes to 3, law 4 goes to 1.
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
    // The flag has the opposite sense of the call: forbidding automation sets it.
    EXPECT_TRUE(panner->hasNodeFlag(PDeviceNode::kNodeNoAutomation));
    ASpeakerArrangement mono(ASpeakerArrangement::kMono);
    panner->setSpeakerArrangement(mono);
    EXPECT_EQ(panner->getSpeakerCount(), 1);

    auto* stored = new FAttributes;
    // With no stored type there is nothing to restore, and the panner reports that by returning
    // false.
    EXPECT_FALSE(panner->restorePannerKind(*stored));
    // Here the type is stored as a plain integer under its published name. Another test stores it
    // as a value object under kPannerTypeKey, and the panner reads both.
    stored->setInt("pannerType", PluxCtrlPanner::kTypeNoPanning);
    EXPECT_TRUE(panner->restorePannerKind(*stored));
    EXPECT_EQ(panner->getPannerType(), PluxCtrlPanner::kTypeNoPanning);
    stored->setInt("pannerType", 12);
    EXPECT_FALSE(panner->restorePannerKind(*stored)) << "outside 0..11";
    stored->release();
    panner->release();
}

} // namespace

namespace {

// What a panner stores reads back: both surround-class forms, the type, the followed-window
// switch and the downmix class.
TEST_F(ChannelPannerTest, theStoredAttributesReadBack) {
    // An ID that belongs to no registered class. It shows that the panner keeps a stored ID as it
    // is, without needing the class behind it to be installed.
    const FUID other(makeTUID(0x11111111, 0x22222222, 0x33333333, 0x44444444));
    const struct Case {
        const char* what;
        FUID surround;
        int32 type;
        int32 follows;
        FUID downmix;
    } cases[] = {
        {"the surround default", PluxCtrlPanner::surroundDefaultId(), PluxCtrlPanner::kTypeMonoToStereo, 0,
         PluxCtrlPanner::downmixPannerId()},
        {"the older surround panner", PluxCtrlPanner::legacySurroundPannerId(),
         PluxCtrlPanner::kTypeStereoBalance, 1, PluxCtrlPanner::downmixPannerId()},
        {"another surround and downmix class", other, PluxCtrlPanner::kTypeStereoDual, 1, other},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A project's panner as the case stores it.
        auto* panner = new PluxCtrlPanner;
        auto* stored = new FAttributes;
        // The type is stored as a value object whose range ends at kTypeUpperBound. The test gives
        // up its own reference once the object is stored, as it does for the two ID objects below.
        auto* type = new UIntValue(0, PluxCtrlPanner::kTypeUpperBound);
        type->setValue(c.type);
        ASSERT_TRUE(stored->storeObject(PluxCtrlPanner::kPannerTypeKey, type));
        type->release();
        auto* surround = new CmUID(c.surround.getTUID());
        // Only the newer key is written. It has to win, since a project that holds just the older
        // key is read as the older surround panner whatever ID is stored there.
        stored->storeObject(PluxCtrlPanner::kSurroundClassV2Key, surround);
        surround->release();
        auto* downmix = new CmUID(c.downmix.getTUID());
        stored->storeObject(PluxCtrlPanner::kDownmixClassKey, downmix);
        downmix->release();
        stored->setInt(PluxCtrlPanner::kViewFollowsKey, c.follows);
        // The second argument 0 restores everything, including type and class IDs. With 1 the same
        // call takes over another panner's settings and leaves the type alone, as the next test
        // shows.
        ASSERT_TRUE(panner->restoreState(*stored, 0));
        stored->release();
        EXPECT_EQ(panner->getSurroundClassId(), c.surround);
        EXPECT_EQ(panner->getPannerType(), c.type);
        EXPECT_EQ(panner->getViewFollowsValue()->getValue(), c.follows);
        EXPECT_EQ(panner->getDownmixClassId(), c.downmix);

        // Stored again and read by a new panner: the same.
        auto* again = new FAttributes;
        ASSERT_TRUE(panner->storeAttributes(*again));
        // Storing writes the older key as well as the newer one, yet the copy below still reads
        // the case's own class. So the presence of the older key must not decide the result when
        // both are there.
        EXPECT_EQ(again->contains(PluxCtrlPanner::kSurroundClassKey), true);
        auto* copy = new PluxCtrlPanner;
        ASSERT_TRUE(copy->restoreAttributes(*again));
        EXPECT_EQ(copy->getSurroundClassId(), c.surround);
        EXPECT_EQ(copy->getPannerType(), c.type);
        EXPECT_EQ(copy->getViewFollowsValue()->getValue(), c.follows);
        EXPECT_EQ(copy->getDownmixClassId(), c.downmix);
        // Restoring the surround and downmix IDs only remembers them; the component in use is
        // still the standard panner.
        EXPECT_EQ(copy->getClassID(), PluxCtrlPanner::standardPannerId());
        copy->release();
        again->release();
        panner->release();
    }
}

// "Default SurroundPan UID" alone always reads as the older surround panner, whatever it holds;
// a stored type outside the table leaves the panner's own.
TEST_F(ChannelPannerTest, theOlderSurroundFormAndABadTypeAreReadAsTheyMust) {
    auto* panner = new PluxCtrlPanner;
    auto* stored = new FAttributes;
    // The surround default's ID is put under the older key on purpose. Getting the older surround
    // panner back proves that the key's presence counts and its content does not.
    auto* uid = new CmUID(PluxCtrlPanner::surroundDefaultId().getTUID());
    stored->storeObject(PluxCtrlPanner::kSurroundClassKey, uid);
    uid->release();
    // The range goes up to 40 so that 37 is a valid value of this object. The refusal is then the
    // panner's own and not the result of the value object limiting its content.
    auto* type = new UIntValue(0, 40);
    type->setValue(37);
    stored->storeObject(PluxCtrlPanner::kPannerTypeKey, type);
    type->release();
    // The return value is left out of the test; what counts is the state afterwards, with the
    // class read and the bad type ignored.
    panner->restoreState(*stored, 0);
    EXPECT_EQ(panner->getSurroundClassId(), PluxCtrlPanner::legacySurroundPannerId());
    EXPECT_EQ(panner->getPannerType(), PluxCtrlPanner::kTypeNone) << "37 is refused";
    stored->release();

    // Settings copied from another panner: only the standard panner's, onto a standard-panner type.
    giveArrangements(*panner, 1, 2);
    auto* standard = new PluxCtrlPanner;
    auto* settings = new FAttributes;
    ASSERT_TRUE(standard->storeAttributes(*settings));
    // The settings come from a panner that never got an arrangement and so stored kTypeNone. The
    // type check after this line shows that taking over settings does not bring that type along.
    EXPECT_TRUE(panner->restoreState(*settings, 1));
    EXPECT_EQ(panner->getPannerType(), PluxCtrlPanner::kTypeMonoToStereo);
    auto* foreign = new FAttributes;
    // The stored plug-in ID says which class the settings belong to. An ID other than the loaded
    // class makes the panner refuse them.
    auto* otherClass = new CmUID(PluxCtrlPanner::mixConverterId().getTUID());
    foreign->storeObject(PluxCtrlState::kPluginUID, otherClass);
    otherClass->release();
    EXPECT_FALSE(panner->restoreState(*foreign, 1)) << "another class";
    // Six into two turns the panner to kTypeNoPanning. The settings accepted a moment ago are now
    // refused, so the answer depends on the receiving panner's type as well as on the source
    // class.
    giveArrangements(*panner, 6, 2);
    EXPECT_FALSE(panner->restoreState(*settings, 1)) << "type 7 is no standard-panner type";
    foreign->release();
    settings->release();
    standard->release();
    panner->release();
}

TEST_F(ChannelPannerTest, theTitleNamesTheChannelAndTheType) {
    // An empty channel name also drops the " - " between name and type. One channel into two gives
    // the plain name "Standard Panner"; the stereo types are titled by their mode.
    const struct {
        const char* channel;
        int32 inputs;
        const char* title;
    } cases[] = {
        {"Vox", 2, "Vox - Stereo Balance Panner"},
        {"", 2, "Stereo Balance Panner"},
        {"Kick", 1, "Kick - Standard Panner"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        auto* panner = new PluxCtrlPanner;
        panner->setChannelName(String(c.channel));
        giveArrangements(*panner, c.inputs, 2);
        String title;
        panner->buildTitle(title);
        // The title is converted in place to its 8-bit form, which text8 then hands out for the
        // comparison.
        title.toMultiByte();
        EXPECT_EQ(std::string(title.text8()), c.title);
        panner->release();
    }
}

TEST_F(ChannelPannerTest, resetToDefaultsCentresThePositionsOrSpreadsADualPanner) {
    // The dual panner has no common centre to return to: its defaults are the left channel hard
    // left at 0.0 and the right one hard right at 1.0.
    const struct {
        int32 mode;
        double panX, panX2;
    } cases[] = {{PluxCtrlPanner::kTypeStereoBalance, 0.5, 0.5}, {PluxCtrlPanner::kTypeStereoDual, 0.0, 1.0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        auto* panner = new PluxCtrlPanner;
        giveArrangements(*panner, 2, 2);
        panner->switchStereoMode(c.mode);
        // 0.75 is no default of the three parameters, so a position that was not reset and a
        // bypass that was reset both show up.
        for (int32 tag : {IChannelPanner::kTagPanX, IChannelPanner::kTagPanX2, PluxCtrlPanner::kTagBypass})
            panner->findParameterNode(tag)->setNormalizedValue(0.75);
        panner->resetToDefaults();
        EXPECT_DOUBLE_EQ(normalized(*panner, IChannelPanner::kTagPanX), c.panX);
        EXPECT_DOUBLE_EQ(normalized(*panner, IChannelPanner::kTagPanX2), c.panX2);
        EXPECT_DOUBLE_EQ(normalized(*panner, PluxCtrlPanner::kTagBypass), 0.75) << "the bypass stays";
        panner->release();
    }
}

// The mixer's controls bind to proxies that stay the same objects while the component behind
// them is released and loaded again.
TEST_F(ChannelPannerTest, thePublishedValuesAreProxiesThatOutliveTheComponent) {
    auto* panner = new PluxCtrlPanner;
    giveArrangements(*panner, 1, 2);
    // The pointer is kept through the whole test, as a mixer control would keep it, and is
    // compared again after the component has gone and come back.
    UValue* panX = panner->findValue("panX");
    ASSERT_NE(panX, nullptr);
    EXPECT_TRUE(panX->isTypeOf("UValueProxy", true));
    EXPECT_EQ(panX, panner->getParameterValue(4201));
    EXPECT_EQ(panner->findValue("stereoPanType"), panner->getParameterValue(4302));
    EXPECT_EQ(panner->findValue("lfeGain"), panner->getProxy(PluxCtrlPanner::kProxyLfeGain));
    EXPECT_EQ(panner->findValue("panLaw"), panner->findParameterNode(4214)) << "a parameter value";
    EXPECT_EQ(panner->findValue("viewFollowsSelChan"), panner->getViewFollowsValue());
    EXPECT_EQ(panner->findValue("panCenterLevel"), nullptr) << "the standard panner has no 4207";
    auto* proxy = static_cast<UValueProxy*>(panX);
    EXPECT_EQ(proxy->getTarget(), static_cast<UValue*>(panner->findParameterNode(4201)));
    // The parameter is changed directly, not through the proxy, to show that the proxy reads its
    // target's present value and holds no copy.
    panner->findParameterNode(4201)->setNormalizedValue(0.25);
    EXPECT_FLOAT_EQ(panX->plugGetNormalized(), 0.25f);

    // Without the component its parameters are gone. The proxy has to drop its target at this
    // point, or a bound control would read a parameter that no longer exists.
    panner->releaseComponent();
    EXPECT_EQ(proxy->getTarget(), nullptr) << "no component, no target";
    EXPECT_EQ(panner->findValue("panX"), panX);
    // The same arrangements as before make the panner load a component again, since none is
    // loaded. The proxy is then bound to the parameter found now.
    giveArrangements(*panner, 1, 2);
    ASSERT_NE(panner->findParameterNode(4201), nullptr) << "loaded again";
    EXPECT_EQ(panner->findValue("panX"), panX) << "the same proxy";
    EXPECT_EQ(proxy->getTarget(), static_cast<UValue*>(panner->findParameterNode(4201)));
    panner->release();
}

// The mixer's second remote position and the centre/width controls follow the type: a Dual or
// Combined panner moves its right channel's pan and has a centre and a width over its two
// positions; a type without panning shows its position disabled.
TEST_F(ChannelPannerTest, theRemoteAndRangeValuesFollowTheType) {
    // A mode of -1 means the case leaves the stereo mode alone, which is needed for inputs that
    // have no stereo mode.
    const struct Case {
        const char* what;
        int32 inputs, outputs, mode;
        bool remoteIsPanX2, rangeBound, panXEnabled;
    } cases[] = {
        {"dual", 2, 2, PluxCtrlPanner::kTypeStereoDual, true, true, true},
        {"combined", 2, 2, PluxCtrlPanner::kTypeStereoCombined, true, true, true},
        {"balance", 2, 2, PluxCtrlPanner::kTypeStereoBalance, false, false, true},
        {"mono into stereo", 1, 2, -1, false, false, true},
        {"mono into mono", 1, 1, -1, false, false, false},
        {"5.1 into stereo", 6, 2, -1, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto* panner = new PluxCtrlPanner;
        giveArrangements(*panner, c.inputs, c.outputs);
        if (c.mode >= 0) panner->switchStereoMode(c.mode);
        // The published name and the getter must lead to the same proxy. What changes with the
        // type is the proxy's target, so controls need not be bound again.
        auto* remote = panner->findValue(PluxCtrlPanner::kPanRemote2Name);
        ASSERT_EQ(remote, panner->getPanRemote2Proxy());
        UValue* panX2 = panner->findParameterNode(IChannelPanner::kTagPanX2);
        // The standard panner has no pan Y, so the other types' remote has no target.
        EXPECT_EQ(static_cast<UValueProxy*>(remote)->getTarget(), c.remoteIsPanX2 ? panX2 : nullptr);
        UCenterRangeValue* centre = panner->getCentreXPan();
        UCenterRangeValue* range = panner->getRangeXPan();
        EXPECT_EQ(panner->findValue(PluxCtrlPanner::kCentreXPanName), centre);
        EXPECT_EQ(panner->findValue(PluxCtrlPanner::kRangeXPanName), range);
        // One end of each value is enough to tell whether it is bound to the two positions or to
        // nothing.
        EXPECT_EQ(centre->getFirst() != nullptr, c.rangeBound);
        EXPECT_EQ(range->getSecond() != nullptr, c.rangeBound);
        EXPECT_EQ(panner->findValue("panX")->plugIsEnabled(), c.panXEnabled);
        // The numbers: the ends start at 0 and 1. A width of 0.5 around the centre 0.5 puts them
        // at 0.5 - 0.25 = 0.25 and 0.5 + 0.25 = 0.75. Moving the centre to 0.4 gives 0.4 - 0.25 =
        // 0.15 and 0.4 + 0.25 = 0.65.
        if (c.rangeBound) {
            // Hard left and hard right: centred, full width. Narrowing the width moves both
            // ends together; moving the centre then keeps that width.
            EXPECT_NEAR(centre->getValueFloat(), 0.5, 1e-6);
            EXPECT_NEAR(range->getValueFloat(), 1.0, 1e-6);
            range->setValueFloat(0.5f);
            EXPECT_NEAR(normalized(*panner, IChannelPanner::kTagPanX), 0.25, 1e-6);
            EXPECT_NEAR(normalized(*panner, IChannelPanner::kTagPanX2), 0.75, 1e-6);
            // The centre is moved inside an edit, as a control does while the user drags it; the
            // width of 0.5 must hold across the whole gesture.
            centre->beginEdit();
            centre->setValueFloat(0.4f);
            centre->endEdit(false);
            EXPECT_NEAR(normalized(*panner, IChannelPanner::kTagPanX), 0.15, 1e-6);
            EXPECT_NEAR(normalized(*panner, IChannelPanner::kTagPanX2), 0.65, 1e-6);
        }
        panner->release();
    }
}

// The editor window makes the skin's standard panner view over the standard panner, under the
// panner's own header.
TEST_F(ChannelPannerTest, theEditorIsTheSkinsStandardPannerViewUnderThePannersOwnHeader) {
    auto* panner = new PluxCtrlPanner;
    EXPECT_STREQ(panner->getHeaderTemplate(), "PLUXPannerHeader");
    EXPECT_STREQ(panner->getEditorTemplate(), "StandardPannerPluginView");
    EXPECT_STREQ(panner->getEditorTemplateViewName(), "Panner");
    EXPECT_FALSE(panner->checkCondition(PluxCtrlEffect::kOnOffButtonQuery))
        << "no on/off button in the header";
    // A copy is made by another path than a new panner, so it is asked separately whether it still
    // hides the button.
    auto* copy = static_cast<PluxCtrlPanner*>(panner->clone());
    EXPECT_FALSE(copy->checkCondition(PluxCtrlEffect::kOnOffButtonQuery)) << "nor in a copy's";
    copy->release();
    panner->release();
}

TEST_F(ChannelPannerTest, theBooleanQueriesFollowTheTypeAndTheCounts) {
    // The names in a case are separated by single spaces. Two results are easy to miss: without
    // surround, two into two counts as "stdPan" and not "stereoPan", and with no input channel
    // there is neither an assigned output bus nor a stereo output, although two output channels
    // were given.
    const struct Case {
        bool surround;
        int32 inputs, outputs;
        const char* trueNames;
        const char* falseNames;
    } cases[] = {
        {true, 1, 2,
         "stdPan hasPanner pannerInputMono pannerOutputStereo hasAssignedOutputBus onlyOnePannerWindow",
         "stereoPan surroundPan mixConverterPan hasRouter hasDirect pannerInputStereo"},
        {true, 2, 2, "stereoPan hasPanner pannerInputStereo", "stdPan hasDirect hasRouter"},
        {false, 2, 2, "stdPan hasPanner", "stereoPan"},
        {true, 1, 1, "hasDirect pannerOutputMono", "hasPanner stdPan"},
        {true, 6, 2, "hasRouter pannerInputMulti", "hasPanner hasDirect"},
        {true, 0, 2, "onlyOnePannerWindow", "hasAssignedOutputBus hasPanner pannerOutputStereo"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.inputs) + " into " + std::to_string(c.outputs));
        auto* panner = new PluxCtrlPanner(c.surround, false);
        giveArrangements(*panner, c.inputs, c.outputs);
        // Splits the list at spaces and hands each name to the check. For "stdPan hasPanner" the
        // first space is at 6, giving "stdPan"; the next search finds none and takes the end, 16,
        // giving "hasPanner"; at becomes 17 and the loop ends.
        auto each = [](const char* names, auto check) {
            std::string list(names);
            size_t at = 0;
            while (at < list.size()) {
                size_t end = list.find(' ', at);
                if (end == std::string::npos) end = list.size();
                check(list.substr(at, end - at));
                at = end + 1;
            }
        };
        each(c.trueNames,
             [&](const std::string& name) { EXPECT_TRUE(panner->checkCondition(name.c_str())) << name; });
        each(c.falseNames,
             [&](const std::string& name) { EXPECT_FALSE(panner->checkCondition(name.c_str())) << name; });
        panner->release();
    }
}

TEST_F(ChannelPannerTest, theStereoModeSwitchSetsTheTypeAndItsPositions) {
    auto* panner = new PluxCtrlPanner;
    giveArrangements(*panner, 2, 2);
    ASSERT_EQ(panner->getPannerType(), PluxCtrlPanner::kTypeStereoBalance);
    // The product's edition offers the Balance panner alone; the menu follows the proxy's target.
    UMenu* modes = panner->getStereoModeMenu();
    ASSERT_EQ(modes->countItems(), 1);
    EXPECT_EQ(modes->getItem(0)->getTag(), PluxCtrlPanner::kTypeStereoBalance);
    // The query hands out a reference of its own, which has to be released at once; only the fact
    // that the value answers to IMenuValue is of interest.
    void* menuValue = nullptr;
    ASSERT_EQ(panner->findValue("stereoPanType")->queryInterface(IMenuValue::iid, &menuValue), kResultOk);
    static_cast<IMenuValue*>(menuValue)->release();
    // The menu is filled from the proxy's target, so it empties with the component and fills again
    // on the next hand-over. The menu pointer is used across both, so it must stay the same
    // object.
    panner->releaseComponent();
    EXPECT_EQ(modes->countItems(), 0) << "no target, no modes";
    giveArrangements(*panner, 2, 2);
    EXPECT_EQ(modes->countItems(), 1);
    // The menu limits what the user is offered and not what the panner accepts: Dual is not in the
    // menu here, yet the switch takes it.
    panner->switchStereoMode(PluxCtrlPanner::kTypeStereoDual);
    EXPECT_EQ(panner->getPannerType(), PluxCtrlPanner::kTypeStereoDual);
    EXPECT_DOUBLE_EQ(normalized(*panner, IChannelPanner::kTagPanX), 0.0);
    EXPECT_DOUBLE_EQ(normalized(*panner, IChannelPanner::kTagPanX2), 1.0);
    panner->switchStereoMode(PluxCtrlPanner::kTypeStereoBalance);
    EXPECT_EQ(panner->getPannerType(), PluxCtrlPanner::kTypeStereoBalance);
    // Going back to Balance centres the position again. The 0.0 of the dual panner would otherwise
    // remain and leave the balance hard left.
    EXPECT_DOUBLE_EQ(normalized(*panner, IChannelPanner::kTagPanX), 0.5);
    panner->release();

    // Without surround a panner stays a Balance panner.
    auto* plain = new PluxCtrlPanner(false, false);
    giveArrangements(*plain, 2, 2);
    plain->switchStereoMode(PluxCtrlPanner::kTypeStereoDual);
    EXPECT_EQ(plain->getPannerType(), PluxCtrlPanner::kTypeStereoBalance);
    // The mode parameter spreads three modes over 0..1, with Balance as the last one at 1.0. It
    // must still agree with the type after the refused switch.
    EXPECT_DOUBLE_EQ(normalized(*plain, PluxCtrlPanner::kTagStereoPanType), 1.0);
    plain->release();
}

} // namespace

namespace {

// The older binary form: positions, stereo mode, bypass and the surround class with its state,
// the version limit and the errors that stop the load after what was read.
TEST_F(ChannelPannerTest, theOlderBinaryFormLoadsWhatItHolds) {
    using olderpannerform::Form;
    // The saved state has its pan at 0.25, a position none of the forms that carry a state holds
    // itself. It thus tells the state's position from the one in the form.
    Plux::PannerState quarter;
    quarter.pan = 0.25f;
    auto* stateStream = new fakeplughost::FakeStream;
    Plux::writePannerState(stateStream, quarter);
    // The bytes are copied out because the stream that holds them is released on the next line.
    const std::vector<uint8> state = stateStream->bytes;
    stateStream->release();
    const std::string legacy = olderpannerform::idStringOf(PluxCtrlPanner::legacySurroundPannerId());
    const std::string downmix = olderpannerform::idStringOf(PluxCtrlPanner::downmixPannerId());

    // Positions in this form run from 0 to 32767: 8191.75 / 32767 = 0.25 and 16383.5 / 32767 =
    // 0.5. The last number of a form is where its bytes are cut off, with -1 for a whole one. A
    // field that was not read keeps the new panner's value, 0.5 for a position and 0.0 for the
    // bypass.
    const struct Case {
        const char* what;
        Form form;
        bool loads;
        double panX, panX2, bypass;
        FUID surround;
        bool keepsState;
    } cases[] = {
        {"positions and bypass",
         {2, 2, 8191.75f, 32767.f, {}, {}, 1, -1},
         true,
         0.25,
         1.0,
         1.0,
         PluxCtrlPanner::surroundDefaultId(),
         false},
        {"version 1 has no bypass",
         {1, 2, 0.f, 16383.5f, {}, {}, 1, -1},
         true,
         0.0,
         0.5,
         0.0,
         PluxCtrlPanner::surroundDefaultId(),
         false},
        {"the largest version",
         {1000, 2, 0.f, 0.f, {}, {}, 0, -1},
         true,
         0.0,
         0.0,
         0.0,
         PluxCtrlPanner::surroundDefaultId(),
         false},
        {"a version above 1000 is refused",
         {1001, 2, 0.f, 0.f, {}, {}, 1, -1},
         false,
         0.5,
         0.5,
         0.0,
         PluxCtrlPanner::surroundDefaultId(),
         false},
        {"a surround class with its state",
         {2, 2, 0.f, 0.f, legacy, state, 0, -1},
         true,
         0.0,
         0.0,
         0.0,
         PluxCtrlPanner::legacySurroundPannerId(),
         true},
        {"the downmix class is no surround class",
         {2, 2, 0.f, 0.f, downmix, state, 0, -1},
         true,
         0.0,
         0.0,
         0.0,
         PluxCtrlPanner::surroundDefaultId(),
         true},
        {"cut inside the second pan: the first is applied",
         {2, 2, 0.f, 0.f, {}, {}, 1, 14},
         false,
         0.0,
         0.5,
         0.0,
         PluxCtrlPanner::surroundDefaultId(),
         false},
        {"cut inside the state chunk",
         {2, 2, 0.f, 0.f, legacy, state, 0, 60},
         false,
         0.0,
         0.0,
         0.0,
         PluxCtrlPanner::legacySurroundPannerId(),
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The stream below reads from this string's memory, so the string has to live as long as
        // the stream and the archive do.
        const std::string bytes = olderpannerform::write(c.form);
        FMemoryStream stream(const_cast<char*>(bytes.data()), int32(bytes.size()));
        auto* panner = new PluxCtrlPanner;
        CmBinaryArchive archive(&stream, false);
        // A false result does not mean that nothing has changed: the load stops at the error and
        // keeps what it had applied. The case cut inside the second pan has its first position at
        // 0.0, while the refused version leaves both at 0.5.
        EXPECT_EQ(panner->load(archive), c.loads);
        EXPECT_DOUBLE_EQ(normalized(*panner, IChannelPanner::kTagPanX), c.panX);
        EXPECT_DOUBLE_EQ(normalized(*panner, IChannelPanner::kTagPanX2), c.panX2);
        EXPECT_DOUBLE_EQ(normalized(*panner, PluxCtrlPanner::kTagBypass), c.bypass);
        EXPECT_EQ(panner->getSurroundClassId(), c.surround);
        EXPECT_EQ(panner->hasSavedComponentState(), c.keepsState);
        if (c.loads) {
            // With the fresh flag still set, the next change of type would centre the positions
            // just loaded.
            EXPECT_EQ(panner->getPannerFlags() & PluxCtrlPanner::kFlagFresh, 0u) << "positions stay";
        }
        // The form's own position was 0.0. After the hand-over the saved state's 0.25 is in force,
        // so the state is applied after the positions, and it is used up: the panner holds none
        // afterwards.
        if (c.keepsState) {
            // The next hand-over gives the state to the component.
            giveArrangements(*panner, 1, 2);
            EXPECT_FALSE(panner->hasSavedComponentState());
            EXPECT_DOUBLE_EQ(normalized(*panner, IChannelPanner::kTagPanX), 0.25);
        }
        panner->release();
    }
}

} // namespace

namespace {

// The panner's direct-monitoring node: its class by the panner type and the gains of its
// positions under its pan law, the centre while bypassed.
TEST_F(ChannelPannerTest, theDirectMonitoringNodeTakesTheGainsOfThePositions) {
    auto* root = new PluxDirectMonitoringRoot;
    // Equal power at 0.25 uses an angle of 0.25 * pi / 2 = pi / 8, about 0.924 left and 0.383
    // right. Bypassed, the position 0.0 is ignored and the centre's 0.707 counts for both sides. A
    // stereo balance at 0.25 leaves the left side at 1 and lowers the right to 2 * 0.25 = 0.5.
    const struct Case {
        const char* what;
        int32 inputs, outputs;
        const char* nodeClass;
        int32 law;
        double panX;
        bool bypass;
        float gains[2];
    } cases[] = {
        {"mono to stereo, equal power, a quarter",
         1,
         2,
         "PluxDirectMonitoringMonoBalanceNode",
         Plux::kLawEqualPower,
         0.25,
         false,
         {std::cos(float(M_PI / 8)), std::sin(float(M_PI / 8))}},
        {"mono to stereo bypassed: the centre",
         1,
         2,
         "PluxDirectMonitoringMonoBalanceNode",
         Plux::kLawMinus3,
         0.0,
         true,
         {0.70710677f, 0.70710677f}},
        {"stereo balance at 0.25",
         2,
         2,
         "PluxDirectMonitoringStereoBalanceNode",
         Plux::kLawMinus3,
         0.25,
         false,
         {1.f, 0.5f}},
        {"mono to mono: no node", 1, 1, nullptr, Plux::kLawMinus3, 0.5, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto* panner = new PluxCtrlPanner;
        giveArrangements(*panner, c.inputs, c.outputs);
        // Law, position and bypass are set before the node is made, so this covers the gains a
        // node starts with.
        panner->setPanLaw(c.law);
        panner->findParameterNode(IChannelPanner::kTagPanX)->setNormalizedValue(c.panX);
        panner->findParameterNode(PluxCtrlPanner::kTagBypass)->setNormalizedValue(c.bypass ? 1.0 : 0.0);
        panner->createDirectMonitoringNode(*root);
        PluxDirectMonitoringNode* node = panner->getDirectMonitoringNode();
        // One into one has nothing to pan and gets no node. The case ends here because everything
        // below reads the node.
        if (!c.nodeClass) {
            EXPECT_EQ(node, nullptr);
            panner->release();
            continue;
        }
        ASSERT_NE(node, nullptr);
        EXPECT_TRUE(node->isTypeOf(c.nodeClass, false));
        EXPECT_TRUE(root->hasNode(node));
        auto* balance = static_cast<PluxDirectMonitoringMonoBalanceNode*>(node);
        EXPECT_NEAR(balance->getFirstGain(), c.gains[0], 1e-6f);
        EXPECT_NEAR(balance->getSecondGain(), c.gains[1], 1e-6f);
        // A copy holds no node, no gains and a followed-window switch of its own (0); releasing
        // it leaves the original's node alone.
        panner->getViewFollowsValue()->setValue(1);
        auto* copy = static_cast<PluxCtrlPanner*>(panner->clone());
        EXPECT_EQ(copy->getDirectMonitoringNode(), nullptr);
        // The array stays unset, because a copy without a node reports zero gains and nothing may
        // be read from it.
        float copied[4];
        EXPECT_EQ(copy->getDirectMonitoringGains(copied), 0);
        EXPECT_NE(copy->getViewFollowsValue(), panner->getViewFollowsValue());
        EXPECT_EQ(copy->getViewFollowsValue()->getValue(), 0);
        EXPECT_EQ(copy->getPannerType(), panner->getPannerType());
        copy->release();
        // The root must still know the node after the copy has gone. If cloning had carried the
        // node pointer over, releasing the copy could have taken the node out of the root.
        EXPECT_TRUE(root->hasNode(node));
        // The node is taken out of the root while the panner still exists, and the panner forgets
        // it too. The root serves all the cases and is released last.
        panner->releaseDirectMonitoringNode(root);
        EXPECT_FALSE(root->hasNode(node));
        EXPECT_EQ(panner->getDirectMonitoringNode(), nullptr);
        panner->release();
    }
    root->release();
}

// A Dual panner's node takes four gains, each input channel's own pair; bypassed, the left
// channel is hard left and the right one hard right, wherever the positions are.
TEST_F(ChannelPannerTest, aDualPannersNodeTakesBothChannelsGainsAndSpreadsThemWhenBypassed) {
    auto* root = new PluxDirectMonitoringRoot;
    // The fields p and p2 are the positions the gains are expected from, which differ from the
    // ones set. Bypassed, the panner still holds 0.25 and 0.6, but the gains must be those of 0
    // and 1.
    const struct {
        const char* what;
        bool bypass;
        float p, p2;
    } cases[] = {{"at its positions", false, 0.25f, 0.6f}, {"bypassed", true, 0.f, 1.f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto* panner = new PluxCtrlPanner;
        giveArrangements(*panner, 2, 2);
        panner->switchStereoMode(PluxCtrlPanner::kTypeStereoDual);
        panner->setPanLaw(Plux::kLawMinus3);
        panner->findParameterNode(IChannelPanner::kTagPanX)->setNormalizedValue(0.25);
        panner->findParameterNode(IChannelPanner::kTagPanX2)->setNormalizedValue(0.6);
        panner->findParameterNode(PluxCtrlPanner::kTagBypass)->setNormalizedValue(c.bypass ? 1.0 : 0.0);
        panner->createDirectMonitoringNode(*root);
        ASSERT_NE(panner->getDirectMonitoringNode(), nullptr);
        EXPECT_TRUE(panner->getDirectMonitoringNode()->isTypeOf("PluxDirectMonitoringDualStereoNode", false));
        float gains[4] = {};
        // The return value is the number of gains written, four for a dual panner. It is required
        // before the array is compared, since fewer would leave zeros in the rest.
        ASSERT_EQ(panner->getDirectMonitoringGains(gains), 4);
        float expected[4];
        // The first pair holds the left channel's gains to the left and right output, the second
        // pair the right channel's. Both come from the same law function, each with its own
        // position.
        Plux::pannerLawGains(PluxCtrlPanner::kTypeStereoDual, Plux::kLawMinus3, c.p, expected[0],
                             expected[1]);
        Plux::pannerLawGains(PluxCtrlPanner::kTypeStereoDual, Plux::kLawMinus3, c.p2, expected[2],
                             expected[3]);
        for (int32 i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(gains[i], expected[i]) << i;
        if (c.bypass) {
            EXPECT_FLOAT_EQ(gains[1], 0.f) << "the left channel reaches no right output";
            EXPECT_FLOAT_EQ(gains[2], 0.f) << "the right channel reaches no left output";
        }
        panner->releaseDirectMonitoringNode(root);
        panner->release();
    }
    root->release();
}

TEST_F(ChannelPannerTest, theOutputSpeakerNameTellsTheOutputLayoutInLowerCase) {
    auto* panner = new PluxCtrlPanner;
    UValue* found = panner->findValue(PluxCtrlPanner::kOutputSpeakerName);
    ASSERT_NE(found, nullptr) << "made with the panner";
    EXPECT_EQ(found, panner->getOutputSpeakerNameValue());
    // The range starts one below the first type code, so that -1 can stand for a layout without a
    // code.
    EXPECT_EQ(found->getMin(), -1);
    EXPECT_EQ(found->getMax(), 29);
    // One panner goes through all the layouts, so the name has to follow each hand-over. Inputs
    // and outputs differ in some cases to show that the output side is the one named.
    const struct Case { int32 inputs, outputs; } cases[] = {{1, 2}, {2, 1}, {1, 1}, {6, 6}, {2, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.inputs) + " into " + std::to_string(c.outputs));
        giveArrangements(*panner, c.inputs, c.outputs);
        const ASpeakerArrangement output = ASpeakerArrangement::ofChannels(c.outputs);
        String expected(output.getName());
        expected.toLower();
        String shown;
        found->toString(shown);
        EXPECT_EQ(shown, expected);
        EXPECT_EQ(found->getValue(), output.getType());
    }
    // A layout the table does not know has no type code and no name.
    const ASpeakerArrangement odd = ASpeakerArrangement::ofChannels(13);
    // The value is updated directly, past the operator, since only the name of the layout is in
    // question. Any negative type code is expected as -1, the lowest value the range allows.
    panner->updateOutputSpeakerName(odd);
    EXPECT_EQ(found->getValue(), odd.getType() < 0 ? -1 : odd.getType());
    panner->release();
}

// The always-process flag comes from the loaded class's sub-categories, white space around them
// and the case of the word not counting; the standard panner computes no direct-monitoring gains
// of its own.
TEST_F(ChannelPannerTest, alwaysProcessFollowsTheLoadedClassesSubCategories) {
    // The description belongs to the process-wide registry and is shared by all panners. The test
    // changes it, so the original text is kept and written back at the end; every check after this
    // one lets the test run on to that point.
    FComponentDescription* description =
        FComponentRegistry::instance().findComponent(PluxCtrlPanner::standardPannerId());
    ASSERT_NE(description, nullptr);
    const String kept(description->subCategories);
    const struct Case {
        const char* categories;
        bool always;
    } cases[] = {
        {"Spatial", false},
        {"  Spatial|alwaysprocess  ", true},
        {"ALWAYSPROCESS", true},
        {"Always Process", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.categories);
        // The sub-categories are changed before the panner is built, because the panner reads them
        // when it loads the class.
        description->subCategories.assign(c.categories);
        auto* panner = new PluxCtrlPanner;
        EXPECT_EQ(panner->checkCondition("isAlwaysProcessWanted"), c.always);
        EXPECT_FALSE(panner->checkCondition("hasDirectMonitoringSupport"));
        // The flag follows a later change too.
        description->subCategories.assign(kept);
        // Changing the description does not reach a panner by itself; this call makes it read the
        // sub-categories again.
        panner->updateAlwaysProcess();
        EXPECT_FALSE(panner->checkCondition("isAlwaysProcessWanted"));
        panner->release();
    }
    description->subCategories.assign(kept);
}

// The window side for the following window: a window object of its own per device, the places
// asked and the moves made.
class FollowingWindows : public PluxCtrlEffect::IEditorWindows {
public:
    FObject* openEditorWindow(PluxCtrlEffect* device, const String& title, int32, int32, bool) override {
        // A device whose editor is open gets the same window back, and no new title is recorded.
        if (FObject* open = device->getEditorWindow()) return open;
        auto& window = windows[device];
        if (!window) window = std::make_unique<UValue>();
        titles[device] = title;
        // Telling the device about its window is this side's duty; without it the panner would
        // count as having no open editor, and no window could be followed.
        device->setEditorWindow(window.get());
        return window.get();
    }
    // Only the request is recorded. The device's window pointer is not touched here, so when a
    // test finds it null, the panner has cleared it itself.
    void closeEditorWindow(PluxCtrlEffect* device, FObject*) override { closed.push_back(device); }
    void setEditorWindowTitle(FObject* window, const String& title) override { retitled[window] = title; }
    // A fixed place and the document state are reported for every window, so that a move to 40, 30
    // can be recognised as copied from the followed window.
    void getEditorWindowPlace(FObject*, int32& x, int32& y, int32& state) override {
        x = 40;
        y = 30;
        state = PluxCtrlEffect::kStateDocument;
    }
    void moveEditorWindow(FObject* window, int32 x, int32 y) override { moves.push_back({window, x, y}); }

    struct Move {
        FObject* window;
        int32 x, y;
    };
    std::map<PluxCtrlEffect*, std::unique_ptr<UValue>> windows;
    std::map<PluxCtrlEffect*, String> titles;
    std::map<FObject*, String> retitled;
    std::vector<PluxCtrlEffect*> closed;
    std::vector<Move> moves;
};

// Two panners with different channels share one set of recorded windows. The stereo panner "Vox"
// and the mono-to-stereo panner "Bass" are enough to watch the following pass from one to the
// other.
class FollowedWindow : public ChannelPannerTest {
protected:
    void SetUp() override {
        ChannelPannerTest::SetUp();
        // The window side is process-wide. It is kept here and put back only after both panners
        // are released, so their release still meets the recording windows.
        previous = PluxCtrlEffect::getEditorWindows();
        PluxCtrlEffect::setEditorWindows(&windows);
        first = new PluxCtrlPanner;
        second = new PluxCtrlPanner;
        first->setChannelName(String("Vox"));
        second->setChannelName(String("Bass"));
        giveArrangements(*first, 2, 2);
        giveArrangements(*second, 1, 2);
    }
    void TearDown() override {
        first->release();
        second->release();
        EXPECT_EQ(PluxCtrlPanner::getFollowingPanner(), nullptr) << "a released panner follows no more";
        PluxCtrlEffect::setEditorWindows(previous);
        ChannelPannerTest::TearDown();
    }
    // The switch is an ordinary value, and the panner learns of its change through the update
    // handler. Delivering at once makes the result visible to the checks that come right after.
    static void follow(PluxCtrlPanner* panner, int32 on) {
        panner->getViewFollowsValue()->setValue(on);
        UpdateHandler::instance(true)->deliverDeferedChanges(nullptr);
    }

    FollowingWindows windows;
    PluxCtrlEffect::IEditorWindows* previous = nullptr;
    PluxCtrlPanner* first = nullptr;
    PluxCtrlPanner* second = nullptr;
};

TEST_F(FollowedWindow, onlyOnePannerFollowsTheSelectedChannel) {
    FObject* window = first->openPannerEditor(true);
    ASSERT_NE(window, nullptr);
    // The key is the panner, so this is the title given when the window was opened; later titles
    // are kept separately by window.
    windows.titles[first].toMultiByte();
    EXPECT_EQ(std::string(windows.titles[first].text8()), "Vox - Stereo Balance Panner");
    // A followed window needs two things at once, a panner that follows and an open editor of that
    // panner. Here the second is there without the first; further down it is the other way round.
    EXPECT_EQ(PluxCtrlPanner::getFollowedWindow(), nullptr) << "the panner does not follow yet";

    follow(first, 1);
    EXPECT_EQ(PluxCtrlPanner::getFollowingPanner(), first);
    EXPECT_EQ(PluxCtrlPanner::getFollowedWindow(), window);

    // The second one following ends the first one's following.
    follow(second, 1);
    EXPECT_EQ(first->getViewFollowsValue()->getValue(), 0);
    EXPECT_EQ(second->getViewFollowsValue()->getValue(), 1);
    EXPECT_EQ(PluxCtrlPanner::getFollowedWindow(), nullptr) << "the second one's editor is not open";
    second->openPannerEditor(true);
    EXPECT_EQ(PluxCtrlPanner::getFollowingPanner(), second);
    EXPECT_EQ(PluxCtrlPanner::getFollowedWindow(), second->getEditorWindow());

    follow(second, 0);
    EXPECT_EQ(PluxCtrlPanner::getFollowingPanner(), nullptr);
    EXPECT_EQ(PluxCtrlPanner::getFollowedWindow(), nullptr);
}

// An open editor window is titled by the type the panner has now, whether the user switched the
// stereo mode or the channel's speakers changed the type.
TEST_F(FollowedWindow, anOpenEditorTakesTheTitleOfTheNewType) {
    FObject* window = first->openPannerEditor(true);
    ASSERT_NE(window, nullptr);
    // Opening the editor or the set-up may have marked the panner as modified; clearing that lets
    // the mark found below be put down to the mode switches.
    first->clearModified();
    const struct {
        const char* what;
        int32 mode, inputs;
        const char* title;
    } steps[] = {
        {"to Dual", PluxCtrlPanner::kTypeStereoDual, 2, "Vox - Stereo Dual Panner"},
        {"to Combined", PluxCtrlPanner::kTypeStereoCombined, 2, "Vox - Stereo Combined Panner"},
        {"a mono input", -1, 1, "Vox - Standard Panner"},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        if (step.mode >= 0)
            first->switchStereoMode(step.mode);
        else
            giveArrangements(*first, step.inputs, 2);
        // The lookup makes an empty title if the window was never retitled. The null check two
        // lines down turns that into a plain mismatch instead of a crash.
        String& title = windows.retitled[window];
        title.toMultiByte();
        EXPECT_EQ(std::string(title.text8() ? title.text8() : ""), step.title);
        if (step.mode >= 0) {
            EXPECT_TRUE(first->isModified()) << "the switch is an edit";
        }
    }
    // The second panner has no editor window, so this asks for a null key: the panners must not
    // ask for a title change when there is no window.
    EXPECT_EQ(windows.retitled.count(second->getEditorWindow()), 0u) << "a closed editor is not retitled";
}

TEST_F(FollowedWindow, theSelectionMovesTheFollowedWindowToTheNextPanner) {
    first->openPannerEditor(true);
    follow(first, 1);
    ASSERT_EQ(PluxCtrlPanner::getFollowingPanner(), first);

    // Selecting the followed panner's own channel changes nothing.
    first->openFollowingEditor();
    EXPECT_TRUE(windows.closed.empty());

    // One call does the whole hand-over: the second panner opens its editor, the window goes to
    // the followed window's place, the first editor is closed and the following passes on.
    second->openFollowingEditor();
    ASSERT_NE(second->getEditorWindow(), nullptr);
    EXPECT_EQ(PluxCtrlPanner::getFollowingPanner(), second);
    EXPECT_EQ(PluxCtrlPanner::getFollowedWindow(), second->getEditorWindow());
    EXPECT_EQ(second->getViewFollowsValue()->getValue(), 1);
    EXPECT_EQ(second->getEditValue()->getValue(), 1);
    ASSERT_EQ(windows.moves.size(), 1u) << "placed where the followed window was";
    EXPECT_EQ(windows.moves[0].window, second->getEditorWindow());
    EXPECT_EQ(windows.moves[0].x, 40);
    ASSERT_EQ(windows.closed.size(), 1u);
    EXPECT_EQ(windows.closed[0], first);
    EXPECT_EQ(first->getEditorWindow(), nullptr);
    // The first panner's switch goes off only when the waiting change is delivered, at a time when
    // the second one already follows. A panner that stops may end the following only if it is its
    // own.
    UpdateHandler::instance(true)->deliverDeferedChanges(nullptr);
    EXPECT_EQ(first->getViewFollowsValue()->getValue(), 0);
    EXPECT_EQ(PluxCtrlPanner::getFollowingPanner(), second) << "the first one's change ends nothing else";

    // The followed window closing by itself ends the following.
    auto* closing = new FMessage(WindowMessage::kBeforeClose);
    closing->setObject(WindowMessage::kWindowAttribute, windows.windows[second].get(), 0);
    second->handleMessage(closing);
    closing->release();
    UpdateHandler::instance(true)->deliverDeferedChanges(nullptr);
    EXPECT_EQ(PluxCtrlPanner::getFollowingPanner(), nullptr);
    EXPECT_EQ(second->getViewFollowsValue()->getValue(), 0);
    EXPECT_EQ(second->getEditorWindow(), nullptr);
}

// An edition with "ONLY_STEREO_BALANCE" offers every stereo mode: its "Default Stereo Panner
// Mode" preference chooses the mode of a new stereo panner, a Dual or Combined one starting with
// the left channel hard left and the right hard right, a Balance one centred.
TEST_F(ChannelPannerTest, theTestEditionsDefaultStereoModeChoosesTheNewStereoPanner) {
    // The edition table is process-wide. It is cleared and given a single row before the
    // registration below, which depends on it; the product's own table is loaded again at the end.
    EditionStore::clear();
    const EditionRow rows[] = {{EditionKey::kOnlyStereoBalance, 1.0f}};
    EditionStore::loadEditionTable(rows, 1);
    GPreferenceManager* previous = GPreferenceManager::instance();
    auto* manager = new GPreferenceManager;
    // A manager of the test's own takes the registered preference, so the program's preferences
    // remain as they were.
    GPreferenceManager::install(manager);
    ASSERT_TRUE(PluxCtrlPanner::registerStereoPanTypeDefault());
    UIntValue* mode = PluxCtrlPanner::getStereoPanTypeDefault();
    ASSERT_NE(mode, nullptr) << "made in the test edition";
    EXPECT_EQ(mode->getValue(), PluxCtrlPanner::kTypeStereoBalance);
    // The path names the page and then the entry, and the null marks its end.
    const char16* path[] = {kPluxPreferencePage, u"Default Stereo Panner Mode", nullptr};
    auto* preference = manager->findPreference(path);
    ASSERT_NE(preference, nullptr) << "filed under PLUX";
    ASSERT_TRUE(preference->isTypeOf("GPreferenceValue"));
    // The preference edits the very value the panner reads, so setting that value in the loop
    // equals a choice by the user.
    EXPECT_EQ(static_cast<GPreferenceValue*>(preference)->getValue(), static_cast<UValue*>(mode));

    // A panX2 of -1.0 means the second position is not checked for that case, as Balance uses only
    // the first.
    const struct Case {
        int32 mode;
        const char* title;
        double panX, panX2;
    } cases[] = {
        {PluxCtrlPanner::kTypeStereoDual, "Vox - Stereo Dual Panner", 0.0, 1.0},
        {PluxCtrlPanner::kTypeStereoCombined, "Vox - Stereo Combined Panner", 0.0, 1.0},
        {PluxCtrlPanner::kTypeStereoBalance, "Vox - Stereo Balance Panner", 0.5, -1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        // The default is set before the panner is made, because it decides the mode of a new
        // panner only.
        mode->setValue(c.mode);
        auto* panner = new PluxCtrlPanner;
        panner->setChannelName(String("Vox"));
        giveArrangements(*panner, 2, 2);
        EXPECT_EQ(panner->getPannerType(), c.mode);
        EXPECT_DOUBLE_EQ(normalized(*panner, IChannelPanner::kTagPanX), c.panX);
        if (c.panX2 >= 0.) {
            EXPECT_DOUBLE_EQ(normalized(*panner, IChannelPanner::kTagPanX2), c.panX2);
        }
        // Three modes over 0..1 give mode / 2: mode 1 reads as 0.5.
        EXPECT_DOUBLE_EQ(normalized(*panner, PluxCtrlPanner::kTagStereoPanType), c.mode / 2.0);
        // Every mode is offered, each entry titled as the mode value shows it.
        UMenu* modes = panner->getStereoModeMenu();
        ASSERT_EQ(modes->countItems(), 3);
        UValue* modeValue = panner->findParameterNode(PluxCtrlPanner::kTagStereoPanType);
        for (int32 m = 0; m < 3; ++m) {
            EXPECT_EQ(modes->getItem(m)->getTag(), m);
            String shown;
            // The text is asked for at m / 2 without changing the value, so the panner's own mode
            // stays as it is during the loop.
            modeValue->textForNormalized(float(m) / 2.f, shown);
            EXPECT_EQ(modes->getItem(m)->getTitle(), shown) << m;
        }
        String title;
        panner->buildTitle(title);
        title.toMultiByte();
        EXPECT_EQ(std::string(title.text8()), c.title);
        panner->release();
    }
    // A second run of the procedure makes nothing new.
    ASSERT_TRUE(PluxCtrlPanner::registerStereoPanTypeDefault());
    EXPECT_EQ(PluxCtrlPanner::getStereoPanTypeDefault(), mode);
    // The value lives on after the test and would set the mode of later stereo panners, so it goes
    // back to Balance.
    mode->setValue(PluxCtrlPanner::kTypeStereoBalance);

    // The previous manager is installed before this one is released, so that the installed pointer
    // never refers to a released object.
    GPreferenceManager::install(previous);
    manager->release();
    EditionStore::clear();
    EditionStore::loadEditionTable(EditionStore::kProductTable, EditionStore::kProductTableCount);
}

// The plug-in choice lists the installed spatial plug-ins, and only for a surround panner: with
// the channel's own speakers on both sides ("hasDirect") only the standard panner may be
// chosen, otherwise anything but it.
TEST_F(ChannelPannerTest, thePluginChoiceListsOnlyTheInstalledSpatialPlugins) {
    // A registry of the test's own holds just four classes, so the menu's content is known and the
    // process-wide registry is not changed.
    FComponentRegistry registry;
    ASSERT_TRUE(Plux::registerStandardPanner(&registry));
    ASSERT_TRUE(Plux::registerStandardPannerController(&registry));
    const FUID spatialId(makeTUID(0x1F2E3D4C, 0x5B6A4978, 0x8695A4B3, 0xC2D1E0F1));
    const FUID effectId(makeTUID(0x2F2E3D4C, 0x5B6A4978, 0x8695A4B3, 0xC2D1E0F2));
    // These classes only have to appear in a list. Their creator gives nothing, so no test case
    // may try to load them.
    auto none = [](FObject*, FComponentDescription*) -> FUnknown* { return nullptr; };
    ASSERT_TRUE(registry.registerCompiledIn(PluxPlugInfoManager::kAudioModuleCategory, "Test Spatial",
                                            FComponentDescription::kManyInstances, none, &spatialId));
    ASSERT_TRUE(registry.registerCompiledIn(PluxPlugInfoManager::kAudioModuleCategory, "Test Reverb",
                                            FComponentDescription::kManyInstances, none, &effectId));
    registry.findComponent(spatialId)->setSubCategories("Spatial|Mono");
    registry.findComponent(effectId)->setSubCategories("Fx|Reverb");
    // A menu entry's tag is the class's registry number plus one: number 3 is found under tag 4.
    const int32 spatialTag = registry.findComponent(spatialId)->getNumber() + 1;
    const int32 effectTag = registry.findComponent(effectId)->getNumber() + 1;

    // The fields listed and spatialEnabled are separate because an entry may be shown and yet not
    // be selectable: with six speakers on both sides the plug-in is in the menu but greyed.
    const struct Case {
        const char* what;
        int32 type;
        int32 inputs, outputs;
        bool listed;
        bool spatialEnabled;
    } cases[] = {
        {"a mono-to-stereo panner offers none", PluxCtrlPanner::kTypeMonoToStereo, 1, 2, false, false},
        {"a surround panner onto other speakers", PluxCtrlPanner::kTypeSurround, 1, 6, true, true},
        {"a surround panner on its own speakers", PluxCtrlPanner::kTypeSurround, 6, 6, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto* panner = new PluxCtrlPanner(true, false, &registry);
        giveArrangements(*panner, c.inputs, c.outputs);
        auto* stored = new FAttributes;
        // The type is set after the hand-over, and by restoring it. This registry holds no
        // surround panner, so one into six would leave the panner at kTypeNoPanning and the menu
        // could not be tested.
        stored->setInt(PluxCtrlPanner::kPannerTypeName, c.type);
        ASSERT_TRUE(panner->restorePannerKind(*stored));
        stored->release();
        UValue* found = panner->findValue(PluxCtrlPanner::kEffectTypeName);
        ASSERT_EQ(found, static_cast<UValue*>(panner->getEffectTypeValue()));
        // The menu is filled on request for the type and speakers of that moment, so the call has
        // to follow the hand-over and the restored type.
        panner->fillEffectTypeMenu();
        UMenu* menu = panner->getEffectTypeValue()->getMenu();
        ASSERT_NE(menu, nullptr);
        UMenuItem* spatial = PluxEffectTypeValue::findClassEntry(menu, spatialTag);
        EXPECT_EQ(spatial != nullptr, c.listed);
        EXPECT_EQ(PluxEffectTypeValue::findClassEntry(menu, effectTag), nullptr) << "no effect is offered";
        if (spatial) {
            EXPECT_EQ(spatial->isEnabled(), c.spatialEnabled);
        }
        // For a panner that is no surround panner the menu is wholly empty; not even the standard
        // panner is listed.
        if (!c.listed) {
            EXPECT_EQ(menu->countItems(), 0);
        }
        panner->release();
    }

    // Without surround the choice changes nothing.
    auto* plain = new PluxCtrlPanner(false, false, &registry);
    giveArrangements(*plain, 1, 2);
    const FUID loaded = plain->getClassID();
    // The value takes the choice first, and the panner is then asked to act on it. When it
    // refuses, it also has to set the value back, or the display would name a class that is not
    // loaded.
    plain->getEffectTypeValue()->selectClass(spatialId);
    EXPECT_FALSE(plain->chooseEffectClass());
    EXPECT_EQ(plain->getClassID(), loaded);
    FUID shown;
    ASSERT_TRUE(plain->getEffectTypeValue()->getClassID(shown));
    EXPECT_EQ(shown, loaded) << "the value shows the class loaded";
    plain->release();
    // The registry is local and gone before TearDown runs, so waiting changes are delivered while
    // it still exists.
    UpdateHandler::instance(true)->deliverDeferedChanges(nullptr);
}

} // namespace
