// `UTextEdit`: a one-line text field of a value (a `UStringValue` for names and paths; any value
// that takes text). While it has the focus the user edits a copy of the value's text: characters
// are inserted at the caret (the space bar and the keypad's digit and operator keys type theirs),
// Backspace and Delete remove one, Left, Right, Home and End move the caret. Return or Enter
// commits the copy, and so does losing the focus when the user changed the copy; a commit sets
// the value's text as a user edit (`plugSetText`), so the value's controller gets message 1.
// Escape puts the value's text back. Without the focus the field shows the value's text and
// follows its changes.
//
// Strokes with Ctrl, Alt or Meta and Tab go on (key commands, focus navigation); every other
// stroke stays in the field, so that typing never runs a key command. Return, Enter and Escape
// are taken by the field unless it passes them on after its own action (`setPassesDialogKeys`),
// which a dialog's field does so that the same key also confirms or cancels the dialog. The text
// is bounded by a maximum length (characters beyond it are not inserted). Main thread only.
#pragma once

#include "sequencer/base/strings/fstring.h"
#include "sequencer/ui/views/ucontrol.h"

#include <string>

class UTextEdit : public UControl {
public:
    CMOBJECT_CLASS(UTextEdit, UControl)

    static constexpr int32 kDefaultMaxLength = 1024;

    UTextEdit();
    // value: the value edited (a reference is taken; null: a new empty `UStringValue`).
    UTextEdit(const URect& frame, UValue* value, const char8* name = nullptr);
    UTextEdit(const UTextEdit& other);

    CmObject* clone() const override { return new UTextEdit(*this); }

    // The text shown: the copy being edited, else the value's text.
    String getText() const { return String(text.c_str(), int32(text.size())); }
    int32 getCaret() const { return caret; }
    bool isEditing() const { return editing; }
    // Replaces the copy (cut to the maximum length) and puts the caret at its end, as typing
    // would; commits nothing.
    void setEditText(const char16* newText);
    // Sets the copy as the value's text (a user edit) and leaves the editing state.
    void commit();
    // Puts the value's text back.
    void revert();

    void setMaxLength(int32 length) { maxLength = length < 1 ? 1 : length; }
    int32 getMaxLength() const { return maxLength; }
    void setPassesDialogKeys(bool on) { passesDialogKeys = on; }

    bool onKeyDown(const UKeyCode& key) override;
    bool onMouseDown(const UPoint& where) override;
    void onFocusGained() override;
    void onFocusLost() override;
    bool drawSubViews(const URect& update) override;
    // The value's changes show while the field is not being edited.
    void notify(CmObject* sender, int32 message) override;
    void setValue(UValue* newValue) override;

private:
    void showValue();
    void startEditing();

    std::u16string text;
    int32 caret = 0;
    int32 maxLength = kDefaultMaxLength;
    bool editing = false;
    bool changed = false; // the user changed the copy since editing started
    bool passesDialogKeys = false;
};
