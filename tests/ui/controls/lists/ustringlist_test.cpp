// The string list: its lines and the selected row as lines come and go.
#include "sequencer/base/values/upoint.h"
#include "sequencer/ui/controls/lists/ustringlist.h"
#include "sequencer/ui/views/ucontextmenu.h"

#include <gtest/gtest.h>

TEST(UStringList, theSelectionFollowsTheLinesItPointsAt) {
    struct Case {
        int32 selected;
        int32 removed;
        int32 selectedAfter;
    };
    const Case cases[] = {{2, 0, 1}, {2, 2, -1}, {2, 3, 2}, {-1, 1, -1}, {0, 5, 0}};
    for (const Case& c : cases) {
        auto* list = new UStringList(URect(FRect(0, 0, 100, 100)), 0);
        for (const char16* text : {u"a", u"b", u"c", u"d"}) list->addString(text);
        ASSERT_TRUE(list->setSelectedRow(c.selected));
        EXPECT_EQ(list->removeString(c.removed), c.removed < 4);
        EXPECT_EQ(list->getSelectedRow(), c.selectedAfter) << c.selected << " " << c.removed;
        list->release();
    }
    UStringList list(URect(FRect(0, 0, 10, 10)), 0);
    list.addString(u"only");
    list.addString(nullptr);
    EXPECT_EQ(*list.getString(0), String(u"only"));
    EXPECT_EQ(*list.getString(1), String(u""));
    EXPECT_EQ(list.getString(2), nullptr);
    EXPECT_EQ(list.getString(-1), nullptr);
    EXPECT_FALSE(list.setSelectedRow(2));
    EXPECT_FALSE(list.setSelectedRow(-2));
    EXPECT_EQ(list.getSelectedRow(), -1);
    list.setSelectedRow(1);
    list.removeAll();
    EXPECT_EQ(list.countStrings(), 0);
    EXPECT_EQ(list.getSelectedRow(), -1);
}

TEST(ContextMenu, requestsAreRecordedAndNothingIsShownYet) {
    clearContextMenuRequests();
    UStringList view(URect(FRect(0, 0, 10, 10)), 0);
    EXPECT_FALSE(showContextMenu(&view, true));
    EXPECT_FALSE(showContextMenu(&view, false));
    EXPECT_FALSE(showContextMenu(nullptr, true));
    ASSERT_EQ(getContextMenuRequests().size(), 2u);
    EXPECT_EQ(getContextMenuRequests()[0].view, &view);
    EXPECT_TRUE(getContextMenuRequests()[0].atMouse);
    EXPECT_FALSE(getContextMenuRequests()[1].atMouse);
    clearContextMenuRequests();
}

// A click selects the row it lands on (rows of kRowHeight below a one-pixel frame); a click on
// the frame or below the last line keeps the selection.
TEST(UStringList, aClickSelectsTheRowUnderIt) {
    constexpr int32 h = UStringList::kRowHeight;
    struct Case {
        int32 y;
        int32 row;
    };
    const Case cases[] = {{0, -1}, {1, 0}, {h, 0}, {h + 1, 1}, {2 * h + 1, 2}, {3 * h + 1, -1}, {400, -1}};
    for (const Case& c : cases) {
        UStringList list(URect(FRect(0, 0, 200, 200)), 0);
        for (const char16* text : {u"a", u"b", u"c"}) list.addString(text);
        ASSERT_TRUE(list.setSelectedRow(1));
        EXPECT_EQ(list.findRowAt(UPoint(5, c.y)), c.row) << c.y;
        EXPECT_TRUE(list.onMouseDown(UPoint(5, c.y)));
        EXPECT_EQ(list.getSelectedRow(), c.row < 0 ? 1 : c.row) << c.y;
    }
}

TEST(UStringList, findsRowsByTheRowHeightSet) {
    UStringList list(URect(FRect(0, 0, 600, 200)), 0);
    for (const char16* text : {u"one", u"two", u"three"}) list.addString(text);
    EXPECT_EQ(list.getRowHeight(), UStringList::kRowHeight);

    struct Case {
        int32 rowHeight;
        int32 y;
        int32 row;
    };
    // Rows start below the one-pixel frame.
    const Case cases[] = {{20, 0, -1}, {20, 20, 0}, {20, 21, 1}, {20, 41, 2}, {20, 61, -1}, {0, 2, 1}};
    for (const Case& c : cases) {
        list.setRowHeight(c.rowHeight);
        EXPECT_EQ(list.findRowAt(UPoint(5, c.y)), c.row) << c.rowHeight << " " << c.y;
    }
    EXPECT_EQ(list.getRowHeight(), 1) << "a row is at least one pixel high";
}

TEST(UStringList, keepsItsFieldColourAndFontSize) {
    UStringList list;
    EXPECT_EQ(list.getBackgroundColor(), 0xFFFFFFFFu);
    EXPECT_EQ(list.getFontSize(), 0);
    list.setBackgroundColor(0xFF102030u);
    list.setFontSize(17);
    EXPECT_EQ(list.getBackgroundColor(), 0xFF102030u);
    EXPECT_EQ(list.getFontSize(), 17);
    list.setFontSize(-3);
    EXPECT_EQ(list.getFontSize(), 0) << "a negative size keeps the default font's";
}
