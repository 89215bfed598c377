#include "sequencer/win/resources/edithistorytexts.h"

#include "sequencer/base/strings/translatedliteral.h"
#include "sequencer/foundation/containers/cmarray.h"

TRANSLATED(kEditHistoryAction, "Action");
TRANSLATED(kEditHistoryDetails, "Details");
TRANSLATED(kEditHistoryTitle, "Edit History");
TRANSLATED(kEditHistoryExecuted, "Executed");
TRANSLATED(kEditHistoryState, "State");
TRANSLATED(kEditHistoryTime, "Time");
TRANSLATED(kEditHistoryUndone, "Undone");
TRANSLATED(kEditHistoryRemoveBranches,
           "This will remove all inactive redo branches.\n\nDo you want to continue?");

CmArray& editHistoryList() {
    // Never released: the dialog may still reach it while the process ends.
    static CmArray* list = new CmArray(0, 10);
    return *list;
}
