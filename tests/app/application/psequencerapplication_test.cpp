/*
 * Exercises the sequencer application object from construction to its last release: identity and
 * defaults, the singletons it brings up and takes down, the files it reads and writes, and the
 * messages it answers. Tests on the fixture share a freshly built application. The life tests
 * build their own inside an inner scope, so that the effects of its destructor can be checked
 * after the closing brace. The order they rely on is construction, then postStartup(), then
 * release. The command manager, messenger, edition store and default switches are process-wide, so
 * a test that changes them puts them back or clears them.
 */
#include "sequencer/app/application/psequencerapplication.h"

#include "sequencer/app/application/pmarrickliveapplication.h"
#include "sequencer/app/project/ptrackcolorenvironment.h"
#include "sequencer/audio/device/pluxdeck.h"
#include "sequencer/base/objects/sharedptr.h"
#include "sequencer/base/threads/fworkerthread.h"
#include "sequencer/foundation/messages/fmessenger.h"
#include "sequencer/foundation/modules/iapplicationservices.h"
#include "sequencer/foundation/settings/fdefaultpool.h"
#include "sequencer/mixer/studio/pstudio.h"
#include "sequencer/model/edit/commands/meventcommandfactory.h"
#include "sequencer/model/project/mproject.h"
#include "sequencer/model/time/conversion/ttime.h"
#include "sequencer/model/time/conversion/ttimedomain.h"
#include "sequencer/model/time/transport/tgtransport.h"
#include "sequencer/ui/commands/gactionprocessor.h"
#include "sequencer/ui/commands/gcommandmanager.h"
#include "sequencer/ui/commands/gkeycommand.h"
#include "sequencer/ui/commands/ukeycode.h"
#include "sequencer/ui/dialogs/ustandarddialog.h"
#include "sequencer/ui/preferences/gpreferencemanager.h"
#include "sequencer/ui/presets/fpresetlist.h"
#include "sequencer/ui/presets/fpresetpool.h"
#include "sequencer/ui/presets/upresetlistvalue.h"
#include "sequencer/ui/presets/window/upresetcontroller.h"
#include "sequencer/ui/skin/uiwizard.h"
#include "sequencer/ui/standard/gcommandeditcontroller.h"
#include "sequencer/ui/standard/ukeycodeedit.h"
#include "sequencer/ui/tools/geditmodifierpreference.h"
#include "sequencer/ui/tools/geditmodifiers.h"
#include "sequencer/ui/tools/window/geditcontroller.h"
#include "sequencer/ui/tools/window/gsizemanipulator.h"
#include "sequencer/ui/values/uvalue.h"
#include "sequencer/ui/views/uview.h"
#include "sequencer/ui/window/controller/ucontroller.h"
#include "sequencer/ui/window/core/imainloop.h"
#include "sequencer/win/edition/editionstore.h"
#include "tests/app/psequencerapplicationtesting.h"
#include "tests/support/outsidetool.h"
#include "tests/support/scriptednames.h"
#include "tests/support/ui/filedpreferences.h"

#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <thread>

namespace {

// GoogleTest builds a new fixture object for each test, so no application state carries over from
// one TEST_F to the next. Process-wide state does carry over and has to be reset by the test
// itself.
class SequencerApplicationTest : public ::testing::Test {
protected:
    // Declared before the application on purpose: members are destroyed in reverse order, so the
    // folders are still in place while the application's destructor runs and may write its files.
    PrivateSettingsFolders folders;
    SharedPtr<RecordingApplication> app = SharedPtr<RecordingApplication>::adopt(new RecordingApplication);
};

TEST_F(SequencerApplicationTest, carriesTheFamilysVersionIdentity) {
    EXPECT_STREQ(app->getClassName(), "PSequencerApplication") << "the test subclass keeps the class name";
    // isTypeOf() answers by class name for the class itself and for its ancestors, so the list
    // walks up the inheritance chain.
    for (const char* name : {"PSequencerApplication", "GApplication", "UApplication", "CmObject"})
        EXPECT_TRUE(app->isTypeOf(name)) << name;
    EXPECT_EQ(utf8(app->getVersion()), "Version 2.0.0");
    EXPECT_EQ(utf8(app->getBuild()), "140");
    EXPECT_EQ(app->getInternalVersion(), 400);
    EXPECT_EQ(app->getVersionLevel(), 2);
    // Construction alone registers the instance; no start-up call has been made at this point.
    EXPECT_EQ(PSequencerApplication::instance(), app.get());
    EXPECT_TRUE(app->isCollectingWarnings()) << "load messages are collected while projects are read";
}

TEST_F(SequencerApplicationTest, productTitleAppendsTheGeneration) {
    EXPECT_EQ(utf8(app->getProductTitle()), "Show 2");
}

// Read straight after construction, with no setter and no postStartup() in between, so these are
// the values a new application object begins with.
TEST_F(SequencerApplicationTest, settingsStartAtTheirDefaults) {
    EXPECT_TRUE(app->isAutoSaveEnabled());
    EXPECT_EQ(app->getAutoSaveInterval(), 900000);
    EXPECT_EQ(app->getAutoSaveMaxFiles(), 10);
    EXPECT_EQ(app->getStartupAction(), PSequencerApplication::kShowOpenOptions);
    EXPECT_FALSE(app->getShowSavingNotification());
    EXPECT_TRUE(app->getUsePoolCacheFile());
}

TEST(SequencerApplicationLife, makesTheSingletonsAndTakesThemDownAgain) {
    PrivateSettingsFolders folders;
    // These hold only if the tests run earlier in this process let go of their applications. A
    // leftover singleton stops the test here, because the checks after the scope would then prove
    // nothing.
    ASSERT_EQ(PStudio::instance(), nullptr);
    ASSERT_EQ(TGTransport::getTransport(), nullptr);
    ASSERT_EQ(MProject::instance(), nullptr);
    ASSERT_EQ(getEventCommandFactory(), nullptr);
    // A default worker made before is kept; without one the application's becomes it.
    FWorkerThread* const before = FWorkerThread::getDefaultWorker();
    {
        SharedPtr<RecordingApplication> app =
            SharedPtr<RecordingApplication>::adopt(new RecordingApplication);
        // The counterpart is aHandedOverStartMakesNoSingletons: when the start is blocked, the
        // studio, transport, project and worker checked below are not made.
        EXPECT_FALSE(app->isStartBlocked());
        EXPECT_NE(PStudio::instance(), nullptr);
        EXPECT_NE(TGTransport::getTransport(), nullptr);
        EXPECT_NE(MProject::instance(), nullptr);
        // The addresses are compared: the factory and the colour environment are shared objects
        // that the application plugs in while it lives. After the scope the getters answer null
        // again, although the shared objects themselves are not the application's.
        EXPECT_EQ(getEventCommandFactory(), &MEventCommandFactory::shared());
        EXPECT_EQ(MTrackEventColorController::getEnvironment(), &PTrackColorEnvironment::shared());
        ASSERT_NE(app->getWorkerThread(), nullptr);
        EXPECT_EQ(FWorkerThread::getDefaultWorker(), before ? before : app->getWorkerThread());
        EXPECT_NE(app->getProjectFilterRegistry(), nullptr);
    }
    // The inner scope held the last reference, so the destructor has finished by now and each
    // singleton must be unhooked again.
    EXPECT_EQ(PStudio::instance(), nullptr);
    EXPECT_EQ(TGTransport::getTransport(), nullptr);
    EXPECT_EQ(MProject::instance(), nullptr);
    EXPECT_EQ(getEventCommandFactory(), nullptr);
    EXPECT_EQ(MTrackEventColorController::getEnvironment(), nullptr);
    // Covers both cases: with no earlier worker the default is null again, and with an earlier one
    // that worker was left in place all along.
    EXPECT_EQ(FWorkerThread::getDefaultWorker(), before);
    EXPECT_EQ(PSequencerApplication::instance(), nullptr);
}

// Without the transport's clock the transport never moves: a take would make its files and
// never record into them. The post-start starts it once; the application stops it when it goes.
TEST(SequencerApplicationLife, thePostStartRunsTheTransportClockUntilTheApplicationGoes) {
    PrivateSettingsFolders folders;
    {
        SharedPtr<RecordingApplication> app =
            SharedPtr<RecordingApplication>::adopt(new RecordingApplication);
        TGTransport* transport = TGTransport::getTransport();
        ASSERT_NE(transport, nullptr);
        // Construction makes the transport but leaves its clock standing; postStartup() is the
        // step that starts it.
        EXPECT_FALSE(app->isTransportClockStarted());
        app->postStartup();
        ASSERT_TRUE(app->isTransportClockStarted());
        // A second start leaves the running clock (and the position) alone.
        EXPECT_TRUE(app->startTransportClock());

        // The position is set to zero before the start, so any value above zero in the loop below
        // is movement caused by the clock.
        transport->locate(TTime(gSecondsDomain, 0.0));
        ASSERT_TRUE(transport->start());
        // The clock's own thread moves it: waited for generously, never timed.
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        // Polls every 5 ms for at most 30 seconds. Running out of time just ends the loop, and the
        // expectation after it reports the failure. The steady clock is used because changes to
        // the system time do not affect it.
        while (transport->getPositionSeconds() <= 0.0 && std::chrono::steady_clock::now() < giveUp)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        EXPECT_GT(transport->getPositionSeconds(), 0.0) << "the transport never moved";
        EXPECT_EQ(transport->getState(), TGTransport::Running);
        transport->stop();
    }
    EXPECT_EQ(TGTransport::getTransport(), nullptr);
}

// The clock's thread tells the studio's deck of a transport start through a message posted to
// the main thread, and that message holds the deck. The deck goes with the application all the
// same: left to the messenger it would be destroyed at exit, after the statics it uses.
TEST(SequencerApplicationLife, theStudiosDeckGoesWithTheApplicationThoughARelayStillWaits) {
    PrivateSettingsFolders folders;
    FMessenger* messenger = FMessenger::instance();
    ASSERT_NE(messenger, nullptr);
    // Declared outside the scope because it is needed after the deck is gone. From then on it
    // serves as an address to look up in the messenger and must not be dereferenced.
    FUnknown* waitingFor = nullptr;
    {
        SharedPtr<RecordingApplication> app =
            SharedPtr<RecordingApplication>::adopt(new RecordingApplication);
        app->postStartup();
        // The studio's setup may already hold the deck; otherwise the running studio gets one.
        if (!PluxDeck::instance()) {
            ASSERT_TRUE(PStudio::instance()->addDevice(new PluxDeck, 0));
        }
        PluxDeck* deck = PluxDeck::instance();
        ASSERT_NE(deck, nullptr);
        // The messenger is asked by address. A class with several interface bases can have more
        // than one FUnknown address, so the cast through FObject settles which one is used, and it
        // has to be the one the relay was posted for.
        waitingFor = static_cast<FObject*>(deck);
        TGTransport* transport = TGTransport::getTransport();
        ASSERT_TRUE(transport->start());
        // The relay is posted on the clock's thread: waited for generously, never timed.
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        // Nothing in this test dispatches messages, so a relay that has been posted stays in the
        // queue and cannot slip past between two polls.
        while (!messenger->isMessagePending(waitingFor, PluxDeck::kTransportStartedMessage) &&
               std::chrono::steady_clock::now() < giveUp)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        // Has to be an assertion: without a waiting relay the checks after the scope would pass
        // without having tested anything.
        ASSERT_TRUE(messenger->isMessagePending(waitingFor, PluxDeck::kTransportStartedMessage));
        transport->stop();
    }
    EXPECT_EQ(PluxDeck::instance(), nullptr) << "a waiting relay kept the deck";
    // Asked without a message name, so it covers whatever message might still be queued for the
    // deck, not just the transport start.
    EXPECT_FALSE(messenger->isMessagePending(waitingFor));
}

// The user's key commands are written at exit only after the post-start read them: a start that
// ends earlier must not put the built-in keys over the user's file.
TEST(SequencerApplicationLife, theKeyCommandsFileIsWrittenOnlyAfterThePostStartReadIt) {
    PrivateSettingsFolders folders;
    GCommandManager* commands = GCommandManager::instance();
    ASSERT_NE(commands, nullptr);
    // The manager outlives the application and is shared with other tests, so its switch is
    // remembered here and put back at the end.
    const bool wasOn = commands->usesDefaultsHooks();
    // Counts matching files anywhere below the private folder, so the test does not depend on the
    // subfolder the application picks. The result also shows duplicates, which a plain existence
    // check would miss.
    auto keyFiles = [&] {
        int found = 0;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(folders.temp.native))
            if (entry.path().filename() == "Key Commands.xml") ++found;
        return found;
    };
    // The manager writes no file for an empty set: one command keeps the set from being empty,
    // whatever other tests registered before.
    ASSERT_NE(commands->registerCommand("Test", "Written Command"), nullptr);
    commands->setUsesDefaultsHooks(true);
    // The pointer is a temporary that dies at the end of this statement, so the application is
    // built and destroyed right here, with no post-start in between.
    SharedPtr<RecordingApplication>::adopt(new RecordingApplication);
    EXPECT_EQ(keyFiles(), 0) << "no post-start, nothing read: nothing written";
    {
        SharedPtr<RecordingApplication> app =
            SharedPtr<RecordingApplication>::adopt(new RecordingApplication);
        app->postStartup();
    }
    // Counted after the brace because the file is written when the application goes.
    EXPECT_EQ(keyFiles(), 1);
    commands->setUsesDefaultsHooks(wasOn);
    commands->removeCommand("Test", "Written Command");
}

// The sequencer application keeps the key file: a key bound in the editor ("File" > "Key
// Commands") and confirmed is written at once, and the next start's post-start reads it back.
TEST(SequencerApplicationLife, aKeyBoundInTheEditorIsBackAfterARestart) {
    PrivateSettingsFolders folders;
    GCommandManager* commands = GCommandManager::instance();
    const bool wasOn = commands->usesDefaultsHooks();
    ASSERT_NE(commands->registerCommand("Test", "Edited Command"), nullptr);
    // The arguments are the character, the virtual key number and the modifier bits. A letter key
    // uses the first and leaves the second at 0; the F8 and F1 keys in later tests do the
    // opposite.
    const UKeyCode ctrlShiftK('K', 0, UKeyCode::kControl | UKeyCode::kShift);
    // Clears any earlier binding of this key, so that a command found on it later must come from
    // the editor or from the file.
    commands->unbindKey(ctrlShiftK);
    // The sequencer application's switch (the live product turns it off when it is made).
    commands->setUsesDefaultsHooks(true);
    {
        auto app = SharedPtr<RecordingApplication>::adopt(new RecordingApplication);
        app->postStartup();
        bool ran = false;
        // The hook takes the place of the dialog: it receives the controller, carries out the
        // user's steps and returns. It captures locals by reference, so it has to be removed
        // before this scope ends.
        UStandardDialog::setHook([&](const char8*, FController* controller, const char16*) {
            // An unchecked cast: it relies on openKeyCommandEditor() being the one call that runs
            // a dialog while the hook is set.
            auto* editor = static_cast<GCommandEditController*>(controller);
            std::vector<UView*> views;
            for (const char8* name :
                 {GCommandEditController::kCommandTreeView, GCommandEditController::kKeyListView,
                  GCommandEditController::kKeyInputView})
                views.push_back(editor->createView(name, nullptr));
            // The order matters: the assign value joins the selected command with the key typed
            // into the input, so both must be set before it is triggered.
            editor->selectCommand("Test", "Edited Command");
            editor->getKeyInput()->onKeyDown(ctrlShiftK);
            UValue* assign = editor->getValue(GCommandEditController::kAssignKeyCommandName);
            // Set to 1 and then back to 0, like a button that is pressed and let go.
            assign->setValueWith(1, true);
            assign->setValueWith(0, true);
            // The test asked for these views itself and so gives them back itself, before the hook
            // returns and while the controller still exists.
            for (UView* view : views) view->release();
            ran = true;
            return true;
        });
        app->openKeyCommandEditor();
        UStandardDialog::setHook(nullptr);
        ASSERT_TRUE(ran) << "the editor ran as a dialog";
    }
    // The application has gone but the manager has not, so this still finds the binding in memory.
    // It proves the edit, not yet the file.
    GKeyCommand* bound = commands->findKeyCommand(ctrlShiftK);
    ASSERT_NE(bound, nullptr);
    EXPECT_EQ(std::string(bound->getName().text8()), "Edited Command");
    // Unbinding has to wait until the application is gone; before that, its exit would write the
    // set without this key. With the key cleared from memory, the next start can only get it from
    // the file.
    commands->unbindKey(ctrlShiftK);
    {
        auto app = SharedPtr<RecordingApplication>::adopt(new RecordingApplication);
        app->postStartup();
        GKeyCommand* read = commands->findKeyCommand(ctrlShiftK);
        ASSERT_NE(read, nullptr) << "the key file was read back";
        EXPECT_EQ(std::string(read->getName().text8()), "Edited Command");
    }
    commands->unbindKey(ctrlShiftK);
    commands->setUsesDefaultsHooks(wasOn);
    commands->removeCommand("Test", "Edited Command");
}

// A key-command preset saved in the editor is a file of the user's presets: the editor of the
// next start lists it, and choosing it brings its keys back.
TEST(SequencerApplicationLife, aKeyCommandPresetIsListedAfterARestartAndRecalled) {
    PrivateSettingsFolders folders;
    GCommandManager* commands = GCommandManager::instance();
    const bool wasOn = commands->usesDefaultsHooks();
    // No line of this test sets the pool's switch, yet it is saved and put back, so that whatever
    // the application does to it does not reach other tests.
    const bool poolWasOn = FPresetPool::usesDefaultsHooks();
    ASSERT_NE(commands->registerCommand("Test", "Preset Command"), nullptr);
    // A function key has no character, so the first argument is 0. The virtual keys are
    // consecutive: F1 plus 7 is F8.
    const UKeyCode f8(0, UKeyCode::kF1 + 7, 0);
    commands->unbindKey(f8);
    // Bound before the first editor run, so that the preset stored there contains this key.
    commands->bindKey("Test", "Preset Command", f8);
    commands->setUsesDefaultsHooks(true);
    // Runs the editor once with the step on its preset value.
    auto runEditor = [](const std::function<void(UPresetListValue&)>& step) {
        // Each call is a complete life of the application: start, post-start, editor, exit.
        // Calling it twice is what makes the restart.
        auto app = SharedPtr<RecordingApplication>::adopt(new RecordingApplication);
        app->postStartup();
        bool ran = false;
        UStandardDialog::setHook([&](const char8*, FController* controller, const char16*) {
            auto* editor = static_cast<GCommandEditController*>(controller);
            // getObject() hands out an interface, which fromInterface() turns back into a
            // controller before the cast to the concrete type. The null check below covers an
            // editor that has no preset object.
            auto* presets = static_cast<UPresetController*>(
                FController::fromInterface(editor->getObject(GCommandEditController::kPresetObject)));
            if (presets && presets->getValue()) step(*presets->getValue());
            ran = presets != nullptr;
            return true;
        });
        app->openKeyCommandEditor();
        UStandardDialog::setHook(nullptr);
        return ran;
    };
    ASSERT_TRUE(runEditor([](UPresetListValue& presets) {
        // Supplies the name that storing the preset asks for. It must stay alive across
        // storePreset(); the next run expects to read the same name from the list.
        ScriptedNames names({u"My Keys"});
        EXPECT_TRUE(presets.storePreset(nullptr));
    }));
    commands->unbindKey(f8);
    ASSERT_TRUE(runEditor([](UPresetListValue& presets) {
        // Guards the use of index 0 below. Inside a lambda the assertion leaves only the lambda,
        // so runEditor() carries on and returns as usual.
        ASSERT_EQ(presets.getList()->countPresets(true), 1);
        EXPECT_EQ(std::string(String(presets.getList()->getPresetName(0)).text8()), "My Keys");
        // Choosing an entry by its index is what recalls the preset and applies its keys.
        presets.setValue(0);
    }));
    GKeyCommand* recalled = commands->findKeyCommand(f8);
    ASSERT_NE(recalled, nullptr) << "the preset's keys are back";
    EXPECT_EQ(std::string(recalled->getName().text8()), "Preset Command");
    commands->unbindKey(f8);
    commands->setUsesDefaultsHooks(wasOn);
    FPresetPool::setUsesDefaultsHooks(poolWasOn);
    commands->removeCommand("Test", "Preset Command");
}

// The user's tool modifiers (their own settings file) and the popup toolbox switch (a value of
// the defaults) outlive the application: the post-start reads them, the exit writes them. A start
// that ends before the post-start read nothing, so it writes nothing over the user's file.
TEST(SequencerApplicationLife, theToolPreferencesPersistOnceThePostStartReadThem) {
    PrivateSettingsFolders folders;
    // Returns the path of the first match below the private folder, or an empty string when there
    // is no such file; the checks below compare with that empty string.
    auto modifierFile = [&]() -> std::string {
        for (const auto& entry : std::filesystem::recursive_directory_iterator(folders.temp.native))
            if (entry.path().filename() == "Edit Modifiers.xml") return entry.path().string();
        return {};
    };
    // The test works with the opposite of whatever it finds: if the switch was off it stores on,
    // and the other way round. That way a value read back cannot be mistaken for the one that was
    // there before.
    const bool toolboxBefore = GEditController::isPopupToolbox();
    // Looks the group up again on each call, so that no pointer to it is kept across the end of
    // one application and the start of the next.
    auto sizeGroup = [] {
        return GEditModifierPool::instance()->getModifiers(GSizeManipulator::kModifierGroup);
    };
    const int32 shiftAlt = IMainLoop::kShift | IMainLoop::kAlt;
    // What the application's start-up does before the post-start: its groups and preferences.
    auto start = [] {
        auto app = SharedPtr<RecordingApplication>::adopt(new RecordingApplication);
        PSequencerApplication::registerToolSettings(nullptr);
        return app;
    };

    {
        SharedPtr<RecordingApplication> app = start();
        GPreferenceManager* manager = GPreferenceManager::instance();
        ASSERT_NE(manager, nullptr);
        bool page = false;
        for (GPreference* filed : testsupport::filedPreferences(*manager))
            page = page || filed->isTypeOf("GEditModifierPreference");
        EXPECT_TRUE(page) << "the tool modifiers' page is filed";
        // A real change is made on purpose: an exit that wrote the modifiers regardless would now
        // leave a file behind.
        sizeGroup()->setModifier("Repeat Event", shiftAlt);
    }
    EXPECT_EQ(modifierFile(), "") << "no post-start, nothing read: nothing written";
    EXPECT_EQ(GPreferenceManager::instance(), nullptr) << "the manager goes with the application";

    {
        SharedPtr<RecordingApplication> app = start();
        app->postStartup();
        // The change made in the first life is gone: it was not written, and registering the tool
        // settings put the built-in Alt back.
        ASSERT_EQ(sizeGroup()->getModifier("Repeat Event"), IMainLoop::kAlt);
        sizeGroup()->setModifier("Repeat Event", shiftAlt);
        GEditController::setPopupToolbox(!toolboxBefore);
    }
    // Searched after the scope, since the exit of the application is what writes the file.
    const std::string written = modifierFile();
    ASSERT_NE(written, "");
    std::string document;
    {
        // Opened in binary mode so that the text reaches the XML check exactly as it was written,
        // without line-end conversion.
        std::ifstream in(written, std::ios::binary);
        document.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    EXPECT_TRUE(passesXmllint(document));
    // The file stores the modifiers by name, not as the numeric value of the two combined bits.
    EXPECT_NE(document.find("Shift+Alt"), std::string::npos) << document;
    int32 stored = -1;
    ASSERT_NE(FDefaultPool::instance(), nullptr);
    EXPECT_TRUE(FDefaultPool::instance()->getInt(GEditController::kEditorSection,
                                                 GEditController::kPopupToolboxKey, stored));
    // The switch is kept as an integer, so only zero or non-zero is compared: if the toolbox was
    // off before, a non-zero value is expected here.
    EXPECT_EQ(stored != 0, !toolboxBefore);

    // Forgotten in between: the next start reads both back.
    GEditController::setPopupToolbox(toolboxBefore);
    {
        SharedPtr<RecordingApplication> app = start();
        EXPECT_EQ(sizeGroup()->getModifier("Repeat Event"), IMainLoop::kAlt) << "the built-in binding first";
        app->postStartup();
        // The post-start is what replaces the built-in Alt seen two lines up with the user's
        // Shift+Alt from the file.
        EXPECT_EQ(sizeGroup()->getModifier("Repeat Event"), shiftAlt);
        EXPECT_EQ(GEditController::isPopupToolbox(), !toolboxBefore);
        // Both settings are put back while the application still lives, so that its exit writes
        // the restored values and not the changed ones.
        sizeGroup()->setModifier("Repeat Event", IMainLoop::kAlt);
        GEditController::setPopupToolbox(toolboxBefore);
    }
}

// An application whose background start-up work ends as the test says.
class StartStateApplication : public RecordingApplication {
public:
    // Parameter and member share a name; in the initializer list the outer one is the member and
    // the inner one the parameter.
    explicit StartStateApplication(StartupState state) : state(state) {}
    using PSequencerApplication::finishStartup;

protected:
    // Gives finishStartup() a fixed outcome, so no background work has to run before it is called.
    StartupState getStartupState() const override { return state; }

private:
    StartupState state;
};

// Nothing animates while the program starts (the windows and sections it opens then appear in
// their end state at once); the finished start-up switches the controller's animations on, unless
// it ended in a quit.
TEST(SequencerApplicationLife, theFinishedStartUpSwitchesTheAnimationsOnUnlessItQuits) {
    // A single flag is enough for both expectations below: "done" expects animations and no quit,
    // "failed" expects a quit and no animations.
    struct Case {
        const char* what;
        UApplication::StartupState state;
        bool animates;
    } cases[] = {{"done", UApplication::kStartupDone, true}, {"failed", UApplication::kStartupFailed, false}};
    // The finish makes the program's folder the current one; the other tests run in the build's.
    const std::filesystem::path folder = std::filesystem::current_path();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Made inside the loop so that each case has its own folders and its application is gone
        // before the next one is built.
        PrivateSettingsFolders folders;
        SharedPtr<StartStateApplication> app =
            SharedPtr<StartStateApplication>::adopt(new StartStateApplication(c.state));
        UController* controller = app->getController();
        ASSERT_NE(controller, nullptr);
        // In the second case this also shows that the animations switched on by the first one did
        // not carry over.
        EXPECT_FALSE(controller->animationsEnabled) << "on before the start-up finished";
        app->finishStartup();
        EXPECT_EQ(app->isQuitRequested(), !c.animates);
        EXPECT_EQ(controller->animationsEnabled, c.animates);
    }
    std::filesystem::current_path(folder);
}

TEST(SequencerApplicationLife, leavesNoMessageForItselfWhenItGoes) {
    PrivateSettingsFolders folders;
    FMessenger* messenger = FMessenger::instance();
    ASSERT_NE(messenger, nullptr);
    auto* processor = new GActionProcessor;
    // Held by a plain pointer because the test has to decide the exact moment of the last release.
    auto* app = new RecordingApplication;
    // Keeps the address under which messages are filed for the application. After the release it
    // is used for the lookup alone.
    FUnknown* const gone = static_cast<CmObject*>(app);
    app->setActionProcessor(processor);
    // The choice's own menu update holds the application: dropped before it goes.
    messenger->cancelMessages(gone);
    // Its destructor clears the undo history, which posts an edit menu update to it.
    app->release();
    EXPECT_FALSE(messenger->isMessagePending(gone)) << "a posted entry would release it once more";
    // The test's own reference keeps the processor alive until after the application's destructor,
    // which still clears the undo history.
    processor->release();
}

// A platform whose frame cannot be set up, as when another instance took the start over.
class HandedOverPlatform : public FakeEventHandler {
public:
    // This answer is what makes the application treat its start as blocked.
    bool initialize(int32) override { return false; }
};

TEST(SequencerApplicationLife, aHandedOverStartMakesNoSingletons) {
    PrivateSettingsFolders folders;
    // It is not passed to the application: constructing it first is enough for the application to
    // use it. It sits outside the scope so that it outlives the application.
    HandedOverPlatform platform;
    {
        SharedPtr<RecordingApplication> app =
            SharedPtr<RecordingApplication>::adopt(new RecordingApplication);
        EXPECT_TRUE(app->isStartBlocked());
        EXPECT_EQ(PStudio::instance(), nullptr);
        EXPECT_EQ(TGTransport::getTransport(), nullptr);
        EXPECT_EQ(MProject::instance(), nullptr);
        EXPECT_EQ(app->getWorkerThread(), nullptr);
        EXPECT_EQ(app->getProjectFilterRegistry(), nullptr);
        EXPECT_NE(app->getHelpLinkMenu(), nullptr) << "the help links exist in any case";
        // Start-up gives up on a blocked start, yet the edition table has been loaded once by
        // then, as the next check shows.
        EXPECT_FALSE(app->startup());
        EXPECT_EQ(app->editionLoads, 1);
    }
    EXPECT_EQ(PSequencerApplication::instance(), nullptr);
}

// getEditionLimit turns edition values into limits: a negative value means unlimited.
TEST(SequencerApplicationEdition, limitsFromEditionValues) {
    EditionStore::clear();
    // Fractions are cut off, so 2.75 becomes 2. A value of 1.0e12 is far beyond the int32 range
    // and is held at INT32_MAX, the same result that a negative value gives for unlimited. Zero
    // stays 0, which is also the answer for a name that is not in the table.
    const EditionRow rows[] = {
        {"LIMIT_TEST_UNLIMITED", -1.0f}, {"LIMIT_TEST_EIGHT", 8.0f}, {"LIMIT_TEST_FRACTION", 2.75f},
        {"LIMIT_TEST_HUGE", 1.0e12f},    {"LIMIT_TEST_ZERO", 0.0f},
    };
    EditionStore::loadEditionTable(rows, static_cast<int32>(std::size(rows)));
    const struct {
        const char* name;
        int32 limit;
    } cases[] = {
        {"LIMIT_TEST_MISSING", 0},  {"LIMIT_TEST_UNLIMITED", INT32_MAX}, {"LIMIT_TEST_EIGHT", 8},
        {"LIMIT_TEST_FRACTION", 2}, {"LIMIT_TEST_HUGE", INT32_MAX},      {"LIMIT_TEST_ZERO", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(PSequencerApplication::getEditionLimit(c.name), c.limit) << c.name;
    // A null name is answered like an unknown one, with a limit of 0.
    EXPECT_EQ(PSequencerApplication::getEditionLimit(nullptr), 0);
    EditionStore::clear();
}

TEST_F(SequencerApplicationTest, setFeatureValuesPutsTheTableInForce) {
    EditionStore::clear();
    const EditionRow rows[] = {{"FEATURE_TEST_ON", 1.0f}, {"FEATURE_TEST_OFF", 0.0f}};
    // The count must match the number of rows, since a plain array carries no length of its own.
    app->setFeatureValues(rows, 2);
    // A value counts as off when it is 0, so the 1.0 row is on and the 0.0 row is off.
    EXPECT_FALSE(app->isEditionValueOff("FEATURE_TEST_ON"));
    EXPECT_TRUE(app->isEditionValueOff("FEATURE_TEST_OFF"));
    EditionStore::clear();
}

TEST(LiveApplicationEdition, startupPutsTheProductTableInForce) {
    PrivateSettingsFolders folders;
    EditionStore::clear();
    {
        SharedPtr<PMarrickLiveApplication> app =
            SharedPtr<PMarrickLiveApplication>::adopt(new PMarrickLiveApplication);
        app->loadEditionTable();
        // With an empty table the loop below would check nothing and still pass.
        ASSERT_GT(EditionStore::kProductTableCount, 0);
        for (int32 i = 0; i < EditionStore::kProductTableCount; ++i) {
            const EditionRow& row = EditionStore::kProductTable[i];
            FTaggedValue value;
            // The return value 0 means that the name was found and the value filled in.
            ASSERT_EQ(app->getEditionValue(row.name, value), 0) << row.name;
            EXPECT_EQ(value.getKind(), FTaggedValue::kFloat) << row.name;
            // Widening a float to double loses nothing, so an exact comparison is right here.
            EXPECT_EQ(value.value.floatValue, static_cast<double>(row.value)) << row.name;
        }
    }
    EditionStore::clear();
}

TEST_F(SequencerApplicationTest, hostContextLookupAnswersMainViewIdsByExactName) {
    void* found = nullptr;
    // A successful query adds a reference, which the release at the end of the test gives back.
    // The untyped result must be cast to the very interface that was asked for.
    ASSERT_EQ(app->queryInterface(IHostContextLookup::iid, &found), kResultOk);
    auto* lookup = static_cast<IHostContextLookup*>(found);
    const struct {
        // Matching is exact, including case: "mixer" has an id while "Mixer" does not. Unknown,
        // empty and null names get -1.
        const char* name;
        int32 id;
    } cases[] = {{"project", 603}, {"mixer", 650}, {"Mixer", -1}, {"", -1}, {"transport", -1}};
    for (const auto& c : cases) EXPECT_EQ(lookup->getMainViewId(c.name), c.id) << c.name;
    EXPECT_EQ(lookup->getMainViewId(nullptr), -1);
    lookup->release();
}

TEST_F(SequencerApplicationTest, secondaryInterfacesCountOnTheApplication) {
    // Counts are compared with this starting value, so the test does not depend on how many
    // references the application already holds.
    const int32 before = app->getRefCount();
    void* found = nullptr;
    ASSERT_EQ(app->queryInterface(ISkinConditionQuery::iid, &found), kResultOk);
    EXPECT_EQ(app->getRefCount(), before + 1);
    auto* query = static_cast<ISkinConditionQuery*>(found);
    // Asked through the secondary interface, the application still answers its other ids.
    void* again = nullptr;
    ASSERT_EQ(query->queryInterface(IHostContextLookup::iid, &again), kResultOk);
    // Both interfaces raise the one count of the application: one query gives before + 1, the
    // second before + 2, and two releases return to the start. A separate count for an interface
    // would show up here.
    EXPECT_EQ(app->getRefCount(), before + 2);
    static_cast<IHostContextLookup*>(again)->release();
    query->release();
    EXPECT_EQ(app->getRefCount(), before);
}

TEST_F(SequencerApplicationTest, skinConditionQueryFollowsTheLoadersDefines) {
    ISkinConditionQuery* query = app->getSkinConditionQuery();
    // The loader is shared by the whole process and may already know this condition, so it is
    // removed first to get a defined start.
    UIWizard::instance()->removeCondition("notepad");
    EXPECT_TRUE(query->isConditionMissing("notepad"));
    UIWizard::instance()->addCondition("notepad");
    EXPECT_FALSE(query->isConditionMissing("notepad"));
    EXPECT_TRUE(query->isConditionMissing("Notepad")) << "names compare exactly";
    // A loader that replaces the first one keeps the conditions defined before.
    UIWizard::setInstance(new UIWizard);
    // The query was fetched before the loader was replaced and still gives the right answer, so
    // callers may keep it across a replacement.
    EXPECT_FALSE(query->isConditionMissing("notepad"));
    UIWizard::instance()->removeCondition("notepad");
    EXPECT_TRUE(query->isConditionMissing("notepad"));
}

// A posted "OpenFile" repeats an open that met a busy project manager.
TEST_F(SequencerApplicationTest, postedOpenFileOpensItsPathWithItsFolder) {
    FNPath file(u"\\tmp\\show\\show.rlpr", FPath::kFile);
    FNPath folder(u"\\tmp\\show\\", FPath::kFolder);
    // The expected texts are made from the paths themselves, so they match whatever form the path
    // class gives them on this platform.
    const std::string fileText = utf8(pathText(file));
    const std::string folderText = utf8(pathText(folder));
    // The last column is the exact list of calls expected. A folder object of the wrong type drops
    // the whole open; it does not fall back to opening the path alone.
    const struct {
        const char* label;
        CmObject* path;
        CmObject* projectDir;
        std::vector<std::string> calls;
    } cases[] = {
        {"path and folder", &file, &folder, {"openFile " + fileText + " " + folderText}},
        {"path alone", &file, nullptr, {"openFile " + fileText + " null"}},
        {"folder that is no path", &file, new FMessage("NotAPath"), {}},
        {"no path", nullptr, &folder, {}},
    };
    for (const auto& c : cases) {
        // The log keeps growing from message to message, so it is emptied to compare each case
        // with its own calls only.
        app->calls.clear();
        auto message = SharedPtr<FMessage>::adopt(new FMessage(IApplicationServices::kOpenFileMessage));
        if (c.path) message->setObject("Path", c.path, 2);
        // Objects made with new go in with 1 and the paths on the stack with 2. The type check
        // tells them apart, as the message is the one heap object in the table; keep this pairing
        // when adding a case.
        if (c.projectDir)
            message->setObject(IApplicationServices::kProjectFolderKey, c.projectDir,
                               c.projectDir->isTypeOf("FMessage") ? 1 : 2);
        // The message counts as handled even in the cases where nothing is opened.
        EXPECT_EQ(app->handleMessage(message.get()), 1) << c.label;
        EXPECT_EQ(app->calls, c.calls) << c.label;
    }
}

TEST_F(SequencerApplicationTest, startupActionMessageMakesOrOpensAProject) {
    FNPath recent(u"\\tmp\\show\\show.rlpr", FPath::kFile);
    const std::string recentText = utf8(pathText(recent));
    // Type 0 makes a new project. Type 1 opens the path, or passes null when the message has none.
    // Any path sent with the unknown type 2 is ignored, and the message still counts as handled.
    const struct {
        const char* label;
        int64 type;
        bool withPath;
        std::vector<std::string> calls;
    } cases[] = {
        {"new project", 0, false, {"newDocument 0"}},
        {"recent path", 1, true, {"openDocument " + recentText + " 0"}},
        {"open other", 1, false, {"openDocument null 0"}},
        {"unknown type", 2, true, {}},
    };
    for (const auto& c : cases) {
        app->calls.clear();
        auto message = SharedPtr<FMessage>::adopt(new FMessage("StartupAction"));
        message->setInt("Type", c.type);
        // A fresh heap copy is made for each message and handed in with 1, as with the heap object
        // in the test above.
        if (c.withPath) message->setObject("Path", new FNPath(recent), 1);
        EXPECT_EQ(app->handleMessage(message.get()), 1) << c.label;
        EXPECT_EQ(app->calls, c.calls) << c.label;
    }
}

TEST_F(SequencerApplicationTest, idleWithAutoSaveOffAnswersHandled) {
    // Both settings of the switch must answer 1, so that an idle message is taken as handled
    // whether or not the auto-save check runs.
    app->setAutoSaveEnabled(false);
    FMessage idle(UController::kIdleMessage);
    EXPECT_EQ(app->handleMessage(&idle), 1);
    app->setAutoSaveEnabled(true);
    EXPECT_EQ(app->handleMessage(&idle), 1) << "with no project open the check saves nothing";
}

TEST_F(SequencerApplicationTest, unknownMessagesGoToTheFrame) {
    FMessage other("SomethingElse");
    // An answer of 0 means not handled. A null message gets the same answer, so the handler has to
    // check the pointer before it reads a name.
    EXPECT_EQ(app->handleMessage(&other), 0);
    EXPECT_EQ(app->handleMessage(nullptr), 0);
}

TEST_F(SequencerApplicationTest, plainF1IsTheHelpKey) {
    // Ties the bare number to the key's name first, so that the two checks below are really about
    // F1.
    ASSERT_STREQ(UKeyCode::getKeyName(40), "F1") << "the help key's virtual key number";
    EXPECT_TRUE(app->handleKey(UKeyCode(0, 40, 0))) << "consumed even without help links";
    EXPECT_FALSE(app->handleKey(UKeyCode(0, 40, UKeyCode::kShift))) << "Shift+F1 is no help key";
}

TEST_F(SequencerApplicationTest, helpLinksLoadFromTheProgramsHelpFolder) {
    // One menu exists from construction on; the other appears only once loadHelpMap() has run.
    EXPECT_NE(app->getHelpLinkMenu(), nullptr);
    EXPECT_EQ(app->getHelpUrlMenu(), nullptr);
    app->loadHelpMap();
    ASSERT_NE(app->getHelpUrlMenu(), nullptr);
    EXPECT_EQ(app->getHelpUrlMenu()->getFirstCommandId(), 2027);
    EXPECT_EQ(app->getHelpLinkMenu()->getFirstCommandId(), 1003);
    // The test program's folder has no "help-urls.xml": the collection stays empty.
    EXPECT_EQ(app->getHelpUrlMenu()->getCollection().countEntries(), 0);
    // Loading a second time must be harmless: the menu has to be there afterwards as well.
    app->loadHelpMap();
    EXPECT_NE(app->getHelpUrlMenu(), nullptr);
}

} // namespace
