/*
 * Saves files with replaceWithBytes in a temporary folder and checks both names involved, the
 * target and the temporary made from its name plus a suffix. A good save leaves the new bytes
 * under the target and nothing under the temporary's name; a failed one leaves the target as the
 * last good save left it. The later steps of each test therefore build on the file written by the
 * earlier ones.
 */
#include "sequencer/foundation/files/fdurablefile.h"

#include "tests/support/tempfolder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

TEST(DurableReplace, writesANewFileOrReplacesTheOldOneWholeAndLeavesNoTemporary) {
    TempFolder folder("durable");
    ASSERT_TRUE(folder.ok());
    const std::string target = folder.nativeOf("list.xml");
    ASSERT_TRUE(fdurable::replaceWithBytes(target, "first", 0600));
    EXPECT_EQ(folder.readFile("list.xml"), "first");
    struct stat info {};
    ASSERT_EQ(::stat(target.c_str(), &info), 0);
    // The mask 0077 covers the group and other bits. 0600 has none of them and a umask can only
    // clear bits, so the result is 0 under any umask.
    EXPECT_EQ(info.st_mode & 0077, 0u) << "made with the mode asked for";

    // A half-written temporary from a killed save is thrown away, not appended to.
    folder.writeFile(std::string("list.xml") + fdurable::kSavingSuffix, "half-written");
    ASSERT_TRUE(fdurable::replaceWithBytes(target, "second", 0644));
    EXPECT_EQ(folder.readFile("list.xml"), "second");
    EXPECT_FALSE(folder.exists(std::string("list.xml") + fdurable::kSavingSuffix));

    // The suffix names the temporary.
    ASSERT_TRUE(fdurable::replaceWithBytes(target, "", 0644, ".new"));
    EXPECT_EQ(folder.sizeOf("list.xml"), 0);
    EXPECT_FALSE(folder.exists("list.xml.new"));
}

TEST(DurableReplace, neverWritesThroughAPlantedLinkAndAFailureKeepsTheOldFile) {
    TempFolder folder("durable");
    ASSERT_TRUE(folder.ok());
    folder.writeFile("victim", "keep");
    const std::string target = folder.nativeOf("list.xml");
    // The link occupies the temporary's name, so a save that simply opened that name for writing
    // would follow it and overwrite victim.
    ASSERT_EQ(::symlink(folder.nativeOf("victim").c_str(), (target + fdurable::kSavingSuffix).c_str()), 0);
    ASSERT_TRUE(fdurable::replaceWithBytes(target, "new", 0644));
    EXPECT_EQ(folder.readFile("victim"), "keep") << "the link is removed, its target untouched";
    EXPECT_EQ(folder.readFile("list.xml"), "new");

    // A temporary that cannot be made fails the save and keeps the old file.
    folder.makeFolder(std::string("list.xml") + fdurable::kSavingSuffix);
    EXPECT_FALSE(fdurable::replaceWithBytes(target, "lost", 0644));
    EXPECT_EQ(folder.readFile("list.xml"), "new");
    EXPECT_FALSE(fdurable::replaceWithBytes(folder.nativeOf("missing/list.xml"), "x", 0644));
    EXPECT_FALSE(fdurable::replaceWithBytes("", "x", 0644));
    EXPECT_FALSE(folder.exists("missing"));
}
