// `MRoot`, the model of one open project: the top event of the event tree, whose content node
// holds the project's track list.
//
// The root owns what belongs to the project as a whole: its reader/writer lock, the change
// collector (`MRootUpdater`, mrootupdater.h) that batches the changes of its data nodes into one
// update pass on the main thread, the updates-suspended and loading states, the working directory,
// the media pool (`PPool`), the tempo, signature and marker tracks, the default fades
// (`MAutoFadeSetting`), the table of event IDs, the project's undo history and its modified state.
// Every event and data node reaches its root through its data node. Other components reach it
// through `IRoot` and `IRootInfo` (iroot.h).
//
// Event IDs: stable int32 numbers that references between events (stored in files) use. They
// ascend in table order and only grow; the table holds a reference to each event it names, so an
// ID never leads to a destroyed event; a purge drops the entries of events no longer in the
// project.
//
// Stored forms. Attribute form: the event part, "Working Directory" and "Pool" (unless the
// partial-store word has kOmitProjectFiles), "Tempo Track", "Signature Track", "Marker Track",
// "Auto Fade Settings", then the sub-list "Event IDs" of {"ID", "Event"} (unless kOmitEventIDs).
// Binary form (class version 6): the event part, the objects working directory, pool, marker
// track, tempo track, signature track and auto-fade setting, an int32 count and per entry an int32
// ID and the event. Versions 1 to 5 are read as they were written: 1 to 4 carry a zoom-locations
// object after the signature track (1 to 3 also a track list), 2 and later the auto-fade setting,
// 3 to 5 an int16 count and int16 IDs.
//
// Threads: everything runs on the main thread, except the lock itself and the queueing of a
// changed node (`queueNode`), which any thread may call. Readers of the node tree on
// other threads hold the reader lock; structural edits hold the writer lock.
#pragma once

#include "sequencer/base/threads/frwlock.h"
#include "sequencer/model/edit/mgroupevent.h"
#include "sequencer/model/project/iroot.h"

#include <atomic>
#include <vector>

class FNPath;
class GActionProcessor;
class IProjectDocument;
class ISampleRateProvider;
class MAutoFadeSetting;
class MRootUpdater;
class MTrackEvent;
class PPool;
class TSignatureTrack;
class TTempoTrack;

class MRoot : public MGroupEvent {
public:
    CMOBJECT_CLASS(MRoot, MGroupEvent)

    // The longest project: thirty days.
    static constexpr double kMaxLength = 2592000.0;
    // The class version written; it carries int32 event IDs.
    static constexpr int16 kClassVersion = 6;

    // State flags.
    enum : uint32 {
        kTrackFilterActive = 0x1,
        kModified = 0x2,
        kQuietDelivery = 0x4,
        kActivationRunning = 0x8,
        kDeliveryDisabled = 0x10,
        kRemovingTracks = 0x20,
        kDeliveryRunning = 0x40,
        kStructureChangePending = 0x80,
        kActivatedOnce = 0x100,
    };
    // The event flag that marks a closing root (set with kFullEditLock by setClosing).
    static constexpr uint32 kClosing = 0x8;

    struct EventID {
        int32 id;
        MEvent* event; // counted
    };

    // Updates suspended (as while the project is being built or read): no changed node is
    // queued until `activate` or `setUpdatesSuspended(false)`. Makes the updater and registers as
    // its dependent. No content node, no tempo or signature track.
    MRoot();
    // A new project of the document (not counted, may be null): as above, with a new pool, a tempo
    // track at 120, a 4/4 signature track, a marker track named "Marker" (translated; none while
    // no marker track class is registered) and a copy of the default fades.
    explicit MRoot(IProjectDocument* owner);
    MRoot(const MRoot&) = delete;
    MRoot& operator=(const MRoot&) = delete;
    // Detaches the content node and the time and marker tracks and releases them, then everything else it
    // holds, then the updater (its queued nodes are released and lose their queued bit).
    ~MRoot() override;

    // Roots are never cloned: null.
    CmObject* clone() const override;

    tresult queryInterface(const TUID& iid, void** obj) override;
    uint32 addRef() override { return FObject::addRef(); }
    uint32 release() override { return FObject::release(); }

    // The stored forms (above). Store and save tell the root listeners first, then hold the reader
    // lock; both purge the event IDs before writing them. Restore never fails on a missing member:
    // each takes its default (a new pool, tempo 120, 4/4, a new marker track, the default fades);
    // objects of the wrong class are released and count as missing. Load fails when the event
    // part, the working directory, the pool, the tempo or the signature track is missing, when a
    // count exceeds what the stream still holds, and on a stream error. A stored construction bit
    // (0x4000) is not taken: it follows the state. Both clear the modified flag and bind the
    // time and marker tracks and the pool to this root.
    bool storeAttributes(FAttributes& attributes) override;
    bool restoreAttributes(FAttributes& attributes) override;
    bool load(CmArchive& archive) override;
    bool save(CmArchive& archive) override;

    // The interfaces that live inside the root (no reference added).
    IRoot* getRootInterface() { return &rootInterface; }

    // The first activation starts the queueing of changed nodes.
    bool activate() override;

    // Times in seconds; the project starts at 0. setLength caps at kMaxLength and hands the
    // length on to the tempo and signature tracks.
    void setLength(double length) override;
    int32 getStackingKind() const override { return kStackByStart; }
    // The root occurs once in the project.
    uint32 getInstanceCount() const override { return 1; }
    // The start plus the length.
    double getEnd() const;

    // The content node (the node that holds the track list); the root becomes its user and its
    // root. Null detaches the current one.
    bool setDataNode(MDataNode* node) override;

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

    // The marker track (counted). Null and the current track are ignored. The new track's node is
    // marked (1024) and sends a change, the old track's node likewise while the root still holds
    // the old track; then the old track is unbound and released, the new one bound, and the root's
    // own node marked (1).
    void setMarkerTrack(MTrackEvent* track);
    MTrackEvent* getMarkerTrack() const { return markerTrack; }

    // Members without references.
    FNPath* getWorkingDirectory() const { return workingDirectory; }
    // Takes a reference of its own; null clears.
    void setWorkingDirectory(FNPath* path);
    PPool* getPool() const { return pool; }
    MAutoFadeSetting* getAutoFadeSettings() const { return autoFade; }
    // Takes a reference of its own; null clears.
    void setAutoFadeSettings(MAutoFadeSetting* setting);

    // The document that holds the root and its sample-rate provider (neither counted).
    void setOwnerDocument(IProjectDocument* document) { owner = document; }
    IProjectDocument* getOwnerDocument() const { return owner; }
    void setSampleRateProvider(ISampleRateProvider* source) { provider = source; }
    // The project sample rate; 44100 without provider.
    double getSampleRate() const;

    // State flags (above).
    uint32 getStateFlags() const { return stateFlags; }
    bool isClosing() const { return (getFlags() & kClosing) != 0; }
    // No further node is queued, and no device snapshot is taken at the next deactivation.
    void setClosing();

    // Modified: the flag, or the undo history away from its saved position, or the pool changed.
    void setModified() { stateFlags |= kModified; }
    bool isModified() const;
    // Remembers the history's position, clears the flag and tells the pool.
    void markSaved();

    // Event IDs. registerEventID: 0 for null; the event's ID when it has one; else the last ID
    // plus 1 (1 for an empty table), appended. getEventByID: null when absent; with onlyIfPresent
    // only an event that the project still holds. purgeEventIDs drops the entries of events the
    // project no longer holds (the tracks' events and the time and marker tracks).
    int32 registerEventID(MEvent* event);
    MEvent* getEventByID(int32 id, bool onlyIfPresent) const;
    void purgeEventIDs();
    const std::vector<EventID>& getEventIDs() const { return eventIDs; }
    // Appends an entry taken from elsewhere (a file, another project): false, and nothing kept,
    // unless its ID is above the last one and the event is not in the table yet.
    bool appendEventID(int32 id, MEvent* event);

    // Before-save listeners (not owned; a listener is kept once).
    void addRootListener(IRootListener* listener);
    void removeRootListener(IRootListener* listener);

    // Sent by the updater when its deferred change arrives: runs the update pass.
    void notify(CmObject* sender, int32 message) override;

private:
    class RootInterface : public IRoot {
    public:
        explicit RootInterface(MRoot& root) : root(root) {}
        tresult queryInterface(const TUID& iid, void** obj) override { return root.queryInterface(iid, obj); }
        uint32 addRef() override { return root.addRef(); }
        uint32 release() override { return root.release(); }
        double getProjectLength() override { return root.getLength(); }
        void setProjectLength(double seconds) override { root.setLength(seconds); }
        void fitLengthToEvents() override {}
        bool setName(const char16*) override { return false; }
        float getSampleRateFloat() override;
        int32 getSampleSize() override;
        FNPath* getWorkingDirectory() override { return root.workingDirectory; }
        const FNPath* getDocumentPath() override;
        PPool* getPool() override { return root.pool; }
        FUnknown* getMarkerTrackInterface() override;
        FUnknown* getTempoTrackInterface() override;
        FUnknown* getSignatureTrackInterface() override;
        FUnknown* getProjectWindow() override { return nullptr; }
        MContext* getContext(FUnknown*) override { return nullptr; }
        FUnknown* createTrackClass(const char8*) override { return nullptr; }
        bool isClosing() override { return root.isClosing(); }
        void addRootListener(IRootListener* listener) override { root.addRootListener(listener); }
        void removeRootListener(IRootListener* listener) override { root.removeRootListener(listener); }
        bool isModified() override { return root.isModified(); }
        void setModified() override { root.setModified(); }
        void markSaved() override { root.markSaved(); }

    private:
        MRoot& root;
    };
    class InfoInterface : public IRootInfo {
    public:
        explicit InfoInterface(MRoot& root) : root(root) {}
        tresult queryInterface(const TUID& iid, void** obj) override { return root.queryInterface(iid, obj); }
        uint32 addRef() override { return root.addRef(); }
        uint32 release() override { return root.release(); }
        const char16* getDocumentTitle() override;
        bool isActivationRunning() override { return (root.stateFlags & kActivationRunning) != 0; }

    private:
        MRoot& root;
    };

    void replaceTrack(MTrackEvent*& slot, MTrackEvent* track);
    void tellListenersBeforeSave();
    // The defaults of members a restore or load did not find, the modified flag cleared, the pool
    // and time and marker tracks bound.
    void finishRestore();
    void clearEventIDs();
    bool loadEventIDs(CmArchive& archive, bool wideIDs);
    void collectProjectEvents(std::vector<MEvent*>& list) const;

    FRwLock rwLock{"FRwLock"};
    MRootUpdater* updater = nullptr;
    GActionProcessor* actionProcessor = nullptr;
    MTrackEvent* tempoTrack = nullptr;
    MTrackEvent* signatureTrack = nullptr;
    MTrackEvent* markerTrack = nullptr;
    RootInterface rootInterface{*this};
    InfoInterface infoInterface{*this};
    IProjectDocument* owner = nullptr;
    ISampleRateProvider* provider = nullptr;
    FNPath* workingDirectory = nullptr;
    PPool* pool = nullptr;
    MAutoFadeSetting* autoFade = nullptr;
    std::vector<EventID> eventIDs;
    std::vector<IRootListener*> listeners;
    int64 savedPosition = 0;
    uint32 stateFlags = 0;
    std::atomic<bool> updatesSuspended{true};
    std::atomic<bool> loading{false};
};
