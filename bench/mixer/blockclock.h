// What the mixer engine benchmarks share: the clock in front of the process root that times each
// block on the audio thread, and the engine tests' fixture used as a plain object.
#pragma once

#include "components/halyx/core/monotonicclock.h"
#include "sequencer/audio/graph/tree/pluxprocessroot.h"
#include "sequencer/base/objects/fobject.h"
#include "sequencer/base/objects/updatehandler.h"
#include "tests/mixer/engine/enginegraphtest.h"

#include <algorithm>
#include <atomic>
#include <string>
#include <time.h>
#include <vector>

namespace mixerbench {

// How long a wait for the engine may take before a run gives up.
inline constexpr int32 kSettleTimeoutMs = 120000;

// The process callback behind which the root runs its blocks: the duration of each block goes to
// a ring made beforehand while the clock is armed, and a block that did not advance the root's
// sample count is counted as skipped. Audio thread: atomics and the clocks only (the monotonic
// clock, and the thread's processor-time clock, which leaves out the time the thread was
// preempted).
class BlockClock final : public FObject, public IProcessCallback {
public:
    BlockClock(PluxProcessRoot* root, int32 capacity)
        : root(root), durations(size_t(capacity), 0), cpuDurations(size_t(capacity), 0) {}

    tresult queryInterface(const TUID& iid, void** obj) override {
        if (!obj) return kInvalidArgument;
        if (iid == IProcessCallback::iid) {
            addRef();
            *obj = static_cast<IProcessCallback*>(this);
            return kResultOk;
        }
        return FObject::queryInterface(iid, obj);
    }
    uint32 addRef() override { return FObject::addRef(); }
    uint32 release() override { return FObject::release(); }

    int32 onAudioBlock(int64 systemTime, int64 driverPosition) override {
        const int64 before = root->processedSamples();
        const int64 cpuStart = threadCpuNow();
        const int64 start = halyx::monotonicNow();
        const int32 answer = root->onAudioBlock(systemTime, driverPosition);
        const int64 end = halyx::monotonicNow();
        const int64 cpuEnd = threadCpuNow();
        blocks.fetch_add(1, std::memory_order_release);
        if (!armed.load(std::memory_order_acquire)) return answer;
        const int32 at = count.load(std::memory_order_relaxed);
        if (at < limit.load(std::memory_order_relaxed)) {
            durations[size_t(at)] = end - start;
            cpuDurations[size_t(at)] = cpuEnd - cpuStart;
            if (root->processedSamples() == before) skipped.fetch_add(1, std::memory_order_relaxed);
            count.store(at + 1, std::memory_order_release);
        }
        return answer;
    }

    // Main thread: starts a run of `blocks` blocks (at most the ring's).
    void arm(int32 blocks) {
        armed.store(false, std::memory_order_release);
        skipped.store(0, std::memory_order_relaxed);
        limit.store(std::min(blocks, int32(durations.size())), std::memory_order_relaxed);
        count.store(0, std::memory_order_release);
        armed.store(true, std::memory_order_release);
    }
    void disarm() { armed.store(false, std::memory_order_release); }
    int32 counted() const { return count.load(std::memory_order_acquire); }
    int32 countSkipped() const { return skipped.load(std::memory_order_relaxed); }
    uint64 countBlocks() const { return blocks.load(std::memory_order_acquire); }
    // The first n durations in µs; the clock must be disarmed.
    std::vector<double> microseconds(int32 n) const {
        std::vector<double> us;
        us.reserve(size_t(n));
        for (int32 i = 0; i < n; ++i) us.push_back(double(durations[size_t(i)]) / 1000.0);
        return us;
    }
    // The mean of the first n blocks' processor time on the audio thread, in µs.
    double meanCpuMicroseconds(int32 n) const {
        double sum = 0.0;
        for (int32 i = 0; i < n; ++i) sum += double(cpuDurations[size_t(i)]) / 1000.0;
        return n > 0 ? sum / double(n) : 0.0;
    }

private:
    PluxProcessRoot* root;
    // The calling thread's processor time in ns: what the block cost it, preemption left out.
    static int64 threadCpuNow() noexcept {
        timespec now{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        return int64(now.tv_sec) * 1000000000 + now.tv_nsec;
    }

    std::vector<int64> durations;
    std::vector<int64> cpuDurations;
    std::atomic<int32> count{0};
    std::atomic<int32> limit{0};
    std::atomic<int32> skipped{0};
    std::atomic<uint64> blocks{0};
    std::atomic<bool> armed{false};
};

// The engine tests' fixture used as a plain object: the studio, the root, the messenger, the
// device layer over the dummy device, and the mixer device.
class MixerFixture : public EngineGraphTest {
public:
    void TestBody() override {}
    void setUp() { SetUp(); }
    void tearDown() { TearDown(); }
    bool start(const std::string& config) {
        startDevice(config);
        return device != nullptr && mixer != nullptr;
    }
    bool idleUntilResumed() {
        return idleUntil([&] { return root->getSuspendCount() == 0 && root->getPendingResumes() == 0; },
                         kSettleTimeoutMs);
    }
    using EngineGraphTest::idleStep;
    using EngineGraphTest::manager;
    using EngineGraphTest::mixer;
    using EngineGraphTest::root;
    using EngineGraphTest::runBlocks;
    PHalyxDevice* getDevice() const { return device; }
    halyx::dummy::Control& control() { return dummy()->control(); }
};

inline void deliverChanges() {
    if (UpdateHandler* handler = UpdateHandler::instance(false)) handler->deliverDeferedChanges(nullptr);
}

} // namespace mixerbench
