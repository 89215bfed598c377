// The mixer's device busses and channels on the "JACK" device, each case on a private server of
// its own with the driver's port minimum at 8 in each direction.
//
// The open makes "Stereo In" and "Stereo Out" on the first two capture and playback ports; more
// stereo busses, made by name or from descriptors naming JACK ports, each get a channel of their
// own with their numbers, names, ids and ports. A test client then feeds the identity signal into
// capture_1/2 and another reads playback_1/2: through "Stereo In"'s input channel, a stand-in
// audio channel monitoring its recorder bus and "Stereo Out"'s output channel, with the three
// faders at the top (4.0 each under the mixer's default law), every sample read back, divided by
// 64, is the identity signal with no gap, duplicate or swap.
//
// The server runs synchronously, so a late cycle on a loaded machine waits instead of dropping
// a block.
#include "components/halyx/core/spscring.h"
#include "components/halyx/jack/jackdriver.h"
#include "sequencer/audio/graph/busses/pluxhalyxbuspin.h"
#include "sequencer/audio/graph/busses/pluxophalyxinputbus.h"
#include "sequencer/audio/graph/busses/pluxophalyxoutputbus.h"
#include "sequencer/audio/graph/disk/pluxoprecorder.h"
#include "sequencer/audio/graph/tree/pluxprocessroot.h"
#include "sequencer/audio/streams/aspeakerarrangement.h"
#include "sequencer/base/objects/updatehandler.h"
#include "sequencer/mixer/engine/channels/pluxinputchannel.h"
#include "sequencer/mixer/engine/channels/pluxoutputchannel.h"
#include "sequencer/mixer/engine/levels/pluxfadercurve.h"
#include "sequencer/mixer/engine/levels/pluxvolumevalue.h"
#include "sequencer/mixer/engine/mixerdevice/pluxmixerdevice.h"
#include "sequencer/mixer/engine/routing/pluxbusdescriptor.h"
#include "sequencer/mixer/engine/routing/pluxbusvalue.h"
#include "sequencer/win/edition/editionstore.h"
#include "tests/audio/graph/identityblocks.h"
#include "tests/halyx/jack/jackserver.h"
#include "tests/mixer/engine/devicechannelnumbers.h"
#include "tests/mixer/engine/standinchannel.h"
#include "tests/mixer/halyx/halyxtesting.h"
#include "tests/support/text.h"

#include <jack/jack.h>

#include <array>
#include <atomic>
#include <memory>
#include <string>
#include <vector>

using namespace halyxtest;

namespace {

// The port minimum of the JACK driver.
constexpr int32 kPortMinimum = 8;
// The pan law under which a centred panner passes its channels unchanged.
constexpr int32 kZeroDbPanLaw = 2;
// The volume value's top position.
constexpr int32 kTopPosition = 32767;
// Three faders at the top: 4.0 each.
constexpr float kRoadGain = 64.0f;
// Frames read back per channel: one second at the server's rate.
constexpr int64 kCheckedFrames = 48000;

// A JACK client with two ports of one direction. A feeder plays the identity signal's channels 0
// and 1, frame after frame; a reader puts what it hears into one ring per port.
class TestClient {
public:
    explicit TestClient(bool feeds) : feeds(feeds) {}
    ~TestClient() {
        if (client) jack_client_close(client);
    }
    TestClient(const TestClient&) = delete;
    TestClient& operator=(const TestClient&) = delete;

    bool open(const char* name) {
        client = halyxtest::JackServer::openClient(ownClientName(name).c_str());
        if (!client) return false;
        for (int32 k = 0; k < 2; ++k) {
            const std::string port = (feeds ? "out_" : "in_") + std::to_string(k + 1);
            ports[size_t(k)] = jack_port_register(client, port.c_str(), JACK_DEFAULT_AUDIO_TYPE,
                                                  feeds ? JackPortIsOutput : JackPortIsInput, 0);
            if (!ports[size_t(k)]) return false;
        }
        jack_set_process_callback(client, &TestClient::process, this);
        return jack_activate(client) == 0;
    }
    // Port k + 1 of this client to or from the port of that name of the program's client.
    bool connect(int32 k, const std::string& halyxPort) {
        const std::string ours = jack_port_name(ports[size_t(k)]);
        const std::string theirs = jackClientName() + ":" + halyxPort;
        return feeds ? jack_connect(client, ours.c_str(), theirs.c_str()) == 0
                     : jack_connect(client, theirs.c_str(), ours.c_str()) == 0;
    }
    // Everything heard so far is dropped (reader).
    void skip() {
        std::vector<float> scratch(4096);
        for (halyx::SpscRing* ring : {&heard[0], &heard[1]})
            while (ring->read(scratch.data(), int64(scratch.size())) > 0) {
            }
    }

    static int process(jack_nframes_t frames, void* self) {
        auto* c = static_cast<TestClient*>(self);
        for (int32 k = 0; k < 2; ++k) {
            auto* buffer = static_cast<float*>(jack_port_get_buffer(c->ports[size_t(k)], frames));
            if (c->feeds)
                halyx::testsig::fill(buffer, k, c->frame, int32(frames), kIdentityBits);
            else if (!c->heard[size_t(k)].write(buffer, frames))
                c->overruns.fetch_add(1, std::memory_order_relaxed);
        }
        c->frame += frames;
        return 0;
    }

    const bool feeds;
    jack_client_t* client = nullptr;
    std::array<jack_port_t*, 2> ports{};
    // The process thread's frame count.
    int64 frame = 0;
    // About 43 s at 48 kHz per port.
    halyx::SpscRing heard[2] = {halyx::SpscRing(1 << 21), halyx::SpscRing(1 << 21)};
    std::atomic<int32> overruns{0};
};

class MixerJackTest : public DeviceLayerTest {
protected:
    void SetUp() override {
        DeviceLayerTest::SetUp();
        serverEnv = std::make_unique<ScopedEnv>("JACK_DEFAULT_SERVER", nullptr);
        server =
            std::make_unique<halyxtest::JackServer>(std::vector<std::string>{"-S", "-p", "1024"},
                                                    std::vector<std::string>{"-r", "48000", "-p", "256"});
        if (!server->start()) GTEST_SKIP() << "jackd cannot be started";
        FDefaults* group =
            FDefaultPool::instance()->getDefaults(halyx::jack::JackDriver::kSettingsGroup, 0, true);
        ASSERT_NE(group, nullptr);
        group->setInt("in", int64(kPortMinimum));
        group->setInt("out", int64(kPortMinimum));
        EditionStore::clear();
        EditionStore::loadEditionTable(EditionStore::kProductTable, EditionStore::kProductTableCount);
        PLUXChannel::installChannelSetups();
        savedPanLaw = PLUXFaderCurve::getPanLaw();
        PLUXFaderCurve::setPanLaw(kZeroDbPanLaw);

        makeRealManager("in=2,out=2", true);
        ASSERT_TRUE(manager->activate());
        device = manager->getCurrentDevice();
        ASSERT_NE(device, nullptr);
        ASSERT_STREQ(device->getName(), "JACK");
        ASSERT_EQ(device->countOutputs(), kPortMinimum);
        ASSERT_EQ(device->countInputs(), kPortMinimum);
        mixer = new PLUXMixerDevice;
        root = PluxProcessRoot::instance();
        ASSERT_TRUE(mixer->activate());
    }
    void TearDown() override {
        feeder.reset();
        reader.reset();
        if (standIn && mixer) mixer->removeChannel(standIn);
        standIn = nullptr;
        deliver();
        idleStep();
        DeviceLayerTest::TearDown();
        server.reset();
        PLUXFaderCurve::setPanLaw(savedPanLaw);
        PLUXChannel::clearInstalledChannelSetups();
        EditionStore::clear();
    }

    // The values' change messages reach the channels.
    void deliver() {
        if (UpdateHandler* handler = UpdateHandler::instance(false)) handler->deliverDeferedChanges(nullptr);
    }
    // Idle passes until every suspension is ended.
    bool settle() {
        deliver();
        return idleUntil([&] { return root->getSuspendCount() == 0 && root->getPendingResumes() == 0; },
                         60000);
    }
    PPort* capturePort(int32 k) { return device->getOutput(k); }
    PPort* playbackPort(int32 k) { return device->getInput(k); }

    std::unique_ptr<ScopedEnv> serverEnv;
    std::unique_ptr<halyxtest::JackServer> server;
    std::unique_ptr<TestClient> feeder;
    std::unique_ptr<TestClient> reader;
    PHalyxDevice* device = nullptr;
    PluxProcessRoot* root = nullptr;
    StandInChannel* standIn = nullptr;
    int32 savedPanLaw = 0;
};

// After the open's "Stereo In" and "Stereo Out", three more stereo busses each way, by name (the
// next free JACK ports) or from a descriptor naming JACK ports: one channel per bus, one counter
// numbering both directions from 10000 and 20000, unique names, the input busses' and recorders'
// id ranges, and every pin on the JACK port it should be on.
TEST_F(MixerJackTest, everyDeviceBusGetsAChannelOnTheJackPorts) {
    ASSERT_EQ(mixer->countInputChannels(), 1);
    ASSERT_EQ(mixer->countOutputChannels(), 1);
    // JACK offers no direct monitoring: the mixer keeps no monitoring graph for it.
    EXPECT_EQ(mixer->getDirectMonitoringRoot(), nullptr);
    void* raw = nullptr;
    ASSERT_EQ(mixer->queryInterface(IDeviceBusProvider::iid, &raw), kResultOk);
    auto* provider = static_cast<IDeviceBusProvider*>(raw);

    struct Case {
        bool input;
        const char16* name;
        const char* unique;
        bool fromDescriptor;
        int32 firstPort;
    };
    const Case cases[] = {
        {true, u"Stereo In", "Stereo In", false, 0}, // made by the open
        {false, u"Stereo Out", "Stereo Out", false, 0},
        {true, u"In", "In", false, 2},
        {false, u"Out", "Out", false, 2},
        {true, u"Stereo In", "Stereo In 2", false, 4},
        {false, u"Out", "Out 2", true, 6},
        {true, u"Matrix", "Matrix", true, 6},
        {false, u"Matrix", "Matrix", false, 4},
    };
    int32 lastNumber = -1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.unique);
        PLUXChannel* channel = nullptr;
        if (c.firstPort == 0) {
            channel = c.input ? mixer->getInputChannel(0) : mixer->getOutputChannel(0);
        } else if (c.fromDescriptor) {
            auto* descriptor = new Plux::BusDescriptor;
            descriptor->setSpeakersFrom(ASpeakerArrangement(ASpeakerArrangement::kStereo));
            for (int32 i = 0; i < 2; ++i)
                descriptor->setPinConnection(i, c.input ? capturePort(c.firstPort + i)
                                                        : playbackPort(c.firstPort + i));
            ASSERT_NE(provider->createDeviceBus(c.input, c.name, "", descriptor), nullptr);
            descriptor->release();
            channel = c.input ? mixer->getInputChannel(mixer->countInputChannels() - 1)
                              : mixer->getOutputChannel(mixer->countOutputChannels() - 1);
        } else {
            PluxOpHalyxBus* made =
                c.input ? static_cast<PluxOpHalyxBus*>(
                              mixer->addInputBus(String(c.name), ASpeakerArrangement::kStereo, true))
                        : static_cast<PluxOpHalyxBus*>(
                              mixer->addOutputBus(String(c.name), ASpeakerArrangement::kStereo, true));
            ASSERT_NE(made, nullptr);
            channel = mixer->findChannelByBus(made, c.input);
        }
        ASSERT_NE(channel, nullptr);
        EXPECT_EQ(utf8(String(channel->getTitle())), c.unique);
        PluxOpBus* bus = c.input ? channel->getInputBusOperator() : channel->getOutputBusOperator();
        ASSERT_NE(bus, nullptr);
        ASSERT_TRUE(bus->isTypeOf(c.input ? "PluxOpHalyxInputBus" : "PluxOpHalyxOutputBus"));
        EXPECT_EQ(utf8(bus->getName()), c.unique);
        auto* deviceBus = static_cast<PluxOpHalyxBus*>(bus);
        ASSERT_EQ(deviceBus->countPins(), 2);
        for (int32 i = 0; i < 2; ++i)
            EXPECT_EQ(deviceBus->getPin(i)->getConnectedPort(),
                      c.input ? capturePort(c.firstPort + i) : playbackPort(c.firstPort + i))
                << "pin " << i;

        expectNextDeviceChannelNumber(*channel, c.input, lastNumber);
        if (c.input) {
            EXPECT_EQ(channel->getKind(), PLUXChannel::kKindInput);
            EXPECT_GE(bus->getBusId(), 1000000);
            PluxOpBus* recorder = channel->getOutputBusOperator();
            ASSERT_NE(recorder, nullptr);
            EXPECT_TRUE(recorder->isTypeOf("PluxOpRecorder"));
            EXPECT_GE(recorder->getBusId(), 2000000);
        } else {
            EXPECT_EQ(channel->getKind(), PLUXChannel::kKindOutput);
            ASSERT_NE(channel->getInputBusOperator(), nullptr);
            EXPECT_EQ(channel->getInputBusOperator()->getBusType(), PLUXMixerDevice::kOutputMixBusType);
        }
    }
    provider->release();
    EXPECT_EQ(mixer->countInputPinsInUse(), kPortMinimum);
    EXPECT_EQ(mixer->countOutputPinsInUse(), kPortMinimum);
    // The open's pair stays the default.
    EXPECT_EQ(mixer->getDefaultInputBus(false), mixer->getInputChannel(0)->getOutputBusOperator());
    EXPECT_EQ(mixer->getDefaultOutputBus(false), mixer->getOutputChannel(0)->getInputBusOperator());
    EXPECT_TRUE(settle());
}

// The identity signal through the three faders at the top: each of playback_1/2 read back and
// divided by 64 is capture_1/2's signal, whole.
TEST_F(MixerJackTest, theIdentityPassesTheThreeFadersAtTheTopWhole) {
    ASSERT_EQ(mixer->countInputChannels(), 1);
    ASSERT_EQ(mixer->countOutputChannels(), 1);
    auto* input = static_cast<PLUXInputChannel*>(mixer->getInputChannel(0));
    auto* output = static_cast<PLUXOutputChannel*>(mixer->getOutputChannel(0));
    input->notifyRecorderBus();
    standIn = StandInChannel::addTo(*mixer, "Audio 1", 1);
    ASSERT_NE(standIn, nullptr);
    PluxOpBus* recorder = input->getRecorderBus();
    ASSERT_NE(recorder, nullptr);
    standIn->getInputBusValue()->setValueWith(recorder->getBusId(), true);
    standIn->getOutputBusValue()->setValueWith(output->getMixBus()->getBusId(), true);
    deliver();
    ASSERT_EQ(standIn->getRecorderBus(), recorder);
    ASSERT_EQ(standIn->getOutputBusOperator(), output->getMixBus());
    ASSERT_TRUE(standIn->setMonitoring(true));
    for (PLUXChannel* channel : {static_cast<PLUXChannel*>(input), static_cast<PLUXChannel*>(standIn),
                                 static_cast<PLUXChannel*>(output)}) {
        channel->getVolumeValue()->setValueWith(kTopPosition, true);
        ASSERT_EQ(channel->getVolumeValue()->getGain(), 4.0f) << utf8(String(channel->getTitle()));
    }
    ASSERT_TRUE(settle());

    feeder = std::make_unique<TestClient>(true);
    reader = std::make_unique<TestClient>(false);
    ASSERT_TRUE(feeder->open("mixer-test-feeder"));
    ASSERT_TRUE(reader->open("mixer-test-reader"));
    for (int32 k = 0; k < 2; ++k) {
        ASSERT_TRUE(feeder->connect(k, "capture_" + std::to_string(k + 1)));
        ASSERT_TRUE(reader->connect(k, "playback_" + std::to_string(k + 1)));
    }
    // Past the connections and every fade, then one second of each channel.
    auto heardFrames = [&](int64 frames) {
        return idleUntil(
            [&] { return reader->heard[0].readable() >= frames && reader->heard[1].readable() >= frames; },
            60000);
    };
    ASSERT_TRUE(heardFrames(16 * 256));
    reader->skip();
    ASSERT_TRUE(heardFrames(kCheckedFrames));
    EXPECT_TRUE(settle());
    EXPECT_EQ(reader->overruns.load(), 0);

    std::vector<float> samples(static_cast<size_t>(kCheckedFrames));
    for (int32 k = 0; k < 2; ++k) {
        SCOPED_TRACE("playback_" + std::to_string(k + 1));
        ASSERT_EQ(reader->heard[k].read(samples.data(), kCheckedFrames), kCheckedFrames);
        for (float& sample : samples) sample /= kRoadGain;
        halyx::testsig::Checker checker(k, -1, kIdentityBits);
        checker.feed(samples.data(), kCheckedFrames);
        checker.finish();
        EXPECT_TRUE(checker.isClean()) << checker.describe();
    }
}

} // namespace
