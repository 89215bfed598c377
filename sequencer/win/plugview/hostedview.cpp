/*
 * Keeps one counted reference to a view and, between attach and remove, a second one for the child
 * window that shows it. The childWindow pointer doubles as the attached state: attach needs it
 * null, while remove, setSize and setFocus fail without it. Sizes travel as width and height only,
 * so the window's position stays its own.
 */
#include "sequencer/win/plugview/hostedview.h"
#include "sequencer/win/plugview/viewrectsize.h"

#include "sequencer/ui/views/uview.h"
#include "sequencer/win/urect.h"
#include "sequencer/win/window/uchildwindow.h"

HostedView::HostedView(UView* view) : presented(view) {
    if (presented) presented->addRef();
}

HostedView::~HostedView() {
    // Must come before the release below: remove still works on the presented view.
    if (childWindow) remove();
    if (presented) presented->release();
}

UView* HostedView::takeView() {
    // No release here: the constructor's reference passes to the caller, and the null left behind
    // keeps the destructor from releasing it again.
    UView* taken = presented;
    presented = nullptr;
    return taken;
}

tresult HostedView::attach(void* parent, FUnknown* controller) {
    if (childWindow || !presented) return kResultFailed;
    presented->setAttach(UView::kAttachAll);
    childWindow = new UChildWindow(parent, URect(presented->getFrameRect().rect), 0, nullptr);
    // This reference is for the window's list of subviews; remove gives it back once removeSubView
    // succeeds.
    presented->addRef();
    childWindow->addSubView(presented);
    if (controller) childWindow->setController(controller);
    childWindow->open();
    return kResultOk;
}

tresult HostedView::remove() {
    if (!childWindow) return kResultFailed;
    UChildWindow* window = childWindow;
    // Cleared before the calls below, so that anything they call back into already finds the view
    // detached.
    childWindow = nullptr;
    if (presented && window->removeSubView(presented)) presented->release();
    // Closing hands the creation reference to the window system, which releases the window.
    window->close();
    return kResultOk;
}

tresult HostedView::getSize(ViewRect* size) const {
    if (!size) return kInvalidArgument;
    const UView* shown = childWindow ? static_cast<const UView*>(childWindow) : presented;
    if (!shown) return kResultFailed;
    const FRect& frameRect = shown->getFrameRect().rect;
    *size = ViewRect{0, 0, frameRect.getWidth(), frameRect.getHeight()};
    return kResultOk;
}

tresult HostedView::setSize(ViewRect* newSize) {
    if (!childWindow) return kResultFailed;
    int32 width = 0, height = 0;
    if (!newSize || !viewRectSize(*newSize, width, height)) return kInvalidArgument;
    const FRect& current = childWindow->getFrameRect().rect;
    // The top left corner stays: a window at 10, 20 given 300 by 200 gets the edges 10, 20, 310,
    // 220.
    childWindow->setSize(URect(FRect(current.left, current.top, current.left + width, current.top + height)),
                         true);
    return kResultOk;
}

tresult HostedView::setFocus(bool state) {
    if (!childWindow) return kResultFailed;
    if (state)
        childWindow->onFocusGained();
    else
        childWindow->onFocusLost();
    return kResultOk;
}
