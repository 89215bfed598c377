#include "sequencer/ui/standard/viewerdragfeedback.h"

#include "sequencer/ui/graphics/drawing/udrawport.h"
#include "sequencer/ui/tools/gselection.h"
#include "sequencer/ui/tools/window/gviewer.h"

ViewerDragFeedback::ViewerDragFeedback(GViewer* viewer, UDragPack* pack) : viewer(viewer) {
    drawing.setMode(UOverlayDrawing::kOverlayWindow);
    if (!viewer) return;
    viewer->addRef();
    if (!pack || !pack->isSource(viewer)) return;

    URect corner;
    GSelection* selection = viewer->getSelection();
    const bool range = selection && selection->getKind() == GSelection::kRange;
    if (!(range && viewer->getRangeRect(selection, corner)) && !viewer->getObjectRect(pack, corner))
        corner.rect = pack->getDragRect();
    UPoint grab = pack->getSourceStartPoint();
    viewer->getDragAnchor(grab, pack, grab);
    viewer->snapPoint(grab, nullptr);
    offsetX = grab.x - corner.rect.left;
    if (viewer->getViewerFlags() & GViewer::kMovesVertically) offsetY = grab.y - corner.rect.top;
}

ViewerDragFeedback::~ViewerDragFeedback() {
    erase();
    if (viewer) viewer->release();
}

void ViewerDragFeedback::show(UDragPack* pack, UView*) {
    if (!viewer) return;
    if (pack) {
        UPoint last;
        pack->getLastPoint(last);
        viewer->screenToClient(last);
        position = last;
    }
    draw(pack);
}

void ViewerDragFeedback::hide(UDragPack*, UView*) {
    erase();
}

void ViewerDragFeedback::move(UDragPack* pack, UView*, const UPoint& where) {
    if (!viewer) return;
    UPoint local(where);
    viewer->screenToClient(local);
    position = local;
    draw(pack);
}

void ViewerDragFeedback::draw(UDragPack* pack) {
    if (options & kShowCrossHair) {
        if (shown && viewer->getCrossHair())
            viewer->moveCrossHair(position, nullptr, false);
        else
            viewer->showCrossHair(position, nullptr, false, false, false);
    }
    drawing.flushFeedback(viewer, true);
    label.assign(u"");
    String text;
    if (pack && viewer->getDragInfo(position, pack, text) && !text.isEmpty()) {
        label = text;
        if (UDrawPort* port = drawing.beginDraw(viewer)) {
            drawing.drawLabel(*port, label.text16(), position);
            port->release();
        }
    }
    shown = true;
}

void ViewerDragFeedback::erase() {
    if (!shown || !viewer) return;
    drawing.flushFeedback(viewer, true);
    if (options & kShowCrossHair) viewer->hideCrossHair(false);
    shown = false;
}
