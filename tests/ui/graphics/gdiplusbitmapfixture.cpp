/*
 * Installs a GDI+ factory around each test and lets tests fill and check bitmaps pixel by pixel.
 * The helpers reach pixels through a Lock that lasts for one call, and convert between its four
 * bytes and a colour value with read and write. Each single-pixel call locks the bitmap anew, so
 * allPixels suits whole images better.
 */
#include "tests/ui/graphics/gdiplusbitmapfixture.h"

#include "sequencer/base/strings/fstring.h"
#include "sequencer/ui/graphics/bitmaps/ubitmap.h"
#include "sequencer/ui/graphics/graphics.h"

namespace {

// Straight pixels of the back end's lock; every back end answers B G R A.
struct Lock {
    Lock(UBitmap* bitmap, bool write) {
        image = bitmap ? bitmap->getNativeBitmap() : nullptr;
        // Without an image the size stays 0 x 0 and access stays null, so at answers null for any
        // position.
        if (!image) return;
        Graphics::Point extent;
        image->getSize(&extent);
        width = int32(extent.x);
        height = int32(extent.y);
        access = image->lock(write ? Graphics::IBitmap::kWrite : 0);
        EXPECT_NE(access, nullptr);
        if (access) {
            EXPECT_EQ(access->getFormat(), Graphics::IBitmapAccessor::kFormatBGRA32);
        }
    }
    ~Lock() {
        // Only the accessor is released; image is borrowed from the bitmap, which must outlive the
        // lock.
        if (access) access->release();
    }
    uint8* at(int32 x, int32 y) {
        if (!access || x < 0 || y < 0 || x >= width || y >= height) return nullptr;
        return static_cast<uint8*>(access->getRow(y)) + 4 * x;
    }

    Graphics::IBitmap* image = nullptr;
    Graphics::IBitmapAccessor* access = nullptr;
    int32 width = 0;
    int32 height = 0;
};

uint32 read(const uint8* p) {
    // The bytes 11 22 33 FF (hex) give 0xFF332211: blue comes first in memory and ends up lowest.
    return uint32(p[3]) << 24 | uint32(p[2]) << 16 | uint32(p[1]) << 8 | p[0];
}

void write(uint8* p, uint32 colour) {
    p[0] = uint8(colour);
    p[1] = uint8(colour >> 8);
    p[2] = uint8(colour >> 16);
    p[3] = uint8(colour >> 24);
}

} // namespace

void GdiPlusBitmapTest::SetUp() {
    Graphics::IFactory* factory = Graphics::createFactory(ConstString("GDI+"));
    ASSERT_NE(factory, nullptr);
    Graphics::setFactory(factory);
    // Gives back the reference from createFactory; from here on the process-wide setting keeps the
    // factory until TearDown clears it.
    factory->release();
}

void GdiPlusBitmapTest::TearDown() {
    Graphics::setFactory(nullptr);
}

UBitmap* makeBitmap(int32 width, int32 height, const std::function<uint32(int32, int32)>& colour) {
    auto* bitmap = new UBitmap(UPoint(width, height), 0);
    EXPECT_TRUE(bitmap->isValid());
    Lock lock(bitmap, true);
    for (int32 y = 0; y < height; ++y)
        for (int32 x = 0; x < width; ++x)
            if (uint8* p = lock.at(x, y)) write(p, colour(x, y));
    return bitmap;
}

UBitmap* makeFilledBitmap(int32 width, int32 height, uint32 colour) {
    return makeBitmap(width, height, [colour](int32, int32) { return colour; });
}

uint32 pixelAt(UBitmap* bitmap, int32 x, int32 y) {
    Lock lock(bitmap, false);
    const uint8* p = lock.at(x, y);
    return p ? read(p) : 0;
}

void setPixel(UBitmap* bitmap, int32 x, int32 y, uint32 colour) {
    Lock lock(bitmap, true);
    if (uint8* p = lock.at(x, y)) write(p, colour);
}

std::vector<uint32> allPixels(UBitmap* bitmap) {
    Lock lock(bitmap, false);
    std::vector<uint32> pixels;
    for (int32 y = 0; y < lock.height; ++y)
        for (int32 x = 0; x < lock.width; ++x) pixels.push_back(read(lock.at(x, y)));
    return pixels;
}
