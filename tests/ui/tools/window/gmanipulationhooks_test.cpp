// The two hooks of a manipulation over a viewer in a headless window: the draw-feedback hook
// erases what it drew before each redraw and at the end (the window hears the invalidations),
// a label's box lies beside the point; the cross-hair hook shows, moves and hides the viewer's
// cross-hair (in the enclosing viewer when there is one) and leaves one it did not make.
#include "sequencer/ui/tools/window/gmanipulationhooks.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/strings/fstring.h"
#include "sequencer/ui/graphics/colors/uscheme.h"
#include "sequencer/ui/graphics/drawing/udrawport.h"
#include "sequencer/ui/graphics/graphics.h"
#include "sequencer/ui/tools/window/gviewer.h"
#include "sequencer/ui/tools/window/uoverlaydrawing.h"
#include "sequencer/ui/window/windows/uoverlaywindow.h"
#include "tests/support/ui/uwindowfixture.h"
#include "tests/ui/window/diboverlay.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Answers the next of its rects (an empty one: nothing drawn) and counts its calls.
class ScriptedDrawer : public FeedbackDrawer {
public:
    // The rect is written even when the answer is false. Calls beyond the script get an empty
    // rect, so a drawer with too few rects goes on answering that nothing was drawn.
    bool draw(UView*, const UPoint&, UDrawPort&, URect& out) override {
        const FRect next = calls < int32(rects.size()) ? rects[size_t(calls)] : FRect();
        ++calls;
        out.rect = next;
        return !next.isEmpty();
    }
    std::vector<FRect> rects;
    int32 calls = 0;
};

class LabelDrawer : public TextFeedbackDrawer {
public:
    // A fixed text makes the label's size depend on the font alone.
    bool getText(UView*, const UPoint&, String& text) override {
        text = String(u"12:00");
        return true;
    }
};

class HookTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        window = new JournalWindow("window", UWindow::kFloating, FRect(100, 100, 500, 400));
        ASSERT_TRUE(window->open());
        // The viewer lies at the window's origin, so viewer and window coordinates agree and the
        // window's invalidated rects can be compared with the drawer's rects directly.
        viewer = new GViewer(URect(FRect(0, 0, 300, 200)));
        window->addSubView(viewer);
    }
    void TearDown() override {
        window->close();
        // The factory is set through a static call, so it is taken back once the window is closed.
        Graphics::setFactory(nullptr);
        WindowTest::TearDown();
    }
    // Returned by reference so that a test can clear the list between passes. The cast is
    // unchecked and relies on the fixture's platform window being a FakePlatformWindow.
    std::vector<FRect>& invalidated() {
        return static_cast<FakePlatformWindow*>(window->getPlatformWindow())->invalidated;
    }

    JournalWindow* window = nullptr;
    GViewer* viewer = nullptr;
};

TEST_F(HookTest, theFeedbackDrawnIsErasedBeforeEachRedrawAndAtTheEnd) {
    // The hook takes the drawer over. The test keeps the pointer to read the call count and must
    // not use it after the manipulator is gone.
    auto* drawer = new ScriptedDrawer;
    drawer->rects = {FRect(10, 10, 40, 30), FRect(), FRect(50, 10, 80, 30)};
    GManipulator manipulator(viewer, UPoint(0, 0), nullptr);
    auto* hook = new GDrawFeedbackManipHook(drawer, true);
    manipulator.addHook(hook);
    struct Pass {
        int32 phase;
        // The count rises in the second pass although nothing is drawn, because the drawer has to
        // be asked to find that out. It stays at 3 at the end, where the drawer is not asked.
        int32 calls;  // the drawer's calls so far
        FRect erased; // empty: nothing erased
        FRect dirtyAfter;
    };
    const Pass passes[] = {
        {GManipulator::kBegin, 1, FRect(), FRect(10, 10, 40, 30)},
        // The drawer answers false: the previous rect is erased, nothing stays to erase.
        {GManipulator::kMove, 2, FRect(10, 10, 40, 30), FRect()},
        {GManipulator::kMove, 3, FRect(), FRect(50, 10, 80, 30)},
        // The end erases the last feedback and draws nothing.
        {GManipulator::kEnd, 3, FRect(50, 10, 80, 30), FRect()},
    };
    for (const Pass& p : passes) {
        SCOPED_TRACE(p.calls);
        // Emptied so that what is found below comes from this pass alone.
        invalidated().clear();
        // The hook reads the phase from the manipulator, so it is set before the call. No event
        // loop runs in this test.
        manipulator.setPhase(p.phase);
        hook->onManipulate(&manipulator, UPoint(20, 20));
        EXPECT_EQ(drawer->calls, p.calls);
        // What one pass leaves dirty is what the next one erases: (10, 10, 40, 30) stays after the
        // first pass and is invalidated in the second.
        EXPECT_EQ(hook->getDirtyRect().rect, p.dirtyAfter);
        if (p.erased.isEmpty()) {
            EXPECT_TRUE(invalidated().empty());
        } else {
            ASSERT_FALSE(invalidated().empty());
            EXPECT_EQ(invalidated().back(), p.erased);
        }
    }
}

TEST_F(HookTest, aLabelLiesBesideThePointAndItsMarginIsWhatIsErased) {
    GManipulator manipulator(viewer, UPoint(0, 0), nullptr);
    auto* hook = new GDrawFeedbackManipHook(new LabelDrawer, true);
    manipulator.addHook(hook);
    manipulator.setPhase(GManipulator::kBegin);
    hook->onManipulate(&manipulator, UPoint(100, 50));
    // The text as the window's port measures it.
    URect extent;
    {
        // The expected box is measured with the window's own port and the label's font, so the
        // test holds for whatever font is in use. The font comes from the viewer's scheme, or from
        // the default scheme when the viewer has none.
        UDrawPort* port = manipulator.getOverlayDrawing().beginDraw(window);
        ASSERT_NE(port, nullptr);
        UScheme* scheme = viewer->getScheme() ? viewer->getScheme() : UScheme::getDefaultScheme();
        if (scheme) port->setFont(scheme->getFont(UOverlayDrawing::kLabelFont));
        port->getStringExtent(u"12:00", extent);
        // The port is given back before the numbers are used, as each beginDraw() result has to be
        // released.
        port->release();
    }
    const int32 w = extent.rect.getWidth() + 10;
    const int32 h = extent.rect.getHeight() + 4;
    // The box starts 5 right of the point and one label height below y = 50 - 3. A text of 30 x 12
    // would give w = 40 and h = 16, so the box (105, 63, 145, 79).
    const FRect box(105, 47 + h, 105 + w, 47 + 2 * h);
    FRect erased = box;
    // A negative inset makes the rect larger on each side, and this larger rect is what the hook
    // must remember for erasing.
    erased.inset(-TextFeedbackDrawer::kEraseMargin);
    EXPECT_EQ(hook->getDirtyRect().rect, erased);
}

TEST_F(HookTest, theCrossHairHookShowsMovesAndHidesOnlyWhatItMade) {
    struct Case {
        const char* name;
        bool shownBefore;
        bool shownAfter;
    };
    const Case cases[] = {{"made by the hook", false, false}, {"shown before", true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Shown at (5, 5), away from the points used below, so the later position proves that the
        // hook moved it.
        if (c.shownBefore) viewer->showCrossHair(UPoint(5, 5), nullptr, false, true, false);
        GManipulator manipulator(viewer, UPoint(0, 0), nullptr);
        auto* hook = new GCrossHairCursorManipHook(true, true);
        manipulator.addHook(hook);
        manipulator.setPhase(GManipulator::kBegin);
        hook->onManipulate(&manipulator, UPoint(30, 40));
        EXPECT_NE(viewer->getCrossHair(), nullptr);
        // Ownership is settled at the begin: a cross-hair that is already there is used but not
        // owned.
        EXPECT_EQ(hook->ownsCrossHair(), !c.shownBefore);
        manipulator.setPhase(GManipulator::kMove);
        hook->onManipulate(&manipulator, UPoint(60, 70));
        UPoint at;
        // The position follows in both cases, so a cross-hair the hook does not own is still moved
        // by it.
        ASSERT_TRUE(viewer->getCrossHairPosition(at));
        EXPECT_EQ(at.x, 60);
        EXPECT_EQ(at.y, 70);
        manipulator.setPhase(GManipulator::kEnd);
        hook->onManipulate(&manipulator, UPoint(60, 70));
        EXPECT_EQ(viewer->getCrossHair() != nullptr, c.shownAfter);
        // The second case ends with its cross-hair still shown, which is put away here.
        viewer->hideCrossHair(true);
    }
}

TEST_F(HookTest, insideAnotherViewerTheCrossHairIsTheOuterOnesAtTheConvertedPoint) {
    // Lies at (20, 30) in the outer viewer, so the inner point (10, 10) becomes (30, 40) there.
    auto* inner = new GViewer(URect(FRect(20, 30, 120, 130)));
    viewer->addSubView(inner);
    GManipulator manipulator(inner, UPoint(0, 0), nullptr);
    auto* hook = new GCrossHairCursorManipHook(true, true);
    manipulator.addHook(hook);
    manipulator.setPhase(GManipulator::kBegin);
    hook->onManipulate(&manipulator, UPoint(10, 10));
    // The inner viewer gets none of its own, otherwise two cross-hairs would be shown at once.
    EXPECT_EQ(inner->getCrossHair(), nullptr);
    UPoint at;
    ASSERT_TRUE(viewer->getCrossHairPosition(at));
    EXPECT_EQ(at.x, 30);
    EXPECT_EQ(at.y, 40);
    manipulator.setPhase(GManipulator::kEnd);
    hook->onManipulate(&manipulator, UPoint(10, 10));
    EXPECT_EQ(viewer->getCrossHair(), nullptr);
}

TEST_F(HookTest, inAnOverlayWindowTheLabelsPixelsAreClearedAtTheEnd) {
    // The fixture's window was made with the former platform factory, so it is closed and a new
    // one is opened after the factory has changed. The member is replaced, so TearDown() closes
    // the new window.
    window->close();
    setPlatformWindowFactory(&DibOverlay::factory);
    window = new JournalWindow("window", UWindow::kFloating, FRect(100, 100, 500, 400));
    ASSERT_TRUE(window->open());
    // Placed away from the origin this time, so a label drawn without converting viewer to window
    // coordinates would show up at the wrong pixels.
    viewer = new GViewer(URect(FRect(20, 30, 320, 230)));
    window->addSubView(viewer);
    {
        GManipulator manipulator(viewer, UPoint(0, 0), nullptr);
        // Chosen before the first pass, since the overlay window is asked for right after it.
        manipulator.getOverlayDrawing().setMode(UOverlayDrawing::kOverlayWindow);
        auto* hook = new GDrawFeedbackManipHook(new LabelDrawer, true);
        manipulator.addHook(hook);
        manipulator.setPhase(GManipulator::kBegin);
        hook->onManipulate(&manipulator, UPoint(100, 50));
        UOverlayWindow* overlay = manipulator.getOverlayDrawing().getOverlayWindow();
        ASSERT_NE(overlay, nullptr);
        DibOverlay* platform = DibOverlay::of(overlay);
        ASSERT_NE(platform, nullptr);
        EXPECT_GT(platform->inkedCount(), 0) << "the label box";
        // The box lies beside the point in the window: (20 + 100 + 5, ...).
        FRect inked(9999, 9999, -1, -1);
        for (int32 y = 0; y < platform->height; ++y)
            for (int32 x = 0; x < platform->width; ++x)
                if (platform->pixel(x, y)) inked.join(FRect(x, y, x + 1, y + 1));
        EXPECT_EQ(inked.left, 125);
        // The label top is 30 + 50 - 3 = 77 plus the label's height, so the first inked row must
        // lie strictly below 77. The height depends on the font and is not checked here.
        EXPECT_GT(inked.top, 30 + 50 - 3);
        manipulator.setPhase(GManipulator::kEnd);
        hook->onManipulate(&manipulator, UPoint(100, 50));
        // One pixel left over would fail, so the erased area has to cover the whole of what was
        // drawn.
        EXPECT_EQ(platform->inkedCount(), 0);
    }
    // The block above has ended, so the manipulator and its overlay drawing are gone before the
    // factory is taken back and the made overlays are released.
    setPlatformWindowFactory(nullptr);
    DibOverlay::releaseMade();
}

TEST(ManipulationClasses, theFeedbackAndSizingClassesAreMadeByName) {
    for (const char8* name : {"GDrawFeedbackManipHook", "GCrossHairCursorManipHook", "GDrawFeedbackEntry",
                              "GSizeManipulator", "UOverlayDrawing"}) {
        SCOPED_TRACE(name);
        FUnknown* made = ClassFactory::instance()->createInstance(name);
        ASSERT_NE(made, nullptr);
        CmObject* object = castToCmObject(made);
        ASSERT_NE(object, nullptr);
        // The exact class name is compared, so an object of a base class made under the name would
        // fail.
        EXPECT_STREQ(object->getClassName(), name);
        made->release();
    }
    // Tools are made by their owners only.
    for (const char8* name : {"GTool", "GSelectTool", "GSizeTool", "GDrawTool", "GLineTool", "GToolOption"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(ClassFactory::instance()->createInstance(name), nullptr);
    }
}

} // namespace
