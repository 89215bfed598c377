// The general manipulators over a viewer of boxes in a headless window: a rubber band selects
// the boxes it touches, toggles them with Control held and announces one change; a direct drag
// keeps to one axis with Control, clamps to the visible rect and is cancelled by Escape; a line
// sends its ends left to right; the null manipulator reports its result.
#include "sequencer/ui/tools/window/gmanipulator.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/objects/updatehandler.h"
#include "sequencer/ui/tools/gselection.h"
#include "sequencer/ui/tools/window/gmanipulationhooks.h"
#include "sequencer/ui/window/controller/ucontroller.h"
#include "sequencer/ui/window/desktop/udesktop.h"
#include "sequencer/ui/window/scroll/uscrollview.h"
#include "tests/support/ui/boxviewer.h"
#include "tests/support/ui/boxviewertest.h"
#include "tests/support/ui/fakeeventhandler.h"
#include "tests/support/ui/scopeddefaultscheme.h"
#include "tests/support/ui/selectionnotices.h"
#include "tests/ui/views/viewfixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Step = ViewerDragStep;

// Points are compared as text so that a failed check prints the whole path in a readable form,
// such as "(50, 50)(80, 60)".
std::string text(const UPoint& p) {
    return "(" + std::to_string(p.x) + ", " + std::to_string(p.y) + ")";
}

std::string text(const std::vector<UPoint>& points) {
    std::string out;
    for (const UPoint& p : points) out += text(p);
    return out;
}

// A viewer of 200 x 200 filling the test window, boxes A (10, 10, 30, 30), B (50, 10, 70, 30)
// and C (10, 100, 30, 120).
class ManipulatorTest : public BoxViewerTest {
protected:
    void SetUp() override {
        ViewTreeTest::SetUp();
        // The viewer covers 0 to 200 in both directions, which is where the clamped points of the
        // direct drag come from.
        viewer = new BoxViewer(FRect(0, 0, 200, 200));
        a = viewer->addBox(FRect(10, 10, 30, 30));
        b = viewer->addBox(FRect(50, 10, 70, 30));
        c = viewer->addBox(FRect(10, 100, 30, 120));
        ASSERT_TRUE(window->addSubView(viewer));
    }

    // Supplies the fixture's viewer to the base's track(). A step holds the point, then the
    // modifiers held there and whether Escape is pressed, the last two being optional.
    bool track(GManipulator& manipulator, const UPoint& press, int32 pressModifiers,
               const std::vector<Step>& steps) {
        return BoxViewerTest::track(manipulator, viewer, press, pressModifiers, steps);
    }

    BoxViewer* viewer = nullptr;
    Box* a = nullptr;
    Box* b = nullptr;
    Box* c = nullptr;
};

TEST_F(ManipulatorTest, aRubberBandSelectsTheBoxesItTouchesAndTogglesThemWithControl) {
    struct Case {
        const char* what;
        // Added in this order before the band. The order matters, because the selection is
        // compared as a list and new boxes come after the ones that stay.
        std::vector<Box*> before;
        UPoint from;
        // The band from (5, 5) to (60, 40) contains A but cuts through B, which reaches to x = 70,
        // so touching a box is enough. The last case drags up and to the left, so its corners have
        // to be put in order first.
        UPoint to;
        int32 modifiers;
        std::vector<Box*> after;
        bool focusedAlone; // the viewer is told of the one box
    };
    const Case cases[] = {
        {"around A and B", {}, UPoint(5, 5), UPoint(60, 40), 0, {a, b}, false},
        {"A and B added to C", {c}, UPoint(5, 5), UPoint(60, 40), 0, {c, a, b}, false},
        {"Control toggles A off and B on, C stays",
         {c, a},
         UPoint(5, 5),
         UPoint(60, 40),
         BoxViewer::kControlHeld,
         {c, b},
         false},
        {"Control with Shift is no Control: A stays, B is added",
         {c, a},
         UPoint(5, 5),
         UPoint(60, 40),
         BoxViewer::kControlHeld | BoxViewer::kShiftHeld,
         {c, a, b},
         false},
        {"around C alone from below", {}, UPoint(35, 125), UPoint(5, 90), 0, {c}, true},
    };
    for (const Case& k : cases) {
        GSelection* selection = viewer->getSelection();
        // One viewer and one selection serve all cases, so the selection and the viewer's notes
        // are set back for each.
        selection->removeAll();
        for (Box* box : k.before) selection->add(box);
        viewer->focused.clear();
        viewer->selectionBegins = viewer->selectionEnds = 0;
        UpdateHandler::instance(true)->deliverDeferedChanges(nullptr); // the set-up's own notices
        SelectionNotices notices;
        // Added after the pending changes were delivered, so the count below starts with the
        // band's own change.
        selection->addDependent(&notices);

        GSelectManipulator band(viewer, k.from, selection);
        // The drag passes over (20, 20) first, where only A is touched. The result must follow the
        // last point and not collect on the way.
        EXPECT_TRUE(track(band, k.from, k.modifiers, {{UPoint(20, 20), k.modifiers}, {k.to, k.modifiers}}))
            << k.what;
        // The boxes are selected here, after the tracking has ended with true.
        EXPECT_TRUE(band.perform()) << k.what;
        // The change notice is deferred, so it has to be delivered while the listener is still
        // attached.
        UpdateHandler::instance(true)->deliverDeferedChanges(nullptr);
        // The listener is a local of the loop body and must be detached before it goes out of
        // scope.
        selection->removeDependent(&notices);

        std::vector<Box*> selected;
        for (int32 i = 0; i < selection->count(); ++i)
            selected.push_back(static_cast<Box*>(selection->at(i)));
        EXPECT_EQ(selected, k.after) << k.what;
        EXPECT_EQ(notices.changes, 1) << k.what << ": one change announced";
        EXPECT_EQ(viewer->selectionEnds, 1) << k.what;
        // The begin is announced for the toggling case alone. Control together with Shift does not
        // compare equal and expects 0.
        EXPECT_EQ(viewer->selectionBegins, k.modifiers == BoxViewer::kControlHeld ? 1 : 0) << k.what;
        if (k.focusedAlone) {
            // The viewer is told of a box when the band ends with that one alone selected; two or
            // three selected boxes tell it nothing.
            EXPECT_EQ(viewer->focused, (std::vector<CmObject*>{c})) << k.what;
            EXPECT_FALSE(viewer->focusState) << k.what;
        } else {
            EXPECT_TRUE(viewer->focused.empty()) << k.what;
        }
    }
}

TEST_F(ManipulatorTest, aRubberBandOverNothingOrCancelledByEscapeSelectsNothing) {
    GSelection* selection = viewer->getSelection();
    GSelectManipulator empty(viewer, UPoint(100, 150), selection);
    // Box C ends at x = 30 and y = 120, so the band from (100, 150) to (180, 190) touches no box.
    // The tracking still succeeds and it is perform() that answers false.
    EXPECT_TRUE(track(empty, UPoint(100, 150), 0, {{UPoint(180, 190)}}));
    EXPECT_FALSE(empty.perform()) << "no box inside";
    GSelectManipulator cancelled(viewer, UPoint(5, 5), selection);
    // Escape comes with the second step, when the band has already touched A and B. The tracking
    // answers false and the selection stays empty.
    EXPECT_FALSE(track(cancelled, UPoint(5, 5), 0, {{UPoint(60, 40)}, {UPoint(70, 50), 0, true}}));
    EXPECT_TRUE(selection->isEmpty());
    // Made without a viewer, as the class factory does, so run() has to refuse instead of
    // tracking.
    GSelectManipulator unbound;
    EXPECT_FALSE(unbound.run()) << "no band without a viewer";
}

TEST_F(ManipulatorTest, aDirectDragKeepsToOneAxisWhileControlIsHeldAndStaysInTheVisibleRect) {
    struct Case {
        const char* what;
        int32 options;
        // What is held at the press decides how the axis is chosen: held from the start it is
        // chosen anew on each pass, pressed later it is fixed by the movement so far.
        int32 pressModifiers;
        std::vector<Step> steps;
        // In the tie case (60, 60) is 10 right and 10 down, which locks to vertical and sends (50,
        // 60). At (90, 55) the 40 to the right outweigh the 5 down, so y goes back to 50.
        std::vector<UPoint> moves; // begin, each change, the end
    };
    const Case cases[] = {
        {"Control pressed half-way after 30 right and 10 down holds y until it is released",
         GDirectManipulator::kAxisLock,
         0,
         {{UPoint(80, 60)},
          {UPoint(90, 62), BoxViewer::kControlHeld},
          {UPoint(100, 70), BoxViewer::kControlHeld},
          {UPoint(110, 80)}},
         {UPoint(50, 50), UPoint(80, 60), UPoint(90, 50), UPoint(100, 50), UPoint(110, 80), UPoint(110, 80)}},
        {"held at the press the axis is chosen on every pass, a tie locks to vertical",
         GDirectManipulator::kAxisLock,
         BoxViewer::kControlHeld,
         {{UPoint(60, 60), BoxViewer::kControlHeld}, {UPoint(90, 55), BoxViewer::kControlHeld}},
         {UPoint(50, 50), UPoint(50, 60), UPoint(90, 50), UPoint(90, 50)}},
        {"without the option Control does nothing",
         0,
         BoxViewer::kControlHeld,
         {{UPoint(60, 70), BoxViewer::kControlHeld}},
         {UPoint(50, 50), UPoint(60, 70), UPoint(60, 70)}},
        {"beyond the visible rect it is clamped to its edges",
         0,
         0,
         {{UPoint(250, -30)}},
         {UPoint(50, 50), UPoint(200, 0), UPoint(200, 0)}},
        {"without clamping the point goes beyond",
         GDirectManipulator::kNoClampX | GDirectManipulator::kNoClampY,
         0,
         {{UPoint(250, -30)}},
         {UPoint(50, 50), UPoint(250, -30), UPoint(250, -30)}},
    };
    for (const Case& k : cases) {
        viewer->moves.clear();
        GDirectManipulator drag(viewer, UPoint(50, 50), k.options, nullptr);
        EXPECT_TRUE(track(drag, UPoint(50, 50), k.pressModifiers, k.steps)) << k.what;
        // The last point appears twice in each expected list, because the end is sent at the point
        // of the last move.
        EXPECT_EQ(text(viewer->moves), text(k.moves)) << k.what;
        EXPECT_FALSE(drag.isCancelled()) << k.what;
        EXPECT_EQ(drag.getPhase(), GManipulator::kEnd) << k.what;
    }
}

TEST_F(ManipulatorTest, escapeCancelsADirectDragUnlessTheOptionSaysOtherwise) {
    // The first pass has Escape cancel the drag, the second lets the drag go on to its end.
    for (int32 options : {0, int32(GDirectManipulator::kEscapeDoesNotCancel)}) {
        viewer->moves.clear();
        GDirectManipulator drag(viewer, UPoint(50, 50), options, nullptr);
        EXPECT_TRUE(
            track(drag, UPoint(50, 50), 0, {{UPoint(60, 50)}, {UPoint(70, 50), 0, true}, {UPoint(80, 50)}}))
            << "run answers true also when cancelled";
        const bool cancels = options == 0;
        EXPECT_EQ(drag.isCancelled(), cancels);
        // Escape is pressed in the step to (70, 50). A cancelled drag has sent (60, 50) last,
        // while the other one runs on to (80, 50).
        EXPECT_EQ(viewer->moves.back().x, cancels ? 60 : 80);
    }
}

TEST_F(ManipulatorTest, aLineIsSentLeftToRightAndAClickSendsNothing) {
    struct Case {
        const char* what;
        UPoint press;
        std::vector<Step> steps;
        // How many actions the viewer should get. For 0 the two points after it are placeholders
        // and are not compared.
        size_t sent;
        // The ends are ordered by x alone: a line from (20, 30) to (90, 10) stays as it is
        // although it rises, and one from (100, 50) to (60, 70) is turned round.
        UPoint start;
        UPoint end;
    };
    const Case cases[] = {
        {"right to left: the release point starts",
         UPoint(100, 50),
         {{UPoint(60, 70)}},
         1,
         UPoint(60, 70),
         UPoint(100, 50)},
        {"left to right", UPoint(20, 30), {{UPoint(90, 10)}}, 1, UPoint(20, 30), UPoint(90, 10)},
        {"a click without movement", UPoint(40, 40), {}, 0, UPoint(), UPoint()},
    };
    for (const Case& k : cases) {
        viewer->actions.clear();
        GLineManipulator line(viewer, k.press);
        EXPECT_TRUE(track(line, k.press, 0, k.steps)) << k.what;
        // Answers true for the click as well, although nothing is sent then.
        EXPECT_TRUE(line.perform()) << k.what;
        // Stops the test on a wrong count, so that the first action is not read from an empty
        // list.
        ASSERT_EQ(viewer->actions.size(), k.sent) << k.what;
        if (k.sent == 0) continue;
        EXPECT_EQ(viewer->actions[0].category, "Edit");
        EXPECT_EQ(viewer->actions[0].name, GLineManipulator::kLineManipulation);
        EXPECT_EQ(text(viewer->actions[0].first), text(k.start)) << k.what;
        EXPECT_EQ(text(viewer->actions[0].second), text(k.end)) << k.what;
    }
    GLineManipulator unbound;
    EXPECT_FALSE(unbound.run());
}

// Hooks hear every phase in order; the feedback pass reaches only the drawing hooks and restores
// the phase.
class PhaseHook : public GManipulationHook {
public:
    // The list belongs to the test, so it can still be read after the hook has been released.
    explicit PhaseHook(std::vector<int32>& heard) : heard(heard) {}
    void onManipulate(GManipulator* manipulator, const UPoint&) override {
        heard.push_back(manipulator->getPhase());
    }
    int32 getHookId() override { return 7; }
    std::vector<int32>& heard;
};

TEST_F(ManipulatorTest, hooksHearEachPhaseAndBelongToTheManipulator) {
    std::vector<int32> heard;
    auto* hook = new PhaseHook(heard);
    {
        GDirectManipulator drag(viewer, UPoint(50, 50), 0, nullptr);
        drag.addHook(hook);
        EXPECT_TRUE(drag.hasHookWithId(7));
        EXPECT_FALSE(drag.hasHookWithId(8));
        // A second reference for the test, so the hook can still be examined when the manipulator
        // is gone. The first one went to the manipulator with addHook().
        hook->addRef();
        // The second step repeats the point (60, 50). The phases heard are the begin, the moves to
        // (60, 50) and (70, 50), and the end, so the repeated point adds no entry.
        track(drag, UPoint(50, 50), 0, {{UPoint(60, 50)}, {UPoint(60, 50)}, {UPoint(70, 50)}});
        EXPECT_EQ(heard, (std::vector<int32>{1, 2, 2, 3})) << "a pass without movement tells nobody";
        // Called after the drag is over. The list must not grow, and the phase must read as the
        // end again afterwards.
        drag.drawFeedback(true, UPoint(70, 50));
        EXPECT_EQ(heard.size(), 4u) << "a plain hook draws no feedback";
        EXPECT_EQ(drag.getPhase(), GManipulator::kEnd);
    }
    // The count falls back to the test's own reference at the end of the block, when the
    // manipulator is destroyed.
    EXPECT_EQ(hook->getRefCount(), 1) << "the manipulator released its hook";
    hook->release();
}

TEST(NullManipulatorTest, consumesTheClickWithTheResultItWasMadeWith) {
    for (bool result : {true, false}) {
        GNullManipulator manipulator(result);
        EXPECT_TRUE(manipulator.run());
        EXPECT_EQ(manipulator.perform(), result);
        // The flag bit has the value 1 and is set just when the result is true.
        EXPECT_EQ(manipulator.getFlags() & GManipulator::kSuspendsAutoScroll, result ? 1 : 0);
        EXPECT_FALSE(manipulator.isDataChanging());
        // clone() answers a new object that the caller has to release.
        GNullManipulator* copy = static_cast<GNullManipulator*>(manipulator.clone());
        EXPECT_EQ(copy->perform(), result) << "the copy answers through its own handler";
        copy->release();
    }
}

} // namespace

namespace {

// The viewer, the manipulators and the cross-hair are made by name, each of its own class;
// the hook base is found but never made.
TEST(ManipulatorClassTest, theViewerAndTheManipulatorsAreMadeByName) {
    for (const char8* name : {"GViewer", "GManipulator", "GNullManipulator", "GDirectManipulator",
                              "GSelectManipulator", "GLineManipulator", "CrossHairCursor"}) {
        CmObject* made = castToCmObject(ClassFactory::instance()->createInstance(name));
        ASSERT_NE(made, nullptr) << name;
        EXPECT_TRUE(made->isTypeOf(name, false)) << name;
        made->release();
    }
    // The base is registered, so a lookup by name finds its class, while the request to make one
    // answers null.
    EXPECT_NE(ClassFactory::instance()->findByName("GManipulationHook"), nullptr);
    EXPECT_EQ(ClassFactory::instance()->createInstance("GManipulationHook"), nullptr);
}

} // namespace

namespace {

// Notes the phases it is told of; a draw-feedback hook, so the scroll steps reach it too.
class PhaseFeedbackHook : public GDrawFeedbackManipHook {
public:
    explicit PhaseFeedbackHook(std::vector<int32>& heard) : heard(heard) {}
    // Replaces the base's drawing without calling it, so nothing is painted and only the phases
    // are kept.
    void onManipulate(GManipulator* manipulator, const UPoint&) override {
        heard.push_back(manipulator->getPhase());
    }
    std::vector<int32>& heard;
};

// The scrolled viewer of boxes, dragged in.
class ScrollingManipulatorTest : public ScrolledBoxViewerTest {
protected:
    // A drag from press through the points (viewer coordinates at the press), the scroll values'
    // changes delivered on every flush.
    void drag(GManipulator& manipulator, const UPoint& press, const std::vector<UPoint>& path) {
        // The fake mouse holds screen coordinates, so the points are converted from the viewer's
        // before they are set.
        UPoint screen(press);
        viewer->clientToScreen(screen);
        events.mouse = screen;
        // The button has to be down before run() starts, since its release is what ends the drag.
        events.buttons = 1;
        size_t next = 0;
        // Called from inside run(), once for each flush. Each call takes the next point of the
        // path, and when none is left it lets go of the button so that the loop can end.
        events.onFlush = [&] {
            UpdateHandler::instance(true)->deliverDeferedChanges(nullptr);
            if (next < path.size()) {
                UPoint p(path[next++]);
                viewer->clientToScreen(p);
                events.mouse = p;
            } else {
                events.buttons = 0;
            }
        };
        manipulator.run();
        // The function refers to locals of this method, so it must be taken off before the method
        // returns.
        events.onFlush = nullptr;
        events.buttons = 0;
    }

    UController ui;
    FakeEventHandler events;
};

TEST_F(ScrollingManipulatorTest, autoScrollErasesTheFeedbackBeforeEachStepAndRedrawsItAfter) {
    std::vector<int32> heard;
    GDirectManipulator drag(viewer, UPoint(50, 50), GDirectManipulator::kAutoScroll, nullptr);
    drag.addHook(new PhaseFeedbackHook(heard));
    // The local manipulator has the same name as the fixture's method, which is why the method is
    // called through this.
    this->drag(drag, UPoint(50, 50), {UPoint(150, 50)});
    EXPECT_GT(scroll->getHScrollPos(), 0) << "the view scrolled";
    // One scroll step gives five entries: begin, end, move, move, end. How many steps follow is
    // left open, so the first four and the last are checked.
    ASSERT_GE(heard.size(), 5u);
    EXPECT_EQ(heard[0], GManipulator::kBegin);
    // In the middle of a drag this phase means that the feedback is to be taken away, not that the
    // drag is over. Without it the old feedback would be scrolled along with the picture.
    EXPECT_EQ(heard[1], GManipulator::kEnd) << "erased before the scroll";
    EXPECT_EQ(heard[2], GManipulator::kMove) << "drawn again after it";
    EXPECT_EQ(heard[3], GManipulator::kMove) << "then the move itself";
    EXPECT_EQ(heard.back(), GManipulator::kEnd);
}

TEST_F(ScrollingManipulatorTest, withoutAutoScrollADragBeyondTheVisibleRectIsClampedAndNeverScrolls) {
    GDirectManipulator drag(viewer, UPoint(50, 50), 0, nullptr);
    // The point lies beyond the right and the bottom edge, so both directions have to be clamped.
    this->drag(drag, UPoint(50, 50), {UPoint(150, 300)});
    EXPECT_EQ(scroll->getHScrollPos(), 0);
    EXPECT_EQ(scroll->getVScrollPos(), 0);
    URect visible;
    // The limits are read from the viewer, so the test needs no numbers for the size of the scroll
    // view or its bars.
    viewer->getVisibleClientRect(visible);
    // Guards the two reads of the last move, which need a list that is not empty.
    ASSERT_FALSE(viewer->moves.empty());
    EXPECT_EQ(viewer->moves.back().x, visible.rect.right);
    EXPECT_EQ(viewer->moves.back().y, visible.rect.bottom);
}

} // namespace
