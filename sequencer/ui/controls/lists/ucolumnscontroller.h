// `UColumnsController`: the controller of the "Choose Columns" dialog that the column header
// opens from its context menu ("More..."). The dialog lists every column of a column list with a
// check box for its visibility; the selected column can be moved up or down, shown or hidden and
// given a width. The controller either edits the list itself, keeping a copy to restore on Cancel
// (editOriginal true), or edits a copy that OK writes back (false); either way the list keeps its
// own setup name. A dialog closed without OK (its close box) leaves the list as it was.
//
// Its values, bound by name to the template's controls: "up" (100), "down" (101), "show" (102),
// "hide" (103), "ok" (1), "cancel" (-1) as buttons and "width" (104, 0 to 10000). The dialog runs
// from a skin manager of its own holding only the built-in template "chooseColumnsDlg"; the
// template's "columns" view is a matrix view over the list, drawn and clicked through
// `UColumnsMatrixDef` (column 0 the check box, column 1 the title).
//
// The controller holds a reference on both lists and is a dependent of the one it edits. Main
// thread only.
#pragma once

#include "sequencer/ui/controls/lists/umatrixdef.h"
#include "sequencer/ui/values/controllers/uvaluecontainer.h"

class UColumnList;
class UColumnsController;
class UMatrixView;

class UColumnsMatrixDef : public UMatrixDef {
public:
    explicit UColumnsMatrixDef(UColumnsController* controller) : controller(controller) {}
    const char8* getClassName() const override { return "UMatrixDef"; }
    CmObject* clone() const override { return new UColumnsMatrixDef(controller); }

    // Column 0: a 13 x 13 box, filled while the row's column is visible ("datafieldfore", or
    // "labelcolorinactive" for a column that cannot be hidden); column 1: the column's title.
    bool drawCell(UDrawDevice& port, const URect& rect, int32 column, int32 row) override;
    // A click in column 0, or a double click in column 1, toggles the row; the grid then selects
    // it as usual.
    bool cellClicked(UMatrixView* view, int32 column, int32 row, bool afterSelection) override;
    // A new selection updates the buttons.
    bool selectRow(int32 row) override;

    static constexpr int32 kBoxSize = 13;
    static constexpr int32 kBoxInset = 3;

private:
    UColumnsController* controller;
};

class UColumnsController : public UValueContainer {
public:
    CMOBJECT_CLASS(UColumnsController, UValueContainer)

    enum Tags : int32 {
        kOkTag = 1,
        kCancelTag = -1,
        kUpTag = 100,
        kDownTag = 101,
        kShowTag = 102,
        kHideTag = 103,
        kWidthTag = 104,
    };
    static constexpr const char8* kTemplateName = "chooseColumnsDlg";
    static constexpr const char8* kColumnsViewName = "columns";
    // The style of the "columns" matrix view (0x2E00012): vertical scroll bar, border,
    // selection, exclusive, a selection always kept, and selection by click.
    static const uint64 kColumnsViewStyle;
    // The built-in template.
    static const char8* const kTemplateText;

    UColumnsController(UColumnList* list, bool editOriginal);
    UColumnsController(const UColumnsController& other);
    UColumnsController& operator=(const UColumnsController&) = delete;
    ~UColumnsController() override;

    CmObject* clone() const override { return new UColumnsController(*this); }

    // Shows the dialog modally and returns when it closes.
    void runDialog();
    // Builds the "columns" view (once); null for every other name.
    UView* createView(const char8* name, UIViewElement* element) override;
    void notify(CmObject* sender, int32 message) override;

    UColumnList* getEditedList() const { return editedList; }
    UMatrixView* getMatrixView() const { return matrixView; }
    // The selected row (a position in the edited list); -1 for none.
    int32 getSelectedRow() const { return selectedRow; }
    // Selects the row, scrolls it into view and updates the buttons and the width.
    void selectRow(int32 row);
    // Flips the visibility of the row's column when it can be hidden.
    void toggleRow(int32 row);
    // OK writes the copy back, Cancel restores the backup (whichever applies); then the dialog
    // closes.
    void finish(bool ok);

private:
    void updateButtons();
    void moveSelected(int32 step);
    // OK: the edited copy goes into the list; not OK: the list gets its backup back.
    void writeBack(bool ok);

    bool editOriginal;
    UColumnList* editedList;
    UColumnList* otherList;
    UMatrixView* matrixView = nullptr;
    int32 selectedRow = -1;
    // OK or Cancel ended the dialog.
    bool finished = false;
};
