// `PLUXMixerDevice`: the engine's mixer device ("PLUX Mixer"), in its least form: the part the
// engine and the device layer need before channels exist.
//
// - At construction it hands the process root's block callback to `PHalyxManager` and lets the
//   manager open the stored driver; the first start runs the root's set-up, so that block size
//   and rate come from the opened driver.
// - It is the engine's mixer side (`IEngineMixerSide`): the per-block step goes to the scrub
//   clock provider when one is installed; an overload stop of the realtime engine sets bit 2 of
//   the pending-work flags and the overload countdown (`signalProcessingStall`).
// - Its idle pass ("Idle") carries out the root's pending resumes, restarts the engine when bit
//   2 is set, turns a lost sync of the process clock into an overload display, and counts the
//   display down; 15 passes before the end, while recording, it posts itself "CPU Overload",
//   which shows the alert "CPU Overload/Audio drop out detected.".
// - "overloadDetected" and "resyncRequested" (from the driver, through the audio device) light
//   the display for 20 passes.
//
// One instance, made by the start-up procedure "PLUXMixerDevice" (level 50) and added to the
// studio with flags 770; `instance` answers it. Main thread only, except the mixer side's
// operations, which the audio thread calls: they only touch atomics.
#pragma once

#include "sequencer/mixer/devices/pdevice.h"

#include <atomic>

class UIntValue;

// The receiver of the engine's per-block step: the program's scrub clock. Called on the audio
// thread: no allocation, no lock, no I/O.
class IScrubClockProvider {
public:
    // The samples of the block just processed.
    virtual void tick(int32 samples) = 0;

protected:
    ~IScrubClockProvider() = default;
};

class PLUXMixerDevice : public PDevice {
public:
    // "PLUXMixerDevice"; with bases also "PMixerDevice", then what PDevice answers.
    const char8* getClassName() const override { return "PLUXMixerDevice"; }
    bool isA(const char8* name) const override { return isTypeOf(name, false); }
    bool isTypeOf(const char8* name, bool checkBases = true) const override;
    const MetaClass* getMetaClass() const override;
    static MetaClass metaClass;

    // Bits of the pending-work flags.
    enum PendingWork : uint32 {
        kRebuildDirectMonitoring = 1u << 0,
        kRestartPending = 1u << 2,
    };
    // The node flags the procedure adds the device to the studio with.
    static constexpr int32 kStudioFlags = 770;
    // Idle passes the overload display stays lit after a driver overload or an engine stall.
    static constexpr int32 kDriverOverloadPasses = 20;
    // ... and after the process clock lost its sync.
    static constexpr int32 kSyncLostPasses = 100;
    // The countdown value at which "CPU Overload" is posted.
    static constexpr int32 kWarningAt = 15;
    // The tag of the "cpuOverload" value.
    static constexpr int32 kCpuOverloadTag = 4100;

    PLUXMixerDevice();
    PLUXMixerDevice(const PLUXMixerDevice&) = delete;
    PLUXMixerDevice& operator=(const PLUXMixerDevice&) = delete;
    ~PLUXMixerDevice() override;

    // The one mixer device, or null.
    static PLUXMixerDevice* instance();
    // The start-up procedure (level 50): makes the device and adds it to the studio when there
    // is one; the shut-down procedure releases a device no studio holds. Both true.
    static bool startUp();
    static bool shutDown();

    CmObject* clone() const override { return nullptr; }
    // "Idle", "overloadDetected", "resyncRequested", "CPU Overload"; the rest goes to PDevice.
    int32 handleMessage(FMessage* message) override;

    // Re-initialises processing: suspends the engine, refreshes the audio component, runs the
    // root's two reset broadcasts and schedules the resume. Skipped while busy unless forced.
    void restartEngine(bool force);
    void setBusy(bool on) { busy = on; }
    bool isBusy() const { return busy; }

    // Audio thread: the realtime engine stopped for overload.
    void signalProcessingStall() noexcept;
    // Audio thread: the per-block step; nothing for 0 samples.
    void tickScrubClock(int32 samples) noexcept;
    // Not owned; null removes it. Main thread, while the engine is suspended or before it runs.
    void setScrubClockProvider(IScrubClockProvider* provider) {
        scrubClock.store(provider, std::memory_order_release);
    }

    uint32 getPendingWork() const { return pendingWork.load(std::memory_order_acquire); }
    int32 getOverloadCountdown() const { return overloadCountdown.load(std::memory_order_acquire); }
    // "cpuOverload": 1 while the overload display is lit.
    UIntValue* getCpuOverloadValue() const { return cpuOverload; }
    // The preference "OverloadWarnings"; on until the preferences exist.
    bool getOverloadWarnings() const { return overloadWarnings; }
    void setOverloadWarnings(bool on) { overloadWarnings = on; }

private:
    class MixerSide;

    void idlePass();
    // Sets the overload countdown to passes unless it already stands at 10 or more.
    void lightOverloadDisplay(int32 passes);
    void showOverloadAlert();

    std::atomic<uint32> pendingWork{0};
    std::atomic<int32> overloadCountdown{0};
    std::atomic<IScrubClockProvider*> scrubClock{nullptr};
    UIntValue* cpuOverload = nullptr;
    MixerSide* mixerSide = nullptr;
    bool busy = true;
    bool overloadWarnings = true;
    // At most one overload alert at a time (a modal alert lets idle passes run).
    bool alertShowing = false;
};
