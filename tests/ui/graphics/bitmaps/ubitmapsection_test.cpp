/*
 * Draws through and copies from sections, bitmaps that show one rectangle of another bitmap, and
 * checks the pixels that come out. The fixture gives each test an 8 x 8 source whose colours
 * encode their position, so a pixel read back tells which source pixel it came from. Rectangles
 * passed to a section are in its own coordinates, and the section adds its offset before it turns
 * to the source. Drawing tests open a UOffscreen on a target in an inner block and read the target
 * after that block has ended.
 */
#include "sequencer/ui/graphics/bitmaps/ubitmapsection.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/values/upoint.h"
#include "sequencer/ui/graphics/bitmaps/ubitmap.h"
#include "sequencer/ui/graphics/bitmaps/udelegatedbitmap.h"
#include "sequencer/ui/graphics/drawing/uoffscreen.h"
#include "tests/ui/graphics/gdiplusbitmapfixture.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// An opaque 8 x 8 source whose pixels name their place: red 30 x (x + 1), green 30 x (y + 1).
uint32 placeColour(int32 x, int32 y) {
    // Source pixel (3, 4) has red 120 and green 150, so it is 0xFF789600. The largest value is 30
    // x 8 = 240, which still fits its byte; a column or row of 8 would give 270 and spill into the
    // next channel.
    return 0xFF000000u | uint32(30 * (x + 1)) << 16 | uint32(30 * (y + 1)) << 8;
}
// Every pixel of bitmap comes from the columns 2 to 5 and rows 3 to 6 of the source, or is a
// blend of such pixels.
void expectOnlySectionPixels(UBitmap* bitmap) {
    // Columns 2 to 5 give red 90 to 180 and rows 3 to 6 give green 120 to 210. A blend lies
    // between the colours it mixes, so the bounds hold whatever filter scaled the pixels, while
    // column 1 (red 60) or row 7 (green 240) falls outside them.
    for (int32 y = 0; y < bitmap->getHeight(); y++) {
        for (int32 x = 0; x < bitmap->getWidth(); x++) {
            const uint32 p = pixelAt(bitmap, x, y);
            EXPECT_GE(int32(p >> 16 & 0xFF), 30 * 3) << x << "," << y;
            EXPECT_LE(int32(p >> 16 & 0xFF), 30 * 6) << x << "," << y;
            EXPECT_GE(int32(p >> 8 & 0xFF), 30 * 4) << x << "," << y;
            EXPECT_LE(int32(p >> 8 & 0xFF), 30 * 7) << x << "," << y;
        }
    }
}

class UBitmapSectionTest : public GdiPlusBitmapTest {
protected:
    void SetUp() override {
        GdiPlusBitmapTest::SetUp();
        source = makeBitmap(8, 8, placeColour);
    }
    void TearDown() override {
        // The source goes before the base class ends the back end that its pixels belong to.
        source->release();
        GdiPlusBitmapTest::TearDown();
    }

    // The fixture's own reference; a section takes another one for as long as it lives.
    UBitmap* source = nullptr;
};

TEST_F(UBitmapSectionTest, answersItsSizeAndOffsetWithinTheSource) {
    struct Case {
        const char* name;
        bool withSource;
        FRect rect;
        int32 width;
        int32 height;
        UPoint offset;
    };
    // A rectangle reaching past the source is cut: (6, 5, 12, 12) ends at 8, 8, which leaves 2 x
    // 3. The extreme case needs the cut before the subtraction, since INT32_MAX - INT32_MIN does
    // not fit an int32. The inverted rectangle keeps its left and top as offset, but one wholly
    // outside falls back to (0, 0).
    const Case cases[] = {
        {"inside", true, FRect(2, 3, 6, 7), 4, 4, UPoint(2, 3)},
        {"whole", true, FRect(0, 0, 8, 8), 8, 8, UPoint(0, 0)},
        {"inverted is empty", true, FRect(6, 7, 2, 3), 0, 0, UPoint(6, 7)},
        {"partly outside is cut to the source", true, FRect(6, 5, 12, 12), 2, 3, UPoint(6, 5)},
        {"extreme edges are cut to the source", true, FRect(INT32_MIN, 0, INT32_MAX, 1), 8, 1, UPoint(0, 0)},
        {"outside the source is empty", true, FRect(10, 10, 12, 12), 0, 0, UPoint(0, 0)},
        {"no source", false, FRect(2, 3, 6, 7), 0, 0, UPoint(2, 3)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UBitmapSection section(c.withSource ? source : nullptr, URect(c.rect));
        EXPECT_EQ(section.getWidth(), c.width);
        EXPECT_EQ(section.getHeight(), c.height);
        EXPECT_EQ(section.getOffset().x, c.offset.x);
        EXPECT_EQ(section.getOffset().y, c.offset.y);
        // Validity depends on the source and not on the area: the inverted section is 0 x 0 and
        // still valid.
        EXPECT_EQ(section.isValid(), c.withSource);
    }
    UBitmapSection section(source, URect(FRect(2, 3, 6, 7)));
    EXPECT_STREQ(section.getClassName(), "UBitmapSection");
    EXPECT_TRUE(section.isTypeOf("UDelegatedBitmap"));
    EXPECT_TRUE(section.isTypeOf("UBitmap"));
    // The native bitmap is the source's whole 8 x 8 image, so code that uses it directly has to
    // apply the section's offset and size itself.
    EXPECT_EQ(section.getNativeBitmap(), source->getNativeBitmap());
}

TEST_F(UBitmapSectionTest, drawsAndCopiesTheSourcePixelsOfItsRectangle) {
    UBitmapSection section(source, URect(FRect(2, 3, 6, 7)));
    struct Case {
        const char* name;
        bool alpha;
    };
    const Case cases[] = {{"draw", false}, {"drawWithAlpha", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UBitmap target(UPoint(10, 10), 0);
        target.clear();
        {
            UOffscreen port(&target, nullptr);
            // Both rectangles are 3 x 3, so nothing is scaled and colours can be compared exactly.
            const URect from(FRect(1, 1, 4, 4));
            const URect to(FRect(5, 5, 8, 8));
            if (c.alpha)
                EXPECT_TRUE(section.drawWithAlpha(&port, from, to, 1.0));
            else
                EXPECT_TRUE(section.draw(&port, from, to, 0));
        }
        // Section (1, 1) is source (3, 4).
        EXPECT_EQ(pixelAt(&target, 5, 5), placeColour(3, 4));
        // Target (7, 7) is section (3, 3) and so source (5, 6). It is the last pixel drawn,
        // because right and bottom edges are exclusive; (8, 8) keeps the cleared 0.
        EXPECT_EQ(pixelAt(&target, 7, 7), placeColour(5, 6));
        EXPECT_EQ(pixelAt(&target, 4, 5), 0u);
        EXPECT_EQ(pixelAt(&target, 8, 8), 0u);
    }
    // The copy is a new bitmap that the caller must release. Its pixel (0, 0) is the section's
    // corner, source (2, 3).
    UBitmap* copy = section.copyRect(URect(FRect(0, 0, 2, 2)));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getWidth(), 2);
    EXPECT_EQ(pixelAt(copy, 0, 0), placeColour(2, 3));
    EXPECT_EQ(pixelAt(copy, 1, 1), placeColour(3, 4));
    copy->release();
}

// A source that writes down what a section asks of it.
class RecordingSource : public UDelegatedBitmap {
public:
    explicit RecordingSource(UBitmap* pixels) : UDelegatedBitmap(pixels) {}
    bool draw(UDrawDevice* device, const URect& source, const URect& destination, int16 mode) override {
        // The rectangle is noted as it arrives, already moved into source coordinates, and the
        // call then goes on to the real pixels so that the drawing still succeeds.
        draws.push_back(source.rect);
        return UDelegatedBitmap::draw(device, source, destination, mode);
    }
    UBitmap* copyRect(const URect& rect) const override {
        copies.push_back(rect.rect);
        return UDelegatedBitmap::copyRect(rect);
    }
    std::vector<FRect> draws;
    // Mutable because copyRect is const and still has to note its call.
    mutable std::vector<FRect> copies;
};

TEST_F(UBitmapSectionTest, drawsStraightFromTheSourceOnlyAtItsOwnSize) {
    struct Case {
        const char* name;
        FRect destination;
        std::vector<FRect> draws;
        std::vector<FRect> copies;
    };
    // At its own size the section passes (0, 0, 4, 4) on as (2, 3, 6, 7) in one draw. For 9 x 9 it
    // first copies that rectangle out and scales the copy, since scaling straight from the source
    // could blend in pixels beyond the section's edge.
    const Case cases[] = {
        {"own size", FRect(10, 10, 14, 14), {FRect(2, 3, 6, 7)}, {}},
        {"another size", FRect(0, 0, 9, 9), {}, {FRect(2, 3, 6, 7)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* recording = new RecordingSource(source);
        UBitmapSection section(recording, URect(FRect(2, 3, 6, 7)));
        UBitmap target(UPoint(16, 16), 0);
        {
            UOffscreen port(&target, nullptr);
            EXPECT_TRUE(section.draw(&port, URect(FRect(0, 0, 4, 4)), URect(c.destination), 0));
        }
        EXPECT_EQ(recording->draws, c.draws);
        EXPECT_EQ(recording->copies, c.copies);
        // Gives back the test's reference only; the section still holds the recorder until the end
        // of this pass.
        recording->release();
    }
}

TEST_F(UBitmapSectionTest, drawnAtAnotherSizeShowsNoPixelFromOutside) {
    UBitmapSection section(source, URect(FRect(2, 3, 6, 7)));
    struct Case {
        const char* name;
        int32 size;
        bool alpha;
    };
    const Case cases[] = {{"enlarged", 16, false}, {"reduced", 3, false}, {"enlarged with alpha", 16, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UBitmap target(UPoint(c.size, c.size), 0);
        // A pixel that the drawing leaves out stays 0 and fails the lower bounds, so the check
        // also proves that the target is filled completely.
        target.clear();
        {
            UOffscreen port(&target, nullptr);
            const URect whole(FRect(0, 0, 4, 4));
            const URect to(FRect(0, 0, c.size, c.size));
            if (c.alpha)
                EXPECT_TRUE(section.drawWithAlpha(&port, whole, to, 1.0));
            else
                EXPECT_TRUE(section.draw(&port, whole, to, 0));
        }
        expectOnlySectionPixels(&target);
    }
    // Scaled copies are made from the section alone as well.
    for (int32 quality : {0, 1, 2}) {
        SCOPED_TRACE(quality);
        // Width, then height: three times the section's 4 x 4.
        const int32 size[2] = {12, 12};
        UBitmap* scaled = section.createScaled(size, quality);
        ASSERT_NE(scaled, nullptr);
        EXPECT_EQ(scaled->getWidth(), 12);
        expectOnlySectionPixels(scaled);
        scaled->release();
    }
}

TEST_F(UBitmapSectionTest, sectionsShareTheirSourcesPixels) {
    UBitmapSection left(source, URect(FRect(0, 0, 4, 8)));
    // The two sections have source columns 2 and 3 and rows 2 to 5 in common. The red square is
    // drawn inside that part, and (0, 0, 2, 2) of this section is the same square, (2, 2, 4, 4) of
    // the source.
    UBitmapSection overlapping(source, URect(FRect(2, 2, 6, 6)));
    // Drawing into one section paints the source at the section's offset...
    UBitmap* red = makeFilledBitmap(2, 2, 0xFFFF0000);
    EXPECT_TRUE(left.drawFrom(red, URect(FRect(0, 0, 2, 2)), URect(FRect(2, 2, 4, 4)), 0));
    red->release();
    EXPECT_EQ(pixelAt(source, 2, 2), 0xFFFF0000u);
    EXPECT_EQ(pixelAt(source, 3, 3), 0xFFFF0000u);
    EXPECT_EQ(pixelAt(source, 4, 4), placeColour(4, 4));
    // ...which every other section of it shows.
    UBitmap* seen = overlapping.copyRect(URect(FRect(0, 0, 2, 2)));
    ASSERT_NE(seen, nullptr);
    EXPECT_EQ(pixelAt(seen, 0, 0), 0xFFFF0000u);
    EXPECT_EQ(pixelAt(seen, 1, 1), 0xFFFF0000u);
    seen->release();
}

TEST_F(UBitmapSectionTest, copiesShareTheSourceAndKeepItAlive) {
    UBitmap* own = makeBitmap(8, 8, placeColour);
    auto* section = new UBitmapSection(own, URect(FRect(4, 4, 8, 8)));
    // From here on the section holds the only reference to the source.
    own->release();
    auto* copy = static_cast<UBitmapSection*>(section->clone());
    // The same pointer: cloning adds a reference to the source and does not duplicate its pixels.
    EXPECT_EQ(copy->getDelegate(), section->getDelegate());
    EXPECT_EQ(copy->getSection(), FRect(4, 4, 8, 8));
    section->release();
    // The copy still holds the source.
    UBitmap* part = copy->copyRect(URect(FRect(0, 0, 1, 1)));
    ASSERT_NE(part, nullptr);
    EXPECT_EQ(pixelAt(part, 0, 0), placeColour(4, 4));
    part->release();
    // A plain copy of the section holds the section's pixels only.
    UBitmap plain(*copy);
    EXPECT_EQ(plain.getWidth(), 4);
    EXPECT_EQ(pixelAt(&plain, 3, 3), placeColour(7, 7));
    copy->release();
}

TEST_F(UBitmapSectionTest, registeredCreatorMakesAnEmptySection) {
    FUnknown* made = ClassFactory::instance()->createInstance("UBitmapSection");
    ASSERT_NE(made, nullptr);
    // The factory answers an FUnknown, so the object is reached through castToCmObject first. The
    // cast adds no reference that needs a release of its own; the single one at the end is enough.
    auto* created = static_cast<UBitmapSection*>(castToCmObject(made));
    ASSERT_NE(created, nullptr);
    EXPECT_TRUE(created->isTypeOf("UBitmapSection"));
    EXPECT_EQ(created->getWidth(), 0);
    EXPECT_FALSE(created->isValid());
    created->release();
}

TEST_F(UBitmapSectionTest, withoutSourceDrawsAndCopiesNothing) {
    // The rectangle is not empty and the target is usable, so each refusal below comes from the
    // absent source alone. Copies answer null in that case, which callers have to check.
    UBitmapSection section(nullptr, URect(FRect(0, 0, 4, 4)));
    UBitmap target(UPoint(4, 4), 0);
    UOffscreen port(&target, nullptr);
    const URect whole(FRect(0, 0, 4, 4));
    EXPECT_FALSE(section.draw(&port, whole, whole, 0));
    EXPECT_FALSE(section.drawWithAlpha(&port, whole, whole, 1.0));
    EXPECT_EQ(section.copyRect(whole), nullptr);
    const int32 size[2] = {8, 8};
    EXPECT_EQ(section.createScaled(size, 1), nullptr);
}

} // namespace
