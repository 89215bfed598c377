// What skin templates ask a channel by name: its kind's display name, the features that show or
// hide strip sections, the values controls bind to (meters by index and by speaker name) and the
// child controllers of strip sections, and the input channel that feeds an audio channel.
#include "sequencer/audio/graph/busses/pluxopbus.h"
#include "sequencer/audio/graph/tree/pluxprocessroot.h"
#include "sequencer/audio/streams/aspeakerarrangement.h"
#include "sequencer/audio/streams/aspeakerproperty.h"
#include "sequencer/mixer/engine/channels/pluxchannel.h"
#include "sequencer/mixer/engine/levels/pluxmixervalues.h"
#include "sequencer/mixer/engine/levels/pluxvolumevalue.h"
#include "sequencer/mixer/engine/mixerdevice/pluxmixerdevice.h"
#include "sequencer/mixer/engine/routing/pluxbusfilteredvalue.h"
#include "sequencer/mixer/engine/routing/pluxbusvalue.h"
#include "sequencer/mixer/processors/pluxctrlcompressor.h"
#include "sequencer/mixer/processors/pluxctrleq.h"
#include "sequencer/mixer/processors/pluxctrlinputfilter.h"
#include "sequencer/mixer/processors/pluxctrlpanner.h"
#include "sequencer/mixer/slots/aslotfolder.h"
#include "sequencer/ui/values/uintvalue.h"
#include "sequencer/ui/values/ustringlistvalue.h"
#include "sequencer/ui/values/uvalueproxy.h"
#include "tests/mixer/engine/barechannel.h"
#include "tests/mixer/engine/channelroottesting.h"
#include "tests/mixer/halyx/fakehalyxcomponent.h"
#include "tests/mixer/halyx/halyxtesting.h"
#include "tests/mixer/slots/slottesting.h"
#include "tests/support/text.h"

#include <cstring>
#include <string>

namespace {

// A panner that knows one name of its own.
class NamedPanner : public PluxCtrlPanner {
public:
    NamedPanner() : PluxCtrlPanner(true, false) {}
    // The null test comes first because strcmp must not be given a null pointer. Names other than
    // hasSurroundPanner go to the base class, so its own conditions still hold.
    bool checkCondition(const char8* name) override {
        return (name && std::strcmp(name, "hasSurroundPanner") == 0) || PluxCtrlPanner::checkCondition(name);
    }
};

// A channel of a given kind; built from setup unless told not to (then it has no panner and no
// engine objects at all).
class FeatureChannel : public PLUXChannel {
public:
    // The build runs in this constructor's body, when the object is already a FeatureChannel, so
    // virtual calls made from it reach the overrides below. From a base constructor they would
    // not. The kind is set before building, and it is set even when doBuild is false.
    FeatureChannel(int32 kind, const ChannelSetup& setup, bool doBuild = true)
        : PLUXChannel("Channel", nullptr, nullptr, 1) {
        setKind(kind);
        if (doBuild) build(setup);
    }
    FeatureChannel(const FeatureChannel&) = delete;
    // Hands out a fresh panner and keeps no pointer to it, so it belongs to the caller. Its extra
    // name, hasSurroundPanner, is how the feature test tells a channel with a panner from one
    // without.
    IChannelPanner* createPanner() override { return new NamedPanner; }
    // Stands in for the channel's value table by name: the bus values, the meter, an "inputGain"
    // of the channel's own, which an input filter's must override, and an "outputBusEnable",
    // which nothing may bind to.
    UValue* getValue(const char8* name) override {
        // strcmp needs a real string, so name must not be null here. getNamedValue is tested with
        // a null name and has to answer that before it consults this table.
        if (std::strcmp(name, "inputBus") == 0) return getInputBusValue();
        if (std::strcmp(name, "outputBus") == 0) return getOutputBusValue();
        if (std::strcmp(name, "meter") == 0) return getMeterProxy();
        // Both names yield the volume value, a pointer the tests can recognise. If getNamedValue
        // returns it for inputGain, the table answered and not the input filter. For
        // outputBusEnable the table does find a value, so a null from getNamedValue proves that
        // the name is refused.
        if (std::strcmp(name, "inputGain") == 0 || std::strcmp(name, "outputBusEnable") == 0)
            return getVolumeValue();
        return PLUXChannel::getValue(name);
    }
};

// The counts set the limits that the feature names are tested against: 8 inserts make hasInsert8
// true and hasInsert9 false, 4 sends do the same for hasSend4 and hasSend5, and 2 foldbacks for
// hasFoldback2 and hasFoldback3. Changing a count here means changing those rows too.
ChannelSetup fullSetup() {
    ChannelSetup setup;
    setup.insertCount = 8;
    setup.preInsertCount = 6;
    setup.sendCount = 4;
    setup.outputCount = 2;
    setup.foldbackCount = 2;
    setup.hasEq = true;
    setup.hasCompressor = true;
    setup.hasInputFilter = true;
    return setup;
}

using ChannelFeatureTest = ChannelRootTest;

//------------------------------------------------------------------------------------------------
// Kinds

TEST_F(ChannelFeatureTest, kindNamesAndTheKindEachKindFeatureNames) {
    // Each row serves twice: as the kind of the channel under test, and as a feature that every
    // other kind must deny. Kinds 3 and 4 are easy to mix up: kind 3 is displayed as Instrument
    // but answers to synth, while the feature called instrument belongs to kind 4, whose display
    // name is Unknown.
    const struct {
        int32 kind;
        const char* displayName;
        const char* feature; // true for this kind only; null: none
    } cases[] = {
        {0, "Unknown", nullptr},
        {1, "Audio", "disk"},
        {2, "Group Channel", "submixer"},
        {3, "Instrument", "synth"},
        {4, "Unknown", "instrument"},
        {5, "ReWire", "rewire"},
        {6, "FX Channel", "fxmixer"},
        {7, "Input", "input"},
        {8, "Output", "output"},
        {9, "Unknown", "talkbackChannel"},
        {10, "Unknown", "returnChannel"},
        {11, "Unknown", nullptr},
        {12, "Unknown", "studioChannel"},
        {13, "Unknown", nullptr},
        {14, "Unknown", "controlRoomChannel"},
        {15, "Unknown", "phonesChannel"},
        {16, "Unknown", "speakerChannel"},
        {17, "Unknown", nullptr},
        {18, "Unknown", nullptr},
    };
    for (const auto& c : cases) {
        // Kind names and kind features need nothing but the kind, so the channel is left unbuilt.
        // This also shows that these questions work without a panner or engine objects.
        auto* channel = new FeatureChannel(c.kind, ChannelSetup{}, false);
        String own;
        // Without a second argument the channel's own kind is named; the call further down passes
        // a kind explicitly.
        channel->getKindName(own);
        EXPECT_EQ(text8(own), c.displayName) << c.kind;
        EXPECT_TRUE(channel->hasFeature("pluxchannel")) << c.kind;
        for (const auto& other : cases) {
            if (!other.feature) continue;
            // True is expected just where the row is the channel's own. A kind 2 channel has
            // submixer and must answer false to disk, synth, fxmixer and the rest, so a feature
            // that leaks into a second kind fails here.
            EXPECT_EQ(channel->hasFeature(other.feature), other.kind == c.kind)
                << "kind " << c.kind << " asked " << other.feature;
            // Any channel names any kind.
            String named;
            // The answer depends on the kind passed and not on the channel asked: an audio channel
            // asked about kind 6 says FX Channel.
            channel->getKindName(named, other.kind == 0 ? 1 : other.kind);
            EXPECT_EQ(text8(named), other.kind == 0 ? "Audio" : other.displayName);
        }
        // Only kind 1 has a source. A target is the normal case, which even the kinds named
        // Unknown have; just Input (7) and Output (8) go without.
        EXPECT_EQ(channel->hasFeature("hasSource"), c.kind == 1) << c.kind;
        EXPECT_EQ(channel->hasFeature("hasTarget"), c.kind != 7 && c.kind != 8) << c.kind;
        channel->release();
    }
    auto* audio = new FeatureChannel(1, ChannelSetup{}, false);
    EXPECT_FALSE(audio->hasFeature("Disk")) << "names compare case-sensitively";
    // A null name is a valid question with the answer false, so callers need not check first.
    EXPECT_FALSE(audio->hasFeature(nullptr));
    audio->release();
}

//------------------------------------------------------------------------------------------------
// Features of the parts a channel has

TEST_F(ChannelFeatureTest, featuresFollowThePartsTheChannelHas) {
    // Three stages of the same audio kind: built with every part, built from an empty setup, and
    // not built. In the table the last two differ in one row, hasSurroundPanner, because a panner
    // is what building from an empty setup adds there.
    auto* full = new FeatureChannel(1, fullSetup());
    auto* empty = new FeatureChannel(1, ChannelSetup{});
    auto* bare = new FeatureChannel(1, ChannelSetup{}, false); // not even a panner
    // A number at the end of a name means at least that many: with 8 inserts, hasInsert6 and
    // hasInsert8 hold and hasInsert9 does not. Leaving the number out asks for at least zero, yet
    // the empty channel still answers false, so the strip section itself must exist. The Used
    // names count slots in use, not slots present: the full channel has 2 foldbacks, but none is
    // in use, so hasUsedPreFoldback1 is false.
    const struct {
        const char* name;
        bool full, empty, bare;
    } cases[] = {
        {"hasInserts", true, false, false},
        {"hasInsert", true, false, false}, // no number: at least none
        {"hasInsert6", true, false, false},
        {"hasInsert8", true, false, false},
        {"hasInsert9", false, false, false},
        {"hasSends", true, false, false},
        {"hasSend4", true, false, false},
        {"hasSend5", false, false, false},
        {"hasStudioSends", true, false, false},
        {"hasFoldback2", true, false, false},
        {"hasFoldback3", false, false, false},
        {"hasUsedPreFoldback", true, false, false}, // at least none in use
        {"hasUsedPreFoldback1", false, false, false},
        {"hasUsedPostFoldback1", false, false, false},
        {"hasInputFilter", true, false, false},
        {"hasEQs", true, false, false},
        {"hasChannelCompressor", true, false, false},
        {"hasDirectRouting", false, false, false},
        {"hasInputZIDController", false, false, false},
        {"showsAudioInputHardware", false, false, false},
        {"hasSourceInputChannel", false, false, false},
        {"hasInputGain", true, true, true},
        {"showsRemote", true, true, true},
        {"useLogaVuMeter", true, true, true},
        {"hasListen", true, true, true},
        {"listenButton", false, false, false}, // the product has no control room
        {"hasSolo", true, true, true},         // the mixer channel's answer
        {"hasSurroundPanner", true, true, false},
        {"noSuchFeature", false, false, false},
    };
    // The checks are EXPECTs, so one wrong row is reported and the rest still run. The messages
    // name both the feature and the channel that failed.
    for (const auto& c : cases) {
        EXPECT_EQ(full->hasFeature(c.name), c.full) << c.name << " with every part";
        EXPECT_EQ(empty->hasFeature(c.name), c.empty) << c.name << " with a panner only";
        EXPECT_EQ(bare->hasFeature(c.name), c.bare) << c.name << " with nothing";
    }
    for (PLUXChannel* channel :
         {static_cast<PLUXChannel*>(full), static_cast<PLUXChannel*>(empty), static_cast<PLUXChannel*>(bare)})
        channel->release();
}

//------------------------------------------------------------------------------------------------
// Values by name

TEST_F(ChannelFeatureTest, namedValuesAndTheirAliases) {
    auto* full = new FeatureChannel(1, fullSetup());
    auto* empty = new FeatureChannel(1, ChannelSetup{});
    EXPECT_EQ(full->getNamedValue(nullptr), nullptr);
    EXPECT_EQ(full->getNamedValue(""), nullptr);
    // source and inputBus are two names for one object, and the pointers are compared to prove it.
    // target stands for the output bus value in the same way.
    EXPECT_EQ(full->getNamedValue("source"), full->getInputBusValue());
    EXPECT_EQ(full->getNamedValue("inputBus"), full->getInputBusValue());
    EXPECT_EQ(full->getNamedValue("target"), full->getOutputBusValue());
    EXPECT_EQ(full->getNamedValue("mixerIndex"), full->getMixerIndexValue());
    EXPECT_EQ(full->getNamedValue("outputBusEnable"), nullptr) << "found by the table, yet none";
    // With an input filter its own value answers; without one the name is looked up like any other.
    ASSERT_NE(full->getInputFilter()->findValue("inputGain"), nullptr);
    // The table would give the volume value for this name, so equality with the filter's value
    // shows that the filter is asked first. The assertion before it rules out a match between two
    // nulls.
    EXPECT_EQ(full->getNamedValue("inputGain"), full->getInputFilter()->findValue("inputGain"));
    // This channel has no input filter, so the lookup goes on to the table and ends at the volume
    // value.
    EXPECT_EQ(empty->getNamedValue("inputGain"), static_cast<UValue*>(empty->getVolumeValue()));
    full->release();
    empty->release();
}

// After the meters come the routing values' narrower views: the output value's, then the input
// value's, each for the names of its own kind.
TEST_F(ChannelFeatureTest, namedValuesReachTheRoutingValuesViews) {
    auto* channel = new FeatureChannel(1, ChannelSetup{});
    // The kinds come first because the views a routing value offers depend on its kind: the input
    // value answers the input names below, and the output value the output names.
    channel->getInputBusValue()->setKind(PLUXBusValue::kKindAudioInput, channel);
    channel->getOutputBusValue()->setKind(PLUXBusValue::kKindAudioOutput, channel);
    // The last two rows must find nothing: InputMixBus differs from a valid name only in its first
    // letter's case, and groupBus lacks the input or output prefix. Their category of 0 is a
    // filler that the loop does not read.
    const struct {
        const char* name;
        PLUXBusValue* routing; // null: none
        int32 category;
    } cases[] = {
        {"outputGroupBus", channel->getOutputBusValue(), PLUXBusValue::kCategoryOutputGroup},
        {"outputSideChainBus", channel->getOutputBusValue(), PLUXBusValue::kCategoryOutputSideChain},
        {"inputGroupBus", channel->getInputBusValue(), PLUXBusValue::kCategoryInputGroup},
        {"inputMixBus", channel->getInputBusValue(), PLUXBusValue::kCategoryInputMix},
        {"InputMixBus", nullptr, 0},
        {"groupBus", nullptr, 0},
    };
    for (const auto& c : cases) {
        UValue* found = channel->getNamedValue(c.name);
        if (!c.routing) {
            EXPECT_EQ(found, nullptr) << c.name;
            continue;
        }
        ASSERT_NE(found, nullptr) << c.name;
        // The type is confirmed before the static_cast, which does no checking of its own at run
        // time. A wrong type ends the test here and not in a bad read through view.
        ASSERT_TRUE(found->isTypeOf("PLUXBusFilteredValue")) << c.name;
        auto* view = static_cast<PLUXBusFilteredValue*>(found);
        EXPECT_EQ(view->getTarget(), c.routing) << c.name;
        EXPECT_EQ(view->getCategory(), c.category) << c.name;
        // A second lookup must return the same pointer. The routing value therefore keeps the
        // view, and the test does not release it.
        EXPECT_EQ(channel->getNamedValue(c.name), found) << c.name << ": the same view every time";
    }
    // The flat view of the input is made for the caller.
    UValue* flat = channel->getNamedValue("inputBusFlat");
    ASSERT_NE(flat, nullptr);
    ASSERT_TRUE(flat->isTypeOf("PLUXBusProxyValue"));
    EXPECT_EQ(static_cast<PLUXBusProxyValue*>(flat)->getTarget(), channel->getInputBusValue());
    // Unlike the filtered views, this one belongs to the caller, so it is released here. That
    // happens while the channel whose input value it targets is still alive.
    flat->release();
    channel->release();
}

TEST_F(ChannelFeatureTest, metersByIndexAndBySpeakerName) {
    // kIndex expects the meter or maximum of one index, kOverall the proxy over all meters, kTable
    // the object the channel's own value table returns for meter, and kNone null.
    enum Expect { kNone, kIndex, kOverall, kTable };
    // The same suffix can mean different things on different layouts. Lt and Rt are the left and
    // right meters on stereo but the overall meter on 5.1. Ls is a speaker on 5.1 and nothing on
    // stereo. Lx is tested as left of center on the 7.1 cine layout, and Rx as the right side
    // speaker on the 7.1 music layout.
    const struct {
        int32 layout;
        const char* name;
        Expect expect;
        int32 speakerType; // for kIndex with a suffix naming a speaker; -1: by index
        int32 index;
    } cases[] = {
        {ASpeakerArrangement::kStereo, "meter", kTable, -1, 0}, // the table's row comes first
        {ASpeakerArrangement::kStereo, "meter0", kIndex, -1, 0},
        {ASpeakerArrangement::kStereo, "meterMax", kIndex, -1, 0},
        {ASpeakerArrangement::kStereo, "meter1", kIndex, -1, 1},
        {ASpeakerArrangement::kStereo, "meter7", kNone, -1, 0},
        {ASpeakerArrangement::kStereo, "meterL", kIndex, ASpeakerProperty::kLeft, 0},
        {ASpeakerArrangement::kStereo, "meterR", kIndex, ASpeakerProperty::kRight, 0},
        {ASpeakerArrangement::kStereo, "meterLs", kNone, -1, 0},
        {ASpeakerArrangement::kStereo, "meterLt", kIndex, ASpeakerProperty::kLeft, 0},
        {ASpeakerArrangement::kStereo, "meterRt", kIndex, ASpeakerProperty::kRight, 0},
        {ASpeakerArrangement::kStereo, "meterMaxRt", kIndex, ASpeakerProperty::kRight, 0},
        {ASpeakerArrangement::kStereo, "meterXy", kNone, -1, 0},
        {ASpeakerArrangement::k51, "meterLs", kIndex, ASpeakerProperty::kLeftSurround, 0},
        {ASpeakerArrangement::k51, "meter:Ls", kNone, -1, 0}, // the suffix follows at once
        {ASpeakerArrangement::k51, "meter 1", kNone, -1, 0},
        {ASpeakerArrangement::k51, "meterRs", kIndex, ASpeakerProperty::kRightSurround, 0},
        {ASpeakerArrangement::k51, "meterLfe", kIndex, ASpeakerProperty::kLfe, 0},
        {ASpeakerArrangement::k51, "meterC", kIndex, ASpeakerProperty::kCenter, 0},
        {ASpeakerArrangement::k51, "meterMaxLs", kIndex, ASpeakerProperty::kLeftSurround, 0},
        {ASpeakerArrangement::k51, "meterLt", kOverall, -1, 0},
        {ASpeakerArrangement::k51, "meterRt", kOverall, -1, 0},
        {ASpeakerArrangement::k51, "meterMaxLt", kOverall, -1, 0},
        {ASpeakerArrangement::k71Cine, "meterLx", kIndex, ASpeakerProperty::kLeftOfCenter, 0},
        {ASpeakerArrangement::k71Music, "meterRx", kIndex, ASpeakerProperty::kSideRight, 0},
    };
    for (const auto& c : cases) {
        auto* channel = new FeatureChannel(1, ChannelSetup{}, false);
        const ASpeakerArrangement speakers(c.layout);
        // Speaker names are resolved against the output bus, so each row gets a bus with its own
        // layout. The meter count is set to match: stereo has 2 meters, so meter1 is found and
        // meter7 is not.
        auto* bus = new PluxOpBus(String("out"));
        bus->setArrangements(speakers, speakers);
        channel->setOutputBusOperator(bus);
        PluxChannelMeterValue* meters = channel->getChannelMeterValue();
        meters->setChannelCount(speakers.getSpeakerCount());
        // Comparing 8 characters catches every name that starts with meterMax, with or without a
        // suffix. For meterMaxRt the expected object is then the right speaker's maximum and not
        // its meter.
        const bool isMax = std::strncmp(c.name, "meterMax", 8) == 0;
        // Rows with a speaker type take their index from the layout, so the table holds no channel
        // order. meterLs on 5.1 uses wherever that arrangement puts the left surround, while
        // meter1 has type -1 and uses its own index 1.
        const int32 index = c.speakerType >= 0 ? speakers.indexOfSpeaker(c.speakerType) : c.index;
        UValue* found = channel->getNamedValue(c.name);
        switch (c.expect) {
        case kNone:
            EXPECT_EQ(found, nullptr) << c.name << " on layout " << c.layout;
            break;
        case kIndex:
            // A speaker that the layout lacks would give a negative index, so this stops the test
            // before it is used to fetch a meter.
            ASSERT_GE(index, 0) << c.name;
            EXPECT_NE(found, nullptr) << c.name << " on layout " << c.layout;
            EXPECT_EQ(found, isMax ? meters->getMeterMax(index) : meters->getMeter(index))
                << c.name << " on layout " << c.layout;
            break;
        case kOverall:
            EXPECT_EQ(found, isMax ? static_cast<UValue*>(channel->getAllMeterMaxProxy())
                                   : static_cast<UValue*>(channel->getAllMeterProxy()))
                << c.name << " on layout " << c.layout;
            break;
        case kTable:
            EXPECT_EQ(found, static_cast<UValue*>(channel->getMeterProxy())) << c.name;
            break;
        }
        // The bus is detached before channel and bus are released, so the channel does not go away
        // still pointing at it.
        channel->setOutputBusOperator(nullptr);
        channel->release();
        bus->release();
    }
}

// The speaker names read the output bus's arrangement, and without an output bus the input
// arrangement: a 5.1 input bus routed into a stereo output bus names stereo speakers.
TEST_F(ChannelFeatureTest, meterSpeakersFollowTheOutputBusElseTheInputArrangement) {
    const ASpeakerArrangement fiveOne(ASpeakerArrangement::k51);
    const ASpeakerArrangement stereo(ASpeakerArrangement::kStereo);
    auto* surround = new PluxOpBus(String("5.1"));
    surround->setArrangements(fiveOne, fiveOne);
    auto* pair = new PluxOpBus(String("stereo"));
    pair->setArrangements(stereo, stereo);
    // Both rows keep the 5.1 input bus, and only the output bus differs. A change in the answers
    // can therefore come only from which arrangement is read.
    const struct {
        const char* what;
        PluxOpBus* output;
        bool surround; // the names resolve on the 5.1 side
    } cases[] = {
        {"the input arrangement without output bus", nullptr, true},
        {"the output bus's arrangement", pair, false},
    };
    for (const auto& c : cases) {
        auto* channel = new FeatureChannel(1, ChannelSetup{}, false);
        channel->setInputBusOperator(surround);
        channel->setOutputBusOperator(c.output);
        PluxChannelMeterValue* meters = channel->getChannelMeterValue();
        // There are enough meters for 5.1 in both rows. When meterLs is null in the stereo row,
        // the reason is that stereo has no such speaker, not that the meter is missing.
        meters->setChannelCount(fiveOne.getSpeakerCount());
        const int32 ls = fiveOne.indexOfSpeaker(ASpeakerProperty::kLeftSurround);
        EXPECT_EQ(channel->getNamedValue("meterLs"), c.surround ? meters->getMeter(ls) : nullptr) << c.what;
        // Lt shows the switch from the other side: it is found in both rows, as the overall proxy
        // with 5.1 names and as meter 0, the left one, with stereo names.
        EXPECT_EQ(channel->getNamedValue("meterLt"),
                  c.surround ? static_cast<UValue*>(channel->getAllMeterProxy()) : meters->getMeter(0))
            << c.what;
        channel->setOutputBusOperator(nullptr);
        channel->setInputBusOperator(nullptr);
        channel->release();
    }
    surround->release();
    pair->release();
}

// "speakerName" is the list of the input arrangement's speaker names, made on the first request
// and kept filled as the input changes.
TEST_F(ChannelFeatureTest, theSpeakerNameListFollowsTheInputArrangement) {
    auto* fiveOneBus = new PluxOpBus(String("5.1"));
    const ASpeakerArrangement fiveOne(ASpeakerArrangement::k51);
    fiveOneBus->setArrangements(fiveOne, fiveOne);
    auto* monoBus = new PluxOpBus(String("mono"));
    const ASpeakerArrangement mono(ASpeakerArrangement::kMono);
    monoBus->setArrangements(mono, mono);
    auto* channel = new FeatureChannel(1, ChannelSetup{});
    ASSERT_NE(channel->getProcessChannel(), nullptr);
    // The input is set before the first request, so the list must be filled when it is made and
    // not only at the next input change.
    channel->setInputBusOperator(fiveOneBus);

    UValue* found = channel->getNamedValue(PLUXChannel::kSpeakerNameName);
    ASSERT_NE(found, nullptr);
    ASSERT_TRUE(found->isTypeOf("UStringListValue"));
    EXPECT_EQ(channel->getNamedValue(PLUXChannel::kSpeakerNameName), found) << "made once";
    auto* list = static_cast<UStringListValue*>(found);
    // The count is asserted first, which leaves the lambda before a short list could be read past
    // its end. An ASSERT inside a lambda ends only the lambda, so the test goes on to the next
    // arrangement.
    auto expectNames = [&](const ASpeakerArrangement& arrangement, const char* what) {
        SCOPED_TRACE(what);
        ASSERT_EQ(list->countStrings(), arrangement.getSpeakerCount());
        for (int32 i = 0; i < arrangement.getSpeakerCount(); ++i) {
            String expected;
            arrangement.getSpeakerAt(i)->getName(expected);
            EXPECT_EQ(String(list->getString(i)), expected) << i;
        }
    };
    expectNames(fiveOne, "5.1");
    // The list is not looked up again after this change. The object already handed out must be
    // refilled in place, going from the 5.1 names to the single mono one, because a control bound
    // to it keeps that pointer.
    channel->setInputBusOperator(monoBus);
    expectNames(mono, "mono");
    channel->setInputBusOperator(nullptr);
    // With no bus the channel still has an input arrangement, and the list must follow that one
    // and not keep the mono name.
    expectNames(channel->getInputArrangement(), "without an input bus");
    channel->release();
    fiveOneBus->release();
    monoBus->release();
}

//------------------------------------------------------------------------------------------------
// Child controllers and slot providers

TEST_F(ChannelFeatureTest, childControllersAndSlotProviders) {
    auto* full = new FeatureChannel(1, fullSetup());
    auto* empty = new FeatureChannel(1, ChannelSetup{});
    ASlotFolder* sends = full->getSendFolder();
    ASSERT_NE(sends, nullptr);
    // Case matters for inserts but not for sends: INSERTS finds nothing, while SENDS finds the
    // folder and also works as the start of a path. A slash goes on to a child, so sends/2 is the
    // folder's child 2, and sends/9 is null with only 4 sends. On the empty channel just the
    // panner is found.
    const struct {
        const char* name;
        FObject* onFull;
        FObject* onEmpty;
    } cases[] = {
        {"inserts", full->getInsertFolder(), nullptr},
        {"INSERTS", nullptr, nullptr},
        {"sends", sends, nullptr},
        {"SENDS", sends, nullptr},
        {"sends/2", sends->findChild("2"), nullptr},
        {"SENDS/2", sends->findChild("2"), nullptr},
        {"sends/9", nullptr, nullptr},
        {"outputs", full->getOutputFolder(), nullptr},
        {"foldbacks", full->getFoldbackFolder(), nullptr},
        {"panner", full->getPannerDevice(), empty->getPannerDevice()},
        {"eqs", full->getEq(), nullptr},
        {"compressor", full->getCompressor(), nullptr},
        {"inputFilter", full->getInputFilter(), nullptr},
        {"mixerdevice", nullptr, nullptr}, // in no mixer
        {"trackdevice", nullptr, nullptr},
        {"sourceInputChannel", nullptr, nullptr},
        {ASlotFolder::kInsertSlots, full->getInsertFolder(), nullptr},
        {"nothing", nullptr, nullptr},
    };
    // Makes sure that child 2 exists. Otherwise the two path rows would pass by comparing null
    // with null.
    EXPECT_NE(sends->findChild("2"), nullptr);
    for (const auto& c : cases) {
        EXPECT_EQ(full->getChildController(c.name), c.onFull) << c.name;
        EXPECT_EQ(empty->getChildController(c.name), c.onEmpty) << c.name;
    }
    EXPECT_EQ(full->getSlotProvider(ASlotFolder::kInsertSlots), full->getInsertFolder());
    EXPECT_EQ(full->getSlotProvider(ASlotFolder::kSendSlots), sends);
    // Foldback slots have no provider even though this channel was set up with 2 foldbacks; they
    // are reached through getChildController instead.
    EXPECT_EQ(full->getSlotProvider(ASlotFolder::kFoldbackSlots), nullptr);
    EXPECT_EQ(empty->getSlotProvider(ASlotFolder::kInsertSlots), nullptr);
    full->release();
    empty->release();
}

//------------------------------------------------------------------------------------------------
// The input channel feeding an audio channel

class SourceInputTest : public halyxtest::DeviceLayerTest {
protected:
    void SetUp() override {
        DeviceLayerTest::SetUp();
        makeFakeManager({halyxtest::FakeDriver::named("FakeA", u"Fake A")});
        mixer = new PLUXMixerDevice;
    }
    // Adds a channel to the mixer and returns it for the test to use. The mixer adopts it, so the
    // tests do not release the pointer. Channels are added in call order, which matters where the
    // first match wins.
    PLUXChannel* add(int32 kind, const char8* name, int32 number) {
        auto* channel = new BareChannel(kind, name, number);
        EXPECT_TRUE(mixer->adoptChannel(channel)) << name;
        return channel;
    }
};

TEST_F(SourceInputTest, theFirstInputChannelWhoseBusIsOrHoldsTheAudioChannelsInput) {
    auto* unrelated = new PluxOpBus(String("Other"));
    auto* surround = new PluxOpBus(String("Surround"));
    const ASpeakerArrangement fiveOne(ASpeakerArrangement::k51);
    surround->setArrangements(fiveOne, fiveOne);
    // The pair is a child of the surround bus and is not released separately at the end.
    PluxOpBus* pair =
        surround->createChildBus(String("Pair"), ASpeakerArrangement(ASpeakerArrangement::kStereo));
    ASSERT_NE(pair, nullptr);

    PLUXChannel* first = add(PLUXChannel::kKindInput, "In", 10000);
    PLUXChannel* second = add(PLUXChannel::kKindInput, "In 2", 10001);
    PLUXChannel* audio = add(PLUXChannel::kKindAudio, "Audio 1", 1);
    PLUXChannel* group = add(PLUXChannel::kKindGroup, "Group 1", 2);
    // The link is made between opposite ends: the output bus of an input channel is matched with
    // the input bus of the audio channel. The first input channel gets a bus that does not match
    // surround or pair, so the search has to move on to the second.
    first->setOutputBusOperator(unrelated);
    second->setOutputBusOperator(surround);

    const struct {
        const char* what;
        PluxOpBus* input;
        PLUXChannel* found;
    } cases[] = {
        {"no input bus", nullptr, nullptr},
        {"an input channel's own bus", surround, second},
        {"a child of it", pair, second},
        {"the first input channel's bus", unrelated, first},
    };
    for (const auto& c : cases) {
        audio->setInputBusOperator(c.input);
        // The group gets the same input bus as the audio channel, so its null result can come only
        // from its kind.
        group->setInputBusOperator(c.input);
        EXPECT_EQ(audio->findSourceInputChannel(), c.found) << c.what;
        EXPECT_EQ(audio->hasFeature("hasSourceInputChannel"), c.found != nullptr) << c.what;
        // The search, the feature and the child controller must agree in every row, since a
        // template may show a section by the feature and then bind through the controller.
        EXPECT_EQ(audio->getChildController("sourceInputChannel"), static_cast<FObject*>(c.found)) << c.what;
        EXPECT_EQ(group->findSourceInputChannel(), nullptr) << "only audio channels have one: " << c.what;
    }
    EXPECT_EQ(audio->getChildController("mixerdevice"), static_cast<FObject*>(mixer));

    // Paths through child controllers, and the names the mixer device answers for its channels.
    audio->setInputBusOperator(pair);
    UValue* mixerListen = mixer->getValue("listenPos");
    ASSERT_NE(mixerListen, nullptr);
    // A colon and a slash both step from a child controller to one of its values. listenPos
    // without a prefix also reaches the mixer's value, so a channel passes on names that its mixer
    // device answers. An unknown child or an unknown value at the end of a path gives null.
    const struct {
        const char* name;
        UValue* found;
    } named[] = {
        {"listenPos", mixerListen},
        {"mixerdevice:listenPos", mixerListen},
        {"mixerdevice/listenPos", mixerListen},
        {"sourceInputChannel:mixerIndex", second->getMixerIndexValue()},
        {"sourceInputChannel/mixerIndex", second->getMixerIndexValue()},
        {"mixerdevice:noSuchValue", nullptr},
        {"noSuchChild:mixerIndex", nullptr},
    };
    for (const auto& c : named) EXPECT_EQ(audio->getNamedValue(c.name), c.found) << c.name;
    // The channels stay with the mixer after this test body ends, so their bus operators are
    // cleared before the buses are released.
    audio->setInputBusOperator(nullptr);
    group->setInputBusOperator(nullptr);
    first->setOutputBusOperator(nullptr);
    second->setOutputBusOperator(nullptr);
    unrelated->release();
    surround->release();
}

} // namespace
