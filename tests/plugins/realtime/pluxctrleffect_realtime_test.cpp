// The controller device's realtime hand-over on a realtime thread, counted by the interposer:
// while the UI thread edits values and drains the output parameters, the blocks' "prepare
// events", "prepare parameter changes" and "finish block" make no allocation, lock or file call.
#include "sequencer/plugins/device/pluxctrleffect.h"

#include "sequencer/base/threads/frealtimethread.h"
#include "tests/mixer/realtime/realtimeinterpose.h"
#include "tests/support/plugins/treedevice.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

TEST(PluxCtrlEffectRealtime, theBlockHandOverMakesNoAllocationLockOrFileCall) {
    std::vector<treedevice::ParamRow> params;
    for (int32 id = 0; id < 16; ++id) params.push_back({id, 0, id % 4 == 3 ? 0x2 : 0x1, 0});
    treedevice::TreeDevice tree({}, params);
    PluxCtrlEffect* device = tree.device;
    ASSERT_EQ(device->buildParameterTree(), 16);
    device->setProcessorAttached(true);
    device->setStateFlag(PluxCtrlEffect::kStateWrapped, true);

    // The counter sees an allocation on a marked thread.
    RealtimeCalls::reset();
    std::thread guard([] {
        FRealtimeThread::mark();
        delete new int(1);
        FRealtimeThread::unmark();
    });
    guard.join();
    ASSERT_GT(RealtimeCalls::count(RealtimeCalls::kAllocation), 0);

    std::atomic<bool> done{false};
    RealtimeCalls::reset();
    std::thread audio([&] {
        FRealtimeThread::mark();
        for (int32 block = 0; block < 5000; ++block) {
            device->prepareEvents(-1., -1., block * 1333333, 0.);
            IPluxParameterChanges* changes = device->prepareParameterChanges(-1., -1., false, block % 5 == 0);
            (void)changes;
            // The plug-in reports its read-only parameters.
            IPluxParameterChanges* out = device->getOutputParameterChanges();
            if (IPluxParamValueQueue* queue =
                    out->addParameterData(static_cast<Plux::ParamID>(3 + 4 * (block % 4)), nullptr))
                queue->addPoint(block % 64, (block % 100) / 100., nullptr);
            device->finishBlock(block * 64, block * 1333333, 0., 1. / 48000.);
        }
        FRealtimeThread::unmark();
        done = true;
    });
    int32 edits = 0;
    while (!done) {
        device->performEdit(static_cast<Plux::ParamID>(edits % 16 == 3 ? 0 : edits % 16), (edits % 50) / 50.);
        device->idleParameters();
        ++edits;
        std::this_thread::yield();
    }
    audio.join();
    device->idleParameters();
    EXPECT_EQ(RealtimeCalls::total(), 0) << RealtimeCalls::firstName();
    EXPECT_GT(edits, 0);
}
