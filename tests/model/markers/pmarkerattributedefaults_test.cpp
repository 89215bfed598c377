/*
 * Checks how marker attribute tables and the shared defaults feed each other. A new table takes
 * its user rows from the default list and its columns from the default layout. Releasing a table
 * writes its layout back, fitted to whatever default list is set at that moment, so the tests set
 * the list before or after construction on purpose. Storing and restoring defaults go through the
 * table, and the undoable restore also through the action history of its project root. Because the
 * defaults outlive a single table, the loops clear them before each case.
 */
#include "sequencer/model/markers/pmarkerattributedefaults.h"

#include "sequencer/model/markers/pmarkerattributedef.h"
#include "sequencer/model/markers/pmarkerattributesettings.h"
#include "sequencer/model/markers/pmarkerviewoptions.h"
#include "sequencer/model/project/mroot.h"
#include "sequencer/ui/commands/gaction.h"
#include "sequencer/ui/commands/gactionprocessor.h"
#include "sequencer/ui/values/columns/ucolumn.h"
#include "sequencer/ui/values/columns/ucolumnlist.h"
#include "tests/support/model/markerattributedefaults.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using DefaultsDef = PMarkerAttributeDef;
using DefaultEntries = std::vector<std::pair<const char16*, int32>>;
// Table row i has its column at this id plus i. The 27 predefined rows take ids 7 to 33, so the
// first user row, index 27, lands on 34.
constexpr int32 kDefaultsFirstColumn = PMarkerViewOptions::kFirstAttributeColumn;

// The scope member lives as long as one test body, since gtest builds a new fixture for each test.
class MarkerAttributeDefaultsTest : public ::testing::Test {
protected:
    MarkerAttributeDefaultsScope defaults;
};

// The user rows of a table as "name" texts, in table order.
std::vector<std::string> markerUserNames(const PMarkerAttributeSettings& settings) {
    std::vector<std::string> names;
    // getAttributeCount(false) counts predefined and user rows together, so the loop starts behind
    // the predefined ones. A table without user rows gives an empty vector.
    for (int32 i = PMarkerAttributeSettings::kNumPredefined; i < settings.getAttributeCount(false); ++i)
        names.emplace_back(settings.getDefinition(i)->getName().text8());
    return names;
}

// The column of that title in a list, or null.
const UColumn* markerColumnTitled(const UColumnList& list, const char16* title) {
    // The first match wins. Searching by title rather than by id lets a test find a column whose
    // id has changed.
    for (int32 i = 0; i < list.getColumnCount(); ++i)
        if (list.getColumn(i)->getName().compare(ConstString(title)) == 0) return list.getColumn(i);
    return nullptr;
}

TEST_F(MarkerAttributeDefaultsTest, aNewTableTakesTheDefaultUserAttributesInListOrder) {
    // withList keeps "no list at all" apart from "a list with nothing in it"; both must lead to a
    // table without user rows.
    struct Case {
        const char8* what;
        bool withList;
        DefaultEntries entries;
        std::vector<std::string> names;
    };
    // In the last case the text attribute "Comment" clashes with predefined row 0 in both type and
    // name and is dropped. The number attribute of the same name differs in type and is taken, so
    // one name remains.
    const Case cases[] = {
        {"no list", false, {}, {}},
        {"an empty list", true, {}, {}},
        {"two",
         true,
         {{u"Camera", DefaultsDef::kText}, {u"Usable", DefaultsDef::kYesNo}},
         {"Camera", "Usable"}},
        {"a predefined one among them",
         true,
         {{u"Comment", DefaultsDef::kText}, {u"Comment", DefaultsDef::kNumber}},
         {"Comment"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The fixture's scope spans the whole test, so what the previous case left in the defaults
        // has to go here.
        MarkerAttributeDefaultsScope::clear();
        if (c.withList) MarkerAttributeDefaultsScope::setDefaultAttributes(c.entries);
        auto* settings = new PMarkerAttributeSettings();
        EXPECT_EQ(markerUserNames(*settings), c.names);
        // A dropped entry uses up no number: the case with two entries named "Comment" ends with
        // LastUserID 1.
        EXPECT_EQ(settings->getLastUserID(), int32(c.names.size()));
        // The list is made, empty, when there was none.
        ASSERT_NE(MarkerAttributeDefaultsScope::defaultAttributes(), nullptr);
        // With two names the ids looked up are 7 + 27 + 0 = 34 and 7 + 27 + 1 = 35.
        for (int32 k = 0; k < int32(c.names.size()); ++k)
            EXPECT_NE(settings->getColumns()->findColumn(kDefaultsFirstColumn + 27 + k), nullptr);
        settings->release();
    }
}

// Closing a project stores its layout as the default, fitted to the default list: the k-th
// default attribute's column gets the id 34 + k, other user columns go, missing ones come new.
TEST_F(MarkerAttributeDefaultsTest, closingAProjectStoresItsLayoutFittedToTheDefaultList) {
    struct Expected {
        const char16* title;
        int32 id;
        int32 width;
        bool visible;
    };
    // project holds the user rows of the closed table, defaultList the list its layout is fitted
    // to, and gone the titles that must have no column left.
    struct Case {
        const char8* what;
        DefaultEntries project;
        DefaultEntries defaultList;
        std::vector<Expected> columns;
        std::vector<const char16*> gone;
    };
    // Widths and visibility follow the title, not the position. In the first case A sits at 34
    // with width 33 and B at 35 with width 44, hidden; the list B, A swaps the ids, and each
    // column keeps its own settings. C and L have no column in the closed project, so theirs are
    // new: 50 wide for a number, 90 wide and hidden for the unknown type.
    const Case cases[] = {
        {"A, B closed with the defaults B, A",
         {{u"A", DefaultsDef::kText}, {u"B", DefaultsDef::kYesNo}},
         {{u"B", DefaultsDef::kYesNo}, {u"A", DefaultsDef::kText}},
         {{u"B", 34, 44, false}, {u"A", 35, 33, true}},
         {}},
        {"B, A closed with the defaults A, C",
         {{u"B", DefaultsDef::kYesNo}, {u"A", DefaultsDef::kText}},
         {{u"A", DefaultsDef::kText}, {u"C", DefaultsDef::kNumber}},
         {{u"A", 34, 33, true}, {u"C", 35, 50, true}},
         {u"B"}},
        {"A closed with the defaults L of unknown type, A",
         {{u"A", DefaultsDef::kText}},
         {{u"L", DefaultsDef::kInvalid}, {u"A", DefaultsDef::kText}},
         {{u"L", 34, 90, false}, {u"A", 35, 33, true}},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MarkerAttributeDefaultsScope::clear();
        auto* settings = new PMarkerAttributeSettings();
        // The defaults were just cleared, so the table starts without user rows and these entries
        // take the rows from 27 on, in the order given.
        for (const auto& entry : c.project) settings->addUserAttribute(entry.first, entry.second);
        // The user's own widths and visibility, to see that the fitting keeps them.
        for (UColumnList* list : {settings->getColumns(), settings->getDetailsColumns()}) {
            for (int32 i = 27; i < settings->getAttributeCount(false); ++i) {
                UColumn* column = list->findColumn(kDefaultsFirstColumn + i);
                const bool isA = column->getName().compare(ConstString(u"A")) == 0;
                column->setWidth(isA ? 33 : 44);
                if (!isA) list->setColumnVisible(kDefaultsFirstColumn + i, false);
            }
        }
        // Row 3 is predefined. Its width of 61 must survive the fitting, which renumbers or
        // replaces user columns.
        UColumn* predefined = settings->getColumns()->findColumn(kDefaultsFirstColumn + 3);
        predefined->setWidth(61);
        // This has to stand between construction and release. Set earlier, the new table would
        // take these entries as its own rows; set later, the layout would already have been fitted
        // without them.
        MarkerAttributeDefaultsScope::setDefaultAttributes(c.defaultList);
        // This drops the test's reference, and the layout is stored as the table goes. From here
        // on the layout is reached through the defaults, not through settings.
        settings->release();
        PMarkerViewOptions* stored = MarkerAttributeDefaultsScope::defaultLayout();
        ASSERT_NE(stored, nullptr);
        for (UColumnList* list : {stored->getColumns(), stored->getDetailsColumns()}) {
            // With two default attributes this is 7 + 27 + 2 = 36 columns, so a leftover user
            // column would show as a wrong count.
            ASSERT_EQ(list->getColumnCount(), kDefaultsFirstColumn + 27 + int32(c.columns.size()));
            for (const Expected& expected : c.columns) {
                const UColumn* column = markerColumnTitled(*list, expected.title);
                ASSERT_NE(column, nullptr) << String(expected.title).text8();
                EXPECT_EQ(column->getNumber(), expected.id) << String(expected.title).text8();
                EXPECT_EQ(column->getWidth(), expected.width) << String(expected.title).text8();
                EXPECT_EQ(column->isVisible(), expected.visible) << String(expected.title).text8();
            }
            for (const char16* title : c.gone) EXPECT_EQ(markerColumnTitled(*list, title), nullptr);
            EXPECT_EQ(list->findColumn(kDefaultsFirstColumn + 3)
                          ->getName()
                          .compare(ConstString(u"Scene Localization")),
                      0);
        }
        EXPECT_EQ(stored->getColumns()->findColumn(kDefaultsFirstColumn + 3)->getWidth(), 61);
        EXPECT_EQ(stored->getInspectorColumns()->getColumnCount(), kDefaultsFirstColumn);
        // A new project's columns come from that layout and fit its default attributes.
        auto* next = new PMarkerAttributeSettings();
        // The lookup by id works because the new table takes the same default list, putting entry
        // k at row 27 + k. A width of 33 for the text attribute A shows that the column came from
        // the stored layout, as a new text column would be 90 wide.
        for (const Expected& expected : c.columns) {
            const UColumn* column = next->getColumns()->findColumn(expected.id);
            ASSERT_NE(column, nullptr) << String(expected.title).text8();
            EXPECT_EQ(column->getWidth(), expected.width) << String(expected.title).text8();
        }
        next->release();
    }
}

// The first table builds the default layout and shares it with the defaults.
TEST_F(MarkerAttributeDefaultsTest, theFirstTableSharesItsNewLayoutWithTheDefaults) {
    auto* settings = new PMarkerAttributeSettings();
    EXPECT_EQ(MarkerAttributeDefaultsScope::defaultLayout(), settings->getViewOptions());
    // The first table is still open here, so the second one must get a layout object of its own.
    auto* second = new PMarkerAttributeSettings();
    EXPECT_NE(second->getViewOptions(), settings->getViewOptions());
    second->release();
    settings->release();
}

// storeAsDefaults puts the project's own definitions into the default list.
TEST_F(MarkerAttributeDefaultsTest, storingAsDefaultsSharesTheProjectsOwnDefinitions) {
    auto* settings = new PMarkerAttributeSettings();
    // The ids are kept because renaming, changing the type and removing find their row by id, not
    // by index.
    const String camera(settings->addUserAttribute(u"Camera", DefaultsDef::kText));
    const String usable(settings->addUserAttribute(u"Usable", DefaultsDef::kYesNo));
    settings->storeAsDefaults();
    CmLinkedList* list = MarkerAttributeDefaultsScope::defaultAttributes();
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->count(), 2);
    // The pointers are compared, not the contents: the list must hold the very objects of rows 27
    // and 28. That is why the rename and the type change below show up in the list without another
    // store.
    EXPECT_EQ(list->at(0), settings->getDefinition(27));
    EXPECT_EQ(list->at(1), settings->getDefinition(28));
    ASSERT_TRUE(settings->renameUserAttribute(camera.text8(), u"Lens"));
    ASSERT_TRUE(settings->changeUserAttributeType(usable.text8(), DefaultsDef::kNumber));
    EXPECT_EQ(static_cast<DefaultsDef*>(list->at(0))->getName().compare(ConstString(u"Lens")), 0);
    EXPECT_EQ(static_cast<DefaultsDef*>(list->at(1))->getType(), DefaultsDef::kNumber);
    // A later store replaces the list.
    settings->removeUserAttribute(camera.text8(), nullptr);
    settings->storeAsDefaults();
    // The list is fetched again, as the store may have put a new object in place of the one list
    // points to. Removing "Camera" moved "Usable" from row 28 to row 27.
    CmLinkedList* replaced = MarkerAttributeDefaultsScope::defaultAttributes();
    ASSERT_EQ(replaced->count(), 1);
    EXPECT_EQ(replaced->at(0), settings->getDefinition(27));
    settings->release();
}

// The undoable restore is one step of the project's history, or none when nothing differs.
TEST_F(MarkerAttributeDefaultsTest, restoringTheDefaultsIsOneUndoStep) {
    struct Case {
        const char8* what;
        DefaultEntries project;
        DefaultEntries defaultList;
        std::vector<std::string> after;
        bool step;
    };
    // In the first case X is missing from the defaults and goes, Y is in both and stays, and Z is
    // new. When project and defaults agree, no step may be recorded, or the user would have an
    // undo that changes nothing.
    const Case cases[] = {
        {"one gone, one added",
         {{u"X", DefaultsDef::kText}, {u"Y", DefaultsDef::kText}},
         {{u"Y", DefaultsDef::kText}, {u"Z", DefaultsDef::kYesNo}},
         {"Y", "Z"},
         true},
        {"an empty list", {{u"X", DefaultsDef::kText}, {u"Y", DefaultsDef::kText}}, {}, {}, true},
        {"nothing differs", {{u"Y", DefaultsDef::kText}}, {{u"Y", DefaultsDef::kText}}, {"Y"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MarkerAttributeDefaultsScope::clear();
        auto* root = new MRoot;
        // The table is made through a root because the undoable restore records its step in that
        // root's action processor.
        PMarkerAttributeSettings* settings = PMarkerAttributeSettings::forRoot(root);
        for (const auto& entry : c.project) settings->addUserAttribute(entry.first, entry.second);
        const std::vector<std::string> before = markerUserNames(*settings);
        MarkerAttributeDefaultsScope::setDefaultAttributes(c.defaultList);
        GActionProcessor* history = root->getActionProcessor();
        // Adding attributes directly records nothing, so a step found after the restore can come
        // from the restore alone.
        ASSERT_EQ(history->getUndoAction(), nullptr);
        settings->restoreDefaults(true);
        EXPECT_EQ(markerUserNames(*settings), c.after);
        GAction* step = history->getUndoAction();
        ASSERT_EQ(step != nullptr, c.step);
        if (step) {
            EXPECT_EQ(step->getTitle().compare(ConstString(MarkerAttributeDefaults::kRestoreTitle)), 0);
            ASSERT_TRUE(history->undo());
            // A single undo must empty the history again. If the removal and the addition were
            // separate steps, one would still be waiting here.
            EXPECT_EQ(history->getUndoAction(), nullptr);
            std::vector<std::string> undone = markerUserNames(*settings);
            // Undo may bring rows back in another order, so the names are compared sorted. The
            // names in before are already ascending in these cases; a new case must keep to that
            // or sort both sides.
            std::sort(undone.begin(), undone.end());
            EXPECT_EQ(undone, before);
            ASSERT_TRUE(history->redo());
            EXPECT_EQ(markerUserNames(*settings), c.after);
        }
        // The root owns the table, so settings gets no release of its own and must not be used
        // after this.
        root->release();
    }
}

} // namespace
