// `MMarkerTrackEvent`, the track that holds a project's markers.
//
// A marker track takes no track number and does not play (track flags kNoTrackNumber and
// kNotPlayable), counts in seconds and is connected to nothing (a connection of kind 2). Its
// content node holds the marker events (mmarkerevent.h). Position markers (the markers without a
// length) and cycle markers (`MRangeMarkerEvent`) are numbered independently: the track hands out
// the smallest free ID of a kind, keeps IDs unique when markers are pasted or moved in, and
// renumbers a kind in time order on request, each change an undoable edit of the project.
//
// The track answers `IMarkerTrack` and the transport's `IMarkerProvider` (over the same
// operations). Main thread only.
#pragma once

#include "sequencer/model/markers/imarkerprovider.h"
#include "sequencer/model/markers/imarkertrack.h"
#include "sequencer/model/project/mtrackevent.h"

class FComponentDescription;
class FilteredMarkerList;
class MMarkerEvent;

class MMarkerTrackEvent : public MTrackEvent {
public:
    CMOBJECT_CLASS(MMarkerTrackEvent, MTrackEvent)

    // The component that makes marker tracks for a project: category "Track Class", name
    // "Marker".
    static constexpr const char8* kTrackClassCategory = "Track Class";
    static constexpr const char8* kTrackClassName = "Marker";
    // The kind name the track answers (any case).
    static constexpr const char8* kKindName = "marker";

    // The undo titles of the track's edits.
    static constexpr const char16* kInsertMarkerTitle = u"Insert Marker";
    static constexpr const char16* kMoveEventsTitle = u"Move Events";
    static constexpr const char16* kReassignPositionIdsTitle = u"Reassign Position Marker IDs";
    static constexpr const char16* kReassignCycleIdsTitle = u"Reassign Cycle Marker IDs";

    // Two points of the track closer than this (in the track's units) are the same place for
    // findAdjacentMarkerPosition.
    static constexpr double kAdjacentTolerance = 1e-4;
    // findCycleMarkerByRange's tolerance, in the track's units.
    static constexpr double kRangeTolerance = 1e-5;

    // The kinds of reassignIds.
    enum MarkerKind : int32 { kPositionKind = 0, kCycleKind = 1 };

    // The creator's form: the marker flags, no connection, no node.
    MMarkerTrackEvent();
    // A marker track of root with its own content node named name and a connection of kind 2
    // owned by root.
    MMarkerTrackEvent(MRoot* root, const char16* name);
    MMarkerTrackEvent(const MMarkerTrackEvent& other);
    // A list of the marker tables that outlives the track forgets it.
    ~MMarkerTrackEvent() override;

    CmObject* clone() const override;

    // The row model of the track's marker tables, made on first request and cached on the track
    // (filteredmarkerlist.h); null without a column list. No reference added.
    static FilteredMarkerList* getFilteredMarkerList(MMarkerTrackEvent* track);

    // The "Track Class"/"Marker" creator: a new track named by the translated "Marker" for a
    // project root (when the project's track limits allow one more); null otherwise.
    static FUnknown* createForRoot(FObject* target, FComponentDescription* description);
    // Registers the creator with the component registry (once).
    static bool registerTrackClass();

    // `IMarkerTrack` and `IMarkerProvider`, then the track's interfaces.
    tresult queryInterface(const TUID& iid, void** obj) override;

    // A marker track is never duplicated: null for every mode.
    MEvent* duplicate(int32 mode) override;
    // The marker tracks' edit handler (mmarkereditpolicy.h).
    MEventHandler* getHandler() const override;
    // Nothing to attach or detach: true.
    bool activate() override;
    bool deactivate() override;
    // A change of the content node is told to the track's own dependents first.
    void notify(CmObject* sender, int32 message) override;
    // The track's load, then up to two markers of the older zero-length class are dropped from
    // the content node.
    bool load(CmArchive& archive) override;
    // "TestConstraints": after the track's own handling, an action that inserted this track makes
    // it current in place of a hidden current one (mmarkercommands.h), and markers that the
    // action moved into this track from another node take the next free ID of their kind where
    // their ID clashes (the changes join the action). Other messages go to the track.
    int32 handleMessage(FMessage* message) override;
    // Every marker keeps its absolute start (and a cycle marker its absolute end): the commands
    // that move the markers and then the content node into domain go into sink.
    bool changeTimeDomain(MContext* context, MMacroCommand* sink, const TTimeDomain& domain,
                          CmContainer* visited) override;
    // "marker" (any case).
    bool hasKindName(const char8* kind) const override;

    // IDs. Position markers are the events without a length, cycle markers the events whose
    // class chain holds `MRangeMarkerEvent`.
    int32 nextPositionMarkerId() const;
    int32 nextCycleMarkerId() const;
    bool isPositionIdFree(int32 id) const;
    bool isCycleIdFree(int32 id) const;
    // The first marker of the kind with the ID in the content node's order; null if none.
    MMarkerEvent* findPositionMarker(int32 id) const;
    MMarkerEvent* findCycleMarker(int32 id) const;
    // False when another marker of the track of exactly the marker's class has its ID.
    bool isIdUnique(MMarkerEvent* marker) const;
    // Renumbers the kind 1..n in time order as one undoable edit titled title (all or nothing:
    // a swap partner that cannot be moved leaves every ID as it was). True when done.
    bool reassignIds(int32 kind, const char16* title);
    bool reassignPositionMarkerIds();
    bool reassignCycleMarkerIds();

    // `IMarkerTrack`'s operations (times in project seconds).
    int32 countPositionMarkers() const;
    int32 countCycleMarkers() const;
    bool storePositionMarker(double seconds, int32 id);
    bool getPositionMarkerTime(int32 id, double& seconds) const;
    bool findAdjacentMarkerPosition(int32 backwards, double& seconds) const;
    bool getCycleMarkerRange(int32 id, double& rangeStart, double& rangeEnd) const;
    MMarkerEvent* findCycleMarkerByRange(double rangeStart, double rangeEnd) const;
    // Makes this track the project's current marker track (the marker panel has no window yet).
    void showMarkerPanel();
    // Inserts a cycle marker from rangeStart to rangeEnd with the ID (a negative ID: the next free
    // one) as the undoable edit "Insert Marker". False when the range is empty or the insertion
    // fails.
    bool insertCycleMarker(double rangeStart, double rangeEnd, int32 id);

    // Project seconds in the track's units and back.
    double secondsToTrack(double seconds) const;
    double trackToSeconds(double units) const;

    static constexpr int32 kMarkerTrackFlags = kNoTrackNumber | kNotPlayable;
    // The event flag every marker track carries.
    static constexpr uint32 kMarkerTrackEventFlag = 0x20;

private:
    class MarkerTrackPart : public IMarkerTrack {
    public:
        explicit MarkerTrackPart(MMarkerTrackEvent& track) : track(track) {}
        MarkerTrackPart(const MarkerTrackPart&) = delete;
        MarkerTrackPart& operator=(const MarkerTrackPart&) = delete;
        tresult queryInterface(const TUID& iid, void** obj) override {
            return track.queryInterface(iid, obj);
        }
        uint32 addRef() override { return track.addRef(); }
        uint32 release() override { return track.release(); }
        int32 countPositionMarkers() override { return track.countPositionMarkers(); }
        bool storePositionMarker(double seconds, int32 id) override {
            return track.storePositionMarker(seconds, id);
        }
        bool getPositionMarkerTime(int32 id, double& seconds) override {
            return track.getPositionMarkerTime(id, seconds);
        }
        bool findAdjacentMarkerPosition(int32 backwards, double& seconds) override {
            return track.findAdjacentMarkerPosition(backwards, seconds);
        }
        int32 countCycleMarkers() override { return track.countCycleMarkers(); }
        void reserved() override {}
        bool getCycleMarkerRange(int32 id, double& rangeStart, double& rangeEnd) override {
            return track.getCycleMarkerRange(id, rangeStart, rangeEnd);
        }
        IEventObject* findCycleMarkerByRange(double rangeStart, double rangeEnd) override;
        void showMarkerPanel() override { track.showMarkerPanel(); }

    private:
        MMarkerTrackEvent& track;
    };
    // The transport's view of the markers, answered over the track's operations.
    class MarkerProviderPart : public IMarkerProvider {
    public:
        explicit MarkerProviderPart(MMarkerTrackEvent& track) : track(track) {}
        MarkerProviderPart(const MarkerProviderPart&) = delete;
        MarkerProviderPart& operator=(const MarkerProviderPart&) = delete;
        tresult queryInterface(const TUID& iid, void** obj) override {
            return track.queryInterface(iid, obj);
        }
        uint32 addRef() override { return track.addRef(); }
        uint32 release() override { return track.release(); }
        bool findMarker(double& seconds, int32 direction) override;
        bool hasPositionMarker(int32 id) override;
        bool getMarkerPosition(int32 id, double& seconds) override;
        int32 countCycleMarkers(int32 id) override;
        bool getCycleMarkerRange(int32 id, double& left, double& right) override;
        bool addPositionMarker(double seconds, int32 id) override;
        bool addCycleMarker(double left, double right, int32 id) override;
        void openMarkerWindow() override;
        int32 countMarkers() override;
        bool getMarker(int32 index, Entry& out) override;

    private:
        MMarkerTrackEvent& track;
    };

    // The smallest ID >= 1 that no marker of the kind uses.
    int32 nextFreeId(bool cycle) const;
    // The markers of one kind moved in by the action's move commands get unique IDs.
    void repairMovedMarkers(FMessage* message);

    MarkerTrackPart trackPart{*this};
    MarkerProviderPart providerPart{*this};
};

// The event as a marker track, or null.
MMarkerTrackEvent* castToMarkerTrack(MEvent* event);

// Finding, numbering and re-activating the marker tracks of a project: mmarkertracklookup.h.
