// The mixer engine's cost per block with plug-ins in the insert slots, as a share of the block
// period (96 kHz, 256 frames: 2667 µs): mean, 99th percentile and maximum of the blocks, for 256
// channels with eight "Test Gain" inserts each on 1 and 8 engine threads.
//
// The mixer: 256 mono input channels, each on one capture port of the dummy device (the identity
// signal, 16 bits) and feeding its recorder bus; 256 stand-in audio channels (the engine tests'
// StandInChannel) with eight insert slots each, stand-in k monitoring input channel k's recorder
// bus. Every insert slot loads "Test Gain" from the test plug-in module as the program does: the
// class chosen through the slot's "effectType", the controller device made by the component
// registry and finished by the plug-in host's insert side, switched on with its default preset;
// then its gain is edited through its parameter value as an editor edits it. Stand-in 1 alone
// feeds the first of 16 mono output channels, the others share the other 15. The dummy device runs
// free (speed 0), so the blocks follow one another as fast as the engine allows; the main thread
// runs the program's idle pass every 10 ms.
//
// Each block is timed on the dummy's audio thread behind the block clock (blockclock.h), with the
// processor time the block took that thread. After its blocks a run checks the first playback
// port: the signal divided by the product of the eight gains lies on the identity signal's grid
// (within a tenth of a step) and is channel 1's identity signal with no gap, duplicate or swap. A
// run whose check fails, or with blocks not processed, fails, and the program then ends with
// exit status 1.
//
// Options: --quick runs few blocks; --paced runs the dummy at speed 1, one block per period as a
// card delivers them; --realtime[=priority] runs the dummy's audio thread, and with it the
// slaves, under SCHED_FIFO (default priority 70) where the system allows it. With more engine
// threads than processors the figures mean little: the table names the processors.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "bench/audio/blocktiming.h"
#include "bench/mixer/blockclock.h"
#include "components/halyx/core/monotonicclock.h"
#include "components/halyx/core/scheduling.h"
#include "components/halyx/testsig/checker.h"
#include "halyx/ihalyx.h"
#include "sequencer/audio/graph/busses/pluxhalyxbuspin.h"
#include "sequencer/audio/graph/busses/pluxophalyxinputbus.h"
#include "sequencer/audio/graph/busses/pluxophalyxoutputbus.h"
#include "sequencer/audio/graph/channels/pluxprocesschannel.h"
#include "sequencer/audio/graph/tree/imultitrackdeviceside.h"
#include "sequencer/audio/streams/aspeakerarrangement.h"
#include "sequencer/foundation/modules/fcomponentdescription.h"
#include "sequencer/foundation/modules/fcomponentregistry.h"
#include "sequencer/foundation/modules/fhostcontext.h"
#include "sequencer/foundation/modules/fmodule.h"
#include "sequencer/foundation/modules/fprocessorinfo.h"
#include "sequencer/mixer/engine/channels/pluxinputchannel.h"
#include "sequencer/mixer/engine/channels/pluxoutputchannel.h"
#include "sequencer/mixer/engine/levels/pluxfadercurve.h"
#include "sequencer/mixer/engine/mixerdevice/pluxmixerdevice.h"
#include "sequencer/mixer/engine/routing/pluxbusvalue.h"
#include "sequencer/mixer/slots/apluginslot.h"
#include "sequencer/mixer/slots/aslotfolder.h"
#include "sequencer/plugins/device/pluxctrlinternaleffect.h"
#include "sequencer/plugins/device/pluxparamvalue.h"
#include "sequencer/plugins/slots/pluxinsertdevices.h"
#include "sequencer/win/edition/editionstore.h"
#include "tests/mixer/engine/sinktap.h"
#include "tests/mixer/engine/standinchannel.h"
#include "tests/plugins/testplugin/testplugin.h"
#include "tests/support/plugins/countingwindows.h"
#include "tests/support/plugins/hostedplugin.h"

namespace {

using enginebench::BlockStats;
using enginebench::kBlock;
using enginebench::kPeriodUs;
using enginebench::results;
using enginebench::runLength;
using mixerbench::BlockClock;
using mixerbench::deliverChanges;
using mixerbench::MixerFixture;

constexpr int32 kChannels = 256;
constexpr int32 kInserts = 8;
constexpr int32 kOutputs = 16;
const int32 kThreadCounts[] = {1, 8};
// The identity signal's width: the gains' rounding stays far below one step of 16 bits.
constexpr int32 kSignalBits = 16;
// The eight inserts' gains in dB, in chain order; the level never rises above the input's.
constexpr double kInsertGainsDb[kInserts] = {-1.0, -2.0, 1.0, -3.0, 2.0, -1.5, -0.5, -1.0};
// How far (in steps of the signal's grid) a sample divided by the gains' product may lie from
// the grid.
constexpr double kGridTolerance = 0.1;
// The pan law at 0 dB (code 2), as the signal road tests play.
constexpr int32 kZeroDbPanLaw = 2;
constexpr double kPreRecordSeconds = 0.25;
constexpr int32 kPollUs = 500;
// Blocks played after a run before the check reads, then the blocks it reads.
constexpr int64 kCheckSettleBlocks = 8;
constexpr int64 kCheckBlocks = 32;

int32 dummySpeed = 0;

const EditionRow kRaisedPinLimits[] = {
    {"kMaxHalyxInputPins", 4096},
    {"kMaxHalyxOutputPins", 4096},
};

std::map<std::string, double> cpuMeans;

int32 outputOf(int32 channel) {
    return channel == 0 ? 0 : 1 + (channel - 1) % (kOutputs - 1);
}

// The plug-in's gain as its processor computes it from the normalized value it receives (a
// float, as the parameter value hands it over).
double pluginGain(double db) {
    const auto normalized = double(static_cast<float>(testplugin::gainToNormalized(db)));
    const double at = testplugin::kMinGainDb + (testplugin::kMaxGainDb - testplugin::kMinGainDb) * normalized;
    return std::pow(10.0, at / 20.0);
}

double gainProduct() {
    double product = 1.0;
    for (double db : kInsertGainsDb) product *= pluginGain(db);
    return product;
}

class PreRecordSide final : public IMultitrackDeviceSide {
public:
    double getPreRecordSeconds() override { return kPreRecordSeconds; }
};

class SlotsRig {
public:
    SlotsRig() {
        EditionStore::clear();
        EditionStore::loadEditionTable(kRaisedPinLimits, int32(std::size(kRaisedPinLimits)));
        EditionStore::loadEditionTable(EditionStore::kProductTable, EditionStore::kProductTableCount);
        PLUXChannel::installChannelSetups();
        ChannelSetup audio = *PLUXChannel::getInstalledChannelSetup(PLUXChannel::kKindAudio);
        audio.insertCount = kInserts;
        PLUXChannel::installChannelSetup(PLUXChannel::kKindAudio, audio);
        savedPanLaw = PLUXFaderCurve::getPanLaw();
        PLUXFaderCurve::setPanLaw(kZeroDbPanLaw);
        fixture.setUp();
        setMultitrackDeviceSide(&preRecord);
        const std::string config = "in=" + std::to_string(kChannels) + ",out=" + std::to_string(kOutputs) +
                                   ",rate=96000,block=256,speed=" + std::to_string(dummySpeed) +
                                   ",signal=identity,bits=" + std::to_string(kSignalBits);
        if (!fixture.start(config)) {
            failure = "the dummy device does not start";
            return;
        }
        FModule::setHostContext(&FHostContext::instance());
        if (!hostedplugin::addModule(registry, SEQ_TEST_PLUGIN_FILE)) {
            failure = "the test plug-in module does not load";
            return;
        }
        PluxCtrlInternalEffect::registerClass();
        previousDevices = IInsertDevices::install(&PluxInsertDevices::install());
        APluginSlot::setComponentRegistry(&registry);
        openEditors = APluginSlot::getOpenEditorAfterLoading();
        APluginSlot::setOpenEditorAfterLoading(false);
        previousWindows = PluxCtrlEffect::getEditorWindows();
        PluxCtrlEffect::setEditorWindows(&windows);
        hosted = true;
        build();
    }
    ~SlotsRig() {
        mixerbench::removeClock(fixture, clock);
        if (fixture.root) {
            fixture.root->suspend();
            for (StandInChannel* standIn : standIns)
                if (ASlotFolder* rack = standIn->getInsertFolder())
                    for (int32 k = 0; k < kInserts; ++k)
                        if (ASlot* slot = rack->getSlot(k)) slot->reset();
            fixture.root->scheduleResume();
            fixture.idleUntilResumed();
        }
        clearProcessorInfoForTests();
        fixture.tearDown();
        if (hosted) {
            PluxCtrlEffect::setEditorWindows(previousWindows);
            APluginSlot::setOpenEditorAfterLoading(openEditors);
            APluginSlot::setComponentRegistry(nullptr);
            IInsertDevices::install(previousDevices);
            PluxCtrlInternalEffect::unregisterCreator();
        }
        registry.unloadAll();
        setMultitrackDeviceSide(nullptr);
        PLUXFaderCurve::setPanLaw(savedPanLaw);
        PLUXChannel::clearInstalledChannelSetups();
        EditionStore::clear();
    }
    SlotsRig(const SlotsRig&) = delete;
    SlotsRig& operator=(const SlotsRig&) = delete;

    const std::string& getFailure() const { return failure; }
    double getLoadSeconds() const { return loadSeconds; }

    bool useThreads(int32 threads) { return mixerbench::runOnThreads(fixture, threads); }

    BlockStats timeBlocks(const std::string& key, int32 blocks, int32 warmUp) {
        return mixerbench::timeClockBlocks(
            *clock, blocks, warmUp, cpuMeans, key,
            [&](auto done) {
                return mixerbench::waitWhileIdling(
                    fixture, done, [] {}, kPollUs);
            },
            [&] { return checkPlayback(); });
    }

private:
    // Empty when the first playback port plays channel 1's identity signal times the gains'
    // product, whole.
    std::string checkPlayback() {
        if (!fixture.runBlocks(kCheckSettleBlocks)) return "the engine stopped";
        sink.skip();
        if (!fixture.runBlocks(kCheckBlocks)) return "the engine stopped";
        sink.drain();
        if (sink.samples.size() < size_t(kBlock)) return "nothing was played";
        const double product = gainProduct();
        const double steps = double(1 << (kSignalBits - 1));
        std::vector<float> grid(sink.samples.size());
        double worst = 0.0;
        for (size_t i = 0; i < sink.samples.size(); ++i) {
            const double onGrid = double(sink.samples[i]) / product * steps;
            const double nearest = std::nearbyint(onGrid);
            worst = std::max(worst, std::fabs(onGrid - nearest));
            grid[i] = float(nearest / steps);
        }
        char text[160];
        if (worst > kGridTolerance) {
            std::snprintf(text, sizeof text,
                          "the output over the gains' product %.6f lies %.3f steps off the signal's grid",
                          product, worst);
            return text;
        }
        halyx::testsig::Checker checker(0, -1, kSignalBits);
        checker.feed(grid.data(), int64(grid.size()));
        checker.finish();
        if (!checker.isClean()) return "the output is not channel 1's signal: " + checker.describe();
        return "";
    }

    bool loadInserts(StandInChannel* standIn, int32 effectNumber) {
        ASlotFolder* rack = standIn->getInsertFolder();
        if (!rack) return false;
        for (int32 k = 0; k < kInserts; ++k) {
            ASlot* made = rack->getSlot(k);
            if (!made || !made->isTypeOf("APluginSlot")) return false;
            auto* slot = static_cast<APluginSlot*>(made);
            slot->getEffectTypeValue()->setValueWith(effectNumber, true);
            PDevice* device = slot->getSlotDevice();
            if (!device || !device->isTypeOf("PluxCtrlInternalEffect", true) || !slot->isOn()) return false;
            auto* effect = static_cast<PluxCtrlInternalEffect*>(device);
            PluxParamValue* gain =
                effect->findParameterNode(PluxCtrlEffect::tagOfParameter(testplugin::kGainId));
            if (!gain) return false;
            gain->setNormalized(static_cast<float>(testplugin::gainToNormalized(kInsertGainsDb[k])));
            gain->valueEdited();
            effect->idle();
        }
        return true;
    }

    void build() {
        failure =
            mixerbench::buildStandInMixer(fixture, kChannels, kOutputs, outputOf, inputs, outputs, standIns);
        if (!failure.empty()) return;

        // The plug-ins, all under one suspension: each slot's own steps nest in it.
        FComponentDescription* description = registry.findComponent(FUID(testplugin::kProcessorClass));
        if (!description) {
            failure = "the registry holds no \"Test Gain\"";
            return;
        }
        const int32 effectNumber = description->getNumber() + 1;
        PluxProcessRoot* root = fixture.root;
        const int64 loadStart = halyx::monotonicNow();
        root->suspend();
        for (size_t c = 0; failure.empty() && c < standIns.size(); ++c)
            if (!loadInserts(standIns[c], effectNumber))
                failure = "the inserts of stand-in " + std::to_string(c + 1) + " do not load";
        deliverChanges();
        root->scheduleResume();
        if (failure.empty() && !fixture.idleUntilResumed()) failure = "the engine does not resume";
        loadSeconds = double(halyx::monotonicNow() - loadStart) * 1e-9;
        for (size_t c = 0; failure.empty() && c < standIns.size(); ++c) {
            PluxProcessChannel* unit = standIns[c]->getProcessChannel();
            for (int32 k = 0; unit && k < kInserts; ++k)
                if (!unit->getInsertOperator(k)) unit = nullptr;
            if (!unit) failure = "stand-in " + std::to_string(c + 1) + " does not run its eight inserts";
        }
        if (!failure.empty()) return;
        clock = new BlockClock(root, std::max(enginebench::kFullRun.blocks, runLength.blocks));
        fixture.manager->setProcessCallback(clock);
        sink.attach(fixture.control(), 0);
        if (!fixture.runBlocks(16)) failure = "the engine does not run behind the block clock";
    }

    // First: the device's audio thread takes the scheduling over from the main thread.
    enginebench::RealtimeScope realtime;
    MixerFixture fixture;
    PreRecordSide preRecord;
    FComponentRegistry registry;
    CountingWindows windows;
    IInsertDevices* previousDevices = nullptr;
    PluxCtrlEffect::IEditorWindows* previousWindows = nullptr;
    bool openEditors = true;
    bool hosted = false;
    int32 savedPanLaw = kZeroDbPanLaw;
    BlockClock* clock = nullptr;
    SinkTap sink{kBlock};
    std::vector<PLUXInputChannel*> inputs;
    std::vector<PLUXOutputChannel*> outputs;
    std::vector<StandInChannel*> standIns;
    std::string failure;
    double loadSeconds = 0.0;
};

std::unique_ptr<SlotsRig> rig;

std::string runKey(int32 threads) {
    return enginebench::runName("inserts", kChannels, threads);
}

void runInserts(benchmark::State& state, int32 threads) {
    if (!rig) rig = std::make_unique<SlotsRig>();
    BlockStats& stats = results[runKey(threads)];
    std::string failure = rig->getFailure();
    if (failure.empty() && !rig->useThreads(threads)) failure = "the root does not run that many threads";
    if (failure.empty()) stats = rig->timeBlocks(runKey(threads), runLength.blocks, runLength.warmUpBlocks);
    if (!failure.empty()) stats.failure = failure;
    if (stats.blocks == 0) {
        state.SkipWithError(stats.failure.c_str());
        return;
    }
    for (auto _ : state) state.SetIterationTime(stats.meanUs * 1e-6);
    enginebench::setShareCounters(state, stats);
}

void printTable(double loadSeconds) {
    const FProcessorInfo info = processorInfo();
    std::printf(
        "\nengine cost per block, %d channels x %d \"Test Gain\" inserts, 96 kHz, 256 frames (period %.0f "
        "us); %d processors, %d usable by this process; %s%s\n",
        kChannels, kInserts, kPeriodUs, info.processors, enginebench::systemProcessors(),
        dummySpeed > 0 ? "paced" : "free-running",
        runLength.blocks == enginebench::kQuickRun.blocks ? "; quick run" : "");
    if (loadSeconds > 0.0)
        std::printf("%d plug-ins loaded through their slots in %.2f s\n", kChannels * kInserts, loadSeconds);
    std::printf("%-40s %9s %8s %8s %8s %7s\n", "run", "mean us", "mean %", "p99 %", "max %", "blocks");
    for (int32 threads : kThreadCounts) {
        auto found = results.find(runKey(threads));
        if (found == results.end()) continue;
        const BlockStats& s = found->second;
        std::string what = std::to_string(threads) + (threads == 1 ? " engine thread" : " engine threads");
        if (threads > enginebench::systemProcessors()) what += " (> processors)";
        std::printf("%-40s %9.1f %8.2f %8.2f %8.2f %7d  %s\n", what.c_str(), s.meanUs,
                    100.0 * s.meanUs / kPeriodUs, 100.0 * s.p99Us / kPeriodUs, 100.0 * s.maxUs / kPeriodUs,
                    s.blocks, s.failure.c_str());
        auto cpu = cpuMeans.find(runKey(threads));
        if (cpu != cpuMeans.end())
            std::printf("%-40s %9.1f %8.2f\n", "  audio thread's processor time", cpu->second,
                        100.0 * cpu->second / kPeriodUs);
    }
    std::printf("\n");
}

} // namespace

// The program's main: the engine runs above and the linked-fader runs (linkedvalues_bench.cpp).
int main(int argc, char** argv) {
    mixerbench::takeEngineOptions(argc, argv, dummySpeed);
    halyx::enableDenormalFlushing();
    for (int32 threads : kThreadCounts)
        benchmark::RegisterBenchmark(runKey(threads).c_str(),
                                     [threads](benchmark::State& state) { runInserts(state, threads); })
            ->Iterations(1)
            ->UseManualTime()
            ->Unit(benchmark::kMicrosecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    const double loadSeconds = rig ? rig->getLoadSeconds() : 0.0;
    rig.reset();
    printTable(loadSeconds);
    return enginebench::reportFailures() > 0 ? 1 : 0;
}
