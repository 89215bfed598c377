/*
 * Paints windows through a back buffer, a pixmap with a cairo surface on it. Invalid areas collect
 * in the record's update region; beginPaint moves them to the painting list and empties the
 * region, drawing goes to the buffer, and endPaint copies the listed rectangles to the screen.
 * scrollWindow and presentWindowArea copy from the buffer directly, and presentLayered fills it
 * from the caller's pixels without a paint cycle. Buffer and update region use client coordinates,
 * so copies from the buffer to the window add the strip height to y.
 */
#include "sequencer/win/plat/queuebackend.h"
#include "sequencer/win/plat/window.h"
#include "sequencer/win/plat/x11state.h"

#include <X11/Xatom.h>
#include <X11/extensions/shape.h>
#include <cairo/cairo-xlib.h>

#include <string>

#include <algorithm>

namespace plat {

using namespace x11;

namespace {

cairo_rectangle_int_t toCairo(const Rect& r) {
    return {r.left, r.top, r.width(), r.height()};
}

// The back buffer follows the client size; a new one starts with the whole window to paint.
bool ensureBuffer(WindowRecord& rec) {
    State& s = state();
    // At least one pixel each way, since X refuses a pixmap with a zero side.
    const int32 width = std::max(1, rec.client.width());
    const int32 height = std::max(1, rec.client.height());
    if (rec.buffer && rec.bufferWidth == width && rec.bufferHeight == height) return true;
    // A pixmap cannot change its size, so the old one goes together with its surface.
    releaseBuffer(rec);
    rec.buffer = XCreatePixmap(s.display, rec.hwnd, static_cast<unsigned>(width),
                               static_cast<unsigned>(height), static_cast<unsigned>(rec.depth));
    if (!rec.buffer) return false;
    rec.surface = cairo_xlib_surface_create(s.display, rec.buffer, rec.visual, width, height);
    if (cairo_surface_status(rec.surface) != CAIRO_STATUS_SUCCESS) {
        releaseBuffer(rec);
        return false;
    }
    rec.bufferWidth = width;
    rec.bufferHeight = height;
    return true;
}

// The windows between beginPaint and endPaint.
std::vector<HWnd>& paintingWindows() {
    static std::vector<HWnd> windows;
    return windows;
}

// Does nothing for a window that is not in the list, so both beginPaint and endPaint can call it
// without asking first.
void leavePaint(HWnd hwnd) {
    std::vector<HWnd>& windows = paintingWindows();
    windows.erase(std::remove(windows.begin(), windows.end(), hwnd), windows.end());
}

} // namespace

void x11::paintStrip(WindowRecord& rec) {
    State& s = state();
    if (!s.display || rec.strip <= 0 || !rec.visible) return;
    // These values are copied out because rec must not be touched once the painter has run.
    const HWnd hwnd = rec.hwnd;
    const int32 width = std::max(1, rec.client.width());
    const int32 height = rec.strip;
    const int depth = rec.depth;
    GC gc = rec.gc;
    // Drawn off screen first, so that the strip never shows half painted.
    const Pixmap pixmap = XCreatePixmap(s.display, hwnd, static_cast<unsigned>(width),
                                        static_cast<unsigned>(height), static_cast<unsigned>(depth));
    cairo_surface_t* surface = cairo_xlib_surface_create(s.display, pixmap, rec.visual, width, height);
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    if (rec.stripPainter) {
        // The clip keeps the painter inside the strip's own area.
        cairo_rectangle(cr, 0, 0, width, height);
        cairo_clip(cr);
        rec.stripPainter(hwnd, cr, width, height, rec.stripContext);
    }
    cairo_destroy(cr);
    // Cairo may hold drawing back; the flush puts it into the pixmap before X copies from there.
    cairo_surface_flush(surface);
    cairo_surface_destroy(surface);
    // The painter may have destroyed the window.
    if (record(hwnd))
        XCopyArea(s.display, pixmap, hwnd, gc, 0, 0, static_cast<unsigned>(width),
                  static_cast<unsigned>(height), 0, 0);
    XFreePixmap(s.display, pixmap);
}

bool invalidate(HWnd hwnd, const Rect* rect) {
    WindowRecord* rec = record(hwnd);
    if (!rec) return false;
    // A layered window shows what presentLayered gave it; it is never asked to paint.
    if (rec->exStyle & WS_EX_LAYERED) {
        if (rec->buffer) {
            const Rect area = rect ? *rect : Rect{0, 0, rec->bufferWidth, rec->bufferHeight};
            if (!area.empty())
                XCopyArea(state().display, rec->buffer, hwnd, rec->gc, area.left, area.top,
                          static_cast<unsigned>(area.width()), static_cast<unsigned>(area.height()),
                          area.left, area.top + rec->strip);
        }
        return true;
    }
    const cairo_rectangle_int_t whole{0, 0, rec->client.width(), rec->client.height()};
    // The request is cut to the client area first: in a client of 100 x 50, the rectangle 90, 40,
    // 120, 60 adds only 90, 40, 100, 50. One that lies wholly outside adds nothing.
    if (rect) {
        cairo_region_t* part = cairo_region_create_rectangle(&whole);
        const cairo_rectangle_int_t asked = toCairo(*rect);
        cairo_region_intersect_rectangle(part, &asked);
        cairo_region_union(rec->update, part);
        cairo_region_destroy(part);
    } else {
        cairo_region_union_rectangle(rec->update, &whole);
    }
    // A hidden window keeps its update region but is not marked for painting here.
    if (!cairo_region_is_empty(rec->update) && isVisible(hwnd)) detail::markPaint(hwnd);
    return true;
}

bool validate(HWnd hwnd, const Rect* rect) {
    WindowRecord* rec = record(hwnd);
    if (!rec) return false;
    if (rect) {
        const cairo_rectangle_int_t part = toCairo(*rect);
        cairo_region_subtract_rectangle(rec->update, &part);
    } else {
        cairo_region_destroy(rec->update);
        rec->update = cairo_region_create();
    }
    // After a partial validation the mark stays as long as some area is still invalid.
    if (cairo_region_is_empty(rec->update)) detail::clearPaint(hwnd);
    return true;
}

bool updateWindow(HWnd hwnd) {
    if (!record(hwnd)) return false;
    // What the server exposed counts as invalid too, even when no loop has read it yet (a
    // window shown and painted while the program starts, before its main loop runs).
    takeExposures(hwnd);
    // Looked up only after takeExposures, so that no pointer from before that call is used.
    WindowRecord* rec = record(hwnd);
    if (!rec) return false;
    // The message is sent, not queued, and only when there is something to paint.
    if (!cairo_region_is_empty(rec->update) && isVisible(hwnd)) send(hwnd, WM_PAINT, 0, 0);
    return true;
}

bool beginPaint(HWnd hwnd, std::vector<Rect>& rects) {
    rects.clear();
    WindowRecord* rec = record(hwnd);
    if (!rec || !ensureBuffer(*rec)) return false;
    const int count = cairo_region_num_rectangles(rec->update);
    for (int i = 0; i < count; ++i) {
        cairo_rectangle_int_t r;
        cairo_region_get_rectangle(rec->update, i, &r);
        // Cairo gives origin and size, Rect holds edges: x 10 with width 5 becomes left 10, right
        // 15.
        rects.push_back({r.x, r.y, r.x + r.width, r.y + r.height});
    }
    // Kept for endPaint, because the validate call below empties the region these came from.
    rec->painting = rects;
    // Removing the window before adding it keeps a single entry even when an earlier beginPaint
    // had no endPaint.
    leavePaint(hwnd);
    paintingWindows().push_back(hwnd);
    // Validated before any drawing, so that an area invalidated during painting stays in the
    // region for the next cycle.
    validate(hwnd, nullptr);
    return true;
}

bool endPaint(HWnd hwnd) {
    // Comes before the checks, so that a window destroyed while painting does not stay in the
    // list.
    leavePaint(hwnd);
    WindowRecord* rec = record(hwnd);
    if (!rec || !rec->buffer) return false;
    cairo_surface_flush(rec->surface);
    for (const Rect& r : rec->painting) {
        XCopyArea(state().display, rec->buffer, hwnd, rec->gc, r.left, r.top,
                  static_cast<unsigned>(r.width()), static_cast<unsigned>(r.height()), r.left,
                  r.top + rec->strip);
    }
    rec->painting.clear();
    return true;
}

// The surface belongs to the record, so callers must not destroy it. A later call that finds a new
// client size replaces it; fetch it again rather than keep it.
cairo_surface_t* windowSurface(HWnd hwnd) {
    WindowRecord* rec = record(hwnd);
    if (!rec || !ensureBuffer(*rec)) return nullptr;
    return rec->surface;
}

// The painter gets the whole client rectangle and no clip for the invalid parts, though endPaint
// shows only those and the areas added by presentWindowArea. Once beginPaint has succeeded,
// endPaint runs even if there was nothing to draw on.
void paintClient(HWnd hwnd, ClientPainter painter, void* context) {
    std::vector<Rect> rects;
    if (!beginPaint(hwnd, rects)) return;
    cairo_surface_t* surface = windowSurface(hwnd);
    Rect client;
    if (surface && getClientRect(hwnd, client)) {
        cairo_t* cr = cairo_create(surface);
        painter(cr, client, context);
        cairo_destroy(cr);
    }
    endPaint(hwnd);
}

bool presentWindowArea(HWnd hwnd, const Rect& rect) {
    WindowRecord* rec = record(hwnd);
    if (!rec) return false;
    if (!rec->buffer) return true; // nothing was drawn
    // Cut to the buffer, which can still have an older size than the client area.
    const Rect area{std::max(rect.left, 0), std::max(rect.top, 0), std::min(rect.right, rec->bufferWidth),
                    std::min(rect.bottom, rec->bufferHeight)};
    if (area.empty()) return true;
    // Inside the paint cycle endPaint shows everything at once.
    if (std::find(paintingWindows().begin(), paintingWindows().end(), hwnd) != paintingWindows().end()) {
        rec->painting.push_back(area);
        return true;
    }
    cairo_surface_flush(rec->surface);
    XCopyArea(state().display, rec->buffer, hwnd, rec->gc, area.left, area.top,
              static_cast<unsigned>(area.width()), static_cast<unsigned>(area.height()), area.left,
              area.top + rec->strip);
    // On screen when this returns: a round trip, so that another client reading the window
    // (or a pixel blitted onto the buffer without one) cannot come first.
    XSync(state().display, False);
    return true;
}

bool scrollWindow(HWnd hwnd, int32 dx, int32 dy, const Rect* area) {
    WindowRecord* rec = record(hwnd);
    if (!rec || !ensureBuffer(*rec)) return false;
    Rect scope = area ? *area : Rect{0, 0, rec->client.width(), rec->client.height()};
    scope.left = std::max(scope.left, 0);
    scope.top = std::max(scope.top, 0);
    scope.right = std::min(scope.right, rec->client.width());
    scope.bottom = std::min(scope.bottom, rec->client.height());
    if (scope.empty()) return true;
    // What stays visible moves inside the buffer and on screen; what scrolls in is painted.
    const Rect source{std::max(scope.left, scope.left - dx), std::max(scope.top, scope.top - dy),
                      std::min(scope.right, scope.right - dx), std::min(scope.bottom, scope.bottom - dy)};
    cairo_surface_flush(rec->surface);
    if (!source.empty()) {
        Display* d = state().display;
        XCopyArea(d, rec->buffer, rec->buffer, rec->gc, source.left, source.top,
                  static_cast<unsigned>(source.width()), static_cast<unsigned>(source.height()),
                  source.left + dx, source.top + dy);
        XCopyArea(d, rec->buffer, hwnd, rec->gc, source.left + dx, source.top + dy,
                  static_cast<unsigned>(source.width()), static_cast<unsigned>(source.height()),
                  source.left + dx, source.top + dy + rec->strip);
        // X changed the pixmap without cairo's knowledge, so cairo must drop what it remembers of
        // it.
        cairo_surface_mark_dirty(rec->surface);
    }
    const cairo_rectangle_int_t whole = toCairo(scope);
    cairo_region_t* exposed = cairo_region_create_rectangle(&whole);
    if (!source.empty()) {
        // The source at its destination; taking it from the scope leaves just the uncovered area.
        const cairo_rectangle_int_t kept =
            toCairo({source.left + dx, source.top + dy, source.right + dx, source.bottom + dy});
        cairo_region_subtract_rectangle(exposed, &kept);
    }
    cairo_region_union(rec->update, exposed);
    cairo_region_destroy(exposed);
    if (!cairo_region_is_empty(rec->update) && isVisible(hwnd)) detail::markPaint(hwnd);
    return true;
}

bool setOpacity(HWnd hwnd, uint8 alpha) {
    WindowRecord* rec = record(hwnd);
    if (!rec || !rec->topLevel()) return false;
    State& s = state();
    // Without the property a window counts as fully opaque.
    if (alpha == 255) {
        XDeleteProperty(s.display, hwnd, s.atoms.netWmWindowOpacity);
        return true;
    }
    // Repeats the byte to fill 32 bits, so 128 becomes 0x80808080. The variable is an unsigned
    // long because Xlib reads format 32 data as longs, whatever their size.
    const unsigned long value = static_cast<unsigned long>(alpha) * 0x01010101ul;
    XChangeProperty(s.display, hwnd, s.atoms.netWmWindowOpacity, XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&value), 1);
    return true;
}

bool presentLayered(HWnd hwnd, const uint32* argb, int32 width, int32 height, Point position, uint8 alpha) {
    WindowRecord* rec = record(hwnd);
    if (!rec || !argb || width <= 0 || height <= 0 || width > 16384 || height > 16384) return false;
    State& s = state();
    setWindowPos(hwnd, HWND_TOP, position.x, position.y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
    // Looked up again, as the pointer from before setWindowPos may be stale.
    rec = record(hwnd);
    if (!rec || !ensureBuffer(*rec)) return false;
    // Wraps the caller's pixels without copying them, so they must stay valid until the surface is
    // destroyed. The stride means rows follow each other without gaps. The cast only satisfies
    // cairo's signature: the surface is used as a source and never drawn on.
    cairo_surface_t* source =
        cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(const_cast<uint32*>(argb)),
                                            CAIRO_FORMAT_ARGB32, width, height, width * 4);
    cairo_t* cr = cairo_create(rec->surface);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_surface(cr, source, 0, 0);
    cairo_paint_with_alpha(cr, alpha / 255.0);
    cairo_destroy(cr);
    cairo_surface_destroy(source);
    cairo_surface_flush(rec->surface);

    // By convention a compositing manager owns the selection named after its screen, _NET_WM_CM_S0
    // for screen 0.
    const std::string manager = "_NET_WM_CM_S" + std::to_string(s.screen);
    const bool composited =
        XGetSelectionOwner(s.display, XInternAtom(s.display, manager.c_str(), False)) != 0;
    if (!composited) {
        // No one blends: show the pixels that are at least half opaque, drop the rest.
        std::vector<XRectangle> runs;
        for (int32 y = 0; y < height; ++y) {
            int32 start = -1;
            // Goes one step past the last pixel, where shown is false, to close a run that reaches
            // the right edge. In a row 4 wide with pixels 2 and 3 shown, the run starts at 2 and
            // is stored at x = 4 with width 2.
            for (int32 x = 0; x <= width; ++x) {
                // The pixel's own alpha is scaled by the window's: 200 at alpha 200 gives 156 and
                // is shown, 160 gives 125 and is dropped.
                const bool shown =
                    x < width && ((argb[static_cast<size_t>(y) * width + x] >> 24) * alpha) / 255 >= 128;
                if (shown && start < 0) start = x;
                if (!shown && start >= 0) {
                    runs.push_back({static_cast<short>(start), static_cast<short>(y),
                                    static_cast<unsigned short>(x - start), 1});
                    start = -1;
                }
            }
        }
        // The loops emit runs row by row and left to right, each one pixel high, which is the
        // order YXBanded promises to the server.
        XShapeCombineRectangles(s.display, hwnd, ShapeBounding, 0, 0, runs.data(),
                                static_cast<int>(runs.size()), ShapeSet, YXBanded);
    }
    XCopyArea(s.display, rec->buffer, hwnd, rec->gc, 0, 0, static_cast<unsigned>(width),
              static_cast<unsigned>(height), 0, rec->strip);
    // The window's content is complete now, so pending invalid areas are dropped and no paint is
    // due.
    validate(hwnd, nullptr);
    return true;
}

} // namespace plat
