// `UColumnList`: the ordered columns (`UColumn`) of a list view, as a matrix view, a column header
// or the "Choose Columns" dialog shows them, with the list's options, its sorting column and its
// sort direction, and the name under which the user's arrangement is kept.
//
// Columns carry ids handed out by the list, which stay put while columns are shown, hidden or
// moved; removing a column closes the gap in the numbering. A position counts all columns in list
// order, a visible index only the visible ones; only visible columns take space (x runs from 0 at
// the left edge of the first column). Options (the low five list flags) say what new columns may
// do; the four change bits tell dependents, while they handle the change message, what changed,
// and go once the change was delivered.
//
// Stored arrangement: with a setup name, the defaults pool keeps under group = the name, key
// "ColumnListSetup", version 0 an attribute tree whose sub-list "columns" has one entry per column
// in list order with "width", "number" (the id) and "visible". `setSetupName` applies a stored
// one (widths raised to the minimum and kept within `UColumn::kMaxWidth`; a column that cannot be
// hidden stays visible); `saveSetup` stores the current one.
//
// Stored forms. Attribute form: "Columns" (an object list of the columns), "Flags" and
// "SortingCol"; reading replaces the columns by the list's "UColumn" entries. Binary form (class
// version 1): the columns as a container, uint16 flags, int16 sorting column; a version-0 record
// has an int32 whose low 16 bits are the flags and no sorting column. A list read from the
// binary form translates its titles. Every read keeps at most `kMaxColumns` columns.
//
// Reference counted; a view shown with it holds a reference. The list owns its columns. Main
// thread only.
#pragma once

#include "sequencer/base/objects/fobject.h"
#include "sequencer/base/strings/fstring.h"

#include <vector>

class BitSet;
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
        kHasStretch = 0x0400,
    };
    // What addColumn's flags ask of one new column.
    enum AddFlags : int32 {
        kNotMovable = 0x01,
        kFixedWidth = 0x02,
        kUntranslated = 0x04,
        kNotSortable = 0x08,
        kNotHideable = 0x10,
        kStretch = 0x400,
    };
    // The message the list's dependents hear.
    static constexpr int32 kChangedMessage = 1;
    // The most columns a stored form or a stored setup brings in.
    static constexpr int32 kMaxColumns = 1024;

    // The keys of the attribute form.
    static constexpr const char8* kColumnsKey = "Columns";
    static constexpr const char8* kFlagsKey = "Flags";
    static constexpr const char8* kSortingColumnKey = "SortingCol";
    // The keys of the stored arrangement.
    static constexpr const char8* kSetupKey = "ColumnListSetup";
    static constexpr const char8* kSetupColumnsKey = "columns";
    static constexpr const char8* kSetupWidthKey = "width";
    static constexpr const char8* kSetupNumberKey = "number";
    static constexpr const char8* kSetupVisibleKey = "visible";

    // The width of a title in the header font, for columns added with a negative width. The window
    // side installs it; without one such columns are not added. Answers the one installed before.
    using TitleMeasure = int32 (*)(const char16* title);
    static TitleMeasure setTitleMeasure(TitleMeasure measure);

    // Moves and sizes columns (flags 0x3): what a list made by class name starts with.
    UColumnList();
    explicit UColumnList(int32 flags);
    // Copies every column, the flags and the sorting column; the setup name stays empty.
    UColumnList(const UColumnList& other);
    UColumnList& operator=(const UColumnList&) = delete;
    ~UColumnList() override;

    CmObject* clone() const override { return new UColumnList(*this); }
    bool storeAttributes(FAttributes& attributes) override;
    bool restoreAttributes(FAttributes& attributes) override;
    bool load(CmArchive& archive) override;
    bool save(CmArchive& archive) override;
    // Takes copies of the other's columns, its flags, sorting column and setup name.
    void assign(const UColumnList& other);
    // The same but for the setup name, which stays.
    void assignColumns(const UColumnList& other);

    // Appends a column of that width, name (null: none), minimum width (-1: the width), add flags
    // and tooltip; its id is the number of columns before it. A negative width with a name becomes
    // the name's width in the header font plus 11. The title is translated when the list
    // translates and kUntranslated is not asked. Null (nothing added) for a width that ends up 0 or
    // less. No notification.
    UColumn* addColumn(int32 width, const char16* name, int32 minWidth = -1, int32 addFlags = 0,
                       const char16* tooltip = nullptr);
    // Like addColumn at that position (without one: at the front); the id is the highest id in the
    // list plus one. Of the add flags only 0x1, 0x4, 0x8 and 0x10 count. Null for a width of 0 or
    // less or a position outside 0 to the count.
    UColumn* insertColumn(int32 position, int32 width, const char16* name, int32 minWidth = -1,
                          int32 addFlags = 0, const char16* tooltip = nullptr);
    UColumn* insertColumn(int32 width, const char16* name, int32 minWidth = -1, int32 addFlags = 0,
                          const char16* tooltip = nullptr);

    int32 getColumnCount() const { return static_cast<int32>(columns.size()); }
    int32 getVisibleColumnCount() const;
    // The column at a position; null outside the list.
    UColumn* getColumn(int32 position) const;
    // The position of the column with this id; -1 when absent.
    int32 getPosition(int32 id) const;
    // The column with this id, or null.
    UColumn* findColumn(int32 id) const;
    // The first column whose name is the text (case-sensitive), or null.
    UColumn* findColumnByName(const char8* name) const;
    UColumn* getVisibleColumn(int32 visibleIndex) const;
    // -1 when out of range.
    int32 getVisibleColumnId(int32 visibleIndex) const;
    // -1 when the column is hidden or absent.
    int32 getVisibleIndexOf(int32 id) const;

    // Removes the column at this visible index: the ids above its id fall by one, and so does a
    // sorting column behind it (with kSortChanged); removing the sorting column picks the first
    // visible sortable one. Notifies; false when there is no such visible column.
    bool removeColumn(int32 visibleIndex);
    // Removes this column (shown first when hidden); false when it is not in the list.
    bool removeColumnObject(UColumn* column);
    void removeAll();
    // Moves the column at fromPosition to toPosition (counted after it was taken out). False when
    // the positions are equal, the list has fewer than two columns, or a column from one to the
    // other (both included) is not movable. Notifies.
    bool moveColumn(int32 fromPosition, int32 toPosition);

    // Geometry.
    int32 getTotalWidth() const;
    // left: the visible widths before that position; right: left plus its width (also for a
    // hidden column). False past the end.
    bool getColumnExtent(int32 position, int32& left, int32& right) const;
    bool getColumnExtentById(int32 id, int32& left, int32& right) const;
    // The first visible column whose right edge lies beyond x; -1 past the last.
    int32 getColumnIdAt(int32 x) const;
    int32 getVisibleIndexAt(int32 x) const;

    // Raised to the minimum and kept within UColumn::kMaxWidth; a change sets kWidthChanged and
    // notifies later. False when no such column.
    bool setColumnWidth(int32 id, int32 width);
    // A narrower column is widened to it (and the list notifies). False when no such column.
    bool setMinWidth(int32 id, int32 minWidth);
    // A column that cannot be hidden stays visible. Hiding the sorting column picks the first
    // visible sortable one. Sets kVisibilityChanged and notifies on a change; false when nothing
    // changed or no such column.
    bool setColumnVisible(int32 id, bool visible);
    // Shows the hideable columns whose id is set and hides the others; columns that cannot be
    // hidden stay visible. A hidden sorting column hands the sorting to the first visible sortable
    // one. Notifies when something changed; always true.
    bool setVisibleColumns(const BitSet& ids);
    // The ids of the visible columns; false for an empty list.
    bool getVisibleColumns(BitSet& ids) const;

    // Sets the sorting column only, without notification.
    void setSortingColumn(int32 id) { sortingColumn = id; }
    int32 getSortingColumn() const { return sortingColumn; }
    // The sorting column becomes the first visible sortable column (-1 when none); a change sets
    // kSortChanged and, with notify, tells the dependents.
    void resetSortingColumn(bool notify);
    // Tells the dependents that the list changed.
    void columnsChanged();

    // The stored arrangement (see above). setSetupName applies the stored one at once.
    void setSetupName(const char8* name);
    const String& getSetupName() const { return setupName; }
    void saveSetup();
    void loadSetup();

    int32 getFlags() const { return flags; }
    void setFlags(int32 value) { flags = value; }

    // The change bits go once the change was delivered.
    void onChangeDelivered(int32 message) override;

private:
    UColumn* makeColumn(int32 width, const char16* name, int32 minWidth, int32 addFlags,
                        const char16* tooltip);
    void releaseColumns();
    void takeColumn(CmObject* object);

    std::vector<UColumn*> columns;
    int32 flags;
    int32 sortingColumn = 0;
    String setupName;
};
