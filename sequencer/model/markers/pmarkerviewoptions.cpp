/*
 * Builds, checks, copies and stores the column lists of a marker layout together with its ID
 * switch. A new object starts with empty lists; `attach` then either keeps lists that agree with
 * the attribute table or drops them and has `buildDefaultColumns` fill fresh ones. After that, the
 * add, remove and rename methods change the marker list and the details view together and leave
 * the inspector's list alone. A restore can leave a list null, so `attach` has to run after it;
 * the editing methods skip null lists.
 */
#include "sequencer/model/markers/pmarkerviewoptions.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/foundation/archives/cmarchive.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/model/markers/pmarkerattributedef.h"
#include "sequencer/model/markers/pmarkerattributesettings.h"
#include "sequencer/ui/values/columns/ucolumn.h"
#include "sequencer/ui/values/columns/ucolumnlist.h"
#include "sequencer/ui/values/uvalue.h"

CMOBJECT_REGISTER(PMarkerViewOptions, CmObject, 0)

namespace {

// One fixed column of the default layout in one list.
struct MarkerFixedColumn {
    int32 width;
    int32 minWidth;
    int32 addFlags;
    bool hidden;
};

struct MarkerFixedRow {
    const char16* title;
    MarkerFixedColumn columns;
    MarkerFixedColumn details;
    MarkerFixedColumn inspector;
};

// The row index becomes the column id, so the order of the rows is part of the layout. Row 3,
// "End", is column 3: shown 100 wide in the marker list, hidden in the details view, and hidden at
// width 90 in the inspector.
constexpr MarkerFixedRow kMarkerFixedRows[] = {
    {u">", {20, 20, 9, false}, {20, 20, 1, true}, {20, 20, 8, false}},
    {u"ID", {30, 10, 0, false}, {30, 10, 0, false}, {30, 10, 0, false}},
    {u"Position", {100, 10, 0, false}, {100, 10, 0, true}, {108, 10, 0, false}},
    {u"End", {100, 10, 0, false}, {100, 10, 0, true}, {90, 10, 0, true}},
    {u"Length", {100, 10, 0, false}, {100, 10, 0, true}, {60, 10, 0, true}},
    {u"Row Count", {35, 10, 8, true}, {35, 10, 0, true}, {35, 10, 0, true}},
    {u"Description", {200, 10, 0, false}, {450, 10, 0, false}, {152, 10, 0, false}},
};
// An eighth row would move the first attribute column to id 8 while every lookup still counts from
// 7.
static_assert(sizeof(kMarkerFixedRows) / sizeof(kMarkerFixedRows[0]) ==
              PMarkerViewOptions::kFirstAttributeColumn);

// The rows of one list, hidden ones hidden, then the sorting column.
void addMarkerFixedColumns(UColumnList& list, MarkerFixedColumn MarkerFixedRow::*which, int32 sortingColumn) {
    for (const MarkerFixedRow& row : kMarkerFixedRows) {
        const MarkerFixedColumn& column = row.*which;
        list.addColumn(column.width, row.title, column.minWidth, column.addFlags);
    }
    // Hiding goes by row index as column id, which is right only when the list was empty on entry;
    // in a filled list it would hide older columns instead.
    for (int32 id = 0; id < PMarkerViewOptions::kFirstAttributeColumn; ++id)
        if ((kMarkerFixedRows[id].*which).hidden) list.setColumnVisible(id, false);
    list.setSortingColumn(sortingColumn);
}

// Whether the list has, for every definition i, a column 7 + i with the definition's name.
bool markerColumnsMatch(const UColumnList* list, PMarkerAttributeSettings& settings) {
    if (!list) return false;
    for (int32 i = 0; i < settings.getAttributeCount(false); ++i) {
        // Both id and title must agree, so a list whose columns are complete but differently
        // ordered or named does not match. Columns behind the last definition are not looked at.
        const UColumn* column = list->findColumn(PMarkerViewOptions::kFirstAttributeColumn + i);
        if (!column || column->getName().compare(settings.getDefinition(i)->getName()) != 0) return false;
    }
    return true;
}

UValue* newMarkerShowIdValue(bool on) {
    auto* value = new UValue();
    value->setValue(on ? 1 : 0);
    return value;
}

void removeMarkerColumn(UColumnList* list, int32 id) {
    if (!list || !list->findColumn(id)) return;
    // `removeColumn` takes a position among the visible columns, not an id. A hidden column is
    // therefore shown first, so that it has such a position.
    list->setColumnVisible(id, true);
    list->removeColumn(list->getVisibleIndexOf(id));
}

} // namespace

PMarkerViewOptions::PMarkerViewOptions() : showId(newMarkerShowIdValue(true)) {
    ensureColumnLists();
}

PMarkerViewOptions::PMarkerViewOptions(const PMarkerViewOptions& other) : CmObject(other) {
    if (other.columns) columns = new UColumnList(*other.columns);
    if (other.detailsColumns) detailsColumns = new UColumnList(*other.detailsColumns);
    if (other.inspectorColumns) inspectorColumns = new UColumnList(*other.inspectorColumns);
    ensureColumnLists();
    // The copy gets a switch object of its own, so toggling it leaves the source's switch as it
    // was.
    showId = newMarkerShowIdValue(!other.showId || other.showId->getValue() != 0);
}

PMarkerViewOptions::~PMarkerViewOptions() {
    releaseLists();
    if (showId) showId->release();
}

void PMarkerViewOptions::releaseLists() {
    setList(columns, nullptr);
    setList(detailsColumns, nullptr);
    setList(inspectorColumns, nullptr);
}

// Takes over the caller's reference to the list without adding one, and gives up the slot's old
// reference. Passing the list already held would need an extra reference, since the old one is
// released first.
void PMarkerViewOptions::setList(UColumnList*& slot, UColumnList* list) {
    if (slot) slot->release();
    slot = list;
}

void PMarkerViewOptions::ensureColumnLists() {
    if (!columns) columns = new UColumnList(kColumnsFlags);
    if (!detailsColumns) detailsColumns = new UColumnList(kDetailsFlags);
    if (!inspectorColumns) inspectorColumns = new UColumnList(kInspectorFlags);
}

int32 PMarkerViewOptions::attributeColumnWidth(int32 type) {
    switch (type) {
    case PMarkerAttributeDef::kYesNo:
        return 20;
    case PMarkerAttributeDef::kNumber:
        return 50;
    default:
        return 90;
    }
}

void PMarkerViewOptions::buildDefaultColumns(PMarkerAttributeSettings& settings) {
    ensureColumnLists();
    addMarkerFixedColumns(*columns, &MarkerFixedRow::columns, kPositionColumn);
    addMarkerFixedColumns(*detailsColumns, &MarkerFixedRow::details, kSelectColumn);
    addMarkerFixedColumns(*inspectorColumns, &MarkerFixedRow::inspector, kPositionColumn);
    for (UColumnList* list : {columns, detailsColumns}) {
        for (int32 i = 0; i < settings.getAttributeCount(false); ++i) {
            const PMarkerAttributeDef* definition = settings.getDefinition(i);
            // Titles of user attributes are kept as typed. With 27 predefined rows, the first one
            // flagged is index 27, which lands in column 34.
            const int32 addFlags =
                i < PMarkerAttributeSettings::kNumPredefined ? 0 : int32(UColumnList::kUntranslated);
            UColumn* column = list->addColumn(attributeColumnWidth(definition->getType()),
                                              definition->getName().text16(), kAttributeMinWidth, addFlags);
            if (column) list->setColumnVisible(column->getNumber(), false);
        }
    }
}

void PMarkerViewOptions::attach(PMarkerAttributeSettings& settings) {
    if (!showId) showId = newMarkerShowIdValue(true);
    constexpr int32 kMoveAndSize = UColumnList::kMoveColumns | UColumnList::kSizeColumns;
    // One mismatch in any list discards all of them, including the user's widths, order and
    // visibility. The inspector is tested by its flags alone because it has no attribute columns
    // to compare.
    if (columns && detailsColumns && inspectorColumns &&
        (inspectorColumns->getFlags() & kMoveAndSize) == kMoveAndSize &&
        markerColumnsMatch(columns, settings) && markerColumnsMatch(detailsColumns, settings))
        return;
    // The old lists must go first: `buildDefaultColumns` appends, so filling them again would
    // double the fixed columns and shift the attribute ids.
    releaseLists();
    ensureColumnLists();
    buildDefaultColumns(settings);
}

void PMarkerViewOptions::addAttributeColumn(const char16* name, int32 type) {
    // An attribute of unknown type gets a hidden column rather than none: every attribute must
    // have its column at 7 + its index, or the columns of the attributes behind it would be
    // numbered one short, and removing it would take out its neighbour's column.
    const bool visible = type != PMarkerAttributeDef::kInvalid;
    for (UColumnList* list : {columns, detailsColumns}) {
        if (!list) continue;
        UColumn* column =
            list->addColumn(attributeColumnWidth(type), name, kAttributeMinWidth, UColumnList::kUntranslated);
        if (column) list->setColumnVisible(column->getNumber(), visible);
        list->columnsChanged();
    }
}

// The index is the one the attribute had before its removal from the table. Removing index 28
// takes out column 35; old column 36 becomes 35, just as definition 29 becomes 28.
void PMarkerViewOptions::removeAttributeColumn(int32 index) {
    for (UColumnList* list : {columns, detailsColumns})
        removeMarkerColumn(list, kFirstAttributeColumn + index);
}

// The column title has to follow the definition's name, because `attach` compares the two and
// would otherwise rebuild the whole layout.
void PMarkerViewOptions::renameAttributeColumn(int32 index, const char16* title) {
    for (UColumnList* list : {columns, detailsColumns}) {
        if (!list) continue;
        UColumn* column = list->findColumn(kFirstAttributeColumn + index);
        if (!column) continue;
        column->setName(title);
        list->columnsChanged();
    }
}

void PMarkerViewOptions::columnsChanged() {
    for (UColumnList* list : {columns, detailsColumns})
        if (list) list->columnsChanged();
}

// ---- stored forms ----

bool PMarkerViewOptions::storeAttributes(FAttributes& attributes) {
    attributes.setObjectIfNotNull(kColumnsKey, columns, false);
    attributes.setObjectIfNotNull(kDetailsKey, detailsColumns, false);
    attributes.setObjectIfNotNull(kInspectorKey, inspectorColumns, false);
    attributes.setObjectIfNotNull(kShowIdKey, showId, false);
    return true;
}

// An entry that is absent or of another class leaves its member null, replacing what was there;
// `attach` later makes a missing switch and rebuilds the lists.
bool PMarkerViewOptions::restoreAttributes(FAttributes& attributes) {
    setList(columns, static_cast<UColumnList*>(attributes.getObject(kColumnsKey, "UColumnList")));
    setList(detailsColumns, static_cast<UColumnList*>(attributes.getObject(kDetailsKey, "UColumnList")));
    setList(inspectorColumns, static_cast<UColumnList*>(attributes.getObject(kInspectorKey, "UColumnList")));
    // The switch is no list, so `setList` cannot release the old value here.
    if (showId) showId->release();
    showId = static_cast<UValue*>(attributes.getObject(kShowIdKey, "UValue"));
    return true;
}

// The lists carry no keys in this form, so `load` must read them in exactly this order.
bool PMarkerViewOptions::save(CmArchive& archive) {
    archive.writeObject(columns);
    archive.writeObject(detailsColumns);
    archive.writeObject(inspectorColumns);
    return archive.checkStream() == 0;
}

// The switch keeps its current state, as the record has no value for it.
bool PMarkerViewOptions::load(CmArchive& archive) {
    setList(columns, static_cast<UColumnList*>(archive.readObject("UColumnList")));
    setList(detailsColumns, static_cast<UColumnList*>(archive.readObject("UColumnList")));
    setList(inspectorColumns, static_cast<UColumnList*>(archive.readObject("UColumnList")));
    return archive.checkStream() == 0;
}
