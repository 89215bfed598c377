// OpenGL windows without a display: what an unattached context answers, the references the
// window keeps to its renderer and shared context, its interfaces, and creation by class id.
#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/values/upoint.h"
#include "sequencer/win/gl/msopenglcontext.h"
#include "sequencer/win/gl/uopenglchildwindow.h"
#include "tests/support/headlessseam.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Stands in for a real renderer by recording each callback in calls and the context of the last
// draw. FObject and IOpenGLRenderer both declare the three reference-counting methods, so each is
// overridden here and forwarded to FObject; both bases then share the one count that getRefCount()
// reports.
class Renderer : public FObject, public IOpenGLRenderer {
public:
    tresult queryInterface(const TUID& iid, void** obj) override { return FObject::queryInterface(iid, obj); }
    uint32 addRef() override { return FObject::addRef(); }
    uint32 release() override { return FObject::release(); }
    void contextCreated(IOpenGLContext*) override { calls.push_back("created"); }
    void contextWillBeDestroyed(IOpenGLContext*) override { calls.push_back("will be destroyed"); }
    void draw(IOpenGLContext* context) override {
        calls.push_back("draw");
        drawnWith = context;
    }
    std::vector<std::string> calls;
    // Kept for comparing addresses; no reference is taken, so it must not be used once the context
    // is gone.
    IOpenGLContext* drawnWith = nullptr;
};

class OpenGLHeadless : public HeadlessSeamTest {};

TEST_F(OpenGLHeadless, anUnattachedContextFailsEveryDrawingCall) {
    auto* context = new MsOpenGLContext;
    EXPECT_FALSE(context->isAttached());
    EXPECT_EQ(context->makeCurrent(), kResultFalse);
    EXPECT_EQ(context->swapBuffers(), kResultFalse);
    EXPECT_EQ(context->createSharedContext(), nullptr);
    // The size is stored in the context itself, so it can be set and read back with no window
    // attached.
    context->setSize(UPoint(30, 20));
    EXPECT_EQ(context->getSize()->x, 30);
    EXPECT_EQ(context->getSize()->y, 20);
    // No display: no configuration, no window.
    EXPECT_FALSE(context->attachWindow(nullptr, MsOpenGLContext::kPixelFormatRGBA8888, nullptr));
    EXPECT_FALSE(context->isAttached());
    // A context to share with that is not attached cannot be shared.
    auto* other = new MsOpenGLContext;
    EXPECT_FALSE(context->attachWindow(nullptr, 14, other));
    other->release();
    context->release();
}

TEST_F(OpenGLHeadless, theContextAnswersBothOfItsInterfaces) {
    auto* context = new MsOpenGLContext;
    IOpenGLContext* asContext = nullptr;
    IOpenGLWindow* asWindow = nullptr;
    ASSERT_EQ(context->queryInterface(IOpenGLContext::iid, reinterpret_cast<void**>(&asContext)), kResultOk);
    ASSERT_EQ(context->queryInterface(IOpenGLWindow::iid, reinterpret_cast<void**>(&asWindow)), kResultOk);
    EXPECT_EQ(MsOpenGLContext::fromUnknown(asContext), context);
    // One reference from new and one from each successful queryInterface, so three releases must
    // follow.
    EXPECT_EQ(context->getRefCount(), 3);
    asContext->release();
    asWindow->release();
    context->release();
}

TEST_F(OpenGLHeadless, theSameRendererAgainStaysReferencedOnce) {
    auto* window = new UOpenGLChildWindow(URect(FRect(0, 0, 100, 80)));
    auto* renderer = new Renderer;
    window->setRenderer(renderer);
    // One reference belongs to the test and one to the window.
    EXPECT_EQ(renderer->getRefCount(), 2);
    window->setRenderer(renderer);
    EXPECT_EQ(renderer->getRefCount(), 2);
    // Even when the window holds the only reference.
    renderer->release();
    // The count is now 1. Releasing the old renderer before referencing the new one would destroy
    // the object in the middle of this call, since both are the same.
    window->setRenderer(window->getRenderer());
    ASSERT_EQ(window->getRenderer(), renderer);
    EXPECT_EQ(renderer->getRefCount(), 1);
    // The test takes a reference again first; otherwise clearing the renderer would drop the last
    // one, and the next line would read a destroyed object.
    renderer->addRef();
    window->setRenderer(nullptr);
    EXPECT_EQ(renderer->getRefCount(), 1);

    auto* shared = new MsOpenGLContext;
    window->setSharedContext(shared);
    EXPECT_EQ(shared->getRefCount(), 2);
    // This is the window's last reference, so its destruction has to give back the shared context:
    // 2 becomes 1.
    window->release();
    EXPECT_EQ(shared->getRefCount(), 1) << "released with the window";
    shared->release();
    renderer->release();
}

TEST_F(OpenGLHeadless, drawingGoesToTheRendererWithTheWindowsContext) {
    auto* window = new UOpenGLChildWindow(URect(FRect(0, 0, 100, 80)));
    EXPECT_FALSE(window->draw(URect(FRect(0, 0, 10, 10)))) << "no renderer";
    auto* renderer = new Renderer;
    window->setRenderer(renderer);
    EXPECT_TRUE(window->draw(URect(FRect(0, 0, 10, 10))));
    // The renderer must receive the window's own context object, not merely an equal one.
    EXPECT_EQ(renderer->drawnWith, window->getContext());
    window->release();
    renderer->release();
}

TEST_F(OpenGLHeadless, isAChildWindowWithTheOpenGLStyleAndAnswersItsInterfaces) {
    auto* window = new UOpenGLChildWindow(URect(FRect(0, 0, 100, 80)));
    EXPECT_EQ(window->getWindowType(), 7);
    // The style is masked first because other style bits may be set as well.
    EXPECT_EQ(window->getStyle() & UOpenGLChildWindow::kOpenGLStyle, UOpenGLChildWindow::kOpenGLStyle);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->getPixelFormat(), 14);
    EXPECT_TRUE(window->isTypeOf("UOpenGLChildWindow"));
    EXPECT_TRUE(window->isTypeOf("UChildWindow"));
    EXPECT_TRUE(window->isTypeOf("UWindow"));

    IOpenGLContext* context = nullptr;
    ASSERT_EQ(window->queryInterface(IOpenGLContext::iid, reinterpret_cast<void**>(&context)), kResultOk);
    EXPECT_EQ(context, window->getContext());
    // The query handed out a counted reference to the context, a separate object from the window,
    // so it is released by itself.
    context->release();
    IOpenGLView* view = nullptr;
    ASSERT_EQ(window->queryInterface(IOpenGLView::iid, reinterpret_cast<void**>(&view)), kResultOk);
    // The cast matters: with several base classes, the interface part may lie at another address
    // than the window pointer.
    EXPECT_EQ(view, static_cast<IOpenGLView*>(window));
    view->release();

    // A clone shares the context and the renderer.
    auto* renderer = new Renderer;
    window->setRenderer(renderer);
    auto* copy = static_cast<UOpenGLChildWindow*>(window->clone());
    EXPECT_EQ(copy->getContext(), window->getContext());
    // The test, the window and the copy hold one reference each; releasing the last two brings the
    // count back to 1.
    EXPECT_EQ(renderer->getRefCount(), 3);
    copy->release();
    window->release();
    EXPECT_EQ(renderer->getRefCount(), 1);
    renderer->release();
}

TEST_F(OpenGLHeadless, theOpenGLViewIdMakesAWindowOf640By480) {
    FUnknown* made = ClassFactory::instance()->createInstance(IOpenGLView::iid);
    ASSERT_NE(made, nullptr);
    IOpenGLView* view = nullptr;
    ASSERT_EQ(made->queryInterface(IOpenGLView::iid, reinterpret_cast<void**>(&view)), kResultOk);
    // Goes from the interface back to the class without a runtime check, so it relies on the
    // factory having made exactly this type. The pointer adds no reference: only view and made are
    // released.
    auto* window = static_cast<UOpenGLChildWindow*>(view);
    EXPECT_EQ(window->getFrameRect().rect, FRect(0, 0, 640, 480));
    view->release();
    made->release();
}

} // namespace
