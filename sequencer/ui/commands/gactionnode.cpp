/*
 * Links history entries into a tree and keeps one follower of each entry marked as active. A
 * single follower is held in activeChild alone; the array is filled when a second arrives and
 * emptied when one is left, so code must go through countChildren and getChild rather than read
 * the array. Moving an entry is built from detach, which closes the gap it leaves, and addChild.
 * Branch numbers are written only by a numbering pass or setBranch, so they go stale when the tree
 * changes.
 */
#include "sequencer/ui/commands/gactionnode.h"

#include "sequencer/ui/commands/gaction.h"

#include <algorithm>

GActionNode::GActionNode(GAction* action) : action(action) {
    if (action) {
        action->addRef();
        action->setHistoryEntry(this);
    }
    children.reserve(5);
}

GActionNode::~GActionNode() {
    if (action) {
        // The action may have been linked to another entry since, and that link must survive.
        if (action->getHistoryEntry() == this) action->setHistoryEntry(nullptr);
        action->release();
    }
}

int32 GActionNode::countChildren() const {
    if (!children.empty()) return static_cast<int32>(children.size());
    return activeChild ? 1 : 0;
}

GActionNode* GActionNode::getChild(int32 index) const {
    if (!children.empty())
        return index >= 0 && index < static_cast<int32>(children.size())
                   ? children[static_cast<size_t>(index)]
                   : nullptr;
    return index == 0 ? activeChild : nullptr;
}

int32 GActionNode::indexOf(const GActionNode* entry) const {
    if (!entry) return -1;
    if (children.empty()) return entry == activeChild ? 0 : -1;
    auto it = std::find(children.begin(), children.end(), entry);
    return it == children.end() ? -1 : static_cast<int32>(it - children.begin());
}

void GActionNode::addChild(GActionNode* entry) {
    insertChild(entry, true, -1);
}

void GActionNode::insertChild(GActionNode* entry, bool makeActive, int32 index) {
    if (!entry) return;
    entry->parent = this;
    // The first follower becomes active whatever makeActive and index say, because activeChild is
    // its only storage.
    if (!activeChild) {
        activeChild = entry;
        return;
    }
    // The follower held alone so far moves into the array first, as number 0. Inserting B at 0
    // beside A then gives B, A.
    if (children.empty()) children.push_back(activeChild);
    if (index < 0 || index >= static_cast<int32>(children.size()))
        children.push_back(entry);
    else
        children.insert(children.begin() + index, entry);
    if (makeActive) activeChild = entry;
}

void GActionNode::removeChild(GActionNode* entry) {
    if (!entry) return;
    if (children.empty()) {
        if (entry == activeChild) activeChild = nullptr;
    } else {
        auto it = std::find(children.begin(), children.end(), entry);
        if (it == children.end()) return;
        children.erase(it);
        // When the active follower goes, the first remaining one takes over: A, B, C with B active
        // becomes A, C with A active.
        if (entry == activeChild) activeChild = children.empty() ? nullptr : children.front();
        if (children.size() == 1) children.clear();
    }
    if (entry->parent == this) entry->parent = nullptr;
}

bool GActionNode::setActiveChild(GActionNode* entry) {
    if (entry == activeChild) return true;
    if (!children.empty() && std::find(children.begin(), children.end(), entry) == children.end())
        return false;
    // Without an array only the active follower is known: any other entry is no follower.
    if (children.empty()) return false;
    activeChild = entry;
    return true;
}

bool GActionNode::detach() {
    GActionNode* from = parent;
    if (!from) return false;
    // Position and active mark are read before removeChild, which changes both.
    const int32 position = from->indexOf(this);
    const bool wasActive = from->activeChild == this;
    from->removeChild(this);
    std::vector<GActionNode*> followers;
    for (int32 i = 0; i < countChildren(); ++i) followers.push_back(getChild(i));
    GActionNode* ownActive = activeChild;
    children.clear();
    activeChild = nullptr;
    // The followers fill the gap in order: if X, this, Y loses this with followers p and q, the
    // parent holds X, p, q, Y. The active path continues through the entry's own active follower.
    for (size_t i = 0; i < followers.size(); ++i)
        from->insertChild(followers[i], wasActive && followers[i] == ownActive,
                          position + static_cast<int32>(i));
    parent = nullptr;
    return true;
}

bool GActionNode::moveUnder(GActionNode* q) {
    // All refusals come before detach, so a refused move leaves the tree unchanged.
    if (!parent || !q || q == parent || q == this || q->countChildren() >= 2) return false;
    if (!detach()) return false;
    // With root-A-B-C, moving A under C gives root-B-C-A; moving C under A gives root-A-C-B, where
    // r is B.
    GActionNode* r = q->activeChild;
    if (r) q->removeChild(r);
    q->addChild(this);
    if (r) addChild(r);
    return true;
}

void GActionNode::numberBelow(GActionNode* entry, int32& counter) {
    for (int32 i = 0; i < entry->countChildren(); ++i) {
        GActionNode* child = entry->getChild(i);
        // The first follower continues its parent's branch and each further one opens a new
        // number. If the root has A and B, and A has C and D, then A and C get 0, D gets 1 and B
        // gets 2, three branches in all.
        child->branch = i == 0 ? counter : ++counter;
        numberBelow(child, counter);
    }
}

int32 GActionNode::numberBranches(GActionNode* root) {
    if (!root) return 0;
    root->branch = 0;
    int32 counter = 0;
    numberBelow(root, counter);
    return counter + 1;
}

// Reads the stored number of the last active entry, so numberBranches must have run since the last
// change.
int32 GActionNode::getActiveBranch(GActionNode* root) {
    GActionNode* entry = root;
    while (entry && entry->activeChild) entry = entry->activeChild;
    return entry ? entry->branch : 0;
}
