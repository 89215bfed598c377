// An OpenGL child window inside a real UI window on Mesa's GLX: the renderer hears of its
// context once when the native window is made and before it goes, and what it clears to reads
// back from the screen. Skips when the display has no GLX.
#include "tests/win/x11/x11fixture.h"

#include "sequencer/base/values/upoint.h"
#include "sequencer/ui/window/controller/ucontroller.h"
#include "sequencer/ui/window/desktop/udesktop.h"
#include "sequencer/ui/window/windows/uwindow.h"
#include "sequencer/win/gl/msopenglcontext.h"
#include "sequencer/win/gl/uopenglchildwindow.h"
#include "sequencer/win/plat/desktop.h"
#include "sequencer/win/plat/glx.h"
#include "sequencer/win/window/iplatformwindow.h"

#include <GL/gl.h>

#include <string>
#include <vector>

using namespace plat;

namespace {

// Clears to green when asked to draw; journals what it hears and whether the native window of
// the OpenGL window still existed then.
class GreenRenderer : public FObject, public IOpenGLRenderer {
public:
    tresult queryInterface(const TUID& iid, void** obj) override { return FObject::queryInterface(iid, obj); }
    uint32 addRef() override { return FObject::addRef(); }
    uint32 release() override { return FObject::release(); }
    void contextCreated(IOpenGLContext*) override { calls.push_back("created"); }
    void contextWillBeDestroyed(IOpenGLContext*) override {
        calls.push_back(window && isWindow(window) ? "will be destroyed (window there)"
                                                   : "will be destroyed (too late)");
    }
    void draw(IOpenGLContext* context) override {
        calls.push_back("draw");
        if (context->makeCurrent() != kResultOk) return;
        glViewport(0, 0, context->getSize()->x, context->getSize()->y);
        glClearColor(0, 1, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        context->swapBuffers();
        glFinish();
        context->releaseCurrent();
    }
    std::vector<std::string> calls;
    HWnd window = 0;
};

class GlWindowEditorWindow : public UWindow {
public:
    GlWindowEditorWindow() : UWindow(URect(FRect(200, 150, 520, 390)), 0, u"OpenGL host") {}
    int32 getWindowType() const override { return 1; }
};

class GLWindowsOnX : public seamtest::X11Test {
protected:
    void SetUp() override {
        X11Test::SetUp();
        if (IsSkipped()) return;
        if (!glx::isAvailable()) GTEST_SKIP() << "no GLX on this display";
        controller = new UController;
        desktop = new UDesktop;
    }
    void TearDown() override {
        if (controller) {
            desktop->release();
            delete controller;
        }
        X11Test::TearDown();
    }
    UController* controller = nullptr;
    UDesktop* desktop = nullptr;
};

} // namespace

TEST_F(GLWindowsOnX, theRendererGetsItsContextOnceAndClearsItGreen) {
    auto* host = new GlWindowEditorWindow;
    ASSERT_TRUE(host->open());
    auto* renderer = new GreenRenderer;
    auto* gl = new UOpenGLChildWindow(URect(FRect(20, 30, 180, 150)));
    gl->setRenderer(renderer);
    ASSERT_TRUE(host->addSubView(gl));
    if (!gl->getPlatformWindow()) {
        ASSERT_TRUE(gl->open());
    }
    ASSERT_NE(gl->getPlatformWindow(), nullptr);
    renderer->window = static_cast<HWnd>(reinterpret_cast<uintptr_t>(gl->getPlatformWindow()->getHandle()));
    EXPECT_EQ(renderer->calls, std::vector<std::string>({"created"}));

    ASSERT_TRUE(gl->draw(URect(FRect(0, 0, 160, 120))));
    Rect screen;
    ASSERT_TRUE(getWindowRect(renderer->window, screen));
    const Rect probe{screen.left + 80, screen.top + 60, screen.left + 82, screen.top + 62};
    bool green = false;
    pumpUntil([&] {
        const std::vector<uint32> pixels = captureScreen(probe);
        green = pixels.size() == 4 && pixels[0] == 0xFF00FF00u && pixels[3] == 0xFF00FF00u;
        return green;
    });
    EXPECT_TRUE(green);

    // Taken out of the host first: closing hands the window's reference to the window system.
    ASSERT_TRUE(host->removeSubView(gl));
    gl->close();
    EXPECT_EQ(renderer->calls,
              std::vector<std::string>({"created", "draw", "will be destroyed (window there)"}));
    EXPECT_EQ(renderer->getRefCount(), 1) << "the window let its renderer go";
    renderer->release();
    host->close();
}

// A copy shares the context of the window it was made from; its own native window coming and
// going must leave that context attached to the first window.
TEST_F(GLWindowsOnX, aCopyOpenedAndClosedLeavesTheFirstWindowsContextAttached) {
    auto* host = new GlWindowEditorWindow;
    ASSERT_TRUE(host->open());
    auto* gl = new UOpenGLChildWindow(URect(FRect(20, 30, 180, 150)));
    ASSERT_TRUE(host->addSubView(gl));
    if (!gl->getPlatformWindow()) {
        ASSERT_TRUE(gl->open());
    }
    MsOpenGLContext* context = MsOpenGLContext::fromUnknown(gl->getContext());
    ASSERT_NE(context, nullptr);
    ASSERT_TRUE(context->isAttached());

    auto* copy = static_cast<UOpenGLChildWindow*>(gl->clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getContext(), gl->getContext());
    copy->setSize(URect(FRect(190, 30, 300, 150)), false);
    if (host->addSubView(copy)) {
        if (!copy->getPlatformWindow()) copy->open();
        EXPECT_TRUE(context->isAttached()) << "the copy's window took the context away";
        host->removeSubView(copy);
    }
    copy->close();
    EXPECT_TRUE(context->isAttached()) << "closing the copy took the context away";
    EXPECT_EQ(context->makeCurrent(), kResultOk);
    context->releaseCurrent();

    ASSERT_TRUE(host->removeSubView(gl));
    gl->close();
    host->close();
}

// A host window released while open takes its views with it without removing them: the renderer
// must still hear that its context goes (it is handed the context without a reference).
TEST_F(GLWindowsOnX, theRendererHearsTheContextGoWhenItsHostGoesWithoutClosing) {
    auto* host = new GlWindowEditorWindow;
    ASSERT_TRUE(host->open());
    auto* renderer = new GreenRenderer;
    auto* gl = new UOpenGLChildWindow(URect(FRect(20, 30, 180, 150)));
    gl->setRenderer(renderer);
    ASSERT_TRUE(host->addSubView(gl));
    if (!gl->getPlatformWindow()) {
        ASSERT_TRUE(gl->open());
    }
    ASSERT_EQ(renderer->calls, std::vector<std::string>({"created"}));
    host->release();
    ASSERT_EQ(renderer->calls.size(), 2u);
    EXPECT_EQ(renderer->calls[1].rfind("will be destroyed", 0), 0u) << renderer->calls[1];
    EXPECT_EQ(renderer->getRefCount(), 1) << "the window let its renderer go";
    renderer->release();
}
