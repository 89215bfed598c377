/*
 * Makes X cursors from stock ids, mask planes, ARGB pixels or cursor file bytes, and shows the
 * chosen one. File bytes are decoded and go through cursorFromImage, which tries an ARGB cursor
 * first and falls back to two-colour masks. Handles are kept in the shared state: stock and file
 * cursors in caches, and those built from pixels or masks also in madeCursors, the list
 * destroyCursor frees from. setCursor and showCursor both end in apply, which picks the current
 * cursor or the blank one.
 */
#include "sequencer/win/plat/desktop.h"

#include "sequencer/win/plat/cursorfile.h"
#include "sequencer/win/plat/x11state.h"

#include <X11/Xutil.h>
#include <X11/cursorfont.h>
#include <X11/extensions/Xrender.h>

#include <algorithm>

namespace plat {

using namespace x11;

namespace {

unsigned int fontShapeOf(uint32 id) {
    switch (id) {
    case IDC_ARROW:
        return XC_left_ptr;
    case IDC_IBEAM:
        return XC_xterm;
    case IDC_WAIT:
        return XC_watch;
    case IDC_CROSS:
        return XC_crosshair;
    case IDC_UPARROW:
        return XC_sb_up_arrow;
    case IDC_SIZENWSE:
        return XC_bottom_right_corner;
    case IDC_SIZENESW:
        return XC_bottom_left_corner;
    case IDC_SIZEWE:
        return XC_sb_h_double_arrow;
    case IDC_SIZENS:
        return XC_sb_v_double_arrow;
    case IDC_SIZEALL:
        return XC_fleur;
    case IDC_NO:
        return XC_X_cursor;
    case IDC_HAND:
        return XC_hand2;
    case IDC_APPSTARTING:
        return XC_watch;
    case IDC_HELP:
        return XC_question_arrow;
    default:
        // One past the last glyph of the cursor font, so stockCursor can tell an unknown id with a
        // single comparison and answers 0.
        return XC_num_glyphs; // none
    }
}

// Puts the cursor on the window under the mouse, or on the pointer grab of the capture.
void apply(uint32 cursor) {
    State& s = state();
    if (!s.display) return;
    // A negative show count replaces the cursor on screen only. The requested one stays in
    // s.cursor, so showCursor can bring it back later.
    const uint32 shown = s.cursorCount < 0 ? s.blankCursor : cursor;
    if (s.capture) {
        // During an active grab the grab's own cursor may be the one displayed, so it is changed
        // too. The call also replaces the grab's event mask, hence the button and motion bits have
        // to be given again.
        XChangeActivePointerGrab(s.display, ButtonPressMask | ButtonReleaseMask | PointerMotionMask, shown,
                                 CurrentTime);
    }
    // The window is looked up first because defining a cursor on a window that is gone raises an X
    // error. Cursor 0 is None to X: the window then shows its parent's cursor.
    if (s.mouseWindow && record(s.mouseWindow)) XDefineCursor(s.display, s.mouseWindow, shown);
}

} // namespace

// Translates each AND/XOR bit pair into X mask and source bits. AND 0 is opaque, white or black by
// the XOR bit; AND 1 with XOR 0 is transparent. AND 1 with XOR 1 inverts the screen on Windows and
// becomes opaque black here. Bad sizes or null planes give empty bitmaps, which cursorFromMasks
// takes as failure.
CursorBitmaps cursorBitmapsFromMasks(int32 width, int32 height, const uint8* andPlane,
                                     const uint8* xorPlane) {
    CursorBitmaps bitmaps;
    if (width <= 0 || height <= 0 || width > 256 || height > 256 || !andPlane || !xorPlane) return bitmaps;
    // Windows pads mask rows to 16 bits, X bitmap data to 8: a width of 20 takes 4 bytes per row
    // in the input and 3 in the output.
    const size_t windowsRow = ((static_cast<size_t>(width) + 15) / 16) * 2;
    const size_t xRow = (static_cast<size_t>(width) + 7) / 8;
    bitmaps.source.assign(xRow * height, 0);
    bitmaps.mask.assign(xRow * height, 0);
    for (int32 y = 0; y < height; ++y) {
        for (int32 x = 0; x < width; ++x) {
            const size_t at = y * windowsRow + x / 8;
            const uint8 bit = static_cast<uint8>(0x80 >> (x % 8));
            const bool transparent = (andPlane[at] & bit) != 0;
            const bool white = (xorPlane[at] & bit) != 0;
            const size_t to = y * xRow + x / 8;
            // The leftmost pixel is the lowest bit in X bitmap data but the highest in Windows
            // planes: x = 0 is read with 0x80 and written with 0x01.
            const uint8 xBit = static_cast<uint8>(1u << (x % 8));
            if (!transparent || white) bitmaps.mask[to] |= xBit;
            if (white && !transparent) bitmaps.source[to] |= xBit;
        }
    }
    return bitmaps;
}

// Each id is created once and then shared by all callers. These handles are not entered in
// madeCursors, so destroyCursor leaves them alone.
HCursor stockCursor(uint32 id) {
    State& s = state();
    if (!s.display) return 0;
    auto it = s.stockCursors.find(id);
    if (it != s.stockCursors.end()) return it->second;
    const unsigned int shape = fontShapeOf(id);
    if (shape >= XC_num_glyphs) return 0;
    const uint32 cursor = static_cast<uint32>(XCreateFontCursor(s.display, shape));
    s.stockCursors.emplace(id, cursor);
    return cursor;
}

HCursor cursorFromMasks(int32 hotX, int32 hotY, int32 width, int32 height, const uint8* andPlane,
                        const uint8* xorPlane) {
    State& s = state();
    if (!s.display) return 0;
    const CursorBitmaps bitmaps = cursorBitmapsFromMasks(width, height, andPlane, xorPlane);
    if (bitmaps.mask.empty()) return 0;
    Pixmap source =
        XCreateBitmapFromData(s.display, s.root, reinterpret_cast<const char*>(bitmaps.source.data()),
                              static_cast<unsigned>(width), static_cast<unsigned>(height));
    Pixmap mask = XCreateBitmapFromData(s.display, s.root, reinterpret_cast<const char*>(bitmaps.mask.data()),
                                        static_cast<unsigned>(width), static_cast<unsigned>(height));
    XColor white{}, black{};
    white.red = white.green = white.blue = 0xFFFF;
    white.flags = black.flags = DoRed | DoGreen | DoBlue;
    // Set source bits take the first colour, so white comes before black to match
    // cursorBitmapsFromMasks. The hot spot is clamped because X refuses one outside the bitmap: 40
    // in a 32 pixel wide cursor becomes 31.
    const uint32 cursor = static_cast<uint32>(XCreatePixmapCursor(
        s.display, source, mask, &white, &black, static_cast<unsigned>(std::clamp(hotX, 0, width - 1)),
        static_cast<unsigned>(std::clamp(hotY, 0, height - 1))));
    // The pixmaps may be freed at once; the cursor does not need them after its creation.
    XFreePixmap(s.display, source);
    XFreePixmap(s.display, mask);
    if (cursor) s.madeCursors.push_back(cursor);
    return cursor;
}

// Takes pixels already multiplied by their alpha, as Render expects. Answers 0 without the Render
// extension or its ARGB32 format, which sends cursorFromImage to the mask version.
HCursor cursorFromArgb(int32 hotX, int32 hotY, int32 width, int32 height, const uint32* argb) {
    State& s = state();
    if (!s.display || !argb || width <= 0 || height <= 0 || width > 256 || height > 256) return 0;
    int eventBase = 0, errorBase = 0;
    if (!XRenderQueryExtension(s.display, &eventBase, &errorBase)) return 0;
    XRenderPictFormat* format = XRenderFindStandardFormat(s.display, PictStandardARGB32);
    if (!format) return 0;
    // The image wraps the caller's pixels without copying them. The const cast is only for the
    // signature, as XPutImage just reads them.
    XImage* image =
        XCreateImage(s.display, nullptr, 32, ZPixmap, 0, reinterpret_cast<char*>(const_cast<uint32*>(argb)),
                     static_cast<unsigned>(width), static_cast<unsigned>(height), 32, width * 4);
    if (!image) return 0;
    Pixmap pixmap =
        XCreatePixmap(s.display, s.root, static_cast<unsigned>(width), static_cast<unsigned>(height), 32);
    GC gc = XCreateGC(s.display, pixmap, 0, nullptr);
    XPutImage(s.display, pixmap, gc, image, 0, 0, 0, 0, static_cast<unsigned>(width),
              static_cast<unsigned>(height));
    image->data = nullptr; // the pixels belong to the caller
    XDestroyImage(image);
    XFreeGC(s.display, gc);
    Picture picture = XRenderCreatePicture(s.display, pixmap, format, 0, nullptr);
    const uint32 cursor = static_cast<uint32>(
        XRenderCreateCursor(s.display, picture, static_cast<unsigned>(std::clamp(hotX, 0, width - 1)),
                            static_cast<unsigned>(std::clamp(hotY, 0, height - 1))));
    XRenderFreePicture(s.display, picture);
    XFreePixmap(s.display, pixmap);
    if (cursor) s.madeCursors.push_back(cursor);
    return cursor;
}

HCursor cursorFromImage(const CursorImage& image) {
    // Both ways below read width times height pixels through a bare pointer or index, so a vector
    // of another size is refused here.
    if (image.width <= 0 || image.height <= 0 ||
        image.argb.size() != static_cast<size_t>(image.width) * static_cast<size_t>(image.height))
        return 0;
    HCursor cursor = cursorFromArgb(image.hotX, image.hotY, image.width, image.height, image.argb.data());
    if (!cursor) {
        std::vector<uint8> andPlane, xorPlane;
        cursorPlanesFromArgb(image, andPlane, xorPlane);
        cursor = cursorFromMasks(image.hotX, image.hotY, image.width, image.height, andPlane.data(),
                                 xorPlane.data());
    }
    return cursor;
}

void destroyCursor(HCursor cursor) {
    State& s = state();
    if (!s.display || !cursor) return;
    // File cursors are in madeCursors as well, since cursorFromImage builds them. This test must
    // therefore come first, or the cache would keep a freed handle.
    for (const auto& [data, known] : s.fileCursors)
        if (known == cursor) return;
    auto made = std::find(s.madeCursors.begin(), s.madeCursors.end(), cursor);
    if (made == s.madeCursors.end()) return;
    s.madeCursors.erase(made);
    // Has to happen before the free, so that the state and the window under the mouse let go of
    // the handle first.
    if (s.cursor == cursor) setCursor(0);
    XFreeCursor(s.display, cursor);
}

HCursor cursorFromFile(const uint8* data, size_t size) {
    State& s = state();
    if (!s.display || !data) return 0;
    // The cache goes by the address of the bytes, not their content, so the data must stay in
    // place and unchanged while its cursor is in use. A failed decode is not remembered and is
    // tried again on the next call.
    auto known = s.fileCursors.find(data);
    if (known != s.fileCursors.end()) return known->second;
    CursorImage image;
    if (!decodeCursorFile(data, size, image)) return 0;
    const HCursor cursor = cursorFromImage(image);
    // Kept for the same bytes: destroyCursor leaves it alone.
    if (cursor) s.fileCursors.emplace(data, cursor);
    return cursor;
}

HCursor setCursor(HCursor cursor) {
    State& s = state();
    const HCursor old = s.cursor;
    s.cursor = cursor;
    apply(cursor);
    return old;
}

int32 showCursor(bool show) {
    State& s = state();
    // Calls nest as on Windows: two hides from 0 give -2, and two shows are needed before the
    // cursor is visible again.
    s.cursorCount += show ? 1 : -1;
    if (s.display && !s.blankCursor) {
        static const char empty[1] = {0};
        // One clear bit serves as both source and mask, so no pixel is drawn. The cursor is made
        // once and has to exist before apply can use it.
        Pixmap blank = XCreateBitmapFromData(s.display, s.root, empty, 1, 1);
        XColor black{};
        s.blankCursor =
            static_cast<uint32>(XCreatePixmapCursor(s.display, blank, blank, &black, &black, 0, 0));
        XFreePixmap(s.display, blank);
    }
    apply(s.cursor);
    return s.cursorCount;
}

} // namespace plat
