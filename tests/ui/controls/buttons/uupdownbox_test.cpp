// The stepper beside numeric fields as the user holds it: the steps of a held half on the test
// clock, turning the direction by moving to the other half, the momentary single button, and
// the transparent box that reacts but never asks to be drawn.
#include "sequencer/ui/controls/buttons/uupdownbox.h"

#include "sequencer/ui/values/uintvalue.h"
#include "tests/support/ui/heldbutton.h"
#include "tests/support/ui/uwindowfixture.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Notes every number its value announces, at once.
class NumberTrail : public FObject {
public:
    // The number is read from the value while the message is being handled. It is the announced
    // one only if the value notifies at once; a later delivery would find just the latest number.
    void update(FUnknown* changed, int32 message) override {
        if (message == UValue::kChanged) numbers.push_back(value->getValue());
        (void)changed;
    }
    // Not owned. It must be set before the first message arrives, because update reads through it
    // without a check.
    UValue* value = nullptr;
    std::vector<int32> numbers;
};

class UpDownBoxTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        window = openWindow("w");
    }
    void TearDown() override {
        window->close();
        deliverPosted();
        WindowTest::TearDown();
    }
    // The frame is in window coordinates, while the tests press at points inside the box: (5, 2)
    // is in its upper half wherever the box stands.
    UUpDownBox* addBox(uint32 style, UIntValue* value, const FRect& frame = FRect(10, 10, 20, 30)) {
        auto* box = new UUpDownBox(URect(frame), style, value, nullptr);
        window->addSubView(box);
        return box;
    }

    HeldButton held{controller};
    ScopedTestClock clock;
    JournalWindow* window = nullptr;
};

TEST_F(UpDownBoxTest, aHeldHalfStepsAtOnceThenAfter200ThenEvery50MsAndTurnsOnTheOtherHalf) {
    auto* value = new UIntValue(0, 100);
    value->setValue(50);
    UUpDownBox* box = addBox(UUpDownBox::kUpDown, value);
    const FRect up = box->upHalf();
    const FRect down = box->downHalf();
    EXPECT_EQ(up, FRect(0, 0, 10, 10));
    EXPECT_EQ(down, FRect(0, 10, 10, 20));

    held.moveOver(*box, UPoint(5, 2));
    held.press(*box, HeldButton::kLeft, UPoint(5, 2));
    EXPECT_EQ(value->getValue(), 51);
    EXPECT_EQ(box->getPressedHalf(), 1);
    struct Step {
        uint32 advance;
        int32 value;
    };
    // Counted from the press, the ticks fall at 199, 200, 249, 250 and 300 ms. Steps are due at
    // 200, 250 and 300, so the tick just before a deadline must leave the value alone.
    for (const Step& s : {Step{199, 51}, Step{1, 52}, Step{49, 52}, Step{1, 53}, Step{50, 54}}) {
        held.tick(*box, s.advance);
        EXPECT_EQ(value->getValue(), s.value) << "at +" << s.advance;
    }
    held.moveOver(*box, UPoint(5, 15));
    // This is 350 ms after the press, the next deadline of the same hold. The direction comes from
    // where the mouse is now, so 54 goes down to 53.
    held.tick(*box, 50);
    EXPECT_EQ(value->getValue(), 53) << "the lower half steps down without a release";
    EXPECT_EQ(box->getPressedHalf(), -1);
    held.release(*box);
    EXPECT_FALSE(box->isTracking());
    // Long enough for many steps if the hold were still running.
    held.tick(*box, 500);
    EXPECT_EQ(value->getValue(), 53);

    // Side by side: left is down, right is up.
    auto* sideways = new UIntValue(0, 100);
    sideways->setValue(10);
    UUpDownBox* flat = addBox(UUpDownBox::kLeftRight, sideways, FRect(40, 10, 60, 20));
    held.moveOver(*flat, UPoint(3, 5));
    // The box is 20 wide, so x = 3 is in the left half and 10 becomes 9.
    held.press(*flat, HeldButton::kLeft, UPoint(3, 5));
    EXPECT_EQ(sideways->getValue(), 9);
    held.release(*flat);
    value->release();
    sideways->release();
}

TEST_F(UpDownBoxTest, theValuesOwnLimitsStopTheSteps) {
    auto* value = new UIntValue(1, 3);
    value->setValue(1);
    UUpDownBox* box = addBox(UUpDownBox::kUpDown, value);
    held.moveOver(*box, UPoint(5, 15));
    held.press(*box, HeldButton::kLeft, UPoint(5, 15));
    // Both the step on the press and the first repeat at 200 ms ask for less than the minimum of
    // 1.
    held.tick(*box, 200);
    EXPECT_EQ(value->getValue(), 1);
    held.release(*box);
    value->release();
}

TEST_F(UpDownBoxTest, aRepeatingSingleButtonSendsMaximumThenPairsAndMinimumOnRelease) {
    auto* value = new UIntValue(0, 1);
    // The 0 and the 1 of a repeat follow each other directly. Without immediate notification the
    // trail could miss the 0 between them.
    value->setImmediateNotification(true);
    NumberTrail trail;
    trail.value = value;
    value->addDependent(&trail);
    UUpDownBox* box = addBox(UUpDownBox::kUp | UUpDownBox::kRepeat, value);
    held.press(*box, HeldButton::kLeft, UPoint(5, 5));
    held.tick(*box, 299);
    held.tick(*box, 1);
    held.tick(*box, 49);
    held.tick(*box, 1);
    held.release(*box);
    // The press sends 1, the repeats at 300 and 350 ms send 0 and 1 each, and the release sends
    // the last 0. The ticks at 299 and 349 ms add nothing.
    EXPECT_EQ(trail.numbers, (std::vector<int32>{1, 0, 1, 0, 1, 0}));
    // The trail is on the stack and would end before the value's list of dependents does.
    value->removeDependent(&trail);
    value->release();
}

TEST_F(UpDownBoxTest, aTransparentBoxStepsButAsksForNoRedraw) {
    auto* value = new UIntValue(0, 100);
    UUpDownBox* box = addBox(UUpDownBox::kUpDown | UUpDownBox::kTransparent, value);
    FakePlatformWindow* fake = factory.fakeOf(window);
    ASSERT_NE(fake, nullptr);
    // Opening the window and adding the box may have asked for drawing already; from here on only
    // the box's own requests count.
    fake->invalidated.clear();
    held.moveOver(*box, UPoint(5, 2));
    held.press(*box, HeldButton::kLeft, UPoint(5, 2));
    held.release(*box);
    EXPECT_EQ(value->getValue(), 1);
    // Even a direct request reports success, yet nothing reaches the platform window.
    EXPECT_TRUE(box->redrawRect(URect(FRect(0, 0, 10, 20))));
    EXPECT_TRUE(fake->invalidated.empty());
    value->release();
}

} // namespace
