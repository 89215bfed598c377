// Instrument slots on the running mixer (dummy device): "Test Synth" (three outputs "Main" and
// "Aux 1" stereo, "Aux 2" mono) chosen in a slot of an instrument rack makes one instrument
// channel for its first output; the output menu activates and deactivates the others; the
// channels are named after the busses (" (2)" for the second instrument of one name); removing
// the instrument removes its channels; a stored slot brings back exactly its stored outputs, and
// a stored channel that does not fit its output is removed and reported once. The instrument
// channels are the tests' stand-in class, which the mixer makes through its test seam.
#include "components/halyx/core/spscring.h"
#include "components/halyx/dummy/control.h"
#include "sequencer/audio/device/pluxdeck.h"
#include "sequencer/audio/graph/channels/pluxprocesssynth.h"
#include "sequencer/audio/graph/disk/pluxopfreezeplayer.h"
#include "sequencer/audio/graph/ifreezeexporters.h"
#include "sequencer/audio/graph/scheduling/pluxprocesstimer.h"
#include "sequencer/audio/streams/aspeakerarrangement.h"
#include "sequencer/base/objects/alerthook.h"
#include "sequencer/base/objects/fuid.h"
#include "sequencer/foundation/archives/cmbinaryarchive.h"
#include "sequencer/foundation/archives/fbasestorage.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/files/fnfilesystem.h"
#include "sequencer/foundation/files/fnpath.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/foundation/modules/fcomponentdescription.h"
#include "sequencer/foundation/modules/fcomponentregistry.h"
#include "sequencer/mixer/devices/pdeviceparameters.h"
#include "sequencer/mixer/ports/pport.h"
#include "sequencer/mixer/slots/ainstrumentslot.h"
#include "sequencer/plugins/catalog/pluxeffecttypevalue.h"
#include "sequencer/mixer/slots/pmidieditorassociation.h"
#include "sequencer/plugins/slots/pluxinsertdevices.h"
#include "sequencer/ui/values/menus/umenu.h"
#include "sequencer/ui/values/menus/umenuvalue.h"
#include "sequencer/win/edition/limitationreports.h"
#include "sequencer/win/iapplicationside.h"
#include "tests/audio/wavetesting.h"
#include "tests/mixer/realtime/realtimeinterpose.h"
#include "tests/mixer/realtime/realtimereport.h"
#include "tests/mixer/engine/busarrangementrecord.h"
#include "tests/plugins/engine/gainchannels.h"
#include "tests/plugins/slots/slothost.h"
#include "tests/plugins/slots/testsynthchannel.h"
#include "tests/support/plugins/binaryinstrumentslot.h"
#include "tests/support/plugins/countingwindows.h"
#include "tests/support/tempfolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace gainchannels;

namespace {

int32 synthAlertAnswer = 0;
std::vector<std::u16string> synthQuestions;
int32 answerSynthAlert(const char16* text, int32, const char16*, const char16*, const char16*) {
    synthQuestions.push_back(text ? std::u16string(text) : std::u16string());
    return synthAlertAnswer;
}

std::u16string u16(const String& text) {
    String wide(text);
    wide.toWideString();
    return std::u16string(wide.text16() ? wide.text16() : u"");
}

std::u16string arrangementTitle(int32 type) {
    const ASpeakerArrangement speakers(type);
    return speakers.getName() ? std::u16string(speakers.getName()) : std::u16string();
}

class InstrumentSlot : public SlotHostTest {
protected:
    void SetUp() override {
        setUpSlotHost(&answerSynthAlert);
        if (HasFatalFailure()) return;
        APluginSlot::setOpenEditorAfterLoading(false);
        deck = new PluxDeck;
        rack = new ASlotFolder("PLUX Instruments");
        for (int32 i = 0; i < 2; ++i) rack->addChild(new ASynthSlot(i));
        first = static_cast<ASynthSlot*>(rack->getSlot(0));
        second = static_cast<ASynthSlot*>(rack->getSlot(1));
        synthQuestions.clear();
        synthAlertAnswer = 0;
    }
    void TearDown() override {
        if (rack) {
            rack->reset();
            rack->release();
        }
        if (root) settled();
        if (deck) deck->release();
        APluginSlot::setOpenEditorAfterLoading(true);
        tearDownSlotHost();
    }

    int32 synthNumber() {
        FComponentDescription* description = registry.findComponent(FUID(testplugin::kSynthClass));
        return description ? description->getNumber() + 1 : -1;
    }
    // The user picks the instrument in the slot's menu.
    void chooseSynth(ASynthSlot* slot) {
        slot->getEffectTypeValue()->setValueWith(synthNumber(), true);
        deliver();
    }
    void chooseOutput(ASynthSlot* slot, int32 tag) {
        slot->getActivateOutputValue()->setValueWith(tag, true);
        deliver();
    }
    // Which outputs have a channel, as "1.0" (output 0 and 2 connected, 1 not): "101".
    static std::string connected(ASynthSlot* slot) {
        std::string text;
        for (int32 i = 0; i < slot->countOutputs(); ++i) text += slot->outputChannel(i) ? '1' : '0';
        return text;
    }
    int32 instrumentChannels() const { return mixer->countInstrumentChannels(); }
    static std::u16string titleOf(PLUXChannel* channel) {
        return channel && channel->getTitle() ? std::u16string(channel->getTitle()) : std::u16string();
    }

    ScopedSynthChannels synthChannels;
    PluxDeck* deck = nullptr;
    ASlotFolder* rack = nullptr;
    ASynthSlot* first = nullptr;
    ASynthSlot* second = nullptr;
};

TEST_F(InstrumentSlot, aChosenInstrumentGetsOneChannelForItsFirstOutputNamedAfterTheBus) {
    ASSERT_GT(synthNumber(), 0);
    chooseSynth(first);
    ASSERT_NE(first->getSlotDevice(), nullptr) << "the instrument is not loaded";
    ASSERT_NE(first->getOutputNode(), nullptr);
    EXPECT_EQ(first->countOutputs(), testplugin::kSynthOutputs);
    EXPECT_EQ(connected(first), "100") << "a user's load activates output 0 only";
    EXPECT_EQ(instrumentChannels(), 1);
    PLUXChannel* channel = first->outputChannel(0);
    ASSERT_NE(channel, nullptr);
    EXPECT_EQ(titleOf(channel), u"Main");
    EXPECT_STREQ(channel->getName(), "Main");
    EXPECT_EQ(channel->getInputArrangement().getType(), ASpeakerArrangement::kStereo);
    EXPECT_EQ(first->getOutputNode()->getOutputTarget(0), channel->getInputBusOperator())
        << "output 0 does not feed the channel";
    EXPECT_TRUE(first->ownsOutputChannel(channel));
    EXPECT_TRUE(first->getBool(ASynthSlot::kIsSynthName));
    EXPECT_EQ(u16(first->getMidiTrackAnswer()), ASynthSlot::kNoMidiTrackKind);
    EXPECT_TRUE(settled());
}

// The slot's class menu offers the instruments: "No PLUX Instrument", then "Test Synth"; the
// effects of the module belong in the insert slots and have no entry here.
TEST_F(InstrumentSlot, theClassMenuListsTheInstrumentsOnly) {
    UMenuValue* menuValue = UMenuValue::asMenuValue(first->getEffectTypeValue());
    ASSERT_NE(menuValue, nullptr);
    String text;
    menuValue->toString(text);
    EXPECT_EQ(u16(text), u"No PLUX Instrument");
    UMenuValue::PopupScope popup(menuValue);
    UMenu* menu = menuValue->getMenu();
    ASSERT_NE(menu, nullptr);
    const struct {
        const TUID* classId;
        bool listed;
    } classes[] = {{&testplugin::kSynthClass, true},
                   {&testplugin::kProcessorClass, false},
                   {&testplugin::kSingleClass, false}};
    for (const auto& c : classes) {
        FComponentDescription* description = registry.findComponent(FUID(*c.classId));
        ASSERT_NE(description, nullptr);
        EXPECT_EQ(PluxEffectTypeValue::findClassEntry(menu, description->getNumber() + 1) != nullptr,
                  c.listed)
            << (c.listed ? "the instrument has no entry" : "an effect has an entry");
    }
}

// The menu: a header entry with more than two outputs, then one entry per bus, checked while
// connected; the header's title and tag follow whether every output is connected.
TEST_F(InstrumentSlot, theOutputMenuListsTheBussesAndFollowsTheConnections) {
    chooseSynth(first);
    UMenu* menu = first->getActivateOutputValue()->getMenu();
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->countItems(), 2 + testplugin::kSynthOutputs);
    const std::u16string stereo = arrangementTitle(ASpeakerArrangement::kStereo);
    const std::u16string mono = arrangementTitle(ASpeakerArrangement::kMono);
    const std::u16string titles[] = {u"Main [" + stereo + u"]", u"Aux 1 [" + stereo + u"]",
                                     u"Aux 2 [" + mono + u"]"};
    for (int32 i = 0; i < testplugin::kSynthOutputs; ++i) {
        UMenuItem* item = menu->findItemByTag(i);
        ASSERT_NE(item, nullptr) << i;
        EXPECT_EQ(u16(item->getTitle()), titles[i]);
        EXPECT_EQ(item->isChecked(), i == 0) << i;
    }
    UMenuItem* header = menu->getItem(0);
    EXPECT_EQ(header->getTag(), ASynthSlot::kActivateAllTag);
    EXPECT_EQ(u16(header->getTitle()), ASynthSlot::kActivateAllTitle);

    chooseOutput(first, ASynthSlot::kActivateAllTag);
    EXPECT_EQ(connected(first), "111");
    EXPECT_EQ(instrumentChannels(), 3);
    EXPECT_EQ(titleOf(first->outputChannel(1)), u"Aux 1");
    EXPECT_EQ(first->outputChannel(2)->getInputArrangement().getType(), ASpeakerArrangement::kMono)
        << "the channel does not take its output's arrangement";
    for (int32 i = 0; i < testplugin::kSynthOutputs; ++i)
        EXPECT_TRUE(menu->findItemByTag(i)->isChecked()) << i;
    EXPECT_EQ(header->getTag(), ASynthSlot::kDeactivateAllTag);
    EXPECT_EQ(u16(header->getTitle()), ASynthSlot::kDeactivateAllTitle);
    EXPECT_TRUE(synthQuestions.empty()) << "activating asks nothing";
}

// Choices in the menu, each from a given set of connections, with the user's answer.
TEST_F(InstrumentSlot, menuChoicesActivateAndDeactivateAfterTheQuestion) {
    chooseSynth(first);
    struct Case {
        const char* what;
        const char* before; // the outputs connected before the choice
        int32 tag;
        int32 answer; // 1 Deactivate, 2 Cancel
        const char* after;
        int32 questions;
    } cases[] = {
        {"an inactive output is activated", "100", 2, 0, "101", 0},
        {"deactivating one output, confirmed", "111", 1, 1, "101", 1},
        {"deactivating one output, cancelled", "111", 1, 2, "111", 1},
        {"all but the first, confirmed", "111", ASynthSlot::kDeactivateAllTag, 1, "100", 1},
        {"all but the first, cancelled", "111", ASynthSlot::kDeactivateAllTag, 2, "111", 1},
        {"all but the first activates an inactive first", "011", ASynthSlot::kDeactivateAllTag, 1, "100", 1},
        {"the first output too can go", "100", 0, 1, "000", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (int32 i = 0; i < testplugin::kSynthOutputs; ++i) {
            if (c.before[i] == '1')
                ASSERT_TRUE(first->activateOutput(i));
            else
                first->deactivateOutput(i);
        }
        ASSERT_EQ(connected(first), c.before);
        synthQuestions.clear();
        synthAlertAnswer = c.answer;
        if (c.tag == ASynthSlot::kDeactivateAllTag) {
            // The header entry carries tag -1 only while every output is connected; the value's
            // choice is what counts.
        }
        chooseOutput(first, c.tag);
        EXPECT_EQ(connected(first), c.after);
        EXPECT_EQ(static_cast<int32>(synthQuestions.size()), c.questions);
        EXPECT_EQ(instrumentChannels(), static_cast<int32>(std::count(c.after, c.after + 3, '1')))
            << "the mixer's channels do not follow the outputs";
    }
    ASSERT_TRUE(first->activateOutput(1));
    synthQuestions.clear();
    synthAlertAnswer = 2;
    chooseOutput(first, 1);
    ASSERT_EQ(synthQuestions.size(), 1u);
    EXPECT_EQ(synthQuestions[0], u"Are you sure you want to deactivate the output \"Aux 1\"?");
}

// Two instruments of one name: the second one's channels carry " (2)"; a rename after a bus-name
// change keeps that ending.
TEST_F(InstrumentSlot, theSecondInstrumentOfOneNameNumbersItsChannels) {
    chooseSynth(first);
    chooseSynth(second);
    ASSERT_NE(second->outputChannel(0), nullptr);
    EXPECT_EQ(titleOf(first->outputChannel(0)), u"Main");
    EXPECT_EQ(titleOf(second->outputChannel(0)), u"Main (2)");
    ASSERT_TRUE(second->activateOutput(2));
    EXPECT_EQ(titleOf(second->outputChannel(2)), u"Aux 2 (2)");

    // Renamed by hand: the menu's renaming gives the bus name again, the ending stays.
    second->outputChannel(0)->setTitle(u"Lead (2)");
    first->outputChannel(0)->setTitle(u"Pad");
    first->rebuildOutputMenu(true);
    second->rebuildOutputMenu(true);
    EXPECT_EQ(titleOf(second->outputChannel(0)), u"Main (2)");
    EXPECT_EQ(titleOf(first->outputChannel(0)), u"Main");
    EXPECT_STREQ(second->outputChannel(0)->getName(), "Main (2)") << "title and node name change together";
}

// Removing or replacing the instrument takes its channels out of the mixer.
TEST_F(InstrumentSlot, removingTheInstrumentRemovesItsChannels) {
    chooseSynth(first);
    chooseOutput(first, ASynthSlot::kActivateAllTag);
    ASSERT_EQ(instrumentChannels(), 3);
    first->getEffectTypeValue()->setValueWith(0, true);
    deliver();
    EXPECT_EQ(first->getSlotDevice(), nullptr);
    EXPECT_EQ(instrumentChannels(), 0);
    EXPECT_EQ(first->countOutputs(), 0);
    EXPECT_EQ(first->getOutputNode(), nullptr);
    EXPECT_TRUE(settled());

    chooseSynth(first);
    ASSERT_EQ(instrumentChannels(), 1);
    first->reset();
    deliver();
    EXPECT_EQ(instrumentChannels(), 0) << "a reset leaves channels behind";
}

// What "Stereo Out" plays on its left port: taken from the dummy device's playback tap.
class PlaybackTap {
public:
    explicit PlaybackTap(halyx::dummy::Control& control) : control(control) {
        control.setPlaybackTap(0, &ring);
    }
    ~PlaybackTap() { control.setPlaybackTap(-1, nullptr); }
    // What was played since the last take.
    std::vector<float> take() {
        std::vector<float> played(static_cast<size_t>(ring.readable()));
        played.resize(static_cast<size_t>(ring.read(played.data(), static_cast<int64>(played.size()))));
        return played;
    }

private:
    halyx::dummy::Control& control;
    halyx::SpscRing ring{1 << 20};
};

// The run of synthSample(n, bus, channel) for consecutive n that played holds from its first
// sample that is not silent: the first sample that breaks it (its index), or -1 when every
// sample after the start belongs to the run. start receives the n of the first sample.
int64 firstBreakInSynthRun(const std::vector<float>& played, int32 bus, int32 channel, int64& start) {
    start = -1;
    size_t from = 0;
    while (from < played.size() && played[from] == 0.f) ++from;
    if (from == played.size()) return 0;
    for (int64 n = 0; n < 4096; ++n)
        if (testplugin::synthSample(n, bus, channel) == played[from]) start = n;
    if (start < 0) return static_cast<int64>(from);
    for (size_t i = from; i < played.size(); ++i)
        if (played[i] != testplugin::synthSample(start + static_cast<int64>(i - from), bus, channel))
            return static_cast<int64>(i);
    return -1;
}

// The instrument is heard: its first output's channel routed to "Stereo Out" plays what the
// instrument plays, sample by sample, with nothing lost, repeated or mixed in.
TEST_F(InstrumentSlot, theInstrumentIsHeardThroughItsChannelSampleBySample) {
    chooseSynth(first);
    PLUXChannel* channel = first->outputChannel(0);
    ASSERT_NE(channel, nullptr);
    channel->getOutputBusValue()->setValueWith(output->getMixBus()->getBusId(), true);
    deliver();
    ASSERT_TRUE(settled());
    ASSERT_TRUE(runBlocks(8));
    PlaybackTap tap(dummy()->control());
    ASSERT_TRUE(runBlocks(16));
    const std::vector<float> played = tap.take();
    ASSERT_GE(played.size(), size_t(8 * 256));
    int64 start = -1;
    EXPECT_EQ(firstBreakInSynthRun(played, 0, 0, start), -1) << "the instrument's signal is broken";
    EXPECT_GE(start, 0) << "what played is not the instrument's";
}

// An instrument slot emptied of its instrument stops reading and writing automation.
TEST_F(InstrumentSlot, anEmptiedSlotNeitherReadsNorWritesAutomation) {
    chooseSynth(first);
    first->setWriteEnabled(true, false);
    ASSERT_TRUE(first->isReadEnabled()) << "writing pulls reading on";
    first->getEffectTypeValue()->setValueWith(0, true);
    deliver();
    ASSERT_EQ(first->getSlotDevice(), nullptr);
    EXPECT_FALSE(first->isWriteEnabled());
    EXPECT_FALSE(first->isReadEnabled());
}

// The requested arrangements are stored side by side: an instrument without an input bus keeps
// its requested output arrangement (what its bus 0 now has).
TEST_F(InstrumentSlot, aRequestedOutputArrangementIsStoredWithoutAnInput) {
    chooseSynth(first);
    auto* tree = new FAttributes;
    ASSERT_TRUE(first->storeAttributes(*tree));
    EXPECT_FALSE(tree->contains(APluginSlot::kRequestedOutputKey)) << "nothing was asked for";
    ASpeakerArrangement asked(ASpeakerArrangement::kStereo);
    tree->storeObject(APluginSlot::kRequestedOutputKey, &asked);
    ASSERT_TRUE(first->restoreWithMode(*tree, 0));
    tree->release();
    deliver();
    FAttributes again;
    ASSERT_TRUE(first->storeAttributes(again));
    EXPECT_FALSE(again.contains(APluginSlot::kRequestedInputKey)) << "the instrument has no input";
    ASSERT_TRUE(again.contains(APluginSlot::kRequestedOutputKey)) << "the output side went with the input's";
    ASpeakerArrangement stored;
    ASSERT_TRUE(again.restoreObject(APluginSlot::kRequestedOutputKey, &stored));
    EXPECT_EQ(stored.getType(), ASpeakerArrangement::kStereo);
}

// A MIDI input that notes the messages it hears.
class NotingMidiPort : public PPort {
public:
    NotingMidiPort() : PPort(nullptr, "noting") {}
    const char8* getPortType() override { return PMidiEditorAssociation::kMidiPortType; }
    int32 handleMessage(FMessage* message) override {
        if (message) heard.emplace_back(message->getID() ? message->getID() : "");
        return 1;
    }
    std::vector<std::string> heard;
};

// An output channel's solo reaches the instrument's MIDI inputs; switching one off while another
// output channel of the instrument is still soloed tells nothing.
TEST_F(InstrumentSlot, anOutputChannelsSoloReachesTheInstrumentsMidiInputs) {
    chooseSynth(first);
    ASSERT_TRUE(first->activateOutput(1));
    auto* port = new NotingMidiPort;
    ASSERT_TRUE(first->getSlotDevice()->addInput(port, false));
    PLUXChannel* main = first->outputChannel(0);
    PLUXChannel* aux = first->outputChannel(1);
    struct Step {
        const char* what;
        PLUXChannel* channel;
        bool soloed;
        const char* heard; // null: nothing
    } steps[] = {
        {"main soloed", main, true, ASynthSlot::kSoloOnMessage},
        {"aux soloed", aux, true, ASynthSlot::kSoloOnMessage},
        {"main off, aux still soloed", main, false, nullptr},
        {"aux off, none soloed", aux, false, ASynthSlot::kSoloOffMessage},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        port->heard.clear();
        step.channel->getSoloValue()->setValue(step.soloed ? 1 : 0);
        first->soloChanged(step.channel, step.soloed);
        if (!step.heard) {
            EXPECT_TRUE(port->heard.empty());
            continue;
        }
        ASSERT_EQ(port->heard.size(), 1u);
        EXPECT_EQ(port->heard[0], step.heard);
    }
}

// The product makes no instrument channels: activating answers false and leaves nothing behind.
TEST(InstrumentSlotWithoutChannels, activatingAnOutputFailsWhenTheMixerMakesNoChannel) {
    ASynthSlot slot;
    EXPECT_FALSE(slot.activateOutput(0)) << "no device, no output node";
    EXPECT_EQ(slot.countOutputs(), 0);
    EXPECT_EQ(slot.getSlotKind(), ASlot::kKindInstrument);
    EXPECT_EQ(slot.getOperator(), nullptr) << "an instrument slot has no slot operator";
    EXPECT_TRUE(slot.isTypeOf("ASynthSlot"));
    EXPECT_TRUE(slot.isTypeOf("APluginSlot", true));
    struct Row {
        int32 tag;
        const char* name;
    } rows[] = {{4128, "freeze"}, {4129, "activateOutput"}, {4130, "extractSound"}, {4098, "on"}};
    for (const Row& row : rows) {
        UValue* value = slot.findValue(row.name);
        ASSERT_NE(value, nullptr) << row.name;
        EXPECT_EQ(value->getTag(), row.tag) << row.name;
    }
    EXPECT_EQ(slot.getParameterInfo(kParamTagAt, 0, nullptr), 4128);
    EXPECT_EQ(slot.getParameterInfo(kParamTagAt, 3, nullptr), 4098) << "the insert slot's table follows";
}

TEST_F(InstrumentSlot, withoutAnInstrumentChannelClassTheInstrumentLoadsWithoutChannels) {
    PLUXMixerDevice::InstrumentChannelMaker maker = PLUXMixerDevice::setInstrumentChannelMaker(nullptr);
    chooseSynth(first);
    EXPECT_NE(first->getSlotDevice(), nullptr);
    EXPECT_EQ(connected(first), "000");
    EXPECT_FALSE(first->activateOutput(1));
    EXPECT_EQ(instrumentChannels(), 0);
    PLUXMixerDevice::setInstrumentChannelMaker(maker);
}

// A stored slot: restoring activates exactly the stored outputs; a stored channel whose
// arrangement does not fit its output is removed, and the load report has the four lines once.
TEST_F(InstrumentSlot, aStoredSlotBringsBackItsOutputsAndReportsAMismatchOnce) {
    struct Case {
        const char* what;
        int32 forgedOutput; // -1: as stored; else this output's channel is stored as forgedType
        int32 forgedType;
        const char* after;
        int32 channels;
        int32 lines;
    } cases[] = {
        {"as stored", -1, 0, "101", 2, 0},
        {"a stereo channel for the mono output", 2, ASpeakerArrangement::kStereo, "100", 1, 4},
        {"a mono channel for the stereo output", 0, ASpeakerArrangement::kMono, "001", 1, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (!first->getSlotDevice()) chooseSynth(first);
        for (int32 i = 0; i < testplugin::kSynthOutputs; ++i) {
            if (i != 1)
                ASSERT_TRUE(first->activateOutput(i));
            else
                first->deactivateOutput(i);
        }
        ASSERT_EQ(connected(first), "101");
        auto* tree = new FAttributes;
        ASSERT_TRUE(first->storeAttributes(*tree));
        EXPECT_EQ(tree->getListCount(ASynthSlot::kOutputChannelsKey), 3) << "one entry per output";
        tree->rewindLists();
        if (c.forgedOutput >= 0) {
            FAttributes* entry = nullptr;
            for (int32 i = 0; i <= c.forgedOutput; ++i) {
                if (entry) entry->release();
                entry = tree->getNextFromSubList(ASynthSlot::kOutputChannelsKey);
            }
            ASSERT_NE(entry, nullptr);
            FAttributes* channel = entry->getAttributes(ASynthSlot::kOutputChannelKey);
            entry->release();
            ASSERT_NE(channel, nullptr);
            channel->setInt(TestSynthChannel::kArrangementKey, c.forgedType);
            tree->rewindLists();
        }
        first->reset();
        deliver();
        ASSERT_EQ(instrumentChannels(), 0);
        LimitationReports::clear();
        LimitationReports::setCollecting(true);
        EXPECT_TRUE(first->restoreWithMode(*tree, 0));
        LimitationReports::setCollecting(false);
        const std::vector<String> lines = LimitationReports::takeTexts();
        tree->release();
        deliver();
        EXPECT_EQ(connected(first), c.after);
        EXPECT_EQ(instrumentChannels(), c.channels) << "a channel that does not fit stays in the mixer";
        ASSERT_EQ(static_cast<int32>(lines.size()), c.lines);
        if (c.lines == 0) continue;
        const std::u16string stereo = arrangementTitle(ASpeakerArrangement::kStereo);
        const std::u16string mono = arrangementTitle(ASpeakerArrangement::kMono);
        const std::u16string storedList = c.forgedOutput == 2
                                              ? u"Output 1: " + stereo + u", Output 3: " + stereo + u", "
                                              : u"Output 1: " + mono + u", Output 3: " + mono + u", ";
        EXPECT_EQ(u16(lines[0]), u"This mixer configuration expected \"Test Synth\" to have " + storedList);
        EXPECT_EQ(u16(lines[1]), u"     -> The instrument currently has Output 1: " + stereo +
                                     u", Output 2: " + stereo + u", Output 3: " + mono + u", ");
        EXPECT_EQ(u16(lines[2]), ASynthSlot::kMismatchAdviceText);
        EXPECT_EQ(u16(lines[3]), ASynthSlot::kMismatchRemovedText);
    }
}

// The older binary form: the channel section behind the insert slot's record is read within its
// bounds. Absent entries are counted, a record that does not read ends the section, a block
// section is left at its end (what follows reads as written), and a forged count stops at the end
// of the stream. The instrument loads; absent outputs are not activated by a binary load.
TEST_F(InstrumentSlot, theOlderBinaryFormReadsItsChannelSectionWithinItsBounds) {
    constexpr int32 kMarker = 0x5452414C;
    std::string marker;
    {
        FMemoryStream bytes;
        bytes.writeInt32(kMarker);
        marker.assign(static_cast<const char*>(bytes.getData()), size_t(bytes.getSize()));
    }
    binaryslot::Slot synth;
    synth.idString = binaryslot::idStringOf(FUID(testplugin::kSynthClass), testplugin::kSynthName);
    binaryslot::Slot empty;
    empty.storesPlugin = false;
    using binaryinstrumentslot::Entry;
    using binaryinstrumentslot::Section;
    const Entry absent;
    const Entry present{true, std::string(64, 'r')};
    Section none;
    none.version = 0;
    Section absentOutputs;
    absentOutputs.outputs = {absent, absent, absent};
    Section withRecord;
    withRecord.inputs = {absent};
    withRecord.outputs = {absent, present, absent};
    Section forged;
    forged.version = 1;
    forged.statedInputs = 0x7FFFFFFF;
    struct Case {
        const char* what;
        const binaryslot::Slot* slot;
        const Section* section;
        bool trailer;
        bool device;
        int32 version;
        int32 inputs, outputs;
        bool unread;
    } cases[] = {
        {"no channel section", &synth, &none, true, true, 0, 0, 0, false},
        {"three absent outputs", &synth, &absentOutputs, true, true, 2, 0, 3, false},
        {"a record that does not read ends the block", &synth, &withRecord, true, true, 2, 1, 1, true},
        // The four bytes of the output count behind the forged input count read as two entries.
        {"a forged count stops at the end", &synth, &forged, false, true, 1, 2, 0, true},
        {"no plug-in, no section", &empty, &absentOutputs, true, false, -1, 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        first->reset();
        deliver();
        const std::string bytes =
            c.slot->storesPlugin ? binaryinstrumentslot::bytesOf(*c.slot, *c.section, c.trailer ? marker : "")
                                 : binaryslot::bytesOf(*c.slot, c.trailer ? marker : "");
        FMemoryStream input;
        input.writeRaw(bytes.data(), int64(bytes.size()));
        input.seek(0, FStreamer::kSeekSet);
        {
            CmBinaryArchive reader(&input, false);
            first->load(reader);
        }
        deliver();
        EXPECT_FALSE(first->hasSlotFlag(ASlot::kFlag10)) << "the binary load flag stays set";
        EXPECT_EQ(first->getSlotDevice() != nullptr, c.device);
        const ASynthSlot::BinarySection& read = first->getBinarySection();
        EXPECT_EQ(read.version, c.version);
        EXPECT_EQ(read.inputEntries, c.inputs);
        EXPECT_EQ(read.outputEntries, c.outputs);
        EXPECT_EQ(read.unreadRecord, c.unread);
        EXPECT_EQ(instrumentChannels(), 0) << "a binary load activates no output";
        if (!c.trailer) continue;
        int32 next = 0;
        EXPECT_TRUE(input.readInt32(next));
        EXPECT_EQ(next, kMarker) << "the record was not left at its end";
    }
}

// The channel records of the older binary form: every present output gets a channel that takes
// its record's arrangement and is connected when that fits the output; one that does not fit is
// removed, and the load report names the mismatch once. The records' arrangements are kept.
TEST_F(InstrumentSlot, theOlderBinaryFormsChannelRecordsBringBackTheirOutputs) {
    auto recordOf = [](int32 type) {
        const ASpeakerArrangement speakers(type);
        StoredBusRecord bus;
        for (int32 k = 0; k < speakers.getSpeakerCount(); ++k)
            bus.input.push_back(speakers.getSpeakerTypeAt(k));
        bus.output = bus.input;
        BusArrangementRecord record;
        record.bus = bus;
        FMemoryStream stream;
        writeBusArrangementRecord(stream, record);
        return std::string(static_cast<const char*>(stream.getData()), size_t(stream.getSize()));
    };
    using binaryinstrumentslot::Entry;
    binaryslot::Slot synth;
    synth.idString = binaryslot::idStringOf(FUID(testplugin::kSynthClass), testplugin::kSynthName);
    const Entry absent;
    const Entry stereo{true, recordOf(ASpeakerArrangement::kStereo)};
    const Entry mono{true, recordOf(ASpeakerArrangement::kMono)};
    struct Case {
        const char* what;
        std::vector<Entry> outputs;
        const char* after;
        int32 lines;
    } cases[] = {
        {"two outputs as the instrument has them", {stereo, absent, mono}, "101", 0},
        {"a stereo record for the mono output", {stereo, absent, stereo}, "100", 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        first->reset();
        deliver();
        binaryinstrumentslot::Section section;
        section.inputs = {absent};
        section.outputs = c.outputs;
        const std::string bytes = binaryinstrumentslot::bytesOf(synth, section);
        FMemoryStream input;
        input.writeRaw(bytes.data(), int64(bytes.size()));
        input.seek(0, FStreamer::kSeekSet);
        LimitationReports::clear();
        LimitationReports::setCollecting(true);
        {
            CmBinaryArchive reader(&input, false);
            EXPECT_TRUE(first->load(reader));
        }
        LimitationReports::setCollecting(false);
        const std::vector<String> lines = LimitationReports::takeTexts();
        deliver();
        EXPECT_FALSE(first->getBinarySection().unreadRecord);
        EXPECT_EQ(first->getBinarySection().outputEntries, 3);
        EXPECT_EQ(first->getStoredOutputArrangements().size(), 2u)
            << "the records' arrangements are not kept";
        EXPECT_EQ(connected(first), c.after);
        EXPECT_EQ(instrumentChannels(), static_cast<int32>(std::count(c.after, c.after + 3, '1')))
            << "a channel that does not fit stays in the mixer";
        EXPECT_EQ(static_cast<int32>(lines.size()), c.lines);
        EXPECT_TRUE(settled());
    }
}

// ---- freeze ----

// The application as the freeze asks it: "GetFreezeParams" answered with the test's folder and
// a range while it offers one.
class FreezeApplication : public IApplicationSide {
public:
    explicit FreezeApplication(const TempFolder& folder) : folder(folder) {}
    int32 handleMessage(FMessage* message) override {
        if (message && message->isMessage(ASynthSlot::kCreateAutomationMessage))
            announced.push_back(message->getObject(ASynthSlot::kDeviceNodeKey));
        if (!message || !message->isMessage(ASynthSlot::kGetFreezeParamsMessage)) return 0;
        ++asked;
        askedWithDevice = message->getObject(ASynthSlot::kDeviceKey) != nullptr;
        if (!offers) return 0;
        message->setObject(ASynthSlot::kPathKey, new FNPath(folder.folder()), 1);
        message->setFloat(ASynthSlot::kStartKey, start);
        message->setFloat(ASynthSlot::kEndKey, end);
        return 1;
    }
    void setSplashText(const char16*) override {}
    const String& getName() const override { return name; }
    const String& getVersion() const override { return name; }
    const String& getBuild() const override { return name; }

    const TempFolder& folder;
    bool offers = true;
    double start = 0.;
    double end = 0.05;
    int32 asked = 0;
    bool askedWithDevice = false;
    std::vector<CmObject*> announced;
    String name;
};

// The instrument exporter of the tests: it renders what the test instrument plays on each
// output (synthSample, from the start of the range) into a float Wave file in the folder it was
// made for, "synth <i>.wav", and has the slot make the output's freeze player for it.
class TestFreezeExporters : public FreezeExporters::Maker {
public:
    enum Mode { kRenders, kFails, kCancelled };
    class Exporter : public IFreezeExporter {
    public:
        Exporter(TestFreezeExporters& owner, const FNPath& folder, IInstrumentFreezeSource& source)
            : owner(owner), folder(folder), source(source) {}
        bool run(double start, double length, double end, int32) override {
            owner.runs.push_back({start, length, end});
            std::string native;
            if (!FNFileSystem::toNativePath(&folder, native)) return false;
            useWaveFiles();
            const int64 frames = static_cast<int64>(length * kFreezeRate);
            for (int32 i = 0; i < source.countFreezeOutputs(); ++i) {
                const int32 channels = source.getFreezeOutputArrangement(i)->getSpeakerCount();
                std::string samples;
                for (int64 f = 0; f < frames; ++f)
                    for (int32 c = 0; c < channels; ++c) {
                        const float v = testplugin::synthSample(f, i, c);
                        samples.append(reinterpret_cast<const char*>(&v), sizeof v);
                    }
                const std::string path = native + "/synth " + std::to_string(i) + ".wav";
                WaveSpec spec;
                spec.channels = channels;
                spec.bits = 32;
                spec.isFloat = true;
                spec.rate = kFreezeRate;
                if (!writeWave(path, spec, samples)) return false;
                SharedPtr<AudioFile> file = waveFileAt(path, false);
                if (!source.createFreezePlayer(i, file.get())) return false;
            }
            return owner.mode == kRenders;
        }
        bool wasCancelled() const override { return owner.mode == kCancelled; }

    private:
        TestFreezeExporters& owner;
        FNPath folder;
        IInstrumentFreezeSource& source;
    };
    std::unique_ptr<IFreezeExporter> makeInstrumentExporter(const FNPath& folder,
                                                            IInstrumentFreezeSource& source) override {
        return std::make_unique<Exporter>(*this, folder, source);
    }
    // The channel exporter: each channel gets a freeze player of its own (as the renderer hands
    // over the player of the file it wrote), unless the mode fails the render.
    class ChannelExporter : public IFreezeExporter {
    public:
        ChannelExporter(TestFreezeExporters& owner, const std::vector<CmObject*>& channels)
            : owner(owner), channels(channels) {}
        bool run(double start, double length, double end, int32) override {
            owner.runs.push_back({start, length, end});
            if (owner.mode != kRenders) return false;
            for (CmObject* object : channels) {
                auto* holding = new FAttributes;
                holding->setObject("ChannelFreezePlayer", new PluxOpFreezePlayer(String(u"Freeze")), true);
                static_cast<PLUXChannel*>(object)->restoreSettings(*holding, PLUXChannel::kRestoreExisting,
                                                                   0);
                holding->release();
            }
            return true;
        }
        bool wasCancelled() const override { return owner.mode == kCancelled; }

    private:
        TestFreezeExporters& owner;
        std::vector<CmObject*> channels;
    };
    std::unique_ptr<IFreezeExporter> makeChannelExporter(const FNPath&,
                                                         const std::vector<CmObject*>& channels) override {
        ++channelExports;
        return std::make_unique<ChannelExporter>(*this, channels);
    }
    struct Run {
        double start, length, end;
    };
    static constexpr double kFreezeRate = 48000.;
    Mode mode = kRenders;
    std::vector<Run> runs;
    int32 channelExports = 0;
};

class InstrumentFreeze : public InstrumentSlot {
protected:
    void SetUp() override {
        InstrumentSlot::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(folder.ok());
        previousSide = ASynthSlot::setApplicationSide(&application);
        previousMaker = FreezeExporters::install(&exporters);
        chooseSynth(first);
        ASSERT_NE(first->getSlotDevice(), nullptr);
        keyboard = new PPort(nullptr, "keyboard");
        PPort* input = first->getSlotDevice()->getInput(0);
        ASSERT_NE(input, nullptr) << "the instrument has no MIDI input";
        ASSERT_TRUE(input->connect(keyboard));
        synthQuestions.clear();
    }
    void TearDown() override {
        if (first && first->getSlotDevice())
            if (PPort* input = first->getSlotDevice()->getInput(0)) input->disconnect(keyboard);
        if (keyboard) keyboard->release();
        FreezeExporters::install(previousMaker);
        ASynthSlot::setApplicationSide(previousSide);
        InstrumentSlot::TearDown();
    }
    // The freeze message as the device's freeze lock sends it.
    // unload 0 keeps the plug-in's instance while frozen.
    void freezeMessage(int32 keepFiles, int32 unload = 1) {
        FMessage message(ASynthSlot::kFreezeInstrumentMessage);
        message.setInt(ASynthSlot::kKeepFreezeFilesKey, keepFiles);
        message.setInt(ASynthSlot::kUnloadInFreezeKey, unload);
        message.setInt(ASynthSlot::kFreezeChannelKey, 0);
        EXPECT_EQ(first->handleMessage(&message), 1);
        deliver();
    }
    bool fileExists(int32 output) const { return folder.exists("synth " + std::to_string(output) + ".wav"); }

    TempFolder folder{"instrumentfreeze"};
    FreezeApplication application{folder};
    TestFreezeExporters exporters;
    IApplicationSide* previousSide = nullptr;
    FreezeExporters::Maker* previousMaker = nullptr;
    PPort* keyboard = nullptr;
};

// Every refusal before and during the render leaves the slot as it was.
TEST_F(InstrumentFreeze, aFreezeThatCannotHappenLeavesTheSlotUnfrozen) {
    struct Case {
        const char* what;
        std::function<void()> arrange;
        const char16* told; // null: nothing told
        int32 renders;
    } cases[] = {
        {"an inactive instrument", [this] { first->getOnValue()->setValueWith(0, true); },
         ASynthSlot::kInactiveText, 0},
        {"no connected input", [this] { first->getSlotDevice()->getInput(0)->disconnect(keyboard); },
         ASynthSlot::kNotConnectedText, 0},
        {"the application offers no freeze", [this] { application.offers = false; }, nullptr, 0},
        {"an empty range", [this] { application.end = application.start; }, nullptr, 0},
        {"the render fails", [this] { exporters.mode = TestFreezeExporters::kFails; },
         ASynthSlot::kDiskOverloadText, 1},
        {"the user cancels the render", [this] { exporters.mode = TestFreezeExporters::kCancelled; }, nullptr,
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        first->getOnValue()->setValueWith(1, true);
        if (PPort* input = first->getSlotDevice()->getInput(0); input->countConnections() == 0)
            input->connect(keyboard);
        application.offers = true;
        application.end = 0.05;
        exporters.mode = TestFreezeExporters::kRenders;
        exporters.runs.clear();
        c.arrange();
        synthQuestions.clear();
        EXPECT_FALSE(first->freezeInstrument(true, 5., 0));
        EXPECT_FALSE(first->isInstrumentFrozen());
        EXPECT_FALSE(first->isFrozen());
        EXPECT_EQ(first->countFreezePlayers(), 0) << "the players of a failed render stay";
        EXPECT_EQ(first->findValue(ASynthSlot::kFreezeName)->getValue(), 0);
        EXPECT_EQ(static_cast<int32>(exporters.runs.size()), c.renders);
        if (c.told) {
            ASSERT_EQ(synthQuestions.size(), 1u);
            EXPECT_EQ(synthQuestions[0], c.told);
        } else {
            EXPECT_TRUE(synthQuestions.empty());
        }
    }
}

// Freezing renders every output into the application's folder and installs one player per
// output as its source; the slot's choices are locked. The toggle message unfreezes without a
// question when it keeps the files; the user's switch asks, and "Unfreeze" deletes the files.
TEST_F(InstrumentFreeze, freezingInstallsThePlayersAndUnfreezingRemovesThem) {
    freezeMessage(0);
    ASSERT_TRUE(first->isInstrumentFrozen());
    ASSERT_EQ(exporters.runs.size(), 1u);
    EXPECT_DOUBLE_EQ(exporters.runs[0].start, 0.);
    EXPECT_DOUBLE_EQ(exporters.runs[0].length, 0.05);
    EXPECT_DOUBLE_EQ(exporters.runs[0].end, 5.05) << "the message's default tail is 5 s";
    EXPECT_TRUE(application.askedWithDevice);
    // The load had the application make automation for the output's channel and the instrument.
    const std::vector<CmObject*> announced{first->outputChannel(0), first->getSlotDevice()};
    EXPECT_EQ(application.announced, announced);
    EXPECT_EQ(exporters.channelExports, 0);
    ASSERT_EQ(first->countFreezePlayers(), testplugin::kSynthOutputs);
    for (int32 i = 0; i < testplugin::kSynthOutputs; ++i) {
        SCOPED_TRACE(i);
        PluxOpFreezePlayer* player = first->getFreezePlayer(i);
        ASSERT_NE(player, nullptr);
        EXPECT_EQ(u16(player->getName()), u"synth freeze player " + std::u16string(1, char16(u'0' + i)));
        EXPECT_TRUE(fileExists(i));
    }
    EXPECT_TRUE(first->getOutputNode()->isFrozen()) << "the output node does not play the players";
    EXPECT_TRUE(first->isFrozen());
    EXPECT_EQ(first->findValue(ASynthSlot::kFreezeName)->getValue(), 1);
    EXPECT_TRUE(first->hasNodeFlag(PDeviceNode::kNodeFrozen));
    for (const char* name : {"effectType", "activateOutput", "extractSound"})
        EXPECT_FALSE(first->findValue(name)->plugIsEnabled()) << name;
    EXPECT_TRUE(synthQuestions.empty());
    EXPECT_TRUE(settled());

    freezeMessage(1);
    EXPECT_FALSE(first->isInstrumentFrozen());
    EXPECT_TRUE(synthQuestions.empty()) << "keeping the files asks nothing";
    EXPECT_EQ(first->countFreezePlayers(), 0);
    EXPECT_FALSE(first->getOutputNode()->isFrozen());
    for (int32 i = 0; i < testplugin::kSynthOutputs; ++i) EXPECT_TRUE(fileExists(i)) << "kept files went";
    for (const char* name : {"effectType", "activateOutput", "extractSound"})
        EXPECT_TRUE(first->findValue(name)->plugIsEnabled()) << name;

    // The user's switch: a 5 s tail, then the question on the way back.
    exporters.runs.clear();
    first->findValue(ASynthSlot::kFreezeName)->setValueWith(1, true);
    deliver();
    ASSERT_TRUE(first->isInstrumentFrozen());
    ASSERT_EQ(exporters.runs.size(), 1u);
    EXPECT_DOUBLE_EQ(exporters.runs[0].end, 5.05);
    struct Answer {
        int32 answer;
        bool frozenAfter;
        bool filesAfter;
    } answers[] = {{3, true, true}, {1, false, false}};
    for (const Answer& a : answers) {
        SCOPED_TRACE(a.answer);
        synthQuestions.clear();
        synthAlertAnswer = a.answer;
        first->findValue(ASynthSlot::kFreezeName)->setValueWith(0, true);
        deliver();
        ASSERT_EQ(synthQuestions.size(), 1u);
        EXPECT_EQ(synthQuestions[0], ASynthSlot::kUnfreezeQuestion);
        EXPECT_EQ(first->isInstrumentFrozen(), a.frozenAfter);
        EXPECT_EQ(first->findValue(ASynthSlot::kFreezeName)->getValue(), a.frozenAfter ? 1 : 0);
        for (int32 i = 0; i < testplugin::kSynthOutputs; ++i) EXPECT_EQ(fileExists(i), a.filesAfter) << i;
    }
    EXPECT_TRUE(settled());
}

// Frozen, the instrument's channel plays the freeze file in the instrument's place: once the
// clock runs, what the channel plays equals what the live instrument played, sample by sample,
// while the instrument itself no longer runs. (The test fills the players' caches itself, as the
// recorder's disk preloader does while the transport plays.)
TEST_F(InstrumentFreeze, theFrozenInstrumentPlaysItsFileIntoItsChannelSampleBySample) {
    application.end = 1.;
    PLUXChannel* channel = first->outputChannel(0);
    ASSERT_NE(channel, nullptr);
    channel->getOutputBusValue()->setValueWith(output->getMixBus()->getBusId(), true);
    deliver();
    freezeMessage(0, 0);
    ASSERT_TRUE(first->isInstrumentFrozen());
    ASSERT_TRUE(settled());
    EXPECT_FALSE(first->getOutputNode()->getSynthOperator()->isActive()) << "the instrument still runs";
    PluxOpFreezePlayer* player = first->getFreezePlayer(0);
    ASSERT_NE(player, nullptr);
    PluxStreamCache& cache = player->getCache();
    ASSERT_GT(cache.getCapacity(), 0) << "the player's cache was not set up for playback";
    const int64 frames = std::min<int64>(cache.getCapacity(), int64(TestFreezeExporters::kFreezeRate));
    ASSERT_TRUE(cache.fill(0, frames));

    PlaybackTap tap(dummy()->control());
    PluxProcessTimer* clock = PluxProcessTimer::getProcessTimer();
    ASSERT_NE(clock, nullptr);
    clock->setStartTime(static_cast<double>(PluxProcessTimer::nowNanoseconds()) * 1e-9, 0.);
    ASSERT_TRUE(idleUntil([&] { return clock->isLocked(); }, 60000));
    // The channel fades in after the silence before the start: heard once it plays in full.
    ASSERT_TRUE(runBlocks(8));
    tap.take();
    ASSERT_TRUE(runBlocks(16));
    const std::vector<float> played = tap.take();
    const int64 position = clock->getPosition();
    clock->resetTo(0);
    ASSERT_GE(played.size(), size_t(8 * 256));
    ASSERT_LT(position, frames) << "the file ran out while the test listened";
    int64 start = -1;
    EXPECT_EQ(firstBreakInSynthRun(played, 0, 0, start), -1) << "the frozen signal is broken";
    EXPECT_GT(start, 0) << "what played is not the file's";
}

// Frozen together with its channels (no players of its own): after a load the instrument is
// frozen when every output channel is; a partly frozen set loads with every channel unfrozen and
// the instrument not frozen. Unfreezing the instrument unfreezes its frozen channels.
TEST_F(InstrumentFreeze, theChannelsFreezeStatesDecideTheInstrumentsAfterALoad) {
    ASSERT_TRUE(first->activateOutput(1));
    auto freezeChannel = [](PLUXChannel* channel) {
        auto* holding = new FAttributes;
        holding->setObject("ChannelFreezePlayer", new PluxOpFreezePlayer(String(u"Freeze")), true);
        channel->restoreSettings(*holding, PLUXChannel::kRestoreExisting, 0);
        holding->release();
        channel->setFrozen(true, false, true);
        return channel->isChannelFrozen();
    };
    struct Case {
        const char* what;
        const char* frozenChannels; // per output with a channel
        bool instrumentFrozen;
    } cases[] = {
        {"every channel frozen", "11", true},
        {"one of two frozen", "10", false},
        {"none frozen", "00", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (int32 i = 0; i < 2; ++i)
            if (c.frozenChannels[i] == '1') {
                ASSERT_TRUE(freezeChannel(first->outputChannel(i)));
            }
        EXPECT_EQ(first->verifyFreeze(), c.instrumentFrozen);
        EXPECT_EQ(first->isInstrumentFrozen(), c.instrumentFrozen);
        for (int32 i = 0; i < 2; ++i)
            EXPECT_EQ(first->outputChannel(i)->isChannelFrozen(), c.instrumentFrozen)
                << "output " << i << ": a partly frozen set stays partly frozen";
        if (!c.instrumentFrozen) continue;
        synthAlertAnswer = 2;
        freezeMessage(0);
        EXPECT_FALSE(first->isInstrumentFrozen());
        for (int32 i = 0; i < 2; ++i)
            EXPECT_FALSE(first->outputChannel(i)->isChannelFrozen()) << "output " << i << " stays frozen";
    }
    EXPECT_TRUE(settled());
}

// Freezing the instrument with its channels ("freezeChannel" 1): the channel exporter renders
// the output channels, each then plays its own file; unfreezing gives them back.
TEST_F(InstrumentFreeze, freezingWithTheChannelsFreezesEveryOutputChannel) {
    ASSERT_TRUE(first->activateOutput(2));
    FMessage message(ASynthSlot::kFreezeInstrumentMessage);
    message.setInt(ASynthSlot::kKeepFreezeFilesKey, 1);
    message.setInt(ASynthSlot::kUnloadInFreezeKey, 0);
    EXPECT_EQ(first->handleMessage(&message), 1);
    deliver();
    ASSERT_TRUE(first->isInstrumentFrozen());
    EXPECT_EQ(exporters.channelExports, 1);
    EXPECT_EQ(first->countFreezePlayers(), 0) << "the instrument's own players were made";
    for (int32 i : {0, 2}) EXPECT_TRUE(first->outputChannel(i)->isChannelFrozen()) << "output " << i;
    EXPECT_TRUE(settled());
    EXPECT_EQ(first->handleMessage(&message), 1);
    deliver();
    EXPECT_FALSE(first->isInstrumentFrozen());
    for (int32 i : {0, 2}) EXPECT_FALSE(first->outputChannel(i)->isChannelFrozen()) << "output " << i;
    EXPECT_TRUE(settled());
}

// A frozen slot stores its players; restored, the players of connected outputs open their files
// in the application's folder and the instrument is frozen again. A file deleted before the load
// unfreezes it with one load report line. (Frozen with its plug-in's instance kept: a released
// instance restores without the bus layout the output node is made from.)
TEST_F(InstrumentFreeze, aStoredFrozenSlotIsFrozenAgainUnlessAFileIsMissing) {
    freezeMessage(0, 0);
    ASSERT_TRUE(first->isInstrumentFrozen());
    for (bool deleteFile : {false, true}) {
        SCOPED_TRACE(deleteFile ? "a file deleted" : "files in place");
        if (!first->isInstrumentFrozen()) freezeMessage(0, 0);
        ASSERT_TRUE(first->isInstrumentFrozen());
        auto* tree = new FAttributes;
        ASSERT_TRUE(first->storeAttributes(*tree));
        int32 players = 0;
        for (int32 i = 0; i < first->countFreezePlayers(); ++i) players += first->getFreezePlayer(i) ? 1 : 0;
        EXPECT_EQ(tree->getListCount(ASynthSlot::kFreezePlayersKey), players) << "one tree per player";
        // As a project's save does: the tree holds its objects' stored forms, not the objects.
        ASSERT_TRUE(tree->convertObjectsForArchive());
        freezeMessage(1);
        first->reset();
        deliver();
        if (deleteFile) std::remove(folder.nativeOf("synth 0.wav").c_str());
        LimitationReports::clear();
        LimitationReports::setCollecting(true);
        EXPECT_TRUE(first->restoreWithMode(*tree, 0));
        LimitationReports::setCollecting(false);
        const std::vector<String> lines = LimitationReports::takeTexts();
        tree->release();
        deliver();
        EXPECT_EQ(connected(first), "100");
        if (!deleteFile) {
            EXPECT_TRUE(first->isInstrumentFrozen());
            EXPECT_TRUE(lines.empty());
            EXPECT_NE(first->getFreezePlayer(0), nullptr);
            EXPECT_EQ(first->getFreezePlayer(1), nullptr)
                << "a player of an output without a channel is kept";
            EXPECT_TRUE(first->getOutputNode()->isFrozen());
        } else {
            EXPECT_FALSE(first->isInstrumentFrozen());
            EXPECT_EQ(first->countFreezePlayers(), 0);
            ASSERT_EQ(lines.size(), 1u);
            EXPECT_EQ(u16(lines[0]),
                      u"The cache file for frozen instrument \"Test Synth\" could not be found. The "
                      u"instrument will be unfrozen.");
        }
    }
}

// Freezing renders and installs the players, unfreezing removes them, while the engine runs: the
// realtime threads make no allocation, lock, condition wait or file call meanwhile (the players'
// files are opened and released on the main thread).
TEST_F(InstrumentFreeze, freezingAndUnfreezingMakeNoForbiddenCallOnARealtimeThread) {
    ASSERT_TRUE(settled());
    ASSERT_TRUE(runBlocks(16));
    const struct Step {
        const char* what;
        int32 keepFiles;
        bool frozen;
    } steps[] = {
        {"frozen", 0, true}, {"unfrozen", 1, false}, {"frozen again", 0, true}, {"unfrozen again", 1, false}};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        RealtimeCalls::reset();
        freezeMessage(step.keepFiles);
        EXPECT_EQ(first->isInstrumentFrozen(), step.frozen);
        EXPECT_EQ(first->countFreezePlayers(), step.frozen ? testplugin::kSynthOutputs : 0);
        ASSERT_TRUE(settled());
        ASSERT_TRUE(runBlocks(16));
        EXPECT_EQ(RealtimeCalls::total(), 0) << describeRealtimeCalls();
    }
}

} // namespace
