/*
 * Turns integer drawing calls into calls on a reference-counted back-end device. Pen, brush, font
 * and clip are also kept here, so the getters answer without a device and frameRect can read the
 * clip. setPen, setBrush and setClipRect push their values on when called, while the font is read
 * at the moment text is drawn. setBackEnd sends none of the kept state to a newly bound device, so
 * the setters or reset have to follow it.
 */
#include "sequencer/ui/graphics/udrawdevice.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/values/upoint.h"
#include "sequencer/ui/graphics/graphics.h"

#include <algorithm>
#include <cmath>

CMOBJECT_REGISTER_ABSTRACT(UDrawDevice, CmObject, 0)
CMOBJECT_REGISTER_ABSTRACT(UPhysicalDrawDevice, UDrawDevice, 0)

namespace {

// Edges become position and size: (10, 20, 110, 50) gives {10, 20, 100, 30}.
Graphics::Rect toBackEnd(const FRect& r) {
    return {double(r.left), double(r.top), double(r.right - r.left), double(r.bottom - r.top)};
}

// The back end's alignment bits from drawString's flags.
int32 backEndAlign(int32 flags) {
    // The two numberings differ, so the flags can't be passed through: kRight | kTop is 0x12 here
    // and 2 | 4 = 6 there.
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

UPhysicalDrawDevice::UPhysicalDrawDevice(const UPhysicalDrawDevice& other)
    : UDrawDevice(other), window(other.window), clip(other.clip.rect), brush(other.brush), pen(other.pen),
      font(other.font), penPosition(other.penPosition), updateRect(other.updateRect.rect) {
    // device is still null from its member initialiser, so setBackEnd sees a change and takes a
    // reference for this copy. Copying the pointer in the list above would skip the addRef.
    setBackEnd(other.device);
}

UPhysicalDrawDevice::~UPhysicalDrawDevice() {
    setBackEnd(nullptr);
}

void UPhysicalDrawDevice::setBackEnd(Graphics::IDrawDevice* backEnd) {
    if (backEnd == device) return;
    // The new reference is taken before the old one is dropped, in case the old device is what
    // keeps the new one alive.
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
    // With width 1, a line from (10, 5) to (20, 5) is stroked from (10.5, 5.5) to (20.5, 5.5).
    const Graphics::Point from{penPosition.x + shift, penPosition.y + shift};
    const Graphics::Point to{p.x + shift, p.y + shift};
    // The unshifted point is stored, because the next line adds its own shift. If the back end
    // fails, the position stays where it was.
    if (device->drawLine(&from, &to) == Graphics::kDone) penPosition = FPoint(p.x, p.y);
}

void UPhysicalDrawDevice::clearRect(const URect& rect) {
    if (!device) return;
    const Graphics::Rect box = toBackEnd(rect.rect);
    device->clearRect(&box);
}

void UPhysicalDrawDevice::frameRect(const URect& rect) {
    if (!device || rect.rect.isEmpty()) return;
    // Cut to the clip grown by twice the pen width, so huge rectangles stay cheap to stroke.
    const int32 margin = 2 * std::max(1, pen.getWidth());
    FRect cut = rect.rect;
    // Pen width 1 gives a margin of 2: with a clip starting at 0, a left edge at -5000 moves to
    // -2, still outside the clip, so the moved edge isn't seen.
    cut.left = std::max(cut.left, clip.rect.left - margin);
    cut.top = std::max(cut.top, clip.rect.top - margin);
    cut.right = std::min(cut.right, clip.rect.right + margin);
    cut.bottom = std::min(cut.bottom, clip.rect.bottom + margin);
    if (cut.isEmpty()) return;
    // The path runs through pixel centres: (0, 0, 100, 20) becomes {0.5, 0.5, 99, 19}, so a line
    // of width 1 covers columns 0 and 99 and stays inside the rectangle.
    const Graphics::Rect box{cut.left + 0.5, cut.top + 0.5, double(cut.getWidth() - 1),
                             double(cut.getHeight() - 1)};
    device->drawRect(&box, 1);
}

void UPhysicalDrawDevice::fillRect(const URect& rect) {
    if (!device || rect.rect.isEmpty()) return;
    const Graphics::Rect box = toBackEnd(rect.rect);
    device->drawRect(&box, 2);
}

void UPhysicalDrawDevice::setStandardPen(int32 paletteIndex) {
    setPen(UPen(UColor(paletteIndex), 1));
}

void UPhysicalDrawDevice::setPen(const UPen& newPen) {
    pen = newPen;
    if (!device) return;
    device->setStrokeColor(pen.getColor().getDeviceARGB());
    device->setStrokeWidth(pen.getWidth());
    // A zeroed record has no dashes; a style other than kDotted gets this one.
    const Graphics::penStyleRecord solid{};
    Graphics::penStyleRecord dotted{};
    dotted.count = 2;
    dotted.dashes[0] = dotted.dashes[1] = 1;
    device->setStrokeDashes(pen.getStyle() == UPen::kDotted ? &dotted : &solid);
    // setBrush sets the same switch, so whichever of the two was called last decides antialiasing
    // for strokes and fills alike.
    device->setAntialias(pen.isAntialias());
}

void UPhysicalDrawDevice::setStandardBrush(int32 paletteIndex) {
    setBrush(UBrush(paletteIndex));
}

void UPhysicalDrawDevice::setBrush(const UBrush& newBrush) {
    brush = newBrush;
    if (!device) return;
    device->setFillColor(brush.getColor().getDeviceARGB());
    device->setAntialias(brush.isAntialias());
}

void UPhysicalDrawDevice::setFont(const UFont& newFont) {
    // The back end isn't told; drawString and drawText pass the face and colour with each call.
    font = newFont;
}

void UPhysicalDrawDevice::drawString(const char16* text, const URect& box, int32 flags, int32 inset) {
    if (!device || !text) return;
    Graphics::IFontFace* face = font.getPlatformFont();
    if (!face) return;
    FRect area = box.rect;
    if (inset != 0) {
        area.left += inset;
        area.right -= inset;
    }
    const Graphics::Rect backEndBox = toBackEnd(area);
    device->drawText(text, &backEndBox, face, font.getColor().getDeviceARGB(), backEndAlign(flags));
}

void UPhysicalDrawDevice::drawText(const char16* text, const UPoint& p) {
    if (!device || !text) return;
    Graphics::IFontFace* face = font.getPlatformFont();
    if (!face) return;
    double metrics[4] = {0, 0, 0, 0};
    double ascent = 0, descent = 0;
    // Rounded up to whole pixel rows: 9.3 and 2.4 become 10 and 3, so a baseline at 50 gives a box
    // from 40 to 53. If the metrics fail, the box has height 0 at the baseline.
    if (face->getMetrics(metrics) == Graphics::kDone) {
        ascent = std::ceil(metrics[0]);
        descent = std::ceil(metrics[1]);
    }
    // p is the start of the baseline.
    const Graphics::Rect box{double(p.x), p.y - ascent, double(getStringWidth(text)), ascent + descent};
    device->drawText(text, &box, face, font.getColor().getDeviceARGB(), 1 | 4);
}

int32 UPhysicalDrawDevice::getStringWidth(const char16* text) {
    return font.getStringWidth(text);
}

int32 UPhysicalDrawDevice::getStringExtent(const char16* text, URect& out) {
    return font.getStringExtent(text, out);
}

void UPhysicalDrawDevice::getFontMetrics(UFontMetrics& out) {
    font.getFontMetrics(out);
}

void UPhysicalDrawDevice::setClipRect(const URect& rect) {
    FRect r = rect.rect;
    // An inverted rectangle becomes empty, so the back end gets no negative size: left 50 and
    // right 30 give right 50, width 0.
    r.right = std::max(r.right, r.left);
    r.bottom = std::max(r.bottom, r.top);
    clip.rect = r;
    if (!device) return;
    const Graphics::Rect box = toBackEnd(r);
    device->setClip(&box);
}

void UPhysicalDrawDevice::getClipRect(URect& out) const {
    out.rect = clip.rect;
}

void UPhysicalDrawDevice::reset() {
    setStandardBrush(1);
    setPen(UPen(UColor(0), 1));
    setClipRect(URect(kNoClip));
}

void UPhysicalDrawDevice::saveState() {
    // The back end alone stacks its state; the pen, brush, font and clip kept here stay as last
    // set.
    if (device) device->saveState();
}

void UPhysicalDrawDevice::restoreState() {
    if (device) device->restoreState();
}

void UPhysicalDrawDevice::setUpdateRect(const URect& rect) {
    updateRect.rect = rect.rect;
}
