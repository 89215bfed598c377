#include "sequencer/ui/graphics/udrawdevice.h"

#include "sequencer/base/objects/metaclass.h"

CMOBJECT_REGISTER_ABSTRACT(UDrawDevice, CmObject, 0)
CMOBJECT_REGISTER_ABSTRACT(UPhysicalDrawDevice, UDrawDevice, 0)

UPhysicalDrawDevice::UPhysicalDrawDevice() : clip(kNoClip) {}
UPhysicalDrawDevice::~UPhysicalDrawDevice() = default;
void UPhysicalDrawDevice::lineTo(const UPoint&) {}
void UPhysicalDrawDevice::moveTo(const UPoint&) {}
void UPhysicalDrawDevice::moveBy(const UPoint&) {}
void UPhysicalDrawDevice::clearRect(const URect&) {}
void UPhysicalDrawDevice::frameRect(const URect&) {}
void UPhysicalDrawDevice::fillRect(const URect&) {}
void UPhysicalDrawDevice::setStandardPen(int32) {}
void UPhysicalDrawDevice::setPen(const UPen&) {}
void UPhysicalDrawDevice::setStandardBrush(int32) {}
void UPhysicalDrawDevice::setBrush(const UBrush&) {}
void UPhysicalDrawDevice::setFont(const UFont&) {}
void UPhysicalDrawDevice::drawText(const char16*, const UPoint&) {}
void UPhysicalDrawDevice::drawString(const char16*, const URect&, int32, int32) {}
int32 UPhysicalDrawDevice::getStringWidth(const char16*) {
    return 0;
}
int32 UPhysicalDrawDevice::getStringExtent(const char16*, URect&) {
    return 0;
}
void UPhysicalDrawDevice::getFontMetrics(UFontMetrics&) {}
void UPhysicalDrawDevice::setClipRect(const URect&) {}
void UPhysicalDrawDevice::getClipRect(URect&) const {}
void UPhysicalDrawDevice::reset() {}
void UPhysicalDrawDevice::saveState() {}
void UPhysicalDrawDevice::restoreState() {}
void UPhysicalDrawDevice::setUpdateRect(const URect&) {}
void UPhysicalDrawDevice::setBackEnd(Graphics::IDrawDevice*) {}
