/*
 * Steps through a history tree one entry at a time, working out the following entry before it
 * returns the present one. The mode picks the way down at each entry, and side branches put off in
 * whole-tree mode wait in a queue until the current path ends.
 */
#include "sequencer/ui/commands/gactionnodeiterator.h"

#include "sequencer/ui/commands/gaction.h"
#include "sequencer/ui/commands/gactionnode.h"

GActionNodeIterator::GActionNodeIterator(GActionNode* start, int32 mode)
    : next(start), start(start), mode(mode) {}

// face is not copied: its default initializer binds it to the new iterator, so calls don't reach
// the old one.
GActionNodeIterator::GActionNodeIterator(const GActionNodeIterator& other)
    : CmObject(other), pending(other.pending), next(other.next), start(other.start), mode(other.mode) {}

tresult GActionNodeIterator::queryInterface(const TUID& iid, void** obj) {
    if (iid == IActionIterator::iid) {
        addRef();
        *obj = static_cast<IActionIterator*>(&face);
        return kResultOk;
    }
    return CmObject::queryInterface(iid, obj);
}

GActionNode* GActionNodeIterator::nextEntry() {
    GActionNode* entry = next;
    if (!entry) return nullptr;
    if (mode < 0) {
        // If the root has A (active) and B, and A has C (active) and D, the order is root, A, C,
        // B, D.
        if (mode == kWholeTree)
            for (int32 i = 0; i < entry->countChildren(); ++i)
                if (GActionNode* child = entry->getChild(i); child != entry->getActiveChild())
                    pending.push_back(child);
        next = entry->getActiveChild();
    } else {
        next = nullptr;
        GActionNode* below = nullptr;
        for (int32 i = 0; i < entry->countChildren(); ++i) {
            GActionNode* child = entry->getChild(i);
            if (child->getBranch() == mode) {
                next = child;
                break;
            }
            if (child->getBranch() < mode) below = child;
        }
        // Without an exact match the way leads through the last follower numbered below the mode:
        // for branch 1 under followers 0 and 2, take 0, since 1 forks off inside it.
        if (!next) next = below;
    }
    if (!next && !pending.empty()) {
        next = pending.front();
        pending.pop_front();
    }
    return entry;
}

GAction* GActionNodeIterator::nextAction() {
    GActionNode* entry = nextEntry();
    return entry ? entry->getAction() : nullptr;
}

void GActionNodeIterator::reset() {
    // Branches still queued would otherwise be walked a second time.
    pending.clear();
    next = start;
}
