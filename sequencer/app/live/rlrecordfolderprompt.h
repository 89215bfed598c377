// `RLRecordFolderPrompt`: the program's answer to the question whether a record folder that a
// project names, but that lies outside the project's folder, may be recorded into. It asks the
// user in an alert that names the folder, with the buttons "Use" and "Cancel"; only "Use"
// allows the folder. The program installs one at start-up (`setRecordFolderPrompt`) and removes
// it again when it ends. Main thread only.
#pragma once

#include "sequencer/audio/device/irecordfolderprompt.h"
#include "sequencer/base/objects/ftypes.h"

class String;

class RLRecordFolderPrompt : public IRecordFolderPrompt {
public:
    static constexpr const char16* kUseButton = u"Use";
    static constexpr const char16* kCancelButton = u"Cancel";

    bool confirmRecordFolder(const FNPath& folder, const FNPath& projectFolder) override;

    // The alert's question for folder.
    static void makeQuestion(const FNPath& folder, String& out);
};
