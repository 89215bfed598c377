// The transport device's settings (the group "Transport" of the defaults pool), its project
// attributes, its preferences and the wind-speed page `TWindspeedPreference`.
//
// Settings read from the pool are outside data: a stored integer outside int32, a negative frame
// count or a count whose doubled lock count would overflow is refused and the value keeps its
// default; list indices and switches are held in their values' ranges.
#include "sequencer/model/time/transport/ttransportdevice.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/strings/ftranslatedstring.h"
#include "sequencer/base/strings/translatedliteral.h"
#include "sequencer/base/strings/wideliteralcache.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/settings/fdefaultpool.h"
#include "sequencer/foundation/settings/fdefaults.h"
#include "sequencer/model/time/transport/twindspeedpreference.h"
#include "sequencer/model/time/values/ttimedomainvalue.h"
#include "sequencer/model/time/values/ttimevalue.h"
#include "sequencer/model/time/values/ttimevalueclassids.h"
#include "sequencer/ui/preferences/gpreferencemanager.h"
#include "sequencer/ui/values/controllers/uradiovaluegroup.h"
#include "sequencer/ui/values/uintvalue.h"
#include "sequencer/ui/values/ustringlistvalue.h"
#include "sequencer/ui/values/uvalue.h"

#include <cmath>
#include <limits>
#include <utility>
#include <vector>

namespace {

// The text serves twice: as the page path handed to the manager and as the first element of each
// title lookup, so both sides must use this one entry.
FTranslatedString kSettingsTransportPath = {WideLiteralCache::instance()->wideString("Transport"), nullptr};
FTranslatedString kWindSpeedTitle = {WideLiteralCache::instance()->wideString("Wind Speed Options"), nullptr};

TRANSLATED(kReturnToStartTitle, "Return to Start Position on Stop");
TRANSLATED(kDeactivatePunchInTitle, "Deactivate Punch In on Stop");
TRANSLATED(kStopAfterPunchOutTitle, "Stop after Automatic Punch Out");
TRANSLATED(kStopWhileWindingTitle, "Stop playback while winding");

// One switch of the page "Transport": title, settings key, the device's flag, default.
struct FlagPreference {
    FTranslatedString* title;
    // The key is kept apart from the shown title because the two may differ: the third row shows
    // "Punch Out" but stores under "Punchout". Rewording a title leaves stored settings readable,
    // while changing a key loses them.
    const char8* key;
    // A pointer to member rather than a bool address, so the table can be constant and be applied
    // to whichever device exists when the preferences are registered.
    bool TransportDevice::*flag;
    bool defaultOn;
};

constexpr FlagPreference kFlagPreferences[] = {
    {&kReturnToStartTitle, "Return to Start Position on Stop", &TransportDevice::returnToStartOnStop, false},
    {&kDeactivatePunchInTitle, "Deactivate Punch In on Stop", &TransportDevice::deactivatePunchInOnStop,
     true},
    {&kStopAfterPunchOutTitle, "Stop after Automatic Punchout", &TransportDevice::stopAfterAutoPunchOut,
     false},
    {&kStopWhileWindingTitle, "Stop playback while winding", &TransportDevice::stopPlaybackWhileWinding,
     true},
};

// The stored integer of key when it is present and fits int32.
bool readInt(FDefaultPool& pool, const char8* key, int32& out) {
    // out is written only on success, so a caller can pass a variable that already holds its
    // default and ignore a false result.
    int64 stored = 0;
    if (!pool.getInt(TransportDevice::kSettingsGroup, key, stored)) return false;
    // The check comes before the narrowing cast. For example 2147483648 is refused here, where the
    // cast alone could turn it into -2147483648.
    if (stored < std::numeric_limits<int32>::min() || stored > std::numeric_limits<int32>::max())
        return false;
    out = static_cast<int32>(stored);
    return true;
}

// The stored integer, 0 when missing or out of range.
int32 readIntOrZero(FDefaultPool& pool, const char8* key) {
    int32 value = 0;
    return readInt(pool, key, value) ? value : 0;
}

// The pool, when it holds the group "Transport".
FDefaultPool* transportGroup() {
    // Used by the reading methods only. A null result covers both no pool and no group, and the
    // callers then leave every value as it is.
    FDefaultPool* pool = FDefaultPool::instance();
    if (!pool || !pool->getDefaults(TransportDevice::kSettingsGroup, 0, false)) return nullptr;
    return pool;
}

// The time values' change handler, which their preference's callback hands on to.
TTimeValuePreferences::Handler timeValueHandler = nullptr;

// Works in both directions. On apply the value's state goes to the handler; otherwise the handler
// supplies the state and the value takes it. The tag tells the handler which option is meant,
// since all these preferences share this callback.
void timeValueCallback(UValue* value, bool apply) {
    if (!timeValueHandler) return;
    // state starts as the value's own number, so a handler that accepts the call without changing
    // it leaves the value as it was.
    int32 state = value->getValue();
    if (!timeValueHandler(apply ? TTimeValuePreferences::kWrite : TTimeValuePreferences::kRead,
                          value->getTag(), state))
        return;
    if (!apply) value->setValue(state);
}

// Registers the time values' preferences with the manager, when it exists. Each stands for one
// bit of the time display options, so the page shows it as a check box; it is stored as an
// integer (0 or 1).
bool registerTimeValuePreference(const char16* title, const char8* section, const char8* key,
                                 const char16* pathText, int32 tag, TTimeValuePreferences::Handler handler) {
    // Having no manager and finding the preference already there both count as success. The lookup
    // makes repeated registration harmless: a second call with the same title adds nothing and
    // leaves the handler alone.
    GPreferenceManager* manager = GPreferenceManager::instance();
    if (!manager) return true;
    // Both arrays end in nullptr. path names the page the preference goes on, titled names the
    // page and the preference on it.
    const char16* path[] = {pathText, nullptr};
    const char16* titled[] = {pathText, title, nullptr};
    if (manager->findPreference(titled)) return true;
    // One handler serves all the time value preferences, so a later registration with a different
    // handler replaces it for the earlier ones too.
    timeValueHandler = handler;
    auto* preference =
        new GPreferenceValue(GPreferenceValue::kCheckBox, title, &timeValueCallback, tag, nullptr);
    // The settings key is set before the manager receives the preference, so the manager never
    // holds one that lacks its key.
    preference->setSettingsKey(section, key);
    return manager->addPreference(preference, path);
}

// Every manager that is made installs the registration of the time values' preference.
void installTimeValueRegistrar() {
    TTimeValuePreferences::setRegistrar(&registerTimeValuePreference);
}

// The constructor of this static object adds the hook during static initialisation, so no other
// code has to call it. Managers made after that point run the hook.
const struct RegistrarInstaller {
    RegistrarInstaller() { GPreferenceManager::addCreationHook(&installTimeValueRegistrar); }
} registrarInstaller;

// A stored time value's attributes into a scratch seconds value; false when absent or unreadable.
bool restoreSeconds(FAttributes& attributes, const char8* key, double& seconds) {
    // The value is read back through a full time value, so the caller gets seconds from whatever
    // the stored attributes describe.
    FAttributes* stored = attributes.getAttributes(key);
    if (!stored) return false;
    TTimeValue scratch(TTime(), true);
    if (!scratch.restoreAttributes(*stored)) return false;
    // seconds is already overwritten when the finite check fails, so a caller must go by the
    // result and not by the variable. An infinity or NaN gives false.
    seconds = scratch.getSeconds();
    return std::isfinite(seconds);
}

bool storeSeconds(FAttributes& attributes, const char8* key, double seconds) {
    // The number is wrapped as a time in the seconds domain, which gives it the attribute form
    // restoreSeconds reads. The scratch value lives on the stack and ends with this call.
    TTimeValue scratch(TTime(gSecondsDomain, seconds), true);
    return attributes.storeObject(key, &scratch);
}

// A stored "Time"/locator attribute tree into value; false when absent or unreadable, then the
// value is left as it was.
bool restoreTime(FAttributes& attributes, const char8* key, TTimeValue& value) {
    FAttributes* stored = attributes.getAttributes(key);
    if (!stored) return false;
    // Restoring goes into a scratch value because a restore that fails halfway must not leave the
    // caller's value partly changed.
    TTimeValue scratch(TTime(), true);
    if (!scratch.restoreAttributes(*stored)) return false;
    value.setTime(scratch.getTime());
    return true;
}

// Turns a stored or device factor into a whole number the page's fields accept, using the same
// limits the fields are made with.
int32 roundedFactor(double factor) {
    // This test must come first: NaN compares false with both limits and would otherwise reach the
    // integer cast, whose result is then undefined.
    if (!std::isfinite(factor)) return TWindspeedPreference::kZoomSpeedFactor;
    if (factor < TWindspeedPreference::kFactorMinimum) return TWindspeedPreference::kFactorMinimum;
    if (factor > TWindspeedPreference::kFactorMaximum) return TWindspeedPreference::kFactorMaximum;
    // Adding a half before the cast rounds to nearest: within the limits 2.4 gives 2 and 2.5 gives
    // 3.
    return static_cast<int32>(factor + 0.5);
}

} // namespace

//------------------------------------------------------------------------------------------------
// Settings of the group "Transport"

std::vector<std::pair<const char8*, UValue*>> TransportDevice::storedSwitches() const {
    // Reading and writing both walk this table, so a key cannot differ between the two. A switch
    // added here is loaded with 0 when its key is missing; one that needs another default belongs
    // outside the table.
    return {{"MetronomeOn", metronomeOn},
            {"PrecountOn", precountOn},
            {"EditMode", editMode},
            {"UsePreRoll", usePreRoll},
            {"UsePostRoll", usePostRoll},
            {"RecordMode", midiRecordMode},
            {"CycleRecordMode", midiCycleRecordMode},
            {"AudioRecordMode", audioRecordMode}};
}

void TransportDevice::readSettings() {
    FDefaultPool* pool = transportGroup();
    if (!pool) return;
    // A missing key sets its switch to 0 here, unlike the keys at the end of the method, which
    // leave their value alone when missing.
    for (auto [key, value] : storedSwitches()) value->setValue(readIntOrZero(*pool, key));
    // Called after the loop because the three record modes have to be in place first;
    // restoreAttributes keeps the same order.
    rebuildCombinedRecordModes();
    recordFromLeftLocator->setValue(readIntOrZero(*pool, "RecordFromLeftLoc"));
    // Each roll time can be edited only while its switch is on. The state is set here by hand to
    // match the switches just loaded.
    preRoll->plugSetEnabled(usePreRoll->getValue() != 0);
    postRoll->plugSetEnabled(usePostRoll->getValue() != 0);

    // One variable can serve the three reads because it is used only when readInt has succeeded,
    // so a value left from an earlier key is not applied to a later one.
    int32 stored = 0;
    if (readInt(*pool, "TimeType", stored)) timeFormat->getPlug()->setValueEdited(stored);
    if (readInt(*pool, "TimeType2", stored)) timeFormat2->getPlug()->setValueEdited(stored);
    if (readInt(*pool, "SetCycleOnLocateMarker", stored))
        setCycleOnLocateMarker->getPlug()->setValueEdited(stored);
}

void TransportDevice::writeSettings() {
    FDefaultPool* pool = FDefaultPool::instance();
    if (!pool) return;
    std::vector<std::pair<const char8*, UValue*>> stored = storedSwitches();
    // These keys stay out of the shared table because loading does not treat them as plain
    // switches read in the loop.
    stored.insert(stored.end(), {{"RecordFromLeftLoc", recordFromLeftLocator},
                                 {"TimeType", timeFormat},
                                 {"TimeType2", timeFormat2},
                                 {"SetCycleOnLocateMarker", setCycleOnLocateMarker},
                                 {"SyncActive", syncActive}});
    for (auto [key, value] : stored)
        pool->setInt(TransportDevice::kSettingsGroup, key, int32(value->getValue()));
}

// Each key is judged by itself, so one refused entry does not stop the others. The largest lock
// count accepted is 1073741823; 1073741824 would double to 2147483648, one more than int32 holds.
void TransportDevice::readTimecodeSettings() {
    FDefaultPool* pool = transportGroup();
    if (!pool) return;
    int32 stored = 0;
    if (readInt(*pool, "DropOutFrames", stored) && stored >= 0) dropOutFrames = stored;
    // The device keeps the lock count doubled: a count that cannot be doubled is refused.
    if (readInt(*pool, "LockFrames", stored) && stored >= 0 &&
        stored <= std::numeric_limits<int32>::max() / 2)
        lockFrames = stored;
    // The milliseconds are kept in 64 bits, so this read goes to the pool directly instead of
    // through readInt, and only a negative number is refused.
    int64 milliseconds = 0;
    if (pool->getInt(TransportDevice::kSettingsGroup, "InhibitMilliseconds", milliseconds) &&
        milliseconds >= 0)
        inhibitMilliseconds = milliseconds;
    // Stored after the counts and with release order: a thread that loads this value with acquire
    // order also sees the counts written above. Every int32 is accepted here, negative ones
    // included, as the number is a set of flags.
    if (readInt(*pool, "TimecodeFlags", stored)) timecodeFlags.store(stored, std::memory_order_release);
}

// Seeds the key only when it is missing, so a choice already stored survives each start.
void TransportDevice::initialiseSettings() {
    FDefaultPool* pool = FDefaultPool::instance();
    if (!pool) return;
    int32 value = 0;
    if (!pool->getInt(TransportDevice::kSettingsGroup, "RecordFromLeftLoc", value))
        pool->setInt(TransportDevice::kSettingsGroup, "RecordFromLeftLoc", int32(0));
}

//------------------------------------------------------------------------------------------------
// Preferences

void TransportDevice::registerPreferences() {
    // May be called again for a new device: switches the manager already knows are bound to the
    // new device's flags, and only unknown ones are created. Without a manager or a device nothing
    // is registered.
    GPreferenceManager* manager = GPreferenceManager::instance();
    TransportDevice* device = getInstance();
    if (!manager || !device) return;
    const char16* pathText = FTranslatedString::get(kSettingsTransportPath);
    const char16* path[] = {pathText, nullptr};
    FDefaultPool* pool = FDefaultPool::instance();
    // Settings may be null when there is no pool. The defaults in the table are then not applied
    // and the flags keep the device's own state.
    FDefaults* settings = pool ? pool->getDefaults(TransportDevice::kSettingsGroup, 0, true) : nullptr;
    for (const FlagPreference& row : kFlagPreferences) {
        const char16* shown = FTranslatedString::get(*row.title);
        const char16* titled[] = {pathText, shown, nullptr};
        // The preference keeps the address of this member, not a copy, so the device must call
        // releasePreferences before its memory goes away.
        bool& flag = device->*row.flag;
        if (GPreference* known = manager->findPreference(titled)) {
            // A device made again takes over the switch its predecessor let go, with the stored
            // state (or the default).
            if (known->isTypeOf("GPrefBoolValue")) {
                auto* switchPreference = static_cast<GPrefBoolValue*>(known);
                // A switch already bound to this flag is left alone, so calling the method twice
                // for one device does not overwrite its current state.
                if (switchPreference->getVariable() != &flag) {
                    // The order matters: the default goes into the flag before the binding, and
                    // restore then replaces it if the settings hold the key. With no stored entry,
                    // "Deactivate Punch In on Stop" ends up on and "Return to Start Position on
                    // Stop" off.
                    if (settings && !settings->contains(row.key)) flag = row.defaultOn;
                    switchPreference->bind(&flag);
                    switchPreference->restore();
                }
            }
            continue;
        }
        // A setting the file does not hold yet starts at the switch's default, which the
        // preference then seeds into the settings.
        if (settings && !settings->contains(row.key)) flag = row.defaultOn;
        auto* preference = new GPrefBoolValue(shown, &flag);
        preference->setSettingsKey(TransportDevice::kSettingsGroup, row.key);
        manager->addPreference(preference, path);
    }
    // This is the title the page's constructor passes to its base, so the lookup finds a page
    // added earlier and a second one is not made.
    const char16* windTitled[] = {pathText, FTranslatedString::get(kWindSpeedTitle), nullptr};
    if (!manager->findPreference(windTitled))
        manager->addPreference(new TWindspeedPreference, path, TWindspeedPreference::kSortKey);
}

// Counterpart of registerPreferences. The preferences stay with the manager and only lose their
// pointer into this device; a null pointer differs from any flag's address, so the next
// registration binds them again.
void TransportDevice::releasePreferences() {
    GPreferenceManager* manager = GPreferenceManager::instance();
    if (!manager) return;
    // The test is by address, not by the table of titles, so a switch bound to any bool inside
    // this object is let go, while one bound to another object is untouched.
    const char* begin = reinterpret_cast<const char*>(this);
    const char* end = begin + sizeof(TransportDevice);
    std::vector<GPreference*> all;
    manager->collectAll(all);
    for (GPreference* preference : all) {
        if (!preference->isTypeOf("GPrefBoolValue")) continue;
        auto* flag = static_cast<GPrefBoolValue*>(preference);
        if (!flag->getVariable()) continue;
        const char* variable = reinterpret_cast<const char*>(flag->getVariable());
        // The range is half open: end is the first byte after the object and does not belong to
        // it.
        if (variable >= begin && variable < end) flag->bind(nullptr);
    }
}

//------------------------------------------------------------------------------------------------
// Project attributes

bool TransportDevice::storeAttributes(FAttributes& attributes) {
    // Failures are gathered with &=, so one failed entry does not keep the later ones from being
    // stored, yet the result still reports it.
    bool ok = true;
    // A switch that is off writes nothing. This works because restoreAttributes reads a missing
    // key as 0, and the same holds for the other switches below.
    if (cycle->getValue()) ok &= attributes.setInt("CycleOn", 1);
    ok &= attributes.storeObject("Cycle Left", cycleLeftTime);
    ok &= attributes.storeObject("Cycle Right", cycleRightTime);
    // A roll of exactly 0.0 is left out, and restoring turns the missing entry back into 0.0.
    if (preRoll->getSeconds() != 0.0) ok &= storeSeconds(attributes, "PreRollTime", preRoll->getSeconds());
    if (usePreRoll->getValue()) ok &= attributes.setInt("UsePreRoll", 1);
    if (postRoll->getSeconds() != 0.0) ok &= storeSeconds(attributes, "PostRollTime", postRoll->getSeconds());
    if (usePostRoll->getValue()) ok &= attributes.setInt("UsePostRoll", 1);
    if (metronomeOn->getValue()) ok &= attributes.setInt("MetronomeOn", 1);
    // The key's spelling is the one stored projects carry.
    if (syncActive->getValue()) ok &= attributes.setInt("AyncActive", 1);
    if (precountOn->getValue()) ok &= attributes.setInt("PrecountOn", 1);
    // The modes are written even when 0, unlike the switches.
    ok &= attributes.setInt("RecordMode", midiRecordMode->getValue());
    ok &= attributes.setInt("CycleRecordMode", midiCycleRecordMode->getValue());
    ok &= attributes.setInt("AudioRecordMode", audioRecordMode->getValue());
    return ok;
}

bool TransportDevice::restoreAttributes(FAttributes& attributes) {
    // Missing integer keys restore as 0; a stored integer outside int32 counts as missing.
    auto flag = [&attributes](const char8* key) {
        // The lambda serves the modes as well as the switches, so it returns the stored number and
        // not just 0 or 1.
        int64 stored = 0;
        if (!attributes.getInt(key, stored)) return 0;
        if (stored < std::numeric_limits<int32>::min() || stored > std::numeric_limits<int32>::max())
            return 0;
        return static_cast<int32>(stored);
    };
    // The start position follows the restored time. When the entry is absent or unreadable, both
    // stay as they were.
    if (restoreTime(attributes, "Time", *time)) startPosition = time->getTime();
    cycle->setValue(flag("CycleOn"));
    // A locator that cannot be read keeps its present position, where a missing switch is reset to
    // 0.
    restoreTime(attributes, "Cycle Left", *cycleLeftTime);
    restoreTime(attributes, "Cycle Right", *cycleRightTime);
    double seconds = 0.0;
    // The ternary is needed because restoreSeconds may have written a number that is not finite
    // before returning false.
    preRoll->setSeconds(restoreSeconds(attributes, "PreRollTime", seconds) ? seconds : 0.0, false);
    usePreRoll->setValue(flag("UsePreRoll"));
    seconds = 0.0;
    postRoll->setSeconds(restoreSeconds(attributes, "PostRollTime", seconds) ? seconds : 0.0, false);
    usePostRoll->setValue(flag("UsePostRoll"));
    preRoll->plugSetEnabled(usePreRoll->getValue() != 0);
    postRoll->plugSetEnabled(usePostRoll->getValue() != 0);
    metronomeOn->setValue(flag("MetronomeOn"));
    syncActive->setValue(flag("AyncActive"));
    precountOn->setValue(flag("PrecountOn"));
    midiRecordMode->setValue(flag("RecordMode"));
    midiCycleRecordMode->setValue(flag("CycleRecordMode"));
    audioRecordMode->setValue(flag("AudioRecordMode"));
    // Both calls come last, when every mode, switch and time above holds its restored value, so
    // neither works from a mix of old and new state.
    rebuildCombinedRecordModes();
    applyToEngine();
    // Missing entries are normal, as storing leaves out what is off or zero, so they are not
    // reported as failure.
    return true;
}

//------------------------------------------------------------------------------------------------
// TWindspeedPreference

CMOBJECT_REGISTER(TWindspeedPreference, GPreference, 0)

TWindspeedPreference::TWindspeedPreference() : GPreference(FTranslatedString::get(kWindSpeedTitle)) {
    // Must run before anything else here, since setAdjustToZoom and the factor fields use the
    // objects it makes.
    createValues();
    TransportDevice* device = TransportDevice::getInstance();
    // Mode 1 means adjust to zoom and any other number means a fixed speed. Without a device the
    // page starts in the zoom state with the default factors.
    if (device && device->windSpeedMode != 1) {
        setAdjustToZoom(false);
        speedFactor->setValue(roundedFactor(device->windSpeed));
    } else {
        setAdjustToZoom(true);
        speedFactor->setValue(kZoomSpeedFactor);
    }
    fastWindFactorValue->setValue(device ? roundedFactor(device->fastWindFactor) : kZoomSpeedFactor);
}

TWindspeedPreference::TWindspeedPreference(const TWindspeedPreference& other) : GPreference(other) {
    // The copy makes its own value objects and takes over only their states. Sharing the pointers
    // would make both destructors release the same objects.
    createValues();
    setAdjustToZoom(other.adjustToZoom->getValue() != 0);
    speedFactor->setValue(other.speedFactor->getValue());
    fastWindFactorValue->setValue(other.fastWindFactorValue->getValue());
    // Copied too, because storeAttributes uses it to decide whether the page or the device is the
    // source.
    pageBuilt = other.pageBuilt;
}

TWindspeedPreference::~TWindspeedPreference() {
    // The group lets go of its members' controller link first.
    choices->release();
    // The casts give the list a single element type, which the loop needs to deduce it. Each
    // release matches one new in createValues.
    for (UValue* value :
         {adjustToZoom, fixed, static_cast<UValue*>(speedFactor), static_cast<UValue*>(fastWindFactorValue)})
        value->release();
}

// Called once by each constructor; a second call would lose the objects of the first without
// releasing them.
void TWindspeedPreference::createValues() {
    adjustToZoom = new UValue;
    adjustToZoom->setController(this, kTagAdjustToZoom, false);
    fixed = new UValue;
    fixed->setController(this, kTagFixed, false);
    choices = new URadioValueGroup;
    choices->setOwner(this);
    choices->addMember(adjustToZoom);
    choices->addMember(fixed);
    // Both factor fields use the limits that roundedFactor clamps to, so a rounded factor always
    // fits the field.
    speedFactor = new UIntValue(kFactorMinimum, kFactorMaximum);
    speedFactor->setController(this, kTagSpeedFactor, false);
    fastWindFactorValue = new UIntValue(kFactorMinimum, kFactorMaximum);
    fastWindFactorValue->setController(this, kTagFastWindFactor, false);
}

void TWindspeedPreference::setAdjustToZoom(bool on) {
    // The choice goes through the group so that the two radio values change as a pair. The
    // enabling is then updated directly and does not depend on a change message arriving.
    choices->setChosen(on ? adjustToZoom : fixed);
    updateEnabling();
}

void TWindspeedPreference::updateEnabling() {
    // Only the fixed speed depends on the choice. The fast wind factor applies in both modes, so
    // its field is not touched.
    speedFactor->plugSetEnabled(fixed->getValue() != 0);
}

void TWindspeedPreference::notify(CmObject* sender, int32 message) {
    // Either radio value may report the change, so both are tested; messages from the factor
    // fields go on to the base class.
    if (message == UValue::kChanged && (sender == adjustToZoom || sender == fixed)) {
        updateEnabling();
        return;
    }
    GPreference::notify(sender, message);
}

bool TWindspeedPreference::storeAttributes(FAttributes& attributes) {
    // The page's values are the source once the page has been built, or when there is no device.
    // Otherwise the device's own numbers are stored, which avoids the page's rounding: a device
    // factor of 2.5 is stored as such, though the field would hold 3.
    TransportDevice* device = TransportDevice::getInstance();
    if (pageBuilt || !device) {
        bool ok = attributes.setInt("Mode", adjustToZoom->getValue() ? 1 : 0);
        ok &= attributes.setInt("FixSpeed", speedFactor->getValue());
        ok &= attributes.setInt("FastWindFactor", fastWindFactorValue->getValue());
        return ok;
    }
    bool ok = attributes.setInt("Mode", device->windSpeedMode);
    ok &= attributes.setFloat("FixSpeed", device->windSpeed);
    ok &= attributes.setFloat("FastWindFactor", device->fastWindFactor);
    return ok;
}

bool TWindspeedPreference::restoreAttributes(FAttributes& attributes) {
    // Mode and factors are read as floats because storeAttributes writes the factors as integers
    // from the page but as floats from the device. Any nonzero mode selects zoom.
    double mode = 0.0;
    attributes.getFloat("Mode", mode);
    double stored = 0.0;
    if (mode != 0.0) {
        setAdjustToZoom(true);
        // In zoom mode a stored "FixSpeed" is ignored and the disabled field shows the default.
        speedFactor->setValue(kZoomSpeedFactor);
    } else {
        setAdjustToZoom(false);
        if (attributes.getFloat("FixSpeed", stored)) speedFactor->setValue(roundedFactor(stored));
    }
    // Read in both modes; when the entry is absent, the field keeps its number.
    if (attributes.getFloat("FastWindFactor", stored)) fastWindFactorValue->setValue(roundedFactor(stored));
    return true;
}

// Changes only the page's values. The device keeps its settings until apply runs.
void TWindspeedPreference::resetToDefault() {
    setAdjustToZoom(true);
    speedFactor->setValue(kZoomSpeedFactor);
    fastWindFactorValue->setValue(kZoomSpeedFactor);
}

void TWindspeedPreference::apply() {
    TransportDevice* device = TransportDevice::getInstance();
    if (!device) return;
    if (adjustToZoom->getValue()) {
        // The device's fixed speed is left as it is in zoom mode, since only the branch below
        // writes it.
        device->windSpeedMode = 1;
    } else {
        device->windSpeedMode = 0;
        device->windSpeed = speedFactor->getValue();
    }
    device->fastWindFactor = fastWindFactorValue->getValue();
}

void TWindspeedPreference::store() {
    FDefaultPool* pool = FDefaultPool::instance();
    if (!pool) return;
    auto* attributes = new FAttributes;
    if (!storeAttributes(*attributes)) {
        // Released here only when storing failed. On success the object is handed to the pool with
        // no release, so it must not be used as this method's own afterwards.
        attributes->release();
        return;
    }
    pool->setObject(TWindspeedPreference::kWindSpeedGroup, TWindspeedPreference::kStateEntry, attributes, 0);
}

void TWindspeedPreference::restore() {
    FDefaultPool* pool = FDefaultPool::instance();
    // With no pool or no stored group, the page and the device both keep their present state.
    if (!pool || !pool->getDefaults(TWindspeedPreference::kWindSpeedGroup, 0, false)) return;
    CmObject* stored = pool->getObject(TWindspeedPreference::kWindSpeedGroup,
                                       TWindspeedPreference::kStateEntry, "FAttributes", 0);
    // The type is checked before the cast below, because the entry comes from stored settings and
    // could be another kind of object.
    if (!stored || !stored->isTypeOf("FAttributes")) return;
    restoreAttributes(*static_cast<FAttributes*>(stored));
    // restoreAttributes fills only the page's values, so this call is what brings the stored wind
    // settings to the device.
    apply();
}
