// The mixer device's start-up (commands, preferences), the recording delay-compensation limit, the
// pan-law gains, the editor windows it offers, and the default-output controller.
#include "sequencer/audio/device/pluxdevicesettings.h"
#include "sequencer/audio/graph/tree/pluxprocessroot.h"
#include "sequencer/foundation/settings/fdefaultpool.h"
#include "sequencer/mixer/engine/levels/pluxfadercurve.h"
#include "sequencer/mixer/engine/mixerdevice/pdefaultoutputcontroller.h"
#include "sequencer/mixer/engine/mixerdevice/pluxmixerdevice.h"
#include "sequencer/mixer/studio/psolomanager.h"
#include "sequencer/ui/commands/gcommandmanager.h"
#include "sequencer/ui/preferences/gpreference.h"
#include "sequencer/ui/preferences/gpreferencemanager.h"
#include "sequencer/ui/values/uintvalue.h"
#include "sequencer/ui/views/uview.h"
#include "sequencer/win/edition/editionstore.h"
#include "tests/mixer/engine/mixerupkeeptesting.h"
#include "tests/support/ui/filedpreferences.h"

#include <cmath>
#include <limits>
#include <string>
#include <vector>

using namespace halyxtest;
using namespace upkeeptest;

namespace {

// The start-up procedure runs without a mixer; the preference manager is the program's.
class MixerStartUpTest : public DeviceLayerTest {
protected:
    void SetUp() override {
        DeviceLayerTest::SetUp();
        clearPreferences();
        makeFakeManager({FakeDriver::named("FakeA", u"Fake A")});
        preferences = testsupport::installedManager();
    }
    void TearDown() override {
        preferences->release();
        PLUXMixerDevice::setOverloadWarnings(false);
        PSoloManager::setMuteGroupSources(true);
        DeviceLayerTest::TearDown();
        clearPreferences();
    }
    static void clearPreferences() {
        if (FDefaultPool* pool = FDefaultPool::instance())
            pool->removeDefaults(PLUXMixerDevice::kPreferenceSection, 0);
    }
    GPreferenceValue* preference(const char8* key) {
        GPreference* found = testsupport::filedUnderKey(*preferences, key);
        return found && found->isTypeOf("GPreferenceValue") ? static_cast<GPreferenceValue*>(found) : nullptr;
    }
    GPreferenceManager* preferences = nullptr;
};

// The product has no instruments and no control room: the start-up registers the one "Audio"
// command and four preferences, each in section "PLUX" under its key, with its start value.
TEST_F(MixerStartUpTest, registersTheCommandAndThePreferences) {
    ASSERT_TRUE(PLUXMixerDevice::startUp());
    // What the settings pool's after-load step does.
    preferences->restoreAll();
    PLUXMixerDevice* made = PLUXMixerDevice::instance();
    ASSERT_NE(made, nullptr);
    GCommandManager* commands = GCommandManager::instance();
    EXPECT_NE(commands->findCommand("Audio", PLUXMixerDevice::kConstrainCommand), nullptr);
    EXPECT_EQ(commands->findCommand("Mixer", "Views: Studio Sends"), nullptr);
    EXPECT_EQ(commands->findCommand("Mixer", "Windows: Next Mixer"), nullptr);

    struct Row {
        const char8* key;
        int32 value;
        const char16* unit;
        const char16* group;
    };
    const Row rows[] = {{PLUXMixerDevice::kMutePreSendKey, 1, u"", u""},
                        {PLUXMixerDevice::kMuteGroupSourcesKey, 1, u"", u""},
                        {PLUXMixerDevice::kDelayThresholdKey, 10, u"ms", u""},
                        {PLUXMixerDevice::kOverloadWarningsKey, 0, u"", u"Warnings"}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.key);
        GPreferenceValue* found = preference(row.key);
        ASSERT_NE(found, nullptr);
        EXPECT_STREQ(found->getGroup().text8(), PLUXMixerDevice::kPreferenceSection);
        EXPECT_STREQ(found->getKey().text8(), row.key);
        EXPECT_EQ(found->getValue()->getValue(), row.value);
        EXPECT_EQ(String(found->getUnit()).compare(ConstString(row.unit), ConstString::kCaseSensitive), 0);
        // The key orders the page, the warnings come last.
        EXPECT_EQ(found->getSortKey(), row.group[0] ? String(row.group) : String(row.key));
    }
    EXPECT_EQ(preference(PLUXMixerDevice::kSynthsUseAllReadWriteKey), nullptr)
        << "no instruments in this edition";
    // Loading the preferences applied them: the warnings are off, the threshold is 10 ms.
    EXPECT_FALSE(PLUXMixerDevice::getOverloadWarnings());
    EXPECT_DOUBLE_EQ(made->getDelayCompensationThreshold(), 0.010);
    EXPECT_TRUE(made->getMutePreSendInMute());
}

// The edition switches decide what else the start-up registers: "Views: Studio Sends" with the
// control room, the two window commands with more than one mixer window, and the instruments'
// preference, first of all, with instruments. The preferences keep their order and titles.
TEST_F(MixerStartUpTest, registersWhatTheEditionOffers) {
    struct Case {
        const char* what;
        EditionStore::Row row;
        bool studioSends, mixerWindows, instruments;
    };
    const Case cases[] = {{"product", {"kNumSynthFx", 0.f}, false, false, false},
                          {"control room", {"PLUX_USE_CONTROLROOM", 1.f}, true, false, false},
                          {"one mixer window", {"kSupportedMixerWindows", 1.f}, false, false, false},
                          {"two mixer windows", {"kSupportedMixerWindows", 2.f}, false, true, false},
                          {"instruments", {"kNumSynthFx", 1.f}, false, false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EditionStore::clear();
        EditionStore::loadEditionTable(&c.row, 1);
        GCommandManager* commands = GCommandManager::instance();
        ASSERT_TRUE(PLUXMixerDevice::startUp());
        EXPECT_NE(commands->findCommand("Audio", PLUXMixerDevice::kConstrainCommand), nullptr);
        EXPECT_EQ(commands->findCommand("Mixer", "Views: Studio Sends") != nullptr, c.studioSends);
        EXPECT_EQ(commands->findCommand("Mixer", "Windows: Next Mixer") != nullptr, c.mixerWindows);
        EXPECT_EQ(commands->findCommand("Mixer", "Windows: Close All") != nullptr, c.mixerWindows);
        std::vector<std::string> keys;
        std::vector<std::u16string> titles;
        for (GPreference* found : testsupport::filedPreferences(*preferences)) {
            keys.emplace_back(found->getKey().text8());
            titles.emplace_back(found->getTitle().text16());
        }
        std::vector<std::string> wantedKeys = {
            PLUXMixerDevice::kMutePreSendKey, PLUXMixerDevice::kMuteGroupSourcesKey,
            PLUXMixerDevice::kDelayThresholdKey, PLUXMixerDevice::kOverloadWarningsKey};
        std::vector<std::u16string> wantedTitles = {
            u"Mute Pre-Send when Mute", u"Group Channels: Mute Sources as well",
            u"Delay Compensation Threshold (for Recording)", u"Warn on Processing Overloads"};
        if (c.instruments) {
            wantedKeys.insert(wantedKeys.begin(), PLUXMixerDevice::kSynthsUseAllReadWriteKey);
            wantedTitles.insert(wantedTitles.begin(), u"Instruments use Automation Read All and Write All");
        }
        EXPECT_EQ(keys, wantedKeys);
        EXPECT_EQ(titles, wantedTitles);
        // The next round starts without a mixer, commands or preferences.
        for (GPreference* filed : testsupport::filedPreferences(*preferences))
            preferences->removePreference(filed);
        studio->removeAllDevices();
        ASSERT_EQ(PLUXMixerDevice::instance(), nullptr);
        for (const char8* name : {"Views: Studio Sends", "Windows: Next Mixer", "Windows: Close All"})
            commands->removeCommand("Mixer", name);
    }
    EditionStore::clear();
}

// A stored threshold outside 0 .. 500 ms reaches the mixer clamped.
TEST_F(MixerStartUpTest, clampsAStoredDelayThreshold) {
    struct Case {
        int64 stored;
        double seconds;
    };
    const Case cases[] = {{20, 0.020}, {100000, 0.5}, {-20, 0.0}, {500, 0.5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        FDefaultPool::instance()->setInt(PLUXMixerDevice::kPreferenceSection,
                                         PLUXMixerDevice::kDelayThresholdKey, c.stored);
        ASSERT_TRUE(PLUXMixerDevice::startUp());
        preferences->restoreAll();
        PLUXMixerDevice* made = PLUXMixerDevice::instance();
        ASSERT_NE(made, nullptr);
        EXPECT_DOUBLE_EQ(made->getDelayCompensationThreshold(), c.seconds);
        // The next round starts without a mixer and without the preferences.
        for (GPreference* filed : testsupport::filedPreferences(*preferences))
            preferences->removePreference(filed);
        studio->removeAllDevices();
        ASSERT_EQ(PLUXMixerDevice::instance(), nullptr);
    }
}

TEST_F(MixerStartUpTest, theCallbackShowsAndAppliesTheMixersState) {
    ASSERT_TRUE(PLUXMixerDevice::startUp());
    PLUXMixerDevice* made = PLUXMixerDevice::instance();
    struct Case {
        int32 tag;
        int32 written;
        int32 readBack;
    };
    // Milliseconds in, milliseconds out, clamped to 0 .. 500; the mute switch as 0 or 1.
    const Case cases[] = {{PLUXMixerDevice::kPrefDelayThreshold, 20, 20},
                          {PLUXMixerDevice::kPrefDelayThreshold, 100000, 500},
                          {PLUXMixerDevice::kPrefDelayThreshold, -5, 0},
                          {PLUXMixerDevice::kPrefMutePreSend, 0, 0},
                          {PLUXMixerDevice::kPrefMutePreSend, 7, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.tag << " " << c.written);
        UIntValue value(-100000, 100000);
        value.setTag(c.tag);
        value.setValue(c.written);
        PLUXMixerDevice::preferenceCallback(&value, true);
        value.setValue(-1);
        PLUXMixerDevice::preferenceCallback(&value, false);
        EXPECT_EQ(value.getValue(), c.readBack);
    }
    UIntValue unknown(-100000, 100000);
    unknown.setTag(2);
    unknown.setValue(33);
    PLUXMixerDevice::preferenceCallback(&unknown, false);
    EXPECT_EQ(unknown.getValue(), 33) << "another tag is left alone";
    EXPECT_DOUBLE_EQ(made->getDelayCompensationThreshold(), 0.0);
}

// ---- pan law ----

TEST_F(MixerUpkeepTest, answersThePanLawGainsOfItsCode) {
    struct Case {
        int32 code;
        float gain;
        float scale;
    };
    const Case cases[] = {{1, 0.70710677f, 0.70710677f},
                          {2, 1.0f, 1.0f},
                          {3, 0.59460354f, 0.59460354f},
                          {4, 0.70710677f, 1.0f},
                          {0, 0.5f, 0.5f},
                          {5, 0.5f, 0.5f},
                          {-1, 0.5f, 0.5f},
                          {100, 0.5f, 0.5f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        mixer->setPanLaw(c.code);
        EXPECT_FLOAT_EQ(mixer->getPanLawGain(), c.gain);
        EXPECT_FLOAT_EQ(mixer->getPanLawScale(), c.scale);
    }
    // A code of 5 or more is stored as 0.
    mixer->setPanLaw(7);
    EXPECT_EQ(mixer->getPanLaw(), 0);
    mixer->setPanLaw(PLUXFaderCurve::kDefaultPanLaw);
}

// ---- delay compensation ----

struct StartupRateCase {
    double rate;
    double pull;
    double seconds;
    int32 samples;
};

class DelayCompensationRate : public DeviceLayerTest, public testing::WithParamInterface<StartupRateCase> {};

// d = int(rate x pull x threshold).
TEST_P(DelayCompensationRate, convertsTheThresholdIntoSamples) {
    const StartupRateCase& c = GetParam();
    FakeDriver driver = FakeDriver::named("FakeA", u"Fake A");
    driver.rate = c.rate;
    driver.pull = c.pull;
    makeFakeManager({driver});
    mixer = new PLUXMixerDevice;
    idleStep();
    mixer->setDelayCompensationThreshold(c.seconds);
    EXPECT_EQ(mixer->getDelayCompensationSamples(), c.samples);
}

INSTANTIATE_TEST_SUITE_P(Rates, DelayCompensationRate,
                         testing::Values(StartupRateCase{48000.0, 1.0, 0.020, 960},
                                         StartupRateCase{44100.0, 1.0, 0.020, 882},
                                         StartupRateCase{96000.0, 1.0, 0.5, 48000},
                                         StartupRateCase{48000.0, 1.0, 0.0, 0}));

TEST_F(MixerUpkeepTest, clampsTheThresholdBeforeItBecomesSamples) {
    struct Case {
        const char* name;
        double seconds;
        double stored;
        int32 samples;
    };
    const Case cases[] = {{"inRange", 0.02, 0.02, 960},
                          {"tooLong", 0.7, 0.5, 24000},
                          {"negative", -1.0, 0.0, 0},
                          {"notANumber", std::numeric_limits<double>::quiet_NaN(), 0.0, 0},
                          {"infinite", std::numeric_limits<double>::infinity(), 0.5, 24000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        mixer->setDelayCompensationThreshold(c.seconds);
        EXPECT_EQ(mixer->getDelayCompensationThreshold(), c.stored);
        EXPECT_EQ(mixer->getDelayCompensationSamples(), c.samples);
    }
}

// The limit reaches output, group and FX channels with d, audio channels that do not record
// with (off, 0), and never input channels. Raising a threshold that is in force first applies
// "off"; lowering it goes straight to the new limit; the same state again does nothing at all.
TEST_F(MixerUpkeepTest, appliesTheLimitByKindAndPassesThroughOffWhenRaised) {
    UpkeepChannel* input = add(PLUXChannel::kKindInput, "In", 10000);
    UpkeepChannel* audio = add(PLUXChannel::kKindAudio, "Audio 1", 1);
    UpkeepChannel* group = add(PLUXChannel::kKindGroup, "Group 1", 2);
    UpkeepChannel* fx = add(PLUXChannel::kKindFx, "FX 1", 3);
    UpkeepChannel* output = add(PLUXChannel::kKindOutput, "Out", 20000);
    idle();
    mixer->getDelayCompConstrainedValue()->setValue(1);
    using Limits = std::vector<std::pair<bool, int32>>;
    struct Step {
        const char* name;
        double seconds;
        Limits limits; // what the output, group and FX channels each hear
    };
    const Step steps[] = {{"first", 0.010, {{true, 480}}},
                          {"raised", 0.020, {{false, 480}, {true, 960}}},
                          {"lowered", 0.005, {{true, 240}}},
                          {"unchanged", 0.005, {}}};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        for (UpkeepChannel* channel : {input, audio, group, fx, output}) channel->limits.clear();
        const int32 resumesBefore = PluxProcessRoot::instance()->getPendingResumes();
        mixer->setDelayCompensationThreshold(step.seconds);
        EXPECT_EQ(output->limits, step.limits);
        EXPECT_EQ(group->limits, step.limits);
        EXPECT_EQ(fx->limits, step.limits);
        EXPECT_TRUE(input->limits.empty());
        for (const auto& limit : audio->limits) EXPECT_EQ(limit, std::make_pair(false, 0));
        EXPECT_EQ(audio->limits.size(), step.limits.size());
        // One resume for the one suspension, none when nothing changed.
        EXPECT_EQ(PluxProcessRoot::instance()->getPendingResumes() - resumesBefore,
                  step.limits.empty() ? 0 : 1);
        idle();
        EXPECT_EQ(suspendCount(), 0);
    }
}

// ---- editor windows ----

CmObject* performanceWindow = nullptr;
int32 windowsAsked = 0;

FObject* makeTestWindow(PLUXMixerDevice&, int32) {
    windowsAsked++;
    return performanceWindow;
}

TEST_F(MixerUpkeepTest, offersThePerformanceWindowButNoInstrumentWindowWithoutInstruments) {
    performanceWindow = new CmObject;
    const FObject* defaultInstrumentWindow =
        mixer->PMixerDevice::createView(PLUXMixerDevice::kInstrumentWindowId);
    PLUXMixerDevice::setEditorWindowMaker(&makeTestWindow);
    struct Case {
        int32 id;
        bool asked;
    };
    const Case cases[] = {{PLUXMixerDevice::kPerformanceWindowId, true},
                          {PLUXMixerDevice::kInstrumentWindowId, false},
                          {100, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        windowsAsked = 0;
        FObject* window = mixer->createView(c.id);
        EXPECT_EQ(windowsAsked, c.asked ? 1 : 0);
        if (c.asked) {
            EXPECT_EQ(window, performanceWindow);
        }
        if (c.id == PLUXMixerDevice::kInstrumentWindowId) {
            EXPECT_EQ(window, defaultInstrumentWindow);
        }
    }
    // Without a maker the device node's default answers.
    PLUXMixerDevice::setEditorWindowMaker(nullptr);
    EXPECT_NE(mixer->createView(PLUXMixerDevice::kPerformanceWindowId), performanceWindow);
    performanceWindow->release();
    performanceWindow = nullptr;
}

// ---- default output controller ----

// The controller hands out one proxy per name, bound to output channel 0's value, and points it
// at the new first output channel when the mixer announces 108 or 9999; other senders and other
// messages change nothing, and after the mixer's 3 it no longer follows.
TEST_F(MixerUpkeepTest, theDefaultOutputControllerFollowsOutputChannelZero) {
    UpkeepChannel* first = add(PLUXChannel::kKindOutput, "Out", 20000);
    UpkeepChannel* second = add(PLUXChannel::kKindOutput, "Out 2", 20001);
    // Two distinct values to tell the channels apart by.
    first->getMixerIndexValue()->setValue(5);
    second->getMixerIndexValue()->setValue(7);
    PDefaultOutputController* controller = PDefaultOutputController::instance();
    ASSERT_NE(controller, nullptr);
    EXPECT_EQ(PDefaultOutputController::instance(), controller);
    EXPECT_TRUE(controller->isTypeOf("FController"));
    EXPECT_TRUE(controller->isTypeOf("CmObject"));
    EXPECT_TRUE(controller->isTypeOf("FObject"));
    EXPECT_FALSE(controller->isTypeOf("FController", false));

    UValue* proxy = controller->findValue("mixerIndex");
    ASSERT_NE(proxy, nullptr);
    EXPECT_EQ(controller->findValue("mixerIndex"), proxy) << "one proxy per name";
    EXPECT_EQ(controller->countProxies(), 1);
    EXPECT_EQ(controller->findValue("noSuchValue"), nullptr);
    EXPECT_EQ(controller->countProxies(), 1);
    EXPECT_EQ(proxy->getValue(), first->getMixerIndexValue()->getValue());
    ASSERT_NE(first->getMixerIndexValue()->getValue(), second->getMixerIndexValue()->getValue());

    // The first output channel goes; the proxy follows once the mixer announces the new default.
    mixer->removeChannel(first);
    ASSERT_EQ(mixer->getOutputChannel(0), second);
    CmObject stranger;
    controller->notify(&stranger, PDefaultOutputController::kDefaultOutputChanged);
    mixer->notifyChanged(1);
    second->getMixerIndexValue()->setValue(second->getMixerIndexValue()->getValue());
    EXPECT_NE(proxy->getValue(), second->getMixerIndexValue()->getValue()) << "relinked too early";
    mixer->notifyChanged(PDefaultOutputController::kDefaultOutputChanged);
    EXPECT_EQ(proxy->getValue(), second->getMixerIndexValue()->getValue());

    // After the mixer's 3 the controller no longer listens.
    UpkeepChannel* third = add(PLUXChannel::kKindOutput, "Out 3", 20002);
    mixer->notifyChanged(3);
    mixer->removeChannel(second);
    ASSERT_EQ(mixer->getOutputChannel(0), third);
    mixer->notifyChanged(PDefaultOutputController::kOutputBusAdded);
    EXPECT_NE(proxy->getValue(), third->getMixerIndexValue()->getValue());
    PDefaultOutputController::releaseInstance();
}

// A template's custom views are asked of output channel 0 as well; without an output channel
// there is none, and a view handed in comes back unchanged.
TEST_F(MixerUpkeepTest, theDefaultOutputControllerAsksOutputChannelZeroForViews) {
    PDefaultOutputController* controller = PDefaultOutputController::instance();
    ASSERT_NE(controller, nullptr);
    auto* strip = new UView(URect(FRect(0, 0, 10, 10)), u"Strip");
    auto* built = new UView(URect(FRect(0, 0, 10, 10)), u"Built");
    UpkeepChannel* output = nullptr;
    struct Case {
        const char* what;
        bool withOutput;
        const char8* name;
        UView* view;
    };
    const Case cases[] = {{"no output channel", false, "strip", nullptr},
                          {"the channel's view", true, "strip", strip},
                          {"a name the channel has no view for", true, "other", nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.withOutput && !output) {
            output = add(PLUXChannel::kKindOutput, "Out", 20000);
            output->stripView = strip;
        }
        EXPECT_EQ(controller->createView(c.name, nullptr), c.view);
        EXPECT_EQ(controller->onViewCreated(built, nullptr), built);
        controller->onViewBuilt(built, nullptr);
    }
    PDefaultOutputController::releaseInstance();
    strip->release();
    built->release();
}

} // namespace
