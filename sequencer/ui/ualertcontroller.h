// `UAlertController`: the program's modal alert boxes.
//
// Once the program switches dialog windows on (`UModalDialog::setShowsWindows`), on the main
// thread with a UI controller, `alert` runs the alert box (`UAlertWindow`) modally and answers
// the button pressed. Otherwise it shows nothing: it answers the button set with `setAnswer` (1,
// the first button, by default), so that code asking the user runs unattended and is tested.
// Off the main thread, unless `setAnswer` chose an answer, it answers 0 (closed without a
// choice): nobody could see the question, so its first, acting button is never taken unseen.
// Either way it remembers the last question. It installs itself as the alert seam of the base
// library (alerthook.h) while static data is initialised. May be called from any thread; a box
// opens only on the main thread.
#pragma once

#include "sequencer/base/objects/alerthook.h"
#include "sequencer/base/strings/fstring.h"

// The kinds (kInformation, kQuestion, kWarning) are the alert seam's.
class UAlertController : public AlertKinds {
public:
    // The chosen button's number (1 = button1), 0 when the box was closed without a choice; never
    // more than the number of buttons given. A missing button1 is the translated "OK".
    static int32 alert(const char16* text, int32 kind, const char16* button1, const char16* button2 = nullptr,
                       const char16* button3 = nullptr);

    // The button the next unattended alerts answer, also off the main thread; 0 answers as if the
    // box was closed without a choice. Never more than the buttons the box would show.
    static void setAnswer(int32 button);
    static int32 getAnswer();
    // Back to the default: 1 on the main thread, no choice (0) off it.
    static void resetAnswer();

    // The text and the number of alerts shown since the start, for tests.
    static String getLastText();
    static int32 countAlerts();
};
