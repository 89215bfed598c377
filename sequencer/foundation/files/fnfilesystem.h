// The native file system `FNFileSystem`: the one process-wide implementation of `FFileSystem`
// over the operating system's files (POSIX calls on Linux), with folder listing, volumes and the
// error mapping of the program.
//
// A path becomes operating-system text at this boundary only: "\" turns into "/", the text
// becomes UTF-8, and the root "\" is "/". Errors are kept as the Windows error numbers the program
// knows (`mapErrno`) and turned into the program's file error codes by `mapWin32Error`. The object
// has no lock of its own: every operation works on its arguments and the operating system, so
// any thread may call it. The volume listener list belongs to the main thread.
//
// Paths of mounted archives ("pluxsound:\\...", "vfs:\\..." and the other archive protocols) never
// reach the disk: the operations that serve them hand them to the archive manager, every other
// operation fails for them. Shell actions and file selection are `FShellActions`, offered here
// too; plug-ins reach the object through `IFileSystem`.
#pragma once

#include "sequencer/foundation/files/ffilesystem.h"

#include <string>
#include <string_view>

class CmContainer;
class CmLinkedList;
class FFileType;
class FNPath;
class FVolumeWatcher;
class ConstString;

// The program's file error codes.
enum FileError : int32 {
    kFileErrorOk = 0,
    kFileErrorUnexpected = -2000,
    kFileErrorReadWrite = -2001,
    kFileErrorNotFound = -2002,
    kFileErrorNameTooLong = -2003,
    kFileErrorDiskFull = -2004,
    kFileErrorReadOnly = -2005,
    kFileErrorNotAllowed = -2006,
};

// Volume kinds (a bit set).
enum VolumeKind : int32 {
    kVolumeUnknown = 0,
    kVolumeHardDisk = 2,
    kVolumeRemovable = 4,
    kVolumeCompactDisc = 8,
    kVolumeRamDisk = 16,
    kVolumeNetwork = 32,
    kVolumeManaged = 64,
    kAllVolumes = 126,
};
// Query value of `listVolumes` that selects only volumes of kind 0.
inline constexpr int32 kListUnknownVolumes = static_cast<int32>(0x80000000);

class FNFileSystem : public FFileSystem {
public:
    FOBJECT_TYPE(FNFileSystem, FFileSystem)

    // Windows error numbers the program distinguishes.
    enum : int32 {
        kWinFileNotFound = 2,
        kWinPathNotFound = 3,
        kWinAccessDenied = 5,
        kWinWriteFault = 29,
        kWinReadFault = 30,
        kWinGeneralFailure = 31,
        kWinSharingViolation = 32,
        kWinFileExists = 80,
        kWinDiskFull = 112,
        kWinInvalidName = 123,
        kWinDirNotEmpty = 145,
        kWinFileTooLarge = 223,
        kWinFileReadOnly = 6009,
        // Any other errno e is kept as kWinErrnoBase | e, so that its text can still be given.
        kWinErrnoBase = 0x20000000,
    };
    // What the failed call was doing; it chooses among the Windows numbers for EIO.
    enum IoDirection { kIoOther = 0, kIoRead = 1, kIoWrite = 2 };

    static FNFileSystem* instance();
    // The last folder the user chose, kept in the defaults pool under "Global Default" across
    // runs; owned by the file system, used on the main thread.
    FNPath* getGlobalDefaultPath() const { return globalDefaultPath; }

    uint32 addRef() override { return 1; }
    uint32 release() override { return 1; }
    // Also answers the ids of `IFileSystem` with the plug-in interface of this file system.
    tresult queryInterface(const TUID& iid, void** obj) override;

    FFILESYSTEM_FILE_OPS(FDECLARE_OVERRIDE)
    // The last step of a save written beside its file: brings source's data to the disk and moves
    // it over target in one step, so target is either the old file or the whole new one. Unlike
    // `rename`, an existing target is replaced. False leaves both files as they were.
    bool replaceFile(FPath* source, FPath* target);
    FFILESYSTEM_FOLDER_OPS(FDECLARE_OVERRIDE)
    // Archive paths ask the archive's file system; every other path is not locked.
    bool isVolumeLocked(FPath* path) override;
    bool makeValidName(String& name, char16 replacement, bool trim) override;
    FFileIterator* newIterator(FPath* folder, int32 flags) override;

    virtual bool mirrorFolders(FPath* source, FPath* target);
    virtual void copyFolder(FPath* source, FPath* target, int32 depth);
    // True when the folder ends up without entries.
    virtual bool removeEmptyFolders(FPath* folder);
    virtual bool isFolderEmpty(FPath* folder);
    // The freedesktop.org trash of the user's home.
    virtual bool moveToRecycleBin(FPath* path);
    // Gives the path the type's extension and renames the file; false when the rename fails.
    virtual bool changeFileType(FPath* path, const FFileType& type);
    virtual bool folderExists(FPath* path);
    // A folder that is this user's alone, for files kept in a shared place such as the temporary
    // folder: a real folder (no link) owned by the effective user, made with mode 0700 or cut back
    // to it. False when such a folder cannot be had, so that nothing is written into a folder
    // another user controls.
    bool createPrivateFolder(FPath* folder);
    // Creates a new file for reading and writing, mode 0600, that must not exist yet and must not
    // be a link (O_EXCL | O_NOFOLLOW): a name another user planted is never written through.
    FStream* createExclusiveStream(FPath* path, int32* error);
    // `folderExists` for a folder path, `fileExists` for any other.
    bool exists(FPath* path);
    virtual bool findRecursive(const char16* name, FPath* folder, CmContainer& results);
    virtual bool matchCase(FPath* path);
    // largestUnit: 0 any, 1 bytes, 2 KB, 3 MB, 4 GB.
    virtual bool formatSize(FPath* path, String& out, int32 largestUnit);
    // The messages of a removable or CD volume that was mounted or unmounted, and the key of
    // its root folder in them.
    static constexpr const char8* kVolumeMountMessage = "VolMount";
    static constexpr const char8* kVolumeUnmountMessage = "VolUnmount";
    static constexpr const char8* kRootPathKey = "kRootPath";
    // The first listener starts the volume watcher, the last one to go stops it.
    virtual void addVolumeListener(FObject* listener);
    virtual bool removeVolumeListener(FObject* listener);
    // Posts every listener its own "VolMount" or "VolUnmount" message with the root in
    // "kRootPath" (owned by the message); false, sending nothing, for any other id or no root.
    // Main thread only.
    bool sendVolumeMessage(const char8* id, FPath* root);
    // The watcher that reports media changes; null while no listener is registered.
    FVolumeWatcher* getVolumeWatcher() const { return volumeWatcher; }
    // Adds new folder paths (owned by the list) of the mounted volumes of those kinds.
    virtual bool listVolumes(CmContainer& list, int32 kinds);
    virtual int32 getVolumeKind(FPath* path);
    virtual const char16* getVolumeKindText(int32 kind);
    // The mount point of the path's volume; the caller releases it.
    virtual FNPath* getRoot(FPath* path);
    virtual bool getFreeSpace(FPath* path, uint64* freeBytes, uint64* totalBytes);
    virtual bool isWritable(FPath* path);
    // True only when the write permission was changed.
    virtual bool setWritable(FPath* path, bool writable);
    // A name beginning with "." is hidden; a missing path is not.
    virtual bool isHidden(FPath* path);
    // The stream of a URL ("file", "http" and "https" only) through its handler, with a reference
    // for the caller, who hands it back through `closeStream`; null for other paths and schemes.
    virtual FStream* openUrlStream(FPath* url);
    // Whether this file system opens URLs: true.
    virtual bool hasUrlStreams();
    virtual bool isAbsolutePath(FPath* path);
    virtual bool isRootPath(const char16* text);
    virtual bool isOutsideContainer(FPath* path);
    // 1 written or created, 2 deleted, 4 renamed; does nothing here.
    virtual void notifyChange(int32 what, FPath* path, FPath* previous);

    // Shell actions and file selection (`FShellActions`); main thread only. Paths handed out carry
    // a reference for the caller.
    void revealInShell(FPath* path);
    bool openWith(const char16* program, FPath* path);
    bool shellOpen(const char16* item);
    bool resolveShellLink(FPath* path);
    FNPath* selectFileToOpen(const char16* title, FFileType* type, FPath* start);
    int32 selectFiles(const char16* title, CmContainer& results, const CmContainer* types, int16 initialType,
                      FPath* start, FObject* setting1 = nullptr, FObject* setting2 = nullptr);
    FNPath* selectFileToSave(const char16* title, const CmContainer* types, int16 initialType, FPath* start,
                             FObject* setting1 = nullptr, FObject* setting2 = nullptr);
    FNPath* selectFileToSave(const char16* title, FFileType* type, FPath* start);
    FNPath* selectFolder(const char16* title, FPath* start);
    bool defaultPathKey(const CmContainer* types, int16 index, String& key, FNPath*& start);

    void resolveKind(FPath* path);
    bool makeValidFolderPath(String& folder, char16 replacement);
    bool isFat32(FPath* path);
    uint32 getVolumeSerial(FPath* path);

    // The operating-system text of a native path ("/" separators, UTF-8), or of a "file" URL that
    // names an absolute local path (`FUrl::getLocalFilePath`); false for paths that are not
    // native, name an archive, or whose text is empty or too long.
    static bool toNativePath(const FPath* path, std::string& out);
    // The program form ("\" separators, UTF-16) of an operating-system text.
    static String fromNativePath(const char8* text);
    // Decodes the "%XX" escapes of URL text into bytes; an escaped zero byte is decoded like any
    // other. A "%" without two hex digits is kept as it is, or fails the call when strict.
    static bool percentDecode(std::string_view text, std::string& out, bool strict);
    static int32 mapErrno(int errorNumber, IoDirection direction = kIoOther);
    static int32 mapWin32Error(int32 windowsError);
    static void formatSystemError(int32 windowsError, String& out);

private:
    FNFileSystem();
    ~FNFileSystem() override;

    FStream* openFile(FPath* path, int32 flags, bool create, int32* error);
    bool existsNative(FPath* path, bool wantFolder);

    CmLinkedList* volumeListeners = nullptr;
    FVolumeWatcher* volumeWatcher = nullptr;
    FNPath* globalDefaultPath = nullptr;
};
