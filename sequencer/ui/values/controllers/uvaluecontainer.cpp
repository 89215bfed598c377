/*
 * Publishes a set of values by name and by tag, and saves and restores them as a group. Values and
 * names sit in two owning arrays that run in parallel: a value's index is also its name's index,
 * so entries are added and removed in pairs. Most accessors look a value up by a linear search,
 * where the first match wins, and do nothing or answer a default when there is none. Plain setters
 * write to the value itself, while the notifying ones, the toggles and the restore calls go
 * through as edits. Storing and restoring choose text, float or integer by the value's class and
 * use the name as key.
 */
#include "sequencer/ui/values/controllers/uvaluecontainer.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/strings/fstring.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/containers/cmarray.h"
#include "sequencer/foundation/containers/cmstring.h"
#include "sequencer/foundation/settings/fdefaultpool.h"
#include "sequencer/foundation/settings/fdefaults.h"
#include "sequencer/ui/commands/gcommand.h"
#include "sequencer/ui/commands/gcommandmanager.h"
#include "sequencer/ui/values/controllers/owningarray.h"
#include "sequencer/ui/values/ufloatvalue.h"
#include "sequencer/ui/values/uintvalue.h"
#include "sequencer/ui/values/ustringlistvalue.h"
#include "sequencer/ui/values/ustringvalue.h"
#include "sequencer/ui/values/uvalue.h"
#include "sequencer/ui/values/uvalueproxy.h"

#include <cstring>

CMOBJECT_REGISTER(UValueContainer, FController, 0)

namespace {

// Null passes through as null, so a failed lookup can be handed in directly, and a value of
// another class ends up treated like a missing one.
UFloatValue* asFloatValue(UValue* value) {
    return value && value->isTypeOf("UFloatValue", true) ? static_cast<UFloatValue*>(value) : nullptr;
}

UStringValue* asStringValue(UValue* value) {
    return value && value->isTypeOf("UStringValue", true) ? static_cast<UStringValue*>(value) : nullptr;
}

// Refuses both a null and an empty key.
bool hasKey(const char8* key) {
    return key && *key;
}

// One value into a settings group under the key, by its class's rule.
void storeOne(UValue* value, FDefaults& group, const char8* key) {
    // The special classes are tested first, and whatever is neither text nor float is stored by
    // its integer value. The matching restore tests in the same order, so a value is read back as
    // the type it was written as.
    if (UStringValue* text = asStringValue(value))
        group.setString(key, text->getString().text16());
    else if (UFloatValue* number = asFloatValue(value))
        group.setFloat(key, double(number->getValueFloat()));
    else
        group.setInt(key, value->getValue());
}

// One value from a settings group, as an edit; false when the setting does not exist.
bool restoreOne(UValue* value, FDefaults& group, const char8* key) {
    if (UStringValue* text = asStringValue(value)) {
        const char16* stored = group.getString(key);
        if (!stored) return false;
        // The text may live in the group's cell: copied before anyone hears of the edit.
        String copy(stored);
        text->setString(copy.text16());
        // The text is set first and reported second, so listeners find the new text when they hear
        // of the edit.
        text->valueEdited();
        return true;
    }
    if (UFloatValue* number = asFloatValue(value)) {
        double stored = 0;
        // A missing setting leaves the value untouched and reports no edit, so whatever it held
        // before stays as its default.
        if (!group.getFloat(key, stored)) return false;
        number->setValueFloatEdited(float(stored));
        return true;
    }
    int32 stored = 0;
    if (!group.getInt(key, stored)) return false;
    value->getPlug()->setValueEdited(stored);
    return true;
}

// The same choice by class as for settings, with attributes as the destination; the overload is
// picked by the second argument.
void storeOne(UValue* value, FAttributes& attributes, const char8* key) {
    if (UStringValue* text = asStringValue(value))
        attributes.setString(key, text->getString().text16(), true);
    else if (UFloatValue* number = asFloatValue(value))
        attributes.setFloat(key, double(number->getValueFloat()));
    else
        attributes.setInt(key, value->getValue());
}

// Unlike the settings version this one returns nothing, so the caller cannot tell that an
// attribute was missing; the value then just keeps its contents.
void restoreOne(UValue* value, FAttributes& attributes, const char8* key) {
    if (UStringValue* text = asStringValue(value)) {
        String stored;
        // The text is read into a local string, so no separate copy is needed before the edit is
        // reported.
        if (!attributes.getString(key, stored)) return;
        text->setString(stored.text16());
        text->valueEdited();
        return;
    }
    if (UFloatValue* number = asFloatValue(value)) {
        double stored = 0;
        if (attributes.getFloat(key, stored)) number->setValueFloatEdited(float(stored));
        return;
    }
    int32 stored = 0;
    if (attributes.getInt(key, stored)) value->getPlug()->setValueEdited(stored);
}

} // namespace

UValueContainer::UValueContainer() : values(newOwningArray()), names(newOwningArray()) {}

UValueContainer::UValueContainer(const UValueContainer& other)
    : FController(other), values(newOwningArray()), names(newOwningArray()) {
    // Owning arrays copy by cloning each entry.
    values->copyFrom(*other.values);
    // Both arrays are copied in the same order, so an index means the same pair in the copy as in
    // the original.
    names->copyFrom(*other.names);
}

UValueContainer::~UValueContainer() {
    // Releasing the arrays also lets go of the values and names they own. A value that someone
    // else holds a reference on lives on.
    values->release();
    names->release();
    values = names = nullptr;
}

//------------------------------------------------------------------------------------------------
// Lookups

UValue* UValueContainer::findValue(const char8* name) {
    // An unnamed value cannot be found here, not even with "", because getNameAt answers null for
    // an empty name. When two values share a name, the one added first is found.
    if (!name) return nullptr;
    const int32 n = names->count();
    for (int32 i = 0; i < n; ++i) {
        const char8* candidate = getNameAt(i);
        if (candidate && strcmp(candidate, name) == 0) return getValueAt(i);
    }
    return nullptr;
}

// Tags are not checked for uniqueness when values are added, so with two equal tags the value
// added first answers.
UValue* UValueContainer::findValueByTag(int32 tag) {
    const int32 n = values->count();
    for (int32 i = 0; i < n; ++i) {
        UValue* value = getValueAt(i);
        if (value && value->getPlug()->getTag() == tag) return value;
    }
    return nullptr;
}

UValue* UValueContainer::addValue(UValue* value, CmObject* controller, int32 tag, const char8* name) {
    // On failure the value has already been released, so it must not be touched any more;
    // controller and tag are therefore set only after this succeeds.
    if (!addNamedValue(value, name)) return nullptr;
    if (controller)
        value->setController(controller, tag, false);
    else
        value->setTag(tag);
    return value;
}

// Takes over the caller's reference on the value, whether or not it succeeds: after a null answer
// the caller must neither use nor release it. A null name is stored as an empty one to keep the
// arrays the same length.
UValue* UValueContainer::addNamedValue(UValue* value, const char8* name) {
    if (!value) return nullptr;
    auto* text = new CmString(name ? name : "");
    // Both or neither: the indexes of values and names stay paired.
    if (!values->add(value)) {
        text->release();
        value->release();
        return nullptr;
    }
    if (!names->add(text)) {
        text->release();
        // The array owns the value by now, so removing the entry also lets go of it; a release
        // here as well would be one too many.
        values->removeAtIndex(values->count() - 1);
        return nullptr;
    }
    return value;
}

UValue* UValueContainer::addBoolValue(CmObject* controller, int32 tag, const char8* name) {
    // A plain UValue, with the range its default constructor gives it. The container owns the new
    // object, and the pointer returned carries no extra reference.
    return addValue(new UValue, controller, tag, name);
}

UStringValue* UValueContainer::addStringValue(CmObject* controller, int32 tag, const char8* name) {
    // The cast holds because addValue answers either the very object passed in or null. The typed
    // methods below rely on the same.
    return static_cast<UStringValue*>(addValue(new UStringValue, controller, tag, name));
}

UStringListValue* UValueContainer::addStringListValue(CmObject* controller, int32 tag, const char8* name) {
    return static_cast<UStringListValue*>(addValue(new UStringListValue, controller, tag, name));
}

UValueProxy* UValueContainer::addValueProxy(CmObject* controller, int32 tag, const char8* name) {
    return static_cast<UValueProxy*>(addValue(new UValueProxy, controller, tag, name));
}

UAliasValue* UValueContainer::addAliasValue(CmObject* controller, int32 tag, const char8* name) {
    return static_cast<UAliasValue*>(addValue(new UAliasValue, controller, tag, name));
}

UIntValue* UValueContainer::addIntValue(int32 min, int32 max, CmObject* controller, int32 tag,
                                        const char8* name) {
    return static_cast<UIntValue*>(addValue(new UIntValue(min, max), controller, tag, name));
}

UFloatValue* UValueContainer::addFloatValue(float min, float max, CmObject* controller, int32 tag,
                                            const char8* name) {
    return static_cast<UFloatValue*>(addValue(new UFloatValue(min, max), controller, tag, name));
}

UIntDefValue* UValueContainer::addIntDefValue(int32 min, int32 max, int32 defaultValue, CmObject* controller,
                                              int32 tag, const char8* name) {
    return static_cast<UIntDefValue*>(
        addValue(new UIntDefValue(min, max, defaultValue), controller, tag, name));
}

UFloatDefValue* UValueContainer::addFloatDefValue(float min, float max, float defaultValue,
                                                  CmObject* controller, int32 tag, const char8* name) {
    return static_cast<UFloatDefValue*>(
        addValue(new UFloatDefValue(min, max, defaultValue), controller, tag, name));
}

// Ties a new value to a registered command by making the command its controller. If there is no
// manager or no such command, the value is still added, but without a controller.
UValue* UValueContainer::addCommandValue(const char8* category, const char8* command, const char8* name) {
    GCommandManager* manager = GCommandManager::instance();
    GCommand* found = manager ? manager->findCommand(category, command) : nullptr;
    // Values made this way have tag 0, so several of them can be told apart only by name or index.
    return addValue(new UValue, found, 0, name);
}

int32 UValueContainer::countValues() const {
    return values->count();
}

UValue* UValueContainer::getValueAt(int32 index) const {
    // Loops and lookups rely on this check: an index of -1 or one past the end gives null instead
    // of reaching into the array.
    if (index < 0 || index >= values->count()) return nullptr;
    return static_cast<UValue*>(values->at(index));
}

int32 UValueContainer::indexOfValue(UValue* value) const {
    // The answer is -1 for null, and getNameOf tests for that before it asks for a name.
    return value ? values->indexOf(value) : -1;
}

void UValueContainer::removeAllValues() {
    // Both arrays have to be emptied together, or later additions would be paired with old names.
    // Pointers obtained from the container without a reference may be dangling afterwards.
    values->removeAll();
    names->removeAll();
}

const char8* UValueContainer::getNameAt(int32 index) const {
    if (index < 0 || index >= names->count()) return nullptr;
    auto* name = static_cast<CmString*>(names->at(index));
    // An empty name counts as no name. This is what keeps unnamed values out of name lookups and
    // out of stored settings.
    if (!name || name->getString().isEmpty()) return nullptr;
    // The text belongs to the name entry, which goes with removeAllValues.
    return name->getString().text8();
}

const char8* UValueContainer::getNameOf(UValue* value) const {
    const int32 index = indexOfValue(value);
    return index >= 0 ? getNameAt(index) : nullptr;
}

const char8* UValueContainer::getNameOfTag(int32 tag) {
    const int32 n = values->count();
    for (int32 i = 0; i < n; ++i) {
        UValue* value = getValueAt(i);
        // The search ends at the first value with the tag: if that one is unnamed the answer is
        // null, even if a later value with the same tag has a name.
        if (value && value->getPlug()->getTag() == tag) return getNameAt(i);
    }
    return nullptr;
}

UValueProxy* UValueContainer::findValueProxy(int32 tag) {
    UValue* value = findValueByTag(tag);
    // A value of another class under the tag gives null, not a wrong cast.
    return value && value->isTypeOf("UValueProxy", true) ? static_cast<UValueProxy*>(value) : nullptr;
}

//------------------------------------------------------------------------------------------------
// Access by tag and name

int32 UValueContainer::getIntValue(int32 tag) {
    UValue* value = findValueByTag(tag);
    // A missing value reads as 0, just like a value that is 0; where the difference matters, look
    // the value up with findValueByTag first.
    return value ? value->getValue() : 0;
}

int32 UValueContainer::getIntValue(const char8* name) {
    UValue* value = findValue(name);
    return value ? value->getValue() : 0;
}

void UValueContainer::setIntValue(int32 tag, int32 v) {
    // Sets the value directly, in contrast to setValueNotify, which goes through the plug as an
    // edit.
    if (UValue* value = findValueByTag(tag)) value->setValue(v);
}

void UValueContainer::setIntValue(const char8* name, int32 v) {
    if (UValue* value = findValue(name)) value->setValue(v);
}

void UValueContainer::setValueNotify(int32 tag, int32 v) {
    // Goes through the plug so that the change counts as an edit, as if made at a control.
    if (UValue* value = findValueByTag(tag)) value->getPlug()->setValueEdited(v);
}

void UValueContainer::setValueNotify(const char8* name, int32 v) {
    if (UValue* value = findValue(name)) value->getPlug()->setValueEdited(v);
}

float UValueContainer::getFloatValue(int32 tag) {
    UFloatValue* value = asFloatValue(findValueByTag(tag));
    // A missing value or one that is not a float answers -1.0 here, while the lookup by name below
    // answers 0.0.
    return value ? value->getValueFloat() : -1.0f;
}

float UValueContainer::getFloatValue(const char8* name) {
    UFloatValue* value = asFloatValue(findValue(name));
    return value ? value->getValueFloat() : 0.0f;
}

void UValueContainer::setFloatValue(int32 tag, float v) {
    // A value of another class is skipped without notice: setting 0.5 on an integer value changes
    // nothing.
    if (UFloatValue* value = asFloatValue(findValueByTag(tag))) value->setValueFloat(v);
}

void UValueContainer::setFloatValue(const char8* name, float v) {
    if (UFloatValue* value = asFloatValue(findValue(name))) value->setValueFloat(v);
}

void UValueContainer::setStringValue(int32 tag, const char16* text) {
    // Sets the text without the valueEdited call that the restore functions add, so no edit is
    // reported from here.
    if (UStringValue* value = asStringValue(findValueByTag(tag))) value->setString(text);
}

void UValueContainer::setStringValue(const char8* name, const char16* text) {
    if (UStringValue* value = asStringValue(findValue(name))) value->setString(text);
}

float UValueContainer::getNormalized(int32 tag) {
    UValue* value = findValueByTag(tag);
    // Works for values of different classes, since the plug does the conversion; a missing value
    // answers 0.0.
    return value ? value->getPlug()->getNormalized() : 0.0f;
}

void UValueContainer::setNormalized(int32 tag, float normalized) {
    if (UValue* value = findValueByTag(tag)) value->setNormalized(normalized);
}

void UValueContainer::enableValue(int32 tag, bool on) {
    if (UValue* value = findValueByTag(tag)) value->getPlug()->setEnabled(on);
}

void UValueContainer::enableValue(const char8* name, bool on) {
    if (UValue* value = findValue(name)) value->getPlug()->setEnabled(on);
}

bool UValueContainer::isValueEnabled(int32 tag) {
    UValue* value = findValueByTag(tag);
    // A missing value counts as disabled.
    return value && value->getPlug()->isEnabled();
}

bool UValueContainer::isValueEnabled(const char8* name) {
    UValue* value = findValue(name);
    return value && value->getPlug()->isEnabled();
}

void UValueContainer::getValueText(int32 tag, String& out) {
    // When no value has the tag, out keeps its earlier contents, so a caller that reuses a string
    // should clear it first.
    if (UValue* value = findValueByTag(tag)) value->toString(out);
}

void UValueContainer::getValueText(const char8* name, String& out) {
    if (UValue* value = findValue(name)) value->toString(out);
}

void UValueContainer::setValueText(int32 tag, const char16* text) {
    if (UValue* value = findValueByTag(tag)) value->getPlug()->setText(text);
}

void UValueContainer::setValueText(const char8* name, const char16* text) {
    if (UValue* value = findValue(name)) value->getPlug()->setText(text);
}

void UValueContainer::setValueText(int32 tag, const char16* text, bool notify) {
    // Differs from the version without notify in the plug call it uses, which takes the controller
    // into account and passes the flag on.
    if (UValue* value = findValueByTag(tag)) value->getPlug()->setTextWithController(text, notify);
}

void UValueContainer::toggleValue(int32 tag) {
    // Any value other than 0 goes to 0, so 5 becomes 0 and the next toggle makes it 1, not 5. The
    // change is made as an edit.
    if (UValue* value = findValueByTag(tag)) value->getPlug()->setValueEdited(value->getValue() == 0 ? 1 : 0);
}

void UValueContainer::toggleValue(const char8* name) {
    if (UValue* value = findValue(name)) value->getPlug()->setValueEdited(value->getValue() == 0 ? 1 : 0);
}

void UValueContainer::enableAllValues(bool on) {
    const int32 n = values->count();
    // Covers unnamed values too, unlike the storing and restoring loops.
    for (int32 i = 0; i < n; ++i)
        if (UValue* value = getValueAt(i)) value->getPlug()->setEnabled(on);
}

//------------------------------------------------------------------------------------------------
// Settings and attributes

void UValueContainer::restoreFromSettings(FDefaults* group) {
    if (!group) return;
    // The count is taken once, although a restored value reports an edit that may run other code.
    // If entries disappear meanwhile, the index checks in getNameAt and getValueAt answer null and
    // the rest of the loop is skipped over.
    const int32 n = values->count();
    for (int32 i = 0; i < n; ++i) {
        const char8* name = getNameAt(i);
        // A value without a name has no setting of its own.
        if (UValue* value = getValueAt(i); value && name) restoreOne(value, *group, name);
    }
}

void UValueContainer::storeToSettings(FDefaults* group) {
    // A null group is accepted and does nothing, which the version taking a group name relies on
    // when there is no pool.
    if (!group) return;
    const int32 n = values->count();
    for (int32 i = 0; i < n; ++i) {
        const char8* name = getNameAt(i);
        // The name alone is the key, so two values with the same name share one setting.
        if (UValue* value = getValueAt(i); value && name) storeOne(value, *group, name);
    }
}

void UValueContainer::restoreFromSettings(const char8* groupName) {
    FDefaultPool* pool = FDefaultPool::instance();
    // Without a pool the null is passed on and the values stay as they are.
    restoreFromSettings(pool ? pool->getDefaults(groupName, 0, true) : nullptr);
}

void UValueContainer::storeToSettings(const char8* groupName) {
    FDefaultPool* pool = FDefaultPool::instance();
    storeToSettings(pool ? pool->getDefaults(groupName, 0, true) : nullptr);
}

bool UValueContainer::restoreValueFromDefaults(const char8* name, FDefaults* group, const char8* key) {
    // Only a null key falls back to the name: for name "volume" a null key uses "volume", while an
    // empty key is not replaced and is refused on the next line.
    const char8* effective = key ? key : name;
    if (!hasKey(effective) || !group) return false;
    // The value is looked up by its name even when another key is given; the key only says where
    // the setting is kept.
    UValue* value = findValue(name);
    // False covers both an unknown value and a setting that does not exist; in both cases nothing
    // is edited.
    return value && restoreOne(value, *group, effective);
}

bool UValueContainer::storeValueToDefaults(const char8* name, FDefaults* group, const char8* key) {
    const char8* effective = key ? key : name;
    if (!hasKey(effective) || !group) return false;
    UValue* value = findValue(name);
    if (!value) return false;
    // Reached only once the value is known to exist, so an unknown name writes nothing into the
    // group.
    storeOne(value, *group, effective);
    return true;
}

bool UValueContainer::storeValues(FAttributes& attributes) {
    const int32 n = values->count();
    for (int32 i = 0; i < n; ++i) {
        const char8* name = getNameAt(i);
        // Unnamed values are skipped, as they have no key to be stored under.
        if (UValue* value = getValueAt(i); value && name) storeOne(value, attributes, name);
    }
    // The answer is true even if there was nothing to store, so it says nothing about how many
    // values were written.
    return true;
}

bool UValueContainer::restoreValues(FAttributes& attributes) {
    const int32 n = values->count();
    for (int32 i = 0; i < n; ++i) {
        const char8* name = getNameAt(i);
        // Values are restored in the order they were added, each as an edit of its own, so a
        // listener may hear of an early value while later ones still hold their old contents.
        if (UValue* value = getValueAt(i); value && name) restoreOne(value, attributes, name);
    }
    // True even when attributes were missing; the values concerned keep what they had.
    return true;
}
