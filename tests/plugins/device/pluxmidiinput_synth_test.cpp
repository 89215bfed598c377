// MIDI into "Test Synth": events sent to its controller device's MIDI input, from test threads
// as the studio's routing will send them, reach the instrument on their sample. The device hands
// each block's events to the plug-in (prepareEvents) and the instrument writes an impulse at
// every note-on's offset.
#include "sequencer/plugins/device/pluxctrlinternaleffect.h"

#include "sequencer/audio/graph/patchers/pluxconnectionarrangement.h"
#include "sequencer/audio/streams/aspeakerarrangement.h"
#include "sequencer/foundation/containers/cmarray.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/foundation/modules/fcomponentregistry.h"
#include "sequencer/mixer/midi/events/pmidievent.h"
#include "sequencer/plugins/device/pluxmidiports.h"
#include "sequencer/plugins/host/pluxaudiocomponent.h"
#include "tests/plugins/testplugin/testplugin.h"
#include "tests/support/plugins/fedeffect.h"
#include "tests/support/plugins/hostedplugin.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace midisynthtest {

constexpr double kRate = 48000.;
// A block covers 256 samples, about 5.3 ms at this rate. The first block runs from sample 0 to
// 255, and an event at sample 256 belongs to the next one.
constexpr int32 kBlock = 256;

// Replaces the device's engine operator with the test's FedEffect, so the tests can call
// prepareEvents and processMasked themselves instead of having an audio engine drive them.
class SynthDevice : public PluxCtrlInternalEffect {
protected:
    PluxOpEffect* makeEngineOperator() override { return new fedeffect::FedEffect(kBlock, kRate); }
};

// A clock set by hand. It is a global because setTickSource is given a plain function, which
// cannot capture a fixture member.
uint32 synthTestTick = 0;
uint32 readSynthTestTick() {
    return synthTestTick;
}

// What a test keeps of one plug-in event. Only note-ons (type 0) and note-offs (type 1) fill in
// pitch and noteId; other types keep 0 and -1.
struct Record {
    uint16 type;
    int32 offset;
    int16 pitch;
    int32 noteId;
};

class MidiIntoSynthTest : public ::testing::Test {
protected:
    // The order matters: the module must be in the registry before its class can be found, and the
    // buses are arranged before processing is set up, activated and started. TearDown stops and
    // deactivates in the reverse order.
    void SetUp() override {
        ASSERT_TRUE(hostedplugin::addModule(registry, SEQ_TEST_PLUGIN_FILE));
        device = new SynthDevice;
        device->setComponentRegistry(&registry);
        ASSERT_TRUE(device->instantiateClass(registry.findComponent(FUID(testplugin::kSynthClass)), nullptr));
        ASSERT_EQ(device->countMidiInputs(), 1);
        port = static_cast<PluxMidiInput*>(device->getInput(0, PluxMidiInput::kPortType));
        holder = device->getProcessor();
        auto* inputs = new CmArray;
        auto* outputs = new CmArray;
        outputs->setOwnership(CmContainer::kOwning);
        // One arrangement per output bus, in the order of the synth's own table. The array owns
        // them, so releasing it is enough. The input array stays empty.
        for (uint64 mask : testplugin::kSynthBusSpeakers) {
            auto* arrangement = new ASpeakerArrangement;
            arrangement->setPlugSpeakerMask(mask);
            outputs->add(arrangement);
        }
        ASSERT_TRUE(holder->setArrangements(inputs, outputs));
        inputs->release();
        outputs->release();
        // Only output bus 0 is switched on and connected; the impulses are read from there.
        holder->activateBus(Plux::kAudio, Plux::kOutput, 0, true);
        ASSERT_TRUE(holder->setupProcessing({0, Plux::kSample32, kBlock, kRate}));
        holder->setActive(true);
        holder->setProcessing(true);
        // The main bus into the test's two buffers.
        auto* connections = new CmArray;
        connections->setOwnership(CmContainer::kOwning);
        auto* main = new PluxConnectionArrangement;
        ASpeakerArrangement stereo;
        // Mask 3 sets two speaker bits, matching the two channel pointers in mainChannels.
        stereo.setPlugSpeakerMask(3);
        main->setArrangement(stereo);
        connections->add(main);
        // The answer is kept until the array is released, because a failing ASSERT_TRUE leaves
        // SetUp at once and would skip the release.
        const bool prepared = holder->prepareBuffers(nullptr, nullptr, connections, outputChannels);
        connections->release();
        ASSERT_TRUE(prepared);
    }
    void TearDown() override {
        holder->setProcessing(false);
        holder->setActive(false);
        device->release();
        registry.unloadAll();
        // The tick source is static and outlives the port, so a test that installed its own clock
        // must not pass it on to the next test.
        PluxMidiInput::setTickSource(nullptr);
    }

    // One block from sample start: the device's events, then the plug-in's process call. The
    // records the plug-in was given are kept.
    void runBlock(int64 start) {
        // Times go in as seconds: the block at sample 1024 asks for 1024 / 48000 up to 1280 /
        // 48000. The result may be null, which the loop below allows for.
        IPluxEventList* events =
            device->prepareEvents(start / kRate, (start + kBlock) / kRate, 0, start / kRate);
        // Records describe the latest block only; a test that needs several blocks has to collect
        // them after each call.
        records.clear();
        for (int32 i = 0; events && i < events->getEventCount(); ++i) {
            Plux::Event event{};
            events->getEvent(i, &event);
            Record r{event.type, event.sampleOffset, 0, -1};
            if (event.type == 0 || event.type == 1) {
                // The payload is raw bytes, so the fields are copied out rather than read through
                // a cast pointer. Pitch sits at byte 2 in both note kinds, but the note id is at
                // byte 16 of a note-on and at byte 8 of a note-off.
                std::memcpy(&r.pitch, event.payload + 2, 2);
                std::memcpy(&r.noteId, event.payload + (event.type == 0 ? 16 : 8), 4);
            }
            records.push_back(r);
        }
        PluxMaskedProcessRecord record;
        record.numSamples = kBlock;
        record.inputEvents = events;
        holder->processMasked(record);
    }
    // Scans the left channel of the last block. Several note-ons on one sample give one entry, so
    // this shows where notes start, not how many.
    std::vector<int32> impulses() const {
        std::vector<int32> at;
        for (int32 s = 0; s < kBlock; ++s)
            if (left[s] == testplugin::kNoteOnImpulse) at.push_back(s);
        return at;
    }
    // Builds a live event, hands it to the port on the calling thread and drops the test's own
    // reference. A noteId of 0 means the event carries none.
    void send(uint8 status, uint8 pitch, uint8 velocity, double seconds, double length = 0.,
              int32 noteId = 0) {
        auto* event = new PMidiEvent(status, pitch, velocity);
        event->addFlags(PEvent::kLive);
        event->setStart(seconds);
        event->setLength(length);
        if (noteId) event->setNoteId(noteId);
        // A note-off names its note through its own id plus the kHasNoteId flag, whereas a note-on
        // only needs setNoteId. The mask strips the channel, so 0x80 to 0x8F all count.
        if (noteId && (status & 0xF0) == 0x80) {
            event->addFlags(PEvent::kHasNoteId);
            event->setId(noteId);
        }
        port->receiveEvent(event);
        event->release();
    }

    FComponentRegistry registry;
    SynthDevice* device = nullptr;
    PluxMidiInput* port = nullptr;
    PluxAudioComponent* holder = nullptr;
    float left[kBlock] = {}, right[kBlock] = {};
    // The nested pointers are buses, then channels, then samples: one bus with two channels of
    // kBlock floats each.
    float* mainChannels[2] = {left, right};
    float** outputChannels[1] = {mainChannels};
    std::vector<Record> records;
};

TEST_F(MidiIntoSynthTest, NotesFromTwoThreadsSoundOnTheirSamples) {
    // Thread 1 plays pitches 10.. at samples 3, 103, ..., thread 2 pitches 60.. at 53, 153, ...,
    // over eight blocks from sample 1024 on; each note-on sounds at trunc(seconds x rate) minus
    // the block's start.
    constexpr int32 kNotes = 20;
    // The extra half sample keeps rounding in the division and multiplication away from a sample
    // boundary: 1027.5 / 48000 comes back as about 1027.5 and truncates to 1027.
    auto player = [&](uint8 firstPitch, int32 firstSample) {
        for (int32 i = 0; i < kNotes; ++i)
            send(0x90, static_cast<uint8>(firstPitch + i), 100, (1024 + firstSample + 100 * i + 0.5) / kRate);
    };
    std::thread a(player, 10, 3), b(player, 60, 53);
    a.join();
    b.join();
    std::vector<int64> heard;
    // The last note is at 1024 + 3 + 50 * 39 = 2977, in the eighth block. The ninth block shows
    // that nothing sounds after it.
    for (int64 start = 1024; start < 1024 + 9 * kBlock; start += kBlock) {
        runBlock(start);
        for (int32 s : impulses()) heard.push_back(start + s);
    }
    std::vector<int64> expected;
    // The two threads interleave every 50 samples: 1027 from the first, 1077 from the second, 1127
    // from the first, and so on.
    for (int32 i = 0; i < 2 * kNotes; ++i) expected.push_back(1024 + 3 + 50 * i);
    EXPECT_EQ(heard, expected);
}

TEST_F(MidiIntoSynthTest, EqualTimesReachThePlugInInArrivalOrder) {
    // The pitches are deliberately unsorted, so an order by pitch in either direction would fail
    // the check.
    for (uint8 pitch : {70, 20, 50, 40}) send(0x90, pitch, 100, 10 / kRate);
    runBlock(0);
    ASSERT_EQ(records.size(), 4u);
    const int16 order[] = {70, 20, 50, 40};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(records[i].pitch, order[i]);
        EXPECT_EQ(records[i].offset, 10);
    }
    // Four note-ons share the sample, so the output shows a single impulse.
    EXPECT_EQ(impulses(), std::vector<int32>{10});
}

TEST_F(MidiIntoSynthTest, AOneSecondNoteEndsFortyEightThousandSamplesLater) {
    // The port makes the note-off itself from the length: sample 100 plus 1.0 s is sample 48100,
    // which is offset 228 of the block starting at 47872.
    send(0x90, 64, 100, 100 / kRate, 1.0, 9);
    std::vector<std::pair<int64, Record>> heard;
    for (int64 start = 0; start < 48100 + kBlock; start += kBlock) {
        runBlock(start);
        for (const Record& r : records) heard.push_back({start + r.offset, r});
    }
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_EQ(heard[0].first, 100);
    EXPECT_EQ(heard[0].second.type, 0);
    EXPECT_EQ(heard[1].first, 48100);
    EXPECT_EQ(heard[1].second.type, 1);
    EXPECT_EQ(heard[1].second.noteId, 9);
}

TEST_F(MidiIntoSynthTest, AStopSendsThePendingNoteOffsWithTheirIds) {
    // Three notes of the same pitch and channel can only be told apart by their ids. Their
    // note-offs are due at sample 10 + 96000, far beyond the blocks run here.
    for (int32 id : {31, 32, 33}) send(0x91, 60, 100, 10 / kRate, 2.0, id);
    runBlock(0); // the note-ons sound, their note-offs wait two seconds
    ASSERT_EQ(records.size(), 3u);
    port->transportStopped();
    runBlock(kBlock);
    ASSERT_EQ(records.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(records[i].type, 1);
        EXPECT_EQ(records[i].offset, 0);
        EXPECT_EQ(records[i].noteId, 31 + static_cast<int32>(i));
    }
    // The stop's note-offs must come once; a further block finds nothing left of them.
    runBlock(2 * kBlock);
    EXPECT_TRUE(records.empty());
}

TEST_F(MidiIntoSynthTest, ABlockWithoutAProjectTimeGivesTheUntimedEventsAtItsStart) {
    // An operator outside a process root asks for its blocks without a time: what was sent
    // without one plays at the block's first sample, what has a time waits for a timed block.
    send(0x90, 60, 100, PEvent::kNoStart);
    send(0x90, 61, 100, 1000 / kRate);
    // Negative project times mark the block as untimed.
    IPluxEventList* events = device->prepareEvents(-1., -1., 0, 0.);
    ASSERT_NE(events, nullptr);
    ASSERT_EQ(events->getEventCount(), 1);
    Plux::Event event{};
    events->getEvent(0, &event);
    EXPECT_EQ(event.type, 0);
    EXPECT_EQ(event.sampleOffset, 0);
    int16 pitch = 0;
    std::memcpy(&pitch, event.payload + 2, 2);
    EXPECT_EQ(pitch, 60);
    // The event at sample 1000 is still queued, neither played nor dropped.
    EXPECT_EQ(port->getTimeQueue().countUsed(), 1);
}

TEST_F(MidiIntoSynthTest, SwitchingTheInputsOffDropsWhatIsQueuedAndOnTakesEventsAgain) {
    // The note lies beyond the first block, so both it and the note-off made from its length are
    // still queued when the inputs go off.
    send(0x90, 60, 100, 1000 / kRate, 0.5, 4);
    runBlock(0);
    device->setMidiInputsActive(false);
    EXPECT_EQ(port->getTimeQueue().countUsed(), 0);
    // Sample 300 falls inside the next block, so the event would show up there if the port had
    // taken it while off.
    send(0x90, 61, 100, 300 / kRate);
    runBlock(kBlock);
    EXPECT_TRUE(records.empty());
    device->setMidiInputsActive(true);
    send(0x90, 62, 100, 600 / kRate);
    runBlock(2 * kBlock);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].pitch, 62);
    // Sample 600 is offset 88 of the block that starts at 512.
    EXPECT_EQ(impulses(), std::vector<int32>{600 - 2 * kBlock});
}

// Controller 7 to the gain, controller 8 to a parameter the plug-in does not have.
class GainAssignments : public PluxMidiInput::IMidiAssignments {
public:
    // Answers true for controller 8 as well, so it is the port that has to reject the id the
    // device does not know.
    bool controllerParameter(int32, int16, int16 number, int32& id) override {
        if (number == 7)
            id = static_cast<int32>(testplugin::kGainId);
        else if (number == 8)
            id = 999;
        else
            return false;
        return true;
    }
    bool programParameter(int32, int16, int32&, int32&) override { return false; }
};

TEST_F(MidiIntoSynthTest, AMappedControllerMovesThePlugInsParameter) {
    GainAssignments assignments;
    ASSERT_TRUE(port->updateControllerMaps(&assignments, 0));
    EXPECT_EQ(port->mappedParameter(0, 7), static_cast<int32>(testplugin::kGainId));
    EXPECT_EQ(port->mappedParameter(0, 8), -1) << "the device has no such parameter";
    send(0xB0, 7, 127, 20 / kRate);
    send(0xB0, 8, 127, 20 / kRate);
    runBlock(0);
    // Neither controller may reach the plug-in as an event: 7 becomes a parameter change and 8,
    // which has no parameter, leaves no trace.
    EXPECT_TRUE(records.empty());
    PluxParameterChanges& changes = device->getInputParameterChanges();
    ASSERT_EQ(changes.getParameterCount(), 1);
    PluxParamValueQueue* queue = changes.findQueue(testplugin::kGainId);
    ASSERT_NE(queue, nullptr);
    int32 offset = 0;
    Plux::ParamValue value = 0.;
    ASSERT_EQ(queue->getPoint(0, &offset, &value), kResultOk);
    EXPECT_EQ(offset, 20);
    // The controller's top value 127 maps to exactly 1, the top of the normalized range.
    EXPECT_EQ(value, 1.);
}

TEST_F(MidiIntoSynthTest, SendEventPlaysOnTheFirstIdleStepThreeSecondsLater) {
    PluxMidiInput::setTickSource(readSynthTestTick);
    synthTestTick = 5000;
    auto* event = new PMidiEvent(0x90, 72, 90);
    auto* message = new FMessage(PluxMidiInput::kSendEventMessage);
    message->setObject(PluxMidiInput::kEventAttribute, event, 0);
    port->handleMessage(message);
    // Both references are given up right after the call, so the port has to hold the event itself
    // until it is due.
    message->release();
    event->release();
    int64 start = 0;
    // The wait must be more than 3000 ticks: at 8000 exactly 3000 have passed and the event still
    // waits, at 8001 it goes.
    for (uint32 tick : {5000u, 7999u, 8000u}) {
        synthTestTick = tick;
        device->idleParameters();
        runBlock(start += kBlock);
        EXPECT_TRUE(impulses().empty()) << tick;
    }
    synthTestTick = 8001;
    device->idleParameters();
    runBlock(start += kBlock);
    EXPECT_EQ(impulses(), std::vector<int32>{0});
}

TEST_F(MidiIntoSynthTest, ThousandsOfNotesAtOnceLeaveNoneSounding) {
    // 5000 note-ons and then their note-offs, all before a block runs.
    for (int32 i = 0; i < 5000; ++i) send(0x90, static_cast<uint8>(i % 128), 100, 0., 0., i + 1);
    for (int32 i = 0; i < 5000; ++i) send(0x80, static_cast<uint8>(i % 128), 0, 0., 0., i + 1);
    std::vector<int32> sounding(128, 0);
    int32 received = 0;
    // One block's event list cannot carry everything, so ten blocks are run to let the queue
    // drain.
    for (int64 start = 0; start < 10 * kBlock; start += kBlock) {
        runBlock(start);
        for (const Record& r : records) {
            ++received;
            if (r.type == 0) ++sounding[r.pitch];
            // A note-off without a sounding note is ignored; a negative count would otherwise hide
            // a later note that hangs.
            if (r.type == 1 && sounding[r.pitch] > 0) --sounding[r.pitch];
        }
    }
    // Guards against passing simply because nothing arrived.
    EXPECT_GT(received, 0);
    for (int32 pitch = 0; pitch < 128; ++pitch) EXPECT_EQ(sounding[pitch], 0) << pitch;
    EXPECT_EQ(port->getTimeQueue().countUsed(), 0);
}

TEST_F(MidiIntoSynthTest, ThreeThousandEventsInOneBlockArriveOverTwo) {
    // The times wrap at kBlock, so all 3000 events belong to the first block.
    for (int32 i = 0; i < 3000; ++i) send(0xB0, 1, static_cast<uint8>(i & 0x7F), (i % kBlock) / kRate);
    // The instrument takes its controllers as parameter changes only where it maps them; these
    // go as events when the device keeps controllers as events.
    device->setStateFlag(PluxCtrlEffect::kStateMidiControllersAsEvents, true);
    runBlock(0);
    const size_t first = records.size();
    runBlock(kBlock);
    // The list's limit decides how many the first block takes; the others must stay queued rather
    // than be lost.
    EXPECT_EQ(first, static_cast<size_t>(PluxEventList::kMaxEvents - 1));
    EXPECT_EQ(first + records.size(), 3000u);
    // These are the second block's records. Their times have passed by then, so they are placed at
    // its first sample.
    for (const Record& r : records) EXPECT_EQ(r.offset, 0);
}

} // namespace midisynthtest
