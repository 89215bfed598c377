#include "sequencer/ui/commands/gcommandmanager.h"

#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/files/fnpath.h"
#include "sequencer/ui/commands/ukeycode.h"
#include "tests/support/scopedenv.h"
#include "tests/support/tempfolder.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

namespace {

constexpr UKeyCode kCtrlS(u'S', 0, UKeyCode::kControl);
constexpr UKeyCode kCtrlE(u'E', 0, UKeyCode::kControl);
constexpr UKeyCode kF5(0, 50, 0);

const GCommandRow kKeyFileRows[] = {
    {"File", "Save", 'S', 0, UKeyCode::kControl, nullptr, nullptr},
    {"File", "Export", 'E', 0, UKeyCode::kControl, nullptr, nullptr},
    {"Transport", "Record", 0, 50, 0, nullptr, nullptr},
    {"Transport", "Record", 0, 51, 0, nullptr, nullptr},
};

std::vector<std::string> keysOf(const GCommandManager& manager, const char8* category, const char8* name) {
    std::vector<UKeyCode> keys;
    manager.getKeyCommands(category, name, keys);
    std::vector<std::string> out;
    for (const UKeyCode& key : keys) out.push_back(std::to_string(GCommandManager::packKey(key)));
    return out;
}

std::string packed(const UKeyCode& key) {
    return std::to_string(GCommandManager::packKey(key));
}

void addRow(FAttributes& tree, const char* category, const char* name, int64 key) {
    auto* row = new FAttributes;
    if (category) row->setString8("Category", category);
    if (name) row->setString8("Name", name);
    if (key >= -1) row->setInt("Key", key);
    tree.addToSubList("Keys", row);
}

class KeyCommandsFile : public ::testing::Test {
protected:
    void SetUp() override { manager.registerCommands(kKeyFileRows, 4); }
    GCommandManager manager;
};

TEST_F(KeyCommandsFile, theStoredKeysReadBackIntoAFreshManager) {
    FAttributes tree;
    manager.storeKeyCommands(tree);
    EXPECT_EQ(tree.getListCount("Keys"), 4);

    GCommandManager next;
    next.registerCommands(kKeyFileRows, 1); // Save only, with its default
    next.registerCommand("File", "Export");
    next.registerCommand("Transport", "Record");
    EXPECT_TRUE(next.restoreKeyCommands(tree));
    EXPECT_EQ(keysOf(next, "File", "Export"), std::vector<std::string>{packed(kCtrlE)});
    EXPECT_EQ(keysOf(next, "Transport", "Record"),
              (std::vector<std::string>{packed(kF5), packed(UKeyCode(0, 51, 0))}))
        << "a command keeps both its keys";
}

TEST_F(KeyCommandsFile, theUsersKeysReplaceTheDefaultsOfTheCommandsTheFileNames) {
    struct Case {
        const char* behaviour;
        std::vector<std::tuple<const char*, const char*, int64>> rows;
        bool whole;
        std::vector<std::string> save, exportKeys, record;
    };
    const std::string ctrlS = packed(kCtrlS), ctrlE = packed(kCtrlE), f5 = packed(kF5),
                      f6 = packed(UKeyCode(0, 51, 0)), f7 = packed(UKeyCode(0, 52, 0));
    const std::vector<Case> cases = {
        {"a command takes exactly the file's keys",
         {{"Transport", "Record", GCommandManager::packKey(UKeyCode(0, 52, 0))}},
         true,
         {ctrlS},
         {ctrlE},
         {f7}},
        {"a key the user gives away leaves the command that had it",
         {{"File", "Export", GCommandManager::packKey(kCtrlS)}},
         true,
         {},
         {ctrlS},
         {f5, f6}},
        {"a row of an unknown command is skipped",
         {{"File", "Nothing", GCommandManager::packKey(kF5)}},
         true,
         {ctrlS},
         {ctrlE},
         {f5, f6}},
        {"an empty key is skipped", {{"File", "Save", 0}}, true, {ctrlS}, {ctrlE}, {f5, f6}},
        {"a damaged row is reported, the good ones still count",
         {{"File", nullptr, 1}, {"File", "Save", -2}, {"File", "Save", GCommandManager::packKey(kF5)}},
         false,
         {f5},
         {ctrlE},
         {f6}},
        {"a key beyond 32 bits is damage",
         {{"File", "Save", int64(1) << 40}},
         false,
         {ctrlS},
         {ctrlE},
         {f5, f6}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.behaviour);
        GCommandManager fresh;
        fresh.registerCommands(kKeyFileRows, 4);
        FAttributes tree;
        for (const auto& [category, name, key] : c.rows) addRow(tree, category, name, key);
        EXPECT_EQ(fresh.restoreKeyCommands(tree), c.whole);
        EXPECT_EQ(keysOf(fresh, "File", "Save"), c.save);
        EXPECT_EQ(keysOf(fresh, "File", "Export"), c.exportKeys);
        EXPECT_EQ(keysOf(fresh, "Transport", "Record"), c.record);
    }
}

TEST_F(KeyCommandsFile, aLongListIsReadOnlyUpToTheBound) {
    FAttributes tree;
    for (int i = 0; i < GCommandManager::kMaxStoredKeys + 10; ++i) addRow(tree, "File", "Nothing", 1);
    addRow(tree, "File", "Save", GCommandManager::packKey(kF5));
    EXPECT_FALSE(manager.restoreKeyCommands(tree));
    EXPECT_EQ(keysOf(manager, "File", "Save"), std::vector<std::string>{packed(kCtrlS)})
        << "rows past the bound";
}

TEST_F(KeyCommandsFile, theSettingsFileIsUsedOnlyWhileTheSwitchIsOn) {
    TempFolder temp;
    ASSERT_TRUE(temp.ok());
    ScopedEnv configHome("XDG_CONFIG_HOME", temp.nativeOf("config"));
    FNPath::setApplicationFolderNames(u"Tolvane", u"Key Test");
    const std::string file = "config/Tolvane/Key Test_64/Key Commands.xml";

    EXPECT_FALSE(manager.isKeyCommandsFileEnabled());
    EXPECT_FALSE(manager.storeKeyCommands());
    EXPECT_FALSE(manager.restoreKeyCommands());
    EXPECT_FALSE(temp.exists(file));

    manager.setKeyCommandsFileEnabled(true);
    EXPECT_TRUE(manager.storeKeyCommands());
    EXPECT_TRUE(temp.exists(file));

    GCommandManager copy(manager);
    EXPECT_TRUE(copy.isKeyCommandsFileEnabled()) << "copies keep the switch";
    copy.removeKeyBindings("File", "Export");
    EXPECT_TRUE(copy.restoreKeyCommands());
    EXPECT_EQ(keysOf(copy, "File", "Export"), std::vector<std::string>{packed(kCtrlE)});
    FNPath::setApplicationFolderNames(nullptr, nullptr);
}

} // namespace
