/*
 * Exercises command registration, lookup, key binding and performing through GCommandManager and
 * GCommand. Under the Commands fixture a hook replaces normal dispatching: perform and canPerform
 * end in a recorder that stores the request and returns an answer chosen by the test. Tests that
 * clear the hook let requests travel on to the command targets of the process-wide manager
 * instead. Commands are registered in a manager owned by each test, but the hook, the last command
 * and the shared manager's targets outlive a test, so they have to be reset or taken out again.
 */
#include "sequencer/ui/commands/gcommandmanager.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/objects/updatehandler.h"
#include "sequencer/base/strings/fstring.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/ui/commands/gaction.h"
#include "sequencer/ui/commands/gcommand.h"
#include "sequencer/ui/commands/gcommandcategory.h"
#include "sequencer/ui/values/menus/umenu.h"
#include "sequencer/ui/values/uintvalue.h"
#include "sequencer/ui/window/controller/ucontroller.h"
#include "tests/support/changerecorder.h"
#include "tests/support/text.h"
#include "tests/support/ui/commandkeys.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// The std::u16string result makes EXPECT_EQ against a char16 literal compare characters instead of
// addresses.
std::u16string text16(const String& text) {
    return text.text16();
}

// Holds copies of the command's texts, not a pointer to it, so a record can still be read after
// the command is gone.
struct Dispatched {
    std::string category, name;
    int32 keyCode;
    bool execute;
};
// The hook is a free function that receives no context, so its record and the answer it gives live
// at namespace scope. SetUp resets both, otherwise one test would see the requests of another.
std::vector<Dispatched> commandManagerDispatched;
int32 dispatchAnswer = 0;

// Stands in for the dispatcher. The execute flag is true for perform and false for canPerform; the
// answer goes back to the caller, where perform returns it as it is and canPerform turns 1 into
// true and -1 into false.
int32 commandManagerRecordDispatch(GCommand& command, int32 keyCode, bool execute) {
    commandManagerDispatched.push_back({text8(command.category), text8(command.name), keyCode, execute});
    return dispatchAnswer;
}

class Commands : public ::testing::Test {
protected:
    void SetUp() override {
        commandManagerDispatched.clear();
        dispatchAnswer = 0;
        GCommandManager::setDispatchHook(&commandManagerRecordDispatch);
        // The last command is static and would carry its fields over from an earlier test, so an
        // empty command is assigned over it.
        GCommand::lastCommand().assign(GCommand());
    }
    // Takes the recorder out so that requests made outside this fixture no longer reach it. Tests
    // that already cleared the hook are unaffected by clearing it again.
    void TearDown() override { GCommandManager::setDispatchHook(nullptr); }

    // Built anew for each test, so its categories, groups and key bindings start empty. It is not
    // GCommandManager::instance(), which is where command targets are added.
    GCommandManager manager;
};

// The columns are category, name, character, virtual key, modifiers, title and group. Ten rows
// give five commands: four are skipped because the category or the name is null or empty, and the
// second Edit/Delete row only adds a key to the first. A null title falls back to the name.
const GCommandRow kCommandManagerRows[] = {
    {"File", "Save", 'S', 0, 4, nullptr, nullptr},
    {"Edit", "Delete", 0, 46, 0, nullptr, nullptr},
    {"Edit", "Delete", 0, 8, 0, nullptr, nullptr},
    {nullptr, "No Category", 0, 0, 0, nullptr, nullptr},
    {"", "Empty Category", 0, 0, 0, nullptr, nullptr},
    {"Edit", nullptr, 0, 0, 0, nullptr, nullptr},
    {"Edit", "", 0, 0, 0, nullptr, nullptr},
    {"Quantize Category", "Quantize", 'Q', 0, 0, "Quantize Notes", "MIDI"},
    {"Navigate", "Left", 0, 37, 0, nullptr, nullptr},
    {"Edit", "Copy", 'C', 0, 4, "Copy Selection", nullptr},
};

} // namespace

// Categories keep the order in which rows first mention them, and commands keep row order inside
// their category. Edit/Copy stands in the last row but is listed third, because the second row had
// already created Edit.
TEST_F(Commands, tableRowsAreFiledByCategoryInOrder) {
    manager.registerCommands(kCommandManagerRows, static_cast<int32>(std::size(kCommandManagerRows)));

    std::vector<std::string> order;
    for (int32 i = 0; i < manager.categories.count(); ++i) {
        auto* category = static_cast<GCommandCategory*>(manager.categories.at(i));
        for (int32 j = 0; j < category->countCommands(); ++j)
            order.push_back(text8(category->name) + "/" + text8(category->getCommand(j)->name));
    }
    EXPECT_EQ(order, (std::vector<std::string>{"File/Save", "Edit/Delete", "Edit/Copy",
                                               "Quantize Category/Quantize", "Navigate/Left"}));

    // The title doubles as the expectation for the lookup: null means that findCommand must answer
    // null for this pair.
    struct Case {
        const char8* category;
        const char8* name;
        const char16* title; // null: not registered
        const char16* keys;  // the key text; null: no keys
    };
    // Besides the registered commands, the table tries near misses: names that differ only in
    // letter case, a skipped row, a group name used as category, and null arguments. Each must
    // find nothing.
    const Case cases[] = {
        {"File", "Save", u"Save", u"(Ctrl+S)"},
        {"Edit", "Delete", u"Delete", u"(F7, Next)"}, // the repeated row adds a second key
        {"Edit", "Copy", u"Copy Selection", u"(Ctrl+C)"},
        {"Quantize Category", "Quantize", u"Quantize Notes", u"(Q)"},
        {"Navigate", "Left", u"Left", u"(Pad -)"},
        {"file", "Save", nullptr, nullptr},
        {"File", "save", nullptr, nullptr},
        {"", "Empty Category", nullptr, nullptr},
        {"MIDI", "Quantize", nullptr, nullptr},
        {nullptr, "Save", nullptr, nullptr},
        {"File", nullptr, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        // A std::string must not be built from a null pointer, so null names are replaced by a
        // readable text.
        SCOPED_TRACE(std::string(c.category ? c.category : "(null)") + "/" + (c.name ? c.name : "(null)"));
        GCommand* command = manager.findCommand(c.category, c.name);
        // Comparing the two null tests covers both directions, and ASSERT ends the test before a
        // missing command could be dereferenced below.
        ASSERT_EQ(command != nullptr, c.title != nullptr);
        if (!command) continue;
        EXPECT_EQ(text8(command->category), c.category);
        EXPECT_EQ(text8(command->name), c.name);
        EXPECT_EQ(text16(command->title), c.title);
        EXPECT_EQ(command->flags, GCommand::kEnabled | GCommand::kMayBeDisabled);
        String keys;
        ASSERT_TRUE(manager.getKeyText(c.category, c.name, keys));
        EXPECT_EQ(text16(keys), c.keys);
    }
}

// Categories and groups are separate lists. findCommand looks only at categories, findGroupCommand
// only at groups, and resolveCommand accepts either name but answers the command held by the real
// category.
TEST_F(Commands, groupNamesTheCommandOfItsRealCategory) {
    manager.registerCommands(kCommandManagerRows, static_cast<int32>(std::size(kCommandManagerRows)));
    GCommand* real = manager.findCommand("Quantize Category", "Quantize");
    ASSERT_NE(real, nullptr);
    EXPECT_EQ(text8(real->group), "MIDI");

    EXPECT_EQ(manager.findCommand("MIDI", "Quantize"), nullptr);
    EXPECT_EQ(manager.resolveCommand("MIDI", "Quantize"), real);
    EXPECT_EQ(manager.resolveCommand("Quantize Category", "Quantize"), real);
    // Save is a registered command but has no group, so a group name does not lead to it: the
    // command must really belong to the group asked for.
    EXPECT_EQ(manager.resolveCommand("MIDI", "Save"), nullptr);
    String category;
    // Translates a group name into the category that owns the command, here "MIDI" into "Quantize
    // Category", and delivers it through the last argument.
    ASSERT_TRUE(manager.findGroupCommand("MIDI", "Quantize", category));
    EXPECT_EQ(text8(category), "Quantize Category");
    EXPECT_FALSE(manager.findGroupCommand("Quantize Category", "Quantize", category));

    // The group holds a separate copy, so removing one never frees the other.
    GCommandCategory* group = manager.findCategory("MIDI", &manager.groups);
    ASSERT_NE(group, nullptr);
    ASSERT_EQ(group->countCommands(), 1);
    EXPECT_NE(group->getCommand(0), real);
    EXPECT_EQ(manager.findCategory("MIDI"), nullptr);
}

// A repeated registration is a lookup: it returns the first command and ignores the new title and
// group. The title stays "Save", taken from the name, and no group is created.
TEST_F(Commands, registeringTwiceAnswersTheSameCommand) {
    GCommand* first = manager.registerCommand("File", "Save", nullptr, nullptr, nullptr);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(manager.registerCommand("File", "Save", u"Other Title", nullptr, "Group"), first);
    EXPECT_EQ(text16(first->title), u"Save");
    EXPECT_EQ(manager.findCategory("Group", &manager.groups), nullptr);
    EXPECT_EQ(manager.categories.count(), 1);

    struct Case {
        const char8* category;
        const char8* name;
    };
    const Case refused[] = {{nullptr, "Save"}, {"", "Save"}, {"File", nullptr}, {"File", ""}};
    for (const Case& c : refused) {
        EXPECT_EQ(manager.registerCommand(c.category, c.name, nullptr, nullptr, nullptr), nullptr);
    }
    // Still one, so a refused registration leaves no empty category behind.
    EXPECT_EQ(manager.categories.count(), 1);
}

// Locking blocks additions, not lookups: registering File/Save again still answers the existing
// command, while new commands and categories are refused until the lock is lifted.
TEST_F(Commands, lockedManagerAddsNothingAndReleasesRefusedCommands) {
    GCommand* existing = manager.registerCommand("File", "Save");
    manager.setLocked(true);

    manager.registerCommands(kCommandManagerRows, static_cast<int32>(std::size(kCommandManagerRows)));
    EXPECT_EQ(manager.findCommand("Edit", "Copy"), nullptr);
    EXPECT_EQ(manager.registerCommand("Edit", "Copy"), nullptr);
    EXPECT_EQ(manager.registerCommand("File", "Save"), existing);
    EXPECT_FALSE(manager.addCategory("Tools"));

    auto* refused = new GCommand("Tools", "Tune");
    // addCommand takes over one reference even when it refuses. The count goes from 1 to 2 here
    // and back to 1 in the call; without this extra reference the command would be destroyed and
    // the count below read from freed memory.
    refused->addRef();
    EXPECT_EQ(manager.addCommand(refused), nullptr);
    EXPECT_EQ(refused->getRefCount(), 1) << "the manager released the reference it was given";
    refused->release();
    EXPECT_EQ(manager.categories.count(), 1);

    manager.setLocked(false);
    EXPECT_NE(manager.registerCommand("Edit", "Copy"), nullptr);
}

// perform first copies the command into lastCommand, then tests whether it is enabled, then
// dispatches. The copy is left out for the File category and for the name "Key Commands", but not
// for "Inline: Key Commands", which merely ends that way.
TEST_F(Commands, performCopiesIntoLastCommandExceptFileAndKeyCommands) {
    struct Case {
        const char8* category;
        const char8* name;
        bool enabled;
        bool becomesLast;
        int32 answer;
    };
    const Case cases[] = {
        {"Edit", "Copy", true, true, 1},
        {"File", "Save", true, false, 1},
        {"Windows", "Inline: Key Commands", true, true, 1},
        {"Tools", "Key Commands", true, false, 1},
        // The copy is made before the enabled test; nothing is sent.
        {"Edit", "Select All", false, true, -1},
    };
    // Differs from the -1 expected of the disabled command, which shows that -1 comes from perform
    // itself and not from the hook.
    dispatchAnswer = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.category) + "/" + c.name);
        // A marker that no case uses as its name: if it is still there after perform, no copy was
        // made.
        GCommand::lastCommand().assign(GCommand("Before", "Before"));
        commandManagerDispatched.clear();
        GCommand command(c.category, c.name);
        command.setEnabled(c.enabled);
        EXPECT_EQ(command.perform(7), c.answer);
        EXPECT_EQ(text8(GCommand::lastCommand().name), c.becomesLast ? c.name : "Before");
        ASSERT_EQ(commandManagerDispatched.size(), c.enabled ? 1u : 0u);
        if (c.enabled) {
            EXPECT_EQ(commandManagerDispatched[0].category, c.category);
            EXPECT_EQ(commandManagerDispatched[0].keyCode, 7);
            EXPECT_TRUE(commandManagerDispatched[0].execute);
        }
    }
}

// With no hook the request goes to the shared manager's command targets, and 0 means that none
// took it. This relies on other tests having removed their targets.
TEST_F(Commands, dispatcherAnswersNotHandledWithoutHook) {
    GCommandManager::setDispatchHook(nullptr);
    GCommand command("Edit", "Copy");
    EXPECT_EQ(command.perform(0), 0);
    EXPECT_FALSE(command.canPerform(nullptr));

    GCommandManager::setDispatchHook(&commandManagerRecordDispatch);
    dispatchAnswer = 1;
    EXPECT_TRUE(command.canPerform(nullptr));
    // One record only, since the two calls made while the hook was cleared never reached the
    // recorder.
    ASSERT_EQ(commandManagerDispatched.size(), 1u);
    EXPECT_FALSE(commandManagerDispatched[0].execute);
    dispatchAnswer = -1;
    EXPECT_FALSE(command.canPerform(nullptr));
    EXPECT_EQ(command.perform(0), -1);
}

// Two conditions decide whether a command can be disabled: its flags must permit it, and its exact
// category and name must not be among the protected standard commands. "paste" in lower case and
// Paste under Tools are therefore ordinary commands, while Tools/Tune is held back by its flags of
// 1 alone.
TEST_F(Commands, standardFileAndEditCommandsCannotBeDisabled) {
    struct Case {
        const char8* category;
        const char8* name;
        int32 flags;
        bool canBeDisabled;
    };
    const Case cases[] = {
        {"Edit", "Paste", 3, false},           {"Edit", "Undo", 3, false}, {"File", "PageSetup", 3, false},
        {"File", "Key Commands", 3, false},    {"File", "Quit", 3, false}, {"Edit", "Select All", 3, true},
        {"File", "Save New Version", 3, true}, {"Edit", "paste", 3, true}, {"Tools", "Paste", 3, true},
        {"Tools", "Tune", 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.category) + "/" + c.name);
        GCommand command(c.category, c.name);
        command.flags = c.flags;
        EXPECT_EQ(command.canBeDisabled(), c.canBeDisabled);
        // For a command that cannot be disabled this call is silently ignored, so isEnabled stays
        // true.
        command.setEnabled(false);
        EXPECT_EQ(command.isEnabled(), !c.canBeDisabled);
        command.setEnabled(true);
        EXPECT_TRUE(command.isEnabled());
    }
}

// The command is not attached to the value, so setValue by itself triggers nothing and each
// notification is sent by hand. Of five, two dispatch: those for 1 and -3. Zero, an object without
// an integer value and a null sender are passed over.
TEST_F(Commands, valueChangePerformsOnlyWhileItsIntegerIsNotZero) {
    GCommand command("Transport", "Start");
    UIntValue value(-5, 5);
    CmObject plain;

    value.setValue(0);
    command.notify(&value, 1);
    EXPECT_TRUE(commandManagerDispatched.empty());
    value.setValue(1);
    command.notify(&value, 1);
    value.setValue(-3);
    command.notify(&value, 1);
    command.notify(&plain, 1);
    command.notify(nullptr, 1);
    ASSERT_EQ(commandManagerDispatched.size(), 2u);
    EXPECT_EQ(commandManagerDispatched[0].name, "Start");
    EXPECT_EQ(commandManagerDispatched[0].keyCode, 0);
}

// A select message performs the command, a can-select message asks whether it could be performed,
// and anything else, null included, answers 0.
TEST_F(Commands, menuMessagesPerformAndAsk) {
    GCommand command("Edit", "Copy");
    FMessage select(UMenuItem::kSelectMessage);
    // The "Key" attribute becomes the key code of the perform call, so 42 must show up in the
    // record.
    select.setInt("Key", 42);
    dispatchAnswer = 0;
    EXPECT_EQ(command.handleMessage(&select), 1) << "answers 1 whatever the dispatcher said";
    ASSERT_EQ(commandManagerDispatched.size(), 1u);
    EXPECT_EQ(commandManagerDispatched[0].keyCode, 42);

    FMessage ask(UMenuItem::kCanSelectMessage);
    // The dispatcher's 0 is turned into -1 here. That keeps "cannot be selected" apart from 0,
    // which handleMessage uses for messages it does not handle.
    EXPECT_EQ(command.handleMessage(&ask), -1);
    dispatchAnswer = 1;
    EXPECT_EQ(command.handleMessage(&ask), 1);
    FMessage other(GAction::kInterpretMessage);
    EXPECT_EQ(command.handleMessage(&other), 0);
    EXPECT_EQ(command.handleMessage(nullptr), 0);
}

// The names are chosen so that ordering by category would give the opposite result: Zoom sorts
// after Audio, yet In sorts before Out. Equal names compare as 0 even across categories, so
// compare cannot tell two such commands apart.
TEST_F(Commands, comparesByNameAndClonesAllFields) {
    GCommand a("Zoom", "In"), b("Audio", "Out");
    EXPECT_LT(a.compare(&b), 0);
    EXPECT_GT(b.compare(&a), 0);
    GCommand c("Other", "In");
    EXPECT_EQ(a.compare(&c), 0);

    GCommand original("Edit", "Copy", u"Copy It", nullptr, "Clipboard");
    // Differs from the flags a new command starts with, so the check on the copy proves that flags
    // are cloned and not just set by the constructor.
    original.flags = 2;
    auto* copy = static_cast<GCommand*>(original.clone());
    EXPECT_EQ(text8(copy->category), "Edit");
    EXPECT_EQ(text8(copy->name), "Copy");
    EXPECT_EQ(text16(copy->title), u"Copy It");
    EXPECT_EQ(text8(copy->group), "Clipboard");
    EXPECT_EQ(copy->flags, 2);
    // The clone arrives with one reference that belongs to the caller, hence the release that
    // follows.
    EXPECT_EQ(copy->getRefCount(), 1);
    copy->release();
}

TEST_F(Commands, removingCommandsAndCategories) {
    manager.registerCommands(kCommandManagerRows, static_cast<int32>(std::size(kCommandManagerRows)));
    manager.removeCommand("Edit", "Delete");
    EXPECT_EQ(manager.findCommand("Edit", "Delete"), nullptr);
    EXPECT_NE(manager.findCommand("Edit", "Copy"), nullptr);
    // Removing an unknown name or from an unknown category must do nothing; the checks below still
    // find the other commands as before.
    manager.removeCommand("Edit", "Missing");
    manager.removeCommand("Missing", "Copy");

    // Answers false here although the category and its commands are gone afterwards, so the result
    // cannot be read as "nothing was removed".
    EXPECT_FALSE(manager.removeCategory("Edit"));
    EXPECT_EQ(manager.findCategory("Edit"), nullptr);
    EXPECT_EQ(manager.findCommand("Edit", "Copy"), nullptr);
    EXPECT_NE(manager.findCommand("File", "Save"), nullptr);

    manager.removeAllCommands();
    EXPECT_EQ(manager.categories.count(), 0);
    EXPECT_EQ(manager.groups.count(), 0);
    // Resolving by group name fails too, because removeAllCommands empties the groups along with
    // the categories.
    EXPECT_EQ(manager.resolveCommand("MIDI", "Quantize"), nullptr);
}

// Changes are collected and delivered when the controller idles, so registering two commands gives
// one message, not two, and none before idle. Removing a command is announced in the same way.
TEST_F(Commands, addingACommandTellsDependentsLater) {
    ASSERT_NE(UpdateHandler::instance(true), nullptr);
    UController controller;
    ChangeRecorder recorder;
    manager.addDependent(&recorder);
    manager.registerCommand("Edit", "Copy");
    manager.registerCommand("Edit", "Paste");
    EXPECT_TRUE(recorder.messages.empty());
    controller.idle();
    EXPECT_EQ(recorder.messages, (std::vector<int32>{1}));
    manager.removeCommand("Edit", "Copy");
    controller.idle();
    EXPECT_EQ(recorder.messages, (std::vector<int32>{1, 1}));
    // The recorder is a local and is destroyed before the fixture's manager, so it must be
    // detached while it is still alive.
    manager.removeDependent(&recorder);
}

// The process-wide manager answers 1 to each addRef and release and its count stays put, so even
// the surplus release here cannot destroy it. Clones count references normally.
TEST(CommandManager, processManagerCountsNothingWhileCopiesAreFreedByTheirLastRelease) {
    GCommandManager* process = GCommandManager::instance();
    ASSERT_EQ(process, GCommandManager::instance());
    const int32 before = process->getRefCount();
    EXPECT_EQ(process->addRef(), 1u);
    EXPECT_EQ(process->release(), 1u);
    EXPECT_EQ(process->release(), 1u);
    EXPECT_EQ(process->getRefCount(), before);

    GCommandManager source;
    source.registerCommands(kCommandManagerRows, static_cast<int32>(std::size(kCommandManagerRows)));
    // The lock is among the flags that clone copies, yet the copy below has its commands: being
    // locked does not keep a clone from being filled.
    source.setLocked(true);
    auto* copy = static_cast<GCommandManager*>(source.clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, process);
    EXPECT_EQ(copy->flags, source.flags);
    GCommand* copied = copy->findCommand("Edit", "Copy");
    ASSERT_NE(copied, nullptr);
    EXPECT_NE(copied, source.findCommand("Edit", "Copy")) << "the copy owns its own commands";
    // The copied group has to lead to the copy's own command. A group still tied to the source
    // would answer a command of another manager.
    EXPECT_EQ(copy->resolveCommand("MIDI", "Quantize"), copy->findCommand("Quantize Category", "Quantize"));
    EXPECT_EQ(copy->getRefCount(), 1);
    copy->addRef();
    EXPECT_EQ(copy->getRefCount(), 2);
    copy->release();
    // The count runs 1, 2, 1, 0, so the copy must not be touched after this line.
    copy->release(); // freed here; the sanitizer run shows it is not leaked
}

TEST(CommandManager, classesAreCreatedByName) {
    const char8* names[] = {"GCommand", "GCommandCategory", "GCommandManager"};
    for (const char8* name : names) {
        SCOPED_TRACE(name);
        FUnknown* made = ClassFactory::instance()->createInstance(name);
        CmObject* object = castToCmObject(made);
        ASSERT_NE(object, nullptr);
        EXPECT_TRUE(object->isA(name));
        // Creating a manager by name makes a new object and does not hand out the process-wide
        // one, so the caller owns it and releases it like the others.
        EXPECT_NE(object, static_cast<CmObject*>(GCommandManager::instance()));
        object->release();
    }
}

//------------------------------------------------------------------------------------------------
// Default keys

TEST_F(Commands, aKeyIsBoundToTheFirstCommandThatAskedForIt) {
    const GCommandRow rows[] = {
        {"Transport", "Stop", 0, 24, 0, nullptr, nullptr},
        {"Transport", "Return to Zero", 0, 38, 0, nullptr, nullptr},
        {"Transport", "Return to Zero", ',', 0, 0, nullptr, nullptr},
        {"Transport", "Halt", 0, 24, 0, nullptr, nullptr}, // Pad0 is taken
        {"Transport", "Next Marker", 'n', 0, 1, nullptr, nullptr},
        {"Transport", "No Key", 0, 0, 0, nullptr, nullptr},
    };
    manager.registerCommands(rows, static_cast<int32>(std::size(rows)));
    GCommand* stop = manager.findCommand("Transport", "Stop");
    GCommand* zero = manager.findCommand("Transport", "Return to Zero");
    GCommand* next = manager.findCommand("Transport", "Next Marker");
    ASSERT_NE(manager.findCommand("Transport", "Halt"), nullptr) << "the command is made without its key";
    EXPECT_EQ(countBoundKeys(manager, "Transport", "Halt"), 0);
    EXPECT_EQ(countBoundKeys(manager, "Transport", "No Key"), 0);
    EXPECT_EQ(countBoundKeys(manager, "Transport", "Return to Zero"), 2);

    struct Case {
        UKeyCode key;
        GCommand* command;
    };
    // Each lookup has to match character, virtual key and modifiers. The empty key at the end
    // finds nothing even though the No Key row was registered with all parts zero.
    const Case cases[] = {
        {UKeyCode(0, 24, 0), stop},
        {UKeyCode(0, 24, UKeyCode::kShift), nullptr}, // modifiers count
        {UKeyCode(0, 38, 0), zero},
        {UKeyCode(',', 0, 0), zero},
        {UKeyCode('N', 0, UKeyCode::kShift), next}, // letter case does not count
        {UKeyCode('n', 0, UKeyCode::kShift), next},
        {UKeyCode('n', 0, 0), nullptr},
        {UKeyCode(), nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.key.character) + "/" + std::to_string(c.key.virtualKey) + "/" +
                     std::to_string(c.key.modifiers));
        EXPECT_EQ(commandForKey(manager, c.key), c.command);
    }

    // A later registration keeps the bound key where it is and binds a free one.
    const UKeyCode taken(0, 24, 0), free(0, 7, 0);
    // Registering an existing command again does consider the key, unlike title and group: a key
    // in use is passed over without an error, and a free one is added.
    EXPECT_EQ(manager.registerCommand("Transport", "Halt", nullptr, &taken),
              manager.findCommand("Transport", "Halt"));
    EXPECT_EQ(commandForKey(manager, taken), stop);
    manager.registerCommand("Transport", "Halt", nullptr, &free);
    EXPECT_EQ(commandForKey(manager, free), manager.findCommand("Transport", "Halt"));

    // Keys go with their command.
    manager.removeCommand("Transport", "Return to Zero");
    EXPECT_EQ(manager.findKeyCommand(UKeyCode(',', 0, 0)), nullptr);
    EXPECT_TRUE(manager.bindKey("Transport", "Stop", UKeyCode())) << "an empty key is bound as nothing";
    // Still one: the empty key was accepted without adding a binding.
    EXPECT_EQ(countBoundKeys(manager, "Transport", "Stop"), 1);
    auto* copy = static_cast<GCommandManager*>(manager.clone());
    // Bindings are cloned too, and in the copy they point to the copy's commands, not to those of
    // the source.
    EXPECT_EQ(commandForKey(*copy, taken), copy->findCommand("Transport", "Stop"));
    copy->release();
    manager.removeAllCommands();
    EXPECT_EQ(manager.findKeyCommand(free), nullptr);
    EXPECT_EQ(countBoundKeys(manager, "Transport", "Stop"), 0);
}

// handleKey finds the command bound to the stroke and performs it, passing the stroke packed into
// an integer as key code. It answers false and dispatches nothing when no command is bound.
TEST_F(Commands, aKeyStrokePerformsItsCommandWithTheStrokeAsKeyCode) {
    const GCommandRow rows[] = {{"Transport", "StartStop", 0, 7, 0, nullptr, nullptr}};
    manager.registerCommands(rows, 1);
    const UKeyCode space(0, 7, 0);
    dispatchAnswer = 1;
    ASSERT_TRUE(manager.handleKey(space));
    ASSERT_EQ(commandManagerDispatched.size(), 1u);
    EXPECT_EQ(commandManagerDispatched[0].name, "StartStop");
    EXPECT_TRUE(commandManagerDispatched[0].execute);
    UKeyCode back;
    // The key code travels as a signed int32, so it is cast back to unsigned before it is unpacked
    // into character, virtual key and modifiers.
    back.fromInt(static_cast<uint32>(commandManagerDispatched[0].keyCode));
    EXPECT_TRUE(UKeyCode::isEqual(back, space));
    // Zero is what callers pass when no key was involved, so a real stroke must pack to something
    // else.
    EXPECT_NE(commandManagerDispatched[0].keyCode, 0);

    commandManagerDispatched.clear();
    // Strokes of a modifier key on its own are unbound here as well and must not perform anything.
    const UKeyCode unbound(0, 8, 0), bareShift(0, 54, UKeyCode::kShift), bareAlt(0, 56, UKeyCode::kAlternate);
    EXPECT_FALSE(manager.handleKey(unbound));
    EXPECT_FALSE(manager.handleKey(bareShift));
    EXPECT_FALSE(manager.handleKey(bareAlt));
    EXPECT_TRUE(commandManagerDispatched.empty());
}

// Packing and unpacking must lose nothing. The last stroke sets 16 bits of character, 8 of virtual
// key and 8 of modifiers, which fills all 32 bits, so parts that overlapped or were cut off would
// show.
TEST(CommandKeys, keyCodesCarryEveryPartOfTheStroke) {
    const UKeyCode strokes[] = {
        UKeyCode(u'a', 0, 0),
        UKeyCode(0, 34, UKeyCode::kShift),
        UKeyCode(u'\u00e9', 0, UKeyCode::kControl | UKeyCode::kAlternate),
        UKeyCode(0xffff, 0xff, 0xff),
    };
    for (const UKeyCode& key : strokes) {
        UKeyCode back;
        back.fromInt(key.toInt());
        EXPECT_EQ(back.character, key.character);
        EXPECT_EQ(back.virtualKey, key.virtualKey);
        EXPECT_EQ(back.modifiers, key.modifiers);
    }
    // The empty key packs to 0, which lets a key code of 0 stand for "no key".
    EXPECT_EQ(UKeyCode().toInt(), 0u);
}

namespace {

// A command target that answers the transport's commands and keeps what it was asked.
class CommandManagerTarget : public CmObject {
public:
    int32 handleMessage(FMessage* message) override {
        // The action travels inside the message as an attribute. Its presence and type are tested
        // before the cast, and returning 0 tells the sender that this target did not take the
        // message.
        CmObject* object = message->getObject(GAction::kActionAttribute);
        if (!object || !object->isTypeOf("GAction")) return 0;
        auto* action = static_cast<GAction*>(object);
        if (std::strcmp(action->getCategory().text8(), "Transport") != 0) return 0;
        // The message kind separates a request to perform from a mere question. The name is
        // copied, so the record does not depend on the action staying alive.
        asked.push_back({message->isMessage(GAction::kInterpretMessage), action->getName().text8(),
                         action->getKeyCommand()});
        return answer;
    }
    struct Asked {
        bool execute;
        std::string name;
        int64 key;
    };
    std::vector<Asked> asked;
    int32 answer = 1;
};

} // namespace

// The commands sit in the fixture's manager while the target is added to the shared one, which
// shows that dispatching goes through the shared manager whichever manager registered the command.
TEST_F(Commands, withoutHookAPerformedCommandReachesTheCommandTargetsAsAnAction) {
    GCommandManager::setDispatchHook(nullptr);
    GCommandManager* shared = GCommandManager::instance();
    CommandManagerTarget target;
    shared->addCommandTarget(&target);
    const GCommandRow rows[] = {{"Transport", "Stop", 0, 24, 0, nullptr, nullptr},
                                {"Edit", "Copy", 'C', 0, 4, nullptr, nullptr}};
    manager.registerCommands(rows, 2);

    GCommand* stop = manager.findCommand("Transport", "Stop");
    ASSERT_NE(stop, nullptr);
    EXPECT_EQ(stop->perform(0), 1);
    EXPECT_TRUE(stop->canPerform(nullptr));
    EXPECT_EQ(stop->perform(static_cast<int32>(UKeyCode(0, 24, 0).toInt())), 1);
    // A target's answer comes back through perform unchanged, so -1 stays distinct from the 0 of a
    // command that nobody takes.
    target.answer = -1;
    EXPECT_EQ(stop->perform(0), -1);
    shared->removeCommandTarget(&target);
    GCommand* copy = manager.findCommand("Edit", "Copy");
    EXPECT_EQ(copy->perform(0), 0) << "no target takes it";

    // Three perform calls and one canPerform were made while the target was attached. Edit/Copy
    // came after its removal and left no entry.
    ASSERT_EQ(target.asked.size(), 4u);
    EXPECT_TRUE(target.asked[0].execute);
    EXPECT_EQ(target.asked[0].name, "Stop");
    EXPECT_EQ(target.asked[0].key, 0);
    EXPECT_FALSE(target.asked[1].execute);
    EXPECT_EQ(target.asked[2].key, static_cast<int64>(UKeyCode(0, 24, 0).toInt()));
}

namespace {

// A command target that renames the menu item a "CanInterpret" came from, as a command whose
// item's title follows a state does.
class CommandManagerRetitler : public CmObject {
public:
    int32 handleMessage(FMessage* message) override {
        CmObject* object = message->getObject(GAction::kActionAttribute);
        if (!object || !object->isTypeOf("GAction")) return 0;
        CmObject* item = static_cast<GAction*>(object)->getObject(GAction::kMenuItemAttribute);
        // Stored before the null test, so a question without an item overwrites the pointer left
        // by an earlier one.
        itemSeen = item;
        if (item && item->isTypeOf("UMenuItem")) static_cast<UMenuItem*>(item)->setTitle(String(u"Hide It"));
        return 1;
    }
    CmObject* itemSeen = nullptr;
};

} // namespace

// A menu's refresh asks each item's command through the process-wide manager; the target then
// knows the item and may set its title. A question without an item (a key) carries none.
TEST_F(Commands, aMenuRefreshHandsItsItemToTheCommandTarget) {
    GCommandManager::setDispatchHook(nullptr);
    GCommandManager* shared = GCommandManager::instance();
    CommandManagerRetitler target;
    shared->addCommandTarget(&target);
    GCommand command("Project", "Show It");
    UCommandMenuItem item(String(u"Show It"), 0, &command);

    // The item asks its command, the command asks the shared manager's targets, and the target's 1
    // comes back as true. The title is changed during that question, before canSelect returns.
    EXPECT_TRUE(item.canSelect());
    EXPECT_EQ(target.itemSeen, &item);
    EXPECT_EQ(text16(item.getTitle()), u"Hide It");

    // Puts the old title back, so that finding it unchanged afterwards proves the second question
    // did not reach the item.
    item.setTitle(String(u"Show It"));
    EXPECT_TRUE(command.canPerform(nullptr));
    EXPECT_EQ(target.itemSeen, nullptr);
    EXPECT_EQ(text16(item.getTitle()), u"Show It");
    // The target is a local, so the shared manager must let go of it before the test ends.
    shared->removeCommandTarget(&target);
}
