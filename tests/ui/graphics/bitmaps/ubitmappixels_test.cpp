// The pixel, filter and scaling operations of bitmaps: direct pixel loops, the parameters the
// filter operations hand to their filters (seen through a stand-in filter registered in place
// of the real one) and the scaling paths.
#include "sequencer/base/values/ftaggedvalue.h"
#include "sequencer/ui/graphics/bitmaps/bitmapfilterfactory.h"
#include "sequencer/ui/graphics/bitmaps/ubitmap.h"
#include "sequencer/ui/graphics/bitmaps/udelegatedbitmap.h"
#include "sequencer/ui/graphics/colors/ucolor.h"
#include "sequencer/ui/graphics/drawing/uoffscreen.h"
#include "sequencer/ui/graphics/drawing/vector.h"
#include "sequencer/ui/graphics/graphics.h"
#include "sequencer/win/urect.h"
#include "tests/ui/graphics/bitmaps/stubfilter.h"
#include "tests/ui/graphics/gdiplusbitmapfixture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr uint32 kBitmapPixelsWhite = 0xFFFFFFFFu;

// Stands in for a filter of the factory: writes down every parameter set ("name=value"), and
// answers "Bitmap" with the input itself, or with a new empty bitmap of "destinationSize"
// when that was set ("sizes" lists them).
class StandInFilter : public StubFilter {
public:
    // These are static because the filters are created inside the factory through create, so a
    // test has no instance to ask. They outlive a test, and SetUp of the fixture resets them.
    static std::vector<std::string> parameters;
    static std::vector<std::string> sizes;
    // Makes getParameter fail, as a filter does that renders nothing.
    static bool answerNothing;
    // Makes setParameter fail for "Bitmap" while the other parameters are still accepted.
    static bool refuseSource;

    // input and output hold one reference each, also when both are the same bitmap, so both are
    // released.
    ~StandInFilter() override {
        if (input) input->release();
        if (output) output->release();
    }

    // "Bitmap" is kept as the input and not written down; the other parameters become text in the
    // order they arrive. The tests compare the whole list, so that order counts.
    tresult setParameter(const char8* name, const FTaggedValue& value) override {
        const std::string key = name;
        if (key == "Bitmap") {
            if (refuseSource) return ::kInvalidArgument;
            void* found = nullptr;
            if (value.value.object->queryInterface(Graphics::IBitmap::iid, &found) != kResultOk) return 1;
            // queryInterface has already added the reference that input takes over. The earlier
            // input is released only after the query succeeded, so a failed call leaves it in
            // place.
            if (input) input->release();
            input = static_cast<Graphics::IBitmap*>(found);
            return kResultOk;
        }
        // %g prints six significant digits, which hides float rounding: 0.49 held as a float is
        // still written "factor=0.49". A text longer than the buffer is cut, not overrun.
        char text[64];
        if (value.getKind() == FTaggedValue::kInteger)
            std::snprintf(text, sizeof text, "%s=%lld", name, static_cast<long long>(value.value.intValue));
        else if (value.getKind() == FTaggedValue::kFloat)
            std::snprintf(text, sizeof text, "%s=%g", name, value.value.floatValue);
        else {
            // A value that is neither integer nor float is taken for a vector object. The query
            // adds a reference, which is released once the components are copied.
            void* found = nullptr;
            value.value.object->queryInterface(IVectorValue::iid, &found);
            auto* vector = static_cast<IVectorValue*>(found);
            std::snprintf(text, sizeof text, "%s=vector %d %g %g %g %g", name, vector->getDimension(),
                          vector->getX(), vector->getY(), vector->getZ(), vector->getW());
            // The first two components become the size of the answer: a destinationSize of 3 by 2
            // is written as "vector 2 3 2 0 0" and makes getParameter create a 3x2 bitmap.
            width = vector->getX();
            height = vector->getY();
            vector->release();
        }
        parameters.push_back(text);
        return kResultOk;
    }

    // Neither the name nor the index is looked at. The output is made on the first call and kept,
    // so asking again answers the same bitmap and adds no second entry to sizes.
    tresult getParameter(const char8*, FTaggedValue& out, int32) override {
        if (answerNothing) return static_cast<tresult>(0x80004005);
        if (!output) {
            // A size wins over the input and does not need one, so a bitmap is answered even if
            // the source was refused.
            if (width > 0) {
                const Graphics::Point extent{width, height};
                output = Graphics::getFactory(false)->getBitmapFactory()->createBitmap(&extent);
                sizes.push_back(std::to_string(int(width)) + "x" + std::to_string(int(height)));
            } else if (input) {
                // Here input and output are one object; the extra reference pays for the second
                // release in the destructor. With neither a size nor an input the output stays
                // null and is answered with kResultOk.
                output = input;
                output->addRef();
            }
        }
        out.clear();
        out = FTaggedValue(static_cast<FUnknown*>(output));
        return kResultOk;
    }

    // The name is ignored, so this one function can be registered for each filter that is
    // replaced.
    static IBitmapFilter* create(const char8*, FUnknown*) { return new StandInFilter; }

    Graphics::IBitmap* input = nullptr;
    Graphics::IBitmap* output = nullptr;
    double width = 0;
    double height = 0;
};

std::vector<std::string> StandInFilter::parameters;
std::vector<std::string> StandInFilter::sizes;
bool StandInFilter::answerNothing = false;
bool StandInFilter::refuseSource = false;

// The "GDI+" factory whose filter factory makes stand-ins for the names replaced.
class BitmapOperations : public GdiPlusBitmapTest {
protected:
    void SetUp() override {
        GdiPlusBitmapTest::SetUp();
        StandInFilter::parameters.clear();
        StandInFilter::sizes.clear();
        StandInFilter::answerNothing = false;
        StandInFilter::refuseSource = false;
    }
    void replace(const char8* name) {
        FUnknown* unknown = Graphics::getFactory(false)->getBitmapFilterFactory();
        void* found = nullptr;
        ASSERT_EQ(unknown->queryInterface(IBitmapFilterFactory::iid, &found), kResultOk);
        auto* filters = static_cast<IBitmapFilterFactory*>(found);
        filters->unregisterFilter(name);
        EXPECT_EQ(filters->registerFilter(&StandInFilter::create, name), kResultOk);
        filters->release();
    }
    void replaceAll() {
        for (const char8* name : {"AdjustHSL", "Desaturate", "Mirror", "PNMScale", "Rotate", "Tint"})
            replace(name);
    }
};

} // namespace

// A pixel is keyed when all four bytes match: 0x80FFFFFF has the same white but another alpha and
// stays. An empty bitmap has nothing to key and is not marked as done, as the last lines check.
TEST_F(BitmapOperations, transparentColourKeysExactPixelsOnlyOnce) {
    const uint32 row[] = {kBitmapPixelsWhite, 0x80FFFFFFu, 0xFF000000u, kBitmapPixelsWhite};
    UBitmap* bitmap = makeBitmap(4, 1, [&](int32 x, int32) { return row[x]; });
    bitmap->setTransparentColor(UColor(kBitmapPixelsWhite));
    EXPECT_EQ(allPixels(bitmap), (std::vector<uint32>{0, 0x80FFFFFFu, 0xFF000000u, 0}));
    EXPECT_TRUE(bitmap->isKeyApplied());
    // A second call does nothing, even with another colour.
    bitmap->setTransparentColor(UColor(0xFF000000u));
    EXPECT_EQ(pixelAt(bitmap, 2, 0), 0xFF000000u);
    bitmap->release();
    UBitmap empty;
    empty.setTransparentColor(UColor(kBitmapPixelsWhite));
    EXPECT_FALSE(empty.isKeyApplied());
}

TEST_F(BitmapOperations, colorizeAndAlphaOperationsRewriteThePixels) {
    struct Case {
        const char* name;
        std::function<bool(UBitmap&)> act;
        std::vector<uint32> pixels;
    };
    // The fixture row: transparent, alpha 200 grey, opaque blue.
    const uint32 row[] = {0x00000000u, 0xC8808080u, 0xFF0000FFu};
    const UColor orange(0xFFFF8000u);
    UColor halfOrange(orange);
    // Colour channels have 16 bits, so 0x8000 is about half of 0xFFFF.
    halfOrange.alpha = 0x8000;
    // Mode 1 keeps each pixel's alpha and replaces its colour. Mode 2 also multiplies the alphas:
    // with about a half, 200 becomes 100 (0x64) and 255 becomes 128 (0x80). Mode 0 ignores what
    // was there, so the transparent pixel is filled as well.
    const Case cases[] = {
        {"colorize 1 leaves transparent pixels",
         [&](UBitmap& b) { return b.colorize(orange, 1); },
         {0, 0xC8FF8000u, 0xFFFF8000u}},
        {"colorize 2 scales alpha by the colour's",
         [&](UBitmap& b) { return b.colorize(halfOrange, 2); },
         {0, 0x64FF8000u, 0x80FF8000u}},
        {"colorize 0 overwrites everything",
         [&](UBitmap& b) { return b.colorize(orange, 0); },
         {0xFFFF8000u, 0xFFFF8000u, 0xFFFF8000u}},
        {"clear", [](UBitmap& b) { return b.clear(); }, {0, 0, 0}},
        {"scaleAlpha",
         [](UBitmap& b) {
             // The fraction is cut here: 255 * 0.5 is 127.5 and ends as 127 (0x7F), where colorize
             // 2 gives 0x80 for the same pixel.
             b.scaleAlpha(0.5);
             return true;
         },
         {0, 0x64808080u, 0x7F0000FFu}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The operations change the bitmap in place, so each case starts from a new one.
        UBitmap* bitmap = makeBitmap(3, 1, [&](int32 x, int32) { return row[x]; });
        EXPECT_TRUE(c.act(*bitmap));
        EXPECT_EQ(allPixels(bitmap), c.pixels);
        bitmap->release();
    }
    UBitmap empty;
    EXPECT_FALSE(empty.colorize(orange, 1));
}

TEST_F(BitmapOperations, colorizeWithAnOpaqueColourKeepsEveryAlpha) {
    // Opaque from an 8-bit source is alpha 0xFF00, from the name constructor 0xFFFF: neither
    // may take anything off a pixel's alpha (0xFF00 / 65535 would take 1 off each).
    const uint8 alphas[] = {1, 2, 127, 200, 254, 255};
    // Mode 2 is the one that scales alpha, so both spellings of opaque go through it. The low
    // alphas matter as much as 255: losing 1 would make a pixel of alpha 1 vanish.
    for (const UColor& colour : {UColor(0xFFFF8000u), UColor(0xFFFF, 0x8000, 0, 0xFFFF)}) {
        SCOPED_TRACE(colour.alpha);
        UBitmap* bitmap =
            makeBitmap(6, 1, [&](int32 x, int32) { return uint32(alphas[x]) << 24 | 0xFFFFFFu; });
        EXPECT_TRUE(bitmap->colorize(colour, 2));
        for (int32 x = 0; x < 6; ++x) EXPECT_EQ(pixelAt(bitmap, x, 0) >> 24, alphas[x]) << "pixel " << x;
        bitmap->release();
    }
}

TEST_F(BitmapOperations, filterOperationsHandTheirParameters) {
    replaceAll();
    struct Case {
        const char* name;
        std::function<void(UBitmap&)> act;
        std::vector<std::string> parameters;
    };
    const UColor red(0xFFFF0000u);
    // The expected values show the conversions. For adjustHSL 0 becomes the neutral 0.5, a hue of
    // 180 becomes 180 / 360 + 0.5 = 1, and -100 and 100 become 0 and 1. Tint percentages beyond
    // the range are limited, 150 to 0.49 and -150 to -0.49. An angle is handed over as a part of a
    // full turn, 90 / 360 = 0.25, and flags arrive as the integers 0 and 1.
    const Case cases[] = {
        {"adjustHSL 0 0 0",
         [](UBitmap& b) { b.adjustHSL(0, 0, 0); },
         {"hueOffset=0.5", "saturationShift=0.5", "luminanceShift=0.5"}},
        {"adjustHSL 180 -100 100",
         [](UBitmap& b) { b.adjustHSL(180, -100, 100); },
         {"hueOffset=1", "saturationShift=0", "luminanceShift=1"}},
        {"desaturate", [](UBitmap& b) { b.desaturate(0.5f, 0.25f); }, {"grayFactor=0.5", "alphaFactor=0.25"}},
        {"tint 150 percent",
         [&](UBitmap& b) { b.tint(red, int32(150)); },
         {"color=" + std::to_string(0xFFFF0000u), "factor=0.49"}},
        {"tint -150 percent",
         [&](UBitmap& b) { b.tint(red, int32(-150)); },
         {"color=" + std::to_string(0xFFFF0000u), "factor=-0.49"}},
        {"mirror", [](UBitmap& b) { b.mirror(true, false); }, {"horizontal=1", "vertical=0"}},
        {"rotate",
         [](UBitmap& b) { b.createRotated(90, true)->release(); },
         {"angle=0.25", "extend=1", "interpolation=1"}},
        {"scale",
         [](UBitmap& b) {
             // Quality 1 goes straight to the wanted size, so one destinationSize is recorded;
             // quality 0 may take two passes.
             const int32 size[2] = {3, 2};
             b.createScaled(size, 1)->release();
         },
         {"destinationSize=vector 2 3 2 0 0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UBitmap* bitmap = makeFilledBitmap(4, 4, kBitmapPixelsWhite);
        // The list is static and would otherwise still hold the parameters of the case before.
        StandInFilter::parameters.clear();
        c.act(*bitmap);
        EXPECT_EQ(StandInFilter::parameters, c.parameters);
        bitmap->release();
    }
}

TEST_F(BitmapOperations, filterAnsweringItsInputSharesTheBackEndBitmap) {
    replaceAll();
    UBitmap* bitmap = makeFilledBitmap(4, 4, kBitmapPixelsWhite);
    bitmap->setAlpha(0.5);
    // Kept for comparing addresses and not released here.
    Graphics::IBitmap* image = bitmap->getNativeBitmap();
    UBitmap* mirrored = bitmap->createMirrored(false, false);
    ASSERT_NE(mirrored, nullptr);
    EXPECT_EQ(mirrored->getNativeBitmap(), image);
    EXPECT_EQ(mirrored->getAlpha(), 0.5);
    mirrored->release();
    EXPECT_TRUE(bitmap->adjustHSL(0, 0, 0));
    EXPECT_EQ(bitmap->getNativeBitmap(), image);

    // A filter that renders nothing leaves the image as it was.
    StandInFilter::answerNothing = true;
    // The same failure shows in two ways: an operation in place answers false, and one that
    // creates a bitmap answers null.
    EXPECT_FALSE(bitmap->desaturate(0.5f, 0.5f));
    EXPECT_EQ(bitmap->getNativeBitmap(), image);
    EXPECT_EQ(bitmap->createDesaturated(0.5f, 0.5f), nullptr);
    bitmap->release();
    UBitmap empty;
    EXPECT_FALSE(empty.desaturate(0.5f, 0.5f));
}

// Checks that a failed "Bitmap" parameter ends the operation before the filter is asked for its
// result.
TEST_F(BitmapOperations, aFilterThatRefusesTheSourceGivesNoResult) {
    replaceAll();
    StandInFilter::refuseSource = true;
    UBitmap* bitmap = makeFilledBitmap(4, 4, kBitmapPixelsWhite);
    Graphics::IBitmap* image = bitmap->getNativeBitmap();
    // The stand-in would still answer a bitmap of the asked size, made without the source.
    const int32 size[2] = {3, 2};
    UBitmap* scaled = bitmap->createScaled(size, 1);
    EXPECT_EQ(scaled, nullptr);
    // EXPECT_EQ does not leave the test, so a bitmap that came back against expectation is still
    // released.
    if (scaled) scaled->release();
    EXPECT_EQ(bitmap->getNativeBitmap(), image);
    bitmap->release();
}

TEST_F(BitmapOperations, qualityZeroTakesAtMostTwoFilterPasses) {
    replace("PNMScale");
    struct Case {
        int32 width;
        int32 height;
        std::vector<std::string> passes;
    };
    // From 100x100, a side below half the source adds a first pass halfway between both sizes: for
    // 20 that is (100 + 20) / 2 = 60. 50 is exactly half and takes one pass. 49 gives 149 / 2, cut
    // to 74, while the height stays at (100 + 100) / 2 = 100. Enlarging to 200x300 takes one pass.
    const Case cases[] = {
        {20, 20, {"60x60", "20x20"}},    {60, 60, {"60x60"}},     {50, 50, {"50x50"}},
        {49, 100, {"74x100", "49x100"}}, {200, 300, {"200x300"}},
    };
    UBitmap* bitmap = makeFilledBitmap(100, 100, kBitmapPixelsWhite);
    // A delegating bitmap scales its delegate the same way.
    auto* delegating = new UDelegatedBitmap(bitmap);
    // Both go through the same table, so the delegating bitmap has to show the same passes and not
    // just the same final size.
    for (UBitmap* scaling : {bitmap, static_cast<UBitmap*>(delegating)}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message()
                         << scaling->getClassName() << " " << c.width << " x " << c.height);
            StandInFilter::sizes.clear();
            const int32 size[2] = {c.width, c.height};
            UBitmap* scaled = scaling->createScaled(size, 0);
            ASSERT_NE(scaled, nullptr);
            EXPECT_EQ(StandInFilter::sizes, c.passes);
            EXPECT_EQ(scaled->getWidth(), c.width);
            EXPECT_EQ(scaled->getHeight(), c.height);
            scaled->release();
        }
    }
    delegating->release();
    bitmap->release();
}

// At its own size the result has equal pixels but a back-end bitmap of its own, so changing the
// copy leaves the source alone.
TEST_F(BitmapOperations, scalingToTheOwnSizeCopiesAndOtherQualitiesStretch) {
    UBitmap* bitmap = makeBitmap(2, 1, [](int32 x, int32) { return x == 0 ? 0xFFFF0000u : 0xFF0000FFu; });
    for (int32 quality : {0, 1, 2}) {
        SCOPED_TRACE(quality);
        const int32 own[2] = {2, 1};
        UBitmap* copy = bitmap->createScaled(own, quality);
        ASSERT_NE(copy, nullptr);
        EXPECT_NE(copy->getNativeBitmap(), bitmap->getNativeBitmap());
        EXPECT_EQ(allPixels(copy), allPixels(bitmap));
        copy->release();
    }
    const int32 wide[2] = {8, 1};
    UBitmap* stretched = bitmap->createScaled(wide, 2);
    ASSERT_NE(stretched, nullptr);
    // The end pixels alone are compared, as those between them depend on how the stretch blends
    // red and blue.
    EXPECT_EQ(pixelAt(stretched, 0, 0), 0xFFFF0000u);
    EXPECT_EQ(pixelAt(stretched, 7, 0), 0xFF0000FFu);
    stretched->release();
    bitmap->release();
}

TEST_F(BitmapOperations, drawFromDrawsAnotherBitmapIntoThisOne) {
    UBitmap* target = makeFilledBitmap(4, 1, 0);
    UBitmap* source = makeFilledBitmap(2, 1, 0xFF00FF00u);
    // Right and bottom edges are exclusive: source pixels 0 and 1 go to target pixels 1 and 2, and
    // target pixels 0 and 3 stay transparent.
    EXPECT_TRUE(target->drawFrom(source, URect(FRect(0, 0, 2, 1)), URect(FRect(1, 0, 3, 1)), 0));
    EXPECT_EQ(allPixels(target), (std::vector<uint32>{0, 0xFF00FF00u, 0xFF00FF00u, 0}));
    target->release();
    source->release();
}

TEST_F(BitmapOperations, realFiltersThatChangeNothingAnswerTheSameImage) {
    struct Case {
        const char* name;
        std::function<UBitmap*(UBitmap&)> act;
    };
    const Case cases[] = {
        {"AdjustHSL 0 0 0",
         [](UBitmap& b) {
             EXPECT_TRUE(b.adjustHSL(0, 0, 0));
             // adjustHSL works in place, so the case answers the bitmap itself. The added
             // reference balances result->release() in the loop, which is followed by the release
             // of bitmap.
             b.addRef();
             return &b;
         }},
        {"Mirror without flags", [](UBitmap& b) { return b.createMirrored(false, false); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UBitmap* bitmap = makeFilledBitmap(3, 3, 0xFF336699u);
        Graphics::IBitmap* image = bitmap->getNativeBitmap();
        UBitmap* result = c.act(*bitmap);
        ASSERT_NE(result, nullptr);
        EXPECT_EQ(result->getNativeBitmap(), image);
        EXPECT_EQ(bitmap->getNativeBitmap(), image);
        result->release();
        bitmap->release();
    }
}

// Scaling a single colour must give that colour back, so weights that do not add up to one would
// show as a brighter, darker or less opaque pixel.
TEST_F(BitmapOperations, realScalingKeepsAUniformColour) {
    UBitmap* bitmap = makeFilledBitmap(100, 100, 0xFF336699u);
    for (int32 quality : {0, 1}) {
        // The sides cover the paths of quality 0: 20 is below half of 100 and goes through a
        // halfway size, 60 shrinks in one pass and 150 enlarges. The centre pixel is compared,
        // away from the edges.
        for (int32 side : {20, 60, 150}) {
            SCOPED_TRACE(testing::Message() << "quality " << quality << " to " << side);
            const int32 size[2] = {side, side};
            UBitmap* scaled = bitmap->createScaled(size, quality);
            ASSERT_NE(scaled, nullptr);
            EXPECT_EQ(scaled->getWidth(), side);
            EXPECT_EQ(scaled->getHeight(), side);
            EXPECT_EQ(pixelAt(scaled, side / 2, side / 2), 0xFF336699u);
            scaled->release();
        }
    }
    bitmap->release();
}
