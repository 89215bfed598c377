// The test-unit graph of the engine benchmarks: a mixer of `channels` channels built from test
// process units over a fake card (see bench_engine.cpp for its layout), on the realtime block
// road: the calling thread delivers its blocks as a driver's thread does, through the root's
// process callback, and between two blocks waits, untimed, until every slave waits for the next
// one (the time a driver's period leaves them to catch up). Shared by bench_engine and bench_mixerengine.
#pragma once

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bench/audio/blocktiming.h"
#include "sequencer/audio/graph/busses/pluxopbus.h"
#include "sequencer/audio/graph/busses/pluxophalyxinputbus.h"
#include "sequencer/audio/graph/busses/pluxophalyxoutputbus.h"
#include "sequencer/audio/graph/disk/pluxoprecorder.h"
#include "sequencer/audio/graph/operators/pluxopchannelsplitters.h"
#include "sequencer/audio/graph/operators/pluxopdelay.h"
#include "sequencer/audio/graph/operators/pluxopgainvu.h"
#include "sequencer/audio/graph/operators/pluxopsplitter.h"
#include "sequencer/audio/graph/patchers/pluxopoutputpatcher.h"
#include "sequencer/audio/graph/patchers/pluxoppatcher.h"
#include "sequencer/audio/graph/scheduling/pluxmpstate.h"
#include "sequencer/audio/graph/tree/imultitrackdeviceside.h"
#include "sequencer/audio/graph/tree/pluxprocessroot.h"
#include "sequencer/audio/streams/aspeakerarrangement.h"
#include "sequencer/audio/streams/aspeakerproperty.h"
#include "sequencer/foundation/modules/fprocessorinfo.h"
#include "tests/audio/graph/devicebusdevices.h"
#include "tests/audio/graph/testprocessunit.h"

namespace enginebench {

inline constexpr int32 kGroups = 16;
inline constexpr int32 kDelayEvery = 8;
inline constexpr int32 kInsertDelay = 64;
inline constexpr double kPreRecordSeconds = 4.0;
inline constexpr float kGain = 0.5f;
inline constexpr float kVolume = 0.8f;
inline constexpr float kSendGain = 0.25f;
// --- the mixer's layout, shared by the graph, the plain loop and the check ---

inline float inputLevel(int32 channel) {
    return 0.05f * static_cast<float>(1 + channel % 5);
}
inline int32 groupOf(int32 channel) {
    return channel % kGroups;
}
inline int32 sendGroupOf(int32 channel) {
    return (channel + kGroups / 2) % kGroups;
}
inline bool hasInsertDelay(int32 channel) {
    return channel % kDelayEvery == kDelayEvery - 1;
}
// The master speaker a group feeds: 0 left, 1 right.
inline int32 sideOf(int32 group) {
    return group % 2;
}
// What a playback port carries once the ramps and the delays have passed (constant inputs).
inline double expectedOutput(int32 channels, int32 side) {
    double sum = 0.0;
    for (int32 c = 0; c < channels; ++c) {
        const double level = double(inputLevel(c)) * kGain;
        if (sideOf(groupOf(c)) == side) sum += level * kVolume;
        if (sideOf(sendGroupOf(c)) == side) sum += level * kSendGain;
    }
    return sum;
}

// The recorders' ring, as the recorder computes it for the pre-record time.
inline int32 recorderRingLength() {
    return 2 * kBlock + static_cast<int32>((kPreRecordSeconds + 0.5) * kRate);
}

struct alignas(64) Block {
    float samples[kBlock];
};
// --- the graph ---

class PreRecordSide final : public IMultitrackDeviceSide {
public:
    double getPreRecordSeconds() override { return kPreRecordSeconds; }
};

inline const ASpeakerArrangement& mono() {
    static const ASpeakerArrangement arrangement = devicebustesting::arrangementOf({ASpeakerProperty::kMono});
    return arrangement;
}
inline const ASpeakerArrangement& stereo() {
    static const ASpeakerArrangement arrangement =
        devicebustesting::arrangementOf({ASpeakerProperty::kLeft, ASpeakerProperty::kRight});
    return arrangement;
}

inline String numbered(const char8* format, int32 n) {
    String name;
    name.printf(format, n);
    return name;
}

// The process-wide root in real time over the mixer of `channels` channels, with the test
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
        // A resume starts the ring of block slots again.
        blocksSinceResume = 0;
        return root->countThreads() == threads;
    }

    // One block through the root's process callback, as the driver's thread delivers it; false
    // when the root did not process it (stopped for overload).
    // The units of each stage (channels, groups, master) add their processing time to
    // stageTimes while on; off leaves them untimed. Between runs.
    void timeStages(bool on) {
        for (TestProcessUnit* unit : channelUnits) unit->setTimes(on ? &stageTimes[kChannelStage] : nullptr);
        for (TestProcessUnit* unit : groupUnits) unit->setTimes(on ? &stageTimes[kGroupStage] : nullptr);
        masterUnit->setTimes(on ? &stageTimes[kMasterStage] : nullptr);
        for (TestUnitTimes& times : stageTimes) times.clear();
    }
    static constexpr int32 kChannelStage = 0;
    static constexpr int32 kGroupStage = 1;
    static constexpr int32 kMasterStage = 2;
    static constexpr int32 kStages = 3;
    TestUnitTimes stageTimes[kStages];

    bool block() {
        const bool stopped = root->isOverloadStopped();
        root->onAudioBlock(systemTime, driverPosition);
        driverPosition += kBlock;
        systemTime += static_cast<int64>(kPeriodUs * 1000.0);
        const bool processed = !stopped && !root->isOverloadStopped();
        if (processed) ++blocksSinceResume;
        return processed;
    }

    // Until every slave has left the blocks before and waits at the next block's ring slot, at
    // most kSettleSeconds: a driver's period gives them that time.
    void settle() const {
        using Clock = std::chrono::steady_clock;
        const auto limit = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                              std::chrono::duration<double>(kSettleSeconds));
        while (!slavesCaughtUp() && Clock::now() < limit) std::this_thread::yield();
    }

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
        channelUnits.push_back(unit);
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

    static constexpr double kSettleSeconds = 1.0;

    bool slavesCaughtUp() const {
        if (root->isInsideProcess()) return false;
        const PluxMpState* state = root->getMpState();
        if (!state) return true;
        for (int32 i = 0; i < state->countSlaves(); ++i) {
            const PluxRealtimeSlave* slave = state->getSlave(i).thread;
            if (slave && slave->getRingIndex() != (blocksSinceResume & (PluxMpState::kRingSize - 1)))
                return false;
        }
        return true;
    }

    int32 blocksSinceResume = 0;

    int64 driverPosition = 0;
    int64 systemTime = 0;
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
    std::vector<TestProcessUnit*> channelUnits;
    std::vector<PluxOpBus*> groups;
    std::vector<PluxOpRecorder*> recorders;
};

// One rig at a time: the runs of one channel count share it (1024 recorders' rings take 1.8 GB).
inline std::unique_ptr<EngineRig> currentRig;

inline EngineRig& rigFor(int32 channels) {
    if (!currentRig || currentRig->channels != channels) {
        currentRig.reset();
        currentRig = std::make_unique<EngineRig>(channels);
    }
    return *currentRig;
}

// One run of the test-unit graph of `channels` channels on `threads` engine threads, timed block
// by block into results[key]; a run whose output is wrong, or that skipped blocks, says so.
inline void runTestUnitGraph(benchmark::State& state, const std::string& key, int32 channels, int32 threads) {
    EngineRig& rig = rigFor(channels);
    if (!rig.useThreads(threads)) {
        state.SkipWithError("the root does not run that many threads");
        results[key].failure = "the root does not run that many threads";
        return;
    }
    BlockStats& stats = timeBlocks(
        state, key, [&rig] { return rig.block(); }, [&rig] { rig.settle(); });
    stats.failure = rig.checkOutput();
    if (stats.unprocessed > 0) stats.failure = std::to_string(stats.unprocessed) + " blocks not processed";
}

// Where the time of a block goes: per stage, the processing time of its units summed over the
// threads, and the audio thread's own share; the audio thread's rest of the block is the
// root's own work, the barriers and the waits.
struct StageSplit {
    double blockUs = 0.0;
    double stageUs[EngineRig::kStages] = {};
    double audioThreadStageUs[EngineRig::kStages] = {};
    int32 threads = 0;
};
inline std::map<std::string, StageSplit> splits;

// The run of runTestUnitGraph with every unit timed by stage, into splits[key].
inline void runStageSplit(benchmark::State& state, const std::string& key, int32 channels, int32 threads) {
    EngineRig& rig = rigFor(channels);
    if (!rig.useThreads(threads)) {
        state.SkipWithError("the root does not run that many threads");
        results[key].failure = "the root does not run that many threads";
        return;
    }
    rig.timeStages(true);
    int32 timed = 0;
    BlockStats& stats = timeBlocks(
        state, key,
        [&rig, &timed] {
            // Warm-up blocks are not counted: the sums start with the first timed block.
            if (timed++ == runLength.warmUpBlocks)
                for (TestUnitTimes& times : rig.stageTimes) times.clear();
            return rig.block();
        },
        [&rig] { rig.settle(); });
    StageSplit split;
    split.threads = threads;
    split.blockUs = stats.meanUs;
    if (stats.blocks > 0) {
        for (int32 k = 0; k < EngineRig::kStages; ++k) {
            split.stageUs[k] = double(rig.stageTimes[k].total()) / 1000.0 / double(stats.blocks);
            split.audioThreadStageUs[k] = double(rig.stageTimes[k].of(0)) / 1000.0 / double(stats.blocks);
        }
    }
    rig.timeStages(false);
    stats.failure = rig.checkOutput();
    if (stats.unprocessed > 0) stats.failure = std::to_string(stats.unprocessed) + " blocks not processed";
    splits[key] = split;
}

// The split's lines: the work per stage (all threads, and the audio thread's share), and the
// audio thread's block beside the work it did.
inline void printSplit(const std::string& what, const std::string& key) {
    auto found = splits.find(key);
    if (found == splits.end() || found->second.blockUs <= 0.0) return;
    const StageSplit& s = found->second;
    static const char* const names[EngineRig::kStages] = {"channels", "groups", "master"};
    double work = 0.0;
    double own = 0.0;
    std::printf("%s: block %.1f us (%.1f %%)\n", what.c_str(), s.blockUs, 100.0 * s.blockUs / kPeriodUs);
    for (int32 k = 0; k < EngineRig::kStages; ++k) {
        work += s.stageUs[k];
        own += s.audioThreadStageUs[k];
        std::printf("  %-9s units %9.1f us on all threads, %9.1f us on the audio thread\n", names[k],
                    s.stageUs[k], s.audioThreadStageUs[k]);
    }
    std::printf("  the units' work %.1f us = %.2f x the block over %d threads; the audio thread's rest "
                "(root, barriers, waits) %.1f us\n",
                work, work / s.blockUs, s.threads, std::max(0.0, s.blockUs - own));
}

} // namespace enginebench
