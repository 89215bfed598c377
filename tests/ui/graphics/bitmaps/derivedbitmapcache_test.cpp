// The derived-bitmap cache: key texts, sharing of one derived bitmap, release of the last outside
// reference, emptying at a skin load, the generators' pixels through the real filters, the
// DerivedBitmapSpec views keep, size rounding and the cache's end with the process singletons.
#include "sequencer/ui/graphics/bitmaps/derivedbitmapcache.h"

#include "sequencer/ui/graphics/bitmaps/ubitmap.h"
#include "sequencer/ui/graphics/colors/ucolor.h"
#include "sequencer/ui/skin/uiwizard.h"
#include "sequencer/win/urect.h"
#include "tests/ui/graphics/gdiplusbitmapfixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <unistd.h>

namespace {

// ARGB with opaque alpha. Keys print colours as unsigned decimals, so this one appears as
// 4294901760 in the key texts below.
constexpr uint32 kDerivedCacheRed = 0xFFFF0000u;

// Fixture for the tests that create entries. The cache is shared by the whole process, so whatever
// a test leaves in it lasts until TearDown, and tests must not count on an entry from an earlier
// test.
class DerivedBitmaps : public GdiPlusBitmapTest {
protected:
    void TearDown() override {
        // The cache's bitmaps belong to the back end the fixture ends.
        emptyCache();
        // Comes last: releasing a cached bitmap still needs the back end that this call shuts
        // down.
        GdiPlusBitmapTest::TearDown();
    }
    // Empties the cache by the same notification a skin load sends, not by a call on the cache
    // itself. Every test of this fixture therefore depends on the cache listening to UIWizard.
    static void emptyCache() { UIWizard::instance()->notifySkinListeners(); }
};

// Opaque green where x + y is even and opaque blue where it is odd, so (0,0) is green and (1,0) is
// blue. The caller owns the returned reference.
UBitmap* checker(int32 width, int32 height) {
    return makeBitmap(width, height,
                      [](int32 x, int32 y) { return (x + y) % 2 ? 0xFF0000FFu : 0xFF00FF00u; });
}

// These texts become part of the cache keys, so a change of format changes which entries are
// found. 0.1f is not exactly a tenth, yet it must print as "0.1" without its trailing binary
// error, and whole numbers keep one zero after the point.
TEST(DerivedFactorText, stripsTrailingZerosKeepingOneDigit) {
    const struct {
        float value;
        const char* text;
    } cases[] = {{0.5f, "0.5"}, {1.0f, "1.0"}, {0.25f, "0.25"}, {0.0f, "0.0"}, {2.0f, "2.0"}, {0.1f, "0.1"}};
    for (const auto& c : cases) {
        char8 text[64];
        formatDerivedFactor(c.value, text);
        EXPECT_STREQ(text, c.text) << c.value;
    }
}

// The bucket is the source address divided by 16 plus a hash of the key, modulo 25. The hash
// multiplies by 64 and reduces at each character: "a" gives 97 % 25 = 22, and "ab" gives (22 * 64
// + 98) % 25 = 6. With address 0x1000, which adds 256, key "a" lands in (256 + 22) % 25 = 3.
TEST(DerivedBitmapCacheBuckets, addSourceAddressBySixteenToTheKeyHash) {
    const struct {
        uintptr_t address;
        const char* key;
        uint32 bucket;
    } cases[] = {
        {0, "", 0},
        {0, "a", 97 % 25},
        {0, "ab", (97 % 25 * 64 + 98) % 25},
        {0x1000, "", 0x100 % 25},
        {0x1000, "a", (0x100 + 97 % 25) % 25},
        {0x100F, "a", (0x100 + 97 % 25) % 25}, // the low four bits take no part
    };
    // The addresses are plain numbers with no bitmap behind them, so bucketOf may use the
    // pointer's value but must not read through it.
    for (const auto& c : cases)
        EXPECT_EQ(DerivedBitmapCache::bucketOf(reinterpret_cast<const UBitmap*>(c.address), c.key), c.bucket)
            << c.address << " " << c.key;
}

// A key is the generator's name and its arguments joined by dashes. Integers keep their sign, so
// -20 after a separator gives "30--20". Colours are unsigned decimals: 0x00FF00FF prints as
// 16711935. The source is not in the text; it is the other half of an entry's identity, which is
// why looking up the same key under a null source finds nothing.
TEST_F(DerivedBitmaps, generatorsStoreUnderTheirKeyTexts) {
    UBitmap* source = makeFilledBitmap(4, 4, 0xFF3366CCu);
    const int32 size[2] = {8, 6};
    const struct {
        const char* key;
        std::function<UBitmap*()> generate;
    } cases[] = {
        {"scale-8-6-1", [&] { return getScaledBitmap(source, size, 1); }},
        {"weave-8-6-4-1-2-3-0", [&] { return getWovenBitmap(source, size, 4, URect(FRect(1, 2, 3, 0))); }},
        {"desat-0.5-0.5", [&] { return getDesaturatedBitmap(source, 0.5f, 0.5f); }},
        {"desat-1.0-0.25", [&] { return getDesaturatedBitmap(source, 1.0f, 0.25f); }},
        {"color-4294901760-1", [&] { return getColoredBitmap(source, UColor(kDerivedCacheRed), 1); }},
        {"tint-4294901760-0.25", [&] { return getTintedBitmap(source, UColor(kDerivedCacheRed), 0.25f); }},
        {"tint-16711935-1.0", [&] { return getTintedBitmap(source, UColor(0x00FF00FFu), 1.0f); }},
        {"adjust-30--20-10", [&] { return getAdjustedBitmap(source, 30, -20, 10); }},
    };
    for (const auto& c : cases) {
        // A miss before the call proves that the hit afterwards comes from this generator and not
        // from an earlier case on the same source.
        EXPECT_EQ(DerivedBitmapCache::lookup(source, c.key), nullptr) << c.key;
        UBitmap* derived = c.generate();
        ASSERT_NE(derived, nullptr) << c.key;
        // lookup hands out a borrowed pointer: the count of 2 checked below already includes
        // everything after this call, so a caller must not release what lookup returns.
        EXPECT_EQ(DerivedBitmapCache::lookup(source, c.key), derived) << c.key;
        EXPECT_EQ(DerivedBitmapCache::lookup(nullptr, c.key), nullptr) << c.key;
        // The caller's reference and the cache's.
        EXPECT_EQ(derived->getRefCount(), 2) << c.key;
        // Gives back the generator's reference only. A plain release does not tell the cache, so
        // the entry stays until TearDown empties it.
        derived->release();
    }
    source->release();
}

// Entries are told apart by the source's address, not by its pixels: the two sources have the same
// size and colour and still get separate derived bitmaps. A change in a single factor also makes a
// new entry.
TEST_F(DerivedBitmaps, sameSourceAndKeyShareOneBitmapAndAnotherSourceGetsItsOwn) {
    UBitmap* source = makeFilledBitmap(4, 4, 0xFF3366CCu);
    UBitmap* other = makeFilledBitmap(4, 4, 0xFF3366CCu);
    UBitmap* first = getDesaturatedBitmap(source, 0.5f, 0.5f);
    UBitmap* again = getDesaturatedBitmap(source, 0.5f, 0.5f);
    UBitmap* otherSource = getDesaturatedBitmap(other, 0.5f, 0.5f);
    UBitmap* otherFactors = getDesaturatedBitmap(source, 0.5f, 0.25f);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first, again);
    // One reference for each of the two generator calls and one for the cache.
    EXPECT_EQ(first->getRefCount(), 3);
    EXPECT_NE(otherSource, first);
    EXPECT_NE(otherFactors, first);
    for (UBitmap* b : {first, again, otherSource, otherFactors, source, other}) b->release();
}

// store adds a reference of its own on success and leaves the count alone when it refuses. The
// first bitmap under a key wins: the second store returns false and does not replace it, so b
// stays at a count of 1.
TEST_F(DerivedBitmaps, storeKeepsTheFirstEntryAndTakesItsOwnReferences) {
    UBitmap* a = makeFilledBitmap(2, 2, kDerivedCacheRed);
    UBitmap* b = makeFilledBitmap(2, 2, kDerivedCacheRed);
    // Null sources hold keys of their own, as other code's bitmaps do.
    EXPECT_TRUE(DerivedBitmapCache::store(nullptr, "VUMeter-1-2-3", a));
    EXPECT_FALSE(DerivedBitmapCache::store(nullptr, "VUMeter-1-2-3", b));
    EXPECT_EQ(DerivedBitmapCache::lookup(nullptr, "VUMeter-1-2-3"), a);
    // Keys compare as whole, case-sensitive texts.
    EXPECT_EQ(DerivedBitmapCache::lookup(nullptr, "vumeter-1-2-3"), nullptr);
    // A mere prefix of a stored key must not match either.
    EXPECT_EQ(DerivedBitmapCache::lookup(nullptr, "VUMeter-1-2-"), nullptr);
    EXPECT_EQ(a->getRefCount(), 2);
    EXPECT_EQ(b->getRefCount(), 1);
    // A null key and a null bitmap are both refused rather than stored, so a failed derivation
    // cannot leave an entry behind.
    EXPECT_FALSE(DerivedBitmapCache::store(nullptr, nullptr, b));
    EXPECT_FALSE(DerivedBitmapCache::store(nullptr, "empty", nullptr));

    // Finds the entry by its bitmap instead of by source and key, and drops the cache's reference,
    // taking the count from 2 to 1. The second call finds no entry and returns false without
    // touching the count, so the test's own reference survives.
    EXPECT_TRUE(DerivedBitmapCache::removeDerived(a));
    EXPECT_FALSE(DerivedBitmapCache::removeDerived(a));
    EXPECT_EQ(a->getRefCount(), 1);
    EXPECT_EQ(DerivedBitmapCache::lookup(nullptr, "VUMeter-1-2-3"), nullptr);
    a->release();
    b->release();
}

// releaseDerived gives up the caller's reference and removes the entry once only the cache still
// holds the bitmap. With one holder the count goes from 2 to 1 and the entry is removed. With two
// holders it goes from 3 to 2 and the entry stays until the second holder lets go as well.
TEST_F(DerivedBitmaps, releasingTheLastOutsideReferenceRemovesTheEntry) {
    const struct {
        const char* label;
        bool secondHolder;
        bool entryStays;
    } cases[] = {
        {"one holder: the entry goes with it", false, false},
        {"another view still holds it: the entry stays", true, true},
    };
    for (const auto& c : cases) {
        UBitmap* source = makeFilledBitmap(4, 4, kDerivedCacheRed);
        UBitmap* held = getAdjustedBitmap(source, 10, 0, 0);
        ASSERT_NE(held, nullptr) << c.label;
        UBitmap* other = c.secondHolder ? getAdjustedBitmap(source, 10, 0, 0) : nullptr;
        // Keeps the address for the comparisons below, because releaseDerived sets held to null.
        // It owns no reference.
        UBitmap* derived = held;
        releaseDerived(&held);
        EXPECT_EQ(held, nullptr) << c.label;
        UBitmap* found = DerivedBitmapCache::lookup(source, "adjust-10-0-0");
        EXPECT_EQ(found != nullptr, c.entryStays) << c.label;
        if (c.entryStays) {
            EXPECT_EQ(found, derived) << c.label;
            // The other view's next generator call hits the same bitmap.
            UBitmap* next = getAdjustedBitmap(source, 10, 0, 0);
            EXPECT_EQ(next, derived) << c.label;
            // A plain release is enough here: other and the cache still hold the bitmap, and the
            // entry has to stay for the next step.
            next->release();
        }
        // In the case with two holders this is the last outside reference, so the entry is gone
        // for both cases by the lookup that follows.
        if (other) releaseDerived(&other);
        EXPECT_EQ(DerivedBitmapCache::lookup(source, "adjust-10-0-0"), nullptr) << c.label;
        source->release();
    }
}

// Emptying the cache drops entries even while callers hold their bitmaps. Those bitmaps remain
// usable, but they are no longer shared: the next generator call makes a new one.
TEST_F(DerivedBitmaps, skinLoadEmptiesTheCacheUntilTheGeneratorsRunAgain) {
    UBitmap* source = makeFilledBitmap(4, 4, kDerivedCacheRed);
    const int32 size[2] = {2, 2};
    UBitmap* scaled = getScaledBitmap(source, size, 1);
    UBitmap* tinted = getTintedBitmap(source, UColor(kDerivedCacheRed), 0.5f);
    ASSERT_NE(scaled, nullptr);
    ASSERT_NE(tinted, nullptr);
    UIWizard::instance()->notifySkinListeners();
    EXPECT_EQ(DerivedBitmapCache::lookup(source, "scale-2-2-1"), nullptr);
    EXPECT_EQ(DerivedBitmapCache::lookup(source, "tint-4294901760-0.5"), nullptr);
    // The cache let go of its references; the callers keep theirs.
    EXPECT_EQ(scaled->getRefCount(), 1);
    EXPECT_EQ(tinted->getRefCount(), 1);
    UBitmap* again = getScaledBitmap(source, size, 1);
    EXPECT_NE(again, nullptr);
    // The comparison means something because scaled is still held: its memory cannot have been
    // reused for the new bitmap.
    EXPECT_NE(again, scaled);
    EXPECT_EQ(DerivedBitmapCache::lookup(source, "scale-2-2-1"), again);
    for (UBitmap* b : {scaled, tinted, again, source}) b->release();
}

// Each source has a single colour, so each pixel of a result must have the same expected value.
// For the desaturated case the channels are 10, 20 and 30, whose mean is 20 = 0x14, and alpha 255
// * 0.5 gives 127 = 0x7F. Saturation -100 turns pure red into 127 in each channel, not into the
// mean of 85, so the two ways of greying are not interchangeable.
TEST_F(DerivedBitmaps, generatorsMakeTheirPixelsThroughTheFilters) {
    const int32 size[2] = {4, 4};
    const struct {
        const char* label;
        uint32 sourcePixel;
        std::function<UBitmap*(UBitmap*)> generate;
        int32 width, height;
        uint32 expected;
    } cases[] = {
        {"scaled keeps a uniform colour", 0xFF3366CCu,
         [&](UBitmap* s) { return getScaledBitmap(s, size, 1); }, 4, 4, 0xFF3366CCu},
        {"desaturated: mean of the channels, alpha halved", 0xFF0A141Eu,
         [](UBitmap* s) { return getDesaturatedBitmap(s, 1.0f, 0.5f); }, 2, 2, 0x7F141414u},
        {"coloured, mode 1: the colour's RGB, alpha kept", 0x8000FF00u,
         [](UBitmap* s) { return getColoredBitmap(s, UColor(kDerivedCacheRed), 1); }, 2, 2, 0x80FF0000u},
        {"tinted red at factor 1", 0xFF0A141Eu,
         [](UBitmap* s) { return getTintedBitmap(s, UColor(kDerivedCacheRed), 1.0f); }, 2, 2, 0xFF320001u},
        {"saturation -100 greys", 0xFFFF0000u, [](UBitmap* s) { return getAdjustedBitmap(s, 0, -100, 0); }, 2,
         2, 0xFF7F7F7Fu},
    };
    for (const auto& c : cases) {
        // A new source for each case keeps the entries apart and lets the check at the end show
        // that the generator worked on a copy.
        UBitmap* source = makeFilledBitmap(2, 2, c.sourcePixel);
        UBitmap* derived = c.generate(source);
        ASSERT_NE(derived, nullptr) << c.label;
        // An assertion rather than an expectation, so that a result of the wrong size ends the
        // test before its pixels are read.
        ASSERT_EQ(derived->getWidth(), c.width) << c.label;
        ASSERT_EQ(derived->getHeight(), c.height) << c.label;
        for (uint32 pixel : allPixels(derived))
            EXPECT_EQ(pixel, c.expected) << c.label << std::hex << " " << pixel;
        // The source is never changed.
        EXPECT_EQ(pixelAt(source, 0, 0), c.sourcePixel) << c.label;
        derived->release();
        source->release();
    }
}

// 5 x 3 is not a multiple of the 2 x 2 source, so the last column and row come from tiles that are
// cut off. Pixel (4,2), for instance, must equal source pixel (0,0).
TEST_F(DerivedBitmaps, wovenBitmapTilesTheSourceIntoItsWholeArea) {
    UBitmap* source = checker(2, 2);
    const int32 size[2] = {5, 3};
    UBitmap* woven = getWovenBitmap(source, size, 4, URect(FRect(0, 0, 0, 0)));
    ASSERT_NE(woven, nullptr);
    ASSERT_EQ(woven->getWidth(), 5);
    ASSERT_EQ(woven->getHeight(), 3);
    // The modulo maps each target pixel back to its place in the tile, which also fixes the start
    // of the pattern at the top left corner.
    for (int32 y = 0; y < 3; ++y)
        for (int32 x = 0; x < 5; ++x)
            EXPECT_EQ(pixelAt(woven, x, y), pixelAt(source, x % 2, y % 2)) << x << "," << y;
    woven->release();
    source->release();
}

// Each generator has to accept a null source and answer null. A derivation that fails must not
// leave its key in the cache, because a later lookup would then report a result that does not
// exist.
TEST_F(DerivedBitmaps, nullSourcesAndFailedDerivationsGiveNullAndStoreNothing) {
    const int32 size[2] = {4, 4};
    const int32 empty[2] = {0, 4};
    EXPECT_EQ(getScaledBitmap(nullptr, size, 1), nullptr);
    EXPECT_EQ(getWovenBitmap(nullptr, size, 4, URect()), nullptr);
    EXPECT_EQ(getDesaturatedBitmap(nullptr, 0.5f, 0.5f), nullptr);
    EXPECT_EQ(getColoredBitmap(nullptr, UColor(kDerivedCacheRed), 1), nullptr);
    EXPECT_EQ(getTintedBitmap(nullptr, UColor(kDerivedCacheRed), 1.0f), nullptr);
    EXPECT_EQ(getAdjustedBitmap(nullptr, 1, 2, 3), nullptr);

    UBitmap* source = makeFilledBitmap(2, 2, kDerivedCacheRed);
    // A width of zero has no area to fill, even though the source itself is valid.
    EXPECT_EQ(getWovenBitmap(source, empty, 4, URect()), nullptr);
    EXPECT_EQ(DerivedBitmapCache::lookup(source, "weave-0-4-4-0-0-0-0"), nullptr);
    // A bitmap without image has nothing to copy or desaturate.
    auto* imageless = new UBitmap;
    EXPECT_EQ(getDesaturatedBitmap(imageless, 0.5f, 0.5f), nullptr);
    EXPECT_EQ(DerivedBitmapCache::lookup(imageless, "desat-0.5-0.5"), nullptr);
    imageless->release();
    source->release();
}

// The spec does not watch its fields. getBitmap keeps returning the held bitmap while valid is
// true, so an owner that changes the size has to clear valid. setSource needs no such step: it
// drops the derived bitmap at once.
TEST_F(DerivedBitmaps, specDerivesOnceUntilItsOwnerClearsValid) {
    UBitmap* source = makeFilledBitmap(4, 4, kDerivedCacheRed);
    UBitmap* first = nullptr;
    {
        // The inner block ends the spec before the last lookup, so that its destructor is tested
        // too.
        DerivedBitmapSpec spec;
        spec.setSource(source);
        spec.kind = kDerivedScale;
        spec.width = 2;
        spec.height = 2;
        spec.quality = 1;
        // The result is borrowed: the spec keeps the reference and gives it back itself, so the
        // test never releases first, second or third.
        first = spec.getBitmap();
        ASSERT_NE(first, nullptr);
        EXPECT_TRUE(spec.valid);
        EXPECT_EQ(first->getWidth(), 2);
        EXPECT_EQ(spec.getBitmap(), first);
        EXPECT_EQ(DerivedBitmapCache::lookup(source, "scale-2-2-1"), first);

        // Cleared: the held bitmap goes with its entry, and a new one is made.
        spec.valid = false;
        spec.width = 3;
        spec.height = 3;
        UBitmap* second = spec.getBitmap();
        ASSERT_NE(second, nullptr);
        EXPECT_EQ(second->getWidth(), 3);
        EXPECT_EQ(DerivedBitmapCache::lookup(source, "scale-2-2-1"), nullptr);
        EXPECT_EQ(DerivedBitmapCache::lookup(source, "scale-3-3-1"), second);

        // A new source drops the derived bitmap; the next draw derives from the new one.
        UBitmap* other = makeFilledBitmap(6, 6, kDerivedCacheRed);
        spec.setSource(other);
        EXPECT_EQ(spec.cached, nullptr);
        EXPECT_EQ(DerivedBitmapCache::lookup(source, "scale-3-3-1"), nullptr);
        // Only the test's own reference is left, so the spec has let go of its old source.
        EXPECT_EQ(source->getRefCount(), 1);
        UBitmap* third = spec.getBitmap();
        ASSERT_NE(third, nullptr);
        EXPECT_EQ(DerivedBitmapCache::lookup(other, "scale-3-3-1"), third);
        // The spec holds its own reference to the new source, so the test may give up its own
        // while the spec is still in use.
        other->release();
    }
    // The spec's end drops its bitmap, the entry and the source.
    EXPECT_EQ(DerivedBitmapCache::lookup(source, "scale-3-3-1"), nullptr);
    source->release();
}

// With a kind that has no generator, getBitmap falls back to the undecorated source, but only if
// both dimensions match. A 5 x 4 request on a 4 x 4 source gives null instead of a bitmap of the
// wrong size.
TEST_F(DerivedBitmaps, specDrawsTheSourceWhenNothingWasDerivedAndTheSizeFits) {
    const struct {
        const char* label;
        int32 width, height;
        bool drawsSource;
    } cases[] = {
        {"source of the requested size", 4, 4, true},
        {"source of another size", 5, 4, false},
    };
    for (const auto& c : cases) {
        UBitmap* source = makeFilledBitmap(4, 4, kDerivedCacheRed);
        DerivedBitmapSpec spec;
        spec.setSource(source);
        spec.kind = 99; // no generator
        spec.width = c.width;
        spec.height = c.height;
        // Asked twice, since the answer must not change after the first failed attempt.
        for (int32 draw = 0; draw < 2; ++draw)
            EXPECT_EQ(spec.getBitmap(), c.drawsSource ? source : nullptr) << c.label << " draw " << draw;
        source->release();
    }
}

// Only the size and the fill mode are set, so the other numbers in the keys are the spec's
// defaults: 4278190080 is 0xFF000000, opaque black, both desaturation factors are 0.5 and the tint
// factor is 0.0. Changing a default changes these keys.
TEST_F(DerivedBitmaps, specGeneratesEveryKind) {
    UBitmap* source = makeFilledBitmap(4, 4, kDerivedCacheRed);
    const struct {
        int32 kind;
        const char* key;
    } cases[] = {{kDerivedScale, "scale-2-2-0"},        {kDerivedWeave, "weave-2-2-4-0-0-0-0"},
                 {kDerivedDesaturate, "desat-0.5-0.5"}, {kDerivedColor, "color-4278190080-0"},
                 {kDerivedTint, "tint-4278190080-0.0"}, {kDerivedAdjust, "adjust-0-0-0"}};
    for (const auto& c : cases) {
        // Made anew for each kind, so that no derived bitmap or valid flag carries over from the
        // case before.
        DerivedBitmapSpec spec;
        spec.setSource(source);
        spec.kind = c.kind;
        spec.width = 2;
        spec.height = 2;
        spec.fillMode = 4;
        UBitmap* bitmap = spec.getBitmap();
        ASSERT_NE(bitmap, nullptr) << c.key;
        EXPECT_EQ(DerivedBitmapCache::lookup(source, c.key), bitmap) << c.key;
    }
    source->release();
}

TEST(DerivedBitmapSpecLayout, generateIsTheFirstVirtualOperation) {
    // Under the Itanium C++ ABI a pointer to a virtual member holds 1 + the byte offset of its
    // slot in the virtual table: 1 is the first slot, ahead of the destructor's two.
    UBitmap* (DerivedBitmapSpec::*member)() = &DerivedBitmapSpec::generate;
    // Mirrors the two words of a member pointer. Copying the bytes with memcpy avoids reading one
    // type through a pointer to another, and the static_assert stops the build if the sizes
    // differ.
    struct {
        uintptr_t pointer;
        ptrdiff_t adjustment;
    } raw{};
    static_assert(sizeof member == sizeof raw);
    std::memcpy(&raw, &member, sizeof raw);
    EXPECT_EQ(raw.pointer, 1u);
    EXPECT_EQ(raw.adjustment, 0);
}

// Bit 0 rounds the width and bit 1 the height; a dimension whose bit is clear takes the source's
// size, unless both are clear and the target stays as it is. Rounding is (value / step + 1) *
// step, so with step 32 a height of 100 becomes 128, while 128 becomes 160 and 1 becomes 32.
TEST(QuantizeDerivedSize, roundsUpByTheFlagsStep) {
    const struct {
        uint32 flags;
        int32 target[2];
        int32 expected[2];
    } cases[] = {
        {10, {50, 100}, {200, 128}},                          // only bit 1, step 32: the source's width
        {10, {50, 128}, {200, 160}},                          // a multiple grows by a whole step
        {3, {64, 1}, {96, 32}},      {7, {16, 17}, {32, 32}}, // bit 2: step 16
        {19, {64, 65}, {128, 128}},                           // bit 4 without bit 3: step 64
        {27, {64, 65}, {96, 96}},                             // bit 4 with bit 3: step 32
        {1, {33, 7}, {64, 150}},                              // only bit 0: the source's height
        {0, {33, 7}, {33, 7}},
    };
    const int32 source[2] = {200, 150};
    for (const auto& c : cases) {
        // quantizeDerivedSize writes its result over the target, so each case works on a copy of
        // its constant input.
        int32 target[2] = {c.target[0], c.target[1]};
        quantizeDerivedSize(c.flags, source, target);
        EXPECT_EQ(target[0], c.expected[0]) << c.flags << " " << c.target[0];
        EXPECT_EQ(target[1], c.expected[1]) << c.flags << " " << c.target[1];
    }
}

// Releases the process singletons, then tries every cache operation.
bool cacheIsGoneAfterRelease(UBitmap* source, UBitmap* kept) {
    // Has to come before the checks: each of them must find the cache already gone and fail
    // quietly instead of creating it again. The scaling call fails even though its source is a
    // valid bitmap.
    releaseSingletons();
    const int32 size[2] = {1, 1};
    return DerivedBitmapCache::lookup(source, "kept") == nullptr &&
           !DerivedBitmapCache::store(source, "new", kept) && !DerivedBitmapCache::removeDerived(kept) &&
           getScaledBitmap(source, size, 1) == nullptr;
}

TEST_F(DerivedBitmaps, nothingIsMadeOnceTheSingletonsWereReleased) {
    UBitmap* source = makeFilledBitmap(2, 2, kDerivedCacheRed);
    UBitmap* kept = makeFilledBitmap(2, 2, kDerivedCacheRed);
    // Stored before the child process starts, so the child inherits the entry and a failed lookup
    // there shows that the release removed it. The parent's singletons are untouched, which lets
    // its TearDown run as usual.
    ASSERT_TRUE(DerivedBitmapCache::store(source, "kept", kept));
    // Run in a child process: the release ends every singleton of the process.
    EXPECT_EXIT(_exit(cacheIsGoneAfterRelease(source, kept) ? 0 : 1), ::testing::ExitedWithCode(0), "");
    kept->release();
    source->release();
}

} // namespace
