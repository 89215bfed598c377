/*
 * Copies four-byte pixels into a result of the source's size, reversing the pixels in each row,
 * the order of the rows, or both. For both, the reversed rows are written first and then swapped
 * top to bottom within the result. A vertical flip alone needs one pass, copying each row straight
 * to its opposite place.
 */
#include "sequencer/ui/graphics/filters/mirrorfilter.h"

#include "sequencer/ui/graphics/graphics.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// A lock of bitmap, released with the holder.
struct HeldLock {
    // The lock may come back null; row does not check for that, so render tests both holders
    // before using them.
    HeldLock(Graphics::IBitmap* bitmap, int32 flags) : lock(bitmap->lock(flags)) {}
    ~HeldLock() {
        if (lock) lock->release();
    }
    // A copy would release the same lock a second time.
    HeldLock(const HeldLock&) = delete;
    HeldLock& operator=(const HeldLock&) = delete;

    uint8* row(int32 y) const { return static_cast<uint8*>(lock->getRow(y)); }

    Graphics::IBitmapAccessor* lock;
};

} // namespace

void MirrorFilter::initParameters() {
    addFloatParameter(kHorizontal, 1.0);
    addFloatParameter(kVertical, 0.0);
}

void MirrorFilter::render() {
    Graphics::IBitmap* source = getSourceBitmap();
    if (!source) return;
    const bool horizontal = findFloat(kHorizontal) >= 0.5;
    const bool vertical = findFloat(kVertical) >= 0.5;
    if (!horizontal && !vertical) {
        // getSourceBitmap only lends the bitmap while setResult takes over a reference, so one is
        // added in between.
        source->addRef();
        setResult(source);
        return;
    }
    setResult(createResultBitmap());
    if (!getResult()) return;
    // The back end's own locks: whole pixels and rows are copied, whatever their channel order.
    HeldLock from(source, Graphics::IBitmap::kPremultiplied);
    HeldLock to(getResult(), Graphics::IBitmap::kPremultiplied | Graphics::IBitmap::kWrite);
    if (!from.lock || !to.lock) return;
    Graphics::Point size;
    source->getSize(&size);
    const int32 width = int32(size.x), height = int32(size.y);
    // Both bitmaps have one size; a row copy never takes more than either row holds.
    const size_t rowBytes = size_t(std::min(from.lock->getRowBytes(), to.lock->getRowBytes()));
    // Mirroring is about the pixel width, not the row's byte length, which may include padding:
    // with width 3 and 16-byte rows, pixel 0 goes to byte 8 and the last four bytes are not
    // touched.
    const size_t pixelsPerRow = std::min(size_t(width), rowBytes / 4);
    if (horizontal) {
        for (int32 y = 0; y < height; y++) {
            const uint8* in = from.row(y);
            uint8* out = to.row(y);
            if (!in || !out) continue;
            for (size_t x = 0; x < pixelsPerRow; x++)
                std::memcpy(out + 4 * (pixelsPerRow - 1 - x), in + 4 * x, 4);
        }
        if (vertical) {
            std::vector<uint8> swap(size_t(to.lock->getRowBytes()));
            // Stops at half the height, since going on would swap the rows back. With height 5,
            // rows 0 and 4 and rows 1 and 3 change places, and row 2 stays.
            for (int32 i = 0; i < height / 2; i++) {
                uint8* top = to.row(i);
                uint8* bottom = to.row(height - 1 - i);
                if (!top || !bottom) continue;
                std::memcpy(swap.data(), top, rowBytes);
                std::memcpy(top, bottom, rowBytes);
                std::memcpy(bottom, swap.data(), rowBytes);
            }
        }
        return;
    }
    for (int32 i = 0; i < height; i++) {
        const uint8* in = from.row(i);
        uint8* out = to.row(height - 1 - i);
        if (in && out) std::memcpy(out, in, rowBytes);
    }
}
