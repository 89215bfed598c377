// Pixel cases of the colour filters over small fixture bitmaps. The expected pixels were worked
// out from the filters' arithmetic on their own (single precision where "Tint" computes in it).
#include "tests/ui/graphics/filters/filterfixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using filtertest::FilterTest;
using Graphics::IBitmap;

class ColorFilters : public FilterTest {};

// Straight fixture pixels: black, white, (10, 20, 30), half-transparent red, transparent black,
// (0x33, 0x66, 0xCC), green, a three-quarter-opaque brown.
const std::vector<uint32> kStraight = {0xFF000000u, 0xFFFFFFFFu, 0xFF0A141Eu, 0x80FF0000u,
                                       0x00000000u, 0xFF3366CCu, 0xFF00FF00u, 0xC0804020u};

TEST_F(ColorFilters, tintPixels) {
    struct Case {
        const char* label;
        uint32 color;
        double factor;
        std::vector<uint32> expected;
    };
    const Case cases[] = {
        // Defaults: red at full strength. Black becomes blue 1; white stays white, red's excess
        // luminance pushed into green and blue.
        {"red, factor 1",
         0xFFFF0000u,
         1.0,
         {0xFF000001u, 0xFFFFFFFFu, 0xFF320001u, 0x80FF0001u, 0x00000001u, 0xFFFF0A0Au, 0xFFFF4949u,
          0xC0EC0001u}},
        {"blue-ish, factor 1",
         0xFF2080FFu,
         1.0,
         {0xFF000001u, 0xFFFFFFFFu, 0xFF051429u, 0x801A68D0u, 0x00000001u, 0xFF1C70E0u, 0xFF30A9FFu,
          0xC01861C1u}},
        {"blue-ish, factor 0.5",
         0xFF2080FFu,
         0.5,
         {0xFF000001u, 0xFFFFFFFFu, 0xFF071423u, 0x808C3468u, 0x00000001u, 0xFF276BD6u, 0xFF18D47Fu,
          0xC04C5070u}},
        // Factor 0 is the source, except that a blue byte of 0 becomes 1.
        {"factor 0",
         0xFF00FF00u,
         0.0,
         {0xFF000001u, 0xFFFFFFFFu, 0xFF0A141Eu, 0x80FF0001u, 0x00000001u, 0xFF3366CCu, 0xFF00FF01u,
          0xC0804020u}},
        // The tint colour's alpha takes no part.
        {"transparent white tint",
         0x00FFFFFFu,
         1.0,
         {0xFF000001u, 0xFFFFFFFFu, 0xFF111111u, 0x80585858u, 0x00000001u, 0xFF5F5F5Fu, 0xFF888888u,
          0xC0525252u}},
    };
    for (const Case& c : cases) {
        IBitmapFilter* filter = makeFilter("Tint");
        ASSERT_NE(filter, nullptr);
        setInt(filter, "color", c.color);
        setFloat(filter, "factor", c.factor);
        EXPECT_EQ(run(filter, 4, 2, kStraight), c.expected) << c.label;
        filter->release();
    }
}

TEST_F(ColorFilters, blackTintGivesTheGreyOfEachPixelsLuminance) {
    // Black has no luminance to share out; it tints like every grey: each pixel becomes the grey
    // of its own weighted luminance (the same pixels as a white tint), never a division by zero.
    const std::vector<uint32> grey = {0xFF000001u, 0xFFFFFFFFu, 0xFF111111u, 0x80585858u,
                                      0x00000001u, 0xFF5F5F5Fu, 0xFF888888u, 0xC0525252u};
    for (uint32 black : {0xFF000000u, 0x00000000u}) {
        IBitmapFilter* filter = makeFilter("Tint");
        ASSERT_NE(filter, nullptr);
        setInt(filter, "color", black);
        EXPECT_EQ(run(filter, 4, 2, kStraight), grey) << std::hex << black;
        filter->release();
    }
}

TEST_F(ColorFilters, desaturatePixels) {
    struct Case {
        double grayFactor;
        double alphaFactor;
        uint32 source;
        uint32 expected;
    };
    const Case cases[] = {
        {1.0, 1.0, 0xFF0A141Eu, 0xFF141414u}, // (10 + 20 + 30) / 3 = 20, alpha kept
        {1.0, 0.5, 0xFF0A141Eu, 0x7F141414u}, // alpha halved, truncated
        {2.0, 1.0, 0xFFFFFFFFu, 0xFFFEFEFEu}, // 510 wraps to 254: nothing is clamped
        {3.0, 2.0, 0xC80A141Eu, 0x903C3C3Cu}, // 200 x 2 wraps to 144
        {0.0, 0.0, 0xFF0A141Eu, 0x00000000u},
        {-1.0, 1.0, 0xFF0A141Eu, 0xFFECECECu}, // -20 keeps its low 8 bits
        {0.5, 1.0, 0x80FF0000u, 0x802A2A2Au},  // straight colours: red 255 / 6 = 42
    };
    for (const Case& c : cases) {
        IBitmapFilter* filter = makeFilter("Desaturate");
        ASSERT_NE(filter, nullptr);
        setFloat(filter, "grayFactor", c.grayFactor);
        setFloat(filter, "alphaFactor", c.alphaFactor);
        EXPECT_EQ(run(filter, 1, 1, {c.source}), std::vector<uint32>{c.expected})
            << c.grayFactor << " " << c.alphaFactor << " " << std::hex << c.source;
        filter->release();
    }
}

TEST_F(ColorFilters, replaceColorComparesAllFourChannels) {
    struct Case {
        const char* label;
        bool setColours;
        uint32 toReplace;
        uint32 replacement;
        std::vector<uint32> expected;
    };
    const Case cases[] = {
        // Defaults: opaque black becomes opaque grey; transparent black stays.
        {"defaults",
         false,
         0,
         0,
         {0xFF808080u, 0xFFFFFFFFu, 0xFF0A141Eu, 0x80FF0000u, 0x00000000u, 0xFF3366CCu, 0xFF00FF00u,
          0xC0804020u}},
        {"half red",
         true,
         0x80FF0000u,
         0x11223344u,
         {0xFF000000u, 0xFFFFFFFFu, 0xFF0A141Eu, 0x11223344u, 0x00000000u, 0xFF3366CCu, 0xFF00FF00u,
          0xC0804020u}},
        {"red of another alpha", true, 0xFFFF0000u, 0xFF0000FFu, kStraight},
        {"transparent black",
         true,
         0x00000000u,
         0xFFFFFF00u,
         {0xFF000000u, 0xFFFFFFFFu, 0xFF0A141Eu, 0x80FF0000u, 0xFFFFFF00u, 0xFF3366CCu, 0xFF00FF00u,
          0xC0804020u}},
    };
    for (const Case& c : cases) {
        IBitmapFilter* filter = makeFilter("ReplaceColor");
        ASSERT_NE(filter, nullptr);
        if (c.setColours) {
            setInt(filter, "colorToReplace", c.toReplace);
            setInt(filter, "replaceColor", c.replacement);
        }
        EXPECT_EQ(run(filter, 4, 2, kStraight), c.expected) << c.label;
        filter->release();
    }
}

// Opaque pixels, transparent black and a half-transparent red (premultiplied 0x80800000): black,
// white, grey 128, red, 0, (0x33, 0x66, 0xCC), dark green, half red.
const std::vector<uint32> kHslSource = {0xFF000000u, 0xFFFFFFFFu, 0xFF808080u, 0xFFFF0000u,
                                        0x00000000u, 0xFF3366CCu, 0xFF204010u, 0x80FF0000u};

TEST_F(ColorFilters, adjustHslPixels) {
    struct Case {
        const char* label;
        double hueOffset;
        double saturationShift;
        double luminanceShift;
        std::vector<uint32> expected; // premultiplied
    };
    const Case cases[] = {
        // Lightness unchanged (the shift truncates to 0): the identity curve, where the channel
        // scale 0.0039215686 (a little under 1 / 255) costs the top value one step.
        {"luminance 0.497",
         0.5,
         0.5,
         0.497,
         {0xFF000000u, 0xFFFEFEFEu, 0xFF7F7F7Fu, 0xFFFE0000u, 0x00000000u, 0xFF3265CBu, 0xFF1F3E0Fu,
          0x807E0000u}},
        {"luminance 0.503",
         0.5,
         0.5,
         0.503,
         {0xFF000000u, 0xFFFEFEFEu, 0xFF7F7F7Fu, 0xFFFE0000u, 0x00000000u, 0xFF3265CBu, 0xFF1F3E0Fu,
          0x807E0000u}},
        // A third of a turn: red becomes green.
        {"hue +120",
         0.5 + 1.0 / 3,
         0.5,
         0.5,
         {0xFF000000u, 0xFFFEFEFEu, 0xFF7F7F7Fu, 0xFF00FE00u, 0x00000000u, 0xFFCB3265u, 0xFF0F1F3Eu,
          0x80007E00u}},
        // The strongest brightening (e = 2.25); the half red's colour passes its alpha, which
        // rises with it.
        {"luminance 1.0",
         0.5,
         0.5,
         1.0,
         {0xFF000000u, 0xFFFEFEFEu, 0xFFC8C8C8u, 0xFFFF9292u, 0x00000000u, 0xFFA8BEE9u, 0xFF3F7F1Fu,
          0xF0F00000u}},
        {"luminance 0.0",
         0.5,
         0.5,
         0.0,
         {0xFF000000u, 0xFFBBBBBBu, 0xFF474747u, 0xFF8F0000u, 0x00000000u, 0xFF1C3973u, 0xFF102008u,
          0x80420000u}},
        {"saturation 0.0",
         0.5,
         0.0,
         0.5,
         {0xFF000000u, 0xFFFEFEFEu, 0xFF7F7F7Fu, 0xFF7F7F7Fu, 0x00000000u, 0xFF7F7F7Fu, 0xFF272727u,
          0x803F3F3Fu}},
        {"saturation 1.0",
         0.5,
         1.0,
         0.5,
         {0xFF000000u, 0xFFFEFEFEu, 0xFF7F7F7Fu, 0xFFFE0000u, 0x00000000u, 0xFF0054FEu, 0xFF194E00u,
          0x807E0000u}},
        {"all three",
         0.25,
         0.75,
         0.6,
         {0xFF000000u, 0xFFFEFEFEu, 0xFF909090u, 0xFF9021FFu, 0x00000000u, 0xFF2CF34Du, 0xFF581204u,
          0x944A0094u}},
    };
    for (const Case& c : cases) {
        IBitmapFilter* filter = makeFilter("AdjustHSL");
        ASSERT_NE(filter, nullptr);
        setFloat(filter, "hueOffset", c.hueOffset);
        setFloat(filter, "saturationShift", c.saturationShift);
        setFloat(filter, "luminanceShift", c.luminanceShift);
        const std::vector<uint32> result = run(filter, 4, 2, kHslSource, true);
        EXPECT_EQ(result, c.expected) << c.label;
        // No colour byte ever ends above its alpha.
        for (uint32 pixel : result)
            for (int32 shift : {16, 8, 0})
                EXPECT_LE(pixel >> shift & 0xFF, pixel >> 24) << c.label << std::hex << pixel;
        filter->release();
    }
}

TEST_F(ColorFilters, adjustHslWithoutChangeAnswersTheSourceItself) {
    IBitmap* source = makeBitmap(4, 2, kHslSource);
    ASSERT_NE(source, nullptr);
    IBitmapFilter* filter = makeFilter("AdjustHSL");
    ASSERT_NE(filter, nullptr);
    setObject(filter, "Bitmap", source);
    EXPECT_EQ(output(filter), source);
    // A shift, however small, makes a new bitmap.
    setFloat(filter, "hueOffset", 0.5000001);
    IBitmap* shifted = output(filter);
    EXPECT_NE(shifted, nullptr);
    EXPECT_NE(shifted, source);
    filter->release();
    EXPECT_EQ(source->release(), 0u);
}

TEST_F(ColorFilters, adjustHslTakesParametersFarOutsideTheirRanges) {
    // Nothing is range-checked; a hue of many turns, or a value that is no number, still ends.
    struct Case {
        double hueOffset;
        double luminanceShift;
    };
    const Case cases[] = {{1e300, 0.5}, {-1e300, 0.5}, {INFINITY, 0.5}, {NAN, NAN}, {7.25, 40.0}};
    for (const Case& c : cases) {
        IBitmapFilter* filter = makeFilter("AdjustHSL");
        ASSERT_NE(filter, nullptr);
        setFloat(filter, "hueOffset", c.hueOffset);
        setFloat(filter, "luminanceShift", c.luminanceShift);
        const std::vector<uint32> result = run(filter, 4, 2, kHslSource, true);
        EXPECT_EQ(result.size(), kHslSource.size()) << c.hueOffset;
        // Transparent black stays 0 whatever the parameters.
        if (result.size() == kHslSource.size()) {
            EXPECT_EQ(result[4], 0u) << c.hueOffset;
        }
        filter->release();
    }
}

} // namespace
