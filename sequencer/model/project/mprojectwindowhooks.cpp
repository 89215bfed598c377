/*
 * Keeps, per project root, the collection and view pointers that a window registers, so that code
 * holding just the root can look them up. Setters create an entry on demand and prune it once both
 * pointers are null; getters never add one. The pointers are borrowed, and MRoot's destructor
 * calls forgetRoot so that no entry outlives its root.
 */
#include "sequencer/model/project/iprojectwindowhooks.h"

#include <vector>

namespace {

// What a project window registered for one root.
struct RootHooks {
    MRoot* root = nullptr;
    ITrackListCollection* collection = nullptr;
    ITrackListView* view = nullptr;
};

// Few projects are open at a time: a short list searched in order.
std::vector<RootHooks>& registry() {
    static std::vector<RootHooks> hooks;
    return hooks;
}

RootHooks* findHooks(MRoot* root) {
    if (!root) return nullptr;
    for (RootHooks& hooks : registry())
        if (hooks.root == root) return &hooks;
    return nullptr;
}

// The pointer points into the vector, so it holds only until the next entry is added or erased.
RootHooks* makeHooks(MRoot* root) {
    if (RootHooks* found = findHooks(root)) return found;
    registry().push_back(RootHooks{root, nullptr, nullptr});
    return &registry().back();
}

// Drops the entry of root once nothing is registered for it.
void prune(MRoot* root) {
    auto& hooks = registry();
    for (auto entry = hooks.begin(); entry != hooks.end(); ++entry) {
        if (entry->root != root) continue;
        // Erasing invalidates the iterator; the return that follows keeps the loop from advancing
        // it.
        if (!entry->collection && !entry->view) hooks.erase(entry);
        return;
    }
}

TrackLimitCheckerFactory limitCheckerFactory = nullptr;

} // namespace

namespace ProjectWindowHooks {

void setTrackListCollection(MRoot* root, ITrackListCollection* collection) {
    if (!root) return;
    makeHooks(root)->collection = collection;
    // Clearing a root that has no entry appends an empty one above, which this removes again.
    prune(root);
}

ITrackListCollection* getTrackListCollection(MRoot* root) {
    RootHooks* hooks = findHooks(root);
    return hooks ? hooks->collection : nullptr;
}

void setTrackListView(MRoot* root, ITrackListView* view) {
    if (!root) return;
    makeHooks(root)->view = view;
    prune(root);
}

ITrackListView* getTrackListView(MRoot* root) {
    RootHooks* hooks = findHooks(root);
    return hooks ? hooks->view : nullptr;
}

void forgetRoot(MRoot* root) {
    auto& hooks = registry();
    for (auto entry = hooks.begin(); entry != hooks.end(); ++entry) {
        if (entry->root != root) continue;
        hooks.erase(entry);
        return;
    }
}

void setTrackLimitCheckerFactory(TrackLimitCheckerFactory factory) {
    limitCheckerFactory = factory;
}

// Without an installed factory the answer is null, so callers must allow for having no checker.
ITrackLimitChecker* makeTrackLimitChecker(MRoot* owner) {
    return limitCheckerFactory ? limitCheckerFactory(owner) : nullptr;
}

} // namespace ProjectWindowHooks
