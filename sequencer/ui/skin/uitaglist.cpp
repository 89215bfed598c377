#include "sequencer/ui/skin/uitaglist.h"

void UITagListElement::readAttributes(const UIAttributeList& attributes) {
    UIElement::readAttributes(attributes);
}

void UITagListElement::writeAttributes(UIAttributeList& attributes) const {
    UIElement::writeAttributes(attributes);
}

UIElement* UITagListElement::createInstance() const {
    return new UITagListElement;
}
