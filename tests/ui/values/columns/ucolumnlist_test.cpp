#include "sequencer/ui/values/columns/ucolumnlist.h"

#include "sequencer/foundation/archives/cmbinaryarchive.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/streams/fmemorystream.h"
#include "sequencer/ui/values/columns/ucolumn.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr int32 kAllOptions = UColumnList::kMoveColumns | UColumnList::kSizeColumns |
                              UColumnList::kTranslateTitles | UColumnList::kSortColumns |
                              UColumnList::kHideColumns;

std::vector<int32> columnListIds(const UColumnList& list) {
    std::vector<int32> ids;
    for (int32 i = 0; i < list.countColumns(); ++i) ids.push_back(list.getColumn(i)->getNumber());
    return ids;
}

UColumnList* threeColumnList(int32 flags) {
    auto* list = new UColumnList(flags);
    list->addColumn(40, u"Name", -1);
    list->addColumn(50, u"Size", 10);
    list->addColumn(60, u"Date", 10);
    return list;
}

// What a new column may do follows the list's options and the add flags.
TEST(UColumnListTest, addFlagsAndListOptionsGiveTheColumnsFlags) {
    struct Case {
        int32 listFlags;
        int32 addFlags;
        int32 columnFlags;
    };
    const Case cases[] = {
        {kAllOptions, 0, UColumn::kMovable | UColumn::kVisible | UColumn::kSortable | UColumn::kHideable},
        {kAllOptions, UColumnList::kNotMovable | UColumnList::kNotSortable,
         UColumn::kVisible | UColumn::kHideable},
        {kAllOptions, UColumnList::kNotHideable | UColumnList::kFixedWidth,
         UColumn::kMovable | UColumn::kVisible | UColumn::kSortable | UColumn::kFixedWidth},
        {kAllOptions, UColumnList::kUntranslated,
         UColumn::kMovable | UColumn::kVisible | UColumn::kSortable | UColumn::kHideable |
             UColumn::kVerbatimTitle},
        {0, 0, UColumn::kVisible | UColumn::kVerbatimTitle},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.addFlags);
        UColumnList list(c.listFlags);
        UColumn* column = list.addColumn(30, u"Take", -1, c.addFlags);
        ASSERT_NE(column, nullptr);
        EXPECT_EQ(column->getFlags(), c.columnFlags);
    }
    UColumnList list(kAllOptions);
    EXPECT_EQ(list.addColumn(0, u"None", -1), nullptr);
    EXPECT_EQ(list.addColumn(-5, u"None", -1), nullptr);
    EXPECT_EQ(list.countColumns(), 0);
}

// Removing closes the gap in the ids; the sorting column follows its column or, when it was the
// removed one, goes to the first visible sortable column.
TEST(UColumnListTest, removingAColumnRenumbersTheOnesAboveAndKeepsTheSorting) {
    struct Case {
        int32 sorting;
        int32 hidden; // -1: none
        int32 visibleIndex;
        std::vector<int32> ids;
        std::vector<const char16*> titles;
        int32 sortingAfter;
    };
    const Case cases[] = {
        {2, -1, 1, {0, 1}, {u"Name", u"Date"}, 1},
        {0, -1, 1, {0, 1}, {u"Name", u"Date"}, 0},
        {1, -1, 1, {0, 1}, {u"Name", u"Date"}, 0},
        {2, 1, 1, {0, 1}, {u"Name", u"Size"}, 0}, // visible index 1 is "Date" while "Size" is hidden
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sorting);
        UColumnList* list = threeColumnList(kAllOptions);
        list->setSortingColumn(c.sorting);
        if (c.hidden >= 0) list->setColumnVisible(c.hidden, false);
        ASSERT_TRUE(list->removeColumn(c.visibleIndex));
        EXPECT_EQ(columnListIds(*list), c.ids);
        for (int32 i = 0; i < list->countColumns(); ++i)
            EXPECT_EQ(list->getColumn(i)->getTitle().compare(ConstString(c.titles[size_t(i)])), 0);
        EXPECT_EQ(list->getSortingColumn(), c.sortingAfter);
        list->release();
    }
    UColumnList* list = threeColumnList(kAllOptions);
    for (int32 index : {-1, 3}) EXPECT_FALSE(list->removeColumn(index));
    list->setColumnVisible(2, false);
    EXPECT_FALSE(list->removeColumn(2));
    list->release();
}

TEST(UColumnListTest, hidingKeepsColumnsThatCannotBeHiddenAndMovesTheSorting) {
    UColumnList* list = threeColumnList(kAllOptions);
    list->addColumn(30, u"Fixed", -1, UColumnList::kNotHideable);
    list->setSortingColumn(0);
    EXPECT_FALSE(list->setColumnVisible(3, false));
    EXPECT_TRUE(list->findColumn(3)->isVisible());
    EXPECT_FALSE(list->setColumnVisible(9, false));
    EXPECT_TRUE(list->setColumnVisible(0, false));
    EXPECT_FALSE(list->setColumnVisible(0, false));
    EXPECT_EQ(list->getSortingColumn(), 1);
    EXPECT_EQ(list->getVisibleIndexOf(0), -1);
    EXPECT_EQ(list->getVisibleIndexOf(2), 1);
    EXPECT_EQ(list->getVisibleColumnCount(), 3);
    list->release();
    // Without a sortable column the sorting goes to -1.
    UColumnList* unsorted = threeColumnList(UColumnList::kHideColumns);
    unsorted->setSortingColumn(1);
    unsorted->setColumnVisible(1, false);
    EXPECT_EQ(unsorted->getSortingColumn(), -1);
    unsorted->release();
}

TEST(UColumnListTest, bothStoredFormsKeepColumnsFlagsAndSorting) {
    UColumnList* list = threeColumnList(kAllOptions | UColumnList::kDescending);
    list->setSortingColumn(2);
    list->findColumn(1)->setWidth(77);
    list->setColumnVisible(1, false);
    auto check = [](UColumnList& read) {
        EXPECT_EQ(columnListIds(read), (std::vector<int32>{0, 1, 2}));
        EXPECT_EQ(read.getSortingColumn(), 2);
        EXPECT_NE(read.getFlags() & UColumnList::kDescending, 0);
        EXPECT_EQ(read.findColumn(1)->getWidth(), 77);
        EXPECT_EQ(read.findColumn(1)->getMinWidth(), 10);
        EXPECT_FALSE(read.findColumn(1)->isVisible());
        EXPECT_EQ(read.findColumn(2)->getTitle().compare(ConstString(u"Date")), 0);
    };
    {
        FAttributes tree;
        list->storeAttributes(tree);
        UColumnList read;
        read.restoreAttributes(tree);
        check(read);
    }
    {
        FMemoryStream stream;
        {
            CmBinaryArchive writer(&stream, true);
            ASSERT_TRUE(writer.writeObject(list));
        }
        stream.rewind();
        CmBinaryArchive reader(&stream, false);
        auto* read = static_cast<UColumnList*>(reader.readObject("UColumnList"));
        ASSERT_NE(read, nullptr);
        check(*read);
        read->release();
    }
    list->release();
}

} // namespace
