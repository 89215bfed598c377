// The event handler's waits on a real X server: waiting for a held key to be released swallows
// that key's auto-repeat and stops at another key.
#include "sequencer/ui/commands/ukeycode.h"
#include "sequencer/win/events/mseventhandler.h"
#include "sequencer/win/plat/keytranslator.h"
#include "sequencer/win/plat/virtualkeys.h"
#include "tests/win/x11/x11fixture.h"

#include <X11/XKBlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <algorithm>
#include <chrono>
#include <thread>

using namespace plat;

namespace {

class HeldKey : public seamtest::X11Test {
protected:
    void SetUp() override {
        X11Test::SetUp();
        if (IsSkipped()) return;
        window = makeWindow(Rect{40, 40, 240, 200}, Role::Normal);
        activate(window);
        setFocus(window);
        XSetInputFocus(tester, window, RevertToParent, CurrentTime);
        XSync(tester, False);
        // No auto-repeat of the server's own: the test posts the repeats it wants.
        XAutoRepeatOff(tester);
        key(XK_a, true);
        ASSERT_TRUE(pumpUntil([] { return keyDown('A'); })) << "the key press never arrived";
    }
    void TearDown() override {
        if (tester) {
            key(XK_a, false);
            XAutoRepeatOn(tester);
            XSync(tester, False);
        }
        X11Test::TearDown();
    }
    void postKeyDown(uint32 virtualKey, uint32 keycode) {
        ASSERT_TRUE(postMessage(window, WM_KEYDOWN, virtualKey,
                                KeyTranslator::keyLParam(keycode, false, false, true, false)));
    }
    // The key-downs still queued, in order.
    std::vector<uint64> queuedKeyDowns() {
        std::vector<uint64> keys;
        Msg msg;
        while (peekMessage(msg, 0, WM_KEYDOWN, WM_KEYDOWN, PM_REMOVE)) keys.push_back(msg.wParam);
        return keys;
    }

    HWnd window = 0;
    const UKeyCode letterA{u'a', 145, 0};
};

constexpr uint32 kAKeycode = 38;
constexpr uint32 kBKeycode = 56;

TEST_F(HeldKey, waitingSwallowsTheRepeatsUntilTheKeyIsReleased) {
    for (int i = 0; i < 3; ++i) postKeyDown('A', kAKeycode);
    // The release comes from another connection while the handler waits.
    std::thread releaser([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        Display* other = XOpenDisplay(nullptr);
        if (!other) return;
        XTestFakeKeyEvent(other, XKeysymToKeycode(other, XK_a), False, CurrentTime);
        XSync(other, False);
        XCloseDisplay(other);
    });
    EXPECT_TRUE(MsEventHandler::instance()->waitKeyReleased(letterA));
    releaser.join();
    EXPECT_FALSE(keyDown('A'));
    EXPECT_TRUE(queuedKeyDowns().empty());
}

TEST_F(HeldKey, waitingStopsAtAnotherKeyAndLeavesIt) {
    postKeyDown('A', kAKeycode);
    postKeyDown('A', kAKeycode);
    postKeyDown('B', kBKeycode);
    EXPECT_TRUE(MsEventHandler::instance()->waitKeyReleased(letterA));
    // The key is still held; the other key waits for the main loop. (Pumping puts keys back at
    // the end of the queue, so a repeat may be left behind it.)
    EXPECT_TRUE(keyDown('A'));
    const std::vector<uint64> left = queuedKeyDowns();
    EXPECT_EQ(std::count(left.begin(), left.end(), uint64('B')), 1);
    EXPECT_LT(std::count(left.begin(), left.end(), uint64('A')), 2);
}

TEST_F(HeldKey, aKeyThatIsNotHeldNeedsNoWait) {
    // The key number of F1: no virtual key of it is down.
    EXPECT_FALSE(MsEventHandler::instance()->waitKeyReleased(UKeyCode(0, 40, 0)));
}

} // namespace
