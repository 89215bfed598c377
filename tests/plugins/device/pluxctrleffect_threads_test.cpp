// The controller device's two rings with the UI thread and an audio thread running at once: the
// touched values the UI thread queues while blocks take them, and the output parameters the
// blocks report while the UI idle step drains them. Each side checks what it sees; the
// ThreadSanitizer run of this program checks the hand-over itself.
#include "sequencer/plugins/device/pluxctrleffect.h"

#include "sequencer/plugins/device/pluxparamvalue.h"
#include "tests/support/plugins/treedevice.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

namespace {

using treedevice::ParamRow;
using treedevice::TreeDevice;

constexpr int32 kEditable = 16;
constexpr int32 kReadOnly = 4;
constexpr int32 kRounds = 400;
// Below the step between two edits (1 / kRounds), above a float's rounding of a value near 1.
constexpr double kFloatStep = 1e-6;

// The value of edit k (1..kRounds) of a parameter: rising, so that a block that took an older
// value after a newer one shows as a fall.
double editValue(int32 round) {
    return static_cast<double>(round) / kRounds;
}

// The value block b reports for a read-only parameter: rising too.
double reportedValue(int32 block) {
    return (block + 1.) / (block + 2.);
}

std::vector<ParamRow> threadRows() {
    std::vector<ParamRow> rows;
    for (int32 id = 0; id < kEditable; ++id) rows.push_back({id, 0, PluxParamValue::kAutomatable, 0});
    for (int32 id = kEditable; id < kEditable + kReadOnly; ++id)
        rows.push_back({id, 0, PluxParamValue::kReadOnly, 0});
    return rows;
}

} // namespace

TEST(PluxCtrlEffectThreads, blocksTakeTheUiEditsInOrderAndTheUiTakesTheReportedValuesInOrder) {
    TreeDevice tree({}, threadRows());
    PluxCtrlEffect* device = tree.device;
    ASSERT_EQ(device->buildParameterTree(), kEditable + kReadOnly);
    device->setProcessorAttached(true);

    std::atomic<bool> uiDone{false};
    // Audio thread only, read after the join.
    std::vector<double> lastTaken(kEditable, 0.);
    int32 fallsTaken = 0;
    int32 unknownIds = 0;
    int32 blocks = 0;
    std::thread audio([&] {
        for (;;) {
            // The UI's last edit was queued before it said it was done.
            const bool last = uiDone.load(std::memory_order_acquire);
            device->prepareEvents(-1., -1., 0, 0.);
            IPluxParameterChanges* changes = device->prepareParameterChanges(-1., -1., false, false);
            for (int32 i = 0; i < changes->getParameterCount(); ++i) {
                IPluxParamValueQueue* queue = changes->getParameterData(i);
                const auto id = static_cast<int32>(queue->getParameterId());
                int32 offset = 0;
                Plux::ParamValue value = 0.;
                if (id < 0 || id >= kEditable || queue->getPoint(0, &offset, &value) != kResultOk) {
                    ++unknownIds;
                    continue;
                }
                // An edit stores the exact value and then the value's own float form, so a block
                // may see the two; anything further back is an older edit.
                if (value < lastTaken[id] - kFloatStep) ++fallsTaken;
                lastTaken[id] = value;
            }
            IPluxParameterChanges* out = device->getOutputParameterChanges();
            const auto reported = static_cast<Plux::ParamID>(kEditable + blocks % kReadOnly);
            if (IPluxParamValueQueue* queue = out->addParameterData(reported, nullptr))
                queue->addPoint(0, reportedValue(blocks), nullptr);
            device->finishBlock(blocks * 64, 0, 0., 1. / 48000.);
            ++blocks;
            if (last && device->getTouchedRing().pendingCount() == 0) break;
            std::this_thread::yield();
        }
    });

    std::vector<double> lastSeen(kReadOnly, 0.);
    int32 fallsSeen = 0;
    for (int32 round = 1; round <= kRounds; ++round) {
        for (int32 id = 0; id < kEditable; ++id)
            device->performEdit(static_cast<Plux::ParamID>(id), editValue(round));
        device->idleParameters();
        for (int32 r = 0; r < kReadOnly; ++r) {
            const double seen = device->findParameterNode(PluxCtrlEffect::tagOfParameter(kEditable + r))
                                    ->getNormalizedValue();
            if (seen < lastSeen[r] - kFloatStep) ++fallsSeen;
            lastSeen[r] = std::max(lastSeen[r], seen);
        }
        if (round % 8 == 0) std::this_thread::yield();
    }
    uiDone.store(true, std::memory_order_release);
    audio.join();
    device->idleParameters();

    EXPECT_EQ(unknownIds, 0);
    EXPECT_EQ(fallsTaken, 0) << "a block took an older edit after a newer one";
    for (int32 id = 0; id < kEditable; ++id)
        EXPECT_NEAR(lastTaken[id], editValue(kRounds), kFloatStep)
            << "parameter " << id << " lost its last edit";
    EXPECT_EQ(fallsSeen, 0) << "the UI took an older report after a newer one";
    const int64 dropped = device->getParamChangeRing().countDropped();
    for (int32 r = 0; r < kReadOnly; ++r) {
        const double final =
            device->findParameterNode(PluxCtrlEffect::tagOfParameter(kEditable + r))->getNormalizedValue();
        EXPECT_GT(final, 0.) << "read-only parameter " << r << " never reached the UI";
        if (dropped == 0) {
            // The last block that reported parameter r.
            int32 block = blocks - 1;
            while (block % kReadOnly != r) --block;
            EXPECT_NEAR(final, reportedValue(block), 1e-6) << "read-only parameter " << r;
        }
    }
    EXPECT_GT(blocks, 0);
}
