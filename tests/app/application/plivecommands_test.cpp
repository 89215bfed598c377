// The live application's command handling: what each command of the live table answers with and
// without a project and while recording, what the actions do to the project (tracks, marker
// track, pool), the main controller's commands, the global edit switch, the Language items and
// the posted drop-in.

#include "sequencer/app/application/plivecommandtable.h"
#include "sequencer/app/live/rlaudioporthandler.h"
#include "sequencer/app/live/rlmaincontroller.h"
#include "sequencer/app/live/rlrecordpanelcontroller.h"
#include "sequencer/app/live/rlrecordpaneltoggler.h"
#include "sequencer/audio/graph/channels/iprocesschannelowner.h"
#include "sequencer/audio/graph/tree/pluxprocessroot.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/attributes/fattributevalue.h"
#include "sequencer/foundation/settings/fdefaultpool.h"
#include "sequencer/foundation/settings/flocale.h"
#include "sequencer/mixer/engine/mixerdevice/pluxmixerdevice.h"
#include "sequencer/model/audio/maudiotrack.h"
#include "sequencer/model/edit/commands/mcommand.h"
#include "sequencer/model/media/pmediadescriptor.h"
#include "sequencer/model/media/ppool.h"
#include "sequencer/model/project/imixerchannel.h"
#include "sequencer/model/project/mtrackcolorcontroller.h"
#include "sequencer/model/project/mtrackevent.h"
#include "sequencer/model/project/mtrackeventpreferences.h"
#include "sequencer/model/time/transport/ttransportdevice.h"
#include "sequencer/ui/commands/gaction.h"
#include "sequencer/ui/commands/gactionprocessor.h"
#include "sequencer/ui/commands/gcommand.h"
#include "sequencer/ui/commands/gcommandmanager.h"
#include "sequencer/ui/commands/ukeycode.h"
#include "sequencer/ui/dialogs/unumericinput.h"
#include "sequencer/ui/standard/galternatekeysets.h"
#include "sequencer/ui/umenubar.h"
#include "sequencer/ui/values/controllers/uvaluecontainer.h"
#include "sequencer/ui/values/menus/umenu.h"
#include "sequencer/ui/window/windows/uwindow.h"
#include "tests/app/parrangementfakesystem.h"
#include "tests/app/pmarrickliveapplicationtesting.h"
#include "tests/mixer/engine/barechannel.h"
#include "tests/support/alertrecorder.h"
#include "tests/support/scopedenv.h"
#include "tests/support/tempfolder.h"
#include "tests/support/text.h"
#include "tests/support/ui/commandkeys.h"
#include "tests/support/ui/fakeplatformwindow.h"
#include "tests/support/ui/headlessmainloop.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The live application with the commands' windows answered by the test.
class CommandTestApplication : public TestLiveApplication {
public:
    // Collects the texts in the order they were shown. Nothing empties it between commands, so a
    // test that performs several compares the whole list or clears it first.
    std::vector<std::string> notifications;
    // What the question for a number of tracks returns while askThroughDialog is off. Zero stands
    // for a cancelled question and adds no track.
    int32 trackCountAnswer = 0;
    int32 trackCountAsks = 0;
    int32 mixdowns = 0;
    int32 keyLists = 0;

protected:
    void showCommandNotification(const String& text, int32 durationMs) override {
        // The duration is checked for each notification here, so the tests need to compare the
        // texts only.
        EXPECT_EQ(durationMs, kNotificationMs);
        notifications.push_back(utf8(text));
    }
    int32 askAudioTrackCount() override {
        // Counted before the branch, so that both ways of answering are included and a test can
        // tell that a refused command did not get as far as asking.
        ++trackCountAsks;
        // The program's own number dialog, answered by its unattended test answer.
        if (askThroughDialog) return TestLiveApplication::askAudioTrackCount();
        return trackCountAnswer;
    }

public:
    // When set, the base class's own question runs and takes the answer prepared with
    // UNumericInput::setAnswer, and trackCountAnswer is ignored.
    bool askThroughDialog = false;
    // The mixdown and the key-command editor are replaced by counters: a test sees that the
    // command reached them, without rendering audio or opening a window.
    void runMixdownExport() override { ++mixdowns; }
    void openKeyCommandEditor() override { ++keyLists; }
};

// Lives outside the fixture because the recording query is a plain function pointer, which cannot
// carry a fixture object with it.
bool commandsRecordingNow = false;
bool isRecordingNow() {
    return commandsRecordingNow;
}

// Sends commands to an application whose windows are answered by the test. A project is not opened
// here: a test that needs one calls openProject, so the state without a project can be tested
// first.
class LiveCommandsTest : public LiveApplicationTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(settings.temp.ok());
        // Both pointers name the same object: app is the inherited one, and commands reaches the
        // counters and prepared answers of the test class.
        app = commands = new CommandTestApplication;
        // The flag is global and a test may end with it set, as the availability test does.
        // Without this reset the next test would start as if a take were running.
        commandsRecordingNow = false;
        RLAudioPortHandler::setRecordingQuery(&isRecordingNow);
    }

    // "Interpret" or "CanInterpret" of (category, name) straight to the application.
    int32 send(const char* id, const char* category, const char* name, CmObject* menuItem = nullptr) {
        FMessage message(id);
        auto* action = new GAction(category, name);
        // The item stays the caller's: tests pass one that lives on their stack. It is attached
        // only when given, because most commands have no item to update.
        if (menuItem) action->setObject(GAction::kMenuItemAttribute, menuItem, false);
        message.setObject(GAction::kActionAttribute, action, 1);
        // The answers the tests rely on are 1 for carried out or available, -1 for a known command
        // that is refused now, and 0 for a name that is not handled. Undo and Redo also answer 0
        // when the history has no step that way.
        return app->handleMessage(&message);
    }
    // Carries the command out. ask sends the same action under the other message id, so the two
    // differ only in whether something is meant to happen.
    int32 perform(const char* category, const char* name) {
        return send(GAction::kInterpretMessage, category, name);
    }
    int32 ask(const char* category, const char* name) {
        return send(GAction::kCanInterpretMessage, category, name);
    }

    // Keeps the document in the fixture and returns its root, or null when no project could be
    // made. Callers must check the result before using it.
    MRoot* openProject() {
        document = makeLiveProject("Show");
        return document ? document->getRoot() : nullptr;
    }

    FakeArrangementSystem system;
    // Declared after system on purpose: members are built in order and destroyed in reverse, so
    // the scope that refers to system ends before system does.
    FakeArrangementSystem::Scope systemScope{system};
    CommandTestApplication* commands = nullptr;
    PArrangement* document = nullptr;
};

// Asks about the same commands in three states that build on each other: no project, a project,
// then a take running with that project still open.
TEST_F(LiveCommandsTest, eachCommandAnswersWhetherItIsAvailable) {
    struct Case {
        const char* category;
        const char* name;
        int32 withoutProject;
        int32 withProject;
        int32 whileRecording;
    };
    // The three numbers are the answers in those states. "Lock Record" with -1, 1, 1 needs a
    // project but stays available during a take, while "Export Audio Mixdown" with -1, 1, -1 is
    // refused again once recording starts.
    const Case cases[] = {
        {"File", "Key Commands", 1, 1, 1},
        {"File", "Export Audio Mixdown", -1, 1, -1},
        {"Edit", "Record Enable All Tracks", 1, 1, 1},
        {"Edit", "Global Editing", 1, 1, 1},
        {"Transport", "Locate End", 1, 1, 1},
        {"Transport", "Lock Record", -1, 1, 1},
        {"Transport", "Use MTC", 1, 1, 1},
        {"Project", "Settings", 1, 1, 1},
        {"Project", "Record Panel", -1, 1, 1},
        {"Project", "Select Record Folder", 1, 1, 1},
        {"Project", "Toggle between Track View and Meter View", 1, 1, 1},
        {"Project", "Delete Unused Audio Files", -1, 1, -1},
        {"Project", "Add Audio Tracks", -1, 1, -1},
        {"Project", "Show Marker Track", -1, 1, 1},
        {"Project", "Restore Default Setup", -1, 1, -1},
        {"Project", "Show Next Page", 1, 1, 1},
        {"Project", "Reset Meters", 1, 1, 1},
        {"Project", "Show/Hide Meter Bridge in Track View", 1, 1, 1},
        // Names are compared exactly: these are not the live table's.
        {"Project", "settings", 0, 0, 0},
        {"Zoom", "Zoom In", 0, 0, 0},
    };
    // The pointer to member picks the column to compare, so one loop serves the three states: with
    // &Case::withProject, c.*expected reads the fourth value of each row.
    auto check = [&](const char* state, int32 Case::*expected) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(state) + ": " + c.category + " / " + c.name);
            EXPECT_EQ(ask(c.category, c.name), c.*expected);
        }
    };
    check("no project", &Case::withoutProject);
    ASSERT_NE(openProject(), nullptr);
    check("project", &Case::withProject);
    // The project opened above stays open, so this column describes a take within a project.
    commandsRecordingNow = true;
    check("recording", &Case::whileRecording);
    // Asking carried nothing out.
    EXPECT_EQ(commands->mixdowns + commands->keyLists + commands->trackCountAsks, 0);
    EXPECT_TRUE(commands->notifications.empty());
}

TEST_F(LiveCommandsTest, unavailableCommandsDoNothingWhenPerformed) {
    // No project is open yet. The refusal has to come before the work: the counters below show
    // that neither the export nor the question for a track number was reached.
    EXPECT_EQ(perform(GCommand::kFileCategory, PMarrickLiveApplication::kCommandExportAudioMixdown), -1);
    EXPECT_EQ(perform(GCommand::kProjectCategory, PMarrickLiveApplication::kCommandAddAudioTracks), -1);
    EXPECT_EQ(commands->mixdowns, 0);
    EXPECT_EQ(commands->trackCountAsks, 0);
    ASSERT_NE(openProject(), nullptr);
    // The same command as above now succeeds, so the earlier refusal came from the missing
    // project.
    EXPECT_EQ(perform(GCommand::kFileCategory, PMarrickLiveApplication::kCommandExportAudioMixdown), 1);
    EXPECT_EQ(perform(GCommand::kFileCategory, GCommand::kKeyCommandsName), 1);
    EXPECT_EQ(commands->mixdowns, 1);
    EXPECT_EQ(commands->keyLists, 1);
    // The offline render of a mixdown would stop a running take.
    commandsRecordingNow = true;
    EXPECT_EQ(perform(GCommand::kFileCategory, PMarrickLiveApplication::kCommandExportAudioMixdown), -1);
    // Still 1 from the export before the take, so the refused one did not add to it.
    EXPECT_EQ(commands->mixdowns, 1);
}

TEST_F(LiveCommandsTest, theMainControllersCommandsNeedNoControllerAndReachOne) {
    const char* const names[] = {"Select Record Folder", "Toggle between Track View and Meter View",
                                 "Show Next Page", "Reset Meters", "Show/Hide Meter Bridge in Track View"};
    // No main controller is set at this point. The commands still count as handled, so code that
    // performs them need not know whether there is one.
    for (const char* name : names) EXPECT_EQ(perform(GCommand::kProjectCategory, name), 1) << name;

    auto* main = new RLMainController(nullptr);
    app->setMainController(main);
    // The starting view is read and not assumed. The first command must leave it and the second
    // must return to it, which proves a toggle whichever view comes first.
    const int32 trackView = main->getValue(RLMainController::kTagTrackView);
    EXPECT_EQ(perform(GCommand::kProjectCategory, PLiveCommandTable::kToggleTrackMeterView), 1);
    EXPECT_NE(main->getValue(RLMainController::kTagTrackView), trackView);
    EXPECT_EQ(perform(GCommand::kProjectCategory, PLiveCommandTable::kToggleTrackMeterView), 1);
    EXPECT_EQ(main->getValue(RLMainController::kTagTrackView), trackView);
    // The application lets go of the controller before it is released, so it is not left with a
    // pointer to a deleted object.
    app->setMainController(nullptr);
    main->release();
}

// Has the signature the toggler expects from a view maker, and ignores the name and the
// controller: the panel's window just needs some view to hold.
UView* makeCommandsPanelView(const char8*, FController*) {
    return new UView(URect(FRect(0, 0, 320, 180)), nullptr);
}

TEST_F(LiveCommandsTest, easyRecordOpensTheRecordPanelAndLeavesAnOpenOneOpen) {
    // Has to exist before the first command, which opens a window, and it outlives the closing of
    // that window below.
    FakePlatformWindowFactory platformWindows;
    // The view maker is static, so it is set back to null at the end of the test for the tests
    // that follow.
    RLRecordPanelToggler::setViewMaker(&makeCommandsPanelView);
    auto* main = new RLMainController(nullptr);
    app->setMainController(main);
    ASSERT_NE(openProject(), nullptr);
    // The first round opens the panel, the second finds it open. If the command toggled the panel
    // or its Record value, the second round would see a closed window or a 0.
    for (int32 round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        EXPECT_EQ(perform(TransportDevice::kCommandCategory, PLiveCommandTable::kLockRecord), 1);
        RLRecordPanelToggler* toggler = main->getRecordPanelToggler();
        ASSERT_NE(toggler, nullptr);
        ASSERT_NE(toggler->getWindow(), nullptr);
        EXPECT_TRUE(toggler->getWindow()->isWindowOpen());
        // The panel itself took the command: Easy Record switched its Record on.
        RLRecordPanelController* panel = toggler->getPanel();
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(panel->getValues()->getIntValue(RLRecordPanelController::kTagRecord), 1);
    }
    // The panel's window is closed while the controller and the window factory still exist. Only
    // then is the controller taken from the application and released.
    main->closeProjectViews();
    app->setMainController(nullptr);
    main->release();
    RLRecordPanelToggler::setViewMaker(nullptr);
}

// A view of the main window that takes the settings command (or passes it on).
class SettingsTaker : public UView {
public:
    // All views of one test share the list behind the reference, which shows the order in which
    // they were asked. The list must therefore outlive the views.
    SettingsTaker(int32 answer, std::vector<int32>& heard)
        : UView(URect(FRect(0, 0, 10, 10)), nullptr), answer(answer), heard(heard) {}
    int32 handleMessage(FMessage* message) override {
        auto* action =
            message ? dynamic_cast<GAction*>(message->getObject(GAction::kActionAttribute)) : nullptr;
        // A null message, a message without an action and an action of another name all go on to
        // the base class, so the view behaves like a plain one for everything but the settings
        // command.
        if (!action || !(action->getName() == ConstString("Settings"))) return UView::handleMessage(message);
        // The answer also serves as the view's mark in the list: 0 is a view that passes the
        // command on, 1 a view that takes it.
        heard.push_back(answer);
        return answer;
    }

private:
    int32 answer;
    std::vector<int32>& heard;
};

TEST_F(LiveCommandsTest, settingsGoToTheMainWindowsViewsUntilOneTakesThem) {
    // Without a main window nothing takes them; the command is still available.
    EXPECT_EQ(perform(GCommand::kProjectCategory, PLiveCommandTable::kSettings), 1);

    // Installed before the main window is made and still there when it is closed.
    FakePlatformWindowFactory platformWindows;
    UWindow* window = app->createMainWindow();
    ASSERT_NE(window, nullptr);
    std::vector<int32> heard;
    // The outer view passes the command on and its inner view takes it. The third view, added to
    // the window afterwards, would take it as well, and if it were asked the list would read 0, 1,
    // 1.
    auto* outer = new SettingsTaker(0, heard);
    outer->addSubView(new SettingsTaker(1, heard));
    window->addSubView(outer);
    window->addSubView(new SettingsTaker(1, heard));
    EXPECT_EQ(perform(GCommand::kProjectCategory, PLiveCommandTable::kSettings), 1);
    // Depth first: the outer view, its inner view, which takes them, and no later one.
    EXPECT_EQ(heard, (std::vector<int32>{0, 1}));
    // Closed while heard, which the views refer to, is still in scope.
    window->close();
    app->setMainController(nullptr);
}

TEST_F(LiveCommandsTest, globalEditingTogglesStoresTellsAndChecksItsItem) {
    // The mode is taken as found, and all expectations below are relative to it.
    const bool before = app->getGlobalEditMode();
    UCommandMenuItem item(String(u"Global Editing (All Tracks)"));
    // With an item attached, asking whether the command is available also sets the item's check
    // mark from the current mode.
    EXPECT_EQ(send(GAction::kCanInterpretMessage, "Edit", PLiveCommandTable::kGlobalEditing, &item), 1);
    EXPECT_EQ((item.getFlags() & UMenuItem::kItemChecked) != 0, before);

    EXPECT_EQ(perform(GCommand::kEditCategory, PLiveCommandTable::kGlobalEditing), 1);
    EXPECT_EQ(app->getGlobalEditMode(), !before);
    int32 stored = -1;
    // The new mode must already be in the settings right after the command, without the
    // application being closed or saved first.
    ASSERT_TRUE(FDefaultPool::instance()->getInt(TrackEventPreferences::kEditSection,
                                                 PMarrickLiveApplication::kGlobalEditModeKey, stored));
    EXPECT_EQ(stored != 0, !before);
    EXPECT_EQ(send(GAction::kCanInterpretMessage, "Edit", PLiveCommandTable::kGlobalEditing, &item), 1);
    EXPECT_EQ((item.getFlags() & UMenuItem::kItemChecked) != 0, !before);

    // The second toggle tests the way back, and it also returns the mode to what the test found.
    EXPECT_EQ(perform(GCommand::kEditCategory, PLiveCommandTable::kGlobalEditing), 1);
    EXPECT_EQ(app->getGlobalEditMode(), before);
    // The two texts follow from the starting mode: if it was off, the first command reports
    // "Global Editing Enabled" and the second "Global Editing Disabled"; if it was on, the other
    // way round.
    const std::vector<std::string> told = {before ? "Global Editing Disabled" : "Global Editing Enabled",
                                           before ? "Global Editing Enabled" : "Global Editing Disabled"};
    EXPECT_EQ(commands->notifications, told);
}

TEST_F(LiveCommandsTest, addedTracksAreOneUndoStepAndACancelAddsNone) {
    ASSERT_TRUE(RLAudioPortHandler::registerAudioTrackClass());
    MRoot* root = openProject();
    ASSERT_NE(root, nullptr);
    const size_t before = RLAudioPortHandler::collectAudioTracks(root).size();
    GActionProcessorBase* processor = MCommand::chooseProcessor(root);
    ASSERT_NE(processor, nullptr);
    // The step on top of the history before the command. After a cancel the same pointer must
    // still be there, which shows that not even an empty step was recorded.
    GAction* lastStep = processor->getUndoAction();

    commands->trackCountAnswer = 0;
    // A cancelled question still answers 1, because the command was available and was handled. The
    // cancel shows only in the unchanged tracks and history.
    EXPECT_EQ(perform(GCommand::kProjectCategory, PMarrickLiveApplication::kCommandAddAudioTracks), 1);
    EXPECT_EQ(RLAudioPortHandler::collectAudioTracks(root).size(), before);
    EXPECT_EQ(processor->getUndoAction(), lastStep);

    commands->trackCountAnswer = 3;
    EXPECT_EQ(perform(GCommand::kProjectCategory, PMarrickLiveApplication::kCommandAddAudioTracks), 1);
    // Three tracks appear as one step, so the single undo below must bring the count from before +
    // 3 back to before.
    EXPECT_EQ(RLAudioPortHandler::collectAudioTracks(root).size(), before + 3);
    GAction* step = processor->getUndoAction();
    ASSERT_NE(step, nullptr);
    EXPECT_EQ(utf8(step->getTitle()), "Add Audio Tracks");
    ASSERT_TRUE(processor->undo());
    EXPECT_EQ(RLAudioPortHandler::collectAudioTracks(root).size(), before);
    // One question for each of the two commands; the undo asked nothing.
    EXPECT_EQ(commands->trackCountAsks, 2);
}

// Tracks the command adds take (or wait for) their automatic colours by the auto colour mode. The
// live program has no track list view, so no new track has a previous one: the previous-track
// modes give the first automatic index.
TEST_F(LiveCommandsTest, addedTracksTakeOrAwaitTheirAutomaticColoursByTheMode) {
    ASSERT_TRUE(RLAudioPortHandler::registerAudioTrackClass());
    MRoot* root = openProject();
    ASSERT_NE(root, nullptr);
    struct Case {
        const char* name;
        int32 mode;
        // Whether the mode gives new tracks an automatic colour, either at once or later. The
        // check below accepts both.
        bool coloured;
    };
    const Case cases[] = {
        {"the default colour", MTrackEventColorController::kUseDefaultColor, false},
        {"the previous track's colour", MTrackEventColorController::kUsePreviousColor, true},
        {"the previous track's colour +1", MTrackEventColorController::kUsePreviousColorPlusOne, true},
    };
    // The mode is global, so it is remembered here and put back after the last case.
    const int32 modeBefore = MTrackEventColorController::getAutoColorMode();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MTrackEventColorController::setAutoColorMode(c.mode);
        // The tracks of earlier cases are not undone, so the list grows by two each time. The loop
        // below takes the entries from before.size() on as the new ones, which relies on new
        // tracks being listed after the old.
        const std::vector<MAudioTrackEvent*> before = RLAudioPortHandler::collectAudioTracks(root);
        commands->trackCountAnswer = 2;
        EXPECT_EQ(perform(GCommand::kProjectCategory, PMarrickLiveApplication::kCommandAddAudioTracks), 1);
        const std::vector<MAudioTrackEvent*> after = RLAudioPortHandler::collectAudioTracks(root);
        ASSERT_EQ(after.size(), before.size() + 2);
        for (size_t k = before.size(); k < after.size(); ++k) {
            // A track the project has activated on its device has its colour; one not activated
            // yet still waits for it.
            MAudioTrackEvent* track = after[k];
            int32 index = -1;
            // Having a colour is not enough: it must be the first automatic index. Otherwise a
            // track given some other colour would pass.
            const bool chosen =
                track->getColorIndex(&index) && index == MTrackEventColorController::kFirstAutoIndex;
            const FIntIDAttribute* mark = track->findAttribute(MTrackEventColorController::kAutoColorId);
            // The mark counts only as an integer attribute with the value 1, so a missing
            // attribute or another value means that the track is not waiting.
            const bool waits = mark && mark->isInteger() && mark->getInt() == 1;
            // For the coloured modes one of the two is sufficient, and for the default colour
            // neither may hold, so a track left waiting by mistake fails too.
            EXPECT_EQ(chosen || waits, c.coloured) << k;
        }
    }
    MTrackEventColorController::setAutoColorMode(modeBefore);
}

TEST_F(LiveCommandsTest, theTrackNumberDialogTakesOneTo500TracksAsOneUndoStep) {
    ASSERT_TRUE(RLAudioPortHandler::registerAudioTrackClass());
    MRoot* root = openProject();
    ASSERT_NE(root, nullptr);
    GActionProcessorBase* processor = MCommand::chooseProcessor(root);
    ASSERT_NE(processor, nullptr);
    // Sends the question through the program's own dialog, so that its limits are part of what is
    // tested.
    commands->askThroughDialog = true;
    struct Case {
        const char* name;
        bool confirmed;
        int32 typed;
        size_t added;
    };
    // Typing 501 gives 500 tracks: a number above the limit is reduced to it and not refused. The
    // cancelled row adds nothing, whatever number stands beside it.
    const Case cases[] = {
        {"the most", true, 500, 500},
        {"one more than the most is 500", true, 501, 500},
        {"the least", true, 1, 1},
        {"cancelled", false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const size_t before = RLAudioPortHandler::collectAudioTracks(root).size();
        GAction* lastStep = processor->getUndoAction();
        // The answer has to be ready beforehand, because the dialog runs and returns within the
        // command.
        UNumericInput::setAnswer(c.confirmed, c.typed);
        EXPECT_EQ(perform(GCommand::kProjectCategory, PMarrickLiveApplication::kCommandAddAudioTracks), 1);
        // Takes the prepared answer away again, so that a later dialog is not confirmed with this
        // number.
        UNumericInput::setCancel();
        EXPECT_EQ(utf8(UNumericInput::getLastTitle()), "Add Audio Tracks");
        EXPECT_EQ(RLAudioPortHandler::collectAudioTracks(root).size(), before + c.added);
        // The cancelled case ends here, because it recorded no step: an undo would take back
        // something that this case did not do.
        if (c.added == 0) {
            EXPECT_EQ(processor->getUndoAction(), lastStep);
            continue;
        }
        // All of them are one step: one undo takes every one back.
        GAction* step = processor->getUndoAction();
        ASSERT_NE(step, nullptr);
        EXPECT_EQ(utf8(step->getTitle()), "Add Audio Tracks");
        ASSERT_TRUE(processor->undo());
        // Going back to the starting count also keeps the cases independent, as the next one opens
        // the same project with the same number of tracks.
        EXPECT_EQ(RLAudioPortHandler::collectAudioTracks(root).size(), before);
    }
}

TEST_F(LiveCommandsTest, theMarkerTrackIsShownAndHiddenAsUndoStepsAndItsItemFollows) {
    UCommandMenuItem item(String(u"Show Marker Track"));
    // Without a project the item still gets its title.
    EXPECT_EQ(send(GAction::kCanInterpretMessage, "Project", PLiveCommandTable::kShowMarkerTrack, &item), -1);
    EXPECT_EQ(utf8(item.getTitle()), "Show Marker Track");

    MRoot* root = openProject();
    ASSERT_NE(root, nullptr);
    // The project has its marker track from the start. The command changes whether it is shown,
    // not whether it exists.
    ASSERT_NE(root->getMarkerTrack(), nullptr);
    GActionProcessorBase* processor = MCommand::chooseProcessor(root);
    ASSERT_NE(processor, nullptr);
    const bool shownAtStart = PMarrickLiveApplication::isMarkerTrackShown(root);
    // Two rounds cover both directions whatever the starting state is, and end where they began.
    for (int32 round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        const bool shown = PMarrickLiveApplication::isMarkerTrackShown(root);
        EXPECT_EQ(perform(GCommand::kProjectCategory, PLiveCommandTable::kShowMarkerTrack), 1);
        EXPECT_NE(PMarrickLiveApplication::isMarkerTrackShown(root), shown);
        GAction* step = processor->getUndoAction();
        ASSERT_NE(step, nullptr);
        // The step is named after what was done, the item after what choosing it would do next. If
        // the track was shown, the step is called "Hide Marker Track" and the item then reads
        // "Show Marker Track".
        EXPECT_EQ(utf8(step->getTitle()), shown ? "Hide Marker Track" : "Show Marker Track");
        EXPECT_EQ(send(GAction::kCanInterpretMessage, "Project", PLiveCommandTable::kShowMarkerTrack, &item),
                  1);
        EXPECT_EQ(utf8(item.getTitle()), shown ? "Show Marker Track" : "Hide Marker Track");
    }
    EXPECT_EQ(PMarrickLiveApplication::isMarkerTrackShown(root), shownAtStart);
    // Takes back the second round only, so the track is in the state after the first round, the
    // opposite of the start.
    ASSERT_TRUE(processor->undo());
    EXPECT_NE(PMarrickLiveApplication::isMarkerTrackShown(root), shownAtStart);
}

// Edit, Undo and Redo (Ctrl+Z, Ctrl+Shift+Z, the Edit menu) walk the project's own history, are
// offered only while it holds a step that way, and are refused while a take runs.
TEST_F(LiveCommandsTest, editUndoAndRedoWalkTheProjectsHistory) {
    MRoot* root = openProject();
    ASSERT_NE(root, nullptr);
    const bool shownAtStart = PMarrickLiveApplication::isMarkerTrackShown(root);
    // Zero, not -1: with an empty history the command is not offered, while -1 is the refusal
    // during a take further down.
    EXPECT_EQ(ask(GCommand::kEditCategory, GCommand::kUndoName), 0) << "a new project has nothing to undo";
    // Records the one step that the table below walks back and forth over.
    EXPECT_EQ(perform(GCommand::kProjectCategory, PLiveCommandTable::kShowMarkerTrack), 1);
    ASSERT_NE(PMarrickLiveApplication::isMarkerTrackShown(root), shownAtStart);

    struct Step {
        const char* name;
        bool shownAfter; // whether the marker track shows, against the start
        int32 undoOffered;
        int32 redoOffered;
    };
    // With a single step in the history, exactly one direction is open at a time. After Undo the
    // marker track is as at the start, Undo answers 0 and Redo 1; after Redo it is the reverse.
    const Step steps[] = {
        {GCommand::kUndoName, false, 0, 1},
        {GCommand::kRedoName, true, 1, 0},
        {GCommand::kUndoName, false, 0, 1},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        EXPECT_EQ(perform(GCommand::kEditCategory, step.name), 1);
        // Comparing with the start first makes the row hold for a project that opens with the
        // marker track shown as well as for one with it hidden.
        EXPECT_EQ(PMarrickLiveApplication::isMarkerTrackShown(root) != shownAtStart, step.shownAfter);
        EXPECT_EQ(ask(GCommand::kEditCategory, GCommand::kUndoName), step.undoOffered);
        EXPECT_EQ(ask(GCommand::kEditCategory, GCommand::kRedoName), step.redoOffered);
    }

    // The table ended with an Undo, so there is a step to redo. The refusals below can therefore
    // only come from the running take, not from an empty history.
    commandsRecordingNow = true;
    EXPECT_EQ(ask(GCommand::kEditCategory, GCommand::kRedoName), -1);
    EXPECT_EQ(perform(GCommand::kEditCategory, GCommand::kRedoName), -1);
    EXPECT_EQ(PMarrickLiveApplication::isMarkerTrackShown(root), shownAtStart) << "a redo ran during a take";
}

// "Edit" / "History" shows the history that Undo walks: the project's own, not the application's
// (which holds none of the project's edits).
TEST_F(LiveCommandsTest, theEditHistoryIsTheProjectsHistory) {
    // Passed by reference because findHistoryProcessor asks for it. The test looks at the returned
    // history only.
    UWindow* owner = nullptr;
    EXPECT_EQ(app->findHistoryProcessor(owner), GActionProcessorBase::getDefaultProcessor())
        << "without a project the application's own history";
    MRoot* root = openProject();
    ASSERT_NE(root, nullptr);
    ASSERT_NE(root->getActionProcessor(), nullptr);
    // Gives the project's history a step, so that the check for an undo action below has something
    // to find.
    EXPECT_EQ(perform(GCommand::kProjectCategory, PLiveCommandTable::kShowMarkerTrack), 1);
    EXPECT_EQ(app->findHistoryProcessor(owner), root->getActionProcessor());
    EXPECT_NE(root->getActionProcessor()->getUndoAction(), nullptr)
        << "the step Undo takes back is listed there";
    EXPECT_EQ(ask(GCommand::kEditCategory, GCommand::kHistoryName), 1);
}

// The Edit menu's Undo and Redo entries ask their commands each time the menu is refreshed (as
// before it drops down): they can be chosen while the history holds a step that way, and choosing
// one walks the history.
TEST_F(LiveCommandsTest, theEditMenusUndoAndRedoFollowTheProjectsHistory) {
    MRoot* root = openProject();
    ASSERT_NE(root, nullptr);
    UMenuBar* bar = app->createMenuBar();
    ASSERT_NE(bar, nullptr);
    UMenu* edit = bar->getMenu(1);
    ASSERT_NE(edit, nullptr);
    // Makes sure that index 1 is the Edit menu before items are looked up in it by number.
    ASSERT_EQ(utf8(edit->getName()), "Edit");
    // Tags 8 and 9 belong to Undo and Redo. The items are kept as pointers into the menu, so they
    // are valid until the bar is released.
    UMenuItem* undo = edit->findItemByTag(8);
    UMenuItem* redo = edit->findItemByTag(9);
    ASSERT_TRUE(undo && redo);
    const bool shownAtStart = PMarrickLiveApplication::isMarkerTrackShown(root);
    // Refreshes the entries, as opening the menu would. Their state is a stored answer, so it says
    // something about the history only after this call.
    edit->canSelect();
    EXPECT_FALSE(undo->isEnabled()) << "a new project has nothing to undo";
    EXPECT_FALSE(redo->isEnabled());
    // Performed on the application and not through the menu, so the entries can learn of it only
    // from the next refresh.
    EXPECT_EQ(perform(GCommand::kProjectCategory, PLiveCommandTable::kShowMarkerTrack), 1);

    struct Step {
        const char* name;
        UMenuItem* chosen; // null: the menu is only refreshed
        bool shownAfter;   // whether the marker track shows, against the start
        bool undoEnabled;
        bool redoEnabled;
    };
    // The first row chooses nothing and shows that a refresh alone picks up the new step. The next
    // two choose the entry that the row before enabled, so the order of the rows matters.
    const Step steps[] = {
        {"after the step", nullptr, true, true, false},
        {"undo", undo, false, false, true},
        {"redo", redo, true, true, false},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        if (step.chosen) {
            EXPECT_TRUE(step.chosen->select());
        }
        // Checked before the refresh, so a change of the marker track comes from choosing the
        // entry and not from asking it.
        EXPECT_EQ(PMarrickLiveApplication::isMarkerTrackShown(root) != shownAtStart, step.shownAfter);
        edit->canSelect();
        EXPECT_EQ(undo->isEnabled(), step.undoEnabled);
        EXPECT_EQ(redo->isEnabled(), step.redoEnabled);
    }
    bar->release();
}

TEST_F(LiveCommandsTest, aProjectWhoseMediaAreAllUsedKeepsThemAndSaysSo) {
    MRoot* root = openProject();
    ASSERT_NE(root, nullptr);
    // Cleared first, so that the last check tells whether this command asked for a save. With
    // nothing removed, the project has no change to store.
    app->setSaveAfterRecording(false);
    EXPECT_EQ(perform(GCommand::kProjectCategory, PLiveCommandTable::kDeleteUnusedAudioFiles), 1);
    EXPECT_EQ(commands->notifications, std::vector<std::string>{"All audio files are used"});
    EXPECT_FALSE(app->isSaveAfterRecordingPending());
}

TEST_F(LiveCommandsTest, unusedMediaLeaveThePoolButOnlyFilesInsideTheProjectGoToTheTrash) {
    TempFolder outside("b4-outside");
    ASSERT_TRUE(outside.ok());
    outside.makeFolder("trash-home");
    // On Linux desktops the trash lies in the "Trash" folder of the data home. Pointing that at
    // the test's own folder keeps the files out of the user's trash and lets the test look for
    // them.
    ScopedEnv dataHome("XDG_DATA_HOME", outside.nativeOf("trash-home"));
    MRoot* root = openProject();
    ASSERT_NE(root, nullptr);
    PPool* pool = root->getPool();
    ASSERT_NE(pool, nullptr);
    projects.makeFolder("Show/Audio");
    // Four letters are enough, as the test looks at where the files end up and not at their
    // content.
    projects.writeFile("Show/Audio/old take.wav", "RIFF");
    outside.writeFile("borrowed.wav", "RIFF");
    // A medium outside the project folder is never erased, not even a recording of this program's
    // or one from a given source.
    const FNPath insidePath = projects.path("Show/Audio/old take.wav");
    const FNPath outsidePath = outside.path("borrowed.wav");
    // The test keeps its own reference to both descriptors until the end, so the pool can still be
    // asked about them after it has dropped them.
    auto* inside = new PMediaDescriptor(&insidePath);
    auto* borrowed = new PMediaDescriptor(&outsidePath);
    ASSERT_TRUE(pool->addMedia(inside));
    // Marked as recorded and new, the flags that speak most for the file being the program's own.
    // Its place outside the project folder must still protect it.
    borrowed->setStateFlag(PMediaDescriptor::kRecorded | PMediaDescriptor::kNewFile, true);
    ASSERT_TRUE(pool->addMedia(borrowed));
    app->setSaveAfterRecording(false);

    EXPECT_EQ(perform(GCommand::kProjectCategory, PLiveCommandTable::kDeleteUnusedAudioFiles), 1);
    // Both media leave the pool, but the text counts files moved to the trash, and that is one.
    EXPECT_EQ(commands->notifications, std::vector<std::string>{"1 files trashed"});
    EXPECT_FALSE(projects.exists("Show/Audio/old take.wav"));
    EXPECT_TRUE(outside.exists("trash-home/Trash/files/old take.wav"));
    EXPECT_TRUE(outside.exists("borrowed.wav"));
    EXPECT_FALSE(pool->containsMedia(inside));
    EXPECT_FALSE(pool->containsMedia(borrowed));
    // The pool has lost entries, so the project differs from its file and has to be saved.
    EXPECT_TRUE(app->isSaveAfterRecordingPending());
    inside->release();
    borrowed->release();
}

// A project that moved, saved under a new name in another folder or read from a copy of its
// folder, works in the folder of its file: deleting its unused audio files never erases a take of
// the folder it came from (which the project there still plays), and its mixdowns and "Audio"
// folder are in the new folder.
TEST_F(LiveCommandsTest, aMovedProjectErasesOnlyTheFilesOfItsNewFolder) {
    TempFolder outside("b4-moved");
    ASSERT_TRUE(outside.ok());
    outside.makeFolder("trash-home");
    ScopedEnv dataHome("XDG_DATA_HOME", outside.nativeOf("trash-home"));
    struct Case {
        const char* what;
        bool savedAs;
    };
    const Case cases[] = {{"saved as", true}, {"opened from a copied folder", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The two cases use project folders of their own, "Gig" and "Band", because they run one
        // after the other in the same temporary folder.
        const std::string from = c.savedAs ? "Gig" : "Band";
        const std::string to = c.savedAs ? "Gig2" : "Band copy";
        document = makeLiveProject(from);
        ASSERT_NE(document, nullptr);
        projects.makeFolder(from + "/Audio");
        projects.writeFile(from + "/Audio/Kick_01.wav", "RIFF");
        projects.makeFolder(to);
        projects.makeFolder(to + "/Audio");
        projects.writeFile(to + "/Audio/Snare_01.wav", "RIFF");
        // A save under a new name names the file after its new folder, "Gig2/Gig2.rlpr". A copied
        // folder keeps the file's name, "Band copy/Band.rlpr".
        const std::string file = to + "/" + (c.savedAs ? to : from) + ".rlpr";
        const FNPath target = projects.path(file);
        if (c.savedAs) {
            ASSERT_TRUE(app->saveDocument(document, &target));
        } else {
            // Without a target the project is saved to its own file. The bytes copied next are
            // therefore those of a project written in the old folder, which is what makes the
            // opened copy a moved one.
            ASSERT_TRUE(app->saveDocument(document, nullptr));
            projects.writeFile(file, projects.readFile(from + "/" + from + ".rlpr"));
            // The copy asks which folder to work in; "New (1)" takes the copy's.
            AlertRecorder alerts;
            // The question comes up while the document is being opened, so its answer must be set
            // before.
            alerts.setAnswer(1);
            // From here on document is the copy. The project it was copied from stays open in the
            // application until the loop at the end removes all documents.
            document = static_cast<PArrangement*>(app->openDocument(&target, 0));
            ASSERT_NE(document, nullptr);
            // Searching from position 0 backwards and expecting 0 means that the text starts with
            // this sentence. What follows it is left open.
            EXPECT_EQ(std::string(alerts.getLastText().text8()).rfind("The project file has been moved!", 0),
                      0u);
        }
        // From here on both cases are the same: the document belongs to the new file, whichever
        // way it got there.
        ASSERT_TRUE(document->getPath() && document->getPath()->isEqual(&target));
        MRoot* root = document->getRoot();
        ASSERT_NE(root, nullptr);
        const FNPath newFolder = projects.path(to, FPath::kFolder);
        ASSERT_NE(root->getWorkingDirectory(), nullptr);
        EXPECT_EQ(utf8(pathText(*root->getWorkingDirectory())), utf8(pathText(newFolder)));

        PPool* pool = root->getPool();
        ASSERT_NE(pool, nullptr);
        const FNPath oldTake = projects.path(from + "/Audio/Kick_01.wav");
        const FNPath newTake = projects.path(to + "/Audio/Snare_01.wav");
        auto* old = new PMediaDescriptor(&oldTake);
        auto* own = new PMediaDescriptor(&newTake);
        // Both takes are put into the pool by hand and no track uses them, so both count as
        // unused. The folder alone decides which file is erased.
        ASSERT_TRUE(pool->addMedia(old));
        ASSERT_TRUE(pool->addMedia(own));
        // The application is shared by both cases, so the text from the first would still be in
        // the list.
        commands->notifications.clear();
        EXPECT_EQ(perform(GCommand::kProjectCategory, PLiveCommandTable::kDeleteUnusedAudioFiles), 1);
        EXPECT_EQ(commands->notifications, std::vector<std::string>{"1 files trashed"});
        EXPECT_TRUE(projects.exists(from + "/Audio/Kick_01.wav")) << "the other project's take stays";
        EXPECT_FALSE(projects.exists(to + "/Audio/Snare_01.wav"));
        old->release();
        own->release();
        while (app->countDocuments() > 0) app->removeDocument(app->getDocument(0));
    }
}

TEST_F(LiveCommandsTest, theGlobalEditModeBelongsToItsApplicationObject) {
    app->setGlobalEditMode(true);
    ASSERT_TRUE(app->getGlobalEditMode());
    // The program's next application object (as in a test process that makes several) starts
    // with the mode off: the last object's mode does not outlive it.
    if (FMessenger* messenger = FMessenger::instance())
        messenger->cancelMessages(static_cast<CmObject*>(app));
    // Messages still posted to the object are cancelled just above, so that none is delivered to
    // it after the release.
    app->release();
    // Both pointers have to move to the new object, because send uses app and the rest of the
    // fixture must not keep the released one.
    app = commands = new CommandTestApplication;
    EXPECT_FALSE(app->getGlobalEditMode());
    UCommandMenuItem item(String(u"Global Editing (All Tracks)"));
    EXPECT_EQ(send(GAction::kCanInterpretMessage, "Edit", PLiveCommandTable::kGlobalEditing, &item), 1);
    EXPECT_EQ(item.getFlags() & UMenuItem::kItemChecked, 0);
}

TEST_F(LiveCommandsTest, theTrashCountIsOfFilesMovedAndAFileThatCannotMoveIsNamed) {
    struct Case {
        const char* name;
        // Whether the second unused medium's file is still on disk.
        bool secondFileThere;
        // Whether the trash can be written (its data home is a plain file otherwise).
        bool trashWritable;
        // What the user is told about files moved. It stays empty when none could be moved, and a
        // warning takes its place.
        std::vector<std::string> notifications;
        int32 warnings;
        // Whether both media have left the pool, not whether some are left in it. The checks below
        // therefore compare containsMedia with its negation.
        bool mediaLeft;
        bool saveSet;
    };
    // In the second row the file is already missing: its medium still leaves the pool, but the
    // text says one file. In the third nothing can be moved, so the media stay, a warning appears
    // and no save is asked for.
    const Case cases[] = {
        {"both files moved", true, true, {"2 files trashed"}, 0, true, true},
        {"a file already gone is not counted", false, true, {"1 files trashed"}, 0, true, true},
        {"no file can be moved", true, false, {}, 1, false, false},
    };
    int32 round = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder outside("m1-trash");
        ASSERT_TRUE(outside.ok());
        // With a plain file where the data home should be, no trash folder can be made below it,
        // so moving a file there fails.
        if (c.trashWritable)
            outside.makeFolder("data-home");
        else
            outside.writeFile("data-home", "not a folder");
        ScopedEnv dataHome("XDG_DATA_HOME", outside.nativeOf("data-home"));
        // A new name for each case, "Show0", "Show1" and "Show2", because the projects share one
        // temporary folder and leftovers of one case would disturb the next.
        const std::string project = "Show" + std::to_string(round++);
        document = makeLiveProject(project);
        ASSERT_NE(document, nullptr);
        PPool* pool = document->getRoot()->getPool();
        ASSERT_NE(pool, nullptr);
        projects.makeFolder(project + "/Audio");
        projects.writeFile(project + "/Audio/take one.wav", "RIFF");
        if (c.secondFileThere) projects.writeFile(project + "/Audio/take two.wav", "RIFF");
        const FNPath firstPath = projects.path(project + "/Audio/take one.wav");
        const FNPath secondPath = projects.path(project + "/Audio/take two.wav");
        auto* first = new PMediaDescriptor(&firstPath);
        auto* second = new PMediaDescriptor(&secondPath);
        ASSERT_TRUE(pool->addMedia(first));
        ASSERT_TRUE(pool->addMedia(second));
        // The save flag, the notifications and the warnings all live in the one application, so
        // they are cleared before each command. Otherwise a case would see the results of the one
        // before.
        app->setSaveAfterRecording(false);
        commands->notifications.clear();
        app->texts.clear();

        EXPECT_EQ(perform(GCommand::kProjectCategory, PLiveCommandTable::kDeleteUnusedAudioFiles), 1);
        EXPECT_EQ(commands->notifications, c.notifications);
        // Fatal because the first text is read next, and the list may be empty.
        ASSERT_EQ(static_cast<int32>(app->texts.size()), c.warnings);
        if (c.warnings > 0) {
            // The warning names each file left behind.
            EXPECT_NE(app->texts[0].find("\"take one.wav\""), std::string::npos) << app->texts[0];
            EXPECT_NE(app->texts[0].find("\"take two.wav\""), std::string::npos) << app->texts[0];
        }
        // A medium whose file stays in the folder stays in the pool.
        EXPECT_EQ(pool->containsMedia(first), !c.mediaLeft);
        EXPECT_EQ(pool->containsMedia(second), !c.mediaLeft);
        // The first take is on disk in all cases, so afterwards it is there exactly when the trash
        // could not take it.
        EXPECT_EQ(projects.exists(project + "/Audio/take one.wav"), !c.trashWritable);
        EXPECT_EQ(app->isSaveAfterRecordingPending(), c.saveSet);
        first->release();
        second->release();
        app->removeDocument(document);
        // The document has just been removed from the application, so the fixture must not hold on
        // to it.
        document = nullptr;
    }
}

TEST_F(LiveCommandsTest, languageItemsCheckTheCurrentLanguageAndChooseOne) {
    FLocale* locale = FLocale::instance();
    const int32 current = locale->getLanguageIndex();
    // Sends a menu message by tag, as the menu bar would. The item is optional: asking needs one
    // to put the check mark on, choosing does not.
    auto menuMessage = [&](const char* id, int64 tag, UMenuItem* item) {
        FMessage message(id);
        message.setInt(UMenuItem::kTagAttribute, tag);
        if (item) message.setObject(UMenuItem::kItemAttribute, item, 0);
        return app->handleMessage(&message);
    };
    UCommandMenuItem item;
    EXPECT_EQ(menuMessage(UMenuItem::kCanSelectMessage, PMarrickLiveApplication::kLanguageFirstTag + current,
                          &item),
              1);
    EXPECT_TRUE(item.getFlags() & UMenuItem::kItemChecked);
    // Gives an index that differs from the current one in any case: 2, or 1 when the current one
    // is 2.
    const int32 other = current == 2 ? 1 : 2;
    EXPECT_EQ(
        menuMessage(UMenuItem::kCanSelectMessage, PMarrickLiveApplication::kLanguageFirstTag + other, &item),
        1);
    // The same item was checked a moment ago, so the application must take the mark off and not
    // merely leave it alone.
    EXPECT_FALSE(item.getFlags() & UMenuItem::kItemChecked);

    EXPECT_EQ(
        menuMessage(UMenuItem::kSelectMessage, PMarrickLiveApplication::kLanguageFirstTag + other, nullptr),
        1);
    EXPECT_EQ(locale->getLanguageIndex(), other);
    // A tag past the Language items is not one of them.
    EXPECT_EQ(menuMessage(UMenuItem::kSelectMessage, PMarrickLiveApplication::kLanguageLastTag + 1, nullptr),
              0);
    EXPECT_EQ(locale->getLanguageIndex(), other);
    // The locale is shared by the process, so the language found at the start is put back.
    locale->setLanguageIndex(current);
}

// The manager's action that steps through the user's alternative key sets is a command of the
// live product: registered without a key (so the key-command editor lists it and a user gives it
// one), and performing it applies the sets in turn. The sets bind one free key, first to a
// command without a key of its own, then to the toggle itself.
TEST_F(LiveCommandsTest, theAlternateKeySetToggleIsACommandThatStepsThroughTheSets) {
    // The key eight places after F1, with Control and Shift held.
    const UKeyCode key(0, UKeyCode::kF1 + 8, UKeyCode::kControl | UKeyCode::kShift);
    const char* toggle = GCommandManager::kToggleAlternateKeyCommandsName;
    GCommandManager* manager = GCommandManager::instance();
    // Puts the live commands into the shared manager, where the toggle is then looked up like any
    // other command.
    PMarrickLiveApplication::registerCommandTable();
    GCommand* command = manager->findCommand(GCommand::kFileCategory, toggle);
    ASSERT_NE(command, nullptr);
    EXPECT_EQ(command->getKeyCount(), 0);
    EXPECT_TRUE(boundKeys(*manager, GCommand::kFileCategory, toggle).empty());
    // Must hold before the sets are written: if some command already had this key, the owners
    // found below would not show what the sets did.
    ASSERT_EQ(commandForKey(*manager, key), nullptr) << "the sets' key is free";

    // Set "A" gives the key to "Edit" / "Split Loop", set "B" to the toggle.
    const std::pair<const char16*, const char*> sets[] = {{u"A", GCommand::kEditCategory},
                                                          {u"B", GCommand::kFileCategory}};
    for (const auto& [name, category] : sets) {
        // The category is turned into a std::string first, because comparing two char pointers
        // would compare addresses and not texts.
        const char* commandName = std::string(category) == GCommand::kEditCategory ? "Split Loop" : toggle;
        // A manager of its own holds just the one command and its key. The set is written from it,
        // so the shared manager still has no binding for the key when the cycling starts.
        GCommandManager source;
        source.registerCommand(category, commandName);
        source.bindKey(category, commandName, key);
        FAttributes tree;
        ASSERT_TRUE(source.storeAttributes(tree));
        FNPath file;
        ASSERT_TRUE(GAlternateKeySets::pathFor(String(name), file));
        ASSERT_TRUE(GAlternateKeySets::write(file, tree));
    }
    // Starts the cycle at its beginning, so that the first step loads set "A". The position is
    // static and is put back after the test.
    GAlternateKeySets::setCyclingIndex(0);
    HeadlessMainLoop loop;
    // Two sets and three steps: "A" gives the key to "Split Loop", "B" to the toggle, and the
    // third step wraps round to "A", which must take the key away from the toggle again.
    const char* owners[] = {"Split Loop", toggle, "Split Loop"};
    for (const char* owner : owners) {
        SCOPED_TRACE(owner);
        EXPECT_EQ(command->perform(0), 1);
        GCommand* bound = commandForKey(*manager, key);
        ASSERT_NE(bound, nullptr);
        EXPECT_EQ(utf8(bound->getName()), owner);
    }
    // One popup for each step. Index 1 is the second step, the one that loaded set "B".
    ASSERT_EQ(loop.popupTexts.size(), 3u);
    EXPECT_EQ(text8(loop.popupTexts[1].c_str()), "'B' Key Commands Loaded");
    // The last step left the key bound in the shared manager, where later tests would find it.
    manager->unbindKey(key);
    GAlternateKeySets::setCyclingIndex(0);
}

TEST_F(LiveCommandsTest, aPostedDropInIsHandled) {
    // No project is open in this test, and the message still counts as handled.
    FMessage message(PMarrickLiveApplication::kDropInMessage);
    EXPECT_EQ(app->handleMessage(&message), 1);
}

// The live commands over a mixer with three audio channels routed to inputs.
class LiveRecordEnableTest : public LiveCommandsTest {
protected:
    void SetUp() override {
        LiveCommandsTest::SetUp();
        // Remembers whether the root was made here. TearDown shuts it down only in that case and
        // leaves one that was already there alone.
        madeRoot = PluxProcessRoot::instance() == nullptr;
        if (madeRoot) PluxProcessRoot::startUp();
        ASSERT_NE(PluxProcessRoot::instance(), nullptr);
        mixer = new PLUXMixerDevice;
        // Creating the device also makes it the global instance. The commands are given no mixer
        // by the test, so they depend on this to find the three channels.
        ASSERT_EQ(PLUXMixerDevice::instance(), mixer);
        for (int32 number = 1; number <= 3; ++number) {
            auto* channel = new BareChannel(PLUXChannel::kKindAudio, "Audio", number);
            // The mixer takes the channel over. The list in the fixture holds plain pointers for
            // looking at them and releases none.
            ASSERT_TRUE(mixer->adoptChannel(channel));
            // Channel 1 gets input value 1, channel 2 gets 2 and channel 3 gets 3, so none is left
            // without an input.
            channel->getValueById(IProcessChannelOwner::kInputBusTag)->setValue(number);
            channels.push_back(channel);
        }
    }
    void TearDown() override {
        // Emptied first, because the pointers lose their channels when the mixer goes.
        channels.clear();
        if (mixer) mixer->release();
        // Releasing the mixer may leave messages and resumes waiting. They are dealt with while
        // the process root still exists, and only then may it shut down.
        deliverPosted();
        if (PluxProcessRoot* root = PluxProcessRoot::instance()) root->applyPendingResumes();
        if (madeRoot) PluxProcessRoot::shutDown();
        LiveCommandsTest::TearDown();
    }
    // Arms the channels as given, as a user's clicks would, without an idle pass of the mixer.
    void arm(const std::vector<int32>& states) {
        // Reads one state for each channel, so states must have at least as many entries as there
        // are channels, here three.
        for (size_t index = 0; index < channels.size(); ++index)
            channels[index]->getValueById(IMixerChannel::kRecordEnableTag)->plugSetValueEdited(states[index]);
    }
    // Reads the values back from the channels themselves and not from a count kept by the mixer,
    // so the result is current without an idle pass.
    std::vector<int32> armed() const {
        std::vector<int32> states;
        for (PLUXChannel* channel : channels)
            states.push_back(channel->getValueById(IMixerChannel::kRecordEnableTag)->getValue());
        return states;
    }

    PLUXMixerDevice* mixer = nullptr;
    std::vector<PLUXChannel*> channels;
    bool madeRoot = false;
};

// One entry for each channel in channel order, 1 for armed: before is set by the test, after is
// what the command must leave.
struct ArmCase {
    const char* name;
    std::vector<int32> before;
    std::vector<int32> after;
};

// A take that starts with no track armed records on every track; a track the user armed keeps
// the take to the tracks armed. The mixer's counts are only refreshed at its idle pass, which
// does not run between these steps, as between a click and the take that follows it.
TEST_F(LiveRecordEnableTest, aDropInArmsEveryTrackOnlyWhenNoneIsArmed) {
    // The third row repeats the first after a take with one armed track, and shows that the
    // decision is made anew from the current states and not from an earlier one.
    const ArmCase cases[] = {
        {"none armed: all", {0, 0, 0}, {1, 1, 1}},
        {"one armed: kept", {0, 1, 0}, {0, 1, 0}},
        {"none armed again: all", {0, 0, 0}, {1, 1, 1}},
        {"two armed: kept", {1, 0, 1}, {1, 0, 1}},
    };
    for (const ArmCase& c : cases) {
        SCOPED_TRACE(c.name);
        arm(c.before);
        // Confirms that the starting states were really taken, so that a wrong result below can be
        // put down to the drop-in.
        ASSERT_EQ(armed(), c.before);
        FMessage message(PMarrickLiveApplication::kDropInMessage);
        EXPECT_EQ(app->handleMessage(&message), 1);
        EXPECT_EQ(armed(), c.after);
    }
}

TEST_F(LiveRecordEnableTest, recordEnableAllArmsEveryTrackUnlessAllAreArmed) {
    // One armed track out of three is not inverted but filled up: 1, 0, 0 becomes 1, 1, 1. The
    // first two rows are equal because the first command disarms all and the user then arms all
    // again, which a count left over from before would get wrong.
    const ArmCase cases[] = {
        {"all armed by the user: none", {1, 1, 1}, {0, 0, 0}},
        {"all armed by the user again: none", {1, 1, 1}, {0, 0, 0}},
        {"none armed: all", {0, 0, 0}, {1, 1, 1}},
        {"some armed: all", {1, 0, 0}, {1, 1, 1}},
        {"all armed: none", {1, 1, 1}, {0, 0, 0}},
    };
    for (const ArmCase& c : cases) {
        SCOPED_TRACE(c.name);
        arm(c.before);
        // The answer is 1 in both directions, so only the states show whether the tracks were
        // armed or disarmed.
        EXPECT_EQ(perform(GCommand::kEditCategory, PLiveCommandTable::kRecordEnableAllTracks), 1);
        EXPECT_EQ(armed(), c.after);
    }
}

} // namespace
