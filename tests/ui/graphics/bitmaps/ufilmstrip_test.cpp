// Film strips: frame sizes and rectangles for both alignments (a frame count of 0 taken as 1, a
// remainder belonging to no frame), the frame of a value, the frame draws, the bitmap operations
// that work on the current frame, the plain draw that answers false outside the disabled modes,
// and scaling that does not depend on the current frame. Bitmaps come from the "GDI+" back end.
#include "sequencer/ui/graphics/bitmaps/ufilmstrip.h"

#include "sequencer/ui/graphics/colors/ucolor.h"
#include "sequencer/ui/graphics/drawing/uoffscreen.h"
#include "tests/ui/graphics/imagefilefixture.h"
#include "tests/ui/graphics/piecerecorder.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace {

// Packed as 0xAARRGGBB with full alpha, so the same words serve as the paint colour and as the
// expected value in pixelsOf.
constexpr uint32 kFilmStripRed = 0xFFFF0000, kFilmStripBlue = 0xFF0000FF, kFilmStripGreen = 0xFF00FF00;

// The fixture holds the creation reference of each strip and target it hands out. A film strip
// built on one takes a reference of its own, so a test releases only what it got from copyRect,
// createScaled or clone.
class FilmStripTest : public imagetest::ImageFileTest {
protected:
    // The references go first and the base class part is torn down last.
    void TearDown() override {
        for (UBitmap* b : made) b->release();
        imagetest::ImageFileTest::TearDown();
    }
    // A strip bitmap kept until the test ends.
    UBitmap* stripOf(int32 width, int32 height) {
        // A new bitmap starts with one reference, which belongs to this list.
        made.push_back(new UBitmap(UPoint(width, height), 0));
        return made.back();
    }
    // count frames of 4 x 4 in the given alignment: frame i painted colours[i].
    UBitmap* coloured(int32 align, const std::vector<uint32>& colours) {
        const int32 n = int32(colours.size());
        // Only kHorizontal lays the frames side by side; another value stacks them. Three colours
        // give 12 x 4 or 4 x 12.
        UBitmap* strip = align == UFilmStrip::kHorizontal ? stripOf(4 * n, 4) : stripOf(4, 4 * n);
        for (int32 i = 0; i < n; ++i) {
            // The numbers are left, top, right and bottom, not a size: frame 1 of a horizontal
            // strip covers 4,0 to 8,4.
            if (align == UFilmStrip::kHorizontal)
                paint(*strip, 4 * i, 0, 4 * i + 4, 4, colours[size_t(i)]);
            else
                paint(*strip, 0, 4 * i, 4, 4 * i + 4, colours[size_t(i)]);
        }
        return strip;
    }
    std::vector<UBitmap*> made;
};

// Frame size is the strip size divided by the count with the remainder dropped: 100 rows in 3
// frames give 33 each, and frame 2 ends at row 99.
TEST_F(FilmStripTest, framesDivideTheStrip) {
    struct Case {
        const char* name;
        int32 width, height, count, align, current;
        int32 frameWidth, frameHeight;
        FRect first, last, outside; // frames 0, count - 1 and count + 2
        // Where the current frame starts in the strip: frame 1 of height 33 gives (0, 33), frame 3
        // of width 10 gives (30, 0).
        FPoint offset;
    };
    const Case cases[] = {
        {"three stacked frames, row 99 in none",
         30,
         100,
         3,
         0,
         1,
         30,
         33,
         {0, 0, 30, 33},
         {0, 66, 30, 99},
         {0, 165, 30, 198},
         FPoint(0, 33)},
        {"four frames side by side",
         40,
         8,
         4,
         1,
         3,
         10,
         8,
         {0, 0, 10, 8},
         {30, 0, 40, 8},
         {60, 0, 70, 8},
         FPoint(30, 0)},
        {"frame count 0 is one frame",
         12,
         9,
         0,
         0,
         0,
         12,
         9,
         {0, 0, 12, 9},
         {0, 0, 12, 9},
         {0, 27, 12, 36},
         FPoint(0, 0)},
        {"side by side, count 0",
         12,
         9,
         0,
         1,
         0,
         12,
         9,
         {0, 0, 12, 9},
         {0, 0, 12, 9},
         {36, 0, 48, 9},
         FPoint(0, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UFilmStrip film(stripOf(c.width, c.height), c.count, c.align, 100, c.current);
        // Read back from the film strip because 0 has become 1 there. With the raw count, the last
        // frame of the "count 0" rows would be frame -1.
        const int32 count = film.getFrameCount();
        EXPECT_EQ(count, c.count < 1 ? 1 : c.count);
        EXPECT_EQ(film.getWidth(), c.frameWidth);
        EXPECT_EQ(film.getHeight(), c.frameHeight);
        EXPECT_EQ(rectText(film.getFrameRect(0).rect), rectText(c.first));
        EXPECT_EQ(rectText(film.getFrameRect(count - 1).rect), rectText(c.last));
        // The index is not clamped: with three frames of 33 rows, frame 5 starts at 5 * 33 = 165,
        // below the strip's 100 rows.
        EXPECT_EQ(rectText(film.getFrameRect(count + 2).rect), rectText(c.outside));
        EXPECT_EQ(film.getFrameTransform().getOffset(), c.offset);
        EXPECT_EQ(film.getCurrentFrame(), c.current);
        // The film strip has no native bitmap itself and resolves to the strip, while it stays its
        // own delegate.
        EXPECT_EQ(film.resolveBitmap(), film.getStrip());
        EXPECT_EQ(film.getDelegate(), &film);
        EXPECT_EQ(film.getNativeBitmap(), nullptr);
    }
}

// Index and part follow different rules, so a value can pick a frame whose part is still empty.
TEST_F(FilmStripTest, valuesPickFrames) {
    struct Case {
        int32 count;
        float value;
        int32 index;
        FRect part; // the first truncate(count * value) frames of a 10 x 40 vertical strip, value
                    // clamped so that the part is never inverted nor past the strip
    };
    // The indexes fit value * (count - 1) rounded to the nearest and held within the strip. For 4
    // frames at 0.2 that is 0.6, so frame 1, while the part takes 4 * 0.2 = 0.8, truncated to no
    // frame. For 5 frames at 0.35 it is 1.4, so frame 1, and the part is 1.75, truncated to one
    // frame of 8 rows.
    const Case cases[] = {
        {4, 0.5f, 2, {0, 0, 10, 20}},
        {4, 0.0f, 0, {0, 0, 10, 0}},
        {4, 1.0f, 3, {0, 0, 10, 40}},
        {4, -2.0f, 0, {0, 0, 10, 0}},
        {4, 7.0f, 3, {0, 0, 10, 40}},
        {4, 0.2f, 1, {0, 0, 10, 0}},
        {1, 0.9f, 0, {0, 0, 10, 0}},
        {5, 0.35f, 1, {0, 0, 10, 8}},
        // A value that is not a number picks the first frame and no part.
        {4, std::numeric_limits<float>::quiet_NaN(), 0, {0, 0, 10, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.count) + " frames at " + std::to_string(c.value));
        UFilmStrip film(stripOf(10, 40), c.count, UFilmStrip::kVertical);
        EXPECT_EQ(film.getFrameIndex(c.value), c.index);
        EXPECT_EQ(rectText(film.getPartRect(c.value).rect), rectText(c.part));
    }
}

// The recorder notes each piece as source rectangle, target rectangle and, unless it is 0, the
// mode. Frames here are 10 x 10.
TEST_F(FilmStripTest, frameDrawsSendTheFramesPart) {
    UFilmStrip film(stripOf(30, 10), 3, UFilmStrip::kHorizontal);
    PieceRecorder device;
    film.drawFrame(&device, UPoint(5, 6), 1, 0);
    film.drawFrame(&device, UPoint(0, 0), 2, 5);
    // 0.5 * (3 - 1) = 1, so frame 1 is sent in its own size.
    film.drawFrameForValue(&device, UPoint(1, 2), 0.5f, 0);
    // The second point is a target size: frame 2 is stretched from 10 x 10 to 20 x 5.
    film.drawFrameForValue(&device, UPoint(1, 2), UPoint(20, 5), 1.0f, 0);
    // 3 * 0.7 = 2.1 truncates to two whole frames, sent as a single piece 20 wide.
    film.drawPart(&device, UPoint(3, 4), 0.7f);
    const std::vector<std::string> expected = {
        "10,0,20,10 -> 5,6,15,16", "20,0,30,10 -> 0,0,10,10 mode 5", "10,0,20,10 -> 1,2,11,12",
        "20,0,30,10 -> 1,2,21,7",  "0,0,20,10 -> 3,4,23,14",
    };
    // Comparing the whole list also checks the order, and that no call sent a second piece.
    EXPECT_EQ(device.pieces, expected);
}

TEST_F(FilmStripTest, bitmapOperationsWorkOnTheCurrentFrame) {
    UBitmap* strip = coloured(UFilmStrip::kVertical, {kFilmStripRed, kFilmStripBlue, kFilmStripRed});
    // Frame 1 is current, which is rows 4 to 7 of the 12.
    UFilmStrip film(strip, 3, UFilmStrip::kVertical, 100, 1);

    // The rectangle is relative to the current frame, so 0,0 to 4,4 reads the blue rows. The copy
    // is a new bitmap outside the fixture's list and is released below.
    UBitmap* copy = film.copyRect(URect(FRect(0, 0, 4, 4)));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(pixelsOf(*copy), std::vector<uint32>(16, kFilmStripBlue));
    copy->release();

    // Drawing into the film strip lands in frame 1 only.
    UBitmap* green = stripOf(4, 2);
    paint(*green, 0, 0, 4, 2, kFilmStripGreen);
    // Target rows 1 and 2 of frame 1 are strip rows 4 + 1 and 4 + 2.
    EXPECT_TRUE(film.drawFrom(green, URect(FRect(0, 0, 4, 2)), URect(FRect(0, 1, 4, 3)), 0));
    const std::vector<uint32> pixels = pixelsOf(*strip);
    ASSERT_EQ(pixels.size(), 48u);
    // The strip is 4 pixels wide, so y * 4 is the first pixel of row y. Checking all 12 rows shows
    // that the neighbouring frames stayed red.
    for (int32 y = 0; y < 12; ++y) {
        SCOPED_TRACE(y);
        const uint32 expected = (y == 5 || y == 6)  ? kFilmStripGreen
                                : (y >= 4 && y < 8) ? kFilmStripBlue
                                                    : kFilmStripRed;
        EXPECT_EQ(pixels[size_t(y) * 4], expected);
    }

    // Keying works on the whole strip.
    film.setTransparentColor(UColor(kFilmStripRed));
    // Pixel 0 lies in frame 0, which is not current, and is keyed all the same; the blue pixel at
    // row 4 keeps its value.
    EXPECT_EQ(pixelsOf(*strip)[0], 0u);
    EXPECT_EQ(pixelsOf(*strip)[size_t(4 * 4)], kFilmStripBlue);
}

TEST_F(FilmStripTest, plainDrawAnswersFalseOutsideTheDisabledModes) {
    UFilmStrip film(coloured(UFilmStrip::kVertical, {kFilmStripRed, kFilmStripBlue}), 2,
                    UFilmStrip::kVertical, 100, 1);
    UBitmap* target = stripOf(4, 4);
    struct Case {
        int16 mode;
        bool drawn;
    };
    // Mode 8 comes last on purpose: the target is cleared before each case, so the pixel looked at
    // after the loop is the one mode 8 drew.
    const Case cases[] = {{0, false}, {3, false}, {1, false}, {5, true}, {8, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        target->clear();
        UOffscreen device(target, nullptr);
        EXPECT_EQ(film.draw(&device, URect(FRect(0, 0, 4, 4)), URect(FRect(0, 0, 4, 4)), c.mode), c.drawn);
    }
    // The disabled look is the current (blue) frame, greyed and half transparent.
    const uint32 pixel = pixelsOf(*target)[0];
    // Strictly between 0 and 255: something was drawn, and it is not opaque.
    EXPECT_GT(pixel >> 24, 0u);
    EXPECT_LT(pixel >> 24, 255u);
}

// Frame rectangles are computed for any index, so the draw itself must leave the target untouched
// when the rectangle lies off the strip.
TEST_F(FilmStripTest, framesOutsideTheStripDrawNothing) {
    UFilmStrip film(coloured(UFilmStrip::kVertical, {kFilmStripRed, kFilmStripBlue, kFilmStripGreen}), 3,
                    UFilmStrip::kVertical);
    struct Case {
        int32 index;
        uint32 pixel;
    };
    // Index 3 is the first one past the end and -1 the last one before the start; both leave all
    // 16 pixels at 0.
    const Case cases[] = {{1, kFilmStripBlue}, {5, 0}, {3, 0}, {-1, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        UBitmap* target = stripOf(4, 4);
        {
            // The inner block ends the device before the target's pixels are read.
            UOffscreen device(target, nullptr);
            film.drawFrame(&device, UPoint(0, 0), c.index, 0);
        }
        EXPECT_EQ(pixelsOf(*target), std::vector<uint32>(16, c.pixel));
    }
}

TEST_F(FilmStripTest, scaledFramesDoNotDependOnTheCurrentFrame) {
    UBitmap* strip = coloured(UFilmStrip::kHorizontal, {kFilmStripRed, kFilmStripBlue, kFilmStripGreen});
    // Width and height of one scaled frame, not of the whole strip.
    const int32 size[2] = {2, 3};
    std::vector<uint32> first;
    for (int32 current : {0, 2}) {
        SCOPED_TRACE(current);
        UFilmStrip film(strip, 3, UFilmStrip::kHorizontal, 250, current);
        UBitmap* scaled = film.createScaled(size, 2);
        ASSERT_NE(scaled, nullptr);
        // Checked before the static_cast below, which does no check itself.
        ASSERT_TRUE(scaled->isTypeOf("UFilmStrip"));
        auto* scaledFilm = static_cast<UFilmStrip*>(scaled);
        EXPECT_EQ(scaledFilm->getFrameCount(), 3);
        EXPECT_EQ(scaledFilm->getFrameAlign(), UFilmStrip::kHorizontal);
        EXPECT_EQ(scaledFilm->getCurrentFrame(), current);
        EXPECT_EQ(scaledFilm->getInterval(), 250);
        EXPECT_EQ(scaledFilm->getWidth(), 2);
        EXPECT_EQ(scaledFilm->getHeight(), 3);
        ASSERT_NE(scaledFilm->getStrip(), nullptr);
        // Three frames of width 2; with height 3 that makes the 18 pixels expected below.
        EXPECT_EQ(scaledFilm->getStrip()->getWidth(), 6);
        const std::vector<uint32> pixels = pixelsOf(*scaledFilm->getStrip());
        ASSERT_EQ(pixels.size(), 18u);
        // Pixels 0, 2 and 5 of the top row fall in frames 0, 1 and 2, so each frame was scaled
        // without mixing in its neighbour's colour.
        EXPECT_EQ(pixels[0], kFilmStripRed);
        EXPECT_EQ(pixels[2], kFilmStripBlue);
        EXPECT_EQ(pixels[5], kFilmStripGreen);
        // The first pass keeps its pixels, and the pass with frame 2 current must match them.
        if (first.empty())
            first = pixels;
        else
            EXPECT_EQ(pixels, first);
        scaled->release();
    }
    // Without a strip there is nothing to scale: the result is null and the width 0.
    UFilmStrip empty;
    EXPECT_EQ(empty.createScaled(size, 2), nullptr);
    EXPECT_EQ(empty.getWidth(), 0);
}

TEST_F(FilmStripTest, clonesShareTheStrip) {
    UBitmap* strip = stripOf(8, 16);
    UFilmStrip film(strip, 4, UFilmStrip::kVertical, 40, 3);
    film.setAlpha(0.25);
    // One reference is the fixture's and one the film strip's.
    EXPECT_EQ(strip->getRefCount(), 2);
    auto* copy = static_cast<UFilmStrip*>(film.clone());
    EXPECT_TRUE(copy->isTypeOf("UBitmap"));
    EXPECT_EQ(copy->getStrip(), strip);
    // The clone adds a third reference to the same strip instead of copying pixels, and gives it
    // back when released.
    EXPECT_EQ(strip->getRefCount(), 3);
    EXPECT_EQ(copy->getFrameCount(), 4);
    EXPECT_EQ(copy->getCurrentFrame(), 3);
    EXPECT_EQ(copy->getInterval(), 40);
    EXPECT_EQ(copy->getAlpha(), 0.25);
    // 16 rows in 4 frames are 4 each, so frame 3 starts at row 12.
    EXPECT_EQ(copy->getFrameTransform().getOffset(), FPoint(0, 12));
    copy->release();
    EXPECT_EQ(strip->getRefCount(), 2);
}

TEST_F(FilmStripTest, pixelAlphaIsReadFromTheFrameAskedFor) {
    constexpr uint32 kHalfRed = 0x80FF0000;
    // Both alignments are needed: point (4, 1) of frame 0 is off a vertical strip, but in a
    // horizontal one it is frame 1's pixel with alpha 0x80, and the answer must still be 0.
    for (int32 align : {int32(UFilmStrip::kVertical), int32(UFilmStrip::kHorizontal)}) {
        UBitmap* strip = coloured(align, {kFilmStripRed, kHalfRed, 0x00000000});
        // Frame 0 stays current throughout, so the answers for frames 1 and 2 come from the index
        // passed in.
        UFilmStrip film(strip, 3, align, 100, 0);
        struct Case {
            int32 frame;
            UPoint at;
            int32 alpha;
        };
        const Case cases[] = {
            {0, UPoint(1, 1), 255},
            {1, UPoint(3, 3), 0x80},
            {2, UPoint(0, 0), 0},
            // Outside the frame nothing is read from the neighbour.
            {0, UPoint(4, 1), 0},
            {0, UPoint(-1, 0), 0},
        };
        for (const Case& c : cases)
            EXPECT_EQ(film.getPixelAlpha(c.frame, c.at), c.alpha) << align << " frame " << c.frame;
    }
}

} // namespace
