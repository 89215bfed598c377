// `MRoot`, the model of one open project: the top event of the event tree, whose content node
// holds the project's track list.
//
// The root owns what belongs to the project as a whole: its reader/writer lock, the change
// collector (`MRootUpdater`, mrootupdater.h) that batches the changes of its data nodes into one
// update pass on the main thread, the construction state (no changes queued while the project is
// being built or read, `isQueueingChanges`), the working directory,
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

#include "sequencer/base/strings/fstring.h"
#include "sequencer/base/threads/flock.h"
#include "sequencer/base/threads/frwlock.h"
#include "sequencer/model/edit/events/mgroupevent.h"
#include "sequencer/model/project/iroot.h"
#include "sequencer/ui/commands/gactionprocessor.h"

#include <atomic>
#include <vector>

class FFileType;
class FAttributes;
class FMemoryStream;
class FNPath;
class FStream;
class GAction;
class GActionProcessor;
class ITrackClassFactory;
class IProjectDocument;
class ISampleRateProvider;
class MAutoFadeSetting;
class MContext;
class MEditContext;
class MEventFilter;
class MMacroCommand;
class MRootUpdater;
class MTrackEvent;
class MTransferMatrix;
class PPool;
class TSignatureTrack;
class TTempoTrack;

class MRoot : public MGroupEvent {
public:
    CMOBJECT_CLASS(MRoot, MGroupEvent)

    // The keys of the project's attribute form.
    static constexpr const char8* kTempoTrackKey = "Tempo Track";
    static constexpr const char8* kSignatureTrackKey = "Signature Track";
    static constexpr const char8* kMarkerTrackKey = "Marker Track";
    static constexpr const char8* kOldMarkerKey = "Marker";
    static constexpr const char8* kWorkingDirectoryKey = "Working Directory";
    static constexpr const char8* kPoolKey = "Pool";
    static constexpr const char8* kAutoFadeKey = "Auto Fade Settings";
    static constexpr const char8* kEventIDsKey = "Event IDs";
    static constexpr const char8* kIDKey = "ID";
    static constexpr const char8* kEventKey = "Event";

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

    FOBJECT_DECLARE_UNKNOWN

    // The stored forms (above). Store and save tell the root listeners first, then hold the reader
    // lock; both purge the event IDs before writing them. Restore never fails on a missing member:
    // each takes its default (a new pool, tempo 120, 4/4, a new marker track, the default fades);
    // objects of the wrong class are released and count as missing. Load fails when the event
    // part, the working directory, the pool, the tempo or the signature track is missing, when a
    // count exceeds what the stream still holds, and on a stream error. A stored construction bit
    // (0x4000) is not taken: it follows the state. Both clear the modified flag and bind the
    // time and marker tracks and the pool to this root.
    CMOBJECT_DECLARE_STORAGE_OPS
    // The root's activation mark is the live state of its project, never stored: a root saved while
    // active and read again would look active already and its activation would skip its tracks.
    uint16 getStorableFlags() const override { return uint16(MEvent::getStorableFlags() & ~kActive); }

    // The interfaces that live inside the root (no reference added).
    IRoot* getRootInterface() { return &rootInterface; }

    // --- activation, device setup and idle (mrootactivation.cpp) ---

    // Makes the root the active project's: hands the transport device the project length and the
    // marker track, calls the sample-rate provider, gives the studio the project's device setup
    // (the archive read from the file, else the snapshot of the last deactivation, else the
    // studio's defaults; each is consumed), makes the undo history the studio's, gives the
    // transport the tempo and signature maps, activates the unplaced time and marker tracks,
    // sends "Before Activate" to every track, activates the placed tracks, ends the construction
    // state, lets the studio finish, renumbers the tracks, locates the transport device and
    // listens to the UI controller's idle steps. False only when the studio could not restore
    // the stored setup; every step runs anyway. The modified state is left as it was. An active
    // root answers true at once.
    bool activate() override;
    // Takes a device snapshot (not while closing) and the connections' settings, deactivates the
    // time and marker tracks and the placed tracks, leaves the idle list, resets the studio and
    // takes the undo history away from it. A closing root then has every deferred change
    // delivered. True; an inactive root answers true at once.
    bool deactivate() override;
    // While activate runs (state flag 0x8).
    bool isActivating() const { return (stateFlags & kActivationRunning) != 0; }
    // Whether the root was ever activated (state flag 0x100).
    bool wasActivatedOnce() const { return (stateFlags & kActivatedOnce) != 0; }
    // Ends the construction state (event flag 0x4000): changed nodes are queued from now on. A
    // root whose content node holds no events first has every deferred change delivered. Nothing
    // happens once the state has ended.
    void endConstruction();

    // The device setup of the project for its "Devices" record: the stored snapshot, else, while
    // the root is active, a new record the studio fills with its current setup (null when it
    // fails), else null. A reference is added for the caller.
    FAttributes* getDeviceSnapshot();
    // Keeps the snapshot (taking over the caller's reference; null drops the stored one).
    void setDeviceSnapshot(FAttributes* snapshot);
    // Keeps the device archive read from a project file (taking it over; null drops the stored
    // one) and rewinds it; the next activation reads it in preference to a snapshot.
    void setDeviceArchive(FMemoryStream* stream);
    bool hasDeviceSnapshot() const { return deviceSnapshot != nullptr; }
    bool hasDeviceArchive() const { return deviceArchive != nullptr; }

    // Times in seconds; the project starts at 0. setLength caps at kMaxLength and hands the
    // length on to the tempo and signature tracks and, while the project is active, to the
    // transport device.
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
    // Queues a changed node for the next update pass (`MRootUpdater::queueNode`): false when the
    // root has no updater or queues no changes yet; the node then delivers at once. Any thread.
    bool queueChangedNode(MDataNode* node);
    bool queueNode(MDataNode* node);
    // The node leaves the queue and loses its queued bit (when it is detached or destroyed).
    void unqueueNode(MDataNode* node);
    void forgetNode(MDataNode* node);
    // Whether nodes are waiting for the update pass.
    bool hasPendingUpdates() const;

    // Changed nodes are queued only once the root is built: its event flag kFullEditLock
    // (0x4000, "under construction") is clear. While it is set (the project is being built or
    // read) nodes drop their changes instead of delivering them. Queueing threads read the
    // atomic copy of the flag. Set on the main thread; the first activation clears it.
    bool isQueueingChanges() const { return queueing.load(std::memory_order_acquire); }
    void setQueueingChanges(bool state) {
        queueing.store(state, std::memory_order_release);
        setFlag(kFullEditLock, !state);
    }
    // Older names of the same state.
    bool areUpdatesSuspended() const { return !isQueueingChanges(); }
    void setUpdatesSuspended(bool state) { setQueueingChanges(!state); }
    bool isLoading() const { return !isQueueingChanges(); }

    // Delivery disabled (state flag 0x10): the updater's deferred change reaches nobody and the
    // nodes stay queued; enabling again delivers them.
    void setUpdatesEnabled(bool enabled);
    bool areUpdatesEnabled() const { return (stateFlags & kDeliveryDisabled) == 0; }
    // Quiet delivery (state flag 0x4): no busy cursor, the tracks do not push their loop ranges.
    void setQuietDelivery(bool quiet);
    // Every queued node is told at once, without climbing (`MRootUpdater::flush`).
    void flushUpdates();

    // The open macro: the commands of one recording or edit gesture that become one undo step.
    // getOpenMacro adds a reference to the open macro; with create, a new one is opened when none
    // is (the caller holds its one reference) and undo and redo refuse until it closes. Null when
    // none is open and none is made. Every holder gives its reference back through
    // releaseOpenMacro; the last one closes it: an empty macro goes, another waits for the next
    // idle step (`deliverClosedMacros`). A macro that is not the open one is simply released.
    MMacroCommand* getOpenMacro(bool create);
    void releaseOpenMacro(MMacroCommand* macro);
    bool hasOpenMacro() const;
    // The idle step's delivery of closed macros: each becomes one entry "Record" of the history.
    void deliverClosedMacros();

    // Called for every action the root's undo history performs: the constraint pass, unless
    // closed macros are being delivered.
    void onActionPerformed(GAction* action);
    // Sets flag 0x80 and asks the updater for a pass, delivering nothing now: a command that
    // changed the project's structure (a replace or split that regrouped) calls it. The pass runs
    // on the main thread at the next idle step and then calls the change-delivered hook, which
    // settles the edit's replacements and clears the flag.
    void markStructureChanged();
    // Numbers the tracks' connections as mixer indexes (tracks with flag 0x1, a 'TBan' above 0
    // or no connection take none); with several track lists, by 'TLID' group from 9 down to 0.
    // "Several track lists" counts the lists that hold at least one of the project's tracks
    // (time tracks aside): a second, empty list does not change the order.
    void renumberTracks();
    // Removes the tracks outside the undo history, drops every history entry that refers to
    // them and delivers the changes at once. Flag 0x20 stands while it runs.
    void removeTracksNow(const std::vector<MTrackEvent*>& tracks);
    bool isRemovingTracks() const { return (stateFlags & kRemovingTracks) != 0; }

    // A whole save under the read lock: writers on other threads wait until the archive writer
    // has written the last byte, also the parts it writes after the root has stored itself.
    // The binary form inside the project container (chunk name `name`), and the attribute form
    // as XML (root reference `name`, document tag `tag`). False when the writer fails.
    bool writeProjectContainer(FStream& stream, const char8* name);
    bool writeProjectXml(FStream& stream, const char8* name, const char8* tag);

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
    ISampleRateProvider* getSampleRateProvider() const { return provider; }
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

    // Queries about the project as a whole and utilities for its tracks (mrootqueries.cpp).
    //
    // Where the events begin and end, in project seconds: a depth-first walk of the content node
    // that descends into the tracks (each through its child context) and measures every other
    // event the filter (null: all) accepts. A point event ends at its start. 0 when nothing is
    // found.
    double getLastEventEnd(MEventFilter* filter);
    double getFirstEventStart(MEventFilter* filter);
    // When the last event ends beyond the project length, the length becomes that end plus 10 s.
    void fitLengthToEvents();
    // The project's name: null without owner document; without a file the document's title (the
    // translated "Untitled" when it is empty); else the file name, without its extension when the
    // file is of the application's document type (`setDocumentFileType`). The text lives in the
    // root and is rewritten by the next call: a caller that keeps it copies it.
    const char16* getName() const override;
    // renameProject, its answer dropped.
    void setName(const char16* name) override;
    // Without a file: sets the document's title. Otherwise renames the project file inside its own
    // folder: the name must be a plain file name (not empty, no "/" or "\", not "." or ".."),
    // and it keeps the file's extension. False, with the file where it was, for any other name
    // and when the file system refuses; on success the document is told the new path.
    bool renameProject(const char16* name);
    // The owner document's title; false without document or title (a document that answers an
    // empty title gives true and an empty text, unlike getName, which shows "Untitled").
    bool getTitle(String& out) const;
    // The owner document's file; without document, the "FNPath" kept in the event attribute
    // 'PATH'; else null. No reference added.
    const FNPath* getDocumentPath() const;
    // The first desktop window of class "UWindow" whose model is the owner document; null when
    // none. No reference added.
    FUnknown* getProjectWindow() const;
    // A track class object by name (one reference): from the installed factory, else from the
    // component registry's category "Track Class"; null when neither knows the name.
    FUnknown* createTrackClass(const char8* name) const;
    // The context an event lies in, with one reference: with useEditContext an edit context that
    // already shows the event; else the root's edit context wrapped once per container from the
    // outermost down to the event. Null when the event lies in no node of this project and is no
    // track.
    MEditContext* getEventContext(MEvent* event, bool useEditContext);
    // The same for the event whose content the node is (with useEditContext, an edit context of
    // the node itself first).
    MEditContext* getNodeContext(MDataNode* node, bool useEditContext);
    // The context of the event behind object (one reference), the root's when object is null.
    MContext* getContext(FUnknown* object);
    // Nothing is stored by name in a project: null.
    CmObject* getNamedObject(const char8* name) const;
    // Gives track a name no other track of its class bears: its name, a blank and a number of at
    // least two digits, counting from the number of such tracks plus 1.
    void makeUniqueTrackName(MTrackEvent* track);
    // The editors' track filter: every data node loses the "filtered" mark (node flag
    // kFilteredNode), state flag kTrackFilterActive becomes on, and when on the content nodes of
    // tracks take the mark. When the filter was or is on, the audio track connections drop their
    // loop ranges.
    void setTrackFilter(bool on, const std::vector<MTrackEvent*>& tracks);
    static constexpr uint32 kFilteredNode = 0x1;
    // The application's document file type (null: none), and the track class factory (null:
    // the component registry alone). Process-wide, set at start-up; not owned.
    static void setDocumentFileType(const FFileType* type);
    static void setTrackClassFactory(ITrackClassFactory* factory);

    // Sent by the updater when its deferred change arrives: runs the update pass.
    void notify(CmObject* sender, int32 message) override;
    // With flag 0x80 set (a structure change marked since the last pass): finishes the
    // replacement batch, then clears the flag.
    void onChangeDelivered(int32 message) override;
    // Every message is answered with 1; only "Idle" (the UI controller's idle step) has an effect:
    // closed macros become undo steps. A root that is not active leaves the idle list afterwards.
    int32 handleMessage(FMessage* message) override;

    // Copying and importing tracks between projects (mroottransfer.cpp).
    //
    // A transfer of the tracks' material in [start, end] seconds: one entry per track, first for
    // the tempo, signature and marker tracks that lie outside the track list, then for the
    // top-level tracks in order, each made by the track's edit handler (`copyRange` with flags
    // and mode) or, when that copies nothing, a plain transfer track with a prototype unless
    // flags has kCopyWithoutPrototype. Source and destination indexes count the entries from 0;
    // the matrix has flag kTrackCopy. Null (nothing kept) when no entry was made; else the
    // caller's reference.
    MTransferMatrix* copyTracksToTransfer(double start, double end, int32 flags, int32 mode);
    // Adds to macro the commands that paste the matrix's material at position seconds: into
    // the tracks in place when the project has the matrix's track structure; otherwise into
    // tracks matched by class and name, creating the missing ones at the end of the track list
    // (none with kPasteSelectedOnly, which also restricts pasting to selected tracks). The
    // handlers always receive kPasteContainer: every entry is a transfer container. The caller
    // performs the macro. True.
    bool importTracks(MMacroCommand* macro, MTransferMatrix* matrix, double position, int32 flags,
                      int32 mode);
    // Copy flag: plain entries carry no prototype.
    static constexpr int32 kCopyWithoutPrototype = 0x8;
    // Paste flags: only selected tracks receive material and no tracks are made; the flag the
    // root adds for a track it has just made in an empty project.
    static constexpr int32 kPasteSelectedOnly = 0x1000;
    static constexpr int32 kPasteIntoNewTrack = 0x80;

private:
    class RootInterface : public IRoot {
    public:
        explicit RootInterface(MRoot& root) : root(root) {}
        tresult queryInterface(const TUID& iid, void** obj) override { return root.queryInterface(iid, obj); }
        uint32 addRef() override { return root.addRef(); }
        uint32 release() override { return root.release(); }
        double getProjectLength() override { return root.getLength(); }
        void setProjectLength(double seconds) override { root.setLength(seconds); }
        void fitLengthToEvents() override { root.fitLengthToEvents(); }
        bool setName(const char16* name) override { return root.renameProject(name); }
        float getSampleRateFloat() override;
        int32 getSampleSize() override;
        FNPath* getWorkingDirectory() override { return root.workingDirectory; }
        const FNPath* getDocumentPath() override;
        PPool* getPool() override { return root.pool; }
        FUnknown* getMarkerTrackInterface() override;
        FUnknown* getTempoTrackInterface() override;
        FUnknown* getSignatureTrackInterface() override;
        FUnknown* getProjectWindow() override { return root.getProjectWindow(); }
        MContext* getContext(FUnknown* object) override { return root.getContext(object); }
        FUnknown* createTrackClass(const char8* name) override { return root.createTrackClass(name); }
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

    // The history tells the root of every action it performs.
    class ActionObserver : public IActionObserver {
    public:
        explicit ActionObserver(MRoot& root) : root(root) {}
        void actionAdded(GAction* action) override { root.onActionPerformed(action); }
        void actionWasUndone(GAction*) override {}
        void actionWasRedone(GAction*) override {}

    private:
        MRoot& root;
    };

    void replaceTrack(MTrackEvent*& slot, MTrackEvent* track);
    // Releases the open macro and the closed ones (the root goes).
    void dropMacros();
    // Tells the before-save listeners, unless a ListenersToldScope of this root lives on the
    // calling thread.
    void tellListenersBeforeSave();
    // A whole save: tells the listeners once, before the caller takes the read lock; the root's
    // own store or save inside the scope (same thread) does not tell them again.
    class ListenersToldScope {
    public:
        explicit ListenersToldScope(MRoot& root);
        ~ListenersToldScope();
        ListenersToldScope(const ListenersToldScope&) = delete;
        ListenersToldScope& operator=(const ListenersToldScope&) = delete;

    private:
        const MRoot* previous;
    };
    // The defaults of members a restore or load did not find, the modified flag cleared, the pool
    // and time and marker tracks bound.
    void finishRestore();
    void clearEventIDs();
    bool loadEventIDs(CmArchive& archive, bool wideIDs);
    void collectProjectEvents(std::vector<MEvent*>& list) const;
    // Activation: restores the stored setup (or resets the studio); sends "Before Activate" to
    // every track, automation and unplaced time and marker tracks included.
    bool restoreDeviceSetup();
    void sendBeforeActivate();
    // Activates (on) or deactivates the events of the content node: the placed tracks.
    void activateContent(bool on);
    // The root goes: releases the device archive and snapshot; while still active, also takes its
    // history from the studio and its maps from the transport.
    void dropDeviceSetup();

    FRwLock rwLock{"FRwLock"};
    // Guards the open macro; never taken while the read lock is held.
    mutable FLock plainLock{"FLock"};
    MMacroCommand* openMacro = nullptr;
    ActionObserver actionObserver{*this};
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
    std::atomic<bool> queueing{false};
    // The device setup kept while the project is not active (owned).
    FMemoryStream* deviceArchive = nullptr;
    FAttributes* deviceSnapshot = nullptr;
    // The text getName answers.
    mutable String nameText;
};
