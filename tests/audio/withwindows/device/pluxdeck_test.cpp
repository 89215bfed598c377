// The multitrack audio device: rate and pull factor, channel capacities, engine-change nesting,
// hardware release, sync sessions, the driver messages and the record-state counters.
#include "sequencer/audio/device/pluxdeck.h"

#include "components/halyx/core/notification.h"
#include "sequencer/audio/graph/scheduling/pluxprocesstimer.h"
#include "sequencer/audio/graph/tree/ienginesides.h"
#include "sequencer/audio/graph/tree/pluxprocessroot.h"
#include "sequencer/audio/record/pluxrecorder.h"
#include "sequencer/base/objects/metaclass.h"
#include "sequencer/foundation/files/fnfilesystem.h"
#include "sequencer/foundation/files/fvolumewatcher.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/foundation/messages/fmessenger.h"
#include "sequencer/foundation/settings/fdefaultpool.h"
#include "sequencer/foundation/settings/fdefaults.h"
#include "sequencer/ui/values/uvalue.h"
#include "sequencer/ui/window/controller/ucontroller.h"
#include "sequencer/win/uapplication.h"
#include "tests/audio/device/fakedecksides.h"
#include "tests/support/fakemedia.h"
#include "tests/support/text.h"
#include "tests/support/waitfor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace {

// Answers the rate and the pull factor and leaves the rest to the interface's own defaults. 48000
// Hz at 1.001 makes 48048 Hz.
class PulledDriver : public IEngineDeviceSide {
public:
    double getSampleRate() override { return 48000.0; }
    double getPullFactor() override { return 1.001; }
};

TEST(PluxDeckTest, WorksAtTheDriversRateTimesItsPullFactor) {
    PluxDeck* deck = new PluxDeck;
    EXPECT_EQ(PluxDeck::instance(), deck);
    EXPECT_DOUBLE_EQ(deck->getEffectiveSampleRate(), 44100.0) << "no driver";

    PulledDriver driver;
    setEngineDeviceSide(&driver);
    // The hardware getters ask the device side directly; the deck's own rate and pull factor are
    // given to it by the setSampleRate call below.
    EXPECT_DOUBLE_EQ(deck->getHardwareSampleRate(), 48000.0);
    EXPECT_DOUBLE_EQ(deck->getHardwarePullFactor(), 1.001);
    // Activation takes the project rate from the driver this way.
    deck->setSampleRate(deck->getHardwareSampleRate(), deck->getHardwarePullFactor(), false);
    EXPECT_DOUBLE_EQ(deck->getSampleRate(), 48000.0);
    EXPECT_DOUBLE_EQ(deck->getPullFactor(), 1.001);
    EXPECT_DOUBLE_EQ(deck->getEffectiveSampleRate(), 48000.0 * 1.001);
    // The driver is a local and the side is set for the whole process, so it is withdrawn before
    // the driver goes.
    setEngineDeviceSide(nullptr);

    EXPECT_EQ(deck->getDiskLoad(), 0.f);
    EXPECT_FALSE(deck->isDiskOverloaded());
    EXPECT_FALSE(deck->isRecordingInProgress());

    // A further deck neither takes over instance() nor clears it when it goes; releasing the first
    // one does clear it.
    PluxDeck* second = new PluxDeck;
    EXPECT_EQ(PluxDeck::instance(), deck) << "the first deck stays the process's deck";
    second->release();
    deck->release();
    EXPECT_EQ(PluxDeck::instance(), nullptr);
}

TEST(PluxDeckTest, NewDeckHasTheDocumentedState) {
    PluxDeck* deck = new PluxDeck;
    // 0xA90 is four bits, 0x800, 0x200, 0x80 and 0x10, as many as the text names. A flag that
    // starts out set, or one renumbered, changes this value.
    EXPECT_EQ(deck->getFlags(), 0xA90) << "RF64, latency compensation, stale estimate, hardware acquired";
    EXPECT_EQ(deck->getRemainingRecordMinutes(), PluxDeck::kUnknownMinutes);
    EXPECT_DOUBLE_EQ(deck->getPreRecordSeconds(), 10.0);
    EXPECT_EQ(deck->getRecordBitDepth(), 16);
    EXPECT_NE(PLUXRecorder::instance(), nullptr) << "the deck owns the recorder";
    // Two calls have to give the same host, not a new object each time.
    EXPECT_EQ(deck->getRecorderHost(), deck->getRecorderHost());
    deck->release();
    EXPECT_EQ(PLUXRecorder::instance(), nullptr);
}

TEST(PluxDeckTest, ClassIdsHandOutTheDecksParts) {
    // Asked before a deck exists: the class ids do not make one, they answer null.
    ClassFactory* factory = ClassFactory::instance();
    EXPECT_EQ(factory->createInstance(IRecordFolderPolicyHolder::kClassId), nullptr) << "no deck";
    EXPECT_EQ(factory->createInstance(IDeckDriverSelection::kClassId), nullptr) << "no deck";

    DeckSides sides;
    sides.hardware.drivers = {"Dummy", "JACK"};
    PluxDeck* deck = new PluxDeck;
    auto* holder =
        static_cast<IRecordFolderPolicyHolder*>(factory->createInstance(IRecordFolderPolicyHolder::kClassId));
    ASSERT_EQ(holder, deck->getRecordFolderPolicyHolder()) << "the device's own part, nothing new";
    auto* policy = new FObject;
    EXPECT_EQ(holder->setRecordFolderPolicy(policy), kResultOk);
    EXPECT_EQ(deck->getRecordFolderPolicy(), policy);
    // Even the policy already held is refused. Only the null below gets through, so replacing a
    // policy means clearing it first.
    EXPECT_EQ(holder->setRecordFolderPolicy(policy), kInvalidArgument) << "set once";
    EXPECT_EQ(holder->setRecordFolderPolicy(nullptr), kResultOk) << "null clears it";
    // Gives back the reference from new, after the holder was cleared.
    policy->release();

    auto* drivers =
        static_cast<IDeckDriverSelection*>(factory->createInstance(IDeckDriverSelection::kClassId));
    ASSERT_EQ(drivers, deck->getDriverSelection());
    EXPECT_EQ(drivers->countDrivers(), 2);
    EXPECT_EQ(std::string(drivers->getDriverName(1)), "JACK");

    // Each handed-out part holds a reference of the deck: the deck outlives its last holder.
    deck->release();
    // Two parts are still held, so the deck survives its owner's release; it goes with the second
    // of the releases below.
    EXPECT_EQ(PluxDeck::instance(), deck);
    holder->release();
    drivers->release();
    EXPECT_EQ(PluxDeck::instance(), nullptr);
}

// The device and each of its parts answer the parts' interface ids with the device's own parts,
// so that a holder of one part reaches the other (each answer adds a reference of the device).
TEST(PluxDeckTest, TheDeviceAndItsPartsAnswerThePartsInterfaceIds) {
    DeckSides sides;
    PluxDeck* deck = new PluxDeck;
    struct Case {
        const char* asked;
        FUnknown* of;
    };
    const Case askers[] = {{"the device", static_cast<PDevice*>(deck)},
                           {"the policy holder", deck->getRecordFolderPolicyHolder()},
                           {"the driver selection", deck->getDriverSelection()}};
    for (const Case& c : askers) {
        SCOPED_TRACE(c.asked);
        void* holder = nullptr;
        ASSERT_EQ(c.of->queryInterface(IRecordFolderPolicyHolder::iid, &holder), kResultOk);
        // The addresses are compared as they come, so the answer has to point at the interface
        // asked for, not at another base of the same device.
        EXPECT_EQ(holder, deck->getRecordFolderPolicyHolder());
        void* drivers = nullptr;
        ASSERT_EQ(c.of->queryInterface(IDeckDriverSelection::iid, &drivers), kResultOk);
        EXPECT_EQ(drivers, deck->getDriverSelection());
        // A void pointer knows no type: it is first cast to the interface that was asked for and
        // from there to FUnknown. A direct cast could give a wrong address in an object with
        // several bases.
        static_cast<FUnknown*>(static_cast<IRecordFolderPolicyHolder*>(holder))->release();
        static_cast<FUnknown*>(static_cast<IDeckDriverSelection*>(drivers))->release();
    }
    EXPECT_EQ(PluxDeck::instance(), deck);
    deck->release();
    EXPECT_EQ(PluxDeck::instance(), nullptr) << "every answer's reference was given back";
}

// The usual fixture: one deck on the fakes in sides. The fakes are built before SetUp and
// destroyed after TearDown, so the deck lives wholly within their lifetime.
class DeckTest : public ::testing::Test {
protected:
    void SetUp() override { deck = new PluxDeck; }
    void TearDown() override {
        deck->release();
        // The limit source is static; cleared here, it does not limit the decks of later tests.
        PluxDeck::setEditionLimitSource(nullptr);
    }

    DeckSides sides;
    PluxDeck* deck = nullptr;
};

// At namespace scope because the source is a plain function, which cannot carry a test's state
// with it.
std::map<std::string, double> editionLimits;

// A name without an entry answers false and leaves value alone, which is different from an entry
// of 0.
bool fakeEditionLimit(const char8* name, double& value) {
    auto found = editionLimits.find(name);
    if (found == editionLimits.end()) return false;
    value = found->second;
    return true;
}

TEST_F(DeckTest, ChannelCapacityIsTheEditionLimitMinusTheChannels) {
    // There is no entry for effect channels, on purpose: their 2 channels count against a limit of
    // 0 and give -2. For instruments 2.9 becomes 2, and 2 - 5 is -3. The -1 for audio channels is
    // not subtracted from at all, or 40 channels would give -41.
    editionLimits = {{"kMaxAudioChannels", -1},
                     {"kMaxGroupChannels", 8},
                     {"kMaxRewireChannels", 0},
                     {"kMaxSynthChannels", 2.9}};
    PluxDeck::setEditionLimitSource(&fakeEditionLimit);
    sides.deckMixer.counts[PluxDeck::kAudioChannel] = 40;
    sides.deckMixer.counts[PluxDeck::kGroupChannel] = 3;
    sides.deckMixer.counts[PluxDeck::kEffectChannel] = 2;
    sides.deckMixer.counts[PluxDeck::kInstrumentChannel] = 5;
    struct Case {
        int32 kind;
        int32 expected;
        const char* why;
    };
    const Case cases[] = {
        {PluxDeck::kAudioChannel, PluxDeck::kUnlimitedCapacity, "a negative limit is no limit"},
        {PluxDeck::kGroupChannel, 5, "8 allowed, 3 made"},
        {PluxDeck::kEffectChannel, -2, "a missing limit counts as 0"},
        {PluxDeck::kRewireChannel, 0, "none allowed, none made"},
        {PluxDeck::kInstrumentChannel, -3, "the limit is truncated; more than allowed is negative"},
        {2, 0, "kind 2 has no capacity"},
        {3, 0, "kind 3 has no capacity"},
    };
    for (const Case& c : cases) EXPECT_EQ(deck->remainingChannelCapacity(c.kind), c.expected) << c.why;
}

TEST_F(DeckTest, NestedEngineChangesTakeTheProcessingLockOnce) {
    PLUXRecorder* recorder = PLUXRecorder::instance();
    ASSERT_NE(recorder, nullptr);
    // A running transport shows both halves: the first begin has to stop it, and the last end has
    // to start it again.
    sides.transport.running = true;

    EXPECT_EQ(deck->beginEngineChange(true), 1);
    EXPECT_TRUE(recorder->isProcessingLocked());
    EXPECT_FALSE(sides.transport.running);
    EXPECT_EQ(deck->beginEngineChange(true), 2);
    EXPECT_EQ(deck->endEngineChange(), 1);
    EXPECT_TRUE(recorder->isProcessingLocked()) << "the inner end keeps the lock";
    EXPECT_FALSE(sides.transport.running);
    EXPECT_EQ(deck->endEngineChange(), 0);
    EXPECT_FALSE(recorder->isProcessingLocked());
    EXPECT_TRUE(sides.transport.running) << "the transport that ran is started again";

    // Two begins were made, but the change may be announced once, by the outer one.
    int begins = 0;
    for (const std::string& e : sides.log) begins += e == "engine change begins";
    EXPECT_EQ(begins, 1);
    // The mark has to be set before the start, as the order in the log shows.
    EXPECT_LT(sides.indexOf("transport marked for restart"), sides.indexOf("transport start"));
    // The count stays at 0 instead of turning negative, which would make the next begin look like
    // an inner one.
    EXPECT_EQ(deck->endEngineChange(), 0) << "an unbalanced end changes nothing";
}

TEST_F(DeckTest, ApplicationActivationReleasesTheHardwareOnlyWithThePreference) {
    // Without the preference only the acquired bit changes.
    sides.transport.running = true;
    // The transport is running, and the log still has to stay empty: without the preference it is
    // neither stopped nor is the hardware given up.
    deck->setApplicationActive(false);
    EXPECT_FALSE(deck->hasFlag(PluxDeck::kHardwareAcquired));
    EXPECT_TRUE(sides.log.empty());
    deck->setApplicationActive(true);
    EXPECT_TRUE(deck->hasFlag(PluxDeck::kHardwareAcquired));
    EXPECT_TRUE(sides.log.empty());

    // With it, a running playback stops, the hardware goes and comes back, playback restarts.
    deck->setFlag(PluxDeck::kReleaseHardware, true);
    deck->setApplicationActive(true);
    EXPECT_TRUE(sides.log.empty()) << "the same state changes nothing";
    deck->setApplicationActive(false);
    // The transport stops before the hardware goes away, so nothing plays into a released device.
    EXPECT_EQ(sides.log, (EventLog{"transport stop", "release hardware"}));
    EXPECT_FALSE(deck->hasFlag(PluxDeck::kHardwareAcquired));
    sides.log.clear();
    deck->setApplicationActive(true);
    // The reverse way: hardware first, then a fresh play engine, and the transport last because it
    // needs both.
    EXPECT_EQ(sides.log, (EventLog{"reacquire hardware", "reset play engine", "transport start"}));
    // The restart mark is used up, or a later activation would start a transport the user had
    // stopped.
    EXPECT_FALSE(deck->hasFlag(PluxDeck::kRestartTransport));

    // A playback that was not running stays stopped.
    sides.transport.running = false;
    sides.log.clear();
    deck->setApplicationActive(false);
    deck->setApplicationActive(true);
    // The same round trip as above without its two transport lines.
    EXPECT_EQ(sides.log, (EventLog{"release hardware", "reacquire hardware", "reset play engine"}));
}

TEST_F(DeckTest, SyncSessionNeverTurnsOnTheSavedAudioBoost) {
    FDefaultPool* pool = FDefaultPool::instance();
    ASSERT_NE(pool, nullptr);
    FDefaults* group = pool->getDefaults(PluxDeck::kDeviceName, 0, true);
    ASSERT_NE(group, nullptr);

    // 2.5 seconds at the deck's 44100 Hz are the 110250 samples expected in the log.
    sides.transport.position = 2.5;
    sides.log.clear();
    FMessage activate("SyncActivate");
    deck->handleMessage(&activate);
    EXPECT_TRUE(deck->hasFlag(PluxDeck::kSyncActive));
    EXPECT_EQ(sides.log, (EventLog{"sync at 110250"})) << "the transport position in samples";
    PluxProcessTimer* timer = PluxProcessTimer::getProcessTimer();
    ASSERT_NE(timer, nullptr);
    EXPECT_TRUE(timer->hasPositionSource()) << "the engine's clock follows the sync clock";
    EXPECT_FALSE(deck->hasFlag(PluxDeck::kAudioBoost));
    EXPECT_FALSE(deck->isAudioBoost()) << "the performance report shows the preference";
    // Stored in the middle of the session, the moment at which a boost taken from the session
    // would end up in the saved settings.
    deck->storeRecordingPreferences();
    EXPECT_EQ(group->getInt("AudioBoost"), 0) << "a sync session is not the user's preference";

    FMessage deactivate("SyncDeactivate");
    // Turned on while the session still runs, so a deactivation that reset the boost would be
    // caught below.
    deck->setAudioBoost(true);
    deck->handleMessage(&deactivate);
    EXPECT_FALSE(deck->hasFlag(PluxDeck::kSyncActive));
    EXPECT_FALSE(timer->hasPositionSource());
    EXPECT_TRUE(deck->hasFlag(PluxDeck::kAudioBoost)) << "ending the session keeps the preference";

    // The hardware now refuses its clock, so the same message must leave the deck outside a
    // session.
    sides.hardware.syncGiven = false;
    deck->handleMessage(&activate);
    EXPECT_FALSE(deck->hasFlag(PluxDeck::kSyncActive)) << "no clock given, no session";
    // The pool is shared by the process; the group stored above would otherwise be read by decks
    // made later.
    pool->removeDefaults(PluxDeck::kDeviceName);
}

TEST_F(DeckTest, DriverMessagesReachTheMixer) {
    struct Case {
        const char8* message;
        EventLog expected;
        int32 answer;
    };
    // The deck deals with the first three itself and answers 1. The last two are passed on, and
    // the deck returns the 7 it gets there instead of an answer of its own.
    const Case cases[] = {
        {halyx::kHalyxStoppedMessage, {"restart engine"}, 1},
        {PluxDeck::kBlockSizeChangedMessage, {"restart engine"}, 1},
        {PluxDeck::kMonitoringActivationMessage, {"update monitoring", "routing dirty"}, 1},
        {halyx::kOverloadDetectedMessage, {"forwarded"}, 7},
        {halyx::kResyncRequestedMessage, {"forwarded"}, 7},
    };
    for (const Case& c : cases) {
        // The log is emptied for each case and compared as a whole, so an extra call to the mixer
        // fails as well as a missing one.
        sides.log.clear();
        FMessage message(c.message);
        EXPECT_EQ(deck->handleMessage(&message), c.answer) << c.message;
        EXPECT_EQ(sides.log, c.expected) << c.message;
    }
}

TEST_F(DeckTest, IdleClearsTheCreatedBitAndRepublishesTimes) {
    // Three pending jobs are set by hand; one idle message has to finish all of them.
    deck->setFlag(PluxDeck::kChannelCreated | PluxDeck::kRepublishTimes | PluxDeck::kRefreshVolumes, true);
    FMessage idle(UController::kIdleMessage);
    EXPECT_EQ(deck->handleMessage(&idle), 1);
    EXPECT_FALSE(deck->hasFlag(PluxDeck::kChannelCreated));
    EXPECT_FALSE(deck->hasFlag(PluxDeck::kRepublishTimes));
    EXPECT_FALSE(deck->hasFlag(PluxDeck::kRefreshVolumes));
}

// A volume listener that notes the messages the file system hands it.
class VolumeNotes : public CmObject {
public:
    int32 handleMessage(FMessage* message) override {
        // Keeps the id as a string of its own, so it can be compared after the message is gone.
        received.emplace_back(message->getID());
        return 1;
    }
    std::vector<std::string> received;
};

TEST_F(DeckTest, IdleAfterATakeHasTheVolumesReadAgain) {
    ASSERT_NE(FMessenger::instance(), nullptr);
    setMedia({String(u"\\media\\disc")});
    FVolumeWatcher::setVolumeSource(&fakeMedia);
    FNFileSystem& files = *FNFileSystem::instance();
    VolumeNotes notes;
    files.addVolumeListener(&notes);
    // A medium arrives without the mount table waking the watcher.
    setMedia({String(u"\\media\\disc"), String(u"\\media\\card")});
    // Set by hand here; after a real take transportStopped sets it, and the idle message then acts
    // on it.
    deck->setFlag(PluxDeck::kRefreshVolumes, true);
    FMessage idle(UController::kIdleMessage);
    deck->handleMessage(&idle);
    // The watcher's message, then the listener's copy.
    FMessenger::instance()->dispatchMessages();
    FMessenger::instance()->dispatchMessages();
    EXPECT_EQ(notes.received, std::vector<std::string>{"VolMount"});
    // The listener is a local, and the volume source is static. Both are taken back before the
    // test ends.
    files.removeVolumeListener(&notes);
    FVolumeWatcher::setVolumeSource(nullptr);
}

TEST_F(DeckTest, RecordStatesCountTheRunningTakes) {
    IRecorderHost* host = deck->getRecorderHost();
    // Two takes overlap: they start at 10 and 11 seconds and stop at 20 and 25.
    host->onRecordStateChanged(-1, true, 10.0);
    host->onRecordStateChanged(-1, true, 11.0);
    EXPECT_EQ(deck->getActiveRecordings(), 2);
    EXPECT_TRUE(deck->isRecordingInProgress());
    host->onRecordStateChanged(-1, false, 20.0);
    EXPECT_EQ(deck->getActiveRecordings(), 1);
    EXPECT_DOUBLE_EQ(deck->getTotalRecordedSeconds(), 0.0) << "the recording goes on";
    host->onRecordStateChanged(-1, false, 25.0);
    EXPECT_EQ(deck->getActiveRecordings(), 0);
    // 25 - 10 = 15. Adding up the two takes would give 24 and count the overlap twice.
    EXPECT_DOUBLE_EQ(deck->getTotalRecordedSeconds(), 15.0) << "from the first start to the last stop";
    EXPECT_TRUE(deck->hasFlag(PluxDeck::kTakeEnded));
    EXPECT_TRUE(deck->hasFlag(PluxDeck::kEstimateStale));

    host->onRecordStateChanged(-1, false, 30.0);
    EXPECT_EQ(deck->getActiveRecordings(), 0) << "a stray stop never counts below zero";
    // The stray stop at 30 adds no time either.
    EXPECT_DOUBLE_EQ(deck->getTotalRecordedSeconds(), 15.0);

    // A closed document starts the total again.
    deck->setFlag(PluxDeck::kRepublishTimes, false);
    // The flag was cleared just before, so finding it set proves that closing the document asks
    // for the times to be published again.
    deck->documentClosed(nullptr);
    EXPECT_DOUBLE_EQ(deck->getTotalRecordedSeconds(), 0.0);
    EXPECT_TRUE(deck->hasFlag(PluxDeck::kRepublishTimes));
}

TEST_F(DeckTest, TapemachineMonitoringFollowsTheTransport) {
    // Three channels: one record-enabled, one also recording, and a third with neither. In the
    // monitor list 2 is a monitored channel and 0 one that is not.
    FakeRecordChannel& enabled = sides.addChannel();
    FakeRecordChannel& recording = sides.addChannel();
    sides.addChannel();
    enabled.recordEnable = 1;
    recording.recordEnable = 1;
    recording.flags = IRecordChannel::kRecordRunning;

    sides.transport.running = false;
    // Choosing the mode sets the monitors at once, without waiting for the transport to change.
    deck->setAutoMonitoringMode(PluxDeck::kMonitorTapemachine);
    EXPECT_EQ(sides.deckMixer.monitors, (std::vector<int32>{2, 2, 0})) << "stopped: every record-enabled one";

    sides.transport.running = true;
    // Called on the test's own thread, so the mixer has changed when the call returns and no
    // dispatch is needed.
    deck->transportStarted();
    EXPECT_EQ(sides.deckMixer.monitors, (std::vector<int32>{0, 2, 0})) << "running: only the recording one";
}

// The transport engine tells the deck of a start and a stop on its own thread; the mixer's
// monitor values change only when the main thread runs the posted messages, in their order.
TEST_F(DeckTest, TransportChangesFromTheTransportsThreadReachTheMixerOnTheMainThread) {
    ASSERT_NE(FMessenger::instance(), nullptr);
    FakeRecordChannel& recording = sides.addChannel();
    FakeRecordChannel& enabled = sides.addChannel();
    recording.recordEnable = 1;
    recording.flags = IRecordChannel::kRecordRunning;
    enabled.recordEnable = 1;
    deck->setAutoMonitoringMode(PluxDeck::kMonitorTapemachine);
    ASSERT_EQ(sides.deckMixer.monitors, (std::vector<int32>{2, 2}));

    sides.transport.running = true;
    // Joined before the check, so the unchanged monitors are a certain result and not a matter of
    // timing.
    std::thread([&] { deck->transportStarted(); }).join();
    EXPECT_EQ(sides.deckMixer.monitors, (std::vector<int32>{2, 2})) << "nothing changes off the main thread";
    FMessenger::instance()->dispatchMessages();
    EXPECT_EQ(sides.deckMixer.monitors, (std::vector<int32>{2, 0})) << "the start, on the main thread";

    // A stop and at once a new start on the transport's thread: the stop lets the engine's clock
    // go there and then, so the start that places the clock again is kept when the main thread
    // runs the rest of the stop.
    sides.transport.running = false;
    PluxProcessTimer* timer = PluxProcessTimer::getProcessTimer();
    ASSERT_NE(timer, nullptr);
    std::thread([&] {
        deck->transportStopped();
        // Checked inside the thread, between the stop and the new start: at this point no message
        // has been dispatched yet.
        EXPECT_EQ(timer->getStartMode(), PluxProcessTimer::kFreeRunning) << "the stop let the clock go";
        timer->setStartTime(0.0, 1.0);
    }).join();
    EXPECT_EQ(sides.deckMixer.monitors, (std::vector<int32>{2, 0}));
    FMessenger::instance()->dispatchMessages();
    EXPECT_EQ(sides.deckMixer.monitors, (std::vector<int32>{2, 2})) << "the stop, on the main thread";
    // The main thread has now finished the stop. Had it let the clock go a second time, the mode
    // would be kFreeRunning again and the new start lost.
    EXPECT_EQ(timer->getStartMode(), PluxProcessTimer::kStartAtInstant) << "the new start is kept";
    timer->clearLock();
}

// Scrubbing begun and ended from the transport's thread switches the mixer on the main thread,
// while the mode itself is known at once there: a locate right after entering it is ignored.
TEST_F(DeckTest, ScrubbingFromTheTransportsThreadSwitchesTheMixerOnTheMainThread) {
    ASSERT_NE(FMessenger::instance(), nullptr);
    PluxProcessTimer* timer = PluxProcessTimer::getProcessTimer();
    ASSERT_NE(timer, nullptr);
    // The timer is shared by the process, so its position is set to a known 0. The locate to 1.0
    // second would show as a different position.
    timer->resetTo(0);
    // With 0 the end is logged as plain "scrub ends", the entry looked for below; with 1 the entry
    // has another text.
    deck->setScrubWithInserts(0);
    std::thread([&] {
        deck->transportModeChanged(2);
        deck->transportLocated(1.0);
    }).join();
    // The mode is read before any dispatch: it is set on the calling thread, while the mixer's
    // part waits for the main thread.
    EXPECT_EQ(deck->getTransportMode(), 2);
    EXPECT_EQ(timer->getPosition(), 0) << "no locate while scrubbing";
    // indexOf answers -1 for an entry that is not in the log.
    EXPECT_EQ(sides.indexOf("scrub begins"), -1) << "nothing changes off the main thread";
    FMessenger::instance()->dispatchMessages();
    EXPECT_GE(sides.indexOf("scrub begins"), 0);
    std::thread([&] { deck->transportModeChanged(0); }).join();
    FMessenger::instance()->dispatchMessages();
    EXPECT_GT(sides.indexOf("scrub ends"), sides.indexOf("scrub begins"));
}

// The recorder queues a take's start on the transport's command thread as well: the take counts
// at once, the monitor value the automatic monitoring sets changes only on the main thread.
TEST_F(DeckTest, TakeStartsFromTheTransportsThreadSetTheMonitoringOnTheMainThread) {
    ASSERT_NE(FMessenger::instance(), nullptr);
    FakeRecordChannel& channel = sides.addChannel();
    channel.recordEnable = 1;
    sides.transport.running = true;
    deck->setAutoMonitoringMode(PluxDeck::kMonitorTapemachine);
    // The transport runs and the channel is record-enabled but not recording, so its monitor
    // starts at 0.
    ASSERT_EQ(sides.deckMixer.monitors, (std::vector<int32>{0}));

    // The fake does not begin to record by itself; the flag tells the deck which channel the start
    // below belongs to.
    channel.flags = IRecordChannel::kRecordRunning;
    IRecorderHost* host = deck->getRecorderHost();
    std::thread([&] { host->onRecordStateChanged(0, true, 1.0); }).join();
    // The count is already right without a dispatch, so other threads can rely on it at once.
    EXPECT_EQ(deck->getActiveRecordings(), 1);
    EXPECT_EQ(sides.deckMixer.monitors, (std::vector<int32>{0})) << "nothing changes off the main thread";
    FMessenger::instance()->dispatchMessages();
    EXPECT_EQ(sides.deckMixer.monitors, (std::vector<int32>{2})) << "the start, on the main thread";
}

TEST_F(DeckTest, RemovingARecordEnabledChannelClearsItsRecordEnableFirst) {
    FakeRecordChannel& channel = sides.addChannel();
    channel.recordEnable = 1;
    channel.prepared = true;

    // A mixer that knows one object, as audio channel 0. It writes to the fixture's log, so its
    // "removed" can be ordered against the "discard 0" of the record side.
    struct Lookup : FakeDeckMixer {
        using FakeDeckMixer::FakeDeckMixer;
        int32 findAudioChannel(CmObject* object) override { return object == target ? 0 : -1; }
        bool removeChannel(CmObject* object) override {
            log.push_back("removed");
            return object == target;
        }
        CmObject* target = nullptr;
    } mixer(sides.log);
    // The replacement has a monitor list of its own, which needs an entry for the one channel.
    mixer.monitors = {0};
    CmObject channelObject;
    mixer.target = &channelObject;
    setDeckMixerSide(&mixer);

    EXPECT_TRUE(deck->removeChannel(&channelObject));
    EXPECT_EQ(channel.recordEnable, 0);
    EXPECT_LT(sides.indexOf("discard 0"), sides.indexOf("removed")) << "its file is released before it goes";
    EXPECT_FALSE(PLUXRecorder::instance()->isProcessingLocked()) << "the lock is given back";
    // The fixture's mixer is put back before the local one goes, as TearDown still releases the
    // deck.
    setDeckMixerSide(&sides.deckMixer);
}

// A channel whose last reference the mixer drops goes after the deck gave the recorder's lock
// back: its destructor takes the messenger's lock, which a delivery holds while it may take the
// recorder's. Here the destructor waits for another thread that takes the recorder's lock.
TEST_F(DeckTest, AChannelTheMixerLetsGoIsDestroyedOutsideTheRecordersLock) {
    PLUXRecorder* recorder = PLUXRecorder::instance();
    ASSERT_NE(recorder, nullptr);
    // Runs a callback from its destructor, which is the one place where the test can see what the
    // deck holds at that moment.
    class DeckLastReleaseProbe : public CmObject {
    public:
        explicit DeckLastReleaseProbe(std::function<void()> onDestroyed)
            : onDestroyed(std::move(onDestroyed)) {}
        ~DeckLastReleaseProbe() override { onDestroyed(); }

    private:
        std::function<void()> onDestroyed;
    };
    struct ReleasingMixer : FakeDeckMixer {
        using FakeDeckMixer::FakeDeckMixer;
        // The probe is no audio channel, so the deck has no record enable to clear and goes
        // straight on to the removal.
        int32 findAudioChannel(CmObject*) override { return -1; }
        bool removeChannel(CmObject* object) override {
            // Drops the reference that new gave the probe; when the object is destroyed then
            // depends on what the deck itself still holds.
            object->release();
            return true;
        }
    } mixer(sides.log);
    setDeckMixerSide(&mixer);

    std::atomic<bool> locked{false};
    bool lockedFromTheDestructor = false;
    // Declared outside the destructor's callback, so the thread can still be joined there when the
    // wait ran out.
    std::thread locking;
    auto* channel = new DeckLastReleaseProbe([&] {
        // A second thread is needed, since the one running the destructor may be the lock's owner.
        // If the deck still held the lock, this thread would block, the wait would end with false
        // after its limit, and the removal could go on: the test fails instead of hanging.
        locking = std::thread([&] {
            FLockGuard guard(recorder->getLock());
            locked = true;
        });
        lockedFromTheDestructor = waitFor([&] { return locked.load(); }, 5);
    });
    EXPECT_TRUE(deck->removeChannel(channel));
    // Joinable only if the destructor ran. The join also makes sure that locked has its final
    // value.
    if (locking.joinable()) locking.join();
    // Tells the two failures apart: here the destructor never ran, on the next line it ran too
    // early.
    EXPECT_TRUE(locked.load()) << "the channel was destroyed";
    EXPECT_TRUE(lockedFromTheDestructor) << "the channel went while the deck held the recorder's lock";
    setDeckMixerSide(&sides.deckMixer);
}

TEST_F(DeckTest, ChannelKindsMapToTheMixersKinds) {
    struct Case {
        int32 deckKind;
        const char* created; // null: nothing asked of the mixer
    };
    // The deck and the mixer number their kinds differently, and not in the same order: an effect
    // channel is created as 6, a rewire channel as 5. Kinds 2 and 0 have no counterpart.
    const Case cases[] = {{PluxDeck::kAudioChannel, "create 1"},
                          {PluxDeck::kGroupChannel, "create 2"},
                          {PluxDeck::kEffectChannel, "create 6"},
                          {PluxDeck::kRewireChannel, "create 5"},
                          {PluxDeck::kInstrumentChannel, "create 3"},
                          {PluxDeck::kChannelKind8, "create 4"},
                          {2, nullptr},
                          {0, nullptr}};
    CmObject channel;
    // The fake mixer hands out this object for each request, so the deck must return it unchanged.
    sides.deckMixer.made = &channel;
    for (const Case& c : cases) {
        sides.log.clear();
        CmObject* made = deck->createChannel(c.deckKind);
        if (!c.created) {
            EXPECT_EQ(made, nullptr) << c.deckKind;
            // A refused kind must not even report changed channels.
            EXPECT_TRUE(sides.log.empty()) << c.deckKind;
            continue;
        }
        EXPECT_EQ(made, &channel);
        EXPECT_EQ(sides.log, (EventLog{c.created, "channels changed"}));
    }
    EXPECT_FALSE(PLUXRecorder::instance()->isProcessingLocked());

    // An audio channel in live mode makes the estimate stale.
    deck->setFlag(PluxDeck::kEstimateStale | PluxDeck::kChannelCreated, false);
    deck->createChannel(PluxDeck::kAudioChannel);
    EXPECT_TRUE(deck->hasFlag(PluxDeck::kChannelCreated));
    // Outside live mode a new audio channel leaves the estimate alone.
    EXPECT_FALSE(deck->hasFlag(PluxDeck::kEstimateStale));
    deck->setFlag(PluxDeck::kLiveMode, true);
    deck->createChannel(PluxDeck::kAudioChannel);
    EXPECT_TRUE(deck->hasFlag(PluxDeck::kEstimateStale));
}

TEST_F(DeckTest, TransportListener) {
    deck->setSampleRate(48000.0, 1.0, false);
    // 1.00001 * 48000 is 48000.48, which rounds to 48000.
    deck->transportLocated(1.00001);
    EXPECT_EQ(deck->getLocatePosition(), 48000) << "rounded to the sample";

    sides.log.clear();
    deck->transportModeChanged(2);
    deck->transportLocated(5.0);
    // A locate to 5.0 seconds would have given 240000.
    EXPECT_EQ(deck->getLocatePosition(), 48000) << "ignored while scrubbing";
    // Changed after the scrub began, so the end goes by the value of that moment and not by the
    // one at the start.
    deck->setScrubWithInserts(1);
    deck->transportModeChanged(0);
    EXPECT_EQ(sides.log, (EventLog{"scrub begins", "scrub ends with inserts"}));

    // Set by hand in place of a finished take; the volumes flag is cleared so that the stop has to
    // set it.
    deck->setFlag(PluxDeck::kTakeEnded, true);
    deck->setFlag(PluxDeck::kRefreshVolumes, false);
    deck->transportStopped();
    EXPECT_TRUE(deck->hasFlag(PluxDeck::kRefreshVolumes)) << "a take ended: volumes are read again";
    EXPECT_FALSE(deck->hasFlag(PluxDeck::kTakeEnded));
}

// A transport change told from the transport's thread waits in the messenger, holding the deck.
// Deactivation withdraws those waiting relays, so the deck's owner alone keeps it: the deck
// goes when its studio lets it go, not when the messenger is destroyed at exit.
TEST_F(DeckTest, DeactivationWithdrawsTheTransportRelaysStillWaiting) {
    FMessenger* messenger = FMessenger::instance();
    ASSERT_NE(messenger, nullptr);
    // Nothing may be waiting yet, or the pending messages found below could be someone else's.
    ASSERT_FALSE(messenger->isMessagePending(static_cast<FObject*>(deck)));
    // The count to come back to; the waiting relays raise it while they hold the deck.
    const int32 ownRefs = deck->getRefCount();
    std::thread([&] {
        deck->transportStarted();
        deck->transportModeChanged(2);
        deck->transportStopped();
    }).join();
    ASSERT_TRUE(messenger->isMessagePending(static_cast<FObject*>(deck)));
    ASSERT_GT(deck->getRefCount(), ownRefs) << "the waiting relays hold the deck";

    ASSERT_TRUE(deck->deactivate());
    EXPECT_FALSE(messenger->isMessagePending(static_cast<FObject*>(deck)));
    EXPECT_EQ(deck->getRefCount(), ownRefs);
    // Runs whatever is left: the mode change would log "scrub begins" if its relay had stayed.
    messenger->dispatchMessages();
    EXPECT_EQ(sides.indexOf("scrub begins"), -1) << "a withdrawn relay never runs";
}

TEST_F(DeckTest, DeactivationReleasesTheRecordFiles) {
    FakeRecordChannel& channel = sides.addChannel();
    // Marks the channel as having a record file, so that there is something to release.
    channel.prepared = true;
    ASSERT_TRUE(deck->deactivate());
    EXPECT_TRUE(sides.logged("discard 0")) << "released, not forced";
    // The log has separate entries for a plain and a forced discard, so both are checked.
    EXPECT_FALSE(sides.logged("discard 0 forced"));
    EXPECT_TRUE(sides.logged("detached"));
}

// A deactivated device leaves the engine stopped through the mixer's idle passes; the next
// activation starts it again, and no resume is left over to end a later suspension early.
// Without a mixer neither side touches the engine, so no suspension is left that nothing ends.
TEST_F(DeckTest, DeactivationStopsTheEngineUntilTheNextActivation) {
    // The root is one for the whole process. With one already there, startUp and shutDown here
    // would interfere with its owner.
    if (PluxProcessRoot::instance()) GTEST_SKIP() << "needs a root of its own";
    PluxProcessRoot::startUp();
    PluxProcessRoot* root = PluxProcessRoot::instance();
    // The mixer's first start ends the suspension the root was made with.
    root->scheduleResume();
    root->applyPendingResumes();
    ASSERT_FALSE(root->isSuspended());

    struct Step {
        const char* what;
        bool (PluxDeck::*call)();
        bool mixer;
        bool suspended;
    };
    // Each row starts from the state the row before left. In the sixth the deck is deactivated
    // without a mixer and the engine must keep running, as the activation after it would not end a
    // suspension either.
    const Step steps[] = {
        {"activated", &PluxDeck::activate, true, false},
        {"deactivated", &PluxDeck::deactivate, true, true},
        {"activated again", &PluxDeck::activate, true, false},
        {"deactivated again", &PluxDeck::deactivate, true, true},
        {"activated with the mixer", &PluxDeck::activate, true, false},
        {"deactivated without a mixer", &PluxDeck::deactivate, false, false},
        {"activated without a mixer", &PluxDeck::activate, false, false},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        // The mixer comes and goes between steps without the deck being told.
        sides.deckMixer.present = step.mixer;
        ASSERT_TRUE((deck->*step.call)());
        root->applyPendingResumes(); // the mixer's idle pass
        EXPECT_EQ(root->isSuspended(), step.suspended);
        // A resume still waiting would end the next suspension too early, though isSuspended looks
        // right at this point.
        EXPECT_EQ(root->getPendingResumes(), 0);
    }
    // The tests that need a root of their own skip themselves while one exists, so it must not be
    // left behind.
    PluxProcessRoot::shutDown();
}

TEST_F(DeckTest, RootMessagesAndTheLatencyOfARunningTake) {
    if (PluxProcessRoot::instance()) GTEST_SKIP() << "needs a root of its own";
    PluxProcessRoot::startUp();
    PluxProcessRoot* root = PluxProcessRoot::instance();
    FakeRecordChannel& channel = sides.addChannel();
    channel.flags = IRecordChannel::kRecordRunning;

    FMessage latency(halyx::kLatencyChangedMessage);
    // The same message is sent twice: with the channel recording it must not ask for a rebuild,
    // with its flags cleared it must.
    deck->handleMessage(&latency);
    EXPECT_FALSE(root->isRebuildRequested()) << "latencies of a running take never change";
    channel.flags = 0;
    deck->handleMessage(&latency);
    EXPECT_TRUE(root->isRebuildRequested());

    // The application hears of a reset device too.
    class ListeningApplication : public UApplication {
    public:
        int32 handleMessage(FMessage* message) override {
            // An id can be null, and a std::string must not be made from that.
            heard.push_back(message->getID() ? message->getID() : "");
            return UApplication::handleMessage(message);
        }
        std::vector<std::string> heard;
    };
    // Making the object is enough for the deck to find it; nothing is registered by hand.
    auto* application = new ListeningApplication;
    FMessage reset(halyx::kDeviceWasResetMessage);
    deck->handleMessage(&reset);
    EXPECT_TRUE(root->isOverloadStopped());
    EXPECT_TRUE(sides.logged("device reset"));
    EXPECT_EQ(application->heard, std::vector<std::string>{halyx::kDeviceWasResetMessage});
    application->release();

    FMessage stopped(PluxDeck::kEngineStoppedMessage);
    EXPECT_EQ(deck->handleMessage(&stopped), 1);
    EXPECT_FALSE(root->hasSeenCallback());
    // Taken down again so that later tests can start a root themselves.
    PluxProcessRoot::shutDown();
}

TEST_F(DeckTest, RecordingTimesArePublishedInWholeSeconds) {
    UValue* take = deck->findValue(PluxDeck::kRecordingTimeName);
    UValue* total = deck->findValue(PluxDeck::kRecordingTimeTotalName);
    ASSERT_NE(take, nullptr);
    ASSERT_NE(total, nullptr);
    EXPECT_NE(deck->findValue(PluxDeck::kRecordLockedName), nullptr);
    // An unknown name answers null instead of making a value.
    EXPECT_EQ(deck->findValue("noSuchValue"), nullptr);
    String text;
    take->toString(text);
    EXPECT_EQ(utf8(text), "0");

    IRecorderHost* host = deck->getRecorderHost();
    host->onRecordStateChanged(-1, true, 10.0);
    // The take began at 10, so the idle message below finds 13.6 - 10 = 3.6 seconds.
    sides.transport.position = 13.6;
    FMessage idle(UController::kIdleMessage);
    deck->handleMessage(&idle);
    EXPECT_DOUBLE_EQ(deck->getCurrentTakeSeconds(), 3.6);
    // Called directly instead of waiting for the change to be delivered. The texts are read after
    // this step, which carries the seconds into the values.
    deck->onChangeDelivered(PluxDeck::kChangedRecordingTimes);
    take->toString(text);
    EXPECT_EQ(utf8(text), "4") << "rounded half away from zero";

    // The first take ends with 10 seconds. The second begins at 30 and stands at 2 when the
    // transport is at 32, so the total is 10 + 2; the pause from 20 to 30 is not counted.
    host->onRecordStateChanged(-1, false, 20.0);
    host->onRecordStateChanged(-1, true, 30.0);
    sides.transport.position = 32.0;
    deck->handleMessage(&idle);
    deck->onChangeDelivered(PluxDeck::kChangedRecordingTimes);
    take->toString(text);
    EXPECT_EQ(utf8(text), "2");
    total->toString(text);
    EXPECT_EQ(utf8(text), "12") << "the ten seconds before and this take";
}

} // namespace
