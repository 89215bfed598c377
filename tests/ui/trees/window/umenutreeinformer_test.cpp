// The menu tree selector: a menu of three levels shown as a tree, the search filter marking and
// hiding items, opening (expanded when small, the checked item selected), clicks and the choose
// button choosing leaves only, the controller's values, the built-in template, the placement at
// a point, the modal popup run by an option menu whose style asks for a tree, and the keys that
// reach the running selector's tree: Return choosing a leaf, the popup interface's scroll.
#include "sequencer/ui/trees/window/umenutreeinformer.h"

#include "sequencer/base/objects/sharedptr.h"
#include "sequencer/foundation/containers/cmarray.h"
#include "sequencer/foundation/messages/fmessenger.h"
#include "sequencer/ui/commands/ukeycode.h"
#include "sequencer/ui/skin/uiwizard.h"
#include "sequencer/ui/trees/gtree.h"
#include "sequencer/ui/trees/gtreeentry.h"
#include "sequencer/ui/trees/gtreeiterator.h"
#include "sequencer/ui/trees/window/gtreeview.h"
#include "sequencer/ui/trees/window/gtreeviewer.h"
#include "sequencer/ui/trees/window/umenutreepopupselector.h"
#include "sequencer/ui/trees/window/upopupmenutreecontroller.h"
#include "sequencer/ui/values/menus/umenu.h"
#include "sequencer/ui/values/menus/umenuvalue.h"
#include "sequencer/ui/values/uvalue.h"
#include "sequencer/ui/window/desktop/udesktop.h"
#include "sequencer/ui/window/popups/uoptionmenu.h"
#include "sequencer/ui/window/popups/upopupwindow.h"
#include "tests/support/ui/fakeeventhandler.h"
#include "tests/support/ui/scopeddefaultscheme.h"
#include "tests/support/ui/ucontrollertestclock.h"
#include "tests/support/ui/uwindowfixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace {

// The fixture menu (tags in brackets; "-" a separator, "(off)" disabled):
//   Record            sub-menu
//     Arm [1]
//     Inputs          sub-menu
//       Mono [2]
//       Dual [3]
//   Playback          sub-menu
//     Loop [4]
//     Recall [5]
//   -
//   Locked [6] (off)
//   Help [7]          checked
struct MenuFixture {
    MenuFixture() {
        menu = new UMenu(u"Main");
        record = new UMenu(u"Record");
        record->addItem(u"Arm", 1, nullptr);
        inputs = new UMenu(u"Inputs");
        inputs->addItem(u"Mono", 2, nullptr);
        inputs->addItem(u"Dual", 3, nullptr);
        record->insertItem(inputs);
        menu->insertItem(record);
        playback = new UMenu(u"Playback");
        playback->addItem(u"Loop", 4, nullptr);
        recall = playback->addItem(u"Recall", 5, nullptr);
        menu->insertItem(playback);
        menu->insertItem(new UCommandMenuItem(String(UMenuItem::kSeparatorTitle), 0, nullptr));
        UMenuItem* locked = menu->addItem(u"Locked", 6, nullptr);
        locked->setFlags(locked->getFlags() & ~UMenuItem::kItemEnabled);
        help = menu->addItem(u"Help", 7, nullptr);
        help->setChecked(true);
        for (UMenuItem* item : {menu->getItem(0), record->getItem(0), inputs->getItem(0), inputs->getItem(1),
                                playback->getItem(0), recall, help})
            item->setFlags(item->getFlags() | UMenuItem::kItemEnabled | UMenuItem::kItemStatic);
        record->setFlags(record->getFlags() | UMenuItem::kItemEnabled);
        playback->setFlags(playback->getFlags() | UMenuItem::kItemEnabled);
        inputs->setFlags(inputs->getFlags() | UMenuItem::kItemEnabled);
    }
    ~MenuFixture() { menu->release(); }
    UMenu* menu;
    UMenu* record;
    UMenu* inputs;
    UMenu* playback;
    UMenuItem* recall;
    UMenuItem* help;
};

// The titles of the rows a viewer shows, top to bottom.
std::vector<std::string> rowTitles(GTreeViewerBase* viewer) {
    std::vector<std::string> titles;
    GTreeIterator rows = viewer->newRowIterator();
    while (!rows.done()) {
        GTreeEntry* entry = rows.current();
        const char16* title = viewer->getInformer()->getTitle(entry->getObject());
        titles.push_back(title ? String(title).text8() : "");
        rows.next();
    }
    return titles;
}

GTreeEntry* entryOf(UMenuTreeInformer& informer, UMenuItem* item) {
    return informer.getTree()->findEntryByObject(item);
}

class MenuTreeTest : public ::testing::Test {
protected:
    void SetUp() override {
        choose = new UValue;
        informer = new UMenuTreeInformer(fixture.menu, choose);
        view = new GTreeView(URect(FRect(0, 0, 230, 287)), informer, GTreeViewerBase::kHideRoot,
                             UPopupMenuTreeController::kTreeScrollStyle, 16);
        viewer = view->getViewer();
    }
    void TearDown() override {
        view->release();
        informer->release();
        choose->release();
    }

    ScopedDefaultScheme scheme;
    MenuFixture fixture;
    UValue* choose = nullptr;
    UMenuTreeInformer* informer = nullptr;
    GTreeView* view = nullptr;
    GTreeViewerBase* viewer = nullptr;
};

TEST_F(MenuTreeTest, theTreeHoldsTheEnabledItemsWithoutSeparatorsInMenuOrder) {
    informer->getTree()->fetchAll();
    informer->getTree()->setAllExpanded(true);
    EXPECT_EQ(rowTitles(viewer), (std::vector<std::string>{"Record", "Arm", "Inputs", "Mono", "Dual",
                                                           "Playback", "Loop", "Recall", "Help"}))
        << "the disabled item and the separator are left out; items keep the menu's order";
    EXPECT_TRUE(informer->isFolder(fixture.record, nullptr));
    EXPECT_FALSE(informer->isFolder(fixture.help, nullptr));
    EXPECT_EQ(informer->getFlags(), GTreeInformer::kNoRenaming | GTreeInformer::kNoMoves);
}

TEST_F(MenuTreeTest, aSearchShowsMatchesTheirParentsAndTheDirectItemsOfMatchingSubMenus) {
    struct Case {
        const char16* text;
        std::vector<std::string> rows;
    };
    const Case cases[] = {
        // "Record" matches: its own items show, but not the items of its sub-menu "Inputs",
        // which does not match itself; "Playback" shows as the path to "Recall".
        {u"rec", {"Record", "Arm", "Inputs", "Playback", "Recall"}},
        // An empty text shows the whole menu again.
        {u"", {"Record", "Arm", "Inputs", "Mono", "Dual", "Playback", "Loop", "Recall", "Help"}},
        // A match two levels down shows the path and the sub-menu's own items.
        {u"inputs", {"Record", "Inputs", "Mono", "Dual"}},
        // Nothing matches: every item is hidden, the root stays.
        {u"zzqx", {}},
        // After all that, the index made by the first search still finds the same.
        {u"rec", {"Record", "Arm", "Inputs", "Playback", "Recall"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(String(c.text).text8());
        informer->setFilter(c.text);
        EXPECT_EQ(rowTitles(viewer), c.rows);
        EXPECT_TRUE(informer->accept(informer->getTree()->getRoot()));
    }
    EXPECT_TRUE(UMenuTreeInformer::hasMark(fixture.recall, UMenuTreeInformer::kIsMatchAttribute));
    EXPECT_TRUE(UMenuTreeInformer::hasMark(fixture.help, UMenuTreeInformer::kIsHiddenAttribute));
}

TEST_F(MenuTreeTest, theMarksOfASearchGoWithTheInformer) {
    informer->setFilter(u"rec");
    ASSERT_TRUE(UMenuTreeInformer::hasMark(fixture.help, UMenuTreeInformer::kIsHiddenAttribute));
    view->release();
    view = nullptr;
    informer->release();
    informer = nullptr;
    EXPECT_FALSE(UMenuTreeInformer::hasMark(fixture.help, UMenuTreeInformer::kIsHiddenAttribute))
        << "a menu shown again later would otherwise lose items";
    EXPECT_FALSE(UMenuTreeInformer::hasMark(fixture.recall, UMenuTreeInformer::kIsMatchAttribute));
    // Made again for TearDown.
    informer = new UMenuTreeInformer(fixture.menu, choose);
    view = new GTreeView(URect(FRect(0, 0, 230, 287)), informer, GTreeViewerBase::kHideRoot, 0x802, 16);
}

TEST_F(MenuTreeTest, theMarksOfASearchGoAlsoFromItemsTheTreeLeftOut) {
    // The disabled item is searched and marked, though the tree does not show it.
    UMenuItem* locked = fixture.menu->getItem(3);
    ASSERT_EQ(std::string(String(locked->getTitle()).text8()), "Locked");
    struct Case {
        const char16* search;
        const char8* mark; // the mark the search leaves on the disabled item
    };
    const Case cases[] = {{u"rec", UMenuTreeInformer::kIsHiddenAttribute},
                          {u"lock", UMenuTreeInformer::kIsMatchAttribute}};
    for (const Case& c : cases) {
        SCOPED_TRACE(String(c.search).text8());
        informer->setFilter(c.search);
        ASSERT_TRUE(UMenuTreeInformer::hasMark(locked, c.mark));
        view->release();
        informer->release();
        EXPECT_FALSE(UMenuTreeInformer::hasMark(locked, UMenuTreeInformer::kIsHiddenAttribute));
        EXPECT_FALSE(UMenuTreeInformer::hasMark(locked, UMenuTreeInformer::kIsMatchAttribute));
        informer = new UMenuTreeInformer(fixture.menu, choose);
        view = new GTreeView(URect(FRect(0, 0, 230, 287)), informer, GTreeViewerBase::kHideRoot, 0x802, 16);
        viewer = view->getViewer();
    }
    // Enabled again, the item shows in the next selector over the menu.
    locked->setFlags(locked->getFlags() | UMenuItem::kItemEnabled);
    view->release();
    informer->release();
    informer = new UMenuTreeInformer(fixture.menu, choose);
    view = new GTreeView(URect(FRect(0, 0, 230, 287)), informer, GTreeViewerBase::kHideRoot, 0x802, 16);
    viewer = view->getViewer();
    const std::vector<std::string> titles = rowTitles(viewer);
    EXPECT_NE(std::find(titles.begin(), titles.end(), "Locked"), titles.end());
}

TEST_F(MenuTreeTest, openingExpandsASmallMenuAndSelectsTheCheckedItem) {
    struct Case {
        const char* what;
        bool fourthSubMenu;
        bool expanded;
    };
    const Case cases[] = {
        {"three sub-menus", false, true},
        {"four sub-menus", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MenuFixture menu;
        if (c.fourthSubMenu) {
            auto* extra = new UMenu(u"Extra");
            extra->addItem(u"Deep", 8, nullptr)->setFlags(UMenuItem::kItemEnabled | UMenuItem::kItemStatic);
            extra->setFlags(extra->getFlags() | UMenuItem::kItemEnabled);
            menu.menu->insertItem(extra, 0);
        }
        SharedPtr<UMenuTreeInformer> tree =
            SharedPtr<UMenuTreeInformer>::adopt(new UMenuTreeInformer(menu.menu, nullptr));
        SharedPtr<GTreeView> shown = SharedPtr<GTreeView>::adopt(
            new GTreeView(URect(FRect(0, 0, 230, 287)), tree, GTreeViewerBase::kHideRoot, 0x802, 16));
        tree->prepareOpen();
        EXPECT_EQ(entryOf(*tree, menu.inputs)->isExpanded(), c.expanded);
        EXPECT_TRUE(shown->getViewer()->isSelected(entryOf(*tree, menu.help))) << "the checked item";
    }
}

// A chooser that agrees only when told to, and remembers what it was asked.
class TestChooser : public CmObject, public IMenuTreeChooser {
public:
    CmObject* clone() const override { return nullptr; }
    bool canChoose(UMenuItem* item, int32 clickKind) override {
        asked = item;
        kind = clickKind;
        return agrees;
    }
    bool agrees = true;
    UMenuItem* asked = nullptr;
    int32 kind = -1;
};

TEST_F(MenuTreeTest, aClickChoosesALeafOnlyAndAChooserMustAgree) {
    informer->getTree()->fetchAll();
    struct Case {
        const char* what;
        bool leaf;
        int chooser; // 0 none, 1 agreeing, 2 refusing
        bool chosen;
    };
    const Case cases[] = {
        {"a sub-menu expands as usual", false, 0, false},
        {"a leaf", true, 0, true},
        {"a leaf the chooser accepts", true, 1, true},
        {"a leaf the chooser refuses", true, 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SharedPtr<UMenuTreeInformer> tree =
            SharedPtr<UMenuTreeInformer>::adopt(new UMenuTreeInformer(fixture.menu, nullptr));
        tree->getTree()->fetchAll();
        SharedPtr<TestChooser> chooser = SharedPtr<TestChooser>::adopt(new TestChooser);
        chooser->agrees = c.chooser != 2;
        if (c.chooser) tree->setChooser(chooser);
        UMenuItem* item = c.leaf ? fixture.recall : static_cast<UMenuItem*>(fixture.playback);
        EXPECT_EQ(tree->onCellClick(entryOf(*tree, item), URect(), 0, nullptr, 3), c.chosen);
        EXPECT_EQ(tree->getChosenItem(), c.chosen ? item : nullptr);
        if (c.chooser) {
            EXPECT_EQ(chooser->asked, item);
            EXPECT_EQ(chooser->kind, 3) << "the chooser is given the click kind";
        }
    }
}

TEST_F(MenuTreeTest, theChooseValueIsEnabledWhileALeafIsSelectedAndChoosesIt) {
    informer->getTree()->fetchAll();
    informer->getTree()->setAllExpanded(true);
    struct Case {
        const char* what;
        UMenuItem* selected;
        bool enabled;
    };
    const Case cases[] = {
        {"a leaf", fixture.recall, true},
        {"a sub-menu", fixture.inputs, false},
        {"another leaf", fixture.help, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        viewer->selectEntries({entryOf(*informer, c.selected)}, false, true);
        informer->selectionChanged(viewer, 0, nullptr);
        EXPECT_EQ(choose->plugIsEnabled(), c.enabled);
        informer->chooseSelected();
        EXPECT_EQ(informer->getChosenItem(), c.enabled ? c.selected : fixture.recall);
    }
}

// --- the controller and its template ------------------------------------------------------------

class MenuTreeControllerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // No skin of the program's: the built-in template is used.
        previous = UIWizard::current();
        if (previous) previous->addRef();
        UIWizard::setInstance(nullptr);
        controller = new UPopupMenuTreeController(fixture.menu);
    }
    void TearDown() override {
        controller->release();
        UIWizard::setInstance(previous);
        if (previous) previous->release();
    }
    ScopedDefaultScheme scheme;
    MenuFixture fixture;
    UIWizard* previous = nullptr;
    UPopupMenuTreeController* controller = nullptr;
};

TEST_F(MenuTreeControllerTest, theBuiltInTemplateHasTheSearchFieldAndTheTreeView) {
    SharedPtr<UView> selector =
        SharedPtr<UView>::adopt(UPopupMenuTreeController::createSelectorView(controller));
    ASSERT_TRUE(selector);
    EXPECT_EQ(selector->getFrameRect().rect.getWidth(), 230);
    EXPECT_EQ(selector->getFrameRect().rect.getHeight(), 320);
    CmArray trees;
    selector->collectSubViewsOfClass("GTreeView", trees, true);
    ASSERT_EQ(trees.count(), 1) << "the controller makes the view named \"tree\"";
    auto* tree = static_cast<GTreeView*>(trees.at(0));
    EXPECT_EQ(tree->getFrameRect().rect.top, 32);
    EXPECT_EQ(tree->getViewer()->getInformer(), controller->getInformer());
    EXPECT_TRUE(tree->getViewer()->hasOption(GTreeViewerBase::kHideRoot));
    EXPECT_EQ(controller->createView("other", nullptr), nullptr);
}

TEST_F(MenuTreeControllerTest, theSkinsOwnTemplateComesFirst) {
    auto* wizard = new UIWizard;
    const char skin[] = R"(<skin><templates><template name="MenuTreeSelector" size="0,0,300,200">
        <view name="tree" size="0,0,300,200"/></template></templates></skin>)";
    ASSERT_TRUE(wizard->loadSkinText(skin, int32(sizeof skin - 1)));
    UIWizard::setInstance(wizard);
    SharedPtr<UView> selector =
        SharedPtr<UView>::adopt(UPopupMenuTreeController::createSelectorView(controller));
    ASSERT_TRUE(selector);
    EXPECT_EQ(selector->getFrameRect().rect.getWidth(), 300);
    UIWizard::setInstance(nullptr);
}

TEST_F(MenuTreeControllerTest, theValuesFilterExpandAndCollapse) {
    SharedPtr<UView> selector =
        SharedPtr<UView>::adopt(UPopupMenuTreeController::createSelectorView(controller));
    CmArray trees;
    selector->collectSubViewsOfClass("GTreeView", trees, true);
    ASSERT_EQ(trees.count(), 1);
    GTreeViewerBase* viewer = static_cast<GTreeView*>(trees.at(0))->getViewer();
    UMenuTreeInformer* informer = controller->getInformer();

    controller->setValueText(UPopupMenuTreeController::kFilterTag, u"rec");
    EXPECT_EQ(rowTitles(viewer), (std::vector<std::string>{"Record", "Arm", "Inputs", "Playback", "Recall"}));
    controller->setValueNotify(UPopupMenuTreeController::kResetFilterTag, 1);
    String text;
    controller->getValueText(UPopupMenuTreeController::kFilterTag, text);
    EXPECT_TRUE(text.isEmpty());
    EXPECT_EQ(rowTitles(viewer).size(), 9u) << "the reset shows everything again";

    controller->setValueNotify(UPopupMenuTreeController::kCollapseAllTag, 1);
    EXPECT_EQ(rowTitles(viewer), (std::vector<std::string>{"Record", "Playback", "Help"}));
    EXPECT_TRUE(informer->getTree()->getRoot()->isExpanded()) << "the root stays expanded";
    controller->setValueNotify(UPopupMenuTreeController::kExpandAllTag, 1);
    EXPECT_EQ(rowTitles(viewer).size(), 9u);
    EXPECT_FALSE(controller->isValueEnabled(UPopupMenuTreeController::kChooseSelectedTag))
        << "nothing selected yet";
}

TEST_F(MenuTreeControllerTest, thePreferredHeightIsTheFullyExpandedTreeAndTheTemplateAroundIt) {
    SharedPtr<UView> selector =
        SharedPtr<UView>::adopt(UPopupMenuTreeController::createSelectorView(controller));
    const int32 before = controller->getPreferredHeight(selector);
    EXPECT_FALSE(entryOf(*controller->getInformer(), fixture.inputs)->isExpanded())
        << "collapsed again after the measurement";
    // One more leaf deep down adds one row.
    fixture.inputs->addItem(u"Stereo", 9, nullptr)
        ->setFlags(UMenuItem::kItemEnabled | UMenuItem::kItemStatic);
    SharedPtr<UPopupMenuTreeController> second =
        SharedPtr<UPopupMenuTreeController>::adopt(new UPopupMenuTreeController(fixture.menu));
    SharedPtr<UView> other = SharedPtr<UView>::adopt(UPopupMenuTreeController::createSelectorView(second));
    EXPECT_EQ(second->getPreferredHeight(other) - before, GTreeViewerBase::kDefaultRowHeight);
    EXPECT_GT(before, 9 * GTreeViewerBase::kDefaultRowHeight + (320 - 287));
}

TEST(MenuTreePlacement, thePopupFitsBelowIsCutOrOpensAbove) {
    const URect monitor(FRect(0, 0, 1000, 800));
    struct Case {
        const char* what;
        int32 x, y, preferred;
        FRect frame;
    };
    const Case cases[] = {
        {"fits below the point", 100, 100, 300, FRect(100, 100, 330, 400)},
        {"at most half the monitor", 100, 10, 700, FRect(100, 10, 330, 410)},
        {"cut to the room below (at least 30%)", 100, 500, 350, FRect(100, 500, 330, 800)},
        {"above when less than 30% is below", 100, 600, 300, FRect(100, 282, 330, 582)},
        {"moved left to stay inside", 900, 100, 100, FRect(770, 100, 1000, 200)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const URect placed =
            UPopupMenuTreeController::placePopup(monitor, UPoint(c.x, c.y), 230, c.preferred);
        EXPECT_EQ(placed.rect, c.frame);
    }
    // Wider than the monitor: never left of it.
    EXPECT_EQ(UPopupMenuTreeController::placePopup(URect(FRect(50, 0, 200, 800)), UPoint(60, 0), 230, 100)
                  .rect.left,
              50);
}

// --- the modal popup ------------------------------------------------------------------------------

class MenuTreeDispatch : public FakeEventHandler {
public:
    void waitAndDispatch() override {
        ++dispatched;
        // What the platform delivers between events: the idle step with the posted messages.
        if (ui) ui->idle();
        if (onDispatch) onDispatch();
        if (dispatched > 1000) std::abort(); // a loop that never ends
    }
    std::function<void()> onDispatch;
    int dispatched = 0;
    UController* ui = nullptr;
};

class MenuTreePopupTest : public MenuTreeControllerTest {
protected:
    void SetUp() override {
        // Posted closes arrive at the loop's idle steps.
        FMessenger::connectToIdle();
        platform.ui = &ui;
        MenuTreeControllerTest::SetUp();
    }
    // The running selector's viewer and informer.
    GTreeViewerBase* runningViewer() {
        UPopupWindow* popup = UPopupWindow::getRunningPopup();
        if (!popup) return nullptr;
        CmArray trees;
        popup->collectSubViewsOfClass("GTreeView", trees, true);
        return trees.count() ? static_cast<GTreeView*>(trees.at(0))->getViewer() : nullptr;
    }
    // Selects the item in the running selector and presses its choose button.
    void chooseInPopup(UMenuItem* item) {
        GTreeViewerBase* viewer = runningViewer();
        ASSERT_NE(viewer, nullptr);
        auto* informer = static_cast<UMenuTreeInformer*>(viewer->getInformer());
        viewer->selectEntries({informer->getTree()->findEntryByObject(item)}, false, true);
        informer->chooseSelected();
    }

    MenuTreeDispatch platform;
    ScopedTestClock clock;
    UController ui;
    FakePlatformWindowFactory factory;
};

TEST_F(MenuTreePopupTest, theSelectorRunsModallyAndAnswersTheChosenLeafOrNone) {
    struct Case {
        const char* what;
        UMenuItem* chosen; // null: Escape (closed without a choice)
    };
    const Case cases[] = {{"a leaf chosen", fixture.recall}, {"closed without a choice", nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        bool selectedOnOpen = false;
        platform.dispatched = 0;
        platform.onDispatch = [&] {
            GTreeViewerBase* viewer = runningViewer();
            if (!viewer || !UPopupWindow::getRunningPopup()->isWindowOpen()) return;
            auto* informer = static_cast<UMenuTreeInformer*>(viewer->getInformer());
            if (platform.dispatched == 1)
                selectedOnOpen = viewer->isSelected(informer->getTree()->findEntryByObject(fixture.help));
            if (c.chosen)
                chooseInPopup(c.chosen);
            else
                UPopupWindow::getRunningPopup()->close();
            if (UPopupWindow* popup = UPopupWindow::getRunningPopup())
                if (popup->isWindowOpen() && platform.dispatched > 3) popup->close();
        };
        EXPECT_EQ(runMenuTreeSelector(fixture.menu, nullptr, nullptr, UPoint(100, 100)), c.chosen);
        EXPECT_TRUE(selectedOnOpen) << "prepareOpen ran before the loop";
        EXPECT_LE(platform.dispatched, 3) << "the choice itself closes the popup";
        EXPECT_EQ(UPopupWindow::getRunningPopup(), nullptr);
    }
}

TEST_F(MenuTreePopupTest, anOptionMenuAskingForATreeTakesTheChosenItemAsItsValue) {
    struct Case {
        const char* what;
        bool tagMode;
        UMenuItem* chosen;
        int32 expected;
    };
    const Case cases[] = {
        {"tag mode: the item's tag", true, fixture.recall, 5},
        // Leaves numbered depth first: Arm 0, Mono 1, Dual 2, Loop 3, Recall 4.
        {"index mode: the leaf index", false, fixture.recall, 4},
        {"nothing chosen: the value stays", false, nullptr, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto* value = new UMenuValue(fixture.menu, c.tagMode ? UMenuValue::kTagMode : 0);
        value->setValue(c.tagMode ? 1 : 0);
        auto* control =
            new UOptionMenu(URect(FRect(0, 0, 120, 20)), UOptionMenu::kTreePopup, value, nullptr, 0);
        value->release();
        platform.dispatched = 0;
        platform.onDispatch = [&] {
            if (!runningViewer() || !UPopupWindow::getRunningPopup()->isWindowOpen()) return;
            if (c.chosen)
                chooseInPopup(c.chosen);
            else
                UPopupWindow::getRunningPopup()->close();
            if (UPopupWindow* popup = UPopupWindow::getRunningPopup())
                if (popup->isWindowOpen() && platform.dispatched > 3) popup->close();
        };
        EXPECT_TRUE(control->onMouseDown(UPoint(2, 2)));
        EXPECT_EQ(control->getValue()->getValue(), c.chosen ? c.expected : (c.tagMode ? 1 : 0));
        control->release();
    }
}

TEST_F(MenuTreePopupTest, returnOnAFocusedLeafChoosesItWhileReturnOnASubMenuOnlyOpensOrClosesIt) {
    struct Case {
        const char* what;
        UMenuItem* focused;
        bool closes; // the popup ends on the key
        int32 value; // the option menu's value afterwards (tag mode, starting at 1)
    };
    const Case cases[] = {
        {"a leaf is chosen", fixture.recall, true, 5},
        {"a sub-menu is not chosen", fixture.record, false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto* value = new UMenuValue(fixture.menu, UMenuValue::kTagMode);
        value->setValue(1);
        auto* control =
            new UOptionMenu(URect(FRect(0, 0, 120, 20)), UOptionMenu::kTreePopup, value, nullptr, 0);
        value->release();
        bool keyed = false;
        bool openAfterKey = false;
        platform.dispatched = 0;
        platform.onDispatch = [&] {
            GTreeViewerBase* viewer = runningViewer();
            UPopupWindow* popup = UPopupWindow::getRunningPopup();
            if (!viewer || !popup->isWindowOpen()) return;
            if (!keyed) {
                auto* informer = static_cast<UMenuTreeInformer*>(viewer->getInformer());
                viewer->setFocusEntry(informer->getTree()->findEntryByObject(c.focused), false, false, false);
                EXPECT_TRUE(viewer->onKeyDown(UKeyCode(0, UKeyCode::kReturn, 0)));
                keyed = true;
                return;
            }
            // The dispatch after the key: a choice has closed the popup through its posted close.
            openAfterKey = true;
            popup->close();
        };
        EXPECT_TRUE(control->onMouseDown(UPoint(2, 2)));
        EXPECT_TRUE(keyed);
        EXPECT_EQ(openAfterKey, !c.closes);
        EXPECT_EQ(control->getValue()->getValue(), c.value);
        control->release();
    }
}

TEST_F(MenuTreePopupTest, theMenuPopupInterfaceScrollsTheFocusByRows) {
    auto* value = new UMenuValue(fixture.menu, UMenuValue::kTagMode);
    auto* host = new UOptionMenu(URect(FRect(0, 0, 120, 20)), UOptionMenu::kTreePopup, value, nullptr, 0);
    value->release();
    SharedPtr<UMenuTreePopupupSelector> selector =
        SharedPtr<UMenuTreePopupupSelector>::adopt(new UMenuTreePopupupSelector(host, fixture.menu, -1));
    std::vector<std::string> focused;
    platform.onDispatch = [&] {
        GTreeViewerBase* viewer = runningViewer();
        if (!viewer || !UPopupWindow::getRunningPopup()->isWindowOpen()) return;
        auto* informer = static_cast<UMenuTreeInformer*>(viewer->getInformer());
        const auto title = [&] {
            GTreeEntry* focus = viewer->getFocusEntry();
            const char16* text = focus ? informer->getTitle(focus->getObject()) : nullptr;
            return text ? std::string(String(text).text8()) : std::string();
        };
        // The small menu opens expanded: Record, Arm, Inputs, Mono, Dual, Playback, ...
        viewer->setFocusEntry(informer->getTree()->findEntryByObject(fixture.record), false, false, false);
        EXPECT_EQ(selector->scroll(3), kResultOk);
        focused.push_back(title());
        EXPECT_EQ(selector->scroll(-2), kResultOk);
        focused.push_back(title());
        // A count beyond the rows ends at the first or the last row (and at once).
        EXPECT_EQ(selector->scroll(INT32_MAX), kResultOk);
        focused.push_back(title());
        EXPECT_EQ(selector->scroll(INT32_MIN), kResultOk);
        focused.push_back(title());
        selector->close(false);
    };
    EXPECT_EQ(selector->popup(), kResultOk);
    EXPECT_EQ(focused, (std::vector<std::string>{"Mono", "Arm", "Help", "Record"}));
    host->release();
}

// Remembers how the popup ended.
class EndListener : public FObject, public IMenuPopupListener {
public:
    FOBJECT_TYPE(EndListener, FObject)
    tresult queryInterface(const TUID& iid, void** obj) override { return FObject::queryInterface(iid, obj); }
    uint32 addRef() override { return FObject::addRef(); }
    uint32 release() override { return FObject::release(); }
    void menuPopupEnded(UMenuItem* item, bool accepted) override { ended.push_back({item, accepted}); }
    std::vector<std::pair<UMenuItem*, bool>> ended;
};

TEST_F(MenuTreePopupTest, theMenuPopupInterfaceRunsTheSelectorForItsHost) {
    struct Case {
        const char* what;
        bool accept;
        int32 value; // the host's value afterwards (tag mode, starting at 1)
        bool told;   // the listener's accepted
    };
    const Case cases[] = {
        {"closing with accept takes the focused leaf", true, 5, true},
        {"closing without accept leaves the value", false, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto* value = new UMenuValue(fixture.menu, UMenuValue::kTagMode);
        value->setValue(1);
        auto* host = new UOptionMenu(URect(FRect(0, 0, 120, 20)), UOptionMenu::kTreePopup, value, nullptr, 0);
        value->release();
        SharedPtr<UMenuTreePopupupSelector> selector =
            SharedPtr<UMenuTreePopupupSelector>::adopt(new UMenuTreePopupupSelector(host, fixture.menu, -1));
        SharedPtr<EndListener> listener = SharedPtr<EndListener>::adopt(new EndListener);
        EXPECT_EQ(selector->setListener(listener), kResultOk);
        EXPECT_EQ(selector->scroll(1), kResultFalse) << "not running";
        std::vector<tresult> answers;
        platform.onDispatch = [&] {
            GTreeViewerBase* viewer = runningViewer();
            if (!viewer || !UPopupWindow::getRunningPopup()->isWindowOpen()) return;
            auto* informer = static_cast<UMenuTreeInformer*>(viewer->getInformer());
            answers.push_back(selector->popup());
            answers.push_back(selector->scroll(0));
            viewer->setFocusEntry(informer->getTree()->findEntryByObject(fixture.record), false, false,
                                  false);
            answers.push_back(selector->focusHasSubItems());
            viewer->setFocusEntry(informer->getTree()->findEntryByObject(fixture.recall), false, false,
                                  false);
            answers.push_back(selector->focusHasSubItems());
            answers.push_back(selector->close(c.accept));
        };
        EXPECT_EQ(selector->popup(), kResultOk);
        EXPECT_EQ(answers,
                  (std::vector<tresult>{kResultFalse, kInvalidArgument, kResultOk, kResultFalse, kResultOk}))
            << "running already; 0 rows; a sub-menu; a leaf; closed";
        EXPECT_FALSE(selector->isRunning());
        EXPECT_EQ(host->getValue()->getValue(), c.value);
        ASSERT_EQ(listener->ended.size(), 1u) << "told once";
        EXPECT_EQ(listener->ended[0].second, c.told);
        host->release();
    }
}

// The keys reach the selector's tree through the popup's focus view, as the platform delivers them.
bool pressInPopup(uint8 virtualKey) {
    UPopupWindow* popup = UPopupWindow::getRunningPopup();
    UView* focus = popup ? popup->getFocusView() : nullptr;
    return focus && focus->onKeyDown(UKeyCode(0, virtualKey, 0));
}

TEST_F(MenuTreePopupTest, returnOnALeafChoosesItAndOnASubMenuOpensOrClosesIt) {
    struct Case {
        const char* what;
        std::function<UMenuItem*()> focused;
        UMenuItem* answer;   // what the run answers
        bool closes;         // Return itself ends the popup (through the posted close)
        bool recordExpanded; // the "Record" sub-menu afterwards
    };
    const Case cases[] = {
        {"a leaf is chosen and closes the popup", [&] { return fixture.recall; }, fixture.recall, true, true},
        {"a nested leaf", [&] { return fixture.inputs->getItem(1); }, fixture.inputs->getItem(1), true, true},
        {"a sub-menu is collapsed, nothing chosen", [&] { return static_cast<UMenuItem*>(fixture.record); },
         nullptr, false, false},
    };
    constexpr int kGivenUpAfter = 5;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        bool pressed = false;
        bool expandedAfter = true;
        platform.dispatched = 0;
        platform.onDispatch = [&] {
            GTreeViewerBase* viewer = runningViewer();
            UPopupWindow* popup = UPopupWindow::getRunningPopup();
            if (!viewer || !popup->isWindowOpen()) return;
            if (!pressed) {
                auto* shown = static_cast<UMenuTreeInformer*>(viewer->getInformer());
                ASSERT_EQ(popup->getFocusView(), viewer);
                viewer->setFocusEntry(shown->getTree()->findEntryByObject(c.focused()), false, false, false);
                pressed = true;
                EXPECT_TRUE(pressInPopup(UKeyCode::kReturn));
                expandedAfter = shown->getTree()->findEntryByObject(fixture.record)->isExpanded();
                return;
            }
            // What stays open is closed without a choice.
            if (platform.dispatched >= kGivenUpAfter) popup->close();
        };
        EXPECT_EQ(runMenuTreeSelector(fixture.menu, nullptr, nullptr, UPoint(100, 100)), c.answer);
        EXPECT_TRUE(pressed);
        EXPECT_EQ(platform.dispatched < kGivenUpAfter, c.closes);
        EXPECT_EQ(expandedAfter, c.recordExpanded);
        EXPECT_EQ(UPopupWindow::getRunningPopup(), nullptr);
    }
}

TEST_F(MenuTreePopupTest, anOptionMenuTakesTheLeafChosenByReturn) {
    auto* value = new UMenuValue(fixture.menu, UMenuValue::kTagMode);
    value->setValue(1);
    auto* control = new UOptionMenu(URect(FRect(0, 0, 120, 20)), UOptionMenu::kTreePopup, value, nullptr, 0);
    value->release();
    platform.dispatched = 0;
    platform.onDispatch = [&] {
        GTreeViewerBase* viewer = runningViewer();
        UPopupWindow* popup = UPopupWindow::getRunningPopup();
        if (!viewer || !popup->isWindowOpen()) return;
        if (platform.dispatched > 5) {
            popup->close();
            return;
        }
        auto* shown = static_cast<UMenuTreeInformer*>(viewer->getInformer());
        viewer->setFocusEntry(shown->getTree()->findEntryByObject(fixture.inputs->getItem(0)), false, false,
                              false);
        EXPECT_TRUE(pressInPopup(UKeyCode::kReturn));
    };
    EXPECT_TRUE(control->onMouseDown(UPoint(2, 2)));
    EXPECT_EQ(control->getValue()->getValue(), 2) << "Mono's tag";
    EXPECT_LE(platform.dispatched, 3) << "Return closed the popup";
    control->release();
}

TEST_F(MenuTreePopupTest, scrollMovesTheSelectorsFocusByRowsWithinTheTree) {
    // Rows with every sub-menu open (three of them): Record 0, Arm 1, Inputs 2, Mono 3, Dual 4,
    // Playback 5, Loop 6, Recall 7, Help 8; the checked Help is focused on opening.
    struct Step {
        int32 n;
        tresult answer;
        const char* focused;
    };
    const Step steps[] = {
        {-2, kResultOk, "Loop"},       {1, kResultOk, "Recall"},   {5, kResultOk, "Help"}, // stops at the end
        {0, kInvalidArgument, "Help"}, {-20, kResultOk, "Record"},                         // stops at the top
        {3, kResultOk, "Mono"},
    };
    auto* value = new UMenuValue(fixture.menu, UMenuValue::kTagMode);
    value->setValue(7);
    auto* host = new UOptionMenu(URect(FRect(0, 0, 120, 20)), UOptionMenu::kTreePopup, value, nullptr, 0);
    value->release();
    SharedPtr<UMenuTreePopupupSelector> selector =
        SharedPtr<UMenuTreePopupupSelector>::adopt(new UMenuTreePopupupSelector(host, fixture.menu, -1));
    std::vector<std::string> seen;
    std::vector<tresult> answers;
    std::string focusedOnOpen;
    platform.dispatched = 0;
    auto focusTitle = [&](GTreeViewerBase* viewer) {
        GTreeEntry* focus = viewer->getFocusEntry();
        const char16* title = focus ? viewer->getInformer()->getTitle(focus->getObject()) : nullptr;
        return title ? String(title).text8() : std::string();
    };
    platform.onDispatch = [&] {
        GTreeViewerBase* viewer = runningViewer();
        if (!viewer || !UPopupWindow::getRunningPopup()->isWindowOpen()) return;
        focusedOnOpen = focusTitle(viewer);
        for (const Step& step : steps) {
            answers.push_back(selector->scroll(step.n));
            seen.push_back(focusTitle(viewer));
        }
        selector->close(true);
    };
    EXPECT_EQ(selector->popup(), kResultOk);
    EXPECT_EQ(focusedOnOpen, "Help");
    ASSERT_EQ(seen.size(), std::size(steps));
    for (size_t i = 0; i < seen.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(answers[i], steps[i].answer);
        EXPECT_EQ(seen[i], steps[i].focused);
    }
    EXPECT_EQ(host->getValue()->getValue(), 2) << "closing with accept takes the focused leaf, Mono";
    host->release();
}

} // namespace
