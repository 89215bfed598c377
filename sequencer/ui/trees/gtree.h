// `GTree`, the generic tree model behind every browser and hierarchical list (the media pool's
// folders and media, device and preset lists, bus and preference trees), and `GContainerTree`,
// the class name under which such trees are also made and restored.
//
// A tree owns its root entry (gtreeentry.h) and numbers its entries with IDs unique in the tree:
// a new entry gets the highest ID handed out + 1. It adds, removes and moves entries, finds them
// by ID or by data object, keeps sub-entries sorted where asked, and stores itself as attributes
// ("Root", the root entry; "Flags", the tree flags without kModified) or in the binary archive
// (the root or none, then int32 flags; class version 1). Restoring needs a root entry; without
// one the tree keeps what it had and answers false.
//
// Stored data objects are made by a class name read from a settings or project file, so the
// tree's owner names the classes its entries carry (setDataClasses, or DataClassScope around
// reading a tree the archive makes). A stored object of any other class is never made (the
// binary archive's class filter and the attribute reader's class test refuse it first) and its
// entry is left out with its sub-entries; a tree whose owner names none reads no data objects.
//
// The questions about the entries' data objects go to the tree's informer (gtreeinformer.h):
// titles, folders, on-demand contents, the data model's side of removals and moves, the sort
// order of entries with objects and the filter of filtered walks. Without an informer, titles
// are the entries' own names, every object may be a folder, removals and moves of the model are
// agreed, and nothing is fetched on demand. Main thread only.
#pragma once

#include "sequencer/base/objects/fobject.h"

#include <vector>

class ConstString;
class CmContainer;
class FObjectFilter;
class GTreeEntry;
class GTreeInformer;
class MetaClass;
class String;

class GTree : public CmObject {
public:
    CMOBJECT_CLASS(GTree, CmObject)

    // Tree flags; their values are stored (all but kModified). The construction bits are copied
    // into each new entry.
    enum Flags : int32 {
        kOwnsObjects = 0x01,    // entries take over the caller's reference to their data object
        kSharesObjects = 0x02,  // entries add a reference of their own to their data object
        kSorted = 0x04,         // new entries are sorted (entry flag kSorted)
        kWatchesObjects = 0x08, // entries watch their data objects
        kStoresFetched = 0x10,  // contents fetched on demand are stored with the tree
        kModified = 0x100,      // the structure changed since the tree was last stored or read
    };

    // The keys of the attribute form.
    static constexpr const char8* kRootKey = "Root";
    static constexpr const char8* kFlagsKey = "Flags";

    // The message a tree's dependents hear when its entries changed.
    static constexpr int32 kChanged = 1;

    // A tree with only a root entry, named rootName (may be null) and carrying rootObject (may
    // be null; held as flags say); last ID 0. The registry's creator passes none, none, 0.
    GTree(const char16* rootName = nullptr, CmObject* rootObject = nullptr, int32 flags = 0);
    GTree(const GTree&) = delete;
    GTree& operator=(const GTree&) = delete;
    ~GTree() override;

    GTreeEntry* getRoot() const { return root; }
    int32 getFlags() const { return flags; }
    int32 getLastID() const { return lastID; }
    void setLastID(int32 id) { lastID = id; }
    // The ID for the next new entry (last ID + 1, which becomes the last ID).
    int32 nextID() { return ++lastID; }

    bool isModified() const { return (flags & kModified) != 0; }
    void setModified(bool state = true) { flags = state ? (flags | kModified) : (flags & ~kModified); }

    // The classes a stored entry's data object may be of (static texts; the type test accepts
    // derived classes). Empty accepts none: such a tree reads no data objects.
    void setDataClasses(std::vector<const char8*> classNames) { dataClasses = std::move(classNames); }
    const std::vector<const char8*>& getDataClasses() const { return dataClasses; }
    bool acceptsDataObject(const CmObject* object) const;
    // The same test on a stored class before anything of it is made.
    bool acceptsDataClass(const MetaClass* metaClass) const;

    // The informer is not held (it holds the tree).
    void setInformer(GTreeInformer* newInformer) { informer = newInformer; }
    GTreeInformer* getInformer() const { return informer; }

    // For an owner that reads its tree as an object of a stored form (the archive makes the
    // tree): the first tree whose reading starts while the scope lives takes these classes.
    class DataClassScope {
    public:
        explicit DataClassScope(std::vector<const char8*> classNames);
        ~DataClassScope();
        DataClassScope(const DataClassScope&) = delete;
        DataClassScope& operator=(const DataClassScope&) = delete;

    private:
        friend class GTree;
        std::vector<const char8*> classes;
        DataClassScope* outer;
        bool taken = false;
    };

    // Replaces the root by a new one carrying object, without a name; last ID 0; modified.
    void setRootObject(CmObject* object);
    // Takes over other's root, last ID and flags (other keeps a bare root of its own); the root
    // is expanded and the dependents hear kChanged later.
    void adopt(GTree* other);

    // A new entry under parent (the root when null) at index (-1: at the end or in sort order).
    // With kOwnsObjects the entry takes over the caller's reference to object, also when adding
    // fails. Null on failure.
    GTreeEntry* addEntry(GTreeEntry* parent, CmObject* object, const char16* name, int32 index);
    // A folder entry: a name and no object.
    GTreeEntry* addEntry(GTreeEntry* parent, const char16* name, int32 index);
    // Inserts an entry that is in no list; the parent's list takes over the caller's reference.
    // An entry whose object the informer says is no folder loses kExpandable first.
    bool insertEntry(GTreeEntry* parent, GTreeEntry* entry, int32 index);
    // One entry (no name, at the end or in sort order) for each of objects, when the informer's
    // insertObjects agrees; needs an informer and a parent with a data object.
    bool addObjects(GTreeEntry* parent, CmContainer& objects);

    // Takes entry out of the tree and releases it. Refused for the root and for an entry of
    // another tree. When entry and its parent carry data objects the informer's removeObjects must
    // agree; otherwise the modified flag is set.
    bool removeEntry(GTreeEntry* entry);
    // All of entries must share one parent entry, none may be the root; else nothing changes.
    bool removeEntries(const std::vector<GTreeEntry*>& entries);
    // The entry holding this very object, or the one whose object is equal (CmObject::isEqual).
    bool removeObject(const CmObject* object);
    bool removeEqualObject(const CmObject* object);
    // Discards every entry below the root; modified.
    void removeAll();

    // Whether entry could go into target: it has a parent entry, is editable, target accepts
    // drops and is neither its parent, the entry itself nor inside the entry; an informer must
    // allow moves and agree to the drop.
    bool canMoveEntry(const GTreeEntry* entry, const GTreeEntry* target) const;
    bool canRemoveEntry(const GTreeEntry* entry, bool asPartOfParent) const;
    // Copying may also go onto the own parent or into the own subtree.
    bool canCopyEntry(const GTreeEntry* entry, const GTreeEntry* target) const;
    bool canDropObject(const GTreeEntry* target, const CmObject* object) const;
    // Moves entry into target at index (-1: at the end or in sort order; beyond the count: at
    // the end). Refused for the root, for an entry of another tree and for a target that is the
    // entry or lies inside it. When the insertion fails the entry goes back to the end of its
    // old parent and the answer is false. Sets the modified flag on success.
    bool moveEntry(GTreeEntry* entry, GTreeEntry* target, int32 index = -1);
    // Moves entries that share one parent entry, none an ancestor of target, in order. With an
    // informer and data objects on parent and target, the informer's moveObjects must agree; a
    // tree that watches its objects then leaves the rebuild to their notices, and contents both
    // fetched on demand are rebuilt by the informer.
    bool moveEntries(const std::vector<GTreeEntry*>& entries, GTreeEntry* target);

    // On-demand contents from the informer (getSubEntries, then getSubObjects) for an expandable
    // entry with a data object; true at once for one fetched already and empty.
    bool fetchContents(GTreeEntry* entry);
    void fetchAll();
    // Discards one entry's contents and fills it again.
    bool refetchContents(GTreeEntry* entry);
    // Every entry with contents fetched loses them, and is collapsed.
    void discardFetchedContents();
    // The informer's collectSelection over all its views; false without an informer.
    bool collectSelectedEntries(CmContainer& result);

    // Lookups in depth-first order from the root (root included); null when none.
    GTreeEntry* findEntryByID(int32 id) const;
    GTreeEntry* findEntryByObject(const CmObject* object) const;
    GTreeEntry* findEntryByEqualObject(const CmObject* object) const;
    GTreeEntry* findParentOfEqualObject(const CmObject* object) const;
    bool containsEqualObject(const CmObject* object) const;
    // Appends every entry the filter accepts, depth first; true when any.
    bool collectEntries(FObjectFilter& filter, std::vector<GTreeEntry*>& result) const;

    // Counting and indexing in iteration order from the root (gtreeiterator.h flags); -1 or
    // null when absent.
    int32 countEntries(int32 iterationFlags) const;
    GTreeEntry* getEntryAt(int32 index, int32 iterationFlags) const;
    CmObject* getObjectAt(int32 index, int32 iterationFlags) const;
    int32 getIndexOfEntry(const GTreeEntry* entry, int32 iterationFlags) const;
    int32 getIndexOfObject(const CmObject* object, int32 iterationFlags) const;

    // Expanding needs sub-entries (fetched when there are none yet): an entry that still has
    // none stays collapsed and the answer is false. Collapsing the whole tree leaves the root
    // expanded. Opening fetches the contents.
    bool setExpanded(GTreeEntry* entry, bool expanded);
    void setAllExpanded(bool expanded);
    bool setOpen(GTreeEntry* entry, bool open);
    // Whether entry has sub-entries (foldersOnly: an expandable one). For an entry without any
    // yet the informer's hasSubObjects answers first; when it does not know, the contents are
    // fetched and counted.
    virtual bool hasChildren(GTreeEntry* entry, bool foldersOnly);

    // The sort order of two sub-entries of one parent: negative when a goes first.
    int32 compareEntries(const GTreeEntry* a, const GTreeEntry* b) const;
    // Gives every entry the root's sort key and re-sorts every entry's sub-entries.
    void sortAll();
    void invalidateRows();

    // The entry's own name when it has no data object; otherwise the informer's title (none
    // without an informer). The text stays the name's or the object's.
    const char16* getEntryTitle(const GTreeEntry* entry) const;
    // The titles from below stopAt (null: from the root) down to entry, joined by separator;
    // false when an entry on the way has no title.
    bool getPath(const GTreeEntry* entry, String& result, char16 separator,
                 const GTreeEntry* stopAt = nullptr) const;
    // The entry a path of titles names (case-sensitive): from the root's title, or below start.
    // Each level's contents are fetched first unless noFetch. Null for an empty path or when a
    // title does not match.
    GTreeEntry* findEntryByPath(const ConstString& path, char16 separator, GTreeEntry* start = nullptr,
                                bool noFetch = false);

    // Last ID = the highest ID in the tree.
    void updateLastID();
    // Numbers the root's direct sub-entries from 1 (keepTopLevel: they keep their IDs and the
    // count goes on from the highest), then every subtree in order below them.
    void renumberIDs(bool keepTopLevel);

    CMOBJECT_DECLARE_STORAGE_OPS
    // The tree whose stored form is being read (its entries type-test their objects against its
    // classes), or null.
    static const GTree* readingTree();
    // A tree is never copied.
    CmObject* clone() const override { return nullptr; }

private:
    bool takeRoot(GTreeEntry* restored);
    // Takes the classes of a scope no tree took yet.
    void takeScopedDataClasses();
    void renumberBelow(GTreeEntry* entry);

    int32 flags = 0;
    int32 lastID = 0;
    GTreeEntry* root = nullptr;
    GTreeInformer* informer = nullptr;
    std::vector<const char8*> dataClasses;
};

// The class name under which trees are made and restored from archives; behaves as `GTree`.
class GContainerTree : public GTree {
public:
    CMOBJECT_CLASS(GContainerTree, GTree)

    GContainerTree() = default;
};
