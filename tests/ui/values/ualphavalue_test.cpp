/*
 * Checks a wrapping integer value that also counts how far it has turned, as a signed fraction of
 * its range. A case starts from a heap-made value whose count has been emptied, moves it, then
 * compares the position, the count as read, and the count as taken, which leaves zero behind. The
 * second test lets several steps add up and checks that a clone carries the unread count along.
 */
#include "sequencer/ui/values/ualphavalue.h"

#include "sequencer/base/objects/metaclass.h"
#include "tests/support/ui/valuetest.h"

#include <gtest/gtest.h>

namespace {

// A shuttle: 0..1000 at start.
UAlphaValue* makeShuttle(int32 start) {
    auto* value = new UAlphaValue;
    value->setMax(1000);
    value->setValue(start);
    // Setting the start is itself a move, so its turns are taken and dropped; otherwise they would
    // add to those of the move under test.
    value->takeTurns();
    return value;
}

} // namespace

using UAlphaValueTest = ValueTest;

TEST_F(UAlphaValueTest, turnsCountTheShorterWayRound) {
    struct Case {
        const char* what;
        int32 start;
        void (*move)(UAlphaValue&);
        int32 value;
        float turns;
    };
    // Turns are the signed distance over the width of 1000: 995 to 5 is +10 by way of the top, not
    // -990, so 0.01. Steps wrap over 1001 positions, since 0 and 1000 are both valid: 999 goes to
    // 1000, 0, 1 in three steps and gives 0.003.
    const Case cases[] = {
        {"995 to 5 passes the top", 995, [](UAlphaValue& v) { v.setValue(5); }, 5, 0.01f},
        {"5 to 995 passes the bottom", 5, [](UAlphaValue& v) { v.setValue(995); }, 995, -0.01f},
        {"990 to 10", 990, [](UAlphaValue& v) { v.setValue(10); }, 10, 0.02f},
        {"a plain move", 100, [](UAlphaValue& v) { v.setValue(300); }, 300, 0.2f},
        {"stepForward(3) at 999 wraps", 999, [](UAlphaValue& v) { v.stepForward(3); }, 1, 0.003f},
        {"stepBack(2) at 1", 1, [](UAlphaValue& v) { v.stepBack(2); }, 1000, -0.002f},
        {"increment", 500, [](UAlphaValue& v) { v.increment(); }, 501, 0.001f},
        {"increment at the top wraps", 1000, [](UAlphaValue& v) { v.increment(); }, 0, 0.001f},
        {"decrement", 500, [](UAlphaValue& v) { v.decrement(); }, 499, -0.001f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UAlphaValue* value = makeShuttle(c.start);
        c.move(*value);
        EXPECT_EQ(value->getValue(), c.value);
        EXPECT_NEAR(value->getTurns(), c.turns, 1e-6f);
        EXPECT_NEAR(value->takeTurns(), c.turns, 1e-6f);
        EXPECT_EQ(value->getTurns(), 0.0f) << "taking the turns starts the count again";
        value->release();
    }
}

TEST_F(UAlphaValueTest, stepsAreEditsAndTurnsAddUp) {
    UAlphaValue* value = makeShuttle(500);
    EditRecorder edits;
    value->setController(&edits, 9, false);
    value->stepForward(10);
    value->stepBack(4);
    value->increment();
    EXPECT_EQ(edits.journal, (std::vector<std::string>{"edit 9", "edit 9", "edit 9"}));
    EXPECT_EQ(value->getValue(), 507);
    EXPECT_NEAR(value->getTurns(), 0.007f, 1e-6f);

    auto* copy = static_cast<UAlphaValue*>(value->clone());
    EXPECT_EQ(copy->getValue(), 507);
    EXPECT_NEAR(copy->getTurns(), 0.007f, 1e-6f);
    copy->release();
    value->release();

    // A new value: 0..1, wrapping; a range without width never turns.
    UAlphaValue fresh;
    EXPECT_EQ(fresh.getMax(), 1);
    EXPECT_TRUE(fresh.isWrapping());
    // The range is now 0..0, so there is no width to measure a turn against and the step must
    // leave the count at zero.
    fresh.setMax(0);
    fresh.setValue(0);
    fresh.increment();
    EXPECT_EQ(fresh.getTurns(), 0.0f);

    FUnknown* made = ClassFactory::instance()->createInstance("UAlphaValue");
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(castToCmObject(made)->isTypeOf("UIntValue"));
    made->release();
}
