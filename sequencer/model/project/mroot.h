// `MRoot`, the model of one open project: the top event of the event tree, whose content node
// holds the project's track list.
//
// The root owns what belongs to the project as a whole; so far: its reader/writer lock, the
// change collector (`MRootUpdater`, mrootupdater.h) that batches the changes of its data nodes
// into one update pass on the main thread, the updates-suspended and loading states, and the
// tempo and signature tracks. Every event and data node reaches its root through its data node.
//
// Threads: everything runs on the main thread, except the lock itself and the queueing of a
// changed node (`queueNode`), which any thread may call. Readers of the node tree on
// other threads hold the reader lock; structural edits hold the writer lock.
#pragma once

#include "sequencer/base/threads/frwlock.h"
#include "sequencer/model/edit/mevent.h"

#include <atomic>

class GActionProcessor;
class MRootUpdater;
class MTrackEvent;
class TSignatureTrack;
class TTempoTrack;

class MRoot : public MEvent {
public:
    CMOBJECT_CLASS(MRoot, MEvent)

    // The longest project: thirty days.
    static constexpr double kMaxLength = 2592000.0;

    // Updates suspended (as while the project is being built or read): no changed node is
    // queued until `activate` or `setUpdatesSuspended(false)`. Makes the updater and registers as
    // its dependent. No content node, no tempo or signature track.
    MRoot();
    MRoot(const MRoot&) = delete;
    MRoot& operator=(const MRoot&) = delete;
    // Detaches the content node, the tempo and signature tracks and releases them, then the
    // updater (its queued nodes are released and lose their queued bit).
    ~MRoot() override;

    // Roots are never cloned: null.
    CmObject* clone() const override;

    // The attribute form of the root's own members: the event part, then the objects
    // "Tempo Track" and "Signature Track" (a missing track writes nothing), under the reader
    // lock. Restore reads back tracks of class "MTrackEvent" that answer the matching map and
    // binds them; a missing or unfit object leaves the slot as it was.
    bool storeAttributes(FAttributes& attributes) override;
    bool restoreAttributes(FAttributes& attributes) override;
    // The event part. A stored construction bit (0x4000) is not taken: it follows the state.
    bool load(CmArchive& archive) override;

    // The first activation starts the queueing of changed nodes.
    bool activate() override;

    // Times in seconds; the project starts at 0. setLength caps at kMaxLength and hands the
    // length on to the tempo and signature tracks.
    void setStart(double start) override;
    double getStart() const override;
    void setLength(double length) override;
    double getLength() const override;
    int32 getStackingKind() const override { return kStackByStart; }
    // The root occurs once in the project.
    uint32 getInstanceCount() const override { return 1; }
    // The start plus the length.
    double getEnd() const;

    // The content node (the node that holds the track list); the root becomes its user and its
    // root. Null detaches the current one.
    bool setDataNode(MDataNode* node) override;
    MDataNode* getDataNode() const override { return contentNode; }

    // The reader/writer lock (owner-recursive for the writer).
    void lockRead() { rwLock.lockRead(); }
    void unlockRead() { rwLock.unlockRead(); }
    void lockWrite() { rwLock.lockWrite(); }
    void unlockWrite() { rwLock.unlockWrite(); }

    // The project's own undo history, made with the root and released first when it goes.
    GActionProcessor* getActionProcessor() const { return actionProcessor; }

    // The change collector; null never while the root lives.
    MRootUpdater* getUpdater() const { return updater; }
    // Queues a changed node for the next update pass (`MRootUpdater::queue`): false when the
    // root has no updater or its updates are suspended; the node then delivers at once. Any
    // thread.
    bool queueNode(MDataNode* node);
    // The node leaves the queue and loses its queued bit (when it is detached or destroyed).
    void forgetNode(MDataNode* node);
    // Whether nodes are waiting for the update pass.
    bool hasPendingUpdates() const;

    // Updates suspended: nodes are not queued (while the project is built or read). The root's
    // event flag kFullEditLock (0x4000, "under construction") shows the same state to the main
    // thread's readers of the flags word; queueing threads read the atomic. Set on the main thread.
    bool areUpdatesSuspended() const { return updatesSuspended.load(std::memory_order_acquire); }
    void setUpdatesSuspended(bool state) {
        updatesSuspended.store(state, std::memory_order_release);
        setFlag(kFullEditLock, state);
    }
    // Loading: the nodes drop their pending changes instead of delivering them.
    bool isLoading() const { return loading.load(std::memory_order_acquire); }
    void setLoading(bool state) { loading.store(state, std::memory_order_release); }

    // The tempo and signature tracks: the track events (counted), and the maps they answer
    // (`MTrackEvent::getTempoMap` / `getSignatureMap`; null while there is no such track). A new
    // track is bound to this root and takes the root's length; the old one is unbound and
    // released. Null clears the slot.
    void setTempoTrack(MTrackEvent* track);
    void setSignatureTrack(MTrackEvent* track);
    MTrackEvent* getTempoTrackEvent() const { return tempoTrack; }
    MTrackEvent* getSignatureTrackEvent() const { return signatureTrack; }
    TTempoTrack* getTempoTrack() const;
    TSignatureTrack* getSignatureTrack() const;

    // Sent by the updater when its deferred change arrives: runs the update pass.
    void notify(CmObject* sender, int32 message) override;

private:
    void replaceTrack(MTrackEvent*& slot, MTrackEvent* track);

    FRwLock rwLock{"FRwLock"};
    MRootUpdater* updater = nullptr;
    GActionProcessor* actionProcessor = nullptr;
    MDataNode* contentNode = nullptr;
    MTrackEvent* tempoTrack = nullptr;
    MTrackEvent* signatureTrack = nullptr;
    double start = 0.0;
    double length = 0.0;
    std::atomic<bool> updatesSuspended{true};
    std::atomic<bool> loading{false};
};
