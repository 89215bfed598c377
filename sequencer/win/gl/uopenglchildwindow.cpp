#include "sequencer/win/gl/uopenglchildwindow.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/values/frect.h"
#include "sequencer/base/values/upoint.h"
#include "sequencer/win/gl/msopenglcontext.h"
#include "sequencer/win/window/iplatforminfo.h"
#include "sequencer/win/window/iplatformwindow.h"

CMOBJECT_REGISTER_ABSTRACT(UOpenGLChildWindow, UChildWindow, 0)

namespace {

FUnknown* createByClassId() {
    auto* window = new UOpenGLChildWindow(URect(FRect(0, 0, 640, 480)));
    return static_cast<IOpenGLView*>(window);
}

MetaClass openGLViewById(nullptr, &createByClassId, &IOpenGLView::iid, nullptr);

} // namespace

UOpenGLChildWindow::UOpenGLChildWindow(const URect& rect) : UOpenGLChildWindow(nullptr, rect, nullptr) {}

UOpenGLChildWindow::UOpenGLChildWindow(void* parentHandle, const URect& rect, const char16* title)
    : UChildWindow(parentHandle, rect, kOpenGLStyle, title), context(new MsOpenGLContext) {
    flags |= kVisible;
}

UOpenGLChildWindow::UOpenGLChildWindow(const UOpenGLChildWindow& other)
    : UChildWindow(other), IOpenGLView(), context(other.context), renderer(other.renderer),
      pixelFormat(other.pixelFormat), sharedContext(other.sharedContext) {
    if (context) context->addRef();
    if (renderer) renderer->addRef();
    if (sharedContext) sharedContext->addRef();
}

UOpenGLChildWindow::~UOpenGLChildWindow() {
    // Destroyed inside a window that went without closing, the window was never removed: the
    // renderer still hears that the context goes, so that it keeps no pointer to it (the native
    // window is gone by now, as the renderer's interface says).
    if (renderer && contextAttachedHere) renderer->contextWillBeDestroyed(context);
    if (renderer) renderer->release();
    if (sharedContext) sharedContext->release();
    if (context) static_cast<CmObject*>(context)->release();
}

tresult UOpenGLChildWindow::queryInterface(const TUID& iid, void** obj) {
    if (iid == IOpenGLContext::iid) {
        if (!context) {
            *obj = nullptr;
            return kNoInterface;
        }
        return context->queryInterface(iid, obj);
    }
    if (iid == IOpenGLView::iid) {
        addRef();
        *obj = static_cast<IOpenGLView*>(this);
        return kResultOk;
    }
    return UChildWindow::queryInterface(iid, obj);
}

IOpenGLContext* UOpenGLChildWindow::getContext() const {
    return context;
}

void UOpenGLChildWindow::setRenderer(IOpenGLRenderer* newRenderer) {
    // The new one first: the same renderer again must survive the release of the old one.
    if (newRenderer) newRenderer->addRef();
    if (renderer) renderer->release();
    renderer = newRenderer;
}

void UOpenGLChildWindow::setSharedContext(IOpenGLContext* newContext) {
    if (newContext) newContext->addRef();
    if (sharedContext) sharedContext->release();
    sharedContext = newContext;
}

uint32 UOpenGLChildWindow::getRefreshRate() {
    IPlatformInfo* info = platformInfo();
    if (!info) return 0;
    UPoint centre(getClientWidth() / 2, getClientHeight() / 2);
    clientToScreen(centre);
    int32 monitor = info->getPrimaryMonitor();
    const int32 count = info->getMonitorCount();
    for (int32 i = 0; i < count; ++i) {
        FRect r;
        if (info->getMonitorRect(i, false, r) && FPoint(centre.x, centre.y).isInside(r)) {
            monitor = i;
            break;
        }
    }
    const double rate = info->getMonitorRefreshRate(monitor);
    return rate > 0 ? static_cast<uint32>(rate + 0.5) : 0;
}

bool UOpenGLChildWindow::createPlatformWindow() {
    if (!UChildWindow::createPlatformWindow()) return false;
    void* native = platformWindow ? platformWindow->getHandle() : nullptr;
    if (!native) return false;
    context->setSize(UPoint(getClientWidth(), getClientHeight()));
    const bool attached = context->attachWindow(native, pixelFormat, sharedContext);
    contextAttachedHere = attached;
    if (renderer) renderer->contextCreated(context);
    // A window whose context could not attach reports failure; the native window made for it
    // goes again rather than being left behind unowned, and the renderer hears of it.
    if (!attached) destroyPlatformWindow();
    return attached;
}

void UOpenGLChildWindow::destroyPlatformWindow() {
    if (renderer) {
        renderer->contextWillBeDestroyed(context);
        setRenderer(nullptr);
    }
    // The context's subwindow lives inside the native window: it goes first. A copy shares the
    // context of the window it was made from; only the window the context is attached to
    // detaches it.
    if (context && contextAttachedHere) context->detachWindow();
    contextAttachedHere = false;
    UChildWindow::destroyPlatformWindow();
}

bool UOpenGLChildWindow::draw(const URect&) {
    if (!renderer) return false;
    renderer->draw(context);
    return true;
}

bool UOpenGLChildWindow::resized(const URect& oldClient) {
    const bool result = UChildWindow::resized(oldClient);
    if (context) context->setSize(UPoint(getClientWidth(), getClientHeight()));
    return result;
}
