// F1 on a real X server, pressed from a second connection: in a window with a help key it opens
// the page the help map names for that key, through the shell's opener (recorded here: no
// browser starts); with Shift, Alt and Control held it shows the key instead; with Control alone,
// or in a window without a help key, it opens nothing.
#include "tests/win/x11/programloop.h"
#include "tests/win/x11/typedwindow.h"
#include "tests/win/x11/x11fixture.h"

#include "tests/support/tempfolder.h"
#include "tests/support/text.h"
#include "tests/support/ui/ucontrollertestclock.h"

#include "sequencer/foundation/files/fnpath.h"
#include "sequencer/foundation/files/fshellactions.h"
#include "sequencer/ui/ualertcontroller.h"
#include "sequencer/ui/window/application/uonlinehelp.h"
#include "sequencer/ui/window/controller/ucontroller.h"
#include "sequencer/ui/window/windows/uwindow.h"
#include "sequencer/win/events/modality.h"
#include "sequencer/win/plat/window.h"

#include <X11/keysym.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

std::vector<std::string> helpKeyOpened;
bool recordHelpKeySpawn(const std::vector<std::string>& argv) {
    helpKeyOpened.push_back(argv.size() > 1 ? argv[1] : std::string());
    return true;
}

class HelpKeyWindow : public seamtest::X11Test {
protected:
    void SetUp() override {
        seamtest::X11Test::SetUp();
        if (IsSkipped()) return;
        ASSERT_TRUE(temp.ok());
        temp.makeFolder("Help");
        temp.makeFolder("Help/Live Help");
        temp.writeFile("Help/Live Help/mixer.html", "<html><body>Mixer</body></html>");
        temp.writeFile("Help/help map.txt",
                       "// the windows' help keys\n<Live Help>\nmixerWindow: mixer.html\n");
        helpKeyOpened.clear();
        FShellActions::setSpawner(&recordHelpKeySpawn);
        UAlertController::setAnswer(1);
        ModalWindowStack::reset();
        clock = std::make_unique<ScopedTestClock>();
        controller = new UController(1);
        ASSERT_TRUE(UOnlineHelp::loadHelpMap(temp.path("Help", FPath::kFolder)));
    }
    void TearDown() override {
        if (window) {
            if (window->isWindowOpen()) window->close();
            if (controller) controller->idle(false);
            window->release();
        }
        delete controller;
        controller = nullptr;
        clock.reset();
        ModalWindowStack::reset();
        UOnlineHelp::destroyInstance();
        FShellActions::setSpawner(nullptr);
        UAlertController::setAnswer(1);
        seamtest::X11Test::TearDown();
    }

    void openWindow(const char8* helpKey) {
        window = new seamtest::TypedWindow(UWindow::kDocument, 0, FRect(100, 100, 400, 300));
        if (helpKey) window->setHelpKey(helpKey);
        ASSERT_TRUE(window->open());
        // The open window holds itself; this reference keeps it for the checks after it closed.
        window->addRef();
        ASSERT_TRUE(seamtest::pumpProgramLoop([this] { return window->draws > 0; }, 2000)) << "never painted";
        const plat::HWnd hwnd = seamtest::handleOf(window);
        XSetInputFocus(tester, hwnd, RevertToParent, CurrentTime);
        XSync(tester, False);
        ASSERT_TRUE(seamtest::pumpProgramLoop([hwnd] { return plat::getFocus() == hwnd; }, 2000));
    }
    // F1 with the modifier keys held until the program has handled it (or a while has passed).
    void pressF1(const std::vector<unsigned long>& held, const std::function<bool()>& done) {
        for (unsigned long modifier : held) key(modifier, true);
        key(XK_F1, true);
        key(XK_F1, false);
        seamtest::pumpProgramLoop(done, 1500);
        for (auto it = held.rbegin(); it != held.rend(); ++it) key(*it, false);
        seamtest::pumpProgramLoop([] { return false; }, 100);
    }

    TempFolder temp;
    std::unique_ptr<ScopedTestClock> clock;
    UController* controller = nullptr;
    seamtest::TypedWindow* window = nullptr;
};

TEST_F(HelpKeyWindow, f1OpensThePageTheHelpMapNamesForTheWindowsHelpKey) {
    ASSERT_NO_FATAL_FAILURE(openWindow("mixerWindow"));
    const std::string page = FShellActions::fileUrl(temp.nativeOf("Help/Live Help/mixer.html"));
    pressF1({}, [] { return !helpKeyOpened.empty(); });
    EXPECT_EQ(helpKeyOpened, std::vector<std::string>{page});

    helpKeyOpened.clear();
    pressF1({XK_Control_L}, [] { return !helpKeyOpened.empty(); });
    EXPECT_TRUE(helpKeyOpened.empty()) << "Control+F1 is no help key";

    const int32 alerts = UAlertController::countAlerts();
    pressF1({XK_Shift_L, XK_Alt_L, XK_Control_L},
            [alerts] { return UAlertController::countAlerts() > alerts; });
    EXPECT_TRUE(helpKeyOpened.empty()) << "all three modifiers show the key instead of the page";
    EXPECT_EQ(text8(UAlertController::getLastText()), "Help Locator: mixerWindow");
}

TEST_F(HelpKeyWindow, f1InAWindowWithoutAHelpKeyOpensNothing) {
    ASSERT_NO_FATAL_FAILURE(openWindow(nullptr));
    pressF1({}, [] { return !helpKeyOpened.empty(); });
    EXPECT_TRUE(helpKeyOpened.empty());
}

} // namespace
