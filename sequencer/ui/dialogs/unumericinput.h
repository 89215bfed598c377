// `askNumberPopup`: the small pop-up in which the user types a number (a marker number, a bar).
//
// Until the pop-up's view exists nothing is shown: the pop-up is answered by `UNumericInput`'s
// test answer, which by default cancels, as `UAlertController` answers its alerts unattended.
// Main thread only.
#pragma once

#include "sequencer/base/strings/fstring.h"

// Shows the numeric pop-up with the title; the number typed must lie in minimum..maximum (a
// number outside is brought into the range); width is the pop-up's width in pixels. True with
// the number in value when the user confirmed; false, value unchanged, when cancelled.
bool askNumberPopup(int32& value, const char16* title, int32 minimum = 1, int32 maximum = 2500,
                    int32 width = 700);

class UNumericInput {
public:
    // The answer of the next pop-ups: confirmed with the number, or cancelled (the default).
    static void setAnswer(bool confirmed, int32 number = 0);
    static void setCancel() { setAnswer(false); }

    // The title of the last pop-up and the number of pop-ups asked since the start, for tests.
    static const String& getLastTitle();
    static int32 countAsked();
};
