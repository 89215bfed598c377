#include "sequencer/ui/window/windows/uschemecolor.h"

#include "sequencer/ui/skin/uidescription.h"
#include "sequencer/ui/skin/uiwizard.h"

USchemeColor::USchemeColor(const char8* colorName, int32 standardColor)
    : name(colorName ? colorName : ""), fallback(UColor::getStandardColor(standardColor)) {
    resolve();
}

USchemeColor::USchemeColor(const char8* colorName, const UColor& fallbackColor)
    : name(colorName ? colorName : ""), fallback(fallbackColor.getARGB()) {
    resolve();
}

USchemeColor::~USchemeColor() = default;

void USchemeColor::setColorName(const char8* colorName) {
    name = colorName ? colorName : "";
    resolve();
}

void USchemeColor::skinChanged() {
    resolve();
}

void USchemeColor::resolve() {
    UColor found;
    UIWizard* wizard = UIWizard::instance();
    UIDescription* description = wizard ? wizard->getDescription() : nullptr;
    if (!name.isEmpty() && description && description->findColor(name.text8(), found)) {
        *static_cast<UColor*>(this) = found;
        return;
    }
    if (UColor::fromString(name.text8(), found)) {
        *static_cast<UColor*>(this) = found;
        return;
    }
    setARGB(fallback);
}
