#include "sequencer/mixer/engine/mixerdevice/pluxmixerdevice.h"

#include "components/halyx/core/notification.h"
#include "sequencer/audio/device/pluxdeck.h"
#include "sequencer/audio/graph/busses/pluxopbus.h"
#include "sequencer/audio/graph/scheduling/pluxperformance.h"
#include "sequencer/audio/graph/scheduling/pluxprocesstimer.h"
#include "sequencer/audio/graph/tree/ienginesides.h"
#include "sequencer/audio/graph/tree/pluxprocessroot.h"
#include "sequencer/base/objects/alerthook.h"
#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/objects/onetimeprocedure.h"
#include "sequencer/base/strings/ftranslatedstring.h"
#include "sequencer/base/strings/wideliteralcache.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/foundation/messages/fmessenger.h"
#include "sequencer/foundation/modules/iapplicationservices.h"
#include "sequencer/mixer/devices/pdeviceparameters.h"
#include "sequencer/mixer/engine/channels/pluxaudiochannel.h"
#include "sequencer/mixer/engine/levels/pluxfadercurve.h"
#include "sequencer/mixer/engine/mixerdevice/pdefaultoutputcontroller.h"
#include "sequencer/mixer/engine/mixerdevice/pluxmixerdeckside.h"
#include "sequencer/mixer/engine/mixerdevice/pluxscrubclockside.h"
#include "sequencer/mixer/halyx/phalyxmanager.h"
#include "sequencer/mixer/studio/psolomanager.h"
#include "sequencer/mixer/studio/pstudio.h"
#include "sequencer/model/project/imixerchannel.h"
#include "sequencer/model/time/clocks/tscrubclockprovider.h"
#include "sequencer/model/time/transport/tgtransport.h"
#include "sequencer/ui/commands/gaction.h"
#include "sequencer/ui/commands/gcommandmanager.h"
#include "sequencer/ui/values/uintvalue.h"
#include "sequencer/ui/window/core/idesktopwindows.h"
#include "sequencer/ui/window/core/imainloop.h"
#include "sequencer/ui/window/core/uiclock.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

CMOBJECT_REGISTER(PLUXMixerDevice, PMixerDevice, 0)

namespace {

PLUXMixerDevice* theMixer = nullptr;

FTranslatedString kOverloadAlert = {
    WideLiteralCache::instance()->wideString("CPU Overload/Audio drop out detected."), nullptr};

const OneTimeProcedure mixerDeviceStartUpProcedure(true, &PLUXMixerDevice::startUp, "PLUXMixerDevice", 50);
// Before the process root (level 50 too, registered later) and the device layer go.
const OneTimeProcedure mixerDeviceShutDownProcedure(false, &PLUXMixerDevice::shutDown, "PLUXMixerDevice", 20);

// The lists in the global order: inputs, instrument tracks, audio, instrument channels, ReWire,
// groups, FX, outputs.
constexpr int32 kGlobalOrder[PLUXMixerDevice::kListCount] = {
    PLUXChannel::kKindInput,  PLUXChannel::kKindInstrumentTrack,
    PLUXChannel::kKindAudio,  PLUXChannel::kKindInstrumentChannel,
    PLUXChannel::kKindReWire, PLUXChannel::kKindGroup,
    PLUXChannel::kKindFx,     PLUXChannel::kKindOutput};

MixerClipboard* theClipboard = nullptr;

// Input and output channels made in this process (never reset).
int32 deviceChannelsNumbered = 0;

PLUXMixerDevice::ExportChannelMaker exportChannelMaker = nullptr;
PLUXMixerDevice::ExportChannelMaker downmixExportChannelMaker = nullptr;

FTranslatedString kTitleResetMixer = {WideLiteralCache::instance()->wideString("Reset Mixer"), nullptr};
FTranslatedString kTitleDiskLoad = {WideLiteralCache::instance()->wideString("Disk Load"), nullptr};
FTranslatedString kTitleCpuLoad = {WideLiteralCache::instance()->wideString("CPU Load"), nullptr};
FTranslatedString kTitleDiskOverload = {WideLiteralCache::instance()->wideString("Disk Overload"), nullptr};
FTranslatedString kTitleCpuOverload = {WideLiteralCache::instance()->wideString("CPU Overload"), nullptr};
FTranslatedString kTitleDelayComp = {
    WideLiteralCache::instance()->wideString("Delay Compensation Constrained"), nullptr};
FTranslatedString kTitleListenPos = {WideLiteralCache::instance()->wideString("Listen Send Position"),
                                     nullptr};
FTranslatedString kTitleListenDisplay = {WideLiteralCache::instance()->wideString("Listen Display"), nullptr};
FTranslatedString kTitleRoutingTarget = {WideLiteralCache::instance()->wideString("Routing Target"), nullptr};

// The published values a parameter query counts (the rest answer by tag and key only).
constexpr int32 kCountedParameters = 5;

// The mixer-mode interface of the current mixer, for the registry's class of that id.
FUnknown* createMixerModeInterface() {
    PLUXMixerDevice* mixer = theMixer;
    void* found = nullptr;
    if (!mixer || mixer->queryInterface(IMixerMode::iid, &found) != kResultOk) return nullptr;
    return static_cast<IMixerMode*>(found);
}

const MetaClass mixerModeClass("", &createMixerModeInterface, &IMixerMode::kClassId, nullptr);

bool isRecording() {
    TGTransport* transport = TGTransport::getTransport();
    return transport && transport->isRecording();
}

constexpr char8 kCategoryMixer[] = "Mixer";
constexpr char8 kCategoryAudio[] = "Audio";
// The class of the plug-in editors' controllers.
constexpr char8 kPluginControllerClass[] = "PluxCtrlEffect";
// The engine's load figure is limited to this.
constexpr double kMaxCpuLoad = 1.1;

PLUXMixerDevice::LoadReader cpuLoadReader = nullptr;

// Takes the channel out of one list; false when the list does not hold it.
bool eraseChannel(std::vector<PLUXChannel*>& list, const PMixerChannel* channel) {
    const auto it = std::find(list.begin(), list.end(), channel);
    if (it == list.end()) return false;
    list.erase(it);
    return true;
}

// The six settings-file commands.
bool isFileCommand(const ConstString& name) {
    static constexpr const char8* kFileCommands[] = {
        "File: Save Selected Channels", "File: Load Selected Channels",  "File: Save Instruments",
        "File: Load Instruments",       "File: Save All Mixer Settings", "File: Load All Mixer Settings"};
    for (const char8* command : kFileCommands)
        if (name.compare(ConstString(command), ConstString::kCaseSensitive) == 0) return true;
    return false;
}

} // namespace

// What the process graph asks of the mixer, on the audio thread.
class PLUXMixerDevice::MixerSide : public IEngineMixerSide {
public:
    explicit MixerSide(PLUXMixerDevice* owner) : owner(owner) {}

    void onProcessBlock(int32 samples, double sampleRate) override {
        owner->tickScrubClock(samples, sampleRate);
    }
    void signalProcessingStall() override { owner->signalProcessingStall(); }
    void notifyPinsChanged() override {
        owner->pendingWork.fetch_or(kRebuildDirectMonitoring | kRestartPending, std::memory_order_acq_rel);
    }
    // Main thread, the outermost end of the engine's set-up (a rate or block change): the audio
    // channels take their playback buffer length again.
    void refreshPlaybackBuffers() override { owner->reapplyAudioChannelBuffers(); }
    // The conversion of interleaved audio spreads and sums with it.
    float getPanLawGain() override { return owner->getPanLawGain(); }
    // The disk side's view of the audio channels: it walks them by index up to this count.
    int32 countAudioChannels() override { return owner->countAudioChannels(); }
    IRecordChannel* getRecordChannel(int32 index) override {
        return castToPLUXAudioChannel(owner->getAudioChannel(index));
    }

private:
    PLUXMixerDevice* owner;
};

// The mixer's own interfaces; their references are the mixer's.
class PLUXMixerDevice::InterfacePart final : public IFaderScale, public IMixerMode {
public:
    explicit InterfacePart(PLUXMixerDevice* owner) : owner(owner) {}

    tresult queryInterface(const TUID& iid, void** obj) override { return owner->queryInterface(iid, obj); }
    uint32 addRef() override { return owner->addRef(); }
    uint32 release() override { return owner->release(); }
    double getFaderTopGain() override { return owner->getFaderTopGain(); }
    void setMixerMode(int32 mode) override { owner->setMixerMode(mode); }
    int32 getMixerMode() override { return owner->getMixerMode(); }

private:
    PLUXMixerDevice* owner;
};

tresult PLUXMixerDevice::queryInterface(const TUID& iid, void** obj) {
    if (iid == IFaderScale::iid) {
        addRef();
        *obj = static_cast<IFaderScale*>(interfacePart);
        return kResultOk;
    }
    if (iid == IMixerMode::iid) {
        addRef();
        *obj = static_cast<IMixerMode*>(interfacePart);
        return kResultOk;
    }
    if (iid == IDeviceBusProvider::iid) {
        addRef();
        *obj = getDeviceBusProvider();
        return kResultOk;
    }
    return PMixerDevice::queryInterface(iid, obj);
}

// The mixer's "Channels" node: a channel stored under either naming of the instrument channels
// ("SynthChannel…" or "Synth…") is found under the other as well.
class PLUXMixerDevice::ChannelsNode : public PDeviceNode {
public:
    explicit ChannelsNode(FNode* parent) : PDeviceNode(kChannelsNodeName, nullptr, parent) {}

    FNode* findChild(const char8* name) override {
        if (FNode* found = PDeviceNode::findChild(name)) return found;
        if (!name) return nullptr;
        static constexpr char8 kLong[] = "SynthChannel";
        static constexpr char8 kShort[] = "Synth";
        std::string other;
        if (std::strncmp(name, kLong, sizeof kLong - 1) == 0)
            other = std::string(kShort) + (name + sizeof kLong - 1);
        else if (std::strncmp(name, kShort, sizeof kShort - 1) == 0)
            other = std::string(kLong) + (name + sizeof kShort - 1);
        else
            return nullptr;
        return PDeviceNode::findChild(other.c_str());
    }
};

PLUXMixerDevice::PLUXMixerDevice()
    : PMixerDevice("PLUX Mixer"), resetMixerValue(new UValue), diskLoadMeter(new UIntValue(0, 32767)),
      cpuLoadMeter(new UIntValue(0, 32767)), diskOverload(new UValue), cpuOverload(new UIntValue(0, 1)),
      meterPosition(new UIntValue(0, 3)), delayCompConstrained(new UValue), listenPos(new UValue),
      listenDisplay(new UValue), listenEnable(new UValue), routingTarget(new UValue), meterFast(new UValue),
      meterHold(new UValue), meterHoldMode(new UValue), interfacePart(new InterfacePart(this)) {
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
        // The program's scrub clock follows the engine block by block.
        if (TScrubClockProvider* clock = TScrubClockProvider::processClock()) {
            scrubClockSide = new PluxScrubClockSide(clock);
            setScrubClockProvider(scrubClockSide);
        }
        // The multitrack audio device reaches the mixer through this side.
        installMixerDeckSide(this);
    }
    delayCompConstrained->setValue(0);
    // The splash tells what the start-up waits for while the engine is set up.
    if (theMixer == this) showStartupMessage(String(kStartupStatusText));
    // The first start takes block size and rate from the driver just opened, and ends the
    // suspension the root was made with.
    if (root && theMixer == this) {
        root->beginSetup();
        root->endSetup();
        root->scheduleResume();
    }
    meterPosition->setValue(1);
    listenPos->setValue(1);
    getParameterValue(kTagListenDisplay);
    busy = false;
    // Also sets up direct monitoring for the driver's support.
    restartEngine(false);
    if (theMixer == this) showStartupMessage(String());
    if (IMainLoop* controller = IMainLoop::instance()) controller->addIdleListener(this);
    if (theMixer == this) GCommandManager::instance()->addCommandTarget(this);
}

PLUXMixerDevice::~PLUXMixerDevice() {
    if (IMainLoop* controller = IMainLoop::instance()) controller->removeIdleListener(this);
    if (FMessenger* messenger = FMessenger::instance()) messenger->cancelMessages(this);
    GCommandManager::instance()->removeCommandTarget(this);
    releaseDirectMonitoringRoot();
    // Each channel brackets the release of its engine objects with a suspension of its own. The
    // defaults go first, so that the removals announce no new default from a mixer that goes.
    busy = true;
    defaultInputBus = nullptr;
    defaultOutputBus = nullptr;
    removeAllChannels();
    releaseChannels(exportChannels);
    releaseChannels(downmixExportChannels);
    if (mixerSide) {
        // A block under way may have fetched the side just before the withdrawal and still be
        // calling it: the withdrawal happens while the engine is suspended, so that the side is
        // never freed under a running block.
        PluxProcessRoot* root = PluxProcessRoot::instance();
        if (root) root->suspend();
        installMixerDeckSide(nullptr);
        setEngineMixerSide(nullptr);
        delete mixerSide;
        mixerSide = nullptr;
        setScrubClockProvider(nullptr);
        delete scrubClockSide;
        scrubClockSide = nullptr;
        if (root) root->resume();
    }
    for (UValue* value : {resetMixerValue, static_cast<UValue*>(diskLoadMeter),
                          static_cast<UValue*>(cpuLoadMeter), diskOverload, static_cast<UValue*>(cpuOverload),
                          static_cast<UValue*>(meterPosition), delayCompConstrained, listenPos, listenDisplay,
                          listenEnable, routingTarget, meterFast, meterHold, meterHoldMode}) {
        value->setController(nullptr, value->getTag(), false);
        value->release();
    }
    releaseLookupValues();
    delete interfacePart;
    if (theMixer == this) {
        PDefaultOutputController::releaseInstance();
        theMixer = nullptr;
        MixerClipboard::destroy();
    }
}

PLUXMixerDevice* PLUXMixerDevice::instance() {
    return theMixer;
}

bool PLUXMixerDevice::shutDown() {
    if (theMixer && !theMixer->getParent()) theMixer->release();
    return true;
}

// ---- messages ----

int32 PLUXMixerDevice::handleMessage(FMessage* message) {
    if (!message) return PMixerDevice::handleMessage(message);
    if (message->isMessage(IMainLoop::kIdleMessage)) {
        if (!idlePass()) return 0;
        return PMixerDevice::handleMessage(message);
    }
    if (message->isMessage("Change Selection Channel")) {
        CmObject* object = message->getObject("PLUXChannel");
        if (object && object->isTypeOf("PLUXChannel")) selectChannel(static_cast<PLUXChannel*>(object));
        return 1;
    }
    if (message->isMessage(halyx::kOverloadDetectedMessage) ||
        message->isMessage(halyx::kResyncRequestedMessage)) {
        lightOverloadDisplay(kDriverOverloadPasses);
        return 1;
    }
    if (message->isMessage("CPU Overload")) {
        showOverloadAlert();
        return 1;
    }
    const bool execute = message->isMessage(GAction::kInterpretMessage);
    if (execute || message->isMessage(GAction::kCanInterpretMessage)) {
        CmObject* object = message->getObject(GAction::kActionAttribute);
        if (!object || !object->isTypeOf("GAction")) {
            if (execute) return -1;
            return PMixerDevice::handleMessage(message);
        }
        auto* action = static_cast<GAction*>(object);
        const ConstString category = action->getCategory();
        if (category.compare(ConstString(kCategoryMixer), ConstString::kCaseSensitive) == 0) {
            if (!execute) return isFileCommand(action->getName()) ? 0 : 1;
            return interpretMixerCommand(action->getName());
        }
        if (!execute) return PMixerDevice::handleMessage(message);
        if (category.compare(ConstString(kCategoryAudio), ConstString::kCaseSensitive) != 0) return 0;
        if (action->getName().compare(ConstString(PLUXMixerDevice::kConstrainCommand),
                                      ConstString::kCaseSensitive) != 0)
            return 0;
        if (delayCompConstrained->plugIsEnabled()) {
            toggleValue(delayCompConstrained);
            setDelayCompensationLimit(delayCompConstrained->getValue() > 0, delayThreshold);
        }
        return 1;
    }
    if (message->isMessage("UserPluginPrefetchableChange")) {
        if (message->getInt("countPluginInstances") > 0) {
            if (PluxProcessRoot* root = PluxProcessRoot::instance()) {
                root->suspend();
                root->scheduleResume();
            }
        }
        return 1;
    }
    return PMixerDevice::handleMessage(message);
}

int32 PLUXMixerDevice::interpretMixerCommand(const ConstString& name) {
    auto is = [&](const char8* text) {
        return name.compare(ConstString(text), ConstString::kCaseSensitive) == 0;
    };
    if (is("Meters: Reset")) {
        resetMeters(true, true);
    } else if (is("Meters: Hold Peaks")) {
        toggleValue(meterHold);
    } else if (is("Meters: Hold Forever")) {
        toggleValue(meterHoldMode);
    } else if (is("Meters: Fast Release")) {
        toggleValue(meterFast);
    } else if (is("Meters: Input")) {
        meterPosition->setValue(0);
    } else if (is("Meters: Pre Fader")) {
        meterPosition->setValue(3);
    } else if (is("Meters: Post Fader")) {
        meterPosition->setValue(2);
    } else if (is("Meters: Post Panner")) {
        meterPosition->setValue(1);
    } else if (isFileCommand(name)) {
        // The settings file comes later; until then the file commands are not offered.
        return 0;
    } else if (is("Settings: Next Settings") || is("Settings: Close All")) {
        // Answered as handled; there is nothing to do.
    } else if (is("Windows: Close All Plug-Ins")) {
        closePluginWindows();
    } else if (is("Bypass: Inserts on Main Mix")) {
        toggleDefaultOutputValue("inserts:bypass");
    } else if (is("Bypass: EQs on Main Mix")) {
        toggleDefaultOutputValue("eqs:bypass");
    } else {
        // The track mixer's own commands: handled when it answers 1 (no track mixer yet).
        return 0;
    }
    return 1;
}

void PLUXMixerDevice::toggleValue(UValue* value) {
    if (value) value->setValue(value->getValue() > 0 ? 0 : 1);
}

void PLUXMixerDevice::toggleDefaultOutputValue(const char8* name) {
    PLUXChannel* channel = getDefaultOutputChannel();
    if (!channel) return;
    // By the channel's own value names, which reach into its racks and processors.
    toggleValue(channel->getNamedValue(name));
}

bool PLUXMixerDevice::idlePass() {
    // 1. A default bus whose channel went is found or made again.
    if (defaultOutputMissing) {
        defaultOutputMissing = false;
        getDefaultOutputBus(true);
    }
    if (defaultInputMissing) {
        defaultInputMissing = false;
        getDefaultInputBus(true);
    }
    // 2 .. 4. The engine's resumes, the direct-monitoring rebuild and a pending restart.
    if (PluxProcessRoot* root = PluxProcessRoot::instance()) root->applyPendingResumes();
    const uint32 before =
        pendingWork.fetch_and(~static_cast<uint32>(kRebuildDirectMonitoring), std::memory_order_acq_rel);
    if ((before & kRebuildDirectMonitoring) && directMonitoringRoot) rebuildDirectMonitoring();
    if (pendingWork.load(std::memory_order_acquire) & kRestartPending) restartEngine(false);
    // 5. The channel node follows the channels' order.
    if (isChannelOrderDirty()) updateChannelOrder(false);
    // 6. A reset asked for by the reset question ends the pass.
    if (deferredReset) {
        deferredReset = false;
        resetMixer();
        return false;
    }
    // 7. A requested record-enable recount.
    if (recountPending) recountRecordEnable();
    // 8. Meter hold and the channels' meter passes.
    if (countChannels() > 0) {
        const bool hold = meterHold->getValue() > 0;
        const uint32 now = uiclock::tickCount();
        if (hold && static_cast<int32>(now - holdDeadline) >= 0) {
            holdDeadline = now + static_cast<uint32>(holdTime);
            if (meterHoldMode->getValue() > 0) resetMeters(false, false);
        }
        if (perIdleUpdate > 0) updateMeters(hold);
    }
    // 9 .. 13. The load and overload displays.
    showLoadDisplays();
    return true;
}

void PLUXMixerDevice::showLoadDisplays() {
    double load = cpuLoadReader ? cpuLoadReader() : LoadMeter::getLoad();
    if (!(load >= 0.0)) load = 0.0; // NaN and below 0
    if (load > kMaxCpuLoad) load = kMaxCpuLoad;
    const int32 cpuMax = cpuLoadMeter->getMax();
    cpuLoadMeter->setValue(load > 1.0 ? cpuMax : static_cast<int32>(cpuMax * load));

    if (PluxProcessTimer* timer = PluxProcessTimer::getProcessTimer()) {
        if (timer->takeSyncLost()) lightOverloadDisplay(kSyncLostPasses);
    }
    // The audio thread may set the countdown to 20 meanwhile; its value then wins.
    int32 countdown = overloadCountdown.load(std::memory_order_acquire);
    while (countdown != 0 &&
           !overloadCountdown.compare_exchange_weak(countdown, countdown - 1, std::memory_order_acq_rel)) {
    }
    if (countdown != 0) {
        const int32 left = countdown - 1;
        cpuOverload->setValue(left != 0 ? 1 : 0);
        if (left == kWarningAt && getOverloadWarnings() && isRecording())
            if (FMessenger* messenger = FMessenger::instance())
                messenger->postMessage(this, new FMessage("CPU Overload"), true);
    }

    PluxDeck* deck = PluxDeck::instance();
    const double disk = deck ? deck->getDiskLoad() : 0.0;
    const int32 diskMax = diskLoadMeter->getMax();
    const double shown = diskMax > 0 ? static_cast<double>(diskLoadMeter->getValue()) / diskMax : 0.0;
    const double next = (shown - 0.1 > disk || disk < 0.1) ? shown * 0.75 : disk;
    diskLoadMeter->setValue(static_cast<int32>(next * diskMax));
    const bool diskOverloaded = deck && deck->isDiskOverloaded();
    diskOverload->setValue(diskOverloaded ? diskOverload->getMax() : diskOverload->getMin());
}

void PLUXMixerDevice::lightOverloadDisplay(int32 passes) {
    // A countdown of 10 or more is a fresh overload already shown; it is left as it is.
    int32 countdown = overloadCountdown.load(std::memory_order_acquire);
    while (countdown < 10 &&
           !overloadCountdown.compare_exchange_weak(countdown, passes, std::memory_order_acq_rel)) {
    }
}

void PLUXMixerDevice::showOverloadAlert() {
    if (alertShowing) return;
    alertShowing = true;
    askUser(FTranslatedString::get(kOverloadAlert), AlertKinds::kWarning, nullptr);
    alertShowing = false;
}

void PLUXMixerDevice::closePluginWindows() {
    // A window that does not go at once is not asked again.
    if (IDesktopWindows* windows = IDesktopWindows::instance())
        windows->closeWindowsByControllerClass(kPluginControllerClass, kMaxRemovals);
}

void PLUXMixerDevice::resetMeters(bool levels, bool peak) {
    for (int32 i = 0; PLUXChannel* channel = getChannel(i); ++i) channel->resetMeters(levels, peak);
}

void PLUXMixerDevice::updateMeters(bool hold) {
    for (int32 i = 0; PLUXChannel* channel = getChannel(i); ++i) channel->updateMeters(hold);
}

void PLUXMixerDevice::setCpuLoadReader(LoadReader reader) {
    cpuLoadReader = reader;
}

// ---- the engine ----

void PLUXMixerDevice::signalProcessingStall() noexcept {
    // An OR, never an addition: bit 2 may already be set by a pin change, and an addition would
    // carry into bit 3 and lose the restart.
    pendingWork.fetch_or(kRestartPending, std::memory_order_acq_rel);
    overloadCountdown.store(kDriverOverloadPasses, std::memory_order_release);
}

void PLUXMixerDevice::tickScrubClock(int32 samples, double sampleRate) noexcept {
    if (samples == 0) return;
    if (IScrubClockProvider* clock = scrubClock.load(std::memory_order_acquire))
        clock->tick(samples, sampleRate);
}

// ---- published values ----

int64 PLUXMixerDevice::getParameterInfo(int32 request, int32 tagOrIndex, const char8* name) {
    static const PParameterEntry entries[] = {
        {kTagResetMixer, &parameterMember<PLUXMixerDevice, &PLUXMixerDevice::resetMixerValue>, "resetMixer",
         &kTitleResetMixer, nullptr, false, false},
        {kTagDiskLoadMeter, &parameterMember<PLUXMixerDevice, &PLUXMixerDevice::diskLoadMeter>,
         "diskLoadMeter", &kTitleDiskLoad, nullptr, false, false},
        {kTagCpuLoadMeter, &parameterMember<PLUXMixerDevice, &PLUXMixerDevice::cpuLoadMeter>, "cpuLoadMeter",
         &kTitleCpuLoad, nullptr, false, false},
        {kTagDiskOverload, &parameterMember<PLUXMixerDevice, &PLUXMixerDevice::diskOverload>, "diskOverload",
         &kTitleDiskOverload, nullptr, false, false},
        {kTagCpuOverload, &parameterMember<PLUXMixerDevice, &PLUXMixerDevice::cpuOverload>, "cpuOverload",
         &kTitleCpuOverload, nullptr, false, false},
        {kTagDelayCompConstrained, &parameterMember<PLUXMixerDevice, &PLUXMixerDevice::delayCompConstrained>,
         "delayCompConstrained", &kTitleDelayComp, nullptr, false, false},
        {kTagListenPos, &parameterMember<PLUXMixerDevice, &PLUXMixerDevice::listenPos>, kListenPosName,
         &kTitleListenPos, nullptr, false, false},
        {kTagListenDisplay, &parameterMember<PLUXMixerDevice, &PLUXMixerDevice::listenDisplay>,
         "listenDisplay", &kTitleListenDisplay, nullptr, false, false},
        {kTagRoutingTarget, &parameterMember<PLUXMixerDevice, &PLUXMixerDevice::routingTarget>,
         "routingTarget", &kTitleRoutingTarget, nullptr, false, false},
    };
    static const PParameterTable table{entries, static_cast<int32>(sizeof entries / sizeof entries[0])};
    // The parameter list shows the first rows only; lookups by tag and by key see them all.
    static const PParameterTable counted{entries, kCountedParameters};
    if (request == kParamCount || request == kParamTagAt)
        return queryParameterTable(counted, *this, request, tagOrIndex, name);
    if (const int64 answer = queryParameterTable(table, *this, request, tagOrIndex, name)) return answer;
    return PMixerDevice::getParameterInfo(request, tagOrIndex, name);
}

UValue* PLUXMixerDevice::getParameterValue(int32 tag) {
    if (UValue* value = PMixerDevice::getParameterValue(tag)) return value;
    UValue* value = nullptr;
    switch (tag) {
    case kTagWriteEnable:
    case kTagReadEnable:
        value = getAutomationSwitchValue(tag);
        break;
    case kTagMeterPosition:
        value = meterPosition;
        break;
    case kTagMeterFast:
        value = meterFast;
        break;
    case kTagMeterHold:
        value = meterHold;
        break;
    case kTagMeterHoldMode:
        value = meterHoldMode;
        break;
    default:
        return nullptr;
    }
    if (value) value->setController(this, tag, false);
    return value;
}

// ---- channel lists ----

std::vector<PLUXChannel*>* PLUXMixerDevice::listOfKind(int32 kind) {
    return kind >= 1 && kind <= kListCount ? &channelLists[kind - 1] : nullptr;
}

const std::vector<PLUXChannel*>* PLUXMixerDevice::listOfKind(int32 kind) const {
    return kind >= 1 && kind <= kListCount ? &channelLists[kind - 1] : nullptr;
}

PLUXChannel* PLUXMixerDevice::getChannel(int32 index) {
    if (index < 0) return nullptr;
    for (int32 kind : kGlobalOrder) {
        const std::vector<PLUXChannel*>& list = channelLists[kind - 1];
        const auto size = static_cast<int32>(list.size());
        if (index < size) return list[static_cast<size_t>(index)];
        index -= size;
    }
    return nullptr;
}

int32 PLUXMixerDevice::indexOfChannel(PMixerChannel* channel) {
    if (!channel) return -1;
    int32 base = 0;
    for (int32 kind : kGlobalOrder) {
        const std::vector<PLUXChannel*>& list = channelLists[kind - 1];
        for (size_t i = 0; i < list.size(); ++i)
            if (static_cast<PMixerChannel*>(list[i]) == channel) return base + static_cast<int32>(i);
        base += static_cast<int32>(list.size());
    }
    return -1;
}

PLUXChannel* PLUXMixerDevice::getChannelOfKind(int32 kind, int32 index) const {
    const std::vector<PLUXChannel*>* list = listOfKind(kind);
    if (!list || index < 0 || index >= static_cast<int32>(list->size())) return nullptr;
    return (*list)[static_cast<size_t>(index)];
}

int32 PLUXMixerDevice::countChannelsOfKind(int32 kind) const {
    const std::vector<PLUXChannel*>* list = listOfKind(kind);
    return list ? static_cast<int32>(list->size()) : 0;
}

PLUXChannel* PLUXMixerDevice::getRegisteredChannel(int32 index) const {
    if (index < 0 || index >= static_cast<int32>(registeredChannels.size())) return nullptr;
    PLUXChannel* channel = registeredChannels[static_cast<size_t>(index)];
    return channel && channel->isTypeOf("PLUXChannel", true) ? channel : nullptr;
}

PLUXChannel* PLUXMixerDevice::findChannelByBus(const PluxOpBus* bus, bool inputSide) {
    if (!bus) return nullptr;
    for (int32 i = 0; PLUXChannel* channel = getChannel(i); ++i) {
        const PluxOpBus* own = inputSide ? channel->getInputBusOperator() : channel->getOutputBusOperator();
        if (own && own->includesBus(bus)) return channel;
    }
    return nullptr;
}

PDeviceNode* PLUXMixerDevice::createChannelsNode() {
    return new ChannelsNode(this);
}

namespace {

// Locks or frees the record enable of one audio channel.
void lockRecordEnable(PLUXChannel* channel, bool locked) {
    if (PLUXAudioChannel* audio = castToPLUXAudioChannel(channel)) {
        audio->setRecordEnableLocked(locked);
        return;
    }
    // A channel of the audio kind without the audio channel's recording side: its value alone.
    if (UValue* value = channel ? channel->getValueById(IMixerChannel::kRecordEnableTag) : nullptr)
        value->plugSetEnabled(!locked);
}

} // namespace

bool PLUXMixerDevice::adoptChannel(PLUXChannel* channel) {
    if (!channel) return false;
    const int32 kind = channel->getKind();
    std::vector<PLUXChannel*>* list = listOfKind(kind);
    if (!list || !addChannel(channel, kOrdered)) {
        channel->release();
        return false;
    }
    list->push_back(channel);
    notifyChangedLater(100 + kind);
    channel->setMeterFallRate(static_cast<float>(getNewChannelMeterFall()));
    if (countChannels() == 1) {
        // The only channel: it is selected, and the selection value points at it.
        if (UValue* selected = channel->getSelectedValue()) selected->setValue(1);
        if (UValue* selection = getParameterValue(kTagSelected)) selection->setValue(0);
    }
    channel->clearModified();
    if (PSoloManager* solo = PSoloManager::instance()) solo->addParticipant(channel);
    // A track made during a locked take is held like the others until the unlock.
    if (recordLocked && kind == PLUXChannel::kKindAudio) lockRecordEnable(channel, true);
    return true;
}

bool PLUXMixerDevice::removeChannel(PMixerChannel* channel) {
    if (!channel) return false;
    const bool removed = PMixerDevice::removeChannel(channel);
    for (std::vector<PLUXChannel*>& list : channelLists)
        if (eraseChannel(list, channel)) return true;
    return removed;
}

bool PLUXMixerDevice::takeOutOfList(PLUXChannel* channel) {
    std::vector<PLUXChannel*>* list = listOfKind(channel->getKind());
    return list && eraseChannel(*list, channel);
}

namespace {
PLUXMixerDevice::InstrumentChannelMaker instrumentChannelMaker = nullptr;
} // namespace

PLUXMixerDevice::InstrumentChannelMaker
PLUXMixerDevice::setInstrumentChannelMaker(InstrumentChannelMaker maker) {
    InstrumentChannelMaker previous = instrumentChannelMaker;
    instrumentChannelMaker = maker;
    return previous;
}

PLUXChannel* PLUXMixerDevice::createChannel(int32 channelNumber, int32 kind) {
    PluxProcessRoot* root = PluxProcessRoot::instance();
    if (root) root->suspend();
    // Audio channels; the group, FX and instrument channel classes come later.
    PLUXChannel* channel = nullptr;
    if (kind == PLUXChannel::kKindAudio) {
        char name[32];
        std::snprintf(name, sizeof name, "Audio %d", static_cast<int>(countAudioChannels() + 1));
        const String title(name);
        auto* audio = new PLUXAudioChannel(name, title.text16(), this, channelNumber);
        // The mixer takes the reference (and releases it when it refuses).
        channel = adoptChannel(audio) ? audio : nullptr;
        if (channel) setRecountPending();
    } else if (kind == PLUXChannel::kKindInstrumentChannel && instrumentChannelMaker) {
        PLUXChannel* made = instrumentChannelMaker(this, channelNumber);
        if (made && made->getKind() != PLUXChannel::kKindInstrumentChannel) {
            made->release();
            made = nullptr;
        }
        channel = made && adoptChannel(made) ? made : nullptr;
    }
    if (root) root->scheduleResume();
    return channel;
}

int32 PLUXMixerDevice::takeDeviceChannelNumber(int32 kind) {
    const int32 first = kind == PLUXChannel::kKindOutput ? kFirstOutputNumber : kFirstInputNumber;
    return first + deviceChannelsNumbered++;
}

int32 PLUXMixerDevice::getPanLaw() const {
    return PLUXFaderCurve::getPanLaw();
}

int32 PLUXMixerDevice::getNewChannelMeterFall() const {
    return static_cast<int32>(meterFast->getValue() > 0 ? fastFallback : slowFallback);
}

// ---- export channels ----

void PLUXMixerDevice::setExportChannelMakers(ExportChannelMaker exportMaker,
                                             ExportChannelMaker downmixMaker) {
    exportChannelMaker = exportMaker;
    downmixExportChannelMaker = downmixMaker;
}

PLUXChannel* PLUXMixerDevice::makeExportChannel(ExportChannelMaker maker, std::vector<PLUXChannel*>& list,
                                                int32 firstNumber, const char16* name, int32 arrangement) {
    if (!maker) return nullptr;
    PLUXChannel* channel = maker(name, this, firstNumber + static_cast<int32>(list.size()), arrangement);
    // A channel that could not be made leaves no entry: the walks over the list never meet null.
    if (channel) list.push_back(channel);
    return channel;
}

PLUXChannel* PLUXMixerDevice::createExportChannel(const char16* name) {
    return makeExportChannel(exportChannelMaker, exportChannels, kFirstExportNumber, name, 0);
}

PLUXChannel* PLUXMixerDevice::createDownmixExportChannel(const char16* name, int32 arrangement) {
    return makeExportChannel(downmixExportChannelMaker, downmixExportChannels, kFirstDownmixExportNumber,
                             name, arrangement);
}

PLUXChannel* PLUXMixerDevice::getExportChannel(int32 index) const {
    if (index < 0 || index >= static_cast<int32>(exportChannels.size())) return nullptr;
    return exportChannels[static_cast<size_t>(index)];
}

PLUXChannel* PLUXMixerDevice::getDownmixExportChannel(int32 index) const {
    if (index < 0 || index >= static_cast<int32>(downmixExportChannels.size())) return nullptr;
    return downmixExportChannels[static_cast<size_t>(index)];
}

void PLUXMixerDevice::releaseChannels(std::vector<PLUXChannel*>& list) {
    std::vector<PLUXChannel*> taken;
    taken.swap(list);
    for (PLUXChannel* channel : taken) channel->release();
}

// ---- operations over all channels ----

void PLUXMixerDevice::closeAllEditors() {
    for (int32 i = 0; PLUXChannel* channel = getChannel(i); ++i) channel->closeEditors();
}

bool PLUXMixerDevice::collectFreezeFiles(CmContainer& list) {
    bool added = false;
    for (int32 i = 0; PLUXChannel* channel = getAudioChannel(i); ++i)
        if (channel->collectFreezeFile(list)) added = true;
    return added;
}

// ---- closing ----

bool PLUXMixerDevice::deactivate() {
    PluxProcessRoot* root = PluxProcessRoot::instance();
    if (root) {
        root->suspend();
        root->requestRebuild();
    }
    const bool wasBusy = busy;
    busy = true;
    removeAllChannels();
    busy = wasBusy;
    if (root) root->scheduleResume();
    restartEngine(false);
    for (std::vector<PLUXChannel*>& list : channelLists) list.clear();
    // A closed mixer stays empty: the idle pass makes no new default bus for it.
    defaultInputMissing = false;
    defaultOutputMissing = false;
    PMixerDevice::deactivate();
    return true;
}

// ---- clipboard ----

MixerClipboard* MixerClipboard::instance() {
    return theClipboard;
}

void MixerClipboard::create() {
    if (!theClipboard) theClipboard = new MixerClipboard;
}

void MixerClipboard::destroy() {
    delete theClipboard;
    theClipboard = nullptr;
}

void MixerClipboard::set(int32 newKind, CmObject* newContent) {
    // The caller hands its reference over; the one held so far goes first.
    CmObject* old = content;
    content = nullptr;
    if (old) old->release();
    kind = newKind;
    content = newContent;
}

void MixerClipboard::clear() {
    kind = kEmpty;
    if (CmObject* old = content) {
        content = nullptr;
        old->release();
    }
}

void PLUXMixerDevice::setRecordLock(bool locked) {
    recordLocked = locked;
    for (int32 i = 0, n = countAudioChannels(); i < n; i++) lockRecordEnable(getAudioChannel(i), locked);
    // "allRecordEnable" is greyed at once while locked, and opens again at the unlock.
    recountRecordEnable();
}
