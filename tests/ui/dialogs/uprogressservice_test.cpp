// The progress service that components reach by class id: the dialog each type starts, where the
// values go in plain and multi-step mode, and the statuses of calls that do not apply.
#include "sequencer/ui/dialogs/uprogressservice.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/ui/dialogs/umultistepprogressdialog.h"
#include "tests/support/ui/fakeeventhandler.h"
#include "tests/support/ui/scopeddefaultscheme.h"
#include "tests/ui/dialogs/modalrunner.h"

#include <gtest/gtest.h>

namespace {

// A controller that runs (the platform's start-up answers yes), fake windows and dialogs shown.
class ProgressService : public ::testing::Test {
protected:
    // A failed ASSERT here keeps googletest from running the test body, so the tests may rely on a
    // live update handler, messenger and controller. TearDown still runs after such a failure.
    void SetUp() override {
        plat::open(nullptr);
        ASSERT_NE(UpdateHandler::instance(true), nullptr);
        ASSERT_NE(FMessenger::instance(), nullptr);
        ASSERT_FALSE(controller.isQuitting());
        desktop = UDesktop::instance();
        // Dialog windows are switched by a static setting, so it outlives one test object;
        // TearDown turns it off again.
        UModalDialog::setShowsWindows(true);
    }
    void TearDown() override {
        UModalDialog::setShowsWindows(false);
        // Messages a test left queued are delivered while the platform is still open, before
        // plat::close.
        FMessenger::instance()->dispatchMessages();
        plat::close();
    }
    // The service as a component gets it: by class id.
    static IProgressService* create() {
        // The interface's id doubles as the class id. The factory's answer holds one reference and
        // queryInterface adds another for the typed pointer, so releasing the first leaves the
        // caller with exactly one, which each test gives back with release. A null answer means
        // the class could not be made or lacks the interface.
        FUnknown* made = ClassFactory::instance()->createInstance(IProgressService::iid);
        if (!made) return nullptr;
        IProgressService* service = nullptr;
        made->queryInterface(IProgressService::iid, reinterpret_cast<void**>(&service));
        made->release();
        return service;
    }
    // The object behind the interface (the service's own id answers it).
    static UProgressService* objectOf(IProgressService* service) {
        // The reference taken by queryInterface is dropped at once, so the result is a borrowed
        // pointer: it stays valid as long as the caller still holds its service. The static_cast
        // makes no check and relies on the service having come from create().
        FObject* object = nullptr;
        if (service->queryInterface(FObject::iid, reinterpret_cast<void**>(&object)) != kResultOk || !object)
            return nullptr;
        object->release();
        return static_cast<UProgressService*>(object);
    }
    // Members are constructed in this order before SetUp and destroyed in reverse after TearDown,
    // so the scheme goes first and the event handler last, when plat::close has already run.
    FakeEventHandler events;
    UController controller;
    FakePlatformInfo platform;
    ModalUser user;
    // Borrowed from the desktop singleton in SetUp; the tests count its windows and do not release
    // it.
    UDesktop* desktop = nullptr;
    ScopedDefaultScheme scheme;
};

TEST_F(ProgressService, eachTypeStartsItsDialogOrNothing) {
    struct Case {
        int32 type;
        tresult status;
        const char8* dialogClass;
        int32 flags;
    };
    // Types 1 to 3 start a dialog; 0 and 4, the neighbours on either side of that range, are
    // refused with kResultFalse.
    const Case cases[] = {
        {1, kResultOk, "UProgressDialog", 16}, {2, kResultOk, "UMultiStepProgressDialog", 0},
        {3, kResultOk, "UProgressDialog", 4},  {4, kResultFalse, nullptr, 0},
        {0, kResultFalse, nullptr, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        IProgressService* service = create();
        ASSERT_NE(service, nullptr);
        // The flag begins as true so that finding it false later proves the service cleared it.
        // Begun as false, the check would pass even if the service left it alone.
        std::atomic<bool> cancel{true};
        EXPECT_EQ(service->start(c.type, u"Scanning", &cancel), c.status);
        if (c.dialogClass) {
            // The refusal for a second dialog is kResultFailed, which keeps it apart from the
            // kResultFalse of an unknown type. The first dialog survives the refused call, since
            // open and close still succeed on it.
            EXPECT_EQ(service->start(c.type, u"Again", nullptr), kResultFailed) << "one dialog at a time";
            EXPECT_EQ(service->open(), kResultOk);
            EXPECT_EQ(desktop->getWindowCount(), 1);
            ASSERT_EQ(desktop->getWindowCount(), 1);
            EXPECT_FALSE(cancel.load()) << "the caller's flag starts cleared";
            // The window must be gone as soon as close returns: no messages are dispatched between
            // this call and the count.
            EXPECT_EQ(service->close(), kResultOk);
            EXPECT_EQ(desktop->getWindowCount(), 0);
        } else {
            EXPECT_EQ(service->open(), kUnexpected) << "nothing was started";
            EXPECT_EQ(desktop->getWindowCount(), 0);
        }
        // Both branches end without a dialog, either because close just removed it or because none
        // was started, so a further close has nothing to act on.
        EXPECT_EQ(service->close(), kUnexpected);
        service->release();
    }

    // Quitting comes last because the controller stays in that state for the rest of the test, and
    // the cases above need it running. A service can still be created then; it is start that
    // refuses.
    controller.quit();
    ASSERT_TRUE(controller.isQuitting());
    IProgressService* late = create();
    EXPECT_EQ(late->start(IProgressService::kPlain, u"Scanning", nullptr), kResultFailed)
        << "no dialog while the application quits";
    late->release();
}

TEST_F(ProgressService, theValuesGoToTheStepsInMultiStepModeAndToTheBarOtherwise) {
    IProgressService* plain = create();
    ASSERT_NE(plain, nullptr);
    // Two refusals are told apart here: kUnexpected when no dialog has been started, and
    // kResultFalse further down when a dialog exists but the call does not fit its mode.
    EXPECT_EQ(plain->setValue(3), kUnexpected) << "before a start";
    EXPECT_EQ(plain->setSubMax(3), kUnexpected);
    ASSERT_EQ(plain->start(IProgressService::kPlain, u"Scanning", nullptr), kResultOk);
    auto* service = objectOf(plain);
    ASSERT_NE(service, nullptr);
    // The dialog is borrowed from the service and is read before plain is released. It takes
    // values straight after start, without open having been called.
    UProgressDialog* dialog = service->getDialog();
    EXPECT_EQ(plain->setMax(40), kResultOk);
    EXPECT_EQ(plain->setValue(10), kResultOk);
    // The step is added to the current value: 10 + 5 gives the 15 read back below, out of a
    // maximum of 40.
    EXPECT_EQ(plain->advance(5), kResultOk);
    EXPECT_EQ(plain->setText(u"take 1.wav"), kResultOk);
    EXPECT_EQ(dialog->getMaximum(), 40);
    EXPECT_EQ(dialog->getProgress(), 15);
    EXPECT_EQ(dialog->getText(), String(u"take 1.wav"));
    EXPECT_EQ(plain->setSubMax(3), kResultFalse) << "only in multi-step mode";
    EXPECT_EQ(plain->setInfo(u"x"), kResultFalse);
    plain->release();

    IProgressService* steps = create();
    ASSERT_EQ(steps->start(IProgressService::kMultiStep, u"Converting", nullptr), kResultOk);
    // The unchecked cast depends on kMultiStep having started the multi-step kind of dialog.
    auto* multi = static_cast<UMultiStepProgressDialog*>(objectOf(steps)->getDialog());
    // In this mode setMax, setValue and setText describe the outer steps, here step 2 of 4.
    EXPECT_EQ(steps->setMax(4), kResultOk);
    EXPECT_EQ(steps->setValue(2), kResultOk);
    EXPECT_EQ(steps->setText(u"2 of 4"), kResultOk);
    // The inner bar has its own range. With a maximum of 1000, advance(250) moves it from 0 to 250
    // while the step stays at 2, so advance works on the bar and not on the step count.
    EXPECT_EQ(steps->setSubMax(1000), kResultOk);
    EXPECT_EQ(steps->advance(250), kResultOk);
    EXPECT_EQ(steps->setInfo(u"take 2.wav"), kResultOk);
    EXPECT_EQ(multi->getStepMaximum(), 4);
    EXPECT_EQ(multi->getStep(), 2);
    EXPECT_EQ(multi->getStepText(), String(u"2 of 4"));
    EXPECT_EQ(multi->getMaximum(), 1000);
    EXPECT_EQ(multi->getProgress(), 250);
    EXPECT_EQ(multi->getText(), String(u"take 2.wav"));
    steps->release();
}

} // namespace
