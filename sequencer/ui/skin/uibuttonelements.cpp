#include "sequencer/ui/skin/uibuttonelements.h"

void UIButtonElement::readAttributes(const UIAttributeList& attributes) {
    UIViewElement::readAttributes(attributes);
}

void UIButtonElement::writeAttributes(UIAttributeList& attributes) const {
    UIViewElement::writeAttributes(attributes);
}

UIElement* UIButtonElement::createInstance() const {
    return new UIButtonElement;
}

void UIHelpButtonElement::readAttributes(const UIAttributeList& attributes) {
    UIViewElement::readAttributes(attributes);
}

void UIHelpButtonElement::writeAttributes(UIAttributeList& attributes) const {
    UIViewElement::writeAttributes(attributes);
}

UIElement* UIHelpButtonElement::createInstance() const {
    return new UIHelpButtonElement;
}

void UISwitchElement::readAttributes(const UIAttributeList& attributes) {
    UIViewElement::readAttributes(attributes);
}

void UISwitchElement::writeAttributes(UIAttributeList& attributes) const {
    UIViewElement::writeAttributes(attributes);
}

UIElement* UISwitchElement::createInstance() const {
    return new UISwitchElement;
}

void UICheckBoxElement::readAttributes(const UIAttributeList& attributes) {
    UIViewElement::readAttributes(attributes);
}

void UICheckBoxElement::writeAttributes(UIAttributeList& attributes) const {
    UIViewElement::writeAttributes(attributes);
}

UIElement* UICheckBoxElement::createInstance() const {
    return new UICheckBoxElement;
}

void UIRadioButtonElement::readAttributes(const UIAttributeList& attributes) {
    UIViewElement::readAttributes(attributes);
}

void UIRadioButtonElement::writeAttributes(UIAttributeList& attributes) const {
    UIViewElement::writeAttributes(attributes);
}

UIElement* UIRadioButtonElement::createInstance() const {
    return new UIRadioButtonElement;
}

void UIScrollBarElement::readAttributes(const UIAttributeList& attributes) {
    UIViewElement::readAttributes(attributes);
}

void UIScrollBarElement::writeAttributes(UIAttributeList& attributes) const {
    UIViewElement::writeAttributes(attributes);
}

UIElement* UIScrollBarElement::createInstance() const {
    return new UIScrollBarElement;
}

void UISliderElement::readAttributes(const UIAttributeList& attributes) {
    UIViewElement::readAttributes(attributes);
}

void UISliderElement::writeAttributes(UIAttributeList& attributes) const {
    UIViewElement::writeAttributes(attributes);
}

UIElement* UISliderElement::createInstance() const {
    return new UISliderElement;
}

void UIRangeSliderElement::readAttributes(const UIAttributeList& attributes) {
    UISliderElement::readAttributes(attributes);
}

void UIRangeSliderElement::writeAttributes(UIAttributeList& attributes) const {
    UISliderElement::writeAttributes(attributes);
}

UIElement* UIRangeSliderElement::createInstance() const {
    return new UIRangeSliderElement;
}

void UIKnobElement::readAttributes(const UIAttributeList& attributes) {
    UIViewElement::readAttributes(attributes);
}

void UIKnobElement::writeAttributes(UIAttributeList& attributes) const {
    UIViewElement::writeAttributes(attributes);
}

UIElement* UIKnobElement::createInstance() const {
    return new UIKnobElement;
}

void UIRingKnobElement::readAttributes(const UIAttributeList& attributes) {
    UIKnobElement::readAttributes(attributes);
}

void UIRingKnobElement::writeAttributes(UIAttributeList& attributes) const {
    UIKnobElement::writeAttributes(attributes);
}

UIElement* UIRingKnobElement::createInstance() const {
    return new UIRingKnobElement;
}

void UIUpDownBoxElement::readAttributes(const UIAttributeList& attributes) {
    UIViewElement::readAttributes(attributes);
}

void UIUpDownBoxElement::writeAttributes(UIAttributeList& attributes) const {
    UIViewElement::writeAttributes(attributes);
}

UIElement* UIUpDownBoxElement::createInstance() const {
    return new UIUpDownBoxElement;
}

void UIBitmapScaleElement::readAttributes(const UIAttributeList& attributes) {
    UIViewElement::readAttributes(attributes);
}

void UIBitmapScaleElement::writeAttributes(UIAttributeList& attributes) const {
    UIViewElement::writeAttributes(attributes);
}

UIElement* UIBitmapScaleElement::createInstance() const {
    return new UIBitmapScaleElement;
}

void UIBitmapDisplayElement::readAttributes(const UIAttributeList& attributes) {
    UIViewElement::readAttributes(attributes);
}

void UIBitmapDisplayElement::writeAttributes(UIAttributeList& attributes) const {
    UIViewElement::writeAttributes(attributes);
}

bool UIBitmapDisplayElement::isValid() const {
    return !bitmap.empty();
}

UIElement* UIBitmapDisplayElement::createInstance() const {
    return new UIBitmapDisplayElement;
}

void UIProgressBarElement::readAttributes(const UIAttributeList& attributes) {
    UIViewElement::readAttributes(attributes);
}

void UIProgressBarElement::writeAttributes(UIAttributeList& attributes) const {
    UIViewElement::writeAttributes(attributes);
}

UIElement* UIProgressBarElement::createInstance() const {
    return new UIProgressBarElement;
}

void UIBitmapRadioButtonElement::readAttributes(const UIAttributeList& attributes) {
    UIViewElement::readAttributes(attributes);
}

void UIBitmapRadioButtonElement::writeAttributes(UIAttributeList& attributes) const {
    UIViewElement::writeAttributes(attributes);
}

UIElement* UIBitmapRadioButtonElement::createInstance() const {
    return new UIBitmapRadioButtonElement;
}

void UIScrollDisplayElement::readAttributes(const UIAttributeList& attributes) {
    UIViewElement::readAttributes(attributes);
}

void UIScrollDisplayElement::writeAttributes(UIAttributeList& attributes) const {
    UIViewElement::writeAttributes(attributes);
}

UIElement* UIScrollDisplayElement::createInstance() const {
    return new UIScrollDisplayElement;
}

void UIPopupOverlayGadgetElement::readAttributes(const UIAttributeList& attributes) {
    UISwitchElement::readAttributes(attributes);
}

void UIPopupOverlayGadgetElement::writeAttributes(UIAttributeList& attributes) const {
    UISwitchElement::writeAttributes(attributes);
}

bool UIPopupOverlayGadgetElement::isValid() const {
    return !templateName.empty();
}

UIElement* UIPopupOverlayGadgetElement::createInstance() const {
    return new UIPopupOverlayGadgetElement;
}

void UIBitmapTextSwitchElement::readAttributes(const UIAttributeList& attributes) {
    UISwitchElement::readAttributes(attributes);
}

void UIBitmapTextSwitchElement::writeAttributes(UIAttributeList& attributes) const {
    UISwitchElement::writeAttributes(attributes);
}

bool UIBitmapTextSwitchElement::isValid() const {
    return !fontNames.empty();
}

UIElement* UIBitmapTextSwitchElement::createInstance() const {
    return new UIBitmapTextSwitchElement;
}
