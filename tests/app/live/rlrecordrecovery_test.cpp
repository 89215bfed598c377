// The recovery of takes a crash cut, as far as it needs no recording: the take number a record
// file's name carries, the list entries a project takes and leaves, the count moved past them,
// and the message. The road with real takes is tests/record/recordrecovery_test.cpp.
#include "sequencer/app/live/rltakerecovery.h"
#include "sequencer/app/live/takecount.h"
#include "sequencer/audio/record/pluxtakejournal.h"
#include "sequencer/model/project/mroot.h"
#include "tests/app/live/rlrecordtesting.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(TakeRecoveryTest, TheTakeNumberIsTheLastNumberOfTheName) {
    struct Case {
        const char* file;
        bool found;
        int64 take;
    } cases[] = {
        {"/a/Festival - The Band - Kick_07.wav", true, 7},
        {"/a/Kick_123.wav", true, 123},
        {"/a/Kick_02-01.wav", true, 2},
        {"/a/Kick_02-01", true, 2},
        {"/a/Kick.wav", false, 0},
        {"/a/Kick-01.wav", false, 0},
        {"/a/_05.wav", true, 5},
        {"/a/Kick_.wav", false, 0},
        {"/a/Kick_9999999999999999999999.wav", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        int64 take = 0;
        EXPECT_EQ(RLTakeRecovery::takeNumberOf(c.file, take), c.found);
        if (c.found) {
            EXPECT_EQ(take, c.take);
        }
    }
}

TEST_F(RecordNamingTest, TakesWhoseTrackIsGoneStayAndAreNamed) {
    folder.makeFolder("Show/Audio");
    folder.writeFile("Show/Audio/Kick_07.wav", "a take");
    PluxTakeJournal journal(folder.nativeOf("state/takes-in-progress"));
    PluxTakeEntry gone(inProject("Audio/Kick_07.wav"));
    gone.project = inProject("Show.rlpr");
    gone.trackId = 12;
    gone.start = 3.0;
    PluxTakeEntry deleted = gone;
    deleted.file = inProject("Audio/Kick_08.wav");
    PluxTakeEntry otherProject = gone;
    otherProject.project = folder.nativeOf("Other/Other.rlpr");
    ASSERT_TRUE(journal.writeRecovered({gone, deleted, otherProject}));

    TakeCount& count = takes->getCounter();
    count.setCurrent(3);
    const RLTakeRecovery::Result result = RLTakeRecovery::recoverTakes(*root, journal, &count);
    EXPECT_EQ(result.recovered, 0);
    EXPECT_EQ(result.kept, std::vector<std::string>{gone.file});
    EXPECT_EQ(folder.readFile("Show/Audio/Kick_07.wav"), "a take");
    // The next take follows the one found.
    EXPECT_EQ(count.getTakeCount(), 8);
    EXPECT_EQ(std::string(RLTakeRecovery::makeMessage(result).text8()),
              "0 recordings of an interrupted take were recovered\n"
              "These recordings stay in the Audio folder, their track is gone:\nKick_07.wav");
    // The entries of another project wait for it.
    std::vector<PluxTakeEntry> left;
    ASSERT_EQ(journal.readRecovered(left), PluxTakeJournal::kReadOk);
    EXPECT_EQ(left, std::vector<PluxTakeEntry>{otherProject});
}
