// `MsTextEdit`: the one-line edit field a `UTextEdit` lays over its text area while the user
// types. The field is ours, not a child window: it draws into its owner's view (background,
// text, selection, caret), takes the owner's keys and mouse presses and keeps its text, caret
// and selection itself. `IPlatformTextEdit` is how the owner drives it.
//
// Editing: characters are inserted at the caret and replace the selection; Left, Right, Home
// and End move the caret (with Shift they extend the selection, with Ctrl Left and Right move
// by words); Backspace and Delete remove the selection or one character; Ctrl+A selects all;
// Ctrl+C, Ctrl+X and Ctrl+V (and Ctrl+Insert, Shift+Delete, Shift+Insert) copy, cut and paste
// through the CLIPBOARD selection; a selection made is offered as PRIMARY and a middle click
// pastes PRIMARY at the pointer. A press places the caret, a drag or Shift+press selects, a
// double press selects a word. Text that comes from outside (clipboard, PRIMARY, drops) passes
// `cleanOutsideText`: invalid UTF-8 is replaced, control characters other than tab become
// spaces, and it is cut so that the field never holds more than its maximum length.
//
// Every key first goes to the owner's own key handling (`UTextEdit::handleEntryKey`); what it
// leaves and carries no Ctrl, Alt or Meta stays in the field, so that typing never runs a key
// command. Composed characters (dead keys, input methods) arrive as the typed character of a
// stroke. After each change of the text the owner hears `UTextEdit::textChanged`.
//
// The owner holds one reference while text entry is open and releases it to end the entry; the
// field keeps a plain pointer to the owner, cleared by `detach`. Main thread only.
#pragma once

#include "sequencer/base/objects/fobject.h"
#include "sequencer/base/values/upoint.h"
#include "sequencer/ui/graphics/colors/ucolor.h"
#include "sequencer/ui/graphics/fonts/ufont.h"
#include "sequencer/win/urect.h"

#include <string>
#include <vector>

class String;
class UDrawDevice;
class UKeyCode;
class UTextEdit;

class IPlatformTextEdit : public FUnknown {
public:
    // {1B1205F7-071F-4FC6-8A17-A52C1CF747A4}
    static constexpr TUID iid = makeTUID(0x1B1205F7, 0x071F4FC6, 0x8A17A52C, 0x1CF747A4);

    // Replaces the whole text (cut to the field's maximum length) and puts the caret at its end.
    virtual void setText(const char16* text) = 0;
    // The field's text; empty when it holds none.
    virtual void getText(String& out) = 0;
    // Selects start to end (UTF-16 units; -1 as end: to the text's end; start -1: no selection,
    // the caret at the end).
    virtual void setSelection(int32 start, int32 end) = 0;
    // The selection's start and end (equal when none); always true.
    virtual bool getSelection(int32& start, int32& end) = 0;
    // Reserved slot: does nothing.
    virtual void reserved() = 0;

protected:
    ~IPlatformTextEdit() = default;
};

class MsTextEdit : public CmObject {
public:
    FOBJECT_TYPE(MsTextEdit, CmObject)

    // Where the text sits in the field, from the owner's text style.
    enum Alignment : int32 { kAlignLeft = 0, kAlignCenter = 1, kAlignRight = 2 };
    static constexpr int32 kDefaultMaxLength = 1024;

    // An unowned field (for tests of the editing alone): no owner, empty text, frame 0.
    MsTextEdit();
    ~MsTextEdit() override;

    // The field for a text edit starting entry at rect (the owner's window client coordinates):
    // the value's text, all of it selected, the owner's font and colours, its text inset as
    // the left margin. The field begins m pixels left of the rect (m: the inset) so that the
    // text starts where the owner drew it. Null when the text edit has no value or no window.
    static MsTextEdit* create(UTextEdit* textEdit, const URect& rect);

    tresult queryInterface(const TUID& iid, void** obj) override;
    IPlatformTextEdit* getInterface() { return &editPart; }

    // The field kept in a native window's user data, or null.
    static MsTextEdit* fromUserData(int64 userData);

    // --- the interface's operations ---
    void setText(const char16* text);
    void getText(String& out) const;
    void setSelection(int32 start, int32 end);
    bool getSelection(int32& start, int32& end) const;

    // --- editing, as the owner's keys and presses reach the field ---

    // A key stroke: first the owner's own handling, then the field's. True when taken.
    bool keyDown(const UKeyCode& key);
    // A press at where (the owner's client coordinates); modifiers as `UKeyCode`; clicks: 1 for
    // a single press, 2 for a double press. Tracks a drag while the button is held.
    bool mouseDown(const UPoint& where, int32 buttons, int32 modifiers, int32 clicks);
    // Text dropped at where (owner's client coordinates): cleaned, inserted at the character
    // nearest to where; true when something was inserted.
    bool dropText(const std::vector<uint8>& utf8, const UPoint& where);
    // Pastes text from outside (UTF-8 bytes) over the selection, cleaned. True when the text
    // changed.
    bool pasteBytes(const std::vector<uint8>& utf8);
    // The selection as UTF-8, as copying and PRIMARY offer it.
    std::vector<uint8> selectedBytes() const;
    // Clipboard commands; false when nothing was there to copy or paste.
    bool copy();
    bool cut();
    bool paste();
    // PRIMARY: offered whenever a selection is made; a middle press pastes it.
    bool pastePrimary();

    // Whether the user changed the text since the field opened (typing, cutting, pasting,
    // dropping); a text set by `setText` does not count.
    bool isModified() const { return modified; }
    void setModified(bool on) { modified = on; }
    int32 getCaret() const { return caret; }
    // Where the caret is drawn (the owner's client coordinates): the text scrolls sideways so
    // that it stays inside the frame.
    int32 getCaretX() const { return xOf(caret); }
    int32 getAnchor() const { return anchor; }
    const std::u16string& text() const { return content; }
    void setMaxLength(int32 length) { maxLength = length < 1 ? 1 : length; }
    int32 getMaxLength() const { return maxLength; }
    // A masked field (a secret text) draws "*" for each character, moves by words over the mask,
    // copies and cuts nothing and offers no PRIMARY selection; its text stays its own.
    void setMasked(bool on) { masked = on; }
    bool isMasked() const { return masked; }
    // The text as the field shows it: the text, or its mask.
    std::u16string shownText() const;
    // Return and Escape go on after the owner's handling (a dialog's field).
    void setPassesDialogKeys(bool on) { passesDialogKeys = on; }
    void setAlignment(int32 value) { alignment = value; }
    void setMargin(int32 pixels) { margin = pixels; }
    void setFrame(const URect& clientRect) { frame = clientRect; }
    const URect& getFrame() const { return frame; }
    void setFont(const UFont& value) { font = value; }
    const UFont& getFont() const { return font; }
    // 0x00BBGGRR colours of the text and its background, as the window procedure answers them.
    uint32 getTextColor() const { return textColor; }
    uint32 getBackgroundColor() const { return backgroundColor; }
    const UColor& getTextUColor() const { return textUColor; }
    const UColor& getBackgroundUColor() const { return backgroundUColor; }
    // Chooses the colours: the text's colour, and the background's unless both are light or
    // both dark, when the background's contrast variant is taken.
    void setColors(const UColor& text, const UColor& background);

    // Draws the field into a device whose origin is the owner's client origin.
    void draw(UDrawDevice& port, bool focused);
    // The owner lets go; no more calls reach it.
    void detach() { owner = nullptr; }
    UTextEdit* getOwner() const { return owner; }

    // The text taken from outside: UTF-8 with invalid sequences replaced by U+FFFD, control
    // characters (C0, DEL, C1) other than tab turned into spaces, at most room UTF-16 units
    // (never splitting a surrogate pair).
    static std::u16string cleanOutsideText(const uint8* bytes, size_t size, int32 room);
    // The same decoding with every character kept (for text that is not bound to one line).
    static std::u16string decodeOutsideText(const uint8* bytes, size_t size, int32 room);
    // The start of the word left of position, and the start of the next word right of it.
    static int32 previousWordStart(const std::u16string& text, int32 position);
    static int32 nextWordStart(const std::u16string& text, int32 position);

private:
    class EditPart : public IPlatformTextEdit {
    public:
        explicit EditPart(MsTextEdit* owner) : owner(owner) {}
        tresult queryInterface(const TUID& iid, void** obj) override {
            return owner->queryInterface(iid, obj);
        }
        uint32 addRef() override { return owner->addRef(); }
        uint32 release() override { return owner->release(); }
        void setText(const char16* text) override { owner->setText(text); }
        void getText(String& out) override { owner->getText(out); }
        void setSelection(int32 start, int32 end) override { owner->setSelection(start, end); }
        bool getSelection(int32& start, int32& end) override { return owner->getSelection(start, end); }
        void reserved() override {}

    private:
        MsTextEdit* owner;
    };

    bool editKey(const UKeyCode& key);
    bool hasSelection() const { return caret != anchor; }
    int32 selectionStart() const { return caret < anchor ? caret : anchor; }
    int32 selectionEnd() const { return caret < anchor ? anchor : caret; }
    // Replaces the selection with text (cut to the room left); true when the text changed.
    bool replaceSelection(const std::u16string& text);
    bool deleteSelection();
    void moveCaret(int32 position, bool extend);
    void changed();
    void offerPrimary();
    void redraw();
    // The character index nearest to x (owner client coordinates).
    int32 indexAt(int32 x) const;
    // The x (owner client coordinates) where character index i starts.
    int32 xOf(int32 index) const;
    int32 textLeft() const;
    void scrollToCaret();
    int32 widthOf(int32 from, int32 to) const;
    // Whether the owner still holds this field.
    bool ownerHolds() const;

    EditPart editPart{this};
    UTextEdit* owner = nullptr;
    std::u16string content;
    int32 caret = 0;
    int32 anchor = 0;
    int32 maxLength = kDefaultMaxLength;
    int32 alignment = kAlignLeft;
    int32 margin = 0;
    int32 scroll = 0; // pixels the text is shifted left to keep the caret visible
    bool passesDialogKeys = false;
    bool modified = false;
    bool masked = false;
    URect frame;
    UFont font;
    UColor textUColor;
    UColor backgroundUColor;
    uint32 textColor = 0;
    uint32 backgroundColor = 0xFFFFFF;
};
