// A channel's sends heard on the dummy device: the identity signal passes "Stereo In" into a
// stand-in audio channel whose own output routes nowhere; its sends feed the mix bus of "Stereo
// Out", which plays on the device's first playback ports. A send with level L reaches the bus as
// x·L before the fader, or x·g·L after the stand-in's fader g; switching it off gives exact zeros
// within one sub-block; in summing mode 0 the send the user switches on switches the rack's other
// sends off; automation played into the send switches and levels the engine's send, and a
// bypassed send plays nothing.
//
// The pan law is 0 dB (code 2), under which the sends' centred stereo panners pass their channels
// unchanged; the samples are compared within a few units of the float's last place, since the
// engine multiplies the gains in its own order.
#include "sequencer/audio/graph/tree/pluxprocessroot.h"
#include "sequencer/mixer/engine/channels/pluxchannel.h"
#include "sequencer/mixer/engine/levels/pluxfadercurve.h"
#include "sequencer/mixer/engine/levels/pluxvolumevalue.h"
#include "sequencer/mixer/slots/asendslot.h"
#include "sequencer/mixer/slots/aslotfolder.h"
#include "sequencer/mixer/slots/iautomationsource.h"
#include "tests/audio/graph/identityblocks.h"
#include "tests/mixer/engine/identityframes.h"
#include "tests/mixer/engine/signalroad.h"
#include "tests/mixer/engine/sinktap.h"

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int32 kSendBlock = SignalRoadTest::kBlock;
constexpr int32 kSendRun = 64;

bool nearly(float sample, double expected) {
    return std::fabs(double(sample) - expected) <= 1e-6 + 1e-5 * std::fabs(expected);
}

// Where samples from index from on are the identity signal of capture channel 0 times gain.
bool locateSend(const std::vector<float>& samples, size_t from, double gain, int64& frame) {
    if (samples.size() < from + kSendRun || gain == 0.0) return false;
    bool found = false;
    visitScaledCodeFrames(samples[from], gain, 64, 0, [&](int64 f) {
        bool match = true;
        for (int32 k = 0; k < kSendRun && match; ++k)
            match = nearly(samples[from + size_t(k)], gain * identitySample(0, f + k));
        if (match) {
            frame = f;
            found = true;
        }
        return match;
    });
    return found;
}

// The first index in [from, size) whose sample is not x(frame + i - from)·gain; size when all are.
size_t firstSendDeparture(const std::vector<float>& samples, size_t from, int64 frame, double gain) {
    for (size_t i = from; i < samples.size(); ++i)
        if (!nearly(samples[i], gain * identitySample(0, frame + int64(i - from)))) return i;
    return samples.size();
}

// An automation source of the test: the points it is given, for any node; the read mode asked.
class ScriptedAutomation : public IAutomationSource {
public:
    int32 readAutomation(PDeviceNode*, FObject*, double, int32 mode, Point* out, int32 capacity) override {
        lastMode = mode;
        ++reads;
        int32 n = 0;
        for (const Point& point : points)
            if (n < capacity) out[n++] = point;
        return n;
    }
    FUnknown* getAutomationOwner(PDeviceNode*) override { return nullptr; }

    std::vector<Point> points;
    int32 lastMode = 0;
    int32 reads = 0;
};

class SendRoad : public SignalRoadTest {
protected:
    void SetUp() override {
        SignalRoadTest::SetUp();
        startRoad(4.0);
        if (HasFatalFailure()) return;
        ChannelSetup audio = *PLUXChannel::getInstalledChannelSetup(PLUXChannel::kKindAudio);
        audio.sendCount = 2;
        PLUXChannel::installChannelSetup(PLUXChannel::kKindAudio, audio);
        ASSERT_TRUE(
            idleUntil([&] { return root->getSuspendCount() == 0 && root->getPendingResumes() == 0; }, 60000));
        standIn = StandInChannel::addTo(*mixer, "Audio 1", 1);
        ASSERT_NE(standIn, nullptr);
        route(standIn, input, output);
        ASSERT_TRUE(standIn->setMonitoring(true));
        // Only the sends reach "Stereo Out".
        standIn->getOutputBusValue()->setValueWith(0, true);
        deliver();
        ASSERT_NE(standIn->getSendFolder(), nullptr);
        ASSERT_EQ(standIn->getSendFolder()->countSlots(), 2);
        for (int32 i = 0; i < 2; ++i) {
            sends[i] = static_cast<ASendSlot*>(standIn->getSendFolder()->getSlot(i));
            ASSERT_TRUE(sends[i]->setTargetBus(output->getMixBus())) << "send " << i;
        }
        standIn->getVolumeValue()->setGain(0.5);
        sink.attach(dummy()->control(), 0);
        ASSERT_TRUE(settle());
    }
    void TearDown() override {
        ASendSlot::setAutomationSource(nullptr);
        SignalRoadTest::TearDown();
    }

    bool settle() { return settleInto(sink); }
    bool play(int64 blocks) { return playInto(sink, blocks); }
    double fader() const { return standIn->getVolumeValue()->getGain(); }
    double inputGain() const {
        return input->getVolumeValue()->getGain() * output->getVolumeValue()->getGain();
    }
    // What a send adds to the bus: x·L before the fader, x·g·L after it.
    double sendGain(ASendSlot* send) const {
        return inputGain() * (send->isPreFaderSend() ? 1.0 : fader()) * send->getLevel();
    }
    // The sink over blocks plays x·gain from the first sample on.
    void expectPlays(double gain, int64 blocks = 16) {
        sink.skip();
        ASSERT_TRUE(play(blocks));
        if (gain == 0.0) {
            size_t loud = 0;
            for (float s : sink.samples)
                if (s != 0.0f) ++loud;
            EXPECT_EQ(loud, 0u) << "samples that are not exactly 0";
            return;
        }
        int64 frame = 0;
        ASSERT_TRUE(locateSend(sink.samples, 0, gain, frame)) << "no x·" << gain << " on the bus";
        EXPECT_EQ(firstSendDeparture(sink.samples, 0, frame, gain), sink.samples.size());
    }

    StandInChannel* standIn = nullptr;
    ASendSlot* sends[2] = {};
    SinkTap sink{kSendBlock};
};

// Level, pre/post and switch, each set by the user or by the program, reach the engine's send.
TEST_F(SendRoad, aSendReachesItsBusAtItsLevelBeforeOrAfterTheFader) {
    ASSERT_NE(fader(), 1.0);
    const struct {
        const char* what;
        bool pre;
        float level;
        bool asEdit;
    } cases[] = {
        {"post-fader, edited", false, 0.5f, true},
        {"pre-fader, edited", true, 0.5f, true},
        {"post-fader, set by the program", false, 0.25f, false},
        {"pre-fader, set by the program", true, 0.75f, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASendSlot* send = sends[0];
        if (c.asEdit) {
            send->getPrePostValue()->setValueWith(c.pre ? 1 : 0, true);
            send->getLevelValue()->setGain(c.level);
            send->getLevelValue()->valueEdited();
            send->getOnValue()->setValueWith(1, true);
        } else {
            send->setPreFader(c.pre);
            send->setLevel(c.level);
            send->setActive(true);
        }
        ASSERT_TRUE(settle());
        ASSERT_TRUE(send->isOn());
        expectPlays(sendGain(send));
        send->getOnValue()->setValueWith(0, true);
        ASSERT_TRUE(settle());
        expectPlays(0.0);
    }
}

// Switching a send off fades its split to exact zeros within one sub-block.
TEST_F(SendRoad, switchingASendOffGivesExactZerosWithinASubBlock) {
    const int32 sub = root->getSubBlockSize();
    ASSERT_GT(sub, 0);
    ASendSlot* send = sends[0];
    send->setLevel(0.5f);
    send->getOnValue()->setValueWith(1, true);
    ASSERT_TRUE(settle());
    const double gain = sendGain(send);
    ASSERT_TRUE(play(8));
    int64 frame = 0;
    ASSERT_TRUE(locateSend(sink.samples, 0, gain, frame));
    send->getOnValue()->setValueWith(0, true);
    expectResumedAfterIdle("off");
    ASSERT_TRUE(play(16));
    const size_t at = firstSendDeparture(sink.samples, 0, frame, gain);
    ASSERT_LT(at + size_t(2 * kSendBlock), sink.samples.size()) << "it never went off";
    const size_t silentFrom = at - at % size_t(kSendBlock) + size_t(sub);
    size_t loud = 0;
    for (size_t i = silentFrom; i < sink.samples.size(); ++i)
        if (sink.samples[i] != 0.0f) ++loud;
    EXPECT_EQ(loud, 0u) << "samples that are not exactly 0 after the fade's sub-block";
}

// Summing mode 0: the send the user switches on switches the others off, and the bus carries it
// alone; with summing on both sends add up on the bus.
TEST_F(SendRoad, inSummingModeZeroTheSendSwitchedOnIsTheOnlyOne) {
    UValue* summing = standIn->getSendFolder()->findValue("summingMode");
    ASSERT_NE(summing, nullptr);
    sends[0]->setLevel(0.5f);
    sends[1]->setLevel(0.25f);
    const struct {
        const char* what;
        int32 summingMode;
        bool firstStaysOn;
    } cases[] = {{"summing mode 0", 0, false}, {"summing on", 1, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        summing->setValue(c.summingMode);
        sends[0]->getOnValue()->setValueWith(1, true);
        sends[1]->getOnValue()->setValueWith(0, true);
        ASSERT_TRUE(settle());
        sends[1]->getOnValue()->setValueWith(1, true);
        ASSERT_TRUE(settle());
        EXPECT_EQ(sends[0]->isOn(), c.firstStaysOn);
        EXPECT_TRUE(sends[1]->isOn());
        expectPlays(sendGain(sends[1]) + (c.firstStaysOn ? sendGain(sends[0]) : 0.0));
    }
}

// Automation played into a send switches and levels the engine's send; a bypassed send plays
// nothing (also when it is routed again) and marks the bypass, and the next playback reads in
// mode 3.
TEST_F(SendRoad, automationPlaysTheSwitchAndTheLevelIntoTheEngine) {
    ScriptedAutomation automation;
    ASendSlot::setAutomationSource(&automation);
    ASendSlot* send = sends[0];
    send->setLevel(1.0f);
    send->getOnValue()->setValueWith(1, true);
    ASSERT_TRUE(settle());
    const double quarter =
        PLUXFaderCurve::gainToPosition(0.25, PLUXFaderCurve::getFaderLaw(), true) / 32767.0;
    const double heardQuarter =
        PLUXFaderCurve::positionToGain(quarter * 32767.0, PLUXFaderCurve::getFaderLaw());

    automation.points = {{ASendSlot::kTagVolume, quarter}};
    send->playAutomation(nullptr, 0.0, 0);
    EXPECT_EQ(automation.lastMode, ASendSlot::kAutomationReadMode);
    ASSERT_TRUE(settle());
    expectPlays(inputGain() * fader() * heardQuarter);

    automation.points = {{ASendSlot::kTagOn, 0.0}};
    send->playAutomation(nullptr, 0.0, 0);
    ASSERT_TRUE(settle());
    expectPlays(0.0);

    automation.points = {{ASendSlot::kTagOn, 1.0}};
    send->playAutomation(nullptr, 0.0, 0);
    ASSERT_TRUE(settle());
    expectPlays(inputGain() * fader() * heardQuarter);

    send->setBypass(true);
    ASSERT_TRUE(send->isBypassed());
    const int32 reads = automation.reads;
    send->playAutomation(nullptr, 0.0, 0);
    EXPECT_EQ(automation.reads, reads) << "a bypassed send read automation";
    EXPECT_TRUE(send->hasSlotFlag(ASlot::kFlag80));
    // Routed again while bypassed, the send stays silent.
    ASSERT_TRUE(send->setTargetBus(output->getMixBus()));
    ASSERT_TRUE(settle());
    expectPlays(0.0);
    send->setBypass(false);
    send->playAutomation(nullptr, 0.0, 0);
    EXPECT_EQ(automation.lastMode, ASendSlot::kAutomationReadAfterBypass);
    EXPECT_FALSE(send->hasSlotFlag(ASlot::kFlag80));
}

} // namespace
