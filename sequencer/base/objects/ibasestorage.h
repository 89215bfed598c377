// The archive and attribute services that the base library's storable classes (`CmUID`,
// `CmDelegatingUnknown`) need from the persistence layer built above it.
//
// The base library cannot call the archive, attribute-tree and component-registry classes
// directly (they live in a higher area), so that area implements this interface once and installs
// it with `setBaseStorage` during static initialisation or at start-up; it stays installed until
// exit. Without it every storage operation of those classes fails (false). Calls come from the
// thread that loads or saves, one at a time per archive or tree.
#pragma once

#include "sequencer/base/objects/fuid.h"

class CmArchive;
class CmObject;
class FAttributes;
class FUnknown;
class IAttributeStore;

class IBaseStorage {
public:
    // One string in the archive string form.
    virtual bool writeString(CmArchive& archive, const char8* text) = 0;
    // Reads one archive string as narrow text into out (size bytes with the terminator).
    virtual bool readString(CmArchive& archive, char8* out, int32 size) = 0;
    virtual bool setStringAttribute(FAttributes& attributes, const char8* id, const char8* text) = 0;
    // The string attribute id as narrow text (the program's code page); false when it is absent.
    virtual bool getStringAttribute(FAttributes& attributes, const char8* id, char8* out, int32 size) = 0;
    // A component made by the component registry from its class id, with one reference, or null.
    virtual FUnknown* createComponent(const TUID& classId) = 0;
    // A new empty attribute tree (an `FAttributes`) with one reference.
    virtual CmObject* newAttributes() = 0;
    // The attribute interface of a tree made by `newAttributes` or found by `getAttributesObject`;
    // no reference added.
    virtual IAttributeStore* getAttributeStore(CmObject* tree) = 0;
    // Writes the tree in its binary form into the archive.
    virtual bool writeAttributes(CmArchive& archive, CmObject* tree) = 0;
    // Reads a tree in binary form; one reference, or null on failure.
    virtual CmObject* readAttributes(CmArchive& archive) = 0;
    // Stores tree as the object attribute id; the attributes take over the caller's reference.
    virtual bool setAttributesObject(FAttributes& attributes, const char8* id, CmObject* tree) = 0;
    // The attribute tree stored as the object attribute id, without a reference; null when absent.
    virtual CmObject* getAttributesObject(FAttributes& attributes, const char8* id) = 0;

protected:
    ~IBaseStorage() = default;
};

void setBaseStorage(IBaseStorage* storage);
// Null until the persistence layer has installed itself.
IBaseStorage* getBaseStorage();
