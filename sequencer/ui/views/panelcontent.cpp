#include "sequencer/ui/views/panelcontent.h"

#include "sequencer/ui/views/ubaseview.h"
#include "sequencer/ui/window/windows/uwindow.h"
#include "sequencer/win/urect.h"

UBaseView* panelAround(UView* view, const char16* title, FUnknown* controller) {
    const FRect& frame = view->getFrameRect().rect;
    const URect size(FRect(0, 0, frame.getWidth(), frame.getHeight()));
    auto* panel = new UBaseView(size, UWindow::kPanelStyle, title);
    panel->setController(controller);
    view->setSize(size, false);
    view->setAttach(UView::kAttachAll);
    if (!panel->addSubView(view)) view->release();
    return panel;
}

UBaseView* windowContentOf(UView* view, const char16* title, FUnknown* controller) {
    // Also a template's own base view goes into a panel: it has the template's style, not a
    // window's, and the window shows the caller's title.
    return panelAround(view, title, controller);
}
