// The list a menu popup shows: one row per visible entry, the highlight only on entries that can
// be chosen, Up and Down over them, Return or a click choosing, Escape or a click outside the rows
// ending without a choice.
#include "sequencer/ui/controls/menus/umenupopup.h"

#include "sequencer/base/strings/fstring.h"
#include "sequencer/base/values/upoint.h"
#include "sequencer/ui/commands/ukeycode.h"
#include "sequencer/ui/values/menus/umenu.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

namespace {

UKeyCode named(uint8 key) {
    return UKeyCode(0, key, 0);
}

// File-like: New, Open, a separator, a disabled Save, a hidden entry, Quit.
class MenuPopupListTest : public ::testing::Test {
protected:
    void SetUp() override {
        menu = new UMenu(u"File");
        menu->addItem(u"&New Project...", 1, nullptr);
        menu->addItem(u"Open...", 2, nullptr);
        menu->insertItem(
            new UMenuItem(String(UMenuItem::kSeparatorTitle), 0, nullptr, UMenuItem::kSeparator));
        menu->addItem(u"Save", 4, nullptr, String(), UMenuItem::kDisabled);
        menu->addItem(u"Hidden", 5, nullptr, String(), UMenuItem::kHidden);
        menu->addItem(u"Quit", 7, nullptr);
        list = new UMenuPopupView(menu);
    }
    void TearDown() override {
        list->release();
        menu->release();
    }
    // The middle of a row.
    UPoint inRow(int32 row) const {
        URect rect;
        EXPECT_TRUE(list->getRowRect(row, rect));
        return UPoint(static_cast<int32>(rect.rect.left + 5),
                      static_cast<int32>((rect.rect.top + rect.rect.bottom) / 2));
    }
    int32 chosenTag() const { return list->getChosen() ? list->getChosen()->getTag() : -1; }

    UMenu* menu = nullptr;
    UMenuPopupView* list = nullptr;
};

} // namespace

TEST_F(MenuPopupListTest, showsTheVisibleEntriesOneRowEachStackedFromTheTop) {
    ASSERT_EQ(list->countRows(), 5) << "the hidden entry has no row";
    const int32 tags[] = {1, 2, 0, 4, 7};
    int32 top = 0;
    for (int32 row = 0; row < 5; ++row) {
        EXPECT_EQ(list->getRowItem(row)->getTag(), tags[row]) << row;
        URect rect;
        ASSERT_TRUE(list->getRowRect(row, rect));
        EXPECT_EQ(rect.rect.top, top) << row;
        const int32 height = row == 2 ? UMenuPopupView::kSeparatorHeight : UMenuPopupView::kRowHeight;
        EXPECT_EQ(rect.rect.getHeight(), height) << row;
        EXPECT_EQ(list->findRowAt(inRow(row)), row);
        top += height;
    }
    EXPECT_EQ(list->getClientHeight(), top) << "the list is as high as its rows";
    EXPECT_EQ(list->findRowAt(UPoint(5, top + 1)), -1);
    EXPECT_EQ(list->getRowItem(5), nullptr);
}

TEST_F(MenuPopupListTest, keysMoveOverTheChoosableEntriesAndReturnChooses) {
    struct Case {
        const char* name;
        std::vector<uint8> keys;
        bool done;
        int32 chosenTag; // -1: none
        int32 highlight;
    };
    const Case cases[] = {
        {"Down goes to the first entry", {UKeyCode::kDown}, false, -1, 0},
        {"Up goes to the last entry", {UKeyCode::kUp}, false, -1, 4},
        {"the separator and the disabled entry are passed over",
         {UKeyCode::kDown, UKeyCode::kDown, UKeyCode::kDown},
         false,
         -1,
         4},
        {"Down wraps round", {UKeyCode::kUp, UKeyCode::kDown}, false, -1, 0},
        {"Return chooses the highlighted entry",
         {UKeyCode::kDown, UKeyCode::kDown, UKeyCode::kReturn},
         true,
         2,
         1},
        {"Enter chooses too", {UKeyCode::kUp, UKeyCode::kEnter}, true, 7, 4},
        {"Return without a highlight chooses nothing", {UKeyCode::kReturn}, false, -1, -1},
        {"Escape ends without a choice", {UKeyCode::kDown, UKeyCode::kEscape}, true, -1, 0},
        {"nothing after the end", {UKeyCode::kEscape, UKeyCode::kDown, UKeyCode::kReturn}, true, -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UMenuPopupView fresh(menu);
        for (uint8 key : c.keys) EXPECT_TRUE(fresh.onKeyDown(named(key)));
        EXPECT_EQ(fresh.isDone(), c.done);
        EXPECT_EQ(fresh.getChosen() ? fresh.getChosen()->getTag() : -1, c.chosenTag);
        EXPECT_EQ(fresh.getHighlight(), c.highlight);
    }
}

TEST_F(MenuPopupListTest, theMouseHighlightsAndAClickChoosesOnlyEntriesThatCanBeChosen) {
    list->onMouseMove(inRow(1));
    EXPECT_EQ(list->getHighlight(), 1);
    list->onMouseMove(inRow(2));
    EXPECT_EQ(list->getHighlight(), -1) << "a separator is never highlighted";
    list->onMouseMove(inRow(3));
    EXPECT_EQ(list->getHighlight(), -1) << "a disabled entry is never highlighted";

    list->onMouseDown(inRow(3));
    EXPECT_FALSE(list->isDone()) << "a click on a disabled entry leaves the popup open";
    list->onMouseDown(inRow(2));
    EXPECT_FALSE(list->isDone()) << "a click on a separator leaves the popup open";
    list->onMouseDown(inRow(4));
    EXPECT_TRUE(list->isDone());
    EXPECT_EQ(chosenTag(), 7);
    EXPECT_EQ(list->getChosenRow(), 4);
}

TEST_F(MenuPopupListTest, aClickOutsideTheRowsEndsWithoutAChoice) {
    list->onMouseMove(inRow(0));
    list->onMouseDown(UPoint(5, list->getClientHeight() + 10));
    EXPECT_TRUE(list->isDone());
    EXPECT_EQ(list->getChosen(), nullptr);
    list->onMouseDown(inRow(0));
    EXPECT_EQ(list->getChosen(), nullptr) << "an ended list takes no later choice";
}

TEST_F(MenuPopupListTest, isAtLeastAsWideAsAskedAndAnEmptyMenuHasNoRows) {
    UMenuPopupView wide(menu, 600);
    EXPECT_GE(wide.getClientWidth(), 600);
    UMenu* empty = new UMenu(u"Empty");
    UMenuPopupView none(empty);
    EXPECT_EQ(none.countRows(), 0);
    EXPECT_TRUE(none.onKeyDown(named(UKeyCode::kDown)));
    EXPECT_EQ(none.getHighlight(), -1);
    empty->release();
}

TEST_F(MenuPopupListTest, eachEntrysRowIsAViewNamedByItsShownTitle) {
    struct Case {
        int32 row;
        const char16* name;
    };
    // The separator has no view; the mnemonic mark is not shown.
    const Case cases[] = {{0, u"New Project..."}, {1, u"Open..."}, {3, u"Save"}, {4, u"Quit"}};
    ASSERT_EQ(list->countSubViews(), static_cast<int32>(std::size(cases)));
    int32 index = 0;
    for (const Case& c : cases) {
        URect rect;
        ASSERT_TRUE(list->getRowRect(c.row, rect));
        UView* view = list->getSubViewAt(index++);
        ASSERT_NE(view, nullptr) << c.row;
        EXPECT_TRUE(view->getName() == c.name) << c.row;
        EXPECT_EQ(view->getFrameRect().rect.top, rect.rect.top) << c.row;
        EXPECT_EQ(view->getFrameRect().rect.getHeight(), rect.rect.getHeight()) << c.row;
        EXPECT_EQ(view->getFrameRect().rect.getWidth(), list->getClientWidth()) << c.row;
    }
}
