/*
 * Drives windows through opening, closing, showing and modal runs against a fake platform and
 * compares what the window, the desktop, the controllers and the platform window each saw. Windows
 * and controllers write lines into the shared windowJournal, which the tests search or compare as
 * a whole, while the factory keeps the fake platform windows so that they can be examined after a
 * close. Reference counts run through all of it: an open window owns the reference it was created
 * with and close gives it up, so a test that uses a window after closing it takes a reference
 * first. Posted closes take effect when deliverPosted runs.
 */
#include "sequencer/ui/window/windows/uwindow.h"

#include "sequencer/foundation/attributes/fattributelist.h"
#include "sequencer/foundation/attributes/fattributevalue.h"
#include "sequencer/ui/graphics/colors/ucolor.h"
#include "sequencer/ui/graphics/drawing/ucursor.h"
#include "sequencer/ui/umenubar.h"
#include "sequencer/ui/values/ivalueplug.h"
#include "tests/support/ui/uwindowfixture.h"

#include <algorithm>

namespace {

// Matches whole lines, so the name and the event must both be right: "w destroyed" does not match
// a window called "child".
bool journalHas(const std::string& line) {
    return std::find(windowJournal.begin(), windowJournal.end(), line) != windowJournal.end();
}

// Returns the position of the first match, or -1 for a line that is not there. Since -1 is smaller
// than every real position, a test of order also needs a check that the line exists.
int32 journalIndex(const std::string& line) {
    auto it = std::find(windowJournal.begin(), windowJournal.end(), line);
    return it == windowJournal.end() ? -1 : int32(it - windowJournal.begin());
}

using WindowLifecycle = WindowTest;

} // namespace

TEST_F(WindowLifecycle, openHoldsOnePlatformWindowAndCloseReleasesItAndTheWindow) {
    JournalWindow* window = openWindow("w");
    FakePlatformWindow* fake = factory.fakeOf(window);
    ASSERT_NE(fake, nullptr);
    // The factory's reference keeps the fake alive after the window lets go of it, which is why
    // its count and its shown flag can still be read after the close below.
    EXPECT_EQ(fake->refs, 2) << "the window's reference and the factory's";
    EXPECT_EQ(window->getPlatformWindow(), fake);
    EXPECT_TRUE(window->isShowing());
    EXPECT_TRUE(window->isWindowOpen());
    EXPECT_TRUE(fake->shown);
    EXPECT_TRUE(window->getStateFlags() & UWindow::kRegistered);

    window->close();
    EXPECT_EQ(fake->refs, 1) << "released at close";
    EXPECT_FALSE(fake->shown) << "hidden before it is released";
    EXPECT_TRUE(journalHas("w destroyed")) << "an open window holds itself until it closes";
}

TEST_F(WindowLifecycle, aWindowReleasedWhileOpenLeavesTheDesktopsList) {
    int32 before = desktop->getWindowCount();
    JournalWindow* window = openWindow("w");
    EXPECT_EQ(desktop->getWindowCount(), before + 1);
    EXPECT_TRUE(desktop->hasWindow(window));
    // The open window had just the reference from its creation, so this release destroys it
    // without a close. The destruction itself must then take it out of the desktop's list, or the
    // desktop would keep a dangling pointer.
    window->release(); // a caller that did not hand its reference over
    EXPECT_TRUE(journalHas("w destroyed"));
    EXPECT_EQ(desktop->getWindowCount(), before);
    EXPECT_EQ(desktop->getMouseWindow(), nullptr);
}

TEST_F(WindowLifecycle, openFailsWithoutAPlatformWindowAndRegistersNothing) {
    // The factory now hands out no platform window, so open has to fail and leave the window as it
    // was: not showing, not open and not registered.
    factory.refuse = true;
    auto* window = new JournalWindow("w", UWindow::kDocument);
    EXPECT_FALSE(window->open());
    EXPECT_FALSE(window->isShowing());
    EXPECT_FALSE(window->isWindowOpen());
    EXPECT_EQ(window->getStateFlags() & UWindow::kRegistered, 0u);
    // Calls that need a platform window report false when there is none.
    EXPECT_FALSE(window->invalidateRect(URect(FRect(0, 0, 10, 10))));
    EXPECT_FALSE(window->hide());
    EXPECT_FALSE(window->eraseBackground(URect(FRect(0, 0, 10, 10))));
    // A failed open does not take the reference over, so the caller still has to release the
    // window.
    window->release();
}

TEST_F(WindowLifecycle, requestCloseHonoursEveryRefusal) {
    struct Case {
        const char* what;
        bool ownerClosable;
        int32 ownerAnswer; // to "MsgCloseRequest"
        int32 childAnswer;
        bool closed;
        bool childClosed;
    };
    // Only -1 is a refusal; an answer of 1 agrees just as 0 does. One refusal from the window, its
    // controller or a child's controller keeps all of them open: no child is closed while another
    // party may still refuse.
    const Case cases[] = {
        {"everyone agrees", true, 0, 0, true, true},
        {"the window refuses", false, 0, 0, false, false},
        {"the controller answers -1", true, -1, 0, false, false},
        {"the controller answers 1", true, 1, 0, true, true},
        {"a child refuses", true, 0, -1, false, false},
    };
    for (const Case& c : cases) {
        windowJournal.clear();
        JournalWindow* owner = openWindow("owner");
        JournalWindow* child = openWindow("child", UWindow::kFloating);
        owner->addChildWindow(child);
        owner->closable = c.ownerClosable;
        auto* ownerController = new RecordingController("ownerController");
        // The answer is stored under the message's name and must be in place before requestClose
        // asks for it.
        ownerController->answers[WindowMessage::kCloseRequest] = c.ownerAnswer;
        owner->setController(ownerController);
        ownerController->release();
        auto* childController = new RecordingController("childController");
        childController->answers[WindowMessage::kCloseRequest] = c.childAnswer;
        child->setController(childController);
        childController->release();

        // Without this reference an agreed close would destroy the owner, and isShowing below
        // would read freed memory.
        owner->addRef();
        bool answer = owner->requestClose();
        EXPECT_EQ(answer, c.closed) << c.what;
        EXPECT_EQ(journalHas("owner destroyed"), false) << c.what << ": the test's reference keeps it";
        EXPECT_EQ(owner->isShowing(), !c.closed) << c.what;
        EXPECT_EQ(journalHas("child destroyed"), c.childClosed) << c.what;
        if (c.closed) {
            // Children go before the owner's controller hears of the owner's close. Whether the
            // child was destroyed at all was checked above, since a missing line would give -1 and
            // pass here.
            EXPECT_LT(journalIndex("child destroyed"), journalIndex("ownerController Before Close"))
                << c.what;
        } else {
            // close asks nobody, in contrast to requestClose, so it takes away windows whose
            // refusal is still set. The child goes first and its own refusal does not hold it.
            if (!c.childClosed) child->close();
            owner->close();
        }
        owner->release();
        EXPECT_TRUE(journalHas("owner destroyed")) << c.what;
    }
}

TEST_F(WindowLifecycle, postedCloseHappensAtTheNextDelivery) {
    JournalWindow* window = openWindow("w");
    // postClose only queues the request, so the caller can go on using the window until the
    // messages are delivered.
    EXPECT_TRUE(UWindow::postClose(window));
    EXPECT_TRUE(window->isShowing()) << "never in the middle of the caller's own event handling";
    EXPECT_FALSE(journalHas("w destroyed"));
    deliverPosted();
    EXPECT_TRUE(journalHas("w destroyed"));
}

TEST_F(WindowLifecycle, postedCloseThatIsRefusedKeepsTheWindow) {
    JournalWindow* window = openWindow("w");
    auto* controller = new RecordingController("c");
    controller->answers[WindowMessage::kCloseRequest] = -1;
    window->setController(controller);
    controller->release();
    UWindow::postClose(window);
    deliverPosted();
    EXPECT_TRUE(window->isShowing());
    // The posted close asks the controller at delivery, as requestClose does, and a refusal uses
    // the request up while the window stays open.
    EXPECT_TRUE(journalHas("c MsgCloseRequest"));
    window->setController(nullptr);
    window->close();
    EXPECT_TRUE(journalHas("w destroyed"));
}

TEST_F(WindowLifecycle, closingCancelsTheClosePostedBefore) {
    JournalWindow* window = openWindow("w");
    // Keeps the window alive past its close, so that the messenger can be asked about it. A close
    // message still pending then would later reach a window that may be gone.
    window->addRef();
    UWindow::postClose(window);
    window->close();
    EXPECT_FALSE(FMessenger::instance()->isMessagePending(window));
    window->release();
    EXPECT_TRUE(journalHas("w destroyed"));
}

TEST_F(WindowLifecycle, closeIsIgnoredWhileOpeningAndWhenRepeated) {
    // The handler captures nothing and reaches the window through this static, which is cleared
    // again at the end of the test.
    static UWindow* opening = nullptr;
    auto* window = new JournalWindow("w", UWindow::kDocument);
    auto* controller = new RecordingController("c");
    controller->onMessage = [](FMessage* message) {
        // Before Open is sent from inside open. A close at this point would tear down a
        // half-opened window, so it must have no effect, and open still succeeds.
        if (message->isMessage(WindowMessage::kBeforeOpen)) opening->close();
    };
    opening = window;
    window->setController(controller);
    controller->release();
    ASSERT_TRUE(window->open());
    EXPECT_TRUE(window->isShowing()) << "a close from the Before Open handler does nothing";
    EXPECT_FALSE(journalHas("c Before Close"));

    // The second close needs a live object to be called on, and so do the flags read after it.
    window->addRef();
    window->close();
    window->close();
    EXPECT_EQ(std::count(windowJournal.begin(), windowJournal.end(), "c Before Close"), 1);
    // kClosing is not cleared when the close is done; it stays set for as long as the window is
    // held.
    EXPECT_TRUE(window->getStateFlags() & UWindow::kClosing) << "a window serves one open-close cycle";
    window->release();
    opening = nullptr;
}

// A closed window that someone still holds is not opened again: it would come back without the
// desktop knowing it, and close would no longer take it away.
TEST_F(WindowLifecycle, aClosedWindowStaysClosedHoweverItIsAskedToOpen) {
    struct Case {
        const char* name;
        int32 type;
        void (*reopen)(UWindow*);
    };
    // Three ways to open again: directly, through the window's interface and through a modal run.
    // The first two report false, while runModal returns no result and is judged by the checks
    // after it.
    const Case cases[] = {
        {"open", UWindow::kDocument, [](UWindow* w) { EXPECT_FALSE(w->open()); }},
        {"show through the interface", UWindow::kFloating,
         [](UWindow* w) { EXPECT_FALSE(w->getWindowInterface()->show(true)); }},
        {"a dialog run a second time", UWindow::kModal, [](UWindow* w) { w->runModal(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        windowJournal.clear();
        auto* window = new JournalWindow("w", c.type);
        ASSERT_TRUE(window->open());
        window->addRef(); // the caller keeps the window after its close
        window->close();
        // The factory keeps the fakes it made, so an unchanged count proves that no new platform
        // window was asked for.
        const size_t made = factory.made.size();
        c.reopen(window);
        EXPECT_EQ(factory.made.size(), made) << "no second platform window";
        EXPECT_FALSE(window->isShowing());
        EXPECT_FALSE(window->isWindowOpen());
        EXPECT_FALSE(desktop->hasWindow(window));
        // This must be the last reference, also after the runModal case: a modal run that never
        // starts leaves no extra reference behind.
        window->release();
        EXPECT_TRUE(journalHas("w destroyed"));
    }
}

// A child window that goes away without being closed leaves no entry in its owner's menu.
TEST_F(WindowLifecycle, aChildReleasedWithoutClosingLeavesItsOwnersMenu) {
    JournalWindow* owner = openWindow("owner");
    auto* bar = new UMenuBar;
    ASSERT_TRUE(bar->addWindowsMenu(1));
    owner->setMenuBar(bar);
    bar->release();
    auto* child = new JournalWindow("child", UWindow::kFloating);
    // Being added as a child is enough for an entry in the owner's windows menu, although this
    // child is never opened.
    owner->addChildWindow(child);
    ASSERT_EQ(bar->countWindowEntries(), 1);
    // Destroys the child without a close. The owner's list and the menu both refer to it and must
    // both forget it, as either could otherwise lead to a destroyed window.
    child->release();
    EXPECT_TRUE(journalHas("child destroyed"));
    EXPECT_TRUE(owner->getChildWindows().empty());
    EXPECT_EQ(bar->countWindowEntries(), 0);
    EXPECT_EQ(bar->getWindowEntry(0), nullptr);
    owner->close();
}

// Skin templates give "centerOnCreate" and "transparencyColor" as view attributes of the window;
// opening takes them over and removes them.
TEST_F(WindowLifecycle, viewAttributesOfTheTemplateAreTakenOverWhenTheWindowOpens) {
    struct Case {
        const char* name;
        void (*give)(UWindow*);
        const char* attribute;
        const char* call;
        size_t calls;
    };
    // Two cases expect no platform call: centerOnCreate with the value 0, and a transparencyColor
    // that holds a point instead of a colour. The attribute is removed in those cases too, so what
    // goes away does not depend on whether it was usable.
    const Case cases[] = {
        {"centred", [](UWindow* w) { setAttributeValueInt(w->getAttributeList(), "centerOnCreate", 1); },
         "centerOnCreate", "center", 1},
        {"not centred", [](UWindow* w) { setAttributeValueInt(w->getAttributeList(), "centerOnCreate", 0); },
         "centerOnCreate", "center", 0},
        {"key colour",
         [](UWindow* w) {
             setAttributeValueObject(w->getAttributeList(), "transparencyColor", new UColor(0xFFFF00FFu), 1);
         },
         "transparencyColor", "setTransparencyColor", 1},
        {"a key colour that is no colour",
         [](UWindow* w) {
             setAttributeValueObject(w->getAttributeList(), "transparencyColor", new UPoint(1, 2), 1);
         },
         "transparencyColor", "setTransparencyColor", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* window = new JournalWindow("w", UWindow::kFloating);
        // The attributes are given before open, because that is when they are read.
        c.give(window);
        ASSERT_TRUE(window->open());
        EXPECT_EQ(factory.fakeOf(window)->callsStartingWith(c.call).size(), c.calls);
        EXPECT_EQ(findAttributeValue(*window->getAttributeList(), c.attribute), nullptr);
        window->close();
    }
}

TEST_F(WindowLifecycle, collectRedrawIsAnIntegerAttributeSetAndRemoved) {
    struct Case {
        const char* name;
        bool hasOtherAttribute;
    };
    const Case cases[] = {{"a window without attributes", false}, {"a window with other attributes", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* window = new JournalWindow("w", UWindow::kFloating);
        if (c.hasOtherAttribute) setAttributeValueInt(window->getAttributeList(), "CanResize", 1);
        // Removing what is not there changes nothing.
        window->setCollectRedraw(false);
        // The list pointer must still be null for a window without attributes: taking away what is
        // not there does not create an empty list.
        EXPECT_EQ(*window->getAttributeList() != nullptr, c.hasOtherAttribute);
        // Setting it twice must not add a second entry. If it did, the single removal after the
        // loop would leave one behind.
        for (int32 i = 0; i < 2; ++i) {
            window->setCollectRedraw(true);
            FStringIDAttribute* collect = findAttributeValue(*window->getAttributeList(), "collectRedraw");
            ASSERT_NE(collect, nullptr);
            EXPECT_EQ(collect->getInt(), 1);
        }
        window->setCollectRedraw(false);
        EXPECT_EQ(findAttributeValue(*window->getAttributeList(), "collectRedraw"), nullptr);
        // Removal takes just the one attribute: CanResize is still there if it was given, and does
        // not appear if it was not.
        EXPECT_EQ(findAttributeValue(*window->getAttributeList(), "CanResize") != nullptr,
                  c.hasOtherAttribute);
        window->release();
    }
}

TEST_F(WindowLifecycle, closeOfAWindowNeverOpenedCancelsInsteadOfSaving) {
    auto* window = new JournalWindow("w", UWindow::kModal);
    auto* controller = new RecordingController("c");
    window->setController(controller);
    controller->release();
    // Even without an open, close gives up the reference from the creation, so no release follows.
    window->close();
    // The whole journal is compared: the controller hears that the window was cancelled and
    // nothing else, in particular no Before Close.
    EXPECT_EQ(windowJournal, (std::vector<std::string>{"c Window Canceled", "w destroyed"}));
}

TEST_F(WindowLifecycle, listenersHearTheCloseOnce) {
    struct Listener : IWindowListener {
        void windowClosing(IWindow* window) override {
            heard++;
            // The interface can still be turned back into its window here, so listeners are told
            // while the window is alive.
            EXPECT_NE(UWindow::fromUnknown(window), nullptr);
        }
        int heard = 0;
    };
    // The listener lives on the stack and is added by pointer, so the window has to be closed
    // before this function ends.
    Listener listener;
    JournalWindow* window = openWindow("w");
    window->getWindowInterface()->addListener(&listener);
    window->close();
    EXPECT_EQ(listener.heard, 1);
}

TEST_F(WindowLifecycle, closingTheOwnerClosesEveryChildFirstAndDetachesFromItsOwner) {
    JournalWindow* owner = openWindow("owner");
    JournalWindow* first = openWindow("first", UWindow::kFloating);
    JournalWindow* second = openWindow("second", UWindow::kPopup);
    owner->addChildWindow(first);
    owner->addChildWindow(second);
    JournalWindow* grandOwner = openWindow("grand");
    grandOwner->addChildWindow(owner);
    EXPECT_EQ(owner->getOwner(), grandOwner);

    owner->close();
    // Children go in the order in which they were added, whatever their type, and the owner goes
    // last.
    EXPECT_EQ(windowJournal,
              (std::vector<std::string>{"first destroyed", "second destroyed", "owner destroyed"}));
    // The closed owner has left its own owner's list, so closing that one does not reach a
    // destroyed window.
    EXPECT_TRUE(grandOwner->getChildWindows().empty());
    grandOwner->close();
}

TEST_F(WindowLifecycle, aControllerThatIsTheWindowItselfIsNotKept) {
    JournalWindow* window = openWindow("w");
    int32 before = window->getRefCount();
    // A window that held itself as its controller would own a reference to itself and could never
    // reach zero. The same must be seen when the window is passed as its interface, and in both
    // cases the count stays as it was.
    window->setController(window);
    EXPECT_EQ(window->getController(), nullptr);
    window->setController(window->getWindowInterface());
    EXPECT_EQ(window->getController(), nullptr);
    EXPECT_EQ(window->getRefCount(), before);
    window->close();
}

TEST_F(WindowLifecycle, runModalOnADocumentWindowReturnsWithoutOpening) {
    auto* window = new JournalWindow("w", UWindow::kDocument);
    // A document window cannot run modally, so the call returns at once and no platform window is
    // made. The window remains the caller's to release.
    window->runModal();
    EXPECT_FALSE(window->isShowing());
    EXPECT_TRUE(factory.made.empty());
    window->release();
}

TEST_F(WindowLifecycle, runModalRunsTheLoopAndLeavesTheCallerAReference) {
    auto* window = new JournalWindow("dialog", UWindow::kModal);
    auto* controller = new RecordingController("c");
    window->setController(controller);
    controller->release();
    // The loop ends when the dialog closes itself from inside it.
    static UWindow* running = nullptr;
    running = window;
    // The window is opened first so that its fake exists and can be given a loop; runModal accepts
    // a window that is already open.
    window->open();
    // Stands in for the platform's event loop: the dialog is modal while it runs, and the close
    // made inside it sets the fake's modal state back.
    factory.fakeOf(window)->onModalLoop = [](FakePlatformWindow& fake) {
        EXPECT_TRUE(running->isModal());
        EXPECT_FALSE(UController::instance()->isMouseDispatching());
        running->close();
        EXPECT_EQ(fake.modalState, IPlatformWindow::kNotModal) << "closing ends the modal loop";
    };
    controller = nullptr;
    window->runModal();
    EXPECT_TRUE(journalHas("c Window beginModal"));
    // The close inside the loop gave up the window's own reference. The one that runModal leaves
    // keeps the dialog readable afterwards, and the caller has to release it.
    EXPECT_FALSE(journalHas("dialog destroyed")) << "runModal leaves the caller a reference";
    window->release();
    EXPECT_TRUE(journalHas("dialog destroyed"));
    running = nullptr;
}

TEST_F(WindowLifecycle, aBusyCursorGivesWayToTheModalLoopAndComesBack) {
    ASSERT_TRUE(UController::isMainThread());
    static UWindow* running = nullptr;
    // Starts as true so that the check after the run also fails if the loop never ran.
    static bool busyInside = true;
    auto* window = new JournalWindow("dialog", UWindow::kModal);
    running = window;
    ASSERT_TRUE(window->open());
    factory.fakeOf(window)->onModalLoop = [](FakePlatformWindow&) {
        busyInside = UDesktop::instance()->isBusyCursorShown();
        running->close();
    };
    // The busy cursor of a run without a display.
    auto* wait = new UCursor;
    UCursor::registerCursor(wait, "wait");
    desktop->setBusyCursor(true);
    ASSERT_TRUE(desktop->isBusyCursorShown());
    window->runModal();
    EXPECT_FALSE(busyInside);
    // The busy state from before the run is put back although the dialog closed itself inside the
    // loop.
    EXPECT_TRUE(desktop->isBusyCursorShown());
    desktop->setBusyCursor(false);
    // Takes the name out of the registry again, so that later tests do not find this cursor.
    UCursor::registerCursor(nullptr, "wait");
    wait->release();
    window->release();
    running = nullptr;
}

TEST_F(WindowLifecycle, customLookDropsTheNativeDecorations) {
    // This window is never opened and so never gives up a reference, which lets it live on the
    // stack.
    JournalWindow window("w", UWindow::kDocument, FRect(0, 0, 100, 100),
                         UWindow::kCustomLook | UWindow::kCloseButton | UWindow::kTitle | UWindow::kFrame |
                             UWindow::kMenu | UWindow::kDialogButtons | UWindow::kSizable);
    // Of the six other bits given, kSizable is the one that stays beside kCustomLook.
    EXPECT_EQ(window.getStyle(), uint32(UWindow::kCustomLook | UWindow::kSizable));
}

TEST_F(WindowLifecycle, setStyleChangesOnlyWhatAnOpenWindowMayChange) {
    struct Case {
        const char* what;
        bool open;
        uint32 before;
        uint32 bits;
        bool on;
        uint32 after;
        const char* platformCall; // or null
        bool hiddenAfterOpen = false;
    };
    // While a window is open, a call takes effect as a whole or not at all: 0x1000 | 0x1 changes
    // nothing because 0x1 is fixed, although 0x1000 alone could change. Setting also does nothing
    // if one of the bits is already set: 0x1000 with 0x3000 asked for stays 0x1000. Of 0x2 | 0x100
    // both bits are stored, but only 0x2 is passed on to the platform.
    const Case cases[] = {
        {"closed: anything goes", false, 0, 0x1000 | 0x1, true, 0x1001, nullptr},
        {"open: 0x1 cannot change", true, 0, 0x1000 | 0x1, true, 0, nullptr},
        {"open: remember bits may", true, 0, 0x1000 | 0x2000, true, 0x3000, nullptr},
        {"one of the bits already set", true, 0x1000, 0x1000 | 0x2000, true, 0x1000, nullptr},
        {"clearing bits none of which is set", true, 0x1000, 0x2000 | 0x4000, false, 0x1000, nullptr},
        {"maximize box goes to the platform", true, 0, 0x4, true, 0x4, "setStyle 4 1"},
        {"0x2 with a changeable bit", true, 0, 0x2 | 0x100, true, 0x102, "setStyle 2 1"},
        {"0x2 and 0x4 together are refused", true, 0, 0x2 | 0x4, true, 0, nullptr},
        {"follows-owner bit", true, 0x4000000, 0x4000000, false, 0, nullptr},
        {"hidden: the maximize box still goes to the platform", true, 0, 0x4, true, 0x4, "setStyle 4 1",
         true},
    };
    for (const Case& c : cases) {
        auto* window = new JournalWindow("w", UWindow::kDocument, FRect(0, 0, 200, 200), c.before);
        if (c.open) {
            ASSERT_TRUE(window->open());
        }
        if (c.hiddenAfterOpen) {
            ASSERT_TRUE(window->hide());
        }
        FakePlatformWindow* fake = factory.fakeOf(window);
        // Opening and hiding may have left calls of their own, so the list is emptied to count
        // just those made by setStyle. A window that was never opened has no fake.
        if (fake) fake->calls.clear();
        window->setStyle(c.bits, c.on);
        EXPECT_EQ(window->getStyle(), c.after) << c.what;
        if (fake) {
            auto calls = fake->callsStartingWith("setStyle");
            EXPECT_EQ(calls.size(), c.platformCall ? 1u : 0u) << c.what;
            if (c.platformCall && !calls.empty()) {
                EXPECT_EQ(calls[0], c.platformCall) << c.what;
            }
        }
        // An open window owns its creation reference and gives it up in close; a window that was
        // never opened still belongs to the test.
        if (c.open)
            window->close();
        else
            window->release();
    }
}

TEST_F(WindowLifecycle, showStatesReportEachTransitionToTheController) {
    struct Case {
        const char* what;
        std::vector<int32> states;
        std::vector<std::string> messages;
        int32 last;
    };
    // A state is left before the next one is entered, so going from 1 to 2 reports Minimized 0 and
    // then Maximized 1. A step to the current state reports nothing, and 7 leaves the window at
    // its initial 0.
    const Case cases[] = {
        {"minimize and restore", {1, 0}, {"c MsgWindowMinimized 1", "c MsgWindowMinimized 0"}, 0},
        {"maximize from minimized leaves minimized first",
         {1, 2},
         {"c MsgWindowMinimized 1", "c MsgWindowMinimized 0", "c MsgWindowMaximized 1"},
         2},
        {"minimize from maximized leaves maximized first",
         {2, 1},
         {"c MsgWindowMaximized 1", "c MsgWindowMaximized 0", "c MsgWindowMinimized 1"},
         1},
        {"the same state twice reports once", {2, 2}, {"c MsgWindowMaximized 1"}, 2},
        {"a state outside 0..2 is ignored", {7}, {}, 0},
    };
    for (const Case& c : cases) {
        JournalWindow* window = openWindow("w");
        auto* controller = new RecordingController("c");
        window->setController(controller);
        controller->release();
        windowJournal.clear();
        for (int32 state : c.states) window->setShowState(state);
        std::vector<std::string> got;
        // The common beginning "MsgWindowM" picks both the minimized and the maximized messages
        // and drops everything else the controller heard.
        for (const std::string& line : windowJournal)
            if (line.find("MsgWindowM") != std::string::npos) got.push_back(line);
        EXPECT_EQ(got, c.messages) << c.what;
        EXPECT_EQ(window->getShowState(), c.last) << c.what;
        // A state set on the window itself reaches the platform too, unlike one set through its
        // interface.
        EXPECT_EQ(factory.fakeOf(window)->showFlags, c.last) << c.what;
        window->setController(nullptr);
        window->close();
    }
}

TEST_F(WindowLifecycle, childWindowsFollowTheirOwnersShowStateBothWaysWhileTheSwitchIsOn) {
    struct Case {
        const char* what;
        bool follow;
        bool plainMinimizedStart, minimizableMinimizedStart;
        bool ownerMinimized;
        bool plainAfter, minimizableAfter;
    };
    // With the switch on, both children take the owner's new state. With it off, minimizing the
    // owner touches neither, and restoring it brings back just the child that has no minimize box,
    // as the user could not have minimized that one by its own button.
    const Case cases[] = {
        {"on: minimizing takes both along", true, false, false, true, true, true},
        {"on: restoring brings both back", true, true, true, false, false, false},
        {"off: minimizing leaves both", false, false, false, true, false, false},
        {"off: restoring brings back only the one without a box", false, true, true, false, false, true},
    };
    for (const Case& c : cases) {
        JournalWindow* owner = openWindow("owner");
        JournalWindow* plain = openWindow("plain", UWindow::kFloating);
        JournalWindow* minimizable = openWindow("minimizable", UWindow::kFloating, UWindow::kMinimizeBox);
        owner->addChildWindow(plain);
        owner->addChildWindow(minimizable);
        plain->setMinimized(c.plainMinimizedStart);
        minimizable->setMinimized(c.minimizableMinimizedStart);
        // The owner starts in the other state, so that its change is one.
        owner->setMinimized(!c.ownerMinimized);
        // Bringing the owner into its starting state may have changed the children, so their own
        // starting states are set a second time.
        plain->setMinimized(c.plainMinimizedStart);
        minimizable->setMinimized(c.minimizableMinimizedStart);
        // The switch is shared by all windows. It is turned on only around the change under test
        // and put back to off at once, so that neither the preparation above nor later tests run
        // with it.
        UWindow::setChildWindowsFollowOwner(c.follow);
        owner->setMinimized(c.ownerMinimized);
        UWindow::setChildWindowsFollowOwner(false);
        EXPECT_EQ(plain->isMinimized(), c.plainAfter) << c.what;
        EXPECT_EQ(minimizable->isMinimized(), c.minimizableAfter) << c.what;
        owner->close();
    }
}

TEST_F(WindowLifecycle, aRestoredOwnerRestoresOnlyChildrenWithoutAMinimizeBox) {
    JournalWindow* owner = openWindow("owner");
    JournalWindow* plain = openWindow("plain", UWindow::kFloating);
    JournalWindow* minimizable = openWindow("minimizable", UWindow::kFloating, UWindow::kMinimizeBox);
    owner->addChildWindow(plain);
    owner->addChildWindow(minimizable);
    // Both children are minimized before the owner, so the result comes from the restore alone.
    // The plain child returns and the one with the box stays down, the same rule as in the
    // switched-off case above.
    plain->setMinimized(true);
    minimizable->setMinimized(true);
    owner->setMinimized(true);
    owner->setMinimized(false);
    EXPECT_FALSE(plain->isMinimized());
    EXPECT_TRUE(minimizable->isMinimized());
    owner->close();
}

TEST_F(WindowLifecycle, windowInterfaceAnswersTheTypeNameAndForwardsTheRest) {
    struct Case {
        int32 type;
        const char16* name; // null: no value
    };
    // The desktop and render types have no name, and for them getValue returns null instead of an
    // empty text.
    const Case cases[] = {
        {UWindow::kDocument, u"document"}, {UWindow::kFloating, u"floating"},
        {UWindow::kModal, u"modal"},       {UWindow::kPopup, u"popup"},
        {UWindow::kFullScreen, u"full"},   {UWindow::kDesktopType, nullptr},
        {UWindow::kOverlay, u"overlay"},   {UWindow::kChild, u"child"},
        {UWindow::kRender, nullptr},
    };
    for (const Case& c : cases) {
        JournalWindow window("w", c.type);
        IValuePlug* value = window.getWindowInterface()->getValue("windowType");
        EXPECT_EQ(value != nullptr, c.name != nullptr) << c.type;
        if (value) {
            char16 text[IValuePlug::kTextBufferSize] = {};
            value->getText(text);
            EXPECT_EQ(std::u16string(text), std::u16string(c.name)) << c.type;
            // The value comes with a reference that belongs to the caller.
            value->release();
        }
        EXPECT_EQ(window.getWindowInterface()->getValue("other"), nullptr) << "no controller, no values";
    }

    JournalWindow* window = openWindow("w");
    IWindow* part = nullptr;
    // The interface is fetched the way an outside client does it. It carries a reference, which is
    // released before the close at the end.
    ASSERT_EQ(window->queryInterface(IWindow::iid, reinterpret_cast<void**>(&part)), kResultOk);
    part->setTitle(u"Mixer");
    EXPECT_EQ(std::u16string(part->getTitle()), u"Mixer");
    EXPECT_EQ(factory.fakeOf(window)->title, "Mixer");
    // Hiding is no close: the window stays open and the same interface can show it again.
    EXPECT_TRUE(part->show(false));
    EXPECT_FALSE(window->isShowing());
    EXPECT_TRUE(part->show(true));
    EXPECT_TRUE(window->isShowing());
    part->setShowState(UWindow::kMaximized);
    EXPECT_TRUE(window->isMaximized());
    // The window counts as maximized while the platform's flags stay 0, because the interface
    // records a state that has already changed outside. Passing it on would ask the platform to do
    // it again.
    EXPECT_EQ(factory.fakeOf(window)->showFlags, 0) << "a change from outside is only recorded";
    part->release();
    window->close();
}

TEST_F(WindowLifecycle, panelUsesThePanelBackgroundAndIsAFloatingWindow) {
    UPanel panel(URect(FRect(0, 0, 100, 100)), 0, u"panel");
    EXPECT_EQ(panel.getWindowType(), UWindow::kFloating);
    EXPECT_TRUE(panel.isTypeOf("UWindow"));
    EXPECT_TRUE(panel.isTypeOf("UView"));
    // With false as second argument the base classes are left out and just the panel's own class
    // would match.
    EXPECT_FALSE(panel.isTypeOf("UWindow", false));
    EXPECT_EQ(UWindow::cast(&panel), &panel);
    EXPECT_EQ(UWindow::fromUnknown(panel.getWindowInterface()), &panel);
}

// A copy of a window is a window of its own: the source's children and listeners know only the
// source, so the copy neither closes them nor tells them of its close, and a child that goes away
// leaves nothing behind in the copy.
TEST_F(WindowLifecycle, aCopyOfAWindowOwnsNoneOfTheSourcesWindowsOrListeners) {
    struct Listener : IWindowListener {
        void windowClosing(IWindow*) override { heard++; }
        int heard = 0;
    };
    Listener listener;
    auto* source = new UPanel(URect(FRect(0, 0, 200, 100)), UWindow::kRememberSize, u"panel");
    auto* child = new JournalWindow("child", UWindow::kPopup);
    source->addChildWindow(child);
    source->getWindowInterface()->addListener(&listener);

    // The copy is made while the source has both a child and a listener, so either would show up
    // in the copy if it were taken along.
    auto* copy = static_cast<UWindow*>(source->clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getStyle(), source->getStyle());
    // Destroys the child while the copy exists. Had the copy taken the child into its list, it
    // would now hold a pointer to a destroyed window, and closing the copy would use it.
    child->release(); // goes away without a close
    EXPECT_TRUE(journalHas("child destroyed"));
    ASSERT_TRUE(copy->getChildWindows().empty());
    copy->close();
    EXPECT_EQ(listener.heard, 0) << "the copy's close is not the source's";

    // The source was never opened, yet its close still tells the listener, exactly once.
    source->close();
    EXPECT_EQ(listener.heard, 1);
}
