/*
 * Walks a tree depth first, parents before their children, forwards or backwards. The stack holds
 * the entries descended into on the way to the present candidate, so leaving a subtree means
 * popping its parent. step and stepBack find the neighbouring entry without testing it; first,
 * next, previous and last repeat them until passes agrees or the walk runs out.
 */
#include "sequencer/ui/trees/gtreeiterator.h"

#include "sequencer/ui/trees/gtree.h"
#include "sequencer/ui/trees/gtreeentry.h"
#include "sequencer/ui/trees/gtreeinformer.h"

GTreeIterator::GTreeIterator(const GTree* tree, int32 flags)
    : tree(tree), flags(flags), start(tree ? tree->getRoot() : nullptr), childrenOnly(false) {
    first();
}

GTreeIterator::GTreeIterator(const GTree* tree, GTreeEntry* start, int32 flags)
    : tree(tree), flags(flags), start(start), childrenOnly(true) {
    first();
}

bool GTreeIterator::passes(const GTreeEntry* candidate) const {
    if ((flags & kFoldersOnly) && !candidate->isExpandable()) return false;
    if ((flags & kWithObject) && !candidate->getObject()) return false;
    if (flags & kFiltered) {
        // Without a tree or an informer, kFiltered rejects nothing.
        GTreeInformer* informer = tree ? tree->getInformer() : nullptr;
        if (informer && !informer->accept(const_cast<GTreeEntry*>(candidate))) return false;
    }
    return true;
}

// An entry that fails kFoldersOnly or kWithObject is skipped, yet its sub-entries are still
// visited. With kFiltered set, failing any of the tests closes the whole subtree.
bool GTreeIterator::mayDescend(const GTreeEntry* candidate) const {
    if (!(flags & kRecursive) || candidate->subEntryCount() == 0) return false;
    if ((flags & kExpandedOnly) && !candidate->isExpanded()) return false;
    if ((flags & kFiltered) && !passes(candidate)) return false;
    return true;
}

GTreeEntry* GTreeIterator::step(GTreeEntry* from) {
    // The start entry itself (iterating from the root) is left through its sub-entries only.
    if (mayDescend(from)) {
        stack.push_back(from);
        return from->getFirstSubEntry();
    }
    // Start was not descended into, and its siblings lie outside the walk.
    if (from == start) return nullptr;
    GTreeEntry* sibling = from->getNextSibling();
    while (!sibling) {
        if (stack.empty()) return nullptr;
        GTreeEntry* up = stack.back();
        stack.pop_back();
        // Start's subtree is used up; going on to its sibling would leave the walk.
        if (up == start) return nullptr;
        sibling = up->getNextSibling();
    }
    return sibling;
}

void GTreeIterator::first() {
    stack.clear();
    entry = nullptr;
    if (!start) return;
    GTreeEntry* candidate = start;
    if (childrenOnly) {
        candidate = start->getFirstSubEntry();
        if (!candidate) return;
        // The walk below start stays below it: start counts as descended into.
        stack.push_back(start);
    }
    while (candidate && !passes(candidate)) candidate = step(candidate);
    entry = candidate;
}

// At either end entry is null, and next and previous both answer null until first or last sets a
// new position.
GTreeEntry* GTreeIterator::next() {
    GTreeEntry* answer = entry;
    if (!entry) return nullptr;
    GTreeEntry* candidate = step(entry);
    while (candidate && !passes(candidate)) candidate = step(candidate);
    entry = candidate;
    return answer;
}

GTreeEntry* GTreeIterator::deepestLast(GTreeEntry* from) {
    while (mayDescend(from)) {
        stack.push_back(from);
        from = from->getLastSubEntry();
    }
    return from;
}

// Reverses step. With root R holding A (with A1 and A2) and B, an unfiltered recursive walk goes
// back from B to A2, A1, A and R: a parent follows its children here, so it is answered when
// popped.
GTreeEntry* GTreeIterator::stepBack(GTreeEntry* from) {
    if (from == start && !childrenOnly) return nullptr;
    if (GTreeEntry* sibling = from->getPreviousSibling()) return deepestLast(sibling);
    if (stack.empty()) return nullptr;
    GTreeEntry* up = stack.back();
    stack.pop_back();
    if (up == start && childrenOnly) return nullptr;
    return up;
}

GTreeEntry* GTreeIterator::previous() {
    GTreeEntry* answer = entry;
    if (!entry) return nullptr;
    GTreeEntry* candidate = stepBack(entry);
    while (candidate && !passes(candidate)) candidate = stepBack(candidate);
    entry = candidate;
    return answer;
}

void GTreeIterator::last() {
    stack.clear();
    entry = nullptr;
    if (!start) return;
    GTreeEntry* candidate = start;
    if (childrenOnly) {
        candidate = start->getLastSubEntry();
        if (!candidate) return;
        stack.push_back(start);
    }
    candidate = deepestLast(candidate);
    while (candidate && !passes(candidate)) candidate = stepBack(candidate);
    entry = candidate;
}
