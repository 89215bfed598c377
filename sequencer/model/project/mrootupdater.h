// `MRootUpdater`, the change collector of one project root (mroot.h).
//
// A data node that changed queues itself here once (its queued bit, node flag 0x2, prevents
// double entries); the first entry asks the update handler for a deferred change of the
// updater, which the UI idle step delivers on the main thread to the updater's one dependent,
// its root. The root then runs `deliverChanges`: one pass that carries the update flags up the
// node tree, refreshes the tracks whose content changed and tells every touched node's
// dependents, however many changes came in since the last pass.
//
// Owned by its root. `queue` and `forget` may be called from any thread; the lock guards the
// queue only and is never held while a node or dependent is called. `deliverChanges` runs on the
// main thread.
#pragma once

#include "sequencer/base/objects/fobject.h"
#include "sequencer/base/threads/flock.h"

#include <unordered_set>
#include <vector>

class MDataNode;
class MRoot;

class MRootUpdater : public CmObject {
public:
    CMOBJECT_CLASS(MRootUpdater, CmObject)

    // The update pass's own node bits (node flags word).
    static constexpr uint32 kNodeQueued = 0x2;

    // An updater belongs to a root; the class creator's instance has none and queues nothing.
    explicit MRootUpdater(MRoot* root = nullptr);
    MRootUpdater(const MRootUpdater&) = delete;
    MRootUpdater& operator=(const MRootUpdater&) = delete;
    // Releases the queued nodes (clearing their queued bit) and cancels the deferred change.
    ~MRootUpdater() override;

    // Updaters are never cloned: null.
    CmObject* clone() const override;

    // False without a root or while the root's updates are suspended. Otherwise, under the lock,
    // a node whose queued bit is clear gets it and joins the queue (with a reference); then the
    // update pass is scheduled; true. A node that the running pass still carries flags from is
    // not queued again: that pass delivers its change.
    bool queue(MDataNode* node);
    // Under the lock: clears the node's queued bit and takes it out of the queue.
    void forget(MDataNode* node);
    bool hasQueuedNodes() const;

    // The update pass (main thread): see the source for its steps.
    void deliverChanges();

private:
    MRoot* root;
    mutable FLock lock{"FLock"};
    // Each queued node with one reference, in the order they came.
    std::vector<MDataNode*> nodes;
    // While the pass carries flags upward: the nodes it holds. A change of one of them (a parent
    // that re-sorts a child notifies) is delivered by that pass and queues nothing.
    std::unordered_set<MDataNode*> climbing;
    bool isClimbing = false;
};
