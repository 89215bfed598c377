/*
 * Lets the user pick a project folder in a loop that ends with an accepted folder or a cancel. A
 * writable folder goes through the free space check, a protected one through the write-protection
 * question, and a refused folder leads back to the selector. The query installed here is shared by
 * the whole program and replaces the file system's figure for as long as it is set.
 */
#include "sequencer/model/media/pprojectfolder.h"
#include "sequencer/model/media/ppoolbuttons.h"

#include "sequencer/base/objects/alerthook.h"
#include "sequencer/foundation/files/fnfilesystem.h"
#include "sequencer/foundation/files/fnpath.h"
#include "sequencer/foundation/files/fshellactions.h"

namespace {

FreeSpaceQuery installedFreeSpaceQuery = nullptr;

} // namespace

// Returns the replaced query so that the caller can put it back when done.
FreeSpaceQuery setFreeSpaceQuery(FreeSpaceQuery query) {
    FreeSpaceQuery previous = installedFreeSpaceQuery;
    installedFreeSpaceQuery = query;
    return previous;
}

bool queryFreeSpace(FPath* path, uint64& freeBytes) {
    if (!path) return false;
    if (installedFreeSpaceQuery) return installedFreeSpaceQuery(path, freeBytes);
    uint64 total = 0;
    return FNFileSystem::instance()->getFreeSpace(path, &freeBytes, &total);
}

WriteProtectionAnswer offerWriteProtectionLift(FNPath& folder) {
    FNFileSystem* files = FNFileSystem::instance();
    if (!files->setWritable(&folder, true)) return WriteProtectionAnswer::kNotLifted;
    // A successful setWritable is not taken as proof: the folder is tested again, and the change
    // is undone if it still cannot be written to.
    if (!files->isWritable(&folder)) {
        files->setWritable(&folder, false);
        return WriteProtectionAnswer::kNotLifted;
    }
    const int32 answer = askUser(kFolderWriteProtectedText, AlertKinds::kQuestion, kContinueButton,
                                 kSelectOtherButton, kCancelButton);
    // Answers count the buttons from 1: "Continue" is 1 and "Select Other" is 2. Anything else
    // counts as cancelled.
    if (answer == 1) return WriteProtectionAnswer::kKept;
    files->setWritable(&folder, false);
    return answer == 2 ? WriteProtectionAnswer::kSelectOther : WriteProtectionAnswer::kCancelled;
}

FNPath* selectProjectFolder(FNPath* start, const char16* title) {
    const char16* shown = title ? title : kSetProjectFolderTitle;
    FNFileSystem* files = FNFileSystem::instance();
    for (;;) {
        FNPath* chosen = FShellActions::selectFolder(shown, start);
        if (!chosen) return nullptr;
        // The selector opens again at the refused folder, so the user sees where it was.
        if (start) *start = *chosen;
        if (files->isWritable(chosen)) {
            uint64 freeBytes = 0;
            // A folder whose free space cannot be found out is accepted without a question. The
            // limit is 10 * 10584000 = 105840000 bytes, so exactly that much still passes and one
            // byte less asks.
            if (!queryFreeSpace(chosen, freeBytes) || !isRecordingSpaceLow(freeBytes)) return chosen;
            const int32 answer = askUser(kLittleRecordingTimeText, AlertKinds::kWarning, kContinueButton,
                                         kSelectOtherButton, kCancelButton);
            if (answer == 1) return chosen;
            // The selector's reference belongs to this function until the folder is returned, so
            // each refusal releases it.
            chosen->release();
            if (answer == 2) continue;
            return nullptr;
        }
        switch (offerWriteProtectionLift(*chosen)) {
        case WriteProtectionAnswer::kKept:
            return chosen;
        case WriteProtectionAnswer::kNotLifted:
            askUser(kFolderReadOnlyText, AlertKinds::kWarning, PoolButtons::kOK);
            chosen->release();
            // Inside the switch, continue goes on with the outer loop and opens the selector
            // again.
            continue;
        case WriteProtectionAnswer::kSelectOther:
            chosen->release();
            continue;
        case WriteProtectionAnswer::kCancelled:
            chosen->release();
            return nullptr;
        }
    }
}
