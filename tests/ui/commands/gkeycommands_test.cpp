/*
 * Drives the key bindings and macros of a command manager with key strokes and macro runs, and
 * reads from a recording target which commands arrived, in what order and with what key code.
 * Bindings and commands mostly live in a manager of the test's own, while the target is registered
 * with the process-wide one; its answer decides whether a key is consumed and whether a macro goes
 * on. The macro tests extend the same fixture with a history, where a whole run shows as one
 * entry, and with a desktop that can claim a modal window. What is installed process-wide has to
 * be taken back before its owner goes.
 */
#include "sequencer/base/objects/metaclass.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/ui/commands/gaction.h"
#include "sequencer/ui/commands/gactionprocessor.h"
#include "sequencer/ui/commands/gactiontarget.h"
#include "sequencer/ui/commands/gcommand.h"
#include "sequencer/ui/commands/gcommandcategory.h"
#include "sequencer/ui/commands/gcommandmanager.h"
#include "sequencer/ui/commands/gkeycommand.h"
#include "sequencer/ui/commands/gmacrocommand.h"
#include "sequencer/ui/commands/ukeycode.h"
#include "sequencer/ui/values/menus/umenu.h"
#include "sequencer/ui/window/core/idesktopwindows.h"
#include "tests/support/text.h"
#include "tests/support/ui/commandkeys.h"
#include "tests/support/ui/headlessmainloop.h"
#include "tests/support/ui/quietdesktop.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr uint8 kKeyTestCtrl = UKeyCode::kControl;
constexpr uint8 kKeyTestAlt = UKeyCode::kAlternate;
constexpr uint8 kKeyTestShift = UKeyCode::kShift;

// A command target that takes the actions of the category "Key Test": it notes each name and
// key code and answers as the test says (by name: "Refuse" -1, "Ignore" 0, anything else the
// set answer). With a processor, every action it takes is performed there as one undoable step.
class KeyTestTarget : public CmObject {
public:
    // A message without an action, or with one of another category, is passed over with 0. A
    // message other than the interpret message is answered 1 without a note, so the lists hold
    // only commands that were sent to be carried out.
    int32 handleMessage(FMessage* message) override {
        auto* action =
            dynamic_cast<GAction*>(message ? message->getObject(GAction::kActionAttribute) : nullptr);
        if (!action || std::strcmp(action->getCategory().text8(), "Key Test") != 0) return 0;
        if (!message->isMessage(GAction::kInterpretMessage)) return 1;
        const std::string name = action->getName().text8();
        // Noted before the answer is chosen, so a refused or ignored command appears in the list
        // as well.
        performed.push_back(name);
        if (loop) mouseBlocked.push_back(loop->mouseBlocked);
        keyCodes.push_back(action->getKeyCommand());
        if (name == "Refuse") return -1;
        if (name == "Ignore") return 0;
        // Refuse and Ignore have returned by now, so neither of them adds anything to the history.
        if (processor) {
            auto* undoable = new GAction("Key Test", name.c_str());
            undoable->addTarget((new Step)->getInterface(), false);
            processor->perform(undoable, String(name.c_str()).text16());
            // Gives up the reference from new; a history that recorded the action keeps its own.
            undoable->release();
        }
        return answer;
    }
    // Has no effect and always succeeds; it gives the action something that can be undone and
    // redone.
    class Step : public GActionTarget {
    public:
        bool doIt() override { return true; }
        bool undoIt() override { return true; }
        bool redoIt() override { return true; }
    };
    std::vector<std::string> performed;
    // Filled together with the names, one entry for each, so a test that compares by index has to
    // clear both lists.
    std::vector<int64> keyCodes;
    // With a loop, whether the windows' mouse input was blocked at each step.
    HeadlessMainLoop* loop = nullptr;
    std::vector<bool> mouseBlocked;
    int32 answer = 1;
    // Not owned. Null leaves the target without a history, as in the plain key tests; the macro
    // fixture points it at its own processor.
    GActionProcessor* processor = nullptr;
};

// Each test gets a fresh manager, so its bindings cannot meet those of another test. The target is
// different: it is registered with the process-wide instance and must be removed in TearDown,
// because it is a member and is destroyed with the fixture.
class KeyCommands : public ::testing::Test {
protected:
    void SetUp() override {
        // The hook is static, so one set elsewhere in the process would otherwise still be in
        // place here.
        GCommandManager::setDispatchHook(nullptr);
        GCommandManager::instance()->addCommandTarget(&target);
    }
    void TearDown() override { GCommandManager::instance()->removeCommandTarget(&target); }

    // Registering a name that exists already adds the key to that command, so one command can be
    // given several keys by repeated calls.
    GCommand* add(const char* name, const UKeyCode* key = nullptr) {
        return manager.registerCommand("Key Test", name, nullptr, key);
    }

    GCommandManager manager;
    KeyTestTarget target;
};

//------------------------------------------------------------------------------------------------
// Keys

TEST(KeyCommandClasses, areMadeByName) {
    for (const char* name : {"GKeyCommand", "GMacroCommand"}) {
        SCOPED_TRACE(name);
        FUnknown* made = ClassFactory::instance()->createInstance(name);
        ASSERT_NE(made, nullptr);
        EXPECT_TRUE(castToCmObject(made)->isTypeOf(name));
        made->release();
    }
    FUnknown* macro = ClassFactory::instance()->createInstance("GMacroCommand");
    EXPECT_TRUE(castToCmObject(macro)->isTypeOf("GCommand")) << "a macro is a command";
    macro->release();
}

TEST_F(KeyCommands, aStrokeMatchesTheBindingOfItsNormalizedKey) {
    const UKeyCode ctrlS(u'S', 0, kKeyTestCtrl), question(u'?', 0, 0), del(0, UKeyCode::kDelete, 0);
    add("Save", &ctrlS);
    add("Help", &question);
    add("Delete", &del);
    struct Case {
        const char* stroke;
        UKeyCode key;
        const char* command; // null: not consumed
    };
    // Letter case does not count, and the code 'S' + kCharacterKeyOffset without a character is
    // taken as S too. Shift is disregarded with the character ?, but it counts with a letter and
    // with Del, so Ctrl+Shift+S and Shift+Del find no binding. A modifier key pressed alone is not
    // consumed.
    const Case cases[] = {
        {"Ctrl+S", UKeyCode(u'S', 0, kKeyTestCtrl), "Save"},
        {"Ctrl+s", UKeyCode(u's', 0, kKeyTestCtrl), "Save"},
        {"Ctrl with the letter key S", UKeyCode(0, 'S' + UKeyCode::kCharacterKeyOffset, kKeyTestCtrl),
         "Save"},
        {"Ctrl+Shift+S", UKeyCode(u'S', 0, kKeyTestCtrl | kKeyTestShift), nullptr},
        {"S alone", UKeyCode(u'S', 0, 0), nullptr},
        {"Shift with ?", UKeyCode(u'?', 0, kKeyTestShift), "Help"},
        {"? alone", UKeyCode(u'?', 0, 0), "Help"},
        {"Del", UKeyCode(0, UKeyCode::kDelete, 0), "Delete"},
        {"Shift+Del", UKeyCode(0, UKeyCode::kDelete, kKeyTestShift), nullptr},
        {"Ctrl alone", UKeyCode(0, 55, kKeyTestCtrl), nullptr},
        {"Shift alone", UKeyCode(0, UKeyCode::kShiftKey, kKeyTestShift), nullptr},
        {"Alt alone", UKeyCode(0, UKeyCode::kAlt, kKeyTestAlt), nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stroke);
        target.performed.clear();
        target.keyCodes.clear();
        EXPECT_EQ(manager.handleKey(c.key), c.command != nullptr);
        if (!c.command) {
            EXPECT_TRUE(target.performed.empty());
            continue;
        }
        ASSERT_EQ(target.performed.size(), 1u);
        EXPECT_EQ(target.performed[0], c.command);
        // Normalizing serves the lookup alone: Ctrl+s finds the binding of Ctrl+S, but the action
        // carries the code with the lower-case letter.
        EXPECT_EQ(target.keyCodes[0], static_cast<int64>(c.key.toInt())) << "the key as pressed";
    }
}

TEST_F(KeyCommands, whatAnAnswerMakesOfTheKey) {
    // Function keys count up from kF1, so kF1 + 4 is F5 and kF1 + 5 is F6.
    const UKeyCode f5(0, UKeyCode::kF1 + 4, 0), altF5(0, UKeyCode::kF1 + 4, kKeyTestAlt),
        f6(0, UKeyCode::kF1 + 5, 0);
    add("Ignore", &f5);
    add("Ignore", &altF5);
    add("Refuse", &f6);
    EXPECT_FALSE(manager.handleKey(f5)) << "answered 0 without Alt: not consumed";
    EXPECT_TRUE(manager.handleKey(altF5)) << "answered 0 with Alt: consumed";
    EXPECT_TRUE(manager.handleKey(f6)) << "refused: consumed";
    // A key whose command is gone is consumed without effect.
    const UKeyCode f7(0, UKeyCode::kF1 + 6, 0);
    // Binding does not ask for a registered command. The entry names its command by category and
    // name, so it can exist without one.
    ASSERT_TRUE(manager.bindKey("Key Test", "Gone", f7));
    target.performed.clear();
    EXPECT_TRUE(manager.handleKey(f7));
    EXPECT_TRUE(target.performed.empty());
}

TEST_F(KeyCommands, bindKeyRefusesATakenKeyAndAnythingWhileLocked) {
    const UKeyCode ctrlS(u'S', 0, kKeyTestCtrl);
    // Registered without keys, so that the bindings in this test come from bindKey alone.
    add("Save");
    add("Save As");
    EXPECT_TRUE(manager.bindKey("Key Test", "Save", ctrlS));
    EXPECT_FALSE(manager.bindKey("Key Test", "Save As", UKeyCode(u's', 0, kKeyTestCtrl)))
        << "Ctrl+s is Ctrl+S";
    EXPECT_FALSE(manager.bindKey("Key Test", "Save", ctrlS)) << "bound already, to the same command";
    // The call answers true although nothing is bound, so true does not prove that the command now
    // has a key.
    EXPECT_TRUE(manager.bindKey("Key Test", "Save As", UKeyCode(0, 0, kKeyTestCtrl)))
        << "modifiers alone bind nothing";
    EXPECT_TRUE(boundKeys(manager, "Key Test", "Save As").empty());
    manager.setLocked(true);
    EXPECT_FALSE(manager.bindKey("Key Test", "Save As", UKeyCode(0, UKeyCode::kF1, 0)));
    manager.setLocked(false);
    // None of the refused calls moved the key: it still leads to Save.
    EXPECT_EQ(commandForKey(manager, ctrlS), manager.findCommand("Key Test", "Save"));
}

TEST_F(KeyCommands, theKeysOfACommandKeepTheirBindingOrder) {
    // Commands sort apart from their keys; a command's keys stay in the order they were bound.
    const UKeyCode keys[] = {UKeyCode(0, UKeyCode::kF1 + 9, 0), UKeyCode(u'A', 0, kKeyTestCtrl),
                             UKeyCode(0, UKeyCode::kF1 + 2, kKeyTestShift)};
    add("Zoom");
    add("Alpha");
    for (const UKeyCode& key : keys) ASSERT_TRUE(manager.bindKey("Key Test", "Zoom", key));
    // Alpha and the Zoom of another category are bound as well, so the lookup has to match both
    // category and name to return just the three keys.
    ASSERT_TRUE(manager.bindKey("Key Test", "Alpha", UKeyCode(u'B', 0, kKeyTestCtrl)));
    ASSERT_TRUE(manager.bindKey("Other", "Zoom", UKeyCode(u'C', 0, kKeyTestCtrl)));
    const std::vector<int32> expected = {GKeyCommand::packKey(keys[0]), GKeyCommand::packKey(keys[1]),
                                         GKeyCommand::packKey(keys[2])};
    EXPECT_EQ(boundPackedKeys(manager, "Key Test", "Zoom"), expected);
    UKeyCode last;
    ASSERT_TRUE(manager.getLastKey("Key Test", "Zoom", last));
    EXPECT_TRUE(last.isEqual(keys[2]));
    // No command was registered in this category; the binding made above is enough for the answer.
    EXPECT_TRUE(manager.hasKeys("Other"));
    EXPECT_FALSE(manager.hasKeys("Key Test", "Nothing"));

    String text(u"unchanged");
    // Without a key the call answers false and leaves the caller's text as it was, so the text
    // means something only after true.
    EXPECT_FALSE(manager.getKeyText("Key Test", "Nothing", text));
    EXPECT_EQ(text16(text), u"unchanged");
    // The three old keys go first; otherwise they would stand before the new ones in the text.
    manager.unbindKeys("Key Test", "Zoom");
    manager.bindKey("Key Test", "Zoom", UKeyCode(u'N', 0, kKeyTestCtrl));
    manager.bindKey("Key Test", "Zoom", UKeyCode(0, UKeyCode::kF1 + 4, 0));
    ASSERT_TRUE(manager.getKeyText("Key Test", "Zoom", text));
    EXPECT_EQ(text16(text), u"(Ctrl+N, F5)");
}

TEST_F(KeyCommands, resetKeysGoesBackToTheDefaultsAndAnEarlierCommandKeepsASharedOne) {
    const GCommandRow rows[] = {
        {"Key Test", "First", 0, UKeyCode::kF1, 0, nullptr, nullptr},
        {"Key Test", "First", 'K', 0, kKeyTestCtrl, nullptr, nullptr},
        {"Key Test", "Second", 0, UKeyCode::kF1 + 1, 0, nullptr, nullptr},
    };
    manager.registerCommands(rows, 3);
    // The second command holds Ctrl+K among its defaults as well, though the first has it.
    manager.findCommand("Key Test", "Second")->addDefaultKey(UKeyCode(u'K', 0, kKeyTestCtrl));
    // Frees F1 and Ctrl+K. Without this the next call would be refused, since bindKey does not
    // take a key from another command.
    manager.unbindKeys("Key Test", "First");
    manager.bindKey("Key Test", "Second", UKeyCode(u'K', 0, kKeyTestCtrl));
    // F8 is not among the defaults of Second, so the reset has to remove it.
    manager.bindKey("Key Test", "Second", UKeyCode(0, UKeyCode::kF1 + 7, 0));
    manager.pendingKeys.append(new GKeyCommand("Key Test", "Later", UKeyCode(0, UKeyCode::kF1 + 8, 0)));
    // First comes earlier and gets F1 and Ctrl+K back. Second lists F2 and Ctrl+K, finds Ctrl+K
    // taken and is left with F2 alone. The pending key is dropped as well.
    EXPECT_TRUE(manager.resetKeys());
    EXPECT_EQ(countBoundKeys(manager, "Key Test", "First"), 2);
    EXPECT_EQ(commandForKey(manager, UKeyCode(u'k', 0, kKeyTestCtrl)),
              manager.findCommand("Key Test", "First"));
    EXPECT_EQ(boundPackedKeys(manager, "Key Test", "Second"),
              std::vector<int32>{GKeyCommand::packKey(UKeyCode(0, UKeyCode::kF1 + 1, 0))});
    EXPECT_EQ(manager.pendingKeys.count(), 0);
    // Unlike the reset, clearing puts no defaults back and leaves no key entry at all.
    EXPECT_TRUE(manager.clearKeys());
    EXPECT_EQ(manager.keyCommands.count(), 0);
}

TEST_F(KeyCommands, aPendingKeyTakesItsKeyFromTheCommandHoldingItAtRegistration) {
    const UKeyCode f9(0, UKeyCode::kF1 + 8, 0);
    add("Holder", &f9);
    manager.pendingKeys.append(new GKeyCommand("Key Test", "Later", f9));
    CmLinkedList pending;
    EXPECT_TRUE(manager.takePendingKeys("Key Test", "Later", pending));
    EXPECT_EQ(pending.count(), 1);
    add("Later");
    // Holder had F9 first and loses it. A pending key wins over the present holder, where bindKey
    // would have been refused.
    EXPECT_EQ(commandForKey(manager, f9), manager.findCommand("Key Test", "Later"));
    EXPECT_EQ(manager.pendingKeys.count(), 0);
}

// The menu collector the window side installs, here over one test menu.
UMenu* collectedMenu = nullptr;
// The collector is a plain function without a context argument, so the test hands its menu over
// through the pointer above; with null the list stays as it is.
void collectTestMenu(CmLinkedList& menus) {
    if (collectedMenu) menus.append(collectedMenu);
}

TEST_F(KeyCommands, menuItemsShowTheLastBoundKeyAlsoWhenBuiltLater) {
    // The menu items are not told which manager to ask, so this test works on the process-wide one
    // and must remove its command and keys at the end.
    GCommandManager* process = GCommandManager::instance();
    process->registerCommand("Key Test", "Menu Shown");
    // Key entries are kept apart from commands and can outlast them, so this makes sure that the
    // item starts without a key.
    process->unbindKeys("Key Test", "Menu Shown");
    UMenu menu(String("Key Test"));
    auto* sub = new UMenu(String("Sub"));
    // Built before any key is bound and placed in a submenu, so the update has to go down into
    // nested menus to reach it.
    UMenuItem* early = sub->insertCommandItem("Key Test", "Menu Shown", nullptr);
    menu.insertItem(sub);
    UKeyCode shown;
    EXPECT_FALSE(early->getKey(shown));
    collectedMenu = &menu;
    GCommandManager::setMenuCollector(&collectTestMenu);
    const UKeyCode keys[] = {UKeyCode(u'q', 0, kKeyTestCtrl), UKeyCode(0, UKeyCode::kF1 + 2, 0),
                             UKeyCode(u'w', 0, kKeyTestAlt)};
    for (const UKeyCode& key : keys) process->bindKey("Key Test", "Menu Shown", key);
    process->updateMenuShortcuts();
    ASSERT_TRUE(early->getKey(shown));
    EXPECT_EQ(shown.character, u'W') << "the third key, upper case";
    EXPECT_EQ(shown.modifiers, kKeyTestAlt);
    // This item is built after the keys were bound and shows the last one at once, without another
    // update.
    UMenuItem* later = menu.insertCommandItem("Key Test", "Menu Shown", nullptr);
    ASSERT_TRUE(later->getKey(shown));
    EXPECT_EQ(shown.character, u'W');
    // An entry whose target is no CmObject is passed over (the type is asked of the FObject
    // itself; taking it for a CmObject first is what UBSan reports).
    struct PlainTarget : FObject {};
    PlainTarget plain;
    UMenuItem* other = menu.addItem(String("Plain"), 0, &plain);
    other->setKey(UKeyCode(u'P', 0, kKeyTestCtrl));
    process->updateMenuShortcuts();
    ASSERT_TRUE(other->getKey(shown)) << "not a command's entry: its own key stays";
    EXPECT_EQ(shown.character, u'P');
    // Unbinding is followed by an update, because the shortcut is kept in the item itself.
    process->unbindKeys("Key Test", "Menu Shown");
    process->updateMenuShortcuts();
    EXPECT_FALSE(early->getKey(shown)) << "no key, no shortcut";
    // The collector and the pointer would otherwise outlive the menu, which is local to this test.
    GCommandManager::setMenuCollector(nullptr);
    collectedMenu = nullptr;
    process->removeCommand("Key Test", "Menu Shown");
}

//------------------------------------------------------------------------------------------------
// Macros

// The desktop side with a modal window or none.
class ModalDesktop : public QuietDesktop {
public:
    CmObject* findModalWindow() override { return modal; }
    // Not owned; a test points it at an object of its own, and null means that no modal window is
    // open.
    CmObject* modal = nullptr;
};

class Macros : public KeyCommands {
protected:
    void SetUp() override {
        KeyCommands::SetUp();
        // With macros off addMacro returns null, and the tests would have nothing to run.
        manager.setMacrosEnabled(true);
        target.processor = &processor;
        // Read before the next line replaces it, so that TearDown can put it back.
        previous = IDesktopWindows::instance();
        IDesktopWindows::install(&desktop);
    }
    void TearDown() override {
        // The installed desktop is a member of the fixture and has to be replaced before it is
        // destroyed.
        IDesktopWindows::install(previous);
        KeyCommands::TearDown();
    }
    // The titles of the history's active path.
    std::vector<std::string> history() const {
        std::vector<std::string> titles;
        // The root stands before the first entry, so the walk begins at its active child; undone
        // branches off the active path do not appear.
        for (GActionNode* e = processor.getRoot()->getActiveChild(); e; e = e->getActiveChild())
            titles.push_back(e->getAction() ? String(e->getAction()->getTitle()).text8() : "-");
        return titles;
    }

    GActionProcessor processor;
    ModalDesktop desktop;
    IDesktopWindows* previous = nullptr;
};

TEST_F(Macros, aMacroIsOneHistoryEntryUnderItsTitleAndARefusingStepEndsIt) {
    struct Case {
        const char* behaviour;
        std::vector<const char*> steps;
        int32 result;
        std::vector<std::string> performed;
    };
    // The result is 1 even when a step refuses, since that ends the run without making it a
    // failure. With Cut, Refuse and Paste the target notes Cut and Refuse, and Paste is never
    // sent.
    const std::vector<Case> cases = {
        {"every step runs", {"Cut", "Paste"}, 1, {"Cut", "Paste"}},
        {"a refusing step stops the run", {"Cut", "Refuse", "Paste"}, 1, {"Cut", "Refuse"}},
        {"a step nobody takes does not stop it", {"Ignore", "Paste"}, 1, {"Ignore", "Paste"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.behaviour);
        processor.clear();
        target.performed.clear();
        GMacroCommand* macro = manager.addMacro("Run", u"Cut And Paste");
        ASSERT_NE(macro, nullptr);
        for (const char* step : c.steps) macro->appendCommand(add(step));
        EXPECT_EQ(macro->perform(0), c.result);
        EXPECT_EQ(target.performed, c.performed);
        // The target performs an action of its own for each step it accepts, so Cut and Paste make
        // two; the macro gathers them into one entry.
        EXPECT_EQ(history(), std::vector<std::string>{"Cut And Paste"}) << "one entry, the macro's title";
        // The next case uses the name again, and addMacro refuses a name that is taken.
        manager.removeCommand(GCommandManager::kMacroCategory, "Run");
    }
    // Without a title the entry carries the macro's name.
    GMacroCommand* untitled = manager.addMacro("Untitled", u"");
    // Emptied here as well, so the test does not rest on what addMacro makes of an empty title.
    untitled->title.assign(u"");
    untitled->appendCommand(add("Cut"));
    processor.clear();
    untitled->perform(0);
    EXPECT_EQ(history(), std::vector<std::string>{"Untitled"});
}

TEST_F(Macros, nothingRunsWithoutStepsOrWhileAModalWindowIsOpen) {
    GMacroCommand* empty = manager.addMacro("Empty", u"Empty");
    // The answer 0 means that nothing ran, in contrast to the 1 of a run cut short by a refusing
    // step.
    EXPECT_EQ(empty->perform(0), 0);
    EXPECT_FALSE(empty->canPerform(nullptr));
    GMacroCommand* macro = manager.addMacro("One", u"One");
    macro->appendCommand(add("Cut"));
    CmObject window;
    desktop.modal = &window;
    EXPECT_EQ(macro->perform(0), 0);
    EXPECT_TRUE(target.performed.empty());
    desktop.modal = nullptr;
    // The question goes to the first step, Cut, and the target answers 1 for it.
    EXPECT_TRUE(macro->canPerform(nullptr)) << "as its first step";
    // The same macro runs once the window is gone, so the 0 before came from the window and not
    // from its steps.
    EXPECT_EQ(macro->perform(0), 1);
}

// Counts the idle steps.
class IdleCounter : public CmObject {
public:
    int32 handleMessage(FMessage* message) override {
        if (message && message->isMessage(IMainLoop::kIdleMessage)) ++steps;
        return 0;
    }
    int32 steps = 0;
};

TEST_F(Macros, theMouseRestsWhileAMacroRunsAndAnIdleStepFollowsEveryStepThatDidNotRefuse) {
    HeadlessMainLoop loop;
    IdleCounter idle;
    loop.addIdleListener(&idle);
    // The target notes the state of the mouse only when it has a loop to read it from.
    target.loop = &loop;
    GMacroCommand* macro = manager.addMacro("Four", u"Four");
    for (const char* step : {"Cut", "Paste", "Refuse", "Copy"}) macro->appendCommand(add(step));
    // Both starting states are tried, because a run that simply unblocked the mouse at its end
    // would pass with false and fail with true.
    for (bool blockedBefore : {false, true}) {
        SCOPED_TRACE(blockedBefore ? "blocked before" : "not blocked before");
        target.performed.clear();
        target.mouseBlocked.clear();
        idle.steps = 0;
        loop.mouseBlocked = blockedBefore;
        macro->perform(0);
        EXPECT_EQ(target.performed, (std::vector<std::string>{"Cut", "Paste", "Refuse"}));
        EXPECT_EQ(target.mouseBlocked, (std::vector<bool>{true, true, true}));
        // One idle step follows Cut and one follows Paste. Refuse ends the run without one, and
        // Copy is not reached.
        EXPECT_EQ(idle.steps, 2);
        EXPECT_EQ(loop.mouseBlocked, blockedBefore) << "the state before comes back";
    }
    loop.removeIdleListener(&idle);
}

TEST_F(Macros, addMacroRefusesWhileOffLockedOrTaken) {
    EXPECT_NE(manager.addMacro("Taken", u"Taken"), nullptr);
    EXPECT_EQ(manager.addMacro("Taken", u"Again"), nullptr);
    manager.setLocked(true);
    EXPECT_EQ(manager.addMacro("Locked", u"Locked"), nullptr);
    // Unlocked again first, so that the next refusal can come only from macros being off.
    manager.setLocked(false);
    manager.setMacrosEnabled(false);
    EXPECT_EQ(manager.addMacro("Off", u"Off"), nullptr);
    EXPECT_EQ(manager.createMacroMenu(), nullptr);
    // The check is static and goes by category and name, so it answers the same while macros are
    // off.
    EXPECT_TRUE(GMacroCommand::canBeStep("Edit", "Copy"));
    EXPECT_FALSE(GMacroCommand::canBeStep("Edit", "Undo"));
    EXPECT_FALSE(GMacroCommand::canBeStep("Edit", "Redo"));
}

TEST_F(Macros, theMacroMenuListsTheMacrosWithTheirLastKeys) {
    GMacroCommand* first = manager.addMacro("First", u"First Macro");
    UMenu* menu = manager.createMacroMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->getTag(), GCommandManager::kMacroMenuTag);
    EXPECT_EQ(menu->countItems(), 1);
    {
        // The menu placed in another is found there by its tag.
        UMenu holder(String(u"Edit"));
        holder.addItem(String(u"Entry"), 0, nullptr);
        // This reference is for the holder; the test's own lasts until the release at the end.
        menu->addRef();
        holder.addItem(menu);
        EXPECT_EQ(holder.findItemByTag(GCommandManager::kMacroMenuTag), menu);
        holder.removeItem(menu);
    }
    // The key is bound before the macro exists. The entry waits under the name Second, and the
    // item shows it as soon as the macro is added.
    manager.bindKey(GCommandManager::kMacroCategory, "Second", UKeyCode(u'm', 0, kKeyTestCtrl));
    manager.addMacro("Second", u"Second Macro");
    ASSERT_EQ(menu->countItems(), 2) << "refilled when a macro comes";
    // An item points at its macro itself as FObject, hence the cast for the comparison.
    EXPECT_EQ(menu->getItem(0)->getTarget(), static_cast<FObject*>(first));
    UKeyCode key;
    ASSERT_TRUE(menu->getItem(1)->getKey(key));
    EXPECT_EQ(key.character, u'M');
    manager.removeCommand(GCommandManager::kMacroCategory, "First");
    EXPECT_EQ(menu->countItems(), 1) << "refilled when a macro goes";
    // The manager refills this menu whenever a macro comes or goes, so it has to forget the menu
    // before the last reference is released.
    EXPECT_TRUE(manager.removeMacroMenu(menu));
    menu->release();
}

// A macro menu holds no macro: whichever way the macros go, the menu keeps no item of one, also
// while macros are off.
TEST_F(Macros, aMacroMenuKeepsNoItemOfAMacroThatWent) {
    struct Case {
        const char* path;
        void (*remove)(GCommandManager&);
    };
    const Case cases[] = {
        {"removeCategory", [](GCommandManager& m) { m.removeCategory(GCommandManager::kMacroCategory); }},
        {"removeAllCommands", [](GCommandManager& m) { m.removeAllCommands(); }},
        {"removeCommand with macros off",
         [](GCommandManager& m) {
             // Switched off only here, because adding the macro and making the menu both need
             // macros on.
             m.setMacrosEnabled(false);
             m.removeCommand(GCommandManager::kMacroCategory, "Gone");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // The paths remove different amounts, up to all commands, so each case starts with a
        // manager of its own.
        GCommandManager fresh;
        fresh.setMacrosEnabled(true);
        ASSERT_NE(fresh.addMacro("Gone", u"Gone"), nullptr);
        UMenu* menu = fresh.createMacroMenu();
        ASSERT_NE(menu, nullptr);
        // Makes sure that there was an item to lose; a menu empty from the start would pass the
        // check after the removal.
        ASSERT_EQ(menu->countItems(), 1);
        c.remove(fresh);
        EXPECT_EQ(menu->countItems(), 0);
        fresh.removeMacroMenu(menu);
        menu->release();
    }
}

// Every path that takes a command out of the manager takes it out of the macros first: a macro
// never runs a command that is gone.
TEST_F(Macros, aRemovedCommandLeavesEveryMacroWhicheverWayItGoes) {
    struct Case {
        const char* path;
        void (*remove)(GCommandManager&);
    };
    const Case cases[] = {
        {"removeCommand", [](GCommandManager& m) { m.removeCommand("Key Test", "Cut"); }},
        {"removeCategory", [](GCommandManager& m) { m.removeCategory("Key Test"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        GCommandManager fresh;
        fresh.setMacrosEnabled(true);
        GCommand* cut = fresh.registerCommand("Key Test", "Cut");
        GCommand* other = fresh.registerCommand("Other", "Paste");
        const UKeyCode f2(0, UKeyCode::kF1 + 1, 0);
        fresh.bindKey("Key Test", "Cut", f2);
        GMacroCommand* macro = fresh.addMacro("Both", u"Both");
        // Cut is put in twice, around Paste. Removing just its first occurrence would leave two
        // steps, so a count of 1 with Paste at index 0 shows that both are gone.
        macro->appendCommand(cut);
        macro->appendCommand(other);
        macro->appendCommand(cut);
        c.remove(fresh);
        EXPECT_EQ(macro->countSteps(), 1);
        EXPECT_EQ(macro->getStep(0), other);
        // The path is a character pointer; making it a string compares the text and not the
        // address.
        if (std::string(c.path) == "removeCategory") {
            EXPECT_NE(fresh.findKeyCommand(f2), nullptr) << "the key entries of the category's commands stay";
        }
    }
    // removeAllCommands takes the macros too, after they lost their steps.
    GCommandManager all;
    all.setMacrosEnabled(true);
    GMacroCommand* macro = all.addMacro("Kept", u"Kept");
    // The manager lets go of the macro below, and this reference keeps it alive so that its steps
    // can still be counted.
    macro->addRef();
    macro->appendCommand(all.registerCommand("Key Test", "Cut"));
    all.removeAllCommands();
    EXPECT_EQ(macro->countSteps(), 0);
    EXPECT_EQ(all.categories.count(), 0);
    macro->release();
}

// A macro cannot become a step of itself, directly or through another macro: performing it
// would never end.
TEST_F(Macros, aStepThatWouldMakeTheMacroRunItselfIsRefused) {
    GMacroCommand* outer = manager.addMacro("Outer", u"Outer");
    GMacroCommand* inner = manager.addMacro("Inner", u"Inner");
    GMacroCommand* innermost = manager.addMacro("Innermost", u"Innermost");
    // The shortest cycle, a macro in itself. The calls below build the chain Outer, Inner,
    // Innermost, and putting Outer into either of the lower two would close it.
    EXPECT_FALSE(outer->appendCommand(outer));
    EXPECT_TRUE(outer->appendCommand(inner));
    EXPECT_TRUE(inner->insertCommand(innermost, 0));
    EXPECT_FALSE(innermost->appendCommand(outer)) << "through two macros";
    EXPECT_FALSE(inner->insertCommand(outer, 0));
    EXPECT_TRUE(innermost->appendCommand(add("Cut")));
    EXPECT_TRUE(outer->appendCommand(innermost)) << "twice in one macro is no cycle";
    processor.clear();
    EXPECT_EQ(outer->perform(0), 1);
    // Outer runs Inner, which leads through Innermost to Cut, and then Innermost directly, which
    // gives Cut a second time.
    EXPECT_EQ(target.performed, (std::vector<std::string>{"Cut", "Cut"}));
    EXPECT_EQ(history(), std::vector<std::string>{"Outer"}) << "an inner macro opens no group of its own";
}

} // namespace
