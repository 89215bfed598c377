// Key routing on a real X server: a key for a visible native control (an edit field, a button,
// a scroll bar, a combo box, a list box) goes straight to it and is never offered to the UI;
// keys for the program's own windows are offered once.
#include "tests/win/x11/x11fixture.h"

#include "sequencer/win/events/mseventhandler.h"
#include "sequencer/win/plat/keytranslator.h"
#include "sequencer/win/plat/virtualkeys.h"

#include <string>
#include <vector>

using namespace plat;

namespace {

std::vector<HWnd> keysReceived;

int64 recordingProc(HWnd hwnd, uint32 message, uint64 wParam, int64 lParam) {
    if (message == WM_KEYDOWN || message == WM_SYSKEYDOWN || message == WM_KEYUP)
        keysReceived.push_back(hwnd);
    return defWindowProc(hwnd, message, wParam, lParam);
}

class KeyRouting : public seamtest::X11Test {
protected:
    void TearDown() override {
        MsEventHandler::setFrameWindow(0);
        MsEventHandler::setKeyOffered(false);
        for (HWnd hwnd : windows) destroyWindow(hwnd);
        for (const std::string& name : classes) unregisterClass(name.c_str());
        seamtest::X11Test::TearDown();
    }
    HWnd makeOfClass(const char* cls, bool visible) {
        if (registerClass(cls, &recordingProc)) classes.push_back(cls);
        CreateParams params;
        params.cls = cls;
        params.title = u"routing";
        params.style = static_cast<uint32>(WS_POPUP) | (visible ? static_cast<uint32>(WS_VISIBLE) : 0u);
        params.role = Role::Popup;
        params.client = Rect{60, 60, 160, 120};
        const HWnd hwnd = createWindow(params);
        EXPECT_NE(hwnd, 0u) << cls;
        windows.push_back(hwnd);
        return hwnd;
    }

    std::vector<HWnd> windows;
    std::vector<std::string> classes;
};

TEST_F(KeyRouting, nativeControlsTakeTheirKeysWithoutTheUiSeeingThem) {
    struct Case {
        const char* cls;
        bool visible;
        uint32 message;
        bool offered; // the UI was offered the key (and declined it)
    };
    const Case cases[] = {
        {"RoutingEdit", true, WM_KEYDOWN, false},
        {"richeditfield", true, WM_KEYUP, false},
        {"BUTTON", true, WM_KEYDOWN, false},
        {"ScrollBar", true, WM_KEYDOWN, false},
        {"ComboBox", true, WM_KEYDOWN, false},
        {"listbox", true, WM_KEYDOWN, false},
        // Only an exact name counts for the other controls.
        {"Buttons", true, WM_KEYDOWN, true},
        {"RoutingPanel", true, WM_KEYDOWN, true},
        // A hidden edit field and system keys take the UI's way.
        {"HiddenEdit", false, WM_KEYDOWN, true},
        {"SysEdit", true, WM_SYSKEYDOWN, true},
    };
    for (const Case& c : cases) {
        const HWnd hwnd = makeOfClass(c.cls, c.visible);
        if (c.visible) pumpUntil([] { return false; }, 30);
        // The window stands for the frame, so that only the class decides.
        MsEventHandler::setFrameWindow(hwnd);
        MsEventHandler::setKeyOffered(false);
        keysReceived.clear();
        Msg msg;
        msg.hwnd = hwnd;
        msg.message = c.message;
        msg.wParam = 'A';
        msg.lParam = KeyTranslator::keyLParam(38, false, false, false, c.message == WM_KEYUP);
        MsEventHandler::dispatchMessage(msg, false);
        EXPECT_EQ(MsEventHandler::isKeyOffered(), c.offered) << c.cls;
        // Declined or never offered, the window gets its key.
        EXPECT_EQ(keysReceived, std::vector<HWnd>{hwnd}) << c.cls;
    }
}

} // namespace
