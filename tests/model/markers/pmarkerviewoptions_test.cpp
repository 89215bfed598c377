/*
 * Checks the column layout of the marker views: three lists, of which the marker list and the
 * details list carry attribute columns behind the seven fixed ones while the inspector has the
 * fixed ones alone. The rule behind most tests is that the attribute at table index i has the
 * column id 7 + i, with no gaps. Adding, removing or retyping an attribute goes through the table,
 * which keeps both lists in step. attach compares a layout with a table and either keeps it or
 * rebuilds it, which is why a layout read from storage is attached before it is used.
 */
#include "sequencer/model/markers/pmarkerviewoptions.h"

#include "sequencer/foundation/archives/cmbinaryarchive.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/streams/fmemorystream.h"
#include "sequencer/model/markers/pmarkerattributedef.h"
#include "sequencer/model/markers/pmarkerattributesettings.h"
#include "sequencer/ui/values/columns/ucolumn.h"
#include "sequencer/ui/values/columns/ucolumnlist.h"
#include "sequencer/ui/values/uvalue.h"
#include "tests/support/model/markerattributedefaults.h"

#include <gtest/gtest.h>

namespace {

using LayoutDef = PMarkerAttributeDef;
// Equals the number of fixed columns, as those have the ids 0 to 6.
constexpr int32 kMarkerFirstColumn = PMarkerViewOptions::kFirstAttributeColumn;

class MarkerViewOptionsTest : public ::testing::Test {
protected:
    MarkerAttributeDefaultsScope defaults;
};

// The ids of a list in display order.
std::vector<int32> markerColumnIds(const UColumnList& list) {
    // Comparing the result with a rising range checks two things at once: that no id is missing or
    // doubled, and that the display order follows the ids.
    std::vector<int32> ids;
    for (int32 i = 0; i < list.getColumnCount(); ++i) ids.push_back(list.getColumn(i)->getNumber());
    return ids;
}

std::vector<int32> markerIdRange(int32 from, int32 to) {
    std::vector<int32> ids;
    // Both ends are included: 0 to 36 gives 37 ids.
    for (int32 id = from; id <= to; ++id) ids.push_back(id);
    return ids;
}

// The default layout of the three lists: widths, minimum widths, visibility and sorting.
TEST_F(MarkerViewOptionsTest, theDefaultLayoutHasItsFixedColumnsInEachList) {
    struct Fixed {
        int32 width;
        int32 minWidth;
        bool visible;
    };
    // One row for each fixed column, with a set of expected values for each of the three lists.
    // The position in the array below is the column id.
    struct Row {
        const char8* title;
        Fixed columns;
        Fixed details;
        Fixed inspector;
    };
    const Row rows[] = {
        {">", {20, 20, true}, {20, 20, false}, {20, 20, true}},
        {"ID", {30, 10, true}, {30, 10, true}, {30, 10, true}},
        {"Position", {100, 10, true}, {100, 10, false}, {108, 10, true}},
        {"End", {100, 10, true}, {100, 10, false}, {90, 10, false}},
        {"Length", {100, 10, true}, {100, 10, false}, {60, 10, false}},
        {"Row Count", {35, 10, false}, {35, 10, false}, {35, 10, false}},
        {"Description", {200, 10, true}, {450, 10, true}, {152, 10, true}},
    };
    auto* settings = new PMarkerAttributeSettings();
    PMarkerViewOptions* options = settings->getViewOptions();
    ASSERT_NE(options, nullptr);
    struct List {
        const char8* name;
        UColumnList* list;
        // A pointer to member picks the set of expected values that goes with this list, so one
        // loop can check all three.
        Fixed Row::*fixed;
        int32 flags;
        int32 sortingColumn;
    };
    // The details list differs from the others in two ways: it is sorted by the select column
    // instead of the position, and its flags are 23 instead of 31, lacking the bit of value 8.
    const List lists[] = {
        {"Columns", options->getColumns(), &Row::columns, 31, PMarkerViewOptions::kPositionColumn},
        {"ColumnsDetails", options->getDetailsColumns(), &Row::details, 23,
         PMarkerViewOptions::kSelectColumn},
        {"ColumnsInspector", options->getInspectorColumns(), &Row::inspector, 31,
         PMarkerViewOptions::kPositionColumn},
    };
    for (const List& list : lists) {
        SCOPED_TRACE(list.name);
        ASSERT_NE(list.list, nullptr);
        // The mask keeps the lowest five bits, so other flags of the list do not affect the
        // comparison.
        EXPECT_EQ(list.list->getFlags() & 0x1F, list.flags);
        EXPECT_EQ(list.list->getSortingColumn(), list.sortingColumn);
        for (int32 id = 0; id < kMarkerFirstColumn; ++id) {
            SCOPED_TRACE(rows[id].title);
            const UColumn* column = list.list->findColumn(id);
            ASSERT_NE(column, nullptr);
            // For the details list and id 6 this gives {450, 10, true}, the wide description
            // column.
            const Fixed& fixed = rows[id].*list.fixed;
            EXPECT_EQ(std::string(column->getName().text8()), rows[id].title);
            EXPECT_EQ(column->getWidth(), fixed.width);
            EXPECT_EQ(column->getMinWidth(), fixed.minWidth);
            EXPECT_EQ(column->isVisible(), fixed.visible);
        }
    }
    // ">" cannot be moved in the marker list nor sorted by; "Row Count" cannot be sorted by.
    EXPECT_EQ(options->getColumns()->findColumn(0)->getFlags() & (UColumn::kMovable | UColumn::kSortable), 0);
    // Column 1 is checked as the counterpart: without it, a list in which nothing can be sorted
    // would pass as well.
    EXPECT_EQ(options->getColumns()->findColumn(5)->getFlags() & UColumn::kSortable, 0);
    EXPECT_NE(options->getColumns()->findColumn(1)->getFlags() & UColumn::kSortable, 0);
    settings->release();
}

// Attribute i has the column 7 + i in the marker list and the details view; the inspector has the
// fixed columns only.
TEST_F(MarkerViewOptionsTest, attributeColumnsFollowTheTableAtSevenPlusTheIndex) {
    auto* settings = new PMarkerAttributeSettings();
    settings->addUserAttribute(u"Camera", LayoutDef::kText);
    settings->addUserAttribute(u"Usable", LayoutDef::kYesNo);
    settings->addUserAttribute(u"Rating", LayoutDef::kNumber);
    ASSERT_EQ(settings->getCount(), 30);
    PMarkerViewOptions* options = settings->getViewOptions();
    for (UColumnList* list : {options->getColumns(), options->getDetailsColumns()}) {
        // 7 fixed columns and 30 attributes make 37 columns, ids 0 to 36.
        EXPECT_EQ(markerColumnIds(*list), markerIdRange(0, 36));
        for (int32 i = 0; i < settings->getCount(); ++i)
            EXPECT_EQ(list->findColumn(kMarkerFirstColumn + i)
                          ->getName()
                          .compare(settings->getDefinition(i)->getName()),
                      0);
    }
    EXPECT_EQ(options->getInspectorColumns()->getColumnCount(), kMarkerFirstColumn);
    // Predefined attribute columns start hidden and translated; new user columns are visible,
    // verbatim and as wide as their type asks.
    struct Case {
        int32 index;
        int32 width;
        bool visible;
        bool verbatim;
    };
    // Index 0 is a predefined text and 5 a predefined yes/no attribute; 27, 28 and 29 are the
    // text, yes/no and number rows added above. Width follows the type alike for predefined and
    // user rows: 90 for text, 20 for yes/no, 50 for a number.
    const Case cases[] = {{0, 90, false, false},
                          {5, 20, false, false},
                          {27, 90, true, true},
                          {28, 20, true, true},
                          {29, 50, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        const UColumn* column = options->getColumns()->findColumn(kMarkerFirstColumn + c.index);
        EXPECT_EQ(column->getWidth(), c.width);
        EXPECT_EQ(column->getMinWidth(), PMarkerViewOptions::kAttributeMinWidth);
        EXPECT_EQ(column->isVisible(), c.visible);
        // The table's answer by attribute index has to agree with the column's own state at 7 +
        // index.
        EXPECT_EQ(settings->isAttributeColumnVisible(c.index), c.visible);
        EXPECT_EQ((column->getFlags() & UColumn::kVerbatimTitle) != 0, c.verbatim);
    }
    // The valid indexes are 0 to 29. 30 is the first one past the end, and an index outside the
    // table counts as hidden instead of failing.
    for (int32 index : {-1, 30, 31}) EXPECT_FALSE(settings->isAttributeColumnVisible(index)) << index;
    // This call takes a column id, not an attribute index; 37 is the first id without a column.
    EXPECT_FALSE(settings->isColumnVisible(37));
    EXPECT_TRUE(settings->isColumnVisible(PMarkerViewOptions::kDescriptionColumn));
    // Position is visible in the marker list but hidden in the details list, so this shows that
    // the details call looks into its own list.
    EXPECT_FALSE(settings->isDetailsColumnVisible(PMarkerViewOptions::kPositionColumn));
    settings->release();
}

TEST_F(MarkerViewOptionsTest, removingAnAttributeColumnClosesTheGapInTheIds) {
    auto* settings = new PMarkerAttributeSettings();
    settings->addUserAttribute(u"Camera", LayoutDef::kText);
    settings->addUserAttribute(u"Usable", LayoutDef::kYesNo);
    settings->addUserAttribute(u"Rating", LayoutDef::kNumber);
    PMarkerViewOptions* options = settings->getViewOptions();
    // The pointer to the "Rating" column is kept to see that the same object moves from id 36 to
    // 35, rather than a new column taking its place.
    UColumn* last = options->getColumns()->findColumn(36);
    // The sorting column is stored as an id, so it has to move along when ids behind the gap drop
    // by one. Left at 36 it would name a column that no longer exists.
    options->getColumns()->setSortingColumn(36);
    // Column 35 belongs to table index 28; it is hidden first to show that hidden ones go too.
    options->getColumns()->setColumnVisible(35, false);
    // The argument is the table index, not the column id: 28 means column 35 in both lists. This
    // call touches the layout alone and leaves the table's own rows as they are.
    options->removeAttributeColumn(28);
    for (UColumnList* list : {options->getColumns(), options->getDetailsColumns()})
        EXPECT_EQ(markerColumnIds(*list), markerIdRange(0, 35));
    EXPECT_EQ(options->getColumns()->findColumn(35), last);
    EXPECT_EQ(options->getColumns()->getSortingColumn(), 35);
    settings->release();
}

// An attribute of unknown type takes part in the numbering like any other: it gets a hidden
// column, so that the attributes behind it keep their columns at 7 + index, removing it takes
// out its own column and not its neighbour's, and a layout read back keeps fitting the table.
TEST_F(MarkerViewOptionsTest, anAttributeOfUnknownTypeKeepsTheColumnIdsInStep) {
    auto* settings = new PMarkerAttributeSettings();
    // The same layout object is used through all the steps below, so each change to the table has
    // to work on it in place.
    PMarkerViewOptions* options = settings->getViewOptions();
    // A failed ASSERT leaves the lambda but not the test; the step name in the trace tells which
    // call it came from.
    auto columnsMatchTable = [&](const char* step) {
        SCOPED_TRACE(step);
        for (UColumnList* list : {options->getColumns(), options->getDetailsColumns()}) {
            ASSERT_EQ(list->getColumnCount(), kMarkerFirstColumn + settings->getCount());
            for (int32 i = 0; i < settings->getCount(); ++i) {
                const UColumn* column = list->findColumn(kMarkerFirstColumn + i);
                ASSERT_NE(column, nullptr) << i;
                EXPECT_EQ(column->getName().compare(settings->getDefinition(i)->getName()), 0) << i;
            }
        }
    };
    // "Loose" becomes row 27 with the column 34, and "Camera" behind it row 28 with the column 35.
    // If the unknown type got no column, "Camera" would sit at 34 and be off by one.
    const String loose(settings->addUserAttribute(u"Loose", LayoutDef::kInvalid));
    settings->addUserAttribute(u"Camera", LayoutDef::kText);
    columnsMatchTable("added");
    EXPECT_FALSE(settings->isAttributeColumnVisible(27));
    EXPECT_TRUE(settings->isAttributeColumnVisible(28));
    UColumn* camera = options->getColumns()->findColumn(kMarkerFirstColumn + 28);
    ASSERT_NE(camera, nullptr);
    // 144 is not the default of a text column, so the width shows later whether this column was
    // kept or made again.
    camera->setWidth(144);
    // The type goes from unknown to text and then to number. Neither change may add a second
    // column or disturb the one behind it.
    ASSERT_TRUE(settings->changeUserAttributeType(loose.text8(), LayoutDef::kText));
    ASSERT_TRUE(settings->changeUserAttributeType(loose.text8(), LayoutDef::kNumber));
    // A layout that fits is kept as it is by attach.
    options->attach(*settings);
    // The same pointer means that attach did not rebuild the list; a rebuilt one would hold new
    // column objects.
    EXPECT_EQ(options->getColumns()->findColumn(kMarkerFirstColumn + 28), camera);
    ASSERT_TRUE(settings->changeUserAttributeType(loose.text8(), LayoutDef::kYesNo));
    // A second attribute of unknown type at the end, row 29, puts one hidden column behind
    // "Camera" for the removal that follows.
    settings->addUserAttribute(u"Lost", LayoutDef::kInvalid);
    ASSERT_TRUE(settings->removeUserAttribute(loose.text8(), nullptr));
    columnsMatchTable("removed");
    // Removing row 27 moves "Camera" from 28 to 27 and "Lost" from 29 to 28. The column object
    // moves with its attribute and keeps its width.
    ASSERT_EQ(options->getColumns()->findColumn(kMarkerFirstColumn + 27), camera);
    EXPECT_EQ(camera->getWidth(), 144);
    settings->release();
}

// attach keeps a fitting layout and replaces any other whole.
TEST_F(MarkerViewOptionsTest, attachingKeepsAFittingLayoutAndRebuildsAnyOther) {
    auto* settings = new PMarkerAttributeSettings();
    settings->addUserAttribute(u"Camera", LayoutDef::kText);
    struct Case {
        const char8* what;
        // A plain function pointer is enough, as the lambdas capture nothing and get the layout
        // passed in.
        void (*spoil)(PMarkerViewOptions&);
        bool kept;
    };
    const Case cases[] = {
        {"fitting", [](PMarkerViewOptions&) {}, true},
        {"a title that no longer matches",
         [](PMarkerViewOptions& o) {
             // The name of the column at id 34 must equal that of the attribute at index 27,
             // "Camera". One differing title in the details list is enough to make the layout
             // unfit.
             o.getDetailsColumns()->findColumn(kMarkerFirstColumn + 27)->setName(u"Old Name");
         },
         false},
        {"a missing attribute column", [](PMarkerViewOptions& o) { o.removeAttributeColumn(27); }, false},
        {"an inspector that cannot be resized",
         [](PMarkerViewOptions& o) { o.getInspectorColumns()->setFlags(UColumnList::kMoveColumns); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case spoils a copy, so the table's own layout stays a fitting starting point for
        // the next one.
        auto* options = new PMarkerViewOptions(*settings->getViewOptions());
        // This width is the tell-tale: a kept layout still has 77, a rebuilt one the default of
        // 30. It is set in the marker list even where the fault lies in another list, which shows
        // that all lists are replaced together.
        options->getColumns()->findColumn(1)->setWidth(77);
        c.spoil(*options);
        options->attach(*settings);
        EXPECT_EQ(options->getColumns()->findColumn(1)->getWidth(), c.kept ? 77 : 30);
        // The table has 27 predefined rows and one user row, so kept and rebuilt layouts alike end
        // up with 7 + 28 = 35 columns.
        EXPECT_EQ(options->getColumns()->getColumnCount(), kMarkerFirstColumn + 28);
        EXPECT_EQ(options->getInspectorColumns()->getColumnCount(), kMarkerFirstColumn);
        options->release();
    }
    settings->release();
}

// Both stored forms; a tree without the switch shows the IDs.
TEST_F(MarkerViewOptionsTest, theStoredFormsKeepTheListsAndTheSwitch) {
    auto* settings = new PMarkerAttributeSettings();
    settings->addUserAttribute(u"Camera", LayoutDef::kText);
    PMarkerViewOptions* options = settings->getViewOptions();
    // Both this width and the switch value below differ from their defaults, 100 and 1, so finding
    // them again proves that they were stored and not made anew.
    options->getColumns()->findColumn(2)->setWidth(123);
    options->getShowIdOnTrackView()->setValue(0);
    {
        FAttributes tree;
        options->storeAttributes(tree);
        auto* read = new PMarkerViewOptions();
        read->restoreAttributes(tree);
        // attach has to keep what was read. If the restored lists did not fit the table they would
        // be rebuilt, and the width would fall back to 100.
        read->attach(*settings);
        EXPECT_EQ(read->getColumns()->findColumn(2)->getWidth(), 123);
        EXPECT_EQ(read->getShowIdOnTrackView()->getValue(), 0);
        EXPECT_EQ(markerColumnIds(*read->getDetailsColumns()), markerIdRange(0, 34));
        read->release();
        tree.remove(PMarkerViewOptions::kShowIdKey);
        read = new PMarkerViewOptions();
        read->restoreAttributes(tree);
        // After a restore without the key the switch object is missing, and attach creates it with
        // the value 1. Code that reads the switch has to attach the layout first.
        EXPECT_EQ(read->getShowIdOnTrackView(), nullptr);
        read->attach(*settings);
        ASSERT_NE(read->getShowIdOnTrackView(), nullptr);
        EXPECT_EQ(read->getShowIdOnTrackView()->getValue(), 1);
        read->release();
    }
    {
        FMemoryStream stream;
        {
            // The block ends the writer's life before the stream is rewound and read.
            CmBinaryArchive writer(&stream, true);
            ASSERT_TRUE(writer.writeObject(options));
        }
        stream.rewind();
        CmBinaryArchive reader(&stream, false);
        auto* read = static_cast<PMarkerViewOptions*>(reader.readObject("PMarkerViewOptions"));
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(read->getColumns()->findColumn(2)->getWidth(), 123);
        // The sorting column is part of the stored form as well and comes back without an attach.
        EXPECT_EQ(read->getColumns()->getSortingColumn(), PMarkerViewOptions::kPositionColumn);
        EXPECT_EQ(markerColumnIds(*read->getColumns()), markerIdRange(0, 34));
        read->release();
    }
    settings->release();
}

} // namespace
