// `UColumnList`: the ordered columns (`UColumn`) of a list view, as a matrix view or a column
// header shows them, with the list's options, its sorting column and its sort direction.
//
// Columns carry ids handed out by the list (the number of columns before an added one), which
// stay put while columns are shown, hidden or moved; removing a column closes the gap in the
// numbering. Options (the low five list flags) say what new columns may do; the change bits tell
// dependents, while they handle the change message, what changed.
//
// Stored forms. Attribute form: "Columns" (an object list of the columns), "Flags" and
// "SortingCol"; reading replaces the columns by the list's "UColumn" entries. Binary form (class
// version 1): the columns as a container, uint16 flags, int16 sorting column; a version-0 record
// has an int32 whose low 16 bits are the flags and no sorting column. A list read from the
// binary form translates its titles.
//
// Reference counted; a view shown with it holds a reference. The list owns its columns. Main
// thread only.
#pragma once

#include "sequencer/base/objects/fobject.h"

#include <vector>

class UColumn;

class UColumnList : public CmObject {
public:
    CMOBJECT_CLASS(UColumnList, CmObject)

    // List flags: the options first, then state kept by the list.
    enum ListFlags : int32 {
        kMoveColumns = 0x0001,
        kSizeColumns = 0x0002,
        kTranslateTitles = 0x0004,
        kSortColumns = 0x0008,
        kHideColumns = 0x0010,
        kDescending = 0x0020,
        kSortChanged = 0x0040,
        kDirectionChanged = 0x0080,
        kVisibilityChanged = 0x0100,
        kWidthChanged = 0x0200,
    };
    // What addColumn's flags ask of one new column.
    enum AddFlags : int32 {
        kNotMovable = 0x01,
        kFixedWidth = 0x02,
        kUntranslated = 0x04,
        kNotSortable = 0x08,
        kNotHideable = 0x10,
    };
    // The message the list's dependents hear.
    static constexpr int32 kChangedMessage = 1;

    // The keys of the attribute form.
    static constexpr const char8* kColumnsKey = "Columns";
    static constexpr const char8* kFlagsKey = "Flags";
    static constexpr const char8* kSortingColumnKey = "SortingCol";

    explicit UColumnList(int32 flags = 0);
    // Copies every column, the flags and the sorting column.
    UColumnList(const UColumnList& other);
    UColumnList& operator=(const UColumnList&) = delete;
    ~UColumnList() override;

    CmObject* clone() const override { return new UColumnList(*this); }
    bool storeAttributes(FAttributes& attributes) override;
    bool restoreAttributes(FAttributes& attributes) override;
    bool load(CmArchive& archive) override;
    bool save(CmArchive& archive) override;

    // Appends a column of that width, title (null: none), minimum width (-1: the width), add flags
    // and tooltip; its id is the number of columns before it. The title is translated when the
    // list translates and kUntranslated is not asked. Null (nothing added) for a width of 0 or
    // less. No notification.
    UColumn* addColumn(int32 width, const char16* title, int32 minWidth, int32 addFlags = 0,
                       const char16* tooltip = nullptr);
    int32 countColumns() const { return static_cast<int32>(columns.size()); }
    int32 getVisibleColumnCount() const;
    // Null outside the list.
    UColumn* getColumn(int32 index) const;
    // The column with this id, or null.
    UColumn* findColumn(int32 id) const;
    // The position among the visible columns of the column with this id; -1 when it is hidden or
    // absent.
    int32 getVisibleIndexOf(int32 id) const;
    // Removes the column at this position among the visible columns: the ids above its id fall by
    // one, and so does a sorting column behind it; removing the sorting column picks the first
    // visible sortable one. Notifies; false when there is no such visible column.
    bool removeColumn(int32 visibleIndex);
    // A column that cannot be hidden stays visible. Hiding the sorting column picks the first
    // visible sortable one. Notifies on a change; false when nothing changed or no such column.
    bool setColumnVisible(int32 id, bool visible);
    // Sets the sorting column only, without notification.
    void setSortingColumn(int32 id) { sortingColumn = id; }
    int32 getSortingColumn() const { return sortingColumn; }
    // The sorting column becomes the first visible sortable column (-1 when none); a change sets
    // kSortChanged and, with notify, tells the dependents.
    void resetSortingColumn(bool notify);
    // Tells the dependents that the list changed.
    void columnsChanged();

    // The sum of the column widths.
    int32 getTotalWidth() const;
    // The left edge of the column (the widths before it summed); the total width past the end.
    int32 getColumnLeft(int32 index) const;
    // The column under x (0 at the left edge of the first); -1 left of it or past the last.
    int32 findColumnAt(int32 x) const;
    int32 getFlags() const { return flags; }
    void setFlags(int32 value) { flags = value; }

    // The change bits go once the change was delivered.
    void onChangeDelivered(int32 message) override;

private:
    void removeAllColumns();

    std::vector<UColumn*> columns;
    int32 flags;
    int32 sortingColumn = 0;
};
