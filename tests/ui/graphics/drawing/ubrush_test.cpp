/*
 * Stores brushes in three forms, reads them back and checks what survives. Attributes hold the
 * colour and the flag by key; save and load move a bare binary body; writeObject and readObject
 * put that body behind a class name, a version and a data length. The 16-byte layout spelled out
 * in the binary test is what the cut-record and version-one tests count their offsets from, so a
 * change to it touches all three.
 */
#include "sequencer/ui/graphics/drawing/ubrush.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/foundation/archives/cmbinaryarchive.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/streams/fmemorystream.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

TEST(UBrush, attributesRestoreOnlyTheKeysPresent) {
    UBrush stored(UColor(0xFF336699u));
    stored.setAntialias(true);
    FAttributes attributes;
    ASSERT_TRUE(stored.storeAttributes(attributes));
    int64 flag = -1;
    ASSERT_TRUE(attributes.getInt("Antialias", flag));
    EXPECT_EQ(flag, 1);
    UBrush back;
    ASSERT_TRUE(back.restoreAttributes(attributes));
    EXPECT_TRUE(back == stored);

    // Only a value above zero turns the flag on, so -3 gives false where a plain nonzero test
    // would give true. Each case begins with the flag on, which makes a missing key (stays true)
    // differ from a stored 0 (becomes false).
    struct Case {
        const char* what;
        bool withFlag;
        int64 flag;
        bool expected;
    };
    const Case cases[] = {
        {"absent keeps it on", false, 0, true},
        {"zero turns it off", true, 0, false},
        {"negative is off", true, -3, false},
        {"above zero is on", true, 7, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FAttributes partial;
        if (c.withFlag) partial.setInt("Antialias", c.flag);
        UBrush brush(UColor(0xFF102030u));
        brush.setAntialias(true);
        EXPECT_TRUE(brush.restoreAttributes(partial));
        EXPECT_EQ(brush.isAntialias(), c.expected);
        EXPECT_EQ(brush.getColor().getARGB(), 0xFF102030u) << "no colour stored: the colour stays";
    }
}

TEST(UBrush, binaryFormIsColourTwoShortsAFloatAndTheFlagAsAShort) {
    // Distinct byte pairs make the order visible: 0x1234 comes first as 34 12, low byte first,
    // then the third channel as BC 9A, then the second as 78 56. The shorts 0 and 1, the float 1.0
    // (00 00 80 3F) and the flag as 1 0 follow.
    UBrush brush(UColor(0x1234, 0x5678, 0x9ABC, 0xFFFF));
    brush.setAntialias(true);
    FMemoryStream stream;
    {
        CmBinaryArchive writer(&stream, true);
        ASSERT_TRUE(brush.save(writer));
    }
    const auto* bytes = static_cast<const uint8*>(stream.getData());
    EXPECT_EQ((std::vector<uint8>(bytes, bytes + stream.getSize())),
              (std::vector<uint8>{0x34, 0x12, 0xBC, 0x9A, 0x78, 0x56, 0, 0, 1, 0, 0, 0, 0x80, 0x3F, 1, 0}));
}

TEST(UBrush, archivedBrushKeepsItsFlagFromVersionTwoOn) {
    UBrush brush(UColor(0xFF445566u));
    brush.setAntialias(true);
    FMemoryStream stream;
    {
        CmBinaryArchive writer(&stream, true);
        ASSERT_TRUE(writer.writeObject(&brush));
    }
    stream.rewind();
    CmBinaryArchive reader(&stream, false);
    CmObject* read = reader.readObject("UBrush");
    ASSERT_NE(read, nullptr);
    auto* back = static_cast<UBrush*>(read);
    EXPECT_EQ(back->getColor().getARGB(), 0xFF445566u);
    EXPECT_TRUE(back->isAntialias());
    back->release();
    EXPECT_EQ(UBrush::metaClass.getVersion(), 2);
}

TEST(UBrush, cutBinaryRecordFailsAndLeavesTheBrush) {
    const uint8 record[] = {0x34, 0x12, 0xBC, 0x9A, 0x78, 0x56, 0, 0, 1, 0, 0, 0, 0x80, 0x3F};
    // Lengths 0 to 13 each lose part of what a record needs even without its flag; 14 would be
    // complete. At length 6 the whole colour is there, yet the brush must keep FF010203, so load
    // may not set the colour until the rest has been read.
    for (size_t length = 0; length < sizeof(record); ++length) {
        SCOPED_TRACE(length);
        uint8 copy[sizeof(record)];
        std::memcpy(copy, record, sizeof(copy));
        FMemoryStream stream(copy, static_cast<int64>(length));
        UBrush brush(UColor(0xFF010203u));
        CmBinaryArchive reader(&stream, false);
        EXPECT_FALSE(brush.load(reader));
        EXPECT_EQ(brush.getColor().getARGB(), 0xFF010203u);
    }
}

TEST(UBrush, registeredCreatorMakesAWhiteBrush) {
    FUnknown* made = ClassFactory::instance()->createInstance("UBrush");
    ASSERT_NE(made, nullptr);
    auto* brush = static_cast<UBrush*>(castToCmObject(made));
    ASSERT_NE(brush, nullptr);
    EXPECT_EQ(brush->getColor().getARGB(), UColor::getStandardColor(1));
    EXPECT_FALSE(brush->isAntialias());
    brush->release();
}

TEST(UBrush, recordOfAVersionOneBrushHasNoFlag) {
    // A brush written now, then made to look like one written before the flag existed: the class
    // record says version 1 and the data end after the float.
    UBrush brush(UColor(0xFF445566u));
    brush.setAntialias(true);
    FMemoryStream stream;
    {
        CmBinaryArchive writer(&stream, true);
        ASSERT_TRUE(writer.writeObject(&brush));
    }
    const auto* data = static_cast<const uint8*>(stream.getData());
    std::vector<uint8> bytes(data, data + stream.getSize());
    // ... "UBrush", int16 version, int32 data length, 16 data bytes (the flag is the last two).
    ASSERT_GE(bytes.size(), 22u);
    // Counted from the end, because the data close the record: 16 data bytes, 4 of length, 2 of
    // version, 22 in all. The size check above keeps these unsigned subtractions from wrapping.
    const size_t lengthAt = bytes.size() - 16 - 4;
    const size_t versionAt = lengthAt - 2;
    ASSERT_EQ(bytes[versionAt], 2);
    ASSERT_EQ(bytes[lengthAt], 16);
    // Version, length and data must change together: 16 becomes 14 and the two flag bytes go. One
    // byte each is enough, since the numbers are little-endian and below 256.
    bytes[versionAt] = 1;
    bytes[lengthAt] = 14;
    bytes.resize(bytes.size() - 2);

    FMemoryStream old(bytes.data(), static_cast<int64>(bytes.size()));
    CmBinaryArchive reader(&old, false);
    CmObject* read = reader.readObject("UBrush");
    ASSERT_NE(read, nullptr) << "a version 1 record is complete without the flag";
    auto* back = static_cast<UBrush*>(read);
    EXPECT_EQ(back->getColor().getARGB(), 0xFF445566u);
    // The brush was written with the flag on, so false here means the flag was not taken from the
    // record.
    EXPECT_FALSE(back->isAntialias());
    back->release();
}

TEST(UBrush, equalityWantsAllFourChannelsAndTheFlag) {
    const UBrush model(UColor(0x1234, 0x5678, 0x9ABC, 0xFF00));
    struct Case {
        const char* what;
        UColor colour;
        bool antialias;
        bool equal;
    };
    // 0x1235 against 0x1234, and alpha 0xFFFF against 0xFF00, differ only in the low byte of a
    // 16-bit channel, so a comparison of the high bytes alone would call them equal.
    const Case cases[] = {
        {"same", UColor(0x1234, 0x5678, 0x9ABC, 0xFF00), false, true},
        {"antialias", UColor(0x1234, 0x5678, 0x9ABC, 0xFF00), true, false},
        {"low byte of red", UColor(0x1235, 0x5678, 0x9ABC, 0xFF00), false, false},
        {"alpha without alpha byte", UColor(0x1234, 0x5678, 0x9ABC, 0xFFFF), false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UBrush brush(c.colour);
        brush.setAntialias(c.antialias);
        EXPECT_EQ(brush == model, c.equal);
    }
    EXPECT_EQ(UBrush(int32(3)).getColor().getARGB(), UColor::getStandardColor(3));
    EXPECT_FALSE(UBrush(int32(3)).isAntialias());
}
