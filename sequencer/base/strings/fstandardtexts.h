// The translated texts that dialogs and alert boxes in every layer share for their buttons and
// common actions; each key is its English text. Defined once here, beside the translated
// constants themselves, so that the foundation and platform layers name them too.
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
