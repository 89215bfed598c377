#include "sequencer/ui/controls/colors/ucolorcell.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/values/upoint.h"
#include "sequencer/ui/graphics/colors/uscheme.h"
#include "sequencer/ui/graphics/drawing/ubrush.h"
#include "sequencer/ui/graphics/drawing/udrawport.h"
#include "sequencer/ui/skin/uidescription.h"
#include "sequencer/ui/skin/uiwizard.h"
#include "sequencer/ui/values/graphic/ucolorvalue.h"

#include <algorithm>

CMOBJECT_REGISTER(UColorCell, UControl, 0)

namespace {

// Standard palette entries of the decoration.
constexpr int32 kBlack = 0;
constexpr int32 kCellWhite = 1;
constexpr int32 kGray30 = 5;
constexpr int32 kGray40 = 6;
constexpr int32 kGray70 = 9;
constexpr int32 kGray90 = 11;

UColor dialogBackground;

// One ring of the sunken border: the top and left edges in one pen, the bottom and right edges in
// the other.
void drawRing(UDrawPort& port, const FRect& r, int32 topLeftPen, int32 bottomRightPen) {
    port.setStandardPen(topLeftPen);
    port.moveTo(UPoint(r.left, r.bottom - 1));
    port.lineTo(UPoint(r.left, r.top));
    port.lineTo(UPoint(r.right - 2, r.top));
    port.setStandardPen(bottomRightPen);
    port.moveTo(UPoint(r.right - 1, r.top));
    port.lineTo(UPoint(r.right - 1, r.bottom - 1));
    port.lineTo(UPoint(r.left + 1, r.bottom - 1));
}

} // namespace

UColorCell::UColorCell() : UColorCell(URect(), UColorValue::kDefaultColor, 0, 0) {}

UColorCell::UColorCell(const URect& size, uint32 packedColor, uint32 style, int32 cornerRadius)
    : UColorCell(size, nullptr, style, cornerRadius) {
    setColor(packedColor);
}

UColorCell::UColorCell(const URect& size, UColorValue* value, uint32 style, int32 cornerRadius)
    : UControl(size, nullptr, value, style), cornerRadius(cornerRadius) {
    if (!value) {
        auto* own = new UColorValue;
        setValue(own);
        own->release();
    }
    setFocusable(!(style & kClickThrough));
}

void UColorCell::setColor(uint32 packedColor) {
    if (UColorValue* value = getColorValue()) value->setPackedColor(packedColor, false);
}

UColor UColorCell::getColor() const {
    UColor colour;
    if (UColorValue* value = getColorValue()) value->getColor(colour);
    return colour;
}

void UColorCell::setSelected(bool state) {
    if (selected == state) return;
    selected = state;
    redraw();
}

UColorValue* UColorCell::getColorValue() const {
    UValue* value = getValue();
    return value->isTypeOf("UColorValue") ? static_cast<UColorValue*>(value) : nullptr;
}

bool UColorCell::draw(const URect& update) {
    const FRect& client = clientRect.rect;
    FRect inClient(std::max(update.rect.left, client.left) - client.left,
                   std::max(update.rect.top, client.top) - client.top,
                   std::min(update.rect.right, client.right) - client.left,
                   std::min(update.rect.bottom, client.bottom) - client.top);
    const uint32 style = getStyle();
    if ((style & kHideInactive) && !getValue()->plugIsEnabled()) return drawSubViews(URect(inClient));

    UDrawPort port(this);
    FRect r(0, 0, getClientWidth(), getClientHeight());
    if (style & kSelection) {
        port.setBrush(UBrush(dialogBackground));
        port.fillRect(URect(r));
        if (selected) {
            port.setStandardPen(kBlack);
            port.frameRect(URect(r));
        }
        r.inset(1);
    }
    if (style & kBorder) {
        drawRing(port, r, kGray70, kCellWhite);
        r.inset(1);
        drawRing(port, r, kGray90, kGray30);
        r.inset(1);
    } else if (cornerRadius == 0) {
        port.setStandardBrush(kGray40);
        port.fillRect(URect(r));
    }
    if (style & kOutline) {
        port.setStandardPen(kBlack);
        port.frameRect(URect(r));
        r.inset(1);
    }
    if ((style & (kSelection | kBorder)) == kSelection) r.inset(1);
    port.setBrush(UBrush(getColor()));
    if (cornerRadius != 0)
        port.fillRoundRect(URect(r), cornerRadius);
    else
        port.fillRect(URect(r));
    return drawSubViews(URect(inClient));
}

const UColor& UColorCell::getDialogBackground() {
    return dialogBackground;
}

bool UColorCell::readDialogBackground(const UIDescription* description) {
    if (!description)
        if (UIWizard* wizard = UIWizard::instance()) description = wizard->getDescription();
    return description &&
           description->findColor(UScheme::getColorName(UScheme::kDialogBack), dialogBackground);
}

void UColorCell::resetDialogBackground() {
    dialogBackground = UColor();
}
