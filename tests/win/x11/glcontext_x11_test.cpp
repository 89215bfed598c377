// OpenGL contexts on the server's GLX (Mesa under Xvfb): a context attached inside a seam window
// draws into a subwindow that covers it and reads back from the screen; one attached without a
// window makes its hidden "OGLWnd"; shared contexts share display lists. Skips when the display
// has no GLX.
#include "tests/win/x11/x11fixture.h"

#include "sequencer/base/values/upoint.h"
#include "sequencer/win/gl/msopenglcontext.h"
#include "sequencer/win/plat/desktop.h"
#include "sequencer/win/plat/glx.h"

#include <GL/gl.h>
#include <X11/Xutil.h>

using namespace plat;

namespace {

class GLContexts : public seamtest::X11Test {
protected:
    void SetUp() override {
        X11Test::SetUp();
        if (IsSkipped()) return;
        if (!glx::isAvailable()) GTEST_SKIP() << "no GLX on this display";
    }
};

void* asParent(HWnd hwnd) {
    return reinterpret_cast<void*>(static_cast<uintptr_t>(hwnd));
}

// Fills the context's window with one colour and shows it.
void clearTo(MsOpenGLContext* context, float r, float g, float b) {
    ASSERT_EQ(context->makeCurrent(), kResultOk);
    glViewport(0, 0, context->getSize()->x, context->getSize()->y);
    glClearColor(r, g, b, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    ASSERT_EQ(context->swapBuffers(), kResultOk);
    glFinish();
    context->releaseCurrent();
}

} // namespace

TEST_F(GLContexts, aContextInsideAWindowDrawsWhatReadsBackFromTheScreen) {
    const Rect client{100, 100, 260, 220};
    const HWnd hwnd = makeWindow(client);
    auto* context = new MsOpenGLContext;
    context->setSize(UPoint(client.width(), client.height()));
    ASSERT_TRUE(context->attachWindow(asParent(hwnd), MsOpenGLContext::kPixelFormatRGBA8888, nullptr));
    EXPECT_EQ(context->getPixelFormat(), 14);
    EXPECT_NE(context->getWindow(), hwnd) << "a subwindow with the configuration's visual";

    clearTo(context, 0, 1, 0);
    bool green = false;
    pumpUntil([&] {
        const std::vector<uint32> pixels = captureScreen({150, 150, 152, 152});
        green = pixels.size() == 4 && pixels[0] == 0xFF00FF00u && pixels[3] == 0xFF00FF00u;
        return green;
    });
    EXPECT_TRUE(green);

    // The subwindow takes no input: a click goes to the window.
    clearSeen();
    click(150, 150);
    EXPECT_TRUE(pumpUntil([&] { return hasSeen(WM_LBUTTONDOWN, hwnd); }));

    // The drawing size follows setSize.
    context->setSize(UPoint(40, 30));
    Window root = 0;
    int x = 0, y = 0;
    unsigned int width = 0, height = 0, border = 0, depth = 0;
    XSync(tester, False);
    ASSERT_TRUE(XGetGeometry(tester, context->getWindow(), &root, &x, &y, &width, &height, &border, &depth));
    EXPECT_EQ(width, 40u);
    EXPECT_EQ(height, 30u);

    context->release();
    destroyWindow(hwnd);
}

TEST_F(GLContexts, aContextWithoutAWindowMakesItsHiddenOGLWnd) {
    auto* context = new MsOpenGLContext;
    ASSERT_TRUE(context->attachWindow(nullptr, MsOpenGLContext::kPixelFormatRGBA8888, nullptr));
    const Window own = context->getWindow();
    ASSERT_NE(own, 0u);
    XSync(tester, False);
    char* name = nullptr;
    ASSERT_TRUE(XFetchName(tester, own, &name));
    EXPECT_STREQ(name, "OGLWnd");
    XFree(name);
    XClassHint hint{};
    ASSERT_TRUE(XGetClassHint(tester, own, &hint));
    EXPECT_STREQ(hint.res_class, "TolvaneOpenGLWindowClass");
    XFree(hint.res_name);
    XFree(hint.res_class);
    XWindowAttributes attributes{};
    ASSERT_TRUE(XGetWindowAttributes(tester, own, &attributes));
    EXPECT_EQ(attributes.map_state, IsUnmapped);
    context->release();
    XSync(tester, False);
}

TEST_F(GLContexts, aSharedContextSeesTheDisplayListsOfTheFirst) {
    auto* context = new MsOpenGLContext;
    ASSERT_TRUE(context->attachWindow(nullptr, MsOpenGLContext::kPixelFormatRGBA8888, nullptr));
    context->setSize(UPoint(8, 8));
    ASSERT_EQ(context->makeCurrent(), kResultOk);
    const GLuint list = glGenLists(1);
    glNewList(list, GL_COMPILE);
    glEndList();
    context->releaseCurrent();

    IOpenGLContext* shared = context->createSharedContext();
    ASSERT_NE(shared, nullptr);
    EXPECT_EQ(shared->getPixelFormat(), 14);
    EXPECT_EQ(shared->getSize()->x, 8);
    ASSERT_EQ(shared->makeCurrent(), kResultOk);
    EXPECT_TRUE(glIsList(list));
    shared->releaseCurrent();

    // A context made with another to share with, through attachWindow.
    auto* third = new MsOpenGLContext;
    ASSERT_TRUE(third->attachWindow(nullptr, MsOpenGLContext::kPixelFormatRGBA8888, context));
    ASSERT_EQ(third->makeCurrent(), kResultOk);
    EXPECT_TRUE(glIsList(list));
    third->releaseCurrent();

    third->release();
    shared->release();
    context->release();
}
// A context made to share another's window loses the window with it: drawing calls then fail
// rather than report success on a window that is gone.
TEST_F(GLContexts, aSharedContextIsDetachedWhenTheContextItWasMadeFromGoes) {
    struct Case {
        const char* name;
        bool detachOnly; // the first context detaches (its window goes) but lives on
    };
    for (const Case& c : {Case{"released", false}, Case{"detached", true}}) {
        auto* context = new MsOpenGLContext;
        ASSERT_TRUE(context->attachWindow(nullptr, MsOpenGLContext::kPixelFormatRGBA8888, nullptr)) << c.name;
        IOpenGLContext* shared = context->createSharedContext();
        ASSERT_NE(shared, nullptr) << c.name;
        IOpenGLContext* second = context->createSharedContext();
        ASSERT_NE(second, nullptr) << c.name;
        // One made from the shared one goes with it.
        IOpenGLContext* nested = shared->createSharedContext();
        ASSERT_NE(nested, nullptr) << c.name;
        // A sharer that goes first leaves the list of the context it was made from.
        second->release();
        if (c.detachOnly)
            context->detachWindow();
        else
            context->release();
        XSync(tester, False);
        for (IOpenGLContext* sharer : {shared, nested}) {
            EXPECT_FALSE(MsOpenGLContext::fromUnknown(sharer)->isAttached()) << c.name;
            EXPECT_EQ(sharer->makeCurrent(), kResultFalse) << c.name;
            EXPECT_EQ(sharer->swapBuffers(), kResultFalse) << c.name;
        }
        nested->release();
        shared->release();
        if (c.detachOnly) context->release();
    }
}
