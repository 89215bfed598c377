// The mixer device's least form: what it does to the driver and the engine when it is made, the
// overload flag and countdown the audio thread and the driver set, the idle pass that restarts
// the engine, turns a lost clock sync into the overload display and counts it down, the warning
// posted while recording, the overload alert, and the per-block step.
#include "components/halyx/core/notification.h"
#include "sequencer/audio/graph/scheduling/pluxprocesstimer.h"
#include "sequencer/audio/graph/tree/ienginesides.h"
#include "sequencer/base/objects/alerthook.h"
#include "sequencer/model/time/transport/tgtransport.h"
#include "sequencer/ui/ualertcontroller.h"
#include "sequencer/ui/values/uintvalue.h"
#include "tests/mixer/halyx/fakehalyxcomponent.h"
#include "tests/mixer/halyx/halyxtesting.h"

using namespace halyxtest;

namespace {

class MixerDeviceTest : public DeviceLayerTest {
protected:
    void SetUp() override {
        DeviceLayerTest::SetUp();
        FakeDriver a = FakeDriver::named("FakeA", u"Fake A");
        a.rate = 96000.0;
        makeFakeManager({a});
    }
    void send(const char8* id) {
        FMessage message(id);
        EXPECT_EQ(mixer->handleMessage(&message), 1) << id;
    }
    // Idle passes until the overload countdown is at most value; false when it never gets there.
    bool idleDownTo(int32 value) {
        for (int32 pass = 0; pass < 1000; pass++) {
            if (mixer->getOverloadCountdown() <= value) return true;
            idle();
        }
        return false;
    }
};

class CountingClock : public IScrubClockProvider {
public:
    void tick(int32 samples, double sampleRate) override {
        ticks++;
        total += samples;
        rate = sampleRate;
    }
    int32 ticks = 0;
    int64 total = 0;
    double rate = 0.0;
};

class FirstStart : public MixerDeviceTest, public testing::WithParamInterface<bool> {};

// Whether or not the audio device answers the driver's messages with a set-up of its own, the
// mixer's first start takes block size and rate from the driver it just opened.
TEST_P(FirstStart, handsTheEngineToTheManagerAndTakesTheDriversBlock) {
    target.reacts = GetParam();
    mixer = new PLUXMixerDevice;
    PluxProcessRoot* root = PluxProcessRoot::instance();
    EXPECT_EQ(PLUXMixerDevice::instance(), mixer);
    EXPECT_EQ(fake->client, static_cast<IProcessCallback*>(root));
    EXPECT_STREQ(manager->getCurrentDevice()->getName(), "FakeA");
    EXPECT_STREQ(mixer->getName(), "PLUX Mixer");
    EXPECT_TRUE(mixer->isTypeOf("PLUXMixerDevice"));
    EXPECT_TRUE(mixer->isTypeOf("PMixerDevice"));
    EXPECT_FALSE(mixer->isTypeOf("PMixerDevice", false));
    EXPECT_TRUE(mixer->isTypeOf("PDevice"));
    // The first start's set-up took block size and rate from the opened driver.
    idle();
    EXPECT_EQ(root->getBlockSize(), 128);
    EXPECT_EQ(root->getSampleRate(), 96000.0);
    EXPECT_EQ(root->getSuspendCount(), 0) << "the idle pass carries out the scheduled resumes";
}

INSTANTIATE_TEST_SUITE_P(Target, FirstStart, testing::Values(true, false),
                         [](const testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "reactingTarget" : "silentTarget");
                         });

TEST_F(MixerDeviceTest, setsTheRestartBitByOrAndTheCountdownOnAStall) {
    mixer = new PLUXMixerDevice;
    idle();
    // A pin change set bit 2 already: an addition of 4 would carry into bit 3.
    engineMixerSide()->notifyPinsChanged();
    const uint32 before = mixer->getPendingWork();
    EXPECT_EQ(before & PLUXMixerDevice::kRestartPending, PLUXMixerDevice::kRestartPending);
    engineMixerSide()->signalProcessingStall();
    EXPECT_EQ(mixer->getPendingWork(), before);
    EXPECT_EQ(mixer->getPendingWork() & 8u, 0u);
    EXPECT_EQ(mixer->getOverloadCountdown(), 20);
}

TEST_F(MixerDeviceTest, restartsTheEngineInTheNextIdlePass) {
    mixer = new PLUXMixerDevice;
    idle();
    PluxProcessRoot* root = PluxProcessRoot::instance();
    fake->log.clear();
    mixer->signalProcessingStall();
    idle();
    EXPECT_EQ(mixer->getPendingWork() & PLUXMixerDevice::kRestartPending, 0u);
    // The restart refreshed the component and scheduled its resume, which the next pass runs.
    EXPECT_TRUE(fake->logged("refresh"));
    EXPECT_EQ(root->getSuspendCount(), 1);
    idle();
    EXPECT_EQ(root->getSuspendCount(), 0);
}

TEST_F(MixerDeviceTest, skipsARestartWhileBusyUnlessForced) {
    mixer = new PLUXMixerDevice;
    idle();
    PluxProcessRoot* root = PluxProcessRoot::instance();
    mixer->setBusy(true);
    mixer->signalProcessingStall();
    idle();
    EXPECT_NE(mixer->getPendingWork() & PLUXMixerDevice::kRestartPending, 0u)
        << "the bit waits for the end of busy";
    EXPECT_EQ(root->getSuspendCount(), 0);
    mixer->restartEngine(true);
    EXPECT_EQ(mixer->getPendingWork() & PLUXMixerDevice::kRestartPending, 0u);
    mixer->setBusy(false);
    idle();
    EXPECT_EQ(root->getSuspendCount(), 0);
}

// A node under the root that notes the graph-wide broadcasts it hears and whether the engine was
// suspended meanwhile.
class BroadcastProbe : public PluxProcessNode {
public:
    void refresh() override {
        note("refresh");
        PluxProcessNode::refresh();
    }
    void reset() override {
        note("reset");
        PluxProcessNode::reset();
    }
    void note(const char* what) {
        heard.push_back(what);
        PluxProcessRoot* root = PluxProcessRoot::instance();
        if (!root || root->getSuspendCount() == 0) heardRunning = true;
    }
    std::vector<std::string> heard;
    bool heardRunning = false;
};

// The restart refreshes the component, then runs the root's set-up refresh and its reset, in that
// order, with the engine suspended; busy skips it unless forced.
TEST_F(MixerDeviceTest, restartRunsTheTwoGraphBroadcastsInOrder) {
    struct Case {
        const char* name;
        bool busy;
        bool force;
        bool restarts;
    };
    const Case cases[] = {
        {"idle", false, false, true}, {"busy", true, false, false}, {"busyForced", true, true, true}};
    mixer = new PLUXMixerDevice;
    idle();
    PluxProcessRoot* root = PluxProcessRoot::instance();
    auto* probe = new BroadcastProbe;
    root->suspend();
    root->addChild(probe);
    root->scheduleResume();
    idle();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        probe->heard.clear();
        fake->log.clear();
        mixer->setBusy(c.busy);
        mixer->restartEngine(c.force);
        mixer->setBusy(false);
        const std::vector<std::string> expected =
            c.restarts ? std::vector<std::string>{"refresh", "reset"} : std::vector<std::string>{};
        EXPECT_EQ(probe->heard, expected);
        EXPECT_EQ(fake->logged("refresh"), c.restarts);
        EXPECT_FALSE(probe->heardRunning);
        idle();
        EXPECT_EQ(root->getSuspendCount(), 0);
    }
    root->suspend();
    root->removeChild(probe);
    root->scheduleResume();
    probe->release();
}

TEST_F(MixerDeviceTest, lightsTheOverloadDisplayForADriverReport) {
    struct Case {
        const char8* message;
        int32 before;
        int32 after;
    };
    // A report while the display still runs for 10 or more passes does not restart it.
    const Case cases[] = {{halyx::kOverloadDetectedMessage, 0, 20},
                          {halyx::kResyncRequestedMessage, 0, 20},
                          {halyx::kOverloadDetectedMessage, 9, 20},
                          {halyx::kOverloadDetectedMessage, 10, 10},
                          {halyx::kResyncRequestedMessage, 15, 15}};
    mixer = new PLUXMixerDevice;
    for (const Case& c : cases) {
        ASSERT_TRUE(idleDownTo(0));
        if (c.before > 0) {
            send(halyx::kOverloadDetectedMessage);
            ASSERT_TRUE(idleDownTo(c.before));
        }
        ASSERT_EQ(mixer->getOverloadCountdown(), c.before) << c.message;
        send(c.message);
        EXPECT_EQ(mixer->getOverloadCountdown(), c.after) << c.message << " from " << c.before;
    }
}

TEST_F(MixerDeviceTest, countsTheOverloadDisplayDown) {
    mixer = new PLUXMixerDevice;
    send(halyx::kOverloadDetectedMessage);
    for (int32 left = 19; left >= 0; left--) {
        idle();
        EXPECT_EQ(mixer->getOverloadCountdown(), left);
        EXPECT_EQ(mixer->getCpuOverloadValue()->getValue(), left != 0 ? 1 : 0) << left;
    }
    idle();
    EXPECT_EQ(mixer->getOverloadCountdown(), 0);
    EXPECT_EQ(mixer->getCpuOverloadValue()->getValue(), 0);
    // Not recording: no warning was posted.
    EXPECT_FALSE(FMessenger::instance()->isMessagePending(mixer, "CPU Overload"));
}

// The process clock locks on its first block and loses the lock when the driver position jumps.
void loseClockSync() {
    PluxProcessTimer* timer = PluxProcessTimer::getProcessTimer();
    ASSERT_NE(timer, nullptr);
    constexpr int64 kSecond = 1000000000;
    timer->setStartTime(0.0, 0.0);
    timer->advance(kSecond, 0, 64);
    ASSERT_TRUE(timer->isLocked());
    timer->advance(kSecond + 1, 6400, 64);
    ASSERT_TRUE(timer->isSyncLost());
    timer->resetTo(0);
}

// A lost clock sync lights the display for 100 passes, unless it still runs for 10 or more; the
// report is cleared either way.
TEST_F(MixerDeviceTest, lightsTheOverloadDisplayWhenTheClockLostItsSync) {
    struct Case {
        int32 before;
        bool lost;
        int32 after; // after the pass, which also counts down once
    };
    const Case cases[] = {{0, true, 99}, {0, false, 0}, {9, true, 99}, {10, true, 9}, {20, true, 19}};
    mixer = new PLUXMixerDevice;
    PluxProcessTimer* timer = PluxProcessTimer::getProcessTimer();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.before << (c.lost ? " lost" : ""));
        ASSERT_TRUE(idleDownTo(0));
        if (c.before > 0) {
            send(halyx::kOverloadDetectedMessage);
            ASSERT_TRUE(idleDownTo(c.before));
        }
        ASSERT_EQ(mixer->getOverloadCountdown(), c.before);
        if (c.lost) loseClockSync();
        idle();
        EXPECT_EQ(mixer->getOverloadCountdown(), c.after);
        EXPECT_EQ(mixer->getCpuOverloadValue()->getValue(), c.after != 0 ? 1 : 0);
        EXPECT_FALSE(timer->isSyncLost());
    }
}

// 15 passes before the display goes out, "CPU Overload" is posted once to the mixer itself, only
// while the transport records and the warnings are on; delivered, it shows the alert.
TEST_F(MixerDeviceTest, postsTheOverloadWarningWhileRecording) {
    struct Case {
        const char* name;
        bool recording;
        bool warnings;
        bool posted;
    };
    const Case cases[] = {{"recording", true, true, true},
                          {"notRecording", false, true, false},
                          {"warningsOff", true, false, false}};
    mixer = new PLUXMixerDevice;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto transport = std::make_unique<TGTransport>();
        if (c.recording) {
            ASSERT_TRUE(transport->recordOn(0.0));
        }
        ASSERT_EQ(transport->isRecording(), c.recording);
        mixer->setOverloadWarnings(c.warnings);
        const int32 alertsBefore = UAlertController::countAlerts();
        mixer->signalProcessingStall();
        int32 posts = 0;
        for (int32 pass = 0; pass < 1000 && mixer->getOverloadCountdown() > 0; pass++) {
            idle();
            if (FMessenger::instance()->isMessagePending(mixer, "CPU Overload")) {
                posts++;
                EXPECT_EQ(mixer->getOverloadCountdown(), 15);
                dispatchPostedMessages();
            }
        }
        EXPECT_EQ(mixer->getOverloadCountdown(), 0);
        EXPECT_EQ(posts, c.posted ? 1 : 0);
        EXPECT_EQ(UAlertController::countAlerts(), alertsBefore + (c.posted ? 1 : 0));
        if (c.recording) transport->recordOff(0.0);
    }
    // The preference is off unless the user turns it on.
    mixer->setOverloadWarnings(false);
}

// An alert that, while it shows, gets "CPU Overload" again, as further idle passes of its modal
// loop would deliver it.
PLUXMixerDevice* alertedMixer = nullptr;
int32 alertsShown = 0;

int32 reenteringAlert(const char16* text, int32 kind, const char16* button1, const char16* button2,
                      const char16* button3) {
    alertsShown++;
    if (alertsShown == 1) {
        FMessage again("CPU Overload");
        alertedMixer->handleMessage(&again);
    }
    return UAlertController::alert(text, kind, button1, button2, button3);
}

TEST_F(MixerDeviceTest, showsOneOverloadAlertAtATime) {
    mixer = new PLUXMixerDevice;
    const int32 before = UAlertController::countAlerts();
    alertedMixer = mixer;
    alertsShown = 0;
    const AlertHook saved = setAlertHook(&reenteringAlert);
    send("CPU Overload");
    setAlertHook(saved);
    EXPECT_EQ(alertsShown, 1) << "a second alert opened over the first";
    EXPECT_EQ(UAlertController::countAlerts(), before + 1);
    EXPECT_EQ(UAlertController::getLastText().compare(ConstString("CPU Overload/Audio drop out detected."),
                                                      ConstString::kCaseSensitive),
              0);
    // The gate opens again once the alert is closed.
    send("CPU Overload");
    EXPECT_EQ(UAlertController::countAlerts(), before + 2);
}

TEST_F(MixerDeviceTest, forwardsTheBlockStepToTheScrubClock) {
    mixer = new PLUXMixerDevice;
    CountingClock clock;
    engineMixerSide()->onProcessBlock(64, 96000.0);
    mixer->setScrubClockProvider(&clock);
    engineMixerSide()->onProcessBlock(64, 96000.0);
    engineMixerSide()->onProcessBlock(0, 96000.0);
    engineMixerSide()->onProcessBlock(128, 48000.0);
    EXPECT_EQ(clock.ticks, 2);
    EXPECT_EQ(clock.total, 192);
    EXPECT_EQ(clock.rate, 48000.0);
    mixer->setScrubClockProvider(nullptr);
    engineMixerSide()->onProcessBlock(64, 96000.0);
    EXPECT_EQ(clock.ticks, 2);
}

TEST_F(MixerDeviceTest, withdrawsItsMixerSideWhenItGoes) {
    mixer = new PLUXMixerDevice;
    mixer->release();
    mixer = nullptr;
    EXPECT_EQ(PLUXMixerDevice::instance(), nullptr);
    // The default side does nothing.
    engineMixerSide()->signalProcessingStall();
    engineMixerSide()->onProcessBlock(64, 96000.0);
}

TEST_F(MixerDeviceTest, isListedInTheStudioWithItsFlags) {
    ASSERT_TRUE(PLUXMixerDevice::startUp());
    PLUXMixerDevice* listed = PLUXMixerDevice::instance();
    ASSERT_NE(listed, nullptr);
    EXPECT_EQ(studio->findDevice("PLUX Mixer"), listed);
    EXPECT_EQ(listed->getNodeFlags() & PLUXMixerDevice::kStudioFlags, PLUXMixerDevice::kStudioFlags);
}

} // namespace
