#include "sequencer/ui/tools/window/gmanipulationhooks.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/strings/fstring.h"
#include "sequencer/ui/graphics/drawing/udrawport.h"
#include "sequencer/ui/tools/window/gviewer.h"
#include "sequencer/ui/tools/window/uoverlaydrawing.h"

CMOBJECT_REGISTER(GDrawFeedbackEntry, CmObject, 0)
CMOBJECT_REGISTER(GCrossHairCursorManipHook, GManipulationHook, 0)

// --- TextFeedbackDrawer ---

bool TextFeedbackDrawer::draw(UView* view, const UPoint& where, UDrawPort& port, URect& out) {
    String text;
    if (!view || !getText(view, where, text)) return false;
    UPoint anchor(where);
    view->clientToWindow(anchor);
    FRect box = UOverlayDrawing::drawLabelBox(port, view->getScheme(), text.text16(), anchor, false).rect;
    box.inset(-kEraseMargin);
    out.rect = box;
    return true;
}

// --- GDrawFeedbackEntry ---

GDrawFeedbackEntry::GDrawFeedbackEntry(FeedbackDrawer* drawer, bool owns) : drawer(drawer), owns(owns) {}

GDrawFeedbackEntry::~GDrawFeedbackEntry() {
    if (owns) delete drawer;
}

// --- GCrossHairCursorManipHook ---

GCrossHairCursorManipHook::GCrossHairCursorManipHook(bool verticalLine, bool horizontalLine)
    : horizontalLine(horizontalLine), verticalLine(verticalLine) {}

GCrossHairCursorManipHook::GCrossHairCursorManipHook(const GCrossHairCursorManipHook& other)
    : GManipulationHook(other), owns(other.owns), horizontalLine(other.horizontalLine),
      verticalLine(other.verticalLine) {}

void GCrossHairCursorManipHook::onManipulate(GManipulator* manipulator, const UPoint& where) {
    if (!manipulator) return;
    GViewer* viewer = manipulator->getViewer();
    if (!viewer) return;
    UPoint point(where);
    if (GViewer* outer = viewer->getParentViewer()) {
        viewer->clientToWindow(point);
        outer->windowToClient(point);
        viewer = outer;
    }
    switch (manipulator->getPhase()) {
    case GManipulator::kBegin:
        owns = viewer->getCrossHair() == nullptr;
        viewer->showCrossHair(point, manipulator, !horizontalLine, false, !verticalLine);
        return;
    case GManipulator::kMove:
        if (viewer->getCrossHair()) {
            viewer->moveCrossHair(point, manipulator, false);
        } else {
            viewer->showCrossHair(point, manipulator, false, false, false);
            owns = true;
        }
        return;
    case GManipulator::kEnd:
        if (owns) viewer->hideCrossHair(false);
        return;
    default:
        return;
    }
}
