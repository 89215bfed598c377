// The UI texts of the file selector (the open and save dialogs and the folder browser), made
// from their English literals while static data is initialised and translated on first use.
//
// Process-lifetime constants; any thread may read them through `FTranslatedString::get`.
#pragma once

#include "sequencer/base/strings/ftranslatedstring.h"

// First entry of the file-type list, followed by the patterns of all types.
extern FTranslatedString kFileSelectorAllTypes;
extern FTranslatedString kFileSelectorAnyType;
extern FTranslatedString kFileSelectorFileName;
extern FTranslatedString kFileSelectorFilesOfType;
extern FTranslatedString kFileSelectorLookIn;
extern FTranslatedString kFileSelectorNewFolder;
extern FTranslatedString kFileSelectorOpen;
extern FTranslatedString kFileSelectorSave;
// The selected file names do not fit the name buffer; the second text when they still do
// not after the retry.
extern FTranslatedString kFileSelectorNamesNeedMemory;
extern FTranslatedString kFileSelectorNamesStillTooLarge;
