// The path of a recursive walk over the event tree, kept so that the walk ends in a tree whose
// nodes lead back to a node the walk is already inside (a loop of holders, as a forged file can
// make): without it such a walk recurses until the stack overflows.
#pragma once

#include <vector>

// One step of a walk of kind Walk: the node enters the walk's path on this thread for the step's
// lifetime. A step whose node is on the path already is a loop: it enters nothing, and the walk
// goes no further from there. A step without node enters nothing and is never a loop. Each kind
// of walk has a path of its own, so that one walk may run inside another.
template <class Walk> class MNodePathStep {
public:
    explicit MNodePathStep(const void* node) : outermost(path == nullptr) {
        if (outermost) path = &own;
        if (!node) return;
        for (const void* passed : *path)
            if (passed == node) {
                looped = true;
                return;
            }
        path->push_back(node);
        entered = true;
    }
    ~MNodePathStep() {
        if (entered) path->pop_back();
        if (outermost) path = nullptr;
    }
    MNodePathStep(const MNodePathStep&) = delete;
    MNodePathStep& operator=(const MNodePathStep&) = delete;

    // False when the node was on the path already: the walk has come round a loop.
    bool isNew() const { return !looped; }
    // True for the first step of a walk.
    bool isOutermost() const { return outermost; }

private:
    static inline thread_local std::vector<const void*>* path = nullptr;
    std::vector<const void*> own;
    bool outermost;
    bool entered = false;
    bool looped = false;
};
