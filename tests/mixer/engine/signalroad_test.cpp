// The signal road through the mixer's channels, sample by sample: the identity signal on the dummy
// device's first two capture ports enters "Stereo In", passes its input channel (fader g1) into the
// channel's recorder bus, is monitored by a stand-in audio channel (g2) that feeds "Stereo Out",
// whose output channel (g3) plays it on the device's first playback ports. Every sample the
// recorder holds is x·g1 and every sample the sink plays is ((x·g1)·g2)·g3 in float, where x is
// the identity sample and each g the fader's gain. A fader move ramps over one sub-block and then
// holds; a mute fades to exact zeros within one sub-block and back; the output channel's click
// reaches its device bus. After every operation the next idle pass leaves the root unsuspended.
//
// The pan law is 0 dB (code 2), under which a centred stereo panner passes its channels
// unchanged.
#include "sequencer/audio/graph/busses/pluxhalyxbuspin.h"
#include "sequencer/audio/graph/busses/pluxophalyxbus.h"
#include "sequencer/audio/graph/busses/pluxophalyxoutputbus.h"
#include "sequencer/audio/graph/disk/pluxoprecorder.h"
#include "sequencer/audio/graph/disk/pluxoptrack.h"
#include "sequencer/audio/graph/operators/pluxaudioclick.h"
#include "sequencer/audio/graph/scheduling/pluxprocesstimer.h"
#include "sequencer/mixer/devices/pdeviceparameters.h"
#include "sequencer/mixer/engine/channels/pluxchannel.h"
#include "sequencer/mixer/engine/levels/pluxvolumevalue.h"
#include "tests/audio/graph/identityblocks.h"
#include "tests/mixer/engine/identityframes.h"
#include "tests/mixer/engine/signalroad.h"
#include "tests/mixer/engine/sinktap.h"

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int32 kSignalRoadRate = SignalRoadTest::kRate;
constexpr int32 kSignalRoadBlock = SignalRoadTest::kBlock;
constexpr int32 kRoadSeconds = kSanitizedBuild ? 2 : 10;

// The three faders of the road, in the order the signal meets them.
enum Stage { kInput, kStandIn, kOutput, kStages };

struct Gains {
    float g[kStages];
    // What the road makes of x, each stage's gain after the previous one.
    float through(float x) const { return ((x * g[kInput]) * g[kStandIn]) * g[kOutput]; }
};

// Where the samples from index from on stand in the identity signal of capture channel 0 passed
// through gains: the frame of samples[from]. The 64 samples from there on must match, so that a
// neighbouring code that rounds to the same product is not taken.
bool locateFrame(const std::vector<float>& samples, size_t from, const Gains& gains, int64& frame) {
    constexpr int32 kRun = 64;
    if (samples.size() < from + kRun) return false;
    const double total = double(gains.g[kInput]) * gains.g[kStandIn] * gains.g[kOutput];
    if (total == 0.0) return false;
    bool found = false;
    visitScaledCodeFrames(samples[from], total, 4, 0, [&](int64 f) {
        bool match = true;
        for (int32 k = 0; k < kRun && match; ++k)
            match = samples[from + size_t(k)] == gains.through(identitySample(0, f + k));
        if (match) {
            frame = f;
            found = true;
        }
        return match;
    });
    return found;
}

// The first index in [from, to) whose sample is not x(frame + i - from) through gains; to when
// all are.
size_t firstDeparture(const std::vector<float>& samples, size_t from, size_t to, int64 frame,
                      const Gains& gains) {
    for (size_t i = from; i < to; ++i)
        if (samples[i] != gains.through(identitySample(0, frame + int64(i - from)))) return i;
    return to;
}

std::string describeAt(const std::vector<float>& samples, size_t at, int64 frame, const Gains& gains) {
    std::ostringstream text;
    text << "sample " << at;
    if (at < samples.size())
        text << " is " << samples[at] << ", the road gives " << gains.through(identitySample(0, frame));
    return text.str();
}

class SignalRoad : public SignalRoadTest {
protected:
    void SetUp() override {
        SignalRoadTest::SetUp();
        startRoad(kRoadSeconds + 2.0);
        if (HasFatalFailure()) return;
        // The open's own changes are carried out first.
        ASSERT_TRUE(
            idleUntil([&] { return root->getSuspendCount() == 0 && root->getPendingResumes() == 0; }, 60000));
        standIn = StandInChannel::addTo(*mixer, "Audio 1", 1);
        ASSERT_NE(standIn, nullptr);
        ASSERT_EQ(mixer->countAudioChannels(), 1);
        expectResumedAfterIdle("adding the stand-in");
        route(standIn, input, output);
        ASSERT_EQ(standIn->getRecorderBus(), recorderBus()) << "the input routing installs the recorder";
        ASSERT_EQ(standIn->getOutputBusOperator(), output->getMixBus()) << "the output routing";
        ASSERT_TRUE(standIn->setMonitoring(true));
        expectResumedAfterIdle("routing");
        channels[kInput] = input;
        channels[kStandIn] = standIn;
        channels[kOutput] = output;
        sink.attach(control(), 0);
        ASSERT_TRUE(settle());
    }

    halyx::dummy::Control& control() { return dummy()->control(); }
    PluxOpRecorder* recorderBus() const { return static_cast<PluxOpRecorder*>(input->getRecorderBus()); }

    // Idle passes until the root runs unsuspended with nothing pending, then blocks past every
    // fade; the sink starts afresh.
    bool settle() { return settleInto(sink); }
    UValue* muteOf(Stage stage) { return channels[stage]->getValueById(kTagMute); }
    void setFader(Stage stage, double gain) { channels[stage]->getVolumeValue()->setGain(gain); }
    Gains currentGains() const {
        Gains gains{};
        for (int32 s = 0; s < kStages; ++s) gains.g[s] = channels[s]->getVolumeValue()->getGain();
        return gains;
    }
    // blocks more blocks into the sink.
    bool play(int64 blocks) { return playInto(sink, blocks); }

    StandInChannel* standIn = nullptr;
    PLUXChannel* channels[kStages] = {};
    SinkTap sink{kSignalRoadBlock};
};

// Ten seconds with three faders off unity: the recorder holds x·g1 on both channels and the sink
// plays ((x·g1)·g2)·g3, frame after frame, without a gap.
TEST_F(SignalRoad, everySampleIsTheIdentityThroughTheThreeFaders) {
    setFader(kInput, 0.8);
    setFader(kStandIn, 1.7);
    setFader(kOutput, 0.6);
    expectResumedAfterIdle("the fader moves");
    ASSERT_TRUE(settle());
    const Gains gains = currentGains();
    for (int32 s = 0; s < kStages; ++s) ASSERT_NE(gains.g[s], 1.0f) << "stage " << s << " stays at unity";

    ASSERT_TRUE(play(int64(kRoadSeconds) * kSignalRoadRate / kSignalRoadBlock));
    ASSERT_GE(sink.samples.size(), size_t(kRoadSeconds - 1) * kSignalRoadRate);
    int64 frame = 0;
    ASSERT_TRUE(locateFrame(sink.samples, 0, gains, frame)) << describeAt(sink.samples, 0, 0, gains);
    const size_t departure = firstDeparture(sink.samples, 0, sink.samples.size(), frame, gains);
    EXPECT_EQ(departure, sink.samples.size())
        << describeAt(sink.samples, departure, frame + int64(departure), gains);

    // The recorder: both channels at x·g1.
    PluxOpRecorder& recorder = *recorderBus();
    int64 first = 0;
    int32 count = 0;
    ASSERT_TRUE(recorder.getRecordedRange(first, count));
    const int32 frames = count < kSignalRoadRate ? count : kSignalRoadRate;
    ASSERT_GT(frames, 64);
    std::vector<float> recorded(size_t(frames) * 2);
    ASSERT_TRUE(recorder.readRecorded(first + count - frames, frames, recorded.data()));
    std::vector<float> left(static_cast<size_t>(frames));
    for (int32 i = 0; i < frames; ++i) left[size_t(i)] = recorded[size_t(i) * 2];
    const Gains inputOnly{{gains.g[kInput], 1.0f, 1.0f}};
    int64 recordedFrame = 0;
    ASSERT_TRUE(locateFrame(left, 0, inputOnly, recordedFrame));
    int32 wrong = 0;
    for (int32 i = 0; i < frames; ++i)
        for (int32 c = 0; c < 2; ++c)
            if (recorded[size_t(i) * 2 + size_t(c)] != identitySample(c, recordedFrame + i) * gains.g[kInput])
                ++wrong;
    EXPECT_EQ(wrong, 0) << "recorded samples that are not x·g1";
}

// A fader move, on each stage in turn: the first changed sample starts a block; over one
// sub-block the gain is start + (i + 1)·increment, the rest of that block holds where the ramp
// ended, and from the next block on the new gain holds.
TEST_F(SignalRoad, aFaderMoveRampsOverOneSubBlockThenHolds) {
    const int32 sub = root->getSubBlockSize();
    ASSERT_GT(sub, 0);
    ASSERT_LE(sub, kSignalRoadBlock);
    const struct {
        Stage stage;
        double to;
    } moves[] = {{kStandIn, 1.9}, {kInput, 0.45}, {kOutput, 1.3}, {kStandIn, 0.3}};
    for (const auto& move : moves) {
        SCOPED_TRACE(testing::Message() << "stage " << move.stage << " to " << move.to);
        ASSERT_TRUE(settle());
        const Gains before = currentGains();
        ASSERT_TRUE(play(8));
        int64 frame = 0;
        ASSERT_TRUE(locateFrame(sink.samples, 0, before, frame));
        setFader(move.stage, move.to);
        const Gains after = currentGains();
        ASSERT_NE(after.g[move.stage], before.g[move.stage]);
        expectResumedAfterIdle("a fader move");
        ASSERT_TRUE(play(16));

        const size_t at = firstDeparture(sink.samples, 0, sink.samples.size(), frame, before);
        ASSERT_LT(at + size_t(2 * kSignalRoadBlock), sink.samples.size()) << "the move never sounded";
        EXPECT_EQ(at % size_t(kSignalRoadBlock), 0u) << "the ramp starts inside a block";
        const size_t blockStart = at - at % size_t(kSignalRoadBlock);
        const float start = before.g[move.stage];
        const float increment = (after.g[move.stage] - start) * static_cast<float>(1.0 / sub);
        const float held = start + static_cast<float>(sub) * increment;
        int32 wrong = 0;
        for (int32 i = 0; i < kSignalRoadBlock; ++i) {
            Gains ramp = before;
            ramp.g[move.stage] = i < sub ? start + static_cast<float>(i + 1) * increment : held;
            const size_t index = blockStart + size_t(i);
            if (sink.samples[index] != ramp.through(identitySample(0, frame + int64(index)))) ++wrong;
        }
        EXPECT_EQ(wrong, 0) << "samples of the ramp block off the ramp";
        const size_t next = blockStart + size_t(kSignalRoadBlock);
        const size_t departure =
            firstDeparture(sink.samples, next, sink.samples.size(), frame + int64(next), after);
        EXPECT_EQ(departure, sink.samples.size())
            << describeAt(sink.samples, departure, frame + int64(departure), after);
    }
}

// Muting a channel of the road, or soloing another audio channel, fades the sink to exact zeros
// within one sub-block; undoing it brings the road back, exactly, from the next block on.
TEST_F(SignalRoad, aMuteOrASoloElsewhereFadesToExactZerosWithinASubBlockAndComesBack) {
    const int32 sub = root->getSubBlockSize();
    ASSERT_GT(sub, 0);
    StandInChannel* other = StandInChannel::addTo(*mixer, "Audio 2", 2);
    ASSERT_NE(other, nullptr);
    const struct {
        const char* what;
        UValue* value;
    } silencers[] = {
        {"mute on the stand-in", muteOf(kStandIn)},
        {"mute on the output channel", muteOf(kOutput)},
        {"mute on the input channel", muteOf(kInput)},
        {"solo on another audio channel", other->getValueById(PMixerChannel::kTagSolo)},
    };
    for (const auto& c : silencers) {
        SCOPED_TRACE(c.what);
        ASSERT_NE(c.value, nullptr);
        ASSERT_TRUE(settle());
        const Gains gains = currentGains();
        ASSERT_TRUE(play(8));
        int64 frame = 0;
        ASSERT_TRUE(locateFrame(sink.samples, 0, gains, frame));

        c.value->setValueWith(1, true);
        expectResumedAfterIdle("on");
        ASSERT_TRUE(play(16));
        const size_t at = firstDeparture(sink.samples, 0, sink.samples.size(), frame, gains);
        ASSERT_LT(at + size_t(2 * kSignalRoadBlock), sink.samples.size()) << "it never sounded";
        const size_t silentFrom = at - at % size_t(kSignalRoadBlock) + size_t(sub);
        size_t loud = 0;
        for (size_t i = silentFrom; i < sink.samples.size(); ++i)
            if (sink.samples[i] != 0.0f) ++loud;
        EXPECT_EQ(loud, 0u) << "samples that are not exactly 0 after the fade's sub-block";

        const size_t silentEnd = sink.samples.size();
        c.value->setValueWith(0, true);
        expectResumedAfterIdle("off");
        ASSERT_TRUE(play(16));
        size_t back = silentEnd;
        while (back < sink.samples.size() && sink.samples[back] == 0.0f) ++back;
        ASSERT_LT(back + size_t(2 * kSignalRoadBlock), sink.samples.size()) << "the road did not come back";
        const size_t resumed = back - back % size_t(kSignalRoadBlock) + size_t(kSignalRoadBlock);
        const size_t departure =
            firstDeparture(sink.samples, resumed, sink.samples.size(), frame + int64(resumed), gains);
        EXPECT_EQ(departure, sink.samples.size())
            << describeAt(sink.samples, departure, frame + int64(departure), gains);
    }
}

// The output channel's click switch and click gains reach its device output bus, and a click
// scheduled while the road is muted sounds on the sink as the bus renders it.
TEST_F(SignalRoad, theOutputChannelsClickReachesItsDeviceBus) {
    auto* deviceBus = static_cast<PluxOpHalyxOutputBus*>(output->getDeviceBus());
    ASSERT_NE(deviceBus, nullptr);
    ASSERT_TRUE(deviceBus->isTypeOf("PluxOpHalyxOutputBus"));
    const bool madeClick = !PluxAudioClick::getInstance() && PluxAudioClick::createInstance();
    ASSERT_NE(PluxAudioClick::getInstance(), nullptr);

    EXPECT_FALSE(deviceBus->isClickEnabled());
    output->getClickValue()->setValueWith(1, true);
    expectResumedAfterIdle("click on");
    EXPECT_TRUE(deviceBus->isClickEnabled());
    // The click volume scales both click gains of the bus.
    PLUXVolumeValue* clickVolume = output->getClickVolumeValue();
    clickVolume->setGain(0.5);
    deliver();
    const float gainLeft = deviceBus->getClickGainLeft();
    const float gainRight = deviceBus->getClickGainRight();
    EXPECT_GT(gainLeft, 0.0f);
    EXPECT_GT(gainRight, 0.0f);
    const double half = clickVolume->getGain();
    clickVolume->setGain(0.25);
    deliver();
    const double ratio = clickVolume->getGain() / half;
    EXPECT_FLOAT_EQ(deviceBus->getClickGainLeft(), float(gainLeft * ratio));
    EXPECT_FLOAT_EQ(deviceBus->getClickGainRight(), float(gainRight * ratio));

    // Only the click: the stand-in is muted.
    muteOf(kStandIn)->setValueWith(1, true);
    ASSERT_TRUE(settle());
    PluxProcessTimer* clock = PluxProcessTimer::getProcessTimer();
    ASSERT_NE(clock, nullptr);
    ASSERT_TRUE(PluxAudioClick::getInstance()->scheduleB(clock->getPosition() + kSignalRoadRate / 5, false));
    ASSERT_TRUE(play(kSignalRoadRate / 2 / kSignalRoadBlock));
    const int32 length = PluxAudioClick::clickLength(kSignalRoadRate);
    std::vector<float> clickLeft(size_t(length), 0.0f);
    std::vector<float> clickRight(size_t(length), 0.0f);
    PluxAudioClick reference;
    reference.scheduleB(0, false);
    reference.render(false, length, 0, deviceBus->getClickGainLeft(), deviceBus->getClickGainRight(),
                     clickLeft.data(), clickRight.data());
    size_t start = 0;
    while (start < sink.samples.size() && sink.samples[start] == 0.0f) ++start;
    ASSERT_LT(start + size_t(length), sink.samples.size()) << "no click sounded";
    const std::vector<float> heard(sink.samples.begin() + long(start),
                                   sink.samples.begin() + long(start) + length);
    EXPECT_EQ(heard, clickLeft) << "what sounded is not the bus's click";

    output->getClickValue()->setValueWith(0, true);
    expectResumedAfterIdle("click off");
    EXPECT_FALSE(deviceBus->isClickEnabled());
    if (madeClick) {
        // No block may render the click while it goes.
        root->suspend();
        PluxAudioClick::deleteInstance();
        root->resume();
    }
}

// Unplugged and plugged back, the device busses' pins keep their connections and the road
// resumes: the sink shows one gap, before and after which every sample is the identity through
// the faders (the device plugged back counts its frames anew).
TEST_F(SignalRoad, resumesAfterUnplugAndPlugBackWithOnlyTheUnplugsGap) {
    const Gains gains = currentGains();
    ASSERT_TRUE(play(16));
    int64 frame = 0;
    ASSERT_TRUE(locateFrame(sink.samples, 0, gains, frame));
    auto* inputBus = static_cast<PluxOpHalyxBus*>(input->getDeviceBus());
    auto* outputBus = static_cast<PluxOpHalyxBus*>(output->getDeviceBus());
    ASSERT_EQ(inputBus->countPins(), 2);
    ASSERT_EQ(outputBus->countPins(), 2);

    control().unplug();
    ASSERT_TRUE(idleUntil([&] { return device->getHandle() == nullptr; }, 60000));
    for (int32 k = 0; k < 2; ++k) {
        EXPECT_TRUE(device->getOutput(k)->isConnectedTo(inputBus->getPin(k))) << "capture " << k;
        EXPECT_TRUE(device->getInput(k)->isConnectedTo(outputBus->getPin(k))) << "playback " << k;
    }
    control().plugBack();
    ASSERT_TRUE(idleUntil([&] { return device->getHandle() != nullptr; }, 60000));
    ASSERT_TRUE(
        idleUntil([&] { return root->getSuspendCount() == 0 && root->getPendingResumes() == 0; }, 60000));
    ASSERT_TRUE(play(64));

    const size_t gap = firstDeparture(sink.samples, 0, sink.samples.size(), frame, gains);
    ASSERT_LT(gap, sink.samples.size()) << "no gap";
    // The road again from a block on, to the end.
    size_t from = gap - gap % size_t(kSignalRoadBlock) + size_t(kSignalRoadBlock);
    int64 after = -1;
    for (; from + size_t(kSignalRoadBlock) < sink.samples.size(); from += size_t(kSignalRoadBlock))
        if (locateFrame(sink.samples, from, gains, after)) break;
    ASSERT_GE(after, 0) << "the road did not resume";
    const size_t departure = firstDeparture(sink.samples, from, sink.samples.size(), after, gains);
    EXPECT_EQ(departure, sink.samples.size())
        << "a second gap: " << describeAt(sink.samples, departure, after, gains);
    EXPECT_GE(sink.samples.size() - from, size_t(32 * kSignalRoadBlock)) << "too little after the gap";
}

} // namespace
