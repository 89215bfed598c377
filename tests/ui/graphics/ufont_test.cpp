/*
 * Exercises the brush copy rules, the static table of portable font faces, and fonts measured
 * through a platform face. The font tests that need a platform run on a fake graphics factory,
 * which records the families it is asked for and can be told to offer no fonts. A font obtains its
 * face by name, size and style through UFontFaceCache, which is shared state: a test that changes
 * what the factory offers has to clear it first. Without a face the font still answers, from fixed
 * metrics.
 */
#include "sequencer/ui/graphics/ufont.h"

#include "sequencer/base/strings/fstring.h"
#include "sequencer/ui/graphics/ubrush.h"
#include "sequencer/win/urect.h"
#include "tests/ui/graphics/fakegraphics.h"

#include <gtest/gtest.h>

TEST(UBrush, copiesNeverCarryTheAntialiasFlagButAssignmentDoes) {
    UBrush brush(UColor(0xFF336699u));
    brush.setAntialias(true);
    const UBrush copied(brush);
    auto* cloned = static_cast<UBrush*>(brush.clone());
    UBrush assigned;
    assigned = brush;
    EXPECT_FALSE(copied.isAntialias());
    EXPECT_FALSE(cloned->isAntialias());
    EXPECT_TRUE(assigned.isAntialias());
    EXPECT_EQ(copied.getColor().getARGB(), 0xFF336699u);
    EXPECT_TRUE(assigned == brush);
    // The copy has the brush's colour and still compares unequal, so equality takes in more than
    // the colour.
    EXPECT_FALSE(copied == brush);
    // The clone is a heap object with a reference of its own to give back; the other brushes live
    // on the stack.
    cloned->release();
    EXPECT_EQ(UBrush().getColor().getARGB(), UColor::getStandardColor(1));
}

TEST(UFont, standardFacesMapPortableNames) {
    struct Case {
        const char8* text;
        int32 index;
    };
    // The search ignores case and goes over portable names, not platform faces: "Arial" is the
    // face used for index 1 further down, yet it looks up as -1. Empty and null text give -1 too.
    const Case cases[] = {{"helvetica", 2}, {"Helvetica", 2}, {"GENEVA", 1}, {"System", 0},
                          {"symbol", 5},    {"Arial", -1},    {"", -1},      {nullptr, -1}};
    for (const Case& c : cases)
        EXPECT_EQ(UFont::findStandardFont(c.text), c.index) << (c.text ? c.text : "(null)");
    EXPECT_TRUE(String(UFont::getStandardFace(3)) == u"Courier New");
    EXPECT_TRUE(String(UFont::getStandardFontName(4)) == u"Times");
    EXPECT_EQ(UFont::getStandardFace(6), nullptr);
}

TEST(UFont, standardIndexConstructorTakesThePlatformFaceAndAppliesOnlyAnExplicitAlpha) {
    struct Case {
        int32 index;
        float alpha;
        const char16* face;
        uint16 channel;
    };
    // An index outside the table, 7 or -1, falls back to Arial. An alpha of 0.5 becomes 0.5 *
    // 65535 = 32767.5, cut to 32767. An alpha of 1.0 is not applied: it would give 65535, but the
    // channel keeps 0xFF00.
    const Case cases[] = {{7, 1.0f, u"Arial", 0xFF00},
                          {1, 0.5f, u"Arial", 32767},
                          {3, 1.0f, u"Courier New", 0xFF00},
                          {-1, 0.0f, u"Arial", 0}};
    for (const Case& c : cases) {
        const UFont font(c.index, 10, 0, 0, c.alpha);
        EXPECT_TRUE(font.getFaceName() == c.face) << c.index;
        EXPECT_EQ(font.getColor().alpha, c.channel) << c.index;
        EXPECT_EQ(font.getSize(), 10);
    }
}

TEST_F(FakeGraphicsTest, fontKeepsItsFaceUntilNameSizeOrStyleChange) {
    UFont font(u"Sans", 12, 0, 0, 1.0f);
    Graphics::IFontFace* first = font.getPlatformFont();
    ASSERT_NE(first, nullptr);
    // Setting the values the font already has, or its mode and colour, must not cost it its face.
    font.setSize(12);
    font.setStyle(0);
    font.setMode(UFont::kOpaque);
    font.setColor(UColor(0xFFFF0000u));
    EXPECT_EQ(font.getPlatformFont(), first);
    const UFont copy(font);
    EXPECT_EQ(copy.getPlatformFont(), first);
    // The copy shares the face but not the later change: the font moves on to a face for size 13
    // while the copy stays with the one for size 12.
    font.setSize(13);
    EXPECT_NE(font.getPlatformFont(), first);
    EXPECT_EQ(copy.getPlatformFont(), first);
}

TEST_F(FakeGraphicsTest, emptyFaceNameAsksTheDefaultFamily) {
    UFont font;
    ASSERT_NE(font.getPlatformFont(), nullptr);
    ASSERT_EQ(factory->fonts->asked.size(), 1u);
    // The default family stands in for the request alone; the font's own name stays empty.
    EXPECT_TRUE(factory->fonts->asked[0] == u"default");
    EXPECT_TRUE(font.getFaceName().isEmpty());
}

TEST_F(FakeGraphicsTest, measuresThroughTheFaceRoundingUp) {
    UFont font(u"Sans", 12, 0, 0, 1.0f);
    // Both widths fit 7.5 units a character: three make 22.5, rounded up to 23, and two make
    // exactly 15.
    EXPECT_EQ(font.getStringWidth(u"abc"), 23);
    UFontMetrics metrics;
    EXPECT_EQ(font.getFontMetrics(metrics), 0);
    EXPECT_EQ(metrics.ascent, 10);
    EXPECT_EQ(metrics.descent, 3);
    EXPECT_EQ(metrics.height, 13);
    EXPECT_EQ(metrics.leading, 2);
    URect extent;
    EXPECT_EQ(font.getStringExtent(u"ab", extent), 15);
    // The extent is as high as ascent plus descent, 10 + 3; the leading of 2 is left out.
    EXPECT_EQ(extent.rect, FRect(0, 0, 15, 13));
}

TEST_F(FakeGraphicsTest, withoutAFaceTheFixedMetricsAnswer) {
    struct Case {
        const char16* face;
        bool withFonts;
    };
    // Two ways to end up without a face: a family the factory doesn't know, and a factory without
    // fonts.
    const Case cases[] = {{u"Missing", true}, {u"Sans", false}};
    for (const Case& c : cases) {
        factory->withFonts = c.withFonts;
        // A cached face is returned without asking the factory, so an entry for Sans 12 left
        // behind would hide the missing fonts.
        UFontFaceCache::clear();
        UFont font(c.face, 12, 0, 0, 1.0f);
        EXPECT_EQ(font.getPlatformFont(), nullptr);
        // Each character counts as wide as the font size: 3 * 12 = 36 here, 2 * 12 = 24 in the
        // extent below. The height stays 10 whatever the face.
        EXPECT_EQ(font.getStringWidth(u"abc"), 36);
        EXPECT_EQ(font.getStringWidth(nullptr), 0);
        UFontMetrics metrics;
        EXPECT_EQ(font.getFontMetrics(metrics), 0);
        EXPECT_EQ(metrics.height, 10);
        EXPECT_EQ(metrics.ascent, 7);
        EXPECT_EQ(metrics.descent, 3);
        EXPECT_EQ(metrics.leading, 3);
        URect extent;
        font.getStringExtent(u"ab", extent);
        EXPECT_EQ(extent.rect, FRect(0, 0, 24, 10));
        // A font that finds no face for the new values reports false and keeps its old size.
        EXPECT_FALSE(font.setFont(c.face, 11, 0));
        EXPECT_EQ(font.getSize(), 12);
    }
}

TEST_F(FakeGraphicsTest, platformFontSetsNameTruncatedSizeAndOnlyBoldItalic) {
    UFont font(u"Other", 20, UFont::kBold | UFont::kUnderline, 0, 1.0f);
    auto* face = new FakeFontFace(static_cast<FakeFontFamily*>(factory->fonts->findFamily(u"Sans")), 11.7, 1);
    // The face's values replace the font's: 11.7 is cut to 11, not rounded to 12, and the
    // underline bit given at construction is gone.
    font.setPlatformFont(face);
    EXPECT_EQ(font.getSize(), 11);
    EXPECT_EQ(font.getStyle(), UFont::kBold);
    EXPECT_TRUE(font.getFaceName() == u"Sans");
    EXPECT_EQ(font.getPlatformFont(), face);
    face->release();
}

TEST_F(FakeGraphicsTest, faceCacheEmptiesAtItsLimit) {
    // Each size is a key of its own, so this fills the cache exactly to its limit without emptying
    // it.
    for (int32 size = 1; size <= UFontFaceCache::kMaxEntries; ++size)
        ASSERT_NE(UFontFaceCache::getFont(u"Sans", size, 0), nullptr);
    EXPECT_EQ(UFontFaceCache::countEntries(), UFontFaceCache::kMaxEntries);
    // The same key again is found, not made.
    Graphics::IFontFace* again = UFontFaceCache::getFont(u"Sans", 7, 0);
    EXPECT_EQ(factory->fonts->families[0]->facesMade, UFontFaceCache::kMaxEntries);
    EXPECT_EQ(again, UFontFaceCache::getFont(u"Sans", 7, 0));
    // One key past the limit drops all the entries before the new one goes in, which leaves 1
    // rather than a full cache.
    ASSERT_NE(UFontFaceCache::getFont(u"Sans", 999, 0), nullptr);
    EXPECT_EQ(UFontFaceCache::countEntries(), 1);
    // Style bits beyond bold and italic make their own key but the same face style.
    UFontFaceCache::getFont(u"Sans", 999, UFont::kBold | UFont::kUnderline);
    EXPECT_EQ(UFontFaceCache::countEntries(), 2);
}
