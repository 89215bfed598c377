// The dummy device's configuration, parsed in this one place.
//
// Sources: the "Halyx Dummy" settings group of the defaults pool (each value through set(),
// under the same keys; numbers or texts), the HALYX_DUMMY environment variable and
// halyx::dummy::Control in tests (both through parse()). The text form is a comma-separated list of key=value
// pairs, e.g.
//   "in=64,out=8,rate=96000,block=256,speed=1,signal=identity,signal3=loop(2,1)"
// Keys: in, out (0..4096 channels), rate (one of the 12 standard rates), block (16..8192),
// speed (1 realtime, k times faster, 0 free-running), periods (bufferPeriods, 2..1024),
// latin, latout (latencies in samples, default one block), clock (0 internal, 1 word clock),
// monitor (0/1 direct monitoring), pull (one of the 9 standard pull factors), bits (16 or 24:
// identity signal width), signal (what every input carries) and signal<k> (input k, counted
// from 1): identity, silence, sine(<hz>), loop(<output from 1>[,<delay in blocks, >= 1>]),
// unplug (the device disappears before that block of its first run, as a pulled cable: the
// thread ends and "deviceWasRemoved" is raised) and plugback (the device is back at the time that
// block would have come, "registeredDeviceArrived"; only with an earlier unplug), and unplugfile
// (an absolute path without ',', '(' or ')': the device is pulled while a file of that name exists
// and plugged back when it is gone, so that a test pulls the cable when it is ready rather than at
// a block it has to guess; the driver's watcher thread looks for it, never the audio thread).
// These three come from the text form only, never from the settings group.
// A plain value object; not thread-safe.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "sequencer/base/objects/ftypes.h"

class FDefaults;

namespace halyx::dummy {

enum class InputKind : int32 { kIdentity, kSilence, kSine, kLoop };

struct InputSignal {
    InputKind kind = InputKind::kIdentity;
    int32 loopOutput = 0; // playback channel index, from 0
    int32 loopDelay = 1;  // in blocks
    double sineHz = 1000.0;

    bool operator==(const InputSignal&) const = default;
};

struct DummyConfig {
    static constexpr int32 kMaxChannels = 4096;
    static constexpr int32 kMinBlock = 16;
    static constexpr int32 kMaxBlock = 8192;

    int32 inputs = 2;
    int32 outputs = 2;
    double sampleRate = 48000.0;
    int32 blockSize = 256;
    double speed = 1.0;
    int32 bufferPeriods = 2;
    int64 inputLatency = -1; // -1: one block
    int64 outputLatency = -1;
    int32 clockSource = 0;
    bool directMonitoring = false;
    double pullFactor = 1.0;
    int32 identityBits = 24;
    int64 unplugBlock = -1;   // -1: never
    int64 plugBackBlock = -1; // -1: stays away
    std::string unplugFile;   // empty: none
    InputSignal defaultSignal;
    std::vector<std::pair<int32, InputSignal>> signals; // per input index, from 0

    bool operator==(const DummyConfig&) const = default;

    // One entry; false with a reason for an unknown key or a bad value (nothing changed).
    bool set(std::string_view key, std::string_view value, std::string& error);
    // The whole text form; on failure the configuration is left unchanged.
    bool parse(std::string_view text, std::string& error);
    // Checks the combination (loop outputs exist, ...); set() checks single values.
    bool validate(std::string& error) const;
    // Applies HALYX_DUMMY when it is set; true when unset or valid.
    bool applyEnvironment(std::string& error);
    // Applies the values the group holds (keys it lacks keep their value), then validates;
    // on failure nothing is changed and error names the group and the key.
    bool applySettings(FDefaults& group, std::string& error);
    // applySettings with the kSettingsGroup group of the program's defaults pool; true when
    // there is no such group.
    bool applyDefaults(std::string& error);

    static constexpr const char8* kSettingsGroup = "Halyx Dummy";

    InputSignal signalOf(int32 input) const;
    int64 effectiveInputLatency() const { return inputLatency < 0 ? blockSize : inputLatency; }
    int64 effectiveOutputLatency() const { return outputLatency < 0 ? blockSize : outputLatency; }

    static bool isStandardRate(double rate);
    static bool isStandardPullFactor(double factor);
};

} // namespace halyx::dummy
