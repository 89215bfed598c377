#include "sequencer/ui/skin/uidescription.h"

#include "sequencer/base/strings/fstring.h"
#include "sequencer/ui/graphics/ucolor.h"
#include "sequencer/ui/skin/uischemeelement.h"

UIDescription::UIDescription() : scheme(new UISchemeElement) {}

UIDescription::~UIDescription() {
    delete scheme;
}

bool UIDescription::findColor(const char8* name, UColor& out) const {
    if (!name) return false;
    const String key(name);
    auto* entry = static_cast<UIColorElement*>(scheme->findEntry(UIElement::kColor, key.text16()));
    if (!entry) return false;
    out = entry->getColor();
    return true;
}

void UIDescription::setColor(const char8* name, const UColor& colour) {
    if (!name) return;
    const String key(name);
    auto* entry = static_cast<UIColorElement*>(scheme->findEntry(UIElement::kColor, key.text16()));
    if (!entry) entry = static_cast<UIColorElement*>(scheme->createEntry(UIElement::kColor, key.text16()));
    entry->setColor(colour);
}
