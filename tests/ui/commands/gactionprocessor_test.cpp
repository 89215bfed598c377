/*
 * Runs scripted edits through undo histories and compares the resulting tree, the order of target
 * steps, the messages sent and the actions logged with what is expected. The targets write into
 * one shared journal and the fixture turns a history into a line of text, so many tests are tables
 * of steps with expected strings. Clock, history limit, branching and default processor are static
 * and shared by the processors: the fixture resets the first three around a test, and the test
 * that sets a default processor clears it itself. In several tables the rows build on each other,
 * so their order matters.
 */
#include "sequencer/ui/commands/gactionprocessor.h"

#include "sequencer/base/objects/updatehandler.h"
#include "sequencer/base/strings/fstring.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/foundation/messages/fmessenger.h"
#include "sequencer/ui/commands/gaction.h"
#include "sequencer/ui/commands/gactionnode.h"
#include "sequencer/ui/commands/gactionnodeiterator.h"
#include "sequencer/ui/commands/gactiontarget.h"
#include "sequencer/ui/window/application/gapplication.h"
#include "sequencer/ui/window/core/iapplicationobserver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

// Filled by the steps of whichever processor runs them, in the order they run. Tests that read it
// clear it first or look only at its end.
std::vector<std::string> actionProcessorJournal;
// While set, every target step notes whether this processor answered busy.
GActionProcessorBase* watched = nullptr;
// Set by hand, so the 799 and 800 ms cases hit the merge limit exactly.
int64 actionProcessorFakeNow = 0;
int64 actionProcessorFakeClock() {
    return actionProcessorFakeNow;
}

// A target that records what it does; targets of the same mergeable name absorb each other.
class ActionProcessorStep : public GActionTarget {
public:
    ActionProcessorStep(std::string name, bool mergeable) : name(std::move(name)), mergeable(mergeable) {}
    bool doIt() override { return log("do"); }
    bool undoIt() override { return log("undo"); }
    bool redoIt() override { return log("redo"); }
    // Both sides have to be mergeable. The names are not compared, so M takes in N in the 799 ms
    // case. The static_cast relies on the tests here adding no other kind of target.
    bool merge(IActionTarget* other) override {
        ActionProcessorStep* newer = static_cast<ActionProcessorStep*>(GActionTarget::fromInterface(other));
        return mergeable && newer && newer->mergeable;
    }
    // Returns true so that the step counts as done. With a watched processor that is not busy the
    // entry reads "do A idle" instead of "do A", which makes a plain comparison of the journal
    // fail.
    bool log(const char* what) {
        actionProcessorJournal.push_back(std::string(what) + " " + name +
                                         (watched && !watched->isBusy() ? " idle" : ""));
        return true;
    }
    std::string name;
    bool mergeable;
};

// Matches the targets and actions named by its text.
class NameFilter : public FObjectFilter {
public:
    explicit NameFilter(std::string name) : name(std::move(name)) {}
    // The cast gives null for null and for any object that is not an ActionProcessorStep, and both
    // answer false.
    bool matches(FObject* object) override {
        auto* step = dynamic_cast<ActionProcessorStep*>(object);
        return step && step->name == name;
    }
    std::string name;
};

// Keeps the codes in the order they arrive. The constant reference counts mean that nobody can
// delete it through release; the fixture owns it as a member.
class ActionProcessorRecorder : public IDependent {
public:
    tresult queryInterface(const TUID&, void**) override { return kNoInterface; }
    uint32 addRef() override { return 1; }
    uint32 release() override { return 1; }
    void update(FUnknown*, int32 message) override { codes.push_back(message); }
    std::vector<int32> codes;
};

// The text is copied into a std::string before the temporary String goes away. A missing action
// shows as "-".
std::string titleOf(GAction* action) {
    return action ? String(action->getTitle()).text8() : std::string("-");
}

class Processor : public ::testing::Test {
protected:
    void SetUp() override {
        actionProcessorJournal.clear();
        actionProcessorFakeNow = 0;
        GActionProcessor::setClock(&actionProcessorFakeClock);
        GActionProcessor::setHistoryLimit(-1);
        GActionProcessor::setBranchingEnabled(false);
        ASSERT_NE(UpdateHandler::instance(true), nullptr);
        processor.addDependent(&recorder);
    }
    void TearDown() override {
        // The recorder is declared after the processor and so is destroyed before it; removing it
        // here keeps the processor from holding a dependent that is already gone.
        processor.removeDependent(&recorder);
        GActionProcessor::setClock(nullptr);
        GActionProcessor::setHistoryLimit(-1);
        GActionProcessor::setBranchingEnabled(false);
    }

    // Performs an action of one target per name ("A", or "A+B" for two); "~" before a name makes
    // it mergeable.
    bool perform(const std::string& title, GActionProcessor* into = nullptr) {
        // An empty title would skip the loop and give an action without targets.
        auto* action = new GAction("Edit", "Test");
        std::string rest = title;
        while (!rest.empty()) {
            size_t plus = rest.find('+');
            // For "A+B" the plus is at 1, so the part is "A" and the rest "B". In the next round
            // no plus is found, substr takes the whole rest, and the rest becomes empty, which
            // ends the loop.
            std::string part = rest.substr(0, plus);
            rest = plus == std::string::npos ? "" : rest.substr(plus + 1);
            bool mergeable = part[0] == '~';
            auto* step = new ActionProcessorStep(mergeable ? part.substr(1) : part, mergeable);
            action->addTarget(step->getInterface(), false);
        }
        // The title keeps its "~" and "+", which is why expected histories read "~N" or "A+B"
        // while the journal shows bare target names. The temporary String lives until perform has
        // returned.
        bool done = (into ? into : &processor)->perform(action, String(title.c_str()).text16());
        // Drops the reference from new; the history keeps a recorded action alive.
        action->release();
        return done;
    }

    // The active path's titles with "|" after the current entry's, then the whole-tree walk.
    std::string history(GActionProcessor& p) {
        // "A| B / A B" means that A is done, B can be redone, and the tree holds both. An empty
        // history gives "| /".
        std::string text;
        // At the root there is no done entry to mark, so the bar comes first and the next title
        // follows without a space, as in "|G / G".
        if (p.getCurrent() == p.getRoot()) text += "|";
        for (GActionNode* e = p.getRoot()->getActiveChild(); e; e = e->getActiveChild()) {
            text += (text.empty() || text == "|" ? "" : " ") + titleOf(e->getAction());
            if (e == p.getCurrent()) text += "|";
        }
        text += " /";
        IActionIterator* walk = p.newIterator(GActionNodeIterator::kWholeTree);
        // An entry without an action is skipped. The iterator belongs to the caller, hence the
        // release after the loop.
        while (!walk->isDone())
            if (GAction* action = walk->nextAction()) text += " " + titleOf(action);
        walk->release();
        return text;
    }

    GActionProcessor processor;
    ActionProcessorRecorder recorder;
};

// One script step: 'd' perform (at the given time), 'u' undo, 'r' redo, 'g' begin a group, 'e'
// end it with the text as title, 'G' begin the global group, 'E' end it, 'x' removeActions of the
// text's name, 'o' undoAction of the text's action out of order, 'a' activate branch n, 'c' clear.
struct Op {
    char kind;
    const char* text = "";
    // The clock is set to this value and not moved on by it. Steps without a time run at 0, which
    // does not merge plain names because only "~" targets are mergeable.
    int64 at = 0;
    // The answer expected from the step. Beginning a group gives no answer and counts as true.
    bool ok = true;
};

// Gives the first match in walk order, or null. The pointer is borrowed from the history, so it
// must not be used after the entry is removed.
GAction* findTitled(GActionProcessor& p, const std::string& title) {
    IActionIterator* walk = p.newIterator(GActionNodeIterator::kWholeTree);
    GAction* found = nullptr;
    while (!walk->isDone() && !found)
        if (GAction* action = walk->nextAction())
            if (titleOf(action) == title) found = action;
    walk->release();
    return found;
}

// Plays a script on a fresh processor, then checks the tree as text, the number of branches and
// the last journal entries.
TEST_F(Processor, keepsItsHistoryAsTheScriptsSay) {
    struct Case {
        const char* behaviour;
        bool branching;
        int32 limit;
        std::vector<Op> ops;
        std::string history;
        int32 branches;
        // Only the end of the journal is compared, so a case lists just the steps that matter to
        // it.
        std::vector<std::string> journalTail;
    };
    // For the limit of 3: X is undone and stays as a side branch of A when B is performed. With D
    // the path would hold A B C D, so A goes and takes X along, which leaves B C D.
    const std::vector<Case> cases = {
        {"branching off drops the undone step",
         false,
         -1,
         {{'d', "A"}, {'d', "B"}, {'u'}, {'d', "C"}},
         "A C| / A C",
         1,
         {"undo B", "do C"}},
        {"branching on keeps it as a side branch",
         true,
         -1,
         {{'d', "A"}, {'d', "B"}, {'u'}, {'d', "C"}},
         "A C| / A C B",
         2,
         {"undo B", "do C"}},
        {"activating the side branch undoes C and redoes B",
         true,
         -1,
         {{'d', "A"}, {'d', "B"}, {'u'}, {'d', "C"}, {'a', "0"}},
         "A B| / A B C",
         2,
         {"undo C", "redo B"}},
        {"two merging actions 799 ms apart are one step with the newer title",
         false,
         -1,
         {{'d', "~M", 0}, {'d', "~N", 799}},
         "~N| / ~N",
         1,
         {"do M", "do N"}},
        {"at 800 ms they stay two steps",
         false,
         -1,
         {{'d', "~M", 0}, {'d', "~N", 800}},
         "~M ~N| / ~M ~N",
         1,
         {"do M", "do N"}},
        {"a history limit of 3 deletes the oldest with the branch that hung from it",
         true,
         3,
         {{'d', "A"}, {'d', "X"}, {'u'}, {'d', "B"}, {'d', "C"}, {'d', "D"}},
         "B C D| / B C D",
         1,
         {"do C", "do D"}},
        {"a group makes one step whose undo undoes all of it; it locks undo meanwhile",
         false,
         -1,
         {{'d', "A"}, {'g'}, {'d', "B"}, {'u', "", 0, false}, {'d', "C"}, {'e', "G"}, {'u'}},
         "A| G / A G",
         1,
         {"undo C", "undo B"}},
        {"only the outermost end records; a group without targets records nothing",
         false,
         -1,
         {{'g'}, {'g'}, {'d', "B"}, {'e', "inner", 0, false}, {'e', "G"}, {'g'}, {'e', "empty", 0, false}},
         "G| / G",
         1,
         {"do B"}},
        {"the global group ends as one step of the processor that took the first action",
         false,
         -1,
         {{'G'}, {'d', "A"}, {'d', "B"}, {'E', "Macro"}},
         "Macro| / Macro",
         1,
         {"do A", "do B"}},
        {"removeActions takes out the concerned entry and keeps its followers",
         false,
         -1,
         {{'d', "A"}, {'d', "B"}, {'d', "C"}, {'x', "B"}},
         "A C| / A C",
         1,
         {"do B", "do C"}},
        {"removeActions of one target of two keeps the action",
         false,
         -1,
         {{'d', "A+B"}, {'x', "B", 0, false}, {'u'}},
         "|A+B / A+B",
         1,
         {"do B", "undo A"}},
        {"an out-of-order undo moves the entry after current and is the next redo",
         false,
         -1,
         {{'d', "A"}, {'d', "B"}, {'d', "C"}, {'o', "A"}},
         "B C| A / B C A",
         1,
         {"do C", "undo A"}},
        {"an out-of-order undo whose move would be refused undoes nothing",
         true,
         -1,
         {{'d', "Z"}, {'d', "A"}, {'d', "B"}, {'u'}, {'d', "C"}, {'u'}, {'o', "Z", 0, false}},
         "Z A| C / Z A C B",
         2,
         {"do C", "undo C"}},
        {"removeActions takes the concerned targets out of an open group as well",
         false,
         -1,
         {{'g'}, {'d', "A+B"}, {'x', "B", 0, false}, {'e', "G"}, {'u'}},
         "|G / G",
         1,
         {"do B", "undo A"}},
        {"clear empties the history",
         false,
         -1,
         {{'d', "A"}, {'c'}, {'u', "", 0, false}},
         "| /",
         1,
         {"do A"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.behaviour);
        // Constructed before the settings of the case are applied; the reset at the end of the
        // round makes each construction happen under the defaults.
        GActionProcessor p;
        actionProcessorJournal.clear();
        GActionProcessor::setBranchingEnabled(c.branching);
        GActionProcessor::setHistoryLimit(c.limit);
        for (const Op& op : c.ops) {
            SCOPED_TRACE(std::string(1, op.kind) + op.text);
            actionProcessorFakeNow = op.at;
            bool ok = true;
            switch (op.kind) {
            case 'd':
                ok = perform(op.text, &p);
                break;
            case 'u':
                ok = p.undo();
                break;
            case 'r':
                ok = p.redo();
                break;
            case 'g':
                p.beginGroup();
                break;
            case 'e':
                // False for an inner end, which only closes its level, and for an outermost end
                // with nothing collected. In both cases no entry is recorded.
                ok = p.endGroup(String(op.text).text16());
                break;
            case 'G':
                // The global group is begun without naming a processor. In the script p takes the
                // first action, so the finished "Macro" entry is expected in its history.
                ok = GActionProcessor::beginGlobalGroup();
                break;
            case 'E':
                ok = GActionProcessor::endGlobalGroup(String(op.text).text16());
                break;
            case 'x': {
                // The answer tells whether an entry went. Taking B out of "A+B" shrinks the action
                // but answers false, and the later undo then runs only "undo A".
                NameFilter filter(op.text);
                ok = p.removeActions(&filter);
                break;
            }
            case 'o':
                // From A B C, undoing A gives "B C| A". In the refused case A is current with two
                // branches below it, and the journal must still end with "undo C", so the refusal
                // has to come before any target step runs.
                ok = p.undoAction(findTitled(p, op.text));
                break;
            case 'a':
                // Branch numbers do not follow the text of the walk: after A, B, undo and C the
                // walk lists C before B, yet number 0 brings back B.
                ok = p.activateBranch(std::stoi(op.text));
                break;
            case 'c':
                ok = p.clear();
                break;
            }
            EXPECT_EQ(ok, op.ok);
        }
        EXPECT_EQ(history(p), c.history);
        EXPECT_EQ(p.getBranchCount(), c.branches);
        // Without enough entries the iterator below would start before the beginning of the
        // journal, so the test has to stop here.
        ASSERT_GE(actionProcessorJournal.size(), c.journalTail.size());
        EXPECT_EQ(std::vector<std::string>(actionProcessorJournal.end() - c.journalTail.size(),
                                           actionProcessorJournal.end()),
                  c.journalTail);
        EXPECT_FALSE(p.isBusy());
        // The settings are static and would outlast p.
        GActionProcessor::setHistoryLimit(-1);
        GActionProcessor::setBranchingEnabled(false);
    }
}

// The steps run in one go on the same history: A and B are there before the table, its first step
// adds C, and the later steps count on these three entries.
TEST_F(Processor, tellsEveryChangeWithItsCode) {
    struct Case {
        const char* behaviour;
        std::vector<int32> codes;
    };
    NameFilter filterA("A");
    // No target has this name, so undoUntil finds nothing to stop at and must leave the history
    // untouched instead of undoing everything.
    NameFilter nothing("none");
    ASSERT_TRUE(perform("A"));
    ASSERT_TRUE(perform("B"));
    // With A B C done, undoing down to A takes three undos, so 1001 comes three times and 1004
    // closes the run. The redo runs forward over the same three entries and ends the same way.
    std::vector<std::pair<Case, std::function<void()>>> steps = {
        {{"perform", {1000}}, [&] { perform("C"); }},
        {{"undo", {1001}}, [&] { processor.undo(); }},
        {{"redo", {1002}}, [&] { processor.redo(); }},
        {{"undoUntil undoes down to A, then ends the steps", {1001, 1001, 1001, 1004}},
         [&] { EXPECT_TRUE(processor.undoUntil(&filterA)); }},
        {{"undoUntil concerning nothing sends nothing", {}},
         [&] { EXPECT_FALSE(processor.undoUntil(&nothing)); }},
        {{"redoUntil redoes A and the steps after it that A's filter does not concern",
          {1002, 1002, 1002, 1004}},
         [&] { EXPECT_TRUE(processor.redoUntil(&filterA)); }},
        {{"removeAction", {1}}, [&] { EXPECT_TRUE(processor.removeAction(processor.getUndoAction())); }},
        {{"stepping off", {1004}}, [&] { processor.setStepping(false); }},
        {{"branching switched", {1}}, [&] { GActionProcessor::setBranchingEnabled(true); }},
        {{"clear", {1003}}, [&] { processor.clear(); }},
    };
    for (auto& [c, run] : steps) {
        SCOPED_TRACE(c.behaviour);
        // Also drops the codes from the two actions performed before the table.
        recorder.codes.clear();
        run();
        EXPECT_EQ(recorder.codes, c.codes);
    }
    // The removal and the branching switch both arrive as code 1; neither flag may stay set and
    // colour a later update.
    EXPECT_EQ(processor.getFlags() &
                  (GActionProcessor::kStructureChanged | GActionProcessor::kBranchingSwitched),
              0)
        << "cleared once delivered";
}

TEST_F(Processor, postsUpdateEditMenusToTheApplicationOnlyWhenAvailabilityMayChange) {
    UApplication* application = new UApplication(1, u"Undo");
    FMessenger* messenger = FMessenger::instance();
    ASSERT_NE(messenger, nullptr);
    // Reads whether the message is queued and then empties the queue for this receiver, so a
    // message left by one case cannot make the next one pass.
    auto pending = [&] {
        bool queued = messenger->isMessagePending(static_cast<CmObject*>(application),
                                                  IActionProcessorHost::kUpdateEditMenusMessage);
        messenger->cancelMessages(static_cast<CmObject*>(application));
        return queued;
    };
    struct Case {
        const char* behaviour;
        std::function<void()> run;
        bool posted;
    };
    // The lock count runs 1, 2, 1, 0 through the lock cases. Only the changes between 0 and 1
    // alter what the menus may offer, so the two in the middle post nothing, and neither does an
    // undo that was refused.
    const std::vector<Case> cases = {
        {"perform", [&] { perform("A"); }, true},
        {"lock", [&] { processor.lock(true); }, true},
        {"a second lock", [&] { processor.lock(true); }, false},
        {"one unlock of two", [&] { processor.lock(false); }, false},
        {"a refused undo while locked", [&] { EXPECT_FALSE(processor.undo()); }, false},
        {"the last unlock", [&] { processor.lock(false); }, true},
        {"undo", [&] { processor.undo(); }, true},
        {"redo", [&] { processor.redo(); }, true},
        {"another perform", [&] { perform("B"); }, true},
        {"clear", [&] { processor.clear(); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.behaviour);
        c.run();
        EXPECT_EQ(pending(), c.posted);
    }
    application->release();
    // With the application gone, the perform that follows has nobody to post to and must still run
    // through.
    EXPECT_EQ(UApplication::instance(), nullptr);
    perform("C");
}

// The first half looks at the busy state from inside the target steps, because after a call has
// returned the processor is idle again.
TEST_F(Processor, isListedWhileItLivesAndBusyOnlyWhileItWorks) {
    watched = &processor;
    perform("A");
    processor.undo();
    processor.redo();
    // The pointer is global and would outlive the processor it points to, so it is cleared before
    // the test ends.
    watched = nullptr;
    EXPECT_EQ(actionProcessorJournal, (std::vector<std::string>{"do A", "undo A", "redo A"}))
        << "no step ran idle";
    EXPECT_FALSE(processor.isBusy());
    int32 before = GActionProcessor::countProcessors();
    {
        // The list is counted from zero and a new processor goes to its end, so its index equals
        // the count before it. Leaving the block destroys it and must take it off the list.
        GActionProcessor other;
        EXPECT_EQ(GActionProcessor::countProcessors(), before + 1);
        EXPECT_EQ(GActionProcessor::getProcessor(before), &other);
    }
    EXPECT_EQ(GActionProcessor::countProcessors(), before);
}

// The message is due when the processor in effect changes, not whenever a choice is set.
TEST_F(Processor, theApplicationWorksOnTheChosenProcessorElseTheDefault) {
    GApplication* application = new GApplication(1, u"Undo");
    FMessenger* messenger = FMessenger::instance();
    CmObject* receiver = application;
    auto pending = [&] {
        bool queued = messenger->isMessagePending(receiver, IActionProcessorHost::kUpdateEditMenusMessage);
        messenger->cancelMessages(receiver);
        return queued;
    };
    GActionProcessorBase::setDefaultProcessor(&processor);
    // Made with new because the test destroys it by release while the application still has it
    // chosen.
    auto* chosen = new GActionProcessor;
    struct Case {
        const char* behaviour;
        GActionProcessorBase* set;
        GActionProcessorBase* current;
        bool posted;
    };
    // The rows build on each other. In the last one the default is chosen by name while it is
    // already in effect, so the current processor stays the same and nothing is posted.
    const std::vector<Case> cases = {
        {"null is the default processor", nullptr, &processor, false},
        {"a chosen processor", chosen, chosen, true},
        {"the same again changes nothing", chosen, chosen, false},
        {"back to the default", nullptr, &processor, true},
        {"the default chosen is no change", &processor, &processor, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.behaviour);
        application->setActionProcessor(c.set);
        EXPECT_EQ(application->getActionProcessor(), c.current);
        EXPECT_EQ(pending(), c.posted);
    }
    application->setActionProcessor(chosen);
    // Takes away the message caused by the choice, so the one found after the release can only
    // come from the processor going away.
    pending();
    // Drops the last reference and destroys the processor. The application has to forget its
    // pointer here, or its next answer would be a dead object.
    chosen->release();
    EXPECT_EQ(application->getActionProcessor(), &processor) << "a processor gone falls back";
    EXPECT_TRUE(pending());
    FMessage update(IActionProcessorHost::kUpdateEditMenusMessage);
    EXPECT_EQ(application->handleMessage(&update), 1);
    // The fixture's processor dies with the test, so the static default must not go on pointing to
    // it. With no choice and no default the application answers null.
    GActionProcessorBase::setDefaultProcessor(nullptr);
    EXPECT_EQ(application->getActionProcessor(), nullptr);

    // The default processor chosen and then destroyed leaves no choice behind.
    auto* fallback = new GActionProcessor;
    GActionProcessorBase::setDefaultProcessor(fallback);
    application->setActionProcessor(fallback);
    EXPECT_EQ(application->getChosenActionProcessor(), fallback);
    // Default and choice point to the same object here, so its end has to clear both of them.
    fallback->release();
    EXPECT_EQ(GActionProcessorBase::getDefaultProcessor(), nullptr);
    EXPECT_EQ(application->getChosenActionProcessor(), nullptr);
    EXPECT_EQ(application->getActionProcessor(), nullptr);
    // Empties the queue while the receiver still exists, so no message is left for an application
    // that is about to go.
    pending();
    application->release();
}

// Notes every action reported to the action log as "category/name/title/description".
class ActionLog : public IApplicationObserver {
public:
    tresult queryInterface(const TUID&, void**) override { return kNoInterface; }
    uint32 addRef() override { return 1; }
    uint32 release() override { return 1; }
    void onCommand(const char8*, const char8*, const char16*) override {}
    void onAction(const char8* category, const char8* name, const char16* title,
                  const char16* details) override {
        // An action named "Nudge" in category "Edit" with title "Move" and one target "Track 1"
        // becomes "Edit/Nudge/Move/Track 1".
        reported.push_back(std::string(category) + "/" + name + "/" + String(title).text8() + "/" +
                           String(details).text8());
    }
    void onValueChanged(IValuePlug*) override {}
    void onNotification(FUnknown*, int32) override {}
    std::vector<std::string> reported;
};

// A step that describes itself with its name.
class DescribedStep : public ActionProcessorStep {
public:
    using ActionProcessorStep::ActionProcessorStep;
    // Appends to the text instead of replacing it and answers true to say that there is a
    // description.
    bool getDescription(String& out) override {
        out.append(name.c_str());
        return true;
    }
};

TEST_F(Processor, reportsEachRecordedActionToThePublishedActionLogOnly) {
    ActionLog log;
    // Publishing can be refused, and then the later checks would look at a log that hears nothing,
    // so the test stops.
    ASSERT_TRUE(publishApplicationObserver(&log)) << "another application observer is published";
    // The name "Nudge" is fixed and only the title varies, which keeps the two apart in the
    // reported text.
    auto described = [&](const char* title, const char* target, bool mergeable) {
        auto* action = new GAction("Edit", "Nudge");
        action->addTarget((new DescribedStep(target, mergeable))->getInterface(), false);
        bool done = processor.perform(action, String(title).text16());
        action->release();
        return done;
    };
    struct Case {
        const char* behaviour;
        std::function<void()> run;
        std::vector<std::string> reported;
    };
    const std::vector<Case> cases = {
        {"a recorded action with its category, name, title and description",
         [&] { described("Move", "Track 1", false); },
         {"Edit/Nudge/Move/Track 1"}},
        {"a user description replaces the targets' one",
         [&] {
             auto* action = new GAction("Edit", "Rename");
             action->addTarget((new DescribedStep("Track 2", false))->getInterface(), false);
             action->setDescription(u"by hand");
             processor.perform(action, u"Rename");
             action->release();
         },
         {"Edit/Rename/Rename/by hand"}},
        {"an action merged into the previous one is not reported again",
         [&] {
             // The two times are 100 ms apart, below the 800 ms at which actions stay separate.
             // Only "Nudge 1" is reported, although a second action was performed.
             actionProcessorFakeNow = 1000;
             described("Nudge 1", "Clip", true);
             actionProcessorFakeNow = 1100;
             described("Nudge 2", "Clip", true);
         },
         {"Edit/Nudge/Nudge 1/Clip"}},
        {"actions folded into a group are not reported, nor is the group when it ends",
         [&] {
             processor.beginGroup();
             described("In group", "Clip", false);
             processor.endGroup(u"Group");
         },
         {}},
        {"an action that fails is not reported",
         [&] {
             // An action without targets has nothing to do, so perform fails and records nothing.
             auto* action = new GAction("Edit", "Empty");
             processor.perform(action, u"Nothing");
             action->release();
         },
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.behaviour);
        log.reported.clear();
        c.run();
        EXPECT_EQ(log.reported, c.reported);
    }
    // The log is a local object, so it has to be withdrawn before the test returns. The action
    // performed afterwards shows that the withdrawal took effect.
    EXPECT_TRUE(withdrawApplicationObserver(&log));
    log.reported.clear();
    described("Unheard", "Track 3", false);
    EXPECT_TRUE(log.reported.empty()) << "without a published log nothing is reported";
}

// The actions are looked up while both are done; then one undo leaves A done and B undone. Their
// own history would accept both requests, so only the wrong owner can be the reason for the
// refusals.
TEST_F(Processor, leavesActionsOfAnotherHistoryAlone) {
    GActionProcessor other;
    ASSERT_TRUE(perform("A", &other));
    ASSERT_TRUE(perform("B", &other));
    ASSERT_TRUE(perform("X"));
    GAction* a = findTitled(other, "A");
    GAction* b = findTitled(other, "B");
    ASSERT_TRUE(other.undo());
    // Cleared after the undo, so an empty journal proves that the refused calls ran no target
    // step.
    actionProcessorJournal.clear();
    EXPECT_FALSE(processor.undoAction(a)) << "a done action of the other history";
    EXPECT_FALSE(processor.redoAction(b)) << "an undone action of the other history";
    EXPECT_FALSE(processor.removeAction(b));
    EXPECT_TRUE(actionProcessorJournal.empty());
    EXPECT_EQ(history(processor), "X| / X");
    EXPECT_EQ(history(other), "A| B / A B");
    EXPECT_EQ(other.getRedoAction(), b);
    // The refused calls must not have disturbed the other history: B is still its next redo and
    // can be run.
    EXPECT_TRUE(other.redo());
}

TEST_F(Processor, visitsEveryListedProcessorAndPurgesThemAll) {
    // Both are held by plain references from new, so the test can destroy one of them in the
    // middle of a walk.
    auto* second = new GActionProcessor;
    auto* third = new GActionProcessor;
    ASSERT_TRUE(perform("A+B"));
    ASSERT_TRUE(perform("B", second));
    ASSERT_TRUE(perform("C", third));

    // Carries both the orders for the visitor and what it saw. With the pointers left null, a walk
    // destroys nothing and runs to the end.
    struct Walk {
        std::vector<GActionProcessor*> seen;
        GActionProcessor* destroyOnVisit = nullptr;
        GActionProcessor* destroyed = nullptr;
        GActionProcessor* stopAt = nullptr;
    };
    // Captures nothing, so it can be handed over as a plain function; its state comes in through
    // the context pointer.
    auto visit = [](GActionProcessor* p, void* context) {
        auto* walk = static_cast<Walk*>(context);
        walk->seen.push_back(p);
        if (p == walk->destroyOnVisit && walk->destroyed) {
            // Destroys another processor while the walk is under way, which is the situation that
            // the last part of the test needs.
            walk->destroyed->release();
        }
        return p != walk->stopAt;
    };
    // For a processor that is not in the list this gives the size of the list, behind every real
    // position.
    auto position = [](const std::vector<GActionProcessor*>& list, GActionProcessor* p) {
        return std::find(list.begin(), list.end(), p) - list.begin();
    };

    Walk all;
    GActionProcessor::visitProcessors(visit, &all);
    ASSERT_EQ(static_cast<int32>(all.seen.size()), GActionProcessor::countProcessors());
    // Only the relative order is compared, so other processors living at the same time do not
    // disturb the check.
    EXPECT_LT(position(all.seen, &processor), position(all.seen, second));
    EXPECT_LT(position(all.seen, second), position(all.seen, third)) << "in construction order";

    Walk stopped;
    stopped.stopAt = second;
    GActionProcessor::visitProcessors(visit, &stopped);
    EXPECT_EQ(stopped.seen.back(), second) << "a visit answering false ends the walk";

    // The purge of a step removes it from every history: one target of two here, the whole
    // action there.
    NameFilter filterB("B");
    // The second processor loses its only entry, "A+B" in the fixture's processor shrinks to one
    // target, and "C" stays. A second run finds no B in any of them and answers false.
    EXPECT_TRUE(GActionProcessor::removeActionsEverywhere(&filterB));
    EXPECT_EQ(second->getUndoAction(), nullptr);
    ASSERT_NE(processor.getUndoAction(), nullptr);
    EXPECT_EQ(processor.getUndoAction()->countTargets(), 1);
    EXPECT_NE(third->getUndoAction(), nullptr);
    EXPECT_FALSE(GActionProcessor::removeActionsEverywhere(&filterB)) << "nothing left to purge";

    // The third processor is destroyed while the second is visited, just before its own turn. A
    // walk over a list copied beforehand would call the visitor with a dead pointer.
    Walk destroying;
    destroying.destroyOnVisit = second;
    destroying.destroyed = third;
    GActionProcessor::visitProcessors(visit, &destroying);
    EXPECT_EQ(std::find(destroying.seen.begin(), destroying.seen.end(), third), destroying.seen.end())
        << "a processor destroyed before its turn is skipped";
    // The third processor was released during the walk, so only the second is left to give up.
    second->release();
}

// Checks a preference on three sides: the accepted answer, the static settings of the processors,
// and the value read back.
TEST_F(Processor, theApplicationAppliesTheUndoPreferences) {
    struct Case {
        const char* key;
        int64 value;
        bool accepted;
        int32 historyLimit;
        bool branching;
        int64 readBack;
    };
    // The rows run in order and keep what earlier ones set, so the limit of 99999 shows again in
    // the branch rows. Values above 100000 are cut to 100000, which means no limit and becomes -1;
    // 0 is raised to 1. An unknown key is refused, changes nothing and reads as 0.
    const Case cases[] = {
        {"Maximum Undo", 5, true, 5, false, 5},
        {"Maximum Undo", 100000, true, -1, false, 100000},
        {"Maximum Undo", 250000, true, -1, false, 100000},
        {"Maximum Undo", 0, true, 1, false, 1},
        {"Maximum Undo", 99999, true, 99999, false, 99999},
        {"Undo Branches", 1, true, 99999, true, 1},
        {"Undo Branches", 0, true, 99999, false, 0},
        {"Undo Limit", 3, false, 99999, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " " + std::to_string(c.value));
        EXPECT_EQ(GApplication::setUndoPreference(c.key, c.value), c.accepted);
        EXPECT_EQ(GActionProcessor::getHistoryLimit(), c.historyLimit);
        EXPECT_EQ(GActionProcessor::isBranchingEnabled(), c.branching);
        EXPECT_EQ(GApplication::getUndoPreference(c.key), c.readBack);
    }
    // Branching switched off through the preference drops the side branches at once.
    GApplication::setUndoPreference(GApplication::kUndoBranches, 1);
    // The limit is still 99999 from the table, so none of these entries is cut. A, B, undo and C
    // leave B as a side branch next to C.
    perform("A");
    perform("B");
    processor.undo();
    perform("C");
    EXPECT_EQ(processor.getBranchCount(), 2);
    // C lies on the active path and stays, while B goes without a further action being performed.
    GApplication::setUndoPreference(GApplication::kUndoBranches, 0);
    EXPECT_EQ(history(processor), "A C| / A C");
}

} // namespace
