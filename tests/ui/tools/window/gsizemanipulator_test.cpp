// The size manipulator over a viewer of boxes in a headless window: the sized edge follows the
// pointer and snaps to the viewer's grid unless "Disable Snapping" is held exactly, keeps within
// the limit rect, moves every selected box's edge with its distance or all to one position
// while "Common Position" is held, and ends in one "Size" action with its attributes.
#include "sequencer/ui/tools/window/gsizemanipulator.h"

#include "sequencer/foundation/containers/cmarray.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/ui/commands/gaction.h"
#include "sequencer/ui/graphics/drawing/urubberband.h"
#include "sequencer/ui/tools/geditmodifiers.h"
#include "sequencer/ui/tools/gselection.h"
#include "sequencer/ui/tools/window/gsizetool.h"
#include "sequencer/ui/window/controller/ucontroller.h"
#include "tests/support/ui/boxviewer.h"
#include "tests/support/ui/boxviewertest.h"
#include "tests/support/ui/fakeeventhandler.h"
#include "tests/ui/views/viewfixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A box viewer with a 10-pixel grid that also keeps what the size action carried and the band
// rects of every pass.
class SizingViewer : public BoxViewer {
public:
    // The viewer's size is the same as kWide, which makes that limit rect cover the whole viewer.
    SizingViewer() : BoxViewer(FRect(0, 0, 600, 300)) {}

    // Rounds each coordinate to the nearest multiple of 10 by integer division: 247 gives 252 / 10
    // = 25 and so 250, while 243 gives 240. A half goes up, so 245 becomes 250. This holds for
    // coordinates from 0 up; division truncates towards zero below that.
    bool snapPoint(UPoint& point, CmObject*) override {
        point.x = (point.x + 5) / 10 * 10;
        point.y = (point.y + 5) / 10 * 10;
        return true;
    }
    // Notes the position and a copy of every band's rect for each pass, so that both vectors grow
    // together and share an index. The cast is unchecked: only a GSizeManipulator may be tracked
    // over this viewer.
    bool trackManipulation(GManipulator* manipulator, const UPoint& where) override {
        tracked.push_back(where);
        auto* sizing = static_cast<GSizeManipulator*>(manipulator);
        std::vector<FRect> rects;
        for (int32 i = 0; i < sizing->countBands(); ++i) rects.push_back(sizing->getBand(i)->getBandRect());
        bandRects.push_back(rects);
        return false;
    }
    // Setting noSelection makes this a viewer that has no selection object at all, which differs
    // from one whose selection is empty.
    GSelection* getSelection() override { return noSelection ? nullptr : BoxViewer::getSelection(); }
    // Takes the "Size" action apart and answers 1 without passing it on, so BoxViewer never sees
    // it. The boxes keep their rects, which lets one test run several drags from the same start.
    int32 handleMessage(FMessage* message) override {
        if (std::string(message->getID()) == GAction::kInterpretMessage) {
            auto* action = static_cast<GAction*>(message->getObject(GAction::kActionAttribute));
            if (action && std::string(action->getName().text8()) == GSizeManipulator::kSizeAction) {
                ++sizeActions;
                // The rect is copied out of the attribute, so the tests can read it after the
                // action is gone. If the attribute is missing, the value of an earlier action
                // stays.
                if (auto* rect = static_cast<URect*>(action->getObject(GSizeManipulator::kNewSize)))
                    newSize = rect->rect;
                if (auto* rect = static_cast<URect*>(action->getObject(GSizeManipulator::kOldSize)))
                    oldSize = rect->rect;
                // The string is built anew for each action and follows the order of this list, not
                // the order in which the attributes were set. Expected strings must therefore name
                // the keys in this order, each followed by a semicolon.
                keys.clear();
                for (const char8* key :
                     {GSizeManipulator::kAlternativeAttribute, GSizeManipulator::kNoSnappingAttribute,
                      GSizeManipulator::kCommonPositionAttribute, GSizeManipulator::kObjectAttribute,
                      GSizeManipulator::kAdditionalObjects, GSizeManipulator::kSizeSelectionAttribute,
                      GSizeManipulator::kMaxSize, GSizeManipulator::kLimitEnabled,
                      GSizeManipulator::kLimitPositionSeconds})
                    if (action->hasAttribute(key)) keys += std::string(key) + ";";
                limitEnabled = action->getInt(GSizeManipulator::kLimitEnabled);
                return 1;
            }
        }
        return BoxViewer::handleMessage(message);
    }

    std::vector<UPoint> tracked;
    std::vector<std::vector<FRect>> bandRects;
    int32 sizeActions = 0;
    FRect newSize;
    FRect oldSize;
    std::string keys;
    // Starts at -1 so that "no action yet" differs from the 0 and 1 the action carries.
    int64 limitEnabled = -1;
    bool noSelection = false;
};

using SizeStep = ViewerDragStep;

class SizeManipulatorTest : public BoxViewerTest {
protected:
    void SetUp() override {
        ViewTreeTest::SetUp();
        viewer = new SizingViewer;
        // The three boxes share the left edge 100 but end at 200, 230 and 170, so keeping the
        // distances and moving to one common edge give different results. They lie below one
        // another without overlapping, so a point hits at most one.
        a = viewer->addBox(FRect(100, 20, 200, 60));
        b = viewer->addBox(FRect(100, 80, 230, 120));
        c = viewer->addBox(FRect(100, 140, 170, 180));
        ASSERT_TRUE(window->addSubView(viewer));
        GEditModifierPool* pool = GEditModifierPool::instance();
        // The pool outlives a single test, so the group is made only the first time. The creator's
        // reference is released once the pool has been given the group.
        if (!pool->getModifiers(GSizeManipulator::kModifierGroup)) {
            auto* group = new GEditModifiers(GSizeManipulator::kModifierGroup);
            pool->addModifiers(group);
            group->release();
        }
        // The pointer made in the block above is a local that hides the member of the same name,
        // so the member is set here, from the pool, in both cases.
        group = pool->getModifiers(GSizeManipulator::kModifierGroup);
        // The steps of the tests below use these bits: modifiers 4 turns snapping off and 1 asks
        // for the common position.
        group->setModifier(GSizeManipulator::kDisableSnapping, 4);
        group->setModifier(GSizeManipulator::kCommonPosition, 1);
    }
    void TearDown() override {
        // The group stays in the shared pool after this test, so its masks are set back to 0 to
        // keep these bindings from reaching other tests.
        group->setModifier(GSizeManipulator::kDisableSnapping, 0);
        group->setModifier(GSizeManipulator::kCommonPosition, 0);
        BoxViewerTest::TearDown();
    }
    // The press holds the first step's modifiers; the keys come up with the button.
    bool track(GManipulator& manipulator, const UPoint& press, const std::vector<SizeStep>& steps) {
        // Without steps there is no first element to read, and the press holds no keys.
        return BoxViewerTest::track(manipulator, viewer, press, steps.empty() ? 0 : steps[0].modifiers, steps,
                                    true);
    }

    SizingViewer* viewer = nullptr;
    GEditModifiers* group = nullptr;
    Box* a = nullptr;
    Box* b = nullptr;
    Box* c = nullptr;
};

const FRect kWide(0, 0, 600, 300);

TEST_F(SizeManipulatorTest, theRightEdgeSnapsUnlessDisableSnappingIsHeldExactly) {
    struct Case {
        const char* name;
        int32 modifiers;
        int32 flags;
        int32 right;
        bool noSnapping;
    };
    const Case cases[] = {
        {"snapped to the grid", 0, 0, 250, false},
        {"Control: not snapped", 4, 0, 247, true},
        {"Control with Shift is no exact match: snapped", 5, 0, 250, false},
        {"no snapping by flag", 0, GSizeManipulator::kNoSnapping, 247, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // The press is one pixel inside the edge at 200. The edge goes to the pointer and does not
        // keep that pixel: a move to 247 gives a right side of 247, not 248.
        GSizeManipulator sizing(viewer, UPoint(199, 40), GSizeManipulator::kRightEdge | k.flags, a->rect,
                                kWide, a);
        EXPECT_TRUE(
            track(sizing, UPoint(199, 40), {{UPoint(230, 41), k.modifiers}, {UPoint(247, 43), k.modifiers}}));
        FRect now;
        sizing.getCurrentRect(now);
        // Without kWriteClamped the current rect takes the position before snapping.
        EXPECT_EQ(now, FRect(100, 20, 247, 60));
        ASSERT_FALSE(viewer->tracked.empty());
        EXPECT_EQ(viewer->tracked.back().x, k.right);
        EXPECT_EQ(viewer->tracked.back().y, 40) << "an edge drag keeps the start's y";
        // track() ends with the keys up, so they are held again and flushed before perform(),
        // which sends the action whose "No Snapping" attribute is checked. They are let go
        // afterwards for the next case.
        events.heldModifiers = k.modifiers;
        ui.flushEvents();
        EXPECT_TRUE(sizing.perform());
        events.heldModifiers = 0;
        ui.flushEvents();
        EXPECT_EQ(viewer->keys.find("No Snapping") != std::string::npos, k.noSnapping);
        // The viewer is shared by all cases, and an old entry could otherwise pass for this case's
        // last position.
        viewer->tracked.clear();
    }
}

TEST_F(SizeManipulatorTest, theClampedPositionGoesIntoTheRectWithWriteClamped) {
    GSizeManipulator sizing(viewer, UPoint(199, 40),
                            GSizeManipulator::kRightEdge | GSizeManipulator::kWriteClamped, a->rect,
                            FRect(100, 0, 400, 300), a);
    // The first move snaps from 247 to 250; the second, at 520, lies beyond the limit and is
    // brought back to 400.
    EXPECT_TRUE(track(sizing, UPoint(199, 40), {{UPoint(247, 40)}, {UPoint(520, 40)}}));
    FRect now;
    sizing.getCurrentRect(now);
    EXPECT_EQ(now.right, 400) << "the limit's right";
    // This is the way of the box's edge from 200 to 400, not the 201 pixels from the press at 199.
    EXPECT_EQ(sizing.getHorizontalDelta(), 200);
    EXPECT_EQ(sizing.getVerticalDelta(), 0);
}

TEST_F(SizeManipulatorTest, theSizedEdgeStaysWithinTheLimitRect) {
    struct Case {
        const char* name;
        FRect limit;
        UPoint to;
        int32 x;
    };
    const Case cases[] = {
        {"beyond the right", FRect(100, 0, 400, 300), UPoint(520, 40), 400},
        {"beyond the left", FRect(100, 0, 400, 300), UPoint(30, 40), 100},
        {"inside", FRect(100, 0, 400, 300), UPoint(300, 40), 300},
        // A limit rect without positive width sets no limit (its left and right would pin the
        // edge to 0).
        {"an empty limit", FRect(), UPoint(520, 40), 520},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        GSizeManipulator sizing(viewer, UPoint(199, 40),
                                GSizeManipulator::kRightEdge | GSizeManipulator::kNoSnapping, a->rect,
                                k.limit, a);
        EXPECT_TRUE(track(sizing, UPoint(199, 40), {{UPoint(250, 40)}, {k.to}}));
        ASSERT_FALSE(viewer->tracked.empty());
        // Every pass is checked, not only the last, so the edge may not leave the limit even for a
        // moment. An empty limit is left out because it allows any position.
        for (const UPoint& p : viewer->tracked) {
            if (k.limit.getWidth() > 0) {
                EXPECT_GE(p.x, k.limit.left);
                EXPECT_LE(p.x, k.limit.right);
            }
        }
        EXPECT_EQ(viewer->tracked.back().x, k.x);
        viewer->tracked.clear();
    }
}

TEST_F(SizeManipulatorTest, aLeftEdgeDragKeepsTheStartYWhateverTheMouseDoes) {
    GSizeManipulator sizing(viewer, UPoint(101, 40),
                            GSizeManipulator::kLeftEdge | GSizeManipulator::kNoSnapping, a->rect, kWide, a);
    // The mouse goes far above and then far below the start, so a y taken from either move would
    // show up in the tracked points.
    EXPECT_TRUE(track(sizing, UPoint(101, 40), {{UPoint(80, 10)}, {UPoint(60, 250)}}));
    ASSERT_FALSE(viewer->tracked.empty());
    for (const UPoint& p : viewer->tracked) EXPECT_EQ(p.y, 40);
    ASSERT_FALSE(viewer->bandRects.empty());
    // The last pass is the end of the drag, when the band has already followed the move to 60.
    // Only the left side differs from the box's own rect.
    EXPECT_EQ(viewer->bandRects.back().at(0), FRect(60, 20, 200, 60));
}

TEST_F(SizeManipulatorTest, withCommonPositionHeldEveryBandMovesToOneEdgeAndLetsGoAgain) {
    GSelection* selection = viewer->getSelection();
    selection->removeAll();
    // The order of adding matters: the expected lists below name the right edges of a, b and c in
    // that order.
    for (Box* box : {a, b, c}) selection->add(box);
    GSizeManipulator sizing(viewer, UPoint(199, 40),
                            GSizeManipulator::kRightEdge | GSizeManipulator::kSizeSelection |
                                GSizeManipulator::kNoSnapping,
                            a->rect, kWide, a);
    // Shift is "Common Position" in this test.
    EXPECT_TRUE(track(sizing, UPoint(199, 40), {{UPoint(260, 40)}, {UPoint(280, 40), 1}, {UPoint(300, 40)}}));
    // The viewer hears of each pass before the bands follow it.
    ASSERT_EQ(viewer->bandRects.size(), 5u) << "begin, three moves, end";
    // Gives the right edge of every band as the viewer saw it in one pass. Because the bands
    // follow afterwards, pass 2 shows the move to 260 and pass 3 the one to 280.
    const auto rights = [&](size_t pass) {
        std::vector<int32> out;
        for (const FRect& r : viewer->bandRects[pass]) out.push_back(r.right);
        return out;
    };
    EXPECT_EQ(rights(1), (std::vector<int32>{200, 230, 170}));
    // b ends 30 to the right of a and c 30 to the left, so an edge at 260 puts them at 290 and
    // 230.
    EXPECT_EQ(rights(2), (std::vector<int32>{260, 290, 230})) << "the distances kept";
    EXPECT_EQ(rights(3), (std::vector<int32>{280, 280, 280})) << "one common edge";
    // The distances have to come from the boxes' first rects. Had they been taken from the bands
    // as they stood at 280, all three would now be at 300.
    EXPECT_EQ(rights(4), (std::vector<int32>{300, 330, 270})) << "the distances back";
    EXPECT_TRUE(sizing.perform());
    EXPECT_NE(viewer->keys.find("SizeSelection"), std::string::npos);
}

TEST_F(SizeManipulatorTest, EscapeEndsTheDragOnlyWhenTheFlagAsksForIt) {
    for (bool cancels : {false, true}) {
        SCOPED_TRACE(cancels);
        const int32 flags = GSizeManipulator::kRightEdge | GSizeManipulator::kNoSnapping |
                            (cancels ? GSizeManipulator::kEscapeCancels : 0);
        GSizeManipulator sizing(viewer, UPoint(199, 40), flags, a->rect, kWide, a);
        // The third value of the second step is the Escape key, pressed while the pointer is at
        // 240.
        const bool ran = track(sizing, UPoint(199, 40),
                               {{UPoint(230, 40)}, {UPoint(240, 40), 0, true}, {UPoint(250, 40)}});
        // With the flag, track() reports false and the last position heard stays 230, as the step
        // with Escape no longer reaches the viewer. Without it, the key is ignored and the drag
        // runs on to 250.
        EXPECT_EQ(ran, !cancels);
        EXPECT_EQ(viewer->tracked.back().x, cancels ? 230 : 250);
        viewer->tracked.clear();
    }
}

TEST_F(SizeManipulatorTest, theSizeActionCarriesWhatTheDragWas) {
    struct Case {
        const char* name;
        int32 flags;
        bool limitPosition;
        bool additional;
        FRect limit;
        const char* keys;
    };
    // "sizingLimitEnabled" is present in every row and tells by its value whether a limit position
    // was set, whereas "gLimitPositionSeconds" comes only with one. "MaxSize" is missing in the
    // row whose limit rect is empty. "No Snapping" is in all rows because the loop adds that flag.
    const Case cases[] = {
        {"plain", 0, false, false, kWide, "No Snapping;Object;MaxSize;sizingLimitEnabled;"},
        {"alternative", GSizeManipulator::kAlternative, false, false, FRect(),
         "Alternative;No Snapping;Object;sizingLimitEnabled;"},
        {"with a limit position", 0, true, true, kWide,
         "No Snapping;Object;Additional Objects;MaxSize;sizingLimitEnabled;gLimitPositionSeconds;"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        GSizeManipulator sizing(viewer, UPoint(199, 40),
                                GSizeManipulator::kRightEdge | GSizeManipulator::kNoSnapping | k.flags,
                                a->rect, k.limit, a);
        if (k.limitPosition) sizing.setLimitPosition(2.5);
        if (k.additional) sizing.addAdditionalObject(b);
        EXPECT_TRUE(track(sizing, UPoint(199, 40), {{UPoint(250, 40)}}));
        // The viewer keeps counting across the cases, so the count starts again to show that this
        // perform() sends exactly one action.
        viewer->sizeActions = 0;
        EXPECT_TRUE(sizing.perform());
        EXPECT_EQ(viewer->sizeActions, 1);
        EXPECT_EQ(viewer->keys, k.keys);
        EXPECT_EQ(viewer->limitEnabled, k.limitPosition ? 1 : 0);
        EXPECT_EQ(viewer->newSize, FRect(100, 20, 250, 60));
        // The viewer only records the action, so a still has its first rect here and can be
        // compared with the old size.
        EXPECT_EQ(viewer->oldSize, a->rect);
    }
}

TEST_F(SizeManipulatorTest, aDragThatEndsWhereItStartedSendsNothing) {
    // The press is exactly on the edge at 200, unlike the 199 elsewhere. As the edge goes to the
    // pointer, coming back to 199 would leave the box one pixel narrower, which would be a change
    // to send.
    GSizeManipulator sizing(viewer, UPoint(200, 40),
                            GSizeManipulator::kRightEdge | GSizeManipulator::kNoSnapping, a->rect, kWide, a);
    EXPECT_TRUE(track(sizing, UPoint(200, 40), {{UPoint(260, 40)}, {UPoint(200, 40)}}));
    // Having nothing to send is still a success: perform() answers true without an action.
    EXPECT_TRUE(sizing.perform());
    EXPECT_EQ(viewer->sizeActions, 0);
}

TEST_F(SizeManipulatorTest, theSizeToolSelectsTheBoxAndTakesTheEdgeOfTheHalfPressed) {
    struct Case {
        const char* name;
        int32 edges;
        UPoint press;
        int32 flags;
    };
    // Box a reaches from 100 to 200, so its middle is 150: 190 takes the right edge and 110 the
    // left. When the tool offers only the right edge, the half no longer matters and 110 gives the
    // right one too.
    const Case cases[] = {
        {"left and right, right half", GSizeTool::kLeft | GSizeTool::kRight, UPoint(190, 40),
         GSizeManipulator::kRightEdge},
        {"left and right, left half", GSizeTool::kLeft | GSizeTool::kRight, UPoint(110, 40),
         GSizeManipulator::kLeftEdge},
        {"only the right", GSizeTool::kRight, UPoint(110, 40), GSizeManipulator::kRightEdge},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        viewer->getSelection()->removeAll();
        // Another box is selected beforehand, so the checks below show that the tool replaces the
        // selection and does not just add the box under the mouse.
        viewer->getSelection()->add(b);
        GSizeTool tool(k.edges);
        GManipulator* made = tool.createManipulator(viewer, k.press);
        ASSERT_NE(made, nullptr);
        auto* sizing = static_cast<GSizeManipulator*>(made);
        // The flags are compared as a whole, so the tool may add nothing to the edge it chose.
        EXPECT_EQ(sizing->getSizeFlags(), k.flags);
        EXPECT_EQ(sizing->getObject(), a);
        EXPECT_EQ(sizing->getLimitRect(), FRect(0, 0, 600, 300)) << "the viewer's client area";
        ASSERT_EQ(viewer->getSelection()->count(), 1);
        EXPECT_EQ(viewer->getSelection()->at(0), a);
        made->release();
    }
    GSizeTool tool(GSizeTool::kRight);
    EXPECT_EQ(tool.createManipulator(viewer, UPoint(500, 250)), nullptr) << "nothing under the mouse";
}

TEST_F(SizeManipulatorTest, sizingTheSelectionOfAViewerWithoutOneStillSizesTheObjectsRect) {
    viewer->noSelection = true;
    GSizeManipulator sizing(viewer, UPoint(199, 40),
                            GSizeManipulator::kRightEdge | GSizeManipulator::kSizeSelection |
                                GSizeManipulator::kNoSnapping,
                            a->rect, kWide, a);
    EXPECT_TRUE(track(sizing, UPoint(199, 40), {{UPoint(250, 40)}}));
    // The bands come from the selection, so without one there are none to draw, yet the drag still
    // runs and sends its action.
    EXPECT_EQ(sizing.countBands(), 0);
    EXPECT_TRUE(sizing.perform());
    ASSERT_EQ(viewer->sizeActions, 1);
    // Not (0, 0, 250, 0): the rect is the object's with its right edge moved.
    EXPECT_EQ(viewer->newSize, FRect(100, 20, 250, 60));
    viewer->noSelection = false;
}

} // namespace
