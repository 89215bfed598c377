// The signature value's constraint (numerators 1 to 64, power-of-two denominators stepping up or
// down from the previous one) and its reset to 4/4.
#include "sequencer/model/time/signature/tsignaturevalue.h"

#include "tests/model/time/timevaluetest.h"

#include <climits>
#include <string>

namespace {

// Records the edit brackets and edit reports of its value, in order.
class BracketRecorder : public CmObject {
public:
    void notify(CmObject* sender, int32) override {
        // A report counts as inside while the value's edit bracket is still open. The text "edit "
        // does not occur within "edit-inside ", so searching the journal tells the two apart.
        auto* value = static_cast<TSignatureValue*>(UValue::cast(sender));
        journal += value->isEditing() ? "edit-inside " : "edit ";
    }
    std::string journal;
};

} // namespace

TEST(TSignatureValueTest, denominatorsBecomePowersOfTwoInTheDirectionOfTheStep) {
    // 12 lies between 8 and 16: coming from 8 it goes up to 16, coming from 16 it goes down to 8,
    // and coming from 4 it stops at 8. The typed 1, 0 and -8 end at 2, and 100 ends at 64.
    struct Case {
        int32 previous;
        int32 typed;
        int32 stored;
    } cases[] = {
        {8, 12, 16}, {16, 12, 8}, {4, 12, 8},   {4, 0, 2},    {4, 1, 2}, {4, -8, 2}, {4, 100, 64},
        {4, 64, 64}, {4, 2, 2},   {32, 48, 64}, {64, 48, 32}, {2, 3, 4}, {4, 3, 2},
    };
    for (const Case& c : cases) {
        TSignatureValue value;
        // The previous denominator has to be in place first, as the direction of the step is
        // judged against it.
        value.setFraction(4, c.previous);
        value.setDenominator(c.typed);
        EXPECT_EQ(value.getDenominator(), c.stored) << c.typed << " after " << c.previous;
    }
}

TEST(TSignatureValueTest, numeratorsStayWithin1To64) {
    struct Case {
        int32 typed;
        int32 stored;
    } cases[] = {{0, 1}, {-5, 1}, {7, 7}, {64, 64}, {65, 64}, {INT32_MAX, 64}};
    for (const Case& c : cases) {
        TSignatureValue value;
        value.setNumerator(c.typed);
        EXPECT_EQ(value.getNumerator(), c.stored) << c.typed;
    }
    TSignatureValue value;
    EXPECT_EQ(value.getNumerator(), 4);
    EXPECT_EQ(value.getDenominator(), 4);
    // The denominator is 4 before this, so 12 ends at 8, as in the {4, 12, 8} row above.
    value.getPlug()->setText(u"7/12");
    EXPECT_EQ(value.getNumerator(), 7);
    EXPECT_EQ(value.getDenominator(), 8) << "typed text is constrained too";
}

TEST(TSignatureValueTest, resetGoesBackTo4Over4InsideAnEditBracket) {
    TSignatureValue value;
    value.setFraction(6, 8);
    BracketRecorder controller;
    value.setController(&controller, 1, false);
    EXPECT_TRUE(value.getPlug()->resetToDefault());
    EXPECT_EQ(value.getNumerator(), 4);
    EXPECT_EQ(value.getDenominator(), 4);
    // One report from inside the bracket is enough; the journal may hold others.
    EXPECT_NE(controller.journal.find("edit-inside"), std::string::npos) << controller.journal;
    EXPECT_FALSE(value.isEditing());

    TSignatureValue copy(value);
    EXPECT_EQ(copy.getNumerator(), 4);
}
