// `MTrackEvent`, the base of every track kind: an event that sits in a track list and owns the
// data node that holds the track's own events.
//
// The track adds to the event its track connection (`MTrack`, through which it reaches the device
// node or mixer channel it plays through; stored under "Track Device"), its content node and
// optional lane node (both counted; the track is the nodes' owner event for as long as it holds
// them), its track loop handler, its colour controller (made on demand), its height and delay, a
// word of track flags and its loop range: the span of project seconds whose content changed since
// the last update pass. Data nodes extend the range when their events change (`extendLoopRange`)
// and clear it once the change has been delivered (`clearLoopRange`); the update pass hands it to
// the connection (`pushLoopRangeToTrack`).
//
// The kinds of track register with the track-kind registry (mtrackkinds.h); `createTrack` asks
// them in registration order for a track that stands for a key object.
//
// Main thread only, except that the update pass clears the range under the root's writer lock.
#pragma once

#include "sequencer/model/edit/events/mevent.h"
#include "sequencer/model/project/itrackcontrol.h"

class FAttributes;
class FMessage;
class MContext;
class MTrack;
class MTrackEventColorController;
class MTrackKind;
class PDeviceNode;
class TSignatureTrack;
class TTempoTrack;
class TrackLoopHandler;

class MTrackEvent : public MEvent {
public:
    CMOBJECT_CLASS(MTrackEvent, MEvent)

    // The keys of the track's own entries in its attribute form.
    static constexpr const char8* kHeightKey = "Height";
    static constexpr const char8* kDelayKey = "Delay";
    static constexpr const char8* kTrackDeviceKey = "Track Device";

    // Track flags.
    enum TrackFlags : int32 {
        // The track takes no track number, and its events cannot be lock-edited from the info
        // line (tempo and marker tracks).
        kNoTrackNumber = 0x1,
        kPermanentLock = 0x4,
        // The track wants onRootChanged when its holding node or root is set.
        kWantsRootChanged = 0x8,
        // The track loops its own material (see TrackLoopHandler).
        kTrackLoopOn = 0x10,
        // The loop state kept while the loop handler is closed.
        kTrackLoopKept = 0x20,
        // isPlayable answers false (marker tracks).
        kNotPlayable = 0x40,
        // Used by the folder kinds.
        kFolderFlagA = 0x200,
        kFolderFlagB = 0x400,
    };

    // A track stores its selection too.
    static constexpr uint16 kTrackStorableFlags = 0x7BFB;
    // The height a track without one shows, in pixels.
    static constexpr int32 kDefaultHeight = 35;
    // The track loop counts as off while the transport runs in this mode.
    static constexpr int32 kTransportModeWithoutTrackLoops = 1;

    // Messages a track handles; kUpdateDone carries the updated node in kNodeAttribute.
    static constexpr const char8* kUpdateDone = "UpdateDone";
    static constexpr const char8* kNodeAttribute = "Node";
    static constexpr const char8* kWriteAccessInRecord = "WriteAccessInRecord";
    // Posted to a track whose existing connection was restored from a template.
    static constexpr const char8* kTemplateApplied = "TemplateApplied";
    // Coupling with the mixer channel (mtrackactivation.cpp).
    static constexpr const char8* kRecordStateChanged = "RecordStateChanged";
    static constexpr const char8* kTriggerRecordEnable = "TriggerRecordEnable";
    static constexpr const char8* kUpdateState = "UpdateState";
    static constexpr const char8* kHasOutput = "HasOutput";
    static constexpr const char8* kTestConstraints = "TestConstraints";
    // Told at once to the track's event controller when the selection changes.
    static constexpr const char8* kTrackSelectionChanged = "TrackSelectionChanged";

    // No connection, no nodes, height 0 (not set), flags 0, start, length and delay 0, empty
    // loop range, no colour controller; makes the track's loop handler.
    MTrackEvent();
    // As above, then keeps node (reference added; may be null) as content node and becomes its
    // owner event, and keeps track (reference added; may be null) as the track connection.
    explicit MTrackEvent(MDataNode* node, MTrack* track = nullptr);
    // Copies the event part and every member. The copy shares the connection, the content and
    // lane nodes, the colour controller and the channel extension with the source, holding its
    // own reference to each (and being an owner event of both nodes); it makes its own loop
    // handler.
    MTrackEvent(const MTrackEvent& other);
    MTrackEvent& operator=(const MTrackEvent&) = delete;
    // Releases the connection; leaves and releases both nodes; cancels the messages still
    // queued for the track; releases the loop handler, colour controller and channel extension.
    ~MTrackEvent() override;

    CmObject* clone() const override;

    // The event part; "Track Device" (the connection as an object the tree does not own, when
    // there is one); "Height" (an integer, only when neither 0 nor 35, and not while the partial
    // store omits heights); "Delay" (a float, only when not 0).
    bool storeAttributes(FAttributes& attributes) override;
    // The event part (false when it fails); then the connection: an existing one restores itself
    // from a "Track Device" tree (and, from a template, "TemplateApplied" is posted to the
    // track); without one the "Track Device" object is taken when it is an `MTrack` (anything
    // else is released). False when the track still has no connection. Then "Height" (missing or
    // 0 gives 35; not read while the partial store omits heights) and "Delay" (0 when missing or
    // not finite); a muted track tells its connection.
    bool restoreAttributes(FAttributes& attributes) override;
    // After the event part: the track connection (an object reference), int32 height, double
    // delay and a reserved object reference (class version 2); class version 1 held connection,
    // uint32 colour and int32 height. 'LExp' carries the lanes' state while the event part is
    // written; 'DrpC' and 'LExp' are removed afterwards. Load clears the remembered-mute and
    // active-lane flags, replaces the connection (an object that is no `MTrack` is released and
    // the load fails), tells the connection when muted, and enables the lanes of the lane node
    // when 'Auto' (or else 'LExp') is above 0. Load answers the archive status (false for another
    // version).
    bool save(CmArchive& archive) override;
    bool load(CmArchive& archive) override;

    // The messages of the coupling with the channel (mtrackactivation.cpp): "RecordStateChanged"
    // (the track list shows the record state anew), "TriggerRecordEnable"
    // (applyRecordFollowsSelection), "UpdateState" (handed to the connected node),
    // "TemplateApplied" (the connected channel completes its template) answer 1; "HasOutput"
    // (object "Device") answers 1 only when the connected node is that device. "UpdateDone"
    // (handed to the cached event controller), "WriteAccessInRecord" and "TestConstraints"
    // (handed to the lane node) answer 0.
    int32 handleMessage(FMessage* message) override;

    // The track-control interface (three ids) and the track's own event interface, whose
    // selection setter goes through the project window's track list when it shows the track.
    tresult queryInterface(const TUID& iid, void** obj) override;

    // Couples the track with its connection and the connected node or channel (loop handler,
    // colour controller, channel extension, track provider, selection parameter, owner-track
    // link) and activates the content node; removes 'frzn' and 'Cpyd'. True.
    bool activate() override;
    // Undoes the coupling, keeping the frozen state in 'frzn'; deactivates the connection and the
    // content node. True.
    bool deactivate() override;
    // Nothing when unchanged; otherwise the selection flag, a project-to-mixer synchronisation
    // request (with the setting on and a track list), the record-follows-selection trigger and
    // "TrackSelectionChanged" to the cached event controller.
    void setSelected(bool on) override;
    // The record-enable flag; posts "RecordStateChanged" to the track.
    void setRecording(bool on) override;
    // The mute flag, handed to the connection; the content node and the track announce a change.
    void setMuted(bool on) override;
    // The selection parameter's changes and its going away, the connected node's state changes
    // (1024), and the content node's changes for the lane node.
    void notify(CmObject* sender, int32 message) override;

    // Track flag kPermanentLock; a change marks the content node (update flags 2) and the
    // connected node's parameter lock follows the value.
    virtual void setPermanentLock(bool on);
    bool isPermanentLock() const { return (trackFlags & kPermanentLock) != 0; }
    // The "lock" property: event flags 0x4048 all set or all clear; a change marks the content
    // node (update flags 2).
    void setEditLocked(bool on);
    // Posts "TriggerRecordEnable" (unique) to the parent track, or to this one without a parent.
    virtual void postTriggerRecordEnable();
    // The connected channel's record enable (IMixerChannel::kRecordEnableTag) follows the track's
    // selection, or that of one of its lanes while its lanes are shown.
    virtual void applyRecordFollowsSelection();

    // "Sync Project and Mixer Selection" (default on): selection changes of tracks and mixer
    // channels are mirrored through the project window's track list. Offered as a preference
    // (mtrackeventpreferences.h).
    static bool isSyncProjectAndMixerSelection();
    static void setSyncProjectAndMixerSelection(bool on);

    // The track-control interface part, without a reference.
    ITrackControl* getTrackControl() { return &controlPart; }

    // Mode 0: the track written into an in-memory archive and read back, with the copy-in-progress
    // bit of the restore mode set meanwhile; the copy loses its transient attributes and carries
    // 'Cpyd' = 1. Null when writing or reading fails. Other modes as the event.
    MEvent* duplicate(int32 mode) override;

    void setStart(double start) override;
    double getStart() const override;
    void setLength(double length) override;
    // The root's project length in the content node's domain when the node belongs to a root;
    // otherwise the stored length.
    double getLength() const override;
    int32 getStackingKind() const override { return kStackByStart; }

    // Sets or clears the active-lane mark (event flag 0x1000), then announces a change.
    void setActive(bool on) override;

    // Leaves the current node (and releases it), keeps node and becomes its owner event. True.
    bool setDataNode(MDataNode* node) override;
    MDataNode* getDataNode() const override { return dataNode; }
    // With kWantsRootChanged, a first root calls onRootChanged(true, root); the connection takes
    // the root as its owner; then the event part hands the root to the content node.
    void setRoot(MRoot* root) override;
    // With kWantsRootChanged and a root, onRootChanged(node != null, root) first.
    void setParentNode(MDataNode* node) override;

    bool isTrack() const override { return true; }
    // A root-level track occurs once, like its root; others count as their holding node.
    uint32 getInstanceCount() const override;
    uint16 getStorableFlags() const override { return kTrackStorableFlags; }
    // The lane node, when there is one, is the track's one extra node.
    int32 countExtraNodes() const override { return laneNode ? 1 : 0; }
    MDataNode* getExtraNode(int32 index) const override { return index == 0 ? laneNode : nullptr; }

    // Lock test: the permanent lock, a frozen track or an event edit lock (flags 0x4048, or the
    // limit lock).
    virtual bool isLocked() const;
    // The lock of a track beyond the edition's limits: set when a project is read, never stored
    // and not cleared by the "lock" property, so it neither outlives this run nor reaches an
    // edition without the limit. It counts as an edit lock.
    void setLimitLocked(bool on) { limitLocked = on; }
    bool isLimitLocked() const { return limitLocked; }
    // The event's edit lock or the limit lock.
    bool isEditLocked() const override;

    // The parent track's answer (false without a parent); audio tracks ask their preference.
    virtual bool recordFollowsSelection() const;
    virtual bool isRecordFollowSuppressed() const;
    // False when node is the lane node already; otherwise leaves and releases the old one,
    // keeps node (reference added) and becomes its owner event.
    virtual bool setLaneNode(MDataNode* node);
    virtual MDataNode* getLaneNode() const { return laneNode; }
    // Lane tracks answer true (their loop range lives on the track they belong to).
    virtual bool isLaneTrack() const;
    virtual bool isFolder() const;
    // Walking outward from the holding node, the nearest folder track (outermost false) or the
    // farthest one (true); null when there is none.
    virtual MTrackEvent* getEnclosingFolder(bool outermost) const;
    // The holding track's answer; false when the track is held by no track.
    virtual bool expandEnclosingFolders();
    // Mode 1 refuses a track whose content node holds events; a track that refuses removal or
    // is frozen is refused in every mode.
    virtual bool canRemove(int32 mode) const;
    // The event removal test: the track can be edited (not recording) and is sizable.
    virtual bool canRemoveTrack() const;
    // Takes over the caller's reference to track as the connection (the old one is released).
    virtual bool setTrack(MTrack* track);
    virtual MTrack* getTrack() const { return connection; }
    // With the transport's cycle on: moves the event's start back to the left locator (keeping
    // its end) when it starts later. True.
    virtual bool extendStartToLeftLocator(MEvent* event, MContext* context);
    // With the cycle on: makes the event end at the right locator when it ends 1e-5 s or more
    // away from it. True.
    virtual bool fitEndToRightLocator(MEvent* event, MContext* context);
    // With a connected device node, its frozen state; otherwise the 'frzn' attribute.
    virtual bool isFrozen() const;
    // The solo participant of the track: null in this base.
    virtual FObject* getSoloClient() const;
    // Hands the valid loop range (a lane's: its parent track's) to the connection; (0, 0) when
    // there is none or the track does not play. Nothing without a connection.
    virtual void pushLoopRangeToTrack();
    // Whether the track plays (track flag kNotPlayable clear); only a playable track keeps a
    // loop range.
    virtual bool isPlayable() const;
    // The routing state of a connected mixer channel (connection kind 1), null otherwise. The
    // caller gets a reference.
    virtual FAttributes* getRoutingState() const;
    // Hands attributes to the connected mixer channel; false without one.
    virtual bool setRoutingState(FAttributes* attributes);
    // Hook for the kinds: called when the track joins (true) or leaves (false) a root.
    virtual void onRootChanged(bool attached, MRoot* root);

    // Whether the track lies outside the track list at the root's own level (the tempo and
    // signature tracks): its changes go to the root's content node. True when it is held by no
    // node and its root keeps it as tempo or signature track.
    virtual bool isRootLevel() const;
    // The maps a tempo or signature track answers: null in this base.
    virtual TTempoTrack* getTempoMap();
    virtual TSignatureTrack* getSignatureMap();

    // Loop range. Grows the range to cover [rangeStart, rangeEnd] seconds: an empty range
    // (start > end) becomes the given one. A lane track passes it on to the track its lane
    // belongs to (only when there is one, other than itself and playable). Nothing unless
    // playable.
    void extendLoopRange(double rangeStart, double rangeEnd);
    // True with the range while it is valid (start < end) and the track is playable.
    bool getLoopRange(double& rangeStart, double& rangeEnd) const;
    // Back to the empty range (0, -1); a lane track also clears that of its parent track.
    void clearLoopRange();
    // The names the data nodes and the update pass use.
    bool acceptsDirtyRanges() const { return isPlayable(); }
    void extendDirtyRange(double rangeStart, double rangeEnd) { extendLoopRange(rangeStart, rangeEnd); }
    bool getDirtyRange(double& rangeStart, double& rangeEnd) const {
        return getLoopRange(rangeStart, rangeEnd);
    }
    void clearDirtyRange() { clearLoopRange(); }

    // The track whose lane node holds this track (holding node with the lane flag and a track as
    // first owner event), or null.
    MTrackEvent* getParentTrack() const;
    // False when node is not of exactly the class of the holding node, or when the holding node
    // is a lane node and node is another one.
    bool canMoveToNode(MDataNode* node) const;

    int32 getTrackFlags() const { return trackFlags; }
    void setTrackFlags(int32 flags) { trackFlags = flags; }
    void setTrackFlag(int32 mask, bool on) { trackFlags = on ? (trackFlags | mask) : (trackFlags & ~mask); }
    int32 getHeight() const { return height; }
    void setHeight(int32 pixels) { height = pixels; }
    double getDelay() const { return delay; }
    void setDelay(double seconds) { delay = seconds; }
    // The connection's delay plus the track's own one.
    double getEffectiveDelay() const;

    // The 'InPl' attribute: in-place editing in the project window while above 0. The setter
    // announces a change.
    bool isInPlaceEditing() const;
    void setInPlaceEditing(bool on);

    // Track loop: track flag kTrackLoopOn; active unless the transport runs in the mode without
    // track loops (without a transport the flag alone decides).
    void setTrackLoopActive(bool on);
    bool isTrackLoopActive() const;
    TrackLoopHandler* getLoopHandler() const { return loopHandler; }

    // The colour controller, made on first use; a copy that still shares its source's makes its own.
    MTrackEventColorController* ensureColorController();
    MTrackEventColorController* getColorController() const { return colorController; }

    // The optional object whose interface the mixer channel receives on activation; null in the
    // model. The track takes over the caller's reference.
    void setChannelExtension(FObject* extension);
    FObject* getChannelExtension() const { return channelExtension; }

    // New tracks count in seconds: track receives the seconds domain. Nothing when either is null.
    static void setDefaultTimeDomain(MTrackEvent* track, MRoot* root);

    // Track-kind registry (mtrackkinds.h). The registry takes over kind; order of registration is
    // the order of search.
    static void registerTrackKind(MTrackKind* kind);
    // Whether some registered kind accepts key.
    static bool canCreateTrack(FObject* key, MRoot* root);
    // The track the first accepting kind makes for root (the caller's reference), or null.
    static MTrackEvent* createTrack(FObject* key, MRoot* root);

    // The track-control properties a kind adds, asked before the track's own ones: the kind's
    // answer, or kNotImplemented (here) for a name it does not know.
    virtual tresult setKindProperty(const char8* name, bool value);
    virtual tresult getKindProperty(const char8* name);

private:
    class TrackControlPart : public ITrackControl {
    public:
        explicit TrackControlPart(MTrackEvent& track) : track(track) {}
        TrackControlPart(const TrackControlPart&) = delete;
        TrackControlPart& operator=(const TrackControlPart&) = delete;
        tresult queryInterface(const TUID& iid, void** obj) override {
            return track.queryInterface(iid, obj);
        }
        uint32 addRef() override { return track.addRef(); }
        uint32 release() override { return track.release(); }
        FUnknown* findParameter(int32 tag) override;
        bool isLinearTimeBase() override;
        tresult setTimeBase(FUnknown* context, bool linear, FUnknown* target) override;
        tresult reserved1() override { return kResultOk; }
        FUnknown* getChannelInterface() override;
        tresult getLoopRange(double* start, double* end) override;
        tresult reserved2() override { return kResultOk; }
        tresult setProperty(const char8* name, bool value) override;
        tresult getProperty(const char8* name) override;

    private:
        MTrackEvent& track;
    };
    class TrackEventObject : public MEventObject {
    public:
        explicit TrackEventObject(MTrackEvent& track) : MEventObject(track) {}
        tresult setSelected(FUnknown* context, bool on) override;
    };

    // Undoes what activation left with the selection parameter and on the node it coupled with
    // (whatever the connection holds by now); the destructor calls it too, so nothing keeps
    // pointing at a track that is gone.
    void releaseChannelCoupling();
    // Takes track (the caller's reference) as the connection in place of the current one, whose
    // coupling is undone and which is disconnected first when this track connected it.
    void replaceConnection(MTrack* track);

    // The track that keeps the loop range of this one (itself unless a lane track), or null when
    // the walk breaks off.
    MTrackEvent* findRangeTarget() const;
    // The other track whose lane this is (the content node's first owner event), or null.
    MTrackEvent* laneOwner() const;

    int32 height = 0;
    MTrack* connection = nullptr;
    MDataNode* dataNode = nullptr;
    MDataNode* laneNode = nullptr;
    TrackLoopHandler* loopHandler = nullptr;
    int32 trackFlags = 0;
    // Runtime only (see setLimitLocked): copies start without it.
    bool limitLocked = false;
    double start = 0.0;
    double length = 0.0;
    double delay = 0.0;
    double loopStart = 0.0;
    double loopEnd = -1.0;
    MTrackEventColorController* colorController = nullptr;
    FObject* channelExtension = nullptr;
    // The node this track coupled with on activation (counted), until the coupling is undone. A
    // copy sharing the connection is not coupled: activated while another track drives and
    // observes the connected node, it leaves the node's coupling to that track.
    PDeviceNode* coupledObject = nullptr;
    // Whether this track's activation connected the connection: only then does its deactivation
    // disconnect it (a copy sharing the connection leaves it to the track that connected it).
    bool drivesConnection = false;
    TrackControlPart controlPart{*this};
    TrackEventObject trackObject{*this};
};
