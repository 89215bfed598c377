// The command manager's registry: the default keys rows and registrations give a command, and a
// command renamed with its key bindings.
#include "sequencer/base/strings/fstring.h"
#include "sequencer/ui/commands/gcommand.h"
#include "sequencer/ui/commands/gcommandmanager.h"
#include "sequencer/ui/commands/ukeycode.h"
#include "tests/support/text.h"
#include "tests/support/ui/commandkeys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::string defaultKeysText(const GCommand* command) {
    std::string text;
    for (int32 i = 0; i < command->getKeyCount(); ++i) {
        String key;
        command->getKey(i).toString(key);
        text += (text.empty() ? "" : ", ") + text8(key);
    }
    return text;
}

} // namespace

// A row's key becomes a default key of its command; a key another command holds already stays
// with that command and does not become a default of the new one.
TEST(CommandRegistry, rowsGiveTheirCommandsDefaultKeysUnlessTheKeyIsTaken) {
    GCommandManager manager;
    const GCommandRow rows[] = {
        {"File", "Save", 'S', 0, 4, nullptr, nullptr},
        {"Edit", "Delete", 0, UKeyCode::kDelete, 0, nullptr, nullptr},
        {"Edit", "Delete", 0, UKeyCode::kBackspace, 0, nullptr, nullptr},
        {"Edit", "Save Copy", 's', 0, 4, nullptr, nullptr}, // Ctrl+S is taken
        {"Edit", "Keyless", 0, 0, 0, nullptr, nullptr},
        {"Quantize Category", "Quantize", 'Q', 0, 0, nullptr, "MIDI"},
    };
    manager.registerCommands(rows, static_cast<int32>(std::size(rows)));
    const UKeyCode f5(0, UKeyCode::kF1 + 4, 0);
    manager.registerCommand("Edit", "Keyless", nullptr, &f5);

    struct Case {
        const char8* category;
        const char8* name;
        const char* defaults;
    };
    const Case cases[] = {
        {"File", "Save", "Ctrl+S"},
        {"Edit", "Delete", "Del, Backspace"},
        {"Edit", "Save Copy", ""},
        {"Edit", "Keyless", "F5"}, // a later registration adds its key
        {"Quantize Category", "Quantize", "Q"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.category) + "/" + c.name);
        GCommand* command = manager.findCommand(c.category, c.name);
        ASSERT_NE(command, nullptr);
        EXPECT_EQ(defaultKeysText(command), c.defaults);
    }
    EXPECT_EQ(commandForKey(manager, UKeyCode(u's', 0, 4)), manager.findCommand("File", "Save"));
    // The group's copy is a command of its own with the row's key.
    String category;
    ASSERT_TRUE(manager.findGroupCommand("MIDI", "Quantize", category));
    EXPECT_EQ(text8(category), "Quantize Category");
}

TEST(CommandRegistry, defaultKeysIgnoreEmptyKeysAndGoWithACopy) {
    const UKeyCode empty;
    GCommand keyless("Edit", "Nothing", nullptr, &empty);
    EXPECT_EQ(keyless.getKeyCount(), 0);
    EXPECT_TRUE(keyless.getKey(0).isEmpty()) << "out of range";

    const UKeyCode ctrlK(u'K', 0, 4);
    GCommand command("Edit", "Kick", nullptr, &ctrlK);
    command.addDefaultKey(UKeyCode(0, UKeyCode::kF1, 0));
    command.addDefaultKey(empty);
    EXPECT_EQ(defaultKeysText(&command), "Ctrl+K, F1");
    auto* copy = static_cast<GCommand*>(command.clone());
    EXPECT_EQ(defaultKeysText(copy), "Ctrl+K, F1");
    copy->release();
    EXPECT_FALSE(command.removeDefaultKey(UKeyCode(u'K', 0, 0)));
    EXPECT_TRUE(command.removeDefaultKey(UKeyCode(u'k', 0, 4))) << "letter case does not count";
    EXPECT_EQ(defaultKeysText(&command), "F1");
}

TEST(CommandRegistry, aRenamedCommandKeepsItsKeysUnderTheNewName) {
    GCommandManager manager;
    const UKeyCode ctrlK(u'K', 0, 4);
    GCommand* command = manager.registerCommand("Edit", "Old Name", nullptr, &ctrlK);
    ASSERT_NE(command, nullptr);

    manager.renameCommand("Edit", "Old Name", u"New Name");
    EXPECT_EQ(manager.findCommand("Edit", "Old Name"), nullptr);
    EXPECT_EQ(manager.findCommand("Edit", "New Name"), command);
    EXPECT_EQ(text8(command->title), "New Name");
    EXPECT_EQ(commandForKey(manager, ctrlK), command);
    String keys;
    ASSERT_TRUE(manager.getKeyText("Edit", "New Name", keys));
    EXPECT_EQ(text8(keys), "(Ctrl+K)");
    EXPECT_FALSE(manager.getKeyText("Edit", "Old Name", keys));

    // A missing command or an empty name changes nothing.
    manager.renameCommand("Edit", "Missing", u"Other");
    manager.renameCommand("Edit", "New Name", u"");
    manager.renameCommand("Edit", "New Name", nullptr);
    EXPECT_EQ(manager.findCommand("Edit", "New Name"), command);
    EXPECT_EQ(manager.findCommand("Edit", "Other"), nullptr);
}
