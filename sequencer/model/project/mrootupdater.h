// `MRootUpdater`, the change collector of one project root (mroot.h).
//
// A data node that changed queues itself here once (its queued bit, node flag 0x2, prevents
// double entries); the first entry asks the update handler for a deferred change of the
// updater, which the UI idle step delivers on the main thread to the updater's one dependent,
// its root. The root then runs `deliverChanges`: one pass that carries the update flags up the
// node tree, reacts to tempo and signature changes, refreshes the tracks whose content changed,
// renumbers the tracks when the track lists changed and tells every touched node's dependents,
// however many changes came in since the last pass. The pass holds a reference to every node it
// carries until it has ended, so a node whose last other holder lets go while its dependents are
// told stays alive for the rest of the pass.
//
// The tempo and signature tracks lie in no node. Their changes are carried to the root's
// content node instead (a deliberate choice: nothing holds them otherwise), which then joins the
// pass with the carried bits, and its dependents are told like those of any other node.
//
// The updater also keeps the macros that closed since the last idle step (`addClosedMacro`);
// `deliverMacros` turns each into one undo step "Record". `testConstraints` sends
// "TestConstraints" to the queued nodes and their events after each action.
//
// Owned by its root. `queueNode` and `unqueueNode` may be called from any thread but a realtime
// one: they take this lock and may allocate. The lock guards the queue only and is never held
// while a node, listener or dependent is called; the node's queued bit lives in its atomic flag
// word, so the main thread's changes of the other bits never race with it. Lock order: the
// root's read lock, then this lock, then the update handler's. Everything else runs on the main
// thread.
#pragma once

#include "sequencer/base/objects/fobject.h"
#include "sequencer/base/threads/flock.h"

#include <unordered_set>
#include <vector>

class GAction;
class IRoot;
class IRootListener;
class MCommandTarget;
class MDataNode;
class MMacroCommand;
class MRoot;

// Offered by a root listener that adds commands of its own after an action or a recording. The
// updater finds it on the listener by dynamic_cast: listeners are not reference counted.
class IRootCommandProvider {
public:
    virtual ~IRootCommandProvider() = default;
    // May submit commands to the target; submits nothing when it has nothing to add.
    virtual void provideCommands(IRoot* root, MCommandTarget* target) = 0;
};

class MRootUpdater : public CmObject {
public:
    CMOBJECT_CLASS(MRootUpdater, CmObject)

    // The update pass's own node bit (node flags word).
    static constexpr uint32 kNodeQueued = 0x2;
    // A pass over more nodes than this shows the busy cursor.
    static constexpr size_t kBusyCursorNodes = 100;

    // An updater belongs to a root; the class creator's instance has none and queues nothing.
    explicit MRootUpdater(MRoot* root = nullptr);
    MRootUpdater(const MRootUpdater&) = delete;
    MRootUpdater& operator=(const MRootUpdater&) = delete;
    // Releases the queued nodes (clearing their queued bit) and the closed macros, and cancels
    // the deferred change.
    ~MRootUpdater() override;

    // Updaters are never cloned: null.
    CmObject* clone() const override;

    // False without a root or while the root queues no changes (`MRoot::isQueueingChanges`).
    // Otherwise, under the lock, a node whose queued bit is clear gets it and joins the queue
    // (with a reference); then a deferred change of the updater is requested (requests before
    // the delivery merge into one); true. A node that the running pass still carries is not
    // queued again: that pass delivers its change.
    bool queueNode(MDataNode* node);
    // Under the lock: clears the node's queued bit and takes it out of the queue.
    void unqueueNode(MDataNode* node);
    // The names the edit model calls.
    bool queue(MDataNode* node) { return queueNode(node); }
    void forget(MDataNode* node) { unqueueNode(node); }
    bool hasQueuedNodes() const;
    size_t countQueuedNodes() const;
    // Requests a deferred change of the updater, so that a pass runs at the next idle step even
    // when no node is queued (the root marked a structure change). Nothing is delivered now.
    void requestPass();

    // The deferred change is cancelled; then every queued node loses its queued bit and is told
    // its change was delivered, without any climbing. A node queued while they are told stays
    // queued, with a delivery of its own requested.
    void flush();

    // The update pass (main thread): see the source for its steps. At its end a root with a
    // structure change marked (`MRoot::markStructureChanged`) has its change-delivered hook
    // called, which finishes the replacement batch.
    void deliverChanges();

    // Takes over the caller's reference of a closed, non-empty macro.
    void addClosedMacro(MMacroCommand* macro);
    bool hasClosedMacros() const { return !closedMacros.empty(); }
    // Releases the closed macros without entering them into the history. The root calls it
    // while its tree is still whole, because the macros' commands point into it.
    void dropClosedMacros();
    // Each closed macro becomes one undo step "Record" of the root's history, with what the
    // listeners add to it. A macro no history takes (no processor, or a refusal) keeps its
    // changes, hears no listener and is released after that one attempt. The caller holds the
    // root's plain lock.
    void deliverMacros(MRoot* root, const std::vector<IRootListener*>& listeners);

    // Sends "TestConstraints" ("Action", "Root") to the queued nodes, their events and the nodes
    // holding those events, then lets the listeners add follow-up commands to the action.
    void testConstraints(MRoot* root, GAction* action, const std::vector<IRootListener*>& listeners);

private:
    MRoot* root;
    mutable FLock lock{"FLock"};
    // Each queued node with one reference, in the order they came.
    std::vector<MDataNode*> nodes;
    // While the pass carries flags upward: the nodes it holds. A change of one of them (a parent
    // that re-sorts a child notifies) is delivered by that pass and queues nothing.
    std::unordered_set<MDataNode*> climbing;
    bool isClimbing = false;
    // Closed macros waiting for the next idle step, one reference each.
    std::vector<MMacroCommand*> closedMacros;
};
