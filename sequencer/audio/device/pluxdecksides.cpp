// The installed sides of the areas above the multitrack audio device, with their defaults.
#include "sequencer/audio/device/pluxdecksides.h"

#include "sequencer/model/time/tgtransport.h"

#include <atomic>

namespace {

// The application's transport engine, when there is one.
class ApplicationTransport : public IDeckTransportSide {
public:
    bool isRunning() override {
        TGTransport* t = TGTransport::getTransport();
        return t && t->getState() == TGTransport::Running;
    }
    void start() override {
        if (TGTransport* t = TGTransport::getTransport()) t->start();
    }
    void stop() override {
        if (TGTransport* t = TGTransport::getTransport()) t->stop();
    }
    double getPositionSeconds() override {
        TGTransport* t = TGTransport::getTransport();
        return t ? t->getPositionSeconds() : 0.0;
    }
    void setSampleRate(double effectiveRate, double pull) override {
        TGTransport* t = TGTransport::getTransport();
        if (!t || !(pull > 0.0)) return;
        // The transport keeps the rate and the pull factor apart; their product is its effective rate.
        t->setSampleRate(effectiveRate / pull);
        t->setPullFactor(pull);
    }
};

IDeckHardwareSide defaultHardware;
IDeckMixerSide defaultMixer;
ApplicationTransport defaultTransport;
IDeckProjectSide defaultProject;

std::atomic<IDeckHardwareSide*> hardwareSide{nullptr};
std::atomic<IDeckMixerSide*> mixerSide{nullptr};
std::atomic<IDeckTransportSide*> transportSide{nullptr};
std::atomic<IDeckProjectSide*> projectSide{nullptr};

template <typename T> T* installedOr(const std::atomic<T*>& installed, T& fallback) {
    T* side = installed.load(std::memory_order_acquire);
    return side ? side : &fallback;
}

} // namespace

void setDeckHardwareSide(IDeckHardwareSide* side) {
    hardwareSide.store(side, std::memory_order_release);
}

IDeckHardwareSide* deckHardwareSide() {
    return installedOr(hardwareSide, defaultHardware);
}

void setDeckMixerSide(IDeckMixerSide* side) {
    mixerSide.store(side, std::memory_order_release);
}

IDeckMixerSide* deckMixerSide() {
    return installedOr(mixerSide, defaultMixer);
}

void setDeckTransportSide(IDeckTransportSide* side) {
    transportSide.store(side, std::memory_order_release);
}

IDeckTransportSide* deckTransportSide() {
    return installedOr<IDeckTransportSide>(transportSide, defaultTransport);
}

void setDeckProjectSide(IDeckProjectSide* side) {
    projectSide.store(side, std::memory_order_release);
}

IDeckProjectSide* deckProjectSide() {
    return installedOr(projectSide, defaultProject);
}
