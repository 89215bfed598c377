/*
 * Shows the top of the range as a text and turns typed text back into a number.
 */
#include "sequencer/ui/window/application/gmaxundovalue.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/strings/fstring.h"

CMOBJECT_REGISTER(GMaxUndoValue, UIntValue, 0)

GMaxUndoValue::GMaxUndoValue(int32 min, int32 max) : UIntValue(min, max) {}

GMaxUndoValue::~GMaxUndoValue() = default;

void GMaxUndoValue::toString(String& out) {
    if (getValue() == getMax()) {
        out.assign(kUnlimitedText);
        return;
    }
    UIntValue::toString(out);
}

void GMaxUndoValue::plugSetText(const char16* text) {
    // "12" is read as a number; "oo", "-5", an empty text and null all select the maximum.
    if (text && *text >= u'0' && *text <= u'9') {
        UIntValue::plugSetText(text);
        return;
    }
    plugSetValueEdited(getMax());
}
