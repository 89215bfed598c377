// `GActionProcessorDef`: the table of the edit history window (gactionprocessorcontroller.h).
// One row per action of the shown branch that passes the current filter, oldest first, and one
// extra last row that stands for everything redone. Executed actions come before undone ones in a
// branch, so rows 0 to `getLastExecutedRow` are executed and the rows after it undone; while the
// shown branch is the active one, a bar (the execution line) lies between the two groups. A click
// on a row undoes or redoes until the line lies just above that row, as one batch of the
// processor; Up and Down Arrow undo and redo one step. A double click in "Details" edits the
// action's description.
//
// Columns "#", "Action", "Time", "State", "Details". The rows are read again when the table is
// shown and on every change the controller announces while it is shown.
//
// The definition holds a reference on its controller and is its dependent; the rows are not
// owned (the processor's history holds the actions). Main thread only.
#pragma once

#include "sequencer/ui/controls/lists/umatrixdef.h"

#include <vector>

class GAction;
class GActionProcessorController;
class UColumnList;

class GActionProcessorDef : public UMatrixDef {
public:
    FOBJECT_TYPE(GActionProcessorDef, UMatrixDef)

    enum Column : int32 {
        kNumberColumn = 0,
        kActionColumn = 1,
        kTimeColumn = 2,
        kStateColumn = 3,
        kDetailsColumn = 4,
        kColumnCount = 5,
    };
    // The tag of the text value the details editor reports with.
    static constexpr int32 kDetailsTag = 4;
    // The scheme's colours of the execution line.
    static constexpr const char8* kLineHandleColor = "executionLineHandleColor";
    static constexpr const char8* kLineArrowColor = "executionLineArrowColor";

    explicit GActionProcessorDef(GActionProcessorController* controller);
    GActionProcessorDef(const GActionProcessorDef&) = delete;
    GActionProcessorDef& operator=(const GActionProcessorDef&) = delete;
    ~GActionProcessorDef() override;

    CmObject* clone() const override { return nullptr; }

    // The five columns with their widths and minimum widths (a new list for the caller).
    static UColumnList* createColumnList();

    // Changes of the controller refresh the rows while the table is shown; the details editor's
    // text is stored as the edited action's description.
    void notify(CmObject* sender, int32 message) override;
    bool getCellText(int32 column, int32 row, String& out) override;
    bool drawCell(UDrawDevice& port, const URect& rect, int32 column, int32 row) override;
    // Moves the execution line (true: the grid leaves the selection alone).
    bool cellClicked(UMatrixView* view, int32 column, int32 row, bool afterSelection) override;
    bool onKeyDown(const UKeyCode& key) override;
    void updateColors() override;
    void setMatrixView(UMatrixView* view) override;
    void attached(bool state) override;
    void focusChanged(bool focused) override;

    // Reads the rows again; true when they changed (the matrix then gets count + 1 rows and the
    // last executed row is made visible).
    bool refresh();
    int32 countRows() const { return int32(rows.size()); }
    // Null outside the rows (the extra last row included).
    GAction* getRowAction(int32 row) const;
    int32 getLastExecutedRow() const { return lastExecutedRow; }
    // Undoes or redoes until the execution line lies just above row; a negative row or one past
    // the last stands for the extra last row. Nothing without processor or while another branch
    // than the active one is shown. Steps that fail end the walk.
    void moveExecutionLine(int32 row);
    // Opens the in-place editor on the row's details cell; false when there is no such row.
    bool editDetails(int32 row);
    // Stores the text as the row's description (empty: the targets' descriptions again).
    void setDetails(int32 row, const char16* text);

private:
    GActionProcessorController* controller;
    std::vector<GAction*> rows;
    int32 lastExecutedRow = -1;
    int32 editedRow = -1;
    bool shown = false;
};
