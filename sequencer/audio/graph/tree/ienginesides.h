// The two upward interfaces of the process graph: what the engine needs of the audio device
// layer (`IEngineDeviceSide`) and of the mixer device (`IEngineMixerSide`).
//
// Both areas sit above the graph, so the graph declares what it asks and the higher area
// installs an implementation at start-up: the device layer at level 25, the mixer device when
// it is made. Until then, and after the installer withdrew (null), the defaults answer as
// without a driver and without a mixer. The installed objects are not owned; an installer
// withdraws before its object goes, while the engine is suspended.
//
// Threads: the operations marked "audio thread" are called on the driver's audio thread and
// must not allocate, lock or do I/O; all others run on the main thread. `engineDeviceSide` and
// `engineMixerSide` may be called from any thread and never answer null.
#pragma once

#include "sequencer/base/objects/ftypes.h"

class IRecordChannel;
class PluxOpBus;
class String;
class PluxProcessUnit;

class IEngineDeviceSide {
public:
    virtual ~IEngineDeviceSide() = default;

    // True while a driver is open and calling back.
    virtual bool isDriverRunning() { return false; }
    // The driver calls back, or restarts itself (a reset, a rate change behind the program: no
    // blocks meanwhile, yet it is not lost); false for a driver that stopped or went. One
    // question, so that no restart passes unseen between two. Any thread but the audio thread.
    virtual bool isDriverRunningOrResetting() { return isDriverRunning(); }
    // Samples per driver block; 64 without a driver.
    virtual int32 getBlockSize() { return 64; }
    // The rate and pull factor the driver runs at; the engine's rate is their product.
    virtual double getSampleRate() { return 44100.0; }
    virtual double getPullFactor() { return 1.0; }
    // Stops the driver's callbacks. Synchronous: no block runs after it returns. Does nothing
    // when the driver is not running (or stopped by itself).
    virtual void stopDriver() {}
    // Starts the callbacks again after `stopDriver`; nothing without a driver.
    virtual void startDriver() {}
    // 0 pins the driver's audio thread to processor 0, -1 removes the restriction.
    virtual void setDriverThreadProcessor(int32 processor) { (void)processor; }
    // The scheduling policy and priority of the driver's audio thread, for the slaves to
    // mirror; kNotImplemented when the driver cannot tell (outputs untouched).
    virtual tresult getProcessThreadScheduling(int32* policy, int32* priority) {
        (void)policy;
        (void)priority;
        return kNotImplemented;
    }
    // Main thread: what the driver's audio thread asked of the system at its last start, for the
    // performance report: the SCHED_FIFO priority asked for (0: none) and the one the system
    // refused (0: none); kNotImplemented when the driver cannot tell (outputs untouched).
    virtual tresult getRealtimeRequest(int32* asked, int32* refused) {
        (void)asked;
        (void)refused;
        return kNotImplemented;
    }
    // The realtime-priority request: above 0 means the slaves run with high priority.
    virtual int32 getProcessLevel() { return 0; }
    // Main thread: the name of the audio device manager's first device node when it is a device
    // (the performance report names it); false when there is none.
    virtual bool getFirstDeviceName(String& name) {
        (void)name;
        return false;
    }
};

class IEngineMixerSide {
public:
    virtual ~IEngineMixerSide() = default;

    // Audio thread: the per-block step, with the block's sample count and the engine's sample
    // rate (the driver's rate times its pull factor).
    virtual void onProcessBlock(int32 samples, double sampleRate) {
        (void)samples;
        (void)sampleRate;
    }
    // Audio thread: processing stopped for overload; the mixer device ORs bit 2 into its
    // pending-work flags and sets its overload countdown to 20 (both atomics).
    virtual void signalProcessingStall() {}
    // The device busses' pins changed: the mixer device sets its change bits 0 and 2.
    virtual void notifyPinsChanged() {}
    // The outermost end of set-up: every audio channel re-sizes its playback buffer for the
    // engine's new rate.
    virtual void refreshPlaybackBuffers() {}
    // The mixer's audio channels, in mixer order; none without a mixer.
    virtual int32 countAudioChannels() { return 0; }
    // The bus audio channel index records from (null: none, or no such channel).
    virtual PluxOpBus* getAudioChannelRecordBus(int32 index) {
        (void)index;
        return nullptr;
    }
    // The process unit (process channel) of audio channel index (null: none).
    virtual PluxProcessUnit* getAudioChannelProcessUnit(int32 index) {
        (void)index;
        return nullptr;
    }
    // Any thread, the audio thread included: the mixer's pan-law gain (0.70710677 for pan-law
    // modes 1 and 4, 1.0 for 2, 0.59460354 for 3, 0.5 otherwise); mode 1's without a mixer.
    virtual float getPanLawGain() { return 0.70710677f; }

    // The disk side's view of the audio channels (the recorder and the preloader).
    // Audio channel index as a record channel (null: none, or no such channel).
    virtual IRecordChannel* getRecordChannel(int32 index) {
        (void)index;
        return nullptr;
    }
    // The mixer's preview audio channel as a record channel, null without one.
    virtual IRecordChannel* getPreviewRecordChannel() { return nullptr; }
    // Preloader thread: prepares the preview channel's stream when the mixer asked for it since
    // the last call; nothing otherwise.
    virtual void preparePreviewStreamIfAsked() {}
};

// Installs the device layer's side (null restores the default). Main thread.
void setEngineDeviceSide(IEngineDeviceSide* side);
// The installed device side, or the no-driver default.
IEngineDeviceSide* engineDeviceSide();
// Installs the mixer device's side (null restores the default). Main thread.
void setEngineMixerSide(IEngineMixerSide* side);
// The installed mixer side, or the default that does nothing.
IEngineMixerSide* engineMixerSide();
