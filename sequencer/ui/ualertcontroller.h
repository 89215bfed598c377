// `UAlertController`: the program's modal alert boxes.
//
// Until the alert views exist it shows nothing: `alert` answers the button set with
// `setAnswer` (1, the first button, by default) and remembers the last question, so that code
// asking the user can run unattended and be tested. It installs itself as the alert seam of
// the base library (alerthook.h) while static data is initialised. Main thread only.
#pragma once

#include "sequencer/base/strings/fstring.h"

class UAlertController {
public:
    enum Kind : int32 { kInformation = 0, kQuestion = 1, kWarning = 2 };

    // The chosen button's number (1 = button1); never more than the number of buttons given.
    static int32 alert(const char16* text, int32 kind, const char16* button1, const char16* button2 = nullptr,
                       const char16* button3 = nullptr);

    // The button the next alerts answer; 0 answers as if the box was closed without a choice.
    static void setAnswer(int32 button);
    static int32 getAnswer();

    // The text and the number of alerts shown since the start, for tests.
    static const String& getLastText();
    static int32 countAlerts();
};
