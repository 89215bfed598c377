// The select-all overlay's two context menu items on a matrix view or on a caller's bit set, and
// the popup selection adapter over a matrix view.
#include "sequencer/ui/controls/lists/uselectallnoneview.h"

#include "sequencer/base/containers/bitset.h"
#include "sequencer/base/strings/fstring.h"
#include "sequencer/base/values/upoint.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/ui/controls/lists/umatrixview.h"
#include "sequencer/ui/values/menus/umenu.h"
#include "sequencer/ui/window/controller/ucontroller.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class SelectAllNone : public ::testing::Test {
protected:
    void SetUp() override {
        view = new UMatrixView(URect(FRect(0, 0, 200, 160)), UMatrixView::kMatrixSelect, nullptr, nullptr);
        view->setRowHeight(16);
        view->setRowCount(4);
    }
    void TearDown() override { view->release(); }
    // The menu's entries after a context menu request: title and enabled, "-" for the separator.
    std::vector<std::string> menuOf(USelectAllNoneView& overlay, bool withItem) {
        auto* menu = new UMenu;
        if (withItem) menu->addItem(String(u"Copy"), 7, nullptr);
        FMessage ask(USelectAllNoneView::kContextMenuMessage);
        menu->addRef();
        ask.setObject(USelectAllNoneView::kMenuKey, menu, 1);
        ask.setObject(USelectAllNoneView::kWhereKey, new UPoint(5, 5), 1);
        EXPECT_EQ(overlay.handleMessage(&ask), 2);
        std::vector<std::string> entries;
        for (int32 i = 0; i < menu->countItems(); ++i) {
            UMenuItem* item = menu->getItem(i);
            entries.push_back(item->isSeparator() ? "-"
                                                  : std::string(item->getTitle().text8()) +
                                                        (item->isEnabled() ? "" : " (off)"));
        }
        menu->release();
        return entries;
    }
    int32 choose(USelectAllNoneView& overlay, int32 tag) {
        FMessage pick(UMenuItem::kSelectMessage);
        pick.setInt(USelectAllNoneView::kTagKey, tag);
        return overlay.handleMessage(&pick);
    }
    std::vector<int32> selected() const {
        std::vector<int32> rows;
        for (int32 r = 0; r < view->getRowCount(); ++r)
            if (view->isRowSelected(r)) rows.push_back(r);
        return rows;
    }

    UController ui;
    UMatrixView* view = nullptr;
};

} // namespace

TEST_F(SelectAllNone, offersTheItemsTheSelectionAllowsAndCarriesThemOut) {
    USelectAllNoneView overlay(view, nullptr);
    EXPECT_EQ(overlay.getFrameRect().rect, FRect(0, 0, 200, 160));
    EXPECT_EQ(overlay.getAttach(), UView::kAttachAll);
    using Entries = std::vector<std::string>;
    EXPECT_EQ(menuOf(overlay, false), (Entries{"Select All", "Select None (off)"}));
    EXPECT_EQ(choose(overlay, USelectAllNoneView::kSelectAllTag), 1);
    EXPECT_EQ(selected(), (std::vector<int32>{0, 1, 2, 3}));
    EXPECT_EQ(menuOf(overlay, true), (Entries{"Copy", "-", "Select All (off)", "Select None"}));
    EXPECT_EQ(choose(overlay, 2), 1) << "another tag changes nothing";
    EXPECT_EQ(selected().size(), 4u);
    EXPECT_EQ(choose(overlay, USelectAllNoneView::kSelectNoneTag), 1);
    EXPECT_TRUE(selected().empty());

    view->setRowCount(0);
    EXPECT_EQ(menuOf(overlay, false), (Entries{"Select All (off)", "Select None (off)"})) << "no rows";

    FMessage incomplete(USelectAllNoneView::kContextMenuMessage);
    EXPECT_EQ(overlay.handleMessage(&incomplete), -1);
}

TEST_F(SelectAllNone, withBitsOfItsOwnTheViewsSelectionStays) {
    BitSet bits(6);
    bits.setBit(2);
    view->selectRow(1);
    USelectAllNoneView overlay(view, &bits);
    EXPECT_EQ(choose(overlay, USelectAllNoneView::kSelectAllTag), 1);
    EXPECT_EQ(bits.countSetBits(6), 6u);
    EXPECT_EQ(selected(), std::vector<int32>{1}) << "only redrawn";
    EXPECT_EQ(choose(overlay, USelectAllNoneView::kSelectNoneTag), 1);
    EXPECT_TRUE(bits.isEmpty());
    EXPECT_EQ(selected(), std::vector<int32>{1});
}

TEST_F(SelectAllNone, theAdapterHitTestsSelectsAndAnswersTheCurrentRow) {
    auto* owner = new UPoint;
    {
        UMatrixViewAdapter adapter(view, owner);
        EXPECT_EQ(owner->getRefCount(), 2);
        int32 index = 7;
        EXPECT_FALSE(adapter.getCurrentItem(index));
        EXPECT_EQ(index, -1);
        int32 row = -1, column = -1;
        EXPECT_TRUE(adapter.hitTestItem(UPoint(10, 36), row, column));
        EXPECT_EQ(row, 2);
        EXPECT_EQ(column, 0);
        EXPECT_TRUE(adapter.setItemSelected(3, 9, true));
        EXPECT_TRUE(adapter.getCurrentItem(index));
        EXPECT_EQ(index, 3);
        EXPECT_TRUE(adapter.setItemSelected(3, 0, false));
        EXPECT_FALSE(view->isRowSelected(3));
        EXPECT_EQ(adapter.getItemState(0), 0);
    }
    EXPECT_EQ(owner->getRefCount(), 1);
    owner->release();
}
