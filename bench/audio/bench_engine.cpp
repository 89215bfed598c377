// The process graph's cost per block as a share of the block period (96 kHz, 256 frames: 2667
// µs): mean, 99th percentile and maximum of the blocks, for 64, 256, 512 and 1024 channels on 1,
// 2, 4 and 8 engine threads, and 768 channels on 2; then where the time of a block goes on 8
// threads (the units' processing time by stage, summed over the threads, beside the audio
// thread's own share).
//
// The graph is a mixer of test units. Each channel is a unit: an input device bus on one capture
// port, a splitter that also feeds the channel's recorder (through a record patcher), a gain
// stage with its meter on, and a patcher chain as a channel builds it: an input patcher, an
// insert patcher (every eighth channel with a 64-sample delay inside), a patcher holding a volume
// splitter whose one send is on, and the main output patcher to one of 16 mono group busses. The
// send goes to the group half-way round, so every group takes main outputs and sends. Each
// group unit feeds its bus through an output patcher to the left (even groups) or right (odd)
// speaker of the stereo master bus, whose unit ends in an output device bus on two playback
// ports. The recorders keep their pre-record ring as the multitrack device sets it (4 s).
//
// The root runs in real time and this thread delivers the blocks one by one through its process
// callback, as a driver's thread does (waiting, untimed, until the slaves have left the block
// before), each timed with the monotonic clock; the thread count is chosen through the
// processor-info seam and the root's multiprocessing switch. After its blocks every graph run checks that the
// playback ports carry the expected sums and that a recorder holds what it recorded; a run
// that fails says so in the table, and the program then ends with exit status 1.
//
// The goals, each printed beside its figure: 1024 channels on 8 threads within 25 % of the
// block on average and 50 % at the 99th percentile; on 2 threads, the largest channel count
// whose 99th percentile stays within 50 %, at least 512.
//
// Beside the graph: a plain loop on one thread that makes the same copies, gains and sums (the
// plain loops of bench_dsp, compiled with -O3 -march=native), and the audio layer's own cycle
// around a block (capture copied in, playback copied out and zeroed) for the same channels.
//
// Options: --quick runs few blocks (seconds in all); --realtime[=priority] runs the blocks under
// SCHED_FIFO (default priority 70) on this thread and on the slaves, as under a realtime audio
// server, where the system allows it, and delivers them once per period (the slaves then hold
// their processors for the run); the Google Benchmark options select runs
// (--benchmark_filter=graph/1024/). Each run stops at its time budget. With more engine threads
// than processors the figures mean little: the table names the processors.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench/audio/benchtable.h"
#include "bench/audio/blocktiming.h"
#include "bench/audio/plainloops.h"
#include "bench/audio/testunitgraph.h"
#include "components/halyx/core/scheduling.h"
#include "sequencer/foundation/modules/fprocessorinfo.h"

namespace {

using namespace enginebench;

constexpr double kGoalMean = 25.0;
constexpr double kGoalP99 = 50.0;
constexpr double kTwoThreadP99 = 50.0;
constexpr int32 kTwoThreadChannels = 512;

const int32 kChannelCounts[] = {64, 256, 512, 1024};
const int32 kThreadCounts[] = {1, 2, 4, 8};
// Further channel counts run on 2 threads only, for the two-thread goal.
const int32 kTwoThreadOnlyCounts[] = {768};
constexpr int32 kSplitThreads = 8;

// --- the plain mixer ---

// The graph's copies, gains and sums as plain loops on one thread: the input copied in, copied
// to the recorder's bus and appended to its ring, the gain with its peak, the insert delay's ring
// on every eighth channel, the volume and the send distributed, the group, master and output
// sums and copies.
class PlainMixer {
public:
    explicit PlainMixer(int32 channels)
        : channels(channels), ringLength(recorderRingLength()), captures(size_t(channels)),
          inputs(size_t(channels)), recordInputs(size_t(channels)), recordBusses(size_t(channels)),
          mains(size_t(channels)), sends(size_t(channels)), groups(kGroups), master(2), playbacks(2),
          peaks(size_t(channels), 0.0f), rings(size_t(channels) * size_t(ringLength), 0.0f) {
        for (int32 c = 0; c < channels; ++c) {
            std::fill(std::begin(captures[size_t(c)].samples), std::end(captures[size_t(c)].samples),
                      inputLevel(c));
            if (hasInsertDelay(c)) delays.push_back(std::vector<float>(kBlock + kInsertDelay, 0.0f));
        }
    }

    bool block() {
        const float gains[2] = {kVolume, kSendGain};
        const float increments[2] = {0.0f, 0.0f};
        for (Block& group : groups) std::memset(group.samples, 0, sizeof group.samples);
        size_t delay = 0;
        for (int32 c = 0; c < channels; ++c) {
            const size_t k = size_t(c);
            float* in = inputs[k].samples;
            std::memcpy(in, captures[k].samples, sizeof(Block));
            std::memcpy(recordInputs[k].samples, in, sizeof(Block));
            std::memcpy(recordBusses[k].samples, recordInputs[k].samples, sizeof(Block));
            writeRing(&rings[k * size_t(ringLength)], ringLength, ringWrite, recordBusses[k].samples);
            peaks[k] = plainScalePeak(in, in, kBlock, kGain, peaks[k]);
            if (hasInsertDelay(c)) {
                std::vector<float>& ring = delays[delay++];
                writeRing(ring.data(), kBlock + kInsertDelay, delayWrite, in);
                readRing(ring.data(), kBlock + kInsertDelay, delayRead, in);
            }
            float* outputs[2] = {mains[k].samples, sends[k].samples};
            plainDistribute(in, outputs, gains, increments, 2, kBlock, 0);
            plainAccumulate(mains[k].samples, groups[size_t(groupOf(c))].samples, kBlock, 1.0f);
            plainAccumulate(sends[k].samples, groups[size_t(sendGroupOf(c))].samples, kBlock, 1.0f);
        }
        ringWrite = (ringWrite + kBlock) % ringLength;
        delayWrite = (delayWrite + kBlock) % (kBlock + kInsertDelay);
        delayRead = (delayRead + kBlock) % (kBlock + kInsertDelay);
        for (Block& side : master) std::memset(side.samples, 0, sizeof side.samples);
        for (int32 g = 0; g < kGroups; ++g)
            plainAccumulate(groups[size_t(g)].samples, master[size_t(sideOf(g))].samples, kBlock, 1.0f);
        for (int32 side = 0; side < 2; ++side)
            std::memcpy(playbacks[size_t(side)].samples, master[size_t(side)].samples, sizeof(Block));
        benchmark::ClobberMemory();
        return true;
    }

    std::string checkOutput() const {
        for (int32 side = 0; side < 2; ++side) {
            const double expected = expectedOutput(channels, side);
            if (std::fabs(playbacks[size_t(side)].samples[kBlock - 1] - expected) >
                1e-4 * std::max(1.0, expected))
                return "the plain loop's sums are wrong";
        }
        return "";
    }

private:
    static void writeRing(float* ring, int32 length, int32 at, const float* block) {
        const int32 first = std::min(kBlock, length - at);
        std::memcpy(ring + at, block, sizeof(float) * size_t(first));
        std::memcpy(ring, block + first, sizeof(float) * size_t(kBlock - first));
    }
    static void readRing(const float* ring, int32 length, int32 at, float* block) {
        const int32 first = std::min(kBlock, length - at);
        std::memcpy(block, ring + at, sizeof(float) * size_t(first));
        std::memcpy(block + first, ring, sizeof(float) * size_t(kBlock - first));
    }

    const int32 channels;
    const int32 ringLength;
    std::vector<Block> captures, inputs, recordInputs, recordBusses, mains, sends, groups, master, playbacks;
    std::vector<float> peaks;
    std::vector<float> rings;
    std::vector<std::vector<float>> delays;
    int32 ringWrite = 0;
    int32 delayWrite = 0;
    int32 delayRead = kBlock;
};

// --- runs ---

std::string graphKey(int32 channels, int32 threads) {
    return runName("graph", channels, threads);
}
std::string plainKey(int32 channels) {
    return runName("plain", channels);
}
std::string copyKey(int32 channels) {
    return runName("copy", channels);
}
std::string splitKey(int32 channels) {
    return runName("split", channels, kSplitThreads);
}

void runGraph(benchmark::State& state, int32 channels, int32 threads) {
    runTestUnitGraph(state, graphKey(channels, threads), channels, threads);
}

void runPlain(benchmark::State& state, int32 channels) {
    currentRig.reset();
    PlainMixer mixer(channels);
    BlockStats& stats = timeBlocks(state, plainKey(channels), [&mixer] { return mixer.block(); });
    stats.failure = mixer.checkOutput();
}

void runSplit(benchmark::State& state, int32 channels) {
    runStageSplit(state, splitKey(channels), channels, kSplitThreads);
}

void runCopy(benchmark::State& state, int32 channels) {
    runCopyCycle(state, copyKey(channels), channels, 2);
}

void printRow(const char* what, const std::string& key) {
    auto found = results.find(key);
    if (found == results.end()) return;
    const BlockStats& s = found->second;
    std::printf("%-34s %8.1f %8.2f %8.2f %8.2f %7d  %s%s\n", what, s.meanUs, 100.0 * s.meanUs / kPeriodUs,
                100.0 * s.p99Us / kPeriodUs, 100.0 * s.maxUs / kPeriodUs, s.blocks, s.failure.c_str(),
                s.budgetHit ? " (time budget used up)" : "");
}

// The largest channel count whose 2-thread run stays within the goal at p99 (0: none).
int32 largestTwoThreadCount() {
    int32 largest = 0;
    for (const auto& [key, stats] : results) {
        int32 channels = 0;
        int32 threads = 0;
        if (std::sscanf(key.c_str(), "graph/%d/%d", &channels, &threads) != 2 || threads != 2) continue;
        if (stats.blocks > 0 && stats.failure.empty() && 100.0 * stats.p99Us / kPeriodUs <= kTwoThreadP99)
            largest = std::max(largest, channels);
    }
    return largest;
}

void printTable() {
    const FProcessorInfo info = processorInfo();
    std::string scheduling = "normal scheduling";
    if (realtimePriority > 0)
        scheduling = realtimeRefused ? "SCHED_FIFO refused, normal scheduling"
                                     : "SCHED_FIFO priority " + std::to_string(realtimePriority);
    std::printf(
        "\nengine cost per block at 96 kHz, 256 frames (period %.0f us); %d processors, %d usable by this "
        "process; %s%s\n",
        kPeriodUs, info.processors, systemProcessors(), scheduling.c_str(),
        runLength.blocks == kQuickRun.blocks ? "; quick run" : "");
    std::printf("%-34s %8s %8s %8s %8s %7s\n", "run", "mean us", "mean %", "p99 %", "max %", "blocks");
    auto graphRow = [](int32 channels, int32 threads) {
        const std::string what = "graph " + std::to_string(channels) + " ch, " + std::to_string(threads) +
                                 (threads == 1 ? " thread" : " threads") +
                                 (threads > systemProcessors() ? " (> processors)" : "");
        printRow(what.c_str(), graphKey(channels, threads));
    };
    for (int32 channels : kChannelCounts) {
        for (int32 threads : kThreadCounts) graphRow(channels, threads);
        printRow(("plain loop " + std::to_string(channels) + " ch, 1 thread").c_str(), plainKey(channels));
        printRow(("audio layer copy " + std::to_string(channels) + " + 2 ch").c_str(), copyKey(channels));
    }
    for (int32 channels : kTwoThreadOnlyCounts) graphRow(channels, 2);
    std::printf("\nwhere the time of a block goes, %d threads:\n", kSplitThreads);
    for (int32 channels : kChannelCounts)
        printSplit("graph " + std::to_string(channels) + " ch", splitKey(channels));
    std::printf("\n");
    printGoal(graphKey(1024, 8), "1024 channels on 8 threads", kGoalMean, kGoalP99);
    const int32 largest = largestTwoThreadCount();
    std::printf(
        "goal: 2 threads, the largest channel count whose p99 stays within %.0f %%: %d of the counts run "
        "(goal >= %d): %s\n",
        kTwoThreadP99, largest, kTwoThreadChannels, largest >= kTwoThreadChannels ? "met" : "missed");
}

} // namespace

int main(int argc, char** argv) {
    // --quick and --realtime are ours; everything else goes to Google Benchmark.
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--quick") == 0)
            runLength = kQuickRun;
        else if (std::strcmp(argv[i], "--realtime") == 0)
            realtimePriority = kDefaultRealtimePriority;
        else if (std::strncmp(argv[i], "--realtime=", 11) == 0)
            realtimePriority = std::clamp(std::atoi(argv[i] + 11), 1, 99);
        else
            argv[kept++] = argv[i];
    }
    argc = kept;
    // The audio thread runs its blocks with denormals flushed; the slaves take the mode over.
    halyx::enableDenormalFlushing();

    auto registerGraph = [](int32 channels, int32 threads) {
        benchmark::RegisterBenchmark(
            graphKey(channels, threads).c_str(),
            [channels, threads](benchmark::State& state) { runGraph(state, channels, threads); })
            ->Iterations(runLength.blocks)
            ->UseManualTime()
            ->Unit(benchmark::kMicrosecond);
    };
    for (int32 channels : kChannelCounts) {
        for (int32 threads : kThreadCounts) registerGraph(channels, threads);
        benchmark::RegisterBenchmark(splitKey(channels).c_str(),
                                     [channels](benchmark::State& state) { runSplit(state, channels); })
            ->Iterations(runLength.blocks)
            ->UseManualTime()
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(plainKey(channels).c_str(),
                                     [channels](benchmark::State& state) { runPlain(state, channels); })
            ->Iterations(runLength.blocks)
            ->UseManualTime()
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(copyKey(channels).c_str(),
                                     [channels](benchmark::State& state) { runCopy(state, channels); })
            ->Iterations(runLength.blocks)
            ->UseManualTime()
            ->Unit(benchmark::kMicrosecond);
    }
    for (int32 channels : kTwoThreadOnlyCounts) registerGraph(channels, 2);
    TableReporter reporter;
    runForTable(reporter, &argc, argv);
    currentRig.reset();
    printTable();
    return reportFailures() > 0 ? 1 : 0;
}
