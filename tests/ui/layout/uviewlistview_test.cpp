// The view list: the skin's "viewlist" element read into items, the items shown and hidden by
// their values, space distributed over sizable and compressible items, the splitters between
// them, and the controller that publishes the visibility values under the list's controller-id.
#include "sequencer/ui/layout/uviewlistview.h"
#include "sequencer/ui/skin/uiwizard.h"
#include "sequencer/ui/values/uintvalue.h"
#include "tests/support/ui/installedskin.h"
#include "tests/support/ui/skincontroller.h"
#include "tests/support/ui/uwindowfixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using Entry = UViewListView::LayoutEntry;

UViewListItem* listItem(int32 style, int32 extent, int32 minSize = -1, int32 maxSize = -1, int32 order = 0) {
    auto* item = new UViewListItem(style, "Row");
    item->currentSize = extent;
    item->minSize = minSize;
    item->maxSize = maxSize;
    item->compressOrder = order;
    return item;
}

constexpr int32 kSizable = UViewListItem::kSizable;
constexpr int32 kCompressible = UViewListItem::kCompressible;

TEST(UViewListDistributionTest, theDifferenceGoesToTheCandidatesByTheirRules) {
    struct ItemSetup {
        int32 style;
        int32 extent;
        int32 minSize;
        int32 maxSize;
        int32 order;
        int32 remembered; // currentSize
    };
    struct Case {
        const char* name;
        std::vector<ItemSetup> items;
        int32 working;
        bool mayResize;
        int32 fixed; // index of the fixed item, -1 none
        std::vector<int32> extents;
        int32 workingAfter;
    };
    const Case cases[] = {
        {"three compressible items share the shrink, the last in compress order takes the rest",
         {{kCompressible, 100, -1, -1, 3, 100},
          {kCompressible, 100, -1, -1, 1, 100},
          {kCompressible, 100, -1, -1, 2, 100}},
         239,
         false,
         -1,
         {79, 80, 80},
         239},
        {"a compressible item gives up all it has, whatever its min, before a sizable one",
         {{kCompressible, 50, 30, -1, 0, 50}, {kSizable, 100, 60, -1, 0, 100}},
         100,
         false,
         -1,
         {0, 100},
         100},
        {"a sizable item stops at its min; the rest goes to the last candidate",
         {{kSizable, 100, 60, -1, 0, 100}, {kSizable, 100, 90, -1, 0, 100}},
         120,
         false,
         -1,
         {60, 60},
         120},
        {"an item smaller than it was grows back first",
         {{kSizable, 50, -1, -1, 0, 80}, {kSizable, 50, -1, -1, 0, 50}},
         130,
         false,
         -1,
         {80, 50},
         130},
        {"beyond its max the last candidate takes what is left",
         {{kSizable, 50, -1, 60, 0, 50}},
         100,
         false,
         -1,
         {100},
         100},
        {"with a fixed item the others absorb the difference",
         {{kSizable, 200, -1, -1, 0, 200}, {kCompressible, 100, -1, -1, 0, 100}},
         250,
         false,
         0,
         {200, 50},
         250},
        // A negative rest larger than the last candidate's extent: it stops at 0, and what is
        // left overflows at the end instead of an inverted frame.
        {"no extent goes below 0",
         {{kSizable, 50, 40, -1, 0, 50}, {0, 200, -1, -1, 0, 200}},
         100,
         false,
         1,
         {0, 200},
         100},
        {"the fixed item is never a candidate, even when it is the only sizable one",
         {{kSizable, 120, -1, -1, 0, 120}, {0, 100, -1, -1, 0, 100}},
         150,
         false,
         0,
         {120, 100},
         150},
        {"without a candidate the difference stays as space at the end",
         {{0, 100, -1, -1, 0, 100}, {0, 100, -1, -1, 0, 100}},
         300,
         false,
         -1,
         {100, 100},
         300},
        {"a list that may resize itself takes the sum instead",
         {{0, 100, -1, -1, 0, 100}, {0, 100, -1, -1, 0, 100}},
         150,
         true,
         -1,
         {100, 100},
         200},
        {"a list that may resize itself still gives remembered sizes back",
         {{kSizable, 40, -1, -1, 0, 70}, {0, 100, -1, -1, 0, 100}},
         200,
         true,
         -1,
         {70, 100},
         170},
    };
    for (const Case& c : cases) {
        std::vector<UViewListItem*> items;
        std::vector<Entry> list;
        for (const ItemSetup& setup : c.items) {
            items.push_back(
                listItem(setup.style, setup.remembered, setup.minSize, setup.maxSize, setup.order));
            list.push_back({items.back(), setup.extent});
        }
        int32 working = c.working;
        UViewListView::distributeSpace(list, working, c.mayResize, c.fixed >= 0 ? items[c.fixed] : nullptr);
        std::vector<int32> extents;
        for (const Entry& entry : list) extents.push_back(entry.extent);
        EXPECT_EQ(extents, c.extents) << c.name;
        EXPECT_EQ(working, c.workingAfter) << c.name;
        for (UViewListItem* item : items) item->release();
    }
}

// The subviews' frames from the top left.
std::vector<FRect> frames(const UView& view) {
    std::vector<FRect> out;
    for (int32 i = 0; i < view.countSubViews(); ++i) out.push_back(view.getSubViewAt(i)->getFrameRect().rect);
    std::sort(out.begin(), out.end(), [](const FRect& a, const FRect& b) {
        return a.top != b.top ? a.top < b.top : a.left < b.left;
    });
    return out;
}

UIntValue* shownValue(int32 state) {
    auto* value = new UIntValue(0, 1);
    value->setValue(state);
    return value;
}

class ViewListSkinTest : public ::testing::Test {
protected:
    InstalledSkin skin{"layout/viewlist.xml"};
    SkinTestController* controller = new SkinTestController;
    void TearDown() override { controller->release(); }
};

TEST_F(ViewListSkinTest, theElementsItemsAreShownByTheirValuesAndLaidOutAlongTheAxis) {
    UIntValue* showA = static_cast<UIntValue*>(controller->publish("showA", shownValue(1)));
    UView* root = UIWizard::instance()->createViewFromTemplate("Lists", controller->getController());
    ASSERT_NE(root, nullptr);
    ASSERT_EQ(root->countSubViews(), 2);
    auto* list = dynamic_cast<UViewListView*>(root->getSubViewAt(0));
    auto* second = dynamic_cast<UViewListView*>(root->getSubViewAt(1));
    ASSERT_NE(list, nullptr);
    ASSERT_NE(second, nullptr);

    UViewListDescription* description = list->getDescription();
    EXPECT_EQ(description->style, UViewListDescription::kVertical);
    ASSERT_EQ(description->items.size(), 4u);
    EXPECT_EQ(description->items[1]->name, String("Tall")) << "named by its template";
    EXPECT_EQ(description->items[1]->style, kSizable | UViewListItem::kDefaultHide);
    EXPECT_EQ(description->items[0]->minSize, 20);
    EXPECT_EQ(description->items[0]->maxSize, 80);
    EXPECT_EQ(description->items[2]->compressOrder, 2);
    EXPECT_EQ(description->items[3]->minSize, 0) << "a min that is no number";
    EXPECT_EQ(description->items[0]->visibilityValue, showA) << "the controller's value is taken over";
    EXPECT_EQ(showA->getController(), list);
    EXPECT_EQ(description->items[2]->visibilityValue, nullptr) << "no value: always shown";
    EXPECT_EQ(description->items[3]->view, nullptr) << "no such template";

    // The default-hidden tall row is not built; the first row starts at its min (it has no
    // default) and the compressible row takes the free space.
    EXPECT_EQ(frames(*list), (std::vector<FRect>{FRect(0, 0, 200, 20), FRect(0, 20, 200, 300)}));
    EXPECT_EQ(second->getFrameRect().rect, FRect(0, 0, 145, 100)) << "size-to-content: 100 + the default 45";
    EXPECT_EQ(frames(*second), (std::vector<FRect>{FRect(0, 0, 100, 100), FRect(100, 0, 145, 100)}));

    // Both lists publish under "panes" through one injection controller, the first list first.
    UViewListInjectionController* published = list->getInjectionController();
    ASSERT_NE(published, nullptr);
    EXPECT_EQ(second->getInjectionController(), published);
    EXPECT_EQ(UViewListInjectionController::cast(controller->getObject("panes")), published);
    EXPECT_EQ(published->findValue("showB"), description->items[1]->visibilityValue);
    EXPECT_EQ(published->findValue("showC"), second->getDescription()->items[1]->visibilityValue);
    EXPECT_EQ(published->findValue("nothing"), nullptr);

    // Hiding an item moves the following views up and leaves the freed space at the end.
    showA->setValueWith(0, true);
    EXPECT_EQ(frames(*list), (std::vector<FRect>{FRect(0, 0, 200, 280)}));
    // Showing one keeps the extents: the views reach beyond the list until it is laid out again.
    published->findValue("showB")->setValueWith(1, true);
    EXPECT_EQ(frames(*list), (std::vector<FRect>{FRect(0, 0, 200, 60), FRect(0, 60, 200, 340)}));
    list->setSize(URect(FRect(0, 0, 200, 250)), false);
    EXPECT_EQ(frames(*list), (std::vector<FRect>{FRect(0, 0, 200, 60), FRect(0, 60, 200, 250)}));
    root->release();
    EXPECT_EQ(showA->getController(), nullptr) << "the list is gone: the value reports to nobody";
}

// A vertical list 300 high of "Row" items (30 high each) made in code.
UViewListView* codeList(std::vector<UViewListItem*> items, int32 style = UViewListDescription::kVertical) {
    auto* description = new UViewListDescription;
    description->style = style;
    for (UViewListItem* item : items) {
        item->currentSize = -1;
        description->addItem(item);
    }
    auto* list = new UViewListView(URect(FRect(0, 0, 200, 300)), description, nullptr);
    description->release();
    return list;
}

TEST_F(ViewListSkinTest, aSplitterDragMovesTheEdgeWithinTheItemsLimits) {
    struct Case {
        const char* name;
        bool leadingRow; // a fixed row of 30 before the dragged item
        int32 press;     // on the splitter
        int32 dragTo;
        bool nearEdge;
        FRect dragged;
    };
    const Case cases[] = {
        {"the first item's far edge stops at its max", false, 31, 200, false, FRect(0, 0, 200, 50)},
        {"an item further down stops at near edge + max", true, 61, 200, false, FRect(0, 30, 200, 80)},
        {"within its max it follows the mouse", true, 60, 70, false, FRect(0, 30, 200, 70)},
        {"its near edge does not pass the row before it", true, 28, 0, true, FRect(0, 30, 200, 60)},
    };
    for (const Case& c : cases) {
        std::vector<UViewListItem*> items;
        if (c.leadingRow) items.push_back(listItem(0, -1));
        items.push_back(listItem(kSizable, -1, -1, 50));
        items.push_back(listItem(kCompressible, -1));
        UViewListView* list = codeList(items);
        UViewListItem* sizable = items[c.leadingRow ? 1 : 0];
        ASSERT_TRUE(list->onMouseMove(UPoint(10, c.press)) || true);
        ASSERT_EQ(list->getSplitItem(), sizable) << c.name;
        EXPECT_EQ((list->getDragState() & UViewListView::kNearEdge) != 0, c.nearEdge) << c.name;
        EXPECT_TRUE(list->onMouseDown(UPoint(10, c.press))) << c.name;
        EXPECT_TRUE(list->onMouseMove(UPoint(10, c.dragTo))) << c.name;
        EXPECT_TRUE(list->onMouseUp(UPoint(10, c.dragTo))) << c.name;
        EXPECT_EQ(list->getDragState() & UViewListView::kDragging, 0) << c.name;
        EXPECT_EQ(sizable->view->getFrameRect().rect, c.dragged) << c.name;
        EXPECT_EQ(sizable->currentSize, c.dragged.getHeight()) << c.name;
        // The compressible row after it absorbs the difference: the list stays filled.
        EXPECT_EQ(items.back()->view->getFrameRect().rect.bottom, 300) << c.name;
        list->release();
    }
}

TEST_F(ViewListSkinTest, splittersLieWithinTwoPixelsOfABoundaryNextToASizableItem) {
    // Rows at 0..30 (sizable), 30..60 (sizable), 60..300 (compressible).
    UViewListItem* first = listItem(kSizable, -1);
    UViewListItem* middle = listItem(kSizable, -1);
    UViewListItem* last = listItem(kCompressible, -1);
    UViewListView* list = codeList({first, middle, last});
    struct Case {
        int32 at;
        UViewListItem* hit;
        bool nearEdge;
    };
    const Case cases[] = {
        {27, nullptr, false}, {28, middle, true},  {32, middle, true},   {33, nullptr, false},
        {58, middle, false},  {62, middle, false}, {63, nullptr, false},
    };
    for (const Case& c : cases) {
        bool nearEdge = !c.nearEdge;
        EXPECT_EQ(list->hitTestSplitter(c.at, nearEdge), c.hit) << c.at;
        if (c.hit) {
            EXPECT_EQ(nearEdge, c.nearEdge) << c.at;
        }
    }
    list->release();

    UViewListView* single = codeList({listItem(kSizable, -1)});
    bool nearEdge = false;
    EXPECT_EQ(single->hitTestSplitter(30, nearEdge), nullptr) << "one item has no boundary";
    EXPECT_EQ(single->hitTestSplitter(300, nearEdge), nullptr);
    single->release();
}

TEST_F(ViewListSkinTest, theListKeepsItsSizeWithinWhatItsItemsAllow) {
    struct Case {
        int32 proposed;
        bool accepted;
        int32 height;
    };
    // min total: 20 (sizable min) + 30 (plain) + 0 (compressible); max unbounded.
    const Case cases[] = {{40, false, 50}, {50, true, 50}, {1000, true, 1000}};
    UViewListView* list =
        codeList({listItem(kSizable, -1, 20), listItem(0, -1), listItem(kCompressible, -1)});
    for (const Case& c : cases) {
        URect client(FRect(0, 0, 200, c.proposed));
        EXPECT_EQ(list->constrainSize(client), c.accepted) << c.proposed;
        EXPECT_EQ(client.rect.getHeight(), c.height) << c.proposed;
    }
    list->release();
    // Every item bounded: 50 + 60 at most.
    UViewListView* bounded = codeList({listItem(kSizable, -1, -1, 50), listItem(kSizable, -1, -1, 60)});
    URect client(FRect(0, 0, 200, 500));
    EXPECT_FALSE(bounded->constrainSize(client));
    EXPECT_EQ(client.rect.getHeight(), 110);
    bounded->release();
}

class ViewListWindowTest : public WindowTest {
protected:
    InstalledSkin skin{"layout/viewlist.xml"};
};

TEST_F(ViewListWindowTest, aSizeUpstreamListFollowsItsItemsUnlessTheWindowIsMaximized) {
    struct Case {
        bool maximized;
        int32 heightAfterHiding;
    };
    const Case cases[] = {{false, 30}, {true, 300}};
    for (const Case& c : cases) {
        JournalWindow* window = openWindow("w");
        if (c.maximized) window->setShowState(UWindow::kMaximized);
        UViewListItem* one = listItem(0, -1);
        UViewListItem* two = listItem(0, -1);
        one->valueName = "one";
        two->valueName = "two";
        UViewListView* list =
            codeList({one, two}, UViewListDescription::kVertical | UViewListDescription::kSizeUpstream);
        window->addSubView(list);
        ASSERT_EQ(list->getFrameRect().rect.getHeight(), 300) << "built before it had a window: kept";
        two->visibilityValue->setValueWith(0, true);
        EXPECT_EQ(two->view, nullptr);
        EXPECT_EQ(list->getFrameRect().rect.getHeight(), c.heightAfterHiding) << c.maximized;
        EXPECT_EQ(one->view->getFrameRect().rect, FRect(0, 0, 200, 30)) << c.maximized;
        window->close();
    }
}

TEST_F(ViewListSkinTest, aNestedListWithoutShownItemsTakesNoSpace) {
    auto* innerDescription = new UViewListDescription;
    innerDescription->style = UViewListDescription::kVertical;
    UViewListItem* hidden = listItem(0, -1);
    hidden->style = UViewListItem::kDefaultHide;
    hidden->valueName = "hidden";
    innerDescription->addItem(hidden);
    auto* nested = new UViewListView(URect(FRect(0, 0, 200, 40)), innerDescription, nullptr);
    innerDescription->release();
    EXPECT_EQ(nested->countSubViews(), 0);

    UViewListView* outer = codeList({listItem(0, -1)});
    UViewListItem* holder = outer->getDescription()->items[0];
    // The nested list stands in for the first item's view.
    outer->removeSubView(holder->view);
    holder->view->release();
    holder->view->release();
    holder->view = nested;
    nested->addRef();
    outer->addSubView(nested);
    EXPECT_TRUE(outer->buildLayoutList().empty());
    outer->release();
}

} // namespace
