/*
 * Checks a pen's values after construction, copying and archiving, with most attention on the
 * stroke record that holds its cap, join and dashes. The record follows the style, travels with
 * copies and clones, but is not written to an archive. Loading is all or nothing: a stream that
 * ends early leaves the pen unchanged.
 */
#include "sequencer/ui/graphics/drawing/upen.h"

#include "sequencer/foundation/archives/cmbinaryarchive.h"
#include "sequencer/foundation/streams/fmemorystream.h"

#include <gtest/gtest.h>

namespace {

// Compares all 12 dash slots and not just the first count of them, so leftovers behind the used
// dashes also make two records differ. Exact comparison of the doubles fits here because the
// values are copied and not computed.
bool sameRecord(const Graphics::penStyleRecord& a, const Graphics::penStyleRecord& b) {
    if (a.cap != b.cap || a.join != b.join || a.miterLimit != b.miterLimit || a.dashOffset != b.dashOffset ||
        a.count != b.count)
        return false;
    for (int32 i = 0; i < 12; i++)
        if (a.dashes[i] != b.dashes[i]) return false;
    return true;
}

// The fields set here are all different from zero, so a field lost in a copy shows up against an
// empty record.
Graphics::penStyleRecord dashRecord() {
    Graphics::penStyleRecord record{};
    record.cap = 1;
    record.join = 2;
    record.miterLimit = 4;
    record.dashOffset = 0.5;
    record.count = 4;
    record.dashes[0] = 3;
    record.dashes[1] = 2;
    record.dashes[2] = 1;
    record.dashes[3] = 2;
    return record;
}

} // namespace

TEST(UPen, constructorsGiveTheirColourWidthStyleAndSmoothing) {
    struct Case {
        const char* name;
        UPen pen;
        uint32 argb;
        int32 width;
        bool antialias;
    };
    const Case cases[] = {
        {"default", UPen(), UColor::getStandardColor(0), 1, false},
        {"standard colour", UPen(1), UColor::getStandardColor(1), 1, false},
        {"colour", UPen(UColor(0x80112233u)), 0x80112233u, 1, false},
        {"colour, width, smooth", UPen(UColor(0xFF445566u), 3, true), 0xFF445566u, 3, true},
    };
    const Graphics::penStyleRecord empty{};
    for (const Case& c : cases) {
        EXPECT_EQ(c.pen.getColor().getARGB(), c.argb) << c.name;
        EXPECT_EQ(c.pen.getWidth(), c.width) << c.name;
        EXPECT_EQ(c.pen.isAntialias(), c.antialias) << c.name;
        EXPECT_EQ(c.pen.getStyle(), UPen::kSolid) << c.name;
        EXPECT_TRUE(sameRecord(c.pen.getStrokeRecord(), empty)) << c.name;
    }
}

TEST(UPen, strokeRecordFollowsTheStyleAndTravelsWithCopies) {
    UPen pen(UColor(0xFF000000u), 2);
    pen.setStyle(UPen::kDotted);
    const Graphics::penStyleRecord& dotted = pen.getStrokeRecord();
    EXPECT_EQ(dotted.count, 2);
    EXPECT_EQ(dotted.dashes[0], 1.0);
    EXPECT_EQ(dotted.dashes[1], 1.0);
    EXPECT_EQ(dotted.cap, 0);

    // Setting a record switches the style to kCustom by itself; the test does not call setStyle
    // for it.
    pen.setStyleRecord(dashRecord());
    EXPECT_EQ(pen.getStyle(), UPen::kCustom);
    const UPen copied(pen);
    UPen assigned;
    assigned = pen;
    auto* cloned = static_cast<UPen*>(pen.clone());
    for (const UPen* other :
         {&copied, static_cast<const UPen*>(&assigned), static_cast<const UPen*>(cloned)}) {
        EXPECT_TRUE(sameRecord(other->getStrokeRecord(), dashRecord()));
        EXPECT_EQ(*other, pen);
    }
    cloned->release();
    // A style this code does not know draws solid.
    pen.setStyle(7);
    // The custom record from before must not show through: an unknown style gives the empty
    // record.
    EXPECT_TRUE(sameRecord(pen.getStrokeRecord(), Graphics::penStyleRecord{}));
}

TEST(UPen, archiveKeepsColourStyleWidthAndSmoothingButNotTheRecord) {
    UPen pen(UColor(0xFF8040C0u), 5, true);
    pen.setStyleRecord(dashRecord());
    FMemoryStream stream;
    {
        // The second argument selects the direction: 1 writes and 0 reads. The block ends the
        // writing archive before the stream is rewound.
        CmBinaryArchive archive(&stream, 1);
        ASSERT_TRUE(pen.save(archive));
    }
    stream.rewind();
    UPen loaded;
    {
        CmBinaryArchive archive(&stream, 0);
        ASSERT_TRUE(loaded.load(archive));
    }
    EXPECT_EQ(loaded.getColor().getARGB(), pen.getColor().getARGB());
    EXPECT_EQ(loaded.getStyle(), UPen::kCustom);
    EXPECT_EQ(loaded.getWidth(), 5);
    EXPECT_TRUE(loaded.isAntialias());
    // Not stored: a loaded style-2 pen draws solid.
    EXPECT_TRUE(sameRecord(loaded.getStrokeRecord(), Graphics::penStyleRecord{}));
}

TEST(UPen, aCutRecordLeavesThePenAsItWas) {
    UPen pen(UColor(0xFF8040C0u), 5, true);
    FMemoryStream full;
    {
        CmBinaryArchive archive(&full, 1);
        ASSERT_TRUE(pen.save(archive));
    }
    const int64 size = full.getSize();
    // Tries every shorter prefix, from no bytes up to one byte too few, so the cut falls inside
    // each stored field in turn. Setting fields while reading would leave a pen with the new
    // colour but the old width.
    for (int64 length = 0; length < size; length++) {
        FMemoryStream cut;
        cut.writeRaw(full.getData(), length);
        cut.rewind();
        // Starts with values that differ from the saved ones, so a partly loaded pen can be told
        // from an untouched one.
        UPen target(UColor(0xFF010203u), 9);
        CmBinaryArchive archive(&cut, 0);
        EXPECT_FALSE(target.load(archive)) << length;
        EXPECT_EQ(target.getColor().getARGB(), 0xFF010203u) << length;
        EXPECT_EQ(target.getWidth(), 9) << length;
        EXPECT_FALSE(target.isAntialias()) << length;
    }
}
