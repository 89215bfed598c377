// The plain interfaces through which plug-in modules reach paths: `IPath`, the record
// `FileTypeRecord`, the folder iterator `IFolderIterator`, and the objects of this program that
// implement them (`FPathInterface` over an `FPath`, `FFolderIteratorObject`).
//
// Plug-in modules do not link against the program's classes; they get these interfaces by id.
// Every object handed out is reference counted and owned by the receiver, who releases it. Every
// path answers `IPath` from its own `queryInterface` with a new `FPathInterface`. The
// interface object of a path holds a reference on its path and answers the object query of
// `FObject` with the path, so `FPath::fromUnknown` finds the path behind it. Texts are copied
// into caller buffers of `kPathBufferSize` characters at most. One thread uses a path at a time.
#pragma once

#include "sequencer/base/objects/fobject.h"

#include <atomic>

class FFileIterator;
class FFileType;
class FPath;

// A file type as it crosses to plug-in code (76 bytes, little-endian, texts in the ANSI page).
struct FileTypeRecord {
    int32 typeCode;
    char8 extension[8];
    char8 description[64];
};
static_assert(sizeof(FileTypeRecord) == 76);

// Copies the type code, widens the extension (lower-cased) and the description; the other
// fields of the type are emptied. Texts are read up to their field's end at most.
void fileTypeFromRecord(FFileType& type, const FileTypeRecord& record);
// Writes the code and the narrowed extension and description, each cut to its field.
void fileTypeToRecord(const FFileType& type, FileTypeRecord& record);

// The largest text, terminator included, that the copying operations write.
inline constexpr int32 kPathBufferSize = 260;

class IPath : public FUnknown {
public:
    // {0AF38EA1-40F2-4B14-965B-F97CA4FF94D1}
    static constexpr TUID iid = makeTUID(0x0AF38EA1, 0x40F24B14, 0x965BF97C, 0xA4FF94D1);
    // {ABB7F02D-FB4C-40CC-818F-7450366BE173}
    static constexpr TUID kAlternativeIid = makeTUID(0xABB7F02D, 0xFB4C40CC, 0x818F7450, 0x366BE173);
    // Class id: a copy of the user data folder, handed out as its `IPath`.
    // {D4AD0E4B-4779-4433-B867-CFBC43DD79C4}
    static constexpr TUID kUserDataFolderCid = makeTUID(0xD4AD0E4B, 0x47794433, 0xB867CFBC, 0x43DD79C4);

    virtual tresult getFullPath(char16* buffer) = 0;
    // Kinds 1, 2 and 3 stay, others become 0; a native path reads a negative kind from the disk.
    virtual tresult setFullPath(const char16* path, int32 kind) = 0;
    virtual tresult setName(const char16* name) = 0;
    virtual tresult getName(char16* buffer) = 0;
    virtual tresult getFolder(char16* buffer) = 0;
    // 0 for a file, 1 for folders, 2 for a link.
    virtual tresult getKind(int32* out) = 0;
    virtual tresult append(const char16* name, int32 kind) = 0;
    virtual tresult goToParent() = 0;
    virtual tresult getFileType(FileTypeRecord* out) = 0;
    virtual tresult setFileType(const FileTypeRecord* type) = 0;
    virtual tresult makeUniqueName() = 0;
    virtual tresult clone(IPath** out) = 0;
    virtual tresult appendFileTypeExtension(bool replace) = 0;
    // 1 when there is no extension or it has 32 characters or more.
    virtual tresult getExtension(char16* buffer) = 0;
    virtual tresult getNameWithoutExtension(char16* buffer) = 0;

protected:
    ~IPath() = default;
};

class FPathInterface : public IPath {
public:
    // Holds a reference on path.
    explicit FPathInterface(FPath* path);
    FPathInterface(const FPathInterface&) = delete;
    FPathInterface& operator=(const FPathInterface&) = delete;

    // A new interface (one reference) for the path, or null for no path.
    static IPath* make(FPath* path);
    // The same, taking over the caller's reference on the path.
    static IPath* adopt(FPath* path);
    // The path behind an interface of this program, or null; no reference is added.
    static FPath* toPath(FUnknown* unknown);

    tresult queryInterface(const TUID& iid, void** obj) override;
    uint32 addRef() override;
    uint32 release() override;

    tresult getFullPath(char16* buffer) override;
    tresult setFullPath(const char16* path, int32 kind) override;
    tresult setName(const char16* name) override;
    tresult getName(char16* buffer) override;
    tresult getFolder(char16* buffer) override;
    tresult getKind(int32* out) override;
    tresult append(const char16* name, int32 kind) override;
    tresult goToParent() override;
    tresult getFileType(FileTypeRecord* out) override;
    tresult setFileType(const FileTypeRecord* type) override;
    tresult makeUniqueName() override;
    tresult clone(IPath** out) override;
    tresult appendFileTypeExtension(bool replace) override;
    tresult getExtension(char16* buffer) override;
    tresult getNameWithoutExtension(char16* buffer) override;

    FPath* getPath() const { return path; }

private:
    virtual ~FPathInterface();

    FPath* path;
    std::atomic<int32> refCount{1};
};

class IFolderIterator : public FUnknown {
public:
    // {0E02C7B9-ED1D-4612-AEFC-DB68382D04ED}
    static constexpr TUID iid = makeTUID(0x0E02C7B9, 0xED1D4612, 0xAEFCDB68, 0x382D04ED);

    // Drops a previous listing and lists the folder through the native file system.
    virtual tresult open(IPath* folder, bool flags) = 0;
    // The next entry as a new interface the caller releases, or null at the end.
    virtual IPath* next() = 0;
    virtual tresult reset() = 0;

protected:
    ~IFolderIterator() = default;
};

class FFolderIteratorObject : public FObject, public IFolderIterator {
public:
    FOBJECT_TYPE(FFolderIteratorObject, FObject)

    FFolderIteratorObject() = default;
    ~FFolderIteratorObject() override;
    FFolderIteratorObject(const FFolderIteratorObject&) = delete;
    FFolderIteratorObject& operator=(const FFolderIteratorObject&) = delete;

    tresult queryInterface(const TUID& iid, void** obj) override;
    uint32 addRef() override { return FObject::addRef(); }
    uint32 release() override { return FObject::release(); }

    tresult open(IPath* folder, bool flags) override;
    IPath* next() override;
    tresult reset() override;

private:
    FFileIterator* iterator = nullptr;
};
