// A take on the real device layer (the Halyx manager over the dummy device): a driver that
// restarts itself (a rate change behind the program) does not call back for a moment, yet it is
// not lost, so a write in that moment leaves the take recording; only a driver that is neither
// running nor restarting (unplugged) ends the take with the driver message.
#include "components/halyx/core/processclient.h"
#include "components/halyx/dummy/dummydriver.h"
#include "components/halyx/manager/halyxmanager.h"
#include "halyx/ihalyx.h"
#include "sequencer/audio/record/pluxrecorder.h"
#include "sequencer/mixer/halyx/phalyxmanager.h"
#include "tests/mixer/engine/channels/audiochanneltesting.h"
#include "tests/support/text.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>

#include <unistd.h>

namespace {

// The dummy's block client in the engine's place. While the test holds it, the block it is in
// does not end, so a restart begun meanwhile waits in its stop (the stop is synchronous) until
// the test lets go: the test sees the driver in the middle of its restart.
class HeldClient final : public halyx::ProcessClient {
public:
    int32 onAudioBlock(int64, int64) override {
        blocks.fetch_add(1, std::memory_order_release);
        while (hold.load(std::memory_order_acquire)) {
            holding.store(true, std::memory_order_release);
            std::this_thread::yield();
        }
        holding.store(false, std::memory_order_release);
        return 0;
    }

    std::atomic<bool> hold{false};
    std::atomic<bool> holding{false};
    std::atomic<int64> blocks{0};
};

// Polls until done answers true; false after a generous time.
bool waitUntil(const std::function<bool()>& done) {
    for (int32 waited = 0; waited < 20000; waited += 2) {
        if (done()) return true;
        usleep(2000);
    }
    return done();
}

enum class Interruption { kRateChangeBehindTheProgram, kUnplug };

struct InterruptionCase {
    const char* name;
    Interruption what;
    // What the ring holds once the driver ran again (or went), from frame 0: the file's length.
    int32 framesAfter;
    // The take's error afterwards; null: none, the take records on.
    const char16* error;

    friend void PrintTo(const InterruptionCase& c, std::ostream* out) { *out << c.name; }
};

class DriverRestartRecording : public AudioChannelRecordingTest,
                               public testing::WithParamInterface<InterruptionCase> {
protected:
    void SetUp() override {
        AudioChannelRecordingTest::SetUp();
        if (HasFatalFailure()) return;
        component = new halyx::HalyxManager;
        component->addRef(); // one for the test, one the device layer takes over
        manager = new PHalyxManager(static_cast<IHalyxManager*>(component));
        // The device layer's manager answers the engine's questions about the driver.
        ASSERT_EQ(PHalyxManager::instance(), manager);
        std::string error;
        ASSERT_TRUE(dummy()->control().configure("in=1,out=1,block=64,speed=1", error)) << error;
        String text;
        ASSERT_NE(component->openDevice("Halyx Dummy", &text), nullptr) << utf8(text);
        dummy()->setProcessClient(&client);
        ASSERT_EQ(component->start(), 0);
        ASSERT_TRUE(waitUntil([&] { return client.blocks.load() > 0; }));
        ASSERT_TRUE(engineDeviceSide()->isDriverRunning());
    }
    void TearDown() override {
        client.hold.store(false, std::memory_order_release);
        if (restart.joinable()) restart.join();
        if (manager) manager->release();
        manager = nullptr;
        if (component) component->release();
        component = nullptr;
        AudioChannelRecordingTest::TearDown();
    }

    halyx::dummy::DummyDriver* dummy() const { return component->getDummyDriver(); }

    halyx::HalyxManager* component = nullptr;
    PHalyxManager* manager = nullptr;
    HeldClient client;
    std::thread restart;
};

const InterruptionCase kInterruptions[] = {
    {"rateChangeBehindTheProgram", Interruption::kRateChangeBehindTheProgram, 2000, nullptr},
    {"unplug", Interruption::kUnplug, 1000, PLUXRecorder::kDriverNotRunningText},
};

TEST_P(DriverRestartRecording, endsTheTakeOnlyForADriverThatIsNeitherRunningNorRestarting) {
    const InterruptionCase& c = GetParam();
    while (root->isSuspended()) root->resume();
    ring->count = 1000;
    start(0.0);
    writeAll();
    ASSERT_EQ(channel->getAudioFlags() & PLUXAudioChannel::kRecordError, 0u);

    if (c.what == Interruption::kRateChangeBehindTheProgram) {
        // The hardware changes its rate while a block runs: the driver stops, and its restart
        // waits for that block.
        client.hold.store(true, std::memory_order_release);
        ASSERT_TRUE(waitUntil([&] { return client.holding.load(); }));
        restart = std::thread([this] { dummy()->control().setRateBehindProgram(48000.0); });
        ASSERT_TRUE(waitUntil([&] { return dummy()->isResetting(); }));
        EXPECT_FALSE(engineDeviceSide()->isDriverRunning());
        EXPECT_TRUE(engineDeviceSide()->isDriverRunningOrResetting());
        // The writer comes by while the driver restarts and finds nothing new.
        EXPECT_FALSE(channel->writeRecordedAudio());
        client.hold.store(false, std::memory_order_release);
        restart.join();
        ASSERT_TRUE(waitUntil([&] { return engineDeviceSide()->isDriverRunning(); }));
        EXPECT_FALSE(dummy()->isResetting());
    } else {
        dummy()->control().unplug();
        ASSERT_TRUE(waitUntil([&] { return dummy()->isLost(); }));
        EXPECT_FALSE(engineDeviceSide()->isDriverRunning());
        EXPECT_FALSE(engineDeviceSide()->isDriverRunningOrResetting());
        EXPECT_FALSE(channel->writeRecordedAudio());
    }

    ring->count = c.framesAfter;
    writeAll();
    if (c.error) {
        EXPECT_NE(channel->getAudioFlags() & PLUXAudioChannel::kRecordError, 0u);
        EXPECT_EQ(channel->getLastRecordError(), String(c.error));
    } else {
        EXPECT_EQ(channel->getAudioFlags() & PLUXAudioChannel::kRecordError, 0u)
            << utf8(channel->getLastRecordError());
        EXPECT_TRUE(channel->isRecording());
    }
    const double end = c.framesAfter / kRate;
    const std::string path = filePath();
    channel->requestStop(end);
    channel->stopRecording(end);
    root->suspend();
    ASSERT_EQ(collector.finished.size(), 1u);
    EXPECT_DOUBLE_EQ(collector.finished[0].end, end);
    EXPECT_EQ(readFloatTake(path).size(), static_cast<size_t>(c.framesAfter));
}

INSTANTIATE_TEST_SUITE_P(Interruptions, DriverRestartRecording, testing::ValuesIn(kInterruptions),
                         [](const testing::TestParamInfo<InterruptionCase>& info) {
                             return info.param.name;
                         });

} // namespace
