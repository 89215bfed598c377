/*
 * Checks that a speaker wire between two operators is kept as a pair of matching records, one on
 * the source's output bus and one on the destination's input bus. The fixture's operators are
 * wired through connectInput or connectOutput, and the tests then read both ends to see that
 * making, replacing or removing a wire leaves them in agreement. Further tests add a speaker to a
 * wired bus and ask whether an input is active, which goes through the wire to the source. The
 * last test uses the arrangement class alone, where setting a connection writes a single end.
 */
#include "sequencer/audio/graph/patchers/pluxconnectionarrangement.h"

#include "sequencer/audio/graph/operators/pluxoperator.h"

#include <gtest/gtest.h>

namespace {

// An operator that counts how often a destination asks whether it produces a channel.
class AskedOperator : public PluxOperator {
public:
    bool isOutputProduced(int32, const ASpeakerProperty&) override {
        ++questions;
        return true;
    }
    int32 questions = 0;
};

ASpeakerArrangement connectionSpeakers(std::initializer_list<int32> types) {
    ASpeakerArrangement arrangement;
    for (int32 type : types) arrangement.appendSpeaker(type);
    return arrangement;
}

ASpeakerProperty s(int32 type) {
    return ASpeakerProperty(type);
}

// Three operators A, B and C, each with one stereo-numbered bus each way.
class WireFixture : public ::testing::Test {
protected:
    WireFixture() {
        for (PluxOperator* op : {&a, &b, &c}) {
            op->setInputArrangement(0, connectionSpeakers({-1, -2}));
            op->setOutputArrangement(0, connectionSpeakers({-1, -2}));
        }
    }
    // The fixture is built anew for each test, so these start without wires, and they outlive the
    // test body that uses their addresses as peers.
    PluxOperator a;
    PluxOperator b;
    PluxOperator c;
};

TEST_F(WireFixture, connectingRecordsBothEnds) {
    // The source's bus and speaker come before the destination's own, so this wires a's -1 to b's
    // -2. The types differ on purpose: each end must store the other's speaker, not its own.
    b.connectInput(&a, 0, s(-1), 0, s(-2));
    EXPECT_TRUE(a.isOutputConnected(0, s(-1)));
    EXPECT_TRUE(b.isInputConnected(0, s(-2)));
    const PluxSpeakerConnection* back = a.getOutputConnection(0, s(-1));
    EXPECT_EQ(back->getPeer(), &b);
    EXPECT_EQ(back->getPeerSpeaker().getType(), -2);
    EXPECT_FALSE(a.isOutputConnected(0, s(-2)));
}

TEST_F(WireFixture, rewiringAnInputClearsThePreviousSourcesEnd) {
    b.connectInput(&a, 0, s(-1), 0, s(-1));
    // An input speaker holds one source. Taking c must therefore clear a's record too, or a would
    // go on naming b as its destination.
    b.connectInput(&c, 0, s(-1), 0, s(-1));
    EXPECT_FALSE(a.isOutputConnected(0, s(-1)));
    EXPECT_TRUE(c.isOutputConnected(0, s(-1)));
    EXPECT_EQ(b.getInputConnection(0, s(-1))->getPeer(), &c);
}

TEST_F(WireFixture, rewiringAnOutputClearsThePreviousDestinationsEnd) {
    a.connectOutput(&b, 0, s(-1), 0, s(-1));
    // The same rule from the source's side: an output speaker feeds one destination, so the wire
    // to c replaces the one to b.
    a.connectOutput(&c, 0, s(-1), 0, s(-1));
    EXPECT_FALSE(b.isInputConnected(0, s(-1)));
    EXPECT_TRUE(c.isInputConnected(0, s(-1)));
}

TEST_F(WireFixture, connectingAgainChangesNothingAndSpeakerTypesMatchByMagnitude) {
    b.connectInput(&a, 0, s(1), 0, s(-1));
    // -1 and 1 (and 0) name the same speaker.
    b.connectInput(&a, 0, s(-1), 0, s(-1));
    b.connectInput(&a, 0, s(0), 0, s(1));
    EXPECT_TRUE(a.isOutputConnected(0, s(-1)));
    // The type is still the 1 of the first call. The later calls with -1 and 0 found the same wire
    // in place and did not write over it.
    EXPECT_EQ(b.getInputConnection(0, s(-1))->getPeerSpeaker().getType(), 1);
}

TEST_F(WireFixture, disconnectingEitherEndClearsBoth) {
    struct Case {
        bool fromInput;
    };
    for (const Case& caseEnd : {Case{true}, Case{false}}) {
        b.connectInput(&a, 0, s(-2), 0, s(-1));
        if (caseEnd.fromInput)
            b.disconnectInput(0, s(-1));
        else
            a.disconnectOutput(0, s(-2));
        EXPECT_FALSE(a.isOutputConnected(0, s(-2))) << caseEnd.fromInput;
        EXPECT_FALSE(b.isInputConnected(0, s(-1))) << caseEnd.fromInput;
        // The record stays when the wire goes: the getter still returns an object, reset to bus 0
        // and the undefined speaker.
        const PluxSpeakerConnection* cleared = b.getInputConnection(0, s(-1));
        EXPECT_EQ(cleared->getPeerBus(), 0);
        EXPECT_EQ(cleared->getPeerSpeaker().getType(), ASpeakerProperty::kUndefined);
    }
}

TEST_F(WireFixture, addedSpeakerKeepsTheOtherWires) {
    struct Case {
        std::initializer_list<int32> types;
        int32 added;
    };
    // The added type continues the bus's own numbering: {-1, -2} gets -3 and {1, 2} gets 3. An
    // empty bus gets 0, and {0} gets 2, because 0 already stands for the first speaker.
    const Case cases[] = {{{-1, -2}, -3}, {{}, 0}, {{0}, 2}, {{1, 2}, 3}};
    for (const Case& c : cases) {
        PluxOperator source;
        PluxOperator op;
        source.setOutputArrangement(0, connectionSpeakers({-1, -2}));
        op.setInputArrangement(0, connectionSpeakers(c.types));
        int32 index = 0;
        // The source is always numbered -1, -2, whatever the case's types are, so {1, 2} is wired
        // -1 to 1 and -2 to 2. The loop after the addition counts the same way to find both ends
        // again.
        for (int32 type : c.types) op.connectInput(&source, 0, s(-(++index)), 0, s(type));
        const ASpeakerProperty added = op.addInputSpeaker(0);
        EXPECT_EQ(added.getType(), c.added);
        EXPECT_EQ(op.getInputChannelCount(), static_cast<int32>(c.types.size()) + 1);
        EXPECT_FALSE(op.isInputConnected(0, added));
        index = 0;
        for (int32 type : c.types) {
            EXPECT_TRUE(op.isInputConnected(0, s(type))) << type;
            EXPECT_TRUE(source.isOutputConnected(0, s(-(++index))));
        }
    }
}

TEST_F(WireFixture, inputActivityOfAnUnconnectedSpeakerAsksNobody) {
    AskedOperator source;
    source.setOutputArrangement(0, connectionSpeakers({-1}));
    EXPECT_FALSE(b.isInputActive(0, s(-1)));
    b.connectInput(&source, 0, s(-1), 0, s(-1));
    EXPECT_TRUE(b.isInputActive(0, s(-1)));
    // One question in all: the call before the wire existed had no peer to ask, and the call after
    // it asked once.
    EXPECT_EQ(source.questions, 1);
    EXPECT_FALSE(b.isOutputUsed(0, s(-1)));
}

TEST(PluxConnectionArrangementTest, newBusIsEmptyAndSetArrangementGivesUnconnectedSpeakers) {
    PluxConnectionArrangement bus;
    EXPECT_EQ(bus.getArrangement().getType(), ASpeakerArrangement::kNoType);
    EXPECT_EQ(bus.countConnections(), 0);
    bus.setArrangement(connectionSpeakers({1, 2}));
    ASSERT_EQ(bus.countConnections(), 2);
    for (int32 i = 0; i < 2; ++i) {
        EXPECT_EQ(bus.getConnectionAt(i)->getPeer(), nullptr);
        EXPECT_EQ(bus.getConnectionAt(i)->getPeerSpeaker().getType(), ASpeakerProperty::kUndefined);
    }
    EXPECT_EQ(bus.getConnectionForSpeaker(s(3)), nullptr);
    // One end only: the peer learns nothing.
    PluxOperator peer;
    // Speaker -2 matches the bus's 2 by magnitude, so the record at index 1 is written. Bus 1 and
    // speaker 5 are stored as given, although the peer has no such bus set up here.
    bus.setConnectionForSpeaker(s(-2), &peer, 1, s(5));
    EXPECT_EQ(bus.getConnectionAt(1)->getPeer(), &peer);
    EXPECT_EQ(bus.getConnectionAt(1)->getPeerBus(), 1);
    PluxConnectionArrangement* copy = static_cast<PluxConnectionArrangement*>(bus.clone());
    EXPECT_EQ(copy->getConnectionAt(1)->getPeer(), &peer);
    // The copy has records of its own, but they name the same peer operator.
    EXPECT_NE(copy->getConnectionAt(1), bus.getConnectionAt(1));
    copy->release();
    // The peer is declared after the bus and so is destroyed before it; clearing the record keeps
    // the bus from naming an operator that has gone.
    bus.getConnectionAt(1)->clear();
    EXPECT_TRUE(bus.isTypeOf("PluxConnectionArrangement"));
    EXPECT_TRUE(bus.getConnectionAt(0)->isTypeOf("PluxSpeakerConnection"));
}

} // namespace
