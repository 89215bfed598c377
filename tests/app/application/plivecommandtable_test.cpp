// The live command table as the command manager sees it once registered: every command with its
// keys written as the key-command list shows them, its title, and the registration around the
// manager's lock.

#include "sequencer/app/application/plivecommandtable.h"
#include "sequencer/base/strings/fstring.h"
#include "sequencer/ui/commands/gcommand.h"
#include "sequencer/ui/commands/gcommandmanager.h"
#include "sequencer/ui/commands/ukeycode.h"
#include "tests/support/text.h"
#include "tests/support/ui/commandkeys.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

namespace {

// A stroke as the key-command list writes it: modifiers in the order Ctrl, Meta, Alt, Shift, then
// the key's name or its character.
std::string keyText(const UKeyCode& key) {
    // Modifiers come first, each followed by "+", then exactly one key. An 's' held with kControl
    // and kShift therefore gives "Ctrl+Shift+S", and a bare kReturn gives "Return".
    std::string text;
    // The array order fixes the order in the text, whichever way the bits were combined. The
    // strings in kCommands rely on it: "Alt+Shift+X" would no longer match if kShift stood before
    // kAlternate.
    const std::pair<uint8, const char*> modifiers[] = {{UKeyCode::kControl, "Ctrl"},
                                                       {UKeyCode::kMeta, "Meta"},
                                                       {UKeyCode::kAlternate, "Alt"},
                                                       {UKeyCode::kShift, "Shift"}};
    // Each bit is tested on its own, so any mix of modifiers works and no modifiers leave the text
    // empty.
    for (const auto& [bit, name] : modifiers)
        if (key.modifiers & bit) text += std::string(name) + "+";
    // A non-zero virtualKey takes precedence over the character. This keeps pad keys apart from
    // the typed sign: "Pad ." and "," both appear in the row for Return to Zero, the first by name
    // and the second by character.
    if (key.virtualKey != 0) {
        // A key without a name becomes "?", so the comparison fails with readable text instead of
        // appending a null pointer to the string.
        const char8* name = UKeyCode::getKeyName(key.virtualKey);
        text += name ? name : "?";
    } else {
        // Bindings keep a letter in lower case; the list writes it in upper case.
        text += static_cast<char>(std::toupper(static_cast<unsigned char>(key.character)));
    }
    return text;
}

// The command's keys in binding order joined by " or "; empty without keys.
std::string keysOf(const GCommandManager& manager, const char* category, const char* name) {
    // The order of the bindings is part of what is checked: "Del or Backspace" and "Backspace or
    // Del" are different results.
    const std::vector<UKeyCode> keys = boundKeys(manager, category, name);
    std::string text;
    // The separator goes in front of every key but the first. For Record the first pass gives "Pad
    // *" and the second appends " or Shift+Return".
    for (const UKeyCode& key : keys) text += (text.empty() ? "" : " or ") + keyText(key);
    return text;
}

// One row of the reference list. Category and name together identify the command, and both table
// tests below read these rows, so a command added to the live table needs a row here as well.
struct Expected {
    const char* category;
    const char* name;
    // Compared with a std::string, so a command without keys must use "" and never null.
    const char* keys;  // "" for a command without a key
    // Only rows that give a title have it compared with getTitle(); Remove Track, for example,
    // must show "Remove Selected Tracks".
    const char* title; // null: the name is the title
};

// The live product's commands with their default keys.
const Expected kCommands[] = {
    {"File", "New", "Ctrl+N", nullptr},
    {"File", "Open", "Ctrl+O", nullptr},
    {"File", "Close", "Ctrl+W", nullptr},
    {"File", "Save", "Ctrl+S", nullptr},
    {"File", "Save As", "Ctrl+Shift+S", nullptr},
    {"File", "Quit", "Ctrl+Q", nullptr},
    {"Edit", "Undo", "Ctrl+Z", nullptr},
    {"Edit", "Redo", "Ctrl+Shift+Z", nullptr},
    {"Edit", "Cut", "Ctrl+X", nullptr},
    {"Edit", "Copy", "Ctrl+C", nullptr},
    {"Edit", "Paste", "Ctrl+V", nullptr},
    {"Edit", "Delete", "Del or Backspace", nullptr},
    {"Edit", "Select All", "Ctrl+A", nullptr},
    {"Edit", "Select None", "Ctrl+Shift+A", nullptr},
    {"Edit", "Select All Events under Cursor", "U", nullptr},
    {"Edit", "Duplicate", "Ctrl+D", nullptr},
    {"Edit", "Cut Time", "Ctrl+Shift+X", nullptr},
    {"Edit", "Delete Time", "Shift+Backspace", nullptr},
    {"Edit", "Paste Time", "Ctrl+Shift+V", nullptr},
    {"Edit", "Split Range", "Shift+X", nullptr},
    {"Edit", "Crop Range", "Alt+Shift+X", nullptr},
    {"Edit", "Split at Cursor", "Alt+X", nullptr},
    {"Edit", "Split Loop", "", nullptr},
    {"Edit", "Solo", "S", nullptr},
    {"Edit", "Mute", "M", nullptr},
    {"Edit", "Mute/Unmute Objects", "Ctrl+M", nullptr},
    {"Edit", "Record Enable", "Shift+R", nullptr},
    {"Edit", "Record Enable All Tracks", "R", nullptr},
    {"Project", "Record Panel", "Ctrl+R", nullptr},
    {"Edit", "Autoscroll", "F", nullptr},
    {"Edit", "Global Editing", "Ctrl+G", nullptr},
    {"Zoom", "Zoom In", "H", nullptr},
    {"Zoom", "Zoom Out", "G", nullptr},
    {"Zoom", "Zoom to Selection", "Alt+S", nullptr},
    {"Zoom", "Zoom In Vertically", "Ctrl+Down Arrow", nullptr},
    {"Zoom", "Zoom Out Vertically", "Ctrl+Up Arrow", nullptr},
    {"Zoom", "Zoom In Tracks", "Alt+Down Arrow", nullptr},
    {"Zoom", "Zoom Out Tracks", "Alt+Up Arrow", nullptr},
    {"Navigate", "Left", "Left Arrow", nullptr},
    {"Navigate", "Right", "Right Arrow", nullptr},
    {"Navigate", "Up", "Up Arrow", nullptr},
    {"Navigate", "Down", "Down Arrow", nullptr},
    {"Navigate", "Add Left", "Shift+Left Arrow", nullptr},
    {"Navigate", "Add Right", "Shift+Right Arrow", nullptr},
    {"Navigate", "Add Up", "Shift+Up Arrow", nullptr},
    {"Navigate", "Add Down", "Shift+Down Arrow", nullptr},
    {"Navigate", "Top", "Home", nullptr},
    {"Navigate", "Bottom", "End", nullptr},
    {"Project", "Remove Track", "Shift+Del", "Remove Selected Tracks"},
    {"Project", "Delete Unused Audio Files", "", nullptr},
    {"Transport", "Start", "Enter", nullptr},
    {"Transport", "Stop", "Pad0", nullptr},
    {"Transport", "StartStop", "Space", nullptr},
    {"Transport", "Record", "Pad * or Shift+Return", nullptr},
    {"Transport", "Lock Record", "Ctrl+Pad * or Ctrl+Return", "Easy Record"},
    {"Transport", "Rewind", "Pad - or Ctrl+Left Arrow", nullptr},
    {"Transport", "Forward", "Pad + or Ctrl+Right Arrow", nullptr},
    {"Transport", "Fast Rewind", "Shift+Pad -", nullptr},
    {"Transport", "Fast Forward", "Shift+Pad +", nullptr},
    {"Transport", "Return to Zero", "Pad . or ,", nullptr},
    {"Transport", "Locate End", "E", nullptr},
    {"Transport", "Cycle", "Pad / or -", nullptr},
    {"Transport", "Nudge Cursor Right", "Ctrl+Pad +", nullptr},
    {"Transport", "Nudge Cursor Left", "Ctrl+Pad -", nullptr},
    {"Transport", "To Left Locator", "Pad1 or Alt+Left Arrow", nullptr},
    {"Transport", "To Right Locator", "Pad2 or Alt+Right Arrow", nullptr},
    {"Transport", "To Marker 3", "Pad3 or Shift+3", nullptr},
    {"Transport", "To Marker 4", "Pad4 or Shift+4", nullptr},
    {"Transport", "To Marker 5", "Pad5 or Shift+5", nullptr},
    {"Transport", "To Marker 6", "Pad6 or Shift+6", nullptr},
    {"Transport", "To Marker 7", "Pad7 or Shift+7", nullptr},
    {"Transport", "To Marker 8", "Pad8 or Shift+8", nullptr},
    {"Transport", "To Marker 9", "Pad9 or Shift+9", nullptr},
    {"Transport", "To Marker 1", "Shift+1", nullptr},
    {"Transport", "To Marker 2", "Shift+2", nullptr},
    {"Transport", "To Marker X", "", nullptr},
    {"Transport", "Set Left Locator", "Ctrl+Pad1", nullptr},
    {"Transport", "Set Right Locator", "Ctrl+Pad2", nullptr},
    {"Transport", "Set Marker 3", "Ctrl+Pad3 or Ctrl+3", nullptr},
    {"Transport", "Set Marker 4", "Ctrl+Pad4 or Ctrl+4", nullptr},
    {"Transport", "Set Marker 5", "Ctrl+Pad5 or Ctrl+5", nullptr},
    {"Transport", "Set Marker 6", "Ctrl+Pad6 or Ctrl+6", nullptr},
    {"Transport", "Set Marker 7", "Ctrl+Pad7 or Ctrl+7", nullptr},
    {"Transport", "Set Marker 8", "Ctrl+Pad8 or Ctrl+8", nullptr},
    {"Transport", "Set Marker 9", "Ctrl+Pad9 or Ctrl+9", nullptr},
    {"Transport", "Set Marker 1", "Ctrl+1", nullptr},
    {"Transport", "Set Marker 2", "Ctrl+2", nullptr},
    {"Transport", "Locate Next Marker", "Shift+N", nullptr},
    {"Transport", "Locate Previous Marker", "Shift+B", nullptr},
    {"Transport", "Insert Marker", "Insert or Shift+M", nullptr},
    {"Transport", "Use MTC", "T", nullptr},
    {"Transport", "Locate Next Event", "N", nullptr},
    {"Transport", "Locate Previous Event", "B", nullptr},
    {"Transport", "Locators to Selection", "P", nullptr},
    {"Transport", "Locate Selection", "L", nullptr},
    {"Tool", "Select Tool", "1", nullptr},
    {"Tool", "Range Tool", "2", nullptr},
    {"Project", "Settings", "F2", nullptr},
    {"Project", "Select Record Folder", "Ctrl+Shift+O", nullptr},
    {"Project", "Toggle between Track View and Meter View", "Alt+V", nullptr},
    {"Project", "Show Marker Track", "K", nullptr},
    {"Project", "Show Next Page", "Alt+P", nullptr},
    {"Project", "Reset Meters", "Alt+C", nullptr},
    {"Project", "Show/Hide Meter Bridge in Track View", "Alt+M", nullptr},
};

// GoogleTest builds a new fixture object for each test, so every test gets its own manager with
// the live table already registered and cannot be affected by another test's changes.
class LiveCommandTableTest : public ::testing::Test {
protected:
    void SetUp() override { PLiveCommandTable::registerWith(manager); }
    // TearDown also runs when an ASSERT has ended the test body early, so the manager is released
    // on that path too.
    void TearDown() override { manager->release(); }

    GCommandManager* manager = new GCommandManager;
};

// Checks in the direction from list to table: every listed command must exist with these keys in
// this order. The test after it checks the opposite direction.
TEST_F(LiveCommandTableTest, everyCommandHasItsDefaultKeysAndTitle) {
    for (const Expected& expected : kCommands) {
        // Names the row in any failure message; the trace lasts for one pass of the loop.
        SCOPED_TRACE(std::string(expected.category) + " / " + expected.name);
        GCommand* command = manager->findCommand(expected.category, expected.name);
        // Must be an ASSERT, because command is dereferenced further down. A missing command ends
        // the test here, and the remaining rows are not checked.
        ASSERT_NE(command, nullptr);
        EXPECT_EQ(keysOf(*manager, expected.category, expected.name), expected.keys);
        if (expected.title) {
            EXPECT_EQ(utf8(command->getTitle()), expected.title);
        }
    }
}

// Together with the test above, this makes the set of commands in the table equal to the set in
// kCommands: an extra row fails here, a missing one fails there.
TEST_F(LiveCommandTableTest, theTableHoldsNoCommandBeyondTheListedOnes) {
    // Every row names a listed command, so a misspelt name cannot slip in as an extra command.
    const GCommandRow* rows = PLiveCommandTable::getRows();
    for (int32 i = 0; i < PLiveCommandTable::kRowCount; ++i) {
        bool listed = false;
        // Category and name must match in the same entry. Wrapping one side in std::string
        // compares the characters; two plain pointers would compare addresses.
        for (const Expected& expected : kCommands)
            listed = listed || (std::string(rows[i].category) == expected.category &&
                                std::string(rows[i].name) == expected.name);
        EXPECT_TRUE(listed) << rows[i].category << " / " << rows[i].name;
    }
}

// Goes the opposite way to keysOf: from a pressed key to the command. It covers second bindings as
// well as first ones, and strokes that differ only in their modifiers.
TEST_F(LiveCommandTableTest, strokesFindTheirCommand) {
    struct Stroke {
        // Only a label for the trace; the lookup uses key alone.
        const char* text;
        // Built from character, virtual key and modifiers in that order, with 0 for whichever of
        // the first two is not used.
        UKeyCode key;
        const char* category;
        const char* name;
    };
    // Return appears with Ctrl and with Shift and must reach two different commands, so modifiers
    // have to count in the match. The letter R is given once as 'r' and once as 'R' with Ctrl;
    // bindings keep letters in lower case, so the upper-case stroke must still find Record Panel.
    const Stroke strokes[] = {
        {"Ctrl+Pad *", UKeyCode(0, 34, UKeyCode::kControl), "Transport", "Lock Record"},
        {"Ctrl+Return", UKeyCode(0, UKeyCode::kReturn, UKeyCode::kControl), "Transport", "Lock Record"},
        {"Shift+Return", UKeyCode(0, UKeyCode::kReturn, UKeyCode::kShift), "Transport", "Record"},
        {"r (lower case)", UKeyCode(u'r', 0, 0), "Edit", "Record Enable All Tracks"},
        {"Ctrl+R", UKeyCode(u'R', 0, UKeyCode::kControl), "Project", "Record Panel"},
        {"Shift+Backspace", UKeyCode(0, UKeyCode::kBackspace, UKeyCode::kShift), "Edit", "Delete Time"},
        {"F2", UKeyCode(0, 41, 0), "Project", "Settings"},
    };
    for (const Stroke& stroke : strokes) {
        SCOPED_TRACE(stroke.text);
        GCommand* command = commandForKey(*manager, stroke.key);
        // Without this check, a stroke with no command and a misspelt name could both give null,
        // and the comparison below would pass.
        ASSERT_NE(command, nullptr);
        // Compares pointers, so the stroke must lead to the very object registered under that
        // category and name.
        EXPECT_EQ(command, manager->findCommand(stroke.category, stroke.name));
    }
}

// Uses a plain TEST because the lock has to be set before registration, while the fixture
// registers in SetUp.
TEST(LiveCommandTableRegistration, registersThroughTheLockAndPutsItBack) {
    // Both starting states are needed. Code that always locked the manager at the end would pass
    // the locked round and fail the unlocked one.
    for (const bool locked : {true, false}) {
        SCOPED_TRACE(locked ? "locked" : "unlocked");
        auto* manager = new GCommandManager;
        manager->setLocked(locked);
        PLiveCommandTable::registerWith(manager);
        // In the locked round, this shows that the table got in despite the lock. The checks from
        // here on are EXPECTs, so a failure still reaches release() below.
        EXPECT_NE(manager->findCommand("Transport", "Lock Record"), nullptr);
        EXPECT_EQ(manager->isLocked(), locked);
        // Another table registered while the lock is on is still ignored.
        if (locked) {
            // The category and name do not occur in the live table, so finding them could only
            // mean that this row was accepted.
            const GCommandRow other[] = {{"Late", "Command", 'Y', 0, 0, nullptr, nullptr}};
            manager->registerCommands(other, 1);
            // Tests the effect of the restored lock, beyond the flag that isLocked() reports.
            EXPECT_EQ(manager->findCommand("Late", "Command"), nullptr);
        }
        manager->release();
    }
}

} // namespace
