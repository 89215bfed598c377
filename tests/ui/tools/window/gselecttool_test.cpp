// The select tool's answer to a mouse-down over a viewer of boxes, as a table over the modifier
// keys, what is hit, what was selected and the kind of click; the drag pack it makes, and the
// "Drag & Drop" masks.
#include "sequencer/ui/tools/window/gselecttool.h"

#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/ui/commands/gaction.h"
#include "sequencer/ui/commands/gcommandmanager.h"
#include "sequencer/ui/tools/geditmodifiers.h"
#include "sequencer/ui/tools/gselection.h"
#include "sequencer/ui/tools/window/gmanipulator.h"
#include "sequencer/ui/window/controller/ucontroller.h"
#include "tests/support/ui/boxviewer.h"
#include "tests/support/ui/fakeeventhandler.h"
#include "tests/ui/views/viewfixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Records the "Open" actions that reach the window: which attribute named the clicked object.
class OpenRecordingWindow : public TestWindow {
public:
    using TestWindow::TestWindow;
    // The message is taken only when it is an interpret message whose action is named "Open";
    // everything else goes on to TestWindow. The answer 1 is what the null manipulator's perform()
    // reports as true in the table below.
    int32 handleMessage(FMessage* message) override {
        if (std::string(message->getID()) == GAction::kInterpretMessage) {
            auto* action = static_cast<GAction*>(message->getObject(GAction::kActionAttribute));
            if (action && std::string(action->getName().text8()) == GSelectTool::kOpenAction) {
                // The names are appended, so an action with both attributes would read
                // "ObjectClickedObject" and a second "Open" would lengthen the string. Comparing
                // with a single name therefore also proves that one action came, with one
                // attribute.
                opened += action->getObject(GSelectTool::kObjectAttribute) ? "Object" : "";
                opened += action->getObject(GSelectTool::kClickedObjectAttribute) ? "ClickedObject" : "";
                return 1;
            }
        }
        return TestWindow::handleMessage(message);
    }
    std::string opened;
};

// Lets a test make the tool's drag pack.
class PackingSelectTool : public GSelectTool {
public:
    using GSelectTool::makeDragPack;
};

// A viewer of 300 x 200 with boxes 0 (10, 10, 50, 50), 1 (60, 10, 100, 50) and 2 (110, 10,
// 150, 50).
class SelectToolTest : public ViewTreeTest {
protected:
    void SetUp() override {
        ViewTreeTest::SetUp();
        own = new OpenRecordingWindow(FRect(0, 0, 300, 200));
        viewer = new BoxViewer(FRect(0, 0, 300, 200));
        // The boxes are 40 wide and start every 50 pixels: for i = 1 the sides are 10 + 50 = 60
        // and 50 + 50 = 100. The gaps of 10 keep a point inside one box clear of its neighbours.
        for (int32 i = 0; i < 3; ++i) boxes[i] = viewer->addBox(FRect(10 + 50 * i, 10, 50 + 50 * i, 50));
        ASSERT_TRUE(own->addSubView(viewer));
    }
    void TearDown() override {
        own->removeAllSubViews();
        own->release();
        ViewTreeTest::TearDown();
    }
    // Replaces the selection with the boxes whose digits are in ids, in that order; "" leaves it
    // empty. Each character is used as an index into boxes without a check, so only '0' to '2' may
    // appear.
    void select(const char* ids) {
        GSelection* selection = viewer->getSelection();
        selection->removeAll();
        for (const char* c = ids; *c; ++c) selection->add(boxes[*c - '0']);
    }
    // Lists the selection in its own order, not in the order of the boxes, so "01" also says that
    // box 1 was added after box 0. A selected object that is none of the three boxes leaves no
    // trace in the string.
    std::string selected() {
        std::string ids;
        GSelection* selection = viewer->getSelection();
        for (int32 i = 0; i < selection->count(); ++i)
            for (int32 b = 0; b < 3; ++b)
                if (selection->at(i) == boxes[b]) ids += char('0' + b);
        return ids;
    }

    UController ui;
    FakeEventHandler events;
    OpenRecordingWindow* own = nullptr;
    BoxViewer* viewer = nullptr;
    Box* boxes[3] = {};
};

// The loop below turns these into input: kDoubleClick sets the handler's flag, kDrag puts the
// pointer 60 pixels off in both directions, and kClick does neither.
enum Click { kClick, kDoubleClick, kDrag };

TEST_F(SelectToolTest, aMouseDownSelectsTogglesDragsOrOpensByKeysHitSelectionAndClick) {
    // The values are bits, so S | C gives 5 for both keys held.
    constexpr int32 S = 1, A = 2, C = 4;
    const UPoint onEmpty(200, 100);
    const UPoint onBox1(80, 30);
    struct Case {
        const char* name;
        int32 keys;
        bool onBox;
        const char* before;
        Click click;
        const char* manipulator; // class made, "none" for none
        bool result;             // a null manipulator's result
        const char* after;
        const char* opened;
    };
    // Each row sets its own selection, keys and pointer, so rows can be added or moved without
    // changing the others.
    const Case cases[] = {
        {"empty space empties the selection for a rubber band", 0, false, "012", kClick, "GSelectManipulator",
         true, "", ""},
        {"empty space with Shift keeps it", S, false, "012", kClick, "GSelectManipulator", true, "012", ""},
        {"empty space with Control keeps it", C, false, "12", kClick, "GSelectManipulator", true, "12", ""},
        {"empty space with Alt empties it", A, false, "012", kClick, "GSelectManipulator", true, "", ""},
        {"a click selects the box", 0, true, "", kClick, "GNullManipulator", true, "1", ""},
        {"a click on a member keeps only it", 0, true, "012", kClick, "GNullManipulator", true, "1", ""},
        {"a click on the only member keeps it", 0, true, "1", kClick, "GNullManipulator", true, "1", ""},
        {"a drag of a member keeps the selection", 0, true, "012", kDrag, "GNullManipulator", true, "012",
         ""},
        {"a drag of another box selects it alone", 0, true, "0", kDrag, "GNullManipulator", true, "1", ""},
        {"a double-click among three opens the clicked one", 0, true, "012", kDoubleClick, "GNullManipulator",
         true, "012", "ClickedObject"},
        {"a double-click on the only one opens it", 0, true, "1", kDoubleClick, "GNullManipulator", true, "1",
         "Object"},
        {"a double-click on another selects and opens it", 0, true, "0", kDoubleClick, "GNullManipulator",
         true, "1", "Object"},
        {"Shift-click adds the box", S, true, "0", kClick, "GNullManipulator", true, "01", ""},
        {"Shift-click takes it away", S, true, "01", kClick, "GNullManipulator", true, "0", ""},
        {"Shift-drag starts a rubber band", S, true, "0", kDrag, "GSelectManipulator", true, "0", ""},
        {"Shift-double-click keeps the box alone", S, true, "0", kDoubleClick, "GNullManipulator", true, "1",
         ""},
        {"Control-click adds the box", C, true, "0", kClick, "GNullManipulator", true, "01", ""},
        {"Control-click takes it away", C, true, "01", kClick, "GNullManipulator", true, "0", ""},
        {"Control-drag of another box selects it alone", C, true, "0", kDrag, "GNullManipulator", true, "1",
         ""},
        {"Control-drag of a member keeps the selection", C, true, "012", kDrag, "GNullManipulator", true,
         "012", ""},
        {"Alt-click selects the box alone", A, true, "0", kClick, "GNullManipulator", true, "1", ""},
        {"Shift-Control-click selects a member alone", S | C, true, "012", kClick, "GNullManipulator", true,
         "1", ""},
        {"Alt-drag of a member keeps the selection", A, true, "012", kDrag, "GNullManipulator", true, "012",
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        select(c.before);
        // The window appends to this string, so what the row before opened must go first.
        own->opened.clear();
        const UPoint where = c.onBox ? onBox1 : onEmpty;
        // The controller and the fake handler get the same keys, so the row's modifiers hold
        // whichever of the two the tool asks.
        ui.setModifiers(c.keys);
        events.heldModifiers = c.keys;
        // The press is still down when the tool is asked. The hook set below lets the button go,
        // so a tool that waits to tell a click from a drag does not wait forever.
        events.buttons = 1;
        events.doubleClick = c.click == kDoubleClick;
        ui.setMouseEvent(where, 1);
        // A drag: the pointer is far from the press already; a click: the button comes up.
        events.mouse = c.click == kDrag ? UPoint(where.x + 60, where.y + 60) : where;
        events.onFlush = [this] { events.buttons = 0; };
        // A new tool for each row keeps anything it may remember from reaching the next one.
        GSelectTool tool;
        // The manipulator is reference counted, so the deleter calls release() instead of delete.
        // Holding it here also gives it back when the ASSERT below leaves the test early.
        std::unique_ptr<GManipulator, void (*)(GManipulator*)> made(tool.createManipulator(viewer, where),
                                                                    [](GManipulator* m) {
                                                                        if (m) m->release();
                                                                    });
        // The hook is cleared as soon as the tool has answered, so that later flushes in this row
        // do not run it.
        events.onFlush = nullptr;
        events.buttons = 0;
        ASSERT_NE(made.get(), nullptr);
        EXPECT_STREQ(made->getClassName(), c.manipulator);
        // Only the null manipulator is performed; for a rubber band the row checks the class made
        // and the selection, and its result column is not read.
        if (std::string(c.manipulator) == "GNullManipulator") {
            EXPECT_EQ(made->perform(), c.result);
        }
        // This comes after perform(), so it covers changes made while creating the manipulator as
        // well as those made while performing it.
        EXPECT_EQ(selected(), c.after);
        EXPECT_EQ(own->opened, c.opened);
    }
}

TEST_F(SelectToolTest, withoutAHandlerTheDoubleClickIsNotConsumed) {
    // A viewer in no window: "Open" goes to the viewer, which answers 0 here.
    own->removeSubView(viewer);
    viewer->answer = 0;
    select("1");
    ui.setModifiers(0);
    events.buttons = 1;
    events.doubleClick = true;
    ui.setMouseEvent(UPoint(80, 30), 1);
    GSelectTool tool;
    GManipulator* made = tool.createManipulator(viewer, UPoint(80, 30));
    ASSERT_NE(made, nullptr);
    // The result follows the handler's answer: 0 from the viewer gives false here, while the 1
    // from OpenRecordingWindow gives true in the table above.
    EXPECT_FALSE(made->perform());
    made->release();
    ASSERT_EQ(viewer->actions.size(), 1u);
    EXPECT_EQ(viewer->actions[0].name, "Open");
    // The viewer goes back under the window so that TearDown's removeAllSubViews() reaches it as
    // in the other tests.
    own->addSubView(viewer);
}

TEST_F(SelectToolTest, theDragPackHoldsTheAxisOnlyWithTheConstraintKey) {
    // These masks are process-wide, so the test sets them itself and does not rely on an earlier
    // one. They are the values the getters are checked for below: 2 for copy, 3 for shared copy, 4
    // for constraint.
    GSelectTool::registerDragAndDropModifiers(2, 3, 4);
    struct Case {
        const char* name;
        int32 keys;
        int32 flags;
    };
    // The constraint mask 4 only has to be among the held keys: 5 is 4 + 1 and still counts, while
    // 2 has no bit in common with it.
    const Case cases[] = {
        {"no key", 0, 11},
        {"Control", 4, 15},
        {"Control with Shift", 5, 15},
        {"Alt", 2, 11},
    };
    select("1");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ui.setModifiers(c.keys);
        PackingSelectTool tool;
        UDragPack* pack = tool.makeDragPack(viewer);
        ASSERT_NE(pack, nullptr);
        EXPECT_EQ(GSelectTool::kDragFlags, 11);
        const uint32 holds = UDragPack::kHoldWithoutModifier;
        // Only this one bit is compared. The flags column serves as a yes or no, with 15 for set
        // and 11 for clear, and the pack's other bits are not checked.
        EXPECT_EQ((pack->getFlags() & holds) != 0, c.flags == 15);
        pack->release();
    }
    ui.setModifiers(0);
}

TEST(SelectToolModifiers, theDragAndDropMasksAndTheFilter) {
    // Before the group exists the defaults hold (the pool is process-wide: the group may have
    // been registered by another test with the same defaults).
    EXPECT_EQ(GSelectTool::getCopyModifier(), 2);
    EXPECT_EQ(GSelectTool::getSharedCopyModifier(), 3);
    EXPECT_EQ(GSelectTool::getConstraintModifier(), 4);
    GSelectTool::registerDragAndDropModifiers(2, 3, 4);
    // The group has to be registered before this lookup, because a filter built on a null group
    // answers false to everything, as the end of this test shows.
    GDragModifierFilter filter(GEditModifierPool::instance()->getModifiers(GSelectTool::kDragAndDropGroup));
    struct Case {
        int32 modifiers;
        bool copy;
        bool constrained;
    };
    // Sharing a bit with a mask is enough here. 1 is a copy though the copy mask is 2, since it
    // shares a bit with the shared copy mask 3; 6 is 2 + 4 and so is both copy and constrained.
    const Case cases[] = {
        {0, false, false}, {1, true, false}, {2, true, false}, {4, false, true}, {6, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.modifiers);
        EXPECT_EQ(filter.isCopy(c.modifiers), c.copy);
        EXPECT_EQ(filter.isConstrain(c.modifiers), c.constrained);
    }
    // 7 contains every bit of the three masks, so a false answer can come only from the missing
    // group.
    GDragModifierFilter none(nullptr);
    EXPECT_FALSE(none.isCopy(7));
    EXPECT_FALSE(none.isConstrain(7));
}

// Unlike the drag masks, this one must be equal to the held keys: for 5, the 4 lacks a bit and the
// 7 has one too many, and both are refused.
TEST_F(SelectToolTest, aSelectToolModifierIsDownOnlyWhenItsMaskIsHeldExactly) {
    GSelectTool::registerModifier("Lasso", 5);
    struct Case {
        int32 held;
        bool down;
    };
    for (const Case& c : {Case{5, true}, Case{4, false}, Case{7, false}, Case{0, false}}) {
        SCOPED_TRACE(c.held);
        ui.setModifiers(c.held);
        EXPECT_EQ(GSelectTool::isModifierDown("Lasso"), c.down);
    }
    ui.setModifiers(0);
    // No keys are held at this point on purpose: an unknown name whose mask was read as 0 would
    // equal the held 0 and wrongly count as down.
    EXPECT_FALSE(GSelectTool::isModifierDown("Unbound"));
}

// A command target that records the commands it is asked to carry out.
class HeardCommands : public CmObject {
public:
    CmObject* clone() const override { return nullptr; }
    // Every interpret message is answered with 1, and its action is noted as "category/name";
    // other messages get 0 and are not recorded.
    int32 handleMessage(FMessage* message) override {
        if (std::string(message->getID()) != GAction::kInterpretMessage) return 0;
        auto* action = static_cast<GAction*>(message->getObject(GAction::kActionAttribute));
        if (action)
            heard.push_back(std::string(action->getCategory().text8()) + "/" + action->getName().text8());
        return 1;
    }
    std::vector<std::string> heard;
};

TEST_F(SelectToolTest, aShiftDoubleClickKeepsTheBoxAloneAndSelectsTheEqualOnes) {
    auto* target = new HeardCommands;
    GCommandManager::instance()->addCommandTarget(target);
    select("0");
    ui.setModifiers(1);
    events.buttons = 1;
    events.doubleClick = true;
    ui.setMouseEvent(UPoint(80, 30), 1);
    events.mouse = UPoint(80, 30);
    events.onFlush = [this] { events.buttons = 0; };
    GSelectTool tool;
    GManipulator* made = tool.createManipulator(viewer, UPoint(80, 30));
    events.onFlush = nullptr;
    ASSERT_NE(made, nullptr);
    // The manipulator is released without perform(), so the selection and the command checked
    // below must already have come from createManipulator().
    made->release();
    EXPECT_EQ(selected(), "1");
    // back() on an empty vector is undefined, so this has to stop the test first. Only the last
    // command is compared, which leaves room for others before it.
    ASSERT_FALSE(target->heard.empty());
    EXPECT_EQ(target->heard.back(), "Edit/Select Equal Vertical");
    // The manager is shared by the whole process, so the target is taken out of it before the test
    // gives up its own reference.
    GCommandManager::instance()->removeCommandTarget(target);
    target->release();
    ui.setModifiers(0);
}

} // namespace
