/*
 * Turns drawing calls in whole pixels into calls on a counted back end that works in doubles. The
 * device keeps its own pen, brush, font, clip and pen position, so they can be set and read
 * without a back end, while the drawing methods then do nothing. The pen, brush and clip setters
 * store first and then pass the values on; the font travels with each text call. Shapes share one
 * set of mode bits: 1 strokes, 2 fills and 3 does both.
 */
#include "sequencer/ui/graphics/drawing/udrawdevice.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/values/upoint.h"
#include "sequencer/ui/controls/buttons/ucustomradiobutton.h"
#include "sequencer/ui/doctool/textsubstitutionhook.h"
#include "sequencer/ui/graphics/bitmaps/ubitmap.h"
#include "sequencer/ui/graphics/drawing/upolygon.h"
#include "sequencer/ui/graphics/graphics.h"

#include <algorithm>
#include <cmath>

CMOBJECT_REGISTER_ABSTRACT(UDrawDevice, CmObject, 0)
CMOBJECT_REGISTER_ABSTRACT(UPhysicalDrawDevice, UDrawDevice, 0)

namespace {

// A full turn as the callers write it (2 pi as a float).
constexpr float kFullTurn = 6.2831855f;

// Right and bottom are exclusive edges, so they become plain differences: left 10, top 20, right
// 110, bottom 70 gives x 10, y 20, width 100, height 50.
Graphics::Rect toBackEnd(const FRect& r) {
    return {double(r.left), double(r.top), double(r.right - r.left), double(r.bottom - r.top)};
}

// A framed rectangle is stroked on the pixel centres inside it.
Graphics::Rect framed(const FRect& r) {
    // For edges 0 to 10 this gives 0.5 with a length of 9, so a one-pixel stroke covers pixels 0
    // to 9 and stays inside the rectangle.
    return {r.left + 0.5, r.top + 0.5, double(r.right - r.left) - 1, double(r.bottom - r.top) - 1};
}

// The back end's alignment bits from drawString's flags.
int32 backEndAlign(int32 flags) {
    // Left wins over right and top over bottom when both are set; an axis with neither flag adds
    // no bit. kRight with kTop gives 2 + 4 = 6.
    int32 align = 0;
    if (flags & UDrawDevice::kLeft)
        align |= 1;
    else if (flags & UDrawDevice::kRight)
        align |= 2;
    if (flags & UDrawDevice::kTop)
        align |= 4;
    else if (flags & UDrawDevice::kBottom)
        align |= 8;
    return align;
}

} // namespace

UPhysicalDrawDevice::UPhysicalDrawDevice() : clip(kNoClip) {}

UPhysicalDrawDevice::UPhysicalDrawDevice(Graphics::IDrawDevice* backEnd) : clip(kNoClip) {
    setBackEnd(backEnd);
}

// The copy draws on the same back end under its own reference. The brush goes through UBrush's
// copy constructor, so its antialias flag starts off here even when the source's is on.
UPhysicalDrawDevice::UPhysicalDrawDevice(const UPhysicalDrawDevice& other)
    : UDrawDevice(other), window(other.window), clip(other.clip.rect), brush(other.brush), pen(other.pen),
      font(other.font), penPosition(other.penPosition), updateRect(other.updateRect.rect) {
    setBackEnd(other.device);
}

UPhysicalDrawDevice::~UPhysicalDrawDevice() {
    setBackEnd(nullptr);
}

void UPhysicalDrawDevice::setBackEnd(Graphics::IDrawDevice* backEnd) {
    if (backEnd == device) return;
    // The new back end gains its reference before the old one loses its own, in case the old one
    // was keeping it alive. Only the pointer changes here: pen, brush and clip are sent when their
    // setters next run.
    if (backEnd) backEnd->addRef();
    Graphics::IDrawDevice* old = device;
    device = backEnd;
    if (old) old->release();
}

void UPhysicalDrawDevice::moveTo(const UPoint& p) {
    penPosition = FPoint(p.x, p.y);
}

void UPhysicalDrawDevice::moveBy(const UPoint& delta) {
    penPosition.x += delta.x;
    penPosition.y += delta.y;
}

void UPhysicalDrawDevice::lineTo(const UPoint& p) {
    if (!device) return;
    // One-pixel lines fall on pixel centres.
    const double shift = (pen.getWidth() % 2) ? 0.5 : 0.0;
    const Graphics::Point from{penPosition.x + shift, penPosition.y + shift};
    const Graphics::Point to{p.x + shift, p.y + shift};
    // The position moves only after a successful draw and is kept without the shift, so the next
    // line adds the half pixel once. With pen width 1, a line from 2 to 8 runs from 2.5 to 8.5;
    // with width 2 it runs from 2 to 8.
    if (device->drawLine(&from, &to) == Graphics::kDone) penPosition = FPoint(p.x, p.y);
}

// count is the number of integers, four to a segment (x and y of the start, then of the end). A
// count of 10 draws two segments and ignores the last two values. The pen position is neither used
// nor moved.
void UPhysicalDrawDevice::drawLines(int32* values, int32 count) {
    if (!device || !values || count < 4) return;
    const int32 segments = count / 4;
    const double shift = (pen.getWidth() % 2) ? 0.5 : 0.0;
    // A back end may return no batch; the same segments are then drawn one by one.
    Graphics::IFastLines* batch = device->beginFastLines(segments);
    for (int32 i = 0; i < segments; i++) {
        const int32* v = values + 4 * i;
        const Graphics::Point from{v[0] + shift, v[1] + shift};
        const Graphics::Point to{v[2] + shift, v[3] + shift};
        if (batch)
            batch->addLine(&from, &to);
        else
            device->drawLine(&from, &to);
    }
    if (batch) {
        device->drawFastLines(batch);
        batch->release();
    }
}

void UPhysicalDrawDevice::clearRect(const URect& rect) {
    if (!device) return;
    const Graphics::Rect box = toBackEnd(rect.rect);
    device->clearRect(&box);
}

void UPhysicalDrawDevice::frameRect(const URect& rect) {
    if (!device || rect.rect.isEmpty()) return;
    // Cut to the clip grown by twice the pen width, so huge rectangles stay cheap to stroke. Worked
    // out in 64 bits: a pen width from a stored pen may be any int32.
    const int64 margin = 2 * int64(std::max(0, pen.getWidth()));
    const FRect& r = rect.rect;
    const FRect& c = clip.rect;
    FRect cut = r;
    // With a clip from 0 to 100 and a pen of width 3, the margin is 6, so an edge pair of -1000
    // and 5000 becomes -6 and 106: the cut edges fall outside the clip and do not show. The casts
    // lose nothing, as each result lies between the rectangle's edge and the clip's, or equals the
    // former.
    cut.left = int32(std::max<int64>(r.left, c.left - margin));
    cut.top = int32(std::max<int64>(r.top, c.top - margin));
    cut.right = int32(std::min<int64>(r.right, c.right + margin));
    cut.bottom = int32(std::min<int64>(r.bottom, c.bottom + margin));
    // Empty now means that the rectangle lies wholly outside the enlarged clip.
    if (cut.isEmpty()) return;
    const Graphics::Rect box = framed(cut);
    device->drawRect(&box, 1);
}

void UPhysicalDrawDevice::fillRect(const URect& rect) {
    if (!device || rect.rect.isEmpty()) return;
    const Graphics::Rect box = toBackEnd(rect.rect);
    device->drawRect(&box, 2);
}

// Takes over the caller's reference on the path and releases it after drawing. It uses device
// unchecked, so callers test it first.
void UPhysicalDrawDevice::drawWithPen(Graphics::IPath* path, int32 mode, const UPen& temporary) {
    if (!path) return;
    // A copy, because setPen overwrites the member; the second setPen sends the old settings to
    // the back end again.
    const UPen previous = pen;
    setPen(temporary);
    device->drawPath(path, mode, nullptr);
    setPen(previous);
    path->release();
}

void UPhysicalDrawDevice::frameRoundRect(const URect& rect, double radius) {
    if (!device) return;
    drawWithPen(rect.roundRectPath(radius), 1, UPen(pen.getColor(), pen.getWidth(), true));
}

void UPhysicalDrawDevice::fillRoundRect(const URect& rect, double radius) {
    if (!device) return;
    // Filled and stroked in the brush's colour: the stroke smooths the edge.
    drawWithPen(rect.roundRectPath(radius), 3, UPen(brush.getColor(), 1, true));
}

void UPhysicalDrawDevice::drawRects(URectList& rects, bool fill) {
    if (!device || rects.count() == 0) return;
    const int32 mode = fill ? 2 : 1;
    Graphics::IFastRects* batch = device->beginFastRects(rects.count());
    for (const FRect& r : rects) {
        // The conversion must match the mode: fills use the full edges, strokes the inset ones.
        const Graphics::Rect box = fill ? toBackEnd(r) : framed(r);
        if (batch)
            batch->addRect(&box);
        else
            device->drawRect(&box, mode);
    }
    if (batch) {
        device->drawFastRects(batch, mode);
        batch->release();
    }
}

void UPhysicalDrawDevice::frameArc(const URect& bounds, float start, float sweep) {
    if (!device) return;
    // An exact comparison, so only the very float in kFullTurn takes the ellipse route; a sweep
    // slightly off it goes through piePath. The start angle plays no part in a full ellipse.
    if (sweep == kFullTurn) {
        const Graphics::Rect box = toBackEnd(bounds.rect);
        device->drawEllipse(&box, 1);
        return;
    }
    if (Graphics::IPath* path = bounds.piePath(start, sweep)) {
        device->drawPath(path, 1, nullptr);
        path->release();
    }
}

void UPhysicalDrawDevice::fillArc(const URect& bounds, float start, float sweep) {
    if (!device || sweep == 0) return;
    if (sweep == kFullTurn) {
        const Graphics::Rect box = toBackEnd(bounds.rect);
        // One setting of UCustomRadioButton decides for every full ellipse filled here, whether or
        // not a radio button asked for it.
        device->drawEllipse(&box, UCustomRadioButton::isEllipseOutline() ? 3 : 2);
        return;
    }
    if (Graphics::IPath* path = bounds.piePath(start, sweep)) {
        device->drawPath(path, 2, nullptr);
        path->release();
    }
}

// Common body of the three polygon methods. antialias turns smoothing on for this path;
// keepAntialias leaves it on afterwards. When antialias is false, the back end's current setting
// is used and left alone.
void UPhysicalDrawDevice::drawPolygon(const UPolygon& polygon, bool filled, bool closed, int32 mode,
                                      bool antialias, bool keepAntialias) {
    if (!device || polygon.countPoints() == 0) return;
    Graphics::IFactory* factory = Graphics::getFactory(true);
    Graphics::IPath* path = factory ? factory->createPath() : nullptr;
    if (!path) return;
    Graphics::IPathSink* sink = path->openSink();
    if (!sink) {
        path->release();
        return;
    }
    // Polygon points always lie on pixel centres.
    const double* v = polygon.getValues();
    const Graphics::Point first{v[0] + 0.5, v[1] + 0.5};
    sink->beginFigure(&first, filled);
    for (int32 i = 1; i < polygon.countPoints(); i++) {
        const Graphics::Point next{v[2 * i] + 0.5, v[2 * i + 1] + 0.5};
        sink->addLine(&next);
    }
    sink->endFigure(closed);
    // The figure is ended and the sink let go before the path is drawn.
    sink->release();
    if (antialias) device->setAntialias(true);
    device->drawPath(path, mode, nullptr);
    if (antialias && !keepAntialias) device->setAntialias(false);
    path->release();
}

void UPhysicalDrawDevice::framePolygon(const UPolygon& polygon) {
    drawPolygon(polygon, false, true, 1, false, false);
}

void UPhysicalDrawDevice::fillPolygon(const UPolygon& polygon) {
    // Polygons are always filled smoothly; the brush's own flag only decides whether smoothing
    // stays on for what follows.
    drawPolygon(polygon, true, true, 2, true, brush.isAntialias());
}

void UPhysicalDrawDevice::drawPolyline(const UPolygon& polygon) {
    drawPolygon(polygon, false, false, 1, true, pen.isAntialias());
}

void UPhysicalDrawDevice::setStandardPen(int32 standardColorIndex) {
    setPen(UPen(standardColorIndex));
}

void UPhysicalDrawDevice::setPen(const UPen& newPen) {
    // Stored before the device check, so getPen answers with the new pen even when there is no
    // back end.
    pen = newPen;
    if (!device) return;
    device->setStrokeColor(pen.getColor().getDeviceARGB());
    device->setStrokeWidth(pen.getWidth());
    device->setStrokeDashes(&pen.getStrokeRecord());
    device->setAntialias(pen.isAntialias());
}

const UPen& UPhysicalDrawDevice::getPen() const {
    return pen;
}

void UPhysicalDrawDevice::setStandardBrush(int32 standardColorIndex) {
    setBrush(UBrush(standardColorIndex));
}

void UPhysicalDrawDevice::setBrush(const UBrush& newBrush) {
    // Assignment carries the antialias flag as well as the colour, which copy construction of a
    // UBrush would not.
    brush = newBrush;
    if (!device) return;
    device->setFillColor(brush.getColor().getDeviceARGB());
    // setPen sends its flag through the same call, so the setter that ran last decides the back
    // end's smoothing.
    device->setAntialias(brush.isAntialias());
}

const UBrush& UPhysicalDrawDevice::getBrush() const {
    return brush;
}

void UPhysicalDrawDevice::setFont(const UFont& newFont) {
    // Nothing is sent on; drawString and drawText take the face and colour from this member each
    // time.
    font = newFont;
}

const UFont& UPhysicalDrawDevice::getFont() const {
    return font;
}

void UPhysicalDrawDevice::drawString(const char16* text, const URect& box, int32 flags, int32 inset) {
    if (!device || !text) return;
    // The hook sees the box before the inset is applied, and may answer null, in which case
    // nothing is drawn.
    if (TextSubstitutionHook* hook = TextSubstitutionHook::get())
        text = hook->replaceText(this, text, box, flags);
    if (!text) return;
    Graphics::IFontFace* face = font.getPlatformFont();
    if (!face) return;
    FRect area = box.rect;
    if (inset != 0) {
        // Taken off both sides whatever the alignment: edges 0 and 100 with an inset of 4 become 4
        // and 96.
        area.left += inset;
        area.right -= inset;
    }
    const Graphics::Rect backEndBox = toBackEnd(area);
    device->drawText(text, &backEndBox, face, font.getColor().getDeviceARGB(), backEndAlign(flags));
}

void UPhysicalDrawDevice::drawText(const char16* text, const UPoint& p) {
    if (!device || !text) return;
    if (TextSubstitutionHook* hook = TextSubstitutionHook::get())
        text = hook->replaceText(this, text, URect(FRect(p.x, p.y, p.x + 1, p.y + 1)), 0);
    if (!text) return;
    Graphics::IFontFace* face = font.getPlatformFont();
    if (!face) return;
    double metrics[4] = {0, 0, 0, 0};
    double ascent = 0, descent = 0;
    if (face->getMetrics(metrics) == Graphics::kDone) {
        // Rounded up to whole pixels. With p.y at 100 and metrics of 11.2 and 2.9, ascent is 12
        // and descent 3, so the box starts at 88 and is 15 high. If the metrics fail, both stay 0
        // and the box starts at p.y with no height.
        ascent = std::ceil(metrics[0]);
        descent = std::ceil(metrics[1]);
    }
    // p is the start of the baseline.
    const Graphics::Rect box{double(p.x), p.y - ascent, double(getStringWidth(text)), ascent + descent};
    // 1 | 4 is left and top in backEndAlign's bits, which ties the text to the corner worked out
    // above.
    device->drawText(text, &box, face, font.getColor().getDeviceARGB(), 1 | 4);
}

void UPhysicalDrawDevice::drawChar(char16 c, const UPoint& p) {
    // The closing zero is needed because drawText expects a terminated string.
    const char16 text[2] = {c, 0};
    drawText(text, p);
}

int32 UPhysicalDrawDevice::getStringWidth(const char16* text) {
    // An installed hook replaces the font's own measuring, here and in getStringExtent, just as it
    // can replace the text that is drawn.
    if (TextSubstitutionHook* hook = TextSubstitutionHook::get()) return hook->getStringWidth(font, text);
    return font.getStringWidth(text);
}

int32 UPhysicalDrawDevice::getStringExtent(const char16* text, URect& out) {
    if (TextSubstitutionHook* hook = TextSubstitutionHook::get())
        return hook->getStringExtent(font, text, out);
    return font.getStringExtent(text, out);
}

void UPhysicalDrawDevice::getFontMetrics(UFontMetrics& out) {
    font.getFontMetrics(out);
}

void UPhysicalDrawDevice::drawBitmap(UBitmap* bitmap, const URect& source, const URect& destination,
                                     int16 mode) {
    if (!device || !bitmap) return;
    // The bitmap does the drawing and gets this device as its target.
    bitmap->draw(this, source, destination, mode);
}

void UPhysicalDrawDevice::drawBitmapAt(UBitmap* bitmap, const UPoint& position, int16 mode) {
    if (!device || !bitmap) return;
    const int32 width = bitmap->getWidth();
    const int32 height = bitmap->getHeight();
    // Drawn at its own size: a 16 x 16 bitmap at (5, 7) fills the edges 5, 7, 21, 23.
    drawBitmap(bitmap, URect(FRect(0, 0, width, height)),
               URect(FRect(position.x, position.y, position.x + width, position.y + height)), mode);
}

void UPhysicalDrawDevice::drawBitmapAlpha(UBitmap* bitmap, const URect& source, const URect& destination,
                                          uint8 alpha) {
    if (!device || !bitmap) return;
    // Maps 0 to 255 onto 0.0 to 1.0; 128 gives about 0.502.
    bitmap->drawWithAlpha(this, source, destination, alpha / 255.0);
}

void UPhysicalDrawDevice::setClipRect(const URect& rect) {
    FRect r = rect.rect;
    // A reversed rectangle becomes an empty one at its left or top edge: left 50 with right 20
    // gives right 50, so the back end never gets a negative size.
    r.right = std::max(r.right, r.left);
    r.bottom = std::max(r.bottom, r.top);
    // Replaces the previous clip rather than intersecting with it. It is stored even without a
    // back end, as frameRect and getClipRect read this copy.
    clip.rect = r;
    if (!device) return;
    const Graphics::Rect box = toBackEnd(r);
    device->setClip(&box);
}

void UPhysicalDrawDevice::getClipRect(URect& out) const {
    out.rect = clip.rect;
}

void UPhysicalDrawDevice::reset() {
    // Goes through the setters so that the back end follows. The pen comes after the brush, so its
    // antialias flag is the one left in force. Font, pen position and update rectangle keep their
    // values.
    setStandardBrush(1);
    setPen(UPen(UColor(0), 1));
    setClipRect(URect(kNoClip));
}

void UPhysicalDrawDevice::saveState() {
    // Reaches only the back end; the pen, brush, font and clip held in this object are not part of
    // what is saved or restored.
    if (device) device->saveState();
}

void UPhysicalDrawDevice::restoreState() {
    if (device) device->restoreState();
}

void UPhysicalDrawDevice::setUpdateRect(const URect& rect) {
    updateRect.rect = rect.rect;
}
