// The effect operator's block path through the plug-in side of its processor on a realtime
// thread, counted by the interposer: "Test Gain" blocks with a gain change in every block, silent
// and unconnected inputs, and parameter-only flushes make no allocation, lock or file call, the
// module's own calls included.
#include "sequencer/plugins/host/pluxblockprocessor.h"

#include "sequencer/base/threads/frealtimethread.h"
#include "sequencer/foundation/modules/fcomponentregistry.h"
#include "tests/mixer/realtime/realtimeinterpose.h"
#include "tests/plugins/testplugin/testplugin.h"
#include "tests/support/plugins/fakeplughost.h"
#include "tests/support/plugins/fedeffect.h"
#include "tests/support/plugins/hostedplugin.h"

#include <gtest/gtest.h>

#include <cmath>
#include <thread>

namespace {

class GainChangesDevice : public IPluxBlockDevice {
public:
    IPluxEventList* prepareEvents(double, double, int64, double) override { return nullptr; }
    IPluxParameterChanges* prepareParameterChanges(double, double, bool, bool) override { return &changes; }
    IPluxEventList* getOutputEvents() override { return nullptr; }
    IPluxParameterChanges* getOutputParameterChanges() override { return nullptr; }
    bool finishBlock(int64, int64, double, double) override { return true; }
    fakeplughost::FakeParameterChanges changes;
};

} // namespace

TEST(PluxBlockProcessorRealtime, theOperatorsBlocksMakeNoAllocationLockOrFileCall) {
    FComponentRegistry registry;
    ASSERT_TRUE(hostedplugin::addModule(registry, SEQ_TEST_PLUGIN_FILE));
    PluxAudioComponent* holder =
        PluxAudioComponent::createByClassID(FUID(testplugin::kProcessorClass), &registry);
    ASSERT_NE(holder, nullptr);
    ASSERT_TRUE(holder->initialize());
    ASSERT_TRUE(fedeffect::makeStereo(*holder));
    auto* processor = new PluxBlockProcessor(holder);
    constexpr int32 kSamples = 64;
    auto* effect = new fedeffect::FedEffect(kSamples, 48000.);
    GainChangesDevice device;
    effect->setBlockDevice(&device);
    effect->setProcessor(processor);
    ASSERT_TRUE(effect->connectBuffers());
    effect->setActive(true);
    effect->startProcessing();
    float left[kSamples], right[kSamples];
    for (int32 s = 0; s < kSamples; s++) right[s] = left[s] = float(std::sin(s * 0.1));

    RealtimeCalls::reset();
    std::thread audio([&] {
        FRealtimeThread::mark();
        for (int32 block = 0; block < 600; block++) {
            device.changes.clear();
            device.changes.change(testplugin::kGainId, (block % 10) / 10.);
            if (block % 5 == 0) effect->setInputSilent(0);
            // Now and then unconnected: the holder's own buffers are bound.
            if (block % 50 == 0)
                effect->feed(nullptr, nullptr);
            else if (block % 50 == 1)
                effect->feed(left, right);
            effect->process();
            if (block % 7 == 0) {
                effect->requestFlush();
                effect->flushParameters();
            }
        }
        FRealtimeThread::unmark();
    });
    audio.join();
    EXPECT_EQ(RealtimeCalls::total(), 0) << RealtimeCalls::firstName();

    effect->stopProcessing();
    effect->setActive(false);
    effect->release();
    processor->release();
    holder->release();
    registry.unloadAll();
}
