#include "sequencer/audio/device/pluxdeck.h"
#include "sequencer/audio/files/wave/largeaudiofiles.h"
#include "sequencer/audio/graph/tree/imultitrackdeviceside.h"
#include "sequencer/audio/record/pluxrecorder.h"
#include "sequencer/audio/record/pluxtakejournal.h"
#include "sequencer/model/project/imixerchannel.h"
#include "tests/audio/record/recordfakes.h"
#include "tests/mixer/engine/channels/audiochanneltesting.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <fstream>
#include <iterator>
#include <thread>

#include <sys/stat.h>

namespace {

// An audio device that offers only its pre-record time.
class PreRecordDevice : public IMultitrackDeviceSide {
public:
    explicit PreRecordDevice(double seconds) : seconds(seconds), previous(multitrackDeviceSide()) {
        setMultitrackDeviceSide(this);
    }
    ~PreRecordDevice() override { setMultitrackDeviceSide(previous); }
    double getPreRecordSeconds() override { return seconds; }

private:
    double seconds;
    IMultitrackDeviceSide* previous;
};

struct PreRecordCase {
    double preRecord;   // the device's setting, seconds
    int64 ringFirst;    // the oldest frame the ring still holds
    double takenOffset; // the pre-record the take got, seconds
};

} // namespace

// The pre-record is taken from what the ring still holds before the start: all of it when the
// ring reaches back far enough, else what is there. The take's offset tells what was taken.
TEST_F(AudioChannelRecordingTest, PreRecordTakesWhatTheRingHoldsBeforeTheStart) {
    const PreRecordCase cases[] = {
        {1.0, 0, 1.0},
        {5.0, 0, 3.0},
        {5.0, 44100, 2.0},
        {0.0, 0, 0.0},
    };
    for (const PreRecordCase& c : cases) {
        SCOPED_TRACE(c.preRecord);
        PreRecordDevice device(c.preRecord);
        collector.takes.clear();
        collector.shifts.clear();
        ring->first = c.ringFirst;
        ring->count = static_cast<int32>(154350 - c.ringFirst);
        start(3.0);
        channel->writeRecordedAudio();
        idle();
        ASSERT_EQ(collector.takes.size(), 1u);
        EXPECT_NEAR(collector.takes[0]->getOffset(), c.takenOffset, 1e-9);
        EXPECT_NEAR(collector.shiftSum(), c.takenOffset, 1e-9);
        EXPECT_NEAR(channel->getFileStartTime(), 3.0 - c.takenOffset, 1e-9);
        const std::string path = filePath();
        const int64 firstPosition = static_cast<int64>((3.0 - c.takenOffset) * kRate + 0.5);
        channel->requestStop(3.1);
        channel->stopRecording(3.1);
        const std::vector<float> samples = readFloatTake(path);
        ASSERT_FALSE(samples.empty());
        EXPECT_EQ(samples[0], scriptedSample(firstPosition, 0));
    }
}

TEST_F(AudioChannelRecordingTest, TakeHoldsTheStreamFromItsStartUpToTheStop) {
    ring->count = 3000;
    start(0.0);
    writeAll();
    EXPECT_EQ(channel->getRecordedFrames(), 3000);
    const std::string path = filePath();
    // The stop between two frames ends the file at the next one.
    channel->requestStop(3500.5 / kRate);
    ring->count = 5000;
    channel->stopRecording(3500.5 / kRate);
    expectStreamFrames(readFloatTake(path), 0, 3501);
    ASSERT_EQ(collector.finished.size(), 1u);
    EXPECT_DOUBLE_EQ(collector.finished[0].end, 3500.5 / kRate);
    EXPECT_EQ(collector.framesHeard, 3501);
    EXPECT_FALSE(channel->isRecording());
}

TEST_F(AudioChannelRecordingTest, TakeWithoutFramesLeavesNoFile) {
    ring->hasRange = false;
    start(0.0);
    const std::string path = filePath();
    ASSERT_FALSE(path.empty());
    EXPECT_FALSE(channel->writeRecordedAudio());
    channel->stopRecording(1.0);
    FILE* left = std::fopen(path.c_str(), "rb");
    EXPECT_EQ(left, nullptr) << path << " is still there";
    if (left) std::fclose(left);
}

// An overrun (the frames to write were overwritten) always ends the take with an error and the
// message, also when a stop is pending: a silent abort would leave the user guessing.
TEST_F(AudioChannelRecordingTest, OverrunIsReportedWithOrWithoutAPendingStop) {
    for (const bool stopPending : {false, true}) {
        SCOPED_TRACE(stopPending ? "stop pending" : "no stop");
        ring->first = 0;
        ring->count = 1000;
        start(0.0);
        writeAll();
        if (stopPending) channel->requestStop(10.0);
        // The ring moved on past frames never written.
        ring->first = 5000;
        ring->count = 1000;
        EXPECT_FALSE(channel->writeRecordedAudio());
        EXPECT_NE(channel->getAudioFlags() & PLUXAudioChannel::kRecordError, 0u);
        EXPECT_EQ(channel->getLastRecordError(), String(PLUXRecorder::kTooManyTracksText));
        channel->stopRecording(10.0);
    }
}

// A mono take of 32-bit float samples writes straight from the ring. Frames the audio thread
// wrote over while they went to the file must leave it again: the take ends as an overrun, on
// the frames written before.
TEST_F(AudioChannelRecordingTest, FramesWrittenOverWhileWrittenFromTheRingLeaveTheFile) {
    struct Case {
        const char* name;
        bool writtenOver;
        int64 framesKept;
        bool error;
    };
    const Case cases[] = {
        {"given whole", false, 3000, false},
        {"written over meanwhile", true, 1000, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* deck = new PluxDeck;
        deck->setRecordBitDepth(32);
        ring->first = 0;
        ring->count = 1000;
        ring->inPlace = true;
        ring->writtenOver = false;
        ring->givenStretches = 0;
        start(0.0);
        writeAll();
        ring->count = 3000;
        ring->writtenOver = c.writtenOver;
        writeAll();
        EXPECT_GE(ring->givenStretches, 2) << "the frames did not come straight from the ring";
        EXPECT_EQ(channel->getRecordedFrames(), c.framesKept);
        EXPECT_EQ((channel->getAudioFlags() & PLUXAudioChannel::kRecordError) != 0, c.error);
        if (c.error) {
            EXPECT_EQ(channel->getLastRecordError(), String(PLUXRecorder::kTooManyTracksText));
        }
        const std::string path = filePath();
        channel->requestStop(10.0);
        channel->stopRecording(10.0);
        deck->release();
        expectStreamFrames(readFloatTake(path), 0, c.framesKept);
        ring->inPlace = false;
    }
}

TEST_F(AudioChannelRecordingTest, FailedRingReadIsAnOverrun) {
    ring->count = 1000;
    start(0.0);
    ring->failReads = true;
    EXPECT_FALSE(channel->writeRecordedAudio());
    EXPECT_EQ(channel->getLastRecordError(), String(PLUXRecorder::kTooManyTracksText));
    channel->stopRecording(1.0);
}

// A driver that stops keeps the ring's last stamps: the range never goes away. Once everything
// captured is written, the take fails with the driver message and ends at its last frame.
TEST_F(AudioChannelRecordingTest, LostDriverEndsTheTakeAtItsLastCapturedFrame) {
    root->applyPendingResumes();
    while (root->isSuspended()) root->resume();
    ring->count = 2000;
    start(0.0);
    writeAll();
    driver.running = false;
    EXPECT_FALSE(channel->writeRecordedAudio());
    EXPECT_NE(channel->getAudioFlags() & PLUXAudioChannel::kRecordError, 0u);
    EXPECT_EQ(channel->getLastRecordError(), String(PLUXRecorder::kDriverNotRunningText));
    // The stop comes later, when the transport noticed.
    channel->requestStop(30.0);
    channel->waitForRecordedData(30.0);
    const std::string path = filePath();
    channel->stopRecording(30.0);
    root->suspend();
    ASSERT_EQ(collector.finished.size(), 1u);
    EXPECT_DOUBLE_EQ(collector.finished[0].end, 2000 / kRate);
    expectStreamFrames(readFloatTake(path), 0, 2000);
}

// While the file holds no frame its place is worked out again on every write; the collector
// adds up what it is told, so it must hear only the changes.
TEST_F(AudioChannelRecordingTest, CollectorHearsOnlyChangesOfTheFileOffset) {
    // The start lies before what the ring still holds: the file begins at the ring's first
    // frame, after the start.
    ring->first = 4410;
    ring->count = 1000;
    start(0.0);
    // A stop before the first frame: nothing is written, the place is fixed again each time
    // and told at every idle step.
    channel->requestStop(0.0);
    for (int32 pass = 0; pass < 3; ++pass) {
        EXPECT_FALSE(channel->writeRecordedAudio());
        idle();
    }
    ASSERT_EQ(collector.takes.size(), 1u);
    EXPECT_DOUBLE_EQ(collector.takes[0]->getOffset(), -0.1);
    EXPECT_DOUBLE_EQ(collector.shiftSum(), -0.1);
    channel->stopRecording(0.0);
}

// Positions the engine did not capture (suspended while the driver ran on, lost blocks) are
// written as silence of their length, so the file keeps its place on the timeline.
TEST_F(AudioChannelRecordingTest, UncapturedStretchBecomesSilenceOfItsLength) {
    ring->count = 1000;
    start(0.0);
    writeAll();
    ring->gapStart = 1000;
    ring->gapEnd = 1500;
    ring->first = 1500;
    ring->count = 500;
    writeAll();
    EXPECT_EQ(channel->getAudioFlags() & PLUXAudioChannel::kRecordError, 0u);
    const std::string path = filePath();
    channel->requestStop(2000 / kRate);
    channel->stopRecording(2000 / kRate);
    const std::vector<float> samples = readFloatTake(path);
    ASSERT_EQ(samples.size(), 2000u);
    for (int64 f = 0; f < 2000; ++f) {
        const float expected = f >= 1000 && f < 1500 ? 0.f : scriptedSample(f, 0);
        if (samples[size_t(f)] != expected) {
            ADD_FAILURE() << "frame " << f;
            break;
        }
    }
}

// Before the ring's geometry changes the take writes what it can still read and goes on in a
// new file from exactly the next frame: no frame lost, none twice.
TEST_F(AudioChannelRecordingTest, RingChangeSplitsTheTakeAtTheLastReadableFrame) {
    ring->count = 1500;
    start(0.0);
    channel->writeRecordedAudio();
    const std::string firstPath = filePath();
    channel->prepareForRingChange();
    ASSERT_TRUE(channel->isRecording());
    const std::string secondPath = filePath();
    ASSERT_NE(firstPath, secondPath);
    ASSERT_EQ(collector.finished.size(), 1u);
    EXPECT_DOUBLE_EQ(collector.finished[0].end, 1500 / kRate);
    // The new ring goes on from the next position.
    ring->first = 1500;
    ring->count = 700;
    writeAll();
    channel->requestStop(2200 / kRate);
    channel->stopRecording(2200 / kRate);
    expectStreamFrames(readFloatTake(firstPath), 0, 1500);
    expectStreamFrames(readFloatTake(secondPath), 1500, 700);
}

// The new ring may begin after the split (blocks the engine did not run while it was set up
// anew): the new file still begins at the split frame, with silence up to the ring's first
// frame, so that the take keeps its length and its place on the timeline.
TEST_F(AudioChannelRecordingTest, RingBeginningAfterTheSplitLeadsTheNewFileWithSilence) {
    ring->count = 1500;
    start(0.0);
    channel->writeRecordedAudio();
    channel->prepareForRingChange();
    ASSERT_TRUE(channel->isRecording());
    const std::string secondPath = filePath();
    ring->first = 1800;
    ring->count = 400;
    writeAll();
    EXPECT_EQ(channel->getAudioFlags() & PLUXAudioChannel::kRecordError, 0u);
    channel->requestStop(2200 / kRate);
    channel->stopRecording(2200 / kRate);
    const std::vector<float> samples = readFloatTake(secondPath);
    ASSERT_EQ(samples.size(), 700u);
    for (int64 f = 0; f < 700; ++f) {
        const float expected = f < 300 ? 0.f : scriptedSample(1500 + f, 0);
        if (samples[size_t(f)] != expected) {
            ADD_FAILURE() << "frame " << f;
            break;
        }
    }
    ASSERT_EQ(collector.finished.size(), 2u);
    EXPECT_DOUBLE_EQ(collector.finished[1].start, 1500 / kRate);
    EXPECT_DOUBLE_EQ(collector.finished[1].offset, 0.0);
}

TEST_F(AudioChannelRecordingTest, SplitFileStartsAtTheSplitFrameWithoutPreRecord) {
    ring->count = 2000;
    start(0.0);
    channel->writeRecordedAudio();
    const std::string firstPath = filePath();
    ring->count = 4000;
    // Between two frames, nearer the later one: the first file ends there and the second
    // begins with exactly that frame.
    channel->splitRecording(2500.6 / kRate);
    const std::string secondPath = filePath();
    ASSERT_NE(firstPath, secondPath);
    writeAll();
    channel->requestStop(4000 / kRate);
    channel->stopRecording(4000 / kRate);
    expectStreamFrames(readFloatTake(firstPath), 0, 2501);
    expectStreamFrames(readFloatTake(secondPath), 2501, 1499);
    ASSERT_EQ(collector.finished.size(), 2u);
    EXPECT_DOUBLE_EQ(collector.finished[1].offset, 0.0);
}

// The file never grows past its format's limit (4 GiB of RIFF without permission for larger
// files, lowered here): the frames wait in the ring, and the file reports itself nearly full.
TEST_F(AudioChannelRecordingTest, WriterStopsAtTheFileLimit) {
    setLargeAudioFilesEnabled(false);
    setWaveSwitchPointForTesting(3 * 250000);
    ring->count = 65536 * 4;
    start(0.0);
    writeAll();
    const int64 written = channel->getRecordedFrames();
    EXPECT_GT(written, PLUXAudioChannel::kNearlyFullFrames);
    EXPECT_LT(written, 250000);
    EXPECT_TRUE(channel->isRecordFileNearlyFull());
    double limitTime = 0;
    ASSERT_TRUE(channel->getRecordFileLimitTime(limitTime));
    EXPECT_NEAR(limitTime, written / kRate, 1.0 / kRate);
    EXPECT_EQ(channel->getAudioFlags() & PLUXAudioChannel::kRecordError, 0u);
    channel->stopRecording(10.0);
    setWaveSwitchPointForTesting(0);
}

TEST_F(AudioChannelRecordingTest, FileWithoutLimitIsNeverNearlyFull) {
    ring->count = 1000;
    start(0.0);
    writeAll();
    setLargeAudioFilesEnabled(true);
    EXPECT_FALSE(channel->isRecordFileNearlyFull());
    double limitTime = 0;
    EXPECT_FALSE(channel->getRecordFileLimitTime(limitTime));
    setLargeAudioFilesEnabled(false);
    channel->stopRecording(1.0);
}

TEST_F(AudioChannelRecordingTest, StartIsRefusedWhenTheBusNoLongerMatchesTheFile) {
    ring->setChannels(2);
    ring->count = 100;
    ASSERT_TRUE(channel->prepareRecordFile());
    // The same bus changes to one channel: the prepared stereo file no longer fits.
    ring->setChannels(1);
    EXPECT_FALSE(channel->startRecording(0.0, nullptr));
    EXPECT_FALSE(channel->isRecording());
    EXPECT_TRUE(collector.takes.empty());
    EXPECT_TRUE(channel->discardRecordFile(false));
}

TEST_F(AudioChannelRecordingTest, RefusedTakeRecordsNothing) {
    collector.refuse = true;
    ring->count = 100;
    ASSERT_TRUE(channel->prepareRecordFile());
    EXPECT_FALSE(channel->startRecording(0.0, nullptr));
    EXPECT_NE(channel->getAudioFlags() & PLUXAudioChannel::kRecordError, 0u);
    EXPECT_FALSE(channel->writeRecordedAudio());
    EXPECT_TRUE(channel->discardRecordFile(false));
}

TEST_F(AudioChannelRecordingTest, PreparedFileIsDiscardedOnlyWhenNotRecordingOrForced) {
    ring->count = 100;
    start(0.0);
    EXPECT_FALSE(channel->discardRecordFile(false));
    EXPECT_TRUE(channel->hasRecordFile());
    channel->stopRecording(0.0);
    ASSERT_TRUE(channel->prepareRecordFile());
    const std::string path = filePath();
    EXPECT_TRUE(channel->discardRecordFile(false));
    EXPECT_FALSE(channel->hasRecordFile());
    FILE* left = std::fopen(path.c_str(), "rb");
    EXPECT_EQ(left, nullptr);
    if (left) std::fclose(left);
}

// A take cut off by a crash keeps what was synced: the header on disk declares the frames
// written up to the sync, while the file is still being recorded.
TEST_F(AudioChannelRecordingTest, SyncedHeaderDeclaresTheFramesWrittenSoFar) {
    ring->count = 5000;
    start(0.0);
    writeAll();
    const std::string path = filePath();
    ASSERT_TRUE(channel->syncRecordFile());
    const String text = FNFileSystem::fromNativePath(path.c_str());
    FNPath onDisk(text.text16(), FPath::kFile);
    auto* reader = new AudioFile(&onDisk, false);
    EXPECT_EQ(reader->getFrameCount(), 5000);
    reader->release();
    channel->requestStop(5000 / kRate);
    channel->stopRecording(5000 / kRate);
}

// The preloader's batched writes leave fewer new frames than a batch in the ring while the
// engine captures and nothing asks for them; a full batch, a stop, a stopped driver, a suspended
// engine and a plain write take them at once.
TEST_F(AudioChannelRecordingTest, BatchedWritesWaitForABatchUnlessSomethingAsksForTheRest) {
    root->applyPendingResumes();
    while (root->isSuspended()) root->resume();
    const int64 batch = PLUXAudioChannel::batchWriteFramesAt(kRate);
    ASSERT_LE(double(batch) / kRate, PLUXAudioChannel::kBatchWriteSeconds) << "0.17 s at most at 44.1 kHz";
    struct Case {
        const char* name;
        int32 held;
        // 0 nothing, 1 a stop set, 2 the driver stopped, 3 a plain write instead, 4 the engine
        // suspended
        int32 asks;
        int64 written;
    };
    const Case cases[] = {
        {"less than a batch waits", int32(batch - 1), 0, 0},
        {"a batch goes", int32(batch), 0, batch},
        {"a stop takes the rest", 100, 1, 100},
        {"a stopped driver takes the rest", 100, 2, 100},
        {"a plain write takes the rest", 100, 3, 100},
        {"a suspended engine takes the rest", 100, 4, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ring->first = 0;
        ring->count = c.held;
        driver.running = true;
        start(0.0);
        if (c.asks == 1) channel->requestStop(double(c.held) / kRate);
        if (c.asks == 2) driver.running = false;
        if (c.asks == 4) root->suspend();
        const bool wrote =
            c.asks == 3 ? channel->writeRecordedAudio() : channel->writeRecordedAudioInBatches();
        EXPECT_EQ(wrote, c.written > 0);
        EXPECT_EQ(channel->getRecordedFrames(), c.written);
        driver.running = true;
        channel->requestStop(double(c.held) / kRate);
        channel->stopRecording(double(c.held) / kRate);
        EXPECT_EQ(channel->getAudioFlags() & PLUXAudioChannel::kRecordError, 0u);
        while (root->isSuspended()) root->resume();
    }
    root->suspend();
}

// The stop's wait lets the writer thread go on (it holds no lock while it sleeps) and ends when
// the writer has written up to the stop.
TEST_F(AudioChannelRecordingTest, StopWaitEndsWhenTheWriterThreadReachesTheStop) {
    ring->count = 1000;
    start(0.0);
    // The file's place is fixed by a first write; the rest is the writer thread's.
    ASSERT_TRUE(channel->writeRecordedAudio());
    ring->count = 20000;
    const std::string path = filePath();
    // The stop is known before the writer thread can reach it: the ring already holds frames
    // past it, which a writer that ran first would put into the file.
    channel->requestStop(12000 / kRate);
    std::atomic<bool> done{false};
    std::thread writer([&] {
        while (!done.load(std::memory_order_acquire))
            if (!channel->writeRecordedAudio()) std::this_thread::yield();
    });
    channel->waitForRecordedData(12000 / kRate);
    const uint32 flags = channel->getAudioFlags();
    done.store(true, std::memory_order_release);
    writer.join();
    EXPECT_NE(flags & PLUXAudioChannel::kStopReached, 0u);
    channel->stopRecording(12000 / kRate);
    expectStreamFrames(readFloatTake(path), 0, 12000);
}

// A stop between two frames ends the file at the next one; a stop on a frame (however the time
// was computed) ends it at that frame, with no extra frame from rounding noise. Also after a
// million frames, where a fraction of a frame is still a fraction, not noise.
TEST_F(AudioChannelRecordingTest, StopEndsTheFileOnTheFrameAtOrAfterIt) {
    const struct {
        double stop;
        int64 frames;
    } cases[] = {
        {3500.5 / kRate, 3501},
        {3000.0 / kRate, 3000},
        {0.1, 4410},
        {0.3, 13230},
        {1.0 / 3.0, 14700},
        {1500000.3 / kRate, 1500001},
        {1500000.0 / kRate, 1500000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.frames);
        ring->count = static_cast<int32>(std::max<int64>(20000, c.frames + 1000));
        start(0.0);
        const std::string path = filePath();
        channel->requestStop(c.stop);
        channel->stopRecording(c.stop);
        EXPECT_EQ(static_cast<int64>(readFloatTake(path).size()), c.frames);
    }
}

namespace {

// A writer that gets only half of every write onto the disk, as a full disk does.
class HalfWriter : public AudioAccessor {
public:
    using AudioAccessor::AudioAccessor;
    int32 write(uint32 frames, const void* buffer, bool flush) override {
        return AudioAccessor::write(frames / 2, buffer, flush);
    }
};

} // namespace

TEST_F(AudioChannelRecordingTest, ShortWriteIsADiskWriteError) {
    const String text = FNFileSystem::fromNativePath(folder.nativeOf("supplied.wav").c_str());
    FNPath path(text.text16(), FPath::kFile);
    auto* file = new AudioFile(&path, true);
    file->setSampleRate(kRate);
    file->setChannelCount(1);
    file->setSampleSize(24);
    auto* writer = new HalfWriter(file->createDataStream(AudioFile::kWriterOpenMode), true, true);
    file->release();
    ASSERT_TRUE(writer->isValid());
    ring->count = 1000;
    ASSERT_TRUE(channel->startRecording(0.0, writer));
    writer->release();
    // A supplied file takes what arrives after its start.
    EXPECT_FALSE(channel->writeRecordedAudio());
    ring->count = 3000;
    EXPECT_FALSE(channel->writeRecordedAudio());
    EXPECT_NE(channel->getAudioFlags() & PLUXAudioChannel::kRecordError, 0u);
    EXPECT_EQ(channel->getLastRecordError(), String(PLUXRecorder::kDiskWriteErrorText));
    EXPECT_EQ(channel->getRecordedFrames(), 1000);
    channel->stopRecording(1.0);
}

// The take collector changes the project, so it hears from the main thread only: what the writer
// thread wrote reaches it at the next idle step (or at the stop), and frames the overview could
// not keep meanwhile arrive as silence, so the overview keeps the take's length.
TEST_F(AudioChannelRecordingTest, CollectorHearsOnlyFromTheMainThread) {
    PreRecordDevice device(1.0);
    ring->first = 0;
    const int64 frames = PLUXAudioChannel::kWriteChunkFrames * 5 + 1234;
    ring->count = static_cast<int32>(frames);
    start(2.0);
    std::thread writer([this] {
        while (channel->writeRecordedAudio()) {
        }
    });
    writer.join();
    EXPECT_EQ(collector.callsOffMainThread.load(), 0);
    EXPECT_TRUE(collector.shifts.empty());
    idle();
    EXPECT_NEAR(collector.shiftSum(), 1.0, 1e-9);
    channel->requestStop(frames / kRate);
    channel->stopRecording(frames / kRate);
    EXPECT_EQ(collector.callsOffMainThread.load(), 0);
    EXPECT_EQ(collector.framesHeard, frames - static_cast<int64>(kRate));
    ASSERT_EQ(collector.finished.size(), 1u);
    EXPECT_NEAR(collector.finished[0].offset, 1.0, 1e-9);
}

// The device's record file type decides what the file is, not only its extension: Broadcast Wave
// shares the Wave extension and differs by its "bext" chunk.
TEST_F(AudioChannelRecordingTest, RecordFileIsOfTheDevicesFileType) {
    const struct {
        int32 typeIndex;
        bool broadcast;
    } cases[] = {{0, false}, {1, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typeIndex);
        auto* deck = new PluxDeck;
        deck->setRecordFileTypeIndex(c.typeIndex, false);
        ring->count = 1000;
        start(0.0);
        writeAll();
        const std::string path = filePath();
        channel->requestStop(1000 / kRate);
        channel->stopRecording(1000 / kRate);
        deck->release();
        EXPECT_EQ(path.substr(path.size() - 4), ".wav");
        std::ifstream in(path, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        ASSERT_GT(bytes.size(), 12u);
        EXPECT_EQ(bytes.substr(0, 4), "RIFF");
        const size_t data = bytes.find("data");
        ASSERT_NE(data, std::string::npos);
        EXPECT_EQ(bytes.substr(0, data).find("bext") != std::string::npos, c.broadcast);
    }
}

namespace {

// A take owner that counts the "PostRecord" messages it is sent.
class PostRecordCounter : public CmObject {
public:
    int32 handleMessage(FMessage* message) override {
        if (message && message->isMessage("PostRecord")) ++count;
        return 1;
    }
    int32 count = 0;
};

} // namespace

// Every finished take, with frames or without, tells its owner, which then brings its frame count
// and state up to date.
TEST_F(AudioChannelRecordingTest, FinishedTakeTellsItsOwner) {
    PostRecordCounter owner;
    collector.takeOwner = &owner;
    for (const int32 frames : {1000, 0}) {
        SCOPED_TRACE(frames);
        owner.count = 0;
        ring->first = 0;
        ring->count = frames;
        ring->hasRange = frames > 0;
        start(0.0);
        writeAll();
        channel->requestStop(frames / kRate);
        channel->stopRecording(frames / kRate);
        EXPECT_EQ(owner.count, 1);
    }
    collector.takeOwner = nullptr;
}

// A channel that goes while it records ends its take at what it captured and keeps the file; the
// recorder drops what it still had queued for the channel, so it never reaches it afterwards.
TEST_F(AudioChannelRecordingTest, GoingChannelKeepsItsTakeAndLeavesNoRequest) {
    recordtest::FakeRecorderTransport transport;
    recordtest::FakeRecorderUI ui;
    auto* recorder = new PLUXRecorder;
    recorder->setTransport(&transport);
    recorder->setUI(&ui);
    ring->count = 1500;
    start(0.0);
    ASSERT_TRUE(channel->writeRecordedAudio());
    ring->count = 3000;
    const std::string path = filePath();
    // Record-enable goes off at 3000 frames; the stop waits for the group edit to end.
    transport.groupEdit = true;
    transport.editPosition = 3000 / kRate;
    channel->getValueById(IMixerChannel::kRecordEnableTag)->setValue(1);
    channel->getValueById(IMixerChannel::kRecordEnableTag)->plugSetValueEdited(0);
    ASSERT_EQ(recorder->countPendingRequests(), 1);
    channel->release();
    channel = nullptr;
    EXPECT_EQ(recorder->countPendingRequests(), 0);
    ASSERT_EQ(collector.finished.size(), 1u);
    expectStreamFrames(readFloatTake(path), 0, 3000);
    recorder->setTransport(nullptr);
    recorder->setUI(nullptr);
    recorder->release();
}

// The take journal lists a record file from its preparation until a finished take takes it over
// or it is deleted, so that after a crash the next run's repair deletes a prepared file that
// never received a frame.
TEST_F(AudioChannelRecordingTest, PreparedFileIsJournaledUntilATakeHasItOrItIsDeleted) {
    recordtest::FakeRecorderTransport transport;
    recordtest::FakeRecorderUI ui;
    auto* recorder = new PLUXRecorder;
    recorder->setTransport(&transport);
    recorder->setUI(&ui);
    PluxTakeJournal journal(folder.nativeOf(PluxTakeJournal::kJournalFileName));
    recorder->setTakeJournal(&journal);
    const auto listed = [&] {
        std::vector<std::string> files;
        journal.read(files);
        return files;
    };
    const auto exists = [](const std::string& path) {
        struct stat status;
        return ::stat(path.c_str(), &status) == 0;
    };
    using Files = std::vector<std::string>;

    ASSERT_TRUE(channel->prepareRecordFile());
    const std::string first = filePath();
    EXPECT_EQ(listed(), Files{first});
    ASSERT_TRUE(channel->renewRecordFile());
    const std::string renewed = filePath();
    ASSERT_TRUE(exists(renewed));
    EXPECT_EQ(listed(), Files{renewed});
    EXPECT_TRUE(channel->discardRecordFile(false));
    EXPECT_EQ(listed(), Files{});

    // A finished take keeps its file, which leaves the list.
    ring->count = 1000;
    start(0.0);
    const std::string take = filePath();
    writeAll();
    channel->stopRecording(1000 / kRate);
    EXPECT_TRUE(exists(take));
    EXPECT_EQ(listed(), Files{});

    // The next file is prepared, then the process goes: the journal stays as it is.
    ASSERT_TRUE(channel->prepareRecordFile());
    const std::string next = filePath();
    ASSERT_TRUE(exists(next));
    EXPECT_EQ(listed(), Files{next});
    recorder->setTakeJournal(nullptr);
    // While this process still writes the file, the repair neither reads nor deletes it.
    PluxTakeJournal afterCrash(journal.getPath());
    EXPECT_EQ(afterCrash.repair(), 0);
    EXPECT_TRUE(exists(next));
    EXPECT_EQ(listed(), Files{next});
    // The process that wrote it is gone: its file is on disk with no writer, as after a crash.
    std::string bytes;
    {
        std::ifstream in(next, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    EXPECT_TRUE(channel->discardRecordFile(false));
    {
        std::ofstream out(next, std::ios::binary);
        out << bytes;
    }
    EXPECT_EQ(afterCrash.repair(), 1);
    EXPECT_FALSE(exists(next));
    EXPECT_TRUE(exists(take));
    EXPECT_EQ(listed(), Files{});

    recorder->setTransport(nullptr);
    recorder->setUI(nullptr);
    recorder->release();
}
