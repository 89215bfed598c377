#include "sequencer/foundation/files/fvirtualfilesystem.h"

#include "sequencer/base/objects/sharedptr.h"
#include "sequencer/foundation/files/fresourcearchive.h"
#include "sequencer/foundation/streams/ffilestream.h"
#include "sequencer/foundation/streams/fmemorystream.h"
#include "tests/support/tempfolder.h"
#include "tests/support/text.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

using VirtualPathRef = SharedPtr<FPath>;

class FVFileSystemFolder : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(temp.ok());
        temp.makeFolder("Dark");
        temp.makeFolder("Dark/bitmaps");
        temp.writeFile("Dark/skin.xml", "<skin/>");
        temp.writeFile("Dark/bitmaps/knob.png", "png");
        root = temp.path("Dark", FPath::kFolder);
    }
    TempFolder temp;
    FNPath root;
};

TEST_F(FVFileSystemFolder, mapsVirtualPathsBelowTheRootFolder) {
    FVFileSystem vfs(&root, true);
    ASSERT_TRUE(vfs.isValid());
    struct Case {
        const char16* virtualPath;
        int16 kind;
        std::string expected; // relative to the temp folder
    } cases[] = {
        {u"\\skin.xml", FPath::kFile, "Dark/skin.xml"},
        {u"\\a\\\\b\\c.txt", FPath::kFile, "Dark/a/b/c.txt"},
        {u"\\bitmaps\\", FPath::kFolder, "Dark/bitmaps"},
    };
    for (const Case& c : cases) {
        FPath virtualPath(c.virtualPath, c.kind);
        VirtualPathRef mapped = VirtualPathRef::adopt(vfs.toInnerPath(&virtualPath));
        ASSERT_TRUE(mapped);
        EXPECT_EQ(pathText(*mapped), pathText(temp.path(c.expected))) << utf8(ConstString(c.virtualPath));
    }
    FPath rootPath(u"\\", FPath::kFolder);
    VirtualPathRef mappedRoot = VirtualPathRef::adopt(vfs.toInnerPath(&rootPath));
    EXPECT_EQ(mappedRoot.get(), vfs.getRootFolder());

    FPath skin(u"\\skin.xml", FPath::kFile);
    EXPECT_TRUE(vfs.fileExists(&skin));
    FStream* stream = vfs.openStream(&skin, FFileSystem::kRead, nullptr);
    ASSERT_NE(stream, nullptr);
    char buffer[16] = {};
    EXPECT_EQ(stream->readRaw(buffer, sizeof(buffer)), 7);
    EXPECT_STREQ(buffer, "<skin/>");
    EXPECT_TRUE(vfs.closeStream(stream));
}

TEST_F(FVFileSystemFolder, refusesPathsThatLeaveTheRoot) {
    temp.writeFile("secret.txt", "x");
    FVFileSystem vfs(&root, false);
    for (const char16* escape : {u"\\..\\secret.txt", u"\\bitmaps\\..\\..\\secret.txt", u"\\.\\skin.xml"}) {
        FPath path(escape, FPath::kFile);
        EXPECT_EQ(vfs.toInnerPath(&path), nullptr) << utf8(ConstString(escape));
        EXPECT_FALSE(vfs.fileExists(&path));
        EXPECT_FALSE(vfs.deleteFile(&path));
        EXPECT_EQ(vfs.openStream(&path, FFileSystem::kRead, nullptr), nullptr);
    }
    FPath skin(u"\\skin.xml", FPath::kFile);
    EXPECT_FALSE(vfs.rename(&skin, u"..\\moved.xml"));
    EXPECT_TRUE(temp.exists("secret.txt"));
    EXPECT_TRUE(temp.exists("Dark/skin.xml"));
}

TEST_F(FVFileSystemFolder, linksThatLeadOutOfTheRootCountAsMissing) {
    temp.writeFile("secret.txt", "x");
    temp.makeFolder("elsewhere");
    temp.writeFile("elsewhere/inside.txt", "y");
    ASSERT_EQ(symlink(temp.nativeOf("secret.txt").c_str(), temp.nativeOf("Dark/out.txt").c_str()), 0);
    ASSERT_EQ(symlink(temp.nativeOf("elsewhere").c_str(), temp.nativeOf("Dark/outfolder").c_str()), 0);
    ASSERT_EQ(symlink(temp.nativeOf("gone.txt").c_str(), temp.nativeOf("Dark/dangling.txt").c_str()), 0);
    ASSERT_EQ(symlink("bitmaps/knob.png", temp.nativeOf("Dark/knoblink.png").c_str()), 0);
    ASSERT_EQ(symlink("bitmaps", temp.nativeOf("Dark/images").c_str()), 0);
    FVFileSystem vfs(&root, false);
    struct Case {
        const char16* path;
        bool served;
    } cases[] = {
        {u"\\out.txt", false},         {u"\\outfolder\\inside.txt", false}, {u"\\outfolder\\new.txt", false},
        {u"\\dangling.txt", false},    {u"\\knoblink.png", true},           {u"\\images\\knob.png", true},
        {u"\\bitmaps\\new.png", true},
    };
    for (const Case& c : cases) {
        FPath path(c.path, FPath::kFile);
        VirtualPathRef mapped = VirtualPathRef::adopt(vfs.toInnerPath(&path));
        EXPECT_EQ(mapped.get() != nullptr, c.served) << utf8(ConstString(c.path));
        if (c.served) continue;
        EXPECT_FALSE(vfs.fileExists(&path));
        EXPECT_EQ(vfs.openStream(&path, FFileSystem::kRead, nullptr), nullptr);
        EXPECT_EQ(vfs.createStream(&path, FFileSystem::kWrite, nullptr), nullptr);
    }
    EXPECT_FALSE(temp.exists("gone.txt")) << "nothing was created through the dangling link";
    EXPECT_FALSE(temp.exists("elsewhere/new.txt"));
    FPath knob(u"\\knoblink.png", FPath::kFile);
    EXPECT_TRUE(vfs.fileExists(&knob));
}

TEST_F(FVFileSystemFolder, readOnlyRefusesChangesButAllowsCopy) {
    FVFileSystem vfs(&root, true);
    FPath skin(u"\\skin.xml", FPath::kFile);
    FPath other(u"\\other.xml", FPath::kFile);
    FPath folder(u"\\new\\", FPath::kFolder);
    FPath bitmaps(u"\\bitmaps\\", FPath::kFolder);
    EXPECT_EQ(vfs.createStream(&other, FFileSystem::kWrite, nullptr), nullptr);
    EXPECT_EQ(vfs.openStream(&skin, FFileSystem::kRead | FFileSystem::kWrite, nullptr), nullptr);
    EXPECT_FALSE(vfs.deleteFile(&skin));
    EXPECT_FALSE(vfs.rename(&skin, u"renamed.xml"));
    EXPECT_FALSE(vfs.move(&skin, &other, false));
    EXPECT_FALSE(vfs.createFolder(&folder));
    EXPECT_FALSE(vfs.deleteFolder(&bitmaps, true));
    EXPECT_TRUE(temp.exists("Dark/skin.xml"));
    EXPECT_TRUE(temp.exists("Dark/bitmaps"));
    EXPECT_FALSE(temp.exists("Dark/new"));

    EXPECT_EQ(vfs.copy(&skin, &other, nullptr, nullptr), &other);
    EXPECT_EQ(temp.readFile("Dark/other.xml"), "<skin/>");

    vfs.setWritable(true);
    EXPECT_TRUE(vfs.rename(&other, u"renamed.xml"));
    EXPECT_TRUE(temp.exists("Dark/renamed.xml"));
}

TEST_F(FVFileSystemFolder, listsVirtualPathsAndRefusesMissingFolders) {
    FVFileSystem vfs(&root, true);
    FPath missing(u"\\nothing\\", FPath::kFolder);
    EXPECT_EQ(vfs.newIterator(&missing, 0), nullptr);

    FPath bitmaps(u"\\bitmaps\\", FPath::kFolder);
    FFileIterator* iterator = vfs.newIterator(&bitmaps, 0);
    ASSERT_NE(iterator, nullptr);
    FPath* entry = iterator->next();
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(pathText(*entry), u"\\bitmaps\\knob.png");
    EXPECT_EQ(iterator->current(), entry);
    EXPECT_EQ(iterator->next(), nullptr);
    iterator->release();

    FPath top(u"\\", FPath::kFolder);
    iterator = vfs.newIterator(&top, 0);
    ASSERT_NE(iterator, nullptr);
    std::vector<std::string> names;
    while (FPath* item = iterator->next()) {
        EXPECT_EQ(item->getFolder(), u"\\");
        names.push_back(utf8(item->getName()));
    }
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"bitmaps", "skin.xml"}));
    iterator->release();
}

TEST_F(FVFileSystemFolder, fileStreamPathIsReleasedWhicheverFileSystemCloses) {
    FVFileSystem vfs(&root, false);
    // The native file system closes streams of archive paths that a virtual one opened.
    for (FFileSystem* closer : {static_cast<FFileSystem*>(&vfs), vfs.getInner()}) {
        FPath file(u"\\written.txt", FPath::kFile);
        FStream* stream = vfs.createStream(&file, FFileSystem::kWrite, nullptr);
        ASSERT_NE(stream, nullptr);
        ASSERT_TRUE(stream->isTypeOf("FFileStream"));
        FPath* streamPath = static_cast<FFileStream*>(stream)->getPath();
        ASSERT_NE(streamPath, nullptr);
        streamPath->addRef();
        EXPECT_EQ(stream->writeRaw("abc", 3), 3);
        EXPECT_TRUE(closer->closeStream(stream));
        EXPECT_EQ(streamPath->getRefCount(), 1);
        streamPath->release();
        EXPECT_EQ(temp.readFile("Dark/written.txt"), "abc");
    }
}

// A container file system that records the paths it is asked about.
class RecordingFileSystem : public FFileSystem {
public:
    bool fileExists(FPath* path) override {
        asked.push_back(pathText(*path));
        return true;
    }
    std::vector<String> asked;
};

FFileType& packType() {
    static FFileType type(u"Test Pack", u"TPAK", u"tpak");
    return type;
}

FFileSystem* openPack(FPath*) {
    return new RecordingFileSystem;
}

TEST(FVFileSystemFile, fileRootsGoToTheMatchingHandlerWithVirtualPaths) {
    static bool registered = registerVfsHandler(&packType(), &openPack);
    ASSERT_TRUE(registered);

    FNPath unknown(u"\\tmp\\thing.nohandler", FPath::kFile);
    FVFileSystem none(&unknown, true);
    EXPECT_FALSE(none.isValid());
    FPath anything(u"\\a.txt", FPath::kFile);
    EXPECT_EQ(none.openStream(&anything, FFileSystem::kRead, nullptr), nullptr);
    EXPECT_FALSE(none.fileExists(&anything));
    String volume(u"x");
    EXPECT_FALSE(none.getVolumeName(&anything, volume));
    EXPECT_TRUE(volume.isEmpty());

    FNPath pack(u"\\tmp\\skins.tpak", FPath::kFile);
    FVFileSystem vfs(&pack, true);
    ASSERT_TRUE(vfs.isValid());
    FPath inside(u"\\bitmaps\\knob.png", FPath::kFile);
    EXPECT_TRUE(vfs.fileExists(&inside));
    auto* recorder = static_cast<RecordingFileSystem*>(vfs.getInner());
    ASSERT_EQ(recorder->asked.size(), 1u);
    EXPECT_EQ(recorder->asked[0], u"\\bitmaps\\knob.png");
}

TEST(FVFileSystemFile, resourceArchiveIsReadLikeAFolder) {
    ASSERT_TRUE(registerResourceArchiveHandler());
    TempFolder temp;
    ASSERT_TRUE(temp.ok());
    temp.makeFolder("Dark");
    temp.makeFolder("Dark/bitmaps");
    temp.writeFile("Dark/skin.xml", "<skin/>");
    temp.writeFile("Dark/bitmaps/knob.png", "png");
    FNPath source = temp.path("Dark", FPath::kFolder);
    FNPath packed = temp.path("Dark.trf");
    auto* archive = new FResourceArchive(&packed);
    ASSERT_TRUE(archive->pack(&source, FResourceArchive::kPackRecursive, nullptr, nullptr));
    archive->close();
    archive->release();

    FNPath opened = temp.path("Dark.trf");
    FVFileSystem vfs(&opened, true);
    ASSERT_TRUE(vfs.isValid());
    FPath skin(u"\\skin.xml", FPath::kFile);
    EXPECT_TRUE(vfs.fileExists(&skin));
    FStream* stream = vfs.openStream(&skin, FFileSystem::kRead, nullptr);
    ASSERT_NE(stream, nullptr);
    char buffer[16] = {};
    EXPECT_EQ(stream->readRaw(buffer, sizeof(buffer)), 7);
    EXPECT_STREQ(buffer, "<skin/>");
    EXPECT_TRUE(vfs.closeStream(stream));
    FPath bitmaps(u"\\bitmaps\\", FPath::kFolder);
    FFileIterator* iterator = vfs.newIterator(&bitmaps, 0);
    ASSERT_NE(iterator, nullptr);
    FPath* entry = iterator->next();
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->getName(), u"knob.png");
    iterator->release();
}

} // namespace
