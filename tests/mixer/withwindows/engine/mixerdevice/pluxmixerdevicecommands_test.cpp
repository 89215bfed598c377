// The mixer device's commands and messages and its idle pass: what each command answers and does,
// the load and overload displays, the meter hold, and a deferred reset.
#include "components/halyx/core/notification.h"
#include "sequencer/audio/graph/scheduling/pluxprocesstimer.h"
#include "sequencer/audio/graph/tree/pluxprocessroot.h"
#include "sequencer/audio/streams/aspeakerarrangement.h"
#include "sequencer/mixer/engine/mixerdevice/pluxmixerdevice.h"
#include "sequencer/ui/values/uintvalue.h"
#include "sequencer/ui/window/controller/ucontroller.h"
#include "tests/mixer/engine/mixerupkeeptesting.h"

#include <cmath>
#include <limits>

using namespace halyxtest;
using namespace upkeeptest;

namespace {

class MixerCommandsTest : public MixerUpkeepTest {};

// The "Mixer" commands, each as "CanInterpret" and "Interpret" answers them and what it changes.
struct CommandCase {
    const char8* category;
    const char8* name;
    int32 canInterpret;
    int32 interpret;
    // The value that changes (null: none) and what it reads before and after.
    UValue* (*value)(PLUXMixerDevice& mixer);
    int32 before;
    int32 after;
};

UValue* meterPosition(PLUXMixerDevice& mixer) {
    return mixer.getMeterPositionValue();
}
UValue* meterHold(PLUXMixerDevice& mixer) {
    return mixer.getMeterHoldValue();
}
UValue* meterHoldMode(PLUXMixerDevice& mixer) {
    return mixer.getMeterHoldModeValue();
}
UValue* meterFast(PLUXMixerDevice& mixer) {
    return mixer.getMeterFastValue();
}
UValue* constrained(PLUXMixerDevice& mixer) {
    return mixer.getDelayCompConstrainedValue();
}

TEST_F(MixerCommandsTest, answersAndCarriesOutItsCommands) {
    const CommandCase cases[] = {
        {"Mixer", "Meters: Input", 1, 1, &meterPosition, 1, 0},
        {"Mixer", "Meters: Pre Fader", 1, 1, &meterPosition, 1, 3},
        {"Mixer", "Meters: Post Fader", 1, 1, &meterPosition, 1, 2},
        {"Mixer", "Meters: Post Panner", 1, 1, &meterPosition, 0, 1},
        {"Mixer", "Meters: Hold Peaks", 1, 1, &meterHold, 0, 1},
        {"Mixer", "Meters: Hold Peaks", 1, 1, &meterHold, 1, 0},
        {"Mixer", "Meters: Hold Forever", 1, 1, &meterHoldMode, 0, 1},
        {"Mixer", "Meters: Fast Release", 1, 1, &meterFast, 0, 1},
        {"Mixer", "Settings: Next Settings", 1, 1, &meterPosition, 1, 1},
        {"Mixer", "Settings: Close All", 1, 1, &meterPosition, 1, 1},
        {"Mixer", "Meters: Reset", 1, 1, nullptr, 0, 0},
        {"Mixer", "Windows: Close All Plug-Ins", 1, 1, nullptr, 0, 0},
        // Without a default output channel the bypass commands change nothing.
        {"Mixer", "Bypass: Inserts on Main Mix", 1, 1, nullptr, 0, 0},
        {"Mixer", "Bypass: EQs on Main Mix", 1, 1, nullptr, 0, 0},
        // The settings file comes later: its commands are not offered.
        {"Mixer", "File: Save Selected Channels", 0, 0, nullptr, 0, 0},
        {"Mixer", "File: Load All Mixer Settings", 0, 0, nullptr, 0, 0},
        // Offered (category "Mixer"), but no track mixer takes it.
        {"Mixer", "No Such Command", 1, 0, nullptr, 0, 0},
        // The one "Audio" command is asked of the device itself, not of the mixer.
        {"Audio", PLUXMixerDevice::kConstrainCommand, 0, 1, &constrained, 0, 1},
        {"Audio", PLUXMixerDevice::kConstrainCommand, 0, 1, &constrained, 1, 0},
        {"Audio", "Other", 0, 0, nullptr, 0, 0},
        {"Transport", "Start", 0, 0, nullptr, 0, 0},
    };
    for (const CommandCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.category << "/" << c.name);
        UValue* value = c.value ? c.value(*mixer) : nullptr;
        if (value) value->setValue(c.before);
        EXPECT_EQ(command(false, c.category, c.name), c.canInterpret);
        if (value) {
            EXPECT_EQ(value->getValue(), c.before) << "asking changes nothing";
        }
        EXPECT_EQ(command(true, c.category, c.name), c.interpret);
        if (value) {
            EXPECT_EQ(value->getValue(), c.after);
        }
    }
    EXPECT_EQ(command(true, nullptr, nullptr), -1) << "Interpret without an action";
}

// "Constrain Delay Compensation" toggles the constraint and with it the channels' limit.
TEST_F(MixerCommandsTest, theConstrainCommandSwitchesTheLimit) {
    UpkeepChannel* output = add(PLUXChannel::kKindOutput, "Out", 20000);
    mixer->setDelayCompensationThreshold(0.02);
    output->limits.clear();
    ASSERT_EQ(command(true, "Audio", PLUXMixerDevice::kConstrainCommand), 1);
    EXPECT_TRUE(mixer->isDelayCompensationLimitOn());
    EXPECT_EQ(output->limits, (std::vector<std::pair<bool, int32>>{{true, 960}}));
    output->limits.clear();
    ASSERT_EQ(command(true, "Audio", PLUXMixerDevice::kConstrainCommand), 1);
    EXPECT_FALSE(mixer->isDelayCompensationLimitOn());
    EXPECT_EQ(output->limits, (std::vector<std::pair<bool, int32>>{{false, 960}}));
    idle();
    EXPECT_EQ(suspendCount(), 0);
}

TEST_F(MixerCommandsTest, theMeterCommandsReachEveryChannel) {
    UpkeepChannel* input = add(PLUXChannel::kKindInput, "In", 10000);
    UpkeepChannel* output = add(PLUXChannel::kKindOutput, "Out", 20000);
    ASSERT_EQ(command(true, "Mixer", "Meters: Reset"), 1);
    for (UpkeepChannel* channel : {input, output})
        EXPECT_EQ(channel->meterResets, (std::vector<std::pair<bool, bool>>{{true, true}}));
}

// The messages of the driver, the plug-in host and the channel views.
TEST_F(MixerCommandsTest, handlesItsMessages) {
    PLUXChannel* first = add(PLUXChannel::kKindAudio, "Audio 1", 1);
    PLUXChannel* second = add(PLUXChannel::kKindAudio, "Audio 2", 2);
    {
        FMessage message("Change Selection Channel");
        message.setObject("PLUXChannel", second, 0);
        EXPECT_EQ(mixer->handleMessage(&message), 1);
        EXPECT_TRUE(second->isSelected());
        EXPECT_FALSE(first->isSelected());
    }
    struct Case {
        int64 instances;
        int32 pendingResumes;
    };
    // A change of prefetchable plug-ins restarts processing once; none changed, nothing.
    const Case cases[] = {{1, 1}, {0, 0}, {-3, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.instances);
        idle();
        ASSERT_EQ(suspendCount(), 0);
        FMessage message("UserPluginPrefetchableChange");
        message.setInt("countPluginInstances", c.instances);
        EXPECT_EQ(mixer->handleMessage(&message), 1);
        EXPECT_EQ(suspendCount(), c.pendingResumes);
        EXPECT_EQ(PluxProcessRoot::instance()->getPendingResumes(), c.pendingResumes);
        idle();
        EXPECT_EQ(suspendCount(), 0);
    }
}

// ---- the idle pass ----

double loadForTest = 0.0;
double readTestLoad() {
    return loadForTest;
}

TEST_F(MixerCommandsTest, showsTheCpuLoad) {
    struct Case {
        double load;
        int32 shown;
    };
    const Case cases[] = {{0.0, 0},
                          {0.5, 16383},
                          {1.0, 32767},
                          {1.05, 32767},
                          {3.0, 32767},
                          {-0.5, 0},
                          {std::numeric_limits<double>::quiet_NaN(), 0}};
    PLUXMixerDevice::setCpuLoadReader(&readTestLoad);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.load);
        loadForTest = c.load;
        idle();
        EXPECT_EQ(mixer->getCpuLoadMeterValue()->getValue(), c.shown);
    }
}

// The disk load shown falls by a quarter each pass while the device's load stays below 0.1 (it
// reads 0 until recording lands); the disk overload shows its minimum.
TEST_F(MixerCommandsTest, letsTheShownDiskLoadFall) {
    UIntValue* shown = mixer->getDiskLoadMeterValue();
    shown->setValue(shown->getMax());
    mixer->getDiskOverloadValue()->setValue(1);
    const int32 passes[] = {24575, 18431, 13823};
    for (const int32 expected : passes) {
        idle();
        EXPECT_EQ(shown->getValue(), expected);
        EXPECT_EQ(mixer->getDiskOverloadValue()->getValue(), mixer->getDiskOverloadValue()->getMin());
    }
}

// A processing-timer report lights the display for 100 passes, a driver message for 20; a report
// while the countdown still stands at 10 or more does not restart it.
TEST_F(MixerCommandsTest, countsTheOverloadDisplayDownFromItsReport) {
    PluxProcessTimer* timer = PluxProcessTimer::getProcessTimer();
    ASSERT_NE(timer, nullptr);
    auto loseSync = [&] {
        constexpr int64 kSecond = 1000000000;
        timer->setStartTime(0.0, 0.0);
        timer->advance(kSecond, 0, 64);
        timer->advance(kSecond + 1, 6400, 64);
        ASSERT_TRUE(timer->isSyncLost());
        timer->resetTo(0);
    };
    loseSync();
    idle();
    EXPECT_EQ(mixer->getOverloadCountdown(), 99);
    for (int32 pass = 0; pass < 50; ++pass) idle();
    ASSERT_EQ(mixer->getOverloadCountdown(), 49);
    loseSync();
    idle();
    EXPECT_EQ(mixer->getOverloadCountdown(), 48) << "a report 50 passes later does not restart it";
    for (int32 pass = 0; pass < 48; ++pass) idle();
    ASSERT_EQ(mixer->getOverloadCountdown(), 0);
    FMessage driver(halyx::kOverloadDetectedMessage);
    EXPECT_EQ(mixer->handleMessage(&driver), 1);
    EXPECT_EQ(mixer->getOverloadCountdown(), 20);
}

// The reset asked for by the reset question runs in the next idle pass, which then ends: it
// answers 0 and shows no load that pass.
TEST_F(MixerCommandsTest, aDeferredResetEndsThePass) {
    bool audioGone = false;
    add(PLUXChannel::kKindAudio, "Audio 1", 1, &audioGone);
    UpkeepChannel* output = add(PLUXChannel::kKindOutput, "Out", 20000);
    PLUXMixerDevice::setCpuLoadReader(&readTestLoad);
    loadForTest = 1.05;
    mixer->requestDeferredReset();
    EXPECT_EQ(idle(), 0);
    EXPECT_FALSE(mixer->isDeferredResetPending());
    EXPECT_TRUE(audioGone);
    EXPECT_EQ(output->resets, 1);
    EXPECT_EQ(mixer->getCpuLoadMeterValue()->getValue(), 0) << "the load displays were skipped";
    idle();
    EXPECT_EQ(mixer->getCpuLoadMeterValue()->getValue(), 32767);
    EXPECT_EQ(suspendCount(), 0);
}

uint32 testTick = 0;
uint32 readTestTick() {
    return testTick;
}
void noSleep(int32) {}
const UController::Clock kTestClock = {&readTestTick, &noSleep};

// With "meterHold" on, the hold deadline advances by the hold time whenever it has come; the held
// peaks are released then only with "meterHoldMode" on. Every pass runs the channels' meter
// update with the hold state.
TEST_F(MixerCommandsTest, releasesHeldPeaksWhenTheHoldTimeHasCome) {
    UpkeepChannel* output = add(PLUXChannel::kKindOutput, "Out", 20000);
    const UController::Clock* previous = UController::setClock(&kTestClock);
    struct Step {
        uint32 tick;
        int32 hold;
        int32 holdMode;
        uint32 deadline;
        size_t resets;
    };
    const Step steps[] = {
        {1000, 0, 0, 0, 0},    // hold off: the deadline stays
        {1000, 1, 0, 4000, 0}, // hold on, mode off: the deadline advances, nothing is released
        {3999, 1, 1, 4000, 0}, // before the deadline
        {4000, 1, 1, 7000, 1}, // the deadline came: released
        {8000, 1, 1, 11000, 2},
    };
    testTick = 0;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.tick);
        testTick = step.tick;
        mixer->getMeterHoldValue()->setValue(step.hold);
        mixer->getMeterHoldModeValue()->setValue(step.holdMode);
        output->meterPasses.clear();
        idle();
        EXPECT_EQ(mixer->getHoldDeadline(), step.deadline);
        EXPECT_EQ(output->meterResets.size(), step.resets);
        EXPECT_EQ(output->meterPasses, std::vector<bool>{step.hold != 0});
    }
    for (const auto& reset : output->meterResets) EXPECT_EQ(reset, std::make_pair(false, false));
    // With the per-idle update off, no meter pass runs.
    mixer->setPerIdleUpdate(0);
    output->meterPasses.clear();
    idle();
    EXPECT_TRUE(output->meterPasses.empty());
    UController::setClock(previous);
}

// ---- on the dummy device ----

// The bypass commands toggle the default output channel's insert and EQ bypass (a channel of the
// edition's set-up, which has both).
TEST_F(MixerDeviceChannelsTest, theBypassCommandsToggleTheMainMix) {
    PLUXChannel::clearInstalledChannelSetups();
    ASSERT_NE(mixer->addOutputBus(String("Stereo Out"), ASpeakerArrangement::kStereo, false), nullptr);
    settle();
    PLUXChannel* output = mixer->getDefaultOutputChannel();
    ASSERT_NE(output, nullptr);
    struct Case {
        const char8* command;
        const char8* value;
    };
    const Case cases[] = {{"Bypass: Inserts on Main Mix", "inserts:bypass"},
                          {"Bypass: EQs on Main Mix", "eqs:bypass"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        UValue* bypass = output->getNamedValue(c.value);
        ASSERT_NE(bypass, nullptr);
        bypass->setValue(0);
        EXPECT_EQ(interpret("Mixer", c.command), 1);
        EXPECT_EQ(bypass->getValue(), 1);
        EXPECT_EQ(interpret("Mixer", c.command), 1);
        EXPECT_EQ(bypass->getValue(), 0);
    }
    settle();
}

} // namespace
