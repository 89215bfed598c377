#include "sequencer/ui/window/udesktop.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/foundation/containers/cmarray.h"

CMOBJECT_REGISTER_ABSTRACT(UDesktop, UWindow, 0)

namespace {

UDesktop* current = nullptr;

} // namespace

UDesktop::UDesktop() {
    if (!current) current = this;
}

UDesktop::~UDesktop() {
    if (current == this) current = nullptr;
}

void UDesktop::enableIdle(UView* view, bool on) {
    if (!view) return;
    if (on) {
        if (!idleViews.containsIdentical(view)) idleViews.append(view);
    } else {
        idleViews.removeObject(view);
    }
}

bool UDesktop::isIdleEnabled(const UView* view) const {
    return idleViews.containsIdentical(const_cast<UView*>(view));
}

void UDesktop::onIdle(int64 now) {
    if (idleViews.count() == 0) return;
    // A view may leave the list, or make another leave it, from its own onIdle: walk a copy and
    // skip the views that left on the way.
    CmArray views(idleViews);
    for (int32 i = 0; i < views.count(); ++i) {
        auto* view = static_cast<UView*>(views.at(i));
        if (idleViews.containsIdentical(view)) view->onIdle(now);
    }
}

void UDesktop::forgetView(UView* view) {
    UWindow::forgetView(view);
    if (focusView == view) focusView = nullptr;
    if (mouseWindow == view) mouseWindow = nullptr;
}

void UDesktop::setMouseWindow(UWindow* window) {
    if (window == mouseWindow || (window && window->getWindowType() == 8)) return;
    mouseWindow = window;
}

UDesktop* UDesktop::instance() {
    return current;
}
