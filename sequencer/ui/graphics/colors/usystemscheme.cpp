/*
 * Swaps a few colour and font indices before passing each lookup to the base scheme, whose tables
 * stay as they are. The colour, brush and pen lookups share the workAreaMode flag, which
 * drawWorkArea raises for the length of the base drawing. createControl picks out two control
 * types and leaves the rest to the base.
 */
#include "sequencer/ui/graphics/colors/usystemscheme.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/ui/controls/buttons/uplatformcontrol.h"
#include "sequencer/ui/skin/uschemeclass.h"

CMOBJECT_REGISTER(USystemScheme, UScheme, 0)

USystemScheme::USystemScheme() {
    USchemeClass::registerClass("system", this);
}

USystemScheme::USystemScheme(const USystemScheme& other) : UScheme(other), workAreaMode(other.workAreaMode) {}

// The base destructor takes the "system" entry out of the registry.
USystemScheme::~USystemScheme() = default;

UView* USystemScheme::createControl(int32 controlType, const URect& size, int32 style, UValue* value,
                                    const char16* title) {
    if (controlType == kCheckBox) return new UPlatformCheckBox(size, value, title);
    if (controlType == kRadioButton) return new UPlatformRadioButton(size, value, title);
    return UScheme::createControl(controlType, size, style, value, title);
}

void USystemScheme::drawWorkArea(UDrawDevice& port, const URect& rect, bool scrollCorner) {
    // Raised before the base call, since lookups made during it must see the swap; afterwards the
    // flag is false, whatever it was before.
    workAreaMode = true;
    UScheme::drawWorkArea(port, rect, scrollCorner);
    workAreaMode = false;
}

const UColor& USystemScheme::getColor(int32 colorIndex) const {
    // With the flag up, 8 becomes 17; with it down, 8 stays 8. Other indices pass unchanged either
    // way.
    return UScheme::getColor(workAreaMode && colorIndex == kFrameBottom ? kWindowBack : colorIndex);
}

const UBrush* USystemScheme::getBrush(int32 colorIndex) const {
    return UScheme::getBrush(workAreaMode && colorIndex == kFrameBottom ? kWindowBack : colorIndex);
}

const UPen& USystemScheme::getPen(int32 colorIndex) const {
    return UScheme::getPen(workAreaMode && colorIndex == kFrameBottom ? kWindowBack : colorIndex);
}

const UFont& USystemScheme::getFont(int32 fontIndex) const {
    return UScheme::getFont(fontIndex == kDataFont || fontIndex == kSmallDataFont ? 0 : fontIndex);
}
