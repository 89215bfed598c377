/*
 * Runs a channel's four-band equalizer as a plug-in device, turning band names, menu commands,
 * presets and older file layouts into parameter settings of one hosted component.
 * buildBandParamTags fills a list from control index to parameter tag; controlValue, setControl
 * and the named lookup read it, so it is rebuilt after the component is loaded, restored or
 * released. Writes by index or tag pass through setTagValue, which updates the host value, the
 * edit controller and the processor's queue. updateActive derives one on state from the band
 * switches and the bypass, and announceChanged tells the listeners that something moved.
 */
#include "sequencer/mixer/processors/pluxctrleq.h"
#include "sequencer/mixer/processors/processoroperator.h"

#include "sequencer/audio/graph/operators/pluxopeffect.h"
#include "sequencer/audio/streams/aspeakerarrangement.h"
#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/objects/onetimeprocedure.h"
#include "sequencer/foundation/archives/cmarchive.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/containers/cmarray.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/foundation/modules/fcomponentregistry.h"
#include "sequencer/foundation/streams/fstream.h"
#include "sequencer/mixer/engine/mixerdevice/pluxmixerdevice.h"
#include "sequencer/mixer/processors/components/processorcomponents.h"
#include "sequencer/mixer/processors/views/eqcurveprovider.h"
#include "sequencer/mixer/slots/aslotfolder.h"
#include "sequencer/mixer/slots/pmixergroup.h"
#include "sequencer/plugins/device/pluxctrlstate.h"
#include "sequencer/plugins/device/pluxparamvalue.h"
#include "sequencer/plugins/device/pluxunitnode.h"
#include "sequencer/plugins/host/pluxaudiocomponent.h"
#include "sequencer/plugins/host/pluxeditcontroller.h"
#include "sequencer/ui/commands/gaction.h"
#include "sequencer/ui/values/menus/umenu.h"
#include "sequencer/ui/values/uintvalue.h"
#include "sequencer/ui/values/ustringlistvalue.h"
#include "sequencer/ui/values/uvalueproxy.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

CMOBJECT_REGISTER(PluxCtrlEQ, PluxCtrlInternalEffect, 0)

namespace {

// The normalized value of a plug-in value holding a number in its own units (0..its maximum).
double steppedNormalized(PluxParamValue* value, double integer) {
    // A null value or a maximum of 0 gives 0 and avoids the division. Otherwise the number is a
    // share of the maximum: 3 with a maximum of 12 gives 0.25. Nothing is bounded here;
    // setTagValue does that.
    const float max = value ? value->plugGetMaxFloat() : 0.f;
    return max > 0.f ? integer / double(max) : 0.;
}

// The component's names of the 27 controls, in the order of `bandParamTags`.
struct EqControlNames {
    // Each name has 24 bytes with its end mark. snprintf cuts a longer one, and the component
    // would then be asked for a name it does not know.
    char names[PluxCtrlEQ::kControlCount][24] = {};
    EqControlNames() {
        using namespace ProcessorComponents;
        // This order fixes the group numbers: on 0, type 1, gain 2, frequency 3, Q 4, inversion 5.
        // kBandSuffixes and the fixed tags in buildBandParamTags count on the same order, so they
        // have to change together.
        const char8* formats[6] = {kEqBandOnFormat,        kEqBandTypeFormat, kEqBandGainFormat,
                                   kEqBandFrequencyFormat, kEqBandQFormat,    kEqBandInverseFormat};
        // The index is group times band count plus band. The 27 controls less three single ones
        // leave six groups of four, so the gain (group 2) of the third band is 2 * 4 + 2 = 10. The
        // name itself carries the band number from 1.
        for (int32 group = 0; group < 6; group++)
            for (int32 b = 0; b < PluxCtrlEQ::kBandCount; b++)
                std::snprintf(names[group * PluxCtrlEQ::kBandCount + b], sizeof(names[0]), formats[group],
                              b + 1);
        // The single names are passed as arguments of "%s", so a percent sign in one would be
        // copied and not read as a format.
        std::snprintf(names[PluxCtrlEQ::kInverseAllControl], sizeof(names[0]), "%s", kEqInverseAll);
        std::snprintf(names[PluxCtrlEQ::kSpectrumControl], sizeof(names[0]), "%s", kEqEnableSpectrum);
        std::snprintf(names[PluxCtrlEQ::kResetControl], sizeof(names[0]), "%s", kEqResetAll);
    }
};

const EqControlNames& eqControlNames() {
    // Built on the first call and kept for the life of the program; the language makes sure that
    // this happens once even when threads meet here.
    static const EqControlNames names;
    return names;
}

// The band suffixes of the value names, in the order they are tried, with their groups.
struct BandSuffix {
    const char8* text;
    int32 group;
};
// The entries stand in the order of trying, not of the groups, so each carries its group number.
// The match is by beginning and the first hit wins: a new suffix that starts with "q" would have
// to stand before "q" to be reached.
constexpr BandSuffix kBandSuffixes[] = {{"on", 0}, {"gain", 2}, {"freq", 3},
                                        {"q", 4},  {"inv", 5},  {"type", 1}};

IChannelProcessor* makeChannelEq() {
    return new PluxCtrlEQ;
}

bool installEqMaker() {
    return PluxCtrlEQ::installMaker();
}

// Constructed with the file's static objects; it hands installEqMaker over to be run as a start-up
// procedure, under the registration name.
const OneTimeProcedure eqMakerProcedure(true, &installEqMaker, PluxCtrlEQ::kRegistrationProcedure, 50);

// Null equals nothing, not even another null, so callers can pass an absent name straight in.
bool isText(const char8* a, const char8* b) {
    return a && b && std::strcmp(a, b) == 0;
}

String formatted(const char16* format, int32 number) {
    String text(format);
    String out;
    out.printf(text.text16(), number);
    return out;
}

} // namespace

namespace {
// Null until a maker is installed; createView then leaves the display names to the base. It is one
// pointer shared by all EQs.
PluxCtrlEQ::DisplayMaker eqDisplayMaker = nullptr;
} // namespace

// The answered previous maker lets a caller put it back later.
PluxCtrlEQ::DisplayMaker PluxCtrlEQ::installDisplayMaker(DisplayMaker maker) {
    DisplayMaker previous = eqDisplayMaker;
    eqDisplayMaker = maker;
    return previous;
}

// The maker gets this EQ as the object to read from. It is asked only when there is an element, an
// installed maker and one of the display names; every other request is the base's.
UView* PluxCtrlEQ::createView(const char8* name, UIViewElement* element) {
    if (element && eqDisplayMaker && name)
        for (const char8* displayName : kDisplayElementNames)
            if (std::strcmp(name, displayName) == 0) return eqDisplayMaker(element, this);
    return PluxCtrlInternalEffect::createView(name, element);
}

bool PluxCtrlEQ::installMaker() {
    IChannelProcessor::installMaker(kEqualizer, &makeChannelEq);
    return true;
}

// The public form always loads the component. The form with load false leaves the EQ without one
// and with an empty tag list, so its control lookups answer null until a component is there.
PluxCtrlEQ::PluxCtrlEQ(FComponentRegistry* registry) : PluxCtrlEQ(registry, true) {}

PluxCtrlEQ::PluxCtrlEQ(FComponentRegistry* registry, bool load) {
    // The values come first: loadComponent ends in buildBandParamTags and updateActive, which
    // write to resetProxy and activeValue. The registry also has to be set before loading, because
    // loadComponent searches it.
    makeValues();
    setName(kDeviceName);
    setTitle(kTitle);
    if (registry) setComponentRegistry(registry);
    if (load) loadComponent();
}

PluxCtrlEQ::PluxCtrlEQ(const PluxCtrlEQ& other)
    : PluxCtrlInternalEffect(other), IChannelProcessor(other), bandParamTags(other.bandParamTags) {
    // The helper values are made anew, since each EQ releases its own in the destructor; only
    // their numbers are taken over. The tag list can be copied as it is because it holds numbers
    // and no pointers. The reset proxy is aimed at this copy's control, or a reset here would act
    // on the other EQ.
    makeValues();
    activeValue->setValue(other.activeValue->getValue());
    spectrumDisplayViewCount->setValue(other.spectrumDisplayViewCount->getValue());
    resetProxy->setTarget(controlValue(kResetControl));
}

void PluxCtrlEQ::makeValues() {
    resetProxy = new UValueProxy;
    changedValue = new UValue;
    activeValue = new UValue;
    activeValue->setFlag(kActiveValueFlag, true);
    spectrumDisplayViewCount = new UIntValue(0, 1);
    // The count is a number of open displays, with an upper limit. This EQ is its controller, so a
    // change arrives in notify, which switches the component's analysis on or off.
    spectrumDisplayViewCount->setMax(kSpectrumCountMax);
    spectrumDisplayViewCount->setController(this, 0, false);
}

PluxCtrlEQ::~PluxCtrlEQ() {
    // The operator may outlive the EQ in the graph: it must not call back into it.
    if (auto* effect = dynamic_cast<Operator*>(PluxCtrlInternalEffect::getEngineOperator()))
        effect->forgetOwner(this);
    // The proxy lets go of its target and the count of its controller before they are released.
    // Someone else may still hold a reference to either, and a later change must not reach an EQ
    // that is gone.
    resetProxy->setTarget(nullptr);
    resetProxy->release();
    changedValue->release();
    activeValue->release();
    spectrumDisplayViewCount->setController(nullptr, 0, false);
    spectrumDisplayViewCount->release();
}

tresult PluxCtrlEQ::queryInterface(const TUID& iid, void** obj) {
    // The component's own curve is preferred. If there is no component, or it does not answer with
    // a curve, a provider over this EQ's values stands in, so a valid request for a curve succeeds
    // in both cases.
    if (obj && (FUID(iid) == FUID(IEqCurve::iid) || FUID(iid) == FUID(IEqCurve::iid2))) {
        if (PluxAudioComponent* holder = getProcessor())
            if (FUnknown* component = holder->getPlugObject())
                if (component->queryInterface(iid, obj) == kResultOk && *obj) return kResultOk;
        // A new provider is made for each such request and is not kept here; the reference it
        // starts with goes to the caller, who has to release it.
        auto* provider = new EqCurveProvider(this);
        *obj = static_cast<IEqCurve*>(provider);
        return kResultOk;
    }
    return PluxCtrlInternalEffect::queryInterface(iid, obj);
}

// The operator keeps a way back to this EQ, which is why the destructor calls forgetOwner on it.
PluxOpEffect* PluxCtrlEQ::makeEngineOperator() {
    return new Operator(this);
}

// Both base classes ask for the operator; this one answer serves the device side and the channel
// processor side.
PluxOperator* PluxCtrlEQ::getEngineOperator() {
    return PluxCtrlInternalEffect::getEngineOperator();
}

bool PluxCtrlEQ::loadComponent() {
    FComponentDescription* description =
        getComponentRegistry().findComponent(FUID(ProcessorComponents::kEqClass));
    // Loading counts only when the class is in the registry, the instance could be made and the
    // device does not report itself as missing.
    const bool loaded =
        description && instantiate(description, kDeviceName, nullptr, kNoIoMode) && !isMissing();
    // The tags are built even after a failed load, so that the list and the reset proxy match the
    // component that is there now. They must precede updateActive, which finds the band switches
    // through them.
    buildBandParamTags();
    if (loaded) {
        addTrackPresetEntry();
        setOn(true);
    }
    updateActive();
    return loaded;
}

void PluxCtrlEQ::addTrackPresetEntry() {
    UValue* menu = getValueContainer().findValue(kFileMenuName);
    // The menu is looked up by name, so its type is checked before the cast. The contains test
    // keeps the entry single when the component is loaded again.
    if (!menu || !menu->isTypeOf("UStringListValue")) return;
    auto* list = static_cast<UStringListValue*>(menu);
    if (!list->contains(kFromTrackPresetTitle)) list->append(kFromTrackPresetTitle);
}

FAttributes* PluxCtrlEQ::getPresetData(PDevice* device) {
    auto* attributes = new FAttributes;
    // A null device gives an empty tree, never null. The caller receives the new tree and has to
    // release it.
    if (device) device->storeAttributes(*attributes);
    attributes->convertObjectsForArchive();
    return attributes;
}

bool PluxCtrlEQ::applyPresetData(PDevice* device, CmObject* attributes) {
    // An object that is no attribute tree is refused before any setting changes.
    if (!attributes || !attributes->isTypeOf("FAttributes")) return false;
    auto* tree = static_cast<FAttributes*>(attributes);
    // Reading a sub list moves its read position, so a tree that was read before is rewound;
    // otherwise the bands could seem to be used up. The defaults are set before the restore, so a
    // control of this EQ that the tree does not mention does not keep its former value.
    tree->rewindLists();
    resetToDefaults();
    if (!device || !device->isTypeOf("PluxCtrlEQ")) return false;
    auto* eq = static_cast<PluxCtrlEQ*>(device);
    const bool applied = eq->restoreWithMode(*tree, 1);
    // The restore may have changed the component's parameters, so the tags are read again before
    // the active state is worked out from them.
    eq->buildBandParamTags();
    eq->updateActive();
    eq->announceChanged();
    return applied;
}

CmObject* PluxCtrlEQ::getPresetData(FObject* target) {
    // An object that is no PDevice becomes null in the cast and yields the empty tree.
    return getPresetData(dynamic_cast<PDevice*>(target));
}

bool PluxCtrlEQ::setPresetData(FObject* target, CmObject* object) {
    return applyPresetData(dynamic_cast<PDevice*>(target), object);
}

bool PluxCtrlEQ::loadPresetFile(FNPath* path, const int32* listId, int32 programIndex) {
    const bool loaded = PluxCtrlInternalEffect::loadPresetFile(path, listId, programIndex);
    // A loaded preset changes many values at once; one notification is enough for listeners to
    // read them again.
    if (loaded) announceChanged();
    return loaded;
}

bool PluxCtrlEQ::releaseComponent() {
    const bool released = releasePlugin();
    // This runs after the release on purpose: with no processor left the list becomes empty and
    // the reset proxy loses its target, so no stale tag is looked up.
    buildBandParamTags();
    return released;
}

bool PluxCtrlEQ::setArrangements(const ASpeakerArrangement& input, const ASpeakerArrangement& output) {
    PluxAudioComponent* holder = getProcessor();
    if (!holder) return false;
    // The arrangements are handed over before the restart with kIoChanged, so the restart already
    // works with the new ones. Without a component nothing is done and the answer is false.
    giveComponentArrangements(*holder, input, output);
    // The channel's own speakers are no edit of the project: the device stays as modified as
    // it was.
    const bool wasModified = isModified();
    restartComponent(kIoChanged);
    if (!wasModified) clearModified();
    setOn(true);
    return true;
}

//------------------------------------------------------------------------------------------------
// Controls

void PluxCtrlEQ::buildBandParamTags() {
    // The list is emptied first, so an EQ without a processor or controller ends with no tags and
    // controlTag answers -1 for every index.
    bandParamTags.clear();
    PluxEditController* controller = getProcessor() ? getEditController() : nullptr;
    FUnknown* object = controller ? controller->getPlugObject() : nullptr;
    if (object) {
        IParameterNameLookup* lookup = nullptr;
        if (object->queryInterface(IParameterNameLookup::iid, reinterpret_cast<void**>(&lookup)) ==
                kResultOk &&
            lookup) {
            for (int32 i = 0; i < kControlCount; i++) {
                Plux::ParamID id = 0;
                const bool known = lookup->getParameterIdByName(eqControlNames().names[i], &id) == kResultOk;
                // An unknown name still takes its place as -1. Leaving it out would shift all
                // later controls to a wrong index.
                bandParamTags.push_back(known ? tagOfParameter(int32(id)) : -1);
            }
            lookup->release();
        } else {
            // The fixed tags: on, type, gain, frequency and Q from 4224 on, the inversions from
            // 14246, and one tag for both the inverse-all and the analysis entries.
            for (int32 i = 0; i < kInverseControl; i++) bandParamTags.push_back(kFixedOnTag + i);
            for (int32 b = 0; b < kBandCount; b++) bandParamTags.push_back(kFixedInverseTag + b);
            bandParamTags.push_back(kFixedSharedTag);
            bandParamTags.push_back(kFixedSharedTag);
        }
    }
    // The device reset drives the component's momentary reset of every control.
    resetProxy->setTarget(findOwnNamedValue(kResetName));
}

int32 PluxCtrlEQ::controlTag(int32 index) const {
    // Covers the empty list as well as an index past its end, so callers need no check of their
    // own for a component that is not loaded.
    if (index < 0 || index >= int32(bandParamTags.size())) return -1;
    return bandParamTags[size_t(index)];
}

UValue* PluxCtrlEQ::controlValue(int32 index) {
    const int32 tag = controlTag(index);
    return tag >= 0 ? getParamValueByTag(tag) : nullptr;
}

UValue* PluxCtrlEQ::findOwnNamedValue(const char8* name) {
    if (!name) return nullptr;
    const size_t prefix = std::strlen(kBandPrefix);
    if (std::strncmp(name, kBandPrefix, prefix) == 0) {
        char* end = nullptr;
        const long band = std::strtol(name + prefix, &end, 10);
        // A name has to be the prefix, a band number within range, one separator and a suffix.
        // Band "2" with "gain" gives 2 * 4 + 2 - 1 = 9. The length test makes sure that the suffix
        // has at least one character. Names that fail here, or whose suffix is not in the table,
        // go on to the base.
        if (end != name + prefix && band >= 1 && band <= kBandCount && std::strlen(name) > 6) {
            // The suffix from the seventh character: after the digit and one separator.
            const char8* suffix = name + 6;
            for (const BandSuffix& s : kBandSuffixes)
                if (std::strncmp(suffix, s.text, std::strlen(s.text)) == 0)
                    return controlValue(s.group * kBandCount + int32(band) - 1);
        }
    } else if (isText(name, kInverseName)) {
        return controlValue(kInverseAllControl);
    } else if (isText(name, kEnableSpectrumName)) {
        return controlValue(kSpectrumControl);
    } else if (isText(name, kResetName)) {
        return controlValue(kResetControl);
    } else if (isText(name, kChangedName)) {
        return changedValue;
    } else if (isText(name, kActiveName)) {
        return activeValue;
    } else if (isText(name, kSpectrumCountName)) {
        return spectrumDisplayViewCount;
    }
    return PluxCtrlInternalEffect::findOwnNamedValue(name);
}

int32 PluxCtrlEQ::findParameterTag(const char8* name) {
    // The lookup handed in is this EQ's own, so band names resolve to the tags of the loaded
    // component.
    return processorParameterTag(*this, name,
                                 [this](const char8* found) { return findOwnNamedValue(found); });
}

bool PluxCtrlEQ::checkCondition(const char8* name) {
    if (!name) return false;
    const size_t eqLength = std::strlen(kHasEqQuery);
    if (std::strncmp(name, kHasEqQuery, eqLength) == 0) {
        // No number counts as 0.
        return std::atoi(name + eqLength) < 5;
    }
    if (isText(name, kHasOperatorQuery)) return true;
    const size_t paramLength = std::strlen(kHasParamQuery);
    // True only when a value is really found. With no component loaded the control names answer
    // false, while the EQ's own values, such as the changed and active ones, still answer true.
    if (std::strncmp(name, kHasParamQuery, paramLength) == 0)
        return findOwnNamedValue(name + paramLength) != nullptr;
    return PluxCtrlInternalEffect::checkCondition(name);
}

bool PluxCtrlEQ::setControl(int32 index, double normalized, bool edit) {
    const int32 tag = controlTag(index);
    // An index without a tag answers false and changes nothing, so callers can set controls a
    // component does not offer.
    return tag >= 0 && setTagValue(tag, normalized, edit);
}

bool PluxCtrlEQ::setTagValue(int32 tag, double normalized, bool edit) {
    PluxParamValue* value = findParameterNode(tag);
    // A number that is not equal to itself is NaN; it would pass both bounds of the next step
    // unchanged, so it is refused here.
    if (!value || !(normalized == normalized)) return false;
    const double bounded = normalized < 0. ? 0. : (normalized > 1. ? 1. : normalized);
    value->setNormalizedValue(bounded);
    // The host's own setting: the edit controller shows it and the processor takes it at its next
    // block, as the plug-in's edits reach it.
    if (PluxEditController* controller = getEditController())
        controller->setNormalizedValue(static_cast<Plux::ParamID>(value->getParameterId()), float(bounded));
    value->setForwardToProcessor(true);
    queueValue(value, 0);
    // With edit true the change is reported as a user's edit. Restoring and loading pass false, so
    // that reading a project does not count as editing it.
    if (edit) value->valueEdited();
    // The active state depends on the band switches and the bypass alone, so other tags skip the
    // work.
    if (isBandOnOrBypassTag(tag)) updateActive();
    announceChanged();
    return true;
}

//------------------------------------------------------------------------------------------------
// Active state and reset

void PluxCtrlEQ::updateActive() {
    int32 on = 0;
    // The search stops at the first band that is on. A band without a control counts as off.
    for (int32 b = 0; b < kBandCount && on == 0; b++)
        if (UValue* value = controlValue(kOnControl + b)) on = value->getValue() != 0 ? 1 : 0;
    PluxParamValue* bypass = getBypassValue();
    // The EQ is active when at least one band is on and it is not bypassed: bands 1 and 3 on with
    // the bypass set still gives 0.
    activeValue->setValue(bypass && bypass->getValue() != 0 ? 0 : on);
}

bool PluxCtrlEQ::isInactive() {
    return activeValue->getValue() == 0;
}

void PluxCtrlEQ::resetToDefaults() {
    // The component's momentary "Eq:ResetAll": every control but the bypass to its default.
    if (resetProxy->getTarget()) {
        // The switch goes to 1, the defaults are read back, and it returns to 0 so that the next
        // reset is a change again. Reading after the return or before the 1 would break the
        // sequence the component is driven with. The values are written directly rather than
        // through setTagValue, so the defaults are not queued a second time.
        setControl(kResetControl, 1., false);
        // The controller part answers with the defaults; the host's values follow them.
        if (PluxEditController* controller = getEditController())
            for (int32 i = 0; i < kControlCount; i++)
                if (auto* value = findParameterNode(controlTag(i)))
                    value->setNormalizedValue(
                        controller->getNormalizedValue(Plux::ParamID(value->getParameterId())));
        setControl(kResetControl, 0., false);
    }
    updateActive();
    announceChanged();
}

void PluxCtrlEQ::announceChanged() {
    // changedValue carries no number of interest; the notification itself is the message. One
    // operation can send several, as setTagValue sends one for each control.
    changedValue->notifyChanged(UValue::kChanged);
}

//------------------------------------------------------------------------------------------------
// Bands

int32 PluxCtrlEQ::sectionBand(const char8* section) {
    // Turns the band number of a message into an index: "3" gives 2. Null, empty text, text
    // without a leading number, and numbers outside the bands, such as "0" or "5", give -1, which
    // the callers take as the whole EQ.
    if (!section || !*section) return -1;
    char* end = nullptr;
    const long number = std::strtol(section, &end, 10);
    if (end == section) return -1;
    return number >= 1 && number <= kBandCount ? int32(number) - 1 : -1;
}

void PluxCtrlEQ::clearBand(int32 band) {
    if (band < 0 || band >= kBandCount) return;
    // The band is switched off first and its settings follow as edits. The inversion is left as it
    // is.
    if (controlValue(kOnControl + band)) setControl(kOnControl + band, 0., true);
    for (int32 group : {kFrequencyControl, kGainControl, kQControl, kTypeControl}) {
        auto* value = findParameterNode(controlTag(group + band));
        float defaultValue = 0.f;
        if (!value || !value->plugGetDefaultFloat(&defaultValue)) continue;
        const float max = value->plugGetMaxFloat();
        // The default comes in the parameter's own units and is divided by the maximum: 12 with a
        // maximum of 48 becomes 0.25. A parameter that gives no default is skipped above and keeps
        // its value.
        setControl(group + band, max > 0.f ? defaultValue / max : 0., true);
    }
    updateActive();
    announceChanged();
}

bool PluxCtrlEQ::copyBand(const char8* section, FAttributes& tree, bool clearSource) {
    const int32 b = sectionBand(section);
    if (b < 0) {
        // With no band number the whole device state is copied. The source is cleared only after
        // the copy succeeded.
        const bool stored = storeAttributes(tree);
        if (stored && clearSource) clearSection(section);
        return stored;
    }
    // The band index goes into the tree because pasteBand compares it with its destination. The
    // inversion is not copied.
    tree.setInt(kBandKey, b);
    if (UValue* on = controlValue(kOnControl + b)) tree.setInt(kEnableKey, on->getValue() != 0 ? 1 : 0);
    struct Field {
        const char8* key;
        int32 group;
    };
    for (const Field& f : {Field{kFreqKey, kFrequencyControl}, Field{kGainKey, kGainControl},
                           Field{kQKey, kQControl}, Field{kTypeKey, kTypeControl}})
        if (UValue* value = controlValue(f.group + b)) {
            // Settings travel as their displayed text, so a pasted value is as exact as that text
            // and is read back by the destination's own conversion.
            String text;
            value->toString(text);
            tree.setString(f.key, text);
        }
    if (clearSource) clearBand(b);
    return true;
}

void PluxCtrlEQ::clearSection(const char8* section) {
    const int32 b = sectionBand(section);
    if (b >= 0)
        clearBand(b);
    else if (controlValue(kResetControl))
        resetToDefaults();
}

bool PluxCtrlEQ::pasteBand(FAttributes& tree, const char8* section) {
    const int32 b = sectionBand(section);
    int32 copied = -1;
    tree.getInt(kBandKey, copied);
    // Settings go back only into the band they came from: a copy of band 2 holds 1, and pasting it
    // at "3" compares 1 with 2 and is refused. A tree without a band number leaves -1, which
    // matches a paste without a section and restores the whole device.
    if (copied != b) return false;
    if (b < 0) {
        tree.rewindLists();
        return restoreAttributes(tree);
    }
    struct Field {
        const char8* key;
        int32 group;
    };
    for (const Field& f : {Field{kFreqKey, kFrequencyControl}, Field{kGainKey, kGainControl},
                           Field{kQKey, kQControl}, Field{kTypeKey, kTypeControl}}) {
        String text;
        auto* value = findParameterNode(controlTag(f.group + b));
        if (!value || !tree.getString(f.key, text)) continue;
        double normalized = 0.;
        // Text that cannot be converted leaves that one control alone and the others are still
        // pasted.
        if (textToNormalized(value->getTag(), text, normalized)) setControl(f.group + b, normalized, true);
    }
    int32 enable = 0;
    // The on switch comes last, so the band starts to sound with its new settings in place.
    if (tree.getInt(kEnableKey, enable) && controlValue(kOnControl + b))
        setControl(kOnControl + b, enable != 0 ? 1. : 0., true);
    updateActive();
    announceChanged();
    return true;
}

//------------------------------------------------------------------------------------------------
// Messages and notifications

int32 PluxCtrlEQ::handleMessage(FMessage* message) {
    if (!message) return PluxCtrlInternalEffect::handleMessage(message);
    const char8* section = message->getString8(ASlotFolder::kSectionAttribute);
    const int32 band = sectionBand(section);
    const bool inPlace = message->getInt(ASlotFolder::kInPlaceAttribute) != 0;

    if (message->isMessage(kContextMenuMessage) && inPlace) {
        CmObject* object = message->getObject(kMenuAttribute);
        if (object && object->isTypeOf("UMenu")) {
            auto* menu = static_cast<UMenu*>(object);
            if (band >= 0) {
                menu->insertCommandItem(kEditCategory, ASlotFolder::kBypassCommand,
                                        formatted(kActivateBandTitle, band + 1).text16());
                menu->insertCommandItem(kEditCategory, kInvertCommand,
                                        formatted(kInvertBandTitle, band + 1).text16());
                menu->addItem(String(UMenuItem::kSeparatorTitle), 0, nullptr);
                menu->insertCommandItem(kEditCategory, kCopyCommand, kCopyBandTitle);
                UMenuItem* paste = menu->insertCommandItem(kEditCategory, kPasteCommand, kPasteBandTitle);
                MixerClipboard* clipboard = MixerClipboard::instance();
                bool canPaste = clipboard && clipboard->getKind() == kBandClipboardKind;
                if (canPaste)
                    if (CmObject* content = clipboard->getContent();
                        content && content->isTypeOf("FAttributes")) {
                        int32 copied = -1;
                        static_cast<FAttributes*>(content)->getInt(kBandKey, copied);
                        // Paste is offered only for a copy of the same band, the rule that
                        // pasteBand applies again when the command is carried out.
                        canPaste = copied == band;
                    }
                if (paste) paste->setEnabled(canPaste);
                menu->addItem(String(UMenuItem::kSeparatorTitle), 0, nullptr);
                menu->insertCommandItem(kEditCategory, kDeleteCommand, kClearBandTitle);
                return 1;
            }
            // Without a band the menu is for the whole EQ; the bypass entry names the action that
            // would follow, activating when the bypass is set.
            if (PluxParamValue* bypass = getBypassValue())
                menu->insertCommandItem(kEditCategory, ASlotFolder::kBypassCommand,
                                        bypass->getValue() >= 1 ? kActivateEqTitle : kDeactivateEqTitle);
            menu->insertCommandItem(kEditCategory, kInvertCommand, kInvertSettingsTitle);
            menu->insertCommandItem(kPresetCategory, kOpenBrowserCommand, kOpenPresetBrowserTitle);
            menu->addItem(String(UMenuItem::kSeparatorTitle), 0, nullptr);
            // Then the controller's own entries.
            PluxCtrlInternalEffect::handleMessage(message);
            return 1;
        }
    }

    const bool execute = message->isMessage(GAction::kInterpretMessage);
    if ((execute || message->isMessage(GAction::kCanInterpretMessage)) && inPlace) {
        CmObject* object = message->getObject(GAction::kActionAttribute);
        if (object && object->isTypeOf("GAction")) {
            auto* action = static_cast<GAction*>(object);
            const ConstString category = action->getCategory();
            const ConstString name = action->getName();
            auto is = [&name](const char8* text) { return std::strcmp(name.text8(), text) == 0; };
            const bool edit = std::strcmp(category.text8(), kEditCategory) == 0;
            const bool ours =
                edit && (is(ASlotFolder::kBypassCommand) || is(kInvertCommand) || is(kResetCommand) ||
                         is(kCopyCommand) || is(kPasteCommand) || is(kDeleteCommand));
            const bool needsBand = !is(kInvertCommand);
            // A mere question is answered without touching anything. Delete without a band is not
            // claimed here and goes on to the base.
            if (ours && !execute && (band >= 0 || !is(kDeleteCommand))) return 1;
            // Only inverting makes sense without a band, as it then turns the inverse-all switch.
            // The other commands would compute an index from band -1, so they are passed on.
            if (ours && execute && (band >= 0 || !needsBand)) {
                if (is(ASlotFolder::kBypassCommand)) {
                    UValue* on = controlValue(kOnControl + band);
                    if (on) setControl(kOnControl + band, on->getValue() == 0 ? 1. : 0., true);
                    updateActive();
                } else if (is(kInvertCommand)) {
                    const int32 index = band >= 0 ? kInverseControl + band : kInverseAllControl;
                    UValue* inverse = controlValue(index);
                    // Each flip inverts once more: the switch takes the other state.
                    if (inverse) setControl(index, inverse->getValue() == 0 ? 1. : 0., true);
                } else if (is(kResetCommand)) {
                    // A reset keeps the band's on state and its type, in contrast to the delete
                    // command, which uses clearBand and changes both.
                    for (int32 group : {kFrequencyControl, kGainControl, kQControl}) {
                        auto* value = findParameterNode(controlTag(group + band));
                        float defaultValue = 0.f;
                        if (!value || !value->plugGetDefaultFloat(&defaultValue)) continue;
                        const float max = value->plugGetMaxFloat();
                        setControl(group + band, max > 0.f ? defaultValue / max : 0., true);
                    }
                } else if (is(kCopyCommand)) {
                    auto* tree = new FAttributes;
                    MixerClipboard* clipboard = MixerClipboard::instance();
                    if (clipboard && copyBand(section, *tree, false))
                        clipboard->set(kBandClipboardKind, tree);
                    else
                        tree->release();
                } else if (is(kPasteCommand)) {
                    MixerClipboard* clipboard = MixerClipboard::instance();
                    CmObject* content = clipboard ? clipboard->getContent() : nullptr;
                    if (content && content->isTypeOf("FAttributes"))
                        pasteBand(*static_cast<FAttributes*>(content), section);
                } else if (is(kDeleteCommand)) {
                    clearBand(band);
                }
                announceChanged();
                return 1;
            }
        }
    }

    if (message->isMessage(ASlotFolder::kSectionDropMessage)) {
        CmObject* source = message->getObject(ASlotFolder::kSourceDeviceAttribute);
        // A drop of the EQ onto itself does nothing; otherwise a move could clear the settings it
        // had just set. Drops from other devices are answered as handled too.
        if (source && source != this && source->isTypeOf("PluxCtrlEQ")) {
            const bool duplicate = message->getInt(ASlotFolder::kDuplicateAttribute) == 1;
            auto* from = static_cast<PluxCtrlEQ*>(source);
            const char8* sourceId = message->getString8(kSourceIdAttribute);
            auto* tree = new FAttributes;
            // A moved band leaves its source only once it has landed: a drop this EQ refuses
            // (another band number) keeps the settings where they were.
            if (from->copyBand(sourceId, *tree, false) &&
                pasteBand(*tree, message->getString8(kDestIdAttribute)) && !duplicate)
                from->clearSection(sourceId);
            tree->release();
        }
        return 1;
    }
    return PluxCtrlInternalEffect::handleMessage(message);
}

const char8* PluxCtrlEQ::getParameterIdName(int32) {
    // The tag is not looked at: all parameters of the EQ share one link name.
    return PMixerGroup::kEq;
}

bool PluxCtrlEQ::collectRelatedParameters(int32 kind, int32 tag, std::vector<UValue*>& list) {
    if (kind == 1) return false;
    int32 index = -1;
    for (int32 i = 0; i < int32(bandParamTags.size()) && index < 0; i++)
        if (bandParamTags[size_t(i)] == tag) index = i;
    // Only the first five groups belong to a band in this sense; inversions, the single controls
    // and unknown tags answer false.
    if (index < 0 || index >= kInverseControl) return false;
    // The band is the remainder of the index: gain at index 9 is band 1, so the related ones are
    // 1, 5, 13 and 17. The asking tag itself and values that cannot be automated are left out.
    const int32 band = index % kBandCount;
    for (int32 group : {kTypeControl, kOnControl, kGainControl, kFrequencyControl, kQControl}) {
        PluxParamValue* value = findParameterNode(controlTag(group + band));
        if (value && value->getTag() != tag && value->isAutomatable()) list.push_back(value);
    }
    return true;
}

void PluxCtrlEQ::setParameterValue(int32 tag, int32 value) {
    // A plug-in value takes the number in its own units (0..its maximum) for the component.
    if (PluxParamValue* plugged = findParameterNode(tag))
        setTagValue(tag, steppedNormalized(plugged, double(value)), false);
    else
        PluxCtrlInternalEffect::setParameterValue(tag, value);
    if (isBandOnOrBypassTag(tag)) updateActive();
    announceChanged();
}

bool PluxCtrlEQ::isBandOnOrBypassTag(int32 tag) const {
    // The tags are compared through the list, so the answer follows the component now loaded and
    // not a fixed range.
    for (int32 b = 0; b < kBandCount; b++)
        if (controlTag(kOnControl + b) == tag) return true;
    PluxParamValue* bypass = getBypassValue();
    return bypass && bypass->getTag() == tag;
}

void PluxCtrlEQ::notify(CmObject* sender, int32 message) {
    // The file menu's track preset entry is the channel's to carry out.
    if (message == UValue::kChanged && sender && sender->isTypeOf("UStringListValue")) {
        auto* list = static_cast<UStringListValue*>(sender);
        String text;
        list->toString(text);
        if (list->getTag() == kFileMenuTag && text == String(kFromTrackPresetTitle)) return;
    }
    if (sender && sender == static_cast<CmObject*>(spectrumDisplayViewCount)) {
        // On while any display shows the analysis. (Toggling it from its own state would switch
        // it off when a second display opens.)
        if (message == UValue::kChanged)
            if (UValue* spectrum = controlValue(kSpectrumControl)) {
                const int32 wanted = spectrumDisplayViewCount->getValue() > 0 ? 1 : 0;
                // The comparison with the wanted state avoids an edit when the count goes from 1
                // to 2, or from 2 to 1, since the analysis stays on.
                if (spectrum->getValue() != wanted) setControl(kSpectrumControl, double(wanted), true);
            }
        return;
    }
    // The base handles the change first, so updateActive reads the values after it.
    PluxCtrlInternalEffect::notify(sender, message);
    if (message == UValue::kChanged)
        if (UValue* value = UValue::cast(sender); value && isBandOnOrBypassTag(value->getTag()))
            updateActive();
    announceChanged();
}

//------------------------------------------------------------------------------------------------
// Stored state

bool PluxCtrlEQ::storeAttributes(FAttributes& attributes) {
    const bool stored = PluxCtrlInternalEffect::storeAttributes(attributes);
    PluxParamValue* bypass = getBypassValue();
    // The bypass and the band list are written beside the base's state under the keys
    // restoreOlderLayout reads, so the tree can also be read in that layout.
    attributes.setInt(kBypassKey, bypass && bypass->getValue() != 0 ? 1 : 0);
    storeOlderBands(attributes);
    return stored;
}

bool PluxCtrlEQ::restoreAttributes(FAttributes& attributes) {
    // The plug-in id tells the layouts apart: with it the base restores the component, without it
    // the tree holds only the bypass and the band list.
    if (attributes.contains(PluxCtrlState::kPluginUID)) {
        PluxCtrlInternalEffect::restoreAttributes(attributes);
        // The base restore can replace the component, so the tags are read again before
        // updateActive uses them.
        buildBandParamTags();
        if (getClassID() == FUID(ProcessorComponents::kEqClass)) setTitle(kTitle);
    } else {
        restoreOlderLayout(attributes);
    }
    setOn(true);
    updateActive();
    announceChanged();
    return true;
}

//------------------------------------------------------------------------------------------------
// Older layouts

namespace {

// The older form of a normalized Q, and back.
constexpr double kOlderQOffset = 0.33;
constexpr double kOlderQSpan = 35.67;
constexpr double kOlderQScale = 36.;
constexpr double kEqGainSpanDb = 48.;
constexpr double kEqLowestHz = 20.;
constexpr double kEqHzSpan = 19980.;
// The band records of the older layouts hold at most this many bands.
constexpr int32 kOlderBandLimit = PluxCtrlEQ::kBandCount;

int32 boundedBandCount(int32 stored) {
    // The count comes from a file and steers a loop over controls, so it is held between 0 and the
    // number of bands: -2 becomes 0 and 100 becomes 4.
    return stored < 0 ? 0 : (stored > kOlderBandLimit ? kOlderBandLimit : stored);
}

// The older EQ's converter of its frequency automation.
class LegacyFrequencyConverter : public FObject, public IParamValueConverter {
public:
    tresult queryInterface(const TUID& iid, void** obj) override {
        if (obj && FUID(iid) == FUID(IParamValueConverter::iid)) {
            // The reference is added for the caller before the pointer is handed out, as the
            // interface rules ask.
            addRef();
            *obj = static_cast<IParamValueConverter*>(this);
            return kResultOk;
        }
        return FObject::queryInterface(iid, obj);
    }
    uint32 addRef() override { return FObject::addRef(); }
    uint32 release() override { return FObject::release(); }
    double convert(double value, double* step) override {
        return PluxCtrlEQ::convertLegacyFrequency(value, step);
    }
};

} // namespace

float PluxCtrlEQ::frequencyTaperExponent() {
    // Chosen so that 1000 Hz lies in the middle: (1000 - 20) / 19980 is 49 / 999, and that raised
    // to this exponent, about 0.23, gives 0.5.
    static const float exponent = float(std::log(0.5) / std::log(49. / 999.));
    return exponent;
}

double PluxCtrlEQ::convertLegacyFrequency(double older, double* step) {
    const double n = older < 0. ? 0. : (older > 1. ? 1. : older);
    // The older scale rises with the cube, the current one with the taper exponent. An older 0.5
    // means 20 + 19980 * 0.125 = 2517.5 Hz, so c is 0.125 and the result is about 0.62.
    const double f = kEqLowestHz + kEqHzSpan * n * n * n;
    const double c = (f - kEqLowestHz) / kEqHzSpan;
    const double k = double(frequencyTaperExponent());
    const double converted = std::pow(c, k);
    // The step is the normalized distance to a slightly higher frequency: 0.1 Hz further at the
    // lowest end, growing evenly to 5 Hz at the highest. A null step is allowed.
    if (step) *step = std::pow((f - kEqLowestHz + 0.1 + 4.9 * c) / kEqHzSpan, k) - converted;
    return converted;
}

int32 PluxCtrlEQ::olderTypeValue(int32 code) {
    // Folds the older type codes into three: 1 gives 0, 2 and 3 give 1, and everything else, 0 and
    // negative codes included, gives 2.
    if (code == 1) return 0;
    if (code == 2 || code == 3) return 1;
    return 2;
}

void PluxCtrlEQ::storeOlderBands(FAttributes& attributes) {
    for (int32 b = 0; b < kBandCount; b++) {
        auto* band = new FAttributes;
        PluxParamValue* on = findParameterNode(controlTag(kOnControl + b));
        band->setInt(kEnableKey, on && on->getValue() != 0 ? 1 : 0);
        // Gives the value in its own units, such as hertz for the frequency, through the
        // component's conversion; the fallback serves a control that is not there.
        auto plain = [this](int32 index, double fallback) {
            const int32 tag = controlTag(index);
            PluxParamValue* value = findParameterNode(tag);
            return value ? normalizedToPlain(tag, value->getNormalizedValue()) : fallback;
        };
        // The type's plain value is a whole number: rounded, so that a step never reads as the one below.
        band->setInt(kTypeKey, int64(std::lround(plain(kTypeControl + b, 0.))));
        band->setFloat(kGainKey, plain(kGainControl + b, 0.));
        band->setFloat(kFreqKey, plain(kFrequencyControl + b, 0.));
        PluxParamValue* q = findParameterNode(controlTag(kQControl + b));
        band->setFloat(kQKey, q ? (q->getNormalizedValue() * kOlderQSpan + kOlderQOffset) / kOlderQScale
                                : kOlderQOffset);
        attributes.addToSubList(kBandKey, band);
    }
}

void PluxCtrlEQ::restoreOlderLayout(FAttributes& attributes) {
    int32 bypass = 0;
    attributes.getInt(kBypassKey, bypass);
    if (PluxParamValue* value = getBypassValue()) setTagValue(value->getTag(), bypass != 0 ? 1. : 0., false);
    for (int32 b = 0; b < kBandCount; b++) {
        // The bands are told apart by their order in the list alone. Reading goes on from the
        // list's present position, so a tree read before has to be rewound by the caller. A
        // shorter list leaves the remaining bands unchanged.
        FAttributes* band = attributes.getNextFromSubList(kBandKey);
        if (!band) break;
        int32 enable = 0;
        if (band->getInt(kEnableKey, enable)) setControl(kOnControl + b, enable != 0 ? 1. : 0., false);
        int32 type = 0;
        if (band->getInt(kTypeKey, type))
            setControl(kTypeControl + b,
                       steppedNormalized(findParameterNode(controlTag(kTypeControl + b)), type), false);
        double gain = 0.;
        // A stored number that is no finite number leaves the value as it is.
        if (band->getFloat(kGainKey, gain) && std::isfinite(gain))
            setControl(kGainControl + b, (gain + ProcessorComponents::kEqGainRangeDb) / kEqGainSpanDb, false);
        double hz = 0.;
        if (band->getFloat(kFreqKey, hz) && std::isfinite(hz)) setFrequencyText(b, hz, "%f");
        double q = 0.;
        if (band->getFloat(kQKey, q) && std::isfinite(q))
            setControl(kQControl + b, (q * kOlderQScale - kOlderQOffset) / kOlderQSpan, false);
        // The list hands the band out with a reference that has to be given back here; leaving the
        // loop early above happens only with null.
        band->release();
    }
    updateActive();
}

bool PluxCtrlEQ::setFrequencyText(int32 band, double hz, const char8* format) {
    const int32 index = kFrequencyControl + band;
    const int32 tag = controlTag(index);
    // Checked before formatting, because an infinite number would become a word and not a
    // frequency.
    if (tag < 0 || !std::isfinite(hz) || !findParameterNode(tag)) return false;
    char8 text[64];
    // The frequency goes through text so that the component's own scale decides the normalized
    // value. The format has to take exactly one double; "%.1f" turns 2517.46 into 2517.5.
    std::snprintf(text, sizeof(text), format, hz);
    double normalized = 0.;
    if (!textToNormalized(tag, String(text), normalized)) return false;
    return setControl(index, normalized, false);
}

void PluxCtrlEQ::setControlUnits(int32 index, int32 units) {
    PluxParamValue* value = findParameterNode(controlTag(index));
    if (!value) return;
    setControl(index, steppedNormalized(value, double(units)), false);
}

bool PluxCtrlEQ::loadStoredBypass(CmArchive& archive) {
    auto* stored = new UValue;
    // The stored value is read even when the component has no bypass, because the stream has to
    // move past it for the reads that follow.
    const bool read = stored->load(archive);
    if (read)
        if (PluxParamValue* bypass = getBypassValue())
            setTagValue(bypass->getTag(), stored->getValue() != 0 ? 1. : 0., false);
    stored->release();
    return read;
}

bool PluxCtrlEQ::loadOldChannelSettings(CmArchive& archive) {
    FStream* stream = archive.getStream();
    int32 stored = 0;
    if (!stream || !stream->readInt32(stored)) return false;
    const int32 count = boundedBandCount(stored);
    // In this layout the bypass stands before the bands; in the one load reads it comes after
    // them.
    bool ok = loadStoredBypass(archive);
    for (int32 b = 0; ok && b < count; b++) {
        int32 on = 0, code = 0, gain = 0, q = 0;
        float hz = 0.f, skipped = 0.f;
        // The reads follow the order of the record and stop at the first failure. The last two
        // floats are not used but have to be read to reach the next band. Nothing of a band is set
        // until its whole record was read; bands before it keep what they got.
        ok = stream->readInt32(on) && stream->readInt32(code) && stream->readInt32(gain) &&
             stream->readFloat(hz) && stream->readInt32(q) && stream->readFloat(skipped) &&
             stream->readFloat(skipped);
        if (!ok) break;
        setControl(kOnControl + b, on != 0 ? 1. : 0., false);
        setControl(kTypeControl + b,
                   steppedNormalized(findParameterNode(controlTag(kTypeControl + b)), olderTypeValue(code)),
                   false);
        setControlUnits(kGainControl + b, gain);
        // The text conversion is used only where the frequency control is a float value; otherwise
        // the frequency stays as it is.
        if (UValue* freq = controlValue(kFrequencyControl + b); freq && freq->isTypeOf("UFloatValue"))
            setFrequencyText(b, double(hz), "%.1f");
        setControlUnits(kQControl + b, q);
    }
    updateActive();
    announceChanged();
    return ok && archive.checkStream() == 0;
}

bool PluxCtrlEQ::load(CmArchive& archive) {
    FStream* stream = archive.getStream();
    int32 version = 0;
    // A version later than this reader knows is refused before any control changes.
    if (!stream || !stream->readInt32(version) || version > kOlderLayoutLastVersion) return false;
    int32 length = 0;
    if (!stream->readInt32(length)) return false;
    // The section stays within the stream: a negative length, or one past what the stream
    // holds, is refused before anything of it is read.
    const int64 remaining = stream->remainingBytes();
    // A negative remaining count skips the comparison with the stream's size. The length is
    // widened to 64 bits first, so the sum for the section's end does not overflow 32 bits.
    if (length < 0 || (remaining >= 0 && int64(length) > remaining)) return false;
    const int64 sectionEnd = stream->tell() + length;
    int32 stored = 0;
    bool ok = stream->readInt32(stored);
    const int32 count = boundedBandCount(stored);
    for (int32 b = 0; ok && b < count; b++) {
        int32 on = 0, code = 0, gain = 0, q = 0;
        float f = 0.f;
        ok = stream->readInt32(on) && stream->readInt32(code) && stream->readInt32(gain) &&
             stream->readFloat(f) && stream->readInt32(q);
        // A band that reaches past the section's end is dropped before it is applied, even if the
        // stream still had bytes to give.
        if (!ok || stream->tell() > sectionEnd) {
            ok = false;
            break;
        }
        setControl(kOnControl + b, on != 0 ? 1. : 0., false);
        setControl(kTypeControl + b,
                   steppedNormalized(findParameterNode(controlTag(kTypeControl + b)), olderTypeValue(code)),
                   false);
        setControlUnits(kGainControl + b, gain);
        if (std::isfinite(f)) {
            // The stored figure is on an even scale and is bent to the cube before it is set:
            // 10010 gives c = 0.5, hence 20 + 19980 * 0.125 = 2517.5 Hz.
            const double c = (double(f) - kEqLowestHz) / kEqHzSpan;
            setFrequencyText(b, kEqLowestHz + kEqHzSpan * c * c * c, "%.1f");
        }
        setControlUnits(kQControl + b, q);
    }
    float skipped = 0.f;
    if (ok) ok = stream->readFloat(skipped) && loadStoredBypass(archive) && stream->tell() <= sectionEnd;
    // The bytes of the section that were not read are skipped.
    if (ok) stream->seek(sectionEnd, FStreamer::kSeekSet);
    // Runs after a failed read too, since the bands read up to then have already been set.
    updateActive();
    announceChanged();
    return ok && archive.checkStream() == 0;
}

bool PluxCtrlEQ::mapLegacyParameter(int32 legacyId, int32& outTag, PluxUnitNode*& outUnit,
                                    IParamValueConverter*& outConverter) {
    outTag = -1;
    // The range test also keeps the index into kGroups within its five entries.
    if (legacyId < kFirstLegacyId || legacyId > kLastLegacyId) return false;
    static constexpr int32 kGroups[] = {kOnControl, kTypeControl, kGainControl, kFrequencyControl, kQControl};
    const int32 offset = legacyId - kFirstLegacyId;
    // Older ids run through the bands of one group before the next group starts: offset 13 gives
    // 13 / 4 = 3, the frequency, and 13 % 4 = 1, the second band.
    const int32 group = kGroups[offset / kBandCount];
    const int32 band = offset % kBandCount;
    // Only the frequency has a different scale in older automation; for the other groups
    // outConverter keeps what the caller put in.
    if (group == kFrequencyControl) outConverter = new LegacyFrequencyConverter;
    UValue* value = controlValue(group + band);
    if (!value) return false;
    // The tag is taken from the control found now, so it fits both the looked-up and the fixed
    // tags. Without a root unit outUnit stays as the caller set it, and the answer is still true.
    outTag = value->getTag();
    if (PluxUnitNode* root = getRootUnit()) outUnit = root->findUnitOfParam(outTag);
    return true;
}
