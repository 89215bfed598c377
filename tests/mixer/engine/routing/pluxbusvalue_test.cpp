// The routing values: the refusal of choices that would feed a channel's signal back into itself
// (over a small graph of units, for input and output kinds, and during a linked edit), what is
// stored and shown for ids that name no bus, the default choice of each kind, the selections of
// older program versions (positions with class codes), the stored forms (archive and attributes,
// cut and forged records), the category and flat values by skin name, and copies.
#include "sequencer/mixer/engine/routing/pluxbusvalue.h"

#include "sequencer/audio/device/pluxdevicesettings.h"
#include "sequencer/audio/graph/busses/pluxopbus.h"
#include "sequencer/audio/graph/channels/iprocesschannelowner.h"
#include "sequencer/audio/graph/channels/pluxprocessbus.h"
#include "sequencer/audio/graph/channels/pluxprocesschannel.h"
#include "sequencer/audio/streams/aspeakerarrangement.h"
#include "sequencer/base/strings/fstring.h"
#include "sequencer/foundation/archives/cmbinaryarchive.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/settings/fdefaultpool.h"
#include "sequencer/foundation/streams/fmemorystream.h"
#include "sequencer/mixer/devices/pdeviceparameters.h"
#include "sequencer/mixer/engine/channels/pluxchannel.h"
#include "sequencer/mixer/engine/mixerdevice/pluxmixerdevice.h"
#include "sequencer/mixer/engine/routing/pluxbusfilteredvalue.h"
#include "sequencer/mixer/slots/asendslot.h"
#include "sequencer/ui/preferences/gpreference.h"
#include "sequencer/ui/preferences/gpreferencemanager.h"
#include "tests/mixer/engine/channelwiringtesting.h"
#include "tests/support/text.h"
#include "tests/support/ui/filedpreferences.h"
#include "tests/support/ui/valuetext.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr int32 kBusAudioInput = PLUXBusValue::kKindAudioInput;
constexpr int32 kBusSend = PLUXBusValue::kKindSend;
constexpr int32 kBusAudioOutput = PLUXBusValue::kKindAudioOutput;
constexpr int32 kBusFxOutput = PLUXBusValue::kKindFxOutput;
constexpr int32 kBusDisabled = PLUXBusValue::kDisabled;

// Counts the edits a value reports to its controller.
class BusValueEditCounter : public CmObject {
public:
    void notify(CmObject* sender, int32 message) override {
        if (message == UValue::kChanged && sender == watched) ++edits;
    }
    CmObject* watched = nullptr;
    int32 edits = 0;
};

// An arrangement of the numbered speakers given.
ASpeakerArrangement speakers(std::initializer_list<int32> types) {
    ASpeakerArrangement arrangement;
    for (int32 type : types) arrangement.appendSpeaker(type);
    return arrangement;
}

// An audio channel that takes its input with its track, as audio channels do.
class TrackChannel : public WiredChannel {
public:
    explicit TrackChannel(int32 kind)
        : WiredChannel(kind, PLUXBusValue::kKindNothing, PLUXBusValue::kKindNothing) {}
    const ASpeakerArrangement& getInputArrangement() const override {
        if (PluxOperator* track = getSourceOperator())
            if (const ASpeakerArrangement* arrangement = track->getInputArrangement(0)) return *arrangement;
        return PLUXChannel::getInputArrangement();
    }
};

class BusValueTest : public WiringTest {
protected:
    void TearDown() override {
        for (PLUXBusValue* value : values) value->release();
        values.clear();
        for (PLUXChannel* channel : wired) {
            if (PluxProcessChannel* unit = channel->getProcessChannel()) {
                unit->setInputBusOperator(nullptr);
                unit->setOutputBusOperator(nullptr);
            }
            channel->setInputBusOperator(nullptr);
        }
        for (auto it = held.rbegin(); it != held.rend(); ++it) (*it)->release();
        held.clear();
        PLUXBusValue::setAutoConnectedSend(true);
        while (isGroupEditActive()) endGroupEdit();
        WiringTest::TearDown();
    }

    // A routing value of the kind on the channel (none: no channel).
    PLUXBusValue* value(int32 kind, PLUXChannel* owner = nullptr, int32 sendIndex = 0) {
        auto* made = new PLUXBusValue;
        values.push_back(made);
        made->setSendIndex(sendIndex);
        made->setKind(kind, owner);
        return made;
    }
    // A bus of the type registered with the mixer; in a unit of its own when asked.
    PluxOpBus* bus(const char* name, int32 type, int32 count = 2, bool ownUnit = false) {
        PluxOpBus* made = addBus(name, type, count);
        if (ownUnit) {
            made->addRef();
            held.push_back(new PluxProcessBus(String(name), made));
        }
        return made;
    }
    // A channel of the kind in the mixer with a process channel; its input taken with width
    // channels when width is given.
    PLUXChannel* channel(int32 kind, int32 width = 0) {
        auto* made = adopt(new TrackChannel(kind));
        if (width > 0) {
            auto* track = new PluxOpBus(String("Track"));
            const ASpeakerArrangement arrangement = ASpeakerArrangement::ofChannels(width);
            track->setArrangements(arrangement, arrangement);
            made->setSourceOperator(track);
        }
        wired.push_back(made);
        return made;
    }

    std::vector<PLUXBusValue*> values;
    std::vector<PLUXChannel*> wired;
    std::vector<CmObject*> held;
};

//------------------------------------------------------------------------------------------------
// Feedback

// The graph: the channel's unit is fed by its input bus and feeds the bus it outputs to, which has
// a child; beside them a bus inside the channel's own unit, an unrelated bus in a unit of its own,
// and a bus in no unit.
class FeedbackTest : public BusValueTest {
protected:
    void SetUp() override {
        BusValueTest::SetUp();
        audio = channel(PLUXChannel::kKindAudio);
        unit = audio->getProcessChannel();
        ASSERT_NE(unit, nullptr);
        ownInput = bus("Own Input", PLUXBusValue::kBusOutput, 2, true);
        audio->setInputBusOperator(ownInput);
        unit->setInputBusOperator(ownInput);
        fed = bus("Fed", PLUXBusValue::kBusGroup, 2, true);
        unit->setOutputBusOperator(fed);
        fedChild = fed->createChildBus(String("Fed L"), speakers({-1}));
        ASSERT_NE(fedChild, nullptr);
        inside = bus("Inside", PLUXBusValue::kBusGroup);
        unit->addChild(inside);
        unrelated = bus("Unrelated", PLUXBusValue::kBusGroup, 2, true);
        loose = bus("Loose", PLUXBusValue::kBusGroup);
        ASSERT_EQ(unit->getInputBusOperator(), ownInput);
        ASSERT_EQ(unit->getOutputBusOperator(), fed);
    }
    void TearDown() override {
        if (unit) unit->removeChild(inside);
        BusValueTest::TearDown();
    }

    PLUXChannel* audio = nullptr;
    PluxProcessChannel* unit = nullptr;
    PluxOpBus* ownInput = nullptr;
    PluxOpBus* fed = nullptr;
    PluxOpBus* fedChild = nullptr;
    PluxOpBus* inside = nullptr;
    PluxOpBus* unrelated = nullptr;
    PluxOpBus* loose = nullptr;
};

// An input is refused when the channel already feeds it; an output (or a send) when it already
// feeds the channel; the channel's own unit always. A refused choice stores 10000, reads "No Bus",
// changes once and reports exactly one edit; an accepted one reports none.
TEST_F(FeedbackTest, aLoopingChoiceIsStoredAsDisabled) {
    struct Case {
        const char* what;
        PluxOpBus* candidate;
        bool loopsAsInput, loopsAsOutput;
        const char* text; // when accepted
    };
    const Case cases[] = {
        {"the channel's own input bus", ownInput, false, true, "Own Input"},
        {"a bus the channel feeds", fed, true, false, "Fed"},
        {"a child of a bus the channel feeds", fedChild, true, false, "Fed L - Fed"},
        {"a bus inside the channel's own unit", inside, true, true, "Inside"},
        {"an unrelated bus", unrelated, false, false, "Unrelated"},
        {"a bus in no unit", loose, false, false, "Loose"},
    };
    for (const Case& c : cases) {
        for (const int32 kind : {kBusAudioInput, kBusAudioOutput, kBusSend, kBusFxOutput}) {
            SCOPED_TRACE(std::string(c.what) + ", kind " + std::to_string(kind));
            PluxOpBus* candidate = c.candidate;
            const bool loops = kind == kBusAudioInput ? c.loopsAsInput : c.loopsAsOutput;
            PLUXBusValue* routing = value(kind, audio);
            ASSERT_EQ(routing->getValue(), 0);
            EXPECT_EQ(routing->wouldCreateLoop(candidate), loops);

            BusValueEditCounter counter;
            counter.watched = routing;
            routing->setController(&counter, IProcessChannelOwner::kOutputBusTag, false);
            MessageLog log(routing);
            routing->setValue(candidate->getBusId());
            deliver();
            EXPECT_EQ(routing->getValue(), loops ? kBusDisabled : candidate->getBusId());
            EXPECT_EQ(log.count(UValue::kChanged), 1);
            EXPECT_EQ(counter.edits, loops ? 1 : 0);
            EXPECT_EQ(routing->getSelectedBus(), loops ? nullptr : candidate);
            EXPECT_EQ(valueUtf8(*routing), loops ? "No Bus" : c.text);
            routing->setController(nullptr, 0, false);
        }
    }
}

// A user's edit of a looping bus, through either edit path, reports one edit, and the next edit
// reports its own.
TEST_F(FeedbackTest, aRefusedEditReportsOneEdit) {
    using Edit = void (*)(PLUXBusValue*, int32);
    const std::pair<const char*, Edit> paths[] = {
        {"set with edit", [](PLUXBusValue* v, int32 id) { v->setValueWith(id, true); }},
        {"the plug's edit", [](PLUXBusValue* v, int32 id) { v->plugSetValueEdited(id); }},
    };
    for (const auto& [what, edit] : paths) {
        SCOPED_TRACE(what);
        PLUXBusValue* routing = value(kBusAudioOutput, audio);
        BusValueEditCounter counter;
        counter.watched = routing;
        routing->setController(&counter, IProcessChannelOwner::kOutputBusTag, false);
        edit(routing, ownInput->getBusId());
        deliver();
        EXPECT_EQ(routing->getValue(), kBusDisabled);
        EXPECT_EQ(counter.edits, 1);
        edit(routing, unrelated->getBusId());
        deliver();
        EXPECT_EQ(routing->getValue(), unrelated->getBusId());
        EXPECT_EQ(counter.edits, 2);
        routing->setController(nullptr, 0, false);
    }
}

// Choosing a looping bus through the channel's own routing values leaves the channel's engine
// side as it was.
TEST_F(FeedbackTest, aRefusedChoiceInstallsNothing) {
    audio->getInputBusValue()->setKind(kBusAudioInput, audio);
    audio->getOutputBusValue()->setKind(kBusAudioOutput, audio);
    audio->getInputBusValue()->setValue(fed->getBusId());
    audio->getOutputBusValue()->setValue(ownInput->getBusId());
    deliver();
    root->applyPendingResumes();
    EXPECT_EQ(audio->getInputBusValue()->getValue(), kBusDisabled);
    EXPECT_EQ(audio->getOutputBusValue()->getValue(), kBusDisabled);
    EXPECT_EQ(unit->getInputBusOperator(), ownInput);
    EXPECT_EQ(unit->getOutputBusOperator(), fed);
    EXPECT_EQ(audio->getInputBusOperator(), ownInput);
}

// During a linked edit of several channels a looping choice is ignored: the routing stays and
// nobody hears of it. Refused again, 10000 stays without a message.
TEST_F(FeedbackTest, aLinkedEditIgnoresALoopingChoice) {
    PLUXBusValue* routing = value(kBusAudioOutput, audio);
    routing->setValue(unrelated->getBusId());
    BusValueEditCounter counter;
    counter.watched = routing;
    routing->setController(&counter, IProcessChannelOwner::kOutputBusTag, false);
    MessageLog log(routing);

    beginGroupEdit(1.0);
    routing->setValue(ownInput->getBusId());
    endGroupEdit();
    deliver();
    EXPECT_EQ(routing->getValue(), unrelated->getBusId());
    EXPECT_TRUE(log.heard.empty());
    EXPECT_EQ(counter.edits, 0);

    routing->setValue(inside->getBusId());
    routing->setValue(ownInput->getBusId());
    deliver();
    EXPECT_EQ(routing->getValue(), kBusDisabled);
    EXPECT_EQ(log.count(UValue::kChanged), 1);
    EXPECT_EQ(counter.edits, 1);
    routing->setController(nullptr, 0, false);
}

//------------------------------------------------------------------------------------------------
// Selection and text

// Ids are stored as they are; what no bus has (and 10000) selects nothing and reads "No Bus",
// whatever bus might carry the number 10000. A child bus reads with its parent's name.
TEST_F(BusValueTest, storesAnyIdAndShowsTheBusItNames) {
    PluxOpBus* stereo = bus("Main", PLUXBusValue::kBusOutput);
    PluxOpBus* left = stereo->createChildBus(String("Left"), speakers({-1}));
    ASSERT_NE(left, nullptr);
    PluxOpBus* numbered = bus("Ten Thousand", PLUXBusValue::kBusOutput);
    numbered->setBusId(kBusDisabled);
    struct Case {
        const char* what;
        int32 id;
        PluxOpBus* selected;
        const char* text;
    };
    const Case cases[] = {
        {"no bus", 0, nullptr, "No Bus"},
        {"a bus", stereo->getBusId(), stereo, "Main"},
        {"a child bus", left->getBusId(), left, "Left - Main"},
        {"an id no bus has", 987654321, nullptr, "No Bus"},
        {"a negative id", -5, nullptr, "No Bus"},
        {"the refused choice", kBusDisabled, nullptr, "No Bus"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PLUXBusValue* routing = value(kBusAudioOutput);
        routing->setValue(c.id);
        EXPECT_EQ(routing->getValue(), c.id);
        EXPECT_EQ(routing->getSelectedBus(), c.selected);
        EXPECT_EQ(valueUtf8(*routing), c.text);
    }
}

// The same selection again sends nothing; clearBus goes back to no bus.
TEST_F(BusValueTest, changesOnlyWhenTheSelectionChanges) {
    PluxOpBus* out = bus("Out", PLUXBusValue::kBusOutput);
    PLUXBusValue* routing = value(kBusAudioOutput);
    MessageLog log(routing);
    routing->setValue(out->getBusId());
    routing->setValue(out->getBusId());
    deliver();
    EXPECT_EQ(log.count(UValue::kChanged), 1);
    routing->clearBus();
    routing->clearBus();
    deliver();
    EXPECT_EQ(routing->getValue(), 0);
    EXPECT_EQ(log.count(UValue::kChanged), 2);
}

// A value whose mixer device has gone finds no bus.
TEST_F(BusValueTest, findsNothingWithoutItsMixerDevice) {
    PluxOpBus* out = bus("Out", PLUXBusValue::kBusOutput);
    auto* routing = new PLUXBusValue;
    routing->setValue(out->getBusId());
    EXPECT_EQ(routing->getSelectedBus(), out);
    mixer->release();
    mixer = nullptr;
    EXPECT_EQ(routing->getBusCollection(), nullptr);
    EXPECT_EQ(routing->getSelectedBus(), nullptr);
    EXPECT_EQ(valueUtf8(*routing), "No Bus");
    routing->release();
}

//------------------------------------------------------------------------------------------------
// Defaults

TEST_F(BusValueTest, takesTheDefaultOfItsKind) {
    PluxOpBus* input = bus("Stereo In", PLUXBusValue::kBusInputRecorder);
    PluxOpBus* inputLeft = input->createChildBus(String("In L"), speakers({-1}));
    PluxOpBus* inputRight = input->createChildBus(String("In R"), speakers({-2}));
    ASSERT_NE(inputLeft, nullptr);
    ASSERT_NE(inputRight, nullptr);
    PluxOpBus* output = bus("Stereo Out", PLUXBusValue::kBusOutput);
    PluxOpBus* fx1 = bus("FX 1", PLUXBusValue::kBusFx);
    PluxOpBus* fx2 = bus("FX 2", PLUXBusValue::kBusFx);
    mixer->setDefaultInputBus(input);
    mixer->setDefaultOutputBus(output);
    PLUXChannel* mono = channel(PLUXChannel::kKindAudio, 1);
    PLUXChannel* stereo = channel(PLUXChannel::kKindAudio, 2);
    PLUXChannel* fxChannel = channel(PLUXChannel::kKindFx);
    PLUXChannel* outputChannel = channel(PLUXChannel::kKindOutput);

    struct Case {
        const char* what;
        int32 kind;
        PLUXChannel* owner;
        int32 sendIndex;
        bool autoSend;
        PluxOpBus* expected;
    };
    const Case cases[] = {
        {"an input takes the default input bus", kBusAudioInput, stereo, 0, true, input},
        {"without a channel as well", kBusAudioInput, nullptr, 0, true, input},
        {"a mono channel takes its first speaker", kBusAudioInput, mono, 0, true, inputLeft},
        {"an output takes the default output bus", kBusAudioOutput, stereo, 0, true, output},
        {"an instrument output", PLUXBusValue::kKindInstrumentOutput, nullptr, 0, true, output},
        {"a group output", PLUXBusValue::kKindGroupOutput, nullptr, 0, true, output},
        {"an FX channel's output", kBusFxOutput, fxChannel, 0, true, output},
        {"a send takes the FX bus at its index", kBusSend, stereo, 1, true, fx2},
        {"the first send the first FX bus", kBusSend, nullptr, 0, true, fx1},
        {"a send past the FX busses", kBusSend, stereo, 2, true, nullptr},
        {"a send with a negative index", kBusSend, stereo, -1, true, nullptr},
        {"a send without automatic connection", kBusSend, stereo, 0, false, nullptr},
        {"an FX channel's send", kBusSend, fxChannel, 0, true, nullptr},
        {"an output channel's send", kBusSend, outputChannel, 0, true, nullptr},
        {"a value that routes nothing", PLUXBusValue::kKindNothing, stereo, 0, true, nullptr},
        {"a group channel's input", PLUXBusValue::kKindGroupInput, nullptr, 0, true, nullptr},
        {"an FX channel's input", PLUXBusValue::kKindFxInput, nullptr, 0, true, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PLUXBusValue::setAutoConnectedSend(c.autoSend);
        PLUXBusValue* routing = value(c.kind, c.owner, c.sendIndex);
        EXPECT_EQ(routing->getSelectedBus(), c.expected);
        EXPECT_EQ(routing->getValue(), c.expected ? c.expected->getBusId() : 0);
        // The plug's reset goes back to it.
        routing->setValue(12345);
        EXPECT_TRUE(routing->getPlug()->resetToDefault());
        EXPECT_EQ(routing->getSelectedBus(), c.expected);
    }
}

TEST_F(BusValueTest, hasNoDefaultWithoutDefaultBusses) {
    for (const int32 kind : {kBusAudioInput, kBusAudioOutput, kBusFxOutput}) {
        SCOPED_TRACE(kind);
        EXPECT_EQ(value(kind)->getValue(), 0);
    }
}

//------------------------------------------------------------------------------------------------
// Legacy codes

// Older program versions stored a position among busses of a class. What matches no bus (or
// needs a child that is missing) falls back to the default.
TEST_F(BusValueTest, readsTheSelectionsOfOlderVersions) {
    // Inputs: three stereo recorder busses with a mono one between them.
    PluxOpBus* in1 = bus("In 1", PLUXBusValue::kBusInputRecorder);
    PluxOpBus* inMono = bus("In Mono", PLUXBusValue::kBusInputRecorder, 1);
    PluxOpBus* in2 = bus("In 2", PLUXBusValue::kBusInputRecorder);
    PluxOpBus* in3 = bus("In 3", PLUXBusValue::kBusInputRecorder);
    // Outputs: stereo with two children, three speakers with three children, stereo, 5.1.
    PluxOpBus* out1 = bus("Out 1", PLUXBusValue::kBusOutput);
    out1->createChildBus(String("Out 1 L"), speakers({-1}));
    out1->createChildBus(String("Out 1 R"), speakers({-2}));
    PluxOpBus* out2 = bus("Out 2", PLUXBusValue::kBusOutput, 3);
    out2->createChildBus(String("Out 2 A"), speakers({-1}));
    PluxOpBus* out2B = out2->createChildBus(String("Out 2 B"), speakers({-2}));
    PluxOpBus* out2C = out2->createChildBus(String("Out 2 C"), speakers({-3}));
    PluxOpBus* out3 = bus("Out 3", PLUXBusValue::kBusOutput);
    PluxOpBus* out4 = bus("Out 4", PLUXBusValue::kBusOutput, 6);
    // Groups: stereo, mono, stereo. FX: two.
    PluxOpBus* group1 = bus("Group 1", PLUXBusValue::kBusGroup);
    PluxOpBus* group2 = bus("Group 2", PLUXBusValue::kBusGroup, 1);
    PluxOpBus* group3 = bus("Group 3", PLUXBusValue::kBusGroup);
    bus("FX 1", PLUXBusValue::kBusFx);
    PluxOpBus* fx2 = bus("FX 2", PLUXBusValue::kBusFx);
    ASSERT_NE(out2B, nullptr);
    ASSERT_NE(out2C, nullptr);
    mixer->setDefaultOutputBus(out3);
    PLUXChannel* stereo = channel(PLUXChannel::kKindAudio, 2);
    PLUXChannel* mono = channel(PLUXChannel::kKindAudio, 1);
    PLUXBusValue::setAutoConnectedSend(false);

    auto code = [](int32 classCode, int32 index) { return (classCode << 24) | index; };
    struct Case {
        const char* what;
        int32 kind;
        PLUXChannel* owner;
        int32 code;
        PluxOpBus* expected;
    };
    const Case cases[] = {
        {"input 0 is the first stereo bus", kBusAudioInput, stereo, 0, in1},
        {"input 1 as well", kBusAudioInput, stereo, 1, in1},
        {"input 3 is the second stereo bus (mono ones count no position)", kBusAudioInput, stereo, 3, in2},
        {"input 5 is the third", kBusAudioInput, stereo, 5, in3},
        {"input 6 matches nothing: the default (none)", kBusAudioInput, stereo, 6, nullptr},
        {"output pair 0", kBusAudioOutput, stereo, code(1, 0), out1},
        {"output pair 3 skips the three-speaker bus", kBusAudioOutput, stereo, code(1, 3), out3},
        {"multi-channel output 0", kBusAudioOutput, stereo, code(8, 0), out2},
        {"multi-channel output 1", kBusAudioOutput, stereo, code(8, 1), out4},
        {"multi-channel output 2 falls back", kBusAudioOutput, stereo, code(8, 2), out3},
        {"an output's group pair 2 counts every group", kBusAudioOutput, stereo, code(2, 2), group2},
        {"a surround child from the surround bus on", kBusAudioOutput, stereo, code(4, 2), out2C},
        {"a surround index beyond the children falls back", kBusAudioOutput, stereo, code(4, 3), out3},
        {"an FX code on an output falls back", kBusAudioOutput, stereo, code(16, 0), out3},
        {"a send's FX 1", kBusSend, stereo, code(16, 1), fx2},
        {"a send's group pair 2 counts only stereo groups", kBusSend, stereo, code(2, 2), group3},
        // The walk position counts groups and FX busses too, the surround position (here 1, the
        // three-speaker bus) only output busses; a pair before it is passed over.
        {"a send's output pair before the surround position is passed over", kBusSend, stereo, code(1, 1),
         nullptr},
        {"a stereo channel's send to output pair 2", kBusSend, stereo, code(1, 2), out2},
        {"a mono channel's send to the speaker of the pair", kBusSend, mono, code(1, 3), out2B},
        {"an FX channel's output goes to the default", kBusFxOutput, stereo, code(1, 0), out3},
        {"a value that routes nothing", PLUXBusValue::kKindNothing, stereo, 0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PLUXBusValue* routing = value(c.kind, c.owner);
        routing->setValue(54321);
        routing->setFromLegacyCode(c.code);
        EXPECT_EQ(routing->getSelectedBus(), c.expected);
        EXPECT_EQ(routing->getValue(), c.expected ? c.expected->getBusId() : 0);
    }
    EXPECT_NE(inMono, nullptr);
    EXPECT_NE(group1, nullptr);
}

//------------------------------------------------------------------------------------------------
// Stored forms

// The archive form is the selection as a 32-bit integer; read back without a message. A cut
// record fails and leaves the selection.
TEST_F(BusValueTest, readsWhatItWroteAndRefusesACutRecord) {
    PLUXBusValue* written = value(kBusAudioOutput);
    written->setValue(0x12345678);
    FMemoryStream stream;
    {
        CmBinaryArchive writer(&stream, true);
        ASSERT_TRUE(written->save(writer));
    }
    PLUXBusValue* read = value(kBusAudioOutput);
    MessageLog log(read);
    {
        stream.rewind();
        CmBinaryArchive reader(&stream, false);
        EXPECT_TRUE(read->load(reader));
    }
    deliver();
    EXPECT_EQ(read->getValue(), 0x12345678);
    EXPECT_TRUE(log.heard.empty());

    FMemoryStream cut;
    cut.writeRaw(stream.getData(), 3);
    cut.rewind();
    CmBinaryArchive reader(&cut, false);
    read->setValue(7);
    EXPECT_FALSE(read->load(reader));
    EXPECT_EQ(read->getValue(), 7);
}

// "Value" is the selection; a tree without it, or with a number no id can be, leaves the
// selection and reports false. Nothing is sent.
TEST_F(BusValueTest, restoresTheValueAttribute) {
    struct Case {
        const char* what;
        bool present;
        int64 stored;
        bool restored;
        int32 expected;
    };
    const Case cases[] = {
        {"a bus id", true, 4711, true, 4711},
        {"the refused choice", true, kBusDisabled, true, kBusDisabled},
        {"a negative id", true, -3, true, -3},
        {"no attribute", false, 0, false, 99},
        {"beyond 32 bits", true, int64(1) << 40, false, 99},
        {"below 32 bits", true, -(int64(1) << 40), false, 99},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto* tree = new FAttributes;
        if (c.present) tree->setInt("Value", c.stored);
        PLUXBusValue* routing = value(kBusAudioOutput);
        routing->setValue(99);
        deliver();
        MessageLog log(routing);
        EXPECT_EQ(routing->restoreAttributes(*tree), c.restored);
        deliver();
        EXPECT_EQ(routing->getValue(), c.expected);
        EXPECT_TRUE(log.heard.empty());
        tree->release();

        auto* again = new FAttributes;
        EXPECT_TRUE(routing->storeAttributes(*again));
        int32 number = 0;
        EXPECT_TRUE(again->getInt("Value", number));
        EXPECT_EQ(number, c.expected);
        again->release();
    }
}

//------------------------------------------------------------------------------------------------
// Sub values, copies

TEST_F(BusValueTest, answersItsSkinNames) {
    PLUXBusValue* input = value(kBusAudioInput);
    PLUXBusValue* output = value(kBusAudioOutput);
    const struct {
        const char* name;
        int32 inputCategory, outputCategory;
    } cases[] = {
        {"inputMixBus", 0, -1},
        {"inputGroupBus", 1, -1},
        {"inputFxBus", 2, -1},
        {"inputOutputBus", 3, -1},
        {"outputMixBus", -1, 4},
        {"outputGroupBus", -1, 5},
        {"outputFxBus", -1, 6},
        {"outputSideChainBus", -1, 7},
        {"OutputMixBus", -1, -1},
        {"inputmixbus", -1, -1},
        {"", -1, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (PLUXBusValue* routing : {input, output}) {
            const int32 category = routing == input ? c.inputCategory : c.outputCategory;
            UValue* sub = routing->getSubValue(c.name);
            if (category < 0) {
                EXPECT_EQ(sub, nullptr);
                continue;
            }
            ASSERT_NE(sub, nullptr);
            ASSERT_TRUE(sub->isTypeOf("PLUXBusFilteredValue"));
            auto* filtered = static_cast<PLUXBusFilteredValue*>(sub);
            EXPECT_EQ(filtered->getCategory(), category);
            EXPECT_EQ(filtered->getTarget(), routing);
            // Kept: the same object on every request.
            EXPECT_EQ(routing->getSubValue(c.name), sub);
        }
    }
    EXPECT_EQ(input->getSubValue(nullptr), nullptr);
    // The flat value is made for each request and belongs to the caller; outputs have none.
    EXPECT_EQ(output->getSubValue("inputBusFlat"), nullptr);
    UValue* flat = input->getSubValue("inputBusFlat");
    UValue* other = input->getSubValue("inputBusFlat");
    ASSERT_NE(flat, nullptr);
    EXPECT_NE(flat, other);
    EXPECT_TRUE(flat->isTypeOf("PLUXBusProxyValue"));
    flat->release();
    other->release();
}

// A category value a caller still holds forgets its routing value when that goes.
TEST_F(BusValueTest, aKeptCategoryValueOutlivesItsRoutingValue) {
    PluxOpBus* out = bus("Out", PLUXBusValue::kBusOutput);
    auto* routing = new PLUXBusValue;
    routing->setKind(kBusAudioOutput, nullptr);
    routing->setValue(out->getBusId());
    UValue* category = routing->getSubValue("outputMixBus");
    ASSERT_NE(category, nullptr);
    EXPECT_EQ(category->getValue(), out->getBusId());
    category->addRef();
    routing->release();
    deliver();
    EXPECT_EQ(static_cast<PLUXBusFilteredValue*>(category)->getTarget(), nullptr);
    EXPECT_EQ(category->getValue(), 0);
    category->setValue(out->getBusId());
    EXPECT_EQ(valueUtf8(*category), "No Bus");
    category->release();
}

TEST_F(BusValueTest, copiesSelectionKindChannelAndSendIndex) {
    PLUXChannel* owner = channel(PLUXChannel::kKindAudio, 2);
    PLUXBusValue* routing = value(kBusSend, owner, 3);
    routing->setValue(2024);
    auto* copy = static_cast<PLUXBusValue*>(routing->clone());
    EXPECT_EQ(copy->getValue(), 2024);
    EXPECT_EQ(copy->getRoutingKind(), kBusSend);
    EXPECT_EQ(copy->getChannel(), owner);
    EXPECT_EQ(copy->getSendIndex(), 3);
    EXPECT_EQ(copy->getBusCollection(), routing->getBusCollection());
    // Each fills a menu of its own.
    EXPECT_NE(copy->getMenu(), routing->getMenu());
    copy->release();

    // The registry makes one that routes nothing yet.
    EXPECT_EQ(PLUXBusValue().getRoutingKind(), PLUXBusValue::kKindUnset);
}

// A copy of a channel holds routing values of its own that belong to the copy, not to the
// channel it was copied from (which may go first).
TEST_F(BusValueTest, aChannelCopysRoutingValuesBelongToTheCopy) {
    PLUXChannel* original = channel(PLUXChannel::kKindAudio, 2);
    original->getInputBusValue()->setKind(kBusAudioInput, original);
    original->getOutputBusValue()->setKind(kBusAudioOutput, original);
    original->getOutputBusValue()->setValue(31337);
    auto* copy = static_cast<PLUXChannel*>(original->clone());
    EXPECT_NE(copy->getOutputBusValue(), original->getOutputBusValue());
    EXPECT_EQ(copy->getOutputBusValue()->getChannel(), copy);
    EXPECT_EQ(copy->getInputBusValue()->getChannel(), copy);
    EXPECT_EQ(copy->getOutputBusValue()->getRoutingKind(), kBusAudioOutput);
    EXPECT_EQ(copy->getOutputBusValue()->getValue(), 31337);
    copy->release();
}

} // namespace

namespace {

//------------------------------------------------------------------------------------------------
// Automatic send connection

// The preference is registered once under "PLUX" / "autoConnectedSend", on by default, and its
// stored state reaches the flag that the sends' default reads.
TEST_F(BusValueTest, registersTheAutomaticSendPreference) {
    FDefaultPool* pool = FDefaultPool::instance();
    ASSERT_NE(pool, nullptr);
    pool->removeDefaults(PLUXMixerDevice::kPreferenceSection, 0);
    auto* preferences = testsupport::installedManager();
    ASSERT_TRUE(PLUXBusValue::registerPreference());
    ASSERT_TRUE(PLUXBusValue::registerPreference());
    GPreference* found = testsupport::filedUnderKey(*preferences, PLUXBusValue::kAutoConnectedSendKey);
    ASSERT_NE(found, nullptr);
    ASSERT_TRUE(found->isTypeOf("GPrefBoolValue"));
    auto* flag = static_cast<GPrefBoolValue*>(found);
    EXPECT_EQ(testsupport::countFiled(*preferences), 1);
    EXPECT_STREQ(flag->getGroup().text8(), PLUXMixerDevice::kPreferenceSection);
    EXPECT_STREQ(flag->getKey().text8(), PLUXBusValue::kAutoConnectedSendKey);
    EXPECT_EQ(utf8(String(flag->getTitle())), "Connect Sends automatically for each newly created Channel");
    EXPECT_EQ(flag->getValue()->getValue(), 1);
    EXPECT_TRUE(PLUXBusValue::isAutoConnectedSend());
    preferences->removePreference(found);

    // A stored "off" is applied when the settings are restored: sends then start unrouted.
    PluxOpBus* fx = bus("FX 1", PLUXBusValue::kBusFx);
    pool->setInt(PLUXMixerDevice::kPreferenceSection, PLUXBusValue::kAutoConnectedSendKey, 0);
    ASSERT_TRUE(PLUXBusValue::registerPreference());
    EXPECT_TRUE(PLUXBusValue::isAutoConnectedSend()) << "filing seeds, the stored state stays";
    // What the settings pool's after-load step does.
    preferences->restoreAll();
    EXPECT_FALSE(PLUXBusValue::isAutoConnectedSend());
    EXPECT_EQ(value(kBusSend)->getValue(), 0);
    PLUXBusValue::setAutoConnectedSend(true);
    EXPECT_EQ(value(kBusSend)->getValue(), fx->getBusId());
    preferences->release();
    pool->removeDefaults(PLUXMixerDevice::kPreferenceSection, 0);
}

} // namespace

namespace {

//------------------------------------------------------------------------------------------------
// Sends

// A send's target is a routing value of kind 10003 with the send's index: a bus that already
// feeds the channel is refused there, and the send then targets nothing (not the refused bus).
TEST_F(FeedbackTest, aSendTargetsNothingWhenItsChoiceIsRefused) {
    auto* slot = new ASendSlot(audio, 2);
    PLUXBusValue* target = slot->getTargetValue();
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(target->getRoutingKind(), kBusSend);
    EXPECT_EQ(target->getSendIndex(), 2);
    EXPECT_EQ(target->getChannel(), audio);

    EXPECT_FALSE(slot->setTargetBus(ownInput));
    EXPECT_EQ(target->getValue(), kBusDisabled);
    EXPECT_EQ(slot->getTargetBus(), nullptr);
    EXPECT_EQ(slot->getOutputBusId(), kBusDisabled);

    EXPECT_TRUE(slot->setTargetBus(unrelated));
    EXPECT_EQ(slot->getTargetBus(), unrelated);
    EXPECT_EQ(target->getValue(), unrelated->getBusId());
    // An edit of the value finds its bus in the mixer's collection.
    target->setValueWith(fed->getBusId(), true);
    deliver();
    EXPECT_EQ(slot->getTargetBus(), fed);
    slot->release();
}

// A new send connects to the FX bus at its index when sends connect automatically; it stays off.
TEST_F(BusValueTest, aNewSendTakesTheFxBusAtItsIndex) {
    bus("FX 1", PLUXBusValue::kBusFx);
    PluxOpBus* fx2 = bus("FX 2", PLUXBusValue::kBusFx);
    PLUXChannel* owner = channel(PLUXChannel::kKindAudio, 2);
    auto* second = new ASendSlot(owner, 1);
    EXPECT_EQ(second->getTargetBus(), fx2);
    EXPECT_FALSE(second->isOn());
    auto* copy = static_cast<ASendSlot*>(second->clone());
    EXPECT_EQ(copy->getTargetValue()->getValue(), fx2->getBusId());
    EXPECT_EQ(copy->getTargetValue()->getSendIndex(), 1);
    EXPECT_EQ(copy->getTargetValue()->getController(), static_cast<CmObject*>(copy));
    copy->release();
    PLUXBusValue::setAutoConnectedSend(false);
    auto* unrouted = new ASendSlot(owner, 1);
    EXPECT_EQ(unrouted->getTargetBus(), nullptr);
    EXPECT_EQ(unrouted->getOutputBusId(), 0);
    unrouted->release();
    second->release();
}

} // namespace
