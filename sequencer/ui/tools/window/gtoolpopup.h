// `GToolPopup`: the popup toolbox, a borderless popup with a grid of tool buttons that opens under
// the mouse (a right click, or the key command "Popup Tools"), lets the user pick a tool and
// remembers its layout per number of tools. Releasing the right button over a button that was
// opened by a right click picks that tool; a popup opened otherwise closes at the release. The
// pointer resting 2000 ms over the popup jumps to its bottom-right corner, where a size handle
// takes over while a button is still held, so that moving the mouse resizes the popup; the size
// snaps to whole cells. The skin's "bmToolPopupFrame", when it has one, frames the buttons.
//
// Settings: the group "GToolPopupDefaults" of the defaults pool keeps one integer per tool count,
// "requiredRowsFor_<count>_Tools": the rows shown, or 1000 for a single column.
//
// The edit controller makes it and holds no reference: an open popup holds itself and closes
// itself; one that could not open is released by its creator. It shows the controller's tools but
// the hidden ones; a reference on each is held by its button. Picking one posts "Select Tool" with
// "Index" (the tool's position among all the controller's tools, as the controller reads it) to
// the controller, which the popup does not hold. Main thread only.
#pragma once

#include "sequencer/ui/window/popups/upopupwindow.h"

#include <string>

class GEditController;
class GTool;
class USizeHandle;
class UTimer;

class GToolPopup : public UPopupWindow {
public:
    CMOBJECT_CLASS(GToolPopup, UPopupWindow)

    static constexpr const char8* kDefaultsGroup = "GToolPopupDefaults";
    static constexpr const char8* kRowsKeyFormat = "requiredRowsFor_%d_Tools";
    // The rows setting of a single column.
    static constexpr int32 kOneColumn = 1000;
    static constexpr const char8* kSwitchBitmap = "bmToolPopupSwitch";
    static constexpr int32 kDefaultCellSize = 25;
    // The frame image behind the buttons (none without it) and its fixed corner margins.
    static constexpr const char8* kFrameBitmap = "bmToolPopupFrame";
    static constexpr int32 kFrameMargin = 10;
    static constexpr int32 kPointerDelay = 2000;
    static constexpr uint32 kPopupStyle = 0x10200;

    GToolPopup();
    // Opens at once under the mouse with one button per tool of the controller that is not
    // hidden. fromMouse: opened by a right click. Without a controller nothing opens.
    GToolPopup(GEditController* controller, bool fromMouse);
    GToolPopup(const GToolPopup&) = delete;
    GToolPopup& operator=(const GToolPopup&) = delete;
    // Stops the timer, stores the rows setting for the tool count and gives the mouse capture up.
    ~GToolPopup() override;

    // An empty popup: the toolbox is never copied.
    CmObject* clone() const override { return new GToolPopup; }

    // "Timer": the pointer jumps to the corner and the size handle takes over, unless a menu
    // loop runs (UController::isInMenuLoop).
    int32 handleMessage(FMessage* message) override;
    // A button switched on: "Select Tool" with its position goes to the controller; a tool's
    // change: the controller hears it.
    void notify(CmObject* sender, int32 message) override;
    bool onMouseUp(const UPoint& where) override;
    // Hover on the button under the pointer; restarts the 2000 ms.
    bool onMouseMove(const UPoint& where) override;
    bool onMouseEnter(const UPoint& where) override;
    bool onMouseExit(const UPoint& where) override;
    // Snaps the frame to whole cells and keeps the rows setting.
    using UPopupWindow::setSize;
    bool setSize(const URect& frame, bool invalidate) override;
    // Arranges the buttons in rows.
    bool resized(const URect& oldClient) override;

    // The grid of a rows setting: columns (at least 1, rounded up) and lines (at least 1).
    static void gridFor(int32 toolCount, int32 rowsSetting, int32& columns, int32& lines);
    // The cells a frame height of that many cells' worth snaps to: rows and columns shown and the
    // rows setting they store.
    static void snapToCells(int32 height, int32 cellHeight, int32 toolCount, int32& rows, int32& columns,
                            int32& rowsSetting);
    // The stored rows setting for a tool count; 1 when none is stored.
    static int32 storedRows(int32 toolCount);
    static void storeRows(int32 toolCount, int32 rowsSetting);

    int32 getRowsSetting() const { return rows; }
    int32 getToolCount() const { return toolCount; }
    int32 getCellWidth() const { return cellWidth; }
    int32 getCellHeight() const { return cellHeight; }
    USizeHandle* getSizeHandle() const { return sizeHandle; }

private:
    // The frame of the rows setting at the frame's place.
    void layout();
    void arrangeButtons();
    static std::string rowsKey(int32 toolCount);

    GEditController* controller = nullptr;
    bool fromMouse = false;
    int32 rows = 1;
    UTimer* timer = nullptr;
    USizeHandle* sizeHandle = nullptr;
    int32 cellWidth = kDefaultCellSize;
    int32 cellHeight = kDefaultCellSize;
    int32 toolCount = 0;
};
