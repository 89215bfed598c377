// `PluxOpTrack`: the operator through which a track's playback enters the realtime graph. It is
// a bus at the head of an audio channel's process channel: every block it asks the channel's
// track player for the samples of the block's span and writes them into its channel buffers.
// With input monitoring on it passes the signal of the track's recorder bus instead, and every
// switch between the two costs one block faded out from 1.0 followed by one block faded in from
// 0, so that no switch clicks.
//
// Requests (monitoring, playback muted) are latched at block boundaries and take effect after
// the fade-out block; `startProcessing` applies them at once.
//
// Ownership: player and monitor source are not owned; the audio channel that owns the operator
// keeps both alive as long as it.
//
// Threads: construction, the monitor source and the free-run setting on the main thread (the
// root suspended or the unit halted); `process` on the block thread of the unit (no allocation,
// no lock, no I/O). The wanted flags may be written from any thread: they are atomics the block
// reads at its start.
#pragma once

#include "sequencer/audio/graph/busses/pluxopbus.h"

#include <atomic>

class DspMixKernel;
class PluxOpRecorder;
class PluxTrackLoop;

// The source of a track's playback samples (the audio channel's track player).
class IPluxTrackPlayer {
public:
    // Block thread: writes the samples of positions [start, end) of channels 0 .. channels - 1
    // into buffers; true when it delivered samples for the span. Must not allocate, lock or
    // do I/O.
    virtual bool fill(int64 start, int64 end, int16 channels, float* const* buffers) = 0;

protected:
    ~IPluxTrackPlayer() = default;
};

// The track-timing interface of the track operator, found by its interface id.
class IPluxTrackTiming : public FUnknown {
public:
    // {77FBFD4C-8586-48EB-AEAB-5BE863655B0D}
    static constexpr TUID iid = makeTUID(0x77FBFD4C, 0x858648EB, 0xAEAB5BE8, 0x63655B0D);

    // Seconds: the sub-block size x sample period + the operator's time offset.
    virtual double getLatencySeconds() = 0;
    // Requests monitoring on or off (any thread); answers the time offset + block size x sample
    // period in seconds.
    virtual double setMonitoring(bool on) = 0;

protected:
    ~IPluxTrackTiming() = default;
};

class PluxOpTrack : public PluxOpBus, public IPluxTrackTiming {
public:
    CMOBJECT_CLASS(PluxOpTrack, PluxOpBus)

    // The name the audio channel gives its operator.
    static constexpr const char* kTrackOperatorName = "Track";

    // The registered creator's: unnamed, bus type 1, no player, no monitor source.
    PluxOpTrack();
    // The audio channel's: bus type 13; every flag false.
    PluxOpTrack(const String& name, IPluxTrackPlayer* player, PluxOpRecorder* monitorSource);
    // The bus part, player, monitor source, free run and every flag; kernels of its own.
    PluxOpTrack(const PluxOpTrack& other);
    ~PluxOpTrack() override;

    CmObject* clone() const override { return new PluxOpTrack(*this); }

    // Also answers IPluxTrackTiming (before the base's interfaces).
    tresult queryInterface(const TUID& iid, void** obj) override;
    uint32 addRef() override { return FObject::addRef(); }
    uint32 release() override { return FObject::release(); }

    // --- IPluxTrackTiming ---
    double getLatencySeconds() override;
    double setMonitoring(bool on) override;

    // --- overrides ---

    // While active: the bus part, then the requested states take effect without a ramp.
    void startProcessing() override;
    // One block of playback or of the monitor source; true when the buffers carry signal.
    bool process() override;
    // 1 with a monitor source, else 0.
    int32 countSources() const override;

    // --- the track side (main thread) ---

    // Stores the recorder whose signal monitoring passes and asks the root for new process
    // lists.
    void setMonitorSource(PluxOpRecorder* source);
    PluxOpRecorder* getMonitorSource() const { return monitorSource; }
    void setPlayer(IPluxTrackPlayer* value) { player = value; }
    IPluxTrackPlayer* getPlayer() const { return player; }
    // Non-zero: the player is asked for samples while the process clock is stopped.
    void setFreeRun(int32 value) { freeRun.store(value, std::memory_order_relaxed); }
    int32 getFreeRun() const { return freeRun.load(std::memory_order_relaxed); }
    // Requests playback muted (any thread).
    void setPlaybackMuted(bool on) { playbackMutedWanted.store(on, std::memory_order_release); }
    // While set no monitor signal passes (any thread).
    void setMonitorBlocked(bool on) { monitorBlocked.store(on, std::memory_order_release); }
    // The coupled track's loop (pluxtrackloop.h): its transformer while the track loops, in
    // seconds. Coupled on the main thread, read by the block thread.
    PluxTrackLoop& getTrackLoop() const { return *trackLoop; }

    // --- state (any thread) ---
    bool isMonitoring() const { return monitoring.load(std::memory_order_acquire); }
    bool isMonitoringWanted() const { return monitoringWanted.load(std::memory_order_acquire); }
    bool isPlaybackMuted() const { return playbackMuted.load(std::memory_order_acquire); }
    bool isPlaybackMutedWanted() const { return playbackMutedWanted.load(std::memory_order_acquire); }
    bool isRampPending() const { return rampPending.load(std::memory_order_acquire); }
    bool isFadeInPending() const { return fadeInPending.load(std::memory_order_acquire); }
    bool isMonitorBlocked() const { return monitorBlocked.load(std::memory_order_acquire); }

protected:
    // Block thread: the player's samples of the block into the output buffers; false without
    // a player, with a stopped clock (unless free running) or when the player delivered
    // nothing. Non-finite samples are cleared, denormals flushed, and a locked clock's
    // samples before its start position cleared.
    bool fetchPlayback();

private:
    // Copies the monitor source's channels into the output buffers; false when there is none.
    bool passMonitorSource();
    // Ramps every output channel in place from start by increment per sample over a sub-block.
    void rampOutputs(float start, float increment);

    IPluxTrackPlayer* player = nullptr;
    PluxOpRecorder* monitorSource = nullptr;
    std::atomic<int32> freeRun{0};
    // The states in effect belong to the block thread; the wanted ones are written by anyone.
    std::atomic<bool> monitoring{false};
    std::atomic<bool> monitoringWanted{false};
    std::atomic<bool> playbackMuted{false};
    std::atomic<bool> playbackMutedWanted{false};
    std::atomic<bool> rampPending{false};
    std::atomic<bool> fadeInPending{false};
    std::atomic<bool> monitorBlocked{false};
    DspMixKernel* mixKernel;
    PluxTrackLoop* trackLoop;
};
