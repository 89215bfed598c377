// The pool's working directory and record folders, the project folder selector, the connecting
// step after a project was read, and the disk space check.
#include "sequencer/foundation/containers/cmcontainer.h"
#include "sequencer/foundation/files/fnfilesystem.h"
#include "sequencer/foundation/files/fnpath.h"
#include "sequencer/foundation/files/fnpathmapper.h"
#include "sequencer/foundation/files/fshellactions.h"
#include "sequencer/model/audio/paudioclip.h"
#include "sequencer/model/media/ppool.h"
#include "sequencer/model/media/pprojectfolder.h"
#include "sequencer/ui/trees/gtreeentry.h"
#include "tests/model/audio/audiomodeltesting.h"
#include "tests/support/alertrecorder.h"
#include "tests/support/model/poolfakeclips.h"
#include "tests/support/tempfolder.h"
#include "tests/support/text.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <deque>
#include <filesystem>
#include <string>
#include <vector>

namespace {

uint64 foldersTestFreeBytes = 0;

bool foldersTestFreeSpace(FPath*, uint64& freeBytes) {
    freeBytes = foldersTestFreeBytes;
    return true;
}

// Installs a free-space answer for the time of a test.
class FoldersFreeSpaceScope {
public:
    explicit FoldersFreeSpaceScope(uint64 bytes) {
        foldersTestFreeBytes = bytes;
        previous = setFreeSpaceQuery(&foldersTestFreeSpace);
    }
    ~FoldersFreeSpaceScope() { setFreeSpaceQuery(previous); }
    FoldersFreeSpaceScope(const FoldersFreeSpaceScope&) = delete;
    FoldersFreeSpaceScope& operator=(const FoldersFreeSpaceScope&) = delete;

private:
    FreeSpaceQuery previous = nullptr;
};

// The folder selector's answers, one per run; cancels when none is left.
class FoldersQueuedSelector : public IFileSelector {
public:
    FoldersQueuedSelector() { FShellActions::setFileSelector(this); }
    ~FoldersQueuedSelector() override { FShellActions::setFileSelector(nullptr); }
    int32 run(const FileSelectorRequest&, CmContainer& chosen, int16&) override {
        ++runs;
        if (answers.empty()) return 0;
        chosen.add(new FNPath(answers.front()));
        answers.pop_front();
        return 1;
    }
    std::deque<FNPath> answers;
    int32 runs = 0;
};

bool foldersOwnerWritable(const std::string& native) {
    struct stat info {};
    return ::stat(native.c_str(), &info) == 0 && (info.st_mode & S_IWUSR);
}

class PoolFoldersTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(folder.ok()); }
    void TearDown() override {
        for (PAudioClip* clip : clips) clip->release();
        if (pool) pool->release();
        for (const std::string& locked : lockedFolders) ::chmod(locked.c_str(), 0755);
    }
    FNPath dir(const std::string& relative) { return folder.path(relative, FPath::kFolder); }
    FNPath file(const std::string& relative) { return folder.path(relative, FPath::kFile); }
    void lock(const std::string& relative) {
        folder.makeFolder(relative);
        lockedFolders.push_back(folder.nativeOf(relative));
        ASSERT_EQ(::chmod(lockedFolders.back().c_str(), 0555), 0);
    }
    // A free-standing pool working in the folder at relative (none for an empty text).
    void makePool(const std::string& relative) {
        if (relative.empty()) {
            pool = new PPool(static_cast<const FNPath*>(nullptr));
        } else {
            const FNPath working = dir(relative);
            pool = new PPool(&working);
        }
    }
    // A new pool in place of the last, working in the folder relative as when read from its
    // project file "show.rlpr" there.
    void makePoolStoredAt(const std::string& relative) {
        if (pool) pool->release();
        makePool(relative);
        const FNPath stored = file(relative + "/show.rlpr");
        pool->setDocumentPath(&stored);
    }
    PAudioClip* addClip(const std::string& relative) {
        const FNPath at = file(relative);
        String text;
        at.getFullPath(text);
        PAudioClip* clip = newPoolFakeClip(text.text16(), clips);
        EXPECT_TRUE(pool->addMedia(clip));
        return clip;
    }
    bool pointsAt(PAudioClip* clip, const std::string& relative) {
        const FNPath want = file(relative);
        return clip->getPath() && clip->getPath()->isEqual(&want);
    }

    FakeClipAudioScope fakeAudio;
    TempFolder folder{"poolfolders"};
    AlertRecorder alerts;
    FoldersQueuedSelector selector;
    PPool* pool = nullptr;
    std::vector<PAudioClip*> clips;
    std::vector<std::string> lockedFolders;
};

// Ten minutes of recording (105,840,000 bytes) are enough; one byte less asks, and the answer
// decides.
TEST_F(PoolFoldersTest, aNearlyFullDiskAsksWhetherToGoOn) {
    folder.makeFolder("first");
    folder.makeFolder("second");
    struct Case {
        const char* what;
        uint64 freeBytes;
        int32 answer; // to the question about little recording time
        bool asked;
        const char* got; // the folder returned, or null
        int32 selectorRuns;
    };
    const Case cases[] = {
        {"exactly ten minutes", 105840000u, 1, false, "first", 1},
        {"one byte less, Continue", 105839999u, 1, true, "first", 1},
        {"one byte less, Select Other", 105839999u, 2, true, "second", 2},
        {"one byte less, Cancel", 105839999u, 3, true, nullptr, 1},
        {"one byte less, closed", 105839999u, 0, true, nullptr, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FoldersFreeSpaceScope space(c.freeBytes);
        selector.runs = 0;
        selector.answers = {dir("first"), dir("second")};
        alerts.setAnswer(c.answer);
        const int32 before = alerts.countAlerts();
        FNPath* chosen = selectProjectFolder(nullptr, nullptr);
        // "Select Other" sees the same low space on the second folder and is answered again.
        EXPECT_EQ(alerts.countAlerts() > before, c.asked);
        if (c.asked) {
            EXPECT_EQ(alerts.getLastText(), String(kLittleRecordingTimeText));
        }
        if (c.answer == 2) {
            EXPECT_EQ(chosen, nullptr) << "the second folder was refused the same way";
            EXPECT_EQ(selector.runs, 3);
            continue;
        }
        EXPECT_EQ(selector.runs, c.selectorRuns);
        if (!c.got) {
            EXPECT_EQ(chosen, nullptr);
            continue;
        }
        ASSERT_NE(chosen, nullptr);
        const FNPath want = dir(c.got);
        EXPECT_TRUE(chosen->isEqual(&want));
        chosen->release();
    }
}

// A write-protected folder is made writable for the question, and is protected again unless the
// answer is "Continue".
TEST_F(PoolFoldersTest, aWriteProtectedFolderIsProtectedAgainUnlessKept) {
    folder.makeFolder("open");
    FoldersFreeSpaceScope space(uint64(1) << 40);
    struct Case {
        const char* what;
        int32 answer;
        bool lockedChosen;
        bool openChosen;
        bool writableAfter;
    };
    const Case cases[] = {
        {"Continue keeps the folder writable", 1, true, false, true},
        {"Select Other puts the protection back", 2, false, true, false},
        {"Cancel puts the protection back", 3, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        lock("locked");
        selector.answers = {dir("locked"), dir("open")};
        alerts.setAnswer(c.answer);
        FNPath* chosen = selectProjectFolder(nullptr, nullptr);
        EXPECT_EQ(alerts.getLastText(), String(kFolderWriteProtectedText));
        EXPECT_EQ(foldersOwnerWritable(folder.nativeOf("locked")), c.writableAfter);
        const FNPath locked = dir("locked");
        const FNPath open = dir("open");
        EXPECT_EQ(chosen && chosen->isEqual(&locked), c.lockedChosen);
        EXPECT_EQ(chosen && chosen->isEqual(&open), c.openChosen);
        if (chosen) chosen->release();
        selector.answers.clear();
    }
}

// Putting the protection back after "Select Other" or "Cancel" clears only the owner's write
// bit that lifting it set: what the group and others may do stays as the folder had it.
TEST_F(PoolFoldersTest, aProtectionPutBackKeepsTheFoldersOtherPermissions) {
    folder.makeFolder("open");
    FoldersFreeSpaceScope space(uint64(1) << 40);
    struct Case {
        const char* what;
        mode_t mode;
        int32 answer;
    };
    const Case cases[] = {
        {"read-only for all, Select Other", 0555, 2},
        {"group may write, Select Other", 0575, 2},
        {"others may write, Cancel", 0557, 3},
        {"group and others may write, Cancel", 0577, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        folder.makeFolder("shared");
        const std::string native = folder.nativeOf("shared");
        lockedFolders.push_back(native);
        ASSERT_EQ(::chmod(native.c_str(), c.mode), 0);
        selector.answers = {dir("shared"), dir("open")};
        alerts.setAnswer(c.answer);
        FNPath* chosen = selectProjectFolder(nullptr, nullptr);
        EXPECT_EQ(alerts.getLastText(), String(kFolderWriteProtectedText));
        struct stat info {};
        ASSERT_EQ(::stat(native.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 07777, c.mode);
        if (chosen) chosen->release();
        selector.answers.clear();
    }
}

TEST_F(PoolFoldersTest, recordFoldersAndTheirIndex) {
    folder.makeFolder("project");
    makePool("project");
    EXPECT_EQ(pool->getPhysicalRecordFolderIndex(), -1);
    const FNPath disk = dir("disk");
    pool->setPhysicalRecordFolder(&disk);
    pool->setPhysicalRecordFolder(&disk);
    EXPECT_EQ(pool->getPhysicalRecordFolderIndex(), 0) << "an equal folder is taken again";
    EXPECT_EQ(pool->countRecordFolders(), 1);
    EXPECT_TRUE(pool->getRecordFolder()->isEqual(&disk));

    pool->setPhysicalRecordFolder(nullptr);
    EXPECT_EQ(pool->getPhysicalRecordFolderIndex(), -1);
    const FNPath audioInProject = dir("project/Audio");
    ASSERT_NE(pool->getRecordFolder(), nullptr);
    EXPECT_TRUE(pool->getRecordFolder()->isEqual(&audioInProject)) << "recordings go to the Audio folder";
}

// The same document path as stored adds one mapper (its own folder) and asks nothing.
TEST_F(PoolFoldersTest, theSamePathAddsOneMapperAndAsksNothing) {
    folder.makeFolder("project");
    makePool("project");
    const FNPath document = file("project/show.rlpr");
    for (int32 interactive : {0, 1}) {
        SCOPED_TRACE(interactive);
        pool->release();
        makePool("project");
        pool->setDocumentPath(&document);
        const int32 before = alerts.countAlerts();
        EXPECT_TRUE(pool->connectMedia(&document, interactive, 1));
        EXPECT_EQ(pool->countPathMappers(), 1);
        EXPECT_EQ(alerts.countAlerts(), before);
        EXPECT_EQ(selector.runs, 0);
    }
}

// A project file reached through a symbolic link to it, of the same name in a folder like the
// project's or of another name, is the stored project itself: nothing moved, so connecting asks
// nothing, adds only the mapper of its own folder and keeps the working directory and the takes.
TEST_F(PoolFoldersTest, aProjectOpenedThroughALinkToItsFileHasNotMoved) {
    for (const char* made :
         {"real", "real/show", "real/show/Audio", "linked", "linked/show", "linked/show/Audio"})
        folder.makeFolder(made);
    folder.writeFile("real/show/show.rlpr", "x");
    folder.writeFile("real/show/Audio/take.wav", "RIFF");
    folder.writeFile("linked/show/Audio/take.wav", "RIFF");
    struct Case {
        const char* link;
        const char* target;
    };
    const Case cases[] = {
        {"linked/show/show.rlpr", "../../real/show/show.rlpr"},
        {"linked/Show link.rlpr", "../real/show/show.rlpr"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.link);
        ASSERT_EQ(::symlink(c.target, folder.nativeOf(c.link).c_str()), 0);
        for (int32 interactive : {0, 1}) {
            SCOPED_TRACE(interactive);
            makePoolStoredAt("real/show");
            PAudioClip* take = addClip("real/show/Audio/take.wav");
            alerts.setAnswer(1);
            const int32 before = alerts.countAlerts();
            const FNPath document = file(c.link);
            EXPECT_TRUE(pool->connectMedia(&document, interactive, 1));
            EXPECT_EQ(alerts.countAlerts(), before);
            EXPECT_EQ(pool->countPathMappers(), 1);
            const FNPath want = dir("real/show");
            ASSERT_NE(pool->getWorkingDirectory(), nullptr);
            EXPECT_TRUE(pool->getWorkingDirectory()->isEqual(&want));
            EXPECT_TRUE(pointsAt(take, "real/show/Audio/take.wav"));
        }
    }
}

// A copied project folder (its old file still there) whose working directory exists at the new
// place:
// interactive asks "New (1)" / "Old (2)"; without asking the new folder is taken.
TEST_F(PoolFoldersTest, aCopiedProjectAsksWhichFolderToUse) {
    for (const char* made : {"a", "a/show", "a/show/Audio", "b", "b/show", "b/show/Audio"})
        folder.makeFolder(made);
    folder.writeFile("a/show/show.rlpr", "x");
    folder.writeFile("a/show/Audio/take.wav", "RIFF");
    folder.writeFile("b/show/show.rlpr", "x");
    folder.writeFile("b/show/Audio/take.wav", "RIFF");
    struct Case {
        const char* what;
        int32 interactive;
        int32 answer;
        bool result;
        const char* working;
        bool asked;
    };
    const Case cases[] = {
        {"interactive, New (1)", 1, 1, true, "b/show", true},
        {"interactive, Old (2)", 1, 2, true, "a/show", true},
        {"interactive, Cancel", 1, 3, false, "a/show", true},
        {"not interactive", 0, 1, true, "b/show", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        makePoolStoredAt("a/show");
        PAudioClip* take = addClip("a/show/Audio/take.wav");
        alerts.setAnswer(c.answer);
        const int32 before = alerts.countAlerts();
        const FNPath document = file("b/show/show.rlpr");
        EXPECT_EQ(pool->connectMedia(&document, c.interactive, 1), c.result);
        EXPECT_EQ(alerts.countAlerts() > before, c.asked);
        if (c.asked) {
            const std::string text = text8(alerts.getLastText().text16());
            EXPECT_EQ(text.rfind("The project file has been moved!", 0), 0u) << text;
            // The document, the copy's folder and the original's, as the user knows them.
            for (const std::string& named :
                 {"Document path is: " + folder.nativeOf("b/show/show.rlpr") + "\n",
                  "New (1):\t" + folder.nativeOf("b/show"), "Old (2):\t" + folder.nativeOf("a/show")})
                EXPECT_NE(text.find(named), std::string::npos) << named << " in " << text;
        }
        const FNPath want = dir(c.working);
        ASSERT_NE(pool->getWorkingDirectory(), nullptr);
        EXPECT_TRUE(pool->getWorkingDirectory()->isEqual(&want));
        if (c.result) {
            // "Old (2)" keeps the original's files, the others take the copy's.
            EXPECT_TRUE(pointsAt(take, std::string(c.working) + "/Audio/take.wav"));
        }
    }
}

// A project whose folder was copied or moved under another name ("show" to "show copy"): its
// working directory and its takes follow the folder's new name as they do a new parent folder.
// The folder texts differ in their last letter, where comparing them from their ends learns no
// mapping.
TEST_F(PoolFoldersTest, aCopiedOrMovedProjectFollowsItsRenamedFolder) {
    struct Case {
        const char* what;
        const char* from; // the stored project folder (missing when moved)
        const char* to;   // the folder the project is opened from
        int32 interactive;
        bool asked;
    };
    const Case cases[] = {
        {"copied with a suffix, New (1)", "a/show", "a/show copy", 1, true},
        {"copied with a changed last letter, not interactive", "a/show1", "a/show2", 0, false},
        {"copied into itself", "a/band", "a/band/inner band", 1, true},
        {"moved and renamed, interactive", "gone/show", "moved/gig", 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string from = c.from, to = c.to;
        const bool copied = from.rfind("gone/", 0) != 0;
        std::filesystem::create_directories(folder.nativeOf(to + "/Audio"));
        folder.writeFile(to + "/show.rlpr", "x");
        folder.writeFile(to + "/Audio/take.wav", "RIFF");
        if (copied) {
            std::filesystem::create_directories(folder.nativeOf(from + "/Audio"));
            folder.writeFile(from + "/show.rlpr", "x");
            folder.writeFile(from + "/Audio/take.wav", "RIFF");
        }
        makePoolStoredAt(from);
        PAudioClip* take = addClip(from + "/Audio/take.wav");
        alerts.setAnswer(1);
        const int32 alertsBefore = alerts.countAlerts();
        const int32 selectorRunsBefore = selector.runs;
        const FNPath document = file(to + "/show.rlpr");
        EXPECT_TRUE(pool->connectMedia(&document, c.interactive, 1));
        EXPECT_EQ(alerts.countAlerts() > alertsBefore, c.asked);
        if (c.asked) {
            EXPECT_NE(text8(alerts.getLastText().text16()).find("New (1):\t" + folder.nativeOf(to) + "\n"),
                      std::string::npos)
                << text8(alerts.getLastText().text16());
        }
        EXPECT_EQ(selector.runs, selectorRunsBefore) << "a folder was asked for";
        const FNPath want = dir(to);
        ASSERT_NE(pool->getWorkingDirectory(), nullptr);
        EXPECT_TRUE(pool->getWorkingDirectory()->isEqual(&want));
        EXPECT_TRUE(pointsAt(take, to + "/Audio/take.wav"));
    }
}

// Following a project folder that was copied or moved under another name maps that folder only:
// a medium in a sibling folder whose name begins with the project folder's name keeps its file,
// also when a folder of the mapped name exists beside the copy.
TEST_F(PoolFoldersTest, aRenamedFolderTakesNoMediumOfASiblingWhoseNameBeginsTheSame) {
    struct Case {
        const char* what;
        const char* from;    // the stored project folder
        const char* to;      // the folder the project is opened from
        const char* sibling; // a folder beside them, holding a medium of the project
        const char* twin;    // the sibling's name mapped as the project folder was
        bool copied;         // the stored project file is still there
    };
    const Case cases[] = {
        {"copied with a suffix", "b/show", "b/show copy", "b/show2", "b/show copy2", true},
        {"copied with a changed last letter", "c/show1", "c/show2", "c/show10", "c/show20", true},
        {"moved under another name, the sibling's file missing", "d/show", "d/gig", "d/show extra",
         "d/gig extra", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string from = c.from, to = c.to, sibling = c.sibling, twin = c.twin;
        std::filesystem::create_directories(folder.nativeOf(to + "/Audio"));
        std::filesystem::create_directories(folder.nativeOf(twin + "/Audio"));
        folder.writeFile(to + "/Audio/take.wav", "RIFF");
        folder.writeFile(twin + "/Audio/loop.wav", "RIFF");
        folder.writeFile(to + "/show.rlpr", "x");
        if (c.copied) {
            std::filesystem::create_directories(folder.nativeOf(from + "/Audio"));
            std::filesystem::create_directories(folder.nativeOf(sibling + "/Audio"));
            folder.writeFile(from + "/show.rlpr", "x");
            folder.writeFile(from + "/Audio/take.wav", "RIFF");
            folder.writeFile(sibling + "/Audio/loop.wav", "RIFF");
        }
        makePoolStoredAt(from);
        PAudioClip* take = addClip(from + "/Audio/take.wav");
        PAudioClip* beside = addClip(sibling + "/Audio/loop.wav");
        alerts.setAnswer(1);
        const FNPath document = file(to + "/show.rlpr");
        EXPECT_TRUE(pool->connectMedia(&document, 1, 1));
        EXPECT_TRUE(pointsAt(take, to + "/Audio/take.wav")) << "the project's own take follows";
        EXPECT_TRUE(pointsAt(beside, sibling + "/Audio/loop.wav")) << "the sibling's medium was taken";
    }
}

// A moved project (its old file gone) whose working directory exists at the new place switches
// to it without asking, interactive or not; its takes follow.
TEST_F(PoolFoldersTest, aMovedProjectTakesTheNewFolderWithoutAsking) {
    for (const char* made : {"moved", "moved/show", "moved/show/Audio"}) folder.makeFolder(made);
    folder.writeFile("moved/show/show.rlpr", "x");
    folder.writeFile("moved/show/Audio/take.wav", "RIFF");
    for (int32 interactive : {0, 1}) {
        SCOPED_TRACE(interactive);
        makePoolStoredAt("gone/show");
        PAudioClip* take = addClip("gone/show/Audio/take.wav");
        const int32 before = alerts.countAlerts();
        const FNPath document = file("moved/show/show.rlpr");
        EXPECT_TRUE(pool->connectMedia(&document, interactive, 1));
        EXPECT_EQ(alerts.countAlerts(), before);
        EXPECT_EQ(selector.runs, 0);
        const FNPath want = dir("moved/show");
        EXPECT_TRUE(pool->getWorkingDirectory()->isEqual(&want));
        EXPECT_TRUE(pointsAt(take, "moved/show/Audio/take.wav"));
    }
}

// A working directory the project file leads to that is write-protected is made writable only
// after the question, only when interactive, and is protected again unless the answer is
// "Continue".
TEST_F(PoolFoldersTest, aProtectedNewWorkingDirectoryIsOnlyOpenedAfterTheQuestion) {
    struct Case {
        const char* what;
        bool copied; // the old project is still there (else it moved away)
        int32 interactive;
        int32 answer; // to every question
        bool result;
        bool writableAfter;
    };
    const Case cases[] = {
        {"copied, Continue", true, 1, 1, true, true},
        {"copied, Select Other", true, 1, 2, false, false},
        {"copied, Cancel", true, 1, 3, false, false},
        {"copied, not interactive", true, 0, 1, true, false},
        {"moved, Continue", false, 1, 1, true, true},
        {"moved, Cancel", false, 1, 3, false, false},
        {"moved, not interactive", false, 0, 1, true, false},
    };
    int32 n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string at = "run" + std::to_string(n++);
        const std::string from = at + "/old/show";
        const std::string to = at + "/new/show";
        for (const std::string& made : {at, at + "/old", at + "/new"}) folder.makeFolder(made);
        if (c.copied) {
            folder.makeFolder(from);
            folder.writeFile(from + "/show.rlpr", "x");
        }
        folder.makeFolder(to);
        folder.writeFile(to + "/show.rlpr", "x");
        lock(to);
        makePoolStoredAt(from);
        alerts.setAnswer(c.answer);
        selector.answers.clear();
        const int32 before = alerts.countAlerts();
        const FNPath document = file(to + "/show.rlpr");
        EXPECT_EQ(pool->connectMedia(&document, c.interactive, 1), c.result);
        EXPECT_EQ(foldersOwnerWritable(folder.nativeOf(to)), c.writableAfter);
        if (!c.interactive) {
            EXPECT_EQ(alerts.countAlerts(), before) << "nothing is asked";
        } else {
            EXPECT_GT(alerts.countAlerts(), before);
        }
    }
}

// Without a working directory and without asking there is no candidate: connecting fails;
// interactive, the folder selector decides.
// A copied project whose new working directory was made writable ("Continue") and then not
// used, because the moved-project question kept the original or cancelled the opening, finds
// that folder protected again.
TEST_F(PoolFoldersTest, aLiftedProtectionGoesBackWhenTheNewFolderIsNotUsed) {
    struct Case {
        const char* what;
        int32 movedAnswer; // to "The project file has been moved!"
        bool result;
        bool writableAfter;
    };
    const Case cases[] = {
        {"New (1) works there", 1, true, true},
        {"Old (2) keeps the original", 2, true, false},
        {"Cancel opens nothing", 3, false, false},
    };
    int32 n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string at = "lifted" + std::to_string(n++);
        const std::string from = at + "/old/show";
        const std::string to = at + "/new/show";
        for (const std::string& made : {at, at + "/old", at + "/new", from, to}) folder.makeFolder(made);
        folder.writeFile(from + "/show.rlpr", "x");
        folder.writeFile(to + "/show.rlpr", "x");
        lock(to);
        makePoolStoredAt(from);
        alerts.queueAnswers({1, c.movedAnswer});
        const FNPath document = file(to + "/show.rlpr");
        EXPECT_EQ(pool->connectMedia(&document, 1, 1), c.result);
        EXPECT_NE(std::string(alerts.getLastText().text8()).find("The project file has been moved!"),
                  std::string::npos);
        EXPECT_EQ(foldersOwnerWritable(folder.nativeOf(to)), c.writableAfter);
    }
}

TEST_F(PoolFoldersTest, noWorkingDirectoryFailsUnlessAFolderIsChosen) {
    folder.makeFolder("chosen");
    FoldersFreeSpaceScope space(uint64(1) << 40);
    struct Case {
        const char* what;
        int32 interactive;
        bool choose;
        bool result;
    };
    const Case cases[] = {
        {"not interactive", 0, false, false},
        {"interactive, cancelled", 1, false, false},
        {"interactive, chosen", 1, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (pool) pool->release();
        makePool("");
        selector.answers.clear();
        if (c.choose) selector.answers = {dir("chosen")};
        const FNPath document = file("somewhere/show.rlpr");
        EXPECT_EQ(pool->connectMedia(&document, c.interactive, 1), c.result);
        if (c.result) {
            const FNPath want = dir("chosen");
            EXPECT_TRUE(pool->getWorkingDirectory()->isEqual(&want));
        }
    }
}

// A medium charged to the volume that would keep less than 1000 bytes fails the check.
TEST_F(PoolFoldersTest, diskSpaceKeepsAThousandBytesOnTheVolume) {
    folder.makeFolder("project");
    makePool("project");
    PAudioClip* clip = addClip("project/take.wav");
    // 44100 frames of a mono 16-bit stand-in and the 1000 bytes of its header.
    const int64 size = pool->estimateConvertedSize(clip, 0.0, 0);
    ASSERT_GT(size, 0);
    EXPECT_EQ(pool->estimateConvertedSize(clip, 88200.0, 0), size * 2) << "twice the rate";
    struct Case {
        int64 freeBytes;
        bool enough;
    };
    const Case cases[] = {{size + 1000, true}, {size + 999, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.freeBytes);
        FoldersFreeSpaceScope space(uint64(c.freeBytes));
        for (bool perVolume : {false, true})
            EXPECT_EQ(pool->checkDiskSpace({clip}, 0.0, 0, perVolume), c.enough) << perVolume;
    }
}

} // namespace
