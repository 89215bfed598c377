/*
 * Drives a PluxCtrlEffect by hand, with no audio engine, and checks what a block takes in and
 * gives out. On the way in, edits mark a value in the touched ring and automation comes from a
 * source; prepareEvents empties the input lists and prepareParameterChanges then fills one queue
 * per parameter. On the way out, finishBlock moves output parameter points into a second ring and
 * empties the output lists, and idleParameters brings the values up to date later. The two rings
 * are the state shared between edits, blocks and idle steps, so most tests read their counts
 * between calls.
 */
#include "sequencer/plugins/device/pluxctrleffect.h"

#include "sequencer/plugins/device/pluxparamvalue.h"
#include "tests/support/plugins/treedevice.h"

#include <gtest/gtest.h>

#include <map>
#include <thread>
#include <utility>
#include <vector>

namespace {

using treedevice::ParamRow;
using treedevice::TreeDevice;

constexpr int32 kAutomate = Plux::ParameterInfo::kCanAutomate;
// A point of this kind is left out when a lane is turned into a queue; the other test points have
// kind 0.
constexpr int32 kKindSkipped = 2;

// Automation lanes of plug-in parameters: each gives its points in every range.
class FakeAutomation : public PluxCtrlEffect::IAutomationSource {
public:
    struct Lane {
        int32 parameterId;
        std::vector<Point> points;
        // Returned after the points have been copied, so a failing lane has already filled the
        // buffer and the count. The device has to go by the status and drop those points.
        int32 status = kResultOk;
    };
    std::vector<Lane> lanes;

    int32 countLanes() override { return static_cast<int32>(lanes.size()); }
    int32 getLaneTag(int32 lane) override { return PluxCtrlEffect::tagOfParameter(lanes[lane].parameterId); }
    // The time range is ignored, so each call begins again at the lane's first point. With 200
    // points and a room of 128, the call copies 128 and answers kMorePoints.
    int32 readPoints(int32 lane, double, double, Point* out, int32 room, int32& count) override {
        const std::vector<Point>& points = lanes[lane].points;
        count = 0;
        for (const Point& p : points) {
            // Tested before the copy: a lane with exactly room points leaves the loop normally and
            // answers its own status, not kMorePoints.
            if (count == room) return kMorePoints;
            out[count++] = p;
        }
        return lanes[lane].status;
    }
    // At 1000 samples a second one sample lasts 1 ms, so a point 0.025 s into the block belongs at
    // offset 25.
    double getSampleRate() override { return 1000.; }
};

// Points at 1 ms steps from the block start, values 0.01 apart.
std::vector<FakeAutomation::IAutomationSource::Point> pointsOf(int32 count, int32 skippedKinds = 0) {
    std::vector<FakeAutomation::IAutomationSource::Point> points;
    for (int32 i = 0; i < count; ++i)
        points.push_back({0.001 * i, 0.01 * i, static_cast<int16>(i < skippedKinds ? kKindSkipped : 0)});
    return points;
}

struct Touch {
    int32 id;
    double value;
};

struct TransferCase {
    const char* what;
    std::vector<Touch> touches;
    std::vector<FakeAutomation::Lane> lanes;
    bool force;
    bool skip;
    // Parameter id -> (point count, value of the first point).
    std::map<int32, std::pair<int32, double>> queues;
    // Entries still in the touched ring after the block: 1 where the edit was held back, 0 where
    // it was delivered or gave way to automation.
    int32 pendingAfter;
};

TEST(PluxRealtimeTransfer, turnsTouchedValuesAndAutomationIntoTheBlocksChanges) {
    const TransferCase cases[] = {
        {"three touches queue once, with the last value",
         {{0, 0.2}, {0, 0.5}, {0, 0.7}},
         {},
         false,
         false,
         {{0, {1, 0.7}}},
         0},
        {"two values, one queue each",
         {{0, 0.2}, {2, 0.9}},
         {},
         false,
         false,
         {{0, {1, 0.2}}, {2, {1, 0.9}}},
         0},
        {"automation beats the UI value, which is consumed",
         {{1, 0.4}},
         {{1, pointsOf(3)}},
         true,
         false,
         {{1, {3, 0.}}},
         0},
        {"skip keeps the UI values queued", {{0, 0.3}}, {}, false, true, {}, 1},
        {"automation is read only when forced or asked for",
         {{1, 0.4}},
         {{1, pointsOf(3)}},
         false,
         false,
         {{1, {1, 0.4}}},
         0},
        {"200 points in one block deliver the first 128",
         {},
         {{2, pointsOf(200)}},
         true,
         false,
         {{2, {128, 0.}}},
         0},
        {"points of kind 2 are skipped", {}, {{0, pointsOf(5, 2)}}, true, false, {{0, {3, 0.02}}}, 0},
        {"UI values wait while automation uses every queue in reserve",
         {{0, 0.6}},
         {{0, pointsOf(1)}, {1, pointsOf(1)}, {2, pointsOf(1)}, {9, pointsOf(1)}},
         true,
         false,
         {{0, {1, 0.}}, {1, {1, 0.}}, {2, {1, 0.}}, {9, {1, 0.}}},
         1},
        {"a lane that fails is skipped",
         {{0, 0.6}},
         {{0, pointsOf(4), kResultFalse}},
         true,
         false,
         {{0, {1, 0.6}}},
         0},
    };
    for (const TransferCase& c : cases) {
        SCOPED_TRACE(c.what);
        // A new device for each case, so no pending edit or queue carries over. Its parameters are
        // 0, 1 and 2; the lane for parameter 9 gets a queue although the tree has no such
        // parameter.
        TreeDevice tree({}, {{0, 0, kAutomate, 0}, {1, 0, kAutomate, 0}, {2, 0, kAutomate, 0}});
        PluxCtrlEffect* device = tree.device;
        ASSERT_EQ(device->buildParameterTree(), 3);
        // Has to come before the edits, because performEdit queues nothing while no processor is
        // attached.
        device->setProcessorAttached(true);
        FakeAutomation automation;
        automation.lanes = c.lanes;
        device->setAutomationSource(&automation);
        for (const Touch& touch : c.touches)
            device->performEdit(static_cast<Plux::ParamID>(touch.id), touch.value);

        // This empties the input changes, so it must run before prepareParameterChanges; in the
        // other order the queues just filled would be lost.
        device->prepareEvents(-1., -1., 0, 0.);
        IPluxParameterChanges* changes = device->prepareParameterChanges(0., 0.5, c.force, c.skip);
        // The block gets the device's own list, not a new object, so there is nothing to release
        // here and the next prepareEvents empties it.
        ASSERT_EQ(changes, static_cast<IPluxParameterChanges*>(&device->getInputParameterChanges()));
        // Keyed by parameter id because the cases do not fix the order of the queues.
        std::map<int32, std::pair<int32, double>> found;
        for (int32 i = 0; i < changes->getParameterCount(); ++i) {
            IPluxParamValueQueue* queue = changes->getParameterData(i);
            int32 offset = 0;
            Plux::ParamValue first = 0.;
            if (queue->getPointCount() > 0) queue->getPoint(0, &offset, &first);
            found[static_cast<int32>(queue->getParameterId())] = {queue->getPointCount(), first};
        }
        ASSERT_EQ(found.size(), c.queues.size());
        for (const auto& [id, expected] : c.queues) {
            SCOPED_TRACE(id);
            ASSERT_EQ(found.count(id), 1u);
            EXPECT_EQ(found[id].first, expected.first);
            EXPECT_NEAR(found[id].second, expected.second, 1e-6);
        }
        EXPECT_EQ(device->getTouchedRing().pendingCount(), c.pendingAfter);
        // The source is declared after the tree and is destroyed before it, so the device has to
        // let go of it first.
        device->setAutomationSource(nullptr);
    }
}

TEST(PluxRealtimeTransfer, automationPointsLandAtTheirSampleOffsets) {
    TreeDevice tree({}, {{0, 0, kAutomate, 0}});
    ASSERT_EQ(tree.device->buildParameterTree(), 1);
    FakeAutomation automation;
    // Point times are absolute, on the same scale as the block's 2.0 to 2.1. The second point lies
    // 25.5 samples after the start, so truncating gives 25 where rounding up would give 26. No
    // processor is attached: automation gets through without one, unlike edits.
    automation.lanes = {{0, {{2.010, 0.5, 0}, {2.0255, 0.75, 0}}}};
    tree.device->setAutomationSource(&automation);
    IPluxParameterChanges* changes = tree.device->prepareParameterChanges(2.0, 2.1, true, false);
    ASSERT_EQ(changes->getParameterCount(), 1);
    int32 offset = 0;
    Plux::ParamValue value = 0.;
    ASSERT_EQ(changes->getParameterData(0)->getPoint(1, &offset, &value), kResultOk);
    EXPECT_EQ(offset, 25) << "(2.0255 - 2.0) x 1000, truncated";
    EXPECT_EQ(value, 0.75);
    tree.device->setAutomationSource(nullptr);
}

TEST(PluxRealtimeTransfer, aValueIsQueuedAgainOnceTheBlockTookIt) {
    TreeDevice tree({}, {{0, 0, kAutomate, 0}});
    ASSERT_EQ(tree.device->buildParameterTree(), 1);
    PluxCtrlEffect* device = tree.device;
    device->performEdit(0, 0.3);
    EXPECT_EQ(device->getTouchedRing().pendingCount(), 0) << "nothing is queued without a processor";
    device->setProcessorAttached(true);
    // The second round matters: if the first block left the value marked as pending, the edit to
    // 0.2 would never be queued again.
    for (double x : {0.1, 0.2}) {
        device->performEdit(0, x);
        EXPECT_EQ(device->getTouchedRing().pendingCount(), 1);
        IPluxParameterChanges* changes = device->prepareParameterChanges(-1., -1., false, false);
        ASSERT_EQ(changes->getParameterCount(), 1);
        // Starts at a value no queue should give, so the check for 0 shows that getPoint wrote the
        // offset.
        int32 offset = -1;
        Plux::ParamValue value = 0.;
        changes->getParameterData(0)->getPoint(0, &offset, &value);
        EXPECT_EQ(offset, 0);
        EXPECT_NEAR(value, x, 1e-6);
        EXPECT_EQ(device->getTouchedRing().pendingCount(), 0);
    }
}

TEST(PluxRealtimeTransfer, anEditInTheUiReachesThePluginAndTheProcessorQueue) {
    TreeDevice tree({}, {{0, 0, kAutomate, 0}});
    ASSERT_EQ(tree.device->buildParameterTree(), 1);
    tree.device->setProcessorAttached(true);
    // In these trees tag 4201 belongs to parameter 0 and 4202 to parameter 1.
    PluxParamValue* value = tree.device->findParameterNode(4201);
    // The value's own scale runs up to kContinuousMax, so half of that reaches the edit controller
    // as 0.5.
    value->plugSetValueFloat(0.5f * PluxParamValue::kContinuousMax, true);
    EXPECT_EQ(tree.device->getTouchedRing().pendingCount(), 1);
    EXPECT_NEAR(tree.holder->getNormalizedValue(0), 0.5, 1e-4) << "the edit controller has the value";
    value->plugSetValueFloat(0.25f * PluxParamValue::kContinuousMax, true);
    EXPECT_EQ(tree.device->getTouchedRing().pendingCount(), 1) << "still pending once";
    IPluxParameterChanges* changes = tree.device->prepareParameterChanges(-1., -1., false, false);
    ASSERT_EQ(changes->getParameterCount(), 1);
    int32 offset = 0;
    Plux::ParamValue x = 0.;
    changes->getParameterData(0)->getPoint(0, &offset, &x);
    EXPECT_NEAR(x, 0.25, 1e-4) << "the latest value";
}

// Counts the change reports a value gives and on which thread.
class ValueChangeThreads : public IDependent {
public:
    tresult queryInterface(const TUID&, void** obj) override {
        *obj = nullptr;
        return kNoInterface;
    }
    // The counter lives on the stack of its test, so references are not counted and it never
    // deletes itself.
    uint32 addRef() override { return 1; }
    uint32 release() override { return 1; }
    void update(FUnknown*, int32 message) override {
        if (message != UValue::kChanged) return;
        if (std::this_thread::get_id() == mainThread)
            ++onMain;
        else
            ++elsewhere;
    }
    // The thread that creates the counter is taken as the main thread, so it must be created in
    // the test body and not in the audio thread.
    std::thread::id mainThread = std::this_thread::get_id();
    // Plain integers are enough, because the test joins the audio thread before it reads them.
    int32 onMain = 0;
    int32 elsewhere = 0;
};

TEST(PluxRealtimeTransfer, theAudioThreadLeavesTheAnnouncementToTheIdleStep) {
    TreeDevice tree({}, {{0, 0, kAutomate, 0}});
    ASSERT_EQ(tree.device->buildParameterTree(), 1);
    PluxCtrlEffect* device = tree.device;
    device->setProcessorAttached(true);
    device->setStateFlag(PluxCtrlEffect::kStateWrapped, true);
    PluxParamValue* value = device->findParameterNode(4201);
    value->setValueFloat(0.f);
    value->setForwardToProcessor(true);
    value->setNormalizedValue(0.4);
    // Queued directly and not through an edit. This happens before the counter is added, so both
    // of its counts start at 0 whatever the set-up announced.
    device->queueValue(value, 0);
    ASSERT_EQ(device->getTouchedRing().pendingCount(), 1);

    ValueChangeThreads counter;
    value->setImmediateNotification(true);
    value->addDependent(&counter);
    std::thread audio([&] { device->prepareParameterChanges(-1., -1., false, false); });
    audio.join();
    EXPECT_EQ(counter.elsewhere, 0) << "no change is announced on the audio thread";
    EXPECT_EQ(counter.onMain, 0);
    device->idleParameters();
    EXPECT_EQ(counter.onMain, 1) << "the idle step announces it";
    device->idleParameters();
    EXPECT_EQ(counter.onMain, 1) << "once";
    // The value would otherwise keep a pointer to a counter that is about to go out of scope.
    value->removeDependent(&counter);
}

TEST(PluxRealtimeTransfer, outputParametersReachTheValuesOnTheIdleStep) {
    TreeDevice tree({}, {{0, 0, kAutomate, 0}, {1, 0, 0x2, 0}});
    ASSERT_EQ(tree.device->buildParameterTree(), 2);
    PluxCtrlEffect* device = tree.device;
    IPluxParameterChanges* out = device->getOutputParameterChanges();
    IPluxParamValueQueue* queue = out->addParameterData(1, nullptr);
    ASSERT_NE(queue, nullptr);
    // Two points in one queue, to show that finishBlock passes on one entry per queue, made from
    // the first point.
    queue->addPoint(10, 0.8, nullptr);
    queue->addPoint(20, 0.9, nullptr);
    EXPECT_TRUE(device->finishBlock(0, 500, 2.0, 1. / 48000.));
    EXPECT_EQ(out->getParameterCount(), 0) << "the output changes are cleared";

    PluxParamChangeRing::Entry entry{};
    ASSERT_TRUE(device->getParamChangeRing().pop(entry));
    EXPECT_EQ(entry.id, 1u);
    EXPECT_EQ(entry.value, 0.8) << "the first point";
    // The stamp is in nanoseconds: 2.0 s gives 2000000000, the second argument adds 500, and
    // offset 10 at 48 kHz adds 208333 after truncation, in all 2000208833.
    EXPECT_EQ(entry.stamp, 2000000000 + 500 + static_cast<int64>(1e9 / 48000. * 10.));
    EXPECT_FALSE(device->getParamChangeRing().pop(entry));

    // The ring was emptied by hand above, so the idle step finds just this block's 0.25 to apply.
    out->addParameterData(1, nullptr)->addPoint(0, 0.25, nullptr);
    device->finishBlock(0, 0, 0., 1. / 48000.);
    device->idleParameters();
    EXPECT_NEAR(device->findParameterNode(4202)->getNormalizedValue(), 0.25, 1e-6);
}

TEST(PluxRealtimeTransfer, theOutputParameterReaderDropsWhatDoesNotFitAndCountsIt) {
    PluxParamChangeRing reader;
    reader.setCapacity(3);
    // Entries 0, 1 and 2 fill the ring; 3 and 4 find it full and are counted as dropped. What is
    // already waiting is kept, never overwritten by newer entries.
    for (int32 i = 0; i < 5; ++i) reader.push(static_cast<Plux::ParamID>(i), 0.5, i);
    EXPECT_EQ(reader.countDropped(), 2);
    PluxParamChangeRing::Entry entry{};
    for (int32 i = 0; i < 3; ++i) {
        ASSERT_TRUE(reader.pop(entry));
        EXPECT_EQ(entry.id, static_cast<Plux::ParamID>(i));
    }
    EXPECT_FALSE(reader.pop(entry));
    // A request for 1048576 entries is held to the ring's limit, which getCapacity reports as
    // kMaxEntries + 1.
    reader.setCapacity(1 << 20);
    EXPECT_EQ(reader.getCapacity(), PluxParamChangeRing::kMaxEntries + 1);
}

TEST(PluxRealtimeTransfer, aBlocksOutputEventsNeverReachTheNextBlock) {
    TreeDevice tree({}, {{0, 0, kAutomate, 0}});
    ASSERT_EQ(tree.device->buildParameterTree(), 1);
    Plux::Event event{};
    IPluxEventList* events = tree.device->getOutputEvents();
    ASSERT_EQ(events->addEvent(&event), kResultOk);
    // The device uses the same list for the next block, so an event left in it would turn up there
    // a second time.
    tree.device->finishBlock(0, 0, 0., 1. / 48000.);
    EXPECT_EQ(events->getEventCount(), 0) << "emptied also without a MIDI output port to send them";
}

TEST(PluxRealtimeTransfer, prepareEventsEmptiesTheListsAndMarksABlockWithoutMidiChanges) {
    TreeDevice tree({}, {{0, 0, kAutomate, 0}});
    ASSERT_EQ(tree.device->buildParameterTree(), 1);
    PluxCtrlEffect* device = tree.device;
    Plux::Event event{};
    // Something is put into both input lists first, so that finding them empty afterwards is the
    // work of prepareEvents.
    device->getInputEvents()->addEvent(&event);
    device->getInputParameterChanges().addParameterData(0, nullptr);
    IPluxEventList* events = device->prepareEvents(0., 1., 0, 0.);
    ASSERT_EQ(events, static_cast<IPluxEventList*>(device->getInputEvents()));
    EXPECT_EQ(events->getEventCount(), 0);
    EXPECT_EQ(device->getInputParameterChanges().getParameterCount(), 0);
    EXPECT_TRUE(device->getStateFlags() & PluxCtrlEffect::kStateNoMidiChanges);
    EXPECT_FALSE(device->getStateFlags() & PluxCtrlEffect::kStateMidiActivity);
}

} // namespace
