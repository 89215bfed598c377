// "Test Gain" loaded into its controller device and run by the device's own operator on a
// realtime thread, counted by the interposer: while the UI thread edits the gain through its value
// and runs the device's idle step, the blocks (the device's events, parameter changes and end of
// block around the plug-in's process call) make no allocation, lock or file call.
#include "sequencer/plugins/device/pluxctrlinternaleffect.h"

#include "sequencer/base/threads/frealtimethread.h"
#include "sequencer/foundation/modules/fcomponentregistry.h"
#include "sequencer/plugins/device/pluxparamvalue.h"
#include "sequencer/plugins/host/pluxaudiocomponent.h"
#include "tests/mixer/realtime/realtimeinterpose.h"
#include "tests/plugins/testplugin/testplugin.h"
#include "tests/support/plugins/fedeffect.h"
#include "tests/support/plugins/hostedplugin.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

namespace {

class FedDevice : public PluxCtrlInternalEffect {
public:
    static constexpr int32 kBlock = 128;

protected:
    PluxOpEffect* makeEngineOperator() override { return new fedeffect::FedEffect(kBlock, 48000.); }
};

} // namespace

TEST(PluxCtrlInternalEffectRealtime, theDevicesBlocksMakeNoAllocationLockOrFileCall) {
    FComponentRegistry registry;
    ASSERT_TRUE(hostedplugin::addModule(registry, SEQ_TEST_PLUGIN_FILE));
    auto* device = new FedDevice;
    device->setComponentRegistry(&registry);
    ASSERT_TRUE(device->instantiateClass(registry.findComponent(FUID(testplugin::kProcessorClass)), nullptr));
    auto* effect = static_cast<fedeffect::FedEffect*>(device->getEngineOperator());
    ASSERT_TRUE(fedeffect::makeStereo(*device->getProcessor()));
    // The device gave the operator the plug-in's busses: the tables are made again for them, as
    // the engine does after a change of the graph.
    effect->setRingSize(1);
    ASSERT_TRUE(effect->connectBuffers());
    effect->setActive(true);
    effect->startProcessing();
    float left[FedDevice::kBlock], right[FedDevice::kBlock];
    for (int32 s = 0; s < FedDevice::kBlock; s++)
        right[s] = left[s] = float(0.5 * std::sin(2. * M_PI * 440. * s / 48000.));
    effect->feed(left, right);
    PluxParamValue* gain = device->findParameterNode(PluxCtrlEffect::tagOfParameter(testplugin::kGainId));
    ASSERT_NE(gain, nullptr);
    ASSERT_TRUE(effect->process()) << "the first block sends nothing new";

    std::atomic<bool> done{false};
    RealtimeCalls::reset();
    std::thread audio([&] {
        FRealtimeThread::mark();
        for (int32 block = 0; block < 3000; ++block) effect->process();
        FRealtimeThread::unmark();
        done = true;
    });
    int32 edits = 0;
    while (!done) {
        gain->setNormalized(float((edits % 40) / 40.));
        gain->valueEdited();
        device->idle();
        ++edits;
        std::this_thread::yield();
    }
    audio.join();
    EXPECT_EQ(RealtimeCalls::total(), 0) << RealtimeCalls::firstName();
    EXPECT_GT(edits, 0);
    effect->stopProcessing();
    effect->setActive(false);
    device->release();
    registry.unloadAll();
}
