// The multiprocessing table over the engine's own operators: graphs of gain stages and delays,
// patchers and their mergers, a channel splitter's sends, latency-compensated patchers, a bus
// with a child bus and a recorder with a recorder child, spread over test units that feed each
// other through output patchers and busses. Each graph runs with 1, 2, 3, 4 and 8 engine
// threads, offline block by block (with the sends switched at fixed blocks) and, unswitched, on
// the free-running dummy device; every sink's blocks, and offline every recorder ring, must be
// byte-identical to the one-thread run. A unit run before the units it reads, a bus that mixes a
// source of the wrong block, or a send switch that a thread sees a block late shows as a
// difference.
#include "sequencer/audio/graph/busses/pluxopbus.h"
#include "sequencer/audio/graph/disk/pluxoprecorder.h"
#include "sequencer/audio/graph/disk/pluxoprecorderchild.h"
#include "sequencer/audio/graph/operators/pluxopchannelsplitters.h"
#include "sequencer/audio/graph/operators/pluxopdelay.h"
#include "sequencer/audio/graph/operators/pluxopgainvu.h"
#include "sequencer/audio/graph/patchers/pluxopoutputpatcher.h"
#include "sequencer/audio/graph/patchers/pluxoppatcher.h"
#include "sequencer/audio/graph/scheduling/pluxprocesstimer.h"
#include "sequencer/audio/graph/tree/imultitrackdeviceside.h"
#include "sequencer/audio/graph/tree/pluxprocessroot.h"
#include "tests/audio/graph/graphtestoperators.h"
#include "tests/audio/graph/patchertesting.h"
#include "tests/audio/graph/scheduling/mpthreadstesting.h"
#include "tests/audio/graph/testoperators.h"
#include "tests/audio/graph/testprocessunit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace {

using mpthreadstesting::expectEveryThreadCountSame;
using mpthreadstesting::noise;
using mpthreadstesting::useThreads;
using patchertesting::LatentInsert;

constexpr int32 kMpGraphBlock = 64;
constexpr int32 kMpGraphBlocks = 96;

const ASpeakerArrangement kMpGraphStereo = arrangementOfTypes({-1, -2});
const ASpeakerArrangement kMpGraphQuad = arrangementOfTypes({-1, -2, -3, -4});
const ASpeakerArrangement kBackPair = arrangementOfTypes({-4, -3});

// Keeps every block its input carried, by the block's index on the process clock. The storage is
// made on the main thread; process only copies into it.
class BlockSink : public PluxOperator {
public:
    explicit BlockSink(const ASpeakerArrangement& speakers) : PluxOperator(String("block sink")) {
        setInputArrangement(0, speakers);
        channels = speakers.getSpeakerCount();
    }

    const std::vector<float>& getRecord() const { return record; }
    // Blocks of the current start recorded.
    int32 countRecorded() const { return recorded.load(std::memory_order_acquire); }

    bool connectBuffers() override {
        PluxOperator::connectBuffers();
        record.assign(static_cast<size_t>(kMpGraphBlocks) * kMpGraphBlock * static_cast<size_t>(channels),
                      0.0f);
        return true;
    }
    void startProcessing() override {
        PluxOperator::startProcessing();
        // Each start counts its blocks from 0 again.
        std::fill(record.begin(), record.end(), 0.0f);
        recorded.store(0, std::memory_order_release);
    }
    bool process() override {
        const int64 index = getProcessRoot()->processedSamples() / kMpGraphBlock;
        if (index < 0 || index >= kMpGraphBlocks || record.empty()) return true;
        for (int32 c = 0; c < channels; ++c) {
            const float* in = getInputBuffer(0, c);
            float* to =
                &record[(static_cast<size_t>(index) * static_cast<size_t>(channels) + c) * kMpGraphBlock];
            if (in)
                std::memcpy(to, in, sizeof(float) * kMpGraphBlock);
            else
                std::fill(to, to + kMpGraphBlock, -1.0f);
        }
        recorded.fetch_add(1, std::memory_order_acq_rel);
        return true;
    }

private:
    int32 channels = 0;
    std::vector<float> record;
    std::atomic<int32> recorded{0};
};

// Writes its own noise on every speaker, by the frame on the process clock: a restart of the
// engine starts it again at frame 0, as it does every other operator.
class NoiseSource : public PluxOperator {
public:
    NoiseSource(const ASpeakerArrangement& speakers, uint32 seed)
        : PluxOperator(String("noise")), seed(seed) {
        setOutputArrangement(0, speakers);
    }
    bool process() override {
        const int64 frame = getProcessRoot()->processedSamples();
        for (int32 c = 0; c < getOutputChannelCount(); ++c) {
            float* out = getOutputBuffers(0)[c];
            for (int32 i = 0; i < kMpGraphBlock; ++i)
                out[i] = 0.25f * noise(seed + static_cast<uint32>(c), frame + i);
        }
        return true;
    }

private:
    uint32 seed;
};

class FakeMpGraphMultitrackDevice : public IMultitrackDeviceSide {
public:
    double getPreRecordSeconds() override { return 4.0; }
};

class ScopedMpGraphMultitrackDevice {
public:
    explicit ScopedMpGraphMultitrackDevice(IMultitrackDeviceSide* side) { setMultitrackDeviceSide(side); }
    ~ScopedMpGraphMultitrackDevice() { setMultitrackDeviceSide(nullptr); }
};

// The graph a case builds below a root, with the helpers the cases build from. Units and
// operators belong to the root; the rig keeps plain pointers.
class Rig {
public:
    explicit Rig(PluxProcessRoot& root) : root(root) { PluxProcessTimer::getProcessTimer()->resetTo(0); }
    ~Rig() { PluxProcessTimer::getProcessTimer()->resetTo(0); }
    Rig(const Rig&) = delete;
    Rig& operator=(const Rig&) = delete;

    // A unit below the root that runs after the named input units.
    TestProcessUnit* unit(std::initializer_list<TestProcessUnit*> inputs = {}) {
        auto* made = new TestProcessUnit(String(("unit " + std::to_string(units.size())).c_str()));
        for (TestProcessUnit* input : inputs) made->addInputUnit(input);
        root.addChild(made);
        made->release();
        units.push_back(made);
        return made;
    }
    // op appended to the unit, which then holds it.
    template <class Op> Op* add(TestProcessUnit* to, Op* op) {
        to->addOperator(op);
        op->release();
        return op;
    }
    // A source of its own noise on the speakers.
    NoiseSource* source(TestProcessUnit* to, const ASpeakerArrangement& speakers) {
        return add(to, new NoiseSource(speakers, static_cast<uint32>(++sources * 16)));
    }
    // A bus on the speakers, run in the unit.
    PluxOpBus* bus(TestProcessUnit* to, const ASpeakerArrangement& speakers) {
        auto* made = new PluxOpBus(String("bus"));
        made->setArrangements(speakers, speakers);
        add(to, new TestRunnerOperator(made));
        made->release();
        return made;
    }
    PluxOpGainVu* gain(TestProcessUnit* to, PluxOperator* from, float value) {
        auto* made = add(to, new PluxOpGainVu(String("gain")));
        made->setArrangements(*from->getOutputArrangement(0), *from->getOutputArrangement(0));
        made->setGain(value);
        wireInOrder(from, made);
        return made;
    }
    PluxOpDelay* delay(TestProcessUnit* to, PluxOperator* from, int32 samples) {
        auto* made =
            add(to, new PluxOpDelay(String("delay"), *from->getOutputArrangement(0), samples, kMpGraphBlock));
        wireInOrder(from, made);
        return made;
    }
    // An output patcher in the unit that takes from's output to bus.
    PluxOpOutputPatcher* send(TestProcessUnit* to, PluxOperator* from, PluxOpBus* target) {
        auto* made = new PluxOpOutputPatcher(String("main output patcher"));
        made->setTargetBus(target);
        wireInOrder(from, made);
        return add(to, made);
    }
    // A sink of from's output in the unit, compared between the runs.
    BlockSink* sink(TestProcessUnit* to, PluxOperator* from) {
        auto* made = add(to, new BlockSink(*from->getOutputArrangement(0)));
        wireInOrder(from, made);
        sinks.push_back(made);
        return made;
    }

    bool allRecorded() const {
        return std::all_of(sinks.begin(), sinks.end(),
                           [](const BlockSink* sink) { return sink->countRecorded() >= kMpGraphBlocks; });
    }

    PluxProcessRoot& root;
    std::vector<TestProcessUnit*> units;
    std::vector<BlockSink*> sinks;
    // Rings compared between the runs (a recorder or a recorder child).
    std::vector<PluxOpRecorder*> recorders;
    // Whether the graph switches at fixed blocks (offline) or runs unchanged (on the dummy).
    bool switching = true;
    // Called on the main thread before each offline block, with the block's index.
    std::function<void(int32)> beforeBlock;
    int32 sources = 0;
};

// The first patcher of a chain fed by source speaker by speaker, the further patchers linked
// behind it (each matched to the one before), and an output patcher to target at the end: as a
// channel builds its chain. Patchers are appended to the unit in that order.
void linkPatchers(PluxOpPatcher* before, PluxOpPatcher* after) {
    before->setNext(after);
    after->setPrevious(before);
}

PluxOpPatcher* appendPatcher(Rig& rig, TestProcessUnit* to, PluxOpPatcher* last, PluxOpPatcher* patcher) {
    rig.add(to, patcher);
    linkPatchers(last, patcher);
    const ASpeakerArrangement before(*patcher->getInputArrangement(0));
    patcher->setArrangement(*last->getOutputArrangement(0), false);
    patcher->matchArrangements(ASpeakerArrangement(), before, true);
    patcher->rewire();
    return patcher;
}

PluxOpOutputPatcher* endChain(Rig& rig, TestProcessUnit* to, PluxOpPatcher* last, PluxOpBus* target) {
    auto* output = rig.add(to, new PluxOpOutputPatcher(String("output patcher")));
    linkPatchers(last, output);
    output->setTargetBus(target);
    output->rewire();
    return output;
}

// What feeds a bus and its child on the back pair: a quad source through a gain stage in one
// unit, a back-pair source through a delay in another.
struct FrontAndBack {
    TestProcessUnit* front;
    PluxOperator* quad;
    TestProcessUnit* back;
    PluxOperator* pair;
};

FrontAndBack feedFrontAndBack(Rig& rig, float gain, int32 delay) {
    FrontAndBack made;
    made.front = rig.unit();
    made.quad = rig.gain(made.front, rig.source(made.front, kMpGraphQuad), gain);
    made.back = rig.unit();
    made.pair = rig.delay(made.back, rig.source(made.back, kBackPair), delay);
    return made;
}

struct MpGraphCase {
    const char* name;
    std::function<void(Rig&)> build;
};

const MpGraphCase kMpGraphs[] = {
    {"chain of gain stages and delays across units",
     [](Rig& rig) {
         TestProcessUnit* previous = rig.unit();
         PluxOperator* last = rig.source(previous, kMpGraphStereo);
         const int32 delays[] = {37, 100, 64, 1};
         for (int32 k = 0; k < 4; ++k) {
             last = rig.gain(previous, last, 0.5f + 0.125f * static_cast<float>(k));
             last = rig.delay(previous, last, delays[k]);
             TestProcessUnit* next = rig.unit({previous});
             PluxOpBus* bus = rig.bus(next, kMpGraphStereo);
             rig.send(previous, last, bus);
             previous = next;
             last = bus;
         }
         // An output speaker has one wire: only the last bus is read by a sink.
         rig.sink(previous, last);
     }},
    {"fan-in through a patcher merger",
     [](Rig& rig) {
         std::vector<TestProcessUnit*> inputs;
         std::vector<PluxOperator*> stages;
         for (int32 k = 0; k < 6; ++k) {
             TestProcessUnit* from = rig.unit();
             stages.push_back(
                 rig.gain(from, rig.source(from, kMpGraphStereo), 1.0f / static_cast<float>(k + 1)));
             inputs.push_back(from);
         }
         TestProcessUnit* mix = rig.unit();
         for (TestProcessUnit* from : inputs) mix->addInputUnit(from);
         std::vector<PluxOpBus*> busses;
         for (size_t k = 0; k < inputs.size(); ++k) {
             busses.push_back(rig.bus(mix, kMpGraphStereo));
             rig.send(inputs[k], stages[k], busses.back());
         }
         // Every bus on the same speakers of one patcher: its merger sums them.
         auto* merger = rig.add(mix, new PluxOpPatcher(String("merging patcher")));
         merger->setArrangement(kMpGraphStereo, false);
         for (PluxOpBus* from : busses)
             for (int32 i = 0; i < kMpGraphStereo.getSpeakerCount(); ++i) {
                 const ASpeakerProperty speaker(kMpGraphStereo.getSpeakerTypeAt(i));
                 merger->addInputConnection(speaker, from, 0, speaker);
             }
         merger->rewire();
         TestProcessUnit* out = rig.unit({mix});
         PluxOpBus* sum = rig.bus(out, kMpGraphStereo);
         endChain(rig, mix, merger, sum);
         rig.sink(out, sum);
     }},
    {"fan-out through sends switched at fixed blocks",
     [](Rig& rig) {
         TestProcessUnit* channel = rig.unit();
         NoiseSource* signal = rig.source(channel, kMpGraphStereo);
         auto* splitter = rig.add(channel, new PluxOpChannelVolumeSplitter(String("pre splitter"), 6));
         splitter->setArrangements(kMpGraphStereo, kMpGraphStereo);
         wireInOrder(signal, splitter);
         TestProcessUnit* main = rig.unit({channel});
         PluxOpBus* mainBus = rig.bus(main, kMpGraphStereo);
         rig.send(channel, splitter, mainBus);
         rig.sink(main, mainBus);
         for (int32 k = 0; k < 6; ++k) {
             TestProcessUnit* sendUnit = rig.unit({channel});
             PluxOpBus* sendBus = rig.bus(sendUnit, kMpGraphStereo);
             auto* destination = new PluxOpOutputPatcher(String("send output patcher"));
             splitter->setSplitDestination(k, destination, sendBus);
             destination->release();
             splitter->setTargetGain(k, 0.25f + 0.125f * static_cast<float>(k));
             rig.sink(sendUnit, sendBus);
         }
         splitter->updateLatency(0);
         // Offline every other split starts on; unswitched, every split sounds.
         for (int32 k = 0; k < 6; ++k) splitter->setSplitState(k, !rig.switching || k % 2 == 0);
         if (!rig.switching) return;
         // Split k switches every 3 + k blocks: fades in and out land on many block boundaries.
         rig.beforeBlock = [splitter](int32 block) {
             for (int32 k = 0; k < 6; ++k)
                 if (block > 0 && block % (3 + k) == 0)
                     splitter->setSplitState(k, !splitter->getRequestedState(k));
         };
     }},
    {"latency-compensated patcher paths",
     [](Rig& rig) {
         const int32 latencies[] = {16, 100, 150};
         std::vector<TestProcessUnit*> channels;
         std::vector<PluxOpPatcher*> lasts;
         for (int32 latency : latencies) {
             TestProcessUnit* channel = rig.unit();
             NoiseSource* signal = rig.source(channel, kMpGraphStereo);
             auto* first = rig.add(channel, new PluxOpPatcher(String("first patcher")));
             first->setArrangement(kMpGraphStereo, false);
             for (int32 i = 0; i < kMpGraphStereo.getSpeakerCount(); ++i) {
                 const ASpeakerProperty speaker(kMpGraphStereo.getSpeakerTypeAt(i));
                 first->addInputConnection(speaker, signal, 0, speaker);
             }
             first->rewire();
             // Left runs through the latent insert, right past it through the input delay.
             PluxOpPatcher* p =
                 appendPatcher(rig, channel, first, new PluxOpPatcher(String("insert patcher")));
             auto* inner = new LatentInsert(arrangementOfTypes({-1}), latency, kMpGraphBlock, false);
             p->setInnerOperator(inner, false, true);
             inner->release();
             p->rewire();
             channels.push_back(channel);
             lasts.push_back(p);
         }
         TestProcessUnit* mix = rig.unit();
         for (TestProcessUnit* channel : channels) mix->addInputUnit(channel);
         PluxOpBus* sum = rig.bus(mix, kMpGraphStereo);
         // The first channel goes to the mix bus, the others each to a bus of their own.
         endChain(rig, channels[0], lasts[0], sum);
         rig.sink(mix, sum);
         for (size_t k = 1; k < channels.size(); ++k) {
             TestProcessUnit* own = rig.unit({channels[k]});
             PluxOpBus* target = rig.bus(own, kMpGraphStereo);
             endChain(rig, channels[k], lasts[k], target);
             rig.sink(own, target);
         }
     }},
    {"a bus with a child bus",
     [](Rig& rig) {
         const FrontAndBack from = feedFrontAndBack(rig, 0.75f, 50);
         TestProcessUnit* busUnit = rig.unit({from.front, from.back});
         PluxOpBus* parent = rig.bus(busUnit, kMpGraphQuad);
         PluxOpBus* child = parent->createChildBus(String("back pair"), kBackPair);
         rig.send(from.front, from.quad, parent);
         rig.send(from.back, from.pair, child);
         TestProcessUnit* after = rig.unit({busUnit});
         PluxOpBus* next = rig.bus(after, kMpGraphQuad);
         rig.send(busUnit, rig.gain(busUnit, parent, 0.5f), next);
         rig.sink(after, next);
     }},
    {"a recorder with a recorder child",
     [](Rig& rig) {
         const FrontAndBack from = feedFrontAndBack(rig, 0.5f, 70);
         TestProcessUnit* recording = rig.unit({from.front, from.back});
         auto* recorder = rig.add(recording, new PluxOpRecorder(String("recorder")));
         recorder->setArrangements(kMpGraphQuad, kMpGraphQuad);
         auto* child = static_cast<PluxOpRecorder*>(recorder->createChildBus(String("back pair"), kBackPair));
         rig.send(from.front, from.quad, recorder);
         rig.send(from.back, from.pair, child);
         rig.sink(recording, recorder);
         rig.recorders = {recorder, child};
     }},
};

// Every sink's record, then every recorder's readable range (first position and frame count
// as samples) and its samples.
using MpGraphOutputs = mpthreadstesting::Outputs;

void readRing(PluxOpRecorder* recorder, MpGraphOutputs& outputs) {
    int64 first = 0;
    int32 count = 0;
    EXPECT_TRUE(recorder->getRecordedRange(first, count));
    EXPECT_GT(count, 0);
    outputs.push_back({static_cast<float>(first), static_cast<float>(count)});
    const int32 channels = recorder->getOutputChannelCount();
    std::vector<float> samples(static_cast<size_t>(std::max(count, 1)) * static_cast<size_t>(channels), 0.0f);
    EXPECT_TRUE(recorder->readRecorded(first, count, samples.data()));
    outputs.push_back(std::move(samples));
}

MpGraphOutputs runMpGraphOffline(const MpGraphCase& graphCase, int32 threads) {
    MpGraphOutputs outputs;
    FakeDeviceSide device;
    device.blockSize = kMpGraphBlock;
    FakeMixerSide mixer;
    ScopedEngineSides sides(&device, &mixer);
    FakeMpGraphMultitrackDevice deck;
    ScopedMpGraphMultitrackDevice deckScope(&deck);
    PluxProcessRoot root;
    Rig rig(root);
    graphCase.build(rig);
    startTestEngine(rig.root);
    useThreads(rig.root, threads);
    EXPECT_EQ(rig.root.countThreads(), threads);
    rig.root.setOffline(true);
    rig.root.applyPendingResumes();
    for (int32 b = 0; b < kMpGraphBlocks; ++b) {
        if (rig.beforeBlock) rig.beforeBlock(b);
        EXPECT_TRUE(rig.root.processOffline()) << "block " << b;
    }
    EXPECT_TRUE(rig.allRecorded());
    for (const BlockSink* sink : rig.sinks) outputs.push_back(sink->getRecord());
    for (PluxOpRecorder* recorder : rig.recorders) readRing(recorder, outputs);
    rig.root.suspend();
    clearProcessorInfoForTests();
    return outputs;
}

// The same graph on the free-running dummy device, without switches. The rings are not
// compared: the device runs on for an unknown number of blocks before it stops, so what the
// ring still holds differs from run to run; the sink on the recorder compares what it wrote.
MpGraphOutputs runMpGraphOnTheDummy(const MpGraphCase& graphCase, int32 threads) {
    MpGraphOutputs outputs;
    FakeMpGraphMultitrackDevice deck;
    ScopedMpGraphMultitrackDevice deckScope(&deck);
    std::unique_ptr<Rig> rig;
    mpthreadstesting::runOnTheDummy(
        threads,
        [&](PluxProcessRoot& root) {
            rig = std::make_unique<Rig>(root);
            rig->switching = false;
            graphCase.build(*rig);
        },
        [&] { return rig->allRecorded(); },
        [&] {
            for (const BlockSink* sink : rig->sinks) outputs.push_back(sink->getRecord());
        });
    return outputs;
}

// A graph whose one-thread run left an output silent compares nothing there.
void expectSignal(const MpGraphOutputs& reference) {
    for (size_t k = 0; k < reference.size(); ++k)
        EXPECT_TRUE(std::any_of(reference[k].begin(), reference[k].end(), [](float x) { return x != 0.0f; }))
            << "output " << k << " is silent";
}

} // namespace

TEST(PluxMultiprocessingThreadsGraphs, everyThreadCountGivesTheOneThreadBlocksOffline) {
    expectEveryThreadCountSame(kMpGraphs, runMpGraphOffline, expectSignal);
}

TEST(PluxMultiprocessingThreadsGraphs, everyThreadCountGivesTheOneThreadBlocksOnTheFreeRunningDummy) {
    expectEveryThreadCountSame(kMpGraphs, runMpGraphOnTheDummy, expectSignal);
}
