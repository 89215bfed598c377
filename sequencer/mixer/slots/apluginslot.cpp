/*
 * Runs one insert slot of a mixer channel: its switches, its effect menu and the device it holds.
 * Edits of the slot's values arrive in notify, which passes them on to the device, while messages
 * from the device go to onDeviceChange and bring the slot's switches into line. A menu choice goes
 * through onEffectTypeChanged to loadPlugin, which removes the old device, gets a new one through
 * the installed IInsertDevices host and announces it. Slot flags record why a slot is unusable,
 * and updateEnablement turns them into enabled or greyed controls, so it has to follow a change of
 * those flags. The registry, the host and the two preferences are shared by all slots.
 */
#include "sequencer/mixer/slots/apluginslot.h"

#include "sequencer/audio/graph/patchers/pluxoppatcher.h"
#include "sequencer/audio/graph/tree/pluxprocessroot.h"
#include "sequencer/audio/streams/aspeakerarrangement.h"
#include "sequencer/base/objects/alerthook.h"
#include "sequencer/base/objects/fuid.h"
#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/objects/onetimeprocedure.h"
#include "sequencer/base/strings/fstring.h"
#include "sequencer/base/strings/ftranslatedstring.h"
#include "sequencer/foundation/modules/fcomponentdescription.h"
#include "sequencer/foundation/modules/fcomponentregistry.h"
#include "sequencer/foundation/settings/fdefaultpool.h"
#include "sequencer/foundation/settings/fdefaults.h"
#include "sequencer/mixer/devices/pdevice.h"
#include "sequencer/mixer/devices/pdeviceparameters.h"
#include "sequencer/mixer/engine/channels/pluxchannel.h"
#include "sequencer/mixer/resumeenginelater.h"
#include "sequencer/mixer/slots/aslotfolder.h"
#include "sequencer/mixer/slots/iinsertdevices.h"
#include "sequencer/ui/preferences/gpluxpreferences.h"
#include "sequencer/ui/preferences/gpreference.h"
#include "sequencer/ui/preferences/gpreferencemanager.h"
#include "sequencer/ui/values/controllers/icontroller.h"
#include "sequencer/ui/values/uintvalue.h"

CMOBJECT_REGISTER(APluginSlot, ASlot, 0)

namespace {

// The class numbers of "effectType" (0 none, 1 + the class's catalogue number).
constexpr int32 kMaxEffectType = 0x7FFFFFFF;
// The device parameter the slot's "on" switches.
constexpr const char8* kDeviceOnTag = "[Tag:4098]";

// Null means no registry was set: getComponentRegistry then falls back to the global one, while
// the menu builder is handed the null itself.
FComponentRegistry* slotRegistry = nullptr;
bool warnDiscardEffect = true;
// Besides the preference and its setter, onEffectTypeChanged writes this too, clearing it for the
// length of one load.
bool openEditorAfterLoading = true;
// Held without a reference, so whoever installs a host must keep it alive until another, or null,
// is installed.
IInsertDevices* insertDevices = nullptr;

// "effectType": the plug-in host's class menu of the kind when it offers one, else a plain number.
UValue* makeEffectTypeValue(int32 menuKind) {
    // The choice is made once, when a slot is built: a host installed later does not change the
    // value of slots that already exist.
    if (IInsertDevices* host = IInsertDevices::instance())
        if (UValue* menu = host->makeEffectTypeValue(menuKind, slotRegistry)) return menu;
    return new UIntValue(0, kMaxEffectType);
}

// The device parameter the slot's "edit" switches (its editor window).
constexpr const char8* kDeviceEditTag = "[Tag:4101]";

FTranslatedString kWarnDiscardTitle = {u"Warn Before Removing Modified Effects", nullptr};
FTranslatedString kOpenEditorTitle = {u"Open Effect Editor After Loading it", nullptr};

// The slot's two preferences on the "PLUX" / "Plug-ins" page, when the preference manager exists.
bool registerSlotPreferences() {
    GPreferenceManager* manager = GPreferenceManager::instance();
    if (!manager) return true;
    // One row ties a settings key to its title and to the variable it controls, so a further
    // preference needs just another row.
    const struct {
        const char8* key;
        FTranslatedString* title;
        bool* variable;
    } rows[] = {
        {APluginSlot::kWarnDiscardEffectKey, &kWarnDiscardTitle, &warnDiscardEffect},
        {APluginSlot::kOpenEditorKey, &kOpenEditorTitle, &openEditorAfterLoading},
    };
    for (const auto& row : rows) {
        // The default of 1 is written when the key is absent, so a stored 0 survives the next
        // start. Without a pool or group the preference is still added.
        if (FDefaultPool* pool = FDefaultPool::instance())
            if (FDefaults* group = pool->getDefaults(kPluxPreferenceSection, 0, true);
                group && !group->contains(row.key))
                group->setInt(row.key, 1);
        auto* preference = new GPrefBoolValue(FTranslatedString::get(*row.title), row.variable);
        preference->setSettingsKey(kPluxPreferenceSection, row.key);
        GPreferencePath path(kPluxPreferencePage);
        path.add(u"Plug-ins");
        manager->addPreference(preference, path, row.key);
    }
    return true;
}

const OneTimeProcedure slotPreferencesProcedure(true, &registerSlotPreferences,
                                                APluginSlot::kPreferenceProcedure, 50);

// Keeps value edits from being reported for the scope, restoring the earlier state.
class EditReportPause {
public:
    // The suppression is one static switch for all values, not one per slot. Saving the earlier
    // state lets scopes nest: an inner one that found it on leaves it on for the outer one.
    EditReportPause() : previous(UValue::isEditReportSuppressed()) { UValue::setEditReportSuppressed(true); }
    ~EditReportPause() { UValue::setEditReportSuppressed(previous); }
    EditReportPause(const EditReportPause&) = delete;
    EditReportPause& operator=(const EditReportPause&) = delete;

private:
    bool previous;
};

// A change of the insert chain suspends the process root once; changes made inside it (the
// "on" of a load, the device's own instantiation) share that suspension and its one resume,
// which the mixer device's idle pass carries out.
using InsertChange = EngineChangeScope;

// Sets a flag for the scope.
class FlagScope {
public:
    // The parameter hides the member of the same name, but both refer to the caller's variable, so
    // setting it here sets the original. With nested scopes the inner one saves true and puts true
    // back, and the outermost restores the first state.
    explicit FlagScope(bool& flag) : flag(flag), previous(flag) { flag = true; }
    ~FlagScope() { flag = previous; }
    FlagScope(const FlagScope&) = delete;
    FlagScope& operator=(const FlagScope&) = delete;

private:
    bool& flag;
    bool previous;
};

} // namespace

IInsertDevices* IInsertDevices::instance() {
    return insertDevices;
}

// Returns the earlier host so that a caller can put it back afterwards. Installing null leaves the
// slots without a host, and loadPlugin then ends with an empty slot.
IInsertDevices* IInsertDevices::install(IInsertDevices* devices) {
    IInsertDevices* previous = insertDevices;
    insertDevices = devices;
    return previous;
}

// The pointer is kept as it is, so the registry must outlive its use here. Passing null goes back
// to the global registry.
void APluginSlot::setComponentRegistry(FComponentRegistry* registry) {
    slotRegistry = registry;
}

FComponentRegistry& APluginSlot::getComponentRegistry() {
    return slotRegistry ? *slotRegistry : FComponentRegistry::instance();
}

void APluginSlot::setWarnDiscardEffect(bool on) {
    warnDiscardEffect = on;
}

bool APluginSlot::getWarnDiscardEffect() {
    return warnDiscardEffect;
}

void APluginSlot::setOpenEditorAfterLoading(bool on) {
    openEditorAfterLoading = on;
}

bool APluginSlot::getOpenEditorAfterLoading() {
    return openEditorAfterLoading;
}

UValue* APluginSlot::getEffectTypeValue() {
    return effectType;
}

// The menu kind is kept because the copy constructor needs it to build the same sort of effect
// menu. The values come before attachAllParameters, which needs them to exist.
APluginSlot::APluginSlot(int32 index, int32 menuKind)
    : on(new UValue), edit(new UValue), bypass(new UValue), inputSignal(new UValue), tempDisabled(new UValue),
      resizePatcher(new UValue), openPatcher(new UValue), effectType(makeEffectTypeValue(menuKind)),
      effectMenuKind(menuKind), requestedInput(new ASpeakerArrangement),
      requestedOutput(new ASpeakerArrangement) {
    setKind(kKindInsert);
    setIndex(index);
    setOperator(new PluxOpPatcher);
    effectType->setFlag(UValue::kFlag4000, true);
    setNodeFlag(kNodeNoAutomation, true);
    setNodeFlag(kNodeAutomationRoot, true);
    // Edits of the slot's values reach notify through their controller.
    attachAllParameters();
}

// Copies the on, bypass and temporarily disabled states and the requested arrangements; the other
// values start fresh. The states are set before the controller is attached, so copying them does
// not run notify on a slot that is still being built.
APluginSlot::APluginSlot(const APluginSlot& other)
    : ASlot(other), on(new UValue), edit(new UValue), bypass(new UValue), inputSignal(new UValue),
      tempDisabled(new UValue), resizePatcher(new UValue), openPatcher(new UValue),
      effectType(makeEffectTypeValue(other.effectMenuKind)), effectMenuKind(other.effectMenuKind),
      requestedInput(new ASpeakerArrangement(*other.requestedInput)),
      requestedOutput(new ASpeakerArrangement(*other.requestedOutput)) {
    on->setValue(other.on->getValue());
    bypass->setValue(other.bypass->getValue());
    tempDisabled->setValue(other.tempDisabled->getValue());
    effectType->setFlag(UValue::kFlag4000, true);
    // Edits of the slot's values reach notify through their controller.
    attachAllParameters();
}

void APluginSlot::notify(CmObject* sender, int32 message) {
    // The range test relies on the device messages being numbered without foreign ones between the
    // first and the last. Messages caught here do not reach ASlot::notify.
    if (sender && sender == getSlotDevice() && message >= kDeviceInputArrangement &&
        message <= kDevicePluginPresent) {
        onDeviceChange(message);
        return;
    }
    if (message == UValue::kChanged) {
        if (sender == bypass) {
            // The flag is set before the rack is asked to work out its own bypass from its slots,
            // so that the rack finds the new state.
            setSlotFlag(kFlagBypassed, bypass->getValue() > 0);
            if (ASlotFolder* rack = getFolder()) rack->updateBypassFromSlots();
            onActiveChanged();
            return;
        }
        if (sender == on) {
            onActiveChanged();
            return;
        }
        if (sender == edit) {
            // The device's editor follows the slot's switch.
            if (PDevice* device = getSlotDevice())
                if (UValue* deviceEdit = device->findValue(kDeviceEditTag);
                    deviceEdit && deviceEdit->getValue() != edit->getValue())
                    deviceEdit->setValueWith(edit->getValue(), true);
            return;
        }
        if (sender == effectType) {
            // restoreEffectType and reset write this value under settingValues. Without the test,
            // showing the current class in the menu would be taken for a user's choice and start
            // another load.
            if (!settingValues) onEffectTypeChanged();
            return;
        }
        if (sender == openPatcher) {
            // A trigger: it goes back to 0 once it was set (the window side shows the patcher).
            if (openPatcher->getValue() != 0) openPatcher->setValue(0);
            return;
        }
    }
    ASlot::notify(sender, message);
}

void APluginSlot::onDeviceChange(int32 message) {
    PDevice* device = getSlotDevice();
    IInsertDevices* host = IInsertDevices::instance();
    // Handled before the instance test below, because a device whose plug-in is missing may hold
    // no instance and must still be marked. kFlag20 stands for that missing state and is cleared
    // when no host is installed.
    if (message == kDevicePluginPresent) {
        setSlotFlag(kFlag20, host && host->isMissing(device));
        updateEnablement();
        return;
    }
    // The remaining messages count just while the host holds an instance for the device, so one
    // whose instance was released for a freeze is ignored.
    if (!host || !host->holdsInstance(device)) return;
    switch (message) {
    case kDeviceInputArrangement:
        notifyChanged(kInputArrangementChanged);
        break;
    case kDeviceOutputArrangement:
        notifyChanged(kOutputArrangementChanged);
        break;
    case kDeviceOnChanging:
        notifyChanged(kActiveChanged);
        break;
    case kDeviceOnChanged:
        // The device was switched on its own (its editor's header): the slot's switch follows.
        if (UValue* deviceOn = device->findValue(kDeviceOnTag);
            deviceOn && deviceOn->getValue() != on->getValue()) {
            // The slot's switch now takes the value the device already has, so if onActiveChanged
            // runs it finds both equal and writes nothing back to the device.
            FlagScope quiet(settingValues);
            on->setValue(deviceOn->getValue());
            notifyChanged(kActiveChanged);
        }
        // Sent even when both switches already agreed, as they do when the change began at the
        // slot.
        notifyChanged(kOnChanged);
        if (ASlotFolder* rack = getFolder()) rack->updateActive(false);
        break;
    default:
        break;
    }
}

void APluginSlot::onActiveChanged() {
    PDevice* device = getSlotDevice();
    // While a device is being taken out, its switch is left alone and no active change is
    // announced.
    if (!device || hasSlotFlag(kFlagRemovingDevice)) return;
    // The device's switch stops or resumes its processing inside the same change.
    InsertChange change;
    if (UValue* deviceOn = device->findValue(kDeviceOnTag);
        deviceOn && deviceOn->getValue() != on->getValue())
        deviceOn->setValueWith(on->getValue(), true);
    notifyChanged(kActiveChanged);
}

void APluginSlot::onEffectTypeChanged() {
    const int32 chosen = effectType->getValue();
    // effectIndex holds the menu number of the class in force, so choosing the loaded class again
    // does not reload it.
    if (chosen == effectIndex) return;
    // Loading, switching on and the preset make one change of the engine.
    InsertChange change;
    // Menu numbers are one above catalogue numbers: a choice of 5 looks up class 4. A choice of 0,
    // or a number the registry does not know, leaves the id as constructed, and loadPlugin treats
    // an id that is not valid as a request to empty the slot.
    FUID classId;
    if (chosen > 0)
        if (FComponentDescription* description =
                getComponentRegistry().findComponentByNumber(kPluginCategory, chosen - 1))
            classId = description->getClassID();
    // The editor opens below, after the preset, not in the load.
    const bool openEditor = openEditorAfterLoading;
    // This variable is shared by all slots, so it is put back directly after the call, ahead of
    // the return for a null device.
    openEditorAfterLoading = false;
    PDevice* device = loadPlugin(classId, false, false, false);
    openEditorAfterLoading = openEditor;
    // Null covers an emptied slot, a refused choice and a failed load alike; none of them may
    // switch the slot on or open an editor.
    if (!device) return;
    if (on->getValue() == 0) on->setValueWith(1, true);
    onPluginLoaded();
    if (openEditor && edit->getValue() == 0) edit->setValueWith(1, true);
}

// Each value is cut off from its controller before it is released. Another holder may keep the
// value alive, and its later edits would otherwise reach a destroyed slot.
APluginSlot::~APluginSlot() {
    setEffectOperator(nullptr);
    requestedInput->release();
    requestedOutput->release();
    for (UValue* value : {on, edit, bypass, inputSignal, tempDisabled, resizePatcher, openPatcher,
                          static_cast<UValue*>(effectType)}) {
        value->setController(nullptr, value->getTag(), false);
        value->release();
    }
}

// Describes the slot's values by tag and name in one table, built on the first call. The titles
// are static because the table stores their addresses. A new value needs a row here, creation in
// both constructors and a place in the destructor's list.
int64 APluginSlot::getParameterInfo(int32 request, int32 tagOrIndex, const char8* name) {
    static FTranslatedString onTitle = {u"On", nullptr};
    static FTranslatedString editTitle = {u"Edit", nullptr};
    static FTranslatedString bypassTitle = {u"Bypass", nullptr};
    static FTranslatedString effectTypeTitle = {u"Effect Type", nullptr};
    static FTranslatedString resizePatcherTitle = {u"Resize Channel", nullptr};
    static FTranslatedString inputSignalTitle = {u"Input MIDI Signal", nullptr};
    static FTranslatedString tempDisabledTitle = {u"Temporary Disabled", nullptr};
    static FTranslatedString openPatcherTitle = {u"Open Patcher", nullptr};
    static const PParameterEntry entries[] = {
        {kTagOn, &parameterMember<APluginSlot, &APluginSlot::on>, kOnName, &onTitle, nullptr, false, true},
        {kTagEdit, &parameterMember<APluginSlot, &APluginSlot::edit>, kEditName, &editTitle, nullptr, false,
         false},
        {kTagBypass, &parameterMember<APluginSlot, &APluginSlot::bypass>, PDeviceParameterName::kBypass,
         &bypassTitle, nullptr, false, true},
        {kTagEffectType, &parameterMember<APluginSlot, &APluginSlot::effectType>, kEffectTypeName,
         &effectTypeTitle, nullptr, false, false},
        {kTagResizePatcher, &parameterMember<APluginSlot, &APluginSlot::resizePatcher>, kResizePatcherName,
         &resizePatcherTitle, nullptr, false, false},
        {kTagInputSignal, &parameterMember<APluginSlot, &APluginSlot::inputSignal>, kInputSignalName,
         &inputSignalTitle, nullptr, false, false},
        {kTagTempDisabled, &parameterMember<APluginSlot, &APluginSlot::tempDisabled>, kTempDisabledName,
         &tempDisabledTitle, nullptr, false, false},
        {kTagOpenPatcher, &parameterMember<APluginSlot, &APluginSlot::openPatcher>, kOpenPatcherName,
         &openPatcherTitle, nullptr, false, false},
    };
    static const PParameterTable table{entries, int32(sizeof(entries) / sizeof(entries[0]))};
    return queryParameterTable(table, *this, request, tagOrIndex, name);
}

bool APluginSlot::isOn() const {
    return on->getValue() != 0;
}

// The removal flag matters for takeDevice, which leaves the on switch as it is: the slot counts as
// inactive during the removal although it is still switched on.
bool APluginSlot::isActive() {
    return isOn() && !hasSlotFlag(kFlagRemovingDevice);
}

// Empties the slot without asking about unsaved changes, which is loadPlugin's task. The menu is
// set to 0 quietly because the device is removed directly below, not through a load.
void APluginSlot::reset() {
    EditReportPause pause;
    if (PDevice* device = getSlotDevice()) device->clearModified();
    // A slot reset while frozen with its instance released takes the next plug-in as usable.
    setSlotFlag(kFlag40 | kFlagOnBeforeFreeze | kFlag100 | kFlagBinaryOption, false);
    requestedInput->clear();
    requestedOutput->clear();
    {
        FlagScope quiet(settingValues);
        effectType->setValue(0);
    }
    if (getSlotDevice()) {
        InsertChange change;
        removeDevice();
    }
    effectIndex = 0;
    updateEnablement();
}

// The order matters: on goes to 0 before the removal flag is set, so onActiveChanged still passes
// the switch-off to the device. Listeners then hear of the removal while the device is in place,
// and again once it is gone. effectIndex is left to the caller.
void APluginSlot::removeDevice() {
    {
        FlagScope quiet(settingValues);
        on->setValueWith(0, true);
    }
    setSlotFlag(kFlagRemovingDevice, true);
    notifyChanged(kBeforeDeviceRemoved);
    setDevice(nullptr, true);
    setSlotFlag(kFlagRemovingDevice | kFlag20, false);
    notifyChanged(kAfterDeviceRemoved);
}

// Shows the class in force without starting a load. It serves both to undo a refused choice and to
// display a newly loaded class, so effectIndex must be up to date before the call.
void APluginSlot::restoreEffectType() {
    FlagScope quiet(settingValues);
    effectType->setValue(effectIndex);
}

// Returns true without a question when the warning is off, the slot is empty or the device is
// unmodified. Otherwise the user sees the device's title, preceded by the channel's name and a
// dash if there is one.
bool APluginSlot::mayDiscardChanges() {
    PDevice* device = getSlotDevice();
    if (!warnDiscardEffect || !device || !device->isModified()) return true;
    String name;
    if (ASlotFolder* rack = getFolder()) {
        String channel(rack->getChannelName());
        if (!channel.isEmpty()) {
            name = channel;
            name.append(u" - ");
        }
    }
    name.append(device->getTitle());
    name.toWideString();
    String text;
    text.printf(kDiscardQuestion, name.text16());
    text.toWideString();
    // Just the result 1 gives consent; other answers keep the device.
    return askUser(text.text16(), AlertKinds::kQuestion, kDiscardButton, kKeepButton) == 1;
}

// Replaces the slot's device with a new one of the given class; an id that is not valid empties
// the slot. A refusal leaves the old device in place, but a failure after the removal leaves the
// slot empty. Both return null, so a caller that needs to tell them apart must look at the slot.
PDevice* APluginSlot::loadPlugin(const FUID& classId, bool activate, bool openEditor, bool force) {
    EditReportPause pause;
    FComponentRegistry& registry = getComponentRegistry();
    FComponentDescription* description = classId.isValid() ? registry.findComponent(classId) : nullptr;
    // A class with cardinality 0 is turned down before the old device is touched; the menu goes
    // back to the class in force.
    if (description && description->getCardinality() == 0) {
        restoreEffectType();
        return nullptr;
    }
    // One suspension of the engine for the whole change, one resume scheduled.
    InsertChange change;
    bool editorWasOpen = false;
    if (getSlotDevice()) {
        setModified();
        const bool missing = hasSlotFlag(kFlag20);
        // A frozen slot keeps its device even when force is set, unless the plug-in is missing.
        // Force merely skips the question about unsaved changes.
        const bool frozenPresent = isFrozen() && !missing;
        if (frozenPresent || (!force && !mayDiscardChanges())) {
            restoreEffectType();
            return nullptr;
        }
        // Read before the old device goes, so that the new plug-in's editor can open where the old
        // one's was open.
        editorWasOpen = edit->getValue() != 0;
        removeDevice();
        notifyChangedLater(kChangedLater);
    }
    // Reached after the removal, so a valid id that the registry does not know empties the slot
    // just as an id that is not valid does.
    if (!classId.isValid() || !description) {
        effectIndex = 0;
        restoreEffectType();
        updateEnablement();
        return nullptr;
    }
    IInsertDevices* host = IInsertDevices::instance();
    // Both conditions are needed for mode 0: the class has bit 2 set and the slot belongs to an
    // instrument track. Class flags of 3 pass the bit test (3 & 2 is 2), flags of 5 do not (5 & 2
    // is 0).
    const int32 ioMode = (description->classFlags & 2) != 0 && getSlotKind() == kKindInstrumentTrack
                             ? 0
                             : IInsertDevices::kNoIoMode;
    PDevice* device = nullptr;
    // There are two ways to a device. If the registry's object is itself a PluxCtrlEffect, the
    // host instantiates it and its reference passes to device; if that fails it is released and no
    // second way is tried. Any other object is released and the host builds a device from the
    // class id.
    if (host) {
        FUnknown* made = registry.createInstance(this, classId);
        CmObject* object = made ? castToCmObject(made) : nullptr;
        if (object && object->isTypeOf("PluxCtrlEffect", true)) {
            auto* made = static_cast<PDevice*>(object);
            if (host->instantiateMade(made, registry, ioMode))
                device = made;
            else
                made->release();
        } else {
            if (made) made->release();
            device = host->createForClass(registry, classId, ioMode);
        }
    }
    // Without a host, device is still null, so the first test keeps the null host from being used.
    // A device that holds no instance is released here because the slot has not taken it over yet.
    if (!device || !host->holdsInstance(device)) {
        if (device) device->release();
        effectIndex = 0;
        restoreEffectType();
        updateEnablement();
        return nullptr;
    }
    setSlotFlag(kFlag20, host->isMissing(device));
    setDevice(device, true);
    // The reverse of the lookup in onEffectTypeChanged: class number 4 gives menu number 5. The
    // next call then shows it quietly.
    effectIndex = description->getNumber() + 1;
    restoreEffectType();
    if (ASlotFolder* rack = getFolder()) setChannelName(rack->getChannelName());
    updateEnablement();
    host->refreshChannelState(device, channelCount());
    notifyChanged(kPluginLoaded);
    updateChannelContext();
    // Switching on waits until the device is in place and its listeners know of it, so the change
    // reaches the new device through onActiveChanged.
    if (activate && on->getValue() == 0) on->setValueWith(1, true);
    // With kFlag10 set, the default preset is not loaded and the slot is not marked as modified on
    // that account.
    if (!hasSlotFlag(kFlag10)) {
        host->loadDefaultPreset(device);
        setModified();
    }
    if (openEditorAfterLoading && (editorWasOpen || openEditor)) edit->setValueWith(1, true);
    notifyChangedLater(kChangedLater);
    return device;
}

bool APluginSlot::applyDroppedState(FAttributes& attributes) {
    PDevice* device = getSlotDevice();
    IInsertDevices* host = IInsertDevices::instance();
    if (!device || !host || !host->applyDroppedState(device, attributes)) return false;
    // The value itself is unchanged; the message is sent to make notify run onActiveChanged. If
    // the dropped state left the device's switch different from the slot's, the device is set back
    // to the slot's.
    on->notifyChanged(UValue::kChanged);
    return true;
}

// Puts a finished device into the slot. Unlike loadPlugin it asks nothing, loads no preset and
// leaves the on switch alone; a previous device is replaced and destroyed. A null device changes
// nothing.
void APluginSlot::insertDevice(PDevice* device) {
    if (!device) return;
    InsertChange change;
    EditReportPause pause;
    setDevice(device, true);
    IInsertDevices* host = IInsertDevices::instance();
    FUID classId;
    FComponentDescription* description =
        host && host->getClassId(device, classId) ? getComponentRegistry().findComponent(classId) : nullptr;
    // A device whose class cannot be found gets 0, so the menu shows no effect although the slot
    // is filled.
    effectIndex = description ? description->getNumber() + 1 : 0;
    restoreEffectType();
    setSlotFlag(kFlag20, host && host->isMissing(device));
    updateEnablement();
    if (host) host->refreshChannelState(device, channelCount());
    notifyChanged(kPluginLoaded);
    updateChannelContext();
    device->notifyChangedLater(kDeviceInserted);
}

// Translates a channel's kind into the code given to the device. Several kinds share a code: 2 and
// 6 both give 4. Kinds without a case, such as 11 and 13, give kNoChannelContext, and
// updateChannelContext then sends nothing.
int32 APluginSlot::channelContextCode(int32 channelKind) {
    switch (channelKind) {
    case 1:
        return 3;
    case 2:
    case 6:
        return 4;
    case 3:
    case 4:
        return 6;
    case 5:
        return 5;
    case 7:
    case 10:
        return 1;
    case 8:
        return 2;
    case 9:
        return 10;
    case 12:
        return 12;
    case 14:
        return 9;
    case 15:
        return 11;
    case 16:
        return 13;
    default:
        return kNoChannelContext;
    }
}

void APluginSlot::updateChannelContext() {
    PDevice* device = getSlotDevice();
    IInsertDevices* host = IInsertDevices::instance();
    if (!device || !host) return;
    FNode* node = getParent();
    while (node && !node->isTypeOf("PLUXChannel", true)) node = node->getParent();
    if (!node) return;
    const int32 code = channelContextCode(static_cast<PLUXChannel*>(node)->getKind());
    if (code == kNoChannelContext) return;
    ASlotFolder* rack = getFolder();
    // Slot indexes start at 0, so with a pre-fader count of 6, index 5 lies before the fader and
    // index 6 after it. Without a rack the slot is reported as not post-fader.
    const bool postFader = rack && getIndex() >= rack->getPreFaderCount();
    host->setChannelContext(device, code, postFader);
}

int32 APluginSlot::channelCount() {
    // The channel's arrangement comes with the channel context; stereo until then.
    return 2;
}

// The slot's own values win when the device has one of the same name. The result is null when
// neither knows the name.
UValue* APluginSlot::getValue(const char8* name) {
    if (UValue* value = ASlot::getValue(name)) return value;
    // A name the slot does not know is the device's.
    PDevice* device = getSlotDevice();
    IController* controller = device ? device->getController() : nullptr;
    return controller && name ? controller->findValue(name) : nullptr;
}

const char8* APluginSlot::getAutomationCategory() const {
    return kAutomationCategory;
}

void APluginSlot::setDevice(PDevice* newDevice, bool destroyPrevious) {
    // What was asked of the old plug-in's busses is not asked of a new one.
    if (newDevice != getSlotDevice()) {
        requestedInput->clear();
        requestedOutput->clear();
    }
    ASlot::setDevice(newDevice, destroyPrevious);
    if (!newDevice) {
        // An empty slot must let the user choose a class, so the menu is enabled here; a later
        // updateEnablement decides again from the flags.
        effectType->plugSetEnabled(true);
        return;
    }
    // The device's automation switches take the slot's.
    newDevice->setReadEnabled(isReadEnabled(), true);
    newDevice->setWriteEnabled(isWriteEnabled(), true);
}

// Takes the device out alive: setDevice is told not to destroy it, and the on switch keeps its
// state. An empty slot returns null but still has its menu set to no effect.
PDevice* APluginSlot::takeDevice() {
    PDevice* taken = getSlotDevice();
    if (taken) {
        InsertChange change;
        setSlotFlag(kFlagRemovingDevice, true);
        notifyChanged(kBeforeDeviceRemoved);
        setDevice(nullptr, false);
        setSlotFlag(kFlagRemovingDevice, false);
        notifyChanged(kAfterDeviceRemoved);
    }
    effectIndex = 0;
    restoreEffectType();
    return taken;
}

// Looks first at the slot's own processor, then at the host's operator for the device, and last at
// the one stored by setEffectOperator. The result may be null and carries no added reference.
PluxOperator* APluginSlot::getEffectOperator() const {
    if (PluxOperator* op = getProcessor()) return op;
    if (PDevice* device = getSlotDevice(); device && IInsertDevices::instance())
        if (PluxOperator* op = IInsertDevices::instance()->getEngineOperator(device)) return op;
    return effectOperator;
}

void APluginSlot::setEffectOperator(PluxOperator* op) {
    if (op == effectOperator) return;
    // The new operator is referenced before the old one is released, in case the old one holds the
    // last reference to it.
    if (op) op->addRef();
    if (effectOperator) effectOperator->release();
    effectOperator = op;
}

void APluginSlot::setSuspended(bool value) {
    if (value == suspended) return;
    PluxProcessRoot* root = PluxProcessRoot::instance();
    if (!root) {
        suspended = value;
        return;
    }
    // The flag changes while the root is suspended; the resume object is created after the
    // suspension and goes out of scope once the flag is set.
    root->suspend();
    resumeEngineLater resume;
    suspended = value;
}

void APluginSlot::setBypass(bool bypassed) {
    if (bypassed == isBypassed()) return;
    // Goes through the value, so notify updates the flag, the rack and the listeners just as for
    // an edit by the user.
    bypass->setValueWith(bypassed ? 1 : 0, true);
}

bool APluginSlot::isBypassed() {
    return bypass->getValue() != 0;
}

void APluginSlot::setChannelName(const String& name) {
    PDevice* device = getSlotDevice();
    if (!device) return;
    // The format string is narrow, so a copy of the name is narrowed for it and the result widened
    // again. Channel "Bass" with slot index 0 gives "Bass: Ins. 1".
    String narrow(name);
    narrow.toMultiByte();
    String title;
    title.printf("%s: Ins. %d", narrow.text8(), getIndex() + 1);
    title.toWideString();
    // A plug-in keeps its name as the device's title (what its stored state and the missing
    // plug-in report name); the slot's title goes before it in its windows and ports.
    if (IInsertDevices* host = IInsertDevices::instance(); host && host->setSlotTitle(device, title)) return;
    device->setTitle(title.text16());
}

void APluginSlot::setFrozen(bool frozen, bool releaseResources, bool keepOnState) {
    if (frozen) {
        if (isFrozen()) return;
        // The on state has to be recorded before the next line clears it. With keepOnState the
        // earlier record stands. A slot that was on thus goes to 0 for the freeze and back to 1 at
        // the end of it.
        if (!keepOnState) setSlotFlag(kFlagOnBeforeFreeze, on->getValue() >= 1);
        on->setValueWith(0, true);
        setSlotFlag(kFlag40, true);
        updateEnablement();
        edit->setValueWith(0, true);
        if (releaseResources) releaseFrozenResources();
        return;
    }
    if (!isFrozen()) return;
    // Both flags are cleared before updateEnablement reads them, and the instance comes back
    // before the slot is switched on again.
    setSlotFlag(kFlag40, false);
    if (hasSlotFlag(kFlag100)) restoreFrozenResources();
    setSlotFlag(kFlag100, false);
    updateEnablement();
    if (hasSlotFlag(kFlagOnBeforeFreeze)) on->setValueWith(1, true);
}

// Enabling again sets on to 1 whatever it was before; unlike setFrozen, no earlier state is kept.
void APluginSlot::setTemporarilyDisabled(bool disabled) {
    setSlotFlag(kFlag80, disabled);
    on->setValueWith(disabled ? 0 : 1, true);
    updateEnablement();
}

void APluginSlot::releaseFrozenResources() {
    PDevice* device = getSlotDevice();
    IInsertDevices* host = IInsertDevices::instance();
    if (!device || !host) return;
    InsertChange change;
    // The device object stays in the slot, but its instance is about to go, so listeners get the
    // same warning as for a removal. kFlag100 records whether the host really released it, and
    // without it restoreFrozenResources does nothing.
    notifyChanged(kBeforeDeviceRemoved);
    setSlotFlag(kFlag100, host->releaseInstance(device));
}

void APluginSlot::restoreFrozenResources() {
    PDevice* device = getSlotDevice();
    IInsertDevices* host = IInsertDevices::instance();
    if (!device || !host || !hasSlotFlag(kFlag100)) return;
    InsertChange change;
    if (host->restoreInstance(device)) {
        setSlotFlag(kFlag100, false);
        // Answers the removal notice sent at the release: listeners meet the restored instance as
        // they would a newly loaded plug-in.
        notifyChanged(kPluginLoaded);
    }
}

bool APluginSlot::isPreFader(ASlotFolder* rack) {
    return rack && rack->isPreFader(this);
}

void APluginSlot::updateEnablement() {
    // One flag is enough to disable the controls: plug-in missing (kFlag20), frozen (kFlag40),
    // temporarily disabled (kFlag80) or instance released (kFlag100). The tempDisabled value
    // mirrors the combined result, so it also reads 1 for a frozen slot.
    const bool usable = !hasSlotFlag(kFlag20 | kFlag40 | kFlag80 | kFlag100);
    on->plugSetEnabled(usable);
    edit->plugSetEnabled(usable);
    bypass->plugSetEnabled(usable && !hasSlotFlag(kFlag20));
    effectType->plugSetEnabled(usable);
    tempDisabled->setValue(usable ? 0 : 1);
}
