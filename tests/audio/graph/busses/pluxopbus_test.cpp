/*
 * Runs PluxOpBus through three kinds of check: mixing in real blocks, bookkeeping without an
 * engine, and storing and loading. The block tests build a graph of units on the offline fixture,
 * feed the bus through output patchers, call block() and read the bus's buffers and the runner's
 * last result. The plain tests make busses directly and look at child busses, sources, class names
 * and ids. The storage tests write a description as attributes or as a binary record and restore
 * it into a fresh bus. The id counter and the edition table are shared by the whole process, so
 * tests that depend on them set them first.
 */
#include "sequencer/audio/graph/busses/pluxopbus.h"

#include "sequencer/audio/graph/busses/pluxopchildbus.h"
#include "sequencer/audio/graph/patchers/pluxopoutputpatcher.h"
#include "sequencer/audio/streams/aspeakerarrangement.h"
#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/objects/sharedptr.h"
#include "sequencer/foundation/archives/cmbinaryarchive.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/streams/fmemorystream.h"
#include "sequencer/win/edition/editionstore.h"
#include "tests/audio/graph/graphengine.h"
#include "tests/audio/graph/storedbusrecord.h"
#include "tests/support/speakertypes.h"
#include "tests/support/waitfor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

// Quad begins with the two stereo speakers, so a stereo child of a quad bus falls on the parent's
// channels 0 and 1, and {-3, -4} on channels 2 and 3.
const ASpeakerArrangement kBusStereo = arrangementOfTypes({-1, -2});
const ASpeakerArrangement kBusQuad = arrangementOfTypes({-1, -2, -3, -4});

// A marker the bus's buffers hold before a block, to see whether the block wrote them.
constexpr float kUntouched = 7.0f;

// A reader of a bus that works in place, as a channel's next operator may: it notes what its
// input carried, then writes mark over it (its output is its input's buffer).
class TestInPlaceMarker : public PluxOperator {
public:
    // The notes start at values no block in these tests gives: -1 is neither silence nor a
    // source's level, and uniform is false. A reader that was never processed therefore fails the
    // checks instead of looking like one that heard silence.
    TestInPlaceMarker(const ASpeakerArrangement& speakers, float mark)
        : PluxOperator(String("in-place marker")), mark(mark),
          first(static_cast<size_t>(speakers.getSpeakerCount()), -1.0f),
          uniform(static_cast<size_t>(speakers.getSpeakerCount()), false) {
        // Input and output get the same arrangement, so each input channel has an output channel
        // to be overwritten. That the two share memory is not settled here; the test that relies
        // on it asserts it.
        setInputArrangement(0, speakers);
        setOutputArrangement(0, speakers);
    }

    // The first sample channel k carried in the last block, and whether every sample of the
    // block on every channel equalled its channel's first.
    float heard(int32 k) const { return first[static_cast<size_t>(k)]; }
    bool heardTheSameThroughout() const {
        return std::all_of(uniform.begin(), uniform.end(), [](bool on) { return on; });
    }

    // For each channel everything is read before anything is written. With in and out on the same
    // memory, filling first would make in[0] the mark and every block would seem uniform.
    bool process() override {
        for (int32 k = 0; k < getInputChannelCount(); ++k) {
            const float* in = getInputBuffer(0, k);
            float* out = getOutputBuffers(0)[k];
            first[static_cast<size_t>(k)] = in[0];
            uniform[static_cast<size_t>(k)] =
                std::all_of(in, in + blockSize, [&](float sample) { return sample == in[0]; });
            std::fill(out, out + blockSize, mark);
        }
        return true;
    }

private:
    float mark;
    std::vector<float> first;
    std::vector<bool> uniform;
};

// Each test builds its own graph: makeBus() and the source units first, then start(), then
// block(). The two pointers are null until makeBus() has run, and a new SetUp() needs a new
// makeBus() before they are used again.
class BusBlockTest : public OfflineGraphTest {
protected:
    // A bus (with a runner that keeps its result) in a unit of its own.
    PluxOpBus* makeBus(const ASpeakerArrangement& speakers) {
        // The bus gets its speakers before the runner wraps it. The reference from new is dropped
        // once the runner has the bus, so callers borrow the returned pointer and must not release
        // it.
        busUnit = unit("bus unit");
        auto* bus = new PluxOpBus(String("bus"));
        bus->setArrangements(speakers, speakers);
        runner = add(busUnit, new TestRunnerOperator(bus));
        bus->release();
        return bus;
    }
    // Called between two blocks of the same graph. Steady sources leave the expected sums after
    // the first block already, 11 and 22 for instance, so without the marks a second block that
    // wrote nothing would still pass.
    void markBuffers(PluxOpBus* bus) {
        for (int32 k = 0; k < bus->getOutputChannelCount(); ++k)
            fill(bus->getOutputBuffers(0)[k], kUntouched);
    }

    TestProcessUnit* busUnit = nullptr;
    TestRunnerOperator* runner = nullptr;
};

// How a source stands to the bus's block.
enum class Readiness {
    ready,       // its unit runs before the bus's unit
    halted,      // its unit is halted: no block at all
    afterTheBus, // its unit runs after the bus's: its stamp is always the previous block's
};

struct SourceSpec {
    // One constant level per channel, in the order of the target bus's speakers.
    std::vector<float> levels;
    Readiness readiness = Readiness::ready;
    // This flag stands before leftProduced, so in a braced list the first flag after the readiness
    // is the right side's: {{1, 2}, Readiness::ready, false} switches off channel 1 and the bus is
    // expected to hold {1, 0}.
    bool rightProduced = true;
    bool leftProduced = true;
};

// The second block is the one judged. By then a source that runs after the bus has delivered a
// block, but an old one, which is the situation to be refused; in the first block it would simply
// have had nothing to give.
TEST_F(BusBlockTest, sumsTheSourcesThatProducedTheCurrentBlock) {
    struct Case {
        const char* name;
        std::vector<SourceSpec> sources;
        // What the bus's process answers, which is not the same as a source having been read: a
        // ready source that produced nothing is read, yet the answer is false.
        bool contributed;
        std::vector<float> expected; // per channel
    };
    const std::vector<Case> cases = {
        {"two ready sources add up", {{{1, 2}}, {{10, 20}}}, true, {11, 22}},
        {"a halted source contributes nothing", {{{1, 2}}, {{10, 20}, Readiness::halted}}, true, {1, 2}},
        {"a source running after the bus is never taken",
         {{{1, 2}, Readiness::afterTheBus}, {{10, 20}}},
         true,
         {10, 20}},
        {"a channel no source produces is cleared", {{{1, 2}, Readiness::ready, false}}, true, {1, 0}},
        {"a ready source that produced nothing is read and gives silence",
         {{{1, 2}, Readiness::ready, false, false}},
         false,
         {0, 0}},
        {"nothing ready clears the buffers",
         {{{1, 2}, Readiness::halted}, {{3, 4}, Readiness::afterTheBus}},
         false,
         {0, 0}},
        {"no sources clear the buffers", {}, false, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // One test body runs all cases, so each needs a graph without the previous case's units.
        // Tearing down before setting up keeps the calls paired with the SetUp before the body and
        // the TearDown after it.
        TearDown();
        SetUp();
        PluxOpBus* bus = makeBus(kBusStereo);
        std::vector<PluxOpOutputPatcher*> patchers;
        std::vector<TestProcessUnit*> halted;
        for (size_t i = 0; i < c.sources.size(); ++i) {
            const SourceSpec& spec = c.sources[i];
            TestProcessUnit* from = unit(("source " + std::to_string(i)).c_str());
            if (spec.readiness == Readiness::afterTheBus) {
                // A sink listed after the bus's unit.
            } else {
                // Making the source's unit an input of the bus's unit puts it earlier in the
                // block. This one call is the whole difference between a ready source and one that
                // runs after the bus.
                busUnit->addInputUnit(from);
            }
            const Source made = feed(bus, from, spec.levels);
            made.signal->setProduced(0, spec.leftProduced);
            made.signal->setProduced(1, spec.rightProduced);
            patchers.push_back(made.patcher);
            if (spec.readiness == Readiness::halted) halted.push_back(from);
            patchers.back()->setTraceRequest(1);
        }
        start();
        // Units are halted only after start(), so a halted source is one that belongs to the
        // running graph and has been stopped.
        for (TestProcessUnit* u : halted) ASSERT_TRUE(u->halt());
        ASSERT_TRUE(block());
        markBuffers(bus);
        std::vector<int32> readMarks;
        // Taken after the first block, so that the comparison below covers exactly the one block
        // that is judged.
        for (PluxOpOutputPatcher* p : patchers) readMarks.push_back(p->getReadMark());

        ASSERT_TRUE(block());
        EXPECT_EQ(runner->lastResult(), c.contributed);
        for (int32 k = 0; k < 2; ++k) {
            const float* out = channel(bus, k);
            EXPECT_EQ(out[0], c.expected[static_cast<size_t>(k)]) << "channel " << k;
            EXPECT_EQ(out[kBlock - 1], c.expected[static_cast<size_t>(k)]) << "channel " << k;
        }
        // A source the bus mixed has its read position moved on; the others keep theirs.
        for (size_t i = 0; i < patchers.size(); ++i) {
            // Only the readiness decides here, not the produced flags: a ready source whose
            // channels are both off must still have its read position moved up to its write count.
            if (c.sources[i].readiness == Readiness::ready)
                EXPECT_EQ(patchers[i]->getReadMark(), patchers[i]->getWriteCount()) << "source " << i;
            else
                EXPECT_EQ(patchers[i]->getReadMark(), readMarks[i]) << "source " << i;
        }
    }
}

// A source that stops delivering (its unit halted, then started again): a reader of the bus
// hears silence from the next block on, never the source's last block over and over, and the
// source again once it runs. The reader works in place over the bus's buffers and leaves a
// mark there, so a bus that cleared only once would let it read its own mark back.
TEST_F(BusBlockTest, aBusWhoseSourcesStoppedCarriesSilence) {
    PluxOpBus* bus = makeBus(kBusStereo);
    // The reader joins the bus's own unit after the runner, so within a block it hears what the
    // bus has just mixed and leaves its mark for the bus's next block to find.
    auto* reader = add(busUnit, new TestInPlaceMarker(kBusStereo, kUntouched));
    wire(bus, reader);
    TestProcessUnit* from = unit("source");
    busUnit->addInputUnit(from);
    feed(bus, from, {1, 2});
    start();
    // The test means something only if the reader writes into the bus's own buffer. With separate
    // buffers the mark would never come back and a bus that cleared once would pass.
    ASSERT_EQ(reader->getOutputBuffers(0)[0], channel(bus, 0));
    ASSERT_TRUE(block());
    ASSERT_EQ(reader->heard(0), 1.0f);
    ASSERT_EQ(reader->heard(1), 2.0f);

    // Three blocks are needed because one proves too little. In the first the bus clears and the
    // reader then fills the buffer with 7; if the second block did not clear again, heard(0) would
    // be 7 instead of 0.
    ASSERT_TRUE(from->halt());
    for (int32 k = 0; k < 3; ++k) {
        ASSERT_TRUE(block());
        EXPECT_FALSE(runner->lastResult()) << "block " << k;
        EXPECT_EQ(reader->heard(0), 0.0f) << "block " << k;
        EXPECT_EQ(reader->heard(1), 0.0f) << "block " << k;
        EXPECT_TRUE(reader->heardTheSameThroughout()) << "block " << k;
    }
    from->unhalt();
    ASSERT_TRUE(block());
    EXPECT_EQ(reader->heard(0), 1.0f);
    EXPECT_EQ(reader->heard(1), 2.0f);
}

TEST_F(BusBlockTest, childBussesAddTheirSourcesIntoTheParentsBuffers) {
    struct Case {
        const char* name;
        bool parentSource;
        bool childSource;
        bool contributed;
        // Per parent channel. The child's channel 0 is speaker -4, the parent's channel 3, and its
        // channel 1 is -3, the parent's channel 2. With both sources that gives 1, 2, 3 + 20 = 23
        // and 4 + 10 = 14.
        std::vector<float> expected;
    };
    // The child is on {-4, -3} (the parent's last two speakers, in the other order); its source
    // gives -4 the level 10 and -3 the level 20.
    const std::vector<Case> cases = {
        {"both add up", true, true, true, {1, 2, 23, 14}},
        {"a child without contributions leaves the parent's sum", true, false, true, {1, 2, 3, 4}},
        {"a parent without contributions is cleared, then the child adds", false, true, true, {0, 0, 20, 10}},
        {"neither: the child's parent clears nothing and answers false", false, false, false, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        PluxOpBus* bus = makeBus(kBusQuad);
        PluxOpBus* child = bus->createChildBus(String("pair"), arrangementOfTypes({-4, -3}));
        ASSERT_EQ(speakerTypesOf(*child->getOutputArrangement(0)), (std::vector<int32>{-4, -3}));
        if (c.parentSource) {
            TestProcessUnit* from = unit("parent source");
            busUnit->addInputUnit(from);
            feed(bus, from, {1, 2, 3, 4});
        }
        if (c.childSource) {
            TestProcessUnit* from = unit("child source");
            busUnit->addInputUnit(from);
            // The source targets the child, but only the parent has a runner. The child's sum must
            // therefore arrive through the parent's block, in the parent's buffers.
            feed(child, from, {10, 20});
        }
        start();
        ASSERT_TRUE(block());
        EXPECT_EQ(runner->lastResult(), c.contributed);
        // With a child the parent writes every block (its sum, or silence for the child to add to).
        for (int32 k = 0; k < 4; ++k)
            EXPECT_EQ(channel(bus, k)[5], c.expected[static_cast<size_t>(k)]) << "channel " << k;
    }
}

TEST_F(BusBlockTest, aChildSpeakerTheParentLostNeverWritesTheSilenceBuffer) {
    PluxOpBus* bus = makeBus(kBusQuad);
    // The child has to be made while the parent still has -3 and -4, since createChildBus keeps
    // only speakers the parent has. Made after the change it would have no channels and nothing to
    // misplace.
    PluxOpBus* child = bus->createChildBus(String("pair"), arrangementOfTypes({-3, -4}));
    // The parent drops the child's speakers afterwards; the child keeps its arrangement.
    bus->setArrangements(kBusStereo, kBusStereo);
    TestProcessUnit* from = unit("child source");
    busUnit->addInputUnit(from);
    feed(child, from, {5, 6});
    start();
    ASSERT_TRUE(block());
    ASSERT_TRUE(block());
    // The child's levels 5 and 6 now have no channel in the parent. They must be dropped: added to
    // the root's silence buffer they would be heard wherever that buffer stands in for a missing
    // signal. Every sample is checked, after two blocks.
    const float* silence = root->getSilenceBuffer();
    for (int32 i = 0; i < kBlock; ++i) ASSERT_EQ(silence[i], 0.0f) << "sample " << i;
    EXPECT_EQ(channel(bus, 0)[0], 0.0f);
    EXPECT_EQ(channel(bus, 1)[0], 0.0f);
}

// Adding or removing a source rebuilds the bus's mix lists on the main thread while another
// thread delivers blocks: the suspension around the change keeps every block off the lists while
// they are replaced, for the driver's audio thread and for the exporter's offline blocks. (Run
// under the thread sanitizer, an unguarded replacement shows as a race.) Each block after the
// change sums the sources registered then.
TEST_F(BusBlockTest, sourcesComeAndGoWhileAnotherThreadRunsBlocks) {
    constexpr int32 kChanges = 60;
    for (const bool offline : {false, true}) {
        SCOPED_TRACE(offline ? "offline blocks on the exporter's thread" : "the driver's audio thread");
        TearDown();
        SetUp();
        root->setOffline(offline);
        PluxOpBus* bus = makeBus(kBusStereo);
        TestProcessUnit* first = unit("first source");
        TestProcessUnit* second = unit("second source");
        busUnit->addInputUnit(first);
        busUnit->addInputUnit(second);
        feed(bus, first, {1, 2});
        PluxOpOutputPatcher* coming = feed(bus, second, {10, 20}).patcher;
        start();

        std::unique_ptr<FakeAudioThread> driver;
        // Already true before the exporter thread starts in the offline pass, otherwise its loop
        // could end before the first block.
        std::atomic<bool> exporting{offline};
        std::atomic<int64> offlineBlocks{0};
        std::thread exporter;
        if (offline) {
            exporter = std::thread([&] {
                while (exporting.load()) {
                    root->processOffline();
                    offlineBlocks.fetch_add(1);
                }
            });
        } else {
            driver = std::make_unique<FakeAudioThread>(root, kBlock, 100);
            device.audioThread = driver.get();
            driver->start();
        }
        // Waits for two more blocks, not one. The offline counter goes up after a block ends, so
        // the first increment may belong to a block begun before the count was read; the second
        // block surely began after it. With a count of 10, it waits for 12.
        const auto blocksPass = [&] {
            if (driver) return driver->waitForBlocks(2);
            const int64 from = offlineBlocks.load();
            return waitFor([&] { return offlineBlocks.load() >= from + 2; });
        };

        bool registered = true;
        for (int32 i = 0; i < kChanges; ++i) {
            // The source starts out registered, so even changes remove it and odd ones add it.
            // After all 60 it is registered again and the sums are 11 and 22; the other expected
            // values apply when the loop breaks off after a removal.
            registered = !registered;
            root->suspend();
            if (registered)
                bus->addSource(coming);
            else
                bus->removeSource(coming);
            root->resume();
            if (!blocksPass()) {
                // The failure is recorded and the loop left, rather than asserted. An ASSERT would
                // return from the test with the exporter still running, and destroying a joinable
                // std::thread terminates the process.
                ADD_FAILURE() << "no blocks after change " << i;
                break;
            }
        }
        // Suspended before the buffers are read, because the other thread would otherwise be
        // writing them. The threads are stopped only after the checks.
        root->suspend();
        EXPECT_EQ(bus->countSources(), registered ? 2 : 1);
        EXPECT_EQ(channel(bus, 0)[0], registered ? 11.0f : 1.0f);
        EXPECT_EQ(channel(bus, 1)[kBlock - 1], registered ? 22.0f : 2.0f);
        exporting = false;
        if (exporter.joinable()) exporter.join();
        if (driver) {
            driver->stop();
            // The driver is destroyed at the end of this pass, so the device must let go of its
            // pointer first.
            device.audioThread = nullptr;
        }
    }
}

TEST(PluxOpBus, createChildBusKeepsOnlyTheParentsSpeakersInTheGivenOrder) {
    struct Case {
        std::vector<int32> parent;
        std::vector<int32> asked;
        std::vector<int32> expected;
    };
    // Speakers the parent lacks are left out and the asked order is kept: {-2, -5, -1} on a parent
    // with {-1, -2} gives {-2, -1}, not the parent's order. If nothing remains, a child is still
    // made, without speakers.
    const std::vector<Case> cases = {
        {{-1, -2, -3, -4}, {-4, -3}, {-4, -3}},
        {{-1, -2}, {-2, -5, -1}, {-2, -1}},
        {{-1, -2}, {-7}, {}},
        {{}, {-1}, {}},
    };
    for (const Case& c : cases) {
        auto bus = SharedPtr<PluxOpBus>::adopt(new PluxOpBus(String("bus"), 13));
        ASpeakerArrangement parent;
        for (int32 t : c.parent) parent.appendSpeaker(t);
        bus->setArrangements(parent, parent);
        ASpeakerArrangement asked;
        for (int32 t : c.asked) asked.appendSpeaker(t);
        PluxOpBus* child = bus->createChildBus(String("child"), asked);
        EXPECT_EQ(speakerTypesOf(*child->getInputArrangement(0)), c.expected);
        EXPECT_EQ(speakerTypesOf(*child->getOutputArrangement(0)), c.expected);
        // createChildBus is given no type, so 13 can only have come from the parent.
        EXPECT_EQ(child->getBusType(), 13);
        EXPECT_TRUE(child->isTypeOf("PluxOpChildBus"));
        EXPECT_EQ(child->getParent(), bus.get());
        EXPECT_TRUE(bus->includesBus(child));
    }
}

namespace {
// A bus that answers the child calls in its own way, as the device busses do: it lends the
// children of another bus, or, lending none, hides the ones it made itself.
class BusChildLender : public PluxOpBus {
public:
    // The lent bus is held by a plain pointer, so it must outlive the lender. The test declares
    // the owner first, and locals are destroyed in reverse order.
    explicit BusChildLender(PluxOpBus* lent) : PluxOpBus(String("lender")), lent(lent) {}
    int32 countChildBusses() const override { return lent ? lent->countChildBusses() : 0; }
    PluxOpBus* getChildBus(int32 index) const override { return lent ? lent->getChildBus(index) : nullptr; }

private:
    PluxOpBus* lent;
};
} // namespace

// "This bus or a child" is what the child calls answer, so that it agrees with the mixer's walks
// over the same calls.
TEST(PluxOpBus, includesTheChildBussesTheChildCallsAnswer) {
    auto owner = SharedPtr<PluxOpBus>::adopt(new PluxOpBus(String("owner")));
    owner->setArrangements(kBusQuad, kBusQuad);
    PluxOpBus* lentChild = owner->createChildBus(String("lent"), kBusStereo);

    auto lender = SharedPtr<PluxOpBus>::adopt(new BusChildLender(owner.get()));
    EXPECT_TRUE(lender->includesBus(lender.get()));
    EXPECT_TRUE(lender->includesBus(lentChild));
    // Lending its children does not make the owner itself part of the lender.
    EXPECT_FALSE(lender->includesBus(owner.get()));

    auto hider = SharedPtr<PluxOpBus>::adopt(new BusChildLender(nullptr));
    hider->setArrangements(kBusQuad, kBusQuad);
    // The child really exists and belongs to hider, but with nothing lent the overridden calls
    // report no children. A check through the child's parent or the bus's own list would wrongly
    // find it.
    PluxOpBus* hidden = hider->PluxOpBus::createChildBus(String("hidden"), kBusStereo);
    ASSERT_NE(hidden, nullptr);
    EXPECT_EQ(hider->countChildBusses(), 0);
    EXPECT_FALSE(hider->includesBus(hidden));
    EXPECT_FALSE(hider->includesBus(nullptr));
}

TEST(PluxOpBus, sourcesAreCountedAndFoundAcrossTheChildBusses) {
    auto bus = SharedPtr<PluxOpBus>::adopt(new PluxOpBus(String("bus")));
    bus->setArrangements(kBusQuad, kBusQuad);
    PluxOpBus* first = bus->createChildBus(String("first"), kBusStereo);
    PluxOpBus* second = bus->createChildBus(String("second"), arrangementOfTypes({-3, -4}));
    std::vector<SharedPtr<PluxOpOutputPatcher>> patchers;
    // No addSource() call is needed: setting the target registers the patcher with that bus. The
    // vector keeps a reference to each patcher, so the plain pointers below stay valid after their
    // busses are gone.
    auto target = [&](PluxOpBus* where) {
        patchers.push_back(SharedPtr<PluxOpOutputPatcher>::adopt(new PluxOpOutputPatcher(String("p"))));
        patchers.back()->setTargetBus(where);
        return patchers.back().get();
    };
    PluxOpOutputPatcher* p0 = target(bus.get());
    PluxOpOutputPatcher* p1 = target(bus.get());
    PluxOpOutputPatcher* p2 = target(first);
    PluxOpOutputPatcher* p3 = target(second);
    PluxOpOutputPatcher* p4 = target(second);
    // Registering twice changes nothing.
    bus->addSource(p0);

    EXPECT_EQ(bus->countSources(), 5);
    // The bus's own sources come first, then each child's in the order the children were made.
    // Index 3 passes two own sources and one of the first child, and lands on the second child's
    // first.
    const std::vector<PluxOperator*> expected = {p0, p1, p2, p3, p4};
    for (int32 i = 0; i < 5; ++i) EXPECT_EQ(bus->getSourceAt(i), expected[static_cast<size_t>(i)]) << i;
    EXPECT_EQ(bus->getSourceAt(5), nullptr);
    EXPECT_EQ(bus->getSourceAt(-1), nullptr);

    p3->setTargetBus(nullptr);
    EXPECT_EQ(second->countSources(), 1);
    // With p3 gone the later sources move down, so an index is good only until the next change of
    // the sources.
    EXPECT_EQ(bus->getSourceAt(3), p4);

    // A bus that goes first leaves its patchers without a target.
    bus->removeChildBus(second);
    EXPECT_EQ(p4->getTargetBus(), nullptr);
    EXPECT_EQ(bus->countChildBusses(), 1);
    EXPECT_EQ(bus->getChildBus(1), nullptr);
    // Drops the last reference to the bus. p2 had targeted the first child, so the children going
    // with their parent must clear their patchers' targets too.
    bus = nullptr;
    EXPECT_EQ(p0->getTargetBus(), nullptr);
    EXPECT_EQ(p2->getTargetBus(), nullptr);
}

TEST(PluxOpBus, registersUnderItsNamesWithItsBases) {
    for (const char* name : {"PluxOpBus", "PluxOpChildBus"}) {
        auto made =
            SharedPtr<CmObject>::adopt(castToCmObject(ClassFactory::instance()->createInstance(name)));
        ASSERT_TRUE(made) << name;
        auto* bus = static_cast<PluxOpBus*>(made.get());
        EXPECT_TRUE(bus->isTypeOf(name));
        for (const char* base : {"PluxOpBus", "PluxOperator", "PluxProcessNode", "CmObject", "FObject"})
            EXPECT_TRUE(bus->isTypeOf(base)) << name << " as " << base;
        EXPECT_EQ(bus->getBusType(), PluxOpBus::kDefaultBus);
        EXPECT_TRUE(bus->getName().isEmpty());
        EXPECT_EQ(bus->getBusFlag(), 0);
    }
}

//------------------------------------------------------------------------------------------------
// Bus ids

TEST(PluxOpBusIds, newBussesTakeTheCounterAndRemovalNegatesOnce) {
    // The counter is shared by all busses in the process, so it is set to a known value before any
    // bus is made.
    PluxOpBus::setNextBusIdForTests(40);
    auto a = SharedPtr<PluxOpBus>::adopt(new PluxOpBus(String("a")));
    auto b = SharedPtr<PluxOpBus>::adopt(new PluxOpBus(String("b")));
    EXPECT_EQ(a->getBusId(), 40);
    EXPECT_EQ(b->getBusId(), 41);
    EXPECT_EQ(PluxOpBus::getNextBusId(), 42);
    struct Case {
        int32 id;
        int32 afterRemoval;
    };
    // A negative id marks a removed bus. Marking again must not turn it back: 5 becomes -5 and
    // stays -5, and 0 has no sign to change.
    for (const Case& c : std::vector<Case>{{5, -5}, {-5, -5}, {0, 0}}) {
        a->setBusId(c.id);
        EXPECT_EQ(a->markRemoved(), c.afterRemoval);
        EXPECT_EQ(a->markRemoved(), c.afterRemoval);
    }
}

TEST(PluxOpBusIds, aRestoredIdRaisesTheCounterByItsValueModuloAMillion) {
    struct Case {
        int32 restored;
        int32 expected; // the counter after, starting from 12
    };
    // The counter becomes the larger of its value and the remainder plus one. 3000017 leaves 17,
    // giving 18; 11 gives 12, which is no rise; 2147483647 leaves 483647, giving 483648. A
    // negative id raises nothing.
    const std::vector<Case> cases = {
        {3000017, 18}, {5, 12}, {11, 12}, {12, 13}, {999999, 1000000}, {-4, 12}, {2147483647, 483648},
    };
    for (bool binary : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::to_string(c.restored) + (binary ? " binary" : " attributes"));
            PluxOpBus::setNextBusIdForTests(12);
            auto bus = SharedPtr<PluxOpBus>::adopt(new PluxOpBus);
            // Set a second time because constructing the bus took an id and moved the counter to
            // 13, which would spoil the cases that expect 12.
            PluxOpBus::setNextBusIdForTests(12);
            if (binary) {
                StoredBusRecord record;
                record.id = c.restored;
                FMemoryStream stream;
                writeStoredBusRecord(stream, record);
                CmBinaryArchive reader(&stream, false);
                ASSERT_TRUE(bus->load(reader));
            } else {
                auto attributes = SharedPtr<FAttributes>::adopt(new FAttributes);
                attributes->setInt("Bus UID", c.restored);
                ASSERT_TRUE(bus->restoreAttributes(*attributes));
            }
            // Only the counter works with the remainder; the bus keeps the whole restored id.
            EXPECT_EQ(bus->getBusId(), c.restored);
            EXPECT_EQ(PluxOpBus::getNextBusId(), c.expected);
        }
    }
}

//------------------------------------------------------------------------------------------------
// Stored description

// Stored arrangements are restored under the edition's limits: surround on, so that a bus keeps
// more than two channels.
class PluxOpBusStorage : public ::testing::Test {
protected:
    // The edition table is static state: cleared before loading so that no earlier rows count, and
    // cleared again afterwards so that later tests do not run with surround on.
    void SetUp() override {
        EditionStore::clear();
        const EditionRow table[] = {{EditionKey::kSurround, 1}};
        EditionStore::loadEditionTable(table, 1);
    }
    void TearDown() override { EditionStore::clear(); }
};

// Uses the same speakers for input and output and adds no children; callers push those onto the
// record themselves.
StoredBusRecord busRecordOf(int32 id, int32 type, std::vector<int32> speakers, const char* name) {
    StoredBusRecord record;
    record.id = id;
    record.type = type;
    record.input = speakers;
    record.output = speakers;
    record.name = name;
    return record;
}

TEST_F(PluxOpBusStorage, attributesRoundTripTheDescription) {
    auto bus = SharedPtr<PluxOpBus>::adopt(new PluxOpBus(String("Group 1"), 13));
    bus->setArrangements(kBusQuad, kBusQuad);
    bus->setBusId(77);
    bus->createChildBus(String("front"), kBusStereo);
    bus->createChildBus(String("back"), arrangementOfTypes({-4, -3}));
    auto stored = SharedPtr<FAttributes>::adopt(new FAttributes);
    ASSERT_TRUE(bus->storeAttributes(*stored));

    // Starts with an empty name, the default type and no speakers, so whatever is found below must
    // have come from the attributes.
    auto again = SharedPtr<PluxOpBus>::adopt(new PluxOpBus);
    ASSERT_TRUE(again->restoreAttributes(*stored));
    EXPECT_STREQ(again->getName().text8(), "Group 1");
    EXPECT_EQ(again->getBusId(), 77);
    EXPECT_EQ(again->getBusType(), 13);
    EXPECT_EQ(speakerTypesOf(*again->getInputArrangement(0)), speakerTypesOf(kBusQuad));
    ASSERT_EQ(again->countChildBusses(), 2);
    EXPECT_STREQ(again->getChildBus(0)->getName().text8(), "front");
    // The child's order differs from the parent's, which shows that it is stored as it is and not
    // rebuilt from the parent's speakers.
    EXPECT_EQ(speakerTypesOf(*again->getChildBus(1)->getOutputArrangement(0)), (std::vector<int32>{-4, -3}));
    EXPECT_TRUE(again->getChildBus(1)->isTypeOf("PluxOpChildBus"));
}

TEST_F(PluxOpBusStorage, restoreDropsWhatTheBusCannotTake) {
    struct Case {
        const char* name;
        // A plain function pointer, so the edits must be lambdas without captures. Each one
        // changes a correct description of a stereo bus with one child, "left".
        void (*edit)(FAttributes& stored);
        int32 children;
        std::vector<int32> input;
        const char* busName;
    };
    const std::vector<Case> cases = {
        {"a child on a speaker the bus lacks is dropped",
         [](FAttributes& stored) {
             // One of this child's two speakers, -1, does exist on the bus. Restoring still drops
             // the whole child, where createChildBus would keep it with -1 alone, so only "left"
             // remains.
             auto* child = new FAttributes;
             auto odd =
                 SharedPtr<ASpeakerArrangement>::adopt(new ASpeakerArrangement(arrangementOfTypes({-1, -9})));
             child->storeObject("Input Arrangement", odd.get());
             child->storeObject("Output Arrangement", odd.get());
             stored.addToSubList("Child Bus", child);
         },
         1,
         {-1, -2},
         "Stored"},
        {"child entries that are no attribute trees end nothing and make nothing",
         [](FAttributes& stored) {
             stored.remove("Child Bus");
             stored.addToObjectList("Child Bus", new ASpeakerArrangement(arrangementOfTypes({-1})), true);
         },
         0,
         {-1, -2},
         "Stored"},
        {"an arrangement stored as another object leaves it empty",
         [](FAttributes& stored) {
             stored.remove("Input Arrangement");
             stored.remove("Output Arrangement");
             stored.setObject("Input Arrangement", new ASpeakerArrangement(arrangementOfTypes({-1, -2})),
                              true);
             // Without the child entry, the expected count of 0 does not depend on how a child
             // fares on a bus left without speakers.
             stored.remove("Child Bus");
         },
         0,
         {},
         "Stored"},
        {"the older name key is read when the name is missing",
         [](FAttributes& stored) {
             stored.remove("Name");
             stored.setString("DeviceNode Name", String("Older"));
         },
         1,
         {-1, -2},
         "Older"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto bus = SharedPtr<PluxOpBus>::adopt(new PluxOpBus(String("Stored")));
        bus->setArrangements(kBusStereo, kBusStereo);
        bus->createChildBus(String("left"), arrangementOfTypes({-1}));
        auto stored = SharedPtr<FAttributes>::adopt(new FAttributes);
        ASSERT_TRUE(bus->storeAttributes(*stored));
        c.edit(*stored);
        auto again = SharedPtr<PluxOpBus>::adopt(new PluxOpBus);
        // Entries that cannot be used are passed over; they do not make the restore fail.
        EXPECT_TRUE(again->restoreAttributes(*stored));
        EXPECT_EQ(again->countChildBusses(), c.children);
        EXPECT_EQ(speakerTypesOf(*again->getInputArrangement(0)), c.input);
        EXPECT_STREQ(again->getName().text8(), c.busName);
    }
}

TEST_F(PluxOpBusStorage, loadBoundsWhatARecordClaims) {
    const StoredBusRecord pair = busRecordOf(3, 1, {-1, -2}, "pair");
    const StoredBusRecord odd = busRecordOf(4, 1, {-9}, "odd");
    // Builds from the inside out: each turn wraps the record so far as the only child of a new
    // one. nested(1) is a bus with one child, nested(40) a chain of 41 records.
    auto nested = [](int32 depth) {
        StoredBusRecord record = busRecordOf(1, 1, {-1}, "deep");
        for (int32 i = 0; i < depth; ++i) {
            StoredBusRecord outer = busRecordOf(1, 1, {-1}, "deep");
            outer.children.push_back(record);
            record = outer;
        }
        return record;
    };
    struct Case {
        const char* name;
        StoredBusRecord record;
        int64 cutBytes; // bytes taken off the record's end
        bool asChildBus;
        bool loads;
        int32 children;
        bool mustReachEnd;
    };
    StoredBusRecord bus = busRecordOf(7, 13, {-1, -2, -3}, "bus");
    bus.children.push_back(pair);
    StoredBusRecord withOdd = bus;
    withOdd.children.push_back(odd);
    StoredBusRecord huge = bus;
    huge.children.clear();
    // Claims over two billion children with none written. The load has to refuse the count against
    // the bytes that are left instead of trying to read that many.
    huge.storedCount = 0x7fffffff;
    StoredBusRecord negativeCount = bus;
    negativeCount.storedCount = -3;
    negativeCount.children.clear();
    StoredBusRecord two = bus;
    two.children.push_back(pair);
    // The cases that load must also end exactly at the record's end, even where a child was
    // dropped, so that whatever follows in an archive would be read from the right place. For
    // those that fail only the false answer is checked.
    const std::vector<Case> cases = {
        {"one child on the bus's speakers", bus, 0, false, true, 1, true},
        {"a child on a speaker the bus lacks is dropped", withOdd, 0, false, true, 1, true},
        {"a child count beyond the record's bytes", huge, 0, false, false, 0, false},
        {"a negative child count", negativeCount, 0, false, false, 0, false},
        {"a record cut inside its second child", two, 12, false, false, 0, false},
        {"a child bus reads its stored children through a dummy", bus, 0, true, true, 0, true},
        {"real nesting is one level", nested(1), 0, false, true, 1, true},
        {"nesting without end is refused", nested(40), 0, false, false, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FMemoryStream stream;
        writeStoredBusRecord(stream, c.record);
        if (c.cutBytes > 0) stream.setSize(stream.getSize() - c.cutBytes);
        // The child bus gets the same record as the first case. It must read past the stored child
        // without keeping it: no children, yet the stream at its end.
        auto loaded = SharedPtr<PluxOpBus>::adopt(c.asChildBus ? new PluxOpChildBus : new PluxOpBus);
        bool result = false;
        {
            // The reader goes out of scope before the stream's position is compared, so the
            // position is the one the finished archive leaves behind.
            CmBinaryArchive reader(&stream, false);
            result = loaded->load(reader);
        }
        EXPECT_EQ(result, c.loads);
        if (c.loads) {
            EXPECT_EQ(loaded->getBusType(), c.record.type);
            EXPECT_EQ(loaded->countChildBusses(), c.children);
        }
        if (c.mustReachEnd) {
            EXPECT_EQ(stream.tell(), stream.getSize());
        }
    }
}

} // namespace
