// The progress dialogs of a long operation that runs on the UI thread, on a real X server, with
// the "valuedialogs" fixture skin's "Progress" template as the main window behind them: the
// dialog shows its status, bar and estimated time remaining; Abort and Escape set the operation's
// flag and the operation ends at its next poll; while the dialog is open a click on the main
// window does nothing and the window's close request never closes the dialog; a busy bar
// animates. Pictures of the plain and the multi-step dialog are kept as progress-plain.png and
// progress-multistep.png in <build>/test-artefacts/ui.
#include "tests/win/x11/skinwindow.h"

#include "tests/support/windowpicture.h"
#include "tests/win/x11/typedwindow.h"

#include "sequencer/ui/dialogs/ucustomprogressbar.h"
#include "sequencer/ui/dialogs/umultistepprogressdialog.h"
#include "sequencer/ui/dialogs/uprogressdialog.h"
#include "sequencer/ui/dialogs/uprogressdialognotifier.h"
#include "sequencer/ui/values/uvalue.h"
#include "sequencer/ui/views/ucontrol.h"
#include "sequencer/ui/window/controller/ucontroller.h"
#include "sequencer/ui/window/desktop/udesktop.h"

#include <X11/Xlib.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>

namespace {

class ProgressOnScreen : public seamtest::SkinWindowTest {
protected:
    const char* skinFolder() const override { return "ui/skins/valuedialogs"; }
    const char8* templateName() const override { return "Progress"; }
    void publishValues(seamtest::SkinWindowController& values) override {
        mainClick = values.publish("mainButton", new UValue);
        values.record(mainClick, 1);
    }

    // A screen point of a view of another window (its own client coordinates).
    static plat::Point onScreen(UView* view, int32 x, int32 y) {
        UPoint point(x, y);
        view->clientToScreen(point);
        return {static_cast<int32>(point.x), static_cast<int32>(point.y)};
    }
    // What the window manager sends for the window's close button.
    void requestClose(UWindow* window) {
        XEvent ev{};
        ev.xclient.type = ClientMessage;
        ev.xclient.window = seamtest::handleOf(window);
        ev.xclient.message_type = XInternAtom(tester, "WM_PROTOCOLS", False);
        ev.xclient.format = 32;
        ev.xclient.data.l[0] = static_cast<long>(XInternAtom(tester, "WM_DELETE_WINDOW", False));
        ev.xclient.data.l[1] = CurrentTime;
        XSendEvent(tester, seamtest::handleOf(window), False, NoEventMask, &ev);
        XSync(tester, False);
    }
    // Gives the dialog the keyboard focus of the X server, as a click into it would under a
    // window manager.
    bool focus(UWindow* window) {
        const plat::HWnd handle = seamtest::handleOf(window);
        if (!handle) return false;
        XSetInputFocus(tester, handle, RevertToParent, CurrentTime);
        XSync(tester, False);
        return pump([handle] { return plat::getFocus() == handle; }, 2000);
    }
    void picture(UWindow* window, const char* name) {
        window->invalidate();
        settle(200);
        std::string error;
        if (saveWindowPicture(seamtest::handleOf(window), SEQ_UI_ARTEFACTS_DIR, name, &error).empty())
            ADD_FAILURE() << "no picture " << name << ": " << error;
    }
    std::vector<uint32> pixelsOf(UView* view) {
        std::vector<uint32> pixels;
        const plat::Rect frame = screenRect(view);
        for (int32 y = frame.top; y < frame.bottom; y += 2)
            for (int32 x = frame.left; x < frame.right; x += 2) pixels.push_back(pixelAt({x, y}));
        return pixels;
    }

    UValue* mainClick = nullptr;
};

// One unit of the operation's work: some milliseconds of computing, then the step is reported.
void work(UProgressNotifier& progress, int32 step) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    progress.setValue(step);
}

TEST_F(ProgressOnScreen, theDialogShowsItsProgressAndAbortOrEscapeEndTheOperationAtItsNextPoll) {
    struct Case {
        const char* name;
        bool escape; // else a click on Abort
    };
    const Case cases[] = {{"Abort", false}, {"Escape", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* progress =
            new UProgressDialogNotifier(u"Exporting", u"Take 1.wav", UProgressDialog::kShowTimeLeft);
        std::atomic<bool> cancel{false};
        progress->setCancelFlag(&cancel);
        progress->setRange(0, 1000);
        progress->begin();
        UProgressDialog* dialog = progress->getDialog();
        ASSERT_NE(dialog, nullptr);
        dialog->addRef();
        ASSERT_TRUE(pump([&] { return dialog->isShowing(); }));
        // The operation runs for more than half a second before the user looks.
        const uint32 started = UController::getTickCount();
        int32 step = 0;
        while (UController::getTickCount() - started < 700) work(*progress, ++step);
        EXPECT_EQ(std::string(String(dialog->getText()).text8()), "Take 1.wav");
        const std::string time(String(dialog->getTimeText()).text8());
        EXPECT_EQ(time.rfind("Estimated Time Remaining: ", 0), 0u) << time;
        ASSERT_NE(dialog->getProgressBar(), nullptr);
        EXPECT_GT(dialog->getProgressBar()->getValue()->getValue(), 0);
        if (!c.escape) picture(dialog, "progress-plain");

        if (c.escape)
            ASSERT_TRUE(focus(dialog) && pressKey("Escape"));
        else
            ASSERT_TRUE(clickAt(centreOf(dialog->getAbortControl())));
        EXPECT_TRUE(cancel.load());
        EXPECT_TRUE(dialog->isWindowOpen()) << "only the operation closes the dialog";
        // The operation's next poll ends it.
        int32 after = 0;
        while (!progress->isCancelled() && after < 100) work(*progress, ++step), ++after;
        EXPECT_EQ(after, 0) << "the flag was set before the next poll";
        progress->end();
        EXPECT_FALSE(dialog->isWindowOpen());
        dialog->release();
        progress->release();
        settle(100);
    }
}

TEST_F(ProgressOnScreen, theMainWindowTakesNoClickAndTheCloseRequestNeverClosesTheDialog) {
    auto* progress = new UProgressDialogNotifier(u"Importing", u"Take 2.wav", UProgressDialog::kShowTimeLeft);
    std::atomic<bool> cancel{false};
    progress->setCancelFlag(&cancel);
    progress->setRange(0, 100);
    progress->begin();
    UProgressDialog* dialog = progress->getDialog();
    dialog->addRef();
    ASSERT_TRUE(pump([&] { return dialog->isShowing(); }));
    EXPECT_TRUE(UDesktop::instance()->isModal()) << "a modal section: no key command runs meanwhile";
    controller().clearJournal();
    const plat::Point main = centreOf("mainButton");
    ASSERT_TRUE(clickAt(main));
    for (int32 step = 1; step <= 20; ++step) work(*progress, step);
    EXPECT_TRUE(controller().journal().empty())
        << "the main window's button took no click while the dialog was open";

    requestClose(dialog);
    for (int32 step = 21; step <= 40; ++step) work(*progress, step);
    settle(200);
    EXPECT_TRUE(dialog->isWindowOpen()) << "the close request does nothing";
    EXPECT_FALSE(cancel.load()) << "nor does it cancel";
    progress->end();
    EXPECT_FALSE(UDesktop::instance()->isModal()) << "the section ends with the dialog";
    dialog->release();
    progress->release();

    settle(200);
    ASSERT_TRUE(clickAt({main.x + 1, main.y + 1}));
    EXPECT_GT(int32(controller().journal().size()), 0)
        << "after the operation the main window takes clicks again";
}

TEST_F(ProgressOnScreen, aBusyBarAnimatesAndTheMultiStepDialogShowsItsSteps) {
    // The drawn busy bar of the main window, on the shared animation timer.
    UView* busy = view("busyBar");
    ASSERT_NE(busy, nullptr);
    ASSERT_TRUE(busy->isTypeOf("UProgressBar") || busy->isTypeOf("UPlatformProgressBar") ||
                busy->isTypeOf("UCustomProgressBar"));
    const std::vector<uint32> first = pixelsOf(busy);
    settle(400);
    const std::vector<uint32> second = pixelsOf(busy);
    EXPECT_NE(first, second) << "the busy bar moved between the two pictures";

    // A dialog whose operation cannot tell its length.
    auto* progress = new UProgressDialogNotifier(u"Scanning", u"Looking for files", 0);
    progress->begin();
    progress->setBusy(true);
    UProgressDialog* dialog = progress->getDialog();
    ASSERT_TRUE(pump([&] { return dialog->isShowing(); }));
    ASSERT_NE(dialog->getProgressBar(), nullptr);
    settle(100);
    const std::vector<uint32> before = pixelsOf(dialog->getProgressBar());
    settle(400);
    const std::vector<uint32> later = pixelsOf(dialog->getProgressBar());
    EXPECT_NE(before, later) << "the dialog's busy bar moved";
    progress->end();
    progress->release();

    std::atomic<bool> cancel{false};
    auto* steps =
        new UMultiStepProgressDialog(u"Converting files...", &cancel, UProgressDialog::kShowTimeLeft);
    steps->addRef();
    ASSERT_TRUE(steps->open());
    steps->setStepMax(4);
    steps->setStep(1);
    steps->setStepText(u"2 of 4");
    steps->setMax(100);
    steps->setProgress(40);
    steps->setText(u"take 2.wav");
    ASSERT_TRUE(pump([&] { return steps->isShowing(); }));
    picture(steps, "progress-multistep");
    steps->closeNow();
    steps->release();
}

} // namespace
