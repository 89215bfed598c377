// The multitrack audio device: life, driver-state messages, engine changes, channels, hardware
// release, sync and the transport and project listeners.
#include "sequencer/audio/device/pluxdeck.h"

#include "components/halyx/core/notification.h"
#include "sequencer/audio/device/pluxdeckrecorder.h"
#include "sequencer/audio/device/pluxdecksides.h"
#include "sequencer/audio/files/wave/largeaudiofiles.h"
#include "sequencer/audio/graph/scheduling/pluxprocesstimer.h"
#include "sequencer/audio/graph/tree/pluxprocessroot.h"
#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/objects/onetimeprocedure.h"
#include "sequencer/foundation/files/fnfilesystem.h"
#include "sequencer/foundation/files/fnpath.h"
#include "sequencer/foundation/files/fvolumewatcher.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/foundation/messages/fmessenger.h"
#include "sequencer/mixer/studio/pstudio.h"
#include "sequencer/ui/values/controllers/uvaluecontainer.h"
#include "sequencer/ui/window/core/imainloop.h"
#include "sequencer/ui/window/core/uiclock.h"
#include "sequencer/win/edition/editionstore.h"
#include "sequencer/win/iapplicationside.h"

#include <cmath>
#include <cstring>
#include <thread>

CMOBJECT_REGISTER(PluxDeck, PDevice, 0)

namespace {

PluxDeck* theDeck = nullptr;
PluxDeck::TickSource tickSource = nullptr;
PluxDeck::EditionLimit editionLimitSource = nullptr;

const OneTimeProcedure preInitProcedure(true, &PluxDeck::preInit, "PluxDeckPreInit", 0);

// The class-id registrations hand out parts of the process's deck; they make nothing.
FUnknown* deckPolicyHolder() {
    if (!theDeck) return nullptr;
    IRecordFolderPolicyHolder* part = theDeck->getRecordFolderPolicyHolder();
    part->addRef();
    return part;
}

FUnknown* deckDriverSelection() {
    if (!theDeck) return nullptr;
    IDeckDriverSelection* part = theDeck->getDriverSelection();
    part->addRef();
    return part;
}

MetaClass policyHolderById(nullptr, &deckPolicyHolder, &IRecordFolderPolicyHolder::kClassId, nullptr);
MetaClass driverSelectionById(nullptr, &deckDriverSelection, &IDeckDriverSelection::kClassId, nullptr);

// The edition's limit for a name, truncated to an integer; a missing name counts as 0.
int32 deckEditionLimit(const char8* name) {
    double value = 0.0;
    if (editionLimitSource) {
        if (!editionLimitSource(name, value)) return 0;
        return static_cast<int32>(value);
    }
    FTaggedValue found;
    if (EditionStore::getEditionValue(name, found) != 0) return 0;
    if (found.getKind() == FTaggedValue::kInteger) return static_cast<int32>(found.value.intValue);
    if (found.getKind() == FTaggedValue::kFloat) return static_cast<int32>(found.value.floatValue);
    return 0;
}

int64 roundDeckValue(double value) {
    return static_cast<int64>(std::llround(value));
}

} // namespace

PluxDeck::PluxDeck() : PDevice(kDeviceName, u"PLUX Multitrack") {
    if (!theDeck) {
        theDeck = this;
        setMultitrackDeviceSide(this);
        deckrecorder::create(&recorderHost);
        // The transport's time runs on the engine's clock.
        deckTransportSide()->useEngineClock(true);
    }
}

PluxDeck::PluxDeck(const PluxDeck& other)
    : PDevice(other), IMultitrackDeviceSide(), transportMode(other.getTransportMode()),
      sampleRate(other.sampleRate.load()), pullFactor(other.pullFactor.load()),
      recordBitDepth(other.recordBitDepth), recordFileTypeIndex(other.recordFileTypeIndex),
      recordFolder(other.recordFolder ? static_cast<FNPath*>(other.recordFolder->clone()) : nullptr),
      recordFolderPolicy(nullptr), preRecordSeconds(other.preRecordSeconds),
      scrubVolume(other.getScrubVolume()), scrubQualityMode(other.scrubQualityMode),
      scrubWithInserts(other.scrubWithInserts), locatePosition(other.getLocatePosition()),
      engineChangeDepth(other.engineChangeDepth), recordShiftSamples(other.recordShiftSamples),
      autoMonitoringMode(other.autoMonitoringMode), flags(other.getFlags()),
      remainingRecordMinutes(other.getRemainingRecordMinutes()), lastEstimateTick(other.lastEstimateTick),
      activeRecordings(other.getActiveRecordings()), currentTakeSeconds(other.getCurrentTakeSeconds()),
      totalRecordedSeconds(other.getTotalRecordedSeconds()), recordStartTime(other.recordStartTime.load()),
      rf64Permitted(other.isRF64Permitted()) {
    // The policy is an outside object handed to one device only; a copy does not keep it.
}

PluxDeck::~PluxDeck() {
    if (theDeck == this) {
        deckrecorder::destroy();
        setMultitrackDeviceSide(nullptr);
        // Without the device nobody allows record files past 4 GiB.
        setLargeAudioFilesEnabled(false);
    }
    if (recordFolder) recordFolder->release();
    if (recordFolderPolicy) recordFolderPolicy->release();
    if (keptProjectFolder) keptProjectFolder->release();
    if (FMessenger* messenger = FMessenger::instance())
        messenger->cancelMessages(static_cast<FObject*>(this));
    if (theDeck == this) theDeck = nullptr;
    if (values) values->release();
}

PluxDeck* PluxDeck::instance() {
    return theDeck;
}

CmObject* PluxDeck::create() {
    return new PluxDeck;
}

bool PluxDeck::preInit() {
    if (PStudio* studio = PStudio::instance()) {
        if (!theDeck) {
            PluxDeck* deck = new PluxDeck;
            if (!studio->addDevice(deck, 0x102)) deck->release();
        }
    }
    // The process priority class stays as it is. Here a class only picks the column of the
    // thread level table, and the high class's column gives every level a weaker nice value
    // without raising the process as a whole: every thread started afterwards (the preloader
    // that writes the takes, the loaders) would run at a lower priority than it does now. The
    // system has no priority boost to switch off, and the application object has no thread of
    // its own.
    return true;
}

void PluxDeck::setFlag(int32 bit, bool on) {
    if (on)
        flags.fetch_or(bit, std::memory_order_acq_rel);
    else
        flags.fetch_and(~bit, std::memory_order_acq_rel);
}

void PluxDeck::setTickSource(TickSource source) {
    tickSource = source;
}

void PluxDeck::setEditionLimitSource(EditionLimit source) {
    editionLimitSource = source;
}

int32 PluxDeck::currentTick() const {
    return tickSource ? tickSource() : static_cast<int32>(uiclock::tickCount());
}

// ---- Device life ----

bool PluxDeck::activate() {
    if (IMainLoop* controller = IMainLoop::instance()) controller->addIdleListener(this);
    IDeckHardwareSide* hardware = deckHardwareSide();
    if (hardware->exists()) {
        setSampleRate(getHardwareSampleRate(), getHardwarePullFactor(), true);
        hardware->attachAudioDevice(true);
    }
    loadRecordingPreferences();
    // The transport's start, stop and locates place the engine's clock; a transport made after
    // the deck gets the engine's clock here.
    deckTransportSide()->setListener(this);
    deckTransportSide()->useEngineClock(true);
    IDeckMixerSide* mixer = deckMixerSide();
    // Without a mixer there is no engine to restart, and a resume would have no suspend to end.
    if (mixer->exists()) {
        mixer->restartEngine(false);
        if (PluxProcessRoot* root = PluxProcessRoot::instance()) root->scheduleResume();
        deckTransportSide()->resetPlayEngine();
    }
    // Takes a killed run left behind are made whole before anything records again.
    deckrecorder::repairInterruptedTakes();
    deckrecorder::startStreaming();
    deckProjectSide()->setListener(this);
    return true;
}

bool PluxDeck::deactivate() {
    if (IMainLoop* controller = IMainLoop::instance()) controller->removeIdleListener(this);
    deckrecorder::stopStreaming();
    // The units stop with the audio thread and the slaves out of the way (a suspension stops
    // the root's processing). The engine stays stopped: the resume the next activation schedules
    // ends this suspension, and like that resume it is only made with a mixer, whose engine it is.
    if (PluxProcessRoot* root = PluxProcessRoot::instance(); root && deckMixerSide()->exists())
        root->suspend();
    deckTransportSide()->setListener(nullptr);
    // No relay follows the withdrawal; the ones already posted would hold the deck past its
    // studio and, at exit, past the statics its destructor uses.
    if (FMessenger* messenger = FMessenger::instance()) {
        for (const char8* id : {kTransportStartedMessage, kTransportStoppedMessage, kTransportScrubMessage}) {
            auto* filter = new FMessage(id);
            messenger->cancelMessages(static_cast<FObject*>(this), filter);
            filter->release();
        }
    }
    for (int32 i = 0, n = deckchannels::count(); i < n; i++) deckchannels::releaseRecordFile(i, false);
    deckProjectSide()->setListener(nullptr);
    deckHardwareSide()->attachAudioDevice(false);
    return true;
}

int32 PluxDeck::handleMessage(FMessage* message) {
    if (!message) return 0;
    IDeckMixerSide* mixer = deckMixerSide();
    PluxProcessRoot* root = PluxProcessRoot::instance();
    if (message->isMessage(IMainLoop::kIdleMessage)) {
        idle(message);
        return 1;
    }
    if (message->isMessage(kTransportStartedMessage)) {
        transportStarted();
        return 1;
    }
    if (message->isMessage(kTransportStoppedMessage)) {
        // The clock was let go when the transport stopped.
        afterTransportStop();
        return 1;
    }
    if (message->isMessage(kTransportScrubMessage)) {
        setScrubbing(message->getInt("value") != 0);
        return 1;
    }
    if (message->isMessage(kAutoMonitoringMessage)) {
        applyAutoMonitoring(int32(message->getInt("value")));
        return 1;
    }
    if (message->isMessage("SyncActivate")) {
        syncActivate();
        return 1;
    }
    if (message->isMessage("SyncDeactivate")) {
        syncDeactivate();
        return 1;
    }
    if (message->isMessage(halyx::kOverloadDetectedMessage) ||
        message->isMessage(halyx::kResyncRequestedMessage))
        return mixer->forwardMessage(message);
    if (message->isMessage(halyx::kSampleRateChangedMessage)) {
        onSampleRateChanged();
        return 1;
    }
    if (message->isMessage(PluxDeck::kSampleRateToBeSetMessage)) {
        onSampleRateToBeSet();
        return 1;
    }
    if (message->isMessage(PluxDeck::kEngineStoppedMessage)) {
        // The next suspend must not wait for an audio thread that no longer calls back.
        if (root) root->clearCallbackSeen();
        return 1;
    }
    if (message->isMessage(halyx::kHalyxStoppedMessage) ||
        message->isMessage(PluxDeck::kBlockSizeChangedMessage)) {
        mixer->restartEngine(false);
        return 1;
    }
    if (message->isMessage(halyx::kLatencyChangedMessage)) {
        // Latencies of a running take never change.
        if (!isAnyChannelRecording() && root) root->requestRebuild();
        return 1;
    }
    if (message->isMessage(PluxDeck::kMonitoringActivationMessage)) {
        mixer->updateMonitoring();
        mixer->markRoutingDirty();
        return 1;
    }
    if (message->isMessage(halyx::kDeviceWasResetMessage)) {
        if (root) root->setOverloadStop();
        mixer->markDeviceReset();
        if (IApplicationSide* application = IApplicationSide::instance()) application->handleMessage(message);
        return PDevice::handleMessage(message);
    }
    return PDevice::handleMessage(message);
}

void PluxDeck::idle(FMessage* message) {
    IDeckMixerSide* mixer = deckMixerSide();
    for (int32 i = 0, n = deckchannels::count(); i < n; i++) mixer->idleChannel(i);
    (void)message;
    setFlag(kChannelCreated, false);
    if (hasFlag(kRefreshVolumes)) {
        // A take ended: the file system compares the mounted volumes with the ones it knows and
        // tells its volume listeners of each change. Free space is read fresh at every estimate.
        FNFileSystem* files = FNFileSystem::instance();
        if (FVolumeWatcher* watcher = files ? files->getVolumeWatcher() : nullptr;
            watcher && watcher->isRunning())
            watcher->checkNow();
        setFlag(kRefreshVolumes, false);
    }
    const bool recording = getActiveRecordings() > 0;
    if (hasFlag(kEstimateStale) || (recording && currentTick() - lastEstimateTick > kEstimateIntervalMs))
        updateRemainingRecordTime(true);
    if (hasFlag(kRepublishTimes)) {
        setFlag(kRepublishTimes, false);
        notifyChangedLater(kChangedRecordingTimes);
    }
    if (getActiveRecordings() > 0)
        updateRunningTakeLength();
    else if (pendingPreRecordSeconds >= 0.0)
        setPreRecordSeconds(pendingPreRecordSeconds);
}

void PluxDeck::onChangeDelivered(int32 message) {
    if (message == kChangedRemainingTime) publishRemainingTime();
    if (message == kChangedRecordingTimes) publishRecordingTimes();
    PDevice::onChangeDelivered(message);
}

// ---- Engine changes ----

int32 PluxDeck::beginEngineChange(bool stopTransport) {
    if (++engineChangeDepth != 1) return engineChangeDepth;
    IDeckMixerSide* mixer = deckMixerSide();
    IDeckTransportSide* transport = deckTransportSide();
    mixer->engineChangeBegins();
    if (stopTransport && transport->isRunning()) {
        setFlag(kRestartTransport, true);
        transport->stop();
    } else {
        setFlag(kRestartTransport, false);
    }
    deckrecorder::lockProcessing();
    mixer->engineChangeUnderway();
    return engineChangeDepth;
}

int32 PluxDeck::endEngineChange() {
    if (engineChangeDepth <= 0) return 0;
    if (--engineChangeDepth != 0) return engineChangeDepth;
    if (hasFlag(kRestartTransport)) {
        IDeckTransportSide* transport = deckTransportSide();
        transport->markForRestart();
        transport->start();
        setFlag(kRestartTransport, false);
    }
    deckrecorder::unlockProcessing();
    return engineChangeDepth;
}

// ---- Channels ----

int32 PluxDeck::remainingChannelCapacity(int32 kind) const {
    const char8* name = nullptr;
    switch (kind) {
    case kAudioChannel:
        name = EditionKey::kMaxAudioChannels;
        break;
    case kGroupChannel:
        name = EditionKey::kMaxGroupChannels;
        break;
    case kEffectChannel:
        name = EditionKey::kMaxFxChannels;
        break;
    case kRewireChannel:
        name = EditionKey::kMaxRewireChannels;
        break;
    case kInstrumentChannel:
        name = EditionKey::kMaxSynthChannels;
        break;
    default:
        return 0;
    }
    const int32 limit = deckEditionLimit(name);
    // A negative limit is the edition's "no limit"; it must not read as a full mixer.
    if (limit < 0) return kUnlimitedCapacity;
    return limit - deckMixerSide()->countChannels(kind);
}

CmObject* PluxDeck::createChannel(int32 kind) {
    int32 mixerKind = 0;
    switch (kind) {
    case kAudioChannel:
        mixerKind = 1;
        break;
    case kGroupChannel:
        mixerKind = 2;
        break;
    case kEffectChannel:
        mixerKind = 6;
        break;
    case kRewireChannel:
        mixerKind = 5;
        break;
    case kInstrumentChannel:
        mixerKind = 3;
        break;
    case kChannelKind8:
        mixerKind = 4;
        break;
    default:
        return nullptr;
    }
    IDeckMixerSide* mixer = deckMixerSide();
    deckrecorder::lockProcessing();
    CmObject* channel = mixer->createChannel(mixerKind);
    if (channel) mixer->notifyChannelsChanged();
    deckrecorder::unlockProcessing();
    if (channel && kind == kAudioChannel) {
        setFlag(kChannelCreated, true);
        if (hasFlag(kLiveMode)) setFlag(kEstimateStale, true);
    }
    return channel;
}

bool PluxDeck::removeChannel(CmObject* channel) {
    IDeckMixerSide* mixer = deckMixerSide();
    if (!channel) return false;
    // The mixer may drop the last reference to the channel, whose destructor cancels its
    // messages (the messenger's lock) and leaves the recorder (the recorder's lock): it goes only
    // after both locks are given back, so that no thread takes the two in the other order.
    channel->addRef();
    deckrecorder::lockProcessing();
    deckrecorder::lockRecorder();
    const int32 index = mixer->findAudioChannel(channel);
    if (index >= 0) {
        if (deckchannels::isRecordEnabled(index)) deckchannels::clearRecordEnable(index);
        deckchannels::releaseRecordFile(index, false);
        if (hasFlag(kLiveMode)) setFlag(kEstimateStale, true);
    }
    const bool removed = mixer->removeChannel(channel);
    if (removed) mixer->notifyChannelsChanged();
    deckrecorder::unlockRecorder();
    deckrecorder::unlockProcessing();
    channel->release();
    return removed || index >= 0;
}

void PluxDeck::suspendEngine() {
    if (PluxProcessRoot* root = PluxProcessRoot::instance()) root->suspend();
}

void PluxDeck::resumeEngineLater() {
    if (PluxProcessRoot* root = PluxProcessRoot::instance()) root->scheduleResume();
}

bool PluxDeck::isAnyChannelRecording() const {
    return deckrecorder::isAnyChannelRecording();
}

void PluxDeck::releaseAllRecordFiles() {
    for (int32 i = 0, n = deckchannels::count(); i < n; i++) deckchannels::releaseRecordFile(i, true);
}

float PluxDeck::getDiskLoad() const {
    return deckrecorder::getDiskLoad();
}

bool PluxDeck::isDiskOverloaded() const {
    return deckrecorder::isDiskOverloaded();
}

// ---- Hardware release and sync ----

void PluxDeck::setApplicationActive(bool active) {
    if (active == hasFlag(kHardwareAcquired)) return;
    if (hasFlag(kReleaseHardware)) {
        IDeckTransportSide* transport = deckTransportSide();
        IDeckHardwareSide* hardware = deckHardwareSide();
        if (!active) {
            const bool running = transport->isRunning();
            setFlag(kRestartTransport, running);
            if (running) transport->stop();
            hardware->releaseHardware();
        } else {
            hardware->reacquireHardware();
            transport->resetPlayEngine();
            if (hasFlag(kRestartTransport)) {
                transport->start();
                setFlag(kRestartTransport, false);
            }
        }
    }
    setFlag(kHardwareAcquired, active);
}

void PluxDeck::syncActivate() {
    const int64 position =
        roundDeckValue(deckTransportSide()->getPositionSeconds() * getEffectiveSampleRate());
    IPluxPositionSource* clock = deckHardwareSide()->startSync(position);
    if (!clock) return;
    // The engine's clock follows the external one from now on.
    if (PluxProcessTimer* timer = PluxProcessTimer::getProcessTimer()) timer->setPositionSource(clock);
    // The sync session has its own bit: "AudioBoost" (0x4) stays the user's preference.
    setFlag(kSyncActive, true);
}

void PluxDeck::syncDeactivate() {
    deckHardwareSide()->stopSync();
    if (PluxProcessTimer* timer = PluxProcessTimer::getProcessTimer()) timer->setPositionSource(nullptr);
    setFlag(kSyncActive, false);
}

// ---- Transport listener ----

// The transport's own thread tells the deck of its changes; what they ask of the mixer's values
// runs on the main thread, where those values live.
bool PluxDeck::relayToMainThread(const char8* id, int64 value) {
    if (std::this_thread::get_id() == mainThread) return false;
    FMessenger* messenger = FMessenger::instance();
    if (!messenger) return false;
    auto* message = new FMessage(id);
    message->setInt("value", value);
    messenger->postMessage(static_cast<FObject*>(this), message);
    return true;
}

void PluxDeck::transportStarted() {
    if (relayToMainThread(kTransportStartedMessage)) return;
    if (getTransportMode() == 1) return;
    for (int32 i = 0, n = deckchannels::count(); i < n; i++) applyAutoMonitoring(i);
}

void PluxDeck::transportStopped() {
    // The clock lets go at once, on whichever thread the transport stops, so that a start right
    // after it (still on that thread) places the clock again; only the rest waits for the main
    // thread.
    if (PluxProcessTimer* timer = PluxProcessTimer::getProcessTimer()) timer->clearLock();
    if (!relayToMainThread(kTransportStoppedMessage)) afterTransportStop();
}

void PluxDeck::afterTransportStop() {
    if (hasFlag(kTakeEnded)) {
        setFlag(kRefreshVolumes, true);
        setFlag(kTakeEnded, false);
    }
    for (int32 i = 0, n = deckchannels::count(); i < n; i++) applyAutoMonitoring(i);
}

void PluxDeck::transportLocated(double seconds) {
    const int32 mode = getTransportMode();
    if (mode == 2) return;
    const int64 position = roundDeckValue(seconds * getEffectiveSampleRate());
    locatePosition.store(position, std::memory_order_release);
    if (mode != 1)
        if (PluxProcessTimer* timer = PluxProcessTimer::getProcessTimer()) timer->resetTo(position);
}

void PluxDeck::transportModeChanged(int32 mode) {
    // The mode is stored at once, so that a locate that follows on the transport's thread sees
    // it; entering or leaving scrubbing switches the mixer's channels on the main thread.
    const int32 previous = transportMode.exchange(mode, std::memory_order_acq_rel);
    if ((mode == 2) != (previous == 2)) setScrubbing(mode == 2);
}

void PluxDeck::setScrubbing(bool on) {
    if (relayToMainThread(kTransportScrubMessage, on ? 1 : 0)) return;
    deckMixerSide()->setScrubbing(on, scrubWithInserts != 0);
}

// ---- Project listener ----

void PluxDeck::documentOpened(IDeckDocument* document) {
    setRecordFolderFromProject(document);
}

void PluxDeck::documentClosed(IDeckDocument* document) {
    (void)document;
    if (totalRecordedSeconds.load() != 0.0) {
        totalRecordedSeconds.store(0.0);
        setFlag(kRepublishTimes, true);
    }
}

// ---- Recorder host ----

void PluxDeck::RecorderHostPart::onRecordEnableChanged(int32 channelIndex) {
    deck.applyAutoMonitoring(channelIndex);
    deck.setFlag(kEstimateStale, true);
    deckMixerSide()->markRoutingDirty();
    deck.notifyChangedLater(kChangedRecordEnable);
}

void PluxDeck::RecorderHostPart::onRecordStateChanged(int32 channelIndex, bool started, double time) {
    // The recorder queues takes on the transport's command thread too: from there the
    // monitoring follows on the main thread.
    if (!deck.relayToMainThread(kAutoMonitoringMessage, channelIndex)) deck.applyAutoMonitoring(channelIndex);
    deck.setFlag(kRepublishTimes | kEstimateStale, true);
    if (!started) deck.setFlag(kTakeEnded, true);
    if (started) {
        if (deck.activeRecordings.fetch_add(1, std::memory_order_acq_rel) == 0)
            deck.recordStartTime.store(time);
    } else {
        int32 count = deck.activeRecordings.load(std::memory_order_acquire);
        // Never below zero: a stop without its start (a channel removed meanwhile) is ignored.
        while (count > 0 &&
               !deck.activeRecordings.compare_exchange_weak(count, count - 1, std::memory_order_acq_rel)) {
        }
        if (count == 1) {
            deck.currentTakeSeconds.store(0.0);
            deck.totalRecordedSeconds.fetch_add(time - deck.recordStartTime.load());
        }
    }
}

bool PluxDeck::RecorderHostPart::isDiskNearlyFull() {
    // The estimate publishes UI values: it is made again only on the main thread. A start on the
    // transport's command thread answers from the last one (refreshed on every "Idle" while stale).
    if (deck.hasFlag(kEstimateStale) && std::this_thread::get_id() == deck.mainThread)
        deck.updateRemainingRecordTime(false);
    const int32 minutes = deck.getRemainingRecordMinutes();
    // An unknown estimate says nothing about the disk: it never refuses a start.
    return minutes >= 0 && minutes < kNearlyFullMinutes;
}
