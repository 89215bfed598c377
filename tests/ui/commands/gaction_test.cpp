/*
 * Tests an action as a unit of several targets: stepping forward and back with rollback, merging,
 * describing, removing targets, and sending to command targets. Most cases build an action from
 * logging targets, run one operation, and compare the joined log with an expected string, so both
 * the calls and their order are checked. The state numbers expected here are 0 for a new action, 1
 * after do or redo, 2 after undo, 3 when all targets turned void and 4 after a failed do. Tests
 * that change the global dispatcher or default processor put the old one back.
 */
#include "sequencer/ui/commands/gaction.h"

#include "sequencer/base/strings/fstring.h"
#include "sequencer/foundation/containers/cmlinkedlist.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/ui/commands/gactionprocessor.h"
#include "sequencer/ui/commands/gactiontarget.h"
#include "sequencer/ui/commands/gcommandmanager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A target that logs its calls as "<name><op>" and fails the operations it is told to.
class LoggingTarget : public GActionTarget {
public:
    LoggingTarget(std::string name, std::vector<std::string>& log, std::string failing = "",
                  bool makesVoid = false)
        : name(std::move(name)), log(log), failing(std::move(failing)), makesVoid(makesVoid) {}

    bool doIt() override { return run('d'); }
    bool undoIt() override { return run('u'); }
    bool redoIt() override { return run('r'); }
    // An empty description stands for a target that does not answer, which the action must skip.
    bool getDescription(String& out) override {
        if (description.empty()) return false;
        out.append(description.c_str());
        return true;
    }
    bool merge(IActionTarget*) override {
        log.push_back(name + "m");
        return failing.find('m') == std::string::npos;
    }
    void unmerge(IActionTarget*) override { log.push_back(name + "x"); }

    std::string name;
    std::vector<std::string>& log;
    // Holds the letters of the operations that fail, out of d, u, r and m; an empty string lets
    // them all succeed.
    std::string failing;
    bool makesVoid;
    std::string description;

private:
    // Logs before it decides the result, so a failing call shows in the log like any other.
    bool run(char op) {
        log.push_back(name + op);
        // The target turns void but still reports success, which separates being dropped from
        // failing.
        if (op == 'd' && makesVoid) setState(kActionVoid);
        return failing.find(op) == std::string::npos;
    }
};

// Matches one object.
class SameObject : public FObjectFilter {
public:
    explicit SameObject(FObject* object) : object(object) {}
    bool matches(FObject* candidate) override { return candidate == object; }
    FObject* object;
};

// Puts single spaces between the entries: ad and bd become "ad bd", and an empty log gives an
// empty string.
std::string actionJoined(const std::vector<std::string>& log) {
    std::string out;
    for (const std::string& entry : log) out += (out.empty() ? "" : " ") + entry;
    return out;
}

// One target per entry of failing ("a", "b", ...); the steps before the one tested succeed.
struct UnitCase {
    const char* what;
    // The position gives the name and the text gives the failing operation, so {"", "d", ""} makes
    // b fail on do.
    std::vector<const char*> failing;
    const char* step; // "execute", "undo" or "redo"
    bool result;
    int32 state;
    const char* log; // calls of the step itself
};

// When a target fails, those already handled in this step are taken back in the opposite order,
// and the failing one is not called again. With a failing on undo, the log reads cu bu au and then
// br cr. A failed undo or redo leaves the state it started from, whereas a failed do ends in state
// 4.
TEST(Action, rollsBackEachStepWhenOneTargetFails) {
    const UnitCase cases[] = {
        {"all do", {"", "", ""}, "execute", true, 1, "ad bd cd"},
        {"second fails on do: first undone, third never run", {"", "d", ""}, "execute", false, 4, "ad bd au"},
        {"first fails on do", {"d", ""}, "execute", false, 4, "ad"},
        {"undo last to first", {"", "", ""}, "undo", true, 2, "cu bu au"},
        {"first fails on undo: later ones redone, state kept",
         {"u", "", ""},
         "undo",
         false,
         1,
         "cu bu au br cr"},
        {"middle fails on undo", {"", "u", ""}, "undo", false, 1, "cu bu cr"},
        {"redo first to last", {"", "", ""}, "redo", true, 1, "ar br cr"},
        {"last fails on redo: earlier ones undone, state kept",
         {"", "", "r"},
         "redo",
         false,
         2,
         "ar br cr bu au"},
    };
    for (const UnitCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> log;
        GAction* action = new GAction("Edit", "Move");
        std::vector<LoggingTarget*> targets;
        for (size_t i = 0; i < c.failing.size(); ++i) {
            auto* target = new LoggingTarget(std::string(1, char('a' + i)), log);
            targets.push_back(target);
            action->addTarget(target->getInterface(), false);
        }
        EXPECT_EQ(action->getState(), 0);
        const std::string step = c.step;
        // Brings the action to the state the step starts from: undo needs an executed action, redo
        // one that was also undone.
        if (step != "execute") {
            ASSERT_TRUE(action->execute());
        }
        if (step == "redo") {
            ASSERT_TRUE(action->undo());
        }
        // Failures are armed only now, so the preparing steps succeed, and the log is cleared so
        // that it holds the tested step alone.
        for (size_t i = 0; i < targets.size(); ++i) targets[i]->failing = c.failing[i];
        log.clear();
        const bool result = step == "execute" ? action->execute()
                            : step == "undo"  ? action->undo()
                                              : action->redo();
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(action->getState(), c.state);
        EXPECT_EQ(actionJoined(log), c.log);
        action->release();
    }
}

TEST(Action, refusesStepsOutOfStateAndDropsVoidTargets) {
    std::vector<std::string> log;
    GAction empty;
    // Without a first target the action never leaves its failed state.
    EXPECT_FALSE(empty.execute());
    EXPECT_EQ(empty.getState(), 4);

    GAction action;
    // This target turns void during its do, while the next one stays normal.
    action.addTarget((new LoggingTarget("a", log, "", true))->getInterface(), false);
    action.addTarget((new LoggingTarget("b", log))->getInterface(), false);
    // Nothing has been done yet, so there is nothing to take back or repeat.
    EXPECT_FALSE(action.undo());
    EXPECT_FALSE(action.redo());
    EXPECT_TRUE(action.execute());
    // The void target was dropped during execute and b remains, so the action as a whole still
    // succeeded.
    EXPECT_EQ(action.countTargets(), 1);
    // The action is now done: a second execute is refused, and so is a redo with no undo before
    // it.
    EXPECT_FALSE(action.execute());
    EXPECT_FALSE(action.redo());

    GAction allVoid;
    allVoid.addTarget((new LoggingTarget("c", log, "", true))->getInterface(), false);
    // With every target void nothing is left to undo, so execute answers false. State 3 tells this
    // apart from the failure state 4 of the action without targets.
    EXPECT_FALSE(allVoid.execute());
    EXPECT_EQ(allVoid.countTargets(), 0);
    EXPECT_EQ(allVoid.getState(), 3);
}

// Targets are merged pair by pair in order, and a refusal unmerges the pairs that had already
// succeeded. With three pairs and the second refusing, the log is am bm ax: b is not unmerged and
// c is never asked.
TEST(Action, mergesPairwiseAndRefusesUnequalCounts) {
    struct Case {
        const char* what;
        int32 older, newer;
        int32 refusingPair; // -1 none
        bool result;
        const char* log;
    };
    const Case cases[] = {
        {"equal counts merge", 2, 2, -1, true, "am bm"},
        {"unequal counts ask no target", 2, 1, -1, false, ""},
        {"second pair refuses: first unmerged", 3, 3, 1, false, "am bm ax"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The newer action's targets log to ignored, so the compared log shows which calls reached
        // the older one's targets.
        std::vector<std::string> log, ignored;
        GAction older, newer;
        for (int32 i = 0; i < c.older; ++i)
            older.addTarget(
                (new LoggingTarget(std::string(1, char('a' + i)), log, i == c.refusingPair ? "m" : ""))
                    ->getInterface(),
                false);
        for (int32 i = 0; i < c.newer; ++i)
            newer.addTarget((new LoggingTarget("n", ignored))->getInterface(), false);
        EXPECT_EQ(older.merge(&newer), c.result);
        EXPECT_EQ(actionJoined(log), c.log);
    }
}

TEST(Action, describesTargetsAndCutsAtOneHundredCharacters) {
    struct Case {
        const char* what;
        std::vector<std::string> parts;
        const char16* userText;
        bool answered;
        std::string expected;
    };
    const std::string sixty(60, 'x');
    const std::string forty(40, 'y');
    // The limit is tested after each part is added. 60 + 2 + 38 characters make exactly 100, so
    // the third part is left out and " ..." follows. With 37 the text has 99, so ", z" is still
    // added and takes it to 102 before the dots. Parts are thus kept whole and the result may pass
    // 100.
    const Case cases[] = {
        {"none answers", {"", ""}, nullptr, false, ""},
        {"joined by comma", {"Move", "", "Nudge"}, nullptr, true, "Move, Nudge"},
        {"stops at exactly 100",
         {sixty, forty.substr(2), "never"},
         nullptr,
         true,
         sixty + ", " + forty.substr(2) + " ..."},
        {"below 100 goes on",
         {sixty, forty.substr(3), "z"},
         nullptr,
         true,
         sixty + ", " + forty.substr(3) + ", z ..."},
        {"user text replaces", {"Move"}, u"Mine", true, "Mine"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> log;
        GAction action;
        for (const std::string& part : c.parts) {
            auto* target = new LoggingTarget("t", log);
            target->description = part;
            action.addTarget(target->getInterface(), false);
        }
        // Null leaves the description to the targets; any other text here replaces theirs.
        action.setDescription(c.userText);
        String out;
        EXPECT_EQ(action.getDescription(out), c.answered);
        EXPECT_EQ(std::string(out.text8()), c.expected);
    }
}

// Mode 0 only asks whether the filter matches, and changes nothing. In mode 1 a matched target is
// removed, and the answer is true only when no target remains, which also moves the state from 1
// to 4. If the action itself matches, the answer is true and its targets stay.
TEST(Action, concernsInModeOneRemovesTheMatchedTargets) {
    struct Case {
        const char* what;
        int32 matched; // index of the target the filter matches; -1 the action itself
        int32 count;
        int32 mode;
        bool result;
        int32 remaining;
        int32 state;
    };
    const Case cases[] = {
        {"mode 0 answers at once", 1, 2, 0, true, 2, 1},
        {"mode 1 removes one of two", 1, 2, 1, false, 1, 1},
        {"mode 1 removes the last", 0, 1, 1, true, 0, 4},
        {"action itself matches: nothing removed", -1, 2, 1, true, 2, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> log;
        GAction action;
        std::vector<LoggingTarget*> targets;
        for (int32 i = 0; i < c.count; ++i) {
            targets.push_back(new LoggingTarget("t", log));
            action.addTarget(targets.back()->getInterface(), false);
        }
        // Executed first, so that the state starts at 1 and a change caused by the removal can be
        // seen.
        ASSERT_TRUE(action.execute());
        FObject* matched = c.matched < 0 ? static_cast<FObject*>(&action) : targets[c.matched];
        if (c.matched >= 0) matched->addRef(); // survives its removal for the check below
        SameObject filter(matched);
        CmLinkedList collector;
        collector.setOwnership(CmContainer::kSharing);
        EXPECT_EQ(action.concerns(&filter, c.mode, &collector), c.result);
        EXPECT_EQ(action.countTargets(), c.remaining);
        EXPECT_EQ(action.getState(), c.state);
        if (c.mode == 1 && c.matched >= 0) {
            // The removed target is handed over through the collector.
            EXPECT_EQ(collector.count(), 1);
        }
        // Emptied before the test gives up its own reference, so the collector holds no entry for
        // the target by then.
        collector.removeAll();
        if (c.matched >= 0) matched->release();
    }
}

// Answers "Interpret" and "CanInterpret" with a fixed value and logs its name.
class Answering : public CmObject {
public:
    Answering(std::string name, int32 answer, std::vector<std::string>& log)
        : name(name), answer(answer), log(log) {}
    int32 handleMessage(FMessage* message) override {
        // The suffix records which question came: "!" for the interpret message and "?" for the
        // other one.
        log.push_back(name + (message->isMessage(GAction::kInterpretMessage) ? "!" : "?"));
        // Each message must carry the action, since a command target has no other way here to
        // learn what is asked.
        EXPECT_NE(message->getObject(GAction::kActionAttribute), nullptr);
        return answer;
    }
    std::string name;
    int32 answer;
    std::vector<std::string>& log;
};

TEST(Action, sendAsksCommandTargetsInRegistrationOrder) {
    std::vector<std::string> log;
    Answering quiet("q", 0, log), taker("t", 1, log), late("l", 1, log);
    GCommandManager& manager = *GCommandManager::instance();
    // The targets below are registered with the manager, so send can reach them only if it uses
    // the manager's dispatcher.
    ASSERT_EQ(GAction::getDispatcher(), manager.getDispatcher());
    GAction action("Edit", "Copy");

    // With no command target registered nobody takes the action, which gives 0.
    EXPECT_EQ(GAction::send(&action, true), 0);
    manager.addCommandTarget(&quiet);
    manager.addCommandTarget(&taker);
    manager.addCommandTarget(&late);
    // Adding quiet again must not move it to the end: both logs below still begin with q.
    manager.addCommandTarget(&quiet);
    // With false the targets are only asked whether they could take the action. The walk stops at
    // the first that answers 1, so late is not reached.
    EXPECT_EQ(GAction::send(&action, false), 1);
    EXPECT_EQ(actionJoined(log), "q? t?");
    log.clear();
    manager.removeCommandTarget(&taker);
    EXPECT_EQ(GAction::send(&action, true), 1);
    EXPECT_EQ(actionJoined(log), "q! l!");
    // The manager outlives this test while the targets are on its stack, so they have to be taken
    // out.
    manager.removeCommandTarget(&quiet);
    manager.removeCommandTarget(&late);

    // A missing dispatcher answers -1, distinct from the 0 of an action that nobody took. The
    // dispatcher is global and is put back for the tests that follow.
    GAction::setDispatcher(nullptr);
    EXPECT_EQ(GAction::send(&action, true), -1);
    GAction::setDispatcher(manager.getDispatcher());
}

TEST(Action, keepsAttributesAndCopiesThemWithTheTargets) {
    std::vector<std::string> log;
    GAction action("Edit", "Move");
    action.addTarget((new LoggingTarget("a", log))->getInterface(), false);
    action.setInt("Count", 7);
    action.setKeyCommand(0x41);
    action.setString("Label", u"x");
    CmObject* owned = new CmObject;
    EXPECT_TRUE(action.setObject("Object", owned, true));
    // The count is still 1 and the test never releases the object: passing true hands the caller's
    // reference to the action.
    EXPECT_EQ(owned->getRefCount(), 1);
    GAction* copy = static_cast<GAction*>(action.clone());
    EXPECT_EQ(copy->getInt("Count"), 7);
    EXPECT_EQ(copy->getKeyCommand(), 0x41);
    EXPECT_EQ(std::u16string(copy->getString("Label")), u"x");
    // Checks that the copy has an object too, leaving open whether it is the same one; the
    // original must keep its own.
    EXPECT_NE(copy->getObject("Object"), nullptr);
    EXPECT_EQ(action.getObject("Object"), owned);
    EXPECT_EQ(copy->countTargets(), 1);
    EXPECT_EQ(std::string(copy->getCategory().text8()), "Edit");
    copy->release();
    EXPECT_TRUE(action.removeAttribute("Count"));
    // A removed number reads as 0, the same as one never set, so the second removal's false is
    // what shows that it is gone.
    EXPECT_EQ(action.getInt("Count"), 0);
    EXPECT_FALSE(action.removeAttribute("Count"));
}

TEST(Action, performTargetRunsThroughTheGivenOrDefaultProcessor) {
    std::vector<std::string> log;
    // The default processor is global, so it is saved here and restored at the end.
    GActionProcessorBase* before = GActionProcessorBase::getDefaultProcessor();
    GActionProcessorBase::setDefaultProcessor(nullptr);
    auto* target = new LoggingTarget("a", log);
    // Without a given or default processor the call fails before the target is run, which the
    // empty log confirms.
    EXPECT_FALSE(GAction::performTarget(target->getInterface(), u"Rename", nullptr));
    EXPECT_EQ(actionJoined(log), "");

    GActionProcessor* processor = new GActionProcessor;
    GActionProcessorBase::setDefaultProcessor(processor);
    EXPECT_TRUE(GAction::performTarget(target->getInterface(), u"Rename", nullptr));
    EXPECT_EQ(actionJoined(log), "ad");
    EXPECT_EQ(target->getState(), 1);
    GActionProcessorBase::setDefaultProcessor(before);
    processor->release();
    // The target served both calls and the test still holds its own reference, which it gives up
    // after the processor is gone.
    target->release();
}

} // namespace
