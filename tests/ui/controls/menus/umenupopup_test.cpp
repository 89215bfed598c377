// The list a menu popup shows: one row per visible entry, the highlight only on entries that can
// be chosen, Up and Down over them, Return or a click choosing, Escape or a click outside the rows
// ending without a choice.
#include "sequencer/ui/controls/menus/umenupopup.h"

#include "sequencer/base/strings/fstring.h"
#include "sequencer/base/values/upoint.h"
#include "sequencer/ui/commands/ukeycode.h"
#include "sequencer/ui/graphics/bitmaps/ubitmap.h"
#include "sequencer/ui/values/menus/umenu.h"
#include "tests/support/text.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

namespace {

// A key without a character: character and modifiers stay 0, so the list can take it only by its
// key number, never as a mnemonic letter.
UKeyCode named(uint8 key) {
    return UKeyCode(0, key, 0);
}

// File-like: New, Open, a separator, a disabled Save, a hidden entry, Quit.
class MenuPopupListTest : public ::testing::Test {
protected:
    // Rows and menu positions part ways at the hidden entry. The rows are 0 New Project, 1 Open, 2
    // separator, 3 Save and 4 Quit, while Quit is the sixth entry of the menu. The tests below
    // rely on these row numbers and on the tags, so a new entry here shifts both.
    void SetUp() override {
        menu = new UMenu(u"File");
        menu->addItem(u"New Project...", 1, nullptr);
        menu->addItem(u"Open...", 2, nullptr);
        menu->insertItem(new UCommandMenuItem(String(UMenuItem::kSeparatorTitle), 0, nullptr));
        menu->addItem(u"Save", 4, nullptr)->setEnabled(false);
        menu->addItem(u"Hidden", 5, nullptr, String(), UMenuItem::kItemHidden);
        menu->addItem(u"Quit", 7, nullptr);
        // Runs after the last entry is added, because a letter is given only to entries already in
        // the menu, and before the list is built from that menu.
        menu->assignMnemonics();
        list = new UMenuPopupView(menu);
    }
    void TearDown() override {
        list->release();
        menu->release();
    }
    // The middle of a row.
    UPoint inRow(int32 row) const {
        URect rect;
        // EXPECT rather than ASSERT, since a fatal assertion returns without a value and cannot
        // stand in a function that returns a point.
        EXPECT_TRUE(list->getRowRect(row, rect));
        // Five units in from the left and halfway down stays inside a row of either height, the
        // low separator included.
        return UPoint(static_cast<int32>(rect.rect.left + 5),
                      static_cast<int32>((rect.rect.top + rect.rect.bottom) / 2));
    }
    // -1 can stand for "nothing chosen" because no entry of the fixture has that tag.
    int32 chosenTag() const { return list->getChosen() ? list->getChosen()->getTag() : -1; }

    UMenu* menu = nullptr;
    UMenuPopupView* list = nullptr;
};

} // namespace

TEST_F(MenuPopupListTest, showsTheVisibleEntriesOneRowEachStackedFromTheTop) {
    ASSERT_EQ(list->countRows(), 5) << "the hidden entry has no row";
    const int32 tags[] = {1, 2, 0, 4, 7};
    // Sums the heights of the rows passed so far, so it is the expected top of the next one. Row 3
    // starts at two row heights plus one separator height, and after the loop the sum is the
    // height of the whole list.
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
    // The rows are numbered 0 to 4, so 5 is the first number past the end and gives null.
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
    // Without a highlight the row is -1. Down then takes 0, a second Down 1, and a third skips the
    // separator at 2 and Save at 3 to land on 4. Up from -1 starts at 4, and Down from there wraps
    // to 0. Escape leaves the highlight where it stood, which is why that case ends on 0 with
    // nothing chosen.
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
        // A new list for each case, since the highlight and the ended state would otherwise carry
        // over. The menu is only read and can be shared.
        UMenuPopupView fresh(menu);
        // Each key counts as handled, even a Return with nothing highlighted or a key that comes
        // after the end.
        for (uint8 key : c.keys) EXPECT_TRUE(fresh.onKeyDown(named(key)));
        EXPECT_EQ(fresh.isDone(), c.done);
        EXPECT_EQ(fresh.getChosen() ? fresh.getChosen()->getTag() : -1, c.chosenTag);
        EXPECT_EQ(fresh.getHighlight(), c.highlight);
    }
}

TEST_F(MenuPopupListTest, theMouseHighlightsAndAClickChoosesOnlyEntriesThatCanBeChosen) {
    list->onMouseMove(inRow(1));
    EXPECT_EQ(list->getHighlight(), 1);
    // Row 1 was highlighted before this move, so -1 shows that the old highlight is cleared and
    // not merely kept from moving.
    list->onMouseMove(inRow(2));
    EXPECT_EQ(list->getHighlight(), -1) << "a separator is never highlighted";
    list->onMouseMove(inRow(3));
    EXPECT_EQ(list->getHighlight(), -1) << "a disabled entry is never highlighted";

    // The clicks without effect come first, because an ended list takes no further choice and the
    // click on Quit could not be told apart after it.
    list->onMouseDown(inRow(3));
    EXPECT_FALSE(list->isDone()) << "a click on a disabled entry leaves the popup open";
    list->onMouseDown(inRow(2));
    EXPECT_FALSE(list->isDone()) << "a click on a separator leaves the popup open";
    list->onMouseDown(inRow(4));
    EXPECT_TRUE(list->isDone());
    EXPECT_EQ(chosenTag(), 7);
    // The row number counts visible rows only, so Quit is 4 here although its tag is 7.
    EXPECT_EQ(list->getChosenRow(), 4);
}

TEST_F(MenuPopupListTest, aClickOutsideTheRowsEndsWithoutAChoice) {
    // Highlights a choosable entry first, to show that the click outside does not choose whatever
    // is highlighted.
    list->onMouseMove(inRow(0));
    list->onMouseDown(UPoint(5, list->getClientHeight() + 10));
    EXPECT_TRUE(list->isDone());
    EXPECT_EQ(list->getChosen(), nullptr);
    list->onMouseDown(inRow(0));
    EXPECT_EQ(list->getChosen(), nullptr) << "an ended list takes no later choice";
}

TEST_F(MenuPopupListTest, isAtLeastAsWideAsAskedAndAnEmptyMenuHasNoRows) {
    // The second argument is a least width. Wider rows may still push the list beyond it, hence
    // the comparison with "at least".
    UMenuPopupView wide(menu, 600);
    EXPECT_GE(wide.getClientWidth(), 600);
    UMenu* empty = new UMenu(u"Empty");
    UMenuPopupView none(empty);
    EXPECT_EQ(none.countRows(), 0);
    // With no rows the search for a choosable entry has to give up instead of wrapping for ever.
    // The key is still handled and the highlight stays at -1.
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
    // Counts views, not rows. The two differ after the separator: Save is row 3 but view 2, and
    // Quit is row 4 but view 3.
    int32 index = 0;
    for (const Case& c : cases) {
        URect rect;
        ASSERT_TRUE(list->getRowRect(c.row, rect));
        UView* view = list->getSubViewAt(index++);
        ASSERT_NE(view, nullptr) << c.row;
        EXPECT_TRUE(view->getName() == c.name) << c.row;
        EXPECT_EQ(view->getFrameRect().rect.top, rect.rect.top) << c.row;
        EXPECT_EQ(view->getFrameRect().rect.getHeight(), rect.rect.getHeight()) << c.row;
        // A row spans the full client width here because this menu has a single column.
        EXPECT_EQ(view->getFrameRect().rect.getWidth(), list->getClientWidth()) << c.row;
    }
}

TEST(MenuPopupTextTest, anEntrysTextDoublesAmpersandsMarksTheMnemonicAndEndsWithItsKey) {
    struct Case {
        const char16* title;
        char16 mnemonic;
        bool noMnemonic;
        bool eastAsian;
        bool key;
        const char16* text;
    };
    // An ampersand of the title is doubled so that it cannot be read as the mnemonic mark. The
    // mark goes before the first match, as in B&anana, or in brackets at the end for East Asian
    // text. A letter missing from the title, such as x, gives no mark, and noMnemonic wins over
    // eastAsian.
    const Case cases[] = {
        {u"Save & Close", u'C', false, false, false, u"Save && &Close"},
        {u"Save & Close", u'C', false, true, false, u"Save && Close(&C)"},
        {u"Save & Close", u'x', false, false, false, u"Save && Close"},
        {u"Save & Close", u'C', true, false, false, u"Save && Close"},
        {u"Save & Close", u'C', true, true, false, u"Save && Close"},
        {u"Open", 0, false, false, false, u"Open"},
        {u"Banana", u'a', false, false, false, u"B&anana"},
        {u"Save", u'S', false, false, true, u"&Save\tCtrl+S"},
    };
    for (const Case& c : cases) {
        UCommandMenuItem item{ConstString(c.title)};
        item.setMnemonic(c.mnemonic);
        if (c.key) item.setKey(UKeyCode(u'S', 0, UKeyCode::kControl));
        String expected(c.text);
        // Replaces the table's text for the entry with a key, so the test does not depend on how
        // the key code spells its modifier.
        if (c.key) {
            // The key's text is the key code's own.
            String key;
            UKeyCode(u'S', 0, UKeyCode::kControl).toString(key);
            expected = String(u"&Save\t");
            expected.append(key);
        }
        EXPECT_TRUE(UMenuPopupView::entryText(item, c.noMnemonic, c.eastAsian) == expected) << (&c - cases);
    }

    struct Split {
        const char16* text;
        const char16* title;
        int32 mnemonicAt;
        const char16* key;
    };
    // The way back from entryText. The mark's position counts in the shown title, after doubled
    // ampersands have become one: in "Save & Close" the C is at 7. A single ampersand at the very
    // end marks nothing and is dropped, and without a tab the key is empty.
    const Split splits[] = {
        {u"Save && &Close\tCtrl+W", u"Save & Close", 7, u"Ctrl+W"},
        {u"&Open", u"Open", 0, u""},
        {u"No mark", u"No mark", -1, u""},
        {u"End&", u"End", -1, u""},
    };
    for (const Split& s : splits) {
        String title, key;
        // Neither a position nor the -1 for "no mark", so a result that was never written would
        // show.
        int32 at = -2;
        UMenuPopupView::splitRowText(String(s.text), title, at, key);
        EXPECT_TRUE(title == s.title);
        EXPECT_EQ(at, s.mnemonicAt);
        EXPECT_TRUE(key == s.key);
    }
}

TEST(MenuPopupRowsTest, aMnemonicLetterChoosesItsEntryAndABreakingRowStartsAColumn) {
    auto* menu = new UMenu(u"Edit");
    menu->addItem(u"Undo", 1, nullptr);
    menu->addItem(u"Redo", 2, nullptr);
    menu->addItem(u"Cut", 3, nullptr, String(), UMenuItem::kItemColumnBreak);
    menu->addItem(u"Copy", 4, nullptr)->setEnabled(false);
    menu->assignMnemonics();
    UMenuPopupView list(menu);
    EXPECT_EQ(list.countColumns(), 2);
    URect undo, cut;
    ASSERT_TRUE(list.getRowRect(0, undo));
    ASSERT_TRUE(list.getRowRect(2, cut));
    EXPECT_EQ(cut.rect.top, 0) << "the breaking row starts at the top";
    EXPECT_EQ(cut.rect.left, undo.rect.right) << "right of the first column";
    // Row 0 lies at the same height in the first column, so the row has to be found by the
    // horizontal position as well. Row numbers run on through the columns, which makes Cut row 2.
    EXPECT_EQ(list.findRowAt(UPoint(static_cast<int32>(cut.rect.left) + 2, 3)), 2);

    // Copy's mnemonic is o (C is Cut's); it is disabled, so o chooses nothing.
    EXPECT_TRUE(list.onKeyDown(UKeyCode(u'o', 0, 0)));
    EXPECT_FALSE(list.isDone());
    // The refused o left the list open, so r can still choose Redo. A small letter matches the
    // capital in the title.
    EXPECT_TRUE(list.onKeyDown(UKeyCode(u'r', 0, 0)));
    ASSERT_TRUE(list.isDone());
    EXPECT_EQ(list.getChosen()->getTag(), 2);

    // The first list has ended, so stepping sideways needs a new one.
    UMenuPopupView stepped(menu);
    EXPECT_TRUE(stepped.onKeyDown(named(UKeyCode::kRight)));
    EXPECT_TRUE(stepped.isDone());
    EXPECT_EQ(stepped.getChosen(), nullptr);
    EXPECT_EQ(stepped.getStep(), 1) << "Right outside a submenu asks for the next menu";
    menu->release();
}

TEST(MenuPopupRowsTest, rowsGivenByTheCallerShowTheirOwnState) {
    auto* menu = new UMenu(u"View");
    UMenuItem* grid = menu->addItem(u"Grid", 1, nullptr);
    UMenuItem* rulers = menu->addItem(u"Rulers", 2, nullptr);
    // The letters come from the marks in these texts, as assignMnemonics is not called on this
    // menu.
    std::vector<MenuPopupRow> rows(2);
    rows[0].item = grid;
    rows[0].text = String(u"&Grid");
    rows[0].checked = true;
    rows[1].item = rulers;
    rows[1].text = String(u"&Rulers");
    // The menu's own entry stays enabled, so only the row can be what refuses the letter.
    rows[1].enabled = false;
    UMenuPopupView list(menu, rows);
    EXPECT_EQ(list.countRows(), 2);
    EXPECT_TRUE(list.onKeyDown(UKeyCode(u'R', 0, 0)));
    EXPECT_FALSE(list.isDone()) << "the row's own state counts, not the entry's";
    EXPECT_TRUE(list.onKeyDown(UKeyCode(u'g', 0, 0)));
    EXPECT_EQ(list.getChosen(), grid);
    menu->release();
}

TEST(MenuPopupRowsTest, aRowShowsTheEntrysBitmapBesideItsSkinIconName) {
    auto* menu = new UMenu(u"Tools");
    auto* image = new UBitmap;
    UMenuItem* drawn = menu->addItem(u"Pencil", 1, nullptr, String(u"bmPencil"));
    drawn->setIconImage(image);
    menu->addItem(u"Named", 2, nullptr, String(u"bmNamed"));
    const std::vector<MenuPopupRow> rows = UMenuPopupView::rowsOf(menu);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].iconImage, static_cast<FObject*>(image));
    EXPECT_EQ(utf8(rows[0].icon), "bmPencil");
    EXPECT_EQ(rows[1].iconImage, nullptr);
    EXPECT_EQ(utf8(rows[1].icon), "bmNamed");
    menu->release();
    // The remaining reference is the one from creating the bitmap. The rows still exist at this
    // point, so their iconImage pointers hold no reference of their own and do not keep a bitmap
    // alive.
    EXPECT_EQ(image->getRefCount(), 1) << "the entry let its bitmap go";
    image->release();
}
