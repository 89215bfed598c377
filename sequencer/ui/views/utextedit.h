// `UTextEdit`: a text display whose value the user edits as one line of text (a `UStringValue`
// for names and paths; any value that takes text). Taking the focus (or a click) opens the
// edit field (`MsTextEdit`) over the text area with the value's text selected; the field does
// the typing, the caret, the selection and the clipboard. Return or Enter closes it accepting
// the text, and so does losing the focus when the user changed the text; accepting sets the
// value's text as a user edit (`plugSetText`), so the value's controller gets message 1.
// Escape closes it and puts the value's text back. However it closes, an open field's end tells
// the control's dependents of a change (1). Without an open field the control shows the value's
// text and follows its changes.
//
// Strokes with Ctrl, Alt or Meta (but the field's clipboard keys) and Tab go on (key commands,
// focus navigation); every other stroke stays in the field, so that typing never runs a key
// command. Return, Enter and Escape are taken unless the control passes them on after its own
// action (`setPassesDialogKeys`), which a dialog's field does so that the same key also
// confirms or cancels the dialog. The text is bounded by a maximum length (characters beyond
// it are not inserted, and pasted or dropped text is cut to it). Style bits of `UTextDisplay`
// choose when the field opens (kDoubleClick, kRightClick, kNoRightClickEdit) and how it writes
// back (kLive, kAlwaysWrite, kCloseWindow).
//
// Main thread only.
#pragma once

#include "sequencer/ui/views/utextdisplay.h"

class MsTextEdit;

class UTextEdit : public UTextDisplay {
public:
    CMOBJECT_CLASS(UTextEdit, UTextDisplay)

    static constexpr int32 kDefaultMaxLength = 1024;
    // "SyncValue": copies the open field's text into the value.
    static constexpr const char8* kSyncValueMessage = "SyncValue";
    // The key commands that move the focus from an open field as Tab and Shift+Tab do.
    static constexpr const char16* kFocusCategory = u"Focus";
    static constexpr const char16* kFocusForward = u"Fore";
    static constexpr const char16* kFocusBackward = u"Back";

    UTextEdit();
    // value: the value edited (a reference is taken; null: a new empty `UStringValue`).
    UTextEdit(const URect& frame, uint32 style, UValue* value, const char16* name, int32 textWidth = -1);
    // The same on a new `UStringValue` holding text.
    UTextEdit(const URect& frame, uint32 style, const char16* text, const char16* name, int32 textWidth = -1);
    // The short form of the code-built fields: left-aligned; the name names the view (for view
    // maps), not a caption (kNoTitle).
    UTextEdit(const URect& frame, UValue* value, const char8* name = nullptr);
    // Copies the settings; the copy starts without an open field.
    UTextEdit(const UTextEdit& other);
    ~UTextEdit() override;

    CmObject* clone() const override { return new UTextEdit(*this); }

    // Called by the edit field after every change of its text.
    virtual void textChanged();

    // Opens the edit field over the text area; false when one is open, the control has no
    // window or the field cannot be made.
    bool beginTextEntry();
    // Closes the field: with accept the text goes to the value (see the header comment),
    // byReturn when Return or Enter closed it.
    void closeTextEntry(bool accept, bool byReturn);
    // True only while text committed by Return or Enter is written to the value.
    static bool isCommitByReturn() { return commitByReturn; }

    // The open edit field, or null.
    MsTextEdit* getNativeEdit() const { return nativeEdit; }
    bool isEditing() const { return nativeEdit != nullptr; }

    // The text shown: the open field's, else the value's.
    String getText();
    using UTextDisplay::getText;
    // The caret in the open field; the text's length without one.
    int32 getCaret();
    // Opens the field where possible and replaces its text (cut to the maximum length) with the
    // caret at the end, as typing would; commits nothing. Without a window the text is kept
    // until the next commit.
    void setEditText(const char16* newText);
    // Writes the text shown as the value's text (a user edit) and closes an open field.
    void commit();
    // Closes an open field and puts the value's text back.
    void revert();

    void setMaxLength(int32 length);
    int32 getMaxLength() const { return maxLength; }
    void setPassesDialogKeys(bool on);
    bool passesDialogKeys() const { return passKeys; }
    // Whether the edit field shows "*" for each character typed and keeps its text off the
    // clipboard and the PRIMARY selection (secret texts); false here.
    virtual bool masksEntry() const { return false; }

    // The control's own meaning of a key, which the edit field asks first: Tab and the page
    // keys navigate, Return and Enter accept, Escape reverts, Up and Down step numeric and list
    // values. True when taken.
    bool handleEntryKey(const UKeyCode& key);

    void getText(String& out) override;
    void setText(const char16* text) override;
    void setStyle(uint32 bits) override;
    void setValue(UValue* newValue) override;
    bool onKeyDown(const UKeyCode& key) override;
    bool onMouseDown(const UPoint& where) override;
    void onFocusGained() override;
    void onFocusLost() override;
    void removed(UView* parent) override;
    bool drawSubViews(const URect& update) override;
    void notify(CmObject* sender, int32 message) override;
    int32 handleMessage(FMessage* message) override;
    int32 onDrop(const UPoint& where, UDragPack* drag) override;
    bool acceptsPlug() const override { return true; }

private:
    void applyStyle();
    // Writes text to the value, bracketed when the value wants it, while it is enabled.
    void writeText(const String& text, bool byReturn);

    static bool commitByReturn;

    MsTextEdit* nativeEdit = nullptr;
    int32 maxLength = kDefaultMaxLength;
    bool passKeys = false;
    // The field was opened by the press that focused the control (which it then does not get).
    bool openedByPress = false;
    // A text set while no field could open (no window), kept for the next commit.
    String pendingText;
    bool hasPendingText = false;
};
