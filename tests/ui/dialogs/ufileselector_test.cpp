// The UI's file selection: it runs the installed selector window in the mode asked for, with its
// types, start path and first type, and answers the chosen path or null when cancelled or when
// no window is installed. Without a start path it begins in the folder last used for the type
// (the settings' "Default Paths", under 'Default Path for ".ext" Files'); Cancel remembers
// nothing; the user's steps reach a listener as "FileSelector" messages; the idle step rests
// while the window runs.
#include "sequencer/ui/dialogs/ufileselector.h"

#include "sequencer/foundation/containers/cmlinkedlist.h"
#include "sequencer/foundation/files/ffiletype.h"
#include "sequencer/foundation/files/fnfilesystem.h"
#include "sequencer/foundation/files/fnpath.h"
#include "sequencer/foundation/files/fshellactions.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/foundation/settings/fdefaultpool.h"
#include "sequencer/ui/views/uview.h"
#include "sequencer/ui/window/controller/ucontroller.h"
#include "sequencer/ui/window/desktop/udesktop.h"
#include "sequencer/ui/window/windows/uwindow.h"
#include "tests/support/tempfolder.h"
#include "tests/support/text.h"
#include "tests/support/ui/uwindowfixture.h"
#include "tests/ui/dialogs/modalrunner.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// Counts the idle steps it hears.
class IdleCounter : public CmObject {
public:
    // Looks at nothing in the message: the counter is registered as an idle listener, so each call
    // stands for one idle step. The tests compare the count before and after a step instead of
    // expecting an absolute number.
    int32 handleMessage(FMessage*) override {
        ++heard;
        return 1;
    }
    int32 heard = 0;
};

// Stands for the selector window: records each request, answers the scripted paths and type,
// and may act on the selection's events while it is "open".
class ScriptedFileWindow : public IFileSelector {
public:
    // The order matters: the request and its start path are noted first, then the idle step is
    // tried, then the scripted user acts, and the close is told last. So whatever whileOpen sends
    // reaches the listener before the message for OK or Cancel.
    int32 run(const FileSelectorRequest& request, CmContainer& chosen, int16& chosenType) override {
        requests.push_back(request);
        titles.push_back(utf8(ConstString(request.title)));
        // The start path is turned into text here because a successful selection may write the
        // chosen folder into the same path object later. A request without a start path is noted
        // as an empty text.
        String start;
        if (request.start) request.start->getFullPath(start);
        starts.push_back(utf8(start));
        // An idle step while the window is open tells no idle listener.
        const int32 heardBefore = idleSteps.heard;
        if (UController* controller = UController::instance()) controller->idle(false);
        idleWorkRested.push_back(idleSteps.heard == heardBefore);
        if (whileOpen) whileOpen(request);
        // A fresh copy goes into the list on each run, so `answer` stays intact and can be
        // compared with the result after the call.
        for (const FNPath& path : answer) chosen.add(new FNPath(path));
        // With -1 the caller's type is left untouched, which stands for a user who never changes
        // the type. 0 and above are written even when the answer is empty, so Cancel can be tested
        // with a changed type.
        if (answerType >= 0) chosenType = static_cast<int16>(answerType);
        // An empty answer is Cancel: the events are told false and the returned count is 0. With
        // two paths they are told true and the count is 2.
        if (request.events) request.events->dialogClosed(!answer.empty());
        return static_cast<int32>(answer.size());
    }
    // These are copies of the requests, but their pointers still refer to the caller's objects.
    // After the run compare them by address, or follow them only where the object is known to live
    // on.
    std::vector<FileSelectorRequest> requests;
    // The request's title lives only while the window runs.
    std::vector<std::string> titles;
    std::vector<std::string> starts;
    // One entry for each run, true when the idle step tried during it reached no listener.
    std::vector<bool> idleWorkRested;
    std::vector<FNPath> answer;
    int32 answerType = -1;
    std::function<void(const FileSelectorRequest&)> whileOpen;
    IdleCounter idleSteps;
};

// Keeps every "FileSelector" message as "Type" and the text of its path or type attribute.
class SelectorListener : public CmObject {
public:
    // Answers 0 to messages with another name and 1 to those it keeps. The entry is the type
    // followed by a blank and the text of each attribute found, so a type choice reads
    // "NewFileType aif" and a message without attributes is just its type.
    int32 handleMessage(FMessage* message) override {
        if (!message->isMessage(UFileSelector::kMessageID)) return 0;
        std::string entry = message->getString8(UFileSelector::kTypeKey);
        for (const char8* key :
             {UFileSelector::kSelectedPathKey, UFileSelector::kFolderPathKey, UFileSelector::kFileTypeKey}) {
            CmObject* object = message->getObject(key);
            if (!object) continue;
            // The type test comes before the cast because the keys hold different classes: a file
            // type is noted by its extension, a path by its full text.
            if (object->isTypeOf("FFileType"))
                entry += " " + utf8(static_cast<FFileType*>(object)->getExtension());
            else if (object->isTypeOf("FPath"))
                entry += " " + utf8(pathText(*static_cast<FPath*>(object)));
        }
        seen.push_back(entry);
        return 1;
    }
    std::vector<std::string> seen;
};

// Puts the scripted window in the place of the real selector and gives each test two real folders
// and three types: index 0 is wav, 1 is aif and 2 has no extension. The remembered folders and the
// shared default path outlive a test, so both ends of a test clean them.
class FileSelection : public DialogTest {
protected:
    void SetUp() override {
        DialogTest::SetUp();
        ASSERT_TRUE(temp.ok());
        temp.makeFolder("Takes");
        temp.makeFolder("Loops");
        FShellActions::setFileSelector(&window);
        UController::instance()->addIdleListener(&window.idleSteps);
        // The settings pool is shared by the whole process. A folder left there by an earlier test
        // would become the start path of a selection that expects none.
        forgetFolders();
        // The list owns the three types made here, so no test releases them. Tests that take one
        // out with at() only borrow it.
        types.setOwnership(CmContainer::kOwning);
        types.add(new FFileType(u"Wave File", u"WAVE", u"wav"));
        types.add(new FFileType(u"AIFF File", u"AIFF", u"aif"));
        types.add(new FFileType(u"Any File", nullptr, u""));
    }
    // The listener and the selector are registered by address and are members of the fixture,
    // which is destroyed after this method. Both must be taken out here, or the process would keep
    // pointers to dead objects.
    void TearDown() override {
        UController::instance()->removeIdleListener(&window.idleSteps);
        FShellActions::setFileSelector(nullptr);
        forgetFolders();
        // Selections without a start path work on this one shared object, so it is set back to an
        // empty folder path for the next test.
        FShellActions::sharedDefaultPath()->assign(FNPath(FPath::kFolder));
        DialogTest::TearDown();
    }
    // The group may not exist yet, hence the test for null. Only the keys of the three types used
    // here are removed; a test with a further extension has to add its key to this list.
    static void forgetFolders() {
        if (FDefaults* group = FDefaultPool::instance()->getDefaults(FNPath::kDefaultPathGroup))
            for (const char8* key : {kWavKey, kAiffKey, kNoExtensionKey}) group->remove(key);
    }
    // Gives "(none)" both for a missing group and for a missing key, so that "nothing stored" can
    // be told from a stored empty text.
    static std::string remembered(const char8* key) {
        FDefaults* group = FDefaultPool::instance()->getDefaults(FNPath::kDefaultPathGroup);
        const char16* text = group ? group->getString(key) : nullptr;
        return text ? utf8(ConstString(text)) : std::string("(none)");
    }
    std::string folderText(const std::string& relative) const {
        return utf8(pathText(temp.path(relative, FPath::kFolder)));
    }
    static std::string textOf(const FPath& path) { return utf8(pathText(path)); }

    // The extension stands after the dot inside the quotes: "wav" gives ".wav", and an empty
    // extension leaves the dot alone, as in the third key.
    static constexpr const char8* kWavKey = "Default Path for \".wav\" Files";
    static constexpr const char8* kAiffKey = "Default Path for \".aif\" Files";
    static constexpr const char8* kNoExtensionKey = "Default Path for \".\" Files";

public:
    // Public for the case tables' calls.
    TempFolder temp{"uifileselector"};
    ScriptedFileWindow window;
    CmLinkedList types;
};

// Runs each form twice, first with an answer and then cancelled, and checks the same things about
// the window both times. Only the result differs: a path for the caller to release, or null.
TEST_F(FileSelection, eachOneCallFormRunsTheWindowInItsMode) {
    struct Case {
        const char* name;
        std::function<FNPath*(FileSelection&)> call;
        int32 mode;
        int32 initialType;
    };
    const Case cases[] = {
        {"open one file",
         [](FileSelection& t) { return UFileSelector::selectFile(u"Pick", &t.types, 1, nullptr); },
         FileSelectorRequest::kOpenFile, 1},
        {"open one file of one type",
         [](FileSelection& t) {
             return UFileSelector::selectFile(u"Pick", static_cast<FFileType*>(t.types.at(0)), nullptr);
         },
         FileSelectorRequest::kOpenFile, 0},
        {"save a file",
         [](FileSelection& t) { return UFileSelector::saveFile(u"Pick", &t.types, 1, nullptr); },
         FileSelectorRequest::kSaveFile, 1},
        {"save a file of one type",
         [](FileSelection& t) {
             // The type is the second in the fixture's list, yet the expected first type is 0: the
             // form is given a single type, so the index counts within that one type and not
             // within the fixture's list.
             return UFileSelector::saveFile(u"Pick", static_cast<FFileType*>(t.types.at(1)), nullptr);
         },
         FileSelectorRequest::kSaveFile, 0},
        {"open several files",
         [](FileSelection& t) -> FNPath* {
             CmLinkedList out;
             if (UFileSelector::selectFiles(u"Pick", out, &t.types, 1, nullptr) != 1) return nullptr;
             auto* first = static_cast<FNPath*>(out.at(0));
             // `out` dies at the end of this call and takes its hold on the path with it. The
             // extra reference keeps the path alive for the loop below, which releases it like the
             // results of the other forms.
             first->addRef();
             return first;
         },
         FileSelectorRequest::kOpenFiles, 1},
        {"choose a folder",
         [](FileSelection& t) {
             // A new start path for each call, because a successful selection overwrites it with
             // the chosen folder.
             FNPath start = t.temp.path("Loops", FPath::kFolder);
             return UFileSelector::selectFolder(nullptr, u"Pick", &start);
         },
         FileSelectorRequest::kSelectFolder, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const bool folder = c.mode == FileSelectorRequest::kSelectFolder;
        for (bool cancel : {false, true}) {
            // Clearing these makes index 0 the present run. idleWorkRested is not cleared, which
            // is why it is read from its end.
            window.requests.clear();
            window.titles.clear();
            window.answer.clear();
            if (!cancel)
                window.answer.push_back(
                    temp.path(folder ? "Takes" : "Takes/a.wav", folder ? FPath::kFolder : FPath::kFile));
            FNPath* chosen = c.call(*this);
            ASSERT_EQ(window.requests.size(), 1u);
            EXPECT_EQ(window.requests[0].mode, c.mode);
            EXPECT_EQ(window.titles[0], "Pick");
            EXPECT_TRUE(window.idleWorkRested.back()) << "no idle work while the window is open";
            // The count is taken again after the selection has returned; exactly one more step
            // must then be heard, which shows that the rest of the idle work ended with the
            // window, also after Cancel.
            const int32 heard = window.idleSteps.heard;
            UController::instance()->idle(false);
            EXPECT_EQ(window.idleSteps.heard, heard + 1) << "and again afterwards";
            // Folder mode has no file types to check, so the types and the first type are compared
            // for the file modes only.
            if (!folder) {
                ASSERT_NE(window.requests[0].types, nullptr);
                EXPECT_EQ(window.requests[0].initialType, c.initialType);
            }
            EXPECT_EQ(chosen != nullptr, !cancel);
            if (chosen) {
                EXPECT_EQ(textOf(*chosen), textOf(window.answer[0]));
                chosen->release();
            }
        }
    }
    FShellActions::setFileSelector(nullptr);
    EXPECT_EQ(UFileSelector::selectFile(u"Pick", &types, 0, nullptr), nullptr) << "no window installed";
}

// The list of starts is not cleared within this test, so its entries follow the selections: empty
// for the first wav, "Takes" for the second wav, empty again for the first aif.
TEST_F(FileSelection, theNextSelectionOfATypeStartsInTheFolderChosenLast) {
    // Two imports of one type in a row, no start path given.
    window.answer = {temp.path("Takes/a.wav")};
    FNPath* first = UFileSelector::selectFile(u"Import", &types, 0, nullptr);
    ASSERT_NE(first, nullptr);
    first->release();
    EXPECT_EQ(window.starts[0], "") << "nothing remembered yet";
    EXPECT_EQ(remembered(kWavKey), folderText("Takes"));

    window.answer = {temp.path("Loops/b.wav")};
    FNPath* second = UFileSelector::selectFile(u"Import", &types, 0, nullptr);
    ASSERT_NE(second, nullptr);
    second->release();
    EXPECT_EQ(window.starts[1], folderText("Takes"));
    EXPECT_EQ(remembered(kWavKey), folderText("Loops"));
    EXPECT_EQ(remembered(kAiffKey), "(none)") << "one folder per type";

    // Another type starts where that type was used last, which is nowhere yet.
    window.answer = {temp.path("Loops/c.aif")};
    FNPath* third = UFileSelector::selectFile(u"Import", &types, 1, nullptr);
    ASSERT_NE(third, nullptr);
    third->release();
    EXPECT_EQ(window.starts[2], "");
    EXPECT_EQ(remembered(kAiffKey), folderText("Loops"));

    // Saving remembers the folder too, and a type without an extension has its key all the same.
    window.answer = {temp.path("Takes/mix")};
    FNPath* saved = UFileSelector::saveFile(u"Export", &types, 2, nullptr);
    ASSERT_NE(saved, nullptr);
    saved->release();
    // The type at index 2 has an empty extension, so the folder of "Takes/mix" is stored under the
    // key with the bare dot.
    EXPECT_EQ(remembered(kNoExtensionKey), folderText("Takes"));
}

TEST_F(FileSelection, aCallersStartPathComesBackHoldingTheChosenFolder) {
    window.answer = {temp.path("Loops/b.wav")};
    FNPath start = temp.path("Takes", FPath::kFolder);
    FNPath* chosen = UFileSelector::selectFile(u"Import", &types, 0, &start);
    ASSERT_NE(chosen, nullptr);
    chosen->release();
    // Compared by address: the window gets the caller's own path object and not a copy of it.
    EXPECT_EQ(window.requests[0].start, &start);
    EXPECT_EQ(textOf(start), folderText("Loops")) << "the folder, not the file";
    EXPECT_EQ(remembered(kWavKey), "(none)") << "a caller's start path is the caller's memory";
}

// A first successful selection stores "Takes", so that there is something to lose. Each form is
// then cancelled and all the places a success would write to are compared with their values from
// before.
TEST_F(FileSelection, cancelChangesNoStartPathAndNoStoredFolder) {
    window.answer = {temp.path("Takes/a.wav")};
    FNPath* first = UFileSelector::selectFile(u"Import", &types, 0, nullptr);
    ASSERT_NE(first, nullptr);
    first->release();
    const int16 typeBefore = FShellActions::getLastSelectorType();

    window.answer.clear();
    // The window reports type 1 although it is cancelled. Without this the check of the last type
    // at the end could pass merely because no type was ever offered.
    window.answerType = 1;
    FNPath start = temp.path("Loops", FPath::kFolder);
    EXPECT_EQ(UFileSelector::selectFile(u"Import", &types, 0, &start), nullptr);
    EXPECT_EQ(UFileSelector::selectFile(u"Import", &types, 0, nullptr), nullptr);
    EXPECT_EQ(UFileSelector::saveFile(u"Export", &types, 0, nullptr), nullptr);
    CmLinkedList out;
    // Owning on purpose: a successful selectFiles turns the list to sharing, so the mode found
    // after Cancel shows whether the list was touched at all.
    out.setOwnership(CmContainer::kOwning);
    EXPECT_EQ(UFileSelector::selectFiles(u"Import", out, &types, 0, nullptr), 0);
    EXPECT_EQ(UFileSelector::selectFolder(nullptr, u"Folder", &start), nullptr);
    EXPECT_EQ(textOf(start), folderText("Loops"));
    EXPECT_EQ(remembered(kWavKey), folderText("Takes"));
    // The shared path still holds "Takes" from the first selection; the cancelled runs in between
    // may load it as their start but must not change its value.
    EXPECT_EQ(textOf(*FShellActions::sharedDefaultPath()), folderText("Takes"));
    EXPECT_EQ(out.count(), 0);
    EXPECT_EQ(out.getOwnership(), CmContainer::kOwning);
    EXPECT_EQ(FShellActions::getLastSelectorType(), typeBefore) << "no type remembered on Cancel";
}

// Uses the selector object directly instead of the one-call forms. The two differ in what they
// remember: run() stores no folder for saving or for the type without an extension, while
// saveFile() stores both.
TEST_F(FileSelection, aRunRemembersOpenedFoldersForTheTypeAskedForAtTheStart) {
    struct Case {
        const char* name;
        int32 mode;
        int32 typeIndex;
        int32 pickedType; // the type the user picks in the window, -1: none
        const char8* key;
        bool remembered;
    };
    const Case cases[] = {
        {"open one file", UFileSelector::kOpenFile, 0, -1, kWavKey, true},
        {"open several files", UFileSelector::kOpenFiles, 0, -1, kWavKey, true},
        {"the type asked for, not the one picked", UFileSelector::kOpenFile, 0, 1, kWavKey, true},
        {"saving is remembered by the one-call forms only", UFileSelector::kSaveFile, 0, -1, kWavKey, false},
        {"a type without an extension", UFileSelector::kOpenFile, 2, -1, kNoExtensionKey, false},
        {"no type chosen", UFileSelector::kOpenFile, -1, -1, kWavKey, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Several rows share the wav key, so without this a folder stored by one row would show up
        // in a later row that expects none.
        forgetFolders();
        window.answer = {temp.path("Takes/a.wav")};
        window.answerType = c.pickedType;
        UFileSelector selector(c.mode, u"Run", &types, c.typeIndex, nullptr);
        EXPECT_EQ(selector.run(), 1);
        EXPECT_EQ(remembered(c.key), c.remembered ? folderText("Takes") : "(none)");
        if (c.pickedType >= 0) {
            EXPECT_EQ(remembered(kAiffKey), "(none)");
        }
        // The index follows the user while the stored folder does not. In the third row type 0 is
        // asked for and 1 is picked: the index ends as 1, yet the folder lies under the wav key
        // and the aif key stays empty.
        EXPECT_EQ(selector.getFileTypeIndex(), c.pickedType >= 0 ? c.pickedType : c.typeIndex);
    }

    // With the folder remembered, a run without a start path begins there.
    window.answerType = -1;
    // The last row of the table stored nothing, so this run only fills the memory: `answer` still
    // names "Takes/a.wav" and the type is wav. The run after it is the one that is checked.
    UFileSelector(UFileSelector::kOpenFile, u"Run", &types, 0, nullptr).run();
    window.requests.clear();
    window.starts.clear();
    UFileSelector selector(UFileSelector::kOpenFile, u"Run", &types, 0, nullptr);
    selector.run();
    // The remembered folder is handed over in the shared default path object itself, so the
    // request and the selector must both point to it, and its text is the stored folder.
    EXPECT_EQ(window.requests[0].start, FShellActions::sharedDefaultPath());
    EXPECT_EQ(selector.getStartPath(), FShellActions::sharedDefaultPath());
    EXPECT_EQ(window.starts[0], folderText("Takes"));
}

TEST_F(FileSelection, theListenerHearsTheUsersStepsAsFileSelectorMessages) {
    SelectorListener listener;
    window.whileOpen = [&](const FileSelectorRequest& request) {
        // Inside the lambda a failed assertion leaves only the lambda, not the test; it keeps the
        // calls below from using a null pointer.
        ASSERT_NE(request.events, nullptr);
        FNPath file = temp.path("Takes/a.wav");
        FNPath folder = temp.path("Loops", FPath::kFolder);
        request.events->pathSelected(&file);
        request.events->folderOpened(&folder);
        request.events->fileTypeSelected(*static_cast<FFileType*>(types.at(1)));
    };
    window.answer = {temp.path("Takes/a.wav")};
    FNPath* chosen = UFileSelector::selectFile(u"Import", &types, 0, nullptr, &listener);
    ASSERT_NE(chosen, nullptr);
    chosen->release();
    const std::string file = utf8(pathText(temp.path("Takes/a.wav")));
    // The first three entries come from the calls in whileOpen, in the order they were made. The
    // fourth comes from dialogClosed(true) and names the chosen file. The folder and type entries
    // carry that folder and the extension of type 1.
    EXPECT_EQ(listener.seen,
              (std::vector<std::string>{"NewSelectedPath " + file, "NewSelectedFolder " + folderText("Loops"),
                                        "NewFileType aif", "OkClicked " + file}));

    listener.seen.clear();
    window.whileOpen = {};
    window.answer.clear();
    EXPECT_EQ(UFileSelector::selectFile(u"Import", &types, 0, nullptr, &listener), nullptr);
    // Cancel names no path, so the entry is the bare type; with whileOpen emptied, nothing else
    // may be heard.
    EXPECT_EQ(listener.seen, std::vector<std::string>{"kCancelClicked"});

    // Nobody listening: the steps go nowhere.
    window.whileOpen = [&](const FileSelectorRequest& request) {
        FNPath file = temp.path("Takes/a.wav");
        // The events object is used without a test for null, so a request must carry one even when
        // the caller gave no listener.
        request.events->pathSelected(&file);
    };
    window.answer = {temp.path("Takes/a.wav")};
    FNPath* unheard = UFileSelector::selectFile(u"Import", &types, 0, nullptr);
    ASSERT_NE(unheard, nullptr);
    unheard->release();
}

// The selection may hold on to the caller's types while it runs, but must hand the list back with
// the same ownership mode and the same entry, whichever of the three modes it had.
TEST_F(FileSelection, theListFormsLeaveTheCallersTypeListAsItWas) {
    window.answer = {temp.path("Takes/a.wav")};
    for (int16 mode : {CmContainer::kNotOwning, CmContainer::kOwning, CmContainer::kSharing}) {
        SCOPED_TRACE(mode);
        CmArray list(0, 10);
        list.setOwnership(mode);
        auto* type = new FFileType(u"Wave File", u"WAVE", u"wav");
        list.add(type);
        // A sharing list takes a reference of its own, so the one from `new` is given up here. An
        // owning list takes that first reference over, and a list that does not own leaves it to
        // the release at the end of the loop.
        if (mode == CmContainer::kSharing) type->release();
        FNPath* chosen = UFileSelector::selectFile(u"Import", &list, 0, nullptr);
        ASSERT_NE(chosen, nullptr);
        chosen->release();
        EXPECT_EQ(list.getOwnership(), mode);
        EXPECT_EQ(list.count(), 1);
        if (mode == CmContainer::kNotOwning) type->release();
    }
}

TEST_F(FileSelection, severalChosenFilesAreAppendedToASharingList) {
    window.answer = {temp.path("Takes/a.wav"), temp.path("Takes/b.wav")};
    window.answerType = 1;
    CmLinkedList out;
    // Starts as owning and already holds one path, to show two things: the new paths are added
    // behind it, and the list's mode changes to sharing on success.
    out.setOwnership(CmContainer::kOwning);
    out.add(new FNPath(temp.path("Loops/kept.wav")));
    // The answer counts only the paths added by this call, 2, while the list then holds 3. The
    // second chosen file is therefore at index 2.
    EXPECT_EQ(UFileSelector::selectFiles(u"Import", out, &types, 0, nullptr), 2);
    ASSERT_EQ(out.count(), 3);
    EXPECT_EQ(out.getOwnership(), CmContainer::kSharing);
    EXPECT_EQ(textOf(*static_cast<FNPath*>(out.at(2))), textOf(window.answer[1]));
    // Two different types are at work: the window reports 1, which becomes the last file type,
    // while the folder is stored under wav, the type at index 0 that the call began with.
    EXPECT_EQ(UFileSelector::getLastFileType(), 1) << "the type chosen in the window";
    EXPECT_EQ(remembered(kWavKey), folderText("Takes")) << "the type asked for at the start";
}

TEST_F(FileSelection, aChosenFolderCountsOnlyWhileTheFileSystemFindsIt) {
    FNPath start = temp.path("Takes", FPath::kFolder);
    // This folder was never made in the temporary folder. The window confirms it all the same, so
    // the null result comes from the selection's own check, and the start path keeps "Takes".
    window.answer = {temp.path("Gone", FPath::kFolder)};
    EXPECT_EQ(UFileSelector::selectFolder(nullptr, u"Folder", &start), nullptr);
    EXPECT_EQ(textOf(start), folderText("Takes")) << "unchanged";

    window.answer = {temp.path("Loops", FPath::kFolder)};
    // Here the file system is passed in, while the other calls pass null; the results are expected
    // to be the same.
    FNPath* folder = UFileSelector::selectFolder(FNFileSystem::instance(), u"Folder", &start);
    ASSERT_NE(folder, nullptr);
    EXPECT_EQ(textOf(*folder), folderText("Loops"));
    EXPECT_EQ(textOf(start), folderText("Loops"));
    folder->release();

    // No start folder: the file system's current folder is where it starts, and it follows.
    FNPath* current = FNFileSystem::instance()->getGlobalDefaultPath();
    ASSERT_NE(current, nullptr);
    // The selection writes the chosen folder into the file system's own path object. The copy
    // keeps the old value, which is put back at the end because that object is shared with later
    // tests.
    const FNPath kept(*current);
    window.answer = {temp.path("Takes", FPath::kFolder)};
    FNPath* fromCurrent = UFileSelector::selectFolder(nullptr, u"Folder", nullptr);
    ASSERT_NE(fromCurrent, nullptr);
    fromCurrent->release();
    EXPECT_EQ(window.requests.back().start, current);
    EXPECT_EQ(textOf(*current), folderText("Takes"));
    current->assign(kept);
}

// The focus is cleared before each selection, so finding the field focused afterwards can only
// come from the selection. In the second round no parent is passed, and the window activated last
// must be found instead.
TEST_F(FileSelection, theParentWindowOrElseTheLastActiveOneGetsTheFocusBack) {
    auto* parent = new JournalWindow("pool", UWindow::kDocument, FRect(0, 0, 200, 100));
    ASSERT_TRUE(parent->open());
    auto* field = new UView(URect(FRect(0, 0, 50, 20)), u"field");
    parent->addSubView(field);
    parent->setFocusView(field);
    window.answer = {temp.path("Takes/a.wav")};
    for (bool given : {true, false}) {
        SCOPED_TRACE(given ? "the parent window given" : "the last active window");
        // Makes this the window activated last in both rounds; only the second round, which passes
        // no parent, depends on it.
        desktop->windowActivated(parent, true);
        desktop->clearFocusView();
        ASSERT_EQ(desktop->getFocusView(), nullptr);
        FNPath* chosen =
            UFileSelector::selectFile(u"Import", &types, 0, nullptr, nullptr, given ? parent : nullptr);
        ASSERT_NE(chosen, nullptr);
        chosen->release();
        EXPECT_EQ(desktop->getFocusView(), field);
    }
    parent->close();
}

TEST_F(FileSelection, theSelectorsMembers) {
    FFileType wav(u"Wave File", u"WAVE", u"wav");
    UFileSelector one(UFileSelector::kOpenFile, u"One", wav, nullptr);
    ASSERT_EQ(one.getFileTypeCount(), 1);
    // Compared by address: a selector for one type keeps its own copy, while one made with a list
    // hands out the caller's own entries.
    EXPECT_NE(one.getFileType(0), &wav) << "a copy of the one type";
    EXPECT_EQ(utf8(one.getFileType(0)->getExtension()), "wav");
    EXPECT_EQ(one.getFileType(1), nullptr);
    EXPECT_TRUE(one.resolvesShortcuts());

    FNPath path = temp.path("Takes/a.wav");
    UFileSelector listed(UFileSelector::kOpenFile, u"List", &types, 1, nullptr);
    EXPECT_EQ(listed.getFileType(1), types.at(1)) << "the caller's entries, shared";
    // With three types the valid indexes end at 2. The refused 3 must leave the index at 1, and
    // only then is the last valid one tried.
    EXPECT_FALSE(listed.setFileTypeIndex(3));
    EXPECT_EQ(listed.getFileTypeIndex(), 1);
    EXPECT_TRUE(listed.setFileTypeIndex(2));
    EXPECT_EQ(listed.getResult(0), nullptr);
    listed.addResult(&path);
    // The result is the same object that was added, not a copy. `path` is declared before the
    // selector and so is destroyed after it.
    EXPECT_EQ(listed.getResult(0), &path);
    EXPECT_EQ(listed.getResult(1), nullptr);
    EXPECT_EQ(listed.getResult(-1), nullptr);

    UFileSelector none(UFileSelector::kSelectFolder, u"None", nullptr);
    EXPECT_EQ(none.getFileTypeCount(), 0);
    // Without types there is no valid index, so -1 stands for "no type".
    EXPECT_EQ(none.getFileTypeIndex(), -1);
    EXPECT_TRUE(none.isTypeOf("UFileSelector"));
}

} // namespace
