/*
 * Drives windows through key events, command messages and direct calls, then checks return values,
 * the shared windowJournal and the calls noted by the fake platform window. A closing key only
 * asks for the close: the window stays until posted messages are delivered, so the key tests check
 * isShowing() before closedAfterDelivery and the journal through it. The journal, the desktop and
 * the messenger are shared state, which is why journals, call lists and pending messages are
 * cleared around the step being measured. Tests that set the exclusive redraw window, the shell
 * spawner or the default scheme put them back before they end.
 */
#include "sequencer/ui/window/windows/uwindow.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/foundation/files/fnpath.h"
#include "sequencer/foundation/files/fshellactions.h"
#include "sequencer/ui/commands/gaction.h"
#include "sequencer/ui/commands/gcommand.h"
#include "sequencer/ui/commands/ukeycode.h"
#include "sequencer/ui/graphics/colors/ucolor.h"
#include "sequencer/ui/graphics/colors/uscheme.h"
#include "sequencer/ui/graphics/drawing/ubrush.h"
#include "sequencer/ui/ualertcontroller.h"
#include "sequencer/ui/umenubar.h"
#include "sequencer/ui/values/menus/umenu.h"
#include "sequencer/ui/views/ucontextmenu.h"
#include "sequencer/ui/window/application/uonlinehelp.h"
#include "sequencer/ui/window/windows/uwindowredrawmeasure.h"
#include "tests/support/tempfolder.h"
#include "tests/support/text.h"
#include "tests/support/ui/uwindowfixture.h"

#include <algorithm>

namespace {

class WindowKeysFocusableView : public UView {
public:
    WindowKeysFocusableView(const char* label, const FRect& frame)
        : UView(URect(frame), nullptr), label(label) {
        // The Fore and Back commands walk focusable views, so a view without this flag would not
        // serve as a stop in the walk.
        setFocusable(true);
    }
    std::string label;
};

class WindowKeys : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        // Runs after the base set-up. One monitor with its origin at 0,0 keeps frames such as
        // 100,100 to 500,400 well inside the screen.
        platform.setMonitors({FRect(0, 0, 1920, 1080)});
    }

    // Sends an "Interpret" message with a command of that category and name.
    int32 interpret(UWindow* window, const char8* category, const char8* name) {
        auto* message = new FMessage(GAction::kInterpretMessage);
        message->setObject(GAction::kActionAttribute, new GCommand(category, name), 1);
        // Calls the handler directly instead of posting, so the answer is known at once and no
        // delivery is needed.
        int32 answer = window->handleMessage(message);
        // Gives up the reference that came with new; the answer is a plain number and does not
        // depend on the message.
        message->release();
        return answer;
    }

    // Delivers what is posted, then looks for the entry "<label> destroyed", for example "w
    // destroyed". Older entries count too, so a test that reuses a label must clear the journal
    // first. After a true result the window pointer is dangling.
    bool closedAfterDelivery(const char* label) {
        deliverPosted();
        return std::find(windowJournal.begin(), windowJournal.end(), std::string(label) + " destroyed") !=
               windowJournal.end();
    }
};

} // namespace

TEST_F(WindowKeys, closeKeysFollowTheStyleTheModifiersAndTheController) {
    struct Case {
        const char* what;
        uint32 style;
        UKeyCode key;
        bool hasController;
        int32 answer; // the controller's
        // What onKeyDown returns. It is separate from closes: a key can be consumed and still
        // leave the window open, as when the controller handles it.
        bool consumed;
        bool closes;
    };
    // The controller's answer 1 keeps the window open and 0 lets the close go ahead; the key is
    // consumed either way. Escape with modifier 4 passes through unused, while Return with shift
    // still closes. The rows that pair a key with the other key's style show that each style
    // covers its own key only.
    const Case cases[] = {
        {"Escape without controller",
         UWindow::kCloseOnEscape,
         {0, UKeyCode::kEscape, 0},
         false,
         0,
         true,
         true},
        {"Escape the controller handles",
         UWindow::kCloseOnEscape,
         {0, UKeyCode::kEscape, 0},
         true,
         1,
         true,
         false},
        {"Escape the controller leaves",
         UWindow::kCloseOnEscape,
         {0, UKeyCode::kEscape, 0},
         true,
         0,
         true,
         true},
        {"Escape with a modifier held",
         UWindow::kCloseOnEscape,
         {0, UKeyCode::kEscape, 4},
         false,
         0,
         false,
         false},
        {"Escape without the style",
         UWindow::kCloseOnEnter,
         {0, UKeyCode::kEscape, 0},
         false,
         0,
         false,
         false},
        {"Return with shift still closes",
         UWindow::kCloseOnEnter,
         {0, UKeyCode::kReturn, 1},
         false,
         0,
         true,
         true},
        {"keypad Enter closes", UWindow::kCloseOnEnter, {0, UKeyCode::kEnter, 0}, false, 0, true, true},
        {"Return the controller handles",
         UWindow::kCloseOnEnter,
         {0, UKeyCode::kReturn, 0},
         true,
         1,
         true,
         false},
        {"Return without the style",
         UWindow::kCloseOnEscape,
         {0, UKeyCode::kReturn, 0},
         false,
         0,
         false,
         false},
    };
    for (const Case& c : cases) {
        // Each row's window is labelled "w", so a "w destroyed" left from an earlier row would
        // look like a close in this one.
        windowJournal.clear();
        JournalWindow* window = openWindow("w", UWindow::kModal, c.style);
        if (c.hasController) {
            auto* recorder = new RecordingController("c");
            // Both close messages get the same answer, so a row need not say which of them its key
            // leads to.
            recorder->answers[WindowMessage::kCloseEscape] = c.answer;
            recorder->answers[WindowMessage::kCloseEnter] = c.answer;
            window->setController(recorder);
            // The controller must still answer the key below, so from here on it lives by the
            // window's hold on it.
            recorder->release();
        }
        EXPECT_EQ(window->onKeyDown(c.key), c.consumed) << c.what;
        EXPECT_TRUE(window->isShowing()) << c.what << ": never closed in the middle of the key";
        EXPECT_EQ(closedAfterDelivery("w"), c.closes) << c.what;
        // In the closing rows the window is already destroyed here and must not be touched; the
        // others still have to be closed by hand.
        if (!c.closes) window->close();
    }
}

// A select message is answered with 1 only when the item targets this window and has the tag -1;
// otherwise the answer is -1 and the platform window gets no activate call.
TEST_F(WindowKeys, menuSelectBringsOnlyTheWindowsOwnEntryToTheFront) {
    JournalWindow* window = openWindow("w");
    JournalWindow* other = openWindow("other");
    struct Case {
        const char* what;
        int32 tag;
        FObject* target;
        int32 answer;
    };
    // The second row changes only the target and the third only the tag, so a failure shows which
    // of the two conditions broke.
    const Case cases[] = {
        {"its own window entry", -1, window, 1},
        {"another window's entry", -1, other, -1},
        {"an item with a positive tag", 5, window, -1},
    };
    for (const Case& c : cases) {
        FakePlatformWindow* fake = factory.fakeOf(window);
        // Drops calls noted while the window was opened or by the row before, so the count below
        // belongs to this message alone.
        fake->calls.clear();
        auto* message = new FMessage(UMenuItem::kSelectMessage);
        // The title is "w" even in the row that targets the other window, so the title cannot be
        // what tells the entries apart.
        message->setObject(UMenuItem::kItemAttribute, new UCommandMenuItem(String("w"), c.tag, c.target), 1);
        EXPECT_EQ(window->handleMessage(message), c.answer) << c.what;
        message->release();
        EXPECT_EQ(fake->callsStartingWith("activate").size(), c.answer == 1 ? 1u : 0u) << c.what;
    }
    // A select message that carries no item at all gets the same refusal as a foreign entry.
    auto* empty = new FMessage(UMenuItem::kSelectMessage);
    EXPECT_EQ(window->handleMessage(empty), -1);
    empty->release();
    window->close();
    other->close();
}

// No view was added, so nothing in the window can have the focus and the hit takes the route of
// the Return key. That is why the window needs kCloseOnEnter. It is gone after the delivery, hence
// no close() at the end.
TEST_F(WindowKeys, aFocusHitWithoutFocusViewIsTheReturnKey) {
    JournalWindow* window = openWindow("w", UWindow::kModal, UWindow::kCloseOnEnter);
    EXPECT_EQ(interpret(window, "Focus", "Hit"), 1);
    EXPECT_TRUE(closedAfterDelivery("w"));
}

TEST_F(WindowKeys, focusForeAndBackWalkTheFocusableViewsAndWrap) {
    JournalWindow* window = openWindow("w");
    auto* a = new WindowKeysFocusableView("a", FRect(0, 0, 50, 20));
    auto* b = new WindowKeysFocusableView("b", FRect(0, 30, 50, 50));
    auto* c = new WindowKeysFocusableView("c", FRect(0, 60, 50, 80));
    // The views are added in the same order as they lie from top to bottom, and the steps expect
    // the walk in that order.
    window->addSubView(a);
    window->addSubView(b);
    window->addSubView(c);
    struct Step {
        const char8* name;
        UView* focus;
    };
    // The first Fore starts without a focus and lands on a. The fourth wraps from c to a, and the
    // first Back wraps the other way, from a to c.
    const Step steps[] = {
        {"Fore", a}, {"Fore", b}, {"Fore", c}, {"Fore", a}, {"Back", c}, {"Back", b},
    };
    for (const Step& step : steps) {
        EXPECT_EQ(interpret(window, "Focus", step.name), 1) << step.name;
        // The focus is read from the desktop, so the walk must reach the shared focus and not just
        // the window's own record.
        EXPECT_EQ(desktop->getFocusView(), step.focus) << step.name;
    }
    window->close();
}

TEST_F(WindowKeys, activationIsReportedOnceAndFollowingChildrenComeAndGo) {
    JournalWindow* window = openWindow("w");
    // Differs from the plain child only in this style, so the plain one serves as the control when
    // the owner is deactivated.
    JournalWindow* follower = openWindow("follower", UWindow::kFloating, UWindow::kFollowsOwnerActivation);
    JournalWindow* plain = openWindow("plain", UWindow::kFloating);
    window->addChildWindow(follower);
    window->addChildWindow(plain);
    auto* recorder = new RecordingController("c");
    window->setController(recorder);
    recorder->release();
    // Activations reported while the windows were set up must not count towards the single report
    // expected below.
    windowJournal.clear();

    window->activate(true);
    window->activate(true);
    EXPECT_EQ(std::count(windowJournal.begin(), windowJournal.end(), "c MsgWindowOnActivate 1"), 1)
        << "activating the active window again changes nothing";
    EXPECT_EQ(desktop->getActiveWindow(), window);

    window->activate(false);
    EXPECT_TRUE(std::find(windowJournal.begin(), windowJournal.end(), "c MsgWindowOnActivate 0") !=
                windowJournal.end());
    // Only the child with the style is hidden with its owner; the plain one stays, which shows
    // that the style decides and not the ownership.
    EXPECT_FALSE(follower->isShowing());
    EXPECT_TRUE(plain->isShowing());
    // The follower was hidden, not closed, so the same object can come back when its owner is
    // active again.
    window->activate(true);
    EXPECT_TRUE(follower->isShowing());
    // The recorder is detached first, so the close runs without a controller to answer.
    window->setController(nullptr);
    window->close();
}

// Follows one child through adding, moving, adding again and removing. After each change the
// owner, the child lists and the entries in both menu bars have to agree.
TEST_F(WindowKeys, childWindowsMoveBetweenOwnersAndTheirMenuEntriesFollow) {
    JournalWindow* first = openWindow("first");
    JournalWindow* second = openWindow("second");
    JournalWindow* child = openWindow("child", UWindow::kFloating);
    auto* firstBar = new UMenuBar;
    auto* secondBar = new UMenuBar;
    // The entry counts below mean something only if both bars have their windows menu, so a
    // failure here ends the test.
    ASSERT_TRUE(firstBar->addWindowsMenu(1));
    ASSERT_TRUE(secondBar->addWindowsMenu(1));
    first->setMenuBar(firstBar);
    second->setMenuBar(secondBar);

    first->addChildWindow(child);
    EXPECT_EQ(firstBar->countWindowEntries(), 1);
    // The child is not removed from its first owner beforehand: the move itself has to do that.
    // The counts go from 1 and 0 to 0 and 1.
    second->addChildWindow(child);
    EXPECT_EQ(firstBar->countWindowEntries(), 0) << "the old owner's entry goes first";
    EXPECT_EQ(secondBar->countWindowEntries(), 1);
    EXPECT_EQ(child->getOwner(), second);
    EXPECT_TRUE(first->getChildWindows().empty());
    second->addChildWindow(child);
    EXPECT_EQ(second->getChildWindows().size(), 1u) << "a child is listed once";
    second->addChildWindow(second);
    EXPECT_EQ(second->getOwner(), nullptr) << "a window never owns itself";
    // The first window lost the child in the move, so it has nothing to remove and says so; the
    // second, as the present owner, succeeds.
    EXPECT_FALSE(first->removeChildWindow(child));
    EXPECT_TRUE(second->removeChildWindow(child));
    EXPECT_EQ(secondBar->countWindowEntries(), 0);

    firstBar->release();
    secondBar->release();
    // The child has no owner any more after the removal, so it needs a close of its own.
    child->close();
    first->close();
    second->close();
}

// Ownership never goes round in a circle, however the windows are attached (a plug-in attaches
// through the window interface): closing asks the children, and a circle would never end.
TEST_F(WindowKeys, anOwnerNeverBecomesTheChildOfItsOwnWindows) {
    struct Case {
        const char* name;
        // Asks for owner to become a child of child, the reverse of the relation that already
        // exists. Both rows must be refused although they come in by different routes.
        void (*attach)(UWindow* child, UWindow* owner);
    };
    const Case cases[] = {
        {"addChildWindow", [](UWindow* child, UWindow* owner) { child->addChildWindow(owner); }},
        {"setOwner through the interface",
         [](UWindow* child, UWindow* owner) {
             // The roles are swapped on purpose: the upper window is given the lower one as its
             // owner, which is the same request as the addChildWindow row makes.
             owner->getWindowInterface()->setOwner(child->getWindowInterface());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        windowJournal.clear();
        JournalWindow* top = openWindow("top");
        JournalWindow* middle = openWindow("middle", UWindow::kFloating);
        JournalWindow* bottom = openWindow("bottom", UWindow::kPopup);
        top->addChildWindow(middle);
        middle->addChildWindow(bottom);
        // The chain is top, middle, bottom. The first attempt would close a circle of three
        // windows, the second one of two, so looking at the direct owner alone is not enough.
        c.attach(bottom, top);
        c.attach(middle, top);
        EXPECT_EQ(top->getOwner(), nullptr);
        // These two are assertions because the test must stop before canCloseAll if a circle did
        // form.
        ASSERT_EQ(bottom->getOwner(), middle);
        ASSERT_TRUE(bottom->getChildWindows().empty());
        EXPECT_TRUE(top->canCloseAll());
        EXPECT_TRUE(top->requestClose());
        // Nothing is delivered in between, so requestClose has destroyed the whole chain by the
        // time it returns, the innermost window first.
        EXPECT_EQ(windowJournal,
                  (std::vector<std::string>{"bottom destroyed", "middle destroyed", "top destroyed"}));
    }
}

TEST_F(WindowKeys, theFocusControllerIsToldWhenItChanges) {
    JournalWindow* window = openWindow("w");
    auto* own = new RecordingController("own");
    auto* one = new RecordingController("one");
    auto* two = new RecordingController("two");
    window->setController(own);
    // Setting the window's own controller may have left entries, and the comparison below is
    // exact.
    windowJournal.clear();
    window->setFocusController(one);
    window->setFocusController(two);
    window->setFocusController(own);
    // A change resets the former controller before it sets the new one. The first change has
    // nobody to reset, so three changes give five entries and not six.
    EXPECT_EQ(windowJournal, (std::vector<std::string>{"one SetControllerFocus", "one ResetControllerFocus",
                                                       "two SetControllerFocus", "two ResetControllerFocus",
                                                       "own SetControllerFocus"}));
    EXPECT_EQ(window->getFocusController(), nullptr) << "the window's own controller counts as none";
    window->setController(nullptr);
    window->close();
    own->release();
    one->release();
    two->release();
}

TEST_F(WindowKeys, titleOpacityAndHelpKeyReachThePlatformAndTheController) {
    JournalWindow* window = openWindow("w");
    auto* recorder = new RecordingController("c");
    window->setController(recorder);
    recorder->release();
    // The title check below compares the whole journal, so entries from attaching the controller
    // have to go.
    windowJournal.clear();
    window->setTitle(u"Mixer");
    EXPECT_EQ(factory.fakeOf(window)->title, "Mixer");
    EXPECT_EQ(windowJournal, (std::vector<std::string>{"c MsgWindowTitle"}));
    window->setName(u"Tracks");
    EXPECT_EQ(factory.fakeOf(window)->title, "Tracks") << "setName is the title";

    struct Case {
        float opacity;
        const char* call;
    };
    // The platform takes whole percent while the window keeps the fraction: 0.5 is passed on as 50
    // and read back as 0.5.
    const Case cases[] = {{0.5f, "setOpacity 50"}, {1.0f, "setOpacity 100"}};
    for (const Case& c : cases) {
        factory.fakeOf(window)->calls.clear();
        window->setOpacity(c.opacity);
        EXPECT_EQ(factory.fakeOf(window)->calls, (std::vector<std::string>{c.call}));
        EXPECT_FLOAT_EQ(window->getOpacity(), c.opacity);
    }
    window->setHelpKey("mixer.window");
    EXPECT_EQ(window->getHelpKey(), "mixer.window");
    window->setController(nullptr);
    window->close();
}

// Plain F1 opens the page mapped to the window's help key, and F1 with the three modifiers shows
// the key itself in an alert. The spawner is replaced, so the address to open is recorded and no
// program starts.
TEST_F(WindowKeys, f1AloneOrWithAllThreeModifiersShowsTheWindowsHelp) {
    TempFolder temp;
    ASSERT_TRUE(temp.ok());
    temp.makeFolder("Help");
    temp.makeFolder("Help/Live Help");
    temp.writeFile("Help/Live Help/mixer.html", "<html/>");
    // The section name is also the folder below Help, so the key mixer.window leads to Help/Live
    // Help/mixer.html, the page written above.
    temp.writeFile("Help/help map.txt", "<Live Help>\nmixer.window: mixer.html\n");
    // Static because the spawner below captures nothing and could not reach a local. A static also
    // outlives the test, hence the clear() that follows.
    static std::vector<std::string> opened;
    opened.clear();
    FShellActions::setSpawner([](const std::vector<std::string>& argv) {
        // The address is the second argument. A shorter command line is noted as an empty entry,
        // so the index never runs past the end.
        opened.push_back(argv.size() > 1 ? argv[1] : std::string());
        return true;
    });
    // The row with modifiers 7 raises an alert, so its answer is set in advance.
    UAlertController::setAnswer(1);
    JournalWindow* window = openWindow("w");
    window->setHelpKey("mixer.window");
    const UKeyCode f1(0, UKeyCode::kF1, 0);
    // Has to come before loadHelpMap: after that the same key would be consumed.
    EXPECT_FALSE(window->onKeyDown(f1)) << "no help service yet: the key goes on";
    ASSERT_TRUE(UOnlineHelp::loadHelpMap(temp.path("Help", FPath::kFolder)));
    const std::string page = FShellActions::fileUrl(temp.nativeOf("Help/Live Help/mixer.html"));

    struct Case {
        uint8 modifiers;
        bool consumed;
        std::vector<std::string> opens;
        const char* alert; // the alert shown, or null
    };
    // Modifiers 7 are consumed without opening a page. One modifier, or shift and control
    // together, is not enough for the alert and too much for the page, so those keys go on.
    const Case cases[] = {
        {0, true, {page}, nullptr},
        {7, true, {}, "Help Locator: mixer.window"},
        {UKeyCode::kControl, false, {}, nullptr},
        {UKeyCode::kShift, false, {}, nullptr},
        {UKeyCode::kShift | UKeyCode::kControl, false, {}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.modifiers));
        opened.clear();
        // The count is a running total, so each row compares with the value from before its key.
        const int32 alerts = UAlertController::countAlerts();
        // The modifiers are set on the controller as well as in the key code, so the two sources
        // agree whichever one is read.
        controller.setModifiers(c.modifiers);
        EXPECT_EQ(window->onKeyDown(UKeyCode(0, UKeyCode::kF1, c.modifiers)), c.consumed);
        EXPECT_EQ(opened, c.opens);
        EXPECT_EQ(UAlertController::countAlerts(), alerts + (c.alert ? 1 : 0));
        if (c.alert) {
            EXPECT_EQ(text8(UAlertController::getLastText()), c.alert);
        }
    }
    // The last row left shift and control on the controller; the key below is meant to be a plain
    // F1.
    controller.setModifiers(0);
    window->setHelpKey("");
    EXPECT_FALSE(window->onKeyDown(f1)) << "a window without a help key lets the key go on";
    window->close();
    // The help service and the spawner are global. A help map left loaded would make the "no help
    // service yet" check fail if this test ran again.
    UOnlineHelp::destroyInstance();
    FShellActions::setSpawner(nullptr);
}

TEST_F(WindowKeys, anExclusiveRedrawWindowIsTheOnlyOneInvalidated) {
    JournalWindow* first = openWindow("first");
    JournalWindow* second = openWindow("second");
    UWindow::setExclusiveRedrawWindow(first);
    EXPECT_TRUE(first->invalidateRect(URect(FRect(0, 0, 10, 10))));
    EXPECT_FALSE(second->invalidateRect(URect(FRect(0, 0, 10, 10))));
    // Both lists are emptied here, so what they hold afterwards comes from ending the exclusive
    // mode.
    factory.fakeOf(first)->invalidated.clear();
    factory.fakeOf(second)->invalidated.clear();
    UWindow::setExclusiveRedrawWindow(nullptr);
    EXPECT_TRUE(factory.fakeOf(first)->invalidated.empty()) << "the former exclusive window is left alone";
    EXPECT_FALSE(factory.fakeOf(second)->invalidated.empty()) << "every other window is invalidated";
    EXPECT_TRUE(FMessenger::instance()->isMessagePending(desktop, "redrawWindow"));
    // The pending redraw message has been checked and is taken back, so it is not delivered later.
    FMessenger::instance()->cancelMessages(desktop);
    // The rectangle is 4 high but 0 wide, from 5 to 5; one missing dimension is enough to make it
    // empty. No exclusive window is set by now, so that cannot be the reason for the refusal.
    EXPECT_FALSE(first->invalidateRect(URect(FRect(5, 5, 5, 9)))) << "an empty rectangle invalidates nothing";
    first->close();
    second->close();
}

TEST_F(WindowKeys, theContextMenuKeyShowsTheMenuOfTheFocusViewAtTheView) {
    JournalWindow* window = openWindow("w");
    auto* focus = new WindowKeysFocusableView("f", FRect(0, 0, 50, 20));
    window->addSubView(focus);
    struct Case {
        UView* focusView;
        UView* shown;
    };
    // Without a focus view the request falls back to the window itself; with one, it goes to that
    // view.
    const Case cases[] = {{nullptr, window}, {focus, focus}};
    for (const Case& c : cases) {
        window->setFocusView(c.focusView);
        // Requests add up in a shared list, and each row expects exactly one.
        clearContextMenuRequests();
        EXPECT_FALSE(window->onKeyDown(UKeyCode(0, 58, 0))) << "not shown: the key goes on";
        // An assertion, as the next lines read element 0.
        ASSERT_EQ(getContextMenuRequests().size(), 1u);
        EXPECT_EQ(getContextMenuRequests()[0].view, c.shown);
        EXPECT_FALSE(getContextMenuRequests()[0].atMouse);
    }
    window->setFocusView(nullptr);
    clearContextMenuRequests();
    window->close();
}

// A measure of -1 means the window could not be timed; an open window gives 0 or more. Null, a
// window that was never opened and an interface that is no window are turned down alike.
TEST_F(WindowKeys, theRedrawMeasureTimesOnlyOpenWindows) {
    FUnknown* made = ClassFactory::instance()->createInstance(IWindowRedrawMeasure::iid);
    ASSERT_NE(made, nullptr);
    IWindowRedrawMeasure* measure = nullptr;
    ASSERT_EQ(made->queryInterface(IWindowRedrawMeasure::iid, reinterpret_cast<void**>(&measure)), kResultOk);
    // queryInterface added a reference for measure, so the one from createInstance can go. The
    // remaining one is released at the end.
    made->release();

    // Created but never opened, so the test ends it with release() and not with close().
    auto* closed = new JournalWindow("closed", UWindow::kDocument);
    JournalWindow* open = openWindow("open");
    JournalWindow* other = openWindow("other");
    EXPECT_EQ(measure->measure(nullptr), -1);
    EXPECT_EQ(measure->measure(closed->getWindowInterface()), -1);
    EXPECT_EQ(measure->measure(desktop->getAutomation()), -1) << "the desktop's interface is no window";
    factory.fakeOf(open)->invalidated.clear();
    EXPECT_GE(measure->measure(open->getWindowInterface()), 0);
    // Shows that the window was really asked to repaint, and that the result is not just a number.
    EXPECT_FALSE(factory.fakeOf(open)->invalidated.empty());
    // Measuring must leave nothing behind: no exclusive window, which would keep the others from
    // repainting, and no suspended idle work.
    EXPECT_EQ(UWindow::getExclusiveRedrawWindow(), nullptr);
    EXPECT_FALSE(controller.isIdleSuspended());
    FMessenger::instance()->cancelMessages(desktop);
    measure->release();
    closed->release();
    open->close();
    other->close();
}

namespace {

// An application scheme for the duration of a test.
class SchemeScope {
public:
    SchemeScope() : scheme(new UScheme) {
        scheme->initColors();
        previous = UScheme::getDefaultScheme();
        // The extra reference is taken before the scheme is replaced, because the replacement may
        // drop the last one and the destructor needs the old scheme again.
        if (previous) previous->addRef();
        UScheme::setDefaultScheme(scheme);
    }
    ~SchemeScope() {
        // The old scheme is put back before the references go, so the default never points to a
        // scheme that is being released. Without an earlier scheme the default becomes null again.
        UScheme::setDefaultScheme(previous);
        if (previous) previous->release();
        scheme->release();
    }
    // A copy would restore the default and release both schemes a second time.
    SchemeScope(const SchemeScope&) = delete;
    SchemeScope& operator=(const SchemeScope&) = delete;

    UScheme* scheme;
    UScheme* previous = nullptr;
};

} // namespace

TEST_F(WindowKeys, transparencyColoursReachThePlatformWindowOnceItExists) {
    SchemeScope application;
    application.scheme->setNamedColor("keyColour", UColor(0xFF00FF00u));
    // Made by hand and not with openWindow, because the colour has to be set while there is no
    // platform window yet.
    auto* window = new JournalWindow("w", UWindow::kPopup);
    window->setTransparencyColor(UColor(0xFFFF00FFu));
    ASSERT_TRUE(window->open());
    FakePlatformWindow* fake = factory.fakeOf(window);
    EXPECT_EQ(fake->callsStartingWith("setTransparencyColor").size(), 1u) << "kept until open, then applied";
    struct Case {
        const char8* name;
        size_t calls;
    };
    const Case cases[] = {{"keyColour", 1}, {"noSuchColourAnywhere", 0}, {"", 0}};
    for (const Case& c : cases) {
        fake->calls.clear();
        // Now the platform window exists, so a name the scheme knows is passed on at once, and an
        // unknown name causes no call.
        window->setTransparencyColorByName(c.name);
        EXPECT_EQ(fake->callsStartingWith("setTransparencyColor").size(), c.calls) << c.name;
    }
    window->close();
}

TEST_F(WindowKeys, widthChangesRepaintTheSizeGripAndTheStripItLeaves) {
    SchemeScope application;
    application.scheme->setMetric(6, 16);
    struct Case {
        const char* what;
        uint32 style;
        UPoint size;
        bool repainted;
        FRect grip;
    };
    // The window starts 400 wide and 300 high. The strip ends at the new size and starts 17, one
    // more than the metric of 16, before the narrower reach of the change. Wider: 500 less the
    // change of 100 less 17 is 383. Narrower: 350 less 50 less 17 is 283. The top is 300 less 17,
    // also 283.
    const Case cases[] = {
        {"wider", UWindow::kSizable | UWindow::kSizeGrip, {500, 300}, true, FRect(383, 283, 500, 300)},
        {"narrower", UWindow::kSizable | UWindow::kSizeGrip, {350, 300}, true, FRect(283, 283, 350, 300)},
        {"only taller", UWindow::kSizable | UWindow::kSizeGrip, {400, 350}, false, FRect()},
        {"no size grip", UWindow::kSizable, {500, 300}, false, FRect()},
    };
    for (const Case& c : cases) {
        JournalWindow* window = openWindow("w", UWindow::kDocument, c.style, FRect(100, 100, 500, 400));
        FakePlatformWindow* fake = factory.fakeOf(window);
        // Opening the window may have invalidated areas already; only those from setSize are of
        // interest.
        fake->invalidated.clear();
        window->setSize(c.size);
        bool found =
            std::find(fake->invalidated.begin(), fake->invalidated.end(), c.grip) != fake->invalidated.end();
        EXPECT_EQ(found, c.repainted) << c.what;
        window->close();
    }
}

TEST_F(WindowKeys, theBackgroundIsTheWindowsOwnElseTheSchemes) {
    SchemeScope application;
    JournalWindow window("w", UWindow::kDocument);
    UPanel panel(URect(FRect(0, 0, 100, 100)), 0, u"panel");
    ASSERT_NE(application.scheme->getBrush(17), nullptr);
    // If the two scheme brushes were the same, the checks below could not tell a window's default
    // from a panel's.
    ASSERT_NE(application.scheme->getBrush(17), application.scheme->getBrush(19));
    EXPECT_EQ(window.getBackgroundBrush(nullptr), application.scheme->getBrush(17));
    EXPECT_EQ(panel.getBackgroundBrush(nullptr), application.scheme->getBrush(19));
    UBrush own(UColor(0xFF102030u));
    window.setBackground(own);
    panel.setBackground(own);
    // The casts give the list one element type, so the panel is checked through the same base
    // class calls as the window.
    for (UWindow* each : {static_cast<UWindow*>(&window), static_cast<UWindow*>(&panel)}) {
        const UBrush* brush = each->getBackgroundBrush(nullptr);
        ASSERT_NE(brush, nullptr);
        EXPECT_NE(brush, &own) << "a copy of its own";
        EXPECT_TRUE(each->getStateFlags() & UWindow::kOwnBackground);
    }
}
