// Speed of writing a 64-track recording to disk: 64 mono Wave files of 96 kHz 24-bit samples,
// written round-robin in blocks of 256 float frames, the way the recorder hands its tracks to the
// disk. The program path goes through an `AudioAccessor` with a float client format over the
// data stream each `AudioFile` creates for recording (created in mode 39: read, write, share
// read, and the 64 KiB write buffer); the accessor converts every block to 24-bit and the
// buffered stream collects the blocks. The reference writes the same bytes (header room, then the
// 768 bytes of each 24-bit block at its place) with one plain `pwrite` per block into the same
// files. Both runs create their files, end with every header written and an `fsync` of every
// file, and count all of that; removing the files afterwards is not counted.
//
// The files go to $SEQ_BENCH_DIR, by default the build folder; a tmpfs folder is refused, since
// it would measure memory instead of the disk. Before the timed runs one set is written through
// the program path and soxi must find the frame count in the first and last file.
//
// The table gives MB/s of 24-bit sample data for both paths, the program path's share of the
// pwrite speed (1.00 = as fast) and its margin over the 18.4 MB/s that 64 such tracks need
// (96000 x 3 bytes x 64 per second).
//
// The program ends with exit status 1 when the checked set is wrong or a timed run fails on the
// way (a file not created, a block not written, a file not finished). --quick writes one second
// per track and times each path once: the CTest case.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include "bench/audio/benchfiles.h"
#include "bench/benchoptions.h"
#include "sequencer/audio/files/audiofile.h"
#include "sequencer/audio/files/audiofilehandler.h"
#include "sequencer/audio/files/wave/wavefilehandler.h"
#include "sequencer/audio/streams/audioaccessor.h"
#include "sequencer/audio/streams/audiobufferpool.h"
#include "sequencer/base/objects/sharedptr.h"
#include "sequencer/base/strings/fstring.h"
#include "sequencer/foundation/files/fnfilesystem.h"
#include "sequencer/foundation/files/fnpath.h"
#include "tests/support/outsidetool.h"

namespace {

constexpr int32 kTracks = 64;
constexpr int32 kRate = 96000;
constexpr int32 kSampleBytes = 3;
constexpr int32 kBlock = 256;
constexpr int32 kBlockBytes = kBlock * kSampleBytes;
// Ten seconds of recording per run: 184 MB over the 64 files; one second in the quick run.
constexpr int32 kFullFrames = 10 * kRate;
constexpr int32 kQuickFrames = kRate;
static_assert(kFullFrames % kBlock == 0 && kQuickFrames % kBlock == 0, "whole blocks");
// The frames per track of this run.
int32 runFrames = kFullFrames;
int32 runBlocks = runFrames / kBlock;
// The recorder's data streams: read, write, share read, and buffered writing.
constexpr int32 kRecordingMode = 39;
// Distinct signal blocks; track t writes block (b + t) % kSignalBlocks at block b.
constexpr int32 kSignalBlocks = 64;
constexpr double kNeededMBPerSecond = double(kRate) * kSampleBytes * kTracks / 1e6;
double megabytesPerRun() {
    return double(runFrames) * kSampleBytes * kTracks / 1e6;
}
// A timed run failed on the way: the program ends with exit status 1.
bool runFailed = false;

// The tracks' float samples and the same samples as 24-bit little-endian bytes.
struct Signal {
    Signal() : floats(size_t(kSignalBlocks) * kBlock), bytes(floats.size() * kSampleBytes) {
        uint32 state = 12345u;
        for (size_t i = 0; i < floats.size(); ++i) {
            state = state * 1664525u + 1013904223u;
            floats[i] = float(int32(state >> 8) - (1 << 23)) / float(1 << 23) * 0.9f;
            const int32 value = int32(std::lrint(double(floats[i]) * 8388607.0));
            for (int32 b = 0; b < kSampleBytes; ++b) bytes[i * kSampleBytes + b] = uint8(value >> (8 * b));
        }
    }
    const float* floatBlock(int32 index) const {
        return floats.data() + size_t(index % kSignalBlocks) * kBlock;
    }
    const uint8* byteBlock(int32 index) const {
        return bytes.data() + size_t(index % kSignalBlocks) * kBlockBytes;
    }

    std::vector<float> floats;
    std::vector<uint8> bytes;
};

std::string trackPath(const std::string& folder, int32 track) {
    return folder + "/track" + std::to_string(track) + ".wav";
}

void removeTracks(const std::string& folder) {
    for (int32 t = 0; t < kTracks; ++t) ::unlink(trackPath(folder, t).c_str());
}

using benchfiles::syncFile;

SharedPtr<FNPath> pathOf(const std::string& nativePath) {
    String text = FNFileSystem::fromNativePath(nativePath.c_str());
    return SharedPtr<FNPath>::adopt(new FNPath(text.text16(), FPath::kFile));
}

// A new 96 kHz 24-bit mono Wave file object for the path.
SharedPtr<AudioFile> newTrackFile(const std::string& nativePath) {
    auto file = SharedPtr<AudioFile>::adopt(new AudioFile(pathOf(nativePath), true));
    file->setChannelCount(1);
    file->setSampleSize(24);
    file->setSampleRate(kRate);
    file->setSampleFormat(kSampleFormatSigned);
    return file;
}

// The tracks through `AudioFile` data streams and float accessors: create, write, close (which
// finishes each header), fsync. An empty text on success.
std::string writeThroughAudioFiles(const std::string& folder, const Signal& signal) {
    std::vector<SharedPtr<AudioFile>> files;
    std::vector<AudioAccessor*> writers;
    std::string error;
    for (int32 t = 0; t < kTracks && error.empty(); ++t) {
        files.push_back(newTrackFile(trackPath(folder, t)));
        AudioStreamHandle* stream = files.back()->createDataStream(kRecordingMode);
        if (!stream) {
            error = "cannot create " + trackPath(folder, t);
            break;
        }
        auto* writer = new AudioAccessor(stream, true, true);
        writer->setSampleFormat(kSampleFormatFloat);
        writer->setSampleSize(32);
        writers.push_back(writer);
    }
    for (int32 b = 0; b < runBlocks && error.empty(); ++b) {
        for (int32 t = 0; t < kTracks; ++t) {
            if (writers[size_t(t)]->write(kBlock, signal.floatBlock(b + t), false) != kBlock) {
                error = "a block did not go to " + trackPath(folder, t);
                break;
            }
        }
    }
    // Closing the accessor closes its data stream, which finishes the header.
    for (AudioAccessor* writer : writers) writer->release();
    for (int32 t = 0; t < int32(writers.size()); ++t) {
        if (!syncFile(trackPath(folder, t)) && error.empty()) error = "cannot fsync " + trackPath(folder, t);
    }
    return error;
}

// The same files with one pwrite per block: header room, the blocks, the header again, fsync.
std::string writeWithPwrite(const std::string& folder, const Signal& signal, int64 dataOffset) {
    std::vector<int> fds;
    std::vector<uint8> header(size_t(dataOffset), 0);
    std::string error;
    for (int32 t = 0; t < kTracks; ++t) {
        const int fd = ::open(trackPath(folder, t).c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0 || ::pwrite(fd, header.data(), header.size(), 0) != ssize_t(header.size())) {
            error = "cannot create " + trackPath(folder, t);
            if (fd >= 0) ::close(fd);
            break;
        }
        fds.push_back(fd);
    }
    for (int32 b = 0; b < runBlocks && error.empty(); ++b) {
        const off_t at = off_t(dataOffset) + off_t(b) * kBlockBytes;
        for (int32 t = 0; t < kTracks; ++t) {
            if (::pwrite(fds[size_t(t)], signal.byteBlock(b + t), kBlockBytes, at) != kBlockBytes) {
                error = "a block did not go to " + trackPath(folder, t);
                break;
            }
        }
    }
    for (int fd : fds) {
        const bool finished = ::pwrite(fd, header.data(), header.size(), 0) == ssize_t(header.size());
        const bool synced = ::fsync(fd) == 0;
        if ((::close(fd) != 0 || !finished || !synced) && error.empty()) error = "cannot finish a file";
    }
    return error;
}

using Writer = std::string (*)(const std::string&, const Signal&, int64);

std::string writeThroughAudioFilesAt(const std::string& folder, const Signal& signal, int64) {
    return writeThroughAudioFiles(folder, signal);
}

// soxi's frame count of a file; -1 with its output in error when it gives none.
int64 soxiFrames(const std::string& path, std::string& error) {
    ToolRun run = runTool({"soxi", "-s", path});
    if (!run.started) {
        error = "soxi is not installed: run scripts/setup";
        return -1;
    }
    char* end = nullptr;
    const long long frames = std::strtoll(run.output.c_str(), &end, 10);
    if (run.exitCode != 0 || end == run.output.c_str()) {
        error = "soxi: " + run.output;
        return -1;
    }
    return frames;
}

// Writes one set through the program path and checks its files with soxi; the data offset of
// the files in dataOffset. An empty text on success.
std::string checkWrittenFiles(const std::string& folder, const Signal& signal, int64& dataOffset) {
    std::string error = writeThroughAudioFiles(folder, signal);
    if (error.empty()) {
        auto written = SharedPtr<AudioFile>::adopt(new AudioFile(pathOf(trackPath(folder, 0)), false));
        dataOffset = written->getFrameCount() == runFrames && written->getHandler()
                         ? written->getHandler()->getDataOffset()
                         : -1;
        if (dataOffset <= 0) error = "the first file does not read back with all its frames";
    }
    for (int32 t : {0, kTracks - 1}) {
        if (!error.empty()) break;
        const int64 frames = soxiFrames(trackPath(folder, t), error);
        if (frames >= 0 && frames != runFrames)
            error = "soxi counts " + std::to_string(frames) + " frames in " + trackPath(folder, t) +
                    ", not " + std::to_string(runFrames);
    }
    removeTracks(folder);
    return error;
}

// Console output, and the real seconds per iteration of every run under its name.
class KeepingReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.error_occurred || run.run_type != Run::RT_Iteration || run.iterations == 0) continue;
            seconds[run.run_name.function_name] = run.real_accumulated_time / double(run.iterations);
        }
        ConsoleReporter::ReportRuns(runs);
    }

    std::map<std::string, double> seconds;
};

void registerRun(const char* name, Writer writer, const std::string& folder, const Signal& signal,
                 int64 dataOffset, int64 iterations) {
    benchmark::RegisterBenchmark(name,
                                 [writer, folder, &signal, dataOffset](benchmark::State& state) {
                                     for (auto _ : state) {
                                         std::string error = writer(folder, signal, dataOffset);
                                         state.PauseTiming();
                                         removeTracks(folder);
                                         state.ResumeTiming();
                                         if (!error.empty()) {
                                             runFailed = true;
                                             state.SkipWithError(error.c_str());
                                             break;
                                         }
                                     }
                                     state.counters["MB/s"] = benchmark::Counter(
                                         megabytesPerRun(), benchmark::Counter::kIsIterationInvariantRate);
                                 })
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Iterations(iterations);
}

} // namespace

int main(int argc, char** argv) {
    // --quick: one second per track and one timed run per path (the CTest case).
    const bool quick = benchoptions::takeFlag(argc, argv, "--quick");
    if (quick) {
        runFrames = kQuickFrames;
        runBlocks = runFrames / kBlock;
    }
    AudioBufferPool::createGlobal();
    WaveFileHandler::registerWaveFiles();
    std::string error;
    const std::string folder = benchfiles::benchFolder("bench_audiofilewriting", SEQ_BENCH_BUILD_DIR, error);
    if (!error.empty()) {
        std::fprintf(stderr, "bench_audiofilewriting: %s\n", error.c_str());
        return 1;
    }
    const Signal signal;
    int64 dataOffset = 0;
    error = checkWrittenFiles(folder, signal, dataOffset);
    if (!error.empty()) {
        std::fprintf(stderr, "bench_audiofilewriting: %s\n", error.c_str());
        ::rmdir(folder.c_str());
        return 1;
    }
    std::printf("%d files of %d frames written through AudioFile: soxi counts every frame\n", kTracks,
                runFrames);

    const int64 iterations = quick ? 1 : 3;
    registerRun("AudioFile and accessor", &writeThroughAudioFilesAt, folder, signal, dataOffset, iterations);
    registerRun("pwrite", &writeWithPwrite, folder, signal, dataOffset, iterations);
    benchmark::Initialize(&argc, argv);
    KeepingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    ::rmdir(folder.c_str());

    auto rate = [&](const char* name) {
        auto found = reporter.seconds.find(name);
        return found == reporter.seconds.end() || found->second <= 0 ? 0.0
                                                                     : megabytesPerRun() / found->second;
    };
    const double ours = rate("AudioFile and accessor");
    const double plain = rate("pwrite");
    std::printf("\n%d tracks x 96 kHz x 24-bit, %d-frame float blocks, %.1f MB per run (needed: %.1f MB/s)\n",
                kTracks, kBlock, megabytesPerRun(), kNeededMBPerSecond);
    std::printf("%-24s %10s %10s %14s %10s\n", "path", "MB/s", "x pwrite", "margin MB/s", "x needed");
    auto row = [&](const char* name, double value) {
        std::printf("%-24s %10.1f %10.2f %14.1f %10.1f\n", name, value, plain > 0 ? value / plain : 0.0,
                    value - kNeededMBPerSecond, value / kNeededMBPerSecond);
    };
    row("AudioFile and accessor", ours);
    row("pwrite", plain);
    AudioBufferPool::destroyGlobal();
    if (runFailed) {
        std::fprintf(stderr, "bench_audiofilewriting: a timed run failed\n");
        return 1;
    }
    return 0;
}
