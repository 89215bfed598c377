// Injected faults on the dummy device, each with the report it must produce: what the
// counters say, which event is raised, and what the identity checker finds in the capture.
#include <gtest/gtest.h>

#include <unistd.h>

#include "components/halyx/core/notifythread.h"
#include "components/halyx/dummy/dummydriver.h"
#include "components/halyx/testsig/checker.h"
#include "tests/halyx/unit/dummytesting.h"

using namespace halyx;
using namespace halyx::dummy;
using halyx::testsig::Checker;

namespace {

constexpr int32 kDummyFaultBlock = 4096; // 85.3 ms at 48 kHz: far above the timer's jitter, even under load
constexpr int64 kAt = 4;

} // namespace

enum class DummyFaultKind { kNone, kDrop, kLateWithinFifo, kLateOverflow, kStall, kUnplug };

namespace {

struct DummyFaultCase {
    const char* name;
    DummyFaultKind fault;
    uint64 xruns;
    uint64 deadlineMisses;
    Checker::Fault checked;
    int64 gapFrames; // frames missing at block kAt
    bool removed;    // "deviceWasRemoved" raised, capture ends at block kAt
};

class DummyFault : public testing::TestWithParam<DummyFaultCase> {};

} // namespace

TEST_P(DummyFault, producesItsReport) {
    const DummyFaultCase& c = GetParam();
    halyxtest::RecordingNotifier notifier;
    DummyDriver d;
    NotifyThread notify(&notifier);
    notify.addDriver(&d);
    std::string error;
    ASSERT_TRUE(d.control().configure("in=1,out=1,rate=48000,block=4096,periods=3", error)) << error;
    ASSERT_TRUE(d.open(error)) << error;
    halyxtest::RecordingClient client(d, 0, kDummyFaultBlock * 20);
    d.setProcessClient(&client);
    switch (c.fault) {
    case DummyFaultKind::kNone:
        break;
    case DummyFaultKind::kDrop:
        d.control().injectDrop(kAt, 100);
        break;
    case DummyFaultKind::kLateWithinFifo:
        d.control().injectLate(kAt, 100000);
        break;
    case DummyFaultKind::kLateOverflow:
        d.control().injectLate(kAt, 360000);
        break;
    case DummyFaultKind::kStall:
        d.control().stallCallback(kAt, 120000);
        break;
    case DummyFaultKind::kUnplug:
        d.control().unplug(kAt);
        break;
    }
    ASSERT_TRUE(d.start());
    for (int32 i = 0; i < 600 && client.blocks.load() < 10 && d.isRunning(); ++i) usleep(10000);
    d.stop();
    d.setProcessClient(nullptr);

    EXPECT_EQ(d.control().getXruns(), c.xruns);
    EXPECT_EQ(d.control().getDeadlineMisses(), c.deadlineMisses);
    Checker checker(0, 0, 24);
    checker.feed(client.samples.data(), client.count.load());
    const Checker::Report& r = checker.finish();
    EXPECT_EQ(r.fault, c.checked) << checker.describe();
    if (c.checked == Checker::Fault::kGap) {
        EXPECT_EQ(r.faults, 1) << checker.describe();
        EXPECT_EQ(r.position, kAt * kDummyFaultBlock);
        EXPECT_EQ(r.expectedFrame, kAt * kDummyFaultBlock);
        EXPECT_EQ(r.foundFrame, kAt * kDummyFaultBlock + c.gapFrames);
        EXPECT_TRUE(notifier.waitFor(Event::kOverloadDetected, 2000));
    }
    if (c.removed) {
        EXPECT_EQ(r.length, kAt * kDummyFaultBlock);
        EXPECT_TRUE(d.isLost());
        EXPECT_TRUE(notifier.waitFor(Event::kDeviceWasRemoved, 2000));
    } else {
        EXPECT_GE(r.length, 10 * kDummyFaultBlock);
        EXPECT_EQ(notifier.countOf(Event::kDeviceWasRemoved), 0);
    }
    notify.removeDriver(&d);
}

INSTANTIATE_TEST_SUITE_P(
    Injections, DummyFault,
    testing::Values(
        DummyFaultCase{"none", DummyFaultKind::kNone, 0, 0, Checker::Fault::kNone, 0, false},
        DummyFaultCase{"drop100Frames", DummyFaultKind::kDrop, 1, 0, Checker::Fault::kGap, 100, false},
        DummyFaultCase{"lateWakeWithinFifo", DummyFaultKind::kLateWithinFifo, 0, 0, Checker::Fault::kNone, 0,
                       false},
        // 360 ms late with a FIFO of three 85.3 ms periods: three whole periods lost.
        DummyFaultCase{"lateWakeOverflow", DummyFaultKind::kLateOverflow, 1, 0, Checker::Fault::kGap,
                       3 * kDummyFaultBlock, false},
        // 120 ms in one cycle: its deadline passes, but the FIFO absorbs the delay.
        DummyFaultCase{"stalledCallback", DummyFaultKind::kStall, 0, 1, Checker::Fault::kNone, 0, false},
        DummyFaultCase{"unplugAtBlock", DummyFaultKind::kUnplug, 0, 0, Checker::Fault::kNone, 0, true}),
    [](const testing::TestParamInfo<DummyFaultCase>& info) { return std::string(info.param.name); });
