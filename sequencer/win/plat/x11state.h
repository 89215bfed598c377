// State of the seam's X connection and its window records, shared by the files of the
// seam that talk to X. Only files of the seam include this header (it pulls in Xlib).
// UI thread only.
#pragma once

#include "sequencer/win/plat/desktop.h"
#include "sequencer/win/plat/dragdrop.h"
#include "sequencer/win/plat/selection.h"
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
    uint32 classStyle = 0; // CS_* of its class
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
    DropTarget* dropTarget = nullptr; // registerDragDrop; not owned
    StripPainter stripPainter = nullptr;
    bool stripExposed = false;
    void* stripContext = nullptr;
    std::u16string title;
    HWnd focusChild = 0; // the window that gets the focus when this top-level is activated
    // Sizes we asked the server for and whose ConfigureNotify has not come back yet; a
    // size that is not among them was set by someone else (the window manager, the user).
    std::vector<std::pair<int32, int32>> pendingSizes;
    // Positions (of the X window, root coordinates) asked for in the same way.
    std::vector<std::pair<int32, int32>> pendingPositions;
    bool placedWithoutFrame = false; // mapped before the window manager told its frame widths
    bool extentsKnown = false;       // the window manager has told its frame widths
    // Moved while the frame widths were not known: the position asked for was the frame's (as
    // every position a top-level window is given is), so once the widths are known the frame
    // stays there and the client area moves in by them.
    bool frameOriginAsked = false;
    bool sizeMoving = false;   // inside ENTERSIZEMOVE .. EXITSIZEMOVE for a foreign move or resize
    bool foreignSized = false; // that size-move changed the size, not only the position
    int64 lastForeignSize = 0; // when the last foreign change of it came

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
    struct WindowClass {
        WndProc proc = nullptr;
        uint32 style = 0; // CS_*
    };
    std::unordered_map<std::string, WindowClass> classes; // keys in lower case: class names ignore case
    std::vector<HWnd> zOrder;                             // top-level windows, front first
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
    std::unordered_map<const uint8*, uint32> fileCursors; // cursorFromFile, by the data's address
    // The last press, for double clicks: a second press of the same button on the same
    // window within the double-click time and rectangle becomes WM_xBUTTONDBLCLK.
    struct LastPress {
        HWnd hwnd = 0;
        unsigned int button = 0;
        Time time = 0;
        Point at;
    } lastPress;
    HWnd clickActivated = 0; // top-level activated by our own click: WA_CLICKACTIVE
    bool appActive = false;
    int64 focusLeftAt = -1; // when the X focus left our windows, -1 while one of ours has it
    HWnd focusInThisBatch = 0;
    bool focusOutThisBatch = false;
    Time lastInputTime = 0;

    bool monitorsValid = false;
    std::vector<MonitorInfo> monitorCache;

    bool iconLoaded = false;
    std::vector<long> icon; // _NET_WM_ICON of every top-level: width, height, ARGB pixels

    // Selections: an unmapped window of our own that owns what we offer and receives what
    // we ask for; made on first use.
    Window transferWindow = 0;
    struct SelectionAtoms {
        Atom clipboard, targets, timestamp, incr, multiple, text, utf8Mime, transfer;
    } selectionAtoms{};
    bool ownsClipboard = false;
    HWnd clipboardOwner = 0;
    Time clipboardTime = 0;
    std::vector<ClipboardItem> clipboard;
    // The PRIMARY selection: the text last selected in one of our edit fields.
    bool ownsPrimary = false;
    Time primaryTime = 0;
    std::vector<uint8> primary; // UTF-8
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
// The front-most visible dialog whose modal loop runs (setModalState), 0 for none: input
// and focus meant for a window it disables go to it.
HWnd modalWindow();

// The MK_* bits of the buttons, Shift and Control held in an X key-and-button state.
uint64 mouseKeys(unsigned int xState);
// Interns all the names in one round trip.
struct AtomName {
    Atom* atom;
    const char* name;
};
void internAtoms(const AtomName* entries, size_t count);
// The atom's name; empty for None or an unknown atom.
std::string atomName(Atom atom);

// Reads events until one passes match or timeoutMs has passed; every other event is handled
// as the loop handles it (queued, answered), never dispatched. False on timeout.
using EventMatch = bool (*)(const XEvent& event, void* context);
bool waitForXEvent(EventMatch match, void* context, XEvent& out, uint32 timeoutMs);
// The unmapped window of ours that owns what we offer (the clipboard, PRIMARY, XdndSelection)
// and receives what we ask for; made on first use.
Window transferWindow();
// Answers a request for XdndSelection while a drag of ours runs; false for any other request.
bool answerDragSelection(const XSelectionRequestEvent& request);
// The answer to a selection request: a SelectionNotify to its requestor, refused (no property)
// until the answering code names the property it filled, and the property to fill (the target
// for clients before ICCCM 2, which name none).
XEvent selectionReplyTo(const XSelectionRequestEvent& request, Atom& property);
// Puts a list of atoms (the answer to TARGETS) into the requestor's property.
void putAtomList(Window requestor, Atom property, const Atom* list, size_t count);
// Sends the reply selectionReplyTo made.
void sendSelectionReply(XEvent& reply);
// Puts bytes of type into the requestor's property: at once when they fit one request, else in
// pieces (INCR) as the requestor reads them. False for more than 64 MiB.
bool sendSelectionBytes(Window requestor, Atom property, Atom type, const std::vector<uint8>& bytes);
// A requestor deleted the property of an INCR transfer of ours: the next piece goes. True when
// the event belonged to such a transfer.
bool handleIncrProperty(const XPropertyEvent& event);
// Selection events, answered as they are read.
void handleSelectionRequest(const XSelectionRequestEvent& request);
void handleSelectionClear(const XSelectionClearEvent& clear);
// Reads _NET_FRAME_EXTENTS into rec.extents; false while the window manager has not set it. A
// window whose frame was placed before the widths were known (frameOriginAsked) keeps that frame
// place: its client area moves in by the widths.
bool readFrameExtents(WindowRecord& rec);
// Puts the visible overlays owned by owner right above the owner's frame: an override-
// redirect window stays where it was stacked when the owner is raised.
void restackOverlays(HWnd owner);
// Paints the menu strip through its painter.
void paintStrip(WindowRecord& rec);
// Takes the exposures the server has reported for the window so far (and only those) out of the
// connection's events and adds them to its update region, as the main loop would: a window that
// paints at once (updateWindow) then also paints what the server exposed while no loop ran.
void takeExposures(HWnd hwnd);
// Asks the owner of selection for target (dated time) and waits for the data; false when
// nobody owns it, it refused, did not answer in time or sent more than 64 MiB.
bool convertSelection(Atom selection, Atom target, Time time, Atom& type, int& format,
                      std::vector<uint8>& out, uint32 timeoutMs);
// XDND messages to our windows, answered as they are read; true when ev was one.
bool handleXdnd(const XClientMessageEvent& ev);
// Forgets the drag in progress and the connection's XDND atoms.
void closeDragDrop();
// Frees the transfer window before the connection closes.
void closeSelections();
int64 nowMs();

} // namespace plat::x11
