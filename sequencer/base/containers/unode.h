// `UNode`, a named node of a simple object tree (category and type hierarchies read from XML
// settings files, such as the media-type tree), and `UTree`, the abstract owner that hands out
// its root node.
//
// A node owns one reference on each child (insertions take over the caller's reference) and
// releases its subtree when it goes; parent pointers are not references. Nodes persist through
// attribute trees: the text as "String", the children as the object list "Children". One thread
// at a time.
#pragma once

#include "sequencer/base/objects/fobject.h"
#include "sequencer/base/strings/fstring.h"

class CmArray;
class CmContainer;

class UNode : public CmObject {
public:
    CMOBJECT_CLASS(UNode, CmObject)

    UNode() = default;
    explicit UNode(const ConstString& text, UNode* parent = nullptr);
    // The text and the parent pointer; the copy starts without children.
    UNode(const UNode& other);
    UNode& operator=(const UNode&) = delete;
    ~UNode() override;

    bool storeAttributes(FAttributes& attributes) override;
    bool restoreAttributes(FAttributes& attributes) override;
    CmObject* clone() const override { return new UNode(*this); }

    // Same text, case-sensitive.
    virtual bool matches(UNode* other);

    const String& getText() const { return text; }
    void setText(const ConstString& newText) { text.assign(newText); }
    UNode* getParent() const { return parent; }
    bool setParent(UNode* node) {
        parent = node;
        return true;
    }
    bool isAncestorOf(UNode* node) const;
    int32 getChildCount() const;
    UNode* getChild(int32 index) const;
    // A negative index means the end; no duplicate test. A refused insertion (an index above the
    // count) leaves the child's parent as it was.
    bool insertChild(UNode* child, int32 index);
    // True with nothing changed when child is already here.
    bool addChild(UNode* child);
    // The child's reference passes back to the caller.
    bool removeChild(UNode* child);
    int32 indexOfChild(UNode* child) const;
    int32 indexInParent() const;
    UNode* findChild(const ConstString& name) const;
    bool hasChild(const ConstString& name) const { return findChild(name) != nullptr; }
    // The texts from below the root (or below stopAt) down to this node, joined by "\".
    void getPath(String& out, UNode* stopAt = nullptr) const;
    UNode* findByPath(const ConstString& path, bool allowEmpty);
    int32 countLeaves() const;
    // Each child after all of its descendants, the start node (when included) first.
    void collectNodes(CmContainer& out, bool recursive, bool includeSelf);

private:
    bool makeChildren();

    String text;
    UNode* parent = nullptr;
    CmArray* children = nullptr;
};

class UTree : public CmObject {
public:
    CMOBJECT_CLASS(UTree, CmObject)

    CmObject* clone() const override { return new UTree; }
    // Null here; derived trees answer the root they keep.
    virtual UNode* getRoot() { return nullptr; }
};
