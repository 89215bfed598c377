// The dummy device: a driver without hardware, for tests and for machines without an audio
// server. Its thread "Halyx Dummy" runs the cycle against a simulated clock.
//
// The thread sleeps with clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME) until
// t0 + n * period / speed, fills the capture buffers for [pos, pos + block) from each input's
// signal, runs the shared cycle, and feeds the playback to the loop-back delay lines and to
// the sink (counters and an optional pre-allocated tap ring). A FIFO of `bufferPeriods`
// periods is modelled: waking later than bufferPeriods - 1 periods drops the overflowed
// whole periods (the position jumps, the identity code shows the gap), counts an xrun and
// raises "overloadDetected". A cycle that outlasts its period counts as a deadline miss.
//
// Owned by the manager (or a test). All operations run on the main thread; the thread only
// runs the cycle and reads atomics. Faults are injected through control(). A configured unplug
// file is watched by a second thread, "Dummy Cable", from the first open until the device goes:
// it polls the file's existence every 20 ms and pulls or plugs back the device through the same
// atomics the injections use, so that the audio thread never looks at the file system.
#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "components/halyx/core/driver.h"
#include "components/halyx/dummy/control.h"
#include "components/halyx/dummy/dummyconfig.h"

namespace halyx {
class SpscRing;
}

namespace halyx::dummy {

class DummyDriver : public Driver, private CycleIo {
public:
    DummyDriver();
    ~DummyDriver() override;

    const char8* getName() const override { return "Halyx Dummy"; }
    const char16* getTitle() const override { return u"Halyx Dummy"; }

    // The configuration the next open() or reset() takes over.
    void setConfig(const DummyConfig& next) { wanted = next; }
    const DummyConfig& getWantedConfig() const { return wanted; }
    // The configuration of the open device.
    const DummyConfig& getConfig() const { return active; }

    bool open(std::string& errorText) override;
    void close() override;
    bool isOpen() const override { return opened; }
    bool reset(std::string& errorText) override;
    bool isLost() const override { return opened && !present.load(std::memory_order_acquire); }

    bool start() override;
    void stop() override;
    bool isRunning() const override;
    void refresh() override {}

    int32 getBlockSize() const override { return opened ? active.blockSize : 64; }
    double getSampleRate() const override { return opened ? active.sampleRate : 0.0; }
    bool isSampleRateSupported(double rate) const override { return DummyConfig::isStandardRate(rate); }
    bool setSampleRate(double rate) override;
    bool getLatencies(int64& input, int64& output) const override;

    int32 getClockSourceCount() const override { return 2; }
    bool getClockSourceName(int32 index, char8* buffer, int32 size) const override;
    int32 getClockSource() const override { return active.clockSource; }
    bool setClockSource(int32 index) override;
    int32 getExternalClock(bool& flag) const override;

    bool supportsDirectMonitoring() const override { return opened; }
    bool setDirectMonitoring(bool on) override;
    bool getDirectMonitoring() const override { return active.directMonitoring; }
    bool canRouteDirectly(const Channel* from, const Channel* to) const override;
    void setDirectRoute(const Channel* from, const Channel* to, double gain) override;
    int64 commitDirectRoutes() override;

    bool isPullFactorSupported(double factor) const override {
        return DummyConfig::isStandardPullFactor(factor);
    }
    double getPullFactor() const override { return active.pullFactor; }
    bool setPullFactor(double factor) override;

    void showControlPanel() override;
    bool setDriverThreadProcessor(int32 processor) override;
    // Also raises or lowers a running realtime thread at once (80 with boost, 70 without);
    // a thread the system keeps at SCHED_OTHER stays there.
    void setAudioBoost(bool on) override;

    Control& control() { return controlPart; }

private:
    friend class Control;

    struct Route {
        int32 input;
        int32 output;
        float gain;
    };
    static constexpr int32 kMaxRoutes = 4096;

    void buildChannels(const std::vector<ChannelRef>* keep);
    void allocateCycleState();
    bool restartWith(const DummyConfig& next);
    void joinThread();
    void run();
    // The device disappears now (any thread): a running thread ends before its next block.
    void pullCable();
    // The device is back (any thread); a thread that removed itself is collected by the next
    // start or close on the main thread.
    void plugCableBack();
    // Starts (or, for another file, restarts) the watcher of the configured unplug file.
    void watchUnplugFile();
    void stopWatching();
    double periodNs() const;
    bool ownsChannel(const Channel* channel, int32 direction) const;

    // CycleIo, audio thread.
    void readCapture(int32 frames) noexcept override;
    void writePlayback(int32 frames) noexcept override;
    void writeSilence(int32 frames) noexcept override;
    void feedSinks(int32 frames, bool silent) noexcept;
    const float* outputOf(int32 output, int32 frames, bool silent) noexcept;

    DummyConfig wanted;
    DummyConfig active;
    bool opened = false;
    std::atomic<bool> present{true};
    std::atomic<bool> alive{false};
    std::atomic<bool> stopRequested{false};
    std::thread thread;
    std::atomic<int32> processor{-1};
    std::atomic<int32> realtimePriority{70}; // what the thread asks for: 70, or 80 with boost

    // Audio thread state, set up before the thread starts.
    int64 position = 0;                        // next frame to capture
    int64 period = 0;                          // period index n of the current cycle
    uint64 loopCycle = 0;                      // cycles run, for the delay lines
    std::vector<InputSignal> inputSignals;     // per capture channel
    std::vector<std::vector<float>> loopLines; // per capture channel, empty unless looped
    std::vector<float> mixScratch;
    std::vector<float> silence;

    // Direct monitoring: the pending matrix on the main thread, two published route sets.
    std::vector<Route> pendingRoutes;
    std::vector<Route> routeSets[2];
    std::atomic<int32> routeCounts[2] = {};
    std::atomic<int32> publishedRoutes{0};
    std::atomic<int32> routesInUse{-1};

    // Injected faults; -1 = none. Read and consumed by the thread.
    std::atomic<int64> lateAt{-1}, lateUs{0};
    std::atomic<int64> dropAt{-1}, dropFrames{0};
    std::atomic<int64> stallAt{-1}, stallUs{0};
    std::atomic<int64> unplugAt{-1};
    // The block at whose time an unplugged device is back; -1: it stays away.
    std::atomic<int64> plugBackAt{-1};
    // The configuration's unplug is done once per driver: the device that came back stays.
    bool configuredUnplugTaken = false;
    std::atomic<int64> endAt{-1};

    // Sink.
    std::atomic<uint64> framesPlayed{0};
    std::atomic<int32> tapChannel{-1};
    std::atomic<SpscRing*> tapRing{nullptr};
    std::atomic<uint64> tapOverruns{0};

    // The unplug file's watcher (see the class comment).
    std::thread watcher;
    std::string watchedFile;
    std::mutex watchMutex;
    std::condition_variable watchWake;
    bool watchStop = false; // watchMutex

    std::function<bool(DummyConfig&)> panelHook;
    Control controlPart;
};

} // namespace halyx::dummy
