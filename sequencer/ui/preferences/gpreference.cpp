// The preference base, the value preferences, the switches over program flags and the path
// preference.
#include "sequencer/ui/preferences/gpreference.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/objects/onetimeprocedure.h"
#include "sequencer/base/strings/codepage.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/compression/fencryptionkey.h"
#include "sequencer/foundation/files/fnpath.h"
#include "sequencer/foundation/settings/fdefaultpool.h"
#include "sequencer/foundation/settings/fdefaults.h"
#include "sequencer/foundation/settings/flocale.h"
#include "sequencer/ui/preferences/ipreferenceviews.h"
#include "sequencer/ui/presets/presetfiles.h"
#include "sequencer/ui/values/ufloatvalue.h"
#include "sequencer/ui/values/uintvalue.h"
#include "sequencer/ui/values/ustringvalue.h"
#include "sequencer/ui/values/uvalue.h"

#include <string>

// Connects each preference's edit state to the program and to two places of storage: the settings
// pool and presets. A value preference keeps up to three values: the one the program reads, a
// default cloned at construction, and an edit copy that exists from createView until closeView.
// Changes to any of them arrive in notify, which compares the sender with the three pointers and
// passes an edit on to the change callback or the bound flag. Settings are written and read under
// group and key, so setSettingsKey must come before store and restore, which do nothing without
// both. A preset goes to the edit state while the dialog shows one and otherwise directly to the
// program's value.
CMOBJECT_REGISTER(GPreference, CmObject, 0)
CMOBJECT_REGISTER_ABSTRACT(GPreferenceValue, GPreference, 0)
CMOBJECT_REGISTER_ABSTRACT(GPrefBoolValue, GPreferenceValue, 0)
CMOBJECT_REGISTER_ABSTRACT(GPathPreference, GPreference, 0)

namespace {

// Starts at the plain width, so a control built before the start-up procedure has run still gets a
// usable unit.
int32 preferenceWidthUnit = GPreferenceValue::kWidthUnit;

// The group of that name (made when missing), or null when the pool gives none.
FDefaults* settingsGroup(const String& name) {
    // An empty group name gives null before the pool is asked. Callers treat null as nothing to
    // store, which is how a preference with only a preset key stays out of the settings.
    FDefaultPool* pool = FDefaultPool::instance();
    return pool && !name.isEmpty() ? pool->getDefaults(name.text8(), 0, true) : nullptr;
}

// Once at start-up: the width unit follows the user's interface language.
bool setPreferenceWidthUnit() {
    const FLocale* locale = FLocale::instance();
    // Without a locale the plain unit of 80 applies.
    const bool asian = locale && FLocale::getLanguageTraits(locale->getLanguageIndex());
    GPreferenceValue::setWidthUnit(asian ? GPreferenceValue::kAsianWidthUnit : GPreferenceValue::kWidthUnit);
    return true;
}

const OneTimeProcedure preferenceWidthUnitProcedure(true, &setPreferenceWidthUnit,
                                                    GPreferenceValue::kWidthUnitProcedure,
                                                    GPreferenceValue::kWidthUnitLevel);

// The value the kind edits when its creator gives none.
UValue* valueForKind(int32 kind, const char16* title) {
    // The kinds in the default branch (menu, value box and both sliders) get an integer from 0 to
    // 1000. Text kinds start out holding the title as their text, so a creator that wants other
    // text must give its own value.
    switch (kind) {
    case GPreferenceValue::kCheckBox:
    case GPreferenceValue::kButton:
        return new UValue;
    case GPreferenceValue::kTextEdit:
    case GPreferenceValue::kPassword:
        return new UStringValue(title);
    default:
        return new UIntValue(GPreferenceValue::kMadeMinimum, GPreferenceValue::kMadeMaximum);
    }
}

// A preset is outside data: it sets the value, never what the program made the value offer. An
// integer value (a switch, a number, a menu) reads its stored form into a scratch copy, and only
// the number it read is taken, held inside the value's own range: a preset's "Min", "Max" or
// menu entries are not taken.
bool restoreWithinRange(UValue* target, FAttributes& attributes) {
    // Float and text values read the preset directly; the range check below concerns integers
    // only.
    if (target->isTypeOf("UFloatValue", true) || target->isTypeOf("UStringValue", true))
        return target->restoreAttributes(attributes);
    // The scratch copy starts with the target's current number, so a restore that changes nothing
    // hands that same number back.
    auto* scratch = static_cast<UValue*>(target->clone());
    // With no controller on the scratch copy, reading the preset into it cannot reach a
    // preference's notify and be taken for an edit.
    scratch->setController(nullptr, target->getTag(), false);
    const bool restored = scratch->restoreAttributes(attributes);
    const int32 taken = scratch->getValue();
    scratch->release();
    // With a range of 0 to 1000, a stored 5000 becomes 1000, a stored -3 becomes 0 and 250 stays
    // 250. The bounds come from the target, never from the scratch copy, whose own range the
    // preset may have changed.
    target->setValue(taken < target->getMin()   ? target->getMin()
                     : taken > target->getMax() ? target->getMax()
                                                : taken);
    return restored;
}

// A restored setting reaches the program. With a change callback, a copy of the value (made by
// makeCopy, tagged as the value) takes the setting and is offered to apply (true); then the value
// itself is offered (false) and the copy goes. Without one, the value takes the setting.
template <class MakeCopy, class Set>
void offerRestored(GPreferenceValue::ChangeCallback callback, UValue* value, MakeCopy makeCopy, Set set) {
    if (!callback) {
        set(value);
        return;
    }
    UValue* copy = makeCopy();
    // The callback recognises the setting by the tag alone, so the copy must carry it before it is
    // offered.
    copy->setTag(value->getTag());
    set(copy);
    callback(copy, true);
    copy->release();
    // The second call reads back what the program settled on. If it was offered 70 but kept 64,
    // the value ends at 64 and does not show a setting the program never took.
    callback(value, false);
}

} // namespace

//------------------------------------------------------------------------------------------------
// GPreference

GPreference::GPreference(const char16* text) {
    if (text) title.assign(text);
}

GPreference::GPreference(const GPreference& other)
    : CmObject(other), title(other.title), sortKey(other.sortKey), group(other.group), key(other.key),
      touched(other.touched) {}

void GPreference::setTitle(const char16* text) {
    title.assign(text ? text : u"");
}

UView* GPreference::createView(const URect&) {
    return nullptr;
}

void GPreference::setSortKey(const char8* text) {
    sortKey.assign(text ? text : "");
}

void GPreference::setSettingsKey(const char8* newGroup, const char8* newKey) {
    group.assign(newGroup ? newGroup : "");
    key.assign(newKey ? newKey : "");
}

// Group "Audio" and key "Rate" give "AudioRate". With an empty key, out is left as it was.
bool GPreference::getPresetKey(String& out) const {
    if (key.isEmpty()) return false;
    out.assign(group);
    out.append(key);
    return true;
}

// Clearing the group also drops any earlier settings key: store and restore return at once on an
// empty group.
void GPreference::setPresetKey(const char8* text) {
    group.assign("");
    key.assign(text ? text : "");
}

// Group "Audio" and key "Rate" give "Preference/Audio/Rate"; without a group the result is
// "Preference/Rate".
bool GPreference::getTipId(String& out) const {
    if (key.isEmpty()) return false;
    out.assign(kTipIdPrefix);
    if (!group.isEmpty()) {
        out.append(group);
        out.append("/");
    }
    out.append(key);
    return true;
}

//------------------------------------------------------------------------------------------------
// GPreferenceValue

GPreferenceValue::GPreferenceValue(int32 kind, const char16* text, UValue* given)
    : GPreference(text), controlKind(kind), value(given ? given : valueForKind(kind, text)) {
    // The default is a separate clone, so later edits of the value do not move it. This preference
    // becomes its controller, so a change made to the default itself arrives in notify and is
    // passed on to the value.
    defaultValue = static_cast<UValue*>(value->clone());
    defaultValue->setController(this, kDefaultTag, false);
}

GPreferenceValue::GPreferenceValue(int32 kind, const char16* text, ChangeCallback callback, int32 tag,
                                   UValue* given)
    : GPreference(text), controlKind(kind), value(given ? given : valueForKind(kind, text)) {
    // Must run before the clone below: the callback fills the value with the program's setting,
    // and only then is that setting captured as the default. The other way round, the default
    // would be whatever the value was made with.
    setChangeCallback(callback, tag);
    defaultValue = static_cast<UValue*>(value->clone());
    defaultValue->setController(this, kDefaultTag, false);
}

// The copy and its source edit the same value objects, and the controller link stays with the
// source. Changes are therefore still reported to the source, not to the copy.
GPreferenceValue::GPreferenceValue(const GPreferenceValue& other)
    : GPreference(other), controlKind(other.controlKind), defaultValue(other.defaultValue),
      value(other.value), editValue(other.editValue), changeCallback(other.changeCallback), unit(other.unit),
      commandName(other.commandName) {
    for (UValue* shared : {defaultValue, value, editValue})
        if (shared) shared->addRef();
}

GPreferenceValue::~GPreferenceValue() {
    // A value the program still holds must not report to a preference that is gone.
    for (UValue* held : {defaultValue, value, editValue}) {
        if (!held) continue;
        // The check matters because copies share these values: a copy that goes must not cut the
        // link that belongs to its source. The tag is kept, so whoever still holds the value can
        // identify it.
        if (held->getController() == this) held->setController(nullptr, held->getTag(), false);
        held->release();
    }
}

void GPreferenceValue::setChangeCallback(ChangeCallback callback, int32 tag) {
    changeCallback = callback;
    // Passing null only stops the calls; a controller link and tag set earlier stay in place.
    if (!callback) return;
    // The tag has to be on the value before the callback runs, since the callback uses it to tell
    // which setting is asked for.
    value->setController(this, tag, false);
    callback(value, false);
}

void GPreferenceValue::setUnit(const char16* text) {
    unit.assign(text ? text : u"");
}

void GPreferenceValue::setCommandName(const char16* text) {
    commandName.assign(text ? text : u"");
}

int32 GPreferenceValue::getWidthUnit() {
    return preferenceWidthUnit;
}

void GPreferenceValue::setWidthUnit(int32 pixels) {
    preferenceWidthUnit = pixels;
}

void GPreferenceValue::loadFromProgram() {
    // Without a callback this does nothing, and the value counts as the current setting.
    if (changeCallback) changeCallback(value, false);
}

// Chooses the setter by class, as an integer copy would lose a text or the fraction of a float.
// Plain setters are used instead of assign, so that the target's controller is not told.
void GPreferenceValue::takeQuietly(UValue* target, UValue* other) {
    // The two are copies of one value, so of one class.
    if (target->isTypeOf("UStringValue", true) && other->isTypeOf("UStringValue", true)) {
        const String copy(static_cast<UStringValue*>(other)->getString());
        static_cast<UStringValue*>(target)->setString(copy.text16());
    } else if (target->isTypeOf("UFloatValue", true) && other->isTypeOf("UFloatValue", true)) {
        static_cast<UFloatValue*>(target)->setValueFloat(static_cast<UFloatValue*>(other)->getValueFloat());
    } else {
        target->setValue(other->getValue());
    }
}

int32 GPreferenceValue::step() {
    if (editValue || (controlKind != kCheckBox && controlKind != kOptionMenu)) return -1;
    const int32 current = value->getValue();
    // For a menu ranging from 0 to 3, 1 steps to 2 and 3 wraps to 0. Testing with >= also brings a
    // value above its maximum back to the minimum.
    const int32 next = current >= value->getMax() ? value->getMin() : current + 1;
    value->setValueWith(next, true);
    // Read back after the edit has been reported, so the answer is what the value now holds, even
    // if the callback changed it.
    return value->getValue();
}

void GPreferenceValue::resetToDefault() {
    // Only the edit copy goes back to the default; the program sees it when apply runs. With no
    // edit copy there is nothing to reset.
    if (editValue && controlKind != kButton) editValue->assign(defaultValue);
}

void GPreferenceValue::apply() {
    // The assignment is reported to notify as a change of the value, and that is what hands the
    // setting to the program. A button is left out because its press has already gone through.
    if (editValue && controlKind != kButton) value->assign(editValue);
}

UView* GPreferenceValue::createView(const URect& rect) {
    // A second call without closeView in between keeps the same edit copy and only refreshes its
    // content below.
    if (!editValue) {
        editValue = static_cast<UValue*>(value->clone());
        editValue->setController(this, kEditTag, false);
    }
    // The program may have changed the setting since the value was last read, so it is asked again
    // before the edit copy is filled.
    loadFromProgram();
    // A button's edit copy acts as soon as it reports a change. Filling it with assign would reach
    // notify as a press, so it is filled quietly.
    if (controlKind == kButton)
        takeQuietly(editValue, value);
    else
        editValue->assign(value);
    IPreferenceViews* views = IPreferenceViews::instance();
    return views ? views->makeValueView(*this, *editValue, rect) : nullptr;
}

void GPreferenceValue::closeView() {
    if (!editValue) return;
    // The member is cleared before the copy is detached and released, so nothing that happens on
    // the way finds a half-closed edit state.
    UValue* gone = editValue;
    editValue = nullptr;
    if (gone->getController() == this) gone->setController(nullptr, kEditTag, false);
    gone->release();
}

GPreferenceValue::StoredForm GPreferenceValue::storedForm() const {
    // Tests for the exact class, while the float test below accepts subclasses. Writing and
    // restoring both ask this method, so a setting is read in the form it was written in.
    if (value->isA("UStringValue")) return kTextForm;
    if (value->isTypeOf("UFloatValue", true)) return kNumberForm;
    return kIntegerForm;
}

void GPreferenceValue::writeSetting(bool replace) {
    FDefaults* defaults = settingsGroup(group);
    if (!defaults || key.isEmpty()) return;
    const char8* name = key.text8();
    switch (storedForm()) {
    case kTextForm: {
        // The cast holds because the text form is chosen only for a value that is exactly a
        // UStringValue.
        const String& text = static_cast<UStringValue*>(value)->getString();
        if (replace)
            defaults->setString(name, text.text16());
        else
            defaults->initString(name, text.text16());
        break;
    }
    case kNumberForm: {
        const double number = static_cast<double>(static_cast<UFloatValue*>(value)->getValueFloat());
        if (replace)
            defaults->setFloat(name, number);
        else
            defaults->initFloat(name, number);
        break;
    }
    case kIntegerForm:
        if (replace)
            defaults->setInt(name, int64(value->getValue()));
        else
            defaults->initInt(name, int64(value->getValue()));
        break;
    }
}

// Group "Server" and key "Login" give "Server - Login", which is then turned into a file name.
// Storing and restoring both build the name here; a change to it would leave secrets already saved
// under names that are no longer looked up.
bool GPreferenceValue::getSecretName(String& out) const {
    if (group.isEmpty() || key.isEmpty()) return false;
    String name(group);
    name.append(" - ");
    name.append(key);
    // The key store keeps each secret as a file of that name: one legal file-name component
    // (never refused, as the name holds " - ").
    return presetfiles::makeFileName(name, out);
}

void GPreferenceValue::storeSecret() {
    String name;
    if (!getSecretName(name)) return;
    String text;
    value->toString(text);
    FNPath folder;
    if (!KeyStore::getUserKeyFolder(folder, true)) return;
    // The text is kept as UTF-8 bytes, and restoreSecret decodes it as UTF-8, so the two must
    // change together.
    const std::string bytes = utf16ToUtf8(text.text16(), text.length());
    const FEncryptionKey secret(bytes.data(), static_cast<int32>(bytes.size()));
    KeyStore::saveKeyFile(folder, ConstString(name.text16()), secret);
    // A text an earlier run left in the settings group goes: the key file holds it now.
    if (FDefaults* defaults = settingsGroup(group)) defaults->remove(key.text8());
}

void GPreferenceValue::restoreSecret() {
    String name;
    if (!getSecretName(name)) return;
    FNPath folder;
    if (!KeyStore::getUserKeyFolder(folder, false)) return;
    KeyStore store;
    store.loadFromFolder(folder);
    const FEncryptionKey* secret = store.findKey(ConstString(name.text16()));
    // No key of that name means nothing was saved, and the value and the program keep what they
    // have.
    if (!secret) return;
    // The key's data comes with a length. Copying it into a std::string adds the terminating zero
    // that the c_str call below relies on.
    const std::string bytes(reinterpret_cast<const char8*>(secret->getData()),
                            static_cast<size_t>(secret->getLength()));
    String text;
    if (!text.fromUTF8(bytes.c_str())) return;
    if (changeCallback) {
        // The same two steps as in offerRestored: a tagged temporary is offered to the program,
        // then the value reads back what the program holds.
        auto* temporary = new UStringValue(text.text16());
        temporary->setTag(value->getTag());
        changeCallback(temporary, true);
        temporary->release();
        changeCallback(value, false);
    } else if (value->isTypeOf("UStringValue", true)) {
        static_cast<UStringValue*>(value)->setString(text.text16());
    }
}

void GPreferenceValue::setSettingsKey(const char8* newGroup, const char8* newKey) {
    GPreference::setSettingsKey(newGroup, newKey);
    // A password is never seeded into the settings file.
    if (controlKind == kPassword || !settingsGroup(group)) return;
    // The seed has to be the program's present setting, so it is loaded first. The false passed
    // below leaves a setting from an earlier run untouched.
    loadFromProgram();
    writeSetting(false);
}

void GPreferenceValue::store() {
    if (group.isEmpty() || key.isEmpty()) return;
    // Settings changed outside the dialog never passed through the value, so it is refreshed
    // before anything is written.
    loadFromProgram();
    if (controlKind == kPassword) {
        storeSecret();
        return;
    }
    writeSetting(true);
}

void GPreferenceValue::restore() {
    if (group.isEmpty() || key.isEmpty()) return;
    if (controlKind == kPassword) {
        restoreSecret();
        return;
    }
    FDefaults* defaults = settingsGroup(group);
    if (!defaults) return;
    const char8* name = key.text8();
    switch (storedForm()) {
    case kTextForm: {
        const char16* stored = defaults->getString(name);
        // A missing text is read as empty. The copy also means that the setter does not work on
        // the pool's own pointer while callbacks run.
        const String text(stored ? stored : u"");
        offerRestored(
            changeCallback, value, [] { return new UStringValue; },
            [&](UValue* target) { static_cast<UStringValue*>(target)->setString(text.text16()); });
        return;
    }
    case kNumberForm: {
        const float number = static_cast<float>(defaults->getFloat(name));
        offerRestored(
            changeCallback, value, [this] { return static_cast<UValue*>(value->clone()); },
            [number](UValue* target) { static_cast<UFloatValue*>(target)->setValueFloat(number); });
        return;
    }
    case kIntegerForm: {
        const int64 stored = defaults->getInt(name);
        // The pool holds 64-bit integers but the value takes 32 bits. A stored 3000000000 does not
        // fit and becomes 0; it is not cut down to some unrelated number.
        const int32 number = stored < INT32_MIN || stored > INT32_MAX ? 0 : static_cast<int32>(stored);
        offerRestored(
            changeCallback, value, [this] { return static_cast<UValue*>(value->clone()); },
            [number](UValue* target) { target->setValue(number); });
        return;
    }
    }
}

void GPreferenceValue::notify(CmObject* sender, int32 message) {
    // Messages other than a change belong to the base class.
    if (message != UValue::kChanged) {
        GPreference::notify(sender, message);
        return;
    }
    // The extra null test in each branch keeps a null sender from matching a pointer that is null,
    // as editValue is while the dialog is closed.
    if (sender == defaultValue && defaultValue) {
        takeQuietly(value, defaultValue);
    } else if (sender == value && value) {
        if (changeCallback) changeCallback(value, true);
    } else if (sender == editValue && editValue && controlKind == kButton) {
        // A pressed button goes straight to the value. That assignment comes back here as a change
        // of the value, and the branch above calls the callback with true.
        value->assign(editValue);
    }
}

bool GPreferenceValue::storeAttributes(FAttributes& attributes) {
    // A password goes into no preset.
    if (controlKind == kPassword) return false;
    // While the dialog is open, the preset takes what the user sees, including edits not yet
    // applied.
    if (editValue) return editValue->storeAttributes(attributes);
    if (!value) return false;
    loadFromProgram();
    return value->storeAttributes(attributes);
}

bool GPreferenceValue::restoreAttributes(FAttributes& attributes) {
    if (controlKind == kPassword) return false;
    // With an edit copy the program is not told yet; the restored content waits for apply.
    if (editValue) return restoreWithinRange(editValue, attributes);
    if (!value) return false;
    const bool restored = restoreWithinRange(value, attributes);
    // Restoring uses setters that do not report to the controller, so the callback is called here
    // directly to make the program take the number.
    if (changeCallback) changeCallback(value, true);
    return restored;
}

//------------------------------------------------------------------------------------------------
// GPrefBoolValue

GPrefBoolValue::GPrefBoolValue(const char16* text, bool* flag)
    : GPreferenceValue(kCheckBox, text, nullptr), variable(flag) {
    const int32 state = variable && *variable ? 1 : 0;
    // The base constructor has already cloned the default from a fresh value that knows nothing of
    // the flag, so the flag's state is written into both.
    value->setValue(state);
    defaultValue->setValue(state);
    // The link is set last, after the initial state is in, so that only later changes reach notify
    // and write the flag.
    value->setController(this, 0, false);
}

void GPrefBoolValue::bind(bool* flag) {
    variable = flag;
    // Unbinding with null leaves the value at its last state.
    if (variable) value->setValue(*variable ? 1 : 0);
}

UView* GPrefBoolValue::createView(const URect& rect) {
    // The program may write its flag directly, and without a callback the base class has no means
    // of noticing. The flag is read here so that the edit copy made next starts from its real
    // state.
    if (variable) value->setValue(*variable ? 1 : 0);
    return GPreferenceValue::createView(rect);
}

// Goes past the GPreferenceValue version to the base one, because the seed is the flag itself and
// not the value, which may lag behind it. A missing flag counts as off.
void GPrefBoolValue::setSettingsKey(const char8* newGroup, const char8* newKey) {
    GPreference::setSettingsKey(newGroup, newKey);
    if (FDefaults* defaults = settingsGroup(group); defaults && !key.isEmpty())
        defaults->initInt(key.text8(), int64(variable && *variable ? 1 : 0));
}

void GPrefBoolValue::store() {
    if (group.isEmpty() || key.isEmpty()) return;
    if (FDefaults* defaults = settingsGroup(group))
        defaults->setInt(key.text8(), int64(variable && *variable ? 1 : 0));
}

void GPrefBoolValue::restore() {
    if (group.isEmpty() || key.isEmpty()) return;
    FDefaults* defaults = settingsGroup(group);
    if (!defaults) return;
    // Any number other than 0 reads as on.
    const bool on = defaults->getInt(key.text8()) != 0;
    // The flag is set directly because setValue does not report to notify, which would otherwise
    // write it.
    if (variable) *variable = on;
    value->setValue(on ? 1 : 0);
}

void GPrefBoolValue::notify(CmObject* sender, int32 message) {
    if (message == UValue::kChanged && sender == value && value) {
        // A change callback takes precedence, and then the flag is not written here. Otherwise an
        // edit or an apply ends in the flag.
        if (changeCallback)
            changeCallback(value, true);
        else if (variable)
            *variable = value->getValue() != 0;
        return;
    }
    GPreferenceValue::notify(sender, message);
}

bool GPrefBoolValue::storeAttributes(FAttributes& attributes) {
    // With the dialog closed the flag is asked and not the value, since the program can change it
    // without the value hearing of it.
    const bool on = editValue ? editValue->getValue() != 0 : (variable && *variable);
    attributes.setInt(kStateKey, on ? 1 : 0);
    return true;
}

bool GPrefBoolValue::restoreAttributes(FAttributes& attributes) {
    bool on = false;
    // A preset without this attribute leaves the flag and the values as they are and still counts
    // as restored.
    if (!attributes.getBool(kStateKey, on)) return true;
    // With the dialog open only the edit copy changes, and the flag follows on apply.
    if (editValue) {
        editValue->setValue(on ? 1 : 0);
    } else {
        if (variable) *variable = on;
        value->setValue(on ? 1 : 0);
    }
    return true;
}

//------------------------------------------------------------------------------------------------
// GPathPreference

GPathPreference::GPathPreference(const char16* text, FNPath* given) : GPreference(text), path(given) {
    if (path) {
        // Path is shared with the program and gets a reference of its own; the default is a new
        // object owned from the start. The destructor gives both back.
        path->addRef();
        defaultPath = new FNPath(*path);
    }
}

GPathPreference::GPathPreference(const GPathPreference& other)
    : GPreference(other), path(other.path), defaultPath(other.defaultPath), selector(other.selector) {
    // The copy shares both paths with its source, so each needs one more reference to balance the
    // release in the destructor.
    if (path) path->addRef();
    if (defaultPath) defaultPath->addRef();
}

GPathPreference::~GPathPreference() {
    if (path) path->release();
    if (defaultPath) defaultPath->release();
}

void GPathPreference::resetToDefault() {
    if (!path || !defaultPath) return;
    // The content is assigned and the object is kept, so everyone else who holds this path sees
    // the new folder.
    path->assign(*defaultPath);
    if (selector)
        if (IPreferenceViews* views = IPreferenceViews::instance()) views->showPath(selector, *defaultPath);
}

void GPathPreference::apply() {
    if (!selector || !path) return;
    IPreferenceViews* views = IPreferenceViews::instance();
    FNPath chosen;
    // The path changes only when the selector delivers a choice; otherwise the old folder stays.
    if (views && views->getSelectedPath(selector, chosen)) path->assign(chosen);
}

UView* GPathPreference::createView(const URect& rect) {
    IPreferenceViews* views = IPreferenceViews::instance();
    // There is no edit copy of the path: the selector itself holds the pending choice until apply
    // reads it. Without the window side it is null, and apply does nothing.
    selector = views ? views->makePathView(*this, path, rect) : nullptr;
    return selector;
}

void GPathPreference::setSettingsKey(const char8* newGroup, const char8* newKey) {
    GPreference::setSettingsKey(newGroup, newKey);
    FDefaults* defaults = settingsGroup(group);
    if (!defaults || key.isEmpty() || !path) return;
    // Seeds the group only when no path is there under that key. The settings get a separate copy,
    // so a later change of the path does not alter what is stored.
    if (!defaults->getObject(key.text8(), "FNPath")) defaults->setObject(key.text8(), new FNPath(*path));
}

void GPathPreference::store() {
    if (group.isEmpty() || key.isEmpty() || !path) return;
    // Stores a snapshot in place of the earlier one; further changes need another store.
    if (FDefaults* defaults = settingsGroup(group)) defaults->setObject(key.text8(), new FNPath(*path));
}

void GPathPreference::restore() {
    if (group.isEmpty() || key.isEmpty() || !path) return;
    FDefaults* defaults = settingsGroup(group);
    if (!defaults) return;
    // With no stored path the current one stays.
    if (CmObject* stored = defaults->getObject(key.text8(), "FNPath"))
        path->assign(*static_cast<FNPath*>(stored));
}

bool GPathPreference::storeAttributes(FAttributes& attributes) {
    IPreferenceViews* views = IPreferenceViews::instance();
    FNPath shown;
    // A folder picked in the dialog but not yet applied goes into the preset; without a selection
    // the program's path is used.
    if (selector && views && views->getSelectedPath(selector, shown))
        return shown.storeAttributes(attributes);
    return path ? path->storeAttributes(attributes) : false;
}

bool GPathPreference::restoreAttributes(FAttributes& attributes) {
    IPreferenceViews* views = IPreferenceViews::instance();
    if (selector && views) {
        FNPath shown;
        // Starts from the folder now shown, so that whatever the attributes do not set keeps its
        // present content.
        views->getSelectedPath(selector, shown);
        const bool restored = shown.restoreAttributes(attributes);
        // Only the selector shows the result. The program's path changes when apply reads it back.
        views->showPath(selector, shown);
        return restored;
    }
    return path ? path->restoreAttributes(attributes) : false;
}
