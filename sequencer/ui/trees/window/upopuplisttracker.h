// `UPopupListTracker`: runs a small popup window that tracks the mouse like a native menu over a
// list view a control supplies (a matrix view, or a tree view): the pointer highlights the cell
// under it, releasing the button or pressing Return chooses, Escape or a click outside cancels.
// `run` is modal (the popup's loop pumps the event handler's queue) and only one popup list runs
// at a time. `UMatrixPopupList` and `UTreePopupList` are the trackers of the two list kinds.
//
// While the button is held the pointer above or below the list scrolls it, the faster the
// farther away: one step every max(5, 105 - 15 * (distance / 10)) ms.
//
// The tracker holds a reference on its control for its life; the list view is the caller's and
// goes back to it (out of the popup) when run ends. Main thread only.
#pragma once

#include "sequencer/ui/window/popups/upopupwindow.h"

class GTreeViewBase;
class UKeyCode;
class UMatrixView;
class UPopupListTracker;
class UScrollView;

// The popup window of a running popup list.
class UPopupListWindow : public UPopupWindow {
public:
    CMOBJECT_CLASS(UPopupListWindow, UPopupWindow)

    // The scheme's size metric of one scroll step in pixel mode.
    static constexpr int32 kScrollMetric = 7;

    UPopupListWindow();
    UPopupListWindow(const URect& frame, uint32 style, UPopupListTracker* tracker, int32* row, int32* column,
                     bool* result);

    // Moves: the highlight follows the cell under the pointer inside the list view. The window
    // itself takes the hover (entering) and keeps it when the pointer leaves, so that every move
    // reaches it while its loop runs.
    bool onMouseMove(const UPoint& where) override;
    bool onMouseEnter(const UPoint& where) override;
    bool onMouseExit(const UPoint& where) override;
    // Inside the list: the tracker's click, else a control under the point, else tracking until
    // the button is released. Outside: closes without a choice.
    bool onMouseDown(const UPoint& where) override;
    // Return and Enter choose the current cell, Escape closes without a choice; other keys go to
    // the list view and its subviews.
    bool onKeyDown(const UKeyCode& key) override;

    // One step of the held button's tracking at where (window coordinates) at time now (ms):
    // scrolls when the pointer is above or below the scroll view and the interval has passed,
    // and the highlight follows the pointer.
    void trackStep(const UPoint& where, uint32 now);
    // The button went up at where: a highlighted cell inside the list is chosen and the popup
    // closes; outside the list the popup stays open.
    void releaseAt(const UPoint& where);

    // The interval between scroll steps at distance pixels beyond the scroll view's edge.
    static int32 scrollInterval(int32 distance);

    UScrollView* getAutoScrollView() const { return scrollView; }
    int32 getRow() const { return row ? *row : -1; }
    int32 getColumn() const { return column ? *column : -1; }

private:
    // where (window coordinates) in the list view's coordinates; false outside it.
    bool toList(const UPoint& where, UPoint& local) const;
    void highlightAt(const UPoint& where);
    void choose();

    UPopupListTracker* tracker = nullptr;
    UScrollView* scrollView = nullptr;
    int32* row = nullptr;
    int32* column = nullptr;
    bool* result = nullptr;
    uint32 lastScroll = 0;
    bool scrolled = false;
};

class UPopupListTracker {
public:
    // The messages a listener gets and their attributes.
    static constexpr const char8* kBeforeOpenMessage = "Before Open";
    static constexpr const char8* kBeforeCloseMessage = "Before Close";
    static constexpr const char8* kWindowAttribute = "Window";
    static constexpr const char8* kOwnerAttribute = "Owner";

    // listView: the view shown in the popup (the caller's); control: the control that opens it
    // (one reference held; may be none).
    UPopupListTracker(UView* listView, UView* control);
    virtual ~UPopupListTracker();
    UPopupListTracker(const UPopupListTracker&) = delete;
    UPopupListTracker& operator=(const UPopupListTracker&) = delete;

    // The cell at where (list view coordinates); false (-1, -1) when there is none.
    virtual bool hitTest(const UPoint& where, int32& row, int32& column) = 0;
    virtual void setHighlight(int32 row, int32 column, bool on) = 0;
    // The current choice; false when there is none.
    virtual bool getCurrent(int32& row, int32& column) = 0;
    // A click the list handles itself (list view coordinates); false by default.
    virtual bool clickAt(const UPoint& where);

    // The listener hears "Before Open" and "Before Close" (one reference held; none clears).
    void setListener(CmObject* listener);
    UView* getListView() const { return listView; }
    UView* getControl() const { return control; }

    // Runs the popup with the list view at point (screen coordinates) and the window style;
    // true when a cell was chosen. row and column hold the last highlighted cell. False at once
    // while another popup list runs.
    bool run(const UPoint& point, int32& row, int32& column, uint32 windowStyle);
    // The popup list running now, or none.
    static UPopupListWindow* getRunning();

private:
    UView* listView = nullptr;
    UView* control = nullptr;
    CmObject* listener = nullptr;
};

// A popup list over a matrix view: the matrix cell under the point, the highlight selecting the
// cell's row, the first selected row as the current choice.
class UMatrixPopupList : public UPopupListTracker {
public:
    UMatrixPopupList(UMatrixView* matrixView, UView* control);

    bool hitTest(const UPoint& where, int32& row, int32& column) override;
    void setHighlight(int32 row, int32 column, bool on) override;
    bool getCurrent(int32& row, int32& column) override;

private:
    UMatrixView* matrix;
};

// A popup list over a tree view: the row under the point, the highlight selecting the row, the
// informer's marked entry (its drop target) as the current choice; a click goes to the expand
// boxes first.
class UTreePopupList : public UPopupListTracker {
public:
    UTreePopupList(GTreeViewBase* treeView, UView* control);

    bool hitTest(const UPoint& where, int32& row, int32& column) override;
    void setHighlight(int32 row, int32 column, bool on) override;
    bool getCurrent(int32& row, int32& column) override;
    bool clickAt(const UPoint& where) override;

private:
    GTreeViewBase* tree;
};
