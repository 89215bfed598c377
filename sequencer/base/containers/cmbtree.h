// `CmBTree`, the ordered object container: a B-tree of entries in the order of their own
// `compare`, equal keys in insertion order; and `CmBTreeDictionary`, a B-tree of
// `CmAssociation`s ordered by key with the dictionary operations of cmdictionary.h.
//
// Comparisons always ask the object being inserted or searched for. Iterators point into nodes
// and are invalid after any change. The tree follows its ownership mode (cmcontainer.h); the
// dictionary's `removeAll` keeps its mode. No lock: one thread at a time, or under the owner's
// lock.
#pragma once

#include "sequencer/base/containers/cmassociationdictionary.h"
#include "sequencer/foundation/containers/cmcontainer.h"

struct CmBTreeNode {
    int32 keyCount = 0;
    CmBTreeNode* parent = nullptr;
    CmObject** keys = nullptr;        // order entries
    CmBTreeNode** children = nullptr; // order + 1 entries, all null in a leaf

    bool isLeaf() const { return children[0] == nullptr; }
};

class CmBTree : public CmContainer {
public:
    CMOBJECT_CLASS(CmBTree, CmContainer)

    // Orders below 3 become 3.
    explicit CmBTree(int32 order = 3);
    CmBTree(const CmBTree& other);
    explicit CmBTree(const CmContainer& other);
    CmBTree& operator=(const CmBTree& other);
    ~CmBTree() override;

    CmObject* clone() const override { return new CmBTree(*this); }

    // remove(iterator) removes the entry that is this very pointer; remove(object) the first key
    // comparing equal, found from the root down.
    CMCONTAINER_DECLARE_ENTRY_OPS
    CmObject* find(CmObject* query) const override;
    int32 countEqual(CmObject* query) const override;

    int32 getOrder() const { return order; }
    const CmBTreeNode* getRoot() const { return root; }
    int32 minimumKeys() const { return (order + 1) / 2 - 1; }

protected:
    CmBTreeNode* newNode(CmBTreeNode* parent);
    void freeNode(CmBTreeNode* node, bool releaseEntries);
    // The child index for obj among node's keys (after keys comparing equal).
    static int32 position(const CmBTreeNode* node, const CmObject* object);
    // Node and index of the first key comparing equal, or of this very pointer.
    bool findEqual(const CmObject* object, CmBTreeNode*& node, int32& index) const;
    bool findIdentical(const CmObject* object, CmBTreeNode*& node, int32& index) const;
    void insertAt(CmBTreeNode* node, int32 index, CmObject* key, CmBTreeNode* rightChild);
    bool split(CmBTreeNode* node);
    void removeKey(CmBTreeNode* node, int32 index);
    // Moves the separator key and every key and child of the right child (children[separator +
    // 1]) into the left one (children[separator]), frees the right child and takes both out of
    // parent.
    void mergeChildren(CmBTreeNode* parent, int32 separator);
    void rebalance(CmBTreeNode* node);
    bool removeIdentical(CmObject* object);

    int32 order;
    CmBTreeNode* root = nullptr;
};

class CmBTreeIterator : public CmIterator {
public:
    explicit CmBTreeIterator(const CmBTree* tree) : CmIterator(tree) { first(); }

    bool isDone() const override { return node == nullptr; }
    CmObject* next() override;
    CmObject* previous() override;
    CmObject* current() const override { return node ? node->keys[index] : nullptr; }
    void first() override;
    void last() override;

private:
    const CmBTree* tree() const { return static_cast<const CmBTree*>(container); }

    const CmBTreeNode* node = nullptr;
    int32 index = 0;
};

class CmBTreeDictionary : public CmAssociationDictionary<CmBTree> {
public:
    CMOBJECT_CLASS(CmBTreeDictionary, CmBTree)

    explicit CmBTreeDictionary(int32 order = 3) : CmAssociationDictionary(order) {}
    CmBTreeDictionary(const CmBTreeDictionary& other) : CmAssociationDictionary(other) {}
    CmBTreeDictionary& operator=(const CmBTreeDictionary&) = delete;

    CmObject* clone() const override { return new CmBTreeDictionary(*this); }
};
