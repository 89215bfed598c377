/*
 * Lists real folders through the native iterator, the recursive walker and the volume queries. An
 * iterator refills a single entry object on each call to next, so the tests copy names and sizes
 * out before moving on. The fixture's folder mixes plain files, dot names, shortcut names and a
 * symbolic link back to the folder itself, which lets one tree check order, kinds, visibility and
 * the limits of descent. The volume test runs on whatever the machine has mounted and so asserts
 * only what holds on any of them.
 */
#include "sequencer/foundation/files/fnfileiterator.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/foundation/containers/cmlinkedlist.h"
#include "sequencer/foundation/files/fnfilesystem.h"
#include "tests/support/tempfolder.h"
#include "tests/support/text.h"

#include <gtest/gtest.h>

#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Holds copies of an entry's values, because the entry itself is overwritten by the next step of
// the iterator.
struct Listed {
    std::string name;
    int16 kind;
    bool visible;
};

std::vector<Listed> listAll(FPath* folder) {
    std::vector<Listed> out;
    FFileIterator* iterator = nativeFileSystem().newIterator(folder, 0);
    while (FPath* entry = iterator->next())
        out.push_back({utf8(entry->getName()), entry->getKind(), entry->isVisible()});
    // newIterator hands the iterator to the caller, who has to delete it.
    delete iterator;
    return out;
}

// Audio holds nine direct entries, and Sub and .cache hold one file each. Data.lnk is a folder and
// take.LNK a file, so the shortcut rule is tried on both and in both letter cases.
class FileTree : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(temp.ok());
        temp.makeFolder("Audio");
        temp.writeFile("Audio/b.wav", "bb");
        temp.writeFile("Audio/a.wav", "a");
        temp.writeFile("Audio/notes.txt", "n");
        temp.writeFile("Audio/take.LNK", "l");
        temp.writeFile("Audio/.hidden.wav", "h");
        temp.makeFolder("Audio/Data.lnk");
        temp.makeFolder("Audio/Sub");
        temp.writeFile("Audio/Sub/deep.wav", "d");
        temp.makeFolder("Audio/.cache");
        temp.writeFile("Audio/.cache/c.wav", "c");
        // The link leads back to its own parent folder. A walker that followed it would visit
        // Audio again inside itself without end.
        symlink(temp.nativeOf("Audio").c_str(), temp.nativeOf("Audio/loop").c_str());
    }
    TempFolder temp;
};

TEST_F(FileTree, listsEntriesInNameOrderWithKindsAndFlags) {
    FNPath folder = temp.path("Audio", FPath::kFolder);
    std::vector<Listed> entries = listAll(&folder);
    std::vector<std::string> names;
    for (const Listed& e : entries) names.push_back(e.name);
    // The order is by character code, not by dictionary: '.' sorts before 'D' and 'S', and those
    // before the lower-case letters. The entries "." and ".." are not reported.
    EXPECT_EQ(names, (std::vector<std::string>{".cache", ".hidden.wav", "Data.lnk", "Sub", "a.wav", "b.wav",
                                               "loop", "notes.txt", "take.LNK"}));
    for (const Listed& e : entries) {
        int16 expected = FPath::kFile;
        if (e.name == "Sub" || e.name == ".cache") expected = FPath::kFolder;
        // The ending .lnk in any case makes an entry a link, even when it is a folder as Data.lnk
        // is. This line runs after the folder rule, so a link name has the last word.
        if (e.name == "take.LNK" || e.name == "Data.lnk" || e.name == "loop") expected = FPath::kLink;
        EXPECT_EQ(e.kind, expected) << e.name;
        EXPECT_EQ(e.visible, e.name[0] != '.') << e.name;
    }
}

TEST_F(FileTree, entriesCarrySizeFolderAndFileType) {
    FNPath folder = temp.path("Audio", FPath::kFolder);
    FNFileIterator iterator(&folder, 0, false);
    // The entry is refilled by every call: keep a copy.
    FNPath kept;
    bool found = false;
    while (FPath* entry = iterator.next())
        if (entry->getName() == u"b.wav") {
            kept = *castToFNPath(entry);
            // The size is carried over by hand, so the check below does not rest on what the
            // assignment copies.
            kept.setCachedSize(castToFNPath(entry)->getCachedSize());
            found = true;
        }
    ASSERT_TRUE(found);
    FNPath* native = &kept;
    // b.wav was written with the two bytes "bb".
    EXPECT_EQ(native->getCachedSize(), 2);
    std::string text;
    ASSERT_TRUE(FNFileSystem::toNativePath(native, text));
    EXPECT_EQ(text, temp.nativeOf("Audio/b.wav"));
    EXPECT_EQ(utf8(native->peekFileType().getExtension()), "wav");
}

TEST_F(FileTree, listsAPatternAndRestartsOnReset) {
    FNPath pattern = temp.path("Audio/*.wav");
    FNFileIterator iterator(&pattern, 0, true);
    std::vector<std::string> names;
    while (FPath* entry = iterator.next()) names.push_back(utf8(entry->getName()));
    // The star also matches a leading dot, unlike in a shell, so .hidden.wav is listed.
    // Sub/deep.wav is not, because a pattern covers just the one folder.
    EXPECT_EQ(names, (std::vector<std::string>{".hidden.wav", "a.wav", "b.wav"}));
    iterator.reset();
    // After a reset, current gives the first entry without a call to next.
    ASSERT_NE(iterator.current(), nullptr);
    std::string native;
    FNFileSystem::toNativePath(iterator.current(), native);
    EXPECT_EQ(native, temp.nativeOf("Audio/.hidden.wav"));

    FNPath missing = temp.path("nothing-here", FPath::kFolder);
    FNFileIterator empty(&missing, 0, true);
    // A folder that does not exist behaves like an empty one: the iterator is made and is at its
    // end at once.
    EXPECT_EQ(empty.next(), nullptr);
}

TEST_F(FileTree, walkerDescendsDepthFirstIntoVisibleFoldersOnly) {
    FNPath root = temp.path("Audio", FPath::kFolder);
    // The walker lists a folder's own entries first and then goes into its subfolders, which is
    // why Sub appears among its siblings while Sub\deep.wav comes last. It stays out of .cache
    // because that is hidden, and out of Data.lnk and loop because they are links.
    DiskWalker walker(&root);
    std::vector<std::string> seen;
    while (FPath* entry = walker.next()) {
        String full;
        entry->getFullPath(full);
        std::string text = utf8(full);
        // Cuts off the temporary folder's own path, which differs from run to run. The search
        // takes the first "Audio" in the text.
        seen.push_back(text.substr(text.find("Audio")));
    }
    EXPECT_EQ(seen,
              (std::vector<std::string>{"Audio\\.cache", "Audio\\.hidden.wav", "Audio\\Data.lnk",
                                        "Audio\\Sub", "Audio\\a.wav", "Audio\\b.wav", "Audio\\loop",
                                        "Audio\\notes.txt", "Audio\\take.LNK", "Audio\\Sub\\deep.wav"}));
    walker.reset();
    int32 again = 0;
    while (walker.next()) ++again;
    // Nine entries of Audio plus deep.wav make ten, and a second walk after reset must find them
    // again.
    EXPECT_EQ(again, 10);
}

std::vector<std::string> namesFrom(FFileIterator& iterator) {
    std::vector<std::string> names;
    while (FPath* entry = iterator.next()) names.push_back(utf8(entry->getName()));
    return names;
}

TEST_F(FileTree, theClassFactoryMakesAnIteratorByIdThatListsTheFolderItIsOpenedOn) {
    FUnknown* made = ClassFactory::instance()->createInstance(FNFileIterator::classId);
    ASSERT_NE(made, nullptr);
    CmObject* object = castToCmObject(made);
    ASSERT_NE(object, nullptr);
    ASSERT_TRUE(object->isA("FNFileIterator"));
    auto* iterator = static_cast<FNFileIterator*>(object);
    // The factory passes no folder, so a fresh iterator must cope with having none until open is
    // called.
    EXPECT_EQ(iterator->next(), nullptr) << "an iterator on no folder is at its end";

    temp.makeFolder("Fonts");
    temp.writeFile("Fonts/A.TTF", "a");
    temp.writeFile("Fonts/b.otf", "b");
    auto* fonts = new FNPath(temp.path("Fonts", FPath::kFolder));
    auto* audio = new FNPath(temp.path("Audio/Sub", FPath::kFolder));
    // An FPath but not an FNPath, so open has to turn it down.
    FPath notNative;

    struct Step {
        FPath* folder;
        bool opened;
        std::vector<std::string> names;
    };
    // The steps switch between folders, then to a refused path and to null, and return to the
    // first folder. This shows that a failed open leaves no old entries behind and does not spoil
    // the iterator for later use.
    const Step steps[] = {
        {fonts, true, {"A.TTF", "b.otf"}}, {audio, true, {"deep.wav"}},
        {&notNative, false, {}},           {nullptr, false, {}},
        {fonts, true, {"A.TTF", "b.otf"}},
    };
    for (const Step& step : steps) {
        EXPECT_EQ(iterator->open(step.folder), step.opened);
        // The folder given is remembered even when open returned false, as the refused path and
        // the null step show.
        EXPECT_EQ(iterator->getFolder(), step.folder);
        EXPECT_EQ(namesFrom(*iterator), step.names);
        iterator->reset();
        EXPECT_EQ(namesFrom(*iterator), step.names) << "reset starts the opened folder again";
    }
    // One reference is the test's and one the iterator's. Audio is back to 1 because opening
    // another folder released it.
    EXPECT_EQ(fonts->getRefCount(), 2) << "the iterator holds the folder it lists";
    EXPECT_EQ(audio->getRefCount(), 1) << "and lets go of the one it listed before";
    // Deletes the iterator, which gives back its reference to fonts and leaves the test's own.
    made->release();
    EXPECT_EQ(fonts->getRefCount(), 1);
    fonts->release();
    audio->release();
}

TEST(FNVolumes, listsTheRootVolumeAndMeasuresIt) {
    CmLinkedList volumes;
    // The list owns the volume paths put into it, so they go away with the list and are not
    // released here.
    volumes.setOwnership(CmContainer::kOwning);
    ASSERT_TRUE(nativeFileSystem().listVolumes(volumes, kAllVolumes));
    bool sawRoot = false;
    for (int32 i = 0; i < volumes.count(); ++i) {
        FNPath* volume = castToFNPath(volumes.at(i));
        ASSERT_NE(volume, nullptr);
        EXPECT_TRUE(volume->isFolder());
        String full;
        volume->getFullPath(full);
        // In the program's notation the root folder "/" is a single backslash.
        if (full == u"\\") sawRoot = true;
    }
    EXPECT_TRUE(sawRoot);

    CmLinkedList system;
    system.setOwnership(CmContainer::kOwning);
    // Asking for unknown volumes gives those whose kind is 0. There may be none, and the loop then
    // checks nothing.
    nativeFileSystem().listVolumes(system, kListUnknownVolumes);
    for (int32 i = 0; i < system.count(); ++i)
        EXPECT_EQ(nativeFileSystem().getVolumeKind(castToFNPath(system.at(i))), 0);

    TempFolder temp;
    ASSERT_TRUE(temp.ok());
    temp.writeFile("x", "x");
    // The volume queries take any path and answer for the volume that holds it, so a plain file
    // will do.
    FNPath file = temp.path("x");
    int32 kind = nativeFileSystem().getVolumeKind(&file);
    EXPECT_NE(kind & kAllVolumes, 0);
    EXPECT_NE(nativeFileSystem().getVolumeKindText(kVolumeHardDisk), nullptr);
    // Not every kind has a text: the result can be null and a caller has to test it.
    EXPECT_EQ(nativeFileSystem().getVolumeKindText(kVolumeRamDisk), nullptr);
    uint64 freeBytes = 0, totalBytes = 0;
    EXPECT_TRUE(nativeFileSystem().getFreeSpace(&file, &freeBytes, &totalBytes));
    EXPECT_GT(totalBytes, 0u);
    EXPECT_LE(freeBytes, totalBytes);
    EXPECT_TRUE(nativeFileSystem().isWritable(&file));
    FNPath* root = nativeFileSystem().getRoot(&file);
    ASSERT_NE(root, nullptr);
    EXPECT_TRUE(file.isInside(*root) || root->isRoot());
    // getRoot returns a new reference that the caller releases.
    root->release();
    String name;
    // The name depends on the machine, so the call is made but its text is not compared.
    nativeFileSystem().getVolumeName(&file, name);
    // On Linux /proc is a view of the kernel and no storage, so its volume has no kind.
    FNPath proc(u"\\proc\\self", FPath::kFolder);
    EXPECT_EQ(nativeFileSystem().getVolumeKind(&proc), 0);
}

} // namespace
