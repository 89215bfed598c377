// Speed of the recording road on the disk side, at 96 kHz with 32-bit float Wave files.
//
// The disk writer: N mono recorder busses (`PluxOpRecorder`) run in a test engine until their
// pre-record rings are full (4.5 s of the identity signal, track k on channel code k); then one
// audio channel (`PLUXAudioChannel`) per bus starts a take whose file begins at the ring's first
// readable frame, and the channels write as the preloader's normal step has them write: passes
// over the channels in their order, one `writeRecordedAudio` each (at most 65536 frames), until
// no channel wrote; then every take stops (its header finished) and every file is fsync'ed. The
// reference writes the same bytes with one `pwrite` per chunk, in the chunks and order the
// channels wrote them, into files of the same header size on the same disk, writes the header
// again and fsync's each file. Preparing and creating the files is not counted on either side
// (the program prepares its files before the record start), removing them neither. One iteration
// runs both, in turns; the counters give both speeds and the writer's share of the pwrite speed
// as the ratio (goal: 0.90 or more).
//
// The periodic flush: the same writer, and after every 1.5 s of audio per track a round over
// every file of its sizes-only header update and fdatasync (what the preloader does every 1.5 s
// of wall time while recording), against the writer without the rounds in the same iteration.
// The counters give the flushed speed, its share of the unflushed one (the ratio), the time of one
// round and the share of the 1.5 s interval it takes at recording speed.
//
// The files go to $SEQ_BENCH_DIR, by default the build folder; a folder held in memory (tmpfs)
// is refused, since it would measure memory instead of the disk. Before the timed runs of each
// track count one set is written through the channels and read back: every file must hold all
// the frames of its ring, every one carrying its track's code.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include "bench/audio/benchfiles.h"
#include "sequencer/audio/audiofile.h"
#include "sequencer/audio/audiofilehandler.h"
#include "sequencer/audio/device/pluxdeck.h"
#include "sequencer/audio/graph/pluxoprecorder.h"
#include "sequencer/audio/graph/pluxprocessroot.h"
#include "sequencer/audio/graph/pluxprocesstimer.h"
#include "sequencer/audio/streams/aspeakerarrangement.h"
#include "sequencer/audio/streams/audioaccessor.h"
#include "sequencer/audio/streams/audiobufferpool.h"
#include "sequencer/audio/streams/audiostreamtypes.h"
#include "sequencer/audio/wavefilehandler.h"
#include "sequencer/base/objects/updatehandler.h"
#include "sequencer/base/strings/fstring.h"
#include "sequencer/foundation/files/fnfilesystem.h"
#include "sequencer/foundation/files/fnpath.h"
#include "sequencer/mixer/engine/pluxaudiochannel.h"
#include "tests/audio/graph/identityblocks.h"
#include "tests/audio/graph/identityfeed.h"
#include "tests/audio/graph/testprocessunit.h"
#include "tests/support/floattake.h"

namespace {

constexpr double kRate = 96000.0;
constexpr int32 kBlock = 256;
// The shortest pre-record: rings of 2 blocks + 4.5 s.
constexpr double kPreRecordSeconds = 4.0;
constexpr int64 kPreRecordFrames = static_cast<int64>(kPreRecordSeconds * kRate);
constexpr int32 kSampleBytes = 4;
// Audio per track between two flush rounds: the preloader's interval.
constexpr int64 kFlushFrames = static_cast<int64>(1.5 * kRate);
constexpr int32 kTrackCounts[] = {64, 256, 1024};

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

using benchfiles::errnoText;
using benchfiles::syncFile;

int64 freeBytes(const std::string& folder) {
    struct statvfs info;
    if (::statvfs(folder.c_str(), &info) != 0) return -1;
    return static_cast<int64>(info.f_bavail) * static_cast<int64>(info.f_frsize);
}

// Where the samples of a Wave file begin; -1 when it does not read.
int64 dataOffsetOf(const std::string& nativePath) {
    const String text = FNFileSystem::fromNativePath(nativePath.c_str());
    FNPath path(text.text16(), FPath::kFile);
    auto* file = new AudioFile(&path, false);
    // Reading the frame count opens the file and finds its handler.
    const int64 offset =
        file->getFrameCount() > 0 && file->getHandler() ? file->getHandler()->getDataOffset() : -1;
    file->release();
    return offset;
}

// A mono recorder whose feed writes the identity signal of its track (channel code = track) at
// the block's stream position, as a capture device would deliver it.
class FedRecorder : public PluxOpRecorder {
public:
    explicit FedRecorder(int32 track) : PluxOpRecorder(String("recorder")) {
        const ASpeakerArrangement mono = ASpeakerArrangement::ofChannels(1);
        setArrangements(mono, mono);
        appendChildBus(new IdentityFeed(mono, track));
    }
};

// What one channel wrote in one call, in the order of the calls.
struct Chunk {
    int32 track;
    int32 frames;
};

// Flush rounds of one run.
struct FlushRounds {
    int32 count = 0;
    double seconds = 0.0;
};

// The multitrack device at 96 kHz recording 32-bit float, a running test engine whose unit
// holds one fed mono recorder per track, and one audio channel per recorder writing to the
// folder. Main thread only; one at a time.
class RecordRig {
public:
    RecordRig(int32 tracks, const std::string& folder) : tracks(tracks), folder(folder) {
        deck = new PluxDeck;
        deck->setSampleRate(kRate, 1.0, false);
        deck->setRecordBitDepth(32);
        deck->setPreRecordSeconds(kPreRecordSeconds);
        device.blockSize = kBlock;
        device.sampleRate = kRate;
        device.running = true;
        madeRoot = PluxProcessRoot::instance() == nullptr;
        if (madeRoot) PluxProcessRoot::startUp();
        root = PluxProcessRoot::instance();
        timer()->resetTo(0);
        unit = new TestProcessUnit(String("record unit"));
        root->addChild(unit);
        const String text = FNFileSystem::fromNativePath(folder.c_str());
        FNPath recordFolder(text.text16(), FPath::kFolder);
        for (int32 t = 0; t < tracks; ++t) {
            auto* recorder = new FedRecorder(t);
            unit->addOperator(recorder);
            recorders.push_back(recorder);
            const std::string name = "Audio " + std::to_string(t + 1);
            auto* channel = new PLUXAudioChannel(name.c_str(), nullptr, nullptr, t, true);
            channel->setInputBusOperator(recorder);
            channel->setExternalRecordFolder(&recordFolder);
            channel->setRecordName(String(("Track " + std::to_string(t + 1)).c_str()));
            channels.push_back(channel);
        }
        startTestEngine(*root);
    }

    ~RecordRig() {
        for (PLUXAudioChannel* channel : channels) {
            channel->discardRecordFile(true);
            channel->release();
        }
        root->suspend();
        timer()->resetTo(0);
        for (PluxOpRecorder* recorder : recorders) recorder->release();
        unit->release();
        if (madeRoot) PluxProcessRoot::shutDown();
        deck->release();
        UpdateHandler::instance(true)->deliverDeferedChanges(nullptr);
    }

    static PluxProcessTimer* timer() { return PluxProcessTimer::getProcessTimer(); }

    // Runs blocks with the clock running until every ring holds its whole length; the readable
    // stretch in first and count. An empty text on success.
    std::string fillRings() {
        timer()->setStartTime(static_cast<double>(systemTime) * 1e-9, 0.0);
        const int32 blocks = recorders[0]->getRingLength() / kBlock + 8;
        for (int32 i = 0; i < blocks; ++i) {
            root->onAudioBlock(systemTime, driverPosition);
            driverPosition += kBlock;
            systemTime += static_cast<int64>(1e9 * kBlock / kRate);
        }
        if (!recorders[0]->getRecordedRange(first, count) || !recorders[0]->getClockOffset(origin))
            return "the recorders hold nothing after the blocks ran";
        if (count < kPreRecordFrames) return "the rings hold less than the pre-record";
        return {};
    }

    // Prepares a file on every channel and starts its take so that the file begins at the
    // ring's first readable frame. An empty text on success.
    std::string startTakes() {
        const double start = static_cast<double>(first + kPreRecordFrames - origin) / kRate;
        paths.clear();
        for (PLUXAudioChannel* channel : channels) {
            if (!channel->prepareRecordFile() || !channel->startRecording(start, nullptr))
                return "a take does not start";
            String path;
            channel->getRecordFilePath(path);
            paths.push_back(path.text8());
        }
        return {};
    }

    // The preloader's writing: passes over the channels until none wrote, a flush round over
    // every file after each further kFlushFrames per track when rounds is given; the chunks in
    // log when given. An empty text on success.
    std::string writeTakes(FlushRounds* rounds, std::vector<Chunk>* log) {
        std::vector<int64> frames(channels.size(), 0);
        int64 nextFlush = kFlushFrames;
        for (bool wrote = true; wrote;) {
            wrote = false;
            for (size_t t = 0; t < channels.size(); ++t) {
                if (!channels[t]->writeRecordedAudio()) continue;
                wrote = true;
                if (log) {
                    const int64 now = channels[t]->getRecordedFrames();
                    log->push_back({static_cast<int32>(t), static_cast<int32>(now - frames[t])});
                    frames[t] = now;
                }
            }
            if (rounds && channels[0]->getRecordedFrames() >= nextFlush) {
                const Clock::time_point start = Clock::now();
                for (PLUXAudioChannel* channel : channels)
                    if (!channel->syncRecordFile()) return "a flush round failed";
                rounds->seconds += secondsSince(start);
                ++rounds->count;
                nextFlush += kFlushFrames;
            }
        }
        for (PLUXAudioChannel* channel : channels)
            if (channel->getRecordedFrames() != count ||
                (channel->getAudioFlags() & PLUXAudioChannel::kRecordError))
                return "a take did not get its whole ring";
        return {};
    }

    // Stops every take (the header finished) and fsync's its file. An empty text on success.
    std::string finishTakes() {
        const double end = static_cast<double>(first + count - origin) / kRate;
        for (PLUXAudioChannel* channel : channels) channel->stopRecording(end);
        for (const std::string& path : paths)
            if (!syncFile(path)) return errnoText("fsync " + path);
        return {};
    }

    void removeFiles() {
        for (const std::string& path : paths) ::unlink(path.c_str());
    }

    // Sample bytes of one set of files.
    int64 bytesPerSet() const { return static_cast<int64>(count) * kSampleBytes * tracks; }
    double megabytesPerSet() const { return static_cast<double>(bytesPerSet()) / 1e6; }

    int32 tracks;
    std::string folder;
    std::vector<std::string> paths;
    int64 first = 0;
    int32 count = 0;
    int64 origin = 0;

private:
    PluxDeck* deck = nullptr;
    FakeDeviceSide device;
    FakeMixerSide mixer;
    ScopedEngineSides sides{&device, &mixer};
    PluxProcessRoot* root = nullptr;
    bool madeRoot = false;
    TestProcessUnit* unit = nullptr;
    std::vector<PluxOpRecorder*> recorders;
    std::vector<PLUXAudioChannel*> channels;
    int64 driverPosition = 0;
    int64 systemTime = 1000000000;
};

// One set through the channels, checked: every file holds the ring's frames with its track's
// code. Keeps the chunks, each file's samples and the header size for the reference.
struct ReferenceSet {
    std::vector<Chunk> chunks;
    std::vector<std::vector<float>> samples;
    int64 dataOffset = 0;
};

std::string writeCheckedSet(RecordRig& rig, ReferenceSet& set) {
    std::string error = rig.startTakes();
    if (error.empty()) error = rig.writeTakes(nullptr, &set.chunks);
    if (error.empty()) error = rig.finishTakes();
    if (error.empty()) {
        set.dataOffset = dataOffsetOf(rig.paths[0]);
        if (set.dataOffset <= 0) error = rig.paths[0] + " does not read as a Wave file";
    }
    for (int32 t = 0; t < rig.tracks && error.empty(); ++t) {
        set.samples.push_back(readFloatTake(rig.paths[size_t(t)]));
        const std::vector<float>& samples = set.samples.back();
        if (static_cast<int64>(samples.size()) != rig.count) {
            error = rig.paths[size_t(t)] + " holds " + std::to_string(samples.size()) + " frames, not " +
                    std::to_string(rig.count);
            break;
        }
        IdentityTakeCheck check(std::vector<int32>{t}, rig.first);
        check.feed(samples.data(), rig.count);
        check.finish();
        if (!check.isClean()) error = rig.paths[size_t(t)] + ": " + check.describe();
    }
    rig.removeFiles();
    return error;
}

// The reference: files with header room, the chunks in order with one pwrite each, the header
// again, fsync. Opening is not counted; the seconds of the rest in seconds.
std::string writeWithPwrite(const RecordRig& rig, const ReferenceSet& set, double& seconds) {
    std::vector<int> fds;
    std::vector<int64> written(static_cast<size_t>(rig.tracks), 0);
    const std::vector<uint8> header(static_cast<size_t>(set.dataOffset), 0);
    std::string error;
    for (int32 t = 0; t < rig.tracks; ++t) {
        const std::string path = rig.folder + "/pwrite" + std::to_string(t) + ".wav";
        const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0 || ::pwrite(fd, header.data(), header.size(), 0) != ssize_t(header.size())) {
            error = errnoText("create " + path);
            if (fd >= 0) ::close(fd);
            break;
        }
        fds.push_back(fd);
    }
    const Clock::time_point start = Clock::now();
    for (const Chunk& chunk : set.chunks) {
        if (!error.empty()) break;
        const size_t t = static_cast<size_t>(chunk.track);
        const size_t bytes = static_cast<size_t>(chunk.frames) * kSampleBytes;
        const off_t at = static_cast<off_t>(set.dataOffset + written[t] * kSampleBytes);
        if (::pwrite(fds[t], set.samples[t].data() + written[t], bytes, at) != ssize_t(bytes))
            error = errnoText("pwrite");
        written[t] += chunk.frames;
    }
    for (int fd : fds) {
        const bool finished = ::pwrite(fd, header.data(), header.size(), 0) == ssize_t(header.size());
        const bool synced = ::fsync(fd) == 0;
        if ((::close(fd) != 0 || !finished || !synced) && error.empty()) error = "cannot finish a file";
    }
    seconds = secondsSince(start);
    for (int32 t = 0; t < rig.tracks; ++t)
        ::unlink((rig.folder + "/pwrite" + std::to_string(t) + ".wav").c_str());
    return error;
}

// One set through the channels, with flush rounds when rounds is given; the seconds of the
// writing, the stops and the fsyncs in seconds.
std::string writeThroughChannels(RecordRig& rig, FlushRounds* rounds, double& seconds) {
    std::string error = rig.startTakes();
    const Clock::time_point start = Clock::now();
    if (error.empty()) error = rig.writeTakes(rounds, nullptr);
    if (error.empty()) error = rig.finishTakes();
    seconds = secondsSince(start);
    rig.removeFiles();
    return error;
}

// The rig of a benchmark, filled and checked; null with the reason in state when that fails.
std::unique_ptr<RecordRig> makeRig(benchmark::State& state, const std::string& folder, ReferenceSet& set) {
    auto rig = std::make_unique<RecordRig>(static_cast<int32>(state.range(0)), folder);
    std::string error = rig->fillRings();
    // Room for two sets at once and a margin.
    if (error.empty() && freeBytes(folder) < 3 * rig->bytesPerSet())
        error = folder + " has no room for " + std::to_string(3 * rig->bytesPerSet() / 1000000) + " MB";
    if (error.empty()) error = writeCheckedSet(*rig, set);
    if (!error.empty()) {
        state.SkipWithError(error.c_str());
        return nullptr;
    }
    return rig;
}

std::string theFolder;

// The channels against pwrite; the writer's time is the iteration's.
void diskWriter(benchmark::State& state) {
    ReferenceSet set;
    std::unique_ptr<RecordRig> rig = makeRig(state, theFolder, set);
    if (!rig) return;
    double writerSeconds = 0.0, pwriteSeconds = 0.0;
    int64 iteration = 0;
    for (auto _ : state) {
        double writer = 0.0, plain = 0.0;
        std::string error;
        // In turns, so that neither side always finds the disk busy with the other's data.
        if (iteration++ % 2 == 0) {
            error = writeThroughChannels(*rig, nullptr, writer);
            if (error.empty()) error = writeWithPwrite(*rig, set, plain);
        } else {
            error = writeWithPwrite(*rig, set, plain);
            if (error.empty()) error = writeThroughChannels(*rig, nullptr, writer);
        }
        if (!error.empty()) {
            state.SkipWithError(error.c_str());
            return;
        }
        state.SetIterationTime(writer);
        writerSeconds += writer;
        pwriteSeconds += plain;
    }
    const double megabytes = rig->megabytesPerSet() * static_cast<double>(iteration);
    state.counters["MB/s"] = megabytes / writerSeconds;
    state.counters["pwrite MB/s"] = megabytes / pwriteSeconds;
    state.counters["ratio"] = pwriteSeconds / writerSeconds;
}

// The writer with flush rounds against the writer without; the flushed writer's time is the
// iteration's.
void periodicFlush(benchmark::State& state) {
    ReferenceSet set;
    std::unique_ptr<RecordRig> rig = makeRig(state, theFolder, set);
    if (!rig) return;
    // Only the pwrite reference needs the samples.
    set.samples.clear();
    double flushedSeconds = 0.0, plainSeconds = 0.0;
    FlushRounds rounds;
    int64 iteration = 0;
    for (auto _ : state) {
        double flushed = 0.0, plain = 0.0;
        std::string error;
        if (iteration++ % 2 == 0) {
            error = writeThroughChannels(*rig, &rounds, flushed);
            if (error.empty()) error = writeThroughChannels(*rig, nullptr, plain);
        } else {
            error = writeThroughChannels(*rig, nullptr, plain);
            if (error.empty()) error = writeThroughChannels(*rig, &rounds, flushed);
        }
        if (!error.empty()) {
            state.SkipWithError(error.c_str());
            return;
        }
        state.SetIterationTime(flushed);
        flushedSeconds += flushed;
        plainSeconds += plain;
    }
    const double megabytes = rig->megabytesPerSet() * static_cast<double>(iteration);
    state.counters["MB/s"] = megabytes / flushedSeconds;
    state.counters["unflushed MB/s"] = megabytes / plainSeconds;
    state.counters["ratio"] = plainSeconds / flushedSeconds;
    state.counters["ms/round"] = rounds.count > 0 ? 1000.0 * rounds.seconds / rounds.count : 0.0;
    // At recording speed a round comes every 1.5 s: the share of that interval one round takes.
    state.counters["round/interval"] =
        rounds.count > 0 ? rounds.seconds / rounds.count / (static_cast<double>(kFlushFrames) / kRate) : 0.0;
    state.counters["rounds"] = static_cast<double>(rounds.count) / static_cast<double>(iteration);
}

void registerDiskWriter() {
    for (const int32 tracks : kTrackCounts) {
        benchmark::RegisterBenchmark("disk writer/tracks", &diskWriter)
            ->Arg(tracks)
            ->Unit(benchmark::kMillisecond)
            ->UseManualTime()
            ->Iterations(tracks < 1024 ? 5 : 3);
        benchmark::RegisterBenchmark("periodic flush/tracks", &periodicFlush)
            ->Arg(tracks)
            ->Unit(benchmark::kMillisecond)
            ->UseManualTime()
            ->Iterations(tracks < 1024 ? 5 : 3);
    }
}

} // namespace

int main(int argc, char** argv) {
    AudioBufferPool::createGlobal();
    WaveFileHandler::registerWaveFiles();
    UpdateHandler::instance(true);
    std::string error;
    theFolder = benchfiles::benchFolder("bench_record", SEQ_BENCH_BUILD_DIR, error);
    if (!error.empty()) {
        std::fprintf(stderr, "bench_record: %s\n", error.c_str());
        return 1;
    }
    // The recorder journals the take files it writes; the bench's own takes are listed in its
    // folder, never in the user's journal.
    ::setenv("XDG_STATE_HOME", (theFolder + "/state").c_str(), 1);
    std::printf(
        "96 kHz 32-bit float mono takes of 4.5 s per track, in %s\n"
        "disk writer: ratio = MB/s over pwrite MB/s (goal: 0.90 or more); periodic flush: ratio = MB/s "
        "over unflushed MB/s\n",
        theFolder.c_str());
    registerDiskWriter();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The takes went with their sets; what is left is the journal's folder.
    std::error_code ignored;
    std::filesystem::remove_all(theFolder, ignored);
    AudioBufferPool::destroyGlobal();
    return 0;
}
