/*
 * Turns one hosted plug-in component into a channel's input stage, whose six controls can be
 * reached by name, by tag or through proxies. Edits pass through setNormalizedEdited, which sets
 * the parameter value and reports it, and linear gain factors are converted to normalized values
 * on the way in and back on the way out. While the filter holds a direct-monitoring node, notify
 * turns changes of gain, phase or bypass into one signed gain for it. The component has to exist
 * before the proxies are bound, and the maker has to be installed before the mixer can ask for a
 * filter.
 */
#include "sequencer/mixer/processors/pluxctrlinputfilter.h"
#include "sequencer/mixer/processors/processoroperator.h"

#include "sequencer/audio/device/pluxdirectmonitoring.h"
#include "sequencer/audio/device/pluxdirectmonitoringroot.h"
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
#include "sequencer/ui/commands/gaction.h"
#include "sequencer/ui/values/menus/umenu.h"
#include "sequencer/ui/values/uvalueproxy.h"

#include <algorithm>
#include <cmath>
#include <cstring>

CMOBJECT_REGISTER(PluxCtrlInputFilter, PluxCtrlInternalEffect, 0)

namespace {

// Stays null until installDisplayMaker is called; createView then leaves the display element to
// the base.
PluxCtrlInputFilter::DisplayMaker inputFilterDisplayMaker = nullptr;

} // namespace

namespace {

FTranslatedString inputFilterTitle = {PluxCtrlInputFilter::kDisplayTitle, nullptr};
// The context menu's titles, in the interface language.
FTranslatedString inputFilterActivateTitle = {PluxCtrlInputFilter::kActivateTitle, nullptr};
FTranslatedString inputFilterDeactivateTitle = {PluxCtrlInputFilter::kDeactivateTitle, nullptr};
FTranslatedString inputFilterInvertPhaseTitle = {PluxCtrlInputFilter::kInvertPhaseTitle, nullptr};
FTranslatedString inputFilterPresetBrowserTitle = {IChannelProcessor::kOpenPresetBrowserTitle, nullptr};

// Pairs a published name with its device tag. The row number doubles as the proxy index, and
// controlValue computes that index as the tag minus 4201, so rows must follow the tags without
// gaps: "inputPhase", tag 4202, is row 1.
struct InputFilterName {
    const char8* name;
    int32 tag;
};
// The published names in the order of the proxies.
constexpr InputFilterName kInputFilterNames[] = {
    {IChannelInputFilter::kInputGainName, IChannelInputFilter::kTagInputGain},
    {IChannelInputFilter::kInputPhaseName, IChannelInputFilter::kTagInputPhase},
    {IChannelInputFilter::kLowCutOnName, IChannelInputFilter::kTagLowCutOn},
    {IChannelInputFilter::kLowCutFreqName, IChannelInputFilter::kTagLowCutFreq},
    {IChannelInputFilter::kHighCutOnName, IChannelInputFilter::kTagHighCutOn},
    {IChannelInputFilter::kHighCutFreqName, IChannelInputFilter::kTagHighCutFreq},
};

IChannelProcessor* makeInputFilter() {
    return new PluxCtrlInputFilter;
}

bool installInputFilterMaker() {
    return PluxCtrlInputFilter::installMaker();
}

// Constructing this static object is what enters installInputFilterMaker among the start-up
// procedures.
const OneTimeProcedure inputFilterMakerProcedure(true, &installInputFilterMaker,
                                                 PluxCtrlInputFilter::kRegistrationProcedure, 50);

} // namespace

bool PluxCtrlInputFilter::installMaker() {
    IChannelProcessor::installMaker(kInputFilter, &makeInputFilter);
    return true;
}

// Leaves a usable device even when the class is not registered: the proxies exist in either case,
// but the device is then not switched on here.
PluxCtrlInputFilter::PluxCtrlInputFilter(FComponentRegistry* registry) {
    for (UValueProxy*& proxy : proxies) proxy = new UValueProxy;
    setName(kDeviceName);
    setTitle(FTranslatedString::get(inputFilterTitle));
    // Must come before the lookup below, which asks getComponentRegistry for the class.
    if (registry) setComponentRegistry(registry);
    const FUID classId(ProcessorComponents::kInputFilterClass);
    if (FComponentDescription* description = getComponentRegistry().findComponent(classId))
        if (instantiate(description, ProcessorComponents::kInputFilterName, nullptr, kNoIoMode)) setOn(true);
    // Runs after instantiate, because the parameter values the proxies point at come with the
    // component.
    bindProxies();
}

PluxCtrlInputFilter::PluxCtrlInputFilter(const PluxCtrlInputFilter& other)
    : PluxCtrlInternalEffect(other), IChannelInputFilter(other) {
    // Takes the targets from the original's proxies instead of looking them up by tag, so both
    // devices edit the same values while each owns its proxy objects.
    for (int32 i = 0; i < kProxyCount; ++i) proxies[i] = new UValueProxy(other.proxies[i]->getTarget());
}

PluxCtrlInputFilter::~PluxCtrlInputFilter() {
    // The node stays in its root's list until the channel removes it; the filter lets go of its
    // own reference.
    if (directMonitoringNode) directMonitoringNode->release();
    // Clears the target before the release, so that a proxy still referenced elsewhere no longer
    // points at a value of this device.
    for (UValueProxy* proxy : proxies) {
        proxy->setTarget(nullptr);
        proxy->release();
    }
}

void PluxCtrlInputFilter::bindProxies() {
    for (int32 i = 0; i < kProxyCount; ++i)
        proxies[i]->setTarget(getParamValueByTag(kInputFilterNames[i].tag));
}

// Decides by name first: "subVolume" and "inputPhase" match one tag each, while "inputFilter"
// matches whatever tag is given. A null name matches nothing.
bool PluxCtrlInputFilter::hasParameterKey(const char8* name, int32 tag) {
    if (!name) return false;
    if (std::strcmp(name, kSubVolumeKey) == 0) return tag == kTagInputGain;
    if (std::strcmp(name, kInputPhaseName) == 0) return tag == kTagInputPhase;
    return std::strcmp(name, kParameterKey) == 0;
}

// The six published names win over the base's; a name outside the table falls through to the base.
UValue* PluxCtrlInputFilter::findOwnNamedValue(const char8* name) {
    if (!name) return nullptr;
    for (const InputFilterName& entry : kInputFilterNames)
        if (std::strcmp(name, entry.name) == 0) return getParamValueByTag(entry.tag);
    return PluxCtrlInternalEffect::findOwnNamedValue(name);
}

bool PluxCtrlInputFilter::isParameterAutomatable(int32 tag) {
    // The input gain is the channel's trim: it is not automated.
    if (tag == kTagInputGain) return false;
    return PluxCtrlInternalEffect::isParameterAutomatable(tag);
}

PluxOperator* PluxCtrlInputFilter::getEngineOperator() {
    return PluxCtrlInternalEffect::getEngineOperator();
}

PluxParamValue* PluxCtrlInputFilter::controlValue(int32 tag) {
    if (PluxParamValue* value = findParameterNode(tag)) return value;
    // A copy reaches the values through its proxies, bound to the original's.
    const int32 index = tag - kTagInputGain;
    // The range check keeps a foreign tag from indexing outside the array: 4200 gives -1 and 4207
    // gives 6, and both end as null. The type test then guards the cast, since a proxy can hold
    // any UValue.
    UValue* target = index >= 0 && index < kProxyCount ? proxies[index]->getTarget() : nullptr;
    return target && target->isTypeOf("PluxParamValue", true) ? static_cast<PluxParamValue*>(target)
                                                              : nullptr;
}

// Sets the value first and reports it second, so that whoever handles the edit reads the new
// number.
bool PluxCtrlInputFilter::setNormalizedEdited(int32 tag, double normalized) {
    PluxParamValue* value = controlValue(tag);
    if (!value) return false;
    value->setNormalizedValue(normalized);
    value->valueEdited();
    return true;
}

double PluxCtrlInputFilter::getNormalized(int32 tag, double fallback) {
    PluxParamValue* value = controlValue(tag);
    return value ? value->getNormalizedValue() : fallback;
}

void PluxCtrlInputFilter::resetToDefaults() {
    {
        // Lives to the end of the inner block, so the six edits run under the suppression and the
        // device reset after the block does not.
        UValueEditSuppression quiet;
        setNormalizedEdited(kTagInputGain, 0.5);
        setNormalizedEdited(kTagInputPhase, 0.);
        setNormalizedEdited(kTagLowCutOn, 0.);
        setNormalizedEdited(kTagHighCutOn, 0.);
        setNormalizedEdited(kTagLowCutFreq, 0.);
        setNormalizedEdited(kTagHighCutFreq, 1.);
    }
    reset();
}

// Without a stored default preset the built-in defaults take its place, so callers get true on
// both paths.
bool PluxCtrlInputFilter::loadDefaultPreset() {
    if (PluxCtrlInternalEffect::loadDefaultPreset()) return true;
    resetToDefaults();
    return true;
}

// Computes 10 to the power of dB / 20: +6 dB gives about 1.995. quantizeInputGainFactor uses the
// same widened 0.05f, so equal normalized values give equal factors in both.
float PluxCtrlInputFilter::getInputGainFactor() {
    const double decibels = normalizedToPlain(kTagInputGain, getNormalized(kTagInputGain, 0.5));
    return static_cast<float>(std::pow(10., decibels * double(0.05f)));
}

// The comparison is negated on purpose: a factor of 0 gives minus infinity and a negative one
// gives NaN, and both fail the >= test and end at 0. A factor of 0.001 is -60 dB, below the range,
// and ends there too.
double PluxCtrlInputFilter::normalizedOfFactor(float factor) {
    const double decibels = 20. * std::log10(double(factor));
    // No number (a negative factor) or below the range: the gain's minimum.
    if (!(decibels >= double(kMinGainDb))) return 0.;
    // An infinite factor is caught before the conversion, which would otherwise work on infinity.
    if (std::isinf(decibels)) return 1.;
    const double normalized = plainToNormalized(kTagInputGain, decibels);
    return std::isfinite(normalized) ? std::clamp(normalized, 0., 1.) : 0.;
}

// Sends the factor through the parameter's scale and back, so the caller sees what the gain
// control can hold. At the bottom of the range it answers exactly 0, not the roughly 0.004 that
// -48 dB would give.
float PluxCtrlInputFilter::quantizeInputGainFactor(float factor) {
    const double normalized = normalizedOfFactor(factor);
    if (!(normalized > 0.)) return 0.f;
    return static_cast<float>(std::pow(10., normalizedToPlain(kTagInputGain, normalized) * double(0.05f)));
}

void PluxCtrlInputFilter::setInputGainFactor(float factor) {
    setNormalizedEdited(kTagInputGain, normalizedOfFactor(factor));
}

void PluxCtrlInputFilter::setInputPhase(bool inverted) {
    setNormalizedEdited(kTagInputPhase, inverted ? 1. : 0.);
}

bool PluxCtrlInputFilter::isInputPhaseInverted() {
    return getNormalized(kTagInputPhase, 0.) > 0.;
}

// Drops an earlier node first, so the filter holds at most one, and sets the gain at once because
// notify reports later changes only.
void PluxCtrlInputFilter::createDirectMonitoringNode(PluxDirectMonitoringRoot& root) {
    removeDirectMonitoringNode(&root);
    directMonitoringNode = new PluxDirectMonitoringGainNode;
    root.addNode(directMonitoringNode);
    updateDirectMonitoringGain();
}

// The root forgets the node before the filter releases its own reference. A null root skips that
// step and just gives up the reference.
void PluxCtrlInputFilter::removeDirectMonitoringNode(PluxDirectMonitoringRoot* root) {
    if (!directMonitoringNode) return;
    if (root) root->removeNode(directMonitoringNode);
    directMonitoringNode->release();
    directMonitoringNode = nullptr;
}

void PluxCtrlInputFilter::refreshDirectMonitoringNode() {
    if (directMonitoringNode) directMonitoringNode->removeUnconnected();
}

void PluxCtrlInputFilter::updateDirectMonitoringGain() {
    if (!directMonitoringNode) return;
    // The device's own bypass switch (the plug-in's bypass parameter behind it).
    UValue* bypass = findValue(kBypassName);
    // Unity gain is the bypassed case. Otherwise a factor of 0.5 with inverted phase becomes -0.5,
    // so one number carries both gain and polarity.
    float gain = 1.f;
    if (!bypass || bypass->getValue() <= 0) {
        gain = getInputGainFactor();
        if (isInputPhaseInverted()) gain = -gain;
    }
    directMonitoringNode->setGain(gain);
}

void PluxCtrlInputFilter::notify(CmObject* sender, int32 message) {
    PluxCtrlInternalEffect::notify(sender, message);
    // The base has already handled the message; without a node there is no gain to refresh.
    if (message != UValue::kChanged || !sender || !directMonitoringNode) return;
    // Lookups that find nothing give null entries, which the test in the loop skips.
    for (CmObject* watched :
         {static_cast<CmObject*>(findParameterNode(kTagInputGain)),
          static_cast<CmObject*>(findParameterNode(kTagInputPhase)), static_cast<CmObject*>(getBypassValue()),
          static_cast<CmObject*>(findValue(kBypassName))})
        if (watched && sender == watched) updateDirectMonitoringGain();
}

bool PluxCtrlInputFilter::arrangementsChanged(CmArray* inputs, CmArray* outputs) {
    PluxCtrlInternalEffect::arrangementsChanged(inputs, outputs);
    // Runs whatever the base answered, and the result is true regardless of it.
    setOn(true);
    return true;
}

// Copies the source's settings through a temporary attribute tree. They are stored before the
// source is bypassed, so a moved filter does not arrive here switched off.
bool PluxCtrlInputFilter::takeDroppedSettings(PluxCtrlInputFilter& source, bool duplicate) {
    auto* tree = new FAttributes;
    const bool stored = source.storeAttributes(*tree);
    if (stored) {
        // A move leaves the source switched off.
        if (!duplicate)
            if (UValue* bypass = source.findValue(kBypassName)) bypass->setValueWith(1, true);
        // Storing leaves the lists at their end; reading has to start from the front.
        tree->rewindLists();
        restoreWithMode(*tree, 1);
    }
    tree->release();
    return stored;
}

int32 PluxCtrlInputFilter::handleMessage(FMessage* message) {
    // False for a null message, which is why the branches testing inPlace may use the message
    // without checking it again.
    const bool inPlace = message && message->getInt(ASlotFolder::kInPlaceAttribute) != 0;
    if (inPlace && message->isMessage(kContextMenuMessage)) {
        CmObject* object = message->getObject(kMenuAttribute);
        if (!object || !object->isTypeOf("UMenu", true)) return 1;
        auto* menu = static_cast<UMenu*>(object);
        if (UValue* bypass = findValue(kBypassName))
            menu->insertCommandItem(kEditCategory, ASlotFolder::kBypassCommand,
                                    FTranslatedString::get(bypass->getValue() > 0
                                                               ? inputFilterActivateTitle
                                                               : inputFilterDeactivateTitle));
        menu->insertCommandItem(kEditCategory, kInvertCommand,
                                FTranslatedString::get(inputFilterInvertPhaseTitle));
        menu->insertCommandItem(kPresetCategory, kOpenBrowserCommand,
                                FTranslatedString::get(inputFilterPresetBrowserTitle));
        // Separates the filter's own entries from those the base adds next.
        menu->addItem(String(UMenuItem::kSeparatorTitle), 0, nullptr);
        PluxCtrlInternalEffect::handleMessage(message);
        return 1;
    }
    // The same command test serves both messages: a query just answers 1, while an execution also
    // flips the phase, from 0 to 1 or from 1 to 0.
    const bool execute = message && message->isMessage(GAction::kInterpretMessage);
    if (inPlace && (execute || message->isMessage(GAction::kCanInterpretMessage))) {
        CmObject* object = message->getObject(GAction::kActionAttribute);
        auto* action = object && object->isTypeOf("GAction", true) ? static_cast<GAction*>(object) : nullptr;
        if (action && std::strcmp(action->getCategory().text8(), kEditCategory) == 0 &&
            std::strcmp(action->getName().text8(), kInvertCommand) == 0) {
            if (execute)
                setNormalizedEdited(kTagInputPhase, getNormalized(kTagInputPhase, 0.) < 1. ? 1. : 0.);
            return 1;
        }
    }
    if (message && message->isMessage(ASlotFolder::kSectionDropMessage)) {
        CmObject* object = message->getObject(ASlotFolder::kSourceDeviceAttribute);
        auto* source = object && object->isTypeOf(kClassName, true)
                           ? static_cast<PluxCtrlInputFilter*>(object)
                           : nullptr;
        // A filter dropped on itself is ignored, but the message still counts as handled.
        if (source && source != this)
            takeDroppedSettings(*source, message->getInt(ASlotFolder::kDuplicateAttribute) == 1);
        return 1;
    }
    return PluxCtrlInternalEffect::handleMessage(message);
}

// Tags from kParamTagBase on go straight to the component's parameters; lower ones are the
// device's own.
UValue* PluxCtrlInputFilter::getParameterValue(int32 tag) {
    if (tag >= kParamTagBase) return getParamValueByTag(tag);
    return PluxCtrlInternalEffect::getParameterValue(tag);
}

bool PluxCtrlInputFilter::isInactive() {
    return isProcessorBypassedOrOff(*this);
}

const char8* PluxCtrlInputFilter::getParameterIdName(int32) {
    return kParameterKey;
}

bool PluxCtrlInputFilter::hasParameterIdName(const char8* name, int32 tag) {
    return hasParameterKey(name, tag) || PluxCtrlInternalEffect::hasParameterIdName(name, tag);
}

int32 PluxCtrlInputFilter::findParameterTag(const char8* name) {
    return processorParameterTag(*this, name, [this](const char8* found) { return findValue(found); });
}

// Returns the maker it replaces, so a caller can put that one back later.
PluxCtrlInputFilter::DisplayMaker PluxCtrlInputFilter::installDisplayMaker(DisplayMaker maker) {
    DisplayMaker previous = inputFilterDisplayMaker;
    inputFilterDisplayMaker = maker;
    return previous;
}

UView* PluxCtrlInputFilter::createView(const char8* name, UIViewElement* element) {
    // All four conditions must hold; a null element or name goes to the base without being
    // compared.
    if (element && inputFilterDisplayMaker && name && std::strcmp(name, kDisplayElementName) == 0)
        return inputFilterDisplayMaker(element, getController());
    return PluxCtrlInternalEffect::createView(name, element);
}
