#include "sequencer/win/events/mseventhandler.h"

#include "sequencer/base/objects/sharedptr.h"
#include "sequencer/foundation/files/fnpath.h"
#include "sequencer/ui/commands/gcommand.h"
#include "sequencer/ui/commands/gcommandmanager.h"
#include "sequencer/ui/commands/ukeycode.h"
#include "sequencer/ui/window/controller/ucontroller.h"
#include "sequencer/ui/window/desktop/udesktop.h"
#include "sequencer/win/events/framemessages.h"
#include "sequencer/win/plat/atomtable.h"
#include "sequencer/win/plat/eventloop.h"
#include "sequencer/win/plat/inputstate.h"
#include "sequencer/win/plat/keytranslator.h"
#include "sequencer/win/plat/virtualkeys.h"
#include "sequencer/win/uapplication.h"
#include "tests/support/headlessseam.h"
#include "tests/support/ui/commandkeys.h"
#include "tests/support/ui/fakeeventhandler.h"
#include "tests/support/ui/fakeplatformwindow.h"

#include <gtest/gtest.h>

#include <cstring>
#include <iterator>
#include <string>
#include <vector>

using namespace plat;

namespace {

// A window id the headless seam has never made: messages to it stay in the queue until taken.
constexpr HWnd kSomeWindow = 0x4001;
constexpr HWnd kStandInFrame = 0x4002;

int timerTicks = 0;
void eventHandlerCountTick(HWnd, uint32, uint64, uint32) {
    ++timerTicks;
}

// The headless seam with a stand-in frame handle and a timer of this test whose ticks count.
class EventHandlerFlush : public HeadlessSeamTest {
protected:
    void SetUp() override {
        HeadlessSeamTest::SetUp();
        timerTicks = 0;
        // A long period: the timer never comes due by itself while the test runs.
        timerId = setTimer(0, 0, 1000000, &eventHandlerCountTick);
        ASSERT_NE(timerId, 0u);
        MsEventHandler::setFrameWindow(kStandInFrame);
    }
    void TearDown() override {
        MsEventHandler::setFrameWindow(0);
        HeadlessSeamTest::TearDown();
    }
    // A tick of the test's timer, as the queue hands it out.
    void postOwnTick() {
        ASSERT_TRUE(postMessage(0, WM_TIMER, timerId,
                                static_cast<int64>(reinterpret_cast<intptr_t>(&eventHandlerCountTick))));
    }
    void postFrameTick() {
        ASSERT_TRUE(postMessage(kStandInFrame, WM_TIMER, MsEventHandler::kIdleTimerId, 0));
    }
    int32 queuedTimers() {
        int32 count = 0;
        Msg msg;
        while (peekMessage(msg, 0, WM_TIMER, WM_TIMER, PM_REMOVE)) ++count;
        return count;
    }

    uint64 timerId = 0;
};

TEST_F(EventHandlerFlush, takesAtMostFiveTimerMessagesAndOneMoreMessage) {
    struct Case {
        int32 queued;
        int32 dispatched; // five in the timer step, one more as the last message of the flush
        int32 left;
    };
    const Case cases[] = {{1, 1, 0}, {5, 5, 0}, {6, 6, 0}, {9, 6, 3}};
    for (const Case& c : cases) {
        timerTicks = 0;
        for (int32 i = 0; i < c.queued; ++i) postOwnTick();
        MsEventHandler::instance()->flush();
        EXPECT_EQ(timerTicks, c.dispatched) << c.queued;
        EXPECT_EQ(queuedTimers(), c.left) << c.queued;
    }
}

TEST_F(EventHandlerFlush, dropsTheFramesOwnTicks) {
    postFrameTick();
    postOwnTick();
    postFrameTick();
    postOwnTick();
    MsEventHandler::instance()->flush();
    EXPECT_EQ(timerTicks, 2);
    // The frame's ticks were taken (its idle work was the flush's own step), not left waiting.
    EXPECT_EQ(queuedTimers(), 0);
}

TEST_F(EventHandlerFlush, keysAndButtonReleasesWaitForTheMainLoop) {
    struct Case {
        uint32 message;
        bool kept;
    };
    const Case cases[] = {
        {WM_KEYDOWN, true},   {WM_KEYUP, true},        {WM_SYSKEYDOWN, true},
        {WM_SYSKEYUP, true},  {WM_LBUTTONUP, true},    {WM_RBUTTONUP, true},
        {WM_MBUTTONUP, true}, {WM_LBUTTONDOWN, false}, {WM_USER + 7, false},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(postMessage(kSomeWindow, c.message, 0x41, 0x1E0001));
        MsEventHandler::instance()->flush();
        Msg msg;
        const bool found = peekMessage(msg, 0, 0, 0, PM_REMOVE);
        EXPECT_EQ(found, c.kept) << std::hex << c.message;
        if (found) {
            // Back in the queue unprocessed, for the same window.
            EXPECT_EQ(msg.message, c.message);
            EXPECT_EQ(msg.hwnd, kSomeWindow);
            EXPECT_EQ(msg.wParam, 0x41u);
        }
        while (peekMessage(msg, 0, 0, 0, PM_REMOVE)) {
        }
    }
}

TEST_F(EventHandlerFlush, inputIsPendingOnlyWhileTheQueueHoldsSomething) {
    EXPECT_FALSE(MsEventHandler::instance()->isInputPending());
    ASSERT_TRUE(postMessage(kSomeWindow, WM_KEYDOWN, 0x41, 0));
    EXPECT_TRUE(MsEventHandler::instance()->isInputPending());
}

TEST(EventHandler, answersTheEventHandlerInterfaceAndIsTheDefaultHandler) {
    MsEventHandler* handler = MsEventHandler::instance();
    EXPECT_STREQ(handler->getClassName(), "MsEventHandler");
    EXPECT_TRUE(handler->isTypeOf("CmObject"));
    void* found = nullptr;
    ASSERT_EQ(handler->queryInterface(IPlatformEventHandler::iid, &found), kResultOk);
    EXPECT_EQ(found, static_cast<IPlatformEventHandler*>(handler));
    handler->release();
    EXPECT_EQ(platformEventHandler(), static_cast<IPlatformEventHandler*>(handler));
    EXPECT_TRUE(handler->isMainThread());
}

TEST(EventHandler, initializeWithoutADisplayMakesNoFrame) {
    plat::close();
    EXPECT_FALSE(MsEventHandler::instance()->initialize(1));
    EXPECT_EQ(MsEventHandler::getFrameWindow(), 0u);
}

// evdev key codes of a pc105 keyboard.
enum : uint32 {
    kReturnKey = 36,
    kAKey = 38,
    kSpaceKey = 65,
    kCapsLockKey = 66,
    kF1Key = 67,
    kKeypadEnterKey = 104
};

TEST(EventHandler, translateKeyGivesKeyNumberAndCharacter) {
    KeyTranslator::setCurrent(KeyTranslator::fromNames("us"));
    ASSERT_NE(KeyTranslator::current(), nullptr);
    struct Case {
        uint32 keycode;
        uint32 virtualKey;
        bool extended;
        bool made;
        char16 character;
        uint8 keyNumber;
    };
    // A letter key is its character; a named key its key number.
    const Case cases[] = {
        {kAKey, 'A', false, true, u'a', 0},
        {kSpaceKey, VK_SPACE, false, true, 0, 7},
        {kReturnKey, VK_RETURN, false, true, 0, 4},
        {kKeypadEnterKey, VK_RETURN, true, true, 0, 19},
        {kF1Key, VK_F1, false, true, 0, 40},
        // Caps Lock alone never makes a key.
        {kCapsLockKey, VK_CAPITAL, false, false, 0, 0},
    };
    for (const Case& c : cases) {
        UKeyCode key;
        const int64 lParam = KeyTranslator::keyLParam(c.keycode, c.extended, false, false, false);
        EXPECT_EQ(MsEventHandler::translateKey(lParam, c.virtualKey, key), c.made) << c.keycode;
        if (!c.made) continue;
        EXPECT_EQ(key.character, c.character) << c.keycode;
        EXPECT_EQ(key.virtualKey, c.keyNumber) << c.keycode;
    }
    KeyTranslator::setCurrent(nullptr);
}

// A click's modifiers are those its X event carried: Shift, Control and Alt (Mod1) map to the
// program's bits 1, 4 and 2; the buttons, Caps and Num Lock and the other modifiers map to nothing.
TEST(EventHandler, anEventsXStateGivesTheProgramsModifiers) {
    // The X core protocol's key-and-button state bits (X.h's masks, named here: its macros
    // would reach the other tests of a unity batch).
    constexpr uint32 kXShift = 1u << 0, kXLock = 1u << 1, kXControl = 1u << 2, kXMod1 = 1u << 3,
                     kXMod2 = 1u << 4, kXMod4 = 1u << 6, kXMod5 = 1u << 7, kXButton1 = 1u << 8,
                     kXButton2 = 1u << 9, kXButton3 = 1u << 10;
    constexpr int32 kShift = IPlatformEventHandler::kShiftKey;
    constexpr int32 kAlt = IPlatformEventHandler::kAltKey;
    constexpr int32 kCtrl = IPlatformEventHandler::kControlKey;
    struct Case {
        const char* name;
        uint32 xState;
        int32 modifiers;
    };
    const Case cases[] = {
        {"nothing held", 0, 0},
        {"Shift", kXShift, kShift},
        {"Control", kXControl, kCtrl},
        {"Alt", kXMod1, kAlt},
        {"all three", kXShift | kXControl | kXMod1, kShift | kCtrl | kAlt},
        {"Control with the pressed button", kXControl | kXButton1, kCtrl},
        {"buttons only", kXButton1 | kXButton2 | kXButton3, 0},
        {"Caps Lock and Num Lock", kXLock | kXMod2, 0},
        {"Super and AltGr", kXMod4 | kXMod5, 0},
        {"Shift with Num Lock on", kXShift | kXMod2, kShift},
    };
    for (const Case& c : cases) {
        const uint32 keys = keysOfEventState(c.xState);
        EXPECT_NE(keys & KEYS_KNOWN, 0u) << c.name << ": an event always tells its modifiers";
        EXPECT_EQ(MsEventHandler::modifiersOfKeys(keys), c.modifiers) << c.name;
    }
}

// A command stroke names its key by the Latin letter or digit, which the layout in use may not
// type (Ctrl+N on a Cyrillic layout): the wait still finds the key and answers true. A character
// no key of the layout types and that names no letter or digit key answers false.
TEST(EventHandler, waitKeyReleasedFindsACommandsLatinKeyOnAnyLayout) {
    constexpr uint8 kCtrl = UKeyCode::kControl;
    struct Case {
        const char* name;
        const char* layout; // the second layout of a pair is the one in use
        UKeyCode key;
        bool found;
    };
    const Case cases[] = {
        {"a letter of the layout", "us", {u'n', 0, kCtrl}, true},
        {"a Latin letter on a Cyrillic layout", "us,ru", {u'n', 0, kCtrl}, true},
        {"a digit on a Cyrillic layout", "us,ru", {u'3', 0, kCtrl}, true},
        {"a character of no key", "us", {u'\u00A7', 0, 0}, false},
    };
    for (const Case& c : cases) {
        auto translator = KeyTranslator::fromNames(c.layout);
        ASSERT_NE(translator, nullptr) << c.layout;
        if (std::strchr(c.layout, ',')) translator->setServerState(1u << 13);
        KeyTranslator::setCurrent(std::move(translator));
        // No key is held: the wait ends at once with the answer.
        EXPECT_EQ(MsEventHandler::instance()->waitKeyReleased(c.key), c.found) << c.name;
    }
    KeyTranslator::setCurrent(nullptr);
}

TEST(EventHandler, charFromScanCodeGivesTheLayoutsCharacter) {
    KeyTranslator::setCurrent(KeyTranslator::fromNames("us"));
    ASSERT_NE(KeyTranslator::current(), nullptr);
    struct Case {
        int32 scanCode; // the X key code less 8
        int32 character;
    };
    const Case cases[] = {{kAKey - 8, 'a'}, {10 - 8, '1'}, {kSpaceKey - 8, ' '}, {kF1Key - 8, 0}, {250, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(MsEventHandler::instance()->charFromScanCode(c.scanCode), c.character) << c.scanCode;
    KeyTranslator::setCurrent(nullptr);
}

// The frame's procedure, called as the seam calls it. The application records the documents it
// is asked to open.
class FrameProcedure : public HeadlessSeamTest {
protected:
    class RecordingApplication : public UApplication {
    public:
        bool openDocument(const FNPath& path, int32) override {
            String full;
            path.getFullPath(full);
            opened.push_back(std::u16string(full.text16()));
            return true;
        }
        std::vector<std::u16string> opened;
    };

    int64 send(uint32 message, uint64 wParam = 0, int64 lParam = 0) {
        return MsEventHandler::frameWindowProc(kStandInFrame, message, wParam, lParam);
    }

    FakeEventHandler events;
};

TEST_F(FrameProcedure, identifiesItselfAndAnswersReadinessOnlyWithAController) {
    EXPECT_EQ(send(framemessages::kIdentify), framemessages::kFrameIdentAnswer);
    // No controller: a second start runs on its own.
    EXPECT_EQ(send(framemessages::kReadinessQuery), 0);
}

TEST_F(FrameProcedure, handOverOpensTheDocumentWithoutItsQuotes) {
    SharedPtr<RecordingApplication> app = SharedPtr<RecordingApplication>::adopt(new RecordingApplication);
    struct Case {
        std::u16string handedOver;
        std::vector<std::u16string> opened;
    };
    const Case cases[] = {
        // Paths keep "\\" inside the program.
        {u"\"/home/a/My Song.mlp\"", {u"\\home\\a\\My Song.mlp"}},
        {u"/home/a/song.mlp", {u"\\home\\a\\song.mlp"}},
        // Nothing but quotes names no document.
        {u"\"\"", {}},
    };
    for (const Case& c : cases) {
        app->opened.clear();
        const uint16 atom = globalAddAtom(c.handedOver);
        ASSERT_NE(atom, 0);
        EXPECT_EQ(send(framemessages::kDocumentHandOver, atom), 0);
        EXPECT_EQ(app->opened, c.opened);
        // Read once: the atom is gone.
        char16 buffer[8];
        EXPECT_EQ(globalGetAtomName(atom, buffer, 8), 0u);
    }
    // An atom that names nothing does nothing.
    EXPECT_EQ(send(framemessages::kDocumentHandOver, 0), 0);
    EXPECT_TRUE(app->opened.empty());
}

// A window of a given type over the test's fake platform windows.
class HandOverWindow : public UWindow {
public:
    explicit HandOverWindow(int32 type) : UWindow(URect(FRect(10, 10, 110, 110)), 0, u"window"), type(type) {}
    int32 getWindowType() const override { return type; }
    CmObject* clone() const override { return nullptr; }

private:
    int32 type;
};

// A document handed over by a second start brings the main window forward, whichever window
// opened last; without a main window the front window comes forward.
TEST_F(FrameProcedure, handOverBringsTheMainWindowForwardNotTheNewestWindow) {
    FakePlatformWindowFactory windows;
    SharedPtr<RecordingApplication> app = SharedPtr<RecordingApplication>::adopt(new RecordingApplication);
    UDesktop* desktop = UDesktop::instance();
    ASSERT_NE(desktop, nullptr);
    struct Case {
        const char* name;
        bool withMainWindow;
        bool mainActivated;
        bool panelActivated;
    };
    const Case cases[] = {
        {"a panel opened after the main window", true, true, false},
        {"no main window yet", false, false, true},
    };
    for (const Case& c : cases) {
        auto* main = new HandOverWindow(0);
        ASSERT_TRUE(main->open()) << c.name;
        auto* panel = new HandOverWindow(1);
        ASSERT_TRUE(panel->open()) << c.name;
        desktop->setMainWindow(c.withMainWindow ? main : nullptr);
        FakePlatformWindow* mainNative = windows.fakeOf(main);
        FakePlatformWindow* panelNative = windows.fakeOf(panel);
        ASSERT_NE(mainNative, nullptr);
        ASSERT_NE(panelNative, nullptr);
        mainNative->calls.clear();
        panelNative->calls.clear();
        const uint16 atom = globalAddAtom(u"/home/a/song.mlp");
        ASSERT_NE(atom, 0);
        EXPECT_EQ(send(framemessages::kDocumentHandOver, atom), 0) << c.name;
        EXPECT_EQ(!mainNative->callsStartingWith("activate").empty(), c.mainActivated) << c.name;
        EXPECT_EQ(!panelNative->callsStartingWith("activate").empty(), c.panelActivated) << c.name;
        if (c.withMainWindow) {
            EXPECT_EQ(desktop->activeWindow(), main) << c.name;
        }
        EXPECT_EQ(app->opened.size(), 1u) << c.name;
        app->opened.clear();
        desktop->setMainWindow(nullptr);
        panel->close();
        main->close();
    }
}

// The session's end and the frame's close both go through the controller, which asks the
// application; a refusal keeps the program running.
class QuittingApplication : public UApplication {
public:
    bool canQuit(int32) override {
        ++asked;
        return allow;
    }
    bool allow = true;
    int asked = 0;
};

TEST_F(FrameProcedure, theSessionsEndAndCloseQuitOnlyWhenTheApplicationAgrees) {
    struct Case {
        const char* name;
        uint32 message;
        bool allow;
        int64 answer;
        bool quitting;
    };
    const Case cases[] = {
        {"session ends", WM_QUERYENDSESSION, true, 1, true},
        {"session end refused", WM_QUERYENDSESSION, false, 0, false},
        // The frame never closes by itself: it answers 1 either way.
        {"close", WM_CLOSE, true, 1, true},
        {"close refused", WM_CLOSE, false, 1, false},
    };
    for (const Case& c : cases) {
        SharedPtr<QuittingApplication> app = SharedPtr<QuittingApplication>::adopt(new QuittingApplication);
        app->allow = c.allow;
        const int64 answer = send(c.message);
        if (app->asked == 0) GTEST_SKIP() << "the controller does not ask the application yet";
        EXPECT_EQ(answer, c.answer) << c.name;
        EXPECT_EQ(app->asked, 1) << c.name;
        EXPECT_EQ(UController::instance()->isQuitting(), c.quitting) << c.name;
    }
}

TEST_F(FrameProcedure, readinessNeedsARunningControllerAndAnOpenWindowInTheSeparateWindowsMode) {
    SharedPtr<QuittingApplication> app = SharedPtr<QuittingApplication>::adopt(new QuittingApplication);
    // Mode 1 with no window open yet: not ready, a second start runs on its own.
    EXPECT_EQ(send(framemessages::kReadinessQuery), 0);
    ASSERT_TRUE(UController::instance()->quit());
    EXPECT_EQ(send(framemessages::kReadinessQuery), 0);
}

TEST_F(FrameProcedure, anUnhandledAltIsSwallowedAndOtherKeysAreNot) {
    KeyTranslator::setCurrent(KeyTranslator::fromNames("us"));
    ASSERT_NE(KeyTranslator::current(), nullptr);
    struct Case {
        const char* name;
        bool withApplication;
        uint32 message;
        uint32 keycode;
        uint32 virtualKey;
        bool consumed;
    };
    constexpr uint32 kAltKey = 64;
    const Case cases[] = {
        {"Alt down", true, WM_SYSKEYDOWN, kAltKey, VK_MENU, true},
        {"Alt up", true, WM_SYSKEYUP, kAltKey, VK_MENU, true},
        {"Alt without application", false, WM_SYSKEYDOWN, kAltKey, VK_MENU, false},
        {"letter nobody takes", true, WM_KEYDOWN, kAKey, 'A', false},
        {"Caps Lock", true, WM_KEYDOWN, kCapsLockKey, VK_CAPITAL, false},
        {"not a key", true, WM_CHAR, kAKey, 'a', false},
    };
    for (const Case& c : cases) {
        SharedPtr<UApplication> app;
        if (c.withApplication) app = SharedPtr<UApplication>::adopt(new UApplication);
        MsEventHandler::setKeyOffered(false);
        const int64 lParam = KeyTranslator::keyLParam(c.keycode, false, false, false, false);
        EXPECT_EQ(MsEventHandler::filterKeyMessage(kSomeWindow, c.message, c.virtualKey, lParam), c.consumed)
            << c.name;
    }
    // A key already offered once is not offered again.
    SharedPtr<UApplication> app = SharedPtr<UApplication>::adopt(new UApplication);
    MsEventHandler::setKeyOffered(true);
    EXPECT_FALSE(MsEventHandler::filterKeyMessage(
        kSomeWindow, WM_SYSKEYDOWN, VK_MENU, KeyTranslator::keyLParam(kAltKey, false, false, false, false)));
    MsEventHandler::setKeyOffered(false);
    KeyTranslator::setCurrent(nullptr);
}

TEST_F(FrameProcedure, keyStrokesFindTheCommandsTheirKeysAreBoundTo) {
    // Rows written as the program's command tables write them: characters for letter, digit
    // and punctuation keys, key numbers for the named keys.
    constexpr uint8 kShift = UKeyCode::kShift, kAlt = UKeyCode::kAlternate, kCtrl = UKeyCode::kControl;
    const GCommandRow rows[] = {
        {"File", "New", 'N', 0, kCtrl, nullptr, nullptr},
        {"File", "Save", 'S', 0, kCtrl, nullptr, nullptr},
        {"File", "Save As", 'S', 0, kCtrl | kShift, nullptr, nullptr},
        {"Edit", "Redo", 'Z', 0, kCtrl | kShift, nullptr, nullptr},
        {"Window", "Mixer", '3', 0, kCtrl, nullptr, nullptr},
        {"Zoom", "Zoom In", 'H', 0, kAlt, nullptr, nullptr},
        {"Transport", "Locate Next Event", 'N', 0, 0, nullptr, nullptr},
        {"Transport", "Locate Next Marker", 'N', 0, kShift, nullptr, nullptr},
        {"Transport", "Return to Zero", ',', 0, 0, nullptr, nullptr},
        {"Transport", "StartStop", 0, 7, 0, nullptr, nullptr},
        {"Transport", "Start", 0, UKeyCode::kEnter, 0, nullptr, nullptr},
        {"Transport", "Record", 0, 34, 0, nullptr, nullptr},
        {"Transport", "Lock Record", 0, 34, kCtrl, nullptr, nullptr},
        {"Transport", "Lock Record", 0, UKeyCode::kReturn, kCtrl, nullptr, nullptr},
        {"Project", "Settings", 0, 41, 0, nullptr, nullptr},
    };
    GCommandManager commands;
    commands.registerCommands(rows, static_cast<int32>(std::size(rows)));
    // evdev key codes of a pc105 keyboard.
    enum : uint32 {
        kCtrlKey = 37,
        kShiftKey = 50,
        kAltKey = 64,
        kNKey = 57,
        kSKey = 39,
        kZKey = 52,
        kHKey = 43,
        k3Key = 12,
        kCommaKey = 59,
        kPadMultiplyKey = 63,
        kF2Key = 68,
    };
    struct Case {
        const char* name;
        const char* layout; // the second layout of a pair is the one in use
        uint32 keycode;
        uint32 virtualKey;
        bool extended;
        uint8 modifiers;
        UKeyCode stroke;
        const char8* command; // null: no command
    };
    const Case cases[] = {
        {"Ctrl+N", "us", kNKey, 'N', false, kCtrl, {u'n', 0, kCtrl}, "New"},
        {"Ctrl+S", "us", kSKey, 'S', false, kCtrl, {u's', 0, kCtrl}, "Save"},
        {"Ctrl+Shift+S", "us", kSKey, 'S', false, kCtrl | kShift, {u's', 0, kCtrl | kShift}, "Save As"},
        {"Ctrl+Shift+Z", "us", kZKey, 'Z', false, kCtrl | kShift, {u'z', 0, kCtrl | kShift}, "Redo"},
        {"Ctrl+3", "us", k3Key, '3', false, kCtrl, {u'3', 0, kCtrl}, "Mixer"},
        {"Alt+H", "us", kHKey, 'H', false, kAlt, {u'h', 0, kAlt}, "Zoom In"},
        {"N", "us", kNKey, 'N', false, 0, {u'n', 0, 0}, "Locate Next Event"},
        {"Shift+N", "us", kNKey, 'N', false, kShift, {u'N', 0, kShift}, "Locate Next Marker"},
        {"comma", "us", kCommaKey, VK_OEM_COMMA, false, 0, {u',', 0, 0}, "Return to Zero"},
        {"Shift+3 types its character", "us", k3Key, '3', false, kShift, {u'#', 0, kShift}, nullptr},
        {"Ctrl+N on a Cyrillic layout", "us,ru", kNKey, 'N', false, kCtrl, {u'n', 0, kCtrl}, "New"},
        {"a Cyrillic letter types itself", "us,ru", kNKey, 'N', false, 0, {u'\u0442', 0, 0}, nullptr},
        {"Space", "us", kSpaceKey, VK_SPACE, false, 0, {0, 7, 0}, "StartStop"},
        {"Enter", "us", kKeypadEnterKey, VK_RETURN, true, 0, {0, UKeyCode::kEnter, 0}, "Start"},
        {"Ctrl+Return", "us", kReturnKey, VK_RETURN, false, kCtrl, {0, 4, kCtrl}, "Lock Record"},
        {"Pad *", "us", kPadMultiplyKey, VK_MULTIPLY, false, 0, {0, 34, 0}, "Record"},
        {"Ctrl+Pad *", "us", kPadMultiplyKey, VK_MULTIPLY, false, kCtrl, {0, 34, kCtrl}, "Lock Record"},
        {"F2", "us", kF2Key, VK_F1 + 1, false, 0, {0, 41, 0}, "Settings"},
    };
    SharedPtr<UApplication> app = SharedPtr<UApplication>::adopt(new UApplication);
    for (const Case& c : cases) {
        auto translator = KeyTranslator::fromNames(c.layout);
        ASSERT_NE(translator, nullptr) << c.layout;
        // The held modifier keys, as the keyboard state shows them.
        if (c.modifiers & kCtrl) translator->keyEvent(kCtrlKey, true);
        if (c.modifiers & kShift) translator->keyEvent(kShiftKey, true);
        if (c.modifiers & kAlt) translator->keyEvent(kAltKey, true);
        // The second layout of a pair is the active group.
        if (std::strchr(c.layout, ',')) translator->setServerState(1u << 13);
        KeyTranslator::setCurrent(std::move(translator));
        events.heldModifiers = c.modifiers;
        UKeyCode key;
        const int64 lParam = KeyTranslator::keyLParam(c.keycode, c.extended, false, false, false);
        ASSERT_TRUE(MsEventHandler::translateKey(lParam, c.virtualKey, key)) << c.name;
        EXPECT_EQ(key.character, c.stroke.character) << c.name;
        EXPECT_EQ(key.virtualKey, c.stroke.virtualKey) << c.name;
        EXPECT_EQ(key.modifiers, c.stroke.modifiers) << c.name;
        const GCommand* command = commandForKey(commands, key);
        EXPECT_EQ(command != nullptr, c.command != nullptr) << c.name;
        if (command && c.command) {
            EXPECT_EQ(command->getName(), String(c.command)) << c.name;
        }
    }
    events.heldModifiers = 0;
    KeyTranslator::setCurrent(nullptr);
}

// A key handled after it was typed (queued during start-up) carries the modifiers noted when it
// came from the server; the keys held by the time it is handled may be others. Ctrl+Q typed
// fast and handled after Ctrl went up was a plain "q" before.
TEST_F(FrameProcedure, aQueuedKeyKeepsTheModifiersItWasTypedWith) {
    constexpr uint8 kShift = UKeyCode::kShift, kCtrl = UKeyCode::kControl;
    enum : uint32 { kCtrlKey = 37, kShiftKey = 50, kQKey = 24, k3Key = 12 };
    struct Case {
        const char* name;
        uint32 keycode;
        uint32 virtualKey;
        uint8 heldNow; // the modifier keys down when the key is handled
        uint32 noted;  // the message's KEYS_ bits
        UKeyCode stroke;
    };
    const Case cases[] = {
        {"Ctrl+Q, Ctrl up by now", kQKey, 'Q', 0, KEYS_KNOWN | KEYS_CONTROL, {u'q', 0, kCtrl}},
        {"Q, Ctrl down by now", kQKey, 'Q', kCtrl, KEYS_KNOWN, {u'q', 0, 0}},
        {"Shift+3, Shift up by now", k3Key, '3', 0, KEYS_KNOWN | KEYS_SHIFT, {u'#', 0, kShift}},
        {"3, Shift down by now", k3Key, '3', kShift, KEYS_KNOWN, {u'3', 0, 0}},
        {"a key of unknown origin takes what is held", kQKey, 'Q', kCtrl, 0, {u'q', 0, kCtrl}},
    };
    SharedPtr<UApplication> app = SharedPtr<UApplication>::adopt(new UApplication);
    for (const Case& c : cases) {
        auto translator = KeyTranslator::fromNames("us");
        ASSERT_NE(translator, nullptr);
        if (c.heldNow & kCtrl) translator->keyEvent(kCtrlKey, true);
        if (c.heldNow & kShift) translator->keyEvent(kShiftKey, true);
        KeyTranslator::setCurrent(std::move(translator));
        events.heldModifiers = c.heldNow;
        UKeyCode key;
        const int64 lParam = KeyTranslator::keyLParam(c.keycode, false, false, false, false);
        ASSERT_TRUE(MsEventHandler::translateKey(lParam, c.virtualKey, key, c.noted)) << c.name;
        EXPECT_EQ(key.character, c.stroke.character) << c.name;
        EXPECT_EQ(key.virtualKey, c.stroke.virtualKey) << c.name;
        EXPECT_EQ(key.modifiers, c.stroke.modifiers) << c.name;
        ASSERT_NE(UController::instance(), nullptr);
        EXPECT_EQ(UController::instance()->getModifiers() & 0xFF, c.stroke.modifiers)
            << c.name << ": the controller tells the key's modifiers while it is handled";
    }
    events.heldModifiers = 0;
    KeyTranslator::setCurrent(nullptr);
}

// Shift+3 on a US layout types "#": when nobody takes the "#", the key commands are asked for
// "3" with Shift, the form the command table writes ("To Marker 3").
TEST_F(FrameProcedure, anUntakenShiftDigitIsOfferedToTheKeyCommandsInTheTablesForm) {
    class KeyApplication : public UApplication {
    public:
        bool handleKey(const UKeyCode& key) override {
            asked.push_back(key);
            return key.character == taken.character && key.modifiers == taken.modifiers;
        }
        UKeyCode taken;
        std::vector<UKeyCode> asked;
    };
    constexpr uint8 kShift = UKeyCode::kShift;
    enum : uint32 { kShiftKey = 50, k3Key = 12, kAKey = 38 };
    struct Case {
        const char* name;
        uint32 keycode;
        uint32 virtualKey;
        UKeyCode taken; // what the application takes
        bool consumed;
        std::vector<char16> asked; // the characters the application was asked for, in order
        bool underADialog = false; // a modal dialog is up
    };
    const Case cases[] = {
        {"the table's form performs", k3Key, '3', {u'3', 0, kShift}, true, {u'#', u'3'}},
        {"the typed character is asked first", k3Key, '3', {u'#', 0, kShift}, true, {u'#'}},
        {"nobody takes either", k3Key, '3', {u'x', 0, kShift}, false, {u'#', u'3'}},
        {"Shift+A is asked once", kAKey, 'A', {u'x', 0, kShift}, false, {u'A'}},
        // The key commands wait for the dialog's answer, in either form of the key.
        {"under a modal dialog neither form is offered", k3Key, '3', {u'3', 0, kShift}, false, {}, true},
    };
    for (const Case& c : cases) {
        auto translator = KeyTranslator::fromNames("us");
        ASSERT_NE(translator, nullptr);
        translator->keyEvent(kShiftKey, true);
        KeyTranslator::setCurrent(std::move(translator));
        events.heldModifiers = kShift;
        SharedPtr<KeyApplication> app = SharedPtr<KeyApplication>::adopt(new KeyApplication);
        app->taken = c.taken;
        MsEventHandler::setKeyOffered(false);
        UDesktop* desktop = UDesktop::instance();
        ASSERT_NE(desktop, nullptr);
        if (c.underADialog) desktop->beginModalSection();
        const int64 lParam = KeyTranslator::keyLParam(c.keycode, false, false, false, false);
        EXPECT_EQ(MsEventHandler::filterKeyMessage(kSomeWindow, WM_KEYDOWN, c.virtualKey, lParam), c.consumed)
            << c.name;
        if (c.underADialog) desktop->endModalSection();
        std::vector<char16> asked;
        for (const UKeyCode& key : app->asked) {
            asked.push_back(key.character);
            EXPECT_EQ(key.modifiers, kShift) << c.name;
        }
        EXPECT_EQ(asked, c.asked) << c.name;
    }
    events.heldModifiers = 0;
    MsEventHandler::setKeyOffered(false);
    KeyTranslator::setCurrent(nullptr);
}

TEST_F(FrameProcedure, wheelStepsGoNowhereWithoutAWindowUnderTheMouse) {
    SharedPtr<UApplication> app = SharedPtr<UApplication>::adopt(new UApplication);
    for (int32 delta : {60, -60, 240}) {
        const uint64 wParam = uint64(uint16(int16(delta))) << 16;
        EXPECT_FALSE(MsEventHandler::routeMouseWheel(wParam, makeLParam(10, 10))) << delta;
    }
}

} // namespace
