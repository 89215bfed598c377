// The fraction field: the numerator and denominator steppers, the text and the fraction stay in
// step both ways; a disabled fraction disables the control; a value that is no fraction leaves
// the steppers unbound.
#include "sequencer/ui/views/urationalvaluebox.h"

#include "sequencer/base/objects/updatehandler.h"
#include "sequencer/ui/controls/buttons/uupdownbox.h"
#include "sequencer/ui/values/uintvalue.h"
#include "sequencer/ui/values/urationalvalue.h"
#include "sequencer/ui/values/uvalueproxy.h"
#include "sequencer/ui/views/utextedit.h"
#include "tests/support/text.h"
#include "tests/support/ui/heldbutton.h"
#include "tests/support/ui/uwindowfixture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Serves as the fraction's controller and counts its kChanged notifications. Other messages are
// ignored.
class FractionEdits : public FController {
public:
    void notify(CmObject*, int32 message) override {
        if (message == UValue::kChanged) ++edits;
    }
    int32 edits = 0;
};

// The fixture holds its own references on the fraction and the edit counter, while the box belongs
// to the window.
class RationalValueBoxTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        window = openWindow("w");
        edits = new FractionEdits;
        fraction = new URationalValue;
        // The start value is set before the controller is attached, so it is not counted as an
        // edit. The box is built last and takes 3/4 from the fraction at once.
        fraction->setFraction(3, 4);
        fraction->setController(edits, 1, false);
        box = new URationalValueBox(URect(FRect(10, 10, 90, 30)), 0, nullptr, fraction);
        window->addSubView(box);
    }
    // The window closes and its posted work is delivered while the fraction still exists. The
    // controller is then detached before it is released, so that the fraction is not left pointing
    // to it.
    void TearDown() override {
        window->close();
        deliverPosted();
        fraction->setController(nullptr, 0, false);
        fraction->release();
        edits->release();
        WindowTest::TearDown();
    }
    // Changes of a value are queued in the update handler. Until they are delivered, the text and
    // the steppers may still show the old fraction, so tests call this between a change and its
    // check.
    static void deliver() { UpdateHandler::instance(true)->deliverDeferedChanges(nullptr); }
    // One click on a stepper's half (up or down).
    void click(UUpDownBox* stepper, bool up) {
        // Two pixels in from the corner lies well within the half. The delivery at the end lets
        // the caller check the outcome straight away.
        const FRect half = up ? stepper->upHalf() : stepper->downHalf();
        const UPoint at(half.left + 2, half.top + 2);
        held.moveOver(*stepper, at);
        held.press(*stepper, HeldButton::kLeft, at);
        held.release(*stepper);
        deliver();
    }
    std::string shown() {
        String text;
        box->getTextEdit()->getText(text);
        return utf8(text);
    }

    HeldButton held{controller};
    ScopedTestClock clock;
    JournalWindow* window = nullptr;
    FractionEdits* edits = nullptr;
    URationalValue* fraction = nullptr;
    URationalValueBox* box = nullptr;
};

TEST_F(RationalValueBoxTest, theStepperPartsAndTheTextFollowEachOther) {
    ASSERT_EQ(box->getRational(), fraction);
    EXPECT_EQ(box->getNumeratorBox()->getValue()->getValue(), 3);
    EXPECT_EQ(box->getDenominatorBox()->getValue()->getValue(), 4);
    EXPECT_EQ(shown(), "3/4");
    // The numerator stepper, the field and the denominator stepper sit left to right.
    EXPECT_EQ(box->getNumeratorBox()->getFrameRect().rect.left, 0);
    // The right stepper reaches one pixel past the client area.
    EXPECT_EQ(box->getDenominatorBox()->getFrameRect().rect.right, box->getClientWidth() + 1);
    EXPECT_EQ(box->getTextEdit()->getFrameRect().rect.left, 9);

    struct Case {
        const char* name;
        bool numerator;
        bool up;
        std::string fraction;
    };
    // Each row starts from the result of the one before, so their order matters: 3/4, 4/4, 4/5,
    // 3/5 and back to 3/4. The second value also shows that a fraction is not reduced, as 4/4 does
    // not become 1/1.
    const Case cases[] = {
        {"numerator up", true, true, "4/4"},
        {"denominator up", false, true, "4/5"},
        {"numerator down", true, false, "3/5"},
        {"denominator down", false, false, "3/4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int32 before = edits->edits;
        click(c.numerator ? box->getNumeratorBox() : box->getDenominatorBox(), c.up);
        String text;
        fraction->toString(text);
        EXPECT_EQ(utf8(text), c.fraction);
        EXPECT_EQ(shown(), c.fraction);
        // One click may report more than one change, so the count only has to rise.
        EXPECT_GT(edits->edits, before) << "a step is a user edit of the fraction";
    }

    // A change from elsewhere reaches the text and both steppers.
    fraction->setFraction(7, 8);
    deliver();
    EXPECT_EQ(shown(), "7/8");
    EXPECT_EQ(box->getNumeratorBox()->getValue()->getValue(), 7);
    EXPECT_EQ(box->getDenominatorBox()->getValue()->getValue(), 8);
}

TEST_F(RationalValueBoxTest, theDenominatorNeverStepsBelowOne) {
    fraction->setFraction(3, 1);
    // The stepper has to learn of the 1 first; from its old 4 the click down would merely lead to
    // 3.
    deliver();
    click(box->getDenominatorBox(), false);
    EXPECT_EQ(fraction->getDenominator(), 1);
    EXPECT_EQ(box->getDenominatorBox()->getValue()->getValue(), 1);
}

TEST_F(RationalValueBoxTest, aDisabledFractionDisablesTheControlAndLeavesTheSteppers) {
    fraction->plugSetEnabled(false);
    // The box must hear that the fraction is disabled before the fraction changes, otherwise the
    // steppers could still follow it to 5/8.
    deliver();
    EXPECT_FALSE(box->isEnabled());
    EXPECT_FALSE(box->getNumeratorBox()->isEnabled());
    fraction->setFraction(5, 8);
    deliver();
    EXPECT_EQ(box->getNumeratorBox()->getValue()->getValue(), 3) << "unchanged while disabled";
    EXPECT_EQ(box->getDenominatorBox()->getValue()->getValue(), 4);
}

TEST_F(RationalValueBoxTest, aProxyToAFractionBindsAndOtherValuesLeaveTheSteppersUnbound) {
    auto* proxy = new UValueProxy(fraction);
    auto* proxied = new URationalValueBox(URect(FRect(10, 40, 90, 60)), 0, nullptr, proxy);
    window->addSubView(proxied);
    // The box looks through the proxy and returns the fraction itself, so its steppers work on the
    // same object as those of the first box.
    EXPECT_EQ(proxied->getRational(), fraction);
    EXPECT_EQ(proxied->getDenominatorBox()->getValue()->getValue(), 4);

    auto* number = new UIntValue(0, 100);
    number->setValue(42);
    auto* plain = new URationalValueBox(URect(FRect(10, 70, 90, 90)), 0, nullptr, number);
    window->addSubView(plain);
    // An integer value has no numerator or denominator, so the box reports no fraction for it.
    EXPECT_EQ(plain->getRational(), nullptr);
    String text;
    plain->getTextEdit()->getText(text);
    EXPECT_EQ(utf8(text), "42") << "the text field still shows the value";
    const int32 before = number->getValue();
    const FRect up = plain->getNumeratorBox()->upHalf();
    // This press on the upper half would raise 42 to 43 if the stepper acted on the number.
    held.moveOver(*plain->getNumeratorBox(), UPoint(up.left + 2, up.top + 2));
    held.press(*plain->getNumeratorBox(), HeldButton::kLeft, UPoint(up.left + 2, up.top + 2));
    held.release(*plain->getNumeratorBox());
    deliver();
    EXPECT_EQ(number->getValue(), before) << "the stepper is not bound to it";
    // Only the test's own references end here; both boxes stay in the window until TearDown closes
    // it.
    proxy->release();
    number->release();
}

// The box is never put into a window, so its fraction and its three children must come from the
// constructor alone. The text field is a child of the box, which is why the box itself is no
// UTextEdit.
TEST_F(RationalValueBoxTest, aBoxMadeWithoutAValueEditsAFractionOfItsOwn) {
    URationalValueBox own;
    ASSERT_NE(own.getRational(), nullptr);
    EXPECT_TRUE(own.isTypeOf("UTextDisplay"));
    EXPECT_FALSE(own.isTypeOf("UTextEdit"));
    EXPECT_EQ(own.countSubViews(), 3);
    EXPECT_EQ(own.getSubViewAt(2), own.getTextEdit()) << "the text field is on top";
}

} // namespace
