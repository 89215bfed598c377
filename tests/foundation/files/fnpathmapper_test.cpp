#include "sequencer/foundation/files/fnpathmapper.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/objects/sharedptr.h"
#include "sequencer/foundation/streams/uprogressnotifier.h"
#include "tests/support/tempfolder.h"
#include "tests/support/text.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using MapperPathRef = SharedPtr<FNPath>;

TEST(FNPathMapper, learnsPrefixFromTheFirstDifferenceFromTheEnd) {
    struct Case {
        const char16* oldLocation;
        const char16* newLocation;
        bool mapped;
        const char16* oldPrefix;
        const char16* newPrefix;
    } cases[] = {
        {u"\\mnt\\d\\Projects\\Show1\\Audio\\a.wav", u"\\mnt\\e\\Backup\\Show1\\Audio\\a.wav", true,
         u"\\mnt\\d\\Projects", u"\\mnt\\e\\Backup"},
        // The cut falls on the differing characters, not on a separator.
        {u"\\a\\XShow\\f.wav", u"\\a\\YShow\\f.wav", true, u"\\a\\X", u"\\a\\Y"},
        // The tail kept is the new location's letter for letter: a letter that matches only
        // ignoring case ("T" of "pyT" against "t" of "Out") stays in the prefixes.
        {u"\\tmp\\pyT\\Song\\Song.rlpr", u"\\tmp\\pyT\\Out\\Song\\Song.rlpr", true, u"\\tmp\\pyT",
         u"\\tmp\\pyT\\Out"},
        {u"\\a\\BOUT\\f.wav", u"\\a\\out\\f.wav", true, u"\\a\\BOUT", u"\\a\\out"},
        // Only letter case differs: one text runs out without a difference.
        {u"\\Data\\Take\\f.wav", u"\\data\\take\\f.wav", false, nullptr, nullptr},
        // A difference in the last character learns nothing.
        {u"\\a\\Show1\\f.wav", u"\\a\\Show2\\f.wav", false, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        FNPath oldPath(c.oldLocation, FPath::kFile), newPath(c.newLocation, FPath::kFile);
        FNPathMapper mapper(&oldPath, &newPath);
        EXPECT_EQ(mapper.hasPrefixMapping(), c.mapped) << utf8(ConstString(c.oldLocation));
        if (c.mapped) {
            EXPECT_EQ(mapper.getOldPrefix(), c.oldPrefix);
            EXPECT_EQ(mapper.getNewPrefix(), c.newPrefix);
        }
        ASSERT_EQ(mapper.countRoots(), 1);
        FNPath parent(newPath);
        parent.goToParent();
        EXPECT_TRUE(mapper.getRoot(0)->isEqual(&parent));
    }
}

TEST(FNPathMapper, isCreatableByClassName) {
    FUnknown* made = ClassFactory::instance()->createInstance("FNPathMapper");
    ASSERT_NE(made, nullptr);
    CmObject* object = castToCmObject(made);
    EXPECT_TRUE(object && object->isTypeOf("FNPathMapper"));
    made->release();
}

class FNPathMapperDisk : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(temp.ok()); }
    void makeFolders(const std::vector<std::string>& folders) {
        for (const std::string& folder : folders) temp.makeFolder(folder);
    }
    TempFolder temp;
};

TEST_F(FNPathMapperDisk, findsMovedFileThroughThePrefixMapping) {
    makeFolders({"Backup", "Backup/Show1", "Backup/Show1/Audio", "Backup/Show1/Video"});
    temp.writeFile("Backup/Show1/Video/b.mov", "x");
    FNPath oldPath = temp.path("Projects/Show1/Audio/a.wav");
    FNPath newPath = temp.path("Backup/Show1/Audio/a.wav");
    FNPathMapper mapper(&oldPath, &newPath);
    ASSERT_TRUE(mapper.hasPrefixMapping());

    FNPath missing = temp.path("Projects/Show1/Video/b.mov");
    MapperPathRef found = MapperPathRef::adopt(mapper.find(&missing, false));
    ASSERT_TRUE(found);
    EXPECT_EQ(pathText(*found), pathText(temp.path("Backup/Show1/Video/b.mov")));

    FNPath absent = temp.path("Projects/Show1/Video/none.mov");
    EXPECT_EQ(mapper.find(&absent, false), nullptr);
}

TEST_F(FNPathMapperDisk, doesNotMapShortTextsOrPathsWithoutFolder) {
    FNPath oldPath = temp.path("Projects/Show1/Audio/a.wav");
    FNPath newPath = temp.path("Backup/Show1/Audio/a.wav");
    FNPathMapper mapper(&oldPath, &newPath);
    mapper.getRoot(0)->setFullPath(u"\\nowhere-at-all\\", FPath::kFolder);
    FNPath shortPath(u"\\x.wav", FPath::kFile);
    EXPECT_EQ(mapper.find(&shortPath, true), nullptr);
    FNPath bare(u"a.wav", FPath::kFile);
    EXPECT_EQ(mapper.find(&bare, true), nullptr);
}

TEST_F(FNPathMapperDisk, searchesRootsAndChecksParentNamesBeyondTheFirst) {
    makeFolders({"Show", "Show/Takes", "Other", "Other/Takes", "Other/Clips"});
    FNPath missing(u"\\nowhere-old\\Takes\\t.wav", FPath::kFile);

    struct Case {
        std::vector<std::string> roots;
        std::string fileAt;
        bool anyParent;
        std::string expected; // empty: nothing found
    } cases[] = {
        {{"Show", "Show/Takes", "Other/Takes"}, "Show/t.wav", false, "Show/t.wav"},
        {{"Show", "Show/Takes", "Other/Takes"}, "Show/Takes/t.wav", false, "Show/Takes/t.wav"},
        {{"Show", "Show/Takes", "Other/Takes"}, "Other/Takes/t.wav", false, "Other/Takes/t.wav"},
        {{"Show", "Other/Clips"}, "Other/Clips/t.wav", false, ""},
        {{"Show", "Other/Clips"}, "Other/Clips/t.wav", true, "Other/Clips/t.wav"},
    };
    for (const Case& c : cases) {
        temp.writeFile(c.fileAt, "x");
        FNPath first = temp.path(c.roots[0], FPath::kFolder);
        FNPathMapper mapper(&first);
        for (size_t i = 1; i < c.roots.size(); ++i)
            mapper.addRoot(new FNPath(temp.path(c.roots[i], FPath::kFolder)));
        MapperPathRef found = MapperPathRef::adopt(mapper.find(&missing, c.anyParent));
        if (c.expected.empty()) {
            EXPECT_FALSE(found) << c.fileAt;
        } else {
            ASSERT_TRUE(found) << c.fileAt;
            EXPECT_EQ(pathText(*found), pathText(temp.path(c.expected))) << c.fileAt;
        }
        ::remove(temp.nativeOf(c.fileAt).c_str());
    }
}

TEST_F(FNPathMapperDisk, firstRootNamedLikeTheSoughtFolderAnswersItself) {
    makeFolders({"Takes"});
    FNPath root = temp.path("Takes", FPath::kFolder);
    FNPathMapper mapper(&root);
    FNPath missing(u"\\nowhere-old\\Takes", FPath::kFolder);
    MapperPathRef found = MapperPathRef::adopt(mapper.find(&missing, false));
    ASSERT_TRUE(found);
    EXPECT_TRUE(found->isEqual(&root));
}

TEST_F(FNPathMapperDisk, addSearchFoldersAddsFourLevelsBreadthFirst) {
    makeFolders({"t", "t/a", "t/a/b", "t/a/b/c", "t/a/b/c/d", "t/a/b/c/d/e", "t/z"});
    temp.writeFile("t/file.txt", "x");
    ASSERT_EQ(symlink(temp.nativeOf("t/a").c_str(), temp.nativeOf("t/link").c_str()), 0);
    FNPathMapper mapper;
    FNPath start = temp.path("t", FPath::kFolder);
    ASSERT_TRUE(mapper.addSearchFolders(&start, nullptr));
    std::vector<std::string> expected = {"t", "t/a", "t/z", "t/a/b", "t/a/b/c", "t/a/b/c/d"};
    ASSERT_EQ(mapper.countRoots(), static_cast<int32>(expected.size()));
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(pathText(*mapper.getRoot(static_cast<int32>(i))),
                  pathText(temp.path(expected[i], FPath::kFolder)))
            << i;

    // A second walk adds nothing that is there already.
    ASSERT_TRUE(mapper.addSearchFolders(nullptr, nullptr));
    EXPECT_EQ(mapper.countRoots(), static_cast<int32>(expected.size()));

    FNPath missing = temp.path("gone", FPath::kFolder);
    EXPECT_FALSE(mapper.addSearchFolders(&missing, nullptr));
}

// Sets the installed cancel flag once the walk has taken a number of steps.
class MapperCancellingProgress : public UProgressNotifier {
public:
    explicit MapperCancellingProgress(int32 after) : after(after) {}
    void setValue(int32 position) override {
        UProgressNotifier::setValue(position);
        if (position >= after && getCancelFlag()) getCancelFlag()->store(true);
    }
    int32 after;
};

TEST_F(FNPathMapperDisk, cancelledWalkReturnsFalseAndKeepsRootsFoundSoFar) {
    makeFolders({"t", "t/a", "t/b", "t/c", "t/a/x"});
    FNPathMapper mapper;
    FNPath start = temp.path("t", FPath::kFolder);
    MapperCancellingProgress progress(2);
    EXPECT_FALSE(mapper.addSearchFolders(&start, &progress));
    EXPECT_EQ(mapper.countRoots(), 3); // t, t/a, t/b
    EXPECT_EQ(progress.getCancelFlag(), nullptr);
    EXPECT_EQ(progress.getNesting(), 0);
}

} // namespace
