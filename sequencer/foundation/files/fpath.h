// The abstract path `FPath`: a folder part ending in "\" and a name, a kind, a hidden flag and an
// embedded file type.
//
// "\" is the only separator inside the program; the full path is always folder + name, and a
// folder is normally held as its parent folder plus its own name in `name`, a root in `folder`
// with an empty name. `FPath` knows no disk: operations that need one answer neutral defaults
// that the native path `FNPath` overrides. Paths are reference-counted value objects used by one
// thread at a time. Plug-ins see a path through its second interface `IPath` (fpathinterface.h).
#pragma once

#include "sequencer/foundation/files/ffiletype.h"

class IPath;

class FPath : public CmObject {
public:
    CMOBJECT_CLASS(FPath, CmObject)

    enum PathKind : int16 { kFile = 0, kFolder = 1, kLink = 2, kFolderVariant = 3 };
    enum Flags : int16 { kHidden = 1 << 0 };

    FPath();
    FPath(const char16* name, const char16* folder, int16 kind);
    // Splits a full path (through `setFullPath`).
    FPath(const char16* fullPath, int16 kind);
    FPath(const FPath& other);
    // A path below parent when that is a folder, a sibling of it when it is a file.
    FPath(const char16* name, const FPath& parent, int16 kind);
    // A path of this program made from another object's path interface: its kind, its full path
    // and its file type record.
    explicit FPath(::IPath& source);
    FPath& operator=(const FPath& other) { return assign(other); }

    // Also answers `IPath` (both of its ids) with a new interface object that holds a reference on
    // this path, so that any path handed to a plug-in can be used through it.
    tresult queryInterface(const TUID& iid, void** obj) override;

    bool isEqual(const CmObject* other) const override;
    int32 compare(const CmObject* other) const override;
    uint32 hash(uint32 size) const override;
    bool load(CmArchive& archive) override;
    bool save(CmArchive& archive) override;
    CmObject* clone() const override;

    virtual void setName(const char16* name);
    virtual const String& getName() const;
    // The name's extension without the dot, matched against the file type when it is set.
    virtual bool getExtension(String& out) const;
    virtual bool getNameWithoutExtension(String& out, bool matchType) const;
    virtual bool makeUniqueName();
    virtual void setFileType(const FFileType& type);
    virtual void appendFileTypeExtension(bool replace);
    virtual void updateFileType(bool inspectContent);
    virtual bool isFile() const;
    virtual bool isFolder() const;
    virtual bool isLink() const;
    virtual bool isFolderVariant() const;
    virtual bool isVisible() const;
    // Descends: the current name becomes part of the folder.
    virtual void append(const char16* name, int16 kind);
    virtual bool goToParent();
    virtual bool isRoot() const;
    virtual bool isAbsolute() const;
    // Lies below folder at a component boundary of the full paths ("\a\bc" is not inside "\a\b"),
    // case folded where both paths ignore it; a path is not inside itself.
    virtual bool isInside(const FPath& folder) const;
    // As isInside, and also true when this path is folder itself.
    bool isInsideOrSame(const FPath& folder) const;
    virtual const String& getFolder() const;
    virtual void setFolder(const char16* folder);
    virtual bool getFullPath(String& out) const;
    virtual void setFullPath(const char16* path, int16 kind);
    virtual bool isCaseSensitive() const;
    virtual bool isRootPath(const char16* text) const;

    FPath& assign(const FPath& other);
    // Fills the type on demand: "Directory" for folders, from the name or content for files.
    const FFileType& getFileType();
    const FFileType& peekFileType() const { return fileType; }
    // Index after the extension's dot, or -1.
    int32 findExtensionStart(bool matchType) const;
    // The path behind an interface pointer, or null; no reference is added.
    static FPath* fromUnknown(FUnknown* unknown);

    int16 getKind() const { return kind; }
    void setKind(int16 newKind) { kind = newKind; }
    int16 getFlags() const { return flags; }
    void setFlags(int16 newFlags) { flags = newFlags; }
    void setHidden(bool hidden) { flags = hidden ? (flags | kHidden) : (flags & ~kHidden); }

    // Case-sensitive order in which "\" sorts before every other character.
    static int32 comparePaths(const ConstString& a, const ConstString& b, bool caseSensitive);

protected:
    // Takes kind, full path (through `setFullPath`) and file type from a path interface.
    void assignFrom(::IPath& source);
    // The test of isInside and isInsideOrSame; orSame lets the full paths be equal.
    bool liesIn(const FPath& folder, bool orSame) const;

    String name;
    FFileType fileType;
    int16 flags = 0;
    int16 kind = kFile;
    String folder;
};
