// The interfaces of the Halyx audio I/O component: the manager, its devices and their
// channels, the direct-monitoring state, and the block callback the driver calls.
//
// This header is all the program sees of the component. Objects behind these interfaces are
// reference counted (FUnknown); who holds which reference is said per operation. Everything
// runs on the main thread except IProcessCallback::onAudioBlock, which the driver calls on its
// audio thread.
#pragma once

#include "sequencer/base/objects/fobject.h"

class String;
class IMessageReceiver;

// The listener through which the component reports its events: the program's message-receiver
// interface (sequencer/foundation/fmessage.h, same id), called on the main thread with each
// message ("deviceWasRemoved", ...) the component posted.
using IMessageHandler = IMessageReceiver;

// The engine's block entry, called once per block on the driver's audio thread (no
// allocation, no lock, no I/O in an implementation).
class IProcessCallback : public FUnknown {
public:
    static constexpr TUID iid = makeTUID(0x1A8AF09C, 0xBC2D497F, 0x99B7F604, 0x59DFF91A);

    // systemTime: CLOCK_MONOTONIC nanoseconds of the block's start; driverPosition: the
    // driver's 64-bit sample position of the block. Returns 0.
    virtual int32 onAudioBlock(int64 systemTime, int64 driverPosition) = 0;
    // The same with the frames the block delivers, which the driver calls: after a change of
    // the driver's buffer size they differ from the size the engine was set up for until the
    // engine is set up anew. Without an override the frames go unheard.
    virtual int32 onAudioBlockFrames(int64 systemTime, int64 driverPosition, int32 frames) {
        (void)frames;
        return onAudioBlock(systemTime, driverPosition);
    }

protected:
    ~IProcessCallback() = default;
};

// One hardware channel. Its buffer is stable and 64-byte aligned for as long as the channel
// object lives, so a bound pointer never dangles.
class IHalyxChannel : public FUnknown {
public:
    static constexpr TUID iid = makeTUID(0x124F24C6, 0x9BE547F8, 0x9F8A045F, 0x23587E8B);

    // An inactive channel is no longer copied each cycle; its capture buffer is zeroed once.
    virtual void setActive(bool active) = 0;
    virtual float* getBuffer() = 0;
    // Stable across device resets; the port registry binds by it.
    virtual const char8* getName() = 0;
    virtual const char16* getDisplayName() = 0;

protected:
    ~IHalyxChannel() = default;
};

// The channel-index interface of a channel.
class IHalyxChannelIndex : public FUnknown {
public:
    static constexpr TUID iid = makeTUID(0x23CF4EA1, 0x6D2A4CA1, 0x9E10F06F, 0x89566C60);

    // The channel's position in its direction, from 0.
    virtual int32 getIndex() = 0;

protected:
    ~IHalyxChannelIndex() = default;
};

// What getMonitor answers: whether direct monitoring is supported and on.
class IHalyxMonitor : public FUnknown {
public:
    static constexpr TUID iid = makeTUID(0xD4FA5C5B, 0x953A44E4, 0xA2D789DD, 0x3585F407);

    virtual bool isActive() = 0;

protected:
    ~IHalyxMonitor() = default;
};

// An open device (a handle). The manager owns it; the caller gives it back with closeDevice.
class IHalyxDevice : public FUnknown {
public:
    static constexpr TUID iid = makeTUID(0x14662B78, 0x79E04914, 0x9EFD8466, 0x6C59880D);

    enum Direction : int32 {
        kCapture = 0,  // the device's output ports: the sources
        kPlayback = 1, // the device's input ports
    };
    static constexpr int32 kClockSourceNameSize = 128;

    virtual int32 getChannelCount(int32 direction) = 0;
    // With a reference added; null out of range.
    virtual IHalyxChannel* getChannel(int32 direction, int32 index) = 0;
    // Returns when the panel is closed (at once where the driver has none).
    virtual tresult showControlPanel() = 0;
    // In samples; 0 when known.
    virtual tresult getLatencies(int64* input, int64* output) = 0;
    // Null: no sync point.
    virtual FUnknown* getSyncPoint() = 0;
    virtual int32 getClockSourceCount() = 0;
    // buffer holds kClockSourceNameSize bytes; 0 when the index is valid.
    virtual tresult getClockSourceName(int32 index, char8* buffer) = 0;
    virtual int32 getClockSource() = 0;
    virtual tresult setClockSource(int32 index) = 0;
    // 0 when the driver knows (flag set); non-zero when it cannot tell.
    virtual tresult getExternalClock(bool* flag) = 0;
    virtual bool supportsDirectMonitoring() = 0;
    virtual tresult setDirectMonitoring(bool on) = 0;
    virtual bool getDirectMonitoring() = 0;
    virtual bool isPullFactorSupported(double factor) = 0;
    // 1.0 = none.
    virtual double getPullFactor() = 0;
    virtual bool setPullFactor(double factor) = 0;

protected:
    ~IHalyxDevice() = default;
};

// The component's manager. The order of the operations is the contract's.
class IHalyxManager : public FUnknown {
public:
    static constexpr TUID iid = makeTUID(0x293DA2ED, 0xD9194CF6, 0x8715E14C, 0x7F006160);

    virtual tresult initialize(FUnknown* hostContext) = 0;
    virtual tresult terminate() = 0;

    // 0 = done. stop's flag is ignored: stop is always synchronous, no block runs after it.
    virtual int32 start() = 0;
    virtual int32 stop(bool flag) = 0;
    // Started, alive and not resetting; false before a loss is reported.
    virtual bool isRunning() = 0;
    virtual void setMonitoringMode(int32 mode) = 0;

    virtual int32 getDriverCount() = 0;
    virtual const char16* getDriverTitle(int32 index) = 0;
    virtual const char8* getDriverName(int32 index) = 0;

    // Null with a reason in errorText (when given). The manager keeps the device.
    virtual IHalyxDevice* openDevice(const char8* name, String* errorText) = 0;
    virtual tresult resetDevice(IHalyxDevice* device) = 0;
    // 0 = closed; non-zero for an unknown handle.
    virtual int32 closeDevice(IHalyxDevice* device) = 0;
    virtual int32 isDeviceOpen() = 0;

    // With a reference added; null for an index other than 0 or without a device.
    virtual IHalyxMonitor* getMonitor(int32 index) = 0;
    // Re-reads latencies, rate and clock.
    virtual void refresh() = 0;

    virtual bool canRouteDirectly(IHalyxChannel* from, IHalyxChannel* to) = 0;
    virtual void setDirectRoute(IHalyxChannel* from, IHalyxChannel* to, double gain) = 0;
    // Publishes the pending routes; ns receives the CLOCK_MONOTONIC time from which they sound.
    virtual tresult commitDirectRoutes(int64* ns) = 0;

    // Takes a reference; the previous client is released once no block uses it.
    virtual void setProcessClient(IProcessCallback* client) = 0;
    virtual bool setAudioBoost(bool on) = 0;
    virtual int32 getProcessLevel() = 0;
    // 0 on, -1 off.
    virtual void setMultiprocessing(int32 value) = 0;

    // The one listener (a later call replaces it, null removes it); no reference is taken, so
    // it must stay alive until terminate(). Its messages arrive on the main thread.
    virtual void addListener(IMessageHandler* listener) = 0;
    // Samples; 64 without a device.
    virtual int32 getBlockSize() = 0;

    // Without an open device only 44100, the program's rate without a driver.
    virtual bool isSampleRateSupported(double rate) = 0;
    // <= 0: none.
    virtual double getSampleRate() = 0;
    // 0 = done.
    virtual int32 setSampleRate(double rate) = 0;

protected:
    ~IHalyxManager() = default;
};

// Manager operations the engine needs beyond the contract above.
class IHalyxManagerExtra : public FUnknown {
public:
    static constexpr TUID iid = makeTUID(0x99B78E62, 0x58144F39, 0xBBEF3F2C, 0x6242D217);

    // 0 pins the driver's audio thread to processor 0, -1 lifts the restriction.
    virtual tresult setDriverThreadProcessor(int32 processor) = 0;
    // The audio thread's real policy and priority, for the realtime slaves to mirror;
    // non-zero before the first block.
    virtual tresult getProcessThreadScheduling(int32* policy, int32* priority) = 0;
    // What the current driver's own audio thread asked of the system at its last start, for the
    // program's audio status: the SCHED_FIFO priority asked for (0: none asked) and the one the
    // system refused (0: none refused). Non-zero when the driver cannot tell (no driver, a
    // thread not yet started, an audio thread that a sound server runs).
    virtual tresult getRealtimeRequest(int32* asked, int32* refused) = 0;
    // The open device runs, or restarts itself (a reset, a rate change behind the program: not
    // running meanwhile, yet not lost); false for a device that stopped or went, and without
    // one. One question, so that no restart passes unseen between two. Any thread.
    virtual bool isRunningOrResetting() = 0;
    // The name under which the component's drivers show the program to other programs (JACK's
    // client name, which patchbays list; the ports keep their own names). UTF-8; null or empty
    // keeps the component's own name. Takes effect at the next open of a device; main thread.
    virtual void setClientName(const char8* name) = 0;

protected:
    ~IHalyxManagerExtra() = default;
};
