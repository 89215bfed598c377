// `GTreeEntry`, one node of a `GTree` (gtree.h): a folder or an item of a browser or of a
// hierarchical list. An entry carries a data object of the model (any `CmObject`) or a name of
// its own, a tree-unique ID, the flags below, and the list of its sub-entries.
//
// Ownership: the tree owns its root, every sub-entry list owns its entries (one reference each)
// and an entry owns its sub-entry list and, with kOwnsObject, one reference on its data object.
// Entries point to their parent without a reference. Whoever moves an entry or keeps a removed
// one adds a reference first. Main thread only.
//
// Stored forms, both read as untrusted data:
// - attributes: "DataObject" (when there is one), "Flags", "Name" (when not empty), "SubEntries"
//   (an object list, when there are sub-entries that are not contents fetched on demand), "ID";
// - binary archive (class version 3): the data object (or none), uint16 flags, int32 count and
//   that many sub-entries, the name record, int32 ID. Version 1 stored the sub-entry list as one
//   "CmIDLinkedList" object, version 2 had no ID.
// The count is checked against the bytes the stream still holds, reading stops at the first
// short read, a sub-entry that fails to read is skipped, and a data object of a class the tree
// being read does not accept (GTree::setDataClasses) fails its entry, which is then left out.
#pragma once

#include "sequencer/base/containers/cmidlinkedlist.h"
#include "sequencer/base/strings/fstring.h"

class GTree;

class GTreeEntry : public CmIDLink {
public:
    CMOBJECT_CLASS(GTreeEntry, CmIDLink)

    // Entry flags; their values are stored.
    enum Flags : uint16 {
        kOwnsObject = 0x0001,      // the entry holds one reference on its data object
        kSorted = 0x0002,          // sub-entries are inserted in sort order
        kMark = 0x0004,            // not used by the tree: a mark of the tree's owner
        kOpen = 0x0008,            // the folder an explorer shows; cleared whenever restored
        kExpanded = 0x0010,        // shown expanded
        kEditable = 0x0020,        // may be renamed, moved and removed (movable)
        kAcceptsDrops = 0x0040,    // may receive moved or dropped entries
        kContentsFetched = 0x0100, // the sub-entries were made on demand
        kExpandable = 0x0200,      // a folder: may have sub-entries
        kWatchesObject = 0x0400,   // registered as dependent of its data object
        kKeepFetched = 0x0800,     // store the sub-entries even when they were made on demand
        kMoved = 0x1000,           // set while one change notification re-sorts the entry
        kRebuilding = 0x2000,      // set while the views hear its contents are rebuilt
        kNewEntryFlags = kEditable | kAcceptsDrops | kExpandable,
    };

    // The keys of the attribute form.
    static constexpr const char8* kDataObjectKey = "DataObject";
    static constexpr const char8* kFlagsKey = "Flags";
    static constexpr const char8* kNameKey = "Name";
    static constexpr const char8* kSubEntriesKey = "SubEntries";
    static constexpr const char8* kIDKey = "ID";

    // The entry the registry makes before a restore: no name, object or parent, flags
    // kNewEntryFlags, ID 0.
    GTreeEntry();
    // A new entry of tree: its flags follow the tree's flags (gtree.h); with GTree::kSharesObjects
    // it adds a reference on object, with GTree::kOwnsObjects it takes over the caller's. A null
    // parent makes it the root of tree.
    GTreeEntry(GTree* tree, const char16* name, GTreeEntry* parent, CmObject* object);
    GTreeEntry(const GTreeEntry&) = delete;
    GTreeEntry& operator=(const GTreeEntry&) = delete;
    ~GTreeEntry() override;

    // The tree of the entry's root; null for an entry that is in no tree.
    GTree* getTree() const;
    GTreeEntry* getParentEntry() const { return parent; }
    // The number of ancestor entries (0 for the root).
    int32 getDepth() const;

    CmObject* getObject() const { return object; }
    // The entry's own name; null when it has a data object.
    const String* getName() const { return object ? nullptr : &name; }
    // The stored name, whether or not there is a data object (what the sort compares).
    const String& getOwnName() const { return name; }
    // Refused (false) for an entry with a data object.
    bool setName(const char16* text);

    int32 getID() const { return id; }
    void setID(int32 value) { id = value; }

    uint16 getFlags() const { return flags; }
    bool hasFlag(uint16 flag) const { return (flags & flag) != 0; }
    void setFlag(uint16 flag, bool state) { flags = state ? uint16(flags | flag) : uint16(flags & ~flag); }
    bool isExpanded() const { return hasFlag(kExpanded); }
    bool isExpandable() const { return hasFlag(kExpandable); }
    bool isEditable() const { return hasFlag(kEditable); }
    bool acceptsDrops() const { return hasFlag(kAcceptsDrops); }
    bool isSorted() const { return hasFlag(kSorted); }
    // Contents made on demand that are not kept when stored.
    bool hasFetchedContents() const { return hasFlag(kContentsFetched) && !hasFlag(kKeepFetched); }

    // Sub-entries present, or the entry is expandable.
    bool hasSubEntries() const { return subEntryCount() > 0 || isExpandable(); }
    int32 subEntryCount() const { return subEntries ? subEntries->count() : 0; }
    GTreeEntry* getFirstSubEntry() const;
    GTreeEntry* getLastSubEntry() const;
    GTreeEntry* getSubEntryAt(int32 index) const;
    // The position among the parent's sub-entries; -1 for the root.
    int32 getIndex() const;
    // Only an entry in a list has siblings: a link a list let go of may still carry the links it
    // had there (a list that releases all its links leaves them as they were).
    GTreeEntry* getNextSibling() const { return getList() ? static_cast<GTreeEntry*>(getNext()) : nullptr; }
    GTreeEntry* getPreviousSibling() const {
        return getList() ? static_cast<GTreeEntry*>(getPrevious()) : nullptr;
    }
    // The direct sub-entry that holds this very object.
    GTreeEntry* findSubEntry(const CmObject* object) const;
    // Counts of sub-entries, of those with a data object and of folders; recursive descends.
    int32 countSubEntries(bool recursive) const;
    int32 countObjects(bool recursive) const;
    int32 countFolders(bool recursive) const;
    bool containsEqualObject(const CmObject* query, bool recursive) const;
    // Whether entry lies below this one (recursive false: is a direct sub-entry).
    bool isAncestorOf(const GTreeEntry* entry, bool recursive) const;

    // A new sub-entry with the next ID of tree at index (0 first, the count last, beyond it
    // fails; -1 at the end or, in a sorted entry, in sort order). Sets the tree's modified flag.
    // Null on failure: the new entry is released then, and with it an object it took over.
    GTreeEntry* addSubEntry(GTree* tree, const char16* name, CmObject* object, int32 index);
    // Places entry (in no list; the list takes over the caller's reference) as addSubEntry does,
    // without touching its flags or the modified flag.
    bool insertSubEntry(GTree* tree, GTreeEntry* entry, int32 index);
    // Takes entry out of this entry's list and releases the list's reference.
    bool removeSubEntry(GTreeEntry* entry);
    // Discards every sub-entry and the contents-fetched flag.
    void removeAllSubEntries();

    // Sorting: the key is the column + 1 the sub-entries are sorted by, negative for descending.
    void setSortKey(int16 key) { sortKey = key; }
    int16 getSortKey() const { return sortKey; }
    int32 getSortColumn() const { return (sortKey < 0 ? -sortKey : sortKey) - 1; }
    void resort(GTree* tree);
    void reverseOrder();
    void reposition(GTree* tree, GTreeEntry* subEntry);

    // Forgets the cached view row of this entry and of its following siblings, and the cached
    // count of every ancestor (a view keeps the count of visible rows below an entry there).
    void invalidateRows();
    int16 getCachedRow() const { return cachedRow; }
    void setCachedRow(int16 row) { cachedRow = row; }

    bool isEqual(const CmObject* other) const override;
    void notify(CmObject* sender, int32 message) override;
    CMOBJECT_DECLARE_STORAGE_OPS
    // Entries share lists and objects; nothing in the program copies them.
    CmObject* clone() const override { return nullptr; }

private:
    friend class GTree;

    void setParent(GTreeEntry* entry, GTree* rootOf);
    bool placeEntry(GTree* tree, GTreeEntry* entry, int32 index);
    void insertSorted(GTree* tree, GTreeEntry* entry);
    bool appendRestored(GTreeEntry* entry);
    bool takeObject(CmObject* restored);
    void watchObject(bool state);
    void dropFetchedContents();

    int32 id = 0;
    CmObject* object = nullptr;
    CmIDLinkedList* subEntries = nullptr;
    GTreeEntry* parent = nullptr;
    // Set on the root only: the tree that owns it.
    GTree* rootOf = nullptr;
    String name;
    int16 cachedRow = -1;
    uint16 flags = kNewEntryFlags;
    int16 sortKey = 0;
};
