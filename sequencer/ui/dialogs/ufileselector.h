// `UFileSelector`: the user interface's file and folder chooser. It gathers what the selector
// window needs (mode, title, file types, start path), runs the installed `IFileSelector` of
// `FShellActions` (the program's own `UFileSelectorWindow`, or a test's stand-in; without one
// every selection is cancelled), collects the chosen paths, passes the user's steps on to a
// listener as "FileSelector" messages, and remembers the folder last used for each file type in
// the "Default Paths" group of the settings (`FNPath::storeAsDefaultPath`) under the key
// 'Default Path for ".ext" Files'.
//
// The static `selectFile` family is the one-call form of the open, import, save-as and
// choose-folder commands: each returns a new path for the caller (or null on Cancel); a caller's
// start path object comes back holding the folder of the chosen file. The list form leaves the
// caller's list and its ownership mode as they were. While the window runs, the idle-time work of
// the program rests (`UController::suspendIdleWork`). Main thread only.
#pragma once

#include "sequencer/base/strings/fstring.h"
#include "sequencer/foundation/containers/cmarray.h"
#include "sequencer/foundation/files/fshellactions.h"

class FFileType;
class FNFileSystem;
class FNPath;
class FPath;
class UWindow;

class UFileSelector : public CmObject, public IFileSelectorEvents {
public:
    CMOBJECT_CLASS(UFileSelector, CmObject)

    enum Mode : int32 { kOpenFile = 0, kOpenFiles = 1, kSaveFile = 2, kSelectFolder = 3 };

    // The message the listener receives and its attributes.
    static constexpr const char8* kMessageID = "FileSelector";
    static constexpr const char8* kTypeKey = "Type";
    static constexpr const char8* kSelectedPathKey = "SelectedPath";
    static constexpr const char8* kFolderPathKey = "FolderPath";
    static constexpr const char8* kFileTypeKey = "FileType";
    // The values of "Type".
    static constexpr const char8* kNewSelectedPath = "NewSelectedPath";
    static constexpr const char8* kNewSelectedFolder = "NewSelectedFolder";
    static constexpr const char8* kNewFileType = "NewFileType";
    static constexpr const char8* kOkClicked = "OkClicked";
    static constexpr const char8* kCancelClicked = "kCancelClicked";

    // start: where the window begins (not owned; may be null). No file types.
    explicit UFileSelector(int32 mode = kOpenFile, const char16* title = nullptr, FNPath* start = nullptr);
    // A copy of the one type.
    UFileSelector(int32 mode, const char16* title, const FFileType& type, FNPath* start);
    // The `FFileType` entries of types, shared (each gets a reference), not copied; typeIndex -1:
    // none chosen by the caller.
    UFileSelector(int32 mode, const char16* title, const CmContainer* types, int32 typeIndex, FNPath* start);
    UFileSelector(const UFileSelector& other);
    UFileSelector& operator=(const UFileSelector&) = delete;
    ~UFileSelector() override;

    CmObject* clone() const override { return new UFileSelector(*this); }

    // The selector window's notifications; each sends "FileSelector" to the listener.
    void pathSelected(FPath* path) override;
    void folderOpened(FPath* folder) override;
    void fileTypeSelected(const FFileType& type) override;
    void dialogClosed(bool ok) override;

    // Runs the window; answers the number of results (0 on Cancel).
    int32 run();

    int32 countResults() const { return results.count(); }
    // Null when out of range or not an `FNPath`; no reference added.
    FNPath* getResult(int32 index) const;
    // Takes a reference.
    void addResult(FNPath* path);
    int32 getFileTypeCount() const { return fileTypes.count(); }
    // Null when out of range.
    FFileType* getFileType(int32 index) const;
    // False (no change) when the index is not below the type count.
    bool setFileTypeIndex(int32 index);
    int32 getFileTypeIndex() const { return fileTypeIndex; }

    int32 getMode() const { return mode; }
    const String& getTitle() const { return title; }
    FNPath* getStartPath() const { return startPath; }
    // Not owned; null: nobody hears the messages.
    void setListener(CmObject* object) { listener = object; }
    CmObject* getListener() const { return listener; }
    // The window that gets the focus back afterwards (not owned); null: the last active one.
    void setParentWindow(UWindow* window) { parentWindow = window; }
    UWindow* getParentWindow() const { return parentWindow; }
    void setResolveShortcuts(bool on) { resolveShortcuts = on; }
    bool resolvesShortcuts() const { return resolveShortcuts; }

    // The one-call forms; types hold `FFileType` objects (may be null), start may be null. Each
    // answers a new path for the caller, or null when cancelled.
    static FNPath* selectFile(const char16* title, const CmContainer* types, int32 typeIndex, FPath* start,
                              CmObject* listener = nullptr, UWindow* parent = nullptr);
    static FNPath* selectFile(const char16* title, FFileType* type, FPath* start,
                              CmObject* listener = nullptr, UWindow* parent = nullptr);
    // Appends every chosen path to out (which then shares its entries) and answers their number.
    static int32 selectFiles(const char16* title, CmContainer& out, const CmContainer* types, int32 typeIndex,
                             FPath* start, CmObject* listener = nullptr, UWindow* parent = nullptr);
    static FNPath* saveFile(const char16* title, const CmContainer* types, int32 typeIndex, FPath* start,
                            CmObject* listener = nullptr, UWindow* parent = nullptr);
    static FNPath* saveFile(const char16* title, FFileType* type, FPath* start, CmObject* listener = nullptr,
                            UWindow* parent = nullptr);
    // Starts in start, or in the file system's current folder when start is no `FNPath`; the
    // chosen folder counts only when the file system finds it; then the start folder used takes
    // its value. Null file system: the native one.
    static FNPath* selectFolder(FNFileSystem* fileSystem, const char16* title, FPath* start);

    // The type index chosen in the last successful one-call selection (the media import keeps it).
    static int32 getLastFileType();

private:
    // The static family: builds the default-path key, runs, remembers; the first result or null.
    static FNPath* runOneCall(int32 mode, const char16* title, const CmContainer* types, int32 typeIndex,
                              FPath* start, CmObject* listener, UWindow* parent, CmContainer* out);
    // The same with a list of the one type.
    static FNPath* runWithType(int32 mode, const char16* title, FFileType* type, FPath* start,
                               CmObject* listener, UWindow* parent);
    void tell(FMessage& message) const;

    int32 mode;
    String title;
    // Shares its entries.
    CmArray fileTypes;
    int32 fileTypeIndex;
    FNPath* startPath;
    CmObject* listener = nullptr;
    UWindow* parentWindow = nullptr;
    bool resolveShortcuts = true;
    // Owns its entries.
    CmArray results;
};
