/*
 * Drives the free functions that save, load, look up and delete one object by name, all inside a
 * temporary folder. The name "Presets2" becomes the file "Presets2.bin" there, and a failed second
 * save must leave the first file's bytes in place. The folders object has to be installed before
 * the first call that takes a name.
 */
#include "tests/foundation/fixtures/archivenode.h"
#include "tests/support/tempfolder.h"

#include "sequencer/foundation/archives/cmbinaryarchive.h"
#include "sequencer/foundation/archives/fobjectfile.h"
#include "sequencer/foundation/files/fnfilesystem.h"
#include "sequencer/foundation/files/fnpath.h"

#include <gtest/gtest.h>

namespace {

// Every standard folder is the test's temporary folder.
class ObjectFileFolders : public IStandardFolders {
public:
    explicit ObjectFileFolders(const TempFolder& folder) : folder(folder) {
        FNPath::setStandardFolders(this);
    }
    ~ObjectFileFolders() override { FNPath::setStandardFolders(nullptr); }
    bool getStandardFolder(int32, String& out) override {
        out = FNFileSystem::fromNativePath(folder.native.c_str());
        return true;
    }
    // Borrowed, not owned: the TempFolder must be declared before this object so that it outlives
    // it.
    const TempFolder& folder;
};

} // namespace

TEST(ObjectFile, savesBesideAndKeepsOldFileWhenSaveFails) {
    TempFolder folder;
    ASSERT_TRUE(folder.ok());
    ObjectFileFolders folders(folder);
    ArchiveNode node(21);
    ASSERT_TRUE(saveObjectFile(u"Presets2", &node));
    EXPECT_TRUE(objectFileExists(u"Presets2"));
    std::string before = folder.readFile("Presets2.bin");
    EXPECT_EQ(before.size(), 8u);
    node.failSave = true;
    EXPECT_FALSE(saveObjectFile(u"Presets2", &node));
    EXPECT_EQ(folder.readFile("Presets2.bin"), before);
    EXPECT_FALSE(folder.exists("Presets2.bin.saving"));
    // A fresh node, so the value 21 can only come from the file.
    ArchiveNode back;
    ASSERT_TRUE(loadObjectFile(u"Presets2", &back));
    EXPECT_EQ(back.value, 21);
    EXPECT_TRUE(deleteObjectFile(u"Presets2"));
    EXPECT_FALSE(objectFileExists(u"Presets2"));
}
