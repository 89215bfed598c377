// `UMatrixView`: a scrolling table of rows and columns whose content and reactions come from a
// definition (`UMatrixDef`). Its columns come from a column list (`UColumnList`), or, without
// one, a single column as wide as the view. Rows are of one height; the view knows how many
// there are, which are selected, and which row is at the top.
//
// Style bits (others are kept but change nothing yet):
//   0x2      kVerticalScroll  room for the vertical scroll bar at the right (scheme metric 6)
//   0x4      kColumnHeader    a header row with the column titles at the top
//   0x80     kRowSelection    a click selects its row
//   0x10000  kMultiSelect     Ctrl adds or removes a row, Shift selects a range
//
// The mouse wheel scrolls the rows.
//
// Clicks: the definition hears a click before the selection changes (a definition that handles
// it keeps the selection) and again after. Keys go to the definition first; then Up and Down move
// the selection, Home and End go to the first and last row, each made visible.
//
// The header row is drawn through the scheme's `drawColumnHeader` and `drawColumnHeaderText`.
//
// Main thread only.
#pragma once

#include "sequencer/ui/window/scroll/uscrollview.h"

#include <vector>

class UColumnList;
class UDrawDevice;
class UMatrixDef;

class UMatrixView : public UScrollView {
public:
    CMOBJECT_CLASS(UMatrixView, UScrollView)

    enum Style : uint32 {
        kVerticalScroll = 0x2,
        kColumnHeader = 0x4,
        kRowSelection = 0x80,
        kMultiSelect = 0x10000,
    };

    // definition and columns may be null (no definition: the base one, drawing nothing); the
    // view takes a reference on each, binds the definition (setMatrixView) and lets it set the
    // colours. rowHeight below 1 counts as 16. The last argument is reserved (pass 0).
    UMatrixView(const URect& frame, uint32 style, UMatrixDef* definition, UColumnList* columns,
                int32 rowHeight, int32 reserved = 0);
    UMatrixView(const UMatrixView&) = delete;
    UMatrixView& operator=(const UMatrixView&) = delete;
    // Unbinds the definition (setMatrixView(null)) and releases it and the columns.
    ~UMatrixView() override;

    // Not copied: a matrix view belongs to its definition.
    CmObject* clone() const override { return nullptr; }

    bool drawSubViews(const URect& update) override;
    bool onMouseDown(const UPoint& where) override;
    bool onKeyDown(const UKeyCode& key) override;
    bool activate(bool active) override;
    // "Wheel" ("Axis" other than 2, "Distance", "Inverted"): scrolls three rows a unit, up for a
    // positive distance. 1 when handled.
    int32 handleMessage(FMessage* message) override;
    bool isFocusable() const override { return true; }

    UMatrixDef* getDefinition() const { return definition; }
    UColumnList* getColumns() const { return columns; }
    uint32 getStyle() const { return style; }
    // The view the list draws into and which takes the focus: the matrix view itself.
    UView* getClientView() { return this; }

    // Rows. A smaller count drops the selection beyond it; negative counts as 0.
    void setRowCount(int32 count);
    int32 getRowCount() const { return rowCount; }
    // Below 1 counts as 1.
    void setRowHeight(int32 height);
    int32 getRowHeight() const { return rowHeight; }
    // The column list's count, or 1 without a list.
    int32 getColumnCount() const;
    int32 getHeaderHeight() const;

    // Selection.
    bool isRowSelected(int32 row) const;
    // -1 when none.
    int32 getFirstSelectedRow() const;
    int32 countSelectedRows() const;
    // With exclusive every other row is deselected first. Rows outside the count are ignored.
    void selectRow(int32 row, bool exclusive);
    void deselectRow(int32 row);
    void deselectAll();

    // Scrolling: the view scrolls by whole rows, three steps a wheel notch; a vertical step of n
    // row heights makes a step n rows, a smaller one (pixels, the default 0) one row. The
    // horizontal step is kept for the callers; the view does not scroll sideways.
    void setScrollSteps(int32 horizontal, int32 vertical);
    int32 getHorizontalScrollStep() const { return hStep; }
    int32 getVerticalScrollStep() const { return vStep; }
    // The first row shown at the top.
    int32 getTopRow() const { return topRow; }
    // Clamped to the rows there are.
    void setTopRow(int32 row);
    // Scrolls the least so that the row is wholly shown.
    void makeRowVisible(int32 row);
    // How many whole rows the view shows.
    int32 countVisibleRows() const;

    // Geometry in client coordinates. False (column and row -1) outside every cell, also on the
    // header.
    bool findCell(const UPoint& where, int32& column, int32& row) const;
    // The cell's rectangle (column -1: the whole row), whether shown or not.
    void getCellRect(int32 column, int32 row, URect& out) const;
    void invalidateRow(int32 row);

private:
    void clickCell(int32 column, int32 row);
    void drawHeader(UDrawDevice& port);

    UMatrixDef* definition;
    UColumnList* columns;
    uint32 style;
    int32 rowCount = 0;
    int32 rowHeight;
    int32 topRow = 0;
    int32 anchorRow = -1;
    int32 hStep = 0;
    int32 vStep = 0;
    std::vector<bool> selection;
};
