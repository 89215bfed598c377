// A popup list over a matrix view on a real X server: the pointer moved by xdotool highlights the
// row under it while the popup's own loop runs, and Return chooses the highlighted row and closes
// the popup. The popup is kept as popuplist.png in <build>/test-artefacts/ui.
#include "tests/win/x11/skinwindow.h"

#include "tests/support/ui/loopstep.h"

#include "sequencer/ui/controls/lists/umatrixdef.h"
#include "sequencer/ui/controls/lists/umatrixview.h"
#include "sequencer/ui/trees/window/upopuplisttracker.h"
#include "sequencer/ui/values/columns/ucolumnlist.h"
#include "sequencer/win/plat/eventloop.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

constexpr int32 kScreenListRowHeight = 16;

// The rows' titles.
class ScreenListDef : public UMatrixDef {
public:
    bool getCellText(int32, int32 row, String& out) override {
        out = String(u"Row ") + String(std::to_string(row).c_str());
        return true;
    }
};

class PopupListOnScreen : public seamtest::SkinWindowTest {
protected:
    void SetUp() override {
        seamtest::SkinWindowTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        auto* columns = new UColumnList(0);
        columns->addColumn(160, u"Name", 160, UColumnList::kUntranslated);
        matrix = new UMatrixView(URect(FRect(0, 0, 160, 8 * kScreenListRowHeight)),
                                 UMatrixView::kMatrixSelect, new ScreenListDef, columns);
        matrix->setRowHeight(kScreenListRowHeight);
        matrix->setRowCount(30);
    }
    void TearDown() override {
        if (matrix) matrix->release();
        loopStep.disarm();
        seamtest::SkinWindowTest::TearDown();
    }
    // The step runs once from inside the popup list's loop.
    void whenPopupList(std::function<void()> run) {
        loopStep.arm(
            [] {
                auto* popup = UPopupListTracker::getRunning();
                return popup && popup->isWindowOpen();
            },
            [this, run = std::move(run)] {
                settle(150);
                run();
            });
    }
    // The centre of a row of the running popup on the screen.
    static plat::Point rowOnScreen(int32 row) {
        const FRect frame = UPopupListTracker::getRunning()->getFrameRect().rect;
        return plat::Point{frame.left + 40,
                           frame.top + row * kScreenListRowHeight + kScreenListRowHeight / 2};
    }

    UMatrixView* matrix = nullptr;
    seamtest::LoopStep loopStep;
};

TEST_F(PopupListOnScreen, thePointerHighlightsTheRowUnderItAndReturnChoosesIt) {
    UMatrixPopupList tracker(matrix, nullptr);
    std::vector<int32> highlighted;
    whenPopupList([&] {
        ASSERT_TRUE(moveTo(rowOnScreen(2)));
        pump([&] { return matrix->getFirstSelectedRow() == 2; }, 1000);
        highlighted.push_back(matrix->getFirstSelectedRow());
        ASSERT_TRUE(moveTo(rowOnScreen(5)));
        pump([&] { return matrix->getFirstSelectedRow() == 5; }, 1000);
        highlighted.push_back(matrix->getFirstSelectedRow());
        highlighted.push_back(matrix->countSelectedRows());
        screenshot("popuplist", UPopupListTracker::getRunning());
        pressKey("Return");
        // A popup the key did not close ends the test's loop.
        if (UPopupListWindow* popup = UPopupListTracker::getRunning())
            if (!pump([&] { return !popup->isWindowOpen(); }, 1000)) popup->close();
    });
    int32 row = -1, column = -1;
    EXPECT_TRUE(tracker.run(UPoint(300, 200), row, column, 0));
    EXPECT_EQ(highlighted, (std::vector<int32>{2, 5, 1}));
    EXPECT_EQ(row, 5);
}

} // namespace
