#include "sequencer/ui/views/utextedit.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/values/upoint.h"
#include "sequencer/ui/commands/ukeycode.h"
#include "sequencer/ui/graphics/colors/uscheme.h"
#include "sequencer/ui/graphics/drawing/ubrush.h"
#include "sequencer/ui/graphics/drawing/udrawport.h"
#include "sequencer/ui/graphics/drawing/upen.h"
#include "sequencer/ui/graphics/fonts/ufont.h"
#include "sequencer/ui/values/ustringvalue.h"

#include <algorithm>

CMOBJECT_REGISTER(UTextEdit, UControl, 0)

namespace {

constexpr int32 kTextEditInset = 3;

constexpr uint8 kCommandModifiers = UKeyCode::kControl | UKeyCode::kAlternate | UKeyCode::kMeta;

// Key numbers of the keypad's operator keys (the digits are kPad0..kPad9).
enum : uint8 { kPadMultiply = 34, kPadDivide = 39 };

// The character a stroke types: its own, or that of the space bar and the keypad keys, which
// come as named keys (as the command table writes them); 0 for none.
char16 typedCharacter(const UKeyCode& key) {
    switch (key.virtualKey) {
    case UKeyCode::kNoKey:
        return key.character;
    case UKeyCode::kSpace:
        return u' ';
    case UKeyCode::kPadPlus:
        return u'+';
    case UKeyCode::kPadMinus:
        return u'-';
    case UKeyCode::kPadDecimal:
        return u'.';
    case kPadMultiply:
        return u'*';
    case kPadDivide:
        return u'/';
    default:
        if (key.virtualKey >= UKeyCode::kPad0 && key.virtualKey <= UKeyCode::kPad9)
            return char16(u'0' + (key.virtualKey - UKeyCode::kPad0));
        return 0;
    }
}

UValue* valueOrEmptyText(UValue* value) {
    if (value) return value;
    return new UStringValue;
}

std::u16string editTextOf(UValue* value) {
    String out;
    if (value) value->toString(out);
    const char16* chars = out.text16();
    return std::u16string(chars ? chars : u"");
}

} // namespace

UTextEdit::UTextEdit() : UTextEdit(URect(FRect(0, 0, 100, 20)), nullptr) {}

UTextEdit::UTextEdit(const URect& frame, UValue* value, const char8* viewName)
    : UControl(frame, nullptr, valueOrEmptyText(value), 0) {
    // A value made here belongs to the control alone: the control took its own reference.
    if (!value) getValue()->release();
    if (viewName) setName(String(viewName).text16());
    setFocusable(true);
    showValue();
}

UTextEdit::UTextEdit(const UTextEdit& other)
    : UControl(other), maxLength(other.maxLength), passesDialogKeys(other.passesDialogKeys) {
    showValue();
}

void UTextEdit::showValue() {
    text = editTextOf(getValue());
    if (int32(text.size()) > maxLength) text.resize(size_t(maxLength));
    caret = int32(text.size());
    invalidate();
}

void UTextEdit::startEditing() {
    if (editing) return;
    editing = true;
    changed = false;
    showValue();
}

void UTextEdit::setEditText(const char16* newText) {
    editing = true;
    changed = true;
    text.assign(newText ? newText : u"");
    if (int32(text.size()) > maxLength) text.resize(size_t(maxLength));
    caret = int32(text.size());
    invalidate();
}

void UTextEdit::commit() {
    editing = false;
    changed = false;
    // The value's controller may drop the field while it is told.
    addRef();
    const std::u16string committed = text;
    if (UValue* value = getValue()) value->plugSetText(committed.c_str());
    showValue();
    release();
}

void UTextEdit::revert() {
    editing = false;
    changed = false;
    showValue();
}

bool UTextEdit::onKeyDown(const UKeyCode& key) {
    if (!isEnabled()) return false;
    const int32 length = int32(text.size());
    switch (key.virtualKey) {
    case UKeyCode::kReturn:
    case UKeyCode::kEnter:
        if (key.modifiers & kCommandModifiers) return false;
        commit();
        return !passesDialogKeys;
    case UKeyCode::kEscape:
        if (key.modifiers & kCommandModifiers) return false;
        if (!editing) return false;
        revert();
        return !passesDialogKeys;
    case UKeyCode::kBackspace:
        if (key.modifiers & kCommandModifiers) return false;
        startEditing();
        if (caret > 0) {
            text.erase(size_t(--caret), 1);
            changed = true;
        }
        break;
    case UKeyCode::kDelete:
        if (key.modifiers & kCommandModifiers) return false;
        startEditing();
        if (caret < int32(text.size())) {
            text.erase(size_t(caret), 1);
            changed = true;
        }
        break;
    case UKeyCode::kLeft:
        startEditing();
        caret = std::max(caret - 1, 0);
        break;
    case UKeyCode::kRight:
        startEditing();
        caret = std::min(caret + 1, length);
        break;
    case UKeyCode::kHome:
        startEditing();
        caret = 0;
        break;
    case UKeyCode::kEnd:
        startEditing();
        caret = length;
        break;
    case UKeyCode::kTab:
        // Focus navigation goes on.
        return false;
    default: {
        // Strokes with Control, Alt or Meta are commands, not text. Every other stroke stays in
        // the field, so that typing never runs a key command (Space starts the transport).
        if (key.modifiers & kCommandModifiers) return false;
        const char16 typed = typedCharacter(key);
        if (typed < 0x20 || typed == 0x7F) return true;
        startEditing();
        if (int32(text.size()) >= maxLength) return true;
        text.insert(size_t(caret++), 1, typed);
        changed = true;
        break;
    }
    }
    invalidate();
    return true;
}

bool UTextEdit::onMouseDown(const UPoint&) {
    if (!isEnabled()) return false;
    if (!hasFocus()) takeFocus();
    startEditing();
    caret = int32(text.size());
    invalidate();
    return true;
}

void UTextEdit::onFocusGained() {
    UControl::onFocusGained();
    startEditing();
}

void UTextEdit::onFocusLost() {
    UControl::onFocusLost();
    if (!editing) return;
    // Only what the user changed is committed: a text cut to the maximum length by being shown
    // is not.
    if (changed && text != editTextOf(getValue()))
        commit();
    else
        revert();
}

void UTextEdit::notify(CmObject* sender, int32 message) {
    UControl::notify(sender, message);
    if (sender == getValue() && message == UValue::kChanged && !editing) showValue();
}

void UTextEdit::setValue(UValue* newValue) {
    UControl::setValue(newValue);
    editing = false;
    showValue();
}

bool UTextEdit::drawSubViews(const URect& update) {
    {
        UScheme* scheme = getScheme();
        UDrawPort port(this);
        const URect box(FRect(0, 0, getClientWidth(), getClientHeight()));
        if (scheme) scheme->drawElement(port, box, UScheme::kDataField, nullptr);
        const UFont fallback;
        const UFont& font = scheme ? scheme->getFont(UScheme::kDataFont) : fallback;
        port.setFont(font);
        const URect inner(FRect(kTextEditInset, 0, box.rect.right - kTextEditInset, box.rect.bottom));
        port.drawString(text.c_str(), inner, 0x1, 0);
        if (hasFocus()) {
            // The caret: a line after the characters before it.
            const std::u16string before = text.substr(0, size_t(caret));
            const int32 x = kTextEditInset + font.getStringWidth(before.c_str());
            port.setPen(UPen(font.getColor()));
            port.moveTo(UPoint(x, kTextEditInset));
            port.lineTo(UPoint(x, box.rect.bottom - kTextEditInset));
        }
    }
    return UControl::drawSubViews(update);
}
