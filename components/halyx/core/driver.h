// The library's internal driver interface: what the manager asks of a driver, whatever drives
// the hardware (JACK, the dummy device).
//
// A driver is one entry of the manager's driver list and, while open, the one device of that
// driver. It owns its Engine (client slot, counters), its channel lists and its EventBoard.
// Every operation here runs on the main thread unless it says otherwise; the audio thread
// only runs the driver's cycle.
#pragma once

#include <atomic>
#include <string>
#include <vector>

#include "components/halyx/core/channel.h"
#include "components/halyx/core/engine.h"
#include "components/halyx/core/eventboard.h"

namespace halyx {

class Driver {
public:
    Driver() { engine.setPlaybackChannels(&channels[kPlayback]); }
    Driver(const Driver&) = delete;
    Driver& operator=(const Driver&) = delete;
    virtual ~Driver() = default;

    // The name used to open, store and compare ("Halyx Dummy", "JACK") and the shown title.
    virtual const char8* getName() const = 0;
    virtual const char16* getTitle() const = 0;

    // Device life. open() fills errorText with a reason when it fails.
    virtual bool open(std::string& errorText) = 0;
    virtual void close() = 0;
    virtual bool isOpen() const = 0;
    // Stops, re-reads the configuration, keeps the channel objects that keep their names and
    // restores the running state.
    virtual bool reset(std::string& errorText) = 0;
    // True once the hardware is gone behind the program's back, until it is opened again.
    virtual bool isLost() const = 0;

    // Processing. stop() is synchronous: no cycle runs after it returns.
    virtual bool start() = 0;
    virtual void stop() = 0;
    // Started, alive and not resetting.
    virtual bool isRunning() const = 0;
    // True while the driver restarts itself (a reset, a rate change behind the program): it
    // does not run meanwhile, yet it is not lost; its blocks come again once the restart ends.
    // Any thread.
    bool isResetting() const { return (resets.load(std::memory_order_acquire) & 1u) != 0; }
    // False only for a driver that neither runs nor restarts (stopped, lost). Running and
    // resetting are two questions, and a whole restart may pass between them while the caller
    // waits for a processor: a restart counted meanwhile answers true as well. Any thread.
    bool isRunningOrResetting() const {
        const uint32 before = resets.load(std::memory_order_acquire);
        const bool running = isRunning();
        return running || (before & 1u) != 0 || resets.load(std::memory_order_acquire) != before;
    }
    virtual void refresh() {}

    virtual int32 getChannelCount(int32 direction) const;
    // Null out of range. The pointer is only safe while no other thread rebuilds the lists.
    virtual Channel* getChannel(int32 direction, int32 index) const;
    // The same channel with a reference held, taken where the lists may be rebuilt meanwhile
    // (JACK rebuilds them on the notify thread after a server or port change).
    virtual ChannelRef holdChannel(int32 direction, int32 index) const;

    virtual int32 getBlockSize() const = 0;
    virtual double getSampleRate() const = 0;
    virtual bool isSampleRateSupported(double rate) const = 0;
    virtual bool setSampleRate(double rate) = 0;
    // In samples; false when unknown.
    virtual bool getLatencies(int64& input, int64& output) const = 0;

    virtual int32 getClockSourceCount() const = 0;
    // 128 bytes at most, terminated; false for an invalid index.
    virtual bool getClockSourceName(int32 index, char8* buffer, int32 size) const = 0;
    virtual int32 getClockSource() const = 0;
    virtual bool setClockSource(int32 index) = 0;
    // 0 when known (flag set), non-zero when the driver cannot tell.
    virtual int32 getExternalClock(bool& flag) const = 0;

    virtual bool supportsDirectMonitoring() const { return false; }
    virtual bool setDirectMonitoring(bool) { return false; }
    virtual bool getDirectMonitoring() const { return false; }
    virtual bool canRouteDirectly(const Channel*, const Channel*) const { return false; }
    virtual void setDirectRoute(const Channel*, const Channel*, double) {}
    // Publishes the pending routes; answers the CLOCK_MONOTONIC time from which they sound.
    virtual int64 commitDirectRoutes();

    virtual bool isPullFactorSupported(double factor) const = 0;
    virtual double getPullFactor() const { return 1.0; }
    virtual bool setPullFactor(double factor) = 0;

    // Returns at once on drivers without a panel.
    virtual void showControlPanel() {}

    // Exchanges the process client; returns the previous one once no cycle uses it.
    ProcessClient* setProcessClient(ProcessClient* client) { return engine.getClientSlot().exchange(client); }
    virtual void setAudioBoost(bool on) { boost = on; }
    bool getAudioBoost() const { return boost; }
    // 0 when the audio thread has run and its policy is known.
    int32 getProcessThreadScheduling(int32& policy, int32& priority) const;
    // The SCHED_FIFO priority the driver's own audio thread asked for at its last start and the
    // system refused (the thread then runs at normal scheduling); 0 when it was granted or not
    // asked for. Any thread.
    int32 getRealtimeRefusal() const { return realtimeRefusal.load(std::memory_order_acquire); }
    // The SCHED_FIFO priority the driver's own audio thread asked for at its last start, 0 when
    // it asked for none, kRealtimeNotTold when the driver does not tell (before its thread first
    // started, or when the audio thread is a sound server's). Any thread.
    static constexpr int32 kRealtimeNotTold = -1;
    int32 getRealtimeAsked() const { return realtimeAsked.load(std::memory_order_acquire); }
    // 0 pins the audio thread to processor 0, -1 lifts it.
    virtual bool setDriverThreadProcessor(int32 processor) = 0;

    // Called on the "Halyx Notify" thread before each delivery pass: drivers that watch
    // something outside (a returning JACK server) do it here.
    virtual void onNotifyPass() {}

    Engine& getEngine() { return engine; }
    const Engine& getEngine() const { return engine; }
    EventBoard& getEvents() { return events; }

protected:
    // A restart runs between the two: the count is odd meanwhile.
    void beginReset() { resets.fetch_add(1, std::memory_order_acq_rel); }
    void endReset() { resets.fetch_add(1, std::memory_order_acq_rel); }

    Engine engine;
    EventBoard events;
    std::vector<ChannelRef> channels[2];
    bool boost = false;
    // The driver's own audio thread sets it as it starts (getRealtimeRefusal).
    std::atomic<int32> realtimeRefusal{0};
    // Set beside it (getRealtimeAsked).
    std::atomic<int32> realtimeAsked{kRealtimeNotTold};

private:
    std::atomic<uint32> resets{0};
};

} // namespace halyx
