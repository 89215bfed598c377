/*
 * Drives the alert box without a user, on three routes: the free function askUser, a controller
 * built directly, and the service from the class factory. On the first and third the answer is
 * preset with setAnswer and limited to the buttons the box has. On the second a test finds the
 * box's values by name, edits them as a press would and reads getResult. The preset answer and the
 * alert count are static and shared by the whole test program, so tests put the answer back and
 * compare counts only with one taken just before.
 */
#include "sequencer/ui/ualertcontroller.h"

#include "sequencer/base/objects/alerthook.h"
#include "sequencer/base/objects/fuid.h"
#include "sequencer/base/objects/metaclass.h"
#include "sequencer/ui/values/controllers/icontroller.h"
#include "sequencer/ui/values/uvalue.h"
#include "sequencer/ui/views/uview.h"
#include "sequencer/ui/window/controller/ucontroller.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Code below the UI reaches the controller through the base seam.
TEST(UAlertController, answersTheConfiguredButtonThroughTheBaseSeam) {
    struct Case {
        int32 configured;
        const char16* button2;
        int32 expected;
    };
    // A preset of 3 with two buttons comes back as 2, and 2 with a single button as 1. The value 0
    // passes unchanged.
    const Case cases[] = {
        {1, u"Cancel", 1}, {2, u"Cancel", 2}, {3, u"Cancel", 2}, // never more than the buttons given
        {2, nullptr, 1},   {0, u"Cancel", 0},                    // closed without a choice
    };
    // The preset outlives this test, so the old one is kept for the last line. The checks in the
    // loop are EXPECTs, which carry on after a failure, so that line is reached.
    int32 previous = UAlertController::getAnswer();
    for (const Case& c : cases) {
        UAlertController::setAnswer(c.configured);
        // Taken anew for each case, since every question raises the shared count by one.
        int32 before = UAlertController::countAlerts();
        EXPECT_EQ(askUser(u"Do you want to replace Frame?", 1, u"Replace", c.button2), c.expected);
        EXPECT_EQ(UAlertController::countAlerts(), before + 1);
        EXPECT_EQ(std::u16string(UAlertController::getLastText().text16()), u"Do you want to replace Frame?");
    }
    UAlertController::setAnswer(previous);
}

} // namespace

namespace {

// One controller per case, released at the end of the scope.
struct Alert {
    // The constructor arguments after the kind are the message text, a view to show in its place,
    // up to three button titles and the caller's flag. No view is passed here.
    Alert(int32 kind, const char16* button2, const char16* button3, bool* notAgain)
        : controller(new UAlertController(kind, u"Replace the take?", nullptr, u"Replace", button2, button3,
                                          notAgain)) {}
    ~Alert() { controller->release(); }
    // A copy would hold the same pointer, and both destructors would release the one reference.
    Alert(const Alert&) = delete;
    Alert& operator=(const Alert&) = delete;
    // Lets a test write alert-> and reach the controller directly.
    UAlertController* operator->() const { return controller; }
    UAlertController* controller;
};

// The values the box binds to exist exactly for the buttons and the check box it shows, and the
// conditions of the skin template follow them.
TEST(UAlertController, publishesAValueAndAConditionPerShownPart) {
    struct Case {
        const char* name;
        const char16* button2;
        const char16* button3;
        bool withFlag;
        bool hasButton2, hasButton3, hasNotAgain;
    };
    // Buttons are filled from the left. In the last case the second title is null, so the third is
    // dropped too and the box has one button, while the check box depends only on the flag
    // pointer.
    const Case cases[] = {
        {"one button", nullptr, nullptr, false, false, false, false},
        {"two buttons and the check box", u"Keep", nullptr, true, true, false, true},
        {"three buttons", u"Keep", u"Cancel", false, true, true, false},
        {"a third after a missing second is left out", nullptr, u"Cancel", true, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Declared before the alert so that it outlives it: the controller keeps the pointer and
        // writes through it.
        bool flag = false;
        Alert alert(UAlertController::kQuestion, c.button2, c.button3, c.withFlag ? &flag : nullptr);
        ASSERT_NE(alert->findValueByTag(UAlertController::kButton1Tag), nullptr);
        // The name and the tag must lead to the same object, not to two values for one button.
        EXPECT_EQ(alert->findValue("button1"), alert->findValueByTag(UAlertController::kButton1Tag));
        EXPECT_EQ(alert->findValue("button2") != nullptr, c.hasButton2);
        EXPECT_EQ(alert->findValue("button3") != nullptr, c.hasButton3);
        EXPECT_EQ(alert->findValue("notAgain") != nullptr, c.hasNotAgain);
        EXPECT_EQ(alert->checkCondition("hasButton2"), c.hasButton2);
        EXPECT_EQ(alert->checkCondition("hasButton3"), c.hasButton3);
        EXPECT_EQ(alert->checkCondition("hasNotAgainOption"), c.hasNotAgain);
        EXPECT_TRUE(alert->checkCondition("skipAddStandardButtons")) << "the box brings its own buttons";
        EXPECT_FALSE(alert->checkCondition("hasMessageView"));
        // An unknown condition name answers false.
        EXPECT_FALSE(alert->checkCondition("somethingElse"));
        // Without the flag there is no such value, and the lookup would give a null pointer to
        // call through.
        if (c.hasNotAgain) {
            EXPECT_EQ(alert->findValue("notAgain")->getValue(), 0) << "the check box starts off";
        }
    }
}

TEST(UAlertController, theKindPicksIconCheckBoxTextAndConditions) {
    struct Case {
        int32 kind;
        const char* icon;
        const char16* text;
        bool warning, question, information;
    };
    // The last row is a kind outside 0 to 2. It falls back to the asterisk icon, has no check box
    // text and meets none of the three conditions.
    const Case cases[] = {
        {0, "kIconExclamation", u"Please, don't display this warning again.", true, false, false},
        {1, "kIconQuestion", u"Please, don't ask again.", false, true, false},
        {2, "kIconAsterisk", u"Please, don't show this message again.", false, false, true},
        {5, "kIconAsterisk", nullptr, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        EXPECT_STREQ(UAlertController::getIconName(c.kind), c.icon);
        const char16* text = UAlertController::getNotAgainText(c.kind);
        // A u16string must not be built from a null pointer, so both sides replace null with the
        // same marker before they are compared.
        EXPECT_EQ(text ? std::u16string(text) : u"(none)", c.text ? std::u16string(c.text) : u"(none)");
        Alert alert(c.kind, nullptr, nullptr, nullptr);
        EXPECT_EQ(alert->checkCondition("isWarning"), c.warning);
        EXPECT_EQ(alert->checkCondition("isQuestion"), c.question);
        EXPECT_EQ(alert->checkCondition("isInformation"), c.information);
    }
}

TEST(UAlertController, theMessageValueIsMadeOnItsFirstLookup) {
    Alert alert(UAlertController::kWarning, nullptr, nullptr, nullptr);
    // Looking up by tag does not create the value, while looking up by name does. This check
    // therefore has to come before the findValue call.
    EXPECT_EQ(alert->findValueByTag(UAlertController::kMessageTag), nullptr) << "not before it is asked for";
    UValue* message = alert->findValue("message");
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(message->getTag(), UAlertController::kMessageTag);
    // The message is only shown, so unlike the buttons it has no controller to report edits to.
    EXPECT_EQ(message->getController(), nullptr);
    String text;
    message->toString(text);
    EXPECT_EQ(std::u16string(text.text16()), u"Replace the take?");
    // The same pointer comes back, so the second lookup reuses the value of the first.
    EXPECT_EQ(alert->findValue("message"), message) << "made once";

    auto* view = new UView(URect(FRect(0, 0, 10, 10)), u"custom");
    // Built by hand because the Alert helper passes no message view.
    auto* withView =
        new UAlertController(UAlertController::kWarning, nullptr, view, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(withView->findValue("message"), nullptr) << "no message beside a message view";
    EXPECT_TRUE(withView->checkCondition("hasMessageView"));
    UView* made = withView->createView("message", nullptr);
    EXPECT_EQ(made, view) << "the caller's view stands for the message";
    made->release();
    withView->release();
}

// A press is an edit of a button's value; the check box writes the caller's flag on every toggle
// and never when untouched.
TEST(UAlertController, pressesAnswerAndTheCheckBoxWritesTheFlag) {
    bool flag = true; // the caller's own value, kept while the box is not touched
    Alert alert(UAlertController::kQuestion, u"Keep", u"Cancel", &flag);
    // 0 stands for no button pressed yet; otherwise the result is the button's number, counted
    // from 1.
    EXPECT_EQ(alert->getResult(), 0);
    alert->findValue("button2")->setValueWith(1, true);
    EXPECT_EQ(alert->getResult(), 2);
    EXPECT_TRUE(flag) << "untouched";
    UValue* box = alert->findValue("notAgain");
    // The flag is already true, so this step alone could not show a write. Turning the box off
    // next must make the flag false, and turning it on again must make it true.
    box->setValueWith(1, true);
    EXPECT_TRUE(flag);
    box->setValueWith(0, true);
    EXPECT_FALSE(flag) << "written on each toggle";
    box->setValueWith(1, true);
    EXPECT_TRUE(flag);
    // Button 3 would give 3 if any edit counted as a press. The result stays at the 2 from the
    // earlier press.
    alert->findValue("button3")->setValueWith(0, true);
    EXPECT_EQ(alert->getResult(), 2) << "a value put back to 0 is no press";
}

TEST(UAlertController, aCopyAnswersOnItsOwn) {
    bool flag = false;
    Alert alert(UAlertController::kQuestion, u"Keep", nullptr, &flag);
    // Pressed before the copy is made, to show that the answer given so far goes along with it.
    alert->findValue("button2")->setValueWith(1, true);
    auto* copy = static_cast<UAlertController*>(alert->clone());
    EXPECT_EQ(copy->getResult(), 2);
    EXPECT_EQ(copy->countButtons(), 2);
    // Button titles are counted from 1, so this is the first button.
    EXPECT_EQ(std::u16string(copy->getButtonTitle(1)), u"Replace");
    // If the copied values still reported to the original, this press would change the original's
    // result from 2 to 1.
    copy->findValue("button1")->setValueWith(1, true);
    EXPECT_EQ(copy->getResult(), 1);
    EXPECT_EQ(alert->getResult(), 2) << "the copy's values report to the copy";
    copy->release();
}

// Other components reach the box through the service by class id.
TEST(UAlertController, theServiceIsCreatedByClassIdAndAnswersOnlyItsInterfaces) {
    FUnknown* made = ClassFactory::instance()->createInstance(IAlertService::kClassId);
    ASSERT_NE(made, nullptr);
    void* service = nullptr;
    ASSERT_EQ(made->queryInterface(IAlertService::iid, &service), kResultOk);
    ASSERT_NE(service, nullptr);
    void* unknown = nullptr;
    EXPECT_EQ(made->queryInterface(FUnknown::iid, &unknown), kResultOk);
    // Starts out non-null so that the check below can tell a cleared pointer from an untouched
    // one: a refused query must set it to null.
    void* other = reinterpret_cast<void*>(1);
    EXPECT_EQ(made->queryInterface(IController::iid, &other), kNoInterface);
    EXPECT_EQ(other, nullptr);
    EXPECT_EQ(made->addRef(), 1u) << "static: counting does nothing";
    // Since the count stays at 1, the interfaces obtained above need no matching release.
    EXPECT_EQ(made->release(), 1u);

    // Changed only after the ASSERTs above. One of them failing leaves the test at once and would
    // skip the line that puts the answer back.
    const int32 previous = UAlertController::getAnswer();
    UAlertController::setAnswer(2);
    // queryInterface returned this pointer for IAlertService::iid, so the cast from void* goes to
    // exactly that type.
    auto* alerts = static_cast<IAlertService*>(service);
    const int32 before = UAlertController::countAlerts();
    bool flag = false;
    EXPECT_EQ(alerts->ask(u"Overwrite the preset?", u"Yes", u"No", nullptr, &flag), 2);
    // No titles are given, so the box has one button and the preset answer 2 is limited to 1.
    EXPECT_EQ(alerts->warning(u"The disk is full.", nullptr, nullptr, nullptr), 1) << "only OK";
    EXPECT_EQ(UAlertController::countAlerts(), before + 2);
    UAlertController::setAnswer(previous);
}

// Other components ask the factory for this id, so it is pinned in its registry text form: a
// slip in the declaration's word order shows.
TEST(UAlertController, theServiceIdReadsAsItsRegistryText) {
    // The registry form is 38 characters, 32 digits with four hyphens and two braces, plus the
    // closing zero, so 40 is enough.
    char8 text[40] = {};
    FUID(IAlertService::kClassId).toRegistryString(text);
    EXPECT_STREQ(text, "{37BDB6A1-65FB-4994-9886-04549461A2BB}");
}

TEST(UAlertController, theServiceIsNotHandedOutWhileIdleIsSuspended) {
    UController ui;
    // While idle is suspended the factory gives null for this class id, so a caller has to be
    // ready for a missing service. Resuming brings it back with no other step.
    ui.suspendIdle(true);
    EXPECT_EQ(ClassFactory::instance()->createInstance(IAlertService::kClassId), nullptr);
    ui.suspendIdle(false);
    EXPECT_NE(ClassFactory::instance()->createInstance(IAlertService::kClassId), nullptr);
}

} // namespace
