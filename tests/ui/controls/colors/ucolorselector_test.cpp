// The colour selector: its colour and announcements, and the own dialog it runs modally in every
// mode.
#include "sequencer/ui/controls/colors/ucolorselector.h"

#include "sequencer/base/objects/updatehandler.h"
#include "sequencer/ui/controls/colors/ucolorselectordialog.h"
#include "tests/support/ui/uwindowfixture.h"
#include "tests/ui/views/viewfixture.h"

#include <gtest/gtest.h>

namespace {

// Checks a selector alone, for its starting colour and its messages, and then while its dialog is
// open. The dialog is reached through the fake platform window that the modal run leaves behind.
// Reference counts show how long the dialog holds on to the selector.
constexpr uint32 kTeal = 0xFF008080u;

} // namespace

TEST(UColorSelector, startsBlackOrWithItsColourAndAnnouncesEveryNewColour) {
    ASSERT_NE(UpdateHandler::instance(true), nullptr);
    UColorSelector plain(UColorSelector::kSystemDialog);
    EXPECT_EQ(plain.getColor().getARGB(), 0xFF000000u);
    EXPECT_EQ(plain.getMode(), UColorSelector::kSystemDialog);
    UColorSelector teal(UColor(kTeal), UColorSelector::kOwnDialog);
    EXPECT_EQ(teal.getColor().getARGB(), kTeal);

    ViewChangeRecorder dependent;
    plain.addDependent(&dependent);
    plain.setColor(UColor(kTeal));
    plain.setColor(UColor(kTeal));
    EXPECT_EQ(plain.getColor().getARGB(), kTeal);
    // Two equal sets give two messages: unlike a colour cell's value, the selector does not
    // compare with the old colour.
    EXPECT_EQ(dependent.messages, (std::vector<int32>{1, 1}));
    plain.removeDependent(&dependent);
}

namespace {

class ColorSelectorDialogRun : public WindowTest {};

} // namespace

TEST_F(ColorSelectorDialogRun, everyModeRunsTheOwnDialogModallyForTheSelector) {
    for (int32 mode : {int32(UColorSelector::kOwnDialog), int32(UColorSelector::kSystemDialog)}) {
        auto* selector = new UColorSelector(UColor(0xFFFF0000u), mode);
        // With the fake window the modal run returns at once and the dialog stays open, so it can
        // be examined below.
        EXPECT_TRUE(selector->run());
        EXPECT_EQ(selector->getColor().getARGB(), 0xFFFF0000u) << "the modal run changes no colour by itself";
        ASSERT_FALSE(factory.made.empty());
        FakePlatformWindow* fake = factory.made.back();
        ASSERT_NE(fake->window, nullptr);
        // Has to hold before the cast in the next line.
        ASSERT_TRUE(fake->window->isTypeOf("UColorSelectorDialog"));
        auto* dialog = static_cast<UColorSelectorDialog*>(fake->window);
        EXPECT_EQ(fake->modalState, IPlatformWindow::kModalLoop);
        EXPECT_EQ(dialog->getSelector(), selector);
        EXPECT_EQ(dialog->getWindowType(), UWindow::kModal);
        EXPECT_EQ(dialog->getName(), String(u"Color Selector"));
        const FRect& frame = dialog->getFrameRect().rect;
        EXPECT_EQ(frame.getWidth(), 400);
        EXPECT_EQ(frame.getHeight(), 310);
        EXPECT_EQ(selector->getRefCount(), 2) << "the open dialog holds its selector";
        // Ends the dialog as well, so neither it nor its window pointer may be used afterwards.
        dialog->close();
        EXPECT_EQ(selector->getRefCount(), 1) << "the dialog went with its close";
        selector->release();
    }
}
