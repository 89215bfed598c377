/*
 * Checks that a command manager's key bindings survive being written and read, both as the XML
 * settings file and as the older binary list, which is imported only while no settings file
 * exists. Helpers build the content in memory or as raw bytes, a manager reads it, and the
 * bindings are compared as packed keys in binding order. Tests that touch files first point the
 * settings and program folders at a temporary folder. Most tests work on a manager of their own;
 * those for the menu items and the defaults' hooks change the process-wide one and undo their
 * changes at the end.
 */
#include "sequencer/ui/commands/gcommandmanager.h"

#include "sequencer/foundation/archives/cmbinaryarchive.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/files/fnpath.h"
#include "sequencer/foundation/settings/fdefaultpool.h"
#include "sequencer/foundation/streams/fmemorystream.h"
#include "sequencer/ui/commands/gcommand.h"
#include "sequencer/ui/commands/gkeycommand.h"
#include "sequencer/ui/commands/gmacrocommand.h"
#include "sequencer/ui/commands/ukeycode.h"
#include "sequencer/ui/values/menus/umenu.h"
#include "tests/support/alertrecorder.h"
#include "tests/support/outsidetool.h"
#include "tests/support/scopedenv.h"
#include "tests/support/standardfolders.h"
#include "tests/support/tempfolder.h"
#include "tests/support/ui/commandkeys.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

// The arguments are character, virtual key and modifiers. A character key leaves the virtual key
// at 0, a function key leaves the character at 0.
constexpr UKeyCode kCtrlS(u'S', 0, UKeyCode::kControl);
constexpr UKeyCode kCtrlE(u'E', 0, UKeyCode::kControl);
constexpr UKeyCode kCtrlN(u'N', 0, UKeyCode::kControl);
// Function keys are numbered consecutively from kF1, so F5 is kF1 + 4.
constexpr UKeyCode kF5(0, UKeyCode::kF1 + 4, 0);
constexpr UKeyCode kF6(0, UKeyCode::kF1 + 5, 0);
constexpr UKeyCode kF7(0, UKeyCode::kF1 + 6, 0);

// Record is listed twice: the second row adds F6 to the same command and does not replace F5.
// Quantize is the one command with a group, "MIDI", under which files list it in place of its
// category.
const GCommandRow kKeyFileRows[] = {
    {"File", "Save", 'S', 0, UKeyCode::kControl, nullptr, nullptr},
    {"File", "Export", 'E', 0, UKeyCode::kControl, nullptr, nullptr},
    {"Transport", "Record", 0, UKeyCode::kF1 + 4, 0, nullptr, nullptr},
    {"Transport", "Record", 0, UKeyCode::kF1 + 5, 0, nullptr, nullptr},
    {"Quantize Category", "Quantize", 'Q', 0, 0, nullptr, "MIDI"},
};
// registerCommands takes the table's length separately, so this has to change along with the rows.
// It counts rows and not commands: five rows make four commands.
constexpr int32 kKeyFileRowCount = 5;

// The order is kept, and so the comparisons also check binding order: {F7, F5} is not equal to
// {F5, F7}.
std::vector<int32> packs(std::initializer_list<UKeyCode> keys) {
    std::vector<int32> out;
    for (const UKeyCode& key : keys) out.push_back(GKeyCommand::packKey(key));
    return out;
}

// A command item of the attribute content: its name and its key texts (one a string, more a
// list, none absent).
FAttributes* commandItem(const char* name, std::vector<const char16*> keys) {
    auto* item = new FAttributes;
    item->setString8(GCommandManager::kNameMember, name);
    // One key is stored as a plain string and several as a string list under the same member, so
    // tests with either number of keys take the reader through both forms.
    if (keys.size() == 1) item->setString(GCommandManager::kKeyMember, keys[0]);
    if (keys.size() > 1)
        for (const char16* key : keys) item->addToStringList(GCommandManager::kKeyMember, key, true);
    return item;
}

// Builds one level of the tree: the content lists categories, and each category lists its command
// items. The name may also be that of a group, as in the tests that use "MIDI".
void addCategory(FAttributes& content, const char* name, std::vector<FAttributes*> commands) {
    auto* category = new FAttributes;
    category->setString8(GCommandManager::kNameMember, name);
    for (FAttributes* command : commands) category->addToSubList(GCommandManager::kCommandsMember, command);
    content.addToSubList(GCommandManager::kCategoriesMember, category);
}

// A macro uses the same list member as a category, but its entries are steps that give a category
// and a name instead of keys. Because they are only names, a step can point at an unknown command
// or at the macro itself.
void addMacro(FAttributes& content, const char* name,
              std::vector<std::pair<const char*, const char*>> steps) {
    auto* macro = new FAttributes;
    macro->setString8(GCommandManager::kNameMember, name);
    for (const auto& [category, command] : steps) {
        auto* step = new FAttributes;
        step->setString8(GCommandManager::kCategoryMember, category);
        step->setString8(GCommandManager::kNameMember, command);
        macro->addToSubList(GCommandManager::kCommandsMember, step);
    }
    content.addToSubList(GCommandManager::kMacrosMember, macro);
}

// The settings folder and the program folder of a test, both fresh.
class KeyCommandsFolders {
public:
    // Both initialisers ask temp for a path, which works because temp is declared ahead of
    // configHome and folders and members are built in the order of declaration.
    KeyCommandsFolders() : configHome("XDG_CONFIG_HOME", temp.nativeOf("config")), folders(programFolder()) {
        FNPath::setApplicationFolderNames(u"Tolvane", u"Key Test");
    }
    // The folder names are process-wide, so they are cleared for the tests that follow.
    ~KeyCommandsFolders() { FNPath::setApplicationFolderNames(nullptr, nullptr); }
    KeyCommandsFolders(const KeyCommandsFolders&) = delete;
    KeyCommandsFolders& operator=(const KeyCommandsFolders&) = delete;

    // The path is relative to the temporary folder: "config" is what XDG_CONFIG_HOME points at,
    // then come the two names set in the constructor, the second with "_64" added.
    std::string settingsFile(const char* name) const {
        return "config/Tolvane/Key Test_64/" + std::string(name);
    }
    std::string legacyFile() const { return "program/Key Commands.bin"; }

    TempFolder temp;

private:
    // Runs from the constructor's initialiser list and creates the folder before its path is
    // handed on.
    std::string programFolder() {
        temp.makeFolder("program");
        return temp.nativeOf("program");
    }
    ScopedEnv configHome;
    StandardFoldersAt folders;
};

// The legacy file as the older program wrote it: a count, then per record the category and name
// as string records and three bytes (the character's low byte; the virtual key or, with bit 7
// of the third byte, the character's high byte; the modifiers).
struct LegacyRecord {
    const char* category;
    const char* name;
    uint8 bytes[3];
};

// The count is written as given and is not taken from the records, so a test can announce more
// records than follow. cutLastBy drops that many bytes from the end to leave the last record
// incomplete; it must not exceed the total size.
std::string legacyBytes(int32 count, const std::vector<LegacyRecord>& records, size_t cutLastBy = 0) {
    FMemoryStream stream;
    stream.writeInt32(count);
    for (const LegacyRecord& record : records) {
        String(record.category).writeToStream(stream);
        String(record.name).writeToStream(stream);
        for (uint8 byte : record.bytes) stream.writeUChar8(byte);
    }
    std::string bytes(static_cast<const char*>(stream.getData()), static_cast<size_t>(stream.getSize()));
    bytes.resize(bytes.size() - cutLastBy);
    return bytes;
}

class KeyCommandsFile : public ::testing::Test {
protected:
    // Each test gets a new fixture, so it starts with Ctrl+S on Save, Ctrl+E on Export, F5 and F6
    // on Record, and Q on Quantize.
    void SetUp() override { manager.registerCommands(kKeyFileRows, kKeyFileRowCount); }
    GCommandManager manager;
};

//------------------------------------------------------------------------------------------------
// The attribute content

TEST_F(KeyCommandsFile, theWrittenFileHasTheStructureXmllintTakesAndReadsBackIntoAFreshManager) {
    KeyCommandsFolders folders;
    ASSERT_TRUE(folders.temp.ok());
    // With these two commands all three written forms occur: New has one key, Record has two and
    // Keyless has none.
    manager.registerCommand("File", "New", nullptr, &kCtrlN);
    manager.registerCommand("File", "Keyless");
    ASSERT_TRUE(manager.saveKeyCommandsFile());
    const std::string xml = folders.temp.readFile(folders.settingsFile("Key Commands.xml"));
    EXPECT_TRUE(passesXmllint(xml)) << xml;
    // Searching backwards from position 0 can only match at the very start, so a result of 0 means
    // that the text begins with the declaration.
    EXPECT_EQ(xml.rfind("<?xml version=\"1.0\"", 0), 0u) << xml;
    EXPECT_NE(xml.find("<KeyCommands>"), std::string::npos) << xml;
    // One key: a wide string; two: a string list in binding order; none: only the name.
    EXPECT_NE(xml.find("name=\"Key\" value=\"Ctrl+N\" wide=\"true\""), std::string::npos) << xml;
    const size_t f5 = xml.find("value=\"F5\"");
    const size_t f6 = xml.find("value=\"F6\"");
    ASSERT_NE(f5, std::string::npos) << xml;
    EXPECT_LT(f5, f6) << "the keys in the order they were bound";
    EXPECT_NE(xml.find("type=\"string\""), std::string::npos) << xml;
    const size_t keyless = xml.find("value=\"Keyless\"");
    ASSERT_NE(keyless, std::string::npos) << xml;
    // Looks only at the text from the command's name to the end of its item. The name itself does
    // not match, because in "Keyless" no quote follows "Key".
    EXPECT_EQ(xml.substr(keyless, xml.find("</item>", keyless) - keyless).find("Key\""), std::string::npos)
        << "the keyless command has only its name";
    // The grouped command is written under its group, never under its category.
    EXPECT_NE(xml.find("value=\"MIDI\""), std::string::npos) << xml;
    EXPECT_EQ(xml.find("Quantize Category"), std::string::npos) << xml;
    EXPECT_EQ(xml.find("Macros"), std::string::npos) << "no macros while they are off";

    // The commands are registered here without keys, so every binding found after the load must
    // come from the file. Quantize needs its group again, or "MIDI" in the file would lead to no
    // command.
    GCommandManager fresh;
    fresh.registerCommand("File", "Save");
    fresh.registerCommand("File", "Export");
    fresh.registerCommand("Transport", "Record");
    fresh.registerCommand("File", "New");
    fresh.registerCommand("Quantize Category", "Quantize", nullptr, nullptr, "MIDI");
    fresh.loadKeyCommandsFile();
    for (const auto& [category, name] :
         std::vector<std::pair<const char*, const char*>>{{"File", "Save"},
                                                          {"File", "Export"},
                                                          {"Transport", "Record"},
                                                          {"File", "New"},
                                                          {"Quantize Category", "Quantize"}}) {
        SCOPED_TRACE(name);
        // Compares order as well as content: Record has to come back as F5, then F6.
        EXPECT_EQ(boundPackedKeys(fresh, category, name), boundPackedKeys(manager, category, name));
    }

    // A second save keeps the first file as "_old".
    manager.unbindKeys("File", "New");
    // Unbinding New makes the second file differ from the first, so "_old" can equal the first
    // text only if the earlier file was really kept.
    ASSERT_TRUE(manager.saveKeyCommandsFile());
    const std::string old = folders.temp.readFile(folders.settingsFile("Key Commands_old.xml"));
    EXPECT_EQ(old, xml);
}

TEST_F(KeyCommandsFile, macrosAreWrittenOnlyWhileTheyAreOn) {
    manager.setMacrosEnabled(true);
    GMacroCommand* macro = manager.addMacro("Save Twice", u"Save Twice");
    ASSERT_NE(macro, nullptr);
    // Steps are existing commands, so each is looked up in the manager before it is added.
    macro->appendCommand(manager.findCommand("File", "Save"));
    macro->appendCommand(manager.findCommand("Quantize Category", "Quantize"));
    // Storing and restoring through attributes uses the same content as the XML file but needs no
    // folders.
    FAttributes content;
    ASSERT_TRUE(manager.storeAttributes(content));
    ASSERT_EQ(content.getListCount(GCommandManager::kMacrosMember), 1);
    FAttributes* stored = content.getNextFromSubList(GCommandManager::kMacrosMember);
    ASSERT_NE(stored, nullptr);
    EXPECT_STREQ(stored->getString8(GCommandManager::kNameMember), "Save Twice");
    ASSERT_EQ(stored->getListCount(GCommandManager::kCommandsMember), 2);
    FAttributes* first = stored->getNextFromSubList(GCommandManager::kCommandsMember);
    // Each call hands out the next entry of the list, so the second call gives the second step.
    // The test releases every entry it was given.
    FAttributes* second = stored->getNextFromSubList(GCommandManager::kCommandsMember);
    EXPECT_STREQ(first->getString8(GCommandManager::kCategoryMember), "File");
    EXPECT_STREQ(second->getString8(GCommandManager::kCategoryMember), "MIDI") << "a step by its group";
    first->release();
    second->release();
    stored->release();

    // Read back with macros on, the macro comes with its steps; with them off, nothing of it.
    GCommandManager on;
    // The commands have to be registered and macros switched on before the read, because stored
    // steps are only names. The step "MIDI" / "Quantize" must lead back to the command in
    // "Quantize Category".
    on.registerCommands(kKeyFileRows, kKeyFileRowCount);
    on.setMacrosEnabled(true);
    EXPECT_TRUE(on.restoreAttributes(content));
    auto* back = static_cast<GMacroCommand*>(on.findCommand(GCommandManager::kMacroCategory, "Save Twice"));
    ASSERT_NE(back, nullptr);
    ASSERT_EQ(back->countSteps(), 2);
    EXPECT_EQ(back->getStep(1), on.findCommand("Quantize Category", "Quantize"));

    GCommandManager off;
    off.registerCommands(kKeyFileRows, kKeyFileRowCount);
    // The read still succeeds with macros off; the macros in the content are passed over and not
    // even their category appears.
    EXPECT_TRUE(off.restoreAttributes(content));
    EXPECT_EQ(off.findCategory(GCommandManager::kMacroCategory), nullptr);
    FAttributes offContent;
    manager.setMacrosEnabled(false);
    manager.storeAttributes(offContent);
    EXPECT_EQ(offContent.getListCount(GCommandManager::kMacrosMember), 0);
}

// A file can name a macro as a step of itself, directly or through another macro: such a step is
// skipped, so performing a macro always ends.
TEST_F(KeyCommandsFile, aStoredStepThatWouldMakeAMacroRunItselfIsSkipped) {
    manager.setMacrosEnabled(true);
    FAttributes content;
    // A names B before B has been read and still gets it as a step. B's step back to A would then
    // close the circle and is dropped, which leaves B with Export alone. C loses the step to
    // itself and the unregistered Undo and keeps Save.
    addMacro(content, "A", {{"Macro", "B"}, {"File", "Save"}});
    addMacro(content, "B", {{"Macro", "A"}, {"File", "Export"}});
    addMacro(content, "C", {{"Macro", "C"}, {"Edit", "Undo"}, {"File", "Save"}});
    EXPECT_TRUE(manager.restoreAttributes(content));
    // The cast relies on the macro category holding nothing but macros.
    auto macro = [&](const char* name) {
        return static_cast<GMacroCommand*>(manager.findCommand(GCommandManager::kMacroCategory, name));
    };
    ASSERT_NE(macro("A"), nullptr);
    ASSERT_NE(macro("B"), nullptr);
    ASSERT_NE(macro("C"), nullptr);
    EXPECT_TRUE(macro("A")->containsCommand(macro("B")));
    EXPECT_FALSE(macro("B")->containsCommand(macro("A")));
    EXPECT_EQ(macro("B")->countSteps(), 1);
    EXPECT_EQ(macro("C")->countSteps(), 1) << "neither itself nor Undo";
    EXPECT_EQ(macro("C")->getStep(0), manager.findCommand("File", "Save"));
    // With a circle left in the steps this call would never return. The 0 only says that no target
    // took the commands.
    EXPECT_EQ(macro("A")->perform(0), 0) << "the run ends; nobody interprets the steps";
}

TEST_F(KeyCommandsFile, readingGivesTheListedCommandsExactlyTheFilesKeys) {
    struct Case {
        const char* behaviour;
        void (*fill)(FAttributes&);
        // The keys expected after the read, in binding order. Commands that the content does not
        // mention must still have the keys they were registered with.
        std::vector<int32> save, exportKeys, record;
    };
    // Reading replaces a command's keys and does not add to them. When the content gives Ctrl+S to
    // Export, Export loses its Ctrl+E and ends with Ctrl+S alone, and Save, which held Ctrl+S, is
    // left with none.
    const std::vector<Case> cases = {
        {"a command takes exactly the file's keys",
         [](FAttributes& c) { addCategory(c, "Transport", {commandItem("Record", {u"F7"})}); },
         packs({kCtrlS}), packs({kCtrlE}), packs({kF7})},
        {"two keys come in the file's order",
         [](FAttributes& c) {
             addCategory(c, "Transport", {commandItem("Record", {u"F7", u"F5"})});
         },
         packs({kCtrlS}), packs({kCtrlE}), packs({kF7, kF5})},
        {"a key held by another command moves to the command the file names",
         [](FAttributes& c) { addCategory(c, "File", {commandItem("Export", {u"Ctrl+S"})}); },
         {},
         packs({kCtrlS}),
         packs({kF5, kF6})},
        {"a command listed without a key ends with none",
         [](FAttributes& c) { addCategory(c, "File", {commandItem("Save", {})}); },
         {},
         packs({kCtrlE}),
         packs({kF5, kF6})},
        {"a key text that names no key binds nothing",
         [](FAttributes& c) { addCategory(c, "File", {commandItem("Save", {u"Ctrl+Nonsense Key"})}); },
         {},
         packs({kCtrlE}),
         packs({kF5, kF6})},
        {"items without a name are skipped",
         [](FAttributes& c) {
             // Covers both ways a name can be missing: a nameless command in a named category, and
             // a named command in a nameless category. F7 must end up on none of the checked
             // commands.
             auto* nameless = new FAttributes;
             nameless->setString(GCommandManager::kKeyMember, u"F7");
             addCategory(c, "Transport", {nameless});
             auto* category = new FAttributes;
             category->addToSubList(GCommandManager::kCommandsMember, commandItem("Save", {u"F7"}));
             c.addToSubList(GCommandManager::kCategoriesMember, category);
         },
         packs({kCtrlS}), packs({kCtrlE}), packs({kF5, kF6})},
        {"a command of a group is read onto its real category",
         [](FAttributes& c) { addCategory(c, "MIDI", {commandItem("Quantize", {u"F7"})}); }, packs({kCtrlS}),
         packs({kCtrlE}), packs({kF5, kF6})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.behaviour);
        // A new manager for each row, since keys moved by one row would change what the next one
        // starts from.
        GCommandManager fresh;
        fresh.registerCommands(kKeyFileRows, kKeyFileRowCount);
        FAttributes content;
        c.fill(content);
        // The read reports success in every row, even where items are skipped or a key text cannot
        // be understood.
        EXPECT_TRUE(fresh.restoreAttributes(content));
        EXPECT_EQ(boundPackedKeys(fresh, "File", "Save"), c.save);
        EXPECT_EQ(boundPackedKeys(fresh, "File", "Export"), c.exportKeys);
        EXPECT_EQ(boundPackedKeys(fresh, "Transport", "Record"), c.record);
    }
    // The table does not look at Quantize itself, so this part shows where the F7 of the last row
    // goes: it replaces Q on the command whose group is "MIDI".
    GCommandManager grouped;
    grouped.registerCommands(kKeyFileRows, kKeyFileRowCount);
    FAttributes content;
    addCategory(content, "MIDI", {commandItem("Quantize", {u"F7"})});
    grouped.restoreAttributes(content);
    EXPECT_EQ(boundPackedKeys(grouped, "Quantize Category", "Quantize"), packs({kF7}));
}

TEST_F(KeyCommandsFile, keysOfCommandsNotRegisteredYetArriveAtRegistration) {
    FAttributes content;
    // Ctrl+S belongs to Save at this point. The key may change hands only when Reset exists, as
    // taking it earlier would leave it on no command at all.
    addCategory(content, "Mixer", {commandItem("Reset", {u"Ctrl+S"})});
    EXPECT_TRUE(manager.restoreAttributes(content));
    EXPECT_EQ(manager.pendingKeys.count(), 1);
    EXPECT_EQ(boundPackedKeys(manager, "File", "Save"), packs({kCtrlS})) << "pending keys bind nothing yet";
    // Registering the command binds its waiting key, takes the key from Save and removes the entry
    // from the pending list.
    manager.registerCommand("Mixer", "Reset");
    EXPECT_EQ(boundPackedKeys(manager, "Mixer", "Reset"), packs({kCtrlS}));
    EXPECT_TRUE(boundKeys(manager, "File", "Save").empty()) << "the pending key moved";
    EXPECT_EQ(manager.pendingKeys.count(), 0);

    // Keys are kept pending only when nothing was pending before the read.
    FAttributes first;
    addCategory(first, "Mixer", {commandItem("Mute", {u"F7"})});
    manager.restoreAttributes(first);
    FAttributes second;
    addCategory(second, "Mixer", {commandItem("Solo", {u"F8"})});
    // Mute is still waiting at this point, so the F8 for Solo is dropped and the count stays at 1
    // instead of rising to 2.
    manager.restoreAttributes(second);
    EXPECT_EQ(manager.pendingKeys.count(), 1);
}

TEST_F(KeyCommandsFile, aLongListIsReadOnlyUpToTheBound) {
    FAttributes content;
    std::vector<FAttributes*> items;
    // The filler items use up the whole bound, which makes Save the first item beyond it. Had it
    // been read, its key would now be F7 instead of Ctrl+S.
    for (int32 i = 0; i < GCommandManager::kMaxStoredEntries; ++i)
        items.push_back(commandItem("Nothing", {}));
    items.push_back(commandItem("Save", {u"F7"}));
    addCategory(content, "File", items);
    EXPECT_TRUE(manager.restoreAttributes(content));
    EXPECT_EQ(boundPackedKeys(manager, "File", "Save"), packs({kCtrlS})) << "the item past the bound";
}

//------------------------------------------------------------------------------------------------
// The legacy binary file

TEST(LegacyKeyCommand, aRecordWithBitSevenCarriesTheCharactersHighByte) {
    struct Case {
        uint8 bytes[3];
        char16 character;
        uint8 virtualKey, modifiers;
    };
    // In {0x20, 0x30, 0x84} bit 7 of the last byte is set, so the second byte is the high byte:
    // 0x30 and 0x20 give 0x3020, and the remaining 4 is Control. In {'s', 0, 4} the bit is clear,
    // and the second byte is an ordinary virtual key of 0. As both share one byte, a character
    // with a high byte leaves no room for a virtual key.
    const Case cases[] = {
        {{0x20, 0x30, 0x80}, 0x3020, 0, 0},
        {{0x20, 0x30, 0x84}, 0x3020, 0, UKeyCode::kControl},
        {{'s', 0, 4}, u's', 0, UKeyCode::kControl},
        {{0, UKeyCode::kF1, 1}, 0, UKeyCode::kF1, UKeyCode::kShift},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.character));
        const std::string bytes = legacyBytes(1, {{"Edit", "Copy", {c.bytes[0], c.bytes[1], c.bytes[2]}}});
        FMemoryStream stream;
        // GKeyCommand reads a single record and not the list, so the four bytes of the count are
        // left out.
        stream.writeRaw(bytes.data() + 4, static_cast<int64>(bytes.size() - 4));
        // Writing leaves the position at the end of the stream; without going back, the reader
        // would find nothing.
        stream.seek(0, FStreamer::kSeekSet);
        CmBinaryArchive reader(&stream, false);
        GKeyCommand entry;
        ASSERT_TRUE(entry.load(reader));
        EXPECT_EQ(entry.getKey().character, c.character);
        EXPECT_EQ(entry.getKey().virtualKey, c.virtualKey);
        EXPECT_EQ(entry.getKey().modifiers, c.modifiers);
        // Written again, the record is the same bytes.
        FMemoryStream again;
        CmBinaryArchive writer(&again, true);
        ASSERT_TRUE(entry.save(writer));
        // Saving has to set bit 7 again for 0x3020 and leave it clear for the other keys, or the
        // bytes would differ.
        EXPECT_EQ(
            std::string(static_cast<const char*>(again.getData()), static_cast<size_t>(again.getSize())),
            bytes.substr(4));
    }
}

TEST_F(KeyCommandsFile, theLegacyFileIsImportedWhileThereIsNoSettingsFile) {
    KeyCommandsFolders folders;
    // The records apply one after another. Export gains Ctrl+S, taken from Save, and keeps Ctrl+E,
    // since this form adds keys where the XML form replaces them. Record has an all-zero key and
    // loses F5 and F6, Reset is not registered and has to wait, and Save then receives F7.
    folders.temp.writeFile(folders.legacyFile(),
                           legacyBytes(4, {{"File", "Export", {'s', 0, 4}},
                                           {"Transport", "Record", {0, 0, 0}},
                                           {"Mixer", "Reset", {0x20, 0x30, 0x80}},
                                           {"File", "Save", {0, UKeyCode::kF1 + 6, 0}}}));
    AlertRecorder alerts;
    manager.loadKeyCommandsFile();
    EXPECT_EQ(alerts.countAlerts(), 0);
    EXPECT_EQ(boundPackedKeys(manager, "File", "Export"), packs({kCtrlE, kCtrlS})) << "Ctrl+S moved here";
    EXPECT_EQ(boundPackedKeys(manager, "File", "Save"), packs({kF7}));
    EXPECT_TRUE(boundKeys(manager, "Transport", "Record").empty()) << "a record without key removes the keys";
    EXPECT_EQ(manager.pendingKeys.count(), 1) << "the unregistered command's key waits";
    // The import leaves the old file in place, so from here on it is the order of reading that
    // decides which file counts.
    EXPECT_TRUE(folders.temp.exists(folders.legacyFile()));

    // Once the settings file is written it is read first.
    ASSERT_TRUE(manager.saveKeyCommandsFile());
    GCommandManager next;
    next.registerCommands(kKeyFileRows, kKeyFileRowCount);
    // Taking Export's own key away means that Ctrl+E and Ctrl+S can only come from the settings
    // file. The legacy file is rewritten with F1, which would show up if that file were read
    // instead.
    next.unbindKeys("File", "Export");
    folders.temp.writeFile(folders.legacyFile(), legacyBytes(1, {{"File", "Export", {0, UKeyCode::kF1, 0}}}));
    next.loadKeyCommandsFile();
    EXPECT_EQ(boundPackedKeys(next, "File", "Export"), packs({kCtrlE, kCtrlS}));
}

// A damaged record keeps the records before it, tells the user, and leaves the file: its
// bindings are not lost.
TEST_F(KeyCommandsFile, aDamagedLegacyRecordKeepsTheEarlierOnesAndTheFile) {
    KeyCommandsFolders folders;
    // Cutting two bytes leaves the third record with only one of its three key bytes, while the
    // first two records stay complete.
    const std::string damaged = legacyBytes(3,
                                            {{"File", "Save", {0, UKeyCode::kF1 + 6, 0}},
                                             {"File", "Export", {0, UKeyCode::kF1 + 7, 0}},
                                             {"Transport", "Record", {0, UKeyCode::kF1 + 8, 0}}},
                                            2);
    folders.temp.writeFile(folders.legacyFile(), damaged);
    AlertRecorder alerts;
    manager.loadKeyCommandsFile();
    EXPECT_EQ(alerts.countAlerts(), 1);
    EXPECT_EQ(alerts.getLastText(), String(GCommandManager::kReadFailedAlert));
    // The complete records have taken effect: F7 follows Ctrl+S on Save and F8 follows Ctrl+E on
    // Export. Record keeps F5 and F6, as nothing of the incomplete record is applied.
    EXPECT_EQ(boundPackedKeys(manager, "File", "Save"), packs({kCtrlS, kF7}));
    EXPECT_EQ(boundPackedKeys(manager, "File", "Export"), packs({kCtrlE, UKeyCode(0, UKeyCode::kF1 + 7, 0)}));
    EXPECT_EQ(boundPackedKeys(manager, "Transport", "Record"), packs({kF5, kF6}));
    EXPECT_EQ(folders.temp.readFile(folders.legacyFile()), damaged) << "the file stays as it was";

    // A count far beyond the records makes nothing ahead: the read ends with the stream.
    folders.temp.writeFile(folders.legacyFile(), legacyBytes(0x7fffffff, {{"File", "Save", {0, 0, 0}}}));
    manager.loadKeyCommandsFile();
    EXPECT_EQ(alerts.countAlerts(), 2);
    EXPECT_TRUE(boundKeys(manager, "File", "Save").empty());
}

// The menus the window side would collect, here one test menu.
UMenu* legacyImportMenu = nullptr;
// Has to be a plain function, so it finds the test's menu through the variable above. While that
// is null, the list is left as it was.
void collectLegacyImportMenu(CmLinkedList& menus) {
    if (legacyImportMenu) menus.append(legacyImportMenu);
}

// The import leaves every menu item showing its command's bindings: a record without key takes
// the shortcut off, and a key moved to another command leaves the item of the one that held it.
TEST(LegacyKeyCommandImport, leavesTheMenuItemsShowingTheBindingsRead) {
    const UKeyCode f9(0, UKeyCode::kF1 + 8, 0);
    const UKeyCode f10(0, UKeyCode::kF1 + 9, 0);
    // The menu items below are given only a category and a name and no manager, so the commands
    // are registered with the process-wide one.
    GCommandManager* process = GCommandManager::instance();
    process->registerCommand("Legacy Menu", "Keyless", nullptr, &f9);
    process->registerCommand("Legacy Menu", "Giver", nullptr, &f10);
    process->registerCommand("Legacy Menu", "Taker");
    UMenu menu(String("Legacy Menu"));
    UMenuItem* keyless = menu.insertCommandItem("Legacy Menu", "Keyless", nullptr);
    UMenuItem* giver = menu.insertCommandItem("Legacy Menu", "Giver", nullptr);
    UMenuItem* taker = menu.insertCommandItem("Legacy Menu", "Taker", nullptr);
    legacyImportMenu = &menu;
    GCommandManager::setMenuCollector(&collectLegacyImportMenu);
    UKeyCode shown;
    // Confirms that both items show a shortcut before the import. Without this, the later checks
    // for a missing shortcut would also pass if none had ever been there.
    ASSERT_TRUE(keyless->getKey(shown));
    ASSERT_TRUE(giver->getKey(shown));

    // The first record has no key and strips Keyless. The second gives Taker kF1 + 9, which is
    // F10, the key Giver holds until then.
    const std::string bytes = legacyBytes(
        2, {{"Legacy Menu", "Keyless", {0, 0, 0}}, {"Legacy Menu", "Taker", {0, UKeyCode::kF1 + 9, 0}}});
    FMemoryStream stream;
    stream.writeRaw(bytes.data(), static_cast<int64>(bytes.size()));
    stream.seek(0, FStreamer::kSeekSet);
    {
        CmBinaryArchive reader(&stream, false);
        EXPECT_TRUE(process->load(reader));
    }
    EXPECT_FALSE(keyless->getKey(shown)) << "its keys were removed";
    EXPECT_FALSE(giver->getKey(shown)) << "its key moved to another command";
    ASSERT_TRUE(taker->getKey(shown));
    EXPECT_EQ(shown.virtualKey, UKeyCode::kF1 + 9);

    // The menu is a local object, so the collector and the pointer to it are reset before it goes.
    // The keys and the category are removed because the process-wide manager outlives the test.
    GCommandManager::setMenuCollector(nullptr);
    legacyImportMenu = nullptr;
    for (const char* name : {"Keyless", "Giver", "Taker"}) process->unbindKeys("Legacy Menu", name);
    process->removeCategory("Legacy Menu");
}

TEST_F(KeyCommandsFile, theLegacyFormWritesEveryBindingAndEveryKeylessCommand) {
    FMemoryStream stream;
    {
        CmBinaryArchive writer(&stream, true);
        ASSERT_TRUE(manager.save(writer));
    }
    stream.seek(0, FStreamer::kSeekSet);
    GCommandManager fresh;
    // These starting keys clash with the stored ones on purpose. F5 has to move from Quantize to
    // Record, and Quantize has to receive Q in its place.
    fresh.registerCommand("File", "Save", nullptr, &kF7);
    fresh.registerCommand("File", "Export");
    fresh.registerCommand("Transport", "Record");
    fresh.registerCommand("Quantize Category", "Quantize", nullptr, &kF5);
    CmBinaryArchive reader(&stream, false);
    EXPECT_TRUE(fresh.load(reader));
    for (const auto& [category, name] : std::vector<std::pair<const char*, const char*>>{
             {"File", "Export"}, {"Transport", "Record"}, {"Quantize Category", "Quantize"}}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(boundPackedKeys(fresh, category, name), boundPackedKeys(manager, category, name));
    }
    // Loading the older form adds to the keys already there, so F7 stays in front and Ctrl+S comes
    // after it.
    EXPECT_EQ(boundPackedKeys(fresh, "File", "Save"), packs({kF7, kCtrlS}));
}

// The defaults' hooks read the file after the defaults load and write it before they are saved,
// for the process-wide manager and only while its switch is on (the live product clears it).
TEST(KeyCommandsDefaultsHooks, readAndWriteTheFileOnlyWhileTheSwitchIsOn) {
    KeyCommandsFolders folders;
    GCommandManager* process = GCommandManager::instance();
    // The switch belongs to the process-wide manager, so its value is kept and put back at the
    // end.
    const bool wasOn = process->usesDefaultsHooks();
    const UKeyCode f8(0, UKeyCode::kF1 + 7, 0);
    process->registerCommand("Hook Test", "Mark", nullptr, &f8);
    const std::string file = folders.settingsFile("Key Commands.xml");

    process->setUsesDefaultsHooks(false);
    {
        FDefaultPool pool;
        pool.afterLoad();
        // The pool is saved successfully either way; the switch only decides whether the key file
        // is written along with it.
        EXPECT_TRUE(pool.save(true));
    }
    EXPECT_FALSE(folders.temp.exists(file)) << "switched off, the hook writes nothing";

    process->setUsesDefaultsHooks(true);
    {
        FDefaultPool pool;
        pool.afterLoad();
        EXPECT_TRUE(pool.save(true));
    }
    ASSERT_TRUE(folders.temp.exists(file));
    EXPECT_NE(folders.temp.readFile(file).find("value=\"Mark\""), std::string::npos);

    // The file names the command without a key: the after-load hook takes its key away.
    process->unbindKeys("Hook Test", "Mark");
    // The order matters: the file is written while Mark has no key, and only then is F8 bound
    // again in memory. If the hook did not read the file, Mark would still have F8 at the end.
    ASSERT_TRUE(process->saveKeyCommandsFile());
    process->bindKey("Hook Test", "Mark", f8);
    {
        FDefaultPool pool;
        pool.afterLoad();
    }
    EXPECT_FALSE(process->hasKeys("Hook Test", "Mark"));
    process->removeCommand("Hook Test", "Mark");
    process->setUsesDefaultsHooks(wasOn);
}

TEST_F(KeyCommandsFile, withTheSwitchOffNothingIsRead) {
    KeyCommandsFolders folders;
    folders.temp.writeFile(folders.legacyFile(),
                           legacyBytes(1, {{"File", "Save", {0, UKeyCode::kF1 + 6, 0}}}));
    // The switch also holds back a direct call of loadKeyCommandsFile, not just the calls made by
    // the hooks.
    manager.setUsesDefaultsHooks(false);
    manager.loadKeyCommandsFile();
    EXPECT_EQ(boundPackedKeys(manager, "File", "Save"), packs({kCtrlS}));
    manager.setUsesDefaultsHooks(true);
    // The same file is read as soon as the switch is on, which shows that the switch and not the
    // file was the reason before. F7 joins Ctrl+S as a second key.
    manager.loadKeyCommandsFile();
    EXPECT_EQ(boundPackedKeys(manager, "File", "Save"), packs({kCtrlS, kF7}));
}

} // namespace
