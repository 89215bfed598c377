/*
 * Checks how a bitmap is made, drawn, copied and loaded, and also the scope that changes its alpha
 * for a while and the choice of the active scheme. The drawing tests build bitmaps of a few known
 * pixels, draw one into another through an offscreen and compare the pixels read back. Bitmaps
 * from the make functions and from copies are counted objects that each test releases itself,
 * while others live on the stack. The drawing and loading tests rely on their fixtures, whereas
 * the alpha scope and scheme tests run without one.
 */
#include "sequencer/ui/graphics/bitmaps/ubitmap.h"

#include "sequencer/foundation/files/fnpath.h"
#include "sequencer/foundation/streams/fmemorystream.h"
#include "sequencer/ui/graphics/colors/uscheme.h"
#include "sequencer/ui/graphics/drawing/ubrush.h"
#include "sequencer/ui/graphics/drawing/uoffscreen.h"
#include "sequencer/win/urect.h"
#include "tests/support/tempfolder.h"
#include "tests/ui/graphics/gdiplusbitmapfixture.h"
#include "tests/ui/graphics/imagefilefixture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

constexpr uint32 kBitmapRed = 0xFFFF0000u;
constexpr uint32 kBitmapBlue = 0xFF0000FFu;
// The key modes clear exactly this value, alpha included.
constexpr uint32 kBitmapWhite = 0xFFFFFFFFu;

URect bitmapBox(int32 l, int32 t, int32 r, int32 b) {
    return URect(FRect(l, t, r, b));
}

// Draws source into target through an offscreen on target.
bool drawInto(UBitmap* target, UBitmap* source, const URect& src, const URect& dst, int16 mode) {
    // The offscreen ends when the function returns, so callers read the target's pixels only after
    // drawing to it is over.
    UOffscreen offscreen(target, nullptr);
    return source->draw(&offscreen, src, dst, mode);
}

using UBitmapDraw = GdiPlusBitmapTest;

} // namespace

// getSize returns what was asked for, even -3, while getWidth and getHeight describe the image and
// give 0 when there is none. Code that needs real pixels has to go by isValid or the latter two.
TEST_F(UBitmapDraw, sizeWithoutAreaMakesNoImageButKeepsTheSize) {
    struct Case {
        UPoint size;
        bool valid;
    };
    const Case cases[] = {{{0, 10}, false}, {{10, 0}, false}, {{-3, 4}, false}, {{3, 4}, true}};
    for (const Case& c : cases) {
        UBitmap bitmap(c.size, 0);
        SCOPED_TRACE(testing::Message() << c.size.x << " x " << c.size.y);
        EXPECT_EQ(bitmap.isValid(), c.valid);
        EXPECT_EQ(bitmap.getSize().x, c.size.x);
        EXPECT_EQ(bitmap.getSize().y, c.size.y);
        EXPECT_EQ(bitmap.getWidth(), c.valid ? c.size.x : 0);
        EXPECT_EQ(bitmap.getHeight(), c.valid ? c.size.y : 0);
        EXPECT_EQ(bitmap.getDepth(), 32);
    }
}

// Covers both sources of transparency: the alpha passed with the call and the bitmap's own.
// Drawing nothing counts as success, so a false result is left to mean a real failure.
TEST_F(UBitmapDraw, alphaZeroDrawsNothingAndSucceeds) {
    UBitmap* target = makeFilledBitmap(4, 4, kBitmapBlue);
    UBitmap* source = makeFilledBitmap(4, 4, kBitmapRed);
    {
        UOffscreen offscreen(target, nullptr);
        EXPECT_TRUE(source->drawWithAlpha(&offscreen, bitmapBox(0, 0, 4, 4), bitmapBox(0, 0, 4, 4), 0));
        source->setAlpha(0);
        EXPECT_TRUE(source->draw(&offscreen, bitmapBox(0, 0, 4, 4), bitmapBox(0, 0, 4, 4), 0));
    }
    EXPECT_EQ(allPixels(target), std::vector<uint32>(16, kBitmapBlue));
    source->release();
    target->release();
}

// The cut shortens the destination by the same amount instead of stretching what is left: source
// 2..6 becomes 2..4, so the destination 1..5 becomes 1..3.
TEST_F(UBitmapDraw, sourcePastTheRightEdgeIsCutThere) {
    UBitmap* target = makeFilledBitmap(8, 1, kBitmapBlue);
    UBitmap* source = makeFilledBitmap(4, 1, kBitmapRed);
    // Source 2..6 of a 4-pixel bitmap: two pixels are drawn, the destination's rest stays.
    EXPECT_TRUE(drawInto(target, source, bitmapBox(2, 0, 6, 1), bitmapBox(1, 0, 5, 1), 0));
    EXPECT_EQ(allPixels(target), (std::vector<uint32>{kBitmapBlue, kBitmapRed, kBitmapRed, kBitmapBlue,
                                                      kBitmapBlue, kBitmapBlue, kBitmapBlue, kBitmapBlue}));
    source->release();
    target->release();
}

// Mode 3 turns opaque white into clear pixels in the source bitmap itself, not in a copy, and sets
// a flag so that it happens once. The other three modes leave the source as it was.
TEST_F(UBitmapDraw, keyModesClearOpaqueWhiteOnlyOnce) {
    struct Case {
        int16 mode;
        bool keys;
    };
    const Case cases[] = {{0, false}, {3, true}, {1, false}, {5, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        // The middle pixel is white with alpha 0xFE. It has to survive, since only a match of all
        // 32 bits is keyed.
        const uint32 row[] = {kBitmapWhite, 0xFEFFFFFFu, kBitmapRed};
        UBitmap* source = makeBitmap(3, 1, [&](int32 x, int32) { return row[x]; });
        UBitmap* target = makeFilledBitmap(3, 1, 0);
        drawInto(target, source, bitmapBox(0, 0, 3, 1), bitmapBox(0, 0, 3, 1), c.mode);
        EXPECT_EQ(source->isKeyApplied(), c.keys);
        EXPECT_EQ(allPixels(source),
                  (std::vector<uint32>{c.keys ? 0u : kBitmapWhite, 0xFEFFFFFFu, kBitmapRed}));
        if (c.keys) {
            // A second draw does no keying work.
            setPixel(source, 0, 0, kBitmapWhite);
            drawInto(target, source, bitmapBox(0, 0, 3, 1), bitmapBox(0, 0, 3, 1), c.mode);
            EXPECT_EQ(pixelAt(source, 0, 0), kBitmapWhite);
        }
        source->release();
        target->release();
    }
}

// Cloning multiplies the alpha into the copied pixels, 255 * 0.5 being about 128, and sets the
// copy's own alpha back to 1.0. Keeping 0.5 as well would apply it twice when the copy is drawn.
// The source's pixels stay opaque.
TEST_F(UBitmapDraw, copyCarriesTheAlphaInItsPixels) {
    UBitmap* source = makeFilledBitmap(2, 2, kBitmapRed);
    source->setAlpha(0.5);
    auto* copy = static_cast<UBitmap*>(source->clone());
    ASSERT_TRUE(copy->isValid());
    EXPECT_NE(copy->getNativeBitmap(), source->getNativeBitmap());
    EXPECT_EQ(copy->getAlpha(), 1.0);
    EXPECT_EQ(copy->getWidth(), 2);
    EXPECT_NEAR(double(pixelAt(copy, 1, 1) >> 24), 128, 1);
    EXPECT_EQ(pixelAt(copy, 1, 1) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(pixelAt(source, 1, 1), kBitmapRed);
    copy->release();
    source->release();

    // Without an image there are no pixels to carry the alpha, so here the copy keeps the value
    // 0.25 itself, along with the size.
    UBitmap empty(UPoint(0, 3), 0);
    empty.setAlpha(0.25);
    UBitmap emptyCopy(empty);
    EXPECT_FALSE(emptyCopy.isValid());
    EXPECT_EQ(emptyCopy.getAlpha(), 0.25);
    EXPECT_EQ(emptyCopy.getSize().y, 3);
}

// The copy has the size of the requested part, even where it reaches past the source: 2..6 of a
// 4-pixel row gives four pixels, two copied and two clear. A part without width or height gives
// null, as does a bitmap without an image.
TEST_F(UBitmapDraw, copyRectCopiesThePartAndLeavesTheOutsideClear) {
    struct Case {
        FRect part;
        std::vector<uint32> pixels; // empty: no copy
    };
    // A 4 x 1 bitmap with the pixels red, blue, white, red.
    const uint32 row[] = {kBitmapRed, kBitmapBlue, kBitmapWhite, kBitmapRed};
    const Case cases[] = {
        {{1, 0, 3, 1}, {kBitmapBlue, kBitmapWhite}},
        {{2, 0, 6, 1}, {kBitmapWhite, kBitmapRed, 0, 0}},
        {{0, 0, 4, 1}, {kBitmapRed, kBitmapBlue, kBitmapWhite, kBitmapRed}},
        {{3, 0, 3, 1}, {}},
        {{1, 1, 3, 1}, {}},
    };
    UBitmap* source = makeBitmap(4, 1, [&](int32 x, int32) { return row[x]; });
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.part.left << " " << c.part.right);
        UBitmap* copy = source->copyRect(URect(c.part));
        if (c.pixels.empty()) {
            EXPECT_EQ(copy, nullptr);
            continue;
        }
        ASSERT_NE(copy, nullptr);
        // The caller receives the only reference and has to release it.
        EXPECT_EQ(copy->getRefCount(), 1);
        EXPECT_EQ(copy->getAlpha(), 1.0);
        EXPECT_EQ(allPixels(copy), c.pixels);
        copy->release();
    }
    source->release();
    UBitmap empty;
    EXPECT_EQ(empty.copyRect(bitmapBox(0, 0, 2, 2)), nullptr);
}

// Stretching straight from the source could blend the red neighbour into the edge. Cutting out the
// blue pixel first leaves nothing else to blend, so all four target pixels must be pure blue.
TEST_F(UBitmapDraw, stretchedPartGoesThroughACopy) {
    // The right half (blue) of a red-blue bitmap, stretched to four pixels.
    UBitmap* source = makeBitmap(2, 1, [](int32 x, int32) { return x == 0 ? kBitmapRed : kBitmapBlue; });
    UBitmap* target = makeFilledBitmap(4, 1, 0);
    EXPECT_TRUE(drawInto(target, source, bitmapBox(1, 0, 2, 1), bitmapBox(0, 0, 4, 1), 0));
    EXPECT_EQ(allPixels(target), std::vector<uint32>(4, kBitmapBlue));
    source->release();
    target->release();
}

// White works out as 255 * 3 * 0.5 / 3 = 127 = 0x7F in each channel and red as 42 = 0x2A, both at
// alpha 0x7F. The target starts out clear, so what is read back is the greyed copy alone.
TEST_F(UBitmapDraw, disabledModesDrawAGreyedHalfTransparentCopy) {
    // Desaturate 0.5, 0.5: red (255, 0, 0) becomes grey 255 * 0.5 / 3 = 42 at alpha 127; white
    // keyed out first in mode 8 stays clear.
    struct Case {
        int16 mode;
        uint32 first;  // where the source is opaque white
        uint32 second; // where it is opaque red
    };
    const Case cases[] = {{5, 0x7F7F7F7Fu, 0x7F2A2A2Au}, {8, 0, 0x7F2A2A2Au}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        UBitmap* source = makeBitmap(2, 1, [](int32 x, int32) { return x == 0 ? kBitmapWhite : kBitmapRed; });
        UBitmap* target = makeFilledBitmap(2, 1, 0);
        EXPECT_TRUE(drawInto(target, source, bitmapBox(0, 0, 2, 1), bitmapBox(0, 0, 2, 1), c.mode));
        for (int32 x = 0; x < 2; ++x) {
            const uint32 expected = x == 0 ? c.first : c.second;
            const uint32 got = pixelAt(target, x, 0);
            // Compares byte by byte from blue at shift 0 up to alpha at shift 24, allowing a
            // difference of 1 for rounding.
            for (int32 shift = 0; shift < 32; shift += 8)
                EXPECT_NEAR(double((got >> shift) & 0xFF), double((expected >> shift) & 0xFF), 1)
                    << "pixel " << x << " byte " << shift / 8;
        }
        // The bitmap keeps its colours (apart from the white key of mode 8).
        EXPECT_EQ(pixelAt(source, 1, 0), kBitmapRed);
        // Mode 8 keys the source itself before the greyed copy is made, so its white pixel stays
        // clear after the draw. Mode 5 changes only the copy.
        EXPECT_EQ(pixelAt(source, 0, 0), c.mode == 8 ? 0u : kBitmapWhite);
        source->release();
        target->release();
    }
}

namespace {

class UBitmapLoading : public imagetest::ImageFileTest {};

} // namespace

// Whatever cannot be loaded, be it junk data, a missing file or a null location, leaves an empty
// bitmap that reports isValid as false.
TEST_F(UBitmapLoading, loadsFromStreamsAndLocationsOrStaysEmpty) {
    std::string png = encoded("PNG", 3, 2);
    ASSERT_FALSE(png.empty());
    auto* stream = new FMemoryStream(png.data(), int32(png.size()));
    UBitmap fromStream(static_cast<IPluxStream*>(stream));
    // Released before the checks, so the loaded image has to remain usable without the test's
    // reference to the stream.
    stream->release();
    EXPECT_TRUE(fromStream.isValid());
    EXPECT_EQ(fromStream.getWidth(), 3);
    EXPECT_EQ(fromStream.getHeight(), 2);

    std::string junk = "not an image";
    auto* broken = new FMemoryStream(junk.data(), int32(junk.size()));
    UBitmap fromJunk(static_cast<IPluxStream*>(broken));
    broken->release();
    EXPECT_FALSE(fromJunk.isValid());
    EXPECT_EQ(fromJunk.getWidth(), 0);

    TempFolder folder;
    ASSERT_TRUE(folder.ok());
    FILE* file = std::fopen(folder.nativeOf("image.png").c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fwrite(png.data(), 1, png.size(), file);
    // Closing writes out the buffered data, which has to be in the file before the bitmap reads
    // it.
    std::fclose(file);
    auto* path = new FNPath(folder.path("image.png"));
    // The cast to FUnknown selects the constructor for locations rather than the one for streams.
    // Going through FObject first names which base the pointer is converted by.
    UBitmap fromPath(static_cast<FUnknown*>(static_cast<FObject*>(path)));
    path->release();
    EXPECT_EQ(fromPath.getWidth(), 3);
    auto* missing = new FNPath(folder.path("missing.png"));
    UBitmap fromMissing(static_cast<FUnknown*>(static_cast<FObject*>(missing)));
    missing->release();
    EXPECT_FALSE(fromMissing.isValid());
    UBitmap fromNothing(static_cast<FUnknown*>(nullptr));
    EXPECT_FALSE(fromNothing.isValid());
}

// The scope holds a reference to the bitmap, hence the count of 2, and puts the earlier alpha back
// when it ends. The factors 0.5, 0.25 and 0 are exact in both float and double, so the values can
// be compared without a tolerance.
TEST(UBitmapAlphaScope, drawsWithAnotherAlphaForItsLifetime) {
    struct Case {
        double before;
        float during;
    };
    const Case cases[] = {{1.0, 0.5f}, {0.25, 0.25f}, {0.5, 0.0f}};
    for (const Case& c : cases) {
        UBitmap bitmap;
        bitmap.setAlpha(c.before);
        {
            UBitmapAlphaScope scope(&bitmap, c.during);
            EXPECT_EQ(bitmap.getRefCount(), 2);
            EXPECT_EQ(bitmap.getAlpha(), double(c.during));
        }
        EXPECT_EQ(bitmap.getAlpha(), c.before);
        EXPECT_EQ(bitmap.getRefCount(), 1);
    }
    // A scope without a bitmap is allowed and must do nothing, both here and when it ends.
    UBitmapAlphaScope nothing(nullptr, 0.5f);
}

// A set override wins over whatever fallback the caller passes. Without either, the result is
// null.
TEST(UScheme, activeSchemeIsTheOverrideElseTheFallback) {
    EXPECT_EQ(UScheme::getDefaultScheme(), nullptr);
    EXPECT_EQ(UScheme::getActiveScheme(nullptr), nullptr);
    auto* fallback = new UScheme;
    auto* active = new UScheme;
    EXPECT_EQ(UScheme::getActiveScheme(fallback), fallback);
    // setActiveOverride takes its own reference, which raises the count to 2.
    UScheme::setActiveOverride(active);
    EXPECT_EQ(active->getRefCount(), 2);
    EXPECT_EQ(UScheme::getActiveScheme(fallback), active);
    // Clearing the override gives that reference back. The override is static, so leaving it set
    // would carry this scheme into later tests of the process.
    UScheme::setActiveOverride(nullptr);
    EXPECT_EQ(active->getRefCount(), 1);
    EXPECT_EQ(UScheme::getActiveScheme(fallback), fallback);
    // Every scheme has its 40 brushes, each of its index's colour.
    ASSERT_NE(fallback->getBrush(17), nullptr);
    EXPECT_EQ(fallback->getBrush(17)->getColor(), fallback->getColor(17));
    active->release();
    fallback->release();
}
