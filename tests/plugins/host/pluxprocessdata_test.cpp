// The host's process data sizes its bus buffer tables from what a plug-in component reports, and
// gives each processor its own silent input buffer.
#include "sequencer/plugins/host/pluxprocessdata.h"

#include <climits>
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// A component that reports audio busses with the given channel counts; a bus whose count is
// kNoInfo does not answer getBusInfo.
class BusReportingComponent : public IPluxComponent {
public:
    // A marker inside the list and not a channel count: getBusInfo fails before it would report
    // it. Other negative numbers are reported as they are.
    static constexpr int32 kNoInfo = -1000;
    // Indexed by direction: the tests put inputs at 0 and outputs at 1. Each element is the
    // channel count of one bus.
    std::vector<int32> busses[2];
    // The count to report instead of the list's, unless kListed.
    static constexpr int32 kListed = INT32_MIN;
    // Kept apart from the list so that the reported count can contradict the busses that really
    // answer. The marker cannot be -1, because the tests report that as a count.
    int32 reportedCount[2] = {kListed, kListed};

    tresult queryInterface(const TUID&, void** obj) override {
        *obj = nullptr;
        return kNoInterface;
    }
    // The component lives on the test's stack, so the reference count is constant and release must
    // not delete anything.
    uint32 addRef() override { return 1; }
    uint32 release() override { return 1; }
    tresult initialize(FUnknown*) override { return kResultOk; }
    tresult terminate() override { return kResultOk; }
    tresult getControllerClassId(TUID*) override { return kResultFalse; }
    tresult setMode(int32) override { return kNotImplemented; }
    int32 getBusCount(int32 mediaType, int32 direction) override {
        if (mediaType != Plux::kAudio) return 0;
        return reportedCount[direction] != kListed ? reportedCount[direction]
                                                   : int32(busses[direction].size());
    }
    tresult getBusInfo(int32 mediaType, int32 direction, int32 index, Plux::BusInfo* info) override {
        // The index is checked against the list and not against reportedCount, so asking for a bus
        // that was only claimed fails and does not read past the vector.
        if (mediaType != Plux::kAudio || index < 0 || index >= int32(busses[direction].size()))
            return kResultFalse;
        if (busses[direction][index] == kNoInfo) return kResultFalse;
        info->channelCount = busses[direction][index];
        return kResultOk;
    }
    tresult reservedSlot9(void*, void*) override { return kNotImplemented; }
    tresult activateBus(int32, int32, int32, bool) override { return kResultOk; }
    tresult setActive(bool) override { return kResultOk; }
    tresult setState(IPluxStream*) override { return kNotImplemented; }
    tresult getState(IPluxStream*) override { return kNotImplemented; }
};

// A null table is fine as long as count is 0, since the table is only read inside the loop.
std::vector<int32> channelCounts(const Plux::AudioBusBuffers* table, int32 count) {
    std::vector<int32> counts;
    for (int32 i = 0; i < count; i++) counts.push_back(table[i].numChannels);
    return counts;
}

// Looks at the pointers only and does not read samples. Busses without channels, and a null table
// with count 0, pass as null.
bool allPointersNull(const Plux::AudioBusBuffers* table, int32 count) {
    for (int32 i = 0; i < count; i++) {
        for (int32 c = 0; c < table[i].numChannels; c++) {
            if (table[i].channelBuffers32[c]) return false;
        }
    }
    return true;
}

} // namespace

TEST(PluxProcessData, sizesTheTablesFromTheReportedBusses) {
    struct Case {
        const char* what;
        std::vector<int32> inputs, outputs;
        std::vector<int32> expectedInputs, expectedOutputs;
    };
    // The limit is 64 channels: 64 is kept and 65 becomes 0. A bus that becomes empty keeps its
    // entry in the table, so the busses after it would keep their index.
    const Case cases[] = {
        {"one stereo input and output", {2}, {2}, {2}, {2}},
        {"no audio busses", {}, {}, {}, {}},
        {"a side-chain input beside the main one", {2, 1}, {2}, {2, 1}, {2}},
        {"a bus without information stays empty", {BusReportingComponent::kNoInfo}, {2}, {0}, {2}},
        {"a negative channel count stays empty", {-3}, {2}, {0}, {2}},
        {"more channels than an arrangement has stays empty", {65}, {64}, {0}, {64}},
    };
    for (const Case& c : cases) {
        BusReportingComponent component;
        component.busses[0] = c.inputs;
        component.busses[1] = c.outputs;
        PluxProcessData data;
        // Block size 0 asks for the tables alone. The channel pointers stay null until the host
        // sets them, and no sample buffers are owned.
        EXPECT_TRUE(data.prepare(&component, 0, Plux::kSample32)) << c.what;
        EXPECT_EQ(channelCounts(data.inputs, data.numInputs), c.expectedInputs) << c.what;
        EXPECT_EQ(channelCounts(data.outputs, data.numOutputs), c.expectedOutputs) << c.what;
        // The table is null only when there are no busses at all; a single bus with 0 channels
        // still has a table.
        EXPECT_EQ(data.inputs == nullptr, c.inputs.empty()) << c.what;
        EXPECT_EQ(data.outputs == nullptr, c.outputs.empty()) << c.what;
        EXPECT_TRUE(allPointersNull(data.inputs, data.numInputs)) << c.what;
        EXPECT_FALSE(data.getOwnsBuffers()) << c.what;
    }
}

TEST(PluxProcessData, aBusCountOutsideTheBoundsIsTakenAsNone) {
    // The plug-in reads the counts too: a negative one must not reach it.
    for (int32 reported : {1 << 30, PluxProcessData::kMaxBusses + 1, -1, -5000}) {
        SCOPED_TRACE(reported);
        BusReportingComponent component;
        component.reportedCount[0] = reported;
        // The output side is sound, which shows that a bad count on one side does not cost the
        // other side its bus.
        component.busses[1] = {2};
        PluxProcessData data;
        data.prepare(&component, 0, Plux::kSample32);
        EXPECT_EQ(data.numInputs, 0);
        EXPECT_EQ(data.inputs, nullptr);
        EXPECT_EQ(data.numOutputs, 1);
        // The check has to apply the same bounds as prepare. If it compared the raw count with the
        // stored 0, it would ask for a new allocation on each call.
        EXPECT_FALSE(data.needsReallocation(&component, 0, Plux::kSample32));
        Plux::AudioBusBuffers* table = nullptr;
        // Called directly, createBuffers applies the bounds too: it returns 0 and leaves the table
        // null.
        EXPECT_EQ(data.createBuffers(&component, table, Plux::kInput, 0), 0);
        EXPECT_EQ(table, nullptr);
    }
}

TEST(PluxProcessData, aSecondPrepareOnlyClearsSilenceUntilTheLayoutChanges) {
    BusReportingComponent component;
    component.busses[0] = {2};
    component.busses[1] = {2};
    PluxProcessData data;
    data.prepare(&component, 0, Plux::kSample32);
    float hostBuffer[4] = {};
    data.inputs[0].channelBuffers32[1] = hostBuffer;
    // One bit per channel: 3 marks channels 0 and 1 of the stereo input, 1 marks channel 0 of the
    // output.
    data.inputs[0].silenceFlags = 3;
    data.outputs[0].silenceFlags = 1;

    data.prepare(&component, 0, Plux::kSample32);
    EXPECT_EQ(data.inputs[0].channelBuffers32[1], hostBuffer) << "the host's pointer survives";
    EXPECT_EQ(data.inputs[0].silenceFlags, 0u);
    EXPECT_EQ(data.outputs[0].silenceFlags, 0u);

    struct Change {
        const char* what;
        std::vector<int32> inputs, outputs;
        int32 blockSize, sampleSize;
    };
    // Each row starts from the layout the previous one left and changes one thing, so the order
    // matters. The first row compares with the stereo layout prepared above.
    const Change changes[] = {
        {"mono after stereo", {1}, {2}, 0, Plux::kSample32},
        {"output becomes mono", {1}, {1}, 0, Plux::kSample32},
        {"a second input bus", {1, 2}, {1}, 0, Plux::kSample32},
        {"64-bit samples", {1, 2}, {1}, 0, Plux::kSample64},
        {"owned buffers", {1, 2}, {1}, 16, Plux::kSample64},
    };
    for (const Change& c : changes) {
        component.busses[0] = c.inputs;
        component.busses[1] = c.outputs;
        EXPECT_TRUE(data.needsReallocation(&component, c.blockSize, c.sampleSize)) << c.what;
        data.prepare(&component, c.blockSize, c.sampleSize);
        EXPECT_EQ(channelCounts(data.inputs, data.numInputs), c.inputs) << c.what;
        EXPECT_EQ(channelCounts(data.outputs, data.numOutputs), c.outputs) << c.what;
        EXPECT_EQ(data.symbolicSampleSize, c.sampleSize) << c.what;
        // After prepare the same question must be answered with no, or the host would reallocate
        // without end.
        EXPECT_FALSE(data.needsReallocation(&component, c.blockSize, c.sampleSize)) << c.what;
    }

    // A bus that stops answering is taken as unchanged.
    component.busses[0] = {1, BusReportingComponent::kNoInfo};
    // This differs from a first prepare, where a bus without information gets 0 channels. Here the
    // bus count is still two, and the second bus keeps the 2 channels it had.
    EXPECT_FALSE(data.needsReallocation(&component, 16, Plux::kSample64));
}

TEST(PluxProcessData, ownsSampleBuffersOfTheBlockSizeUntilUnprepared) {
    BusReportingComponent component;
    component.busses[0] = {2};
    component.busses[1] = {1};
    PluxProcessData data;
    // A block size above 0 makes the record allocate sample buffers for the channels and own them.
    data.prepare(&component, 256, Plux::kSample64);
    ASSERT_TRUE(data.getOwnsBuffers());
    for (int32 c = 0; c < 2; c++) {
        ASSERT_NE(data.inputs[0].channelBuffers64[c], nullptr);
        // 256 samples of 8 bytes: the whole of each buffer can be written.
        std::memset(data.inputs[0].channelBuffers64[c], 0, 2048);
    }
    ASSERT_NE(data.outputs[0].channelBuffers64[0], nullptr);
    std::memset(data.outputs[0].channelBuffers64[0], 0, 2048);

    // Gives the buffers back and returns the record to its empty state, with null tables and zero
    // counts, so pointers taken from it earlier are no longer valid.
    data.unprepare();
    EXPECT_EQ(data.numInputs, 0);
    EXPECT_EQ(data.numOutputs, 0);
    EXPECT_EQ(data.inputs, nullptr);
    EXPECT_EQ(data.outputs, nullptr);
    EXPECT_FALSE(data.getOwnsBuffers());
}

// Two processors that leave their inputs unconnected: one processes in place and writes into its
// input; the other must still read silence, and so must the first on its next call. With one
// shared silent buffer that nothing clears again, both would read the first one's output.
TEST(PluxProcessData, eachProcessorReadsSilenceFromItsOwnClearedInputBuffer) {
    BusReportingComponent component;
    component.busses[0] = {2};
    component.busses[1] = {2};
    PluxProcessData first, second;
    for (PluxProcessData* data : {&first, &second}) {
        data->prepare(&component, 0, Plux::kSample32);
        // The order is fixed: prepare creates the channel table, sizing creates the buffer, and
        // only then can channels be bound to it. Binding channels 0 and 1 sets bits 0 and 1, hence
        // the flags 3.
        ASSERT_TRUE(data->sizeSilentInput(64, Plux::kSample32));
        ASSERT_TRUE(data->bindSilentInput(0, 0));
        ASSERT_TRUE(data->bindSilentInput(0, 1));
        EXPECT_EQ(data->inputs[0].silenceFlags, 3u);
    }
    EXPECT_NE(first.getSilentInput(), second.getSilentInput());
    // Unconnected outputs write into buffers of each record's own too.
    for (PluxProcessData* data : {&first, &second}) {
        ASSERT_TRUE(data->bindDiscardOutput(0, 1));
        // Channel 2 of a stereo bus and bus 1 of a single-bus layout are just past the end, and
        // both are refused.
        EXPECT_FALSE(data->bindDiscardOutput(0, 2));
        EXPECT_FALSE(data->bindDiscardOutput(1, 0));
    }
    EXPECT_NE(first.outputs[0].channelBuffers32[1], second.outputs[0].channelBuffers32[1]);
    // If both were one buffer, what an unconnected output writes would turn up as input.
    EXPECT_NE(first.getDiscardOutput(), first.getSilentInput());

    // Writes a non-zero value through the input pointers, as a plug-in does whose output shares
    // the input's memory.
    auto processInPlace = [](PluxProcessData& data) {
        for (int32 c = 0; c < 2; c++) {
            for (int32 s = 0; s < 64; s++) data.inputs[0].channelBuffers32[c][s] = 0.5f;
        }
    };
    auto readsSilence = [](const PluxProcessData& data) {
        for (int32 c = 0; c < 2; c++) {
            for (int32 s = 0; s < 64; s++) {
                if (data.inputs[0].channelBuffers32[c][s] != 0.f) return false;
            }
        }
        return true;
    };
    // Clearing comes before each processing call and covers the block's 64 samples, the same
    // number the buffer was sized for.
    first.clearBoundSilentInput(64);
    processInPlace(first);
    second.clearBoundSilentInput(64);
    EXPECT_TRUE(readsSilence(second)) << "another processor's in-place output leaked into this input";
    first.clearBoundSilentInput(64);
    EXPECT_TRUE(readsSilence(first)) << "the silent input was not cleared before the next call";
}

TEST(PluxProcessData, bindsTheSilentInputOnlyWhereItCanAndMarksBitChannelModulo32) {
    BusReportingComponent component;
    // More than 32 channels are needed to see the flag bits wrap around.
    component.busses[0] = {40};
    PluxProcessData data;
    data.prepare(&component, 0, Plux::kSample32);
    EXPECT_FALSE(data.bindSilentInput(0, 0)) << "never sized";
    EXPECT_FALSE(data.sizeSilentInput(0, Plux::kSample32));
    ASSERT_TRUE(data.sizeSilentInput(32, Plux::kSample32));

    struct Case {
        int32 bus, channel;
        bool bound;
        uint64 flagsAfter;
    };
    // The flags add up from row to row. Channel 33 sets bit 33 - 32 = 1 and channel 5 sets bit 5.
    // The last three rows fail and must leave the flags untouched: channels run from 0 to 39, and
    // there is only bus 0.
    const Case cases[] = {
        {0, 33, true, uint64(1) << 1},
        {0, 5, true, (uint64(1) << 1) | (uint64(1) << 5)},
        {0, 40, false, (uint64(1) << 1) | (uint64(1) << 5)},
        {1, 0, false, (uint64(1) << 1) | (uint64(1) << 5)},
        {-1, 0, false, (uint64(1) << 1) | (uint64(1) << 5)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(data.bindSilentInput(c.bus, c.channel), c.bound) << c.bus << "/" << c.channel;
        EXPECT_EQ(data.inputs[0].silenceFlags, c.flagsAfter) << c.bus << "/" << c.channel;
    }

    // Resizing unbinds what pointed at the old buffer, so no channel keeps a freed pointer.
    ASSERT_TRUE(data.sizeSilentInput(128, Plux::kSample32));
    EXPECT_EQ(data.inputs[0].channelBuffers32[33], nullptr);
    EXPECT_EQ(data.inputs[0].channelBuffers32[5], nullptr);
    EXPECT_EQ(data.getSilentInputSamples(), 128);

    PluxProcessData owning;
    owning.prepare(&component, 16, Plux::kSample32);
    // The silent buffer is sized here, so the refusal below comes from the channel's own buffer
    // and not from a missing one.
    owning.sizeSilentInput(16, Plux::kSample32);
    EXPECT_FALSE(owning.bindSilentInput(0, 0)) << "a channel with its own buffer keeps it";
}
