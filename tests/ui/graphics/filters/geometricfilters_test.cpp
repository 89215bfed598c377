// Pixel cases of the geometric filters ("Mirror", "Rotate", "PNMScale") over small fixture
// bitmaps. They work on premultiplied pixels, so fixtures are written and read premultiplied.
#include "sequencer/ui/graphics/filters/pnmscalefilter.h"

#include "tests/ui/graphics/filters/filterfixture.h"

#include "sequencer/base/values/ftaggedvalue.h"
#include "sequencer/ui/graphics/drawing/vector.h"
#include "sequencer/ui/graphics/graphics.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using filtertest::FilterTest;
using Graphics::IBitmap;

class GeometricFilters : public FilterTest {
protected:
    // A width x height bitmap holding premultiplied argb.
    IBitmap* premultipliedBitmap(int32 width, int32 height, const std::vector<uint32>& argb) {
        IBitmap* bitmap = makeEmptyBitmap(width, height);
        if (bitmap) writePremultiplied(bitmap, argb);
        return bitmap;
    }
    // Renders filter over source and answers the result's premultiplied pixels and size.
    std::vector<uint32> render(IBitmapFilter* filter, IBitmap* source, Graphics::Point* size = nullptr) {
        setObject(filter, "Bitmap", source);
        IBitmap* result = output(filter);
        if (size) *size = sizeOf(result);
        return result ? readPixels(result, true) : std::vector<uint32>{};
    }
};

// 3 x 2, row by row: six distinct pixels, one of them half transparent.
const std::vector<uint32> kSix = {0xFF102030u, 0xFF405060u, 0x80402010u,
                                  0xFFA0B0C0u, 0xFFD0E0F0u, 0x00000000u};

TEST_F(GeometricFilters, mirrorFlipsByItsTwoSwitches) {
    struct Case {
        double horizontal;
        double vertical;
        std::vector<uint32> expected;
    };
    const Case cases[] = {
        {1.0, 0.0, {kSix[2], kSix[1], kSix[0], kSix[5], kSix[4], kSix[3]}},
        {0.5, 0.0, {kSix[2], kSix[1], kSix[0], kSix[5], kSix[4], kSix[3]}},
        {0.0, 0.5, {kSix[3], kSix[4], kSix[5], kSix[0], kSix[1], kSix[2]}},
        {0.0, 7.0, {kSix[3], kSix[4], kSix[5], kSix[0], kSix[1], kSix[2]}},
        // Both: half a turn.
        {0.5, 0.5, {kSix[5], kSix[4], kSix[3], kSix[2], kSix[1], kSix[0]}},
    };
    IBitmap* source = premultipliedBitmap(3, 2, kSix);
    ASSERT_NE(source, nullptr);
    for (const Case& c : cases) {
        IBitmapFilter* filter = makeFilter("Mirror");
        ASSERT_NE(filter, nullptr);
        setFloat(filter, "horizontal", c.horizontal);
        setFloat(filter, "vertical", c.vertical);
        EXPECT_EQ(render(filter, source), c.expected) << c.horizontal << " " << c.vertical;
        filter->release();
    }
    source->release();
}

TEST_F(GeometricFilters, mirrorBelowHalfOnBothAnswersTheSourceItself) {
    IBitmap* source = premultipliedBitmap(3, 2, kSix);
    ASSERT_NE(source, nullptr);
    IBitmapFilter* filter = makeFilter("Mirror");
    ASSERT_NE(filter, nullptr);
    setFloat(filter, "horizontal", 0.49);
    setFloat(filter, "vertical", 0.49);
    setObject(filter, "Bitmap", source);
    EXPECT_EQ(output(filter), source);
    filter->release();
    EXPECT_EQ(source->release(), 0u);
}

TEST_F(GeometricFilters, mirrorOfOddHeightKeepsTheMiddleRow) {
    const std::vector<uint32> column = {0xFF000001u, 0xFF000002u, 0xFF000003u};
    IBitmap* source = premultipliedBitmap(1, 3, column);
    ASSERT_NE(source, nullptr);
    IBitmapFilter* filter = makeFilter("Mirror");
    ASSERT_NE(filter, nullptr);
    setFloat(filter, "vertical", 1.0); // and horizontal by default: half a turn
    EXPECT_EQ(render(filter, source), (std::vector<uint32>{0xFF000003u, 0xFF000002u, 0xFF000001u}));
    filter->release();
    source->release();
}

TEST_F(GeometricFilters, rotateByNothingReproducesTheSource) {
    IBitmap* source = premultipliedBitmap(3, 2, kSix);
    ASSERT_NE(source, nullptr);
    for (double interpolation : {0.0, 1.0}) { // blending with fx = fy = 0 gives P00 the weight 1
        IBitmapFilter* filter = makeFilter("Rotate");
        ASSERT_NE(filter, nullptr);
        setFloat(filter, "interpolation", interpolation);
        Graphics::Point size;
        EXPECT_EQ(render(filter, source, &size), kSix) << interpolation;
        EXPECT_EQ(size.x, 3);
        EXPECT_EQ(size.y, 2);
        filter->release();
    }
    source->release();
}

TEST_F(GeometricFilters, rotateByAQuarterTurnKeepsTheSizeAndLeavesUncoveredPixelsAsMade) {
    // 4 x 3, turned counter-clockwise about its centre: the bottom row comes to the right. Every
    // result pixel samples a source position half-way into a pixel, so truncating finds it.
    std::vector<uint32> source;
    for (uint32 i = 1; i <= 12; i++) source.push_back(0xFF000000u | i);
    IBitmap* bitmap = premultipliedBitmap(4, 3, source);
    ASSERT_NE(bitmap, nullptr);
    IBitmapFilter* filter = makeFilter("Rotate");
    ASSERT_NE(filter, nullptr);
    setFloat(filter, "angle", 0.25);
    Graphics::Point size;
    const std::vector<uint32> rotated = render(filter, bitmap, &size);
    EXPECT_EQ(size.x, 4);
    EXPECT_EQ(size.y, 3);
    // The first column's sources lie above the source: those pixels keep the new bitmap's 0.
    const uint32 o = 0xFF000000u;
    EXPECT_EQ(rotated, (std::vector<uint32>{0, o | 4, o | 8, o | 12, 0, o | 3, o | 7, o | 11, 0, o | 2, o | 6,
                                            o | 10}));
    filter->release();
    bitmap->release();
}

TEST_F(GeometricFilters, rotateWithExtendGrowsToHoldTheTurnedImage) {
    struct Case {
        double angle;
        int32 width;
        int32 height;
        double resultWidth;
        double resultHeight;
    };
    const Case cases[] = {
        // Corner x' from -70.71 to 70.71 with x0 = -70: floor(140.71) = 140; y' from 0 to 141.42.
        {0.125, 100, 100, 140, 141},
        {0.0, 100, 100, 100, 100},
        {0.25, 40, 10, 10, 40},
        {0.5, 40, 10, 40, 10},
    };
    for (const Case& c : cases) {
        IBitmap* source = makeEmptyBitmap(c.width, c.height);
        ASSERT_NE(source, nullptr);
        IBitmapFilter* filter = makeFilter("Rotate");
        ASSERT_NE(filter, nullptr);
        setFloat(filter, "angle", c.angle);
        setFloat(filter, "extend", 1.0);
        setObject(filter, "Bitmap", source);
        const Graphics::Point size = sizeOf(output(filter));
        EXPECT_EQ(size.x, c.resultWidth) << c.angle;
        EXPECT_EQ(size.y, c.resultHeight) << c.angle;
        filter->release();
        source->release();
    }
}

TEST_F(GeometricFilters, rotateBlendsFourNeighboursWithItsOwnWeights) {
    // 4 x 3 turned by a quarter: every result pixel samples half-way between four source pixels
    // (fx = fy = 0.5), which weigh 0.5, 0.125, 0.125 and 0.25.
    std::vector<uint32> source(12, 0xFF000000u);
    source[2] = 0xFFC80000u; // (2, 0): red 200
    source[3] = 0xFF280000u; // (3, 0): red 40
    source[6] = 0xFF500000u; // (2, 1): red 80
    source[7] = 0xFF780000u; // (3, 1): red 120
    IBitmap* bitmap = premultipliedBitmap(4, 3, source);
    ASSERT_NE(bitmap, nullptr);
    IBitmapFilter* filter = makeFilter("Rotate");
    ASSERT_NE(filter, nullptr);
    setFloat(filter, "angle", 0.25);
    setFloat(filter, "interpolation", 1.0);
    const std::vector<uint32> rotated = render(filter, bitmap);
    ASSERT_EQ(rotated.size(), 12u);
    // Result (1, 1) samples (2.5, 0.5): 200 x 0.5 + 40 x 0.125 + 80 x 0.125 + 120 x 0.25 = 145.
    EXPECT_EQ(rotated[5], 0xFF910000u);
    // Result (0, 0) samples (3.5, -0.5): only P01 = (3, 0) lies inside, with weight 0.125;
    // outside neighbours count as 0 in every channel, and the pixel is written all the same.
    EXPECT_EQ(rotated[0], 0x1F050000u);
    filter->release();
    bitmap->release();
}

TEST_F(GeometricFilters, rotateTakesItsCentreFromTheVector) {
    // Half a turn about the top-left corner moves every pixel out of the bitmap.
    IBitmap* source = premultipliedBitmap(3, 2, kSix);
    ASSERT_NE(source, nullptr);
    IBitmapFilter* filter = makeFilter("Rotate");
    ASSERT_NE(filter, nullptr);
    auto* corner = new Vector(2, 0, 0);
    setObject(filter, "center", static_cast<IVectorValue*>(corner));
    setFloat(filter, "angle", 0.5);
    std::vector<uint32> expected(6, 0u);
    expected[0] = kSix[0]; // only (0, 0) stays put
    EXPECT_EQ(render(filter, source), expected);
    filter->release();
    EXPECT_EQ(corner->release(), 0u);
    source->release();
}

TEST(PNMScaleFilter, fixedPointScaleIsTheLargestWidthTimesAPowerOfTwoUpTo4096) {
    struct Case {
        int64 width;
        int64 scale;
    };
    const Case cases[] = {{100, 3200},  {5000, 4096}, {4097, 4096}, {4096, 4096}, {3000, 3000},
                          {2048, 4096}, {33, 2112},   {1, 4096},    {2049, 2049}};
    for (const Case& c : cases) EXPECT_EQ(PNMScaleFilter::fixedPointScale(c.width), c.scale) << c.width;
}

TEST_F(GeometricFilters, pnmScalePixels) {
    struct Case {
        const char* label;
        int32 width;
        int32 height;
        std::vector<uint32> source;
        double toWidth;
        double toHeight;
        std::vector<uint32> expected;
    };
    const std::vector<uint32> four = {0xFF000000u, 0xFFFFFFFFu, 0xFFFF0000u, 0xFF0000FFu};
    const std::vector<uint32> six = {0x80800000u, 0x00000000u, 0xFF00FF00u,
                                     0x40404040u, 0xFF102030u, 0xFF302010u};
    const Case cases[] = {
        {"4 x 1 to 2 x 1",
         4,
         1,
         {0xFF000000u, 0xFFFFFFFFu, 0xFF804020u, 0xFF204080u},
         2,
         1,
         {0xFF7F7F7Fu, 0xFF504050u}},
        {"2 x 2 to 3 x 3",
         2,
         2,
         four,
         3,
         3,
         {0xFF000000u, 0xFF7F7F7Fu, 0xFFFFFFFFu, 0xFF7F0000u, 0xFF7F3F7Fu, 0xFF7F7FFFu, 0xFFFF0000u,
          0xFF7F007Fu, 0xFF0000FFu}},
        {"2 x 2 to 1 x 1", 2, 2, four, 1, 1, {0xFF7F3F7Fu}},
        // Colours are averaged relative to alpha, then premultiplied again by the output alpha.
        {"3 x 2 to 2 x 4",
         3,
         2,
         six,
         2,
         4,
         {0x55550000u, 0xAA00AA00u, 0x55550000u, 0xAA00AA00u, 0x8030353Au, 0xFF25201Bu, 0x8030353Au,
          0xFF25201Bu}},
        {"3 x 2 to 5 x 1",
         3,
         2,
         six,
         5,
         1,
         {0x60602020u, 0x6B421A1Du, 0x80081018u, 0xD512650Du, 0xFF188F08u}},
        // Both sizes kept: rows are copied unchanged.
        {"3 x 2 to 3 x 2", 3, 2, six, 3, 2, six},
        // A transparent region stays transparent.
        {"transparent", 3, 2, std::vector<uint32>(6, 0u), 2, 3, std::vector<uint32>(6, 0u)},
    };
    for (const Case& c : cases) {
        IBitmap* source = premultipliedBitmap(c.width, c.height, c.source);
        ASSERT_NE(source, nullptr);
        IBitmapFilter* filter = makeFilter("PNMScale");
        ASSERT_NE(filter, nullptr);
        auto* size = new Vector(2, c.toWidth, c.toHeight);
        setObject(filter, "destinationSize", static_cast<IVectorValue*>(size));
        size->release();
        Graphics::Point made;
        EXPECT_EQ(render(filter, source, &made), c.expected) << c.label;
        EXPECT_EQ(made.x, c.toWidth) << c.label;
        EXPECT_EQ(made.y, c.toHeight) << c.label;
        filter->release();
        source->release();
    }
}

TEST_F(GeometricFilters, pnmScaleDefaultsTo200By200) {
    IBitmap* source = makeBitmap(2, 1, {0xFF102030u, 0xFF102030u});
    ASSERT_NE(source, nullptr);
    IBitmapFilter* filter = makeFilter("PNMScale");
    ASSERT_NE(filter, nullptr);
    Graphics::Point size;
    const std::vector<uint32> pixels = render(filter, source, &size);
    EXPECT_EQ(size.x, 200);
    EXPECT_EQ(size.y, 200);
    // One colour stays that colour, however far it is stretched.
    EXPECT_EQ(pixels, std::vector<uint32>(200 * 200, 0xFF102030u));
    filter->release();
    source->release();
}

TEST_F(GeometricFilters, pnmScaleOfAVeryTallSourceEnds) {
    // 20000 rows into one: a row's share rounds to 0 units of the fixed-point scale (4096 for a
    // width of 1), which would never fill the result row; each row weighs at least one unit.
    std::vector<uint32> column(20000, 0xFF204060u);
    IBitmap* source = premultipliedBitmap(1, 20000, column);
    ASSERT_NE(source, nullptr);
    IBitmapFilter* filter = makeFilter("PNMScale");
    ASSERT_NE(filter, nullptr);
    auto* size = new Vector(2, 1, 1);
    setObject(filter, "destinationSize", static_cast<IVectorValue*>(size));
    size->release();
    EXPECT_EQ(render(filter, source), std::vector<uint32>{0xFF204060u});
    filter->release();
    source->release();
}

TEST_F(GeometricFilters, pnmScaleOfAVeryWideSourceFillsEveryColumn) {
    // Wider than 4096 pixels, each source pixel's share of a result column is truncated (to 0
    // units from 8193 to 2), and the row ran out before the last columns were made, which stayed
    // transparent; they take the row's last pixel.
    struct Case {
        int32 width;
        double toWidth;
    };
    const Case cases[] = {{8193, 2}, {10000, 7}, {12345, 3}, {12345, 1000}, {5000, 100}};
    for (const Case& c : cases) {
        IBitmap* source = premultipliedBitmap(c.width, 1, std::vector<uint32>(size_t(c.width), 0xFF204060u));
        ASSERT_NE(source, nullptr);
        IBitmapFilter* filter = makeFilter("PNMScale");
        ASSERT_NE(filter, nullptr);
        auto* size = new Vector(2, c.toWidth, 1);
        setObject(filter, "destinationSize", static_cast<IVectorValue*>(size));
        size->release();
        EXPECT_EQ(render(filter, source), std::vector<uint32>(size_t(c.toWidth), 0xFF204060u))
            << c.width << " to " << c.toWidth;
        filter->release();
        source->release();
    }
}

TEST_F(GeometricFilters, pnmScaleToNothingRendersNothing) {
    IBitmap* source = makeBitmap(2, 1, {0xFF102030u, 0xFF102030u});
    ASSERT_NE(source, nullptr);
    for (double width : {0.0, -5.0}) {
        IBitmapFilter* filter = makeFilter("PNMScale");
        ASSERT_NE(filter, nullptr);
        auto* size = new Vector(2, width, 4);
        setObject(filter, "destinationSize", static_cast<IVectorValue*>(size));
        size->release();
        setObject(filter, "Bitmap", source);
        FTaggedValue out;
        EXPECT_EQ(filter->getParameter("Bitmap", out, kFilterOutput), kResultFailed) << width;
        filter->release();
    }
    source->release();
}

} // namespace
