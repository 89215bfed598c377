// The program's own file selector: it starts with the start path in its field, and its OK takes
// only what its mode allows (an existing file to open, a name in an existing folder to save, an
// existing folder to select, always a full path); anything else keeps it open with the reason.
// Installed, it is what the file system layer's selections run.
#include "sequencer/ui/dialogs/ufileselectorwindow.h"

#include "sequencer/foundation/files/fnpath.h"
#include "sequencer/foundation/files/fshellactions.h"
#include "sequencer/ui/views/utextedit.h"
#include "tests/support/tempfolder.h"
#include "tests/support/text.h"
#include "tests/ui/dialogs/modalrunner.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::u16string wide(const std::string& text) {
    return std::u16string(text.begin(), text.end());
}

std::string nativeOf(const FPath& path) {
    std::string text = utf8(pathText(path));
    for (char& c : text)
        if (c == '\\') c = '/';
    return text;
}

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
        UFileSelectorWindow::uninstall();
        DialogTest::TearDown();
    }
    TempFolder temp{"fileselector"};
};

TEST_F(FileSelectorWindow, okTakesOnlyWhatTheModeAllows) {
    struct Case {
        const char* name;
        int32 mode;
        std::string typed; // relative to the temporary folder; "@" + text for a text as typed
        bool accepted;
    };
    const Case cases[] = {
        {"an existing file to open", FileSelectorRequest::kOpenFile, "Project/Take_01.wav", true},
        {"a missing file to open", FileSelectorRequest::kOpenFile, "Project/Take_02.wav", false},
        {"a folder is no file to open", FileSelectorRequest::kOpenFile, "Project", false},
        {"a new name to save", FileSelectorRequest::kSaveFile, "Project/Mixdown.wav", true},
        {"an existing file to save over", FileSelectorRequest::kSaveFile, "Project/Take_01.wav", true},
        {"saving into a missing folder", FileSelectorRequest::kSaveFile, "Missing/Mixdown.wav", false},
        {"saving as a folder", FileSelectorRequest::kSaveFile, "Project", false},
        {"an existing folder", FileSelectorRequest::kSelectFolder, "Project", true},
        {"a file is no folder", FileSelectorRequest::kSelectFolder, "Project/Take_01.wav", false},
        {"a missing folder", FileSelectorRequest::kSelectFolder, "Missing", false},
        {"a relative path", FileSelectorRequest::kSelectFolder, "@Project", false},
        {"an empty field", FileSelectorRequest::kOpenFile, "@", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string typed = c.typed[0] == '@' ? c.typed.substr(1) : temp.nativeOf(c.typed);
        auto* window = new UFileSelectorWindow(c.mode, u"Select", nullptr);
        String problem;
        FNPath* path = window->acceptPath(wide(typed).c_str(), problem);
        EXPECT_EQ(path != nullptr, c.accepted);
        EXPECT_EQ(problem.isEmpty(), c.accepted);
        if (path) {
            EXPECT_EQ(nativeOf(*path), typed);
            path->release();
        }
        // Through the window: OK ends it only with an accepted path.
        window->setPathText(wide(typed).c_str());
        window->endDialog(UModalDialog::kOkTag);
        EXPECT_EQ(window->hasEnded(), c.accepted);
        EXPECT_EQ(window->getProblem().isEmpty(), c.accepted);
        window->release();
    }
}

TEST_F(FileSelectorWindow, theSelectionsOfTheFileSystemLayerRunIt) {
    FNPath start = temp.path("Project", FPath::kFolder);
    std::string shownStart;
    user.action = [&](UModalDialog& dialog) {
        ASSERT_TRUE(dialog.isTypeOf("UFileSelectorWindow"));
        auto& selector = static_cast<UFileSelectorWindow&>(dialog);
        shownStart = utf8(selector.getPathText());
        // A refused OK keeps the window: the user corrects the path and confirms again.
        selector.getPathField()->takeFocus();
        selector.setPathText(wide(temp.nativeOf("Nowhere")).c_str());
        press(UKeyCode::kReturn);
        EXPECT_FALSE(selector.hasEnded());
        EXPECT_FALSE(selector.getProblem().isEmpty());
        selector.setPathText(wide(temp.nativeOf("Project")).c_str());
        press(UKeyCode::kReturn);
    };
    FNPath* chosen = FShellActions::selectFolder(u"Select Project Folder", &start);
    ASSERT_NE(chosen, nullptr);
    EXPECT_EQ(shownStart, temp.nativeOf("Project")) << "the field holds the start path";
    EXPECT_EQ(nativeOf(*chosen), temp.nativeOf("Project"));
    chosen->release();
    EXPECT_EQ(user.titles, std::vector<std::string>{"Select Project Folder"});

    user.action = [](UModalDialog&) { press(UKeyCode::kEscape); };
    EXPECT_EQ(FShellActions::selectFolder(u"Select Project Folder", &start), nullptr) << "cancelled";
    EXPECT_EQ(desktop->getWindowCount(), 0);
}

} // namespace
