// The multitrack audio device's recording preferences: old keys, loading and storing, the RF64
// permission on FAT32 volumes, the recording format and automatic monitoring.
#include "sequencer/audio/device/pluxdevicesettings.h"

#include "sequencer/audio/device/pluxdeck.h"
#include "sequencer/audio/files/wave/largeaudiofiles.h"
#include "sequencer/audio/graph/scheduling/pluxmpstate.h"
#include "sequencer/audio/graph/tree/pluxprocessroot.h"
#include "sequencer/audio/record/pluxrecorder.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/foundation/settings/fdefaultpool.h"
#include "sequencer/foundation/settings/fdefaults.h"
#include "sequencer/model/audio/maudiotrackpreferences.h"
#include "sequencer/ui/preferences/gpreference.h"
#include "sequencer/ui/preferences/gpreferencemanager.h"
#include "sequencer/ui/values/ufloatvalue.h"
#include "sequencer/ui/values/uvalue.h"
#include "sequencer/ui/window/core/imainloop.h"
#include "tests/audio/device/fakedecksides.h"
#include "tests/support/text.h"
#include "tests/support/ui/filedpreferences.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace {

// The two old keys are carried over differently: the preload amount 1 becomes 3 seconds, while the
// input latency keeps its value and sign (-120) and changes only its key. Both old entries must be
// gone afterwards.
TEST(PluxDeckSettingsTest, OldKeysBecomeTheNewOnes) {
    FDefaults group(PluxDeck::kDeviceName);
    group.setInt("PreloadAmount", int32(1));
    group.setInt("InputLatency", int32(-120));
    PluxDeck::convertOldPreferenceKeys(group);
    EXPECT_EQ(group.getInt("PreloadSeconds"), 3);
    EXPECT_EQ(group.getInt("RecordShiftSamples"), -120);
    EXPECT_FALSE(group.contains("PreloadAmount"));
    EXPECT_FALSE(group.contains("InputLatency"));

    // This group holds a new key and neither old one, so the conversion must leave the 5 as it
    // stands and not replace it with a converted or default value.
    FDefaults untouched(PluxDeck::kDeviceName);
    untouched.setInt("PreloadSeconds", int32(5));
    PluxDeck::convertOldPreferenceKeys(untouched);
    EXPECT_EQ(untouched.getInt("PreloadSeconds"), 5) << "without old keys nothing changes";
}

// Each row gives the track's state, the monitor state it has now and the answer expected. In tape
// machine mode a record-enabled track is monitored while stopped, goes off in plain playback and
// comes on again while recording; a track that is not enabled is switched off from state 2 but
// left alone at 0.
TEST(PluxDeckSettingsTest, AutomaticMonitoringModes) {
    struct Case {
        int32 mode;
        bool enabled, recording, running;
        // The answer can be a new state or kMonitorLeaveAlone, which tells the caller to change
        // nothing. Manual mode gives that answer even for an enabled track that is recording.
        int32 current, expected;
    };
    const int32 leave = kMonitorLeaveAlone;
    const Case cases[] = {
        {PluxDeck::kMonitorManual, true, true, true, 0, leave},
        {PluxDeck::kMonitorWhileRecordEnabled, true, false, false, 0, kMonitorOn},
        {PluxDeck::kMonitorWhileRecordEnabled, false, true, false, 2, kMonitorOff},
        {PluxDeck::kMonitorWhileRecordRunning, true, false, true, 2, kMonitorOff},
        {PluxDeck::kMonitorWhileRecordRunning, false, true, true, 0, kMonitorOn},
        {PluxDeck::kMonitorTapemachine, true, false, false, 0, kMonitorOn},
        {PluxDeck::kMonitorTapemachine, true, false, true, 2, kMonitorOff},
        {PluxDeck::kMonitorTapemachine, true, true, true, 0, kMonitorOn},
        {PluxDeck::kMonitorTapemachine, false, false, false, 0, leave},
        {PluxDeck::kMonitorTapemachine, false, false, false, 2, kMonitorOff},
    };
    // The rows have no names, so a failure prints all five inputs to identify the row.
    for (const Case& c : cases)
        EXPECT_EQ(autoMonitorState(c.mode, c.enabled, c.recording, c.running, c.current), c.expected)
            << "mode " << c.mode << " enabled " << c.enabled << " recording " << c.recording << " running "
            << c.running << " monitor " << c.current;
}

// Each test gets a new deck and starts without a stored preference group. The pool, the FAT32
// check and the large-file switch exist outside the deck, so the fixture has to put them back
// itself.
class DeckSettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        pool = FDefaultPool::instance();
        ASSERT_NE(pool, nullptr);
        // The group goes before the deck is made, so that values stored by an earlier test cannot
        // reach this one.
        pool->removeDefaults(PluxDeck::kDeviceName);
        deck = new PluxDeck;
    }
    void TearDown() override {
        deck->release();
        pool->removeDefaults(PluxDeck::kDeviceName);
        // Releasing the deck does not undo these two settings: the check is set through a static
        // method and the large-file switch is global. Left alone, a test that permits RF64 would
        // leave the switch on for the next one.
        PluxDeck::setFat32CheckForTesting(nullptr);
        setLargeAudioFilesEnabled(false);
    }

    // As a member, this exists before SetUp makes the deck and is destroyed after TearDown has
    // released it, so the deck has its fake surroundings for its whole life.
    DeckSides sides;
    FDefaultPool* pool = nullptr;
    PluxDeck* deck = nullptr;
};

// The stored values are chosen to differ from those of a new deck where it matters: latency
// compensation and RF64 start on and the pre-record time starts at 10 s, so 0, 0 and 4500 can only
// show up if loading really read them.
TEST_F(DeckSettingsTest, LoadingReadsTheStoredPreferences) {
    sides.deckMixer.present = false;
    FDefaults* group = pool->getDefaults(PluxDeck::kDeviceName, 0, true);
    group->setInt("RecordShiftSamples", int32(-64));
    group->setInt("RecordLatencyCompensation", int32(0));
    group->setInt("SupportBigger4GBRecordedFile", int32(0));
    group->setInt("ReleaseHardware", int32(1));
    group->setInt("PreRecordMilliseconds", int32(4500));
    group->setInt("AudioBoost", int32(1));
    group->setInt("PreloadSeconds", int32(4));
    deck->loadRecordingPreferences();

    EXPECT_EQ(deck->getRecordShiftSamples(), -64);
    EXPECT_FALSE(deck->hasFlag(PluxDeck::kLatencyCompensation));
    EXPECT_FALSE(deck->hasFlag(PluxDeck::kRecordRF64));
    // No record folder is set here, so the permission follows the preference alone and falls with
    // it.
    EXPECT_FALSE(deck->isRF64Permitted());
    EXPECT_TRUE(deck->hasFlag(PluxDeck::kReleaseHardware));
    // The group holds milliseconds and the deck works in seconds: 4500 / 1000 = 4.5.
    EXPECT_DOUBLE_EQ(deck->getPreRecordSeconds(), 4.5);
    EXPECT_TRUE(deck->hasFlag(PluxDeck::kAudioBoost));
    EXPECT_TRUE(sides.logged("boost on"));
    // The preload time is kept by the recorder and not by the deck, so loading has to pass it on,
    // and storing further down has to fetch it from there.
    EXPECT_DOUBLE_EQ(PLUXRecorder::instance()->getPreloadSeconds(), 4.0);

    // Storing writes them back; the pre-record time in whole milliseconds.
    deck->setPreRecordSeconds(2.0004);
    // Emptying the group first makes sure that the values checked below were written by the store
    // call and are not the ones set at the top of the test.
    group->removeAll();
    deck->storeRecordingPreferences();
    EXPECT_EQ(group->getInt("RecordShiftSamples"), -64);
    EXPECT_EQ(group->getInt("RecordLatencyCompensation"), 0);
    EXPECT_EQ(group->getInt("SupportBigger4GBRecordedFile"), 0);
    EXPECT_EQ(group->getInt("ReleaseHardware"), 1);
    // 2.0004 s is 2000.4 ms, and the fraction of a millisecond is lost in the whole number stored.
    EXPECT_EQ(group->getInt("PreRecordMilliseconds"), 2000);
    EXPECT_EQ(group->getInt("AudioBoost"), 1);
    EXPECT_EQ(group->getInt("PreloadSeconds"), 4);
}

TEST_F(DeckSettingsTest, MissingKeysKeepTheCurrentValues) {
    // Passing true creates the group when it is missing. It stays empty here, which is a different
    // case from having no group at all, tested further down.
    pool->getDefaults(PluxDeck::kDeviceName, 0, true);
    deck->loadRecordingPreferences();
    EXPECT_TRUE(deck->hasFlag(PluxDeck::kLatencyCompensation));
    EXPECT_TRUE(deck->hasFlag(PluxDeck::kRecordRF64));
    EXPECT_DOUBLE_EQ(deck->getPreRecordSeconds(), 10.0);

    // Without the group nothing is read and nothing is written.
    pool->removeDefaults(PluxDeck::kDeviceName);
    deck->loadRecordingPreferences();
    deck->storeRecordingPreferences();
    // Passing false looks the group up without creating it. With true, the check itself would make
    // the group whose absence it is meant to prove.
    EXPECT_EQ(pool->getDefaults(PluxDeck::kDeviceName, 0, false), nullptr);
}

// The process root for one test, made when none exists and then removed again.
class ScopedRoot {
public:
    // Whether a root existed is recorded before startUp runs, because afterwards there is one in
    // either case. A root that was already there is left running by the destructor.
    ScopedRoot() : made(!PluxProcessRoot::instance()) { PluxProcessRoot::startUp(); }
    ~ScopedRoot() {
        if (made) PluxProcessRoot::shutDown();
    }
    // A copy would carry the same flag, and its destructor would shut the root down a second time.
    ScopedRoot(const ScopedRoot&) = delete;
    ScopedRoot& operator=(const ScopedRoot&) = delete;

private:
    bool made;
};

// A stored 1 must neither switch multiprocessing on nor survive in the group, where a later load
// would meet it again.
TEST_F(DeckSettingsTest, StoredMultiprocessingIsDroppedAtLoad) {
    // The root is a local, so one made here is shut down when the test body ends, before TearDown
    // releases the deck.
    ScopedRoot root;
    FDefaults* group = pool->getDefaults(PluxDeck::kDeviceName, 0, true);
    group->setInt("MultiProcessing", int32(1));
    sides.deckMixer.present = false;
    deck->loadRecordingPreferences();
    EXPECT_FALSE(group->contains("MultiProcessing"));
    EXPECT_FALSE(PluxProcessRoot::instance()->isMultiprocessing());
}

// The audio priority reaches the root's realtime threads when it is switched and when the
// preferences are read, not only at the engine's next start.
TEST_F(DeckSettingsTest, TheAudioPriorityReachesTheRealtimeThreadsAtOnce) {
    ScopedRoot root;
    // The Halyx manager asks for the higher process level while its boost mode is on.
    sides.hardware.onBoostMode = [this](bool on) { sides.driver.processLevel = on ? 1 : 0; };
    // The state is fetched once, before any switching. The loop reads its settings again after
    // each action, so a change has to arrive in this same object.
    const PluxMpState* threads = PluxProcessRoot::instance()->getMpState();
    ASSERT_NE(threads, nullptr);
    FDefaults* group = pool->getDefaults(PluxDeck::kDeviceName, 0, true);
    sides.deckMixer.present = false;

    struct Case {
        const char* behaviour;
        std::function<void()> act;
        bool high;
    };
    // The rows build on one another. The second leaves the priority low, so the high priority
    // after the third can only come from loading the preferences.
    const Case cases[] = {
        {"switched on", [this] { deck->setAudioBoost(true); }, true},
        {"switched off", [this] { deck->setAudioBoost(false); }, false},
        {"read on from the preferences",
         [&] {
             group->setInt("AudioBoost", int32(1));
             deck->loadRecordingPreferences();
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.behaviour);
        c.act();
        EXPECT_EQ(threads->getSettings().highPriority, c.high);
    }
    // The handler captures the fixture and writes to the fake driver, so it is removed before
    // TearDown starts to take things apart.
    sides.hardware.onBoostMode = nullptr;
}

// These two stand in for the volume check and ignore the path, so the test needs no real FAT32
// volume.
bool everyFolderOnFat32(FNPath&) {
    return true;
}

bool noFolderOnFat32(FNPath&) {
    return false;
}

// Permission needs the preference to be on and the record folder, if there is one, to lie on a
// volume that is not FAT32. The first row keeps the FAT32 answer but sets no folder, which shows
// that the check then has no say.
TEST_F(DeckSettingsTest, RF64IsNotPermittedOnAFat32RecordFolder) {
    struct Case {
        bool preference;
        bool withFolder;
        PluxDeck::Fat32Check volume;
        bool permitted;
        const char* why;
    };
    const Case cases[] = {
        {true, false, &everyFolderOnFat32, true, "no record folder: the preference holds"},
        {true, true, &noFolderOnFat32, true, "a folder on another volume type"},
        {true, true, &everyFolderOnFat32, false, "FAT32 cannot hold the large file"},
        {false, true, &noFolderOnFat32, false, "the preference is off"},
    };
    FNPath folder(u"\\tmp\\takes", FPath::kFolder);
    for (const Case& c : cases) {
        // The check is put in first, so that the folder and the preference set next are already
        // judged by this row's answer.
        PluxDeck::setFat32CheckForTesting(c.volume);
        deck->setRecordFolder(c.withFolder ? &folder : nullptr);
        deck->setRecordWithRF64(c.preference);
        EXPECT_EQ(deck->isRF64Permitted(), c.permitted) << c.why;
        // The file writers go by this global switch and not by the deck, so the two must agree
        // after every change. Otherwise a large file could be started on a volume that cannot hold
        // it.
        EXPECT_EQ(largeAudioFilesEnabled(), c.permitted) << c.why << ": the writers' switch";
    }
    // A new folder recomputes the permission.
    PluxDeck::setFat32CheckForTesting(&everyFolderOnFat32);
    // The preference and the check stay the same from here on. The permission goes from true to
    // false through the change of folder alone.
    deck->setRecordWithRF64(true);
    deck->setRecordFolder(nullptr);
    EXPECT_TRUE(deck->isRF64Permitted());
    deck->setRecordFolder(&folder);
    EXPECT_FALSE(deck->isRF64Permitted());
    deck->setRecordFolder(nullptr);
}

TEST_F(DeckSettingsTest, RecordingFormatChangesRenewThePreparedFiles) {
    // Two channels are added but only the first has a prepared file, so a renewal that ignored
    // that state would show up as an additional log entry.
    FakeRecordChannel& prepared = sides.addChannel();
    sides.addChannel();
    prepared.prepared = true;
    // The flag is lowered by hand so that finding it set later proves that the change of depth
    // raised it.
    deck->setFlag(PluxDeck::kEstimateStale, false);

    // A new deck already records at 16 bits. Setting that depth again must not cost a prepared
    // file.
    deck->setRecordBitDepth(16);
    EXPECT_TRUE(sides.log.empty()) << "the same depth changes nothing";
    deck->setRecordBitDepth(24);
    EXPECT_EQ(deck->getRecordBitDepth(), 24);
    EXPECT_EQ(sides.log, (EventLog{"renew 0"})) << "only the channel with a prepared file";
    EXPECT_TRUE(deck->hasFlag(PluxDeck::kEstimateStale));

    sides.log.clear();
    // The result tells whether the type changed. The index in use and indices outside the list at
    // either end are refused with false, and the type stays what it was.
    EXPECT_FALSE(deck->setRecordFileTypeIndex(0, true)) << "the current type";
    EXPECT_FALSE(deck->setRecordFileTypeIndex(1000, true)) << "beyond the list";
    EXPECT_FALSE(deck->setRecordFileTypeIndex(-1, true));
    EXPECT_TRUE(sides.log.empty());
    ASSERT_NE(deck->getRecordFileType(), nullptr);
    EXPECT_EQ(utf8(deck->getRecordFileType()->getDescription()), "Wave File");
    // True reports the new type and says nothing about the files: with false as second argument
    // the type moves on to index 1 while the prepared file is left as it is.
    ASSERT_TRUE(deck->setRecordFileTypeIndex(1, false));
    EXPECT_EQ(utf8(deck->getRecordFileType()->getDescription()), "Broadcast Wave File");
    EXPECT_TRUE(sides.log.empty()) << "without updateChannels the files stay";
    ASSERT_TRUE(deck->setRecordFileTypeIndex(2, true));
    EXPECT_EQ(utf8(deck->getRecordFileType()->getDescription()), "Wave 64 File");
    EXPECT_EQ(sides.log, (EventLog{"renew 0"}));
}

// A prepared file carries the rate the device records at (rate times pull): every change of that
// rate, also one of the pull factor alone, renews it, so that no take is labelled with a rate it
// was not recorded at.
TEST_F(DeckSettingsTest, ChangesOfTheRecordedRateRenewThePreparedFiles) {
    FakeRecordChannel& prepared = sides.addChannel();
    prepared.prepared = true;
    // This sets the starting point after the channel is prepared, so the first row repeats the
    // rate in use and must renew nothing.
    deck->setSampleRate(48000.0, 1.0, false);
    struct Case {
        double rate;
        double pull;
        bool renews;
    };
    // The third row changes the pull factor only: 44100 x 1.001 = 44144.1 is a new recorded rate
    // and renews the file. The fourth repeats both values and does not.
    const Case cases[] = {
        {48000.0, 1.0, false},   {44100.0, 1.0, true}, {44100.0, 1.001, true},
        {44100.0, 1.001, false}, {44100.0, 1.0, true},
    };
    for (const Case& c : cases) {
        sides.log.clear();
        deck->setSampleRate(c.rate, c.pull, false);
        // Counting this one entry leaves room for other events in the log, yet still fails if a
        // single change renews the file twice.
        EXPECT_EQ(std::count(sides.log.begin(), sides.log.end(), "renew 0"), c.renews ? 1 : 0)
            << c.rate << " x " << c.pull;
        EXPECT_DOUBLE_EQ(deck->getEffectiveSampleRate(), c.rate * c.pull);
    }
}

TEST_F(DeckSettingsTest, PreRecordChangeWaitsUntilNoTakeRuns) {
    ScopedRoot root;
    FakeRecordChannel& channel = sides.addChannel();
    channel.flags = IRecordChannel::kRecordRunning;
    // The request is kept but not applied, so the getter goes on reporting the 10 s in use and not
    // the 30 s asked for.
    deck->setPreRecordSeconds(30.0);
    EXPECT_DOUBLE_EQ(deck->getPreRecordSeconds(), 10.0) << "a running take keeps its ring";

    channel.flags = 0;
    FMessage idle(IMainLoop::kIdleMessage);
    // The idle message is what applies a waiting time; the end of the take alone does not do it
    // within this test.
    deck->handleMessage(&idle);
    EXPECT_DOUBLE_EQ(deck->getPreRecordSeconds(), 30.0) << "applied once nothing records";
    PluxProcessRoot::instance()->applyPendingResumes();

    // A time above the limit is cut to it and not refused, so the limit is now the time in use,
    // which the next part relies on.
    deck->setPreRecordSeconds(90.0);
    EXPECT_DOUBLE_EQ(deck->getPreRecordSeconds(), PluxDeck::kMaxPreRecordSeconds);
    PluxProcessRoot::instance()->applyPendingResumes();

    // While a take runs the user picks 5 s and then returns to the time in use: the last choice
    // holds when the take ends.
    channel.flags = IRecordChannel::kRecordRunning;
    deck->setPreRecordSeconds(5.0);
    // This equals the time in use, but it must still cancel the waiting 5 s. If the setter merely
    // returned because nothing differs, the next idle message would apply the 5 s.
    deck->setPreRecordSeconds(PluxDeck::kMaxPreRecordSeconds);
    channel.flags = 0;
    deck->handleMessage(&idle);
    EXPECT_DOUBLE_EQ(deck->getPreRecordSeconds(), PluxDeck::kMaxPreRecordSeconds)
        << "the waiting change was taken back";
}

TEST_F(DeckSettingsTest, PreferenceEntriesShowAndApplyTheDeviceSettings) {
    PluxDeck::registerPreferences(); // no manager: nothing happens
    auto* manager = testsupport::installedManager();
    PluxDeck::registerPreferences();
    // The number covers every entry the device registers, so adding or dropping one has to be
    // matched here.
    EXPECT_EQ(testsupport::countFiled(*manager), 6);

    auto* volume = dynamic_cast<GPreferenceValue*>(testsupport::filedUnderKey(*manager, kKeyScrubVolume));
    ASSERT_NE(volume, nullptr);
    EXPECT_EQ(volume->getValue()->getValue(), 500) << "the default, shown as 0..1000";
    // The entry counts in thousandths: 250 / 1000 = 0.25, just as the default 500 stands for 0.5.
    // The edit has to reach the deck within this call.
    volume->getValue()->setValueWith(250, true);
    EXPECT_DOUBLE_EQ(deck->getScrubVolume(), 0.25) << "kept as 0..1";

    auto* largeFiles =
        dynamic_cast<GPreferenceValue*>(testsupport::filedUnderKey(*manager, kKeyLargeFileFormat));
    ASSERT_NE(largeFiles, nullptr);
    EXPECT_STREQ(largeFiles->getGroup().text8(), AudioTrackPreferences::kAudioRecordSection);
    largeFiles->getValue()->setValueWith(0, true); // "Split Files"
    EXPECT_FALSE(deck->hasFlag(PluxDeck::kRecordRF64));

    // This entry has an empty key, so it is looked up by its page and title. The deck stores the
    // time itself, as PreRecordMilliseconds.
    auto* preRecord = dynamic_cast<GPreferenceValue*>(
        testsupport::filedAt(*manager, AudioTrackPreferences::kRecordAudioPage, u"Audio Pre-Record Seconds"));
    ASSERT_NE(preRecord, nullptr);
    EXPECT_STREQ(preRecord->getKey().text8(), "") << "not stored by the entry";
    sides.deckMixer.present = false;
    preRecord->getValue()->setValueWith(12, true);
    EXPECT_DOUBLE_EQ(deck->getPreRecordSeconds(), 12.0);

    auto* monitoring =
        dynamic_cast<GPreferenceValue*>(testsupport::filedUnderKey(*manager, kKeyAutoMonitoring));
    ASSERT_NE(monitoring, nullptr);
    monitoring->getValue()->setValueWith(PluxDeck::kMonitorTapemachine, true);
    EXPECT_EQ(deck->getAutoMonitoringMode(), PluxDeck::kMonitorTapemachine);
    manager->release();
}

// The pre-record entry shows and applies the device's time with its fractions; a whole number
// would turn a stored 2.5 s into 3 s the next time the preferences are applied.
TEST_F(DeckSettingsTest, ThePreRecordEntryKeepsFractionsOfASecond) {
    auto* manager = testsupport::installedManager();
    PluxDeck::registerPreferences();
    auto* preRecord = dynamic_cast<GPreferenceValue*>(
        testsupport::filedAt(*manager, AudioTrackPreferences::kRecordAudioPage, u"Audio Pre-Record Seconds"));
    ASSERT_NE(preRecord, nullptr);
    auto* seconds = dynamic_cast<UFloatValue*>(preRecord->getValue());
    ASSERT_NE(seconds, nullptr) << "a number with fractions";
    EXPECT_EQ(preRecord->getControlKind(), GPreferenceValue::kValueBox);
    sides.deckMixer.present = false;

    struct Case {
        const char* behaviour;
        double device;
        float entered;
    };
    // Every time here has an exact float form, so passing through the entry's float and back to
    // the deck's double loses nothing. A value such as 0.1 would come back slightly changed and
    // fail the exact comparisons. Zero is included as a valid time.
    const Case cases[] = {{"half a second", 2.5, 7.25f}, {"a whole second", 4.0, 60.f}, {"none", 0.0, 0.5f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.behaviour);
        deck->setPreRecordSeconds(c.device);
        // Not stored: the entry shows the device's time.
        preRecord->getChangeCallback()(preRecord->getValue(), false);
        EXPECT_FLOAT_EQ(seconds->getValueFloat(), static_cast<float>(c.device));
        EXPECT_DOUBLE_EQ(deck->getPreRecordSeconds(), c.device) << "showing changes nothing";

        // The state is taken while the entry shows the device's time. The edit then moves the deck
        // away from it, so restoring has to bring back both the number shown and the deck's own
        // time.
        FAttributes state;
        ASSERT_TRUE(preRecord->storeAttributes(state));
        seconds->setValueFloatEdited(c.entered);
        EXPECT_DOUBLE_EQ(deck->getPreRecordSeconds(), static_cast<double>(c.entered));
        ASSERT_TRUE(preRecord->restoreAttributes(state));
        EXPECT_FLOAT_EQ(seconds->getValueFloat(), static_cast<float>(c.device)) << "the preset's state";
        EXPECT_DOUBLE_EQ(deck->getPreRecordSeconds(), c.device) << "reaches the device";
    }
    FAttributes wholeSeconds; // a dialog state kept when the entry held whole numbers
    // The attribute is the same one but holds an integer. The entry must accept it as 3.0, or
    // dialog states kept earlier could no longer be restored.
    ASSERT_TRUE(wholeSeconds.setInt(UValue::kValueAttribute, 3));
    ASSERT_TRUE(preRecord->restoreAttributes(wholeSeconds));
    EXPECT_FLOAT_EQ(seconds->getValueFloat(), 3.f);
    manager->release();
}

} // namespace
