// The demo editor's viewer of boxes without a display: each action of the tools ("Move",
// "Duplicate", "Size" with and without the selection and "Common Position", "LineManipulation")
// changes the boxes as one entry of the action processor, which undo takes back and redo does
// again; points snap to the 10-pixel grid.
#include "tests/ui/demoeditor/demoboxes.h"

#include "sequencer/base/values/upoint.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/ui/commands/gaction.h"
#include "sequencer/ui/commands/gactionprocessor.h"
#include "sequencer/ui/commands/gcommand.h"
#include "sequencer/ui/tools/gselection.h"
#include "sequencer/ui/tools/window/gmanipulator.h"
#include "sequencer/ui/tools/window/gsizemanipulator.h"
#include "sequencer/win/urect.h"
#include "tests/ui/views/viewfixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

using demoeditor::BoxData;
using demoeditor::DemoBoxView;

// Box id -> rect as (left, top, right, bottom).
using Boxes = std::map<int32, std::vector<int32>>;

// The fixture makes its own history the default action processor, so the edits that the view
// carries out land where a test can undo, redo and count them. The view's report lines collect in
// a vector, which lets a test check what was reported and in which order.
class DemoBoxesTest : public ViewTreeTest {
protected:
    void SetUp() override {
        ViewTreeTest::SetUp();
        previous = GActionProcessorBase::getDefaultProcessor();
        GActionProcessorBase::setDefaultProcessor(&history);
        view = new DemoBoxView(FRect(0, 0, 600, 200), u"first", 0, false, demoeditor::firstViewBoxes(),
                               [this](const std::string& line) { lines.push_back(line); });
        ASSERT_TRUE(window->addSubView(view));
    }
    void TearDown() override {
        // The history's entries hold the view: they go first.
        history.clear();
        window->removeAllSubViews();
        // The history is a member and dies with the fixture, so the processor that was the default
        // before must be back in place by then.
        GActionProcessorBase::setDefaultProcessor(previous);
        ViewTreeTest::TearDown();
    }

    // Takes a snapshot by asking for the ids 1 to 9. An id without a box is left out of the map,
    // so comparing two snapshots also shows boxes that appeared or went. A box with id 10 or above
    // would go unnoticed.
    Boxes boxes() const {
        Boxes out;
        for (int32 id = 1; id < 10; ++id)
            if (const demoeditor::DemoBox* box = view->findBox(id)) {
                const FRect& r = box->data.rect;
                out[id] = {r.left, r.top, r.right, r.bottom};
            }
        return out;
    }
    // Replaces the selection rather than adding to it. Each id must belong to an existing box,
    // because the result of the lookup is passed on unchecked.
    void select(const std::vector<int32>& ids) {
        GSelection* selection = view->getSelection();
        selection->removeAll();
        for (const int32 id : ids) selection->add(view->findBox(id));
    }
    // Sends "Interpret" with the action to the view; its answer.
    int32 interpret(GAction* action) {
        auto* message = new FMessage(GAction::kInterpretMessage);
        message->setObject(GAction::kActionAttribute, action, 0);
        const int32 answer = view->handleMessage(message);
        // Only the message is given up here. The action stays with the caller, who may change it
        // and send it again.
        message->release();
        return answer;
    }

    GActionProcessor history;
    GActionProcessorBase* previous = nullptr;
    DemoBoxView* view = nullptr;
    std::vector<std::string> lines;
};

// The boxes at the start: 1 (20, 20, 80, 60), 2 (120, 30, 200, 70), 3 (240, 20, 300, 90).
const Boxes kStart = {{1, {20, 20, 80, 60}}, {2, {120, 30, 200, 70}}, {3, {240, 20, 300, 90}}};

TEST_F(DemoBoxesTest, eachActionIsOneUndoableEditOfTheBoxes) {
    ASSERT_EQ(boxes(), kStart);
    // What a tool's action carries; the points and rects live as long as the action.
    UPoint from, to;
    // One set of values serves all cases: each maker overwrites them just before it returns its
    // action, so only the action made last has its own values behind it.
    URect newSize, oldSize;
    struct Case {
        const char* label;
        std::vector<int32> selected;
        // A maker instead of a finished action, because the shared points and rects must be
        // filled, and the box looked up, at the moment the case runs.
        std::function<GAction*()> make;
        Boxes after;
    };
    // Origin and destination count only by their difference: from (50, 40) to (90, 40) is a move
    // by 40 to the right.
    auto drop = [&](const char8* name, UPoint a, UPoint b) {
        // The parameters are captured by value, since they are gone when the maker runs; the
        // shared points are captured by reference.
        return [&, name, a, b] {
            from = a;
            to = b;
            auto* action = new GAction(GCommand::kEditCategory, name);
            action->setObject(GViewer::kOriginAttribute, &from, false);
            action->setObject(GViewer::kDestinationAttribute, &to, false);
            return action;
        };
    };
    // Describes the drag of one box from its old to its new rect. With the selection flag the
    // other selected boxes follow by the same difference; with the common flag as well, their edge
    // goes to the same position.
    auto size = [&](int32 object, FRect before, FRect after, bool selection, bool common) {
        return [&, object, before, after, selection, common] {
            newSize.rect = after;
            oldSize.rect = before;
            auto* action = new GAction(GCommand::kEditCategory, GSizeManipulator::kSizeAction);
            action->setObject(GSizeManipulator::kNewSize, &newSize, false);
            action->setObject(GSizeManipulator::kOldSize, &oldSize, false);
            action->setObject(GSizeManipulator::kObjectAttribute, view->findBox(object), false);
            if (selection) action->setInt(GSizeManipulator::kSizeSelectionAttribute, 1);
            if (common) action->setInt(GSizeManipulator::kCommonPositionAttribute, 1);
            return action;
        };
    };
    auto line = [&](UPoint a, UPoint b) {
        return [&, a, b] {
            from = a;
            to = b;
            auto* action = new GAction(GCommand::kEditCategory, GLineManipulator::kLineManipulation);
            action->setObject(GLineManipulator::kStartAttribute, &from, false);
            action->setObject(GLineManipulator::kEndAttribute, &to, false);
            return action;
        };
    };
    const FRect box1(20, 20, 80, 60);
    // Each case lists every box, so an edit that touches a wrong one fails too. Right edge 80 to
    // 110 is +30, which takes box 2 from 200 to 230. A common right edge at 100 lies left of box
    // 2's left edge 120, so the box becomes 100 to 120; at 120 its width would be 0, so the right
    // edge becomes 121. The line from x 110 to 10 is put in order and its height 0 grows to 6. The
    // last case expects id 5, so a case added before it that makes a box shifts that number.
    const Case cases[] = {
        {"move two by 40 right",
         {1, 2},
         drop(GViewer::kMoveAction, UPoint(50, 40), UPoint(90, 40)),
         {{1, {60, 20, 120, 60}}, {2, {160, 30, 240, 70}}, {3, {240, 20, 300, 90}}}},
        {"duplicate one 100 down",
         {3},
         drop(GViewer::kDuplicateAction, UPoint(250, 30), UPoint(250, 130)),
         {{1, {20, 20, 80, 60}},
          {2, {120, 30, 200, 70}},
          {3, {240, 20, 300, 90}},
          {4, {240, 120, 300, 190}}}},
        {"size one right edge",
         {1, 2, 3},
         size(1, box1, FRect(20, 20, 120, 60), false, false),
         {{1, {20, 20, 120, 60}}, {2, {120, 30, 200, 70}}, {3, {240, 20, 300, 90}}}},
        {"size the selection's right edges by 30",
         {1, 2, 3},
         size(1, box1, FRect(20, 20, 110, 60), true, false),
         {{1, {20, 20, 110, 60}}, {2, {120, 30, 230, 70}}, {3, {240, 20, 330, 90}}}},
        {"size the selection's right edges to one position",
         {1, 2, 3},
         size(1, box1, FRect(20, 20, 330, 60), true, true),
         {{1, {20, 20, 330, 60}}, {2, {120, 30, 330, 70}}, {3, {240, 20, 330, 90}}}},
        {"size the selection's left edges by -10",
         {1, 3},
         size(1, box1, FRect(10, 20, 80, 60), true, false),
         {{1, {10, 20, 80, 60}}, {2, {120, 30, 200, 70}}, {3, {230, 20, 300, 90}}}},
        {"a left edge dragged over the right one swaps them",
         {1},
         size(1, box1, FRect(100, 20, 80, 60), false, false),
         {{1, {80, 20, 100, 60}}, {2, {120, 30, 200, 70}}, {3, {240, 20, 300, 90}}}},
        {"a common edge past a box's other edge swaps them",
         {1, 2},
         size(1, box1, FRect(20, 20, 100, 60), true, true),
         {{1, {20, 20, 100, 60}}, {2, {100, 30, 120, 70}}, {3, {240, 20, 300, 90}}}},
        {"a common edge onto a box's other edge keeps it one pixel wide",
         {1, 2},
         size(1, box1, FRect(20, 20, 120, 60), true, true),
         {{1, {20, 20, 120, 60}}, {2, {120, 30, 121, 70}}, {3, {240, 20, 300, 90}}}},
        // An id once given is not given again: the copy above had 4.
        {"a line becomes a box at least 6 thick",
         {},
         line(UPoint(110, 150), UPoint(10, 150)),
         {{1, {20, 20, 80, 60}}, {2, {120, 30, 200, 70}}, {3, {240, 20, 300, 90}}, {5, {10, 150, 110, 156}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        select(c.selected);
        GAction* action = c.make();
        // Copied now, because the title is compared after the action has been released.
        const String name(action->getName().text8());
        EXPECT_EQ(interpret(action), 1);
        action->release();
        EXPECT_EQ(boxes(), c.after);
        ASSERT_NE(history.getUndoAction(), nullptr);
        EXPECT_EQ(history.getUndoAction()->getTitle(), name) << "one entry under the action's name";
        EXPECT_TRUE(history.undo());
        EXPECT_EQ(boxes(), kStart) << "undo puts every box back";
        EXPECT_TRUE(history.redo());
        EXPECT_EQ(boxes(), c.after) << "redo does the edit again";
        // The second undo shows that redo left an entry that can be undone, and it restores the
        // start state on which the next case relies.
        EXPECT_TRUE(history.undo());
        EXPECT_EQ(boxes(), kStart);
        // Drops the undone entry too, so that the entry found in the next case can only be its
        // own.
        history.clear();
    }
}

TEST_F(DemoBoxesTest, anUndoneCopyLeavesTheSelectionAndAnEditWithoutChangeIsNoEntry) {
    UPoint from(20, 20), to(20, 120);
    select({1});
    auto* copy = new GAction(GCommand::kEditCategory, GViewer::kDuplicateAction);
    copy->setObject(GViewer::kOriginAttribute, &from, false);
    copy->setObject(GViewer::kDestinationAttribute, &to, false);
    ASSERT_EQ(interpret(copy), 1);
    // The copy got 4, the first id after the three starting boxes. Selecting it together with box
    // 1 lets the undo show that just the removed box leaves the selection.
    select({1, 4});
    ASSERT_TRUE(history.undo());
    EXPECT_EQ(view->countBoxes(), 3);
    EXPECT_EQ(view->getSelection()->count(), 1) << "the removed copy is out of the selection";
    EXPECT_EQ(lines.back(), "removed 0 4");
    // The same drop by nothing changes no box and records nothing.
    history.clear();
    // The action is sent again with both points equal, which makes the offset 0.
    to = from;
    EXPECT_EQ(interpret(copy), 1) << "a copy in place is still a copy";
    // The copy in place made an entry; without this the check for no entry at the end would find
    // it.
    history.clear();
    // Only the name changes, so the two answers differ by the kind of edit: a duplicate with
    // offset 0 still adds a box, a move with offset 0 alters nothing and answers 0.
    copy->setName(GViewer::kMoveAction);
    EXPECT_EQ(interpret(copy), 0);
    EXPECT_EQ(history.getUndoAction(), nullptr);
    copy->release();
}

TEST_F(DemoBoxesTest, aSizeReportsTheFlagsItCarried) {
    // The new right edge 147 is off the 10-pixel grid on purpose, and the box must keep it
    // exactly.
    URect newSize(FRect(20, 20, 147, 60)), oldSize(FRect(20, 20, 80, 60));
    select({1});
    auto* action = new GAction(GCommand::kEditCategory, GSizeManipulator::kSizeAction);
    action->setObject(GSizeManipulator::kNewSize, &newSize, false);
    action->setObject(GSizeManipulator::kOldSize, &oldSize, false);
    action->setObject(GSizeManipulator::kObjectAttribute, view->findBox(1), false);
    action->setInt(GSizeManipulator::kNoSnappingAttribute, 1);
    ASSERT_EQ(interpret(action), 1);
    // The action is reported before the box it changed, so its line is the last but one.
    EXPECT_EQ(lines.at(lines.size() - 2), "action Size No Snapping");
    EXPECT_EQ(lines.back(), "box 0 1 20 20 147 60");
    // A size whose object is no box of the view changes nothing.
    action->setObject(GSizeManipulator::kObjectAttribute, &newSize, false);
    EXPECT_EQ(interpret(action), 0);
    action->release();
}

TEST_F(DemoBoxesTest, pointsSnapToTheNearestGridLine) {
    struct Case {
        int32 in;
        int32 out;
    };
    // A point halfway between two lines goes to the greater one: 125 becomes 130 and -5 becomes 0.
    // Below zero the nearest line still counts, so -7 becomes -10, where a division that cuts
    // towards zero after adding 5 would give 0.
    const Case cases[] = {{120, 120}, {123, 120}, {125, 130}, {127, 130},
                          {0, 0},     {-3, 0},    {-5, 0},    {-7, -10}};
    for (const Case& c : cases) {
        UPoint point(c.in, c.in);
        EXPECT_TRUE(view->snapPoint(point, nullptr));
        EXPECT_EQ(point.x, c.out) << c.in;
        EXPECT_EQ(point.y, c.out) << c.in;
    }
}

} // namespace
