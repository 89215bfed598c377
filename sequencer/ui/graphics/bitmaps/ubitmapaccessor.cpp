#include "sequencer/ui/graphics/bitmaps/ubitmapaccessor.h"

#include "sequencer/ui/graphics/graphics.h"

namespace {

// A back end's size truncated to whole pixels; anything that is not a number of pixels an int32
// can count (negative, not a number, too large) is no pixel at all.
int32 wholePixels(double extent) {
    if (!(extent >= 1) || extent >= 2147483647.0) return 0;
    return int32(extent);
}

} // namespace

UBitmapAccessor::UBitmapAccessor(Graphics::IBitmap* image, uint32 mode) : bitmap(image) {
    if (!bitmap) return;
    bitmap->addRef();
    Graphics::Point size;
    bitmap->getSize(&size);
    width = wholePixels(size.x);
    height = wholePixels(size.y);
    lock = bitmap->lock(int32(mode));
    if (!lock) return;
    setChannelOrder(lock->getFormat());
    moveTo(0, 0);
}

UBitmapAccessor::~UBitmapAccessor() {
    // The lock goes first: releasing it unlocks the pixels of the bitmap it belongs to.
    if (lock) lock->release();
    if (bitmap) bitmap->release();
}

void UBitmapAccessor::setChannelOrder(int32 format) {
    // Red, green, blue and alpha byte indexes per channel-order code; unknown codes keep B G R A.
    static constexpr uint8 kOrders[4][4] = {
        {1, 2, 3, 0}, // 0: A R G B
        {0, 1, 2, 3}, // 1: R G B A
        {3, 2, 1, 0}, // 2: A B G R
        {2, 1, 0, 3}, // 3: B G R A
    };
    const uint8* order = kOrders[3];
    if (format >= 0 && format < 4) order = kOrders[format];
    for (int32 i = 0; i < 4; i++) channel[i] = order[i];
}

bool UBitmapAccessor::moveTo(uint32 column, int32 row) {
    if (row >= height || column >= uint32(width) || !lock) return false;
    if (auto* address = static_cast<uint8*>(lock->getRow(row))) {
        data = address + size_t(4) * column;
        x = column;
        y = row;
        return true;
    }
    // The cursor stays; its address is asked for again, since the lock may have moved its rows.
    if (auto* address = static_cast<uint8*>(lock->getRow(int32(y)))) {
        data = address + size_t(4) * x;
    } else {
        data = nullptr;
        x = 0;
        y = 0;
    }
    return false;
}

uint8* UBitmapAccessor::nextRow() {
    x = 0;
    y++;
    if (int64(y) >= int64(height) || !lock) {
        data = nullptr;
        return nullptr;
    }
    data = static_cast<uint8*>(lock->getRow(int32(y)));
    return data;
}
