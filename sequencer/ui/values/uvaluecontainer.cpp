/*
 * Holds values in one owning array and their names in a second: entry i of one belongs to entry i
 * of the other, so adding, copying and clearing change both. Lookups walk from index 0, so the
 * first match wins when a tag or name occurs twice. The accessors by tag or name rest on these
 * lookups: for an unknown key a setter does nothing, and a getter returns 0 or false or leaves its
 * output as it was. The plain integer setters call the value itself, while the notify and toggle
 * calls go through the plug's edit path.
 */
#include "sequencer/ui/values/uvaluecontainer.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/strings/fstring.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/containers/cmarray.h"
#include "sequencer/foundation/containers/cmstring.h"
#include "sequencer/foundation/settings/fdefaultpool.h"
#include "sequencer/foundation/settings/fdefaults.h"
#include "sequencer/ui/values/uvalue.h"

#include <cstring>

CMOBJECT_REGISTER(UValueContainer, FController, 0)

namespace {

CmArray* newOwningArray() {
    auto* array = new CmArray(0, 10);
    array->ownership = CmContainer::kOwning;
    return array;
}

} // namespace

UValueContainer::UValueContainer() : values(newOwningArray()), names(newOwningArray()) {}

// The copy holds clones in the same order, so the index pairing carries over. A cloned proxy or
// alias still stands for the same target as its original.
UValueContainer::UValueContainer(const UValueContainer& other)
    : FController(other), values(newOwningArray()), names(newOwningArray()) {
    // Owning arrays copy by cloning each entry.
    values->copyFrom(*other.values);
    names->copyFrom(*other.names);
}

UValueContainer::~UValueContainer() {
    // The lookups add no reference to the values they return, so such pointers do not keep a value
    // alive past this point.
    values->release();
    names->release();
    values = names = nullptr;
}

//------------------------------------------------------------------------------------------------
// Lookups

UValue* UValueContainer::findValue(const char8* name) {
    if (!name) return nullptr;
    const int32 n = names->count();
    for (int32 i = 0; i < n; ++i) {
        // An empty name finds nothing, even with unnamed entries present, because getNameAt
        // answers null for them.
        const char8* candidate = getNameAt(i);
        if (candidate && strcmp(candidate, name) == 0) return getValueAt(i);
    }
    return nullptr;
}

UValue* UValueContainer::findValueByTag(int32 tag) {
    const int32 n = values->count();
    for (int32 i = 0; i < n; ++i) {
        UValue* value = getValueAt(i);
        if (value && value->getPlug()->getTag() == tag) return value;
    }
    return nullptr;
}

UValue* UValueContainer::addValue(UValue* value, CmObject* controller, int32 tag, const char8* name) {
    // Controller and tag come after the value is stored: a failed add has already let go of the
    // value, so it must not be touched any more.
    if (!addNamedValue(value, name)) return nullptr;
    if (controller)
        value->setController(controller, tag, false);
    else
        value->setTag(tag);
    return value;
}

// The container takes over the caller's reference: success adds none, and a failed add gives it up
// here. The caller must not release the value in either case.
UValue* UValueContainer::addNamedValue(UValue* value, const char8* name) {
    if (!value) return nullptr;
    // An unnamed value gets an empty string as its entry; without one, all later names would sit
    // one index too low.
    auto* text = new CmString(name ? name : "");
    // Both or neither: the indexes of values and names stay paired.
    if (!values->add(value)) {
        text->release();
        value->release();
        return nullptr;
    }
    if (!names->add(text)) {
        text->release();
        // The value just added is the last entry. Removing it makes the owning array let go of it,
        // so no release of its own follows, unlike in the branch above.
        values->removeAtIndex(values->count() - 1);
        return nullptr;
    }
    return value;
}

UValue* UValueContainer::addBoolValue(CmObject* controller, int32 tag, const char8* name) {
    return addValue(new UValue, controller, tag, name);
}

int32 UValueContainer::countValues() const {
    return values->count();
}

UValue* UValueContainer::getValueAt(int32 index) const {
    if (index < 0 || index >= values->count()) return nullptr;
    return static_cast<UValue*>(values->at(index));
}

int32 UValueContainer::indexOfValue(UValue* value) const {
    return value ? values->indexOf(value) : -1;
}

// Clearing only one array would pair values added later with leftover names.
void UValueContainer::removeAllValues() {
    values->removeAll();
    names->removeAll();
}

const char8* UValueContainer::getNameAt(int32 index) const {
    if (index < 0 || index >= names->count()) return nullptr;
    auto* name = static_cast<CmString*>(names->at(index));
    if (!name || name->getString().isEmpty()) return nullptr;
    return name->getString().text8();
}

// Null means either that the value is not held here or that it has no name.
const char8* UValueContainer::getNameOf(UValue* value) const {
    const int32 index = indexOfValue(value);
    return index >= 0 ? getNameAt(index) : nullptr;
}

const char8* UValueContainer::getNameOfTag(int32 tag) {
    const int32 n = values->count();
    for (int32 i = 0; i < n; ++i) {
        UValue* value = getValueAt(i);
        // The first value with the tag decides, named or not: if unnamed entry 0 and named entry 1
        // both have tag 5, the answer is null.
        if (value && value->getPlug()->getTag() == tag) return getNameAt(i);
    }
    return nullptr;
}

//------------------------------------------------------------------------------------------------
// Access by tag and name

int32 UValueContainer::getIntValue(int32 tag) {
    UValue* value = findValueByTag(tag);
    // A result of 0 can also mean that the tag is unknown; findValueByTag tells the two apart.
    return value ? value->getValue() : 0;
}

int32 UValueContainer::getIntValue(const char8* name) {
    UValue* value = findValue(name);
    return value ? value->getValue() : 0;
}

void UValueContainer::setIntValue(int32 tag, int32 v) {
    if (UValue* value = findValueByTag(tag)) value->setValue(v);
}

void UValueContainer::setIntValue(const char8* name, int32 v) {
    if (UValue* value = findValue(name)) value->setValue(v);
}

void UValueContainer::setValueNotify(int32 tag, int32 v) {
    if (UValue* value = findValueByTag(tag)) value->getPlug()->setValueEdited(v);
}

void UValueContainer::setValueNotify(const char8* name, int32 v) {
    if (UValue* value = findValue(name)) value->getPlug()->setValueEdited(v);
}

float UValueContainer::getNormalized(int32 tag) {
    UValue* value = findValueByTag(tag);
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
    return value && value->getPlug()->isEnabled();
}

bool UValueContainer::isValueEnabled(const char8* name) {
    UValue* value = findValue(name);
    return value && value->getPlug()->isEnabled();
}

void UValueContainer::getValueText(int32 tag, String& out) {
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
    if (UValue* value = findValueByTag(tag)) value->getPlug()->setTextWithController(text, notify);
}

void UValueContainer::toggleValue(int32 tag) {
    // Every value other than 0 counts as on: 0 becomes 1, while 1 and 5 both become 0.
    if (UValue* value = findValueByTag(tag)) value->getPlug()->setValueEdited(value->getValue() == 0 ? 1 : 0);
}

void UValueContainer::toggleValue(const char8* name) {
    if (UValue* value = findValue(name)) value->getPlug()->setValueEdited(value->getValue() == 0 ? 1 : 0);
}

void UValueContainer::enableAllValues(bool on) {
    const int32 n = values->count();
    for (int32 i = 0; i < n; ++i)
        if (UValue* value = getValueAt(i)) value->getPlug()->setEnabled(on);
}
