// Native windows of the seam: X windows with a Win32-style record (class, window
// procedure, user data, styles), their geometry, visibility, focus and capture, and
// painting through a Cairo back buffer.
//
// Window records are owned by the seam from createWindow to destroyWindow. UI thread
// only. Headless (no display) createWindow gives 0 and the queries answer empty.
#pragma once

#include "sequencer/win/plat/plattypes.h"

#include <string>
#include <string_view>
#include <vector>

typedef struct _cairo_surface cairo_surface_t;
typedef struct _cairo cairo_t;

namespace plat {

// How a window is treated by the window manager.
enum class Role {
    Normal,
    Utility,
    Dialog,
    Popup,
    Overlay,
    Child,
    FullScreen,
    Tooltip,
    Menu,
    DragFeedback,
    Hidden
};

struct CreateParams {
    uint32 exStyle = 0;
    const char* cls = nullptr;
    std::u16string_view title;
    uint32 style = 0;
    Role role = Role::Normal;
    Rect client; // client area: screen coordinates, or the parent's client coordinates for children
    HWnd parentOrOwner = 0; // parent of a child window, owner of a top-level window
    void* createParam = nullptr;
    bool argb = false; // a 32-bit visual with alpha (overlays)
};

// What WM_NCCREATE and WM_CREATE carry in lParam.
struct CreateStruct {
    void* createParam;
    HWnd parent;
    Rect client;
    uint32 style;
    uint32 exStyle;
    const char* cls;
};

// What WM_GETMINMAXINFO carries in lParam; the answer becomes the size hints.
struct MinMaxInfo {
    Point reserved;
    Point maxSize;
    Point maxPosition;
    Point minTrackSize;
    Point maxTrackSize;
};

// The window that becomes the group and client leader of every top-level window (the
// hidden frame window); the first window made with Role::Hidden sets itself.
void setLeaderWindow(HWnd hwnd);

// classStyle: CS_* bits; CS_DBLCLKS makes the class's windows get double-click messages.
bool registerClass(const char* name, WndProc proc, uint32 classStyle = 0);
bool unregisterClass(const char* name);
HWnd createWindow(const CreateParams& params);
bool destroyWindow(HWnd hwnd);
bool isWindow(HWnd hwnd);
int64 defWindowProc(HWnd hwnd, uint32 message, uint64 wParam, int64 lParam);
int64 callWindowProc(WndProc proc, HWnd hwnd, uint32 message, uint64 wParam, int64 lParam);
// GWLP_USERDATA, GWLP_WNDPROC, GWL_STYLE, GWL_EXSTYLE, GWLP_ID; set answers the old value.
int64 getWindowLong(HWnd hwnd, int32 index);
int64 setWindowLong(HWnd hwnd, int32 index, int64 value);
std::string className(HWnd hwnd);
// The parent of a child window, the owner of a top-level window.
HWnd getParent(HWnd hwnd);
// The top-level window that holds hwnd.
HWnd getRoot(HWnd hwnd);
bool isChild(HWnd parent, HWnd hwnd);
HWnd setParent(HWnd hwnd, HWnd parent);
// Our top-level windows, front to back as far as we raised them.
std::vector<HWnd> enumTopLevel();

// Answers whether the window was visible before.
bool showWindow(HWnd hwnd, int32 command);
// x, y, cx, cy: the outer rectangle (frame included) for top-level windows, the client
// rectangle in the parent's client coordinates for children.
bool setWindowPos(HWnd hwnd, HWnd insertAfter, int32 x, int32 y, int32 cx, int32 cy, uint32 flags);
bool getWindowRect(HWnd hwnd, Rect& rect); // outer rectangle, screen coordinates
bool getClientRect(HWnd hwnd, Rect& rect); // 0, 0, width, height
Point clientOrigin(HWnd hwnd);             // screen position of client point 0, 0
bool getNormalRect(HWnd hwnd, Rect& rect); // outer rectangle when neither maximised nor minimised
bool isVisible(HWnd hwnd);
bool isIconic(HWnd hwnd);
bool isZoomed(HWnd hwnd);
bool setWindowText(HWnd hwnd, std::u16string_view text);
std::u16string windowText(HWnd hwnd);
// Answers whether the window was disabled before.
bool enableWindow(HWnd hwnd, bool enable);
bool isEnabled(HWnd hwnd);
HWnd windowFromPoint(Point screenPoint);
bool activate(HWnd hwnd);
HWnd getActiveWindow();
HWnd setFocus(HWnd hwnd);
HWnd getFocus();
bool setTopmost(HWnd hwnd, bool topmost);
// _NET_WM_STATE_MODAL while a dialog's modal loop runs.
bool setModalState(HWnd hwnd, bool modal);
HWnd setCapture(HWnd hwnd);
bool releaseCapture();
HWnd getCapture();
// Draws the menu strip: cr has its origin at the strip's top-left corner and is clipped to
// it (width x height). Called whenever the strip was exposed, set or redrawn.
using StripPainter = void (*)(HWnd hwnd, cairo_t* cr, int32 width, int32 height, void* context);
// Height of the strip above the client area in which the window's menu bar is drawn, and
// its painter (null: the strip stays blank). Presses in the strip arrive as WM_NC*BUTTONDOWN
// with HTMENU and screen coordinates, for the menus.
bool setNonClientTop(HWnd hwnd, int32 pixels, StripPainter painter = nullptr, void* context = nullptr);
// DrawMenuBar: paints the strip again now.
bool redrawNonClientTop(HWnd hwnd);
// AdjustWindowRectEx: the outer rectangle around a client rectangle.
Rect outerFromClient(HWnd hwnd, const Rect& client);

// Painting. beginPaint answers the rectangles to paint (client coordinates) and validates
// them; the view draws them into windowSurface; endPaint shows them.
bool invalidate(HWnd hwnd, const Rect* rect);
bool validate(HWnd hwnd, const Rect* rect);
// UpdateWindow: paints now what is invalid, including what the server has exposed so far.
bool updateWindow(HWnd hwnd);
bool beginPaint(HWnd hwnd, std::vector<Rect>& rects);
bool endPaint(HWnd hwnd);
cairo_surface_t* windowSurface(HWnd hwnd);
// One paint cycle of a window the seam draws itself: between beginPaint and endPaint, painter
// draws with a Cairo context on the back buffer, given the client rectangle; a window without a
// buffer or client rectangle is only validated.
using ClientPainter = void (*)(cairo_t* cr, const Rect& client, void* context);
void paintClient(HWnd hwnd, ClientPainter painter, void* context);
// Shows a rectangle of the back buffer (client coordinates) on screen now: what a drawing
// context released outside the paint cycle drew. Between beginPaint and endPaint it only adds
// the rectangle to those endPaint shows.
bool presentWindowArea(HWnd hwnd, const Rect& rect);
bool scrollWindow(HWnd hwnd, int32 dx, int32 dy, const Rect* area);
bool setOpacity(HWnd hwnd, uint8 alpha);
// UpdateLayeredWindow for overlays: shows premultiplied ARGB32 pixels (width x height,
// rows of width * 4 bytes) at a screen position, scaled by alpha. Without a compositor the
// window is cut to the pixels whose alpha reaches 128.
bool presentLayered(HWnd hwnd, const uint32* argb, int32 width, int32 height, Point position, uint8 alpha);

// Turns WM_KEYDOWN and WM_SYSKEYDOWN into WM_CHAR, WM_SYSCHAR or WM_DEADCHAR, which come
// next out of the queue. True when a character message was made.
bool translateMessage(const Msg& msg);

} // namespace plat
