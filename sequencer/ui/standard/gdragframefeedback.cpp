/*
 * Draws the frame and text label that follow a drag over a viewer. The constructor measures the
 * dragged objects and where the mouse grabbed them; show and move then turn each mouse point into
 * a snapped framePos with framePosition and pass on to drawAt, which erases the old picture and
 * draws the new one. drawFrame and the label text both read framePos, so it must be set before
 * drawAt runs. The shown flag tells erase whether there is a picture to remove.
 */
#include "sequencer/ui/standard/gdragframefeedback.h"

#include "sequencer/ui/graphics/colors/uscheme.h"
#include "sequencer/ui/graphics/drawing/udrawport.h"
#include "sequencer/ui/graphics/drawing/upen.h"
#include "sequencer/ui/tools/gselection.h"
#include "sequencer/ui/tools/window/gviewer.h"

#include <algorithm>

GDragFrameFeedback::GDragFrameFeedback(GViewer* viewer, UDragPack* pack) : viewer(viewer) {
    painter.setMode(UOverlayDrawing::kOverlayWindow);
    if (!viewer) return;
    // The viewer is held for the life of the feedback and given back in the destructor.
    viewer->addRef();
    if (!pack) return;

    URect rect;
    if (!pack->isSource(viewer)) {
        // Data from elsewhere: framed by the rect the viewer shows for it, drawn at the mouse.
        if (viewer->getObjectRect(pack, rect))
            originCorrection = UPoint(rect.rect.getWidth(), rect.rect.getHeight());
        return;
    }
    // Set before the rect is looked up, so drawFrame takes the branch for the viewer's own data
    // even when no rect is found.
    fromViewer = true;
    GSelection* selection = viewer->getSelection();
    const bool range = selection && selection->getKind() == GSelection::kRange;
    // A range selection is measured by its range rect; if that fails, or for another kind of
    // selection, the pack's object rect is used.
    if (!(range && viewer->getRangeRect(selection, rect)) && !viewer->getObjectRect(pack, rect)) return;

    pack->setDragRect(rect.rect);
    draggedSize = UPoint(rect.rect.getWidth(), rect.rect.getHeight());
    viewer->getDragOriginCorrection(rect, pack, originCorrection);
    const UPoint& down = pack->getSourceStartPoint();
    // Splits the mouse position into frame position and grab distance. With the mouse down at 130,
    // rect left 100 and correction 5, grabOffset.x is 25 and startPosition.x is 105; an unmoved
    // mouse gives 130 - 25 = 105 before snapping, and drawFrame takes the 5 off again to reach
    // 100.
    grabOffset.x = down.x - originCorrection.x - rect.rect.left;
    startPosition.x = originCorrection.x + rect.rect.left;
    if (freeVertical()) {
        grabOffset.y = down.y - originCorrection.y - rect.rect.top;
        startPosition.y = originCorrection.y + rect.rect.top;
        return;
    }
    // The frame stays on the row of the snapped mouse.
    UPoint snapped(down);
    viewer->snapPoint(snapped, pack);
    UPoint current;
    pack->getLastPoint(current);
    viewer->screenToClient(current);
    // Replaces the vertical correction obtained above: with the rect's top at 40 and the mouse
    // snapped to 45 it is 5, so drawFrame puts the top back at 45 - 5 = 40.
    originCorrection.y = snapped.y - rect.rect.top;
    // In this mode framePosition uses the vertical grab distance only when the pack holds the
    // mouse horizontally.
    grabOffset.y = current.y - snapped.y;
    startPosition.y = snapped.y;
}

GDragFrameFeedback::~GDragFrameFeedback() {
    // Must come before the release, since erasing still works on the viewer.
    erase(true);
    if (viewer) viewer->release();
}

bool GDragFrameFeedback::freeVertical() const {
    return viewer && (viewer->getViewerFlags() & GViewer::kMovesVertically) != 0;
}

void GDragFrameFeedback::show(UDragPack* pack, UView*) {
    if (!viewer || !pack) return;
    UPoint mouse;
    pack->getLastPoint(mouse);
    // The result, whether the frame has left its start, is not needed here; the call is made to
    // fill framePos.
    framePosition(pack, mouse, framePos);
    if (options & kAutoScroll) viewer->startAutoScroll(framePos, pack);
    drawAt(pack, mouse);
}

void GDragFrameFeedback::hide(UDragPack*, UView*) {
    erase(true);
    // Stopped whether or not a picture was up, because erase returns early when nothing is shown.
    if (viewer && (options & kAutoScroll)) viewer->stopAutoScroll();
}

void GDragFrameFeedback::move(UDragPack* pack, UView*, const UPoint& where) {
    if (!viewer || !pack) return;
    framePosition(pack, where, framePos);
    if (options & kAutoScroll) viewer->trackAutoScroll(framePos, pack);
    drawAt(pack, where);
}

void GDragFrameFeedback::drawAt(UDragPack* pack, const UPoint& mouse) {
    // The cross-hair moves along; only the frame and the label are drawn anew.
    erase(false);
    // The label and the cross-hair follow the mouse itself, converted from screen to viewer
    // coordinates, while the frame follows the snapped position.
    labelAnchor = mouse;
    viewer->screenToClient(labelAnchor);
    if (options & kShowCrossHair) {
        if (viewer->getCrossHair())
            viewer->moveCrossHair(labelAnchor, nullptr, false);
        else
            viewer->showCrossHair(labelAnchor, nullptr, false, false, false);
    }
    URect placed;
    drawFrame(pack, placed, true);
    // Cleared first so that no text from the previous position remains when the viewer has none
    // for this one.
    label.assign(u"");
    String text;
    // The text describes where the objects would land: the frame's position, not the mouse's.
    if (viewer->getDragInfo(framePos, pack, text) && !text.isEmpty()) {
        label = text;
        drawLabel();
        // drawFrame has just set drawnArea to the frame's area, so the label can only be joined
        // after it.
        if (!labelRect.rect.isEmpty()) drawnArea.rect.join(labelRect.rect);
    }
    shown = true;
}

UDrawPort* GDragFrameFeedback::getDrawPort(UView* view) {
    if (!view) view = viewer;
    // A port obtained here must be released by the caller, as drawFrame and drawLabel do.
    return view ? painter.beginDraw(view) : nullptr;
}

void GDragFrameFeedback::drawFrame(UDragPack*, URect& placed, bool draw) {
    FRect rect;
    if (fromViewer) {
        rect.left = framePos.x - originCorrection.x;
        // The top stops at 0 and the bottom is derived from it, so the frame keeps its full
        // height: framePos.y 3 with correction 10 gives top 0, not -7. The left edge has no such
        // limit.
        rect.top = std::max(0, framePos.y - originCorrection.y);
        rect.right = rect.left + draggedSize.x;
        rect.bottom = rect.top + draggedSize.y;
    } else {
        rect =
            FRect(framePos.x, framePos.y, framePos.x + originCorrection.x, framePos.y + originCorrection.y);
    }
    frame.rect = rect;
    placed.rect = rect;
    // Without drawing, only the placement is worked out; drawnArea keeps its value.
    if (!draw) return;
    if (!rect.isEmpty()) {
        if (UDrawPort* port = getDrawPort(nullptr)) {
            UPen pen(kFramePenColor);
            pen.setStyle(kFramePenStyle);
            port->setPen(pen);
            // Right and bottom lie just outside the rect, hence the - 1: a rect from 10 to 60 has
            // its right line at 59.
            const UPoint corners[4] = {UPoint(rect.left, rect.top), UPoint(rect.right - 1, rect.top),
                                       UPoint(rect.right - 1, rect.bottom - 1),
                                       UPoint(rect.left, rect.bottom - 1)};
            port->moveTo(corners[0]);
            // The fourth step wraps to corner 0 and closes the frame.
            for (int32 i = 1; i <= 4; ++i) port->lineTo(corners[i % 4]);
            FRect dirty = rect;
            dirty.inset(-kDrawnMargin);
            painter.addDirtyRect(*port, URect(dirty));
            port->release();
        }
    }
    FRect area = rect;
    // An empty rect is not grown, since the margin would turn it into an area where nothing was
    // drawn.
    if (!area.isEmpty()) area.inset(-kDrawnMargin);
    drawnArea.rect = area;
}

bool GDragFrameFeedback::framePosition(UDragPack* pack, const UPoint& mouse, UPoint& position) {
    if (!viewer || !pack) return false;
    UPoint p(mouse);
    viewer->screenToClient(p);
    // The grab distance comes off before snapping, so the frame's position lands on the grid, not
    // the mouse's.
    p.x -= grabOffset.x;
    if (freeVertical()) p.y -= grabOffset.y;
    viewer->snapPoint(p, pack);
    const uint32 flags = pack->getFlags();
    if (flags & (UDragPack::kHeldVertical | UDragPack::kHeldHorizontal)) {
        // Where the pack holds the mouse: its start, in the viewer's coordinates.
        UPoint held(pack->getSourceStartPoint());
        // The source start point is in the source view's coordinates and needs that view to reach
        // the screen; without one, the pack's own start point is taken as a screen point.
        if (UView* source = pack->getSource())
            source->clientToScreen(held);
        else
            held = pack->getStartPoint();
        viewer->screenToClient(held);
        // Applied after snapping so that the held axis overrides it. A vertical hold fixes x: a
        // start at 130 with grab distance 25 gives 105 wherever the mouse goes.
        if (flags & UDragPack::kHeldVertical) p.x = held.x - grabOffset.x;
        if (flags & UDragPack::kHeldHorizontal) p.y = held.y - grabOffset.y;
    }
    position = p;
    return p.x != startPosition.x || p.y != startPosition.y;
}

URect GDragFrameFeedback::drawLabelBox(UDrawDevice& device, UScheme* scheme, const char16* text,
                                       const UPoint& anchor) {
    if (!scheme) scheme = UScheme::getDefaultScheme();
    // The font must be chosen before the text is measured, or the box would not fit it.
    if (scheme) device.setFont(scheme->getFont(UOverlayDrawing::kLabelFont));
    if (!text) text = u"";
    URect measured;
    device.getStringExtent(text, measured);
    const int32 x = anchor.x + UOverlayDrawing::kLabelOffsetX;
    const int32 y = anchor.y - UOverlayDrawing::kLabelOffsetY;
    FRect box(measured.rect.left + x, measured.rect.top + y, measured.rect.right + x,
              measured.rect.bottom + y);
    box.inset(-UOverlayDrawing::kLabelMarginX, -UOverlayDrawing::kLabelMarginY);
    const int32 height = box.getHeight();
    // Moves the box up by its own height, so one from 100 to 116 ends at 84 to 100 and sits above
    // its first place.
    box.top -= height;
    box.bottom -= height;
    device.setStandardBrush(UOverlayDrawing::kLabelBrush);
    device.setStandardPen(kFramePenColor);
    device.fillRect(URect(box));
    device.frameRect(URect(box));
    device.drawString(text, URect(box), 0, 0);
    return URect(box);
}

void GDragFrameFeedback::drawLabel() {
    // Reset first, so that without a port drawAt finds an empty rect and does not join an old
    // label's area.
    labelRect.rect = FRect();
    UDrawPort* port = getDrawPort(nullptr);
    if (!port) return;
    labelRect = drawLabelBox(*port, viewer->getScheme(), label.text16(), labelAnchor);
    painter.addDirtyRect(*port, labelRect);
    port->release();
}

void GDragFrameFeedback::erase(bool crossHairToo) {
    // Makes a second call do nothing, as when hide is followed by the destructor.
    if (!shown || !viewer) return;
    painter.flushFeedback(viewer, true);
    if (crossHairToo && (options & kShowCrossHair)) viewer->hideCrossHair(false);
    drawnArea.rect = FRect();
    labelRect.rect = FRect();
    shown = false;
}
