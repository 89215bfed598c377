// The channel panner heard on the signal road: a mono stand-in channel monitors the first capture
// channel of "Stereo In" (the identity signal) and feeds "Stereo Out". Its panner pans it onto
// both sides: the sink's left is x·gL and its right x·gR, with (gL, gR) the standard panner's
// gains for the pan law and position, within 1 ulp; nothing else pans the signal (under the
// -3 dB law the centre gives 0.70710677 once, never 0.5). Changing the mixer's pan law reaches
// every panner of the mixer at the next block. A send of the mono channel onto the stereo bus is
// panned by the send's own panner.
#include "sequencer/audio/graph/disk/pluxoprecorder.h"
#include "sequencer/audio/graph/disk/pluxoptrack.h"
#include "sequencer/audio/graph/tree/pluxprocessroot.h"
#include "sequencer/audio/streams/aspeakerarrangement.h"
#include "sequencer/mixer/engine/channels/pluxchannel.h"
#include "sequencer/mixer/engine/mixerdevice/pluxmixerdevice.h"
#include "sequencer/mixer/engine/routing/pluxbusvalue.h"
#include "sequencer/mixer/processors/pluxctrlpanner.h"
#include "sequencer/mixer/resumeenginelater.h"
#include "sequencer/mixer/slots/asendslot.h"
#include "sequencer/mixer/slots/aslotfolder.h"
#include "sequencer/plugins/device/pluxparamvalue.h"
#include "sequencer/plugins/host/pluxaudiocomponent.h"
#include "sequencer/plugins/panner/pluxstandardpanner.h"
#include "tests/audio/graph/identityblocks.h"
#include "tests/mixer/engine/monoroad.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

class PannerRoad : public MonoRoadTest {
protected:
    void SetUp() override {
        SignalRoadTest::SetUp();
        startMonoRoad();
        if (HasFatalFailure()) return;
        panner = static_cast<PluxCtrlPanner*>(mono->getPannerDevice());
        ASSERT_NE(panner, nullptr);
        ASSERT_TRUE(settle());
    }

    void setPan(double x) { setPanOf(panner, x); }
    static void setPanOf(PluxCtrlPanner* which, double x) {
        PluxParamValue* pan = which->findParameterNode(IChannelPanner::kTagPanX);
        ASSERT_NE(pan, nullptr);
        // As the mixer strip edits it.
        pan->setNormalizedValue(x);
        pan->valueEdited();
        which->idle();
    }
    static const Plux::StandardPanner* componentOf(PluxCtrlPanner* p) {
        PluxAudioComponent* holder = p ? p->getProcessor() : nullptr;
        return holder ? static_cast<Plux::StandardPanner*>(
                            Plux::FObject::fromUnknown(static_cast<FUnknown*>(holder->getComponent())))
                      : nullptr;
    }

    PluxCtrlPanner* panner = nullptr;
};

TEST_F(PannerRoad, aMonoChannelIsPannedOnceOntoBothSidesUnderEachLaw) {
    EXPECT_EQ(panner->getPannerType(), PluxCtrlPanner::kTypeMonoToStereo);
    const Plux::StandardPanner* component = componentOf(panner);
    ASSERT_NE(component, nullptr);
    EXPECT_EQ(component->getKind(), Plux::kKindMonoToStereo);
    for (int32 law = 0; law < 5; ++law) {
        mixer->setPanLaw(law);
        for (const double x : {0.0, 0.25, 0.5, 0.75, 1.0}) {
            SCOPED_TRACE("law " + std::to_string(law) + ", panX " + std::to_string(x));
            setPan(x);
            ASSERT_TRUE(settle());
            float gainL = 0.f, gainR = 0.f;
            Plux::pannerLawGains(Plux::kKindMonoToStereo, law, float(x), gainL, gainR);
            expectSide(0, gainL, "left");
            expectSide(1, gainR, "right");
            if (HasFatalFailure()) return;
        }
    }
}

TEST_F(PannerRoad, theCentreUnderTheMinus3DbLawIsPannedOnceNeverTwice) {
    mixer->setPanLaw(Plux::kLawMinus3);
    setPan(0.5);
    ASSERT_TRUE(settle());
    // 0.70710677 once; a second pan (the bus spreading the panned signal again) would give 0.5.
    expectSide(0, 0.70710677f, "left");
    expectSide(1, 0.70710677f, "right");
}

TEST_F(PannerRoad, aMonoSendOntoAStereoBusPansWithItsOwnPanner) {
    ASlotFolder* sends = mono->getSendFolder();
    ASSERT_TRUE(sends && sends->countSlots() > 0);
    auto* send = static_cast<ASendSlot*>(sends->getSlot(0));
    auto* sendPanner =
        static_cast<PluxCtrlPanner*>(send->getPanner() ? send->getPanner()->getDevice() : nullptr);
    ASSERT_NE(sendPanner, nullptr);
    // Only the send feeds "Stereo Out": the channel's main output goes nowhere, its own panner at
    // hard left would be heard on the left only.
    setPan(0.0);
    mono->getOutputBusValue()->setValueWith(PLUXBusValue::kNoBus, true);
    deliver();
    ASSERT_TRUE(send->setTargetBus(output->getMixBus()));
    // Switched on at unity, as the strip edits them.
    send->setLevel(1.f);
    send->onValueEdited(send->getLevelValue(), 0.0);
    send->getOnValue()->setValue(1);
    send->onValueEdited(send->getOnValue(), 0.0);
    mixer->setPanLaw(Plux::kLawMinus3);
    setPanOf(sendPanner, 0.25);
    ASSERT_TRUE(settle());
    EXPECT_EQ(sendPanner->getPannerType(), PluxCtrlPanner::kTypeMonoToStereo);
    float gainL = 0.f, gainR = 0.f;
    Plux::pannerLawGains(Plux::kKindMonoToStereo, Plux::kLawMinus3, 0.25f, gainL, gainR);
    expectSide(0, gainL, "left");
    expectSide(1, gainR, "right");
}

// A stereo channel's Balance panner at 0.25 keeps its left side and halves its right.
TEST_F(PannerRoad, aStereoChannelInBalanceKeepsItsLeftAndHalvesItsRight) {
    // Only the stereo channel feeds the output.
    mono->getOutputBusValue()->setValueWith(PLUXBusValue::kNoBus, true);
    StandInChannel* stereo = StandInChannel::addTo(*mixer, "Stereo 1", 2);
    ASSERT_NE(stereo, nullptr);
    route(stereo, input, output);
    ASSERT_TRUE(stereo->setMonitoring(true));
    expectResumedAfterIdle("routing the stereo channel");
    auto* balance = static_cast<PluxCtrlPanner*>(stereo->getPannerDevice());
    ASSERT_NE(balance, nullptr);
    EXPECT_EQ(balance->getPannerType(), PluxCtrlPanner::kTypeStereoBalance);
    mixer->setPanLaw(Plux::kLawMinus3);
    setPanOf(balance, 0.25);
    ASSERT_TRUE(settle());
    expectSide(0, 1.f, "left", 0);
    expectSide(1, 0.5f, "right", 1);
    mixer->removeChannel(stereo);
}

TEST_F(PannerRoad, aNewPanLawReachesEveryPannerAtTheNextBlock) {
    std::vector<PluxCtrlPanner*> panners;
    for (int32 i = 0; PLUXChannel* channel = mixer->getChannel(i); ++i)
        if (auto* p = static_cast<PluxCtrlPanner*>(channel->getPannerDevice())) panners.push_back(p);
    ASSERT_GE(panners.size(), 3u) << "the input, output and mono channels";
    for (const int32 law : {Plux::kLawEqualPower, Plux::kLawMinus6}) {
        SCOPED_TRACE(law);
        mixer->setPanLaw(law);
        deliver();
        ASSERT_TRUE(runBlocks(2));
        for (PluxCtrlPanner* p : panners) {
            const Plux::StandardPanner* component = componentOf(p);
            ASSERT_NE(component, nullptr);
            EXPECT_EQ(component->getPannerState().panLaw, law);
        }
    }
}

} // namespace

namespace {

// A pan move is heard as a ramp: hard left to hard right under the 0 dB law, the right side
// climbs from silence to the full signal over the panner's ramp length and stays there.
TEST_F(PannerRoad, aPanMoveRampsOverTheRampLength) {
    mixer->setPanLaw(Plux::kLaw0);
    setPan(0.0);
    ASSERT_TRUE(settle());
    const Plux::StandardPanner* component = componentOf(panner);
    ASSERT_NE(component, nullptr);
    const int32 rampLength = component->getRampLength();
    ASSERT_GT(rampLength, 0);

    SinkTap sink{kPannerRoadBlock};
    sink.attach(dummy()->control(), 1);
    ASSERT_TRUE(runBlocks(2));
    sink.skip();
    setPan(1.0);
    ASSERT_TRUE(runBlocks(kPannerMeasureBlocks));
    sink.drain();
    dummy()->control().setPlaybackTap(-1, nullptr);
    const std::vector<float>& samples = sink.samples;

    size_t start = 0;
    while (start < samples.size() && samples[start] == 0.f) ++start;
    ASSERT_LT(start + size_t(rampLength) + 128, samples.size()) << "the move was not heard in time";
    // After the ramp: the identity signal at gain 1; it tells the frame of every sample.
    const size_t tail = start + size_t(rampLength) + 16;
    const std::vector<float> after(samples.begin() + std::ptrdiff_t(tail), samples.end());
    int64 frame = 0;
    ASSERT_TRUE(locateScaledFrame(after, 1.f, frame, 1)) << "the full signal after the ramp";
    auto gainAt = [&](size_t i) {
        const float x = identitySample(0, frame - int64(tail) + int64(i));
        return std::fabs(x) > 1e-3f ? double(samples[i]) / double(x) : -1.0;
    };
    // Below full gain exactly over the ramp; rising all the way.
    size_t below = 0;
    double last = 0.0;
    for (size_t i = start; i < tail; ++i) {
        const double g = gainAt(i);
        if (g < 0.0) continue;
        EXPECT_GE(g, last - 1e-6) << "sample " << i - start << " of the ramp falls";
        last = g;
        if (g < 1.0 - 1e-6) ++below;
    }
    EXPECT_NEAR(double(below), double(rampLength), 2.0 + double(rampLength) / 100.0)
        << "the gain reaches the new side over the ramp length";
    EXPECT_NEAR(gainAt(start + size_t(rampLength) / 2), 0.5, 0.02) << "half-way at half the ramp";
}

// The panner finds the channel it belongs to (a send's panner too); nothing answers the track
// mixer device, which this program does not have, and other names give nothing.
TEST_F(PannerRoad, thePannerFindsItsChannelByName) {
    EXPECT_EQ(panner->findObject(PluxCtrlPanner::kChannelObjectName), static_cast<FObject*>(mono));
    EXPECT_EQ(panner->findObject(PluxCtrlPanner::kTrackDeviceObjectName), nullptr);
    EXPECT_EQ(panner->findObject("Channel"), nullptr);
    EXPECT_EQ(panner->findObject(nullptr), nullptr);
    ASlotFolder* sends = mono->getSendFolder();
    ASSERT_TRUE(sends && sends->countSlots() > 0);
    auto* send = static_cast<ASendSlot*>(sends->getSlot(0));
    auto* sendPanner =
        static_cast<PluxCtrlPanner*>(send->getPanner() ? send->getPanner()->getDevice() : nullptr);
    ASSERT_NE(sendPanner, nullptr);
    EXPECT_EQ(sendPanner->findObject(PluxCtrlPanner::kChannelObjectName), static_cast<FObject*>(mono));
    // A panner outside a channel has none.
    auto* loose = new PluxCtrlPanner;
    EXPECT_EQ(loose->findObject(PluxCtrlPanner::kChannelObjectName), nullptr);
    loose->release();
}

} // namespace

namespace {

// A mono channel onto a mono output has a mono-to-mono panner, which passes the signal unchanged
// whatever its position.
TEST_F(PannerRoad, aMonoToMonoChannelPassesItsSignalUnchanged) {
    PluxOpHalyxOutputBus* monoOut = mixer->addOutputBus(String("Mono Out"), ASpeakerArrangement::kMono, true);
    ASSERT_NE(monoOut, nullptr);
    auto* monoChannel = static_cast<PLUXOutputChannel*>(mixer->findChannelByBus(monoOut, false));
    ASSERT_NE(monoChannel, nullptr);
    ASSERT_TRUE(monoChannel->isTypeOf("PLUXOutputChannel"));
    route(mono, input, monoChannel);
    ASSERT_TRUE(settle());
    EXPECT_EQ(panner->getPannerType(), PluxCtrlPanner::kTypeMonoToMono);
    // The first playback channel after "Stereo Out"'s two.
    const int32 playback = 2;
    for (const double x : {0.0, 0.5, 1.0}) {
        SCOPED_TRACE("panX " + std::to_string(x));
        setPan(x);
        ASSERT_TRUE(settle());
        expectSide(playback, 1.f, "mono");
        if (HasFatalFailure()) return;
    }
}

} // namespace

namespace {

// A 5.1 channel into "Stereo Out" has no panning (type 7): its first two speakers are copied onto
// the two sides unchanged.
TEST_F(PannerRoad, aSurroundChannelIntoStereoCopiesItsChannels) {
    mono->getOutputBusValue()->setValueWith(PLUXBusValue::kNoBus, true);
    PluxOpHalyxInputBus* surroundIn =
        mixer->addInputBus(String("Surround In"), ASpeakerArrangement::k51, true);
    ASSERT_NE(surroundIn, nullptr);
    auto* surroundInput = static_cast<PLUXInputChannel*>(mixer->findChannelByBus(surroundIn, true));
    ASSERT_NE(surroundInput, nullptr);
    ASSERT_TRUE(surroundInput->isTypeOf("PLUXInputChannel"));
    surroundInput->notifyRecorderBus();
    StandInChannel* surround = StandInChannel::addTo(*mixer, "Surround 1", 3);
    ASSERT_NE(surround, nullptr);
    route(surround, surroundInput, output);
    ASSERT_TRUE(surround->setMonitoring(true));
    ASSERT_TRUE(settle());
    ASSERT_EQ(surround->getInputArrangement().getSpeakerCount(), 6);
    auto* copying = static_cast<PluxCtrlPanner*>(surround->getPannerDevice());
    ASSERT_NE(copying, nullptr);
    EXPECT_EQ(copying->getPannerType(), PluxCtrlPanner::kTypeNoPanning);
    EXPECT_EQ(copying->getClassID(), PluxCtrlPanner::standardPannerId());
    // The surround input takes the capture channels after "Stereo In"'s two.
    expectSide(0, 1.f, "left", 2);
    expectSide(1, 1.f, "right", 3);
    mixer->removeChannel(surround);
}

} // namespace
