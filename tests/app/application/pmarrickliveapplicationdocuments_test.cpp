// The live application's documents: a new project is on disk and in the recent list before its
// first take, its take count travels with its file, every read of a project (whichever route)
// puts the takes a crash cut back and saves them, opening waits for the main controller to
// close the current project, the project before leaves the document list, and a project read
// again is named after its file, a project saved into another folder records into that
// folder's "Audio" when read again, and a Save As or Save New Version that fails leaves the
// project on its own file.
#include "sequencer/app/application/psequencerapplication.h"
#include "sequencer/app/live/rlmaincontroller.h"
#include "sequencer/app/live/rlrecordnamehandler.h"
#include "sequencer/app/live/takecount.h"
#include "sequencer/audio/device/irecordfolderprompt.h"
#include "sequencer/base/objects/sharedptr.h"
#include "sequencer/foundation/containers/cmlinkedlist.h"
#include "sequencer/foundation/files/fnpath.h"
#include "sequencer/foundation/files/fshellactions.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/model/project/mproject.h"
#include "sequencer/model/project/mroot.h"
#include "sequencer/ui/commands/gaction.h"
#include "sequencer/ui/commands/gcommand.h"
#include "sequencer/ui/ualertcontroller.h"
#include "sequencer/ui/window/application/grecentdocumentpaths.h"
#include "sequencer/ui/window/core/windowmessages.h"
#include "tests/app/parrangementfakesystem.h"
#include "tests/app/pmarrickliveapplicationtesting.h"
#include "tests/support/text.h"

#include <atomic>
#include <string>

namespace {

std::atomic<bool> liveDocumentsDeviceRecords{false};
bool liveDocumentsRecordingNow() {
    return liveDocumentsDeviceRecords.load();
}

// A save selector that answers one file.
class LiveDocumentsSaveSelector : public IFileSelector {
public:
    int32 run(const FileSelectorRequest&, CmContainer& chosen, int16&) override {
        if (answer.empty()) return 0;
        chosen.add(new FNPath(String(answer.c_str()).text16(), FPath::kFile));
        return 1;
    }
    std::string answer;
};

class LiveDocumentsTest : public LiveApplicationTest {
protected:
    int32 fileCommand(const char8* name) {
        FMessage message(GAction::kInterpretMessage);
        message.setObject(GAction::kActionAttribute, new GAction(GCommand::kFileCategory, name), 1);
        return app->handleMessage(&message);
    }

    // The document goes from the application's list (and so its project from the manager).
    void closeDocument(PArrangement* document) { app->removeDocument(document); }

    bool isRecent(const std::string& native) const {
        GRecentDocumentPaths* recent = GApplication::getRecentDocuments();
        for (int32 i = 0; recent && i < recent->count(); ++i)
            if (utf8(pathText(*recent->at(i))) == utf8(pathText(projects.path(native)))) return true;
        return false;
    }

    FakeArrangementSystem system;
    FakeArrangementSystem::Scope systemScope{system};
};

TEST_F(LiveDocumentsTest, aNewProjectIsOnDiskAndListedBeforeItsFirstTake) {
    PArrangement* document = makeLiveProject("Gig");
    ASSERT_NE(document, nullptr);
    // "<folder>/<folder>.rlpr", in the XML form, written at once.
    ASSERT_TRUE(projects.exists("Gig/Gig.rlpr"));
    const std::string content = projects.readFile("Gig/Gig.rlpr");
    EXPECT_EQ(content.compare(0, 5, "<?xml"), 0);
    EXPECT_NE(content.find(PSequencerApplication::kProjectXmlRootElement), std::string::npos);
    EXPECT_EQ(app->saves, 1);
    EXPECT_EQ(utf8(document->getTitle()), "Gig");
    EXPECT_TRUE(isRecent("Gig/Gig.rlpr"));
    EXPECT_EQ(MProject::instance()->getActiveProject(), document->getRoot());
    EXPECT_FALSE(document->hasChanges(false));
    // A new project has no interrupted takes to look for.
    EXPECT_EQ(app->recoveries, 0);

    // The next choice starts in the folder chosen last; cancelling it makes nothing.
    const int32 before = app->countDocuments();
    EXPECT_EQ(app->newDocument(0), nullptr);
    EXPECT_EQ(app->folderChoices, 2);
    EXPECT_EQ(app->startFolder, utf8(pathText(projects.path("Gig", FPath::kFolder))));
    EXPECT_EQ(app->countDocuments(), before);
    EXPECT_EQ(app->saves, 1);
}

// New Project in a folder that holds its project file already asks before anything is closed or
// written: only "Replace" makes the new project there; any other answer keeps the file byte for
// byte and the project open before.
TEST_F(LiveDocumentsTest, aNewProjectWhereOneIsAlreadyAsksAndKeepsItUnlessReplaced) {
    struct Case {
        const char* name;
        int32 answer;
        bool projectOpen;
        bool replaced;
    };
    const Case cases[] = {
        {"Replace", 2, false, true},
        {"Cancel (the default button)", 1, false, false},
        {"the box closed", 0, false, false},
        {"Cancel with a project open", 1, true, false},
        {"Replace with a project open", 2, true, true},
    };
    int32 round = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string name = "Over" + std::to_string(round++);
        const std::string file = name + "/" + name + ".rlpr";
        // The file of a project recorded before.
        projects.makeFolder(name);
        const std::string recorded = "<?xml version=\"1.0\"?><recorded show=\"" + name + "\"/>";
        projects.writeFile(file, recorded);
        PArrangement* open = c.projectOpen ? makeLiveProject(name + "Open") : nullptr;
        if (c.projectOpen) {
            ASSERT_NE(open, nullptr);
        }
        const FNPath openFile = open ? FNPath(*open->getPath()) : FNPath();
        app->texts.clear();
        app->questionAnswer = c.answer;
        app->saves = 0;

        PArrangement* made = makeLiveProject(name);
        app->questionAnswer = 1;

        ASSERT_EQ(app->texts.size(), 1u) << "one question";
        EXPECT_NE(app->texts[0].find(name + ".rlpr"), std::string::npos) << app->texts[0];
        if (c.replaced) {
            ASSERT_NE(made, nullptr);
            EXPECT_EQ(app->saves, 1);
            EXPECT_NE(projects.readFile(file), recorded);
            EXPECT_EQ(app->countDocuments(), 1);
        } else {
            EXPECT_EQ(made, nullptr);
            EXPECT_EQ(app->saves, 0);
            EXPECT_EQ(projects.readFile(file), recorded);
            EXPECT_EQ(app->countDocuments(), c.projectOpen ? 1 : 0);
            if (open) {
                EXPECT_EQ(app->findDocument(openFile), open);
                EXPECT_EQ(MProject::instance()->getActiveProject(), open->getRoot());
            }
        }
        while (app->countDocuments() > 0) closeDocument(static_cast<PArrangement*>(app->getDocument(0)));
    }
    // A folder without the file asks nothing.
    app->texts.clear();
    EXPECT_NE(makeLiveProject("Fresh"), nullptr);
    EXPECT_TRUE(app->texts.empty());
}

// Asks for a new project while the project manager switches to another one.
class NewProjectDuringSwitch : public IProjectListener {
public:
    explicit NewProjectDuringSwitch(PMarrickLiveApplication& app) : app(app) {}
    tresult queryInterface(const TUID&, void** obj) override {
        *obj = nullptr;
        return kNoInterface;
    }
    uint32 addRef() override { return 1; }
    uint32 release() override { return 1; }
    void projectActivated(IRoot*) override {
        ++asked;
        made = app.newDocument(0);
    }
    void projectDeactivated(IRoot*) override {}
    void projectAdded(IRoot*) override {}
    void projectRemoved(IRoot*) override {}
    int32 mayRemoveProject(IRoot*) override { return 0; }

    PMarrickLiveApplication& app;
    int32 asked = 0;
    GDocument* made = nullptr;
};

TEST_F(LiveDocumentsTest, noNewProjectWhileTheProjectManagerSwitches) {
    NewProjectDuringSwitch listener(*app);
    MProject::instance()->addListener(&listener);
    PArrangement* document = makeLiveProject("Gig");
    MProject::instance()->removeListener(&listener);
    ASSERT_NE(document, nullptr);
    EXPECT_EQ(listener.asked, 1);
    EXPECT_EQ(listener.made, nullptr);
    // Refused before any folder was asked for: the one choice is the outer project's.
    EXPECT_EQ(app->folderChoices, 1);
    EXPECT_EQ(app->countDocuments(), 1);
}

TEST_F(LiveDocumentsTest, theTakeCountTravelsWithTheProjectFile) {
    PArrangement* document = makeLiveProject("Gig");
    ASSERT_NE(document, nullptr);
    FNPath file(*document->getPath());
    TakeCount& counter = app->getTakeCounter();
    counter.setCurrent(7);
    ASSERT_TRUE(app->saveDocument(document, nullptr));
    EXPECT_NE(projects.readFile("Gig/Gig.rlpr").find("TakeCount"), std::string::npos);

    // Closing the project starts the count again; reading it back brings its number.
    closeDocument(document);
    EXPECT_EQ(counter.getTakeCount(), counter.getStartValue());
    ASSERT_NE(app->openDocument(&file, 0), nullptr);
    EXPECT_EQ(counter.getTakeCount(), 7);
}

// Counts the questions about a record folder outside the project and allows none; installed for
// the time of one test.
class LiveDocumentsRecordFolderQuestions : public IRecordFolderPrompt {
public:
    LiveDocumentsRecordFolderQuestions() { setRecordFolderPrompt(this); }
    ~LiveDocumentsRecordFolderQuestions() override { setRecordFolderPrompt(nullptr); }
    LiveDocumentsRecordFolderQuestions(const LiveDocumentsRecordFolderQuestions&) = delete;
    LiveDocumentsRecordFolderQuestions& operator=(const LiveDocumentsRecordFolderQuestions&) = delete;
    bool confirmRecordFolder(const FNPath& f, const FNPath& p) override {
        fprintf(stderr, "ASKED %s in %s\n", nativeText(f).c_str(), nativeText(p).c_str());
        ++asked;
        return false;
    }
    int32 asked = 0;
};

// The file a save into another folder writes names the record folder the project uses there:
// read again, its takes go into the new folder's "Audio" without a question about the old one.
TEST_F(LiveDocumentsTest, aProjectSavedIntoAnotherFolderRecordsIntoThatFoldersAudioWhenReadAgain) {
    LiveDocumentsRecordFolderQuestions questions;
    auto names = SharedPtr<RLRecordNameHandler>::adopt(new RLRecordNameHandler);
    PArrangement* document = makeLiveProject("Gig");
    ASSERT_NE(document, nullptr);
    ASSERT_EQ(nativeText(names->getRecordPath()), projects.nativeOf("Gig/Audio"));
    projects.makeFolder("Copy");
    const FNPath copy = projects.path("Copy/Gig.rlpr");
    ASSERT_TRUE(app->saveDocument(document, &copy));
    EXPECT_EQ(nativeText(names->getRecordPath()), projects.nativeOf("Copy/Audio"));
    EXPECT_FALSE(document->hasChanges(false)) << "the project as saved";
    closeDocument(document);

    ASSERT_NE(app->openDocument(&copy, 0), nullptr);
    EXPECT_EQ(questions.asked, 0);
    EXPECT_EQ(nativeText(names->getRecordPath()), projects.nativeOf("Copy/Audio"));
    closeDocument(app->findDocumentOfRoot(MProject::instance()->getActiveProject()));
}

// Fault: Save As answered 1 after a failed save. A project whose new file cannot be written
// stays on its own file with its changes, the user reads why, and the command answers -1.
TEST_F(LiveDocumentsTest, aSaveToANewFileThatFailsKeepsTheProjectOnItsFile) {
    PArrangement* document = makeLiveProject("Gig");
    ASSERT_NE(document, nullptr);
    const std::string original = projects.readFile("Gig/Gig.rlpr");
    const std::string own = projects.nativeOf("Gig/Gig.rlpr");
    // Save As names a file the system cannot make (too long a name); something that is no file
    // takes the name the new version is written to first.
    const std::string tooLong = "Copy/" + std::string(300, 'x') + ".rlpr";
    projects.makeFolder("Copy");
    projects.makeFolder("Gig/.Gig-01.rlpr.saving");
    projects.writeFile("Gig/.Gig-01.rlpr.saving/inside", "x");
    LiveDocumentsSaveSelector selector;
    selector.answer = projects.nativeOf(tooLong);
    FShellActions::setFileSelector(&selector);
    struct Case {
        const char8* command;
        const char* left;
    };
    for (const Case& c : {Case{GCommand::kSaveAsName, tooLong.c_str()},
                          Case{GCommand::kSaveNewVersionName, "Gig/Gig-01.rlpr"}}) {
        SCOPED_TRACE(c.command);
        document->setModified();
        const size_t shown = app->texts.size();
        EXPECT_EQ(fileCommand(c.command), -1);
        ASSERT_GT(app->texts.size(), shown) << "the failure was not shown";
        EXPECT_EQ(app->texts.back().rfind("The project could not be saved, because:", 0), 0u)
            << app->texts.back();
        ASSERT_NE(document->getPath(), nullptr);
        EXPECT_EQ(nativeText(*document->getPath()), own);
        EXPECT_TRUE(document->hasChanges(false)) << "the change counts as saved";
        EXPECT_FALSE(projects.exists(c.left));
        EXPECT_EQ(projects.readFile("Gig/Gig.rlpr"), original);
    }
    FShellActions::setFileSelector(nullptr);
}

TEST_F(LiveDocumentsTest, everyReadOfAProjectPutsInterruptedTakesBackAndSavesThem) {
    struct Case {
        const char* name;
        bool byOpenFile;
        int32 recovered;
        int32 saves;
    } cases[] = {
        {"OpenNone", false, 0, 0},
        {"OpenSome", false, 2, 1},
        {"FileNone", true, 0, 0},
        {"FileSome", true, 3, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PArrangement* document = makeLiveProject(c.name);
        ASSERT_NE(document, nullptr);
        FNPath file(*document->getPath());
        closeDocument(document);
        app->recovered = c.recovered;
        app->recoveries = 0;
        app->saves = 0;
        if (c.byOpenFile) {
            EXPECT_TRUE(app->openFile(&file, nullptr));
        } else {
            EXPECT_NE(app->openDocument(&file, 0), nullptr);
        }
        EXPECT_EQ(app->recoveries, 1);
        EXPECT_EQ(app->saves, c.saves);
        closeDocument(app->findDocumentOfRoot(MProject::instance()->getActiveProject()));
    }
}

TEST_F(LiveDocumentsTest, aProjectReadAgainIsNamedAfterItsFileAsWhenItWasMade) {
    // The window title and the backups' names use the document's name: read from its file, the
    // project is "Gig" again, not "Gig.rlpr".
    for (bool byOpenFile : {false, true}) {
        SCOPED_TRACE(byOpenFile ? "openFile" : "openDocument");
        const char* name = byOpenFile ? "Reread" : "Reopened";
        PArrangement* document = makeLiveProject(name);
        ASSERT_NE(document, nullptr);
        FNPath file(*document->getPath());
        closeDocument(document);
        if (byOpenFile)
            ASSERT_TRUE(app->openFile(&file, nullptr));
        else
            ASSERT_NE(app->openDocument(&file, 0), nullptr);
        PArrangement* read = app->findDocumentOfRoot(MProject::instance()->getActiveProject());
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(utf8(read->getTitle()), name);
        closeDocument(read);
    }
}

TEST_F(LiveDocumentsTest, openingWaitsForTheMainControllerToCloseTheCurrentProject) {
    PArrangement* other = makeLiveProject("Other");
    ASSERT_NE(other, nullptr);
    FNPath file(*other->getPath());
    closeDocument(other);
    PArrangement* current = makeLiveProject("Current");
    ASSERT_NE(current, nullptr);

    auto* controller = new RLMainController(nullptr);
    app->setMainController(controller);
    RLAudioPortHandler::setRecordingQuery(&liveDocumentsRecordingNow);

    // A take runs: the current project stays and nothing is read.
    liveDocumentsDeviceRecords = true;
    EXPECT_EQ(app->openDocument(&file, 0), nullptr);
    EXPECT_EQ(MProject::instance()->getActiveProject(), current->getRoot());
    EXPECT_EQ(app->recoveries, 0);

    liveDocumentsDeviceRecords = false;
    GDocument* opened = app->openDocument(&file, 0);
    ASSERT_NE(opened, nullptr);
    // The other project's file was read (the current one is closed, so its address may be
    // taken again: compared by file).
    ASSERT_NE(opened->getPath(), nullptr);
    EXPECT_EQ(utf8(pathText(*opened->getPath())), utf8(pathText(file)));
    EXPECT_EQ(MProject::instance()->getActiveProject(), static_cast<PArrangement*>(opened)->getRoot());

    app->setMainController(nullptr);
    controller->release();
}

// How the next project comes, and what the user answers when the current one has changes.
enum class NextProject { byPath, bySelector, cancelledSelector, newProject };

struct ReplaceCase {
    const char* name;
    NextProject next;
    bool modified;
    // The button of the save question: 1 Save, 2 Don't Save, 3 Cancel.
    int32 answer;
    bool replaced;
    bool savedBefore;
};

TEST_F(LiveDocumentsTest, aProjectOpenedOrMadeAfterAnotherLeavesOneProjectOpen) {
    const ReplaceCase cases[] = {
        {"by path", NextProject::byPath, false, 1, true, false},
        {"chosen in the selector", NextProject::bySelector, false, 1, true, false},
        {"new project", NextProject::newProject, false, 1, true, false},
        {"cancelled selector keeps the current one", NextProject::cancelledSelector, false, 1, false, false},
        {"changes saved first", NextProject::byPath, true, 1, true, true},
        {"changes dropped", NextProject::bySelector, true, 2, true, false},
        {"cancelled question keeps the current one", NextProject::byPath, true, 3, false, false},
        {"cancelled question keeps it for a new one", NextProject::newProject, true, 3, false, false},
    };
    int32 round = 0;
    for (const ReplaceCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string stem = "R" + std::to_string(round++);
        PArrangement* later = makeLiveProject(stem + "Later");
        ASSERT_NE(later, nullptr);
        FNPath laterFile(*later->getPath());
        closeDocument(later);
        PArrangement* current = makeLiveProject(stem + "Current");
        ASSERT_NE(current, nullptr);
        const FNPath currentFile(*current->getPath());
        if (c.modified) current->setModified(true);
        UAlertController::setAnswer(c.answer);
        app->saves = 0;
        const int32 alertsBefore = UAlertController::countAlerts();

        GDocument* made = nullptr;
        switch (c.next) {
        case NextProject::byPath:
            made = app->openDocument(&laterFile, 0);
            break;
        case NextProject::bySelector:
        case NextProject::cancelledSelector:
            app->chosenFile = c.next == NextProject::bySelector ? &laterFile : nullptr;
            made = app->openDocument(nullptr, 0);
            app->chosenFile = nullptr;
            break;
        case NextProject::newProject:
            made = makeLiveProject(stem + "New");
            break;
        }
        UAlertController::setAnswer(1);

        // Only changed projects ask.
        EXPECT_EQ(UAlertController::countAlerts() - alertsBefore, c.modified ? 1 : 0);
        EXPECT_EQ(app->countDocuments(), 1);
        EXPECT_EQ(MProject::instance()->countProjects(), 1);
        if (c.replaced) {
            ASSERT_NE(made, nullptr);
            // Compared by file: the closed document's address may be taken again.
            EXPECT_EQ(app->findDocument(currentFile), nullptr);
            EXPECT_TRUE(app->hasDocument(made));
            EXPECT_EQ(MProject::instance()->getActiveProject(), static_cast<PArrangement*>(made)->getRoot());
            // The new project's own save is the only other one.
            const int32 ownSaves = c.next == NextProject::newProject ? 1 : 0;
            EXPECT_EQ(app->saves, ownSaves + (c.savedBefore ? 1 : 0));
        } else {
            EXPECT_EQ(made, nullptr);
            ASSERT_EQ(app->findDocument(currentFile), current);
            EXPECT_EQ(MProject::instance()->getActiveProject(), current->getRoot());
            EXPECT_EQ(current->isModified(), c.modified);
            EXPECT_EQ(app->saves, 0);
        }
        while (app->countDocuments() > 0) closeDocument(static_cast<PArrangement*>(app->getDocument(0)));
    }
}

// A quit closes the open project first: while a project is attached the main window refuses to
// close, and the program would never end. A changed project asks; its cancel keeps the program.
TEST_F(LiveDocumentsTest, aQuitClosesTheOpenProjectSoTheMainWindowMayClose) {
    struct Case {
        const char* name;
        bool modified;
        int32 answer;
        bool quits;
    };
    const Case cases[] = {
        {"unchanged", false, 1, true},
        {"changed, saved", true, 1, true},
        {"changed, dropped", true, 2, true},
        {"changed, cancelled", true, 3, false},
    };
    auto* controller = new RLMainController(nullptr);
    app->setMainController(controller);
    int32 round = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PArrangement* document = makeLiveProject("Q" + std::to_string(round++));
        ASSERT_NE(document, nullptr);
        if (c.modified) document->setModified(true);
        UAlertController::setAnswer(c.answer);
        EXPECT_EQ(app->canQuit(0), c.quits);
        UAlertController::setAnswer(1);
        EXPECT_EQ(app->countDocuments(), c.quits ? 0 : 1);
        EXPECT_EQ(MProject::instance()->countProjects(), c.quits ? 0 : 1);
        // The main window's close request is answered as without a project.
        FMessage request(WindowMessage::kCloseRequest);
        if (c.quits) {
            EXPECT_NE(controller->handleMessage(&request), -1);
        }
        while (app->countDocuments() > 0) closeDocument(static_cast<PArrangement*>(app->getDocument(0)));
    }
    app->setMainController(nullptr);
    controller->release();
}

// An edit marks the project's model, not the document's own flag (a renamed track, a take): every
// way out of the project asks all the same, while the project still shows, so that Cancel keeps
// it with its views and its edit, Save keeps the edit on disk and Don't Save is the user's word.
TEST_F(LiveDocumentsTest, aProjectChangedInItsModelAsksBeforeEveryWayOut) {
    enum class WayOut { quitCommand, closeCommand, mainWindowClose, quitAsked, openAnother, openNothing };
    struct Case {
        const char* name;
        WayOut way;
        // The button of the save question: 1 Save, 2 Don't Save, 3 Cancel.
        int32 answer;
        bool closed;
        bool asks = true;
    };
    const Case cases[] = {
        {"Quit, saved", WayOut::quitCommand, 1, true},
        {"Quit, dropped", WayOut::quitCommand, 2, true},
        {"Quit, cancelled", WayOut::quitCommand, 3, false},
        {"Close, cancelled", WayOut::closeCommand, 3, false},
        {"Close, saved", WayOut::closeCommand, 1, true},
        {"the main window closes, cancelled", WayOut::mainWindowClose, 3, false},
        {"the application quits, cancelled", WayOut::quitAsked, 3, false},
        {"the application quits, saved", WayOut::quitAsked, 1, true},
        {"another project opens, cancelled", WayOut::openAnother, 3, false},
        {"another project opens, dropped", WayOut::openAnother, 2, true},
        // The file is chosen before anything closes: a cancelled choice asks nothing.
        {"the open selector cancelled", WayOut::openNothing, 2, false, false},
    };
    PArrangement* other = makeLiveProject("Another");
    ASSERT_NE(other, nullptr);
    FNPath otherFile(*other->getPath());
    closeDocument(other);
    auto* controller = new RLMainController(nullptr);
    app->setMainController(controller);
    int32 round = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PArrangement* document = makeLiveProject("Edited" + std::to_string(round++));
        ASSERT_NE(document, nullptr);
        const FNPath file(*document->getPath());
        ASSERT_EQ(controller->getValue(RLMainController::kTagHasActiveProject), 1);
        ASSERT_FALSE(document->isModified());
        document->getRoot()->setModified();
        UAlertController::setAnswer(c.answer);
        app->saves = 0;
        const int32 alertsBefore = UAlertController::countAlerts();

        switch (c.way) {
        case WayOut::quitCommand:
        case WayOut::closeCommand: {
            FMessage message(GAction::kInterpretMessage);
            message.setObject(GAction::kActionAttribute,
                              new GAction("File", c.way == WayOut::quitCommand ? "Quit" : "Close"), 1);
            const int32 answer = controller->handleMessage(&message);
            if (!c.closed) {
                EXPECT_EQ(answer, -1);
            }
            break;
        }
        case WayOut::mainWindowClose: {
            FMessage request(WindowMessage::kCloseRequest);
            EXPECT_EQ(controller->handleMessage(&request), -1);
            break;
        }
        case WayOut::quitAsked:
            EXPECT_EQ(app->canQuit(0), c.closed);
            break;
        case WayOut::openAnother: {
            GDocument* opened = app->openDocument(&otherFile, 0);
            EXPECT_EQ(opened != nullptr, c.closed);
            break;
        }
        case WayOut::openNothing:
            app->chosenFile = nullptr;
            EXPECT_EQ(app->openDocument(nullptr, 0), nullptr);
            break;
        }
        UAlertController::setAnswer(1);

        EXPECT_EQ(UAlertController::countAlerts() - alertsBefore, c.asks ? 1 : 0) << "the question count";
        EXPECT_EQ(app->saves, c.answer == 1 ? 1 : 0);
        if (c.closed) {
            EXPECT_EQ(app->findDocument(file), nullptr);
        } else {
            // Kept as it was: listed, active, changed and still shown.
            ASSERT_EQ(app->findDocument(file), document);
            EXPECT_EQ(MProject::instance()->getActiveProject(), document->getRoot());
            EXPECT_TRUE(document->hasChanges(false));
            EXPECT_EQ(controller->getValue(RLMainController::kTagHasActiveProject), 1);
        }
        while (app->countDocuments() > 0) closeDocument(static_cast<PArrangement*>(app->getDocument(0)));
    }
    app->setMainController(nullptr);
    controller->release();
}

} // namespace
