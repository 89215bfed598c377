// The cross-hair: which lines it draws by the settings ("Show Cursor V", "Show Cursor H", off when
// absent) and its options, a move while shown, and the viewer that shows it: only the outermost
// viewer of a nesting, following its tool on enter, move and leave.
#include "sequencer/ui/standard/crosshaircursor.h"

#include "sequencer/foundation/settings/fdefaultpool.h"
#include "sequencer/ui/tools/window/gtool.h"
#include "sequencer/ui/tools/window/gviewer.h"
#include "sequencer/ui/window/controller/ucontroller.h"
#include "tests/support/ui/fakeeventhandler.h"
#include "tests/ui/views/viewfixture.h"

#include <gtest/gtest.h>

namespace {

// Sets the two switches for a test and takes them away afterwards (-1: absent).
class CrossHairSettings {
public:
    // A negative argument leaves its setting absent, while 0 stores an explicit off. The section
    // is emptied first so that values left by earlier code cannot decide a case.
    CrossHairSettings(int32 vertical, int32 horizontal) {
        FDefaultPool* pool = FDefaultPool::instance();
        pool->removeDefaults(CrossHairCursor::kSettingsSection);
        if (vertical >= 0)
            pool->setInt(CrossHairCursor::kSettingsSection, CrossHairCursor::kShowVertical, vertical);
        if (horizontal >= 0)
            pool->setInt(CrossHairCursor::kSettingsSection, CrossHairCursor::kShowHorizontal, horizontal);
    }
    // The whole section goes, so values it held before the test are not put back.
    ~CrossHairSettings() { FDefaultPool::instance()->removeDefaults(CrossHairCursor::kSettingsSection); }
};

TEST(CrossHairCursorTest, theSettingsAndTheOptionsChooseTheLines) {
    struct Case {
        const char* what;
        int32 vertical;
        int32 horizontal;
        int32 options;
        bool enabled;
        bool drawsVertical;
        bool drawsHorizontal;
    };
    // The options can only take lines away, and isEnabled looks at the settings alone. With
    // horizontal on but not asked for, the feature counts as enabled although nothing is drawn.
    const Case cases[] = {
        {"absent settings show nothing", -1, -1, 0, false, false, false},
        {"both off", 0, 0, 0, false, false, false},
        {"vertical only", 1, 0, 0, true, true, false},
        {"both on", 1, 1, 0, true, true, true},
        {"both on, no horizontal line asked", 1, 1, CrossHairCursor::kNoHorizontalLine, true, true, false},
        {"horizontal on, no horizontal line asked", 0, 1, CrossHairCursor::kNoHorizontalLine, true, false,
         false},
        {"both on, neither line asked", 1, 1,
         CrossHairCursor::kNoHorizontalLine | CrossHairCursor::kNoVerticalLine, true, false, false},
    };
    for (const Case& c : cases) {
        // Declared inside the loop, the settings are removed at the end of each pass, before the
        // next row sets its own.
        CrossHairSettings settings(c.vertical, c.horizontal);
        EXPECT_EQ(CrossHairCursor::isEnabled(), c.enabled) << c.what;
        // The view comes before the cursor that points to it, so the cursor is destroyed first.
        UView view(URect(FRect(0, 0, 100, 100)), nullptr);
        CrossHairCursor cursor(&view, c.options);
        EXPECT_EQ(cursor.drawsVerticalLine(), c.drawsVertical) << c.what;
        EXPECT_EQ(cursor.drawsHorizontalLine(), c.drawsHorizontal) << c.what;
        // One drawable line is enough for show to succeed; with none it returns false.
        EXPECT_EQ(cursor.show(), c.drawsVertical || c.drawsHorizontal) << c.what;
        // The point must be kept even in the rows where show has just failed.
        cursor.moveTo(UPoint(30, 40));
        EXPECT_EQ(cursor.getPoint().x, 30) << c.what;
        cursor.hide();
        EXPECT_FALSE(cursor.isShown()) << c.what;
    }
}

class CrossHairTool : public GTool {
public:
    CrossHairTool() { setCrossHair(true); }
    const char16* getTitle() override { return u"Cross"; }
    const char8* getCommandName() override { return "Cross"; }
};

class ViewerCrossHairTest : public ViewTreeTest {
protected:
    void SetUp() override {
        ViewTreeTest::SetUp();
        // Two nested viewers: the inner one sits inside the outer, and the tool goes to the outer
        // alone.
        outer = new GViewer(URect(FRect(0, 0, 200, 200)));
        inner = new GViewer(URect(FRect(20, 20, 120, 120)));
        ASSERT_TRUE(outer->addSubView(inner));
        ASSERT_TRUE(window->addSubView(outer));
        // The test keeps its own reference to the tool and gives it back in TearDown.
        tool = new CrossHairTool;
        outer->setTool(tool);
    }
    void TearDown() override {
        // The views go first because the outer viewer still refers to the tool, which is released
        // next.
        window->removeAllSubViews();
        tool->release();
        ViewTreeTest::TearDown();
    }

    UController ui;
    FakeEventHandler events;
    // As a member this is set before SetUp runs, so both lines are already switched on when the
    // viewers are made.
    CrossHairSettings settings{1, 1};
    GViewer* outer = nullptr;
    GViewer* inner = nullptr;
    CrossHairTool* tool = nullptr;
};

TEST_F(ViewerCrossHairTest, onlyTheOutermostViewerShowsItAndItFollowsThePointer) {
    // Being nested is the sole reason for the refusal: inner must neither take the hover nor
    // create a cross-hair when asked directly.
    EXPECT_FALSE(inner->onMouseEnter(UPoint(5, 5))) << "hover is the outer viewer's";
    EXPECT_FALSE(inner->showCrossHair(UPoint(5, 5), nullptr, false, true, false));
    EXPECT_EQ(inner->getCrossHair(), nullptr);

    EXPECT_TRUE(outer->onMouseEnter(UPoint(10, 20)));
    ASSERT_NE(outer->getCrossHair(), nullptr);
    EXPECT_TRUE(outer->getCrossHair()->isShown());
    // The move goes away from the entry point 10, 20, so a position left over from entering would
    // be noticed.
    outer->onMouseMove(UPoint(60, 70));
    UPoint at;
    EXPECT_TRUE(outer->getCrossHairPosition(at));
    EXPECT_EQ(at.x, 60);
    EXPECT_EQ(at.y, 70);
    // Leaving drops the cross-hair object and does not merely hide it, so afterwards there is no
    // position to report either.
    EXPECT_TRUE(outer->onMouseExit(UPoint(60, 70)));
    EXPECT_EQ(outer->getCrossHair(), nullptr);
    EXPECT_FALSE(outer->getCrossHairPosition(at));
}

TEST_F(ViewerCrossHairTest, theToolsLinesAndSwitchChooseWhatShows) {
    // Both settings are on in this fixture, so the missing horizontal line can come only from the
    // tool.
    tool->setShowsHorizontalLine(false);
    outer->onMouseEnter(UPoint(10, 20));
    ASSERT_NE(outer->getCrossHair(), nullptr);
    EXPECT_TRUE(outer->getCrossHair()->drawsVerticalLine());
    EXPECT_FALSE(outer->getCrossHair()->drawsHorizontalLine()) << "the mirrored form: its vertical line only";
    tool->setCrossHair(false);
    // The viewer is told to look at the tool again after each switch; the update removes the
    // cross-hair or makes a new one at the given point.
    outer->updateCrossHair(UPoint(30, 30));
    EXPECT_EQ(outer->getCrossHair(), nullptr) << "a tool without cross-hair hides it";
    tool->setCrossHair(true);
    outer->updateCrossHair(UPoint(30, 30));
    EXPECT_NE(outer->getCrossHair(), nullptr);
    auto* next = new CrossHairTool;
    outer->setTool(next);
    EXPECT_EQ(outer->getCrossHair(), nullptr) << "a tool change drops the old tool's cross-hair";
    // The viewer still has this tool here, so the release relies on the viewer's own reference to
    // it. TearDown releases only the first tool.
    next->release();
}

} // namespace
