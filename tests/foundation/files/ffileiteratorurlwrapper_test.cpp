// The iterator of archive folders: every entry comes out as one path object of the wrapper,
// refilled with the archive path, the entry's kind and a file type from the name alone.
#include "sequencer/foundation/files/farchivemanager.h"

#include "sequencer/foundation/files/ffiletype.h"
#include "sequencer/foundation/files/fnpath.h"
#include "sequencer/foundation/files/fvirtualfilesystem.h"
#include "tests/support/tempfolder.h"
#include "tests/support/text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class UrlWrapperTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(temp.ok());
        temp.makeFolder("Drums");
        temp.writeFile("Drums/Kick.wav", "k");
        temp.makeFolder("Drums/Loops");
        temp.writeFile("Drums/Snare.wav", "s");
        FNPath root = temp.folder();
        auto* folderSystem = new FVFileSystem(&root, true);
        ASSERT_TRUE(manager.mount(folderSystem, u"pluxsound", u"a1b2"));
        folderSystem->release();
    }

    TempFolder temp;
    FArchiveManager manager;
};

TEST_F(UrlWrapperTest, everyEntryIsTheSamePathObjectRefilledWithKindAndType) {
    FPath folder(u"pluxsound:\\\\a1b2\\Drums\\", FPath::kFolder);
    FFileIterator* iterator = manager.newIterator(&folder);
    ASSERT_NE(iterator, nullptr);
    ASSERT_TRUE(iterator->isA("FFileIteratorUrlWrapper"));

    struct Expected {
        std::string text;
        int16 kind;
        std::string extension; // of the file type; empty for none
    };
    const Expected expected[] = {
        {"pluxsound:\\\\A1B2\\Drums\\Kick.wav", FPath::kFile, "wav"},
        {"pluxsound:\\\\A1B2\\Drums\\Loops", FPath::kFolder, ""},
        {"pluxsound:\\\\A1B2\\Drums\\Snare.wav", FPath::kFile, "wav"},
    };
    FPath* first = nullptr;
    for (const Expected& e : expected) {
        FPath* entry = iterator->next();
        ASSERT_NE(entry, nullptr) << e.text;
        if (!first) first = entry;
        EXPECT_EQ(entry, first) << "one path object, reused for every entry";
        String text;
        entry->getFullPath(text);
        EXPECT_EQ(utf8(text), e.text);
        EXPECT_EQ(entry->getKind(), e.kind) << e.text;
        // The type comes from the name alone: a folder after a file keeps none of the file's.
        const FFileType& type = entry->peekFileType();
        EXPECT_EQ(utf8(type.getExtension()), e.extension) << e.text;
        EXPECT_EQ(type.isSet(), !e.extension.empty()) << e.text;
    }
    EXPECT_EQ(iterator->next(), nullptr);
    iterator->release();
}

TEST_F(UrlWrapperTest, withoutAnInnerIteratorThereAreNoEntries) {
    FFileIteratorUrlWrapper lonely;
    EXPECT_EQ(lonely.current(), nullptr);
    EXPECT_EQ(lonely.next(), nullptr);

    FPath folder(u"\\Drums\\", FPath::kFolder);
    FFileIteratorUrlWrapper withoutEntry(&folder, nullptr);
    EXPECT_EQ(withoutEntry.next(), nullptr);
}

} // namespace
