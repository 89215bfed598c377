#include "sequencer/ui/graphics/udrawport.h"

#include "sequencer/base/objects/metaclass.h"

CMOBJECT_REGISTER_ABSTRACT(UDrawPort, UDrawDevice, 0)

UDrawPort::UDrawPort(UView* view) : view(view) {}
UDrawPort::UDrawPort(UView* view, const URect*) : view(view) {}
UDrawPort::UDrawPort(const UDrawPort& other) : UDrawDevice(other), view(other.view) {}
UDrawPort::~UDrawPort() = default;
void UDrawPort::lineTo(const UPoint&) {}
void UDrawPort::moveTo(const UPoint&) {}
void UDrawPort::moveBy(const UPoint&) {}
void UDrawPort::clearRect(const URect&) {}
void UDrawPort::frameRect(const URect&) {}
void UDrawPort::fillRect(const URect&) {}
void UDrawPort::setStandardPen(int32) {}
void UDrawPort::setPen(const UPen&) {}
const UPen& UDrawPort::getPen() const {
    return noPen;
}
void UDrawPort::setStandardBrush(int32) {}
void UDrawPort::setBrush(const UBrush&) {}
const UBrush& UDrawPort::getBrush() const {
    return noBrush;
}
void UDrawPort::setFont(const UFont&) {}
const UFont& UDrawPort::getFont() const {
    return noFont;
}
void UDrawPort::drawText(const char16*, const UPoint&) {}
void UDrawPort::drawString(const char16*, const URect&, int32, int32) {}
int32 UDrawPort::getStringWidth(const char16*) {
    return 0;
}
int32 UDrawPort::getStringExtent(const char16*, URect&) {
    return 0;
}
void UDrawPort::getFontMetrics(UFontMetrics&) {}
void UDrawPort::setClipRect(const URect&) {}
void UDrawPort::getClipRect(URect&) const {}
void UDrawPort::setFrameOrigin() {}
void UDrawPort::restoreViewOrigin() {}
void UDrawPort::setFillColor(const UColor&) {}
void UDrawPort::setFillColor(int32) {}
void UDrawPort::translate(const FPoint&) {}
FRect UDrawPort::toDevice(const FRect& rect) const {
    return rect;
}
void UDrawPort::applyVisible(const FRect&) {}
