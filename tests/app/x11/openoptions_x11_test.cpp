// The "Marrick Live Open Document Options" dialog on a real X server, run in this process by the
// application's showOpenOptions over private XDG folders. With two recent projects named
// "Show.rlpr" in different folders the list shows both full paths and the window may grow to
// 800 pixels wide; a click on the second row and "Open Selection" open that project. With an
// empty list "Open Selection" is disabled and Return runs "New Project". "Quit" leaves no choice,
// which quits the program. Pictures are kept as open-options-*.png in <build>/test-artefacts/ui.
//
// The dialog runs its own modal loop, so the hand inside it is a script of steps run by a timer
// (tests/support/ui/modalscript.h); the clicks and keys come from the second X connection.
#include "tests/app/psequencerapplicationtesting.h"
#include "tests/win/x11/typedwindow.h"
#include "tests/win/x11/x11fixture.h"

#include "sequencer/app/project/popendocumentoptions.h"
#include "sequencer/base/values/upoint.h"
#include "sequencer/foundation/files/fnfilesystem.h"
#include "sequencer/foundation/files/fnpath.h"
#include "sequencer/foundation/messages/fmessenger.h"
#include "sequencer/ui/controls/lists/ustringlist.h"
#include "sequencer/ui/graphics/colors/uscheme.h"
#include "sequencer/ui/views/ucontrol.h"
#include "sequencer/ui/window/controller/ucontroller.h"
#include "sequencer/ui/window/desktop/udesktop.h"
#include "sequencer/ui/window/windows/uwindow.h"
#include "sequencer/win/plat/eventloop.h"
#include "sequencer/win/plat/window.h"
#include "tests/support/scopedenv.h"
#include "tests/support/tempfolder.h"
#include "tests/support/text.h"
#include "tests/support/ui/modalscript.h"
#include "tests/support/windowpicture.h"

#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <sys/stat.h>

#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

// The application with its real open-options dialog; its start-up action does not run by itself.
class OptionsApplication : public RecordingApplication {
public:
    OptionsApplication() : RecordingApplication(u"Marrick Live") {}
    FMessage* runOpenOptionsDialog() override { return PSequencerApplication::runOpenOptionsDialog(); }
    void runStartupAction() override {}
};

// The dialog that is up and open, or null.
POpenDocumentOptions* openOptions() {
    UWindow* modal = UDesktop::instance()->findWindowOfType(UWindow::kModal);
    if (!modal || !modal->isTypeOf("POpenDocumentOptions") || !modal->isWindowOpen()) return nullptr;
    return static_cast<POpenDocumentOptions*>(modal);
}

class OpenOptionsOnX11 : public seamtest::X11Test {
protected:
    void SetUp() override {
        seamtest::X11Test::SetUp();
        if (IsSkipped()) return;
        ASSERT_TRUE(temp.ok());
        // The program's scheme (a loaded skin's) makes the dialog's buttons.
        scheme = new UScheme;
        scheme->initColors();
        scheme->initFonts();
        UScheme::setDefaultScheme(scheme);
        app = new OptionsApplication;
    }
    void TearDown() override {
        if (FMessenger* messenger = FMessenger::instance())
            if (app) messenger->cancelMessages(app->getController());
        if (app) app->release();
        app = nullptr;
        if (scheme) {
            UScheme::setDefaultScheme(nullptr);
            scheme->release();
        }
        scheme = nullptr;
        seamtest::X11Test::TearDown();
    }

    // A project file in the private folders, added to the recent projects; its native path.
    std::string addRecentProject(const std::string& folder) {
        const std::string path = temp.native + "/" + folder + "/Show.rlpr";
        makeFolders(temp.native + "/" + folder);
        std::ofstream(path, std::ios::binary) << "<TolvaneProject/>";
        FNPath project(FNFileSystem::fromNativePath(path.c_str()).text16(), FPath::kFile);
        app->addRecentDocument(&project);
        return path;
    }
    static void makeFolders(const std::string& path) {
        for (size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1))
            ::mkdir(path.substr(0, slash).c_str(), 0755);
        ::mkdir(path.c_str(), 0755);
    }

    // The hand.
    static plat::Point onScreen(UView* view, int32 x, int32 y) {
        UPoint point(x, y);
        view->clientToScreen(point);
        return {static_cast<int32>(point.x), static_cast<int32>(point.y)};
    }
    void clickAt(plat::Point where) { click(where.x, where.y); }
    bool clickControl(POpenDocumentOptions& dialog, int32 tag) {
        UControl* control = UModalDialog::findControlByTag(&dialog, tag);
        if (!control) return false;
        clickAt(onScreen(control, control->getClientWidth() / 2, control->getClientHeight() / 2));
        return true;
    }
    void focus(POpenDocumentOptions& dialog) {
        XSetInputFocus(tester, seamtest::handleOf(&dialog), RevertToParent, CurrentTime);
        XSync(tester, False);
    }
    void press(unsigned long keysym) {
        key(keysym, true);
        key(keysym, false);
    }
    static void picture(POpenDocumentOptions& dialog, const char* name) {
        std::string error;
        if (saveWindowPicture(seamtest::handleOf(&dialog), SEQ_UI_ARTEFACTS_DIR, name, &error).empty())
            ADD_FAILURE() << "no picture " << name << ": " << error;
    }
    // The first step: waits for the dialog and lets its first pictures be painted.
    std::function<bool()> waitForDialog(POpenDocumentOptions*& found) {
        return [&found, shownAt = uint32(0)]() mutable {
            if (!found) {
                found = openOptions();
                if (found) shownAt = plat::getTickCount();
                return false;
            }
            return plat::getTickCount() - shownAt >= 400;
        };
    }

    TempFolder temp{"open-options-x11"};
    ScopedEnv config{"XDG_CONFIG_HOME", temp.native + "/config"};
    ScopedEnv data{"XDG_DATA_HOME", temp.native + "/data"};
    UScheme* scheme = nullptr;
    OptionsApplication* app = nullptr;
};

} // namespace

TEST_F(OpenOptionsOnX11, twoShowsListTheirFullPathsAndTheSelectedOneOpens) {
    const std::string first = addRecentProject("config/Live/Early");
    const std::string second = addRecentProject("data/Live/Late");
    POpenDocumentOptions* dialog = nullptr;
    std::vector<std::string> rows;
    std::string title;
    XSizeHints hints{};
    long supplied = 0;
    ModalScript script({
        waitForDialog(dialog),
        [&] {
            title = utf8(plat::windowText(seamtest::handleOf(dialog)).c_str());
            UStringList* list = dialog->getRecentList();
            for (int32 row = 0; list && row < list->getRowCount(); ++row)
                rows.push_back(utf8(list->getString(row)));
            XGetWMNormalHints(tester, seamtest::handleOf(dialog), &hints, &supplied);
            picture(*dialog, "open-options-recent");
            // The second row: the earlier project.
            if (list) clickAt(onScreen(list, 20, list->getRowHeight() * 3 / 2));
            return true;
        },
        [&] {
            if (dialog->getSelectedEntry() != 1) return false;
            EXPECT_TRUE(clickControl(*dialog, POpenDocumentOptions::kOpenSelectionTag));
            return true;
        },
    });
    app->showOpenOptions();
    EXPECT_TRUE(script.finished()) << "the dialog closed after step " << script.stepsDone();
    EXPECT_EQ(title, "Marrick Live Open Document Options");
    ASSERT_EQ(rows.size(), 2u);
    // Full paths as the platform writes them, the most recent first.
    EXPECT_EQ(rows[0], second);
    EXPECT_EQ(rows[1], first);
    ASSERT_TRUE(supplied & PMaxSize) << "the window tells the window manager its largest size";
    EXPECT_EQ(hints.max_width, 800) << "full paths let the dialog grow to 800";
    EXPECT_EQ(app->calls.size(), 1u);
    if (!app->calls.empty()) {
        EXPECT_EQ(app->calls[0].rfind("openDocument ", 0), 0u) << app->calls[0];
        EXPECT_NE(app->calls[0].find("Early"), std::string::npos)
            << app->calls[0] << ": the selected project";
    }
    EXPECT_EQ(openOptions(), nullptr) << "the dialog has gone";
}

TEST_F(OpenOptionsOnX11, withoutRecentProjectsReturnRunsNewProject) {
    POpenDocumentOptions* dialog = nullptr;
    bool openEnabled = true;
    ModalScript script({
        waitForDialog(dialog),
        [&] {
            UControl* open = UModalDialog::findControlByTag(dialog, POpenDocumentOptions::kOpenSelectionTag);
            openEnabled = open && open->isEnabled();
            picture(*dialog, "open-options-empty");
            focus(*dialog);
            press(XK_Return);
            return true;
        },
    });
    app->showOpenOptions();
    EXPECT_TRUE(script.finished()) << "the dialog closed after step " << script.stepsDone();
    EXPECT_FALSE(openEnabled) << "\"Open Selection\" is disabled";
    EXPECT_EQ(app->calls, std::vector<std::string>{"newDocument 0"});
    EXPECT_EQ(openOptions(), nullptr) << "the dialog has gone";
}

TEST_F(OpenOptionsOnX11, quitLeavesNoChoiceAndQuitsTheProgram) {
    addRecentProject("config/Live/Early");
    FMessenger* messenger = FMessenger::instance();
    ASSERT_NE(messenger, nullptr);
    UController* controller = app->getController();
    messenger->cancelMessages(controller);
    POpenDocumentOptions* dialog = nullptr;
    ModalScript script({
        waitForDialog(dialog),
        [&] {
            EXPECT_TRUE(clickControl(*dialog, POpenDocumentOptions::kQuitTag)) << "the dialog's \"Quit\"";
            return true;
        },
    });
    app->showOpenOptions();
    EXPECT_TRUE(script.finished()) << "the dialog closed after step " << script.stepsDone();
    EXPECT_TRUE(app->calls.empty()) << "nothing opened";
    EXPECT_TRUE(messenger->isMessagePending(controller, "Quit")) << "the program is asked to quit";
    EXPECT_EQ(openOptions(), nullptr) << "the dialog has gone";
}
