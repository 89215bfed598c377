// The plain interfaces through which plug-in modules reach paths: `IPath`, one path with its
// name, folder, kind and file type; the record `FileTypeRecord`, a file type as it crosses to
// plug-in code; and `IFolderIterator`, the entries of one folder.
//
// Plug-in modules do not link against the program's classes; they get these interfaces by id.
// Every object handed out is reference counted and owned by the receiver, who releases it. Texts
// are copied into caller buffers of `kPathBufferSize` characters at most. The program's own
// implementations are in fpathinterface.h.
#pragma once

#include "sequencer/base/objects/fobject.h"

// A file type as it crosses to plug-in code (76 bytes, little-endian, texts in the ANSI page).
struct FileTypeRecord {
    int32 typeCode;
    char8 extension[8];
    char8 description[64];
};
static_assert(sizeof(FileTypeRecord) == 76);

// The largest text, terminator included, that the copying operations write.
inline constexpr int32 kPathBufferSize = 260;

// One path of the program, as plug-in code sees it.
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

// Lists one folder of the native file system.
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
