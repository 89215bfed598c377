#include "sequencer/ui/skin/uibitmapfontelement.h"

void UIBitmapFontElement::readAttributes(const UIAttributeList& attributes) {
    UIElement::readAttributes(attributes);
}

void UIBitmapFontElement::writeAttributes(UIAttributeList& attributes) const {
    UIElement::writeAttributes(attributes);
}

UIElement* UIBitmapFontElement::createInstance() const {
    return new UIBitmapFontElement;
}
