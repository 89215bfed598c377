// The test plug-in's editor view on a real X server: attached to a parent window it makes a
// child window there and draws the gain as a bar from the left, following the gain; removed, the
// child goes away. A parent that is no window fails quietly instead of ending the host.
#include "tests/plugins/testplugin/testplugin.h"
#include "tests/support/plugins/hostedplugin.h"

#include "sequencer/foundation/files/fnfilesystem.h"
#include "sequencer/foundation/files/fnpath.h"
#include "sequencer/foundation/modules/fmodule.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

// Records the edits the view reports from its own thread.
class LockedEditRecorder : public IPluxComponentHandler {
public:
    // Hands out the recorder itself without counting a reference, in keeping with the fixed counts
    // below; an unknown interface gets null and kNoInterface.
    tresult queryInterface(const TUID& iid, void** obj) override {
        *obj = iid == IPluxComponentHandler::iid || iid == FUnknown::iid ? this : nullptr;
        return *obj ? kResultOk : kNoInterface;
    }
    // The recorder lives on the test's stack, so the counts are constant and a release by the
    // plug-in never deletes it.
    uint32 addRef() override { return 1; }
    uint32 release() override { return 1; }
    tresult beginEdit(Plux::ParamID id) override { return record("begin " + std::to_string(id)); }
    tresult performEdit(Plux::ParamID id, Plux::ParamValue value) override {
        char text[64];
        // Two decimals keep the text comparable: a value a hair off 0.2 still reads "perform 0
        // 0.20".
        std::snprintf(text, sizeof(text), "perform %u %.2f", id, value);
        return record(text);
    }
    tresult endEdit(Plux::ParamID id) override { return record("end " + std::to_string(id)); }
    tresult restartComponent(int32) override { return kResultOk; }
    // Returns a copy made under the lock, because the view's thread may append while the test
    // compares.
    std::vector<std::string> calls() {
        std::lock_guard<std::mutex> hold(lock);
        return recorded;
    }

private:
    tresult record(const std::string& call) {
        std::lock_guard<std::mutex> hold(lock);
        recorded.push_back(call);
        return kResultOk;
    }
    std::mutex lock;
    std::vector<std::string> recorded;
};

class TestPluginEditor : public ::testing::Test {
protected:
    // A skip or a failed assertion leaves the later members null, and TearDown tests each one
    // before undoing it.
    void SetUp() override {
        display = XOpenDisplay(nullptr);
        if (!display) GTEST_SKIP() << "no X display";
        module = hostedplugin::loadModule(SEQ_TEST_PLUGIN_FILE);
        IPluginFactory* factory = module->getFactory(true);
        ASSERT_NE(factory, nullptr) << module->getLoadError().text8();
        void* object = nullptr;
        ASSERT_EQ(factory->createInstance(reinterpret_cast<const char8*>(testplugin::kControllerClass.bytes),
                                          reinterpret_cast<const char8*>(IPluxEditController::iid.bytes),
                                          &object),
                  kResultOk);
        controller = static_cast<IPluxEditController*>(object);
        ASSERT_EQ(controller->initialize(nullptr), kResultOk);
        int screen = DefaultScreen(display);
        // The window is 300 pixels wide, so a normalized value times 300 is the x where the bar
        // ends. Its background is white like the bar, so a pixel that is not white is the sign
        // that the child has painted.
        parent = XCreateSimpleWindow(display, RootWindow(display, screen), 0, 0, 300, 60, 0,
                                     WhitePixel(display, screen), WhitePixel(display, screen));
        XMapWindow(display, parent);
        // The view talks to the server over its own connection; the sync makes sure the parent
        // exists there before the view refers to its id.
        XSync(display, False);
    }
    // The controller runs code of the module, so it is terminated and released before the module
    // is let go.
    void TearDown() override {
        if (controller) {
            controller->terminate();
            controller->release();
        }
        if (module) {
            module->setKeepLoaded(false);
            module->release();
        }
        if (display) {
            if (parent) XDestroyWindow(display, parent);
            XCloseDisplay(display);
        }
    }

    int children() { return int(childWindows().size()); }
    std::vector<Window> childWindows() {
        Window root = 0, up = 0, *list = nullptr;
        unsigned int count = 0;
        // If the query fails, the list stays null and the count 0, which gives an empty vector.
        // Otherwise Xlib allocated the list, and it is freed after the copy.
        XQueryTree(display, parent, &root, &up, &list, &count);
        std::vector<Window> found(list, list + count);
        if (list) XFree(list);
        return found;
    }
    // A button or motion event at x sent to the view's window, as the server delivers the mouse.
    void sendMouse(Window to, int type, int x) {
        XEvent event{};
        if (type == MotionNotify) {
            event.xmotion = XMotionEvent{};
            event.xmotion.type = MotionNotify;
            event.xmotion.window = to;
            event.xmotion.x = x;
            event.xmotion.y = 30;
            // The state says that button 1 is held, which makes the motion a drag.
            event.xmotion.state = Button1Mask;
            // The server passes the event to clients that selected this mask on the window;
            // without propagation it goes no further up to the parent.
            XSendEvent(display, to, False, Button1MotionMask, &event);
        } else {
            event.xbutton = XButtonEvent{};
            event.xbutton.type = type;
            event.xbutton.window = to;
            event.xbutton.x = x;
            event.xbutton.y = 30;
            event.xbutton.button = Button1;
            XSendEvent(display, to, False, type == ButtonPress ? ButtonPressMask : ButtonReleaseMask, &event);
        }
        XSync(display, False);
    }
    // Whether the parent shows the bar (white) at x, waiting a while for the view's own connection
    // to get its drawing through.
    bool waitForPixel(int x, bool white) {
        int screen = DefaultScreen(display);
        // Up to 100 looks 10 ms apart, so about a second before the answer is false.
        for (int attempt = 0; attempt < 100; attempt++) {
            // Reads one pixel at half the height of the 60 pixel parent. An image of the parent
            // includes its visible children, so the view's drawing is seen here.
            XImage* image = XGetImage(display, parent, x, 30, 1, 1, AllPlanes, ZPixmap);
            bool isWhite = image && XGetPixel(image, 0, 0) == WhitePixel(display, screen);
            if (image) XDestroyImage(image);
            if (isWhite == white) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }

    Display* display = nullptr;
    Window parent = 0;
    FModule* module = nullptr;
    IPluxEditController* controller = nullptr;
};

} // namespace

TEST_F(TestPluginEditor, drawsTheGainAsABarInItsChildWindow) {
    IPluxPlugView* view = controller->createView("editor");
    ASSERT_NE(view, nullptr);
    // On X11 the parent is passed as its window id cast to a pointer, not as the address of
    // something.
    ASSERT_EQ(view->attached(reinterpret_cast<void*>(parent), "XID"), kResultOk);
    XSync(display, False);
    EXPECT_EQ(children(), 1);
    // 0 dB is five sixths of the range: the bar ends at 250 of 300 pixels.
    EXPECT_TRUE(waitForPixel(10, true));
    EXPECT_TRUE(waitForPixel(240, true));
    EXPECT_TRUE(waitForPixel(290, false));

    // 0.1 of 300 pixels ends the bar at 30: x = 100 turns dark while x = 10 stays white.
    controller->setParamNormalized(testplugin::kGainId, 0.1);
    EXPECT_TRUE(waitForPixel(100, false)) << "the bar follows the gain";
    EXPECT_TRUE(waitForPixel(10, true));

    EXPECT_EQ(view->removed(), kResultOk);
    XSync(display, False);
    EXPECT_EQ(children(), 0);
    view->release();
}

TEST_F(TestPluginEditor, aParentThatIsNoWindowFailsQuietly) {
    IPluxPlugView* view = controller->createView("editor");
    ASSERT_NE(view, nullptr);
    // The result is left unchecked, since either answer will do. Xlib's default error handler ends
    // the process on a protocol error, so getting to the next line is part of the test.
    view->attached(reinterpret_cast<void*>(uintptr_t(0x7FFFFFF)), "XID");
    EXPECT_EQ(view->removed(), kResultOk);
    view->release();
    EXPECT_EQ(children(), 0);
}

TEST_F(TestPluginEditor, draggingTheBarEditsTheGainFromTheViewsThread) {
    LockedEditRecorder recorder;
    controller->setComponentHandler(&recorder);
    IPluxPlugView* view = controller->createView("editor");
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(view->attached(reinterpret_cast<void*>(parent), "XID"), kResultOk);
    XSync(display, False);
    std::vector<Window> child = childWindows();
    ASSERT_EQ(child.size(), 1u);

    // Over 300 pixels, x = 150, 60 and 30 give 0.50, 0.20 and 0.10. The release reports its own
    // value before the end, so three events make five calls.
    sendMouse(child[0], ButtonPress, 150);
    sendMouse(child[0], MotionNotify, 60);
    sendMouse(child[0], ButtonRelease, 30);
    const std::vector<std::string> expected{"begin 0", "perform 0 0.50", "perform 0 0.20", "perform 0 0.10",
                                            "end 0"};
    // The calls arrive from the view's thread, so this waits up to two seconds for their number;
    // the comparison after it checks content and order.
    for (int attempt = 0; attempt < 200 && recorder.calls().size() < expected.size(); attempt++)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(recorder.calls(), expected);
    // The recorder passes nothing back to the controller, so the bar at 30 comes from the view's
    // own handling of the mouse.
    EXPECT_TRUE(waitForPixel(20, true));
    EXPECT_TRUE(waitForPixel(60, false)) << "the bar follows the drag at once";

    view->removed();
    view->release();
    // The controller must let go of the recorder before it leaves the scope.
    controller->setComponentHandler(nullptr);
}
