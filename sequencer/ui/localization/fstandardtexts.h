// The translated texts that dialogs and alert boxes all over the user interface share for their
// buttons and common actions; each key is its English text. Defined once here.
#pragma once

#include "sequencer/base/strings/ftranslatedstring.h"

struct FStandardTexts {
    static FTranslatedString kApply;      // "Apply"
    static FTranslatedString kCancel;     // "Cancel"
    static FTranslatedString kClose;      // "Close"
    static FTranslatedString kContinue;   // "Continue"
    static FTranslatedString kDelete;     // "Delete"
    static FTranslatedString kDontSave;   // "Don't Save"
    static FTranslatedString kNo;         // "No"
    static FTranslatedString kOk;         // "OK"
    static FTranslatedString kRemove;     // "Remove"
    static FTranslatedString kReplace;    // "Replace"
    static FTranslatedString kReset;      // "Reset"
    static FTranslatedString kSave;       // "Save"
    static FTranslatedString kSelectAll;  // "Select All"
    static FTranslatedString kSelectNone; // "Select None"
    static FTranslatedString kYes;        // "Yes"
};
