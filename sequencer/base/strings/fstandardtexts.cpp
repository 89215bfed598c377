/*
 * Gives each shared button and action text its definition, tying the static member to its English
 * key through the TRANSLATED macro. A new text needs a declaration in the struct and a definition
 * here, or its users will not link.
 */
#include "sequencer/base/strings/fstandardtexts.h"

#include "sequencer/base/strings/translatedliteral.h"

TRANSLATED(FStandardTexts::kApply, "Apply");
TRANSLATED(FStandardTexts::kCancel, "Cancel");
TRANSLATED(FStandardTexts::kClose, "Close");
TRANSLATED(FStandardTexts::kContinue, "Continue");
TRANSLATED(FStandardTexts::kDelete, "Delete");
TRANSLATED(FStandardTexts::kDontSave, "Don't Save");
TRANSLATED(FStandardTexts::kNo, "No");
TRANSLATED(FStandardTexts::kOk, "OK");
TRANSLATED(FStandardTexts::kRemove, "Remove");
TRANSLATED(FStandardTexts::kReplace, "Replace");
TRANSLATED(FStandardTexts::kReset, "Reset");
TRANSLATED(FStandardTexts::kSave, "Save");
TRANSLATED(FStandardTexts::kSelectAll, "Select All");
TRANSLATED(FStandardTexts::kSelectNone, "Select None");
TRANSLATED(FStandardTexts::kYes, "Yes");
