/*
 * Forwards a view's drawing to a window's device with the view's origin added to the coordinates.
 * For drawing inside a paint, the constructor takes the device, the origin and the device's clip,
 * and applyVisible then narrows that clip. Pen, brush, font and pen position live on the device,
 * so they outlast the port and are shared by nested ports. The clip is set back by the destructor,
 * which is why nested ports must end in the reverse order of their creation.
 */
#include "sequencer/ui/graphics/udrawport.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/values/upoint.h"
#include "sequencer/ui/graphics/uscheme.h"
#include "sequencer/ui/views/uview.h"
#include "sequencer/ui/window/uwindow.h"
#include "sequencer/win/window/uscreen.h"

#include <algorithm>

CMOBJECT_REGISTER_ABSTRACT(UDrawPort, UDrawDevice, 0)

namespace {

FRect shifted(const FRect& r, int32 dx, int32 dy) {
    return FRect(r.left + dx, r.top + dy, r.right + dx, r.bottom + dy);
}

// The part of a inside b, with right and bottom raised to left and top when nothing is left.
FRect cut(const FRect& a, const FRect& b) {
    // Without an overlap the edges cross: 0..50 cut by 60..100 gives left 60 and right 50, and
    // right is then raised to 60, an empty range.
    FRect r(std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
            std::min(a.bottom, b.bottom));
    r.right = std::max(r.right, r.left);
    r.bottom = std::max(r.bottom, r.top);
    return r;
}

// The type is tested by name before the cast. The reference count isn't touched, so a caller that
// gets null still has to release its object.
UPhysicalDrawDevice* asPhysicalDevice(FObject* object) {
    if (!object || !object->isTypeOf("UPhysicalDrawDevice")) return nullptr;
    return static_cast<UPhysicalDrawDevice*>(object);
}

} // namespace

UDrawPort::UDrawPort(UView* view) : view(view) {
    if (!view) return;
    UPoint client;
    FObject* found = view->getDrawDevice(client);
    device = asPhysicalDevice(found);
    if (!device) {
        // getDrawDevice hands over a reference, which the destructor normally drops; an object of
        // another type isn't kept, so its reference goes here.
        if (found) found->release();
        return;
    }
    origin = FPoint(client.x, client.y);
    // The origin and the saved clip must both be set before applyVisible, which computes from
    // them.
    device->getClipRect(savedClip);
    URect visible;
    view->getVisibleClientRect(visible);
    applyVisible(visible.rect);
}

UDrawPort::UDrawPort(UView* view, const URect* area) : view(view) {
    if (!view) return;
    UWindow* window = view->getWindow();
    if (!window) return;
    UPoint offset;
    view->getWindowOffset(offset);
    origin = FPoint(offset.x, offset.y);
    URect mapped;
    // Needs the origin set above, since the screen takes window coordinates.
    if (area) mapped.rect = toDevice(area->rect);
    ownScreen = new UScreen(window, nullptr, area ? &mapped : nullptr);
    if (area) ownScreen->setClipRect(mapped);
    device = ownScreen;
    // The port holds two references on its screen, one from new and one as device, so the
    // destructor can release both pointers without a special case.
    device->addRef();
}

// ownScreen stays null in the copy: the screen's first reference belongs to the original port, and
// the copy keeps the device alive through its own.
UDrawPort::UDrawPort(const UDrawPort& other)
    : UDrawDevice(other), view(other.view), flags(other.flags), savedClip(other.savedClip.rect),
      visibleRect(other.visibleRect.rect), origin(other.origin), device(other.device) {
    if (device) device->addRef();
}

UDrawPort::~UDrawPort() {
    if (device) {
        // Done before the release, since that may drop the last reference.
        device->setClipRect(savedClip);
        device->release();
    }
    // The screen made for drawing outside a paint goes with the port.
    if (ownScreen) ownScreen->release();
}

FRect UDrawPort::toDevice(const FRect& rect) const {
    return shifted(rect, origin.x, origin.y);
}

UPoint UDrawPort::toDevice(const UPoint& p) const {
    return UPoint(p.x + origin.x, p.y + origin.y);
}

void UDrawPort::translate(const FPoint& delta) {
    // The origin alone moves; visibleRect and the device's clip keep their values.
    origin.x += delta.x;
    origin.y += delta.y;
}

void UDrawPort::applyVisible(const FRect& visible) {
    // The saved clip is in device coordinates, so it is moved back by the origin first. With
    // origin (30, 40), saved clip (0, 0, 100, 100) and visible (0, 0, 200, 50), visibleRect is (0,
    // 0, 70, 50) and the device clip (30, 40, 100, 90). Starting from the saved clip, not the
    // current one, lets a later call widen the area again.
    visibleRect.rect = cut(visible, shifted(savedClip.rect, -origin.x, -origin.y));
    if (device) device->setClipRect(URect(toDevice(visibleRect.rect)));
}

void UDrawPort::setFrameOrigin() {
    // The flag keeps a second call from moving the origin twice.
    if ((flags & kFrameOrigin) || !view) return;
    flags |= kFrameOrigin;
    // Frame-local coordinates: the client area starts at the client rectangle's top-left.
    const FRect& client = view->getClientRect().rect;
    // With a client area at (2, 20) in the frame, an origin of (102, 120) becomes (100, 100).
    origin.x -= client.left;
    origin.y -= client.top;
    URect visible;
    view->getVisibleFrameRect(visible);
    applyVisible(visible.rect);
}

void UDrawPort::restoreViewOrigin() {
    if (!(flags & kFrameOrigin) || !view) return;
    flags &= ~kFrameOrigin;
    const FRect& client = view->getClientRect().rect;
    // Undoes setFrameOrigin by reading the client rectangle again, so that rectangle must not
    // change between the two calls.
    origin.x += client.left;
    origin.y += client.top;
    URect visible;
    view->getVisibleClientRect(visible);
    applyVisible(visible.rect);
}

void UDrawPort::lineTo(const UPoint& p) {
    if (device) device->lineTo(toDevice(p));
}

void UDrawPort::moveTo(const UPoint& p) {
    if (device) device->moveTo(toDevice(p));
}

void UDrawPort::moveBy(const UPoint& delta) {
    // A difference between two points needs no origin.
    if (device) device->moveBy(delta);
}

void UDrawPort::clearRect(const URect& rect) {
    if (device) device->clearRect(URect(toDevice(rect.rect)));
}

void UDrawPort::frameRect(const URect& rect) {
    if (device) device->frameRect(URect(toDevice(rect.rect)));
}

void UDrawPort::fillRect(const URect& rect) {
    if (device) device->fillRect(URect(toDevice(rect.rect)));
}

void UDrawPort::setStandardPen(int32 paletteIndex) {
    if (device) device->setStandardPen(paletteIndex);
}

void UDrawPort::setPen(const UPen& pen) {
    if (device) device->setPen(pen);
}

const UPen& UDrawPort::getPen() const {
    return device ? device->getPen() : noPen;
}

void UDrawPort::setStandardBrush(int32 paletteIndex) {
    if (device) device->setStandardBrush(paletteIndex);
}

void UDrawPort::setBrush(const UBrush& brush) {
    if (device) device->setBrush(brush);
}

const UBrush& UDrawPort::getBrush() const {
    return device ? device->getBrush() : noBrush;
}

void UDrawPort::setFillColor(const UColor& colour) {
    // Draws nothing; it replaces the device's whole brush, which later fills use.
    setBrush(UBrush(colour));
}

void UDrawPort::setFillColor(int32 schemeColorIndex) {
    UScheme* scheme = view ? view->getScheme() : nullptr;
    // Without a view or scheme the brush stays as it was; an index out of range gives the scheme's
    // entry 0.
    if (scheme) setFillColor(scheme->getColor(schemeColorIndex));
}

void UDrawPort::setFont(const UFont& font) {
    if (device)
        device->setFont(font);
    else
        noFont = font;
}

const UFont& UDrawPort::getFont() const {
    return device ? device->getFont() : noFont;
}

void UDrawPort::drawText(const char16* text, const UPoint& p) {
    if (device) device->drawText(text, toDevice(p));
}

void UDrawPort::drawString(const char16* text, const URect& box, int32 textFlags, int32 inset) {
    if (device) device->drawString(text, URect(toDevice(box.rect)), textFlags, inset);
}

int32 UDrawPort::getStringWidth(const char16* text) {
    return device ? device->getStringWidth(text) : noFont.getStringWidth(text);
}

int32 UDrawPort::getStringExtent(const char16* text, URect& out) {
    return device ? device->getStringExtent(text, out) : noFont.getStringExtent(text, out);
}

void UDrawPort::getFontMetrics(UFontMetrics& out) {
    if (device)
        device->getFontMetrics(out);
    else
        noFont.getFontMetrics(out);
}

void UDrawPort::setClipRect(const URect& rect) {
    // Cut in view coordinates before mapping, so a caller can't draw outside the visible part:
    // with visible (0, 0, 70, 50), (60, -10, 200, 20) becomes (60, 0, 70, 20).
    if (device) device->setClipRect(URect(toDevice(cut(rect.rect, visibleRect.rect))));
}

void UDrawPort::getClipRect(URect& out) const {
    if (!device) {
        out.rect = FRect();
        return;
    }
    URect deviceClip;
    device->getClipRect(deviceClip);
    out.rect = shifted(deviceClip.rect, -origin.x, -origin.y);
}
