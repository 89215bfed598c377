// The history's position with its saved mark, and the macro-open state that keeps undo and redo
// away while a macro collects commands.
#include "sequencer/base/objects/updatehandler.h"
#include "sequencer/ui/commands/gaction.h"
#include "sequencer/ui/commands/gactionnode.h"
#include "sequencer/ui/commands/gactionprocessor.h"
#include "sequencer/ui/commands/gactiontarget.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Time stands still unless a test moves it, so whether two actions merge depends on the gap a test
// asks for and not on how fast the machine runs.
int64 actionPositionFakeNow = 0;
int64 actionPositionFakeClock() {
    return actionPositionFakeNow;
}
// Shared by the Counted targets of this program part and set to zero in SetUp; a test compares two
// readings to prove that no target ran in between.
int steps = 0;

// A target that only counts what it is asked to do; mergeable ones absorb each other.
class Counted : public GActionTarget {
public:
    explicit Counted(bool mergeable = false) : mergeable(mergeable) {}
    // Counting up from zero keeps the result true, so a step of this target does not fail and a
    // refusal must come from the processor.
    bool doIt() override { return ++steps > 0; }
    bool undoIt() override { return ++steps > 0; }
    bool redoIt() override { return ++steps > 0; }
    // Both sides have to be mergeable. The static_cast relies on the tests here adding no other
    // kind of target than Counted.
    bool merge(IActionTarget* other) override {
        auto* newer = static_cast<Counted*>(GActionTarget::fromInterface(other));
        return mergeable && newer && newer->mergeable;
    }
    bool mergeable;
};

// Clock, history limit and branching are static settings shared by the processors, so SetUp puts
// them into a known state before a test instead of relying on the test that ran before.
class Position : public ::testing::Test {
protected:
    void SetUp() override {
        actionPositionFakeNow = 0;
        steps = 0;
        GActionProcessor::setClock(&actionPositionFakeClock);
        GActionProcessor::setHistoryLimit(-1);
        GActionProcessor::setBranchingEnabled(false);
        ASSERT_NE(UpdateHandler::instance(true), nullptr);
    }
    void TearDown() override {
        GActionProcessor::setClock(nullptr);
        GActionProcessor::setHistoryLimit(-1);
    }
    // One action of one target; far enough from the previous one not to merge unless asked.
    bool perform(bool mergeable = false, int64 gap = 10000) {
        // The default gap of 10000 lies far above the 100 that the merging test passes, so even
        // mergeable actions stay separate entries unless a test shortens the gap.
        actionPositionFakeNow += gap;
        auto* action = new GAction("Edit", "Test");
        action->addTarget((new Counted(mergeable))->getInterface(), false);
        bool done = processor.perform(action, u"Step");
        // Gives up the reference that came with new; an action that was recorded lives on in the
        // history.
        action->release();
        return done;
    }

    GActionProcessor processor;
};

// Walks root, first, second, back to the root and forward again. The serials belong to the entries
// and not to their depth, so undo and redo bring back the numbers seen before.
TEST_F(Position, everyEntryGetsItsOwnSerialAndTheRootIsZero) {
    EXPECT_EQ(processor.getCurrentPosition(), 0);
    EXPECT_FALSE(processor.isModified());
    ASSERT_TRUE(perform());
    ASSERT_TRUE(perform());
    const int64 second = processor.getCurrentPosition();
    ASSERT_TRUE(processor.undo());
    const int64 first = processor.getCurrentPosition();
    EXPECT_NE(first, 0);
    EXPECT_NE(first, second);
    ASSERT_TRUE(processor.undo());
    EXPECT_EQ(processor.getCurrentPosition(), 0);
    ASSERT_TRUE(processor.redo());
    EXPECT_EQ(processor.getCurrentPosition(), first) << "redo comes back to the same entry";
    // A new action in place of the undone one is a new entry with a new serial.
    ASSERT_TRUE(perform());
    // This entry stands at the same depth as the replaced one. If it took over that serial, a
    // saved mark on the dropped entry would match a different change.
    EXPECT_NE(processor.getCurrentPosition(), second);
}

TEST_F(Position, theSavedMarkComparesWithTheCurrentPosition) {
    struct Case {
        const char* step;
        bool modified;
    };
    ASSERT_TRUE(perform());
    processor.markSaved();
    std::vector<Case> seen;
    // Reads the state right after the step, because a later step would change the answer; the
    // comparison with the expected list comes at the end.
    auto note = [&](const char* step) { seen.push_back({step, processor.isModified()}); };
    note("saved");
    perform();
    note("one more");
    processor.undo();
    note("back at the saved entry");
    processor.undo();
    note("before the saved entry");
    processor.redo();
    note("redone to the saved entry");
    // The undone entry after the saved one is dropped here, and the position is again one entry
    // past the mark.
    perform();
    note("a branch replaces what followed");
    const std::vector<Case> expected = {
        {"saved", false},
        {"one more", true},
        {"back at the saved entry", false},
        {"before the saved entry", true},
        {"redone to the saved entry", false},
        {"a branch replaces what followed", true},
    };
    // Must stop the test on a mismatch, because the loop uses the same index for both lists.
    ASSERT_EQ(seen.size(), expected.size());
    for (size_t i = 0; i < seen.size(); i++)
        EXPECT_EQ(seen[i].modified, expected[i].modified) << expected[i].step;
}

// In both halves the position still equals the saved one, so comparing serials alone would report
// an unmodified document.
TEST_F(Position, aMergeIntoTheSavedEntryOrAnUnrecordedChangeModifies) {
    ASSERT_TRUE(perform(true));
    processor.markSaved();
    // A gap of 100 lets the second action merge into the saved entry: there is still one entry,
    // but its content is newer than the mark.
    ASSERT_TRUE(perform(true, 100));
    EXPECT_EQ(processor.getUndoAction()->getPreviousAction(), nullptr) << "merged into one entry";
    EXPECT_TRUE(processor.isModified()) << "the saved entry now holds a change the file lacks";

    processor.clear();
    processor.markSaved();
    // With a limit of 0 the action runs but leaves no entry, so the position stays at the root,
    // where the mark was just set.
    GActionProcessor::setHistoryLimit(0);
    ASSERT_TRUE(perform());
    EXPECT_EQ(processor.getCurrentPosition(), 0);
    EXPECT_TRUE(processor.isModified()) << "a change kept in no history still modifies";
    processor.markSaved();
    EXPECT_FALSE(processor.isModified());
}

// A change that the tree no longer shows must not let the document look saved, and a tree change
// that hides nothing keeps it saved.
TEST_F(Position, theSavedMarkSurvivesOnlyTreeChangesThatHideNoChange) {
    // One unmergeable action far from the previous one.
    static auto act = [](GActionProcessor& h) {
        actionPositionFakeNow += 10000;
        auto* action = new GAction("Edit", "Test");
        action->addTarget((new Counted)->getInterface(), false);
        h.perform(action, u"Step");
        action->release();
        // The action just performed is the next one to undo. The pointer is borrowed from the
        // history and is good only while the entry exists.
        return h.getUndoAction();
    };
    struct Case {
        const char* name;
        // A plain function pointer takes only lambdas without captures; the cases can still call
        // act because it is static.
        void (*run)(GActionProcessor& h);
        bool modified;
    };
    const std::vector<Case> cases = {
        {"clearing a modified history",
         [](GActionProcessor& h) {
             act(h);
             h.clear();
         },
         true},
        {"clearing an unmodified history",
         [](GActionProcessor& h) {
             act(h);
             h.markSaved();
             h.clear();
         },
         false},
        {"cutting the oldest entries while the root was saved",
         [](GActionProcessor& h) {
             // Three actions under a limit of 2 leave the second and third. Two undos then reach
             // the root, but the first change can no longer be undone, so this root is not the
             // saved empty state.
             GActionProcessor::setHistoryLimit(2);
             act(h);
             act(h);
             act(h);
             h.undo();
             h.undo();
         },
         true},
        {"removing the current entry after the saved one",
         [](GActionProcessor& h) {
             act(h);
             h.markSaved();
             // The position falls back to the saved entry, yet the removed action was done after
             // the save and must still count.
             h.removeAction(act(h));
         },
         true},
        {"removing an undone entry that the saved one followed",
         [](GActionProcessor& h) {
             // After the removal, redo reaches the saved entry without the change of the first
             // action, which was part of the saved state.
             GAction* first = act(h);
             act(h);
             h.markSaved();
             h.undo();
             h.undo();
             h.removeAction(first);
             h.redo();
         },
         true},
        {"removing a done entry that the saved one follows",
         [](GActionProcessor& h) {
             // Both changes were done at the save and the current entry stays the marked one, so
             // the tree loses an entry but the document does not differ.
             GAction* first = act(h);
             act(h);
             h.markSaved();
             h.removeAction(first);
         },
         false},
        {"undoing an older entry out of order",
         [](GActionProcessor& h) {
             // The saved entry stays current while an older change below it is undone, so the
             // content differs although the position does not.
             GAction* first = act(h);
             act(h);
             h.markSaved();
             EXPECT_TRUE(h.undoAction(first));
         },
         true},
    };
    for (const Case& c : cases) {
        // The limit is static and one case lowers it to 2; without this the later cases would run
        // with that limit.
        GActionProcessor::setHistoryLimit(-1);
        GActionProcessor history;
        c.run(history);
        EXPECT_EQ(history.isModified(), c.modified) << c.name;
    }
}

// One action is done and one undone beforehand, so both undo and redo would have work to do and
// only the open macro can make them refuse.
TEST_F(Position, undoAndRedoRefuseWhileAMacroIsOpen) {
    ASSERT_TRUE(perform());
    ASSERT_TRUE(perform());
    ASSERT_TRUE(processor.undo());
    const int before = steps;
    processor.setMacroOpen(true);
    processor.setMacroOpen(true);
    EXPECT_TRUE(processor.isMacroOpen());
    EXPECT_TRUE(processor.isLocked());
    EXPECT_FALSE(processor.undo());
    EXPECT_FALSE(processor.redo());
    EXPECT_EQ(steps, before) << "nothing ran";
    processor.setMacroOpen(false);
    EXPECT_FALSE(processor.isLocked()) << "a repeated switch took no second count";
    EXPECT_TRUE(processor.redo());
    // The macro state shares the lock count with other holders of the lock.
    processor.lock(true);
    // The count goes from 1 to 2 and back to 1, so closing the macro must leave the other holder's
    // lock in place; only the unlock that follows brings it to 0.
    processor.setMacroOpen(true);
    processor.setMacroOpen(false);
    EXPECT_TRUE(processor.isLocked());
    processor.lock(false);
    EXPECT_TRUE(processor.undo());
}

} // namespace
