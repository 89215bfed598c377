// `FBinaryRootArchive`: the binary form of an attribute tree inside an object archive, for one
// write or one read. A tree record is a count and its entries (name, kind, value); objects held by
// the tree are written as object records (class name, id, attribute tree), and an object met again
// inside the same top-level record as its id. Ids are counters of the record (1, 2, 3, ...), never
// addresses.
//
// Reading treats the bytes as untrusted: every count and size is checked against the bytes the
// stream still holds before anything is made for it, nesting is bounded, and an unknown kind or
// object code, a short read or a broken nested record fails the whole read (the entries read
// before stay in the tree). A reference that would close a cycle of records holds its instance
// weakly (fxmlinstancetable.h). Made on the stack by `FAttributes::save` and `load`; one thread.
#pragma once

#include "sequencer/base/objects/ftypes.h"
#include "sequencer/foundation/archives/fxmlinstancetable.h"

#include <unordered_map>

class CmArchive;
class CmArray;
class CmObject;
class FAttributes;
class FStream;
class FXmlInstance;
class FXmlReference;

class FBinaryRootArchive {
public:
    // Trees nest at most this deep.
    static constexpr int32 kMaxNesting = 256;
    // Object codes of object entries.
    enum Code : uint16 {
        kArchiveObjectList = 1,
        kIntList = 2,
        kFloatList = 3,
        kStringList = 4,
        kSubList = 5,
        kTree = 6,
        kBinary = 7,
        kArchiveObject = 8,
        kObjectRecord = 20,
        kObjectId = 21,
        kUtf8StringList = 41,
        kNamedObjectList = 101,
        kNamedObject = 108,
        kObjectList = 201,
    };

    // archive: the enclosing object archive (needed only to read codes 1 and 8); not owned.
    FBinaryRootArchive(FStream* stream, bool writing, CmArchive* archive = nullptr);
    FBinaryRootArchive(const FBinaryRootArchive&) = delete;
    FBinaryRootArchive& operator=(const FBinaryRootArchive&) = delete;
    virtual ~FBinaryRootArchive();

    bool writeTree(FAttributes& tree);
    // Entries are appended to tree; references are resolved once the top-level record is read.
    bool readTree(FAttributes& tree);
    // Sets the instance of every reference read so far whose id was read as an object record;
    // references that would close a cycle of records hold their instance weakly.
    void resolveReferences();

    // A whole archive of root objects: an int32 count, then each root as an object-list item (an
    // object record, or the id of a root already written). Objects shared between roots are
    // written once, so they read back as one object.
    bool writeRoots(CmObject* const* roots, int32 count);
    // Reads such an archive and appends each root object, made by its class name and of
    // expectedClass (any class when null), to out, which must own its entries. A root of an
    // unknown class or another type is left out (unknown classes are reported, -98); false when
    // the records themselves are broken (the roots read before stay unmade).
    bool readRoots(CmArray& out, const char8* expectedClass = nullptr);

private:
    bool writeEntryObject(CmObject* object);
    bool writeObjectRecord(CmObject* object);
    // One item of an object list: code 20 and a record, or code 21 and the id written before.
    bool writeListItem(CmObject* item);
    // An instance or a reference with one reference for the caller; null for anything else.
    CmObject* readListItem(int32 depth);
    // The id an object or wrapper stands for while writing (its id, or its address).
    static uint64 keyOf(CmObject* object);
    bool readTreeAt(FAttributes& tree, int32 depth);
    bool readObjectEntry(FAttributes& tree, const char8* name, int32 depth);
    FXmlInstance* readObjectRecord(int32 depth);
    FXmlReference* readReference();
    // count items of at least itemSize bytes each are still in the stream.
    bool fits(int64 count, int64 itemSize);

    FStream* stream;
    bool writing;
    CmArchive* archive;
    // Writing: the written id of each object key.
    std::unordered_map<uint64, uint64> written;
    uint64 nextId = 1;
    // Reading: the instances and the references to resolve.
    FXmlInstanceTable table;
};
