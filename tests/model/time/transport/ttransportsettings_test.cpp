// The transport device's settings in the group "Transport" of the defaults pool, its project
// attributes, its preferences and the wind-speed page, on the device its start-up procedure made.
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/files/fnpath.h"
#include "sequencer/foundation/settings/fdefaultpool.h"
#include "sequencer/model/time/transport/tgtransport.h"
#include "sequencer/model/time/transport/ttransportdevice.h"
#include "sequencer/model/time/transport/twindspeedpreference.h"
#include "sequencer/model/time/values/ttimedomainvalue.h"
#include "sequencer/model/time/values/ttimevalue.h"
#include "sequencer/model/time/values/ttimevalueclassids.h"
#include "sequencer/ui/preferences/gpreference.h"
#include "sequencer/ui/preferences/gpreferencemanager.h"
#include "sequencer/ui/values/controllers/uradiovaluegroup.h"
#include "sequencer/ui/values/uintvalue.h"
#include "sequencer/ui/values/ustringlistvalue.h"
#include "sequencer/ui/values/ustringvalue.h"
#include "tests/model/time/transportfixture.h"
#include "tests/support/outsidetool.h"
#include "tests/support/scopedenv.h"
#include "tests/support/tempfolder.h"
#include "tests/support/ui/filedpreferences.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

namespace {

// The wind-speed page and the time values keep their entries in groups of their own, so removing
// this group does not touch them.
constexpr const char8* kGroup = "Transport";

// The pool is one shared instance, so an entry stored by one test is still there for the next
// unless somebody removes it.
FDefaultPool& pool() {
    return *FDefaultPool::instance();
}

void clearGroups() {
    pool().removeDefaults(kGroup);
    pool().removeDefaults(TWindspeedPreference::kWindSpeedGroup);
}

// Puts a cleaned pool around the base fixture. Tests can then rely on a missing key being really
// missing, and can store their own entries before they call readSettings() or construct a second
// device.
class TransportSettingsTest : public TransportFixture {
protected:
    void SetUp() override {
        // Clearing has to come before the base set-up: a device reads its timecode reader settings
        // while it is constructed, so leftovers from an earlier test would already be inside it by
        // the time the test body runs.
        clearGroups();
        TransportFixture::SetUp();
    }
    void TearDown() override {
        // Here the order is reversed. With the groups cleared last, anything written to them
        // during the base tear-down goes as well.
        TransportFixture::TearDown();
        clearGroups();
    }
    // A device made after the pool holds what the test stored (unpublished beside the first).
    static TransportDevice* freshDevice() { return new TransportDevice; }
};

//------------------------------------------------------------------------------------------------
// The group "Transport"

TEST_F(TransportSettingsTest, StartUpReadsEverySettingIntoItsValue) {
    // The pointer to member lets one loop check a different field of the device for each key, with
    // the key as the label of a failure.
    struct Row {
        const char8* key;
        UValue* TransportDevice::*value;
        int32 stored;
    };
    // These six share one rule, checked twice below: a stored 1 arrives as 1, and a key missing
    // from an existing group reads as 0. SetCycleOnLocateMarker keeps its value instead, so it is
    // handled outside the table.
    const Row rows[] = {
        {"MetronomeOn", &TransportDevice::metronomeOn, 1},
        {"PrecountOn", &TransportDevice::precountOn, 1},
        {"EditMode", &TransportDevice::editMode, 1},
        {"UsePreRoll", &TransportDevice::usePreRoll, 1},
        {"UsePostRoll", &TransportDevice::usePostRoll, 1},
        {"RecordFromLeftLoc", &TransportDevice::recordFromLeftLocator, 1},
    };
    for (const Row& row : rows) pool().setInt(kGroup, row.key, row.stored);
    // RecordMode and CycleRecordMode get different numbers, 2 and 1, so a mix-up of the two
    // similar keys would show in the checks below.
    pool().setInt(kGroup, "RecordMode", int32(2));
    pool().setInt(kGroup, "CycleRecordMode", int32(1));
    pool().setInt(kGroup, "AudioRecordMode", int32(2));
    pool().setInt(kGroup, "SetCycleOnLocateMarker", int32(1));
    // The device was constructed before these entries existed, so they reach its values through
    // this explicit call.
    device->readSettings();
    for (const Row& row : rows) EXPECT_EQ((device->*row.value)->getValue(), row.stored) << row.key;
    EXPECT_EQ(device->midiRecordMode->getValue(), 2);
    EXPECT_EQ(device->midiCycleRecordMode->getValue(), 1);
    EXPECT_EQ(device->audioRecordMode->getValue(), 2);
    EXPECT_EQ(device->setCycleOnLocateMarker->getValue(), 1);
    // The enabled state has no key of its own; it has to follow from UsePreRoll being read as 1.
    EXPECT_TRUE(device->preRoll->hasFlag(UValue::kValueEnabled)) << "enabled with usePreRoll";
    // The expected text is put together from the two values' own strings, mode, slash, cycle mode,
    // so the check does not depend on how the list entries are worded.
    String combined = device->midiRecordModesCombined->getString();
    String mode;
    String cycleMode;
    device->midiRecordMode->toString(mode);
    device->midiCycleRecordMode->toString(cycleMode);
    mode.append(u"/");
    mode.append(cycleMode);
    EXPECT_TRUE(combined == mode) << "the combined text follows";

    // Keys that went missing read as 0; forged list indices stay inside their lists.
    pool().removeDefaults(kGroup);
    // The cast comes before the addition so that the sum is made in 64 bits: 2147483647 + 5 =
    // 2147483652, which no int32 can hold. Such an entry is expected to read as 0.
    pool().setInt(kGroup, "RecordMode", int64(INT32_MAX) + 5);
    pool().setInt(kGroup, "AudioRecordMode", int32(-7));
    pool().setInt(kGroup, "CycleRecordMode", int32(99));
    // The group still exists here because of the three forged keys. That is what makes the missing
    // switches read as 0; with the whole group gone, as further down, they would be left alone.
    device->readSettings();
    for (const Row& row : rows) EXPECT_EQ((device->*row.value)->getValue(), 0) << row.key;
    EXPECT_EQ(device->midiRecordMode->getValue(), 0);
    // For -7 and 99 the test fixes just the bound that each one breaks, the lower for -7 and the
    // upper for 99, and leaves open which entry inside the list is chosen.
    EXPECT_GE(device->audioRecordMode->getValue(), 0);
    EXPECT_LE(device->midiCycleRecordMode->getValue(), device->midiCycleRecordMode->getMax());
    EXPECT_EQ(device->setCycleOnLocateMarker->getValue(), 1) << "read only when present";

    // Without the group nothing changes.
    device->metronomeOn->setValue(1);
    // The switch was 0 after the previous read and has just been set to 1, so a read that treated
    // an absent group like a group of missing keys would turn it back to 0 and fail the check.
    pool().removeDefaults(kGroup);
    device->readSettings();
    EXPECT_EQ(device->metronomeOn->getValue(), 1);
}

// The first read finds neither key and must keep 1 and 2. The second finds both and must replace
// them with 2 and 0, so each value is seen both kept and changed.
TEST_F(TransportSettingsTest, TimeFormatsAreReadOnlyWhenPresent) {
    device->timeFormat->setValue(1);
    device->timeFormat2->setValue(2);
    device->readSettings();
    EXPECT_EQ(device->timeFormat->getValue(), 1);
    EXPECT_EQ(device->timeFormat2->getValue(), 2);
    pool().setInt(kGroup, "TimeType", int32(2));
    pool().setInt(kGroup, "TimeType2", int32(0));
    device->readSettings();
    EXPECT_EQ(device->timeFormat->getValue(), 2);
    EXPECT_EQ(device->timeFormat2->getValue(), 0);
}

TEST_F(TransportSettingsTest, WritingStoresTheSettingsButNeverTheTimecodeFlags) {
    device->metronomeOn->setValue(1);
    device->editMode->setValue(1);
    device->midiRecordMode->setValue(1);
    device->audioRecordMode->setValue(2);
    device->timeFormat->setValue(2);
    device->syncActive->setValue(1);
    device->setTimecodeFlags(7);
    device->writeSettings();
    // Pairs a key with the number the pool should hold after writeSettings().
    struct Expect {
        const char8* key;
        int32 value;
    };
    // The table mixes settings changed above with untouched ones, because a switch that is off
    // must be written as 0 and not left out. TimeType2 is compared with the device's current value
    // since the test never sets it.
    const Expect written[] = {{"MetronomeOn", 1},
                              {"PrecountOn", 0},
                              {"EditMode", 1},
                              {"UsePreRoll", 0},
                              {"UsePostRoll", 0},
                              {"RecordMode", 1},
                              {"CycleRecordMode", 0},
                              {"AudioRecordMode", 2},
                              {"RecordFromLeftLoc", 0},
                              {"TimeType", 2},
                              {"TimeType2", device->timeFormat2->getValue()},
                              {"SetCycleOnLocateMarker", 0},
                              {"SyncActive", 1}};
    for (const Expect& e : written) {
        // Starting at -1 keeps a lookup that writes nothing from passing as a stored 0, which
        // several rows expect.
        int32 stored = -1;
        EXPECT_TRUE(pool().getInt(kGroup, e.key, stored)) << e.key;
        EXPECT_EQ(stored, e.value) << e.key;
    }
    // The flags were set to 7 above, so their absence shows that the writer leaves them out on
    // purpose of its rule and not because they happened to be 0.
    for (const char8* never : {"TimecodeFlags", "DropOutFrames", "LockFrames", "InhibitMilliseconds"}) {
        int32 stored = 0;
        EXPECT_FALSE(pool().getInt(kGroup, never, stored)) << never;
    }

    // The studio's settings save reaches the same writer.
    pool().removeDefaults(kGroup);
    // The group was emptied just before, so the MetronomeOn found afterwards can have come from
    // this call alone.
    device->storeSettings();
    int32 stored = 0;
    EXPECT_TRUE(pool().getInt(kGroup, "MetronomeOn", stored));
    EXPECT_EQ(stored, 1);
}

// These four settings are taken from the pool in the constructor, so each case fills the pool
// first and then makes a new device; calling readSettings() on the fixture's device is not the
// path under test.
TEST_F(TransportSettingsTest, TimecodeReaderSettingsAreReadAtConstruction) {
    struct Case {
        const char* what;
        int64 lockFrames;
        int32 expectedLock;
        int64 dropOut;
        int32 expectedDropOut;
    };
    // A refused count falls back to its default, 6 for the lock and 10 for the drop-out. The lock
    // count is kept doubled, so 5 becomes 10, while INT32_MAX would become 4294967294 and is
    // refused. The drop-out count is not doubled, so INT32_MAX is accepted there. 1 << 40 fits
    // neither.
    const Case cases[] = {
        {"LockFrames 5 is kept doubled", 5, 10, 12, 12},
        {"LockFrames 0", 0, 0, 0, 0},
        {"negative counts are refused", -1, 6, -3, 10},
        {"a lock count that cannot be doubled is refused", INT32_MAX, 6, INT32_MAX, INT32_MAX},
        {"integers outside int32 are refused", int64(1) << 40, 6, int64(1) << 40, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        pool().setInt(kGroup, "LockFrames", c.lockFrames);
        pool().setInt(kGroup, "DropOutFrames", c.dropOut);
        // 250 differs from the default of 500 checked at the end, so it shows that the entry was
        // really read.
        pool().setInt(kGroup, "InhibitMilliseconds", int64(250));
        // Bit 0 (switch to a detected rate) stays as stored.
        pool().setInt(kGroup, "TimecodeFlags", int32(5));
        // The test holds the reference that came with new and gives it back at the end of each
        // turn; the fixture's own device stays in place meanwhile.
        TransportDevice* made = freshDevice();
        EXPECT_EQ(made->getLockFrames(), c.expectedLock);
        EXPECT_EQ(made->getDropOutFrames(), c.expectedDropOut);
        EXPECT_EQ(made->getInhibitMilliseconds(), 250);
        EXPECT_EQ(made->getTimecodeFlags(), 5);
        made->release();
    }
    // The last case left its entries behind. They have to go before the next device is made, or
    // its constructor would read them instead of using its defaults.
    pool().removeDefaults(kGroup);
    TransportDevice* made = freshDevice();
    EXPECT_EQ(made->getLockFrames(), 6) << "defaults without the group";
    EXPECT_EQ(made->getDropOutFrames(), 10);
    EXPECT_EQ(made->getInhibitMilliseconds(), 500);
    EXPECT_EQ(made->getTimecodeFlags(), 0);
    made->release();
}

TEST_F(TransportSettingsTest, DefaultsFileWithTheTransportGroupIsWellFormedAndReadsBack) {
    TempFolder temp;
    ASSERT_TRUE(temp.ok());
    // Saving resolves its folder through this variable, so the file lands in the temporary folder
    // and not in the user's own configuration. The object is declared after the folder and is
    // therefore destroyed before it.
    ScopedEnv configHome{"XDG_CONFIG_HOME", temp.nativeOf("config")};
    FNPath::setApplicationFolderNames(u"Tolvane", u"Transport Settings Test");

    // A source name with the characters XML must escape.
    auto* source = new PDevice("Sync & <Source> \"1\"", nullptr);
    ASSERT_TRUE(studio->addDevice(source, 0));
    // Choosing the source puts its name into the group as TimecodeSource; that is how the
    // ampersand, the angle brackets and the quotes get into the saved file.
    device->setSyncSource(source);
    device->metronomeOn->setValue(1);
    device->writeSettings();
    ASSERT_TRUE(pool().save(u"Defaults", "Defaults"));
    // The two application names become nested folders below the configuration folder, the second
    // with "_64" appended, and the first argument of save() names the file.
    const std::string text = temp.readFile("config/Tolvane/Transport Settings Test_64/Defaults.xml");
    EXPECT_NE(text.find("Transport"), std::string::npos);
    // An outside parser judges the text as well, since the pool's own reader might accept a
    // mistake that its writer makes.
    EXPECT_TRUE(passesXmllint(text));

    // The shared pool still holds these entries in memory, so reading them from there would say
    // nothing about the file. A second, empty pool has to get them from disk.
    FDefaultPool reread;
    ASSERT_TRUE(reread.load(u"Defaults", "Defaults"));
    int32 metronome = 0;
    EXPECT_TRUE(reread.getInt(kGroup, "MetronomeOn", metronome));
    EXPECT_EQ(metronome, 1);
    const char8* name = reread.getString8(kGroup, "TimecodeSource");
    ASSERT_NE(name, nullptr);
    EXPECT_STREQ(name, "Sync & <Source> \"1\"");
    device->setSyncSource(nullptr);
    // The names are static and would otherwise stay in force for the tests that run later in the
    // same process.
    FNPath::setApplicationFolderNames(nullptr, nullptr);
}

//------------------------------------------------------------------------------------------------
// Project attributes

TEST_F(TransportSettingsTest, ProjectAttributesRoundTripAndLeaveZeroRollsOut) {
    device->cycle->setValue(1);
    device->cycleLeftTime->setSeconds(4.0, false);
    device->cycleRightTime->setSeconds(12.5, false);
    // Precount and the pre-roll switch exclude each other; the pre-roll time stays.
    device->preRoll->setSeconds(2.0, false);
    device->usePreRoll->setValue(0);
    // The post-roll time is 0 while its switch is on. The time must then be left out of the
    // attributes and the switch still stored, so the two are decided separately.
    device->postRoll->setSeconds(0.0, false);
    device->usePostRoll->setValue(1);
    device->metronomeOn->setValue(1);
    device->syncActive->setValue(1);
    device->precountOn->setValue(1);
    device->midiRecordMode->setValue(1);
    device->midiCycleRecordMode->setValue(2);
    device->audioRecordMode->setValue(1);
    device->time->setSeconds(33.0, false);

    FAttributes attributes;
    ASSERT_TRUE(device->storeAttributes(attributes));
    // The key names belong to the stored form, so they are written out literally, the spelling
    // "AyncActive" included.
    for (const char8* key :
         {"CycleOn", "Cycle Left", "Cycle Right", "PreRollTime", "UsePostRoll", "MetronomeOn", "AyncActive",
          "PrecountOn", "RecordMode", "CycleRecordMode", "AudioRecordMode"})
        EXPECT_TRUE(attributes.contains(key)) << key;
    // Each of these is missing for its own reason: the position is not stored, the post-roll time
    // is 0, the pre-roll switch is off, and "SyncActive" is not the key under which sync is
    // written.
    for (const char8* key : {"Time", "PostRollTime", "UsePreRoll", "SyncActive"})
        EXPECT_FALSE(attributes.contains(key)) << key;

    // Another state, then the stored one back.
    device->cycle->setValue(0);
    // Each stored setting is moved away from its earlier number, for example the left locator from
    // 4.0 to 1.0, so one that the restore skips cannot pass by having kept it.
    device->cycleLeftTime->setSeconds(1.0, false);
    device->cycleRightTime->setSeconds(2.0, false);
    device->preRoll->setSeconds(5.0, false);
    device->usePreRoll->setValue(1);
    device->postRoll->setSeconds(3.0, false);
    device->usePostRoll->setValue(0);
    device->metronomeOn->setValue(0);
    device->syncActive->setValue(0);
    device->precountOn->setValue(0);
    device->midiRecordMode->setValue(0);
    device->midiCycleRecordMode->setValue(0);
    device->audioRecordMode->setValue(0);
    ASSERT_TRUE(device->restoreAttributes(attributes));
    settle();
    EXPECT_EQ(device->cycle->getValue(), 1);
    EXPECT_DOUBLE_EQ(device->cycleLeftTime->getSeconds(), 4.0);
    EXPECT_DOUBLE_EQ(device->cycleRightTime->getSeconds(), 12.5);
    EXPECT_DOUBLE_EQ(device->preRoll->getSeconds(), 2.0);
    // The switch was turned on just before the restore, so 0 shows that an absent key is applied
    // as off and not passed over. The post-roll time below goes from 3.0 to 0 by the same rule.
    EXPECT_EQ(device->usePreRoll->getValue(), 0) << "a missing switch is off";
    EXPECT_DOUBLE_EQ(device->postRoll->getSeconds(), 0.0) << "a missing post-roll is 0";
    EXPECT_EQ(device->usePostRoll->getValue(), 1);
    EXPECT_EQ(device->metronomeOn->getValue(), 1);
    EXPECT_EQ(device->syncActive->getValue(), 1);
    EXPECT_EQ(device->precountOn->getValue(), 1);
    EXPECT_EQ(device->midiRecordMode->getValue(), 1);
    EXPECT_EQ(device->midiCycleRecordMode->getValue(), 2);
    EXPECT_EQ(device->audioRecordMode->getValue(), 1);
    EXPECT_DOUBLE_EQ(device->time->getSeconds(), 33.0) << "the stored form carries no position";
    // The restored locators reached the engine.
    EXPECT_NEAR(engine->getLeftLocator().convertTo(gSecondsDomain), 4.0, 1e-9);
    // The engine's time is converted to seconds before it is compared; the tolerance leaves room
    // for rounding in that conversion.
    EXPECT_NEAR(engine->getRightLocator().convertTo(gSecondsDomain), 12.5, 1e-9);
}

TEST_F(TransportSettingsTest, SyncIsRestoredFromItsStoredSpellingOnly) {
    struct Case {
        const char* what;
        const char8* key;
        int32 expected;
    };
    const Case cases[] = {
        {"\"AyncActive\" 1 switches sync on", "AyncActive", 1},
        {"\"SyncActive\" is never read", "SyncActive", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Starting from the opposite state, 0 for the first case and 1 for the second, means that
        // the restore has to change the switch in both. In the second case "AyncActive" is absent,
        // which counts as off, although "SyncActive" says 1.
        device->syncActive->setValue(1 - c.expected);
        FAttributes attributes;
        attributes.setInt(c.key, 1);
        device->restoreAttributes(attributes);
        EXPECT_EQ(device->syncActive->getValue(), c.expected);
    }
}

TEST_F(TransportSettingsTest, ForgedProjectAttributesRestoreWithinRange) {
    // These two starting points matter: 6.0 is what the left locator must still hold when its
    // entry turns out not to be a time.
    device->cycleLeftTime->setSeconds(6.0, false);
    device->preRoll->setSeconds(1.0, false);
    FAttributes attributes;
    attributes.setInt("RecordMode", int64(1) << 40);
    attributes.setInt("AudioRecordMode", -3);
    attributes.setInt("CycleRecordMode", 1000);
    attributes.setString8("Cycle Left", "no tree");
    // A stored time is a nested attribute tree with a "Time" entry. Building the tree by hand lets
    // it carry any number, here one far beyond the longest roll.
    auto* roll = new FAttributes;
    roll->setFloat("Time", 1e300);
    attributes.setObject("PreRollTime", roll, true);
    auto* stored = new FAttributes;
    stored->setFloat("Time", std::numeric_limits<double>::quiet_NaN());
    attributes.setObject("Cycle Right", stored, true);
    device->restoreAttributes(attributes);
    EXPECT_EQ(device->midiRecordMode->getValue(), 0);
    EXPECT_GE(device->audioRecordMode->getValue(), 0);
    EXPECT_LE(device->midiCycleRecordMode->getValue(), device->midiCycleRecordMode->getMax());
    EXPECT_DOUBLE_EQ(device->cycleLeftTime->getSeconds(), 6.0) << "no time tree keeps the locator";
    // NaN compares false with everything, so an ordinary minimum and maximum check can let it
    // through. The test therefore asks for a finite number and does not name which one.
    EXPECT_TRUE(std::isfinite(device->cycleRightTime->getSeconds()));
    EXPECT_LE(device->preRoll->getSeconds(), TransportDevice::kRollMaximum) << "held at its bound";
}

//------------------------------------------------------------------------------------------------
// Preferences

class TransportPreferencesTest : public TransportSettingsTest {
protected:
    void TearDown() override {
        // The manager goes before the device does, because its preferences hold addresses of the
        // device's flags. Deleting null does nothing, which covers the tests that never install
        // one.
        delete manager;
        manager = nullptr;
        TransportSettingsTest::TearDown();
    }
    // Owned by the fixture. It stays null until a test installs a manager, so a test can also run
    // the code without one.
    GPreferenceManager* manager = nullptr;
};

TEST_F(TransportPreferencesTest, RegisteredOnlyWithAManagerAndBoundToTheDevicesFlags) {
    // With no manager installed this call must leave nothing behind; the count further down would
    // otherwise be off.
    TransportDevice::registerPreferences();
    manager = testsupport::installedManager();
    // Both flags are set against the state expected after restoreAll(), so their defaults have to
    // be written into the device and cannot merely be found there.
    device->deactivatePunchInOnStop = false;
    device->stopPlaybackWhileWinding = false;
    pool().setInt(kGroup, "Stop after Automatic Punchout", int32(1));
    TransportDevice::registerPreferences();
    TransportDevice::registerPreferences();
    // Five is the four switches in the table below plus the wind-speed page. The second call in a
    // row must find them already filed.
    ASSERT_EQ(testsupport::countFiled(*manager), 5) << "registered once";
    // What the settings pool's after-load step does.
    manager->restoreAll();

    struct Row {
        const char8* key;
        bool TransportDevice::*flag;
        bool expected;
    };
    const Row rows[] = {
        {"Return to Start Position on Stop", &TransportDevice::returnToStartOnStop, false},
        {"Deactivate Punch In on Stop", &TransportDevice::deactivatePunchInOnStop, true},
        {"Stop after Automatic Punchout", &TransportDevice::stopAfterAutoPunchOut, true},
        {"Stop playback while winding", &TransportDevice::stopPlaybackWhileWinding, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.key);
        GPreference* found = testsupport::filedUnderKey(*manager, row.key, kGroup);
        ASSERT_NE(found, nullptr);
        // The class is checked by name first because the static_cast that follows checks nothing
        // itself.
        ASSERT_TRUE(found->isTypeOf("GPrefBoolValue"));
        EXPECT_EQ(testsupport::folderOf(*manager, found), String(u"Transport"));
        auto* flag = static_cast<GPrefBoolValue*>(found);
        // Addresses are compared, not contents: the preference must point at the device's own
        // member, so that an edit lands there directly.
        EXPECT_EQ(flag->getVariable(), &(device->*row.flag));
        EXPECT_EQ(device->*row.flag, row.expected) << "stored state or default";
        // An edit of the value writes the flag back; the preference stores it under its key.
        flag->getValue()->setValueWith(row.expected ? 0 : 1, true);
        EXPECT_EQ(device->*row.flag, !row.expected);
        flag->store();
        int32 stored = -1;
        EXPECT_TRUE(pool().getInt(kGroup, row.key, stored));
        EXPECT_EQ(stored != 0, !row.expected);
    }
    EXPECT_NE(testsupport::filedAt(*manager, u"Transport", u"Wind Speed Options"), nullptr);

    // A device that goes leaves no preference pointing at it.
    device->releasePreferences();
    for (const Row& row : rows)
        EXPECT_EQ(static_cast<GPrefBoolValue*>(testsupport::filedUnderKey(*manager, row.key))->getVariable(),
                  nullptr);
}

TEST_F(TransportPreferencesTest, ADeviceMadeAgainTakesOverItsSwitches) {
    manager = testsupport::installedManager();
    TransportDevice::registerPreferences();
    // Looks the preference up anew at each call, so the same helper serves before and after the
    // device is replaced.
    auto flagAt = [this](const char8* key) {
        GPreference* found = testsupport::filedUnderKey(*manager, key);
        EXPECT_NE(found, nullptr) << key;
        return static_cast<GPrefBoolValue*>(found);
    };
    // Two switches stored against their defaults; "Deactivate Punch In on Stop" never saved.
    for (auto [key, state] : {std::pair<const char8*, int32>{"Stop after Automatic Punchout", 1},
                              {"Stop playback while winding", 0}}) {
        flagAt(key)->getValue()->setValueWith(state, true);
        // The edit alone changes the value and the device's flag; store() puts the state into the
        // pool, where it outlives this device.
        flagAt(key)->store();
    }

    // The studio lets the device go; the start-up procedure makes the next one and registers.
    studio->removeAllDevices();
    // From here until it is assigned again below, the fixture's device pointer is stale and must
    // not be used.
    ASSERT_EQ(TransportDevice::getInstance(), nullptr);
    EXPECT_EQ(flagAt("Stop playback while winding")->getVariable(), nullptr);
    ASSERT_TRUE(TransportDevice::startUp());
    device = TransportDevice::getInstance();
    ASSERT_NE(device, nullptr);
    // Registering again binds the preferences already filed to the new device and brings their
    // state to it.
    TransportDevice::registerPreferences();
    EXPECT_EQ(testsupport::countFiled(*manager), 5) << "nothing is filed twice";

    struct Row {
        const char8* key;
        bool TransportDevice::*flag;
        bool expected;
    };
    // The first two rows expect the states stored above, 1 and 0. The third was never stored, so
    // its default, on, has to arrive.
    const Row rows[] = {
        {"Stop after Automatic Punchout", &TransportDevice::stopAfterAutoPunchOut, true},
        {"Stop playback while winding", &TransportDevice::stopPlaybackWhileWinding, false},
        {"Deactivate Punch In on Stop", &TransportDevice::deactivatePunchInOnStop, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.key);
        GPrefBoolValue* flag = flagAt(row.key);
        EXPECT_EQ(flag->getVariable(), &(device->*row.flag)) << "bound to the new device";
        EXPECT_EQ(device->*row.flag, row.expected) << "the stored state or the default reaches it";
        // The edit goes through the old preference and must show up in the new device's flag.
        flag->getValue()->setValueWith(row.expected ? 0 : 1, true);
        EXPECT_EQ(device->*row.flag, !row.expected);
    }
}

TEST_F(TransportPreferencesTest, TimeValuesRegisterTheirPreferenceThroughTheManager) {
    EXPECT_TRUE(TTimeValuePreferences::registerPreferences()) << "nothing to register with";
    manager = testsupport::installedManager();
    // The result is true with and without a manager, so the lookup that follows is what proves
    // that something was filed.
    ASSERT_TRUE(TTimeValuePreferences::registerPreferences());
    GPreference* found = testsupport::filedUnderKey(*manager, "Show Timecode Subframes", "TTimeValue");
    ASSERT_NE(found, nullptr);
    ASSERT_TRUE(found->isTypeOf("GPreferenceValue"));
    // The group that stores the entry and the folder that shows it are independent: the key lies
    // under "TTimeValue", the page under "Transport".
    EXPECT_EQ(testsupport::folderOf(*manager, found), String(u"Transport"));
    auto* value = static_cast<GPreferenceValue*>(found);
    EXPECT_EQ(value->getValue()->getTag(), TTimeValuePreferences::kSubframesTag);
    EXPECT_EQ(value->getControlKind(), GPreferenceValue::kCheckBox) << "an on/off option shows as a switch";
    EXPECT_FALSE(value->getValue()->isTypeOf("UIntValue")) << "not a number box";
    // The fixture's clearGroups() does not cover this group, so it is emptied here.
    pool().removeDefaults("TTimeValue");
}

TEST_F(TransportPreferencesTest, WindSpeedPageFollowsItsStoredMode) {
    struct Case {
        const char* what;
        double mode;
        double fixSpeed;
        double fastFactor;
        bool adjust;
        int32 speed;
        int32 fast;
    };
    // Both factors are rounded and then held between 2 and 50: 7.6 gives 8, 3.4 gives 3, 1e12
    // gives 50 and -5 gives 2. With any mode but 0 the page shows 4 as the speed and ignores
    // FixSpeed, while the fast factor is still taken from its entry.
    const Case cases[] = {
        {"Mode 1 shows speed factor 4 whatever FixSpeed holds", 1, 20, 6, true, 4, 6},
        {"Mode 0 shows FixSpeed", 0, 20, 6, false, 20, 6},
        {"a fractional speed is rounded", 0, 7.6, 3.4, false, 8, 3},
        {"forged large factors are held at 50", 0, 1e12, 1e300, false, 50, 50},
        {"forged small factors are held at 2", 0, -5, 0, false, 2, 2},
        {"no number gives 4", 0, std::numeric_limits<double>::quiet_NaN(), 5, false, 4, 5},
        {"any Mode but 0 follows the zoom", -3, 9, 5, true, 4, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new page for each case keeps the choice and factors of the previous one from leaking
        // in.
        TWindspeedPreference page;
        FAttributes attributes;
        attributes.setFloat("Mode", c.mode);
        attributes.setFloat("FixSpeed", c.fixSpeed);
        attributes.setFloat("FastWindFactor", c.fastFactor);
        page.restoreAttributes(attributes);
        EXPECT_EQ(page.adjustToZoom->getValue() != 0, c.adjust);
        EXPECT_EQ(page.fixed->getValue() != 0, !c.adjust);
        EXPECT_EQ(page.speedFactor->getValue(), c.speed);
        EXPECT_EQ(page.fastWindFactorValue->getValue(), c.fast);
        EXPECT_EQ(page.speedFactor->hasFlag(UValue::kValueEnabled), !c.adjust)
            << "the speed factor is disabled while adjusting to the zoom";
    }
}

TEST_F(TransportPreferencesTest, WindSpeedPageReadsAppliesAndKeepsTheDevice) {
    device->windSpeedMode = 0;
    device->windSpeed = 7.6;
    device->fastWindFactor = 3.0;
    // The page takes its first values from the device while it is constructed, so the device's
    // numbers must be set before this line. The page shows whole numbers: 7.6 appears as 8.
    TWindspeedPreference page;
    EXPECT_EQ(page.fixed->getValue(), 1);
    EXPECT_EQ(page.speedFactor->getValue(), 8);
    EXPECT_EQ(page.fastWindFactorValue->getValue(), 3);

    // Unbuilt, the page stores the device's own numbers; built, its values.
    FAttributes fromDevice;
    // The fraction survives here because the device's 7.6 is stored and not the 8 on display. Once
    // the page counts as built, the 8 is what gets stored.
    page.storeAttributes(fromDevice);
    EXPECT_DOUBLE_EQ(fromDevice.getFloatValue("FixSpeed"), 7.6);
    EXPECT_EQ(fromDevice.getIntValue("Mode"), 0);
    page.setPageBuilt(true);
    FAttributes fromPage;
    page.storeAttributes(fromPage);
    EXPECT_EQ(fromPage.getIntValue("FixSpeed"), 8);
    // Closing makes the page unbuilt again, which decides what store() saves further down.
    page.closeView();
    EXPECT_FALSE(page.isPageBuilt());

    // Choosing one choice switches the other off.
    page.adjustToZoom->getPlug()->setValueEdited(1);
    EXPECT_EQ(page.fixed->getValue(), 0);
    EXPECT_FALSE(page.speedFactor->hasFlag(UValue::kValueEnabled));
    page.fixed->getPlug()->setValueEdited(1);
    EXPECT_EQ(page.adjustToZoom->getValue(), 0);
    EXPECT_TRUE(page.speedFactor->hasFlag(UValue::kValueEnabled));
    // The chosen option edited off stays chosen, as a radio button does.
    page.fixed->getPlug()->setValueEdited(0);
    EXPECT_EQ(page.fixed->getValue(), 1);
    EXPECT_EQ(page.adjustToZoom->getValue(), 0);
    EXPECT_EQ(page.choices->getChosen(), page.fixed);
    EXPECT_TRUE(page.speedFactor->hasFlag(UValue::kValueEnabled));

    page.speedFactor->setValue(12);
    page.fastWindFactorValue->setValue(5);
    // Until this call the device still holds 7.6 and 3.0; the new numbers exist on the page alone.
    page.apply();
    EXPECT_EQ(device->windSpeedMode, 0);
    EXPECT_DOUBLE_EQ(device->windSpeed, 12.0);
    EXPECT_DOUBLE_EQ(device->fastWindFactor, 5.0);

    // Saved to "WindSpeedOptions", loaded into another page and applied.
    page.store();
    ASSERT_NE(pool().getObject(TWindspeedPreference::kWindSpeedGroup, TWindspeedPreference::kStateEntry,
                               "FAttributes", 0),
              nullptr);
    page.resetToDefault();
    EXPECT_EQ(page.adjustToZoom->getValue(), 1);
    EXPECT_EQ(page.speedFactor->getValue(), 4);
    EXPECT_EQ(page.fastWindFactorValue->getValue(), 4);
    // The device is moved away from the saved state, so the 12 found below must come from the
    // pool.
    device->windSpeedMode = 1;
    device->windSpeed = 4.0;
    TWindspeedPreference loaded;
    // restore() fills the page and also passes the result on to the device: mode and speed change
    // there with no call to apply().
    loaded.restore();
    EXPECT_EQ(loaded.fixed->getValue(), 1);
    EXPECT_EQ(loaded.speedFactor->getValue(), 12) << "the device's numbers were saved (page unbuilt)";
    EXPECT_EQ(device->windSpeedMode, 0);
    EXPECT_DOUBLE_EQ(device->windSpeed, 12.0);

    // Without the stored object the page keeps what it read from the device.
    pool().removeDefaults(TWindspeedPreference::kWindSpeedGroup);
    device->windSpeedMode = 1;
    TWindspeedPreference unsaved;
    unsaved.restore();
    EXPECT_EQ(unsaved.adjustToZoom->getValue(), 1);
    EXPECT_EQ(device->windSpeedMode, 1);
}

} // namespace
