#include "sequencer/foundation/files/fshellactions.h"

#include "sequencer/foundation/containers/cmlinkedlist.h"
#include "sequencer/foundation/files/ffiletype.h"
#include "sequencer/foundation/files/fnfilesystem.h"
#include "sequencer/foundation/files/fnpath.h"
#include "sequencer/foundation/settings/fdefaultpool.h"
#include "sequencer/foundation/settings/fdefaults.h"
#include "tests/support/spawnrecorder.h"
#include "tests/support/tempfolder.h"
#include "tests/support/text.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

class FShellActionsTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(temp.ok()); }
    std::string url(const std::string& relative) const {
        return FShellActions::fileUrl(temp.nativeOf(relative));
    }
    TempFolder temp;
    SpawnRecorder shell;
};

TEST_F(FShellActionsTest, revealOpensTheItemsFolderOnlyForExistingItems) {
    temp.makeFolder("Audio");
    temp.writeFile("Audio/take.wav", "x");
    FNPath file = temp.path("Audio/take.wav");
    FNPath folder = temp.path("Audio", FPath::kFolder);
    FNPath missing = temp.path("Audio/gone.wav");
    FShellActions::revealInShell(&file);
    FShellActions::revealInShell(&folder);
    FShellActions::revealInShell(&missing);
    FShellActions::revealInShell(nullptr);
    ASSERT_EQ(shell.spawned.size(), 2u);
    EXPECT_EQ(shell.spawned[0], (std::vector<std::string>{"xdg-open", url("Audio")}));
    EXPECT_EQ(shell.spawned[1], (std::vector<std::string>{"xdg-open", url("Audio")}));
}

TEST_F(FShellActionsTest, fileUrlsEscapeEverythingAShellOrOpenerCouldRead) {
    EXPECT_EQ(FShellActions::fileUrl("/tmp/a b;$(x)`y`&'\".wav"),
              "file:///tmp/a%20b%3B%24%28x%29%60y%60%26%27%22.wav");
    EXPECT_EQ(FShellActions::fileUrl("/t/\xC3\xA4-_.~"), "file:///t/%C3%A4-_.~");
}

TEST_F(FShellActionsTest, openWithPassesTheProgramAndPathAsSeparateArguments) {
    temp.writeFile("doc; rm -rf ~.txt", "x");
    FNPath doc = temp.path("doc; rm -rf ~.txt");
    FNPath missing = temp.path("none.txt");
    EXPECT_TRUE(FShellActions::openWith(u"gedit", &doc));
    EXPECT_TRUE(FShellActions::openWith(nullptr, &doc));
    EXPECT_FALSE(FShellActions::openWith(u"gedit", &missing));
    EXPECT_FALSE(FShellActions::openWith(u"--help", &doc));
    EXPECT_FALSE(FShellActions::openWith(u"ged\nit", &doc));
    EXPECT_TRUE(FShellActions::openWith(u"/opt/My Editor/edit", &doc));
    ASSERT_EQ(shell.spawned.size(), 3u);
    EXPECT_EQ(shell.spawned[2],
              (std::vector<std::string>{"/opt/My Editor/edit", temp.nativeOf("doc; rm -rf ~.txt")}));
    EXPECT_EQ(shell.spawned[0], (std::vector<std::string>{"gedit", temp.nativeOf("doc; rm -rf ~.txt")}));
    EXPECT_EQ(shell.spawned[1], (std::vector<std::string>{"xdg-open", url("doc; rm -rf ~.txt")}));
}

TEST_F(FShellActionsTest, shellOpenAcceptsOnlyWebAddressesAndExistingFiles) {
    temp.writeFile("song.wav", "x");
    String nativeProgramText;
    temp.path("song.wav").getFullPath(nativeProgramText);
    std::string fileUrl = url("song.wav");
    std::u16string fileUrl16(fileUrl.begin(), fileUrl.end());
    struct Case {
        std::u16string item;
        bool opened;
        std::string passed;
    } cases[] = {
        {u"https://example.org/manual?page=2", true, "https://example.org/manual?page=2"},
        {u"HTTP://example.org/", true, "HTTP://example.org/"},
        {fileUrl16, true, fileUrl},
        {std::u16string(nativeProgramText.text16()), true, fileUrl},
        {u"file:///no/such/file.wav", false, ""},
        {u"file://otherhost/etc/passwd", false, ""},
        {u"mailto:someone@example.org", false, ""},
        {u"javascript:alert(1)", false, ""},
        {u"https://example.org/a b", false, ""},
        {u"https://example.org/\nsecond", false, ""},
        {u"--version", false, ""},
        {u"", false, ""},
    };
    for (const Case& c : cases) {
        shell.spawned.clear();
        EXPECT_EQ(FShellActions::shellOpen(c.item.c_str()), c.opened) << utf8(ConstString(c.item.c_str()));
        if (c.opened) {
            ASSERT_EQ(shell.spawned.size(), 1u);
            EXPECT_EQ(shell.spawned[0], (std::vector<std::string>{"xdg-open", c.passed}));
        } else {
            EXPECT_TRUE(shell.spawned.empty());
        }
    }
}

TEST_F(FShellActionsTest, mailToOpensOnlyMailAddressesWithAnEncodedSubject) {
    struct Case {
        const char16* address;
        const char16* subject;
        std::string passed; // empty: nothing opened
    } cases[] = {
        {u"help@example.com", u"Linked Service", "mailto:help@example.com?subject=Linked%20Service"},
        {u"mailto:a.b+c@mail.example.org", u"", "mailto:a.b+c@mail.example.org"},
        {u"MAILTO:x@y.de", u"&cc=evil@example.com", "mailto:x@y.de?subject=%26cc%3Devil%40example.com"},
        {u"x@y.de", u"\u00c4rger", "mailto:x@y.de?subject=%C3%84rger"},
        {u"nobody", u"s", ""},
        {u"a b@example.com", u"s", ""},
        {u"a@b@example.com", u"s", ""},
        {u"help@localhost", u"s", ""},
        {u"-x@example.com", u"s", ""},
        {u"help@example.com?cc=evil@example.com", u"s", ""},
        // Delimiters of a mail link in the local part stay part of the address.
        {u"evil?cc=victim@example.com", u"s", "mailto:evil%3Fcc%3Dvictim@example.com?subject=s"},
        {u"a%0ABcc%3Aevil%40x.org@example.com", u"", "mailto:a%250ABcc%253Aevil%2540x.org@example.com"},
        {u"a&b=c#d@example.com", u"", "mailto:a%26b%3Dc%23d@example.com"},
        {u"javascript:alert(1)@example.com", u"", ""},
        {u"file:///etc/passwd", u"", ""},
        {u"help@example.com\nBcc: evil", u"s", ""},
        {u"@example.com", u"s", ""},
        {nullptr, u"s", ""},
    };
    for (const Case& c : cases) {
        shell.spawned.clear();
        const std::string label = c.address ? utf8(ConstString(c.address)) : "(null)";
        EXPECT_EQ(FShellActions::isMailAddress(c.address), !c.passed.empty()) << label;
        EXPECT_EQ(FShellActions::mailTo(c.address, c.subject), !c.passed.empty()) << label;
        if (c.passed.empty()) {
            EXPECT_TRUE(shell.spawned.empty()) << label;
        } else {
            ASSERT_EQ(shell.spawned.size(), 1u) << label;
            EXPECT_EQ(shell.spawned[0], (std::vector<std::string>{"xdg-open", c.passed}));
        }
    }
}

TEST_F(FShellActionsTest, realSpawnerStartsProgramsWithoutAShell) {
    FShellActions::setSpawner(nullptr);
    temp.writeFile("x.txt", "x");
    FNPath file = temp.path("x.txt");
    EXPECT_TRUE(FShellActions::openWith(u"true", &file));
    EXPECT_FALSE(FShellActions::openWith(u"no-such-program-anywhere", &file));
}

TEST_F(FShellActionsTest, resolvesSymbolicLinksNamedAsShellLinks) {
    temp.makeFolder("Takes");
    temp.writeFile("Takes/real.wav", "x");
    ASSERT_EQ(symlink(temp.nativeOf("Takes/real.wav").c_str(), temp.nativeOf("Take.LNK").c_str()), 0);
    ASSERT_EQ(symlink(temp.nativeOf("Takes/real.wav").c_str(), temp.nativeOf("Take.lnk.bak").c_str()), 0);
    temp.writeFile("plain.lnk", "not a link");

    FNPath link = temp.path("Take.LNK");
    ASSERT_TRUE(FShellActions::resolveShellLink(&link));
    String text, expected;
    link.getFullPath(text);
    temp.path("Takes/real.wav").getFullPath(expected);
    EXPECT_EQ(text, expected);

    for (const char* name : {"Take.lnk.bak", "plain.lnk", "missing.lnk"}) {
        FNPath other = temp.path(name);
        String before, after;
        other.getFullPath(before);
        EXPECT_FALSE(FShellActions::resolveShellLink(&other)) << name;
        other.getFullPath(after);
        EXPECT_EQ(before, after);
    }
}

// Answers every run with the queued choice and records what it was asked.
class ScriptedSelector : public IFileSelector {
public:
    int32 run(const FileSelectorRequest& request, CmContainer& chosen, int16& chosenType) override {
        requests.push_back(request);
        String start;
        if (request.start) request.start->getFullPath(start);
        starts.push_back(start);
        for (const FNPath& path : answer) chosen.add(new FNPath(path));
        chosenType = answerType;
        return static_cast<int32>(answer.size());
    }
    std::vector<FileSelectorRequest> requests;
    std::vector<String> starts;
    std::vector<FNPath> answer;
    int16 answerType = 0;
};

class FShellSelection : public FShellActionsTest {
protected:
    void SetUp() override {
        FShellActionsTest::SetUp();
        FShellActions::setFileSelector(&selector);
        if (FDefaults* group = FDefaultPool::instance()->getDefaults(FNPath::kDefaultPathGroup))
            group->remove(kWavKey);
    }
    void TearDown() override {
        FShellActions::setFileSelector(nullptr);
        if (FDefaults* group = FDefaultPool::instance()->getDefaults(FNPath::kDefaultPathGroup))
            group->remove(kWavKey);
        FShellActionsTest::TearDown();
    }
    static const char16* remembered() {
        FDefaults* group = FDefaultPool::instance()->getDefaults(FNPath::kDefaultPathGroup);
        return group ? group->getString(kWavKey) : nullptr;
    }
    static constexpr const char8* kWavKey = "Default Path for \".wav\" Files";
    ScriptedSelector selector;
    FFileType wav{u"Wave File", u"WAVE", u"wav"};
};

TEST_F(FShellSelection, remembersTheFolderPerTypeWithoutACallerStart) {
    temp.makeFolder("Rec");
    selector.answer = {temp.path("Rec/a.wav")};
    FNPath* first = FShellActions::selectFileToOpen(u"Open", &wav, nullptr);
    ASSERT_NE(first, nullptr);
    first->release();
    ASSERT_EQ(selector.requests.size(), 1u);
    EXPECT_EQ(selector.requests[0].mode, FileSelectorRequest::kOpenFile);
    EXPECT_EQ(selector.requests[0].start, nullptr);
    String folder;
    temp.path("Rec", FPath::kFolder).getFullPath(folder);
    ASSERT_NE(remembered(), nullptr);
    EXPECT_EQ(String(remembered()), folder);

    FNPath* second = FShellActions::selectFileToOpen(u"Open", &wav, nullptr);
    ASSERT_NE(second, nullptr);
    second->release();
    EXPECT_EQ(selector.requests[1].start, FShellActions::sharedDefaultPath());
    EXPECT_EQ(selector.starts[1], folder);
}

TEST_F(FShellSelection, callerStartFollowsTheChoiceAndNothingIsRemembered) {
    temp.makeFolder("Rec");
    selector.answer = {temp.path("Rec/a.wav")};
    FNPath start = temp.folder();
    FNPath* chosen = FShellActions::selectFileToOpen(u"Open", &wav, &start);
    ASSERT_NE(chosen, nullptr);
    chosen->release();
    EXPECT_EQ(selector.requests[0].start, &start);
    String startText, recText;
    start.getFullPath(startText);
    temp.path("Rec", FPath::kFolder).getFullPath(recText);
    EXPECT_EQ(startText, recText);
    EXPECT_EQ(remembered(), nullptr);
}

TEST_F(FShellSelection, cancelledSelectionGivesNothingAndRemembersNothing) {
    selector.answer = {};
    EXPECT_EQ(FShellActions::selectFileToOpen(u"Open", &wav, nullptr), nullptr);
    EXPECT_EQ(FShellActions::selectFileToSave(u"Save", &wav, nullptr), nullptr);
    CmLinkedList results;
    results.setOwnership(CmContainer::kOwning);
    CmLinkedList types;
    types.add(&wav);
    EXPECT_EQ(FShellActions::selectFiles(u"Open", results, &types, 0, nullptr), 0);
    EXPECT_EQ(results.count(), 0);
    EXPECT_EQ(remembered(), nullptr);

    FShellActions::setFileSelector(nullptr);
    selector.answer = {temp.path("x.wav")};
    EXPECT_EQ(FShellActions::selectFileToOpen(u"Open", &wav, nullptr), nullptr);
}

TEST_F(FShellSelection, severalFilesAreAllHandedOutWithTheChosenType) {
    temp.makeFolder("Rec");
    selector.answer = {temp.path("Rec/a.wav"), temp.path("Rec/b.wav")};
    selector.answerType = 1;
    FFileType aiff(u"AIFF File", u"AIFF", u"aif");
    CmLinkedList types;
    types.add(&wav);
    types.add(&aiff);
    CmLinkedList results;
    results.setOwnership(CmContainer::kOwning);
    EXPECT_EQ(FShellActions::selectFiles(u"Open", results, &types, 0, nullptr), 2);
    EXPECT_EQ(results.count(), 2);
    EXPECT_EQ(selector.requests[0].mode, FileSelectorRequest::kOpenFiles);
    EXPECT_EQ(FShellActions::getLastSelectorType(), 1);
    EXPECT_NE(remembered(), nullptr);
}

TEST_F(FShellSelection, selectedFolderMustStillExist) {
    temp.makeFolder("Chosen");
    selector.answer = {temp.path("Chosen", FPath::kFolder)};
    FNPath start = temp.folder();
    FNPath* folder = FShellActions::selectFolder(u"Folder", &start);
    ASSERT_NE(folder, nullptr);
    EXPECT_EQ(selector.requests[0].mode, FileSelectorRequest::kSelectFolder);
    String a, b;
    start.getFullPath(a);
    folder->getFullPath(b);
    EXPECT_EQ(a, b);
    folder->release();

    selector.answer = {temp.path("Deleted", FPath::kFolder)};
    EXPECT_EQ(FShellActions::selectFolder(u"Folder", &start), nullptr);
    EXPECT_EQ(selector.requests[1].start, &start);

    FShellActions::selectFolder(u"Folder", nullptr);
    EXPECT_EQ(selector.requests[2].start, FNFileSystem::instance()->getGlobalDefaultPath());
}

TEST_F(FShellSelection, defaultPathKeyNamesTheExtension) {
    CmLinkedList types;
    types.add(&wav);
    String key;
    FNPath* start = nullptr;
    ASSERT_TRUE(FShellActions::defaultPathKey(&types, 0, key, start));
    EXPECT_EQ(key, "Default Path for \".wav\" Files");
    EXPECT_EQ(start, nullptr);
    EXPECT_FALSE(FShellActions::defaultPathKey(&types, 1, key, start));
    EXPECT_FALSE(FShellActions::defaultPathKey(nullptr, 0, key, start));
}

} // namespace
