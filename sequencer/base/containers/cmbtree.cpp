/*
 * Keeps object pointers in a balanced multiway search tree, sorted by the objects' own `compare`,
 * with equal entries allowed side by side. An insertion goes into a leaf and splits overfull nodes
 * upward; a removal takes a key out of a leaf and refills or merges short nodes upward, so the
 * leaves stay at one depth. Both climbs, like the iterators, rely on the parent pointers, which
 * must be updated whenever a child changes its node. Iterators hold a bare node and index, so
 * start them afresh after the tree has changed.
 */
#include "sequencer/base/containers/cmbtree.h"

#include "sequencer/base/objects/metaclass.h"

#include <new>

CMOBJECT_REGISTER(CmBTree, CmContainer, 0)
CMOBJECT_REGISTER(CmBTreeDictionary, CmBTree, 0)

CmBTree::CmBTree(int32 order) : order(order < 3 ? 3 : order) {}

CmBTree::CmBTree(const CmBTree& other) : CmContainer(other), order(other.order) {
    copyFrom(other);
}

// A container that is not known to be a tree has no order to copy, so the smallest one is used: at
// most two keys and three children per node.
CmBTree::CmBTree(const CmContainer& other) : order(3) {
    copyFrom(other);
}

CmBTree& CmBTree::operator=(const CmBTree& other) {
    if (&other == this) return *this;
    removeAll();
    // The order may change only while the tree is empty. The arrays of existing nodes are sized
    // for the old order: a node made for order 3 has 3 key slots, while order 5 would let it fill
    // 5.
    order = other.order;
    copyFrom(other);
    return *this;
}

CmBTree::~CmBTree() {
    // Inside a destructor this call reaches the version of this class, not an override. A
    // dictionary therefore clears itself by its own ownership rules in its own destructor, which
    // runs first.
    removeAll();
}

CmBTreeNode* CmBTree::newNode(CmBTreeNode* parent) {
    auto* node = new (std::nothrow) CmBTreeNode;
    if (!node) return nullptr;
    // A node at rest has at most order - 1 keys. The extra key slot and extra child slot let
    // `insertAt` overfill it by one before `split` divides it. The arrays start zeroed because
    // null children mark the missing subtrees of a leaf.
    node->keys = new (std::nothrow) CmObject*[order]();
    node->children = new (std::nothrow) CmBTreeNode*[order + 1]();
    if (!node->keys || !node->children) {
        delete[] node->keys;
        delete[] node->children;
        delete node;
        return nullptr;
    }
    node->parent = parent;
    return node;
}

void CmBTree::freeNode(CmBTreeNode* node, bool releaseEntries) {
    if (!node) return;
    // A node has one child more than it has keys, so the loop runs through keyCount and key i - 1
    // is handled together with the child to its right. Whoever moves subtrees elsewhere must clear
    // them here first, or they are freed too.
    for (int32 i = 0; i <= node->keyCount; i++) {
        if (i > 0 && releaseEntries) releaseEntry(node->keys[i - 1]);
        freeNode(node->children[i], releaseEntries);
    }
    delete[] node->keys;
    delete[] node->children;
    delete node;
}

void CmBTree::removeAll() {
    // The tree is detached and counted as empty before entries are released, so code run by a
    // release does not meet half-freed nodes.
    CmBTreeNode* old = root;
    root = nullptr;
    sizeField = 0;
    freeNode(old, true);
}

// Returns the number of keys that sort at or before object, which is both its insertion index and
// the child to descend into. With keys 10, 20, 30, an object equal to 20 gives 2, so equal entries
// go to the right of those already there.
int32 CmBTree::position(const CmBTreeNode* node, const CmObject* object) {
    int32 k = node->keyCount;
    if (k == 0 || object->compare(node->keys[0]) < 0) return 0;
    if (object->compare(node->keys[k - 1]) >= 0) return k;
    for (int32 i = k - 1; i >= 0; i--)
        if (object->compare(node->keys[i]) >= 0) return i + 1;
    return 0;
}

// Shifts from the end so that nothing is overwritten. The child at index stays as the left
// neighbour of the new key, and rightChild lands just after it; in a leaf rightChild is null. The
// node needs one free key slot.
void CmBTree::insertAt(CmBTreeNode* node, int32 index, CmObject* key, CmBTreeNode* rightChild) {
    for (int32 i = node->keyCount; i > index; i--) {
        node->keys[i] = node->keys[i - 1];
        node->children[i + 1] = node->children[i];
    }
    node->keys[index] = key;
    node->children[index + 1] = rightChild;
    if (rightChild) rightChild->parent = node;
    node->keyCount++;
}

// Divides a node holding order keys and passes its median up, repeating while the parent overflows
// in turn. With order 5 and keys 1 to 5, middle is 2: the node keeps 1 and 2, the new right node
// gets 4 and 5, and 3 moves up. An order of at least 3 leaves a key on both sides.
bool CmBTree::split(CmBTreeNode* node) {
    while (node->keyCount > order - 1) {
        int32 middle = node->keyCount / 2;
        CmBTreeNode* parent = node->parent;
        CmBTreeNode* newRoot = nullptr;
        if (!parent) {
            newRoot = newNode(nullptr);
            if (!newRoot) return false;
        }
        CmBTreeNode* right = newNode(parent ? parent : newRoot);
        if (!right) {
            freeNode(newRoot, false);
            return false;
        }
        CmObject* median = node->keys[middle];
        int32 moved = node->keyCount - middle - 1;
        for (int32 i = 0; i < moved; i++) {
            right->keys[i] = node->keys[middle + 1 + i];
            node->keys[middle + 1 + i] = nullptr;
        }
        // The moved keys bring one child more than their number, and each moved child must point
        // to its new parent for later climbs.
        for (int32 i = 0; i <= moved; i++) {
            right->children[i] = node->children[middle + 1 + i];
            node->children[middle + 1 + i] = nullptr;
            if (right->children[i]) right->children[i]->parent = right;
        }
        right->keyCount = moved;
        node->keys[middle] = nullptr;
        node->keyCount = middle;
        // The root has split, so the tree grows by one level at the top; this is how all leaves
        // stay equally deep.
        if (!parent) {
            newRoot->children[0] = node;
            node->parent = newRoot;
            insertAt(newRoot, 0, median, right);
            root = newRoot;
            return true;
        }
        // The median goes beside the node it came from; searching its position by key would
        // misplace it next to an equal key of the parent.
        int32 slot = 0;
        while (parent->children[slot] != node) slot++;
        insertAt(parent, slot, median, right);
        node = parent;
    }
    return true;
}

bool CmBTree::add(CmObject* object) {
    if (!object) return false;
    if (!root) {
        root = newNode(nullptr);
        if (!root) return false;
        root->keys[0] = object;
        root->keyCount = 1;
    } else {
        CmBTreeNode* node = root;
        while (!node->isLeaf()) node = node->children[position(node, object)];
        // New entries enter at a leaf, and inner nodes gain keys only through medians rising from
        // `split`.
        insertAt(node, position(node, object), object, nullptr);
        if (!split(node)) return false;
    }
    sizeField++;
    retainEntry(object);
    return true;
}

// Checks a node's keys before descending. Without an equal key there, all equal entries can lie
// only in the one child that `position` picks. Among several equal entries this gives one nearest
// the root, not necessarily the first in order.
bool CmBTree::findEqual(const CmObject* object, CmBTreeNode*& node, int32& index) const {
    for (CmBTreeNode* at = root; at;) {
        for (int32 i = 0; i < at->keyCount; i++)
            if (object->compare(at->keys[i]) == 0) {
                node = at;
                index = i;
                return true;
            }
        if (at->isLeaf()) break;
        at = at->children[position(at, object)];
    }
    return false;
}

namespace {

bool walkForPointer(CmBTreeNode* node, const CmObject* object, CmBTreeNode*& found, int32& index) {
    if (!node) return false;
    for (int32 i = 0; i < node->keyCount; i++)
        if (node->keys[i] == object) {
            found = node;
            index = i;
            return true;
        }
    for (int32 i = 0; i <= node->keyCount; i++)
        if (walkForPointer(node->children[i], object, found, index)) return true;
    return false;
}

} // namespace

// Tries the quick ordered descent first, comparing addresses within each node. If that misses, the
// whole tree is searched, so looking for an absent object costs a visit to each node.
bool CmBTree::findIdentical(const CmObject* object, CmBTreeNode*& node, int32& index) const {
    for (CmBTreeNode* at = root; at;) {
        for (int32 i = 0; i < at->keyCount; i++)
            if (at->keys[i] == object) {
                node = at;
                index = i;
                return true;
            }
        if (at->isLeaf()) break;
        at = at->children[position(at, object)];
    }
    // Equal keys may lie on both sides of one another, where the descent does not look; an entry
    // that is present is always found.
    return walkForPointer(root, object, node, index);
}

// The released key is not read again: it is overwritten or shifted out, and `rebalance` goes by
// node positions without comparing keys.
void CmBTree::removeKey(CmBTreeNode* node, int32 index) {
    releaseEntry(node->keys[index]);
    sizeField--;
    if (!node->isLeaf()) {
        // An inner key separates two subtrees and cannot simply vanish. Its successor, the first
        // key of the leftmost leaf to its right, takes its place, and the removal then continues
        // in that leaf.
        CmBTreeNode* leaf = node->children[index + 1];
        while (!leaf->isLeaf()) leaf = leaf->children[0];
        node->keys[index] = leaf->keys[0];
        node = leaf;
        index = 0;
    }
    for (int32 i = index; i < node->keyCount - 1; i++) node->keys[i] = node->keys[i + 1];
    node->keys[node->keyCount - 1] = nullptr;
    node->keyCount--;
    rebalance(node);
}

// Joins the children on both sides of a separator into the left one, with the separator between
// them. An empty left child, separator 20 and right child 30 become one node 20, 30, and the
// parent loses a key and a child.
void CmBTree::mergeChildren(CmBTreeNode* parent, int32 separator) {
    CmBTreeNode* left = parent->children[separator];
    CmBTreeNode* right = parent->children[separator + 1];
    left->keys[left->keyCount] = parent->keys[separator];
    for (int32 i = 0; i < right->keyCount; i++) left->keys[left->keyCount + 1 + i] = right->keys[i];
    for (int32 i = 0; i <= right->keyCount; i++) {
        left->children[left->keyCount + 1 + i] = right->children[i];
        if (right->children[i]) right->children[i]->parent = left;
    }
    // The count changes only now because both copy loops use the old one as their offset.
    left->keyCount += 1 + right->keyCount;
    // With no keys and no first child, `freeNode` deletes just the emptied node and not the
    // subtrees that have moved to left.
    right->keyCount = 0;
    right->children[0] = nullptr;
    freeNode(right, false);
    for (int32 i = separator; i < parent->keyCount - 1; i++) {
        parent->keys[i] = parent->keys[i + 1];
        parent->children[i + 1] = parent->children[i + 2];
    }
    parent->keys[parent->keyCount - 1] = nullptr;
    parent->children[parent->keyCount] = nullptr;
    parent->keyCount--;
}

// Refills p from a sibling that can spare a key, which ends the work, or merges the two, which
// takes a key from the parent and may leave that one short. The right sibling is tried when there
// is one; only a last child turns to its left. The root is exempt from the minimum.
void CmBTree::rebalance(CmBTreeNode* p) {
    const int32 minimum = minimumKeys();
    while (p != root && p->keyCount < minimum) {
        CmBTreeNode* parent = p->parent;
        int32 j = 0;
        while (parent->children[j] != p) j++;
        if (j < parent->keyCount) {
            CmBTreeNode* s = parent->children[j + 1];
            if (s->keyCount > minimum) {
                // The key travels through the parent to keep the order. With p empty, separator 20
                // and sibling 30, 40, p receives 20, 30 becomes the separator and the sibling
                // keeps 40. The sibling's first subtree, holding values between 20 and 30, moves
                // to the end of p.
                p->keys[p->keyCount] = parent->keys[j];
                p->children[p->keyCount + 1] = s->children[0];
                if (s->children[0]) s->children[0]->parent = p;
                p->keyCount++;
                parent->keys[j] = s->keys[0];
                for (int32 i = 0; i < s->keyCount - 1; i++) s->keys[i] = s->keys[i + 1];
                for (int32 i = 0; i < s->keyCount; i++) s->children[i] = s->children[i + 1];
                s->keys[s->keyCount - 1] = nullptr;
                s->children[s->keyCount] = nullptr;
                s->keyCount--;
                return;
            }
            // Merge s into p.
            mergeChildren(parent, j);
        } else {
            CmBTreeNode* s = parent->children[j - 1];
            if (s->keyCount > minimum) {
                // The mirror case: p makes room at the front for the separator and for the last
                // subtree of its left sibling, whose last key becomes the new separator.
                for (int32 i = p->keyCount; i > 0; i--) p->keys[i] = p->keys[i - 1];
                for (int32 i = p->keyCount + 1; i > 0; i--) p->children[i] = p->children[i - 1];
                p->keys[0] = parent->keys[j - 1];
                p->children[0] = s->children[s->keyCount];
                if (p->children[0]) p->children[0]->parent = p;
                p->keyCount++;
                parent->keys[j - 1] = s->keys[s->keyCount - 1];
                s->keys[s->keyCount - 1] = nullptr;
                s->children[s->keyCount] = nullptr;
                s->keyCount--;
                return;
            }
            // Merge p into s.
            mergeChildren(parent, j - 1);
        }
        p = parent;
    }
    // A merge can take the root's last key. Its remaining child then becomes the root and the tree
    // loses a level; for an emptied leaf that child is null and so the tree is empty. The link is
    // cut before freeing so that the new root survives.
    if (root && root->keyCount == 0) {
        CmBTreeNode* old = root;
        root = old->children[0];
        if (root) root->parent = nullptr;
        old->children[0] = nullptr;
        freeNode(old, false);
    }
}

// Takes out one entry that compares equal, so further equal entries stay.
bool CmBTree::remove(CmObject* object) {
    CmBTreeNode* node = nullptr;
    int32 index = 0;
    if (!object || !findEqual(object, node, index)) return false;
    removeKey(node, index);
    return true;
}

bool CmBTree::removeIdentical(CmObject* object) {
    CmBTreeNode* node = nullptr;
    int32 index = 0;
    if (!object || !findIdentical(object, node, index)) return false;
    removeKey(node, index);
    return true;
}

// Goes by identity, so the very entry is removed and not another that compares equal. The iterator
// is not moved along.
bool CmBTree::remove(CmIterator& iterator) {
    return removeIdentical(iterator.current());
}

bool CmBTree::removeAtIndex(int32 index) {
    return removeIdentical(at(index));
}

CmObject* CmBTree::find(CmObject* query) const {
    if (!query) return nullptr;
    CmBTreeNode* node = nullptr;
    int32 index = 0;
    return findEqual(query, node, index) ? node->keys[index] : nullptr;
}

// Walks all entries, since equal ones may be spread over several nodes and levels.
int32 CmBTree::countEqual(CmObject* query) const {
    if (!query) return 0;
    int32 found = 0;
    CmBTreeIterator it(this);
    while (!it.isDone())
        if (query->compare(it.next()) == 0) found++;
    return found;
}

CmIterator* CmBTree::newIterator() const {
    return new CmBTreeIterator(this);
}

// Iterator

namespace {

// One step up from node: its parent (null at the root), with node's index among the parent's
// children in slot.
const CmBTreeNode* parentOf(const CmBTreeNode* node, int32& slot) {
    const CmBTreeNode* parent = node->parent;
    if (!parent) return nullptr;
    slot = 0;
    while (parent->children[slot] != node) slot++;
    return parent;
}

} // namespace

void CmBTreeIterator::first() {
    node = tree()->getRoot();
    index = 0;
    if (!node) return;
    while (!node->isLeaf()) node = node->children[0];
}

void CmBTreeIterator::last() {
    node = tree()->getRoot();
    if (!node) return;
    while (!node->isLeaf()) node = node->children[node->keyCount];
    index = node->keyCount - 1;
}

// Returns the key the iterator stands on and moves to its successor beforehand; node becomes null
// after the last key. After an inner key the successor is the leftmost key of the subtree to its
// right.
CmObject* CmBTreeIterator::next() {
    if (!node) return nullptr;
    CmObject* object = node->keys[index];
    if (!node->isLeaf()) {
        node = node->children[index + 1];
        while (!node->isLeaf()) node = node->children[0];
        index = 0;
        return object;
    }
    if (index + 1 < node->keyCount) {
        index++;
        return object;
    }
    // The leaf is done: the next key is the separator after it in the nearest ancestor that has one.
    int32 slot = 0;
    // Child number slot is followed by key number slot. With root 20 over leaves 10 and 30,
    // leaving 10 gives slot 0 and stops at 20; leaving 30 gives slot 1, which has no key, so the
    // climb ends at null.
    for (const CmBTreeNode* child = node; (node = parentOf(child, slot)); child = node)
        if (slot < node->keyCount) {
            index = slot;
            return object;
        }
    return object;
}

// Mirrors `next`: before an inner key comes the rightmost key of the subtree to its left, and
// before child number slot comes key slot - 1. Stepping back from the first key leaves node null.
CmObject* CmBTreeIterator::previous() {
    if (!node) return nullptr;
    CmObject* object = node->keys[index];
    if (!node->isLeaf()) {
        node = node->children[index];
        while (!node->isLeaf()) node = node->children[node->keyCount];
        index = node->keyCount - 1;
        return object;
    }
    if (index > 0) {
        index--;
        return object;
    }
    // The leaf is done: the previous key is the separator before it in the nearest ancestor that
    // has one.
    int32 slot = 0;
    for (const CmBTreeNode* child = node; (node = parentOf(child, slot)); child = node)
        if (slot > 0) {
            index = slot - 1;
            return object;
        }
    return object;
}
