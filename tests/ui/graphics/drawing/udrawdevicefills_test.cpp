// The bitmap fills of draw devices: which pieces of the bitmap each fill mode draws where, for
// repeats, three-part and nine-part fills (with the nine-part margins fitted to small
// rectangles), the pattern grid (continuous across 0) and fitted bitmaps. A device that records
// the drawBitmap calls shows the pieces; bitmaps come from the "GDI+" back end.
#include "sequencer/base/values/upoint.h"
#include "sequencer/ui/graphics/bitmaps/ubitmap.h"
#include "sequencer/ui/graphics/drawing/udrawdevice.h"
#include "tests/ui/graphics/imagefilefixture.h"
#include "tests/ui/graphics/piecerecorder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Fixture that owns the bitmaps of a test: bitmap() keeps every pointer it hands out, and TearDown
// releases them, so tests use the plain pointers and must not release them themselves.
class BitmapFillTest : public imagetest::ImageFileTest {
protected:
    // Width and height may be 0, as in the empty-bitmap cases. The pointer stays valid until
    // TearDown, so several cases of one test can each ask for a bitmap.
    UBitmap* bitmap(int32 width, int32 height) {
        bitmaps.push_back(new UBitmap(UPoint(width, height), 0));
        return bitmaps.back();
    }
    // googletest calls only the most derived TearDown, so the base class's version has to be
    // called here. The bitmaps are released before it runs.
    void TearDown() override {
        for (UBitmap* b : bitmaps) b->release();
        imagetest::ImageFileTest::TearDown();
    }
    std::vector<UBitmap*> bitmaps;
};

using FillsPieces = std::vector<std::string>;

// The expected lists are compared in order, so they fix the drawing sequence as well as the
// pieces. A piece reads "source -> destination", each as left, top, right, bottom edges and not as
// sizes.
TEST_F(BitmapFillTest, fillModesDrawTheirPieces) {
    struct Case {
        const char* name;
        int32 width, height; // the bitmap
        int32 mode;
        // Margins are left, top, right, bottom: {3, 0, 2, 0} on a 10 wide bitmap gives a left part
        // 0 to 3, a middle 3 to 8 and a right part 8 to 10.
        FRect rect, clip, margins;
        FillsPieces pieces;
    };
    // The clip selects pieces but does not cut them: with a clip from x = 12, mode 0 skips the
    // copy at 0 and draws the one at 10 whole. Only the far edge of the filled area shortens a
    // copy, so 20 to 25 takes source 0 to 5. In mode 2 the middle 3 to 21 holds three copies of 5
    // and a rest of 3. For mode 9 in a rect 15 wide, margins 10 + 10 shrink in proportion to 7 and
    // 8, which leaves no middle column.
    const Case cases[] = {
        {"repeated along x",
         10,
         5,
         0,
         {0, 0, 25, 5},
         {0, 0, 25, 5},
         {},
         {"0,0,10,5 -> 0,0,10,5", "0,0,10,5 -> 10,0,20,5", "0,0,5,5 -> 20,0,25,5"}},
        {"repeated along x from the copy under the clip",
         10,
         5,
         0,
         {0, 0, 25, 5},
         {12, 0, 25, 5},
         {},
         {"0,0,10,5 -> 10,0,20,5", "0,0,5,5 -> 20,0,25,5"}},
        {"repeated along x, empty bitmap", 0, 0, 0, {0, 0, 25, 5}, {0, 0, 25, 5}, {}, {}},
        {"repeated along y",
         4,
         10,
         1,
         {2, 0, 8, 25},
         {0, 0, 100, 100},
         {},
         {"0,0,6,10 -> 2,0,8,10", "0,0,6,10 -> 2,10,8,20", "0,0,6,5 -> 2,20,8,25"}},
        {"fixed left and right parts",
         10,
         4,
         2,
         {0, 0, 23, 4},
         {0, 0, 23, 4},
         {3, 0, 2, 0},
         {"0,0,3,4 -> 0,0,3,4", "3,0,8,4 -> 3,0,8,4", "3,0,8,4 -> 8,0,13,4", "3,0,8,4 -> 13,0,18,4",
          "3,0,6,4 -> 18,0,21,4", "8,0,10,4 -> 21,0,23,4"}},
        {"fixed top and bottom parts",
         4,
         10,
         3,
         {0, 0, 4, 17},
         {0, 0, 4, 17},
         {0, 2, 0, 3},
         {"0,0,4,2 -> 0,0,4,2", "0,2,4,7 -> 0,2,4,7", "0,2,4,7 -> 0,7,4,12", "0,2,4,4 -> 0,12,4,14",
          "0,7,4,10 -> 0,14,4,17"}},
        {"tiled from the corner of the clipped rect",
         10,
         4,
         4,
         {0, 0, 25, 10},
         {5, 2, 25, 10},
         {},
         {"0,0,10,4 -> 5,2,15,6", "0,0,10,4 -> 15,2,25,6", "0,0,10,4 -> 5,6,15,10",
          "0,0,10,4 -> 15,6,25,10"}},
        {"nine parts repeated, border only",
         9,
         9,
         6,
         {0, 0, 12, 10},
         {0, 0, 12, 10},
         {3, 3, 3, 3},
         {"0,0,3,3 -> 0,0,3,3", "6,0,9,3 -> 9,0,12,3", "6,6,9,9 -> 9,7,12,10", "0,6,3,9 -> 0,7,3,10",
          "3,0,6,3 -> 3,0,6,3", "3,0,6,3 -> 6,0,9,3", "6,3,9,6 -> 9,3,12,6", "6,3,9,4 -> 9,6,12,7",
          "3,6,6,9 -> 3,7,6,10", "3,6,6,9 -> 6,7,9,10", "0,3,3,6 -> 0,3,3,6", "0,3,3,4 -> 0,6,3,7"}},
        {"nine parts repeated with centre",
         9,
         9,
         5,
         {0, 0, 12, 10},
         {3, 3, 9, 7},
         {3, 3, 3, 3},
         {"3,3,6,6 -> 3,3,6,6", "3,3,6,6 -> 6,3,9,6", "3,3,6,4 -> 3,6,6,7", "3,3,6,4 -> 6,6,9,7"}},
        {"nine parts stretched, clipped",
         30,
         30,
         9,
         {0, 0, 50, 40},
         {0, 0, 20, 15},
         {10, 10, 10, 10},
         {"0,0,10,10 -> 0,0,10,10", "10,0,20,10 -> 10,0,40,10", "0,10,10,20 -> 0,10,10,30",
          "10,10,20,20 -> 10,10,40,30"}},
        {"nine parts stretched, margins fitted to a narrow rect",
         30,
         30,
         9,
         {0, 0, 15, 40},
         {0, 0, 15, 40},
         {10, 10, 10, 10},
         {"0,0,7,10 -> 0,0,7,10", "22,0,30,10 -> 7,0,15,10", "22,10,30,20 -> 7,10,15,30",
          "22,20,30,30 -> 7,30,15,40", "0,20,7,30 -> 0,30,7,40", "0,10,7,20 -> 0,10,7,30"}},
        {"nine parts stretched, border only",
         30,
         30,
         10,
         {0, 0, 50, 40},
         {0, 0, 50, 40},
         {10, 10, 10, 10},
         {"0,0,10,10 -> 0,0,10,10", "10,0,20,10 -> 10,0,40,10", "20,0,30,10 -> 40,0,50,10",
          "20,10,30,20 -> 40,10,50,30", "20,20,30,30 -> 40,30,50,40", "10,20,20,30 -> 10,30,40,40",
          "0,20,10,30 -> 0,30,10,40", "0,10,10,20 -> 0,10,10,30"}},
        {"mode 7 draws nothing", 10, 10, 7, {0, 0, 50, 50}, {0, 0, 50, 50}, {1, 1, 1, 1}, {}},
        {"mode 8 draws nothing", 10, 10, 8, {0, 0, 50, 50}, {0, 0, 50, 50}, {1, 1, 1, 1}, {}},
        {"mode 11 draws nothing", 10, 10, 11, {0, 0, 50, 50}, {0, 0, 50, 50}, {1, 1, 1, 1}, {}},
    };
    // The numbers pair up: 5 and 6 repeat the nine parts with and without the centre, 9 and 10
    // stretch them likewise. Mode 6 records the four corners before the edges, while mode 10 goes
    // clockwise round the border from the top left corner.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new recorder for each case, since the comparison takes in everything the device has
        // recorded.
        PieceRecorder device;
        device.drawBitmapFilled(bitmap(c.width, c.height), c.mode, URect(c.rect), URect(c.clip),
                                URect(c.margins));
        EXPECT_EQ(device.pieces, c.pieces);
    }
}

// The frame is given by its edges in the strip, so source pieces start at y = 10 and a cut copy
// ends early: with 5 rows left it is 10 to 15.
TEST_F(BitmapFillTest, aFrameOfTheBitmapIsTiledFromTheRectsCornerInTheGivenMode) {
    // Four frames of 10 x 10 one below the other; the second one is tiled.
    struct Case {
        const char* name;
        FRect rect, clip;
        FillsPieces pieces;
    };
    // Copies go row by row. In the third case the rows start at y = 4, 14 and 24; the last has 6
    // rows left before 30 and so takes source 10 to 16. Its width of 5, from 3 to 8, cuts every
    // copy to source 0 to 5.
    const Case cases[] = {
        {"whole copies, then cut at the far edges",
         {0, 0, 25, 15},
         {0, 0, 25, 15},
         {"0,10,10,20 -> 0,0,10,10 mode 3", "0,10,10,20 -> 10,0,20,10 mode 3",
          "0,10,5,20 -> 20,0,25,10 mode 3", "0,10,10,15 -> 0,10,10,15 mode 3",
          "0,10,10,15 -> 10,10,20,15 mode 3", "0,10,5,15 -> 20,10,25,15 mode 3"}},
        {"copies before the clip skipped in whole steps",
         {0, 0, 25, 10},
         {12, 0, 25, 10},
         {"0,10,10,20 -> 10,0,20,10 mode 3", "0,10,5,20 -> 20,0,25,10 mode 3"}},
        {"the grid starts at the rect, not at 0",
         {3, 4, 8, 30},
         {0, 0, 100, 100},
         {"0,10,5,20 -> 3,4,8,14 mode 3", "0,10,5,20 -> 3,14,8,24 mode 3", "0,10,5,16 -> 3,24,8,30 mode 3"}},
        {"an empty rect draws nothing", {5, 5, 5, 20}, {0, 0, 100, 100}, {}},
    };
    // One strip serves all cases, because drawing from it leaves it as it is.
    UBitmap* strip = bitmap(10, 40);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PieceRecorder device;
        // The final 3 is handed on with each piece and comes back as "mode 3" in the recorded
        // text; it does not choose one of the fill modes tested above.
        device.drawBitmapFrameTiled(strip, URect(FRect(0, 10, 10, 20)), URect(c.rect), URect(c.clip), 3);
        EXPECT_EQ(device.pieces, c.pieces);
    }
    PieceRecorder device;
    device.drawBitmapFrameTiled(nullptr, URect(FRect(0, 10, 10, 20)), URect(FRect(0, 0, 25, 15)),
                                URect(FRect(0, 0, 25, 15)), 3);
    EXPECT_TRUE(device.pieces.empty()) << "no bitmap, nothing drawn";
}

// The source column under x is (x + origin.x) modulo the bitmap's width, and rows work alike.
// Neighbouring rects therefore join without a seam, whichever is drawn first.
TEST_F(BitmapFillTest, patternGridIsAnchoredAtTheOriginAndContinuousAcrossZero) {
    struct Case {
        const char* name;
        FRect rect;
        UPoint origin;
        FillsPieces pieces;
    };
    // With origin 3, the rect starting at x = 25 begins at source column 28 - 20 = 8, just where
    // the rect before it stopped. Below 0 the modulo has to round down: x = -12 belongs to the
    // copy starting at -20 and gives column 8, whereas the C++ remainder of -12 and 10 is -2.
    const Case cases[] = {
        {"origin (3, 0) starts the first copy 3 pixels left of the rect",
         {0, 0, 25, 5},
         UPoint(3, 0),
         {"3,0,10,5 -> 0,0,7,5", "0,0,10,5 -> 7,0,17,5", "0,0,8,5 -> 17,0,25,5"}},
        {"the neighbour on the right goes on where the first stopped",
         {25, 0, 30, 5},
         UPoint(3, 0),
         {"8,0,10,5 -> 25,0,27,5", "0,0,3,5 -> 27,0,30,5"}},
        {"left of 0 the grid starts at the next lower multiple",
         {-12, 0, -2, 5},
         UPoint(0, 0),
         {"8,0,10,5 -> -12,0,-10,5", "0,0,8,5 -> -10,0,-2,5"}},
        {"above 0 likewise", {0, -7, 4, -2}, UPoint(0, 0), {"0,3,4,5 -> 0,-7,4,-5", "0,0,4,3 -> 0,-5,4,-2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PieceRecorder device;
        device.drawBitmapPattern(bitmap(10, 5), URect(c.rect), c.origin);
        EXPECT_EQ(device.pieces, c.pieces);
    }
}

// The smaller of the two scale factors wins and the result is centred, with half pixels rounded
// down here: 100 x 50 in 50 x 50 becomes 50 x 25, with its top at 12.5, drawn from 12 to 37.
TEST_F(BitmapFillTest, fittedBitmapsKeepTheirAspectRatio) {
    struct Case {
        int32 width, height;
        FRect rect;
        bool alwaysScale;
        FillsPieces pieces;
    };
    // A bitmap that already fits is placed unscaled, recorded as "at x,y": 10 x 6 goes to (50 -
    // 10) / 2 = 20 and (50 - 6) / 2 = 22. With alwaysScale it grows by 5 to 50 x 30 instead. An
    // empty bitmap draws nothing even then.
    const Case cases[] = {
        {100, 50, {0, 0, 50, 50}, false, {"0,0,100,50 -> 0,12,50,37"}},
        {50, 100, {0, 0, 50, 50}, false, {"0,0,50,100 -> 12,0,37,50"}},
        {10, 6, {0, 0, 50, 50}, false, {"at 20,22"}},
        {10, 6, {0, 0, 50, 50}, true, {"0,0,10,6 -> 0,10,50,40"}},
        {0, 0, {0, 0, 50, 50}, true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        PieceRecorder device;
        device.drawBitmapFitted(bitmap(c.width, c.height), URect(c.rect), c.alwaysScale);
        EXPECT_EQ(device.pieces, c.pieces);
    }
}

} // namespace

namespace {

// This one checks real pixels instead of recorded pieces. Ten columns hold two copies of the 4
// wide source and then its first two columns, so each row ends in red.
TEST_F(BitmapFillTest, fillFromRepeatsTheSourceOverTheWholeBitmap) {
    constexpr uint32 red = 0xFFFF0000, blue = 0xFF0000FF;
    UBitmap* source = bitmap(4, 2);
    paint(*source, 0, 0, 2, 2, red);
    paint(*source, 2, 0, 4, 2, blue);
    UBitmap* target = bitmap(10, 2);
    target->fillFrom(source, 0, URect());
    const std::vector<uint32> row = {red, red, blue, blue, red, red, blue, blue, red, red};
    std::vector<uint32> expected = row;
    // Source and target are both 2 high, so the second row equals the first.
    expected.insert(expected.end(), row.begin(), row.end());
    EXPECT_EQ(pixelsOf(*target), expected);
}

// The rectangle is both input and result: it limits the search and is then shrunk to the pixels
// found. If none is found it keeps its starting value.
TEST_F(BitmapFillTest, opaqueBoundsHoldThePixelsAboveTheThreshold) {
    UBitmap* image = bitmap(10, 10);
    paint(*image, 2, 3, 3, 4, 0xC8FFFFFF); // alpha 200
    paint(*image, 6, 7, 7, 8, 0x64FFFFFF); // alpha 100
    struct Case {
        FRect start;
        float threshold;
        FRect bounds;
    };
    // Alpha 200 is about 0.78 and alpha 100 about 0.39, so 0.5 finds one pixel, 0.3 both and 0.9
    // neither. A start larger than the bitmap is cut to it. Threshold 0 over unpainted pixels
    // finds nothing, so the comparison has to be strict.
    const Case cases[] = {
        {{0, 0, 10, 10}, 0.5f, {2, 3, 3, 4}},       {{0, 0, 10, 10}, 0.3f, {2, 3, 7, 8}},
        {{-5, -5, 50, 50}, 0.3f, {2, 3, 7, 8}},     {{0, 0, 5, 5}, 0.3f, {2, 3, 3, 4}},
        {{0, 0, 10, 10}, 0.9f, {0, 0, 10, 10}},     {{4, 4, 6, 6}, 0.0f, {4, 4, 6, 6}},
        {{20, 20, 30, 30}, 0.0f, {20, 20, 30, 30}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(rectText(c.start) + " at " + std::to_string(c.threshold));
        // A fresh copy, since the call overwrites it.
        URect area(c.start);
        image->getOpaqueBounds(area, c.threshold);
        EXPECT_EQ(rectText(area.rect), rectText(c.bounds));
    }
}

} // namespace
