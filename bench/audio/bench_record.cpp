// Speed of the recording road on the disk side, at 96 kHz with mono Wave files.
//
// The disk writer, for 32-bit float and for 24-bit files: N mono recorder busses (`PluxOpRecorder`) run in a
// test engine until their pre-record rings are full (4.5 s of the identity signal, track k on channel code
// k); then one audio channel (`PLUXAudioChannel`) per bus starts a take whose file begins at the ring's first
// readable frame, and the channels write as the preloader's normal step has them write: passes
// over the channels in their order, one `writeRecordedAudio` each (at most 65536 frames), until
// no channel wrote; then every take stops (its header finished; the stops in one journal batch,
// as the recorder's pass makes them) and every file is fsync'ed. The reference writes the same
// bytes (the samples of the checked set's files as they lie there) with one `pwrite` per chunk, in the chunks
// and order the channels wrote them, into files of the same header size on the same disk, writes the header
// again and fsync's each file. Preparing and creating the files is not counted on either side (the program
// prepares its files before the record start), removing them neither. One iteration runs both, in turns; the
// counters give both speeds and the writer's share of the pwrite speed as the ratio (goal: 0.95 or more), the
// median of the iterations' ratios, the ratio of the processor times of both sides and the time of one set's
// stops (every header finished) in ms.
//
// Preparing the files: every channel of the same rig prepares its record file, which the take
// journal lists, one channel after the other (a journal replacement each, as single record-enables
// make them) and in one journal pass (as the record-enable switch of every channel and an edit the
// selected channels follow make them); the time of the prepares and the journal writes per set.
// The journal must list every prepared file afterwards.
//
// The periodic flush: the same writer, and after every 1.5 s of audio per track a round over
// every file (what the preloader does every 1.5 s of wall time while recording): first every
// file's sizes-only header update and the start of its writing, then an fdatasync of each, against the writer
// without the rounds in the same iteration. The counters give the flushed speed, its share of the unflushed
// one (the ratio), the time of one round and the share of the 1.5 s interval it takes at recording speed.
//
// The sustained track count: first, in the same run, the disk's own sequential rate from a plain
// writer (3 GB in 1 MiB writes into one file, its writing started every 16 MiB, one fdatasync at
// the end), and from it the count the disk allows per sample format (the rate over the bytes a
// track takes per second, 96000 x 4 for float, 96000 x 3 for 24-bit). Then the end-to-end recording
// road of the tests (tests/record's fixture: the product's devices on the dummy driver, one mono
// input bus and one record-enabled audio channel per capture channel, the identity signal on
// every capture channel) records 96 kHz Wave takes of 32-bit float and of 24-bit samples with the
// dummy at real-time speed, for 64, 256, 512 and 1024 tracks below the goal and for the goal's own
// count (0.9 of what the disk allows), or for the counts SEQ_BENCH_SUSTAIN_COUNTS lists, once
// with the engine on the audio thread alone and once with its realtime slave threads. A take lasts 30 s
// (SEQ_BENCH_RECORD_SECONDS sets another length), shorter when the files would pass 8 GB or the free space
// less 4 GB; each take's files are removed before the next. The recorder's least room to start (2 minutes of
// every track), which such takes never need, is told to it as free space beside the real one. A count passes
// with no overrun (an audio channel's record error), xrun or deadline miss of the driver, no
// alert ("Recording Error: ..."), no transport stop, a writer that never lags the capture by
// 199999 frames or more (the lag at which the product calls a take unhealthy), no split and
// whole files (every frame of every take, each sample its track's code; the outside readers read
// the first file, every 64th and the last). A lag beyond the ring
// without an overrun report is named apart: frames lost silently. Every count runs, also above
// one that failed. Printed per count: MB/s reaching the files, the largest lag, the least headroom
// of the recorder rings (their length less the largest lag), the preloader's disk load (mean and
// largest) and the performance analyser's report of 1000 blocks from the middle of the take on;
// then per format and engine mode the disk's allowance, the goal and the largest count held, and
// how much the takes wrote.
//
// The program ends with exit status 1 when a run's files do not hold what was recorded (the disk
// writer's checked set, or a take that reported nothing wrong) and when a disk writer or flush run
// fails on the way (recorders that hold nothing, a take short of its ring, a flush round or a
// file's finish that failed); a count the machine cannot hold is a figure, not a failure. --quick runs the
// smallest sizes (64 tracks, a 2-s take, the audio thread alone, 256 MB for the rate): the CTest case.
//
// The files go to $SEQ_BENCH_DIR, by default the build folder; a folder held in memory (tmpfs)
// is refused, since it would measure memory instead of the disk. Before the timed runs of each
// track count one set is written through the channels and read back: every file must hold all
// the frames of its ring, every one carrying its track's code.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include "bench/audio/benchfiles.h"
#include "sequencer/audio/device/pluxdeck.h"
#include "sequencer/audio/files/audiofile.h"
#include "sequencer/audio/files/audiofilehandler.h"
#include "sequencer/audio/files/wave/wavefilehandler.h"
#include "sequencer/audio/graph/disk/pluxoprecorder.h"
#include "sequencer/audio/graph/scheduling/pluxperformance.h"
#include "sequencer/audio/graph/scheduling/pluxprocesstimer.h"
#include "sequencer/audio/graph/tree/pluxprocessroot.h"
#include "sequencer/audio/record/pluxrecorder.h"
#include "sequencer/audio/record/pluxtakejournal.h"
#include "sequencer/audio/streams/aspeakerarrangement.h"
#include "sequencer/audio/streams/audioaccessor.h"
#include "sequencer/audio/streams/audiobufferpool.h"
#include "sequencer/audio/streams/audiostreamtypes.h"
#include "sequencer/base/objects/updatehandler.h"
#include "sequencer/base/strings/fstring.h"
#include "sequencer/foundation/files/fnfilesystem.h"
#include "sequencer/foundation/files/fnpath.h"
#include "sequencer/mixer/engine/channels/pluxaudiochannel.h"
#include "tests/audio/graph/identityblocks.h"
#include "tests/audio/graph/identityfeed.h"
#include "tests/audio/graph/testprocessunit.h"
#include "tests/record/recordroadfixture.h"
#include "tests/support/floattake.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

namespace {

constexpr double kRate = 96000.0;
constexpr int32 kBlock = 256;
// The shortest pre-record: rings of 2 blocks + 4.5 s.
constexpr double kPreRecordSeconds = 4.0;
constexpr int64 kPreRecordFrames = static_cast<int64>(kPreRecordSeconds * kRate);
// The sample sizes of the disk writer's files: 32-bit float, 24-bit integers.
constexpr int32 kFloatBits = 32;
constexpr int32 kWriterBits[] = {kFloatBits, 24};
// Audio per track between two flush rounds: the preloader's interval.
constexpr int64 kFlushFrames = static_cast<int64>(1.5 * kRate);
constexpr int32 kTrackCounts[] = {64, 256, 1024};

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// The processor time of the calling thread (user and system), in seconds: what a side costs
// itself, whatever else keeps the disk busy.
double threadCpuSeconds() {
    timespec now{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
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

// The multitrack device at 96 kHz recording files of bits-bit samples (32: float), a running
// test engine whose unit holds one fed mono recorder per track, and one audio channel per
// recorder writing to the folder. Main thread only; one at a time.
class RecordRig {
public:
    RecordRig(int32 tracks, const std::string& folder, int32 bits = kFloatBits)
        : tracks(tracks), sampleBytes(bits / 8), folder(folder) {
        deck = new PluxDeck;
        deck->setSampleRate(kRate, 1.0, false);
        deck->setRecordBitDepth(bits);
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

    // Prepares a file on every channel, in one journal pass when onePass (as the record-enable
    // switch of every channel or an edit the selected channels follow prepares them), else one
    // channel after the other with a journal replacement each (as single record-enables do); then
    // checks that the journal lists every file. An empty text on success.
    std::string prepareFiles(bool onePass) {
        {
            PLUXRecorder::JournalBatch batch(onePass ? PLUXRecorder::instance() : nullptr);
            for (PLUXAudioChannel* channel : channels)
                if (!channel->prepareRecordFile()) return "a file is not prepared";
        }
        PLUXRecorder* recorder = PLUXRecorder::instance();
        PluxTakeJournal* journal = recorder ? recorder->getTakeJournal() : nullptr;
        if (!journal) return "the recorder keeps no journal";
        std::vector<std::string> listed;
        journal->read(listed);
        std::sort(listed.begin(), listed.end());
        for (PLUXAudioChannel* channel : channels) {
            String path;
            if (!channel->getRecordFilePath(path) ||
                !std::binary_search(listed.begin(), listed.end(), std::string(path.text8())))
                return "the journal does not list a prepared file";
        }
        return {};
    }

    // Deletes every channel's prepared file, in one journal pass.
    void discardFiles() {
        PLUXRecorder::JournalBatch batch(PLUXRecorder::instance());
        for (PLUXAudioChannel* channel : channels) channel->discardRecordFile(true);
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
                // As the preloader's round: every header and the start of every file's writing,
                // then the wait for each file.
                for (PLUXAudioChannel* channel : channels)
                    if (!channel->beginRecordFileSync()) return "a flush round failed";
                for (PLUXAudioChannel* channel : channels)
                    if (!channel->finishRecordFileSync()) return "a flush round failed";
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

    // Stops every take (the header finished) and fsync's its file, the stops in one journal
    // batch as the recorder's pass over its stop requests makes them. An empty text on success.
    std::string finishTakes() {
        const double end = static_cast<double>(first + count - origin) / kRate;
        const Clock::time_point start = Clock::now();
        {
            PLUXRecorder::JournalBatch batch(PLUXRecorder::instance());
            for (PLUXAudioChannel* channel : channels) channel->stopRecording(end);
        }
        stopSeconds += secondsSince(start);
        ++stops;
        for (const std::string& path : paths)
            if (!syncFile(path)) return errnoText("fsync " + path);
        return {};
    }

    void removeFiles() {
        for (const std::string& path : paths) ::unlink(path.c_str());
    }

    // Sample bytes of one set of files.
    int64 bytesPerSet() const { return static_cast<int64>(count) * sampleBytes * tracks; }
    double megabytesPerSet() const { return static_cast<double>(bytesPerSet()) / 1e6; }

    int32 tracks;
    int32 sampleBytes;
    std::string folder;
    std::vector<std::string> paths;
    int64 first = 0;
    int32 count = 0;
    int64 origin = 0;
    // The time of the stops (every header finished) of the sets written, and their number.
    double stopSeconds = 0.0;
    int32 stops = 0;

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
// code. Keeps the chunks, each file's sample bytes and the header size for the reference.
struct ReferenceSet {
    std::vector<Chunk> chunks;
    std::vector<std::vector<uint8>> samples;
    int64 dataOffset = 0;
};

// The bytes [offset, offset + bytes) of a file; fewer when it does not read that far.
std::vector<uint8> readFileBytes(const std::string& path, int64 offset, int64 bytes) {
    std::vector<uint8> data(static_cast<size_t>(bytes));
    std::ifstream in(path, std::ios::binary);
    in.seekg(static_cast<std::streamoff>(offset));
    in.read(reinterpret_cast<char*>(data.data()), static_cast<std::streamsize>(bytes));
    data.resize(in ? data.size() : static_cast<size_t>(std::max<std::streamsize>(in.gcount(), 0)));
    return data;
}

std::string writeCheckedSet(RecordRig& rig, ReferenceSet& set) {
    std::string error = rig.startTakes();
    if (error.empty()) error = rig.writeTakes(nullptr, &set.chunks);
    if (error.empty()) error = rig.finishTakes();
    if (error.empty()) {
        set.dataOffset = dataOffsetOf(rig.paths[0]);
        if (set.dataOffset <= 0) error = rig.paths[0] + " does not read as a Wave file";
    }
    for (int32 t = 0; t < rig.tracks && error.empty(); ++t) {
        const std::vector<float> samples = readFloatTake(rig.paths[size_t(t)]);
        const int64 bytes = static_cast<int64>(rig.count) * rig.sampleBytes;
        set.samples.push_back(readFileBytes(rig.paths[size_t(t)], set.dataOffset, bytes));
        if (static_cast<int64>(samples.size()) != rig.count ||
            static_cast<int64>(set.samples.back().size()) != bytes) {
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
// again, fsync. Opening is not counted; the seconds of the rest in seconds, the thread's processor
// seconds in cpuSeconds when given.
std::string writeWithPwrite(const RecordRig& rig, const ReferenceSet& set, double& seconds,
                            double* cpuSeconds = nullptr) {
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
    const double cpuStart = threadCpuSeconds();
    for (const Chunk& chunk : set.chunks) {
        if (!error.empty()) break;
        const size_t t = static_cast<size_t>(chunk.track);
        const size_t bytes = static_cast<size_t>(chunk.frames) * rig.sampleBytes;
        const int64 from = written[t] * rig.sampleBytes;
        const off_t at = static_cast<off_t>(set.dataOffset + from);
        if (::pwrite(fds[t], set.samples[t].data() + from, bytes, at) != ssize_t(bytes))
            error = errnoText("pwrite");
        written[t] += chunk.frames;
    }
    for (int fd : fds) {
        const bool finished = ::pwrite(fd, header.data(), header.size(), 0) == ssize_t(header.size());
        const bool synced = ::fsync(fd) == 0;
        if ((::close(fd) != 0 || !finished || !synced) && error.empty()) error = "cannot finish a file";
    }
    seconds = secondsSince(start);
    if (cpuSeconds) *cpuSeconds = threadCpuSeconds() - cpuStart;
    for (int32 t = 0; t < rig.tracks; ++t)
        ::unlink((rig.folder + "/pwrite" + std::to_string(t) + ".wav").c_str());
    return error;
}

// One set through the channels, with flush rounds when rounds is given; the seconds of the
// writing, the stops and the fsyncs in seconds, the thread's processor seconds in cpuSeconds when
// given.
std::string writeThroughChannels(RecordRig& rig, FlushRounds* rounds, double& seconds,
                                 double* cpuSeconds = nullptr) {
    std::string error = rig.startTakes();
    const Clock::time_point start = Clock::now();
    const double cpuStart = threadCpuSeconds();
    if (error.empty()) error = rig.writeTakes(rounds, nullptr);
    if (error.empty()) error = rig.finishTakes();
    seconds = secondsSince(start);
    if (cpuSeconds) *cpuSeconds = threadCpuSeconds() - cpuStart;
    rig.removeFiles();
    return error;
}

// A run found its output wrong (a file that does not hold what was recorded, recorders that hold
// nothing, a take short of its ring, a flush round or a file's finish that failed): the program
// ends with exit status 1.
bool wrongResult = false;
// The quick run (--quick): the smallest sizes only, to prove the checks.
bool quickRun = false;

// The rig of a benchmark, filled and checked; null with the reason in state when that fails.
std::unique_ptr<RecordRig> makeRig(benchmark::State& state, const std::string& folder, ReferenceSet& set,
                                   int32 bits = kFloatBits) {
    auto rig = std::make_unique<RecordRig>(static_cast<int32>(state.range(0)), folder, bits);
    std::string error = rig->fillRings();
    if (!error.empty()) wrongResult = true;
    // Room for two sets at once and a margin.
    if (error.empty() && freeBytes(folder) < 3 * rig->bytesPerSet())
        error = folder + " has no room for " + std::to_string(3 * rig->bytesPerSet() / 1000000) + " MB";
    if (error.empty()) {
        error = writeCheckedSet(*rig, set);
        if (!error.empty()) wrongResult = true;
    }
    if (!error.empty()) {
        state.SkipWithError(error.c_str());
        return nullptr;
    }
    return rig;
}

std::string theFolder;

// Each track count's figures, for the closing lines.
struct WriterFigure {
    int32 tracks;
    int32 bits;
    double ratio;
    double median;
};
struct FlushFigure {
    int32 tracks;
    double milliseconds;
    double share;
};
std::vector<WriterFigure> writerFigures;
std::vector<FlushFigure> flushFigures;

// The channels against pwrite; the writer's time is the iteration's. Besides the ratio of the
// sums, the median of the iterations' ratios (each pair ran back to back, so a burst of other
// work on the disk spoils one pair, not the figure) and the ratio of the processor times (what
// each side costs itself).
void diskWriter(benchmark::State& state) {
    ReferenceSet set;
    const int32 bits = static_cast<int32>(state.range(1));
    std::unique_ptr<RecordRig> rig = makeRig(state, theFolder, set, bits);
    if (!rig) return;
    rig->stopSeconds = 0.0;
    rig->stops = 0;
    double writerSeconds = 0.0, pwriteSeconds = 0.0, writerCpu = 0.0, pwriteCpu = 0.0;
    std::vector<double> ratios;
    int64 iteration = 0;
    for (auto _ : state) {
        double writer = 0.0, plain = 0.0, writerSpent = 0.0, plainSpent = 0.0;
        std::string error;
        // In turns, so that neither side always finds the disk busy with the other's data.
        if (iteration++ % 2 == 0) {
            error = writeThroughChannels(*rig, nullptr, writer, &writerSpent);
            if (error.empty()) error = writeWithPwrite(*rig, set, plain, &plainSpent);
        } else {
            error = writeWithPwrite(*rig, set, plain, &plainSpent);
            if (error.empty()) error = writeThroughChannels(*rig, nullptr, writer, &writerSpent);
        }
        if (!error.empty()) {
            wrongResult = true;
            state.SkipWithError(error.c_str());
            return;
        }
        state.SetIterationTime(writer);
        writerSeconds += writer;
        pwriteSeconds += plain;
        writerCpu += writerSpent;
        pwriteCpu += plainSpent;
        ratios.push_back(plain / writer);
    }
    const double megabytes = rig->megabytesPerSet() * static_cast<double>(iteration);
    state.counters["MB/s"] = megabytes / writerSeconds;
    state.counters["pwrite MB/s"] = megabytes / pwriteSeconds;
    state.counters["ratio"] = pwriteSeconds / writerSeconds;
    std::sort(ratios.begin(), ratios.end());
    const size_t middle = ratios.size() / 2;
    state.counters["median ratio"] =
        ratios.size() % 2 ? ratios[middle] : (ratios[middle - 1] + ratios[middle]) / 2.0;
    state.counters["cpu ratio"] = writerCpu > 0.0 ? pwriteCpu / writerCpu : 0.0;
    state.counters["stop ms"] = rig->stops > 0 ? 1000.0 * rig->stopSeconds / rig->stops : 0.0;
    state.SetLabel(bits == kFloatBits ? "32-bit float" : "24-bit");
    writerFigures.push_back(
        {rig->tracks, bits, pwriteSeconds / writerSeconds, state.counters["median ratio"].value});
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
            wrongResult = true;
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
    if (rounds.count > 0)
        flushFigures.push_back({rig->tracks, 1000.0 * rounds.seconds / rounds.count,
                                rounds.seconds / rounds.count / (static_cast<double>(kFlushFrames) / kRate)});
}

// Preparing every channel's file, one channel after the other or in one journal pass; the
// prepares are the iteration's time, deleting the files is not counted.
void prepareFiles(benchmark::State& state) {
    RecordRig rig(static_cast<int32>(state.range(0)), theFolder);
    const bool onePass = state.range(1) != 0;
    PLUXRecorder* recorder = PLUXRecorder::instance();
    PluxTakeJournal* journal = recorder ? recorder->getTakeJournal() : nullptr;
    const int32 before = journal ? journal->countReplacements() : 0;
    int64 iterations = 0;
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        const std::string error = rig.prepareFiles(onePass);
        state.SetIterationTime(secondsSince(start));
        rig.discardFiles();
        if (!error.empty()) {
            wrongResult = true;
            state.SkipWithError(error.c_str());
            return;
        }
        ++iterations;
    }
    // The discards' one replacement per iteration is not the prepares'.
    const int32 replaced = journal ? journal->countReplacements() - before : 0;
    state.counters["journal writes"] =
        iterations > 0 ? static_cast<double>(replaced - iterations) / static_cast<double>(iterations) : 0.0;
    state.SetLabel(onePass ? "one journal pass" : "one channel at a time");
}

// The disk writer's and the flush rounds' figures beside their goals.
void printDiskWriter() {
    if (!writerFigures.empty()) std::printf("\ndisk writer against pwrite (goal: 0.95 or more)\n");
    for (const WriterFigure& f : writerFigures)
        std::printf("%5d tracks, %s: ratio %.2f, median ratio %.2f\n", f.tracks,
                    f.bits == kFloatBits ? "32-bit float" : "24-bit", f.ratio, f.median);
    if (!flushFigures.empty())
        std::printf(
            "\nperiodic flush, one round over every file (goal: at most 0.10 of its 1.5 s interval at 1024 "
            "tracks)\n");
    for (const FlushFigure& f : flushFigures)
        std::printf("%5d tracks: %.1f ms a round, %.3f of the interval\n", f.tracks, f.milliseconds, f.share);
}

void registerDiskWriter() {
    for (const int32 tracks : kTrackCounts) {
        if (quickRun && tracks != kTrackCounts[0]) continue;
        for (const int64 onePass : {0, 1})
            benchmark::RegisterBenchmark("prepare files/tracks/one pass", &prepareFiles)
                ->Args({tracks, onePass})
                ->Unit(benchmark::kMillisecond)
                ->UseManualTime()
                ->Iterations(quickRun ? 1 : 3);
    }
    for (const int32 tracks : kTrackCounts) {
        if (quickRun && tracks != kTrackCounts[0]) continue;
        for (const int32 bits : kWriterBits)
            benchmark::RegisterBenchmark("disk writer/tracks/bits", &diskWriter)
                ->Args({tracks, bits})
                ->Unit(benchmark::kMillisecond)
                ->UseManualTime()
                ->Iterations(quickRun        ? 1
                             : tracks < 1024 ? 5
                                             : 3);
        benchmark::RegisterBenchmark("periodic flush/tracks", &periodicFlush)
            ->Arg(tracks)
            ->Unit(benchmark::kMillisecond)
            ->UseManualTime()
            ->Iterations(quickRun        ? 1
                         : tracks < 1024 ? 5
                                         : 3);
    }
}

// ---------------------------------------------------------------------------------------------
// The sustained track count

constexpr int32 kSustainCounts[] = {64, 256, 512, 1024};
constexpr double kSustainSeconds = 30.0;
// Idle steps (of about 5 ms) between two looks at the channels while a take runs.
constexpr int32 kLookInterval = 10;

// The counts of $SEQ_BENCH_SUSTAIN_COUNTS (a comma-separated list, e.g. "1024,1152,1280") in
// place of the usual list and the goal's count, to find the count held within a step; empty when
// the variable is not set or names no count in 1..4096.
std::vector<int32> sustainCountsAsked() {
    std::vector<int32> counts;
    const char* text = std::getenv("SEQ_BENCH_SUSTAIN_COUNTS");
    if (!text) return counts;
    std::stringstream list(text);
    std::string item;
    while (std::getline(list, item, ',')) {
        const long count = std::strtol(item.c_str(), nullptr, 10);
        if (count >= 1 && count <= 4096) counts.push_back(static_cast<int32>(count));
    }
    return counts;
}

// Seconds of each take: $SEQ_BENCH_RECORD_SECONDS (a short smoke run), else 30.
double sustainSeconds() {
    const char* text = std::getenv("SEQ_BENCH_RECORD_SECONDS");
    const double seconds = text && *text ? std::atof(text) : 0.0;
    return seconds > 0.0 ? seconds : kSustainSeconds;
}

// The road fixture's checks report through GoogleTest. Outside a running test their failures
// would land in the program's ad hoc result for good, and every later count's set-up would find
// a fatal failure there: each count's failures are caught in an array of its own instead.
bool hasFatalFailure(const ::testing::TestPartResultArray& parts) {
    for (int32 i = 0; i < parts.size(); ++i)
        if (parts.GetTestPartResult(i).fatally_failed()) return true;
    return false;
}

// The texts of the failures, one a line; empty when there were none.
std::string failuresOf(const ::testing::TestPartResultArray& parts) {
    std::string text;
    for (int32 i = 0; i < parts.size(); ++i)
        if (parts.GetTestPartResult(i).failed())
            text += std::string(parts.GetTestPartResult(i).message()) + "\n";
    return text;
}

// The sample formats of the sustained count: both at 96 kHz, mono Wave files.
struct SustainFormat {
    const char* name;
    bool floatSamples;
    int32 bits;
    int32 sampleBytes;
};
constexpr SustainFormat kSustainFormats[] = {
    {"32-bit float", true, 32, 4},
    {"24-bit", false, 24, 3},
};
// The share of what the disk allows that the sustained count is to reach.
constexpr double kSustainGoal = 0.9;
// Bench files on the disk at any time, at most; and what is left free beside them.
constexpr int64 kSustainBudgetBytes = int64(8) << 30;
constexpr int64 kSustainMarginBytes = int64(4) << 30;
// The plain writer of the disk's rate: 1 MiB writes, their writing started every 16 MiB, one
// fdatasync at the end.
constexpr int64 kRateWriteBytes = int64(1) << 20;
constexpr int64 kRateStartBytes = int64(16) << 20;
constexpr int32 kSustainCountLimit = 4096;

// The disk's own sequential rate in MB/s, from a plain writer of bytes into one file of the folder
// (removed again); 0 with the reason in error when it fails.
double measureDiskRate(const std::string& folder, int64 bytes, std::string& error) {
    const std::string path = folder + "/disk-rate.raw";
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        error = errnoText("create " + path);
        return 0.0;
    }
    std::vector<uint8> block(static_cast<size_t>(kRateWriteBytes));
    for (size_t i = 0; i < block.size(); ++i) block[i] = static_cast<uint8>(i * 2654435761u >> 24);
    const Clock::time_point start = Clock::now();
    int64 written = 0, started = 0;
    while (written < bytes && error.empty()) {
        if (::pwrite(fd, block.data(), block.size(), static_cast<off_t>(written)) != ssize_t(block.size())) {
            error = errnoText("pwrite " + path);
            break;
        }
        written += kRateWriteBytes;
        if (written - started >= kRateStartBytes) {
            ::sync_file_range(fd, started, written - started, SYNC_FILE_RANGE_WRITE);
            started = written;
        }
    }
    if (error.empty() && ::fdatasync(fd) != 0) error = errnoText("fdatasync " + path);
    const double seconds = secondsSince(start);
    ::close(fd);
    ::unlink(path.c_str());
    return error.empty() && seconds > 0.0 ? static_cast<double>(written) / 1e6 / seconds : 0.0;
}

// What the disk allows: its rate over the bytes a track takes per second.
int32 allowedTracks(double megabytesPerSecond, const SustainFormat& format) {
    return static_cast<int32>(megabytesPerSecond * 1e6 / (kRate * format.sampleBytes));
}

// What one count's take showed.
struct SustainResult {
    int32 tracks = 0;
    bool multiprocessing = false;
    bool passed = false;
    // Why it did not pass (empty when it passed).
    std::string failure;
    double seconds = 0.0;
    double megabytesPerSecond = 0.0;
    // Frames captured for a take but not in its file yet, the largest over all looks.
    int64 maxLag = 0;
    int64 ringLength = 0;
    float meanDiskLoad = 0.f;
    float maxDiskLoad = 0.f;
    uint64 xruns = 0;
    uint64 deadlineMisses = 0;
    // The take ran to its end and was stopped.
    bool recorded = false;
    // Frames were lost or wrong with no overrun told: the road's output is wrong.
    bool wrongFiles = false;
    // The road could not record at all (its set-up or the record-enable failed before the take
    // could start): a broken road, not a count the machine could not hold.
    bool brokenRoad = false;
    int64 bytesWritten = 0;
    std::string format;
    std::string report;
};

// The road of the recording tests at 96 kHz, real-time speed, 32-bit float Wave, with the
// fixture's pre-record; run by hand, outside GoogleTest's runner. The product's edition has
// device input pins for 254 mono inputs beside "Stereo In": the edition is widened to the count.
class SustainRoad : public recordroad::RecordRoad {
public:
    SustainRoad(int32 tracks, bool multiprocessing, const SustainFormat& format, std::string reportName)
        : multiprocessing(multiprocessing), reportName(std::move(reportName)) {
        road.tracks = tracks;
        road.rate = 96000;
        road.speed = 1;
        road.fileTypeIndex = 0;
        road.floatSamples = format.floatSamples;
        road.bits = format.bits;
        road.inputPins = tracks + 2;
    }
    void TestBody() override {}

    // Sets the road up, records one take of `seconds` and checks it; the road is taken down
    // again before this returns.
    SustainResult run(double seconds) {
        SustainResult result;
        result.tracks = road.tracks;
        result.multiprocessing = multiprocessing;
        ::testing::TestPartResultArray caught;
        {
            ::testing::ScopedFakeTestPartResultReporter reporter(
                ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ALL_THREADS, &caught);
            parts = &caught;
            SetUp();
            // The engine's realtime slave threads, as the audio setup switches them on.
            if (!hasFatalFailure(caught) && multiprocessing) {
                root->setMultiprocessing(true);
                if (!waitForSettledEngine() || !root->isMultiprocessing()) {
                    // The machine's limit (one processor, threads refused), told as the reason.
                    fail(result, "no multiprocessing here");
                    startRefused = true;
                }
            }
            if (!hasFatalFailure(caught) && result.failure.empty()) record(seconds, result);
            // The files are checked only when nothing else failed: a broken run says enough.
            if (result.recorded && failuresOf(caught).empty() && result.failure.empty()) {
                expectWholeTakes(take, expectedFrames(take));
                // A take that reported nothing wrong and still left files that are not whole is
                // a wrong result, not a count the machine could not hold.
                result.wrongFiles = !failuresOf(caught).empty();
            }
            for (const std::string& path : take.paths) ::unlink(path.c_str());
            if (multiprocessing && root) root->setMultiprocessing(false);
            TearDown();
            parts = nullptr;
        }
        result.failure += failuresOf(caught);
        if (!takeStarted && !startRefused) result.brokenRoad = true;
        if (result.failure.empty() && !result.recorded) result.failure = "the take did not run";
        result.passed = result.failure.empty();
        return result;
    }

protected:
    // The outside readers read the first file of the take, every 64th and the last: all files
    // come from the same writer, and every file's samples are checked whole all the same (the
    // readers take minutes over a thousand files).
    void expectReadByOutsideReaders(const std::string& path, int64 frames) override {
        const int32 index = filesRead++;
        if (index % kOutsideReaderStride == 0 || index + 1 == road.tracks)
            RecordRoad::expectReadByOutsideReaders(path, frames);
    }

private:
    static constexpr int32 kOutsideReaderStride = 64;

    // Every alert and notification so far is a reason, but for the progress popup of a stop on
    // many tracks.
    void noteAlerts(SustainResult& result) {
        const std::string progress = String(PLUXRecorder::kFinishingRecordText).text8();
        for (const std::string& text : ui.notifications) fail(result, text);
        for (const std::string& text : ui.popups)
            if (text != progress) fail(result, text);
    }

    // Adds a reason, once, as a line of its own.
    void fail(SustainResult& result, const std::string& why) {
        if (result.failure.find(why + "\n") == std::string::npos) result.failure += why + "\n";
    }

    void record(double seconds, SustainResult& result) {
        recordEnableAll();
        if (hasFatalFailure(*parts)) return;
        result.ringLength =
            channels[0]->getRecorderBus() ? channels[0]->getRecorderBus()->getRingLength() : 0;
        halyx::dummy::Control& control = dummy()->control();
        const uint64 xruns = control.getXruns();
        const uint64 misses = control.getDeadlineMisses();
        startTake(take);
        if (hasFatalFailure(*parts)) {
            // A refused start tells why (the room, too many tracks): a figure of the count.
            noteAlerts(result);
            startRefused = true;
            return;
        }
        takeStarted = true;
        const Clock::time_point started = Clock::now();
        const int64 preRecord = int64(std::llround(road.preRecordSeconds * road.rate));
        const int64 fileStart = int64(std::llround(take.t1 * road.rate)) - preRecord;
        const double t2 = take.t1 + seconds + 0.3 / road.rate;
        // The measurement covers 1000 blocks from the middle of the take on.
        const int64 measureAt = int64((take.t1 + seconds / 2) * road.rate);
        PerformanceAnalyser& analyser = PerformanceAnalyser::instance();
        analyser.setName(reportName);
        analyser.setFramesCount(PerformanceAnalyser::kDefaultFramesCount);
        bool measured = false;
        double loadSum = 0.0;
        int32 loadLooks = 0;
        int32 step = 0;
        const bool reached = idleWhile(
            [&] {
                const int64 position = enginePosition();
                if (!measured && position >= measureAt) measured = analyser.start();
                if (++step % kLookInterval == 0) {
                    for (size_t k = 0; k < channels.size(); ++k) {
                        PLUXAudioChannel* channel = channels[k];
                        const int64 written = channel->getRecordedFrames();
                        result.maxLag = std::max(result.maxLag, position - fileStart - written);
                        // A file of its own after the start would be a split (an engine change):
                        // the lag would then be measured against the wrong file.
                        String path;
                        if (!channel->getRecordFilePath(path) || take.paths[k] != path.text8())
                            fail(result, "a take was split (its channel writes another file)");
                        if (channel->getAudioFlags() & PLUXAudioChannel::kRecordError)
                            fail(result, "a channel stopped writing: " +
                                             std::string(channel->getLastRecordError().text8()));
                    }
                    const float load = recorder->getDiskLoad();
                    loadSum += load;
                    ++loadLooks;
                    result.maxDiskLoad = std::max(result.maxDiskLoad, load);
                }
                return position < int64(t2 * road.rate) && result.failure.empty() && transport->stops == 0;
            },
            int32(seconds * 4000) + 60000);
        if (!reached) fail(result, "the engine did not reach the end of the take");
        stopTake(take, t2);
        result.recorded = !hasFatalFailure(*parts);
        result.seconds = secondsSince(started);
        result.xruns = control.getXruns() - xruns;
        result.deadlineMisses = control.getDeadlineMisses() - misses;
        result.meanDiskLoad = loadLooks > 0 ? float(loadSum / loadLooks) : 0.f;
        int64 bytes = 0;
        for (const std::string& path : take.paths) {
            std::error_code error;
            const std::uintmax_t size = std::filesystem::file_size(path, error);
            if (!error) bytes += static_cast<int64>(size);
        }
        result.bytesWritten = bytes;
        result.megabytesPerSecond = static_cast<double>(bytes) / 1e6 / result.seconds;
        if (result.xruns > 0) fail(result, std::to_string(result.xruns) + " xruns");
        if (result.deadlineMisses > 0)
            fail(result, std::to_string(result.deadlineMisses) + " deadline misses");
        if (result.maxLag >= PLUXAudioChannel::kHealthyLagFrames)
            fail(result, "the writer lagged " + std::to_string(result.maxLag) + " frames");
        // Past the ring's length frames were overwritten before they were written: the channels
        // must have reported the overrun then.
        const auto reported = [&](const std::vector<std::string>& texts) {
            return std::any_of(texts.begin(), texts.end(),
                               [](const std::string& text) { return text.rfind("Recording Error", 0) == 0; });
        };
        if (result.maxLag > result.ringLength && !reported(ui.notifications) && !reported(ui.popups)) {
            fail(result, "the writer lagged more than the ring holds, and no overrun was reported");
            result.wrongFiles = true;
        }
        if (transport->stops > 0) fail(result, "the recording was aborted");
        noteAlerts(result);
        // The report of the measurement: written by the main thread's idle once the audio
        // thread ended it.
        idleWhile([&] { return analyser.isMeasuring() || analyser.isReportDue(); }, 20000);
        std::ifstream file(reportName + ".txt");
        std::stringstream text;
        text << file.rdbuf();
        result.report = text.str();
        ::unlink((reportName + ".txt").c_str());
    }

    const bool multiprocessing;
    // Where the failures of the running count go (null outside run).
    ::testing::TestPartResultArray* parts = nullptr;
    std::string reportName;
    recordroad::Take take;
    // Files whose outside readers' turn came so far.
    int32 filesRead = 0;
    // The take's start was refused with the reason told, or the machine cannot run the mode.
    bool startRefused = false;
    // The take started (what goes wrong after is a figure of the count: lag, overrun, a slow end).
    bool takeStarted = false;
};

std::vector<SustainResult> sustainResults;
// The disk's rate measured in this run (MB/s).
double diskRate = 0.0;
// The room the recorder is told beside the real free space: its least room to start (2 minutes
// on every track), which the bench does not need, since it writes far less and checks its own
// room before every take.
std::atomic<int64> roomBeside{0};

bool freeSpaceWithRoomBeside(FNPath& folder, uint64& freeBytesOut) {
    std::string native;
    if (!FNFileSystem::toNativePath(&folder, native)) return false;
    const int64 real = freeBytes(native);
    if (real < 0) return false;
    freeBytesOut = static_cast<uint64>(real + roomBeside.load());
    return true;
}

// One count's take; its time is the iteration's. Every count runs, also above one that failed:
// the disk side's figures (lag, headroom, load) tell something of their own. The take fits the
// bench's budget of files and the free space it finds: shorter when they are small.
void sustainedTracks(benchmark::State& state, const SustainFormat* format) {
    const int32 tracks = static_cast<int32>(state.range(0));
    const bool multiprocessing = state.range(1) != 0;
    const int64 perSecond = int64(kRate) * format->sampleBytes * tracks;
    const int64 room = std::min(kSustainBudgetBytes, freeBytes(theFolder) - kSustainMarginBytes);
    // The pre-record comes on top of the take in every file.
    const double fits = static_cast<double>(room) / static_cast<double>(perSecond) - 5.0;
    const double seconds = std::min(sustainSeconds(), fits);
    if (seconds < 1.0) {
        state.SkipWithError((theFolder + " has no room for a take of " + std::to_string(tracks) +
                             " tracks (" + std::to_string(room / 1000000) + " MB within the budget)")
                                .c_str());
        return;
    }
    roomBeside.store((PluxDeck::kNearlyFullMinutes * 60 + 10) * perSecond);
    SustainResult result;
    for (auto _ : state) {
        SustainRoad road(tracks, multiprocessing, *format,
                         theFolder + "/performance-" + std::to_string(tracks) + "-" +
                             std::to_string(state.range(1)));
        result = road.run(seconds);
        state.SetIterationTime(result.seconds);
    }
    roomBeside.store(0);
    result.format = format->name;
    if (result.wrongFiles || result.brokenRoad) wrongResult = true;
    sustainResults.push_back(result);
    state.counters["passed"] = result.passed ? 1.0 : 0.0;
    state.counters["take s"] = seconds;
    state.counters["MB/s"] = result.megabytesPerSecond;
    state.counters["max lag"] = static_cast<double>(result.maxLag);
    state.counters["least headroom"] = static_cast<double>(result.ringLength - result.maxLag);
    state.counters["disk load"] = result.meanDiskLoad;
    state.counters["xruns"] = static_cast<double>(result.xruns);
    state.counters["deadline misses"] = static_cast<double>(result.deadlineMisses);
    if (!result.passed) {
        std::string first = result.failure.substr(0, result.failure.find('\n'));
        state.SetLabel("failed: " + first);
    }
}

// Per format: the counts of the list up to the disk's allowance and the goal's count (0.9 of
// what the disk allows) itself, or the counts $SEQ_BENCH_SUSTAIN_COUNTS names. Argument 1: the engine on the
// audio thread alone (0) or with its realtime slaves (1). The quick run: 64 tracks, the audio thread alone.
void registerSustainedTracks() {
    for (const SustainFormat& format : kSustainFormats) {
        std::vector<int32> counts;
        const int32 allowed = allowedTracks(diskRate, format);
        const int32 goal =
            std::min(kSustainCountLimit, static_cast<int32>(std::ceil(kSustainGoal * allowed)));
        const std::vector<int32> asked = sustainCountsAsked();
        if (quickRun) {
            counts = {64};
        } else if (!asked.empty()) {
            counts = asked;
        } else {
            for (const int32 count : kSustainCounts)
                if (count < goal) counts.push_back(count);
            if (goal > 0) counts.push_back(goal);
        }
        const std::string name = std::string("sustained tracks/") + format.name;
        for (const int32 multiprocessing : {0, 1}) {
            if (quickRun && multiprocessing) continue;
            for (const int32 tracks : counts)
                benchmark::RegisterBenchmark(name.c_str(), &sustainedTracks, &format)
                    ->Args({tracks, multiprocessing})
                    ->ArgNames({"tracks", "multiprocessing"})
                    ->Unit(benchmark::kMillisecond)
                    ->UseManualTime()
                    ->Iterations(1);
        }
    }
}

// Each count's findings, then per format and mode the disk's allowance, the goal and the largest
// count held beside it.
void printSustainedTracks() {
    if (sustainResults.empty()) return;
    int64 bytes = 0;
    for (const SustainResult& result : sustainResults) {
        bytes += result.bytesWritten;
        std::printf(
            "\nsustained tracks %d, %s%s: %s, %.1f s, %.1f MB/s, max lag %lld frames, least ring "
            "headroom %lld of %lld frames, disk load %.2f (max %.2f), %llu xruns, %llu deadline misses\n",
            result.tracks, result.format.c_str(), result.multiprocessing ? ", multiprocessing" : "",
            result.passed ? "passed" : "failed", result.seconds, result.megabytesPerSecond,
            static_cast<long long>(result.maxLag), static_cast<long long>(result.ringLength - result.maxLag),
            static_cast<long long>(result.ringLength), result.meanDiskLoad, result.maxDiskLoad,
            static_cast<unsigned long long>(result.xruns),
            static_cast<unsigned long long>(result.deadlineMisses));
        if (!result.passed)
            std::printf("%s%s", result.failure.c_str(), result.failure.back() == '\n' ? "" : "\n");
        if (!result.report.empty()) std::printf("%s", result.report.c_str());
    }
    std::printf(
        "\nthe disk's sequential rate (plain writer, this run): %.1f MB/s; the takes wrote %.1f MB in all\n",
        diskRate, static_cast<double>(bytes) / 1e6);
    std::printf("%-14s %-16s %10s %10s %10s %8s\n", "format", "engine", "allowed", "goal", "held",
                "x allowed");
    for (const SustainFormat& format : kSustainFormats) {
        const int32 allowed = allowedTracks(diskRate, format);
        for (const bool multiprocessing : {false, true}) {
            int32 held = 0;
            bool ran = false;
            for (const SustainResult& result : sustainResults) {
                if (result.format != format.name || result.multiprocessing != multiprocessing) continue;
                ran = true;
                if (result.passed) held = std::max(held, result.tracks);
            }
            if (!ran) continue;
            std::printf("%-14s %-16s %10d %10d %10d %8.2f\n", format.name,
                        multiprocessing ? "multiprocessing" : "audio thread", allowed,
                        static_cast<int32>(std::ceil(kSustainGoal * allowed)), held,
                        allowed > 0 ? static_cast<double>(held) / allowed : 0.0);
        }
    }
}

} // namespace

int main(int argc, char** argv) {
    // --quick: the smallest sizes, a short take and a small rate measurement (the CTest case).
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--quick") != 0) continue;
        quickRun = true;
        for (int k = i; k + 1 < argc; ++k) argv[k] = argv[k + 1];
        --argc;
        break;
    }
    AudioBufferPool::createGlobal();
    WaveFileHandler::registerWaveFiles();
    UpdateHandler::instance(true);
    std::string error;
    theFolder = benchfiles::benchFolder("bench_record", SEQ_BENCH_BUILD_DIR, error);
    if (!error.empty()) {
        std::fprintf(stderr, "bench_record: %s\n", error.c_str());
        return 1;
    }
    // The disk's own rate, first: what the sustained counts are measured against.
    const int64 rateBytes = std::min<int64>(quickRun ? int64(256) << 20 : int64(3) << 30,
                                            freeBytes(theFolder) - kSustainMarginBytes);
    if (rateBytes > 0) diskRate = measureDiskRate(theFolder, rateBytes, error);
    if (!error.empty() || diskRate <= 0.0) {
        std::fprintf(stderr, "bench_record: the disk's rate: %s\n",
                     error.empty() ? "no room to measure it" : error.c_str());
        std::filesystem::remove_all(theFolder);
        return 1;
    }
    // The recorder journals the take files it writes; the bench's own takes are listed in its
    // folder, never in the user's journal.
    ::setenv("XDG_STATE_HOME", (theFolder + "/state").c_str(), 1);
    std::printf(
        "96 kHz mono takes, in %s; the disk's sequential rate (a plain writer of %lld MB): %.1f MB/s\n"
        "disk writer (4.5 s per track, 32-bit float and 24-bit): ratio = MB/s over pwrite MB/s (goal: 0.95 "
        "or more); "
        "periodic "
        "flush: ratio = MB/s over unflushed MB/s, round/interval (goal: 0.10 or less at 1024 tracks)\n"
        "sustained tracks (up to %.0f s per take at real-time speed, within %lld MB of files): passed = no "
        "overrun, "
        "xrun, deadline miss, alert or lag of %lld frames, whole files; goal: held >= %.1f x allowed\n",
        theFolder.c_str(), static_cast<long long>(rateBytes / 1000000), diskRate, sustainSeconds(),
        static_cast<long long>(kSustainBudgetBytes / 1000000),
        static_cast<long long>(PLUXAudioChannel::kHealthyLagFrames), kSustainGoal);
    // The road fixture makes its folders under $TMPDIR: the bench's folder, on the disk.
    ::setenv("TMPDIR", theFolder.c_str(), 1);
    if (quickRun && !std::getenv("SEQ_BENCH_RECORD_SECONDS")) ::setenv("SEQ_BENCH_RECORD_SECONDS", "2", 1);
    PluxDeck::setVolumeSourcesForTesting(nullptr, &freeSpaceWithRoomBeside);
    registerDiskWriter();
    registerSustainedTracks();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    printDiskWriter();
    printSustainedTracks();
    PluxDeck::setVolumeSourcesForTesting(nullptr, nullptr);
    // The takes went with their sets; what is left is the journal's folder.
    std::error_code ignored;
    std::filesystem::remove_all(theFolder, ignored);
    AudioBufferPool::destroyGlobal();
    if (wrongResult) {
        std::fprintf(stderr,
                     "bench_record: a run's files do not hold what was recorded, or its writing failed\n");
        return 1;
    }
    return 0;
}
