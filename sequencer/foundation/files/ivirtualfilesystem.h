// `IVirtualFileSystem`, the interface of an archive that a plug-in component of the category
// "VirtualFileSystem" has opened, its folder iterator `IVirtualFileIterator`, and
// `IVirtualFileSystemComponent`, the component interface that opens such archives.
//
// Plug-in components implement them; the program reaches them through `FPluginFileSystem`
// (fremovablefilesystem.h), which the archive manager makes when a "vfs" archive is first
// accessed. Paths are `IPath` interfaces; streams handed out carry one reference for the caller.
// Calls into a component are not serialised by the program.
#pragma once

#include "sequencer/foundation/files/ipath.h"

class IPluxStream;
class IVirtualFileIterator;

// One opened archive: its files, folders and streams.
class IVirtualFileSystem : public FUnknown {
public:
    virtual tresult openRead(IPath* file, int32 mode, IPluxStream** out) = 0;
    virtual tresult exists(IPath* path) = 0;
    virtual tresult getSize(IPath* file, int64* size) = 0;
    virtual IVirtualFileIterator* newIterator(int8 flags, IPath* folder, int8 moreFlags) = 0;
    virtual tresult openWrite(IPath* file, int32 mode, IPluxStream** out) = 0;
    virtual tresult deleteFile(IPath* file) = 0;
    virtual tresult rename(IPath* path, const char16* newName) = 0;
    virtual tresult move(IPath* path, IPath* destination, bool updatePath) = 0;
    virtual tresult createFolder(IPath* folder) = 0;

protected:
    ~IVirtualFileSystem() = default;
};

// The entries of one folder of an opened archive, one at a time.
class IVirtualFileIterator : public FUnknown {
public:
    // Fills out with the next entry; 0 while there is one.
    virtual tresult next(IPath* out) = 0;
    virtual tresult reset() = 0;

protected:
    ~IVirtualFileIterator() = default;
};

// The component itself: its file type, its capabilities, and opening an archive.
class IVirtualFileSystemComponent : public FUnknown {
public:
    // {296329B0-CE4E-4634-B7CF-71B38C1E9FCF}
    static constexpr TUID iid = makeTUID(0x296329B0, 0xCE4E4634, 0xB7CF71B3, 0x8C1E9FCF);

    virtual tresult initialize(FUnknown* hostContext) = 0;
    virtual tresult reserved() = 0;
    virtual tresult getFileType(FileTypeRecord* out) = 0;
    // 0 when the capability ("CanRead", "CanWrite", "CanIterate") is there.
    virtual tresult hasCapability(const char8* name) = 0;
    // The opened archive with one reference, or null.
    virtual IVirtualFileSystem* openArchive(IPluxStream* archiveFile) = 0;

protected:
    ~IVirtualFileSystemComponent() = default;
};
