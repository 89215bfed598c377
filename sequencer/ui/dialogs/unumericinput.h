// `askNumberPopup`: the small pop-up in which the user types a number (a marker number, a bar),
// and `askNumber`: the dialog that asks for a number with a title, a label, a text field and OK
// and Cancel.
//
// Until the pop-up's view exists the pop-up shows nothing. Both are answered by `UNumericInput`'s
// test answer, which by default cancels, as `UAlertController` answers its alerts unattended;
// `askNumber` shows its dialog once dialog windows are shown (`UModalDialog::showsWindows`).
// Main thread only.
#pragma once

#include "sequencer/base/strings/fstring.h"

// Shows the numeric pop-up with the title; the number typed must lie in minimum..maximum (a
// number outside is brought into the range); width is the pop-up's width in pixels. True with
// the number in value when the user confirmed; false, value unchanged, when cancelled.
bool askNumberPopup(int32& value, const char16* title, int32 minimum = 1, int32 maximum = 2500,
                    int32 width = 700);

// Asks for a number between minimum and maximum (swapped when given the wrong way round),
// starting from value; the number typed is brought into the range, a text that is no number
// gives value (brought into the range). 0 when the user cancelled.
int32 askNumber(const char16* title, const char16* label, int32 value, int32 minimum, int32 maximum);

class UNumericInput {
public:
    // The answer of the next pop-ups: confirmed with the number, or cancelled (the default).
    static void setAnswer(bool confirmed, int32 number = 0);
    static void setCancel() { setAnswer(false); }

    // The number the dialog's text field holds when it is confirmed: the typed number brought
    // into the range, fallback (brought into the range) when the text is no number.
    static int32 numberOfText(const char16* text, int32 fallback, int32 minimum, int32 maximum);

    // The title of the last pop-up or question and the number asked since the start, for tests.
    static const String& getLastTitle();
    static int32 countAsked();
};
