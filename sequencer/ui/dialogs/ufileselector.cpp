#include "sequencer/ui/dialogs/ufileselector.h"

#include "sequencer/foundation/files/fshellactions.h"

FNPath* UFileSelector::selectFile(const char16* title, const CmContainer* types, int32 mode, FPath* start,
                                  int16 initialType) {
    if (mode == kSaveFile) return FShellActions::selectFileToSave(title, types, initialType, start);
    return FShellActions::selectFileToOpen(title, types, initialType, start);
}
