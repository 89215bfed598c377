// `IRecordFolderPrompt`: asks the user whether a record folder that a project names but that lies
// outside the project's own folder may be written into. A project file comes from outside, so the
// folder it names is used only inside the project or after the user said yes.
//
// Until a dialog exists the installed default answers no; tests install their own answer.
// Main thread.
#pragma once

class FNPath;

class IRecordFolderPrompt {
public:
    virtual ~IRecordFolderPrompt() = default;

    // True when the user allows recording into folder (already resolved, outside projectFolder).
    virtual bool confirmRecordFolder(const FNPath& folder, const FNPath& projectFolder) = 0;
};

// Installs the prompt (not owned); null restores the default that answers no. Main thread.
void setRecordFolderPrompt(IRecordFolderPrompt* prompt);
// The installed prompt, or the default that answers no; never null.
IRecordFolderPrompt* recordFolderPrompt();
