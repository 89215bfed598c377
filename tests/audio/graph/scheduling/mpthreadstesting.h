// What the multiprocessing thread-count tests share: the thread counts compared with the
// one-thread run, a reproducible noise signal, the switch of a started root to a number of
// engine threads through the processor-info test seam, and a run of a graph on the dummy
// device's audio thread.
#pragma once

#include "sequencer/audio/graph/tree/ienginesides.h"
#include "sequencer/audio/graph/tree/pluxprocessroot.h"
#include "sequencer/foundation/modules/fprocessorinfo.h"
#include "tests/audio/graph/testprocessunit.h"
#include "tests/support/waitfor.h"

#include "components/halyx/core/processclient.h"
#include "components/halyx/dummy/control.h"
#include "components/halyx/dummy/dummydriver.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <sched.h>
#include <string>
#include <thread>
#include <vector>

namespace mpthreadstesting {

// The thread counts whose blocks must equal those of the one-thread run.
inline constexpr int32 kThreadCounts[] = {2, 3, 4, 8};

// A reproducible signal in [-1, 1): one noise per seed.
inline float noise(uint32 seed, int64 frame) {
    uint32 x = seed * 0x9E3779B9u ^ static_cast<uint32>(frame) * 0x85EBCA6Bu;
    x ^= x >> 15;
    x *= 0x2C1B3C6Du;
    x ^= x >> 12;
    return static_cast<float>(x >> 8) * (1.0f / 8388608.0f) - 1.0f;
}

// The root runs on `threads` engine threads (the test seam reports that many processors);
// clearProcessorInfoForTests undoes the seam.
inline void useThreads(PluxProcessRoot& root, int32 threads) {
    setProcessorInfoForTests(threads, ~uint64(0));
    root.setMultiprocessing(threads > 1);
    root.applyPendingResumes();
}

// What a run kept: one record per output, in a fixed order.
using Outputs = std::vector<std::vector<float>>;

// Every output of a run is byte-identical to the reference run's.
inline void expectSame(const Outputs& reference, const Outputs& outputs) {
    ASSERT_EQ(reference.size(), outputs.size());
    for (size_t k = 0; k < reference.size(); ++k) {
        ASSERT_EQ(reference[k].size(), outputs[k].size()) << "output " << k;
        EXPECT_EQ(std::memcmp(reference[k].data(), outputs[k].data(), reference[k].size() * sizeof(float)), 0)
            << "output " << k;
    }
}

// Runs every case on one thread and on each of kThreadCounts and expects the same blocks;
// checkReference looks at the one-thread run first. run(case, threads) returns a run's outputs.
template <class Cases, class Run, class CheckReference>
void expectEveryThreadCountSame(const Cases& cases, Run run, CheckReference checkReference) {
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Outputs reference = run(c, 1);
        checkReference(reference);
        for (int32 threads : kThreadCounts) {
            SCOPED_TRACE(std::to_string(threads) + " threads");
            expectSame(reference, run(c, threads));
        }
    }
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
inline int32 systemProcessorCount() {
    cpu_set_t mask;
    CPU_ZERO(&mask);
    return sched_getaffinity(0, sizeof mask, &mask) == 0 ? CPU_COUNT(&mask) : 1;
}

// A graph on the dummy device (one input, one output, 48000 Hz, blocks of 64) with `threads`
// engine threads: build makes the graph under the root before the engine starts; the blocks
// run until allRecorded answers true; collect takes the results after the driver stopped, before
// the root is suspended.
inline void runOnTheDummy(int32 threads, const std::function<void(PluxProcessRoot&)>& build,
                          const std::function<bool()>& allRecorded, const std::function<void()>& collect) {
    halyx::dummy::DummyDriver driver;
    std::string error;
    // Free-running where every engine thread has two processors to itself. With fewer, the
    // free-running audio thread keeps the slaves behind by seven blocks again and again (an
    // overload by design, and on a shared host also whenever the host lends a processor away
    // while a slave spins at a barrier), so the device then keeps realtime pace.
    const bool freeRunning = systemProcessorCount() >= 2 * threads;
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
    build(root);
    startTestEngine(root);
    EXPECT_TRUE(driver.start());
    // The first blocks run on one thread; the switch restarts the engine at block 0, with the
    // slaves mirroring the audio thread the driver now reports.
    EXPECT_TRUE(waitFor([&] { return mixer.blocks.load() > 4; }, 60));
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
    while (!allRecorded() && std::chrono::steady_clock::now() < deadline) {
        waitFor([&] { return allRecorded() || root.isOverloadStopped(); }, 60);
        if (!root.isOverloadStopped()) continue;
        root.suspend();
        root.resume();
    }
    EXPECT_TRUE(allRecorded());
    driver.stop();
    collect();
    root.suspend();
    driver.setProcessClient(nullptr);
    driver.close();
    clearProcessorInfoForTests();
}

} // namespace mpthreadstesting
