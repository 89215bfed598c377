/*
 * Creates, shares and tears down GLX rendering contexts, and tracks which object has to destroy
 * the window they draw into. attachWindow chooses a configuration, makes a window and has attachTo
 * create the context for it; createSharedContext goes through attachTo with the existing window
 * and links the new object into a list. detachWindow walks that list first, so the contexts
 * drawing into a window go before the window does.
 */
#include "sequencer/win/gl/msopenglcontext.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/objects/onetimeprocedure.h"
#include "sequencer/win/plat/glx.h"
#include "sequencer/win/plat/window.h"

CMOBJECT_REGISTER(MsOpenGLContext, CmObject, 0)

namespace {

// Set by the first successful registration for a parentless window and cleared by
// unregisterWindowClass, after which a later attach registers the class again.
bool openGLClassRegistered = false;

bool unregisterOpenGLClass() {
    MsOpenGLContext::unregisterWindowClass();
    return true;
}

const OneTimeProcedure openGLExitProcedure(false, &unregisterOpenGLClass, "MsOpenGLContext", 50);

// Every format other than 14 gets the same (0, 0) request, so an unknown number is not refused
// here.
void* configFor(int32 pixelFormat) {
    if (pixelFormat == MsOpenGLContext::kPixelFormatRGBA8888) return plat::glx::chooseConfig(24, 8);
    return plat::glx::chooseConfig(0, 0);
}

} // namespace

// Also takes this object out of its owner's list, which holds plain pointers and would otherwise
// keep one to a deleted object.
MsOpenGLContext::~MsOpenGLContext() {
    detachWindow();
}

// Goes through CmObject because the class inherits FUnknown along more than one path, which rules
// out a direct static_cast from FUnknown.
MsOpenGLContext* MsOpenGLContext::fromUnknown(FUnknown* unknown) {
    CmObject* object = castToCmObject(unknown);
    if (!object || !object->isTypeOf("MsOpenGLContext")) return nullptr;
    return static_cast<MsOpenGLContext*>(object);
}

bool MsOpenGLContext::unregisterWindowClass() {
    if (!openGLClassRegistered) return false;
    openGLClassRegistered = false;
    return plat::unregisterClass(plat::glx::kOwnWindowClass);
}

tresult MsOpenGLContext::queryInterface(const TUID& iid, void** obj) {
    if (iid == IOpenGLContext::iid) {
        addRef();
        *obj = static_cast<IOpenGLContext*>(this);
        return kResultOk;
    }
    if (iid == IOpenGLWindow::iid) {
        addRef();
        *obj = static_cast<IOpenGLWindow*>(this);
        return kResultOk;
    }
    return CmObject::queryInterface(iid, obj);
}

bool MsOpenGLContext::attachTo(plat::HWnd target, void* targetConfig, int32 format, MsOpenGLContext* share) {
    // Sharing is given when the context is made; GLX has no later joining of two contexts.
    void* context = plat::glx::createContext(targetConfig, share ? share->renderingContext : nullptr);
    if (!context) return false;
    // Fields change only once the context exists, so a failed call leaves the object unattached.
    window = target;
    config = targetConfig;
    renderingContext = context;
    pixelFormat = format;
    return true;
}

bool MsOpenGLContext::attachWindow(void* parent, int32 format, IOpenGLContext* share) {
    // A second attach would overwrite the handles of the first window and context; detachWindow
    // has to come first.
    if (isAttached()) return false;
    MsOpenGLContext* shareWith = nullptr;
    if (share) {
        shareWith = fromUnknown(share);
        // A context to share with that is not attached (or not ours) has nothing to share.
        if (!shareWith || !shareWith->isAttached()) return false;
    }
    void* chosen = configFor(format);
    if (!chosen) return false;
    const plat::HWnd parentWindow = static_cast<plat::HWnd>(reinterpret_cast<uintptr_t>(parent));
    if (!parentWindow && !openGLClassRegistered)
        openGLClassRegistered = plat::registerClass(plat::glx::kOwnWindowClass, &plat::defWindowProc);
    // A subwindow takes the size stored so far, so setSize belongs before this call, as
    // UOpenGLChildWindow does it. A hidden window is made with 0 by 0.
    const plat::HWnd made =
        plat::glx::createWindow(chosen, parentWindow, parentWindow ? size.x : 0, parentWindow ? size.y : 0);
    if (!made) return false;
    if (!attachTo(made, chosen, format, shareWith)) {
        // The new window is not yet recorded in any field, so detachWindow could not clean it up
        // later.
        plat::glx::destroyWindow(made);
        return false;
    }
    windowOwned = true;
    return true;
}

void MsOpenGLContext::detachWindow() {
    // Each sharer is unlinked before its own detach, which therefore skips the owner branch below
    // and leaves this list alone. Sharers can have sharers: if A made B and B made C, detaching A
    // destroys the contexts of C, B and A in that order, then A's window.
    while (MsOpenGLContext* sharer = firstSharer) {
        firstSharer = sharer->nextSharer;
        sharer->windowOwner = nullptr;
        sharer->nextSharer = nullptr;
        sharer->detachWindow();
    }
    if (windowOwner) {
        // Walking the links rather than the objects lets the first entry be removed like any
        // other.
        MsOpenGLContext** link = &windowOwner->firstSharer;
        while (*link && *link != this) link = &(*link)->nextSharer;
        if (*link) *link = nextSharer;
        windowOwner = nullptr;
        nextSharer = nullptr;
    }
    // The context goes before the window it draws into. With everything reset afterwards, a second
    // call does nothing; size and pixelFormat are kept.
    if (renderingContext) plat::glx::destroyContext(renderingContext);
    renderingContext = nullptr;
    if (window && windowOwned) plat::glx::destroyWindow(window);
    window = 0;
    windowOwned = false;
    config = nullptr;
}

int32 MsOpenGLContext::makeCurrent() {
    // A sharer whose owner has detached may still be referenced elsewhere; it fails here instead
    // of using a window that is gone.
    if (!window || !renderingContext) return kResultFalse;
    return plat::glx::makeCurrent(window, renderingContext) ? kResultOk : kResultFalse;
}

int32 MsOpenGLContext::releaseCurrent() {
    return plat::glx::releaseCurrent() ? kResultOk : kResultFalse;
}

int32 MsOpenGLContext::swapBuffers() {
    if (!window) return kResultFalse;
    return plat::glx::swapBuffers(window) ? kResultOk : kResultFalse;
}

void MsOpenGLContext::setSize(const UPoint& newSize) {
    size = newSize;
    // A sharer only records the size, since the window is not its own to resize.
    if (window && windowOwned && isAttached()) plat::glx::resizeWindow(window, size.x, size.y);
}

IOpenGLContext* MsOpenGLContext::createSharedContext() {
    if (!isAttached()) return nullptr;
    auto* shared = new MsOpenGLContext;
    if (!shared->attachTo(window, config, pixelFormat, this)) {
        shared->release();
        return nullptr;
    }
    shared->size = size;
    // Linked only after attaching succeeded, so the list never holds a context that failed. No
    // reference is taken: the caller's release can delete the sharer, whose destructor then
    // unlinks it.
    shared->windowOwner = this;
    shared->nextSharer = firstSharer;
    firstSharer = shared;
    return static_cast<IOpenGLContext*>(shared);
}
