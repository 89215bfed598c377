/*
 * Exercises binary keys on their own and then the stores that hold them under names. The key tests
 * check conversion from and to hex text, random generation and equality. The store tests fill a
 * store by hand, from a folder of key files or from registry values, and then look the keys up by
 * name. Two of them redirect static settings, the application folder names and the registry's
 * store folder, and pass null as their last step so that later tests don't inherit them.
 */
#include "sequencer/foundation/compression/fencryptionkey.h"
#include "sequencer/foundation/files/fnpath.h"
#include "sequencer/foundation/settings/fregistry.h"
#include "tests/support/diaglogcapture.h"
#include "tests/support/scopedenv.h"
#include "tests/support/tempfolder.h"
#include "tests/support/text.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

std::string hexOf(const FEncryptionKey& key) {
    String text;
    key.toHexText(text);
    return utf8(text);
}

TEST(FEncryptionKey, hexTextRoundTripsInEitherCase) {
    const uint8 bytes[] = {0x00, 0x0F, 0xA5, 0xFF, 0x10};
    FEncryptionKey key(bytes, 5);
    EXPECT_EQ(hexOf(key), "000fa5ff10");
    // The text is taken two characters at a time, and a digit left over makes a byte of its own:
    // "abc" splits into "ab" and "c" and gives ab 0c, not 0a bc. A pair without a readable number
    // still yields a zero byte, so "zz12" gives 00 12. In "-1+1 2" the pairs are "-1", "+1" and "
    // 2"; minus one cut down to a byte is ff.
    struct Case {
        const char8* text;
        int32 count;
        const char* expected;
    } cases[] = {
        {"000fa5ff10", -1, "000fa5ff10"},
        {"000FA5FF10", -1, "000fa5ff10"},
        {"abc", -1, "ab0c"},
        {"zz12", -1, "0012"},
        // Each pair is read as "%x" reads it: a sign belongs to the number.
        {"-1+1 2", -1, "ff0102"},
        {"-g", -1, "00"},
        {"", -1, ""},
    };
    for (const Case& c : cases) {
        FEncryptionKey parsed;
        parsed.fromHexText(c.text, c.count);
        EXPECT_EQ(hexOf(parsed), c.expected) << c.text;
    }
}

TEST(FEncryptionKey, randomKeysHaveTheAskedLength) {
    // The length is asked for in hex digits, two to a byte, and an odd number rounds up: 7 digits
    // need 4 bytes. Zero digits give 16 bytes, as 32 do, and not an empty key.
    struct Case {
        int32 digits;
        int32 bytes;
    } cases[] = {{0, 16}, {32, 16}, {40, 20}, {7, 4}};
    for (const Case& c : cases) {
        FEncryptionKey key;
        key.generateRandom(c.digits);
        EXPECT_EQ(key.getLength(), c.bytes) << c.digits;
    }
    FEncryptionKey a, b;
    a.generateRandom(32);
    b.generateRandom(32);
    // Two random 16-byte keys agree by chance once in 2^128 tries, so a match here means that the
    // generator repeats itself.
    EXPECT_FALSE(a.isEqual(&b));
}

TEST(FEncryptionKey, equalityComparesBytesOfKeysOnly) {
    FEncryptionKey a("secret", -1), b("secret", -1), c("other", -1);
    EXPECT_TRUE(a.isEqual(&b));
    EXPECT_FALSE(a.isEqual(&c));
    CmObject plain;
    EXPECT_FALSE(a.isEqual(&plain));
    auto* copy = static_cast<FEncryptionKey*>(a.clone());
    EXPECT_TRUE(copy->isEqual(&a));
    // The clone is a separate object whose reference belongs to the caller.
    copy->release();
}

TEST(KeyStore, replacesKeysOfTheSameName) {
    // An empty name makes the store fall back to "Keys".
    KeyStore store(u"");
    EXPECT_EQ(utf8(store.getName()), "Keys");
    store.addKey(String("a"), FEncryptionKey("one", -1));
    store.addKey(String("a"), FEncryptionKey("two", -1));
    // The count matters beside the lookup below, which would also pass if both keys were kept and
    // the newer one were found first.
    EXPECT_EQ(store.countKeys(), 1);
    FEncryptionKey expected("two", -1);
    ASSERT_NE(store.findKey(String("a")), nullptr);
    EXPECT_TRUE(store.findKey(String("a"))->isEqual(&expected));
    EXPECT_EQ(store.findKey(String("b")), nullptr);
}

TEST(KeyStore, keyFilesAreTheUsersAlone) {
    TempFolder temp;
    FNPath folder = temp.folder();
    FEncryptionKey key;
    key.generateRandom(32);
    ASSERT_TRUE(KeyStore::saveKeyFile(folder, String("archive"), key));
    struct stat info;
    ASSERT_EQ(stat(temp.nativeOf("archive.key").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    // Mode 0600 rules out permissions as the reason for this file's absence from the count; its
    // 5000 bytes set it apart.
    temp.writeFile("big.key", std::string(5000, 'x'));
    chmod(temp.nativeOf("big.key").c_str(), 0600);
    // The content doubles as a marker: the log is searched for "readable by" at the end. The mode
    // is set by chmod because the one a new file gets depends on the umask.
    temp.writeFile("shared.key", "readable by all");
    chmod(temp.nativeOf("shared.key").c_str(), 0644);
    temp.writeFile("group.key", "readable by the group");
    chmod(temp.nativeOf("group.key").c_str(), 0640);
    temp.writeFile("notakey.txt", "x");

    DiagLogCapture log;
    KeyStore store;
    // Of the five files in the folder only archive.key qualifies.
    EXPECT_EQ(store.loadFromFolder(folder), 1);
    ASSERT_NE(store.findKey(String("archive")), nullptr);
    EXPECT_TRUE(store.findKey(String("archive"))->isEqual(&key));
    // Each key file that others may read is refused with a line naming it, never its content.
    EXPECT_EQ(log.count("shared.key refused"), 1u);
    EXPECT_EQ(log.count("group.key refused"), 1u);
    EXPECT_FALSE(log.contains("readable by"));
}

TEST(KeyStore, userKeyFolderLiesBesideTheSettingsFiles) {
    TempFolder temp;
    ScopedEnv config("XDG_CONFIG_HOME", temp.native);
    FNPath::setApplicationFolderNames(u"TestMaker", u"TestApp");
    FNPath folder(FPath::kFolder);
    ASSERT_TRUE(KeyStore::getUserKeyFolder(folder, true));
    String text;
    folder.getFullPath(text);
    // The path text uses backslashes, and the application's folder carries a _64 suffix that was
    // not in the name passed in.
    EXPECT_NE(utf8(text).find("TestMaker\\TestApp_64\\Keys"), std::string::npos) << utf8(text);
    FNPath::setApplicationFolderNames(nullptr, nullptr);
}

} // namespace

TEST(KeyStore, loadsTheBinaryValuesOfItsRegistryKey) {
    TempFolder temp;
    ASSERT_TRUE(temp.ok());
    FRegistry::setStoreFolder(temp.native.c_str());
    FRegistry& registry = FRegistry::instance();
    const uint8 first[] = {1, 2, 3, 4};
    const uint8 second[] = {0xAA, 0xBB};
    // One byte above the limit, the smallest size that has to be skipped.
    std::string tooLong(KeyStore::kMaxKeySize + 1, 'x');
    ASSERT_GT(registry.writeBinary(kRegLocalMachine, FNPath(u"Software\\Tolvane\\Vault\\First", FPath::kFile),
                                   first, sizeof(first)),
              0);
    ASSERT_GT(registry.writeBinary(kRegLocalMachine,
                                   FNPath(u"Software\\Tolvane\\Vault\\Second", FPath::kFile), second,
                                   sizeof(second)),
              0);
    registry.writeBinary(kRegLocalMachine, FNPath(u"Software\\Tolvane\\Vault\\Large", FPath::kFile),
                         tooLong.data(), int32(tooLong.size()));
    registry.writeBinary(kRegLocalMachine, FNPath(u"Software\\Tolvane\\Other\\Elsewhere", FPath::kFile),
                         first, sizeof(first));

    // The store's name picks the registry key whose values are loaded, so the value under Other
    // stays out and the count is First and Second alone.
    KeyStore store(u"Vault");
    EXPECT_EQ(store.loadFromRegistry(), 2);
    FEncryptionKey* key = store.findKey(String(u"First"));
    ASSERT_NE(key, nullptr);
    FEncryptionKey expected(first, sizeof(first));
    EXPECT_TRUE(key->isEqual(&expected));
    ASSERT_NE(store.findKey(String(u"Second")), nullptr);
    EXPECT_EQ(store.findKey(String(u"Large")), nullptr);
    EXPECT_EQ(store.findKey(String(u"Elsewhere")), nullptr);

    KeyStore empty(u"Missing");
    EXPECT_EQ(empty.loadFromRegistry(), 0);
    FRegistry::setStoreFolder(nullptr);
}
