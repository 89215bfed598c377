/*
 * Runs replace commands against a fake cluster audio of 10000 frames and checks what they leave in
 * the audio, the clip's edit history and the undo processor. A test builds a command with
 * newCommand and hands it to perform, which runs it through the default processor and gives up the
 * test's reference; lastCommand then fetches it back from the clip's edit history. Undo and redo
 * go through the same processor, and archived bytes of the audio before and after show whether an
 * edit was reversed exactly. Later tests cover storing, restoring and relocating the command's
 * audio. The notices and the dirty range pile up in the fake and the clip, so settle has to run
 * before a step whose own effects are to be compared.
 */
#include "sequencer/model/audio/commands/paudioreplacecommand.h"

#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/files/fnpath.h"
#include "sequencer/model/audio/paudioclip.h"
#include "sequencer/model/audio/paudioedithistory.h"
#include "sequencer/ui/commands/gaction.h"
#include "sequencer/ui/commands/gactionprocessor.h"
#include "tests/model/audio/audiomodeltesting.h"
#include "tests/support/model/historysteps.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Update = FakeClusterAudio::OverviewUpdate;

// A clip over 10000 frames of "a", with an overview file so that the notices reach it, in no
// project: its commands go to the default processor.
class AudioReplaceCommands : public testing::Test {
protected:
    // The default processor is set before the clip exists, and settle comes last so that notices
    // caused by the setup itself do not count in a test.
    void SetUp() override {
        GActionProcessorBase::setDefaultProcessor(&history);
        audio = new FakeClusterAudio(u"a", 10000);
        clip = new PAudioClip(static_cast<PClipAudio*>(audio));
        auto* overview = new FNPath(u"/takes/a.peak", FPath::kFile);
        clip->setOverviewPath(overview);
        overview->release();
        settle();
    }
    // The history is cleared while clip and audio still hold the test's references, so the
    // commands in it go first. The default processor is reset because it points at a member that
    // dies with the fixture.
    void TearDown() override {
        history.clear();
        clip->release();
        audio->release();
        GActionProcessorBase::setDefaultProcessor(nullptr);
    }

    // Forgets the notices and flags so far.
    void settle() {
        audio->overviewUpdates.clear();
        clip->clearDirty();
    }
    // New audio: frames of "b".
    static FakeClusterAudio* newAudio(int64 frames) { return new FakeClusterAudio(u"b", frames); }
    // A newFrames of 0 builds the command without new audio, which is right for a deletion and an
    // error where frames are to be inserted.
    PAudioReplaceCommand* newCommand(int32 start, int32 frames, int32 inserted, int64 newFrames) {
        return new PAudioReplaceCommand(clip, start, frames, inserted,
                                        newFrames > 0 ? newAudio(newFrames) : nullptr);
    }
    // The reference is released whether or not the run succeeded, so a test that needs the command
    // afterwards must fetch it with lastCommand or take a reference first.
    bool perform(PAudioReplaceCommand* command) {
        const bool done = MCommand::perform(command, u"Process", nullptr);
        command->release();
        return done;
    }
    // The archived form covers more than describe does, so comparing it also catches state the
    // short text leaves out.
    std::string stored() const { return archiveBytes(audio); }
    // Gives a borrowed pointer to the newest entry's command, or null when the clip's edit history
    // is empty. It stays usable only as long as a history keeps the command.
    PAudioReplaceCommand* lastCommand() const {
        PAudioEditHistory* edits = clip->getEditHistory();
        return edits->countEntries() ? static_cast<PAudioReplaceCommand*>(
                                           edits->getEntry(edits->countEntries() - 1)->getCommand())
                                     : nullptr;
    }

    FakeClipAudioScope scope;
    GActionProcessor history;
    FakeClusterAudio* audio = nullptr;
    PAudioClip* clip = nullptr;
};

} // namespace

TEST_F(AudioReplaceCommands, doUndoAndRedoEditTheSegmentsAndTellTheClip) {
    // Segments read as source:start+frames. For "longer", 1000 frames at 200 give way to the first
    // 1500 of the 2000 new ones, so the old audio resumes at frame 1200 with 10000 - 1200 = 8800
    // frames and the total grows by 500. That replacement is told as a removal followed by an
    // insertion, while equal lengths need a single notice.
    const struct {
        const char* what;
        int32 start, frames, inserted;
        int64 newFrames;
        std::string afterDo;
        int32 lengthChange;
        std::vector<Update> doNotices, undoNotices;
    } cases[] = {
        {"same length",
         200,
         1000,
         1000,
         1000,
         "a:0+200 b:0+1000 a:1200+8800",
         0,
         {{false, 200, 1000, false}},
         {{true, 200, 1000, false}}},
        {"longer",
         200,
         1000,
         1500,
         2000,
         "a:0+200 b:0+1500 a:1200+8800",
         500,
         {{false, 200, -1000, true}, {false, 200, 1500, true}},
         {{false, 200, -1500, true}, {true, 200, 1000, true}}},
        {"pure insertion",
         0,
         0,
         300,
         300,
         "b:0+300 a:0+10000",
         300,
         {{false, 0, 300, true}},
         {{true, 0, -300, true}}},
        {"pure deletion",
         5000,
         1000,
         0,
         0,
         "a:0+5000 a:6000+4000",
         -1000,
         {{false, 5000, -1000, true}},
         {{true, 5000, 1000, true}}},
    };
    // The audio is shared by the cases, so each pass must end with the edit undone and the history
    // empty for the next one to start from 10000 frames.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string before = stored();
        const int64 length = audio->getFrameCount();
        ASSERT_TRUE(perform(newCommand(c.start, c.frames, c.inserted, c.newFrames)));
        EXPECT_EQ(historySteps(&history), 1);
        EXPECT_EQ(audio->describe(), c.afterDo);
        EXPECT_EQ(audio->getFrameCount(), length + c.lengthChange);
        EXPECT_EQ(audio->overviewUpdates, c.doNotices);
        PAudioReplaceCommand* command = lastCommand();
        ASSERT_NE(command, nullptr);
        EXPECT_EQ(command->getLengthChange(), c.lengthChange);
        EXPECT_EQ(command->getUndoData() != nullptr, c.frames > 0) << "a pure insertion keeps nothing";
        // The dirty range covers the frames now in place, not those replaced: 200 to 1700 for
        // "longer". A deletion still reports a range, an empty one from 5000 to 5000. The -1 start
        // values differ from every expected result.
        int64 left = -1, right = -1;
        ASSERT_TRUE(clip->getDirtyRange(left, right));
        EXPECT_EQ(left, c.start);
        EXPECT_EQ(right, c.start + c.inserted);
        const std::string after = stored();

        // Drops the notices of the first run, so that the comparison below sees those of the undo
        // alone.
        settle();
        ASSERT_TRUE(history.undo());
        EXPECT_EQ(stored(), before);
        EXPECT_EQ(audio->overviewUpdates, c.undoNotices);
        EXPECT_EQ(clip->getHistoryCount(), 0);
        // The length change describes the latest run, so its sign turns with the undo: 500 becomes
        // -500.
        EXPECT_EQ(command->getLengthChange(), -c.lengthChange);
        const CmObject* kept = command->getUndoData();

        ASSERT_TRUE(history.redo());
        EXPECT_EQ(stored(), after);
        EXPECT_EQ(command->getUndoData(), kept) << "redo reuses the range the first run kept";
        EXPECT_EQ(clip->getHistoryCount(), 1);
        // A second undo shows that the kept range is still good after the redo has reused it.
        ASSERT_TRUE(history.undo());
        EXPECT_EQ(stored(), before);
        history.clear();
        settle();
    }
}

TEST_F(AudioReplaceCommands, aRunThatCannotBeMadeChangesNothingAndLeavesNoEntry) {
    // In the overflow case the two values add up to 0xFFFFFE00, which is -512 in signed 32 bits
    // and would pass a plain comparison with the 10000 frames. The first case ends at 10500, just
    // as plainly outside.
    const struct {
        const char* what;
        int32 start, frames, inserted;
        int64 newFrames;
    } cases[] = {
        {"range beyond the end", 9500, 1000, 1000, 1000},
        {"new audio shorter than its count: the clip refuses it", 200, 1000, 1500, 100},
        {"new audio missing", 200, 1000, 1500, 0},
        {"start below 0", -1, 100, 100, 100},
        {"frames below 0", 0, -100, 100, 100},
        {"frames inserted below 0", 0, 100, -100, 100},
        {"a start and count whose end overflows 32 bits", 0x7FFFFF00, 0x7FFFFF00, 0, 0},
        {"nothing to replace", 100, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string before = stored();
        // The result is left unchecked on purpose of the cases: what must hold is that no step,
        // entry, notice or dirty range remains.
        perform(newCommand(c.start, c.frames, c.inserted, c.newFrames));
        EXPECT_EQ(historySteps(&history), 0);
        EXPECT_EQ(clip->getHistoryCount(), 0);
        EXPECT_EQ(stored(), before);
        EXPECT_TRUE(audio->overviewUpdates.empty());
        int64 left = 0, right = 0;
        EXPECT_FALSE(clip->getDirtyRange(left, right));
    }
}

// Switched off is not the same as refused: the run succeeds and can be undone in the processor,
// yet the audio stays as it was and the clip's edit history gets no entry.
TEST_F(AudioReplaceCommands, aSwitchedOffCommandChangesNothingEitherWay) {
    const std::string before = stored();
    PAudioReplaceCommand* command = newCommand(200, 1000, 1500, 2000);
    command->setAudioFlags(PAudioCommand::kSwitchedOff);
    ASSERT_TRUE(perform(command));
    EXPECT_EQ(stored(), before);
    EXPECT_EQ(clip->getHistoryCount(), 0);
    ASSERT_TRUE(history.undo());
    EXPECT_EQ(stored(), before);
    EXPECT_EQ(clip->getHistoryCount(), 0);
}

TEST_F(AudioReplaceCommands, anUndoWhoseKeptFilesAreGoneTakesTheFirstFilesFrames) {
    audio->firstFile = u"first";
    ASSERT_TRUE(perform(newCommand(200, 1000, 1000, 1000)));
    // Set after the run, so that the replacement itself works normally and just the undo meets the
    // lost files. It then fills the gap with frames 200 to 1200 of the first file, the same
    // positions the lost range had, and the length stays 10000.
    static_cast<FakeClusterAudio*>(lastCommand()->getUndoData())->filesGone = true;
    ASSERT_TRUE(history.undo());
    EXPECT_EQ(audio->describe(), "a:0+200 first:200+1000 a:1200+8800");
}

// Undo data that came with stored attributes need not match the audio the command now runs on.
// Reusing it would make undo insert "stale" where frames 200 to 1200 of "a" belong.
TEST_F(AudioReplaceCommands, aRestoredCommandTakesItsUndoDataAfreshOnItsFirstRun) {
    PAudioReplaceCommand* command = newCommand(200, 1000, 1000, 1000);
    auto* stale = new FakeClusterAudio(u"stale", 1000);
    auto* tree = new FAttributes;
    tree->setObject(PAudioCommand::kUndoKey, stale, false);
    command->restoreAttributes(*tree);
    tree->release();
    // Passing false to setObject left this reference with the test, so it has to be given up here.
    stale->release();
    ASSERT_NE(command->getUndoData(), nullptr);
    // perform releases the command, and it is still read afterwards.
    command->addRef();
    ASSERT_TRUE(perform(command));
    EXPECT_EQ(static_cast<FakeClusterAudio*>(command->getUndoData())->describe(), "a:200+1000");
    command->release();
    ASSERT_TRUE(history.undo());
    EXPECT_EQ(audio->describe(), "a:0+10000");
}

TEST_F(AudioReplaceCommands, bothStoredFormsRoundTrip) {
    ASSERT_TRUE(perform(newCommand(200, 1000, 1500, 2000)));
    PAudioReplaceCommand* command = lastCommand();
    // A name and a flag of their own make a field lost in storing show up below.
    command->setName(String(u"Normalize"));
    command->setAudioFlags(PAudioCommand::kKeepPositions);

    // Without its clip, so that the record holds the command alone.
    auto* alone = static_cast<PAudioReplaceCommand*>(command->clone());
    // The clip is taken from the clone, so the command in the history keeps its own.
    alone->setClip(nullptr);
    const std::string bytes = archiveBytes(alone);
    alone->release();
    CmObject* read = readArchiveBytes(bytes, "PAudioReplaceCommand");
    ASSERT_NE(read, nullptr);
    auto* copy = static_cast<PAudioReplaceCommand*>(read);
    EXPECT_EQ(copy->getStartFrame(), 200);
    EXPECT_EQ(copy->getFrames(), 1000);
    EXPECT_EQ(copy->getFramesInserted(), 1500);
    EXPECT_EQ(copy->getLengthChange(), 500);
    EXPECT_EQ(copy->getAudioFlags(), PAudioCommand::kKeepPositions);
    EXPECT_EQ(copy->getName(), String(u"Normalize"));
    ASSERT_NE(copy->getUndoData(), nullptr);
    EXPECT_TRUE(copy->getUndoData()->isEqual(command->getUndoData()));
    ASSERT_NE(copy->getInserted(), nullptr);
    EXPECT_TRUE(copy->getInserted()->isEqual(command->getInserted()));
    // Archiving the copy again must give the same bytes, which also covers fields without a check
    // of their own.
    EXPECT_EQ(archiveBytes(copy), bytes);
    read->release();

    auto* tree = new FAttributes;
    ASSERT_TRUE(command->storeAttributes(*tree));
    auto* restored = new PAudioReplaceCommand;
    ASSERT_TRUE(restored->restoreAttributes(*tree));
    auto* again = new FAttributes;
    restored->storeAttributes(*again);
    EXPECT_EQ(restored->getFramesInserted(), 1500);
    EXPECT_EQ(restored->getLengthChange(), 500);
    EXPECT_EQ(restored->getName(), String(u"Normalize"));
    EXPECT_TRUE(restored->getInserted() && restored->getInserted()->isEqual(command->getInserted()));
    // The restored command has to write the same attributes it was read from.
    EXPECT_EQ(archiveBytes(again), archiveBytes(tree));
    again->release();
    restored->release();
    tree->release();
}

// Just the version number in the bytes is changed to 0, not the order of the values. A command
// with 300 frames and 200 inserted must therefore come back as 200 and 300, because the reader
// swaps the two for that version.
TEST_F(AudioReplaceCommands, theFirstVersionWroteTheTwoCountsTheOtherWayRound) {
    PAudioReplaceCommand* command = newCommand(0, 300, 200, 200);
    const std::string bytes = withClassVersion(archiveBytes(command), "PAudioReplaceCommand", 0);
    command->release();
    CmObject* read = readArchiveBytes(bytes, "PAudioReplaceCommand");
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(static_cast<PAudioReplaceCommand*>(read)->getFrames(), 200);
    EXPECT_EQ(static_cast<PAudioReplaceCommand*>(read)->getFramesInserted(), 300);
    read->release();
}

// A path object stands under the keys for the undo data, the inserted audio and the clip. The
// restore has to check the class before taking them, as a blind cast would treat the path as
// audio.
TEST_F(AudioReplaceCommands, storedObjectsOfAnotherClassAreNotTaken) {
    auto* tree = new FAttributes;
    auto* notAudio = new FNPath(u"/x.wav", FPath::kFile);
    tree->setObject(PAudioCommand::kUndoKey, notAudio, false);
    tree->setObject(PAudioReplaceCommand::kInsertedKey, notAudio, false);
    tree->setObject(PAudioCommand::kClipKey, notAudio, false);
    tree->setInt(PAudioCommand::kStartFrameKey, 0);
    tree->setInt(PAudioCommand::kFramesKey, 100);
    tree->setInt(PAudioReplaceCommand::kFramesInsertedKey, 100);
    auto* command = new PAudioReplaceCommand;
    command->restoreAttributes(*tree);
    EXPECT_EQ(command->getUndoData(), nullptr);
    EXPECT_EQ(command->getInserted(), nullptr);
    EXPECT_EQ(command->getClip(), nullptr);
    command->release();

    // Counts beyond 32 bits make the command void rather than wrap.
    tree->setInt(PAudioCommand::kFramesKey, int64(1) << 33);
    command = new PAudioReplaceCommand;
    command->restoreAttributes(*tree);
    // The low 32 bits of 1 << 33 are 0, so a plain cast would turn the count into a valid-looking
    // 0. With -1 the command is refused like one with negative frames.
    EXPECT_EQ(command->getFrames(), -1);
    // With a clip set, the refusal below comes from the command's values and not from a missing
    // clip.
    command->setClip(clip);
    const std::string before = stored();
    perform(command);
    EXPECT_EQ(stored(), before);
    EXPECT_EQ(historySteps(&history), 0);
    notAudio->release();
    tree->release();
}

TEST_F(AudioReplaceCommands, relocationAsksTheLayerForTheKeptRangeAndTheNewAudio) {
    ASSERT_TRUE(perform(newCommand(200, 1000, 1500, 2000)));
    PAudioReplaceCommand* command = lastCommand();
    // The fake refuses at first, yet both objects are asked, the kept range before the new audio.
    // A failure on the first does not stop the second.
    EXPECT_FALSE(command->relocate(nullptr, true));
    ASSERT_EQ(audio->relocated.size(), 2u);
    EXPECT_EQ(audio->relocated[0], command->getUndoData());
    EXPECT_EQ(audio->relocated[1], command->getInserted());
    audio->relocates = true;
    EXPECT_TRUE(command->relocate(nullptr, false));
    EXPECT_FALSE(command->merge(command->getInterface())) << "replace commands never merge";
}
