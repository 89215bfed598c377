/*
 * Windows are kept as records in one shared state, keyed by handles that are also the X window
 * ids. Messages between them are direct calls of the window's procedure, made through send(), so a
 * handler can move, hide or destroy the window before the call returns; code that goes on
 * afterwards looks the record up again. Geometry changes pass through noteGeometry, which stores
 * the client rectangle and sends WM_MOVE and WM_SIZE. For top-level windows the outer rectangle is
 * derived from the client area, the painted strip above it and the window manager's frame widths.
 * Roles that bypass the window manager are raised and focused directly; for the others it is
 * asked.
 */
#include "sequencer/win/plat/window.h"

#include "sequencer/base/strings/codepage.h"

#include "sequencer/win/resources/moduleresources.h"

#include "sequencer/win/plat/eventloop.h"
#include "sequencer/win/plat/queuebackend.h"
#include "sequencer/win/plat/x11state.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/shape.h>

#include <algorithm>
#include <cctype>
#include <functional>

#include <time.h>
#include <unistd.h>

namespace plat {
namespace x11 {

State& state() {
    static State instance;
    return instance;
}

// Answers null for 0 and for handles of destroyed windows. The map owns the record, and the
// pointer is good until destroyWindow erases it, so it should not be kept across a send().
WindowRecord* record(HWnd hwnd) {
    auto& windows = state().windows;
    auto it = windows.find(hwnd);
    return it == windows.end() ? nullptr : it->second.get();
}

// A child climbs through its parents, while a top-level window is its own answer. The result is
// null if the chain breaks at a window that is gone.
WindowRecord* topLevelOf(HWnd hwnd) {
    WindowRecord* rec = record(hwnd);
    while (rec && !rec->topLevel()) rec = record(rec->parent);
    return rec;
}

// Runs the procedure at once on the caller's stack, not through the queue. A window that no longer
// exists answers 0, which createWindow reads as a refusal of WM_NCCREATE.
int64 send(HWnd hwnd, uint32 message, uint64 wParam, int64 lParam) {
    WindowRecord* rec = record(hwnd);
    if (!rec || !rec->proc) return 0;
    return rec->proc(hwnd, message, wParam, lParam);
}

// The monotonic clock does not jump when the system time is set, so differences between two
// readings are usable as durations. 12 s and 345678901 ns give 12345.
int64 nowMs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<int64>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

// The cairo surface draws on the pixmap and so goes first. Everything is reset to zero, which
// makes a second call harmless.
void releaseBuffer(WindowRecord& rec) {
    if (rec.surface) cairo_surface_destroy(rec.surface);
    rec.surface = nullptr;
    if (rec.buffer) XFreePixmap(state().display, rec.buffer);
    rec.buffer = 0;
    rec.bufferWidth = rec.bufferHeight = 0;
}

namespace {

// A child has no frame, so its client rectangle, relative to its parent, is the whole of it. For a
// top-level window with client {100, 150, 500, 450}, frame widths 4, 24, 4, 4 and a strip of 30
// the result is {96, 96, 504, 454}.
Rect outerOf(const WindowRecord& rec) {
    if (!rec.topLevel()) return rec.client;
    return {rec.client.left - rec.extents.left, rec.client.top - rec.strip - rec.extents.top,
            rec.client.right + rec.extents.right, rec.client.bottom + rec.extents.bottom};
}

// Minimized wins over maximized, since a maximized window that is minimized has both flags set.
uint32 sizeKind(const WindowRecord& rec) {
    return rec.iconic ? SIZE_MINIMIZED : rec.zoomed ? SIZE_MAXIMIZED : SIZE_RESTORED;
}

void sendMove(WindowRecord& rec) {
    send(rec.hwnd, WM_MOVE, 0, makeLParam(rec.client.left, rec.client.top));
}

void sendSize(WindowRecord& rec) {
    send(rec.hwnd, WM_SIZE, sizeKind(rec), makeLParam(rec.client.width(), rec.client.height()));
}

// Xlib takes 32-bit property data as an array of long, and Atom has that size, so the vector can
// be passed as it is. An empty list leaves the property with no entries.
void setAtomProperty(Window window, Atom property, const std::vector<Atom>& values) {
    XChangeProperty(state().display, window, property, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(values.data()), static_cast<int>(values.size()));
}

std::string utf8(std::u16string_view text) {
    return utf16ToUtf8(text.data(), static_cast<int32>(text.size()));
}

// Makes class names independent of case. The cast to unsigned char is needed because std::tolower
// is undefined for negative values, and null gives an empty name.
std::string lower(const char* name) {
    std::string s = name ? name : "";
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Windows of these roles are not managed by the window manager, so requests to it are of no use
// for them. Creation, showing, hiding and activation all ask here and must agree on the answer.
bool overrideRedirect(Role role) {
    return role == Role::Popup || role == Role::Overlay || role == Role::Tooltip || role == Role::Menu ||
           role == Role::DragFeedback;
}

// _NET_WM_STATE of a window that is not mapped yet is read by the window manager at map.
void writeNetState(WindowRecord& rec) {
    const Atoms& a = state().atoms;
    // The property is replaced as a whole, so the list is rebuilt from the record each time;
    // writing just the changed state would drop the others.
    std::vector<Atom> states;
    if (rec.exStyle & WS_EX_TOPMOST) states.push_back(a.stateAbove);
    if (rec.role == Role::Utility) states.push_back(a.stateSkipTaskbar);
    if (rec.role == Role::FullScreen) states.push_back(a.stateFullscreen);
    if (rec.modal) states.push_back(a.stateModal);
    if (rec.zoomed) {
        states.push_back(a.stateMaxVert);
        states.push_back(a.stateMaxHorz);
    }
    setAtomProperty(rec.hwnd, a.netWmState, states);
}

// Asks a running window manager to change one _NET_WM_STATE entry of a mapped window.
void requestNetState(WindowRecord& rec, bool add, Atom first, Atom second = 0) {
    State& s = state();
    XEvent ev{};
    ev.xclient.type = ClientMessage;
    ev.xclient.window = rec.hwnd;
    ev.xclient.message_type = s.atoms.netWmState;
    ev.xclient.format = 32;
    // 1 adds and 0 removes. The second atom lets both maximize directions change in one request.
    // The record is not touched here, as the window manager may refuse.
    ev.xclient.data.l[0] = add ? 1 : 0;
    ev.xclient.data.l[1] = static_cast<long>(first);
    ev.xclient.data.l[2] = static_cast<long>(second);
    ev.xclient.data.l[3] = 1;
    XSendEvent(s.display, s.root, False, SubstructureRedirectMask | SubstructureNotifyMask, &ev);
}

void writeMotifHints(WindowRecord& rec) {
    // Motif hints: flags (functions, decorations), functions, decorations, input mode, status.
    constexpr long kFunctions = 1, kDecorations = 2;
    constexpr long kFuncResize = 2, kFuncMove = 4, kFuncMinimize = 8, kFuncMaximize = 16, kFuncClose = 32;
    constexpr long kDecorBorder = 2, kDecorResizeH = 4, kDecorTitle = 8, kDecorMenu = 16, kDecorMinimize = 32,
                   kDecorMaximize = 64;
    // An array of long, as Xlib wants for 32-bit properties. A style of caption, system menu and
    // sizing border ends with functions 4 + 2 + 32 = 38 and decorations 4 + 16 + 8 + 2 = 30.
    long hints[5] = {kFunctions | kDecorations, 0, 0, 0, 0};
    const uint32 style = rec.style;
    hints[1] = kFuncMove;
    if (style & WS_THICKFRAME) hints[1] |= kFuncResize, hints[2] |= kDecorResizeH;
    if (style & WS_MINIMIZEBOX) hints[1] |= kFuncMinimize, hints[2] |= kDecorMinimize;
    if (style & WS_MAXIMIZEBOX) hints[1] |= kFuncMaximize, hints[2] |= kDecorMaximize;
    if (style & WS_SYSMENU) hints[1] |= kFuncClose, hints[2] |= kDecorMenu;
    // WS_CAPTION is made of two bits, one of them WS_BORDER, so both must be set; a plain test
    // would give a title to a window that has just a border.
    if ((style & WS_CAPTION) == WS_CAPTION) hints[2] |= kDecorTitle;
    if (style & (WS_BORDER | WS_DLGFRAME | WS_THICKFRAME)) hints[2] |= kDecorBorder;
    XChangeProperty(state().display, rec.hwnd, state().atoms.motifWmHints, state().atoms.motifWmHints, 32,
                    PropModeReplace, reinterpret_cast<unsigned char*>(hints), 5);
}

// Asks the procedure for its size limits and hands them to the window manager, with the
// position flags that keep it from placing the window by itself.
void writeSizeHints(WindowRecord& rec) {
    if (!rec.topLevel()) return;
    MinMaxInfo info{};
    // Defaults for a procedure that leaves the structure alone: practically any size from 1 to
    // 32767.
    info.maxSize = {metric(SM_CXSCREEN), metric(SM_CYSCREEN)};
    info.minTrackSize = {1, 1};
    info.maxTrackSize = {32767, 32767};
    send(rec.hwnd, WM_GETMINMAXINFO, 0, static_cast<int64>(reinterpret_cast<intptr_t>(&info)));
    XSizeHints* hints = XAllocSizeHints();
    if (!hints) return;
    hints->flags = USPosition | PPosition | PWinGravity | PMinSize | PMaxSize;
    hints->win_gravity = NorthWestGravity;
    const int32 frameW = rec.extents.left + rec.extents.right;
    const int32 frameH = rec.extents.top + rec.extents.bottom;
    // The limits are given for the outer window, but X counts without the frame. A minimum width
    // of 300 with frame widths 4 and 4 becomes 292. The strip is not taken off, because it lies
    // inside the X window.
    hints->min_width = std::max(1, info.minTrackSize.x - frameW);
    hints->min_height = std::max(1, info.minTrackSize.y - frameH);
    // Not below the minimum, so that contradictory limits still make a valid range.
    hints->max_width = std::max(hints->min_width, info.maxTrackSize.x - frameW);
    hints->max_height = std::max(hints->min_height, info.maxTrackSize.y - frameH);
    if (!(rec.style & WS_THICKFRAME)) {
        // A window without a sizing border keeps its size.
        hints->min_width = hints->max_width = std::max(1, rec.client.width());
        hints->min_height = hints->max_height = std::max(1, rec.client.height() + rec.strip);
    }
    XSetWMNormalHints(state().display, rec.hwnd, hints);
    XFree(hints);
}

Atom windowTypeOf(const WindowRecord& rec) {
    const Atoms& a = state().atoms;
    Atom type = a.typeNormal;
    switch (rec.role) {
    case Role::Utility:
        type = a.typeUtility;
        break;
    case Role::Dialog:
        type = a.typeDialog;
        break;
    case Role::Popup:
        type = a.typePopupMenu;
        break;
    case Role::Menu:
        type = a.typeDropdownMenu;
        break;
    case Role::Tooltip:
        type = a.typeTooltip;
        break;
    case Role::DragFeedback:
        type = a.typeDnd;
        break;
    case Role::Overlay:
        type = a.typeNotification;
        break;
    default:
        break;
    }
    return type;
}

// A read position over a block of memory, handed to cairo as its stream. A request for more bytes
// than are left fails before anything is copied, so the position cannot pass the end.
struct PngReader {
    const uint8* at;
    const uint8* end;
    static cairo_status_t read(void* context, unsigned char* data, unsigned int length) {
        auto* r = static_cast<PngReader*>(context);
        if (static_cast<size_t>(r->end - r->at) < length) return CAIRO_STATUS_READ_ERROR;
        std::copy_n(r->at, length, data);
        r->at += length;
        return CAIRO_STATUS_SUCCESS;
    }
};

// The program's icon: the PNG of bitmap (or data) resource 1 of the program's module, as
// _NET_WM_ICON wants it (width, height, then non-premultiplied ARGB rows). Empty without one.
const std::vector<long>& programIcon() {
    State& s = state();
    if (s.iconLoaded) return s.icon;
    // Set before the search, so that a missing or unusable icon is not looked for again with every
    // new window.
    s.iconLoaded = true;
    const HInstance module = ModuleResources::programModule();
    const ModuleResourceEntry* entry = ModuleResources::find(module, 0, 1, nullptr);
    if (!entry) entry = ModuleResources::find(module, 2, 1, nullptr);
    if (!entry) return s.icon;
    PngReader reader{entry->begin, entry->end};
    // On failure cairo returns a surface in an error state and not null, so the status check below
    // decides and the surface is destroyed in either case.
    cairo_surface_t* image = cairo_image_surface_create_from_png_stream(&PngReader::read, &reader);
    constexpr int kMaxSide = 512; // window managers show icons small; a huge one only costs
    const cairo_format_t format = cairo_image_surface_get_format(image);
    if (cairo_surface_status(image) == CAIRO_STATUS_SUCCESS &&
        cairo_image_surface_get_width(image) <= kMaxSide &&
        cairo_image_surface_get_height(image) <= kMaxSide &&
        (format == CAIRO_FORMAT_ARGB32 || format == CAIRO_FORMAT_RGB24)) {
        cairo_surface_flush(image);
        const int width = cairo_image_surface_get_width(image);
        const int height = cairo_image_surface_get_height(image);
        const int stride = cairo_image_surface_get_stride(image);
        const uint8* data = cairo_image_surface_get_data(image);
        s.icon.reserve(2 + static_cast<size_t>(width) * height);
        s.icon.push_back(width);
        s.icon.push_back(height);
        for (int y = 0; y < height; ++y) {
            // Rows are found through the stride, which may be larger than width * 4.
            const uint32* row = reinterpret_cast<const uint32*>(data + static_cast<size_t>(y) * stride);
            for (int x = 0; x < width; ++x) {
                const uint32 p = row[x];
                // Cairo premultiplies; a PNG without alpha decodes as RGB24, all opaque.
                const uint32 a = format == CAIRO_FORMAT_RGB24 ? 255 : p >> 24;
                // Undoes the premultiplication with rounding: alpha 128 and a stored 64 give (64 *
                // 255 + 64) / 128 = 128. Alpha 0 answers 0 and so avoids the division by zero.
                auto channel = [a](uint32 c) {
                    return a ? std::min<uint32>(255, (c * 255 + a / 2) / a) : 0u;
                };
                s.icon.push_back(static_cast<long>((a << 24) | (channel((p >> 16) & 0xFF) << 16) |
                                                   (channel((p >> 8) & 0xFF) << 8) | channel(p & 0xFF)));
            }
        }
    }
    cairo_surface_destroy(image);
    return s.icon;
}

void writeTopLevelProperties(WindowRecord& rec) {
    State& s = state();
    const Atoms& a = s.atoms;
    // With these the window manager sends a message when the user closes the window or focus is
    // offered, instead of cutting the connection.
    Atom protocols[] = {a.wmDeleteWindow, a.wmTakeFocus};
    XSetWMProtocols(s.display, rec.hwnd, protocols, 2);

    XWMHints* wmHints = XAllocWMHints();
    if (wmHints) {
        wmHints->flags = InputHint | StateHint;
        // A window that must not be activated tells the window manager not to give it the keyboard
        // focus.
        wmHints->input = (rec.exStyle & WS_EX_NOACTIVATE) ? False : True;
        wmHints->initial_state = NormalState;
        if (s.leader) {
            wmHints->flags |= WindowGroupHint;
            wmHints->window_group = s.leader;
        }
        XSetWMHints(s.display, rec.hwnd, wmHints);
        XFree(wmHints);
    }
    XClassHint classHint{const_cast<char*>("marrick"), const_cast<char*>("Marrick")};
    XSetClassHint(s.display, rec.hwnd, &classHint);
    if (s.leader) {
        const long leader = static_cast<long>(s.leader);
        XChangeProperty(s.display, rec.hwnd, a.wmClientLeader, XA_WINDOW, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&leader), 1);
    }
    const long pid = static_cast<long>(getpid());
    XChangeProperty(s.display, rec.hwnd, a.netWmPid, XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&pid), 1);

    setAtomProperty(rec.hwnd, a.netWmWindowType, {windowTypeOf(rec)});
    const std::vector<long>& icon = programIcon();
    if (!icon.empty())
        XChangeProperty(s.display, rec.hwnd, XInternAtom(s.display, "_NET_WM_ICON", False), XA_CARDINAL, 32,
                        PropModeReplace, reinterpret_cast<const unsigned char*>(icon.data()),
                        static_cast<int>(icon.size()));
    // The hidden frame leads the group and is never transient for anyone.
    if ((rec.role == Role::Utility || rec.role == Role::Dialog) && rec.owner && rec.owner != s.leader)
        XSetTransientForHint(s.display, rec.hwnd, rec.owner);
    else if (rec.role == Role::Utility || rec.role == Role::Dialog)
        XSetTransientForHint(s.display, rec.hwnd, s.leader ? s.leader : s.root);
    writeNetState(rec);
    writeMotifHints(rec);
    // This sends WM_GETMINMAXINFO, which therefore reaches the procedure before WM_NCCREATE, as it
    // does on Windows.
    writeSizeHints(rec);
    // Asked early so that the answer may already be there when placeFrameBeforeMap needs it.
    if (s.hasWindowManager) {
        XEvent ev{};
        ev.xclient.type = ClientMessage;
        ev.xclient.window = rec.hwnd;
        ev.xclient.message_type = a.netRequestFrameExtents;
        ev.xclient.format = 32;
        XSendEvent(s.display, s.root, False, SubstructureRedirectMask | SubstructureNotifyMask, &ev);
    }
}

bool matchFrameExtents(const XEvent& ev, void* context) {
    return ev.type == PropertyNotify && ev.xproperty.window == *static_cast<Window*>(context) &&
           ev.xproperty.atom == state().atoms.netFrameExtents;
}

// With NorthWest gravity the window manager puts its frame, not our window, where the
// window stands at mapping; so the window first moves out by the frame widths, which the
// manager tells in answer to the request made at creation.
void placeFrameBeforeMap(HWnd hwnd) {
    State& s = state();
    WindowRecord* rec = record(hwnd);
    if (!rec) return;
    if (!readFrameExtents(*rec)) {
        // Other events are handled during the wait; a procedure may destroy the window.
        Window window = hwnd;
        XEvent ev;
        waitForXEvent(matchFrameExtents, &window, ev, 1000);
        rec = record(hwnd);
        if (!rec) return;
    }
    // Read once more, because the wait only saw that the property changed and did not take over
    // its values. If there is still no answer, the record notes that the window was placed with
    // the frame widths it had.
    rec->placedWithoutFrame = !readFrameExtents(*rec);
    // For a client area at (100, 150), no strip and frame widths 4 and 24 the window goes to (96,
    // 126); the frame then lands there and the client area comes out at (100, 150).
    const int32 x = rec->client.left - rec->extents.left;
    const int32 y = rec->client.top - rec->strip - rec->extents.top;
    XMoveWindow(s.display, hwnd, x, y);
    // The position expected for the X window itself once the frame is around it. The cap keeps the
    // list from growing without end.
    if (rec->pendingPositions.size() < 64)
        rec->pendingPositions.push_back({rec->client.left, rec->client.top - rec->strip});
    // The frame widths just learnt moved the outer rectangle while the client area stays: the
    // window is told as a move, so that whoever keeps its outer rectangle reads it again.
    if (rec->extents != Rect{}) sendMove(*rec);
}

// The front of the list is the topmost window. Erasing first keeps each handle in it once. This is
// bookkeeping only; the callers raise the window on the server themselves.
void raiseInZOrder(HWnd hwnd) {
    auto& z = state().zOrder;
    std::erase(z, hwnd);
    z.insert(z.begin(), hwnd);
}

// Lists a window before its children, and children by ascending handle, so the order does not
// depend on how the map iterates. Owned windows are top-level and are not part of the subtree.
void collectSubtree(HWnd hwnd, std::vector<HWnd>& out) {
    out.push_back(hwnd);
    std::vector<HWnd> children;
    for (const auto& [h, rec] : state().windows) {
        if (rec->parent == hwnd && !rec->topLevel()) children.push_back(h);
    }
    std::sort(children.begin(), children.end());
    for (HWnd child : children) collectSubtree(child, out);
}

} // namespace

void noteGeometry(WindowRecord& rec, const Rect& client) {
    // Both comparisons need the old rectangle and so come before it is overwritten. An unchanged
    // rectangle sends nothing, which lets a repeated report of the same geometry pass quietly.
    const bool moved = client.left != rec.client.left || client.top != rec.client.top;
    const bool sized = client.width() != rec.client.width() || client.height() != rec.client.height();
    rec.client = client;
    // The restored rectangle follows the window only while it is neither minimized nor maximized,
    // so it still holds the earlier place when the window is restored.
    if (!rec.iconic && !rec.zoomed) rec.normal = outerOf(rec);
    if (moved) sendMove(rec);
    if (sized) {
        invalidate(rec.hwnd, nullptr);
        // Copied because the WM_SIZE handler may destroy the window and its record.
        const HWnd hwnd = rec.hwnd;
        sendSize(rec);
        // A window without a sizing border keeps the size the program gave it (setWindowPos
        // writes its hints): hints made from a size the window manager reported would fix that
        // size, which the manager applies later, reports again and so on - the window flips
        // between the two sizes and the paints starve the idle steps.
        if (WindowRecord* again = record(hwnd); again && (again->style & WS_THICKFRAME))
            writeSizeHints(*again);
    }
}

// The client size may be the same as before; WM_SIZE is sent because its kind has changed. A
// report that changes neither flag is dropped, so the procedure does not hear of the same state
// twice.
void noteState(WindowRecord& rec, bool iconic, bool zoomed) {
    if (rec.iconic == iconic && rec.zoomed == zoomed) return;
    rec.iconic = iconic;
    rec.zoomed = zoomed;
    sendSize(rec);
}

void sendDisplayChange() {
    State& s = state();
    // Marked stale before the messages go out, since handlers are likely to ask for the new screen
    // layout.
    s.monitorsValid = false;
    // A copy, because handlers may create, raise or destroy windows. Handles that are gone by
    // their turn are passed over by send().
    std::vector<HWnd> tops = s.zOrder;
    for (HWnd hwnd : tops)
        send(hwnd, WM_DISPLAYCHANGE, static_cast<uint64>(DefaultDepth(s.display, s.screen)),
             makeLParam(metric(SM_CXSCREEN), metric(SM_CYSCREEN)));
}

} // namespace x11

using namespace x11;

namespace detail {
WndProc windowProcOf(HWnd hwnd) {
    WindowRecord* rec = record(hwnd);
    return rec ? rec->proc : nullptr;
}
void defaultPaint(HWnd hwnd) {
    // Without this the update region would stay and the window would keep asking to be painted.
    validate(hwnd, nullptr);
}
HWnd endSessionWindow() {
    // The leader's handle is not cleared when its window is destroyed, so it is checked before it
    // is given out.
    return record(state().leader) ? state().leader : 0;
}
} // namespace detail

// Windows read the leader when they are created, so those that already exist keep the group they
// have.
void setLeaderWindow(HWnd hwnd) {
    state().leader = hwnd;
}

bool registerClass(const char* name, WndProc proc, uint32 classStyle) {
    if (!name || !*name || !proc) return false;
    // emplace does not overwrite: a second registration under the same name, in whatever case,
    // answers false and leaves the first procedure in place.
    return state().classes.emplace(lower(name), State::WindowClass{proc, classStyle}).second;
}

// Existing windows go on working, because createWindow copied the procedure and style into their
// records.
bool unregisterClass(const char* name) {
    return state().classes.erase(lower(name)) != 0;
}

// Builds the X window and its record first, then the properties, then sends WM_NCCREATE and
// WM_CREATE, and shows the window last. Answers 0 without a display, for an unknown class, for a
// child without a valid parent, or when the procedure refuses.
HWnd createWindow(const CreateParams& params) {
    State& s = state();
    if (!s.display || !params.cls) return 0;
    auto cls = s.classes.find(lower(params.cls));
    if (cls == s.classes.end()) return 0;
    // Only the Child role takes parentOrOwner as a parent; for the other roles it is the owner.
    WindowRecord* parent = params.role == Role::Child ? record(params.parentOrOwner) : nullptr;
    if (params.role == Role::Child && !parent) return 0;

    Visual* visual = DefaultVisual(s.display, s.screen);
    int depth = DefaultDepth(s.display, s.screen);
    Colormap colormap = 0;
    XVisualInfo argbVisual{};
    // If the screen has no 32-bit visual, the window is made without an alpha channel rather than
    // not at all.
    if (params.argb && XMatchVisualInfo(s.display, s.screen, 32, TrueColor, &argbVisual)) {
        visual = argbVisual.visual;
        depth = 32;
        // X refuses a window whose visual differs from its parent's unless it has a colormap for
        // that visual and a border pixel, which is why both are set.
        colormap = XCreateColormap(s.display, s.root, visual, AllocNone);
    } else if (parent) {
        visual = parent->visual;
        depth = parent->depth;
    }

    XSetWindowAttributes attributes{};
    unsigned long mask = CWEventMask | CWBackPixmap | CWBorderPixel | CWBitGravity | CWOverrideRedirect;
    attributes.event_mask = ExposureMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask |
                            EnterWindowMask | LeaveWindowMask | KeyPressMask | KeyReleaseMask |
                            FocusChangeMask | StructureNotifyMask | PropertyChangeMask;
    // With no background the server does not fill newly exposed areas itself, which avoids flicker
    // before the paint.
    attributes.background_pixmap = None;
    attributes.border_pixel = 0;
    attributes.bit_gravity = NorthWestGravity;
    attributes.override_redirect = overrideRedirect(params.role) ? True : False;
    if (colormap) {
        mask |= CWColormap;
        attributes.colormap = colormap;
    }
    const Rect& c = params.client;
    const Window xParent = parent ? parent->hwnd : s.root;
    // A child's coordinates start at the parent's client area, which lies below the strip inside
    // the same X window.
    const int32 yOffset = parent ? parent->strip : 0;
    const Window window = XCreateWindow(
        s.display, xParent, c.left, c.top + yOffset, static_cast<unsigned>(std::max(1, c.width())),
        static_cast<unsigned>(std::max(1, c.height())), 0, depth, InputOutput, visual, mask, &attributes);
    if (!window) return 0;

    auto owned = std::make_unique<WindowRecord>();
    WindowRecord& rec = *owned;
    rec.hwnd = static_cast<HWnd>(window);
    rec.cls = params.cls;
    rec.proc = cls->second.proc;
    rec.classStyle = cls->second.style;
    // Visibility is kept in its own field, and getWindowLong adds the bit again when asked.
    rec.style = params.style & ~WS_VISIBLE;
    rec.exStyle = params.exStyle;
    rec.role = params.role;
    rec.enabled = (params.style & WS_DISABLED) == 0;
    rec.parent = parent ? parent->hwnd : 0;
    rec.owner = parent ? 0 : params.parentOrOwner;
    rec.client = c;
    rec.title = std::u16string(params.title);
    rec.visual = visual;
    rec.depth = depth;
    rec.colormap = colormap;
    XGCValues gcValues{};
    gcValues.graphics_exposures = False; // copies from the back buffer must not queue GraphicsExpose
    rec.gc = XCreateGC(s.display, window, GCGraphicsExposures, &gcValues);
    rec.update = cairo_region_create();
    rec.normal = c;
    // From here on send() can find the window, which the properties and creation messages below
    // need. The reference rec stays good, since the record itself does not move with its pointer.
    s.windows.emplace(rec.hwnd, std::move(owned));
    const HWnd hwnd = rec.hwnd;
    if (rec.topLevel()) {
        s.zOrder.insert(s.zOrder.begin(), hwnd);
        // The hidden frame leads the group of every later window.
        if (rec.role == Role::Hidden && !s.leader) s.leader = hwnd;
        if (!overrideRedirect(rec.role))
            writeTopLevelProperties(rec);
        else
            setAtomProperty(hwnd, s.atoms.netWmWindowType, {windowTypeOf(rec)});
        // Overlays and the drag feedback show and never take input: clicks fall through to
        // what lies below.
        if (rec.role == Role::Overlay || rec.role == Role::DragFeedback)
            XShapeCombineRectangles(s.display, hwnd, ShapeInput, 0, 0, nullptr, 0, ShapeSet, Unsorted);
    }
    setWindowText(hwnd, params.title);

    CreateStruct create{params.createParam, params.parentOrOwner, c,
                        params.style,       params.exStyle,       params.cls};
    // The structure lives on this stack frame, so a procedure must copy what it wants to keep past
    // the creation messages.
    const int64 createArg = static_cast<int64>(reinterpret_cast<intptr_t>(&create));
    // 0 refuses the window. The record is checked as well because the handler may have destroyed
    // the window itself, and then the destroyWindow call finds nothing to do.
    if (send(hwnd, WM_NCCREATE, 0, createArg) == 0 || !record(hwnd)) {
        destroyWindow(hwnd);
        return 0;
    }
    if (send(hwnd, WM_CREATE, 0, createArg) == -1 || !record(hwnd)) {
        destroyWindow(hwnd);
        return 0;
    }
    if (params.style & WS_VISIBLE) showWindow(hwnd, SW_SHOW);
    return hwnd;
}

// Takes down the owned windows, then the window with its children. Procedures hear WM_DESTROY
// while the X window exists and WM_NCDESTROY after it is gone, and the record lasts through both.
bool destroyWindow(HWnd hwnd) {
    State& s = state();
    WindowRecord* rec = record(hwnd);
    if (!rec || rec->destroying) return false;
    // Owned windows go first, as on Windows.
    std::vector<HWnd> owned;
    // Collected first, because the destroyWindow calls below change the map this loop walks.
    for (const auto& [h, r] : s.windows) {
        if (r->owner == hwnd && r->topLevel() && !r->destroying) owned.push_back(h);
    }
    for (HWnd h : owned) destroyWindow(h);

    std::vector<HWnd> subtree;
    collectSubtree(hwnd, subtree);
    // The whole subtree is marked before any message goes out, so a handler that destroys its own
    // window or a child again gets false instead of starting a second teardown.
    for (HWnd h : subtree) {
        if (WindowRecord* r = record(h)) r->destroying = true;
    }
    if (std::find(subtree.begin(), subtree.end(), s.capture) != subtree.end()) releaseCapture();
    // Parents hear it before their children, so they can still reach them.
    for (HWnd h : subtree) send(h, WM_DESTROY, 0, 0);
    // The server destroys the children along with their parent, so one call is enough.
    XDestroyWindow(s.display, hwnd);
    // In reverse, children end before their parents, and each record is freed only after its own
    // WM_NCDESTROY.
    for (auto it = subtree.rbegin(); it != subtree.rend(); ++it) {
        const HWnd h = *it;
        send(h, WM_NCDESTROY, 0, 0);
        // Looked up after the message, which may have changed the map.
        WindowRecord* r = record(h);
        if (!r) continue;
        releaseBuffer(*r);
        if (r->update) cairo_region_destroy(r->update);
        if (r->gc) XFreeGC(s.display, r->gc);
        if (r->colormap) XFreeColormap(s.display, r->colormap);
        detail::forgetWindow(h);
        // Every place in the state that holds the handle is cleared, so that no later message or
        // focus change is aimed at a window that is gone.
        std::erase(s.zOrder, h);
        if (s.focus == h) s.focus = 0;
        if (s.active == h) s.active = 0;
        if (s.clickActivated == h) s.clickActivated = 0;
        if (s.lastPress.hwnd == h) s.lastPress = {};
        if (s.mouseWindow == h) s.mouseWindow = 0;
        for (auto& [other, otherRec] : s.windows) {
            if (otherRec->focusChild == h) otherRec->focusChild = 0;
        }
        s.windows.erase(h);
    }
    return true;
}

bool isWindow(HWnd hwnd) {
    return record(hwnd) != nullptr;
}

int64 defWindowProc(HWnd hwnd, uint32 message, uint64 wParam, int64 lParam) {
    (void)wParam;
    (void)lParam;
    switch (message) {
    // Anything but 0 lets the creation go on, so a procedure that passes this message here is
    // accepted.
    case WM_NCCREATE:
        return 1;
    case WM_PAINT:
        validate(hwnd, nullptr);
        return 0;
    case WM_CLOSE:
        // A procedure that wants to ask before closing must handle WM_CLOSE itself and not pass it
        // on.
        destroyWindow(hwnd);
        return 0;
    case WM_MOUSEACTIVATE:
        return MA_ACTIVATE;
    case WM_NCHITTEST:
        return HTCLIENT;
    case WM_ERASEBKGND:
        return 1;
    case WM_QUERYENDSESSION:
        return 1;
    default:
        return 0;
    }
}

int64 callWindowProc(WndProc proc, HWnd hwnd, uint32 message, uint64 wParam, int64 lParam) {
    return proc ? proc(hwnd, message, wParam, lParam) : 0;
}

int64 getWindowLong(HWnd hwnd, int32 index) {
    WindowRecord* rec = record(hwnd);
    if (!rec) return 0;
    switch (index) {
    case GWLP_USERDATA:
        return rec->userData;
    case GWLP_WNDPROC:
        return static_cast<int64>(reinterpret_cast<intptr_t>(rec->proc));
    case GWL_STYLE:
        // Visible and disabled are merged in from their own fields, so the caller sees the present
        // state and not the one at creation.
        return rec->style | (rec->visible ? uint32(WS_VISIBLE) : 0u) |
               (rec->enabled ? 0u : uint32(WS_DISABLED));
    case GWL_EXSTYLE:
        return rec->exStyle;
    case GWLP_ID:
        return rec->id;
    default:
        return 0;
    }
}

// Returns the former value, or 0 for an unknown window or index, so a 0 can also mean that the old
// value was 0.
int64 setWindowLong(HWnd hwnd, int32 index, int64 value) {
    WindowRecord* rec = record(hwnd);
    if (!rec) return 0;
    const int64 old = getWindowLong(hwnd, index);
    switch (index) {
    case GWLP_USERDATA:
        rec->userData = value;
        break;
    case GWLP_WNDPROC:
        // A null procedure is ignored and the current one stays.
        if (value) rec->proc = reinterpret_cast<WndProc>(static_cast<intptr_t>(value));
        break;
    case GWL_STYLE:
        // The two state bits are dropped because showWindow and enableWindow own them, along with
        // the messages and X calls that go with a change.
        rec->style = static_cast<uint32>(value) & ~(WS_VISIBLE | WS_DISABLED);
        break;
    case GWL_EXSTYLE:
        rec->exStyle = static_cast<uint32>(value);
        break;
    case GWLP_ID:
        rec->id = value;
        break;
    default:
        return 0;
    }
    return old;
}

std::string className(HWnd hwnd) {
    WindowRecord* rec = record(hwnd);
    return rec ? rec->cls : std::string();
}

// As on Windows, a top-level window answers its owner, so callers that mean the window above in
// the tree should go through getRoot.
HWnd getParent(HWnd hwnd) {
    WindowRecord* rec = record(hwnd);
    if (!rec) return 0;
    return rec->topLevel() ? rec->owner : rec->parent;
}

HWnd getRoot(HWnd hwnd) {
    WindowRecord* rec = topLevelOf(hwnd);
    return rec ? rec->hwnd : 0;
}

// True at any depth, but not for the window itself. The walk stops at a top-level window, so
// ownership does not count.
bool isChild(HWnd parent, HWnd hwnd) {
    WindowRecord* rec = record(hwnd);
    while (rec && !rec->topLevel()) {
        if (rec->parent == parent) return true;
        rec = record(rec->parent);
    }
    return false;
}

HWnd setParent(HWnd hwnd, HWnd parent) {
    State& s = state();
    WindowRecord* rec = record(hwnd);
    WindowRecord* newParent = record(parent);
    // Only children can move, and not under themselves or their own descendants, since such a loop
    // would keep the walks up the tree from ending.
    if (!rec || rec->topLevel() || !newParent || isChild(hwnd, parent) || hwnd == parent) return 0;
    const HWnd old = rec->parent;
    rec->parent = parent;
    // The child keeps its client coordinates, now counted from the new parent's client area and
    // moved down by that parent's strip.
    XReparentWindow(s.display, hwnd, parent, rec->client.left, rec->client.top + newParent->strip);
    return old;
}

std::vector<HWnd> enumTopLevel() {
    // A copy, topmost first and with hidden windows included, so the caller may destroy windows
    // while going through it.
    return state().zOrder;
}

// Answers whether the window was visible before the call, not whether the call worked.
bool showWindow(HWnd hwnd, int32 command) {
    State& s = state();
    WindowRecord* rec = record(hwnd);
    if (!rec) return false;
    const bool wasVisible = rec->visible;
    const bool show = command != SW_HIDE;
    if (show != wasVisible) {
        // Sent before anything changes and only when the visibility will change.
        send(hwnd, WM_SHOWWINDOW, show ? 1 : 0, 0);
        rec = record(hwnd);
        if (!rec) return wasVisible;
    }
    if (!show) {
        if (!wasVisible) return false;
        rec->visible = false;
        if (rec->topLevel() && !overrideRedirect(rec->role))
            XWithdrawWindow(s.display, hwnd, s.screen);
        else
            XUnmapWindow(s.display, hwnd);
        // A hidden window must not go on holding the pointer, and neither must a child inside it.
        if (s.capture && (s.capture == hwnd || isChild(hwnd, s.capture))) releaseCapture();
        return true;
    }
    if (rec->topLevel()) writeSizeHints(*rec);
    rec = record(hwnd);
    if (!rec) return wasVisible;
    const bool maximize = command == SW_SHOWMAXIMIZED;
    const bool minimize =
        command == SW_MINIMIZE || command == SW_SHOWMINIMIZED || command == SW_SHOWMINNOACTIVE;
    if (rec->topLevel() && !overrideRedirect(rec->role) && maximize != rec->zoomed) {
        // Once mapped, the window manager owns the state and is asked to change it. Before mapping
        // it reads the property, so the flag is set here and written.
        if (wasVisible) {
            requestNetState(*rec, maximize, s.atoms.stateMaxVert, s.atoms.stateMaxHorz);
        } else {
            rec->zoomed = maximize;
            writeNetState(*rec);
        }
    }
    if (minimize && rec->topLevel()) {
        // A window that was never mapped is mapped first, so that the window manager knows it when
        // asked to minimize it. It counts as visible while minimized.
        if (!wasVisible) XMapWindow(s.display, hwnd);
        XIconifyWindow(s.display, hwnd, s.screen);
        rec->visible = true;
        return wasVisible;
    }
    if (command == SW_RESTORE && rec->zoomed)
        requestNetState(*rec, false, s.atoms.stateMaxVert, s.atoms.stateMaxHorz);
    if (!wasVisible && rec->topLevel() && s.hasWindowManager && !overrideRedirect(rec->role)) {
        placeFrameBeforeMap(hwnd); // still hidden: what the wait reads leaves the geometry alone
        rec = record(hwnd);
        if (!rec) return wasVisible;
    }
    rec->visible = true;
    if (!wasVisible) {
        if (rec->topLevel()) {
            XMapRaised(s.display, hwnd);
            raiseInZOrder(hwnd);
        } else {
            XMapWindow(s.display, hwnd);
        }
        // Areas that became invalid while the window was hidden are kept in the update region, and
        // their paint is asked for now.
        if (!cairo_region_is_empty(rec->update)) detail::markPaint(hwnd);
    }
    const bool activates = command == SW_SHOW || command == SW_SHOWNORMAL || command == SW_SHOWMAXIMIZED ||
                           command == SW_RESTORE || command == SW_SHOWDEFAULT;
    // With a window manager the focus of a newly mapped window is its decision; without one it is
    // taken here.
    if (activates && rec->topLevel() && !(rec->exStyle & WS_EX_NOACTIVATE) && !s.hasWindowManager)
        activate(hwnd);
    return wasVisible;
}

// For a top-level window x, y, cx and cy describe the outer rectangle, for a child its rectangle
// within the parent. The record takes the new geometry at once, so queries right after the call
// see it without waiting for the server.
bool setWindowPos(HWnd hwnd, HWnd insertAfter, int32 x, int32 y, int32 cx, int32 cy, uint32 flags) {
    State& s = state();
    WindowRecord* rec = record(hwnd);
    if (!rec) return false;
    Rect client = rec->client;
    if (rec->topLevel()) {
        const Rect outer = outerOf(*rec);
        const int32 left = (flags & SWP_NOMOVE) ? outer.left : x;
        const int32 top = (flags & SWP_NOMOVE) ? outer.top : y;
        const int32 width = (flags & SWP_NOSIZE) ? outer.width() : cx;
        const int32 height = (flags & SWP_NOSIZE) ? outer.height() : cy;
        // The reverse of outerOf: with frame widths 4, 24, 4, 4 and a strip of 30, position (96,
        // 96) and size 408 by 358 give the client {100, 150, 500, 450}.
        client = {left + rec->extents.left, top + rec->extents.top + rec->strip,
                  left + width - rec->extents.right, top + height - rec->extents.bottom};
        // Before the window manager has told its frame widths they count as 0: the place asked
        // for is the frame's, which it keeps once they are known (a restored window would open
        // a frame's width off the place it was saved at).
        if (!(flags & SWP_NOMOVE) && !rec->extentsKnown && s.hasWindowManager && !overrideRedirect(rec->role))
            rec->frameOriginAsked = true;
    } else {
        if (!(flags & SWP_NOMOVE)) client = {x, y, x + rec->client.width(), y + rec->client.height()};
        if (!(flags & SWP_NOSIZE)) client.right = client.left + cx, client.bottom = client.top + cy;
    }
    // A size smaller than the frame and strip would turn the rectangle inside out; it becomes
    // empty instead.
    if (client.right < client.left) client.right = client.left;
    if (client.bottom < client.top) client.bottom = client.top;
    if ((flags & (SWP_NOMOVE | SWP_NOSIZE)) != (SWP_NOMOVE | SWP_NOSIZE)) {
        const WindowRecord* parent = record(rec->parent);
        // A managed window is placed by its frame's corner, while a child is placed below the
        // strip of its parent.
        const int32 xPos = rec->topLevel() ? client.left - rec->extents.left : client.left;
        const int32 yPos = rec->topLevel() ? client.top - rec->strip - rec->extents.top
                                           : client.top + (parent ? parent->strip : 0);
        // The size of the X window, which includes the strip and is at least one pixel each way.
        const std::pair<int32, int32> size{std::max(1, client.width()),
                                           std::max(1, client.height() + rec->strip)};
        if (rec->pendingSizes.size() < 64) rec->pendingSizes.push_back(size);
        // Where the X window itself lands: inside the frame, if a window manager adds one.
        if (rec->topLevel() && rec->pendingPositions.size() < 64)
            rec->pendingPositions.push_back({client.left, client.top - rec->strip});
        XMoveResizeWindow(s.display, hwnd, xPos, yPos, static_cast<unsigned>(std::max(1, client.width())),
                          static_cast<unsigned>(std::max(1, client.height() + rec->strip)));
        noteGeometry(*rec, client);
        // The WM_MOVE or WM_SIZE handler may have destroyed the window; the move itself was still
        // done.
        rec = record(hwnd);
        if (!rec) return true;
    }
    if (!(flags & SWP_NOZORDER)) {
        if (insertAfter == HWND_TOPMOST || insertAfter == HWND_NOTOPMOST) {
            setTopmost(hwnd, insertAfter == HWND_TOPMOST);
        } else if (insertAfter == HWND_BOTTOM) {
            XLowerWindow(s.display, hwnd);
            if (rec->topLevel()) {
                std::erase(s.zOrder, hwnd);
                s.zOrder.push_back(hwnd);
            }
        } else if (insertAfter == HWND_TOP) {
            XRaiseWindow(s.display, hwnd);
            if (rec->topLevel()) {
                raiseInZOrder(hwnd);
                // Raising the owner would cover its overlays, so they are put above it again.
                restackOverlays(hwnd);
            }
        } else if (record(insertAfter)) {
            XWindowChanges changes{};
            changes.sibling = insertAfter;
            changes.stack_mode = Below;
            XConfigureWindow(s.display, hwnd, CWSibling | CWStackMode, &changes);
        }
    }
    // SW_SHOWNA is not among the commands that activate in showWindow.
    if (flags & SWP_SHOWWINDOW) showWindow(hwnd, (flags & SWP_NOACTIVATE) ? SW_SHOWNA : SW_SHOW);
    if (flags & SWP_HIDEWINDOW) showWindow(hwnd, SW_HIDE);
    return true;
}

bool getWindowRect(HWnd hwnd, Rect& rect) {
    WindowRecord* rec = record(hwnd);
    if (!rec) return false;
    if (rec->topLevel()) {
        rect = outerOf(*rec);
    } else {
        // A child has no frame, so its window rectangle is its client area moved to screen
        // coordinates.
        const Point origin = clientOrigin(hwnd);
        rect = {origin.x, origin.y, origin.x + rec->client.width(), origin.y + rec->client.height()};
    }
    return true;
}

bool getClientRect(HWnd hwnd, Rect& rect) {
    WindowRecord* rec = record(hwnd);
    if (!rec) return false;
    rect = {0, 0, rec->client.width(), rec->client.height()};
    return true;
}

Point clientOrigin(HWnd hwnd) {
    Point p;
    // Adds up the offsets to the top-level window, whose client rectangle is already in screen
    // coordinates. A child at (10, 20) in a client area at (100, 150) gives (110, 170). Strips
    // need no extra term, because client areas start below them.
    for (WindowRecord* rec = record(hwnd); rec; rec = record(rec->parent)) {
        p.x += rec->client.left;
        p.y += rec->client.top;
        if (rec->topLevel()) break;
    }
    return p;
}

bool getNormalRect(HWnd hwnd, Rect& rect) {
    WindowRecord* rec = record(hwnd);
    if (!rec) return false;
    // For a top-level window this is the outer rectangle last noted while it was neither minimized
    // nor maximized.
    rect = rec->topLevel() ? rec->normal : rec->client;
    return true;
}

// Every window up to the top level must be visible; a child shown inside a hidden parent answers
// false.
bool isVisible(HWnd hwnd) {
    WindowRecord* rec = record(hwnd);
    while (rec) {
        if (!rec->visible) return false;
        if (rec->topLevel()) return true;
        rec = record(rec->parent);
    }
    return false;
}

bool isIconic(HWnd hwnd) {
    WindowRecord* rec = record(hwnd);
    return rec && rec->iconic;
}

bool isZoomed(HWnd hwnd) {
    WindowRecord* rec = record(hwnd);
    return rec && rec->zoomed;
}

bool setWindowText(HWnd hwnd, std::u16string_view text) {
    State& s = state();
    WindowRecord* rec = record(hwnd);
    if (!rec) return false;
    rec->title = std::u16string(text);
    if (!rec->topLevel()) return true;
    const std::string name = utf8(text);
    // The UTF-8 property is what current window managers read; XStoreName sets the older one for
    // those that do not. Children have no title bar, so for them the text stays in the record.
    XChangeProperty(s.display, hwnd, s.atoms.netWmName, s.atoms.utf8String, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(name.data()), static_cast<int>(name.size()));
    XStoreName(s.display, hwnd, name.c_str());
    return true;
}

std::u16string windowText(HWnd hwnd) {
    WindowRecord* rec = record(hwnd);
    return rec ? rec->title : std::u16string();
}

// Answers whether the window was disabled before. The flag changes first, so handlers of the
// capture and focus messages below already see the new state.
bool enableWindow(HWnd hwnd, bool enable) {
    State& s = state();
    WindowRecord* rec = record(hwnd);
    if (!rec) return false;
    const bool wasDisabled = !rec->enabled;
    if (rec->enabled == enable) return wasDisabled;
    rec->enabled = enable;
    if (!enable) {
        if (s.capture && (s.capture == hwnd || isChild(hwnd, s.capture))) releaseCapture();
        if (s.focus && (s.focus == hwnd || isChild(hwnd, s.focus))) setFocus(0);
    }
    send(hwnd, WM_ENABLE, enable ? 1 : 0, 0);
    return wasDisabled;
}

bool isEnabled(HWnd hwnd) {
    WindowRecord* rec = record(hwnd);
    return rec && rec->enabled;
}

HWnd windowFromPoint(Point screenPoint) {
    State& s = state();
    if (!s.display) return 0;
    Window from = s.root;
    int x = screenPoint.x, y = screenPoint.y;
    HWnd found = 0;
    // Descend through the server's stacking: frames of the window manager and foreign
    // windows are passed through; the deepest of ours wins.
    for (int depth = 0; depth < 32; ++depth) {
        Window child = 0;
        int cx = 0, cy = 0;
        // Each step translates from the root, so x and y stay screen coordinates, and child is the
        // window below from that contains the point. No child means the descent has reached the
        // bottom.
        if (!XTranslateCoordinates(s.display, s.root, from, x, y, &cx, &cy, &child) || !child) break;
        if (WindowRecord* rec = record(static_cast<HWnd>(child))) {
            if (!rec->visible) break;
            found = rec->hwnd;
        }
        from = child;
    }
    return found;
}

// True means that activation was asked for. The active window in the state is not changed here.
bool activate(HWnd hwnd) {
    State& s = state();
    WindowRecord* rec = topLevelOf(hwnd);
    if (!rec || !rec->visible) return false;
    XRaiseWindow(s.display, rec->hwnd);
    raiseInZOrder(rec->hwnd);
    restackOverlays(rec->hwnd);
    if (s.hasWindowManager && !overrideRedirect(rec->role)) {
        XEvent ev{};
        ev.xclient.type = ClientMessage;
        ev.xclient.window = rec->hwnd;
        ev.xclient.message_type = s.atoms.netActiveWindow;
        ev.xclient.format = 32;
        ev.xclient.data.l[0] = 1; // from an application
        // The time of the last user input lets the window manager judge whether the request
        // follows from something the user did.
        ev.xclient.data.l[1] = static_cast<long>(s.lastInputTime);
        XSendEvent(s.display, s.root, False, SubstructureRedirectMask | SubstructureNotifyMask, &ev);
    } else {
        // Without a window manager nobody guards against focus stealing, and a time stamp
        // older than the last focus change would make the server ignore the request.
        XSetInputFocus(s.display, rec->hwnd, RevertToParent, CurrentTime);
    }
    return true;
}

HWnd getActiveWindow() {
    return state().active;
}

HWnd setFocus(HWnd hwnd) {
    State& s = state();
    const HWnd old = s.focus;
    if (hwnd == old) return old;
    WindowRecord* rec = record(hwnd);
    if (hwnd && !rec) return 0;
    // Stored before the messages, so getFocus in a handler gives the new window.
    s.focus = hwnd;
    if (old) send(old, WM_KILLFOCUS, hwnd, 0);
    // The WM_KILLFOCUS handler may have moved the focus elsewhere, and then this window must not
    // be told that it has it.
    if (hwnd && s.focus == hwnd) {
        if (WindowRecord* top = topLevelOf(hwnd)) {
            // Remembered for each top-level window, apart from the focus of the program as a
            // whole.
            top->focusChild = hwnd;
            if (top->hwnd != s.active) activate(top->hwnd);
        }
        send(hwnd, WM_SETFOCUS, old, 0);
    }
    return old;
}

HWnd getFocus() {
    return state().focus;
}

// A visible window has its state changed by a request, a hidden one by rewriting the property that
// is read at mapping. The raise has an effect even when no window manager answers the request.
bool setTopmost(HWnd hwnd, bool topmost) {
    WindowRecord* rec = record(hwnd);
    if (!rec || !rec->topLevel()) return false;
    rec->exStyle = topmost ? (rec->exStyle | WS_EX_TOPMOST) : (rec->exStyle & ~WS_EX_TOPMOST);
    if (rec->visible) {
        requestNetState(*rec, topmost, state().atoms.stateAbove);
        if (topmost) XRaiseWindow(state().display, hwnd);
    } else {
        writeNetState(*rec);
    }
    return true;
}

// Like setTopmost, but the request is sent only where a window manager handles the window;
// otherwise the property is rewritten directly.
bool setModalState(HWnd hwnd, bool modal) {
    WindowRecord* rec = record(hwnd);
    if (!rec || !rec->topLevel()) return false;
    if (rec->modal == modal) return true;
    rec->modal = modal;
    if (rec->visible && state().hasWindowManager && !overrideRedirect(rec->role))
        requestNetState(*rec, modal, state().atoms.stateModal);
    else
        writeNetState(*rec);
    return true;
}

void x11::restackOverlays(HWnd owner) {
    State& s = state();
    WindowRecord* ownerRec = record(owner);
    if (!s.display || !ownerRec || !ownerRec->topLevel()) return;
    std::vector<HWnd> overlays;
    for (const auto& [hwnd, rec] : s.windows) {
        if (rec->role == Role::Overlay && rec->owner == owner && rec->visible && !rec->destroying)
            overlays.push_back(hwnd);
    }
    if (overlays.empty()) return;
    // The owner's frame is its ancestor among the root's children (itself without a manager).
    Window frame = owner;
    for (int depth = 0; depth < 16; ++depth) {
        Window root = 0, parent = 0;
        Window* children = nullptr;
        // The list of children is not used, but XQueryTree allocates it and it must be freed. The
        // loop climbs until the parent is the root, because X can stack a window only relative to
        // a sibling.
        unsigned int count = 0;
        if (!XQueryTree(s.display, frame, &root, &parent, &children, &count)) return;
        if (children) XFree(children);
        if (parent == root || parent == 0) break;
        frame = parent;
    }
    // Sorting by handle gives the same order on each call. Overlays 5 and 9 end with 5 right above
    // the frame and 9 above 5.
    std::sort(overlays.begin(), overlays.end());
    for (HWnd hwnd : overlays) {
        XWindowChanges changes{};
        changes.sibling = frame;
        changes.stack_mode = Above;
        XConfigureWindow(s.display, hwnd, CWSibling | CWStackMode, &changes);
        frame = hwnd; // the next one above this one
    }
}

HWnd x11::modalWindow() {
    State& s = state();
    // The list starts with the topmost window, so the front modal window wins. One that is
    // disabled, as when a further dialog is open over it, is passed over.
    for (HWnd hwnd : s.zOrder) {
        WindowRecord* rec = record(hwnd);
        if (rec && rec->modal && rec->visible && rec->enabled && !rec->destroying) return hwnd;
    }
    return 0;
}

// Returns the former holder, also when the grab fails, so a caller that depends on the capture
// must check getCapture. X refuses the grab for a window that is not on screen or while another
// client holds the pointer.
HWnd setCapture(HWnd hwnd) {
    State& s = state();
    const HWnd old = s.capture;
    if (!record(hwnd)) return old;
    const int result =
        XGrabPointer(s.display, hwnd, False, ButtonPressMask | ButtonReleaseMask | PointerMotionMask,
                     GrabModeAsync, GrabModeAsync, None, None, CurrentTime);
    if (result != GrabSuccess) return old;
    s.capture = hwnd;
    // Sent after the new holder is stored, so the old one can see who has the capture now.
    if (old && old != hwnd) send(old, WM_CAPTURECHANGED, 0, hwnd);
    return old;
}

bool releaseCapture() {
    State& s = state();
    const HWnd old = s.capture;
    if (!old) return true;
    // Cleared before the message, so a handler that calls releaseCapture again finds nothing to
    // release and the call does not recurse.
    s.capture = 0;
    if (s.display) XUngrabPointer(s.display, CurrentTime);
    send(old, WM_CAPTURECHANGED, 0, 0);
    return true;
}

HWnd getCapture() {
    return state().capture;
}

bool setNonClientTop(HWnd hwnd, int32 pixels, StripPainter painter, void* context) {
    WindowRecord* rec = record(hwnd);
    if (!rec || !rec->topLevel() || pixels < 0) return false;
    rec->stripPainter = painter;
    // Kept as a bare pointer and used at later repaints, so it must live as long as the painter is
    // set.
    rec->stripContext = context;
    if (pixels != rec->strip) {
        // The outer rectangle stays; the client area gives up the strip.
        Rect client = rec->client;
        // Going from no strip to 30 pixels moves a client top of 120 to 150, and the outer top
        // stays 150 - 30 = 120. In a window shorter than the strip the client area becomes empty.
        client.top = std::min(client.bottom, client.top + pixels - rec->strip);
        // Set before noteGeometry, which works out the outer rectangle from it.
        rec->strip = pixels;
        noteGeometry(*rec, client);
        rec = record(hwnd);
        if (!rec) return true;
    }
    paintStrip(*rec);
    return true;
}

bool redrawNonClientTop(HWnd hwnd) {
    WindowRecord* rec = record(hwnd);
    if (!rec || !rec->topLevel()) return false;
    paintStrip(*rec);
    return true;
}

// The same sum as in outerOf, for a client rectangle the window does not have yet, so a caller can
// find the outer size to pass to setWindowPos. Children and unknown handles get the rectangle back
// unchanged.
Rect outerFromClient(HWnd hwnd, const Rect& client) {
    WindowRecord* rec = record(hwnd);
    if (!rec || !rec->topLevel()) return client;
    return {client.left - rec->extents.left, client.top - rec->strip - rec->extents.top,
            client.right + rec->extents.right, client.bottom + rec->extents.bottom};
}

} // namespace plat
