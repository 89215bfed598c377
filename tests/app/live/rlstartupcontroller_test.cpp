// The start-up view's controller and its recent-projects list: the entries headed by "New
// Project...", their names, the folders shown when two names repeat, the list's width, the keys
// and the actions that make or open a project after telling the main controller.
#include "sequencer/app/live/ppathlistdef.h"
#include "sequencer/app/live/rlstartupcontroller.h"

#include "sequencer/app/project/pprojectfiletypes.h"
#include "sequencer/foundation/files/fnfilesystem.h"
#include "sequencer/foundation/files/fnpath.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/foundation/messages/fmessenger.h"
#include "sequencer/ui/commands/ukeycode.h"
#include "sequencer/ui/controls/lists/umatrixclient.h"
#include "sequencer/ui/controls/lists/umatrixview.h"
#include "sequencer/ui/graphics/drawing/uoffscreen.h"
#include "sequencer/ui/skin/uiviewelement.h"
#include "sequencer/ui/ualertcontroller.h"
#include "sequencer/ui/values/uvalue.h"
#include "sequencer/ui/window/application/grecentdocumentpaths.h"
#include "sequencer/ui/window/controller/ucontroller.h"
#include "sequencer/win/urect.h"
#include "tests/app/live/rlmaincontrollertesting.h"
#include "tests/app/psequencerapplicationtesting.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace {

// The live product's document type, so that project names show without their extension.
class StartupApplication : public RecordingApplication {
public:
    const FFileType& getDocumentFileType() const override { return PProjectFileTypes::liveProject(); }
};

// A port that keeps what it was asked to draw; every character is 7 pixels wide.
class RecordingPort : public UOffscreen {
public:
    // Place and flags are ignored: only the texts and their order are kept, so a test can tell the
    // name (first) from the folder (second).
    void drawString(const char16* text, const URect&, int32, int32) override {
        texts.push_back(utf8(String(text)));
    }
    // The fixed width makes room predictable without a real font: "Show" is 4 * 7 = 28 pixels.
    int32 getStringWidth(const char16* text) override {
        return 7 * int32(std::char_traits<char16>::length(text));
    }
    std::vector<std::string> texts;
};

class StartupTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(settings.temp.ok());
        UAlertController::setAnswer(1);
        application = new StartupApplication;
        // The controller gets a pointer to the fixture's main, which is a member and so outlives
        // the release in TearDown.
        startup = new RLStartupController(&main);
    }
    void TearDown() override {
        // Tests may end with actions still queued. They are cancelled before the release, so that
        // no later dispatch reaches a controller that is gone; the application gets the same
        // treatment below.
        if (FMessenger* messenger = FMessenger::instance()) messenger->cancelMessages(startup);
        if (view) view->release();
        startup->release();
        if (FMessenger* messenger = FMessenger::instance())
            messenger->cancelMessages(static_cast<CmObject*>(application));
        application->release();
        // The answer is static and would otherwise carry over into the next test.
        UAlertController::setAnswer(0);
    }

    // A project file in the temporary folder (made on disk when exists) put into the recent list.
    std::string addRecent(const std::string& relative, bool exists = true) {
        const std::string native = settings.temp.native + "/" + relative;
        if (exists) {
            // The relative path needs a folder part: without a slash, rfind gives npos and substr
            // the whole name, so a folder would be made where the file should go.
            settings.temp.makeFolder(relative.substr(0, relative.rfind('/')));
            // The temporary stream closes at the end of the statement, so the file is complete on
            // disk before its path is listed.
            std::ofstream(native) << "x";
        }
        const FNPath path = settings.temp.path(relative);
        // The newest entry comes first in the list: after adding "b/notes.txt" and then
        // "a/Show.rlpr", Show is row 1 and notes.txt row 2.
        application->addRecentDocument(&path);
        return native;
    }
    // The recent list's view, made the way the start-up view's template asks for it.
    UMatrixView* makeList(int32 width = 200) {
        UIViewElement element("View", "recentList", FRect(0, 0, width, 300));
        // The fixture's view keeps the reference that TearDown releases. A test that wants another
        // list must release this one and set view to null first, since the controller makes no
        // second list while one lives; the result would be null and overwrite the pointer.
        view = dynamic_cast<UMatrixView*>(startup->createView("recentList", &element));
        return view;
    }
    std::vector<std::string> displayTexts() const {
        std::vector<std::string> texts;
        PPathListDef* list = startup->getListDefinition();
        // Without a list definition the loop does not run and the answer is empty.
        for (int32 row = 0; list && row < list->countEntries(); ++row)
            texts.push_back(utf8(list->getDisplayText(row)));
        return texts;
    }
    // Goes through the value as a user's edit would, so the controller's own reaction to the
    // button is what gets tested.
    void press(const char8* name) { startup->findValue(name)->plugSetValueEdited(1); }
    void deliverPosted() {
        // Runs the actions that double clicks and keys only post. Buttons act at once and need no
        // delivery.
        if (FMessenger* messenger = FMessenger::instance()) messenger->dispatchMessages();
    }

    PrivateSettingsFolders settings;
    StartupApplication* application = nullptr;
    maincontrollertest::RecordingController main;
    RLStartupController* startup = nullptr;
    UMatrixView* view = nullptr;
};

TEST_F(StartupTest, anEmptyRecentListShowsOnlyNewProjectSelected) {
    ASSERT_NE(makeList(), nullptr);
    PPathListDef* list = startup->getListDefinition();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(displayTexts(), std::vector<std::string>{"New Project..."});
    // Row 0 is no file path but a special entry known by its key, so projects start at row 1
    // throughout these tests.
    auto* special = dynamic_cast<SpecialPath*>(list->getEntry(0));
    ASSERT_NE(special, nullptr);
    EXPECT_STREQ(String(special->getKey()).text8(), "New");
    EXPECT_EQ(view->getRowCount(), 1);
    EXPECT_EQ(view->getFirstSelectedRow(), 0);
    EXPECT_EQ(view->getAttach(), uint32(UView::kAttachAll));

    // Loading the selected first entry makes a new project, after the main controller was told.
    press("loadSelected");
    EXPECT_EQ(main.messages, std::vector<std::string>{"MsgStartupPerform"});
    EXPECT_EQ(application->calls, std::vector<std::string>{"newDocument 0"});
}

TEST_F(StartupTest, projectsShowTheirNamesWithoutTheDocumentExtension) {
    // This file lacks the live project's extension, so its name is shown in full, while
    // "Show.rlpr" loses its ending.
    addRecent("b/notes.txt");
    addRecent("a/Show.rlpr");
    makeList();
    EXPECT_EQ(displayTexts(), (std::vector<std::string>{"New Project...", "Show", "notes.txt"}));
    EXPECT_FALSE(startup->getListDefinition()->hasDuplicateNames());

    RecordingPort port;
    URect cell(FRect(0, 0, 400, 16));
    // The cell has ample room, yet one text is drawn: the folder appears only when names repeat.
    startup->getListDefinition()->drawCell(port, cell, 0, 1);
    EXPECT_EQ(port.texts, std::vector<std::string>{"Show"});
}

TEST_F(StartupTest, twoProjectsOfTheSameNameShowTheirFolders) {
    addRecent("first/Show.rlpr");
    addRecent("second/Show.rlpr");
    makeList();
    PPathListDef* list = startup->getListDefinition();
    ASSERT_TRUE(list->hasDuplicateNames());
    RecordingPort port;
    // Wide enough for the name and a long temporary path at 7 pixels a character, so a missing
    // folder text cannot be for want of room.
    URect cell(FRect(0, 0, 2000, 16));
    for (int32 row : {1, 2}) {
        port.texts.clear();
        list->drawCell(port, cell, 0, row);
        ASSERT_EQ(port.texts.size(), 2u) << row;
        EXPECT_EQ(port.texts[0], "Show");
        // The project added last is on top, so row 1 belongs to "second" and row 2 to "first".
        EXPECT_EQ(port.texts[1], settings.temp.native + (row == 1 ? "/second" : "/first"));
    }
    // Without room beside the name no folder is drawn.
    port.texts.clear();
    // The name alone takes 28 of the 20 pixels, which leaves nothing for the folder although the
    // names still repeat.
    list->drawCell(port, URect(FRect(0, 0, 20, 16)), 0, 1);
    EXPECT_EQ(port.texts, std::vector<std::string>{"Show"});
}

TEST_F(StartupTest, theListIsWidenedToItsContentButNoFurtherThan290) {
    struct Case {
        const char8* name;
        int32 elementWidth;
        bool widened;
        int32 maximum;
    };
    // The list only ever grows from the skin's width. At 40 it widens to its content, capped at
    // 290; at 250 the short name already fits; at 320 it is beyond the cap and is not shrunk to
    // 290.
    const Case cases[] = {
        {"a/Show.rlpr", 40, true, 290},
        {"a/Show.rlpr", 250, false, 250},
        {"a/A project with a name far too long for the start-up list of the main window.rlpr", 100, true,
         290},
        // Wider than the list's largest width already: the skin's width stays.
        {"a/A project with a name far too long for the start-up list of the main window.rlpr", 320, false,
         320},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The recent list belongs to the application class, not to the view, so entries of the
        // previous case would otherwise count towards this one's content width.
        GApplication::getRecentDocuments()->removeAll();
        addRecent(c.name);
        ASSERT_NE(makeList(c.elementWidth), nullptr);
        const int32 width = view->getFrameRect().rect.getWidth();
        const int32 content = startup->getListDefinition()->contentWidth();
        // The content width depends on the font in use, so the expected width is worked out from
        // the list itself, while the maximum below gives a fixed bound.
        if (c.widened)
            EXPECT_EQ(width, std::min(content, 290));
        else
            EXPECT_EQ(width, c.elementWidth);
        EXPECT_LE(width, c.maximum);
        view->release();
        view = nullptr;
        deliverPosted();
        // With its view gone the controller must no longer hand out the definition.
        EXPECT_EQ(startup->getListDefinition(), nullptr);
    }
}

TEST_F(StartupTest, aSecondListIsNotMadeWhileOneLives) {
    ASSERT_NE(makeList(), nullptr);
    UIViewElement element("View", "recentList", FRect(0, 0, 200, 300));
    EXPECT_EQ(startup->createView("recentList", &element), nullptr);
    // A name the controller does not know also gives null.
    EXPECT_EQ(startup->createView("other", &element), nullptr);
}

TEST_F(StartupTest, theListFollowsTheRecentListAtIdle) {
    makeList();
    addRecent("a/Show.rlpr");
    // Adding a recent document does not touch the list at once: it still has its single row until
    // the idle message arrives.
    EXPECT_EQ(view->getRowCount(), 1);
    FMessage idle(UController::kIdleMessage);
    // The message is handed over directly, so the test depends on no timer.
    startup->handleMessage(&idle);
    EXPECT_EQ(displayTexts(), (std::vector<std::string>{"New Project...", "Show"}));
    EXPECT_EQ(view->getRowCount(), 2);
}

TEST_F(StartupTest, anExistingRecentProjectOpens) {
    addRecent("a/Show.rlpr");
    // The expected path is turned into text the same way as any other path text here, so that it
    // can be compared with the application's log.
    const std::string file = utf8(pathText(settings.temp.path("a/Show.rlpr")));
    makeList();
    // Row 0, "New Project...", is selected at first; without this line the button would make a new
    // project.
    view->selectRow(1, true);
    press("loadSelected");
    EXPECT_EQ(main.messages, std::vector<std::string>{"MsgStartupPerform"});
    EXPECT_EQ(application->calls, std::vector<std::string>{"openDocument " + file + " 0"});
}

TEST_F(StartupTest, aMissingRecentProjectIsNotOpenedAndMayLeaveTheList) {
    struct Case {
        int32 answer;
        int32 recentAfter;
    };
    // Answer 1 takes the missing project off the list, leaving 0 entries; answer 2 keeps it,
    // leaving 1. In both cases nothing is opened and the main controller is not told.
    for (const Case& c : {Case{1, 0}, Case{2, 1}}) {
        GApplication::getRecentDocuments()->removeAll();
        // Listed but never written to disk, which is what makes it a missing project.
        addRecent("gone/Show.rlpr", false);
        UAlertController::setAnswer(c.answer);
        ASSERT_NE(makeList(), nullptr);
        view->selectRow(1, true);
        press("loadSelected");
        EXPECT_TRUE(main.messages.empty()) << c.answer;
        EXPECT_TRUE(application->calls.empty()) << c.answer;
        EXPECT_EQ(GApplication::getRecentDocuments()->count(), c.recentAfter) << c.answer;
        // Releasing the list lets the second case make its own, with the newly filled recent list.
        view->release();
        view = nullptr;
    }
}

// The platform tells a double click at its first press, before the view moved the selection: the
// entry double-clicked acts, whatever was selected before; a single click only selects.
TEST_F(StartupTest, aDoubleClickActsOnTheEntryItIsOn) {
    addRecent("a/Show.rlpr");
    const std::string file = "openDocument " + utf8(pathText(settings.temp.path("a/Show.rlpr"))) + " 0";
    struct Case {
        const char* name;
        int32 selectedBefore;
        int32 clicked;
        bool doubleClick;
        std::vector<std::string> calls;
        int32 selectedAfter;
    };
    // In the first two cases the clicked row differs from the selected one, so acting on the old
    // selection would show up as the wrong call. With row 0 selected and row 1 double-clicked, the
    // project must open and no new one be made.
    const Case cases[] = {
        {"the project below the selected New Project", 0, 1, true, {file}, 1},
        {"New Project below nothing else", 1, 0, true, {"newDocument 0"}, 0},
        {"the selected project itself", 1, 1, true, {file}, 1},
        {"a single click selects only", 0, 1, false, {}, 1},
    };
    ASSERT_NE(makeList(), nullptr);
    UController* ui = UController::instance();
    ASSERT_NE(ui, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        application->calls.clear();
        // Each case sets its own starting selection, since the one before left its clicked row
        // selected.
        view->selectRow(c.selectedBefore, true);
        // The fake platform reports the coming press as a double click or not; the press itself is
        // the same in both cases.
        settings.platform.doubleClick = c.doubleClick;
        ui->setMouseEvent(UPoint(20, 20), 1);
        URect cell;
        ASSERT_TRUE(view->getCellRect(0, c.clicked, cell));
        // The point is taken from the row's own rectangle, 5 pixels in and 2 down, so the click
        // lands in that row whatever the row height.
        view->getGrid()->onMouseDown(UPoint(cell.rect.left + 5, cell.rect.top + 2));
        EXPECT_EQ(view->getFirstSelectedRow(), c.selectedAfter);
        // The action runs once the click was handled.
        EXPECT_TRUE(application->calls.empty());
        // Before this the selection has moved but nothing was opened. For the single click the
        // queue brings no call either.
        deliverPosted();
        EXPECT_EQ(application->calls, c.calls);
    }
    settings.platform.doubleClick = false;
}

TEST_F(StartupTest, returnAndEnterWithoutModifiersPerformTheSelection) {
    struct Case {
        uint8 key;
        uint8 modifiers;
        bool performs;
    };
    // The same two keys are refused once Shift or Control is held, and a key other than these two
    // is refused without any modifier.
    const Case cases[] = {{PPathListDef::kReturnKey, 0, true},
                          {PPathListDef::kEnterKey, 0, true},
                          {PPathListDef::kReturnKey, UKeyCode::kShift, false},
                          {PPathListDef::kEnterKey, UKeyCode::kControl, false},
                          {1, 0, false}};
    makeList();
    for (const Case& c : cases) {
        application->calls.clear();
        // The return value tells whether the list took the key; a refused key must also leave no
        // action in the queue.
        EXPECT_EQ(startup->getListDefinition()->onKeyDown(UKeyCode(0, c.key, c.modifiers)), c.performs);
        // The action runs later, once the key was handled.
        EXPECT_TRUE(application->calls.empty());
        deliverPosted();
        // Row 0 stays selected throughout, so a key that performs gives exactly one call, the new
        // project.
        EXPECT_EQ(application->calls.size(), c.performs ? 1u : 0u) << int(c.key) << " " << int(c.modifiers);
    }
}

TEST_F(StartupTest, theButtonsAct) {
    struct Case {
        const char8* button;
        std::vector<std::string> mainMessages;
        std::vector<std::string> calls;
    };
    // "openOther" passes no path, which the log shows as "null". "quitProgram" neither tells the
    // main controller nor makes or opens a document.
    const Case cases[] = {
        {"newProject", {"MsgStartupPerform"}, {"newDocument 0"}},
        {"openOther", {"MsgStartupPerform"}, {"openDocument null 0"}},
        {"quitProgram", {}, {}},
    };
    for (const Case& c : cases) {
        // Both logs grow with each button, so they are emptied to show this button's effect alone.
        main.messages.clear();
        application->calls.clear();
        press(c.button);
        EXPECT_EQ(main.messages, c.mainMessages) << c.button;
        EXPECT_EQ(application->calls, c.calls) << c.button;
    }
    // A button set back to 0 does nothing.
    application->calls.clear();
    // Set directly because press can only send 1.
    startup->findValue("newProject")->plugSetValueEdited(0);
    EXPECT_TRUE(application->calls.empty());
}

TEST_F(StartupTest, theListOutlivingTheControllerForgetsItsOwner) {
    makeList();
    PPathListDef* list = startup->getListDefinition();
    // The test's own reference keeps the definition valid while its controller goes away.
    list->addRef();
    startup->release();
    // TearDown releases startup without a null check, so a fresh controller takes the place of the
    // released one.
    startup = new RLStartupController(&main);
    EXPECT_EQ(list->getOwner(), nullptr);
    // Without owner, Return posts nothing.
    list->onKeyDown(UKeyCode(0, PPathListDef::kReturnKey, 0));
    deliverPosted();
    EXPECT_TRUE(application->calls.empty());
    // Gives back the reference taken above; the view is still released by TearDown.
    list->release();
}

} // namespace
