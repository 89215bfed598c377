// Document operations of the application: opening files and project documents (pool files,
// re-entry, a busy project manager), saving, the active document, the default project folder and
// the checks and messages of a read.

#include "tests/app/application/psequencerdocumentsfixture.h"

#include "sequencer/foundation/modules/iapplicationservices.h"
#include "tests/app/pprojectfiletesting.h"

#include "sequencer/audio/projectfilterregistry.h"
#include "sequencer/base/containers/tarray.h"
#include "sequencer/base/values/frect.h"
#include "sequencer/foundation/files/ffiletype.h"
#include "sequencer/foundation/files/fshellactions.h"
#include "sequencer/foundation/messages/fmessenger.h"
#include "sequencer/model/edit/events/meventattributes.h"
#include "sequencer/model/project/iprojectmanager.h"
#include "sequencer/model/project/iprojectwindowhooks.h"
#include "sequencer/model/project/mproject.h"
#include "sequencer/model/project/mtrackevent.h"
#include "sequencer/model/project/mtracklist.h"
#include "sequencer/ui/dialogs/uprogressdialog.h"
#include "sequencer/ui/dialogs/uprogressdialognotifier.h"
#include "sequencer/ui/window/application/gdocument.h"
#include "sequencer/ui/window/desktop/udesktop.h"
#include "sequencer/ui/window/windows/uwindow.h"
#include "sequencer/win/urect.h"
#include "tests/support/alertrecorder.h"
#include "tests/support/scopedenv.h"
#include "tests/support/ui/fakewindowsystem.h"

#include <sys/stat.h>

namespace {

// Copies the path's full text out as a value, by its stated length rather than up to a terminator.
// The copy is needed because the String that holds the characters dies with this call, and two
// paths can then be compared by content in an EXPECT_EQ.
std::u16string fullPathOf(const FNPath& path) {
    String text;
    path.getFullPath(text);
    return std::u16string(text.text16(), static_cast<size_t>(text.length()));
}

using Documents = DocumentsTest;

// A project file over 409600 bytes is read under the program's own progress window: the dialog
// "Reading Project File..." with the file's name is open while the file is read, its bar reaches
// the read's end, it closes after the read, and its Cancel drops the project without a word. A
// small file shows no window.
TEST_F(Documents, aLargeProjectIsReadUnderAProgressWindowWithCancel) {
    FakeWindowSystem windows;
    // The rest of the test measures the saved files on disk and reads them back, so the saves have
    // to be real ones.
    app->fakeSaves = false;
    // 420000 characters take more than the 409600 byte limit even at one byte each, so the author
    // text alone makes the file large. The ASSERT_GT on the size below guards this assumption: if
    // the limit were raised past the file, the test would stop there instead of failing on a
    // missing window.
    const std::u16string longAuthor(420000, u'n');
    for (const char* name : {"Large.rlpr", "Small.rlpr"}) {
        PArrangement* document =
            newSavableProject(folder.folder(), std::string(name) == "Large.rlpr" ? longAuthor.c_str() : u"A");
        FNPath path = folder.path(name);
        ASSERT_TRUE(app->saveDocument(document, &path)) << name;
        document->release();
    }
    const long long size = folder.sizeOf("Large.rlpr");
    ASSERT_GT(size, PSequencerApplication::kProgressFileSize);
    // What the dialog showed, copied while it was on screen. openDocument returns only after the
    // window has closed, so its open state could not be checked any later.
    struct Seen {
        int begun = 0;
        bool open = false;
        std::u16string title, text;
        int32 maximum = 0, reached = 0;
    };
    struct Case {
        const char* file;
        bool cancel;
        // Whether openDocument is to hand back a document; begun is the number of progress windows
        // expected. The cancelled run has 1 for begun but false here, the small file 0 and true.
        bool opens;
        int begun;
    };
    const Case cases[] = {
        {"Large.rlpr", false, true, 1}, {"Large.rlpr", true, false, 1}, {"Small.rlpr", false, true, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + (c.cancel ? " cancelled" : ""));
        Seen seen;
        UProgressDialog* shown = nullptr;
        // Runs inside openDocument, when the progress starts. The ASSERTs in it leave only this
        // callback, not the test, so the code after the call must still allow for shown being
        // null.
        app->onProgressBegin = [&](UProgressNotifier* progress) {
            ++seen.begun;
            auto* notifier = dynamic_cast<UProgressDialogNotifier*>(progress);
            ASSERT_NE(notifier, nullptr);
            shown = notifier->getDialog();
            ASSERT_NE(shown, nullptr);
            // The test's own reference keeps the dialog object alive after the read has closed it,
            // so that its state can still be asked for below. The release at the end of the round
            // pairs with it.
            shown->addRef();
            seen.open = shown->isWindowOpen() && UDesktop::instance()->hasWindow(shown);
            seen.title = std::u16string(shown->getName().text16());
            seen.text = std::u16string(shown->getText().text16());
            seen.maximum = shown->getMaximum();
            if (c.cancel) {
                // Cancelling here, before the read has moved on, makes the outcome independent of
                // timing: openDocument must then return null.
                EXPECT_TRUE(shown->cancel());
            }
        };
        // Takes the bar's position at the moment the progress ends. With no dialog captured it
        // records 0, which the check of the reached value would report as a failure.
        app->onProgressEnd = [&](UProgressNotifier*) { seen.reached = shown ? shown->getProgress() : 0; };
        // Drops what earlier rounds may have asked, so that the check for an empty list after a
        // cancel speaks of this run alone.
        app->questions.clear();
        FNPath path = folder.path(c.file);
        GDocument* opened = app->openDocument(&path, 0);
        EXPECT_EQ(opened != nullptr, c.opens);
        EXPECT_EQ(seen.begun, c.begun);
        if (c.begun) {
            EXPECT_TRUE(seen.open);
            EXPECT_EQ(seen.title, u"Reading Project File...");
            EXPECT_EQ(seen.text, std::u16string(String(c.file).text16()));
            // The bar counts in bytes of the file: its maximum is the size on disk less 50. Both
            // runs with a window read Large.rlpr, so the one size measured before the loop serves
            // for both.
            EXPECT_EQ(seen.maximum, int32(size - 50));
            // A cancelled read stops before the end, so its bar position says nothing and is left
            // unchecked.
            if (!c.cancel) {
                EXPECT_GE(seen.reached, int32(size - 50)) << "the bar follows the read";
            }
            ASSERT_NE(shown, nullptr);
            EXPECT_FALSE(shown->isWindowOpen()) << "the window closes with the read";
            EXPECT_FALSE(UDesktop::instance()->hasWindow(shown));
            shown->release();
        }
        if (c.cancel) {
            EXPECT_TRUE(app->questions.empty()) << "a cancel is the user's own";
        }
        while (app->countDocuments() > 0) app->removeDocument(app->getDocument(0));
    }
    // Both callbacks refer to local variables of a loop round that is over. They are emptied
    // before a later progress could call them and write through dead references.
    app->onProgressBegin = nullptr;
    app->onProgressEnd = nullptr;
}

// The folder selector of the pack's target, answering the test's folders one per run.
class PackTargetSelector : public IFileSelector {
public:
    // Notes the title before looking at the answers, so a run that finds no answer left is counted
    // too. Otherwise it hands out the front folder, removes it and returns 1 for one choice; with
    // the list used up it returns 0, which ends a caller that keeps asking.
    int32 run(const FileSelectorRequest& request, CmContainer& chosen, int16&) override {
        titles.push_back(request.title ? std::u16string(request.title) : std::u16string());
        if (answers.empty()) return 0;
        chosen.add(new FNPath(answers.front()));
        answers.erase(answers.begin());
        return 1;
    }
    std::vector<FNPath> answers;
    std::vector<std::u16string> titles;
};

// A pack is unpacked only into a folder the program can write to: a write-protected folder is
// refused when it is chosen (the user declined to lift the protection) and the selector opens
// again.
TEST_F(Documents, aPacksTargetFolderMustBeWritable) {
    folder.makeFolder("locked");
    folder.makeFolder("open");
    // Mode 0555 leaves reading and entering allowed and takes away writing, so the folder exists
    // and can be chosen but not unpacked into.
    ASSERT_EQ(::chmod(folder.nativeOf("locked").c_str(), 0555), 0);
    PackTargetSelector selector;
    FShellActions::setFileSelector(&selector);
    AlertRecorder alerts;
    // The alert about the protected folder gets this answer, which declines to lift the
    // protection. The refusal and the second selector run depend on it.
    alerts.setAnswer(2);
    // The order matters: the locked folder comes first and must be turned down, then the open one
    // must be taken. The other way round the selector would run once and the refusal would never
    // be met.
    selector.answers = {folder.path("locked", FPath::kFolder), folder.path("open", FPath::kFolder)};
    const FNPath pack = folder.path("Gig.rlpk");
    FNPath* chosen = app->selectPackTarget(pack);
    // The selector is registered globally but lives on this test's stack, so it is taken out as
    // soon as the call returns. This and the restored folder mode come before the first ASSERT
    // that follows, which could leave the test early.
    FShellActions::setFileSelector(nullptr);
    ::chmod(folder.nativeOf("locked").c_str(), 0755);
    ASSERT_NE(chosen, nullptr);
    const FNPath open = folder.path("open", FPath::kFolder);
    EXPECT_TRUE(chosen->isEqual(&open));
    // The chosen path comes back with a reference that belongs to the caller.
    chosen->release();
    // Two equal titles show that the selector ran exactly twice, and that the second run asked the
    // same question as the first.
    EXPECT_EQ(selector.titles, (std::vector<std::u16string>{u"Select extraction target folder",
                                                            u"Select extraction target folder"}));
}

TEST_F(Documents, openDocumentRefusesPoolFilesAndNestedCalls) {
    // The file really exists, so the refusal below cannot be put down to a missing file.
    folder.writeFile("Media.rpl", "pool");
    FNPath pool = folder.path("Media.rpl");
    EXPECT_EQ(app->openDocument(&pool, 0), nullptr);
    EXPECT_EQ(app->selectorRuns, 0) << "a pool file is refused before anything is asked";
    EXPECT_EQ(app->countDocuments(), 0);

    // A message delivered while the selector is open asks again: the nested call is refused
    // without a second selector.
    GDocument* nested = reinterpret_cast<GDocument*>(1);
    // nested starts as a non-null marker that is never dereferenced. Finding null in it afterwards
    // proves both that this callback ran and that the inner call was refused; a null start value
    // would prove neither.
    app->onSelectProjectFile = [&] { nested = app->openDocument(nullptr, 0); };
    EXPECT_EQ(app->openDocument(nullptr, 0), nullptr);
    EXPECT_EQ(nested, nullptr);
    EXPECT_EQ(app->selectorRuns, 1);

    // With the callback gone, this call is a plain outer one. The total of 2 is one run from the
    // outer call above and one from here, so the block on nested calls did not outlast the call
    // that set it.
    app->onSelectProjectFile = nullptr;
    EXPECT_EQ(app->openDocument(nullptr, 0), nullptr);
    EXPECT_EQ(app->selectorRuns, 2) << "the refusal ends with the outer call";
}

TEST_F(Documents, anOpenProjectChosenInTheSelectorStaysListedAndAlive) {
    PArrangement* show = makeProject("Show.rlpr");
    // The baseline for the reference checks. openDocument returns a pointer the caller does not
    // own, so neither a reference gained nor one lost is acceptable after a call.
    const int32 references = show->getRefCount();
    app->selectorAnswer = "Show.rlpr";
    // Twice: a reference dropped by the first call would free the listed document in the second.
    for (int round = 0; round < 2; ++round) {
        EXPECT_EQ(app->openDocument(nullptr, 0), show) << round;
        // The selector does run each time, once per round; it is the chosen file that leads back
        // to the document already open.
        EXPECT_EQ(app->selectorRuns, round + 1);
        EXPECT_TRUE(app->hasDocument(show)) << round;
        EXPECT_EQ(app->countDocuments(), 1) << round;
        EXPECT_EQ(show->getRefCount(), references) << round;
    }
    // The file route takes the same reference rule.
    EXPECT_TRUE(app->openFile(show->getPath(), nullptr));
    EXPECT_TRUE(app->hasDocument(show));
    EXPECT_EQ(show->getRefCount(), references);
}

// Calls the application's openFile when a project's removal starts, while the project manager
// is busy.
class OpenWhileRemoving : public IProjectListener {
public:
    // Keeps its own copy of the path but only a reference to the application, which must outlive
    // the listener.
    OpenWhileRemoving(PSequencerApplication& app, const FNPath& path) : app(app), path(path) {}
    tresult queryInterface(const TUID&, void** obj) override {
        *obj = nullptr;
        return kNoInterface;
    }
    // The listener lives on the test's stack, so counting references must never destroy it; both
    // calls just answer 1. In return the test has to call removeListener before the object goes
    // out of scope.
    uint32 addRef() override { return 1; }
    uint32 release() override { return 1; }
    void projectActivated(IRoot*) override {}
    void projectDeactivated(IRoot*) override {}
    void projectAdded(IRoot*) override {}
    // Takes its notes in a fixed order: the busy state before the request, and the number of
    // documents straight after it. Were the file opened within the call, the count would be 1
    // here, and the deferral would be seen to fail.
    void projectRemoved(IRoot*) override {
        busy = PSequencerApplication::isProjectManagerBusy();
        result = app.openFile(&path, nullptr);
        documentsDuringRemoval = app.countDocuments();
    }
    // Raises no objection, so the removal goes ahead and projectRemoved is reached.
    int32 mayRemoveProject(IRoot*) override { return 0; }

    PSequencerApplication& app;
    FNPath path;
    bool busy = false;
    bool result = false;
    // Starts at -1, a count no application can report, so a callback that never ran is not
    // mistaken for the expected 0.
    int32 documentsDuringRemoval = -1;
};

TEST_F(Documents, openFileWhileTheProjectManagerIsBusyRunsOnceLater) {
    // A project file to open, written by the application's own writer.
    FNPath gig = folder.path("Gig.rlpr");
    PArrangement* written = newSavableProject(folder.folder());
    ASSERT_TRUE(app->writeProject(written, gig)) << String(app->getProjectWriteFailure()).text8();
    // Takes the written project off the document list, so that the count starts from 0 and the
    // later open has to load the file rather than find it open already.
    app->removeDocument(written);
    written->release();

    MProject* manager = MProject::instance();
    ASSERT_NE(manager, nullptr);
    // A bare project root with no document of its own. It serves only to be removed, since the
    // manager is busy while it tells its listeners about a removal.
    MRoot* other = new MRoot;
    manager->addProject(other);
    OpenWhileRemoving listener(*app, gig);
    manager->addListener(&listener);
    ASSERT_TRUE(manager->removeProject(other));
    manager->removeListener(&listener);
    other->release();

    EXPECT_TRUE(listener.busy);
    EXPECT_TRUE(listener.result) << "the request is taken";
    EXPECT_EQ(listener.documentsDuringRemoval, 0) << "nothing opens while the manager is busy";
    EXPECT_TRUE(FMessenger::instance()->isMessagePending(static_cast<CmObject*>(app),
                                                         IApplicationServices::kOpenFileMessage));
    // The one call so far is the listener's own, made during the removal.
    EXPECT_EQ(app->openFileCalls, 1);

    // By now removeProject has returned and the manager is free, so the delivered request calls
    // openFile a second time and this time opens the file: 1 + 1 = 2 calls.
    FMessenger::instance()->dispatchMessages();
    EXPECT_EQ(app->openFileCalls, 2) << "the posted copy runs once";
    // Nothing is waiting any more, so the second call did its work instead of posting itself
    // again.
    EXPECT_FALSE(FMessenger::instance()->isMessagePending(static_cast<CmObject*>(app),
                                                          IApplicationServices::kOpenFileMessage));
    ASSERT_EQ(app->countDocuments(), 1)
        << (app->questions.empty() ? std::string() : String(app->questions.back().c_str()).text8());
    GDocument* opened = app->getDocument(0);
    ASSERT_NE(opened->getPath(), nullptr);
    EXPECT_EQ(fullPathOf(*opened->getPath()), fullPathOf(gig));
}

// An import filter of another program's projects that counts its runs.
class CountingImport : public IProjectFilter {
public:
    const String& getName() const override { return name; }
    const FFileType* getFileType() const override { return &type; }
    // Only records the call and reports success; no project is created. The path is kept as text
    // so that it can be compared after the call, and hadFolder is overwritten by each run, so it
    // describes the latest one.
    bool runImport(const FNPath* path, const FNPath* projectFolder) override {
        ++runs;
        if (path) lastPath = fullPathOf(*path);
        hadFolder = projectFolder != nullptr;
        return true;
    }
    String name{u"Other Program"};
    FFileType type{u"Other Project", u"OTHR", u"othr"};
    int runs = 0;
    std::u16string lastPath;
    bool hadFolder = false;
};

TEST_F(Documents, anImportMetWhileTheProjectManagerIsBusyRunsOnce) {
    auto* import = new CountingImport;
    ASSERT_TRUE(app->getProjectFilterRegistry()->addImportFilter(import));
    folder.writeFile("Set.othr", "other");
    FNPath set = folder.path("Set.othr");
    // The registered filter is what makes this type acceptable: a file of a type with no filter,
    // such as the Take.wav of a later test, is turned down.
    EXPECT_TRUE(app->canOpenFile(set));

    MProject* manager = MProject::instance();
    MRoot* other = new MRoot;
    manager->addProject(other);
    OpenWhileRemoving listener(*app, set);
    manager->addListener(&listener);
    ASSERT_TRUE(manager->removeProject(other));
    manager->removeListener(&listener);
    other->release();
    EXPECT_TRUE(listener.busy);
    EXPECT_EQ(import->runs, 0) << "the busy call only posts";

    FMessenger::instance()->dispatchMessages();
    EXPECT_EQ(import->runs, 1) << "the posted copy imports once";
    // The posted request still names the right file, although the call that made it was over long
    // before the import ran.
    EXPECT_EQ(import->lastPath, fullPathOf(set));

    // The listener passed no project folder; this direct call does. A true hadFolder afterwards
    // therefore shows that the folder reaches the filter when the manager is free.
    FNPath projectFolder = folder.folder();
    EXPECT_TRUE(app->openFile(&set, &projectFolder)) << "a free manager imports at once";
    EXPECT_EQ(import->runs, 2);
    EXPECT_TRUE(import->hadFolder);
}

TEST_F(Documents, openFileOpensOnlyProjectFilesForNow) {
    // The file is present on disk, so it is turned down for its type. A null path is refused as
    // well, without a crash.
    folder.writeFile("Take.wav", "RIFF");
    FNPath take = folder.path("Take.wav");
    EXPECT_FALSE(app->openFile(&take, nullptr));
    EXPECT_FALSE(app->canOpenFile(take));
    EXPECT_FALSE(app->openFile(nullptr, nullptr));
    // Show.rlpr is never written in this test: the answer follows from the path alone.
    EXPECT_TRUE(app->canOpenFile(folder.path("Show.rlpr")));
    EXPECT_EQ(app->countDocuments(), 0);
}

TEST_F(Documents, saveDocumentSavesOnlyProjectsThatHaveAPath) {
    app->fakeSaves = false;
    GDocument* plain = new GDocument;
    // The path ends like a project's, so the refusal below can only come from the document not
    // being a project.
    FNPath* plainPath = new FNPath(folder.path("Plain.rlpr"));
    plain->setPath(plainPath);
    plainPath->release();
    EXPECT_FALSE(app->saveDocument(plain, nullptr)) << "not a project";
    plain->release();

    // An empty name gives a project without a path, so a save with no path argument has nowhere to
    // go and must fail.
    PArrangement* untitled = makeProject("");
    EXPECT_FALSE(app->saveDocument(untitled, nullptr)) << "no path";

    PArrangement* show = makeProject("Show.rlpr");
    EXPECT_TRUE(app->saveDocument(show, nullptr)) << "its own path";
    EXPECT_TRUE(folder.exists("Show.rlpr"));
    // The second save goes to a path other than the document's own. Checking for the file shows
    // that the argument wins over the stored path.
    FNPath elsewhere = folder.path("Elsewhere.rlpr");
    EXPECT_TRUE(app->saveDocument(show, &elsewhere)) << "the given path";
    EXPECT_TRUE(folder.exists("Elsewhere.rlpr"));
}

TEST_F(Documents, theActiveDocumentIsTheActiveProjects) {
    EXPECT_EQ(app->getActiveDocument(), nullptr);
    PArrangement* first = makeProject("First.rlpr", u"First");
    PArrangement* second = makeProject("Second.rlpr", u"Second");
    EXPECT_EQ(app->findDocumentOfRoot(second->getRoot()), second);
    // A null root finds nothing, even with two projects open.
    EXPECT_EQ(app->findDocumentOfRoot(nullptr), nullptr);
    // The first project is activated on purpose although the second was made later, so the result
    // cannot come from the order of creation.
    ASSERT_TRUE(MProject::instance()->setActiveProject(first->getRoot()));
    EXPECT_EQ(app->getActiveDocument(), first);
}

// A time editor's controller as the editors' hook sees it: the project it works on.
class EditorController : public FObject {
public:
    explicit EditorController(MRoot* root) : root(root) {}
    // A plain pointer without a reference of its own: the project has to outlive the controller,
    // as it does in the test below.
    MRoot* root;
};

class PlainWindow : public UWindow {
public:
    explicit PlainWindow(const char16* title) : UWindow(URect(FRect(0, 0, 100, 100)), 0, title) {}
    int32 getWindowType() const override { return 0; }
};

// The hook given to the application: it maps a window's controller to the project being edited. A
// controller of another kind, or none, yields null, which means that the window is not a time
// editor and the search goes on to the next.
MRoot* editorProject(FUnknown* controller) {
    auto* editor = dynamic_cast<EditorController*>(controller);
    return editor ? editor->root : nullptr;
}

TEST_F(Documents, theFrontTimeEditorsProjectComesFirst) {
    PArrangement* first = makeProject("First.rlpr", u"First");
    PArrangement* second = makeProject("Second.rlpr", u"Second");
    // The active project is the first one while the editor works on the second, so the two rules
    // give different answers and the checks can tell which one applied.
    ASSERT_TRUE(MProject::instance()->setActiveProject(first->getRoot()));
    UDesktop* desktop = UDesktop::instance();
    ASSERT_NE(desktop, nullptr);
    UWindow* plain = new PlainWindow(u"plain");
    UWindow* editor = new PlainWindow(u"editor");
    EditorController* controller = new EditorController(second->getRoot());
    editor->setController(controller);
    // The editor is registered first and the plain window after it, which puts the plain one in
    // front. The lookup must pass over it to reach the editor.
    desktop->registerWindow(editor);
    desktop->registerWindow(plain);

    EXPECT_EQ(app->getActiveDocument(), first) << "without the editors' hook";
    PSequencerApplication::setEditorProjectHook(&editorProject);
    EXPECT_EQ(app->getActiveDocument(), second) << "the editor behind a plain window";
    // The hook is static and would stay in force for later tests if it were left set.
    PSequencerApplication::setEditorProjectHook(nullptr);

    desktop->unregisterWindow(plain);
    desktop->unregisterWindow(editor);
    // The windows leave the desktop first, then the editor lets go of its controller, and only
    // then are the test's own references dropped. In this order neither the desktop nor the window
    // is left pointing at a dead object.
    editor->setController(nullptr);
    controller->release();
    plain->release();
    editor->release();
}

TEST_F(Documents, theDefaultFolderNameFallsBackToUntitled) {
    struct Case {
        const char* what;
        const char16* set; // null: nothing set
        const char16* expected;
    };
    const Case cases[] = {
        {"nothing stored", nullptr, u"Untitled"},
        {"a name", u"Gig", u"Gig"},
        {"an empty name", u"", u"Untitled"},
    };
    for (const Case& c : cases) {
        // Each case starts from empty settings; otherwise the "Gig" of one case could still be
        // stored in the next.
        clearSettings();
        // A null skips the call altogether, while an empty text does make it. Both end as
        // "Untitled", but the first tests a missing value and the second a stored empty one.
        if (c.set) app->setDefaultProjectFolderName(c.set);
        EXPECT_EQ(std::u16string(app->getDefaultProjectFolderName().text16()), c.expected) << c.what;
    }
}

TEST_F(Documents, theDefaultLocationIsTheDocumentsFolderUntilOneIsStored) {
    folder.makeFolder("docs");
    // Points the user's documents folder into the test's own folder, so that the result does not
    // depend on the machine and nothing real is touched.
    ScopedEnv documentsFolder("XDG_DOCUMENTS_DIR", folder.nativeOf("docs"));
    FNPath* location = app->getDefaultProjectLocation();
    ASSERT_NE(location, nullptr);
    EXPECT_TRUE(location->isFolder());
    EXPECT_EQ(fullPathOf(*location), fullPathOf(folder.path("docs/Marrick Live Projects", FPath::kFolder)));
    location->release();

    // The environment now names another folder. A location worked out afresh would lie under
    // "elsewhere"; getting the "docs" path again shows that the first call stored its answer.
    documentsFolder.set(folder.nativeOf("elsewhere").c_str());
    location = app->getDefaultProjectLocation();
    EXPECT_EQ(fullPathOf(*location), fullPathOf(folder.path("docs/Marrick Live Projects", FPath::kFolder)))
        << "kept once stored";
    location->release();

    // A location set by hand is returned as it is, with no subfolder added, unlike the default
    // taken from the documents folder.
    app->setDefaultProjectLocation(folder.folder());
    location = app->getDefaultProjectLocation();
    EXPECT_EQ(fullPathOf(*location), fullPathOf(folder.folder()));
    location->release();
}

TEST_F(Documents, theDefaultProjectPathIsANewFolder) {
    app->setDefaultProjectLocation(folder.folder());
    app->setDefaultProjectFolderName(u"Gig");
    // No folder called "Gig" exists yet, so location and name are simply joined.
    FNPath* fresh = app->getDefaultProjectPath();
    EXPECT_EQ(fullPathOf(*fresh), fullPathOf(folder.path("Gig", FPath::kFolder)));
    fresh->release();

    // Now the plain name is taken. The test does not pin the replacement down; it asks only that
    // the name differs and that nothing of that name exists yet, so the call proposes a folder
    // without creating it.
    folder.makeFolder("Gig");
    FNPath* unique = app->getDefaultProjectPath();
    EXPECT_TRUE(unique->isFolder());
    EXPECT_NE(std::u16string(unique->getName().text16()), u"Gig");
    EXPECT_FALSE(folder.exists(std::string(String(unique->getName()).text8())));
    unique->release();
}

TEST_F(Documents, readProblemsBecomeLoadMessagesOncePerKind) {
    struct Report {
        int32 code;
        const char8* className;
    };
    struct Case {
        const char* what;
        std::vector<Report> reports;
        std::vector<std::u16string> warnings; // each appears in one warning, in order
        // Whether the read message must be the text about invalid parts. These problems go to that
        // message and not to the warnings, which is why their warning lists are empty.
        bool invalidParts;
    };
    // The code picks the channel and the class name picks the warning. Codes -100 and -97 set the
    // read message whatever the class, even none. Codes -99 and -98 warn by class: PMeltWaveData
    // and meltwave count as one kind, so two reports give one warning. With -5 a known class such
    // as MeltWave stays silent, as do an unknown class and a null name with -99.
    const Case cases[] = {
        {"invalid parts", {{-100, nullptr}}, {}, true},
        {"invalid parts, second code", {{-97, "Anything"}}, {}, true},
        {"pitch data twice gives one message",
         {{-99, "PMeltWaveData"}, {-98, "meltwave"}},
         {u"'Pitchline'"},
         false},
        {"warp presets",
         {{-99, "SoloistPreset"}, {-98, "ElastiqueWarp"}},
         {u"The warp algorithm preset of one or several audio clip(s)"},
         false},
        {"step sequencer data", {{-98, "GridwrightPattern"}}, {u"'Pulse Forge'"}, false},
        {"other classes and codes say nothing",
         {{-99, "Reverb"}, {-99, nullptr}, {-5, "MeltWave"}},
         {},
         false},
    };
    for (const Case& c : cases) {
        app->clearWarnings();
        // The read message is reset along with the warnings, since both outlive a case and would
        // otherwise carry its result into the next one.
        app->setProjectReadMessage(ConstString(u""));
        for (const Report& r : c.reports) app->onProjectReadProblem(r.code, r.className);
        // Has to be an ASSERT: the loop below fetches warnings by index and would read past the
        // end if there were fewer.
        ASSERT_EQ(app->countWarnings(), static_cast<int32>(c.warnings.size())) << c.what;
        for (size_t i = 0; i < c.warnings.size(); ++i) {
            std::u16string text(app->getWarning(static_cast<int32>(i))->text16());
            EXPECT_NE(text.find(c.warnings[i]), std::u16string::npos) << c.what;
        }
        // Compares two truth values, so the cases that expect false are checked as well: there the
        // text must not have been set.
        EXPECT_EQ(app->getProjectReadMessage() == ConstString(PSequencerApplication::kInvalidPartsText),
                  c.invalidParts)
            << c.what;
    }
    app->clearWarnings();
}

// A folder track, as the folder kinds will be.
class FolderTrack : public MTrackEvent {
public:
    bool isFolder() const override { return true; }
};

// Allows a fixed number of tracks in all.
class TrackLimit : public ITrackLimitChecker {
public:
    // Asking and counting are separate steps, and only count moves the number on. With a limit of
    // 2, tracks are accepted at counts 0 and 1 and refused from 2 on.
    bool accepts(MTrackEvent*) override { return counted < limit; }
    void count(MTrackEvent*) override { ++counted; }
    // Gives out a new checker on each call, so counting starts at 0 for each check of a project.
    static ITrackLimitChecker* make(MRoot*) { return new TrackLimit; }
    // Static because the factory is a plain function and has no other way to receive the number. A
    // test sets it before it starts the check.
    static int limit;
    int counted = 0;
};
int TrackLimit::limit = 0;

class TrackChecks : public DocumentsTest {
protected:
    // The project's track list with tracks named as given (an empty name stays empty).
    MTrackList* addTracks(PArrangement* document, const std::vector<const char16*>& names) {
        // Uses the project's track list if there is one and creates it otherwise, so that tests
        // can add further tracks to the list returned. The list is still used after its release,
        // because the root holds it by then.
        MRoot* root = document->getRoot();
        MTrackList* list = static_cast<MTrackList*>(root->getDataNode());
        if (!list) {
            list = new MTrackList(u"Tracks");
            root->setDataNode(list);
            list->release();
        }
        for (const char16* name : names) {
            MTrackEvent* track = new MTrackEvent;
            // A track's name is its content node's.
            if (name[0]) {
                // The same ownership step as for the list: the track holds its content node once
                // it is set. A track with an empty name gets no node at all, which is what makes
                // it nameless.
                MTrackList* content = new MTrackList(name);
                track->setDataNode(content);
                content->release();
            }
            // An EXPECT and not an ASSERT, since an ASSERT cannot be used in a function that
            // returns a value.
            EXPECT_TRUE(list->addEvent(track));
        }
        return list;
    }
    static std::vector<MTrackEvent*> tracksOf(PArrangement* document) {
        TArray<MEvent*> tracks;
        // The list is collected anew on each call, so a test sees the tracks as they are after the
        // operation. The cast below is unchecked and relies on collectTracks delivering track
        // events only.
        document->getRoot()->collectTracks(tracks, true);
        std::vector<MTrackEvent*> out;
        for (int32 i = 0; i < tracks.total(); ++i) out.push_back(static_cast<MTrackEvent*>(tracks.at(i)));
        return out;
    }
    void TearDown() override {
        // The factory is global and a failed ASSERT may leave a test before it resets it, so it is
        // cleared here in any case. The base class comes last because the warnings are cleared
        // through the application while it is still there.
        ProjectWindowHooks::setTrackLimitCheckerFactory(nullptr);
        app->clearWarnings();
        DocumentsTest::TearDown();
    }
};

TEST_F(TrackChecks, tracksOverTheEditionsLimitAreKeptLockedWithAMessageEach) {
    PArrangement* document = makeProject("Show.rlpr");
    // Five tracks against a limit of 2: Kick and Snare fit, while Bass, the nameless one and Vox
    // are over it. The fourth has no name so that the wording of its message can be tested.
    addTracks(document, {u"Kick", u"Snare", u"Bass", u"", u"Vox"});
    // Removes what setting up the project may have left, so that the count of 3 below comes from
    // the limit check alone.
    app->clearWarnings();
    ProjectWindowHooks::setTrackLimitCheckerFactory(&TrackLimit::make);
    TrackLimit::limit = 2;
    app->checkTrackLimits(document);

    std::vector<MTrackEvent*> tracks = tracksOf(document);
    ASSERT_EQ(tracks.size(), 5u) << "every track is kept";
    for (size_t i = 0; i < tracks.size(); ++i) {
        EXPECT_EQ(tracks[i]->isLocked(), i >= 2) << i;
        // Held by the limit, not by the user's edit lock, which the project would store.
        EXPECT_EQ(tracks[i]->isLimitLocked(), i >= 2) << i;
        EXPECT_EQ(tracks[i]->getFlags() & tracks[i]->getStorableFlags() & MEvent::kEditLockMask, 0) << i;
    }
    // The "lock" property does not free a track the limit holds.
    tracks[2]->setEditLocked(false);
    EXPECT_TRUE(tracks[2]->isLocked());
    EXPECT_TRUE(tracks[2]->isEditLocked());
    ASSERT_EQ(app->countWarnings(), 3);
    // The messages follow the order of the tracks. The nameless track has index 3 and is called
    // "Track 4", so the numbers start at 1.
    EXPECT_NE(std::u16string(app->getWarning(0)->text16()).find(u"Track Bass exceeds"), std::u16string::npos);
    EXPECT_NE(std::u16string(app->getWarning(1)->text16()).find(u"Track Track 4 exceeds"),
              std::u16string::npos)
        << "a track without a name is named by its number";
    EXPECT_NE(std::u16string(app->getWarning(2)->text16()).find(u"Track Vox exceeds"), std::u16string::npos);

    app->clearWarnings();
    ProjectWindowHooks::setTrackLimitCheckerFactory(nullptr);
    // The second run covers the warnings only; whether the locks from the first run remain is not
    // tested.
    app->checkTrackLimits(document);
    EXPECT_EQ(app->countWarnings(), 0) << "no checker, no limits";
}

TEST_F(TrackChecks, theUpgradeDropsObsoleteTrackAttributesAndMarksFolders) {
    PArrangement* document = makeProject("Show.rlpr");
    MTrackList* list = addTracks(document, {u"Kick"});
    FolderTrack* folderTrack = new FolderTrack;
    // Set by hand before the upgrade, so that its absence afterwards is the upgrade's doing.
    folderTrack->setTrackFlag(MTrackEvent::kFolderFlagA, true);
    ASSERT_TRUE(list->addEvent(folderTrack));
    // Both tracks, plain and folder, get the same three attributes. Any difference after the
    // upgrade then comes from the kind of track alone.
    for (MTrackEvent* track : tracksOf(document)) {
        track->setAttributeInt(EventAttributes::kTrackListId, 7);
        track->setAttributeInt(EventAttributes::kFixedHeight, 1);
        track->setAttributeInt(EventAttributes::kListExcluded, 1);
    }
    app->upgradeTrackAttributes(document);

    std::vector<MTrackEvent*> tracks = tracksOf(document);
    ASSERT_EQ(tracks.size(), 2u);
    for (MTrackEvent* track : tracks) {
        // Fixed height and list exclusion go from both kinds of track; only the track list id is
        // treated differently below.
        EXPECT_EQ(track->findAttribute(EventAttributes::kFixedHeight), nullptr);
        EXPECT_EQ(track->findAttribute(EventAttributes::kListExcluded), nullptr);
    }
    // Index 0 is Kick and index 1 the folder track, in the order they were added. The folder keeps
    // its id attribute where the plain track loses it, and gives up the flag that was set above.
    EXPECT_EQ(tracks[0]->findAttribute(EventAttributes::kTrackListId), nullptr) << "a plain track";
    EXPECT_NE(tracks[1]->findAttribute(EventAttributes::kTrackListId), nullptr) << "a folder";
    EXPECT_FALSE(tracks[1]->getTrackFlags() & MTrackEvent::kFolderFlagA);
}

} // namespace
