// `selectProjectFolder`: the folder selector for a project folder. It runs the file selector in
// its folder mode (`FShellActions::selectFolder`) until the chosen folder can take a project: a
// folder the program may not write to is refused; the user is offered to lift its write
// protection, and when that is declined or fails, the selector opens again. Main thread only
// (the selector and the alerts are modal).
#pragma once

#include "sequencer/base/objects/ftypes.h"

class FNPath;

// The title the selector shows when none is given.
inline constexpr const char16* kSetProjectFolderTitle = u"Set Project Folder";
// The question about a write-protected folder (its full path), and what a failed change shows.
inline constexpr const char16* kFolderWriteProtectedText =
    u"The folder \"%s\" is write protected.\nDo you want to remove the write protection?";
inline constexpr const char16* kFolderStaysProtectedText =
    u"The write protection of the folder \"%s\" could not be removed. Please choose another folder.";

// Starts at start (may be null); title null gives "Set Project Folder". The chosen folder is
// returned with one reference and written back into start; null when the selector was cancelled.
FNPath* selectProjectFolder(FNPath* start, const char16* title);
