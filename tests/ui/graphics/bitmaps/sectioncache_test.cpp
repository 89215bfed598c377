// The section cache: a section made once per (source, rectangle) and counted by its users, an
// empty bitmap of the size for a rectangle the source cannot give, entries removed with their
// last use, releases of what is not cached ignored, and the bucket rule.
#include "sequencer/ui/graphics/bitmaps/sectioncache.h"

#include "sequencer/ui/graphics/bitmaps/ubitmap.h"
#include "sequencer/win/urect.h"
#include "tests/ui/graphics/gdiplusbitmapfixture.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

using SectionCacheTest = GdiPlusBitmapTest;

} // namespace

// acquire and release work as a pair on the same source and rectangle, and the bitmap is shared
// between users. Rectangles count by value: a separately built URect with equal edges reaches the
// same entry.
TEST_F(SectionCacheTest, aSectionIsMadeOnceAndLivesWhileUsed) {
    // x * 16 + y gives each pixel its own colour, for example 0x22 at (2,2), so the pixel check
    // below proves the section's offset.
    UBitmap* source = makeBitmap(8, 8, [](int32 x, int32 y) { return 0xFF000000u | uint32(x * 16 + y); });
    const URect rect(FRect(2, 2, 6, 5));
    UBitmap* first = SectionCache::acquire(source, rect);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->getWidth(), 4);
    EXPECT_EQ(first->getHeight(), 3);
    EXPECT_EQ(pixelAt(first, 0, 0), pixelAt(source, 2, 2));
    EXPECT_EQ(SectionCache::acquire(source, URect(FRect(2, 2, 6, 5))), first);
    EXPECT_EQ(SectionCache::useCount(source, rect), 2);
    EXPECT_NE(SectionCache::acquire(source, URect(FRect(2, 2, 6, 6))), first) << "another rectangle";
    // Balances the acquire inside the expectation above, which also counted as a use.
    SectionCache::release(source, URect(FRect(2, 2, 6, 6)));

    SectionCache::release(source, rect);
    EXPECT_EQ(SectionCache::useCount(source, rect), 1);
    SectionCache::release(source, rect);
    EXPECT_EQ(SectionCache::useCount(source, rect), 0);
    // The count is already zero here; a surplus release must not push it below zero.
    SectionCache::release(source, rect);
    SectionCache::release(nullptr, URect(FRect(0, 0, 1, 1)));
    EXPECT_EQ(SectionCache::useCount(source, rect), 0) << "releasing what is not cached changes nothing";
    source->release();
}

// acquire returns a bitmap even when there is nothing to copy, so callers need no null check, and
// the use has to be released like any other. The rectangle 2..2 by 2..6 gives 0 x 4.
TEST_F(SectionCacheTest, aRectangleTheSourceCannotGiveGivesAnEmptyBitmapOfItsSize) {
    UBitmap* source = makeFilledBitmap(4, 4, 0xFF00FF00u);
    struct Case {
        const char* name;
        UBitmap* source;
        FRect rect;
        int32 width, height;
    };
    const Case cases[] = {
        {"no source", nullptr, {0, 0, 5, 3}, 5, 3},
        {"empty rectangle", source, {2, 2, 2, 6}, 0, 4},
    };
    for (const Case& c : cases) {
        UBitmap* section = SectionCache::acquire(c.source, URect(c.rect));
        ASSERT_NE(section, nullptr) << c.name;
        // getSize reports the requested size even without an image, where getWidth and getHeight
        // would give 0.
        EXPECT_EQ(section->getSize().x, c.width) << c.name;
        EXPECT_EQ(section->getSize().y, c.height) << c.name;
        SectionCache::release(c.source, URect(c.rect));
    }
    source->release();
}

// The address is only a number, so bucketOf must not read from the source. With all coordinates
// zero the bucket is 256 % 25 = 6, and a left edge of 1 moves it to 7. The negative coordinate has
// to give a valid bucket as well, not a negative index.
TEST(SectionCache, bucketsAddTheAddressSixteenthToTheCoordinates) {
    auto* source = reinterpret_cast<UBitmap*>(std::uintptr_t(0x1000));
    struct Case {
        FRect rect;
        uint32 bucket;
    };
    // 0x1000 / 16 = 256.
    const Case cases[] = {{{0, 0, 0, 0}, 6}, {{1, 2, 3, 4}, 6}, {{1, 0, 0, 0}, 7}, {{-300, 0, 0, 0}, 6}};
    for (const Case& c : cases) EXPECT_EQ(SectionCache::bucketOf(source, URect(c.rect)), c.bucket);
}
