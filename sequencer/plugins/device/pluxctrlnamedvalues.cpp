// `PluxCtrlInternalEffect`'s values and questions by name: what skins, slot views and remote
// descriptions ask the plug-in controller device for. Names the device does not know go to
// `PluxCtrlEffect` (the editor window's names and questions) and from there to the device node.
#include "sequencer/base/strings/fstring.h"
#include "sequencer/foundation/modules/fcomponentdescription.h"
#include "sequencer/plugins/device/pluxctrlinternaleffect.h"
#include "sequencer/plugins/device/pluxparamvalue.h"
#include "sequencer/plugins/device/pluxunitnode.h"
#include "sequencer/plugins/host/pluxaudiocomponent.h"
#include "sequencer/plugins/sdk/ipluxinterfaces.h"
#include "sequencer/ui/values/controllers/uvaluecontainer.h"
#include "sequencer/ui/values/ustringvalue.h"
#include "sequencer/ui/values/uvalueproxy.h"

#include <cstring>

namespace {

bool hasPrefix(const char8* name, const char8* prefix) {
    return std::strncmp(name, prefix, std::strlen(prefix)) == 0;
}

bool isNamed(const char8* name, const char8* exact) {
    return std::strcmp(name, exact) == 0;
}

// The sub-category words that mark a plug-in whose processing happens outside the program, in
// the order they are looked for.
constexpr const char8* kExternalWords[] = {"OnlyRT", "External", "DSPBased"};

// The list flag of a parameter: a list is a parameter whose flags are exactly this, or a discrete
// one with fewer than kShortListSteps steps.
constexpr int32 kListFlag = 0x8;
constexpr float kShortListSteps = 10.f;

// The title or the units of a parameter into a text value.
void setParameterText(UStringValue* value, const PluxParamValue& parameter, bool unit) {
    String text(unit ? parameter.getUnits() : parameter.getTitle());
    text.toWideString();
    value->setString(text.text16());
}

} // namespace

int32 PluxCtrlInternalEffect::valueKindOf(const PluxParamValue& value) {
    switch (value.getStyle()) {
    case PluxParamValue::kStyleSwitch:
        return kKindToggle;
    case PluxParamValue::kStyleContinuous:
        return kKindContinuous;
    case PluxParamValue::kStyleSteps:
        return kKindDiscrete;
    default:
        return value.getStyle() == kKindReverse ? kKindReverse : kKindContinuous;
    }
}

bool PluxCtrlInternalEffect::indexInName(const char8* name, int32& index) {
    if (!name) return false;
    const char8* digit = name;
    while (*digit && (*digit < '0' || *digit > '9')) ++digit;
    if (!*digit) return false;
    int64 number = 0;
    for (; *digit >= '0' && *digit <= '9'; ++digit) {
        number = number * 10 + (*digit - '0');
        // An index past any parameter list names no parameter.
        if (number > 0x7FFFFFFF) return false;
    }
    index = static_cast<int32>(number);
    return true;
}

UValue* PluxCtrlInternalEffect::namedTextValue(const char8* name, bool unit) {
    int32 index = 0;
    if (!indexInName(name, index)) return nullptr;
    PluxParamValue* parameter = getRootUnit() ? getParameterAtFlatIndex(index) : nullptr;
    if (!parameter) return nullptr;
    if (UValue* made = valueContainer.findValue(name)) return made;
    UStringValue* text = valueContainer.addStringValue(nullptr, 0, name);
    if (text) setParameterText(text, *parameter, unit);
    return text;
}

UValue* PluxCtrlInternalEffect::findOwnNamedValue(const char8* name) {
    if (!name) return nullptr;
    if (UValue* value = valueContainer.findValue(name)) return value;
    if (hasPrefix(name, kParamPrefix)) {
        int32 index = 0;
        if (indexInName(name, index) && getRootUnit())
            if (PluxParamValue* parameter = getParameterAtFlatIndex(index)) return parameter;
    }
    if (hasPrefix(name, kTitlePrefix))
        if (UValue* title = namedTextValue(name, false)) return title;
    if (hasPrefix(name, kUnitPrefix))
        if (UValue* units = namedTextValue(name, true)) return units;
    if (isNamed(name, kProgramNameName)) return getProgramNameValue();
    // The two proxies are the device's own, also while they have no target: a view bound to them
    // before the plug-in is loaded follows it once it is.
    if (isNamed(name, kBypassName)) return getBypassProvider();
    if (isNamed(name, kAudioConnectedName) && audioConnectedValue) return audioConnectedValue;
    if (isNamed(name, kInputArrangementName)) return getInputArrangementProxy();
    return nullptr;
}

void PluxCtrlInternalEffect::refreshNamedTexts() {
    for (int32 i = 0; i < valueContainer.countValues(); ++i) {
        const char8* name = valueContainer.getNameAt(i);
        const bool unit = name && hasPrefix(name, kUnitPrefix);
        if (!name || (!unit && !hasPrefix(name, kTitlePrefix))) continue;
        UValue* value = valueContainer.getValueAt(i);
        int32 index = 0;
        PluxParamValue* parameter = indexInName(name, index) ? getParameterAtFlatIndex(index) : nullptr;
        if (!parameter || !value || !value->isTypeOf("UStringValue", true)) continue;
        setParameterText(static_cast<UStringValue*>(value), *parameter, unit);
    }
}

UValueProxy* PluxCtrlInternalEffect::getBypassProvider() {
    UValue* target = getBypassValue();
    if (!bypassProvider) bypassProvider = new UValueProxy;
    if (bypassProvider->getTarget() != target) bypassProvider->setTarget(target);
    return bypassProvider;
}

int32 PluxCtrlInternalEffect::countProcessorSideChainBusses() {
    if (!processor) return 0;
    int32 count = 0;
    const int32 busses = processor->getBusCount(Plux::kAudio, Plux::kInput);
    for (int32 i = 0; i < busses; ++i) {
        Plux::BusInfo info{};
        if (processor->getBusInfo(Plux::kAudio, Plux::kInput, i, info) && info.busType == Plux::kAux) ++count;
    }
    return count;
}

bool PluxCtrlInternalEffect::checkCondition(const char8* name) {
    if (!name) return PluxCtrlEffect::checkCondition(name);
    if (isNamed(name, kAutomationQuery) || isNamed(name, kHasProgramQuery)) return true;
    if (isNamed(name, kMultiProgramQuery)) {
        PluxUnitNode* root = getRootUnit();
        PluxUnitProgramList* list = root ? root->getProgramList(false) : nullptr;
        return list && list->countPresets() > 1;
    }
    int32 index = 0;
    const bool numbered = indexInName(name, index);
    PluxParamValue* parameter = numbered && getRootUnit() ? getParameterAtFlatIndex(index) : nullptr;
    const int32 hiddenFlags = PluxParamValue::kProgramChange | PluxParamValue::kBypass;
    if (hasPrefix(name, kHasParamQuery)) {
        if (numbered) return parameter && (parameter->getParameterFlags() & hiddenFlags) == 0;
        for (PluxParamValue* value : getAllParamValues())
            if ((value->getParameterFlags() & hiddenFlags) == 0) return true;
        return false;
    }
    // The parameter questions with an index answer for that parameter; without one the name goes
    // on to the questions below.
    if (numbered) {
        if (hasPrefix(name, kIsReadOnlyQuery)) return parameter && parameter->isReadOnly();
        if (hasPrefix(name, kIsReverseQuery)) return parameter && valueKindOf(*parameter) == kKindReverse;
        if (hasPrefix(name, kIsToggleQuery)) return parameter && valueKindOf(*parameter) == kKindToggle;
        if (hasPrefix(name, kIsDiscreteQuery)) return parameter && valueKindOf(*parameter) == kKindDiscrete;
        if (hasPrefix(name, kIsListQuery)) {
            if (!parameter) return false;
            if (parameter->getParameterFlags() == kListFlag) return true;
            return valueKindOf(*parameter) == kKindDiscrete &&
                   parameter->getMax() - parameter->getMin() < kShortListSteps;
        }
    }
    if (hasPrefix(name, kHasBypassQuery)) {
        UValueProxy* provider = getBypassProvider();
        return provider && provider->getTarget();
    }
    if (hasPrefix(name, kIsExternalEffectQuery) && processor) {
        const FComponentDescription* description = processor->getClassDescription();
        if (!description) return false;
        for (const char8* word : kExternalWords)
            if (std::strstr(description->subCategories.text8(), word)) return true;
        return false;
    }
    if (isNamed(name, kChangeArrangementQuery)) return false;
    if (hasPrefix(name, kGuidPrefix)) {
        const FUID& id = getClassID();
        char8 text[33] = {};
        id.toString(text);
        return id.isValid() && std::strcmp(name + std::strlen(kGuidPrefix), text) == 0;
    }
    return PluxCtrlEffect::checkCondition(name);
}
