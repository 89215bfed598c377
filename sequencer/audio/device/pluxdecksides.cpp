// The installed sides of the areas above the multitrack audio device, with their defaults.
#include "sequencer/audio/device/pluxdecksides.h"

#include "sequencer/audio/graph/scheduling/pluxprocesstimer.h"
#include "sequencer/base/strings/fstring.h"
#include "sequencer/foundation/files/fnfilesystem.h"
#include "sequencer/foundation/files/fnpath.h"
#include "sequencer/model/project/mproject.h"
#include "sequencer/model/project/mroot.h"
#include "sequencer/model/time/clocks/ireferenceclock.h"
#include "sequencer/model/time/conversion/ttime.h"
#include "sequencer/model/time/transport/tgtransport.h"

#include <atomic>
#include <string>

namespace {

// The deck's listener as one of the transport's listeners: start, stop, locate and the mode are
// handed on; the other notifications need nothing.
class TransportListenerPart final : public ITransport {
public:
    bool start() override {
        if (IDeckTransportListener* l = listener.load(std::memory_order_acquire)) l->transportStarted();
        return true;
    }
    bool stop() override {
        if (IDeckTransportListener* l = listener.load(std::memory_order_acquire)) l->transportStopped();
        return true;
    }
    bool locate(const TTime& position) override {
        if (IDeckTransportListener* l = listener.load(std::memory_order_acquire))
            l->transportLocated(position.convertTo(gSecondsDomain));
        return true;
    }
    void setLocators(const TTime&, const TTime&) override {}
    bool setMode(int32 value) override {
        ITransport::setMode(value);
        // The deck knows the transport's own and offline runs (0 and 1) and scrubbing (2); a
        // transport that follows an external source runs as its own to the deck.
        const int32 deckMode = value == ITransport::External ? ITransport::Realtime : value;
        if (IDeckTransportListener* l = listener.load(std::memory_order_acquire))
            l->transportModeChanged(deckMode);
        return true;
    }

    std::atomic<IDeckTransportListener*> listener{nullptr};
    // The transport it is registered with, null when none.
    TGTransport* registeredWith = nullptr;
};

// The application's transport engine, when there is one.
class ApplicationTransport : public IDeckTransportSide {
public:
    void setListener(IDeckTransportListener* listener) override {
        // The transport that heard the registration may have gone meanwhile; a new one never had it.
        TGTransport* current = TGTransport::getTransport();
        if (part.registeredWith && part.registeredWith == current) current->removeTransportListener(&part);
        part.registeredWith = nullptr;
        part.listener.store(listener, std::memory_order_release);
        if (listener && current) {
            current->addTransportListener(&part);
            part.registeredWith = current;
        }
    }
    void useEngineClock(bool on) override {
        TGTransport* t = TGTransport::getTransport();
        if (!t) return;
        PluxProcessTimer* timer = on ? PluxProcessTimer::getProcessTimer() : nullptr;
        // The transport takes over the new clock's reference; null restores its default.
        t->setReferenceClock(timer ? timer->newReferenceClock() : nullptr);
    }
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

private:
    TransportListenerPart part;
};

// The project manager's active project as the deck's document: its folder is the one that holds
// the project file. The model keeps no stored document attributes yet, so no project names a
// record folder of its own or is edit-locked here.
class ActiveProjectDocument : public IDeckDocument {
public:
    bool getFolder(FNPath& out) override {
        const FNPath* file = root ? root->getDocumentPath() : nullptr;
        std::string native;
        if (!file || !FNFileSystem::toNativePath(file, native)) return false;
        const size_t slash = native.find_last_of('/');
        if (slash == std::string::npos) return false;
        // A project file in the root folder lies in "/".
        const std::string folder = slash == 0 ? std::string("/") : native.substr(0, slash);
        out = FNPath(FNFileSystem::fromNativePath(folder.c_str()).text16(), FPath::kFolder);
        return true;
    }
    FAttributes* getAttributes() override { return nullptr; }

    MRoot* root = nullptr;
};

// The application's project container: the project manager, when there is one. The deck's
// listener hears the active project as the document opened, and its deactivation as the
// document's close.
class ApplicationProject : public IDeckProjectSide, public IProjectListener {
public:
    IDeckDocument* getCurrentDocument() override {
        MProject* manager = MProject::instance();
        MRoot* active = manager ? manager->getActiveProject() : nullptr;
        if (!active) return nullptr;
        document.root = active;
        return &document;
    }
    void setListener(IDeckProjectListener* added) override {
        // The manager that heard the registration may have gone meanwhile; a new one never had it.
        MProject* current = MProject::instance();
        if (registeredWith && registeredWith == current) current->removeListener(this);
        registeredWith = nullptr;
        listener = added;
        if (added && current) {
            current->addListener(this);
            registeredWith = current;
        }
    }

    // IProjectListener (not reference counted).
    tresult queryInterface(const TUID&, void** obj) override {
        if (obj) *obj = nullptr;
        return kNoInterface;
    }
    uint32 addRef() override { return 1; }
    uint32 release() override { return 1; }
    void projectActivated(IRoot*) override {
        if (listener)
            if (IDeckDocument* opened = getCurrentDocument()) listener->documentOpened(opened);
    }
    void projectDeactivated(IRoot*) override {
        if (listener)
            if (IDeckDocument* closing = getCurrentDocument()) listener->documentClosed(closing);
    }
    void projectAdded(IRoot*) override {}
    // The manager removes the active project without deactivating it first: its close is
    // heard here then.
    void projectRemoved(IRoot* removed) override {
        MProject* manager = MProject::instance();
        MRoot* active = manager ? manager->getActiveProject() : nullptr;
        if (!listener || !removed || !active || removed != active->getRootInterface()) return;
        if (IDeckDocument* closing = getCurrentDocument()) listener->documentClosed(closing);
    }
    int32 mayRemoveProject(IRoot*) override { return 0; }

private:
    ActiveProjectDocument document;
    IDeckProjectListener* listener = nullptr;
    MProject* registeredWith = nullptr;
};

IDeckHardwareSide defaultHardware;
IDeckMixerSide defaultMixer;
ApplicationTransport defaultTransport;
ApplicationProject defaultProject;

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
    return installedOr<IDeckProjectSide>(projectSide, defaultProject);
}
