#include "sequencer/base/objects/onetimeprocedure.h"
#include "sequencer/base/objects/sharedptr.h"
#include "sequencer/foundation/containers/cmlinkedlist.h"
#include "sequencer/foundation/files/fnpath.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/ui/commands/ukeycode.h"
#include "sequencer/ui/graphics/colors/udialogscheme.h"
#include "sequencer/ui/graphics/colors/uscheme.h"
#include "sequencer/ui/graphics/colors/usystemscheme.h"
#include "sequencer/ui/graphics/fonts/ufont.h"
#include "sequencer/ui/ualertcontroller.h"
#include "sequencer/ui/umenubar.h"
#include "sequencer/ui/values/menus/umenu.h"
#include "sequencer/ui/window/controller/ucontroller.h"
#include "sequencer/ui/window/windows/uwindow.h"
#include "sequencer/win/uapplication.h"
#include "tests/support/ui/fakeeventhandler.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The controller's test clock: time moves only while someone sleeps on it. A press scheduled
// for a tick comes true at the sleep that reaches it.
uint32 now = 0;
FakeEventHandler* pressTarget = nullptr;
int64 pressAt = -1;
int32 pressButtons = 0;
int32 pressModifiers = 0;
uint32 tick() {
    return now;
}
void sleepOn(int32 milliseconds) {
    now += static_cast<uint32>(milliseconds);
    if (pressTarget && pressAt >= 0 && now >= pressAt) {
        pressTarget->buttons = pressButtons;
        pressTarget->heldModifiers = pressModifiers;
    }
}
const UController::Clock appRunTestClock = {&tick, &sleepOn};

// The redraws asked of splash windows since the count was last cleared.
int32 splashRedraws = 0;

class SplashWindow : public UWindow {
public:
    int32 getWindowType() const override { return 1; }
    CmObject* clone() const override { return nullptr; }
    void redraw() override {
        ++splashRedraws;
        UWindow::redraw();
    }
};

// Shows a splash window and notes how long the wait after the menu bar kept it.
class SplashApplication : public UApplication {
public:
    uint32 waited = 0;

protected:
    void initialize() override {
        UApplication::initialize();
        // Closing a window hands its reference back: the splash window is the window system's.
        setSplashWindow(new SplashWindow);
    }
    void installMenusAndWaitForSplash() override {
        const uint32 before = UController::getTickCount();
        UApplication::installMenusAndWaitForSplash();
        waited = UController::getTickCount() - before;
    }
    void runMainLoop() override {}
};

class ApplicationRun : public ::testing::Test {
protected:
    void SetUp() override {
        discardProcedures();
        now = 1000;
        previousClock = UController::setClock(&appRunTestClock);
    }
    void TearDown() override {
        UController::setClock(previousClock);
        discardProcedures();
    }

    FakeEventHandler platform;
    const UController::Clock* previousClock = nullptr;
};

TEST_F(ApplicationRun, splashWaitEndsAfterItsTimeOrAtOnceWhileSomethingIsHeld) {
    struct Case {
        const char* name;
        int32 buttons;
        int32 modifiers;
        int32 pressAfterMs; // -1: never
        uint32 waited;
    };
    const Case cases[] = {
        // Longer than 8000 ms since the splash time began, in steps of 20 ms.
        {"nothing held", 0, 0, -1, 8020},
        {"primary button", IPlatformEventHandler::kPrimaryButton, 0, 0, 0},
        {"secondary button", IPlatformEventHandler::kSecondaryButton, 0, 0, 0},
        {"Shift", 0, IPlatformEventHandler::kShiftKey, 0, 0},
        {"Ctrl", 0, IPlatformEventHandler::kControlKey, 0, 0},
        // Held later: read each pass, not only at the start.
        {"Alt after a second", 0, IPlatformEventHandler::kAltKey, 1000, 1000},
    };
    for (const Case& c : cases) {
        platform.buttons = 0;
        platform.heldModifiers = 0;
        SharedPtr<SplashApplication> app = SharedPtr<SplashApplication>::adopt(new SplashApplication);
        // Held from the start, or from a later tick; the controller's stored modifiers never
        // change meanwhile, as nothing pumps.
        pressTarget = &platform;
        pressButtons = c.buttons;
        pressModifiers = c.modifiers;
        pressAt = c.pressAfterMs < 0 ? -1 : int64(now) + c.pressAfterMs;
        if (c.pressAfterMs == 0) sleepOn(0);
        app->run();
        pressTarget = nullptr;
        EXPECT_EQ(app->waited, c.waited) << c.name;
        EXPECT_EQ(app->getSplashWindow(), nullptr) << c.name;
    }
}

// Nothing pumps while the start waits for the splash: the splash paints itself on each pass,
// so that a window the window system uncovered meanwhile (or showed late) is not left blank.
TEST_F(ApplicationRun, theSplashPaintsItselfWhileTheStartWaitsForIt) {
    platform.buttons = 0;
    platform.heldModifiers = 0;
    splashRedraws = 0;
    SharedPtr<SplashApplication> app = SharedPtr<SplashApplication>::adopt(new SplashApplication);
    app->run();
    ASSERT_EQ(app->waited, 8020u);
    EXPECT_GE(splashRedraws, 8000 / 20) << "a paint on every pass of the wait";
}

TEST_F(ApplicationRun, aControllerThatQuitsAtOnceSkipsTheWholeStartUp) {
    struct Refusing : FakeEventHandler {
        bool initialize(int32) override { return false; }
    } refusing;
    SharedPtr<SplashApplication> app = SharedPtr<SplashApplication>::adopt(new SplashApplication);
    EXPECT_TRUE(app->isQuitRequested());
    app->run();
    EXPECT_EQ(app->getSplashWindow(), nullptr);
    EXPECT_EQ(app->waited, 0u);
}

// Runs the start-up without a main loop; optionally asks to quit from onInitialize.
class StartingApplication : public UApplication {
public:
    bool quitOnInitialize = false;
    int32 procedureRuns = 0;

protected:
    void onInitialize() override {
        if (quitOnInitialize) requestQuit();
    }
    void showSplash() override { setSplashWindow(new SplashWindow); }
    void runMainLoop() override {}
};

int32 startingProcedureRuns = 0;
bool countStartingProcedure() {
    ++startingProcedureRuns;
    return true;
}

TEST_F(ApplicationRun, startUpInstallsTheMenuBarAndSetsUpTheSchemes) {
    SharedPtr<StartingApplication> app = SharedPtr<StartingApplication>::adopt(new StartingApplication);
    app->run();
    UController* controller = UController::instance();
    ASSERT_NE(controller, nullptr);
    // The default menus reach the controller: its keys and commands find them.
    UMenuBar* bar = controller->getMenuBar();
    ASSERT_NE(bar, nullptr);
    ASSERT_EQ(bar->countMenus(), 2);
    EXPECT_EQ(bar->getMenu(0), app->getFileMenu());
    EXPECT_EQ(bar->getMenu(1), app->getEditMenu());
    // The about entry is found in the bar's Help menu.
    EXPECT_EQ(app->findMenuItem(16), nullptr);
    UMenu* help = new UMenu(String(u"Help"));
    UMenuItem* about = help->addItem(String(u"About"), 16, app.get());
    bar->setHelpMenu(help);
    EXPECT_EQ(app->findMenuItem(16), about);
    // The dialog scheme delegates to the default scheme; the system scheme is its own; all have
    // their fonts and colours (the small data font is smaller than a bare font).
    UScheme* defaultScheme = UScheme::getDefaultScheme();
    ASSERT_NE(defaultScheme, nullptr);
    auto* dialogScheme = dynamic_cast<UDialogScheme*>(UScheme::getDialogScheme());
    ASSERT_NE(dialogScheme, nullptr);
    EXPECT_EQ(dialogScheme->getDelegate(), defaultScheme);
    UScheme* systemScheme = UScheme::getSystemScheme();
    ASSERT_NE(systemScheme, nullptr);
    EXPECT_NE(systemScheme, defaultScheme);
    EXPECT_NE(dynamic_cast<USystemScheme*>(systemScheme), nullptr);
    EXPECT_EQ(defaultScheme->getFont(6).getSize(), 10);
    EXPECT_EQ(systemScheme->getFont(6).getSize(), systemScheme->getFont(0).getSize());
    UScheme reference;
    reference.initFonts();
    reference.initColors();
    for (int32 i = 0; i < UScheme::kColorCount; ++i)
        EXPECT_TRUE(defaultScheme->getColor(i) == reference.getColor(i)) << i;
}

TEST_F(ApplicationRun, aQuitAskedWhileInitializingShowsNoSplashAndRunsNoProcedure) {
    startingProcedureRuns = 0;
    OneTimeProcedure procedure(true, &countStartingProcedure, "Counted", 0);
    SharedPtr<StartingApplication> app = SharedPtr<StartingApplication>::adopt(new StartingApplication);
    app->quitOnInitialize = true;
    app->run();
    EXPECT_EQ(startingProcedureRuns, 0);
    EXPECT_EQ(app->getSplashWindow(), nullptr);
}

TEST_F(ApplicationRun, defaultMenusCarryTheirTagsKeysAndFlags) {
    SharedPtr<UApplication> app = SharedPtr<UApplication>::adopt(new UApplication);
    UMenuBar* bar = app->createMenuBar();
    ASSERT_NE(bar, nullptr);
    ASSERT_EQ(bar->countMenus(), 2);
    EXPECT_EQ(bar->getMenu(0), app->getFileMenu());
    EXPECT_EQ(bar->getMenu(1), app->getEditMenu());
    struct Case {
        int32 tag;
        const char16* text;
        const char8* identifier;
        UKeyCode key;
    };
    const UKeyCode none;
    const Case cases[] = {
        {1, u"New", "kNewMenuItem", {u'N', 0, UKeyCode::kControl}},
        {2, u"Open...", "kOpenMenuItem", {u'O', 0, UKeyCode::kControl}},
        {3, u"Close", "kCloseMenuItem", {u'W', 0, UKeyCode::kControl}},
        {4, u"Save", "kSaveMenuItem", {u'S', 0, UKeyCode::kControl}},
        {5, u"Save As...", "kSaveAsMenuItem", none},
        {6, u"Revert", "kRevertMenuItem", none},
        {7, u"Quit", "quit item", {u'Q', 0, UKeyCode::kControl}},
        {8, u"Undo", "kUndoMenuItem", {u'Z', 0, UKeyCode::kControl}},
        {9, u"Redo", "kRedoMenuItem", {u'Y', 0, UKeyCode::kControl}},
        {10, u"Cut", "kCutMenuItem", {u'X', 0, UKeyCode::kControl}},
        {11, u"Copy", "kCopyMenuItem", {u'C', 0, UKeyCode::kControl}},
        {12, u"Paste", "kPasteMenuItem", {u'V', 0, UKeyCode::kControl}},
        {13, u"Delete", "kDeleteMenuItem", {0, 22, 0}},
        {14, u"Select All", "kSelectAllMenuItem", {u'A', 0, UKeyCode::kControl}},
        {15, u"Select None", "kSelectNoneMenuItem", none},
    };
    for (const Case& c : cases) {
        UMenuItem* item = app->findMenuItem(c.tag);
        ASSERT_NE(item, nullptr) << c.tag;
        EXPECT_EQ(std::u16string(item->getTitle().text16()), c.text) << c.tag;
        EXPECT_STREQ(item->getName().text8(), c.identifier) << c.tag;
        UKeyCode key;
        EXPECT_EQ(item->getKey(key), !c.key.isEmpty()) << c.tag;
        if (!c.key.isEmpty()) {
            EXPECT_TRUE(key.isEqual(c.key)) << c.tag;
        }
        // Undo and Redo start disabled.
        EXPECT_EQ(item->isEnabled(), c.tag != 8 && c.tag != 9) << c.tag;
    }
    // Two separators in each menu.
    EXPECT_EQ(app->getFileMenu()->countItems(), 9);
    EXPECT_EQ(app->getEditMenu()->countItems(), 10);
    EXPECT_EQ(app->getEditMenu()->getFlags() & 0x80, 0x80);
    // Undo is no static entry: the menu asks its command whether it can be chosen, as nothing
    // else would ever enable it.
    EXPECT_FALSE(app->findMenuItem(8)->hasFlag(UMenuItem::kItemStatic));
    EXPECT_EQ(app->findMenuItem(0), nullptr);
    EXPECT_EQ(app->findMenuItem(17), nullptr);
    bar->release();
}

TEST_F(ApplicationRun, menuMessagesQuitOrShowTheAboutBox) {
    SharedPtr<UApplication> app = SharedPtr<UApplication>::adopt(new UApplication(1, u"Marrick Live"));
    struct Case {
        const char8* id;
        int64 tag;
        int32 handled;
        int32 alerts;
    };
    const Case cases[] = {
        {UMenuItem::kSelectMessage, 16, 1, 1},    {UMenuItem::kCanSelectMessage, 7, 1, 0},
        {UMenuItem::kCanSelectMessage, 16, 1, 0}, {UMenuItem::kSelectMessage, 3, 0, 0},
        {UMenuItem::kCanSelectMessage, 3, 0, 0},  {"Other", 7, 0, 0},
    };
    for (const Case& c : cases) {
        const int32 before = UAlertController::countAlerts();
        FMessage message(c.id);
        message.setInt(UMenuItem::kTagAttribute, c.tag);
        EXPECT_EQ(app->handleMessage(&message), c.handled) << c.id << " " << c.tag;
        EXPECT_EQ(UAlertController::countAlerts() - before, c.alerts) << c.id << " " << c.tag;
        if (c.alerts) {
            EXPECT_EQ(std::u16string(UAlertController::getLastText().text16()), u"Marrick Live");
        }
    }
    FMessage quit(UMenuItem::kSelectMessage);
    quit.setInt(UMenuItem::kTagAttribute, 7);
    EXPECT_EQ(app->handleMessage(&quit), 1);
    EXPECT_TRUE(UController::instance()->isQuitting());
}

// Records the paths it is asked to open; opens those whose name starts with "ok".
class OpeningApplication : public UApplication {
public:
    bool openDocument(const FNPath& path, int32 flags) override {
        opened.push_back(std::u16string(path.getName().text16()));
        EXPECT_EQ(flags, 0);
        return path.getName().startsWith(String(u"ok"));
    }
    std::vector<std::u16string> opened;
};

TEST_F(ApplicationRun, openDocumentsAsksForEachAndAnswersWhetherOneOpened) {
    SharedPtr<OpeningApplication> app = SharedPtr<OpeningApplication>::adopt(new OpeningApplication);
    struct Case {
        std::vector<const char16*> names;
        bool opened;
    };
    const Case cases[] = {{{u"ok1.mlp", u"bad.mlp"}, true}, {{u"bad.mlp", u"worse.mlp"}, false}, {{}, false}};
    for (const Case& c : cases) {
        app->opened.clear();
        CmLinkedList list;
        list.setOwnership(CmContainer::kOwning);
        for (const char16* name : c.names)
            list.add(new FNPath((std::u16string(u"/tmp/") + name).c_str(), FPath::kFile));
        EXPECT_EQ(app->openDocuments(list), c.opened);
        EXPECT_EQ(app->opened.size(), c.names.size());
    }
}

TEST_F(ApplicationRun, uniqueIdsGrowWithEveryCall) {
    uint32 previous = UApplication::newUniqueId();
    for (int i = 0; i < 100; ++i) {
        const uint32 id = UApplication::newUniqueId();
        EXPECT_GT(id, previous);
        previous = id;
    }
}

TEST_F(ApplicationRun, identityTextsAndTheSettingsFolderName) {
    SharedPtr<UApplication> app = SharedPtr<UApplication>::adopt(new UApplication(1, nullptr));
    // Without a name the application is called by the translated "Application".
    EXPECT_EQ(std::u16string(app->getName().text16()), u"Application");
    EXPECT_EQ(std::u16string(app->getTitle().text16()), u"Application");
    EXPECT_EQ(UApplication::instance(), app.get());
    EXPECT_EQ(std::u16string(UApplication::getSettingsFolderName().text16()), u"Application");
    UApplication::setSettingsFolderName(u"Marrick");
    EXPECT_EQ(std::u16string(UApplication::getSettingsFolderName().text16()), u"Marrick");
    UApplication::setSettingsFolderName(nullptr);
    app->setVersion(u"1.2", u"345");
    EXPECT_EQ(std::u16string(app->getVersion().text16()), u"1.2");
    EXPECT_EQ(std::u16string(app->getBuild().text16()), u"345");
    app->setAppValue(42);
    EXPECT_EQ(app->getAppValue(), 42);
}

} // namespace
