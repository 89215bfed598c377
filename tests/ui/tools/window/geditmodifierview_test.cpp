/*
 * Builds a small pool of two modifier groups, puts a GEditModifierView over it and checks the page
 * through its parts: the category list, the table with its definition, and the display of held
 * keys. Choosing a category changes the group that the table definition reads, and a selected row
 * together with the shown keys decides what assignShown() writes back to the pool. When another
 * function of the group already uses the combination, the answer prepared in UAlertController
 * decides, so that answer must be set before the call. The last test leaves the fixture aside and
 * makes the view from its preference page, to see that it works on the page's edit copy.
 */
#include "sequencer/ui/tools/window/geditmodifierview.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/strings/fstring.h"
#include "sequencer/ui/controls/lists/umatrixview.h"
#include "sequencer/ui/controls/lists/ustringlist.h"
#include "sequencer/ui/tools/geditmodifierpreference.h"
#include "sequencer/ui/tools/geditmodifiers.h"
#include "sequencer/ui/ualertcontroller.h"
#include "sequencer/ui/views/utextdisplay.h"
#include "sequencer/win/urect.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A page over a pool of two groups, "Size Objects" selected with "Repeat Event" as the row.
class ModifierTable : public ::testing::Test {
protected:
    void SetUp() override {
        pool = new GEditModifierPool;
        auto* size = new GEditModifiers("Size Objects");
        // The values are key masks: the tests below see 4 shown as Ctrl and 5 as Shift with Ctrl.
        // Zero means no key and may be held by several functions at once, as the next two show.
        size->setModifier("Disable Snapping", 4);
        size->setModifier("Repeat Event", 2);
        size->setModifier("Common Position", 0);
        size->setModifier("Time Stretch", 0);
        pool->addModifiers(size);
        // The pool holds its own reference after addModifiers(), so the local one is given up.
        size->release();
        auto* drag = new GEditModifiers("Drag & Drop");
        drag->setModifier("Copy", 2);
        pool->addModifiers(drag);
        drag->release();
        page = new GEditModifierView(URect(FRect(0, 0, 420, 320)), pool);
        // The prepared answer is static, so it is reset at both ends to keep one test's answer out
        // of the next.
        UAlertController::resetAnswer();
    }
    void TearDown() override {
        page->release();
        pool->release();
        UAlertController::resetAnswer();
    }

    // Reads the group from the pool and not from the page, so the checks see what was really
    // written.
    GEditModifiers* sizeGroup() const { return pool->getModifiers("Size Objects"); }
    // Selects the function's row of the shown group.
    void selectFunction(const char8* function) {
        // The group's index is used as the table row, so both must keep the same order. A name
        // that is not in the group leaves the selection as it was.
        GEditModifiers* group = page->getTableDef()->getGroup();
        for (int32 row = 0; row < group->countModifiers(); ++row)
            if (std::string(group->getModifierName(row)) == function) page->getTable()->selectRow(row, true);
    }
    // Asks the table definition for the text, so nothing has to be drawn.
    std::string cell(int32 column, int32 row) {
        String text;
        page->getTableDef()->getCellText(column, row, text);
        return text.text8();
    }

    GEditModifierPool* pool = nullptr;
    GEditModifierView* page = nullptr;
};

} // namespace

TEST_F(ModifierTable, listsThePoolsGroupsAndShowsTheFirstGroupsFunctions) {
    UStringList* categories = page->getCategoryList();
    ASSERT_NE(categories, nullptr);
    ASSERT_EQ(categories->getRowCount(), 2);
    EXPECT_STREQ(String(categories->getString(0)).text8(), "Size Objects");
    EXPECT_STREQ(String(categories->getString(1)).text8(), "Drag & Drop");
    EXPECT_EQ(categories->getSelection(), 0);
    EXPECT_EQ(page->getTable()->getRowCount(), 4);
    // "Common Position" was the third function added, so the rows do not follow the order of
    // adding.
    EXPECT_EQ(cell(GEditModifierMatrixDef::kActionColumn, 0), "Common Position");
    EXPECT_EQ(cell(GEditModifierMatrixDef::kModifiersColumn, 0), "(none)");
    // Row 1 is "Disable Snapping", whose mask 4 reads as Ctrl.
    EXPECT_EQ(cell(GEditModifierMatrixDef::kModifiersColumn, 1), "Ctrl");

    // Selecting the category is the only step taken. The page has to notice it and give the table
    // the other group.
    categories->setSelection(1);
    // The same object is expected, not a copy, so an edit in the table reaches the pool.
    EXPECT_EQ(page->getTableDef()->getGroup(), pool->getModifiers("Drag & Drop"));
    EXPECT_EQ(page->getTable()->getRowCount(), 1);
    EXPECT_EQ(cell(GEditModifierMatrixDef::kActionColumn, 0), "Copy");
}

TEST_F(ModifierTable, assigningTheHeldKeysAsksBeforeTakingThemFromAnotherFunction) {
    const struct {
        const char* behaviour;
        int32 held;
        // 1 is Overwrite, 2 is Cancel and 0 a box closed without a choice, which must count as
        // Cancel.
        int32 answer;
        bool asked;
        int32 snapping, repeat;
    } rows[] = {
        {"Ctrl held, Overwrite: Disable Snapping gives it up", 4, 1, true, 0, 4},
        {"Ctrl held, Cancel: nothing changes", 4, 2, true, 4, 2},
        {"Ctrl held, the box closed: nothing changes", 4, 0, true, 4, 2},
        {"no key held clears the function without a question", 0, 1, false, 4, 0},
        {"a free combination is taken without a question", 5, 1, false, 4, 5},
        {"the function's own combination asks nothing", 2, 1, false, 4, 2},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.behaviour);
        // Earlier rows changed these masks, so each row starts again from 4 and 2. In the first
        // row the held 4 then belongs to "Disable Snapping", and Overwrite leaves that at 0 and
        // "Repeat Event" at 4.
        sizeGroup()->setModifier("Disable Snapping", 4);
        sizeGroup()->setModifier("Repeat Event", 2);
        selectFunction("Repeat Event");
        page->showModifiers(row.held);
        EXPECT_EQ(page->getShownModifiers(), row.held);
        UAlertController::setAnswer(row.answer);
        // The alert count runs on across rows and tests, so the difference is what tells whether
        // this call asked.
        const int32 before = UAlertController::countAlerts();
        page->assignShown();
        EXPECT_EQ(UAlertController::countAlerts() - before, row.asked ? 1 : 0);
        if (row.asked) {
            // Looked at just when a question was due, since otherwise the last text would be that
            // of an earlier alert.
            EXPECT_EQ(std::string(UAlertController::getLastText().text8()),
                      "This modifier combination is used by Disable Snapping.\nDo you want to overwrite it?");
        }
        EXPECT_EQ(sizeGroup()->getModifier("Disable Snapping"), row.snapping);
        EXPECT_EQ(sizeGroup()->getModifier("Repeat Event"), row.repeat);
        // Holds after each outcome. "Common Position" and "Time Stretch" both stay at 0
        // throughout, so functions without a key do not count as duplicates.
        EXPECT_FALSE(sizeGroup()->hasDuplicates());
    }
}

TEST_F(ModifierTable, assigningWithoutASelectedRowChangesNothing) {
    page->getTable()->deselectAll();
    page->showModifiers(1);
    EXPECT_FALSE(page->assignShown());
    // No function of the fixture starts with mask 1, so finding it nowhere shows that nothing was
    // written.
    for (int32 i = 0; i < sizeGroup()->countModifiers(); ++i) EXPECT_NE(sizeGroup()->getModifierAt(i), 1);
}

TEST_F(ModifierTable, theDisplayShowsTheHeldKeys) {
    page->showModifiers(5);
    String text;
    page->getModifierDisplay()->getText(text);
    EXPECT_NE(std::string(text.text8()).find("Shift"), std::string::npos) << text.text8();
    EXPECT_NE(std::string(text.text8()).find("Ctrl"), std::string::npos) << text.text8();
    page->showModifiers(0);
    // The same string still holds the earlier names, so getText() has to empty it and not just
    // leave it alone.
    page->getModifierDisplay()->getText(text);
    EXPECT_TRUE(text.isEmpty());
}

TEST(GEditModifierViewMaking, thePageMakesItsViewOverTheEditCopy) {
    GEditModifierPreference page;
    // A width of 200 is asked for, but the view is expected at the page's minimum width.
    UView* view = page.createView(URect(FRect(0, 0, 200, 300)));
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(view->isA("GEditModifierView"));
    EXPECT_EQ(static_cast<GEditModifierView*>(view)->getPool(), page.getEditCopy());
    EXPECT_EQ(view->getFrameRect().rect.getWidth(), GEditModifierPreference::kMinimumViewWidth);
    // The page drops its edit copy here while the view stays alive in the test, so the pool read
    // next survives through the view's own reference.
    page.closeView();
    EXPECT_EQ(page.getEditCopy(), nullptr);
    EXPECT_EQ(static_cast<GEditModifierView*>(view)->getPool()->countGroups(),
              GEditModifierPool::instance()->countGroups())
        << "the view keeps its pool alive";
    view->release();
    // Both classes must be registered under their names and constructible without arguments.
    for (const char8* name : {"GEditModifierView", "GEditModifierMatrixDef"}) {
        CmObject* made = castToCmObject(ClassFactory::instance()->createInstance(name));
        ASSERT_NE(made, nullptr) << name;
        EXPECT_TRUE(made->isA(name));
        made->release();
    }
}
