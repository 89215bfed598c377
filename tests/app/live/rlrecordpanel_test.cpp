// The record panel over the real transport (on a clock the test advances), the audio device and
// the record name handler of an active project: the remaining-time warning, easy record and the
// lock, the date and time, the naming fields and the record folder choice with its folder rule.
#include "sequencer/app/application/plivecommandtable.h"
#include "sequencer/app/live/rlrecorddata.h"
#include "sequencer/app/live/rlrecordnamehandler.h"
#include "sequencer/app/live/rlrecordpanelcontroller.h"
#include "sequencer/audio/device/irecordfolderprompt.h"
#include "sequencer/audio/device/pluxdeck.h"
#include "sequencer/audio/device/pluxrecordfolders.h"
#include "sequencer/audio/graph/tree/pluxprocessroot.h"
#include "sequencer/base/threads/messagedispatch.h"
#include "sequencer/foundation/containers/cmcontainer.h"
#include "sequencer/foundation/files/fnfilesystem.h"
#include "sequencer/foundation/files/fshellactions.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/mixer/engine/mixerdevice/pluxmixerdevice.h"
#include "sequencer/mixer/resumeenginelater.h"
#include "sequencer/model/project/imixerchannel.h"
#include "sequencer/model/project/mproject.h"
#include "sequencer/model/project/mroot.h"
#include "sequencer/model/time/transport/ttransportdevice.h"
#include "sequencer/ui/commands/gaction.h"
#include "sequencer/ui/commands/gcommand.h"
#include "sequencer/ui/commands/gcommandmanager.h"
#include "sequencer/ui/ualertcontroller.h"
#include "sequencer/ui/values/controllers/uvaluecontainer.h"
#include "sequencer/ui/values/uvalue.h"
#include "sequencer/ui/window/controller/ucontroller.h"
#include "sequencer/ui/window/core/windowmessages.h"
#include "tests/app/live/rlrecordtesting.h"
#include "tests/mixer/engine/barechannel.h"
#include "tests/model/time/transportfixture.h"
#include "tests/support/answeringprompt.h"
#include "tests/support/tempfolder.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace {

using Panel = RLRecordPanelController;

// The commands the panel performed, with whether the transport recorded at that moment.
struct PerformedCommand {
    std::string name;
    bool recording;
};
std::vector<PerformedCommand> performed;
int32 recordPerformed(GCommand& command, int32, bool execute) {
    if (!execute) return 1;
    TransportDevice* device = TransportDevice::getInstance();
    performed.push_back({String(command.name).text8(), device && device->isRecord()});
    return 1;
}

// The folder selector: hands out the queued folders, none once they are used up.
class QueuedFolders : public IFileSelector {
public:
    int32 run(const FileSelectorRequest& request, CmContainer& chosen, int16&) override {
        titles.push_back(request.title ? std::u16string(request.title) : std::u16string());
        starts.push_back(request.start ? nativeOf(*request.start) : std::string());
        if (answers.empty()) return 0;
        chosen.add(new FNPath(answers.front()));
        answers.pop_front();
        return 1;
    }
    static std::string nativeOf(const FNPath& path) {
        std::string native;
        FNFileSystem::toNativePath(&path, native);
        return native;
    }
    std::deque<FNPath> answers;
    std::vector<std::u16string> titles;
    std::vector<std::string> starts;
};

// Counts the audio device's record-folder changes.
class FolderChanges : public FObject {
public:
    void update(FUnknown*, int32 message) override {
        if (message == PluxDeck::kChangedRecordFolder) ++count;
    }
    int32 count = 0;
};

std::time_t clockNow = 1700000000;
std::time_t testNow() {
    return clockNow;
}

class RecordPanelTest : public TransportFixture {
protected:
    void SetUp() override {
        TransportFixture::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(folder.ok());
        folder.makeFolder("Show");
        UAlertController::setAnswer(1);
        performed.clear();
        GCommandManager::setDispatchHook(&recordPerformed);
        FShellActions::setFileSelector(&selector);
        setRecordFolderPrompt(&prompt);
        Panel::setNowSource(&testNow);
        manager = new MProject;
        MProject::setInstance(manager);
        deck = new PluxDeck;
        handler = new RLRecordNameHandler;
        document = new RecordTestDocument(folder.path("Show/Show.rlpr"));
        project = new MRoot(document);
        manager->addProject(project);
        ASSERT_TRUE(manager->setActiveProject(project));
        ASSERT_NE(deck->getRecordFolder(), nullptr) << "the project's Audio folder is the record folder";
        panel = new Panel(handler);
        // As the panel's window tells its controller when it opens: the panel is on screen.
        windowMessage(WindowMessage::kBeforeOpen);
    }
    void TearDown() override {
        if (panel) panel->release();
        if (manager && project && manager->getProjects().containsIdentical(project))
            manager->removeProject(project);
        if (handler) handler->release();
        MProject::setInstance(nullptr);
        if (manager) manager->release();
        if (deck) {
            PluxDeck::setVolumeSourcesForTesting(nullptr, nullptr);
            deck->release();
        }
        if (project) project->release();
        delete document;
        Panel::setNowSource(nullptr);
        setRecordFolderPrompt(nullptr);
        FShellActions::setFileSelector(nullptr);
        GCommandManager::setDispatchHook(nullptr);
        UAlertController::setAnswer(0);
        TransportFixture::TearDown();
    }

    UValueContainer& values() { return *panel->getValues(); }
    int32 value(int32 tag) { return values().getIntValue(tag); }
    std::string text(int32 tag) {
        String out;
        values().getValueText(tag, out);
        return out.text8();
    }
    void edit(int32 tag, int32 to) { values().setValueNotify(tag, to); }
    void editText(int32 tag, const char16* to) { values().setValueText(tag, to, true); }
    // One idle step of the program: the deferred changes, then the panel's idle.
    void panelIdle() {
        idle();
        FMessage message(UController::kIdleMessage);
        panel->handleMessage(&message);
    }
    int32 command(const char8* category, const char8* name) {
        auto* action = new GAction(category, name);
        FMessage message(GAction::kInterpretMessage);
        message.setObject(GAction::kActionAttribute, action, 1);
        return panel->handleMessage(&message);
    }
    int32 windowMessage(const char8* id) {
        FMessage message(id);
        return panel->handleMessage(&message);
    }
    int32 closeRequest() {
        FMessage message(WindowMessage::kCloseRequest);
        return panel->handleMessage(&message);
    }
    // A channel of the audio device starts or stops writing.
    void channelRecords(bool on) {
        deck->getRecorderHost()->onRecordStateChanged(0, on, engine->getEternalTime());
    }
    bool transportLocked() {
        UValue* lock = device->getParameterValue(TransportDevice::kTagRecordLock);
        return lock && lock->getValue() != 0;
    }
    bool deckLocked() {
        UValue* lock = deck->findValue(PluxDeck::kRecordLockedName);
        return lock && lock->getValue() != 0;
    }
    std::string recordFolder() const {
        FNPath* current = deck->getRecordFolder();
        return current ? QueuedFolders::nativeOf(*current) : std::string();
    }
    // Easy record until the transport records with one channel writing, and the idle step after.
    void easyRecordRunning() {
        edit(Panel::kTagEasyRecord, 1);
        run(0.2);
        ASSERT_TRUE(engine->isRecording());
        channelRecords(true);
        panelIdle();
    }
    // Record off, and the idle step after the channel stopped writing.
    void recordingStopped() {
        edit(Panel::kTagRecord, 0);
        run(0.2);
        channelRecords(false);
        panelIdle();
    }
    // The panel and a mixer of the case's own go, and the process root when the case made it.
    void releaseMixer(PLUXMixerDevice* mixer, bool madeRoot) {
        panel->release();
        panel = nullptr;
        mixer->release();
        dispatchPostedMessages();
        PluxProcessRoot::instance()->applyPendingResumes();
        if (madeRoot) PluxProcessRoot::shutDown();
    }

    TempFolder folder{"rlpanel"};
    QueuedFolders selector;
    AnsweringPrompt prompt;
    MProject* manager = nullptr;
    PluxDeck* deck = nullptr;
    RLRecordNameHandler* handler = nullptr;
    RecordTestDocument* document = nullptr;
    MRoot* project = nullptr;
    Panel* panel = nullptr;
};

// Free bytes for a number of whole minutes (and a half) of one 16-bit channel at 44.1 kHz.
uint64 bytesFor(int32 minutes) {
    return uint64((minutes * 60.0 + 30.0) * 44100.0 * (2.0 + 8.0 / 256.0)) + 64;
}
uint64 freeBytes = 0;
bool readFreeBytes(FNPath&, uint64& out) {
    out = freeBytes;
    return true;
}
bool noFreeBytes(FNPath&, uint64&) {
    return false;
}
FNPath* sameFolder(FNPath& folder) {
    return new FNPath(folder);
}

TEST_F(RecordPanelTest, warnsAtFiveMinutesLeftOnlyFromACurrentFigure) {
    struct Case {
        const char* what;
        int32 minutes; // -1: the free space cannot be read
        bool folderChangedAfter;
        bool warning;
    };
    // First: a figure that was never read is unknown, which never warns.
    const Case cases[] = {
        {"unreadable free space", -1, false, false},
        {"six minutes", 6, false, false},
        {"five minutes", 5, false, true},
        {"one minute", 1, false, true},
        {"five minutes, then a new folder (stale)", 5, true, false},
    };
    for (const Case& c : cases) {
        freeBytes = c.minutes >= 0 ? bytesFor(c.minutes) : 0;
        PluxDeck::setVolumeSourcesForTesting(&sameFolder, c.minutes >= 0 ? &readFreeBytes : &noFreeBytes);
        deck->updateRemainingRecordTime(false);
        panel->updateDeviceValues();
        if (c.folderChangedAfter) deck->setRecordFolder(deck->getRecordFolder());
        EXPECT_EQ(value(Panel::kTagRemainingTimeWarning) != 0, c.warning) << c.what;
    }
}

TEST_F(RecordPanelTest, easyRecordGoesToTheEndRecordsAndLocksOnceItRuns) {
    ASSERT_EQ(value(Panel::kTagLock), 0);
    EXPECT_FALSE(values().isValueEnabled(Panel::kTagLock)) << "no lock without a recording";
    edit(Panel::kTagEasyRecord, 1);
    ASSERT_EQ(performed.size(), 1u);
    EXPECT_EQ(performed[0].name, "Locate End");
    EXPECT_FALSE(performed[0].recording) << "the position jumps before recording starts";
    run(0.2);
    ASSERT_TRUE(engine->isRecording());
    channelRecords(true);
    EXPECT_EQ(value(Panel::kTagLock), 0) << "the lock waits for the transport's report";
    panelIdle();
    EXPECT_EQ(value(Panel::kTagRecord), 1);
    EXPECT_EQ(value(Panel::kTagLock), 1);
    EXPECT_TRUE(deckLocked());
    EXPECT_TRUE(transportLocked());
    EXPECT_FALSE(values().isValueEnabled(Panel::kTagEasyRecord));
    EXPECT_FALSE(values().isValueEnabled(Panel::kTagGotoEnd));
}

TEST_F(RecordPanelTest, aLockedRecordingRefusesRecordAndCloseUntilUnlocked) {
    easyRecordRunning();
    ASSERT_EQ(value(Panel::kTagLock), 1);

    EXPECT_EQ(command(TransportDevice::kCommandCategory, TransportDevice::kCommandRecord), 1);
    edit(Panel::kTagRecord, 0);
    run(0.2);
    panelIdle();
    EXPECT_TRUE(engine->isRecording()) << "neither the command nor the switch stops a locked recording";
    EXPECT_EQ(value(Panel::kTagRecord), 1);
    EXPECT_EQ(closeRequest(), -1);

    // "Lock Record" while recording flips the lock.
    EXPECT_EQ(command(TransportDevice::kCommandCategory, PLiveCommandTable::kLockRecord), 1);
    EXPECT_EQ(value(Panel::kTagLock), 0);
    EXPECT_FALSE(deckLocked());
    EXPECT_FALSE(transportLocked());
    EXPECT_EQ(closeRequest(), 0);

    EXPECT_EQ(command(TransportDevice::kCommandCategory, TransportDevice::kCommandRecord), 1);
    run(0.2);
    channelRecords(false);
    panelIdle();
    EXPECT_FALSE(engine->isRecording()) << "unlocked, Record ends the recording";
    EXPECT_EQ(value(Panel::kTagRecord), 0);
}

// "Recording Tracks" counts the channels writing at the moment, also without a device message.
TEST_F(RecordPanelTest, recordingTracksFollowTheChannelsAsTheyStartAndStop) {
    ASSERT_EQ(value(Panel::kTagRecordingTracks), 0);
    easyRecordRunning();
    EXPECT_EQ(value(Panel::kTagRecordingTracks), 1) << "one channel writes";
    channelRecords(false);
    panelIdle();
    EXPECT_EQ(value(Panel::kTagRecordingTracks), 0);
}

TEST_F(RecordPanelTest, theLockGoesOffByItselfWhenTheChannelsStop) {
    easyRecordRunning();
    ASSERT_EQ(value(Panel::kTagLock), 1);
    // Every channel stops writing (a lost device) with nothing else reported.
    channelRecords(false);
    panelIdle();
    EXPECT_EQ(value(Panel::kTagLock), 0);
    EXPECT_FALSE(deckLocked());
    EXPECT_FALSE(transportLocked()) << "the transport may stop again";
}

TEST_F(RecordPanelTest, theClockRunsWhileIdleAndStandsWhileRecording) {
    const std::string first = text(Panel::kTagDateTime);
    EXPECT_NE(first.find("  /  "), std::string::npos) << first;
    clockNow += 1;
    panelIdle();
    const std::string second = text(Panel::kTagDateTime);
    EXPECT_NE(second, first);

    easyRecordRunning();
    const std::string recording = text(Panel::kTagDateTime);
    clockNow += 5;
    panelIdle();
    EXPECT_EQ(text(Panel::kTagDateTime), recording);
    EXPECT_FALSE(values().isValueEnabled(Panel::kTagDateTime));
}

TEST_F(RecordPanelTest, namingEditsReachTheHandlerAndAnUnchangedTextChangesNothing) {
    FolderChanges changes;
    deck->addDependent(&changes);
    editText(Panel::kTagProduction, u"Festival");
    EXPECT_STREQ(String(handler->getData()->getProduction()).text8(), "Festival");
    const int32 afterFirst = changes.count;
    EXPECT_GT(afterFirst, 0) << "a new production applies the record folder";
    editText(Panel::kTagProduction, u"Festival");
    EXPECT_EQ(changes.count, afterFirst) << "the same text re-applies nothing";

    editText(Panel::kTagEngineer, u"Mara");
    editText(Panel::kTagDirector, u"Ines");
    EXPECT_EQ(changes.count, afterFirst) << "engineer and director do not touch the folder";
    EXPECT_STREQ(String(handler->getData()->getEngineer()).text8(), "Mara");
    EXPECT_STREQ(String(handler->getData()->getDirector()).text8(), "Ines");

    edit(Panel::kTagProductionInFileName, 1);
    edit(Panel::kTagArtistInSubFolder, 1);
    EXPECT_TRUE(handler->isProductionInFileName());
    EXPECT_TRUE(handler->isArtistInSubFolder());
    edit(Panel::kTagProductionInFileName, 0);
    EXPECT_FALSE(handler->isProductionInFileName());
    deck->removeDependent(&changes);

    // A change of the record data (a project's settings restored) shows in the fields.
    handler->getData()->setArtist(String(u"The Band"));
    handler->getData()->notifyChanged(1);
    EXPECT_EQ(text(Panel::kTagArtist), "The Band");

    // Without a name handler the fields do nothing.
    auto* bare = new Panel(nullptr);
    bare->getValues()->setValueText(Panel::kTagProduction, u"Other", true);
    EXPECT_STREQ(String(handler->getData()->getProduction()).text8(), "Festival");
    bare->release();
}

TEST_F(RecordPanelTest, aChosenFolderRecordsIntoItsAudioFolderUnlessThatLeadsOutOfIt) {
    folder.makeFolder("Show/Takes");
    folder.makeFolder("Elsewhere");
    folder.makeFolder("Linked");
    folder.makeFolder("Away");
    // "Linked/Audio" is a link to a folder outside "Linked".
    ASSERT_EQ(::symlink(folder.nativeOf("Away").c_str(), folder.nativeOf("Linked/Audio").c_str()), 0);
    // Choosing in the selector is the confirmation: the prompt, answering no, is never asked.
    prompt.answer = false;
    struct Case {
        const char* what;
        const char* chosen;      // null: cancelled
        const char* recordsInto; // relative; the project's Audio folder when unchanged
    };
    const Case cases[] = {
        {"cancelled", nullptr, "Show/Audio"},
        {"its Audio leads out of it", "Linked", "Show/Audio"},
        {"inside the project", "Show/Takes", "Show/Takes/Audio"},
        {"outside the project", "Elsewhere", "Elsewhere/Audio"},
    };
    for (const Case& c : cases) {
        if (c.chosen) selector.answers.push_back(folder.path(c.chosen, FPath::kFolder));
        editText(Panel::kTagRecordFolder, u"typed text");
        EXPECT_EQ(recordFolder(), folder.nativeOf(c.recordsInto)) << c.what;
        EXPECT_EQ(text(Panel::kTagRecordFolder), folder.nativeOf(c.recordsInto)) << c.what;
        if (c.chosen) {
            FNPath audio = folder.path(std::string(c.chosen) + "/Audio", FPath::kFolder);
            EXPECT_TRUE(FNFileSystem::instance()->folderExists(&audio)) << c.what;
        }
    }
    ASSERT_FALSE(selector.titles.empty());
    EXPECT_EQ(selector.titles[0], std::u16string(Panel::kSelectFolderTitle));
    EXPECT_EQ(selector.starts[0], folder.nativeOf("Show")) << "the selector starts above the record folder";
    EXPECT_EQ(prompt.asked, 0) << "a folder the user just chose is not asked about again";
    // The chosen folders joined the project's list.
    EXPECT_GE(handler->getData()->countRecordFolders(), 3);

    // Back into the project's folder.
    edit(Panel::kTagResetRecordFolder, 1);
    EXPECT_EQ(recordFolder(), folder.nativeOf("Show/Audio"));
}

TEST_F(RecordPanelTest, theFieldsFollowAProjectActivatedAgainWhileThePanelIsOpen) {
    editText(Panel::kTagProduction, u"Festival");
    editText(Panel::kTagArtist, u"The Band");
    edit(Panel::kTagArtistInSubFolder, 1);
    // Another project takes over: its own (default) settings show.
    auto* otherDocument = new RecordTestDocument(folder.path("Other/Other.rlpr"));
    folder.makeFolder("Other");
    auto* other = new MRoot(otherDocument);
    manager->addProject(other);
    ASSERT_TRUE(manager->setActiveProject(other));
    EXPECT_EQ(text(Panel::kTagProduction), "");
    EXPECT_EQ(text(Panel::kTagArtist), "");
    EXPECT_EQ(value(Panel::kTagArtistInSubFolder), 0);
    // The first project again: its settings come back into the open panel.
    ASSERT_TRUE(manager->setActiveProject(project));
    EXPECT_EQ(text(Panel::kTagProduction), "Festival");
    EXPECT_EQ(text(Panel::kTagArtist), "The Band");
    EXPECT_EQ(value(Panel::kTagArtistInSubFolder), 1);
    manager->removeProject(other);
    other->release();
    delete otherDocument;
}

TEST_F(RecordPanelTest, answersItsOwnCommandsAndLeavesTheRestToOthers) {
    struct Case {
        const char8* category;
        const char8* name;
        int32 answer;
    };
    const Case cases[] = {
        {"Transport", "Start", 0},  {"File", "Save", 0},
        {"Edit", "Undo", 0},        {"Edit", "Record Enable All Tracks", 1},
        {"Transport", "Record", 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(command(c.category, c.name), c.answer) << c.category << " " << c.name;
    // Without a project window's marker controller the transport device takes "Insert Marker".
    FMessage insert(GAction::kInterpretMessage);
    insert.setObject(GAction::kActionAttribute, new GAction("Transport", "Insert Marker"), 1);
    EXPECT_EQ(panel->handleMessage(&insert), device->handleMessage(&insert));

    // "gotoEnd" goes to the end of the project through its command.
    performed.clear();
    run(0.2);
    edit(Panel::kTagRecord, 0);
    edit(Panel::kTagGotoEnd, 1);
    ASSERT_EQ(performed.size(), 1u);
    EXPECT_EQ(performed[0].name, "Locate End");
    EXPECT_EQ(value(Panel::kTagGotoEnd), 0) << "the button springs back";
}

// With its window closed the panel leaves the transport commands to the others (the application
// opens the panel for "Lock Record"), unless a locked recording runs; the panel-less "Edit"
// command stays its own.
TEST_F(RecordPanelTest, withItsWindowClosedThePanelLeavesTheTransportCommandsToOthers) {
    struct Case {
        const char8* category;
        const char8* name;
        int32 closed;
    };
    const Case cases[] = {
        {"Transport", "Record", 0},
        {"Transport", "Lock Record", 0},
        {"Transport", "Insert Marker", 0},
        {"Edit", "Record Enable All Tracks", 1},
    };
    EXPECT_EQ(windowMessage(WindowMessage::kBeforeClose), 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.category) + " " + c.name);
        EXPECT_EQ(command(c.category, c.name), c.closed);
    }
    run(0.2);
    EXPECT_FALSE(engine->isRecording()) << "neither Record nor Lock Record recorded";
    EXPECT_EQ(value(Panel::kTagRecord), 0);
    // A copy of the controller is no window's controller.
    EXPECT_EQ(windowMessage(WindowMessage::kBeforeOpen), 0);
    auto* copy = static_cast<Panel*>(panel->clone());
    EXPECT_FALSE(copy->getStateFlags() & Panel::kPanelOpen);
    copy->release();
    // Open again, the panel takes them; a locked recording keeps them with its window closed.
    EXPECT_EQ(command(TransportDevice::kCommandCategory, PLiveCommandTable::kLockRecord), 1);
    run(0.2);
    ASSERT_TRUE(engine->isRecording()) << "easy record";
    channelRecords(true);
    panelIdle();
    ASSERT_TRUE(panel->isLocked());
    EXPECT_EQ(windowMessage(WindowMessage::kBeforeClose), 0);
    EXPECT_EQ(command(TransportDevice::kCommandCategory, TransportDevice::kCommandRecord), 1);
    run(0.2);
    EXPECT_TRUE(engine->isRecording()) << "the lock holds";
    EXPECT_EQ(command(TransportDevice::kCommandCategory, PLiveCommandTable::kLockRecord), 1);
    EXPECT_FALSE(panel->isLocked());
    recordingStopped();
}

TEST_F(RecordPanelTest, easyRecordArmsEveryTrackAndTheLockHoldsTheChannels) {
    const bool madeRoot = PluxProcessRoot::instance() == nullptr;
    if (madeRoot) PluxProcessRoot::startUp();
    auto* mixer = new PLUXMixerDevice;
    std::vector<PLUXChannel*> tracks;
    {
        PluxProcessRoot::instance()->suspend();
        resumeEngineLater later;
        for (int32 i = 1; i <= 3; ++i) {
            auto* channel = new BareChannel(PLUXChannel::kKindAudio, "Audio", i);
            ASSERT_TRUE(mixer->adoptChannel(channel));
            tracks.push_back(channel);
        }
    }
    easyRecordRunning();
    for (PLUXChannel* track : tracks) {
        UValue* armed = track->getValueById(IMixerChannel::kRecordEnableTag);
        ASSERT_NE(armed, nullptr);
        EXPECT_EQ(armed->getValue(), 1);
    }
    EXPECT_TRUE(mixer->isRecordLocked());
    UValue* all = mixer->getValue(PLUXMixerDevice::kAllRecordEnableName);
    ASSERT_NE(all, nullptr);
    EXPECT_FALSE(all->plugIsEnabled()) << "arming cannot be switched off while every track records";

    edit(Panel::kTagLock, 0);
    EXPECT_FALSE(mixer->isRecordLocked());
    recordingStopped();
    EXPECT_TRUE(all->plugIsEnabled());
    releaseMixer(mixer, madeRoot);
}

// While locked, neither "allRecordEnable" (the value, the toggle, a recount) nor a channel made
// during the take may change what records: every armed track stays armed, and a track added
// meanwhile cannot be armed or disarmed until the lock goes off.
TEST_F(RecordPanelTest, theLockRefusesArmAllAndHoldsChannelsMadeWhileLocked) {
    const bool madeRoot = PluxProcessRoot::instance() == nullptr;
    if (madeRoot) PluxProcessRoot::startUp();
    auto* mixer = new PLUXMixerDevice;
    std::vector<PLUXChannel*> tracks;
    auto addTrack = [&](int32 number) {
        PluxProcessRoot::instance()->suspend();
        resumeEngineLater later;
        auto* channel = new BareChannel(PLUXChannel::kKindAudio, "Audio", number);
        ASSERT_TRUE(mixer->adoptChannel(channel));
        tracks.push_back(channel);
    };
    for (int32 i = 1; i <= 2; ++i) addTrack(i);
    easyRecordRunning();
    ASSERT_TRUE(mixer->isRecordLocked());
    auto armed = [](PLUXChannel* track) {
        UValue* value = track->getValueById(IMixerChannel::kRecordEnableTag);
        return value ? value->getValue() : -1;
    };
    UValue* all = mixer->getValue(PLUXMixerDevice::kAllRecordEnableName);
    ASSERT_NE(all, nullptr);

    struct Attempt {
        const char* name;
        std::function<void()> run;
    };
    const Attempt attempts[] = {
        {"the value edited off", [&] { all->plugSetValueEdited(0); }},
        {"the toggle", [&] { mixer->toggleAllRecordEnable(); }},
        {"switched off", [&] { mixer->setAllRecordEnable(false); }},
    };
    for (const Attempt& attempt : attempts) {
        SCOPED_TRACE(attempt.name);
        attempt.run();
        panelIdle();
        for (PLUXChannel* track : tracks) EXPECT_EQ(armed(track), 1);
    }
    mixer->recountRecordEnable();
    EXPECT_FALSE(all->plugIsEnabled()) << "a recount while locked opens arm-all again";

    addTrack(3);
    PLUXChannel* late = tracks.back();
    UValue* lateArm = late->getValueById(IMixerChannel::kRecordEnableTag);
    ASSERT_NE(lateArm, nullptr);
    EXPECT_FALSE(lateArm->plugIsEnabled()) << "a channel made while locked takes the lock";

    edit(Panel::kTagLock, 0);
    EXPECT_TRUE(lateArm->plugIsEnabled()) << "the unlock frees the channel made while locked";
    recordingStopped();
    releaseMixer(mixer, madeRoot);
}

} // namespace
