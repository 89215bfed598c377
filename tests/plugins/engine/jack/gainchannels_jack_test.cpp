// The minute of edited gains of the dummy run, on a private JACK server (dummy backend, 48 kHz,
// 256 frames, synchronous): a client of the test plays a 1 kHz sine into the program's first two
// capture ports. The JACK process thread carries the realtime mark for its cycles; it makes no
// allocation, lock, condition wait or file call of ours meanwhile, and every insert ends at the
// gain last set.
#include "tests/halyx/jack/jackserver.h"
#include "tests/mixer/realtime/realtimeinterpose.h"
#include "tests/mixer/realtime/realtimereport.h"
#include "tests/plugins/engine/gainchannels.h"
#include "tests/support/scopedenv.h"

#include <jack/jack.h>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using namespace gainchannels;

namespace {

constexpr double kRunSeconds = 60.;
constexpr float kSineAmplitude = 0.5f;

// Plays a 1 kHz sine on two output ports.
class SineClient {
public:
    // A failed open leaves its client here as well. Closing it ends the process callback before
    // the ports and the frame counter that the callback reads are gone.
    ~SineClient() {
        if (client) jack_client_close(client);
    }
    // Activation comes last: from then on JACK's thread runs `process`, which reads the ports and
    // the rate without a lock, so both are set before it.
    bool open() {
        client = halyxtest::JackServer::openClient(halyxtest::ownClientName("gain-feeder").c_str());
        if (!client) return false;
        for (int32 k = 0; k < 2; ++k) {
            const std::string name = "out_" + std::to_string(k + 1);
            ports[k] = jack_port_register(client, name.c_str(), JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0);
            if (!ports[k]) return false;
        }
        rate = static_cast<double>(jack_get_sample_rate(client));
        jack_set_process_callback(client, &SineClient::process, this);
        return jack_activate(client) == 0;
    }
    // The program's port is addressed as "client:port", such as its client name followed by
    // ":capture_1". JACK connects ports of active clients, so this follows a successful `open`.
    bool connect(int32 k, const std::string& programPort) {
        return jack_connect(client, jack_port_name(ports[k]),
                            (halyxtest::jackClientName() + ":" + programPort).c_str()) == 0;
    }

private:
    // The sine's phase comes from the running frame count. A 1 kHz period is 48 frames at 48 kHz
    // and a 256-frame cycle ends 16 frames into one, so starting from zero in each cycle would
    // make the sine jump.
    static int process(jack_nframes_t frames, void* self) {
        auto* c = static_cast<SineClient*>(self);
        for (int32 k = 0; k < 2; ++k) {
            auto* buffer = static_cast<float*>(jack_port_get_buffer(c->ports[k], frames));
            for (jack_nframes_t f = 0; f < frames; ++f)
                buffer[f] = kSineAmplitude *
                            static_cast<float>(
                                std::sin(2. * M_PI * 1000. * static_cast<double>(c->frame + f) / c->rate));
        }
        c->frame += frames;
        return 0;
    }

    jack_client_t* client = nullptr;
    jack_port_t* ports[2] = {};
    double rate = 48000.;
    int64 frame = 0;
};

class GainChannelsJack : public GainChannels {
protected:
    void SetUp() override {
        GainChannels::SetUp();
        serverEnv = std::make_unique<ScopedEnv>("JACK_DEFAULT_SERVER", nullptr);
        server =
            std::make_unique<halyxtest::JackServer>(std::vector<std::string>{"-S", "-p", "1024"},
                                                    std::vector<std::string>{"-r", "48000", "-p", "256"});
        // A skip still runs TearDown, with no feeder made yet.
        if (!server->start()) GTEST_SKIP() << "jackd cannot be started";
        useProductSetups();
        savedPanLaw = PLUXFaderCurve::getPanLaw();
        PLUXFaderCurve::setPanLaw(kZeroDbPanLaw);
        setMultitrackDeviceSide(&preRecord);
        makeRealManager("in=2,out=2", true);
        ASSERT_TRUE(manager->activate());
        device = manager->getCurrentDevice();
        ASSERT_NE(device, nullptr);
        ASSERT_STREQ(device->getName(), "JACK");
        mixer = new PLUXMixerDevice;
        root = PluxProcessRoot::instance();
        startMixer();
        // A fatal assertion inside `startMixer` returns from that function alone, so the failure
        // is checked here.
        if (HasFatalFailure()) return;
        // The feeder follows the device's activation because it connects to the program's capture
        // ports, which must exist by then.
        feeder = std::make_unique<SineClient>();
        ASSERT_TRUE(feeder->open());
        for (int32 k = 0; k < 2; ++k) ASSERT_TRUE(feeder->connect(k, "capture_" + std::to_string(k + 1)));
        addGainChannels();
    }
    // The feeder closes while its server still runs; the server stops after the base fixture is
    // torn down.
    void TearDown() override {
        removeGainChannels();
        feeder.reset();
        GainChannels::TearDown();
        server.reset();
        serverEnv.reset();
    }

    std::unique_ptr<ScopedEnv> serverEnv;
    std::unique_ptr<halyxtest::JackServer> server;
    std::unique_ptr<SineClient> feeder;
};

TEST_F(GainChannelsJack, aMinuteOfEditedGainsMakesNoForbiddenCallOnTheJackThread) {
    // Set-up may allocate and lock, so counting starts here. The count is not reset again, so the
    // last check also covers the level measurement.
    RealtimeCalls::reset();
    const int64 edits = editFor(kRunSeconds);
    EXPECT_EQ(RealtimeCalls::total(), 0) << describeRealtimeCalls();
    // Half the nominal number of edits is enough: 16 channels * 100 * 60 / 2 = 48000.
    EXPECT_GE(edits, int64(kChannels) * kEditsPerSecond * int64(kRunSeconds) / 2)
        << "the UI thread fell behind";
    double lowest = 0., highest = 0.;
    // -6.0206 dB is 10^(-6.0206 / 20) = 0.5.
    levelRatios(-6.0206, lowest, highest);
    EXPECT_NEAR(lowest, 0.5, 0.005);
    EXPECT_NEAR(highest, 0.5, 0.005);
    EXPECT_EQ(RealtimeCalls::total(), 0) << describeRealtimeCalls();
}

} // namespace
