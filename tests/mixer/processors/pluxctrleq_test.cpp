// The channel EQ as a controller device over the program's EQ component: its 27 controls found
// by name as component tags, the value names and queries skins bind to, the active state, the
// analysis count, the band commands (activate, invert, reset, copy, paste, clear), dropped bands,
// the device reset and the stored state. Then what is heard: a sine through the EQ's own engine
// operator measures, at each of 31 log-spaced frequencies, 24 x the curve its `IEqCurve` draws
// (within 0.1 dB); all bands off and bypass are bit-identical; a gain swept during a sine shows
// no step.
#include "sequencer/base/objects/updatehandler.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/foundation/modules/fcomponentregistry.h"
#include "sequencer/mixer/engine/mixerdevice/pluxmixerdevice.h"
#include "sequencer/mixer/processors/components/eqcomponent.h"
#include "sequencer/mixer/processors/components/processorcomponents.h"
#include "sequencer/mixer/processors/ichannelprocessor.h"
#include "sequencer/mixer/processors/pluxctrleq.h"
#include "sequencer/mixer/processors/views/eqcurveprovider.h"
#include "sequencer/mixer/slots/aslotfolder.h"
#include "sequencer/mixer/slots/pmixergroup.h"
#include "sequencer/plugins/device/pluxparamvalue.h"
#include "sequencer/plugins/host/pluxaudiocomponent.h"
#include "sequencer/plugins/host/pluxeditcontroller.h"
#include "sequencer/plugins/panner/pluxstandardpanner.h"
#include "sequencer/ui/commands/gaction.h"
#include "sequencer/ui/values/menus/umenu.h"
#include "sequencer/ui/values/uintvalue.h"
#include "sequencer/ui/values/ustringlistvalue.h"
#include "sequencer/ui/values/uvalueproxy.h"
#include "tests/support/plugins/componentrunner.h"
#include "tests/support/plugins/fedeffect.h"
#include "tests/support/plugins/fedeq.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

using namespace ProcessorComponents;

namespace {

// Tags are this base plus the component's parameter id. Band controls come in groups of four in
// the order on, type, gain, freq, q, inv, so "band2:gain" is group 2, band index 1: 2 * 4 + 1 = 9,
// tag 4210.
constexpr int32 kEqTagBase = 4201;

// Linear over 48 dB with 0 dB in the middle: -24 dB gives 0, 0 dB gives 0.5, +12 dB gives 0.75 and
// +24 dB gives 1. Nothing is clamped, so a gain outside -24 to +24 leaves the 0 to 1 range.
double eqGainToNormalized(double db) {
    return db / 48. + 0.5;
}

// A null value becomes a text instead of being dereferenced, so comparing a missing value with a
// present one fails with a readable message.
std::string valueText(UValue* value) {
    if (!value) return "(none)";
    String text;
    value->toString(text);
    return text.text8();
}

// The helpers are static and take a PluxCtrlEQ reference, so the same ones drive a plain EQ and a
// FedEq that runs audio. They number bands in two ways: setBand counts from 0, while section texts
// and value names count from 1.
class ChannelEqTest : public ::testing::Test {
protected:
    // The clipboard has to exist before the copy and paste commands run, since a test reads what
    // was copied from this shared instance.
    void SetUp() override {
        UpdateHandler::instance(true);
        MixerClipboard::create();
    }
    // The clipboard is shared between tests. A band left on it could enable "Paste EQ Band" in the
    // menu test, which expects that item to be disabled. Delivering the deferred changes here
    // keeps one test's pending notifications out of the next.
    void TearDown() override {
        if (MixerClipboard* clipboard = MixerClipboard::instance()) clipboard->clear();
        UpdateHandler::instance(true)->deliverDeferedChanges(nullptr);
    }

    // An "Edit" command of the band menus for a section ("1" to "4", or "" for the whole EQ).
    static int32 command(PluxCtrlEQ& eq, const char8* name, const char8* section, bool execute = true) {
        // The action is handed over with a last argument of 1 and is not released here. The drop's
        // source device and the context menu are passed with 0, and the tests that made those
        // release them.
        auto* action = new GAction(PluxCtrlEQ::kEditCategory, name);
        // With execute false the EQ is asked whether it would take the command, and no value may
        // change. With true the command is carried out.
        auto* message = new FMessage(execute ? GAction::kInterpretMessage : GAction::kCanInterpretMessage);
        message->setInt(ASlotFolder::kInPlaceAttribute, 1);
        message->setString8(ASlotFolder::kSectionAttribute, section);
        message->setObject(GAction::kActionAttribute, action, 1);
        const int32 answer = eq.handleMessage(message);
        message->release();
        return answer;
    }
    // The ids are section texts: "1" to "4" for a band, "" for the whole EQ. With duplicate false
    // the drop is a move, which also clears the source band if the target takes it.
    static void dropBand(PluxCtrlEQ& target, PluxCtrlEQ& source, const char8* from, const char8* to,
                         bool duplicate) {
        auto* message = new FMessage(ASlotFolder::kSectionDropMessage);
        message->setObject(ASlotFolder::kSourceDeviceAttribute, &source, 0);
        message->setInt(ASlotFolder::kDuplicateAttribute, duplicate ? 1 : 0);
        message->setString8(PluxCtrlEQ::kSourceIdAttribute, from);
        message->setString8(PluxCtrlEQ::kDestIdAttribute, to);
        // The answer 1 means that the message was handled, not that a band was transferred. A
        // refused drop such as "1" onto "2" answers 1 as well, so tests must judge a drop by the
        // values afterwards.
        EXPECT_EQ(target.handleMessage(message), 1);
        message->release();
    }
    // Returns -1 for a missing value or one that is no PluxParamValue. That lies outside the
    // normalized range of 0 to 1, so a misspelt name fails a comparison with an expected value.
    // The type check comes before the cast because other values do not have getNormalizedValue.
    static double normalized(PluxCtrlEQ& eq, const char8* name) {
        UValue* value = eq.findValue(name);
        return value && value->isTypeOf("PluxParamValue")
                   ? static_cast<PluxParamValue*>(value)->getNormalizedValue()
                   : -1.;
    }
    // Band b (from 0) on with these settings.
    static void setBand(PluxCtrlEQ& eq, int32 b, int32 type, double gainDb, double q, double hz) {
        // A failing ASSERT in this helper returns from the helper, not from the test that called
        // it, so the test goes on with a half-set band and may report further failures.
        ASSERT_TRUE(eq.setControl(PluxCtrlEQ::kOnControl + b, 1., true));
        // The number of types depends on the band. The type index is spread evenly over 0 to 1:
        // with three types, index 1 becomes 1 / 2 = 0.5. A band with one type takes 0, which
        // avoids a division by zero.
        const int32 types = eqTypeCount(b);
        ASSERT_TRUE(
            eq.setControl(PluxCtrlEQ::kTypeControl + b, types > 1 ? double(type) / (types - 1) : 0., true));
        ASSERT_TRUE(eq.setControl(PluxCtrlEQ::kGainControl + b, eqGainToNormalized(gainDb), true));
        // Q is passed on as it comes, already normalized, unlike the gain in dB and the frequency
        // in Hz, which are converted first.
        ASSERT_TRUE(eq.setControl(PluxCtrlEQ::kQControl + b, q, true));
        ASSERT_TRUE(eq.setControl(PluxCtrlEQ::kFrequencyControl + b, eqFrequencyToNormalized(hz), true));
    }
};

TEST_F(ChannelEqTest, theMixerMakesTheEqThroughItsMaker) {
    IChannelProcessor* made = IChannelProcessor::create(IChannelProcessor::kEqualizer);
    ASSERT_NE(made, nullptr) << "the test environment installs the maker as the start-up does";
    PDevice* device = made->getDevice();
    EXPECT_TRUE(device->isTypeOf("PluxCtrlEQ", false));
    EXPECT_TRUE(device->isTypeOf("PluxCtrlInternalEffect", true));
    EXPECT_EQ(IChannelProcessor::of(device), made);
    ASSERT_NE(made->getEngineOperator(), nullptr) << "the component runs in an effect operator";
    EXPECT_EQ(static_cast<PluxCtrlEQ*>(device)->getClassID(), FUID(kEqClass));
    // The on switch and the active state are separate: a new EQ is switched on, yet counts as
    // inactive until one of its bands is on.
    EXPECT_EQ(made->getOnSwitch()->getValue(), 1);
    EXPECT_TRUE(made->isInactive()) << "every band starts off";
    EXPECT_EQ(made->findParameterTag("band2:gain"), kEqTagBase + kEqBandGain + 1);
    EXPECT_EQ(made->findParameterTag("bypass"), kEqTagBase + kEqBypass);
    EXPECT_EQ(made->findParameterTag("band7:gain"), -1);
    // Releasing the component empties the tag table, so the name that gave a tag a few lines above
    // now gives -1. The device itself outlives its component and still needs its own release.
    EXPECT_TRUE(made->releaseComponent());
    EXPECT_TRUE(static_cast<PluxCtrlEQ*>(device)->getBandParamTags().empty());
    EXPECT_EQ(made->findParameterTag("band2:gain"), -1) << "no component: no band values";
    device->release();
}

TEST_F(ChannelEqTest, theControlsAreTheComponentsParametersFoundByName) {
    auto* eq = new PluxCtrlEQ;
    const std::vector<int32>& tags = eq->getBandParamTags();
    ASSERT_EQ(tags.size(), size_t(PluxCtrlEQ::kControlCount));
    // Other tests add a control index to the base to get a tag, so the order of this table matters
    // beyond this loop.
    for (int32 i = 0; i < PluxCtrlEQ::kControlCount; i++)
        EXPECT_EQ(tags[size_t(i)], kEqTagBase + i) << "the component's ids 0..26 are in table order";

    struct Name {
        const char8* name;
        int32 index; // -1: no value of the EQ's own
    };
    // The lookup is case-sensitive, takes bands 1 to 4, and accepts "inv" and "inverse" as the
    // last part of a band's inversion. A band without a control name finds nothing.
    const Name names[] = {
        {"band1:on", 0},        {"band4:type", 7}, {"band2:gain", 9},     {"band3:freq", 14},
        {"band1:q", 16},        {"band3:inv", 22}, {"band4:inverse", 23}, {"inverse", 24},
        {"enableSpectrum", 25}, {"reset", 26},     {"band0:on", -1},      {"band5:gain", -1},
        {"band1:level", -1},    {"band1", -1},     {"bandx:on", -1},      {"Band1:on", -1},
    };
    for (const Name& n : names) {
        UValue* found = eq->findOwnNamedValue(n.name);
        // Both sides are pointers, so the name has to lead to the very object held for the tag,
        // not to one that merely has an equal value. "band3:freq" must be the value of tag 4201 +
        // 14 = 4215.
        UValue* expected = n.index < 0 ? nullptr : eq->getParamValueByTag(kEqTagBase + n.index);
        EXPECT_EQ(found, expected) << n.name;
    }
    EXPECT_EQ(eq->findValue(PluxCtrlEQ::kChangedName), eq->getChangedValue());
    EXPECT_EQ(eq->findValue(PluxCtrlEQ::kActiveName), eq->getActiveValue());
    EXPECT_EQ(eq->findValue(PluxCtrlEQ::kSpectrumCountName), eq->getSpectrumCountValue());
    EXPECT_TRUE(eq->getActiveValue()->hasFlag(PluxCtrlEQ::kActiveValueFlag));
    // The proxy has to point at the component's own value object, which is what lets a device
    // reset work the component's reset parameter.
    EXPECT_EQ(eq->getResetProxy()->getTarget(), eq->findValue("reset"))
        << "the device reset drives the component's reset";

    struct Query {
        const char8* name;
        bool answer;
    };
    // The number after "hasEQ" is a count of bands, so 4 is met and 5 is not. "hasParam:" takes
    // the same names as the value lookup and is false for a band that does not exist.
    const Query queries[] = {{"hasEQ", true},         {"hasEQ4", true},           {"hasEQ5", false},
                             {"hasOperator", true},   {"hasParam:band2:q", true}, {"hasParam:band9:q", false},
                             {"hasParam:reset", true}};
    for (const Query& q : queries) EXPECT_EQ(eq->checkCondition(q.name), q.answer) << q.name;
    eq->release();
}

// The EQ over a component without the name lookup (here the standard panner's) takes the fixed
// tags: 26 of them, the inverse-all and analysis entries on one tag, and no reset.
class LookuplessEq : public PluxCtrlEQ {
public:
    // The base is constructed with nullptr and false, and this constructor then puts the panner in
    // place itself. The tag table is built last because its contents depend on whether the
    // component offers the name lookup.
    LookuplessEq() : PluxCtrlEQ(nullptr, false) {
        FComponentDescription* panner =
            getComponentRegistry().findComponent(FUID(Plux::StandardPannerIds::kProcessorClass));
        // If the panner is not registered nothing is instantiated, and the test's check of
        // getProcessor stops it before the tags are compared.
        if (panner) instantiateClass(panner, kDeviceName);
        buildBandParamTags();
    }
};

TEST_F(ChannelEqTest, aComponentWithoutTheNameLookupGetsTheFixedTags) {
    auto* eq = new LookuplessEq;
    ASSERT_NE(eq->getProcessor(), nullptr);
    const std::vector<int32>& tags = eq->getBandParamTags();
    ASSERT_EQ(tags.size(), size_t(26));
    struct Entry {
        int32 index;
        int32 tag;
    };
    // The entries sampled here fit 20 tags in a row from 4224 (index 19 is 4224 + 19 = 4243) and
    // four inversions from 14246. Indexes 24 and 25 share 14241, which brings the table to 20 + 4
    // + 2 = 26.
    for (const Entry& e : {Entry{0, 4224}, Entry{3, 4227}, Entry{4, 4228}, Entry{19, 4243}, Entry{20, 14246},
                           Entry{23, 14249}, Entry{24, 14241}, Entry{25, 14241}})
        EXPECT_EQ(tags[size_t(e.index)], e.tag) << e.index;
    // A control without an entry gives -1 instead of reading past the table. The name lookup and
    // the reset proxy then have nothing to lead to and give null.
    EXPECT_EQ(eq->controlTag(PluxCtrlEQ::kResetControl), -1) << "no reset";
    EXPECT_EQ(eq->findOwnNamedValue(PluxCtrlEQ::kResetName), nullptr);
    EXPECT_EQ(eq->getResetProxy()->getTarget(), nullptr);
    eq->release();
}

TEST_F(ChannelEqTest, sectionTextsSelectABandOrTheWholeEq) {
    struct Section {
        const char8* text;
        int32 band;
    };
    // The text counts from 1 and the result from 0. The result -1 stands for the whole EQ and for
    // a text that names no band alike, so a caller that must tell "" from "5" has to look at the
    // text itself.
    for (const Section& s : {Section{"1", 0}, Section{"4", 3}, Section{"0", -1}, Section{"5", -1},
                             Section{"", -1}, Section{"two", -1}, Section{nullptr, -1}})
        EXPECT_EQ(PluxCtrlEQ::sectionBand(s.text), s.band) << (s.text ? s.text : "null");
}

// The other automatable controls of a band control's band, for automation lanes shown together.
TEST_F(ChannelEqTest, aBandControlsRelatedParametersAreItsBandsOthers) {
    auto* eq = new PluxCtrlEQ;
    struct Case {
        int32 index;
        bool related;
        std::vector<const char8*> names;
    };
    // The expected lists follow the fixed order type, on, gain, freq, q with the asked control
    // left out: gain gives type, on, freq, q, and on gives type, gain, freq, q. The band's
    // inversion is not listed, and asking for an inversion gives false and an empty list.
    const Case cases[] = {
        {PluxCtrlEQ::kGainControl + 1, true, {"band2:type", "band2:on", "band2:freq", "band2:q"}},
        {PluxCtrlEQ::kOnControl + 3, true, {"band4:type", "band4:gain", "band4:freq", "band4:q"}},
        {PluxCtrlEQ::kInverseControl, false, {}},
        {PluxCtrlEQ::kInverseAllControl, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        std::vector<UValue*> list;
        EXPECT_EQ(eq->collectRelatedParameters(0, eq->controlTag(c.index), list), c.related);
        ASSERT_EQ(list.size(), c.names.size());
        // Order counts here as well as membership, because the two lists are compared position by
        // position.
        for (size_t i = 0; i < list.size(); i++) EXPECT_EQ(list[i], eq->findValue(c.names[i])) << c.names[i];
    }
    std::vector<UValue*> list;
    // A first argument other than 0 is refused even with a valid tag, and so is a tag the EQ does
    // not know.
    EXPECT_FALSE(eq->collectRelatedParameters(1, eq->controlTag(PluxCtrlEQ::kGainControl), list));
    EXPECT_FALSE(eq->collectRelatedParameters(0, 99999, list));
    eq->release();
}

// A band switch set from automation or a remote control (by tag) changes the active state too.
TEST_F(ChannelEqTest, aBandSwitchSetByTagChangesTheActiveState) {
    auto* eq = new PluxCtrlEQ;
    const int32 tag = eq->controlTag(PluxCtrlEQ::kOnControl + 2);
    eq->setParameterValue(tag, 1);
    // No deferred changes are delivered in this test, so the value and the active state must both
    // be up to date when setParameterValue returns.
    EXPECT_EQ(eq->getParamValueByTag(tag)->getValue(), 1);
    EXPECT_FALSE(eq->isInactive());
    eq->setParameterValue(tag, 0);
    EXPECT_TRUE(eq->isInactive());
    eq->release();
}

TEST_F(ChannelEqTest, theEqIsActiveWhileABandIsOnAndItIsNotBypassed) {
    struct Case {
        int32 bandOn; // -1: none
        bool bypass;
        int32 active;
    };
    // The bypass wins over the bands: band index 2 on together with the bypass gives 0. Any one
    // band is enough without it, as the first and the last band show.
    for (const Case& c :
         {Case{-1, false, 0}, Case{0, false, 1}, Case{3, false, 1}, Case{2, true, 0}, Case{-1, true, 0}}) {
        SCOPED_TRACE(testing::Message() << "band " << c.bandOn << (c.bypass ? " bypassed" : ""));
        auto* eq = new PluxCtrlEQ;
        if (c.bandOn >= 0) {
            ASSERT_TRUE(eq->setControl(PluxCtrlEQ::kOnControl + c.bandOn, 1., true));
        }
        // The bypass is set through its tag because it is not one of the 27 controls that
        // setControl addresses.
        ASSERT_TRUE(eq->setTagValue(kEqTagBase + kEqBypass, c.bypass ? 1. : 0., true));
        EXPECT_EQ(eq->getActiveValue()->getValue(), c.active);
        EXPECT_EQ(eq->isInactive(), c.active == 0);
        eq->release();
    }
}

// The analysis switch follows whether any display shows the analysis. Taken literally, the rule
// ("off and a count above 0 gives 1, otherwise 0") would switch it off when a second display
// opens while the first still shows it.
TEST_F(ChannelEqTest, theAnalysisSwitchFollowsTheNumberOfDisplaysShowingIt) {
    auto* eq = new PluxCtrlEQ;
    UIntValue* count = eq->getSpectrumCountValue();
    EXPECT_EQ(count->getMax(), PluxCtrlEQ::kSpectrumCountMax);
    struct Step {
        int32 count;
        int32 spectrum;
    };
    // The steps run on one EQ, so each starts from the state the one before left. Going 1, 2, 1
    // must keep the switch on throughout, and 0 must turn it off both from 1 and straight from 3.
    for (const Step& s : {Step{1, 1}, Step{2, 1}, Step{1, 1}, Step{0, 0}, Step{3, 1}, Step{0, 0}}) {
        count->setValueWith(s.count, true);
        EXPECT_EQ(eq->findValue(PluxCtrlEQ::kEnableSpectrumName)->getValue(), s.spectrum)
            << s.count << " displays";
    }
    eq->release();
}

TEST_F(ChannelEqTest, bandCommandsActOnTheirBandOrTheWholeEq) {
    auto* eq = new PluxCtrlEQ;
    setBand(*eq, 1, 1, 6., 0.8, 2000.);
    struct Case {
        const char8* command;
        const char8* section;
        const char8* name;
        double before;
        double after;
    };
    // The rows depend on their order, as each "before" is the "after" of the row above for the
    // same value. Every pair toggles there and back, so the loop ends with band 2 on and nothing
    // inverted, which the reset check below relies on.
    const Case cases[] = {
        {ASlotFolder::kBypassCommand, "2", "band2:on", 1., 0.},
        {ASlotFolder::kBypassCommand, "2", "band2:on", 0., 1.},
        {PluxCtrlEQ::kInvertCommand, "2", "band2:inv", 0., 1.},
        {PluxCtrlEQ::kInvertCommand, "2", "band2:inv", 1., 0.},
        {PluxCtrlEQ::kInvertCommand, "", "inverse", 0., 1.},
        {PluxCtrlEQ::kInvertCommand, "", "inverse", 1., 0.},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.command << " on section '" << c.section << "'");
        EXPECT_EQ(normalized(*eq, c.name), c.before);
        // The value is compared before and after the query, since a command that already acted
        // when asked would toggle twice and end where it began.
        EXPECT_EQ(command(*eq, c.command, c.section, false), 1) << "asked, nothing done";
        EXPECT_EQ(normalized(*eq, c.name), c.before);
        EXPECT_EQ(command(*eq, c.command, c.section), 1);
        EXPECT_EQ(normalized(*eq, c.name), c.after);
    }

    // "Reset to Default" resets frequency, gain and Q; the type and the switch stay.
    const double defaultFreq = eqFrequencyToNormalized(1000.);
    EXPECT_EQ(command(*eq, PluxCtrlEQ::kResetCommand, "2"), 1);
    EXPECT_NEAR(normalized(*eq, "band2:freq"), defaultFreq, 1e-4);
    EXPECT_NEAR(normalized(*eq, "band2:gain"), 0.5, 1e-4);
    // The normalized type 1 is what setBand wrote for type 1 of this band, so the reset has left
    // it alone. The delete below brings it to 0.
    EXPECT_EQ(normalized(*eq, "band2:type"), 1.);
    EXPECT_EQ(normalized(*eq, "band2:on"), 1.);

    // "Clear EQ Band" ("Delete") switches the band off and resets its type too.
    setBand(*eq, 1, 1, 6., 0.8, 2000.);
    EXPECT_EQ(command(*eq, PluxCtrlEQ::kDeleteCommand, "2"), 1);
    EXPECT_EQ(normalized(*eq, "band2:on"), 0.);
    EXPECT_EQ(normalized(*eq, "band2:type"), 0.);
    EXPECT_NEAR(normalized(*eq, "band2:freq"), defaultFreq, 1e-4);
    // Band 2 was the one band switched on, so clearing it also makes the whole EQ inactive.
    EXPECT_TRUE(eq->isInactive());
    eq->release();
}

TEST_F(ChannelEqTest, aCopiedBandPastesOnlyOntoTheBandOfTheSameNumber) {
    auto* source = new PluxCtrlEQ;
    auto* target = new PluxCtrlEQ;
    setBand(*source, 1, 1, 6., 0.8, 2000.);
    EXPECT_EQ(command(*source, PluxCtrlEQ::kCopyCommand, "2"), 1);
    MixerClipboard* clipboard = MixerClipboard::instance();
    ASSERT_EQ(clipboard->getKind(), PluxCtrlEQ::kBandClipboardKind);

    // The text is taken before the paste so that the comparison below shows the paste changed
    // nothing, whatever default this band has.
    const std::string untouched = valueText(target->findValue("band3:freq"));
    // The paste command answers 1 although the clipboard holds band 2 and nothing is written: the
    // command counts as handled. The values checked next are what tell whether the paste took
    // place.
    EXPECT_EQ(command(*target, PluxCtrlEQ::kPasteCommand, "3"), 1);
    EXPECT_EQ(valueText(target->findValue("band3:freq")), untouched) << "band 2 does not paste onto band 3";
    EXPECT_EQ(target->findValue("band3:on")->getValue(), 0);

    EXPECT_EQ(command(*target, PluxCtrlEQ::kPasteCommand, "2"), 1);
    // A paste carries the type and the on switch along with the frequency, gain and Q, so the
    // target becomes active without a separate command.
    for (const char8* name : {"band2:freq", "band2:gain", "band2:q", "band2:type", "band2:on"})
        EXPECT_EQ(valueText(target->findValue(name)), valueText(source->findValue(name))) << name;
    EXPECT_FALSE(target->isInactive());
    source->release();
    target->release();
}

TEST_F(ChannelEqTest, aDroppedBandMovesUnlessItIsDuplicated) {
    for (bool duplicate : {false, true}) {
        SCOPED_TRACE(duplicate ? "duplicated" : "moved");
        auto* source = new PluxCtrlEQ;
        auto* target = new PluxCtrlEQ;
        setBand(*source, 0, 2, -9., 0.3, 150.);
        // The text is kept from before the drop because a move resets the source, after which its
        // frequency could no longer serve as the reference.
        const std::string freq = valueText(source->findValue("band1:freq"));
        dropBand(*target, *source, "1", "1", duplicate);
        EXPECT_EQ(valueText(target->findValue("band1:freq")), freq);
        EXPECT_EQ(target->findValue("band1:on")->getValue(), 1);
        EXPECT_EQ(source->findValue("band1:on")->getValue(), duplicate ? 1 : 0);
        // A moved band leaves its source at the defaults: off, type 0, 0 dB (normalized 0.5) and
        // 100 Hz for band 1. The frequency default differs by band, since band 2 returns to 1000
        // Hz.
        if (!duplicate) {
            EXPECT_NEAR(normalized(*source, "band1:freq"), eqFrequencyToNormalized(100.), 1e-4);
            EXPECT_NEAR(normalized(*source, "band1:gain"), 0.5, 1e-4);
            EXPECT_EQ(normalized(*source, "band1:type"), 0.);
        }
        // A band dropped onto another number changes nothing there.
        dropBand(*target, *source, "1", "2", true);
        EXPECT_EQ(target->findValue("band2:on")->getValue(), 0);
        source->release();
        target->release();
    }
}

// A moved band that the target refuses (another band number, a band onto the whole EQ, the whole
// EQ onto a band) stays where it was: clearing the source before the paste would lose it.
TEST_F(ChannelEqTest, aMovedBandTheTargetRefusesKeepsItsSettings) {
    struct Case {
        const char8* from;
        const char8* to;
    };
    // The whole EQ and a single band cannot stand in for each other in either direction, and "5"
    // names no band, although it converts to the same -1 as the whole EQ.
    const Case cases[] = {{"1", "2"}, {"1", ""}, {"", "2"}, {"1", "5"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("from '") + c.from + "' to '" + c.to + "'");
        auto* source = new PluxCtrlEQ;
        auto* target = new PluxCtrlEQ;
        setBand(*source, 0, 2, -9., 0.3, 150.);
        // Both sides are recorded because a refused move must leave the target as it was too. The
        // loops after the drop walk the same names with a running index, so each list of names has
        // to match its recording in content and order.
        std::vector<std::string> before, targetBefore;
        for (const char8* name : {"band1:on", "band1:freq", "band1:gain", "band1:q", "band1:type"})
            before.push_back(valueText(source->findValue(name)));
        for (const char8* name : {"band1:on", "band2:on", "band2:freq", "band2:gain"})
            targetBefore.push_back(valueText(target->findValue(name)));
        dropBand(*target, *source, c.from, c.to, false);
        size_t i = 0;
        for (const char8* name : {"band1:on", "band1:freq", "band1:gain", "band1:q", "band1:type"})
            EXPECT_EQ(valueText(source->findValue(name)), before[i++]) << "source " << name;
        i = 0;
        for (const char8* name : {"band1:on", "band2:on", "band2:freq", "band2:gain"})
            EXPECT_EQ(valueText(target->findValue(name)), targetBefore[i++]) << "target " << name;
        EXPECT_FALSE(source->isInactive());
        source->release();
        target->release();
    }
}

// A band moved on screen (the curve view drags gains and switches, and sets the frequency of a
// dragged handle as typed text) reaches the component, so it is heard as drawn, and it is an edit:
// the EQ counts as modified and the change is not lost when the project closes unsaved.
TEST_F(ChannelEqTest, aBandEditedOnScreenReachesTheComponentAndMarksTheEqModified) {
    // The edit is a plain function pointer, which a lambda converts to as long as it captures
    // nothing. A new case therefore has to work through the value it is given.
    struct Case {
        const char8* what;
        const char8* name;
        void (*edit)(UValue&);
    };
    const Case cases[] = {
        {"gain dragged", "band2:gain",
         [](UValue& gain) {
             gain.beginEdit();
             // The step is in the value's own integer units, not in dB. It sits between beginEdit
             // and endEdit, as a drag does, while the on switch and the typed text are set without
             // that bracket.
             gain.setValueWith(gain.getValue() + 1000, true);
             gain.endEdit(true);
         }},
        {"band switched on", "band3:on", [](UValue& on) { on.setValueWith(1, true); }},
        {"frequency typed", "band1:freq", [](UValue& freq) { freq.plugSetText(u"250"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto* eq = new PluxCtrlEQ;
        auto* value = static_cast<PluxParamValue*>(eq->findValue(c.name));
        ASSERT_NE(value, nullptr);
        const double before = value->getNormalizedValue();
        // Clearing the flag after the EQ is set up and before the edit makes sure that a modified
        // state seen below comes from the edit.
        eq->clearModified();
        c.edit(*value);
        // Changes may be queued, so they are delivered before the edit controller and the modified
        // flag are read.
        UpdateHandler::instance(true)->deliverDeferedChanges(nullptr);
        EXPECT_NE(value->getNormalizedValue(), before);
        // The controller is asked by the component's own parameter id, not by the tag, so this
        // compares what the component holds with what the value on screen shows.
        EXPECT_NEAR(eq->getEditController()->getNormalizedValue(Plux::ParamID(value->getParameterId())),
                    value->getNormalizedValue(), 1e-6)
            << "the component has the value the curve draws";
        EXPECT_TRUE(eq->isModified());
        eq->release();
    }
}

// Grouped channels link their EQs: every parameter of the EQ falls in the group category "eq"
// (without a name the group's value synchroniser would link none of them).
TEST_F(ChannelEqTest, everyParameterOfTheEqLinksUnderTheEqCategory) {
    auto* eq = new PluxCtrlEQ;
    struct Case {
        const char8* what;
        int32 tag;
    };
    const Case cases[] = {
        {"band 1 on", eq->controlTag(PluxCtrlEQ::kOnControl)},
        {"band 2 gain", eq->controlTag(PluxCtrlEQ::kGainControl + 1)},
        {"band 4 frequency", eq->controlTag(PluxCtrlEQ::kFrequencyControl + 3)},
        {"band 3 Q", eq->controlTag(PluxCtrlEQ::kQControl + 2)},
        {"invert all", eq->controlTag(PluxCtrlEQ::kInverseAllControl)},
        {"bypass", eq->findParameterTag("bypass")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // An unknown name or control gives -1, and stopping here keeps a wrong lookup apart from a
        // parameter that has no category.
        ASSERT_GE(c.tag, 0);
        const char8* category = PMixerGroup::linkCategoryOf(eq, c.tag);
        EXPECT_STREQ(category ? category : "(none)", PMixerGroup::kEq);
    }
    eq->release();
}

TEST_F(ChannelEqTest, theBandMenuNamesItsBand) {
    auto* eq = new PluxCtrlEQ;
    struct Case {
        const char8* section;
        std::vector<std::u16string> titles;
    };
    // The first titles name the action that would change the present state: band 3 is off, so it
    // offers "Activate". The whole EQ offers "Deactivate" although no band is on, so its title
    // does not follow the active state.
    const Case cases[] = {
        {"3",
         {u"Activate EQ Band 3", u"Invert EQ Band 3", u"~-~", u"Copy EQ Band", u"Paste EQ Band", u"~-~",
          u"Clear EQ Band"}},
        {"", {u"Deactivate EQ", u"Invert EQ Settings", u"Open Preset Browser", u"~-~"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.section);
        auto* menu = new UMenu;
        auto* message = new FMessage(kContextMenuMessage);
        message->setInt(ASlotFolder::kInPlaceAttribute, 1);
        message->setString8(ASlotFolder::kSectionAttribute, c.section);
        message->setObject(kContextMenuKey, menu, 0);
        EXPECT_EQ(eq->handleMessage(message), 1);
        // The menu may hold more items than are listed; the titles are checked from the top, so an
        // item inserted among them shifts the rest and fails.
        ASSERT_GE(menu->countItems(), int32(c.titles.size()));
        for (size_t i = 0; i < c.titles.size(); i++) {
            UMenuItem* item = menu->getItem(int32(i));
            ASSERT_NE(item, nullptr);
            EXPECT_EQ(std::u16string(item->getTitle().text16()), c.titles[i]) << i;
        }
        // Index 4 is the paste item in the band menu: activate 0, invert 1, separator 2, copy 3,
        // paste 4. The whole EQ's menu has another layout, so the check is for a band section
        // alone.
        if (*c.section) {
            // Nothing of band 3 on the clipboard: "Paste EQ Band" is disabled.
            EXPECT_FALSE(menu->getItem(4)->isEnabled());
        }
        message->release();
        menu->release();
    }
    eq->release();
}

TEST_F(ChannelEqTest, theDeviceResetBringsEveryControlButTheBypassBack) {
    auto* eq = new PluxCtrlEQ;
    // Every band starts away from its default, including the switch, so a band the reset missed
    // would show up. The loop below counts from 1 because it builds value names.
    for (int32 b = 0; b < PluxCtrlEQ::kBandCount; b++) setBand(*eq, b, 1, 12., 0.9, 300.);
    ASSERT_TRUE(eq->setControl(PluxCtrlEQ::kInverseAllControl, 1., true));
    ASSERT_TRUE(eq->setTagValue(kEqTagBase + kEqBypass, 1., true));
    eq->resetToDefaults();
    for (int32 b = 1; b <= PluxCtrlEQ::kBandCount; b++) {
        const std::string band = "band" + std::to_string(b);
        EXPECT_EQ(normalized(*eq, (band + ":on").c_str()), 0.) << band;
        EXPECT_NEAR(normalized(*eq, (band + ":gain").c_str()), 0.5, 1e-4) << band << " starts flat";
    }
    EXPECT_EQ(normalized(*eq, "inverse"), 0.);
    EXPECT_EQ(normalized(*eq, "reset"), 0.) << "momentary";
    EXPECT_EQ(eq->getBypassValue()->getNormalizedValue(), 1.) << "the bypass is no control of the reset";
    // The bypass is still on here, so this would hold even with a band left on. The check of each
    // band's switch above is what proves that the bands are off.
    EXPECT_TRUE(eq->isInactive());
    eq->release();
}

// The stored state is the component's, as its processor holds it after a block.
TEST_F(ChannelEqTest, theStoredStateKeepsTheBandsAndTheBypass) {
    auto* eq = new FedEq(256, 48000.);
    ASSERT_NE(eq->effect, nullptr);
    setBand(*eq, 2, 1, -4.5, 0.6, 4000.);
    ASSERT_TRUE(eq->setTagValue(kEqTagBase + kEqBypass, 1., true));
    // One silent block lets the processor take over the settings; stored without it, the state
    // could lack the edits made just before.
    eq->run(std::vector<float>(256, 0.f));
    auto* stored = new FAttributes;
    ASSERT_TRUE(eq->storeAttributes(*stored));
    int32 bypass = 0;
    EXPECT_TRUE(stored->getInt(PluxCtrlEQ::kBypassKey, bypass));
    EXPECT_EQ(bypass, 1);

    auto* restored = new PluxCtrlEQ;
    // The same object that was just written is now read, so its lists go back to their start
    // first.
    stored->rewindLists();
    ASSERT_TRUE(restored->restoreAttributes(*stored));
    EXPECT_EQ(restored->getBandParamTags(), eq->getBandParamTags());
    for (const char8* name : {"band3:on", "band3:type", "band3:gain", "band3:freq", "band3:q"})
        EXPECT_EQ(valueText(restored->findValue(name)), valueText(eq->findValue(name))) << name;
    // The on switch stays on while the stored bypass makes the EQ inactive, so the bypass must not
    // be restored as a switched-off device.
    EXPECT_TRUE(restored->isOn());
    EXPECT_TRUE(restored->isInactive()) << "bypassed";

    auto* clone = static_cast<PluxCtrlEQ*>(eq->clone());
    EXPECT_EQ(clone->getBandParamTags(), eq->getBandParamTags());
    clone->release();
    restored->release();
    stored->release();
    eq->release();
}

// A preset of one EQ applies to another; the file menu offers the channel's track presets.
TEST_F(ChannelEqTest, presetDataOfOneEqAppliesToAnother) {
    auto* source = new FedEq(256, 48000.);
    ASSERT_NE(source->effect, nullptr);
    setBand(*source, 3, 2, 7.5, 0.25, 8000.);
    source->run(std::vector<float>(256, 0.f));
    FAttributes* preset = PluxCtrlEQ::getPresetData(source);
    auto* target = new PluxCtrlEQ;
    // Band 1 of the target is on with settings of its own, whereas the source has it off. The loop
    // below compares it too, which shows that a preset replaces the whole EQ instead of adding its
    // bands to what is there.
    setBand(*target, 0, 1, -3., 0.5, 90.);
    EXPECT_TRUE(target->applyPresetData(target, preset));
    for (const char8* name : {"band4:on", "band4:type", "band4:gain", "band4:freq", "band1:on", "band1:gain"})
        EXPECT_EQ(valueText(target->findValue(name)), valueText(source->findValue(name))) << name;
    // An EQ is passed where attributes are expected, and it has to be refused by its type, not
    // read as a preset.
    EXPECT_FALSE(target->applyPresetData(target, target)) << "no attributes";
    preset->release();

    // The same through the preset-data interface the preset lists use.
    auto* other = new PluxCtrlEQ;
    IPresetDataProvider& provider = *other;
    CmObject* data = provider.getPresetData(static_cast<PDevice*>(source));
    ASSERT_NE(data, nullptr);
    EXPECT_TRUE(provider.setPresetData(static_cast<PDevice*>(other), data));
    for (const char8* name : {"band4:on", "band4:type", "band4:gain", "band4:freq"})
        EXPECT_EQ(valueText(other->findValue(name)), valueText(source->findValue(name))) << name;
    EXPECT_FALSE(provider.setPresetData(nullptr, data)) << "no device to take it";
    data->release();
    other->release();

    UValue* menu = target->getValueContainer().findValue(PluxCtrlEQ::kFileMenuName);
    ASSERT_NE(menu, nullptr);
    // The type is asserted before the cast below, which would not check it.
    ASSERT_TRUE(menu->isTypeOf("UStringListValue"));
    EXPECT_TRUE(static_cast<UStringListValue*>(menu)->contains(PluxCtrlEQ::kFromTrackPresetTitle));
    target->release();
    source->release();
}

// The level of a sine of frequency f through the EQ, in dB against its input.
double measuredDb(FedEq& eq, double f) {
    return eq.sineLevelDb(f);
}

// The array starts at -100, which scales to -2400 dB and falls under the -60 dB limit of the
// comparison, where points are skipped. The checks here are therefore what report a missing or
// failed curve. queryInterface gives a reference, which is released once the points are read.
std::vector<float> curveOf(PluxCtrlEQ& eq, int32 count) {
    IEqCurve* curve = nullptr;
    EXPECT_EQ(eq.queryInterface(IEqCurve::iid, reinterpret_cast<void**>(&curve)), kResultOk);
    std::vector<float> values(size_t(count), -100.f);
    if (curve) {
        EXPECT_EQ(curve->getCurve(count, values.data()), kResultOk);
        curve->release();
    }
    return values;
}

constexpr int32 kCurvePoints = 31;

struct BandCase {
    int32 band;
    int32 type;
    double gainDb;
    double q;
    double hz;
};

// The measured level equals 24 x the curve at each grid point (where the curve stays above
// -60 dB, below which the sine fit loses its precision).
void expectTheCurveIsHeard(FedEq& eq, const std::vector<float>& curve) {
    // The curve's unit is 24 dB, so a value of 0.5 stands for 12 dB and -2.5 is the -60 dB limit.
    // The ASSERT ends this function at the first frequency that misses, and the caller then goes
    // on with its next case.
    for (int32 j = 0; j < kCurvePoints; j++) {
        const double expected = 24. * curve[size_t(j)];
        if (expected < -60.) continue;
        const double f = EqCurveProvider::gridFrequency(j, kCurvePoints);
        ASSERT_NEAR(measuredDb(eq, f), expected, 0.1) << f << " Hz";
    }
}

TEST_F(ChannelEqTest, aSineThroughTheEqMeasuresTheCurveItDraws) {
    std::vector<BandCase> cases;
    // Every type of every band, cut and boost, at 50 Hz, 1 kHz and 10 kHz, Q at both ends.
    int32 index = 0;
    for (int32 b = 0; b < PluxCtrlEQ::kBandCount; b++)
        for (int32 t = 0; t < eqTypeCount(b); t++)
            for (double hz : {50., 1000., 10000.}) {
                // The running index varies gain and Q without a full cross of all settings. The
                // first four cases are +12 dB with Q 1 at 50 Hz, -12 dB with Q 0 at 1 kHz, +12 dB
                // with Q 0 at 10 kHz, and -12 dB with Q 1 at 50 Hz of the next type.
                cases.push_back({b, t, index % 2 ? -12. : 12., double(index % 3 == 0), hz});
                index++;
            }
    // The gain's ends and its middle.
    for (double gain : {-24., 0., 24.}) cases.push_back({1, 0, gain, 0.5, 1000.});
    index = 0;
    for (const BandCase& c : cases) {
        // The sample rate alternates from case to case, starting at 44.1 kHz, so the curve has to
        // match what is heard at both rates.
        const double rate = index++ % 2 ? 96000. : 44100.;
        SCOPED_TRACE(testing::Message() << "band " << c.band + 1 << " type " << c.type << " gain " << c.gainDb
                                        << " Q " << c.q << " at " << c.hz << " Hz, " << rate);
        // Each case gets a new EQ, so neither the filter memory nor a band of the case before can
        // colour the measurement.
        FedEq eq(256, rate);
        ASSERT_NE(eq.effect, nullptr);
        setBand(eq, c.band, c.type, c.gainDb, c.q, c.hz);
        expectTheCurveIsHeard(eq, curveOf(eq, kCurvePoints));
    }
}

// A band value typed as text (a text field, a pasted band, the curve view's frequency drag) is
// heard as the curve draws it, not only shown.
TEST_F(ChannelEqTest, aBandValueSetFromItsTextIsHeard) {
    struct Case {
        const char8* value;
        const char16* text;
        double heardAt;
    };
    // Each case listens where its change is large. The band starts at 700 Hz with +12 dB, so
    // moving it is measured at the new frequency, and a typed -9 dB is measured at the centre,
    // where the level falls by about 21 dB.
    const Case cases[] = {
        {"band2:freq", u"2000", 2000.},
        {"band2:freq", u"1.5k", 1500.},
        {"band2:gain", u"-9", 700.},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        FedEq eq(256, 48000.);
        ASSERT_NE(eq.effect, nullptr);
        setBand(eq, 1, 0, 12., 0.5, 700.);
        // The level before is measured ahead of the typing, because the last check needs a
        // difference. Without it, a text that changed neither the curve nor the sound would still
        // pass the curve comparison.
        const double before = measuredDb(eq, c.heardAt);
        UValue* value = eq.findValue(c.value);
        ASSERT_NE(value, nullptr);
        value->plugSetText(c.text);
        const std::vector<float> drawn = curveOf(eq, kCurvePoints);
        expectTheCurveIsHeard(eq, drawn);
        EXPECT_GT(std::fabs(measuredDb(eq, c.heardAt) - before), 3.) << "the text changed what is heard";
    }
}

// "inverse" on a band negates its gain, and so does "Eq:InverseAll" on every band; both together
// cancel. The curve draws the stored gains: the inverted sound is the curve of the negated gain.
TEST_F(ChannelEqTest, inversionsNegateTheHeardGain) {
    struct Case {
        const char* what;
        bool band;
        bool all;
        double heardGain;
    };
    for (const Case& c : {Case{"band inverse", true, false, -9.}, Case{"inverse all", false, true, -9.},
                          Case{"both", true, true, 9.}, Case{"neither", false, false, 9.}}) {
        SCOPED_TRACE(c.what);
        FedEq eq(256, 48000.);
        ASSERT_NE(eq.effect, nullptr);
        // The band is first set to the gain that should be heard, just to draw the reference
        // curve, and is then overwritten with +9 dB and inverted by command. With both inversions,
        // 9 becomes -9 and then 9 again, so the reference is +9 dB.
        setBand(eq, 2, 0, c.heardGain, 0.4, 3000.);
        const std::vector<float> heard = curveOf(eq, kCurvePoints);
        setBand(eq, 2, 0, 9., 0.4, 3000.);
        if (c.band) {
            ASSERT_EQ(command(eq, PluxCtrlEQ::kInvertCommand, "3"), 1);
        }
        if (c.all) {
            ASSERT_EQ(command(eq, PluxCtrlEQ::kInvertCommand, ""), 1);
        }
        expectTheCurveIsHeard(eq, heard);
    }
}

// The fixed seed gives the same samples on each call, so a failure can be repeated.
std::vector<float> eqNoise(size_t length) {
    std::mt19937 random(7);
    std::uniform_real_distribution<float> spread(-1.f, 1.f);
    std::vector<float> out(length);
    for (float& s : out) s = spread(random);
    return out;
}

TEST_F(ChannelEqTest, allBandsOffOrTheBypassIsBitIdentical) {
    const std::vector<float> noise = eqNoise(256 * 64);
    struct Case {
        const char* what;
        bool bandOn;
        bool bypass;
    };
    for (const Case& c : {Case{"all bands off", false, false}, Case{"bypassed", true, true}}) {
        SCOPED_TRACE(c.what);
        FedEq eq(256, 48000.);
        ASSERT_NE(eq.effect, nullptr);
        if (c.bandOn) setBand(eq, 0, 1, 12., 0.5, 200.);
        // A few blocks with the band, then the bypass; its ramp ends within 10 ms.
        eq.run(eqNoise(256 * 8));
        if (c.bypass) {
            ASSERT_TRUE(eq.setTagValue(kEqTagBase + kEqBypass, 1., true));
        }
        const std::vector<float> out = eq.run(noise);
        ASSERT_EQ(out.size(), noise.size());
        // The first four blocks are left out: 1024 samples at 48 kHz are about 21 ms, well past
        // the bypass ramp.
        const size_t from = 256 * 4;
        // Comparing the bytes allows no rounding at all, so a signal that merely passed through a
        // filter with a flat response would be likely to fail here.
        EXPECT_EQ(std::memcmp(out.data() + from, noise.data() + from, (noise.size() - from) * sizeof(float)),
                  0);
    }
}

TEST_F(ChannelEqTest, aGainSweptDuringASineShowsNoStep) {
    const double rate = 48000.;
    const double amplitude = 0.5;
    constexpr int32 kBlock = 256;
    // The sine's own largest step at 1 kHz, and the largest gain of the sweep (+12 dB).
    const double sineStep = amplitude * 2. * 3.14159265358979323846 * 1000. / rate;
    // The limit comes from 0.5 * 2 pi * 1000 / 48000 = 0.065 for the sine's own step, times 3.98
    // for +12 dB, times the 1.25 margin used below: about 0.33. An unsmoothed change from -12 to
    // +12 dB at the sine's peak would jump by about 1.87.
    const double largestGain = std::pow(10., 12. / 20.);
    FedEq eq(kBlock, rate);
    ASSERT_NE(eq.effect, nullptr);
    setBand(eq, 1, 0, -12., 0.5, 1000.);
    const std::vector<float> in = componentrunner::sine(1000., amplitude, rate, size_t(rate), 1)[0];
    std::vector<float> out;
    // Only whole blocks are run: one second has 48000 samples, so 187 blocks are used and the last
    // 128 samples are left out.
    for (size_t at = 0, n = 0; at + kBlock <= in.size(); at += kBlock, n++) {
        // From -12 to +12 dB and back, a step every few blocks.
        if (n % 4 == 0) {
            // The gain changes every fourth block: blocks 0 to 3 are at -12 dB, 4 to 7 at +12, 8
            // to 11 at -12, and so on.
            ASSERT_TRUE(eq.setControl(PluxCtrlEQ::kGainControl + 1,
                                      eqGainToNormalized((n / 4) % 2 ? 12. : -12.), true));
        }
        const std::vector<float> block =
            eq.run(std::vector<float>(in.begin() + long(at), in.begin() + long(at) + kBlock));
        out.insert(out.end(), block.begin(), block.end());
    }
    double largest = 0.;
    for (size_t s = 1; s < out.size(); s++)
        largest = std::max(largest, double(std::fabs(out[s] - out[s - 1])));
    EXPECT_LT(largest, sineStep * largestGain * 1.25);
    // The sweep is heard: blocks 5 to 7 at +12 dB, 9 to 11 at -12 dB.
    auto peak = [&out](size_t firstBlock, size_t lastBlock) {
        double p = 0.;
        for (size_t s = firstBlock * kBlock; s < (lastBlock + 1) * kBlock; s++)
            p = std::max(p, double(std::fabs(out[s])));
        return p;
    };
    // Each window starts one block after a gain change, which gives the smoothing time to settle.
    // The peaks should then be near 0.5 * 3.98 = 1.99 and 0.5 * 0.25 = 0.13, against limits of
    // 1.75 and 0.2. This shows that the small steps above do not come from a gain that failed to
    // move.
    EXPECT_GT(peak(5, 7), amplitude * 3.5);
    EXPECT_LT(peak(9, 11), amplitude * 0.4);
}

} // namespace
