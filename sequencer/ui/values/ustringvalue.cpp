/*
 * Holds a text and tells two audiences about it: setString broadcasts to the dependents when the
 * text differs, while the plug, assign and load also report an edit through valueEdited. A
 * converter, when set, gets the first say on text going in through the plug and on text going out.
 */
#include "sequencer/ui/values/ustringvalue.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/foundation/archives/cmarchive.h"
#include "sequencer/foundation/attributes/fattributes.h"

CMOBJECT_REGISTER(UStringValue, UValue, 0)

UStringValue::UStringValue(const char16* initial) : text(initial ? initial : u"") {}

int32 UStringValue::getValue() const {
    return text.isEmpty() ? 0 : 1;
}

void UStringValue::setString(const char16* newText) {
    const char16* wanted = newText ? newText : u"";
    if (text.compare(ConstString(wanted)) == 0) return;
    text.assign(wanted);
    notifyChanged(kChanged);
}

void UStringValue::plugSetText(const char16* newText) {
    if (textToConverter(newText)) return;
    // Stored before the edit is reported, so whoever is told reads the new text.
    setString(newText);
    valueEdited();
}

int32 UStringValue::plugGetType() {
    return IValuePlug::kText;
}

void UStringValue::assign(UValue* other) {
    // A value without a text of its own is ignored rather than read through its integer view.
    if (!other || !other->isTypeOf("UStringValue", true)) return;
    // A copy: the other text may be this one.
    String copy(static_cast<UStringValue*>(other)->getString());
    setString(copy.text16());
    valueEdited();
}

void UStringValue::toString(String& out) {
    if (textFromConverter(out)) return;
    out.assign(text);
}

bool UStringValue::storeAttributes(FAttributes& attributes) {
    attributes.setString("String", text);
    return true;
}

bool UStringValue::restoreAttributes(FAttributes& attributes) {
    String restored;
    const bool present = attributes.getString("String", restored);
    // Assigned directly rather than through setString, so that one broadcast follows whether or
    // not the text differs.
    if (present) text.assign(restored);
    notifyChanged(kChanged);
    return present;
}

bool UStringValue::save(CmArchive& archive) {
    return text.writeToArchive(archive) && archive.checkStream() == 0;
}

bool UStringValue::load(CmArchive& archive) {
    // Read aside: a broken record leaves the text as it was.
    String restored;
    if (!restored.readFromArchive(archive)) return false;
    text.take(restored);
    valueEdited();
    notifyChanged(kChanged);
    return archive.checkStream() == 0;
}
