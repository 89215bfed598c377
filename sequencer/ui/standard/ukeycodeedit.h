// `UKeyCodeEdit`: the key-command editor's key input field. It takes the next key stroke typed
// into it (a letter stored in upper case), shows the stroke's text with the translated key names
// and tells its dependents that a new stroke was captured (notifyChanged(kKeyCaptured)). The keys
// that move between controls or ask for help are never taken: Tab and Shift+Tab, PgUp, PgDown
// and F1 without modifiers, and Shift, Ctrl or Alt alone with any modifiers; the field reports
// them as not handled. While it has the focus the field shows its text and background colours
// exchanged. Main thread only.
#pragma once

#include "sequencer/ui/commands/ukeycode.h"
#include "sequencer/ui/views/utextdisplay.h"
#include "sequencer/ui/window/controller/ucontroller.h"

class UKeyCodeEdit : public UTextDisplay {
public:
    CMOBJECT_CLASS(UKeyCodeEdit, UTextDisplay)

    static constexpr int32 kKeyCaptured = 1;

    struct ReservedKey {
        uint8 virtualKey;
        uint8 modifiers;
    };
    static constexpr ReservedKey kReservedKeys[] = {
        {UKeyCode::kTab, 0},
        {UKeyCode::kTab, UKeyCode::kShift},
        {UKeyCode::kPageUp, 0},
        {UKeyCode::kPageDown, 0},
        {UKeyCode::kF1, 0},
        {UKeyCode::kShiftKey, 0},
        {UController::kControlKey, 0},
        {UKeyCode::kAlt, 0},
    };
    // Whether the field refuses the stroke.
    static bool isReserved(const UKeyCode& key);

    UKeyCodeEdit();
    // A text display of that size and style with no value of its own, focusable.
    UKeyCodeEdit(const URect& size, uint32 style);
    UKeyCodeEdit(const UKeyCodeEdit& other);

    CmObject* clone() const override { return new UKeyCodeEdit(*this); }

    // The last stroke captured (empty at construction).
    const UKeyCode& getKey() const { return key; }
    // The text the field shows.
    const String& getShownKeyText() const { return shown; }
    // Empties the shown text (the stroke stays) and tells the dependents.
    void clearText();

    bool onKeyDown(const UKeyCode& stroke) override;
    void onFocusGained() override;
    void onFocusLost() override;
    void getText(String& out) override;

    // The stroke's text as the field shows it (translated key names once they are filled).
    static String keyText(const UKeyCode& stroke);

private:
    void onFocusChanged();

    UKeyCode key;
    String shown;
};
