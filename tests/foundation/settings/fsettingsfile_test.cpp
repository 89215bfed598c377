/*
 * Checks that settings come back after a save, and that a save which is refused or fails leaves
 * the previous settings readable. The fixture sends files into a temporary folder, and its helpers
 * pass a small attribute tree through saveSettingsTree and loadSettingsTree, so a test can compare
 * both the value that returns and the files left on disk. Failures and answers are injected
 * through global hooks, which have to be cleared before the next test. The later tests send
 * FDefaultPool through the same folder, with a fresh pool standing in for a restarted program.
 */
#include "sequencer/foundation/settings/fsettingsfile.h"

#include "sequencer/base/containers/unode.h"
#include "sequencer/base/objects/alerthook.h"
#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/time/cmdate.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/files/fnfilesystem.h"
#include "sequencer/foundation/files/fnpath.h"
#include "sequencer/foundation/settings/fdefaultpool.h"
#include "sequencer/foundation/settings/fdefaults.h"
#include "tests/support/outsidetool.h"
#include "tests/support/scopedenv.h"
#include "tests/support/tempfolder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// A registered value object, made again by class name when the defaults are read.
class SettingsTestPoint : public CmObject {
public:
    CMOBJECT_CLASS(SettingsTestPoint, CmObject)

    explicit SettingsTestPoint(int64 x = 0) : x(x) {}
    bool storeAttributes(FAttributes& attributes) override { return attributes.setInt("x", x); }
    bool restoreAttributes(FAttributes& attributes) override { return attributes.getInt("x", x); }

    int64 x;
};

} // namespace

CMOBJECT_REGISTER(SettingsTestPoint, CmObject, 0)

namespace {

// Settings go to $XDG_CONFIG_HOME/Tolvane/Settings Test_64 inside a temporary folder.
class SettingsFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(temp.ok());
        FNPath::setApplicationFolderNames(u"Tolvane", u"Settings Test");
    }
    // Hooks and folder names are global and would leak into the next test. gtest runs this even
    // after a failed ASSERT, which only leaves the test body.
    void TearDown() override {
        setSettingsWriteHook(nullptr);
        setAlertHook(nullptr);
        configHome.restore();
        FNPath::setApplicationFolderNames(nullptr, nullptr);
    }

    // Gives a path relative to the temporary folder, for use with temp. Its "config" part has to
    // match the folder that configHome puts into XDG_CONFIG_HOME.
    std::string file(const std::string& name) const { return "config/Tolvane/Settings Test_64/" + name; }

    // The caller owns the returned tree and must release it. A positive padding adds a text of
    // that many bytes, which makes the file large enough to be written in several pieces.
    static FAttributes* treeWith(int64 value, int32 padding = 0) {
        auto* tree = new FAttributes;
        tree->setInt("value", value);
        if (padding > 0) tree->setString8("padding", std::string(size_t(padding), 'p').c_str());
        return tree;
    }
    // Saves without asking, since the last argument is false. The tree is released whether or not
    // the save worked, so a test only has to look at the result.
    static bool save(int64 value, int32 padding = 0) {
        FAttributes* tree = treeWith(value, padding);
        bool saved = saveSettingsTree(u"Key Commands", "KeyCommands", tree, false);
        tree->release();
        return saved;
    }
    // Returns -1 when nothing could be loaded, so tests store only other numbers. Each call reads
    // into a new tree, and no value can linger from an earlier load.
    static int64 load() {
        FAttributes tree;
        if (!loadSettingsTree(u"Key Commands", "KeyCommands", &tree)) return -1;
        return tree.getIntValue("value");
    }

    // Must stay above configHome: members are built in the order of their declaration, and
    // configHome's initializer already asks temp for a path.
    TempFolder temp;
    ScopedEnv configHome{"XDG_CONFIG_HOME", temp.nativeOf("config")};
};

TEST_F(SettingsFileTest, savesUnderConfigHomeWithoutLeftovers) {
    ASSERT_TRUE(save(1));
    EXPECT_TRUE(settingsFileExists(u"Key Commands"));
    const std::string text = temp.readFile(file("Key Commands.xml"));
    // rfind with position 0 can match only at the very start, so a result of 0 means that the text
    // begins with this header.
    EXPECT_EQ(text.rfind("<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<KeyCommands>\r\n", 0), 0u);
    EXPECT_TRUE(passesXmllint(text));
    // A first save has no earlier file to set aside, so there is no _old file, and the _new file
    // must not outlive a finished save.
    EXPECT_FALSE(temp.exists(file("Key Commands_old.xml")));
    EXPECT_FALSE(temp.exists(file("Key Commands_new.xml")));
    EXPECT_EQ(load(), 1);
}

TEST_F(SettingsFileTest, secondSaveKeepsThePreviousFileAsBackup) {
    ASSERT_TRUE(save(1));
    const std::string first = temp.readFile(file("Key Commands.xml"));
    ASSERT_TRUE(save(2));
    // The backup has to equal the first file byte for byte, not merely load to the same value.
    EXPECT_EQ(temp.readFile(file("Key Commands_old.xml")), first);
    EXPECT_FALSE(temp.exists(file("Key Commands_new.xml")));
    EXPECT_EQ(load(), 2);
}

// The number of pieces the hook still lets through. It counts on below zero, so a test has to set
// it before each use.
int32 piecesBeforeFailure = 0;
// Lets the set number of pieces pass and then refuses. Starting from 2, the calls answer true,
// true, false, and every later one stays false.
bool failAfterSomePieces(const void*, int32) {
    return piecesBeforeFailure-- > 0;
}

TEST_F(SettingsFileTest, injectedWriteFailureKeepsThePreviousSettings) {
    ASSERT_TRUE(save(1));
    const std::string good = temp.readFile(file("Key Commands.xml"));
    // Fails on the first, second and third piece in turn. The 200 KiB of padding matters here: a
    // small file might be finished before the third piece, and the save would then succeed.
    for (int32 pieces : {0, 1, 2}) {
        piecesBeforeFailure = pieces;
        setSettingsWriteHook(&failAfterSomePieces);
        EXPECT_FALSE(save(2, 200 * 1024)) << pieces;
        setSettingsWriteHook(nullptr);
        EXPECT_EQ(temp.readFile(file("Key Commands.xml")), good) << pieces;
        EXPECT_FALSE(temp.exists(file("Key Commands_new.xml"))) << pieces;
        // The hook is already cleared and the value must still be 1, since the 2 was never saved
        // completely.
        EXPECT_EQ(load(), 1);
    }
}

// Refuses to store itself.
class Refusing : public CmObject {
public:
    bool storeAttributes(FAttributes&) override { return false; }
};

TEST_F(SettingsFileTest, refusingObjectLeavesTheFileAlone) {
    ASSERT_TRUE(save(1));
    const std::string good = temp.readFile(file("Key Commands.xml"));
    Refusing refusing;
    EXPECT_FALSE(saveSettingsFile(u"Key Commands", "KeyCommands", &refusing, false));
    EXPECT_EQ(temp.readFile(file("Key Commands.xml")), good);
    // No _old file either: the object is asked for its attributes before the existing file is
    // moved aside.
    EXPECT_FALSE(temp.exists(file("Key Commands_old.xml")));
    EXPECT_FALSE(temp.exists(file("Key Commands_new.xml")));
}

// After two saves the main file holds 2 and the backup holds 1. A load that gives 1 was therefore
// served by the backup, while 2 would mean the main file and -1 neither of them.
TEST_F(SettingsFileTest, loadingFallsBackToTheBackupOfAnInterruptedSave) {
    ASSERT_TRUE(save(1));
    ASSERT_TRUE(save(2));
    struct Case {
        const char8* what;
        const char8* mainContent; // null: the settings file is missing
    };
    for (Case c : {Case{"missing", nullptr}, Case{"truncated", "<?xml version=\"1.0\"?>\r\n<KeyCom"},
                   Case{"empty", ""}}) {
        ::remove(temp.nativeOf(file("Key Commands.xml")).c_str());
        // An empty text is not null, so the "empty" case does write a file, one of zero bytes, and
        // differs from the missing one.
        if (c.mainContent) temp.writeFile(file("Key Commands.xml"), c.mainContent);
        EXPECT_EQ(load(), 1) << c.what;
    }
    // The next good save puts a whole file back in place.
    ASSERT_TRUE(save(3));
    EXPECT_EQ(load(), 3);
}

TEST_F(SettingsFileTest, outOfRangeStoredFloatRestoresClampedDate) {
    // A date whose day number is stored as a huge float: read as an integer it clamps to the
    // int64 bound, whose low bits the date keeps.
    ASSERT_TRUE(save(1)); // makes the settings folder
    // Written by hand, because the case needs a float where a date has its day number.
    temp.writeFile(file("Dates.xml"), "<Settings><obj class=\"CmDate\" name=\"d\" ID=\"1\">"
                                      "<float name=\"Julian\" value=\"1e300\"/></obj></Settings>");
    FAttributes tree;
    ASSERT_TRUE(loadSettingsTree(u"Dates", "Settings", &tree));
    CmObject* date = tree.getObject("d", "CmDate");
    ASSERT_NE(date, nullptr);
    // The upper int64 bound is 0x7FFFFFFFFFFFFFFF, and its low 32 bits are all ones. Clamping to
    // the lower bound would have left 0.
    EXPECT_EQ(static_cast<CmDate*>(date)->getJulian(), 0xFFFFFFFFu);
    date->release();
}

TEST_F(SettingsFileTest, nodeTreeNamingItselfReadsWithoutTheLoop) {
    // A node whose child lists the node, and which lists itself, as a settings file may say.
    ASSERT_TRUE(save(1)); // makes the settings folder
    // An obj element that has only an ID refers back to the object which carries that ID. Node 1
    // lists node 2 and itself, and node 2 lists node 1 again.
    temp.writeFile(file("Types.xml"), "<Settings><obj class=\"UNode\" name=\"n\" ID=\"1\">"
                                      "<list name=\"Children\" type=\"obj\">"
                                      "<obj class=\"UNode\" ID=\"2\"><list name=\"Children\" "
                                      "type=\"obj\"><obj ID=\"1\"/></list></obj>"
                                      "<obj ID=\"1\"/></list></obj></Settings>");
    FAttributes tree;
    ASSERT_TRUE(loadSettingsTree(u"Types", "Settings", &tree));
    auto* node = static_cast<UNode*>(tree.getObject("n", "UNode"));
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->getParent(), nullptr);
    // Of the two entries in the list of node 1 only node 2 remains. Taking in the entry for itself
    // would have made the node its own child.
    ASSERT_EQ(node->getChildCount(), 1);
    EXPECT_EQ(node->getChild(0)->getParent(), node);
    EXPECT_EQ(node->getChild(0)->getChildCount(), 0);
    node->release();
}

int32 answer = 0;
// Ignores the alert's texts and gives the answer the test chose: here 1 lets the save replace the
// file and 2 refuses it.
int32 answerWith(const char16*, int32, const char16*, const char16*, const char16*) {
    return answer;
}

TEST_F(SettingsFileTest, askedSaveReplacesOnlyWhenAllowed) {
    ASSERT_TRUE(save(1));
    setAlertHook(&answerWith);
    // One tree serves both saves, so a refused save must leave it usable and must not release it.
    FAttributes* tree = treeWith(5);
    answer = 2;
    EXPECT_FALSE(saveSettingsTree(u"Key Commands", "KeyCommands", tree, true));
    EXPECT_EQ(load(), 1);
    answer = 1;
    EXPECT_TRUE(saveSettingsTree(u"Key Commands", "KeyCommands", tree, true));
    EXPECT_EQ(load(), 5);
    tree->release();
}

TEST_F(SettingsFileTest, backupCopyDeleteAndRename) {
    ASSERT_TRUE(save(1));
    ASSERT_TRUE(backupSettingsFile(u"Key Commands"));
    EXPECT_TRUE(temp.exists(file("Key Commands.xml.backup")));
    ASSERT_TRUE(save(2));
    // Restoring uses the backup up: the .backup file is gone afterwards, and a second restore has
    // nothing to work with and returns false.
    ASSERT_TRUE(restoreSettingsBackup(u"Key Commands"));
    EXPECT_EQ(load(), 1);
    EXPECT_FALSE(temp.exists(file("Key Commands.xml.backup")));
    EXPECT_FALSE(restoreSettingsBackup(u"Key Commands"));

    ASSERT_TRUE(renameSettingsFile(u"Key Commands", u"Old Commands"));
    EXPECT_TRUE(temp.exists(file("Old Commands.xml")));
    EXPECT_FALSE(settingsFileExists(u"Key Commands"));
    EXPECT_TRUE(deleteSettingsFile(u"Old Commands"));
    EXPECT_FALSE(temp.exists(file("Old Commands.xml")));
}

// Folder 1 and folder 3 inside the temporary folder.
class TwoFolders : public IStandardFolders {
public:
    explicit TwoFolders(const TempFolder& temp) : temp(temp) {}
    bool getStandardFolder(int32 which, String& out) override {
        if (which != FNPath::kUserDataFolder && which != FNPath::kProgramFolder) return false;
        // Past the check above, any number other than 1 is the program folder.
        out = FNFileSystem::fromNativePath(temp.nativeOf(which == 1 ? "user" : "program").c_str());
        return true;
    }
    const TempFolder& temp;
};

// With standard folders set, the file sits directly in "user", without the application's folder
// names. A load looks there first and turns to "program" only when that finds nothing.
TEST_F(SettingsFileTest, loadingFallsBackToTheProgramFolderCopy) {
    TwoFolders folders(temp);
    FNPath::setStandardFolders(&folders);
    temp.makeFolder("user");
    temp.makeFolder("program");
    temp.writeFile(
        "program/Frame.xml",
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<frame>\r\n   <int name=\"w\" value=\"640\"/>\r\n"
        "</frame>\r\n");
    FAttributes shipped;
    EXPECT_TRUE(loadSettingsTree(u"Frame", "frame", &shipped));
    EXPECT_EQ(shipped.getIntValue("w"), 640);
    FAttributes own;
    own.setInt("w", 800);
    ASSERT_TRUE(saveSettingsTree(u"Frame", "frame", &own, false));
    EXPECT_TRUE(temp.exists("user/Frame.xml"));
    FAttributes back;
    EXPECT_TRUE(loadSettingsTree(u"Frame", "frame", &back));
    // The program folder still holds 640, so reading 800 shows that the user's file wins.
    EXPECT_EQ(back.getIntValue("w"), 800);
    FNPath::setStandardFolders(nullptr);
}

// An auto-saver with one text of state.
class RecentFolder : public CmObject {
public:
    FOBJECT_TYPE(RecentFolder, CmObject)
    bool storeAttributes(FAttributes& attributes) override { return attributes.setString("path", folder); }
    bool restoreAttributes(FAttributes& attributes) override { return attributes.getString("path", folder); }
    String folder;
};

// The first pool lives in a block of its own and is gone before the second one loads, so only
// Defaults.xml can carry the values across.
TEST_F(SettingsFileTest, defaultsSurviveARestart) {
    RecentFolder recent;
    recent.folder = u"/home/\u00e9l\u00e8ve/Aufnahmen \u20ac";
    {
        FDefaultPool pool;
        // Nothing has been saved yet, so the load reports false, and the pool is still usable
        // afterwards.
        EXPECT_FALSE(pool.load());
        pool.addAutoSaver(&recent);
        pool.afterLoad();
        FDefaults* record = pool.getDefaults("Record", 2, true);
        record->setInt("channels", 24);
        record->setFloat("gain", -3.25);
        record->setString("take", u" Take \"1\" & <2>");
        // The byte E9 alone is not valid UTF-8. The file must nevertheless pass xmllint, and the
        // same byte must come back.
        record->setString("folder", "caf\xE9");
        record->setObject("point", new SettingsTestPoint(-17));
        // A group without values is not written, which both the search for its name in the text
        // and the last lookup below confirm.
        pool.getDefaults("Empty", 0, true);
        ASSERT_TRUE(pool.save(true));
    }
    const std::string text = temp.readFile(file("Defaults.xml"));
    EXPECT_EQ(text.rfind("<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<Defaults>\r\n", 0), 0u);
    EXPECT_TRUE(passesXmllint(text));
    EXPECT_EQ(text.find("Empty"), std::string::npos);

    FDefaultPool pool;
    RecentFolder restored;
    pool.addAutoSaver(&restored);
    ASSERT_TRUE(pool.load());
    pool.afterLoad();
    EXPECT_EQ(restored.folder.compare(recent.folder), 0);
    // With false as last argument a missing group gives null instead of being created, so a result
    // here proves that it came from the file.
    FDefaults* record = pool.getDefaults("Record", 2, false);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->getInt("channels"), 24);
    // -3.25 has an exact binary form, so an exact comparison is right.
    EXPECT_EQ(record->getFloat("gain"), -3.25);
    EXPECT_EQ(String(record->getString("take")).compare(ConstString(u" Take \"1\" & <2>")), 0);
    EXPECT_STREQ(record->getString8("folder"), "caf\xE9");
    auto* point = static_cast<SettingsTestPoint*>(record->getObject("point", "SettingsTestPoint"));
    ASSERT_NE(point, nullptr);
    EXPECT_EQ(point->x, -17);
    EXPECT_EQ(pool.getDefaults("Empty", 0, false), nullptr);
}

TEST_F(SettingsFileTest, defaultsSaveReportsAFailedWrite) {
    FDefaultPool pool;
    pool.afterLoad();
    pool.getDefaults("G")->setInt("a", 1);
    ASSERT_TRUE(pool.save(false));
    const std::string good = temp.readFile(file("Defaults.xml"));
    pool.getDefaults("G")->setInt("a", 2);
    piecesBeforeFailure = 0;
    setSettingsWriteHook(&failAfterSomePieces);
    EXPECT_FALSE(pool.save(false));
    setSettingsWriteHook(nullptr);
    EXPECT_EQ(temp.readFile(file("Defaults.xml")), good);

    // A pool made for a named settings file through its file interface.
    IDefaultsFile* named = &pool;
    EXPECT_TRUE(named->save(u"Other Defaults", "Defaults"));
    FDefaultPool other;
    EXPECT_TRUE(static_cast<IDefaultsFile*>(&other)->load(u"Other Defaults", "Defaults"));
    // The failed save lost nothing in memory: the pool still held 2, and that is what reached the
    // other file.
    EXPECT_EQ(other.getDefaults("G")->getInt("a"), 2);
}

} // namespace
