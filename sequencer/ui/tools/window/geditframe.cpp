/*
 * Ties a view to an edit unit: mouse-down and context menu messages activate the unit before any
 * further handling, and its viewers are searched for the one under the mouse, with each step
 * tolerating a frame that has no unit.
 */
#include "sequencer/ui/tools/window/geditframe.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/values/upoint.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/ui/tools/window/geditunitcontroller.h"
#include "sequencer/ui/tools/window/gviewer.h"
#include "sequencer/ui/views/ucontextmenu.h"
#include "sequencer/win/urect.h"

CMOBJECT_REGISTER(GEditFrame, UView, 0)

GEditFrame::GEditFrame() = default;

GEditFrame::GEditFrame(const URect& frame, GEditUnitController* unit) : UView(frame, nullptr), unit(unit) {
    if (unit) unit->setFrame(this);
}

GEditFrame::~GEditFrame() {
    // The unit may have been given another frame in the meantime; clearing it unconditionally
    // would cut that newer link.
    if (unit && unit->getFrame() == this) unit->setFrame(nullptr);
}

bool GEditFrame::onMouseDown(const UPoint& where) {
    if (unit) unit->activate();
    return UView::onMouseDown(where);
}

int32 GEditFrame::handleMessage(FMessage* message) {
    if (message && message->isMessage(kContextMenuMessage)) {
        if (unit) unit->activate();
        return 0;
    }
    return UView::handleMessage(message);
}

GEditController* GEditFrame::getEditController() const {
    return unit ? unit->getEditController() : nullptr;
}

GViewer* GEditFrame::findViewerUnderMouse() const {
    if (!unit || !unit->getWindow()) return nullptr;
    for (int32 i = 0; i < unit->countViewers(); ++i) {
        GViewer* viewer = unit->getViewerAt(i);
        URect visible;
        UPoint mouse;
        // A viewer that cannot report both a visible area and a mouse position is passed over, and
        // the search goes on.
        if (!viewer || !viewer->getVisibleClientRect(visible) || !viewer->getMousePosition(mouse)) continue;
        if (visible.rect.pointInside(FPoint(mouse.x, mouse.y))) return viewer;
    }
    return nullptr;
}
