// `UBitmapAccessor`: the one way front-end code touches pixels. It locks a back-end bitmap for its
// own lifetime, tells at which byte of a 4-byte pixel red, green, blue and alpha lie for the
// locked format, and keeps a cursor (column, row, byte address) that pixel loops advance:
//
//     UBitmapAccessor pixels(bitmap, UBitmapAccessor::kReadStraight);
//     for (uint8* p = pixels.getData(); p; p = pixels.next()) ... p[pixels.getChannel(kRed)] ...
//
// Made on the stack around one loop and destroyed right after it, which unlocks the bitmap (and,
// after a write lock, makes the changes visible to drawing). A second lock of the same bitmap
// while an accessor lives is not supported by the back ends. A null bitmap, a failed lock or a
// bitmap of size 0 give an accessor without pixels (getData null): loops do nothing. Rows are
// reached only through the lock, so the back end's row order does not matter. Main thread only.
#pragma once

#include "sequencer/base/objects/ftypes.h"

namespace Graphics {
class IBitmap;
class IBitmapAccessor;
} // namespace Graphics

class UBitmapAccessor {
public:
    // Lock modes, handed to the back end unchanged: bit 0 premultiplied alpha (else straight),
    // bit 1 read and write access (else read only). Code that changes colour channels writes
    // straight.
    enum : uint32 {
        kReadStraight = 0,
        kReadPremultiplied = 1,
        kWriteStraight = 2,
        kWritePremultiplied = 3,
    };

    // Channel indexes of getChannel.
    enum Channel : int32 { kRed = 0, kGreen = 1, kBlue = 2, kAlpha = 3 };

    // Takes a reference on bitmap (may be null) and locks it in mode; the cursor starts at (0, 0).
    UBitmapAccessor(Graphics::IBitmap* bitmap, uint32 mode);
    // Releases the lock, then the bitmap.
    ~UBitmapAccessor();
    UBitmapAccessor(const UBitmapAccessor&) = delete;
    UBitmapAccessor& operator=(const UBitmapAccessor&) = delete;

    // Puts the cursor on pixel (x, y). False outside the bitmap or without a lock; false also
    // when the lock has no address for row y, and then the cursor stays where it was (data
    // fetched again for it; null, with the cursor at (0, 0), when that row has none either).
    bool moveTo(uint32 x, int32 y);

    // The next pixel of the walk: along the row, then the first of the next row. Null once the
    // walk has passed the last row (or the lock has no address for the next one).
    uint8* next() {
        if (!data) return nullptr;
        if (x + 1 < uint32(width)) {
            x++;
            data += 4;
            return data;
        }
        return nextRow();
    }

    // The cursor pixel's address; null when there is none.
    uint8* getData() const { return data; }
    uint32 getX() const { return x; }
    uint32 getY() const { return y; }
    int32 getWidth() const { return width; }
    int32 getHeight() const { return height; }
    // Byte index of a channel within a pixel, for the locked format.
    uint8 getChannel(Channel which) const { return channel[which]; }
    // The four indexes packed, red in the lowest byte: 0x03000102 for B G R A.
    uint32 getChannelOrder() const {
        return uint32(channel[kRed]) | uint32(channel[kGreen]) << 8 | uint32(channel[kBlue]) << 16 |
               uint32(channel[kAlpha]) << 24;
    }
    // The back end's lock (borrowed), null when locking failed.
    Graphics::IBitmapAccessor* getLock() const { return lock; }

    // A pixel at address as 0xAARRGGBB, read through this accessor's channel indexes.
    uint32 readPixel(const uint8* pixel) const {
        return uint32(pixel[channel[kAlpha]]) << 24 | uint32(pixel[channel[kRed]]) << 16 |
               uint32(pixel[channel[kGreen]]) << 8 | uint32(pixel[channel[kBlue]]);
    }
    // Stores 0xAARRGGBB at address, one byte per channel index.
    void writePixel(uint8* pixel, uint32 argb) const {
        pixel[channel[kAlpha]] = uint8(argb >> 24);
        pixel[channel[kRed]] = uint8(argb >> 16);
        pixel[channel[kGreen]] = uint8(argb >> 8);
        pixel[channel[kBlue]] = uint8(argb);
    }
    // The cursor pixel as 0xAARRGGBB; call only while getData is not null.
    uint32 getPixel() const { return readPixel(data); }
    void setPixel(uint32 argb) { writePixel(data, argb); }

private:
    // The end of a row: the first pixel of the next row, or null after the last.
    uint8* nextRow();
    void setChannelOrder(int32 format);

    Graphics::IBitmap* bitmap = nullptr;
    Graphics::IBitmapAccessor* lock = nullptr;
    int32 width = 0;
    int32 height = 0;
    uint32 x = 0;
    uint32 y = 0;
    uint8* data = nullptr;
    uint8 channel[4] = {2, 1, 0, 3};
};
