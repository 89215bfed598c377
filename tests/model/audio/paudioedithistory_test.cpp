// The edit history of a clip: the positions of its processes after later ones moved frames in
// front of them, its stored forms (with what a forged list holds), copies, clearing with the
// undo steps, relocation offers, and the exchange of two clips' history numbers.
#include "sequencer/model/audio/paudioedithistory.h"

#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/containers/cmlinkedlist.h"
#include "sequencer/foundation/files/fnpath.h"
#include "sequencer/foundation/files/fnpathmapper.h"
#include "sequencer/model/audio/commands/paudioreplacecommand.h"
#include "sequencer/model/audio/paudioclip.h"
#include "sequencer/ui/commands/gactionprocessor.h"
#include "tests/model/audio/audiomodeltesting.h"
#include "tests/support/model/historysteps.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A stored process: start, length change and flags as a restored command holds them.
PAudioReplaceCommand* storedProcess(int32 start, int32 lengthChange, uint16 flags = 0) {
    auto* tree = new FAttributes;
    tree->setInt(PAudioCommand::kStartFrameKey, start);
    tree->setInt(PAudioCommand::kLengthChangeKey, lengthChange);
    tree->setInt(PAudioCommand::kFlagsKey, flags);
    auto* command = new PAudioReplaceCommand;
    command->restoreAttributes(*tree);
    tree->release();
    return command;
}

class EditHistories : public testing::Test {
protected:
    void SetUp() override {
        GActionProcessorBase::setDefaultProcessor(&history);
        audio = new FakeClusterAudio(u"a", 100000);
        clip = new PAudioClip(static_cast<PClipAudio*>(audio));
    }
    void TearDown() override {
        history.clear();
        clip->release();
        audio->release();
        GActionProcessorBase::setDefaultProcessor(nullptr);
    }
    PAudioEditHistory& edits() const { return *clip->getEditHistory(); }
    std::vector<int64> positions() const {
        std::vector<int64> out;
        for (int32 i = 0; i < edits().countEntries(); ++i) out.push_back(edits().getEntry(i)->getPosition());
        return out;
    }
    // Performs a replacement of frames at start by inserted frames of new audio.
    void process(int32 start, int32 frames, int32 inserted) {
        auto* command = new PAudioReplaceCommand(clip, start, frames, inserted,
                                                 inserted ? new FakeClusterAudio(u"b", inserted) : nullptr);
        ASSERT_TRUE(MCommand::perform(command, u"Process", nullptr));
        command->release();
    }

    FakeClipAudioScope scope;
    GActionProcessor history;
    FakeClusterAudio* audio = nullptr;
    PAudioClip* clip = nullptr;
};

} // namespace

TEST_F(EditHistories, laterProcessesInFrontOfEarlierOnesMoveThem) {
    struct Process {
        int32 start, lengthChange;
        uint16 flags;
    };
    const struct {
        const char* what;
        std::vector<Process> processes;
        std::vector<int64> positions;
    } cases[] = {
        {"a longer clip in front", {{5000, 0, 0}, {1000, 500, 0}}, {5500, 1000}},
        {"a shorter clip in front", {{5000, 0, 0}, {1000, -300, 0}}, {4700, 1000}},
        {"no length change", {{5000, 0, 0}, {1000, 0, 0}}, {5000, 1000}},
        {"a length change that keeps positions",
         {{5000, 0, 0}, {1000, 500, PAudioCommand::kKeepPositions}},
         {5000, 1000}},
        {"at the same position", {{1000, 0, 0}, {1000, 500, 0}}, {1000, 1000}},
        {"behind the earlier one", {{1000, 0, 0}, {5000, 500, 0}}, {1000, 5000}},
        {"each later one in turn", {{6000, 0, 0}, {2000, 100, 0}, {1000, -50, 0}}, {6050, 1950, 1000}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto* own = new PAudioEditHistory;
        for (const Process& p : c.processes) {
            PAudioReplaceCommand* command = storedProcess(p.start, p.lengthChange, p.flags);
            own->addCommand(command);
            command->release();
        }
        own->updatePositions();
        std::vector<int64> got;
        for (int32 i = 0; i < own->countEntries(); ++i) got.push_back(own->getEntry(i)->getPosition());
        EXPECT_EQ(got, c.positions);
        own->release();
    }
}

TEST_F(EditHistories, theCommandsKeepTheHistoryAsTheyAreDoneAndUndone) {
    process(5000, 1000, 1000);
    process(1000, 0, 500);
    EXPECT_EQ(positions(), (std::vector<int64>{5500, 1000}));
    ASSERT_TRUE(history.undo());
    EXPECT_EQ(positions(), (std::vector<int64>{5000}));
    ASSERT_TRUE(history.redo());
    EXPECT_EQ(positions(), (std::vector<int64>{5500, 1000}));
}

TEST_F(EditHistories, aClipKeepsItsHistoryInItsBinaryForm) {
    process(5000, 1000, 1000);
    process(1000, 0, 500);
    const std::string bytes = archiveBytes(clip);
    // The records of other platforms keep the history in the same form at the earlier versions of
    // the clip's layout.
    for (int16 version :
         {PAudioClip::kClassVersion, PAudioClip::kLastEarlierLayoutVersion, int16(3), int16(1)}) {
        SCOPED_TRACE(version);
        CmObject* read = readArchiveBytes(withClassVersion(bytes, "PAudioClip", version), "PAudioClip");
        ASSERT_NE(read, nullptr);
        auto* again = static_cast<PAudioClip*>(read);
        ASSERT_EQ(again->getHistoryCount(), 2);
        EXPECT_EQ(again->getEditHistory()->getEntry(0)->getPosition(), 5500);
        for (int32 i = 0; i < 2; ++i) {
            PAudioCommand* command = again->getEditHistory()->getEntry(i)->getCommand();
            EXPECT_EQ(command->getClip(), again) << "a restored process edits the clip that holds it";
            EXPECT_EQ(command->getState(), kActionNew);
        }
        EXPECT_EQ(archiveBytes(again), bytes);
        read->release();
    }
}

TEST_F(EditHistories, bothStoredFormsOfTheHistoryRoundTrip) {
    process(5000, 1000, 1000);
    process(1000, 0, 500);
    auto* tree = new FAttributes;
    ASSERT_TRUE(edits().storeAttributes(*tree));
    auto* restored = new PAudioEditHistory(clip);
    ASSERT_TRUE(restored->restoreAttributes(*tree));
    ASSERT_EQ(restored->countEntries(), 2);
    EXPECT_EQ(restored->getEntry(0)->getPosition(), 5500);
    auto* again = new FAttributes;
    restored->storeAttributes(*again);
    EXPECT_EQ(archiveBytes(again), archiveBytes(tree));
    again->release();
    restored->release();
    tree->release();
}

TEST_F(EditHistories, aStoredListReadsUpToItsFirstObjectThatIsNoProcess) {
    auto* tree = new FAttributes;
    PAudioReplaceCommand* first = storedProcess(100, 0);
    PAudioReplaceCommand* last = storedProcess(300, 0);
    auto* stranger = new FNPath(u"/x.wav", FPath::kFile);
    tree->addToObjectList(PAudioEditHistory::kEditHistoryKey, first, false);
    tree->addToObjectList(PAudioEditHistory::kEditHistoryKey, stranger, false);
    tree->addToObjectList(PAudioEditHistory::kEditHistoryKey, last, false);
    auto* restored = new PAudioEditHistory(clip);
    ASSERT_TRUE(restored->restoreAttributes(*tree));
    ASSERT_EQ(restored->countEntries(), 1);
    EXPECT_EQ(restored->getEntry(0)->getPosition(), 100);
    EXPECT_EQ(restored->getEntry(0)->getCommand()->getClip(), clip);
    restored->release();
    stranger->release();
    last->release();
    first->release();
    tree->release();
}

TEST_F(EditHistories, aCopyOfAHistoryGoesWithoutTakingTheCommands) {
    process(5000, 1000, 1000);
    PAudioCommand* command = edits().getEntry(0)->getCommand();
    auto* copy = static_cast<PAudioEditHistory*>(edits().clone());
    ASSERT_EQ(copy->countEntries(), 1);
    EXPECT_EQ(copy->getEntry(0)->getCommand(), command);
    copy->release();
    ASSERT_EQ(edits().countEntries(), 1);
    EXPECT_EQ(edits().getEntry(0)->getCommand()->getStartFrame(), 5000);
    EXPECT_TRUE(edits().getEntry(0)->isEqual(command)) << "an entry is found by its command";
}

TEST_F(EditHistories, clearingAlsoTakesTheUndoStepsAway) {
    process(5000, 1000, 1000);
    process(1000, 0, 500);
    ASSERT_EQ(historySteps(&history), 2);
    clip->dropEditHistory();
    EXPECT_EQ(clip->getHistoryCount(), 0);
    EXPECT_EQ(historySteps(&history), 0);
    EXPECT_EQ(history.getUndoAction(), nullptr);
}

TEST_F(EditHistories, newAudioEmptiesTheHistory) {
    process(5000, 1000, 1000);
    auto* other = new FakeClusterAudio(u"c", 500);
    EXPECT_TRUE(clip->setCluster(other, false));
    other->release();
    EXPECT_EQ(clip->getHistoryCount(), 0);
}

TEST_F(EditHistories, aRelocationOfferStopsAtTheFirstMapThatMovedAFile) {
    process(5000, 1000, 1000);
    auto* maps = new CmLinkedList;
    maps->setOwnership(CmContainer::kOwning);
    maps->add(new FNPathMapper);
    maps->add(new FNPathMapper);
    audio->relocates = true;
    edits().offerToCommands(*maps, false);
    // The kept range and the new audio, once: the first map moved a file.
    EXPECT_EQ(audio->relocated.size(), 2u);
    maps->release();
}

TEST_F(EditHistories, switchingHistoryNumbersIsItsOwnUndo) {
    auto* otherAudio = new FakeClusterAudio(u"z", 10);
    auto* other = new PAudioClip(static_cast<PClipAudio*>(otherAudio));
    otherAudio->release();
    clip->setHistoryNumber(2);
    other->setHistoryNumber(5);
    auto* exchange = new MClipHistoryNumSwitchCommand(clip, other);
    ASSERT_TRUE(MCommand::perform(exchange, u"Switch", nullptr));
    exchange->release();
    EXPECT_EQ(clip->getHistoryNumber(), 5);
    EXPECT_EQ(other->getHistoryNumber(), 2);
    ASSERT_TRUE(history.undo());
    EXPECT_EQ(clip->getHistoryNumber(), 2);
    EXPECT_EQ(other->getHistoryNumber(), 5);

    auto* half = new MClipHistoryNumSwitchCommand(clip, nullptr);
    EXPECT_TRUE(half->doIt()) << "a missing clip: success, nothing changes";
    EXPECT_EQ(clip->getHistoryNumber(), 2);
    half->release();
    other->release();
}

TEST_F(EditHistories, aStoredListOfAnyOwnershipIsOwnedByTheHistory) {
    process(5000, 1000, 1000);
    const std::string bytes = archiveBytes(clip->getEditHistory());
    // The list's ownership follows its class record and the record's length.
    FMemoryStream owning;
    owning.writeInt16(CmContainer::kOwning);
    const std::string mark = streamBytes(owning);
    for (int16 mode : {CmContainer::kNotOwning, CmContainer::kSharing}) {
        SCOPED_TRACE(mode);
        FMemoryStream stored;
        stored.writeInt16(mode);
        std::string forged = bytes;
        const size_t at = forged.find("PAudioEditHistory");
        ASSERT_NE(at, std::string::npos);
        const size_t field = forged.find(mark, at + std::string("PAudioEditHistory").size() + 7);
        ASSERT_NE(field, std::string::npos);
        forged.replace(field, mark.size(), streamBytes(stored));
        CmObject* read = readArchiveBytes(forged, "PAudioEditHistory");
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(static_cast<PAudioEditHistory*>(read)->countEntries(), 1);
        read->release();
    }
}
