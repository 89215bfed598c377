// Plug-in editors embedded by X window id: a test editor on a connection of its own puts its
// window into the wrapper window of a `UPlugView` in a real UI window, attaching while the wrapper
// waits under the hidden frame; its resize request grows the UI window by the same amount.
#include "tests/win/x11/x11fixture.h"

#include "sequencer/foundation/modules/ipluginview.h"
#include "sequencer/ui/window/controller/ucontroller.h"
#include "sequencer/ui/window/desktop/udesktop.h"
#include "sequencer/ui/window/windows/uwindow.h"
#include "sequencer/win/events/mseventhandler.h"
#include "sequencer/win/plugview/iviewwrapper.h"
#include "sequencer/win/plugview/uplugview.h"
#include "sequencer/win/plugview/uplugviewobsolete.h"
#include "sequencer/win/window/iplatformwindow.h"

#include <X11/Xlib.h>

#include <algorithm>
#include <vector>

using namespace plat;

namespace {

// Lists the direct children only, not deeper descendants. A failed query and a window without
// children both come back as an empty vector.
std::vector<Window> childrenOf(Display* display, Window window) {
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    std::vector<Window> out;
    if (!XQueryTree(display, window, &root, &parent, &children, &count)) return out;
    out.assign(children, children + count);
    // Xlib allocates the list and the caller frees it; with no children the pointer stays null and
    // there is nothing to free.
    if (children) XFree(children);
    return out;
}

// Gives 0 when the query fails, and also for the root window, which has no parent.
Window parentOf(Display* display, Window window) {
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display, window, &root, &parent, &children, &count)) return 0;
    if (children) XFree(children);
    return parent;
}

// An editor that lives in another process as far as X is concerned: its own connection, its
// own window made inside the parent it is given by id.
class ForeignEditor : public FObject, public IPluxPlugView {
public:
    explicit ForeignEditor(const char* displayName) { connection = XOpenDisplay(displayName); }
    ~ForeignEditor() override {
        if (connection) XCloseDisplay(connection);
    }
    tresult queryInterface(const TUID& iid, void** obj) override {
        // The reference is added before the pointer is handed out, so the caller owns one and must
        // release it. Other ids go to FObject, which decides on them.
        if (iid == IPluxPlugView::iid) {
            addRef();
            *obj = static_cast<IPluxPlugView*>(this);
            return kResultOk;
        }
        return FObject::queryInterface(iid, obj);
    }
    // Both base classes declare the counting methods; sending them to FObject keeps a single
    // count, whichever interface pointer the caller holds.
    uint32 addRef() override { return FObject::addRef(); }
    uint32 release() override { return FObject::release(); }

    tresult isPlatformTypeSupported(const char8* type) override {
        return std::string(type) == "XID" ? kResultOk : kResultFalse;
    }
    tresult attached(void* parent, const char8*) override {
        // The pointer's value is the X window id itself, not an address, so it is converted back
        // to a number and never dereferenced.
        const Window host = static_cast<Window>(reinterpret_cast<uintptr_t>(parent));
        XSync(connection, False);
        // Recorded during the call because the wrapper moves afterwards: the test later compares
        // this with the hidden frame, while a fresh query by then gives the editor window.
        hostParentWhenAttached = parentOf(connection, host);
        // The right and bottom edges serve as width and height, which holds while left and top are
        // 0: the default size gives 240 x 160.
        window = XCreateSimpleWindow(connection, host, 0, 0, static_cast<unsigned>(size.right),
                                     static_cast<unsigned>(size.bottom), 0, 0, 0x3366CC);
        XMapWindow(connection, window);
        // Waits until the server has handled the creation and mapping, so another connection can
        // find the window as soon as attached() returns.
        XSync(connection, False);
        return kResultOk;
    }
    tresult removed() override {
        if (window) XDestroyWindow(connection, window);
        XSync(connection, False);
        // Zero marks the editor as detached: a second removed() destroys nothing, onSize() stops
        // touching the server, and the tests read it as proof that removed() ran.
        window = 0;
        return kResultOk;
    }
    tresult onWheel(float) override { return kResultFalse; }
    tresult onKeyDown(char16, int16, int16) override { return kResultFalse; }
    tresult onKeyUp(char16, int16, int16) override { return kResultFalse; }
    tresult getSize(ViewRect* out) override {
        *out = size;
        return kResultOk;
    }
    tresult onSize(ViewRect* newSize) override {
        // The size is kept even without a window, so a later attached() creates the window from
        // it.
        size = *newSize;
        if (window) {
            // X refuses a width or height of 0, and a negative difference would turn into a huge
            // unsigned number, so each side is at least 1: edges 50 and 50 give 1, not 0.
            XResizeWindow(connection, window, static_cast<unsigned>(std::max(1, size.right - size.left)),
                          static_cast<unsigned>(std::max(1, size.bottom - size.top)));
            XSync(connection, False);
        }
        return kResultOk;
    }
    tresult onFocus(bool) override { return kResultFalse; }
    tresult setFrame(IPluxPlugFrame* newFrame) override {
        // A plain pointer without a reference of its own; the test sends its resize request
        // through it.
        frame = newFrame;
        return kResultOk;
    }
    tresult canResize() override { return kResultOk; }
    tresult checkSizeConstraint(ViewRect*) override { return kResultOk; }

    Display* connection = nullptr;
    Window window = 0;
    Window hostParentWhenAttached = 0;
    ViewRect size{0, 0, 240, 160};
    IPluxPlugFrame* frame = nullptr;
};

// A first-generation editor on a connection of its own: its window goes into the bare child
// window it is given; it counts its idle calls.
class ForeignOldEditor : public FObject, public IPluginEditorViewOld {
public:
    ForeignOldEditor() { connection = XOpenDisplay(""); }
    ~ForeignOldEditor() override {
        if (connection) XCloseDisplay(connection);
    }
    tresult queryInterface(const TUID& iid, void** obj) override {
        if (iid == IPluginEditorViewOld::iid) {
            addRef();
            *obj = static_cast<IPluginEditorViewOld*>(this);
            return kResultOk;
        }
        return FObject::queryInterface(iid, obj);
    }
    uint32 addRef() override { return FObject::addRef(); }
    uint32 release() override { return FObject::release(); }

    tresult attached(void* parent) override {
        // Kept beside the editor's own window because resizeHost() changes the window that was
        // given, not the one made inside it.
        host = static_cast<Window>(reinterpret_cast<uintptr_t>(parent));
        window = XCreateSimpleWindow(connection, host, 0, 0, 100, 80, 0, 0, 0xCC6633);
        XMapWindow(connection, window);
        XSync(connection, False);
        return kResultOk;
    }
    tresult removed() override {
        // Destroys only the window made in attached(); the host belongs to whoever passed it in
        // and is merely forgotten below.
        if (window) XDestroyWindow(connection, window);
        XSync(connection, False);
        window = 0;
        host = 0;
        return kResultOk;
    }
    tresult idle() override {
        ++idles;
        return kResultOk;
    }
    tresult onWheel(float) override { return kResultFalse; }
    tresult onKeyDown(char8, int16, int16) override { return kResultFalse; }
    tresult onSize(ViewRect*) override {
        // Only counts the call: the given size is ignored and the editor's own window stays at 100
        // x 80.
        ++sizes;
        return kResultOk;
    }
    // Sizes the window it was given, as an editor that grows its own panel does.
    void resizeHost(unsigned int width, unsigned int height) {
        // The request goes out on the editor's connection, so the program hears of the new size
        // only through the server. It needs a host, so call it between attached() and removed().
        XResizeWindow(connection, host, width, height);
        XSync(connection, False);
    }

    Display* connection = nullptr;
    Window host = 0;
    Window window = 0;
    int32 idles = 0;
    int32 sizes = 0;
};

// Counts the idle steps of the UI controller.
class StepCounter : public CmObject {
public:
    int32 handleMessage(FMessage*) override {
        // Any message counts as one step, whatever it contains, so register this listener only
        // where idle messages arrive.
        ++steps;
        return 1;
    }
    CmObject* clone() const override { return nullptr; }
    int32 steps = 0;
};

class PlugViewEditorWindow : public UWindow {
public:
    PlugViewEditorWindow() : UWindow(URect(FRect(120, 120, 520, 420)), 0, u"Plug-in editor") {}
    int32 getWindowType() const override { return 1; }
};

class PlugViewsOnX : public seamtest::X11Test {
protected:
    void SetUp() override {
        X11Test::SetUp();
        // A skip in the base SetUp() returns only from that function, so it is checked again here.
        // The controller then stays null, which TearDown() relies on.
        if (IsSkipped()) return;
        controller = new UController;
        desktop = new UDesktop;
        // The hidden frame under which a wrapper waits while its plug-in attaches.
        frame = makeWindow({0, 0, 10, 10}, Role::Hidden);
        MsEventHandler::setFrameWindow(frame);
    }
    void TearDown() override {
        // TearDown() also runs after a skipped SetUp(), when there is nothing to undo. Otherwise
        // the frame is unregistered first, then the desktop goes before the controller, and the X
        // side comes last.
        if (controller) {
            MsEventHandler::setFrameWindow(0);
            desktop->release();
            delete controller;
        }
        X11Test::TearDown();
    }

    UController* controller = nullptr;
    UDesktop* desktop = nullptr;
    HWnd frame = 0;
};

} // namespace

TEST_F(PlugViewsOnX, aForeignEditorEmbedsInTheWrapperAndItsResizeGrowsTheWindow) {
    auto* window = new PlugViewEditorWindow;
    ASSERT_TRUE(window->open());
    IPlatformWindow* platform = window->getPlatformWindow();
    ASSERT_NE(platform, nullptr);
    const Window editorWindowId = static_cast<Window>(reinterpret_cast<uintptr_t>(platform->getHandle()));

    auto* editor = new ForeignEditor("");
    ASSERT_NE(editor->connection, nullptr);
    // This reference is the test's own, paired with the release at the end, so the editor's fields
    // can still be read after the view has been removed.
    editor->addRef();
    UView* made = UPlugView::create(editor);
    ASSERT_NE(made, nullptr);
    auto* view = static_cast<UPlugView*>(made);
    // 250 - 10 by 180 - 20 is 240 x 160, the editor's own default size.
    view->setSize(URect(FRect(10, 20, 250, 180)), false);
    // No loop turn runs between this call and the checks on the wrapper and the editor's window,
    // so the whole attachment has to be done when it returns.
    ASSERT_TRUE(window->addSubView(view));

    IViewWrapper* wrapper = view->getWrapper();
    ASSERT_NE(wrapper, nullptr);
    const Window wrapperId = static_cast<Window>(reinterpret_cast<uintptr_t>(wrapper->getHandle()));
    ASSERT_NE(editor->window, 0u);
    XSync(tester, False);
    const std::vector<Window> inWrapper = childrenOf(tester, wrapperId);
    EXPECT_NE(std::find(inWrapper.begin(), inWrapper.end(), editor->window), inWrapper.end())
        << "the editor's window is a child of the wrapper";
    EXPECT_EQ(editor->hostParentWhenAttached, static_cast<Window>(frame)) << "parked under the hidden frame";
    EXPECT_EQ(parentOf(tester, wrapperId), editorWindowId) << "back in the editor window";
    EXPECT_EQ(editor->frame, static_cast<IPluxPlugFrame*>(view));

    // The plug-in asks for 50 x 30 pixels more: the UI window's client grows by the same.
    Window root = 0;
    int x = 0, y = 0;
    unsigned int width = 0, height = 0, border = 0, depth = 0;
    ASSERT_TRUE(XGetGeometry(tester, editorWindowId, &root, &x, &y, &width, &height, &border, &depth));
    const unsigned int widthBefore = width, heightBefore = height;
    // The editor's 240 x 160 plus 50 x 30 makes 290 x 190.
    ViewRect bigger{0, 0, 290, 190};
    EXPECT_EQ(editor->frame->resizeView(editor, &bigger), kResultOk);
    // The origin stays and the far edges follow the new size: 10 + 290 = 300 and 20 + 190 = 210.
    // This is checked at once, before any event is handled.
    EXPECT_EQ(view->getFrameRect().rect, FRect(10, 20, 300, 210));
    // The UI window's size is asked of the server anew on every turn, since the change may take
    // several turns to arrive. It is compared with the size measured before, not with a fixed one.
    EXPECT_TRUE(pumpUntil([&] {
        XSync(tester, False);
        XGetGeometry(tester, editorWindowId, &root, &x, &y, &width, &height, &border, &depth);
        return width == widthBefore + 50 && height == heightBefore + 30;
    })) << width
        << " x " << height << " after " << widthBefore << " x " << heightBefore;
    // The sizes the server reports for the wrapper on the way (made at 0 x 0, then placed) do
    // not take the view back to an earlier size.
    XSync(tester, False);
    // The condition never holds, so the loop runs for its full timeout and late size events get
    // their chance to arrive; the result is meant to be false and is ignored.
    pumpUntil([] { return false; }, 200);
    EXPECT_EQ(view->getFrameRect().rect, FRect(10, 20, 300, 210));
    ASSERT_TRUE(XGetGeometry(tester, wrapperId, &root, &x, &y, &width, &height, &border, &depth));
    EXPECT_EQ(width, 290u);
    EXPECT_EQ(height, 190u);

    ASSERT_TRUE(window->removeSubView(view));
    // Read without pumping: removed() must have run inside removeSubView().
    EXPECT_EQ(editor->window, 0u) << "removed";
    EXPECT_TRUE(pumpUntil([&] {
        XSync(tester, False);
        return childrenOf(tester, editorWindowId).empty();
    })) << "the wrapper went with the view";
    view->release();
    window->close();
    editor->release();
}

TEST_F(PlugViewsOnX, aFirstGenerationEditorEmbedsByIdAndGetsOneIdlePerIdleStep) {
    auto* window = new PlugViewEditorWindow;
    ASSERT_TRUE(window->open());
    const Window editorWindowId =
        static_cast<Window>(reinterpret_cast<uintptr_t>(window->getPlatformWindow()->getHandle()));
    auto* editor = new ForeignOldEditor;
    ASSERT_NE(editor->connection, nullptr);
    editor->addRef();
    auto* view = static_cast<UPlugViewObsolete*>(UPlugViewObsolete::create(editor));
    ASSERT_NE(view, nullptr);
    // 100 x 80, the size at which this editor creates its window.
    view->setSize(URect(FRect(10, 20, 110, 100)), false);
    ASSERT_TRUE(window->addSubView(view));
    ASSERT_NE(view->getNativeWindow(), nullptr);
    const Window childId = static_cast<Window>(reinterpret_cast<uintptr_t>(view->getNativeWindow()));
    EXPECT_EQ(editor->host, childId);
    XSync(tester, False);
    EXPECT_EQ(parentOf(tester, childId), editorWindowId);
    const std::vector<Window> inChild = childrenOf(tester, childId);
    EXPECT_NE(std::find(inChild.begin(), inChild.end(), editor->window), inChild.end());

    auto* counter = new StepCounter;
    controller->addIdleListener(counter);
    // Taken right after the counter is registered, with no loop turn between, so both counts start
    // from the same moment.
    const int32 idlesBefore = editor->idles;
    pumpUntil([&] {
        // Each check of the condition drives one idle step itself. Steps from elsewhere may come
        // on top, so the test asks for at least 5 and then compares the two counts: 5 steps must
        // mean 5 more idle calls.
        controller->idle();
        return counter->steps >= 5;
    });
    EXPECT_GE(counter->steps, 5);
    EXPECT_EQ(editor->idles - idlesBefore, counter->steps);
    // Unregistered before its release, so that no later idle step is sent to a counter the test
    // has given up.
    controller->removeIdleListener(counter);
    counter->release();

    // The editor grows its own window by 40 x 30: the view takes the size, the editor hears it
    // once, and the UI window grows by the same.
    Window root = 0;
    int x = 0, y = 0;
    unsigned int width = 0, height = 0, border = 0, depth = 0;
    ASSERT_TRUE(XGetGeometry(tester, editorWindowId, &root, &x, &y, &width, &height, &border, &depth));
    const unsigned int widthBefore = width, heightBefore = height;
    // Size calls made while the view was being set up do not count; the 1 expected at the end
    // belongs to the resize below.
    editor->sizes = 0;
    editor->resizeHost(140, 110);
    // The view learns of the change from an event, hence the wait. Its origin stays, so 10 + 140 =
    // 150 and 20 + 110 = 130.
    EXPECT_TRUE(pumpUntil([&] { return view->getFrameRect().rect == FRect(10, 20, 150, 130); }))
        << "view at " << view->getFrameRect().rect.getWidth() << " x "
        << view->getFrameRect().rect.getHeight();
    EXPECT_TRUE(pumpUntil([&] {
        XSync(tester, False);
        XGetGeometry(tester, editorWindowId, &root, &x, &y, &width, &height, &border, &depth);
        return width == widthBefore + 40 && height == heightBefore + 30;
    })) << width
        << " x " << height << " after " << widthBefore << " x " << heightBefore;
    // Checked after both waits, so a second size call caused by the view's or the UI window's own
    // adjustment would show up as 2.
    EXPECT_EQ(editor->sizes, 1);

    ASSERT_TRUE(window->removeSubView(view));
    EXPECT_EQ(editor->window, 0u) << "removed";
    view->release();
    window->close();
    editor->release();
}
