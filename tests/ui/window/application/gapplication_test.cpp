/*
 * Drives the application frame through messages, menu items, keys and posted requests, and checks
 * which document operations come out. FrameApplication turns new, open and save into journal
 * entries, and JournalDocument notes when a document is deactivated or destroyed, so the cases
 * read the outcome from two journals. The alert answer and the file selector are global: a case
 * sets them before the call, and TearDown puts them back. Commands, keys and the default action
 * processor are shared as well, so what one case leaves there can reach the next.
 */
#include "sequencer/ui/window/application/gapplication.h"

#include "sequencer/base/objects/updatehandler.h"
#include "sequencer/foundation/containers/cmlinkedlist.h"
#include "sequencer/foundation/files/ffiletype.h"
#include "sequencer/foundation/files/fnfilesystem.h"
#include "sequencer/foundation/files/fnpath.h"
#include "sequencer/foundation/files/fshellactions.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/foundation/messages/fmessenger.h"
#include "sequencer/foundation/modules/fhostcontext.h"
#include "sequencer/foundation/modules/iapplicationservices.h"
#include "sequencer/foundation/modules/ihostservices.h"
#include "sequencer/ui/commands/gaction.h"
#include "sequencer/ui/commands/gactionprocessor.h"
#include "sequencer/ui/commands/gactiontarget.h"
#include "sequencer/ui/commands/gcommand.h"
#include "sequencer/ui/commands/gcommandmanager.h"
#include "sequencer/ui/commands/ukeycode.h"
#include "sequencer/ui/dialogs/ufileselectorwindow.h"
#include "sequencer/ui/ualertcontroller.h"
#include "sequencer/ui/umenubar.h"
#include "sequencer/ui/values/menus/umenu.h"
#include "sequencer/ui/window/application/gdocument.h"
#include "tests/support/scopedenv.h"
#include "tests/support/tempfolder.h"
#include "tests/support/text.h"
#include "tests/support/ui/commandkeys.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

// A document that writes its destruction to a journal.
class JournalDocument : public GDocument {
public:
    // The journal is held by reference and written to from the destructor, so it has to outlive
    // the document. The title is what its lines begin with.
    JournalDocument(std::vector<std::string>& journal, const char* name) : journal(journal) {
        setTitle(String(name));
    }
    ~JournalDocument() override { journal.push_back(text8(getTitle()) + " destroyed"); }
    bool canClose() override { return closable; }
    bool deactivate() override {
        journal.push_back(text8(getTitle()) + " deactivated");
        return true;
    }
    std::vector<std::string>& journal;
    bool closable = true;
};

// The document operations of a product, recorded: what the File commands asked for.
class FrameApplication : public GApplication {
public:
    FrameApplication() : GApplication(1, u"Frame") {}

    GDocument* newDocument(int32 mode) override {
        journal.push_back("new " + std::to_string(mode));
        return nullptr;
    }
    using GApplication::openDocument;
    // A null path stands for letting the user choose. The answer is whatever the case put into
    // opened, null by default, so the frame then sees an open that brought no document.
    GDocument* openDocument(const FNPath* path, bool reopen) override {
        journal.push_back("open " + (path ? nativeText(*path) : std::string("(choose)")) + " " +
                          std::to_string(reopen ? 1 : 0));
        return opened;
    }
    bool saveDocument(GDocument* document, const FNPath* path, int32) override {
        // The frame saves a document at its own path (Save As and Save New Version move it there
        // first): the journal names the file written.
        const FNPath* written = path ? path : document->getPath();
        std::string target = written ? nativeText(*written) : "no path";
        journal.push_back("save " + text8(document->getTitle()) + " to " + target);
        // A save that worked leaves the document clean, while a failed one keeps it modified,
        // which the closing case checks.
        if (saveAnswer) document->clearModified();
        return saveAnswer;
    }
    const FFileType& getDocumentFileType() const override {
        // Answered by reference, so it has to outlive the call. The extension decides what
        // isDocumentFile accepts and what Save As appends.
        static const FFileType type(u"Frame Document", nullptr, u"fdoc");
        return type;
    }

    std::vector<std::string> journal;
    GDocument* opened = nullptr;
    bool saveAnswer = true;
};

// A file selector that answers one path, or cancels.
class ApplicationAnsweringSelector : public IFileSelector {
public:
    // The mode is noted before the answer is looked at, so a cancelled request shows in modes too.
    // An empty answer means cancel and returns 0; otherwise one path goes into chosen and 1 is
    // returned.
    int32 run(const FileSelectorRequest& request, CmContainer& chosen, int16&) override {
        modes.push_back(request.mode);
        if (answer.empty()) return 0;
        chosen.add(new FNPath(String(answer.c_str()).text16(), FPath::kFile));
        return 1;
    }
    std::string answer;
    std::vector<int32> modes;
};

class ApplicationFrame : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(UpdateHandler::instance(true), nullptr);
        // Alerts take this answer without waiting for a user; in the cases below 1 agrees, to
        // saving or to replacing a file.
        UAlertController::setAnswer(1);
        application = new FrameApplication;
        ASSERT_EQ(GApplication::instance(), application);
    }
    // Queued messages are cancelled before the release, because they name the application as their
    // receiver. The selector is taken out as well: the cases install a local object, which is gone
    // by now.
    void TearDown() override {
        // A second application that went during the case took the messenger (and what was queued
        // for this one) down with it.
        if (FMessenger* messenger = FMessenger::instance())
            messenger->cancelMessages(static_cast<CmObject*>(application));
        application->release();
        FShellActions::setFileSelector(nullptr);
        UAlertController::setAnswer(1);
    }

    // Asks whether a command can run, or runs it, through a message handled at once. The answers
    // in the cases are 1 for possible or done, -1 for a known command that is not possible now or
    // was cancelled, and 0 for a command that is not the frame's.
    int32 command(const char8* category, const char8* name, bool execute) {
        auto* action = new GAction(category, name);
        FMessage message(execute ? GAction::kInterpretMessage : GAction::kCanInterpretMessage);
        message.setObject(GAction::kActionAttribute, action, 1);
        return application->handleMessage(&message);
    }
    int32 menu(const char8* id, int32 tag, UMenuItem* item = nullptr) {
        FMessage message(id);
        message.setInt(UMenuItem::kTagAttribute, tag);
        if (item) message.setObject(UMenuItem::kItemAttribute, item, 0);
        return application->handleMessage(&message);
    }

    FrameApplication* application = nullptr;
    // What happens to the documents; the operations asked of the application are in
    // application->journal.
    std::vector<std::string> journal;
};

// A starts with one reference, the list adds a second, a->release() leaves the list's, and
// removeDocument drops that, which destroys it. The journal shows no deactivation, so removing is
// less than closing. With two documents the indices are 0 and 1, and 2 answers null.
TEST_F(ApplicationFrame, theDocumentListHoldsOneReferenceAndForgetsADocumentThatGoes) {
    auto* a = new JournalDocument(journal, "A");
    auto* b = new JournalDocument(journal, "B");
    EXPECT_TRUE(application->addDocument(a));
    EXPECT_FALSE(application->addDocument(a)) << "a document is listed once";
    EXPECT_FALSE(application->addDocument(nullptr));
    EXPECT_TRUE(application->addDocument(b));
    EXPECT_EQ(application->countDocuments(), 2);
    EXPECT_EQ(application->getDocument(0), a);
    EXPECT_EQ(application->getDocument(2), nullptr);
    EXPECT_EQ(application->getActiveDocument(), b) << "the last opened is the active one here";

    a->release();
    EXPECT_TRUE(journal.empty()) << "the list keeps A alive";
    EXPECT_TRUE(application->removeDocument(a));
    EXPECT_EQ(journal, std::vector<std::string>{"A destroyed"});
    EXPECT_FALSE(application->removeDocument(a));

    // A document destroyed while listed (its owner released it past the list) leaves the list.
    b->release();
    b->release();
    EXPECT_EQ(application->countDocuments(), 0);
    EXPECT_EQ(application->getActiveDocument(), nullptr);
}

// The document keeps its path after the test has released it, and the list keeps the document, so
// the removal at the end drops the last reference.
TEST_F(ApplicationFrame, documentsAreFoundByTheirExactPath) {
    auto* document = new JournalDocument(journal, "Show");
    FNPath* path = new FNPath(u"/shows/Show/Show.fdoc", FPath::kFile);
    document->setPath(path);
    path->release();
    application->addDocument(document);
    document->release();
    EXPECT_EQ(application->findDocument(FNPath(u"/shows/Show/Show.fdoc", FPath::kFile)), document);
    EXPECT_EQ(application->findDocument(FNPath(u"/shows/show/show.fdoc", FPath::kFile)), nullptr)
        << "paths compare exactly";
    EXPECT_EQ(application->findDocument(FNPath(u"/shows/Other.fdoc", FPath::kFile)), nullptr);
    application->removeDocument(document);
}

TEST_F(ApplicationFrame, fileCommandsReachTheDocumentOperations) {
    // Created first but added only after the first table, which needs an application without
    // documents.
    auto* saved = new JournalDocument(journal, "Saved");
    struct Case {
        const char* name;
        bool execute;
        int32 answer;
        std::vector<std::string> calls;
    };
    // Without a document.
    const std::vector<Case> empty = {
        {"New", false, 1, {}},     {"New", true, 1, {"new 0"}}, {"Open", true, 1, {"open (choose) 0"}},
        {"Close", false, -1, {}},  {"Close", true, -1, {}},     {"Save", false, -1, {}},
        {"Save As", true, -1, {}}, {"Quit", false, 1, {}},      {"Revert", true, -1, {}},
    };
    for (const Case& c : empty) {
        SCOPED_TRACE(std::string(c.name) + (c.execute ? " interpret" : " can"));
        application->journal.clear();
        EXPECT_EQ(command("File", c.name, c.execute), c.answer);
        EXPECT_EQ(application->journal, c.calls);
    }
    EXPECT_EQ(command("Edit", "New", true), 0) << "another category is not the frame's";

    // With an unmodified document that has a path.
    FNPath* path = new FNPath(u"/shows/Saved.fdoc", FPath::kFile);
    saved->setPath(path);
    path->release();
    application->addDocument(saved);
    // An unmodified document has nothing to save, so Save is refused with -1 although a path is
    // set, while Close and Save As are possible.
    const std::vector<Case> clean = {
        {"Save", false, -1, {}},
        {"Close", false, 1, {}},
        {"Save As", false, 1, {}},
    };
    for (const Case& c : clean) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(command("File", c.name, c.execute), c.answer);
    }
    // The change is what makes Save possible. Carrying it out clears the mark again, so the Close
    // that follows finds an unmodified document. The list then lets go of it, and the test's own
    // reference is left for the release at the end.
    saved->setModified();
    application->journal.clear();
    EXPECT_EQ(command("File", "Save", false), 1);
    EXPECT_EQ(command("File", "Save", true), 1);
    EXPECT_EQ(application->journal, std::vector<std::string>{"save Saved to /shows/Saved.fdoc"});
    EXPECT_EQ(command("File", "Close", true), 1);
    EXPECT_EQ(application->countDocuments(), 0);
    saved->release();
}

// Save on a document without a path turns into a request for a file. With the empty answer it
// counts as cancelled and returns -1 without saving. Once the selector answers a path, Save As
// saves there.
TEST_F(ApplicationFrame, saveAsAsksForAFileOfTheDocumentType) {
    ApplicationAnsweringSelector selector;
    FShellActions::setFileSelector(&selector);
    auto* untitled = new JournalDocument(journal, "Untitled");
    untitled->setModified();
    application->addDocument(untitled);

    EXPECT_EQ(command("File", "Save", true), -1) << "cancelled";
    EXPECT_EQ(selector.modes, std::vector<int32>{FileSelectorRequest::kSaveFile})
        << "a document without a path";
    EXPECT_TRUE(application->journal.empty());

    selector.answer = "/shows/New.fdoc";
    EXPECT_EQ(command("File", "Save As", true), 1);
    EXPECT_EQ(application->journal, std::vector<std::string>{"save Untitled to /shows/New.fdoc"});
    application->removeDocument(untitled);
    untitled->release();
}

namespace {

// The program's selector without its window: the text typed into the field goes through the
// window's own acceptance, so the rule of a saved name (the type's extension, the question
// before a file is replaced) is the one the program applies.
class TypingSelector : public IFileSelector {
public:
    int32 run(const FileSelectorRequest& request, CmContainer& chosen, int16&) override {
        // acceptPath answers null when no path is accepted, as when the user keeps the existing
        // file, and that becomes 0, the same as a cancelled selector. The path is used after the
        // window has been released, so it must not depend on it.
        auto* window = new UFileSelectorWindow(request.mode, request.title, request.start, request.types,
                                               request.initialType);
        String problem;
        FNPath* path = window->acceptPath(String(typed.c_str()).text16(), problem);
        window->release();
        if (!path) return 0;
        chosen.add(path);
        return 1;
    }
    std::string typed;
};

} // namespace

// A name typed without the extension becomes a document file; when a file of that name exists
// the user says whether it is replaced. The selector layer does both, once: Save As saves where
// it answers.
TEST_F(ApplicationFrame, saveAsGivesTheTypesExtensionAndAsksBeforeReplacingItsFile) {
    TempFolder temp;
    ASSERT_TRUE(temp.ok());
    temp.writeFile("Taken.fdoc", "older show");
    // answer goes to the alert about replacing: 1 replaces, 2 keeps the file, and 0 is the alert
    // closed without a choice. questions is how many alerts the row must raise: none for Fresh and
    // Given.fdoc, as no such file exists.
    struct Case {
        const char* behaviour;
        const char* typed;
        int32 answer;
        int32 questions;
        std::vector<std::string> saves;
    };
    const std::vector<Case> cases = {
        {"the extension is added", "Fresh", 1, 0, {"save Untitled to " + temp.native + "/Fresh.fdoc"}},
        {"a typed extension stays", "Given.fdoc", 1, 0, {"save Untitled to " + temp.native + "/Given.fdoc"}},
        {"an existing file replaced", "Taken", 1, 1, {"save Untitled to " + temp.native + "/Taken.fdoc"}},
        {"an existing file kept", "Taken", 2, 1, {}},
        {"the question closed", "Taken", 0, 1, {}},
    };
    TypingSelector selector;
    FShellActions::setFileSelector(&selector);
    auto* untitled = new JournalDocument(journal, "Untitled");
    application->addDocument(untitled);
    // No row writes a file, so the rows do not affect one another: Fresh.fdoc does not come into
    // being, and Taken.fdoc is still there for all three of its rows.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.behaviour);
        application->journal.clear();
        selector.typed = temp.native + "/" + c.typed;
        UAlertController::setAnswer(c.answer);
        const int32 alerts = UAlertController::countAlerts();
        EXPECT_EQ(application->saveDocumentAs(untitled), !c.saves.empty());
        EXPECT_EQ(UAlertController::countAlerts() - alerts, c.questions);
        // The typed name was Taken, yet the question names Taken.fdoc: the extension is added
        // before the file is looked for, otherwise the existing one would be missed.
        if (c.questions > 0) {
            EXPECT_NE(text8(UAlertController::getLastText()).find("/Taken.fdoc\" already exists"),
                      std::string::npos);
        }
        EXPECT_EQ(application->journal, c.saves);
    }
    EXPECT_EQ(temp.readFile("Taken.fdoc"), "older show") << "the journal's save writes nothing";
    application->removeDocument(untitled);
    untitled->release();
}

TEST_F(ApplicationFrame, closingAModifiedDocumentNeverLosesItsChangesUnasked) {
    // The alert answers are 1 for Save, 2 for Don't Save and 3 for Cancel; 0 keeps the document
    // open just as Cancel does. saveWorks is what saveDocument answers, and it matters only with
    // answer 1.
    struct Case {
        const char* behaviour;
        int32 answer;
        bool saveWorks;
        bool closed;
        std::vector<std::string> saves;
    };
    const std::vector<Case> cases = {
        {"Save, saved", 1, true, true, {"save Show to /shows/Show.fdoc"}},
        {"Save, but the save failed: it stays open", 1, false, false, {"save Show to /shows/Show.fdoc"}},
        {"Don't Save", 2, true, true, {}},
        {"Cancel", 3, true, false, {}},
        {"closed without a choice", 0, true, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.behaviour);
        journal.clear();
        auto* document = new JournalDocument(journal, "Show");
        FNPath* path = new FNPath(u"/shows/Show.fdoc", FPath::kFile);
        document->setPath(path);
        path->release();
        document->setModified();
        application->addDocument(document);
        // The list now holds the only reference. A successful close therefore destroys the
        // document, and the pointer must not be used after it; only the rows that stay open touch
        // it again.
        document->release();
        application->journal.clear();
        application->saveAnswer = c.saveWorks;
        UAlertController::setAnswer(c.answer);

        EXPECT_EQ(application->closeDocument(document), c.closed);
        EXPECT_EQ(application->journal, c.saves);
        EXPECT_EQ(text8(UAlertController::getLastText()),
                  "Do you want to save the changes to \"Show\" before closing?");
        if (c.closed) {
            EXPECT_EQ(journal, (std::vector<std::string>{"Show deactivated", "Show destroyed"}));
        } else {
            EXPECT_TRUE(application->hasDocument(document));
            EXPECT_TRUE(document->isModified());
            // Drops the last reference, so the next row starts without documents.
            application->removeDocument(document);
        }
    }
}

// canClose is asked before the question about changes: the count of alerts stays the same although
// the document is modified. The user is not asked about saving when the answer could not lead to a
// close.
TEST_F(ApplicationFrame, aDocumentThatRefusesToCloseStaysWithoutAQuestion) {
    auto* document = new JournalDocument(journal, "Busy");
    document->closable = false;
    document->setModified();
    application->addDocument(document);
    const int32 alerts = UAlertController::countAlerts();
    EXPECT_FALSE(application->closeDocument(document));
    EXPECT_EQ(UAlertController::countAlerts(), alerts);
    EXPECT_TRUE(application->hasDocument(document));
    application->removeDocument(document);
    document->release();
}

// What a module asks for by a posted "ServiceAction": "OpenFile" opens its path as openFile
// would; another command is not handled and opens nothing.
TEST_F(ApplicationFrame, aServiceActionOpensTheFileAModuleAskedFor) {
    // answer is 1 when the command is recognised, even where nothing is opened because the path is
    // absent or the folder is no path. Only the unknown command gets 0.
    struct Case {
        const char* what;
        const char8* command;
        CmObject* path;
        CmObject* folder;
        int32 answer;
        std::vector<std::string> journal;
    } cases[] = {
        {"open file",
         IApplicationServices::kOpenFileMessage,
         new FNPath(u"/shows/Show.fdoc", FPath::kFile),
         nullptr,
         1,
         {"open /shows/Show.fdoc 0"}},
        {"with its folder",
         IApplicationServices::kOpenFileMessage,
         new FNPath(u"/shows/Show.fdoc", FPath::kFile),
         new FNPath(u"/shows", FPath::kFolder),
         1,
         {"open /shows/Show.fdoc 0"}},
        {"a folder that is no path",
         IApplicationServices::kOpenFileMessage,
         new FNPath(u"/shows/Show.fdoc", FPath::kFile),
         new FMessage("NoPath"),
         1,
         {}},
        {"another command", "Print", new FNPath(u"/shows/Show.fdoc", FPath::kFile), nullptr, 0, {}},
        {"no path", IApplicationServices::kOpenFileMessage, nullptr, nullptr, 1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        application->journal.clear();
        FMessage message(IApplicationServices::kServiceActionMessage);
        message.setString8(IApplicationServices::kCommandKey, c.command);
        if (c.path) message.setObject(IApplicationServices::kPathKey, c.path, 1);
        if (c.folder) message.setObject(IApplicationServices::kProjectFolderKey, c.folder, 1);
        EXPECT_EQ(application->handleMessage(&message), c.answer);
        EXPECT_EQ(application->journal, c.journal);
    }
}

// A module opening a document through the host services reaches the application's openFile
// once the posted request is delivered.
TEST_F(ApplicationFrame, aDocumentAModuleOpensIsOpenedWhenThePostedRequestArrives) {
    // Both queries write into this variable, so host has to be taken from it before the second
    // one.
    void* answer = nullptr;
    ASSERT_EQ(FHostContext::instance().queryInterface(IHostApplication::iid, &answer), kResultOk);
    auto* host = static_cast<IHostApplication*>(answer);
    EXPECT_EQ(host->openDocument(u"/shows/Show.fdoc", u"/shows"), kResultOk);
    ASSERT_EQ(FHostContext::instance().queryInterface(IHostDocumentOpener::iid, &answer), kResultOk);
    auto* opener = static_cast<IHostDocumentOpener*>(answer);
    FNPath other(u"/shows/Other.fdoc", FPath::kFile);
    EXPECT_EQ(opener->openDocument(static_cast<CmObject*>(&other), nullptr), kResultOk);
    EXPECT_TRUE(application->journal.empty()) << "posted, not opened at once";
    FMessenger* messenger = FMessenger::instance();
    ASSERT_NE(messenger, nullptr);
    // Delivery keeps the order of posting: Show, then Other. The second path is a local object
    // that still exists at this point.
    messenger->dispatchMessages();
    EXPECT_EQ(application->journal,
              (std::vector<std::string>{"open /shows/Show.fdoc 0", "open /shows/Other.fdoc 0"}));
}

TEST_F(ApplicationFrame, documentFilesAreToldByTheDocumentType) {
    application->opened = new JournalDocument(journal, "Opened");
    const FNPath document(u"/shows/Show.fdoc", FPath::kFile);
    const FNPath audio(u"/shows/Kick.wav", FPath::kFile);
    EXPECT_TRUE(application->isDocumentFile(document));
    EXPECT_FALSE(application->isDocumentFile(audio));
    EXPECT_TRUE(application->canOpenFile(document));
    EXPECT_FALSE(application->canOpenFile(audio));
    EXPECT_TRUE(application->openFile(&document, nullptr));
    EXPECT_FALSE(application->openFile(&audio, nullptr));
    EXPECT_FALSE(application->openFile(nullptr, nullptr));
    // One entry for three calls: the audio file and the null path are refused before openDocument
    // is reached.
    EXPECT_EQ(application->journal, std::vector<std::string>{"open /shows/Show.fdoc 0"});
    // This form comes from the base class and reaches the override with reopen 0. The using
    // declaration in FrameApplication keeps it visible, since an override hides the other
    // overloads of its name. It answers true because opened holds a document.
    EXPECT_TRUE(application->openDocument(document, 3)) << "the framework's form answers whether one opened";
    EXPECT_EQ(application->journal.back(), "open /shows/Show.fdoc 0") << "an open document is not read again";

    CmLinkedList types;
    types.setOwnership(CmContainer::kOwning);
    EXPECT_TRUE(application->collectFileTypes(true, types));
    ASSERT_EQ(types.count(), 1);
    EXPECT_EQ(text8(static_cast<FFileType*>(types.at(0))->getExtension()), "fdoc");
    // opened is a plain pointer that FrameApplication does not release, so the case does it and
    // clears it.
    application->opened->release();
    application->opened = nullptr;
}

TEST_F(ApplicationFrame, theMenuBarBindsTheFileItemsToTheirCommands) {
    GCommandManager* commands = GCommandManager::instance();
    // Locked beforehand, to show that the bar is built all the same and the lock is left as it
    // was.
    commands->setLocked(true);
    UMenuBar* bar = application->createMenuBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(commands->isLocked()) << "the lock is set again";
    UMenu* file = application->getFileMenu();
    ASSERT_NE(file, nullptr);

    struct Item {
        int32 tag;
        const char* category;
        const char* name;
    };
    // The tags run on from the File menu into the Edit menu: Quit is 7 and Undo 8. The target has
    // to be the very command the manager finds by name, so that menu and key act on one object.
    for (const Item& item :
         {Item{1, "File", "New"}, Item{2, "File", "Open"}, Item{3, "File", "Close"}, Item{4, "File", "Save"},
          Item{5, "File", "Save As"}, Item{6, "File", "Revert"}, Item{7, "File", "Quit"},
          Item{8, "Edit", "Undo"}, Item{15, "Edit", "Select None"}}) {
        SCOPED_TRACE(item.name);
        UMenuItem* found = application->findMenuItem(item.tag);
        ASSERT_NE(found, nullptr);
        auto* target = dynamic_cast<GCommand*>(found->getTarget());
        ASSERT_NE(target, nullptr);
        EXPECT_EQ(text8(target->getCategory()), item.category);
        EXPECT_EQ(text8(target->getName()), item.name);
        EXPECT_EQ(commands->findCommand(item.category, item.name), target);
    }
    // After Revert: a separator, the preferences and the key commands.
    const int32 revert = file->indexOf(application->findMenuItem(UApplication::kRevertTag));
    ASSERT_GE(revert, 0);
    EXPECT_TRUE(file->getItem(revert + 1)->isSeparator());
    UMenuItem* preferences = file->getItem(revert + 2);
    EXPECT_EQ(text8(preferences->getName()), "preferences item");
    EXPECT_EQ(text8(static_cast<GCommand*>(preferences->getTarget())->getName()), "Preferences");
    EXPECT_EQ(text8(static_cast<GCommand*>(file->getItem(revert + 3)->getTarget())->getName()),
              "Key Commands");

    // Choosing New in the menu and pressing its key both reach the document operation.
    application->journal.clear();
    EXPECT_TRUE(application->findMenuItem(UApplication::kNewTag)->select());
    EXPECT_TRUE(application->handleKey(UKeyCode(u'n', 0, UKeyCode::kControl)));
    EXPECT_EQ(application->journal, (std::vector<std::string>{"new 0", "new 0"}));
    EXPECT_TRUE(application->findMenuItem(UApplication::kNewTag)->canSelect());
    EXPECT_FALSE(application->findMenuItem(UApplication::kCloseTag)->canSelect()) << "no document to close";
    bar->release();
    commands->setLocked(false);
    // The manager is shared by the cases, so the keys bound along with the menu bar are taken
    // back; a leftover key for Open could add to the count that the case with two keys expects.
    for (const char* name :
         {"New", "Open", "Close", "Save", "Save As", "Revert", "Quit", "Preferences", "Key Commands"})
        commands->unbindKeys("File", name);
}

TEST_F(ApplicationFrame, theFramesCommandsAreRegisteredByName) {
    GApplication::registerCommands();
    GCommandManager* commands = GCommandManager::instance();
    for (const char* name :
         {"New", "Open", "Close", "Save", "Save As", "Revert", "Quit", "Preferences", "Key Commands"})
        EXPECT_NE(commands->findCommand("File", name), nullptr) << name;
    for (const char* name : {"Undo", "Redo", "Cut", "Copy", "Paste", "Delete", "Select All", "Select None"})
        EXPECT_NE(commands->findCommand("Edit", name), nullptr) << name;
}

TEST_F(ApplicationFrame, aCommandWithTwoKeysIsPerformedByEither) {
    // Two rows with one name add a second key and do not replace the first: O with control, and
    // the value 30 without a character or modifier. The character is registered as O and still met
    // by o below.
    const GCommandRow rows[] = {
        {"File", "Open", 'O', 0, UKeyCode::kControl, nullptr, nullptr},
        {"File", "Open", 0, 30, 0, nullptr, nullptr},
    };
    GCommandManager* commands = GCommandManager::instance();
    commands->registerCommands(rows, 2);
    EXPECT_EQ(countBoundKeys(*commands, "File", "Open"), 2);
    EXPECT_TRUE(application->handleKey(UKeyCode(u'o', 0, UKeyCode::kControl)));
    EXPECT_TRUE(application->handleKey(UKeyCode(0, 30, 0)));
    EXPECT_EQ(application->journal, (std::vector<std::string>{"open (choose) 0", "open (choose) 0"}));
    EXPECT_FALSE(application->handleKey(UKeyCode(0, 31, 0))) << "a key of no command and no menu";
    commands->unbindKeys("File", "Open");
}

TEST_F(ApplicationFrame, commandItemsShowTheirCommandsFirstKey) {
    UMenu menu(String("Test"));
    menu.addItem(String("first"), 0, nullptr);
    GCommandManager* commands = GCommandManager::instance();
    const UKeyCode key(u'K', 0, UKeyCode::kControl | UKeyCode::kShift);
    // Registered before the item is inserted, since the item takes its shown key from the command.
    commands->registerCommand("Test Frame", "Item", nullptr, &key);
    UMenuItem* item = application->insertMenuCommand(&menu, "Test Frame", "Item", u"Item...", 0, 42);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(menu.getItem(0), item) << "inserted at its index";
    EXPECT_EQ(text8(item->getTitle()), "Item...");
    EXPECT_EQ(item->getTag(), 42);
    UKeyCode shown;
    ASSERT_TRUE(item->getKey(shown));
    EXPECT_TRUE(shown.isEqual(key));
    EXPECT_EQ(application->insertMenuCommand(nullptr, "Test Frame", "Item", nullptr, -1, 0), nullptr);
    EXPECT_EQ(application->insertMenuCommand(&menu, "Test Frame", "", nullptr, -1, 0), nullptr);
    EXPECT_EQ(application->insertMenuCommand(&menu, nullptr, "Item", nullptr, -1, 0), nullptr);
    EXPECT_EQ(application->createNamedMenu("Project", nullptr), nullptr);
    commands->removeCategory("Test Frame");
}

} // namespace

// A target that counts what the processor does with it.
class ApplicationCountingTarget : public GActionTarget {
public:
    bool doIt() override { return ++done > 0; }
    bool undoIt() override { return ++undone > 0; }
    bool redoIt() override { return true; }
    int32 done = 0;
    int32 undone = 0;
};

TEST_F(ApplicationFrame, editsWithoutAProcessorOfTheirOwnAreRecordedByTheApplicationsDefault) {
    GActionProcessorBase* fallback = GActionProcessorBase::getDefaultProcessor();
    ASSERT_NE(fallback, nullptr);
    EXPECT_EQ(application->getActionProcessor(), fallback);
    auto* target = new ApplicationCountingTarget;
    // No processor is passed, so the default one performs the action and records it, which is why
    // fallback has something to undo.
    EXPECT_TRUE(GAction::performTarget(target->getInterface(), u"Rename", nullptr));
    EXPECT_EQ(target->done, 1);
    EXPECT_NE(fallback->getUndoAction(), nullptr);
    EXPECT_TRUE(fallback->undo());
    EXPECT_EQ(target->undone, 1);
    target->release();

    // A processor installed before the application stays; the application's own goes with it.
    if (FMessenger* messenger = FMessenger::instance())
        messenger->cancelMessages(static_cast<CmObject*>(application)); // the edit menu updates
    // The application is released early to show that its processor goes with it and leaves no
    // default. Next a processor is installed before a new application is made: it keeps its place
    // when that application comes and when it goes.
    application->release();
    EXPECT_EQ(GActionProcessorBase::getDefaultProcessor(), nullptr);
    auto* installed = new GActionProcessor;
    GActionProcessorBase::setDefaultProcessor(installed);
    application = new FrameApplication;
    EXPECT_EQ(GActionProcessorBase::getDefaultProcessor(), installed);
    application->release();
    EXPECT_EQ(GActionProcessorBase::getDefaultProcessor(), installed);
    installed->release();
    // TearDown releases the application, so there has to be one again.
    application = new FrameApplication;
}
