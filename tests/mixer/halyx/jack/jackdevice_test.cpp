// The device layer on JACK, each case on a private server of its own: without a stored driver
// the "JACK" device opens and shows a port per physical port; a block the engine writes into a
// playback port's buffer reaches a JACK client connected to that port, and silence follows when
// nothing is written; a block a JACK client sends into a capture port runs through an input
// device bus, an output patcher and an output device bus back out to the client; a server that
// dies and comes back under its name leaves the same port objects with their connections, bound
// to the new channels, and audio flows again.
#include "sequencer/audio/graph/busses/pluxhalyxbuspin.h"
#include "sequencer/audio/graph/busses/pluxophalyxinputbus.h"
#include "sequencer/audio/graph/busses/pluxophalyxoutputbus.h"
#include "sequencer/audio/graph/patchers/pluxopoutputpatcher.h"
#include "sequencer/audio/streams/aspeakerarrangement.h"
#include "sequencer/audio/streams/aspeakerproperty.h"
#include "tests/audio/graph/testprocessunit.h"
#include "tests/halyx/jack/jackserver.h"
#include "tests/mixer/halyx/halyxtesting.h"

#include <jack/jack.h>

using namespace halyxtest;

namespace {

// A JACK client with one input port that notes the last sample of every cycle, and one output
// port that plays `level` on every cycle.
class ReadingClient {
public:
    bool open() {
        client = halyxtest::JackServer::openClient(ownClientName("mixer-test-reader").c_str());
        if (!client) return false;
        in = jack_port_register(client, "in", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
        out = jack_port_register(client, "out", JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0);
        jack_set_process_callback(client, &ReadingClient::process, this);
        return in && out && jack_activate(client) == 0;
    }
    ~ReadingClient() {
        if (client) jack_client_close(client);
    }
    bool listenTo(const std::string& source) {
        return jack_connect(client, source.c_str(), jack_port_name(in)) == 0;
    }
    bool playInto(const std::string& target) {
        return jack_connect(client, jack_port_name(out), target.c_str()) == 0;
    }

    static int process(jack_nframes_t frames, void* self) {
        auto* reader = static_cast<ReadingClient*>(self);
        const auto* samples = static_cast<const float*>(jack_port_get_buffer(reader->in, frames));
        reader->last.store(samples[frames - 1], std::memory_order_relaxed);
        auto* played = static_cast<float*>(jack_port_get_buffer(reader->out, frames));
        const float level = reader->level.load(std::memory_order_relaxed);
        for (jack_nframes_t i = 0; i < frames; i++) played[i] = level;
        reader->cycles.fetch_add(1, std::memory_order_release);
        return 0;
    }

    jack_client_t* client = nullptr;
    jack_port_t* in = nullptr;
    jack_port_t* out = nullptr;
    std::atomic<float> level{0.0f};
    std::atomic<float> last{-1.0f};
    std::atomic<int64> cycles{0};
};

// A playback unit that writes while it is told to.
class SwitchedWriter : public PortUnit {
public:
    explicit SwitchedWriter(PPort* port) : PortUnit(port, true) {}
    bool process() override {
        if (writing.load(std::memory_order_acquire)) return PortUnit::process();
        return beginBlock();
    }
    std::atomic<bool> writing{true};
};

class JackDeviceTest : public DeviceLayerTest {
protected:
    void SetUp() override {
        DeviceLayerTest::SetUp();
        serverEnv = std::make_unique<ScopedEnv>("JACK_DEFAULT_SERVER", nullptr);
        server =
            std::make_unique<halyxtest::JackServer>(std::vector<std::string>{"-p", "1024"}, backendOptions());
        if (!server->start()) GTEST_SKIP() << "jackd cannot be started";
        serverName = server->getName();
    }
    void TearDown() override {
        PluxProcessRoot* root = PluxProcessRoot::instance();
        for (PluxProcessUnit* unit :
             {static_cast<PluxProcessUnit*>(writer), static_cast<PluxProcessUnit*>(road)}) {
            if (!unit) continue;
            root->suspend();
            root->removeChild(unit);
            root->scheduleResume();
            unit->release();
        }
        if (pin) {
            pin->disconnectAll();
            pin->release();
        }
        reader.reset();
        DeviceLayerTest::TearDown();
        server.reset();
    }
    static std::vector<std::string> backendOptions() {
        return {"-r", "48000", "-p", "256", "-C", "4", "-P", "3"};
    }
    // The JACK device with the engine running and a unit writing playback_1, which a test
    // client reads; without a writer, only the engine and the client.
    void startEngine(bool withWriter = true) {
        makeRealManager("in=2,out=2", true);
        // The device layer's own brackets keep blocks off released buffers, whatever the audio
        // device does with the messages.
        target.reacts = false;
        ASSERT_TRUE(manager->activate());
        device = manager->getCurrentDevice();
        ASSERT_NE(device, nullptr);
        ASSERT_STREQ(device->getName(), "JACK");
        mixer = new PLUXMixerDevice;
        playback = device->getInput(0);
        pin = new PMultiOutput(nullptr, "Out Pin");
        if (withWriter) {
            ASSERT_TRUE(playback->connect(pin));
            writer = new SwitchedWriter(playback);
            PluxProcessRoot* root = PluxProcessRoot::instance();
            root->suspend();
            root->addChild(writer);
            root->scheduleResume();
        }
        ASSERT_TRUE(openReader());
    }
    // capture_1/2 -> input device bus -> output patcher -> output device bus -> playback_1/2, in
    // one unit of the running engine.
    void buildRoad() {
        ASpeakerArrangement stereo;
        stereo.appendSpeaker(ASpeakerProperty::kLeft);
        stereo.appendSpeaker(ASpeakerProperty::kRight);
        road = new TestProcessUnit(String("road"));
        auto* in = new PluxOpHalyxInputBus(String("In"));
        in->setArrangements(stereo, stereo);
        auto* out = new PluxOpHalyxOutputBus(String("Out"));
        out->setArrangements(stereo, stereo);
        auto* patcher = new PluxOpOutputPatcher(String("main output patcher"));
        patcher->setTargetBus(out);
        for (int32 type : {ASpeakerProperty::kLeft, ASpeakerProperty::kRight})
            patcher->connectInput(in, 0, ASpeakerProperty(type), 0, ASpeakerProperty(type));
        PluxProcessRoot* root = PluxProcessRoot::instance();
        root->suspend();
        for (int32 k = 0; k < 2; k++) {
            ASSERT_TRUE(in->getPin(k)->connect(device->getOutput(k)));
            ASSERT_TRUE(out->getPin(k)->connect(device->getInput(k)));
        }
        road->addOperator(in);
        road->addOperator(patcher);
        road->addOperator(out);
        in->release();
        patcher->release();
        out->release();
        root->addChild(road);
        root->scheduleResume();
    }
    bool openReader() {
        reader = std::make_unique<ReadingClient>();
        return reader->open() && reader->listenTo(jackClientName() + ":playback_1");
    }
    bool reads(float level) {
        return idleUntil(
            [&] {
                const int64 seen = reader->cycles.load();
                return seen > 3 && reader->last.load() == level;
            },
            30000);
    }

    std::unique_ptr<ScopedEnv> serverEnv;
    std::unique_ptr<halyxtest::JackServer> server;
    std::string serverName;
    std::unique_ptr<ReadingClient> reader;
    PHalyxDevice* device = nullptr;
    PPort* playback = nullptr;
    PPort* pin = nullptr;
    SwitchedWriter* writer = nullptr;
    TestProcessUnit* road = nullptr;
};

TEST_F(JackDeviceTest, opensJackWithoutAStoredDriverAndShowsEveryPhysicalPort) {
    makeRealManager("in=2,out=2", true);
    ASSERT_TRUE(manager->activate());
    PHalyxDevice* jack = manager->getCurrentDevice();
    ASSERT_NE(jack, nullptr);
    EXPECT_STREQ(jack->getName(), "JACK");
    EXPECT_EQ(jack->countOutputs(), 4);
    EXPECT_EQ(jack->countInputs(), 3);
    for (int32 k = 0; k < jack->countOutputs(); k++) {
        int32 index = -1;
        EXPECT_TRUE(jack->getOutput(k)->getIndex(index));
        EXPECT_EQ(index, k);
        EXPECT_STREQ(jack->getOutput(k)->getPortSubtype(), "system");
    }
    EXPECT_EQ(manager->getSampleRate(), 48000.0);
    EXPECT_EQ(manager->getBlockSize(), 256);
    manager->storeSettings();
    EXPECT_EQ(storedDriverName(), "JACK");
}

// Patchbays list the program's ports under its client name: the application's, with the ports'
// own names after it. The name carries this process's id, so that cases side by side never share
// a client name (ownClientName).
TEST_F(JackDeviceTest, theClientTakesTheApplicationsNameAndThePortsKeepTheirs) {
    const std::string name = ownClientName("Marrick Live");
    NamedApplication application(name);
    makeRealManager("in=2,out=2", true, true);
    ASSERT_TRUE(manager->activate());
    ASSERT_NE(manager->getCurrentDevice(), nullptr);
    jack_client_t* probe = JackServer::openClient(ownClientName("mixer-test-probe").c_str());
    ASSERT_NE(probe, nullptr);
    for (const char* port : {"capture_1", "capture_2", "playback_1", "playback_2"})
        EXPECT_NE(jack_port_by_name(probe, (name + ":" + port).c_str()), nullptr) << port;
    const char** components = jack_get_ports(probe, "^Halyx", nullptr, 0);
    EXPECT_EQ(components, nullptr) << "a port under the component's name: " << components[0];
    if (components) jack_free(components);
    jack_client_close(probe);
    // The device goes before the application that named it.
    manager->release();
    manager = nullptr;
}

TEST_F(JackDeviceTest, playsWhatTheEngineWritesAndSilenceAfterwards) {
    startEngine();
    EXPECT_TRUE(reads(0.25f)) << "the block written never reached the JACK port";
    writer->writing.store(false, std::memory_order_release);
    EXPECT_TRUE(reads(0.0f)) << "the last block keeps playing";
    writer->writing.store(true, std::memory_order_release);
    EXPECT_TRUE(reads(0.25f));
}

TEST_F(JackDeviceTest, carriesABlockThroughTheDeviceBussesToTheJackPort) {
    startEngine(false);
    buildRoad();
    ASSERT_TRUE(reader->playInto(jackClientName() + ":capture_1"));
    reader->level.store(0.25f, std::memory_order_relaxed);
    EXPECT_TRUE(reads(0.25f)) << "the block sent into capture_1 never came out of playback_1";
    // Nothing sent: the output bus's silence plays, not its last block.
    reader->level.store(0.0f, std::memory_order_relaxed);
    EXPECT_TRUE(reads(0.0f));
    reader->level.store(0.5f, std::memory_order_relaxed);
    EXPECT_TRUE(reads(0.5f));
}

TEST_F(JackDeviceTest, keepsThePortsThroughAServerThatDiesAndComesBack) {
    startEngine();
    ASSERT_TRUE(reads(0.25f));
    PPort* capture = device->getOutput(0);
    reader.reset();
    server->kill();
    ASSERT_TRUE(idleUntil([&] { return device->getHandle() == nullptr; }, 30000));
    EXPECT_EQ(manager->getCurrentDevice(), device);
    EXPECT_TRUE(playback->isConnectedTo(pin));
    EXPECT_EQ(static_cast<PHalyxDevicePort*>(playback)->getBuffer(), nullptr);

    server = std::make_unique<halyxtest::JackServer>(std::vector<std::string>{"-p", "1024"}, backendOptions(),
                                                     serverName);
    ASSERT_TRUE(server->start());
    ASSERT_TRUE(idleUntil([&] { return device->getHandle() != nullptr && manager->isRunning(); }, 30000));
    EXPECT_EQ(device->getInput(0), playback);
    EXPECT_EQ(device->getOutput(0), capture);
    EXPECT_TRUE(playback->isConnectedTo(pin));
    EXPECT_NE(static_cast<PHalyxDevicePort*>(playback)->getBuffer(), nullptr);
    ASSERT_TRUE(openReader());
    EXPECT_TRUE(reads(0.25f)) << "no audio after the server came back";
}

} // namespace
