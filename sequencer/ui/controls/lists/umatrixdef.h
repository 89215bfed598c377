// `UMatrixDef`: what a matrix view (`UMatrixView`) shows and how it reacts. The view knows rows
// only by index and columns only by their column id; everything that depends on the content is
// asked of the definition: what a cell shows, whether it can take the focus or be edited, who
// keeps the selection (the view, or the definition with kMatrixDefinitionSelection), drops,
// hover feedback and the row texts of type-ahead search.
//
// Drawing, as the grid runs one update: beginDraw; for each row from 0 on, a row above the
// update area gets nextRow only, the first row below it ends the pass, a drawn row gets
// drawRowSelection (selected rows), drawCell for each visible column (drawCellFocus after it for
// the focus cell) and nextRow; endDraw at the end. A definition over a sequential source keeps
// its iterator in step with nextRow.
//
// Editing: editCell decides; to edit it installs an edit control for the cell (editCellText of
// the view, or createValueEditor) and answers true. chained is true when the edit follows a
// keyboard move from a cell that was being edited; a false answer then moves on in the same
// direction.
//
// The base draws the text getCellText answers (none by default), hands a click on a cell to
// cellClicked (not handled by default), and otherwise answers as a definition that shows and
// edits nothing: every cell may take the focus, every row counts as selected when it keeps the
// selection.
//
// Colour entries 0 to 10 (ColorIndex) are those of the view's grid; the definition reads and
// writes them through its view (nothing without one).
//
// Reference counted. The view takes over the reference its creator passes in, binds the
// definition (setMatrixView (view)) and unbinds it (setMatrixView (null)) before releasing it.
// Main thread only.
#pragma once

#include "sequencer/base/objects/fobject.h"
#include "sequencer/ui/graphics/colors/ucolor.h"

class String;
class UDragPack;
class UDrawDevice;
class UKeyCode;
class UMatrixView;
class UPoint;
class URect;
class UValue;
class UView;

class UMatrixDef : public CmObject {
public:
    CMOBJECT_CLASS(UMatrixDef, CmObject)

    // The grid's colour table.
    enum ColorIndex : int32 {
        kBackColor = 0,
        kForeColor = 1,
        kSelectColor = 2,
        kSelectTextColor = 3,
        kSortedTextColor = 4,
        kLineColor = 5,
        kLineColor2 = 6,
        kFocusColor = 7,
        kFocusAlternateColor = 8,
        kUnfocusedFocusColor = 9,
        kStripedRowColor = 10,
        kColorCount = 11
    };

    UMatrixDef();
    // Carries the same view link.
    UMatrixDef(const UMatrixDef& other);
    ~UMatrixDef() override;

    CmObject* clone() const override { return new UMatrixDef(*this); }

    // Once per grid, on its first attach. True.
    virtual bool prepare();
    // One cell; rect in grid coordinates, the port's font already in the row's text colour.
    // The base draws getCellText's text. True.
    virtual bool drawCell(UDrawDevice& port, const URect& rect, int32 column, int32 row);
    // After drawCell for the focus cell; false lets the grid draw its own mark.
    virtual bool drawCellFocus(UDrawDevice& port, const URect& rect, int32 column, int32 row);
    // Before the cells of a selected row; false lets the grid fill it with the selection colour.
    virtual bool drawRowSelection(UDrawDevice& port, const URect& rect, int32 row);
    // True when an edit control was installed for the cell. False.
    virtual bool editCell(const URect& rect, int32 column, int32 row, bool chained);
    virtual bool canFocusCell(int32 column, int32 row);
    // On every press in the grid (inside false and -1, -1 off the cells) and when a key moves
    // the focus row. True.
    virtual bool cellActivated(int32 row, int32 column, bool inside);
    // The width of text in the view scheme's list font; 0 without a view.
    virtual int32 measureText(const char16* text, bool bold);
    // Sets the colour entries; on every attach of the grid.
    virtual void updateColors();
    // With kMatrixDefinitionSelection these keep the selection; otherwise they tell the
    // definition what the view did. True.
    virtual bool selectRow(int32 row);
    virtual bool deselectRow(int32 row);
    // True.
    virtual bool isRowSelected(int32 row);
    // Before a keyboard move or a focus hand-over selects a row that was not selected.
    virtual void willSelectRow(int32 row);
    // For code that drives the definition; the view never calls them. True.
    virtual bool selectAll();
    virtual bool deselectAll();
    // With kMatrixCellDrop: -1, -1 off the cells. False.
    virtual bool canDrop(UDragPack* drag, int32 column, int32 row);
    virtual bool drop(UDragPack* drag, int32 column, int32 row);
    // First for every key; true when handled. False.
    virtual bool onKeyDown(const UKeyCode& key);
    // First for every press no subview took (where in grid coordinates); true when handled.
    // The base hands a press on a cell to cellClicked.
    virtual bool onMouseDown(const UPoint& where);
    // While the pointer moves over the grid; -1, -1 when it leaves. False.
    virtual bool onMouseOver(int32 column, int32 row);
    // The text type-ahead compares. False.
    virtual bool getRowText(int32 row, String& out);
    virtual void beginDraw();
    virtual void nextRow();
    virtual void endDraw();
    // Binds the view (null unbinds); a plain back link.
    virtual void setMatrixView(UMatrixView* view);
    // The grid was attached to a window (true) or removed (false).
    virtual void attached(bool state);
    virtual void focusChanged(bool focused);

    // The text the base drawCell draws; false (nothing drawn) by default.
    virtual bool getCellText(int32 column, int32 row, String& out);
    // A press on a cell, before the grid acts on it; true keeps the grid out of it (no selection
    // change). Not handled by default.
    virtual bool cellClicked(UMatrixView* view, int32 column, int32 row, bool afterSelection);

    UMatrixView* getMatrixView() const { return view; }
    // Entry index of the grid's colour table; nothing without a view or outside 0..10.
    void setCellColor(int32 index, const UColor& colour);
    // The colour of that name, from the skin description when it has one, else the default
    // scheme's; an unknown name changes nothing. True when the entry was written.
    bool setCellColorByName(int32 index, const char8* name);
    // Black without a view.
    UColor getCellColor(int32 index) const;
    // Makes value report to the definition (tag, not owned), sets its flag 0x100 to flag, and
    // installs control (null: a text edit for a string value, else a value box) for the cell as
    // the grid's edit control. Takes over the caller's reference on value.
    void createValueEditor(UValue* value, int32 tag, bool flag, const URect& cell, UView* control);
    // Lets the user point at a row boundary with the mouse while the button is held; row gets
    // the row under the pointer. True when it differs from startRow.
    bool trackRowPosition(int32 startRow, int32& row);

private:
    UMatrixView* view = nullptr;
};
