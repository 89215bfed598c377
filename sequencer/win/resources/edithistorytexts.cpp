#include "sequencer/win/resources/edithistorytexts.h"

#include "sequencer/base/strings/wideliteralcache.h"
#include "sequencer/foundation/containers/cmarray.h"

#define EDIT_HISTORY_TEXT(name, text)                                                                        \
    FTranslatedString name = {WideLiteralCache::instance()->wideString(text), nullptr}

EDIT_HISTORY_TEXT(kEditHistoryAction, "Action");
EDIT_HISTORY_TEXT(kEditHistoryContinue, "Continue");
EDIT_HISTORY_TEXT(kEditHistoryDetails, "Details");
EDIT_HISTORY_TEXT(kEditHistoryTitle, "Edit History");
EDIT_HISTORY_TEXT(kEditHistoryExecuted, "Executed");
EDIT_HISTORY_TEXT(kEditHistoryState, "State");
EDIT_HISTORY_TEXT(kEditHistoryTime, "Time");
EDIT_HISTORY_TEXT(kEditHistoryUndone, "Undone");
EDIT_HISTORY_TEXT(kEditHistoryRemoveBranches,
                  "This will remove all inactive redo branches.\n\nDo you want to continue?");

#undef EDIT_HISTORY_TEXT

CmArray& editHistoryList() {
    // Never released: the dialog may still reach it while the process ends.
    static CmArray* list = new CmArray(0, 10);
    return *list;
}
