/*
 * Tests a registry of keys and typed values that is kept in one file per root. A path's kind
 * decides whether its last part names a value or belongs to the key. Tests write through the
 * shared FRegistry and then read back through it or inspect the file itself, since each change
 * must reach the disk before the call returns. The fixture points the registry at a fresh
 * temporary folder and undoes that afterwards. Further tests cover damaged files, interrupted
 * saves and the backup classes layered on top.
 */
#include "sequencer/foundation/settings/fregistry.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/foundation/files/fnpath.h"
#include "sequencer/foundation/settings/fregistryentry.h"
#include "tests/support/outsidetool.h"
#include "tests/support/tempfolder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>

namespace {

// A folder path is all key; used where a value is expected, it addresses the key's default value.
FNPath keyPath(const char16* text) {
    return FNPath(text, FPath::kFolder);
}
// A file path ends in a value name: Software\Tolvane\Path is value "Path" in key Software\Tolvane.
FNPath valuePath(const char16* text) {
    return FNPath(text, FPath::kFile);
}

// Binary mode keeps line ends as they are on disk, so contents can be compared byte by byte. A
// file that cannot be opened gives an empty string.
std::string registryReadAll(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class FRegistryTest : public ::testing::Test {
protected:
    // The folder is set but not created; badRootTouchesNothing relies on it staying absent until
    // something is written.
    void SetUp() override {
        ASSERT_TRUE(temp.ok());
        FRegistry::setStoreFolder(temp.nativeOf("config/Tolvane").c_str());
    }
    // The registry outlives the fixture, so hook and folder are reset here or they would leak into
    // the next test.
    void TearDown() override {
        FRegistry::setSaveInterruptHook(nullptr);
        FRegistry::setStoreFolder(nullptr);
    }
    std::string storeFile(int32 root) const {
        String file;
        FRegistry::getStoreFile(root, file);
        return file.text8();
    }

    FRegistry& registry = FRegistry::instance();
    // Each test gets its own fixture and so its own folder. It is destroyed after TearDown, when
    // the registry no longer points to it.
    TempFolder temp;
};

TEST_F(FRegistryTest, readIntAcceptsOnlyFourByteDwords) {
    FNPath dword = valuePath(u"Software\\Tolvane\\Test\\Dword");
    FNPath text = valuePath(u"Software\\Tolvane\\Test\\Text");
    FNPath binary = valuePath(u"Software\\Tolvane\\Test\\Binary");
    ASSERT_TRUE(registry.writeInt(kRegCurrentUser, dword, -7));
    ASSERT_TRUE(registry.writeString(kRegCurrentUser, text, u"12"));
    const uint8 bytes[4] = {1, 0, 0, 0};
    // Four bytes, the size of a dword, but typed as binary: readInt must go by the type and refuse
    // them.
    ASSERT_EQ(registry.writeBinary(kRegCurrentUser, binary, bytes, 4), 4);

    int32 value = 0;
    EXPECT_TRUE(registry.readInt(kRegCurrentUser, dword, value));
    EXPECT_EQ(value, -7);
    EXPECT_FALSE(registry.readInt(kRegCurrentUser, text, value));
    EXPECT_FALSE(registry.readInt(kRegCurrentUser, binary, value));
    // The text variant parses the string, so "12" becomes 12 where readInt just failed.
    EXPECT_TRUE(registry.readIntText(kRegCurrentUser, text, value));
    EXPECT_EQ(value, 12);
    uint8 back[4] = {};
    // Type -1 accepts a value of whatever type, while a specific type must match, as the kRegSz
    // call below shows with its 0.
    EXPECT_EQ(registry.readValue(kRegCurrentUser, dword, back, 4, -1), 4);
    // -7 is 0xFFFFFFF9 and is stored low byte first, so the first byte is 0xF9.
    EXPECT_EQ(back[0], 0xF9);
    EXPECT_EQ(registry.readValue(kRegCurrentUser, dword, back, 4, kRegSz), 0);
    // A buffer too small for the value reads nothing.
    EXPECT_EQ(registry.readValue(kRegCurrentUser, text, back, 2, -1), 0);
}

TEST_F(FRegistryTest, stringsReadWholeAndNullWritesTheTerminatorOnly) {
    FNPath shortValue = valuePath(u"Software\\Tolvane\\S\\Short");
    FNPath longValue = valuePath(u"Software\\Tolvane\\S\\Long");
    FNPath empty = valuePath(u"Software\\Tolvane\\S\\Empty");
    // This value is read by no call below; it is there to be the longest in the key for the buffer
    // size check.
    ASSERT_TRUE(registry.writeString(kRegCurrentUser, longValue, u"a much longer value than the other"));
    ASSERT_TRUE(registry.writeString(kRegCurrentUser, shortValue, u"Grüße"));
    ASSERT_TRUE(registry.writeString(kRegCurrentUser, empty, nullptr));

    String out;
    EXPECT_TRUE(registry.readString(kRegCurrentUser, shortValue, out));
    EXPECT_EQ(out.compare(String(u"Grüße")), 0);
    // The size covers the longest value in the key, not the one asked for: 34 characters plus
    // terminator make 35 units of 2 bytes, or 70. The short text alone would need 12.
    EXPECT_EQ(registry.getValueBufferSize(kRegCurrentUser, shortValue), 35 * 2);
    char16 raw[8];
    // The two bytes are the terminator. Reading such a value as a string succeeds and gives an
    // empty text, which differs from a missing value.
    EXPECT_EQ(registry.readValue(kRegCurrentUser, empty, raw, sizeof(raw), kRegSz), 2);
    EXPECT_TRUE(registry.readString(kRegCurrentUser, empty, out));
    EXPECT_TRUE(out.isEmpty());

    double number = 0;
    // The number is stored as text and replaces the earlier string under the same name.
    ASSERT_TRUE(registry.writeFloatText(kRegCurrentUser, shortValue, 2.5));
    EXPECT_TRUE(registry.readFloatText(kRegCurrentUser, shortValue, number));
    EXPECT_DOUBLE_EQ(number, 2.5);
}

TEST_F(FRegistryTest, namesAreCaseInsensitiveAndKeepTheirCase) {
    ASSERT_TRUE(registry.writeString(kRegCurrentUser, valuePath(u"Software\\Maker\\Value"), u"one"));
    String out;
    EXPECT_TRUE(registry.readString(kRegCurrentUser, valuePath(u"SOFTWARE\\maker\\VALUE"), out));
    EXPECT_EQ(out.compare(String(u"one")), 0);
    // Different case addresses the same value, so the count stays 1. The text is replaced, but the
    // name keeps the spelling of the first write.
    ASSERT_TRUE(registry.writeString(kRegCurrentUser, valuePath(u"software\\MAKER\\value"), u"two"));
    EXPECT_EQ(registry.countEntries(kRegCurrentUser, keyPath(u"Software\\Maker"), true), 1);

    FNPath found;
    // The last argument chooses between values (true) and subkeys (false); the path found has the
    // matching kind, file or folder.
    ASSERT_TRUE(registry.enumerate(found, kRegCurrentUser, keyPath(u"Software\\Maker"), 0, true));
    EXPECT_EQ(found.getName().compare(String(u"Value")), 0);
    EXPECT_TRUE(found.isFile());
    ASSERT_TRUE(registry.enumerate(found, kRegCurrentUser, keyPath(u"software"), 0, false));
    EXPECT_EQ(found.getName().compare(String(u"Maker")), 0);
    EXPECT_TRUE(found.isFolder());
    // There is one subkey, at index 0. Index 1 returns false, which is how a caller's enumeration
    // ends.
    EXPECT_FALSE(registry.enumerate(found, kRegCurrentUser, keyPath(u"software"), 1, false));
}

TEST_F(FRegistryTest, keysAreCreatedWithParentsAndDeletedAsTrees) {
    // Writing one value creates the missing keys A, B, C and D on the way.
    ASSERT_TRUE(registry.writeInt(kRegLocalMachine, valuePath(u"A\\B\\C\\D\\Leaf"), 1));
    ASSERT_TRUE(registry.writeInt(kRegLocalMachine, valuePath(u"A\\B\\Other\\Leaf"), 2));
    EXPECT_EQ(registry.countEntries(kRegLocalMachine, keyPath(u"A\\B"), false), 2);
    EXPECT_FALSE(registry.isEmpty(kRegLocalMachine, keyPath(u"A\\B")));
    // isEmpty looks at subkeys and not at values: D holds "Leaf" and still counts as empty. A
    // missing key counts as empty too.
    EXPECT_TRUE(registry.isEmpty(kRegLocalMachine, keyPath(u"A\\B\\C\\D")));
    EXPECT_TRUE(registry.isEmpty(kRegLocalMachine, keyPath(u"Missing")));

    // Deleting A\B takes C, D and Other along but leaves the parent A. A second delete finds no
    // key and reports false.
    EXPECT_TRUE(registry.deleteKey(kRegLocalMachine, keyPath(u"A\\B")));
    EXPECT_EQ(registry.countEntries(kRegLocalMachine, keyPath(u"A"), false), 0);
    EXPECT_FALSE(registry.deleteKey(kRegLocalMachine, keyPath(u"A\\B")));
    int32 value = 0;
    EXPECT_FALSE(registry.readInt(kRegLocalMachine, valuePath(u"A\\B\\Other\\Leaf"), value));

    // A folder path names the key's default value.
    ASSERT_TRUE(registry.writeString(kRegLocalMachine, keyPath(u"A\\Default"), u"d"));
    // The default value is no subkey either, so the key remains empty in this sense.
    EXPECT_TRUE(registry.isEmpty(kRegLocalMachine, keyPath(u"A\\Default")));
    EXPECT_TRUE(registry.deleteValue(kRegLocalMachine, keyPath(u"A\\Default")));
    EXPECT_EQ(registry.countEntries(kRegLocalMachine, keyPath(u"A\\Default"), true), 0);
}

TEST_F(FRegistryTest, splitPathFollowsThePathKind) {
    struct Case {
        const char16* text;
        int16 kind;
        const char16* key;
        const char16* value;
        bool ok;
    };
    // The third case fills both parts, an empty key and "Lonely", yet returns false, since a file
    // path needs a key in front of the value name.
    const Case cases[] = {
        {u"Software\\Tolvane\\Path", FPath::kFile, u"Software\\Tolvane", u"Path", true},
        {u"Software\\Tolvane", FPath::kFolder, u"Software\\Tolvane", u"", true},
        {u"Lonely", FPath::kFile, u"", u"Lonely", false},
    };
    for (const Case& c : cases) {
        String key;
        String value;
        FNPath path(c.text, c.kind);
        EXPECT_EQ(registry.splitPath(path, key, value), c.ok);
        EXPECT_EQ(key.compare(String(c.key)), 0) << key.text8();
        EXPECT_EQ(value.compare(String(c.value)), 0);
    }
}

TEST_F(FRegistryTest, badRootTouchesNothing) {
    FNPath value = valuePath(u"Software\\X\\Y");
    EXPECT_FALSE(registry.writeString(3, value, u"x"));
    // writeValue returns the number of bytes written, so 0 stands for failure here.
    EXPECT_EQ(registry.writeValue(-1, value, "ab", 2, kRegBinary), 0);
    String out;
    EXPECT_FALSE(registry.readString(3, value, out));
    EXPECT_TRUE(registry.isEmpty(3, keyPath(u"Software")));
    EXPECT_FALSE(registry.deleteKey(3, keyPath(u"Software")));
    EXPECT_EQ(registry.countEntries(3, keyPath(u"Software"), true), 0);
    struct stat info;
    // Even the parent folder must be missing: a bad root is turned down before anything is created
    // on disk.
    EXPECT_NE(stat(temp.nativeOf("config").c_str(), &info), 0);
}

TEST_F(FRegistryTest, storeSurvivesARestartOfTheProcess) {
    // The child plays the earlier process and the parent the restarted one, which sees the value
    // through the file and not through memory.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        bool ok =
            FRegistry::instance().writeString(kRegCurrentUser, valuePath(u"Software\\Keep\\Name"), u"kept");
        // _exit skips destructors and exit handlers. The value survives only if writeString itself
        // has put it on disk.
        _exit(ok ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    String out;
    EXPECT_TRUE(registry.readString(kRegCurrentUser, valuePath(u"Software\\Keep\\Name"), out));
    EXPECT_EQ(out.compare(String(u"kept")), 0);
    struct stat info;
    ASSERT_EQ(stat(storeFile(kRegCurrentUser).c_str(), &info), 0);
    // The mask drops the file type bits; what remains says that the owner alone may read and write
    // the store.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(FRegistryTest, killInTheMiddleOfASaveKeepsThePreviousStore) {
    FNPath value = valuePath(u"Software\\Keep\\Name");
    ASSERT_TRUE(registry.writeString(kRegCurrentUser, value, u"before"));
    std::string before = registryReadAll(storeFile(kRegCurrentUser));

    // Through the pipe the child reports that it is in the middle of saving, so the parent kills
    // it at a known point and needs no timing.
    int pipeFds[2];
    ASSERT_EQ(pipe(pipeFds), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The hook is a lambda without captures, so the descriptor has to be static to be visible
        // inside it.
        static int signalFd;
        signalFd = pipeFds[1];
        // After sending its byte the hook pauses, holding the save open until the signal arrives.
        FRegistry::setSaveInterruptHook([] {
            char c = 'x';
            if (write(signalFd, &c, 1) != 1) _exit(2);
            pause();
        });
        // The new text is far larger than the old one, so a partly overwritten store could not
        // pass for the previous file.
        std::u16string big(20000, u'z');
        FRegistry::instance().writeString(kRegCurrentUser, valuePath(u"Software\\Keep\\Name"), big.c_str());
        // Reached only if the save ran through without being held; the check for death by signal
        // would then fail.
        _exit(3);
    }
    // The parent must close its own write end. Otherwise read would wait forever if the child
    // ended without sending a byte, instead of returning 0.
    close(pipeFds[1]);
    char c = 0;
    ASSERT_EQ(read(pipeFds[0], &c, 1), 1);
    close(pipeFds[0]);
    kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));

    // The old file is untouched byte for byte, so the new contents cannot have been written in
    // place.
    EXPECT_EQ(registryReadAll(storeFile(kRegCurrentUser)), before);
    String out;
    EXPECT_TRUE(registry.readString(kRegCurrentUser, value, out));
    EXPECT_EQ(out.compare(String(u"before")), 0);
    // The store stays usable: the next save replaces it (the dead child's temporary file is left).
    EXPECT_TRUE(registry.writeString(kRegCurrentUser, value, u"after"));
    EXPECT_TRUE(registry.readString(kRegCurrentUser, value, out));
    EXPECT_EQ(out.compare(String(u"after")), 0);
}

TEST_F(FRegistryTest, brokenStoreReadsEmptyAndIsMovedAsideOnTheNextChange) {
    ASSERT_TRUE(registry.writeString(kRegCurrentUser, valuePath(u"Software\\A\\B"), u"x"));
    std::string file = storeFile(kRegCurrentUser);
    std::string text = registryReadAll(file);
    // The damages are a file cut short by four bytes, foreign text, a V line with no K line before
    // it, and a value with an odd hex digit.
    const std::string cuts[] = {text.substr(0, text.size() - 4), "garbage\n",
                                "TolvaneRegistry 1\nV - 1 00\nEND\n",
                                "TolvaneRegistry 1\nK A\nV x 1 0\nEND\n"};
    for (const std::string& broken : cuts) {
        // The file changes behind the registry's back, so the next read has to notice what is on
        // disk. The stream is a temporary and is closed at the end of this statement, before that
        // read.
        std::ofstream(file, std::ios::binary | std::ios::trunc) << broken;
        String out;
        EXPECT_FALSE(registry.readString(kRegCurrentUser, valuePath(u"Software\\A\\B"), out));
        EXPECT_TRUE(registry.writeInt(kRegCurrentUser, valuePath(u"Software\\A\\C"), 5));
        // The damaged text is kept unchanged beside the store. Each round replaces the file set
        // aside by the round before.
        EXPECT_EQ(registryReadAll(file + ".broken"), broken);
        int32 v = 0;
        EXPECT_TRUE(registry.readInt(kRegCurrentUser, valuePath(u"Software\\A\\C"), v));
    }
}

TEST_F(FRegistryTest, namesWithBlanksAndMarkersRoundTrip) {
    // Each name also serves as its own text, and all are written before the first is read, so a
    // mix-up between two names would show as a wrong text.
    const char16* names[] = {u"with blank", u"-", u"100%", u"tab\there", u"Ünïcode"};
    for (const char16* name : names) {
        String text(u"Software\\Odd Key\\");
        text.append(name);
        ASSERT_TRUE(registry.writeString(kRegCurrentUser, valuePath(text.text16()), name));
    }
    for (const char16* name : names) {
        String text(u"Software\\Odd Key\\");
        text.append(name);
        String out;
        EXPECT_TRUE(registry.readString(kRegCurrentUser, valuePath(text.text16()), out));
        EXPECT_EQ(out.compare(String(name)), 0);
    }
}

TEST_F(FRegistryTest, backupKeepsAndRestoresThePreviousText) {
    FRegistryBackup backup(u"App.bak");
    FNPath value = valuePath(u"Software\\Tolvane\\Shared Components\\Path");
    FNPath* backupPath = backup.makeBackupPath(value);
    // The backup's name is the prefix, a dot and the value's own name, so backups of several
    // values in one key do not collide.
    EXPECT_EQ(backupPath->getName().compare(String(u"App.bak.Path")), 0);
    String out;

    // A missing value is remembered as the marker; restoring removes both values.
    EXPECT_TRUE(backup.backupAndWrite(kRegCurrentUser, value, u"new"));
    EXPECT_TRUE(registry.readString(kRegCurrentUser, *backupPath, out));
    EXPECT_EQ(out.compare(String(u"~~~")), 0);
    EXPECT_TRUE(backup.restore(kRegCurrentUser, value));
    EXPECT_FALSE(registry.readString(kRegCurrentUser, value, out));
    EXPECT_FALSE(registry.readString(kRegCurrentUser, *backupPath, out));

    // The same text again writes nothing and leaves no backup.
    ASSERT_TRUE(registry.writeString(kRegCurrentUser, value, u"old"));
    // Without this check for equal text, a repeated call would replace the backup with the already
    // changed text and lose the first one.
    EXPECT_TRUE(backup.backupAndWrite(kRegCurrentUser, value, u"old"));
    EXPECT_FALSE(registry.readString(kRegCurrentUser, *backupPath, out));

    EXPECT_TRUE(backup.backupAndWrite(kRegCurrentUser, value, u"newer"));
    EXPECT_TRUE(backup.restore(kRegCurrentUser, value));
    EXPECT_TRUE(registry.readString(kRegCurrentUser, value, out));
    EXPECT_EQ(out.compare(String(u"old")), 0);
    // The restore before this one has used up the backup, so a second attempt finds none and
    // reports false.
    EXPECT_FALSE(backup.restore(kRegCurrentUser, value));
    // makeBackupPath returns a path that the caller has to release.
    backupPath->release();

    FNPath folder = keyPath(u"Software\\Tolvane");
    backupPath = backup.makeBackupPath(folder);
    // A folder path means the default value, which has no name; its backup is therefore an
    // ordinary value named by the prefix alone.
    EXPECT_TRUE(backupPath->isFile());
    EXPECT_EQ(backupPath->getName().compare(String(u"App.bak")), 0);
    backupPath->release();
}

TEST_F(FRegistryTest, aBackedUpValueOfAnotherTypeComesBackWithItsTypeAndBytes) {
    // The lengths are given because the bytes contain zeros, at which a plain literal would end.
    // Text is UTF-16, low byte first: the expandable text is %, H, % and a terminator, 4 units or
    // 8 bytes; the list is a, 0, b, 0, 0, or 10 bytes.
    const struct {
        const char* what;
        int32 type;
        std::string bytes;
    } cases[] = {
        {"dword", kRegDword, std::string("\x07\x00\x00\x00", 4)},
        {"qword", kRegQword, std::string("\x01\x02\x03\x04\x05\x06\x07\x08", 8)},
        {"binary", kRegBinary, std::string("\x00\xff\x10", 3)},
        {"empty binary", kRegBinary, std::string()},
        {"expandable text", kRegExpandSz, std::string("%\0H\0%\0\0\0", 8)},
        {"text list", kRegMultiSz, std::string("a\0\0\0b\0\0\0\0\0", 10)},
    };
    FRegistryBackup backup(u"App.bak");
    FNPath value = valuePath(u"Software\\Tolvane\\Typed\\Value");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(registry.writeValue(kRegCurrentUser, value, c.bytes.data(), int32(c.bytes.size()), c.type),
                  int32(c.bytes.size()));
        EXPECT_TRUE(backup.backupAndWrite(kRegCurrentUser, value, u"new"));
        String out;
        EXPECT_TRUE(registry.readString(kRegCurrentUser, value, out));
        EXPECT_EQ(out.compare(String(u"new")), 0);

        EXPECT_TRUE(backup.restore(kRegCurrentUser, value));
        // For the empty binary the byte counts below are 0 whether or not the value exists; the
        // type is what proves that it came back.
        EXPECT_EQ(registry.getValueType(kRegCurrentUser, value), c.type) << "the value was not put back";
        char stored[16] = {};
        EXPECT_EQ(registry.readValue(kRegCurrentUser, value, stored, sizeof(stored), c.type),
                  int32(c.bytes.size()));
        EXPECT_EQ(std::string(stored, c.bytes.size()), c.bytes);
        FNPath* backupPath = backup.makeBackupPath(value);
        // Type -1 means that there is no such value, so restoring has removed the backup.
        EXPECT_EQ(registry.getValueType(kRegCurrentUser, *backupPath), -1) << "the backup stayed";
        backupPath->release();
        EXPECT_FALSE(backup.restore(kRegCurrentUser, value));
        // Each case must start without the value, or the previous type would still be there.
        registry.deleteValue(kRegCurrentUser, value);
    }
}

TEST_F(FRegistryTest, entriesApplyThroughABackupAndAreMadeByName) {
    FUnknown* made = ClassFactory::instance()->createInstance("FRegistryEntry");
    ASSERT_NE(made, nullptr);
    made->release();
    FUnknown* madeBackup = ClassFactory::instance()->createInstance("FRegistryBackup");
    ASSERT_NE(madeBackup, nullptr);
    madeBackup->release();

    // The folder kind makes this entry describe the default value of the Browser key.
    FRegistryEntry entry(kRegCurrentUser, new FNPath(u"Software\\Tolvane\\Browser", FPath::kFolder),
                         u"open %1");
    FRegistryBackup backup;
    // A backup made without a prefix chooses its own name, which ends in ".bak".
    EXPECT_TRUE(backup.getName().endsWith(String(u".bak")));
    EXPECT_FALSE(entry.isApplied());
    // Nothing has been applied yet, so restore refuses, here even without a backup object.
    EXPECT_FALSE(entry.restore(nullptr));
    EXPECT_TRUE(entry.apply(&backup));
    EXPECT_TRUE(entry.isApplied());
    CmObject* copy = entry.clone();
    // The clone carries the applied state along and does not start as a fresh entry.
    EXPECT_TRUE(static_cast<FRegistryEntry*>(copy)->isApplied());
    copy->release();
    EXPECT_TRUE(entry.restore(&backup));
    EXPECT_FALSE(entry.isApplied());
}

TEST_F(FRegistryTest, storeIsOneWellFormedXmlFilePerRoot) {
    // These names hold characters that XML must escape in an attribute: quote, ampersand,
    // less-than and tab. A raw tab would come back as a blank after attribute normalization.
    const char16* names[] = {u"with blank", u"quote \" amp & lt <", u"tab\there",
                             u"\u00dcn\u00efcode \u20ac"};
    for (const char16* name : names) {
        String text(u"Software\\Odd & Key\\");
        text.append(name);
        ASSERT_TRUE(registry.writeString(kRegCurrentUser, valuePath(text.text16()), name));
    }
    std::vector<uint8> big(5000);
    // The product is cut to a byte, so i = 37 gives 259 - 256 = 3. As 7 is odd, the pattern passes
    // through all 256 byte values.
    for (size_t i = 0; i < big.size(); i++) big[i] = uint8(i * 7);
    ASSERT_EQ(
        registry.writeBinary(kRegCurrentUser, valuePath(u"Software\\Big"), big.data(), int32(big.size())),
        int32(big.size()));
    // A value under the other root brings a second file into being, which is checked separately
    // below.
    ASSERT_TRUE(registry.writeInt(kRegLocalMachine, valuePath(u"Software\\Other\\Number"), 3));

    std::string file = storeFile(kRegCurrentUser);
    // "CurrentUser.xml" is 15 characters long.
    EXPECT_EQ(file.substr(file.size() - 15), "CurrentUser.xml");
    std::string text = registryReadAll(file);
    // rfind with position 0 can match only at the very start, which makes this a prefix test.
    EXPECT_EQ(text.rfind("<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<Registry version=\"1\">\r\n", 0),
              0u);
    EXPECT_NE(text.find("<key name=\"Odd &amp; Key\">"), std::string::npos);
    // An outside parser judges the file, so an error shared by the registry's own writer and
    // reader would not go unnoticed.
    EXPECT_TRUE(passesXmllint(text));
    EXPECT_TRUE(passesXmllint(registryReadAll(storeFile(kRegLocalMachine))));

    std::vector<uint8> back(big.size());
    EXPECT_EQ(
        registry.readBinary(kRegCurrentUser, valuePath(u"Software\\Big"), back.data(), int32(back.size())),
        int32(big.size()));
    EXPECT_EQ(back, big);
    for (const char16* name : names) {
        // The key is looked up in another case, so ignoring case must also work with the escaped
        // ampersand.
        String path(u"SOFTWARE\\odd & key\\");
        path.append(name);
        String out;
        EXPECT_TRUE(registry.readString(kRegCurrentUser, valuePath(path.text16()), out));
        EXPECT_EQ(out.compare(String(name)), 0);
    }
}

TEST_F(FRegistryTest, storeOfTheEarlierLineFormIsReadOnceAndRewrittenAsXml) {
    std::string file = storeFile(kRegCurrentUser);
    // Takes off the four characters ".xml" to put the older extension on the same base name.
    std::string legacy = file.substr(0, file.size() - 4) + FRegistry::kLegacyExtension;
    // Nothing has been written yet, so the test makes the store folder itself, parent first.
    temp.makeFolder("config");
    temp.makeFolder("config/Tolvane");
    // "Name" = u"old" as REG_SZ with its terminator.
    std::ofstream(legacy, std::ios::binary)
        << "TolvaneRegistry 1\nK Software\\Keep\nV Name 1 6F006C0064000000\nEND\n";
    String out;
    ASSERT_TRUE(registry.readString(kRegCurrentUser, valuePath(u"Software\\Keep\\Name"), out));
    // The hex digits are UTF-16 with the low byte first: 6F00 is o, 6C00 l, 6400 d, and 0000 the
    // terminator.
    EXPECT_EQ(out.compare(String(u"old")), 0);
    // This change saves the whole store as XML, the old value included, and the line file
    // disappears. The second read of "Name" therefore comes from the new form.
    ASSERT_TRUE(registry.writeInt(kRegCurrentUser, valuePath(u"Software\\Keep\\Count"), 2));
    EXPECT_FALSE(temp.exists("config/Tolvane/CurrentUser.registry"));
    EXPECT_TRUE(passesXmllint(registryReadAll(file)));
    ASSERT_TRUE(registry.readString(kRegCurrentUser, valuePath(u"Software\\Keep\\Name"), out));
    EXPECT_EQ(out.compare(String(u"old")), 0);
}

TEST_F(FRegistryTest, brokenXmlStoresReadEmpty) {
    ASSERT_TRUE(registry.writeString(kRegCurrentUser, valuePath(u"Software\\A\\B"), u"x"));
    std::string file = storeFile(kRegCurrentUser);
    // In order: a file cut off inside a key, a value outside a key, an odd number of hex digits, a
    // type that is no number, an unknown element inside a key, and a wrong root element. The last
    // five are well-formed XML, so the registry has to check the structure as well as the syntax.
    const std::string cases[] = {
        "<?xml version=\"1.0\"?>\r\n<Registry>\r\n<key name=\"A\">\r\n",
        "<?xml version=\"1.0\"?>\r\n<Registry><value name=\"top\" type=\"1\">00</value></Registry>\r\n",
        "<?xml version=\"1.0\"?>\r\n<Registry><key name=\"A\"><value name=\"v\" "
        "type=\"1\">0</value></key></Registry>",
        "<?xml version=\"1.0\"?>\r\n<Registry><key name=\"A\"><value name=\"v\" "
        "type=\"x\"/></key></Registry>",
        "<?xml version=\"1.0\"?>\r\n<Registry><key name=\"A\"><other/></key></Registry>",
        "<?xml version=\"1.0\"?>\r\n<Other/>",
    };
    for (const std::string& broken : cases) {
        std::ofstream(file, std::ios::binary | std::ios::trunc) << broken;
        String out;
        EXPECT_FALSE(registry.readString(kRegCurrentUser, valuePath(u"Software\\A\\B"), out)) << broken;
        EXPECT_TRUE(registry.writeInt(kRegCurrentUser, valuePath(u"Software\\A\\C"), 5));
        // The write starts a new store, but the rejected text is kept in full next to it.
        EXPECT_EQ(registryReadAll(file + ".broken"), broken);
    }
}

TEST_F(FRegistryTest, nameTooLongForTheStoreIsRefusedAndTheStoreKept) {
    ASSERT_TRUE(registry.writeInt(kRegCurrentUser, valuePath(u"Software\\Keep\\Count"), 1));
    std::string before = registryReadAll(storeFile(kRegCurrentUser));
    // 3000 characters is more than the store accepts for one name. The write must fail as a whole,
    // leaving the file identical to the byte.
    std::u16string name(3000, u'n');
    String path(u"Software\\Keep\\");
    path.append(name.c_str());
    EXPECT_FALSE(registry.writeInt(kRegCurrentUser, valuePath(path.text16()), 2));
    EXPECT_EQ(registryReadAll(storeFile(kRegCurrentUser)), before);
    int32 value = 0;
    // The refused write must not disturb later reads either; the neighbouring value is still
    // found.
    EXPECT_TRUE(registry.readInt(kRegCurrentUser, valuePath(u"Software\\Keep\\Count"), value));
    EXPECT_EQ(value, 1);
}

} // namespace
