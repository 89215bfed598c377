/*
 * Drives a MIDI input port without a device: events go in through receiveEvent or a message,
 * become sample times in the port's queue and are taken out again as the audio thread would take
 * them. The helpers below copy what they fetch into plain values, so that each check can look at
 * order, time and flags after the events are released. Further tests cover what changes the queue
 * from outside: transport stops, MIDI resets, delayed sends and a full queue. A stop from the
 * application's transport is only noted at first and takes effect on the port's next idle step.
 * Solo messages and the ring that releases events later are tested apart from the queue.
 */
#include "sequencer/plugins/device/pluxmidiports.h"

#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/mixer/midi/events/pmidievent.h"
#include "sequencer/mixer/midi/events/pmidireset.h"
#include "sequencer/model/time/transport/tgtransport.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <memory>
#include <set>
#include <thread>
#include <vector>

namespace midiinputtest {

// At this rate 1.0 s is sample 48000 and 0.25 s is sample 12000, the figures the tables below rely
// on.
constexpr double kRate = 48000.;

// A new MIDI event (one reference, the caller's).
PMidiEvent* midiEvent(uint8 status, uint8 data1, uint8 data2, double start = PEvent::kNoStart,
                      double length = 0., uint16 flags = PEvent::kLive) {
    // By default the event has no time and counts as live, so a note-on without a length gets no
    // note-off from the port. Pass flags of 0 for one that is played back.
    auto* event = new PMidiEvent(status, data1, data2);
    event->setStart(start);
    event->setLength(length);
    event->addFlags(flags);
    return event;
}

// Gives up the caller's reference after sending. A test that wants to look at the event afterwards
// must add a reference first.
int32 sendTo(PluxMidiInput& port, PMidiEvent* event) {
    const int32 answer = port.receiveEvent(event);
    event->release();
    return answer;
}

// Values copied out of an event, which is released straight after. noteId is -1 when the event has
// no kHasNoteId flag or when takeBlock did the reading.
struct Fetched {
    uint8 status;
    uint8 data1;
    uint8 data2;
    int32 noteId;
    int64 time;
    uint16 flags;
};

// Takes every queued event with a time below limit, as the audio thread does.
std::vector<Fetched> takeAll(PluxEventTimeQueue& queue, int64 limit = INT64_MAX) {
    std::vector<Fetched> out;
    PEvent* event = nullptr;
    int64 time = 0;
    // Any answer but kFetched ends the loop, kBusy included, so the result is also short when
    // someone else holds the lock. Each fetched event comes with a reference that is released
    // here.
    while (queue.fetch(limit, event, time) == PluxEventTimeQueue::kFetched) {
        auto* midi = static_cast<PMidiEvent*>(event);
        out.push_back(Fetched{midi->getStatus(), midi->getData1(), midi->getData2(),
                              midi->hasFlag(PEvent::kHasNoteId) ? midi->getId() : -1, time,
                              midi->getFlags()});
        event->release();
    }
    return out;
}

// One block as the audio thread takes it: all under one hold of the lock, nothing when it is
// taken.
std::vector<Fetched> takeBlock(PluxEventTimeQueue& queue, int64 limit) {
    std::vector<Fetched> out;
    // An empty result can mean that the lock was taken or that nothing was due. The events stay
    // queued and a later block picks them up.
    if (!queue.tryLock()) return out;
    PEvent* event = nullptr;
    int64 time = 0;
    while (queue.fetchLocked(limit, event, time, 0, nullptr)) {
        auto* midi = static_cast<PMidiEvent*>(event);
        out.push_back(
            Fetched{midi->getStatus(), midi->getData1(), midi->getData2(), -1, time, midi->getFlags()});
        event->release();
    }
    queue.unlock();
    return out;
}

// Each test starts with a port that has no device and has not yet processed a block, which matters
// for stops and for late events. Tests that need a processed block call blockProcessed first.
class MidiInputTest : public ::testing::Test {
protected:
    void SetUp() override {
        port = new PluxMidiInput(nullptr, "Event In", 0, 16);
        port->setSampleRate(kRate);
    }
    void TearDown() override { port->release(); }
    PluxMidiInput* port = nullptr;
};

TEST_F(MidiInputTest, TimesBecomeSamplesAndEqualTimesKeepArrivalOrder) {
    // Times are truncated, not rounded: 10.5 samples give 10, and 2.0000001 s is sample 96000.0048
    // and gives 96000. An event without a time is queued at 0.
    const struct {
        double seconds;
        int64 samples;
    } cases[] = {
        {0., 0},      {PEvent::kNoStart, 0}, {1. / 48000. * 10.5, 10},
        {0.5, 24000}, {2.0000001, 96000},    {1.25, 60000},
    };
    for (const auto& c : cases) {
        sendTo(*port, midiEvent(0xB0, 1, 1, c.seconds));
        const auto fetched = takeAll(port->getTimeQueue());
        ASSERT_EQ(fetched.size(), 1u) << c.seconds;
        EXPECT_EQ(fetched[0].time, c.samples) << c.seconds;
    }
    // Controllers at the same time in the order sent, between earlier and later ones.
    sendTo(*port, midiEvent(0xB0, 7, 9, 0.2));
    for (uint8 v = 0; v < 5; ++v) sendTo(*port, midiEvent(0xB0, 7, v, 0.1));
    sendTo(*port, midiEvent(0xB0, 7, 8, 0.05));
    const auto fetched = takeAll(port->getTimeQueue());
    ASSERT_EQ(fetched.size(), 7u);
    EXPECT_EQ(fetched[0].data2, 8);
    for (uint8 v = 0; v < 5; ++v) EXPECT_EQ(fetched[1 + v].data2, v);
    EXPECT_EQ(fetched[6].data2, 9);
}

TEST_F(MidiInputTest, TwoSendingThreadsAndTheAudioThreadShareTheQueue) {
    // Two delivering threads send interleaved times while an audio thread takes blocks of 256
    // samples; every event lands at trunc(seconds x rate), in time order and none is lost.
    constexpr int32 kPerThread = 1500;
    constexpr int64 kBlock = 256;
    std::atomic<bool> sent{false};
    // Only the audio thread touches these two until it is joined, so they need no lock.
    std::vector<Fetched> fetched;
    size_t outOfOrder = 0;
    std::thread audio([&] {
        int64 start = 0;
        for (;;) {
            // The flag is read before the block is taken. If it was already set, no sender is
            // left, so an empty queue afterwards really is the end; read later, it could miss
            // events that arrived in between.
            const bool last = sent.load();
            // Nothing paces this loop, so the limit may run far ahead of the senders. Late events
            // then come with a later block but keep their own time.
            const auto taken = takeBlock(port->getTimeQueue(), start + kBlock);
            // Each block's events in time order (a late one comes with a later block).
            for (size_t i = 1; i < taken.size(); ++i)
                if (taken[i].time <= taken[i - 1].time) ++outOfOrder;
            fetched.insert(fetched.end(), taken.begin(), taken.end());
            start += kBlock;
            if (last && port->getTimeQueue().countUsed() == 0) break;
        }
    });
    auto sender = [&](uint8 channel) {
        for (int32 i = 0; i < kPerThread; ++i) {
            // Thread 0 at the samples 0, 12, 24, ..., thread 1 six samples after each.
            const double seconds = (i * 12 + channel * 6 + 0.25) / kRate;
            auto* event =
                midiEvent(static_cast<uint8>(0xB0 | channel), 1, static_cast<uint8>(i & 0x7F), seconds);
            event->setExtra(i);
            // Every send must be queued, even while the audio thread holds the lock, a moment at
            // which the queue's own insert would answer kLockTaken.
            EXPECT_EQ(sendTo(*port, event), PluxMidiInput::kQueued);
        }
    };
    std::thread a(sender, 0), b(sender, 1);
    a.join();
    b.join();
    // Set only after both senders are joined, since the audio thread takes it to mean that nothing
    // more will come.
    sent = true;
    audio.join();
    ASSERT_EQ(fetched.size(), 2u * kPerThread);
    // The 3000 times must be distinct multiples of 6, from 0 to 17994. With the count above, this
    // shows that none was lost, doubled or moved.
    std::set<int64> times;
    for (const Fetched& f : fetched) {
        EXPECT_EQ(f.time % 6, 0);
        times.insert(f.time);
    }
    EXPECT_EQ(times.size(), 2u * kPerThread);
    EXPECT_EQ(outOfOrder, 0u);
}

TEST_F(MidiInputTest, NoteOnsAreSplitAsTheirKindSays) {
    // A live note without a length gets its note-off from the player later, so the port adds none.
    // A played-back one is ended on its own sample, and kNoSplit wins over any length.
    const struct {
        const char* name;
        double length;
        uint16 flags;
        bool split;
        int64 offAt; // samples after the note-on
    } cases[] = {
        {"one second", 1.0, PEvent::kLive, true, 48000},
        {"live without length", 0., PEvent::kLive, false, 0},
        {"played back without length", 0., 0, true, 0},
        {"never split", 1.0, PEvent::kLive | PEvent::kNoSplit, false, 0},
        {"played back half a second", 0.5, 0, true, 24000},
    };
    for (const auto& c : cases) {
        PMidiEvent* on = midiEvent(0x91, 60, 100, 0.25, c.length, c.flags);
        // The note-off made by the port must carry the note-on's id and its release velocity as
        // second data byte, next to the same channel and pitch.
        on->setNoteId(77);
        on->setReleaseVelocity(33);
        EXPECT_EQ(sendTo(*port, on), PluxMidiInput::kQueued) << c.name;
        const auto fetched = takeAll(port->getTimeQueue());
        ASSERT_EQ(fetched.size(), c.split ? 2u : 1u) << c.name;
        EXPECT_EQ(fetched[0].status, 0x91) << c.name;
        EXPECT_EQ(fetched[0].time, 12000) << c.name;
        if (!c.split) continue;
        EXPECT_EQ(fetched[1].status, 0x81) << c.name;
        EXPECT_EQ(fetched[1].data1, 60) << c.name;
        EXPECT_EQ(fetched[1].data2, 33) << c.name;
        EXPECT_EQ(fetched[1].noteId, 77) << c.name;
        // The half-second case puts its note-off at 12000 + 24000 = 36000. With a length of 0 both
        // events share sample 12000 and the note-on must still come first.
        EXPECT_EQ(fetched[1].time, 12000 + c.offAt) << c.name;
    }
}

TEST_F(MidiInputTest, SystemKindsAboveQuarterFrameAreIgnored) {
    const struct {
        uint8 status;
        // Quarter frame, 0xF1, is the only system message in the table that passes; the channel
        // messages 0xE0 and 0x90 show that ordinary events are still taken.
        bool queued;
    } cases[] = {{0xF1, true},  {0xF2, false}, {0xF3, false}, {0xF8, false}, {0xFA, false},
                 {0xFE, false}, {0xFF, false}, {0xE0, true},  {0x90, true}};
    for (const auto& c : cases) {
        sendTo(*port, midiEvent(c.status, 1, 2, 0.));
        EXPECT_EQ(takeAll(port->getTimeQueue()).size(), c.queued ? 1u : 0u) << int(c.status);
    }
}

TEST_F(MidiInputTest, APortThatIsOffOrAnEventThatIsNoMidiMessageIsRefused) {
    // This status is an event kind of the program's own and no MIDI message, so the port refuses
    // it even while it is on.
    PMidiEvent* mark = midiEvent(PMidiEvent::kDirection, 0, 0, 0.);
    EXPECT_EQ(sendTo(*port, mark), PluxMidiInput::kRefused);
    port->setOn(false);
    EXPECT_EQ(sendTo(*port, midiEvent(0x90, 60, 1, 0.)), PluxMidiInput::kRefused);
    port->setOn(true);
    EXPECT_EQ(sendTo(*port, midiEvent(0x90, 60, 1, 0.)), PluxMidiInput::kQueued);
    EXPECT_EQ(takeAll(port->getTimeQueue()).size(), 1u);
}

TEST_F(MidiInputTest, ALateEventWithASampleOffsetPlaysAtTheBlockEndWithItsLateness) {
    // Tells the port that everything before sample 1024 has been played.
    port->blockProcessed(1024);
    // The offset is added before lateness is judged. 100 + 20 = 120 is behind 1024, so the event
    // moves there and is 1024 - 120 = 904 samples late; kFixedTime keeps it at 120. Start 1000
    // alone would be late, but with offset 100 it lands on 1100.
    const struct {
        double seconds;
        int32 offset;
        uint16 extra;
        int64 time;
        int32 lateness;
    } cases[] = {
        {100. / kRate, 20, 0, 1024, 904},
        {100. / kRate, 20, PEvent::kFixedTime, 120, 0},
        {1000. / kRate, 100, 0, 1100, 0},
        {0., 0, 0, 0, 0}, // at 0: the start of the next block in any case
    };
    for (const auto& c : cases) {
        PMidiEvent* event =
            midiEvent(0xB0, 1, 1, c.seconds, 0., PEvent::kLive | PEvent::kSampleOffset | c.extra);
        event->setSampleOffset(c.offset);
        // The port writes the lateness into the event, and sendTo drops one reference, so a second
        // one keeps the event readable.
        event->addRef();
        sendTo(*port, event);
        EXPECT_EQ(event->getLateness(), c.lateness) << c.seconds;
        event->release();
        const auto fetched = takeAll(port->getTimeQueue());
        ASSERT_EQ(fetched.size(), 1u);
        EXPECT_EQ(fetched[0].time, c.time) << c.seconds;
    }
}

// Plays what the queue hands out and tells how many notes still sound.
int32 soundingAfter(PluxEventTimeQueue& queue) {
    std::multiset<std::pair<int32, int32>> sounding; // (channel << 8 | pitch, note id)
    // One count per channel and pitch: channel 3, pitch 60 is entry 3 * 128 + 60 = 444.
    std::vector<int32> byPitch(16 * 128, 0);
    for (const Fetched& f : takeAll(queue)) {
        const int32 key = (f.status & 0x0F) * 128 + f.data1;
        // A note-on with velocity 0 is a note-off by MIDI convention and falls to the branch
        // below.
        if ((f.status & 0xF0) == 0x90 && f.data2 > 0)
            ++byPitch[key];
        else if ((f.status & 0xF0) == 0x80 || (f.status & 0xF0) == 0x90)
            byPitch[key] = std::max(0, byPitch[key] - 1);
    }
    int32 n = 0;
    for (int32 count : byPitch) n += count;
    return n;
}

TEST_F(MidiInputTest, AFullQueueLeavesNoNoteHangingAndReportsTheDrop) {
    // 5000 note-ons, then their 5000 note-offs, sent before the audio thread takes any: more
    // than the queue holds. Each dropped note-on takes its note-off with it, the drops are
    // reported and no note is left sounding.
    const struct {
        // The cases differ in how a note-off finds its note-on: by id, by channel and pitch alone,
        // or made by the port from the length.
        const char* name;
        bool noteIds;
        bool withLength;
    } cases[] = {
        {"note ids", true, false}, {"no note ids", false, false}, {"note-ons with a length", true, true}};
    for (const auto& c : cases) {
        int32 drops = 0;
        for (int32 i = 0; i < 5000; ++i) {
            // Since 16 divides 128, the pairs repeat every 128 notes and about 39 notes pile up on
            // each, which makes pairing without ids the hard case.
            PMidiEvent* on = midiEvent(static_cast<uint8>(0x90 | (i % 16)), static_cast<uint8>(i % 128), 100,
                                       i / kRate, c.withLength ? 0.5 : 0.);
            if (c.noteIds) on->setNoteId(i + 1);
            if (sendTo(*port, on) == PluxMidiInput::kDropped) ++drops;
        }
        if (!c.withLength)
            for (int32 i = 0; i < 5000; ++i) {
                // The note-offs start at sample 5000, after the last note-on at 4999.
                PMidiEvent* off = midiEvent(static_cast<uint8>(0x80 | (i % 16)), static_cast<uint8>(i % 128),
                                            0, (i + 5000) / kRate);
                if (c.noteIds) {
                    off->addFlags(PEvent::kHasNoteId);
                    off->setId(i + 1);
                }
                sendTo(*port, off);
            }
        EXPECT_GT(drops, 0) << c.name;
        EXPECT_GT(port->getTimeQueue().countDropped(), 0) << c.name;
        // Taking everything out also leaves the queue empty for the next case.
        EXPECT_EQ(soundingAfter(port->getTimeQueue()), 0) << c.name;
    }
}

TEST_F(MidiInputTest, ANoteOffFindsRoomInAQueueFullOfOtherEvents) {
    int32 queued = 0;
    for (int32 i = 0; i < PluxEventTimeQueue::kNodeCount; ++i)
        if (sendTo(*port, midiEvent(0xB0, 1, 1, 0.)) == PluxMidiInput::kQueued) ++queued;
    // Ordinary events cannot fill every node: some are held back so that note-offs still get in.
    EXPECT_LT(queued, PluxEventTimeQueue::kNodeCount);
    EXPECT_EQ(sendTo(*port, midiEvent(0xB0, 1, 1, 0.)), PluxMidiInput::kDropped);
    // A note-on has no claim on the reserved nodes, because dropping it leaves nothing sounding.
    EXPECT_EQ(sendTo(*port, midiEvent(0x90, 60, 1, 0.)), PluxMidiInput::kDropped);
    EXPECT_EQ(sendTo(*port, midiEvent(0x80, 61, 0, 0.)), PluxMidiInput::kQueued);
    // What was queued before plus the one note-off; the dropped events left nothing behind.
    EXPECT_EQ(takeAll(port->getTimeQueue()).size(), static_cast<size_t>(queued + 1));
}

TEST_F(MidiInputTest, TheAudioSideNeverWaitsOnTheLock) {
    PluxEventTimeQueue& queue = port->getTimeQueue();
    // Sent before the lock is taken, so that there is an event the busy fetch could have returned.
    sendTo(*port, midiEvent(0xB0, 1, 1, 0.));
    ASSERT_TRUE(queue.tryLock());
    PEvent* event = nullptr;
    int64 time = 0;
    EXPECT_EQ(queue.fetch(INT64_MAX, event, time), PluxEventTimeQueue::kBusy);
    EXPECT_EQ(queue.countBusyFetches(), 1);
    auto* other = midiEvent(0xB0, 1, 2, 0.);
    EXPECT_EQ(queue.insert(other, 0), PluxEventTimeQueue::kLockTaken);
    // The refused insert leaves the event with the test, which still has to release it.
    other->release();
    queue.unlock();
    EXPECT_EQ(takeAll(queue).size(), 1u);
}

TEST_F(MidiInputTest, AStopSendsThePendingNoteOffsWithTheirNoteIds) {
    // Counts as a processed block. Without one a stop just empties the queue, as a later test
    // shows.
    port->blockProcessed(0);
    for (int32 id : {11, 12, 13}) {
        // The note-ons wait at sample 48000 and their note-offs at 72000. The stop drops the
        // note-ons and brings the note-offs forward to 0.
        PMidiEvent* on = midiEvent(0x91, 60, 90, 1.0, 0.5);
        on->setNoteId(id);
        on->setReleaseVelocity(40);
        sendTo(*port, on);
    }
    sendTo(*port, midiEvent(0xB1, 64, 0, 0.9));   // a pedal up: kept
    sendTo(*port, midiEvent(0xB1, 64, 127, 0.9)); // a pedal down: dropped
    sendTo(*port, midiEvent(0xE1, 0, 64, 0.9));   // the bend's centre: kept
    sendTo(*port, midiEvent(0xC1, 3, 0, 0.9));    // a program change: dropped
    port->transportStopped();
    const auto fetched = takeAll(port->getTimeQueue());
    // Three note-offs, the pedal up and the bend. The two controllers were due earlier, at 0.9 s,
    // yet come out after the note-offs, since everything now shares time 0.
    ASSERT_EQ(fetched.size(), 5u);
    for (int32 i = 0; i < 3; ++i) {
        EXPECT_EQ(fetched[i].status, 0x81);
        EXPECT_EQ(fetched[i].data1, 60);
        EXPECT_EQ(fetched[i].data2, 40);
        EXPECT_EQ(fetched[i].noteId, 11 + i);
        EXPECT_EQ(fetched[i].time, 0);
        EXPECT_TRUE(fetched[i].flags & PEvent::kKeepSerial);
    }
    EXPECT_EQ(fetched[3].status, 0xB1);
    EXPECT_EQ(fetched[3].data2, 0);
    EXPECT_EQ(fetched[4].status, 0xE1);
    // A second stop before the next block does nothing more.
    sendTo(*port, midiEvent(0x81, 62, 0, 2.0));
    port->transportStopped();
    // The note-off keeps its own time, 2.0 s or sample 96000, instead of being pulled to 0 like
    // those of the first stop.
    EXPECT_EQ(takeAll(port->getTimeQueue())[0].time, 96000);
}

TEST(MidiInputTransport, AStopOfTheApplicationsTransportReachesThePortOnItsIdleStep) {
    // The transport tells its listeners on its own thread; the port flushes on the main
    // thread's idle step after it, so the pending note-on goes and its note-off comes at once.
    auto transport = std::make_unique<TGTransport>();
    auto* port = new PluxMidiInput(nullptr, "Event In", 0, 16);
    port->setSampleRate(kRate);
    ASSERT_TRUE(port->isTransportListener());
    port->blockProcessed(0);
    PMidiEvent* on = midiEvent(0x90, 60, 90, 1.0, 0.5);
    on->setNoteId(7);
    sendTo(*port, on);
    // The qualified call runs the base class's stop directly, past any override. Joining at once
    // makes the checks below see its full effect.
    std::thread([&] { transport->TTransport::stop(); }).join();
    EXPECT_TRUE(port->isStopPending());
    // The note-on and its note-off are both untouched: the listener call only marks the stop, and
    // the queue is changed by idle.
    EXPECT_EQ(port->getTimeQueue().countUsed(), 2);
    port->idle(0);
    EXPECT_FALSE(port->isStopPending());
    const auto fetched = takeAll(port->getTimeQueue());
    ASSERT_EQ(fetched.size(), 1u);
    EXPECT_EQ(fetched[0].status, 0x80);
    EXPECT_EQ(fetched[0].noteId, 7);
    EXPECT_EQ(fetched[0].time, 0);

    // A port that outlives the transport goes without touching it.
    transport.reset();
    EXPECT_FALSE(port->isTransportListener());
    port->release();
}

TEST(MidiInputTransport, EventsBeforeTheFirstBlockArePlacedAtTheTransportsRate) {
    const double rates[] = {44100., 96000.};
    for (double rate : rates) {
        auto transport = std::make_unique<TGTransport>();
        transport->setSampleRate(rate);
        auto* port = new PluxMidiInput(nullptr, "Event In", 0, 16);
        // The port gets no setSampleRate here, so it must take the rate from the transport: 1.0 s
        // becomes sample 44100 in the first turn and 96000 in the second.
        sendTo(*port, midiEvent(0x90, 60, 90, 1.0, 0., PEvent::kLive));
        const auto fetched = takeAll(port->getTimeQueue());
        ASSERT_EQ(fetched.size(), 1u) << rate;
        EXPECT_EQ(fetched[0].time, static_cast<int64>(rate)) << rate;
        port->release();
    }
}

TEST_F(MidiInputTest, ResetMidiQueuesTheResetEventsOfItsChannels) {
    // Channels in the message count from 1 and 0 means all of them, so 3 gives status channel 2. A
    // full reset is 7 events per channel, 16 * 7 = 112; a reduced one is 2, 16 * 2 = 32.
    const struct {
        const char* name;
        int64 channel; // -1: no attribute
        int64 reduced;
        size_t events;
        int32 firstChannel;
    } cases[] = {
        {"every channel", 0, 0, 112, 0},
        {"no channel given", -1, 0, 112, 0},
        {"every channel, reduced", 0, 1, 32, 0},
        {"channel 3, reduced", 3, 1, 2, 2},
        {"channel 16", 16, 0, 7, 15},
        {"channel 17 resets nothing", 17, 1, 0, 0},
    };
    for (const auto& c : cases) {
        auto* message = new FMessage(PMidiReset::kMessage);
        if (c.channel >= 0) message->setInt(PMidiReset::kChannelAttribute, c.channel);
        message->setInt(PMidiReset::kReducedAttribute, c.reduced);
        // The message counts as handled even for channel 17, which queues nothing.
        EXPECT_EQ(port->handleMessage(message), 1) << c.name;
        message->release();
        const auto fetched = takeAll(port->getTimeQueue());
        ASSERT_EQ(fetched.size(), c.events) << c.name;
        // With no events there is no first element to look at.
        if (fetched.empty()) continue;
        EXPECT_EQ(fetched[0].status & 0x0F, c.firstChannel) << c.name;
        for (const Fetched& f : fetched) {
            EXPECT_EQ(f.time, 0) << c.name;
            EXPECT_TRUE(f.flags & PEvent::kLive) << c.name;
        }
        if (c.reduced) {
            EXPECT_EQ(fetched[0].status & 0xF0, 0xB0) << c.name;
            EXPECT_EQ(fetched[0].data1, 121) << c.name;
            EXPECT_EQ(fetched[1].data1, 123) << c.name;
        } else {
            // Modulation, breath, sustain, reset all, all notes off, pressure 0, bend centre.
            const uint8 kinds[] = {0xB0, 0xB0, 0xB0, 0xB0, 0xB0, 0xD0, 0xE0};
            const uint8 data1[] = {1, 2, 64, 121, 123, 0, 0};
            for (size_t i = 0; i < 7; ++i) {
                EXPECT_EQ(fetched[i].status & 0xF0, kinds[i]) << c.name << " row " << i;
                EXPECT_EQ(fetched[i].data1, data1[i]) << c.name << " row " << i;
            }
            // Data bytes 0 and 64 together make 64 * 128 = 8192, the middle of the 14-bit bend
            // range.
            EXPECT_EQ(fetched[6].data2, 64) << c.name;
        }
    }
}

TEST_F(MidiInputTest, AStopBeforeAnyBlockEmptiesTheQueue) {
    sendTo(*port, midiEvent(0x91, 60, 90, 1.0, 0.5));
    port->transportStopped();
    // The pending note-off goes as well as the note-on: no block has run, so no note can be
    // sounding.
    EXPECT_EQ(port->getTimeQueue().countUsed(), 0);
}

uint32 testTick = 0;
uint32 readTestTick() {
    return testTick;
}

TEST_F(MidiInputTest, SendEventArrivesOnTheFirstIdleStepThreeSecondsLater) {
    PluxMidiInput::setTickSource(readTestTick);
    testTick = 10000;
    auto* message = new FMessage(PluxMidiInput::kSendEventMessage);
    // The start of 5 s must not count. The event is expected at time 0 once its delay is over, not
    // at sample 240000.
    PMidiEvent* event = midiEvent(0x90, 64, 100, 5.0);
    message->setObject(PluxMidiInput::kEventAttribute, event, 0);
    port->handleMessage(message);
    message->release();
    event->release();
    auto* idle = new FMessage(PluxMidiInput::kIdleMessage);
    const struct {
        uint32 tick;
        size_t queued;
    } steps[] = {{10000, 0}, {12999, 0}, {13000, 0}, {13001, 1}, {20000, 0}};
    // The delay has to exceed 3000 ticks, so 13000 is still too early and 13001 sends. The step at
    // 20000 shows that the event goes out only once.
    for (const auto& step : steps) {
        testTick = step.tick;
        port->handleMessage(idle);
        // Without a time: at the start of the next block.
        const auto fetched = takeAll(port->getTimeQueue());
        EXPECT_EQ(fetched.size(), step.queued) << step.tick;
        if (!fetched.empty()) {
            EXPECT_EQ(fetched[0].time, 0);
        }
    }
    idle->release();
    // The source is static, so the real clock is put back for the tests that follow.
    PluxMidiInput::setTickSource(nullptr);
}

// A source port that counts itself in while it solos.
class SoloSource : public PMultiOutput {
public:
    SoloSource() : PMultiOutput(nullptr, "Source") {}
    bool soloing = false;
    int32 handleMessage(FMessage* message) override {
        if (message->isMessage(PluxMidiInput::kSoloCountMessage) && soloing)
            message->setInt(PluxMidiInput::kCountAttribute,
                            message->getInt(PluxMidiInput::kCountAttribute) + 1);
        return 1;
    }
};

// Keeps every call in order, so a repeated or missing call shows up as well as a wrong value.
struct SoloRecorder : PluxMidiInput::ISoloTarget {
    std::vector<bool> calls;
    void setSoloed(bool on) override { calls.push_back(on); }
};

TEST_F(MidiInputTest, SoloOffStaysWhileTwoSourcesSolo) {
    SoloRecorder recorder;
    auto* first = new SoloSource;
    auto* second = new SoloSource;
    ASSERT_TRUE(port->connect(first));
    ASSERT_TRUE(port->connect(second));
    auto* on = new FMessage(PluxMidiInput::kSoloOnMessage);
    auto* off = new FMessage(PluxMidiInput::kSoloOffMessage);
    port->handleMessage(on); // without a target: nothing
    port->setSoloTarget(&recorder);
    const struct {
        bool firstSolos;
        bool secondSolos;
        FMessage* message;
        std::vector<bool> calls;
    } steps[] = {
        {true, false, on, {true}},
        {true, true, on, {true, true}},
        {true, true, off, {true, true}},         // two still solo: it stays
        {true, false, off, {true, true, false}}, // one left
    };
    for (const auto& step : steps) {
        first->soloing = step.firstSolos;
        second->soloing = step.secondSolos;
        port->handleMessage(step.message);
        EXPECT_EQ(recorder.calls, step.calls);
    }
    on->release();
    off->release();
    // Undoes the connections while the sources still exist, before the test gives up its
    // references to them.
    port->disconnectAll();
    first->release();
    second->release();
}

TEST(MidiEventReleaseRing, AFullRingRefusesAndTheIdleStepReleasesEverything) {
    PluxEventReleaseRing ring;
    auto* event = new PMidiEvent(0x90, 1, 1);
    int32 taken = 0;
    for (int32 i = 0; i < PluxEventReleaseRing::kSlots; ++i) {
        // Each push hands one reference to the ring. When the ring refuses, the caller still owns
        // it and has to release it, which a real sender must do too.
        event->addRef();
        if (ring.push(event))
            ++taken;
        else
            event->release();
    }
    // One slot always stays free, so the ring holds one event less than its size.
    EXPECT_EQ(taken, PluxEventReleaseRing::kSlots - 1);
    // One reference per event taken plus the test's own; after releaseAll only the test's is left.
    EXPECT_EQ(event->getRefCount(), taken + 1);
    EXPECT_EQ(ring.releaseAll(), taken);
    EXPECT_EQ(event->getRefCount(), 1);
    event->release();
}

} // namespace midiinputtest
