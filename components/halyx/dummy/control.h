// The test hand on a dummy device: configuration and fault injection.
//
// Owned by its DummyDriver (DummyDriver::control()). Main thread only; the injections are
// atomics that the device's thread consumes at the named block. A "block" is the period
// index n since the device started: it counts dropped periods too, so that block b always
// falls at t0 + b * period.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "sequencer/base/objects/ftypes.h"

namespace halyx {
class SpscRing;
}

namespace halyx::dummy {

class DummyDriver;
struct DummyConfig;

class Control {
public:
    explicit Control(DummyDriver& device) : device(device) {}

    // Parses the text form onto the wanted configuration (see DummyConfig); the device takes
    // it over at its next open or reset.
    bool configure(std::string_view text, std::string& error);

    // The thread wakes `us` late for block b.
    void injectLate(int64 block, int64 us);
    // `frames` frames vanish before block b: the position jumps.
    void injectDrop(int64 block, int64 frames);
    // The cycle of block b takes `us` longer.
    void stallCallback(int64 block, int64 us);
    // The thread ends by itself before block b ("halyxStopped").
    void endThreadAt(int64 block);
    // The device disappears before block b (-1: now); its thread exits, buffers stay.
    void unplug(int64 atBlock = -1);
    // The device is back; opening it again gives new channel objects with the same names.
    void plugBack();
    // The hardware changed its rate behind the program's back.
    void setRateBehindProgram(double rate);
    void setLatencies(int64 input, int64 output);
    // The simulated word clock was lost and came back.
    void loseWordClock();
    // Run by showControlPanel(); a changed configuration restarts the device.
    void setControlPanelHook(std::function<bool(DummyConfig&)> hook);
    // Copies playback channel `channel` (with its monitor mix) into `ring` every cycle.
    void setPlaybackTap(int32 channel, SpscRing* ring);

    uint64 getXruns() const;
    uint64 getDeadlineMisses() const;
    uint64 getCycles() const;
    int64 getLastPosition() const;
    uint64 getFramesPlayed() const;
    uint64 getTapOverruns() const;
    // Waits (sleeping) until the device ran `cycles` cycles in total; false after `timeoutMs`.
    bool waitForCycles(uint64 cycles, int64 timeoutMs) const;

private:
    DummyDriver& device;
};

} // namespace halyx::dummy
