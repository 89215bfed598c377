// The command manager's dispatch over fake windows, targets and application: the order in which
// an action is offered, the manager's own answers, interpretForEditor, a command performed during
// the idle step, and the command observer.
#include "sequencer/base/strings/fstring.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/foundation/messages/fmessenger.h"
#include "sequencer/ui/commands/gaction.h"
#include "sequencer/ui/commands/gcommand.h"
#include "sequencer/ui/commands/gcommandmanager.h"
#include "tests/support/text.h"
#include "tests/support/ui/fakecommandwindows.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Puts a space only in front of entries that follow earlier text, so {"popup", "floating"} becomes
// "popup floating" and an empty journal stays "". An order of calls can then be checked with one
// string comparison.
std::string dispatchJoined(const std::vector<std::string>& journal) {
    std::string text;
    for (const std::string& entry : journal) text += (text.empty() ? "" : " ") + entry;
    return text;
}

// Registers the targets with the process-wide manager for the test's duration.
class DispatchTargets {
public:
    // The order of the list is the order of registration, which is also the order in which the
    // tests expect the targets to be asked. The pointers are only borrowed, so the targets have to
    // be declared before this object and outlive it.
    explicit DispatchTargets(std::initializer_list<CmObject*> list) : targets(list) {
        for (CmObject* target : targets) GCommandManager::instance()->addCommandTarget(target);
    }
    // The process-wide manager lives on after the test. A target left in it would be a pointer to
    // a destroyed local that a later send could still reach.
    ~DispatchTargets() {
        for (CmObject* target : targets) GCommandManager::instance()->removeCommandTarget(target);
    }

private:
    std::vector<CmObject*> targets;
};

// No window of that kind.
constexpr int32 kNone = 100;

} // namespace

TEST(CommandDispatch, offersAnActionToTheWindowsThenTheTargetsThenTheApplication) {
    struct Case {
        const char* behaviour;
        // The answers the fake windows give when asked. kNone in one of these columns leaves the
        // window out altogether, which is different from a window that answers 0.
        int32 modal, popup, floating, active, child, document;
        // Decides which window follows the popup and the floating window: in the rows, kind 1
        // leads to the document window and kind 3 to the active window or, without one, to the
        // first child.
        int32 kind;
        // Makes the popup fake the active window as well; the number in the active column is then
        // not used.
        bool activeIsPopup;
        int32 first, second, application;
        // The exact journal expected. A window asked too often, too early or not at all changes
        // this string even when the final answer happens to match.
        const char* asked;
        int32 answer;
    };
    // In the row with popup 0 and floating 2, the popup passes the action on, the floating
    // window's 2 ends the walk, and the document window's 1 is never heard: the journal is "popup
    // floating" and send returns 2. Any non-zero answer ends the walk, refusals included; the
    // modal window ends it even with 0.
    const Case cases[] = {
        {"a modal window's 0 ends the walk", 0, 1, 1, 1, 1, 1, 1, false, 1, 1, 1, "modal", 0},
        {"a modal window's refusal is the answer", -1, 1, 1, 1, 1, 1, 1, false, 1, 1, 1, "modal", -1},
        {"the popup's 0 goes on to the floating window", kNone, 0, 2, 1, 1, 1, 1, false, 1, 1, 1,
         "popup floating", 2},
        {"the popup's answer wins", kNone, -1, 1, 1, 1, 1, 1, false, 1, 1, 1, "popup", -1},
        {"another kind asks the document window, not the active one", kNone, 0, 0, 1, 1, 1, 1, false, 1, 1, 1,
         "popup floating document", 1},
        {"kind 3 asks the active window", kNone, kNone, kNone, 1, 1, 1, 3, false, 1, 1, 1, "active", 1},
        {"kind 3 without an active window asks the first child", kNone, kNone, kNone, kNone, -1, 1, 3, false,
         1, 1, 1, "child", -1},
        {"kind 3 does not ask the popup twice", kNone, 0, 0, 1, 1, 1, 3, true, 0, 0, 0,
         "popup floating first second application", 0},
        {"the targets in registration order, the first non-zero wins", kNone, 0, 0, 1, 1, 0, 1, false, 0, 1,
         1, "popup floating document first second", 1},
        {"the application is asked last", kNone, 0, 0, 1, 1, 0, 1, false, 0, 0, 2,
         "popup floating document first second application", 2},
        {"without windows the targets and the application", kNone, kNone, kNone, kNone, kNone, kNone, 1,
         false, 0, 0, -1, "first second application", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.behaviour);
        std::vector<std::string> journal;
        // Every fake is built for every row and shares one journal, whether or not it is handed to
        // the window side below, so a window that should be absent shows up by name if it is asked
        // after all.
        FakeCommandWindow modal("modal", journal, c.modal), popup("popup", journal, c.popup),
            floating("floating", journal, c.floating), active("active", journal, c.active),
            child("child", journal, c.child), document("document", journal, c.document),
            first("first", journal, c.first), second("second", journal, c.second),
            application("application", journal, c.application);
        FakeCommandWindows side;
        side.modal = c.modal == kNone ? nullptr : &modal;
        side.popup = c.popup == kNone ? nullptr : &popup;
        side.floating = c.floating == kNone ? nullptr : &floating;
        // With activeIsPopup the same object stands in both places, and asking it twice would put
        // "popup" into the journal twice.
        side.active = c.activeIsPopup ? &popup : c.active == kNone ? nullptr : &active;
        side.child = c.child == kNone ? nullptr : &child;
        side.document = c.document == kNone ? nullptr : &document;
        side.application = &application;
        side.kind = c.kind;
        // Declared after the fakes, so it is destroyed first and unregisters first and second
        // while they still exist.
        DispatchTargets targets{&first, &second};

        GAction action("Dispatch Test", "Probe");
        // The second argument chooses between carrying the action out (true) and only asking
        // whether it could be (false). The two travel as kInterpretMessage and
        // kCanInterpretMessage.
        EXPECT_EQ(GAction::send(&action, true), c.answer);
        EXPECT_EQ(dispatchJoined(journal), c.asked);
        // A fake that was not asked has an empty lastMessage and is passed over. The three stand
        // for the modal, the popup and the target step of the walk.
        for (const FakeCommandWindow* asked : {&modal, &popup, &first})
            if (!asked->lastMessage.empty()) {
                EXPECT_EQ(asked->lastMessage, GAction::kInterpretMessage);
            }
    }
}

TEST(CommandDispatch, headlessOnlyTheTargetsAnswer) {
    // Installing null takes the window side away for the whole process and hands back the one
    // before it, which has to be installed again at the end.
    ICommandWindows* previous = ICommandWindows::install(nullptr);
    std::vector<std::string> journal;
    FakeCommandWindow first("first", journal, 0), second("second", journal, -1);
    {
        DispatchTargets targets{&first, &second};
        GAction action("Dispatch Test", "Probe");
        // The first target's 0 passes the question on; the second one's -1 is not zero, so it ends
        // the walk and is returned.
        EXPECT_EQ(GAction::send(&action, false), -1);
        EXPECT_EQ(first.lastMessage, GAction::kCanInterpretMessage);
    }
    ICommandWindows::install(previous);
    EXPECT_EQ(dispatchJoined(journal), "first second");
}

TEST(CommandDispatch, theManagerIsItsOwnFirstTargetAndATargetIsKeptOnce) {
    GCommandManager* manager = GCommandManager::instance();
    EXPECT_EQ(manager->targets.at(0), manager);
    std::vector<std::string> journal;
    FakeCommandWindow target("target", journal, 0);
    // Other targets may already sit in the process-wide manager, so the counts are compared with
    // this starting value and not with fixed numbers.
    const int32 before = manager->targets.count();
    manager->addCommandTarget(&target);
    // Adding the same pointer again changes nothing. One removal is therefore enough to get back
    // to the starting count.
    manager->addCommandTarget(&target);
    EXPECT_EQ(manager->targets.count(), before + 1);
    manager->removeCommandTarget(&target);
    EXPECT_EQ(manager->targets.count(), before);

    // A copy is its own first target and keeps the others.
    GCommandManager original;
    // A new manager holds only itself, so with this target the list has two entries. Had the clone
    // taken the list over unchanged, its entry 0 would point at the original manager.
    original.addCommandTarget(&target);
    auto* copy = static_cast<GCommandManager*>(original.clone());
    ASSERT_EQ(copy->targets.count(), 2);
    EXPECT_EQ(copy->targets.at(0), copy);
    EXPECT_EQ(copy->targets.at(1), &target);
    copy->release();
}

namespace {

// Two loaders for the table below: one reports that the alternate set was found, the other that it
// is missing.
bool dispatchLoaderFound() {
    return true;
}
bool dispatchLoaderMissing() {
    return false;
}

} // namespace

// The manager answers "Toggle Alternate Key Commands" of any category before any other target.
TEST(CommandDispatch, theManagerTogglesTheAlternateKeyCommands) {
    struct Case {
        const char8* category;
        bool execute;
        GCommandManager::AlternateSetLoader loader;
        int32 answer;
    };
    // Asking whether the action can be interpreted gives 1 whatever the loader is, null included.
    // Only carrying it out depends on the loader: 1 when the set is found, -1 when it is missing
    // or no loader is set.
    const Case cases[] = {
        {"Key Commands", false, nullptr, 1},
        {"Anything", false, &dispatchLoaderMissing, 1},
        {"Key Commands", true, &dispatchLoaderFound, 1},
        {"Anything", true, &dispatchLoaderMissing, -1},
        {"Key Commands", true, nullptr, -1},
    };
    FakeCommandWindows side;
    std::vector<std::string> journal;
    // The table expects no 5, so a 5 returned further down can only come from this target.
    FakeCommandWindow target("target", journal, 5);
    DispatchTargets targets{&target};
    // The loader is shared by all managers, so the installed one is kept and put back after the
    // table.
    const GCommandManager::AlternateSetLoader installed = GCommandManager::getAlternateSetLoader();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.category) + (c.execute ? " interpret" : " can interpret"));
        GCommandManager::setAlternateSetLoader(c.loader);
        GAction action(c.category, GCommandManager::kToggleAlternateKeyCommandsName);
        EXPECT_EQ(GAction::send(&action, c.execute), c.answer);
    }
    GCommandManager::setAlternateSetLoader(installed);
    // The journal is empty after the -1 rows too: a failed toggle is the manager's final answer
    // and is not offered to the targets.
    EXPECT_TRUE(journal.empty()) << "no other target was asked";
    GAction other("Key Commands", "Something Else");
    EXPECT_EQ(GAction::send(&other, true), 5) << "other actions go on to the targets";
}

namespace {

// A target that answers the editor probe and the message itself apart: "name?" for the probe and
// "name!" for the message in the journal.
class EditorProbeTarget : public CmObject {
public:
    EditorProbeTarget(std::string name, std::vector<std::string>& journal, int32 probeAnswer, int32 answer)
        : name(std::move(name)), journal(journal), probeAnswer(probeAnswer), answer(answer) {}

    // Whatever is not the probe is noted with "!". A target that claims the action and then gets
    // the message leaves "e2? e2!", which shows both steps and their order.
    int32 handleMessage(FMessage* message) override {
        const bool probe = message->isMessage(GCommandManager::kEditorCanInterpretMessage);
        journal.push_back(name + (probe ? "?" : "!"));
        actionSeen = message->getObject(GAction::kActionAttribute);
        return probe ? probeAnswer : answer;
    }

    std::string name;
    std::vector<std::string>& journal;
    int32 probeAnswer;
    int32 answer;
    // Null until the target is asked. Only its address is compared, to show that the probe carries
    // the very action of the message.
    CmObject* actionSeen = nullptr;
};

} // namespace

TEST(CommandDispatch, interpretForEditorHandsTheMessageToTheFirstTargetClaimingItsAction) {
    struct Case {
        const char* behaviour;
        bool withAction;
        int32 firstProbe, firstAnswer, secondProbe, secondAnswer;
        const char* asked;
        bool result;
    };
    // A probe answer above 0 is a claim, so 1 and 2 count while 0 and -1 do not. In the last row
    // e1 answers 0 and e2 answers 2, e2 is then given the message and returns -1, and the result
    // is false.
    const Case cases[] = {
        {"no action: nobody is asked", false, 1, 1, 1, 1, "", false},
        {"nobody claims it", true, 0, 1, 0, 1, "e1? e2?", false},
        {"the first claims and takes it", true, 1, 1, 1, 1, "e1? e1!", true},
        {"a refused probe is no claim", true, -1, 1, 1, 1, "e1? e2? e2!", true},
        {"the claiming target refuses the message", true, 0, 1, 2, -1, "e1? e2? e2!", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.behaviour);
        std::vector<std::string> journal;
        // A manager of the row's own keeps targets registered elsewhere out of the journal.
        GCommandManager manager;
        EditorProbeTarget e1("e1", journal, c.firstProbe, c.firstAnswer),
            e2("e2", journal, c.secondProbe, c.secondAnswer);
        manager.addCommandTarget(&e1);
        manager.addCommandTarget(&e2);
        GAction action("Edit", "Quantize");
        FMessage message(GAction::kCanInterpretMessage);
        if (c.withAction) message.setObject(GAction::kActionAttribute, &action, 0);
        EXPECT_EQ(manager.interpretForEditor(0, &message), c.result);
        EXPECT_EQ(dispatchJoined(journal), c.asked);
        // The probe carries the message's own action.
        for (const EditorProbeTarget* asked : {&e1, &e2})
            if (asked->actionSeen) {
                EXPECT_EQ(asked->actionSeen, &action);
            }
    }
}

namespace {

// Keeps the actions it is asked to interpret.
class DispatchActionKeeper : public CmObject {
public:
    // Other messages and other categories get 0, so the dispatch goes on past this target; 1 is
    // returned only for an action that was kept.
    int32 handleMessage(FMessage* message) override {
        if (!message->isMessage(GAction::kInterpretMessage)) return 0;
        auto* action = static_cast<GAction*>(message->getObject(GAction::kActionAttribute));
        if (!action || !(action->getCategory() == "Dispatch Test")) return 0;
        // Title and key number are copied into a string, such as "Later On 7", so that the record
        // does not depend on how long the action lives.
        seen.push_back(text8(action->getTitle()) + " " + std::to_string(action->getKeyCommand()));
        return 1;
    }
    std::vector<std::string> seen;
};

} // namespace

// No action runs inside the idle step: it is posted as "PerformAction" and sent when delivered.
TEST(CommandDispatch, aCommandPerformedWhileIdlingIsSentOnALaterDelivery) {
    FMessenger* messenger = FMessenger::instance();
    ASSERT_NE(messenger, nullptr);
    FakeCommandWindows side;
    DispatchActionKeeper keeper;
    DispatchTargets targets{&keeper};
    GCommand command("Dispatch Test", "Later", u"Later On");

    side.idling = true;
    // The 1 here means that the command was accepted for later. The keeper has seen nothing yet,
    // and the message is pending for the manager.
    EXPECT_EQ(command.perform(7), 1);
    EXPECT_TRUE(keeper.seen.empty());
    EXPECT_TRUE(
        messenger->isMessagePending(GCommandManager::instance(), GCommandManager::kPerformActionMessage));
    side.idling = false;
    // Stops as soon as the action arrives. The limit of three rounds turns a message that never
    // arrives into a failed check below instead of an endless loop.
    for (int cycle = 0; cycle < 3 && keeper.seen.empty(); ++cycle) messenger->dispatchMessages();
    // The title "Later On" is used and not the name "Later", and the 7 given to perform survives
    // the detour. A single entry also shows that the command was not sent twice.
    EXPECT_EQ(keeper.seen, (std::vector<std::string>{"Later On 7"}));

    // Outside the idle step it is sent at once; a command without title shows its name.
    GCommand untitled("Dispatch Test", "Now");
    untitled.title.assign(u"");
    EXPECT_EQ(untitled.perform(0), 1);
    EXPECT_EQ(keeper.seen.back(), "Now 0");

    FMessage empty(GCommandManager::kPerformActionMessage);
    EXPECT_EQ(GCommandManager::instance()->handleMessage(&empty), 1) << "also without an action";
}

namespace {

// The hook is a plain function pointer and cannot capture anything, so the test shares its state
// with it through these variables.
FakeCommandWindows* observedSide = nullptr;
size_t observedBeforeHook = 0;
int32 dispatchHookCalls = 0;

// Notes how many commands the observer had heard of by the time the hook ran. Its 1 becomes the
// answer of perform.
int32 dispatchRecordHook(GCommand&, int32, bool) {
    ++dispatchHookCalls;
    observedBeforeHook = observedSide ? observedSide->performed.size() : 0;
    return 1;
}

} // namespace

// The observer hears of every performed command that is enabled, before the test seam (and so
// before any action is built); a disabled one still becomes the last command.
TEST(CommandDispatch, theObserverHearsOfEnabledCommandsBeforeTheDispatchHook) {
    struct Case {
        bool enabled;
        int32 answer;
        const char* observed;
    };
    const Case cases[] = {{true, 1, "Dispatch Test/Observed Observed"}, {false, -1, ""}};
    FakeCommandWindows side;
    observedSide = &side;
    GCommandManager::setDispatchHook(&dispatchRecordHook);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.enabled ? "enabled" : "disabled");
        // The window side serves both rows, so the journal, the counter and the last command are
        // cleared first; otherwise the disabled row could pass on what the enabled one left
        // behind.
        side.performed.clear();
        dispatchHookCalls = 0;
        GCommand::lastCommand().assign(GCommand());
        GCommand command("Dispatch Test", "Observed");
        command.setEnabled(c.enabled);
        EXPECT_EQ(command.perform(0), c.answer);
        EXPECT_EQ(dispatchJoined(side.performed), c.observed);
        EXPECT_EQ(dispatchHookCalls, c.enabled ? 1 : 0);
        // The hook does not run for the disabled command, and observedBeforeHook would still hold
        // the 1 of the row before.
        if (c.enabled) {
            EXPECT_EQ(observedBeforeHook, 1u);
        }
        EXPECT_EQ(text8(GCommand::lastCommand().name), "Observed");
    }
    // The hook is process-wide and would otherwise go on answering for commands performed in later
    // tests.
    GCommandManager::setDispatchHook(nullptr);
    observedSide = nullptr;
}
