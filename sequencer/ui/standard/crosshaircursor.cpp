/*
 * Draws up to two one-pixel lines through a point on an overlay window and erases them by
 * invalidating the same rectangles. Drawing and erasing both derive the rectangle from the current
 * point, so a line must be erased before the point or the switches change. Until show() succeeds,
 * a move only records the point, and hiding or redrawing does nothing.
 */
#include "sequencer/ui/standard/crosshaircursor.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/foundation/settings/fdefaultpool.h"
#include "sequencer/ui/graphics/drawing/udrawport.h"
#include "sequencer/ui/views/uview.h"

CMOBJECT_REGISTER(CrossHairCursor, CmObject, 0)

namespace {

// A missing pool, a missing key and a stored 0 all read as off.
bool crossHairSwitch(const char8* key) {
    FDefaultPool* pool = FDefaultPool::instance();
    int32 value = 0;
    return pool && pool->getInt(CrossHairCursor::kSettingsSection, key, value) && value != 0;
}

} // namespace

CrossHairCursor::CrossHairCursor() {
    drawing.setMode(UOverlayDrawing::kOverlayWindow);
}

CrossHairCursor::CrossHairCursor(UView* view, int32 options) : view(view), options(options) {
    drawing.setMode(UOverlayDrawing::kOverlayWindow);
    readPreferences();
}

// The copy gets an overlay drawing of its own and starts with shown false, so it never erases
// lines the source has drawn.
CrossHairCursor::CrossHairCursor(const CrossHairCursor& other)
    : CmObject(other), view(other.view), options(other.options), point(other.point),
      showVertical(other.showVertical), showHorizontal(other.showHorizontal) {
    drawing.setMode(UOverlayDrawing::kOverlayWindow);
}

CrossHairCursor::~CrossHairCursor() = default;

bool CrossHairCursor::isEnabled() {
    return crossHairSwitch(kShowVertical) || crossHairSwitch(kShowHorizontal);
}

void CrossHairCursor::readPreferences() {
    showVertical = crossHairSwitch(kShowVertical);
    showHorizontal = crossHairSwitch(kShowHorizontal);
}

// Right and bottom are exclusive: with point.x 40 and a visible height of 0 to 200, the vertical
// line is (40, 0, 41, 200).
FRect CrossHairCursor::lineRect(bool vertical) const {
    URect visible;
    if (view) view->getVisibleClientRect(visible);
    const FRect& area = visible.rect;
    if (vertical) return FRect(point.x, area.top, point.x + 1, area.bottom);
    return FRect(area.left, point.y, area.right, point.y + 1);
}

void CrossHairCursor::drawLine(bool vertical, const FRect* clip) {
    if (!view) return;
    FRect line = lineRect(vertical);
    if (clip && !line.bound(*clip)) return;
    UDrawPort* port = drawing.beginDraw(view);
    if (!port) return;
    port->setStandardPen(0);
    // The far end steps back from the exclusive edge: (40, 0, 41, 200) becomes the segment (40, 0)
    // to (40, 199).
    int32 segment[4] = {line.left, line.top, vertical ? line.left : line.right - 1,
                        vertical ? line.bottom - 1 : line.top};
    port->drawLines(segment, 4);
    port->release();
}

void CrossHairCursor::eraseLine(bool vertical) {
    if (view) drawing.invalidateFeedback(URect(lineRect(vertical)), view, true);
}

bool CrossHairCursor::show() {
    if (!drawsVerticalLine() && !drawsHorizontalLine()) return false;
    if (drawsVerticalLine()) drawLine(true, nullptr);
    if (drawsHorizontalLine()) drawLine(false, nullptr);
    shown = true;
    return true;
}

void CrossHairCursor::hide() {
    if (!shown) return;
    if (drawsVerticalLine()) eraseLine(true);
    if (drawsHorizontalLine()) eraseLine(false);
    shown = false;
}

void CrossHairCursor::moveTo(const UPoint& where) {
    if (!shown) {
        point = where;
        return;
    }
    const bool vertical = where.x != point.x && drawsVerticalLine();
    const bool horizontal = where.y != point.y && drawsHorizontalLine();
    // Erase while point still holds the old position; afterwards lineRect() would give the new
    // place and the old line would stay.
    if (vertical) eraseLine(true);
    if (horizontal) eraseLine(false);
    point = where;
    if (vertical) drawLine(true, nullptr);
    if (horizontal) drawLine(false, nullptr);
}

void CrossHairCursor::redraw(const URect& update) {
    if (!shown) return;
    if (drawsVerticalLine()) drawLine(true, &update.rect);
    if (drawsHorizontalLine()) drawLine(false, &update.rect);
}
