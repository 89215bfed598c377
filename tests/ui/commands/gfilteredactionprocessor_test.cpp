/*
 * Runs undo and redo through a view that filters one history by owner and through a processor that
 * joins several histories into one order. The fixture performs actions whose single step writes to
 * a shared journal, and the tests read from it which steps were undone or redone and in what
 * order. A step text such as "pool:A" carries both the owner the filter matches on and the name
 * the journal shows. The history options are static, so the fixture sets them before each test and
 * switches branching off again afterwards.
 */
#include "sequencer/ui/commands/gfilteredactionprocessor.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/objects/updatehandler.h"
#include "sequencer/base/strings/fstring.h"
#include "sequencer/foundation/containers/cmlinkedlist.h"
#include "sequencer/ui/commands/gaction.h"
#include "sequencer/ui/commands/gactiontarget.h"
#include "sequencer/ui/commands/gcombinedactionprocessor.h"
#include "tests/support/changerecorder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A step of an object of one owner ("pool", "track"); the journal shows what was undone.
class OwnedStep : public GActionTarget {
public:
    OwnedStep(std::string owner, std::string name, std::vector<std::string>& journal)
        : owner(std::move(owner)), name(std::move(name)), journal(journal) {}
    bool doIt() override { return note("do"); }
    bool undoIt() override { return note("undo"); }
    bool redoIt() override { return note("redo"); }
    bool note(const char* what) {
        journal.push_back(std::string(what) + " " + name);
        return true;
    }
    std::string owner;
    std::string name;
    // Only a reference: the fixture declares its journal before the processors, so it outlives the
    // steps kept in their histories.
    std::vector<std::string>& journal;
};

class OwnerFilter : public FObjectFilter {
public:
    explicit OwnerFilter(std::string owner) : owner(std::move(owner)) {}
    bool matches(FObject* object) override {
        auto* step = dynamic_cast<OwnedStep*>(object);
        return step && step->owner == owner;
    }
    std::string owner;
};

// A project history, the pool's own history, the pool's filtered view of the project and the
// combined processor the pool shows.
class JoinedHistories : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(UpdateHandler::instance(true), nullptr);
        GActionProcessor::setBranchingEnabled(false);
        GActionProcessor::setHistoryLimit(-1);
        filtered = new GFilteredActionProcessor(&project, new OwnerFilter("pool"));
        // Both members join while their histories are empty, because actions from before the join
        // are not offered for undo.
        combined.addProcessor(&pool);
        combined.addProcessor(filtered);
        combined.setTargetProcessor(&pool);
    }
    void TearDown() override {
        filtered->release();
        GActionProcessor::setBranchingEnabled(false);
    }

    // Performs an action of one step named "owner:name" on the processor.
    bool perform(GActionProcessorBase& into, const std::string& step) {
        // For "pool:A" the colon is at 4, so the owner is "pool" and the name, from 5 on, is "A";
        // the whole text becomes the title. Without a colon npos + 1 wraps to 0, and owner and
        // name would both be the whole text.
        const size_t colon = step.find(':');
        auto* action = new GAction("Edit", "Test");
        auto* target = new OwnedStep(step.substr(0, colon), step.substr(colon + 1), journal);
        action->addTarget(target->getInterface(), false);
        const bool done = into.perform(action, String(step.c_str()).text16());
        action->release();
        return done;
    }
    // The dash stands for no action, so a failed comparison prints readable text instead of
    // dereferencing null.
    std::string titleOf(GAction* action) { return action ? String(action->getTitle()).text8() : "-"; }

    std::vector<std::string> journal;
    GActionProcessor project;
    GActionProcessor pool;
    GFilteredActionProcessor* filtered = nullptr;
    GCombinedActionProcessor combined;
};

} // namespace

TEST_F(JoinedHistories, undoFollowsThePoolsActionsAndSkipsTheProjectsOthers) {
    ASSERT_TRUE(perform(project, "pool:A"));
    ASSERT_TRUE(perform(project, "track:B"));
    ASSERT_TRUE(perform(project, "pool:C"));
    journal.clear();

    EXPECT_EQ(titleOf(combined.getUndoAction()), "pool:C");
    EXPECT_TRUE(combined.undo());
    EXPECT_EQ(titleOf(combined.getUndoAction()), "pool:A") << "out of order, past B";
    EXPECT_TRUE(combined.undo());
    EXPECT_EQ(journal, (std::vector<std::string>{"undo C", "undo A"}));
    EXPECT_EQ(titleOf(project.getUndoAction()), "track:B") << "B stays done";
    // The project could still undo B, but B does not match the filter, so the joined history is at
    // its end.
    EXPECT_EQ(combined.getUndoAction(), nullptr);
    EXPECT_FALSE(combined.undo());

    journal.clear();
    EXPECT_TRUE(combined.redo());
    EXPECT_TRUE(combined.redo());
    EXPECT_FALSE(combined.redo());
    EXPECT_EQ(journal, (std::vector<std::string>{"redo A", "redo C"}));
}

TEST_F(JoinedHistories, undoAndRedoKeepTheOrderAcrossMembers) {
    // The combined undo stack grows in this order: A for the view, P1 for the pool, B for the
    // view, P2 for the pool.
    ASSERT_TRUE(perform(project, "pool:A"));
    ASSERT_TRUE(perform(combined, "pool:P1")) << "goes to the target member";
    EXPECT_EQ(titleOf(pool.getUndoAction()), "pool:P1");
    ASSERT_TRUE(perform(project, "track:B"));
    ASSERT_TRUE(perform(combined, "pool:P2"));
    journal.clear();
    while (combined.undo()) {
    }
    EXPECT_EQ(journal, (std::vector<std::string>{"undo P2", "undo A", "undo P1"}))
        << "B's entry on the stack finds A, the filter's latest; A's own entry then finds none";
    journal.clear();
    while (combined.redo()) {
    }
    EXPECT_EQ(journal, (std::vector<std::string>{"redo P1", "redo A", "redo P2"}));
}

TEST_F(JoinedHistories, aBranchPointBeforeTheOnlyConcernedActionOffersNoUndo) {
    GActionProcessor::setBranchingEnabled(true);
    ASSERT_TRUE(perform(project, "pool:A"));
    ASSERT_TRUE(perform(project, "track:T"));
    ASSERT_TRUE(perform(project, "track:X"));
    // Undoing X makes T the current point again; with branching on, Y then starts a second branch
    // beside X instead of replacing it.
    ASSERT_TRUE(project.undo());
    ASSERT_TRUE(perform(project, "track:Y")); // T now has two followers, X and Y
    journal.clear();
    // Going back from Y, the view meets the branch at T before it gets to A, so A is not offered
    // although it matches the filter.
    EXPECT_EQ(filtered->getUndoAction(), nullptr);
    EXPECT_FALSE(filtered->undo());
    EXPECT_TRUE(journal.empty());

    // The counterpart without a branch: T alone between the end of the history and A does not hide
    // A.
    GActionProcessor::setBranchingEnabled(false);
    GActionProcessor straight;
    GFilteredActionProcessor view(&straight, new OwnerFilter("pool"));
    ASSERT_TRUE(perform(straight, "pool:A"));
    ASSERT_TRUE(perform(straight, "track:T"));
    EXPECT_EQ(titleOf(view.getUndoAction()), "pool:A") << "without the branch it is offered";
}

TEST_F(JoinedHistories, aClearedMemberLeavesBothStacks) {
    ASSERT_TRUE(perform(pool, "pool:P1"));
    ASSERT_TRUE(perform(project, "pool:A"));
    ASSERT_TRUE(perform(pool, "pool:P2"));
    ASSERT_TRUE(perform(pool, "pool:P3"));
    ASSERT_TRUE(combined.undo()); // P3 onto the redo stack
    // Performed were P1, A, P2 and P3. With P3 undone, P1 and P2 are the pool's entries left for
    // undo.
    EXPECT_EQ(combined.countOnUndoStack(&pool), 2);
    EXPECT_EQ(combined.countOnRedoStack(&pool), 1);

    // The pool is cleared directly and not through the combined processor, which must still drop
    // the pool's entries and keep the view's.
    ASSERT_TRUE(pool.clear());
    EXPECT_EQ(combined.countOnUndoStack(&pool), 0);
    EXPECT_EQ(combined.countOnRedoStack(&pool), 0);
    EXPECT_EQ(combined.countOnUndoStack(filtered), 1);
    EXPECT_EQ(titleOf(combined.getUndoAction()), "pool:A");
}

TEST_F(JoinedHistories, historyFromBeforeTheJoinIsNotOffered) {
    GActionProcessor earlier;
    ASSERT_TRUE(perform(earlier, "pool:Old"));
    GCombinedActionProcessor late;
    late.addProcessor(&earlier);
    EXPECT_EQ(late.getUndoAction(), nullptr);
    EXPECT_FALSE(late.undo());
    OwnerFilter pools("pool");
    EXPECT_EQ(titleOf(late.findAction(&pools)), "pool:Old") << "yet it is found";
}

TEST_F(JoinedHistories, theFilteredViewPassesTheProjectsChangesOn) {
    ChangeRecorder seen;
    filtered->addDependent(&seen);
    // The step belongs to "track" and does not match the view's filter, yet its changes are
    // reported: the filter picks actions, not change messages.
    ASSERT_TRUE(perform(project, "track:B"));
    ASSERT_TRUE(project.undo());
    ASSERT_TRUE(filtered->clear());
    filtered->removeDependent(&seen);
    const std::vector<int32> codes = {GActionProcessorBase::kActionAdded, GActionProcessorBase::kActionUndone,
                                      GActionProcessorBase::kHistoryCleared,
                                      GActionProcessorBase::kHistoryCleared};
    EXPECT_EQ(seen.messages, codes) << "the project's clear, then the view's own";
    EXPECT_EQ(project.getRedoAction(), nullptr) << "the whole history went";
}

TEST_F(JoinedHistories, lockingGoesToTheMembers) {
    combined.lock(true);
    EXPECT_TRUE(pool.isLocked());
    EXPECT_TRUE(project.isLocked()) << "through the filtered view";
    EXPECT_TRUE(combined.isLocked());
    combined.lock(false);
    EXPECT_FALSE(combined.isLocked());
    // A view without a processor counts as locked and refuses to undo or to add instead of
    // reaching for one.
    GFilteredActionProcessor empty;
    EXPECT_TRUE(empty.isLocked()) << "no processor";
    EXPECT_FALSE(empty.undo());
    EXPECT_FALSE(empty.addAction(nullptr));
}

TEST_F(JoinedHistories, collectingAnswersWhetherAMemberFoundOne) {
    ASSERT_TRUE(perform(pool, "pool:P1"));
    ASSERT_TRUE(perform(project, "track:B"));
    OwnerFilter tracks("track");
    CmLinkedList found;
    found.setOwnership(CmContainer::kSharing);
    // B can be reached only through the view, whose own filter is for "pool". It is found all the
    // same, so collecting goes by the filter passed in.
    EXPECT_TRUE(combined.collectActions(&tracks, found));
    EXPECT_EQ(found.count(), 1);
    OwnerFilter none("none");
    // The list was already filled by the search before, so the answer has to come from this search
    // and not from the list's count.
    EXPECT_FALSE(combined.collectActions(&none, found));
}

TEST(FilteredAndCombinedProcessors, areMadeByNameAndCloneEmpty) {
    for (const char8* name : {"GFilteredActionProcessor", "GCombinedActionProcessor"}) {
        SCOPED_TRACE(name);
        CmObject* made = castToCmObject(ClassFactory::instance()->createInstance(name));
        ASSERT_NE(made, nullptr);
        EXPECT_TRUE(made->isTypeOf("GActionProcessorBase"));
        auto* processor = static_cast<GActionProcessorBase*>(made);
        EXPECT_EQ(processor->getUndoAction(), nullptr);
        CmObject* copy = made->clone();
        ASSERT_NE(copy, nullptr);
        EXPECT_TRUE(copy->isA(name));
        copy->release();
        made->release();
    }
    GActionProcessor project;
    auto* view = new GFilteredActionProcessor(&project, new OwnerFilter("pool"));
    // One reference is the test's own and one is held by the view.
    EXPECT_EQ(project.getRefCount(), 2);
    auto* copy = static_cast<GFilteredActionProcessor*>(view->clone());
    // The clone takes neither processor nor filter along, so releasing the view is enough to bring
    // the project back to one reference.
    EXPECT_EQ(copy->getProcessor(), nullptr);
    EXPECT_EQ(copy->getFilter(), nullptr);
    copy->release();
    view->release();
    EXPECT_EQ(project.getRefCount(), 1);
}
