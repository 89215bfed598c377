// `FNode`, the base of the system's named object trees (device and parameter trees, plug-in
// units, remote representations, preset banks): a name unique among its siblings, a parent, an
// ordered list of children and a lazily made attribute list. `FTree` only answers its root;
// `FNodeID` is the stored form of a node path ("CONT" and a name per level, big-endian).
//
// A node holds one reference on each child; parent pointers are not references, and a parent
// clears the parent of a child that outlives it. Nodes are used by one thread at a time.
#pragma once

#include "sequencer/base/strings/fstring.h"
#include "sequencer/foundation/streams/fmemorystream.h"

class CmArray;
class CmContainer;
class CmOrderedArray;

class FNode : public CmObject {
public:
    CMOBJECT_CLASS(FNode, CmObject)

    FNode() = default;
    // Records the parent and names the node; it does not add itself to the parent.
    FNode(const char8* name, FNode* parent);
    // Name, parent pointer and a copy of the attributes; the copy starts without children.
    FNode(const FNode& other);
    FNode& operator=(const FNode&) = delete;
    ~FNode() override;

    // Name as "IDString", the children as the object list "Children".
    bool storeAttributes(FAttributes& attributes) override;
    bool restoreAttributes(FAttributes& attributes) override;
    CmObject* clone() const override { return new FNode(*this); }

    virtual bool isSameID(FNode* other);
    virtual const char8* getName();
    // With a parent a clash gives the first free "name n" (n from 2); see the class comment.
    virtual void setName(const char8* name);
    // The names from below the root (or below stopAt) down to this node, joined by "\".
    virtual bool getPath(String& out, FNode* stopAt = nullptr);
    virtual FNode* findChild(const char8* name);
    virtual FNode* getParent() { return parent; }
    virtual int32 countChildren();
    virtual FNode* childAt(int32 index);
    // Takes over the caller's reference; true with nothing changed when child is already here.
    virtual bool addChild(FNode* child);
    // A negative index means the end.
    virtual bool insertChild(FNode* child, int32 index);
    // The child's reference passes back to the caller.
    virtual bool removeChild(FNode* child);
    virtual int32 indexOfChild(FNode* child);
    virtual void removeAllChildren();
    virtual int32 indexInParent();

    bool setParent(FNode* newParent);
    bool hasChild(const char8* name) { return findChild(name) != nullptr; }
    FNode* findNode(const char8* path, bool selfForEmpty);
    // False when a child had to be renamed.
    bool makeChildNamesUnique();
    void sortChildren();
    int32 countLeaves();
    void collectNodes(CmContainer& out, bool recursive, bool includeSelf);
    bool isAncestorOf(FNode* other);

    // The node's attribute list (by name, sorted); made on first use.
    CmOrderedArray** getAttributeList() { return &attributes; }

private:
    bool makeChildren();

    CmOrderedArray* attributes = nullptr;
    String name;
    FNode* parent = nullptr;
    CmArray* children = nullptr;
};

class FTree : public CmObject {
public:
    CMOBJECT_CLASS(FTree, CmObject)

    CmObject* clone() const override { return new FTree; }
    // Null here; trees answer their root node.
    virtual FNode* getRoot() { return nullptr; }
};

class FNodeID : public FMemoryStream {
public:
    CMOBJECT_CLASS(FNodeID, FMemoryStream)

    static constexpr int32 kTag = 0x434F4E54; // "CONT"

    FNodeID();
    FNodeID(const FNodeID& other);

    CmObject* clone() const override { return new FNodeID(*this); }

    // Same bytes; two empty ids are equal.
    bool isEqualTo(const FNodeID& other) const;
    // Appends one path component.
    bool addComponent(const char8* name);
    // The stored path joined by "\"; false, out unchanged, without the tag. Either byte order is
    // read.
    bool readPath(String& out, bool includeFirst);
};
