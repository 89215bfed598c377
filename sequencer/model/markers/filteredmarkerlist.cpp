/*
 * Keeps the markers of one track as a vector of bare pointers with a parallel bit set for the
 * selected rows. A change of the track's node or of the type filter runs through refresh, which
 * parks the selection on the markers, lets rebuild collect and sort them, and reads the selection
 * back by marker instead of by row number. Sort values are copied out of the markers before
 * sorting, so comparisons work on plain data. Selection calls change the bits first and then send
 * one message. The accessor service at the end leads from a plain interface to the list cached on
 * the track.
 */
#include "sequencer/model/markers/filteredmarkerlist.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/objects/updatehandler.h"
#include "sequencer/base/strings/fstring.h"
#include "sequencer/base/values/ftaggedvalue.h"
#include "sequencer/model/edit/events/ieventobject.h"
#include "sequencer/model/edit/events/mevent.h"
#include "sequencer/model/edit/events/meventfilter.h"
#include "sequencer/model/edit/nodes/maccessor.h"
#include "sequencer/model/edit/nodes/mdatanode.h"
#include "sequencer/model/markers/mmarkerevent.h"
#include "sequencer/model/markers/mmarkertrackevent.h"
#include "sequencer/model/markers/pmarkerattributesettings.h"
#include "sequencer/model/markers/pmarkerviewoptions.h"
#include "sequencer/model/project/mroot.h"
#include "sequencer/model/time/conversion/ttime.h"
#include "sequencer/ui/values/columns/ucolumnlist.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <string>

CMOBJECT_REGISTER(FilteredMarkerList, CmObject, 0)

namespace {

// The tolerance of findMarkerAt, in seconds.
constexpr double kMarkerListFindTolerance = 0.001;

// A total order of doubles: a value that is not a number sorts after every number and equal to
// another such value, so no stored value can make the sort's order inconsistent.
int32 markerListCompareDoubles(double a, double b) {
    const bool aNan = std::isnan(a), bNan = std::isnan(b);
    // With b = 3.0, a NaN in a gives 1 and two NaNs give 0. A plain a < b is false both ways for
    // NaN, which would make it equal to every number and break the ordering std::sort relies on.
    if (aNan || bNan) return aNan == bNan ? 0 : (aNan ? 1 : -1);
    return a < b ? -1 : (a > b ? 1 : 0);
}

// Compares by UTF-16 code unit, not by language rules: "Zoo" comes before "alpha" because Z is
// 0x5A and a is 0x61. The result is reduced to -1, 0 or 1, so the caller can negate it without
// overflow.
int32 markerListCompareTexts(const std::u16string& a, const std::u16string& b) {
    const int r = a.compare(b);
    return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

std::u16string markerListTextOf(const char16* text) {
    // Constructing a std::u16string from a null pointer is undefined, so a missing text becomes an
    // empty one here.
    return text ? std::u16string(text) : std::u16string();
}

// A text value in its wide form; any other value reads as empty.
std::u16string markerListTextOf(const FTaggedValue& value) {
    if (value.getKind() == FTaggedValue::kString16) return markerListTextOf(value.value.string16);
    if (value.getKind() == FTaggedValue::kString8 && value.value.string8) {
        // The wide copy lives only in this block; the returned string owns its characters, so
        // nothing points into the copy afterwards.
        String wide(value.value.string8);
        return markerListTextOf(wide.text16());
    }
    return std::u16string();
}

// The project's attribute table of the track's markers, or null.
PMarkerAttributeSettings* markerListSettingsOf(MMarkerTrackEvent* track) {
    return track ? PMarkerAttributeSettings::forRoot(track->getRoot()) : nullptr;
}

// The marker's event interface: the marker's own part, which reads its user attributes (no
// reference: the marker holds it).
IEventObject* markerListAttributesOf(MMarkerEvent* marker) {
    void* found = nullptr;
    if (!marker || marker->queryInterface(IEventObject::iid, &found) != kResultOk || !found) return nullptr;
    auto* attributes = static_cast<IEventObject*>(found);
    // Gives back the reference that the query added. The pointer is therefore good only while the
    // marker lives, and callers must not release it.
    attributes->release();
    return attributes;
}

// Accepts the markers of one kind, or every marker.
class MarkerListKindFilter : public MEventFilter {
public:
    explicit MarkerListKindFilter(int32 kind) : kind(kind) {}
    bool accepts(MEvent* event) override {
        // Castability is tested first, so events on the track that are not markers are refused
        // even when every kind is wanted.
        if (!castToMarker(event)) return false;
        if (kind == FilteredMarkerList::kPositionMarkers) return event->isPointEvent();
        if (kind == FilteredMarkerList::kCycleMarkers) return !event->isPointEvent();
        return true;
    }

private:
    int32 kind;
};

// The attribute table's key and type of the attribute column, when the column is one.
struct MarkerListAttributeColumn {
    const char8* key = nullptr;
    // -1 stands for no attribute and matches none of the type cases, which leaves the order to the
    // start times.
    int32 type = -1;
};

// What one marker sorts by, read once per rebuild.
struct MarkerListSortKey {
    MMarkerEvent* marker = nullptr;
    double start = 0.0;
    double value = 0.0; // end, length or number
    int32 id = 0;
    bool position = true;
    std::u16string text; // name or text value
};

// Orders markers by the column list's sort column.
class MarkerListComparator {
public:
    MarkerListComparator(int32 column, bool descending, MarkerListAttributeColumn attribute)
        : column(column), descending(descending), attribute(attribute) {}

    // Reads just the fields that compareAscending uses for the same column; the two switches must
    // stay in step. The start is read for every column because it breaks ties.
    void fill(MarkerListSortKey& key) const {
        MMarkerEvent* marker = key.marker;
        key.start = marker->getStart();
        switch (column) {
        case PMarkerViewOptions::kIDColumn:
            key.position = marker->isZeroLength();
            key.id = marker->getID();
            break;
        case PMarkerViewOptions::kEndColumn:
            key.value = marker->getStart() + marker->getLength();
            break;
        case PMarkerViewOptions::kLengthColumn:
            key.value = marker->getLength();
            break;
        case PMarkerViewOptions::kDescriptionColumn:
            key.text = markerListTextOf(marker->getName());
            break;
        default:
            if (column >= PMarkerViewOptions::kFirstAttributeColumn) fillAttribute(key);
            break;
        }
    }

    // Negative when a sorts before b.
    int32 compare(const MarkerListSortKey& a, const MarkerListSortKey& b) const {
        const int32 result = compareAscending(a, b);
        return descending ? -result : result;
    }

private:
    void fillAttribute(MarkerListSortKey& key) const {
        // Without a key the value fields keep their defaults, and compareAscending falls through
        // to the start time.
        if (!attribute.key) return;
        IEventObject* attributes = markerListAttributesOf(key.marker);
        FTaggedValue value;
        // A marker without the attribute keeps the default key: an empty text or the number 0.
        // Ascending numbers -2, missing and 5 therefore stay in that order.
        const bool found = attributes && attributes->getAttribute(attribute.key, value) == kResultOk;
        switch (attribute.type) {
        case MMarkerEvent::kTextType:
            if (found) key.text = markerListTextOf(value);
            break;
        case MMarkerEvent::kNumberType:
            if (found && value.getKind() == FTaggedValue::kFloat) key.value = value.value.floatValue;
            if (found && value.getKind() == FTaggedValue::kInteger) key.value = double(value.value.intValue);
            break;
        // A missing attribute or a value that is not an integer counts as unchecked. Checked gives
        // 0.0 and the rest 1.0, so the ascending number order puts checked markers on top.
        case MMarkerEvent::kCheckBoxType:
            // Checked sorts first.
            key.value =
                found && value.getKind() == FTaggedValue::kInteger && value.value.intValue != 0 ? 0.0 : 1.0;
            break;
        default:
            break;
        }
    }

    // Works on the filled keys alone and ignores the direction, which compare applies afterwards
    // to the whole result, tie-break included.
    int32 compareAscending(const MarkerListSortKey& a, const MarkerListSortKey& b) const {
        int32 result = 0;
        switch (column) {
        case PMarkerViewOptions::kIDColumn:
            // Kind outranks number: position markers 2 and 5 and cycle marker 1 come out as 2, 5,
            // 1, and descending as 1, 5, 2.
            if (a.position != b.position) return a.position ? -1 : 1;
            // Equal IDs compare equal.
            return a.id < b.id ? -1 : (a.id > b.id ? 1 : 0);
        case PMarkerViewOptions::kEndColumn:
        case PMarkerViewOptions::kLengthColumn:
            result = markerListCompareDoubles(a.value, b.value);
            break;
        case PMarkerViewOptions::kDescriptionColumn:
            result = markerListCompareTexts(a.text, b.text);
            break;
        default:
            if (column >= PMarkerViewOptions::kFirstAttributeColumn && attribute.key) {
                if (attribute.type == MMarkerEvent::kTextType)
                    result = markerListCompareTexts(a.text, b.text);
                else if (attribute.type == MMarkerEvent::kNumberType ||
                         attribute.type == MMarkerEvent::kCheckBoxType)
                    result = markerListCompareDoubles(a.value, b.value);
            }
            break;
        }
        // Two markers that both end at 8.0 but start at 2.0 and 4.0 are listed in the order 2.0,
        // 4.0; descending negates this too and gives 4.0, 2.0. Columns without a value of their
        // own arrive here with 0 and so sort by start.
        return result != 0 ? result : markerListCompareDoubles(a.start, b.start);
    }

    int32 column;
    bool descending;
    MarkerListAttributeColumn attribute;
};

} // namespace

FilteredMarkerList::FilteredMarkerList() = default;

FilteredMarkerList::FilteredMarkerList(MMarkerTrackEvent* track, UColumnList* columns) : columns(columns) {
    if (columns) columns->addRef();
    // Must come after columns is set and referenced, because attach rebuilds at once and rebuild
    // asks columns for the sort column. No follower is set yet, so the selection message sent from
    // here reaches none.
    attach(track);
}

FilteredMarkerList::FilteredMarkerList(const FilteredMarkerList& other)
    : CmObject(other), entries(other.entries), columns(other.columns), track(other.track),
      follower(other.follower), selection(other.selection), typeFilter(other.typeFilter) {
    if (columns) columns->addRef();
    // listenedNode is deliberately not copied: it starts as null, so the copy takes its own
    // reference and registers itself as a dependent. Sharing the pointer would make both lists
    // release the same reference.
    listenToTrackNode();
}

FilteredMarkerList::~FilteredMarkerList() {
    // Deregisters from the node before the object goes, so the node cannot send a message to a
    // destroyed list.
    detach();
    if (columns) columns->release();
}

tresult FilteredMarkerList::queryInterface(const TUID& iid, void** obj) {
    if (obj && iid == IFilteredMarkerList::iid) {
        addRef();
        *obj = static_cast<IFilteredMarkerList*>(this);
        return kResultOk;
    }
    return CmObject::queryInterface(iid, obj);
}

void FilteredMarkerList::notifyChanged(int32 message) {
    if (message == kSelectionChanged) syncFollower();
    CmObject::notifyChanged(message);
}

void FilteredMarkerList::notify(CmObject* sender, int32 message) {
    if (!track || !listenedNode || sender != listenedNode) return;
    if (message == UpdateHandler::kDestroyed) return;
    MRoot* root = track->getRoot();
    // A track that has no root skips this test and still refreshes.
    if (root && !root->isQueueingChanges()) return;
    refresh();
}

// Separates three outcomes: no entry (null, hasEntry false), an entry holding something else
// (null, hasEntry true) and a cached list. forTrack needs the difference so that it does not
// overwrite a foreign entry.
FilteredMarkerList* FilteredMarkerList::findCached(MMarkerTrackEvent* track, bool& hasEntry) {
    hasEntry = false;
    if (!track) return nullptr;
    FTaggedValue cached;
    if (track->getEventObject()->getAttribute(kTrackCacheKey, cached) != kResultOk) return nullptr;
    hasEntry = true;
    if (cached.getKind() != FTaggedValue::kObject) return nullptr;
    CmObject* object = castToCmObject(cached.value.object);
    // The type is checked by name before the downcast, since the entry can hold an object of
    // another class.
    return object && object->isTypeOf("FilteredMarkerList") ? static_cast<FilteredMarkerList*>(object)
                                                            : nullptr;
}

FilteredMarkerList* FilteredMarkerList::forTrack(MMarkerTrackEvent* track) {
    bool hasEntry = false;
    FilteredMarkerList* cached = findCached(track, hasEntry);
    if (hasEntry || !track) return cached;
    IEventObject* attributes = track->getEventObject();
    PMarkerAttributeSettings* settings = markerListSettingsOf(track);
    UColumnList* columns = settings ? settings->getColumns() : nullptr;
    // Nothing is cached in this case, so a later call tries again once the project has columns.
    if (!columns) return nullptr;
    // The new list starts with one reference, held by this function. It is cast to FUnknown by way
    // of CmObject because it inherits that interface along two paths and a direct cast would be
    // ambiguous.
    auto* list = new FilteredMarkerList(track, columns);
    // The entry keeps a reference of its own; it is never stored.
    attributes->setAttribute(kTrackCacheKey,
                             FTaggedValue(static_cast<FUnknown*>(static_cast<CmObject*>(list))), false);
    // From here the track's entry alone keeps the list alive. If the entry was not accepted, this
    // release destroys the list, which is why the lookup below decides whether the pointer may
    // still be returned.
    list->release();
    FTaggedValue stored;
    return attributes->getAttribute(kTrackCacheKey, stored) == kResultOk ? list : nullptr;
}

void FilteredMarkerList::attach(MMarkerTrackEvent* newTrack) {
    if (track || !newTrack) return;
    track = newTrack;
    listenToTrackNode();
    // Dropping to size 0 makes rebuild treat every row as new and clear its bit, so nothing of an
    // earlier track's selection survives.
    selection.setSize(0);
    rebuild();
    syncSelectionFromEvents();
}

// Sends no message and keeps the columns, the follower and the type filter, so the list can be
// attached again. Afterwards count is 0 and lookups answer as for an empty list.
void FilteredMarkerList::detach() {
    if (listenedNode) {
        // Deregistering comes before the release, since the release may drop the last reference to
        // the node.
        listenedNode->removeDependent(this);
        listenedNode->release();
        listenedNode = nullptr;
    }
    track = nullptr;
    entries.clear();
    selection.setSize(0);
}

void FilteredMarkerList::listenToTrackNode() {
    MDataNode* node = track ? track->getDataNode() : nullptr;
    // Rebuild calls this every time, so an unchanged node must return early; otherwise the list
    // would be removed and added again on each refresh.
    if (node == listenedNode) return;
    if (listenedNode) {
        listenedNode->removeDependent(this);
        listenedNode->release();
    }
    listenedNode = node;
    if (!node) return;
    node->addRef();
    // Dependents are kept by the update handler, which is made on first use.
    UpdateHandler::instance();
    node->addDependent(this);
}

MEventFilter* FilteredMarkerList::newRowFilter() const {
    // The caller owns the filter and deletes it.
    return new MarkerListKindFilter(typeFilter);
}

// Leaves out empty when there is no track or no accessor. The collected pointers carry no
// references.
void FilteredMarkerList::collectMarkers(std::vector<MMarkerEvent*>& out) const {
    out.clear();
    if (!track) return;
    MAccessor* accessor = track->newAccessor(MAccessor::kRead);
    if (!accessor) return;
    MEventFilter* filter = newRowFilter();
    accessor->setFilter(filter);
    while (MEvent* event = accessor->next())
        if (MMarkerEvent* marker = castToMarker(event)) out.push_back(marker);
    // The accessor was given the filter's address, so it is released before the filter is deleted.
    accessor->release();
    delete filter;
}

// Replaces the rows but neither moves the selection bits with their markers nor sends a message.
// Bit 2 still means row 2 afterwards, whichever marker is there now, so callers must restore the
// selection themselves, as refresh and attach do.
void FilteredMarkerList::rebuild() {
    entries.clear();
    if (track) {
        listenToTrackNode();
        std::vector<MMarkerEvent*> markers;
        collectMarkers(markers);
        // Without a column list this is -1 and descending is false, which ends in the plain track
        // order below.
        const int32 column = columns ? columns->getSortingColumn() : -1;
        const bool descending = columns && (columns->getFlags() & UColumnList::kDescending) != 0;
        // The position column needs no sort: the markers already come in track order, so they are
        // taken over as they are or reversed.
        if (columns && column != PMarkerViewOptions::kPositionColumn) {
            MarkerListAttributeColumn attribute;
            if (column >= PMarkerViewOptions::kFirstAttributeColumn) {
                PMarkerAttributeSettings* settings = markerListSettingsOf(track);
                attribute.key =
                    settings
                        ? settings->getIDString(column - PMarkerViewOptions::kFirstAttributeColumn, false)
                        : nullptr;
                // The key is tested first because it is null whenever settings is null, which
                // keeps this line from using a null table.
                attribute.type = attribute.key ? settings->getType(attribute.key) : -1;
            }
            const MarkerListComparator comparator(column, descending, attribute);
            std::vector<MarkerListSortKey> keys(markers.size());
            for (size_t i = 0; i < markers.size(); ++i) {
                keys[i].marker = markers[i];
                comparator.fill(keys[i]);
            }
            // The comparison must be strict, so equal keys give false in both directions.
            std::sort(keys.begin(), keys.end(),
                      [&comparator](const MarkerListSortKey& a, const MarkerListSortKey& b) {
                          return comparator.compare(a, b) < 0;
                      });
            entries.reserve(keys.size());
            for (const MarkerListSortKey& key : keys) entries.push_back(key.marker);
        } else if (descending) {
            entries.assign(markers.rbegin(), markers.rend());
        } else {
            entries.swap(markers);
        }
    }
    // Rows beyond the old count start unselected, whatever a shrunk set kept in its words.
    const uint32 oldSize = selection.getSize();
    selection.setSize(static_cast<uint32>(entries.size()));
    // Growing from 3 to 5 rows clears bits 3 and 4; shrinking from 5 to 3 makes the loop do
    // nothing.
    for (uint32 i = oldSize; i < selection.getSize(); ++i) selection.clearBit(i);
}

void FilteredMarkerList::refresh() {
    // Must run before rebuild, while the bits still match the old rows. With B selected in rows A,
    // B, C and a new order B, C, A, the mark on B moves the selected bit from row 1 to row 0.
    storeSelection();
    rebuild();
    loadSelection();
    CmObject::notifyChanged(kRowsChanged);
}

void FilteredMarkerList::clearSelectionMarks() {
    if (!track) return;
    // No filter is set here, so marks are also removed from markers that the type filter currently
    // hides.
    MAccessor* accessor = track->newAccessor(MAccessor::kRead);
    if (!accessor) return;
    while (MEvent* event = accessor->next())
        if (event->getEventObject()->hasAttribute(kSelectionMark))
            event->getEventObject()->removeAttribute(kSelectionMark);
    accessor->release();
}

void FilteredMarkerList::storeSelection() {
    // Old marks go first, so a marker deselected since the last refresh does not come back as
    // selected.
    clearSelectionMarks();
    const FTaggedValue mark(int64(1));
    for (int32 i = 0; i < count(); ++i)
        if (isSelected(i)) entries[size_t(i)]->getEventObject()->setAttribute(kSelectionMark, mark, false);
}

void FilteredMarkerList::loadSelection() {
    // The bits still describe the rows before the rebuild, so they are discarded and set again
    // from the marks alone.
    selection.clearAll();
    for (int32 i = 0; i < count(); ++i) {
        IEventObject* attributes = entries[size_t(i)]->getEventObject();
        FTaggedValue mark;
        if (attributes->getAttribute(kSelectionMark, mark) != kResultOk) continue;
        if (mark.getKind() == FTaggedValue::kInteger && mark.value.intValue > 0) {
            selection.setBit(uint32(i));
            attributes->removeAttribute(kSelectionMark);
        }
    }
    // Clears marks left on markers outside the rows and marks the selected rows anew. Selected
    // markers thus keep their mark after the refresh, while a marker hidden by the filter loses it
    // and returns unselected.
    storeSelection();
}

// Takes the markers' own selected state, not the marks. It goes one way only: select and the other
// selection calls change the list's bits and leave the markers' state alone.
void FilteredMarkerList::syncSelectionFromEvents() {
    for (int32 i = 0; i < count(); ++i) {
        if (entries[size_t(i)]->isSelected())
            selection.setBit(uint32(i));
        else
            selection.clearBit(uint32(i));
    }
    notifyChanged(kSelectionChanged);
}

void FilteredMarkerList::syncFollower() {
    if (!follower) return;
    // With nothing selected, firstSelected gives -1, getMarker turns that into null, and the
    // follower receives null for both arguments.
    MMarkerEvent* current = getMarker(firstSelected());
    follower->followMarker(markerListAttributesOf(current), current);
}

MMarkerEvent* FilteredMarkerList::getMarker(int32 index) const {
    return index >= 0 && index < count() ? entries[size_t(index)] : nullptr;
}

int32 FilteredMarkerList::indexOf(const MMarkerEvent* marker) const {
    if (!marker) return -1;
    // Compares addresses in a linear search, so the marker is not dereferenced.
    const auto found = std::find(entries.begin(), entries.end(), marker);
    return found == entries.end() ? -1 : static_cast<int32>(found - entries.begin());
}

bool FilteredMarkerList::isSelected(int32 index) const {
    return index >= 0 && index < count() && selection.getBit(uint32(index));
}

int32 FilteredMarkerList::firstSelected() const {
    for (int32 i = 0; i < count(); ++i)
        if (selection.getBit(uint32(i))) return i;
    return -1;
}

bool FilteredMarkerList::hasSelection() const {
    return firstSelected() >= 0;
}

// Adds to the selection without clearing other rows. The message goes out even if the row was
// already selected.
bool FilteredMarkerList::select(int32 index) {
    if (index < 0 || index >= count()) return false;
    selection.setBit(uint32(index));
    notifyChanged(kSelectionChanged);
    return true;
}

bool FilteredMarkerList::deselect(int32 index) {
    if (index < 0 || index >= count()) return false;
    selection.clearBit(uint32(index));
    notifyChanged(kSelectionChanged);
    return true;
}

void FilteredMarkerList::selectOnly(int32 index) {
    if (index < 0 || index >= count()) return;
    // Clears and sets the bits before the single message, so listeners do not see an empty
    // selection in between.
    selection.clearAll();
    selection.setBit(uint32(index));
    notifyChanged(kSelectionChanged);
}

void FilteredMarkerList::selectAll() {
    for (int32 i = 0; i < count(); ++i) selection.setBit(uint32(i));
    notifyChanged(kSelectionChanged);
}

void FilteredMarkerList::deselectAll() {
    selection.clearAll();
    notifyChanged(kSelectionChanged);
}

void FilteredMarkerList::getSelected(std::vector<MMarkerEvent*>& list) const {
    list.clear();
    for (int32 i = 0; i < count(); ++i)
        if (isSelected(i)) list.push_back(entries[size_t(i)]);
}

void FilteredMarkerList::setTypeFilter(int32 type) {
    // An unknown value such as 7 becomes kAllMarkers, so the stored filter is one of the three
    // known kinds.
    typeFilter = type == kPositionMarkers || type == kCycleMarkers ? type : kAllMarkers;
    refresh();
}

MMarkerEvent* FilteredMarkerList::findMarkerAt(const TTime& time) const {
    if (!track) return nullptr;
    MDataNode* node = track->getDataNode();
    if (!node) return nullptr;
    const TTimeDomain& domain = node->getTimeDomain();
    // The time and the tolerance are both converted to the node's time domain, because marker
    // starts are compared in that domain.
    const double t = time.convertTo(domain);
    const double tolerance = TTimeDomain::convert(gSecondsDomain, domain, kMarkerListFindTolerance);
    std::vector<MMarkerEvent*> markers;
    // Collects in track order instead of using the rows, which may be sorted by name or
    // descending; the early return below needs ascending starts.
    collectMarkers(markers);
    MMarkerEvent* before = nullptr;
    for (MMarkerEvent* marker : markers) {
        const double start = marker->getStart();
        // Tested before the start > t check, so a marker just after the time still wins. In a
        // seconds domain with starts 1, 2 and 3, 2.9995 finds 3, 2.5 finds 2 and 0.5 finds null.
        // The equality test keeps an exact hit even with a tolerance of 0.
        if (start == t || std::fabs(start - t) < tolerance) return marker;
        if (start > t) return before;
        before = marker;
    }
    return before;
}

void FilteredMarkerList::setSelectionFollower(IMarkerSelectionFollower* newFollower) {
    follower = newFollower;
    syncFollower();
}

// The accessor service.

namespace {

FObject* theMarkerListAccessor = nullptr;

FUnknown* createMarkerListAccessor() {
    MarkerListAccessor* accessor = MarkerListAccessor::instance();
    if (!accessor) return nullptr;
    // The creator of an object by class id owns a reference, while instance hands out none, so one
    // is added here.
    accessor->addRef();
    return static_cast<IMarkerListAccessor*>(accessor);
}

MetaClass markerListAccessorById(nullptr, &createMarkerListAccessor, &IMarkerListAccessor::iid, nullptr);

} // namespace

MarkerListAccessor* MarkerListAccessor::instance() {
    static std::once_flag made;
    // The body runs once per process even when it returns early. If the first call comes after the
    // singletons were destroyed, the pointer stays null for all later calls.
    std::call_once(made, [] {
        if (singletonsDestroyed()) return;
        theMarkerListAccessor = new MarkerListAccessor;
        addSingleton(&theMarkerListAccessor);
    });
    return static_cast<MarkerListAccessor*>(theMarkerListAccessor);
}

tresult MarkerListAccessor::queryInterface(const TUID& iid, void** obj) {
    if (obj && iid == IMarkerListAccessor::iid) {
        addRef();
        *obj = static_cast<IMarkerListAccessor*>(this);
        return kResultOk;
    }
    return FObject::queryInterface(iid, obj);
}

IFilteredMarkerList* MarkerListAccessor::getFilteredMarkerList(FUnknown* source) {
    CmObject* object = castToCmObject(source);
    // The type check guards the downcast; an object that is not an event continues as null, for
    // which forTrack returns null.
    MEvent* event = object && object->isTypeOf("MEvent") ? static_cast<MEvent*>(object) : nullptr;
    FilteredMarkerList* list = FilteredMarkerList::forTrack(castToMarkerTrack(event));
    return list ? static_cast<IFilteredMarkerList*>(list) : nullptr;
}
