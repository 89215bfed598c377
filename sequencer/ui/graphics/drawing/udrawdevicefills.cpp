// The bitmap fills of `UDrawDevice`: repeated, tiled, three-part, nine-part, pattern and fitted
// fills, all made of drawBitmap and drawBitmapAt calls so that they work on every device.
#include "sequencer/ui/graphics/drawing/udrawdevice.h"

#include "sequencer/base/values/upoint.h"
#include "sequencer/ui/graphics/bitmaps/ubitmap.h"

#include <algorithm>

namespace {

// Strict overlap: touching edges do not meet.
bool fillMeets(const FRect& a, const FRect& b) {
    // An edge shared by both rectangles counts as apart, so a destination ending at x = 10 is
    // skipped when the clip starts at 10. Emptiness is not tested here: a zero-width rectangle
    // lying inside the other still meets it, which is why callers check isEmpty themselves.
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// The rounding toward minus infinity of a / b (b > 0).
int32 floorDiv(int32 a, int32 b) {
    // C++ division truncates toward zero, so a negative a with a remainder needs one less: -5 / 16
    // gives 0 with remainder -5 and becomes -1, while -16 / 16 is exact and stays -1.
    int32 q = a / b;
    return (a % b != 0 && a < 0) ? q - 1 : q;
}

// start moved forward by whole steps toward limit (when it lies before it).
int32 skipWholeSteps(int32 start, int32 limit, int32 step) {
    if (start >= limit) return start;
    // The result never passes limit and stays less than one step before it, so the copy that
    // covers limit is kept. With start 0, limit 25 and step 10 the distance is 25, the remainder
    // 5, and the result 20. Callers must rule out a step of 0 first, since the remainder divides
    // by it.
    int32 distance = limit - start;
    return start + distance - distance % step;
}

void drawPiece(UDrawDevice& device, UBitmap* bitmap, const FRect& source, const FRect& destination,
               int16 mode = 0) {
    // Source is in the bitmap's coordinates and destination in the view's. Equal sizes copy pixels
    // one to one, and the helpers rely on this by cutting both rectangles by the same amount.
    device.drawBitmap(bitmap, URect(source), URect(destination), mode);
}

// A fixed part (an end or a corner), skipped when it is empty or lies outside clip.
void drawFixedPart(UDrawDevice& device, UBitmap* bitmap, const FRect& source, const FRect& destination,
                   const FRect& clip) {
    // A margin of 0 gives an empty source, so a fill without that margin issues no call for it.
    if (!source.isEmpty() && fillMeets(destination, clip)) drawPiece(device, bitmap, source, destination);
}

// Lays copies step long from start up to end along one axis, as the repeated fills do: the first
// copy moved forward by whole steps toward clipStart, whole copies while one fits before end and
// starts no later than clipEnd (those ending before clipStart skipped), then the last copy cut
// at end. draw(position, length) draws one copy.
template <typename Draw>
void repeatAlong(int32 start, int32 end, int32 step, int32 clipStart, int32 clipEnd, const Draw& draw) {
    // Moving by whole steps keeps the copies on the grid that begins at start, so the pattern does
    // not shift with the clip. For start 0, end 35, step 10 and clipStart 12, at becomes 10; whole
    // copies go to 10 and 20, and the last is draw(30, 5).
    int32 at = skipWholeSteps(start, clipStart, step);
    for (; at <= end - step && at <= clipEnd; at += step)
        if (at + step >= clipStart) draw(at, step);
    // The loop leaves at beyond end - step or beyond clipEnd. In the first case less than one step
    // remains, and nothing at all when the length is an exact multiple; in the second this test
    // also stops the cut copy.
    if (at < end && at <= clipEnd) draw(at, end - at);
}

// Fills area with copies of cell (a part of the bitmap), the grid starting at area's top-left
// corner, copies before clip skipped in whole steps and the last ones cut at area's far edges.
void repeatCell(UDrawDevice& device, UBitmap* bitmap, const FRect& cell, const FRect& area, const FRect& clip,
                int16 mode = 0) {
    const int32 cw = cell.getWidth(), ch = cell.getHeight();
    // An empty cell must leave here: a width or height of 0 would divide by zero in skipWholeSteps
    // and would never advance the loops. Nine-part fills reach this when their margins use up the
    // whole bitmap.
    if (cw <= 0 || ch <= 0 || area.isEmpty()) return;
    // All rows share the same first column, so it is worked out once. With area.left 0, a cell 20
    // wide and clip.left 25, columns start at 20; if area.right is 50, the next one at 40 is cut
    // to 10.
    const int32 x0 = skipWholeSteps(area.left, clip.left, cw);
    for (int32 y = skipWholeSteps(area.top, clip.top, ch); y < area.bottom && y < clip.bottom; y += ch) {
        const int32 h = std::min(ch, area.bottom - y);
        for (int32 x = x0; x < area.right && x < clip.right; x += cw) {
            const int32 w = std::min(cw, area.right - x);
            // The source is shortened together with the destination, so a copy at the far edge
            // shows the cell's left or top part unscaled instead of being squeezed.
            drawPiece(device, bitmap, FRect(cell.left, cell.top, cell.left + w, cell.top + h),
                      FRect(x, y, x + w, y + h), mode);
        }
    }
}

// The margins of a nine-part fill fitted to the destination: while the two margins of an axis
// exceed its extent, the first and then the second is lowered by 1 (a margin at 0 stays).
struct NinePartLayout {
    NinePartLayout(const FRect& bitmapRect, const FRect& destinationRect, const FRect& clipRect,
                   const FRect& margins)
        : source(bitmapRect), destination(destinationRect), clip(clipRect), left(margins.left),
          top(margins.top), right(margins.right), bottom(margins.bottom) {
        // Fitting has to come before draw, which uses the same four margins for source and
        // destination. Lowered margins therefore trim the corners on their inner side: the
        // outermost bitmap pixels stay, still at their own size.
        fit(left, right, destination.getWidth());
        fit(top, bottom, destination.getHeight());
    }

    static void fit(int32& first, int32& second, int32 extent) {
        // The second condition ends the loop once both margins are 0, which a negative extent
        // would otherwise never allow. Margins 10 and 4 in an extent of 8 go through 9/3 and 8/2
        // to 7/1.
        while (first + second > extent && (first > 0 || second > 0)) {
            if (first > 0) --first;
            // Checked between the two steps so that second is not lowered once first has made
            // enough room: 3 and 3 in an extent of 5 end as 2 and 3, not 2 and 2.
            if (first + second <= extent) break;
            if (second > 0) --second;
        }
    }

    // Nine pieces (eight without centre): top-left, top, top-right, right, bottom-right, bottom,
    // bottom-left, left, centre. Corners keep their size; edges and centre scale.
    void draw(UDrawDevice& device, UBitmap* bitmap, bool withCentre) const {
        const FRect& s = source;
        const FRect& d = destination;
        // Each row pairs a source with its destination. With a 30 x 30 bitmap, margins of 10 and a
        // destination 100 wide, the top edge takes source x 10 to 20 and stretches it over 10 to
        // 90, while its height stays 10. The centre must remain the last row, because draw leaves
        // it out by stopping at eight.
        const FRect pieces[9][2] = {
            {{s.left, s.top, s.left + left, s.top + top}, {d.left, d.top, d.left + left, d.top + top}},
            {{s.left + left, s.top, s.right - right, s.top + top},
             {d.left + left, d.top, d.right - right, d.top + top}},
            {{s.right - right, s.top, s.right, s.top + top}, {d.right - right, d.top, d.right, d.top + top}},
            {{s.right - right, s.top + top, s.right, s.bottom - bottom},
             {d.right - right, d.top + top, d.right, d.bottom - bottom}},
            {{s.right - right, s.bottom - bottom, s.right, s.bottom},
             {d.right - right, d.bottom - bottom, d.right, d.bottom}},
            {{s.left + left, s.bottom - bottom, s.right - right, s.bottom},
             {d.left + left, d.bottom - bottom, d.right - right, d.bottom}},
            {{s.left, s.bottom - bottom, s.left + left, s.bottom},
             {d.left, d.bottom - bottom, d.left + left, d.bottom}},
            {{s.left, s.top + top, s.left + left, s.bottom - bottom},
             {d.left, d.top + top, d.left + left, d.bottom - bottom}},
            {{s.left + left, s.top + top, s.right - right, s.bottom - bottom},
             {d.left + left, d.top + top, d.right - right, d.bottom - bottom}},
        };
        for (int32 i = 0; i < (withCentre ? 9 : 8); ++i) {
            const FRect& from = pieces[i][0];
            const FRect& to = pieces[i][1];
            // Either side can be empty alone: the destination when the margins fill the target
            // rectangle, the source when they fill the bitmap and leave no middle to stretch.
            if (to.isEmpty() || from.isEmpty() || !fillMeets(to, clip)) continue;
            drawPiece(device, bitmap, from, to);
        }
    }

    FRect source;
    FRect destination;
    FRect clip;
    // From here on the margins as lowered by fit, not necessarily those the caller passed.
    int32 left;
    int32 top;
    int32 right;
    int32 bottom;
};

} // namespace

void UDrawDevice::drawBitmapFilled(UBitmap* bitmap, int32 mode, const URect& rect, const URect& clip,
                                   const URect& margins) {
    switch (mode) {
    case 0:
        return drawBitmapRepeatH(bitmap, rect, clip, margins);
    case 1:
        return drawBitmapRepeatV(bitmap, rect, clip, margins);
    case 2:
        return drawBitmapMarginsH(bitmap, rect, clip, margins);
    case 3:
        // Passing the height gives the same result as the default of -1. The null test is needed
        // because the argument is evaluated before drawBitmapMarginsV makes its own check.
        return drawBitmapMarginsV(bitmap, rect, clip, margins, bitmap ? bitmap->getHeight() : 0);
    case 4:
        return drawBitmapTiled(bitmap, rect, clip, margins);
    case 5:
        return drawBitmapTiledMargins(bitmap, rect, clip, margins);
    case 6:
        return drawBitmapTiledBorder(bitmap, rect, clip, margins);
    case 9:
        return drawBitmapStretchedMargins(bitmap, rect, clip, margins);
    case 10:
        return drawBitmapStretchedBorder(bitmap, rect, clip, margins);
    default:
        return;
    }
}

void UDrawDevice::drawBitmapRepeatH(UBitmap* bitmap, const URect& area, const URect& clipArea, const URect&) {
    // A null bitmap counts as width 0, so one test covers both cases and keeps a zero step out of
    // repeatAlong.
    const int32 w = bitmap ? bitmap->getWidth() : 0;
    if (w <= 0) return;
    const FRect& r = area.rect;
    const FRect& c = clipArea.rect;
    // The source is as tall as the area, not as the bitmap, so nothing is scaled vertically and a
    // lower area shows the bitmap's top rows. drawBitmapTiled depends on this for its last, cut
    // row.
    const int32 h = r.getHeight();
    repeatAlong(r.left, r.right, w, c.left, c.right, [&](int32 x, int32 n) {
        drawPiece(*this, bitmap, FRect(0, 0, n, h), FRect(x, r.top, x + n, r.bottom));
    });
}

void UDrawDevice::drawBitmapRepeatV(UBitmap* bitmap, const URect& area, const URect& clipArea, const URect&) {
    const int32 h = bitmap ? bitmap->getHeight() : 0;
    if (h <= 0) return;
    const FRect& r = area.rect;
    const FRect& c = clipArea.rect;
    // The source takes the area's width, so a narrower area shows the bitmap's left columns
    // unscaled.
    const int32 w = r.getWidth();
    repeatAlong(r.top, r.bottom, h, c.top, c.bottom, [&](int32 y, int32 n) {
        drawPiece(*this, bitmap, FRect(0, 0, w, n), FRect(r.left, y, r.right, y + n));
    });
}

void UDrawDevice::drawBitmapMarginsH(UBitmap* bitmap, const URect& area, const URect& clipArea,
                                     const URect& margins) {
    if (!bitmap) return;
    const int32 bw = bitmap->getWidth(), bh = bitmap->getHeight();
    if (bw <= 0 || bh <= 0) return;
    const FRect& r = area.rect;
    const FRect& c = clipArea.rect;
    const int32 left = margins.rect.left, right = margins.rect.right;
    // What lies between the fixed parts is the repeated step. A bitmap 30 wide with margins 8 and
    // 8 leaves 14; over an area from 0 to 60 the middle runs from 8 to 52, with copies at 8, 22
    // and 36 and a last one of 2 at 50.
    const int32 middle = bw - left - right;
    int32 y = r.top;
    // Only rectangles taller than the bitmap get here: the one row moves toward the clip.
    if (c.top - y > margins.rect.top + bh) y = skipWholeSteps(y, c.top, bh);
    drawFixedPart(*this, bitmap, FRect(0, 0, left, bh), FRect(r.left, y, r.left + left, y + bh), c);
    // Margins that take up the bitmap's whole width leave no step to repeat, and repeatAlong needs
    // a positive one. The two end parts are still drawn.
    if (middle > 0)
        repeatAlong(r.left + left, r.right - right, middle, c.left, c.right, [&](int32 x, int32 n) {
            drawPiece(*this, bitmap, FRect(left, 0, left + n, bh), FRect(x, y, x + n, y + bh));
        });
    // Margins are not fitted to the area here. In an area narrower than both together the middle
    // draws nothing and this part, drawn last, covers the overlap.
    drawFixedPart(*this, bitmap, FRect(bw - right, 0, bw, bh), FRect(r.right - right, y, r.right, y + bh), c);
}

void UDrawDevice::drawBitmapMarginsV(UBitmap* bitmap, const URect& area, const URect& clipArea,
                                     const URect& margins, int32 partHeight) {
    if (!bitmap) return;
    const int32 bw = bitmap->getWidth();
    // With a partHeight given, only the bitmap's top strip of that height is used, and the bottom
    // margin is measured from the strip's lower edge.
    const int32 bh = partHeight < 0 ? bitmap->getHeight() : partHeight;
    if (bw <= 0 || bh <= 0) return;
    const FRect& r = area.rect;
    const FRect& c = clipArea.rect;
    const int32 top = margins.rect.top, bottom = margins.rect.bottom;
    const int32 middle = bh - top - bottom;
    int32 x = r.left;
    // The single column moves right by whole bitmap widths: with r.left 0, a left margin of 0, bw
    // 20 and c.left 50 it lands at 40.
    if (c.left - x > margins.rect.left + bw) x = skipWholeSteps(x, c.left, bw);
    drawFixedPart(*this, bitmap, FRect(0, 0, bw, top), FRect(x, r.top, x + bw, r.top + top), c);
    if (middle > 0)
        repeatAlong(r.top + top, r.bottom - bottom, middle, c.top, c.bottom, [&](int32 y, int32 n) {
            drawPiece(*this, bitmap, FRect(0, top, bw, top + n), FRect(x, y, x + bw, y + n));
        });
    drawFixedPart(*this, bitmap, FRect(0, bh - bottom, bw, bh), FRect(x, r.bottom - bottom, x + bw, r.bottom),
                  c);
}

void UDrawDevice::drawBitmapTiled(UBitmap* bitmap, const URect& area, const URect& clipArea,
                                  const URect& margins) {
    const int32 h = bitmap ? bitmap->getHeight() : 0;
    if (h <= 0) return;
    // Only the part common to area and clip is tiled. Because the grid begins at its corner,
    // another clip over the same area can shift the pattern; drawBitmapFrameTiled keeps its grid
    // at the area's corner instead.
    FRect cut(std::max(area.rect.left, clipArea.rect.left), std::max(area.rect.top, clipArea.rect.top),
              std::min(area.rect.right, clipArea.rect.right),
              std::min(area.rect.bottom, clipArea.rect.bottom));
    if (cut.isEmpty()) return;
    // The grid starts at the cut corner.
    for (int32 y = cut.top; y < cut.bottom; y += h) {
        // A row must not exceed the bitmap's height, since drawBitmapRepeatH takes the row's
        // height as its source height. A cut from 0 to 25 with h = 10 gives rows of 10, 10 and 5.
        const FRect row(cut.left, y, cut.right, std::min(y + h, cut.bottom));
        if (fillMeets(row, clipArea.rect)) drawBitmapRepeatH(bitmap, URect(row), clipArea, margins);
    }
}

void UDrawDevice::drawBitmapFrameTiled(UBitmap* bitmap, const URect& frame, const URect& area,
                                       const URect& clipArea, int16 mode) {
    if (!bitmap) return;
    repeatCell(*this, bitmap, frame.rect, area.rect, clipArea.rect, mode);
}

namespace {

void drawNinePartsRepeated(UDrawDevice& device, UBitmap* bitmap, const FRect& r, const FRect& clip,
                           const FRect& m, bool withCentre) {
    if (!bitmap) return;
    const int32 bw = bitmap->getWidth(), bh = bitmap->getHeight();
    if (bw <= 0 || bh <= 0) return;
    // The destination takes its size from the source, so corners are never scaled. The margins are
    // used as passed, without the fitting that the stretched fills do.
    auto corner = [&](const FRect& source, int32 x, int32 y) {
        drawFixedPart(device, bitmap, source, FRect(x, y, x + source.getWidth(), y + source.getHeight()),
                      clip);
    };
    corner(FRect(0, 0, m.left, m.top), r.left, r.top);
    corner(FRect(bw - m.right, 0, bw, m.top), r.right - m.right, r.top);
    corner(FRect(bw - m.right, bh - m.bottom, bw, bh), r.right - m.right, r.bottom - m.bottom);
    corner(FRect(0, bh - m.bottom, m.left, bh), r.left, r.bottom - m.bottom);
    // The inner edges bound the four sides and the centre. When the margins exceed the rectangle,
    // these cross over and the repeated parts concerned draw nothing, leaving the corners.
    const int32 innerLeft = r.left + m.left, innerRight = r.right - m.right;
    const int32 innerTop = r.top + m.top, innerBottom = r.bottom - m.bottom;
    // Each repeated part has its own grid, starting at that part's top-left corner. With bw 30,
    // side margins of 10 and a rectangle from 0 to 100, the top edge lays its 10-wide cell eight
    // times between 10 and 90.
    repeatCell(device, bitmap, FRect(m.left, 0, bw - m.right, m.top),
               FRect(innerLeft, r.top, innerRight, innerTop), clip);
    repeatCell(device, bitmap, FRect(bw - m.right, m.top, bw, bh - m.bottom),
               FRect(innerRight, innerTop, r.right, innerBottom), clip);
    repeatCell(device, bitmap, FRect(m.left, bh - m.bottom, bw - m.right, bh),
               FRect(innerLeft, innerBottom, innerRight, r.bottom), clip);
    repeatCell(device, bitmap, FRect(0, m.top, m.left, bh - m.bottom),
               FRect(r.left, innerTop, innerLeft, innerBottom), clip);
    if (withCentre)
        repeatCell(device, bitmap, FRect(m.left, m.top, bw - m.right, bh - m.bottom),
                   FRect(innerLeft, innerTop, innerRight, innerBottom), clip);
}

void drawNinePartsStretched(UDrawDevice& device, UBitmap* bitmap, const FRect& r, const FRect& clip,
                            const FRect& m, bool withCentre) {
    if (!bitmap || bitmap->getWidth() <= 0 || bitmap->getHeight() <= 0) return;
    // The layout copies the margins and lowers its copies if needed, so m is unchanged for the
    // caller.
    NinePartLayout layout(FRect(0, 0, bitmap->getWidth(), bitmap->getHeight()), r, clip, m);
    layout.draw(device, bitmap, withCentre);
}

} // namespace

void UDrawDevice::drawBitmapTiledMargins(UBitmap* bitmap, const URect& area, const URect& clipArea,
                                         const URect& margins) {
    drawNinePartsRepeated(*this, bitmap, area.rect, clipArea.rect, margins.rect, true);
}

void UDrawDevice::drawBitmapTiledBorder(UBitmap* bitmap, const URect& area, const URect& clipArea,
                                        const URect& margins) {
    // Without the centre nothing is drawn inside the margins, and what the device already shows
    // there remains.
    drawNinePartsRepeated(*this, bitmap, area.rect, clipArea.rect, margins.rect, false);
}

void UDrawDevice::drawBitmapStretchedMargins(UBitmap* bitmap, const URect& area, const URect& clipArea,
                                             const URect& margins) {
    drawNinePartsStretched(*this, bitmap, area.rect, clipArea.rect, margins.rect, true);
}

void UDrawDevice::drawBitmapStretchedBorder(UBitmap* bitmap, const URect& area, const URect& clipArea,
                                            const URect& margins) {
    drawNinePartsStretched(*this, bitmap, area.rect, clipArea.rect, margins.rect, false);
}

void UDrawDevice::drawBitmapPattern(UBitmap* bitmap, const URect& area, const UPoint& origin) {
    if (!bitmap) return;
    const int32 w = bitmap->getWidth(), h = bitmap->getHeight();
    if (w <= 0 || h <= 0) return;
    // Adding origin turns view coordinates into pattern coordinates, where copies start at
    // multiples of w and h. A copy thus begins at -origin in the view: raising origin.x moves the
    // pattern left.
    FRect shifted = area.rect;
    shifted.left += origin.x;
    shifted.right += origin.x;
    shifted.top += origin.y;
    shifted.bottom += origin.y;
    if (shifted.isEmpty()) return;
    // Floor division keeps the grid continuous across 0 for shifted coordinates below zero.
    const int32 gridLeft = floorDiv(shifted.left, w) * w;
    // Starts at the copy containing the top edge: a shifted.top of -5 with h = 16 begins at -16,
    // where truncating division would begin at 0 and leave five rows unpainted.
    for (int32 cy = floorDiv(shifted.top, h) * h; cy < shifted.bottom; cy += h) {
        for (int32 cx = gridLeft; cx < shifted.right; cx += w) {
            const FRect part(std::max(cx, shifted.left), std::max(cy, shifted.top),
                             std::min(cx + w, shifted.right), std::min(cy + h, shifted.bottom));
            if (part.isEmpty()) continue;
            // The source is measured from the copy's own corner and the destination is moved back
            // by origin. With w 16, origin.x 5 and an area from 0 to 40, the first piece takes
            // source 5 to 16 to view 0 to 11, and the next starts at 11.
            drawPiece(*this, bitmap, FRect(part.left - cx, part.top - cy, part.right - cx, part.bottom - cy),
                      FRect(part.left - origin.x, part.top - origin.y, part.right - origin.x,
                            part.bottom - origin.y));
        }
    }
}

void UDrawDevice::drawBitmapFitted(UBitmap* bitmap, const URect& area, bool alwaysScale) {
    if (!bitmap) return;
    const int32 bw = bitmap->getWidth(), bh = bitmap->getHeight();
    // An empty bitmap has no aspect ratio to keep (and would divide by zero).
    if (bw <= 0 || bh <= 0) return;
    const FRect& r = area.rect;
    const int32 rw = r.getWidth(), rh = r.getHeight();
    if (!alwaysScale && bw <= rw && bh <= rh) {
        // Integer halving puts an odd leftover pixel on the right or bottom: 3 spare columns
        // become 1 on the left and 2 on the right.
        drawBitmapAt(bitmap, UPoint(r.left + (rw - bw) / 2, r.top + (rh - bh) / 2), 0);
        return;
    }
    int32 w = rw;
    // Full width is tried first. The product is formed in 64 bits because two int32 values can
    // overflow it. A 200 x 100 bitmap in a 100 x 80 rectangle gets h = 50 and fits.
    int32 h = int32(int64(rw) * bh / bw);
    // Too tall at full width, so the height decides: a 100 x 200 bitmap in 100 x 80 first gives h
    // = 200, then h = 80 and w = 40. The width cannot exceed rw here, so no second check is
    // needed.
    if (h > rh) {
        h = rh;
        w = int32(int64(rh) * bw / bh);
    }
    const int32 x = r.left + (rw - w) / 2, y = r.top + (rh - h) / 2;
    drawBitmap(bitmap, URect(FRect(0, 0, bw, bh)), URect(FRect(x, y, x + w, y + h)), 0);
}
