// The edit history window over a real action processor: the table's rows, cells and execution
// line, clicks that move the line, the buttons, the branch diagram and the branch operations with
// their questions.
#include "sequencer/ui/standard/gactionprocessorcontroller.h"

#include "sequencer/base/objects/updatehandler.h"
#include "sequencer/foundation/containers/cmarray.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/ui/commands/gaction.h"
#include "sequencer/ui/commands/gactionprocessor.h"
#include "sequencer/ui/commands/gactiontarget.h"
#include "sequencer/ui/commands/ukeycode.h"
#include "sequencer/ui/controls/lists/umatrixview.h"
#include "sequencer/ui/skin/uidescription.h"
#include "sequencer/ui/skin/uiwizard.h"
#include "sequencer/ui/standard/gactionbranchview.h"
#include "sequencer/ui/standard/gactionprocessordef.h"
#include "sequencer/ui/ualertcontroller.h"
#include "sequencer/ui/values/ustringlistvalue.h"
#include "sequencer/ui/window/desktop/udesktop.h"
#include "sequencer/ui/window/windows/udocumentwindow.h"
#include "sequencer/win/urect.h"
#include "tests/support/text.h"
#include "tests/support/ui/fakewindowsystem.h"
#include "tests/support/ui/recordingdrawdevice.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// A step that can be undone and redone; a failing one refuses its next undo or redo.
class HistoryStep : public GActionTarget {
public:
    explicit HistoryStep(std::string name) : name(std::move(name)) {}
    // Performing succeeds regardless of the fails flag, so a step can enter the history first and
    // be made to refuse later.
    bool doIt() override { return true; }
    bool undoIt() override { return !fails; }
    bool redoIt() override { return !fails; }
    // The text differs from the action's title, so the details column cannot be confused with the
    // action column.
    bool getDescription(String& out) override {
        out.assign(("about " + name).c_str());
        return true;
    }
    std::string name;
    bool fails = false;
};

// Concerns the steps whose name starts with the prefix.
class HistoryPrefixFilter : public FObjectFilter {
public:
    explicit HistoryPrefixFilter(std::string prefix) : prefix(std::move(prefix)) {}
    // Objects of another class give a null cast and do not match. The search is limited to
    // position 0: drop on drop1 gives 0, while on keep1 it finds nothing. An empty prefix would
    // match each step.
    bool matches(FObject* object) override {
        auto* step = dynamic_cast<HistoryStep*>(object);
        return step && step->name.rfind(prefix, 0) == 0;
    }
    std::string prefix;
};

// Counts what the controller announces.
class HistoryListener : public CmObject {
public:
    // Messages are kept in order of arrival, so comparing the whole list checks both their kind
    // and their number.
    void notify(CmObject*, int32 message) override { messages.push_back(message); }
    std::vector<int32> messages;
};

// Holds the processor, one controller and the tables over it. A test fills the history with
// perform or history, then calls makeController, then table, since each needs what came before it.
class EditHistory : public ::testing::Test {
protected:
    void SetUp() override {
        // The processor tells its dependents through the update handler.
        ASSERT_NE(UpdateHandler::instance(true), nullptr);
        // The branching switch and the prepared alert answer are static and outlive a test, so
        // they are reset both here and in TearDown.
        GActionProcessor::setBranchingEnabled(false);
        processor = new GActionProcessor;
        UAlertController::resetAnswer();
    }
    void TearDown() override {
        // Released in the reverse order of use: the tables look at the controller, and the
        // controller looks at the processor.
        for (GActionProcessorDef* def : defs) def->release();
        defs.clear();
        if (controller) controller->release();
        processor->release();
        GActionProcessor::setBranchingEnabled(false);
        UAlertController::resetAnswer();
    }

    // Wraps a new step in an action with the same name and performs it. The local reference to the
    // action is given up, and the returned step is not the caller's to release: it can be used
    // while the history holds its action.
    HistoryStep* perform(const std::string& name) {
        auto* step = new HistoryStep(name);
        auto* action = new GAction;
        action->addTarget(step->getInterface(), false);
        action->setTitle(String(name.c_str()).text16());
        // An expectation and not an assertion, because the fatal form returns without a value and
        // does not compile in a function that returns one.
        EXPECT_TRUE(processor->perform(action));
        action->release();
        // No merging into the step before.
        clock += 1000;
        return step;
    }
    // Steps named s1..sN, the last `undone` of them undone.
    void history(int32 count, int32 undone) {
        // Names count from 1 while table rows count from 0, so row 2 shows s3. Undoing starts at
        // the newest step: history(6, 2) undoes s6, then s5, and leaves s4 as the last executed
        // one.
        for (int32 i = 1; i <= count; ++i) perform("s" + std::to_string(i));
        for (int32 i = 0; i < undone; ++i) ASSERT_TRUE(processor->undo());
    }
    GActionProcessorController* makeController(FObjectFilter* fixed = nullptr) {
        // The member is overwritten without releasing an earlier controller, so a test that needs
        // a second one must first release the old one and its tables.
        controller = new GActionProcessorController(processor, fixed);
        return controller;
    }
    // A shown table over the controller.
    GActionProcessorDef* table() {
        // Needs makeController first. The definition is attached by hand because no window does it
        // here, and it is kept in the list so that TearDown can release it.
        auto* def = new GActionProcessorDef(controller);
        def->attached(true);
        defs.push_back(def);
        return def;
    }
    int32 executed() const {
        int32 n = 0;
        // Walks back from the action the next undo would take. With six steps and two undone it
        // passes s4, s3, s2 and s1 and gives 4; with everything undone the start is null and the
        // count is 0.
        for (GAction* a = processor->getUndoAction(); a; a = a->getPreviousAction()) ++n;
        return n;
    }
    std::vector<std::string> column(GActionProcessorDef* def, int32 col) {
        std::vector<std::string> out;
        for (int32 row = 0; row < def->countRows(); ++row) {
            String text;
            // The marker keeps a cell that supplies no text apart from one that supplies an empty
            // text.
            out.push_back(def->getCellText(col, row, text) ? utf8(text) : "<none>");
        }
        return out;
    }

    // Shared by the tests and not reset: it only grows. It matters to the processor only while a
    // test has installed fakeClock through setClock.
    static int64 clock;
    static int64 fakeClock() { return clock; }
    GActionProcessor* processor = nullptr;
    GActionProcessorController* controller = nullptr;
    std::vector<GActionProcessorDef*> defs;
};
int64 EditHistory::clock = 0;

TEST_F(EditHistory, aClickMovesTheExecutionLineAboveTheClickedRow) {
    // A click on row r leaves r actions executed, because the line ends up above that row. From
    // four executed, row 2 undoes s4 and s3, while row 5 redoes s5 alone. Both -1 and the row
    // count stand for the extra row and leave all six executed.
    struct Case {
        int32 count, undone, row;
        int32 executedAfter;
        const char* what;
    } cases[] = {
        {6, 2, 0, 0, "row 0 undoes every action"},
        {6, 2, -1, 6, "the extra last row redoes them all"},
        {6, 2, 6, 6, "the row past the last is the extra row"},
        {6, 2, 4, 4, "the first undone action: nothing changes"},
        {6, 2, 2, 2, "an executed row is undone with everything after it"},
        {6, 2, 5, 5, "an undone row is redone up to the one before it"},
        {6, 6, -1, 6, "from a wholly undone history the extra row redoes everything"},
        {6, 0, 0, 0, "from a wholly done history row 0 undoes everything"},
    };
    // Installed before the first step, so that steps lie 1000 apart whatever the machine's speed.
    // The processor keeps a static pointer to the function, which is why the test takes it away at
    // the end.
    GActionProcessor::setClock(&EditHistory::fakeClock);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // One processor serves all rows, so what the last row left behind must go first.
        processor->clear();
        history(c.count, c.undone);
        makeController();
        GActionProcessorDef* def = table();
        ASSERT_EQ(def->countRows(), c.count);
        // The row is zero-based: six steps with two undone give 3. A wholly undone history gives
        // -1.
        ASSERT_EQ(def->getLastExecutedRow(), c.count - c.undone - 1);
        def->moveExecutionLine(c.row);
        EXPECT_EQ(executed(), c.executedAfter);
        EXPECT_EQ(def->getLastExecutedRow(), c.executedAfter - 1) << "the rows follow the processor";
        // The tables and the controller are released in each pass because makeController
        // overwrites the member. Clearing the list and setting the pointer to null keep TearDown
        // from releasing them a second time.
        for (GActionProcessorDef* d : defs) d->release();
        defs.clear();
        controller->release();
        controller = nullptr;
    }
    GActionProcessor::setClock(nullptr);
}

TEST_F(EditHistory, aClickIsOneBatchAnnouncedOnce) {
    GActionProcessor::setClock(&EditHistory::fakeClock);
    history(4, 0);
    makeController();
    GActionProcessorDef* def = table();
    HistoryListener listener;
    // The listener lives on the stack, so it has to be removed again before the test ends.
    controller->addDependent(&listener);
    def->moveExecutionLine(0);
    controller->removeDependent(&listener);
    // Four steps are undone by the click, yet the listener gets one message and not four.
    EXPECT_EQ(listener.messages, std::vector<int32>{GActionProcessorController::kChanged});
    GActionProcessor::setClock(nullptr);
}

TEST_F(EditHistory, aFailingStepEndsTheWalkWhereItStands) {
    GActionProcessor::setClock(&EditHistory::fakeClock);
    perform("s1");
    HistoryStep* stuck = perform("s2");
    perform("s3");
    perform("s4");
    makeController();
    GActionProcessorDef* def = table();
    // Set after all four steps are in the history, so that only the undo meets the refusal.
    stuck->fails = true;
    // Row 0 asks for everything to be undone. The walk stops at the first refusal and does not
    // skip the step, so s1 stays executed below s2 and the steps already undone are not redone.
    def->moveExecutionLine(0);
    EXPECT_EQ(executed(), 2) << "s4 and s3 undone, s2 refused";
    EXPECT_EQ(def->getLastExecutedRow(), 1);
    GActionProcessor::setClock(nullptr);
}

TEST_F(EditHistory, theCellsShowNumberTitleStateAndDetails) {
    GActionProcessor::setClock(&EditHistory::fakeClock);
    // Must be on before the steps: only then does performing b after undoing s3 keep s3 as a
    // second branch.
    GActionProcessor::setBranchingEnabled(true);
    history(3, 0);
    ASSERT_TRUE(processor->undo());
    perform("b");
    // With b undone again the table shows the active branch, s1 s2 b, with its last row undone.
    // Both s3 and b follow s2, which is where the 2 in its state text comes from.
    ASSERT_TRUE(processor->undo());
    makeController();
    GActionProcessorDef* def = table();
    const struct {
        int32 column;
        std::vector<std::string> texts;
    } cases[] = {
        {GActionProcessorDef::kNumberColumn, {"1", "2", "3"}},
        {GActionProcessorDef::kActionColumn, {"s1", "s2", "b"}},
        {GActionProcessorDef::kStateColumn, {"Executed", "Executed - Br: 2", "Undone"}},
        {GActionProcessorDef::kDetailsColumn, {"about s1", "about s2", "about b"}},
    };
    for (const auto& c : cases) EXPECT_EQ(column(def, c.column), c.texts) << "column " << c.column;

    // An edited description replaces the targets' ones until it is emptied again.
    def->setDetails(0, u"renamed by hand");
    EXPECT_EQ(column(def, GActionProcessorDef::kDetailsColumn)[0], "renamed by hand");
    def->setDetails(0, u"");
    EXPECT_EQ(column(def, GActionProcessorDef::kDetailsColumn)[0], "about s1");
    GActionProcessor::setClock(nullptr);
}

// The execution line: a bar under the last executed row and over the first undone one, with its
// arrow in the first column; none on a branch other than the active one.
TEST_F(EditHistory, theExecutionLineLiesBetweenExecutedAndUndoneRows) {
    GActionProcessor::setClock(&EditHistory::fakeClock);
    GActionProcessor::setBranchingEnabled(true);
    // Rows 0 and 1 are executed and rows 2 and 3 undone, so only the cells on either side of the
    // border between rows 1 and 2 have a bar.
    history(4, 2);
    makeController();
    GActionProcessorDef* def = table();
    // Each bar is centred on the shared edge and reaches one unit past the cell at both sides. For
    // row 1 the bottom edge 58 gives 57 to 59; for row 2 the top edge 40 gives 39 to 41. Left and
    // right go from 10 and 60 to 9 and 61.
    const FRect cell(10, 40, 60, 58);
    const struct {
        int32 row, column;
        std::vector<FRect> bars;
        bool arrow;
    } cases[] = {
        {1, GActionProcessorDef::kNumberColumn, {FRect(9, 57, 61, 59)}, true},
        {2, GActionProcessorDef::kNumberColumn, {FRect(9, 39, 61, 41)}, true},
        {2, GActionProcessorDef::kTimeColumn, {FRect(9, 39, 61, 41)}, false},
        {0, GActionProcessorDef::kActionColumn, {}, false},
        {3, GActionProcessorDef::kNumberColumn, {}, false},
    };
    for (const auto& c : cases) {
        // A fresh device for each cell, so the recorded fills belong to that cell alone.
        RecordingDrawDevice port;
        def->drawCell(port, URect(cell), c.column, c.row);
        std::vector<FRect> bars;
        for (const auto& fill : port.fills) bars.push_back(fill.rect);
        EXPECT_EQ(bars, c.bars) << "row " << c.row << " column " << c.column;
        EXPECT_EQ(port.polygonFills.size(), c.arrow ? 1u : 0u) << "row " << c.row << " column " << c.column;
        if (c.arrow) {
            const FRect& arrow = port.polygonFills[0].rect;
            EXPECT_EQ(arrow.left, cell.left);
            // The arrow keeps inside the cell: it starts 6 above the bottom in the row before the
            // line, 58 - 6 = 52, and at the top, 40, in the row after it.
            EXPECT_EQ(arrow.top, c.row == 1 ? cell.bottom - 6 : cell.top);
        }
    }
    // The time column holds the time of day with seconds.
    RecordingDrawDevice timePort;
    def->drawCell(timePort, URect(cell), GActionProcessorDef::kTimeColumn, 0);
    ASSERT_EQ(timePort.strings.size(), 1u);
    // Two colons stand for hours, minutes and seconds; the digits depend on the clock and are not
    // compared.
    EXPECT_EQ(std::count(timePort.strings[0].begin(), timePort.strings[0].end(), u':'), 2);

    // Perform a fork and show the other branch: no line there.
    perform("b");
    // With two branches numbered 0 and 1, subtracting the active one from 1 gives the other.
    controller->setSelectedBranch(1 - processor->getActiveBranch());
    for (int32 row = 0; row < def->countRows(); ++row) {
        RecordingDrawDevice port;
        def->drawCell(port, URect(cell), GActionProcessorDef::kNumberColumn, row);
        EXPECT_TRUE(port.fills.empty()) << "row " << row;
    }
    GActionProcessor::setClock(nullptr);
}

TEST_F(EditHistory, aFixedFilterShowsOnlyTheActionsItConcerns) {
    GActionProcessor::setClock(&EditHistory::fakeClock);
    for (const char* name : {"keep1", "drop1", "keep2", "drop2", "keep3"}) perform(name);
    // Undoes keep3, which leaves drop2 as the last executed action although the filtered table
    // does not show it.
    ASSERT_TRUE(processor->undo());
    makeController(new HistoryPrefixFilter("keep"));
    EXPECT_EQ(controller->findValue(GActionProcessorController::kFilterListValue), nullptr)
        << "no filter list beside a fixed filter";
    EXPECT_FALSE(controller->checkCondition(GActionProcessorController::kHasFiltersCondition));
    GActionProcessorDef* def = table();
    EXPECT_EQ(column(def, GActionProcessorDef::kActionColumn),
              (std::vector<std::string>{"keep1", "keep2", "keep3"}));
    // The index counts the rows shown. In the processor keep2 is the third action, but it is the
    // second row of this table.
    EXPECT_EQ(def->getLastExecutedRow(), 1);

    // Undo goes back to the previous action the filter concerns.
    controller->setValueNotify(GActionProcessorController::kPerformUndoTag, 1);
    EXPECT_EQ(utf8(processor->getUndoAction()->getTitle()), "drop1");
    EXPECT_EQ(def->getLastExecutedRow(), 0);
    GActionProcessor::setClock(nullptr);
}

TEST_F(EditHistory, theArrowKeysUndoAndRedoOneStep) {
    GActionProcessor::setClock(&EditHistory::fakeClock);
    history(3, 1);
    makeController();
    GActionProcessorDef* def = table();
    // The rows build on one another, starting from two executed steps: up gives 1, then down gives
    // 2 and 3. A further down has nothing left to redo, and up with Shift does not undo, yet both
    // keys count as handled.
    const struct {
        uint8 key;
        uint8 modifiers;
        int32 executedAfter;
    } cases[] = {
        {UKeyCode::kUp, 0, 1},
        {UKeyCode::kDown, 0, 2},
        {UKeyCode::kDown, 0, 3},
        {UKeyCode::kDown, 0, 3},
        {UKeyCode::kUp, UKeyCode::kShift, 3},
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(def->onKeyDown(UKeyCode(0, c.key, c.modifiers))) << "the key is consumed";
        EXPECT_EQ(executed(), c.executedAfter);
    }
    GActionProcessor::setClock(nullptr);
}

// A history forked after step 2: s1 s2 [s3 | b], with b the active branch.
class ForkedEditHistory : public EditHistory {
protected:
    void SetUp() override {
        // The base part has to run first: it makes the processor and switches branching off, which
        // this fixture then turns on again before the first step.
        EditHistory::SetUp();
        GActionProcessor::setClock(&EditHistory::fakeClock);
        GActionProcessor::setBranchingEnabled(true);
        // Leaves s3 undone, so that performing b next opens a second branch beside it and does not
        // simply extend the history.
        history(3, 1);
        perform("b");
        makeController();
    }
    void TearDown() override {
        // The clock is taken away before the base part releases the processor.
        GActionProcessor::setClock(nullptr);
        EditHistory::TearDown();
    }
};

TEST_F(ForkedEditHistory, anotherShownBranchIsReadOnlyUntilActivated) {
    ASSERT_EQ(processor->getBranchCount(), 2);
    // The test reads which index is active and does not assume it, so it holds for either
    // numbering of the two branches.
    const int32 active = processor->getActiveBranch();
    const int32 other = 1 - active;
    GActionProcessorDef* def = table();
    // There is nothing to activate while the active branch is the one shown, but s3 already makes
    // an inactive branch that could be removed.
    EXPECT_FALSE(controller->isValueEnabled(GActionProcessorController::kActivateSelectedTag));
    EXPECT_TRUE(controller->isValueEnabled(GActionProcessorController::kRemoveInactiveTag));

    controller->setSelectedBranch(other);
    EXPECT_EQ(controller->getSelectedBranch(), other);
    EXPECT_TRUE(controller->isValueEnabled(GActionProcessorController::kActivateSelectedTag));
    EXPECT_EQ(column(def, GActionProcessorDef::kActionColumn), (std::vector<std::string>{"s1", "s2", "s3"}));
    // On the active branch this click would undo everything; here s1, s2 and b must stay executed.
    def->moveExecutionLine(0);
    EXPECT_EQ(executed(), 3) << "clicks do nothing on another branch";

    controller->setValueNotify(GActionProcessorController::kActivateSelectedTag, 1);
    EXPECT_EQ(processor->getActiveBranch(), other);
    // Activating does more than switch the view: b is undone and s3 redone, so s3 is now what the
    // next undo would take.
    EXPECT_EQ(utf8(processor->getUndoAction()->getTitle()), "s3");
    EXPECT_EQ(controller->getSelectedBranch(), -1) << "the shown branch is the active one again";

    // Selecting the active branch stores none.
    controller->setSelectedBranch(processor->getActiveBranch());
    EXPECT_EQ(controller->getSelectedBranch(), -1);
}

TEST_F(ForkedEditHistory, removingInactiveBranchesAsksFirst) {
    // The refusing answer 2 comes first because it keeps both branches, which leaves the accepting
    // answer 1 something to remove.
    const struct {
        int32 answer;
        int32 branchesAfter;
    } cases[] = {{2, 2}, {1, 1}};
    for (const auto& c : cases) {
        // The counter runs on from one alert to the next, so only the difference tells whether
        // this press asked.
        const int32 alertsBefore = UAlertController::countAlerts();
        UAlertController::setAnswer(c.answer);
        controller->setValueNotify(GActionProcessorController::kRemoveInactiveTag, 1);
        // Puts the button back to 0 between the passes, so the second press is again a change to 1
        // and not the same value twice.
        controller->setIntValue(GActionProcessorController::kRemoveInactiveTag, 0);
        EXPECT_EQ(UAlertController::countAlerts(), alertsBefore + 1);
        EXPECT_EQ(utf8(UAlertController::getLastText()),
                  "This will remove all inactive redo branches.\n\nDo you want to continue?");
        EXPECT_EQ(processor->getBranchCount(), c.branchesAfter) << "answer " << c.answer;
    }
    // After the accepted removal one branch is left, so the button has nothing more to do.
    EXPECT_FALSE(controller->isValueEnabled(GActionProcessorController::kRemoveInactiveTag));
}

TEST_F(ForkedEditHistory, switchingBranchingOffAsksWhileAProcessorHasBranches) {
    // The answer is prepared beforehand because the question is raised and answered inside the
    // call below.
    UAlertController::setAnswer(2);
    int32 alerts = UAlertController::countAlerts();
    controller->setValueNotify(GActionProcessorController::kBranchesEnabledTag, 0);
    EXPECT_EQ(UAlertController::countAlerts(), alerts + 1);
    EXPECT_TRUE(GActionProcessor::isBranchingEnabled()) << "Cancel keeps the switch on";
    // The control was set to 0 by the request. After a refusal it has to show 1 again, or it would
    // disagree with the switch.
    EXPECT_EQ(controller->getIntValue(GActionProcessorController::kBranchesEnabledTag), 1);

    UAlertController::setAnswer(1);
    controller->setValueNotify(GActionProcessorController::kBranchesEnabledTag, 0);
    EXPECT_FALSE(GActionProcessor::isBranchingEnabled());
    // Agreeing also drops the inactive branch and does not just stop new ones from forming.
    EXPECT_EQ(processor->getBranchCount(), 1);

    // With one branch per processor there is nothing to lose and no question.
    controller->setValueNotify(GActionProcessorController::kBranchesEnabledTag, 1);
    EXPECT_TRUE(GActionProcessor::isBranchingEnabled());
    // Counted afresh, since the two requests above have already raised alerts.
    alerts = UAlertController::countAlerts();
    controller->setValueNotify(GActionProcessorController::kBranchesEnabledTag, 0);
    EXPECT_EQ(UAlertController::countAlerts(), alerts);
    EXPECT_FALSE(GActionProcessor::isBranchingEnabled());
}

TEST_F(ForkedEditHistory, theDiagramHasARowPerBranchAndTheForkStartsAtItsStep) {
    // The view is made on the heap and ended through release, so the reference below is just a
    // shorter name for it and must not be used after that.
    auto* branches = new GActionBranchView(URect(FRect(0, 0, 200, 100)), controller);
    GActionBranchView& view = *branches;
    // The layout is built by an explicit call before any row or node is read.
    view.rebuildLayout();
    ASSERT_EQ(view.countRows(), 2);
    const GActionBranchView::Node* root = view.getLayoutRoot();
    ASSERT_EQ(root->children.size(), 1u);
    // Goes down from the root through s1 to s2. The root stands above the first step, so s1 is its
    // only child. The raw pointers stay owned by the tree.
    const GActionBranchView::Node* s2 = root->children[0]->children[0].get();
    ASSERT_EQ(s2->children.size(), 2u) << "the fork at step 2";
    // Depth counts the steps from the start, and row is the line of the diagram. The first
    // follower of s2 stays in row 0, while the second, b, opens row 1 at the same depth as s3.
    const struct {
        const GActionBranchView::Node* node;
        const char* title;
        int32 row, depth;
    } cases[] = {
        {root->children[0].get(), "s1", 0, 0},
        {s2, "s2", 0, 1},
        {s2->children[0].get(), "s3", 0, 2},
        {s2->children[1].get(), "b", 1, 2},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(utf8(c.node->action->getTitle()), c.title);
        EXPECT_EQ(c.node->row, c.row) << c.title;
        EXPECT_EQ(c.node->depth, c.depth) << c.title;
    }
    EXPECT_EQ(view.getRowBranch(5), GActionBranchView::kNoBranch);
    // The cell is 33 wide and 20 high and starts at 66, 40. The click at height 45 further down
    // lies within that span and picks the second row.
    const FRect cell = GActionBranchView::cellRect(1, 2).rect;
    EXPECT_EQ(cell, FRect(66, 40, 99, 60));

    // A click on the second row shows its branch; a double click activates it.
    const int32 secondBranch = view.getRowBranch(1);
    EXPECT_TRUE(view.selectAt(UPoint(10, 45), false));
    EXPECT_EQ(controller->getShownBranch(), secondBranch);
    // The double click both shows and activates row 0. Since the shown branch is then the active
    // one, no separate selection remains and the stored one is -1.
    EXPECT_TRUE(view.selectAt(UPoint(10, 5), true));
    EXPECT_EQ(processor->getActiveBranch(), view.getRowBranch(0));
    EXPECT_EQ(controller->getSelectedBranch(), -1);
    // A position past the end is clamped to the last row and still counts as handled. The single
    // click shows that branch without activating it.
    EXPECT_TRUE(view.selectAt(UPoint(10, 500), false)) << "below the rows: the last row";
    EXPECT_EQ(controller->getShownBranch(), secondBranch);
    branches->release();
}

TEST_F(ForkedEditHistory, theDiagramKeysStepThroughTheRows) {
    auto* branches = new GActionBranchView(URect(FRect(0, 0, 200, 100)), controller);
    GActionBranchView& view = *branches;
    view.rebuildLayout();
    const int32 first = view.getRowBranch(0);
    const int32 second = view.getRowBranch(1);
    // The start is set to the first row by hand because the active branch at this point is b.
    controller->setSelectedBranch(first);
    EXPECT_TRUE(view.onKeyDown(UKeyCode(0, UKeyCode::kDown, 0)));
    EXPECT_EQ(controller->getShownBranch(), second);
    // At the last row the key is still handled, but the selection neither moves on nor wraps to
    // the top.
    EXPECT_TRUE(view.onKeyDown(UKeyCode(0, UKeyCode::kDown, 0)));
    EXPECT_EQ(controller->getShownBranch(), second) << "the last row stays";
    EXPECT_TRUE(view.onKeyDown(UKeyCode(0, UKeyCode::kUp, 0)));
    EXPECT_EQ(controller->getShownBranch(), first);
    // The arrows change only what is shown; Return makes the shown branch the active one.
    EXPECT_TRUE(view.onKeyDown(UKeyCode(0, UKeyCode::kReturn, 0)));
    EXPECT_EQ(processor->getActiveBranch(), first);
    branches->release();
}

TEST_F(EditHistory, theControllerAnswersItsProcessorsModelQuestionAndConditions) {
    makeController();
    GActionProcessor other;
    const struct {
        CmObject* model;
        int32 answer;
    } cases[] = {{processor, 1}, {&other, 0}, {nullptr, 0}};
    // Three questions: the controller's own processor, another one, and a message that carries no
    // model at all. Only the first may be answered with 1.
    for (const auto& c : cases) {
        FMessage message(UDesktop::kModelCompareMessage);
        if (c.model) message.setObject(UDesktop::kModelAttribute, c.model, 0);
        EXPECT_EQ(controller->handleMessage(&message), c.answer);
    }
    // The condition follows the static branching switch, which SetUp has turned off, and not the
    // number of branches in this processor.
    EXPECT_FALSE(controller->checkCondition(GActionProcessorController::kShowBranchesCondition));
    GActionProcessor::setBranchingEnabled(true);
    EXPECT_TRUE(controller->checkCondition(GActionProcessorController::kShowBranchesCondition));
    EXPECT_FALSE(controller->checkCondition("other"));
    // A view name the controller does not know gives null, just as an unknown condition gives
    // false.
    EXPECT_EQ(controller->createView("other", nullptr), nullptr);
}

TEST_F(EditHistory, aRegisteredFilterIsChosenInTheFilterList) {
    GActionProcessor::setClock(&EditHistory::fakeClock);
    for (const char* name : {"keep1", "drop1", "keep2"}) perform(name);
    // Registered with the class and not with one controller, and before the controller is made,
    // whose list is then expected to offer it.
    GActionProcessorController::addActionFilter(new HistoryPrefixFilter("drop"), true, u"Dropped Only");
    makeController();
    EXPECT_TRUE(controller->checkCondition(GActionProcessorController::kHasFiltersCondition));
    auto* list =
        dynamic_cast<UStringListValue*>(controller->findValue(GActionProcessorController::kFilterListValue));
    ASSERT_NE(list, nullptr);
    // At least two: the entry for no filter and the one added here. Other registrations may add
    // more, so the position is looked up by title and not assumed.
    ASSERT_GE(list->countStrings(), 2);
    EXPECT_EQ(utf8(String(list->getString(0))), "-");
    const int32 entry = list->indexOf(u"Dropped Only");
    ASSERT_GT(entry, 0);
    GActionProcessorDef* def = table();
    EXPECT_EQ(def->countRows(), 3) << "entry 0 is no filter";
    HistoryListener listener;
    controller->addDependent(&listener);
    controller->setValueNotify(GActionProcessorController::kFilterListTag, entry);
    controller->removeDependent(&listener);
    // Choosing a filter has its own message, apart from the one for a changed history.
    EXPECT_EQ(listener.messages, std::vector<int32>{GActionProcessorController::kFilterChanged});
    EXPECT_EQ(column(def, GActionProcessorDef::kActionColumn), std::vector<std::string>{"drop1"});
    GActionProcessor::setClock(nullptr);
}

TEST_F(EditHistory, withoutProcessorTheButtonsDoNothingAndTheTableIsEmpty) {
    // Kept in locals and not in the fixture's members, so the test releases them itself, the table
    // before its controller.
    auto* empty = new GActionProcessorController(nullptr, nullptr);
    auto* def = new GActionProcessorDef(empty);
    def->attached(true);
    EXPECT_EQ(def->countRows(), 0);
    // Each button is pressed in turn; with no processor to act on, the press must simply return.
    for (int32 tag :
         {GActionProcessorController::kPerformUndoTag, GActionProcessorController::kPerformRedoTag,
          GActionProcessorController::kActivateSelectedTag, GActionProcessorController::kRemoveInactiveTag})
        empty->setValueNotify(tag, 1);
    def->moveExecutionLine(0);
    // Without a processor this button stays enabled, unlike the case where a processor has a
    // single branch left.
    EXPECT_TRUE(empty->isValueEnabled(GActionProcessorController::kRemoveInactiveTag));
    def->release();
    empty->release();
}

// Opening the history: the built-in template goes into a skin that lacks it, the window is
// titled after its owner, and opening it again for the same processor brings the same window up.
TEST_F(EditHistory, opensOneWindowPerProcessorFromTheBuiltInTemplate) {
    // The fake desktop has to exist before the first window is made.
    FakeWindowSystem windows;
    UIWizard* previous = UIWizard::instance();
    // The extra reference keeps the current wizard alive while another takes its place, so that it
    // can be put back at the end.
    previous->addRef();
    UIWizard::setInstance(new UIWizard);
    ASSERT_EQ(UIWizard::instance()->getDescription()->findTemplate(GActionProcessorController::kTemplateName),
              nullptr);
    auto* owner = new UDocWindow(URect(FRect(0, 0, 300, 200)), 0, u"Show.rlpr");
    // Counted after the owner is made, so that the differences below come from history windows
    // alone.
    const int32 before = windows.desktop->getWindowCount();

    ASSERT_TRUE(GActionProcessorController::openEditHistory(processor, owner));
    EXPECT_NE(UIWizard::instance()->getDescription()->findTemplate(GActionProcessorController::kTemplateName),
              nullptr);
    ASSERT_EQ(windows.desktop->getWindowCount(), before + 1);
    UWindow* shown = windows.desktop->findWindowByModel(nullptr, processor);
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(utf8(shown->getName()), "Edit History - Show.rlpr");
    // The template's "matrix" is the controller's history table.
    CmArray tables;
    // Searches for views of one class, which is what makes the static cast of the single result
    // valid.
    shown->collectSubViewsOfClass("UMatrixView", tables, true);
    ASSERT_EQ(tables.count(), 1);
    auto* matrix = static_cast<UMatrixView*>(tables.at(0));
    EXPECT_TRUE(matrix->getDefinition()->isTypeOf("GActionProcessorDef"));

    EXPECT_TRUE(GActionProcessorController::openEditHistory(processor, owner));
    EXPECT_EQ(windows.desktop->getWindowCount(), before + 1) << "the same window again";
    // This processor lives on the stack and has a window of its own, which must be closed before
    // the test returns. It is opened without an owner, which is allowed.
    GActionProcessor other;
    EXPECT_TRUE(GActionProcessorController::openEditHistory(&other, nullptr));
    EXPECT_EQ(windows.desktop->getWindowCount(), before + 2) << "one window per processor";

    // Both windows are closed while both processors and the fake desktop still exist.
    for (GActionProcessor* each : {processor, &other})
        if (UWindow* window = windows.desktop->findWindowByModel(nullptr, each)) window->close();
    owner->release();
    UIWizard::setInstance(previous);
}

// A skin that brings its own history template names the window: its title, then the owner's.
TEST_F(EditHistory, theWindowTakesTheTitleOfTheSkinsTemplate) {
    FakeWindowSystem windows;
    UIWizard* previous = UIWizard::instance();
    previous->addRef();
    struct Case {
        const char* what;
        const char8* skin; // null: the built-in template
        const char16* ownerTitle;
        const char* windowTitle;
    };
    // An owner with an empty title adds neither a name nor the separator. In the last row the
    // template's own title, Undo List, replaces Edit History, and the owner's title is still
    // joined to it.
    const Case cases[] = {
        {"built-in, owner titled", nullptr, u"Show.rlpr", "Edit History - Show.rlpr"},
        {"built-in, owner untitled", nullptr, u"", "Edit History"},
        {"the skin's own, owner titled",
         "<skin><templates><template name=\"UndoRedoDialog\" title=\"Undo List\">"
         "<view name=\"matrix\" size=\"0,0,300,200\" attach=\"all\"/></template></templates></skin>",
         u"Show.rlpr", "Undo List - Show.rlpr"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new wizard for each row, so that a template added in one pass cannot name the window
        // of the next.
        UIWizard::setInstance(new UIWizard);
        if (c.skin) UIWizard::instance()->addDescription(c.skin);
        auto* owner = new UDocWindow(URect(FRect(0, 0, 300, 200)), 0, c.ownerTitle);
        ASSERT_TRUE(GActionProcessorController::openEditHistory(processor, owner));
        UWindow* shown = windows.desktop->findWindowByModel(nullptr, processor);
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(utf8(shown->getName()), c.windowTitle);
        // All rows use the same processor. A window left open would be brought up again in the
        // next pass and still carry the old title.
        shown->close();
        owner->release();
    }
    UIWizard::setInstance(previous);
}

} // namespace
