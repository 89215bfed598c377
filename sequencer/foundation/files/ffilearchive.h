// `FFileArchive` shows the content of one archive file as a file system over a tree of
// `FFileArchiveNode` entries; `FFileArchiveIterator` lists one folder of that tree.
//
// Reading is served from the archive file. Writing never touches it: written, created and linked
// entries take their content from a file outside the archive (in the archive's cache folder, or
// a linked file), and only the concrete format's `save` folds them into a new archive file. The
// class knows no format: `FResourceArchive` reads and writes the resource archive format and
// makes the nodes. Archive paths are `FPath`s whose folder part is the chain of folder names from
// the root ("\skin.xml", "\bitmaps\knob.png"); the root is "\" with an empty name. An archive is
// used from one thread at a time; only the count of open entry handles is atomic.
#pragma once

#include "sequencer/base/containers/cmilinkedlist.h"
#include "sequencer/base/strings/fstring.h"
#include "sequencer/foundation/files/ffilesystem.h"

#include <atomic>

class FConsole;
class FNPath;
class FPath;
class FStream;

class FFileArchiveNode : public CmILink {
public:
    CMOBJECT_CLASS(FFileArchiveNode, CmILink)

    enum NodeFlags : int32 { kNodeDeleted = 1, kNodeOverridden = 2 };

    FFileArchiveNode();
    ~FFileArchiveNode() override;
    FFileArchiveNode(const FFileArchiveNode&) = delete;

    bool isEqual(const CmObject* other) const override;
    int32 compare(const CmObject* other) const override;

    virtual bool isFolder() const = 0;
    virtual void getDisplayName(String& out) const = 0;
    virtual void getName(String& out) const = 0;
    virtual void setName(const ConstString& name) = 0;
    virtual int64 getOffset() const = 0;
    virtual int64 getStoredSize() const = 0;
    virtual int64 getUnpackedSize() const = 0;

    // Takes over the reference of child.
    void addChild(FFileArchiveNode* child);
    FFileArchiveNode* getParent() const { return parent; }
    FFileArchiveNode* getFirstChild() const;
    FFileArchiveNode* getNextSibling() const;
    // Appends the node's path in the archive to out: the names from below root down to this node,
    // each after a backslash.
    void appendArchivePath(const FFileArchiveNode* root, String& out) const;
    const CmILinkedList& getChildren() const { return children; }

    int32 getNodeFlags() const { return nodeFlags; }
    void setNodeFlags(int32 flags) { nodeFlags = flags; }
    bool isDeleted() const { return (nodeFlags & kNodeDeleted) != 0; }
    bool isOverridden() const { return (nodeFlags & kNodeOverridden) != 0; }

    // Not owned by the caller; null when the content is no linked file.
    FNPath* getLinkedFile() const { return linkedFile; }
    // Keeps a reference; null drops the link.
    void setLinkedFile(FNPath* file);

    int32 countFiles(bool countFolders, bool recursive, int64* sizeSum) const;

private:
    FFileArchiveNode* parent = nullptr;
    CmILinkedList children;
    int32 nodeFlags = 0;
    FNPath* linkedFile = nullptr;
};

class FFileArchive : public FFileSystem {
public:
    FOBJECT_TYPE(FFileArchive, FFileSystem)

    enum Options : int32 { kArchivePersistentCache = 1, kArchiveOwnHandles = 2, kArchiveBuffered = 4 };

    explicit FFileArchive(FPath* archivePath);
    explicit FFileArchive(FStream* stream);
    ~FFileArchive() override;
    FFileArchive(const FFileArchive&) = delete;

    // Not used: archives are not copied.
    CmObject* clone() const override { return nullptr; }

    // openStream: an entry of size 0 opened for reading gives an empty memory stream, not null, so
    // that an archive holding an empty file still copies and extracts whole.
    // deleteFile: deletes an overridden entry's cache file; a linked file belongs to its owner
    // outside the archive and only loses its link.
    FFILESYSTEM_FILE_OPS(FDECLARE_OVERRIDE)
    bool move(FPath*, FPath*, bool) override { return false; }
    bool createFolder(FPath*) override { return false; }
    bool setCurrentFolder(FPath*) override { return false; }
    bool getVolumeName(FPath*, String&) override { return false; }
    bool deleteFolder(FPath*, bool) override { return false; }
    bool getFileTimes(FPath* path, int64& modified, int64& created) override;
    int64 getStreamSize(FStream* stream) override;
    int64 getFileSize(FPath* path) override;
    bool makeValidName(String&, char16, bool) override { return true; }
    FFileIterator* newIterator(FPath* folder, int32 flags) override;

    virtual bool pack(FNPath* nativeFolder, int32 options, UProgressNotifier* progress,
                      const FUID* engineClassId);
    virtual bool open();
    virtual bool save(int32 options, FPath* target, UProgressNotifier* progress);
    virtual bool close();
    virtual bool isOpen() const { return stream != nullptr; }
    virtual bool attachFolder(bool createMissing);
    virtual bool extractFile(FPath* archivePath, FPath* nativeFolder, UProgressNotifier* progress);
    // A cancelled extraction answers false and removes what it had written.
    virtual bool extractFolder(FPath* archiveFolder, FPath* nativeFolder, UProgressNotifier* progress);
    virtual bool linkFile(FPath* archivePath, FNPath* outsideFile);
    virtual FFileArchiveNode* newNode(bool isFolder);
    virtual FStream* newSubStream(FFileArchiveNode* node);

    FFileArchiveNode* findNode(FPath* path) const;
    FFileArchiveNode* createNode(FPath* path);
    // Below "~Cache" in the temporary folder, which must be this user's alone; null (so that
    // writing and overriding entries fail) when it is not.
    FNPath* getCacheFolder();
    // A new path (the caller releases it) or null.
    FNPath* getCachePath(FPath* path, FFileArchiveNode* node);
    bool extractAll(FPath* nativeFolder, UProgressNotifier* progress);
    // The tree as text, one line per node in pre-order, indented by a tab per level: a folder as
    // "<name>" ("<root>" for the root), a file as "\"name\" size = n Bytes, offset = n".
    void dumpListing(String& out) const;
    // The same lines, each written to the console.
    void dumpListing(FConsole& console) const;
    void getName(String& out) const;

    // Makes the UI layer's tree (a `GTree`, which this layer cannot see) over a node tree: root as
    // the root entry's data object, tree flags 4. The caller gets the only reference and releases
    // it with `release`. The UI's tree family installs it when the program starts; null before.
    using TreeFactory = CmObject* (*)(FFileArchiveNode* root);
    // Answers the factory it replaces.
    static TreeFactory setTreeFactory(TreeFactory factory);
    static TreeFactory getTreeFactory();
    // The UI tree over the node tree, made on first use and kept until `close` or until the root
    // changes; null without a factory or without a root. Not a new reference.
    CmObject* getTree();

    int32 getOptions() const { return options; }
    void setOptions(int32 newOptions) { options = newOptions; }
    int32 getOpenHandleCount() const { return openHandleCount.load(); }
    void adjustOpenHandles(int32 delta) { openHandleCount.fetch_add(delta); }
    FFileArchiveNode* getRoot() const { return root; }
    FPath* getArchivePath() const { return archivePath; }
    FStream* getStream() const { return stream; }

    // An entry name that may become a file name below a folder: not empty, not "." or "..", no
    // separator and no control character.
    static bool isSafeEntryName(const ConstString& name);

protected:
    // Takes over the reference of newRoot; null releases the tree.
    void setRoot(FFileArchiveNode* newRoot);
    void setStream(FStream* newStream);

private:
    bool extractInto(FFileArchiveNode* folder, FNPath& target, UProgressNotifier* progress,
                     std::atomic<bool>& cancel, int64& done, int64 divisor, bool& cancelled);

    FPath* archivePath = nullptr;
    FStream* stream = nullptr;
    FFileArchiveNode* root = nullptr;
    FNPath* cacheFolder = nullptr;
    // Refers to root's nodes without references: released before root.
    CmObject* tree = nullptr;
    int32 options = 0;
    std::atomic<int32> openHandleCount{0};
};

class FFileArchiveIterator : public FFileIterator {
public:
    FOBJECT_TYPE(FFileArchiveIterator, FFileIterator)

    FFileArchiveIterator(FPath* folder, FFileArchiveNode* folderNode);
    ~FFileArchiveIterator() override;

    CmObject* clone() const override { return new FFileArchiveIterator(folder, folderNode); }
    FPath* current() override;
    FPath* next() override;
    void reset() override;

private:
    FFileArchiveNode* folderNode;
    FFileArchiveNode* position;
    FPath* entry;
};
