// The seam through which code below the UI asks the user a question: the settings save asks
// before it replaces a file. The UI's alert controller installs itself at start-up; without it
// `askUser` answers 0 (no button chosen), and callers then leave everything as it is.
//
// Installed while static data is initialised or on the main thread at start-up; called on the
// main thread.
#pragma once

#include "sequencer/base/objects/ftypes.h"

// The kinds of question, which pick the box's icon and its "don't ask again" text.
struct AlertKinds {
    enum Kind : int32 { kWarning = 0, kQuestion = 1, kInformation = 2 };
};

// Shows a modal question of a kind (AlertKinds) with up to three buttons (null for none) and
// answers the chosen button's number (1 = button1).
using AlertHook = int32 (*)(const char16* text, int32 kind, const char16* button1, const char16* button2,
                            const char16* button3);

// Null removes the hook. Answers the hook it replaces, so that a caller that installs one for a
// while can put the earlier one back.
AlertHook setAlertHook(AlertHook hook);
int32 askUser(const char16* text, int32 kind, const char16* button1, const char16* button2 = nullptr,
              const char16* button3 = nullptr);

// The same question with the box's "don't ask again" check box: notAgain (not null) shows its
// state and receives the user's tick. Without a hook of this kind the question goes to the plain
// hook and notAgain stays as it is.
using AlertCheckHook = int32 (*)(const char16* text, int32 kind, const char16* button1, const char16* button2,
                                 const char16* button3, bool* notAgain);
AlertCheckHook setAlertCheckHook(AlertCheckHook hook);
int32 askUserWithCheck(const char16* text, int32 kind, const char16* button1, const char16* button2,
                       const char16* button3, bool* notAgain);
