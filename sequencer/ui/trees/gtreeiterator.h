// `GTreeIterator`, the depth-first walk over a `GTree` with filter flags. A value on the caller's
// stack: it keeps only the entries it descended into, so a step allocates nothing once the
// deepest level was reached. The tree must not change while an iterator walks it. Main thread.
//
//   GTreeIterator it(tree, GTreeIterator::kRecursive | GTreeIterator::kWithObject);
//   while (!it.done()) use(it.next());
#pragma once

#include "sequencer/base/objects/ftypes.h"

#include <vector>

class GTree;
class GTreeEntry;

class GTreeIterator {
public:
    // Iteration flags.
    enum Flags : int32 {
        kAll = 0x01,          // no restriction (where no other bit is wanted)
        kFoldersOnly = 0x02,  // expandable entries only
        kWithObject = 0x04,   // entries with a data object only
        kRecursive = 0x08,    // descend into sub-entries
        kExpandedOnly = 0x10, // descend only into expanded entries
        kFiltered = 0x20,     // the tree's informer must accept an entry
        kAllRecursive = kAll | kRecursive,
        kObjectsRecursive = kWithObject | kRecursive,
    };

    // From the root, the root included.
    GTreeIterator(const GTree* tree, int32 flags);
    // Below start, start excluded; the walk never leaves start's subtree.
    GTreeIterator(const GTree* tree, GTreeEntry* start, int32 flags);

    // Answers the current entry and moves to the next one that passes the filter.
    GTreeEntry* next();
    // Answers the current entry and moves backwards.
    GTreeEntry* previous();
    GTreeEntry* current() const { return entry; }
    bool done() const { return entry == nullptr; }
    void first();
    void last();
    // The tree walked, whose owner a filtered walk asks.
    const GTree* getTree() const { return tree; }
    // The number of entries descended into.
    int32 getDepth() const { return int32(stack.size()); }

private:
    bool passes(const GTreeEntry* candidate) const;
    bool mayDescend(const GTreeEntry* candidate) const;
    GTreeEntry* step(GTreeEntry* from);
    GTreeEntry* stepBack(GTreeEntry* from);
    GTreeEntry* deepestLast(GTreeEntry* from);

    GTreeEntry* entry = nullptr;
    const GTree* tree;
    int32 flags;
    std::vector<GTreeEntry*> stack;
    GTreeEntry* start;
    bool childrenOnly;
};
