// The objects of this program behind the plain path interfaces of ipath.h: `FPathInterface`, the
// `IPath` of an `FPath`, and `FFolderIteratorObject`, the `IFolderIterator` over the native file
// system; and the conversions between `FFileType` and `FileTypeRecord`.
//
// Every object handed out is reference counted and owned by the receiver, who releases it. Every
// path answers `IPath` from its own `queryInterface` with a new `FPathInterface`. The
// interface object of a path holds a reference on its path and answers the object query of
// `FObject` with the path, so `FPath::fromUnknown` finds the path behind it. Texts are copied
// into caller buffers of `kPathBufferSize` characters at most. One thread uses a path at a time.
#pragma once

#include "sequencer/base/objects/fobject.h"
#include "sequencer/foundation/files/ipath.h"

#include <atomic>

class FFileIterator;
class FFileType;
class FPath;

// Copies the type code, widens the extension (lower-cased) and the description; the other
// fields of the type are emptied. Texts are read up to their field's end at most.
void fileTypeFromRecord(FFileType& type, const FileTypeRecord& record);
// Writes the code and the narrowed extension and description, each cut to its field.
void fileTypeToRecord(const FFileType& type, FileTypeRecord& record);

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
