/*
 * Exercises the marker attribute table through its whole life: the fixed rows it starts with, the
 * user rows added behind them, its place in a project root, its stored forms and its clone. Rows 0
 * to 26 are predefined and user rows start at 27, which is why that number recurs. User ids have
 * the form "User:n", with n counted on from LastUserID, a number that is stored along with the
 * rows. Adding a row also adds a column to the table's layout, so many checks compare rows and
 * columns together. Tables under a root belong to the root; the others are released by the test
 * that made them.
 */
#include "sequencer/model/markers/pmarkerattributesettings.h"

#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/attributes/fattributevalue.h"
#include "sequencer/model/markers/pmarkerattributedef.h"
#include "sequencer/model/markers/pmarkerviewoptions.h"
#include "sequencer/model/project/mroot.h"
#include "sequencer/ui/values/columns/ucolumn.h"
#include "sequencer/ui/values/columns/ucolumnlist.h"
#include "tests/support/model/markerattributedefaults.h"
#include "tests/support/model/markerattributestreams.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using TableDef = PMarkerAttributeDef;

class MarkerAttributeTableTest : public ::testing::Test {
protected:
    // A new table takes user rows and layout from the shared defaults. The fixed indexes and ids
    // expected below hold as long as no default attributes are set.
    MarkerAttributeDefaultsScope defaults;
};

// A null text turns into a visible word, so a missing name makes a comparison fail with a readable
// message instead of building a string from null.
std::string markerText(const char16* text) {
    return text ? std::string(String(text).text8()) : std::string("(null)");
}

// The 27 predefined rows, their ids, names, types and categories, as projects store them.
TEST_F(MarkerAttributeTableTest, thePredefinedRowsComeInTheirOrderWithTheirCategories) {
    struct Row {
        const char8* id;
        const char8* name;
        int32 type;
        int32 category;
    };
    // The position in this array is the row index, and the column id is 7 plus that index.
    // Changing the order, or adding a row, would shift the columns and the user rows behind them.
    const Row rows[] = {
        {"User:STR_MAComment", "Comment", TableDef::kText, 0},
        {"User:STR_MAScriptNote", "Script Note", TableDef::kText, 0},
        {"User:STR_MASceneNo", "Scene No.", TableDef::kText, 0},
        {"User:STR_MASceneLocalization", "Scene Localization", TableDef::kText, 0},
        {"User:STR_MAReel", "Reel", TableDef::kText, 0},
        {"User:BOL_MARecDone", "Rec Done", TableDef::kYesNo, 0},
        {"User:STR_MATakeNo", "Take No.", TableDef::kText, 1},
        {"User:STR_MACharacter", "Character", TableDef::kText, 1},
        {"User:STR_MAActorsName", "Actor's Name", TableDef::kText, 1},
        {"User:STR_MADialog", "Dialog", TableDef::kText, 1},
        {"User:STR_MADialogTranslation1", "Dialog Translation 1", TableDef::kText, 1},
        {"User:STR_MADialogTranslation2", "Dialog Translation 2", TableDef::kText, 1},
        {"User:STR_MASheetId", "Sheet ID", TableDef::kText, 1},
        {"User:STR_MAQuality", "Quality", TableDef::kText, 2},
        {"User:BOL_MADeNoiseReq", "Denoise Required", TableDef::kYesNo, 2},
        {"User:BOL_MAADRReq", "ADR Required", TableDef::kYesNo, 2},
        {"User:STR_MAFoleyCategory", "Foley Category", TableDef::kText, 3},
        {"User:STR_MAShoeType", "Shoe Type", TableDef::kText, 3},
        {"User:STR_MASurfacetype", "Surface Type", TableDef::kText, 3},
        {"User:STR_MAClothType", "Cloth Type", TableDef::kText, 3},
        {"User:STR_MAPropType", "Prop Type", TableDef::kText, 3},
        {"User:STR_MAGender", "Gender", TableDef::kText, 3},
        {"User:STR_MASFXCategory", "SFX Category", TableDef::kText, 4},
        {"User:BOL_MAReplacementOfPFX", "Replacement of PFX", TableDef::kYesNo, 4},
        {"User:BOL_MAadditionToPFX", "Addition to PFX", TableDef::kYesNo, 4},
        {"User:BOL_MAMETrackOnly", "M&E Track only", TableDef::kYesNo, 4},
        {"User:STR_MABGCategory", "BG Category", TableDef::kText, 5},
    };
    auto* settings = new PMarkerAttributeSettings();
    // Checked first and as a stop, because the loop below reads the table by the index of the
    // expected rows.
    ASSERT_EQ(settings->getCount(), int32(std::size(rows)));
    for (int32 i = 0; i < int32(std::size(rows)); ++i) {
        SCOPED_TRACE(rows[i].name);
        // Index and id must lead to the same row, so the id found by index is confirmed first and
        // then the name and type are asked for by id.
        EXPECT_STREQ(settings->getIDString(i), rows[i].id);
        EXPECT_EQ(markerText(settings->getName(rows[i].id)), rows[i].name);
        EXPECT_EQ(settings->getType(i), rows[i].type);
        EXPECT_EQ(settings->getType(rows[i].id), rows[i].type);
        EXPECT_EQ(settings->getCategory(i), rows[i].category);
    }
    settings->release();
}

TEST_F(MarkerAttributeTableTest, categoriesCountTheUserRowsOnlyOnceThereAreSome) {
    auto* settings = new PMarkerAttributeSettings();
    // The predefined rows use the categories 0 to 5, which makes six. The seventh counts as soon
    // as one user row exists.
    EXPECT_EQ(settings->getCategoryCount(), 6);
    // Row 27 is the first user row and does not exist yet, so it answers -1 like any other index
    // outside the table.
    EXPECT_EQ(settings->getCategory(27), -1);
    EXPECT_EQ(settings->getCategory(-1), -1);
    // With true as the second argument the index counts from the first user row: 0 means row 27,
    // and the result is null while there is none.
    EXPECT_EQ(settings->getIDString(0, true), nullptr);
    ASSERT_NE(settings->addUserAttribute(u"Camera", TableDef::kText), nullptr);
    EXPECT_EQ(settings->getCategoryCount(), 7);
    EXPECT_EQ(settings->getCategory(27), PMarkerAttributeSettings::kUserDefined);
    // The count is one past the last row, 28 here, and so already out of range.
    EXPECT_EQ(settings->getCategory(settings->getCount()), -1);
    EXPECT_STREQ(settings->getIDString(0, true), "User:1");
    EXPECT_EQ(markerText(settings->getTitle(27)), "Camera");
    // The order is that of the category numbers, so the array index serves as the category below.
    const char8* names[] = {"General", "ADR",        "Dialog Spotting", "Foley",
                            "SFX",     "Background", "User Defined"};
    for (int32 category = 0; category < 7; ++category)
        EXPECT_EQ(markerText(settings->getCategoryName(category)), names[category]);
    EXPECT_EQ(settings->getCategoryName(7), nullptr);
    EXPECT_EQ(settings->getCategoryTitle(-1), nullptr);
    settings->release();
}

// Adding keeps (type, name) unique over the whole table, compares case and names in English, and
// numbers the new ids on from LastUserID.
TEST_F(MarkerAttributeTableTest, addingRefusesAClashOfTypeAndNameOverTheWholeTable) {
    struct Case {
        const char16* name;
        int32 type;
        const char8* id; // null: refused
    };
    // The cases run on one table and build on each other. The second "Comment" as a number is
    // refused because an earlier case added it. Refusals use up no number, which is why "Loose"
    // gets "User:3" although two attempts before it failed.
    const Case cases[] = {
        {u"Comment", TableDef::kText, nullptr},    // the predefined row 0
        {u"Comment", TableDef::kNumber, "User:1"}, // another type
        {u"comment", TableDef::kText, "User:2"},   // case counts
        {u"Comment", TableDef::kNumber, nullptr},  // now taken
        {u"Rec Done", TableDef::kYesNo, nullptr},  // the predefined row 5
        {u"Loose", TableDef::kInvalid, "User:3"},  // a row, with a hidden column
        {nullptr, TableDef::kText, nullptr},
    };
    auto* settings = new PMarkerAttributeSettings();
    // Fetched once for all cases, so this relies on the table adding to the same list object
    // rather than replacing it.
    UColumnList* columns = settings->getColumns();
    ASSERT_NE(columns, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(markerText(c.name));
        const int32 rowsBefore = settings->getCount();
        const int32 columnsBefore = columns->getColumnCount();
        const char8* id = settings->addUserAttribute(c.name, c.type);
        if (!c.id) {
            EXPECT_EQ(id, nullptr);
            EXPECT_EQ(settings->getCount(), rowsBefore);
            continue;
        }
        ASSERT_NE(id, nullptr);
        EXPECT_STREQ(id, c.id);
        EXPECT_EQ(settings->getCount(), rowsBefore + 1);
        EXPECT_EQ(columns->getColumnCount(), columnsBefore + 1);
        // Column ids run from 0 without gaps, so the new column's id equals the count before the
        // addition: 34 for the first user row, 35 for the next.
        const UColumn* added = columns->findColumn(columnsBefore);
        ASSERT_NE(added, nullptr);
        EXPECT_EQ(added->isVisible(), c.type != TableDef::kInvalid);
        EXPECT_STREQ(settings->findIDString(c.name, c.type, true), c.id);
    }
    // Seven attempts, three of them successful, leave the number at 3.
    EXPECT_EQ(settings->getLastUserID(), 3);
    settings->release();
}

TEST_F(MarkerAttributeTableTest, theRootKeepsOneTableUnderItsKey) {
    // Without a root there is nowhere to keep a table, and the answer is null rather than a loose
    // object.
    EXPECT_EQ(PMarkerAttributeSettings::forRoot(nullptr), nullptr);
    auto* root = new MRoot;
    PMarkerAttributeSettings* first = PMarkerAttributeSettings::forRoot(root);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->getRoot(), root);
    EXPECT_EQ(PMarkerAttributeSettings::forRoot(root), first);
    const FIntIDAttribute* entry = root->findAttribute(PMarkerAttributeSettings::kRootAttributeId);
    ASSERT_NE(entry, nullptr);
    // The table is found as a plain attribute of the root, which is what lets it be stored and
    // loaded with the root's other attributes.
    EXPECT_EQ(entry->getObject(), first);
    // An entry of another class, as a forged file may hold, gives way to a new table.
    auto* stranger = new FAttributes;
    root->setAttributeObjectByKind(PMarkerAttributeSettings::kRootAttributeId, stranger,
                                   EventAttributes::kOwnedObject);
    PMarkerAttributeSettings* fresh = PMarkerAttributeSettings::forRoot(root);
    ASSERT_NE(fresh, nullptr);
    // The entry's class has to be checked before it is used as a table; a cast alone would treat
    // the foreign object as one.
    EXPECT_TRUE(fresh->isTypeOf("PMarkerAttributeSettings"));
    // A table restored from a file (no root yet) gets the root that finds it.
    auto* restored = new PMarkerAttributeSettings();
    root->setAttributeObjectByKind(PMarkerAttributeSettings::kRootAttributeId, restored,
                                   EventAttributes::kOwnedObject);
    EXPECT_EQ(PMarkerAttributeSettings::forRoot(root), restored);
    // The lookup itself sets the root. Before it, this table has been put under the key but never
    // told which project it belongs to.
    EXPECT_EQ(restored->getRoot(), root);
    // The tables put under the key belong to the root and need no release of their own.
    root->release();
}

// The attribute form: user rows and LastUserID come back, numbering goes on from it, and a tree
// without a layout gets the default one.
TEST_F(MarkerAttributeTableTest, theAttributeFormBringsBackTheUserRowsAndTheNumbering) {
    auto* written = new PMarkerAttributeSettings();
    written->addUserAttribute(u"Camera", TableDef::kText);
    written->addUserAttribute(u"Usable", TableDef::kYesNo);
    written->addUserAttribute(u"Gone", TableDef::kNumber);
    FAttributes tree;
    ASSERT_TRUE(written->storeAttributes(tree));
    EXPECT_EQ(tree.getIntValue(PMarkerAttributeSettings::kLastUserIDKey), 3);
    EXPECT_EQ(tree.getIntValue(PMarkerAttributeSettings::kUserCountKey), 3);
    // The order matters: the layout key is taken out of the one shared tree in the second pass, so
    // the pass that needs it has to come first.
    for (bool withLayout : {true, false}) {
        SCOPED_TRACE(withLayout);
        if (!withLayout) tree.remove(PMarkerAttributeSettings::kViewOptionsKey);
        auto* read = new PMarkerAttributeSettings();
        ASSERT_TRUE(read->restoreAttributes(tree));
        ASSERT_EQ(read->getAttributeCount(true), 3);
        EXPECT_STREQ(read->getIDString(2, true), "User:3");
        EXPECT_EQ(read->getType("User:2"), TableDef::kYesNo);
        // LastUserID was stored as 3, so the next id is "User:4".
        EXPECT_STREQ(read->addUserAttribute(u"Next", TableDef::kText), "User:4");
        ASSERT_NE(read->getViewOptions(), nullptr);
        // 27 predefined rows, three restored ones and the one just added make 31 attribute columns
        // behind the fixed ones. The total is the same whether the layout was read or newly made.
        EXPECT_EQ(read->getColumns()->getColumnCount(), PMarkerViewOptions::kFirstAttributeColumn + 31);
        read->release();
    }
    written->release();
}

// A LastUserID below the numbers a file uses never hands out a number twice.
TEST_F(MarkerAttributeTableTest, aStoredNumberBelowTheUsedOnesNeverGivesAnIdTwice) {
    auto* written = new PMarkerAttributeSettings();
    written->addUserAttribute(u"One", TableDef::kText);
    written->addUserAttribute(u"Two", TableDef::kText);
    FAttributes tree;
    written->storeAttributes(tree);
    // The stored number now says 0 while the tree still holds "User:1" and "User:2". Counting on
    // from 0 would hand out "User:1" a second time; the restored table must go on from the highest
    // number in use and give "User:3".
    tree.setInt(PMarkerAttributeSettings::kLastUserIDKey, 0);
    auto* read = new PMarkerAttributeSettings();
    read->restoreAttributes(tree);
    EXPECT_STREQ(read->addUserAttribute(u"Three", TableDef::kText), "User:3");
    read->release();
    written->release();
}

TEST_F(MarkerAttributeTableTest, bothBinaryFormsReadBack) {
    auto* written = new PMarkerAttributeSettings();
    written->addUserAttribute(u"Camera", TableDef::kText);
    written->addUserAttribute(u"Usable", TableDef::kYesNo);
    // The current form: an attribute tree in the archive.
    {
        FMemoryStream stream;
        writeMarkerAttributeObject(stream, *written);
        // Writing leaves the position at the end, so the stream goes back to its start before it
        // is read.
        stream.rewind();
        CmBinaryArchive reader(&stream, false);
        CmObject* object = reader.readObject("PMarkerAttributeSettings");
        // The null check comes before the cast, since a failed read would otherwise go on as a
        // table.
        ASSERT_NE(object, nullptr);
        auto* read = static_cast<PMarkerAttributeSettings*>(object);
        EXPECT_EQ(read->getAttributeCount(true), 2);
        EXPECT_EQ(read->getLastUserID(), 2);
        EXPECT_EQ(markerText(read->getName("User:2")), "Usable");
        read->release();
    }
    // The older stream form.
    {
        FMemoryStream stream;
        std::vector<PMarkerAttributeDef*> users = {written->getDefinition(27), written->getDefinition(28)};
        // The stored number is 7 although there are two rows. The result below must be 7, which
        // shows that the number is read from the stream and not derived from the rows.
        writeOldMarkerAttributeForm(stream, 7, 2, users, written->getViewOptions());
        stream.rewind();
        OldMarkerAttributeReader reader(&stream);
        auto* read = new PMarkerAttributeSettings();
        EXPECT_TRUE(read->load(reader));
        EXPECT_EQ(read->getAttributeCount(true), 2);
        EXPECT_EQ(read->getLastUserID(), 7);
        EXPECT_EQ(read->getType("User:1"), TableDef::kText);
        ASSERT_NE(read->getColumns(), nullptr);
        // The layout covers the 27 predefined and the two user rows, 7 + 29 = 36 columns, while
        // the inspector list stays at the seven fixed ones.
        EXPECT_EQ(read->getColumns()->getColumnCount(), PMarkerViewOptions::kFirstAttributeColumn + 29);
        EXPECT_EQ(read->getInspectorColumns()->getColumnCount(), PMarkerViewOptions::kFirstAttributeColumn);
        read->release();
    }
    written->release();
}

// The older form's count comes from the file: one the stream cannot hold fails before anything
// is made, and a cut stream fails after what it held.
TEST_F(MarkerAttributeTableTest, theOlderFormsCountIsCheckedAgainstTheStream) {
    // One definition serves for all rows written below; the vector repeats its pointer, and it is
    // released once after the loop.
    auto* definition = new PMarkerAttributeDef(u"Camera", TableDef::kText, 1);
    auto* layout = new PMarkerViewOptions();
    // count is the number the stream claims, written the number of definitions that really follow.
    // The two differ in the cases that have to fail.
    struct Case {
        const char8* what;
        int32 count;
        int32 written;
        bool ok;
    };
    // The huge and the negative count must be turned down before memory is set aside for them.
    // "One more than written" claims 2 with one definition present, so the second read meets the
    // layout's data instead.
    const Case cases[] = {
        {"as written", 1, 1, true},
        {"huge", 0x7FFFFFFF, 1, false},
        {"negative", -1, 1, false},
        {"one more than written", 2, 1, false},
        {"cut inside the second", 2, -2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FMemoryStream stream;
        // A negative number written: that many definitions, the last one cut short.
        const int32 written = c.written < 0 ? -c.written : c.written;
        // For -2 this is 2: both definitions are written, and the cut below shortens the second.
        std::vector<PMarkerAttributeDef*> users(size_t(written), definition);
        // The layout is left out in the cut case so that the end of the stream, where the cut
        // falls, belongs to the last definition.
        writeOldMarkerAttributeForm(stream, 1, c.count, users, c.written < 0 ? nullptr : layout);
        if (c.written < 0) stream.setSize(stream.getSize() - 3);
        stream.rewind();
        OldMarkerAttributeReader reader(&stream);
        auto* read = new PMarkerAttributeSettings();
        EXPECT_EQ(read->load(reader), c.ok);
        // A failed load may keep the rows it had read, but never more than were written.
        EXPECT_LE(read->getAttributeCount(true), written);
        // Whatever was read, every row has its column.
        for (int32 i = 0; i < read->getCount(); ++i) {
            const UColumn* column =
                read->getColumns()->findColumn(PMarkerViewOptions::kFirstAttributeColumn + i);
            ASSERT_NE(column, nullptr) << i;
            EXPECT_EQ(column->getName().compare(read->getDefinition(i)->getName()), 0) << i;
        }
        read->release();
    }
    layout->release();
    definition->release();
}

// The project stores its table among the root's attributes and finds it again after a load.
TEST_F(MarkerAttributeTableTest, theTableTravelsWithTheProject) {
    auto* root = new MRoot(nullptr);
    PMarkerAttributeSettings* settings = PMarkerAttributeSettings::forRoot(root);
    settings->addUserAttribute(u"Camera", TableDef::kText);
    // The width differs from the default of 100, so finding 150 after the load shows that the
    // layout was stored along with the rows.
    settings->getColumns()->findColumn(PMarkerViewOptions::kPositionColumn)->setWidth(150);
    // Through the binary form of the project's tree, as a project file carries it.
    FMemoryStream file;
    {
        // The tree and the writer live in this block and are gone before the stream is read back.
        FAttributes stored;
        ASSERT_TRUE(root->storeAttributes(stored));
        CmBinaryArchive writer(&file, true);
        ASSERT_TRUE(stored.save(writer));
    }
    // The first project is closed before the second is built, so the checks below cannot be met by
    // the old table object.
    root->release();
    file.rewind();
    FAttributes read;
    {
        CmBinaryArchive reader(&file, false);
        ASSERT_TRUE(read.load(reader));
    }
    auto* loaded = new MRoot(nullptr);
    ASSERT_TRUE(loaded->restoreAttributes(read));
    PMarkerAttributeSettings* found = PMarkerAttributeSettings::forRoot(loaded);
    ASSERT_NE(found, nullptr);
    // The loaded table gets its root from the forRoot call just made, not from the file.
    EXPECT_EQ(found->getRoot(), loaded);
    EXPECT_STREQ(found->findIDString(u"Camera", TableDef::kText, true), "User:1");
    EXPECT_EQ(found->getColumns()->findColumn(PMarkerViewOptions::kPositionColumn)->getWidth(), 150);
    loaded->release();
}

TEST_F(MarkerAttributeTableTest, aCloneCopiesTheRowsAndSharesTheLayout) {
    auto* settings = new PMarkerAttributeSettings();
    settings->addUserAttribute(u"Camera", TableDef::kText);
    // clone returns the general object type, hence the cast. The result belongs to the caller and
    // is released on its own below.
    auto* copy = static_cast<PMarkerAttributeSettings*>(settings->clone());
    // The layout is one object for both tables, so a column width changed through one shows in the
    // other. The definitions are separate objects.
    EXPECT_EQ(copy->getViewOptions(), settings->getViewOptions());
    EXPECT_NE(copy->getDefinition(27), settings->getDefinition(27));
    EXPECT_STREQ(copy->getIDString(0, true), "User:1");
    // The number is copied too, so an attribute added to the copy would not reuse "User:1".
    EXPECT_EQ(copy->getLastUserID(), 1);
    copy->release();
    settings->release();
}

} // namespace
