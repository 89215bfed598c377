/*
 * Wraps one plug-in as a mixer device and keeps its processor, edit controller, two connection
 * proxies and engine operator in step. Loading runs through instantiate, which brings up the
 * processor first, then the controller, the operator, the parameter tree, the values and the MIDI
 * ports; releasePlugin takes the same parts down again. Idle messages from the main loop drive
 * activity, parameter changes, queued proxy messages and requested reloads. Copies of a device
 * share the plug-in objects by reference, and the operator's block device decides which device may
 * tear the shared side down.
 */
#include "sequencer/plugins/device/pluxctrlinternaleffect.h"

#include "sequencer/audio/graph/operators/pluxopeffect.h"
#include "sequencer/audio/graph/tree/pluxprocessroot.h"
#include "sequencer/audio/graph/tree/pluxprocessunit.h"
#include "sequencer/audio/streams/aspeakerarrangement.h"
#include "sequencer/base/objects/cmdelegatingunknown.h"
#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/objects/onetimeprocedure.h"
#include "sequencer/base/strings/ftranslatedstring.h"
#include "sequencer/foundation/files/fnpath.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/foundation/modules/fcomponentregistry.h"
#include "sequencer/foundation/streams/fmemorystream.h"
#include "sequencer/mixer/devices/pdeviceeditstep.h"
#include "sequencer/mixer/devices/pdeviceparameters.h"
#include "sequencer/mixer/engine/mixerdevice/pluxmixerdevice.h"
#include "sequencer/mixer/ports/pportregistry.h"
#include "sequencer/mixer/resumeenginelater.h"
#include "sequencer/plugins/device/pluxmidiports.h"
#include "sequencer/plugins/device/pluxparamvalue.h"
#include "sequencer/plugins/device/pluxunitnode.h"
#include "sequencer/plugins/host/pluxaudiocomponent.h"
#include "sequencer/plugins/host/pluxblockprocessor.h"
#include "sequencer/plugins/host/pluxcomponenthandler.h"
#include "sequencer/plugins/host/pluxeditcontroller.h"
#include "sequencer/plugins/host/plx3connectionproxy.h"
#include "sequencer/ui/commands/gcommand.h"
#include "sequencer/ui/commands/gcommandmanager.h"
#include "sequencer/ui/values/menus/umenu.h"
#include "sequencer/ui/values/menus/umenuvalue.h"
#include "sequencer/ui/values/ustringlistvalue.h"
#include "sequencer/ui/values/ustringvalue.h"
#include "sequencer/ui/values/uvalue.h"
#include "sequencer/ui/values/uvalueproxy.h"
#include "sequencer/ui/window/core/imainloop.h"

#include <cstring>

CMOBJECT_REGISTER(PluxCtrlInternalEffect, PluxCtrlEffect, 0)

namespace {

// The registry's creator for plug-in objects: a new device over a new processor holder. The
// registry keeps (and later releases) the holder it hands in; the processor holder adds a
// reference of its own.
FUnknown* createDeviceForPlugin(CmDelegatingUnknown* holder, FComponentDescription* description, FObject*) {
    if (!holder) return nullptr;
    // The device constructor stores this pointer without adding a reference, so the device takes
    // over the one made here and gives it up in releasePlugin. Nothing is initialized yet; that
    // waits for instantiate.
    auto* processor = new PluxAudioComponent(static_cast<FObject*>(holder), description);
    return static_cast<FObject*>(new PluxCtrlInternalEffect(processor));
}

// Pairs the adding of the category wrapper with its removal, so repeated calls of registerClass or
// unregisterCreator do not add or remove it twice.
bool creatorRegistered = false;

bool registerControllerDevice() {
    return PluxCtrlInternalEffect::registerClass();
}

const OneTimeProcedure controllerDeviceProcedure(true, &registerControllerDevice,
                                                 PluxCtrlInternalEffect::kRegistrationProcedure, 50);

// The static table in getParameterInfo keeps the addresses of these two titles, so they have to
// live as long as the program.
FTranslatedString midiActivityTitle = {PluxCtrlInternalEffect::kMidiActivityTitle, nullptr};
FTranslatedString sideChainTitle = {PluxCtrlInternalEffect::kSideChainTitle, nullptr};

// Both texts are copied and widened first, so narrow and wide strings can be compared. It is a
// plain substring search without regard to separators: "Fx|Reverb" holds "Reverb".
bool containsText(const String& text, const char8* part) {
    String wide(part);
    wide.toWideString();
    String haystack(text);
    haystack.toWideString();
    return haystack.contains(ConstString(wide.text16()));
}

// Suspends the engine for a change of a processor; the resume follows when the scope ends.
// Holds the main loop's idle steps back for the scope, restoring the previous state.
class IdleSuspension {
public:
    IdleSuspension() : loop(IMainLoop::instance()) {
        if (loop) previous = loop->suspendIdle(true);
    }
    // Restoring the earlier state instead of passing false makes nesting work: an inner scope that
    // found idle steps already suspended leaves them suspended for the outer one.
    ~IdleSuspension() {
        if (loop) loop->suspendIdle(previous);
    }
    IdleSuspension(const IdleSuspension&) = delete;
    IdleSuspension& operator=(const IdleSuspension&) = delete;

private:
    IMainLoop* loop;
    bool previous = false;
};

} // namespace

bool PluxCtrlInternalEffect::registerClass() {
    if (!creatorRegistered) {
        FComponentRegistry::addCategoryWrapper(kPluginCategory, &createDeviceForPlugin);
        creatorRegistered = true;
    }
    // This stands outside the guard above, so a call made while there is no command manager still
    // registers the creator, and a later call can add the commands.
    if (GCommandManager* commands = GCommandManager::instance()) {
        commands->registerCommand(kEditCategory, kToggleABCommand);
        commands->registerCommand(kEditCategory, kCopyABCommand);
        commands->registerCommand(kEditCategory, kResetCommand);
    }
    return true;
}

void PluxCtrlInternalEffect::unregisterCreator() {
    if (!creatorRegistered) return;
    FComponentRegistry::removeCategoryWrapper(kPluginCategory, &createDeviceForPlugin);
    creatorRegistered = false;
}

//------------------------------------------------------------------------------------------------
// Construction

PluxCtrlInternalEffect::PluxCtrlInternalEffect(PluxAudioComponent* processor)
    : processor(processor), componentHandler(new PluxComponentHandler(this)), midiActivityValue(new UValue),
      sideChainValue(new UValue), audioConnectedValue(new UValue) {
    setStateFlag(kStateNoMidiChanges, true);
    // The device becomes the controller of these values under their tags, the same tags that
    // getParameterInfo lists. The destructor cuts the link again.
    midiActivityValue->setController(this, kMidiActivityTag, false);
    sideChainValue->setController(this, kSideChainTag, false);
    // A device made by the registry's creator stands for a processor that is not yet audible.
    audioConnectedValue->setValue(0);
}

// Delegates with a null processor, then puts the audio connection value into the state
// createEngineOperator would give it: 1 and disabled. isAudioConnected therefore answers true from
// the start for a device made this way.
PluxCtrlInternalEffect::PluxCtrlInternalEffect() : PluxCtrlInternalEffect(nullptr) {
    audioConnectedValue->setValue(1);
    audioConnectedValue->plugSetEnabled(false);
    sideChainValue->setValue(0);
}

// The values and the component handler are new objects, because they point back to their own
// device. The initializer list leaves out instanceCounted and idleRegistered, since the catalogue
// entry and the idle listener belong to the original. While there is a shared operator whose block
// device is the original, ownsPluginSide answers false here.
PluxCtrlInternalEffect::PluxCtrlInternalEffect(const PluxCtrlInternalEffect& other)
    : PluxCtrlEffect(other), componentRegistry(other.componentRegistry), ownCatalogue(other.ownCatalogue),
      processor(other.processor), engineOperator(other.engineOperator), processorProxy(other.processorProxy),
      controllerProxy(other.controllerProxy), componentHandler(new PluxComponentHandler(this)),
      valueContainer(other.valueContainer), midiActivityValue(new UValue), sideChainValue(new UValue),
      audioConnectedValue(new UValue), lastActivityTick(other.lastActivityTick), editorRect(other.editorRect),
      lastMixerStamp(other.lastMixerStamp), bypassTag(other.bypassTag), undoMode(other.undoMode),
      ioMode(other.ioMode) {
    // The copy holds the same plug-in objects with references of its own and never tears down
    // the connection, the handler or the operator binding its original made.
    for (FObject* shared :
         std::initializer_list<FObject*>{processor, engineOperator, processorProxy, controllerProxy})
        if (shared) shared->addRef();
    setStateFlag(kStateNoMidiChanges, true);
    midiActivityValue->setController(this, kMidiActivityTag, false);
    sideChainValue->setController(this, kSideChainTag, false);
    sideChainValue->setValue(other.sideChainValue->getValue());
    audioConnectedValue->setValue(other.audioConnectedValue->getValue());
    audioConnectedValue->plugSetEnabled(other.audioConnectedValue->plugIsEnabled());
}

// The order matters. releasePlugin asks ownsPluginSide, which answers true when there is no
// operator; if a copy let go of the operator first, it would take itself for the owner and
// disconnect the plug-in its original still uses. The component handler also has to outlive
// releasePlugin, which withdraws it from the controller.
PluxCtrlInternalEffect::~PluxCtrlInternalEffect() {
    dropEditorRequest();
    releasePlugin();
    releaseEngineOperator();
    releaseInterfaceMap();
    // Detached before the release, because release gives up just this device's reference and the
    // object may live on with another holder.
    componentHandler->detach();
    componentHandler->release();
    componentHandler = nullptr;
    for (UValue* value : {midiActivityValue, sideChainValue, audioConnectedValue}) {
        // A value that someone else still references would otherwise keep a pointer to a deleted
        // controller.
        value->setController(nullptr, value->getTag(), false);
        value->release();
    }
    if (programNameValue) programNameValue->release();
    if (bypassProvider) bypassProvider->release();
    if (inputArrangementProxy) inputArrangementProxy->release();
}

FComponentRegistry& PluxCtrlInternalEffect::getComponentRegistry() const {
    return componentRegistry ? *componentRegistry : FComponentRegistry::instance();
}

// A catalogue given to this device comes before the shared one. The result can be null, so callers
// test it before use.
PluxPlugInfoManager* PluxCtrlInternalEffect::catalogue() const {
    return ownCatalogue ? ownCatalogue : PluxPlugInfoManager::instance();
}

UStringValue* PluxCtrlInternalEffect::getProgramNameValue() {
    // Made on first request and kept until the destructor releases it, so views can bind to it
    // before a plug-in is loaded. The caller gets the pointer without a reference of its own.
    if (!programNameValue) programNameValue = new UStringValue;
    return programNameValue;
}

//------------------------------------------------------------------------------------------------
// Identity and values

tresult PluxCtrlInternalEffect::queryInterface(const TUID& iid, void** obj) {
    if (!obj) return kInvalidArgument;
    FUnknown* part = nullptr;
    if (iid == IPluxComponentHandler::iid)
        part = static_cast<IPluxComponentHandler*>(&handlerPart);
    else if (iid == IPluxComponentHandler2::iid)
        part = static_cast<IPluxComponentHandler2*>(&handlerPart);
    else if (iid == IPluxUnitHandler::iid)
        part = static_cast<IPluxUnitHandler*>(&handlerPart);
    else if (iid == IPluxHostNoOperation::iid)
        part = static_cast<IPluxHostNoOperation*>(&hostPart);
    else if (iid == IPluxEditorRequest::iid)
        part = static_cast<IPluxEditorRequest*>(&hostPart);
    else if (iid == IPluxUndoHost::iid)
        part = static_cast<IPluxUndoHost*>(&hostPart);
    else
        part = menusPartFor(iid);
    // The parts are members of this device and have no lifetime of their own, so the reference is
    // counted on the device itself.
    if (part) {
        addRef();
        *obj = part;
        return kResultOk;
    }
    // Delegates come after the device's own parts and before the base class. The first entry with
    // a matching id and an object settles the answer, even if its own queryInterface fails, and
    // the reference is counted by that object.
    for (const InterfaceEntry& entry : interfaceMap)
        if (entry.iid == FUID(iid) && entry.object) return entry.object->queryInterface(iid, obj);
    return PluxCtrlEffect::queryInterface(iid, obj);
}

int64 PluxCtrlInternalEffect::getParameterInfo(int32 request, int32 tagOrIndex, const char8* name) {
    static const PParameterEntry entries[] = {
        {kMidiActivityTag,
         &parameterMember<PluxCtrlInternalEffect, &PluxCtrlInternalEffect::midiActivityValue>,
         kMidiActivityName, &midiActivityTitle, nullptr, false, false},
        {kSideChainTag, &parameterMember<PluxCtrlInternalEffect, &PluxCtrlInternalEffect::sideChainValue>,
         kSideChainName, &sideChainTitle, nullptr, false, false},
    };
    static const PParameterTable table{entries, int32(sizeof(entries) / sizeof(entries[0]))};
    if (request == kParamCount) return table.count;
    if (request == kParamTagAt) {
        if (tagOrIndex >= 0 && tagOrIndex < table.count) return table.entries[tagOrIndex].tag;
        // Indexes past the table continue in the base class, shifted to start at zero there: with
        // the two entries above, index 2 becomes index 0 of the base.
        return PluxCtrlEffect::getParameterInfo(request, tagOrIndex - table.count, name);
    }
    // Zero means that the table has no answer, so the request goes on to the base class; a table
    // answer that happens to be zero is treated the same way.
    if (const int64 answer = queryParameterTable(table, *this, request, tagOrIndex, name)) return answer;
    return PluxCtrlEffect::getParameterInfo(request, tagOrIndex, name);
}

int32 PluxCtrlInternalEffect::handleMessage(FMessage* message) {
    // Idle is handled here and ends the matter. Other messages are offered to the command handling
    // first, and reach the base class when that does not take them.
    if (message && message->isMessage(IMainLoop::kIdleMessage)) {
        idle();
        return 1;
    }
    int32 answer = 0;
    if (handleCommandMessage(message, answer)) return answer;
    return PluxCtrlEffect::handleMessage(message);
}

void PluxCtrlInternalEffect::queueValue(UValue* value, int32 ignored) {
    PluxCtrlEffect::queueValue(value, ignored);
    // A run of changes before the next flush asks for it once, because a pending request
    // suppresses further ones. A copy that does not own the plug-in side queues its value but
    // leaves the operator alone.
    if (engineOperator && ownsPluginSide() && !engineOperator->isFlushPending())
        engineOperator->requestFlush();
}

bool PluxCtrlInternalEffect::isAudioConnected() {
    return audioConnectedValue->getValue() > 0;
}

// The reload comes last because it can replace the controller and the proxies that the steps
// before it use.
void PluxCtrlInternalEffect::idle() {
    idleActivity();
    idleParameters();
    for (PLX3ConnectionProxy* proxy : {processorProxy, controllerProxy})
        if (proxy) proxy->deliverQueued();
    if (!isReloadRequested()) return;
    // Read before the reload, because releasing a plug-in closes its editor and the answer would
    // be lost.
    const bool editorWasOpen = getEditValue()->getValue() > 0;
    // After a failed attempt the request flag stays set, so the next idle step tries again.
    if (!reloadPlugin()) return;
    setStateFlag(kStateReloadRequested, false);
    if (editorWasOpen) openEditorRequest();
}

bool PluxCtrlInternalEffect::reloadPlugin() {
    // A plug-in whose state cannot be kept stays loaded and the request stays.
    if (!processor || !unload()) return false;
    reload();
    return true;
}

void PluxCtrlInternalEffect::registerIdle(bool on) {
    // Repeated calls with the same value do nothing, so the listener is not added twice. Without a
    // main loop idleRegistered keeps its old value, and a later call can still do the work.
    if (on == idleRegistered) return;
    IMainLoop* loop = IMainLoop::instance();
    if (!loop) return;
    if (on)
        loop->addIdleListener(this);
    else
        loop->removeIdleListener(this);
    idleRegistered = on;
}

void PluxCtrlInternalEffect::attachGlobalDelegate(const FUID& delegateId, FUnknown* delegate) {
    if (!delegate) return;
    // The first delegate for an id wins; a second one is ignored and gets no reference. Accepted
    // delegates are held until releaseInterfaceMap.
    for (const InterfaceEntry& entry : interfaceMap)
        if (entry.iid == delegateId) return;
    delegate->addRef();
    interfaceMap.push_back({delegateId, delegate});
}

void PluxCtrlInternalEffect::releaseInterfaceMap() {
    for (InterfaceEntry& entry : interfaceMap)
        if (entry.object) entry.object->release();
    interfaceMap.clear();
}

//------------------------------------------------------------------------------------------------
// Instantiation

bool PluxCtrlInternalEffect::instantiateExistingProcessor(int32 mode) {
    if (!processor) return false;
    // The device's own processor is passed as the existing one, so instantiate initializes it in
    // place instead of making a second, and takes no extra reference.
    return instantiate(processor->getClassDescription(), nullptr, processor, mode);
}

bool PluxCtrlInternalEffect::instantiate(FComponentDescription* description, const char8* name,
                                         PluxAudioComponent* existing, int32 mode) {
    if (!description && existing) description = existing->getClassDescription();
    if (!description) return false;
    // Loaded already; a class id without a processor (left by a state) loads it.
    if (processor && getClassID().isValid() && getClassID() == description->getClassID()) return true;

    // Scopes end in reverse order on every return below: idle steps come back first, then the
    // engine resumes, and the deferred plug-in information is let go last.
    PlugInfoDeferScope batch;
    EngineChangeScope engine;
    if (processor && existing != processor) releasePlugin();
    IdleSuspension idleHeld;

    FComponentRegistry& registry = getComponentRegistry();
    // Three cases: a new processor from the caller gets a reference for this device, no processor
    // at all means making one by class id, and the processor already held stays as it is with the
    // reference it has.
    if (existing && existing != processor) {
        existing->addRef();
        processor = existing;
    } else if (!existing) {
        processor = PluxAudioComponent::createByClassID(description->getClassID(), &registry);
    }
    if (!processor) return false;
    // The mode is handed over before initialize. It is skipped for kNoIoMode and for a holder that
    // has no component yet.
    if (mode != kNoIoMode && processor->getComponent()) processor->getComponent()->setMode(mode);
    if (!processor->initialize()) {
        processor->release();
        processor = nullptr;
        return false;
    }
    String pluginName(processor->getName());
    pluginName.toWideString();
    // Set this early, because createEngineOperator names the operator after the title and
    // midiPortTitle starts with it.
    setTitle(pluginName.text16());

    // The edit controller: the processor itself, a separate class, or none at all.
    PluxEditController* holder = nullptr;
    // queryPlugin hands out a reference, which is given back once createShared has wrapped the
    // interface. If the processor offers no controller interface, its controller class id is
    // tried; without a valid id the plug-in runs with no controller, whereas a valid id that
    // cannot be created or initialized fails the whole load.
    if (auto* own = processor->queryPlugin<IPluxEditController>()) {
        holder = PluxEditController::createShared(own, description);
        own->release();
    } else {
        FUID controllerId;
        if (processor->getControllerClassID(controllerId) && controllerId.isValid()) {
            holder = PluxEditController::createForClassID(controllerId, &registry);
            if (!holder || !holder->initialize()) {
                if (holder) holder->release();
                // A processor given by the caller stays the caller's; one made here goes.
                processor->release();
                processor = nullptr;
                return false;
            }
        }
    }
    // Also called with null, so that a plug-in without a controller does not keep an earlier one.
    // The reference from the creation is given up right after.
    setEditController(holder);
    if (holder) holder->release();

    if (PluxEditController* controller = getEditController()) {
        setStateFlag(kStateWrapped, controller->offersLegacyPrograms());
        // The handler is in place before the connection and the state transfer, so callbacks that
        // the controller makes during either have a receiver.
        controller->setComponentHandler(componentHandler);
        IPluxConnectionPoint* processorPoint = processor->getConnectionPoint();
        IPluxConnectionPoint* controllerPoint = controller->getConnectionPoint();
        // A processor that is its own controller talks to itself without the host between.
        if (processorPoint && controllerPoint && !controller->isShared()) {
            const bool passThrough = PLX3ConnectionProxy::wantsPassThrough(description->sdkVersion.text8());
            processorProxy = new PLX3ConnectionProxy(processorPoint, passThrough);
            // The second proxy is made only if the first direction connects. A processor proxy can
            // therefore exist alone, which is why releasePlugin tests both before it disconnects.
            if (processorProxy->connect(controllerPoint) == kResultOk) {
                controllerProxy = new PLX3ConnectionProxy(controllerPoint, passThrough);
                controllerProxy->connect(processorPoint);
            }
        }
        auto* state = new FMemoryStream;
        // The controller starts from the processor's current state, so that both show the same
        // values. Writing leaves the stream at its end, hence the rewind; if the processor gives
        // no state, the controller keeps its own defaults.
        if (processor->getState(state)) {
            state->rewind();
            controller->setComponentState(state);
        }
        state->release();
    }
    setStateFlag(kStateOptionalFeature, processor->supportsOptionalFeature());

    createEngineOperator();
    // This reads the wrapped flag, which was set from the controller above, so it cannot move
    // ahead of the controller setup.
    if (engineOperator)
        engineOperator->setFlag(PluxOpEffect::kDeactivateOnReconfigure, isOlderFormatWrapped());

    setClassID(description->getClassID());
    // This can be null for a class the registry does not know. The plug-in then counts as no
    // instrument, and the state flag for "Missing" stays unchanged.
    FComponentDescription* known = registry.findComponent(getClassID());

    const bool hasEventBusses = processor->getBusCount(Plux::kEvent, Plux::kInput) > 0 ||
                                processor->getBusCount(Plux::kEvent, Plux::kOutput) > 0;
    PluxPlugInfoManager* plugInfos = catalogue();
    if (name && *name) {
        setName(name);
        if (hasEventBusses && countInputs(PluxMidiInput::kPortType) == 0 &&
            countOutputs(PluxMidiOutput::kPortType) == 0)
            if (PPortRegistry* ports = PPortRegistry::peekInstance()) {
                // A device with event busses but no MIDI ports yet needs a name that the port
                // registry does not hold. Zeros are added until it is free: "Synth" becomes
                // "Synth0", then "Synth00".
                String unique(getName());
                while (ports->isDeviceNameInUse(unique.text8())) unique.append("0");
                setName(unique.text8());
            }
    } else {
        // Room for 32 hexadecimal digits and the terminating zero.
        char8 idText[33] = {};
        getClassID().toString(idText);
        String text(idText);
        if (plugInfos) {
            String count;
            // The suffix adds loaded and unloaded instances: with two loaded and one unloaded the
            // name ends in "-3". The count is taken before addInstance below, so this load is not
            // yet added to it.
            count.printf("-%d", plugInfos->countCreatedInstances(description) +
                                    plugInfos->countCreatedUnloadedInstances(description));
            text.append(count);
        }
        setName(text.text8());
    }

    if (getRootUnit()) releaseParameterTree();
    buildParameterTree();
    // Views bound to "bypass" follow the new bypass parameter.
    if (bypassProvider) getBypassProvider();
    fillValueContainer();

    const bool instrument = known && containsText(known->subCategories, "Instrument");
    createMidiInputs(instrument);
    createMidiOutputs();
    registerIdle(true);
    if (known) setStateFlag(kStateMissing, containsText(known->subCategories, "Missing"));
    if (plugInfos) {
        plugInfos->addInstance(description, this);
        // Remembers that the catalogue has counted this device, so that releasePlugin takes back
        // exactly one instance and a device that was not counted takes back none.
        instanceCounted = true;
    }
    ioMode = mode;
    // Comes last, when the controller, operator, parameters and ports are all in place.
    setProcessorAttached(true);
    return true;
}

bool PluxCtrlInternalEffect::isOlderFormatWrapped() const {
    return (getStateFlags() & kStateWrapped) != 0;
}

void PluxCtrlInternalEffect::fillValueContainer() {
    // Each load builds the values afresh; without this a second load would add them beside those
    // of the previous plug-in.
    valueContainer.removeAllValues();
    valueContainer.addBoolValue(this, kPresetSaveBrowserTag, kPresetSaveBrowserName);
    valueContainer.addBoolValue(this, kPresetLoadBrowserTag, kPresetLoadBrowserName);
    valueContainer.addBoolValue(this, kABToggleTag, kABToggleName);
    valueContainer.addBoolValue(this, kABCopyTag, kABCopyName);
    // Without a unit menu the container simply has no unit value. The menu value keeps the menu
    // for itself, so the reference from building it is released at once.
    if (UMenu* unitMenu = buildUnitMenu(getRootUnit())) {
        // The choice is the unit id: the entries' tags.
        auto* units = new UMenuValue(unitMenu, UMenuValue::kTagMode);
        unitMenu->release();
        if (valueContainer.addValue(units, this, kSelectedUnitTag, kSelectedUnitName))
            units->setFlag(UValue::kFlag4000, true);
    }
    getProgramNameValue();
    IMainLoop* loop = IMainLoop::instance();
    fillFileMenu(valueContainer.addStringListValue(this, kFileMenuTag, kFileMenuName),
                 loop ? loop->getModifiers() : 0);
}

bool PluxCtrlInternalEffect::releasePlugin() {
    // The earlier state is kept and put back at the end, so a release that runs inside another one
    // does not clear the mark too soon.
    const bool saved = isPluginReleaseInProgress();
    setPluginReleaseInProgress(true);
    EngineChangeScope engine;
    setStateFlag(kStateMissing, false);
    // Idle steps stop and the editor closes before anything is taken apart, since both work with
    // the controller and the proxies released below.
    registerIdle(false);
    closeEditor();
    const bool ownsConnection = ownsPluginSide();
    // The operator lets go of its block processor before the processor itself is released. A copy
    // skips this, because the operator then still serves the original.
    if (engineOperator && ownsConnection) attachOperatorProcessor(engineOperator, nullptr);
    setProcessorAttached(false);
    // Listeners hear of the release while the controller and the processor still exist, so they
    // can let go of what they hold.
    notifyChanged(kChangeBeforeRelease);

    unbindMidiInputs();
    if (PluxEditController* controller = getEditController()) {
        if (ownsConnection) {
            // Each proxy is disconnected from the far side it was connected to: the processor's
            // from the controller and the controller's from the processor. This needs both ends
            // alive, so it comes before either is released.
            if (processorProxy && controllerProxy && processor && processor->getConnectionPoint() &&
                controller->getConnectionPoint()) {
                processorProxy->disconnect(controller->getConnectionPoint());
                controllerProxy->disconnect(processor->getConnectionPoint());
            }
            controller->setComponentHandler(nullptr);
        }
        setEditController(nullptr);
    }
    for (PLX3ConnectionProxy** proxy : {&processorProxy, &controllerProxy})
        if (*proxy) {
            (*proxy)->release();
            *proxy = nullptr;
        }
    if (processor) {
        // The catalogue is told by class description, which is read from the processor, so this
        // has to happen before the processor is released.
        if (instanceCounted)
            if (PluxPlugInfoManager* plugInfos = catalogue())
                plugInfos->removeInstance(processor->getClassDescription());
        instanceCounted = false;
        processor->release();
        processor = nullptr;
    }
    setClassID(FUID());
    valueContainer.removeAllValues();
    // When the device counts as unloaded, its ports and their connections stay, so they survive
    // until the plug-in returns. createMidiInputs and createMidiOutputs follow the same rule and
    // make no new ports in that state.
    if (!isUnloaded()) {
        disconnectAllPorts();
        removePorts();
    }
    // The tree mirrors the released controller; the realtime lists go with it.
    releaseParameterTree();
    if (bypassProvider) getBypassProvider();
    setPluginReleaseInProgress(saved);
    return true;
}

bool PluxCtrlInternalEffect::ownsPluginSide() const {
    // The device entered as the operator's block device is the owner. Without an operator nobody
    // else can be it, so the answer is true.
    return !engineOperator || engineOperator->getBlockDevice() == static_cast<const IPluxBlockDevice*>(this);
}

void PluxCtrlInternalEffect::unbindMidiInputs() {
    for (int32 i = 0; i < countInputs(PluxMidiInput::kPortType); ++i) {
        PPort* port = getInput(i, PluxMidiInput::kPortType);
        // The type is tested before the cast. The bus index is passed back unchanged, so the port
        // loses its controller but still knows its bus.
        if (port && port->isTypeOf("PluxMidiInput", true))
            static_cast<PluxMidiInput*>(port)->bindController(
                nullptr, static_cast<PluxMidiInput*>(port)->getBusIndex());
    }
}

void PluxCtrlInternalEffect::removePorts() {
    forgetMidiInputs();
    forgetMidiOutputs();
    while (PPort* port = getInput(0)) removeInput(port);
    // Outputs are walked from the end, because a removal moves the later ones down and a forward
    // walk would skip some. Outputs of other types stay, while the loop above empties the inputs
    // completely.
    for (int32 i = countOutputs() - 1; i >= 0; --i) {
        PPort* port = getOutput(i);
        if (port && port->isType(PluxMidiOutput::kPortType)) removeOutput(port);
    }
}

double PluxCtrlInternalEffect::getEngineSampleRate() const {
    return engineOperator ? engineOperator->getSampleRate() : 0.;
}

void PluxCtrlInternalEffect::releaseEngineOperator() {
    if (!engineOperator) return;
    // The owner takes out the processor and its own back pointer with the engine suspended. A copy
    // just drops its reference and leaves the operator running.
    if (engineOperator->getBlockDevice() == static_cast<IPluxBlockDevice*>(this)) {
        EngineChangeScope engine;
        attachOperatorProcessor(engineOperator, nullptr);
        engineOperator->setBlockDevice(nullptr);
    }
    engineOperator->release();
    engineOperator = nullptr;
}

//------------------------------------------------------------------------------------------------
// Ports

int32 PluxCtrlInternalEffect::createMidiInputs(bool instrument) {
    if (!processor) return 0;
    // Cleared first and set again when a port is made, so a plug-in that no longer has event
    // inputs does not keep the flag.
    setStateFlag(kStateMidiInputs, false);
    const int32 count = processor->getBusCount(Plux::kEvent, Plux::kInput);
    for (int32 i = 0; i < count; ++i) {
        Plux::BusInfo info{};
        if (!processor->getBusInfo(Plux::kEvent, Plux::kInput, i, info)) continue;
        if (!isUnloaded()) {
            PluxMidiInput* port =
                makeMidiInputPort(i, count, instrument, pluginText(info.name), info.channelCount);
            addInput(port, true);
            setStateFlag(kStateMidiInputs, true);
            port->bindController(getEditController(), i);
        }
        // The bus is activated even when the device is unloaded and no port was made for it. A bus
        // whose information cannot be read gets neither a port nor an activation, yet it still
        // counts in the returned number.
        processor->activateBus(Plux::kEvent, Plux::kInput, i, true);
    }
    refreshMidiInputs();
    return count;
}

int32 PluxCtrlInternalEffect::createMidiOutputs() {
    if (!processor) return 0;
    const int32 count = processor->getBusCount(Plux::kEvent, Plux::kOutput);
    for (int32 i = 0; i < count; ++i) {
        Plux::BusInfo info{};
        if (!processor->getBusInfo(Plux::kEvent, Plux::kOutput, i, info)) continue;
        if (!isUnloaded())
            addOutput(makeMidiOutputPort(i, count, pluginText(info.name), info.channelCount), true);
        processor->activateBus(Plux::kEvent, Plux::kOutput, i, true);
    }
    refreshMidiOutputs();
    return count;
}

String PluxCtrlInternalEffect::pluginText(const char16* text) {
    // The name is a field of 128 characters. The text ends at the first zero; if there is none,
    // the first 127 characters are taken, so nothing is read beyond the field.
    const char16* end = std::char_traits<char16>::find(text, 128, u'\0');
    return String(text, static_cast<int32>(end ? end - text : 127));
}

// A bus name wins over a number, and a single unnamed bus gets neither. For a device titled
// "Piano", a bus called "Pads" gives "Piano - Pads", the second of two unnamed busses gives "Piano
// - 2", and a lone unnamed bus gives "Piano".
String PluxCtrlInternalEffect::midiPortTitle(int32 index, int32 count, const String& busName) {
    String title(getTitle());
    title.toWideString();
    if (!busName.isEmpty()) {
        String bus(busName);
        bus.toWideString();
        title.append(u" - ");
        title.append(bus);
    } else if (count > 1) {
        String number;
        number.printf(u" - %d", index + 1);
        title.append(number);
    }
    return title;
}

PluxMidiInput* PluxCtrlInternalEffect::makeMidiInputPort(int32 index, int32 count, bool instrument,
                                                         const String& busName, int32 channelCount) {
    String name;
    // The port name counts from one, while the port itself is given the bus index, which counts
    // from zero.
    name.printf(kMidiInputNameFormat, index + 1);
    auto* port = new PluxMidiInput(this, name.text8(), index, channelCount);
    port->setOn(true);
    port->setInstrumentMarker(!instrument);
    port->setTitle(midiPortTitle(index, count, busName));
    return port;
}

PluxMidiOutput* PluxCtrlInternalEffect::makeMidiOutputPort(int32 index, int32 count, const String& busName,
                                                           int32 channelCount) {
    String name;
    // Numbered as for the inputs: bus 0 gets number 1 in the name.
    name.printf(kMidiOutputNameFormat, index + 1);
    auto* port = new PluxMidiOutput(this, name.text8(), index, channelCount);
    port->setOn(true);
    port->setTitle(midiPortTitle(index, count, busName));
    return port;
}

//------------------------------------------------------------------------------------------------
// The engine operator

PluxOpEffect* PluxCtrlInternalEffect::makeEngineOperator() {
    return new PluxOpEffect;
}

void PluxCtrlInternalEffect::attachOperatorProcessor(PluxOpEffect* effect, PluxAudioComponent* holder) {
    if (!effect) return;
    // Null detaches the operator and leaves its flags as they were; they are set again with the
    // next attach.
    if (!holder) {
        effect->setProcessor(nullptr);
        return;
    }
    auto* side = new PluxBlockProcessor(holder);
    // The block processor belongs to the operator from here on, so the reference from its creation
    // is released. The flags below describe this holder and must follow every change of it.
    effect->setProcessor(side);
    side->release();
    effect->setFlag(PluxOpEffect::kSingleFlush, holder->supportsOptionalFeature());
    effect->setFlag(PluxOpEffect::kOfflinePlugin, getKindCode() == kKindOffline);
}

// Copies the speaker arrangements that the processor reports to the operator, bus by bus. A bus
// that reports none keeps what the operator has, and the tables are rebuilt once after the loops.
void PluxCtrlInternalEffect::applyProcessorArrangements(bool inputsToo) {
    if (!engineOperator || !processor) return;
    ASpeakerArrangement arrangement;
    if (inputsToo)
        for (int32 i = 0; i < processor->getBusCount(Plux::kAudio, Plux::kInput); ++i)
            if (processor->getInputArrangement(i, arrangement))
                engineOperator->setInputArrangement(i, arrangement);
    for (int32 i = 0; i < processor->getBusCount(Plux::kAudio, Plux::kOutput); ++i)
        if (processor->getOutputArrangement(i, arrangement))
            engineOperator->setOutputArrangement(i, arrangement);
    rebuildOperatorTables();
}

void PluxCtrlInternalEffect::rebuildOperatorTables() {
    if (!engineOperator) return;
    // Setting the ring size to the value it already has is done for its effect on the operator's
    // tables, not to change the size. The process unit, if there is one, is then marked for
    // connecting again.
    engineOperator->setRingSize(engineOperator->getRingSize());
    if (PluxProcessUnit* unit = engineOperator->getProcessUnit()) unit->markConnectPending();
}

void PluxCtrlInternalEffect::switchProcessing(bool on) {
    // Tested before the scope begins, so a call that changes nothing does not suspend the engine.
    if (!engineOperator || engineOperator->isActive() == on) return;
    EngineChangeScope engine;
    engineOperator->setActive(on);
}

bool PluxCtrlInternalEffect::createEngineOperator() {
    if (!engineOperator) {
        engineOperator = makeEngineOperator();
        // A new operator means that the device is audible, so the connection value goes to 1 and
        // can no longer be switched. An operator that exists already is kept and just gets the new
        // processor.
        if (engineOperator) {
            audioConnectedValue->plugSetEnabled(false);
            audioConnectedValue->setValue(1);
        }
    }
    // Having no operator is not an error: the device then works without one.
    if (!engineOperator) return true;
    EngineChangeScope engine;
    attachOperatorProcessor(engineOperator, processor);
    applyProcessorArrangements(!isInstrument());
    // This makes the device the owner in the sense of ownsPluginSide. It comes after the processor
    // and its arrangements are in place, so the operator has both when it gets its block device.
    engineOperator->setBlockDevice(this);
    engineOperator->setName(String(getTitle()));
    return true;
}

//------------------------------------------------------------------------------------------------
// Queries and small operations

bool PluxCtrlInternalEffect::getAudioBusName(bool output, int32 index, String& out) {
    if (!processor) return false;
    const int32 direction = output ? Plux::kOutput : Plux::kInput;
    // A sole audio output carries the device title instead of the name the plug-in gives it. With
    // more outputs the bus names are needed to tell them apart.
    if (output && index == 0 && processor->getBusCount(Plux::kAudio, Plux::kOutput) == 1) {
        out = String(getTitle());
        return true;
    }
    Plux::BusInfo info{};
    if (!processor->getBusInfo(Plux::kAudio, direction, index, info)) return false;
    out = pluginText(info.name);
    return true;
}

// Each matching word sets its bit, so several can combine: "Fx|Delay|EQ" gives 0x2 and 0x10,
// together 0x12. An instrument adds bits for its sort, so "Instrument|Drum|Sampler" gives 0x180,
// and one that names none of the three sorts falls back to the synth bit 0x200.
uint32 PluxCtrlInternalEffect::effectKindFlags(const ConstString& categoryText) {
    struct Kind {
        const char8* text;
        uint32 bit;
    };
    static constexpr Kind kinds[] = {
        {"Analyzer", 0x1},     {"Delay", 0x2},          {"Distortion", 0x4}, {"Dynamics", 0x8},
        {"EQ", 0x10},          {"Filter", 0x20},        {"Generator", 0x40}, {"Mastering", 0x400},
        {"Modulation", 0x800}, {"Restoration", 0x2000}, {"Reverb", 0x4000},  {"Spatial", 0x10000},
        {"Surround", 0x20000},
    };
    const String text(categoryText);
    uint32 flags = 0;
    for (const Kind& kind : kinds)
        if (containsText(text, kind.text)) flags |= kind.bit;
    if (containsText(text, "Instrument")) {
        const bool synth = containsText(text, "Synth");
        const bool drum = containsText(text, "Drum");
        const bool sampler = containsText(text, "Sampler");
        if (synth) flags |= 0x200;
        if (drum) flags |= 0x80;
        if (sampler) flags |= 0x100;
        if (!synth && !drum && !sampler) flags |= 0x200;
    }
    return flags;
}

uint32 PluxCtrlInternalEffect::getEffectKindFlags() const {
    if (!processor || !processor->getClassDescription()) return 0;
    return effectKindFlags(processor->getClassDescription()->subCategories);
}

bool PluxCtrlInternalEffect::setProcessorStateFromStream(IPluxStream* stream, int32 programIndex) {
    if (!processor || !stream) return false;
    int64 end = 0;
    // Seeking to the end yields the length, so an empty stream is refused before the processor is
    // touched. The position then has to go back to the start for setState to read it.
    if (stream->seek(0, FStreamer::kSeekEnd, &end) != kResultOk || end <= 0) return false;
    stream->seek(0, FStreamer::kSeekSet, nullptr);
    if (!processor->setState(stream)) return false;
    PluxUnitNode* root = getRootUnit();
    // The program is selected after the state has been accepted, and just for a root unit with a
    // program list. A refused state leaves the selection as it was.
    if (root && root->hasProgramList())
        if (UValue* program = root->getProgramValue()) program->setValue(programIndex);
    return true;
}

IPluxPlugView* PluxCtrlInternalEffect::createEditorView(const char8* request) {
    PluxEditController* controller = getEditController();
    if (!controller) return nullptr;
    IPluxPlugView* view = controller->createView(request ? request : kEditorViewName);
    if (!view) return nullptr;
    ViewRect size{};
    if (view->getSize(&size) != kResultOk) return view;
    EditorRect viewRect{size.left, size.top, size.right, size.bottom};
    // The first view that reports a size sets the remembered rectangle; later views are fitted to
    // it.
    if (editorRect.isEmpty()) {
        editorRect = viewRect;
        return view;
    }
    const int32 width = editorRect.right - editorRect.left;
    const int32 height = editorRect.bottom - editorRect.top;
    if (width == size.right - size.left && height == size.bottom - size.top) return view;
    // With 800 by 600 remembered and a new view of 640 by 480 at 0, 0, a resizable view is told to
    // take 0, 0, 800, 600. A fixed one keeps its size, and the remembered rectangle becomes that
    // of the view.
    if (view->canResize() == kResultOk) {
        ViewRect wanted{size.left, size.top, size.left + width, size.top + height};
        view->onSize(&wanted);
    } else {
        editorRect = viewRect;
    }
    return view;
}

bool PluxCtrlInternalEffect::addStandardEditItems(UMenu* menu) {
    if (!menu) return false;
    String deviceTitle(getTitle());
    deviceTitle.toWideString();
    auto add = [&](const char8* name, const char16* format) {
        String title;
        title.printf(format, deviceTitle.text16());
        return menu->insertCommandItem(kEditCategory, name, title.text16());
    };
    add(GCommand::kCopyName, kCopyPresetTitle);
    if (UMenuItem* paste = add(GCommand::kPasteName, kPastePresetTitle)) {
        MixerClipboard* clipboard = MixerClipboard::instance();
        CmObject* content = clipboard ? clipboard->getContent() : nullptr;
        // Paste is offered only for plug-in settings of this device's class. The tests run from
        // left to right, so the cast is reached after the content is known to be attributes.
        const bool matches = clipboard && clipboard->getKind() == MixerClipboard::kPluginSettings &&
                             content && content->isTypeOf("FAttributes", true) &&
                             settingsMatchClass(static_cast<FAttributes*>(content));
        paste->setEnabled(matches);
    }
    menu->insertCommandItem(kEditCategory, kResetCommand, kResetPresetTitle);
    menu->addItem(String(UMenuItem::kSeparatorTitle), 0, nullptr);
    UValue* toggle = valueContainer.findValueByTag(kABToggleTag);
    // The titles follow the current side: on B they offer switching to A and copying B to A.
    // Without a toggle value, as when no plug-in is loaded, side A is assumed.
    const bool onB = toggle && toggle->getValue() != 0;
    menu->insertCommandItem(kEditCategory, kToggleABCommand, onB ? kToggleToATitle : kToggleToBTitle);
    menu->insertCommandItem(kEditCategory, kCopyABCommand, onB ? kCopyBToATitle : kCopyAToBTitle);
    return true;
}

int32 PluxCtrlInternalEffect::getParameterCount() {
    PluxEditController* controller = getEditController();
    return controller ? controller->getParameterCount() : 0;
}

bool PluxCtrlInternalEffect::activateAudioBus(bool output, int32 index, bool state) {
    if (!processor) return false;
    // Busses are switched while processing is stopped. The state is read first, so that a plug-in
    // that was not processing is not started by this call, and listeners are told before
    // processing resumes.
    const bool wasProcessing = isProcessingActive();
    EngineChangeScope engine;
    if (wasProcessing) processor->setProcessing(false);
    processor->activateBus(Plux::kAudio, output ? Plux::kOutput : Plux::kInput, index, state);
    notifyChanged(kChangeAudioBus);
    if (wasProcessing) processor->setProcessing(true);
    return true;
}

bool PluxCtrlInternalEffect::supportsBuiltInPanner() const {
    return processor && processor->supportsBuiltInPanner();
}

bool PluxCtrlInternalEffect::queryCapability() {
    PluxEditController* controller = getEditController();
    if (controller && controller->offersOffline()) return true;
    PluxPlugInfoManager* plugInfos = catalogue();
    PluxPlugInfo* entry = plugInfos ? plugInfos->findPlugInfo(getClassID()) : nullptr;
    // A class the catalogue does not know, or one marked as not prefetchable, answers true before
    // the user's choice is looked at. The answer is false just for a known, prefetchable class
    // whose user setting is off.
    if (!entry || entry->hasFlag(PluxPlugInfo::kNotPrefetchable)) return true;
    return !entry->hasFlag(PluxPlugInfo::kUserPrefetchOff);
}

tresult PluxCtrlInternalEffect::setUndoMode(int32 mode) {
    // The first mode of zero or more sticks, and later calls are refused. A negative mode leaves
    // the choice open.
    if (undoMode >= 0) return kResultFalse;
    undoMode = mode;
    return kResultOk;
}

IUndoPackage* PluxCtrlInternalEffect::createUndoPackage() {
    if (undoMode != 1 && undoMode != 2) return nullptr;
    auto* package = new Plux::UndoPackage(this);
    IUndoPackage* part = package->getInterface();
    // The caller receives the interface with a reference of its own, added before the creation
    // reference is released, because otherwise the package would be gone on return.
    part->addRef();
    package->release();
    return part;
}

//------------------------------------------------------------------------------------------------
// The callback parts: through the component handler, which posts what arrives on other threads

tresult PluxCtrlInternalEffect::HandlerPart::beginEdit(Plux::ParamID id) {
    // The calls of this part go on unchanged to the device's component handler. A plug-in that got
    // the interface through queryInterface thus reaches the same object as a controller that was
    // given the handler in instantiate.
    return owner->componentHandler->beginEdit(id);
}
tresult PluxCtrlInternalEffect::HandlerPart::performEdit(Plux::ParamID id, Plux::ParamValue value) {
    return owner->componentHandler->performEdit(id, value);
}
tresult PluxCtrlInternalEffect::HandlerPart::endEdit(Plux::ParamID id) {
    return owner->componentHandler->endEdit(id);
}
tresult PluxCtrlInternalEffect::HandlerPart::restartComponent(int32 flags) {
    return owner->componentHandler->restartComponent(flags);
}
tresult PluxCtrlInternalEffect::HandlerPart::setDirty(bool state) {
    return owner->componentHandler->setDirty(state);
}
tresult PluxCtrlInternalEffect::HandlerPart::requestOpenEditor(const char8* name) {
    return owner->componentHandler->requestOpenEditor(name);
}
tresult PluxCtrlInternalEffect::HandlerPart::startGroupEdit() {
    return owner->componentHandler->startGroupEdit();
}
tresult PluxCtrlInternalEffect::HandlerPart::finishGroupEdit() {
    return owner->componentHandler->finishGroupEdit();
}
tresult PluxCtrlInternalEffect::HandlerPart::notifyUnitSelection(Plux::UnitID unitId) {
    return owner->componentHandler->notifyUnitSelection(unitId);
}
tresult PluxCtrlInternalEffect::HandlerPart::notifyProgramListChange(Plux::ProgramListID listId,
                                                                     int32 programIndex) {
    return owner->componentHandler->notifyProgramListChange(listId, programIndex);
}
