// The organizer of the window manager's workspaces and layouts (see uwindowmanager.h): the
// controller of the skin template "WindowLayoutManager" (`UWindowManagerController`) and the table
// definition behind its two lists (`ULayoutMatrixDef`). Like everything of the workspaces it is
// reached only once the manager is switched on.
//
// The controller's values (bound by the template by name): the buttons "newWorkspace" (tag 0),
// "removeWorkspace" (1), "activateWorkspace" (2), "newLayout" (3), "removeLayout" (4),
// "restoreLayout" (5), "ok" (9), "layout2workspace" (10), "workspace2layout" (11), which act when
// pressed (their value reaches its maximum), and the switches "useIDs" (6), "keepOpen" (7, on),
// "projectLayouts" (8) and "autoInstantiateLayouts" (12), which act on every change. Its views:
// "workspaceList" and "layoutList" (matrix views of the columns "#", "Name", "Locked" and, for
// the workspaces, "ID"), and the label "layoutsTitle" when the template has one. While it lives
// it is a dependent of the manager, whose changes give the lists their row counts.
//
// Renaming a row in place waits for the matrix view's in-place text editor. Main thread only.
#pragma once

#include "sequencer/base/objects/fobject.h"
#include "sequencer/ui/controls/lists/umatrixdef.h"
#include "sequencer/ui/values/controllers/fcontroller.h"

struct FRect;
class ULabel;
class UMatrixView;
class UValue;
class UValueContainer;
class UWindow;
class UWindowManager;

class UWindowManagerController;

class ULayoutMatrixDef : public UMatrixDef {
public:
    enum Column : int32 { kNumberColumn = 0, kNameColumn = 1, kLockColumn = 2, kIDColumn = 3 };

    // The list of the workspaces, or of the current layouts; keepOpen is the organizer's value.
    ULayoutMatrixDef(UWindowManagerController* organizer, bool workspaces);
    ULayoutMatrixDef(const ULayoutMatrixDef& other) = default;
    CmObject* clone() const override { return new ULayoutMatrixDef(*this); }

    // Scheme colours: the active workspace's number cell, dimmed text, the lock box.
    static constexpr int32 kActiveColor = 19;
    static constexpr int32 kDimmedColor = 7;
    static constexpr int32 kLockBoxColor = 28;
    static constexpr int32 kTextInset = 3;
    static constexpr int32 kLockInset = 2;
    static constexpr int32 kCrossWidth = 2;

    bool listsWorkspaces() const { return workspaces; }
    int32 countRows() const;
    // "#": the position + 1; "Name": the name ("Not found" outside); "ID": the ID when 0 or more,
    // else "-" with "UseLayoutIDs" on and nothing with it off.
    bool getCellText(int32 column, int32 row, String& out) override;
    // The number right-aligned (the active workspace's cell filled, dimmed while IDs are on),
    // the name left-aligned, the lock as a filled, framed box with a cross when locked, the ID
    // left-aligned (dimmed while IDs are off); texts 3 pixels in.
    bool drawCell(UDrawDevice& port, const URect& rect, int32 column, int32 row) override;
    // "#" double-clicked: activates the row; "Locked": toggles the lock of every selected row; "ID"
    // (with "UseLayoutIDs"): the ID popup. Each is handled before the selection changes.
    bool cellClicked(UMatrixView* view, int32 column, int32 row, bool afterSelection) override;
    // Return or Enter activates the first selected row (handled); Esc closes the organizer
    // (not handled).
    bool onKeyDown(const UKeyCode& key) override;

    // The entries of the ID popup: "Undefined", a separator, "1" to "9"; the ID a chosen leaf
    // stands for (-1 for "Undefined", none (-2) for the separator or no choice).
    static constexpr int32 kNoChoice = -2;
    static int32 idForChoice(int32 leaf);
    // Toggles the lock of every selected row (from the last to the first).
    void toggleSelectedLocks();

private:
    UWindowManagerController* organizer; // not referenced: the organizer owns the views
    bool workspaces;
};

class UWindowManagerController : public FController {
public:
    CMOBJECT_CLASS(UWindowManagerController, FController)

    enum Tags : int32 {
        kNewWorkspaceTag = 0,
        kRemoveWorkspaceTag = 1,
        kActivateWorkspaceTag = 2,
        kNewLayoutTag = 3,
        kRemoveLayoutTag = 4,
        kRestoreLayoutTag = 5,
        kUseIDsTag = 6,
        kKeepOpenTag = 7,
        kProjectLayoutsTag = 8,
        kOkTag = 9,
        kLayoutToWorkspaceTag = 10,
        kWorkspaceToLayoutTag = 11,
        kAutoInstantiateTag = 12
    };
    static constexpr const char8* kWorkspaceListView = "workspaceList";
    static constexpr const char8* kLayoutListView = "layoutList";
    static constexpr const char8* kLayoutsTitleView = "layoutsTitle";
    // The list views' style (vertical bar, header, row and multiple selection) and row height.
    static constexpr uint64 kListStyle = 0x2 | 0x4 | 0x200000;
    static constexpr int32 kListRowHeight = 16;

    UWindowManagerController();
    UWindowManagerController(const UWindowManagerController& other);
    UWindowManagerController& operator=(const UWindowManagerController&) = delete;
    ~UWindowManagerController() override;
    CmObject* clone() const override { return new UWindowManagerController(*this); }

    UValue* findValue(const char8* name) override;
    UView* createView(const char8* name, UIViewElement* element) override;
    UView* onViewCreated(UView* view, UIViewElement* element) override;
    // The manager's changes and the values' edits.
    void notify(CmObject* sender, int32 message) override;

    UValueContainer* getValues() const { return values; }
    UMatrixView* getWorkspaceList() const { return workspaceList; }
    UMatrixView* getLayoutList() const { return layoutList; }
    ULabel* getLayoutsTitle() const { return layoutsTitle; }
    // A list view (as the template's placeholders make them), with one reference; an empty
    // frame gives the columns' width and 200 pixels.
    UMatrixView* makeList(bool workspaces, const FRect& frame);
    bool keepsOpen() const;

    // Activates the workspace or restores the layout of the row, then closes the organizer
    // unless "keepOpen" is on (then the first document window redraws and the organizer comes
    // to the front).
    void activateRow(bool workspaces, int32 row);
    // Removes the selected rows from the last to the first; the active workspace stays, with the
    // alert "The active workspace cannot be removed!" once.
    void removeSelected(bool workspaces);
    // The window showing the organizer, or null.
    UWindow* getOrganizerWindow() const;
    void closeOrganizer();
    // The lists take the manager's row counts.
    void refreshLists();

private:
    void init();
    void retitleLayouts();
    void valueChanged(UValue& value);

    UValueContainer* values = nullptr;
    UMatrixView* workspaceList = nullptr; // not referenced: the window holds the views
    UMatrixView* layoutList = nullptr;
    ULabel* layoutsTitle = nullptr;
    UWindowManager* manager = nullptr; // followed while the controller lives
};
