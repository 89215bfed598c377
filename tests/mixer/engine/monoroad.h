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
#include "tests/mixer/engine/identityframes.h"
#include "tests/mixer/engine/signalroad.h"
#include "tests/mixer/engine/sinktap.h"

#include <algorithm>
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

// Within ulps units in the last place of the expected float (0: equal).
inline bool withinUlps(float measured, float expected, int32 ulps) {
    float bound = expected;
    for (int32 i = 0; i < ulps && bound != measured; ++i) bound = std::nextafter(bound, measured);
    return bound == measured;
}

// The frame of samples[0] when they stand in the identity signal of a capture channel times
// gain (64 samples must match within ulps); false when none does. Neighbouring codes lie one
// step of the signal apart, which near full scale times a gain of 1 or more is as little as two
// units in the last place: of the candidates the one closest over the run is taken, not the
// first that matches, and the candidates' samples are formed as the measured ones are (the float
// product x * float(gain) when floatProduct, else x * gain in double rounded once), since a
// float product of the rounded gain can lie a unit off and make the neighbour the closer one.
inline bool locateScaledFrame(const std::vector<float>& samples, double gain, bool floatProduct, int64& frame,
                              int32 ulps, int32 capture = 0) {
    constexpr int32 kRun = 64;
    if (samples.size() < kRun || gain == 0.) return false;
    bool found = false;
    double closest = 0.;
    visitScaledCodeFrames(samples[0], gain, 4, capture, [&](int64 f) {
        bool match = true;
        double distance = 0.;
        for (int32 k = 0; k < kRun && match; ++k) {
            const float x = identitySample(capture, f + k);
            const float expected = floatProduct ? x * float(gain) : float(double(x) * gain);
            match = withinUlps(samples[size_t(k)], expected, ulps);
            distance += std::fabs(double(samples[size_t(k)]) - double(expected));
        }
        if (match && (!found || distance < closest)) {
            found = true;
            closest = distance;
            frame = f;
        }
        return false;
    });
    return found;
}

inline bool locateScaledFrame(const std::vector<float>& samples, float gain, int64& frame, int32 ulps,
                              int32 capture = 0) {
    return locateScaledFrame(samples, double(gain), true, frame, ulps, capture);
}

class MonoRoadTest : public SignalRoadTest {
protected:
    // The road with the mono channel routed and monitoring; signals as startRoad takes them.
    // With audioSetup the audio channels (the mono one among them) are built with that set-up
    // instead of the product's.
    void startMonoRoad(const std::string& signals = "signal=identity",
                       const ChannelSetup* audioSetup = nullptr) {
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

    bool settle() { return idleUntilResumed() && runBlocks(32); }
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
    // Every sample of one side is the identity signal times gain (exact zeros for gain 0), within
    // ulps units in the last place (0: bit for bit). A float gain gives the float product x·g, a
    // double one x·g rounded once.
    void expectSide(int32 channel, float gain, const char* side, int32 capture = 0, int32 ulps = 1) {
        expectScaledSide(channel, double(gain), true, side, capture, ulps);
    }
    void expectSide(int32 channel, double gain, const char* side, int32 capture = 0, int32 ulps = 1) {
        expectScaledSide(channel, gain, false, side, capture, ulps);
    }
    void expectScaledSide(int32 channel, double gain, bool floatProduct, const char* side, int32 capture,
                          int32 ulps) {
        SCOPED_TRACE(side);
        const std::vector<float> samples = played(channel);
        ASSERT_GE(samples.size(), size_t(kPannerMeasureBlocks - 1) * kPannerRoadBlock);
        if (gain == 0.) {
            size_t loud = 0;
            for (float s : samples) loud += s != 0.f;
            EXPECT_EQ(loud, 0u) << "a side at gain 0 is silent";
            return;
        }
        int64 frame = 0;
        ASSERT_TRUE(locateScaledFrame(samples, gain, floatProduct, frame, std::max(ulps, 1) + 1, capture))
            << "sample 0 is " << samples[0];
        for (size_t i = 0; i < samples.size(); ++i) {
            const float x = identitySample(capture, frame + int64(i));
            const float expected = floatProduct ? x * float(gain) : float(double(x) * gain);
            if (!withinUlps(samples[i], expected, ulps)) {
                ADD_FAILURE() << "sample " << i << " is " << samples[i] << ", x·g gives " << expected;
                return;
            }
        }
    }

    MonoStandIn* mono = nullptr;
};
