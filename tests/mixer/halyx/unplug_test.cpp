// An interface unplugged while the program runs: what each answer of the unplugged-device
// prompt does (over a stand-in component), and the whole way on the dummy device with the
// engine running: the ports keep their connections, read nothing meanwhile, and the same port
// objects are bound to the returning channels.
#include "components/halyx/core/notification.h"
#include "components/halyx/core/spscring.h"
#include "sequencer/audio/device/pluxdeck.h"
#include "tests/mixer/halyx/fakehalyxcomponent.h"
#include "tests/mixer/halyx/halyxtesting.h"

using namespace halyxtest;

namespace {

struct PromptCase {
    const char* name;
    std::vector<int32> answers;
    bool backBeforeAsking;   // the driver opens again before the prompt is shown
    bool arrivesWhileAsking; // the component reports the device back during the prompt
    int32 asked;
    const char* current; // the current device's driver afterwards, null: none
    bool reopened;       // the same device object with a handle again

    friend void PrintTo(const PromptCase& c, std::ostream* out) { *out << c.name; }
};

class UnpluggedPrompt : public DeviceLayerTest, public testing::WithParamInterface<PromptCase> {
protected:
    void TearDown() override {
        for (PPort* peer : peers) {
            peer->disconnectAll();
            peer->release();
        }
        DeviceLayerTest::TearDown();
    }

    std::vector<PPort*> peers;
};

TEST_P(UnpluggedPrompt, followsTheAnswer) {
    const PromptCase& c = GetParam();
    makeFakeManager({FakeDriver::named("FakeA", u"Fake A"), FakeDriver::named("FakeB", u"Fake B")});
    ASSERT_TRUE(manager->activate());
    PHalyxDevice* device = manager->getCurrentDevice();
    ASSERT_NE(device, nullptr);
    device->addRef();
    PPort* capture = device->getOutput(0);
    auto* peer = new PMultiInput(nullptr, "Pin");
    peers.push_back(peer);
    ASSERT_TRUE(capture->connect(peer));

    PluxProcessRoot* root = PluxProcessRoot::instance();
    root->applyPendingResumes();
    const int32 suspendedBefore = root->getSuspendCount();
    ScriptedPrompt prompt(c.answers);
    bool suspendedWhileAsking = true;
    prompt.onAsk = [&] {
        suspendedWhileAsking = suspendedWhileAsking && root->getSuspendCount() > suspendedBefore;
        if (c.backBeforeAsking || c.arrivesWhileAsking) fake->drivers[0].refusesOpen = false;
        if (c.arrivesWhileAsking) deliver(halyx::kRegisteredDeviceArrivedMessage);
    };
    PHalyxUnpluggedPrompt::install(&prompt);

    // The hardware goes: the component cannot open the driver until it is back.
    FakeDevice* gone = fake->current();
    fake->drivers[0].refusesOpen = true;
    gone->addRef();
    fake->closeDevice(gone);
    target.ids.clear();
    deliver(halyx::kDeviceWasRemovedMessage, static_cast<IHalyxDevice*>(gone));
    gone->release();

    EXPECT_EQ(prompt.asked, c.asked);
    EXPECT_TRUE(suspendedWhileAsking);
    EXPECT_TRUE(target.has(PluxDeck::kBlockSizeChangedMessage));
    if (c.current) {
        ASSERT_NE(manager->getCurrentDevice(), nullptr);
        EXPECT_STREQ(manager->getCurrentDevice()->getName(), c.current);
        // Whoever has the interface now has the connection.
        EXPECT_TRUE(manager->getCurrentDevice()->getOutput(0)->isConnectedTo(peer));
    } else {
        EXPECT_EQ(manager->getCurrentDevice(), nullptr);
        // Once the device is gone, its ports' IDs lead to the hidden alias ports.
        device->release();
        device = nullptr;
        PPort* alias = PPortRegistry::instance()->findPortByID(ConstString("I|FakeA|capture_1"));

        ASSERT_NE(alias, nullptr);
        EXPECT_FALSE(alias->isVisible());
        EXPECT_TRUE(alias->isConnectedTo(peer));
    }
    if (c.reopened) {
        EXPECT_EQ(manager->getCurrentDevice(), device);
        EXPECT_NE(device->getHandle(), nullptr);
        EXPECT_EQ(device->getOutput(0), capture);
        EXPECT_EQ(static_cast<PHalyxDevicePort*>(capture)->getChannel(), fake->current()->channel(0, 0));
    } else if (c.current && std::string(c.current) == "FakeA") {
        // Waiting: the same device, no handle, its ports without channels but connected.
        EXPECT_EQ(manager->getCurrentDevice(), device);
        EXPECT_EQ(device->getHandle(), nullptr);
        EXPECT_EQ(static_cast<PHalyxDevicePort*>(capture)->getChannel(), nullptr);
    }
    // Every change was bracketed by a suspension whose resume is scheduled.
    root->applyPendingResumes();
    EXPECT_EQ(root->getSuspendCount(), suspendedBefore);
    if (device) device->release();
}

INSTANTIATE_TEST_SUITE_P(
    Answers, UnpluggedPrompt,
    testing::Values(
        PromptCase{"cancel", {ScriptedPrompt::kCancel}, false, false, 1, "FakeA", false},
        PromptCase{"sameDriverBack", {0}, true, false, 1, "FakeA", true},
        PromptCase{"sameDriverStillGone", {0, 0, ScriptedPrompt::kCancel}, false, false, 3, "FakeA", false},
        PromptCase{"anotherDriver", {1}, false, false, 1, "FakeB", false},
        PromptCase{"noDriver", {PHalyxUnpluggedPrompt::kNoDriver}, false, false, 1, nullptr, false},
        PromptCase{"deviceBackDuringThePrompt", {ScriptedPrompt::kCancel}, false, true, 1, "FakeA", true}),
    [](const testing::TestParamInfo<PromptCase>& info) { return std::string(info.param.name); });

constexpr int32 kUnplugBlock = 64;

// The dummy device running the engine: a unit writes playback_1 and another reads capture_1,
// each through the buffer its port hands out in the connect pass.
class DummyEngineTest : public DeviceLayerTest {
protected:
    void SetUp() override {
        DeviceLayerTest::SetUp();
        storeDriverName("Halyx Dummy");
        makeRealManager("in=2,out=2,rate=48000,block=64,speed=1,signal=identity");
        // Whatever the audio device does with the messages, no block may reach a released buffer.
        target.reacts = false;
        ASSERT_TRUE(manager->activate());
        device = manager->getCurrentDevice();
        ASSERT_NE(device, nullptr);
        ASSERT_STREQ(device->getName(), "Halyx Dummy");
        mixer = new PLUXMixerDevice;
        playback = device->getInput(0);
        capture = device->getOutput(0);
        playbackPin = new PMultiOutput(nullptr, "Out Pin");
        capturePin = new PMultiInput(nullptr, "In Pin");
        ASSERT_TRUE(playback->connect(playbackPin));
        ASSERT_TRUE(capture->connect(capturePin));
        writer = new PortUnit(playback, true);
        reader = new PortUnit(capture, false);
        PluxProcessRoot* root = PluxProcessRoot::instance();
        root->suspend();
        root->addChild(writer);
        root->addChild(reader);
        root->scheduleResume();
        dummy()->control().setPlaybackTap(0, &tap);
        ASSERT_TRUE(idleUntil([&] { return writer->boundBlocks.load() > 10; })) << "the engine does not run";
    }
    void TearDown() override {
        if (dummy()) dummy()->control().setPlaybackTap(-1, nullptr);
        PluxProcessRoot* root = PluxProcessRoot::instance();
        root->suspend();
        root->removeChild(writer);
        root->removeChild(reader);
        root->scheduleResume();
        writer->release();
        reader->release();
        playbackPin->disconnectAll();
        capturePin->disconnectAll();
        playbackPin->release();
        capturePin->release();
        DeviceLayerTest::TearDown();
    }
    // The level of the block the sink got last, after draining what is there.
    float lastPlayed() {
        float block[kUnplugBlock];
        float last = -1.0f;
        while (tap.readable() >= kUnplugBlock) {
            tap.read(block, kUnplugBlock);
            last = block[kUnplugBlock - 1];
        }
        return last;
    }
    bool plays(float level) {
        return idleUntil([&] { return lastPlayed() == level; });
    }

    PHalyxDevice* device = nullptr;
    PPort* playback = nullptr;
    PPort* capture = nullptr;
    PPort* playbackPin = nullptr;
    PPort* capturePin = nullptr;
    PortUnit* writer = nullptr;
    PortUnit* reader = nullptr;
    halyx::SpscRing tap{1 << 16};
};

TEST_F(DummyEngineTest, stopsCopyingAChannelWhoseConnectionsAreGone) {
    EXPECT_TRUE(plays(0.25f));
    playback->disconnect(playbackPin);
    EXPECT_FALSE(playback->isActive());
    EXPECT_TRUE(plays(0.0f)) << "an unconnected playback channel still sounds";
    playback->connect(playbackPin);
    EXPECT_TRUE(plays(0.25f));
    // A connection to an inactive pin is no use either.
    playbackPin->setActive(false);
    EXPECT_TRUE(plays(0.0f));
    playbackPin->setActive(true);
    EXPECT_TRUE(plays(0.25f));
}

TEST_F(DummyEngineTest, keepsThePortsThroughUnplugAndReplug) {
    EXPECT_TRUE(plays(0.25f));
    EXPECT_TRUE(idleUntil([&] { return reader->lastRead.load() != -1.0f; }));
    IHalyxChannel* before = static_cast<PHalyxDevicePort*>(playback)->getChannel();
    dummy()->control().unplug();
    // The default prompt waits for the device.
    ASSERT_TRUE(idleUntil([&] { return device->getHandle() == nullptr; }));
    EXPECT_TRUE(target.has(PluxDeck::kBlockSizeChangedMessage));
    EXPECT_EQ(manager->getCurrentDevice(), device);
    EXPECT_TRUE(playback->isConnectedTo(playbackPin));
    EXPECT_TRUE(capture->isConnectedTo(capturePin));
    EXPECT_EQ(static_cast<PHalyxDevicePort*>(playback)->getBuffer(), nullptr);

    dummy()->control().plugBack();
    ASSERT_TRUE(idleUntil([&] { return device->getHandle() != nullptr; }));
    // The same device and port objects, bound by name to the new channels.
    EXPECT_EQ(manager->getCurrentDevice(), device);
    EXPECT_EQ(device->getInput(0), playback);
    EXPECT_EQ(device->getOutput(0), capture);
    EXPECT_NE(static_cast<PHalyxDevicePort*>(playback)->getChannel(), before);
    EXPECT_TRUE(playback->isConnectedTo(playbackPin));
    EXPECT_TRUE(manager->isRunning());
    // Audio flows again through the new buffers.
    lastPlayed();
    EXPECT_TRUE(plays(0.25f));
    const int64 reads = reader->boundBlocks.load();
    EXPECT_TRUE(idleUntil([&] { return reader->boundBlocks.load() > reads + 10; }));
}

} // namespace
