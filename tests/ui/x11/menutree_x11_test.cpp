// The menu tree selector on a real X server: typed into its search field, "rec" leaves the
// matching items and their parents in the tree as the keys arrive; Escape closes it without a
// choice. The selector is kept as menutree.png in <build>/test-artefacts/ui.
#include "tests/win/x11/skinwindow.h"

#include "tests/support/ui/loopstep.h"

#include "sequencer/foundation/containers/cmarray.h"
#include "sequencer/ui/trees/gtreeentry.h"
#include "sequencer/ui/trees/gtreeiterator.h"
#include "sequencer/ui/trees/window/gtreeview.h"
#include "sequencer/ui/trees/window/gtreeviewer.h"
#include "sequencer/ui/trees/window/umenutreeinformer.h"
#include "sequencer/ui/trees/window/upopupmenutreecontroller.h"
#include "sequencer/ui/values/menus/umenu.h"
#include "sequencer/ui/window/popups/upopupwindow.h"
#include "sequencer/win/plat/eventloop.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Works the modal menu tree selector from the inside over a small nested menu. runMenuTreeSelector
// holds the test until its popup closes, so the step has to be armed through whenSelector
// beforehand and then fires from the selector's own loop. The step counts the tree's rows, types a
// search, counts again and leaves with Escape. The counts are compared once the selector has
// returned.
class MenuTreeOnScreen : public seamtest::SkinWindowTest {
protected:
    // Disarmed before the base teardown, because an armed step holds this and calls settle, which
    // needs the test still set up.
    void TearDown() override {
        loopStep.disarm();
        seamtest::SkinWindowTest::TearDown();
    }
    // The step runs once from inside the selector's loop.
    void whenSelector(std::function<void()> run) {
        loopStep.arm(
            [] {
                auto* popup = UPopupWindow::getRunningPopup();
                return popup && popup->isWindowOpen();
            },
            [this, run = std::move(run)] {
                settle(150);
                run();
            });
    }
    // Looks the tree up by class name in the running popup; null when no popup runs or it holds no
    // tree.
    static GTreeViewerBase* runningViewer() {
        UPopupWindow* popup = UPopupWindow::getRunningPopup();
        if (!popup) return nullptr;
        CmArray trees;
        popup->collectSubViewsOfClass("GTreeView", trees, true);
        return trees.count() ? static_cast<GTreeView*>(trees.at(0))->getViewer() : nullptr;
    }
    static int32 rowCount(GTreeViewerBase* viewer) {
        int32 rows = 0;
        for (GTreeIterator it = viewer->newRowIterator(); !it.done(); it.next()) ++rows;
        return rows;
    }

    seamtest::LoopStep loopStep;
};

// Fully open this makes nine rows: Record, Arm, Inputs, Mono, Dual, Playback, Loop, Recall and
// Help. The caller releases the returned menu only, not its sub-menus.
UMenu* screenMenu() {
    auto* menu = new UMenu(u"Main");
    auto* record = new UMenu(u"Record");
    record->addItem(u"Arm", 1, nullptr);
    auto* inputs = new UMenu(u"Inputs");
    inputs->addItem(u"Mono", 2, nullptr);
    inputs->addItem(u"Dual", 3, nullptr);
    record->insertItem(inputs);
    menu->insertItem(record);
    auto* playback = new UMenu(u"Playback");
    playback->addItem(u"Loop", 4, nullptr);
    playback->addItem(u"Recall", 5, nullptr);
    menu->insertItem(playback);
    menu->addItem(u"Help", 7, nullptr);
    // Runs after all the inserts, so the entries of the sub-menus get the flags as well as the
    // plain items.
    for (UMenu* level : {menu, record, inputs, playback})
        for (int32 i = 0; i < level->countItems(); ++i) {
            UMenuItem* item = level->getItem(i);
            item->setFlags(item->getFlags() | UMenuItem::kItemEnabled | UMenuItem::kItemStatic);
        }
    return menu;
}

TEST_F(MenuTreeOnScreen, typingIntoTheSearchFieldFiltersTheTreeAndEscapeChoosesNothing) {
    UMenu* menu = screenMenu();
    std::vector<int32> rows;
    whenSelector([&] {
        GTreeViewerBase* viewer = runningViewer();
        ASSERT_NE(viewer, nullptr);
        rows.push_back(rowCount(viewer));
        // The search field sits left of the tree's top, 8 pixels down.
        const FRect frame = UPopupWindow::getRunningPopup()->getFrameRect().rect;
        ASSERT_TRUE(clickAt(plat::Point{frame.left + 100, frame.top + 16}));
        settle(100);
        for (const char* key : {"r", "e", "c"}) ASSERT_TRUE(pressKey(key));
        // A timeout is not asserted here; the count pushed next then shows the actual number in
        // the final comparison.
        pump([&] { return rowCount(viewer) == 5; }, 1500);
        rows.push_back(rowCount(viewer));
        screenshot("menutree", UPopupWindow::getRunningPopup());
        pressKey("Escape");
        // Without this fallback a popup that ignored Escape would keep runMenuTreeSelector from
        // returning.
        if (UPopupWindow* popup = UPopupWindow::getRunningPopup())
            if (!pump([&] { return !popup->isWindowOpen(); }, 1000)) popup->close();
    });
    EXPECT_EQ(runMenuTreeSelector(menu, nullptr, nullptr, UPoint(300, 200)), nullptr);
    EXPECT_EQ(rows, (std::vector<int32>{9, 5})) << "all nine rows (three sub-menus open), then the search's";
    menu->release();
}

} // namespace
