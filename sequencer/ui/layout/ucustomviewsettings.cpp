#include "sequencer/ui/layout/ucustomviewsettings.h"

#include "sequencer/base/objects/metaclass.h"

CMOBJECT_REGISTER(UCustomSettingsItem, CmObject, 0)
CMOBJECT_REGISTER(UCustomViewSettings, CmObject, 0)

UCustomSettingsItem::UCustomSettingsItem(const String& name, const String& title, const String& condition,
                                         int32 style)
    : name(name), title(title), condition(condition), style(style) {}

UCustomViewSettings::UCustomViewSettings(const String& name, const String& title)
    : name(name), title(title) {}

UCustomViewSettings::~UCustomViewSettings() {
    for (UCustomSettingsItem* item : items) item->release();
    for (UCustomSettingsItem* item : variantItems) item->release();
}

void UCustomViewSettings::addItem(UCustomSettingsItem* item) {
    if (item) items.push_back(item);
}

void UCustomViewSettings::addVariantItem(UCustomSettingsItem* item) {
    if (item) variantItems.push_back(item);
}

UCustomSettingsItem* UCustomViewSettings::getItem(int32 index) const {
    return index >= 0 && index < countItems() ? items[static_cast<size_t>(index)] : nullptr;
}

UCustomSettingsItem* UCustomViewSettings::getVariantItem(int32 index) const {
    return index >= 0 && index < countVariantItems() ? variantItems[static_cast<size_t>(index)] : nullptr;
}
