/*
 * Puts the compressor component behind the channel's processor interface. A start-up procedure
 * installs the maker; each new device finds the component by class id, instantiates it and asks
 * its controller part for the ids of the control names. Named lookups try that name table first
 * and then the base class, and the conditions, resets, menu and drop handling all build on them.
 * The table describes the controller it was read from, so it is built after instantiation and
 * again after a restore.
 */
#include "sequencer/mixer/processors/pluxctrlcompressor.h"
#include "sequencer/mixer/processors/processoroperator.h"

#include "sequencer/audio/graph/operators/pluxopeffect.h"
#include "sequencer/base/objects/fuid.h"
#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/objects/onetimeprocedure.h"
#include "sequencer/base/strings/ftranslatedstring.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/foundation/modules/fcomponentregistry.h"
#include "sequencer/mixer/processors/components/processorcomponents.h"
#include "sequencer/mixer/slots/aslotfolder.h"
#include "sequencer/plugins/device/pluxparamvalue.h"
#include "sequencer/plugins/host/pluxeditcontroller.h"
#include "sequencer/plugins/sdk/ipluxinterfaces.h"
#include "sequencer/ui/values/menus/umenu.h"

#include <cstring>

CMOBJECT_REGISTER(PluxCtrlCompressor, PluxCtrlInternalEffect, 0)

namespace {

PluxCtrlCompressor::DisplayMaker compressorDisplayMaker = nullptr;

// The context menu's titles, in the interface language.
FTranslatedString compressorActivateTitle = {PluxCtrlCompressor::kActivateTitle, nullptr};
FTranslatedString compressorDeactivateTitle = {PluxCtrlCompressor::kDeactivateTitle, nullptr};
FTranslatedString compressorPresetBrowserTitle = {IChannelProcessor::kOpenPresetBrowserTitle, nullptr};

} // namespace

namespace {

// The order is that of the component's ids 0 to 10. resetSettings takes its names from the front
// of this table, so moving an entry can change which controls are reset.
const char8* const kCompressorControlNames[PluxCtrlCompressor::kControlNameCount] = {
    ProcessorComponents::kCompThreshold,
    ProcessorComponents::kCompRatio,
    ProcessorComponents::kCompAttack,
    ProcessorComponents::kCompRelease,
    ProcessorComponents::kCompAutoRelease,
    ProcessorComponents::kCompAutoMakeUp,
    ProcessorComponents::kCompMakeUpGain,
    ProcessorComponents::kCompGainReduction,
    ProcessorComponents::kCompGainReductionMax,
    ProcessorComponents::kCompGainReductionPeakHold,
    ProcessorComponents::kCompResetGainReductionMax,
};

IChannelProcessor* makeCompressor() {
    return new PluxCtrlCompressor;
}

bool installCompressorMaker() {
    return PluxCtrlCompressor::installMaker();
}

const OneTimeProcedure compressorMakerProcedure(true, &installCompressorMaker,
                                                PluxCtrlCompressor::kRegistrationProcedure, 50);

} // namespace

const char8* const* PluxCtrlCompressor::controlNames() {
    return kCompressorControlNames;
}

bool PluxCtrlCompressor::installMaker() {
    IChannelProcessor::installMaker(kCompressor, &makeCompressor);
    return true;
}

PluxCtrlCompressor::PluxCtrlCompressor(FComponentRegistry* registry) {
    setName(kDeviceName);
    setTitle(kDisplayTitle);
    // Must come before the lookup below, which searches the registry set here.
    if (registry) setComponentRegistry(registry);
    const FUID classId(ProcessorComponents::kCompressorClass);
    // When the class isn't registered or can't be instantiated, the device still exists, but it
    // isn't switched on here and its name table stays empty.
    if (FComponentDescription* description = getComponentRegistry().findComponent(classId))
        if (instantiate(description, ProcessorComponents::kCompressorName, nullptr, kNoIoMode)) setOn(true);
    // Set again so that the fixed title stands whatever instantiation left there.
    setTitle(kDisplayTitle);
    buildCompParamNames();
}

PluxCtrlCompressor::PluxCtrlCompressor(const PluxCtrlCompressor& other)
    : PluxCtrlInternalEffect(other), IChannelProcessor(other), compParamNames(other.compParamNames) {}

PluxCtrlCompressor::~PluxCtrlCompressor() = default;

// Clears the table first, so without a controller or its name lookup interface it ends up empty
// and names resolve through the base class alone.
void PluxCtrlCompressor::buildCompParamNames() {
    compParamNames.clear();
    PluxEditController* holder = getEditController();
    IPluxEditController* controller = holder ? holder->getController() : nullptr;
    if (!controller) return;
    IParameterNameLookup* lookup = nullptr;
    if (controller->queryInterface(IParameterNameLookup::iid, reinterpret_cast<void**>(&lookup)) !=
            kResultOk ||
        !lookup)
        return;
    for (const char8* name : kCompressorControlNames) {
        Plux::ParamID id = 0;
        // A name the controller doesn't know is left out; the remaining ones are still collected.
        if (lookup->getParameterIdByName(name, &id) != kResultOk) continue;
        if (findCompParamId(name) >= 0) continue;
        NameEntry entry;
        entry.name.assign(name);
        entry.id = static_cast<int32>(id);
        compParamNames.push_back(entry);
    }
    // Gives back the reference that queryInterface handed out.
    lookup->release();
}

int32 PluxCtrlCompressor::findCompParamId(const char8* name) const {
    if (!name) return -1;
    for (const NameEntry& entry : compParamNames)
        if (entry.name == name) return entry.id;
    return -1;
}

// "Comp:Ratio" has id 1 and so becomes device tag 4202 (4201 + 1). If the table lacks the name or
// the device has no value under that tag, the base class gets its turn.
UValue* PluxCtrlCompressor::findOwnNamedValue(const char8* name) {
    const int32 id = findCompParamId(name);
    if (id >= 0)
        if (UValue* value = getParamValueByTag(id + kParamTagBase)) return value;
    return PluxCtrlInternalEffect::findOwnNamedValue(name);
}

bool PluxCtrlCompressor::checkCondition(const char8* name) {
    // Answered true without looking at whether an operator exists at the moment.
    if (name && std::strcmp(name, kHasOperatorQuery) == 0) return true;
    const size_t prefix = std::strlen(kHasParamPrefix);
    // What follows the prefix is taken as a value name, so the condition holds exactly when
    // findValue knows it.
    if (name && std::strncmp(name, kHasParamPrefix, prefix) == 0) return findValue(name + prefix) != nullptr;
    return PluxCtrlInternalEffect::checkCondition(name);
}

// The name table is read after the base class has restored, from the controller then in place.
// Title and on switch are set whatever was stored, and even when the restore reports failure.
bool PluxCtrlCompressor::restoreAttributes(FAttributes& attributes) {
    const bool restored = PluxCtrlInternalEffect::restoreAttributes(attributes);
    buildCompParamNames();
    setTitle(kDisplayTitle);
    setOn(true);
    return restored;
}

// Resets only the first kResetNameCount controls of the table; a control without a value is
// skipped.
void PluxCtrlCompressor::resetSettings() {
    for (int32 i = 0; i < kResetNameCount; ++i)
        if (UValue* value = findValue(kCompressorControlNames[i])) value->plugResetToDefault();
}

// Falls back to the control defaults when there is no preset to load, and counts that as success.
// Unlike resetToDefaults, it doesn't suppress edit reports.
bool PluxCtrlCompressor::loadDefaultPreset() {
    if (PluxCtrlInternalEffect::loadDefaultPreset()) return true;
    resetSettings();
    return true;
}

void PluxCtrlCompressor::resetToDefaults() {
    // Lasts until the method returns, so it covers every reset below.
    UValueEditSuppression quiet;
    resetSettings();
}

bool PluxCtrlCompressor::arrangementsChanged(CmArray* inputs, CmArray* outputs) {
    const bool done = PluxCtrlInternalEffect::arrangementsChanged(inputs, outputs);
    setOn(true);
    return done;
}

PluxOperator* PluxCtrlCompressor::getEngineOperator() {
    return PluxCtrlInternalEffect::getEngineOperator();
}

// Handles in-place context menus and section drops itself and answers 1 for them; everything else
// goes to the base class.
int32 PluxCtrlCompressor::handleMessage(FMessage* message) {
    if (message && message->isMessage(kContextMenuMessage) &&
        message->getInt(ASlotFolder::kInPlaceAttribute) != 0) {
        CmObject* object = message->getObject(kMenuAttribute);
        if (!object || !object->isTypeOf("UMenu", true)) return 1;
        auto* menu = static_cast<UMenu*>(object);
        // A value above 0 means bypassed, so the entry then offers to activate the compressor.
        if (UValue* bypass = findValue(kBypassName))
            menu->insertCommandItem(kEditCategory, ASlotFolder::kBypassCommand,
                                    FTranslatedString::get(bypass->getValue() > 0
                                                               ? compressorActivateTitle
                                                               : compressorDeactivateTitle));
        menu->insertCommandItem(kPresetCategory, kOpenBrowserCommand,
                                FTranslatedString::get(compressorPresetBrowserTitle));
        menu->addItem(String(UMenuItem::kSeparatorTitle), 0, nullptr);
        // The base class adds to the same menu after the separator; its result is dropped because
        // the message counts as handled either way.
        PluxCtrlInternalEffect::handleMessage(message);
        return 1;
    }
    if (!message || !message->isMessage(ASlotFolder::kSectionDropMessage))
        return PluxCtrlInternalEffect::handleMessage(message);
    CmObject* object = message->getObject(ASlotFolder::kSourceDeviceAttribute);
    auto* source =
        object && object->isTypeOf(kClassName, true) ? static_cast<PluxCtrlCompressor*>(object) : nullptr;
    // A drop from another kind of device, or from this compressor onto itself, changes nothing but
    // is still consumed.
    if (!source || source == this) return 1;
    const bool duplicate = message->getInt(ASlotFolder::kDuplicateAttribute) == 1;
    auto* tree = new FAttributes;
    // The source is stored before a move bypasses it, so this compressor takes over the bypass
    // state the source had before the drop.
    if (source->storeAttributes(*tree)) {
        // A move leaves the source compressor switched off.
        if (!duplicate)
            if (UValue* bypass = source->findValue(kBypassName)) bypass->setValueWith(1, true);
        // Reading has to start at the head of the lists that storing has just filled.
        tree->rewindLists();
        restoreWithMode(*tree, 1);
    }
    tree->release();
    return 1;
}

// Tags from kParamTagBase up belong to the component; an unknown one there isn't passed on to the
// base class.
UValue* PluxCtrlCompressor::getParameterValue(int32 tag) {
    if (tag >= kParamTagBase) return getParamValueByTag(tag);
    return PluxCtrlInternalEffect::getParameterValue(tag);
}

bool PluxCtrlCompressor::isInactive() {
    return isProcessorBypassedOrOff(*this);
}

// The tag is ignored: every parameter shares one key.
const char8* PluxCtrlCompressor::getParameterIdName(int32) {
    return kParameterKey;
}

int32 PluxCtrlCompressor::findParameterTag(const char8* name) {
    return processorParameterTag(*this, name, [this](const char8* found) { return findValue(found); });
}

PluxCtrlCompressor::DisplayMaker PluxCtrlCompressor::installDisplayMaker(DisplayMaker maker) {
    DisplayMaker previous = compressorDisplayMaker;
    compressorDisplayMaker = maker;
    return previous;
}

// The installed maker serves only the display element's name; without a maker or an element, the
// base class decides.
UView* PluxCtrlCompressor::createView(const char8* name, UIViewElement* element) {
    if (element && compressorDisplayMaker && name && std::strcmp(name, kDisplayElementName) == 0)
        return compressorDisplayMaker(element, getController());
    return PluxCtrlInternalEffect::createView(name, element);
}
