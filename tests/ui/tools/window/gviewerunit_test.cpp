// Viewers in an edit unit: a viewer attached inside the unit's frame joins the unit (a nested
// one only follows its outer viewer and lets go of that unit when taken out of it), focus makes
// a viewer the active one, a cross-hair shown in one viewer shows in the others with its vertical
// line only and goes with it, a manipulation that suspends auto-scrolling is bracketed by the
// edit controller, and scrolling an object into view tells the controller when it scrolled
// horizontally.
#include "sequencer/ui/tools/window/gviewer.h"

#include "sequencer/base/objects/updatehandler.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/ui/standard/crosshaircursor.h"
#include "sequencer/ui/tools/window/geditcontroller.h"
#include "sequencer/ui/tools/window/geditframe.h"
#include "sequencer/ui/tools/window/geditunitcontroller.h"
#include "sequencer/ui/tools/window/gmanipulator.h"
#include "sequencer/ui/tools/window/gtool.h"
#include "sequencer/ui/window/controller/ucontroller.h"
#include "sequencer/ui/window/dragdrop/udragpack.h"
#include "sequencer/ui/window/scroll/uscrollview.h"
#include "tests/support/ui/boxviewer.h"
#include "tests/support/ui/crosshairsettings.h"
#include "tests/support/ui/fakeeventhandler.h"
#include "tests/support/ui/scopeddefaultscheme.h"
#include "tests/ui/views/viewfixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Notes the manipulation brackets and the messages it is sent.
class NotingEditController : public GEditController {
public:
    // Only notes the call and does not pass it to the base, so the list shows the exact order of
    // begin (true) and end (false).
    void beginEndManipulation(bool begin) override { brackets.push_back(begin); }
    int32 handleMessage(FMessage* message) override {
        // The ID is copied into a string, so the entry stays readable after the message is gone.
        // The base still handles the message.
        heard.push_back(message->getID());
        return GEditController::handleMessage(message);
    }
    std::vector<bool> brackets;
    std::vector<std::string> heard;
};

// Hands out a null manipulator of the result a test sets.
class NullTool : public GTool {
public:
    const char16* getTitle() override { return u"Null"; }
    const char8* getCommandName() override { return "Null"; }
    // Makes a new manipulator for each mouse-down, with the result as set at that moment, so a
    // test can change it between two clicks.
    GManipulator* createManipulator(GViewer*, const UPoint&) override { return new GNullManipulator(result); }
    bool result = true;
};

// A controller with one unit whose frame fills the window and holds viewers A (0, 0, 100, 200)
// and B (100, 0, 200, 200).
class ViewerUnitTest : public ViewTreeTest {
protected:
    // The frame is given the unit and put into the window before the viewers are added, so each
    // viewer joins the unit as it is attached. No test has to add A or B to the unit itself.
    void SetUp() override {
        ViewTreeTest::SetUp();
        controller = new NotingEditController;
        unit = new GEditUnitController;
        ASSERT_TRUE(controller->addUnit(unit));
        frame = new GEditFrame(URect(FRect(0, 0, 200, 200)), unit);
        ASSERT_TRUE(window->addSubView(frame));
        a = new BoxViewer(FRect(0, 0, 100, 200));
        b = new BoxViewer(FRect(100, 0, 200, 200));
        ASSERT_TRUE(frame->addSubView(a));
        ASSERT_TRUE(frame->addSubView(b));
    }
    // The views go first because the frame and the viewers refer to the unit, which must still
    // exist while they are taken down. The controller follows, and the window's own fixture is
    // closed last.
    void TearDown() override {
        window->removeAllSubViews();
        controller->release();
        ViewTreeTest::TearDown();
    }

    UController ui;
    FakeEventHandler events;
    NotingEditController* controller = nullptr;
    GEditUnitController* unit = nullptr;
    GEditFrame* frame = nullptr;
    BoxViewer* a = nullptr;
    BoxViewer* b = nullptr;
};

// A nested viewer reads its unit from the viewer around it, so the unit's count stays at 2
// although three viewers answer that unit. A viewer with no unit has no rival and counts as
// active.
TEST_F(ViewerUnitTest, viewersJoinTheUnitOfTheirFrameAndNestedOnesFollowTheirViewer) {
    EXPECT_EQ(unit->countViewers(), 2);
    EXPECT_EQ(a->getEditUnit(), unit);
    EXPECT_EQ(b->getEditController(), controller);
    auto* nested = new GViewer(URect(FRect(10, 10, 50, 50)));
    ASSERT_TRUE(a->addSubView(nested));
    EXPECT_EQ(nested->getEditUnit(), unit) << "the outer viewer's unit";
    EXPECT_EQ(unit->countViewers(), 2) << "without joining it";
    GViewer alone;
    EXPECT_TRUE(alone.isActiveViewer()) << "without a unit";
    EXPECT_EQ(alone.getEditController(), nullptr);
}

// Leaving the unit has to reach viewers below plain views too, not just direct children. Here the
// nested one sits in a holder inside A, and removing A from the unit must clear both.
TEST_F(ViewerUnitTest, aViewerNestedBehindAPlainViewLetsGoOfAUnitItsOuterViewerLeaves) {
    auto* holder = new UView(URect(FRect(0, 0, 100, 100)), nullptr);
    ASSERT_TRUE(a->addSubView(holder));
    auto* nested = new GViewer(URect(FRect(10, 10, 50, 50)));
    ASSERT_TRUE(holder->addSubView(nested));
    ASSERT_EQ(nested->getEditUnit(), unit) << "the outer viewer's unit";
    unit->removeViewer(a);
    EXPECT_EQ(a->getEditUnit(), nullptr);
    EXPECT_EQ(nested->getEditUnit(), nullptr) << "it follows its outer viewer out of the unit";
    EXPECT_EQ(nested->getEditController(), nullptr);
}

// What decides is where the unit came from. A viewer that merely took it from its outer viewer
// loses it on being taken out, and attaching it elsewhere does not bring it back. One the unit
// lists itself keeps it through both steps, until the unit removes it.
TEST_F(ViewerUnitTest, aViewerTakenOutOfItsOuterViewerLetsGoOfTheUnitItTookFromIt) {
    struct Case {
        const char* name;
        bool behindPlainView;
        bool listedByUnit; // the unit holds the viewer itself and tells it when it goes
    };
    const Case cases[] = {
        {"nested directly", false, false},
        {"behind a plain view", true, false},
        {"listed by the unit as well", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UView* parent = a;
        if (c.behindPlainView) {
            parent = new UView(URect(FRect(0, 0, 100, 100)), nullptr);
            ASSERT_TRUE(a->addSubView(parent));
        }
        auto* nested = new GViewer(URect(FRect(10, 10, 50, 50)));
        ASSERT_TRUE(parent->addSubView(nested));
        if (c.listedByUnit) {
            ASSERT_TRUE(unit->addViewer(nested));
        }
        ASSERT_EQ(nested->getEditUnit(), unit);
        ASSERT_TRUE(parent->removeSubView(nested));
        EXPECT_EQ(nested->getEditUnit(), c.listedByUnit ? unit : nullptr);
        ASSERT_TRUE(window->addSubView(nested)); // elsewhere, outside the unit's frame
        EXPECT_EQ(nested->getEditUnit(), c.listedByUnit ? unit : nullptr);
        if (c.listedByUnit) unit->removeViewer(nested);
        EXPECT_EQ(nested->getEditUnit(), nullptr);
        ASSERT_TRUE(window->removeSubView(nested));
        // removeSubView hands the view back instead of deleting it, so the test releases it after
        // taking it out of the window.
        nested->release();
        if (c.behindPlainView) {
            // The plain view is taken out as well, so the next case starts with A holding none of
            // this one's views.
            ASSERT_TRUE(a->removeSubView(parent));
            parent->release();
        }
    }
}

// Hiding the outer viewer makes the nested one let go of the unit, so showing it must set the unit
// again and not just make the views visible.
TEST_F(ViewerUnitTest, aNestedViewerHiddenWithItsOuterViewerTakesTheUnitAgainWhenShown) {
    auto* nested = new GViewer(URect(FRect(10, 10, 50, 50)));
    ASSERT_TRUE(a->addSubView(nested));
    a->hide();
    EXPECT_EQ(nested->getEditUnit(), nullptr);
    a->show();
    EXPECT_EQ(nested->getEditUnit(), unit);
}

// Neither viewer is attached, so the removal brings no notice on which the nested one could drop
// its unit. The unit is then freed before the nested viewer is put into the window; a pointer kept
// from before would now be dangling, so the answer has to be null.
TEST_F(ViewerUnitTest, aViewerTakenOutWhileDetachedNeverKeepsAUnitThatWentSince) {
    auto* outer = new GViewer(URect(FRect(0, 0, 100, 100)));
    auto* nested = new GViewer(URect(FRect(10, 10, 50, 50)));
    ASSERT_TRUE(outer->addSubView(nested));
    auto* gone = new GEditUnitController;
    ASSERT_TRUE(gone->addViewer(outer));
    ASSERT_EQ(nested->getEditUnit(), gone);
    ASSERT_TRUE(outer->removeSubView(nested)); // neither is attached: no removed()
    gone->removeViewer(outer);
    gone->release();
    ASSERT_TRUE(window->addSubView(nested));
    EXPECT_EQ(nested->getEditUnit(), nullptr) << "not the freed unit";
    outer->release();
}

// Taken out of its outer viewer while nothing is attached (no removed() call comes), a nested
// viewer answers no unit at once, not only once it is attached again.
TEST_F(ViewerUnitTest, aViewerTakenOutWhileDetachedAnswersNoUnit) {
    struct Case {
        const char* name;
        bool behindPlainView; // the plain view holding it is taken out
        bool intoOtherViewer; // and put into another viewer with a unit of its own
    };
    const Case cases[] = {
        {"nested directly", false, false},
        {"behind a plain view", true, false},
        {"into another viewer", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* outer = new GViewer(URect(FRect(0, 0, 100, 100)));
        auto* other = new GViewer(URect(FRect(0, 0, 100, 100)));
        auto* taken = new GEditUnitController;
        auto* otherUnit = new GEditUnitController;
        // moved is the view taken out of the outer viewer and nested the viewer asked for its
        // unit. They are the same object unless a plain view stands between them, in which case
        // moved becomes that view.
        UView* moved = new GViewer(URect(FRect(10, 10, 50, 50)));
        auto* nested = static_cast<GViewer*>(moved);
        if (c.behindPlainView) {
            moved = new UView(URect(FRect(0, 0, 80, 80)), nullptr);
            ASSERT_TRUE(moved->addSubView(nested));
        }
        ASSERT_TRUE(outer->addSubView(moved));
        // Given to the outer viewer, the unit reaches the nested one.
        ASSERT_TRUE(taken->addViewer(outer));
        ASSERT_TRUE(otherUnit->addViewer(other));
        ASSERT_EQ(nested->getEditUnit(), taken);
        ASSERT_TRUE(outer->removeSubView(moved));
        // Checked before anything is attached, since the answer must already be right at this
        // point.
        EXPECT_EQ(nested->getEditUnit(), nullptr);
        EXPECT_EQ(nested->getEditController(), nullptr);
        if (c.intoOtherViewer) {
            ASSERT_TRUE(other->addSubView(moved));
            // The other viewer has a unit, but being added to it while detached is not enough: the
            // nested viewer stays without one until the whole tree is attached to the window.
            EXPECT_EQ(nested->getEditUnit(), nullptr) << "not the unit it was taken from";
            ASSERT_TRUE(window->addSubView(other));
            EXPECT_EQ(nested->getEditUnit(), otherUnit) << "attached, it takes its new outer's";
            // The other viewer is taken out of the window again so that the test can release it
            // below with the rest.
            ASSERT_TRUE(window->removeSubView(other));
        }
        if (!c.intoOtherViewer) moved->release(); // else the other viewer holds it
        // Both outer viewers leave their units while units and viewers still exist; after that the
        // order of the releases no longer matters.
        taken->removeViewer(outer);
        otherUnit->removeViewer(other);
        taken->release();
        otherUnit->release();
        outer->release();
        other->release();
    }
}

// Both viewers need a tool to be focusable, and they share one. Making one viewer active must make
// the other inactive, so the focus is given to B and then to A and both are checked each time.
TEST_F(ViewerUnitTest, focusMakesAViewerTheActiveOne) {
    auto* tool = new NullTool;
    a->setTool(tool); // focusable
    b->setTool(tool);
    b->onFocusGained();
    EXPECT_TRUE(b->isActiveViewer());
    EXPECT_FALSE(a->isActiveViewer());
    a->onFocusGained();
    EXPECT_TRUE(a->isActiveViewer());
    EXPECT_FALSE(b->isActiveViewer());
    a->setTool(nullptr);
    b->setTool(nullptr);
    tool->release();
}

// Showing, moving and hiding are relayed to the unit's other viewers unless the call is marked as
// local. B gets the vertical line alone, because the two share the horizontal position.
TEST_F(ViewerUnitTest, aCrossHairShowsInTheUnitsOtherViewersWithItsVerticalLineOnly) {
    CrossHairSettings settings(1, 1);
    EXPECT_TRUE(a->showCrossHair(UPoint(30, 40), nullptr, false, false, false));
    ASSERT_NE(b->getCrossHair(), nullptr) << "mirrored";
    EXPECT_TRUE(b->getCrossHair()->drawsVerticalLine());
    EXPECT_FALSE(b->getCrossHair()->drawsHorizontalLine());
    a->moveCrossHair(UPoint(60, 40), nullptr, false);
    UPoint there;
    ASSERT_TRUE(b->getCrossHairPosition(there));
    // A starts at window x 0 and B at 100, so x 60 in A is 60 - 100 = -40 in B. The mirrored
    // position may lie outside B's own area.
    EXPECT_EQ(there.x, -40) << "the same window point in B's coordinates";
    // The last argument marks the move as local, so A keeps its 60 although B moved to 5.
    b->moveCrossHair(UPoint(5, 5), nullptr, true);
    UPoint here;
    ASSERT_TRUE(a->getCrossHairPosition(here));
    EXPECT_EQ(here.x, 60) << "a local move is not relayed back";
    a->hideCrossHair(false);
    EXPECT_EQ(a->getCrossHair(), nullptr);
    EXPECT_EQ(b->getCrossHair(), nullptr) << "and goes with it";
}

// The null manipulator's result stands both for the answer to the mouse-down and for whether
// auto-scrolling is suspended. With true the controller hears one begin and one end, in that
// order; with false it hears nothing, not even an end without a begin.
TEST_F(ViewerUnitTest, aManipulationThatSuspendsAutoScrollIsBracketedByTheController) {
    auto* tool = new NullTool;
    a->setTool(tool);
    EXPECT_TRUE(a->onMouseDown(UPoint(10, 10)));
    EXPECT_EQ(controller->brackets, (std::vector<bool>{true, false}));
    controller->brackets.clear();
    tool->result = false; // no flag, no phase
    EXPECT_FALSE(a->onMouseDown(UPoint(10, 10)));
    EXPECT_TRUE(controller->brackets.empty());
    a->setTool(nullptr);
    tool->release();
}

// Entering begins the bracket and leaving ends it, so the two calls must come as a pair for the
// controller to see the end.
TEST_F(ViewerUnitTest, aDragEnteringAndLeavingTheViewerIsBracketedToo) {
    UDragPack pack(a->getSelection(), a, 0);
    EXPECT_TRUE(a->onDragEnter(UPoint(10, 10), &pack));
    EXPECT_TRUE(a->onDragLeave(UPoint(10, 10), &pack));
    EXPECT_EQ(controller->brackets, (std::vector<bool>{true, false}));
}

// The first box, at y 300, lies below the 100-pixel view but within its width, so the scroll is
// vertical and the controller must hear nothing. The second, at x 300, forces a horizontal scroll,
// and the last message heard has to be the one that suspends auto-scrolling.
TEST_F(ViewerUnitTest, scrollingAnObjectIntoViewHorizontallyTellsTheController) {
    ScopedDefaultScheme scheme;
    auto* inner = new BoxViewer(FRect(0, 0, 400, 400));
    auto* scroll = new UScrollView(URect(FRect(0, 0, 100, 100)),
                                   UScrollView::kHorizontalBar | UScrollView::kVerticalBar, inner);
    ASSERT_TRUE(frame->addSubView(scroll));
    ASSERT_EQ(inner->getEditController(), controller);
    Box* below = inner->addBox(FRect(10, 300, 20, 310));
    inner->scrollObjectIntoView(below, true, true);
    EXPECT_TRUE(controller->heard.empty()) << "a vertical scroll sends nothing";
    Box* right = inner->addBox(FRect(300, 10, 310, 20));
    inner->scrollObjectIntoView(right, true, true);
    ASSERT_FALSE(controller->heard.empty());
    EXPECT_EQ(controller->heard.back(), GViewer::kSuspendAutoScroll);
    // Delivers the scroll changes still queued while the views they concern exist, before TearDown
    // removes them.
    UpdateHandler::instance(true)->deliverDeferedChanges(nullptr);
}

} // namespace
