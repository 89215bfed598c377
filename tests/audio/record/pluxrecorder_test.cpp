#include "sequencer/audio/record/pluxrecorder.h"

#include "sequencer/audio/files/wave/wavefilehandler.h"
#include "sequencer/audio/record/pluxpreloader.h"
#include "sequencer/audio/record/pluxtakejournal.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/ui/window/core/imainloop.h"
#include "tests/audio/record/recordfakes.h"
#include "tests/support/tempfolder.h"
#include "tests/support/threadsrefused.h"
#include "tests/support/waitfor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <memory>
#include <thread>

namespace {

using namespace recordtest;

using Strings = std::vector<std::string>;

class RecorderTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder.ok());
        journal = std::make_unique<PluxTakeJournal>(folder.nativeOf("state/takes-in-progress"));
        recorder = std::make_unique<PLUXRecorder>(&host);
        recorder->setTransport(&transport);
        recorder->setUI(&ui);
        recorder->setTakeJournal(journal.get());
    }
    void TearDown() override { recorder.reset(); }

    // count channels "c0".. on the mixer, record-enabled when enabled.
    void addChannels(int32 count, bool enabled) {
        for (int32 i = 0; i < count; ++i) {
            auto channel =
                std::make_unique<FakeRecordChannel>("c" + std::to_string(side.channels.size()), log);
            channel->enable = enabled ? 1 : 0;
            channel->file = folder.nativeOf(channel->name + ".wav");
            side.channels.push_back(channel.get());
            owned.push_back(std::move(channel));
        }
    }
    FakeRecordChannel& channel(size_t index) { return *owned[index]; }
    void idle() {
        FMessage message(IMainLoop::kIdleMessage);
        EXPECT_EQ(recorder->handleMessage(&message), 1);
    }

    TempFolder folder{"recorder"};
    CallLog log;
    FakeRecordMixerSide side;
    FakeRecorderTransport transport;
    FakeRecorderUI ui;
    FakeRecorderHost host;
    std::unique_ptr<PluxTakeJournal> journal;
    std::unique_ptr<PLUXRecorder> recorder;
    std::vector<std::unique_ptr<FakeRecordChannel>> owned;
};

TEST_F(RecorderTest, StartQueuesEnabledChannelsAndIdleRunsTheTakesInOrder) {
    addChannels(2, true);
    addChannels(1, false);
    EXPECT_TRUE(recorder->startRecording(1.5));
    EXPECT_EQ(recorder->countPendingRequests(), 2);
    EXPECT_EQ(channel(0).getRecordFlags() & IRecordChannel::kRecordStartPending,
              IRecordChannel::kRecordStartPending);
    EXPECT_EQ(host.stateChanges, (std::vector<int32>{0, 1}));
    idle();
    EXPECT_EQ(log.take(), (Strings{"start:c0@1.5", "start:c1@1.5"}));
    EXPECT_EQ(recorder->countPendingRequests(), 0);
    EXPECT_EQ(channel(0).getRecordFlags() & IRecordChannel::kRecordStartPending, 0);
    EXPECT_TRUE(recorder->isAnyChannelRecording());

    EXPECT_TRUE(recorder->stopRecording(4.0));
    idle();
    // Every stop first waits for its data, then the takes end, then the next files are prepared.
    EXPECT_EQ(log.take(),
              (Strings{"wait:c0@4", "wait:c1@4", "stop:c0@4", "stop:c1@4", "prepare:c0", "prepare:c1"}));
    EXPECT_FALSE(recorder->isAnyChannelRecording());
}

TEST_F(RecorderTest, StartWithoutEnabledChannelMakesNoRequest) {
    addChannels(2, false);
    EXPECT_TRUE(recorder->startRecording(0.0));
    EXPECT_EQ(recorder->countPendingRequests(), 0);
    idle();
    EXPECT_TRUE(log.take().empty());
}

TEST_F(RecorderTest, NearlyFullDiskRefusesTheStartOnceUntilTheNextStart) {
    addChannels(1, true);
    host.diskNearlyFull = true;
    transport.recordMode = true;
    EXPECT_FALSE(recorder->startRecording(0.0));
    EXPECT_EQ(recorder->countPendingRequests(), 0);
    ASSERT_EQ(ui.notifications.size(), 1u);
    EXPECT_EQ(ui.notifications[0], String(PLUXRecorder::kDiskFullText));
    EXPECT_EQ(transport.recordOffRequests, 1);
    EXPECT_EQ(transport.stops, 1);
    // A second abort while the first one holds is ignored.
    recorder->abortRecording(PLUXRecorder::kTooManyTracksText, false);
    EXPECT_EQ(ui.notifications.size(), 1u);
    EXPECT_TRUE(recorder->isAborting());
    host.diskNearlyFull = false;
    EXPECT_TRUE(recorder->startRecording(0.0));
    EXPECT_FALSE(recorder->isAborting());
}

TEST_F(RecorderTest, WriterAbortNeverWaitsForTheRecordersLock) {
    addChannels(1, true);
    channel(0).flags = IRecordChannel::kRecordRunning;
    transport.position = 3.0;
    // Request processing holds the recorder's lock (on its way to the channel's own lock) while a
    // channel's writer, holding its own lock, reports an error.
    std::atomic<bool> held{false}, release{false};
    std::thread processing([&] {
        FLockGuard guard(recorder->getLock());
        held = true;
        while (!release) std::this_thread::yield();
    });
    ASSERT_TRUE(waitFor([&] { return held.load(); }));
    std::atomic<bool> reported{false};
    std::thread writer([&] {
        recorder->abortRecording(PLUXRecorder::kDiskWriteErrorText, false);
        reported = true;
    });
    const bool returned = waitFor([&] { return reported.load(); });
    release = true;
    processing.join();
    writer.join();
    EXPECT_TRUE(returned) << "the report waited for the recorder's lock";
    EXPECT_EQ(transport.stops, 1);
    ASSERT_EQ(ui.notifications.size(), 1u);
    EXPECT_EQ(ui.notifications[0], String(PLUXRecorder::kDiskWriteErrorText));
    // The stop the abort could not queue comes with the next idle step.
    idle();
    EXPECT_EQ(log.take(), (Strings{"wait:c0@3", "stop:c0@3", "prepare:c0"}));
}

// A device that went away (or a full disk) under a take the user locked: the transport refuses
// its record-off and its stop, yet the take ends at once on its channels, and the transport's
// stop is asked again until the lock is gone (the record panel lifts it once nothing records),
// then no more.
TEST_F(RecorderTest, AnAbortUnderARecordLockStillEndsTheTakeAndStopsOnceTheLockIsGone) {
    addChannels(1, true);
    channel(0).flags = IRecordChannel::kRecordRunning;
    transport.recordMode = true;
    transport.running = true;
    transport.locked = true;
    transport.position = 4.0;
    recorder->abortRecording(PLUXRecorder::kDriverNotRunningText, false);
    ASSERT_EQ(ui.notifications.size(), 1u);
    EXPECT_EQ(ui.notifications[0], String(PLUXRecorder::kDriverNotRunningText));
    idle();
    EXPECT_EQ(log.take(), (Strings{"wait:c0@4", "stop:c0@4", "prepare:c0"}))
        << "the locked take went on recording";
    EXPECT_EQ(transport.stops, 0);
    idle();
    EXPECT_EQ(transport.stops, 0);
    transport.locked = false;
    idle();
    EXPECT_EQ(transport.stops, 1) << "the stop was not asked again once the lock was gone";
    idle();
    EXPECT_EQ(transport.stops, 1);
}

TEST_F(RecorderTest, StopReachesATakeWhoseStartIsStillQueued) {
    addChannels(1, true);
    recorder->startRecording(1.0);
    // Record is pressed and released before an idle step carried out the start.
    recorder->stopRecording(1.25);
    EXPECT_EQ(recorder->countPendingRequests(), 2);
    idle();
    EXPECT_EQ(log.take(), (Strings{"wait:c0@1.25", "start:c0@1", "stop:c0@1.25", "prepare:c0"}));
    EXPECT_EQ(channel(0).getRecordFlags() & IRecordChannel::kRecordRunning, 0);
    // The start cleared the stop time; the take still ends at its stop.
    EXPECT_EQ(channel(0).stopTimeAtStop, 1.25);
}

TEST_F(RecorderTest, RecordEnableChangesDuringARecording) {
    struct Case {
        const char* what;
        bool recording; // the channel records before the change
        bool enable;    // the new record-enable value
        bool prepareOk;
        bool diskFull;
        bool answer;
        Strings calls;
    };
    const Case cases[] = {
        {"switched on starts at the edit position",
         false,
         true,
         true,
         false,
         true,
         {"prepare:c0", "start:c0@7"}},
        {"switched off stops at the edit position",
         true,
         false,
         true,
         false,
         true,
         {"wait:c0@7", "stop:c0@7", "prepare:c0"}},
        {"a file that cannot be made switches it back off",
         false,
         true,
         false,
         false,
         false,
         {"prepare:c0", "enable:c0=off"}},
        {"a nearly full disk switches it back off",
         false,
         true,
         true,
         true,
         false,
         {"prepare:c0", "enable:c0=off"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        owned.clear();
        side.channels.clear();
        recorder->startRecording(0.0); // clears an abort of the case before
        addChannels(1, c.enable);
        if (c.recording) channel(0).flags = IRecordChannel::kRecordRunning;
        transport.recordMode = true;
        transport.editPosition = 7.0;
        host.diskNearlyFull = c.diskFull;
        channel(0).prepareSucceeds = c.prepareOk;
        EXPECT_EQ(recorder->onRecordEnableChanged(&channel(0)), c.answer);
        EXPECT_EQ(log.take(), c.calls);
        EXPECT_EQ(recorder->countPendingRequests(), 0);
        host.diskNearlyFull = false;
    }
}

TEST_F(RecorderTest, MoreThanSixtyFourPendingStopsShowFinishingRecord) {
    struct Case {
        int32 stops;
        bool popup;
    };
    for (const Case c : {Case{64, false}, Case{65, true}}) {
        SCOPED_TRACE(c.stops);
        owned.clear();
        side.channels.clear();
        ui.popups.clear();
        addChannels(c.stops, true);
        recorder->startRecording(0.0);
        idle();
        recorder->stopRecording(1.0);
        idle();
        EXPECT_EQ(ui.popups.size(), c.popup ? 1u : 0u);
        if (c.popup) {
            EXPECT_EQ(ui.popups[0], String(PLUXRecorder::kFinishingRecordText));
        }
        EXPECT_FALSE(ui.popupOpen);
    }
}

TEST_F(RecorderTest, LateSplitFallsAtTheFileLimitWhenThatComesFirst) {
    struct Case {
        const char* what;
        bool hasLimit;
        double limit;
        double position;
        std::string split;
    };
    const Case cases[] = {
        // An idle step that comes later than the limit must not let the file grow past it.
        {"limit before the position", true, 10.0, 12.5, "split:c0@10"},
        {"position before the limit", true, 20.0, 12.5, "split:c0@12.5"},
        {"no limit", false, 0.0, 12.5, "split:c0@12.5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        owned.clear();
        side.channels.clear();
        addChannels(1, true);
        channel(0).flags = IRecordChannel::kRecordRunning;
        channel(0).nearlyFull = true;
        channel(0).hasLimit = c.hasLimit;
        channel(0).limitTime = c.limit;
        transport.position = c.position;
        recorder->noteSplitCandidate(&channel(0));
        recorder->noteSplitCandidate(&channel(0));
        EXPECT_EQ(recorder->countSplitCandidates(), 1);
        idle();
        EXPECT_EQ(log.take(), Strings{c.split});
        EXPECT_EQ(recorder->countSplitCandidates(), 0);
    }
}

// The preloader notes a nearly full channel; before the idle step comes, a split has given it a
// new file that is far from its limit. That file is not split again.
TEST_F(RecorderTest, ACandidateNoLongerNearlyFullIsNotSplit) {
    addChannels(1, true);
    channel(0).flags = IRecordChannel::kRecordRunning;
    channel(0).nearlyFull = true;
    transport.position = 12.5;
    recorder->noteSplitCandidate(&channel(0));
    ASSERT_EQ(recorder->countSplitCandidates(), 1);
    channel(0).nearlyFull = false;
    idle();
    EXPECT_EQ(log.take(), Strings{});
    EXPECT_EQ(recorder->countSplitCandidates(), 0) << "the candidate is dropped, not kept for later";
}

TEST_F(RecorderTest, SplitCandidatesLeaveOutChannelsWithPendingRequests) {
    addChannels(3, true);
    channel(0).nearlyFull = false;
    channel(1).nearlyFull = true;
    channel(1).flags = IRecordChannel::kRecordRunning | IRecordChannel::kRecordStopPending;
    channel(2).nearlyFull = true;
    channel(2).flags = IRecordChannel::kRecordStartPending;
    for (size_t i = 0; i < 3; ++i) recorder->noteSplitCandidate(&channel(i));
    EXPECT_EQ(recorder->countSplitCandidates(), 0);
}

TEST_F(RecorderTest, TheJournalListsTheFilesOfRunningTakes) {
    addChannels(2, true);
    recorder->startRecording(0.0);
    idle();
    std::vector<std::string> listed;
    ASSERT_EQ(journal->read(listed), PluxTakeJournal::kReadOk);
    EXPECT_EQ(listed, (Strings{channel(0).file, channel(1).file}));
    recorder->stopRecording(1.0);
    idle();
    EXPECT_EQ(journal->read(listed), PluxTakeJournal::kReadMissing);
}

// A take that ended stays in the journal, with where it belongs and its date, until a saved
// project holds its events or its project closes: a kill after Record off (the transport rolling
// on) or during the save after Stop finds it there. A take that left no file is not kept, and
// this run's repair leaves the finished takes alone (their files are this run's).
TEST_F(RecorderTest, AFinishedTakeStaysListedUntilASavedProjectHoldsIt) {
    ASSERT_TRUE(WaveFileHandler::registerWaveFiles());
    addChannels(4, true);
    const std::string show = folder.nativeOf("show/show.rlpr");
    const std::string other = folder.nativeOf("other/other.rlpr");
    const std::string projects[4] = {show, show, other, show};
    for (size_t i = 0; i < 4; ++i) {
        channel(i).origin = PluxTakeEntry(channel(i).file);
        channel(i).origin.project = projects[i];
        channel(i).origin.trackId = int32(i) + 1;
        channel(i).origin.start = 2.0;
        channel(i).origin.offset = 0.5;
    }
    // Three takes leave their file; the fourth left none (a take without frames is deleted).
    const std::string whole = "RIFF" + std::string(4, '\0') + "WAVE a finished take";
    for (size_t i = 0; i < 3; ++i) folder.writeFile(channel(i).name + ".wav", whole);
    const auto listed = [this] {
        std::vector<PluxTakeEntry> entries;
        journal->readEntries(entries);
        std::vector<std::string> files;
        for (const PluxTakeEntry& entry : entries)
            if (entry.hasOrigin()) files.push_back(entry.file);
        std::sort(files.begin(), files.end());
        return files;
    };
    recorder->startRecording(2.0);
    idle();
    recorder->stopRecording(3.0);
    idle();

    // Record off, the transport rolling on, or Stop and the save under way: the takes are listed.
    const Strings finished = {channel(0).file, channel(1).file, channel(2).file};
    EXPECT_EQ(listed(), finished);
    std::vector<PluxTakeEntry> entries;
    ASSERT_EQ(journal->readEntries(entries), PluxTakeJournal::kReadOk);
    for (const PluxTakeEntry& entry : entries) {
        if (!entry.hasOrigin()) continue;
        SCOPED_TRACE(entry.file);
        EXPECT_EQ(entry.start, 2.0);
        EXPECT_EQ(entry.offset, 0.5);
        EXPECT_GT(entry.recordDate, 0) << "the take's date";
    }
    EXPECT_EQ(recorder->getFinishedTakes().size(), 3u);
    // A repair in this run (a device activated again) leaves this run's takes to it.
    EXPECT_EQ(recorder->repairInterruptedTakes(), 0);
    EXPECT_EQ(listed(), finished);
    EXPECT_EQ(folder.readFile("c0.wav"), whole);

    // The save holds the first take: it leaves; the others wait.
    recorder->releaseSavedTakes({channel(0).file});
    EXPECT_EQ(listed(), (Strings{channel(1).file, channel(2).file}));
    // The other project closes: its take leaves, saved or not.
    recorder->releaseTakesOfProject(other);
    EXPECT_EQ(listed(), Strings{channel(1).file});
    recorder->releaseSavedTakes({channel(1).file});
    EXPECT_TRUE(listed().empty());
    EXPECT_TRUE(recorder->getFinishedTakes().empty());
}

// A file prepared before the device's activation is listed beside what an earlier run left
// there; the repair deals with the earlier run's files only and keeps this run's listed.
TEST_F(RecorderTest, RepairLeavesTheFilesOfThisRunListed) {
    // The repair reads the files' headers, as the program does after its start-up procedures.
    ASSERT_TRUE(WaveFileHandler::registerWaveFiles());
    const auto writeEmptyWave = [](const std::string& path) {
        // A mono 16-bit header whose data chunk holds no frame.
        const unsigned char header[44] = {'R', 'I', 'F',  'F',  36,  0,   0,    0,    'W', 'A', 'V',
                                          'E', 'f', 'm',  't',  ' ', 16,  0,    0,    0,   1,   0,
                                          1,   0,   0x44, 0xAC, 0,   0,   0x88, 0x58, 1,   0,   2,
                                          0,   16,  0,    'd',  'a', 't', 'a',  0,    0,   0,   0};
        FILE* file = std::fopen(path.c_str(), "wb");
        ASSERT_NE(file, nullptr);
        EXPECT_EQ(std::fwrite(header, 1, sizeof(header), file), sizeof(header));
        std::fclose(file);
    };
    const auto exists = [](const std::string& path) {
        FILE* file = std::fopen(path.c_str(), "rb");
        const bool found = file != nullptr;
        if (file) std::fclose(file);
        return found;
    };
    const auto listed = [this] {
        std::vector<std::string> files;
        journal->read(files);
        std::sort(files.begin(), files.end());
        return files;
    };
    const std::string earlier = folder.nativeOf("earlier.wav");
    const std::string ours = folder.nativeOf("ours.wav");
    writeEmptyWave(earlier);
    writeEmptyWave(ours);
    ASSERT_TRUE(journal->write({earlier}));

    recorder->listPreparedFile(String(ours.c_str()), true);
    EXPECT_EQ(listed(), (Strings{earlier, ours}));
    EXPECT_EQ(recorder->repairInterruptedTakes(), 1);
    EXPECT_FALSE(exists(earlier));
    EXPECT_TRUE(exists(ours));
    EXPECT_EQ(listed(), Strings{ours});
    recorder->listPreparedFile(String(ours.c_str()), false);
    Strings none;
    EXPECT_EQ(journal->read(none), PluxTakeJournal::kReadMissing);
}

TEST_F(RecorderTest, NestedProcessingLocksTakeTheMutexOnce) {
    PluxPreloader& preloader = recorder->getPreloader();
    auto lockedElsewhere = [&preloader] {
        bool free = false;
        std::thread other([&] {
            free = preloader.getProcessingLock().tryLock();
            if (free) preloader.getProcessingLock().unlock();
        });
        other.join();
        return !free;
    };
    EXPECT_EQ(recorder->lockProcessing(true), 0);
    EXPECT_EQ(recorder->lockProcessing(true), 1);
    EXPECT_TRUE(recorder->isProcessingLocked());
    EXPECT_TRUE(lockedElsewhere());
    EXPECT_EQ(recorder->lockProcessing(false), 2);
    EXPECT_TRUE(lockedElsewhere());
    EXPECT_EQ(recorder->lockProcessing(false), 1);
    EXPECT_FALSE(recorder->isProcessingLocked());
    EXPECT_FALSE(lockedElsewhere());
    // A release without a take leaves the count at 0.
    EXPECT_EQ(recorder->lockProcessing(false), 0);
    EXPECT_FALSE(recorder->isProcessingLocked());
    {
        ProcessingLockGuard guard;
        EXPECT_TRUE(recorder->isProcessingLocked());
    }
    EXPECT_FALSE(recorder->isProcessingLocked());
}

TEST_F(RecorderTest, ExtraStreamsAreListedOnce) {
    auto* a = reinterpret_cast<PluxStreamCache*>(0x1000);
    auto* b = reinterpret_cast<PluxStreamCache*>(0x2000);
    EXPECT_TRUE(recorder->addExtraStream(a));
    EXPECT_TRUE(recorder->addExtraStream(a));
    EXPECT_TRUE(recorder->addExtraStream(b));
    EXPECT_EQ(recorder->countExtraStreams(), 2);
    EXPECT_TRUE(recorder->removeExtraStream(a));
    EXPECT_FALSE(recorder->removeExtraStream(a));
    EXPECT_EQ(recorder->getExtraStream(0), b);
    EXPECT_FALSE(recorder->isProcessingLocked());
}

TEST_F(RecorderTest, PreloadTimeResizesEveryPlaybackStream) {
    addChannels(2, false);
    recorder->setPreloadSeconds(3.5);
    EXPECT_EQ(recorder->getPreloadSeconds(), 3.5);
    EXPECT_EQ(channel(0).resizedTo, 3.5);
    EXPECT_EQ(channel(1).resizedTo, 3.5);
}

TEST_F(RecorderTest, ForgottenChannelLeavesNoRequestBehind) {
    addChannels(2, true);
    recorder->startRecording(0.0);
    recorder->forgetChannel(&channel(0));
    EXPECT_EQ(recorder->countPendingRequests(), 1);
    idle();
    EXPECT_EQ(log.take(), Strings{"start:c1@0"});
}

TEST_F(RecorderTest, StreamingRegistersWithTheTransportAndTheIdleStep) {
    recorder->startStreaming();
    EXPECT_NE(transport.listener, nullptr);
    EXPECT_EQ(ui.idleListener, recorder.get());
    recorder->stopStreaming();
    EXPECT_EQ(transport.listener, nullptr);
    EXPECT_EQ(ui.idleListener, nullptr);
}

TEST_F(RecorderTest, StreamingWithoutItsPreloaderRefusesEveryRecordStartUntilItStartsAgain) {
    addChannels(2, true);
    transport.recordMode = true;
    {
        ThreadsRefused refused;
        if (!refused.isHeld()) GTEST_SKIP() << "the thread defaults cannot be changed here";
        EXPECT_FALSE(recorder->startStreaming());
    }
    EXPECT_TRUE(recorder->isStreamingRefused());
    // The start is still heard, so that it can be refused.
    EXPECT_NE(transport.listener, nullptr);
    EXPECT_EQ(ui.idleListener, recorder.get());
    // Every start meets the refusal, not only the first one.
    for (int32 attempt = 1; attempt <= 2; ++attempt) {
        SCOPED_TRACE(attempt);
        EXPECT_FALSE(recorder->startRecording(0.0));
        EXPECT_EQ(recorder->countPendingRequests(), 0);
        ASSERT_EQ(ui.notifications.size(), size_t(attempt));
        EXPECT_EQ(ui.notifications.back(), String(PLUXRecorder::kDiskWriteErrorText));
        EXPECT_EQ(transport.stops, attempt);
        idle();
        EXPECT_TRUE(log.take().empty());
        EXPECT_FALSE(recorder->isAnyChannelRecording());
    }

    EXPECT_TRUE(recorder->startStreaming());
    EXPECT_FALSE(recorder->isStreamingRefused());
    EXPECT_TRUE(recorder->startRecording(1.0));
    idle();
    EXPECT_EQ(log.take(), (Strings{"start:c0@1", "start:c1@1"}));
    recorder->stopStreaming();
}

} // namespace
