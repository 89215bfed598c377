/*
 * Holds the hue, saturation and lightness deltas of one colour group and moves them between the
 * skin, the settings and memory. loadDefaults takes ranges and default deltas from the skin;
 * readSettings then uses them to bound the stored deltas, so loadDefaults has to run first for the
 * skin's window to apply. Until then the ranges 180, 100 and 100 around 0 are in force. The name
 * built from the group at construction serves both as the skin resource name and as the prefix of
 * the settings keys.
 */
#include "sequencer/ui/graphics/colors/ucolortransform.h"

#include "sequencer/foundation/settings/fdefaults.h"
#include "sequencer/ui/graphics/colors/ucolorgrouphandler.h"
#include "sequencer/ui/skin/uidescription.h"
#include "sequencer/ui/skin/uielement.h"
#include "sequencer/ui/skin/uiviewelement.h"
#include "sequencer/ui/skin/uiwizard.h"

#include <algorithm>
#include <limits>

namespace {

// Only a first letter from a to z is raised, by its distance from 'a': 'c' is 2 past 'a' and
// becomes 'C'. An empty keyword leaves the bare prefix.
String transformName(int32 group) {
    String name(u"ColorTransform");
    String keyword;
    UIDescription::getGroupKeyword(group, keyword);
    const char16* text = keyword.text16();
    if (text && text[0]) {
        // The second element ends the string, since append is given a plain pointer.
        char16 first[2] = {text[0], 0};
        if (first[0] >= u'a' && first[0] <= u'z') first[0] = char16(first[0] - u'a' + u'A');
        name.append(first);
        name.append(text + 1);
    }
    return name;
}

// A stored delta inside default ± range.
int32 boundTransformValue(int64 value, int32 fallback, int32 range) {
    int32 low = 0;
    int32 high = 0;
    getDeltaWindow(fallback, range, low, high);
    // Clamped while still 64 bits wide: with default 0 and range 180 a stored 4294967296 gives
    // 180, where narrowing first would have turned it into 0. The clamp needs low not above high,
    // which getDeltaWindow ensures.
    return static_cast<int32>(std::clamp<int64>(value, low, high));
}

} // namespace

// Sums are formed in 64 bits and then cut to int32. Default 10 with range 180 gives -170..190;
// default 2147483600 with range 100 gives 2147483500..2147483647. A negative range leaves the
// default as the only choice, and low never exceeds high.
void getDeltaWindow(int32 defaultDelta, int32 range, int32& low, int32& high) {
    constexpr int64 kLowest = std::numeric_limits<int32>::min();
    constexpr int64 kHighest = std::numeric_limits<int32>::max();
    const int64 reach = std::max<int64>(range, 0);
    low = static_cast<int32>(std::max(int64(defaultDelta) - reach, kLowest));
    high = static_cast<int32>(std::min(int64(defaultDelta) + reach, kHighest));
}

// The deltas are taken as given, without being held to the window.
UColorTransform::UColorTransform(int32 group, int32 deltaHue, int32 deltaSat, int32 deltaLum)
    : name(transformName(group)), group(group), deltaHue(deltaHue), deltaSat(deltaSat), deltaLum(deltaLum) {}

UColorTransform::UColorTransform(const UColorTransform& other)
    : CmObject(other), IColorTransform(), name(other.name), group(other.group), deltaHue(other.deltaHue),
      deltaSat(other.deltaSat), deltaLum(other.deltaLum), rangeHue(other.rangeHue), rangeSat(other.rangeSat),
      rangeLum(other.rangeLum), defaultDeltaHue(other.defaultDeltaHue),
      defaultDeltaSat(other.defaultDeltaSat), defaultDeltaLum(other.defaultDeltaLum) {}

tresult UColorTransform::queryInterface(const TUID& id, void** obj) {
    if (id == IColorTransform::iid) {
        // The caller receives a reference of its own and has to release it.
        addRef();
        *obj = static_cast<IColorTransform*>(this);
        return kResultOk;
    }
    return CmObject::queryInterface(id, obj);
}

String UColorTransform::getSettingsKey(const char8* suffix) const {
    String key(name);
    key.append(suffix);
    return key;
}

// Replaces ranges and default deltas but leaves the current deltas alone; loadSettings afterwards
// brings them into the new window.
bool UColorTransform::loadDefaults() {
    UIWizard* wizard = UIWizard::current();
    UIDescription* description = wizard ? wizard->getDescription() : nullptr;
    if (!description) return false;
    // The cast relies on the resource type asked for being the property collection.
    auto* collection = static_cast<UIPropertyCollectionElement*>(
        description->findResource(UIElement::kPropertyCollection, String(name).text8()));
    if (!collection) return false;
    // A property the collection lacks falls back to the number given here, not to the value held
    // before.
    rangeHue = collection->getPropertyInt(u"rangeHue", 180);
    rangeSat = collection->getPropertyInt(u"rangeSat", 100);
    rangeLum = collection->getPropertyInt(u"rangeLum", 100);
    defaultDeltaHue = collection->getPropertyInt(u"deltaHue", 0);
    defaultDeltaSat = collection->getPropertyInt(u"deltaSat", 0);
    defaultDeltaLum = collection->getPropertyInt(u"deltaLum", 0);
    return true;
}

bool UColorTransform::readSettings(FDefaults* settings) {
    if (!settings) return false;
    int64 hue = 0;
    int64 sat = 0;
    int64 lum = 0;
    // All three are read into locals first, so a missing key leaves the current deltas as they
    // were.
    if (!settings->getInt(getSettingsKey(kHueKeySuffix).text8(), hue) ||
        !settings->getInt(getSettingsKey(kSatKeySuffix).text8(), sat) ||
        !settings->getInt(getSettingsKey(kLumKeySuffix).text8(), lum))
        return false;
    // The settings file comes from outside: a delta out of the user's window is pulled back in.
    deltaHue = boundTransformValue(hue, defaultDeltaHue, rangeHue);
    deltaSat = boundTransformValue(sat, defaultDeltaSat, rangeSat);
    deltaLum = boundTransformValue(lum, defaultDeltaLum, rangeLum);
    return true;
}

void UColorTransform::writeSettings(FDefaults* settings) const {
    if (!settings) return;
    // The temporary key lives until the end of the statement, so its text stays valid during the
    // call.
    settings->setInt(getSettingsKey(kHueKeySuffix).text8(), deltaHue);
    settings->setInt(getSettingsKey(kSatKeySuffix).text8(), deltaSat);
    settings->setInt(getSettingsKey(kLumKeySuffix).text8(), deltaLum);
}

void UColorTransform::initSettings(FDefaults* settings) const {
    if (!settings) return;
    settings->initInt(getSettingsKey(kHueKeySuffix).text8(), deltaHue);
    settings->initInt(getSettingsKey(kSatKeySuffix).text8(), deltaSat);
    settings->initInt(getSettingsKey(kLumKeySuffix).text8(), deltaLum);
}

bool UColorTransform::loadSettings() {
    FDefaults* settings = UColorGroupHandler::getSettings();
    if (!settings) return false;
    if (!readSettings(settings)) {
        // Set before initSettings, which stores whatever the current deltas are.
        deltaHue = defaultDeltaHue;
        deltaSat = defaultDeltaSat;
        deltaLum = defaultDeltaLum;
        initSettings(settings);
    }
    return true;
}
