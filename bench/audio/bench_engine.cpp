// The process graph's cost per block as a share of the block period (96 kHz, 256 frames: 2667
// µs): mean, 99th percentile and maximum of the blocks, for 64, 256 and 1024 channels on 1, 2, 4
// and 8 engine threads.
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
// The root runs offline and this thread delivers the blocks one by one (processOffline), each
// timed with the monotonic clock; the thread count is chosen through the processor-info seam
// and the root's multiprocessing switch. After its blocks every graph run checks that the
// playback ports carry the expected sums and that a recorder holds what it recorded; a run
// that fails says so in the table.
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
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <pthread.h>
#include <sched.h>
#include <string>
#include <thread>
#include <vector>

#include "bench/audio/benchtable.h"
#include "bench/audio/plainloops.h"
#include "bench/halyx/cycleports.h"
#include "components/halyx/core/scheduling.h"
#include "sequencer/audio/graph/imultitrackdeviceside.h"
#include "sequencer/audio/graph/pluxopbus.h"
#include "sequencer/audio/graph/pluxopchannelsplitters.h"
#include "sequencer/audio/graph/pluxopdelay.h"
#include "sequencer/audio/graph/pluxopgainvu.h"
#include "sequencer/audio/graph/pluxophalyxinputbus.h"
#include "sequencer/audio/graph/pluxophalyxoutputbus.h"
#include "sequencer/audio/graph/pluxopoutputpatcher.h"
#include "sequencer/audio/graph/pluxoppatcher.h"
#include "sequencer/audio/graph/pluxoprecorder.h"
#include "sequencer/audio/graph/pluxopsplitter.h"
#include "sequencer/audio/graph/pluxprocessroot.h"
#include "sequencer/audio/streams/aspeakerarrangement.h"
#include "sequencer/audio/streams/aspeakerproperty.h"
#include "sequencer/foundation/modules/fprocessorinfo.h"
#include "tests/audio/graph/devicebusdevices.h"
#include "tests/audio/graph/testprocessunit.h"

namespace {

constexpr double kRate = 96000.0;
constexpr int32 kBlock = 256;
constexpr double kPeriodUs = kBlock * 1e6 / kRate;
constexpr int32 kGroups = 16;
constexpr int32 kDelayEvery = 8;
constexpr int32 kInsertDelay = 64;
constexpr double kPreRecordSeconds = 4.0;
constexpr float kGain = 0.5f;
constexpr float kVolume = 0.8f;
constexpr float kSendGain = 0.25f;
constexpr double kGoalShare = 30.0;

const int32 kChannelCounts[] = {64, 256, 1024};
const int32 kThreadCounts[] = {1, 2, 4, 8};

struct RunLength {
    int32 blocks;
    int32 warmUpBlocks;
    double budgetSeconds;
};
const RunLength kFullRun = {3000, 64, 30.0};
const RunLength kQuickRun = {150, 16, 5.0};
RunLength runLength = kFullRun;

// With --realtime[=priority]: the benchmark thread runs its blocks under SCHED_FIFO and the device
// side reports that scheduling, which the slaves take over, as under a realtime audio server.
// 0: every thread keeps the normal scheduling.
constexpr int32 kDefaultRealtimePriority = 70;
int32 realtimePriority = 0;
bool realtimeRefused = false;

// --- the mixer's layout, shared by the graph, the plain loop and the check ---

float inputLevel(int32 channel) {
    return 0.05f * static_cast<float>(1 + channel % 5);
}
int32 groupOf(int32 channel) {
    return channel % kGroups;
}
int32 sendGroupOf(int32 channel) {
    return (channel + kGroups / 2) % kGroups;
}
bool hasInsertDelay(int32 channel) {
    return channel % kDelayEvery == kDelayEvery - 1;
}
// The master speaker a group feeds: 0 left, 1 right.
int32 sideOf(int32 group) {
    return group % 2;
}
// What a playback port carries once the ramps and the delays have passed (constant inputs).
double expectedOutput(int32 channels, int32 side) {
    double sum = 0.0;
    for (int32 c = 0; c < channels; ++c) {
        const double level = double(inputLevel(c)) * kGain;
        if (sideOf(groupOf(c)) == side) sum += level * kVolume;
        if (sideOf(sendGroupOf(c)) == side) sum += level * kSendGain;
    }
    return sum;
}

// The recorders' ring, as the recorder computes it for the pre-record time.
int32 recorderRingLength() {
    return 2 * kBlock + static_cast<int32>((kPreRecordSeconds + 0.5) * kRate);
}

struct alignas(64) Block {
    float samples[kBlock];
};

// --- timing ---

struct BlockStats {
    double meanUs = 0.0;
    double p99Us = 0.0;
    double maxUs = 0.0;
    int32 blocks = 0;
    // Blocks the root did not process (a late slave, or suspended).
    int32 unprocessed = 0;
    bool budgetHit = false;
    // Empty when the run's output was checked and right, or had nothing to check.
    std::string failure;
};

std::map<std::string, BlockStats> results;

// The calling thread under SCHED_FIFO for the scope, when --realtime asks for it.
class RealtimeScope {
public:
    RealtimeScope() {
        if (realtimePriority <= 0) return;
        on = halyx::applyRealtimeScheduling(pthread_self(), realtimePriority);
        if (!on) realtimeRefused = true;
    }
    ~RealtimeScope() {
        if (!on) return;
        sched_param param{};
        pthread_setschedparam(pthread_self(), SCHED_OTHER, &param);
    }
    RealtimeScope(const RealtimeScope&) = delete;
    RealtimeScope& operator=(const RealtimeScope&) = delete;

private:
    bool on = false;
};

// Runs the warm-up blocks, then one timed block per iteration until the iterations or the time
// budget end; the figures go to results[key] and the run's counters. block answers false for a
// block that was not processed.
template <typename BlockFn>
BlockStats& timeBlocks(benchmark::State& state, const std::string& key, BlockFn block) {
    using Clock = std::chrono::steady_clock;
    RealtimeScope realtime;
    // Under realtime scheduling the blocks come once per period, as a driver delivers them: a
    // thread that never sleeps would be throttled by the system and would hold its processor.
    const auto period =
        std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double, std::micro>(kPeriodUs));
    auto due = Clock::now();
    auto pace = [&] {
        if (realtimePriority <= 0) return;
        std::this_thread::sleep_until(due);
        due = std::max(due + period, Clock::now());
    };
    for (int32 i = 0; i < runLength.warmUpBlocks; ++i) {
        pace();
        block();
    }
    std::vector<double> us;
    us.reserve(static_cast<size_t>(runLength.blocks));
    BlockStats stats;
    const auto deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                             std::chrono::duration<double>(runLength.budgetSeconds));
    for (auto _ : state) {
        pace();
        const auto start = Clock::now();
        if (start > deadline) {
            stats.budgetHit = true;
            state.SkipWithError("time budget used up");
            break;
        }
        const bool processed = block();
        const auto end = Clock::now();
        const double seconds = std::chrono::duration<double>(end - start).count();
        state.SetIterationTime(seconds);
        us.push_back(seconds * 1e6);
        if (!processed) ++stats.unprocessed;
    }
    if (!us.empty()) {
        double sum = 0.0;
        for (double value : us) sum += value;
        stats.blocks = static_cast<int32>(us.size());
        stats.meanUs = sum / static_cast<double>(us.size());
        std::sort(us.begin(), us.end());
        const size_t at =
            std::min(us.size() - 1, static_cast<size_t>(std::ceil(0.99 * double(us.size())) - 1));
        stats.p99Us = us[at];
        stats.maxUs = us.back();
    }
    state.counters["mean_pct"] = 100.0 * stats.meanUs / kPeriodUs;
    state.counters["p99_pct"] = 100.0 * stats.p99Us / kPeriodUs;
    state.counters["max_pct"] = 100.0 * stats.maxUs / kPeriodUs;
    return results[key] = stats;
}

// --- the graph ---

class PreRecordSide final : public IMultitrackDeviceSide {
public:
    double getPreRecordSeconds() override { return kPreRecordSeconds; }
};

const ASpeakerArrangement& mono() {
    static const ASpeakerArrangement arrangement = devicebustesting::arrangementOf({ASpeakerProperty::kMono});
    return arrangement;
}
const ASpeakerArrangement& stereo() {
    static const ASpeakerArrangement arrangement =
        devicebustesting::arrangementOf({ASpeakerProperty::kLeft, ASpeakerProperty::kRight});
    return arrangement;
}

String numbered(const char8* format, int32 n) {
    String name;
    name.printf(format, n);
    return name;
}

// The process-wide root running offline over the mixer of `channels` channels, with the test
// sides installed for its lifetime.
class EngineRig {
public:
    explicit EngineRig(int32 channels) : channels(channels) {
        device.blockSize = kBlock;
        device.sampleRate = kRate;
        if (realtimePriority > 0) {
            device.schedulingPolicy = SCHED_FIFO;
            device.schedulingPriority = realtimePriority;
        }
        setEngineDeviceSide(&device);
        setEngineMixerSide(&mixer);
        setMultitrackDeviceSide(&deck);
        card = new FakeAudioDevice("Card");
        devicebustesting::addHardwarePorts(card, channels, 2);
        captures.resize(static_cast<size_t>(channels));
        playbacks.resize(2);
        for (int32 c = 0; c < channels; ++c) {
            std::fill(std::begin(captures[size_t(c)].samples), std::end(captures[size_t(c)].samples),
                      inputLevel(c));
            devicebustesting::capturePort(card, c)->setBuffer(captures[size_t(c)].samples);
        }
        for (int32 k = 0; k < 2; ++k)
            devicebustesting::playbackPort(card, k)->setBuffer(playbacks[size_t(k)].samples);

        PluxProcessRoot::startUp();
        root = PluxProcessRoot::instance();
        root->setOffline(true);
        buildMaster();
        for (int32 g = 0; g < kGroups; ++g) buildGroup(g);
        for (int32 c = 0; c < channels; ++c) buildChannel(c);
        startTestEngine(*root);
        root->applyPendingResumes();
    }
    ~EngineRig() {
        root->setMultiprocessing(false);
        root->applyPendingResumes();
        clearProcessorInfoForTests();
        PluxProcessRoot::shutDown();
        card->release();
        setMultitrackDeviceSide(nullptr);
        setEngineMixerSide(nullptr);
        setEngineDeviceSide(nullptr);
    }
    EngineRig(const EngineRig&) = delete;
    EngineRig& operator=(const EngineRig&) = delete;

    // The root with `threads` engine threads (the slaves on processors 1 and up); false when it
    // runs another number.
    bool useThreads(int32 threads) {
        root->setMultiprocessing(false);
        root->applyPendingResumes();
        if (threads > 1) {
            setProcessorInfoForTests(threads, threads >= 64 ? ~uint64(0) : (uint64(1) << threads) - 1);
            root->setMultiprocessing(true);
            root->applyPendingResumes();
        } else {
            clearProcessorInfoForTests();
        }
        return root->countThreads() == threads;
    }

    bool block() { return root->processOffline(); }

    // Empty when both playback ports carry the expected sums and the first recorder can read
    // what it recorded; else what is wrong.
    std::string checkOutput() const {
        for (int32 side = 0; side < 2; ++side) {
            const double expected = expectedOutput(channels, side);
            for (int32 i : {0, kBlock - 1}) {
                const double got = playbacks[size_t(side)].samples[i];
                if (std::fabs(got - expected) > 1e-4 * std::max(1.0, std::fabs(expected))) {
                    char text[128];
                    std::snprintf(text, sizeof text, "playback %d carries %.6g, not %.6g", side + 1, got,
                                  expected);
                    return text;
                }
            }
        }
        int64 first = 0;
        int32 count = 0;
        std::vector<float> frames(kBlock);
        if (!recorders.front()->getRecordedRange(first, count) || count < kBlock ||
            !recorders.front()->readRecorded(first + count - kBlock, kBlock, frames.data()) ||
            frames.back() != inputLevel(0))
            return "the first recorder holds no recorded block";
        return "";
    }

    const int32 channels;

private:
    TestProcessUnit* addUnit(const String& name) {
        auto* unit = new TestProcessUnit(name);
        root->addChild(unit);
        unit->release();
        return unit;
    }
    // The unit takes over the caller's reference.
    template <class Op> static Op* add(TestProcessUnit* unit, Op* op) {
        unit->addOperator(op);
        op->release();
        return op;
    }
    // A patcher behind last in the chain, on its arrangement, matched and wired.
    static PluxOpPatcher* append(TestProcessUnit* unit, PluxOpPatcher* last, PluxOpPatcher* patcher) {
        add(unit, patcher);
        last->setNext(patcher);
        patcher->setPrevious(last);
        const ASpeakerArrangement before(*patcher->getInputArrangement(0));
        patcher->setArrangement(*last->getOutputArrangement(0), false);
        patcher->matchArrangements(ASpeakerArrangement(), before, true);
        patcher->rewire();
        return patcher;
    }

    // The master bus, its output patcher and the output device bus on playback_1/2.
    void buildMaster() {
        masterUnit = addUnit(String("master"));
        master = add(masterUnit, new PluxOpBus(String("master")));
        master->setArrangements(stereo(), stereo());
        auto* output = new PluxOpHalyxOutputBus(String("Out"));
        output->setArrangements(stereo(), stereo());
        for (int32 k = 0; k < 2; ++k) output->getPin(k)->connect(devicebustesting::playbackPort(card, k));
        auto* patcher = add(masterUnit, new PluxOpOutputPatcher(String("main output patcher")));
        patcher->setTargetBus(output);
        for (int32 k = 0; k < 2; ++k) {
            const ASpeakerProperty speaker(stereo().getSpeakerTypeAt(k));
            patcher->connectInput(master, 0, speaker, 0, speaker);
        }
        add(masterUnit, output);
    }

    // A group bus and its output patcher to one speaker of the master.
    void buildGroup(int32 g) {
        TestProcessUnit* unit = addUnit(numbered("group %d", g));
        masterUnit->addInputUnit(unit);
        groupUnits.push_back(unit);
        auto* bus = add(unit, new PluxOpBus(numbered("group %d", g)));
        bus->setArrangements(mono(), mono());
        groups.push_back(bus);
        auto* patcher = add(unit, new PluxOpOutputPatcher(String("main output patcher")));
        patcher->setTargetBus(master);
        patcher->connectInput(bus, 0, ASpeakerProperty(ASpeakerProperty::kMono), 0,
                              ASpeakerProperty(stereo().getSpeakerTypeAt(sideOf(g))));
    }

    void buildChannel(int32 c) {
        TestProcessUnit* unit = addUnit(numbered("channel %d", c));
        groupUnits[size_t(groupOf(c))]->addInputUnit(unit);
        groupUnits[size_t(sendGroupOf(c))]->addInputUnit(unit);
        const ASpeakerProperty monoSpeaker(ASpeakerProperty::kMono);

        auto* input = add(unit, new PluxOpHalyxInputBus(numbered("In %d", c + 1)));
        input->setArrangements(mono(), mono());
        input->getPin(0)->connect(devicebustesting::capturePort(card, c));

        // The input goes on to the gain and to the recorder.
        auto* split = add(unit, new PluxOpSplitter(String("input splitter")));
        const ASpeakerArrangement& splitOutputs = *split->getOutputArrangement(0);
        split->connectInput(input, 0, monoSpeaker, 0,
                            ASpeakerProperty(split->getInputArrangement(0)->getSpeakerTypeAt(0)));
        auto* recordPatcher = add(unit, new PluxOpOutputPatcher(String("record patcher")));
        auto* recorder = new PluxOpRecorder(numbered("recorder %d", c + 1));
        recorder->setArrangements(mono(), mono());
        recordPatcher->setTargetBus(recorder);
        recordPatcher->connectInput(split, 0, ASpeakerProperty(splitOutputs.getSpeakerTypeAt(1)), 0,
                                    monoSpeaker);
        add(unit, recorder);
        recorders.push_back(recorder);

        auto* gain = add(unit, new PluxOpGainVu(String("gain")));
        gain->setArrangements(mono(), mono());
        gain->setGain(kGain);
        gain->setMeter(true);
        gain->connectInput(split, 0, ASpeakerProperty(splitOutputs.getSpeakerTypeAt(0)), 0, monoSpeaker);

        auto* head = add(unit, new PluxOpPatcher(String("input patcher")));
        head->setArrangement(mono(), false);
        head->addInputConnection(monoSpeaker, gain, 0, monoSpeaker);
        head->rewire();
        PluxOpPatcher* insert = append(unit, head, new PluxOpPatcher(String("insert patcher")));
        if (hasInsertDelay(c)) {
            auto* delay = new PluxOpDelay(String("insert delay"), mono(), kInsertDelay, kBlock);
            insert->setInnerOperator(delay, false, true);
            delay->release();
        }
        PluxOpPatcher* splitterPatcher = append(unit, insert, new PluxOpPatcher(String("splitter patcher")));
        auto* splitter = new PluxOpChannelVolumeSplitter(String("pre splitter"), 1);
        splitter->setArrangements(mono(), mono());
        splitterPatcher->setInnerOperator(splitter, false, true);
        splitter->release();
        auto* send = new PluxOpOutputPatcher(String("send output patcher"));
        splitter->setSplitDestination(0, send, groups[size_t(sendGroupOf(c))]);
        send->release();
        splitter->setTargetVolume(kVolume);
        splitter->setTargetGain(0, kSendGain);
        splitter->setSplitState(0, true);

        auto* output = add(unit, new PluxOpOutputPatcher(String("main output patcher")));
        splitterPatcher->setNext(output);
        output->setPrevious(splitterPatcher);
        output->setTargetBus(groups[size_t(groupOf(c))]);
        output->rewire();
    }

    FakeDeviceSide device;
    FakeMixerSide mixer;
    PreRecordSide deck;
    FakeAudioDevice* card = nullptr;
    std::vector<Block> captures;
    std::vector<Block> playbacks;
    PluxProcessRoot* root = nullptr;
    TestProcessUnit* masterUnit = nullptr;
    PluxOpBus* master = nullptr;
    std::vector<TestProcessUnit*> groupUnits;
    std::vector<PluxOpBus*> groups;
    std::vector<PluxOpRecorder*> recorders;
};

// One rig at a time: the runs of one channel count share it (1024 recorders' rings take 1.8 GB).
std::unique_ptr<EngineRig> currentRig;

EngineRig& rigFor(int32 channels) {
    if (!currentRig || currentRig->channels != channels) {
        currentRig.reset();
        currentRig = std::make_unique<EngineRig>(channels);
    }
    return *currentRig;
}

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
    return "graph/" + std::to_string(channels) + "/" + std::to_string(threads);
}
std::string plainKey(int32 channels) {
    return "plain/" + std::to_string(channels);
}
std::string copyKey(int32 channels) {
    return "copy/" + std::to_string(channels);
}

void runGraph(benchmark::State& state, int32 channels, int32 threads) {
    EngineRig& rig = rigFor(channels);
    if (!rig.useThreads(threads)) {
        state.SkipWithError("the root does not run that many threads");
        results[graphKey(channels, threads)].failure = "the root does not run that many threads";
        return;
    }
    BlockStats& stats = timeBlocks(state, graphKey(channels, threads), [&rig] { return rig.block(); });
    stats.failure = rig.checkOutput();
    if (stats.unprocessed > 0) stats.failure = std::to_string(stats.unprocessed) + " blocks not processed";
}

void runPlain(benchmark::State& state, int32 channels) {
    currentRig.reset();
    PlainMixer mixer(channels);
    BlockStats& stats = timeBlocks(state, plainKey(channels), [&mixer] { return mixer.block(); });
    stats.failure = mixer.checkOutput();
}

void runCopy(benchmark::State& state, int32 channels) {
    halyxbench::CopyCycle cycle(channels, 2, kBlock);
    timeBlocks(state, copyKey(channels), [&cycle] {
        cycle.run();
        benchmark::ClobberMemory();
        return true;
    });
}

int32 systemProcessors() {
    cpu_set_t mask;
    CPU_ZERO(&mask);
    return sched_getaffinity(0, sizeof mask, &mask) == 0 ? CPU_COUNT(&mask) : 1;
}

void printRow(const char* what, const std::string& key) {
    auto found = results.find(key);
    if (found == results.end()) return;
    const BlockStats& s = found->second;
    std::printf("%-34s %8.1f %8.2f %8.2f %8.2f %7d  %s%s\n", what, s.meanUs, 100.0 * s.meanUs / kPeriodUs,
                100.0 * s.p99Us / kPeriodUs, 100.0 * s.maxUs / kPeriodUs, s.blocks, s.failure.c_str(),
                s.budgetHit ? " (time budget used up)" : "");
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
    for (int32 channels : kChannelCounts) {
        for (int32 threads : kThreadCounts) {
            const std::string what = "graph " + std::to_string(channels) + " ch, " + std::to_string(threads) +
                                     (threads == 1 ? " thread" : " threads") +
                                     (threads > systemProcessors() ? " (> processors)" : "");
            printRow(what.c_str(), graphKey(channels, threads));
        }
        printRow(("plain loop " + std::to_string(channels) + " ch, 1 thread").c_str(), plainKey(channels));
        printRow(("audio layer copy " + std::to_string(channels) + " + 2 ch").c_str(), copyKey(channels));
    }
    auto goal = results.find(graphKey(1024, 8));
    if (goal != results.end() && goal->second.blocks > 0) {
        const BlockStats& s = goal->second;
        const double mean = 100.0 * s.meanUs / kPeriodUs;
        const double p99 = 100.0 * s.p99Us / kPeriodUs;
        std::printf(
            "goal: 1024 channels on 8 threads under %.0f %% of the block: mean %.1f %%, p99 %.1f %%: %s\n",
            kGoalShare, mean, p99,
            !s.failure.empty()  ? "not shown (the run failed)"
            : p99 < kGoalShare  ? "holds"
            : mean < kGoalShare ? "holds on average, not at p99"
                                : "missed");
    }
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

    for (int32 channels : kChannelCounts) {
        for (int32 threads : kThreadCounts) {
            benchmark::RegisterBenchmark(
                graphKey(channels, threads).c_str(),
                [channels, threads](benchmark::State& state) { runGraph(state, channels, threads); })
                ->Iterations(runLength.blocks)
                ->UseManualTime()
                ->Unit(benchmark::kMicrosecond);
        }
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
    TableReporter reporter;
    runForTable(reporter, &argc, argv);
    currentRig.reset();
    printTable();
    return 0;
}
