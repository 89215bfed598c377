// `UMatrixClient`: the cell grid a matrix view (`UMatrixView`) scrolls. It draws rows and cells
// through the view's definition, owns the focus cell, the anchor row of range selections and
// the in-place edit control, and turns clicks, drags, keys, focus changes, drops and menu
// messages into selection changes on the view, focus moves and edit requests to the definition
// (umatrixclientinput.cpp).
//
// Geometry: row r spans the row scale's positions of r and r + 1; columns are the visible
// columns of the list in order, the last one reaching the client width when the view extends
// it. Drawing visits only the rows and columns that meet the update area.
//
// Colour table (UMatrixDef::ColorIndex), defaults from the view's scheme: "listback",
// "listfore", "listselect", "listselecttext", "listfore", "framebottom", "frametop", "focus",
// black, black, "framebottom".
//
// The grid holds one reference on its edit control (a subview it observes) and owns its key
// selector. A process-wide hand-over position lets two grids side by side pass the focus row
// (reset by every grid made). Main thread only.
#pragma once

#include "sequencer/ui/graphics/colors/ucolor.h"
#include "sequencer/ui/views/ucontextmenu.h"
#include "sequencer/ui/views/uview.h"
#include "sequencer/win/plugview/ukeyselector.h"

class UDrawDevice;
class UFont;
class UMatrixView;
class UWindow;

class UMatrixClient : public UView, private IKeySelectorClient {
public:
    CMOBJECT_CLASS(UMatrixClient, UView)

    static constexpr int32 kColorCount = 11;
    // The message that closes the edit control later.
    static constexpr const char8* kResetEditControlMessage = "ResetEditControl";
    static constexpr const char8* kRequestFocusMessage = "RequestFocus";
    static constexpr const char8* kContextMenuMessage = ::kContextMenuMessage;
    static constexpr const char8* kInterpretMessage = "Interpret";
    static constexpr const char8* kFocusHitMessage = "FocusHit";
    static constexpr const char8* kWhereKey = kContextWhereKey;
    static constexpr const char8* kColumnKey = "Column";
    static constexpr const char8* kRowKey = "Row";
    static constexpr const char8* kCellPointKey = "CellPoint";
    static constexpr const char8* kCellRectKey = "CellRect";
    static constexpr const char8* kActionKey = "Action";
    // The action category the grid interprets ("Interpret"), and its actions.
    static constexpr const char8* kNavigateCategory = "Navigate";
    static constexpr const char8* kNavigateLeft = "Left";
    static constexpr const char8* kNavigateRight = "Right";
    static constexpr const char8* kNavigateUp = "Up";
    static constexpr const char8* kNavigateBack = "Back";
    static constexpr const char8* kNavigateDown = "Down";
    static constexpr const char8* kNavigateFore = "Fore";
    static constexpr const char8* kNavigateToggleSelection = "Toggle Selection";
    // The attribute set on the first attach.
    static constexpr const char8* kWasAttachedKey = "kWasAttached";
    // The skin colours the grid reads.
    static constexpr const char8* kFocusColorName = "matrixcellfocuscolor";
    static constexpr const char8* kDialogBackColorName = "listDialogBackColor";
    // The focus mark without the skin colour: dark blue (red 0, green 0, blue 90), a translucent
    // fill.
    static constexpr uint32 kFocusMarkColor = 0xFF00005Au;
    static constexpr int32 kFocusMarkAlpha = 50;
    // Drag selection scrolls at most once in this many milliseconds.
    static constexpr int64 kAutoScrollInterval = 100;

    UMatrixClient(const URect& size, UMatrixView* view, bool typeAhead);
    // Same view link, focus cell, anchor row and colours; no edit control, a selector of its own.
    UMatrixClient(const UMatrixClient& other);
    UMatrixClient& operator=(const UMatrixClient&) = delete;
    ~UMatrixClient() override;

    CmObject* clone() const override { return new UMatrixClient(*this); }

    bool drawSubViews(const URect& update) override;
    bool onMouseDown(const UPoint& where) override;
    bool onMouseMove(const UPoint& where) override;
    bool onMouseEnter(const UPoint& where) override;
    bool onMouseExit(const UPoint& where) override;
    bool onKeyDown(const UKeyCode& key) override;
    bool onKeyUp(const UKeyCode& key) override;
    void onFocusGained() override;
    void onFocusLost() override;
    bool onDragEnter(const UPoint& where, UDragPack* drag) override;
    bool onDragLeave(const UPoint& where, UDragPack* drag) override;
    bool onDragInside(const UPoint& where, UDragPack* drag) override;
    int32 onDrop(const UPoint& where, UDragPack* drag) override;
    bool moved() override;
    void attached(UView* parent) override;
    void removed(UView* parent) override;
    void notify(CmObject* sender, int32 message) override;
    int32 handleMessage(FMessage* message) override;

    // The cell under point (grid coordinates): column id, row and its rectangle cut at the
    // visible right edge.
    virtual bool cellAt(const UPoint& point, int32& column, int32& row, URect& cell) const;
    virtual void invalidateRow(int32 row);

    // columnIndex counts visible columns.
    bool getCellRect(int32 columnIndex, int32 row, URect& out) const;
    // columnIndex counts all columns of the list.
    void makeCellVisible(int32 columnIndex, int32 row);
    // Takes over the reference on control; null closes the open one.
    void setEditControl(UView* control, bool takeFocus, bool releaseFocus);
    void closeEditControl();
    UView* getEditControl() const { return editControl; }
    bool isEditing() const { return editing; }
    // Stores the screen y of the focus row for the grid that gets the focus next.
    void rememberFocusRowPosition();
    void applyListDialogBackground();
    // For a modal dialog: its OK; a popup: closed. False for other windows.
    bool closeWindowAccepted(UWindow* window);

    int32 getFocusRow() const { return focusRow; }
    void setFocusRow(int32 row) { focusRow = row; }
    int32 getFocusColumn() const { return focusColumn; }
    void setFocusColumn(int32 id) { focusColumn = id; }
    int32 getAnchorRow() const { return anchorRow; }
    void setAnchorRow(int32 row) { anchorRow = row; }
    const UColor& getColor(int32 index) const;
    // Outside 0..10 nothing.
    void setColor(int32 index, const UColor& colour);
    UKeySelector* getKeySelector() const { return keySelector; }
    UMatrixView* getMatrixView() const { return view; }
    static int32 getHandOverPosition();
    static void setHandOverPosition(int32 screenY);

    // The y of row's top on the view's row scale.
    int32 rowTop(int32 row) const;

private:
    struct Navigation;
    bool getCurrent(int32& index, void*& context, String& text) override;
    bool getNext(int32& index, void*& context, String& text) override;
    void select(int32 index, void* context) override;

    void normalizeFocusRow();
    void drawRow(UDrawDevice& port, const URect& update, int32 row, const URect& rowRect, const UFont& font);
    bool drawCellFocusMark(UDrawDevice& port, const URect& cell, const URect& markRect);
    bool columnIsSorted(int32 id) const;
    void drawVerticalLines(UDrawDevice& port, const URect& update);
    int32 visibleColumnCount() const;
    // The id, left and right of visible column index (right not cut).
    bool visibleColumn(int32 index, int32& id, int32& left, int32& right) const;
    int32 visibleIndexOfId(int32 id) const;
    int32 visibleRightEdge() const;
    // Answers the row under the pointer at the end.
    int32 runDragSelection(int32 startRow, int32 modifiers, bool keepMulti);
    bool keyRowNavigation(const UKeyCode& key);
    bool keyCellNavigation(const UKeyCode& key);
    bool keyEditNavigation(const UKeyCode& key);
    bool viewKey(const UKeyCode& key);
    int32 rowsPerPage() const;
    int32 topRow() const;
    // The row a page up or down from the top visible row lands on, kept among the rows.
    int32 pageRow(bool down) const;
    void resetDefaultColors();

    UMatrixView* view;
    UView* editControl = nullptr;
    UKeySelector* keySelector = nullptr;
    bool dropAccepted = false;
    bool editing = false;
    int32 focusColumn = -1;
    int32 focusRow = -1;
    int32 anchorRow = -1;
    UColor colors[kColorCount];
    bool wasAttached = false;
};
