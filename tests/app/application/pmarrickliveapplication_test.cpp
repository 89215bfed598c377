// The live application object: the project files it reads, the switches it sets when it is made
// (and takes back when it goes), the record listener's two entries (the drop-in posts, the drop-out
// marks the save and counts the take from any thread), the quit refused while recording, the
// timecode alignment of a recording's start and the save after recording at the housekeeping tick.
#include "sequencer/app/live/rlmtccontroller.h"
#include "sequencer/app/live/takecount.h"
#include "sequencer/app/project/pappversion.h"
#include "sequencer/app/project/parrangesetup.h"
#include "sequencer/foundation/settings/fdefaultpool.h"
#include "sequencer/mixer/engine/channels/pluxchannel.h"
#include "sequencer/mixer/slots/pmixerchannel.h"
#include "sequencer/mixer/studio/pstudio.h"
#include "sequencer/model/project/mproject.h"
#include "sequencer/model/time/clocks/ireferenceclock.h"
#include "sequencer/model/time/conversion/ttimedomain.h"
#include "sequencer/model/time/transport/tgtransport.h"
#include "sequencer/model/time/transport/tmtcreader.h"
#include "sequencer/ui/commands/gactionprocessor.h"
#include "sequencer/ui/commands/gcommandmanager.h"
#include "sequencer/ui/skin/uiwizard.h"
#include "sequencer/ui/standard/uaboutdialog.h"
#include "sequencer/ui/views/ulabel.h"
#include "sequencer/win/edition/editionstore.h"
#include "tests/app/parrangementfakesystem.h"
#include "tests/app/pmarrickliveapplicationtesting.h"

#include "sequencer/app/live/rlmaincontroller.h"
#include "sequencer/ui/window/controller/ucontroller.h"
#include "sequencer/ui/window/desktop/udesktop.h"
#include "tests/support/ui/fakeplatformwindow.h"
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <ctime>
#include <thread>

namespace {

std::atomic<bool> liveAppDeviceRecords{false};
bool liveAppRecordingNow() {
    return liveAppDeviceRecords.load();
}

TEST_F(LiveApplicationTest, readsOnlyLiveProjectsNoNewerThanItself) {
    const int32 own = app->getInternalVersion();
    ASSERT_EQ(own, PSequencerApplication::kInternalVersion);
    struct Case {
        const char16* application;
        int32 number;
        bool read;
        bool current;
    } cases[] = {
        {u"Marrick Live", own, true, true},
        // The name in another case, with more text after it.
        {u"marrick live 2 (Linux64)", 300, true, false},
        {u"MARRICK LIVE", own + 1, false, true},
        // Only the family's name: never read, but its number 310 counts as current.
        {u"Marrick", 310, false, true},
        {u"Marrick", 311, false, false},
        {u"Marrick Studio", 310, false, true},
        {u"Brevant", own, false, true},
        {u"Brevant", 310, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(utf8(String(c.application)) + " " + std::to_string(c.number));
        auto* version = new PAppVersion(c.application, u"Version 2.0.0", c.number, u"");
        EXPECT_EQ(app->canReadVersion(version), c.read);
        EXPECT_EQ(app->isCurrentVersion(version), c.current);
        version->release();
    }
    // A file without a record is not read.
    EXPECT_FALSE(app->canReadVersion(nullptr));
    EXPECT_FALSE(app->isCurrentVersion(nullptr));
}

TEST_F(LiveApplicationTest, setsTheLiveSwitchesAndTakesTheProcessWideOnesBack) {
    EXPECT_FALSE(app->isAutoSaveEnabled());
    EXPECT_TRUE(app->getShowSavingNotification());
    EXPECT_FALSE(app->getUsePoolCacheFile());
    GCommandManager* commands = GCommandManager::instance();
    EXPECT_TRUE(commands->isLocked());
    EXPECT_FALSE(commands->usesDefaultsHooks());
    EXPECT_TRUE(UIWizard::instance()->isConditionDefined(PMarrickLiveApplication::kSkinCondition));
    EXPECT_TRUE(UIWizard::instance()->isConditionDefined(PMarrickLiveApplication::kLiveSkinCondition));
    EXPECT_NE(PLUXChannel::getInstalledChannelSetup(PLUXChannel::kKindAudio), nullptr);

    // A stored "Auto Save State" still wins over the live default.
    FDefaultPool* pool = FDefaultPool::instance();
    ASSERT_NE(pool, nullptr);
    pool->setInt(PSequencerApplication::kSettingsGroup, PSequencerApplication::kAutoSaveStateKey, 1);
    app->loadAutoSaveSettings();
    EXPECT_TRUE(app->isAutoSaveEnabled());
    pool->removeDefaults(PSequencerApplication::kSettingsGroup);

    // Whatever is made after the application went sees none of its process-wide switches.
    TearDown();
    EXPECT_FALSE(commands->isLocked());
    EXPECT_FALSE(UIWizard::instance()->isConditionDefined(PMarrickLiveApplication::kSkinCondition));
    EXPECT_EQ(PLUXChannel::getInstalledChannelSetup(PLUXChannel::kKindAudio), nullptr);
    app = new TestLiveApplication;
}

TEST_F(LiveApplicationTest, theExpansionKitIsMissingWithoutTheDrumsFeature) {
    app->loadEditionTable();
    ISkinConditionQuery* query = nullptr;
    ASSERT_EQ(app->queryInterface(ISkinConditionQuery::iid, reinterpret_cast<void**>(&query)), kResultOk);
    ASSERT_NE(query, nullptr);
    // The live edition has "kAppFeatureDrums" 0.
    EXPECT_TRUE(app->isEditionValueOff("kAppFeatureDrums"));
    EXPECT_TRUE(query->isConditionMissing(PMarrickLiveApplication::kExpansionKitCondition));
    // Every other name: the skin's defines.
    EXPECT_FALSE(query->isConditionMissing(PMarrickLiveApplication::kSkinCondition));
    EXPECT_TRUE(query->isConditionMissing("notDefinedAnywhere"));
    query->release();
    EditionStore::clear();
}

TEST_F(LiveApplicationTest, theDropOutCountsEveryTakeFromAnyThread) {
    TakeCount& counter = app->getTakeCounter();
    counter.setCurrent(1);
    EXPECT_FALSE(app->isSaveAfterRecordingPending());
    // Four transport threads at once: no take may be lost.
    constexpr int kThreads = 4;
    constexpr int kTakes = 2000;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([this] {
            for (int i = 0; i < kTakes; ++i) EXPECT_TRUE(app->onDropOut());
        });
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(counter.getTakeCount(), 1 + kThreads * kTakes);
    EXPECT_TRUE(app->isSaveAfterRecordingPending());
    // The record listener the transport calls is the same entry.
    app->getRecordListener()->recordStopped(0.0);
    EXPECT_EQ(counter.getTakeCount(), 2 + kThreads * kTakes);
}

TEST_F(LiveApplicationTest, theDropInOnlyPostsItsWorkToTheMainThread) {
    std::thread transport([this] { EXPECT_TRUE(app->onDropIn()); });
    transport.join();
    // Nothing ran on the transport's thread.
    EXPECT_TRUE(app->delivered.empty());
    deliverPosted();
    ASSERT_EQ(app->delivered.size(), 1u);
    EXPECT_EQ(app->delivered[0], PMarrickLiveApplication::kDropInMessage);
}

// A message still posted to the application when the run ends holds a reference: the end of the
// run cancels it, so the application goes then, not with the messenger at static destruction
// (after the skin's class registry, which crashed the program at exit).
TEST(LiveApplicationEnd, theApplicationGoesAtTheEndOfTheRunWithMessagesStillPosted) {
    PrivateSettingsFolders settings;
    ASSERT_TRUE(settings.temp.ok());
    auto* app = new TestLiveApplication;
    FMessenger* messenger = FMessenger::instance();
    ASSERT_NE(messenger, nullptr);
    messenger->postMessage(static_cast<CmObject*>(app),
                           new FMessage(IActionProcessorHost::kUpdateEditMenusMessage));
    ASSERT_TRUE(messenger->isMessagePending(static_cast<CmObject*>(app)));
    PMarrickLiveApplication::releaseAfterRun(app);
    EXPECT_EQ(UApplication::instance(), nullptr) << "released while the program still runs";
    PArrangement::setLiveMode(false);
}

TEST_F(LiveApplicationTest, anOrdinaryQuitIsRefusedWhileTheDeviceRecords) {
    RLAudioPortHandler::setRecordingQuery(&liveAppRecordingNow);
    struct Case {
        bool recording;
        int32 reason;
        bool quits;
    } cases[] = {{false, 0, true}, {true, 0, false}, {true, 1, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.recording) + " " + std::to_string(c.reason));
        liveAppDeviceRecords = c.recording;
        EXPECT_EQ(app->canQuit(c.reason), c.quits);
    }
    liveAppDeviceRecords = false;
}

TEST_F(LiveApplicationTest, theMainWindowOpensWithItsControllerAndTheLastCloseQuits) {
    FakePlatformWindowFactory platformWindows;
    UController* controller = UController::instance();
    UDesktop* desktop = UDesktop::instance();
    ASSERT_NE(controller, nullptr);
    ASSERT_NE(desktop, nullptr);
    // Without the main window's skin template the fallback window opens.
    UWindow* window = app->createMainWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(desktop->getMainWindow(), window);
    RLMainController* main = app->getMainController();
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(window->getController(), main->getController());
    // The main controller answers the mixer channels' questions it alone knows.
    IMixerChannelPropertyProvider* properties = PMixerChannel::getPropertyProvider();
    ASSERT_NE(properties, nullptr);
    EXPECT_EQ(properties->getChannelValue("stereoMode"), main->getChannelValue("stereoMode"));
    EXPECT_NE(properties->getChannelValue("stereoMode"), nullptr);
    EXPECT_EQ(properties->getChannelValue("other"), nullptr);
    EXPECT_FALSE(properties->hasChannelCondition("other"));
    main->release();

    app->housekeepingTick();
    EXPECT_FALSE(controller->isQuitting());

    window->close();
    // While a modal dialog runs the tick does nothing.
    desktop->beginModalSection();
    app->housekeepingTick();
    EXPECT_FALSE(controller->isQuitting());
    desktop->endModalSection();

    app->housekeepingTick();
    EXPECT_TRUE(controller->isQuitting());
    app->setMainController(nullptr);
}

// A project with a setup, the active one of the application's project manager, and the studio's
// MIDI Time Code reader.
class TimecodeTest : public LiveApplicationTest {
protected:
    void SetUp() override {
        LiveApplicationTest::SetUp();
        document = new PArrangement(nullptr);
        app->addDocument(document);
        ASSERT_TRUE(MProject::instance()->setActiveProject(document->getRoot()));
        reader = new TMtcReader;
        reader->setEnabled(true);
        ASSERT_TRUE(PStudio::instance()->addDevice(reader, 0));
        reader->activate();
    }
    void TearDown() override {
        reader->deactivate();
        document->release();
        LiveApplicationTest::TearDown();
    }
    // A full-frame message (25 fps) of 00:00:seconds:frames, arrived at the reference position.
    void frameAt(int32 seconds, int32 frames, double at) {
        const uint8 bytes[] = {0xF0, 0x7F, 0x7F, 0x01, 0x01, 0x20, 0x00, uint8(seconds), uint8(frames), 0xF7};
        reader->receiveMidi(bytes, int32(sizeof(bytes)), at);
    }
    double projectStart() const { return document->getSetup()->start.convertTo(gSecondsDomain); }

    FakeArrangementSystem system;
    FakeArrangementSystem::Scope systemScope{system};
    PArrangement* document = nullptr;
    TMtcReader* reader = nullptr;
};

TEST_F(TimecodeTest, aRecordingStartMovesTheProjectStartOnlyByAFifthOfASecondOrMore) {
    struct Case {
        const char* what;
        double start;
        bool moves;
    } cases[] = {
        {"already there", 6.0, false},
        {"less than 0.2 s off", 6.15, false},
        {"0.2 s off", 5.8, true},
        {"far off", 0.0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        document->getSetup()->start = TTime(gSecondsDomain, c.start);
        system.displayOffset = TTime(gSecondsDomain, -1.0);
        app->waits.clear();
        // 00:00:10:00 arrived at the reference position 4 s: the project starts at 6 s.
        frameAt(10, 0, 4.0);
        EXPECT_TRUE(app->syncToTimecode(false, false));
        // Two reads 7 ms apart that agree.
        EXPECT_EQ(app->waits, std::vector<int32>{RLMtcController::kSettleMs});
        EXPECT_DOUBLE_EQ(projectStart(), c.moves ? 6.0 : c.start);
        EXPECT_DOUBLE_EQ(system.displayOffset.convertTo(gSecondsDomain), c.moves ? 6.0 : -1.0);
    }
}

TEST_F(TimecodeTest, withoutTimecodeOrProjectNothingMoves) {
    document->getSetup()->start = TTime(gSecondsDomain, 1.0);
    // The reader hears nothing: only a forced alignment goes on (with the reader's time 0).
    EXPECT_FALSE(reader->isReceiving());
    EXPECT_FALSE(app->syncToTimecode(true, false));
    EXPECT_FALSE(app->syncToTimecode(false, false));
    EXPECT_DOUBLE_EQ(projectStart(), 1.0);
    EXPECT_TRUE(app->syncToTimecode(true, true));
    EXPECT_DOUBLE_EQ(projectStart(), 1.0);

    // With timecode, the check alone changes nothing.
    frameAt(10, 0, 4.0);
    EXPECT_TRUE(app->syncToTimecode(true, false));
    EXPECT_DOUBLE_EQ(projectStart(), 1.0);
    EXPECT_TRUE(app->waits.empty());

    // No active project, no alignment.
    MProject::instance()->removeProject(document->getRoot());
    EXPECT_FALSE(app->syncToTimecode(false, true));
    EXPECT_DOUBLE_EQ(projectStart(), 1.0);
}

// A reference clock on which eternal time runs `lag` seconds behind the transport's clock.
class LaggingClock final : public IReferenceClock {
public:
    explicit LaggingClock(double lag) : lag(lag) {}
    tresult queryInterface(const TUID& iid, void** obj) override {
        if (iid == IReferenceClock::iid) {
            addRef();
            *obj = static_cast<IReferenceClock*>(this);
            return kResultOk;
        }
        *obj = nullptr;
        return kNoInterface;
    }
    uint32 addRef() override { return ++count; }
    uint32 release() override {
        const uint32 left = --count;
        if (left == 0) delete this;
        return left;
    }
    int32 setReference(double, double) override { return 0; }
    double clockToEternal(double clockTime) override { return clockTime - lag; }
    double eternalToClock(double eternalTime) override { return eternalTime + lag; }

private:
    std::atomic<uint32> count{1};
    double lag;
};

// The reader stamps a timecode with the transport's clock: the start is reckoned from the project
// position that clock time falls on.
TEST_F(TimecodeTest, theTimecodesClockStampIsTakenAsAProjectPosition) {
    TGTransport* transport = TGTransport::getTransport();
    ASSERT_NE(transport, nullptr);
    // Clock 4 s is project position 2.5 s.
    transport->setReferenceClock(new LaggingClock(1.5));
    ASSERT_DOUBLE_EQ(transport->convertPosition(4.0), 2.5);
    document->getSetup()->start = TTime(gSecondsDomain, 0.0);
    frameAt(10, 0, 4.0);
    EXPECT_TRUE(app->syncToTimecode(false, false));
    EXPECT_DOUBLE_EQ(projectStart(), 7.5);
    transport->setReferenceClock(nullptr);
}

TEST_F(TimecodeTest, aDeliveredDropInAlignsTheProjectStart) {
    document->getSetup()->start = TTime(gSecondsDomain, 0.0);
    frameAt(10, 0, 4.0);
    app->handleDropIn();
    EXPECT_DOUBLE_EQ(projectStart(), 6.0);
}

// A new live project (on the fake system) and what the housekeeping tick does with it.
class SaveAfterRecordingTest : public LiveApplicationTest {
protected:
    void SetUp() override {
        LiveApplicationTest::SetUp();
        document = makeLiveProject("Gig");
        ASSERT_NE(document, nullptr);
        app->saves = 0;
    }

    FakeArrangementSystem system;
    FakeArrangementSystem::Scope systemScope{system};
    PArrangement* document = nullptr;
};

TEST_F(SaveAfterRecordingTest, theProjectIsSavedOnceTheRecorderIsIdleAndOnlyWithChanges) {
    struct Step {
        const char* what;
        bool stopped;      // a drop-out came before the tick
        bool changed;      // the project changed
        bool transport;    // the transport device runs
        bool recorder;     // the recorder still works
        int32 saves;       // saves at this tick
        bool stillPending; // the save still waits afterwards
    } steps[] = {
        {"the transport still runs", true, true, true, false, 0, true},
        {"the recorder still writes", false, false, false, true, 0, true},
        {"all idle", false, false, false, false, 1, false},
        {"a second stop without changes", true, false, false, false, 0, false},
        // A change without a recording is auto-save's business.
        {"a change without a stop", false, true, false, false, 0, false},
        {"the next take", true, false, false, false, 1, false},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        if (step.stopped) app->onDropOut();
        if (step.changed) document->setModified(true);
        app->transportRunning = step.transport;
        app->recorderBusy = step.recorder;
        app->saves = 0;
        EXPECT_EQ(app->saveAfterRecordingStep(), step.saves > 0);
        EXPECT_EQ(app->saves, step.saves);
        EXPECT_EQ(app->isSaveAfterRecordingPending(), step.stillPending);
        if (step.saves > 0) {
            EXPECT_FALSE(document->hasChanges(false));
        }
    }
}

// A take the recorder ended by itself (a device lost mid-take) has its next files prepared before
// the drop-out moves the take count: they would carry the old number ("_01-01" after "_01"). Once
// no take runs, the tick names the prepared files anew, once per new count.
TEST_F(LiveApplicationTest, theTickNamesThePreparedFilesAnewOnceTheTakeCountMoved) {
    struct Step {
        const char* what;
        bool dropOut;  // a take ended before the tick
        bool recorder; // the recorder still works
        int32 renewals;
    } steps[] = {
        {"the first tick: the files carry the count", false, false, 0},
        {"a take ended while the recorder still writes", true, true, 0},
        {"the recorder idle", false, false, 1},
        {"no new take", false, false, 1},
        {"the next take", true, false, 2},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        if (step.dropOut) app->onDropOut();
        app->recorderBusy = step.recorder;
        app->renewRecordFilesAfterTake();
        EXPECT_EQ(app->renewals, step.renewals);
    }
    // The housekeeping tick is where it runs.
    app->onDropOut();
    app->housekeepingTick();
    EXPECT_EQ(app->renewals, 3);
}

TEST_F(SaveAfterRecordingTest, aRootStillBeingReadWaitsForALaterTick) {
    app->onDropOut();
    document->setModified(true);
    document->getRoot()->setQueueingChanges(false);
    EXPECT_FALSE(app->saveAfterRecordingStep());
    EXPECT_EQ(app->saves, 0);
    EXPECT_TRUE(app->isSaveAfterRecordingPending());
    document->getRoot()->setQueueingChanges(true);
    EXPECT_TRUE(app->saveAfterRecordingStep());
    EXPECT_EQ(app->saves, 1);
    EXPECT_FALSE(app->isSaveAfterRecordingPending());
}

TEST_F(SaveAfterRecordingTest, aTickOfAnotherTimerDoesNothing) {
    app->onDropOut();
    document->setModified(true);
    app->onTimer(nullptr);
    EXPECT_EQ(app->saves, 0);
    EXPECT_TRUE(app->isSaveAfterRecordingPending());
}

// The display went away (the session's critical end): nobody can answer the Quit question any
// more, so the changes it would have asked about go into the project's backup copy, and the
// project file stays as the user saved it. Opening the project later offers the newer backup.
class SessionEndTest : public SaveAfterRecordingTest {
protected:
    static constexpr const char* kProjectFile = "Gig/Gig.rlpr";
    static constexpr const char* kBackup = "Gig/Gig.bak";
    static constexpr const char* kOlderBackup = "Gig/Gig-02.bak";
    static constexpr const char16* kEditedAuthor = u"Erin Edited";

    // The session's end as the platform seam delivers it; what it wrote on stderr.
    std::string endTheSession() {
        ::testing::internal::CaptureStderr();
        app->endSessionNow();
        return ::testing::internal::GetCapturedStderr();
    }
    // The file's modification time moved back by seconds (whole seconds, as the backup check
    // compares them), so that a copy written now is newer.
    void ageFile(const char* name, time_t seconds) {
        struct stat info {};
        ASSERT_EQ(::stat(projects.nativeOf(name).c_str(), &info), 0) << name;
        const struct timespec times[2] = {{info.st_mtime - seconds, 0}, {info.st_mtime - seconds, 0}};
        ASSERT_EQ(utimensat(AT_FDCWD, projects.nativeOf(name).c_str(), times, 0), 0) << name;
    }
};

TEST_F(SessionEndTest, unsavedChangesGoIntoTheBackupCopyAndTheProjectFileStays) {
    enum class Change { kNone, kDocument, kModel, kAlreadyBackedUp, kTakeEnded, kTakeHangs };
    struct Case {
        const char* what;
        Change change;
        bool backup;       // Gig.bak holds the edit afterwards
        bool projectSaved; // the project file holds the edit afterwards
        bool olderCopy;    // Gig-02.bak exists afterwards
        const char* told;  // a part of the stderr line ("" for none)
    };
    const Case cases[] = {
        {"nothing changed", Change::kNone, false, false, false, ""},
        {"the document changed", Change::kDocument, true, false, false, "are in the backup copy"},
        {"the model changed", Change::kModel, true, false, false, "are in the backup copy"},
        // Nothing changed after an automatic save: the copy it wrote is the one named.
        {"changed before an automatic save", Change::kAlreadyBackedUp, true, false, false,
         "are in the backup copy"},
        // A take ended by the session's end: its save after recording writes the project file,
        // edits and all, and no copy is needed.
        {"a take ended", Change::kTakeEnded, false, true, false, ""},
        // The recorder never finishes: the project file is not saved, so the edits go into the
        // copy all the same.
        {"a take that does not finish", Change::kTakeHangs, true, false, false, "are in the backup copy"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const char* name : {kBackup, kOlderBackup}) std::remove(projects.nativeOf(name).c_str());
        document->setAuthor(u"");
        ASSERT_TRUE(app->saveDocument(document, nullptr));
        const std::string saved = projects.readFile(kProjectFile);
        ASSERT_FALSE(saved.empty());

        if (c.change != Change::kNone) document->setAuthor(kEditedAuthor);
        switch (c.change) {
        case Change::kNone:
            break;
        case Change::kDocument:
            document->setModified(true);
            break;
        case Change::kModel:
            document->getRoot()->setModified();
            break;
        case Change::kAlreadyBackedUp: {
            document->setModified(true);
            FNPath* base = app->getBackupPath(document, 0);
            ASSERT_NE(base, nullptr);
            EXPECT_TRUE(app->writeBackupCopy(document, *base));
            base->release();
            ASSERT_TRUE(document->hasChanges(false)) << "an automatic save leaves the project changed";
            break;
        }
        case Change::kTakeEnded:
        case Change::kTakeHangs:
            document->setModified(true);
            app->onDropOut();
            app->recorderBusy = c.change == Change::kTakeHangs;
            break;
        }
        const std::string told = endTheSession();
        EXPECT_EQ(told.find("the recording did not finish") != std::string::npos,
                  c.change == Change::kTakeHangs)
            << told;
        app->recorderBusy = false;
        app->setSaveAfterRecording(false);

        const std::string edited = utf8(String(kEditedAuthor));
        EXPECT_EQ(projects.readFile(kBackup).find(edited) != std::string::npos, c.backup) << told;
        EXPECT_EQ(projects.exists(kOlderBackup), c.olderCopy);
        if (c.projectSaved)
            EXPECT_NE(projects.readFile(kProjectFile).find(edited), std::string::npos) << told;
        else
            EXPECT_EQ(projects.readFile(kProjectFile), saved) << "the project file was written";
        if (*c.told) {
            EXPECT_NE(
                told.find(std::string("MarrickLive: the unsaved changes of the project \"Gig\" ") + c.told),
                std::string::npos)
                << told;
            EXPECT_NE(told.find(projects.nativeOf(kBackup)), std::string::npos)
                << "the line names no copy: " << told;
        } else {
            EXPECT_EQ(told.find("unsaved changes"), std::string::npos) << told;
        }
        EXPECT_TRUE(app->texts.empty()) << "a question was asked: " << app->texts.front();
        app->texts.clear();
    }
}

TEST_F(SessionEndTest, theNextOpeningOffersTheBackupWithTheChanges) {
    FNPath file(*document->getPath());
    document->setAuthor(kEditedAuthor);
    document->setModified(true);
    endTheSession();
    const std::string saved = projects.readFile(kProjectFile);
    ASSERT_TRUE(projects.exists(kBackup));
    // The project was saved earlier than its backup.
    ASSERT_NO_FATAL_FAILURE(ageFile(kProjectFile, 10));
    app->removeDocument(document);
    deliverPosted();

    // "Open" for the backup: it is renamed beside the project and opened.
    app->questionAnswer = 1;
    GDocument* opened = app->openDocument(&file, 0);
    ASSERT_FALSE(app->texts.empty());
    EXPECT_EQ(app->texts.front().rfind("A backup project newer than this project exists!", 0), 0u)
        << app->texts.front();
    ASSERT_NE(opened, nullptr);
    ASSERT_TRUE(opened->isTypeOf("PArrangement"));
    EXPECT_EQ(utf8(static_cast<PArrangement*>(opened)->getAuthor()), utf8(String(kEditedAuthor)));
    EXPECT_EQ(projects.readFile(kProjectFile), saved) << "the project file was written";
}

TEST_F(LiveApplicationTest, theVersionLineNamesTheBuildOnlyInTheAboutBox) {
    const String version(u"Version 2.0.0");
    const String build(u"140");
    const String date(u"Aug 23 2018");
    struct Case {
        bool showBuild;
        const char16* extra;
        const char* line;
    } cases[] = {
        {false, u"", "Version 2.0.0 (64 bit) - Built on Aug 23 2018"},
        {true, u"", "Version 2.0.0 Build 140 (64 bit) - Built on Aug 23 2018"},
        {true, u"Beta", "Version 2.0.0 Build 140 (64 bit) - Built on Aug 23 2018  -  Beta"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(utf8(PMarrickLiveApplication::buildVersionLine(version, build, c.showBuild, date,
                                                                 String(c.extra))),
                  c.line);
    }
    // "Aug 23 2018", also for a day of one digit (the compiler pads it with a space).
    const std::string built = utf8(PMarrickLiveApplication::getBuildDate());
    EXPECT_EQ(built.find("  "), std::string::npos) << built;
    EXPECT_EQ(std::count(built.begin(), built.end(), ' '), 2) << built;
}

TEST_F(LiveApplicationTest, theSplashShowsTheStartUpStepsUntilItCloses) {
    FakePlatformWindowFactory platformWindows;
    app->showAbout(true);
    UWindow* splash = app->getSplashWindow();
    ASSERT_NE(splash, nullptr);
    ASSERT_TRUE(splash->isTypeOf("UAboutDialog"));
    auto* dialog = static_cast<UAboutDialog*>(splash);
    EXPECT_TRUE(dialog->isSplash());
    ASSERT_NE(dialog->getStatusLabel(), nullptr);
    EXPECT_EQ(utf8(dialog->getStatusLabel()->getName()), "Initializing Marrick Live...");

    // A second request while it is shown makes no second window.
    const int32 windows = UDesktop::instance()->getWindowCount();
    app->showAbout(true);
    EXPECT_EQ(app->getSplashWindow(), splash);
    EXPECT_EQ(UDesktop::instance()->getWindowCount(), windows);

    app->setSplashText(u"Audio Setup");
    EXPECT_EQ(utf8(dialog->getStatusLabel()->getName()), "Audio Setup");
    app->closeSplash();
    EXPECT_EQ(app->getSplashWindow(), nullptr);
    // Once it is closed the texts go nowhere.
    app->setSplashText(u"Devices");
}

} // namespace
