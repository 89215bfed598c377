// `FAttributes`, the attribute tree: the currency of persistence. A persistent object fills one
// with named, typed values in `storeAttributes` and reads its state back in `restoreAttributes`;
// the tree is then written as XML, in binary form inside an object archive, as a settings file, or
// kept in memory as a snapshot or copy.
//
// A tree is a list of entries in the order they were added, each a name and one value cell
// (fattributevalue.h): integers, floats, texts, objects, lists (fattrlist.h), binary blocks and
// nested trees. Lookups find the first entry with a name. The tree owns its entries; what an
// entry does with its value follows the cell's flags. List cursors are state of the tree. No
// lock: a tree belongs to the thread that uses it.
#pragma once

#include "sequencer/foundation/attributes/iattributestore.h"

class CmArray;
class CmContainer;
class CmOrderedArray;
class ConstString;
class FAttrList;
class FStringIDAttribute;
class FXmlInstance;
class String;
struct FTaggedValue;

class FAttributes : public CmObject, public IAttributeStore2 {
public:
    CMOBJECT_CLASS(FAttributes, CmObject)

    // The key under which an owner keeps its additional attribute list as one nested tree.
    static constexpr const char8* kAdditionalAttributesKey = "Additional Attributes";

    FAttributes() = default;
    // A tree of its own holding a clone of every entry without the not-copied mark.
    FAttributes(const FAttributes& other);
    FAttributes& operator=(const FAttributes&) = delete;
    ~FAttributes() override;

    tresult queryInterface(const TUID& iid, void** obj) override;
    uint32 addRef() override { return FObject::addRef(); }
    uint32 release() override { return FObject::release(); }

    // The binary form inside an object archive.
    bool load(CmArchive& archive) override;
    bool save(CmArchive& archive) override;
    // Both make the two trees share one entry list.
    bool storeAttributes(FAttributes& target) override;
    bool restoreAttributes(FAttributes& source) override;
    CmObject* clone() const override { return new FAttributes(*this); }

    // Setting values. flags are the creation flags of `FAttributeValue`.
    bool setInt(const char8* name, int64 value, int32 flags = 0);
    bool setFloat(const char8* name, double value, int32 flags = 0);
    bool setString(const char8* name, const ConstString& text, bool copy = true, int32 flags = 0);
    // A null text removes the entry and answers false.
    bool setString(const char8* name, const char16* text, bool copy = true, int32 flags = 0);
    bool setString8(const char8* name, const char8* text, bool copy = true, int32 flags = 0);
    // owned: the entry takes over the caller's reference; else a weak pointer. Null removes.
    bool setObject(const char8* name, CmObject* object, bool owned, int32 flags = 0);
    bool setObjectIfNotNull(const char8* name, CmObject* object, bool owned, int32 flags = 0);
    bool setBinary(const char8* name, const void* data, uint32 size, bool copy, int32 flags = 0);
    bool storeObject(const char8* name, CmObject* object);
    bool addToIntList(const char8* name, int64 value);
    bool addToFloatList(const char8* name, double value);
    bool addToStringList(const char8* name, const char16* text, bool copy);
    bool addToStringList(const char8* name, const char8* text);
    bool addToObjectList(const char8* name, CmObject* object, bool owned);
    // The list takes over the caller's reference to tree.
    bool addToSubList(const char8* name, FAttributes* tree);
    bool storeObjectToSubList(const char8* name, CmObject* object, bool convert);

    // Reading values.
    bool getInt(const char8* name, int64& out) const;
    bool getInt(const char8* name, int32& out) const;
    bool getInt(const char8* name, uint32& out) const;
    bool getInt(const char8* name, int16& out) const;
    bool getInt(const char8* name, uint16& out) const;
    bool getInt(const char8* name, int8& out) const;
    bool getInt(const char8* name, uint8& out) const;
    bool getBool(const char8* name, bool& out) const;
    int64 getIntValue(const char8* name) const;
    bool getFloat(const char8* name, double& out) const;
    bool getFloat(const char8* name, float& out) const;
    double getFloatValue(const char8* name) const;
    bool getString(const char8* name, String& out) const;
    const char16* getString(const char8* name);
    const char8* getString8(const char8* name);
    // Retained for the caller; an instance wrapper is replaced by its object (made on demand).
    CmObject* getObject(const char8* name, const char8* className = nullptr);
    // Not retained.
    FAttributes* getAttributes(const char8* name) const;
    FAttributes* getObjectAttributes(const char8* name) const;
    bool restoreObject(const char8* name, CmObject* target);
    bool getNextFromIntList(const char8* name, int64& out);
    bool getNextFromIntList(const char8* name, int32& out);
    bool getNextFromIntList(const char8* name, int16& out);
    bool getNextFromFloatList(const char8* name, double& out);
    bool getNextFromStringList(const char8* name, String& out);
    // Retained for the caller; null at the end of the list or for an item of another class.
    CmObject* getNextFromObjectList(const char8* name, const char8* className = nullptr);
    FAttributes* getNextFromSubList(const char8* name);
    bool restoreNextFromSubList(const char8* name, CmObject* target);
    FAttributes* getInstanceAttributes(const char8* name, const char8* className);
    int32 getListCount(const char8* name) const;
    bool rewindList(const char8* name);
    void rewindLists();
    bool getBinary(const char8* name, void* dest, uint32 size) const;
    const void* getBinaryData(const char8* name) const;
    uint32 getBinarySize(const char8* id) override;
    bool contains(const char8* name) const;
    bool remove(const char8* name);
    bool removeAll();

    // The nested tree of a '|'-separated path, depth first; not retained.
    FAttributes* findAttributes(const char8* path);
    bool findValue(const char8* path, FTaggedValue& out);

    // An attribute list member of another class as one nested tree, and back. byName false: a
    // by-id list, whose ids become four-character keys or "IntID:<id>"; true: a sorted by-name
    // list. Storing skips cells marked not stored and pointer cells, and the tree borrows texts
    // and objects from the list; restoring copies them back (onlyMissing keeps what the list has).
    bool storeAdditionalAttributes(CmOrderedArray* const* idList,
                                   const char8* name = kAdditionalAttributesKey, bool byName = false);
    bool restoreAdditionalAttributes(CmOrderedArray** list, const char8* name = kAdditionalAttributesKey,
                                     bool onlyMissing = false, bool byName = false);

    // Makes the tree self-contained for storage: live objects become instance wrappers, an object
    // met again a reference to the first wrapper, borrowed blocks and texts owned copies.
    bool convertObjectsForArchive();

    // Entry access.
    int32 countAttributes() override;
    const char8* getAttributeID(int32 index) override;
    FStringIDAttribute* entryAt(int32 index) const;
    FStringIDAttribute* find(const char8* name) const;
    // Takes over entry (its reference), in place of an entry of the same key, at the end; false
    // (entry released) for an entry without a key or when it cannot be kept.
    bool addEntry(FStringIDAttribute* entry);
    CmArray* getEntries() const { return entries; }

    // IAttributeStore.
    tresult set(const char8* id, const FTaggedValue& value) override;
    tresult queue(const char8* id, const FTaggedValue& value) override;
    tresult setBinaryData(const char8* id, const void* data, uint32 size, bool copy) override;
    tresult get(const char8* id, FTaggedValue& out) override;
    tresult unqueue(const char8* id, FTaggedValue& out) override;
    int32 getQueueItemCount(const char8* id) override { return getListCount(id); }
    tresult resetQueue(const char8* id) override { return rewindList(id) ? 0 : 1; }
    tresult resetAllQueues() override {
        rewindLists();
        return 0;
    }
    tresult getBinaryData(const char8* id, void* dest, uint32 size) override {
        return getBinary(id, dest, size) ? 0 : 1;
    }

private:
    FStringIDAttribute* cellFor(const char8* name, int32 flags);
    // The value of the entry as an object (the object behind an interface cell too).
    CmObject* objectOf(const char8* name) const;
    FAttrList* listOf(const char8* name) const;
    CmArray* makeEntries();
    void shareEntries(FAttributes& other);
    friend class FAttributesConverter;

    CmArray* entries = nullptr;
};

// obj as an attribute tree when its class chain holds "FAttributes", else null.
FAttributes* castToFAttributes(FObject* object);
