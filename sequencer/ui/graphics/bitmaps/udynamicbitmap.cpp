/*
 * Cuts the image into three rows of three pieces and places them with coordinates that draw works
 * out once at its start. Corners go through drawPiece, while edges and the centre go to
 * drawStretched or to a repeat method, as the two style flags decide. The repeat methods get their
 * tile positions from layOutRun and pass each tile to drawTile. Stretched pieces are handed to the
 * device, whereas tiles and corners go to the delegate's own draw. The check for device and
 * delegate at the top of draw has to come first, because drawStretched uses both unchecked.
 */
#include "sequencer/ui/graphics/bitmaps/udynamicbitmap.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/ui/graphics/drawing/udrawdevice.h"

#include <algorithm>

CMOBJECT_REGISTER(UDynamicBitmap, UDelegatedBitmap, 0)

namespace {

// The tiles of a run of copies of [pieceStart, pieceEnd) across [areaStart, areaEnd): the first
// one cut by phase (its remainder with the sign of phase), full copies while they fit, the last
// one cut at areaEnd. tileEnd of a full copy is its start plus the piece's length. each gets
// (from start, from end, to start, to end).
template <typename Each>
void layOutRun(int32 pieceStart, int32 pieceEnd, int32 areaStart, int32 areaEnd, int32 phase, Each each) {
    // A piece 10 to 20 over an area 100 to 125 with phase 3 gives three tiles: 13 to 20 at 100 to
    // 107, 10 to 20 at 107 to 117, and 10 to 18 at 117 to 125.
    const int32 length = pieceEnd - pieceStart;
    // A piece without length would never advance.
    if (length <= 0) return;
    int32 fromStart = pieceStart;
    int32 fromEnd = pieceEnd;
    int32 toStart = areaStart;
    int32 toEnd = areaStart + length;
    if (phase != 0) {
        // A phase of whole lengths starts on a tile border, so the remainder is tested again: 20
        // with length 10 makes no cut tile.
        phase %= length;
        if (phase != 0) {
            fromStart += phase;
            toEnd -= phase;
            each(fromStart, fromEnd, toStart, toEnd);
            fromStart = pieceStart;
            toStart = toEnd;
            toEnd = toStart + length;
        }
    }
    while (areaEnd >= toEnd) {
        each(fromStart, fromEnd, toStart, toEnd);
        toStart += length;
        toEnd += length;
    }
    // Here toEnd lies past the area, so fromEnd shrinks by what sticks out and the tile stays
    // unscaled. When the area ends exactly on a tile border, this is one more call with empty
    // ranges.
    if (areaEnd >= toStart) {
        fromEnd += areaEnd - toEnd;
        toEnd = areaEnd;
        each(fromStart, fromEnd, toStart, toEnd);
    }
}

} // namespace

UDynamicBitmap::UDynamicBitmap(UBitmap* source, int32 styleBits, const URect& centreRect)
    : UDelegatedBitmap(source), centre(centreRect), style(styleBits), repeatH((styleBits & kRepeatH) != 0),
      repeatV((styleBits & kRepeatV) != 0) {
    // draw measures the right column and the bottom row from this size, so the centre rectangle
    // has to be given in the same pixels.
    if (source) size = UPoint(source->getWidth(), source->getHeight());
}

UDynamicBitmap::UDynamicBitmap(const UDynamicBitmap& other)
    : UDelegatedBitmap(other), centre(other.centre), style(other.style), repeatH(other.repeatH),
      repeatV(other.repeatV) {}

void UDynamicBitmap::drawTile(UDrawDevice* device, const FRect& from, const FRect& to, int16 mode) {
    if (delegate) delegate->draw(device, URect(from), URect(to), mode);
}

void UDynamicBitmap::drawPiece(UDrawDevice* device, const FRect& piece, const FRect& source, int32 x, int32 y,
                               int16 mode) {
    FRect overlap;
    // The overlap itself lands on (x, y), not the piece's corner: of a piece 0 to 8 wide with a
    // source starting at 3, the 5 columns from 3 on are drawn at x to x + 5.
    if (!piece.intersection(source, overlap)) return;
    drawTile(device, overlap, FRect(x, y, x + overlap.getWidth(), y + overlap.getHeight()), mode);
}

void UDynamicBitmap::drawStretched(UDrawDevice* device, const FRect& piece, const FRect& destination,
                                   int16 mode) {
    device->drawBitmap(delegate, URect(piece), URect(destination), mode);
}

void UDynamicBitmap::repeatHorizontally(UDrawDevice* device, const FRect& piece, const FRect& area,
                                        int32 phase, bool stretchV, int16 mode) {
    // Without stretching, a tile is as tall as the piece, whatever the area's height.
    const int32 tileBottom = stretchV ? area.bottom : area.top + piece.getHeight();
    layOutRun(piece.left, piece.right, area.left, area.right, phase,
              [&](int32 fromLeft, int32 fromRight, int32 toLeft, int32 toRight) {
                  drawTile(device, FRect(fromLeft, piece.top, fromRight, piece.bottom),
                           FRect(toLeft, area.top, toRight, tileBottom), mode);
              });
}

void UDynamicBitmap::repeatVertically(UDrawDevice* device, const FRect& piece, const FRect& area, int32 phase,
                                      bool stretchH, int16 mode) {
    const int32 tileRight = stretchH ? area.right : area.left + piece.getWidth();
    layOutRun(piece.top, piece.bottom, area.top, area.bottom, phase,
              [&](int32 fromTop, int32 fromBottom, int32 toTop, int32 toBottom) {
                  drawTile(device, FRect(piece.left, fromTop, piece.right, fromBottom),
                           FRect(area.left, toTop, tileRight, toBottom), mode);
              });
}

void UDynamicBitmap::repeatBoth(UDrawDevice* device, const FRect& piece, const FRect& area, int32 phaseX,
                                int32 phaseY, int16 mode) {
    layOutRun(piece.left, piece.right, area.left, area.right, phaseX,
              [&](int32 fromLeft, int32 fromRight, int32 toLeft, int32 toRight) {
                  // The column's cut left and right are passed on as the piece. With stretchH
                  // false, repeatVertically derives the tile width from them again, so a cut
                  // column is not scaled.
                  repeatVertically(device, FRect(fromLeft, piece.top, fromRight, piece.bottom),
                                   FRect(toLeft, area.top, toRight, area.bottom), phaseY, false, mode);
              });
}

bool UDynamicBitmap::draw(UDrawDevice* device, const URect& source, const URect& destination, int16 mode) {
    if (!device || !delegate) return false;
    const FRect& S = source.rect;
    const FRect& D = destination.rect;
    const FRect& C = centre.rect;
    const int32 W = size.x;
    const int32 H = size.y;
    const int32 L = std::max(S.left, C.left);
    const int32 R = std::min(C.right, S.right);
    const int32 T = std::max(S.top, C.top);
    const int32 B = std::min(C.bottom, S.bottom);
    const int32 bottomH = H - B;
    // For a 30 x 30 image with its centre at 10 to 20 both ways, drawn whole into 0, 0, 100, 60,
    // this gives x1 10, x2 90, y1 10, y2 50 and midH 40.
    const int32 x1 = D.left + L;
    const int32 x2 = D.right - (W - R);
    const int32 y1 = D.top + T;
    const int32 y2 = D.bottom - bottomH;
    const int32 midH = (D.bottom - D.top) - C.top - bottomH;
    FRect overlap;

    if (S.top <= C.top) {
        // At a destination height of 15 the same image has midH -5: the top corners keep 5 of
        // their 10 lines and the bottom row, starting at y2 5, fits below them.
        const int32 topBottom = midH < 0 ? C.top + midH : C.top;
        drawPiece(device, FRect(0, 0, C.left, topBottom), S, D.left, D.top, mode);
        const FRect edge(C.left, 0, C.right, topBottom);
        if (edge.intersection(S, overlap) && overlap.getWidth() > 0) {
            if (repeatH)
                repeatHorizontally(device, edge, FRect(x1, D.top, x2, D.top + overlap.getHeight()),
                                   overlap.left - C.left, false, mode);
            else
                drawStretched(device, edge, FRect(x1, D.top, x2, y1), mode);
        }
        drawPiece(device, FRect(C.right, 0, W, topBottom), S, x2, D.top, mode);
    }

    if (S.top <= C.bottom && C.top <= S.bottom && midH > 0) {
        const FRect left(0, C.top, C.left, C.bottom);
        if (left.intersection(S, overlap) && overlap.getHeight() > 0) {
            if (repeatV)
                repeatVertically(device, left, FRect(D.left, y1, D.left + overlap.getWidth(), y2),
                                 overlap.top - C.top, false, mode);
            else
                drawStretched(device, left, FRect(D.left, y1, x1, y2), mode);
        }
        if (C.intersection(S, overlap) && !overlap.isEmpty()) {
            const FRect area(x1, y1, x2, y2);
            // A source that starts inside the centre starts the pattern there too: with C.left 10
            // and a source from 13, the phase is 3 and the first copy lacks its first 3 columns.
            const int32 phaseX = overlap.left - C.left;
            const int32 phaseY = overlap.top - C.top;
            // With one flag set, the centre repeats along that axis and is stretched across the
            // other.
            if (repeatH && repeatV)
                repeatBoth(device, C, area, phaseX, phaseY, mode);
            else if (repeatH)
                repeatHorizontally(device, C, area, phaseX, true, mode);
            else if (repeatV)
                repeatVertically(device, C, area, phaseY, true, mode);
            else
                drawStretched(device, C, area, mode);
        }
        const FRect right(C.right, C.top, W, C.bottom);
        if (right.intersection(S, overlap) && overlap.getHeight() > 0) {
            if (repeatV)
                repeatVertically(device, right, FRect(x2, y1, x2 + overlap.getWidth(), y2),
                                 overlap.top - C.top, false, mode);
            else
                drawStretched(device, right, FRect(x2, y1, D.right, y2), mode);
        }
    }

    if (C.bottom <= S.bottom) {
        // y2 is counted up from the destination's bottom, so the bottom row keeps its place even
        // when there is no room for the middle row.
        drawPiece(device, FRect(0, C.bottom, C.left, H), S, D.left, y2, mode);
        const FRect edge(C.left, C.bottom, C.right, H);
        if (edge.intersection(S, overlap) && overlap.getWidth() > 0) {
            if (repeatH)
                repeatHorizontally(device, edge, FRect(x1, y2, x2, y2 + overlap.getHeight()),
                                   overlap.left - C.left, false, mode);
            else
                drawStretched(device, edge, FRect(x1, y2, x2, D.bottom), mode);
        }
        drawPiece(device, FRect(C.right, C.bottom, W, H), S, x2, y2, mode);
    }
    return true;
}
