// `FPowerManager`: the process-wide power-scheme service. The audio engine's root switches the
// audio power scheme ("Tolvane Audio Power": no processor energy saving while audio runs) on
// and off through it.
//
// Least form: the manager records the state it was asked for and hands it to a backend, which
// does the work; the built-in backend does nothing and reports the service unavailable. A
// platform backend (PM QoS, where permitted) or a test's fake is installed with `setBackend`.
//
// One instance, made on first use by `instance` (none once the process-wide singletons are being
// released) and released at exit. Main thread only.
#pragma once

#include "sequencer/base/objects/fobject.h"

// What switches the power scheme. Not owned by the manager.
class IPowerSchemeBackend {
public:
    virtual ~IPowerSchemeBackend() = default;
    // True when the backend can switch the scheme.
    virtual bool isAvailable() = 0;
    // On: the audio scheme; off: back to the user's. True on full success.
    virtual bool setAudioPowerScheme(bool on) = 0;
};

class FPowerManager : public FObject {
public:
    FOBJECT_TYPE(FPowerManager, FObject)

    // The process-wide manager, made on first use; null while the process shuts down.
    static FPowerManager* instance();

    // Installs a backend (null: the built-in one that does nothing). Main thread.
    static void setBackend(IPowerSchemeBackend* backend);

    bool isAvailable();
    // Records the state and hands it to the backend; the backend's answer.
    bool setAudioPowerScheme(bool on);
    // The state last asked for.
    bool isAudioPowerSchemeOn() const { return audioSchemeOn; }

private:
    FPowerManager() = default;

    bool audioSchemeOn = false;
};
