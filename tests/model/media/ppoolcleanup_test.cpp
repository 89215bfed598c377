// The pool's deletion and clean-up: which files go (never a shared one, outside the project
// folder only after the question), what a failure answers, the disk streaming held meanwhile,
// trashing the unused media as one undo step, deleting the files made since the last save,
// renaming a medium's file, and preparing an archive.
#include "sequencer/foundation/files/fnfilesystem.h"
#include "sequencer/foundation/files/fnpath.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/model/audio/maudioevent.h"
#include "sequencer/model/audio/paudioclip.h"
#include "sequencer/model/edit/nodes/mlistnode.h"
#include "sequencer/model/media/imediapool.h"
#include "sequencer/model/media/pmediadescriptor.h"
#include "sequencer/model/media/ppool.h"
#include "sequencer/model/project/mroot.h"
#include "sequencer/model/project/mtrackevent.h"
#include "sequencer/model/project/mtracklist.h"
#include "sequencer/model/time/transport/tgtransport.h"
#include "sequencer/ui/commands/gaction.h"
#include "sequencer/ui/commands/gactionprocessor.h"
#include "tests/model/audio/audiomodeltesting.h"
#include "tests/support/alertrecorder.h"
#include "tests/support/model/fakeaudioservices.h"
#include "tests/support/model/fakepoolwindows.h"
#include "tests/support/model/poolfakeclips.h"
#include "tests/support/model/poolhelpers.h"
#include "tests/support/scopedenv.h"
#include "tests/support/tempfolder.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Answers the two questions about new files, each with its own button.
struct CleanupGroupAnswers {
    // The hook is a plain function pointer, so what it answers and counts lives in static fields.
    // It tells the two questions apart by text alone: the one about recorded files gets recorded,
    // and whatever else is asked gets created.
    static int32 answer(const char16* text, int32, const char16*, const char16*, const char16*) {
        ++count;
        return std::u16string(text) == PPool::kDeleteRecordedQuestion ? recorded : created;
    }
    // These values outlive a test case, so a case sets both answers and puts count back to 0
    // before it installs the hook.
    static inline int32 recorded = 0;
    static inline int32 created = 0;
    static inline int32 count = 0;
};

// Clip audio over two files: the stand-in's file, then second.
class CleanupTwoFileAudio : public FakeClipAudio {
public:
    // Only the second path is kept here. The first goes to the base class, which goes on answering
    // for index 0.
    CleanupTwoFileAudio(const char16* first, const char16* secondPath)
        : FakeClipAudio(44100, 44100.0f, first), second(secondPath, FPath::kFile) {}
    CleanupTwoFileAudio(const CleanupTwoFileAudio& other) = default;
    // The copy has to be of this class, or it would lose the second file and its count of two.
    CmObject* clone() const override { return new CleanupTwoFileAudio(*this); }
    int32 countFiles() const override { return 2; }
    // The pointer leads into this object and is valid only as long as the object lives. The cast
    // is needed because a const method hands out a changeable path. An index other than 1 is left
    // to the base class.
    FNPath* getFilePath(int32 index) const override {
        return index == 1 ? const_cast<FNPath*>(&second) : FakeClipAudio::getFilePath(index);
    }
    // Index 1 takes the new path without looking at the disk and answers true. For other indexes
    // the base class decides. The archive test depends on this to see both paths change.
    bool setFilePath(int32 index, const FNPath& newPath) override {
        if (index != 1) return FakeClipAudio::setFilePath(index, newPath);
        second = newPath;
        return true;
    }

private:
    FNPath second;
};

// A project in "project" of a temporary folder, with "Audio" in it and "elsewhere" beside it.
class PoolCleanupTest : public ::testing::Test {
protected:
    // Builds the disk first and the project second, so the working folder exists by the time the
    // root is told about it. That folder is the border between inside and outside in the tests
    // below. Nothing is put into the pool here: a test starts with no media.
    void SetUp() override {
        ASSERT_TRUE(folder.ok());
        folder.makeFolder("project");
        folder.makeFolder("project/Audio");
        folder.makeFolder("elsewhere");
        folder.makeFolder("trash-home");
        root = new MRoot(nullptr);
        setPoolWorkingFolder(*root, folder.path("project", FPath::kFolder));
        list = addPoolTrackList(*root);
        // The pool is borrowed from the root and never released by the fixture, so it must not be
        // used after TearDown has released the root.
        pool = root->getPool();
        ASSERT_NE(pool, nullptr);
    }
    void TearDown() override {
        // The clips in this list carry a reference of the test's own, given back here. It is why a
        // test may still hand a deleted clip's pointer to containsMedia or removeMedium: leaving
        // the pool does not destroy the clip.
        for (PAudioClip* clip : clips) clip->release();
        root->release();
    }

    // Turns a path relative to the temporary folder into the form the pool stores. The file need
    // not exist, which the tests of missing files use.
    FNPath pathOf(const std::string& relative) const {
        return FNPath(poolProgramPath(folder.nativeOf(relative)).text16(), FPath::kFile);
    }
    // A clip over relative (the file written unless told otherwise), listed in the pool.
    PAudioClip* clipOver(const std::string& relative, bool write = true, bool list = true) {
        // A second medium over a file that is already there passes false for write. The same false
        // gives a medium whose file is missing when nothing else wrote it.
        if (write) folder.writeFile(relative, "RIFF");
        // The clip is collected in clips, which gives back the test's reference at the end. Inside
        // this function the parameter list hides the track list member of the same name.
        PAudioClip* clip = newPoolFakeClip(poolProgramPath(folder.nativeOf(relative)).text16(), clips);
        if (list) {
            EXPECT_TRUE(pool->addMedia(clip)) << relative;
        }
        return clip;
    }
    // Makes the clip count as used: an audio event over it goes into a new track, and the track
    // into the project's list. Tests of unused media need this to have something that must stay.
    void play(PAudioClip* clip) {
        auto* node = new MListNode(u"Track");
        auto* track = new MTrackEvent(node);
        // The track holds the node from here on, so the local reference can go. The later call on
        // node relies on the track's reference.
        node->release();
        auto* event = new MAudioEvent(clip);
        event->setLength(1.0);
        // The event and the track are handed over to their lists and not released here.
        EXPECT_TRUE(node->addEvent(event));
        EXPECT_TRUE(list->addEvent(track));
    }
    // Gives the first file only. A test of a clip with two files has to ask getPath for the other
    // index itself.
    std::string nativeOf(const PMediaDescriptor& medium) const {
        std::string native;
        FNFileSystem::toNativePath(medium.getPath(0), native);
        return native;
    }

    // A fixture object is made anew for each test, so tests never see each other's files. Cases
    // within one test do share the folder, hence the running number in their file names.
    TempFolder folder{"ppoolcleanup"};
    MRoot* root = nullptr;
    MTrackList* list = nullptr;
    PPool* pool = nullptr;
    std::vector<PAudioClip*> clips;
};

// Sharing is judged before anything leaves: even when both users of the file go in one call, the
// file stays. Deleting new files follows another rule, shown in aFileOnlyNewMediaNameGoesWithThem.
TEST_F(PoolCleanupTest, aFileSharedByTwoMediaIsNeverDeleted) {
    struct Case {
        const char* what;
        bool deleteBoth;
    };
    const Case cases[] = {{"both media deleted together", true}, {"one of the two deleted", false}};
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string file = "project/Audio/shared" + std::to_string(n++) + ".wav";
        PAudioClip* first = clipOver(file);
        // Same path, not written again: two media now name one file.
        PAudioClip* second = clipOver(file, false);
        std::vector<PMediaDescriptor*> doomed{first};
        if (c.deleteBoth) doomed.push_back(second);
        // The answer is true although the file stays. A file kept because it is shared does not
        // count as a failure, and the medium still leaves the pool.
        EXPECT_TRUE(pool->deleteMedia(nullptr, doomed, PPool::kDeleteFilesBit));
        EXPECT_TRUE(folder.exists(file));
        EXPECT_FALSE(pool->containsMedia(first));
        EXPECT_EQ(pool->containsMedia(second), !c.deleteBoth);
        // Clears the survivor of the second case, so that no medium of this case is left in the
        // pool.
        pool->removeMedium(second);
    }
}

// A file goes only when no other medium of the pool names it as any of its files: the second
// file of a clip, and the file a new copy shares with a saved clip, stay while another plays them.
TEST_F(PoolCleanupTest, aFileAnotherMediumStillNamesStays) {
    // In both cases the kept file has another user. In the first, the doomed clip names own0.wav
    // and kept0.wav: own0.wav goes, kept0.wav stays. In the second, a new medium and a saved one
    // name kept1.wav, and it stays as well.
    FakeAudioServices services;
    struct Case {
        const char* what;
        bool newFiles;
    };
    const Case cases[] = {{"deleting a clip whose second file another clip plays", false},
                          {"deleting the new files, one a copy over a saved clip's file", true}};
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string tag = std::to_string(n++);
        const std::string own = "project/Audio/own" + tag + ".wav";
        const std::string shared = "project/Audio/kept" + tag + ".wav";
        folder.writeFile(own, "RIFF");
        PAudioClip* saved = clipOver(shared);
        PAudioClip* doomed = nullptr;
        // The doomed clip alone carries the new flag, while saved has none. That one user without
        // the flag is enough to keep the file.
        if (c.newFiles) {
            doomed = clipOver(shared, false);
            doomed->setStateFlag(PMediaDescriptor::kNewFile, true);
            EXPECT_TRUE(pool->deleteNewFiles(false));
        } else {
            // The shared file is put at index 1 on purpose: a check that looked at first files
            // only would miss the shared one and delete it.
            auto* audio = new CleanupTwoFileAudio(poolProgramPath(folder.nativeOf(own)).text16(),
                                                  poolProgramPath(folder.nativeOf(shared)).text16());
            doomed = new PAudioClip(audio);
            // The clip keeps the audio, so the local reference is dropped. The clip itself goes
            // into clips by hand because it was not made through clipOver.
            audio->release();
            clips.push_back(doomed);
            ASSERT_TRUE(pool->addMedia(doomed));
            EXPECT_TRUE(pool->deleteMedia(nullptr, {doomed}, PPool::kDeleteFilesBit));
            EXPECT_FALSE(folder.exists(own)) << "the clip's own file goes";
            EXPECT_FALSE(pool->containsMedia(doomed));
        }
        EXPECT_TRUE(folder.exists(shared));
        pool->removeMedium(saved);
        pool->removeMedium(doomed);
    }
}

// The files made since the last save go together: a file only new media name goes with them,
// a file a saved medium names as well stays.
TEST_F(PoolCleanupTest, aFileOnlyNewMediaNameGoesWithThem) {
    // What decides is whether all media that name the file are new. With new0.wav both are, so it
    // goes although two media share it. With new1.wav the second is a saved one, so the file
    // stays.
    FakeAudioServices services;
    struct Case {
        const char* what;
        bool secondIsNew;
        bool fileStays;
    };
    const Case cases[] = {{"two new media over one file", true, false},
                          {"a new medium over a saved medium's file", false, true}};
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string file = "project/Audio/new" + std::to_string(n++) + ".wav";
        PAudioClip* first = clipOver(file);
        PAudioClip* second = clipOver(file, false);
        first->setStateFlag(PMediaDescriptor::kNewFile, true);
        if (c.secondIsNew) second->setStateFlag(PMediaDescriptor::kNewFile, true);
        // Without asking, and true in both cases: keeping a file for a saved medium is no failure.
        EXPECT_TRUE(pool->deleteNewFiles(false));
        EXPECT_EQ(folder.exists(file), c.fileStays);
        pool->removeMedium(first);
        pool->removeMedium(second);
    }
}

// A project file names the files the pool deletes: outside the project folder (links resolved)
// nothing goes without the one question.
TEST_F(PoolCleanupTest, filesOutsideTheProjectFolderGoOnlyAfterTheQuestion) {
    // The link makes a path that begins with the project folder end up in "elsewhere". A
    // comparison of path texts would take it for an inside file.
    ASSERT_EQ(::symlink(folder.nativeOf("elsewhere").c_str(), folder.nativeOf("project/linked").c_str()), 0);
    struct Case {
        const char* what;
        int32 answer;
        bool outsideGoes;
    };
    // Only the answer 1 deletes. Closing the box answers 0 and has to count like Skip, so that no
    // file is lost without a clear yes.
    const Case cases[] = {
        {"Delete", 1, true},
        {"Skip", 2, false},
        {"the box closed", 0, false},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string tag = std::to_string(n++);
        // Four ways to name a file: inside, plainly outside, outside through "..", and outside
        // through the link. The last two begin with the project folder's path. On disk they become
        // elsewhere/up0.wav and elsewhere/link0.wav in the first case, which is where the loop
        // below looks for them.
        PAudioClip* inside = clipOver("project/Audio/in" + tag + ".wav");
        PAudioClip* outside = clipOver("elsewhere/out" + tag + ".wav");
        PAudioClip* forged = clipOver("project/../elsewhere/up" + tag + ".wav");
        PAudioClip* linked = clipOver("project/linked/link" + tag + ".wav");
        AlertRecorder alerts;
        alerts.setAnswer(c.answer);
        // The answer is false as soon as media stayed behind, even when the user chose that with
        // Skip.
        EXPECT_EQ(pool->deleteMedia(nullptr, {inside, outside, forged, linked}, PPool::kDeleteFiles),
                  c.outsideGoes);
        EXPECT_EQ(alerts.countAlerts(), 1) << "one question for the operation";
        // The question lists the outside files by name, and a file inside must not appear in it,
        // since it goes whatever the answer is.
        const std::string question = text8(alerts.getLastText());
        EXPECT_NE(question.find("out" + tag + ".wav"), std::string::npos) << question;
        EXPECT_NE(question.find("up" + tag + ".wav"), std::string::npos) << question;
        EXPECT_EQ(question.find("in" + tag + ".wav"), std::string::npos) << question;
        EXPECT_FALSE(folder.exists("project/Audio/in" + tag + ".wav")) << "inside goes unasked";
        EXPECT_FALSE(pool->containsMedia(inside));
        for (auto [medium, file] : {std::pair{outside, "elsewhere/out"}, std::pair{forged, "elsewhere/up"},
                                    std::pair{linked, "elsewhere/link"}}) {
            // The three outside files share one fate, because there is one question for all of
            // them. A medium whose file was skipped stays in the pool together with its file.
            EXPECT_EQ(folder.exists(file + tag + ".wav"), !c.outsideGoes) << file;
            EXPECT_EQ(pool->containsMedia(medium), !c.outsideGoes) << file;
        }
    }
    AlertRecorder alerts;
    PAudioClip* inside = clipOver("project/Audio/alone.wav");
    EXPECT_TRUE(pool->deleteMedia(nullptr, {inside}, PPool::kDeleteFiles));
    EXPECT_EQ(alerts.countAlerts(), 0) << "files inside the folder are not asked for";
}

// A project whose media name files outside its folder loses none of them through emptying the
// Trash without the question, the live flag included; the media of skipped files stay trashed.
TEST_F(PoolCleanupTest, emptyingTheTrashAsksBeforeFilesOutsideTheProjectGo) {
    // On a freedesktop system the user's Trash lies below XDG_DATA_HOME. Pointing it into the
    // temporary folder keeps the test out of the real one.
    ScopedEnv dataHome("XDG_DATA_HOME", folder.nativeOf("trash-home"));
    struct Case {
        bool live;
        int32 questions;
    };
    // With the live flag on, only the question about outside files comes. With it off, the Trash's
    // own question comes first, which makes two.
    const Case cases[] = {{true, 1}, {false, 2}};
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.live);
        PoolLiveFlagScope live(c.live);
        const std::string tag = std::to_string(n++);
        PAudioClip* inside = clipOver("project/Audio/binned" + tag + ".wav");
        PAudioClip* forged = clipOver("project/../elsewhere/precious" + tag + ".wav");
        // This moves the medium within the pool. The files are still where they were, and go or
        // stay when the Trash is emptied.
        ASSERT_TRUE(pool->moveMediumToTrash(inside));
        ASSERT_TRUE(pool->moveMediumToTrash(forged));
        // "Erase" for the Trash's own question, then "Skip" for the files outside.
        CleanupGroupAnswers::count = 0;
        // The lambda captures nothing, because it has to become a plain function pointer. That is
        // why it counts in a static field.
        AlertHook previous =
            setAlertHook([](const char16* text, int32, const char16*, const char16*, const char16*) -> int32 {
                ++CleanupGroupAnswers::count;
                // The outside question is known by how it begins, not by the whole text, since
                // file names can follow. It gets 2 for Skip, and other questions get 1.
                return std::u16string(text).find(PPool::kDeleteOutsideQuestion) == 0 ? 2 : 1;
            });
        // The command answers 1 for handled, even though one of the two files was skipped.
        EXPECT_EQ(sendPoolCommand(*pool, GAction::kInterpretMessage, PPool::kEmptyTrashCommand), 1);
        // The former hook goes back right after the call, before the checks, so it is in place
        // again whatever they find.
        setAlertHook(previous);
        EXPECT_EQ(CleanupGroupAnswers::count, c.questions);
        EXPECT_FALSE(folder.exists("project/Audio/binned" + tag + ".wav"));
        EXPECT_TRUE(folder.exists("elsewhere/precious" + tag + ".wav"));
        EXPECT_TRUE(pool->isMediumInTrash(forged));
        // The skipped medium is still in the Trash. Left there, it would be among the media the
        // next case empties.
        pool->removeMedium(forged);
    }
}

// A file that could not go keeps its medium, and the answer says so.
TEST_F(PoolCleanupTest, aFileThatStaysKeepsItsMediumAndIsReportedWithBitTwo) {
    // A failure is needed here: the test never makes the folder named as data home, and with the
    // live flag on the file then cannot go.
    PoolLiveFlagScope live(true);
    ScopedEnv dataHome("XDG_DATA_HOME", folder.nativeOf("no-trash/home"));
    struct Case {
        int32 bits;
        int32 messages;
    };
    // The report bit changes only whether the user is told. The answer is false in both cases.
    const Case cases[] = {{PPool::kDeleteFilesBit, 0},
                          {PPool::kDeleteFilesBit | PPool::kReportFailuresBit, 1}};
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bits);
        const std::string file = "project/Audio/stuck" + std::to_string(n++) + ".wav";
        PAudioClip* stuck = clipOver(file);
        // This path has no file behind it. The medium stands after the stuck one in the list, so
        // its removal shows that one failure does not stop the rest.
        PAudioClip* gone = clipOver(file + ".gone", false);
        AlertRecorder alerts;
        EXPECT_FALSE(pool->deleteMedia(nullptr, {stuck, gone}, c.bits));
        EXPECT_EQ(alerts.countAlerts(), c.messages);
        if (c.messages) {
            EXPECT_EQ(text8(alerts.getLastText()), text8(PPool::kDeleteFailedMessage));
        }
        EXPECT_TRUE(folder.exists(file));
        EXPECT_TRUE(pool->containsMedia(stuck));
        EXPECT_FALSE(pool->containsMedia(gone)) << "a medium without a file goes";
    }
}

// Deleting files holds the streaming once and lets it go again, so the depth is back at 0. Media
// that leave without their files need no hold at all.
TEST_F(PoolCleanupTest, theDiskStreamingIsHeldWhileFilesAreDeleted) {
    FakeAudioServices services;
    struct Case {
        const char* what;
        int32 bits;
        int32 suspensions;
    };
    const Case cases[] = {{"files deleted", PPool::kDeleteFiles, 1},
                          {"media only leave", PPool::kKeepFiles, 0}};
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The services count over the whole test, so a case compares with the count from before
        // its own call.
        const int32 before = services.countSuspensions();
        PAudioClip* clip = clipOver("project/Audio/held" + std::to_string(n++) + ".wav");
        EXPECT_TRUE(pool->deleteMedia(nullptr, {clip}, c.bits));
        EXPECT_EQ(services.countSuspensions() - before, c.suspensions);
        EXPECT_EQ(services.getSuspendDepth(), 0);
        EXPECT_EQ(services.countPlaybackStops(), 0) << "playback goes on";
    }
    // Already held by someone else: the deletion neither holds nor lets go.
    services.suspendDiskStreaming(false);
    const int32 before = services.countSuspensions();
    EXPECT_TRUE(pool->deleteMedia(nullptr, {clipOver("project/Audio/held.wav")}, PPool::kDeleteFiles));
    EXPECT_EQ(services.countSuspensions(), before);
    EXPECT_EQ(services.getSuspendDepth(), 1);
}

TEST_F(PoolCleanupTest, manyDeletionsShowACancellableProgress) {
    FakePoolWindows windows;
    // Must be set before the deletion, since deleteMedia runs its progress to the end before it
    // returns.
    windows.cancelProgressAt(50);
    std::vector<PMediaDescriptor*> doomed;
    // Exactly the count at which the progress appears. One medium less shows none, as the second
    // half of the test checks.
    for (int i = 0; i < PPool::kDeleteProgressCount; i++)
        doomed.push_back(clipOver("project/Audio/many" + std::to_string(i) + ".wav"));
    // Cancelling undoes nothing: media handled before it are gone, like the first, and those not
    // reached stay with their files, like the last.
    EXPECT_FALSE(pool->deleteMedia(nullptr, doomed, PPool::kDeleteFiles)) << "cancelled: media stayed";
    ASSERT_EQ(windows.getProgressTitles(), std::vector<std::string>{text8(PPool::kDeletingFilesTitle)});
    EXPECT_FALSE(pool->containsMedia(doomed.front()));
    EXPECT_TRUE(pool->containsMedia(doomed.back()));
    // The file with number 100 was made only if the loop above ran past 100, so this line needs
    // kDeleteProgressCount to be greater than 100.
    EXPECT_TRUE(folder.exists("project/Audio/many100.wav"));

    // Taking one off puts the second round below the count whatever the cancelled round managed.
    // The pointers of deleted media can still be asked about because clips holds them.
    doomed.pop_back();
    std::vector<PMediaDescriptor*> fewer;
    for (PMediaDescriptor* medium : doomed)
        if (pool->containsMedia(medium)) fewer.push_back(medium);
    EXPECT_TRUE(pool->deleteMedia(nullptr, fewer, PPool::kDeleteFiles));
    // Still the one title of the first round: the windows object keeps it over both calls.
    EXPECT_EQ(windows.getProgressTitles().size(), 1u) << "no progress below the count";
}

// Where each medium ends up: removed, in the Trash, or where it was.
TEST_F(PoolCleanupTest, unusedMediaAreRemovedOrTrashedAndTrashingIsOneUndoStep) {
    enum Place { kGone, kTrash, kAudio };
    struct Case {
        const char* what;
        bool processor;
        bool toTrash;
        bool includeTrashed;
        Place unused;
        Place trashed;
    };
    // The columns after the name are the processor, toTrash and includeTrashed, then where the two
    // unplayed media end. includeTrashed matters only for removal: in the last case it is true,
    // yet the trashed medium stays in the Trash because trashing is asked for.
    const Case cases[] = {
        {"the command: undoable trashing", true, true, false, kTrash, kTrash},
        {"after opening: everything unused goes", false, false, true, kGone, kGone},
        {"removing outside the Trash", false, false, false, kGone, kTrash},
        {"trashing without undo", false, true, true, kTrash, kTrash},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string tag = std::to_string(n++);
        PAudioClip* used = clipOver("project/Audio/used" + tag + ".wav");
        play(used);
        PAudioClip* unused = clipOver("project/Audio/unused" + tag + ".wav");
        PAudioClip* trashed = clipOver("project/Audio/trashed" + tag + ".wav");
        // No track plays this one either, so it is unused and in the Trash at once. Whether it
        // goes depends on includeTrashed.
        ASSERT_TRUE(pool->moveMediumToTrash(trashed));
        // A new processor for each case, so the step found below can only come from this call.
        GActionProcessor processor;
        EXPECT_TRUE(pool->removeUnusedMedia(c.processor ? &processor : nullptr, c.toTrash, c.includeTrashed));
        // Membership is asked first, and the Trash only for media the pool still contains.
        auto placeOf = [this](PMediaDescriptor* medium) {
            return !pool->containsMedia(medium) ? kGone : pool->isMediumInTrash(medium) ? kTrash : kAudio;
        };
        EXPECT_EQ(placeOf(used), kAudio);
        EXPECT_EQ(placeOf(unused), c.unused);
        EXPECT_EQ(placeOf(trashed), c.trashed);
        if (c.processor) {
            GAction* step = processor.getUndoAction();
            ASSERT_NE(step, nullptr);
            EXPECT_EQ(text8(step->getTitle()), text8(PPool::kTrashUnusedMediaTitle));
            // One undo is enough to bring the unused medium back. The medium that was trashed
            // beforehand is not part of the step and must not move with it.
            ASSERT_TRUE(processor.undo());
            EXPECT_EQ(placeOf(unused), kAudio);
            EXPECT_EQ(placeOf(trashed), kTrash) << "what was in the Trash stays there";
            ASSERT_TRUE(processor.redo());
            EXPECT_EQ(placeOf(unused), kTrash);
        }
        // The used clips stay in the pool on purpose. When the loop ends they are all that is
        // left, so the call after it finds nothing unused, answers false and records no step.
        for (PMediaDescriptor* medium :
             {static_cast<PMediaDescriptor*>(unused), static_cast<PMediaDescriptor*>(trashed)})
            pool->removeMedium(medium);
    }
    GActionProcessor processor;
    EXPECT_FALSE(pool->removeUnusedMedia(&processor, true, false));
    EXPECT_EQ(processor.getUndoAction(), nullptr) << "nothing unused: no undo step";
}

// New files come in two groups, recorded and otherwise created, with a question for each. Keeping
// one group does not spare the other, and the second question comes even after a no to the first.
TEST_F(PoolCleanupTest, theFilesMadeSinceTheLastSaveGoByGroup) {
    FakeAudioServices services;
    struct Case {
        const char* what;
        bool ask;
        int32 recordedAnswer;
        int32 createdAnswer;
        bool recordedGoes;
        bool createdGoes;
        int32 questions;
    };
    const Case cases[] = {
        {"without asking both go", false, 0, 0, true, true, 0},
        {"both asked, both deleted", true, 1, 1, true, true, 2},
        {"recorded kept", true, 2, 1, false, true, 2},
        {"created kept", true, 1, 2, true, false, 2},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string tag = std::to_string(n++);
        PAudioClip* recorded = clipOver("project/Audio/rec" + tag + ".wav");
        recorded->setStateFlag(PMediaDescriptor::kRecorded, true);
        // A track plays the recorded clip, and its file goes all the same: being used does not
        // protect a new file here.
        play(recorded);
        PAudioClip* created = clipOver("project/Audio/new" + tag + ".wav");
        created->setStateFlag(PMediaDescriptor::kNewFile, true);
        PAudioClip* archived = clipOver("project/Audio/saved" + tag + ".wav");
        // Both flags are set, and the archived one wins: the file stays although it is marked as
        // new.
        archived->setStateFlag(PMediaDescriptor::kNewFile | PMediaDescriptor::kArchived, true);
        PAudioClip* plain = clipOver("project/Audio/plain" + tag + ".wav");

        CleanupGroupAnswers::recorded = c.recordedAnswer;
        CleanupGroupAnswers::created = c.createdAnswer;
        CleanupGroupAnswers::count = 0;
        AlertHook previous = setAlertHook(&CleanupGroupAnswers::answer);
        // True also when a group was kept by the user's answer. Skipping a file outside the
        // project answers false instead, as the next test shows.
        EXPECT_TRUE(pool->deleteNewFiles(c.ask));
        setAlertHook(previous);
        EXPECT_EQ(CleanupGroupAnswers::count, c.questions);
        EXPECT_EQ(folder.exists("project/Audio/rec" + tag + ".wav"), !c.recordedGoes);
        EXPECT_EQ(folder.exists("project/Audio/new" + tag + ".wav"), !c.createdGoes);
        EXPECT_TRUE(folder.exists("project/Audio/saved" + tag + ".wav"));
        EXPECT_TRUE(folder.exists("project/Audio/plain" + tag + ".wav"));
        // deleteNewFiles takes away files, not media. A medium stays in the pool even though its
        // file is gone.
        for (PMediaDescriptor* medium :
             {static_cast<PMediaDescriptor*>(recorded), static_cast<PMediaDescriptor*>(created)})
            EXPECT_TRUE(pool->containsMedia(medium)) << "the media stay";
        // The recorded clip is left in, as its track still plays it. Later cases check names with
        // their own number, so it does not disturb them.
        for (PMediaDescriptor* medium :
             {static_cast<PMediaDescriptor*>(created), static_cast<PMediaDescriptor*>(archived),
              static_cast<PMediaDescriptor*>(plain)})
            pool->removeMedium(medium);
    }
    // Unlike deleteMedia, which lets playback go on, this deletion stops it.
    EXPECT_GE(services.countPlaybackStops(), 1) << "playback stops while the files go";
    EXPECT_EQ(services.getSuspendDepth(), 0);
}

// Passing false switches off only the questions about the two groups. The question about files
// outside the project still comes.
TEST_F(PoolCleanupTest, aNewFileOutsideTheProjectFolderIsDeletedOnlyAfterTheQuestion) {
    PAudioClip* outside = clipOver("elsewhere/made.wav");
    outside->setStateFlag(PMediaDescriptor::kNewFile, true);
    AlertRecorder alerts;
    alerts.setAnswer(2);
    EXPECT_FALSE(pool->deleteNewFiles(false));
    EXPECT_EQ(alerts.countAlerts(), 1);
    EXPECT_TRUE(folder.exists("elsewhere/made.wav"));
    alerts.setAnswer(1);
    // The first call left the file and the new flag in place, so the same call with another answer
    // can finish the job.
    EXPECT_TRUE(pool->deleteNewFiles(false));
    EXPECT_FALSE(folder.exists("elsewhere/made.wav"));
}

// Runs the program in another current folder for one test.
class CleanupCurrentFolder {
public:
    // The current folder belongs to the whole process, so it has to be put back before another
    // test runs. If it cannot be read, before stays empty and the destructor does not change back.
    explicit CleanupCurrentFolder(const std::string& path) {
        char buffer[4096];
        if (getcwd(buffer, sizeof buffer)) before = buffer;
        EXPECT_EQ(0, chdir(path.c_str())) << path;
    }
    // A copy would go back to the old folder a second time, at the end of its own life.
    CleanupCurrentFolder(const CleanupCurrentFolder&) = delete;
    CleanupCurrentFolder& operator=(const CleanupCurrentFolder&) = delete;
    // A destructor cannot return early with a fatal check, so a failed way back is reported as an
    // ordinary failure.
    ~CleanupCurrentFolder() {
        if (!before.empty() && chdir(before.c_str()) != 0) ADD_FAILURE() << before;
    }

private:
    std::string before;
};

// A stored path that is not absolute names no file of the project: renaming it would rename a
// file of whatever folder the program runs in.
TEST_F(PoolCleanupTest, aRelativeStoredPathRenamesNoFileOfTheCurrentFolder) {
    // The file really exists in the folder the program runs in, so a refusal cannot come from a
    // missing file.
    folder.writeFile("take.wav", "RIFF");
    const CleanupCurrentFolder inTemp(folder.nativeOf(""));
    // Made without clipOver, which would turn the name into a full path.
    PAudioClip* clip = newPoolFakeClip(u"take.wav", clips);
    ASSERT_TRUE(pool->addMedia(clip));
    EXPECT_FALSE(pool->renameMediumFile(clip, u"renamed", false));
    EXPECT_TRUE(folder.exists("take.wav"));
    EXPECT_FALSE(folder.exists("renamed.wav"));
}

// A refused rename changes nothing and answers false, but only two reasons are told to the user: a
// taken name and a missing file. The others, such as a separator in the name or a running
// recording, are refused without a message.
TEST_F(PoolCleanupTest, renamingIsRefusedUnlessAPlainFreeNameInTheFilesOwnFolder) {
    PAudioClip* clip = clipOver("project/Audio/take.wav");
    // A second medium over the same file, needed at the end: after the rename both must name the
    // new file.
    PAudioClip* twin = clipOver("project/Audio/take.wav", false);
    folder.writeFile("project/Audio/taken.wav", "RIFF");
    PAudioClip* trashed = clipOver("project/Audio/trashed.wav");
    ASSERT_TRUE(pool->moveMediumToTrash(trashed));
    PAudioClip* missing = clipOver("project/Audio/missing.wav", false);
    struct Case {
        const char* what;
        PAudioClip* medium;
        const char16* name;
        const char* message;
        bool whileRecording = false;
    };
    const Case cases[] = {
        {"a separator", clip, u"../take", nullptr},
        {"a back slash", clip, u"sub\\take", nullptr},
        {"dot dot", clip, u"..", nullptr},
        {"dot", clip, u".", nullptr},
        {"empty", clip, u"", nullptr},
        {"a taken name", clip, u"taken", "taken.wav already exists!"},
        {"in the Trash", trashed, u"fine", nullptr},
        {"a missing file", missing, u"fine", "The file is missing!"},
        {"while the transport records", clip, u"fine", nullptr, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The transport exists only in the recording case and is gone when the case ends. The pool
        // is not handed it and has to find out by itself that something records.
        std::unique_ptr<TGTransport> transport;
        if (c.whileRecording) {
            transport = std::make_unique<TGTransport>();
            ASSERT_TRUE(transport->recordOn(0.0));
        }
        AlertRecorder alerts;
        alerts.setAnswer(2);
        EXPECT_FALSE(pool->renameMediumFile(c.medium, c.name, true));
        EXPECT_EQ(alerts.countAlerts(), c.message ? 1 : 0);
        if (c.message) {
            EXPECT_EQ(text8(alerts.getLastText()), c.message);
        }
    }
    EXPECT_TRUE(folder.exists("project/Audio/take.wav"));
    EXPECT_TRUE(folder.exists("project/Audio/taken.wav"));
    // "fine" was tried for the trashed, the missing and the recording case. None of them may have
    // made this file.
    EXPECT_FALSE(folder.exists("project/Audio/fine.wav"));

    // The medium's own file does not count as a taken name: the call succeeds and the file stays.
    EXPECT_TRUE(pool->renameMediumFile(clip, u"take", true)) << "the same name";
    EXPECT_TRUE(folder.exists("project/Audio/take.wav"));
    EXPECT_TRUE(pool->renameMediumFile(clip, u"renamed", true));
    EXPECT_FALSE(folder.exists("project/Audio/take.wav"));
    EXPECT_TRUE(folder.exists("project/Audio/renamed.wav"));
    EXPECT_EQ(nativeOf(*clip), folder.nativeOf("project/Audio/renamed.wav"));
    EXPECT_EQ(nativeOf(*twin), folder.nativeOf("project/Audio/renamed.wav")) << "every user follows";
}

// A renamed folder takes the paths inside it along, and only those.
TEST_F(PoolCleanupTest, aRenamedFolderMovesThePathsInsideIt) {
    // This name begins with "Audio" as well. Comparing texts without regard to where a folder name
    // ends would wrongly turn project/AudioX/prefix.wav into a path in the renamed folder.
    folder.makeFolder("project/AudioX");
    struct Case {
        const char* file;
        const char* after;
    };
    const Case cases[] = {
        {"project/Audio/inside.wav", "project/Takes/inside.wav"},
        {"project/AudioX/prefix.wav", "project/AudioX/prefix.wav"},
        {"elsewhere/other.wav", "elsewhere/other.wav"},
    };
    std::vector<PAudioClip*> made;
    for (const Case& c : cases) made.push_back(clipOver(c.file));
    const FNPath audio(poolProgramPath(folder.nativeOf("project/Audio")).text16(), FPath::kFolder);
    // The new name must be a single plain folder name. When it is refused, the stored paths stay
    // as they were.
    for (const char16* refused : {u"../Takes", u"", u"..", u"a/b"}) {
        EXPECT_FALSE(pool->rebaseMediaPaths(audio, refused)) << text8(refused);
        EXPECT_EQ(nativeOf(*made[0]), folder.nativeOf(cases[0].file)) << text8(refused);
    }
    // Only the stored paths change. The test makes no "Takes" folder and moves no file, so
    // renaming the folder on disk is not part of this call.
    EXPECT_TRUE(pool->rebaseMediaPaths(audio, u"Takes"));
    for (size_t i = 0; i < made.size(); i++) {
        SCOPED_TRACE(cases[i].file);
        EXPECT_EQ(nativeOf(*made[i]), folder.nativeOf(cases[i].after));
        pool->removeMedium(made[i]);
    }
}

// A medium's own rename reaches the pool's.
TEST_F(PoolCleanupTest, aMediumsRenameGoesThroughThePool) {
    PAudioClip* clip = clipOver("project/Audio/own.wav");
    FakeAudioServices services;
    // Called through the interface, where 0 means success and 1 a refusal, the reverse of the
    // pool's own true and false.
    IMediaDescriptor* descriptor = clip;
    EXPECT_EQ(descriptor->renameFile(u"a/b", 0), 1);
    EXPECT_EQ(descriptor->renameFile(u"mine", 0), 0);
    EXPECT_TRUE(folder.exists("project/Audio/mine.wav"));
    EXPECT_EQ(nativeOf(*clip), folder.nativeOf("project/Audio/mine.wav"));
    EXPECT_GE(services.countSuspensions(), 1) << "the disk streaming is held meanwhile";
    EXPECT_EQ(services.getSuspendDepth(), 0);
}

// Numbers count the media over the same file, from 0 in the order they were added. The two over
// h.wav get 0 and 1, and the one over other.wav starts again at 0. The old 7 and 4 play no part.
TEST_F(PoolCleanupTest, historyNumbersAreNumberedAfresh) {
    PAudioClip* first = clipOver("project/Audio/h.wav");
    PAudioClip* second = clipOver("project/Audio/h.wav", false);
    PAudioClip* other = clipOver("project/Audio/other.wav");
    second->setHistoryNumber(7);
    other->setHistoryNumber(4);
    pool->resetHistoryNumbers();
    EXPECT_EQ(first->getHistoryNumber(), 0);
    EXPECT_EQ(second->getHistoryNumber(), 1);
    EXPECT_EQ(other->getHistoryNumber(), 0);
}

// What "Prepare Archive" answers and does.
TEST_F(PoolCleanupTest, anArchiveAnswersFalseWhenFilesWereNotCopiedOrItWasCancelled) {
    struct Case {
        const char* what;
        bool outside;
        bool copyFails;
        int32 answer;
        int32 cancelAt;
        bool result;
        const char* lastMessage;
        bool copied;
    };
    // A file inside the project needs no question. For one outside, the user is asked to proceed
    // with 1 or cancel with 2. When the progress is cancelled at 0, the question remains the last
    // message, as no further one follows.
    const Case cases[] = {
        {"only files inside", false, false, 1, -1, true, "Pool is ready for archive!", false},
        {"copied after Proceed", true, false, 1, -1, true, "Pool is ready for archive!", true},
        {"Cancel", true, false, 2, -1, false, "External files will be copied into the working directory!",
         false},
        {"a copy failed", true, true, 1, -1, false, "Error: Some files have not been copied!", false},
        {"cancelled", true, false, 1, 0, false, "External files will be copied into the working directory!",
         false},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakePoolWindows windows;
        windows.cancelProgressAt(c.cancelAt);
        const std::string tag = std::to_string(n++);
        const std::string file = (c.outside ? "elsewhere/arch" : "project/Audio/arch") + tag + ".wav";
        // A folder with the file's name stands where the source should be. The path exists, so it
        // is not reported as missing, but it cannot be copied as a file. For the same reason
        // clipOver must not write there.
        if (c.copyFails) folder.makeFolder(file);
        PAudioClip* clip = clipOver(file, !c.copyFails);
        AlertRecorder alerts;
        alerts.setAnswer(c.answer);
        EXPECT_EQ(pool->prepareArchive(), c.result);
        EXPECT_EQ(text8(alerts.getLastText()), c.lastMessage);
        // For the inside case this is the source itself, which is there without any copy.
        EXPECT_EQ(folder.exists("project/Audio/arch" + tag + ".wav"), c.copied || !c.outside);
        if (c.copied) {
            // After a copy the medium names the new file and counts as new, so the copy is among
            // the files made since the last save. Without a copy the path must stay as it was.
            EXPECT_EQ(nativeOf(*clip), folder.nativeOf("project/Audio/arch" + tag + ".wav"));
            EXPECT_TRUE(clip->hasStateFlag(PMediaDescriptor::kNewFile));
            EXPECT_TRUE(folder.exists(file)) << "the source stays";
        } else {
            EXPECT_EQ(nativeOf(*clip), folder.nativeOf(file));
        }
        // A medium left outside the project would bring up the copy question in the next case too.
        pool->removeMedium(clip);
    }
}

// A clip with a file per channel outside the project has every file copied in.
TEST_F(PoolCleanupTest, anArchiveCopiesEveryFileOfAClip) {
    folder.writeFile("elsewhere/left.wav", "RIFF");
    folder.writeFile("elsewhere/right.wav", "RIFF");
    // The left file is at index 0 and the right one at index 1, so the test fails if only the
    // first file is copied or only its path is changed.
    auto* audio = new CleanupTwoFileAudio(poolProgramPath(folder.nativeOf("elsewhere/left.wav")).text16(),
                                          poolProgramPath(folder.nativeOf("elsewhere/right.wav")).text16());
    auto* clip = new PAudioClip(audio);
    audio->release();
    clips.push_back(clip);
    ASSERT_TRUE(pool->addMedia(clip));
    AlertRecorder alerts;
    alerts.setAnswer(1);
    EXPECT_TRUE(pool->prepareArchive());
    EXPECT_EQ(text8(alerts.getLastText()), text8(PPool::kArchiveReadyMessage));
    for (int32 k = 0; k < 2; k++) {
        SCOPED_TRACE(k);
        const std::string name = k == 0 ? "left.wav" : "right.wav";
        std::string native;
        // Both the path and the file are checked, since a copy without a changed path would leave
        // the clip playing from outside.
        ASSERT_TRUE(FNFileSystem::toNativePath(clip->getPath(k), native));
        EXPECT_EQ(native, folder.nativeOf("project/Audio/" + name));
        EXPECT_TRUE(folder.exists("project/Audio/" + name));
        EXPECT_TRUE(folder.exists("elsewhere/" + name)) << "the source stays";
    }
    EXPECT_TRUE(clip->hasStateFlag(PMediaDescriptor::kNewFile));
    pool->removeMedium(clip);
}

// Missing files are found first: "Cancel" leaves the archive, "Find" answers what resolving did.
TEST_F(PoolCleanupTest, anArchiveWithMissingFilesFindsThemFirst) {
    FakePoolWindows windows;
    folder.writeFile("elsewhere/found.wav", "RIFF");
    // Prepares what the panel will answer: the lost path is to be replaced by the found one. It
    // has no effect until a panel runs.
    windows.relinkInPanel(folder.nativeOf("elsewhere/lost.wav"), pathOf("elsewhere/found.wav"));
    const FNPath lostPath = pathOf("elsewhere/lost.wav");
    auto* lost = new PMediaDescriptor(&lostPath);
    ASSERT_TRUE(pool->addMedia(lost));
    // The pool's reference keeps the medium alive from here, so the pointer is good for as long as
    // the medium stays listed.
    lost->release();
    struct Case {
        int32 answer;
        bool result;
        size_t panelRuns;
    };
    // The order counts. Cancel comes first and leaves the file missing, so that there is still
    // something to find in the second case. The panel runs add up over both cases, as the windows
    // object is shared.
    const Case cases[] = {{2, false, 0}, {1, true, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        AlertRecorder alerts;
        alerts.setAnswer(c.answer);
        EXPECT_EQ(pool->prepareArchive(), c.result);
        EXPECT_EQ(windows.getPanelRuns().size(), c.panelRuns);
        // The found file still lies outside the project. This call ends after finding it, so
        // copying it in takes another one.
        EXPECT_FALSE(folder.exists("project/Audio/found.wav")) << "finding copies nothing yet";
    }
    EXPECT_EQ(nativeOf(*lost), folder.nativeOf("elsewhere/found.wav"));
}

TEST_F(PoolCleanupTest, anArchiveNeedsAWorkingDirectory) {
    // The cast tells the compiler that a null path is meant. Without a folder there is nowhere to
    // copy to, so the answer is false and no message appears.
    PPool loose(static_cast<const FNPath*>(nullptr));
    AlertRecorder alerts;
    EXPECT_FALSE(loose.prepareArchive());
    EXPECT_EQ(alerts.countAlerts(), 0);
    EXPECT_TRUE(pool->prepareArchive()) << "an empty pool is ready";
    EXPECT_EQ(text8(alerts.getLastText()), text8(PPool::kArchiveReadyMessage));
}

// "Prepare Archive" is offered when no file is missing and a medium lies outside the Trash.
TEST_F(PoolCleanupTest, prepareArchiveIsOfferedWhenNoFileIsMissing) {
    struct Case {
        const char* what;
        bool missing;
        bool trashed;
        int32 enabled;
    };
    // The trashed medium does have its file, so its -1 comes from the Trash alone.
    const Case cases[] = {
        {"a medium with its file", false, false, 1},
        {"a missing file", true, false, -1},
        {"only media in the Trash", false, true, -1},
    };
    EXPECT_EQ(sendPoolCommand(*pool, GAction::kCanInterpretMessage, PPool::kPrepareArchiveCommand), -1)
        << "empty";
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string file = "project/Audio/offer" + std::to_string(n++) + ".wav";
        if (!c.missing) folder.writeFile(file, "RIFF");
        const FNPath path = pathOf(file);
        auto* clip = new PMediaDescriptor(&path);
        ASSERT_TRUE(pool->addMedia(clip));
        // The pool holds the only reference from here on, so the pointer must not be used after
        // removeMedium at the end of the case.
        clip->release();
        if (c.trashed) pool->moveMediumToTrash(clip);
        // This message only asks whether the command is available, with 1 for yes and -1 for no.
        // The archive is prepared by kInterpretMessage, sent at the end of the test.
        EXPECT_EQ(sendPoolCommand(*pool, GAction::kCanInterpretMessage, PPool::kPrepareArchiveCommand),
                  c.enabled);
        pool->removeMedium(clip);
    }
    AlertRecorder alerts;
    clipOver("project/Audio/ready.wav");
    EXPECT_EQ(sendPoolCommand(*pool, GAction::kInterpretMessage, PPool::kPrepareArchiveCommand), 1);
    EXPECT_EQ(text8(alerts.getLastText()), text8(PPool::kArchiveReadyMessage));
}

// The audio layer holds the disk streaming through the pool's interface.
TEST_F(PoolCleanupTest, theInterfaceHoldsAndReleasesTheDiskStreaming) {
    FakeAudioServices services;
    IMediaPool* media = nullptr;
    // A successful query hands out a reference of its own, given back by the release at the end.
    ASSERT_EQ(pool->queryInterface(IMediaPool::iid, reinterpret_cast<void**>(&media)), kResultOk);
    // True holds the streaming and false lets it go. The two calls belong together, or the
    // streaming would stay held.
    EXPECT_EQ(media->setAudioEngineSuspended(true), kResultOk);
    EXPECT_TRUE(services.isDiskStreamingSuspended());
    EXPECT_EQ(media->setAudioEngineSuspended(false), kResultOk);
    EXPECT_FALSE(services.isDiskStreamingSuspended());
    media->release();
}

} // namespace
