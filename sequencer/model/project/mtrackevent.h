// `MTrackEvent`, the base of every track kind: an event that sits in a track list and owns the
// data node that holds the track's own events.
//
// The track adds to the event its content node (counted; the track is the node's user for as
// long as it holds it), a word of track flags, its height and delay, and its dirty range (the
// track's loop range): the span of project seconds whose content changed since the last update
// pass. Data nodes extend it when their events change (`acceptsDirtyRanges`, `extendDirtyRange`)
// and clear it once the change has been delivered (`clearDirtyRange`); the update pass hands it
// to the track's connection (`pushLoopRangeToTrack`). The connection to the engine, lanes,
// folders and activation come with the track model; until then a track has no connection.
//
// Main thread only, except that the update pass clears the range under the root's writer lock.
#pragma once

#include "sequencer/model/edit/mevent.h"

class FMessage;
class TSignatureTrack;
class TTempoTrack;

class MTrackEvent : public MEvent {
public:
    CMOBJECT_CLASS(MTrackEvent, MEvent)

    // Track flags.
    enum TrackFlags : int32 {
        // The track takes no track number, and its events cannot be lock-edited from the info
        // line (tempo and marker tracks).
        kNoTrackNumber = 0x1,
        kPermanentLock = 0x4,
        // The track wants onRootChanged when its holding node or root is set.
        kWantsRootChanged = 0x8,
        kTrackLoopOn = 0x10,
        kTrackLoopKept = 0x20,
        // isPlayable answers false (marker tracks).
        kNotPlayable = 0x40,
    };

    // A track stores its selection too.
    static constexpr uint16 kTrackStorableFlags = 0x7BFB;
    // The height a track without one shows, in pixels.
    static constexpr int32 kDefaultHeight = 35;

    // Messages a track handles.
    static constexpr const char8* kUpdateDone = "UpdateDone";
    static constexpr const char8* kWriteAccessInRecord = "WriteAccessInRecord";

    // No content node, height 0 (not set), flags 0, start, length and delay 0, empty loop range.
    MTrackEvent();
    // Keeps node (reference added; may be null) and becomes its user.
    explicit MTrackEvent(MDataNode* node);
    // Copies the event part and every member; the copy shares the content node with the source,
    // holding its own reference, and is a user of it too.
    MTrackEvent(const MTrackEvent& other);
    MTrackEvent& operator=(const MTrackEvent&) = delete;
    // Stops being the node's user and releases it.
    ~MTrackEvent() override;

    CmObject* clone() const override;

    // The event part, then "Height" (an integer, only when neither 0 nor 35, and not while the
    // copy mode omits heights) and "Delay" (a float, only when not 0).
    bool storeAttributes(FAttributes& attributes) override;
    // The event part (false when it fails), then "Height" (missing or 0 gives 35; not read while
    // the copy mode omits heights) and "Delay" (0 when missing or not finite).
    bool restoreAttributes(FAttributes& attributes) override;
    // After the event part: the track connection (an object reference), int32 height, double
    // delay and a reserved object reference; class version 1 held connection, uint32 colour and
    // int32 height. Load answers the archive status (false for another version).
    bool save(CmArchive& archive) override;
    bool load(CmArchive& archive) override;

    // "UpdateDone" (object "Node": the node whose change was delivered) and
    // "WriteAccessInRecord" (a part of the track is written while it records): recognised, and
    // handed to the track's event controller once there is one; 0 (not consumed) in this base.
    int32 handleMessage(FMessage* message) override;

    void setStart(double start) override;
    double getStart() const override;
    void setLength(double length) override;
    // The root's project length in the content node's domain when the node belongs to a root;
    // otherwise the stored length.
    double getLength() const override;
    int32 getStackingKind() const override { return kStackByStart; }

    // Leaves the current node (and releases it), keeps node and becomes its user. True.
    bool setDataNode(MDataNode* node) override;
    MDataNode* getDataNode() const override { return dataNode; }
    // With kWantsRootChanged, a first root calls onRootChanged(true, root); then the event part
    // hands the root to the content node.
    void setRoot(MRoot* root) override;
    // With kWantsRootChanged and a root, onRootChanged(node != null, root) first.
    void setParentNode(MDataNode* node) override;

    bool isTrack() const override { return true; }
    // A root-level track occurs once, like its root; others count as their holding node.
    uint32 getInstanceCount() const override;
    uint16 getStorableFlags() const override { return kTrackStorableFlags; }

    // Lock test: the permanent lock, a frozen track or an event edit lock.
    virtual bool isLocked() const;
    // Without a track connection: false (the 'frzn' state comes with activation).
    virtual bool isFrozen() const;
    // Lane tracks answer true (their dirty range lives on the track they belong to).
    virtual bool isLaneTrack() const;
    // Whether the track plays (track flag kNotPlayable clear); only a playable track accepts a
    // dirty range.
    virtual bool isPlayable() const;
    // Hands the dirty range to the track's connection; nothing without one.
    virtual void pushLoopRangeToTrack();
    // Hook for the kinds: called when the track joins (true) or leaves (false) a root.
    virtual void onRootChanged(bool attached, MRoot* root);
    // Whether the track lies outside the track list at the root's own level (the tempo and
    // signature tracks): its changes go to the root's content node. True when it is held by no
    // node and its root keeps it as tempo or signature track.
    virtual bool isRootLevel() const;
    // The maps a tempo or signature track answers: null in this base.
    virtual TTempoTrack* getTempoMap();
    virtual TSignatureTrack* getSignatureMap();

    // The dirty range is accepted while the track is playable.
    bool acceptsDirtyRanges() const { return isPlayable(); }
    // Grows the dirty range to cover [rangeStart, rangeEnd] seconds: an empty range (start > end)
    // becomes the given one. A lane track passes it on to the track its lane belongs to (only
    // when there is one, other than itself and playable). Nothing unless playable.
    void extendDirtyRange(double rangeStart, double rangeEnd);
    // True with the range while it is valid (start < end) and the track is playable.
    bool getDirtyRange(double& rangeStart, double& rangeEnd) const;
    // Back to the empty range (0, -1); a lane track also clears that of its parent track.
    void clearDirtyRange();
    // The track whose lane node holds this track (holding node with the lane flag and a track as
    // primary user), or null.
    MTrackEvent* getParentTrack() const;

    int32 getTrackFlags() const { return trackFlags; }
    void setTrackFlags(int32 flags) { trackFlags = flags; }
    int32 getHeight() const { return height; }
    void setHeight(int32 pixels) { height = pixels; }
    double getDelay() const { return delay; }
    void setDelay(double seconds) { delay = seconds; }
    // Without a connection, the track's own delay.
    double getEffectiveDelay() const { return delay; }

private:
    // The track that keeps the dirty range of this one (itself unless a lane track), or null
    // when the walk breaks off.
    MTrackEvent* findRangeTarget() const;

    MDataNode* dataNode = nullptr;
    int32 height = 0;
    int32 trackFlags = 0;
    double start = 0.0;
    double length = 0.0;
    double delay = 0.0;
    double loopStart = 0.0;
    double loopEnd = -1.0;
};
