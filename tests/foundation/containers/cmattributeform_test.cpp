/*
 * Sends containers, memory streams, rationals and strings through an FAttributes tree and checks
 * what comes back. The tests store a source object into a tree or edit a tree by hand, then
 * restore a second object from it and compare. For containers the reference counts matter as much
 * as the values, because source and restored list can point at the same TestItem objects.
 */
#include "tests/foundation/fixtures/testitem.h"

#include "sequencer/base/containers/cmassociation.h"
#include "sequencer/base/values/cmrational.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/containers/cmarray.h"
#include "sequencer/foundation/containers/cmlinkedlist.h"
#include "sequencer/foundation/containers/cmstring.h"
#include "sequencer/foundation/streams/fmemorystream.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

TEST(CmContainerAttributes, roundTripsEntriesAndMode) {
    CmArray source;
    source.ownership = CmContainer::kOwning;
    for (int32 k : {4, 2, 9}) source.add(new TestItem(k));
    FAttributes tree;
    ASSERT_TRUE(source.storeAttributes(tree));
    EXPECT_EQ(tree.getIntValue("ownership"), CmContainer::kOwning);

    CmLinkedList restored;
    ASSERT_TRUE(restored.restoreAttributes(tree));
    EXPECT_EQ(restored.ownership, CmContainer::kOwning);
    ASSERT_EQ(restored.count(), 3);
    EXPECT_EQ(static_cast<TestItem*>(restored.at(2))->key, 9);
    // The tree stored the entries without owning them; the restored list shares them.
    EXPECT_EQ(restored.at(0), source.at(0));
    // In kNotOwning mode removeAll drops the entries without releasing them, so the reference that
    // restoring added to each item is still outstanding. The loop gives that one back by hand, and
    // the owning source gives back the last one when it is destroyed.
    restored.ownership = CmContainer::kNotOwning;
    restored.removeAll();
    for (int32 i = 0; i < source.count(); i++) source.at(i)->release();
}

TEST(CmContainerAttributes, restoredEntriesAreReleasedOnceWhateverTheStoredMode) {
    struct Case {
        int64 stored; // -1: no "ownership" attribute
        bool restores;
    };
    // Modes 0 to 2 are the valid ones, and a missing attribute is accepted too. 65537 is 0x10001,
    // whose low 16 bits are 1, so a range check made after narrowing to int16 would take it for
    // kOwning.
    const Case cases[] = {{-1, true}, {0, true}, {1, true}, {2, true}, {3, false}, {65537, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        {
            CmArray source;
            source.ownership = CmContainer::kOwning;
            for (int32 k : {4, 2}) source.add(new TestItem(k));
            FAttributes tree;
            ASSERT_TRUE(source.storeAttributes(tree));
            tree.remove("ownership");
            if (c.stored >= 0) tree.setInt("ownership", c.stored);
            CmLinkedList restored;
            EXPECT_EQ(restored.restoreAttributes(tree), c.restores);
            EXPECT_EQ(restored.count(), c.restores ? 2 : 0);
        }
        // Checked after the block has destroyed list, tree and source: a leaked entry would leave
        // the counter above 0.
        EXPECT_EQ(TestItem::alive, 0);
    }
}

TEST(CmContainerAttributes, modeZeroIsNotStored) {
    CmLinkedList empty;
    FAttributes tree;
    ASSERT_TRUE(empty.storeAttributes(tree));
    EXPECT_FALSE(tree.contains("ownership"));
}

TEST(FMemoryStreamAttributes, restoresBytesFromData) {
    FMemoryStream source;
    const char8 text[] = "some bytes";
    // sizeof includes the terminating null, so 11 bytes are stored.
    source.writeRaw(text, sizeof text);
    FAttributes tree;
    ASSERT_TRUE(source.storeAttributes(tree));
    FMemoryStream restored;
    ASSERT_TRUE(restored.restoreAttributes(tree));
    EXPECT_EQ(restored.tell(), 0);
    EXPECT_TRUE(restored.isEqualContent(source));

    // A tree without stream data counts as success and gives an empty stream.
    FAttributes none;
    FMemoryStream empty;
    EXPECT_TRUE(empty.restoreAttributes(none));
    EXPECT_EQ(empty.getSize(), 0);
}

TEST(CmRationalAttributes, keepsUnreducedFieldsAndNeedsBoth) {
    CmRational half(2, 4);
    FAttributes tree;
    ASSERT_TRUE(half.storeAttributes(tree));
    CmRational restored;
    ASSERT_TRUE(restored.restoreAttributes(tree));
    EXPECT_EQ(restored.getNumerator(), 2);
    EXPECT_EQ(restored.getDenominator(), 4);

    FAttributes onlyNumerator;
    onlyNumerator.setInt("Numerator", 7);
    CmRational partial(1, 3);
    // The numerator is taken over before the missing denominator makes the call fail, and it is
    // not rolled back: 1/3 becomes 7/3.
    EXPECT_FALSE(partial.restoreAttributes(onlyNumerator));
    EXPECT_EQ(partial.getNumerator(), 7);
    EXPECT_EQ(partial.getDenominator(), 3);
}

TEST(CmStringAttributes, storesTextAsS) {
    CmString text(u"w\u00e9de");
    FAttributes tree;
    ASSERT_TRUE(text.storeAttributes(tree));
    CmString restored;
    ASSERT_TRUE(restored.restoreAttributes(tree));
    EXPECT_TRUE(restored.isEqual(&text));
}
