/*
 * Each tip window has an entry in one map, keyed by its handle, holding its tools, colours, delays
 * and three indices into the tool list. Relayed pointer messages decide which tool is hovered and
 * start a show timer; the timer's tick reaches tipProc, which measures the text, places and shows
 * the window and starts the auto-pop timer. A press or the auto-pop hides the tip and marks the
 * tool as suppressed until the pointer reaches another place. Because the state is made of
 * indices, a removal from the list has to correct them all.
 */
#include "sequencer/win/plat/tooltip.h"

#include "sequencer/base/strings/codepage.h"
#include "sequencer/win/plat/desktop.h"
#include "sequencer/win/plat/eventloop.h"
#include "sequencer/win/plat/window.h"
#include "sequencer/win/plat/x11state.h"

#include <algorithm>
#include <unordered_map>
#include <vector>

namespace plat {
namespace {

constexpr const char* kTipClass = "SeamTooltip";
constexpr uint64 kShowTimer = 1;
constexpr uint64 kPopTimer = 2;
constexpr double kFontSize = 12.0;
constexpr int32 kPadding = 4;

struct Tip {
    HWnd owner = 0;
    std::vector<ToolInfo> tools;
    // Colours hold red in the low byte, so 0xE1FFFF is red 255, green 255, blue 225, a pale
    // yellow.
    uint32 background = 0xE1FFFF;
    uint32 text = 0x000000;
    // Zero or less means no limit.
    int32 maxWidth = -1;
    uint32 autoPop = kTooltipDefaultAutoPop;
    bool active = true;
    int32 hover = -1;      // the tool under the pointer
    int32 shown = -1;      // the tool whose text shows
    int32 suppressed = -1; // a press or the auto-pop hid it: no tip again until the pointer leaves
    Point lastScreen;
};

// Pointers to the entries stay valid while other tips are added, because an unordered_map does not
// move its elements; they end when the tip's own entry is erased.
std::unordered_map<HWnd, Tip>& tips() {
    static std::unordered_map<HWnd, Tip> map;
    return map;
}

Tip* tipOf(HWnd hwnd) {
    auto it = tips().find(hwnd);
    return it == tips().end() ? nullptr : &it->second;
}

void setSource(cairo_t* cr, uint32 colour) {
    cairo_set_source_rgb(cr, (colour & 0xFF) / 255.0, ((colour >> 8) & 0xFF) / 255.0,
                         ((colour >> 16) & 0xFF) / 255.0);
}

// Stops both timers, so it also cancels a tip that is still waiting to show. hover and suppressed
// are left to the caller.
void hide(HWnd hwnd, Tip& tip) {
    killTimer(hwnd, kShowTimer);
    killTimer(hwnd, kPopTimer);
    if (tip.shown >= 0) showWindow(hwnd, SW_HIDE);
    tip.shown = -1;
}

// The size of the tip for a text, from a scratch surface's font metrics.
Point measure(const Tip& tip, const std::string& utf8) {
    cairo_surface_t* scratch = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
    cairo_t* cr = cairo_create(scratch);
    cairo_set_font_size(cr, kFontSize);
    cairo_text_extents_t extents{};
    cairo_text_extents(cr, utf8.c_str(), &extents);
    cairo_font_extents_t font{};
    cairo_font_extents(cr, &font);
    cairo_destroy(cr);
    cairo_surface_destroy(scratch);
    // The limit cuts the width and does not wrap the text, so the height is one line in either
    // case. An advance of 93.6 gives 93 + 8 = 101 pixels, or 80 with a limit of 80, and drawTip
    // clips what does not fit.
    int32 width = static_cast<int32>(extents.x_advance) + 2 * kPadding;
    if (tip.maxWidth > 0) width = std::min(width, tip.maxWidth);
    return Point{std::max(width, 1), static_cast<int32>(font.height) + 2 * kPadding};
}

void showTool(HWnd hwnd, Tip& tip) {
    // A tick that was already queued when a press or the auto-pop hid the tip shows nothing.
    if (tip.hover < 0 || !tip.active || tip.hover == tip.suppressed ||
        tip.hover >= static_cast<int32>(tip.tools.size()))
        return;
    const ToolInfo& tool = tip.tools[static_cast<size_t>(tip.hover)];
    if (tool.text.empty()) return;
    const std::string utf8 = utf16ToUtf8(tool.text.data(), static_cast<int32>(tool.text.size()));
    const Point size = measure(tip, utf8);
    Point at = tip.lastScreen;
    cursorPos(at);
    setWindowPos(hwnd, HWND_TOPMOST, at.x, at.y + 20, size.x, size.y, SWP_NOACTIVATE);
    // Set before the window is shown, because drawTip finds its text through this index.
    tip.shown = tip.hover;
    showWindow(hwnd, SW_SHOWNOACTIVATE);
    // The window is reused for every tool, so an earlier text of the same size must be painted
    // over.
    invalidate(hwnd, nullptr);
    setTimer(hwnd, kPopTimer, tip.autoPop, nullptr);
}

void drawTip(cairo_t* cr, const Rect& client, void* context) {
    const Tip& tip = *static_cast<const Tip*>(context);
    setSource(cr, tip.background);
    cairo_paint(cr);
    setSource(cr, tip.text);
    // Half-pixel coordinates centre the one-pixel border on whole pixels, which keeps it sharp.
    cairo_rectangle(cr, 0.5, 0.5, client.width() - 1, client.height() - 1);
    cairo_set_line_width(cr, 1.0);
    cairo_stroke(cr);
    if (tip.shown >= 0 && tip.shown < static_cast<int32>(tip.tools.size())) {
        const std::u16string& text = tip.tools[static_cast<size_t>(tip.shown)].text;
        const std::string utf8 = utf16ToUtf8(text.data(), static_cast<int32>(text.size()));
        cairo_set_font_size(cr, kFontSize);
        cairo_font_extents_t font{};
        cairo_font_extents(cr, &font);
        cairo_rectangle(cr, 0, 0, client.width() - kPadding, client.height());
        cairo_clip(cr);
        cairo_move_to(cr, kPadding, kPadding + font.ascent);
        cairo_show_text(cr, utf8.c_str());
    }
}

void paintTip(HWnd hwnd, Tip& tip) {
    paintClient(hwnd, drawTip, &tip);
}

int64 tipProc(HWnd hwnd, uint32 message, uint64 wParam, int64 lParam) {
    Tip* tip = tipOf(hwnd);
    // The entry is added only after createWindow returns, so the creation messages arrive here
    // without one and take the default answers, which let the creation go on.
    if (!tip) return defWindowProc(hwnd, message, wParam, lParam);
    switch (message) {
    case WM_PAINT:
        paintTip(hwnd, *tip);
        return 0;
    case WM_TIMER:
        if (wParam == kShowTimer) {
            // Timers repeat until killed; this makes the show delay fire once.
            killTimer(hwnd, kShowTimer);
            showTool(hwnd, *tip);
        } else if (wParam == kPopTimer) {
            // Read before hide(), which sets shown to -1.
            tip->suppressed = tip->shown;
            hide(hwnd, *tip);
        }
        return 0;
    case WM_MOUSEACTIVATE:
        return MA_NOACTIVATE;
    case WM_DESTROY:
        tips().erase(hwnd);
        return 0;
    default:
        return defWindowProc(hwnd, message, wParam, lParam);
    }
}

// The right and bottom edges do not belong to a tool, so neighbours that share an edge do not both
// match. Where tools overlap, the one added first wins.
int32 toolAt(const Tip& tip, HWnd window, Point p) {
    for (size_t i = 0; i < tip.tools.size(); ++i) {
        const ToolInfo& t = tip.tools[i];
        if (t.window == window && p.x >= t.rect.left && p.x < t.rect.right && p.y >= t.rect.top &&
            p.y < t.rect.bottom)
            return static_cast<int32>(i);
    }
    return -1;
}

int32 indexOf(const Tip& tip, HWnd window, uint64 id) {
    for (size_t i = 0; i < tip.tools.size(); ++i)
        if (tip.tools[i].window == window && tip.tools[i].id == id) return static_cast<int32>(i);
    return -1;
}

} // namespace

HWnd createTooltip(HWnd owner) {
    if (!owner || !isWindow(owner)) return 0;
    static bool registered = false;
    if (!registered) registered = registerClass(kTipClass, &tipProc);
    if (!registered) return 0;
    CreateParams params;
    params.cls = kTipClass;
    params.style = WS_POPUP;
    params.exStyle = WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_NOACTIVATE;
    params.role = Role::Tooltip;
    params.client = Rect{0, 0, 1, 1};
    // The owner may be a child window, but the tip belongs to the top-level window above it and is
    // destroyed with that one.
    params.parentOrOwner = plat::getRoot(owner);
    const HWnd hwnd = createWindow(params);
    if (!hwnd) return 0;
    Tip tip;
    tip.owner = owner;
    tips()[hwnd] = std::move(tip);
    return hwnd;
}

bool destroyTooltip(HWnd tip) {
    if (!tipOf(tip)) return false;
    killTimer(tip, kShowTimer);
    killTimer(tip, kPopTimer);
    destroyWindow(tip);
    // WM_DESTROY has normally removed the entry already, and erasing a missing key does nothing.
    tips().erase(tip);
    return true;
}

bool isTooltip(HWnd tip) {
    return tipOf(tip) != nullptr;
}

// Replacing in place and appending both leave the existing indices valid, so the hover state needs
// no correction here.
bool tooltipAddTool(HWnd hwnd, const ToolInfo& tool) {
    Tip* tip = tipOf(hwnd);
    if (!tip || !tool.window) return false;
    const int32 i = indexOf(*tip, tool.window, tool.id);
    if (i >= 0)
        tip->tools[static_cast<size_t>(i)] = tool;
    else
        tip->tools.push_back(tool);
    return true;
}

bool tooltipDelTool(HWnd hwnd, HWnd window, uint64 id) {
    Tip* tip = tipOf(hwnd);
    if (!tip) return false;
    const int32 i = indexOf(*tip, window, id);
    if (i < 0) return false;
    // Hidden while the indices still match the list. A tool that is hovered but not yet shown
    // counts too, since its show timer may be running.
    if (tip->shown == i || tip->hover == i) hide(hwnd, *tip);
    tip->tools.erase(tip->tools.begin() + i);
    // Indices after the removed tool move down by one.
    auto fix = [i](int32& index) {
        if (index == i)
            index = -1;
        else if (index > i)
            --index;
    };
    fix(tip->hover);
    fix(tip->shown);
    fix(tip->suppressed);
    return true;
}

int32 tooltipToolCount(HWnd hwnd) {
    Tip* tip = tipOf(hwnd);
    return tip ? static_cast<int32>(tip->tools.size()) : 0;
}

bool tooltipGetTool(HWnd hwnd, HWnd window, uint64 id, ToolInfo& out) {
    Tip* tip = tipOf(hwnd);
    if (!tip) return false;
    const int32 i = indexOf(*tip, window, id);
    if (i < 0) return false;
    out = tip->tools[static_cast<size_t>(i)];
    return true;
}

bool tooltipRelayEvent(HWnd hwnd, const Msg& msg) {
    Tip* tip = tipOf(hwnd);
    if (!tip) return false;
    tip->lastScreen = msg.pt;
    if (msg.message != WM_MOUSEMOVE) {
        // Any press or release hides the tip until the pointer leaves the tool.
        if (msg.message >= WM_LBUTTONDOWN && msg.message <= WM_MBUTTONDBLCLK) {
            // hover stays as it is, so further moves over the same tool return early below and do
            // not start the timer again.
            tip->suppressed = tip->hover;
            hide(hwnd, *tip);
        }
        return true;
    }
    const int32 tool = toolAt(*tip, msg.hwnd, Point{lowSigned(msg.lParam), highSigned(msg.lParam)});
    // Moves within one tool do not restart the timer; the delay counts from the moment the pointer
    // entered it.
    if (tool == tip->hover) return true;
    hide(hwnd, *tip);
    tip->hover = tool;
    // Reaching another tool, or none, lifts the suppression, so coming back to the first tool can
    // show its tip again.
    if (tool != tip->suppressed) tip->suppressed = -1;
    if (tool >= 0 && tip->suppressed < 0 && tip->active)
        setTimer(hwnd, kShowTimer, kTooltipInitialDelay, nullptr);
    return true;
}

bool tooltipSetColors(HWnd hwnd, uint32 background, uint32 text) {
    Tip* tip = tipOf(hwnd);
    if (!tip) return false;
    tip->background = background;
    tip->text = text;
    return true;
}

bool tooltipSetMaxWidth(HWnd hwnd, int32 pixels) {
    Tip* tip = tipOf(hwnd);
    if (!tip) return false;
    tip->maxWidth = pixels;
    return true;
}

int32 tooltipMaxWidth(HWnd hwnd) {
    Tip* tip = tipOf(hwnd);
    return tip ? tip->maxWidth : -1;
}

bool tooltipSetAutoPop(HWnd hwnd, uint32 milliseconds) {
    Tip* tip = tipOf(hwnd);
    if (!tip) return false;
    tip->autoPop = milliseconds;
    return true;
}

uint32 tooltipAutoPop(HWnd hwnd) {
    Tip* tip = tipOf(hwnd);
    return tip ? tip->autoPop : 0;
}

// hover is kept, so after switching on again a tip comes only once the pointer has moved to
// another tool or left and returned.
bool tooltipActivate(HWnd hwnd, bool active) {
    Tip* tip = tipOf(hwnd);
    if (!tip) return false;
    tip->active = active;
    if (!active) hide(hwnd, *tip);
    return true;
}

bool tooltipShown(HWnd hwnd, HWnd& window, uint64& id) {
    Tip* tip = tipOf(hwnd);
    if (!tip || tip->shown < 0) return false;
    window = tip->tools[static_cast<size_t>(tip->shown)].window;
    id = tip->tools[static_cast<size_t>(tip->shown)].id;
    return true;
}

} // namespace plat
