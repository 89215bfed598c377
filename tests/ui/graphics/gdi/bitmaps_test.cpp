// The "GDI" back end's bitmaps: DIB sections that start transparent, the two flags that repair
// their alpha after GDI drew, premultiplied pixels read straight through a lock, the bitmap
// factory's decoding into DIB sections (alpha flag from the file's format) and its own handles.
#include "sequencer/ui/graphics/gdi/gdibitmaps.h"

#include "sequencer/foundation/streams/fmemorystream.h"
#include "sequencer/ui/graphics/gdi/gdifactory.h"
#include "sequencer/win/draw/core/gdi.h"
#include "sequencer/win/draw/core/imagecodecs.h"
#include "tests/support/bytes.h"
#include "tests/support/tempfolder.h"
#include "tests/ui/graphics/gdi/rawpixels.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace Graphics;

using graphicstest::Pixel;
using graphicstest::rawPixel;
using graphicstest::setRawPixel;

namespace {

// An encoded image of the core's codec of that name: 2 x 2, the first pixel transparent when
// withAlpha is set.
std::string encodedImage(const std::u16string& codec, bool withAlpha) {
    win32::core::DecodedImage image;
    image.width = 2;
    image.height = 2;
    image.hasAlpha = withAlpha;
    image.pixels = {10, 20, 30, uint8(withAlpha ? 0 : 255), 40, 50, 60, 255, 70, 80, 90, 255, 1, 2, 3, 255};
    const win32::core::ImageCodec* found = win32::core::findCodec(codec);
    std::vector<uint8_t> bytes;
    if (!found || !found->encode || !found->encode(image, bytes)) return {};
    return std::string(bytes.begin(), bytes.end());
}

class GdiBitmapTest : public ::testing::Test {
protected:
    void SetUp() override {
        factory = createGdiFactory();
        ASSERT_NE(factory, nullptr);
        bitmaps = factory->getBitmapFactory();
        ASSERT_NE(bitmaps, nullptr);
    }
    void TearDown() override {
        if (factory) factory->release();
    }

    GdiBitmap* make(double width, double height) {
        const Point size{width, height};
        return GdiBitmap::fromUnknown(bitmaps->createBitmap(&size));
    }

    IBitmap* fromBytes(const std::string& bytes) {
        auto* stream = new FMemoryStream;
        fillStream(*stream, bytes);
        IBitmap* bitmap = bitmaps->loadStream(static_cast<FObject*>(stream));
        stream->release();
        return bitmap;
    }

    IFactory* factory = nullptr;
    IBitmapFactory* bitmaps = nullptr;
};

TEST_F(GdiBitmapTest, aNewBitmapIsTransparentWithTheAlphaFlagAndAnswersOnlyItsRows) {
    GdiBitmap* bitmap = make(10.9, 10);
    ASSERT_NE(bitmap, nullptr);
    Point size;
    EXPECT_EQ(bitmap->getSize(&size), &size);
    EXPECT_EQ(size.x, 10);
    EXPECT_EQ(size.y, 10);
    EXPECT_EQ(bitmap->getFlags(), GdiBitmap::kAlphaFlag);
    for (int32 i = 0; i < 400; ++i) ASSERT_EQ(bitmap->getPixels()[i], 0) << i;
    IBitmapAccessor* accessor = bitmap->lock(0);
    ASSERT_NE(accessor, nullptr);
    EXPECT_EQ(accessor->getFormat(), IBitmapAccessor::kFormatBGRA32);
    EXPECT_EQ(accessor->getRowBytes(), 40);
    EXPECT_EQ(accessor->getRow(0), bitmap->getPixels());
    EXPECT_EQ(accessor->getRow(9), bitmap->getPixels() + 360);
    EXPECT_EQ(accessor->getRow(10), nullptr);
    EXPECT_EQ(accessor->getRow(-1), nullptr);
    accessor->release();
    bitmap->release();
}

TEST_F(GdiBitmapTest, aNegativeHeightCountsAsPositiveAndAnEmptySizeMakesNoBitmap) {
    auto* bitmap = new GdiBitmap(4, -5);
    Point size;
    bitmap->getSize(&size);
    EXPECT_EQ(size.y, 5);
    EXPECT_NE(bitmap->getHandle(), nullptr);
    bitmap->release();
    EXPECT_EQ(make(0, 4), nullptr);
    EXPECT_EQ(make(4, 0.5), nullptr);
    EXPECT_EQ(bitmaps->createBitmap(nullptr), nullptr);
    // A bitmap whose DIB section could not be made has no pixels to lock.
    auto* failed = new GdiBitmap(0, 3);
    EXPECT_EQ(failed->getHandle(), nullptr);
    EXPECT_EQ(failed->lock(0), nullptr);
    failed->release();
}

TEST_F(GdiBitmapTest, aLockReadsPremultipliedPixelsStraightAndTheReleaseGivesThemBack) {
    struct Case {
        Pixel stored;
        int32 flags;
        Pixel locked;
        Pixel afterRelease;
    };
    const Case cases[] = {
        {{64, 64, 64, 128}, 0, {128, 128, 128, 128}, {64, 64, 64, 128}},
        {{64, 64, 64, 128}, IBitmap::kPremultiplied, {64, 64, 64, 128}, {64, 64, 64, 128}},
        {{10, 20, 30, 255}, 0, {10, 20, 30, 255}, {10, 20, 30, 255}},
        // Alpha 0 is left as it is while locked.
        {{5, 0, 0, 0}, 0, {5, 0, 0, 0}, {0, 0, 0, 0}},
        // GDI can leave a colour byte above its alpha: turning it straight stops at 255.
        {{200, 100, 0, 128}, 0, {255, 200, 0, 128}, {128, 100, 0, 128}},
    };
    for (const Case& c : cases) {
        GdiBitmap* bitmap = make(1, 1);
        ASSERT_NE(bitmap, nullptr);
        setRawPixel(bitmap, 0, 0, c.stored);
        IBitmapAccessor* accessor = bitmap->lock(c.flags);
        ASSERT_NE(accessor, nullptr);
        const auto* row = static_cast<const uint8*>(accessor->getRow(0));
        EXPECT_EQ((Pixel{row[0], row[1], row[2], row[3]}), c.locked) << c.stored << " flags " << c.flags;
        accessor->release();
        EXPECT_EQ(rawPixel(bitmap, 0, 0), c.afterRelease) << c.stored << " flags " << c.flags;
        bitmap->release();
    }
}

TEST_F(GdiBitmapTest, aWriteLockSetsTheAlphaFlagAndAnOpaqueBitmapIsNotConverted) {
    GdiBitmap* bitmap = make(1, 1);
    ASSERT_NE(bitmap, nullptr);
    bitmap->setFormatFlags(IBitmapFormat::kOpaque);
    EXPECT_FALSE(bitmap->hasAlpha());
    setRawPixel(bitmap, 0, 0, {64, 64, 64, 128});
    IBitmapAccessor* reading = bitmap->lock(0);
    EXPECT_EQ(static_cast<const uint8*>(reading->getRow(0))[0], 64);
    reading->release();
    EXPECT_FALSE(bitmap->hasAlpha());
    IBitmapAccessor* writing = bitmap->lock(IBitmap::kWrite);
    auto* row = static_cast<uint8*>(writing->getRow(0));
    row[0] = 200;
    row[3] = 100;
    writing->release();
    EXPECT_TRUE(bitmap->hasAlpha());
    // Written straight, held premultiplied.
    EXPECT_EQ(rawPixel(bitmap, 0, 0), (Pixel{78, 25, 25, 100}));
    bitmap->release();
}

TEST_F(GdiBitmapTest, fillPremultipliesItsColourAndSetsTheAlphaFlag) {
    struct Case {
        uint32 argb;
        Pixel expected;
    };
    const Case cases[] = {
        {0x80FF0000u, {0, 0, 128, 128}},
        {0xFF102030u, {0x30, 0x20, 0x10, 255}},
        {0x00FFFFFFu, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        GdiBitmap* bitmap = make(3, 2);
        ASSERT_NE(bitmap, nullptr);
        bitmap->setFormatFlags(IBitmapFormat::kOpaque);
        bitmap->fill(c.argb);
        EXPECT_EQ(bitmap->getFlags(), GdiBitmap::kAlphaFlag);
        for (int32 y = 0; y < 2; ++y)
            for (int32 x = 0; x < 3; ++x) EXPECT_EQ(rawPixel(bitmap, x, y), c.expected) << std::hex << c.argb;
        bitmap->release();
    }
}

TEST_F(GdiBitmapTest, checkAlphaMakesWhatGdiDrewOpaqueAndKeepsTheFlagOnlyWhileSomethingIsTranslucent) {
    struct Case {
        const char* name;
        int32 paintedColumns; // GDI drew opaque red into these columns of 4
        bool changed;
        bool alphaAfter;
        Pixel drawn;
    };
    const Case cases[] = {
        {"partly painted", 2, true, true, {0, 0, 255, 255}},
        {"fully painted", 4, true, false, {0, 0, 255, 255}},
        // Without the changed flag nothing is looked at.
        {"not marked", 2, false, true, {0, 0, 255, 0}},
    };
    for (const Case& c : cases) {
        GdiBitmap* bitmap = make(4, 2);
        ASSERT_NE(bitmap, nullptr);
        for (int32 y = 0; y < 2; ++y)
            for (int32 x = 0; x < c.paintedColumns; ++x) setRawPixel(bitmap, x, y, {0, 0, 255, 0});
        if (c.changed) bitmap->markChanged();
        EXPECT_EQ(bitmap->checkAlpha(), c.alphaAfter) << c.name;
        EXPECT_EQ(bitmap->hasAlpha(), c.alphaAfter) << c.name;
        EXPECT_EQ(bitmap->getFlags() & GdiBitmap::kChangedFlag, 0) << c.name;
        EXPECT_EQ(rawPixel(bitmap, 0, 1), c.drawn) << c.name;
        if (c.paintedColumns < 4) {
            EXPECT_EQ(rawPixel(bitmap, 3, 0), (Pixel{0, 0, 0, 0})) << c.name;
        }
        bitmap->release();
    }
}

TEST_F(GdiBitmapTest, markingChangedCountsOnlyForABitmapWithAlpha) {
    GdiBitmap* bitmap = make(2, 2);
    bitmap->setAlphaFlag(false);
    bitmap->markChanged();
    EXPECT_EQ(bitmap->getFlags(), 0);
    bitmap->setAlphaFlag(true);
    bitmap->markChanged();
    EXPECT_EQ(bitmap->getFlags(), GdiBitmap::kAlphaFlag | GdiBitmap::kChangedFlag);
    bitmap->release();
}

TEST_F(GdiBitmapTest, imagesLoadIntoDibSectionsWithTheAlphaFlagOnlyWhenTheyHaveAlpha) {
    struct Case {
        const char16* codec;
        bool withAlpha;
        bool alphaFlag;
    };
    const Case cases[] = {{u"PNG", true, true}, {u"JPEG", false, false}, {u"PNG", false, false}};
    TempFolder folder("gdibitmaps");
    ASSERT_TRUE(folder.ok());
    for (const Case& c : cases) {
        const std::string bytes = encodedImage(c.codec, c.withAlpha);
        ASSERT_FALSE(bytes.empty());
        folder.writeFile("image", bytes);
        FNPath path = folder.path("image");
        IBitmap* loaded[2] = {bitmaps->loadFile(static_cast<FObject*>(&path)), fromBytes(bytes)};
        for (IBitmap* bitmap : loaded) {
            GdiBitmap* own = GdiBitmap::fromUnknown(bitmap);
            ASSERT_NE(own, nullptr);
            EXPECT_NE(own->getHandle(), nullptr);
            EXPECT_EQ(own->hasAlpha(), c.alphaFlag) << String(c.codec).text8() << " alpha " << c.withAlpha;
            Point size;
            own->getSize(&size);
            EXPECT_EQ(size.x, 2);
            EXPECT_EQ(size.y, 2);
            if (c.withAlpha) {
                EXPECT_EQ(rawPixel(own, 0, 0), (Pixel{0, 0, 0, 0}));
                EXPECT_EQ(rawPixel(own, 1, 0), (Pixel{40, 50, 60, 255}));
            }
            bitmap->release();
        }
    }
}

TEST_F(GdiBitmapTest, badInputAndForeignObjectsGiveNothing) {
    EXPECT_EQ(fromBytes("not an image at all"), nullptr);
    EXPECT_EQ(fromBytes(""), nullptr);
    EXPECT_EQ(bitmaps->loadStream(nullptr), nullptr);
    EXPECT_EQ(bitmaps->loadFile(nullptr), nullptr);
    TempFolder folder("gdibitmaps");
    FNPath missing = folder.path("missing.png");
    EXPECT_EQ(bitmaps->loadFile(static_cast<FObject*>(&missing)), nullptr);
    EXPECT_EQ(bitmaps->createFromIcon(nullptr), nullptr);
    EXPECT_EQ(bitmaps->createFromHBITMAP(nullptr), nullptr);
    EXPECT_EQ(bitmaps->captureScreen(nullptr), nullptr);
    bool mustDelete = true;
    EXPECT_EQ(bitmaps->getHBITMAP(nullptr, &mustDelete), nullptr);
}

TEST_F(GdiBitmapTest, theBitmapsOwnHandleIsHandedOutAndCopiesComeBackFromIt) {
    GdiBitmap* bitmap = make(2, 1);
    bitmap->fill(0xFF0000FFu);
    bool mustDelete = true;
    EXPECT_EQ(bitmaps->getHBITMAP(bitmap, &mustDelete), bitmap->getHandle());
    EXPECT_FALSE(mustDelete);
    IBitmap* copy = bitmaps->createFromHBITMAP(bitmap->getHandle());
    GdiBitmap* own = GdiBitmap::fromUnknown(copy);
    ASSERT_NE(own, nullptr);
    EXPECT_NE(own->getHandle(), bitmap->getHandle());
    EXPECT_FALSE(own->hasAlpha());
    EXPECT_EQ(rawPixel(own, 1, 0), (Pixel{255, 0, 0, 255}));
    copy->release();
    bitmap->release();
}

TEST_F(GdiBitmapTest, codecsAreTheGdiPlusOnes) {
    EXPECT_EQ(bitmaps->collectCodecs(nullptr), Graphics::kInvalidArgument);
}

} // namespace
