// The document frame as the File and Edit commands use it: the command table and the menu items
// bound to it, the current action processor with the undo items it names, and the document
// files themselves (read as one type-tested root object, saved beside the file and renamed over
// it).
#include "sequencer/ui/window/application/gapplication.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/objects/sharedptr.h"
#include "sequencer/base/objects/updatehandler.h"
#include "sequencer/foundation/archives/cmstreamarchive.h"
#include "sequencer/foundation/containers/cmlinkedlist.h"
#include "sequencer/foundation/files/ffiletype.h"
#include "sequencer/foundation/files/fnfilesystem.h"
#include "sequencer/foundation/files/fnpath.h"
#include "sequencer/foundation/files/fshellactions.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/foundation/messages/fmessenger.h"
#include "sequencer/foundation/streams/fstream.h"
#include "sequencer/ui/commands/gaction.h"
#include "sequencer/ui/commands/gactionprocessor.h"
#include "sequencer/ui/commands/gactiontarget.h"
#include "sequencer/ui/commands/gcommand.h"
#include "sequencer/ui/commands/gcommandmanager.h"
#include "sequencer/ui/commands/ukeycode.h"
#include "sequencer/ui/preferences/gpreferencemanager.h"
#include "sequencer/ui/skin/uiwizard.h"
#include "sequencer/ui/ualertcontroller.h"
#include "sequencer/ui/umenubar.h"
#include "sequencer/ui/values/menus/umenu.h"
#include "sequencer/ui/window/application/gdocument.h"
#include "sequencer/ui/window/application/grecentdocumentpaths.h"
#include "sequencer/ui/window/windows/uwindow.h"
#include "tests/support/privatetmpfs.h"
#include "tests/support/tempfolder.h"
#include "tests/support/text.h"
#include "tests/support/ui/commandkeys.h"
#include "tests/support/ui/fakewindowsystem.h"
#include "tests/support/ui/filedpreferences.h"
#include "tests/support/ui/uwindowfixture.h"

#include <gtest/gtest.h>

#include <sys/statvfs.h>

#include <cstring>
#include <string>
#include <vector>

// A document of the frame's tests: a text and a filler of some size, and whether it counts as
// valid once read. Stored as the three fields in that order.
class FrameTestDocument : public GDocument {
public:
    CMOBJECT_CLASS(FrameTestDocument, GDocument)

    FrameTestDocument() { ++made; }
    // The layout is three int32 values (byte length, valid flag, filler), then the text bytes,
    // then the padding, and load depends on that order. "first show" with no filler gives 12 bytes
    // of numbers and 10 of text. The first write that fails ends the save with false, which lets a
    // full disk reach the caller.
    bool save(CmArchive& archive) override {
        FStream* stream = archive.getStream();
        const std::string bytes = text8(content);
        if (!stream->writeInt32(static_cast<int32>(bytes.size())) || !stream->writeInt32(valid ? 1 : 0) ||
            !stream->writeInt32(filler))
            return false;
        int32 written = 0;
        if (!bytes.empty() &&
            stream->write(bytes.data(), static_cast<int32>(bytes.size()), &written) != kResultOk)
            return false;
        // The padding exists to make the file as large as a test wants. load leaves it unread,
        // because the filler count already stands in the header. filler must not be negative,
        // since the cast to size_t would turn it into a huge length.
        const std::string padding(static_cast<size_t>(filler), 'p');
        return padding.empty() || stream->write(padding.data(), filler, &written) == kResultOk;
    }
    // The fields are assigned after the last read has succeeded, so a load that fails leaves the
    // document as it was made.
    bool load(CmArchive& archive) override {
        FStream* stream = archive.getStream();
        int32 size = 0, validFlag = 0, fill = 0;
        if (!stream->readInt32(size) || !stream->readInt32(validFlag) || !stream->readInt32(fill))
            return false;
        // The sizes come from the file, so they are checked before the buffer is made from them. A
        // test text must stay within 4096 bytes and a filler within 16 MiB, or the document can be
        // saved but not read back.
        if (size < 0 || size > 4096 || fill < 0 || fill > 16 * 1024 * 1024) return false;
        std::string bytes(static_cast<size_t>(size), '\0');
        int32 read = 0;
        // A stream may answer kResultOk with fewer bytes than asked for, so the count is compared
        // as well. An empty text skips the read.
        if (size > 0 && (stream->read(bytes.data(), size, &read) != kResultOk || read != size)) return false;
        content = String(bytes.c_str());
        valid = validFlag != 0;
        filler = fill;
        return true;
    }
    bool isValid() const override { return valid; }
    // Counts the request and makes no window, so the opening code must cope with a null answer and
    // a test can still see that a window was asked for.
    UWindow* openWindow(int32) override {
        ++windowsOpened;
        return nullptr;
    }

    String content;
    bool valid = true;
    int32 filler = 0;
    int32 windowsOpened = 0;
    // Counts constructions over the whole test process and is not reset between tests. Compare it
    // with a value taken beforehand, not with a fixed number.
    static inline int32 made = 0;
};
// Registration lets the archive make the class from the name stored in a file; without it a saved
// document could not be read back.
CMOBJECT_REGISTER(FrameTestDocument, GDocument, 0)

// A registered class that is no document: a file naming it at its root must not make one.
class FrameForeignRoot : public CmObject {
public:
    CMOBJECT_CLASS(FrameForeignRoot, CmObject)
    FrameForeignRoot() { ++made; }
    // Writes no fields, so a file with this object at its root holds just what the archive itself
    // stores. That is enough to test the check of the root's class.
    bool save(CmArchive&) override { return true; }
    bool load(CmArchive&) override { return true; }
    // Raised by the constructor, so a difference of 0 around an open proves that the object was
    // not even constructed, not merely discarded afterwards.
    static inline int32 made = 0;
};
CMOBJECT_REGISTER(FrameForeignRoot, CmObject, 0)

namespace {

class FrameTestApplication : public GApplication {
public:
    FrameTestApplication() : GApplication(1, u"Frame Test") {}
    const FFileType& getDocumentFileType() const override {
        // The method answers a reference, so the type is a function static that outlives the call.
        static const FFileType type(u"Frame Test Document", nullptr, u"ftd");
        return type;
    }
    void openPreferences() override { ++preferencesOpened; }
    bool opensPreferences() const override { return hasPreferencesDialog; }
    // Read by opensPreferences; a test clears it to act as an application without the dialog.
    bool hasPreferencesDialog = true;
    int32 preferencesOpened = 0;
};

// A file selector that answers one path, or cancels.
class FrameAnsweringSelector : public IFileSelector {
public:
    // An empty answer plays the user who cancels: nothing is added and the count is 0. Otherwise
    // one new path goes into chosen and the count is 1. The run and its mode are recorded in both
    // cases, so a cancelled run can be checked too.
    int32 run(const FileSelectorRequest& request, CmContainer& chosen, int16&) override {
        ++runs;
        lastMode = request.mode;
        if (answer.empty()) return 0;
        chosen.add(new FNPath(String(answer.c_str()).text16(), FPath::kFile));
        return 1;
    }
    std::string answer;
    int32 runs = 0;
    int32 lastMode = -1;
};

// Gives each test a fresh application, temporary folder and file selector. The application and the
// selector are also reachable through process-wide pointers, so TearDown has to undo what SetUp
// installed before the members are destroyed.
class DocumentFrame : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(UpdateHandler::instance(true), nullptr);
        ASSERT_TRUE(temp.ok());
        // Alerts are answered with this number instead of waiting for a user. TearDown sets it
        // again because a test may have changed it, and the setting outlives the fixture.
        UAlertController::setAnswer(1);
        application = new FrameTestApplication;
        // The constructor itself installs the application as the instance. If an earlier one were
        // still installed, the tests would work on two different applications.
        ASSERT_EQ(GApplication::instance(), application);
        // The address of a fixture member is stored globally here, so it must be cleared before
        // the fixture goes away.
        FShellActions::setFileSelector(&selector);
    }
    void TearDown() override {
        FShellActions::setFileSelector(nullptr);
        // Messages still queued for the application, such as a menu update, are dropped before its
        // release; delivered later they would reach a destroyed object.
        if (FMessenger* messenger = FMessenger::instance())
            messenger->cancelMessages(static_cast<CmObject*>(application));
        application->release();
        UAlertController::setAnswer(1);
    }

    // Sends a command the way the application receives it, as a message carrying an action. With
    // execute false it asks whether the command could run. The tests read 1 as taken or available,
    // -1 as known but not available or not done, and 0 as not answered by the application.
    // "Revert" is an exception: it answers -1 even after it has reverted.
    int32 command(const char8* category, const char8* name, bool execute) {
        auto* action = new GAction(category, name);
        FMessage message(execute ? GAction::kInterpretMessage : GAction::kCanInterpretMessage);
        message.setObject(GAction::kActionAttribute, action, 1);
        return application->handleMessage(&message);
    }

    // A document saved at relative with that text, listed in the application.
    FrameTestDocument* savedDocument(const std::string& relative, const char* text, int32 filler = 0) {
        // The list in the application keeps the document alive once the local reference is
        // released, so the pointer answered is borrowed: it holds while the document stays listed.
        // A test that needs it longer must take a reference of its own.
        auto* document = new FrameTestDocument;
        document->content = String(text);
        document->filler = filler;
        application->addDocument(document);
        document->release();
        FNPath path = temp.path(relative);
        // EXPECT is used since an ASSERT cannot stand in a function that returns a value. A failed
        // save is reported and the document is still answered.
        EXPECT_TRUE(application->saveDocument(document, &path, 0)) << relative;
        // The document gets its path here explicitly, so that later commands without a path know
        // their file. setPath keeps a reference, which is why the local one can be released.
        auto* own = new FNPath(path);
        document->setPath(own);
        own->release();
        return document;
    }

    // Writes a file whose root object is the given object.
    void writeRootFile(const std::string& relative, CmObject* root) {
        // Writes through the archive directly and so passes by the application's own save. That
        // allows root objects the application would not write: a class that is no document, or a
        // document marked invalid.
        FNPath path = temp.path(relative);
        FNFileSystem* files = FNFileSystem::instance();
        FStream* stream = files->createStream(&path, FFileSystem::kRead | FFileSystem::kWrite, nullptr);
        ASSERT_NE(stream, nullptr);
        {
            // The inner block ends the archive's life before the stream is closed, so the archive
            // cannot touch a closed stream in its destructor.
            CmStreamArchive archive(stream, true);
            EXPECT_TRUE(archive.writeRoot(root));
        }
        files->closeStream(stream);
    }

    // Answers 1 or 0 for a pending menu update and looks at the queue without delivering anything.
    // Without a messenger nothing can be pending, so the answer is 0.
    int32 updatesPending() {
        FMessenger* messenger = FMessenger::instance();
        return messenger && messenger->isMessagePending(static_cast<CmObject*>(application),
                                                        IActionProcessorHost::kUpdateEditMenusMessage)
                   ? 1
                   : 0;
    }

    TempFolder temp;
    FrameAnsweringSelector selector;
    FrameTestApplication* application = nullptr;
};

// A step of the history that only succeeds.
class FrameStepTarget : public GActionTarget {
public:
    // The step has no effect of its own; what the tests look at is where the processor keeps it.
    // merge refuses, so two steps performed one after the other are not joined by their targets.
    bool doIt() override { return true; }
    bool undoIt() override { return true; }
    bool redoIt() override { return true; }
    bool merge(IActionTarget*) override { return false; }
};

// An action with such a step, titled.
GAction* frameTitledAction(const char16* title) {
    // The caller owns the reference answered and releases it after perform, as the processor then
    // keeps the action for its history.
    auto* action = new GAction("Edit", "Test Step");
    action->addTarget((new FrameStepTarget)->getInterface(), false);
    action->setTitle(title);
    return action;
}

} // namespace

// ---- command table and menu items

TEST_F(DocumentFrame, theCommandTableHasEveryFrameCommandWithItsDefaultKey) {
    struct Row {
        const char* category;
        const char* name;
        char16 character;
        uint8 virtualKey;
        uint8 modifiers;
    };
    constexpr uint8 ctrl = UKeyCode::kControl, shift = UKeyCode::kShift, alt = UKeyCode::kAlternate;
    // Rows are compared by index, so the order here is the order of the table. There are 30 rows,
    // ten for each of the three categories, and "Delete" takes two of them because a row holds a
    // single key.
    const std::vector<Row> expected = {
        {"File", "New", 'N', 0, ctrl},
        {"File", "Open", 'O', 0, ctrl},
        {"File", "Close", 'W', 0, ctrl},
        {"File", "Save", 'S', 0, ctrl},
        {"File", "Save New Version", 'S', 0, ctrl | alt},
        {"File", "Save As", 'S', 0, ctrl | shift},
        {"File", "Revert", 0, 0, 0},
        {"File", "Quit", 'Q', 0, ctrl},
        {"File", "Preferences", 0, 0, 0},
        {"File", "Key Commands", 0, 0, 0},
        {"Edit", "Undo", 'Z', 0, ctrl},
        {"Edit", "Redo", 'Z', 0, ctrl | shift},
        {"Edit", "History", 0, 0, 0},
        {"Edit", "Cut", 'X', 0, ctrl},
        {"Edit", "Copy", 'C', 0, ctrl},
        {"Edit", "Paste", 'V', 0, ctrl},
        {"Edit", "Delete", 0, UKeyCode::kDelete, 0},
        {"Edit", "Delete", 0, UKeyCode::kBackspace, 0},
        {"Edit", "Select All", 'A', 0, ctrl},
        {"Edit", "Select None", 'A', 0, ctrl | shift},
        {"Navigate", "Left", 0, UKeyCode::kLeft, 0},
        {"Navigate", "Right", 0, UKeyCode::kRight, 0},
        {"Navigate", "Up", 0, UKeyCode::kUp, 0},
        {"Navigate", "Down", 0, UKeyCode::kDown, 0},
        {"Navigate", "Add Left", 0, UKeyCode::kLeft, shift},
        {"Navigate", "Add Right", 0, UKeyCode::kRight, shift},
        {"Navigate", "Add Up", 0, UKeyCode::kUp, shift},
        {"Navigate", "Add Down", 0, UKeyCode::kDown, shift},
        {"Navigate", "Top", 0, UKeyCode::kHome, 0},
        {"Navigate", "Bottom", 0, UKeyCode::kEnd, 0},
    };
    int32 count = 0;
    const GCommandRow* rows = GApplication::getCommandTable(count);
    // This must stop the test on a difference, since the loop uses the table's count to index the
    // expected rows.
    ASSERT_EQ(count, static_cast<int32>(expected.size()));
    for (int32 i = 0; i < count; ++i) {
        SCOPED_TRACE(std::string(expected[i].category) + " " + expected[i].name);
        EXPECT_STREQ(rows[i].category, expected[i].category);
        EXPECT_STREQ(rows[i].name, expected[i].name);
        EXPECT_EQ(static_cast<char16>(rows[i].keyCharacter), expected[i].character);
        EXPECT_EQ(rows[i].virtualKey, expected[i].virtualKey);
        EXPECT_EQ(rows[i].modifiers, expected[i].modifiers);
        EXPECT_EQ(rows[i].title, nullptr) << "the title is the translated name";
        EXPECT_EQ(rows[i].group, nullptr);
    }

    GCommandManager* commands = GCommandManager::instance();
    // The manager is shared by the whole process. Its lock is opened for the registration and put
    // back to its former state at the end, whatever that was.
    const bool locked = commands->isLocked();
    commands->setLocked(false);
    GApplication::registerCommands();
    EXPECT_EQ(countBoundKeys(*commands, "Edit", "Delete"), 2) << "Del and Backspace both delete";
    // The key is asked for with a small s while the table holds a capital one, so this also checks
    // that letter case does not matter to the lookup.
    EXPECT_EQ(commandForKey(*commands, UKeyCode(u's', 0, ctrl | alt)),
              commands->findCommand("File", "Save New Version"));
    EXPECT_NE(commands->findCommand("Navigate", "Bottom"), nullptr);
    // Takes the default keys off the shared manager again so that later tests do not meet them.
    // "Delete" comes up twice, and the second call finds its keys already gone.
    for (int32 i = 0; i < count; ++i) commands->unbindKeys(rows[i].category, rows[i].name);
    commands->setLocked(locked);

    // Each keyed row gives its command a default key; "Delete" has both.
    GCommandManager fresh;
    fresh.registerCommands(rows, count);
    EXPECT_EQ(fresh.categories.count(), 3);
    for (int32 i = 0; i < count; ++i) {
        SCOPED_TRACE(std::string(rows[i].category) + " " + rows[i].name);
        GCommand* command = fresh.findCommand(rows[i].category, rows[i].name);
        ASSERT_NE(command, nullptr);
        const bool keyed = rows[i].keyCharacter != 0 || rows[i].virtualKey != 0;
        // The two "Delete" rows fall on one command with 2 keys. "Quit" has a character and
        // expects 1, "Left" has a virtual key and expects 1, and "Revert" has neither and expects
        // 0. Comparing the name alone is enough, as no other category has a "Delete".
        const int32 expectedKeys = std::strcmp(rows[i].name, "Delete") == 0 ? 2 : keyed ? 1 : 0;
        EXPECT_EQ(command->getKeyCount(), expectedKeys);
    }
}

TEST_F(DocumentFrame, aBoundItemShowsItsCommandsKeyAndFollowsItsStateUnlessTheCommandIsStandard) {
    GCommandManager* commands = GCommandManager::instance();
    const bool locked = commands->isLocked();
    commands->setLocked(false);
    // Registered in lower case on purpose, so that the upper case checked further down must come
    // from the binding and not from the command.
    const UKeyCode lower(u'k', 0, UKeyCode::kControl);
    GCommand* custom = commands->registerCommand("Frame Test", "Custom", nullptr, &lower);
    GCommand* standard = commands->registerCommand("File", "Save", nullptr);
    ASSERT_NE(custom, nullptr);
    ASSERT_NE(standard, nullptr);
    struct Case {
        const char* behaviour;
        const char* category;
        const char* name;
        bool commandEnabled;
        bool keepsState;
        bool itemEnabled;
    };
    const Case cases[] = {
        {"a customizable command that is enabled", "Frame Test", "Custom", true, false, true},
        {"a customizable command that is not enabled", "Frame Test", "Custom", false, false, false},
        {"a standard command that is not enabled", "File", "Save", false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.behaviour);
        GCommand* command = commands->findCommand(c.category, c.name);
        // Overwrites all the flags: each case keeps kMayBeDisabled and varies kEnabled, so a
        // difference in the item comes from the enabled state or from the kind of command.
        command->flags = (c.commandEnabled ? GCommand::kEnabled : 0) | GCommand::kMayBeDisabled;
        // The item starts enabled and with the keep-state flag, so the binding has something to
        // take away. For the disabled "Custom" both flags must go; for the disabled "Save" both
        // must stay, as a standard command does not pass its state on to the item.
        auto* item = new UCommandMenuItem(String(u"Item"), 0, nullptr, String(),
                                          UMenuItem::kItemEnabled | UMenuItem::kItemCommandKeepsState);
        application->bindMenuItem(item, c.category, c.name, u"Titled");
        EXPECT_EQ(item->getTarget(), command);
        EXPECT_EQ(text8(item->getTitle()), "Titled");
        EXPECT_EQ(item->hasFlag(UMenuItem::kItemCommandKeepsState), c.keepsState);
        EXPECT_EQ(item->isEnabled(), c.itemEnabled);
        item->release();
    }
    // A letter is shown in upper case, as every other menu item shows its command's key.
    const UKeyCode accented(u'\u00E9', 0, UKeyCode::kControl);
    // A letter outside ASCII shows that the upper-casing is not limited to A to Z: U+00E9 has to
    // appear as U+00C9.
    ASSERT_NE(commands->registerCommand("Frame Test", "Accented", nullptr, &accented), nullptr);
    struct Shown {
        const char* name;
        char16 character;
    };
    const Shown shownCases[] = {{"Custom", u'K'}, {"Accented", u'\u00C9'}};
    for (const Shown& c : shownCases) {
        SCOPED_TRACE(c.name);
        auto* item = new UCommandMenuItem(String(u"Item"), 0, nullptr);
        application->bindMenuItem(item, "Frame Test", c.name);
        UKeyCode shown;
        ASSERT_TRUE(item->getKey(shown));
        EXPECT_EQ(shown.character, c.character);
        EXPECT_EQ(shown.modifiers, UKeyCode::kControl);
        item->release();
    }
    // A null item must be accepted without effect; the check is that the call returns.
    application->bindMenuItem(nullptr, "Frame Test", "Custom");
    commands->removeCommand("Frame Test", "Accented");
    // The flags are set back while the manager still holds the command. After removeCommand the
    // pointer must not be used, since the test owns no reference to it.
    custom->flags = GCommand::kEnabled | GCommand::kMayBeDisabled;
    standard->flags = GCommand::kEnabled;
    commands->removeCommand("Frame Test", "Custom");
    commands->setLocked(locked);
}

TEST_F(DocumentFrame, theFrameMenuItemsKeepTheirIdentifiers) {
    UMenuBar* bar = application->createMenuBar();
    ASSERT_NE(bar, nullptr);
    UMenu* file = application->getFileMenu();
    UMenu* edit = application->getEditMenu();
    ASSERT_NE(file, nullptr);
    ASSERT_NE(edit, nullptr);
    // Items are found by tag and then checked by name. The names differ in style and are compared
    // exactly, so tidying one of them up breaks this test.
    EXPECT_EQ(text8(file->findItemByTag(GApplication::kNewTag)->getName()), "kNewMenuItem");
    EXPECT_EQ(text8(file->findItemByTag(GApplication::kQuitTag)->getName()), "quit item");
    EXPECT_EQ(text8(edit->findItemByTag(GApplication::kUndoTag)->getName()), "kUndoMenuItem");
    EXPECT_EQ(text8(edit->findItemByTag(GApplication::kSelectNoneTag)->getName()), "kSelectNoneMenuItem");
    EXPECT_TRUE(file->findItemByTag(GApplication::kSaveTag)->hasFlag(UMenuItem::kItemCommandKeepsState))
        << "the standard commands are always offered";
    // The file and edit pointers are borrowed from the bar and must not be used after this.
    bar->release();
}

// ---- action processors and the Edit menu

TEST_F(DocumentFrame, theCurrentProcessorFollowsWindowsAndTheChoiceAsTheFrameSays) {
    GActionProcessorBase* own = GActionProcessorBase::getDefaultProcessor();
    ASSERT_NE(own, nullptr);
    auto* project = new GActionProcessor;
    auto* window = new GActionProcessor;
    auto* other = new GActionProcessor;
    enum Call { kChoose, kCurrent };
    struct Step {
        const char* behaviour;
        Call call;
        GActionProcessorBase* processor;
        GActionProcessorBase* current;
        bool posted;
    };
    // The steps are one sequence, each starting from what the step before left, so they cannot be
    // reordered or run alone. Making null current falls back to the chosen processor, then to the
    // own one. A new choice becomes current just when the own one is current, and clearing the
    // choice changes the current one just when that is the chosen one. In the fifth and sixth
    // steps project therefore stays current although the choice has gone from project to other to
    // none.
    const Step steps[] = {
        {"the application's own at first", kCurrent, nullptr, own, false},
        {"a window becomes active", kCurrent, window, window, true},
        {"a project chosen under an active window leaves the window's", kChoose, project, window, false},
        {"the window deactivated gives the chosen one", kCurrent, nullptr, project, true},
        {"another choice while the chosen one is current keeps it", kChoose, other, project, false},
        {"the choice cleared while another is current keeps that", kChoose, nullptr, project, false},
        {"back to the application's own", kCurrent, nullptr, own, true},
        {"a choice while the own one is current becomes current", kChoose, project, project, true},
        {"the choice cleared while it is current gives the own one", kChoose, nullptr, own, true},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.behaviour);
        // An update left over from the step before would make a step that posts nothing look as if
        // it had posted.
        FMessenger::instance()->cancelMessages(static_cast<CmObject*>(application));
        if (step.call == kChoose)
            application->setActionProcessor(step.processor);
        else
            application->setCurrentActionProcessor(step.processor);
        EXPECT_EQ(application->getCurrentActionProcessor(), step.current);
        EXPECT_EQ(updatesPending(), step.posted ? 1 : 0);
    }

    // Many changes within one event give one menu update.
    FMessenger* messenger = FMessenger::instance();
    // The last step left an update pending. With a unique message the changes below would then add
    // nothing, and the difference would be 0 instead of 1.
    messenger->cancelMessages(static_cast<CmObject*>(application));
    const int32 before = messenger->countPosted();
    application->setCurrentActionProcessor(window);
    application->setCurrentActionProcessor(other);
    application->setCurrentActionProcessor(window);
    EXPECT_EQ(messenger->countPosted() - before, 1) << "\"UpdateEditMenus\" is posted unique";

    // A current processor that goes away leaves the application's own current.
    window->release();
    // The release above was the last reference, so the frame holds none of its own and has to
    // notice that its current processor is gone. With no choice left, the fallback is the
    // application's own.
    EXPECT_EQ(application->getCurrentActionProcessor(), own);
    project->release();
    other->release();
}

TEST_F(DocumentFrame, undoAndRedoWorkOnTheCurrentProcessor) {
    auto* processor = new GActionProcessor;
    application->setCurrentActionProcessor(processor);
    EXPECT_EQ(command("Edit", "Undo", false), 0) << "nothing to undo";
    GAction* step = frameTitledAction(u"Rename Track");
    // The processor keeps the performed step, so the local reference can go. Undoing it then moves
    // it from the undo side to the redo side, which the answers below follow.
    ASSERT_TRUE(processor->perform(step));
    step->release();
    EXPECT_EQ(command("Edit", "Undo", false), 1);
    EXPECT_EQ(command("Edit", "Redo", false), 0);
    EXPECT_EQ(command("Edit", "Undo", true), 1);
    EXPECT_EQ(processor->getUndoAction(), nullptr);
    EXPECT_EQ(command("Edit", "Redo", false), 1);
    EXPECT_EQ(command("Edit", "History", false), 1) << "the current processor keeps a history";
    EXPECT_EQ(command("Edit", "Copy", true), 0) << "the views answer the clipboard commands";
    // Released while still current; this relies on the frame dropping a processor that goes away.
    processor->release();
}

// "History" answers whether its window opened: 1 when it did, 0 when the window system could
// not make it.
TEST_F(DocumentFrame, historyAnswersWhetherItsWindowOpened) {
    FakeWindowSystem windows;
    UIWizard* previous = UIWizard::instance();
    // Replacing the wizard may release the one installed before. The extra reference keeps it
    // alive until it is put back at the end.
    previous->addRef();
    UIWizard::setInstance(new UIWizard);
    auto* processor = new GActionProcessor;
    application->setCurrentActionProcessor(processor);
    // The refusal comes first and the same processor is used again, so this also shows that a
    // failed attempt leaves nothing behind that would block the next.
    for (const bool refused : {true, false}) {
        SCOPED_TRACE(refused);
        windows.factory.refuse = refused;
        EXPECT_EQ(command("Edit", "History", true), refused ? 0 : 1);
        UWindow* shown = windows.desktop->findWindowByModel(nullptr, processor);
        EXPECT_EQ(shown != nullptr, !refused);
        // The window is closed while its processor still exists, because it uses the processor as
        // its model.
        if (shown) shown->close();
    }
    application->setCurrentActionProcessor(nullptr);
    processor->release();
    UIWizard::setInstance(previous);
}

TEST_F(DocumentFrame, theUndoItemsNameTheStepsOfTheProcessor) {
    auto* processor = new GActionProcessor;
    GAction* done = frameTitledAction(u"Rename Track");
    ASSERT_TRUE(processor->perform(done));
    done->release();
    GAction* undone = frameTitledAction(u"Add Marker");
    ASSERT_TRUE(processor->perform(undone));
    undone->release();
    // Two steps done and one undone leave "Rename Track" to undo and "Add Marker" to redo, so both
    // items have a step to name.
    ASSERT_TRUE(processor->undo());

    // The first menu carries an item of its own under the undo tag; the second is the Edit menu;
    // the third comes after two items were named and stays as it is.
    auto* bar = new UMenuBar;
    auto* own = new UMenu(String(u"Own"));
    own->addItem(String(u"Step Back"), GApplication::kUndoTag, nullptr);
    auto* edit = new UMenu(String(u"Edit"));
    edit->addItem(String(u"Undo"), GApplication::kUndoTag, nullptr);
    edit->addItem(String(u"Redo"), GApplication::kRedoTag, nullptr);
    auto* later = new UMenu(String(u"Later"));
    later->addItem(String(u"Undo"), GApplication::kUndoTag, nullptr);
    // The order counts: the update walks the menus from the first and stops after two items, so
    // later must come behind edit to be left alone.
    for (UMenu* menu : {own, edit, later}) bar->addMenu(menu);

    GApplication::updateUndoItems(bar, processor);
    EXPECT_EQ(text8(own->findItemByTag(GApplication::kUndoTag)->getTitle()), "Step Back");
    EXPECT_EQ(text8(edit->findItemByTag(GApplication::kUndoTag)->getTitle()), "Undo Rename Track");
    EXPECT_TRUE(edit->findItemByTag(GApplication::kUndoTag)->isEnabled());
    EXPECT_EQ(text8(edit->findItemByTag(GApplication::kRedoTag)->getTitle()), "Redo Add Marker");
    EXPECT_EQ(text8(later->findItemByTag(GApplication::kUndoTag)->getTitle()), "Undo")
        << "the update stops after two items";

    // One undo takes back "Rename Track" as well and the two redos bring both steps back, so "Add
    // Marker" is next to undo and nothing is left to redo.
    ASSERT_TRUE(processor->undo());
    ASSERT_TRUE(processor->redo());
    ASSERT_TRUE(processor->redo());
    GApplication::updateUndoItems(bar, processor);
    // The title is built from the plain name each time. Adding to the old title would give "Undo
    // Rename Track Add Marker".
    EXPECT_EQ(text8(edit->findItemByTag(GApplication::kUndoTag)->getTitle()), "Undo Add Marker");
    EXPECT_EQ(text8(edit->findItemByTag(GApplication::kRedoTag)->getTitle()), "Redo");
    EXPECT_FALSE(edit->findItemByTag(GApplication::kRedoTag)->isEnabled()) << "nothing to redo";
    // Without a menu bar there is nothing to name, and the call must simply return.
    GApplication::updateUndoItems(nullptr, processor);
    bar->release();
    processor->release();
}

// The window side of activation: the active window's history is the one the Edit menu works on.
namespace {
// A controller that also serves as the window's context. The window asks it for the context
// interface and gets from there the processor whose history the Edit menu should use.
class FrameContextController : public FController, public UWindow::IWindowContext {
public:
    explicit FrameContextController(GActionProcessorBase* processor) : processor(processor) {}
    FUnknown* getActionProcessor() override { return static_cast<CmObject*>(processor); }
    tresult queryInterface(const TUID& iid, void** obj) override {
        if (iid == UWindow::IWindowContext::iid) {
            // The pointer handed out carries a reference that the caller must release. Other
            // interfaces are left to FController, which does the same for its own.
            addRef();
            *obj = static_cast<UWindow::IWindowContext*>(this);
            return kResultOk;
        }
        return FController::queryInterface(iid, obj);
    }
    // Both bases declare the reference methods. Forwarding them to FController gives the object
    // one count, whichever interface a caller holds.
    uint32 addRef() override { return FController::addRef(); }
    uint32 release() override { return FController::release(); }
    // A plain pointer without a reference: the test must keep the processor alive as long as the
    // controller can be asked for it.
    GActionProcessorBase* processor;
};
} // namespace

TEST_F(DocumentFrame, anActiveWindowMakesItsControllersProcessorCurrent) {
    auto* processor = new GActionProcessor;
    auto* window = new JournalWindow("editor", UWindow::kDocument);
    auto* controller = new FrameContextController(processor);
    // The window keeps the controller, so the test gives up its own reference straight afterwards.
    window->setController(static_cast<FController*>(controller));
    controller->release();
    EXPECT_EQ(window->getContextProcessor(), processor);
    window->activate(true);
    EXPECT_EQ(application->getCurrentActionProcessor(), processor);
    UWindow* owner = nullptr;
    // Answers two things: the processor whose history would be shown and, through owner, the
    // window it belongs to.
    EXPECT_EQ(application->findHistoryProcessor(owner), processor);
    EXPECT_EQ(owner, window) << "the history window belongs to the window whose history it shows";
    window->activate(false);
    EXPECT_EQ(application->getCurrentActionProcessor(), GActionProcessorBase::getDefaultProcessor());
    // The controller goes first, because it still points to the processor that is released below.
    window->setController(nullptr);
    window->release();
    processor->release();
}

// ---- document files

TEST_F(DocumentFrame, aSavedDocumentIsReadBackAsANewDocumentOfItsFile) {
    FrameTestDocument* saved = savedDocument("Show.ftd", "first show");
    EXPECT_FALSE(saved->isModified());
    FNPath path = temp.path("Show.ftd");
    ASSERT_FALSE(temp.exists(".Show.ftd.saving")) << "nothing is left beside the file";

    // The saved document is still listed under this path, so without the reopen flag it would be
    // answered itself and nothing would be read.
    GDocument* read = application->openDocument(&path, true);
    ASSERT_NE(read, nullptr);
    ASSERT_TRUE(read->isTypeOf("FrameTestDocument"));
    auto* document = static_cast<FrameTestDocument*>(read);
    EXPECT_NE(document, saved);
    EXPECT_EQ(text8(document->content), "first show");
    ASSERT_NE(document->getPath(), nullptr);
    EXPECT_TRUE(document->getPath()->isEqual(&path));
    EXPECT_TRUE(application->hasDocument(document));
    EXPECT_EQ(document->windowsOpened, 1);
    GRecentDocumentPaths* recent = GApplication::getRecentDocuments();
    ASSERT_NE(recent, nullptr);
    ASSERT_GE(recent->count(), 1);
    EXPECT_TRUE(recent->at(0)->isEqual(&path)) << "the file opened is the most recent";
}

// Fault: a path handed in (a recent entry, "OpenFile", a drop) was always read into a new
// document, so one file could be open twice and each save overwrite the other's.
TEST_F(DocumentFrame, aFileAlreadyOpenAnswersItsDocumentUnlessReopenIsAsked) {
    FrameTestDocument* saved = savedDocument("Show.ftd", "one show");
    FNPath path = temp.path("Show.ftd");
    // Taken after the first document was made, so any further construction shows up as a
    // difference.
    const int32 before = FrameTestDocument::made;
    EXPECT_EQ(application->openDocument(&path, false), saved) << "a path handed in directly";
    EXPECT_TRUE(application->openFile(&path, nullptr));
    EXPECT_EQ(application->countDocuments(), 1);
    EXPECT_EQ(FrameTestDocument::made, before) << "the file is not read again";

    selector.answer = temp.nativeOf("Show.ftd");
    EXPECT_EQ(application->openDocument(nullptr, false), saved) << "the same file chosen in the selector";
    // The choice goes through the same check as a path handed in. A single run of the selector
    // also proves that the two calls before did not ask the user.
    EXPECT_EQ(selector.runs, 1);

    GDocument* again = application->openDocument(&path, true);
    ASSERT_NE(again, nullptr);
    EXPECT_NE(again, saved) << "reopen reads the file again";
    EXPECT_EQ(application->countDocuments(), 2);
}

TEST_F(DocumentFrame, theOpenSelectorStartsWhereTheLastOpenEnded) {
    temp.makeFolder("shows");
    savedDocument("shows/Gig.ftd", "gig");
    // The document is taken off the list so that choosing the file later reads it instead of
    // answering the one already open.
    application->removeDocument(application->getDocument(0));
    selector.answer.clear();
    EXPECT_EQ(application->openDocument(nullptr, false), nullptr) << "cancelled";
    EXPECT_EQ(selector.lastMode, FileSelectorRequest::kOpenFile);
    selector.answer = temp.nativeOf("shows/Gig.ftd");
    ASSERT_NE(application->openDocument(nullptr, false), nullptr);
    FNPath remembered(FPath::kFolder);
    // What is remembered is the folder of the opened file, not the file: "shows/Gig.ftd" leaves
    // "shows".
    ASSERT_TRUE(remembered.restoreDefaultPath(GApplication::kProjectDefaultPath));
    EXPECT_EQ(nativeText(remembered), temp.nativeOf("shows"));
}

// Safety: the file's own class name decides nothing until it is known to be a document; a root
// of another class is never made, and a document that is not valid is dropped.
TEST_F(DocumentFrame, onlyAValidDocumentAtTheRootOfAFileIsOpened) {
    auto* foreign = new FrameForeignRoot;
    writeRootFile("Foreign.ftd", foreign);
    foreign->release();
    auto* invalid = new FrameTestDocument;
    invalid->valid = false;
    writeRootFile("Invalid.ftd", invalid);
    invalid->release();
    temp.writeFile("Broken.ftd", "not an archive at all");
    struct Case {
        const char* file;
        int32 foreignMade;
    };
    // The four files fail at different points: a root of the wrong class, a document that reads
    // well but says it is not valid, bytes that are no archive, and a file that was not written at
    // all. Each must give null and leave the list empty.
    const Case cases[] = {{"Foreign.ftd", 0}, {"Invalid.ftd", 0}, {"Broken.ftd", 0}, {"Missing.ftd", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // Taken inside the loop, after the test has made its own foreign object, so that one is
        // not counted.
        const int32 foreignBefore = FrameForeignRoot::made;
        FNPath path = temp.path(c.file);
        EXPECT_EQ(application->openDocument(&path, false), nullptr);
        EXPECT_EQ(FrameForeignRoot::made - foreignBefore, c.foreignMade);
        EXPECT_EQ(application->countDocuments(), 0);
    }
}

TEST_F(DocumentFrame, saveAnswersAsTheDocumentsStateSays) {
    FrameTestDocument* document = savedDocument("Show.ftd", "show");
    EXPECT_EQ(command("File", "Save", false), -1) << "not modified";
    EXPECT_EQ(command("File", "Save New Version", false), -1);
    document->setModified();
    EXPECT_EQ(command("File", "Save", false), 1);
    // Assigning the content does not mark the document; the modified flag comes from the
    // setModified call above, without which the command would answer -1.
    document->content = String("changed show");
    EXPECT_EQ(command("File", "Save", true), 1);
    EXPECT_FALSE(document->isModified());
    EXPECT_EQ(command("File", "Save", false), -1);
    FNPath path = temp.path("Show.ftd");
    // Reopened from disk, because the listed document would show the new text even if the file had
    // not been written.
    GDocument* read = application->openDocument(&path, true);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(text8(static_cast<FrameTestDocument*>(read)->content), "changed show");
}

TEST_F(DocumentFrame, saveNewVersionWritesTheNextNumberedFileAndMovesTheDocumentThere) {
    FrameTestDocument* document = savedDocument("Show.ftd", "version zero");
    const std::string original = temp.readFile("Show.ftd");
    document->content = String("version one");
    document->setModified();
    EXPECT_EQ(command("File", "Save New Version", true), 1);
    EXPECT_TRUE(temp.exists("Show-01.ftd"));
    EXPECT_EQ(temp.readFile("Show.ftd"), original) << "the old file stays untouched";
    ASSERT_NE(document->getPath(), nullptr);
    EXPECT_EQ(nativeText(*document->getPath()), temp.nativeOf("Show-01.ftd"));
    EXPECT_FALSE(document->isModified());
    GRecentDocumentPaths* recent = GApplication::getRecentDocuments();
    ASSERT_NE(recent, nullptr);
    ASSERT_GE(recent->count(), 1);
    EXPECT_EQ(nativeText(*recent->at(0)), temp.nativeOf("Show-01.ftd"));

    // The save cleared the flag, and an unmodified document is refused a new version, so it has to
    // be set again.
    document->setModified();
    EXPECT_EQ(command("File", "Save New Version", true), 1);
    // The number at the end of the name is replaced: "Show-01" becomes "Show-02", not
    // "Show-01-01".
    EXPECT_EQ(nativeText(*document->getPath()), temp.nativeOf("Show-02.ftd")) << "the counter is raised";
}

TEST_F(DocumentFrame, revertAsksAndReadsTheSavedVersionIntoANewDocument) {
    FrameTestDocument* document = savedDocument("Show.ftd", "saved");
    document->content = String("edited");
    document->setModified();
    EXPECT_EQ(command("File", "Revert", false), 1);

    // 2 is the answer for Cancel here, and 1, set further down, agrees to the revert.
    UAlertController::setAnswer(2);
    const int32 alerts = UAlertController::countAlerts();
    // The command gives -1 whether the user cancels or agrees, so the alert count and the listed
    // documents tell the two apart.
    EXPECT_EQ(command("File", "Revert", true), -1);
    EXPECT_EQ(UAlertController::countAlerts() - alerts, 1);
    EXPECT_EQ(text8(UAlertController::getLastText()), "Revert to the previously saved version?");
    EXPECT_EQ(application->countDocuments(), 1) << "Cancel changes nothing";

    // Fault: the old document stayed listed after the revert, so the next open of the file
    // answered it, with the edits the revert was asked to throw away.
    UAlertController::setAnswer(1);
    // Holds the old document after the application drops it. The pointer stays valid for the check
    // below, and the new document cannot be given the same address.
    SharedPtr<GDocument> old(document);
    EXPECT_EQ(command("File", "Revert", true), -1);
    ASSERT_EQ(application->countDocuments(), 1) << "the old document goes";
    EXPECT_FALSE(application->hasDocument(old.get()));
    auto* reverted = static_cast<FrameTestDocument*>(application->getDocument(0));
    EXPECT_EQ(text8(reverted->content), "saved");
    FNPath path = temp.path("Show.ftd");
    EXPECT_EQ(application->openDocument(&path, false), reverted) << "the file answers the reverted document";

    auto* untitled = new FrameTestDocument;
    application->addDocument(untitled);
    untitled->release();
    EXPECT_EQ(command("File", "Revert", false), -1) << "a document without a file";
}

// "Preferences" needs a preference manager and a dialog that shows it: an application without
// the dialog keeps the command disabled instead of taking a choice that opens nothing.
TEST_F(DocumentFrame, preferencesNeedAPreferenceManagerAndADialog) {
    EXPECT_EQ(command("File", "Preferences", false), -1);
    EXPECT_EQ(command("File", "Preferences", true), -1);
    auto* manager = testsupport::installedManager();
    EXPECT_EQ(command("File", "Preferences", false), 1);
    EXPECT_EQ(command("File", "Preferences", true), 1);
    EXPECT_EQ(application->preferencesOpened, 1);
    // The qualified name calls the base class's own answer and passes by the override, which would
    // report the test's switch.
    EXPECT_TRUE(application->GApplication::opensPreferences()) << "the window side builds the dialog";
    application->hasPreferencesDialog = false;
    EXPECT_EQ(command("File", "Preferences", false), -1);
    EXPECT_EQ(command("File", "Preferences", true), -1);
    EXPECT_EQ(application->preferencesOpened, 1);
    manager->release();
    // By now the manager is released and the dialog switched off, so this shows that "Key
    // Commands" depends on neither.
    EXPECT_EQ(command("File", "Key Commands", false), 1);
}

// Fault: the save wrote the target in place, took the archive's "true" for a whole file and
// cleared the modified flag after a short write; Save As answered 1 after a failed save, and
// nothing was shown. Now the old file stays whole, the document stays modified and on its old
// path, and the user reads the system's reason.
TEST_F(DocumentFrame, aFailedSaveKeepsTheOldFileAndTheChangesAndSaysWhy) {
    if (runInPrivateMountNamespace()) return;
    temp.makeFolder("small");
    // A disk of 256 KiB that belongs to this test can be filled up without touching any other file
    // system.
    PrivateTmpfs disk(temp.nativeOf("small"), 256 * 1024);
    ASSERT_TRUE(disk.isMounted()) << disk.error();
    FrameTestDocument* document = savedDocument("small/Show.ftd", "the saved show");
    const std::string original = temp.readFile("small/Show.ftd");
    struct statvfs space;
    ASSERT_EQ(statvfs(temp.nativeOf("small").c_str(), &space), 0);
    // One factor is widened before the multiplication so that the product is formed in 64 bits.
    // f_bavail counts blocks of f_frsize bytes.
    const uint64 free = uint64(space.f_bavail) * space.f_frsize;
    // Leaves about 8192 bytes free: with 253952 free the filler takes 245760. The comparison keeps
    // the unsigned subtraction from wrapping round when less than that is left.
    temp.writeFile("small/filler", std::string(size_t(free > 8192 ? free - 8192 : 0), 'f'));

    document->content = String("a bigger show");
    // 200 KiB is far more than the 8 KiB left, so the write must run out of room part of the way
    // through the save and not when the file is created.
    document->filler = 200 * 1024;
    document->setModified();
    const int32 alerts = UAlertController::countAlerts();
    EXPECT_EQ(command("File", "Save", true), -1);
    EXPECT_EQ(UAlertController::countAlerts() - alerts, 1);
    const std::string text = text8(UAlertController::getLastText());
    // Searching backwards from position 0 can match at the very start alone, so this tests for a
    // prefix. The reason that follows comes from the system, and one word of it is looked for
    // instead of the full sentence.
    EXPECT_EQ(text.rfind("The document could not be saved: ", 0), 0u) << text;
    EXPECT_NE(text.find("space"), std::string::npos) << "the system's reason: " << text;
    EXPECT_EQ(temp.readFile("small/Show.ftd"), original);
    EXPECT_FALSE(temp.exists("small/.Show.ftd.saving"));
    EXPECT_TRUE(document->isModified());

    // Save As into the full disk: -1, and the document still names its old file.
    selector.answer = temp.nativeOf("small/Other.ftd");
    EXPECT_EQ(command("File", "Save As", true), -1);
    ASSERT_NE(document->getPath(), nullptr);
    EXPECT_EQ(nativeText(*document->getPath()), temp.nativeOf("small/Show.ftd"));
    EXPECT_FALSE(temp.exists("small/Other.ftd"));
    EXPECT_TRUE(document->isModified());
    // Save New Version likewise.
    EXPECT_EQ(command("File", "Save New Version", true), -1);
    // The path moves when the new file is complete. Had it moved earlier, the next plain save
    // would go to a file that does not exist.
    EXPECT_EQ(nativeText(*document->getPath()), temp.nativeOf("small/Show.ftd"));
    EXPECT_FALSE(temp.exists("small/Show-01.ftd"));
}

TEST_F(DocumentFrame, aFileThatCannotBeMadeBesideTheTargetFailsTheSave) {
    FrameTestDocument* document = savedDocument("Show.ftd", "saved");
    const std::string original = temp.readFile("Show.ftd");
    // Something that is no file takes the name the save writes to first.
    temp.makeFolder(".Show.ftd.saving");
    // The file inside matters: an empty folder could be removed or replaced by the save, while a
    // folder with something in it cannot simply be deleted or renamed over.
    temp.writeFile(".Show.ftd.saving/inside", "x");
    document->content = String("edited");
    document->setModified();
    FNPath path = temp.path("Show.ftd");
    // With no path given, the save goes to the document's own file, so the name it tries first is
    // the one the folder has taken.
    EXPECT_FALSE(application->saveDocument(document, nullptr, 0));
    EXPECT_EQ(temp.readFile("Show.ftd"), original);
    EXPECT_TRUE(document->isModified());
    EXPECT_NE(text8(UAlertController::getLastText()).find("The previous file is unchanged."),
              std::string::npos);
}
