/*
 * Captures a key stroke and keeps it beside the text that stands for it. onKeyDown lets isReserved
 * refuse first, then stores the stroke, builds its text with keyText and notifies. The two can
 * differ: clearText empties only the text, and getText hands out the text, not the stroke.
 */
#include "sequencer/ui/standard/ukeycodeedit.h"

#include "sequencer/base/objects/metaclass.h"

CMOBJECT_REGISTER(UKeyCodeEdit, UTextDisplay, 0)

bool UKeyCodeEdit::isReserved(const UKeyCode& stroke) {
    const uint8 virtualKey = stroke.virtualKey;
    if (stroke.character == 0 && virtualKey >= UKeyCode::kShiftKey && virtualKey <= UKeyCode::kAlt)
        return true;
    if (virtualKey == 0) return false;
    // Modifiers must match exactly: Shift+Tab is refused, while Ctrl+Tab is captured.
    for (const ReservedKey& reserved : kReservedKeys)
        if (reserved.virtualKey == virtualKey && reserved.modifiers == stroke.modifiers) return true;
    return false;
}

String UKeyCodeEdit::keyText(const UKeyCode& stroke) {
    String text;
    if (stroke.isEmpty()) return text;
    // The user's language once its key names are filled (at start-up), English before.
    const bool localized = !UKeyCode::getLocalizedKeyName(UKeyCode::kBackspace).isEmpty();
    stroke.toString(text, localized);
    return text;
}

UKeyCodeEdit::UKeyCodeEdit() {
    setFocusable(true);
}

UKeyCodeEdit::UKeyCodeEdit(const URect& size, uint32 style) : UTextDisplay(size, style, nullptr, nullptr) {
    setFocusable(true);
}

UKeyCodeEdit::UKeyCodeEdit(const UKeyCodeEdit& other)
    : UTextDisplay(other), key(other.key), shown(other.shown) {
    setFocusable(true);
}

void UKeyCodeEdit::clearText() {
    shown = String();
    invalidate();
    notifyChanged(kKeyCaptured);
}

bool UKeyCodeEdit::onKeyDown(const UKeyCode& stroke) {
    if (isReserved(stroke)) return false;
    key = stroke;
    // Done before the text is built, so the shown text comes from the upper-case stroke. Only the
    // first unit of the converted text is kept.
    if (key.character) {
        String upper;
        upper.append(key.character);
        upper.toUpper();
        if (const char16* chars = upper.text16(); chars && *chars) key.character = chars[0];
    }
    shown = keyText(key);
    invalidate();
    notifyChanged(kKeyCaptured);
    return true;
}

void UKeyCodeEdit::getText(String& out) {
    out = shown;
}

void UKeyCodeEdit::onFocusGained() {
    UTextDisplay::onFocusGained();
    onFocusChanged();
}

void UKeyCodeEdit::onFocusLost() {
    UTextDisplay::onFocusLost();
    onFocusChanged();
}

// The exchange is its own inverse, so gaining and losing focus share it. The calls must alternate:
// two gains in a row would show the normal colours. Both colours are read before either is set.
void UKeyCodeEdit::onFocusChanged() {
    const UFont current = getFont();
    const UColor text = current.getColor();
    const UColor background = getBackgroundColor();
    UFont swapped = current;
    swapped.setColor(background);
    setFont(swapped);
    setBackgroundColor(text);
    invalidate();
}
