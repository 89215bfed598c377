/*
 * Checks the conversions of rectangles, points and colours to and from their Win32 counterparts,
 * and of key-state flags to mouse button bits. Each test runs a table of cases, and the tests
 * share no state. Conversions back write into an object passed by reference, which is filled
 * beforehand with values no case expects, so a function that wrote nothing would fail.
 */
#include "sequencer/ui/graphics/backend/win32conversions.h"

#include "sequencer/base/values/upoint.h"
#include "sequencer/ui/graphics/colors/ucolor.h"
#include "sequencer/win/urect.h"

#include <gtest/gtest.h>

namespace {

TEST(Win32ConversionsTest, rectanglesCopyTheFourEdgesBothWays) {
    // The last rectangle has its right edge left of its left edge and its bottom above its top
    // (10, 20, 5, 2). The edges must come through as they are, neither swapped nor turned into a
    // width and a height.
    const FRect cases[] = {{0, 0, 0, 0}, {1, 2, 3, 4}, {-50, -7, 1920, 1080}, {10, 20, 5, 2}};
    for (const FRect& c : cases) {
        const win32::RECT rect = toRECT(URect(c));
        EXPECT_EQ(rect.left, c.left);
        EXPECT_EQ(rect.top, c.top);
        EXPECT_EQ(rect.right, c.right);
        EXPECT_EQ(rect.bottom, c.bottom);

        URect back(FRect(9, 9, 9, 9));
        toURect(rect, back);
        EXPECT_EQ(back.rect, c);
    }
}

TEST(Win32ConversionsTest, pointsCopyXAndY) {
    struct Case {
        int32 x, y;
    };
    // The last pair holds the smallest and the largest int32. The smallest is written as a
    // subtraction because 2147483648 does not fit an int32.
    const Case cases[] = {{0, 0}, {3, -4}, {-2147483647 - 1, 2147483647}};
    for (const Case& c : cases) {
        const win32::POINT point = toPOINT(UPoint(c.x, c.y));
        EXPECT_EQ(point.x, c.x);
        EXPECT_EQ(point.y, c.y);

        UPoint back(1, 1);
        toUPoint(point, back);
        EXPECT_EQ(back.x, c.x);
        EXPECT_EQ(back.y, c.y);

        UPoint copy(7, 7);
        toUPoint(UPoint(c.x, c.y), copy);
        EXPECT_EQ(copy.x, c.x);
        EXPECT_EQ(copy.y, c.y);
    }
}

TEST(Win32ConversionsTest, colorsTakeTheHighByteOfEachChannelAndDropAlpha) {
    struct Case {
        uint16 red, green, blue, alpha;
        win32::COLORREF expected;
    };
    // Red ends up in the lowest byte: in the first row red 0xFF80 gives FF, green 0x0040 gives 00
    // and blue 0x1234 gives 12, together 0x1200FF.
    const Case cases[] = {
        {0xFF80, 0x0040, 0x1234, 0xFFFF, 0x1200FF},
        {0x00FF, 0x01FF, 0xFE00, 0x0000, 0xFE0100}, // low bytes never round up
        {0xFFFF, 0xFFFF, 0xFFFF, 0x8000, 0xFFFFFF},
        {0, 0, 0, 0, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(toCOLORREF(UColor(c.red, c.green, c.blue, c.alpha)), c.expected) << std::hex << c.expected;
}

TEST(Win32ConversionsTest, colorrefChannelsBecomeHighBytesAndAlphaStays) {
    struct Case {
        win32::COLORREF color;
        uint16 alphaBefore;
        uint16 red, green, blue;
    };
    // The low byte of each channel becomes zero, so a trip to COLORREF and back loses it: red
    // 0xFF80 goes out as FF and returns as 0xFF00.
    const Case cases[] = {
        {0x1200FF, 0x1234, 0xFF00, 0x0000, 0x1200},
        {0xFF123456, 0xFFFF, 0x5600, 0x3400, 0x1200}, // the top byte is no channel
        {0x000000, 0x0000, 0, 0, 0},
    };
    for (const Case& c : cases) {
        UColor color(0x1111, 0x2222, 0x3333, c.alphaBefore);
        fromCOLORREF(c.color, color);
        EXPECT_EQ(color.red, c.red) << std::hex << c.color;
        EXPECT_EQ(color.green, c.green) << std::hex << c.color;
        EXPECT_EQ(color.blue, c.blue) << std::hex << c.color;
        EXPECT_EQ(color.alpha, c.alphaBefore) << std::hex << c.color;
    }
}

TEST(Win32ConversionsTest, keyStatesKeepOnlyTheThreeButtons) {
    struct Case {
        uint32 keyState;
        int32 buttons;
    };
    // The bits cannot be passed through unchanged: Win32 has the right button at 2 and the middle
    // one at 0x10, while the result has them at 4 and 2. All three give 1 + 2 + 4 = 7.
    const Case cases[] = {
        {0, 0},
        {win32::MK_LBUTTON, 1},
        {win32::MK_MBUTTON, 2},
        {win32::MK_RBUTTON, 4},
        {win32::MK_RBUTTON | win32::MK_SHIFT, 4},
        {win32::MK_LBUTTON | win32::MK_MBUTTON | win32::MK_RBUTTON, 7},
        {win32::MK_SHIFT | win32::MK_CONTROL | 0xFFFF0000u, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(toMouseButtons(c.keyState), c.buttons) << std::hex << c.keyState;
}

} // namespace
