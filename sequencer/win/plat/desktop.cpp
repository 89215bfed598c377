/*
 * Answers questions about the desktop in Windows terms from what the X server reports: monitors,
 * system metrics, pointer position, double-click time, screen pixels and the screen saver. The
 * monitor list is cached in the shared state; monitors() reloads it once monitorsValid is false,
 * and metric() derives the virtual screen from it. The other answers are fetched from the server
 * on each call. Without a display nothing is sent, and callers get empty lists, false or default
 * numbers.
 */
#include "sequencer/win/plat/desktop.h"

#include "sequencer/win/plat/x11state.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xrandr.h>
#include <X11/extensions/scrnsaver.h>

#include <algorithm>
#include <cstring>

namespace plat {

using namespace x11;

namespace {

Rect intersect(const Rect& a, const Rect& b) {
    Rect r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
           std::min(a.bottom, b.bottom)};
    // Without an overlap the first rectangle comes back whole, so a monitor that the work area
    // does not touch counts as fully usable.
    if (r.empty()) return a;
    return r;
}

bool workArea(State& s, Rect& area) {
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    bool found = false;
    // Asks for the first four numbers only. The property holds one x, y, width, height group per
    // virtual desktop, so this is the area of the first one.
    if (XGetWindowProperty(s.display, s.root, s.atoms.netWorkarea, 0, 4, False, XA_CARDINAL, &type, &format,
                           &count, &after, &data) == Success &&
        data && format == 32 && count == 4) {
        // Xlib delivers 32-bit property items as an array of long, which is 8 bytes per item on
        // 64-bit Linux, so the data must not be read as int32.
        const long* v = reinterpret_cast<const long*>(data);
        // Turns position and size into edges: 0, 30, 1920, 1050 becomes top 30 and bottom 1080.
        area = {static_cast<int32>(v[0]), static_cast<int32>(v[1]), static_cast<int32>(v[0] + v[2]),
                static_cast<int32>(v[1] + v[3])};
        found = !area.empty();
    }
    // The server may return data of another type or length than expected, so it is freed outside
    // the test above.
    if (data) XFree(data);
    return found;
}

// Follows the output to its CRTC and from there to the mode in the resource list. Answers 0 when a
// link is missing, for instance for an output that is switched off.
int32 refreshOf(Display* display, XRRScreenResources* resources, RROutput output) {
    if (!resources) return 0;
    int32 hz = 0;
    XRROutputInfo* info = XRRGetOutputInfo(display, resources, output);
    if (info && info->crtc) {
        XRRCrtcInfo* crtc = XRRGetCrtcInfo(display, resources, info->crtc);
        if (crtc) {
            for (int i = 0; i < resources->nmode; ++i) {
                const XRRModeInfo& mode = resources->modes[i];
                // A mode with a zero total would lead to a division by zero below.
                if (mode.id != crtc->mode || !mode.hTotal || !mode.vTotal) continue;
                // Half the total is added so that the cast rounds: 148500000 over 2200 x 1125
                // gives 60.5, cut to 60, while a true 59.94 also becomes 60.
                hz = static_cast<int32>((mode.dotClock + mode.hTotal * mode.vTotal / 2) /
                                        (static_cast<double>(mode.hTotal) * mode.vTotal));
            }
            XRRFreeCrtcInfo(crtc);
        }
    }
    if (info) XRRFreeOutputInfo(info);
    return hz;
}

void loadMonitors(State& s) {
    s.monitorCache.clear();
    Rect work;
    const bool haveWork = workArea(s, work);
    if (s.hasRandr) {
        int count = 0;
        // True asks for active monitors only. The list can be null, which the loop condition
        // checks.
        XRRMonitorInfo* list = XRRGetMonitors(s.display, s.root, True, &count);
        XRRScreenResources* resources = XRRGetScreenResourcesCurrent(s.display, s.root);
        for (int i = 0; list && i < count; ++i) {
            const XRRMonitorInfo& m = list[i];
            MonitorInfo info;
            info.monitor = {m.x, m.y, m.x + m.width, m.y + m.height};
            info.work = haveWork ? intersect(info.monitor, work) : info.monitor;
            info.primary = m.primary != 0;
            // A monitor may be made of several outputs; the rate of the first stands for all of
            // them.
            info.refreshHz = m.noutput > 0 ? refreshOf(s.display, resources, m.outputs[0]) : 0;
            if (char* name = XGetAtomName(s.display, m.name)) {
                info.name = name;
                XFree(name);
            }
            s.monitorCache.push_back(info);
        }
        if (resources) XRRFreeScreenResources(resources);
        if (list) XRRFreeMonitors(list);
    }
    // Reached without RandR or when it lists nothing. The whole X screen then counts as one
    // primary monitor, so the cache holds at least one entry after loading.
    if (s.monitorCache.empty()) {
        MonitorInfo info;
        info.monitor = {0, 0, DisplayWidth(s.display, s.screen), DisplayHeight(s.display, s.screen)};
        info.work = haveWork ? intersect(info.monitor, work) : info.monitor;
        info.primary = true;
        s.monitorCache.push_back(info);
    }
    // The list now serves every call until something clears this flag, which has to happen when
    // the monitor layout changes.
    s.monitorsValid = true;
}

// The smallest rectangle around all monitors, including gaps that none of them covers: two of 1920
// x 1080 side by side give a width of 3840.
Rect virtualScreen(const std::vector<MonitorInfo>& list) {
    if (list.empty()) return {};
    Rect r = list.front().monitor;
    for (const MonitorInfo& m : list) {
        r.left = std::min(r.left, m.monitor.left);
        r.top = std::min(r.top, m.monitor.top);
        r.right = std::max(r.right, m.monitor.right);
        r.bottom = std::max(r.bottom, m.monitor.bottom);
    }
    return r;
}

// XSETTINGS: the settings manager's property, read as untrusted bytes.
bool readXSettingsInt(State& s, const char* wanted, int32& value) {
    // The settings manager owns this selection and keeps the settings on its window; no owner
    // means that none is running.
    const Window owner = XGetSelectionOwner(s.display, s.atoms.xsettingsSelection);
    if (!owner) return false;
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    // The length is given in 32-bit units, so at most 256 KB are read. A longer property is cut
    // off, and the walk stops at the first item that does not fit.
    if (XGetWindowProperty(s.display, owner, s.atoms.xsettingsSettings, 0, 65536, False, AnyPropertyType,
                           &type, &format, &count, &after, &data) != Success ||
        !data || format != 8) {
        if (data) XFree(data);
        return false;
    }
    const size_t size = count;
    const bool msbFirst = size > 0 && data[0] == 1; // MSBFirst
    size_t pos = 0;
    // card16 and card32 do not check the bounds themselves, so each group of reads below has to be
    // covered by a need() first.
    auto need = [&](size_t n) { return pos + n <= size; };
    auto card16 = [&] {
        const uint16 v = msbFirst ? static_cast<uint16>(data[pos] << 8 | data[pos + 1])
                                  : static_cast<uint16>(data[pos + 1] << 8 | data[pos]);
        pos += 2;
        return v;
    };
    auto card32 = [&] {
        uint32 v = 0;
        for (int i = 0; i < 4; ++i)
            v |= static_cast<uint32>(data[pos + i]) << (msbFirst ? 8 * (3 - i) : 8 * i);
        pos += 4;
        return v;
    };
    // Names and strings are padded to a multiple of 4 bytes: a length of 5 takes up 8.
    auto pad4 = [](size_t n) { return (n + 3) & ~size_t(3); };
    bool found = false;
    if (need(12)) {
        // Skips the byte order mark and its three padding bytes. The 12 bytes just checked also
        // cover the serial and the setting count read next.
        pos = 4;
        card32(); // serial
        const uint32 settings = card32();
        // The count comes from another program, but it cannot make the loop run on: each turn uses
        // up bytes, and the first failed need() ends it.
        for (uint32 i = 0; i < settings && !found; ++i) {
            if (!need(4)) break;
            const uint8 kind = data[pos];
            // Steps over the type byte and one unused byte to the name length.
            pos += 2;
            const size_t nameLength = card16();
            // The extra 4 bytes are the serial that follows the padded name.
            if (!need(pad4(nameLength) + 4)) break;
            const bool match =
                nameLength == std::strlen(wanted) && std::memcmp(data + pos, wanted, nameLength) == 0;
            pos += pad4(nameLength);
            card32(); // last change serial
            if (kind == 0) {
                if (!need(4)) break;
                const int32 v = static_cast<int32>(card32());
                // Only an integer setting can match. One of the same name with another type is
                // skipped, and the caller's value stays as it was.
                if (match) value = v, found = true;
            } else if (kind == 1) {
                if (!need(4)) break;
                const size_t length = card32();
                if (!need(pad4(length))) break;
                pos += pad4(length);
            } else if (kind == 2) {
                // A colour is four 16-bit channels, 8 bytes in all.
                if (!need(8)) break;
                pos += 8;
            } else {
                // The size of an unknown type cannot be told, so the start of the next setting is
                // lost and the search has to stop.
                break;
            }
        }
    }
    XFree(data);
    return found;
}

} // namespace

std::vector<MonitorInfo> monitors() {
    State& s = state();
    if (!s.display) return {};
    if (!s.monitorsValid) loadMonitors(s);
    // Hands out a copy, so a caller may go on using its list after the cache is reloaded.
    return s.monitorCache;
}

int32 metric(int32 index) {
    State& s = state();
    const std::vector<MonitorInfo> list = monitors();
    const Rect screen = virtualScreen(list);
    switch (index) {
    case SM_CXSCREEN:
        return s.display ? DisplayWidth(s.display, s.screen) : 0;
    case SM_CYSCREEN:
        return s.display ? DisplayHeight(s.display, s.screen) : 0;
    case SM_XVIRTUALSCREEN:
        // May be other than 0 when no monitor starts at the left edge of the X screen.
        return screen.left;
    case SM_YVIRTUALSCREEN:
        return screen.top;
    case SM_CXVIRTUALSCREEN:
        return screen.width();
    case SM_CYVIRTUALSCREEN:
        return screen.height();
    case SM_CMONITORS:
        return static_cast<int32>(list.size());
    // A window may be dragged somewhat larger than the desktop, as on Windows.
    case SM_CXMAXTRACK:
        return screen.width() + 12;
    case SM_CYMAXTRACK:
        return screen.height() + 12;
    case SM_CXFULLSCREEN:
        return screen.width();
    case SM_CYFULLSCREEN:
        return screen.height();
    // From here on the sizes are fixed numbers that do not follow the desktop's theme or scaling.
    case SM_CXVSCROLL:
    case SM_CYHSCROLL:
    case SM_CXHSCROLL:
        return 17;
    case SM_CYCAPTION:
        return 23;
    case SM_CXBORDER:
    case SM_CYBORDER:
        return 1;
    case SM_CXDLGFRAME:
    case SM_CYDLGFRAME:
        return 3;
    // The three-dimensional edge of a framed window.
    case SM_CXEDGE:
    case SM_CYEDGE:
        return 2;
    case SM_CXFRAME:
    case SM_CYFRAME:
        return 4;
    case SM_CXICON:
    case SM_CYICON:
    case SM_CXCURSOR:
    case SM_CYCURSOR:
        return 32;
    case SM_CXSMICON:
    case SM_CYSMICON:
        return 16;
    case SM_CYMENU:
        return 20;
    case SM_CXMIN:
        return 136;
    case SM_CYMIN:
        return 39;
    case SM_CXDOUBLECLK:
    case SM_CYDOUBLECLK:
    case SM_CXDRAG:
    case SM_CYDRAG:
        return 4;
    case SM_SWAPBUTTON:
        return 0; // X hands out buttons already mapped to their logical meaning
    // An unknown index answers 0, as GetSystemMetrics does.
    default:
        return 0;
    }
}

bool cursorPos(Point& screenPoint) {
    State& s = state();
    if (!s.display) return false;
    Window rootReturn = 0, child = 0;
    int rootX = 0, rootY = 0, winX = 0, winY = 0;
    unsigned int mask = 0;
    // Fails when the pointer is on another X screen; screenPoint is then left unchanged.
    if (!XQueryPointer(s.display, s.root, &rootReturn, &child, &rootX, &rootY, &winX, &winY, &mask))
        return false;
    screenPoint = {rootX, rootY};
    return true;
}

bool setCursorPos(Point screenPoint) {
    State& s = state();
    if (!s.display) return false;
    XWarpPointer(s.display, None, s.root, 0, 0, 0, 0, screenPoint.x, screenPoint.y);
    // Without the flush the move would wait in Xlib's buffer until some later call sends it.
    XFlush(s.display);
    return true;
}

uint32 doubleClickTime() {
    State& s = state();
    int32 value = 0;
    // Takes 1 to 5000 milliseconds from the desktop settings. Anything else, such as 0 or 60000,
    // falls back to 500, the Windows default.
    if (s.display && readXSettingsInt(s, "Net/DoubleClickTime", value) && value > 0 && value <= 5000)
        return static_cast<uint32>(value);
    return 500;
}

std::vector<uint32> captureScreen(const Rect& rect) {
    State& s = state();
    if (!s.display || rect.empty()) return {};
    // A copy from the screen gives black where the rectangle lies outside it, as a copy from
    // the Windows screen does; X refuses the whole request instead, so only the part on the
    // root window is asked for.
    const int64 width = rect.width(), height = rect.height();
    // At most 2^28 pixels, which is 1 GiB of result. The product is formed in 64 bits, so large
    // sides cannot overflow it.
    if (width * height > int64(1) << 28) return {};
    const Rect root{0, 0, DisplayWidth(s.display, s.screen), DisplayHeight(s.display, s.screen)};
    const Rect visible{std::max(rect.left, root.left), std::max(rect.top, root.top),
                       std::min(rect.right, root.right), std::min(rect.bottom, root.bottom)};
    // Starts out opaque black, so the parts outside the screen need no further work.
    std::vector<uint32> pixels(static_cast<size_t>(width * height), 0xFF000000u);
    if (visible.empty()) return pixels;
    XImage* image =
        XGetImage(s.display, s.root, visible.left, visible.top, static_cast<unsigned>(visible.width()),
                  static_cast<unsigned>(visible.height()), AllPlanes, ZPixmap);
    if (!image) return {};
    // Counts the zero bits below a channel mask: 0xF800 gives 11.
    auto shiftOf = [](unsigned long mask) {
        int shift = 0;
        while (mask && !(mask & 1)) mask >>= 1, ++shift;
        return shift;
    };
    auto scale = [](unsigned long value, unsigned long mask, int shift) {
        const unsigned long max = mask >> shift;
        // Stretches a channel to 8 bits: in a 5-bit channel 31 becomes 255 and 16 becomes 131. A
        // mask of 0 would divide by zero, so it answers 0.
        return max ? static_cast<uint32>(((value & mask) >> shift) * 255 / max) : 0u;
    };
    const int rs = shiftOf(image->red_mask), gs = shiftOf(image->green_mask), bs = shiftOf(image->blue_mask);
    for (int y = 0; y < visible.height(); ++y) {
        // The image starts at the visible part, the result at rect: with rect.left = -10 the first
        // image column lands in result column 10.
        const size_t row = static_cast<size_t>(visible.top - rect.top + y) * static_cast<size_t>(width);
        for (int x = 0; x < visible.width(); ++x) {
            const unsigned long p = XGetPixel(image, x, y);
            pixels[row + static_cast<size_t>(visible.left - rect.left + x)] =
                0xFF000000u | (scale(p, image->red_mask, rs) << 16) | (scale(p, image->green_mask, gs) << 8) |
                scale(p, image->blue_mask, bs);
        }
    }
    XDestroyImage(image);
    return pixels;
}

bool suspendScreenSaver(bool suspend) {
    State& s = state();
    if (!s.display) return false;
    int eventBase = 0, errorBase = 0;
    if (!XScreenSaverQueryExtension(s.display, &eventBase, &errorBase)) return false;
    // The server counts these calls per client, so each suspend needs its own release. A closed
    // connection ends the suspension too.
    XScreenSaverSuspend(s.display, suspend ? True : False);
    XFlush(s.display);
    return true;
}

} // namespace plat
