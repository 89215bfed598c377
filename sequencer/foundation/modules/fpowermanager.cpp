#include "sequencer/foundation/modules/fpowermanager.h"

namespace {

// The built-in backend: nothing to switch.
class NoPowerSchemeBackend : public IPowerSchemeBackend {
public:
    bool isAvailable() override { return false; }
    bool setAudioPowerScheme(bool) override { return true; }
};

NoPowerSchemeBackend noBackend;
IPowerSchemeBackend* installedBackend = nullptr;
FObject* manager = nullptr;

IPowerSchemeBackend* backend() {
    return installedBackend ? installedBackend : &noBackend;
}

} // namespace

FPowerManager* FPowerManager::instance() {
    if (!manager) {
        if (singletonsDestroyed()) return nullptr;
        manager = new FPowerManager;
        addSingleton(&manager);
    }
    return static_cast<FPowerManager*>(manager);
}

void FPowerManager::setBackend(IPowerSchemeBackend* value) {
    installedBackend = value;
}

bool FPowerManager::isAvailable() {
    return backend()->isAvailable();
}

bool FPowerManager::setAudioPowerScheme(bool on) {
    audioSchemeOn = on;
    return backend()->setAudioPowerScheme(on);
}
