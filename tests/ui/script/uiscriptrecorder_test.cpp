// The UI-scripting recorder sees the presses, releases and moves a window hands to its views, and
// only while it is enabled.
#include "sequencer/ui/script/uiscriptrecorder.h"
#include "sequencer/ui/window/windows/uwindow.h"
#include "tests/support/ui/uwindowfixture.h"

#include <gtest/gtest.h>

namespace {

// The recorder is one instance shared by the whole process, so TearDown must leave it disabled and
// empty. Otherwise records from one test would show up in the next, which expects to start with
// none.
class ScriptRecorderTest : public WindowTest {
protected:
    void TearDown() override {
        recorder.setEnabled(false);
        recorder.clear();
        WindowTest::TearDown();
    }
    // Move, press and release at three points.
    void useMouse(UWindow* window) {
        // Each of the three points differs from the others in both coordinates, so a record
        // holding the point of another event is caught.
        window->handleMouseEvent(UWindow::kMouseMove, UPoint(10, 20), 0, 0);
        window->handleMouseEvent(UWindow::kMouseDown, UPoint(11, 21), 1, 0);
        window->handleMouseEvent(UWindow::kMouseUp, UPoint(12, 22), 0, 0);
    }
    UIScriptRecorder& recorder = UIScriptRecorder::instance();
};

TEST_F(ScriptRecorderTest, theMouseIsRecordedOnlyWhileTheRecorderIsEnabled) {
    EXPECT_FALSE(recorder.isEnabled()) << "the program never enables it";
    JournalWindow* window = openWindow("w");
    // The view covers 0 to 100 both ways, so all three mouse points fall inside it and the window
    // has a view to hand them to.
    window->addSubView(new UView(URect(FRect(0, 0, 100, 100)), u"inside"));
    useMouse(window);
    EXPECT_TRUE(recorder.getRecords().empty());

    recorder.setEnabled(true);
    useMouse(window);
    struct Expected {
        int32 kind;
        UPoint point;
    };
    // The release also tracks the hover at its point: one more move.
    const Expected expected[] = {{UIScriptRecorder::kMouseMove, UPoint(10, 20)},
                                 {UIScriptRecorder::kMouseDown, UPoint(11, 21)},
                                 {UIScriptRecorder::kMouseUp, UPoint(12, 22)},
                                 {UIScriptRecorder::kMouseMove, UPoint(12, 22)}};
    const auto& records = recorder.getRecords();
    // The loop below indexes expected by the record's position, so a differing count has to stop
    // the test here.
    ASSERT_EQ(records.size(), std::size(expected));
    for (size_t i = 0; i < records.size(); ++i) {
        EXPECT_EQ(records[i].kind, expected[i].kind) << i;
        EXPECT_EQ(records[i].window, window) << i;
        EXPECT_EQ(records[i].point.x, expected[i].point.x) << i;
        EXPECT_EQ(records[i].point.y, expected[i].point.y) << i;
    }

    recorder.setEnabled(false);
    // The earlier records are kept when recording stops, so the count stays at 4 rather than going
    // back to 0.
    useMouse(window);
    EXPECT_EQ(recorder.getRecords().size(), std::size(expected)) << "disabled again: nothing more";
    window->close();
}

} // namespace
