// Native windows behind UI windows on a real X server: their window types, the close request,
// clicks reaching views at the right point, and modality that disables and gives back exactly
// the windows it took.
#include "tests/win/x11/typedwindow.h"
#include "tests/win/x11/x11fixture.h"

#include "tests/support/ui/fakeplatforminfo.h"

#include "sequencer/base/values/upoint.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/ui/window/core/windowmessages.h"
#include "sequencer/ui/window/desktop/udesktop.h"
#include "sequencer/win/events/modality.h"
#include "sequencer/win/plat/desktop.h"
#include "sequencer/win/plat/eventloop.h"
#include "sequencer/win/plat/window.h"
#include "sequencer/win/urect.h"
#include "sequencer/win/window/mswindow.h"

#include <X11/Xatom.h>
#include <X11/extensions/XTest.h>

#include <deque>
#include <string>
#include <vector>

namespace {

// Records each press and release it gets, in the view's own coordinates: a click at (120, 80) in
// the window reaches a view placed at (20, 30) as (100, 50). An empty list is how the tests show
// that a click was kept away, so both lists must be cleared between clicks.
class ClickView : public UView {
public:
    explicit ClickView(const FRect& frame) : UView(URect(frame), u"click") {}
    bool onMouseDown(const UPoint& where) override {
        downs.push_back(where);
        // Both handlers claim the event as handled. The click tests wait for the matching release
        // after a press.
        return true;
    }
    bool onMouseUp(const UPoint& where) override {
        ups.push_back(where);
        return true;
    }
    CmObject* clone() const override { return nullptr; }
    std::vector<UPoint> downs;
    std::vector<UPoint> ups;
};

using TestWindow = seamtest::TypedWindow;

// Answers the window's close requests as told.
class CloseController : public CmObject {
public:
    // Counts close requests and ignores every other message with 0. The count goes up before the
    // answer is given, so a test can wait on it even when the answer lets the window go.
    int32 handleMessage(FMessage* message) override {
        if (!message || !message->isMessage(WindowMessage::kCloseRequest)) return 0;
        ++requests;
        return answer;
    }
    CmObject* clone() const override { return nullptr; }
    // -1 refuses the close and 0 agrees to it. The default refuses, so a window stays open until a
    // test says otherwise.
    int32 answer = -1;
    int32 requests = 0;
};

// One UI window with its native window, shown.
struct Opened {
    // Plain pointers without a reference of their own: once the window has closed, neither may be
    // used through this record.
    TestWindow* window = nullptr;
    IPlatformWindow* platform = nullptr;
    // Stays 0 when the window has no platform window, which is what the tests' checks on the
    // handle catch.
    plat::HWnd hwnd = 0;
};

// Opens UI windows together with their native windows and remembers them, so that TearDown can
// close whatever a test left open. Input comes from the tester connection, so it travels through
// the server before the program's loop sees it; this is why the tests pump instead of checking
// right after a click.
class NativeWindows : public seamtest::X11Test {
protected:
    void SetUp() override {
        seamtest::X11Test::SetUp();
        // A skip in the base SetUp only returns from that method, so it has to be checked here.
        // The desktop then stays null, which TearDown allows for.
        if (IsSkipped()) return;
        // The modal stack is shared by the whole process. It is emptied before and after each
        // test, so that a failed test can't leave a modal window behind for the next one.
        ModalWindowStack::reset();
        // The desktop keeps the window under the mouse and the modal-section count; it places
        // windows on the server's monitors.
        info.setMonitors(seamtest::serverMonitors());
        // Made after the monitors are set, so that the desktop finds the server's real layout in
        // the platform info from the start.
        desktop = new UDesktop;
    }
    void TearDown() override {
        // An open window holds itself and lets go when it closes.
        for (Opened& o : opened)
            if (o.window->isWindowOpen()) o.window->close();
        opened.clear();
        // The desktop goes after the windows are closed, since it keeps track of them while they
        // live. It is null when SetUp ended early on a skip.
        if (desktop) desktop->release();
        desktop = nullptr;
        ModalWindowStack::reset();
        seamtest::X11Test::TearDown();
    }

    // Opens a window and returns once it has been painted, so the caller can click on it or read
    // its properties at once. The reference stays valid while further windows are opened, because
    // a deque's push_back doesn't move its elements; it ends when the entry is popped. Failures
    // here are only noted, so callers check the handle before going on.
    Opened& open(int32 type, uint32 style, const FRect& frame) {
        Opened o;
        o.window = new TestWindow(type, style, frame);
        EXPECT_TRUE(o.window->open());
        o.platform = o.window->getPlatformWindow();
        EXPECT_NE(MsWindow::cast(o.platform), nullptr) << "the window's platform window is no MsWindow";
        if (o.platform) {
            // The platform window hands out its handle as a pointer, while the plat functions take
            // an integer; the step through uintptr_t keeps the value.
            o.hwnd = static_cast<plat::HWnd>(reinterpret_cast<uintptr_t>(o.platform->getHandle()));
            TestWindow* w = o.window;
            EXPECT_TRUE(pumpUntil([w] { return w->draws > 0; })) << "the window was never painted";
            settle(50); // the seam sends its requests to the server when it next waits
        }
        opened.push_back(o);
        return opened.back();
    }

    // Reads the first _NET_WM_WINDOW_TYPE atom from the server, as a window manager would, and
    // returns its name. The answer is empty when the property is absent or can't be read, so a
    // comparison with an expected name fails instead of crashing.
    std::string windowTypeOf(plat::HWnd hwnd) {
        const Atom property = XInternAtom(tester, "_NET_WM_WINDOW_TYPE", False);
        Atom type = 0;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        std::string name;
        if (XGetWindowProperty(tester, hwnd, property, 0, 1, False, XA_ATOM, &type, &format, &count, &after,
                               &data) == Success &&
            data && count == 1) {
            // Xlib returns properties of format 32 as an array of longs, whatever the size of a
            // long, so the data can be read as an Atom on 64-bit systems too.
            char* text = XGetAtomName(tester, *reinterpret_cast<Atom*>(data));
            if (text) name = text;
            XFree(text);
        }
        if (data) XFree(data);
        return name;
    }

    // Pumps for a short while so that input sent by the tester arrives or surely does not.
    void settle(uint32 ms = 150) {
        const uint32 end = plat::getTickCount() + ms;
        // The signed difference stays right when the 32-bit tick count wraps: with an end of 0x86
        // and a current tick of 0xFFFFFFF8 it is -142, so the wait goes on. A plain comparison
        // would stop at once. The timeout is 100 ms longer, so that normally the condition ends
        // the wait.
        pumpUntil([end] { return static_cast<int32>(plat::getTickCount() - end) >= 0; }, ms + 100);
    }

    // Belongs to the fixture and so outlives the desktop, which TearDown releases before the
    // members are destroyed.
    FakePlatformInfo info;
    UDesktop* desktop = nullptr;
    std::deque<Opened> opened; // references to its elements stay valid as it grows
};

constexpr uint32 kDocumentStyle = kStyleFramed | kStyleMinimizeCaption | kStyleSizable;
constexpr uint32 kMsWindowDialogStyle = kStyleFramed | kStyleSystemCaption;

TEST_F(NativeWindows, windowTypesFollowTheRoleTable) {
    struct Case {
        int32 type;
        uint32 style;
        const char* netType;
    };
    const Case cases[] = {
        {kDocumentWindow, kDocumentStyle, "_NET_WM_WINDOW_TYPE_NORMAL"},
        {kPanelWindow, kStyleFramed | kStyleCaptionOnly, "_NET_WM_WINDOW_TYPE_UTILITY"},
        {kModalDialogWindow, kMsWindowDialogStyle, "_NET_WM_WINDOW_TYPE_DIALOG"},
    };
    // Windows are 160 wide and start 200 apart, at 40, 240 and 440, so none covers another and
    // each one gets painted.
    int32 x = 40;
    for (const Case& c : cases) {
        Opened& o = open(c.type, c.style, FRect(x, 40, x + 160, 140));
        ASSERT_NE(o.hwnd, 0u);
        EXPECT_EQ(windowTypeOf(o.hwnd), c.netType) << c.type;
        EXPECT_EQ(MsWindow::fromHandle(o.hwnd), MsWindow::cast(o.platform));
        x += 200;
    }
}

TEST_F(NativeWindows, deleteWindowAsksForTheCloseAndARefusalKeepsTheWindow) {
    Opened& o = open(kDocumentWindow, kDocumentStyle, FRect(60, 60, 260, 200));
    ASSERT_NE(o.hwnd, 0u);
    auto* controller = new CloseController;
    o.window->setController(static_cast<FObject*>(controller));
    // Sends what a window manager sends when the user clicks the close button. With an empty event
    // mask the server delivers the event to the client that created the window, so it arrives in
    // the program's own loop.
    auto deleteWindow = [&] {
        XEvent ev{};
        ev.xclient.type = ClientMessage;
        ev.xclient.window = o.hwnd;
        ev.xclient.message_type = XInternAtom(tester, "WM_PROTOCOLS", False);
        ev.xclient.format = 32;
        // The first data word names the protocol and the second carries a timestamp, as
        // WM_PROTOCOLS messages require.
        ev.xclient.data.l[0] = static_cast<long>(XInternAtom(tester, "WM_DELETE_WINDOW", False));
        ev.xclient.data.l[1] = CurrentTime;
        XSendEvent(tester, o.hwnd, False, NoEventMask, &ev);
        XSync(tester, False);
    };
    struct Case {
        int32 answer;
        bool staysOpen;
    };
    // Two refusals in a row show that a refused window can be asked again; the agreement comes
    // last because it ends the window.
    const Case cases[] = {{-1, true}, {-1, true}, {0, false}};
    int32 asked = 0;
    for (const Case& c : cases) {
        controller->answer = c.answer;
        deleteWindow();
        ++asked;
        // Waits for an exact count, which rises by one for each message sent: 1, 2, then 3.
        EXPECT_TRUE(pumpUntil([&] { return controller->requests == asked; }));
        settle(50);
        if (!c.staysOpen) break; // the window is gone: nothing of it may be touched
        EXPECT_TRUE(o.window->isWindowOpen()) << c.answer;
        EXPECT_TRUE(plat::isWindow(o.hwnd));
    }
    // The agreed close destroyed the native window.
    EXPECT_FALSE(plat::isWindow(o.hwnd));
    // The window is gone, so its entry must leave the list, or TearDown would call isWindowOpen on
    // a dead object. The reference o is invalid from here on.
    opened.pop_back();
    controller->release();
}

TEST_F(NativeWindows, clicksReachTheViewAtItsClientPoint) {
    Opened& o = open(kDocumentWindow, 0, FRect(100, 100, 400, 300));
    ASSERT_NE(o.hwnd, 0u);
    auto* view = new ClickView(FRect(20, 30, 220, 130));
    o.window->addSubView(view);
    const plat::Point origin = plat::clientOrigin(o.hwnd);
    struct Case {
        int32 x, y; // client coordinates of the window
    };
    // The view's first pixel, its middle and its last pixel. The frame's right and bottom edges
    // lie outside it, so (219, 129) is the last point that hits and arrives as (199, 99).
    const Case cases[] = {{20, 30}, {120, 80}, {219, 129}};
    for (const Case& c : cases) {
        view->downs.clear();
        view->ups.clear();
        click(origin.x + c.x, origin.y + c.y);
        // The release comes after the press, so once it is there the list of presses is complete
        // and can be checked for exactly one.
        EXPECT_TRUE(pumpUntil([view] { return !view->ups.empty(); })) << c.x << "," << c.y;
        ASSERT_EQ(view->downs.size(), 1u);
        EXPECT_EQ(view->downs[0].x, c.x - 20);
        EXPECT_EQ(view->downs[0].y, c.y - 30);
        ASSERT_EQ(view->ups.size(), 1u);
        EXPECT_EQ(view->ups[0].x, c.x - 20);
        EXPECT_EQ(view->ups[0].y, c.y - 30);
    }
    // Outside the view the window itself hears the click, not the view.
    view->downs.clear();
    // Still inside the window's 300 by 200 client area, but right of the view's edge at 220 and
    // below its edge at 130.
    click(origin.x + 250, origin.y + 150);
    // There is no event to wait for when nothing should arrive, so this gives a stray click time
    // to show up.
    settle();
    EXPECT_TRUE(view->downs.empty());
}

TEST_F(NativeWindows, modalDialogKeepsClicksFromTheDocumentAndGivesBackExactlyWhatItTook) {
    Opened& document = open(kDocumentWindow, 0, FRect(50, 50, 350, 300));
    Opened& panel = open(kPanelWindow, 0, FRect(400, 50, 550, 200));
    Opened& idle = open(kPanelWindow, 0, FRect(600, 50, 700, 200));
    Opened& dialog = open(kModalDialogWindow, kMsWindowDialogStyle, FRect(120, 320, 320, 420));
    ASSERT_TRUE(document.hwnd && panel.hwnd && idle.hwnd && dialog.hwnd);
    auto* view = new ClickView(FRect(0, 0, 300, 250));
    document.window->addSubView(view);
    // Leaving the modal state must enable only what entering it disabled. A window that was
    // disabled before shows the difference: enabling everything would wake it too.
    plat::enableWindow(idle.hwnd, false); // disabled before the dialog: stays so

    dialog.platform->setModal(IPlatformWindow::kModal);
    EXPECT_EQ(dialog.platform->getModalState(), IPlatformWindow::kModal);
    EXPECT_FALSE(plat::isEnabled(document.hwnd));
    EXPECT_FALSE(plat::isEnabled(panel.hwnd));
    EXPECT_TRUE(plat::isEnabled(dialog.hwnd));

    const plat::Point origin = plat::clientOrigin(document.hwnd);
    click(origin.x + 100, origin.y + 100);
    settle();
    EXPECT_TRUE(view->downs.empty());

    // Setting the same state again changes nothing.
    dialog.platform->setModal(IPlatformWindow::kModal);
    // One section for two identical requests, so the single kNotModal below is enough to end it.
    EXPECT_EQ(modalSectionCount(), 1);

    dialog.platform->setModal(IPlatformWindow::kNotModal);
    EXPECT_TRUE(plat::isEnabled(document.hwnd));
    EXPECT_TRUE(plat::isEnabled(panel.hwnd));
    EXPECT_FALSE(plat::isEnabled(idle.hwnd));
    // The same point as before. That this click arrives proves the first one was held back by the
    // modal state and didn't simply miss the view.
    click(origin.x + 100, origin.y + 100);
    EXPECT_TRUE(pumpUntil([view] { return !view->downs.empty(); }));
}

// Each modal window gives back its own share only. The outer dialog disabled the document, so the
// document stays disabled when the inner dialog leaves and wakes only when the outer one does.
TEST_F(NativeWindows, nestedDialogDisablesTheOuterAndHandsItBack) {
    Opened& document = open(kDocumentWindow, 0, FRect(50, 50, 350, 300));
    Opened& outer = open(kModalDialogWindow, kMsWindowDialogStyle, FRect(400, 50, 600, 200));
    Opened& inner = open(kModalDialogWindow, kMsWindowDialogStyle, FRect(400, 250, 600, 400));
    ASSERT_TRUE(document.hwnd && outer.hwnd && inner.hwnd);

    outer.platform->setModal(IPlatformWindow::kModal);
    EXPECT_FALSE(plat::isEnabled(inner.hwnd)); // open already: the outer dialog takes it too
    plat::enableWindow(inner.hwnd, true);      // as a dialog opened inside would be
    // Finds the document disabled already and so takes just the outer dialog.
    inner.platform->setModal(IPlatformWindow::kModal);
    EXPECT_FALSE(plat::isEnabled(document.hwnd));
    EXPECT_FALSE(plat::isEnabled(outer.hwnd));
    EXPECT_TRUE(plat::isEnabled(inner.hwnd));

    inner.platform->setModal(IPlatformWindow::kNotModal);
    EXPECT_TRUE(plat::isEnabled(outer.hwnd));
    EXPECT_FALSE(plat::isEnabled(document.hwnd));
    // With the inner dialog gone, the outer one is the modal window again.
    EXPECT_EQ(getModalWindow(), outer.hwnd);

    outer.platform->setModal(IPlatformWindow::kNotModal);
    EXPECT_TRUE(plat::isEnabled(document.hwnd));
    EXPECT_EQ(getModalWindow(), 0u);
}

// The native window is made directly through MsWindow::create and not through open(), so it isn't
// in the fixture's list and the test has to release both halves itself.
TEST_F(NativeWindows, nativeWindowGoneWhileModalGivesBackWhatItDisabled) {
    Opened& document = open(kDocumentWindow, 0, FRect(50, 50, 350, 300));
    ASSERT_NE(document.hwnd, 0u);
    auto* dialogWindow = new TestWindow(kModalDialogWindow, kMsWindowDialogStyle, FRect(400, 50, 600, 200));
    IPlatformWindow* dialog = MsWindow::create(dialogWindow, nullptr);
    ASSERT_NE(dialog, nullptr);
    dialog->show(true);
    dialog->setModal(IPlatformWindow::kModal);
    EXPECT_FALSE(plat::isEnabled(document.hwnd));
    // Released while still modal, without a kNotModal first: the end of the native window must
    // itself enable the document and close the section, or the program would stay locked behind a
    // dialog that no longer exists.
    dialog->release();
    EXPECT_TRUE(plat::isEnabled(document.hwnd));
    EXPECT_EQ(getModalWindow(), 0u);
    EXPECT_EQ(modalSectionCount(), 0);
    dialogWindow->release();
}

// Ends the running modal loop from inside it, after a click on the document window.
IPlatformWindow* gLoopDialog = nullptr;
// The timer callback is a plain function without a context argument, so the test passes it what it
// needs through these globals, which must be set before the timer starts.
int32 gLoopTicks = 0;
plat::Point gLoopClick;

// Runs from inside the modal loop. The first tick clicks at gLoopClick and the tenth ends the
// loop; the ticks between, about 180 ms at 20 ms each, leave the click time to arrive while the
// loop is still running.
void loopTick(plat::HWnd, uint32, uint64 id, uint32) {
    ++gLoopTicks;
    if (gLoopTicks == 1) {
        // Opens a connection of its own, as the fixture's is out of reach here. Without one the
        // click is left out, but the tenth tick still ends the loop.
        Display* tester = XOpenDisplay(nullptr);
        if (tester) {
            // Screen -1 means the screen the pointer is on.
            XTestFakeMotionEvent(tester, -1, gLoopClick.x, gLoopClick.y, CurrentTime);
            XTestFakeButtonEvent(tester, 1, True, CurrentTime);
            XTestFakeButtonEvent(tester, 1, False, CurrentTime);
            // Makes sure the server has handled the requests before the connection closes.
            XSync(tester, False);
            XCloseDisplay(tester);
        }
    }
    if (gLoopTicks == 10) {
        // The timer is stopped first, so that no further tick can use gLoopDialog after the test
        // has set it back to null.
        plat::killTimer(0, id);
        gLoopDialog->setModal(IPlatformWindow::kNotModal);
    }
}

TEST_F(NativeWindows, modalLoopRunsUntilTheStateChangesAndKeepsClicksFromTheDocument) {
    Opened& document = open(kDocumentWindow, 0, FRect(50, 50, 350, 300));
    Opened& dialog = open(kModalDialogWindow, kMsWindowDialogStyle, FRect(400, 50, 600, 200));
    ASSERT_TRUE(document.hwnd && dialog.hwnd);
    auto* view = new ClickView(FRect(0, 0, 300, 250));
    document.window->addSubView(view);
    gLoopDialog = dialog.platform;
    gLoopTicks = 0;
    gLoopClick = plat::clientOrigin(document.hwnd);
    // Moved 100 pixels in from the client corner, which lies within the view of 300 by 250; a
    // click missing the view would prove nothing.
    gLoopClick.x += 100;
    gLoopClick.y += 100;
    // Has to be started before setModal, which doesn't return until the loop has ended and needs
    // this timer to end it.
    plat::setTimer(0, 0, 20, &loopTick);
    dialog.platform->setModal(IPlatformWindow::kModalLoop);
    // Back here only after the timer ended the modal state from inside the loop.
    EXPECT_GE(gLoopTicks, 10);
    EXPECT_EQ(dialog.platform->getModalState(), IPlatformWindow::kNotModal);
    EXPECT_TRUE(plat::isEnabled(document.hwnd));
    // The click during the loop never reached the document's views.
    settle();
    EXPECT_TRUE(view->downs.empty());
    gLoopDialog = nullptr;
}

// Entering kModal and then kModalLoop must count as one modal section. The timer's single
// kNotModal then has to bring the section count to 0, empty the modal stack and enable the
// document.
TEST_F(NativeWindows, modalWindowRunningItsLoopAfterwardsGivesBackEverythingWithOneLeave) {
    Opened& document = open(kDocumentWindow, 0, FRect(50, 50, 350, 300));
    Opened& dialog = open(kModalDialogWindow, kMsWindowDialogStyle, FRect(400, 50, 600, 200));
    ASSERT_TRUE(document.hwnd && dialog.hwnd);
    dialog.platform->setModal(IPlatformWindow::kModal);
    gLoopDialog = dialog.platform;
    gLoopTicks = 0;
    gLoopClick = plat::clientOrigin(document.hwnd);
    plat::setTimer(0, 0, 20, &loopTick);
    // Modal already: the loop starts without taking another section.
    dialog.platform->setModal(IPlatformWindow::kModalLoop);
    EXPECT_EQ(dialog.platform->getModalState(), IPlatformWindow::kNotModal);
    EXPECT_EQ(modalSectionCount(), 0);
    EXPECT_TRUE(plat::isEnabled(document.hwnd));
    EXPECT_EQ(getModalWindow(), 0u);
    EXPECT_EQ(ModalWindowStack::top(), nullptr);
    gLoopDialog = nullptr;
}

TEST_F(NativeWindows, answersItsInterfacesAndTypeTests) {
    Opened& document = open(kDocumentWindow, 0, FRect(50, 50, 350, 300));
    ASSERT_NE(document.platform, nullptr);
    MsWindow* object = MsWindow::cast(document.platform);
    ASSERT_NE(object, nullptr);
    struct Case {
        const char* what;
        TUID iid;
        void* expected; // null: no interface
    };
    const TUID unknownId = makeTUID(0x12345678, 0x9ABCDEF0, 0x12345678, 0x9ABCDEF0);
    // The expected pointers are compared as plain addresses, so each must be the exact base part
    // of the object. FUnknown is reached by way of FObject, because that base's FUnknown is the
    // one the object answers with.
    const Case cases[] = {
        {"platform window", IPlatformWindow::iid, static_cast<IPlatformWindow*>(object)},
        {"platform window extension", IPlatformWindow::extensionIid, static_cast<IPlatformWindow*>(object)},
        {"offscreen update", IOffscreenUpdate::iid, static_cast<IOffscreenUpdate*>(object)},
        {"unknown", FUnknown::iid, static_cast<FUnknown*>(static_cast<FObject*>(object))},
        {"other id", unknownId, nullptr},
    };
    for (const Case& c : cases) {
        // Starts as a pointer that is neither null nor valid, so the check on the unknown id
        // proves that a failed query writes null.
        void* answer = reinterpret_cast<void*>(1);
        const tresult result = object->queryInterface(c.iid, &answer);
        EXPECT_EQ(result, c.expected ? kResultOk : kNoInterface) << c.what;
        EXPECT_EQ(answer, c.expected) << c.what;
        // A successful query adds a reference that the caller has to give back; without this the
        // window would outlive the test.
        if (c.expected) static_cast<FUnknown*>(static_cast<FObject*>(object))->release();
    }
    for (const char* name : {"MsWindow", "CmObject", "FObject"}) EXPECT_TRUE(object->isTypeOf(name)) << name;
    EXPECT_FALSE(object->isTypeOf("MsControl"));
    EXPECT_EQ(MsWindow::fromHandle(document.hwnd), object);
}

// Being open is enough for the dialog to be preferred: setModal isn't called here. A handle of 0
// asks findOwnerWindow to fill in an owner, while any other value is kept, even when a dialog is
// open.
TEST_F(NativeWindows, nativeModalOwnerIsTheOpenDialogBeforeAnyOtherWindow) {
    Opened& document = open(kDocumentWindow, 0, FRect(50, 50, 350, 300));
    plat::HWnd owner = 0;
    findOwnerWindow(owner);
    EXPECT_EQ(owner, document.hwnd);
    Opened& dialog = open(kModalDialogWindow, kMsWindowDialogStyle, FRect(400, 50, 600, 200));
    owner = 0;
    findOwnerWindow(owner);
    EXPECT_EQ(owner, dialog.hwnd);
    // A given owner stays.
    owner = document.hwnd;
    findOwnerWindow(owner);
    EXPECT_EQ(owner, document.hwnd);
}

TEST_F(NativeWindows, fullOpacityDropsTheLayeredStyleAndOverlaysKeepTheirs) {
    Opened& panel = open(kPanelWindow, 0, FRect(400, 50, 550, 200));
    ASSERT_NE(panel.hwnd, 0u);
    auto layered = [&panel] {
        return (plat::getWindowLong(panel.hwnd, plat::GWL_EXSTYLE) & plat::WS_EX_LAYERED) != 0;
    };
    struct Case {
        float opacity;
        bool layered;
    };
    // Translucent and opaque values take turns, so after the first each case has to change the
    // style and can't pass on what the last one left. 1.5 lies above the range and counts as fully
    // opaque.
    const Case cases[] = {{0.5f, true}, {1.0f, false}, {0.25f, true}, {1.5f, false}};
    for (const Case& c : cases) {
        panel.platform->setOpacity(c.opacity);
        EXPECT_EQ(layered(), c.layered) << c.opacity;
    }
}

TEST_F(NativeWindows, documentWindowNeverBecomesModal) {
    Opened& document = open(kDocumentWindow, 0, FRect(50, 50, 350, 300));
    Opened& panel = open(kPanelWindow, 0, FRect(400, 50, 550, 200));
    ASSERT_TRUE(document.hwnd && panel.hwnd);
    // No timer is set here, so if the document accepted kModalLoop nothing would end its loop. The
    // request has to return at once.
    for (int32 state : {IPlatformWindow::kModal, IPlatformWindow::kModalLoop}) {
        document.platform->setModal(state);
        EXPECT_EQ(document.platform->getModalState(), IPlatformWindow::kNotModal) << state;
        EXPECT_EQ(modalSectionCount(), 0) << state;
        EXPECT_TRUE(plat::isEnabled(panel.hwnd)) << state;
    }
}

TEST_F(NativeWindows, unknownModalStateChangesNothing) {
    Opened& document = open(kDocumentWindow, 0, FRect(50, 50, 350, 300));
    Opened& dialog = open(kModalDialogWindow, kMsWindowDialogStyle, FRect(400, 50, 600, 200));
    Opened& panel = open(kPanelWindow, 0, FRect(400, 250, 550, 400));
    ASSERT_TRUE(document.hwnd && dialog.hwnd && panel.hwnd);
    dialog.platform->setModal(IPlatformWindow::kModal);
    // The unknown states go to the panel while the dialog holds the one modal section. The request
    // must neither open a second section, nor end the dialog's, nor make the panel the modal
    // window.
    for (int32 state : {3, -1, 100}) {
        panel.platform->setModal(state);
        EXPECT_EQ(panel.platform->getModalState(), IPlatformWindow::kNotModal) << state;
        EXPECT_EQ(modalSectionCount(), 1) << state;
        EXPECT_FALSE(plat::isEnabled(document.hwnd)) << state;
        EXPECT_EQ(getModalWindow(), dialog.hwnd) << state;
    }
    dialog.platform->setModal(IPlatformWindow::kNotModal);
    EXPECT_TRUE(plat::isEnabled(document.hwnd));
}

// The overlay is made directly over the document's platform window, so it isn't in the fixture's
// list. It is released by the test while its parent is still open, and before the UI window it was
// made for.
TEST_F(NativeWindows, overlaySitsOverItsParentWithoutTooltipOrGrip) {
    // The size grip style is needed for the contrast: the parent has a tooltip and a grip, so
    // their absence on the overlay means something.
    Opened& document = open(kDocumentWindow, kStyleSizable | kStyleSizeGrip, FRect(50, 50, 350, 300));
    ASSERT_NE(document.hwnd, 0u);
    MsWindow* parent = MsWindow::cast(document.platform);
    ASSERT_NE(parent, nullptr);
    EXPECT_NE(parent->getTooltip(), 0u);
    EXPECT_NE(parent->getSizeGrip(), 0u);

    auto* overlayWindow = new TestWindow(kOverlayWindow, 0, FRect(60, 60, 160, 120));
    IPlatformWindow* overlay =
        MsWindow::createOverlay(overlayWindow, FRect(60, 60, 160, 120), document.platform);
    ASSERT_NE(overlay, nullptr);
    MsWindow* object = MsWindow::cast(overlay);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->getTooltip(), 0u);
    EXPECT_EQ(object->getSizeGrip(), 0u);
    EXPECT_EQ(plat::getParent(object->getHwnd()), document.hwnd);
    // Only overlays have an offscreen context; a non-overlay asks in vain.
    EXPECT_NE(overlay->getOffscreenDC(), nullptr);
    EXPECT_EQ(document.platform->getOffscreenDC(), nullptr);
    // An overlay over a non-MsWindow parent is refused.
    EXPECT_EQ(MsWindow::createOverlay(overlayWindow, FRect(0, 0, 10, 10), nullptr), nullptr);
    overlay->release();
    overlayWindow->release();
}

} // namespace
