// `UBitmap::fillFrom` and `UBitmap::getOpaqueBounds`: a bitmap filled from another with a fill
// mode of the draw devices, and the part of a bitmap its opaque pixels cover.
#include "sequencer/ui/graphics/bitmaps/ubitmap.h"

#include "sequencer/ui/graphics/bitmaps/ubitmapaccessor.h"
#include "sequencer/ui/graphics/drawing/uoffscreen.h"

#include <algorithm>

// Both rectangles passed on have this bitmap's size, not the source's.
void UBitmap::fillFrom(UBitmap* source, int32 mode, const URect& margins) {
    const URect whole(FRect(0, 0, getWidth(), getHeight()));
    UOffscreen device(this, nullptr);
    device.drawBitmapFilled(source, mode, whole, whole, margins);
}

void UBitmap::getOpaqueBounds(URect& inOut, float threshold) {
    FRect area(std::max(inOut.rect.left, 0), std::max(inOut.rect.top, 0),
               std::min(inOut.rect.right, getWidth()), std::min(inOut.rect.bottom, getHeight()));
    if (area.isEmpty()) return;
    UBitmapAccessor pixels(getNativeBitmap(), UBitmapAccessor::kReadStraight);
    if (!pixels.getData()) return;
    const float limit = threshold * 255.0f;
    const uint8 alpha = pixels.getChannel(UBitmapAccessor::kAlpha);
    // Starts inside out so that the first hit sets all four edges: a lone pixel at (3, 4) gives 3,
    // 4, 4, 5, with right and bottom exclusive. Without a hit it stays inverted, which the isEmpty
    // test at the end is there to catch.
    FRect found(area.right, area.bottom, area.left, area.top);
    for (int32 y = area.top; y < area.bottom; ++y) {
        if (!pixels.moveTo(uint32(area.left), y)) continue;
        uint8* p = pixels.getData();
        for (int32 x = area.left; x < area.right && p; ++x, p = pixels.next()) {
            if (!(float(p[alpha]) > limit)) continue;
            found.left = std::min(found.left, x);
            found.top = std::min(found.top, y);
            found.right = std::max(found.right, x + 1);
            found.bottom = std::max(found.bottom, y + 1);
        }
    }
    if (!found.isEmpty()) inOut.rect = found;
}
