// The controller's main loop, quitting, breathing during long work, its messages and its service
// interface, against a scripted platform and the test clock.
#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/strings/stringobject.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/foundation/messages/fmessenger.h"
#include "sequencer/ui/dialogs/uprogressdialog.h"
#include "sequencer/ui/ualertcontroller.h"
#include "sequencer/ui/umenubar.h"
#include "sequencer/ui/window/controller/iidlehandler.h"
#include "sequencer/ui/window/controller/iuicontroller.h"
#include "sequencer/ui/window/controller/ucontroller.h"
#include "sequencer/ui/window/desktop/udesktop.h"
#include "sequencer/ui/window/windows/uwindow.h"
#include "sequencer/win/uapplication.h"
#include "sequencer/win/window/iplatformwindow.h"
#include "tests/support/ui/fakeeventhandler.h"
#include "tests/support/ui/ucontrollertestclock.h"
#include "tests/support/ui/uwindowfixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

// Drives real UController objects through a scripted platform and compares the calls they make
// with an expected order. The platform, the released objects and the careful application all write
// into this one list, so a single comparison shows how their steps interleave. Callbacks on the
// platform stand in for what would happen while the loop runs or an event is dispatched, and the
// test clock moves time by hand. The list outlives each test and a controller writes to it as soon
// as it is constructed, so tests clear it just before the step they measure.
std::vector<std::string> controllerLoopJournal;

// Records the loop calls the controller makes and runs a step where the real loop would
// dispatch.
class ControllerLoopScriptedPlatform : public FakeEventHandler {
public:
    bool initialize(int32 mode) override {
        controllerLoopJournal.push_back("initialize " + std::to_string(mode));
        return initializeAnswer;
    }
    void terminate(bool keepPlacement) override {
        controllerLoopJournal.push_back(std::string("terminate ") + (keepPlacement ? "keep" : "save"));
    }
    void start(UApplication*) override { controllerLoopJournal.push_back("start"); }
    void runLoop() override {
        controllerLoopJournal.push_back("runLoop");
        // An empty std::function throws when called, hence the check. Without a step the loop
        // returns at once, and run goes straight on to its end.
        if (onRunLoop) onRunLoop();
    }
    void stopLoop() override { controllerLoopJournal.push_back("stopLoop"); }
    void waitAndDispatch() override {
        controllerLoopJournal.push_back("dispatch");
        if (onDispatch) onDispatch();
    }
    void flush() override {
        controllerLoopJournal.push_back("flush");
        // The base call has to stay: onFlush is inherited, and the idle listener test relies on it
        // running from here.
        FakeEventHandler::flush();
    }
    bool isInputPending() override { return inputPending; }

    // Read while a controller is being constructed, so a test has to set it beforehand. False
    // makes that controller quit from birth.
    bool initializeAnswer = true;
    bool inputPending = false;
    std::function<void()> onRunLoop;
    std::function<void()> onDispatch;
};

// Makes the moment of destruction visible: the destructor writes to the journal, so an expected
// list can place the last release among the loop calls.
class ControllerLoopReleased : public CmObject {
public:
    explicit ControllerLoopReleased(std::string name) : name(std::move(name)) {}
    ~ControllerLoopReleased() override { controllerLoopJournal.push_back("released " + name); }
    std::string name;
};

class ControllerLoop : public ::testing::Test {
protected:
    void SetUp() override { controllerLoopJournal.clear(); }

    // Tests construct their controllers in the body, so the platform exists before them and
    // outlives them. It can therefore receive both the initialize call of the constructor and the
    // terminate call of the destructor.
    ControllerLoopScriptedPlatform platform;
    ScopedTestClock clock;
};

} // namespace

TEST_F(ControllerLoop, aRefusedFrameMakesTheControllerQuitBeforeItRuns) {
    struct Case {
        bool frameMade;
        std::vector<std::string> calls;
    };
    const Case cases[] = {
        {true, {"initialize 1", "start", "runLoop", "terminate save"}},
        // Born quitting: neither the platform's start nor its loop runs, and the frame's
        // placement is kept as it was.
        {false, {"initialize 1", "terminate keep"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frameMade);
        controllerLoopJournal.clear();
        platform.initializeAnswer = c.frameMade;
        {
            // The inner block is needed because terminate comes from the destructor: the journal
            // is complete only after the closing brace. The argument 1 reaches the platform as the
            // mode in "initialize 1".
            UController controller(1);
            EXPECT_EQ(controller.isQuitting(), !c.frameMade);
            auto* bar = new UMenuBar;
            controller.setMenuBar(bar);
            controller.run(nullptr);
            EXPECT_FALSE(bar->isAttached()) << "detached at the end of run, or never attached";
        }
        EXPECT_EQ(controllerLoopJournal, c.calls);
    }
}

TEST_F(ControllerLoop, runAttachesTheMenuBarForTheLoopAndReleasesWhatWaitsAtItsEnd) {
    UController controller;
    auto* bar = new UMenuBar;
    EXPECT_TRUE(controller.setMenuBar(bar));
    EXPECT_FALSE(bar->isAttached()) << "a first bar waits for run";
    // Runs inside run(), the only stretch in which the first bar is attached. The object handed to
    // releaseLater here has no idle step to free it, so its release has to come from the end of
    // run.
    platform.onRunLoop = [&] {
        controllerLoopJournal.push_back(bar->isAttached() ? "attached" : "not attached");
        controller.releaseLater(new ControllerLoopReleased("left"));
    };
    controller.run(nullptr);
    // "released left" is last, so the waiting object is destroyed before run returns. No terminate
    // entry appears, because the controller is still alive.
    EXPECT_EQ(controllerLoopJournal,
              (std::vector<std::string>{"initialize 1", "start", "runLoop", "attached", "released left"}));
    EXPECT_FALSE(bar->isAttached());
}

TEST_F(ControllerLoop, aBarSetWhileAnotherIsThereIsAttachedAtOnce) {
    UController controller;
    auto* first = new UMenuBar;
    auto* second = new UMenuBar;
    controller.setMenuBar(first);
    controller.setMenuBar(second);
    EXPECT_FALSE(first->isAttached());
    EXPECT_TRUE(second->isAttached());
    EXPECT_EQ(controller.getMenuBar(), second);
    // The test drops the replaced bar itself. It does not release the second one, which stays the
    // controller's menu bar.
    first->release();
}

TEST_F(ControllerLoop, quitStopsTheLoopOnceAndIsOneWay) {
    UController controller;
    // Removes the "initialize 1" entry that the constructor wrote, so that only the effects of
    // quit are left to compare.
    controllerLoopJournal.clear();
    EXPECT_TRUE(controller.quit());
    EXPECT_TRUE(controller.isQuitting());
    EXPECT_TRUE(controller.quit()) << "a second quit asks nobody";
    EXPECT_EQ(controllerLoopJournal, std::vector<std::string>{"stopLoop"});
    controllerLoopJournal.clear();
    // The flag set by quit is checked before anything else reaches the platform: neither start nor
    // runLoop is recorded.
    controller.run(nullptr);
    EXPECT_TRUE(controllerLoopJournal.empty()) << "a quitting controller does not run";
}

TEST_F(ControllerLoop, messagesToTheControllerAreHandledByName) {
    FMessenger::connectToIdle();
    UController controller;
    UAlertController::setAnswer(1);
    struct Case {
        const char8* id;
        int32 answer;
        bool quits;
    };
    // All cases share one controller, and quitting cannot be undone, so "Quit" has to stay last; a
    // case after it would find the controller quitting already.
    const Case cases[] = {
        {"Notification", 1, false},
        {"notification", 0, false}, // names are compared case-sensitively
        {"Refresh", 0, false},
        {"Quit", 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        FMessage message(c.id);
        // Each case carries the text, but only "Notification" shows it. That the last alert text
        // is still "Saved" after the loop also means that the later messages put up no other text.
        message.setString("Text", u"Saved");
        EXPECT_EQ(controller.handleMessage(&message), c.answer);
        EXPECT_EQ(controller.isQuitting(), c.quits);
    }
    EXPECT_EQ(UAlertController::getLastText(), String(u"Saved"));

    // Other senders hand the text over as a string object.
    FMessage withObject("Notification");
    auto* text = new StringObject(u"From a component");
    withObject.setUnknown("Text", static_cast<IString*>(text));
    // Drops the test's own reference before the message is handled, so the message must keep the
    // string object alive by itself until the controller reads it.
    text->release();
    EXPECT_EQ(controller.handleMessage(&withObject), 1);
    EXPECT_EQ(UAlertController::getLastText(), String(u"From a component"));
    // A missing text is no error: the message still counts as handled, and the alert gets an empty
    // string instead of the text shown before.
    FMessage withoutText("Notification");
    EXPECT_EQ(controller.handleMessage(&withoutText), 1);
    EXPECT_EQ(UAlertController::getLastText(), String(u""));
}

TEST_F(ControllerLoop, postedQuitAndNotificationArriveWithTheIdleStep) {
    // Posted messages travel through the messenger and are delivered by the idle step, so the two
    // have to be connected before anything is posted.
    FMessenger::connectToIdle();
    UController controller;
    UAlertController::setAnswer(1);
    controller.postNotification(u"Export finished");
    controller.postQuit();
    EXPECT_FALSE(controller.isQuitting()) << "posted, not yet delivered";
    // One idle step delivers both messages. The notification was posted first, and its alert is
    // shown although the quit waits behind it.
    controller.idle();
    EXPECT_TRUE(controller.isQuitting());
    EXPECT_EQ(UAlertController::getLastText(), String(u"Export finished"));
}

TEST_F(ControllerLoop, aQuitStillQueuedWhenTheControllerGoesIsDropped) {
    FMessenger::connectToIdle();
    FMessenger* messenger = FMessenger::instance();
    ASSERT_NE(messenger, nullptr);
    FUnknown* gone = nullptr;
    {
        UController controller;
        controller.postQuit();
        gone = static_cast<CmObject*>(&controller);
        // Proves that the queue knows the controller under this very address. Without it, the
        // check after the block could pass merely because the pointer never matched.
        ASSERT_TRUE(messenger->isMessagePending(gone, "Quit"));
    }
    // By now the pointer is only a key to look up in the queue; the object behind it has been
    // destroyed.
    EXPECT_FALSE(messenger->isMessagePending(gone, "Quit"))
        << "the queued entry would release a controller that is gone";
}

TEST_F(ControllerLoop, checkEventsBreathesAtMostEvery50msAndDispatchesAtLeastEvery250ms) {
    UController controller;
    struct Step {
        uint32 advance;
        bool inputPending;
        const char* expected; // "" nothing, "dispatch" a real event, "flush" deferred work only
    };
    // The steps build on each other, since clock and controller keep their state. The fifth comes
    // only 30 ms after a check, yet pending input is dispatched without waiting for the 50 ms. The
    // five after it add up to 50 + 50 + 50 + 50 + 51 = 251 ms since that dispatch and still only
    // flush.
    const Step steps[] = {
        {100000, false, "flush"}, // long after any check, but nothing queued: no wait for one
        {10, false, ""},          // again within 50 ms: nothing
        {39, false, ""},          // 49 ms after the check
        {1, false, "flush"},      // 50 ms: deferred changes and the platform's flush
        {30, true, "dispatch"},   // pending input is dispatched at once
        {50, false, "flush"},     {50, false, "flush"}, {50, false, "flush"},
        {50, false, "flush"},     {51, false, "flush"}, // more than 250 ms after the last real event, nothing
                                                        // queued
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(testing::Message() << "after " << s.advance << " ms");
        TestClock::advance(s.advance);
        platform.inputPending = s.inputPending;
        controllerLoopJournal.clear();
        // Zero means that the call did nothing; otherwise the answer is the tick at which it
        // checked, which the branches below tell apart.
        const int32 answer = controller.checkEvents();
        const std::string expected = s.expected;
        if (expected.empty()) {
            EXPECT_EQ(answer, 0);
            EXPECT_TRUE(controllerLoopJournal.empty());
        } else {
            EXPECT_EQ(answer, static_cast<int32>(TestClock::now)) << "answers the tick it stored";
            EXPECT_EQ(controllerLoopJournal, std::vector<std::string>{expected});
        }
    }
}

TEST_F(ControllerLoop, checkEventsBreathesAfterAPauseLongerThanHalfTheTickRange) {
    // The tick count wraps: a difference read as signed would turn such a pause into a negative
    // one and never let the UI breathe again until input arrives. With nothing queued the check
    // flushes (a dispatch would wait for an event).
    UController controller;
    // Pending input forces a dispatch, so the pauses below are measured from a known real event.
    platform.inputPending = true;
    TestClock::advance(100000);
    controller.checkEvents(); // a real event: the forced check starts here
    platform.inputPending = false;
    // Read as signed 32-bit numbers, 0x80000000 is the most negative value and 0xFFFFFF00 is -256,
    // both below 50. Read as unsigned they are far above it, so each pause has to lead to a flush.
    for (uint32 pause : {0x80000000u, 0xFFFFFF00u}) {
        SCOPED_TRACE(testing::Message() << "pause " << pause << " ms");
        TestClock::advance(pause);
        controllerLoopJournal.clear();
        controller.checkEvents();
        EXPECT_EQ(controllerLoopJournal, std::vector<std::string>{"flush"});
    }
}

TEST_F(ControllerLoop, checkEventsKeepsTheIdleListenersOutOfTheStepItCauses) {
    UController controller;
    // Counts how often the idle step calls it. It lives on the stack, which is why the test
    // removes it from the controller before returning; otherwise the controller would keep a
    // pointer to a dead object.
    class Listener : public CmObject {
    public:
        int32 handleMessage(FMessage*) override {
            ++told;
            return 1;
        }
        int told = 0;
    } listener;
    controller.addIdleListener(&listener);
    // Enters the idle step from inside checkEvents, the way a timer of the frame would during a
    // long operation.
    platform.onFlush = [&] { controller.idle(true); };
    TestClock::advance(100000);
    controller.checkEvents(); // a real event
    // 60 ms is past the 50 ms interval, so the next check flushes instead of returning at once.
    TestClock::advance(60);
    controller.checkEvents(); // the flush runs the idle step
    EXPECT_EQ(listener.told, 0) << "the step a long operation causes only delivers";
    EXPECT_FALSE(controller.isInIdle()) << "the guard is restored";
    // The same controller called directly does tell the listener, so the zero above comes from the
    // nesting and not from a listener that was never registered.
    controller.idle();
    EXPECT_EQ(listener.told, 1);
    controller.removeIdleListener(&listener);
}

TEST_F(ControllerLoop, pumpingOperationsDispatchOnlyWhatIsPending) {
    UController controller;
    int pendingEvents = 0;
    // Each dispatch uses up one event, and input stays pending while any are left. With three
    // pending, the count goes 2, 1, 0 and the flag drops on the third dispatch. With none, it goes
    // to -1 and the flag stays false.
    platform.onDispatch = [&] { platform.inputPending = --pendingEvents > 0; };
    struct Case {
        int pending;
        std::function<bool()> pump;
        int dispatched;
        bool answer;
    };
    // The first case has nothing to process and still answers true. With two pending,
    // processPendingEvent takes just one, while flushPendingEvents drains all three.
    // dispatchNextEvent does not look at the pending flag: it dispatches once even with nothing
    // queued.
    const Case cases[] = {
        {0, [&] { return controller.processPendingEvent(); }, 0, true},
        {2, [&] { return controller.processPendingEvent(); }, 1, true},
        {3,
         [&] {
             controller.flushPendingEvents();
             return true;
         },
         3, true},
        {0, [&] { return controller.dispatchNextEvent(); }, 1, true},
    };
    for (const Case& c : cases) {
        pendingEvents = c.pending;
        platform.inputPending = c.pending > 0;
        controllerLoopJournal.clear();
        EXPECT_EQ(c.pump(), c.answer);
        EXPECT_EQ(std::count(controllerLoopJournal.begin(), controllerLoopJournal.end(), "dispatch"),
                  c.dispatched);
    }
    UController::setFlushDisabled(true);
    pendingEvents = 2;
    platform.inputPending = true;
    controllerLoopJournal.clear();
    controller.flushPendingEvents();
    EXPECT_TRUE(controllerLoopJournal.empty()) << "a disabled flush does nothing";
    // The switch is static and so shared by all controllers. Left on, it would turn
    // flushPendingEvents into a no-op for later tests in the same process.
    UController::setFlushDisabled(false);
}

TEST_F(ControllerLoop, thePopupLoopRunsUntilItsWindowCloses) {
    UController controller;
    // Reports success without creating a platform window, so the popup can open although this test
    // sets up no window factory.
    class Popup : public UWindow {
    public:
        int32 getWindowType() const override { return 3; }
        bool createPlatformWindow() override { return true; }
    };
    auto* popup = new Popup;
    ASSERT_TRUE(popup->open());
    int events = 0;
    // The loop has no other way to end here: the third dispatched event closes the popup, and the
    // loop must notice that before it dispatches a fourth.
    platform.onDispatch = [&] {
        if (++events == 3) popup->close();
    };
    EXPECT_EQ(popup->getRefCount(), 1);
    // The loop holds a reference of its own while it runs, so closing the popup from within an
    // event cannot destroy it under the loop. The count goes from 1 to 2 and back to 1, and the
    // test drops the last one.
    EXPECT_EQ(controller.runPopupLoop(popup), 1u) << "answers the release of the loop's reference";
    EXPECT_EQ(events, 3);
    popup->release();
}

TEST_F(ControllerLoop, componentsReachTheServiceByEitherClassIdUntilTheControllerGoes) {
    const TUID ids[] = {IUIController::iid, IUIController::iid2};
    ClassFactory* factory = ClassFactory::instance();
    ASSERT_NE(factory, nullptr);
    {
        UController controller;
        for (const TUID& id : ids) {
            // The factory creates nothing new: it answers the running controller's service with
            // one more reference, which the caller has to release.
            FUnknown* made = factory->createInstance(id);
            ASSERT_NE(made, nullptr);
            EXPECT_EQ(made, static_cast<FUnknown*>(controller.getService()));
            // Taken while the factory's reference is still held, so releasing the service must
            // lower the controller's own count by exactly one.
            const int32 before = controller.getRefCount();
            made->release();
            EXPECT_EQ(controller.getRefCount(), before - 1) << "the service counts on the controller";

            IUIController* asked = nullptr;
            ASSERT_EQ(controller.queryInterface(id, reinterpret_cast<void**>(&asked)), kResultOk);
            EXPECT_EQ(asked, controller.getService());
            asked->release();
        }
    }
    // Both class ids are tried again after the controller's destructor has run. The factory must
    // then answer null and not a pointer to the service that went with it.
    for (const TUID& id : ids) EXPECT_EQ(factory->createInstance(id), nullptr) << "no controller, no service";
}

TEST_F(ControllerLoop, theServiceAnswersForTheControllerAndItsDesktop) {
    UController controller;
    IUIController* service = controller.getService();
    controller.setModifiers(UController::kShift | UController::kMeta);
    EXPECT_EQ(service->getModifiers(), UController::kShift | UController::kMeta);
    EXPECT_EQ(service->getTickCount(), TestClock::now);
    service->sleep(7);
    // The sleep is recorded by the test clock instead of being waited for, and exactly one entry
    // of 7 shows that the service passes the time on unchanged.
    EXPECT_EQ(TestClock::sleeps, std::vector<int32>{7});
    EXPECT_FALSE(service->isQuitting());
    EXPECT_TRUE(service->isApplicationActive());

    UDesktop* desktop = UDesktop::instance();
    ASSERT_NE(desktop, nullptr);
    EXPECT_FALSE(service->isModal());
    // The service answers from the desktop's state. The desktop is reached through a static
    // instance, so the section is ended again here and does not leak into whatever runs next.
    desktop->beginModalSection();
    EXPECT_TRUE(service->isModal());
    desktop->endModalSection();
    EXPECT_FALSE(service->isModal());

    // A stack object behind a counted interface: the constant counts mean that no release can lead
    // to its deletion. It must be removed before it goes out of scope, which the last removal
    // does.
    struct Handler : IIdleHandler {
        tresult queryInterface(const TUID&, void** obj) override {
            *obj = nullptr;
            return kNoInterface;
        }
        uint32 addRef() override { return 1; }
        uint32 release() override { return 1; }
        void onIdle() override {}
    } handler;
    EXPECT_EQ(service->removeIdleHandler(&handler), kInvalidArgument) << "never added";
    EXPECT_EQ(service->addIdleHandler(&handler), kResultOk);
    EXPECT_EQ(service->removeIdleHandler(&handler), kResultOk);
    EXPECT_EQ(service->endProgress(), kResultFailed) << "no progress dialog is open";
}

namespace {

// Holds the controller as a member, declared after the platform and the clock because its
// constructor already calls the platform. Unlike the other fixture it does not clear the journal,
// so a test that reads the journal has to do so itself.
class ControllerProgress : public ::testing::Test {
protected:
    ControllerLoopScriptedPlatform platform;
    ScopedTestClock clock;
    UController controller;
    FakePlatformWindowFactory factory;
};

} // namespace

TEST_F(ControllerProgress, oneBlockingProgressDialogAtATime) {
    IUIController* service = controller.getService();
    UDesktop* desktop = UDesktop::instance();
    // A null text is accepted and replaced by the default caption checked below.
    EXPECT_EQ(service->beginProgress(nullptr), kResultOk);
    UWindow* dialog = controller.getProgressWindow();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isTypeOf("UProgressDialog", true));
    EXPECT_EQ(static_cast<UProgressDialog*>(dialog)->getText(), String(u"Application Disabled"));
    EXPECT_FALSE(static_cast<UProgressDialog*>(dialog)->hasCancelButton());
    EXPECT_TRUE(desktop->hasWindow(dialog));
    EXPECT_EQ(service->beginProgress(u"Exporting"), kResultFailed) << "one is open";
    // The argument is a real window this time, so the refusal comes from the dialog that is
    // already open and not from argument checking.
    EXPECT_EQ(service->beginProgressWindow(dialog), kResultFailed);

    controllerLoopJournal.clear();
    // No input is pending, yet the idle step dispatches exactly one event while the progress
    // dialog is open.
    controller.idle();
    EXPECT_EQ(std::count(controllerLoopJournal.begin(), controllerLoopJournal.end(), "dispatch"), 1)
        << "the idle step keeps events flowing";

    EXPECT_EQ(service->endProgress(), kResultOk);
    EXPECT_EQ(controller.getProgressWindow(), nullptr);
    EXPECT_FALSE(desktop->hasWindow(dialog));
    EXPECT_EQ(service->endProgress(), kResultFailed) << "none is open";
}

TEST_F(ControllerProgress, aWindowOfTheCallersMustBeAWindow) {
    IUIController* service = controller.getService();
    // A valid object of the wrong kind, as opposed to null. Both are refused as arguments and
    // leave no progress behind, since the real window is accepted afterwards.
    CmObject notAWindow;
    EXPECT_EQ(service->beginProgressWindow(nullptr), kInvalidArgument);
    EXPECT_EQ(service->beginProgressWindow(&notAWindow), kInvalidArgument);

    auto* window = new JournalWindow("progress", UWindow::kModal);
    // Switched on first so that the change is visible: beginning the progress has to end the mouse
    // dispatching that was under way.
    controller.setMouseDispatching(true);
    // The test never opens the window itself; this call does, and it also puts the platform window
    // into the modal state checked below.
    ASSERT_EQ(service->beginProgressWindow(window->getWindowInterface()), kResultOk);
    EXPECT_TRUE(window->isWindowOpen());
    EXPECT_FALSE(controller.isMouseDispatching());
    EXPECT_EQ(factory.fakeOf(window)->modalState, IPlatformWindow::kModal);
    EXPECT_EQ(service->endProgress(), kResultOk);
}

TEST_F(ControllerProgress, aDialogClosedBySomebodyElseIsForgottenAtTheNextIdleStep) {
    IUIController* service = controller.getService();
    ASSERT_EQ(service->beginProgress(u"Loading"), kResultOk);
    UWindow* dialog = controller.getProgressWindow();
    EXPECT_EQ(static_cast<UProgressDialog*>(dialog)->getText(), String(u"Loading"));
    // Bypasses endProgress, so the controller is not told directly. It finds out in the idle step
    // that follows, and only then is the place for a new dialog checked to be free.
    dialog->close();
    controller.idle();
    EXPECT_EQ(controller.getProgressWindow(), nullptr);
    EXPECT_EQ(service->beginProgress(u"Again"), kResultOk);
}

TEST_F(ControllerLoop, anApplicationThatRefusesToQuitKeepsEveryWindowUnasked) {
    FakePlatformWindowFactory factory;
    // Records that it was asked and answers from a field, so one test can play both the refusal
    // and the consent.
    class CarefulApplication : public UApplication {
    public:
        bool canQuit(int32) override {
            controllerLoopJournal.push_back("asked application");
            return allow;
        }
        bool allow = false;
    };
    auto* application = new CarefulApplication;
    UController* controller = application->getController();
    ASSERT_NE(controller, nullptr);
    UDesktop* desktop = UDesktop::instance();
    auto* window = new JournalWindow("doc", UWindow::kDocument);
    auto* windowController = new RecordingController("doc");
    window->setController(windowController);
    // Drops the test's reference once the window has the controller, so the window alone decides
    // how long it lives.
    windowController->release();
    ASSERT_TRUE(window->open());
    // Opening the window may have logged messages of its own. Both journals are emptied so that
    // what follows stems from quitting.
    windowJournal.clear();
    controllerLoopJournal.clear();

    EXPECT_FALSE(controller->quit());
    EXPECT_FALSE(controller->isQuitting());
    EXPECT_TRUE(desktop->hasWindow(window));
    EXPECT_EQ(controllerLoopJournal, std::vector<std::string>{"asked application"}) << "the loop goes on";
    // Other window messages are tolerated; only a close request would mean that the window was
    // asked before the application had agreed.
    for (const std::string& line : windowJournal)
        EXPECT_EQ(line.find(WindowMessage::kCloseRequest), std::string::npos)
            << "no window is asked: " << line;

    application->allow = true;
    // With consent the windows are closed and the loop is stopped as the last step. Only the end
    // of the journal is compared, because the entry of the refused attempt is still in it.
    EXPECT_TRUE(controller->quit());
    EXPECT_TRUE(controller->isQuitting());
    EXPECT_EQ(desktop->getWindowCount(), 0);
    EXPECT_EQ(controllerLoopJournal.back(), "stopLoop");
    application->release();
}
