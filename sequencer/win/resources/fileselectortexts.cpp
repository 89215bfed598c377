#include "sequencer/win/resources/fileselectortexts.h"

#include "sequencer/base/strings/wideliteralcache.h"

#define FILE_SELECTOR_TEXT(name, text)                                                                       \
    FTranslatedString name = {WideLiteralCache::instance()->wideString(text), nullptr}

FILE_SELECTOR_TEXT(kFileSelectorAllTypes, "All Types: (");
FILE_SELECTOR_TEXT(kFileSelectorAnyType, "Any Type (*.*)");
FILE_SELECTOR_TEXT(kFileSelectorFileName, "File name:");
FILE_SELECTOR_TEXT(kFileSelectorFilesOfType, "Files of type:");
FILE_SELECTOR_TEXT(kFileSelectorLookIn, "Look in:");
FILE_SELECTOR_TEXT(kFileSelectorNewFolder, "New Folder");
FILE_SELECTOR_TEXT(kFileSelectorOpen, "Open");
FILE_SELECTOR_TEXT(kFileSelectorSave, "Save");
FILE_SELECTOR_TEXT(
    kFileSelectorNamesNeedMemory,
    "Error: The selected file names require an unexpected amount of memory. Please retry now...");
FILE_SELECTOR_TEXT(kFileSelectorNamesStillTooLarge,
                   "Error: The selected file names still require too much memory. Operation canceled.");

#undef FILE_SELECTOR_TEXT
