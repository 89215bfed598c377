// The record-folder question asked through the program's alert box.
#include "sequencer/app/live/rlrecordfolderprompt.h"

#include "sequencer/base/strings/fstring.h"
#include "sequencer/foundation/files/fnfilesystem.h"
#include "sequencer/foundation/files/fnpath.h"
#include "sequencer/ui/ualertcontroller.h"

#include <string>

void RLRecordFolderPrompt::makeQuestion(const FNPath& folder, String& out) {
    std::string native;
    // When no native text can be made, the question is still asked, with an empty line where the
    // folder would stand.
    if (!FNFileSystem::toNativePath(&folder, native)) native.clear();
    out = String(u"The project records into a folder outside the project's folder:\n");
    String shown;
    shown.fromUTF8(native.c_str());
    shown.toWideString();
    out.append(shown.text16());
    out.append(u"\nRecord into this folder?");
}

bool RLRecordFolderPrompt::confirmRecordFolder(const FNPath& folder, const FNPath&) {
    String question;
    makeQuestion(folder, question);
    // The first button, "Use", answers 1, and any other result refuses the folder. The project's
    // folder plays no part in the answer, so its parameter has no name.
    return UAlertController::alert(question.text16(), UAlertController::kQuestion, kUseButton,
                                   kCancelButton) == 1;
}
