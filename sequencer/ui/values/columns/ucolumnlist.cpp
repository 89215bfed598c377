/*
 * Keeps columns in display order and answers questions about them by position, by id, by visible
 * index and by pixel offset. An id is separate from a position: moving a column leaves its id
 * alone, while removing one closes the gap in the ids, and the sorting column is remembered by id.
 * Edits through methods such as `setColumnWidth` or `setColumnVisible` record the kind of change
 * as a bit in `flags` and send a change message; `onChangeDelivered` clears those bits afterwards.
 * The columns are held by reference count and can be stored as attributes, in a binary archive, or
 * as a named arrangement in the default pool, which only rearranges columns already present.
 */
#include "sequencer/ui/values/columns/ucolumnlist.h"

#include "sequencer/base/containers/bitset.h"
#include "sequencer/base/objects/metaclass.h"
#include "sequencer/foundation/archives/cmarchive.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/containers/cmlinkedlist.h"
#include "sequencer/foundation/settings/fdefaultpool.h"
#include "sequencer/foundation/streams/fstream.h"
#include "sequencer/ui/values/columns/ucolumn.h"

#include <algorithm>

CMOBJECT_REGISTER(UColumnList, CmObject, 1)

namespace {
// These bits share `flags` with the lasting options, so delivery must clear exactly this mask and
// nothing else.
constexpr int32 kChangeBits = UColumnList::kSortChanged | UColumnList::kDirectionChanged |
                              UColumnList::kVisibilityChanged | UColumnList::kWidthChanged;
// What a measured title gets beyond its text.
constexpr int32 kMeasuredTitleMargin = 11;
// The version of the stored arrangement's group.
constexpr int32 kSetupVersion = 0;

// Shared by all lists. While it is null, a column asked for with a negative width is not made.
UColumnList::TitleMeasure titleMeasure = nullptr;

// Widths are added up in 64 bits and cut off here, so a very wide list reports INT32_MAX instead
// of wrapping to a negative number.
int32 clampedSum(int64 sum) {
    return sum > INT32_MAX ? INT32_MAX : static_cast<int32>(sum);
}
} // namespace

// Hands back the previous function so that a caller can put it back later.
UColumnList::TitleMeasure UColumnList::setTitleMeasure(TitleMeasure measure) {
    const TitleMeasure before = titleMeasure;
    titleMeasure = measure;
    return before;
}

// Without the sort, hide and translate options, columns added to such a list are neither sortable
// nor hideable and show their names verbatim.
UColumnList::UColumnList() : flags(kMoveColumns | kSizeColumns) {}

UColumnList::UColumnList(int32 flags) : flags(flags) {}

// Makes separate column objects, so widths and visibility can differ between the two lists. The
// setup name is not carried over; `assign` is the one that takes it.
UColumnList::UColumnList(const UColumnList& other)
    : CmObject(other), flags(other.flags), sortingColumn(other.sortingColumn) {
    columns.reserve(other.columns.size());
    for (const UColumn* column : other.columns) columns.push_back(new UColumn(*column));
}

UColumnList::~UColumnList() {
    releaseColumns();
}

// Drops the list's own reference only; a column that someone else still holds lives on.
void UColumnList::releaseColumns() {
    for (UColumn* column : columns) column->release();
    columns.clear();
}

// Takes the setup name without loading the arrangement, because the copied columns already bring
// their order and widths.
void UColumnList::assign(const UColumnList& other) {
    if (&other == this) return;
    assignColumns(other);
    setupName.assign(other.setupName);
}

void UColumnList::assignColumns(const UColumnList& other) {
    // Without this check, releasing the columns would empty the very list about to be copied.
    if (&other == this) return;
    releaseColumns();
    for (const UColumn* column : other.columns) columns.push_back(new UColumn(*column));
    flags = other.flags;
    sortingColumn = other.sortingColumn;
}

// Shared by adding and inserting; the caller still has to set the id and place the column. An
// option such as sorting needs the list's consent and no veto in `addFlags`.
UColumn* UColumnList::makeColumn(int32 width, const char16* name, int32 minWidth, int32 addFlags,
                                 const char16* tooltip) {
    // A negative width asks for one that fits the title: a text measured at 60 gives 71. The name
    // is measured as given, before any translation.
    if (width < 0 && name && titleMeasure) width = titleMeasure(name) + kMeasuredTitleMargin;
    // Catches a width of zero as well as a negative one that could not be measured; callers pass
    // the null on.
    if (width <= 0) return nullptr;
    const bool translate = (addFlags & kUntranslated) == 0 && (flags & kTranslateTitles) != 0;
    auto* column = new UColumn(width, name, minWidth, translate, tooltip);
    column->setFlag(UColumn::kMovable, (flags & kMoveColumns) && !(addFlags & kNotMovable));
    column->setFlag(UColumn::kSortable, (flags & kSortColumns) && !(addFlags & kNotSortable));
    column->setFlag(UColumn::kHideable, (flags & kHideColumns) && !(addFlags & kNotHideable));
    return column;
}

UColumn* UColumnList::addColumn(int32 width, const char16* name, int32 minWidth, int32 addFlags,
                                const char16* tooltip) {
    UColumn* column = makeColumn(width, name, minWidth, addFlags, tooltip);
    if (!column) return nullptr;
    // The count is a free id as long as the ids run from 0 to count - 1, which adding, inserting
    // and removing maintain: with ids 0, 1 and 2 the new column gets 3.
    column->setNumber(getColumnCount());
    column->setFlag(UColumn::kFixedWidth, (addFlags & kFixedWidth) != 0);
    if (addFlags & kStretch) {
        column->setFlag(UColumn::kStretch, true);
        // Noted on the list as well as on the column, so the list's flags alone tell that a column
        // stretches.
        flags |= kHasStretch;
    }
    columns.push_back(column);
    return column;
}

UColumn* UColumnList::insertColumn(int32 position, int32 width, const char16* name, int32 minWidth,
                                   int32 addFlags, const char16* tooltip) {
    // A position equal to the count is allowed and appends.
    if (position < 0 || position > getColumnCount()) return nullptr;
    // Requests for a fixed width or for stretching are dropped on insertion; only `addColumn` acts
    // on them.
    constexpr int32 kHonoured = kNotMovable | kUntranslated | kNotSortable | kNotHideable;
    UColumn* column = makeColumn(width, name, minWidth, addFlags & kHonoured, tooltip);
    if (!column) return nullptr;
    // The new column takes the next id above the highest, not its position, so present ids and the
    // sorting column stay valid. With ids 0, 2, 1 it gets 3; in an empty list -1 + 1 gives 0.
    int32 highest = -1;
    for (const UColumn* present : columns) highest = std::max(highest, present->getNumber());
    column->setNumber(highest + 1);
    columns.insert(columns.begin() + position, column);
    return column;
}

UColumn* UColumnList::insertColumn(int32 width, const char16* name, int32 minWidth, int32 addFlags,
                                   const char16* tooltip) {
    return insertColumn(0, width, name, minWidth, addFlags, tooltip);
}

int32 UColumnList::getVisibleColumnCount() const {
    int32 visible = 0;
    for (const UColumn* column : columns)
        if (column->isVisible()) ++visible;
    return visible;
}

// Answers null for a position out of range, which lets `findColumn` pass on the -1 of a failed
// search unchecked.
UColumn* UColumnList::getColumn(int32 position) const {
    return position >= 0 && position < getColumnCount() ? columns[static_cast<size_t>(position)] : nullptr;
}

int32 UColumnList::getPosition(int32 id) const {
    for (size_t i = 0; i < columns.size(); ++i)
        if (columns[i]->getNumber() == id) return static_cast<int32>(i);
    return -1;
}

UColumn* UColumnList::findColumn(int32 id) const {
    return getColumn(getPosition(id));
}

// Compares with the untranslated name, so the result does not depend on the language of the
// titles.
UColumn* UColumnList::findColumnByName(const char8* name) const {
    if (!name) return nullptr;
    const String wanted(name);
    for (UColumn* column : columns)
        if (column->getName() == wanted) return column;
    return nullptr;
}

// Hidden columns are not counted: with the second of three columns hidden, index 1 is the third
// column.
UColumn* UColumnList::getVisibleColumn(int32 visibleIndex) const {
    if (visibleIndex < 0) return nullptr;
    int32 visible = 0;
    for (UColumn* column : columns)
        if (column->isVisible() && visible++ == visibleIndex) return column;
    return nullptr;
}

int32 UColumnList::getVisibleColumnId(int32 visibleIndex) const {
    const UColumn* column = getVisibleColumn(visibleIndex);
    return column ? column->getNumber() : -1;
}

// The reverse of `getVisibleColumnId`; a hidden column gives -1 just as an unknown id does.
int32 UColumnList::getVisibleIndexOf(int32 id) const {
    int32 visible = 0;
    for (const UColumn* column : columns) {
        if (!column->isVisible()) continue;
        if (column->getNumber() == id) return visible;
        ++visible;
    }
    return -1;
}

// Takes an index among the visible columns, not a position or an id. Ids held by callers may name
// another column afterwards.
bool UColumnList::removeColumn(int32 visibleIndex) {
    if (visibleIndex < 0 || visibleIndex >= getColumnCount()) return false;
    UColumn* removed = getVisibleColumn(visibleIndex);
    if (!removed) return false;
    const int32 id = removed->getNumber();
    // Closes the gap in the ids: when id 1 goes from 0, 1, 2, 3, the columns 2 and 3 become 1 and
    // 2.
    for (UColumn* column : columns)
        if (column->getNumber() > id) column->setNumber(column->getNumber() - 1);
    // Searched by pointer, because after the renumbering the next column can carry the same id as
    // the removed one.
    columns.erase(std::find(columns.begin(), columns.end(), removed));
    removed->release();
    // A sorting column behind the removed one moves down with its id; the removed one itself
    // hands the sorting on (its id may now name the next column, so the choice counts as a
    // change whatever it picks). The dependents hear of it all at once.
    if (sortingColumn > id) {
        --sortingColumn;
        flags |= kSortChanged;
    } else if (sortingColumn == id) {
        // No search result equals this value, so `resetSortingColumn` sets the change bit even
        // when it finds the same id again or no column at all. It is told not to notify, as one
        // message follows below.
        sortingColumn = INT32_MIN;
        resetSortingColumn(false);
    }
    notifyChanged(kChangedMessage);
    return true;
}

bool UColumnList::removeColumnObject(UColumn* column) {
    if (!column || std::find(columns.begin(), columns.end(), column) == columns.end()) return false;
    // `removeColumn` counts visible columns only, so a hidden column must be shown first to have
    // an index.
    column->setFlag(UColumn::kVisible, true);
    return removeColumn(getVisibleIndexOf(column->getNumber()));
}

// Flags, sorting column and setup name stay, and no change message is sent.
void UColumnList::removeAll() {
    releaseColumns();
}

// Works on positions, hidden columns included. Ids stay with their columns, so the sorting column
// needs no update.
bool UColumnList::moveColumn(int32 fromPosition, int32 toPosition) {
    const int32 count = getColumnCount();
    if (fromPosition == toPosition || count < 2) return false;
    UColumn* moved = getColumn(fromPosition);
    if (!moved || !moved->isMovable() || toPosition < 0 || toPosition >= count) return false;
    const int32 low = std::min(fromPosition, toPosition);
    const int32 high = std::max(fromPosition, toPosition);
    // A column that may not move also blocks moves across it, since its own position would shift.
    for (int32 i = low; i <= high; ++i)
        if (!columns[static_cast<size_t>(i)]->isMovable()) return false;
    columns.erase(columns.begin() + fromPosition);
    // The target counts in the list without the moved column, so it ends exactly at `toPosition`:
    // moving A from 0 to 2 in A B C D gives B C D, then B C A D.
    columns.insert(columns.begin() + toPosition, moved);
    notifyChanged(kChangedMessage);
    return true;
}

int32 UColumnList::getTotalWidth() const {
    int64 total = 0;
    for (const UColumn* column : columns)
        if (column->isVisible()) total += column->getWidth();
    return clampedSum(total);
}

// Hidden columns before the position take no room, but the asked column counts with its width even
// when hidden. With widths 50, 30 (hidden) and 80, position 2 spans 50 to 130. On failure, `left`
// and `right` are left untouched.
bool UColumnList::getColumnExtent(int32 position, int32& left, int32& right) const {
    if (position < 0 || position >= getColumnCount()) return false;
    int64 sum = 0;
    for (int32 i = 0; i < position; ++i) {
        const UColumn* column = columns[static_cast<size_t>(i)];
        if (column->isVisible()) sum += column->getWidth();
    }
    left = clampedSum(sum);
    right = clampedSum(sum + columns[static_cast<size_t>(position)]->getWidth());
    return true;
}

bool UColumnList::getColumnExtentById(int32 id, int32& left, int32& right) const {
    return getColumnExtent(getPosition(id), left, right);
}

int32 UColumnList::getColumnIdAt(int32 x) const {
    int64 right = 0;
    for (const UColumn* column : columns) {
        if (!column->isVisible()) continue;
        right += column->getWidth();
        // The right edge belongs to the next column: with widths 50 and 80, x 49 hits the first,
        // 50 the second, and 130 gives -1.
        if (right > x) return column->getNumber();
    }
    return -1;
}

int32 UColumnList::getVisibleIndexAt(int32 x) const {
    const int32 id = getColumnIdAt(x);
    return id < 0 ? -1 : getVisibleIndexOf(id);
}

// True means that the id exists, not that the width changed.
bool UColumnList::setColumnWidth(int32 id, int32 width) {
    UColumn* column = findColumn(id);
    if (!column) return false;
    // The upper bound is applied last and so wins over a larger minimum. With a minimum of 50, a
    // request for 20 gives 50 and one for 20000 gives 10000.
    width = std::min(std::max(width, column->getMinWidth()), UColumn::kMaxWidth);
    if (width != column->getWidth()) {
        column->setWidth(width);
        flags |= kWidthChanged;
        // Uses the deferred notification, unlike the other edits here; the width bit stays set
        // until the delivery.
        notifyChangedLater(kChangedMessage);
    }
    return true;
}

// Only ever widens the column: a minimum of 80 raises a width of 60 to 80, while a width of 100
// stays and no message is sent.
bool UColumnList::setMinWidth(int32 id, int32 minWidth) {
    UColumn* column = findColumn(id);
    if (!column) return false;
    column->setMinWidth(minWidth);
    if (column->getWidth() < minWidth) {
        column->setWidth(minWidth);
        notifyChanged(kChangedMessage);
    }
    return true;
}

bool UColumnList::setColumnVisible(int32 id, bool visible) {
    UColumn* column = findColumn(id);
    if (!column) return false;
    // Hiding a column that is not hideable turns into showing it, which returns false when it is
    // visible already.
    if (!column->isHideable()) visible = true;
    if (column->isVisible() == visible) return false;
    column->setFlag(UColumn::kVisible, visible);
    // The flag is cleared first so that the search for a new sorting column passes this one over.
    if (!visible && id == sortingColumn) resetSortingColumn(false);
    flags |= kVisibilityChanged;
    notifyChanged(kChangedMessage);
    return true;
}

// Shows the columns whose ids are in the set and hides the others, with a single message for all
// of them. Columns that cannot be hidden are shown whatever the set says, and a negative id counts
// as not in it.
bool UColumnList::setVisibleColumns(const BitSet& ids) {
    bool changed = false;
    for (UColumn* column : columns) {
        const int32 id = column->getNumber();
        const bool wanted = !column->isHideable() || (id >= 0 && ids.getBit(uint32(id)));
        if (wanted == column->isVisible()) continue;
        column->setFlag(UColumn::kVisible, wanted);
        changed = true;
        // Should the column picked here be hidden further on in the loop, this test meets it again
        // and picks another.
        if (!wanted && id == sortingColumn) resetSortingColumn(false);
    }
    if (changed) {
        flags |= kVisibilityChanged;
        notifyChanged(kChangedMessage);
    }
    return true;
}

// An empty list returns false and leaves the set as it was. The size fits ids from 0 to count - 1.
bool UColumnList::getVisibleColumns(BitSet& ids) const {
    if (columns.empty()) return false;
    ids.setSize(uint32(getColumnCount()));
    ids.clearAll();
    for (const UColumn* column : columns)
        if (column->isVisible() && column->getNumber() >= 0) ids.setBit(uint32(column->getNumber()));
    return true;
}

// Chooses the first column in display order that is both visible and sortable, or -1 when there is
// none. Callers that send their own message afterwards pass false.
void UColumnList::resetSortingColumn(bool notify) {
    int32 first = -1;
    for (const UColumn* column : columns) {
        if (column->isVisible() && column->isSortable()) {
            first = column->getNumber();
            break;
        }
    }
    if (first == sortingColumn) return;
    sortingColumn = first;
    flags |= kSortChanged;
    if (notify) notifyChanged(kChangedMessage);
}

// Sends the message without setting a change bit, so dependents learn that something changed but
// not what.
void UColumnList::columnsChanged() {
    notifyChanged(kChangedMessage);
}

void UColumnList::onChangeDelivered(int32 message) {
    // Cleared only after delivery, so that dependents can read the kind of change while they
    // handle the message.
    flags &= ~kChangeBits;
    CmObject::onChangeDelivered(message);
}

// Loads at once, and loading only arranges columns that exist, so the columns have to be added
// before the name is set. A null name detaches the list from its stored arrangement.
void UColumnList::setSetupName(const char8* name) {
    setupName.assign(name ? name : "");
    loadSetup();
}

void UColumnList::saveSetup() {
    FDefaultPool* pool = FDefaultPool::instance();
    if (setupName.isEmpty() || !pool) return;
    auto* tree = new FAttributes;
    // The order of the entries is the stored column order; no position is written. The sorting
    // column is not part of the arrangement.
    for (const UColumn* column : columns) {
        auto* entry = new FAttributes;
        entry->setInt(kSetupWidthKey, column->getWidth());
        entry->setInt(kSetupNumberKey, column->getNumber());
        entry->setInt(kSetupVisibleKey, column->isVisible() ? 1 : 0);
        tree->addToSubList(kSetupColumnsKey, entry);
    }
    pool->setObject(setupName.text8(), kSetupKey, tree, kSetupVersion);
}

// Rebuilds the order from the stored entries, matching columns by id. Columns are neither created
// nor dropped, and no message is sent.
void UColumnList::loadSetup() {
    FDefaultPool* pool = FDefaultPool::instance();
    if (setupName.isEmpty() || !pool) return;
    CmObject* stored = pool->getObject(setupName.text8(), kSetupKey, "FAttributes", kSetupVersion);
    if (!stored || !stored->isTypeOf("FAttributes")) return;
    auto& tree = static_cast<FAttributes&>(*stored);
    // The tree keeps its own reading position, so an earlier pass could otherwise make this one
    // start past the first entry.
    tree.rewindLists();
    std::vector<UColumn*> unplaced;
    // From here `columns` is empty and fills again in stored order; each column is in exactly one
    // of the two vectors.
    unplaced.swap(columns);
    // A stored entry per column is all a setup can mean; a damaged file with more stops there.
    const int32 entries = std::min(tree.getListCount(kSetupColumnsKey), kMaxColumns);
    for (int32 i = 0; i < entries && !unplaced.empty(); ++i) {
        FAttributes* entry = tree.getNextFromSubList(kSetupColumnsKey);
        if (!entry) continue;
        int32 id = 0;
        auto found = unplaced.end();
        // An entry without an id, or with one that no waiting column has, is skipped.
        if (entry->getInt(kSetupNumberKey, id))
            found = std::find_if(unplaced.begin(), unplaced.end(),
                                 [id](const UColumn* column) { return column->getNumber() == id; });
        if (found != unplaced.end()) {
            UColumn* column = *found;
            int32 width = 0;
            // Bounded as in `setColumnWidth`, so a stored width cannot undercut the present
            // minimum.
            if (entry->getInt(kSetupWidthKey, width))
                column->setWidth(std::min(std::max(width, column->getMinWidth()), UColumn::kMaxWidth));
            int32 visible = 0;
            // A column that cannot be hidden stays as it is whatever the file says.
            if (entry->getInt(kSetupVisibleKey, visible) && (visible != 0 || column->isHideable()))
                column->setFlag(UColumn::kVisible, visible != 0);
            columns.push_back(column);
            // A second entry with the same id then finds nothing, so no column is placed twice.
            unplaced.erase(found);
        }
        entry->release();
    }
    // Columns the setup does not mention follow in their former order: with 0, 1, 2, 3 present and
    // 2, 0 stored, the result is 2, 0, 1, 3.
    columns.insert(columns.end(), unplaced.begin(), unplaced.end());
}

bool UColumnList::storeAttributes(FAttributes& attributes) {
    for (UColumn* column : columns) attributes.addToObjectList(kColumnsKey, column, false);
    // Keeps the low 16 bits, the same part that the binary form writes.
    attributes.setInt(kFlagsKey, flags & 0xFFFF);
    attributes.setInt(kSortingColumnKey, sortingColumn);
    return true;
}

// Uses up the caller's reference in every case: the list keeps it with the column, or it is
// released when the object is of another class or the list is full.
void UColumnList::takeColumn(CmObject* object) {
    if (object && object->isTypeOf("UColumn") && getColumnCount() < kMaxColumns)
        columns.push_back(static_cast<UColumn*>(object));
    else if (object)
        object->release();
}

// The present columns go first, whatever the tree holds. Missing flags or a missing sorting column
// leave the current values.
bool UColumnList::restoreAttributes(FAttributes& attributes) {
    releaseColumns();
    const int32 stored = attributes.getListCount(kColumnsKey);
    attributes.rewindList(kColumnsKey);
    // Both limits are needed: `stored` comes from the tree, and objects of another class use up a
    // turn without adding a column.
    for (int32 i = 0; i < stored && getColumnCount() < kMaxColumns; ++i)
        takeColumn(attributes.getNextFromObjectList(kColumnsKey));
    int32 value = 0;
    if (attributes.getInt(kFlagsKey, value)) flags = value & 0xFFFF;
    attributes.getInt(kSortingColumnKey, sortingColumn);
    return true;
}

bool UColumnList::save(CmArchive& archive) {
    FStream* stream = archive.getStream();
    if (!stream) return false;
    // The columns go out in the container form; the list keeps its own references.
    CmLinkedList held;
    held.setOwnership(CmContainer::kSharing);
    for (UColumn* column : columns) held.add(column);
    held.save(archive);
    stream->writeUInt16(uint16(flags));
    // Signed, so that -1 for no sorting column survives the round trip.
    stream->writeInt16(int16(sortingColumn));
    return archive.checkStream() == 0;
}

bool UColumnList::load(CmArchive& archive) {
    FStream* stream = archive.getStream();
    if (!stream) return false;
    // Read before the columns, whose records change the version being read.
    const int32 version = archive.getVersion();
    CmLinkedList read;
    bool done = read.load(archive);
    // Happens even after a failed read; the list then holds whatever columns could be read, and
    // the result is false.
    releaseColumns();
    for (int32 i = 0; i < read.count(); ++i) {
        CmObject* object = read.at(i);
        if (!object) continue;
        // The container gives up its own references when it goes out of scope, so `takeColumn`
        // needs one of its own to keep or release.
        object->addRef();
        takeColumn(object);
    }
    if (done) {
        // Version 0 stored the flags as 32 bits and no sorting column, so the current one stays.
        if (version == 0) {
            int32 stored = 0;
            done = stream->readInt32(stored);
            if (done) flags = stored & 0xFFFF;
        } else {
            uint16 stored = 0;
            int16 sorting = 0;
            done = stream->readUInt16(stored) && stream->readInt16(sorting);
            if (done) {
                flags = stored;
                sortingColumn = sorting;
            }
        }
    }
    // Set whatever the record says, and even after a failed read, so that columns added later get
    // translated titles unless they ask for verbatim ones.
    flags |= kTranslateTitles;
    return done && archive.checkStream() == 0;
}
