// One table of graphs, each run with 1, 2, 3, 4 and 8 engine threads: offline block by block,
// and on the free-running dummy device. Whatever thread runs a unit, in whatever block, every
// unit's output must be byte-identical to the one-thread run.
//
// The graphs are made of test units with small operators of this file: each writes a signal of
// its own, adds what its input units wrote this block (with gains that may switch at fixed
// blocks), may pass it through a delay (a latency path) and keeps every block it wrote. A unit
// run before its inputs, or a change that some thread does not see, shows as a difference.
#include "sequencer/audio/graph/ienginesides.h"
#include "sequencer/audio/graph/pluxopdelay.h"
#include "sequencer/audio/graph/pluxoperator.h"
#include "sequencer/audio/graph/pluxprocessroot.h"
#include "sequencer/audio/streams/aspeakerarrangement.h"
#include "sequencer/audio/streams/aspeakerproperty.h"
#include "sequencer/foundation/modules/fprocessorinfo.h"
#include "tests/audio/graph/testprocessunit.h"

#include "components/halyx/core/processclient.h"
#include "components/halyx/dummy/control.h"
#include "components/halyx/dummy/dummydriver.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <map>
#include <sched.h>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int32 kBlock = 64;
constexpr int32 kBlocks = 48;

// A reproducible signal: each unit's own noise.
float noise(uint32 seed, int64 frame) {
    uint32 x = seed * 0x9E3779B9u ^ static_cast<uint32>(frame) * 0x85EBCA6Bu;
    x ^= x >> 15;
    x *= 0x2C1B3C6Du;
    x ^= x >> 12;
    return static_cast<float>(x >> 8) * (1.0f / 8388608.0f) - 1.0f;
}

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
        delay = new PluxOpDelay(String("latency"), mono, samples, kBlock);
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
        record.assign(static_cast<size_t>(kBlocks) * kBlock, 0.0f);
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
        const int64 index = stamp / kBlock;
        const float tiny = denormalFactor;
        for (int32 i = 0; i < kBlock; ++i) {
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
        if (index < kBlocks) {
            std::memcpy(&record[static_cast<size_t>(index) * kBlock], block.data(), sizeof(float) * kBlock);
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

struct GraphCase {
    const char* name;
    std::function<void(Graph&)> build;
};

const GraphCase kGraphs[] = {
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
};

const int32 kThreadCounts[] = {2, 3, 4, 8};

// Every unit's record, in the graph's order.
using Outputs = std::vector<std::vector<float>>;

Outputs collect(const Graph& graph) {
    Outputs outputs;
    for (const std::string& name : graph.order) outputs.push_back(graph.ops.at(name)->getRecord());
    return outputs;
}

bool allRecorded(const Graph& graph) {
    for (const auto& [name, op] : graph.ops)
        if (op->countRecorded() < kBlocks) return false;
    return true;
}

bool waitFor(const std::function<bool()>& condition) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

void useThreads(PluxProcessRoot& root, int32 threads) {
    setProcessorInfoForTests(threads, ~uint64(0));
    root.setMultiprocessing(threads > 1);
    root.applyPendingResumes();
}

Outputs runOffline(const GraphCase& graphCase, int32 threads) {
    FakeDeviceSide device;
    device.blockSize = kBlock;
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
    for (int32 b = 0; b < kBlocks; ++b) EXPECT_TRUE(root.processOffline()) << b;
    EXPECT_TRUE(allRecorded(graph));
    Outputs outputs = collect(graph);
    root.suspend();
    clearProcessorInfoForTests();
    return outputs;
}

// The driver's audio thread calls the root.
class RootClient : public halyx::ProcessClient {
public:
    explicit RootClient(PluxProcessRoot& root) : root(root) {}
    int32 onAudioBlock(int64 systemTime, int64 position) override {
        return root.onAudioBlock(systemTime, position);
    }

private:
    PluxProcessRoot& root;
};

// The dummy device as the engine's device side.
class DummyDeviceSide : public IEngineDeviceSide {
public:
    explicit DummyDeviceSide(halyx::dummy::DummyDriver& driver) : driver(driver) {}
    bool isDriverRunning() override { return driver.isRunning(); }
    int32 getBlockSize() override { return driver.getBlockSize(); }
    double getSampleRate() override { return driver.getSampleRate(); }
    void stopDriver() override { driver.stop(); }
    void startDriver() override { driver.start(); }
    void setDriverThreadProcessor(int32 processor) override { driver.setDriverThreadProcessor(processor); }
    tresult getProcessThreadScheduling(int32* policy, int32* priority) override {
        int32 p = 0;
        int32 q = 0;
        if (driver.getProcessThreadScheduling(p, q) != kResultOk) return kNotImplemented;
        *policy = p;
        *priority = q;
        return kResultOk;
    }

private:
    halyx::dummy::DummyDriver& driver;
};

// The processors this process may run on, whatever the test seam says.
int32 systemProcessorCount() {
    cpu_set_t mask;
    CPU_ZERO(&mask);
    return sched_getaffinity(0, sizeof mask, &mask) == 0 ? CPU_COUNT(&mask) : 1;
}

Outputs runOnTheDummy(const GraphCase& graphCase, int32 threads) {
    halyx::dummy::DummyDriver driver;
    std::string error;
    // Free-running where every engine thread has a processor of its own. With fewer, the
    // free-running audio thread would keep the slaves behind by seven blocks all the time (an
    // overload by design), so the device then keeps realtime pace.
    const bool freeRunning = systemProcessorCount() > threads;
    const std::string config =
        std::string("in=1,out=1,rate=48000,block=64,speed=") + (freeRunning ? "0" : "1");
    EXPECT_TRUE(driver.control().configure(config, error)) << error;
    EXPECT_TRUE(driver.open(error)) << error;
    DummyDeviceSide device(driver);
    FakeMixerSide mixer;
    ScopedEngineSides sides(&device, &mixer);
    PluxProcessRoot root;
    RootClient client(root);
    driver.setProcessClient(&client);
    Graph graph(root);
    graphCase.build(graph);
    startTestEngine(root);
    EXPECT_TRUE(driver.start());
    // The first blocks run on one thread; the switch restarts the engine at block 0, with the
    // slaves mirroring the audio thread the driver now reports.
    EXPECT_TRUE(waitFor([&] { return mixer.blocks.load() > 4; }));
    if (threads > 1) {
        useThreads(root, threads);
    } else {
        root.suspend();
        root.resume();
    }
    EXPECT_EQ(root.countThreads(), threads);
    // A slave seven blocks behind stops processing (overload); the engine is restarted, as the
    // mixer device does, and the blocks are counted from 0 again.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!allRecorded(graph) && std::chrono::steady_clock::now() < deadline) {
        waitFor([&] { return allRecorded(graph) || root.isOverloadStopped(); });
        if (!root.isOverloadStopped()) continue;
        root.suspend();
        root.resume();
    }
    EXPECT_TRUE(allRecorded(graph));
    driver.stop();
    Outputs outputs = collect(graph);
    root.suspend();
    driver.setProcessClient(nullptr);
    driver.close();
    clearProcessorInfoForTests();
    return outputs;
}

void expectSame(const Outputs& reference, const Outputs& outputs) {
    ASSERT_EQ(reference.size(), outputs.size());
    for (size_t u = 0; u < reference.size(); ++u) {
        ASSERT_EQ(reference[u].size(), outputs[u].size());
        EXPECT_EQ(std::memcmp(reference[u].data(), outputs[u].data(), reference[u].size() * sizeof(float)), 0)
            << "unit " << u;
    }
}

} // namespace

TEST(PluxMultiprocessingThreads, everyThreadCountGivesTheOneThreadBlocksOffline) {
    for (const GraphCase& graph : kGraphs) {
        SCOPED_TRACE(graph.name);
        const Outputs reference = runOffline(graph, 1);
        for (int32 threads : kThreadCounts) {
            SCOPED_TRACE(std::to_string(threads) + " threads");
            expectSame(reference, runOffline(graph, threads));
        }
    }
}

TEST(PluxMultiprocessingThreads, everyThreadCountGivesTheOneThreadBlocksOnTheFreeRunningDummy) {
    for (const GraphCase& graph : kGraphs) {
        SCOPED_TRACE(graph.name);
        const Outputs reference = runOnTheDummy(graph, 1);
        for (int32 threads : kThreadCounts) {
            SCOPED_TRACE(std::to_string(threads) + " threads");
            expectSame(reference, runOnTheDummy(graph, threads));
        }
    }
}
