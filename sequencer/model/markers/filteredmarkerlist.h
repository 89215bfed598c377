// `FilteredMarkerList`, the row model that every marker table of one marker track shares: the
// track's markers, narrowed by a type filter (all, position markers, cycle markers) and ordered by
// the sort column of the project's marker column list, with one selection bit per row. And
// `MarkerListAccessor`, the process-wide service that hands out a track's list through
// `IMarkerListAccessor`.
//
// The track makes its list on first request and keeps it under "FMaL" (forTrack). The list is a
// dependent of the track's content node: every change message of the node rebuilds the rows
// (refresh), except while the project is being built or read (its root queues no changes). A
// rebuild keeps the selection by parking it on the markers themselves: selected markers carry the
// transient integer 1 under "MlSe", so a selected marker that is still listed stays selected at
// its new row, and one that drops out of the list loses its selection.
//
// Sort columns (the ids of the marker column list): 1 "ID" puts position markers before cycle
// markers and orders each kind by ID; 3 "End", 4 "Length" and 6 "Description" (the name, case
// sensitive) order by their value; 7 + i orders by the value of attribute i of the project's
// attribute table (text case sensitive, numbers, checked before unchecked); every other column,
// "Position" included, orders by start. Ties go by start; the descending flag reverses the order.
// Times and numbers order totally (a value that is not a number sorts after every number), so
// forged stored values cannot upset the sort.
//
// The list never changes markers except for the "MlSe" marks, and holds no references on them or
// on the track (the track owns the list; a track that goes detaches it). It holds one reference on
// the content node it listens to, so it can always stop listening, and one on its column list,
// which the project's view options may replace by new lists while a table still shows this one.
// Main thread only.
#pragma once

#include "sequencer/base/containers/bitset.h"
#include "sequencer/base/objects/fobject.h"

#include <vector>

class IEventObject;
class MDataNode;
class MEventFilter;
class MMarkerEvent;
class MMarkerTrackEvent;
class TTime;
class UColumnList;

// Told which marker is current: the lowest selected row's marker, or null (with null attributes)
// when nothing is selected.
class IMarkerSelectionFollower : public FUnknown {
public:
    // {B7935D06-0F2A-5E4D-6CF8-07F51E0D9DBE}
    static constexpr TUID iid = makeTUID(0xB7935D06, 0x0F2A5E4D, 0x6CF807F5, 0x1E0D9DBE);

    virtual void followMarker(IEventObject* attributes, MMarkerEvent* marker) = 0;

protected:
    ~IMarkerSelectionFollower() = default;
};

class IFilteredMarkerList : public FUnknown {
public:
    // {4E714FE6-A8F0-497D-ABFF-0150BB5D45E1}
    static constexpr TUID iid = makeTUID(0x4E714FE6, 0xA8F0497D, 0xABFF0150, 0xBB5D45E1);

    // Stores the follower (not referenced: it clears itself before it goes) and tells it the
    // current marker at once. Null removes it.
    virtual void setSelectionFollower(IMarkerSelectionFollower* follower) = 0;
    // Kept for the interface's layout; does nothing.
    virtual void reserved() = 0;

protected:
    ~IFilteredMarkerList() = default;
};

class FilteredMarkerList : public CmObject, public IFilteredMarkerList {
public:
    CMOBJECT_CLASS(FilteredMarkerList, CmObject)

    // The messages the list sends its dependents: the rows were rebuilt, the selection changed.
    static constexpr int32 kRowsChanged = 1;
    static constexpr int32 kSelectionChanged = 3;

    // The type filters of setTypeFilter.
    enum TypeFilter : int32 { kAllMarkers = 0, kPositionMarkers = 1, kCycleMarkers = 2 };

    // The transient selection mark of a marker during a rebuild.
    static constexpr const char8* kSelectionMark = "MlSe";
    // The track's entry that caches its list.
    static constexpr const char8* kTrackCacheKey = "FMaL";

    // The class creator's form: attached to nothing, it answers as an empty list.
    FilteredMarkerList();
    // Keeps columns (with a reference), then attaches to track.
    FilteredMarkerList(MMarkerTrackEvent* track, UColumnList* columns);
    // The same track, column list, rows, selection and follower, with a type filter of its own.
    FilteredMarkerList(const FilteredMarkerList& other);
    FilteredMarkerList& operator=(const FilteredMarkerList&) = delete;
    ~FilteredMarkerList() override;

    FOBJECT_DECLARE_UNKNOWN
    CmObject* clone() const override { return new FilteredMarkerList(*this); }
    // kSelectionChanged tells the follower first; then the dependents hear it.
    void notifyChanged(int32 message) override;
    // A change of the track's content node refreshes the rows, unless the project is being built
    // or read.
    void notify(CmObject* sender, int32 message) override;

    // The track's list (without a reference): the one cached under "FMaL", else a new one for the
    // project's marker column list, cached there. Null without track, when the entry holds
    // something else, or when the project has no column list.
    static FilteredMarkerList* forTrack(MMarkerTrackEvent* track);
    // The list cached on the track, without making one; hasEntry tells whether the track has the
    // entry at all (it may hold something else).
    static FilteredMarkerList* findCached(MMarkerTrackEvent* track, bool& hasEntry);

    // Only when the list has no track yet and track is not null: listens to the track's content
    // node, clears the selection, rebuilds and reads the selection from the markers' own selected
    // state.
    void attach(MMarkerTrackEvent* track);
    // Stops listening and forgets the track and the rows; the track calls it when it goes.
    void detach();
    MMarkerTrackEvent* getTrack() const { return track; }

    // Stores the selection on the markers, rebuilds, reads the selection back and tells the
    // dependents kRowsChanged.
    virtual void refresh();
    // The rows anew from the track's markers; the selection keeps its bits up to the new count.
    void rebuild();

    // Rows.
    int32 count() const { return static_cast<int32>(entries.size()); }
    // Null outside the rows.
    MMarkerEvent* getMarker(int32 index) const;
    // -1 for null or a marker that is not listed.
    int32 indexOf(const MMarkerEvent* marker) const;
    bool contains(const MMarkerEvent* marker) const { return indexOf(marker) >= 0; }

    // Selection. Each change that touches the bits sends kSelectionChanged; an index outside the
    // rows is refused quietly (false, nothing changed, no message).
    bool isSelected(int32 index) const;
    // -1 when nothing is selected.
    int32 firstSelected() const;
    bool hasSelection() const;
    bool select(int32 index);
    bool deselect(int32 index);
    void selectOnly(int32 index);
    void selectAll();
    void deselectAll();
    // Empties list, then appends the selected markers (not referenced) in row order.
    void getSelected(std::vector<MMarkerEvent*>& list) const;

    // kPositionMarkers or kCycleMarkers narrows the rows to that kind; any other value lists all.
    // Refreshes.
    void setTypeFilter(int32 type);
    int32 getTypeFilter() const { return typeFilter; }

    // The marker at time: the first (through the type filter, in track order) that starts within
    // a millisecond of it; else the last one that starts before it; null when the first marker
    // starts after it or the track has none.
    MMarkerEvent* findMarkerAt(const TTime& time) const;

    // IFilteredMarkerList.
    void setSelectionFollower(IMarkerSelectionFollower* follower) override;
    void reserved() override {}

private:
    // The filter of the rows: markers of the type filter's kind.
    MEventFilter* newRowFilter() const;
    // The markers that pass the row filter, in track order.
    void collectMarkers(std::vector<MMarkerEvent*>& out) const;
    // Moves the listening from the node held to the track's current content node.
    void listenToTrackNode();

    void storeSelection();
    void loadSelection();
    void clearSelectionMarks();
    void syncSelectionFromEvents();
    void syncFollower();
    void setSelectionBits(uint32 bits);

    std::vector<MMarkerEvent*> entries;
    UColumnList* columns = nullptr;
    MMarkerTrackEvent* track = nullptr;
    MDataNode* listenedNode = nullptr;
    IMarkerSelectionFollower* follower = nullptr;
    BitSet selection;
    int32 typeFilter = kAllMarkers;
};

// Hands out the list of a marker track to code that knows only interfaces.
class IMarkerListAccessor : public FUnknown {
public:
    // {28F90190-2C67-4E89-8ED9-697CFBCDCC32}, also the class id of the service.
    static constexpr TUID iid = makeTUID(0x28F90190, 0x2C674E89, 0x8ED9697C, 0xFBCDCC32);

    // The list of the marker track that source stands for (its object must be a
    // `MMarkerTrackEvent`), without a reference; null for anything else.
    virtual IFilteredMarkerList* getFilteredMarkerList(FUnknown* source) = 0;

protected:
    ~IMarkerListAccessor() = default;
};

// One instance per process, made on the first creation by the class id and released with the
// singletons at exit; none is made once they are being released. Each creation adds a reference.
class MarkerListAccessor : public FObject, public IMarkerListAccessor {
public:
    FOBJECT_TYPE(MarkerListAccessor, FObject)

    // The instance, without a reference; null once the singletons are being released.
    static MarkerListAccessor* instance();

    FOBJECT_DECLARE_UNKNOWN
    IFilteredMarkerList* getFilteredMarkerList(FUnknown* source) override;
};
