// State of the seam's X connection and its window records, shared by the files of the
// seam that talk to X. Only files of the seam include this header (it pulls in Xlib).
// UI thread only.
#pragma once

#include "sequencer/win/plat/desktop.h"
#include "sequencer/win/plat/window.h"

#include <X11/Xlib.h>

#include <cairo/cairo.h>

#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace plat::x11 {

struct Atoms {
    Atom wmProtocols, wmDeleteWindow, wmTakeFocus, wmClientLeader, wmState;
    Atom netWmName, utf8String, netWmPid, netWmUserTime, netWmWindowOpacity;
    Atom netWmState, stateAbove, stateFullscreen, stateModal, stateSkipTaskbar, stateHidden, stateMaxVert,
        stateMaxHorz;
    Atom netWmWindowType, typeNormal, typeUtility, typeDialog, typePopupMenu, typeDropdownMenu, typeTooltip,
        typeDnd, typeNotification;
    Atom motifWmHints, netFrameExtents, netRequestFrameExtents, netWorkarea, netActiveWindow,
        netSupportingWmCheck;
    Atom xsettingsSelection, xsettingsSettings;
};

struct WindowRecord {
    HWnd hwnd = 0;
    std::string cls;
    WndProc proc = nullptr;
    int64 userData = 0;
    int64 id = 0;
    uint32 style = 0;
    uint32 exStyle = 0;
    Role role = Role::Normal;
    bool enabled = true;
    bool visible = false;
    bool iconic = false;
    bool zoomed = false;
    bool destroying = false;
    bool modal = false; // a dialog while its modal loop runs
    HWnd owner = 0;
    HWnd parent = 0;
    Rect client;  // screen coordinates for top-level windows, parent client coordinates for children
    Rect normal;  // outer rectangle while neither maximised nor minimised
    Rect extents; // frame widths the window manager adds: left, top, right, bottom
    int32 strip = 0;
    std::u16string title;
    HWnd focusChild = 0; // the window that gets the focus when this top-level is activated
    // Sizes we asked the server for and whose ConfigureNotify has not come back yet; a
    // size that is not among them was set by someone else (the window manager, the user).
    std::vector<std::pair<int32, int32>> pendingSizes;
    bool sizeMoving = false; // inside ENTERSIZEMOVE .. EXITSIZEMOVE for a foreign resize
    int64 lastForeignSize = 0;

    Visual* visual = nullptr;
    int depth = 0;
    Colormap colormap = 0;
    GC gc = nullptr;
    cairo_region_t* update = nullptr;
    Pixmap buffer = 0;
    cairo_surface_t* surface = nullptr;
    int32 bufferWidth = 0;
    int32 bufferHeight = 0;
    std::vector<Rect> painting; // rectangles handed out by the running beginPaint

    bool topLevel() const { return role != Role::Child; }
};

struct State {
    Display* display = nullptr;
    int screen = 0;
    Window root = 0;
    Atoms atoms{};
    bool hasWindowManager = false;
    bool hasRandr = false;
    int randrEventBase = 0;

    std::unordered_map<HWnd, std::unique_ptr<WindowRecord>> windows;
    std::unordered_map<std::string, WndProc> classes; // keys in lower case: class names ignore case
    std::vector<HWnd> zOrder;                         // top-level windows, front first
    HWnd leader = 0;
    HWnd active = 0;
    HWnd focus = 0;
    HWnd capture = 0;
    HWnd mouseWindow = 0; // the window that last had mouse input: the one setCursor shapes
    uint32 cursor = 0;
    uint32 blankCursor = 0;
    int32 cursorCount = 0;
    std::unordered_map<uint32, uint32> stockCursors;
    std::vector<uint32> madeCursors;
    HWnd clickActivated = 0; // top-level activated by our own click: WA_CLICKACTIVE
    bool appActive = false;
    int64 focusLeftAt = -1; // when the X focus left our windows, -1 while one of ours has it
    HWnd focusInThisBatch = 0;
    bool focusOutThisBatch = false;
    Time lastInputTime = 0;

    bool monitorsValid = false;
    std::vector<MonitorInfo> monitorCache;
};

State& state();
WindowRecord* record(HWnd hwnd);
// The record of hwnd's top-level window.
WindowRecord* topLevelOf(HWnd hwnd);
// Sends a message to a window procedure when the window (still) exists.
int64 send(HWnd hwnd, uint32 message, uint64 wParam, int64 lParam);
// Takes geometry the server reports (ConfigureNotify): sends WM_MOVE and WM_SIZE on change.
void noteGeometry(WindowRecord& rec, const Rect& client);
void noteState(WindowRecord& rec, bool iconic, bool zoomed);
void releaseBuffer(WindowRecord& rec);
void sendDisplayChange();
int64 nowMs();

} // namespace plat::x11
