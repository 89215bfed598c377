// Opening content views in windows of their kind: the open states, moving between windows,
// leaving a window, full screen on fake monitors, the saved "State", what the new window takes
// from the view, the messages to the view's controller and the window context-menu entries.
#include "sequencer/base/objects/metaclass.h"
#include "sequencer/foundation/settings/fdefaults.h"
#include "sequencer/ui/commands/ukeycode.h"
#include "sequencer/ui/graphics/drawing/ubrush.h"
#include "sequencer/ui/values/menus/umenu.h"
#include "sequencer/ui/views/ubaseview.h"
#include "sequencer/ui/window/windows/udocumentwindow.h"
#include "sequencer/ui/window/windows/ufullscreenwindow.h"
#include "sequencer/ui/window/windows/uwindow.h"
#include "tests/support/ui/uwindowfixture.h"

#include <atomic>
#include <string>

namespace {

// Each view gets a settings group of its own, so that saved states of other tests never count.
std::string uniqueSettingsName() {
    // The counter lives as long as the process, so names run on across tests: "OpenViewTest0",
    // "OpenViewTest1" and so forth.
    static std::atomic<int> counter{0};
    return "OpenViewTest" + std::to_string(counter++);
}

// The view that the tests open. It is a true subclass of UBaseView with a class record of its own,
// which matters for settings names: they are derived differently for an exact base view. The
// default frame is 300 x 200 and starts at (40, 30), so a later move to the client origin shows.
class ContentView : public UBaseView {
public:
    // Declares newInstance(), getMetaClass() and metaClass, which are defined by hand below.
    CMOBJECT_CLASS(ContentView, UBaseView)
    ContentView(const FRect& frame = FRect(40, 30, 340, 230), uint32 style = UWindow::kSizable)
        : UBaseView(URect(frame), style, u"Content") {
        setSettingsName(String(uniqueSettingsName().c_str()).text16());
    }
};

FUnknown* ContentView::newInstance() {
    // Going by way of FObject fixes which base the FUnknown pointer is taken from; the controller
    // comparison further down takes the same route.
    return static_cast<FObject*>(new ContentView);
}
// The name given here is what deriveSettingsName() yields for this class, and the parent entry
// places it under UBaseView.
MetaClass ContentView::metaClass("ContentView", &ContentView::newInstance, nullptr, &UBaseView::metaClass, 0);
const MetaClass* ContentView::getMetaClass() const {
    return &ContentView::metaClass;
}

// Reads "State" from the view's settings group, found by name and version. The lookup passes false
// where writeState() passes true, and a missing group gives -1, which keeps "nothing saved" apart
// from a stored 0.
int32 savedState(UBaseView* view) {
    FDefaults* group = FDefaultPool::instance()->getDefaults(view->getSettingsName().text8(),
                                                             view->getSettingsVersion(), false);
    int32 state = -1;
    if (group) group->getInt("State", state);
    return state;
}

// Has to use the same name and version as savedState(), since the two together choose the group
// that opening by saved state reads.
void writeState(UBaseView* view, int32 state) {
    FDefaultPool::instance()
        ->getDefaults(view->getSettingsName().text8(), view->getSettingsVersion(), true)
        ->setInt("State", state);
}

// Keeps one view alive across the windows it passes through. The view holds two references: the
// one from new, which a window takes over while it holds the view, and the one from addRef(),
// which belongs to the test. TearDown() therefore releases twice, whether or not a window was ever
// opened.
class OpenView : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        view = new ContentView;
        view->addRef();
    }
    void TearDown() override {
        // Taking the view out hands the window's reference back before the window goes.
        if (UWindow* window = view->getWindow()) {
            window->removeSubView(view);
            window->close();
        }
        view->release();
        view->release();
        // Closed windows stay around until an idle step, so one is run before the base fixture is
        // taken down.
        controller.idle();
        WindowTest::TearDown();
    }
    ContentView* view = nullptr;
};

} // namespace

TEST_F(OpenView, eachStateOpensItsKindOfWindowAroundTheView) {
    struct Case {
        int32 state;
        int32 type;
        const char8* className;
    };
    const Case cases[] = {
        {UBaseView::kDocumentWindow, UWindow::kDocument, "UDocWindow"},
        {UBaseView::kFloatingWindow, UWindow::kFloating, "UPanel"},
        {UBaseView::kModalWindow, UWindow::kModal, "UModalDialog"},
        {UBaseView::kPopupWindow, UWindow::kPopup, "UPopupWindow"},
    };
    // One view goes through all four kinds. Each round ends outside a window, because a view
    // already in one may not move to a modal or pop-up window.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.className);
        UWindow* window = UWindow::openView(view, c.state, false, true, nullptr);
        ASSERT_NE(window, nullptr);
        EXPECT_TRUE(window->isA(c.className));
        EXPECT_EQ(window->getWindowType(), c.type);
        EXPECT_EQ(view->getParent(), window);
        EXPECT_EQ(view->getSoleWindow(), window);
        EXPECT_EQ(view->getOpenState(), c.state);
        EXPECT_TRUE(window->isWindowOpen());
        EXPECT_EQ(view->getAttach(), uint32(UView::kAttachAll));
        // The view's own offset of (40, 30) is gone: it now starts at the client origin and fills
        // the client area.
        EXPECT_EQ(view->getFrameRect().rect,
                  FRect(0, 0, window->getClientWidth(), window->getClientHeight()));
        // Leaving answers the window that was left, not a new one. It is closed but not yet
        // destroyed, so the checks on it have to come before the idle step.
        UWindow* left = UWindow::openView(view, UBaseView::kNoWindow, false, true, nullptr);
        EXPECT_EQ(left, window);
        EXPECT_FALSE(left->isWindowOpen()) << "the closed window stays readable until the next idle step";
        EXPECT_EQ(view->getParent(), nullptr);
        EXPECT_EQ(view->getOpenState(), UBaseView::kNoWindow);
        controller.idle();
    }
}

TEST_F(OpenView, theNewWindowTakesWhatTheViewCarries) {
    auto* viewController = new RecordingController("content");
    view->setController(viewController);
    view->setSizeLimits(URect(FRect(100, 50, 900, 700)));
    view->setHelpKey(u"mixer.help");
    view->setBackground(UBrush(3));
    UWindow* window = UWindow::openView(view, UBaseView::kDocumentWindow, false, true, nullptr);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->getName(), String(u"Content"));
    // Both sides have to be the same base pointer for the comparison to hold, hence the cast
    // through FObject.
    EXPECT_EQ(window->getController(), static_cast<FUnknown*>(static_cast<FObject*>(viewController)));
    URect limits;
    window->getSizeLimits(limits);
    EXPECT_EQ(limits.rect, FRect(100, 50, 900, 700));
    // The flag follows from the brush set on the view above.
    EXPECT_NE(window->getStateFlags() & UWindow::kOwnBackground, 0u);
    EXPECT_EQ(window->getPersistenceVersion(), view->getSettingsVersion());
    EXPECT_EQ(std::count(windowJournal.begin(), windowJournal.end(), "content MsgWindowized"), 1);
    viewController->release();
}

// Opens by saved state, where the settings choose the window kind and the result may be written
// back. A usable stored state is followed. With none stored, with 0, or with full screen lacking
// permission, a document window opens and 1 is stored.
TEST_F(OpenView, aStoredStateDecidesTheKindAndANewOneIsWritten) {
    struct Case {
        const char* name;
        int32 stored; // -1: none
        uint32 flags;
        int32 opened;
        // What the settings hold afterwards. In the permitted full-screen row this is the 6 that
        // was there before.
        int32 written;
    };
    const Case cases[] = {
        {"no saved state opens a document window and saves it", -1, 0, UBaseView::kDocumentWindow, 1},
        {"a saved floating state opens a panel", 2, 0, UBaseView::kFloatingWindow, 2},
        {"full screen without permission opens a document window", 6, 0, UBaseView::kDocumentWindow, 1},
        {"full screen with permission is kept and not written", 6, UBaseView::kFullScreenAllowed,
         UBaseView::kFullScreenWindow, 6},
        {"a stored state naming no window opens a document window", 0, 0, UBaseView::kDocumentWindow, 1},
    };
    // The full-screen row needs a monitor to cover.
    platform.setMonitors({FRect(0, 0, 1000, 800)});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new view for each row brings a settings group of its own, so no row reads what an
        // earlier one wrote. It gets no extra reference: the single one passes to the window,
        // which is why there is no release here.
        auto* fresh = new ContentView;
        fresh->setViewFlags(c.flags, true);
        if (c.stored >= 0) writeState(fresh, c.stored);
        UWindow* window = UWindow::openView(fresh, UBaseView::kSavedState, false, true, nullptr);
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(fresh->getOpenState(), c.opened);
        // Opening by saved state also marks the view as one that remembers its state.
        EXPECT_NE(fresh->getViewFlags() & UBaseView::kRemembersState, 0u);
        EXPECT_EQ(savedState(fresh), c.written);
        window->close();
        controller.idle();
    }
}

TEST_F(OpenView, aViewInAWindowMovesOnlyToDocumentFloatingOrFullScreen) {
    platform.setMonitors({FRect(0, 0, 1000, 800)});
    UWindow* panel = UWindow::openView(view, UBaseView::kFloatingWindow, false, true, nullptr);
    ASSERT_NE(panel, nullptr);
    // Pop-up and modal are refused only because the view already sits in a window; the first test
    // opens both from outside one. The casts give the list a single element type, without which
    // the mix of enumerators and 9 would not compile.
    for (int32 refused : {int32(UBaseView::kPopupWindow), int32(UBaseView::kModalWindow), 9}) {
        EXPECT_EQ(UWindow::openView(view, refused, false, true, nullptr), nullptr) << refused;
        EXPECT_EQ(view->getParent(), panel) << "nothing changes";
        EXPECT_EQ(view->getOpenState(), UBaseView::kFloatingWindow);
    }
    panel->setPosition(UPoint(120, 90));
    UPoint placed;
    panel->getPosition(placed);
    // The later position checks mean something only if the panel really took the position, so the
    // test stops here if it did not.
    ASSERT_EQ(placed.x, 120);
    UWindow* document = UWindow::openView(view, UBaseView::kDocumentWindow, false, true, nullptr);
    ASSERT_NE(document, nullptr);
    EXPECT_NE(document, panel);
    EXPECT_TRUE(document->isA("UDocWindow"));
    EXPECT_EQ(view->getParent(), document);
    EXPECT_FALSE(panel->isWindowOpen()) << "the old window closes";
    // The move goes through the view: the old window's position is stored there and the new window
    // opens at it.
    EXPECT_EQ(view->getSavedPosition().x, 120);
    EXPECT_EQ(view->getSavedPosition().y, 90);
    UPoint at;
    document->getPosition(at);
    EXPECT_EQ(at.x, 120) << "the new window opens where the old one was";
    EXPECT_EQ(at.y, 90);
    EXPECT_NE(document->getStateFlags() & UWindow::kStateRestored, 0u)
        << "a moved view keeps its geometry over the saved one";
}

TEST_F(OpenView, leavingWithoutAWindowAnswersNull) {
    // Here the view is in no window, so there is nothing to leave; from inside a window the same
    // call answers the window left.
    EXPECT_EQ(UWindow::openView(view, UBaseView::kNoWindow, false, true, nullptr), nullptr);
    EXPECT_EQ(UWindow::openView(nullptr, UBaseView::kDocumentWindow, false, true, nullptr), nullptr);
}

TEST_F(OpenView, theControllerHearsOfTheTypeChangeAndTheNewWindow) {
    auto* viewController = new RecordingController("content");
    int64 newType = -1;
    // A lambda without captures can still use a static, so the local newType is reached through
    // this pointer. It is assigned in a separate statement because a static's initialiser runs
    // only once, which would leave a repeated run of the test writing to a dead local.
    static int64* seen;
    seen = &newType;
    viewController->onMessage = [](FMessage* message) {
        // Later messages overwrite earlier ones, so what remains is the type named by the last
        // change, here document to floating.
        if (message->isMessage(WindowMessage::kTypeChange)) *seen = message->getInt("NewType");
    };
    view->setController(viewController);
    ASSERT_NE(UWindow::openView(view, UBaseView::kDocumentWindow, false, true, nullptr), nullptr);
    ASSERT_NE(UWindow::openView(view, UBaseView::kFloatingWindow, false, true, nullptr), nullptr);
    EXPECT_EQ(newType, UWindow::kFloating);
    // One message for each of the two openings.
    EXPECT_EQ(std::count(windowJournal.begin(), windowJournal.end(), "content MsgWindowized"), 2);
    // The view lets go of the controller before the test gives up its own reference.
    view->setController(nullptr);
    viewController->release();
}

TEST_F(OpenView, leavingFullScreenRestoresTheSizeFromBefore) {
    platform.setMonitors({FRect(0, 0, 1000, 800), FRect(1000, 0, 2600, 900)});
    view->setViewFlags(UBaseView::kFullScreenAllowed, true);
    UWindow* document = UWindow::openView(view, UBaseView::kDocumentWindow, false, true, nullptr);
    ASSERT_NE(document, nullptr);
    UPoint before;
    document->getSize(before);
    // Puts the window on the second monitor, which starts at x = 1000. With a view about 300 wide
    // the centre lies near x = 1350, so full screen has to choose index 1.
    document->setPosition(UPoint(1200, 100));
    UWindow* full = UWindow::openView(view, UBaseView::kFullScreenWindow, false, true, nullptr);
    ASSERT_NE(full, nullptr);
    UFullScreenWindow* fullScreen = UFullScreenWindow::cast(full);
    ASSERT_NE(fullScreen, nullptr);
    EXPECT_EQ(fullScreen->getMonitor(), 1) << "the monitor under the centre of the view's frame";
    EXPECT_EQ(full->getFrameRect().rect, FRect(1000, 0, 2600, 900));
    // The -1 also shows that the document opening stored nothing: it named its state outright
    // instead of asking for the saved one.
    EXPECT_EQ(savedState(view), -1) << "full screen is never saved by opening";

    UWindow* back = UWindow::openView(view, UBaseView::kDocumentWindow, false, true, nullptr);
    ASSERT_NE(back, nullptr);
    UPoint after;
    back->getSize(after);
    EXPECT_EQ(after.x, before.x);
    EXPECT_EQ(after.y, before.y);
    UPoint at;
    back->getPosition(at);
    // The position from before full screen, not the monitor's corner at (1000, 0).
    EXPECT_EQ(at.x, 1200);
    EXPECT_EQ(at.y, 100);
}

TEST_F(OpenView, settingsNamesComeFromTheClassOrTheController) {
    // Made directly as a UBaseView: a subclass would not take the controller's name.
    auto* plain = new UBaseView(URect(FRect(0, 0, 100, 100)), 0, u"plain");
    auto* viewController = new RecordingController("c");
    plain->setController(viewController);
    EXPECT_EQ(plain->getSettingsName(), String(viewController->getClassName()))
        << "an exact base view takes its controller's";
    // Cleared first, so that the null found below comes from the refusal and not from a leftover
    // controller.
    plain->setController(nullptr);
    plain->setController(plain);
    EXPECT_EQ(plain->getController(), nullptr) << "a view is never its own controller";
    plain->release();

    auto* derived = new ContentView;
    derived->setSettingsName(u"");
    derived->setController(viewController);
    EXPECT_EQ(derived->getSettingsName(), String("")) << "a subclass does not take its controller's";
    // Derives the name from the class even though a controller is set.
    derived->deriveSettingsName();
    EXPECT_EQ(derived->getSettingsName(), String("ContentView"));
    derived->release();
    viewController->release();
}

// The answer tells whether the state was written. On a fresh group 2 is stored, an unforced 1 is
// refused and leaves the 2, and a forced 1 replaces it.
TEST_F(OpenView, savingTheStateKeepsAnExistingOneUnlessForced) {
    EXPECT_TRUE(view->saveState(2, false));
    EXPECT_FALSE(view->saveState(1, false));
    EXPECT_EQ(savedState(view), 2);
    EXPECT_TRUE(view->saveState(1, true));
    EXPECT_EQ(savedState(view), 1);
}

TEST_F(OpenView, theWindowContextMenuOffersAlwaysOnTopAndFullScreenMonitors) {
    platform.setMonitors({FRect(0, 0, 1000, 800), FRect(1000, 0, 2000, 800)});
    view->setViewFlags(UBaseView::kRemembersState | UBaseView::kFullScreenAllowed, true);
    ASSERT_NE(UWindow::openView(view, UBaseView::kFloatingWindow, false, true, nullptr), nullptr);

    auto* menu = new UMenu(u"context");
    FMessage* message = new FMessage("ContextMenu");
    message->setObject("Menu", menu, 2);
    EXPECT_EQ(view->handleMessage(message), 2);
    message->release();
    // One entry for staying on top and one for each of the two monitors.
    ASSERT_EQ(menu->countItems(), 3);
    EXPECT_EQ(menu->getItem(0)->getTitle(), String(u"Always on Top"));
    EXPECT_NE(menu->getItem(0)->getFlags() & UMenuItem::kItemChecked, 0) << "ticked while floating";
    EXPECT_EQ(menu->getItem(1)->getTitle(), String(u"Full Screen - Monitor 1"));
    EXPECT_EQ(menu->getItem(2)->getTitle(), String(u"Full Screen - Monitor 2"));
    // Titles count monitors from 1 but tags count from 0, so "Monitor 2" carries kTagFullScreen +
    // 1.
    EXPECT_EQ(menu->getItem(2)->getTag(), UBaseView::kTagFullScreen + 1);
    menu->release();

    struct Case {
        int32 tag;
        int32 answer;
        int32 openState;
    };
    // The rows form a chain, each starting from the state the one before left, so their order
    // matters. From floating, the on-top entry switches to document and back to floating; the
    // monitor entry goes to full screen, and chosen again it returns to a document window. An
    // unknown tag is answered with 0 and changes nothing.
    const Case cases[] = {
        {UBaseView::kTagAlwaysOnTop, 1, UBaseView::kDocumentWindow},
        {UBaseView::kTagAlwaysOnTop, 1, UBaseView::kFloatingWindow},
        {UBaseView::kTagFullScreen + 1, 1, UBaseView::kFullScreenWindow},
        {UBaseView::kTagFullScreen + 1, 1, UBaseView::kDocumentWindow},
        {4711, 0, UBaseView::kDocumentWindow},
    };
    for (const Case& c : cases) {
        FMessage* select = new FMessage(UMenuItem::kSelectMessage);
        select->setInt(UMenuItem::kTagAttribute, c.tag);
        EXPECT_EQ(view->handleMessage(select), c.answer) << c.tag;
        select->release();
        EXPECT_EQ(view->getOpenState(), c.openState) << c.tag;
        // Lets the window left in this step go before the next entry is chosen.
        controller.idle();
    }

    // Marked full screen while its window is of another kind: nothing is opened or moved, but the
    // chosen monitor is what the next full-screen opening uses.
    UWindow* before = view->getWindow();
    ASSERT_NE(before, nullptr);
    // Changes only the mark on the view; the window around it is still the document window.
    view->setOpenState(UBaseView::kFullScreenWindow);
    // Starts at 0 so that the choice of the second monitor shows as a change to 1.
    view->setMonitorAttribute(0);
    FMessage* select = new FMessage(UMenuItem::kSelectMessage);
    select->setInt(UMenuItem::kTagAttribute, UBaseView::kTagFullScreen + 1);
    EXPECT_EQ(view->handleMessage(select), 1);
    select->release();
    EXPECT_EQ(view->getWindow(), before);
    EXPECT_EQ(view->getOpenState(), UBaseView::kFullScreenWindow);
    EXPECT_EQ(view->getMonitorAttribute(), 1);
}

TEST_F(OpenView, framesWithoutASoleWindowKeepToTheSizeLimits) {
    struct Case {
        FRect proposed;
        FRect limits;
        FRect expected;
        bool unchanged;
    };
    // The limits rectangle holds least width, least height, greatest width and greatest height. In
    // row one a 10 x 10 frame grows to 50 x 40 and ends at (60, 50); in row two 390 x 390 shrinks
    // to 200 x 100 and ends at (210, 110). The top left corner stays at (10, 10).
    const Case cases[] = {
        {{10, 10, 20, 20}, {50, 40, 200, 100}, {10, 10, 60, 50}, false},
        {{10, 10, 400, 400}, {50, 40, 200, 100}, {10, 10, 210, 110}, false},
        {{10, 10, 110, 60}, {50, 40, 200, 100}, {10, 10, 110, 60}, true},
        {{10, 10, 20, 20}, {-1, -1, 10000, 10000}, {10, 10, 20, 20}, true},
    };
    for (const Case& c : cases) {
        auto* loose = new ContentView;
        loose->setSizeLimits(URect(c.limits));
        URect proposed(c.proposed);
        // Answers true when the frame already fitted and was left alone, false when it was changed
        // in place.
        EXPECT_EQ(loose->constrainSize(proposed), c.unchanged);
        EXPECT_EQ(proposed.rect, c.expected);
        loose->release();
    }
}

TEST_F(WindowTest, aFullScreenWindowCoversOneWholeMonitor) {
    platform.setMonitors({FRect(0, 0, 1000, 800), FRect(1000, 0, 2600, 900)});
    // 0x10 is passed as a style bit that has to survive while the other three are removed.
    auto* window = new UFullScreenWindow(UWindow::kSizable | UWindow::kTitle | UWindow::kFrame | 0x10, 1);
    EXPECT_EQ(window->getStyle(), 0x10u) << "no sizing, title or frame";
    EXPECT_EQ(window->getName(), String(u"FullScreen"));
    EXPECT_EQ(window->getMonitor(), 1);
    EXPECT_EQ(window->getFrameRect().rect, FRect(1000, 0, 2600, 900))
        << "the whole monitor, not its work area";
    URect limits;
    window->getSizeLimits(limits);
    // Least and greatest size are both 1600 x 900, the size of the second monitor, so the window
    // cannot be resized away from it.
    EXPECT_EQ(limits.rect, FRect(1600, 900, 1600, 900));
    // With two monitors index 5 does not exist; the call fails and the window stays where it was.
    EXPECT_FALSE(window->setMonitor(5));
    EXPECT_EQ(window->getMonitor(), 1);
    // The point (10, 10) lies on the first monitor, and the frame follows at once.
    EXPECT_TRUE(window->moveToMonitorAt(UPoint(10, 10)));
    EXPECT_EQ(window->getFrameRect().rect, FRect(0, 0, 1000, 800));
    EXPECT_EQ(UFullScreenWindow::cast(window), window);
    EXPECT_EQ(UFullScreenWindow::cast(desktop), nullptr);
    window->release();

    auto* first = new UFullScreenWindow(0, -3);
    EXPECT_EQ(first->getMonitor(), 0) << "a negative monitor means the first";
    first->release();
}

TEST_F(WindowTest, escapeClosesAFullScreenWindowOnlyWithACloseStyle) {
    platform.setMonitors({FRect(0, 0, 1000, 800)});
    struct Case {
        uint32 style;
        bool closes;
    };
    // Either closing style is enough: with only kCloseOnEnter set, Escape still closes the window.
    const Case cases[] = {{UWindow::kCloseOnEscape, true}, {UWindow::kCloseOnEnter, true}, {0, false}};
    for (const Case& c : cases) {
        auto* window = new UFullScreenWindow(c.style, 0);
        // Keeps the window readable after it closes, since isWindowOpen() is asked afterwards; the
        // release at the end of the loop matches it.
        window->addRef();
        ASSERT_TRUE(window->open());
        window->onKeyDown(UKeyCode(0, UKeyCode::kEscape, 0));
        deliverPosted();
        EXPECT_EQ(!window->isWindowOpen(), c.closes) << c.style;
        // The row without a closing style leaves its window open, so it is closed by hand.
        if (window->isWindowOpen()) window->close();
        window->release();
    }
}
