// What the pixel tests (accessor, filters, bitmap operations) share: a fixture that installs a
// "GDI+" factory as the process factory (made by name and set explicitly, whatever "default"
// stands for), makes small bitmaps from lists of 0xAARRGGBB pixels and reads them back; and
// `FormatBitmap`, a bitmap of our own whose lock answers any channel-order code over plain memory.
// Main (test) thread only.
#pragma once

#include "sequencer/base/objects/fobject.h"
#include "sequencer/ui/graphics/graphics.h"

#include <gtest/gtest.h>

#include <vector>

namespace pixeltest {

// A width x height bitmap held in memory in the byte order of one channel-order code; rows are
// stored bottom-up, so only the lock's row addresses find them. The lock may be refused.
class FormatBitmap : public FObject, public Graphics::IBitmap {
public:
    FormatBitmap(int32 width, int32 height, int32 format);

    tresult queryInterface(const TUID& id, void** obj) override;
    uint32 addRef() override { return FObject::addRef(); }
    uint32 release() override { return FObject::release(); }
    Graphics::Point* getSize(Graphics::Point* out) override;
    Graphics::IBitmapAccessor* lock(int32 flags) override;

    // The 4 bytes of pixel (x, y) as stored.
    uint8* bytesAt(int32 x, int32 y) { return &pixels[size_t(4) * (size_t(height - 1 - y) * width + x)]; }

    int32 width;
    int32 height;
    int32 format;
    std::vector<uint8> pixels;
    bool refuseLock = false;
    // The flags of every lock asked for, and how many locks are alive.
    std::vector<int32> lockFlags;
    int32 liveLocks = 0;
    // Rows at or after this one have no address (the lock answers null for them).
    int32 rowsWithAddress = 1 << 30;
};

// A "GDI+" factory installed as the process factory for each test, removed after it.
class PixelTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A new width x height bitmap of the factory holding argb (row by row, straight alpha);
    // fails the test and answers null when it cannot be made.
    Graphics::IBitmap* makeBitmap(int32 width, int32 height, const std::vector<uint32>& argb);
    // A bitmap of the factory as created (every byte 0).
    Graphics::IBitmap* makeEmptyBitmap(int32 width, int32 height);
    // The pixels of bitmap, row by row, as 0xAARRGGBB in straight or premultiplied alpha; empty
    // when it cannot be locked.
    static std::vector<uint32> readPixels(Graphics::IBitmap* bitmap, bool premultiplied = false);
    // Overwrites bitmap's pixels with argb in premultiplied alpha.
    static void writePremultiplied(Graphics::IBitmap* bitmap, const std::vector<uint32>& argb);
    static Graphics::Point sizeOf(Graphics::IBitmap* bitmap);

    Graphics::IFactory* factory = nullptr;
};

} // namespace pixeltest
