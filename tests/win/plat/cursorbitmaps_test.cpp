#include "sequencer/win/plat/desktop.h"

#include <gtest/gtest.h>

using namespace plat;

// Each pixel of a Windows cursor is (AND, XOR): (0,0) black, (0,1) white, (1,0) transparent,
// (1,1) inverted, which X cannot do and shows black.
TEST(CursorBitmaps, turnWindowsPlanesIntoXSourceAndMask) {
    // 10 pixels wide, 1 row: Windows rows are 2 bytes (MSB first), X rows 2 bytes (LSB first).
    //                       pixel: 0 1 2 3 4 5 6 7 | 8 9
    const uint8 andPlane[2] = {0b00110000, 0b10000000}; // 2, 3 and 8 have AND 1
    const uint8 xorPlane[2] = {0b01010000, 0b01000000}; // 1, 3 and 9 have XOR 1
    const CursorBitmaps bits = cursorBitmapsFromMasks(10, 1, andPlane, xorPlane);
    ASSERT_EQ(bits.mask.size(), 2u);
    // Shown: every pixel but the transparent 2 and 8.
    EXPECT_EQ(bits.mask[0], 0b11111011);
    EXPECT_EQ(bits.mask[1], 0b00000010);
    // White: 1 and 9; the inverted 3 is black.
    EXPECT_EQ(bits.source[0], 0b00000010);
    EXPECT_EQ(bits.source[1], 0b00000010);
}

TEST(CursorBitmaps, followTheRowPaddingOfBothFormats) {
    // 17 pixels wide: Windows rows take 4 bytes, X rows 3. Only the last pixel of row 1 is white.
    uint8 andPlane[8] = {};
    uint8 xorPlane[8] = {};
    xorPlane[4 + 2] = 0x80; // row 1, pixel 16
    const CursorBitmaps bits = cursorBitmapsFromMasks(17, 2, andPlane, xorPlane);
    ASSERT_EQ(bits.source.size(), 6u);
    const std::vector<uint8> expected{0, 0, 0, 0, 0, 0x01};
    EXPECT_EQ(bits.source, expected);
    EXPECT_EQ(bits.mask, (std::vector<uint8>{0xFF, 0xFF, 0x01, 0xFF, 0xFF, 0x01}));
}

TEST(CursorBitmaps, refuseSizesNoCursorHas) {
    const uint8 plane[4] = {};
    EXPECT_TRUE(cursorBitmapsFromMasks(0, 1, plane, plane).mask.empty());
    EXPECT_TRUE(cursorBitmapsFromMasks(1000, 1000, plane, plane).mask.empty());
    EXPECT_TRUE(cursorBitmapsFromMasks(1, 1, nullptr, plane).mask.empty());
}
