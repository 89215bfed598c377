#include "sequencer/ui/graphics/bitmaps/ubitmapaccessor.h"

#include "tests/ui/graphics/pixelfixture.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

using namespace Graphics;
using pixeltest::FormatBitmap;

// The (x, y) of every pixel a walk visits, in order.
std::vector<std::pair<uint32, uint32>> walk(UBitmapAccessor& pixels) {
    std::vector<std::pair<uint32, uint32>> visited;
    for (uint8* p = pixels.getData(); p; p = pixels.next())
        visited.emplace_back(pixels.getX(), pixels.getY());
    return visited;
}

TEST(UBitmapAccessor, nullBitmapHasNoPixels) {
    UBitmapAccessor pixels(nullptr, UBitmapAccessor::kWriteStraight);
    EXPECT_EQ(pixels.getWidth(), 0);
    EXPECT_EQ(pixels.getHeight(), 0);
    EXPECT_EQ(pixels.getData(), nullptr);
    EXPECT_EQ(pixels.getLock(), nullptr);
    EXPECT_EQ(pixels.next(), nullptr);
    EXPECT_FALSE(pixels.moveTo(0, 0));
    // Before a format is known the indexes are those of B G R A.
    EXPECT_EQ(pixels.getChannelOrder(), 0x03000102u);
}

TEST(UBitmapAccessor, channelIndexesFollowTheFormatCode) {
    struct Case {
        int32 format;
        uint8 memory[4]; // the bytes of 0x80112233 (alpha 0x80, red 0x11, green 0x22, blue 0x33)
        uint32 order;
    };
    const Case cases[] = {
        {0, {0x80, 0x11, 0x22, 0x33}, 0x00030201u}, // A R G B: alpha is the first byte
        {1, {0x11, 0x22, 0x33, 0x80}, 0x03020100u}, // R G B A
        {2, {0x80, 0x33, 0x22, 0x11}, 0x00010203u}, // A B G R
        {3, {0x33, 0x22, 0x11, 0x80}, 0x03000102u}, // B G R A
        {4, {0x33, 0x22, 0x11, 0x80}, 0x03000102u}, // unknown codes are taken as B G R A
        {-1, {0x33, 0x22, 0x11, 0x80}, 0x03000102u},
    };
    for (const Case& c : cases) {
        auto* bitmap = new FormatBitmap(2, 1, c.format);
        for (int32 i = 0; i < 4; i++) bitmap->bytesAt(0, 0)[i] = c.memory[i];
        {
            UBitmapAccessor pixels(bitmap, UBitmapAccessor::kWriteStraight);
            EXPECT_EQ(pixels.getChannelOrder(), c.order) << c.format;
            ASSERT_NE(pixels.getData(), nullptr);
            EXPECT_EQ(pixels.getPixel(), 0x80112233u) << c.format;
            // Written through the indexes, the second pixel lands in the same byte order.
            ASSERT_NE(pixels.next(), nullptr);
            pixels.setPixel(0x80112233u);
        }
        for (int32 i = 0; i < 4; i++)
            EXPECT_EQ(bitmap->bytesAt(1, 0)[i], c.memory[i]) << c.format << " byte " << i;
        EXPECT_EQ(bitmap->release(), 0u);
    }
}

TEST(UBitmapAccessor, walkVisitsEveryPixelOnceRowByRow) {
    struct Case {
        int32 width;
        int32 height;
    };
    const Case cases[] = {{1, 1}, {3, 1}, {1, 3}, {3, 2}, {0, 4}, {4, 0}};
    for (const Case& c : cases) {
        for (int32 format : {0, 3}) {
            auto* bitmap = new FormatBitmap(c.width, c.height, format);
            std::vector<std::pair<uint32, uint32>> expected;
            for (int32 y = 0; y < c.height; y++)
                for (int32 x = 0; x < c.width; x++) expected.emplace_back(x, y);
            {
                UBitmapAccessor pixels(bitmap, UBitmapAccessor::kReadStraight);
                EXPECT_EQ(pixels.getWidth(), c.width);
                EXPECT_EQ(pixels.getHeight(), c.height);
                // Each address is the lock's, although the rows are stored bottom-up.
                for (uint8* p = pixels.getData(); p; p = pixels.next())
                    EXPECT_EQ(p, bitmap->bytesAt(int32(pixels.getX()), int32(pixels.getY())));
            }
            UBitmapAccessor pixels(bitmap, UBitmapAccessor::kReadStraight);
            EXPECT_EQ(walk(pixels), expected) << c.width << " x " << c.height << " format " << format;
            bitmap->release();
        }
    }
}

TEST(UBitmapAccessor, walkEndsAtARowWithoutAddress) {
    auto* bitmap = new FormatBitmap(2, 3, 3);
    bitmap->rowsWithAddress = 1;
    UBitmapAccessor pixels(bitmap, UBitmapAccessor::kReadStraight);
    EXPECT_EQ(walk(pixels), (std::vector<std::pair<uint32, uint32>>{{0, 0}, {1, 0}}));
    bitmap->release();
}

TEST(UBitmapAccessor, refusedLockGivesNoPixels) {
    auto* bitmap = new FormatBitmap(2, 2, 0);
    bitmap->refuseLock = true;
    {
        UBitmapAccessor pixels(bitmap, UBitmapAccessor::kReadPremultiplied);
        EXPECT_EQ(pixels.getWidth(), 2);
        EXPECT_EQ(pixels.getData(), nullptr);
        EXPECT_FALSE(pixels.moveTo(1, 1));
        EXPECT_TRUE(walk(pixels).empty());
        // Without a lock the format is not known: B G R A.
        EXPECT_EQ(pixels.getChannelOrder(), 0x03000102u);
    }
    EXPECT_EQ(bitmap->release(), 0u);
}

TEST(UBitmapAccessor, modeGoesToTheLockUnchangedAndTheLockEndsWithTheAccessor) {
    auto* bitmap = new FormatBitmap(1, 1, 3);
    for (uint32 mode : {UBitmapAccessor::kReadStraight, UBitmapAccessor::kReadPremultiplied,
                        UBitmapAccessor::kWriteStraight, UBitmapAccessor::kWritePremultiplied}) {
        UBitmapAccessor pixels(bitmap, mode);
        EXPECT_EQ(bitmap->liveLocks, 1);
        // The accessor holds the bitmap, and the lock holds it too.
        EXPECT_EQ(bitmap->getRefCount(), 3);
    }
    EXPECT_EQ(bitmap->lockFlags, (std::vector<int32>{0, 1, 2, 3}));
    EXPECT_EQ(bitmap->liveLocks, 0);
    EXPECT_EQ(bitmap->release(), 0u);
}

TEST(UBitmapAccessor, moveToAnswersOnlyPixelsInsideAndKeepsTheCursorOtherwise) {
    auto* bitmap = new FormatBitmap(4, 3, 3);
    bitmap->rowsWithAddress = 2;
    struct Step {
        uint32 x;
        int32 y;
        bool moved;
        uint32 cursorX; // the cursor after the step
        uint32 cursorY;
    };
    const Step steps[] = {
        {2, 1, true, 2, 1},   {4, 0, false, 2, 1}, // x = width
        {0, 3, false, 2, 1},                       // y = height
        {0, 2, false, 2, 1},                       // inside, but row 2 has no address
        {0, -1, false, 2, 1},                      // no row -1
        {3, 0, true, 3, 0},   {0xFFFFFFFFu, 0, false, 3, 0},
    };
    UBitmapAccessor pixels(bitmap, UBitmapAccessor::kReadStraight);
    for (const Step& step : steps) {
        EXPECT_EQ(pixels.moveTo(step.x, step.y), step.moved) << step.x << ", " << step.y;
        EXPECT_EQ(pixels.getX(), step.cursorX) << step.x << ", " << step.y;
        EXPECT_EQ(pixels.getY(), step.cursorY) << step.x << ", " << step.y;
        EXPECT_EQ(pixels.getData(), bitmap->bytesAt(int32(step.cursorX), int32(step.cursorY)));
    }
    bitmap->release();
}

TEST(UBitmapAccessor, moveToDropsTheCursorWhenItsOwnRowLosesItsAddress) {
    auto* bitmap = new FormatBitmap(4, 3, 3);
    UBitmapAccessor pixels(bitmap, UBitmapAccessor::kReadStraight);
    ASSERT_TRUE(pixels.moveTo(1, 2));
    bitmap->rowsWithAddress = 1;
    EXPECT_FALSE(pixels.moveTo(3, 1));
    EXPECT_EQ(pixels.getData(), nullptr);
    EXPECT_EQ(pixels.getX(), 0u);
    EXPECT_EQ(pixels.getY(), 0u);
    bitmap->release();
}

class UBitmapAccessorGdiPlus : public pixeltest::PixelTest {};

TEST_F(UBitmapAccessorGdiPlus, backEndBitmapsAreBlueGreenRedAlphaAndKeepWrites) {
    const std::vector<uint32> argb = {0xFF102030u, 0x00000000u, 0x80FF0000u,
                                      0xFFFFFFFFu, 0x01020304u, 0x7F00FF00u};
    IBitmap* bitmap = makeBitmap(3, 2, argb);
    ASSERT_NE(bitmap, nullptr);
    {
        UBitmapAccessor pixels(bitmap, UBitmapAccessor::kReadStraight);
        EXPECT_EQ(pixels.getChannelOrder(), 0x03000102u);
        EXPECT_EQ(pixels.getWidth(), 3);
        EXPECT_EQ(pixels.getHeight(), 2);
    }
    // A write lock's changes are there once it has ended.
    EXPECT_EQ(readPixels(bitmap), argb);
    // Opaque pixels read the same premultiplied; a half-transparent red is scaled by its alpha.
    const std::vector<uint32> premultiplied = readPixels(bitmap, true);
    ASSERT_EQ(premultiplied.size(), argb.size());
    EXPECT_EQ(premultiplied[0], 0xFF102030u);
    EXPECT_EQ(premultiplied[1], 0u);
    EXPECT_EQ(premultiplied[2], 0x80800000u);
    EXPECT_EQ(premultiplied[3], 0xFFFFFFFFu);
    bitmap->release();
}

} // namespace
