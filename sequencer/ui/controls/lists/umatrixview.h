// `UMatrixView`: the table control. A scroll view whose client is the cell grid
// (`UMatrixClient`), with an optional column header above it; columns come from a column list
// (`UColumnList`, one 100-pixel column without one), rows are indexes 0..count-1 laid out by a
// row scale (`UScale`), and what the cells show comes from a definition (`UMatrixDef`). The
// view keeps the row count and the row selection (or leaves the selection to the definition),
// lays the grid out in the scroll view and offers the operations the grid and the definitions
// call.
//
// Style: the scroll view's bits plus the matrix bits of Style (the skin's "style" keywords of
// the "matrix" element where they have one). Options: the second flag word (Option).
//
// Selection changes are announced to the view's dependents as one deferred change (message 1).
//
// The view owns its definition, column list and row scale (it takes over the references passed
// in) and is a dependent of the column list and the scale. Main thread only.
#pragma once

#include "sequencer/base/containers/bitset.h"
#include "sequencer/ui/window/scroll/uscrollview.h"

class UBitmap;
class UColumnList;
class UMatrixClient;
class UMatrixDef;
class UScale;

class UMatrixView : public UScrollView {
public:
    CMOBJECT_CLASS(UMatrixView, UScrollView)

    enum Style : StyleBits {
        kMatrixVScroll = 0x2,                   // "vscroll"
        kMatrixTitle = 0x4,                     // "title": a column header
        kMatrixMoveTitle = 0x40,                // "movetitle": the header follows the grid sideways
        kMatrixTransparent = 0x80,              // "transparent": content changes repaint the view
        kMatrixKeepEditControl = 0x4000,        // "keepeditcontrol"
        kMatrixVLines = 0x80000,                // "vlines"
        kMatrixHLines = 0x100000,               // "hlines"
        kMatrixSelect = 0x200000,               // "select"
        kMatrixExclusive = 0x400000,            // "exclusive"
        kMatrixSelectAlways = 0x800000,         // "selectAlways"
        kMatrixDefinitionSelection = 0x1000000, // the definition keeps the selection
        kMatrixClickSelect = 0x2000000,         // a plain click replaces the selection at once
        kMatrixCellFocus = 0x4000000,           // a focus cell, moved by keys and clicks
        kMatrixCellDrop = 0x8000000,            // drops onto cells through the definition
        kMatrixClose = 0x10000000,              // "close": Return and double click close, Escape cancels
        kMatrixKeySelection = 0x20000000,       // "keyselection": type-ahead
        kMatrixEditMultiSelection = 0x40000000, // "editMultiSelection"
        kMatrixDoubleLines = 0x80000000ull,
        kMatrixAlwaysShowFocus = 0x100000000ull,
        kMatrixFullHeightLines = 0x200000000ull,
        kMatrixExtendLastColumn = 0x400000000ull, // "extLastCol"
    };
    enum Option : int32 {
        kMatrixColorsOnEnable = 0x1,
        kMatrixFillFocusCell = 0x2,
        kMatrixStripedRows = 0x4,
        kMatrixGapBelowFills = 0x8,
        kMatrixSortedColumnColor = 0x10,
        kMatrixSortedColumnBold = 0x20,
        kMatrixBoldSelection = 0x40,
        kMatrixBoldFirstColumn = 0x80,
        kMatrixToggleSelection = 0x100,
        kMatrixToggleExclusive = 0x200,
        kMatrixPassLeft = 0x400,
        kMatrixPassRight = 0x800,
        kMatrixEditSelectedOnly = 0x4000,
        kMatrixEditFirstColumn = 0x8000,
        kMatrixKeepHorizontalScroll = 0x10000,
    };
    // What the dependents hear when the selection or the rows changed.
    static constexpr int32 kChangedMessage = 1;
    // The scheme's names the view reads.
    static constexpr const char8* kListFontName = "list";
    static constexpr const char8* kRowHeightMetric = "listrowheight";
    static constexpr const char8* kScrollBarWidthMetric = "scrollbarwidth";
    static constexpr const char8* kHeaderHeightMetric = "columnheaderheight";
    // The scheme font the cells are drawn with.
    static const int32 kListFont;
    // The drag image shows at most this many rows.
    static constexpr int32 kDragImageRows = 20;

    // scrollBarWidth -1: the scheme's. definition and columns may be null (the base definition;
    // one column 100 pixels wide); the view takes over the references passed in. A view with
    // kMatrixCellFocus needs its definition here.
    UMatrixView(const URect& size, StyleBits style, UMatrixDef* definition, UColumnList* columns,
                int32 scrollBarWidth = -1, int32 options = 0);
    UMatrixView(const UMatrixView&) = delete;
    UMatrixView& operator=(const UMatrixView&) = delete;
    ~UMatrixView() override;

    // Not copied: a matrix view belongs to its definition.
    CmObject* clone() const override { return nullptr; }

    virtual int32 getColumnCount() const;
    virtual void setRowCount(int32 count);
    virtual int32 getRowCount() const { return rowCount; }
    // A height below 1 is stored as 1.
    virtual void setRowHeight(int32 height);
    virtual int32 getRowHeight() const;
    virtual bool isRowSelected(int32 row) const;
    virtual void selectRow(int32 row);
    virtual void deselectRow(int32 row);
    virtual void selectAll();
    virtual void deselectAll();
    // columnIndex counts all columns of the list.
    virtual void makeCellVisible(int32 columnIndex, int32 row);
    // -1 redraws the visible area at once; other rows outside 0..count-1 do nothing.
    virtual void redrawRow(int32 row);
    // The selected rows (at most 20) drawn by the definition's column 0; null when none.
    virtual UBitmap* createDragImage();
    virtual UScale* getRowScale() const { return rowScale; }
    // Not null; the view adds a reference.
    virtual void setRowScale(UScale* scale);
    // Null or the current one: nothing. Takes over the reference.
    virtual void setDefinition(UMatrixDef* definition);
    virtual URect& getContentRect(URect& out) const;

    void notify(CmObject* sender, int32 message) override;
    bool activate(bool active) override;
    void setEnabled(bool enabled) override;
    void setName(const char16* text) override;
    bool resized(const URect& oldClient) override;

    // With exclusive every other row is deselected first.
    void selectRow(int32 row, bool exclusive);

    int32 getFirstSelectedRow() const;
    int32 countSelectedRows() const;
    int32 getFocusRow() const;
    // Also the anchor row.
    void setFocusRow(int32 row);
    void setFocusRowIfDefinitionSelection(int32 row);
    int32 getFocusColumn() const;
    void setFocusColumn(int32 id);
    int32 getSelectColumn() const { return selectColumn; }
    void setSelectColumn(int32 id) { selectColumn = id; }
    // columnIndex counts visible columns; grid coordinates.
    bool getCellRect(int32 columnIndex, int32 row, URect& out) const;
    // where in view coordinates; false outside the visible grid.
    bool hitTestCell(const UPoint& where, int32& column, int32& row) const;
    // Null does nothing; otherwise takes over the reference passed in and lays the grid out
    // for the list.
    void setColumnList(UColumnList* list);
    void setEditControl(UView* control, bool takeFocus);
    UView* getEditControl() const;
    // A text edit over the cell reporting to (target, tag).
    bool editCellText(const URect& cell, const char16* text, CmObject* target, int32 tag, int32 option);
    int32 getAvailableWidth() const;
    bool isLastColumnExtended() const;
    void updateContentSize();

    // Brings the row into view (column 0).
    void makeRowVisible(int32 row);
    // The first row at the top of the visible area.
    int32 getTopRow() const;
    // How many whole rows the visible area shows.
    int32 countVisibleRows() const;

    UMatrixDef* getDefinition() const { return definition; }
    UColumnList* getColumns() const { return columnList; }
    UMatrixClient* getGrid() const { return grid; }
    StyleBits getMatrixStyle() const { return getStyle(); }
    int32 getOptions() const { return options; }
    bool isDragSelecting() const { return dragSelecting; }
    void setDragSelecting(bool state) { dragSelecting = state; }
    const BitSet& getSelection() const { return selection; }

private:
    void bindDefinition(UMatrixDef* next);
    void fitStretchColumn();
    void sizeGridToContent();
    void announceChange();
    int32 viewportHeight() const;

    UScale* rowScale = nullptr;
    int32 rowCount = 0;
    bool dragSelecting = false;
    int32 selectColumn = -1;
    UMatrixDef* definition = nullptr;
    UColumnList* columnList = nullptr;
    BitSet selection;
    int32 options;
    UMatrixClient* grid = nullptr;
};
