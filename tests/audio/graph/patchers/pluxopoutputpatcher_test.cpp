// Output patchers: they register with their target bus and take its arrangement, a bus takes a
// patcher's block only when it carries the current block's stamp, the ring-position trace
// follows the channel's requests, and the splitter variant puts its extra operator before its
// inputs and adds its latency and tail.
#include "sequencer/audio/graph/operators/pluxopmerger.h"
#include "tests/audio/graph/graphtestoperators.h"
#include "tests/audio/graph/patchertesting.h"
#include "tests/support/gonewatched.h"

#include <algorithm>
#include <cstdint>
#include <utility>

using namespace patchertesting;

namespace {

TEST(PluxOpOutputPatcherTest, targetBusTakesThePatcherAsASourceAndGivesItsArrangement) {
    auto* stereo = new PluxOpBus(String(u"stereo"));
    stereo->setArrangements(arrangementOfTypes({kLeft, kRight}), arrangementOfTypes({kLeft, kRight}));
    auto* surround = new PluxOpBus(String(u"surround"));
    const ASpeakerArrangement five =
        arrangementOfTypes({kLeft, kRight, kCenter, kLeftSurround, kRightSurround});
    surround->setArrangements(five, five);
    auto* patcher = new PluxOpOutputPatcher(String(u"main output patcher"));

    patcher->setTraceRequest(3);
    patcher->setTargetBus(stereo);
    EXPECT_EQ(patcher->getTargetBus(), stereo);
    EXPECT_EQ(stereo->countOwnSources(), 1);
    EXPECT_EQ(speakerTypesOf(*patcher->getInputArrangement(0)), (std::vector<int32>{kLeft, kRight}));
    EXPECT_EQ(speakerTypesOf(*patcher->getOutputArrangement(0)), (std::vector<int32>{kLeft, kRight}));
    EXPECT_EQ(patcher->getTraceRequest(), 0);

    // While a bus is the target, the chain cannot change the patcher's arrangement.
    EXPECT_TRUE(patcher->setArrangement(five, true));
    EXPECT_EQ(patcher->getInputChannelCount(), 2);

    patcher->setTargetBus(surround);
    EXPECT_EQ(stereo->countOwnSources(), 0);
    EXPECT_EQ(surround->countOwnSources(), 1);
    EXPECT_EQ(patcher->getInputChannelCount(), 5);
    EXPECT_EQ(patcher->countInputEntries(), 5);

    patcher->setTargetBus(nullptr);
    EXPECT_EQ(surround->countOwnSources(), 0);
    // Without a bus the arrangement follows again.
    EXPECT_TRUE(patcher->setArrangement(arrangementOfTypes({kCenter}), true));
    EXPECT_EQ(speakerTypesOf(*patcher->getInputArrangement(0)), (std::vector<int32>{kCenter}));

    patcher->release();
    surround->release();
    stereo->release();
}

TEST(PluxOpOutputPatcherTest, aBusThatGoesFirstLeavesNoPointerBehind) {
    auto* bus = new PluxOpBus(String(u"bus"));
    bus->setArrangements(arrangementOfTypes({kLeft}), arrangementOfTypes({kLeft}));
    auto* patcher = new PluxOpOutputPatcher(String(u"send patcher"));
    patcher->setTargetBus(bus);
    bus->release();
    EXPECT_EQ(patcher->getTargetBus(), nullptr);
    EXPECT_FALSE(patcher->isInputUsed(0, ASpeakerProperty(kLeft)));
    // Under ASan the release would touch the freed bus if the patcher still named it.
    patcher->release();
}

// A copy starts with the original's target bus, so it is one of the bus's sources too: a bus that
// goes first must leave neither of them a pointer to it.
TEST(PluxOpOutputPatcherTest, aCopyIsASourceOfTheSameBusAndForgetsItWhenItGoes) {
    const std::vector<std::pair<const char*, PluxOpOutputPatcher* (*)()>> kinds = {
        {"output patcher", [] { return new PluxOpOutputPatcher(String(u"send patcher")); }},
        {"output splitter patcher",
         []() -> PluxOpOutputPatcher* {
             return new PluxOpOutputSplitterPatcher(String(u"main output patcher"));
         }},
    };
    for (const auto& [kind, make] : kinds) {
        auto* bus = new PluxOpBus(String(u"bus"));
        bus->setArrangements(arrangementOfTypes({kLeft}), arrangementOfTypes({kLeft}));
        PluxOpOutputPatcher* patcher = make();
        patcher->setTargetBus(bus);
        auto* copy = static_cast<PluxOpOutputPatcher*>(patcher->clone());
        EXPECT_EQ(copy->getTargetBus(), bus) << kind;
        EXPECT_EQ(bus->countOwnSources(), 2) << kind;
        bus->release();
        EXPECT_EQ(patcher->getTargetBus(), nullptr) << kind;
        EXPECT_EQ(copy->getTargetBus(), nullptr) << kind;
        // Under ASan the releases would touch the freed bus if either still named it.
        copy->release();
        patcher->release();
    }
}

TEST(PluxOpOutputPatcherTest, outputPatcherIgnoresSuccessorsAndAsksTheBus) {
    auto* bus = new PluxOpBus(String(u"bus"));
    bus->setArrangements(arrangementOfTypes({kLeft, kRight}), arrangementOfTypes({kLeft, kRight}));
    auto* patcher = new PluxOpOutputPatcher(String(u"output"));
    auto* other = new PluxOpPatcher(String(u"other"));
    EXPECT_FALSE(patcher->isInputUsed(0, ASpeakerProperty(kLeft)));
    patcher->setTargetBus(bus);
    patcher->setNext(other);
    EXPECT_EQ(patcher->getNext(), nullptr);
    patcher->addOutputConnection(ASpeakerProperty(kLeft), other, 0, ASpeakerProperty(kLeft));
    EXPECT_TRUE(patcher->outputConnections(ASpeakerProperty(kLeft))->isEmpty());
    EXPECT_TRUE(patcher->isInputUsed(0, ASpeakerProperty(kLeft)));
    other->release();
    patcher->release();
    bus->release();
}

// The chain in the graph's unit, the bus (inside a runner that keeps its result) in a unit of
// its own that the chain's unit feeds.
class OutputPatcherBlocks : public PatcherChainTest {
protected:
    void build() {
        beginChain(arrangementOfTypes({kLeft, kRight}));
        busUnit = new TestProcessUnit(String(u"bus unit"));
        graph.root.addChild(busUnit);
        busUnit->release();
        busUnit->addInputUnit(graph.unit);
        // Its connect pass runs at the start.
        busUnit->reconnect();
        bus = new PluxOpBus(String(u"bus"));
        bus->setArrangements(arrangementOfTypes({kLeft, kRight}), arrangementOfTypes({kLeft, kRight}));
        runner = new TestRunnerOperator(bus);
        bus->release();
        busUnit->addOperator(runner);
        runner->release();
        output = add(new PluxOpOutputPatcher(String(u"output patcher")));
        link(last, output);
        output->setTargetBus(bus);
        output->rewire();
    }
    // The bus mixed a block of the patcher in the last block.
    bool mixed() const { return runner->lastResult(); }

    TestProcessUnit* busUnit = nullptr;
    TestRunnerOperator* runner = nullptr;
};

TEST_F(OutputPatcherBlocks, theBusMixesTheBlockOfTheCurrentStamp) {
    build();
    start();
    for (int32 b = 0; b < 3; ++b) {
        block();
        EXPECT_TRUE(mixed());
        EXPECT_EQ(output->getSlotStamp(0), int64(b) * kBlock);
        EXPECT_EQ(busFrame(0, 5, 0), int64(b) * kBlock + 5);
        EXPECT_EQ(busFrame(1, 5, 1), int64(b) * kBlock + 5);
    }
}

TEST_F(OutputPatcherBlocks, aHaltedChainGivesTheBusNoBlock) {
    build();
    start();
    block();
    ASSERT_TRUE(mixed());
    ASSERT_NE(busSample(0, 5), 0.0f);
    ASSERT_TRUE(graph.unit->halt());
    block();
    EXPECT_FALSE(mixed());
    // The bus carries silence, not its last block again.
    EXPECT_EQ(busSample(0, 5), 0.0f);
    graph.unit->unhalt();
    block();
    EXPECT_TRUE(mixed());
}

// A slot that never held a block must not pass for the first block of a run (stamp 0).
TEST_F(OutputPatcherBlocks, aPatcherWhoseUnitNeverRanIsNotTakenInTheFirstBlock) {
    build();
    graph.unit->setActive(false);
    start();
    // The connect pass made the patcher's tables and stamps; its unit never processed.
    ASSERT_NE(output->getSlotOutputBuffers(0), nullptr);
    EXPECT_EQ(output->getSlotStamp(0), PluxOpOutputPatcher::kNoStamp);
    block();
    EXPECT_FALSE(mixed());
}

// After a resume the stamps count from 0 again: a block stamped in the last run must not pass
// for one of the new run.
TEST_F(OutputPatcherBlocks, aBlockOfAnEarlierRunIsNotTakenAfterTheRestart) {
    build();
    start();
    block();
    ASSERT_TRUE(mixed());
    graph.edit();
    graph.unit->setActive(false);
    start();
    block();
    EXPECT_FALSE(mixed());
}

TEST_F(OutputPatcherBlocks, theTraceRecordsWhileSwitchedOnAndDrainsWhenSwitchedOff) {
    build();
    start();
    block();
    EXPECT_EQ(output->getWriteCount(), 0);

    output->setTraceRequest(1);
    block();
    block();
    EXPECT_EQ(output->getAcknowledgedRequest(), 1);
    EXPECT_EQ(output->getWriteCount(), 2);
    EXPECT_EQ(output->getTraceEntry(output->getWriteCount() - 1), 0);
    // The bus read every block it was given.
    EXPECT_EQ(output->getReadMark(), 2);
    EXPECT_TRUE(output->isTraceIdle());

    // Blocks the bus does not take stay in the trace.
    busUnit->setActive(false);
    graph.edit();
    start();
    block();
    block();
    EXPECT_EQ(output->getWriteCount(), 4);
    EXPECT_EQ(output->getReadMark(), 2);
    EXPECT_FALSE(output->isTraceIdle());

    output->setTraceRequest(2);
    block();
    EXPECT_EQ(output->getAcknowledgedRequest(), 2);
    EXPECT_EQ(output->getWriteCount(), 4);
    EXPECT_TRUE(output->isTraceIdle());
}

// The bus mixes channel k of its sources into its own channel k: the output patcher takes the
// bus's speakers in the bus's order, whatever order it had before (the same speakers in another
// order are a change, though arrangements compare equal).
struct SpeakerOrderCase {
    const char* name;
    std::vector<int32> earlier;
    std::vector<int32> bus;
};

void PrintTo(const SpeakerOrderCase& c, std::ostream* out) {
    *out << c.name;
}

class OutputPatcherSpeakerOrder : public PatcherChainTest,
                                  public ::testing::WithParamInterface<SpeakerOrderCase> {};

TEST_P(OutputPatcherSpeakerOrder, eachBusChannelGetsItsOwnSpeaker) {
    const SpeakerOrderCase& c = GetParam();
    const std::vector<int32> chain = {kLeft, kRight};
    beginChain(arrangementOfTypes({kLeft, kRight}));
    output = add(new PluxOpOutputPatcher(String(u"output patcher")));
    link(first, output);
    if (!c.earlier.empty()) {
        ASpeakerArrangement earlier;
        for (int32 type : c.earlier) earlier.appendSpeaker(type);
        output->setArrangement(earlier, true);
    }
    ASpeakerArrangement busArrangement;
    for (int32 type : c.bus) busArrangement.appendSpeaker(type);
    bus = new PluxOpBus(String(u"bus"));
    bus->setArrangements(busArrangement, busArrangement);
    output->setTargetBus(bus);
    output->rewire();
    add(bus);
    EXPECT_EQ(speakerTypesOf(*output->getInputArrangement(0)), c.bus);

    start();
    block();
    for (int32 k = 0; k < static_cast<int32>(c.bus.size()); ++k) {
        const auto at = std::find(chain.begin(), chain.end(), c.bus[static_cast<size_t>(k)]);
        const int32 sourceChannel = static_cast<int32>(at - chain.begin());
        EXPECT_EQ(busFrame(k, 5, sourceChannel), 5) << "bus channel " << k;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OutputPatcherSpeakerOrder,
    ::testing::Values(SpeakerOrderCase{"fromNothing", {}, {kLeft, kRight}},
                      SpeakerOrderCase{"theSameSpeakersInAnotherOrder", {kRight, kLeft}, {kLeft, kRight}},
                      SpeakerOrderCase{"aBusInReverseOrder", {kLeft, kRight}, {kRight, kLeft}},
                      SpeakerOrderCase{"fromWiderSpeakers", {kLeft, kRight, kCenter}, {kLeft, kRight}}),
    [](const ::testing::TestParamInfo<SpeakerOrderCase>& info) { return std::string(info.param.name); });

// --- the splitter variant -------------------------------------------------------------------

// An operator that reports a latency and a tail and passes its input on.
class TailedInsert : public LatentInsert {
public:
    TailedInsert(const ASpeakerArrangement& arrangement, int32 latency, int32 tail)
        : LatentInsert(arrangement, latency, 64), tail(tail) {}
    int32 getTailSamples() override { return tail; }

private:
    int32 tail;
};

struct SumCase {
    const char* name;
    bool active;
    int32 innerLatency;
    uint32 innerTail;
    int32 extraLatency;
    uint32 extraTail;
    int32 latency;
    uint32 tail;
};

void PrintTo(const SumCase& c, std::ostream* out) {
    *out << c.name;
}

class SplitterPatcherSums : public PatcherChainTest, public ::testing::WithParamInterface<SumCase> {};

TEST_P(SplitterPatcherSums, addsTheExtraOperatorsLatencyAndTail) {
    const SumCase& c = GetParam();
    beginChain(arrangementOfTypes({kLeft, kRight}));
    auto* patcher = add(new PluxOpOutputSplitterPatcher(String(u"main output patcher")));
    link(first, patcher);
    patcher->setArrangement(arrangementOfTypes({kLeft, kRight}), false);
    auto* inner = new TailedInsert(arrangementOfTypes({kLeft, kRight}), c.innerLatency,
                                   static_cast<int32>(c.innerTail));
    patcher->setInnerOperator(inner, false, true);
    inner->release();
    auto* extra = new TailedInsert(arrangementOfTypes({kLeft, kRight}), c.extraLatency,
                                   static_cast<int32>(c.extraTail));
    patcher->setExtraOperator(extra);
    extra->release();
    patcher->setActive(c.active);
    EXPECT_EQ(patcher->getLatencySamples(), c.latency);
    EXPECT_EQ(static_cast<uint32>(patcher->getTailSamples()), c.tail);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SplitterPatcherSums,
    ::testing::Values(SumCase{"sums", true, 64, 100, 32, 32, 96, 132},
                      SumCase{"anInactivePatcherCountsTheExtraOperatorOnly", false, 64, 100, 32, 32, 32, 32},
                      SumCase{"aSumBeyond32BitsIsEndless", true, 0, UINT32_MAX - 16, 0, 32, 0, UINT32_MAX},
                      SumCase{"anEndlessInnerTailStaysEndless", true, 0, UINT32_MAX, 0, 0, 0, UINT32_MAX},
                      SumCase{"anEndlessExtraTailStaysEndless", true, 0, 5, 0, UINT32_MAX, 0, UINT32_MAX}),
    [](const ::testing::TestParamInfo<SumCase>& info) { return std::string(info.param.name); });

class SplitterPatcherBlocks : public PatcherChainTest {};

// The extra operator (here a 10-sample delay) sits between the patcher's inputs and their
// sources: what reaches the bus has run through it, once. Its latency counts for the patcher's
// latency but not for the input delay: every path runs through it, so compensating it would
// delay the paths from the previous patcher twice.
TEST_F(SplitterPatcherBlocks, theExtraOperatorRunsBeforeTheInputsAndIsNotCompensated) {
    beginChain(arrangementOfTypes({kLeft, kRight}));
    bus = new PluxOpBus(String(u"bus"));
    bus->setArrangements(arrangementOfTypes({kLeft, kRight}), arrangementOfTypes({kLeft, kRight}));
    auto* patcher = add(new PluxOpOutputSplitterPatcher(String(u"main output patcher")));
    output = patcher;
    link(first, patcher);
    patcher->setTargetBus(bus);
    auto* extra = new LatentInsert(arrangementOfTypes({kLeft, kRight}), 10, kBlock);
    patcher->setExtraOperator(extra);
    extra->release();
    add(bus);

    for (int32 type : {kLeft, kRight}) {
        const ASpeakerProperty speaker(type);
        ASSERT_EQ(patcher->getInputConnection(0, speaker)->getPeer(), extra);
        ASSERT_EQ(extra->getInputConnection(0, speaker)->getPeer(), first);
    }
    EXPECT_EQ(patcher->getLatencySamples(), 10);
    EXPECT_EQ(patcher->getInputDelay(), nullptr);

    start();
    block();
    EXPECT_EQ(busSample(0, 5), 0.0f);
    EXPECT_EQ(busFrame(0, 10, 0), 0);
    block();
    for (int32 k = 10; k < kBlock; ++k) EXPECT_EQ(busFrame(0, k, 0), kBlock + k - 10);
    EXPECT_EQ(busFrame(1, 3, 1), kBlock + 3 - 10);
}

// A copy of the splitter variant names the original's extra operator, which stays the
// original's child: it lives as long as either of them, in whichever order they go (before, a
// copy that outlived its original summed the latency of a freed operator).
TEST(OutputSplitterPatcherCopy, keepsTheExtraOperatorAliveUntilItGoesToo) {
    for (const bool originalFirst : {true, false}) {
        SCOPED_TRACE(originalFirst ? "the original goes first" : "the copy goes first");
        bool gone = false;
        auto* original = new PluxOpOutputSplitterPatcher(String(u"main output patcher"));
        auto* extra = new GoneWatched<TailedInsert>(gone, arrangementOfTypes({kLeft, kRight}), 24, 48);
        original->setExtraOperator(extra);
        extra->release();

        auto* copy = static_cast<PluxOpOutputSplitterPatcher*>(original->clone());
        ASSERT_EQ(copy->getExtraOperator(), extra);
        EXPECT_TRUE(original->containsChild(extra)) << "the operator stays the original's child";
        EXPECT_FALSE(copy->containsChild(extra));
        PluxOpOutputSplitterPatcher* first = originalFirst ? original : copy;
        PluxOpOutputSplitterPatcher* last = originalFirst ? copy : original;
        first->release();
        EXPECT_FALSE(gone) << "the operator went while a patcher still named it";
        ASSERT_EQ(last->getExtraOperator(), extra);
        EXPECT_EQ(last->getLatencySamples(), 24);
        EXPECT_EQ(last->getTailSamples(), 48);
        last->release();
        EXPECT_TRUE(gone) << "the operator goes with the last of them";
    }
}

TEST_F(SplitterPatcherBlocks, clearRemovesTheExtraOperatorAndLeavesTheBus) {
    beginChain(arrangementOfTypes({kLeft}));
    bus = new PluxOpBus(String(u"bus"));
    bus->setArrangements(arrangementOfTypes({kLeft}), arrangementOfTypes({kLeft}));
    add(bus);
    auto* patcher = add(new PluxOpOutputSplitterPatcher(String(u"main output patcher")));
    link(first, patcher);
    patcher->setTargetBus(bus);
    // The test keeps its own reference to see the operator after it left.
    auto* extra = new LatentInsert(arrangementOfTypes({kLeft}), 0, kBlock);
    patcher->setExtraOperator(extra);
    patcher->clear();
    EXPECT_EQ(patcher->getExtraOperator(), nullptr);
    EXPECT_FALSE(patcher->containsChild(extra));
    EXPECT_FALSE(extra->isInputConnected(0, ASpeakerProperty(kLeft)));
    EXPECT_EQ(bus->countOwnSources(), 0);
    EXPECT_EQ(patcher->getTargetBus(), nullptr);
    EXPECT_EQ(patcher->getInputChannelCount(), 0);
    EXPECT_EQ(first->getNext(), nullptr);
    extra->release();
}

} // namespace
