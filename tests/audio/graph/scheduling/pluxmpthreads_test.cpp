// One table of graphs, each run with 1, 2, 3, 4 and 8 engine threads: offline block by block,
// and on the free-running dummy device. Whatever thread runs a unit, in whatever block, every
// unit's output must be byte-identical to the one-thread run.
//
// The graphs are made of test units with small operators of this file: each writes a signal of
// its own, adds what its input units wrote this block (with gains that may switch at fixed
// blocks), may pass it through a delay (a latency path) and keeps every block it wrote. A unit
// run before its inputs, or a change that some thread does not see, shows as a difference.
#include "sequencer/audio/graph/operators/pluxopdelay.h"
#include "sequencer/audio/graph/operators/pluxoperator.h"
#include "sequencer/audio/graph/tree/ienginesides.h"
#include "sequencer/audio/graph/tree/pluxprocessroot.h"
#include "sequencer/audio/streams/aspeakerarrangement.h"
#include "sequencer/audio/streams/aspeakerproperty.h"
#include "sequencer/foundation/modules/fprocessorinfo.h"
#include "tests/audio/graph/scheduling/mpthreadstesting.h"
#include "tests/audio/graph/testprocessunit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using mpthreadstesting::expectEveryThreadCountSame;
using mpthreadstesting::noise;
using mpthreadstesting::useThreads;

constexpr int32 kThreadsBlock = 64;
constexpr int32 kThreadsBlocks = 48;

// 1e-20 * 1e-19 is below the smallest normal float: zero where the thread flushes denormals.
volatile float denormalFactor = 1e-20f;

class SignalOp;

// How a source's block enters: a gain, or for a send a gain that switches at fixed blocks.
struct Feed {
    SignalOp* source;
    float gain;
    int32 switchEvery; // 0: never
};

class SignalOp : public PluxOperator {
public:
    SignalOp(const char* name, uint32 seed, PluxProcessRoot* root)
        : PluxOperator(String(name)), seed(seed), owner(root) {}
    ~SignalOp() override {
        if (delay) delay->release();
    }

    void feedFrom(SignalOp* source, float gain, int32 switchEvery = 0) {
        feeds.push_back({source, gain, switchEvery});
    }
    void delayBy(int32 samples) {
        ASpeakerArrangement mono;
        mono.appendSpeaker(ASpeakerProperty::kMono);
        delay = new PluxOpDelay(String("latency"), mono, samples, kThreadsBlock);
        addChild(delay);
    }
    // Runs an inner unit first in every block (the unit that holds it).
    void runInside(PluxProcessUnit* unit) { inner = unit; }

    const float* getBlock() const { return block.data(); }
    const std::vector<float>& getRecord() const { return record; }
    int32 countRecorded() const { return recorded.load(std::memory_order_acquire); }

    void setBlockSize(int32 size, int32 subSize) override {
        PluxOperator::setBlockSize(size, subSize);
        block.assign(static_cast<size_t>(size), 0.0f);
    }
    void startProcessing() override {
        PluxOperator::startProcessing();
        // A unit read before it ran in this start reads silence, whatever an earlier start left.
        std::fill(block.begin(), block.end(), 0.0f);
        record.assign(static_cast<size_t>(kThreadsBlocks) * kThreadsBlock, 0.0f);
        recorded.store(0, std::memory_order_release);
    }
    bool connectBuffers() override {
        PluxOperator::connectBuffers();
        if (delay) {
            delay->connectBuffers();
            delay->bindInPlace(0, block.data(), true);
        }
        return true;
    }
    bool process() override {
        if (inner) inner->process();
        const int64 stamp = owner->processedSamples();
        const int64 index = stamp / kThreadsBlock;
        const float tiny = denormalFactor;
        for (int32 i = 0; i < kThreadsBlock; ++i) {
            float value = noise(seed, stamp + i) * 0.25f + tiny * 1e-19f;
            for (const Feed& feed : feeds) {
                float gain = feed.gain;
                if (feed.switchEvery > 0 && (index / feed.switchEvery) % 2 == 1) gain *= 0.125f;
                value += gain * feed.source->block[static_cast<size_t>(i)];
            }
            // Some work per sample, so that units of one level overlap on the threads.
            for (int32 r = 0; r < 24; ++r) value = value * 0.99951171875f + 0.00048828125f * value;
            block[static_cast<size_t>(i)] = value;
        }
        if (delay) delay->process();
        if (index < kThreadsBlocks) {
            std::memcpy(&record[static_cast<size_t>(index) * kThreadsBlock], block.data(),
                        sizeof(float) * kThreadsBlock);
            recorded.fetch_add(1, std::memory_order_acq_rel);
        }
        return true;
    }

private:
    uint32 seed;
    PluxProcessRoot* owner;
    std::vector<Feed> feeds;
    std::vector<float> block;
    std::vector<float> record;
    std::atomic<int32> recorded{0};
    PluxOpDelay* delay = nullptr;
    PluxProcessUnit* inner = nullptr;
};

// A graph under a root: one test unit per name, each with one SignalOp.
class Graph {
public:
    explicit Graph(PluxProcessRoot& root) : root(root) {}

    // A unit below the root (or below holder), fed by the named inputs.
    SignalOp* unit(const std::string& name, std::initializer_list<const char*> inputs = {},
                   TestProcessUnit* holder = nullptr) {
        auto* unit = new TestProcessUnit(String(name.c_str()));
        auto* op = new SignalOp(name.c_str(), static_cast<uint32>(ops.size() + 1), &root);
        unit->addOperator(op);
        op->release();
        for (const char* input : inputs) {
            unit->addInputUnit(units.at(input));
            op->feedFrom(ops.at(input), 0.5f);
        }
        if (holder)
            holder->addChild(unit);
        else
            root.addChild(unit);
        unit->release();
        units[name] = unit;
        ops[name] = op;
        order.push_back(name);
        return op;
    }

    std::map<std::string, TestProcessUnit*> units;
    std::map<std::string, SignalOp*> ops;
    std::vector<std::string> order;

private:
    PluxProcessRoot& root;
};

struct ThreadsGraphCase {
    const char* name;
    std::function<void(Graph&)> build;
};

const ThreadsGraphCase kThreadsGraphs[] = {
    {"chain",
     [](Graph& g) {
         g.unit("s0");
         g.unit("s1", {"s0"});
         g.unit("s2", {"s1"});
         g.unit("s3", {"s2"});
         g.unit("s4", {"s3"});
     }},
    {"fan-in",
     [](Graph& g) {
         for (int32 i = 0; i < 7; ++i) g.unit("in" + std::to_string(i));
         g.unit("sum", {"in0", "in1", "in2", "in3", "in4", "in5", "in6"});
     }},
    {"fan-out through switching sends",
     [](Graph& g) {
         g.unit("source");
         for (int32 k = 0; k < 6; ++k) {
             SignalOp* send = g.unit("send" + std::to_string(k));
             g.units.at("send" + std::to_string(k))->addInputUnit(g.units.at("source"));
             send->feedFrom(g.ops.at("source"), 1.0f, 3 + k);
         }
     }},
    {"latency-compensated path",
     [](Graph& g) {
         g.unit("source");
         g.unit("plugin", {"source"})->delayBy(100);
         g.unit("dry", {"source"})->delayBy(100);
         g.unit("other", {"source"})->delayBy(37);
         g.unit("mix", {"plugin", "dry", "other"});
     }},
    {"child unit",
     [](Graph& g) {
         g.unit("a");
         SignalOp* holder = g.unit("holder", {"a"});
         g.unit("inner", {}, g.units.at("holder"));
         holder->runInside(g.units.at("inner"));
         g.unit("reader", {"inner", "a"});
         // The holder is listed before the reader, which reads the block the holder's inner
         // unit wrote in the same block.
         g.unit("last", {"holder", "reader"});
     }},
    {"child unit read before its holder runs",
     [](Graph& g) {
         SignalOp* holder = g.unit("holder");
         g.unit("inner", {}, g.units.at("holder"));
         holder->runInside(g.units.at("inner"));
         // The reader is listed first, so it reads the block the inner unit wrote in the block
         // before; it must never run while the holder writes the next one.
         g.unit("reader", {"inner"});
         g.unit("last", {"reader", "holder"});
     }},
};

// Every unit's record, in the graph's order.
using ThreadsOutputs = mpthreadstesting::Outputs;

ThreadsOutputs collect(const Graph& graph) {
    ThreadsOutputs outputs;
    for (const std::string& name : graph.order) outputs.push_back(graph.ops.at(name)->getRecord());
    return outputs;
}

bool allRecorded(const Graph& graph) {
    for (const auto& [name, op] : graph.ops)
        if (op->countRecorded() < kThreadsBlocks) return false;
    return true;
}

ThreadsOutputs threadsRunOffline(const ThreadsGraphCase& graphCase, int32 threads) {
    FakeDeviceSide device;
    device.blockSize = kThreadsBlock;
    FakeMixerSide mixer;
    ScopedEngineSides sides(&device, &mixer);
    PluxProcessRoot root;
    Graph graph(root);
    graphCase.build(graph);
    startTestEngine(root);
    useThreads(root, threads);
    EXPECT_EQ(root.countThreads(), threads);
    root.setOffline(true);
    root.applyPendingResumes();
    for (int32 b = 0; b < kThreadsBlocks; ++b) EXPECT_TRUE(root.processOffline()) << b;
    EXPECT_TRUE(allRecorded(graph));
    ThreadsOutputs outputs = collect(graph);
    root.suspend();
    clearProcessorInfoForTests();
    return outputs;
}

ThreadsOutputs threadsRunOnTheDummy(const ThreadsGraphCase& graphCase, int32 threads) {
    std::unique_ptr<Graph> graph;
    ThreadsOutputs outputs;
    mpthreadstesting::runOnTheDummy(
        threads,
        [&](PluxProcessRoot& root) {
            graph = std::make_unique<Graph>(root);
            graphCase.build(*graph);
        },
        [&] { return allRecorded(*graph); }, [&] { outputs = collect(*graph); });
    return outputs;
}

} // namespace

TEST(PluxMultiprocessingThreads, everyThreadCountGivesTheOneThreadBlocksOffline) {
    expectEveryThreadCountSame(kThreadsGraphs, threadsRunOffline, [](const ThreadsOutputs&) {});
}

TEST(PluxMultiprocessingThreads, everyThreadCountGivesTheOneThreadBlocksOnTheFreeRunningDummy) {
    expectEveryThreadCountSame(kThreadsGraphs, threadsRunOnTheDummy, [](const ThreadsOutputs&) {});
}
