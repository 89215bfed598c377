/*
 * Exercises a column list through edits, change notices and storage: attribute tree, binary
 * archive, copying, and a named setup in the defaults pool. A column's id (getNumber) is separate
 * from its position and from its index among the visible columns, and calls differ in which of the
 * three they take. The sorting column is held as an id, so edits that renumber or hide columns
 * have to update it. Some changes reach dependents during the call, while width changes wait until
 * the UpdateHandler delivers them. Heap lists are reference counted and released by the test that
 * made them.
 */
#include "sequencer/ui/values/columns/ucolumnlist.h"

#include "sequencer/base/containers/bitset.h"
#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/objects/updatehandler.h"
#include "sequencer/foundation/archives/cmbinaryarchive.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/files/fnpath.h"
#include "sequencer/foundation/settings/fdefaultpool.h"
#include "sequencer/foundation/settings/fsettingsfile.h"
#include "sequencer/foundation/streams/fmemorystream.h"
#include "sequencer/ui/values/columns/ucolumn.h"
#include "tests/support/bytes.h"
#include "tests/support/scopedenv.h"
#include "tests/support/tempfolder.h"
#include "tests/support/ui/earliercolumnforms.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <utility>
#include <vector>

namespace {

// Switches on each option that lets columns move, size, translate, sort and hide. kDescending is
// left out and added by the tests that need it.
constexpr int32 kAllOptions = UColumnList::kMoveColumns | UColumnList::kSizeColumns |
                              UColumnList::kTranslateTitles | UColumnList::kSortColumns |
                              UColumnList::kHideColumns;

// getColumn takes a position, so the result shows order and numbering together: moving the last of
// three columns to the front gives {2, 0, 1}. findColumn, in contrast, takes an id.
std::vector<int32> columnListIds(const UColumnList& list) {
    std::vector<int32> ids;
    for (int32 i = 0; i < list.getColumnCount(); ++i) ids.push_back(list.getColumn(i)->getNumber());
    return ids;
}

// The caller owns the returned list and must release it. "Name" passes -1 and so gets its own
// width, 40, as its minimum; the other two may shrink to 10.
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
    // A column always starts visible; list options grant abilities and add flags take them away.
    // The last row shows that a list without options gives a verbatim column that can only be
    // seen, and that a lack of kSizeColumns does not set kFixedWidth, which comes from the add
    // flag.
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
    // A width of 0 is refused even with a name, and a negative width is refused when there is no
    // name to measure. Neither attempt may leave a column behind.
    EXPECT_EQ(list.addColumn(0, u"None", -1), nullptr);
    EXPECT_EQ(list.addColumn(-5, nullptr, -1), nullptr);
    EXPECT_EQ(list.getColumnCount(), 0);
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
    // In the first row "Size" (id 1) goes, "Date" drops from id 2 to 1, and the sorting moves from
    // 2 to 1 with it. In the third row the sorting column itself goes, so the sorting falls to
    // "Name", id 0.
    const Case cases[] = {
        {2, -1, 1, {0, 1}, {u"Name", u"Date"}, 1},
        {0, -1, 1, {0, 1}, {u"Name", u"Date"}, 0},
        {1, -1, 1, {0, 1}, {u"Name", u"Date"}, 0},
        {2, 1, 1, {0, 1}, {u"Name", u"Size"}, 0}, // visible index 1 is "Date" while "Size" is hidden
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sorting);
        UColumnList* list = threeColumnList(kAllOptions);
        // Sorting is set before hiding, because hiding the sorting column would itself move the
        // sorting.
        list->setSortingColumn(c.sorting);
        if (c.hidden >= 0) list->setColumnVisible(c.hidden, false);
        // removeColumn counts visible columns only, so the same index can mean a different column
        // once one is hidden.
        ASSERT_TRUE(list->removeColumn(c.visibleIndex));
        EXPECT_EQ(columnListIds(*list), c.ids);
        for (int32 i = 0; i < list->getColumnCount(); ++i)
            EXPECT_EQ(list->getColumn(i)->getName().compare(ConstString(c.titles[size_t(i)])), 0);
        EXPECT_EQ(list->getSortingColumn(), c.sortingAfter);
        list->release();
    }
    UColumnList* list = threeColumnList(kAllOptions);
    for (int32 index : {-1, 3}) EXPECT_FALSE(list->removeColumn(index));
    // With one of three columns hidden, just the visible indexes 0 and 1 remain, so index 2 is
    // refused although the list still has a column at position 2.
    list->setColumnVisible(2, false);
    EXPECT_FALSE(list->removeColumn(2));
    list->release();
}

TEST(UColumnListTest, hidingKeepsColumnsThatCannotBeHiddenAndMovesTheSorting) {
    UColumnList* list = threeColumnList(kAllOptions);
    list->addColumn(30, u"Fixed", -1, UColumnList::kNotHideable);
    list->setSortingColumn(0);
    // Two refusals with different causes: id 3 exists but is not hideable, while id 9 does not
    // exist.
    EXPECT_FALSE(list->setColumnVisible(3, false));
    EXPECT_TRUE(list->findColumn(3)->isVisible());
    EXPECT_FALSE(list->setColumnVisible(9, false));
    EXPECT_TRUE(list->setColumnVisible(0, false));
    // The result tells whether anything changed, so hiding a hidden column again gives false.
    EXPECT_FALSE(list->setColumnVisible(0, false));
    EXPECT_EQ(list->getSortingColumn(), 1);
    EXPECT_EQ(list->getVisibleIndexOf(0), -1);
    // With id 0 hidden the visible order is 1, 2, 3, so id 2 stands at visible index 1, and a
    // hidden column has the index -1.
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
    // Each value set here differs from what a new list would have, so a field lost in storage
    // shows up in the check.
    UColumnList* list = threeColumnList(kAllOptions | UColumnList::kDescending);
    list->setSortingColumn(2);
    list->findColumn(1)->setWidth(77);
    list->setColumnVisible(1, false);
    // One check serves both forms, which holds the attribute tree and the archive to the same
    // result.
    auto check = [](UColumnList& read) {
        EXPECT_EQ(columnListIds(read), (std::vector<int32>{0, 1, 2}));
        EXPECT_EQ(read.getSortingColumn(), 2);
        EXPECT_NE(read.getFlags() & UColumnList::kDescending, 0);
        EXPECT_EQ(read.findColumn(1)->getWidth(), 77);
        EXPECT_EQ(read.findColumn(1)->getMinWidth(), 10);
        EXPECT_FALSE(read.findColumn(1)->isVisible());
        EXPECT_EQ(read.findColumn(2)->getName().compare(ConstString(u"Date")), 0);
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
            // The writer's scope ends before the stream is rewound, so writer and reader never use
            // the stream at the same time.
            CmBinaryArchive writer(&stream, true);
            ASSERT_TRUE(writer.writeObject(list));
        }
        stream.rewind();
        CmBinaryArchive reader(&stream, false);
        // The object read back belongs to the test, which releases it after the check.
        auto* read = static_cast<UColumnList*>(reader.readObject("UColumnList"));
        ASSERT_NE(read, nullptr);
        check(*read);
        read->release();
    }
    list->release();
}

// A dependent that notes the list's change bits as it hears each change.
class ChangeBitsNoter : public FObject {
public:
    // Registers in the constructor and leaves in the destructor through a plain reference, so the
    // list must outlive the noter. The tests keep the noter in an inner block and release the list
    // after it.
    explicit ChangeBitsNoter(UColumnList& list) : list(list) { list.addDependent(this); }
    ~ChangeBitsNoter() override { list.removeDependent(this); }
    // Reads the flags during the call, since the bits are cleared afterwards. Each notice adds one
    // entry, even if no bit is set, so a 0 in heard means "told without a bit" and an empty vector
    // means "not told".
    void update(FUnknown*, int32) override {
        heard.push_back(list.getFlags() & (UColumnList::kSortChanged | UColumnList::kDirectionChanged |
                                           UColumnList::kVisibilityChanged | UColumnList::kWidthChanged));
    }

    UColumnList& list;
    std::vector<int32> heard;
};

class ColumnListChangeTest : public ::testing::Test {
protected:
    // Makes sure an update handler exists before a test builds its list.
    void SetUp() override { ASSERT_NE(UpdateHandler::instance(true), nullptr); }
    // Lets a test look at the list between a deferred change and its delivery.
    static void deliverLater() { UpdateHandler::instance(true)->deliverDeferedChanges(nullptr); }
};

TEST(UColumnListTest, insertingTakesTheNextFreeIdAtThePosition) {
    UColumnList* list = threeColumnList(kAllOptions);
    ASSERT_TRUE(list->removeColumn(0)); // ids 0, 1 left ("Size", "Date")
    // Without a position the column goes to the front. It takes id 2, the first number above the
    // remaining 0 and 1, and nothing is renumbered.
    UColumn* front = list->insertColumn(30, u"Front");
    ASSERT_NE(front, nullptr);
    UColumn* middle =
        list->insertColumn(2, 30, u"Middle", -1, UColumnList::kFixedWidth | UColumnList::kNotMovable);
    ASSERT_NE(middle, nullptr);
    // The ids go from {0, 1} to {2, 0, 1} with "Front" and to {2, 0, 3, 1} with "Middle" at
    // position 2, so ids no longer match positions.
    EXPECT_EQ(columnListIds(*list), (std::vector<int32>{2, 0, 3, 1}));
    // Only the movable, translate, sortable and hideable add flags count when inserting.
    EXPECT_EQ(middle->getFlags() & (UColumn::kFixedWidth | UColumn::kMovable), 0);
    // A zero width and a position beyond the end are both refused.
    EXPECT_EQ(list->insertColumn(0, 0, u"None"), nullptr);
    EXPECT_EQ(list->insertColumn(9, 30, u"Far"), nullptr);
    // The search by name distinguishes upper and lower case.
    EXPECT_EQ(list->findColumnByName("Middle"), middle);
    EXPECT_EQ(list->findColumnByName("middle"), nullptr);
    list->release();
}

// A negative width with a name is the name's width in the header font plus 11.
TEST(UColumnListTest, aNegativeWidthMeasuresTheName) {
    // The measure is shared by all lists, so the previous one is kept and put back at the end.
    // Seven units per character make the result independent of installed fonts: "Name" gives 4 * 7
    // + 11 = 39.
    const auto before = UColumnList::setTitleMeasure(
        [](const char16* text) { return int32(std::char_traits<char16_t>::length(text)) * 7; });
    UColumnList list(kAllOptions);
    UColumn* measured = list.addColumn(-1, u"Name");
    ASSERT_NE(measured, nullptr);
    EXPECT_EQ(measured->getWidth(), 4 * 7 + 11);
    // The minimum follows the measured width, not the negative width that was passed in.
    EXPECT_EQ(measured->getMinWidth(), 4 * 7 + 11);
    EXPECT_EQ(list.addColumn(-1, nullptr), nullptr);
    EXPECT_EQ(list.addColumn(0, u"Name"), nullptr);
    UColumnList::setTitleMeasure(before);
}

TEST(UColumnListTest, movingIsRefusedAcrossAColumnThatCannotMove) {
    struct Case {
        int32 from;
        int32 to;
        bool moved;
        std::vector<int32> ids;
    };
    // Column id 2 (position 2) cannot move.
    const Case cases[] = {
        {0, 1, true, {1, 0, 2, 3}},  {1, 0, true, {1, 0, 2, 3}},   {0, 3, false, {0, 1, 2, 3}},
        {3, 1, false, {0, 1, 2, 3}}, {2, 0, false, {0, 1, 2, 3}},  {1, 1, false, {0, 1, 2, 3}},
        {0, 4, false, {0, 1, 2, 3}}, {-1, 0, false, {0, 1, 2, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " -> " << c.to);
        UColumnList* list = threeColumnList(kAllOptions);
        // The flag is cleared on the column itself, after it was added to a list whose options
        // made it movable.
        list->findColumn(2)->setFlag(UColumn::kMovable, false);
        list->addColumn(30, u"Last");
        EXPECT_EQ(list->moveColumn(c.from, c.to), c.moved);
        EXPECT_EQ(columnListIds(*list), c.ids);
        list->release();
    }
    UColumnList single(kAllOptions);
    single.addColumn(30, u"Only");
    EXPECT_FALSE(single.moveColumn(0, 1));
}

// Only visible columns take space; a hidden column's extent starts where it would be.
TEST(UColumnListTest, geometryCountsOnlyTheVisibleColumns) {
    UColumnList* list = threeColumnList(kAllOptions); // widths 40, 50, 60
    list->setColumnVisible(1, false);
    EXPECT_EQ(list->getTotalWidth(), 100);
    struct Extent {
        int32 position;
        bool found;
        int32 left;
        int32 right;
    };
    // Position 1 is hidden, yet its extent is 40 to 90, using its own width of 50. "Date" at
    // position 2 also starts at 40, because the hidden column pushes nothing to the right.
    // Positions outside the list are not found.
    for (const Extent& e : {Extent{0, true, 0, 40}, Extent{1, true, 40, 90}, Extent{2, true, 40, 100},
                            Extent{3, false, 0, 0}, Extent{-1, false, 0, 0}}) {
        int32 left = 0, right = 0;
        EXPECT_EQ(list->getColumnExtent(e.position, left, right), e.found) << e.position;
        if (e.found) {
            EXPECT_EQ(left, e.left) << e.position;
            EXPECT_EQ(right, e.right) << e.position;
        }
    }
    int32 left = 0, right = 0;
    EXPECT_TRUE(list->getColumnExtentById(2, left, right));
    EXPECT_EQ(left, 40);
    struct Hit {
        int32 x;
        int32 id;
        int32 visibleIndex;
    };
    // The right edge belongs to the next column: x 39 still hits "Name" while 40 hits "Date". At
    // 100, the total width, there is no column left and both calls give -1.
    for (const Hit& h : {Hit{0, 0, 0}, Hit{39, 0, 0}, Hit{40, 2, 1}, Hit{99, 2, 1}, Hit{100, -1, -1}}) {
        EXPECT_EQ(list->getColumnIdAt(h.x), h.id) << h.x;
        EXPECT_EQ(list->getVisibleIndexAt(h.x), h.visibleIndex) << h.x;
    }
    // Visible index 1 is id 2 because id 1 is hidden, and index 2 is past the last visible column.
    EXPECT_EQ(list->getVisibleColumnId(1), 2);
    EXPECT_EQ(list->getVisibleColumnId(2), -1);
    EXPECT_EQ(list->getVisibleColumn(0), list->findColumn(0));
    list->release();
}

// The change bits are there while the dependents hear the change and gone after.
TEST_F(ColumnListChangeTest, changeBitsLastUntilTheChangeWasDelivered) {
    UColumnList* list = threeColumnList(kAllOptions);
    // Sorting by column 0 makes the hiding below change visibility and sorting together.
    list->setSortingColumn(0);
    {
        // The noter joins after the list is set up, so it starts with an empty record.
        ChangeBitsNoter noter(*list);
        EXPECT_TRUE(list->setColumnVisible(0, false));
        // Both changes arrive in a single notice with both bits set, so a dependent never hears of
        // the hidden column while the sorting still points at it.
        EXPECT_EQ(noter.heard,
                  (std::vector<int32>{UColumnList::kVisibilityChanged | UColumnList::kSortChanged}));
        EXPECT_EQ(list->getFlags() & 0x3C0, 0);
        EXPECT_EQ(list->getSortingColumn(), 1);

        // A width is told later: the bit waits with the change.
        noter.heard.clear();
        EXPECT_TRUE(list->setColumnWidth(1, 5)); // raised to the minimum 10
        EXPECT_EQ(list->findColumn(1)->getWidth(), 10);
        EXPECT_TRUE(noter.heard.empty());
        EXPECT_NE(list->getFlags() & UColumnList::kWidthChanged, 0);
        deliverLater();
        EXPECT_EQ(noter.heard, (std::vector<int32>{UColumnList::kWidthChanged}));
        EXPECT_EQ(list->getFlags() & UColumnList::kWidthChanged, 0);

        // The same width again changes nothing and tells nobody.
        noter.heard.clear();
        // True here means the column exists, not that its width changed; the unknown id 9 gives
        // false.
        EXPECT_TRUE(list->setColumnWidth(1, 10));
        deliverLater();
        EXPECT_TRUE(noter.heard.empty());
        EXPECT_FALSE(list->setColumnWidth(9, 10));

        // A wider minimum widens the column at once, without a bit.
        EXPECT_TRUE(list->setMinWidth(2, 80));
        EXPECT_EQ(list->findColumn(2)->getWidth(), 80);
        EXPECT_EQ(noter.heard, (std::vector<int32>{0}));
        EXPECT_FALSE(list->setMinWidth(9, 80));
    }
    // The noter has left the list by now, which its reference to the list requires.
    list->release();
}

TEST(UColumnListTest, widthsStayWithinTheMinimumAndTheMaximum) {
    UColumnList* list = threeColumnList(kAllOptions);
    // Column 1 has a minimum of 10, so -50 and 0 both end at 10, while values above kMaxWidth end
    // there, up to the largest int32.
    for (const auto& [asked, kept] : {std::pair{-50, 10},
                                      {0, 10},
                                      {10, 10},
                                      {500, 500},
                                      {UColumn::kMaxWidth + 1, UColumn::kMaxWidth},
                                      {INT32_MAX, UColumn::kMaxWidth}}) {
        // A width that had to be limited still counts as accepted.
        EXPECT_TRUE(list->setColumnWidth(1, asked));
        EXPECT_EQ(list->findColumn(1)->getWidth(), kept) << asked;
    }
    // The widths took effect at once but their notices are deferred, so these are delivered while
    // the list still exists.
    UpdateHandler::instance(true)->deliverDeferedChanges(nullptr);
    list->release();
}

// Show All and Hide All keep columns that cannot be hidden; hiding the sorting column hands the
// sorting to the first visible sortable column.
TEST(UColumnListTest, theVisibleSetKeepsColumnsThatCannotBeHidden) {
    UColumnList* list = threeColumnList(kAllOptions);
    list->addColumn(30, u"Fixed", -1, UColumnList::kNotHideable);
    list->setSortingColumn(0);
    // The set is indexed by column id, not by position or visible index.
    BitSet ids(0);
    EXPECT_TRUE(list->getVisibleColumns(ids));
    EXPECT_EQ(ids.countSetBits(), 4u);
    ids.clearAll(); // "Hide All"
    EXPECT_TRUE(list->setVisibleColumns(ids));
    EXPECT_EQ(list->getVisibleColumnCount(), 1);
    EXPECT_TRUE(list->findColumn(3)->isVisible());
    // Only "Fixed" is left visible, and it may be sorted because it was added without
    // kNotSortable, so the sorting goes from 0 to 3.
    EXPECT_EQ(list->getSortingColumn(), 3);
    ids.setBit(1);
    // The set asks for id 1 alone, but id 3 stays visible as well. Id 1 stands before it and so
    // has visible index 0.
    EXPECT_TRUE(list->setVisibleColumns(ids));
    EXPECT_EQ(list->getVisibleIndexOf(1), 0);
    EXPECT_TRUE(list->getVisibleColumns(ids));
    EXPECT_TRUE(ids.getBit(1) && ids.getBit(3) && !ids.getBit(0) && !ids.getBit(2));
    UColumnList empty(kAllOptions);
    // A list without columns has no visible set to report, which the call signals with false.
    EXPECT_FALSE(empty.getVisibleColumns(ids));
    list->release();
}

TEST_F(ColumnListChangeTest, removingTheSortingColumnHandsTheSortingOnAsAChange) {
    UColumnList* list = threeColumnList(kAllOptions);
    list->setSortingColumn(1);
    // Taking column 0 out of the candidates forces the sorting past it to "Date", the next visible
    // sortable column.
    list->findColumn(0)->setFlag(UColumn::kSortable, false);
    {
        ChangeBitsNoter noter(*list);
        ASSERT_TRUE(list->removeColumn(1));
        // The former id 2 is now 1 and takes the sorting: the same id, another column.
        EXPECT_EQ(noter.heard, (std::vector<int32>{UColumnList::kSortChanged}));
    }
    EXPECT_EQ(list->getSortingColumn(), 1);
    EXPECT_EQ(list->findColumn(1)->getName(), String(u"Date"));
    // removeColumn takes visible indexes and cannot reach a hidden column, so this one is removed
    // through its pointer. The pointer is not used after that.
    UColumn* hidden = list->findColumn(1);
    list->setColumnVisible(1, false);
    EXPECT_TRUE(list->removeColumnObject(hidden));
    EXPECT_EQ(columnListIds(*list), (std::vector<int32>{0}));
    // This column was never added to the list, so asking to remove it must fail and leave the list
    // as it is.
    UColumn stranger(30, u"Stranger", -1, false, nullptr);
    EXPECT_FALSE(list->removeColumnObject(&stranger));
    list->release();
}

TEST(UColumnListTest, copiesAndAssignmentTakeColumnsFlagsAndSorting) {
    UColumnList* list = threeColumnList(kAllOptions | UColumnList::kDescending);
    list->setSortingColumn(2);
    list->findColumn(0)->getAttributes().setInt("Kind", 7);
    list->setSetupName("");
    auto* copy = new UColumnList(*list);
    // Changing the copy to 99 must leave the original at 40. The 99 also marks the copy as the
    // source for the assignment below.
    copy->findColumn(0)->setWidth(99);
    EXPECT_EQ(list->findColumn(0)->getWidth(), 40) << "the copy has columns of its own";
    EXPECT_EQ(copy->findColumn(0)->getAttributes().getIntValue("Kind"), 7);
    UColumnList assigned(0);
    // Assignment replaces what the list had: this column disappears, and the flags given as 0
    // become those of the copy.
    assigned.addColumn(10, u"Gone");
    assigned.assign(*copy);
    EXPECT_EQ(columnListIds(assigned), (std::vector<int32>{0, 1, 2}));
    EXPECT_EQ(assigned.getSortingColumn(), 2);
    EXPECT_EQ(assigned.getFlags(), copy->getFlags());
    EXPECT_EQ(assigned.findColumn(0)->getWidth(), 99);
    copy->release();
    list->release();
    // A list made by class name (as the stored forms make one) moves and sizes its columns.
    FUnknown* made = ClassFactory::instance()->createInstance("UColumnList");
    ASSERT_NE(made, nullptr);
    auto* fresh = static_cast<UColumnList*>(castToCmObject(made));
    ASSERT_NE(fresh, nullptr);
    // These defaults differ from a list constructed with 0, which starts without any options.
    EXPECT_EQ(fresh->getFlags(), UColumnList::kMoveColumns | UColumnList::kSizeColumns);
    EXPECT_EQ(fresh->getSortingColumn(), 0);
    // The reference came with made, so fresh needs no release of its own.
    made->release();
}

// The stored arrangement: order, widths and visibility come back under the setup name.
class ColumnListSetupTest : public ::testing::Test {
protected:
    static constexpr const char8* kSetup = "Column Setup Test";

    // The pool is shared by the whole process, and naming a list loads what is stored under that
    // name. An arrangement left behind would rearrange the lists of the next test.
    void TearDown() override { FDefaultPool::instance()->removeDefaults(kSetup); }

    // A stored arrangement of (number, width, visible) entries; -1 leaves a value out.
    static void store(const std::vector<std::array<int32, 3>>& entries) {
        // Entries are appended in the order given, and that order is what places the columns when
        // the setup is read.
        auto* tree = new FAttributes;
        for (const auto& e : entries) {
            auto* entry = new FAttributes;
            if (e[0] != -1) entry->setInt(UColumnList::kSetupNumberKey, e[0]);
            if (e[1] != -1) entry->setInt(UColumnList::kSetupWidthKey, e[1]);
            if (e[2] != -1) entry->setInt(UColumnList::kSetupVisibleKey, e[2]);
            tree->addToSubList(UColumnList::kSetupColumnsKey, entry);
        }
        FDefaultPool::instance()->setObject(kSetup, UColumnList::kSetupKey, tree, 0);
    }

    // Saves the arrangement "column 2 first, column 1 123 wide, column 0 hidden" under the name.
    static void saveAnArrangement() {
        UColumnList* list = threeColumnList(kAllOptions);
        list->setSetupName(kSetup);
        // moveColumn takes positions, while the width and visibility calls below take ids. The
        // order is {2, 0, 1} from here on, yet id 1 is still "Size".
        ASSERT_TRUE(list->moveColumn(2, 0));
        list->setColumnWidth(1, 123);
        list->setColumnVisible(0, false);
        list->saveSetup();
        list->release();
        UpdateHandler::instance(true)->deliverDeferedChanges(nullptr);
    }
    // Whether a new list under the name has that arrangement.
    static void expectTheArrangement() {
        UColumnList* again = threeColumnList(kAllOptions);
        // Setting the name is enough to apply the stored arrangement, so the columns have to exist
        // beforehand. There is no separate loadSetup call.
        again->setSetupName(kSetup);
        EXPECT_EQ(columnListIds(*again), (std::vector<int32>{2, 0, 1}));
        EXPECT_EQ(again->findColumn(1)->getWidth(), 123);
        EXPECT_FALSE(again->findColumn(0)->isVisible());
        EXPECT_EQ(again->getSetupName(), String(kSetup));
        again->release();
    }
};

TEST_F(ColumnListSetupTest, aStoredOrderPlacesTheColumnsItNamesFirst) {
    struct Case {
        std::vector<std::array<int32, 3>> stored;
        std::vector<int32> ids;
    };
    // Columns named in the stored order come first and the others follow in their existing order:
    // storing 2, 0 leaves 1 for the end, giving {2, 0, 1}.
    const Case cases[] = {
        {{{2, -1, -1}, {0, -1, -1}}, {2, 0, 1}},
        {{{7, -1, -1}, {1, -1, -1}}, {1, 0, 2}},              // an unknown id is skipped
        {{{1, -1, -1}, {1, -1, -1}, {0, -1, -1}}, {1, 0, 2}}, // an id placed once
        {{{-1, 50, 1}, {2, -1, -1}}, {2, 0, 1}},              // an entry without a number
        {{}, {0, 1, 2}},
    };
    for (const Case& c : cases) {
        // The arrangement must be in the pool before the list gets its name, as that is when it is
        // read.
        store(c.stored);
        UColumnList* list = threeColumnList(kAllOptions);
        list->setSetupName(kSetup);
        EXPECT_EQ(columnListIds(*list), c.ids);
        list->release();
    }
}

// A damaged file cannot make columns narrower than their minimum, wider than the maximum, or hide
// a column that cannot be hidden.
TEST_F(ColumnListSetupTest, storedWidthsAndVisibilityAreKeptWithinTheColumnsLimits) {
    // Each entry asks for a hidden column. The widths test both limits: -30 is raised to 40, 5 to
    // 10, two billion comes down to kMaxWidth, and 77 lies in range and is kept.
    store({{0, -30, 0}, {1, 2000000000, 0}, {2, 5, 0}, {3, 77, 0}});
    UColumnList* list = threeColumnList(kAllOptions);
    list->addColumn(30, u"Fixed", 20, UColumnList::kNotHideable);
    list->setSetupName(kSetup);
    EXPECT_EQ(list->findColumn(0)->getWidth(), 40) << "minimum 40";
    EXPECT_EQ(list->findColumn(1)->getWidth(), UColumn::kMaxWidth);
    EXPECT_EQ(list->findColumn(2)->getWidth(), 10);
    EXPECT_EQ(list->findColumn(3)->getWidth(), 77);
    EXPECT_FALSE(list->findColumn(0)->isVisible());
    EXPECT_TRUE(list->findColumn(3)->isVisible()) << "a column that cannot be hidden stays visible";
    list->release();
}

TEST_F(ColumnListSetupTest, whatIsSavedComesBackInANewList) {
    saveAnArrangement();
    expectTheArrangement();

    // Without a name nothing is stored or read; an object of another kind is ignored.
    UColumnList* unnamed = threeColumnList(kAllOptions);
    unnamed->saveSetup();
    unnamed->loadSetup();
    EXPECT_EQ(columnListIds(*unnamed), (std::vector<int32>{0, 1, 2}));
    // This replaces the arrangement saved above under the same key. If that were still read, the
    // order would be {2, 0, 1} and not the untouched {0, 1, 2}.
    FDefaultPool::instance()->setObject(kSetup, UColumnList::kSetupKey, new UColumn(), 0);
    unnamed->setSetupName(kSetup);
    EXPECT_EQ(columnListIds(*unnamed), (std::vector<int32>{0, 1, 2}));
    unnamed->release();
}

// The arrangement outlives the program: written with the defaults file, read into a fresh pool
// (as the next start does), it arranges a list built again.
TEST_F(ColumnListSetupTest, theArrangementComesBackFromTheDefaultsFile) {
    TempFolder temp;
    ASSERT_TRUE(temp.ok());
    // Points the configuration folder into the temporary one, so the test neither reads nor
    // overwrites the user's real defaults file. It has to be in place before the first save.
    ScopedEnv configHome{"XDG_CONFIG_HOME", temp.nativeOf("config")};
    FNPath::setApplicationFolderNames(u"Tolvane", u"Column Setup Test");
    saveAnArrangement();
    ASSERT_TRUE(saveSettingsFile(u"Defaults", "Defaults", FDefaultPool::instance(), false));
    // Emptying the live pool ensures that the arrangement checked at the end can only have come
    // from the file.
    FDefaultPool::instance()->removeDefaults(kSetup);

    auto* restarted = new FDefaultPool;
    ASSERT_TRUE(loadSettingsFile(u"Defaults", "Defaults", restarted));
    CmObject* stored = restarted->getObject(kSetup, UColumnList::kSetupKey, "FAttributes", 0);
    ASSERT_NE(stored, nullptr);
    // The stored object belongs to the pool that is released next, so the live pool receives a
    // clone.
    FDefaultPool::instance()->setObject(kSetup, UColumnList::kSetupKey, stored->clone(), 0);
    restarted->release();
    // The folder names are set for the whole process, so they are reset before the last check.
    FNPath::setApplicationFolderNames(nullptr, nullptr);
    expectTheArrangement();
}

// Both stored forms give the same bytes again when what they read is saved once more.
TEST(UColumnListTest, aSecondSaveOfWhatWasReadGivesTheSameBytes) {
    UColumnList* list = threeColumnList(kAllOptions | UColumnList::kDescending);
    list->setSortingColumn(2);
    list->setColumnVisible(1, false);
    list->findColumn(2)->getAttributes().setString("Note", u"kept");
    // Adding a column with kStretch marks the list as well, which shows below as kHasStretch after
    // reading.
    list->addColumn(70, u"Stretch", -1, UColumnList::kStretch);

    // Comparing whole byte strings also catches fields that no single expectation below names.
    auto binary = [](UColumnList& from) {
        FMemoryStream stream;
        CmBinaryArchive writer(&stream, true);
        EXPECT_TRUE(writer.writeObject(&from));
        return streamBytes(stream);
    };
    // The caller owns the list that comes back. The stream ends with this function, and the bytes
    // are passed by reference.
    auto readBinary = [](const std::string& bytes) {
        FMemoryStream stream;
        fillStream(stream, bytes);
        CmBinaryArchive reader(&stream, false);
        return static_cast<UColumnList*>(reader.readObject("UColumnList"));
    };
    // An attribute tree has no bytes of its own, so it is written through a binary archive to make
    // two trees comparable.
    auto treeBytes = [](UColumnList& from) {
        auto* tree = new FAttributes;
        from.storeAttributes(*tree);
        FMemoryStream stream;
        {
            CmBinaryArchive writer(&stream, true);
            tree->convertObjectsForArchive();
            writer.writeObject(tree);
        }
        tree->release();
        return streamBytes(stream);
    };

    const std::string first = binary(*list);
    UColumnList* read = readBinary(first);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(binary(*read), first);
    EXPECT_EQ(String(read->findColumn(2)->getAttributes().getString("Note")), String(u"kept"));
    EXPECT_NE(read->findColumn(3)->getFlags() & UColumn::kStretch, 0);
    EXPECT_NE(read->getFlags() & UColumnList::kHasStretch, 0);
    read->release();

    FAttributes tree;
    list->storeAttributes(tree);
    // The list starts without options, so its flags have to come from the tree for the bytes to
    // match.
    UColumnList restored(0);
    restored.restoreAttributes(tree);
    EXPECT_EQ(treeBytes(restored), treeBytes(*list));
    EXPECT_EQ(String(restored.findColumn(2)->getAttributes().getString("Note")), String(u"kept"));
    EXPECT_EQ(restored.getSortingColumn(), 2);
    list->release();
}

// The older program's lists: a movable switch in place of the column flags, the list flags in an
// int32, no sorting column; such a list translates its titles.
TEST(UColumnListTest, readsTheFormsOfClassVersionZero) {
    // Each entry gives width, minimum, name, number and the movable switch. The second has both
    // widths out of range, and the list flags carry high bits that must not survive reading.
    const std::string bytes =
        earlierColumnListBytes({{80, 20, u"Take", 0, true}, {-5, 99999, u"Length", 1, false}},
                               0x7FFF0000 | UColumnList::kHasStretch | UColumnList::kSortColumns);
    FMemoryStream stream;
    fillStream(stream, bytes);
    CmBinaryArchive reader(&stream, false);
    auto* read = static_cast<UColumnList*>(reader.readObject("UColumnList"));
    ASSERT_NE(read, nullptr);
    // Of the stored flags only the two named options remain, and kTranslateTitles is added
    // although it was not stored.
    EXPECT_EQ(read->getFlags(),
              UColumnList::kHasStretch | UColumnList::kSortColumns | UColumnList::kTranslateTitles);
    // This form holds no sorting column, so the sorting falls to id 0.
    EXPECT_EQ(read->getSortingColumn(), 0);
    ASSERT_EQ(read->getColumnCount(), 2);
    EXPECT_TRUE(read->findColumn(0)->isMovable());
    EXPECT_FALSE(read->findColumn(1)->isMovable());
    EXPECT_EQ(read->findColumn(0)->getName(), String(u"Take"));
    EXPECT_EQ(read->findColumn(0)->getWidth(), 80);
    // Stored widths out of range are kept within 0 and the maximum.
    EXPECT_EQ(read->findColumn(1)->getWidth(), 0);
    // Width and minimum are limited separately: the width stays 0 and is not raised to the much
    // larger minimum.
    EXPECT_EQ(read->findColumn(1)->getMinWidth(), UColumn::kMaxWidth);
    read->release();
}

// However many columns a stored form lists, a list keeps at most kMaxColumns of them.
TEST(UColumnListTest, storedFormsBringInABoundedNumberOfColumns) {
    FAttributes tree;
    // Five columns more than the limit are offered, each with its own number, so duplicates cannot
    // be the reason for the lower count.
    for (int32 i = 0; i < UColumnList::kMaxColumns + 5; ++i) {
        auto* column = new UColumn(10, u"C", -1, false, nullptr);
        column->setNumber(i);
        tree.addToObjectList(UColumnList::kColumnsKey, column, true);
    }
    // An object that is not a column follows at the end of the same list, and it must not be
    // counted as one.
    tree.addToObjectList(UColumnList::kColumnsKey, new FAttributes, true);
    UColumnList read(0);
    read.restoreAttributes(tree);
    EXPECT_EQ(read.getColumnCount(), UColumnList::kMaxColumns);
}

} // namespace
