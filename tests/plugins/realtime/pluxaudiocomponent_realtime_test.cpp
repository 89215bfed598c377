// The host's process calls on a realtime thread, counted by the interposer: a "Test Gain" run
// through the processor holder, with a gain change in every block and parameter-only flushes,
// makes no allocation, lock or file call there, the module's own calls included.
#include "sequencer/plugins/host/pluxaudiocomponent.h"

#include "sequencer/audio/graph/patchers/pluxconnectionarrangement.h"
#include "sequencer/audio/streams/aspeakerarrangement.h"
#include "sequencer/base/threads/frealtimethread.h"
#include "sequencer/foundation/containers/cmarray.h"
#include "sequencer/foundation/files/fnfilesystem.h"
#include "sequencer/foundation/files/fnpath.h"
#include "sequencer/foundation/modules/fcomponentregistry.h"
#include "sequencer/foundation/modules/fhostcontext.h"
#include "sequencer/foundation/modules/fmodule.h"
#include "tests/mixer/realtime/realtimeinterpose.h"
#include "tests/plugins/testplugin/testplugin.h"
#include "tests/support/plugins/fakeplughost.h"
#include "tests/support/plugins/hostedplugin.h"

#include <gtest/gtest.h>

#include <cmath>
#include <thread>

namespace {

template <typename Work> void onRealtimeThread(Work work) {
    std::thread thread([&] {
        FRealtimeThread::mark();
        work();
        // The thread's own end (its state freed) is not the work's.
        FRealtimeThread::unmark();
    });
    thread.join();
}

} // namespace

TEST(PluxAudioComponentRealtime, theProcessCallsMakeNoAllocationLockOrFileCall) {
    FComponentRegistry registry;
    ASSERT_TRUE(hostedplugin::addModule(registry, SEQ_TEST_PLUGIN_FILE));

    // The counter sees what the module does on a marked thread.
    RealtimeCalls::reset();
    onRealtimeThread([&] {
        if (FUnknown* object = registry.createInstanceEx(FUID(testplugin::kProcessorClass), false))
            object->release();
    });
    ASSERT_GT(RealtimeCalls::count(RealtimeCalls::kAllocation), 0)
        << "the module's allocations are not counted";

    PluxAudioComponent* holder =
        PluxAudioComponent::createByClassID(FUID(testplugin::kProcessorClass), &registry);
    ASSERT_NE(holder, nullptr);
    ASSERT_TRUE(holder->initialize());
    constexpr int32 kSamples = 64;
    ASSERT_TRUE(holder->setupProcessing({0, Plux::kSample32, kSamples, 48000.}));
    holder->setActive(true);
    holder->setProcessing(true);
    float left[kSamples], right[kSamples], outLeft[kSamples], outRight[kSamples];
    for (int32 s = 0; s < kSamples; s++) right[s] = left[s] = float(std::sin(s * 0.1));
    float* in[2] = {left, right};
    float* out[2] = {outLeft, outRight};
    float** inputs[1] = {in};
    float** outputs[1] = {out};
    ASSERT_TRUE(hostedplugin::prepareStereoBuffers(*holder, inputs, outputs));

    fakeplughost::FakeParameterChanges changes;
    PluxMaskedProcessRecord record;
    record.numSamples = kSamples;
    record.inputParameterChanges = &changes;
    RealtimeCalls::reset();
    onRealtimeThread([&] {
        for (int block = 0; block < 500; block++) {
            changes.clear();
            changes.change(testplugin::kGainId, (block % 10) / 10.);
            record.inputSilence = block % 3 == 0 ? 1u : 0u;
            holder->processMasked(record);
            if (block % 7 == 0) holder->flushParameters(record, block % 2 == 0);
        }
    });
    EXPECT_EQ(RealtimeCalls::total(), 0) << RealtimeCalls::firstName();

    // The unconnected channels' own buffers, bound again, keep it so.
    ASSERT_TRUE(holder->prepareBuffers(nullptr, nullptr, nullptr, nullptr));
    RealtimeCalls::reset();
    onRealtimeThread([&] {
        for (int block = 0; block < 100; block++) holder->processMasked(record);
    });
    EXPECT_EQ(RealtimeCalls::total(), 0) << RealtimeCalls::firstName();

    holder->setProcessing(false);
    holder->setActive(false);
    holder->release();
    registry.unloadAll();
}
