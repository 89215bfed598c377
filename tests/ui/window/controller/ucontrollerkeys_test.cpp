// The controller's key routing, application activation and folders, against windows registered
// with its desktop, a recording event handler and a temporary configuration folder.
#include "sequencer/base/objects/sharedptr.h"
#include "sequencer/foundation/files/fnfilesystem.h"
#include "sequencer/foundation/files/fnpath.h"
#include "sequencer/ui/commands/ukeycode.h"
#include "sequencer/ui/dialogs/umodaldialog.h"
#include "sequencer/ui/views/ubaseview.h"
#include "sequencer/ui/window/controller/iuicontroller.h"
#include "sequencer/ui/window/controller/ucontroller.h"
#include "sequencer/ui/window/controller/ueventhandler.h"
#include "sequencer/ui/window/controller/ueventhandlerregistry.h"
#include "sequencer/ui/window/desktop/udesktop.h"
#include "sequencer/win/uapplication.h"
#include "tests/support/geometryprint.h"
#include "tests/support/scopedenv.h"
#include "tests/support/tempfolder.h"
#include "tests/support/ui/fakeeventhandler.h"
#include "tests/support/ui/fakeplatformwindow.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

std::vector<std::string> controllerKeysJournal;
std::set<std::string> consumers;

bool record(const std::string& who, const UKeyCode&, bool down) {
    controllerKeysJournal.push_back(who + (down ? "" : " up"));
    return consumers.count(who) > 0;
}

class KeyView : public UView {
public:
    KeyView(const char* label, const FRect& frame) : UView(URect(frame), nullptr), label(label) {}
    bool onKeyDown(const UKeyCode& key) override { return record(label, key, true); }
    bool onKeyUp(const UKeyCode& key) override { return record(label, key, false); }
    std::string label;
};

class KeyWindow : public UWindow {
public:
    KeyWindow(const char* label, int32 type)
        : UWindow(URect(FRect(0, 0, 200, 200)), 0, nullptr), label(label), type(type) {}
    int32 getWindowType() const override { return type; }
    // Shown without a platform window, so that its views are found under the mouse.
    bool isShowing() const override { return true; }
    bool onKeyDown(const UKeyCode& key) override { return record(label, key, true); }
    bool onKeyUp(const UKeyCode& key) override { return record(label, key, false); }
    bool getMousePosition(UPoint& out) override {
        if (!mouseInside) return false;
        out = mouse;
        return true;
    }
    std::string label;
    int32 type;
    bool mouseInside = false;
    UPoint mouse;
};

class KeyHook : public IKeyHook {
public:
    explicit KeyHook(std::string label) : label(std::move(label)) {}
    tresult queryInterface(const TUID&, void** obj) override {
        *obj = nullptr;
        return kNoInterface;
    }
    uint32 addRef() override { return 1; }
    uint32 release() override { return 1; }
    bool onKeyDown(const UKeyCode& key) override { return record(label, key, true); }
    bool onKeyUp(const UKeyCode& key) override { return record(label, key, false); }
    std::string label;
};

class KeyRegistryHandler : public UEventHandler {
public:
    bool onMouseDown(UWindow*, uint16) override { return false; }
    bool onMouseUp(UWindow*, uint16) override { return false; }
    bool onMouseMove(UWindow*) override { return false; }
    void onMouseLeave(UWindow*) override {}
    bool onMouseWheel(UWindow*, int32, int32, int32, int32) override { return false; }
    bool onKeyDown(const UKeyCode& key) override { return record("registry", key, true); }
    bool onKeyUp(const UKeyCode& key) override { return record("registry", key, false); }
    void onWindowMoved(UWindow*) override {}
    void onWindowResized(UWindow*) override {}
    void onWindowOpened(UWindow*, bool) override {}
    void onApplicationActivated(bool active) override {
        controllerKeysJournal.push_back(active ? "registry active" : "registry inactive");
    }
};

// A desktop with one window of each routed type (the document window holding the focus view),
// a key hook and a registry handler.
class KeyRouting : public ::testing::Test {
protected:
    void SetUp() override {
        controllerKeysJournal.clear();
        consumers.clear();
        desktop = UDesktop::instance();
        ASSERT_NE(desktop, nullptr);
        for (KeyWindow* w : {full, document, popup, modal}) desktop->registerWindow(w);
        focus = new KeyView("focus", FRect(10, 10, 50, 50));
        document->addSubView(focus);
        desktop->setFocusView(focus);
        controller.addKeyHook(&hook);
        UEventHandlerRegistry::addHandler(&registry);
    }
    void TearDown() override {
        UEventHandlerRegistry::removeHandler(&registry);
        controller.removeKeyHook(&hook);
        for (KeyWindow* w : {full, document, popup, modal}) {
            desktop->unregisterWindow(w);
            w->release();
        }
    }

    FakeEventHandler platform;
    UController controller;
    UDesktop* desktop = nullptr;
    KeyWindow* document = new KeyWindow("document", 0);
    KeyWindow* modal = new KeyWindow("modal", 2);
    KeyWindow* popup = new KeyWindow("popup", 3);
    KeyWindow* full = new KeyWindow("full", 4);
    KeyView* focus = nullptr;
    KeyHook hook{"hook"};
    KeyRegistryHandler registry;
};

const UKeyCode kLetter(u'a', 0, 0);

} // namespace

TEST_F(KeyRouting, aKeyDownGoesDownTheReceiversUntilOneTakesIt) {
    const std::vector<std::string> all = {"registry", "hook", "focus", "modal", "popup", "document", "full"};
    struct Case {
        const char* consumer;
        size_t asked; // how many of `all` hear the key
        bool consumed;
    };
    const Case cases[] = {
        {"registry", 1, true}, {"hook", 2, true},     {"focus", 3, true}, {"modal", 4, true},
        {"popup", 5, true},    {"document", 6, true}, {"full", 7, true},  {"", 7, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.consumer);
        controllerKeysJournal.clear();
        consumers = {c.consumer};
        EXPECT_EQ(controller.onKeyDown(kLetter), c.consumed);
        EXPECT_EQ(controllerKeysJournal,
                  std::vector<std::string>(all.begin(), all.begin() + static_cast<long>(c.asked)));
        EXPECT_EQ(controller.getCurrentKey().character, kLetter.character) << "the key is held";
    }
}

TEST_F(KeyRouting, whileModalTheDocumentAndFullScreenWindowsHearNothing) {
    desktop->beginModalSection();
    EXPECT_FALSE(controller.onKeyDown(kLetter));
    EXPECT_EQ(controllerKeysJournal,
              (std::vector<std::string>{"registry", "hook", "focus", "modal", "popup"}));
    desktop->endModalSection();
}

TEST_F(KeyRouting, aKeyUpStopsAtTheDocumentWindowAndClearsTheHeldKey) {
    controller.onKeyDown(kLetter);
    controllerKeysJournal.clear();
    EXPECT_FALSE(controller.onKeyUp(kLetter));
    EXPECT_EQ(controllerKeysJournal, (std::vector<std::string>{"registry up", "hook up", "focus up",
                                                               "modal up", "popup up", "document up"}));
    EXPECT_TRUE(controller.getCurrentKey().isEmpty());
}

TEST_F(KeyRouting, theNewestKeyHookIsAskedFirst) {
    KeyHook newer("newer");
    controller.addKeyHook(&newer);
    consumers = {"newer"};
    EXPECT_TRUE(controller.onKeyDown(kLetter));
    EXPECT_EQ(controllerKeysJournal, (std::vector<std::string>{"registry", "newer"}));
    controller.removeKeyHook(&newer);
    controllerKeysJournal.clear();
    EXPECT_FALSE(controller.onKeyDown(kLetter));
    EXPECT_EQ(controllerKeysJournal.at(1), "hook") << "a removed hook is not asked";
}

TEST_F(KeyRouting, aBareModifierKeyGoesToTheViewsUnderTheMouseInnermostFirst) {
    auto* outer = new KeyView("outer", FRect(100, 100, 190, 190));
    auto* inner = new KeyView("inner", FRect(10, 10, 40, 40));
    outer->addSubView(inner);
    document->addSubView(outer);
    document->mouseInside = true;
    document->mouse = UPoint(120, 120);
    desktop->setMouseWindow(document);
    struct Case {
        UKeyCode key;
        std::vector<std::string> heard;
    };
    const Case cases[] = {
        {UKeyCode(0, UController::kShiftKey, UKeyCode::kShift),
         {"registry", "hook", "inner", "outer", "document"}},
        {UKeyCode(0, UController::kControlKey, UKeyCode::kControl),
         {"registry", "hook", "inner", "outer", "document"}},
        {UKeyCode(0, UController::kAltKey, UKeyCode::kAlternate),
         {"registry", "hook", "inner", "outer", "document"}},
        // Any other key, or one that types a character, goes to the focus view as usual.
        {UKeyCode(0, UKeyCode::kTab, 0), {"registry", "hook", "focus"}},
        {UKeyCode(u'S', UController::kShiftKey, UKeyCode::kShift), {"registry", "hook", "focus"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.key.virtualKey));
        controllerKeysJournal.clear();
        consumers = {c.heard.back()};
        EXPECT_TRUE(controller.onKeyDown(c.key));
        EXPECT_EQ(controllerKeysJournal, c.heard);
    }
    desktop->setMouseWindow(nullptr);
}

TEST_F(KeyRouting, losingTheActivationReleasesTheHeldKeyOnce) {
    std::unique_ptr<UApplication, void (*)(UApplication*)> application(new UApplication(1, u"Keys"),
                                                                       [](UApplication* a) { a->release(); });
    controller.setModifiers(UController::kShift | UController::kControl);
    controller.onKeyDown(kLetter);
    controllerKeysJournal.clear();
    controller.setApplicationActive(false);
    EXPECT_FALSE(controller.isApplicationActive());
    EXPECT_EQ(controller.getModifiers(), 0);
    EXPECT_EQ(controllerKeysJournal,
              (std::vector<std::string>{"registry up", "hook up", "focus up", "modal up", "popup up",
                                        "document up", "registry inactive"}));
    controllerKeysJournal.clear();
    controller.setApplicationActive(false);
    EXPECT_TRUE(controllerKeysJournal.empty()) << "no change, nothing routed";
    controller.setApplicationActive(true);
    EXPECT_EQ(controllerKeysJournal, std::vector<std::string>{"registry active"});
}

TEST_F(KeyRouting, withoutAnApplicationTheActivationIsIgnored) {
    ASSERT_EQ(UApplication::instance(), nullptr);
    controller.setApplicationActive(false);
    EXPECT_TRUE(controller.isApplicationActive());
    EXPECT_TRUE(controllerKeysJournal.empty());
}

namespace {

// An application whose key commands take every stroke they are offered, as a bound command would.
class KeyCommandApplication : public UApplication {
public:
    bool handleKey(const UKeyCode&) override {
        controllerKeysJournal.push_back("key command");
        return true;
    }
};

class ControllerKeysFocusableView : public UView {
public:
    ControllerKeysFocusableView(const char16* name, const FRect& frame) : UView(URect(frame), name) {
        setFocusable(true);
    }
};

// An open modal dialog with OK and Cancel and two focusable controls that take no keys (a check
// box, a button), the first holding the focus, in front of the application whose key commands
// record what reaches them. The modal section stands for the dialog's running loop, which the
// platform's modal window begins and ends.
class KeyCommandsUnderADialog : public ::testing::Test {
protected:
    void SetUp() override {
        controllerKeysJournal.clear();
        controller = application->getController();
        ASSERT_NE(controller, nullptr);
        desktop = UDesktop::instance();
        dialog = new UModalDialog(URect(FRect(100, 100, 400, 250)), 0, u"Settings");
        dialog->addStandardButtons();
        first = new ControllerKeysFocusableView(u"first", FRect(10, 10, 100, 30));
        second = new ControllerKeysFocusableView(u"second", FRect(10, 40, 100, 60));
        dialog->addSubView(first);
        dialog->addSubView(second);
        ASSERT_TRUE(dialog->open());
        desktop->setFocusView(first);
        desktop->beginModalSection();
    }
    void TearDown() override {
        if (desktop->isModal()) desktop->endModalSection();
        if (dialog->isWindowOpen()) dialog->close();
    }

    FakeEventHandler platform;
    FakePlatformWindowFactory factory;
    SharedPtr<KeyCommandApplication> application =
        SharedPtr<KeyCommandApplication>::adopt(new KeyCommandApplication);
    UController* controller = nullptr;
    UDesktop* desktop = nullptr;
    UModalDialog* dialog = nullptr;
    UView* first = nullptr;
    UView* second = nullptr;
};

} // namespace

// A control other than a text field takes no typing, so the keys it leaves went on to the key
// commands of the window behind the dialog: Ctrl+Return started a take while the settings waited.
TEST_F(KeyCommandsUnderADialog, noKeyCommandRunsWhileTheDialogIsUp) {
    constexpr uint8 kCtrl = UKeyCode::kControl, kShift = UKeyCode::kShift;
    const UKeyCode strokes[] = {
        {0, UKeyCode::kReturn, kCtrl}, // Lock Record
        {0, UKeyCode::kSpace, 0},      // Start/Stop
        {0, 34, 0},                    // keypad * (Record)
        {0, 41, 0},                    // F2 (Settings)
        {u's', 0, kCtrl},              // Save
        {u'3', 0, kShift},             // the table's form of Shift+3
        {u'n', 0, 0},
    };
    for (const UKeyCode& key : strokes) {
        SCOPED_TRACE(testing::Message() << "character " << int(key.character) << " key "
                                        << int(key.virtualKey) << " modifiers " << int(key.modifiers));
        controllerKeysJournal.clear();
        EXPECT_FALSE(controller->onKeyDown(key));
        EXPECT_FALSE(controller->handleKeyCommand(key)) << "the platform's second form of a key";
        EXPECT_TRUE(controllerKeysJournal.empty()) << "no key command was asked";
        EXPECT_FALSE(dialog->hasEnded());
    }
    desktop->endModalSection();
    EXPECT_TRUE(controller->handleKeyCommand(strokes[0])) << "without a dialog the key commands run again";
    EXPECT_EQ(controllerKeysJournal, std::vector<std::string>{"key command"});
}

TEST_F(KeyCommandsUnderADialog, theDialogsOwnKeysStillWork) {
    EXPECT_TRUE(controller->onKeyDown(UKeyCode(0, UKeyCode::kTab, 0)));
    EXPECT_EQ(desktop->getFocusView(), second) << "Tab moves the focus";
    EXPECT_TRUE(controller->onKeyDown(UKeyCode(0, UKeyCode::kTab, UKeyCode::kShift)));
    EXPECT_EQ(desktop->getFocusView(), first) << "Shift+Tab moves it back";
    struct Case {
        UKeyCode key;
        int32 result;
    };
    const Case cases[] = {
        {{0, UKeyCode::kReturn, 0}, UModalDialog::kOkTag},
        {{0, UKeyCode::kEnter, 0}, UModalDialog::kOkTag},
        {{0, UKeyCode::kEscape, 0}, UModalDialog::kCancelTag},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.key.virtualKey));
        auto* another = new UModalDialog(URect(FRect(100, 100, 300, 200)), 0, u"Question");
        another->addStandardButtons();
        ASSERT_TRUE(another->open());
        desktop->setFocusView(nullptr);
        EXPECT_TRUE(controller->onKeyDown(c.key));
        EXPECT_EQ(another->getDialogResult(), c.result);
        if (another->isWindowOpen()) another->close();
    }
    EXPECT_TRUE(controllerKeysJournal.empty()) << "no key command was asked";
}

// A floating window whose content keeps the key commands off (the settings) is the active
// window: the keys its controls leave run no key command, while those of another floating window
// (one whose content leaves them on) and of no active window do.
TEST_F(KeyCommandsUnderADialog, noKeyCommandRunsWhileAWindowThatKeepsThemOffIsActive) {
    desktop->endModalSection();
    struct Case {
        bool keyCommandsOff;
        bool commandRuns;
    };
    for (const Case c : {Case{true, false}, Case{false, true}}) {
        SCOPED_TRACE(c.keyCommandsOff ? "keeps them off" : "leaves them on");
        controllerKeysJournal.clear();
        auto* window = new KeyWindow("floating", 1);
        auto* content = new UBaseView(URect(FRect(0, 0, 200, 200)), 0, u"Settings");
        content->setKeyCommandsOff(c.keyCommandsOff);
        auto* control = new ControllerKeysFocusableView(u"control", FRect(10, 10, 100, 30));
        content->addSubView(control);
        window->addSubView(content);
        desktop->registerWindow(window);
        desktop->windowActivated(window, true);
        ASSERT_EQ(desktop->getActiveWindow(), window);
        desktop->setFocusView(control);

        EXPECT_EQ(controller->onKeyDown(UKeyCode(0, UKeyCode::kSpace, 0)), c.commandRuns);
        EXPECT_EQ(controller->handleKeyCommand(UKeyCode(0, UKeyCode::kReturn, UKeyCode::kControl)),
                  c.commandRuns);
        EXPECT_EQ(controllerKeysJournal.size(), c.commandRuns ? 2u : 0u);

        desktop->setFocusView(nullptr);
        desktop->windowActivated(window, false);
        desktop->unregisterWindow(window);
        window->release();
    }
    controllerKeysJournal.clear();
    EXPECT_TRUE(controller->handleKeyCommand(UKeyCode(0, UKeyCode::kSpace, 0))) << "no active window";
}

namespace {

std::string controllerKeysNativeOf(const FNPath& path) {
    String full;
    path.getFullPath(full);
    std::string text = String(full).text8();
    for (char& c : text)
        if (c == '\\') c = '/';
    while (text.size() > 1 && text.back() == '/') text.pop_back();
    return text;
}

bool isFolder(const std::string& native) {
    struct stat info {};
    return ::stat(native.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

class ControllerFolders : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(temp.ok()); }
    std::string root() { return temp.nativeOf(""); }

    TempFolder temp{"ucontrollerfolders"};
    FakeEventHandler platform;
};

} // namespace

TEST_F(ControllerFolders, theUserDataFolderIsMadeBelowTheConfigurationFolder) {
    struct Case {
        const char* applicationName;
        const char* configHome; // relative to the temporary folder; null: unset
        const char* home;
        const char* expected; // relative; null: the application folder
    };
    const Case cases[] = {
        {"Marrick Live", "config", "home", "config/Tolvane/Marrick Live_64"},
        {"Live: A/B", "config", "home", "config/Tolvane/Live_ A_B_64"},
        {"Marrick Live", nullptr, "home", "home/.config/Tolvane/Marrick Live_64"},
        {nullptr, "config", "home", nullptr}, // no application: no per-user folder
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected ? c.expected : "application folder");
        const std::string base = root();
        ScopedEnv config("XDG_CONFIG_HOME", c.configHome ? (base + c.configHome).c_str() : nullptr);
        ScopedEnv home("HOME", base + c.home);
        std::unique_ptr<UApplication, void (*)(UApplication*)> application(
            nullptr, [](UApplication* a) { a->release(); });
        if (c.applicationName) application.reset(new UApplication(1, String(c.applicationName).text16()));
        UController controller;
        if (c.expected) {
            EXPECT_EQ(controllerKeysNativeOf(controller.getUserDataFolder()), base + c.expected);
            EXPECT_TRUE(isFolder(base + c.expected));
        } else {
            EXPECT_EQ(controllerKeysNativeOf(controller.getUserDataFolder()),
                      controllerKeysNativeOf(controller.getApplicationPath()));
        }
    }
}

TEST_F(ControllerFolders, shellFoldersAnswerOnlyAppData) {
    const std::string base = root();
    ScopedEnv config("XDG_CONFIG_HOME", base + "settings");
    ScopedEnv home("HOME", base + "home");
    struct Case {
        const char16* name;
        const char* expected; // null: no folder
    };
    const Case cases[] = {
        {u"AppData", "settings"}, {u"Local AppData", nullptr}, {u"appdata", nullptr}, {nullptr, nullptr}};
    for (const Case& c : cases) {
        FNPath* folder = UController::getShellFolder(c.name);
        if (!c.expected) {
            EXPECT_EQ(folder, nullptr);
            continue;
        }
        ASSERT_NE(folder, nullptr);
        EXPECT_EQ(controllerKeysNativeOf(*folder), base + c.expected);
        folder->release();
    }
    config.set("relative/not/allowed");
    FNPath* fallback = UController::getShellFolder(u"AppData");
    ASSERT_NE(fallback, nullptr);
    EXPECT_EQ(controllerKeysNativeOf(*fallback), base + "home/.config")
        << "only an absolute XDG_CONFIG_HOME counts";
    fallback->release();
}

TEST_F(ControllerFolders, theCommonFilesFolderIsTheFirstDataFolderWithTheVendor) {
    struct Case {
        const char* dataDirs; // null: unset
        const char* expected;
    };
    const Case cases[] = {
        {"/opt/share:/usr/share", "/opt/share/Tolvane"},
        {"relative:/srv/data/", "/srv/data/Tolvane"},
        {nullptr, "/usr/local/share/Tolvane"},
        {"", "/usr/local/share/Tolvane"},
    };
    ScopedEnv config("XDG_CONFIG_HOME", root() + "config");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        ScopedEnv dirs("XDG_DATA_DIRS", c.dataDirs);
        UController controller;
        EXPECT_EQ(controllerKeysNativeOf(controller.getCommonFilesFolder()), c.expected);
    }
}

TEST_F(ControllerFolders, getFolderCopiesTheFourKindsAndNothingElse) {
    ScopedEnv config("XDG_CONFIG_HOME", root() + "config");
    UController controller;
    struct Case {
        int32 kind;
        const FNPath* expected;
    };
    const Case cases[] = {
        {0, nullptr},
        {UController::kApplicationFolder, &controller.getApplicationPath()},
        {UController::kSystemFolder, &controller.getSystemFolder()},
        {UController::kTempFolder, &controller.getTempFolder()},
        {UController::kUserDataFolder, &controller.getUserDataFolder()},
        {5, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        for (bool flag : {false, true}) {
            FNPath* copy = controller.getFolder(c.kind, flag);
            if (!c.expected) {
                EXPECT_EQ(copy, nullptr);
                continue;
            }
            ASSERT_NE(copy, nullptr);
            EXPECT_NE(copy, c.expected) << "a copy the caller owns";
            EXPECT_EQ(controllerKeysNativeOf(*copy), controllerKeysNativeOf(*c.expected));
            copy->release();
        }
    }
    EXPECT_FALSE(controller.getApplicationFileName().isEmpty());
}
