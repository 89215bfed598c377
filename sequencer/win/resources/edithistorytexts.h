// The UI texts of the edit history dialog (undo and redo history) and the process-wide list
// its controller keeps, made while static data is initialised.
//
// The texts are process-lifetime constants any thread may read; the list belongs to the
// dialog's controller and is used on the main thread only.
#pragma once

#include "sequencer/base/strings/ftranslatedstring.h"

class CmArray;

extern FTranslatedString kEditHistoryAction;
extern FTranslatedString kEditHistoryDetails;
// The window title.
extern FTranslatedString kEditHistoryTitle;
extern FTranslatedString kEditHistoryExecuted;
extern FTranslatedString kEditHistoryState;
extern FTranslatedString kEditHistoryTime;
extern FTranslatedString kEditHistoryUndone;
// Asked before the inactive redo branches are removed.
extern FTranslatedString kEditHistoryRemoveBranches;

// Made empty with growth 10 on first use; lives until the process ends.
CmArray& editHistoryList();
