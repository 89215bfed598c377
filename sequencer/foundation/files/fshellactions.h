// `FShellActions`: the operations of the native file system that leave the program's own
// windows: showing a file or folder in the desktop's file manager, opening a document with its
// program or a chosen one, resolving links, and running the UI's file selector for opening and
// saving files and choosing folders, with remembered start folders per file type.
//
// Shell actions start "xdg-open" (or the chosen program) with an argument vector through
// posix_spawnp, never through a shell, and only for http and https addresses, file URLs and
// paths that exist. The selector window belongs to the UI, which installs itself as the
// `IFileSelector`; without one every selection is cancelled. Main thread only: the selector is
// modal UI. The spawner and the selector are seams the UI and tests set.
#pragma once

#include "sequencer/base/objects/fobject.h"
#include "sequencer/base/strings/fstring.h"

#include <string>
#include <vector>

class CmContainer;
class FFileType;
class FNPath;
class FPath;

// What a selector window tells while it is open, for the UI's file selector that ran it: the
// path the user selected, the folder the user opened, the type the user picked, and the close
// (ok: confirmed). A confirmed close comes after the chosen paths were added to the run's list.
class IFileSelectorEvents {
public:
    virtual ~IFileSelectorEvents() = default;
    virtual void pathSelected(FPath* path) = 0;
    virtual void folderOpened(FPath* folder) = 0;
    virtual void fileTypeSelected(const FFileType& type) = 0;
    virtual void dialogClosed(bool ok) = 0;
};

// One run of the file selector, as the UI's selector window receives it.
struct FileSelectorRequest {
    enum Mode : int32 { kOpenFile = 0, kOpenFiles = 1, kSaveFile = 2, kSelectFolder = 3 };

    int32 mode = kOpenFile;
    const char16* title = nullptr;
    // `FFileType` objects, not owned; null for folder selection.
    const CmContainer* types = nullptr;
    int16 initialType = 0;
    // Where the selector starts, or null.
    FNPath* start = nullptr;
    // Two settings of the selector that replace its own values when they are given.
    FObject* setting1 = nullptr;
    FObject* setting2 = nullptr;
    // Told of the user's steps; null when nobody listens.
    IFileSelectorEvents* events = nullptr;
    // A chosen shell link (a symbolic link named ".lnk") is replaced by its target.
    bool resolveShortcuts = false;
};

class IFileSelector {
public:
    virtual ~IFileSelector() = default;
    // Adds the chosen paths (new `FNPath` objects) to an owning list and answers their number;
    // 0 when cancelled. chosenType receives the type index chosen in the selector.
    virtual int32 run(const FileSelectorRequest& request, CmContainer& chosen, int16& chosenType) = 0;
};

class FShellActions {
public:
    // Starts a program with the argument vector (argv[0] is the program); false when it could
    // not be started.
    using Spawner = bool (*)(const std::vector<std::string>& argv);

    static void revealInShell(FPath* path);
    // With a program: runs it with the path; without one: opens the path with its program.
    static bool openWith(const char16* program, FPath* path);
    // An http or https address, a file URL of an existing item, or an existing native path.
    static bool shellOpen(const char16* item);
    // A mail address local@domain (a leading "mailto:" is allowed): the local part of letters,
    // digits and ".!#$%&'*+/=?^_`{|}~-", the domain of letters, digits, "." and "-" with a dot
    // inside, no part empty and no part starting with "-" or ".".
    static bool isMailAddress(const char16* address);
    // Opens a new mail to the address through "xdg-open mailto:<address>?subject=<subject>",
    // the subject percent-encoded and so are the address's "#%&/=?^`{|}", which a link would
    // read as delimiters; an address that is no mail address opens nothing (false, logged).
    static bool mailTo(const char16* address, const char16* subject);
    // Replaces a path whose name ends in ".lnk" by the target of that symbolic link.
    static bool resolveShellLink(FPath* path);

    // The selection operations; paths handed out carry a reference for the caller.
    static FNPath* selectFileToOpen(const char16* title, FFileType* type, FPath* start);
    static FNPath* selectFileToOpen(const char16* title, const CmContainer* types, int16 initialType,
                                    FPath* start);
    static int32 selectFiles(const char16* title, CmContainer& results, const CmContainer* types,
                             int16 initialType, FPath* start, FObject* setting1 = nullptr,
                             FObject* setting2 = nullptr);
    static FNPath* selectFileToSave(const char16* title, const CmContainer* types, int16 initialType,
                                    FPath* start, FObject* setting1 = nullptr, FObject* setting2 = nullptr);
    static FNPath* selectFileToSave(const char16* title, FFileType* type, FPath* start);
    static FNPath* selectFolder(const char16* title, FPath* start);
    // Builds the key of the type at index; when a folder is remembered under it, start points
    // to the shared default path holding that folder. True when a key was built.
    static bool defaultPathKey(const CmContainer* types, int16 index, String& key, FNPath*& start);

    // The start folder and scratch object of remembered folders; lives for the whole process.
    static FNPath* sharedDefaultPath();
    // The type index chosen in the last selector run.
    static int16 getLastSelectorType();
    static void setLastSelectorType(int16 index);
    // After a selection: the caller's start path (an `FNPath`) becomes the chosen path's folder;
    // without one, when a key was built (key not null), the shared default path does and that
    // folder is remembered under the key.
    static void rememberChosenFolder(const FNPath& chosen, FPath* callerStart, const String* key);

    // Not owned; null removes it.
    static void setFileSelector(IFileSelector* selector);
    static IFileSelector* getFileSelector();
    // Null restores the real spawner.
    static void setSpawner(Spawner spawner);

    // "file://" and the percent-encoded native text.
    static std::string fileUrl(const std::string& nativePath);
};
