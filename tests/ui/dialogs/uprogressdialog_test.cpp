// The progress dialog: the estimate of the time left, the built-in layouts, the controller's
// values and condition, the cancel flag and the keys and close requests it takes.
#include "sequencer/ui/dialogs/uprogressdialog.h"

#include "sequencer/foundation/containers/cmarray.h"
#include "sequencer/ui/commands/ukeycode.h"
#include "sequencer/ui/controls/displays/utextview.h"
#include "sequencer/ui/graphics/colors/ucolor.h"
#include "sequencer/ui/graphics/colors/uscheme.h"
#include "sequencer/ui/graphics/drawing/ubrush.h"
#include "sequencer/ui/skin/uiwizard.h"
#include "sequencer/ui/values/uvalue.h"
#include "sequencer/ui/views/ucontrol.h"
#include "tests/support/ui/scopeddefaultscheme.h"
#include "tests/support/ui/ucontrollertestclock.h"
#include "tests/ui/dialogs/modalrunner.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string utf8Of(const String& text) {
    String copy(text);
    return copy.text8();
}

// The estimate is the elapsed time times (1 - share) / share, in seconds. When it is worth
// showing, the function answers true, writes the text and stores the seconds as the last shown;
// otherwise text and last value stay as they were.
TEST(UProgressDialogTimeLeft, estimatesFromTheShareDoneAndShowsOnlyNewsworthyChanges) {
    ScopedTestClock clock(1000000);
    struct Case {
        const char* name;
        float fraction;
        uint32 elapsedMs;
        // The seconds shown before this call; -1 means that nothing has been shown yet.
        int32 lastShown;
        bool shown;
        const char* text;
        int32 lastAfter;
    };
    // At 10 %, 20 s gives 20 * 9 = 180 s. At 0.5 %, 7.3 s gives 7.3 * 199 = 1452.7, cut down to
    // 1450; at 2 %, 7 s gives 7 * 49 = 343, cut down to 340. The cases at 0.5 are simple to read,
    // because there the time left equals the time elapsed. Growth from 100 to 105 is held back and
    // growth to 106 is shown, which keeps the line from flickering upwards.
    const Case cases[] = {
        {"10 % after 20 s", 0.1f, 20000, -1, true, "Estimated Time Remaining: 3minutes 00sec", 180},
        {"0.5 % after 10 s: already a multiple of 10", 0.005f, 10000, -1, true,
         "Estimated Time Remaining: 33minutes 10sec", 1990},
        {"below 1 %: cut down to a multiple of 10", 0.005f, 7300, -1, true,
         "Estimated Time Remaining: 24minutes 10sec", 1450},
        {"below 3 %: cut down to a multiple of 5", 0.02f, 7000, -1, true,
         "Estimated Time Remaining: 5minutes 40sec", 340},
        {"seconds only", 0.5f, 42000, -1, true, "Estimated Time Remaining: 42sec", 42},
        {"hours and minutes", 0.5f, 3725000, -1, true, "Estimated Time Remaining: 1hour 02minutes", 3725},
        {"nothing in the first half second", 0.5f, 499, -1, false, "", -1},
        {"the same estimate again", 0.5f, 100000, 100, false, "", 100},
        {"grown by 5 of 105 is not shown", 0.5f, 105000, 100, false, "", 100},
        {"grown by 6 of 106 is shown", 0.5f, 106000, 100, true, "Estimated Time Remaining: 1minutes 46sec",
         106},
        {"a smaller estimate is always shown", 0.5f, 99000, 100, true,
         "Estimated Time Remaining: 1minutes 39sec", 99},
        {"a share past the end counts as done", 1.5f, 30000, -1, true, "Estimated Time Remaining: 0sec", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The hour case goes back 3725000 ms from a clock at 1000000, so the start wraps around
        // below zero. Unsigned subtraction wraps back and still yields 3725000 elapsed.
        uint32 start = TestClock::now - c.elapsedMs;
        int32 last = c.lastShown;
        String text;
        EXPECT_EQ(UProgressDialog::formatTimeLeft(c.fraction, start, last, text), c.shown);
        EXPECT_EQ(utf8Of(text), c.text);
        // The last value is passed by reference and feeds the next comparison, so a suppressed
        // estimate must leave it alone: after 105 against 100 it is still 100.
        EXPECT_EQ(last, c.lastAfter);
    }

    // Any start other than the current time will do, since the call has to overwrite it.
    uint32 start = 5;
    int32 last = -1;
    String text;
    // A share of 0 allows no estimate. The start moves up to now, so time spent before the first
    // progress does not count.
    EXPECT_FALSE(UProgressDialog::formatTimeLeft(0.0f, start, last, text));
    EXPECT_EQ(start, TestClock::now) << "no progress yet restarts the clock";
    // 60 s at a share of 1e-9 would leave about 60000000000 s, some 28 times what an int32 holds.
    TestClock::advance(60000);
    EXPECT_TRUE(UProgressDialog::formatTimeLeft(1e-9f, start, last, text))
        << "a tiny share after a long time shows the largest estimate instead of overflowing";
}

// The cancel flag alone decides on the Abort button, and the time flag on the second text line.
// The size stays 400 by 140 in each case.
TEST(UProgressDialog, theBuiltInLayoutsHoldTheLinesBarsAndAbortButtonTheirFlagsAskFor) {
    ScopedDefaultScheme scheme;
    struct Case {
        const char* name;
        int32 flags;
        bool cancelFlag;
        int32 lines;
        bool abort;
    };
    const Case cases[] = {
        {"plain", 0, false, 1, false},
        {"with the time remaining", UProgressDialog::kShowTimeLeft, false, 2, false},
        {"with a cancel flag", UProgressDialog::kShowTimeLeft, true, 2, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The flag starts out set, so that the check below can see the constructor clear it.
        std::atomic<bool> cancel{true};
        UProgressDialog dialog(u"Exporting", c.cancelFlag ? &cancel : nullptr, c.flags);
        EXPECT_EQ(dialog.getName(), String(u"Exporting"));
        EXPECT_EQ(dialog.getClientRect().rect.getWidth(), 400);
        EXPECT_EQ(dialog.getClientRect().rect.getHeight(), 140);
        CmArray lines;
        EXPECT_EQ(dialog.collectSubViewsOfClass("UTextView", lines, true), c.lines);
        ASSERT_NE(dialog.getProgressBar(), nullptr);
        EXPECT_TRUE(dialog.getProgressBar()->isTypeOf("UPlatformProgressBar"))
            << "the default scheme's kind 8";
        EXPECT_EQ(dialog.getProgressBar()->getStyle(), uint32(c.flags));
        // The bar shares the dialog's own value object, which is how a change of progress reaches
        // it without a second copy to keep in step.
        EXPECT_EQ(dialog.getProgressBar()->getValue(), dialog.getProgressValue());
        EXPECT_EQ(dialog.getMaximum(), 100);
        EXPECT_EQ(dialog.getAbortControl() != nullptr, c.abort);
        EXPECT_EQ(dialog.getDefaultButton() != nullptr, c.abort) << "Abort is the default button";
        // Without a cancel flag the dialog was handed null and cannot touch this variable, so it
        // is checked just in the other case.
        if (c.cancelFlag) {
            EXPECT_FALSE(cancel.load()) << "the caller's flag starts cleared";
        }
    }
    // A null title is allowed and falls back to a default name.
    UProgressDialog untitled(nullptr, nullptr, 0);
    EXPECT_EQ(untitled.getName(), String(u"Progress"));
}

TEST(UProgressDialog, theControllerHoldsTheValuesByTagAndNameAndAnswersCanCancel) {
    ScopedDefaultScheme scheme;
    std::atomic<bool> cancel{false};
    UProgressDialog dialog(u"Importing", nullptr, 0);
    UProgressDialogController* controller = dialog.getProgressController();
    ASSERT_NE(controller, nullptr);
    struct Entry {
        int32 tag;
        const char8* name;
        const char8* kind;
    };
    // Skin templates reach the values by these names and code by these tags, so neither can change
    // alone. The two step values exist even in this plain dialog, which has no step line or step
    // bar.
    const Entry entries[] = {
        {200, "title", "UStringValue"},
        {201, "info", "UStringValue"},
        {202, "time", "UStringValue"},
        {203, "progress", "UProgressIntValue"},
        {204, "stepprogress", "UProgressIntValue"},
        {205, "step", "UStringValue"},
        {206, "abort", "UValue"},
    };
    for (const Entry& e : entries) {
        SCOPED_TRACE(e.name);
        UValue* value = controller->findValueByTag(e.tag);
        ASSERT_NE(value, nullptr);
        // Both lookups must lead to the same object, or a change made by tag would be missed by
        // name.
        EXPECT_EQ(controller->findValue(e.name), value);
        EXPECT_TRUE(value->isTypeOf(e.kind));
    }
    String title;
    controller->getValueText(200, title);
    EXPECT_EQ(title, String(u"Importing"));
    // The condition follows the presence of a cancel flag: false now, true as soon as one is
    // installed.
    EXPECT_FALSE(controller->checkCondition("canCancel"));
    dialog.setCancelFlag(&cancel);
    EXPECT_TRUE(controller->checkCondition("canCancel"));
    // An unknown condition answers false. It is asked while a flag is installed, so the false
    // cannot come from a missing flag.
    EXPECT_FALSE(controller->checkCondition("somethingElse"));
    ASSERT_NE(dialog.getAbortControl(), nullptr) << "a flag installed later makes the Abort button";
    EXPECT_EQ(dialog.getDefaultButton(), dialog.getAbortControl());

    dialog.setText(u"take 3.wav");
    EXPECT_EQ(dialog.getText(), String(u"take 3.wav"));
    dialog.setMin(10);
    dialog.setMax(30);
    // With the range 10 to 30, a value of 20 lies at (20 - 10) / (30 - 10) = 0.5.
    dialog.setProgress(20);
    EXPECT_FLOAT_EQ(dialog.getProgressValue()->plugGetNormalized(), 0.5f);
    dialog.setProgress(99);
    EXPECT_EQ(dialog.getProgress(), 30) << "the value keeps to its range";
    // The new style replaces the old one, and the bar that already exists takes it.
    dialog.setBarStyle(UProgressDialog::kBusy);
    EXPECT_EQ(dialog.getProgressBar()->getStyle(), uint32(UProgressDialog::kBusy));
}

// Cancelling is a request: it sets the flag and marks the dialog, but the window stays until the
// program ends it.
TEST(UProgressDialog, abortAndEscapeSetOnlyAGivenFlagAndTheWindowCannotBeClosedByTheUser) {
    ScopedDefaultScheme scheme;
    struct Case {
        const char* name;
        bool withFlag;
        // A plain function pointer, so the lambdas in the table may not capture anything; all they
        // need comes in through the dialog.
        void (*user)(UProgressDialog&);
        bool flagSet;
        bool cancelled;
    };
    const auto escape = [](UProgressDialog& d) { d.onKeyDown(UKeyCode(0, UKeyCode::kEscape, 0)); };
    // Edits the Abort value through the controller and not through the button, which lets the same
    // action run on a dialog without a flag, where no button exists.
    const auto abort = [](UProgressDialog& d) {
        d.getProgressController()->findValueByTag(206)->valueEdited();
    };
    // The last two cases differ on purpose. Without a flag Escape does nothing at all, but an edit
    // of the Abort value still marks the dialog as cancelled. So isCancelled is more than a
    // reading of the caller's flag.
    const Case cases[] = {
        {"Escape", true, escape, true, true},
        {"the Abort button", true, abort, true, true},
        {"Return on the default Abort button", true,
         [](UProgressDialog& d) { d.onKeyDown(UKeyCode(0, UKeyCode::kReturn, 0)); }, true, true},
        {"a letter", true, [](UProgressDialog& d) { d.onKeyDown(UKeyCode(u'a', 0, 0)); }, false, false},
        {"Escape without a flag", false, escape, false, false},
        {"the Abort value without a flag", false, abort, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The dialog writes through this address, so the flag is declared first and the dialog is
        // released before the flag goes out of scope.
        std::atomic<bool> cancel{false};
        auto* dialog = new UProgressDialog(u"Exporting", c.withFlag ? &cancel : nullptr, 0);
        c.user(*dialog);
        EXPECT_EQ(cancel.load(), c.flagSet);
        EXPECT_EQ(dialog->isCancelled(), c.cancelled);
        // These keys come after the checks above, because this Escape would set the flag itself
        // and hide a failure in the letter case.
        EXPECT_TRUE(dialog->onKeyDown(UKeyCode(0, UKeyCode::kEscape, 0))) << "every key is taken";
        EXPECT_TRUE(dialog->onKeyDown(UKeyCode(u'x', 0, 0)));
        EXPECT_FALSE(dialog->canClose());
        EXPECT_FALSE(dialog->requestClose()) << "the close button never closes it";
        EXPECT_FALSE(dialog->hasEnded());
        dialog->release();
    }
}

// A template named after the dialog's class replaces the built-in layout. Its elements are tied to
// the dialog by their names, so "progress" becomes the bar and "abort" the cancel control.
TEST(UProgressDialog, theSkinsTemplateGivesTheBarAndAnAbortControlThatWaitsForACancelFlag) {
    ScopedDefaultScheme scheme;
    // The skin loader in place is put back afterwards.
    UIWizard* previous = UIWizard::current();
    // The reference keeps the old loader alive while another one is installed. There may be none,
    // hence the check.
    if (previous) previous->addRef();
    auto* wizard = new UIWizard;
    const char skin[] = R"(<skin><templates><template name="UProgressDialog" size="0,0,300,100">
        <text name="info" size="10,10,280,16"/>
        <progressbar name="progress" size="10,30,280,20"/>
        <button name="abort" title="Abort" size="200,60,80,24"/>
      </template></templates></skin>)";
    // The length leaves out the terminating zero that sizeof counts.
    ASSERT_TRUE(wizard->loadSkinText(skin, int32(sizeof skin - 1)));
    UIWizard::setInstance(wizard);
    {
        // The inner block ends the dialog's life before the previous skin loader is put back.
        UProgressDialog dialog(u"Scanning", nullptr, UProgressDialog::kShowTimeLeft);
        ASSERT_NE(dialog.getProgressBar(), nullptr) << "the element named \"progress\" is the bar";
        EXPECT_EQ(dialog.getProgressBar()->getValue(), dialog.getProgressValue());
        EXPECT_EQ(dialog.getProgressBar()->getStyle(), uint32(UProgressDialog::kShowTimeLeft))
            << "the bar gets the dialog's flags";
        ASSERT_NE(dialog.getAbortControl(), nullptr);
        // The built-in layout has no Abort control at all until a flag arrives. A template's
        // control exists from the start, so it is hidden and then shown instead.
        EXPECT_FALSE(dialog.getAbortControl()->isVisible()) << "hidden without a cancel flag";
        std::atomic<bool> flag{false};
        dialog.setCancelFlag(&flag);
        EXPECT_TRUE(dialog.getAbortControl()->isVisible());
        dialog.getProgressController()->findValueByTag(206)->valueEdited();
        EXPECT_TRUE(flag.load()) << "the template's Abort sets the flag";
        // The template's own text element is not counted as a UTextView here, so one found would
        // come from the built-in layout.
        CmArray lines;
        EXPECT_EQ(dialog.collectSubViewsOfClass("UTextView", lines, true), 0) << "no built-in lines";
    }
    UIWizard::setInstance(previous);
}

using ProgressDialogLook = DialogTest;

// The skin's look with a skinstyle bit shows the scheme's "windowTransparency" colour as
// see-through once the dialog opens; a look without one, or a scheme without that colour, leaves
// the window opaque.
TEST_F(ProgressDialogLook, aSkinnedLookTakesTheSchemesTransparencyColour) {
    // The colour is applied when both conditions hold, the skinstyle bit in the look and the
    // colour in the scheme; the other two cases each lack one.
    struct Case {
        const char* name;
        const char* style; // the template's "style" attribute
        bool schemeKnows;
        bool applied;
    };
    const Case cases[] = {
        {"skinned", R"( style="skinstyle")", true, true},
        {"skinned, scheme without the colour", R"( style="skinstyle")", false, false},
        {"plain", "", true, false},
    };
    // Saved once ahead of the loop, since from the first round on the current loader is one of the
    // test's own.
    UIWizard* previous = UIWizard::current();
    if (previous) previous->addRef();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScopedDefaultScheme scheme;
        // The colour has to be in the scheme before the dialog opens, because opening is when the
        // window takes it.
        if (c.schemeKnows) scheme.get().setNamedColor(UScheme::kWindowTransparencyColor, UColor(0xFF00FF00u));
        auto* wizard = new UIWizard;
        const std::string skin = std::string(R"(<skin><templates><template name="UProgressDialog")") +
                                 c.style +
                                 R"( size="0,0,300,100"><progressbar name="progress" size="10,30,280,20"/>)" +
                                 "</template></templates></skin>";
        ASSERT_TRUE(wizard->loadSkinText(skin.data(), int32(skin.size())));
        UIWizard::setInstance(wizard);
        auto* dialog = new UProgressDialog(u"Scanning", nullptr, 0);
        ASSERT_TRUE(dialog->open());
        // The fake platform window records the calls made on it, so the test can read what the
        // dialog asked of the platform.
        FakePlatformWindow* fake = user.fakeOf(dialog);
        ASSERT_NE(fake, nullptr);
        // The count is exact: one call when it applies, and no call at all otherwise, not even one
        // that sets some neutral colour.
        EXPECT_EQ(fake->callsStartingWith("setTransparencyColor").size(), c.applied ? 1u : 0u);
        if (c.applied) {
            EXPECT_EQ(fake->transparencyARGB, 0xFF00FF00u);
        }
        dialog->closeNow();
    }
    // Put back after the last round; within the loop each new loader simply takes the place of the
    // one before.
    UIWizard::setInstance(previous);
}

// The progress look's own background fills the whole window, its margins around the view too.
TEST_F(ProgressDialogLook, theLooksOwnBackgroundFillsTheWindow) {
    UIWizard* previous = UIWizard::current();
    if (previous) previous->addRef();
    ScopedDefaultScheme scheme;
    auto* wizard = new UIWizard;
    // The background is an attribute of the template itself, not of an element in it, so it
    // belongs to the window as a whole.
    const std::string skin = R"(<skin><templates><template name="UProgressDialog" background="#336699")"
                             R"( size="0,0,300,100"><progressbar name="progress" size="10,30,280,20"/>)"
                             "</template></templates></skin>";
    ASSERT_TRUE(wizard->loadSkinText(skin.data(), int32(skin.size())));
    UIWizard::setInstance(wizard);
    auto* dialog = new UProgressDialog(u"Scanning", nullptr, 0);
    ASSERT_TRUE(dialog->open());
    // The brush is asked of the dialog, which is the window, and not of the view inside it; that
    // is what brings the margins in.
    const UBrush* brush = dialog->getBackgroundBrush(nullptr);
    ASSERT_NE(brush, nullptr);
    // The six-digit colour names no alpha and is read as opaque: #336699 becomes 0xFF336699.
    EXPECT_EQ(brush->getColor().getARGB(), 0xFF336699u);
    dialog->closeNow();
    UIWizard::setInstance(previous);
}

} // namespace
