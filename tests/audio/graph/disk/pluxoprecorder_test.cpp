// The recorder operator and its children: ring lengths, allocation and the stamp history, runs,
// the clock offset, reads through the ring (across the wrap, outside its reach, through a child's
// channel map), a slow disk side racing the audio thread or a set-up change, and takes written to
// WAV files that outside tools read.
#include "sequencer/audio/graph/disk/pluxoprecorder.h"

#include "sequencer/audio/graph/disk/pluxoprecorderchild.h"
#include "sequencer/audio/graph/scheduling/pluxprocesstimer.h"
#include "sequencer/audio/graph/tree/imultitrackdeviceside.h"
#include "sequencer/audio/graph/tree/pluxprocessroot.h"
#include "sequencer/audio/streams/aspeakerarrangement.h"
#include "sequencer/audio/streams/aspeakerproperty.h"
#include "sequencer/base/objects/metaclass.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "tests/audio/graph/identityblocks.h"
#include "tests/audio/graph/identityfeed.h"
#include "tests/audio/graph/recorderdiskthread.h"
#include "tests/audio/graph/testprocessunit.h"
#include "tests/support/audiofilecheck.h"
#include "tests/support/tempfolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using Speaker = ASpeakerProperty::SpeakerType;

class FakeRecorderMultitrackDevice : public IMultitrackDeviceSide {
public:
    double getPreRecordSeconds() override { return seconds; }
    double seconds = 4.0;
};

class ScopedRecorderMultitrackDevice {
public:
    explicit ScopedRecorderMultitrackDevice(IMultitrackDeviceSide* side) { setMultitrackDeviceSide(side); }
    ~ScopedRecorderMultitrackDevice() { setMultitrackDeviceSide(nullptr); }
};

// The recorder with a feed among its child busses.
class FedRecorder : public PluxOpRecorder {
public:
    FedRecorder() : PluxOpRecorder(String("recorder")) {}
    void addFeed(PluxOpBus* feed) { appendChildBus(feed); }
};

ASpeakerArrangement numberedSpeakers(int32 channels) {
    ASpeakerArrangement arrangement;
    arrangement.setChannelCount(channels);
    return arrangement;
}

struct RigSetup {
    ASpeakerArrangement speakers = numberedSpeakers(2);
    double preRecordSeconds = 4.0;
    int32 blockSize = 64;
    double sampleRate = 1000.0; // small rings: 2 x 64 + 4500 frames
    bool withDevice = true;
    // Without the feed the recorder has nothing that contributes to its blocks.
    bool withFeed = true;
    // Child busses made before the engine starts.
    std::vector<ASpeakerArrangement> children;
};

// A running engine with one test unit that runs a fed recorder. Blocks are delivered from the
// test's thread (runBlocks) or by a fake audio thread.
class RecorderRig {
public:
    explicit RecorderRig(const RigSetup& setup = RigSetup())
        : sides(&device, &mixer), deckScope(setup.withDevice ? &deck : nullptr) {
        device.blockSize = setup.blockSize;
        device.sampleRate = setup.sampleRate;
        deck.seconds = setup.preRecordSeconds;
        timer()->resetTo(0);
        unit = new TestProcessUnit(String("recorder unit"));
        root.addChild(unit);
        recorder = new FedRecorder;
        recorder->setArrangements(setup.speakers, setup.speakers);
        for (const ASpeakerArrangement& speakers : setup.children)
            children.push_back(
                static_cast<PluxOpRecorderChild*>(recorder->createChildBus(String("child"), speakers)));
        if (setup.withFeed) {
            feed = new IdentityFeed(setup.speakers);
            recorder->addFeed(feed);
        }
        unit->addOperator(recorder);
        startTestEngine(root);
    }

    ~RecorderRig() {
        stopAudioThread();
        root.suspend();
        timer()->resetTo(0);
        recorder->release();
        unit->release();
    }

    static PluxProcessTimer* timer() { return PluxProcessTimer::getProcessTimer(); }

    // Blocks as a driver delivers them, from this thread.
    void runBlocks(int32 count) {
        for (int32 i = 0; i < count; ++i) {
            root.onAudioBlock(systemTime, driverPosition);
            driverPosition += device.blockSize;
            systemTime += static_cast<int64>(1e9 * device.blockSize / device.sampleRate);
        }
    }

    // The driver's audio thread, delivering blocks every period (0: as fast as it can).
    void startAudioThread(int32 periodMicroseconds) {
        audioThread = std::make_unique<FakeAudioThread>(&root, device.blockSize, periodMicroseconds);
        device.audioThread = audioThread.get();
        audioThread->start();
    }

    void stopAudioThread() {
        if (!audioThread) return;
        audioThread->stop();
        device.audioThread = nullptr;
    }

    // A set-up pass of the root (a changed block size, rate or pre-record time takes effect).
    void setUpAgain() {
        root.beginSetup();
        root.endSetup();
        root.applyPendingResumes();
    }

    // The end position of the next block the recorder writes.
    int64 nextEnd() const { return root.streamSamples() + device.blockSize; }
    int32 block() const { return device.blockSize; }

    FakeDeviceSide device;
    FakeMixerSide mixer;
    ScopedEngineSides sides;
    FakeRecorderMultitrackDevice deck;
    ScopedRecorderMultitrackDevice deckScope;
    PluxProcessRoot root;
    TestProcessUnit* unit = nullptr;
    FedRecorder* recorder = nullptr;
    IdentityFeed* feed = nullptr;
    std::vector<PluxOpRecorderChild*> children;
    std::unique_ptr<FakeAudioThread> audioThread;
    int64 driverPosition = 0;
    int64 systemTime = 1000000000;
};

// A set-up change both ring tables try: the recorder and its feed go from two to four channels.
void giveFourChannels(RecorderRig& rig) {
    rig.root.suspend();
    const ASpeakerArrangement four = numberedSpeakers(4);
    rig.recorder->setArrangements(four, four);
    rig.feed->setArrangements(four, four);
    rig.unit->reconnect();
    rig.root.resume();
}

// Reads frames from position through reader and checks them against the identity signal of the
// given channels, frame = position + shift.
::testing::AssertionResult readsIdentity(PluxOpRecorder& reader, int64 position, int32 frames,
                                         const std::vector<int32>& channels, int64 shift = 0) {
    std::vector<float> samples(static_cast<size_t>(std::max(frames, 1)) * channels.size());
    if (!reader.readRecorded(position, frames, samples.data()))
        return ::testing::AssertionFailure() << "readRecorded(" << position << ", " << frames << ") failed";
    IdentityTakeCheck check(channels, position + shift);
    check.feed(samples.data(), frames);
    check.finish();
    if (!check.isClean()) return ::testing::AssertionFailure() << check.describe();
    return ::testing::AssertionSuccess();
}

std::vector<int32> firstChannels(int32 count) {
    std::vector<int32> channels;
    for (int32 i = 0; i < count; ++i) channels.push_back(i);
    return channels;
}

// A take of frames frames through a disk thread while the audio thread delivers a block every
// period (0: as fast as it can); the disk side stalls after stallFrames unless that is negative.
RecorderTake recordTake(RecorderRig& rig, const std::string& path, int64 frames, int32 period,
                        int64 stallFrames = -1) {
    RecorderDiskThread disk(*rig.recorder, path, static_cast<int32>(rig.device.sampleRate), frames);
    if (stallFrames >= 0) disk.stallAfter(stallFrames);
    disk.start();
    rig.startAudioThread(period);
    EXPECT_TRUE(disk.waitUntilFinished(120.0)) << "the take did not end";
    rig.stopAudioThread();
    EXPECT_TRUE(disk.getTake().error.empty()) << disk.getTake().error;
    return disk.getTake();
}

// The take's file as the outside tools read it, and its samples followed by the identity checker.
IdentityTakeCheck checkTakeFile(const std::string& path, const RecorderTake& take, int32 rate) {
    EXPECT_TRUE(checkAudioFile(path, {take.channels, rate, take.frames, {}}));
    const std::vector<float> samples = readWaveTake(path);
    EXPECT_EQ(samples.size(), size_t(take.frames * take.channels));
    IdentityTakeCheck check(take.channels, take.startPosition);
    check.feed(samples.data(), int64(samples.size()) / std::max(take.channels, 1));
    check.finish();
    return check;
}

} // namespace

// --- registration and the copy ---

TEST(PluxOpRecorderClasses, areMadeByNameAsUnnamedRecorderBussesOfType12) {
    for (const char* name : {"PluxOpRecorder", "PluxOpRecorderChild"}) {
        SCOPED_TRACE(name);
        FUnknown* made = ClassFactory::instance()->createInstance(name);
        CmObject* object = castToCmObject(made);
        ASSERT_NE(object, nullptr);
        EXPECT_STREQ(object->getClassName(), name);
        ASSERT_TRUE(object->isTypeOf("PluxOpBus"));
        auto* recorder = static_cast<PluxOpRecorder*>(object);
        EXPECT_EQ(recorder->getBusType(), PluxOpBus::kChannelRecorderBus);
        EXPECT_TRUE(recorder->getName().isEmpty());
        EXPECT_FALSE(recorder->hasRingStorage());
        object->release();
    }
    EXPECT_EQ(PluxOpRecorder::getMaxPreRecordSeconds(), 60.0);
}

TEST(PluxOpRecorderClasses, aRecordersStoredChildrenComeBackAsRecorderChildren) {
    ASpeakerArrangement surround(ASpeakerArrangement::k51);
    ASpeakerArrangement pair(ASpeakerArrangement::kStereo);
    auto* recorder = new PluxOpRecorder(String("recorder"));
    recorder->setArrangements(surround, surround);
    recorder->createChildBus(String("pair"), pair);
    auto* stored = new FAttributes;
    ASSERT_TRUE(recorder->storeAttributes(*stored));

    auto* restored = new PluxOpRecorder;
    EXPECT_TRUE(restored->restoreAttributes(*stored));
    ASSERT_EQ(restored->countChildBusses(), 1);
    EXPECT_TRUE(restored->getChildBus(0)->isTypeOf("PluxOpRecorderChild"));
    EXPECT_EQ(*restored->getChildBus(0)->getOutputArrangement(0), pair);
    restored->release();
    stored->release();
    recorder->release();
}

TEST(PluxOpRecorderClasses, aCloneReadsItsOwnCopyOfTheRing) {
    RecorderRig rig;
    rig.runBlocks(20);
    const RecordedRange before = recordedRangeOf(*rig.recorder);
    ASSERT_TRUE(before.ok);
    auto* copy = static_cast<PluxOpRecorder*>(rig.recorder->clone());
    EXPECT_EQ(copy->getRingLength(), rig.recorder->getRingLength());
    EXPECT_EQ(copy->getRingByteSize(), rig.recorder->getRingByteSize());
    // The original records on over the whole ring; the copy keeps what was there.
    rig.runBlocks(200);
    const RecordedRange after = recordedRangeOf(*copy);
    ASSERT_TRUE(after.ok);
    EXPECT_EQ(after.first, before.first);
    EXPECT_EQ(after.count, before.count);
    EXPECT_TRUE(readsIdentity(*copy, before.first, before.count, firstChannels(2)));
    copy->release();
}

// --- ring geometry ---

TEST(PluxOpRecorderRing, lengthFollowsThePreRecordTimeBlockAndRate) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* name;
        bool withDevice;
        double seconds;
        double rate;
        int32 block;
        int32 expectedLength;
    };
    const Case cases[] = {
        {"no pre-record time gives 4 s", true, 0.0, 48000, 256, 216512},
        {"2 s gives 4 s", true, 2.0, 48000, 256, 216512},
        {"3.9 s gives 4 s", true, 3.9, 48000, 256, 216512},
        {"a time that is no number gives 4 s", true, nan, 48000, 256, 216512},
        {"10 s", true, 10.0, 48000, 256, 504512},
        {"90 s gives 60 s", true, 90.0, 48000, 256, 2904512},
        {"4.2 s at 44.1 kHz, block 512", true, 4.2, 44100, 512, 208294},
        {"a rate no ring can hold gives none", true, 60.0, 4e8, 256, 0},
        {"without the multitrack device there is no ring", false, 10.0, 48000, 256, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RigSetup setup;
        setup.withDevice = c.withDevice;
        setup.preRecordSeconds = c.seconds;
        setup.sampleRate = c.rate;
        setup.blockSize = c.block;
        RecorderRig rig(setup);
        EXPECT_EQ(rig.recorder->getRingLength(), c.expectedLength);
        EXPECT_EQ(rig.recorder->getRingChannelCount(), 2);
        EXPECT_EQ(rig.recorder->getRingByteSize(), 2LL * c.expectedLength * 4);
        EXPECT_EQ(rig.recorder->hasRingStorage(), c.expectedLength > 0);
        rig.runBlocks(3);
        EXPECT_EQ(recordedRangeOf(*rig.recorder).ok, c.expectedLength > 0);
    }
}

// A set-up that leaves the geometry as it was keeps the ring and its stamps: a take reading it goes
// on. Every change of geometry reallocates or restarts the ring.
TEST(PluxOpRecorderRing, onlyAChangeOfGeometryReallocatesOrRestampsTheRing) {
    struct Case {
        const char* name;
        void (*change)(RecorderRig&);
        bool storage;
        int32 length;
        int32 channels;
        bool kept;
    };
    const Case cases[] = {
        {"endSetup with the same configuration", [](RecorderRig& rig) { rig.setUpAgain(); }, true, 4628, 2,
         true},
        {"a restart of the engine",
         [](RecorderRig& rig) {
             rig.root.suspend();
             rig.root.resume();
         },
         true, 4628, 2, true},
        {"a new block size",
         [](RecorderRig& rig) {
             rig.device.blockSize = 128;
             rig.setUpAgain();
         },
         true, 4756, 2, false},
        {"a new pre-record time",
         [](RecorderRig& rig) {
             rig.deck.seconds = 6.0;
             rig.setUpAgain();
         },
         true, 6628, 2, false},
        {"a new sample rate",
         [](RecorderRig& rig) {
             rig.device.sampleRate = 2000.0;
             rig.setUpAgain();
         },
         true, 9128, 2, false},
        {"inactive",
         [](RecorderRig& rig) {
             rig.root.suspend();
             rig.recorder->setActive(false);
             rig.root.resume();
         },
         false, 4628, 2, false},
        {"inactive and active again",
         [](RecorderRig& rig) {
             rig.root.suspend();
             rig.recorder->setActive(false);
             rig.recorder->setActive(true);
             rig.root.resume();
         },
         true, 4628, 2, false},
        {"more channels", giveFourChannels, true, 4628, 4, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecorderRig rig;
        rig.runBlocks(100);
        const RecordedRange old = recordedRangeOf(*rig.recorder);
        ASSERT_TRUE(old.ok);

        c.change(rig);
        EXPECT_EQ(rig.recorder->hasRingStorage(), c.storage);
        EXPECT_EQ(rig.recorder->getRingLength(), c.length);
        EXPECT_EQ(rig.recorder->getRingChannelCount(), c.channels);
        EXPECT_EQ(rig.recorder->getRingByteSize(), c.storage ? int64(c.channels) * c.length * 4 : 0);
        if (c.kept) {
            const RecordedRange same = recordedRangeOf(*rig.recorder);
            EXPECT_TRUE(same.ok && same.first == old.first && same.count == old.count)
                << "an unchanged geometry resets nothing";
            EXPECT_TRUE(readsIdentity(*rig.recorder, old.first, old.count, firstChannels(c.channels)));
            rig.runBlocks(5);
            const RecordedRange later = recordedRangeOf(*rig.recorder);
            EXPECT_EQ(later.first, old.first + 5 * rig.block()) << "the run goes on";
            EXPECT_EQ(later.count, old.count);
            EXPECT_TRUE(readsIdentity(*rig.recorder, later.first, later.count, firstChannels(c.channels)));
            continue;
        }
        EXPECT_FALSE(recordedRangeOf(*rig.recorder).ok) << "nothing is readable before the first new block";
        std::vector<float> samples(size_t(rig.block()) * c.channels);
        EXPECT_FALSE(rig.recorder->readRecorded(old.first, rig.block(), samples.data()))
            << "what was recorded before the change is gone";

        const int64 start = rig.nextEnd();
        rig.runBlocks(5);
        const RecordedRange fresh = recordedRangeOf(*rig.recorder);
        EXPECT_EQ(fresh.ok, c.storage);
        if (!c.storage) continue;
        EXPECT_EQ(fresh.first, start) << "the first block after the change starts a new run";
        EXPECT_EQ(fresh.count, 4 * rig.block());
        EXPECT_TRUE(readsIdentity(*rig.recorder, fresh.first, fresh.count, firstChannels(c.channels)));
    }
}

// --- runs ---

// Blocks that pass on the timeline without being written to the ring (the engine suspended while
// the driver delivered them, blocks the driver lost, blocks the recorder's unit missed) end the
// run. The stretch reads as silence of exactly its length, and the run before it stays readable,
// so a take reading on across it keeps its length and its place on the timeline.
TEST(PluxOpRecorderRuns, blocksThatWereNotWrittenReadAsSilenceOfTheirLength) {
    struct Case {
        const char* name;
        void (*interrupt)(RecorderRig&);
    };
    const Case cases[] = {
        {"the engine suspended while the driver delivered blocks",
         [](RecorderRig& rig) {
             rig.root.suspend();
             rig.runBlocks(3);
             rig.root.resume();
         }},
        {"blocks the driver lost", [](RecorderRig& rig) { rig.driverPosition += 3 * rig.block(); }},
        {"blocks the recorder's unit missed",
         [](RecorderRig& rig) {
             ASSERT_TRUE(rig.unit->halt());
             rig.runBlocks(3);
             rig.unit->unhalt();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecorderRig rig;
        const int32 b = rig.block();
        rig.runBlocks(20);
        const int64 gapStart = rig.nextEnd() - b;
        c.interrupt(rig);
        const int64 gapEnd = gapStart + 3 * b;
        rig.runBlocks(6);

        int64 from = 0;
        int64 to = 0;
        ASSERT_TRUE(rig.recorder->getRecordedGap(from, to));
        EXPECT_EQ(from, gapStart);
        EXPECT_EQ(to, gapEnd);
        const RecordedRange range = recordedRangeOf(*rig.recorder);
        ASSERT_TRUE(range.ok);
        EXPECT_LT(range.first, gapStart) << "the range reaches back over the gap";
        EXPECT_EQ(range.first + range.count, gapEnd + 6 * b);

        // Before the gap and after it, the identity of the stream positions; in it, silence.
        const int32 frames = static_cast<int32>(gapEnd + 6 * b - (gapStart - 4 * b));
        std::vector<float> samples(size_t(frames) * 2, 1.0f);
        ASSERT_TRUE(rig.recorder->readRecorded(gapStart - 4 * b, frames, samples.data()));
        IdentityTakeCheck before(firstChannels(2), gapStart - 4 * b);
        before.feed(samples.data(), 4 * b);
        before.finish();
        EXPECT_TRUE(before.isClean()) << before.describe();
        EXPECT_TRUE(std::all_of(samples.begin() + 8 * b, samples.begin() + 14 * b, [](float v) {
            return v == 0.0f;
        })) << "what was not captured reads as silence";
        IdentityTakeCheck after(firstChannels(2), gapEnd);
        after.feed(samples.data() + 14 * b, 6 * b);
        after.finish();
        EXPECT_TRUE(after.isClean()) << after.describe();
    }
}

// Drops come in clusters: the driver may lose blocks again before the disk side has read past
// the previous loss. Every stretch not captured still reads as silence of its length and every
// run between them as what was captured, as far back as the stamps remember gaps; before that
// the range does not reach, and a read there fails instead of handing out misplaced frames.
TEST(PluxOpRecorderRuns, gapsThatFollowEachOtherClosely) {
    struct Drop {
        int32 lostBlocks;
        int32 blocksAfter;
    };
    struct Case {
        const char* name;
        std::vector<Drop> drops;
        bool allRemembered;
    };
    const Case cases[] = {
        {"two drops two blocks apart", {{3, 2}, {2, 6}}, true},
        {"three drops one block apart", {{1, 1}, {4, 1}, {2, 5}}, true},
        {"more drops than the stamps remember",
         {{1, 1}, {1, 1}, {1, 1}, {1, 1}, {1, 1}, {1, 1}, {1, 1}, {1, 1}, {1, 1}, {1, 1}, {1, 3}},
         false},
    };
    struct Segment {
        int64 start;
        int64 end;
        bool silent;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecorderRig rig;
        const int32 b = rig.block();
        rig.runBlocks(20);
        int64 at = rig.nextEnd() - b;
        const int64 from = at - 4 * b;
        std::vector<Segment> segments = {{from, at, false}};
        for (const Drop& drop : c.drops) {
            rig.driverPosition += int64(drop.lostBlocks) * b;
            segments.push_back({at, at + int64(drop.lostBlocks) * b, true});
            at += int64(drop.lostBlocks) * b;
            rig.runBlocks(drop.blocksAfter);
            segments.push_back({at, at + int64(drop.blocksAfter) * b, false});
            at += int64(drop.blocksAfter) * b;
        }
        const RecordedRange range = recordedRangeOf(*rig.recorder);
        ASSERT_TRUE(range.ok);
        EXPECT_EQ(range.first + range.count, at);
        int64 gapStart = 0;
        int64 gapEnd = 0;
        ASSERT_TRUE(rig.recorder->getRecordedGap(gapStart, gapEnd));
        EXPECT_EQ(gapStart, segments[segments.size() - 2].start) << "the latest gap";
        EXPECT_EQ(gapEnd, segments[segments.size() - 2].end);

        std::vector<float> probe(size_t(4 * b) * 2);
        EXPECT_EQ(rig.recorder->readRecorded(from, 4 * b, probe.data()), c.allRemembered);
        if (c.allRemembered) {
            EXPECT_LE(range.first, from) << "the range reaches back over every gap";
        } else {
            EXPECT_GT(range.first, from) << "the range stops where the remembered gaps end";
        }

        // Everything the range offers: each run what was captured, each gap silence.
        const int64 begin = std::max(range.first, from);
        std::vector<float> samples(size_t(at - begin) * 2, 1.0f);
        ASSERT_TRUE(rig.recorder->readRecorded(begin, static_cast<int32>(at - begin), samples.data()));
        for (const Segment& segment : segments) {
            const int64 start = std::max(segment.start, begin);
            if (start >= segment.end) continue;
            SCOPED_TRACE("positions " + std::to_string(start) + ".." + std::to_string(segment.end));
            const float* first = samples.data() + (start - begin) * 2;
            const int64 frames = segment.end - start;
            if (segment.silent) {
                EXPECT_TRUE(std::all_of(first, first + frames * 2, [](float v) { return v == 0.0f; }));
            } else {
                IdentityTakeCheck check(firstChannels(2), start);
                check.feed(first, frames);
                check.finish();
                EXPECT_TRUE(check.isClean()) << check.describe();
            }
        }
    }
}

// Without a gap there is nothing before the current run: the first run after a reset begins at
// its first block, and before it nothing reads.
TEST(PluxOpRecorderRuns, theRunAfterARestartedRingNeverReachesBeforeIt) {
    RecorderRig rig;
    rig.runBlocks(50);
    rig.device.blockSize = 128;
    rig.setUpAgain();
    const int32 b = rig.block();
    const int64 runStart = rig.nextEnd();
    for (int32 blocks = 1; blocks <= 6; ++blocks) {
        rig.runBlocks(1);
        const RecordedRange range = recordedRangeOf(*rig.recorder);
        ASSERT_TRUE(range.ok);
        EXPECT_EQ(range.first, runStart) << "after " << blocks << " blocks";
        EXPECT_EQ(range.first + range.count, runStart + (blocks - 1) * b);
    }
    int64 from = 0;
    int64 to = 0;
    EXPECT_FALSE(rig.recorder->getRecordedGap(from, to));
    // The run's first block is intact but left out of the range; before it nothing reads.
    EXPECT_TRUE(readsIdentity(*rig.recorder, runStart - b, 6 * b, firstChannels(2)));
    std::vector<float> samples(2);
    EXPECT_FALSE(rig.recorder->readRecorded(runStart - b - 1, 1, samples.data()));
}

// A locate reaches the recorder only through the process clock: the transport ends the record
// mode first and the multitrack device then resets the clock to the located position (or a
// running clock is set to it). The engine runs on, so the positions go on in the same run and the
// tail of the ended take, still on its way to the disk, stays readable; the clock offset tells
// where the blocks after the locate lie.
TEST(PluxOpRecorderRuns, aLocateMovesTheClockOffsetNotTheRecordedPositions) {
    struct Case {
        const char* name;
        void (*locate)(PluxProcessTimer&, int64 position);
        bool clockRunsOn;
    };
    const Case cases[] = {
        {"the running clock is set to the position",
         [](PluxProcessTimer& clock, int64 position) { clock.setPosition(position); }, true},
        {"the clock is reset to the position",
         [](PluxProcessTimer& clock, int64 position) { clock.resetTo(position); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecorderRig rig;
        PluxProcessTimer& clock = *RecorderRig::timer();
        rig.runBlocks(5);
        int64 offset = 0;
        EXPECT_FALSE(rig.recorder->getClockOffset(offset)) << "the clock is stopped";

        // The clock starts at position 0 with the next block.
        clock.setStartTime(rig.systemTime * 1e-9, 0.0);
        rig.runBlocks(5);
        ASSERT_TRUE(clock.isLocked());
        ASSERT_TRUE(rig.recorder->getClockOffset(offset));
        EXPECT_EQ(offset, rig.nextEnd() - 2 * rig.block() - clock.getPosition());
        const RecordedRange before = recordedRangeOf(*rig.recorder);
        ASSERT_TRUE(before.ok);

        c.locate(clock, clock.getPosition() + 48000);
        rig.runBlocks(5);
        int64 located = 0;
        EXPECT_EQ(rig.recorder->getClockOffset(located), c.clockRunsOn);
        if (c.clockRunsOn) {
            EXPECT_EQ(located, offset - 48000);
        }
        const RecordedRange after = recordedRangeOf(*rig.recorder);
        ASSERT_TRUE(after.ok);
        EXPECT_EQ(after.first, before.first) << "the positions go on in the same run";
        EXPECT_EQ(after.first + after.count, before.first + before.count + 5 * rig.block());
        EXPECT_TRUE(readsIdentity(*rig.recorder, after.first, after.count, firstChannels(2)))
            << "the blocks before the locate stay readable";
    }
}

TEST(PluxOpRecorderRuns, theClockOffsetTakesTheOperatorsTimeOffset) {
    for (int64 latency : {0, 441, 1000}) {
        SCOPED_TRACE(latency);
        RigSetup setup;
        setup.sampleRate = 44100;
        RecorderRig rig(setup);
        rig.recorder->updateLatency(latency);
        RecorderRig::timer()->setStartTime(rig.systemTime * 1e-9, 0.0);
        rig.runBlocks(4);
        int64 offset = 0;
        ASSERT_TRUE(rig.recorder->getClockOffset(offset));
        const int64 latestStart = rig.nextEnd() - 2 * rig.block();
        EXPECT_EQ(offset, latestStart - (RecorderRig::timer()->getPosition() + latency));
    }
}

// --- reading ---

TEST(PluxOpRecorderRead, answersTheRingsReachAndNothingBeyond) {
    // 2 x 64 + 4500 = 4628 frames; 230 blocks wrap the ring three times.
    RecorderRig rig;
    rig.runBlocks(230);
    const int32 b = rig.block();
    const int32 length = rig.recorder->getRingLength();
    const RecordedRange range = recordedRangeOf(*rig.recorder);
    ASSERT_TRUE(range.ok);
    const int64 end = range.first + range.count;
    ASSERT_EQ(range.first, end - length + 2 * b);
    // The ring frame of the newest position is end - 1 modulo the length (the run began at 0).
    const int64 wrapPosition = end - end % length;
    ASSERT_GT(wrapPosition - 10, end - length + b);

    struct Case {
        const char* name;
        int64 position;
        int32 frames;
        bool readable;
    };
    const Case cases[] = {
        {"the oldest frames of the range", range.first, 100, true},
        {"the whole range", range.first, range.count, true},
        {"the newest block", end - b, b, true},
        {"across the wrap point", wrapPosition - 10, 20, true},
        {"one block behind the range", end - length + b, b, true},
        {"no frames at the newest end", end, 0, true},
        {"no frames beyond the newest frame", end + 1000, 0, false},
        {"no frames before the ring's reach", end - length - 10, 0, false},
        {"beyond the newest frame", end - b + 1, b, false},
        {"a position at the end of the number range", std::numeric_limits<int64>::max() - 5, 10, false},
        {"the block that may be being written over", end - length, b, false},
        {"more than a ring length back", end - length - 10, 5, false},
        {"a negative position", -100, 10, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.readable) {
            EXPECT_TRUE(readsIdentity(*rig.recorder, c.position, c.frames, firstChannels(2)));
        } else {
            std::vector<float> samples(size_t(c.frames) * 2);
            EXPECT_FALSE(rig.recorder->readRecorded(c.position, c.frames, samples.data()));
        }
    }
}

// The parts a sink was given, copied; it may run blocks meanwhile or refuse.
class GatheringSink : public PluxOpRecorder::IRingSink {
public:
    bool take(const float* samples, int32 frames) override {
        ++parts;
        gathered.insert(gathered.end(), samples, samples + frames);
        if (rig && blocksDuringTake > 0) rig->runBlocks(blocksDuringTake);
        return !refuse;
    }
    RecorderRig* rig = nullptr;
    int32 blocksDuringTake = 0;
    bool refuse = false;
    int32 parts = 0;
    std::vector<float> gathered;
};

TEST(PluxOpRecorderRead, aOneChannelStretchIsGivenWhereItLiesOrNotAtAll) {
    using InPlace = PluxOpRecorder::InPlace;
    struct Case {
        const char* name;
        int32 channels;
        // Stretches from the range's start (or, when negative, that many frames before its end).
        int64 from;
        int32 frames;
        int32 blocksDuringTake;
        bool refuse;
        InPlace result;
        int32 parts;
    };
    // 2 x 64 + 4500 = 4628 frames; 230 blocks wrap the ring three times. "wrap" marks a stretch
    // over the ring's end, found below.
    constexpr int64 kWrap = std::numeric_limits<int64>::min();
    const Case cases[] = {
        {"the oldest frames", 1, 0, 100, 0, false, InPlace::kGiven, 1},
        {"across the ring's end, in two parts", 1, kWrap, 20, 0, false, InPlace::kGiven, 2},
        {"the newest block, one more written meanwhile", 1, -64, 64, 1, false, InPlace::kGiven, 1},
        {"the oldest frames, written over meanwhile", 1, 0, 100, 3, false, InPlace::kWrittenOver, 1},
        {"a sink that refuses", 1, kWrap, 20, 0, true, InPlace::kRefused, 1},
        {"beyond the newest frame", 1, -63, 64, 0, false, InPlace::kNotInPlace, 0},
        {"the block that may be being written over", 1, -4628, 64, 0, false, InPlace::kNotInPlace, 0},
        {"two channels are interleaved by a copy", 2, 0, 100, 0, false, InPlace::kNotInPlace, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RigSetup setup;
        setup.speakers = numberedSpeakers(c.channels);
        RecorderRig rig(setup);
        rig.runBlocks(230);
        const RecordedRange range = recordedRangeOf(*rig.recorder);
        ASSERT_TRUE(range.ok);
        const int64 end = range.first + range.count;
        const int32 length = rig.recorder->getRingLength();
        const int64 position = c.from == kWrap ? end - end % length - 10
                               : c.from < 0    ? end + c.from
                                               : range.first + c.from;
        std::vector<float> copied(size_t(c.frames) * size_t(c.channels));
        const bool readable = rig.recorder->readRecorded(position, c.frames, copied.data());
        GatheringSink sink;
        sink.rig = &rig;
        sink.blocksDuringTake = c.blocksDuringTake;
        sink.refuse = c.refuse;
        EXPECT_EQ(rig.recorder->giveRecordedInPlace(position, c.frames, sink), c.result);
        EXPECT_EQ(sink.parts, c.parts);
        // What was given in full is what a copy reads, the identity signal of the stretch.
        if (c.result == InPlace::kGiven) {
            ASSERT_TRUE(readable);
            EXPECT_EQ(sink.gathered, copied);
        }
    }
}

TEST(PluxOpRecorderRead, aChildReadsItsSpeakersThroughTheParentInTheParentsOrder) {
    struct Case {
        const char* name;
        std::vector<int32> childSpeakers; // in the order given to createChildBus
        std::vector<int32> parentChannels;
    };
    const Case cases[] = {
        {"L R of 5.1", {Speaker::kLeft, Speaker::kRight}, {0, 1}},
        {"Rs L come in the parent's order", {Speaker::kRightSurround, Speaker::kLeft}, {0, 5}},
        {"a speaker the parent lacks is left out", {Speaker::kCenter, Speaker::kTopMiddle}, {2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASpeakerArrangement speakers;
        for (int32 type : c.childSpeakers) speakers.appendSpeaker(type);
        RigSetup setup;
        setup.speakers = ASpeakerArrangement(ASpeakerArrangement::k51);
        setup.children.push_back(speakers);
        RecorderRig rig(setup);
        rig.runBlocks(10);
        PluxOpRecorderChild* child = rig.children.at(0);
        ASSERT_EQ(child->getOutputChannelCount(), int32(c.parentChannels.size()));
        EXPECT_FALSE(child->hasRingStorage());

        // The child's channels are the parent's buffers.
        ASpeakerArrangement* own = child->getOutputArrangement(0);
        for (int32 i = 0; i < child->getOutputChannelCount(); ++i) {
            const int32 index =
                rig.recorder->getOutputArrangement(0)->indexOfSpeaker(own->getSpeakerTypeAt(i));
            EXPECT_EQ(child->getOutputBuffers(0)[i], rig.recorder->getOutputBuffers(0)[index]);
        }

        const RecordedRange parentRange = recordedRangeOf(*rig.recorder);
        const RecordedRange childRange = recordedRangeOf(*child);
        ASSERT_TRUE(childRange.ok);
        EXPECT_EQ(childRange.first, parentRange.first);
        EXPECT_EQ(childRange.count, parentRange.count);
        EXPECT_TRUE(readsIdentity(*child, childRange.first, childRange.count, c.parentChannels));
    }
}

TEST(PluxOpRecorderRead, aBlockWithoutContributionsRecordsSilenceNotWhatTheBuffersHeld) {
    RigSetup setup;
    setup.withFeed = false;
    RecorderRig rig(setup);
    rig.runBlocks(3);
    float* const* buffers = rig.recorder->getOutputBuffers(0);
    ASSERT_NE(buffers, nullptr);
    fillIdentityBlock(buffers, 2, 12345, rig.block());
    rig.runBlocks(1);
    const int64 newest = rig.nextEnd() - 2 * rig.block();
    std::vector<float> samples(size_t(rig.block()) * 2, 1.0f);
    ASSERT_TRUE(rig.recorder->readRecorded(newest, rig.block(), samples.data()));
    for (float sample : samples) ASSERT_EQ(sample, 0.0f);
}

// --- the disk side against the audio thread ---

// A slow disk side copies the oldest stretch of the range while the audio thread writes on as fast
// as it can, so the copy is overtaken again and again. Every read must then either deliver
// exactly the recorded frames or fail as an overrun: a read that succeeds with samples of a later
// block is the fault.
TEST(PluxOpRecorderRace, aSlowReaderGetsTheRecordedFramesOrAnOverrunNeverOverwrittenOnes) {
    RigSetup setup;
    setup.speakers = numberedSpeakers(8);
    setup.sampleRate = 48000;
    RecorderRig rig(setup);
    rig.startAudioThread(0);

    std::vector<float> samples(size_t(rig.recorder->getRingLength()) * 8);
    int32 overruns = 0;
    int32 exactReads = 0;
    std::string wrong;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (overruns < 10 && wrong.empty() && std::chrono::steady_clock::now() < deadline) {
        const RecordedRange range = recordedRangeOf(*rig.recorder);
        if (!range.ok || range.count < rig.block()) {
            std::this_thread::yield();
            continue;
        }
        // The newest block is far from the writer; the oldest stretch lies in its way.
        for (const auto& [position, frames] :
             {std::pair<int64, int32>{range.first + range.count - rig.block(), rig.block()},
              std::pair<int64, int32>{range.first, range.count}}) {
            if (!rig.recorder->readRecorded(position, frames, samples.data())) {
                ++overruns;
                continue;
            }
            IdentityTakeCheck check(8, position);
            check.feed(samples.data(), frames);
            check.finish();
            if (check.isClean()) {
                ++exactReads;
            } else {
                wrong = check.describe();
            }
        }
    }
    rig.stopAudioThread();
    EXPECT_TRUE(wrong.empty()) << "a read reported success with overwritten samples:\n" << wrong;
    EXPECT_GT(overruns, 0) << "the audio thread never overtook the reader";
    EXPECT_GT(exactReads, 0);
}

// The disk side keeps asking while the engine changes its set-up (a reader sees the range fail
// until the first block after the change). A change zeroes, frees or reallocates the ring under
// the reader: every read must then either deliver exactly the recorded frames or fail, and never
// touch storage that is gone.
TEST(PluxOpRecorderRace, aReaderDuringASetupChangeGetsTheRecordedFramesOrFalse) {
    struct Case {
        const char* name;
        void (*change)(RecorderRig&);
    };
    const Case cases[] = {
        {"a set-up pass zeroes the ring", [](RecorderRig& rig) { rig.setUpAgain(); }},
        {"inactive and active again frees and allocates it",
         [](RecorderRig& rig) {
             rig.root.suspend();
             rig.recorder->setActive(false);
             rig.recorder->setActive(true);
             rig.root.resume();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RigSetup setup;
        setup.speakers = numberedSpeakers(8);
        setup.sampleRate = 48000; // a ring of several megabytes
        RecorderRig rig(setup);
        rig.runBlocks(8);

        std::atomic<bool> stop{false};
        std::atomic<bool> failed{false};
        std::atomic<int64> attempts{0};
        int32 exactReads = 0;
        std::string wrong;
        std::thread disk([&] {
            std::vector<float> samples(size_t(8) * 8 * rig.block());
            for (; !stop.load(std::memory_order_acquire); attempts.fetch_add(1, std::memory_order_release)) {
                const RecordedRange range = recordedRangeOf(*rig.recorder);
                if (!range.ok || range.count <= 0 || range.count > 8 * rig.block()) continue;
                if (!rig.recorder->readRecorded(range.first, range.count, samples.data())) continue;
                IdentityTakeCheck check(8, range.first);
                check.feed(samples.data(), range.count);
                check.finish();
                if (check.isClean()) {
                    ++exactReads;
                    continue;
                }
                wrong = check.describe();
                failed.store(true, std::memory_order_release);
                return;
            }
        });
        // Between two changes the reader gets its turns; during a change it reads on.
        const auto waitForReads = [&] {
            const int64 from = attempts.load(std::memory_order_acquire);
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
            while (attempts.load(std::memory_order_acquire) < from + 3 &&
                   !failed.load(std::memory_order_acquire) && std::chrono::steady_clock::now() < deadline)
                std::this_thread::yield();
        };
        waitForReads();
        for (int32 pass = 0; pass < 60 && !failed.load(std::memory_order_acquire); ++pass) {
            c.change(rig);
            rig.runBlocks(8);
            waitForReads();
        }
        stop.store(true, std::memory_order_release);
        disk.join();
        EXPECT_TRUE(wrong.empty()) << "a read reported success with samples that were not recorded:\n"
                                   << wrong;
        EXPECT_GT(exactReads, 0) << "the reader never read";
    }
}

// --- takes on disk ---

TEST(PluxOpRecorderTake, aDiskThreadWritesAWholeTakeAndAnInjectedDropShowsAsExactlyItsGap) {
    struct Case {
        const char* name;
        int64 dropBlock; // the block whose frames the device loses, or -1
    };
    const Case cases[] = {{"a whole take", -1}, {"a dropped block", 150}};
    constexpr int32 kChannels = 8;
    constexpr int32 kRate = 48000;
    constexpr int64 kFrames = 40000;
    TempFolder folder("recordertake");
    ASSERT_TRUE(folder.ok());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RigSetup setup;
        setup.speakers = numberedSpeakers(kChannels);
        setup.sampleRate = kRate;
        RecorderRig rig(setup);
        const int32 b = rig.block();
        if (c.dropBlock >= 0) rig.feed->dropBlockAt(c.dropBlock * b);
        const std::string path = folder.nativeOf(std::string(c.name) + ".wav");
        // About five times realtime.
        const RecorderTake take = recordTake(rig, path, kFrames, 250);
        EXPECT_FALSE(take.overrun);
        ASSERT_EQ(take.frames, kFrames);
        EXPECT_EQ(take.startPosition, b) << "the take begins with the run's first readable block";
        const IdentityTakeCheck check = checkTakeFile(path, take, kRate);
        if (c.dropBlock < 0) {
            EXPECT_TRUE(check.isClean()) << check.describe();
            continue;
        }
        for (int32 channel = 0; channel < kChannels; ++channel) {
            SCOPED_TRACE(channel);
            const IdentityTakeCheck::Checker::Report& report = check.report(channel);
            EXPECT_EQ(report.faults, 1) << check.describe();
            EXPECT_EQ(report.fault, IdentityTakeCheck::Checker::Fault::kGap);
            EXPECT_EQ(report.position, c.dropBlock * b - take.startPosition);
            EXPECT_EQ(report.foundFrame - report.expectedFrame, b);
        }
    }
}

TEST(PluxOpRecorderTake, aDiskStallEndsTheTakeCleanlyWithWhatWasCaptured) {
    constexpr int32 kChannels = 4;
    constexpr int32 kRate = 48000;
    RigSetup setup;
    setup.speakers = numberedSpeakers(kChannels);
    setup.sampleRate = kRate;
    RecorderRig rig(setup);
    TempFolder folder("recorderstall");
    ASSERT_TRUE(folder.ok());
    const std::string path = folder.nativeOf("stalled.wav");
    // The audio thread runs at a few times realtime, so that only the stall, not a disk thread
    // that a loaded machine schedules late, lets it overtake the reader.
    const RecorderTake take = recordTake(rig, path, 1000000, 500, 10000);
    EXPECT_TRUE(take.overrun) << "the recording side is told";
    EXPECT_GE(take.frames, 10000);
    const IdentityTakeCheck check = checkTakeFile(path, take, kRate);
    EXPECT_TRUE(check.isClean()) << check.describe();
}

// --- takes across engine changes ---

namespace {

// A take reading a recorder's ring: at each notice it reads what the ring still holds, as a take
// that writes what it can and splits there.
class NoticedTake : public PluxOpRecorder::ITakeReader {
public:
    void ringWillChange(PluxOpRecorder& recorder) override {
        ++notices;
        const RecordedRange range = recordedRangeOf(recorder);
        readable = range.ok && readsIdentity(recorder, range.first, range.count, firstChannels(2));
        lastRange = range;
    }

    int32 notices = 0;
    bool readable = false;
    RecordedRange lastRange;
};

} // namespace

// Before a change of geometry the takes reading the ring are told while all of it can still be
// read; a set-up that changes nothing tells nobody. A take that ended is told nothing.
TEST(PluxOpRecorderTakes, aTakeIsToldBeforeTheRingChangesWhileItCanStillReadIt) {
    struct Case {
        const char* name;
        void (*change)(RecorderRig&);
        int32 notices;
    };
    const Case cases[] = {
        {"the same configuration", [](RecorderRig& rig) { rig.setUpAgain(); }, 0},
        {"a new block size",
         [](RecorderRig& rig) {
             rig.device.blockSize = 128;
             rig.setUpAgain();
         },
         1},
        {"a new sample rate",
         [](RecorderRig& rig) {
             rig.device.sampleRate = 2000.0;
             rig.setUpAgain();
         },
         1},
        {"more channels", giveFourChannels, 1},
        {"inactive",
         [](RecorderRig& rig) {
             rig.root.suspend();
             rig.recorder->setActive(false);
             rig.root.resume();
         },
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecorderRig rig;
        NoticedTake take;
        NoticedTake ended;
        rig.recorder->addTakeReader(&take);
        rig.recorder->addTakeReader(&take);
        rig.recorder->addTakeReader(&ended);
        rig.recorder->removeTakeReader(&ended);
        EXPECT_EQ(rig.recorder->countTakeReaders(), 1);
        rig.runBlocks(40);
        const RecordedRange before = recordedRangeOf(*rig.recorder);
        c.change(rig);
        EXPECT_EQ(take.notices, c.notices);
        EXPECT_EQ(ended.notices, 0);
        if (c.notices > 0) {
            EXPECT_TRUE(take.readable) << "everything recorded is still readable at the notice";
            EXPECT_EQ(take.lastRange.first, before.first);
            EXPECT_EQ(take.lastRange.count, before.count);
        }
        rig.recorder->removeTakeReader(&take);
    }
}

// A new pre-record time alone would reallocate the ring under a running take: it waits until the
// last take reading the ring has ended, and then takes effect.
TEST(PluxOpRecorderTakes, aNewPreRecordTimeWaitsUntilNoTakeReadsTheRing) {
    RigSetup setup;
    setup.children = {numberedSpeakers(2)};
    RecorderRig rig(setup);
    NoticedTake first;
    NoticedTake second;
    // A child's takes read the parent's ring.
    rig.children.at(0)->addTakeReader(&first);
    rig.recorder->addTakeReader(&second);
    EXPECT_EQ(rig.recorder->countTakeReaders(), 2);
    rig.runBlocks(40);
    const RecordedRange before = recordedRangeOf(*rig.recorder);

    rig.deck.seconds = 6.0;
    rig.setUpAgain();
    EXPECT_EQ(rig.recorder->getRingLength(), 4628) << "the ring stays while takes read it";
    EXPECT_TRUE(rig.recorder->isRingLengthPending());
    EXPECT_EQ(first.notices + second.notices, 0);
    const RecordedRange kept = recordedRangeOf(*rig.recorder);
    EXPECT_EQ(kept.first, before.first);
    rig.runBlocks(3);
    EXPECT_TRUE(readsIdentity(*rig.recorder, recordedRangeOf(*rig.recorder).first,
                              recordedRangeOf(*rig.recorder).count, firstChannels(2)));

    rig.recorder->removeTakeReader(&second);
    EXPECT_EQ(rig.recorder->getRingLength(), 4628) << "one take still reads";
    rig.children.at(0)->removeTakeReader(&first);
    EXPECT_EQ(rig.recorder->getRingLength(), 6628) << "the last take's end applies the time";
    EXPECT_FALSE(rig.recorder->isRingLengthPending());
    EXPECT_EQ(first.notices, 0) << "a take that ended is not told";
    EXPECT_TRUE(rig.root.isSuspended()) << "the change happened with processing stopped";
    rig.root.applyPendingResumes();
    EXPECT_FALSE(rig.root.isSuspended());
    rig.runBlocks(5);
    EXPECT_TRUE(recordedRangeOf(*rig.recorder).ok);
}
