#include "sequencer/app/live/rlrecordpaneltoggler.h"

#include "sequencer/app/live/rlrecordpanelcontroller.h"
#include "sequencer/ui/skin/uiwizard.h"
#include "sequencer/ui/views/panelcontent.h"
#include "sequencer/ui/views/ubaseview.h"
#include "sequencer/ui/window/desktop/udesktop.h"
#include "sequencer/ui/window/windows/uwindow.h"

namespace {

RLRecordPanelToggler::ViewMaker viewMaker = nullptr;

constexpr const char16* kPanelTitle = u"Record Panel";

UView* makeTemplateView(const char8* templateName, FController* controller) {
    if (viewMaker) return viewMaker(templateName, controller);
    if (UView* view = UIWizard::instance()->createViewFromTemplate(templateName, controller->getController()))
        return view;
    return controller->createView(templateName, nullptr);
}

} // namespace

void RLRecordPanelToggler::setViewMaker(ViewMaker maker) {
    viewMaker = maker;
}

RLRecordPanelToggler::RLRecordPanelToggler(RLRecordPanelController* panel) : panel(panel) {
    if (panel) panel->addRef();
}

RLRecordPanelToggler::~RLRecordPanelToggler() {
    if (UWindow* open = window) {
        forgetWindow();
        open->close();
    }
    if (panel) panel->release();
}

bool RLRecordPanelToggler::buildWindow() {
    UView* view = makeTemplateView(kTemplateName, panel);
    if (!view) return false;
    // Titled as the command that opens it: the template's name is the skin's, not the user's.
    UBaseView* content = windowContentOf(view, kPanelTitle, panel->getController());
    UDesktop* desktop = UDesktop::instance();
    UWindow* owner = desktop ? desktop->getMainWindow() : nullptr;
    // A floating window, centred over the main window; opened by the caller.
    UWindow* made = UWindow::openView(content, UBaseView::kFloatingWindow, true, false, owner);
    // The window took over the content's reference; without a window it is still ours.
    if (!made) {
        content->release();
        return false;
    }
    made->setStyle(UWindow::kStyleChangeable, true);
    made->getWindowInterface()->addListener(this);
    window = made;
    return true;
}

bool RLRecordPanelToggler::toggle() {
    if (!panel) return false;
    if (!window && !buildWindow()) return false;
    if (window->isWindowOpen()) {
        // Asked, not forced: a locked recording keeps its panel.
        window->requestClose();
        return true;
    }
    UWindow* opening = window;
    if (!opening->open()) {
        // A window that cannot open is of no further use.
        forgetWindow();
        opening->close();
    }
    return true;
}

void RLRecordPanelToggler::windowClosing(IWindow*) {
    // The window clears its listener list right after telling.
    window = nullptr;
}

void RLRecordPanelToggler::forgetWindow() {
    if (!window) return;
    window->getWindowInterface()->removeListener(this);
    window = nullptr;
}
