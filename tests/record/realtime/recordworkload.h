// The recording road under the whole engine's load: sixteen mono tracks on four engine threads
// (the dummy's audio thread and three realtime slaves; eight on two under the sanitizers) record a
// take while the take before plays back, with the main thread switching input monitoring on and
// off track by track, a bus recorder's users coming and going, an export bus capturing a
// recorder bus for the export writer thread, a freeze player playing a freeze file the preloader
// streams for it, and a performance measurement whose report the main thread's idle writes.
//
// The realtime program (realtime/recordrealtime_test.cpp) counts the realtime threads' forbidden
// calls over `runWorkload`; test_record runs the same load, so that the sanitizer builds watch
// every thread it keeps busy.
#pragma once

#include "sequencer/audio/files/audiofile.h"
#include "sequencer/audio/graph/busses/pluxopexportbus.h"
#include "sequencer/audio/graph/channels/pluxprocessbus.h"
#include "sequencer/audio/graph/disk/pluxopfreezeplayer.h"
#include "sequencer/audio/graph/disk/pluxoprecorder.h"
#include "sequencer/audio/graph/scheduling/pluxperformance.h"
#include "sequencer/audio/graph/tree/pluxprocessroot.h"
#include "sequencer/audio/streams/aspeakerarrangement.h"
#include "sequencer/foundation/files/fnfilesystem.h"
#include "sequencer/foundation/files/fnpath.h"
#include "sequencer/foundation/modules/fprocessorinfo.h"
#include "sequencer/mixer/engine/channels/pluxaudiochannel.h"
#include "sequencer/model/project/mroot.h"
#include "tests/record/recordroadfixture.h"
#include "tests/support/floattake.h"
#include "tests/support/sanitizedbuild.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace recordroad {

// A mono 32-bit float Wave file of `frames` frames at 0.25.
inline bool writeFloatWave(const std::string& path, int32 rate, int32 frames) {
    const uint32 dataBytes = uint32(frames) * 4;
    auto le32 = [](std::string& out, uint32 v) {
        for (int32 i = 0; i < 4; ++i) out.push_back(char((v >> (8 * i)) & 0xff));
    };
    auto le16 = [](std::string& out, uint16 v) {
        out.push_back(char(v & 0xff));
        out.push_back(char(v >> 8));
    };
    std::string bytes = "RIFF";
    le32(bytes, 36 + dataBytes);
    bytes += "WAVEfmt ";
    le32(bytes, 16);
    le16(bytes, 3); // IEEE float
    le16(bytes, 1);
    le32(bytes, uint32(rate));
    le32(bytes, uint32(rate) * 4);
    le16(bytes, 4);
    le16(bytes, 32);
    bytes += "data";
    le32(bytes, dataBytes);
    const float value = 0.25f;
    for (int32 f = 0; f < frames; ++f) bytes.append(reinterpret_cast<const char*>(&value), sizeof value);
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && written;
}

// Counts the blocks and frames the export writer hands over (export writer thread).
class CountingExportWriter : public IExportBlockWriter {
public:
    bool write(int64, int64, float* const*, int32 frameCount, PluxOpExportBus*) override {
        blocks.fetch_add(1, std::memory_order_relaxed);
        frames.fetch_add(frameCount, std::memory_order_relaxed);
        return true;
    }
    std::atomic<int64> blocks{0};
    std::atomic<int64> frames{0};
};

class RecordWorkload : public RecordRoad {
protected:
    // The sanitizers run the engine several times slower: eight tracks on two engine threads, a
    // shorter take and a longer first one (its stop comes a quarter of it ahead).
    static constexpr int32 kThreads = kSanitizedBuild ? 2 : 4;
    static constexpr double kTakeSeconds = kSanitizedBuild ? 3.0 : 6.0;
    static constexpr double kFirstTakeSeconds = kSanitizedBuild ? 3.0 : 2.0;
    // Main-thread steps during the take, one every this many blocks.
    static constexpr int32 kStepBlocks = 16;
    // Engine seconds between the stop's announcement and its time (more where the main thread's
    // idle steps are slow).
    static constexpr double kStopLeadSeconds = kSanitizedBuild ? 1.0 : 0.5;

    RecordWorkload() {
        road.tracks = kSanitizedBuild ? 8 : 16;
        road.rate = 48000;
        road.block = 256;
        road.speed = 1;
        road.bits = 24;
        road.fileTypeIndex = 1;
        road.preRecordSeconds = 1.0;
    }
    void SetUp() override {
        RecordRoad::SetUp();
        if (HasFatalFailure()) return;
        setProcessorInfoForTests(kThreads, ~uint64(0));
        root->setMultiprocessing(true);
        ASSERT_TRUE(idleWhile([&] {
            return root->countThreads() != kThreads || root->getSuspendCount() != 0 ||
                   root->getPendingResumes() != 0;
        })) << "the engine does not run on "
            << kThreads << " threads";
    }
    void TearDown() override {
        endRunningTake();
        while (busRecorder && busRecorder->countUsers() > 0) busRecorder->removeUser();
        // The engine holds the player: it leaves the preloader before its unit goes.
        if (freezePlayer) freezePlayer->stopPlayback();
        freezePlayer = nullptr;
        if (root) {
            root->suspend();
            for (PluxProcessUnit* unit : extraUnits) root->removeChild(unit);
            root->scheduleResume();
            root->setMultiprocessing(false);
            root->applyPendingResumes();
        }
        extraUnits.clear();
        busRecorder = nullptr;
        exportBus = nullptr;
        PerformanceAnalyser::instance().setName(std::string("performance"));
        clearProcessorInfoForTests();
        RecordRoad::TearDown();
    }

    // Adds a unit to the running engine (the root holds it from then on).
    void addUnit(PluxProcessUnit* unit) {
        root->suspend();
        root->addChild(unit);
        unit->release();
        unit->markConnectPending();
        root->scheduleResume();
        extraUnits.push_back(unit);
    }

    // A first take on the project's tracks, which they play back from then on; the export bus,
    // the bus recorder, the freeze player and the measurement's report name.
    void prepareWorkload() {
        makeProject();
        if (HasFatalFailure()) return;
        const ASpeakerArrangement mono(ASpeakerArrangement::kMono);
        Take first;
        recordTake(kFirstTakeSeconds, first);
        if (HasFatalFailure()) return;
        project->deliverClosedMacros();

        // An export bus on the first track's recorder bus, served by the export writer.
        exportBus = new PluxOpExportBus(String("export"), PluxOpBus::kDefaultBus, &exportWriter);
        exportBus->setArrangements(mono, mono);
        exportBus->addSource(channels[0]->getRecorderBus());
        addUnit(new PluxProcessBus(String("export"), exportBus));

        // A bus recorder on the second track's recorder bus.
        busRecorder = new PluxProcessBusRecorder(String("bus recorder"));
        ASSERT_NE(busRecorder->getRecorder(), nullptr);
        busRecorder->getRecorder()->setArrangements(mono, mono);
        busRecorder->getRecorder()->addSource(channels[1]->getRecorderBus());
        addUnit(busRecorder);

        // A freeze player on a freeze file that reaches past the take.
        const std::string freezeFile = folder.nativeOf("freeze.wav");
        ASSERT_TRUE(writeFloatWave(freezeFile, road.rate, 60 * road.rate));
        const String text = FNFileSystem::fromNativePath(freezeFile.c_str());
        // The file keeps a reference on its path.
        auto* path = new FNPath(text.text16(), FPath::kFile);
        auto* file = new AudioFile(path, false);
        path->release();
        ASSERT_EQ(file->getChannelCount(), 1);
        freezePlayer = new PluxOpFreezePlayer(String("freeze"), file);
        file->release();
        freezePlayer->setArrangements(mono, mono);
        addUnit(new PluxProcessBus(String("freeze"), freezePlayer));
        ASSERT_TRUE(waitForSettledEngine());
        freezePlayer->setupPlayback();
        ASSERT_GT(freezePlayer->getCache().getChannelCount(), 0) << "the freeze player streams its file";

        // The measurement's report goes to the test's folder.
        PerformanceAnalyser::instance().setName(folder.nativeOf("measurement"));
        PerformanceAnalyser::instance().setFramesCount(200);
    }

    // The second take, with the main thread's changes every few blocks, then playback alone.
    void runWorkload() {
        PerformanceAnalyser& analyser = PerformanceAnalyser::instance();
        recordEnableAll();
        if (HasFatalFailure()) return;
        startTake(take);
        if (HasFatalFailure()) return;
        exportBus->setRange(int64(take.t1 * road.rate), int64((take.t1 + kTakeSeconds) * road.rate));
        const double t2 = take.t1 + kTakeSeconds + 0.3 / road.rate;
        const int64 lastStep = int64((t2 - kStopLeadSeconds - 0.25) * road.rate);
        for (int32 step = 0; enginePosition() < lastStep; ++step) {
            SCOPED_TRACE("step " + std::to_string(step));
            // Monitoring on one track after the other, and off again a round later.
            channels[size_t(step % road.tracks)]->setMonitoring((step / road.tracks) % 2 == 0);
            // The bus recorder gets a user and loses it again.
            if (step % 4 == 1) busRecorder->addUser();
            if (step % 4 == 3) busRecorder->removeUser();
            // One measurement while the take runs.
            if (!measured) measured = analyser.start();
            int64 cachedStart = 0, cachedEnd = 0;
            freezePlayer->getCache().getCurrentRange(cachedStart, cachedEnd);
            freezeStreamed = freezeStreamed || cachedStart < cachedEnd;
            ASSERT_TRUE(waitForPosition(enginePosition() + kStepBlocks * road.block));
        }
        // The stop comes shortly ahead of t2: the stop waits about a second of wall time for the
        // frames up to it, which a loaded machine may not bring from further ahead. A late wake
        // moves the stop on (take.t2).
        stopTakeAhead(take, t2, kStopLeadSeconds);
        if (HasFatalFailure()) return;
        // The monitored tracks go back to playback; the tracks play on for a while.
        for (PLUXAudioChannel* c : channels) c->setMonitoring(false);
        transport->running = true;
        ASSERT_TRUE(waitForPosition(enginePosition() + road.rate / 2));
        transport->running = false;
        while (busRecorder->countUsers() > 0) busRecorder->removeUser();
    }

    // What the load did: the takes are aligned, the export writer got its blocks, the freeze
    // player's stream was filled and the measurement's report was written.
    void expectWorkloadDone() {
        expectNoAlerts();
        expectAlignedTakes();
        EXPECT_TRUE(exportBus->waitForWriter(true, 30000));
        EXPECT_FALSE(exportBus->hasError());
        EXPECT_GT(exportWriter.frames.load(), 0) << "the export writer got the captured blocks";
        EXPECT_TRUE(freezeStreamed) << "the preloader filled the freeze player's stream";
        PerformanceAnalyser& analyser = PerformanceAnalyser::instance();
        EXPECT_TRUE(measured) << "a measurement started";
        ASSERT_TRUE(idleWhile([&] { return analyser.isMeasuring() || analyser.isReportDue(); }))
            << "the measurement ends";
        struct stat written {};
        EXPECT_EQ(::stat(folder.nativeOf("measurement.txt").c_str(), &written), 0)
            << "the measurement's report is written";
    }

    // Each time the bus recorder gets its first user or loses its last one the engine is
    // suspended while the take runs: the frames a suspension did not capture are silence in every
    // file. So the files hold the same number of frames, none after the stop, begin on the same
    // frame, and each sample is its capture channel's code or silence.
    //
    // The whole take's length is not asserted here: an engine overload under a heavily loaded
    // machine (a realtime slave seven blocks behind) that meets the stop still ends the takes at
    // the overload, without an alert.
    void expectAlignedTakes() {
        ASSERT_EQ(int32(take.paths.size()), road.tracks);
        int64 firstFrame = -1;
        int64 length = -1;
        for (int32 k = 0; k < road.tracks; ++k) {
            SCOPED_TRACE(take.paths[size_t(k)]);
            const std::vector<float> samples = readFloatTake(take.paths[size_t(k)]);
            if (length < 0) length = int64(samples.size());
            EXPECT_EQ(int64(samples.size()), length) << "every file holds as many frames";
            EXPECT_LE(int64(samples.size()), expectedFrames(take)) << "no frame after the stop";
            ASSERT_TRUE(std::any_of(samples.begin(), samples.end(), [](float s) { return s != 0.0f; }))
                << "nothing captured";
            // The first frame from the first captured sample (a suspension during the pre-record
            // leaves silence at the file's start).
            const TakeTimeline line = takeTimelineOf(samples, k, 24);
            if (firstFrame < 0) firstFrame = line.firstFrame;
            EXPECT_EQ(line.firstFrame, firstFrame) << "the takes start on the same frame";
            EXPECT_EQ(line.misplaced, 0)
                << "samples that are neither their frame's code nor silence, the first at "
                << line.firstMisplaced;
        }
    }

    // Outlives the export bus, whose writer thread calls it until the bus leaves the engine.
    CountingExportWriter exportWriter;
    std::vector<PluxProcessUnit*> extraUnits;
    PluxOpExportBus* exportBus = nullptr;
    PluxProcessBusRecorder* busRecorder = nullptr;
    PluxOpFreezePlayer* freezePlayer = nullptr;
    Take take;
    bool measured = false;
    bool freezeStreamed = false;
};

} // namespace recordroad
