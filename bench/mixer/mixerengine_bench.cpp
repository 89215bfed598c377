// The mixer engine's cost per block as a share of the block period (96 kHz, 256 frames: 2667 µs):
// mean, 99th percentile and maximum of the blocks, for 64, 256 and 1024 channels on 1, 2, 4 and 8
// engine threads.
//
// The mixer: N mono input channels, each on one capture port of the dummy device and feeding its
// recorder bus; N stand-in audio channels (the engine tests' StandInChannel), stand-in k
// monitoring input channel k's recorder bus, routed to one of 16 mono output channels, each on
// one playback port: stand-in 1 alone, at unity gain, feeds the first output, the others, their
// faders moving all the time, share the other 15. The dummy device runs free (speed 0) with N
// inputs and 16 outputs, so the blocks follow one another as fast as the engine allows. The
// mixer device drives the engine as in the program; the edition's pin limits are raised through
// a table of the benchmark's own, loaded before the product's table.
//
// Each block is timed on the dummy's audio thread: the process callback the device layer calls
// is the root behind a clock that notes the block's duration into a ring made beforehand (no
// allocation, no lock on that thread), with the processor time the block took that thread (the
// table's second line per run: below the duration when the thread was preempted, or, with
// several engine threads, the audio thread's own share), and the engine threads' context switches
// per block (the audio thread's and the slaves': preempted, when the system gave a thread's
// processor to another thread while it wanted to run on, and waiting, when it slept at a barrier
// or a start gate). Meanwhile the main thread moves the
// stand-ins' faders every 0.5 ms and does what the program's idle timer does every 10 ms: the
// mixer's idle pass, which also updates every channel's meters. After its blocks a run checks,
// through the dummy's playback tap, that the first playback port plays input 1's identity signal
// (24 bits) whole: no gap, duplicate or swap.
//
// Beside it, for each channel count:
// - the test-unit graph of bench_engine (bench/audio/testunitgraph.h) of the same size, its
//   blocks delivered by this thread through the root's process callback, on the same thread
//   counts;
// - the audio component's own copy cycle for N capture and 16 playback channels;
// - the main-thread idle pass with every channel's meters, timed pass by pass (10 ms apart) while
//   the engine runs;
// - one mono input bus added while the engine runs: the time of the call, the time until the
//   engine runs again (idle passes until the root is resumed), and the blocks the engine skipped
//   meanwhile.
//
// With several engine threads the slaves may run behind the audio thread's block by up to seven
// blocks (the audio thread takes their units over); a slave that stays that far behind for
// longer than a block period stops the engine until the mixer restarts it. Every block counts:
// a run with blocks not processed fails, and the program then ends with exit status 1, as it
// does when a run's output check fails.
//
// The goals, printed beside their figures: 1024 channels on 8 threads within 30 % of the block on
// average and 60 % at the 99th percentile; every block processed in every mixer run.
//
// Options: --quick runs few blocks (seconds in all); --paced runs the dummy at speed 1, one block
// per period as a card delivers them; --realtime[=priority] runs the dummy's audio thread, and
// with it the slaves, under SCHED_FIFO (default priority 70) where the system allows it (the
// main thread holds that scheduling while a mixer is up, so the device's thread takes it over
// when it starts; free-running, the audio thread then holds its processor for the run), and
// the test-unit runs as bench_engine's --realtime does; the Google Benchmark options select runs
// (--benchmark_filter=mixer/1024/). With more engine threads than processors the figures mean
// little: the table names the processors.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <time.h>
#include <unistd.h>
#include <vector>

#include "bench/audio/benchtable.h"
#include "bench/audio/blocktiming.h"
#include "bench/audio/testunitgraph.h"
#include "bench/mixer/blockclock.h"
#include "components/halyx/core/monotonicclock.h"
#include "components/halyx/core/scheduling.h"
#include "components/halyx/testsig/checker.h"
#include "halyx/ihalyx.h"
#include "sequencer/audio/graph/busses/pluxhalyxbuspin.h"
#include "sequencer/audio/graph/busses/pluxophalyxinputbus.h"
#include "sequencer/audio/graph/busses/pluxophalyxoutputbus.h"
#include "sequencer/audio/graph/tree/imultitrackdeviceside.h"
#include "sequencer/audio/graph/tree/pluxprocessroot.h"
#include "sequencer/audio/streams/aspeakerarrangement.h"
#include "sequencer/base/objects/fobject.h"
#include "sequencer/base/objects/updatehandler.h"
#include "sequencer/foundation/modules/fprocessorinfo.h"
#include "sequencer/mixer/engine/channels/pluxinputchannel.h"
#include "sequencer/mixer/engine/channels/pluxoutputchannel.h"
#include "sequencer/mixer/engine/levels/pluxvolumevalue.h"
#include "sequencer/mixer/engine/mixerdevice/pluxmixerdevice.h"
#include "sequencer/mixer/engine/routing/pluxbusvalue.h"
#include "sequencer/win/edition/editionstore.h"
#include "tests/mixer/engine/enginegraphtest.h"
#include "tests/mixer/engine/sinktap.h"
#include "tests/mixer/engine/standinchannel.h"

namespace {

using enginebench::BlockStats;
using enginebench::kBlock;
using enginebench::kPeriodUs;
using enginebench::results;
using enginebench::runLength;

constexpr int32 kOutputs = 16;
// The identity signal's width on the inputs; stand-in 1 passes it at unity gain.
constexpr int32 kSignalBits = 24;
// Blocks of the first output checked after a run.
constexpr int32 kCheckBlocks = 16;
constexpr double kGoalMean = 30.0;
constexpr double kGoalP99 = 60.0;
// The recorder busses' ring: the benchmark records nothing, so a short pre-record time keeps
// 1024 rings small.
constexpr double kMixerPreRecordSeconds = 0.25;
// The steps of the moving faders between the main thread's idle passes.
constexpr int32 kFaderStepUs = 500;
// Idle passes timed per channel count.
constexpr int32 kIdlePasses = 200;
constexpr int32 kQuickIdlePasses = 30;

// The dummy's speed: 0 free-running; --paced gives 1, one block per period as a card delivers
// them.
int32 dummySpeed = 0;

const int32 kChannelCounts[] = {64, 256, 1024};
const int32 kThreadCounts[] = {1, 2, 4, 8};

// The benchmark's edition rows, loaded before the product's table (whose rows then keep these
// values): room for 1024 mono inputs and the outputs.
const EditionRow kRaisedPinLimits[] = {
    {"kMaxHalyxInputPins", 4096},
    {"kMaxHalyxOutputPins", 4096},
};

// The audio thread's mean processor time per block of each mixer run, in µs.
std::map<std::string, double> cpuMeans;
// The engine threads' context switches during each mixer run's timed blocks.
std::map<std::string, mixerbench::EngineSwitches> switchCounts;

// Stand-in 1 alone on the first output; the others share the other outputs.
int32 inputTarget(int32 channel) {
    return channel == 0 ? 0 : 1 + (channel - 1) % (kOutputs - 1);
}

using mixerbench::BlockClock;
using mixerbench::deliverChanges;
using mixerbench::kIdleIntervalUs;
using mixerbench::MixerFixture;

class PreRecordSide final : public IMultitrackDeviceSide {
public:
    double getPreRecordSeconds() override { return kMixerPreRecordSeconds; }
};

// The mixer of `channels` input channels, stand-ins and 16 output channels on the free-running
// dummy, with the block clock in front of the root.
class MixerRig {
public:
    explicit MixerRig(int32 channels) : channels(channels) {
        EditionStore::clear();
        EditionStore::loadEditionTable(kRaisedPinLimits, int32(std::size(kRaisedPinLimits)));
        EditionStore::loadEditionTable(EditionStore::kProductTable, EditionStore::kProductTableCount);
        PLUXChannel::installChannelSetups();
        fixture.setUp();
        setMultitrackDeviceSide(&preRecord);
        const std::string config = "in=" + std::to_string(channels) + ",out=" + std::to_string(kOutputs) +
                                   ",rate=96000,block=256,speed=" + std::to_string(dummySpeed) +
                                   ",signal=identity,bits=" + std::to_string(kSignalBits);
        if (!fixture.start(config)) {
            failure = "the dummy device does not start";
            return;
        }
        build();
    }
    ~MixerRig() {
        mixerbench::removeClock(fixture, clock);
        clearProcessorInfoForTests();
        fixture.tearDown();
        setMultitrackDeviceSide(nullptr);
        PLUXChannel::clearInstalledChannelSetups();
        EditionStore::clear();
    }
    MixerRig(const MixerRig&) = delete;
    MixerRig& operator=(const MixerRig&) = delete;

    // Empty when the mixer was built and runs.
    const std::string& getFailure() const { return failure; }

    // The root on `threads` engine threads; false when it runs another number.
    bool useThreads(int32 threads) { return mixerbench::runOnThreads(fixture, threads); }

    // The stand-ins' faders move a step, each on its own curve.
    void moveFaders() {
        ++moves;
        const double phase = double(moves) * 0.05;
        for (size_t k = 1; k < standIns.size(); ++k)
            standIns[k]->getVolumeValue()->setGain(0.6 + 0.35 * std::sin(phase + 0.01 * double(k)));
        deliverChanges();
    }

    // Times `blocks` blocks of the running engine (after the warm-up ones) while the main thread
    // moves the faders every 0.5 ms and runs the idle pass every 10 ms.
    BlockStats timeBlocks(const std::string& key, int32 blocks, int32 warmUp) {
        return mixerbench::timeClockBlocks(
            *clock, blocks, warmUp, cpuMeans, key, [&](auto done) { return waitWhileTicking(done); },
            [&] { return checkPlayback(); }, &switchCounts[key]);
    }

    // Each pass timed on its own, 10 ms apart, the faders moving in between.
    BlockStats timeIdlePasses(int32 passes) {
        std::vector<double> us;
        us.reserve(size_t(passes));
        for (int32 i = 0; i < passes; ++i) {
            moveFaders();
            const int64 start = halyx::monotonicNow();
            fixture.idleStep();
            us.push_back(double(halyx::monotonicNow() - start) / 1000.0);
            usleep(kIdleIntervalUs);
        }
        BlockStats stats;
        enginebench::summarize(us, stats);
        return stats;
    }

    // One mono input bus added while the engine runs, then removed again.
    struct BusAdd {
        double callUs = 0.0;
        double resumedUs = 0.0;
        int32 skippedBlocks = 0;
        std::string failure;
    };
    BusAdd addOneBus() {
        BusAdd result;
        if (!fixture.runBlocks(16)) {
            result.failure = "the engine does not run";
            return result;
        }
        clock->arm(std::numeric_limits<int32>::max());
        const int64 start = halyx::monotonicNow();
        PluxOpHalyxInputBus* bus = fixture.mixer->addInputBus(
            String("Added"), ASpeakerArrangement(ASpeakerArrangement::kMono), true);
        const int64 made = halyx::monotonicNow();
        const bool resumed = fixture.idleUntilResumed();
        const int64 running = halyx::monotonicNow();
        // A few blocks of the rebuilt graph, so that the skipped ones are all counted.
        fixture.runBlocks(4);
        clock->disarm();
        result.callUs = double(made - start) / 1000.0;
        result.resumedUs = double(running - start) / 1000.0;
        result.skippedBlocks = clock->countSkipped();
        if (!bus)
            result.failure = "the bus was not made";
        else if (!resumed)
            result.failure = "the engine does not resume";
        if (bus) {
            PLUXChannel* added = nullptr;
            for (int32 i = 0; PLUXChannel* channel = fixture.mixer->getInputChannel(i); ++i)
                if (channel->getInputBusOperator() == bus) added = channel;
            if (added) fixture.mixer->removeChannel(added);
            fixture.idleUntilResumed();
        }
        return result;
    }

    const int32 channels;

private:
    // Moves the faders and runs the idle passes until done answers true; false after the
    // settle time-out.
    template <typename Done> bool waitWhileTicking(Done done) {
        return mixerbench::waitWhileIdling(
            fixture, done, [&] { moveFaders(); }, kFaderStepUs);
    }

    void build() {
        failure = mixerbench::buildStandInMixer(fixture, channels, kOutputs, inputTarget, inputs, outputs,
                                                standIns);
        PluxProcessRoot* root = fixture.root;
        for (size_t c = 0; failure.empty() && c < standIns.size(); ++c)
            if (standIns[c]->getRecorderBus() != inputs[c]->getRecorderBus() ||
                standIns[c]->getOutputBusOperator() != outputs[size_t(inputTarget(int32(c)))]->getMixBus())
                failure = "stand-in " + std::to_string(c + 1) + " is not routed";
        if (!failure.empty()) return;
        standIns[0]->getVolumeValue()->setGain(1.0);
        deliverChanges();
        clock = new BlockClock(root, std::max(enginebench::kFullRun.blocks, runLength.blocks));
        fixture.manager->setProcessCallback(clock);
        sink.attach(fixture.control(), 0);
        if (!fixture.runBlocks(16)) failure = "the engine does not run behind the block clock";
    }

    // Empty when the first playback port plays input 1's identity signal, whole, in the blocks
    // after the run.
    std::string checkPlayback() {
        sink.skip();
        if (!fixture.runBlocks(kCheckBlocks)) return "the engine stopped";
        sink.drain();
        if (sink.samples.size() < size_t(kBlock)) return "nothing was played";
        halyx::testsig::Checker checker(0, -1, kSignalBits);
        checker.feed(sink.samples.data(), int64(sink.samples.size()));
        checker.finish();
        if (!checker.isClean()) return "the first output is not input 1's signal: " + checker.describe();
        return "";
    }

    // First: the device's audio thread takes the scheduling over from the main thread.
    enginebench::RealtimeScope realtime;
    MixerFixture fixture;
    PreRecordSide preRecord;
    BlockClock* clock = nullptr;
    SinkTap sink{kBlock};
    std::vector<PLUXInputChannel*> inputs;
    std::vector<PLUXOutputChannel*> outputs;
    std::vector<StandInChannel*> standIns;
    std::string failure;
    int64 moves = 0;
};

// One rig at a time, shared by the runs of one channel count; the test-unit graph takes the
// process root over in between.
std::unique_ptr<MixerRig> currentMixer;

MixerRig& mixerFor(int32 channels) {
    if (!currentMixer || currentMixer->channels != channels) {
        currentMixer.reset();
        enginebench::currentRig.reset();
        currentMixer = std::make_unique<MixerRig>(channels);
    }
    return *currentMixer;
}

std::map<std::string, MixerRig::BusAdd> busAdds;

std::string mixerKey(int32 channels, int32 threads) {
    return enginebench::runName("mixer", channels, threads);
}
std::string unitsKey(int32 channels, int32 threads) {
    return enginebench::runName("units", channels, threads);
}
std::string copyKey(int32 channels) {
    return enginebench::runName("copy", channels);
}
std::string idleKey(int32 channels) {
    return enginebench::runName("idle", channels);
}
std::string busKey(int32 channels) {
    return enginebench::runName("addbus", channels);
}

void runMixer(benchmark::State& state, int32 channels, int32 threads) {
    MixerRig& rig = mixerFor(channels);
    BlockStats& stats = results[mixerKey(channels, threads)];
    std::string failure = rig.getFailure();
    if (failure.empty() && !rig.useThreads(threads)) failure = "the root does not run that many threads";
    if (failure.empty())
        stats = rig.timeBlocks(mixerKey(channels, threads), runLength.blocks, runLength.warmUpBlocks);
    if (!failure.empty()) stats.failure = failure;
    if (stats.blocks == 0) {
        state.SkipWithError(stats.failure.c_str());
        return;
    }
    // The blocks ran on the audio thread: one iteration stands for the run.
    for (auto _ : state) state.SetIterationTime(stats.meanUs * 1e-6);
    enginebench::setShareCounters(state, stats);
}

void runIdle(benchmark::State& state, int32 channels) {
    MixerRig& rig = mixerFor(channels);
    BlockStats& stats = results[idleKey(channels)];
    if (!rig.getFailure().empty() || !rig.useThreads(1)) {
        stats.failure = rig.getFailure().empty() ? "the root does not run one thread" : rig.getFailure();
        state.SkipWithError(stats.failure.c_str());
        return;
    }
    stats = rig.timeIdlePasses(runLength.blocks == enginebench::kQuickRun.blocks ? kQuickIdlePasses
                                                                                 : kIdlePasses);
    for (auto _ : state) state.SetIterationTime(stats.meanUs * 1e-6);
    enginebench::setShareCounters(state, stats);
}

void runBusAdd(benchmark::State& state, int32 channels) {
    MixerRig& rig = mixerFor(channels);
    MixerRig::BusAdd& add = busAdds[busKey(channels)];
    if (!rig.getFailure().empty()) {
        add.failure = rig.getFailure();
    } else {
        add = rig.addOneBus();
    }
    if (!add.failure.empty()) {
        state.SkipWithError(add.failure.c_str());
        return;
    }
    for (auto _ : state) state.SetIterationTime(add.callUs * 1e-6);
    state.counters["resumed_us"] = add.resumedUs;
    state.counters["skipped_blocks"] = add.skippedBlocks;
}

void runUnits(benchmark::State& state, int32 channels, int32 threads) {
    currentMixer.reset();
    enginebench::runTestUnitGraph(state, unitsKey(channels, threads), channels, threads);
}

void runCopy(benchmark::State& state, int32 channels) {
    enginebench::runCopyCycle(state, copyKey(channels), channels, kOutputs);
}

void printRow(const std::string& what, const std::string& key) {
    auto found = results.find(key);
    if (found == results.end()) return;
    const BlockStats& s = found->second;
    std::printf("%-40s %9.1f %8.2f %8.2f %8.2f %7d  %s%s\n", what.c_str(), s.meanUs,
                100.0 * s.meanUs / kPeriodUs, 100.0 * s.p99Us / kPeriodUs, 100.0 * s.maxUs / kPeriodUs,
                s.blocks, s.failure.c_str(), s.budgetHit ? " (time budget used up)" : "");
}

std::string threadText(int32 threads) {
    return std::to_string(threads) + (threads == 1 ? " thread" : " threads") +
           (threads > enginebench::systemProcessors() ? " (> processors)" : "");
}

// The goal that every block is processed, whatever the thread count: the mixer runs made, those
// that left blocks unprocessed and their blocks.
void printEveryBlockGoal() {
    int32 runs = 0;
    int32 losing = 0;
    int64 lost = 0;
    std::string names;
    for (int32 channels : kChannelCounts)
        for (int32 threads : kThreadCounts) {
            auto found = results.find(mixerKey(channels, threads));
            if (found == results.end() || found->second.blocks == 0) continue;
            ++runs;
            if (found->second.unprocessed == 0) continue;
            ++losing;
            lost += found->second.unprocessed;
            names += " " + mixerKey(channels, threads);
        }
    if (runs == 0) {
        std::printf("goal: mixer, every block processed on every thread count: not run\n");
        return;
    }
    if (losing == 0)
        std::printf(
            "goal: mixer, every block processed on every thread count: %d of %d runs lost no block: met\n",
            runs, runs);
    else
        std::printf(
            "goal: mixer, every block processed on every thread count: %d of %d runs lost %lld blocks "
            "(%s): missed\n",
            losing, runs, static_cast<long long>(lost), names.c_str() + 1);
}

void printTable() {
    const FProcessorInfo info = processorInfo();
    std::string scheduling = "normal scheduling";
    if (enginebench::realtimePriority > 0)
        scheduling = enginebench::realtimeRefused
                         ? "SCHED_FIFO refused, normal scheduling"
                         : "SCHED_FIFO priority " + std::to_string(enginebench::realtimePriority);
    std::printf(
        "\nmixer engine cost per block at 96 kHz, 256 frames (period %.0f us); %d processors, %d usable by "
        "this process; %s; %s%s\n",
        kPeriodUs, info.processors, enginebench::systemProcessors(),
        dummySpeed > 0 ? "paced" : "free-running", scheduling.c_str(),
        runLength.blocks == enginebench::kQuickRun.blocks ? "; quick run" : "");
    std::printf("%-40s %9s %8s %8s %8s %7s\n", "run", "mean us", "mean %", "p99 %", "max %", "blocks");
    for (int32 channels : kChannelCounts) {
        const std::string n = std::to_string(channels);
        for (int32 threads : kThreadCounts) {
            printRow("mixer " + n + " ch, " + threadText(threads), mixerKey(channels, threads));
            auto cpu = cpuMeans.find(mixerKey(channels, threads));
            if (cpu != cpuMeans.end())
                std::printf("%-40s %9.1f %8.2f\n", "  audio thread's processor time", cpu->second,
                            100.0 * cpu->second / kPeriodUs);
            auto switches = switchCounts.find(mixerKey(channels, threads));
            auto stats = results.find(mixerKey(channels, threads));
            if (switches != switchCounts.end() && stats != results.end() && stats->second.blocks > 0)
                std::printf("  engine threads' switches per block: %.3f preempted, %.3f waiting\n",
                            double(switches->second.involuntary) / stats->second.blocks,
                            double(switches->second.voluntary) / stats->second.blocks);
        }
        for (int32 threads : kThreadCounts)
            printRow("test units " + n + " ch, " + threadText(threads), unitsKey(channels, threads));
        printRow("audio component copy " + n + " + 16 ch", copyKey(channels));
        printRow("idle pass, " + n + " x 2 + 16 channels", idleKey(channels));
        auto add = busAdds.find(busKey(channels));
        if (add != busAdds.end()) {
            const MixerRig::BusAdd& a = add->second;
            if (!a.failure.empty())
                std::printf("%-40s  %s\n", ("one bus added, " + n + " ch").c_str(), a.failure.c_str());
            else
                std::printf("%-40s call %.0f us, engine back after %.0f us, %d blocks skipped\n",
                            ("one bus added, " + n + " ch").c_str(), a.callUs, a.resumedUs, a.skippedBlocks);
        }
    }
    std::printf("\n");
    enginebench::printGoal(mixerKey(1024, 8), "mixer, 1024 channels on 8 threads", kGoalMean, kGoalP99);
    printEveryBlockGoal();
}

void registerRun(const std::string& name, std::function<void(benchmark::State&)> run, int32 iterations) {
    benchmark::RegisterBenchmark(name.c_str(), [run](benchmark::State& state) { run(state); })
        ->Iterations(iterations)
        ->UseManualTime()
        ->Unit(benchmark::kMicrosecond);
}

} // namespace

int main(int argc, char** argv) {
    mixerbench::takeEngineOptions(argc, argv, dummySpeed);
    // The audio thread runs its blocks with denormals flushed; the slaves take the mode over.
    halyx::enableDenormalFlushing();

    for (int32 channels : kChannelCounts) {
        for (int32 threads : kThreadCounts)
            registerRun(
                mixerKey(channels, threads),
                [channels, threads](benchmark::State& state) { runMixer(state, channels, threads); }, 1);
        registerRun(
            idleKey(channels), [channels](benchmark::State& state) { runIdle(state, channels); }, 1);
        registerRun(
            busKey(channels), [channels](benchmark::State& state) { runBusAdd(state, channels); }, 1);
        for (int32 threads : kThreadCounts)
            registerRun(
                unitsKey(channels, threads),
                [channels, threads](benchmark::State& state) { runUnits(state, channels, threads); },
                runLength.blocks);
        registerRun(
            copyKey(channels), [channels](benchmark::State& state) { runCopy(state, channels); },
            runLength.blocks);
    }
    TableReporter reporter;
    runForTable(reporter, &argc, argv);
    currentMixer.reset();
    enginebench::currentRig.reset();
    printTable();
    int32 failed = enginebench::reportFailures();
    for (const auto& [key, add] : busAdds) {
        if (add.failure.empty()) continue;
        std::fprintf(stderr, "FAILED %s: %s\n", key.c_str(), add.failure.c_str());
        ++failed;
    }
    return failed > 0 ? 1 : 0;
}
