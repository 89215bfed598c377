/*
 * Checks how a transfer matrix keeps its list of media items and how each item counts references
 * on its medium. The fixture fills a new matrix with three items for each test, and the order is
 * read back as one string of the media's texts. Inserting and removing are judged by that string,
 * ownership by the reference counts.
 */
#include "sequencer/model/project/mtransfermatrix.h"

#include "sequencer/foundation/containers/cmstring.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A matrix with the items "a", "b" and "c", each naming a medium of that text.
class TransferMatrixFixture : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char8* name : {"a", "b", "c"}) matrix->addItem(item(name));
    }
    void TearDown() override { matrix->release(); }

    // The entry holds its own reference on the medium, so after the release here it is the only
    // holder. The removal test relies on that count.
    static MediaMapEntry* item(const char8* name) {
        auto* medium = new CmString(name);
        auto* entry = new MediaMapEntry(medium);
        medium->release();
        return entry;
    }
    std::string order() const {
        std::string names;
        for (int32 i = 0; i < matrix->countItems(); i++)
            names += static_cast<CmString*>(matrix->getItem(i)->getMedium())->getString().text8();
        return names;
    }

    MTransferMatrix* matrix = new MTransferMatrix;
};

TEST_F(TransferMatrixFixture, InsertingAfterAnItemOrAtTheEnd) {
    // An item the matrix does not hold makes the insertion fall back to the end, so -1 expects
    // "abcx" just as inserting after index 2 does.
    MediaMapEntry outside;
    struct Case {
        int32 after; // index of the item to insert after; -1 for one the matrix does not hold
        const char8* expect;
    } cases[] = {{0, "axbc"}, {1, "abxc"}, {2, "abcx"}, {-1, "abcx"}};
    for (const Case& c : cases) {
        MediaMapEntry* added = item("x");
        ASSERT_TRUE(matrix->insertItemAfter(added, c.after >= 0 ? matrix->getItem(c.after) : &outside));
        EXPECT_EQ(order(), c.expect) << c.after;
        EXPECT_TRUE(matrix->removeItem(added));
        EXPECT_EQ(order(), "abc");
    }
    EXPECT_FALSE(matrix->insertItemAfter(matrix->getItem(0), matrix->getItem(2))) << "an item held already";
    EXPECT_EQ(order(), "abc");
}

TEST_F(TransferMatrixFixture, RemovingReleasesTheMediumAndIgnoresOtherItems) {
    CmObject* medium = matrix->getItem(1)->getMedium();
    // This extra reference keeps the medium alive once its entry is gone. A count of 1 afterwards
    // shows that the entry gave up its own.
    medium->addRef();
    MediaMapEntry outside;
    EXPECT_FALSE(matrix->removeItem(&outside));
    EXPECT_EQ(order(), "abc");
    EXPECT_TRUE(matrix->removeItem(matrix->getItem(1)));
    EXPECT_EQ(order(), "ac");
    EXPECT_EQ(medium->getRefCount(), 1);
    medium->release();
}

TEST(TransferMatrixItem, StartsAtZeroWithoutIndexAndHoldsOneReferenceOnItsMedium) {
    MediaMapEntry empty;
    EXPECT_EQ(empty.getPosition(), 0.0);
    EXPECT_EQ(empty.getIndex(), -1);
    EXPECT_EQ(empty.getMedium(), nullptr);

    auto* first = new CmString("first");
    auto* second = new CmString("second");
    {
        // The inner block ends the entry's life, so the count of second can be seen falling from 2
        // to 1.
        MediaMapEntry entry(first);
        EXPECT_EQ(first->getRefCount(), 2);
        entry.setMedium(first);
        EXPECT_EQ(first->getRefCount(), 2) << "the same medium again changes nothing";
        entry.setMedium(second);
        EXPECT_EQ(first->getRefCount(), 1);
        EXPECT_EQ(second->getRefCount(), 2);
    }
    EXPECT_EQ(second->getRefCount(), 1);
    first->release();
    second->release();
}

} // namespace
