// The pool's missing files: the listing, relinking, and resolving through the path mappers and
// the panel, with posted messages held back while the media are walked.
#include "sequencer/foundation/files/fnpath.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/foundation/messages/fmessenger.h"
#include "sequencer/model/audio/paudioclip.h"
#include "sequencer/model/media/ppool.h"
#include "sequencer/ui/commands/gaction.h"
#include "sequencer/ui/trees/gtree.h"
#include "tests/model/audio/audiomodeltesting.h"
#include "tests/support/alertrecorder.h"
#include "tests/support/model/fakepoolwindows.h"
#include "tests/support/model/poolfakeclips.h"
#include "tests/support/tempfolder.h"
#include "tests/support/text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Progress displays, the relink panel and alerts are replaced by recorders, so resolving runs
// without a user and a test can ask afterwards what would have been shown.
class PoolMissingTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder.ok());
        folder.makeFolder("project");
        // Files put in "found" play the moved originals: missing media point into "project" and
        // are relinked to here.
        folder.makeFolder("found");
        const FNPath working = folder.path("project", FPath::kFolder);
        pool = new PPool(&working);
    }
    void TearDown() override {
        // The test's references to the clips go back first, then the pool. Clips of pools that a
        // test replaced on the way are in this list too.
        for (PAudioClip* clip : clips) clip->release();
        pool->release();
    }
    // A clip of the pool over the file at relative, written when it should exist.
    PAudioClip* addClip(const std::string& relative, bool exists) {
        // Without this write the clip still gets its path, but nothing lies there, which is all it
        // takes for the medium to be missing.
        if (exists) folder.writeFile(relative, "RIFF");
        String text;
        folder.path(relative).getFullPath(text);
        PAudioClip* clip = newPoolFakeClip(text.text16(), clips);
        // An EXPECT, because the fatal ASSERT macros return without a value and cannot be used in
        // a function that returns one.
        EXPECT_TRUE(pool->addMedia(clip));
        return clip;
    }
    std::vector<std::string> listMissing() {
        std::vector<FNPath*> list;
        // The paths in the list come with a reference for the caller, so each one is released once
        // its name has been copied.
        pool->collectMissingFiles(&list);
        std::vector<std::string> names;
        for (FNPath* path : list) {
            // Names without their folders are returned, which is why the tests give different
            // files different names.
            names.push_back(text8(path->getName()));
            path->release();
        }
        return names;
    }
    bool hasTitle(const char16* title) {
        const auto& titles = windows.getProgressTitles();
        return std::find(titles.begin(), titles.end(), text8(title)) != titles.end();
    }

    // These members are built before SetUp runs, so the replacements are in place when the first
    // pool and its clips are made.
    FakeClipAudioScope fakeAudio;
    TempFolder folder{"poolmissing"};
    AlertRecorder alerts;
    FakePoolWindows windows;
    PPool* pool = nullptr;
    std::vector<PAudioClip*> clips;
};

// The list is about files, not media: two clips of gone.wav give one path, and the clip whose file
// exists gives none.
TEST_F(PoolMissingTest, twoMediaOfOneMissingFileListItOnce) {
    addClip("project/gone.wav", false);
    addClip("project/gone.wav", false);
    addClip("project/here.wav", true);
    EXPECT_EQ(listMissing(), std::vector<std::string>{"gone.wav"});
    // Without a list the call still answers whether anything is missing.
    EXPECT_TRUE(pool->collectMissingFiles(nullptr));
}

// Above 40 media collecting shows its progress.
TEST_F(PoolMissingTest, collectingShowsProgressAboveFortyMedia) {
    struct Case {
        int32 media;
        bool progress;
    };
    // The two counts lie on either side of the limit: 40 media collect silently, 41 show the
    // progress.
    for (const Case& c : {Case{40, false}, Case{41, true}}) {
        SCOPED_TRACE(c.media);
        // The fixture's pool is replaced so that each count starts from zero. The new one goes
        // into the same member and is released by TearDown or by the next pass.
        pool->release();
        const FNPath working = folder.path("project", FPath::kFolder);
        pool = new PPool(&working);
        // The recorder is made anew in each pass, so a title shown for 41 media cannot be mistaken
        // for one of another pass.
        FakePoolWindows counted;
        // One place is left for the missing clip added below, which brings the pool to exactly
        // c.media.
        for (int32 i = 0; i < c.media - 1; i++) addClip("project/here" + std::to_string(i) + ".wav", true);
        addClip("project/gone.wav", false);
        EXPECT_EQ(listMissing(), std::vector<std::string>{"gone.wav"});
        const auto& titles = counted.getProgressTitles();
        EXPECT_EQ(std::count(titles.begin(), titles.end(), text8(PPool::kCollectingMissingTitle)) > 0,
                  c.progress);
    }
}

// Relinking answers 0 for done, 1 when no medium uses the old path and 2 when the new file does
// not exist. The clip's path and the tree's modified flag must change with 0 and with nothing
// else.
TEST_F(PoolMissingTest, relinkingAnswersWhatHappened) {
    PAudioClip* gone = addClip("project/gone.wav", false);
    folder.writeFile("found/gone.wav", "RIFF");
    const FNPath old = folder.path("project/gone.wav");
    const FNPath unused = folder.path("project/nobody.wav");
    const FNPath absent = folder.path("found/absent.wav");
    const FNPath found = folder.path("found/gone.wav");
    struct Case {
        const char* what;
        const FNPath* from;
        const FNPath* to;
        int32 result;
        const FNPath* after;
    };
    // The order matters: the refused cases need the clip still at its old path, and the last one
    // moves it away.
    const Case cases[] = {
        {"no medium refers to the path", &unused, &found, 1, &old},
        {"the new file does not exist: nothing changes", &old, &absent, 2, &old},
        {"relinked", &old, &found, 0, &found},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Adding the clip has changed the tree, and the flag would stay set from there. Clearing
        // it makes the check below speak for this relink alone.
        pool->getMediaTree()->setModified(false);
        EXPECT_EQ(pool->relinkMedia(*c.from, *c.to), c.result);
        EXPECT_TRUE(gone->getPath()->isEqual(c.after));
        EXPECT_EQ(pool->getMediaTree()->isModified(), c.result == 0);
    }
    // The medium is usable at once after the relink, without a further resolve.
    EXPECT_TRUE(gone->isOnline());
}

// Every missing path is offered to the mappers; above 100 paths with a progress.
TEST_F(PoolMissingTest, theMappersFindEveryPath) {
    // 100 and 101 missing paths lie on either side of the limit for showing progress.
    for (int32 paths : {100, 101}) {
        SCOPED_TRACE(paths);
        pool->release();
        const FNPath working = folder.path("project", FPath::kFolder);
        pool = new PPool(&working);
        FakePoolWindows counted;
        for (int32 i = 0; i < paths; i++) {
            // The count in front, as in "100take0.wav" and "101take0.wav", keeps the files of the
            // two passes apart in the shared temporary folder.
            const std::string name = std::to_string(paths) + "take" + std::to_string(i) + ".wav";
            addClip("project/" + name, false);
            // The same name is written in the other folder, so exchanging the folder is enough for
            // a mapper to find the file.
            folder.writeFile("found/" + name, "RIFF");
        }
        const FNPath found = folder.path("found", FPath::kFolder);
        // Mappings belong to the pool, so the one made in this pass needs its own.
        pool->addPathMapping(&found);
        EXPECT_TRUE(pool->resolveMissingFiles(false, true));
        EXPECT_TRUE(counted.getPanelRuns().empty()) << "nothing is left for the panel";
        const auto& titles = counted.getProgressTitles();
        EXPECT_EQ(std::count(titles.begin(), titles.end(), text8(PPool::kResolveMissingTitle)) > 0,
                  paths > 100);
        // Resolving has relinked the media themselves: a new walk finds nothing missing.
        EXPECT_FALSE(pool->collectMissingFiles(nullptr));
    }
}

// What the mappers do not find goes to the panel, which relinks what the user finds there.
TEST_F(PoolMissingTest, thePanelGetsThePathsLeft) {
    addClip("project/a.wav", false);
    addClip("project/b.wav", false);
    folder.writeFile("found/a2.wav", "RIFF");
    // The panel's answer is arranged beforehand: when it opens, a.wav is relinked to a file of
    // another name. For b.wav nothing is arranged.
    windows.relinkInPanel(folder.nativeOf("project/a.wav"), folder.path("found/a2.wav"));
    EXPECT_FALSE(pool->resolveMissingFiles(false, true)) << "b.wav stays missing";
    // Both paths are offered in a single run of the panel, in the order in which the media joined
    // the pool.
    ASSERT_EQ(windows.getPanelRuns().size(), 1u);
    EXPECT_EQ(windows.getPanelRuns()[0],
              (std::vector<std::string>{folder.nativeOf("project/a.wav"), folder.nativeOf("project/b.wav")}));
    EXPECT_EQ(listMissing(), std::vector<std::string>{"b.wav"});
}

// The first argument of resolveMissingFiles decides whether the user is told that nothing is
// missing. The answer is true either way.
TEST_F(PoolMissingTest, nothingMissingTellsOnlyWhenAsked) {
    addClip("project/here.wav", true);
    for (bool showNone : {false, true}) {
        SCOPED_TRACE(showNone);
        // The recorder lives through both passes, so the difference is checked and not the total.
        const int32 before = alerts.countAlerts();
        EXPECT_TRUE(pool->resolveMissingFiles(showNone, true));
        EXPECT_EQ(alerts.countAlerts() - before, showNone ? 1 : 0);
        if (showNone) {
            EXPECT_EQ(alerts.getLastText(), String(PPool::kNoFileMissingText));
        }
    }
}

// "Check Files" resolves without the mappers: a missing file goes to the panel even when a
// mapper would find it.
TEST_F(PoolMissingTest, checkFilesOffersThePanelWithoutTheMappers) {
    addClip("project/gone.wav", false);
    folder.writeFile("found/gone.wav", "RIFF");
    const FNPath found = folder.path("found", FPath::kFolder);
    // The mapping would find the file, so if the mappers were asked, nothing would be left and the
    // panel would not open.
    pool->addPathMapping(&found);
    auto* message = new FMessage(GAction::kInterpretMessage);
    // The true hands the new action over to the message; releasing the message is then enough.
    message->setObject(GAction::kActionAttribute,
                       new GAction(PPool::kCommandCategory, PPool::kCheckFilesCommand), true);
    EXPECT_EQ(pool->handleMessage(message), 1);
    message->release();
    ASSERT_EQ(windows.getPanelRuns().size(), 1u);
    EXPECT_EQ(windows.getPanelRuns()[0], std::vector<std::string>{folder.nativeOf("project/gone.wav")});
}

// Connecting interactively shows its progress from 41 media on; cancelling it answers false.
TEST_F(PoolMissingTest, connectingShowsProgressAndCanBeCancelled) {
    struct Case {
        int32 media;
        int32 interactive;
        int32 cancelAt; // -1: never
        bool progress;
        bool result;
    };
    // The second and third case differ in the interactive argument alone, which shows that 41
    // media are not enough by themselves. The last one is stopped at step 2 of its progress.
    const Case cases[] = {
        {40, 1, -1, false, true},
        {41, 1, -1, true, true},
        {41, 0, -1, false, true},
        {41, 1, 2, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.media << " media, interactive " << c.interactive);
        pool->release();
        const FNPath working = folder.path("project", FPath::kFolder);
        pool = new PPool(&working);
        FakePoolWindows counted;
        counted.cancelProgressAt(c.cancelAt);
        // All files exist, so a false answer can come from the cancelled progress and from nothing
        // else.
        for (int32 i = 0; i < c.media; i++) addClip("project/take" + std::to_string(i) + ".wav", true);
        const FNPath document = folder.path("project/show.rlpr");
        EXPECT_EQ(pool->connectMedia(&document, c.interactive, 1), c.result);
        const auto& titles = counted.getProgressTitles();
        EXPECT_EQ(std::count(titles.begin(), titles.end(), text8(PPool::kConnectingMediaTitle)) > 0,
                  c.progress);
    }
}

// The walks hold back posted messages and put the state they found back.
TEST_F(PoolMissingTest, postedMessagesAreHeldBackAndRestored) {
    addClip("project/gone.wav", false);
    FMessenger* messenger = FMessenger::instance();
    ASSERT_NE(messenger, nullptr);
    // Both starting states are needed. A walk that always resumed posting at its end would pass
    // with false and fail with true; one that never resumed would fail with false.
    for (bool before : {false, true}) {
        SCOPED_TRACE(before);
        messenger->setSuspended(before);
        pool->collectMissingFiles(nullptr);
        EXPECT_EQ(messenger->isSuspended(), before);
        // The file is missing and no mapping is set, so this walk goes on to the panel, and the
        // state must be restored after that too.
        pool->resolveMissingFiles(false, true);
        EXPECT_EQ(messenger->isSuspended(), before);
        const FNPath document = folder.path("project/show.rlpr");
        pool->connectMedia(&document, 0, 1);
        EXPECT_EQ(messenger->isSuspended(), before);
    }
    // The messenger is one shared instance and the last pass left it suspended, so it is released
    // here for the tests that follow.
    messenger->setSuspended(false);
}

} // namespace
