/*
 * Checks how operators wire their channels, which buffers a connect pass hands to each channel,
 * and what happens when operators are copied, destroyed, given a new sample rate or loaded from an
 * archive. The fixture tests build a small graph inside one unit of a running root: operators are
 * added, then wired, then a connect pass fills their buffer and flag tables, which the tests
 * compare by pointer. The pass has to follow the wiring, since the tables reflect the wires that
 * exist when it runs. The remaining tests use loose operators or build a root of their own, and
 * look at state that needs no processing.
 */
#include "sequencer/audio/graph/operators/pluxoperator.h"

#include "sequencer/audio/graph/patchers/pluxconnectionarrangement.h"
#include "sequencer/audio/graph/tree/pluxprocessroot.h"
#include "sequencer/audio/streams/aspeakerarrangement.h"
#include "sequencer/audio/streams/aspeakerproperty.h"
#include "sequencer/base/strings/fstring.h"
#include "sequencer/foundation/archives/cmbinaryarchive.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/streams/fmemorystream.h"
#include "tests/audio/graph/testprocessunit.h"
#include "tests/support/bytes.h"
#include "tests/support/unknownclassbytes.h"

#include <gtest/gtest.h>

#include <set>

namespace {

// An operator whose input may offer a buffer to its source and may report its channels unused.
class OfferingOperator : public PluxOperator {
public:
    explicit OfferingOperator(const char* name) : PluxOperator(String(name)) {}
    // Bus and speaker are ignored, so one pointer answers for all input channels of this operator.
    float* provideInputBuffer(int32, const ASpeakerProperty&) override { return offered; }
    bool isInputUsed(int32, const ASpeakerProperty&) override { return used; }
    bool isOutputProduced(int32, const ASpeakerProperty&) override {
        ++producedQuestions;
        return produced;
    }

    // Null means no offer; the upstream operator then has to find a buffer for its output
    // elsewhere.
    float* offered = nullptr;
    // False clears the flag of the upstream output although the wire itself stays connected.
    bool used = true;
    bool produced = true;
    int32 producedQuestions = 0;
};

// Zero is a valid count here and gives a bus without channels, which is how the tests make pure
// sources and pure sinks.
ASpeakerArrangement channels(int32 n) {
    ASpeakerArrangement arrangement;
    arrangement.setChannelCount(n);
    return arrangement;
}

// Maps a channel index to a negative speaker id: index 0 gives -1, index 1 gives -2. The offset of
// one keeps index 0 from becoming 0.
ASpeakerProperty speaker(int32 index) {
    return ASpeakerProperty(-(index + 1));
}

// A running root (block 64) with one test unit that holds the operators of a test.
class OperatorFixture : public ::testing::Test {
protected:
    // The block size is set before beginSetup so that the root is set up for blocks of 64 frames,
    // the length of the offered buffers in the tests.
    OperatorFixture() : sides(&device, &mixer) {
        device.blockSize = 64;
        unit = new TestProcessUnit(String("unit"));
        root.addChild(unit);
        // The root holds its own reference after addChild, so the raw pointer stays usable for as
        // long as the fixture's root lives.
        unit->release();
        root.beginSetup();
        root.endSetup();
        root.applyPendingResumes();
    }

    // Sets both arrangements before the operator joins the unit, and gives up the creating
    // reference afterwards. The returned pointer is borrowed from the unit and must not be
    // released by the test.
    OfferingOperator* add(const char* name, int32 inputs, int32 outputs) {
        auto* op = new OfferingOperator(name);
        op->setInputArrangement(0, channels(inputs));
        op->setOutputArrangement(0, channels(outputs));
        unit->addOperator(op);
        op->release();
        return op;
    }
    // The connect pass the unit runs before processing.
    void connect() { unit->runConnectPass(); }

    // Declaration order matters: sides takes the addresses of device and mixer, so both come
    // first, and the root comes after all three so that it is destroyed before them.
    FakeDeviceSide device;
    FakeMixerSide mixer;
    ScopedEngineSides sides;
    PluxProcessRoot root;
    TestProcessUnit* unit;
};

TEST_F(OperatorFixture, newOperatorHasOneEmptyBusEachWayAndConnectsNothing) {
    PluxOperator op;
    EXPECT_EQ(op.countInputBusses(), 1);
    EXPECT_EQ(op.countOutputBusses(), 1);
    EXPECT_EQ(op.getInputChannelCount(), 0);
    EXPECT_EQ(op.getInputArrangement(0)->getType(), ASpeakerArrangement::kNoType);
    // A ring size alone does not produce tables. With no channels the input table stays null, and
    // connectBuffers still reports success because there is nothing it could fail to connect.
    op.setRingSize(1);
    EXPECT_TRUE(op.connectBuffers());
    EXPECT_EQ(op.getInputBuffers(0), nullptr);
}

TEST_F(OperatorFixture, connectBuffersGivesEveryChannelItsBuffer) {
    // source (2 out) -> middle (2 in, 4 out) -> sink (4 in); middle's output 1 goes to an
    // offering destination, output 2 to one that offers nothing, output 3 nowhere.
    OfferingOperator* source = add("source", 0, 2);
    OfferingOperator* middle = add("middle", 2, 4);
    OfferingOperator* offering = add("offering", 1, 0);
    OfferingOperator* plain = add("plain", 1, 0);
    // Its input stays unconnected and therefore reads silence. Working in place would make it
    // write into the shared silence buffer, which the checks at the end rule out.
    OfferingOperator* lonely = add("lonely", 1, 1);
    float offeredBuffer[64] = {};
    offering->offered = offeredBuffer;
    // Offers a buffer and yet reports the channel unused. This keeps two decisions apart: the
    // pointer is taken from the offer, while the flag follows the use.
    offering->used = false;
    // The far operator's bus and speaker come first, then this operator's own. In the next call
    // speaker(0) is therefore the channel of "offering" and speaker(1) the output of "middle".
    middle->connectInput(source, 0, speaker(0), 0, speaker(0));
    middle->connectOutput(offering, 0, speaker(0), 0, speaker(1));
    middle->connectOutput(plain, 0, speaker(0), 0, speaker(2));
    connect();

    float* silence = root.getSilenceBuffer();
    float* scratch = root.getScratchBuffer();
    // A flag of 1 marks a channel that carries wanted or produced signal, 0 one that can be
    // skipped. Both tables are indexed by channel, like the buffer tables.
    const uint8* inFlags = middle->getInputFlags(0);
    const uint8* outFlags = middle->getOutputFlags(0);
    // Input 0 reads the source's buffer, input 1 (unconnected) silence with flag 0.
    EXPECT_EQ(middle->getInputBuffer(0, 0), source->getOutputBuffer(0, speaker(0)));
    EXPECT_EQ(inFlags[0], 1);
    EXPECT_EQ(middle->getInputBuffer(0, 1), silence);
    EXPECT_EQ(inFlags[1], 0);
    float* const* outputs = middle->getOutputBuffers(0);
    // Output 0: in place over input 0; unconnected, so flag 0.
    EXPECT_EQ(outputs[0], middle->getInputBuffer(0, 0));
    EXPECT_EQ(outFlags[0], 0);
    // Output 1: the destination's buffer wins over the in-place one (input 1 is silence anyway).
    EXPECT_EQ(outputs[1], offeredBuffer);
    EXPECT_EQ(outFlags[1], 0);
    // Output 2: a further channel, connected, nothing offered: a private buffer, flag 1.
    EXPECT_NE(outputs[2], silence);
    EXPECT_NE(outputs[2], scratch);
    EXPECT_EQ(outFlags[2], 1);
    // Output 3: further and unconnected: the scratch buffer.
    EXPECT_EQ(outputs[3], scratch);
    EXPECT_EQ(outFlags[3], 0);
    // The unconnected operator writes a private buffer, never the silence buffer.
    float* lonelyOut = lonely->getOutputBuffers(0)[0];
    EXPECT_NE(lonelyOut, silence);
    // Private buffers start on a 64-byte boundary, so code that relies on aligned access can use
    // them.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(lonelyOut) % 64, 0u);
    // Writing through the pointer shows that the two buffers do not share memory, which the
    // pointer comparison alone would not prove if they overlapped.
    lonelyOut[0] = 1.0f;
    EXPECT_EQ(silence[0], 0.0f);
    // The source, with no input, writes its first channels privately too.
    EXPECT_NE(source->getOutputBuffers(0)[0], silence);
}

// A one-in, one-out operator with a connected input would otherwise write over its input, as the
// chain test below shows. An offer from the destination overrides that, so the operator has to
// carry samples from one buffer to another.
TEST_F(OperatorFixture, destinationOfferedBufferSeparatesOutputFromInput) {
    OfferingOperator* source = add("source", 0, 1);
    OfferingOperator* op = add("op", 1, 1);
    OfferingOperator* destination = add("destination", 1, 0);
    float offered[64] = {};
    destination->offered = offered;
    op->connectInput(source, 0, speaker(0), 0, speaker(0));
    op->connectOutput(destination, 0, speaker(0), 0, speaker(0));
    connect();
    EXPECT_EQ(op->getOutputBuffers(0)[0], offered);
    EXPECT_NE(op->getOutputBuffers(0)[0], op->getInputBuffer(0, 0));
    EXPECT_EQ(op->getOutputFlags(0)[0], 1);
    // The destination reads what op writes.
    EXPECT_EQ(destination->getInputBuffer(0, 0), offered);
}

// The input of a is unconnected, so a gets a private buffer. b and c have a connected input and no
// offer from downstream, so both reuse that buffer and one pointer runs through the whole chain.
TEST_F(OperatorFixture, chainPassesOneBufferAlongInPlace) {
    OfferingOperator* a = add("a", 1, 1);
    OfferingOperator* b = add("b", 1, 1);
    OfferingOperator* c = add("c", 1, 1);
    b->connectInput(a, 0, speaker(0), 0, speaker(0));
    c->connectInput(b, 0, speaker(0), 0, speaker(0));
    connect();
    float* first = a->getOutputBuffers(0)[0];
    EXPECT_EQ(b->getOutputBuffers(0)[0], first);
    EXPECT_EQ(c->getOutputBuffers(0)[0], first);
}

TEST_F(OperatorFixture, sameRingSizeAfterAnArrangementChangeRecreatesTheTables) {
    OfferingOperator* source = add("source", 0, 1);
    OfferingOperator* op = add("op", 1, 1);
    op->connectInput(source, 0, speaker(0), 0, speaker(0));
    connect();
    op->setRingPosition(0);
    // Going from one channel to three makes the old tables too short, so they are dropped at once
    // and the getter returns null until the ring size is set again.
    op->setInputArrangement(0, channels(3));
    EXPECT_EQ(op->getInputBuffers(0), nullptr);
    // The size is the same as before, but the call must not return early as if nothing had
    // changed: it has to build tables for the new channel count, filled with silence for all three
    // inputs.
    op->setRingSize(op->getRingSize());
    ASSERT_NE(op->getInputBuffers(0), nullptr);
    EXPECT_EQ(op->getRingPosition(), 0);
    for (int32 j = 0; j < 3; ++j) EXPECT_EQ(op->getInputBuffer(0, j), root.getSilenceBuffer());
    // The arrangement change disconnected the bus on both ends.
    EXPECT_FALSE(source->isOutputConnected(0, speaker(0)));
}

TEST_F(OperatorFixture, everyRingSlotHasItsOwnPrivateBuffers) {
    // Unconnected inputs: both outputs need private buffers.
    OfferingOperator* op = add("op", 2, 2);
    // Set on the unit before the pass, so that the operator has tables for both slots when buffers
    // are handed out.
    unit->setRingSize(2);
    connect();
    // Two slots with two outputs make four pointers. A set drops duplicates, so a buffer shared
    // between slots or channels would bring the size below 4.
    std::set<float*> seen;
    for (int32 slot = 0; slot < 2; ++slot) {
        op->setRingPosition(slot);
        for (int32 j = 0; j < 2; ++j) seen.insert(op->getOutputBuffers(0)[j]);
    }
    EXPECT_EQ(seen.size(), 4u);
    // A second pass reuses them.
    connect();
    op->setRingPosition(0);
    EXPECT_TRUE(seen.count(op->getOutputBuffers(0)[0]));
}

// The sample count is what survives a rate change, not the duration: 441 samples last 10 ms at
// 44100, 5 ms at 88200 and 20 ms at 22050. A rate of 0 allows no conversion, so both the samples
// and the time become 0.
TEST(PluxOperatorTest, rateChangeKeepsTheTimeOffsetInSamples) {
    struct Case {
        double rate;
        int64 expected;
    };
    const Case cases[] = {{88200.0, 441}, {22050.0, 441}, {0.0, 0}};
    for (const Case& c : cases) {
        PluxOperator op;
        op.setSampleRate(44100.0);
        op.updateLatency(441);
        EXPECT_EQ(op.getTimeOffsetSamples(), 441);
        op.setSampleRate(c.rate);
        EXPECT_EQ(op.getTimeOffsetSamples(), c.expected) << c.rate;
        if (c.rate == 0.0) {
            EXPECT_EQ(op.getTimeOffset(), 0.0);
        }
    }
}

// The lookup climbs through nested operators until it meets the unit, here three levels up from
// the innermost one. Without a parent it ends with null.
TEST(PluxOperatorTest, processUnitIsFoundAboveTheOutermostOperator) {
    PluxProcessRoot root;
    auto* unit = new TestProcessUnit;
    root.addChild(unit);
    unit->release();
    auto* outer = new PluxOperator(String("merger"));
    auto* inner = new PluxOperator(String("bus"));
    auto* innermost = new PluxOperator(String("child bus"));
    unit->addOperator(outer);
    outer->addChild(inner);
    inner->addChild(innermost);
    EXPECT_EQ(innermost->getProcessUnit(), unit);
    EXPECT_EQ(outer->getProcessUnit(), unit);
    EXPECT_EQ(innermost->getProcessRoot(), &root);
    PluxOperator loose;
    EXPECT_EQ(loose.getProcessUnit(), nullptr);
    // The creating references are given up after the last check. From here the unit and the parent
    // operators keep the nested ones alive until the root goes.
    outer->release();
    inner->release();
    innermost->release();
}

TEST(PluxOperatorTest, destroyedOperatorLeavesNoWireNamingIt) {
    PluxOperator source;
    PluxOperator sink;
    source.setOutputArrangement(0, channels(2));
    sink.setInputArrangement(0, channels(2));
    // Allocated on the heap so that it can be destroyed while source and sink are still alive to
    // be asked about their wires.
    auto* middle = new PluxOperator;
    middle->setInputArrangement(0, channels(2));
    middle->setOutputArrangement(0, channels(2));
    for (int32 j = 0; j < 2; ++j) {
        middle->connectInput(&source, 0, speaker(j), 0, speaker(j));
        middle->connectOutput(&sink, 0, speaker(j), 0, speaker(j));
    }
    ASSERT_TRUE(source.isOutputConnected(0, speaker(1)));
    // This drops the last reference, so the destructor runs here and has to clear the far ends on
    // both sides. A wire left in source or sink would point to freed memory.
    middle->release();
    for (int32 j = 0; j < 2; ++j) {
        EXPECT_FALSE(source.isOutputConnected(0, speaker(j)));
        EXPECT_FALSE(sink.isInputConnected(0, speaker(j)));
    }
}

// A clone reports its input as connected, like the original. Its destruction must not take the
// source's end of the wire with it, because the original still depends on that end.
TEST(PluxOperatorTest, destroyedCopyLeavesTheOriginalsWires) {
    PluxOperator source;
    source.setOutputArrangement(0, channels(1));
    PluxOperator original;
    original.setInputArrangement(0, channels(1));
    original.connectInput(&source, 0, speaker(0), 0, speaker(0));
    CmObject* copy = original.clone();
    EXPECT_TRUE(static_cast<PluxOperator*>(copy)->isInputConnected(0, speaker(0)));
    copy->release();
    EXPECT_TRUE(source.isOutputConnected(0, speaker(0)));
    EXPECT_TRUE(original.isInputConnected(0, speaker(0)));
}

TEST(PluxOperatorTest, typeTestAcceptsItsBases) {
    PluxOperator op;
    for (const char* name : {"PluxOperator", "PluxProcessNode", "CmObject", "FObject"})
        EXPECT_TRUE(op.isTypeOf(name)) << name;
    // The negative case shows that the type test does not simply accept any class name of the
    // graph.
    EXPECT_FALSE(op.isTypeOf("PluxProcessUnit"));
}

} // namespace

// An operator's stored record is its device node's: in the oldest form that holds an object,
// which the operator reads past and drops, also when its class is no longer known; the operator
// then loads, and the data after the record are read next.
TEST(PluxOperatorTest, anOldRecordWithAnObjectOfAClassNoLongerKnownStillLoads) {
    // Written directly behind the record. Reading it back intact shows that load consumed exactly
    // the record's bytes, neither stopping short nor running on.
    constexpr int32 kAfter = 0x5A5A1234;
    constexpr uint8 kOldestFormWithObject = 1;
    struct Case {
        const char* what;
        bool knownClass;
    } cases[] = {{"a known class", true}, {"a class no longer known", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FMemoryStream written;
        {
            // The inner scope ends the writer before the bytes are taken from the stream.
            CmBinaryArchive writer(&written, true);
            String(u"Old").writeToArchive(writer);
            // The form byte goes straight to the stream between two archive writes, so the order
            // is name, form, object, marker.
            written.writeUChar8(kOldestFormWithObject);
            auto* object = new FAttributes;
            object->setInt("Old", 1);
            writer.writeObject(object);
            object->release();
            written.writeInt32(kAfter);
        }
        std::string bytes = streamBytes(written);
        if (!c.knownClass) bytes = withUnknownAttributesClass(bytes);
        FMemoryStream stream;
        fillStream(stream, bytes);
        CmBinaryArchive reader(&stream, false);
        PluxOperator op;
        EXPECT_TRUE(op.load(reader));
        // Starts at a value other than the marker, so a read that stores nothing cannot pass the
        // comparison.
        int32 after = 0;
        EXPECT_TRUE(stream.readInt32(after));
        EXPECT_EQ(after, kAfter);
    }
}
