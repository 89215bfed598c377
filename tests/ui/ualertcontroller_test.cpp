#include "sequencer/base/objects/alerthook.h"
#include "sequencer/ui/ualertcontroller.h"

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
    const Case cases[] = {
        {1, u"Cancel", 1}, {2, u"Cancel", 2}, {3, u"Cancel", 2}, // never more than the buttons given
        {2, nullptr, 1},   {0, u"Cancel", 0},                    // closed without a choice
    };
    int32 previous = UAlertController::getAnswer();
    for (const Case& c : cases) {
        UAlertController::setAnswer(c.configured);
        int32 before = UAlertController::countAlerts();
        EXPECT_EQ(askUser(u"Do you want to replace Frame?", 1, u"Replace", c.button2), c.expected);
        EXPECT_EQ(UAlertController::countAlerts(), before + 1);
        EXPECT_EQ(std::u16string(UAlertController::getLastText().text16()), u"Do you want to replace Frame?");
    }
    UAlertController::setAnswer(previous);
}

} // namespace
