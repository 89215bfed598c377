// `UPasswordDisplay`: the text edit for secret texts. It shows its string value as a row of "*",
// one per character, and lets the user type a new one; skins make it as the control class
// "password", the login prompt and preference panels make it directly.
//
// The clear text lives only in the value. Everything the display shows is masked: its drawn text
// and, while the user types, its edit field (which also refuses to copy or cut its text and never
// offers its selection to other programs). It offers no tooltip of its text, and its caption is
// the title it was given, never the text. Nothing here writes the text to a log.
//
// Main thread only.
#pragma once

#include "sequencer/ui/views/utextedit.h"

class UPasswordDisplay : public UTextEdit {
public:
    CMOBJECT_CLASS(UPasswordDisplay, UTextEdit)

    // The style bit every password display carries.
    static constexpr uint32 kPasswordStyle = 0x400000;
    // The skin's control class.
    static constexpr const char8* kControlClass = "password";
    // The character each character of the text is drawn as.
    static constexpr char16 kMaskCharacter = u'*';

    UPasswordDisplay();
    // value: the string value holding the clear text (a reference is taken; null: a new one).
    UPasswordDisplay(const URect& frame, uint32 style, UValue* value, const char16* name,
                     int32 displayWidth = -1);
    // The same on a new `UStringValue` holding text (the display keeps the only reference).
    UPasswordDisplay(const URect& frame, uint32 style, const char16* text, const char16* name,
                     int32 displayWidth = -1);
    UPasswordDisplay(const UPasswordDisplay& other) = default;

    CmObject* clone() const override { return new UPasswordDisplay(*this); }

    // The text as it is drawn: one "*" per character of text.
    static String maskOf(const char16* text);

    // While the display draws, its text is the mask; other readers get the value's text.
    void getText(String& out) override;
    using UTextEdit::getText;
    void drawText(UDrawDevice& port, const URect& rect) override;
    // No tooltip shows the text.
    bool hasTooltip() const override { return false; }
    bool getTooltip(String& out, const UPoint* where) override;
    // The edit field masks what is typed.
    bool masksEntry() const override { return true; }

    // Registers the skin's control class "password"; true.
    static bool registerSkinClass();

private:
    bool drawing = false;
};
