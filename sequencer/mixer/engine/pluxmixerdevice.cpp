/*
 * Links the realtime engine to the main thread's idle loop. Calls from the process graph arrive
 * through `MixerSide` on the audio thread; apart from the scrub clock step they leave bits and a
 * countdown in atomics. The "Idle" message picks these up on the main thread, where the engine is
 * restarted, the overload display counted down and the warning posted. Construction keeps a fixed
 * order: block callback, driver, mixer side, root set-up, first restart, idle listener.
 */
#include "sequencer/mixer/engine/pluxmixerdevice.h"

#include "sequencer/audio/graph/ienginesides.h"
#include "sequencer/audio/graph/pluxprocessroot.h"
#include "sequencer/audio/graph/pluxprocesstimer.h"
#include "sequencer/base/objects/alerthook.h"
#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/objects/onetimeprocedure.h"
#include "sequencer/base/strings/ftranslatedstring.h"
#include "sequencer/base/strings/wideliteralcache.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/foundation/messages/fmessenger.h"
#include "sequencer/mixer/halyx/phalyxmanager.h"
#include "sequencer/mixer/studio/pstudio.h"
#include "sequencer/model/time/tgtransport.h"
#include "sequencer/ui/ualertcontroller.h"
#include "sequencer/ui/values/uintvalue.h"
#include "sequencer/ui/window/ucontroller.h"

MetaClass PLUXMixerDevice::metaClass("PLUXMixerDevice", nullptr, nullptr, &PDevice::metaClass, 0);

namespace {

// Set by the first device constructed and cleared by that device's destructor; a second instance
// leaves it alone and installs no mixer side.
PLUXMixerDevice* theMixer = nullptr;

FTranslatedString kOverloadAlert = {
    WideLiteralCache::instance()->wideString("CPU Overload/Audio drop out detected."), nullptr};

const OneTimeProcedure startUpProcedure(true, &PLUXMixerDevice::startUp, "PLUXMixerDevice", 50);
// Before the process root (level 50 too, registered later) and the device layer go.
const OneTimeProcedure shutDownProcedure(false, &PLUXMixerDevice::shutDown, "PLUXMixerDevice", 20);

bool isRecording() {
    TGTransport* transport = TGTransport::getTransport();
    return transport && transport->isRecording();
}

} // namespace

// What the process graph asks of the mixer, on the audio thread.
class PLUXMixerDevice::MixerSide : public IEngineMixerSide {
public:
    explicit MixerSide(PLUXMixerDevice* owner) : owner(owner) {}

    void onProcessBlock(int32 samples) override { owner->tickScrubClock(samples); }
    void signalProcessingStall() override { owner->signalProcessingStall(); }
    void notifyPinsChanged() override {
        owner->pendingWork.fetch_or(kRebuildDirectMonitoring | kRestartPending, std::memory_order_acq_rel);
    }

private:
    PLUXMixerDevice* owner;
};

bool PLUXMixerDevice::isTypeOf(const char8* name, bool checkBases) const {
    return FObject::classNameIs(name, "PLUXMixerDevice") ||
           (checkBases && (FObject::classNameIs(name, "PMixerDevice") || PDevice::isTypeOf(name, true)));
}

const MetaClass* PLUXMixerDevice::getMetaClass() const {
    return &metaClass;
}

PLUXMixerDevice::PLUXMixerDevice() : PDevice("PLUX Mixer", nullptr), cpuOverload(new UIntValue(0, 1)) {
    cpuOverload->setTag(kCpuOverloadTag);
    if (!theMixer) theMixer = this;
    PluxProcessRoot* root = PluxProcessRoot::instance();
    if (PHalyxManager* manager = PHalyxManager::instance()) {
        manager->setProcessCallback(root);
        manager->openConfiguredDriver();
    }
    if (theMixer == this) {
        mixerSide = new MixerSide(this);
        setEngineMixerSide(mixerSide);
    }
    // The first start takes block size and rate from the driver just opened, and ends the
    // suspension the root was made with.
    if (root && theMixer == this) {
        root->beginSetup();
        root->endSetup();
        root->scheduleResume();
    }
    // `busy` starts out true, so without this line the unforced restart below would return at
    // once.
    busy = false;
    restartEngine(false);
    if (UController* controller = UController::instance()) controller->addIdleListener(this);
}

// Idle passes and queued messages are cut off first, so that none reaches a half-destroyed device.
// The engine's pointer to the mixer side is withdrawn before the delete, or it would dangle.
PLUXMixerDevice::~PLUXMixerDevice() {
    if (UController* controller = UController::instance()) controller->removeIdleListener(this);
    if (FMessenger* messenger = FMessenger::instance()) messenger->cancelMessages(this);
    if (mixerSide) {
        setEngineMixerSide(nullptr);
        delete mixerSide;
        mixerSide = nullptr;
    }
    if (cpuOverload) cpuOverload->release();
    if (theMixer == this) theMixer = nullptr;
}

PLUXMixerDevice* PLUXMixerDevice::instance() {
    return theMixer;
}

// The constructor sets `theMixer` itself. Without a studio the device stays parentless and
// `shutDown` releases it; one the studio refuses is released here.
bool PLUXMixerDevice::startUp() {
    if (theMixer) return true;
    auto* mixer = new PLUXMixerDevice;
    if (PStudio* studio = PStudio::instance()) {
        if (!studio->addDevice(mixer, kStudioFlags)) mixer->release();
    }
    return true;
}

bool PLUXMixerDevice::shutDown() {
    if (theMixer && !theMixer->getParent()) theMixer->release();
    return true;
}

// ---- messages ----

int32 PLUXMixerDevice::handleMessage(FMessage* message) {
    if (!message) return PDevice::handleMessage(message);
    if (message->isMessage("Idle")) {
        // No return here: "Idle" goes on to PDevice as well, while the other messages end with 1.
        idlePass();
    } else if (message->isMessage("overloadDetected") || message->isMessage("resyncRequested")) {
        lightOverloadDisplay(kDriverOverloadPasses);
        return 1;
    } else if (message->isMessage("CPU Overload")) {
        showOverloadAlert();
        return 1;
    }
    return PDevice::handleMessage(message);
}

void PLUXMixerDevice::idlePass() {
    if (PluxProcessRoot* root = PluxProcessRoot::instance()) root->applyPendingResumes();
    if (pendingWork.load(std::memory_order_acquire) & kRestartPending) restartEngine(false);
    if (PluxProcessTimer* timer = PluxProcessTimer::getProcessTimer()) {
        if (timer->takeSyncLost()) lightOverloadDisplay(kSyncLostPasses);
    }
    // The audio thread may set the countdown to 20 meanwhile; its value then wins.
    int32 countdown = overloadCountdown.load(std::memory_order_acquire);
    // A failed exchange reloads `countdown`, so the loop retries with the newer value and stops at
    // 0. A start of 20 is stored as 19 by the first pass.
    while (countdown != 0 &&
           !overloadCountdown.compare_exchange_weak(countdown, countdown - 1, std::memory_order_acq_rel)) {
    }
    if (countdown == 0) return;
    const int32 left = countdown - 1;
    cpuOverload->setValue(left != 0 ? 1 : 0);
    // Equality makes this fire once per run down: on the 5th pass from 20, on the 85th from 100.
    // The alert is posted rather than opened inside the idle pass.
    if (left == kWarningAt && overloadWarnings && isRecording())
        if (FMessenger* messenger = FMessenger::instance())
            messenger->postMessage(this, new FMessage("CPU Overload"), true);
}

void PLUXMixerDevice::lightOverloadDisplay(int32 passes) {
    // A countdown of 10 or more is a fresh overload already shown; it is left as it is.
    int32 countdown = overloadCountdown.load(std::memory_order_acquire);
    // At 9 the countdown is set to `passes`, at 10 it stays. A lost sync therefore does not
    // stretch a display that stands at 20 to 100.
    while (countdown < 10 &&
           !overloadCountdown.compare_exchange_weak(countdown, passes, std::memory_order_acq_rel)) {
    }
}

void PLUXMixerDevice::showOverloadAlert() {
    // A "CPU Overload" that arrives while the alert is open is dropped, not queued.
    if (alertShowing) return;
    alertShowing = true;
    askUser(FTranslatedString::get(kOverloadAlert), UAlertController::kWarning, nullptr);
    alertShowing = false;
}

// ---- the engine ----

void PLUXMixerDevice::restartEngine(bool force) {
    // Returning before the bit is cleared keeps the request: a later idle pass tries again once
    // `busy` is off.
    if (busy && !force) return;
    // Cleared before the work starts, so a request made during the restart sets the bit again and
    // gets a restart of its own.
    pendingWork.fetch_and(~static_cast<uint32>(kRestartPending), std::memory_order_acq_rel);
    PluxProcessRoot* root = PluxProcessRoot::instance();
    if (root) root->suspend();
    if (PHalyxManager* manager = PHalyxManager::instance()) manager->refresh();
    if (root) {
        // The graph-wide set-up refresh, then the reset that clears the operators' state.
        root->refresh();
        root->reset();
        // This just schedules; `applyPendingResumes` in an idle pass carries the resume out.
        root->scheduleResume();
    }
}

void PLUXMixerDevice::signalProcessingStall() noexcept {
    // An OR, never an addition: bit 2 may already be set by a pin change, and an addition would
    // carry into bit 3 and lose the restart.
    pendingWork.fetch_or(kRestartPending, std::memory_order_acq_rel);
    // Unlike `lightOverloadDisplay`, this overwrites whatever is there: a sync-loss countdown at
    // 60 drops to 20. The displayed value itself is left to the idle pass.
    overloadCountdown.store(kDriverOverloadPasses, std::memory_order_release);
}

void PLUXMixerDevice::tickScrubClock(int32 samples) noexcept {
    if (samples == 0) return;
    // Loaded once, so the null test and the call use the same pointer. The acquire pairs with the
    // release in `setScrubClockProvider`.
    if (IScrubClockProvider* clock = scrubClock.load(std::memory_order_acquire)) clock->tick(samples);
}
