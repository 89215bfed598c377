// The "New Project" template panel on a real X server, run in this process by the application's
// runTemplatePanel over private template folders: the user's "Project Templates" (below
// $XDG_CONFIG_HOME) and the application's shared one (below $XDG_DATA_DIRS), each holding a
// project "Show" beside files of other types. The panel lists "Empty", "Show", "Show" with
// "Empty" selected; OK on "Empty" answers no template, Cancel answers cancelled, and Down then
// Return chooses the first "Show". The panel's picture is kept in <build>/test-artefacts/app.
//
// The panel runs its own modal loop, so the hand inside it is a script of steps run by a timer
// (tests/support/ui/modalscript.h); the clicks and keys come from the second X connection.
#include "tests/app/psequencerapplicationtesting.h"
#include "tests/win/x11/typedwindow.h"
#include "tests/win/x11/x11fixture.h"

#include "sequencer/app/project/pprojectfiletypes.h"
#include "sequencer/app/project/ptemplatepanel.h"
#include "sequencer/base/values/upoint.h"
#include "sequencer/foundation/containers/cmlinkedlist.h"
#include "sequencer/foundation/files/fnfilesystem.h"
#include "sequencer/foundation/files/fnpath.h"
#include "sequencer/ui/dialogs/udialogcontroller.h"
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

#include <X11/keysym.h>
#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

// The application with live projects as its documents, so that the panel lists them. Its start-up
// action (the open-options dialog, which quits a program left without a document) does not run:
// the test runs the panel itself.
class PanelApplication : public RecordingApplication {
public:
    const FFileType& getDocumentFileType() const override { return PProjectFileTypes::liveProject(); }
    void runStartupAction() override {}
};

std::string nativeText(const FNPath& path) {
    std::string text;
    FNFileSystem::toNativePath(const_cast<FNPath*>(&path), text);
    while (text.size() > 1 && text.back() == '/') text.pop_back();
    return text;
}

// The panel that is up and open, or null.
POpenTemplatePanel* openPanel() {
    UWindow* modal = UDesktop::instance()->findWindowOfType(UWindow::kModal);
    if (!modal || !modal->isTypeOf("POpenTemplatePanel") || !modal->isWindowOpen()) return nullptr;
    return static_cast<POpenTemplatePanel*>(modal);
}

class TemplatePanelOnX11 : public seamtest::X11Test {
protected:
    void SetUp() override {
        seamtest::X11Test::SetUp();
        if (IsSkipped()) return;
        ASSERT_TRUE(temp.ok());
        // The program's scheme (a loaded skin's) makes the panel's buttons.
        scheme = new UScheme;
        scheme->initColors();
        scheme->initFonts();
        UScheme::setDefaultScheme(scheme);
        app = new PanelApplication;
        // The folders the application reads: the user's (made when missing) and the shared one.
        CmLinkedList userFolders;
        PTemplateFolders::addUserTemplateFolders(userFolders);
        ASSERT_GE(userFolders.count(), 1);
        userTemplates = nativeText(*castToFNPath(userFolders.at(0)));
        sharedTemplates = nativeText(UController::instance()->getCommonFilesFolder()) + "/Project Templates";
        ASSERT_EQ(userTemplates.rfind(temp.native, 0), 0u) << userTemplates << " is not private";
        ASSERT_EQ(sharedTemplates.rfind(temp.native, 0), 0u) << sharedTemplates << " is not private";
        makeFolders(sharedTemplates);
        for (const std::string& folder : {userTemplates, sharedTemplates}) {
            writeFile(folder + "/Show.rlpr", "<TolvaneProject/>");
            // Files of other types are not templates.
            writeFile(folder + "/Show.txt", "notes");
            writeFile(folder + "/Take 1.wav", "RIFF");
        }
    }
    void TearDown() override {
        if (app) app->release();
        app = nullptr;
        if (scheme) {
            UScheme::setDefaultScheme(nullptr);
            scheme->release();
        }
        scheme = nullptr;
        seamtest::X11Test::TearDown();
    }
    static void writeFile(const std::string& path, const char* text) {
        std::ofstream out(path, std::ios::binary);
        out << text;
    }
    void makeFolders(const std::string& path) {
        for (size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1))
            ::mkdir(path.substr(0, slash).c_str(), 0755);
        ::mkdir(path.c_str(), 0755);
    }

public:
    // The hand, also for the cases' actions.
    // A click at the centre of the panel's control with the tag.
    bool clickControl(POpenTemplatePanel& panel, int32 tag) {
        UControl* control = UDialogController::findControlByTag(&panel, tag);
        if (!control) return false;
        UPoint centre(control->getClientWidth() / 2, control->getClientHeight() / 2);
        control->clientToScreen(centre);
        click(static_cast<int>(centre.x), static_cast<int>(centre.y));
        return true;
    }
    // Gives the panel the keyboard focus of the X server, as a click into it would under a window
    // manager.
    void focus(POpenTemplatePanel& panel) {
        XSetInputFocus(tester, seamtest::handleOf(&panel), RevertToParent, CurrentTime);
        XSync(tester, False);
    }
    void press(unsigned long keysym) {
        key(keysym, true);
        key(keysym, false);
    }

protected:
    TempFolder temp{"template-panel-x11"};
    ScopedEnv config{"XDG_CONFIG_HOME", temp.native + "/config"};
    ScopedEnv data{"XDG_DATA_DIRS", temp.native + "/share"};
    UScheme* scheme = nullptr;
    PanelApplication* app = nullptr;
    std::string userTemplates;
    std::string sharedTemplates;
};

} // namespace

TEST_F(TemplatePanelOnX11, theListShowsEmptyAndBothShowsAndTheUsersAnswerComesBack) {
    struct Case {
        const char* label;
        // What the user does once the panel is up and its rows are checked.
        std::function<void(TemplatePanelOnX11&, POpenTemplatePanel&)> act;
        int32 selectedRow;
        bool confirmed;
        bool chosesTemplate; // the first "Show", else no template
    };
    const Case cases[] = {
        {"OK on Empty",
         [](TemplatePanelOnX11& t, POpenTemplatePanel& p) { t.clickControl(p, POpenTemplatePanel::kOkTag); },
         0, true, false},
        {"Cancel",
         [](TemplatePanelOnX11& t, POpenTemplatePanel& p) {
             t.clickControl(p, POpenTemplatePanel::kCancelTag);
         },
         0, false, false},
        {"Down, then Return",
         [](TemplatePanelOnX11& t, POpenTemplatePanel& p) {
             t.focus(p);
             t.press(XK_Down);
         },
         1, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        POpenTemplatePanel* panel = nullptr;
        uint32 shownAt = 0;
        std::vector<std::string> rows;
        std::string title;
        std::vector<std::string> folders;
        int32 selectedFirst = -1;
        std::vector<std::function<bool()>> steps = {
            [&] {
                panel = openPanel();
                if (!panel) return false;
                shownAt = plat::getTickCount();
                return true;
            },
            [&] {
                // Its first pictures are painted by now.
                if (plat::getTickCount() - shownAt < 400) return false;
                PTemplateList* list = panel->getTemplateList();
                for (int32 row = 0; row < list->countRows(); ++row)
                    rows.push_back(utf8(list->getRowText(row)));
                for (int32 i = 0; i < list->getTemplates().count(); ++i) {
                    const std::string path = nativeText(*castToFNPath(list->getTemplates().at(i)));
                    folders.push_back(path.substr(0, path.rfind('/')));
                }
                selectedFirst = list->getSelectedRow();
                title = utf8(plat::windowText(seamtest::handleOf(panel)).c_str());
                std::string error;
                if (saveWindowPicture(seamtest::handleOf(panel), SEQ_APP_ARTEFACTS_DIR, "template-panel",
                                      &error)
                        .empty())
                    ADD_FAILURE() << "no picture: " << error;
                c.act(*this, *panel);
                return true;
            },
        };
        if (c.selectedRow != 0)
            steps.push_back([&] {
                // The selection the user's key made, then Return (the default "OK").
                if (panel->getTemplateList()->getSelectedRow() != c.selectedRow) return false;
                press(XK_Return);
                return true;
            });
        ModalScript script(steps);
        FNPath* chosen = nullptr;
        const bool confirmed = app->runTemplatePanel(chosen);
        EXPECT_TRUE(script.finished()) << "the panel closed after step " << script.stepsDone();
        EXPECT_EQ(rows, (std::vector<std::string>{"Empty", "Show", "Show"})) << "no file of another type";
        EXPECT_EQ(selectedFirst, 0) << "\"Empty\" is selected at first";
        EXPECT_EQ(title, "New Project") << "the panel window's title";
        ASSERT_EQ(folders.size(), 2u);
        EXPECT_NE(folders[0], folders[1]) << "one Show of each folder";
        for (const std::string& folder : folders)
            EXPECT_TRUE(folder == userTemplates || folder == sharedTemplates) << folder;
        EXPECT_EQ(confirmed, c.confirmed);
        if (c.chosesTemplate) {
            ASSERT_NE(chosen, nullptr);
            EXPECT_EQ(nativeText(*chosen), folders[0] + "/Show.rlpr");
        } else {
            EXPECT_EQ(chosen, nullptr) << "no template";
        }
        if (chosen) chosen->release();
        EXPECT_EQ(openPanel(), nullptr) << "the panel has gone";
    }
}
