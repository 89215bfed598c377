// The mono road: the signal-road fixture with a mono stand-in channel "Mono 1" that monitors the
// first capture channel of "Stereo In" (the identity signal unless the fixture names other
// signals) and feeds "Stereo Out", and the checks of what the device plays: every sample of a
// side the identity signal times a gain within 1 ulp, located by its frame.
#pragma once

#include "sequencer/audio/graph/disk/pluxoprecorder.h"
#include "sequencer/audio/graph/disk/pluxoptrack.h"
#include "sequencer/audio/graph/tree/pluxprocessroot.h"
#include "sequencer/audio/streams/aspeakerarrangement.h"
#include "sequencer/mixer/engine/channels/pluxchannel.h"
#include "sequencer/mixer/engine/mixerdevice/pluxmixerdevice.h"
#include "sequencer/mixer/resumeenginelater.h"
#include "tests/audio/graph/identityblocks.h"
#include "tests/mixer/engine/signalroad.h"
#include "tests/mixer/engine/sinktap.h"

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

constexpr int32 kPannerRoadBlock = SignalRoadTest::kBlock;
constexpr int64 kPannerMeasureBlocks = 8;

// A stand-in that monitors only the first channel of its recorder bus: a mono channel.
class MonoStandIn : public StandInChannel {
public:
    using StandInChannel::StandInChannel;

    static MonoStandIn* addTo(PLUXMixerDevice& mixer, const char8* name, int32 number) {
        auto* channel = new MonoStandIn(name, number);
        PluxProcessRoot* root = PluxProcessRoot::instance();
        if (root) root->suspend();
        resumeEngineLater later;
        return mixer.adoptChannel(channel) ? channel : nullptr;
    }
    void setInputBusOperator(PluxOpBus* bus) override {
        auto* recorder = bus && bus->isTypeOf("PluxOpRecorder") ? static_cast<PluxOpRecorder*>(bus) : nullptr;
        PluxProcessRoot* root = PluxProcessRoot::instance();
        if (root) root->suspend();
        resumeEngineLater later;
        if (PluxOpTrack* track = getTrack()) {
            const ASpeakerArrangement mono(ASpeakerArrangement::kMono);
            track->setArrangements(mono, mono);
            track->setMonitorSource(recorder);
        }
        PLUXChannel::setInputBusOperator(recorder);
    }
};

// Within one unit in the last place of the expected float.
inline bool withinOneUlp(float measured, float expected) {
    if (measured == expected) return true;
    return std::nextafter(expected, measured) == measured;
}

// The frame of samples[0] when they stand in the identity signal of a capture channel times
// gain (64 samples must match); false when none does.
inline bool locateScaledFrame(const std::vector<float>& samples, float gain, int64& frame,
                              int32 capture = 0) {
    constexpr int32 kRun = 64;
    if (samples.size() < kRun || gain == 0.f) return false;
    const double half = double(1 << (kIdentityBits - 1));
    const auto code = int64(std::llround(double(samples[0]) / gain * half + half));
    for (int64 d = -4; d <= 4; ++d) {
        const auto candidate = uint32((code + d) & ((int64(1) << kIdentityBits) - 1));
        const int64 f = halyx::testsig::frameOf(candidate, capture, kIdentityBits);
        bool match = true;
        for (int32 k = 0; k < kRun && match; ++k)
            match = withinOneUlp(samples[size_t(k)], identitySample(capture, f + k) * gain);
        if (match) {
            frame = f;
            return true;
        }
    }
    return false;
}

class MonoRoadTest : public SignalRoadTest {
protected:
    // The road with the mono channel routed and monitoring; signals as startRoad takes them.
    // With audioSetup the audio channels (the mono one among them) are built with that set-up
    // instead of the product's.
    void startMonoRoad(const std::string& signals = "signal=identity", const ChannelSetup* audioSetup = nullptr) {
        startRoad(4.0, signals);
        if (HasFatalFailure()) return;
        if (audioSetup) PLUXChannel::installChannelSetup(PLUXChannel::kKindAudio, *audioSetup);
        ASSERT_TRUE(
            idleUntil([&] { return root->getSuspendCount() == 0 && root->getPendingResumes() == 0; }, 60000));
        mono = MonoStandIn::addTo(*mixer, "Mono 1", 1);
        ASSERT_NE(mono, nullptr);
        route(mono, input, output);
        ASSERT_TRUE(mono->setMonitoring(true));
        expectResumedAfterIdle("routing the mono channel");
        ASSERT_EQ(mono->getInputArrangement().getSpeakerCount(), 1);
    }
    void TearDown() override {
        if (dummy()) dummy()->control().setPlaybackTap(-1, nullptr);
        SignalRoadTest::TearDown();
    }

    bool settle() {
        deliver();
        if (!idleUntil([&] { return root->getSuspendCount() == 0 && root->getPendingResumes() == 0; }, 60000))
            return false;
        return runBlocks(32);
    }
    // What the device plays on a playback channel over a few blocks.
    std::vector<float> played(int32 channel, int64 blocks = kPannerMeasureBlocks) {
        SinkTap sink{kPannerRoadBlock};
        sink.attach(dummy()->control(), channel);
        if (!runBlocks(2)) return {};
        sink.skip();
        if (!runBlocks(blocks)) return {};
        sink.drain();
        dummy()->control().setPlaybackTap(-1, nullptr);
        return sink.samples;
    }
    // Every sample of one side is the identity signal times gain (exact zeros for gain 0).
    void expectSide(int32 channel, float gain, const char* side, int32 capture = 0) {
        SCOPED_TRACE(side);
        const std::vector<float> samples = played(channel);
        ASSERT_GE(samples.size(), size_t(kPannerMeasureBlocks - 1) * kPannerRoadBlock);
        if (gain == 0.f) {
            size_t loud = 0;
            for (float s : samples) loud += s != 0.f;
            EXPECT_EQ(loud, 0u) << "a side at gain 0 is silent";
            return;
        }
        int64 frame = 0;
        ASSERT_TRUE(locateScaledFrame(samples, gain, frame, capture)) << "sample 0 is " << samples[0];
        for (size_t i = 0; i < samples.size(); ++i) {
            const float expected = identitySample(capture, frame + int64(i)) * gain;
            if (!withinOneUlp(samples[i], expected)) {
                ADD_FAILURE() << "sample " << i << " is " << samples[i] << ", x·g gives " << expected;
                return;
            }
        }
    }

    MonoStandIn* mono = nullptr;
};
