// The native path `FNPath`: the path type the whole program passes around for files and folders
// on disk, settings files, modules and the standard folders.
//
// Inside the program "\" is the only separator; the native file system turns a path into
// operating-system text ("/" separators, UTF-8) at its boundary, and the root "\" is "/". Native
// texts are limited to 259 characters. On Linux native paths compare case-sensitively. Paths are
// reference-counted value objects used by one thread at a time.
#pragma once

#include "sequencer/foundation/files/fpath.h"

// Where the four standard folders lie. The application frame installs its own provider at
// start-up; without one the XDG defaults are used (see `FNPath::setStandardFolder`).
class IStandardFolders {
public:
    virtual ~IStandardFolders() = default;
    // The folder's full path in program form (with "\"), without a trailing "\".
    virtual bool getStandardFolder(int32 which, String& out) = 0;
};

class FNPath : public FPath {
public:
    CMOBJECT_CLASS(FNPath, FPath)

    enum StandardFolder : int32 {
        kUserDataFolder = 1,
        kTempFolder = 2,
        kProgramFolder = 3,
        kSystemFolder = 4,
        // The user's documents ($XDG_DOCUMENTS_DIR, else ~/Documents).
        kDocumentsFolder = 5
    };
    // Longest native text plus its terminator.
    static constexpr int32 kMaxNativePath = 260;

    explicit FNPath(int16 kind = kFile);
    FNPath(const char16* fullPath, int16 kind);
    FNPath(const char16* name, int32 standardFolder, int16 kind, const char16* subFolder = nullptr,
           bool create = false);
    // Always below parent, which is taken as a folder.
    FNPath(const char16* name, const FNPath& parent, int16 kind);
    FNPath(const FNPath& other);
    // From another object's path interface (kind, full path and file type, as for `FPath`).
    explicit FNPath(::IPath& source);
    // The path of target relative to the folder base.
    FNPath(const FNPath& base, const FNPath& target);
    FNPath& operator=(const FNPath& other) { return assign(other); }

    bool isEqual(const CmObject* other) const override;
    int32 compare(const CmObject* other) const override;
    // Stored as "Name", "Path" (the folder), "Type" (the kind) and "FileType" (a nested tree, for
    // files); restoring also reads "PathType": any value but 1 means "/" separators.
    CMOBJECT_DECLARE_STORAGE_OPS
    CmObject* clone() const override;

    bool makeUniqueName() override;
    void appendFileTypeExtension(bool replace) override;
    void updateFileType(bool inspectContent) override;
    bool isAbsolute() const override;
    void setFullPath(const char16* path, int16 kind) override;
    bool isCaseSensitive() const override;
    bool isRootPath(const char16* text) const override;

    // Valid file name and folder text; always true.
    virtual bool makeValid(char16 replacement);
    // 0 when the iterator that found the entry reported no size.
    virtual int32 getCachedSize() const;
    // folder + name into a buffer of kMaxNativePath units; empty when it would not fit.
    virtual void getNativePath(char16* buffer) const;
    virtual void parse(const char16* text);

    // Name, kind, file type and folder (not the flags and the cached size).
    FNPath& assign(const FNPath& other);

    bool setStandardFolder(int32 which, const char16* subFolder, bool create);
    // New path (caller releases) of this relative path resolved against base; null when this
    // path is absolute.
    FNPath* resolveAgainst(const FNPath& base) const;
    bool makeAbsolute(const FNPath& base);
    bool makeRelativeTo(const FNPath& base, const FNPath& target);
    bool makeRelative(const FNPath& base);

    void setCachedSize(int32 size) { cachedSize = size; }

    // The group of the defaults pool that keeps remembered folders.
    static constexpr const char8* kDefaultPathGroup = "Default Paths";
    // Remembered folders in the group kDefaultPathGroup of the defaults pool: the full path text
    // under key. Nothing is stored for a null or empty key or while the pool is closed.
    void storeAsDefaultPath(const char8* key) const;
    // Folder and name from the text stored under key; kind and flags stay, the file type is
    // cleared. False, with the path unchanged, when nothing is stored.
    bool restoreDefaultPath(const char8* key);

    static FNPath* fromUnknown(FUnknown* unknown);

    // The provider is not owned; null restores the defaults.
    static void setStandardFolders(IStandardFolders* provider);
    // Where the standard folder lies without a provider (program form, no trailing "\").
    static bool getDefaultStandardFolder(int32 which, String& out);
    // Names of the user data folder (maker folder, then application folder) of the defaults.
    static void setApplicationFolderNames(const char16* maker, const char16* application);

private:
    int32 cachedSize = -1;
};

// The object as a native path, or null; no reference is added.
FNPath* castToFNPath(CmObject* object);
