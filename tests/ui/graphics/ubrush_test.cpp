/*
 * Checks the stored forms of a brush and its creation by class name. Attributes are looked up by
 * key, so a missing key leaves that part of the brush alone. The binary form is a fixed sequence,
 * so a record that ends early must fail as a whole.
 */
#include "sequencer/ui/graphics/ubrush.h"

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
    // Starts at a value that is neither on nor off, so that the 1 below must come from the
    // attributes.
    int64 flag = -1;
    ASSERT_TRUE(attributes.getInt("Antialias", flag));
    EXPECT_EQ(flag, 1);
    UBrush back;
    ASSERT_TRUE(back.restoreAttributes(attributes));
    EXPECT_TRUE(back == stored);

    struct Case {
        const char* what;
        bool withFlag;
        int64 flag;
        bool expected;
    };
    // A stored flag counts as on only above zero: 7 is on, 0 and -3 are off. The brush starts with
    // the flag on, so an absent key can be told from one that turns it off.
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
    // The components all differ, so the bytes show their order: each is written low byte first,
    // and the third (BC 9A) comes before the second (78 56). The last component, 0xFFFF, is not
    // written. The shorts 0 and 1, the float 1.0 (00 00 80 3F) and the flag follow, 16 bytes in
    // all.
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
    // Writing left the position at the end of the stream; the reader has to start at the
    // beginning.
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
    // These 14 bytes are the form checked above without its flag. The loop offers 0 to 13 of them,
    // so even the longest try ends one byte inside the float. The colour must stay although it
    // could be read in full from 6 bytes on.
    const uint8 record[] = {0x34, 0x12, 0xBC, 0x9A, 0x78, 0x56, 0, 0, 1, 0, 0, 0, 0x80, 0x3F};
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
