// The program's own file selector: it starts with the start path in its field, and its OK takes
// only what its mode allows (an existing file to open, a name in an existing folder to save, an
// existing folder to select, always a full path); anything else keeps it open with the reason.
// Installed, it is what the file system layer's selections run.
#include "sequencer/ui/dialogs/ufileselectorwindow.h"

#include "sequencer/foundation/containers/cmarray.h"
#include "sequencer/foundation/files/ffiletype.h"
#include "sequencer/foundation/files/fnpath.h"
#include "sequencer/foundation/files/fshellactions.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/ui/dialogs/ufileselector.h"
#include "sequencer/ui/ualertcontroller.h"
#include "sequencer/ui/views/utextedit.h"
#include "tests/support/tempfolder.h"
#include "tests/support/text.h"
#include "tests/ui/dialogs/modalrunner.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

// Widens one char at a time without decoding, so it holds for ASCII text only, which the names in
// these tests are.
std::u16string wide(const std::string& text) {
    return std::u16string(text.begin(), text.end());
}

// Gives a path in the form that nativeOf uses, with forward slashes, so that the two texts can be
// compared whichever separator the path object writes.
std::string selectorWindowNativeOf(const FPath& path) {
    std::string text = utf8(pathText(path));
    for (char& c : text)
        if (c == '\\') c = '/';
    return text;
}

// Installs the real selector window and gives it a small tree: the folder "Project" with one file,
// "Take_01.wav". Its four-letter content serves later to show that the file was not written to.
class FileSelectorWindow : public DialogTest {
protected:
    void SetUp() override {
        DialogTest::SetUp();
        ASSERT_TRUE(temp.ok());
        temp.makeFolder("Project");
        temp.writeFile("Project/Take_01.wav", "RIFF");
        UFileSelectorWindow::install();
    }
    void TearDown() override {
        // The scripted answer to questions is shared by the process, so it is taken back before
        // another test can meet it.
        UAlertController::resetAnswer();
        UFileSelectorWindow::uninstall();
        DialogTest::TearDown();
    }
    TempFolder temp{"fileselector"};
};

// Each case is tried twice: first by acceptPath alone, which shows the path, the reason and the
// number of questions, then by OK in the window, which shows whether the dialog ends. Both ways
// must agree.
TEST_F(FileSelectorWindow, okTakesOnlyWhatTheModeAllows) {
    // The offered type: WAV files.
    FFileType wav(u"Wave File", u"WAVE", u"wav");
    CmArray types(0, 1);
    // The type lives on the stack, so the list must not release it.
    types.ownership = CmContainer::kNotOwning;
    types.add(&wav);
    // The questions are answered unattended: kNoQuestion means none may be asked.
    constexpr int32 kNoQuestion = -1;
    UModalDialog::setShowsWindows(false);
    struct Case {
        const char* name;
        int32 mode;
        std::string typed; // relative to the temporary folder; "@" + text for a text as typed
        int32 answer;      // the answer to the question asked, or kNoQuestion
        bool accepted;
        std::string as; // the accepted path relative to the temporary folder when not the typed one
    };
    const Case cases[] = {
        {"an existing file to open", FileSelectorRequest::kOpenFile, "Project/Take_01.wav", kNoQuestion, true,
         ""},
        {"a missing file to open", FileSelectorRequest::kOpenFile, "Project/Take_02.wav", kNoQuestion, false,
         ""},
        {"a folder is no file to open", FileSelectorRequest::kOpenFile, "Project", kNoQuestion, false, ""},
        {"a new name to save", FileSelectorRequest::kSaveFile, "Project/Mixdown.wav", kNoQuestion, true, ""},
        {"a name without the type's extension gets it", FileSelectorRequest::kSaveFile, "Project/Mixdown",
         kNoQuestion, true, "Project/Mixdown.wav"},
        {"another extension is kept and the type's added", FileSelectorRequest::kSaveFile, "Project/Live.set",
         kNoQuestion, true, "Project/Live.set.wav"},
        {"an existing file replaced on Replace", FileSelectorRequest::kSaveFile, "Project/Take_01.wav", 1,
         true, ""},
        {"an existing file kept on Cancel", FileSelectorRequest::kSaveFile, "Project/Take_01.wav", 2, false,
         ""},
        {"a name that exists once it has its extension", FileSelectorRequest::kSaveFile, "Project/Take_01", 2,
         false, ""},
        {"saving into a missing folder", FileSelectorRequest::kSaveFile, "Missing/Mixdown.wav", kNoQuestion,
         false, ""},
        {"saving as a folder", FileSelectorRequest::kSaveFile, "Project", kNoQuestion, false, ""},
        {"an existing folder", FileSelectorRequest::kSelectFolder, "Project", kNoQuestion, true, ""},
        {"a file is no folder", FileSelectorRequest::kSelectFolder, "Project/Take_01.wav", kNoQuestion, false,
         ""},
        {"a missing folder made on Create", FileSelectorRequest::kSelectFolder, "Gig", 1, true, ""},
        {"a missing folder not made on Cancel", FileSelectorRequest::kSelectFolder, "Missing", 2, false, ""},
        {"a missing folder in a missing folder", FileSelectorRequest::kSelectFolder, "Missing/Gig",
         kNoQuestion, false, ""},
        {"a relative path", FileSelectorRequest::kSelectFolder, "@Project", kNoQuestion, false, ""},
        {"an empty field", FileSelectorRequest::kOpenFile, "@", kNoQuestion, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // "@Project" becomes the relative text "Project" and "@" becomes an empty field. Other
        // entries are completed to a full path in the temporary folder.
        const std::string typed = c.typed[0] == '@' ? c.typed.substr(1) : temp.nativeOf(c.typed);
        auto* window = new UFileSelectorWindow(c.mode, u"Select", nullptr, &types, 0);
        // A case that expects no question still sets the answer 1, so a question asked by mistake
        // would be confirmed and then show up in the count below.
        UAlertController::setAnswer(c.answer == kNoQuestion ? 1 : c.answer);
        // The counter runs on from case to case, so only the difference tells what this one call
        // asked.
        const int32 asked = UAlertController::countAlerts();
        String problem;
        FNPath* path = window->acceptPath(wide(typed).c_str(), problem);
        EXPECT_EQ(UAlertController::countAlerts() - asked, c.answer == kNoQuestion ? 0 : 1)
            << "questions asked";
        EXPECT_EQ(path != nullptr, c.accepted);
        // A reason is given exactly when no path is, which includes the user's own Cancel on a
        // question.
        EXPECT_EQ(problem.isEmpty(), c.accepted);
        if (path) {
            // The extension is added behind the typed name and replaces nothing: "Live.set"
            // becomes "Live.set.wav". A name that already ends in ".wav" stays as typed.
            EXPECT_EQ(selectorWindowNativeOf(*path), c.as.empty() ? typed : temp.nativeOf(c.as));
            path->release();
        }
        // Through the window: OK ends it only with an accepted path.
        window->setPathText(wide(typed).c_str());
        // The scripted answer still stands for questions asked here, but they are no longer
        // counted. The folder "Gig" already exists by now, as acceptPath made it just before.
        window->endDialog(UModalDialog::kOkTag);
        EXPECT_EQ(window->hasEnded(), c.accepted);
        EXPECT_EQ(window->getProblem().isEmpty(), c.accepted);
        window->release();
    }
    EXPECT_TRUE(std::filesystem::is_directory(temp.nativeOf("Gig"))) << "made on Create";
    EXPECT_FALSE(std::filesystem::exists(temp.nativeOf("Missing"))) << "not made on Cancel";
    EXPECT_EQ(temp.readFile("Project/Take_01.wav"), "RIFF") << "the selector only chooses; it writes nothing";
}

TEST_F(FileSelectorWindow, theSelectionsOfTheFileSystemLayerRunIt) {
    FNPath start = temp.path("Project", FPath::kFolder);
    std::string shownStart;
    // Runs while the dialog is open and plays the user. The start text has to be read first,
    // because the next steps overwrite the field.
    user.action = [&](UModalDialog& dialog) {
        ASSERT_TRUE(dialog.isTypeOf("UFileSelectorWindow"));
        auto& selector = static_cast<UFileSelectorWindow&>(dialog);
        shownStart = utf8(selector.getPathText());
        // A refused OK keeps the window: the user corrects the path and confirms again.
        selector.getPathField()->takeFocus();
        selector.setPathText(wide(temp.nativeOf("Nowhere/Deeper")).c_str());
        press(UKeyCode::kReturn);
        EXPECT_FALSE(selector.hasEnded());
        EXPECT_FALSE(selector.getProblem().isEmpty());
        selector.setPathText(wide(temp.nativeOf("Project")).c_str());
        press(UKeyCode::kReturn);
    };
    // Goes in through the file system layer, which knows only the installed selector; that the
    // dialog has the type checked above shows that install() put this window there.
    FNPath* chosen = FShellActions::selectFolder(u"Select Project Folder", &start);
    ASSERT_NE(chosen, nullptr);
    EXPECT_EQ(shownStart, temp.nativeOf("Project")) << "the field holds the start path";
    EXPECT_EQ(selectorWindowNativeOf(*chosen), temp.nativeOf("Project"));
    chosen->release();
    EXPECT_EQ(user.titles, std::vector<std::string>{"Select Project Folder"});

    user.action = [](UModalDialog&) { press(UKeyCode::kEscape); };
    EXPECT_EQ(FShellActions::selectFolder(u"Select Project Folder", &start), nullptr) << "cancelled";
    // No window may be left on the desktop after a cancelled selection.
    EXPECT_EQ(desktop->getWindowCount(), 0);
}

// Keeps the "Type" of every "FileSelector" message with the path it names, if any.
class FileSelectorWindowListener : public CmObject {
public:
    int32 handleMessage(FMessage* message) override {
        if (!message->isMessage(UFileSelector::kMessageID)) return 0;
        std::string entry = message->getString8(UFileSelector::kTypeKey);
        // Only the selected path is looked up, so a message about a folder or a type would appear
        // here as its bare type and break the exact comparison below.
        if (CmObject* path = message->getObject(UFileSelector::kSelectedPathKey))
            entry += " " + selectorWindowNativeOf(*static_cast<FPath*>(path));
        seen.push_back(entry);
        return 1;
    }
    std::vector<std::string> seen;
};

TEST_F(FileSelectorWindow, tellsTheSelectionOfThePathTakenAndOfTheClose) {
    FileSelectorWindowListener listener;
    const std::string take = temp.nativeOf("Project/Take_01.wav");
    user.action = [&](UModalDialog& dialog) {
        auto& window = static_cast<UFileSelectorWindow&>(dialog);
        window.getPathField()->takeFocus();
        // A refused OK tells nothing.
        window.setPathText(wide(temp.nativeOf("Project/Missing.wav")).c_str());
        press(UKeyCode::kReturn);
        // Checked between the two presses: a refused path must not be told at all, not even as a
        // selected one.
        EXPECT_TRUE(listener.seen.empty());
        window.setPathText(wide(take).c_str());
        press(UKeyCode::kReturn);
    };
    // Opening several files answers the one path the window holds.
    CmArray out(0, 10);
    // The window has one path field, so even the mode for several files yields a count of 1. The
    // list of types is null here, and the wav file is accepted without any type.
    EXPECT_EQ(UFileSelector::selectFiles(u"Import", out, nullptr, 0, nullptr, &listener), 1);
    ASSERT_EQ(out.count(), 1);
    EXPECT_EQ(selectorWindowNativeOf(*static_cast<FPath*>(out.at(0))), take);
    // The path is told when OK accepts it and the close follows, so the same file appears twice,
    // in this order.
    EXPECT_EQ(listener.seen, (std::vector<std::string>{"NewSelectedPath " + take, "OkClicked " + take}));

    listener.seen.clear();
    user.action = [](UModalDialog&) { press(UKeyCode::kEscape); };
    EXPECT_EQ(UFileSelector::selectFile(u"Import", nullptr, 0, nullptr, &listener), nullptr);
    // Escape sends the close alone, without a selected path before it.
    EXPECT_EQ(listener.seen, std::vector<std::string>{"kCancelClicked"});
    EXPECT_EQ(desktop->getWindowCount(), 0);
}

} // namespace
