// `IFileSystem`, the plain interface through which plug-in modules and the crash-dump module use
// the native file system, and `FFileSystemInterface`, the one object that offers it.
//
// Path arguments are `IPath` interfaces of native paths of this program; anything else answers
// kInvalidArgument. Unless stated, 0 means success and 1 failure. Paths, streams, strings and
// lists handed out belong to the receiver, who releases them (streams go back through
// `closeStream`). The object lives for the whole process and its reference count is inert; any
// thread may call it, with the rules of the native file system and paths (one path or stream used
// by one thread at a time). The selection operations run the UI's selector: main thread only.
#pragma once

#include "sequencer/foundation/files/ipath.h"

class IPluxStream;

class IFileSystem : public FUnknown {
public:
    // {D42DB561-B599-449C-B01C-8D1C0BD679D8}; also the class id that hands out the interface.
    static constexpr TUID iid = makeTUID(0xD42DB561, 0xB599449C, 0xB01C8D1C, 0x0BD679D8);
    // {3A494FD7-9DF2-4690-BC74-E831275E357D}
    static constexpr TUID kSecondIid = makeTUID(0x3A494FD7, 0x9DF24690, 0xBC74E831, 0x275E357D);
    // {4C6109D0-2388-4B2D-994C-2303A915EA15}
    static constexpr TUID kThirdIid = makeTUID(0x4C6109D0, 0x23884B2D, 0x994C2303, 0xA915EA15);

    // Flags of selectFiles.
    enum SelectFlags : int32 { kSelectOne = 2, kSelectSave = 4 };

    virtual tresult createStream(IPath* path, int32 flags, IPluxStream** out) = 0;
    virtual tresult openStream(IPath* path, int32 flags, IPluxStream** out) = 0;
    virtual tresult closeStream(IPluxStream* stream) = 0;
    // A folder is deleted with its content.
    virtual tresult remove(IPath* path) = 0;
    virtual tresult fileExists(IPath* path, bool* out) = 0;
    virtual tresult rename(IPath* path, const char16* newName) = 0;
    virtual tresult move(IPath* path, IPath* destination, bool updatePath) = 0;
    // Made valid in place ("_" for invalid characters, blanks trimmed); always 0.
    virtual tresult makeValidName(char16* name) = 0;
    // A "file:" URL gives its decoded file part, any other text is a native path; always 0.
    virtual tresult createPath(const char16* text, IPath** out) = 0;
    virtual tresult selectFile(bool save, const char16* title, FileTypeRecord* type, IPath** out) = 0;
    virtual tresult folderExists(IPath* path) = 0;
    virtual tresult createFolder(IPath* path) = 0;
    virtual tresult getVolumeSerial(IPath* path, int32* out) = 0;
    virtual tresult selectFolder(const char16* title, IPath* start, IPath** out) = 0;
    // which 0: creation, 1: last write; dateTime must be a "CmTime".
    virtual tresult getFileTime(IPath* path, int32 which, FUnknown* dateTime) = 0;
    virtual tresult selectFiles(const char16* title, FileTypeRecord* types, int32 typeCount,
                                int32 initialType, IPath* start, int32 flags, FUnknown** out) = 0;
    // Bit 0 hidden, bit 1 not writable; 1 when nothing exists there.
    virtual tresult getAttributes(IPath* path, int32* out) = 0;
    virtual tresult getMimeType(IPath* path, FUnknown** out) = 0;
    virtual tresult getUniformTypeId(IPath* path, FUnknown** out) = 0;

protected:
    ~IFileSystem() = default;
};

class FFileSystemInterface : public IFileSystem {
public:
    static FFileSystemInterface& instance();

    tresult queryInterface(const TUID& iid, void** obj) override;
    uint32 addRef() override { return 1; }
    uint32 release() override { return 1; }

    tresult createStream(IPath* path, int32 flags, IPluxStream** out) override;
    tresult openStream(IPath* path, int32 flags, IPluxStream** out) override;
    tresult closeStream(IPluxStream* stream) override;
    tresult remove(IPath* path) override;
    tresult fileExists(IPath* path, bool* out) override;
    tresult rename(IPath* path, const char16* newName) override;
    tresult move(IPath* path, IPath* destination, bool updatePath) override;
    tresult makeValidName(char16* name) override;
    tresult createPath(const char16* text, IPath** out) override;
    tresult selectFile(bool save, const char16* title, FileTypeRecord* type, IPath** out) override;
    tresult folderExists(IPath* path) override;
    tresult createFolder(IPath* path) override;
    tresult getVolumeSerial(IPath* path, int32* out) override;
    tresult selectFolder(const char16* title, IPath* start, IPath** out) override;
    tresult getFileTime(IPath* path, int32 which, FUnknown* dateTime) override;
    tresult selectFiles(const char16* title, FileTypeRecord* types, int32 typeCount, int32 initialType,
                        IPath* start, int32 flags, FUnknown** out) override;
    tresult getAttributes(IPath* path, int32* out) override;
    tresult getMimeType(IPath* path, FUnknown** out) override;
    tresult getUniformTypeId(IPath* path, FUnknown** out) override;

private:
    FFileSystemInterface() = default;
    ~FFileSystemInterface() = default;
};
