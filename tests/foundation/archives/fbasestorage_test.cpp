/*
 * Stores ids and bit sets in attribute trees, restores them into fresh objects and compares the
 * two; an id also goes through a binary archive, where the reader creates the object. The bit set
 * is further given a size that its stored words cannot back.
 */
#include "sequencer/base/containers/cmbitset.h"
#include "sequencer/base/objects/cmuid.h"
#include "sequencer/foundation/archives/cmbinaryarchive.h"
#include "sequencer/foundation/archives/fbasestorage.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/streams/fmemorystream.h"

#include <gtest/gtest.h>

TEST(BaseStorage, storesClassIdsInTreesAndArchives) {
    installBaseStorage();
    CmUID id(0x11223344, 0x55667788, 0x99AABBCC, 0xDDEEFF00);
    FAttributes tree;
    ASSERT_TRUE(id.storeAttributes(tree));
    EXPECT_NE(tree.getString8(CmUID::kGuidKey), nullptr);
    CmUID back;
    ASSERT_TRUE(back.restoreAttributes(tree));
    EXPECT_TRUE(back.isEqual(&id));

    FMemoryStream stream;
    {
        CmBinaryArchive writer(&stream, true);
        ASSERT_TRUE(writer.writeObject(&id, false));
    }
    stream.rewind();
    CmBinaryArchive reader(&stream, false);
    // The reader creates this object, and the test owns the reference it gets back.
    CmObject* copy = reader.readObject("CmUID", true);
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(copy->isEqual(&id));
    copy->release();
}

TEST(CmBitSetAttributes, storesSizeAndWordsAndBoundsTheSizeOnRestore) {
    // One bit more than a 32-bit word holds, so bit 32 opens a second word and the stored block is
    // 2 * 4 = 8 bytes.
    CmBitSet bits(33);
    bits.setBit(0);
    bits.setBit(32);
    FAttributes tree;
    ASSERT_TRUE(bits.storeAttributes(tree));
    EXPECT_EQ(tree.getIntValue("Bitsize"), 33);
    EXPECT_EQ(tree.getBinarySize("Bits"), 8u);
    CmBitSet back;
    ASSERT_TRUE(back.restoreAttributes(tree));
    EXPECT_EQ(back.getSize(), 33u);
    EXPECT_TRUE(back.getBit(32));
    // Bit 31 is the last of the first word; checking it catches a shift across the word boundary.
    EXPECT_FALSE(back.getBit(31));

    CmBitSet empty;
    FAttributes none;
    empty.storeAttributes(none);
    // An empty set leaves no entries behind, not even a size of 0.
    EXPECT_EQ(none.countAttributes(), 0);

    FAttributes forged;
    // The claimed size is 0x7FFFFFFF bits, but the block has 4 bytes, so restoring succeeds with 4
    // * 8 = 32 bits.
    forged.setInt("Bitsize", 0x7FFFFFFF);
    const uint8 word[4] = {1, 0, 0, 0};
    forged.setBinary("Bits", word, 4, true);
    CmBitSet bounded;
    ASSERT_TRUE(bounded.restoreAttributes(forged));
    EXPECT_EQ(bounded.getSize(), 32u);
    EXPECT_TRUE(bounded.getBit(0));
}
