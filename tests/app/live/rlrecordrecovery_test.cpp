// The recovery of takes a crash cut, as far as it needs no recording: the take number a record
// file's name carries, the list entries a project takes and leaves, the count moved past them,
// and the message. The road with real takes is tests/record/recordrecovery_test.cpp.
#include "sequencer/app/live/rlaudioporthandler.h"
#include "sequencer/app/live/rltakerecovery.h"
#include "sequencer/app/live/takecount.h"
#include "sequencer/audio/files/wave/wavefilehandler.h"
#include "sequencer/audio/record/pluxtakejournal.h"
#include "sequencer/audio/streams/audioclusterclipaudio.h"
#include "sequencer/foundation/containers/cmarray.h"
#include "sequencer/model/audio/maudiotrack.h"
#include "sequencer/model/edit/nodes/mdatanode.h"
#include "sequencer/model/project/mroot.h"
#include "sequencer/model/project/mtracklist.h"
#include "sequencer/model/project/mtrackwalk.h"
#include "tests/app/live/rlrecordtesting.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// The list of recovered takes in the test's own state folder.
std::string recoveryJournalPath(const TempFolder& folder) {
    return folder.nativeOf(std::string("state/") + PluxTakeJournal::kJournalFileName);
}

// The list's entry of a take file of project: on the track of trackId, the take from start.
PluxTakeEntry recoveryEntry(const std::string& file, const std::string& project, int32 trackId,
                            double start) {
    PluxTakeEntry entry(file);
    entry.project = project;
    entry.trackId = trackId;
    entry.start = start;
    return entry;
}

} // namespace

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
    PluxTakeJournal journal(recoveryJournalPath(folder));
    const PluxTakeEntry gone = recoveryEntry(inProject("Audio/Kick_07.wav"), inProject("Show.rlpr"), 12, 3.0);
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

namespace {

// A mono 16-bit PCM Wave file of frames frames at 48 kHz, as a repaired take file is.
std::string waveFile(uint32 frames) {
    auto le = [](uint32 value, int bytes) {
        std::string out;
        for (int i = 0; i < bytes; ++i) out.push_back(char((value >> (8 * i)) & 0xFF));
        return out;
    };
    const uint32 data = frames * 2;
    std::string file = "RIFF" + le(36 + data, 4) + "WAVE" + "fmt " + le(16, 4) + le(1, 2) + le(1, 2) +
                       le(48000, 4) + le(96000, 4) + le(2, 2) + le(16, 2) + "data" + le(data, 4);
    for (uint32 i = 0; i < frames; ++i) file += le(uint32(int16(i % 1000)), 2);
    return file;
}

// What the program's start does before takes come back as audio events (this process did not
// start so): installs the Wave reader, the file reader of clips and the audio track class; then
// gives the root an empty track list and the project its Audio folder. False when the track class
// could not be installed.
bool readyForTakeFiles(MRoot& root, TempFolder& folder) {
    WaveFileHandler::registerWaveFiles();
    AudioClusterClipAudio::install();
    if (!RLAudioPortHandler::registerAudioTrackClass()) return false;
    auto* list = new MTrackList(u"Tracks");
    root.setDataNode(list);
    list->release();
    folder.makeFolder("Show/Audio");
    return true;
}

std::vector<MAudioTrackEvent*> audioTracksOf(MRoot& root) {
    CmArray tracks;
    MTrackCollector collector(tracks, 0, nullptr);
    collectTracks(collector, root.getDataNode());
    std::vector<MAudioTrackEvent*> audio;
    for (int32 i = 0, n = tracks.count(); i < n; ++i)
        if (auto* event = dynamic_cast<MAudioTrackEvent*>(tracks.at(i))) audio.push_back(event);
    return audio;
}

} // namespace

// A take on a track added after the last save: the saved project has no track of that ID, so the
// take comes back on a new track named after the file, in one undo step, and is not left aside.
TEST_F(RecordNamingTest, ATakeOnATrackAddedSinceTheLastSaveComesBackOnANewTrack) {
    ASSERT_TRUE(readyForTakeFiles(*root, folder));
    folder.writeFile("Show/Audio/Festival - The Band - Snare_04.wav", waveFile(4800));
    folder.writeFile("Show/Audio/Festival - The Band - Snare_04-01.wav", waveFile(2400));
    PluxTakeJournal journal(recoveryJournalPath(folder));
    const PluxTakeEntry unsaved = recoveryEntry(inProject("Audio/Festival - The Band - Snare_04.wav"),
                                                inProject("Show.rlpr"), 4242, 2.0);
    // The take went on in a second file (split), on the same track.
    PluxTakeEntry split = unsaved;
    split.file = inProject("Audio/Festival - The Band - Snare_04-01.wav");
    split.start = 2.1;
    ASSERT_TRUE(journal.writeRecovered({unsaved, split}));
    const size_t tracksBefore = audioTracksOf(*root).size();

    TakeCount& count = takes->getCounter();
    const RLTakeRecovery::Result result = RLTakeRecovery::recoverTakes(*root, journal, &count);
    EXPECT_EQ(result.recovered, 2);
    EXPECT_EQ(result.tracksAdded, 1) << "one track for both files of the take";
    EXPECT_TRUE(result.kept.empty()) << "the take was left aside as on a track that is gone";
    const std::vector<MAudioTrackEvent*> tracks = audioTracksOf(*root);
    ASSERT_EQ(tracks.size(), tracksBefore + 1);
    MAudioTrackEvent* made = tracks.back();
    EXPECT_EQ(std::string(String(made->getName()).text8()), "Snare");
    ASSERT_NE(made->getDataNode(), nullptr);
    EXPECT_EQ(made->getDataNode()->getEventCount(), 2);
    EXPECT_EQ(count.getTakeCount(), 5);
    EXPECT_EQ(std::string(RLTakeRecovery::makeMessage(result).text8()),
              "2 recordings of an interrupted take were recovered");
}

// A kill before the take's first frame reached the disk leaves a file of pre-record only: it held
// no take, so it is neither put back nor named as a take whose track is gone (the message would
// tell the user a recording was lost); the take count still moves past it.
TEST_F(RecordNamingTest, AFileOfPreRecordOnlyIsDroppedQuietly) {
    ASSERT_TRUE(readyForTakeFiles(*root, folder));
    // 4800 frames of audio (0.1 s at 48 kHz); the take begins 0.2 s into the first file (after its
    // last frame), 0.05 s into the second.
    folder.writeFile("Show/Audio/Kick_06.wav", waveFile(4800));
    folder.writeFile("Show/Audio/Snare_06.wav", waveFile(4800));
    PluxTakeJournal journal(recoveryJournalPath(folder));
    PluxTakeEntry preRecordOnly =
        recoveryEntry(inProject("Audio/Kick_06.wav"), inProject("Show.rlpr"), 4301, 2.0);
    preRecordOnly.offset = 0.2;
    PluxTakeEntry take = preRecordOnly;
    take.file = inProject("Audio/Snare_06.wav");
    take.trackId = 4302;
    take.offset = 0.05;
    ASSERT_TRUE(journal.writeRecovered({preRecordOnly, take}));
    const size_t tracksBefore = audioTracksOf(*root).size();

    TakeCount& count = takes->getCounter();
    const RLTakeRecovery::Result result = RLTakeRecovery::recoverTakes(*root, journal, &count);
    EXPECT_EQ(result.recovered, 1);
    EXPECT_TRUE(result.kept.empty()) << "a file of pre-record only was named as a take whose track is gone";
    EXPECT_EQ(result.tracksAdded, 1) << "a track was made for a file that held no take";
    EXPECT_EQ(audioTracksOf(*root).size(), tracksBefore + 1);
    EXPECT_EQ(count.getTakeCount(), 7);
    EXPECT_EQ(std::string(RLTakeRecovery::makeMessage(result).text8()),
              "1 recordings of an interrupted take were recovered");
    EXPECT_EQ(folder.readFile("Show/Audio/Kick_06.wav"), waveFile(4800)) << "the file was touched";
    std::vector<PluxTakeEntry> left;
    journal.readRecovered(left);
    EXPECT_TRUE(left.empty()) << "the dropped file stays listed";
}

// A kill after the save that holds a take, before the journal let the take go: the opened project
// plays its file already, so only the takes it lacks come back (the count still moves past all).
TEST_F(RecordNamingTest, ATakeTheProjectHoldsAlreadyIsNotPutBackTwice) {
    ASSERT_TRUE(readyForTakeFiles(*root, folder));
    folder.writeFile("Show/Audio/Kick_03.wav", waveFile(4800));
    folder.writeFile("Show/Audio/Snare_03.wav", waveFile(4800));
    PluxTakeJournal journal(recoveryJournalPath(folder));
    const PluxTakeEntry kick =
        recoveryEntry(inProject("Audio/Kick_03.wav"), inProject("Show.rlpr"), 4401, 1.0);
    PluxTakeEntry snare = kick;
    snare.file = inProject("Audio/Snare_03.wav");
    snare.trackId = 4402;
    // The saved project holds the kick's take.
    ASSERT_TRUE(journal.writeRecovered({kick}));
    TakeCount& count = takes->getCounter();
    ASSERT_EQ(RLTakeRecovery::recoverTakes(*root, journal, &count).recovered, 1);
    EXPECT_EQ(RLTakeRecovery::heldFiles(*root), std::vector<std::string>{kick.file});

    ASSERT_TRUE(journal.writeRecovered({kick, snare}));
    const RLTakeRecovery::Result result = RLTakeRecovery::recoverTakes(*root, journal, &count);
    EXPECT_EQ(result.recovered, 1) << "a take the project holds came back a second time";
    EXPECT_TRUE(result.kept.empty());
    EXPECT_EQ(std::string(RLTakeRecovery::makeMessage(result).text8()),
              "1 recordings of an interrupted take were recovered");
    std::vector<std::string> held = RLTakeRecovery::heldFiles(*root);
    std::sort(held.begin(), held.end());
    EXPECT_EQ(held, (std::vector<std::string>{kick.file, snare.file}));
    EXPECT_EQ(count.getTakeCount(), 4);
    std::vector<PluxTakeEntry> left;
    journal.readRecovered(left);
    EXPECT_TRUE(left.empty());
}
