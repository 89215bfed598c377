#include "sequencer/model/media/pprojectfolder.h"

#include "sequencer/base/objects/alerthook.h"
#include "sequencer/base/strings/fstring.h"
#include "sequencer/base/strings/textsubstitution.h"
#include "sequencer/foundation/files/fnfilesystem.h"
#include "sequencer/foundation/files/fnpath.h"
#include "sequencer/foundation/files/fshellactions.h"

namespace {

String withFolder(const char16* format, FNPath& folder) {
    String full;
    folder.getFullPath(full);
    return withText(format, full);
}

// Whether a project may be written into folder; when not, the user may lift the protection.
bool isUsable(FNPath& folder) {
    FNFileSystem* files = FNFileSystem::instance();
    if (files->isWritable(&folder)) return true;
    const String question = withFolder(kFolderWriteProtectedText, folder);
    if (askUser(question.text16(), AlertKinds::kQuestion, u"Yes", u"No") != 1) return false;
    if (files->setWritable(&folder, true) && files->isWritable(&folder)) return true;
    const String failure = withFolder(kFolderStaysProtectedText, folder);
    askUser(failure.text16(), AlertKinds::kWarning, u"OK");
    return false;
}

} // namespace

FNPath* selectProjectFolder(FNPath* start, const char16* title) {
    const char16* shown = title ? title : kSetProjectFolderTitle;
    FNPath* at = start;
    for (;;) {
        FNPath* chosen = FShellActions::selectFolder(shown, at);
        if (!chosen) return nullptr;
        if (isUsable(*chosen)) {
            if (start) *start = *chosen;
            return chosen;
        }
        // The selector opens again at the refused folder, so the user sees where it was.
        if (start) *start = *chosen;
        chosen->release();
    }
}
