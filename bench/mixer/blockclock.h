// What the mixer engine benchmarks share: the clock in front of the process root that times each
// block on the audio thread, the engine tests' fixture used as a plain object, the mixer of input,
// stand-in and output channels both build, the timed runs behind the clock and the options.
#pragma once

#include "bench/audio/blocktiming.h"
#include "components/halyx/core/monotonicclock.h"
#include "sequencer/audio/graph/busses/pluxhalyxbuspin.h"
#include "sequencer/audio/graph/busses/pluxophalyxinputbus.h"
#include "sequencer/audio/graph/busses/pluxophalyxoutputbus.h"
#include "sequencer/audio/graph/tree/pluxprocessroot.h"
#include "sequencer/audio/streams/aspeakerarrangement.h"
#include "sequencer/base/objects/fobject.h"
#include "sequencer/base/objects/updatehandler.h"
#include "sequencer/foundation/modules/fprocessorinfo.h"
#include "sequencer/mixer/engine/channels/pluxinputchannel.h"
#include "sequencer/mixer/engine/channels/pluxoutputchannel.h"
#include "sequencer/mixer/engine/mixerdevice/pluxmixerdevice.h"
#include "sequencer/mixer/engine/routing/pluxbusvalue.h"
#include "tests/mixer/engine/enginegraphtest.h"
#include "tests/mixer/engine/standinchannel.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <map>
#include <string>
#include <time.h>
#include <unistd.h>
#include <vector>

namespace mixerbench {

// How long a wait for the engine may take before a run gives up.
inline constexpr int32 kSettleTimeoutMs = 120000;
// The main thread's idle timer while the engine runs.
inline constexpr int32 kIdleIntervalUs = 10000;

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

// The options of the engine benchmarks, taken out of argv (the rest is left for Google
// Benchmark): --quick runs few blocks; --paced sets the dummy's speed to 1, one block per period
// as a card delivers them; --realtime[=priority] runs the audio thread under SCHED_FIFO.
inline void takeEngineOptions(int& argc, char** argv, int32& dummySpeed) {
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--quick") == 0)
            enginebench::runLength = enginebench::kQuickRun;
        else if (std::strcmp(argv[i], "--paced") == 0)
            dummySpeed = 1;
        else if (std::strcmp(argv[i], "--realtime") == 0)
            enginebench::realtimePriority = enginebench::kDefaultRealtimePriority;
        else if (std::strncmp(argv[i], "--realtime=", 11) == 0)
            enginebench::realtimePriority = std::clamp(std::atoi(argv[i] + 11), 1, 99);
        else
            argv[kept++] = argv[i];
    }
    argc = kept;
}

// The channels of a benchmark mixer, under one suspension (the changes inside nest in it):
// `channels` mono input channels on the dummy's capture ports, `outputCount` mono output channels
// on its playback ports, and stand-in audio channel c monitoring input c's recorder bus into
// output outputOf(c); then the mixer opens and the engine resumes. "" or what failed.
template <typename OutputOf>
std::string buildStandInMixer(MixerFixture& fixture, int32 channels, int32 outputCount, OutputOf outputOf,
                              std::vector<PLUXInputChannel*>& inputs,
                              std::vector<PLUXOutputChannel*>& outputs,
                              std::vector<StandInChannel*>& standIns) {
    PLUXMixerDevice& mixer = *fixture.mixer;
    PluxProcessRoot* root = fixture.root;
    PHalyxDevice* device = fixture.getDevice();
    const ASpeakerArrangement mono(ASpeakerArrangement::kMono);
    std::string failure;
    root->suspend();
    for (int32 c = 0; c < channels; ++c) {
        String name;
        name.printf("In %d", c + 1);
        PluxOpHalyxInputBus* bus = mixer.addInputBus(name, mono, false);
        PPort* port = device->getOutput(c);
        if (!bus || !port || !bus->getPin(0) || !bus->getPin(0)->connect(port)) {
            failure = "input channel " + std::to_string(c + 1) + " is not made";
            break;
        }
        inputs.push_back(static_cast<PLUXInputChannel*>(mixer.getInputChannel(c)));
    }
    for (int32 k = 0; failure.empty() && k < outputCount; ++k) {
        String name;
        name.printf("Out %d", k + 1);
        PluxOpHalyxOutputBus* bus = mixer.addOutputBus(name, mono, false);
        PPort* port = device->getInput(k);
        if (!bus || !port || !bus->getPin(0) || !bus->getPin(0)->connect(port)) {
            failure = "output channel " + std::to_string(k + 1) + " is not made";
            break;
        }
        outputs.push_back(static_cast<PLUXOutputChannel*>(mixer.getOutputChannel(k)));
    }
    for (PLUXInputChannel* input : inputs) input->notifyRecorderBus();
    for (int32 c = 0; failure.empty() && c < channels; ++c) {
        String name;
        name.printf("Audio %d", c + 1);
        StandInChannel* standIn = StandInChannel::addTo(mixer, name.text8(), c + 1);
        PluxOpBus* recorder = inputs[size_t(c)]->getRecorderBus();
        PluxOpBus* target = outputs[size_t(outputOf(c))]->getMixBus();
        if (!standIn || !recorder || !target) {
            failure = "stand-in " + std::to_string(c + 1) + " is not made";
            break;
        }
        standIn->getInputBusValue()->setValueWith(recorder->getBusId(), true);
        standIn->getOutputBusValue()->setValueWith(target->getBusId(), true);
        deliverChanges();
        standIn->setMonitoring(true);
        standIns.push_back(standIn);
    }
    root->scheduleResume();
    if (failure.empty() && !mixer.activate()) failure = "the mixer device does not open";
    if (failure.empty() && !fixture.idleUntilResumed()) failure = "the engine does not resume";
    return failure;
}

// The root on `threads` engine threads; false when it runs another number.
inline bool runOnThreads(MixerFixture& fixture, int32 threads) {
    PluxProcessRoot* root = fixture.root;
    root->setMultiprocessing(false);
    if (!fixture.idleUntilResumed()) return false;
    if (threads > 1) {
        setProcessorInfoForTests(threads, threads >= 64 ? ~uint64(0) : (uint64(1) << threads) - 1);
        root->setMultiprocessing(true);
    } else {
        clearProcessorInfoForTests();
    }
    if (!fixture.idleUntilResumed()) return false;
    return root->countThreads() == threads;
}

// Waits until done answers true, calling everyPoll and sleeping pollUs between the looks and
// running the idle pass every kIdleIntervalUs; false after the settle time-out.
template <typename Done, typename EveryPoll>
bool waitWhileIdling(MixerFixture& fixture, Done done, EveryPoll everyPoll, int32 pollUs) {
    const int64 deadline = halyx::monotonicNow() + int64(kSettleTimeoutMs) * 1000000;
    int64 nextPass = 0;
    while (!done()) {
        const int64 now = halyx::monotonicNow();
        if (now > deadline) return false;
        everyPoll();
        if (now >= nextPass) {
            fixture.idleStep();
            nextPass = now + int64(kIdleIntervalUs) * 1000;
        }
        usleep(useconds_t(pollUs));
    }
    return true;
}

// Context switches of the engine's threads: the dummy device's audio thread ("Halyx Dummy") and
// the slaves ("PLUX Realtime Slave <p>"). Involuntary ones are preemptions: the thread wanted to
// run on and the system gave its processor to another thread.
struct EngineSwitches {
    int64 involuntary = 0;
    int64 voluntary = 0;
};

// The engine threads' switches so far, by thread id, read from /proc (main thread).
inline std::map<std::string, EngineSwitches> readEngineSwitches() {
    std::map<std::string, EngineSwitches> threads;
    DIR* tasks = opendir("/proc/self/task");
    if (!tasks) return threads;
    while (dirent* entry = readdir(tasks)) {
        if (entry->d_name[0] == '.') continue;
        const std::string dir = std::string("/proc/self/task/") + entry->d_name;
        char name[64] = {};
        if (FILE* comm = std::fopen((dir + "/comm").c_str(), "r")) {
            if (!std::fgets(name, sizeof name, comm)) name[0] = 0;
            std::fclose(comm);
        }
        if (std::strncmp(name, "Halyx Dummy", 11) != 0 && std::strncmp(name, "PLUX Realtime", 13) != 0)
            continue;
        FILE* status = std::fopen((dir + "/status").c_str(), "r");
        if (!status) continue;
        EngineSwitches& counts = threads[entry->d_name];
        char line[256];
        long long value = 0;
        while (std::fgets(line, sizeof line, status)) {
            if (std::sscanf(line, "nonvoluntary_ctxt_switches: %lld", &value) == 1)
                counts.involuntary = value;
            else if (std::sscanf(line, "voluntary_ctxt_switches: %lld", &value) == 1)
                counts.voluntary = value;
        }
        std::fclose(status);
    }
    closedir(tasks);
    return threads;
}

// The switches from before to after: of the threads alive at both looks, and all of those that
// started meanwhile (a restart of the engine gives it new slaves); threads that ended meanwhile
// are missing.
inline EngineSwitches switchesBetween(const std::map<std::string, EngineSwitches>& before,
                                      const std::map<std::string, EngineSwitches>& after) {
    EngineSwitches total;
    for (const auto& [tid, counts] : after) {
        auto was = before.find(tid);
        total.involuntary += counts.involuntary - (was != before.end() ? was->second.involuntary : 0);
        total.voluntary += counts.voluntary - (was != before.end() ? was->second.voluntary : 0);
    }
    return total;
}

// Times `blocks` blocks behind the clock after `warmUp` ones, waiting through wait(done); the
// audio thread's mean processor time per block goes to cpuMeans[key]. A run that stops early or leaves
// blocks unprocessed fails; else check() gives its answer ("" when the output is right). With
// switches, the engine threads' context switches during the timed blocks go there.
template <typename Wait, typename Check>
enginebench::BlockStats timeClockBlocks(BlockClock& clock, int32 blocks, int32 warmUp,
                                        std::map<std::string, double>& cpuMeans, const std::string& key,
                                        Wait wait, Check check, EngineSwitches* switches = nullptr) {
    enginebench::BlockStats stats;
    const uint64 warm = clock.countBlocks() + uint64(warmUp);
    if (!wait([&] { return clock.countBlocks() >= warm; })) {
        stats.failure = "the engine does not run";
        return stats;
    }
    const std::map<std::string, EngineSwitches> before =
        switches ? readEngineSwitches() : std::map<std::string, EngineSwitches>();
    clock.arm(blocks);
    const bool done = wait([&] { return clock.counted() >= blocks; });
    clock.disarm();
    if (switches) *switches = switchesBetween(before, readEngineSwitches());
    const int32 timed = std::min(clock.counted(), blocks);
    std::vector<double> us = clock.microseconds(timed);
    cpuMeans[key] = clock.meanCpuMicroseconds(timed);
    stats.unprocessed = clock.countSkipped();
    enginebench::summarize(us, stats);
    if (!done) stats.failure = "the engine stopped after " + std::to_string(stats.blocks) + " blocks";
    if (stats.failure.empty() && stats.unprocessed > 0)
        stats.failure = std::to_string(stats.unprocessed) + " blocks not processed";
    if (stats.failure.empty()) stats.failure = check();
    return stats;
}

// The root back in front of the device and the clock let go.
inline void removeClock(MixerFixture& fixture, BlockClock*& clock) {
    if (!clock) return;
    clock->disarm();
    if (fixture.manager) fixture.manager->setProcessCallback(fixture.root);
    clock->release();
    clock = nullptr;
}

} // namespace mixerbench
