// The fixture of the signal-road tests: the dummy device at 96 kHz and 256 frames (four times
// realtime, the identity signal on its capture ports; realtime pace in sanitizer builds), the
// mixer opened with its "Stereo In" and "Stereo Out" channels, the recorders' rings sized by a
// multitrack side of the test, the pan law at 0 dB (code 2, under which a centred panner passes
// its channels unchanged), and the operations the tests do as the mixer's views would: routing a
// stand-in audio channel by editing its routing values, delivering the values' change messages
// and checking that the next idle pass leaves the root unsuspended.
#pragma once

#include "sequencer/audio/graph/busses/pluxopbus.h"
#include "sequencer/audio/graph/tree/imultitrackdeviceside.h"
#include "sequencer/audio/graph/tree/pluxprocessroot.h"
#include "sequencer/base/objects/updatehandler.h"
#include "sequencer/mixer/engine/channels/pluxinputchannel.h"
#include "sequencer/mixer/engine/channels/pluxoutputchannel.h"
#include "sequencer/mixer/engine/levels/pluxfadercurve.h"
#include "sequencer/mixer/engine/mixerdevice/pluxmixerdevice.h"
#include "sequencer/mixer/engine/routing/pluxbusvalue.h"
#include "sequencer/win/edition/editionstore.h"
#include "tests/mixer/engine/enginegraphtest.h"
#include "tests/mixer/engine/sinktap.h"
#include "tests/mixer/engine/standinchannel.h"
#include "tests/support/sanitizedbuild.h"

#include <string>

class SignalRoadTest : public EngineGraphTest {
public:
    static constexpr int32 kRate = 96000;
    static constexpr int32 kBlock = 256;
    static constexpr int32 kZeroDbPanLaw = 2;

protected:
    // The identity signal on every capture port, unless signals names others (the dummy's
    // "signal<k>=..." keys, comma-separated).
    static std::string dummyConfig(const std::string& signals = "signal=identity") {
        return std::string("in=8,out=8,rate=96000,block=256,speed=") + (kSanitizedBuild ? "1" : "4") +
               ",periods=1024," + signals;
    }

    // The device, the mixer and its two device channels; preRecordSeconds sizes the recorders'
    // rings. Call from SetUp (it asserts).
    void startRoad(double preRecordSeconds, const std::string& signals = "signal=identity") {
        useProductSetups();
        savedPanLaw = PLUXFaderCurve::getPanLaw();
        PLUXFaderCurve::setPanLaw(kZeroDbPanLaw);
        preRecord.seconds = preRecordSeconds;
        setMultitrackDeviceSide(&preRecord);
        startDevice(dummyConfig(signals));
        ASSERT_TRUE(mixer->activate());
        ASSERT_EQ(mixer->countInputChannels(), 1);
        ASSERT_EQ(mixer->countOutputChannels(), 1);
        input = static_cast<PLUXInputChannel*>(mixer->getInputChannel(0));
        output = static_cast<PLUXOutputChannel*>(mixer->getOutputChannel(0));
        ASSERT_TRUE(input->isTypeOf("PLUXInputChannel"));
        ASSERT_TRUE(output->isTypeOf("PLUXOutputChannel"));
        input->notifyRecorderBus();
    }
    void TearDown() override {
        EngineGraphTest::TearDown();
        setMultitrackDeviceSide(nullptr);
        PLUXFaderCurve::setPanLaw(savedPanLaw);
    }

    // The values' change messages reach the channels.
    static void deliver() {
        if (UpdateHandler* handler = UpdateHandler::instance(false)) handler->deliverDeferedChanges(nullptr);
    }
    // The stand-in monitors from's recorder bus and feeds to's mix bus, as a routing edit does.
    static void route(StandInChannel* channel, PLUXInputChannel* from, PLUXOutputChannel* to) {
        channel->getInputBusValue()->setValueWith(from->getRecorderBus()->getBusId(), true);
        channel->getOutputBusValue()->setValueWith(to->getMixBus()->getBusId(), true);
        deliver();
    }
    // The value of id as the mixer's views take it (by id, which makes the channel hear its edits),
    // edited.
    static void edit(PLUXChannel* channel, int32 id, int32 value) {
        UValue* v = channel->getValueById(id);
        ASSERT_NE(v, nullptr) << id;
        v->setValueWith(value, true);
    }
    // Idle passes, after the values' change messages, until the root runs unsuspended with
    // nothing pending; false after a minute.
    bool idleUntilResumed() {
        deliver();
        return idleUntil([&] { return root->getSuspendCount() == 0 && root->getPendingResumes() == 0; },
                         60000);
    }
    // idleUntilResumed, then blocks past every fade; tap starts afresh.
    bool settleInto(SinkTap& tap) {
        if (!idleUntilResumed()) return false;
        if (!runBlocks(32)) return false;
        tap.skip();
        return true;
    }
    // The values' change messages delivered, blocks more blocks, what they played added to tap.
    bool playInto(SinkTap& tap, int64 blocks) {
        deliver();
        if (!runBlocks(blocks)) return false;
        tap.drain();
        return true;
    }
    // The next idle pass carries out every resume the operation scheduled.
    void expectResumedAfterIdle(const char* what) {
        deliver();
        idleStep();
        EXPECT_EQ(root->getSuspendCount(), 0) << what;
        EXPECT_EQ(root->getPendingResumes(), 0) << what;
    }

    // The recording side of the multitrack device.
    class PreRecord : public IMultitrackDeviceSide {
    public:
        double getPreRecordSeconds() override { return seconds; }
        double seconds = 4.0;
    };

    PreRecord preRecord;
    int32 savedPanLaw = 0;
    PLUXInputChannel* input = nullptr;
    PLUXOutputChannel* output = nullptr;
};
