// The effect operator without a plug-in host: the latency asked once and cached until the plug-in
// is deactivated, the tail, side-chain busses (made per auxiliary input, only the first routed,
// named after the operator, wired while the side chain is on, marked silent when they carry
// nothing), the bounded silence marks and clones that hold no bus of their own.
#include "sequencer/audio/graph/operators/pluxopeffect.h"

#include "sequencer/audio/streams/aspeakerarrangement.h"
#include "sequencer/audio/streams/aspeakerproperty.h"
#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/strings/stringobject.h"
#include "sequencer/model/time/conversion/teternaltoprojecttransformer.h"
#include "tests/audio/graph/graphengine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>

#include <vector>

namespace {

// A plug-in stand-in: a latency and tail to report, input busses of the given channel counts
// (bus 0 the main one), those from 1 on auxiliary unless listed otherwise, and the silence mask
// of every block it ran.
class TestEffect : public PluxOpEffect {
public:
    // One input bus is made per entry, and the output takes the channel count of the main input,
    // or stereo when the list is empty: {2, 1} gives a stereo main input, a mono second input and
    // a stereo output.
    explicit TestEffect(const std::vector<int32>& inputChannels, int32 latency = 0)
        : PluxOpEffect(String("Effect")), latency(latency) {
        setInputBusCount(static_cast<int32>(inputChannels.size()));
        for (size_t b = 0; b < inputChannels.size(); ++b)
            setInputArrangement(static_cast<int32>(b), ASpeakerArrangement::ofChannels(inputChannels[b]));
        setOutputArrangement(0,
                             ASpeakerArrangement::ofChannels(inputChannels.empty() ? 2 : inputChannels[0]));
    }

    // Tests change this value after construction to see whether the effect asks again or answers
    // from its cache; latencyQueries tells the two apart.
    int32 latency = 0;
    int32 tail = 0;
    // An index past the end of this list counts as auxiliary, so the empty default makes every
    // input from bus 1 on a side-chain input.
    std::vector<bool> auxiliary;
    int32 latencyQueries = 0;
    // Tests must reserve room before they process: a mask is recorded only while capacity is left,
    // so recording does not allocate inside a block and an unreserved list stays empty.
    std::vector<uint32> silenceMasks;
    // The block's lists as the plug-in saw them, and the order of the calls.
    std::vector<std::string>* calls = nullptr;
    IPluxEventList* seenEvents = nullptr;
    IPluxParameterChanges* seenChanges = nullptr;

protected:
    int32 queryPluginLatency() override {
        ++latencyQueries;
        return latency;
    }
    int32 queryPluginTail() override { return tail; }
    int32 countPluginInputBusses() override { return countInputBusses(); }
    bool isAuxiliaryInput(int32 index) override {
        // Bus 0 may answer true here as well. An effect with a main input alone still gets no
        // side-chain bus, so the answer for bus 0 has no effect on the count.
        return index >= static_cast<int32>(auxiliary.size()) || auxiliary[static_cast<size_t>(index)];
    }
    // The block's lists are read here because this is the moment the plug-in would see them.
    // Returning the input mask reports an output bus as silent when the input bus of the same
    // index is.
    uint32 processPlugin(uint32 inputSilence) override {
        if (calls) calls->push_back("process");
        seenEvents = getBlockInputEvents();
        seenChanges = getBlockInputParameterChanges();
        if (silenceMasks.size() < silenceMasks.capacity()) silenceMasks.push_back(inputSilence);
        return inputSilence;
    }
};

TEST(PluxOpEffectLatency, isAskedOnceAndAskedAgainAfterTheEffectWasSwitched) {
    auto* effect = new TestEffect({2}, 1024);
    EXPECT_FALSE(effect->isActive());
    EXPECT_EQ(effect->getLatencySamples(), 1024);
    // The plug-in's value moves without the effect being told, so the cached 1024 must still be
    // the answer and the query count must stay at 1.
    effect->latency = 1025;
    EXPECT_EQ(effect->getLatencySamples(), 1024);
    EXPECT_EQ(effect->latencyQueries, 1);
    // The change from off to on drops the cached latency, so the next call reaches the plug-in
    // again and gets 1025.
    effect->setActive(true);
    EXPECT_EQ(effect->getLatencySamples(), 1025);
    EXPECT_EQ(effect->latencyQueries, 2);
    // Setting the same state again changes nothing.
    effect->setActive(true);
    EXPECT_EQ(effect->getLatencySamples(), 1025);
    EXPECT_EQ(effect->latencyQueries, 2);
    effect->release();
}

TEST(PluxOpEffectLatency, aPlainEffectReportsNoLatencyTailOrSideChain) {
    // The effect is created by class name through the factory, which covers its registration and
    // its default state. It has an empty name and no plug-in behind it, so each question below
    // must be answered without one.
    CmObject* object = castToCmObject(ClassFactory::instance()->createInstance("PluxOpEffect"));
    ASSERT_NE(object, nullptr);
    ASSERT_TRUE(object->isTypeOf("PluxOperator"));
    auto* effect = static_cast<PluxOpEffect*>(object);
    EXPECT_TRUE(effect->getName().isEmpty());
    EXPECT_EQ(effect->getLatencySamples(), 0);
    EXPECT_EQ(effect->getTailSamples(), 0);
    // With no plug-in there are no auxiliary inputs to make busses for. Asking for a bus then
    // gives null, and removing reports that there was nothing to remove.
    EXPECT_EQ(effect->createSideChainBusses(), 0);
    EXPECT_EQ(effect->countSideChainBusses(), 0);
    EXPECT_EQ(effect->getSideChainBus(0), nullptr);
    EXPECT_FALSE(effect->removeSideChainBus());
    object->release();
}

TEST(PluxOpEffectSideChain, oneBusPerAuxiliaryInputOnlyTheFirstRouted) {
    struct Case {
        const char* name;
        std::vector<int32> inputs;
        std::vector<bool> auxiliary;
        int32 made;
    };
    // In the last row bus 1 is listed as a main input and bus 2 as auxiliary, so three inputs give
    // one bus. The first entry of the list stands for bus 0 and does not matter.
    const Case cases[] = {
        {"main input only", {2}, {}, 0},
        {"one auxiliary input", {2, 2}, {}, 1},
        {"two auxiliary inputs", {2, 2, 1}, {}, 2},
        {"a second main input is skipped", {2, 2, 2}, {true, false, true}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* effect = new TestEffect(c.inputs);
        effect->auxiliary = c.auxiliary;
        ASSERT_EQ(effect->createSideChainBusses(), c.made);
        EXPECT_EQ(effect->countAllSideChainBusses(), c.made);
        // Two counts are kept apart: countAllSideChainBusses tells how many were made,
        // countSideChainBusses tells only whether there is a routed one. Two auxiliary inputs give
        // 2 and 1.
        EXPECT_EQ(effect->countSideChainBusses(), c.made > 0 ? 1 : 0);
        // A single side-chain bus is enough to make the tail endless, although the plug-in itself
        // reports a tail of 0.
        EXPECT_EQ(effect->getTailSamples(), c.made > 0 ? PluxOpEffect::kEndlessTail : 0);
        for (int32 i = 0; i < c.made; ++i) {
            PluxOpBus* bus = effect->getSideChainBusAt(i);
            ASSERT_NE(bus, nullptr);
            EXPECT_EQ(bus->getBusType(), PluxOpEffect::kSideChainBusType);
            EXPECT_GE(bus->getBusId(), PluxOpEffect::kSideChainIdBase);
            EXPECT_TRUE(effect->containsChild(bus));
        }
        if (c.made > 0) {
            // Whatever the index, the first one.
            EXPECT_EQ(effect->getSideChainBus(5), effect->getSideChainBusAt(0));
            EXPECT_EQ(effect->getSideChainBus(1), effect->getSideChainBusAt(0));
        }
        // Making them again replaces them.
        EXPECT_EQ(effect->createSideChainBusses(), c.made);
        // The child count shows that the former busses have left the operator: two auxiliary
        // inputs still give 2 children after the second call, not 4.
        EXPECT_EQ(effect->countChildren(), c.made);
        effect->release();
    }
}

// The side-chain inputs tell the ids of their busses, and take stored side-chain bus ids back,
// but never an id below the side-chain range or one another of their busses carries.
TEST(PluxOpEffectSideChain, inputsTellTheirBusIdsAndTakeStoredSideChainIdsBack) {
    auto* effect = new TestEffect({2, 2, 2});
    ASSERT_EQ(effect->createSideChainBusses(), 2);
    // The out value starts at -7, which is no bus id, so that a failed call that wrote to it would
    // be noticed.
    int32 first = 0, second = 0, none = -7;
    ASSERT_TRUE(effect->getSideChainBusId(0, first));
    ASSERT_TRUE(effect->getSideChainBusId(1, second));
    EXPECT_EQ(first, effect->getSideChainBusAt(0)->getBusId());
    // The index counts side-chain inputs, not input busses: index 0 is input bus 1. With two of
    // them, 2 is the first index past the end.
    EXPECT_FALSE(effect->getSideChainBusId(2, none));
    EXPECT_FALSE(effect->getSideChainBusId(-1, none));
    EXPECT_EQ(none, -7) << "untouched past the inputs";

    const int32 stored = PluxOpEffect::kSideChainIdBase + 777;
    struct Case {
        int32 index;
        int32 busId;
        bool taken;
    };
    // The rows build on each other, so their order matters. The first gives the stored id to input
    // 0, which is why the second is refused; the fifth is refused for its index and leaves stored
    // + 1 free for the last row.
    const Case cases[] = {
        {0, stored, true},
        {1, stored, false},                             // the first input's
        {1, PluxOpEffect::kSideChainIdBase - 1, false}, // no side-chain id
        {1, 12, false},                                 // an ordinary bus's id
        {2, stored + 1, false},                         // no such input
        {1, stored + 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.index << " <- " << c.busId);
        // For an index with no input this stays 0, the second query below fails too, and the
        // comparison of the ids is passed over.
        int32 before = 0;
        effect->getSideChainBusId(c.index, before);
        EXPECT_EQ(effect->connectSideChainBusId(c.index, c.busId), c.taken);
        int32 after = 0;
        if (effect->getSideChainBusId(c.index, after)) {
            // A refused id must leave the old one in place; it may neither clear it nor swap in a
            // fresh one.
            EXPECT_EQ(after, c.taken ? c.busId : before);
        }
    }
    effect->release();
}

TEST(PluxOpEffectSideChain, busesAreNamedAfterTheEffectWithTheirArrangementUnlessStereo) {
    auto* effect = new TestEffect({2, 2, 1, 2});
    ASSERT_EQ(effect->createSideChainBusses(), 3);
    // The name is set after the busses were made, so it has to be handed on to them and not just
    // used when they are created.
    effect->setName(String("Compressor"));
    const String mono(ASpeakerArrangement::ofChannels(1).getName());
    EXPECT_EQ(effect->getSideChainBusAt(0)->getName(), String("Compressor (1)"));
    // The number comes before the arrangement. The second auxiliary input is the mono one, so the
    // brackets appear on this bus alone.
    EXPECT_EQ(effect->getSideChainBusAt(1)->getName(), String("Compressor (2) [") + mono + String("]"));
    EXPECT_EQ(effect->getSideChainBusAt(2)->getName(), String("Compressor (3)"));
    effect->release();

    auto* single = new TestEffect({2, 2});
    ASSERT_EQ(single->createSideChainBusses(), 1);
    single->setName(String("Gate"));
    EXPECT_EQ(single->getSideChainBusAt(0)->getName(), String("Gate"));
    single->release();
}

TEST(PluxOpEffectSideChain, isWiredToTheAuxiliaryInputsOnlyWhileOn) {
    auto* effect = new TestEffect({2, 2, 1});
    ASSERT_EQ(effect->createSideChainBusses(), 2);
    // Wires are looked up by bus and speaker, so the speaker types are taken from arrangements of
    // the same channel counts as the inputs: stereo for bus 1, mono for bus 2.
    const ASpeakerProperty first(ASpeakerArrangement::ofChannels(2).getSpeakerTypeAt(0));
    const ASpeakerProperty monoSpeaker(ASpeakerArrangement::ofChannels(1).getSpeakerTypeAt(0));
    // Making the busses does not wire them; that waits until the side chain is switched on.
    EXPECT_FALSE(effect->isInputConnected(1, first));
    EXPECT_TRUE(effect->setSideChainActive(true));
    EXPECT_TRUE(effect->getSideChainBusAt(0)->isActive());
    EXPECT_TRUE(effect->isInputConnected(1, first));
    // The second auxiliary input is wired as well, although only the first bus is the routed one.
    EXPECT_TRUE(effect->isInputConnected(2, monoSpeaker));
    EXPECT_FALSE(effect->setSideChainActive(false));
    EXPECT_FALSE(effect->getSideChainBusAt(0)->isActive());
    EXPECT_FALSE(effect->isInputConnected(1, first));
    EXPECT_FALSE(effect->isInputConnected(2, monoSpeaker));
    // Removing the busses drops the wires too.
    effect->setSideChainActive(true);
    EXPECT_TRUE(effect->removeSideChainBus());
    EXPECT_FALSE(effect->isInputConnected(1, first));
    EXPECT_EQ(effect->countChildren(), 0);
    // With the last side-chain bus gone, the tail falls back from endless to the plug-in's own 0.
    EXPECT_EQ(effect->getTailSamples(), 0);
    effect->release();
}

TEST(PluxOpEffectSideChain, aCloneHoldsNoSideChainBusOfItsOwn) {
    auto* effect = new TestEffect({2, 2}, 64);
    ASSERT_EQ(effect->createSideChainBusses(), 1);
    // The latency is asked once before cloning, so the cached value exists when the copy is made
    // and the copy can answer 64 from it.
    effect->getLatencySamples();
    auto* copy = static_cast<PluxOpEffect*>(effect->clone());
    EXPECT_EQ(copy->countSideChainBusses(), 0);
    EXPECT_EQ(copy->countChildren(), 0);
    EXPECT_EQ(copy->getLatencySamples(), 64);
    copy->release();
    // The original must keep its bus after the copy is gone, so the copy may not take over or
    // release what belongs to the original.
    EXPECT_EQ(effect->countSideChainBusses(), 1);
    effect->release();
}

TEST(PluxOpEffectSilence, marksOutsideTheMaskAreIgnored) {
    auto* effect = new TestEffect({2});
    // The mask has 32 bits, one per bus. In C++ a shift by a negative count or by 32 and more is
    // undefined, so these indices have to be turned away before any shift.
    for (int32 bus : {-1, 32, 40}) {
        effect->setInputSilent(bus);
        EXPECT_FALSE(effect->isOutputSilent(bus));
    }
    // Bus 0 is bit 0, so the first block must see exactly 1. If bus 40 had wrapped round to bit 8,
    // the mask would be 257.
    effect->setInputSilent(0);
    effect->silenceMasks.reserve(4);
    effect->process();
    effect->process();
    ASSERT_EQ(effect->silenceMasks.size(), 2u);
    EXPECT_EQ(effect->silenceMasks[0], 1u);
    // The marks hold for one block.
    EXPECT_EQ(effect->silenceMasks[1], 0u);
    effect->release();
}

// A plug-in device that records what the operator asks of it around a block.
class RecordingBlockDevice : public IPluxBlockDevice {
public:
    // The device keeps a reference to the caller's list. The test gives the same list to the
    // effect, so the calls of both sides land in one sequence and their order can be compared.
    explicit RecordingBlockDevice(std::vector<std::string>& calls) : calls(calls) {}
    IPluxEventList* prepareEvents(double start, double end, int64, double) override {
        calls.push_back("events " + std::to_string(int(start)) + " " + std::to_string(int(end)));
        return events;
    }
    // The two switches are written as digits after the span, so a call with neither set ends in
    // 00.
    IPluxParameterChanges* prepareParameterChanges(double start, double end, bool force, bool skip) override {
        calls.push_back("changes " + std::to_string(int(start)) + " " + std::to_string(int(end)) + " " +
                        std::to_string(force) + std::to_string(skip));
        return changes;
    }
    IPluxEventList* getOutputEvents() override { return nullptr; }
    IPluxParameterChanges* getOutputParameterChanges() override { return nullptr; }
    bool finishBlock(int64, int64, double, double sampleDuration) override {
        calls.push_back("finish");
        duration = sampleDuration;
        return true;
    }
    std::vector<std::string>& calls;
    // These two addresses are mere markers with no object behind them. They may be passed on and
    // compared, but not dereferenced or released.
    IPluxEventList* events = reinterpret_cast<IPluxEventList*>(0x10);
    IPluxParameterChanges* changes = reinterpret_cast<IPluxParameterChanges*>(0x20);
    double duration = 0.;
};

TEST(PluxOpEffectBlockDevice, isAskedForTheBlocksListsAroundThePluginsBlock) {
    std::vector<std::string> calls;
    RecordingBlockDevice device(calls);
    auto* effect = new TestEffect({2});
    effect->calls = &calls;
    // The rate is set before the device comes in, because finishBlock is told the length of one
    // sample, here 1 / 48000 s.
    effect->setSampleRate(48000.);
    effect->process();
    EXPECT_EQ(calls, std::vector<std::string>{"process"}) << "without a device only the plug-in runs";
    calls.clear();
    effect->setBlockDevice(&device);
    effect->process();
    // The lists must be fetched before the plug-in runs and the block finished after it. This
    // effect stands alone with no graph around it, and the span arrives as -1 to -1.
    EXPECT_EQ(calls, (std::vector<std::string>{"events -1 -1", "changes -1 -1 00", "process", "finish"}));
    // The plug-in reads the lists through the effect during its block, so they must be the very
    // pointers the device returned.
    EXPECT_EQ(effect->seenEvents, device.events);
    EXPECT_EQ(effect->seenChanges, device.changes);
    EXPECT_DOUBLE_EQ(device.duration, 1. / 48000.);
    effect->setBlockDevice(nullptr);
    effect->release();
}

class PluxOpEffectBlocks : public OfflineGraphTest {};

TEST_F(PluxOpEffectBlocks, anActiveSideChainThatCarriesNothingIsMarkedSilent) {
    struct Case {
        const char* name;
        bool sideChainOn;
        std::vector<float> feed; // empty: no source
        uint32 mask;
    };
    // Bit 1 stands for input bus 1, the side chain, which gives mask 2. While the side chain is
    // off the bit stays clear, even though nothing arrives there either.
    const Case cases[] = {
        {"side chain off", false, {}, 0u},
        {"on, no source", true, {}, 2u},
        {"on, a source below the threshold", true, {1e-11f, 0.0f}, 2u},
        {"on, a source that plays", true, {0.5f, 0.0f}, 0u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row needs a graph of its own, so the fixture is taken down and set up again within
        // the one test.
        TearDown();
        SetUp();
        TestProcessUnit* effectUnit = unit("effect unit");
        auto* effect = add(effectUnit, new TestEffect({2, 2}));
        effect->setActive(true);
        // Room for 8 masks is plenty for the two blocks; without it the effect would record
        // nothing and the check for an empty list would fail.
        effect->silenceMasks.reserve(8);
        ASSERT_EQ(effect->createSideChainBusses(), 1);
        effect->setSideChainActive(c.sideChainOn);
        if (!c.feed.empty()) {
            TestProcessUnit* sourceUnit = unit("source unit");
            feed(effect->getSideChainBusAt(0), sourceUnit, c.feed);
            // Besides the feed into the bus, the source's unit is made an input of the effect's
            // unit, which links the two units and not just their operators.
            effectUnit->addInputUnit(sourceUnit);
        }
        start();
        ASSERT_TRUE(block());
        ASSERT_TRUE(block());
        ASSERT_FALSE(effect->silenceMasks.empty());
        // The mask of the last block is compared, so the result holds for a running graph and not
        // just for its first block.
        EXPECT_EQ(effect->silenceMasks.back(), c.mask);
        // A silent side chain reaches the plug-in as zeros.
        if (c.sideChainOn) {
            // The row with 1e-11 expects exactly 0: a source below the threshold is not passed on
            // as it is but replaced by zeros.
            const float expected = c.mask == 0u ? c.feed[0] : 0.0f;
            EXPECT_EQ(channel(effect->getSideChainBusAt(0), 0)[0], expected);
        }
    }
}

// The block's context is the root's: the plug-in sees the engine's rate and positions, and the
// device is asked for the block's span in seconds from the root's position.
TEST_F(PluxOpEffectBlocks, theBlockCarriesTheRootsContextAndItsSpanInSeconds) {
    // This device returns no lists and just notes the spans and positions it is given. The vectors
    // get their room before the graph starts, so noting them does not allocate during a block.
    struct SpanDevice : IPluxBlockDevice {
        IPluxEventList* prepareEvents(double start, double end, int64, double) override {
            eventSpans.push_back({start, end});
            return nullptr;
        }
        IPluxParameterChanges* prepareParameterChanges(double start, double end, bool, bool) override {
            changeSpans.push_back({start, end});
            return nullptr;
        }
        IPluxEventList* getOutputEvents() override { return nullptr; }
        IPluxParameterChanges* getOutputParameterChanges() override { return nullptr; }
        bool finishBlock(int64 position, int64, double, double) override {
            positions.push_back(position);
            return true;
        }
        std::vector<std::pair<double, double>> eventSpans, changeSpans;
        std::vector<int64> positions;
    } device;
    device.eventSpans.reserve(8);
    device.changeSpans.reserve(8);
    device.positions.reserve(8);
    TestProcessUnit* effectUnit = unit("effect unit");
    auto* effect = add(effectUnit, new TestEffect({2}));
    effect->setActive(true);
    effect->setBlockDevice(&device);
    // The start position is set before start(), so the first block already begins at sample 44100.
    root->setOfflinePosition(44100);
    start();
    ASSERT_TRUE(block());
    ASSERT_EQ(device.eventSpans.size(), 1u);
    // The fallback covers a context without a rate. The block itself must then carry 44100, which
    // the comparison with seen.sampleRate checks further down.
    const double rate =
        root->getProcessContext().sampleRate > 0. ? root->getProcessContext().sampleRate : 44100.;
    const double length = double(effect->getBlockSize()) / rate;
    EXPECT_GT(effect->getBlockSize(), 0);
    // Positions become seconds by dividing by the rate: at 44100 Hz, sample 44100 is 1 s, and the
    // span ends one block length later.
    EXPECT_DOUBLE_EQ(device.eventSpans[0].first, 44100. / rate);
    EXPECT_DOUBLE_EQ(device.eventSpans[0].second, 44100. / rate + length);
    EXPECT_EQ(device.changeSpans[0], device.eventSpans[0]) << "offline the clock runs";
    EXPECT_EQ(device.positions, std::vector<int64>{44100});

    const PluxProcessContext& seen = effect->getBlockContext();
    const PluxProcessContext& engine = root->getProcessContext();
    EXPECT_EQ(seen.sampleRate, rate);
    EXPECT_EQ(seen.state, engine.state);
    EXPECT_EQ(seen.projectTimeSamples, engine.projectTimeSamples);
    EXPECT_EQ(seen.systemTime, engine.systemTime);
    EXPECT_EQ(seen.tempo, engine.tempo);

    ASSERT_TRUE(block());
    ASSERT_EQ(device.eventSpans.size(), 2u);
    // The difference of two rounded start times need not equal the block length to the last bit,
    // hence the tolerance.
    EXPECT_NEAR(device.eventSpans[1].first - device.eventSpans[0].first,
                double(effect->getBlockSize()) / rate, 1e-9)
        << "the next block starts where this one ended";

    // With play segments that put project time 2 s behind the engine's, the parameter changes
    // (the automation) are read in project time, the events at the engine's position.
    TEternalToProjectTransformer* transformer = TEternalToProjectTransformer::getGlobal();
    // The transformer is global, so its offset is kept here and put back at the end; otherwise
    // later tests would run with project time shifted by 2 s.
    const double offset = transformer->getOffset();
    transformer->setOffset(2.0);
    root->setOfflinePosition(int64(5.0 * rate));
    // The segments are refreshed at the new position after the offset has changed, so that the
    // next block is converted with the new offset.
    root->refreshSegments(5.0);
    ASSERT_TRUE(block());
    ASSERT_EQ(device.eventSpans.size(), 3u);
    EXPECT_DOUBLE_EQ(device.eventSpans[2].first, 5.0);
    // The engine stands at 5 s and project time is 2 s behind, so the changes are asked for from 5
    // - 2 = 3 s, over a span of the same length.
    EXPECT_DOUBLE_EQ(device.changeSpans[2].first, 3.0);
    EXPECT_DOUBLE_EQ(device.changeSpans[2].second, 3.0 + length);
    transformer->setOffset(offset);
    effect->setBlockDevice(nullptr);
}

// The sub-nodes are named after the operator: the name alone for one or two, numbered from three
// on, with the arrangement's name for every one that is neither empty nor stereo.
TEST(PluxOpEffectNaming, subNodesAreNumberedFromThreeAndTellTheirArrangementUnlessStereo) {
    const String mono(ASpeakerArrangement::ofChannels(1).getName());
    const String bracketMono = String(" [") + mono + String("]");
    struct Case {
        const char* name;
        std::vector<int32> inputs;
        std::vector<String> expected;
    };
    // The first entry of each input list is the main input and gets no bus, so {2, 2, 2} leaves
    // two busses, both plainly called Reverb. Five entries leave four, enough for numbers.
    const Case cases[] = {
        {"two stereo", {2, 2, 2}, {String("Reverb"), String("Reverb")}},
        {"one mono", {2, 1}, {String("Reverb") + bracketMono}},
        {"four mono",
         {2, 1, 1, 1, 1},
         {String("Reverb (1)") + bracketMono, String("Reverb (2)") + bracketMono,
          String("Reverb (3)") + bracketMono, String("Reverb (4)") + bracketMono}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* effect = new TestEffect(c.inputs);
        ASSERT_EQ(effect->createSideChainBusses(), static_cast<int32>(c.expected.size()));
        effect->setName(String("Reverb"));
        // Numbers and arrangement belong to the busses; the operator keeps the bare name.
        EXPECT_EQ(effect->getName(), String("Reverb"));
        for (size_t i = 0; i < c.expected.size(); ++i)
            EXPECT_EQ(effect->getSideChainBusAt(static_cast<int32>(i))->getName(), c.expected[i]) << i;
        effect->release();
    }
}

TEST(PluxOpEffectNaming, takesTheWideTextAnObjectGivesAndIgnoresOtherObjects) {
    auto* effect = new TestEffect({2, 2});
    ASSERT_EQ(effect->createSideChainBusses(), 1);
    // The text holds a character outside ASCII, so a detour through a narrow string that loses it
    // would change the name.
    auto* text = new StringObject(u"Delay \u00e9");
    effect->renameFrom(text);
    EXPECT_EQ(effect->getName(), String(u"Delay \u00e9"));
    EXPECT_EQ(effect->getSideChainBusAt(0)->getName(), String(u"Delay \u00e9"));
    text->release();

    // An object that gives no text leaves the name.
    auto* other = new PluxOpEffect(String("Other"));
    effect->renameFrom(other);
    effect->renameFrom(nullptr);
    // The text object was released before this point, so the name must not depend on it being
    // alive.
    EXPECT_EQ(effect->getName(), String(u"Delay \u00e9"));
    other->release();
    effect->release();
}

// A plug-in processor that records what the operator hands it: the set-ups and the presentation
// latencies, with a given latency and output bus count.
class RecordingProcessor : public CmObject, public IPluxBlockProcessor {
public:
    FOBJECT_TYPE(RecordingProcessor, CmObject)

    tresult queryInterface(const TUID& id, void** obj) override {
        if (!obj) return kInvalidArgument;
        if (id == IPluxBlockProcessor::iid) {
            // The caller receives a reference of its own, so it is counted before the pointer is
            // handed out. The cast is needed because the interface is a second base, whose address
            // can differ from that of the object.
            addRef();
            *obj = static_cast<IPluxBlockProcessor*>(this);
            return kResultOk;
        }
        return CmObject::queryInterface(id, obj);
    }
    // Both bases declare addRef and release. Forwarding them to FObject keeps a single count,
    // whichever of the two pointers is used.
    uint32 addRef() override { return FObject::addRef(); }
    uint32 release() override { return FObject::release(); }

    struct Setup {
        int32 mode;
        int32 samples;
        double rate;
    };
    struct Report {
        int32 direction;
        int32 bus;
        int32 samples;
    };

    bool setupProcessing(int32 processMode, int32 maxSamples, double sampleRate) override {
        setups.push_back({processMode, maxSamples, sampleRate});
        return true;
    }
    // Each switch is noted in order, so a test can tell off-then-on from a single change.
    void setActive(bool on) override { activity.push_back(on); }
    void setProcessing(bool) override {}
    int32 getLatencySamples() override { return latency; }
    int32 getTailSamples() override { return 0; }
    int32 countInputBusses() override { return 1; }
    bool isAuxiliaryInput(int32) override { return false; }
    int32 countOutputBusses() override { return outputBusses; }
    bool hasPresentationLatency() override { return takesLatency; }
    // Each report is noted whether it is accepted or not, so a call to a plug-in without the
    // interface would show up in the list.
    bool setPresentationLatency(int32 direction, int32 bus, int32 samples) override {
        reports.push_back({direction, bus, samples});
        return takesLatency;
    }
    bool prepareBuffers() override { return true; }
    void processMasked(PluxOperator&, PluxBlockRequest&) override {}
    void flushParameters(PluxBlockRequest&) override {}

    std::vector<Setup> setups;
    std::vector<bool> activity;
    std::vector<Report> reports;
    int32 latency = 0;
    int32 outputBusses = 1;
    bool takesLatency = true;
};

TEST(PluxOpEffectSetup, zeroBlockSizeAndRateHandTheDefaultsAndAnUnchangedRateSendsNothing) {
    struct Case {
        const char* name;
        int32 blockSize;
        double rate;
        int32 sentSamples;
        double sentRate;
    };
    // Each zero is replaced on its own: a block of 256 without a rate goes out as 256 at 44100, a
    // rate of 96000 without a block as 1024 at 96000.
    const Case cases[] = {
        {"none given", 0, 0., 1024, 44100.},
        {"a block, no rate", 256, 0., 256, 44100.},
        {"a rate, no block", 0, 96000., 1024, 96000.},
        {"both", 128, 48000., 128, 48000.},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* effect = new PluxOpEffect(String("Effect"));
        auto* processor = new RecordingProcessor;
        effect->setProcessor(processor);
        effect->setBlockSize(c.blockSize, c.blockSize);
        effect->setSampleRate(c.rate);
        // The argument false asks for a set-up only if one is due, which it is here, as this
        // processor has not had one yet.
        EXPECT_TRUE(effect->setupProcessing(false));
        ASSERT_EQ(processor->setups.size(), 1u);
        EXPECT_EQ(processor->setups[0].mode, IPluxBlockProcessor::kRealtime);
        EXPECT_EQ(processor->setups[0].samples, c.sentSamples);
        EXPECT_EQ(processor->setups[0].rate, c.sentRate);
        // The effect takes on the block length it sent, so with no size given its frame count is
        // the default 1024 and not 0.
        EXPECT_EQ(effect->getFrameCount(), c.sentSamples);

        // The same rate again makes nothing due; a forced set-up is sent all the same.
        effect->setSampleRate(c.rate);
        EXPECT_TRUE(effect->setupProcessing(false));
        EXPECT_EQ(processor->setups.size(), 1u);
        // updateProcessing sends the set-up even with nothing due, so the count goes from 1 to 2.
        EXPECT_TRUE(effect->updateProcessing());
        EXPECT_EQ(processor->setups.size(), 2u);
        // A rate that is not a number counts as a change.
        effect->setSampleRate(std::nan(""));
        // Setting the rate merely marks the set-up as pending; it is sent by a later
        // setupProcessing.
        EXPECT_TRUE(effect->getFlags() & PluxOpEffect::kSetupPending);
        // The processor is detached before the test gives up its own reference, so the effect does
        // not point to it while it goes away.
        effect->setProcessor(nullptr);
        processor->release();
        effect->release();
    }
}

TEST(PluxOpEffectSetup, anActivePluginIsSwitchedOffAroundTheSetUpAndOfflineModeIsHandedOn) {
    auto* effect = new PluxOpEffect(String("Effect"));
    auto* processor = new RecordingProcessor;
    effect->setProcessor(processor);
    effect->setActive(true);
    // Switching the effect on has already been noted by the processor. Clearing the list leaves
    // just the switches made around the set-up: off, then on again.
    processor->activity.clear();
    effect->setProcessMode(PluxProcessNode::kOfflineMode);
    EXPECT_TRUE(effect->setupProcessing(false));
    ASSERT_FALSE(processor->setups.empty());
    EXPECT_EQ(processor->setups.back().mode, IPluxBlockProcessor::kOffline);
    EXPECT_EQ(processor->activity, (std::vector<bool>{false, true}));
    // A plug-in that processes offline only is set up offline in real time too.
    effect->setProcessMode(PluxProcessNode::kRealtimeMode);
    EXPECT_TRUE(effect->setupProcessing(false));
    // Without the flag the plug-in follows the node's mode back to real time. This is the
    // counterpart to the check below, where the flag alone makes the difference.
    EXPECT_EQ(processor->setups.back().mode, IPluxBlockProcessor::kRealtime);
    effect->setFlag(PluxOpEffect::kOfflinePlugin, true);
    // The process mode has not changed, so the forced form is used to make sure that the set-up is
    // sent with the flag taken into account.
    EXPECT_TRUE(effect->updateProcessing());
    EXPECT_EQ(processor->setups.back().mode, IPluxBlockProcessor::kOffline);
    effect->setActive(false);
    effect->setProcessor(nullptr);
    processor->release();
    effect->release();
}

// The latency report: every audio output bus gets the time offset in samples less the plug-in's
// own latency, rounded as the offset is; nothing for a plug-in without the interface.
TEST(PluxOpEffectLatency, eachOutputBusIsToldTheOffsetLessThePluginsLatency) {
    struct Case {
        const char* name;
        int64 offsetSamples;
        int32 latency;
        int32 outputBusses;
        bool takesLatency;
        int32 expected;
    };
    // The difference is signed and not cut at zero: an offset of 10 with a latency of 64 gives 10
    // - 64 = -54.
    const Case cases[] = {
        {"no offset, no latency", 0, 0, 1, true, 0},
        {"offset beyond the latency", 1000, 64, 2, true, 936},
        {"latency beyond the offset", 10, 64, 1, true, -54},
        {"three busses", 512, 0, 3, true, 512},
        {"no interface", 1000, 64, 2, false, 0},
        {"no output bus", 1000, 64, 0, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* effect = new PluxOpEffect(String("Effect"));
        auto* processor = new RecordingProcessor;
        processor->latency = c.latency;
        processor->outputBusses = c.outputBusses;
        processor->takesLatency = c.takesLatency;
        effect->setProcessor(processor);
        // The rate comes first because the offset is also kept as a time, and samples can be
        // turned into seconds only with a rate.
        effect->setSampleRate(48000.);
        effect->updateLatency(c.offsetSamples);
        // The offset is stored even when the plug-in takes no report, and it must come back as the
        // same whole number of samples.
        EXPECT_EQ(effect->getTimeOffsetSamples(), c.offsetSamples);
        // A plug-in without the interface must not be called at all, so no reports are expected
        // however many output busses it has.
        const size_t reported = c.takesLatency ? static_cast<size_t>(c.outputBusses) : 0u;
        ASSERT_EQ(processor->reports.size(), reported);
        for (size_t b = 0; b < reported; ++b) {
            // Direction 1 stands for the outputs here, and the busses are told in rising order
            // from 0.
            EXPECT_EQ(processor->reports[b].direction, 1);
            EXPECT_EQ(processor->reports[b].bus, static_cast<int32>(b));
            EXPECT_EQ(processor->reports[b].samples, c.expected);
        }
        effect->setProcessor(nullptr);
        processor->release();
        effect->release();
    }
    // Without a plug-in nothing is reported and the offset still reaches the operator.
    auto* plain = new PluxOpEffect(String("Plain"));
    plain->setSampleRate(48000.);
    plain->updateLatency(480);
    // 480 samples at 48000 Hz are 0.01 s.
    EXPECT_DOUBLE_EQ(plain->getTimeOffset(), 0.01);
    plain->release();
}

} // namespace
