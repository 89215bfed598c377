#include "sequencer/ui/skin/uilayoutelements.h"

void UIFrameElement::readAttributes(const UIAttributeList& attributes) {
    UIElement::readAttributes(attributes);
}

void UIFrameElement::writeAttributes(UIAttributeList& attributes) const {
    UIElement::writeAttributes(attributes);
}

UIElement* UIFrameElement::createInstance() const {
    return new UIFrameElement;
}

void UIRowElement::readAttributes(const UIAttributeList& attributes) {
    UIFrameElement::readAttributes(attributes);
}

void UIRowElement::writeAttributes(UIAttributeList& attributes) const {
    UIFrameElement::writeAttributes(attributes);
}

UIElement* UIRowElement::createInstance() const {
    return new UIRowElement;
}

void UIColElement::readAttributes(const UIAttributeList& attributes) {
    UIFrameElement::readAttributes(attributes);
}

void UIColElement::writeAttributes(UIAttributeList& attributes) const {
    UIFrameElement::writeAttributes(attributes);
}

UIElement* UIColElement::createInstance() const {
    return new UIColElement;
}

void UIVariantElement::readAttributes(const UIAttributeList& attributes) {
    UIElement::readAttributes(attributes);
}

void UIVariantElement::writeAttributes(UIAttributeList& attributes) const {
    UIElement::writeAttributes(attributes);
}

UIElement* UIVariantElement::createInstance() const {
    return new UIVariantElement;
}

void UIControllerElement::readAttributes(const UIAttributeList& attributes) {
    UIElement::readAttributes(attributes);
}

void UIControllerElement::writeAttributes(UIAttributeList& attributes) const {
    UIElement::writeAttributes(attributes);
}

UIElement* UIControllerElement::createInstance() const {
    return new UIControllerElement;
}

void UIForElement::readAttributes(const UIAttributeList& attributes) {
    UIElement::readAttributes(attributes);
}

void UIForElement::writeAttributes(UIAttributeList& attributes) const {
    UIElement::writeAttributes(attributes);
}

UIElement* UIForElement::createInstance() const {
    return new UIForElement;
}

void UISetElement::readAttributes(const UIAttributeList& attributes) {
    UIElement::readAttributes(attributes);
}

void UISetElement::writeAttributes(UIAttributeList& attributes) const {
    UIElement::writeAttributes(attributes);
}

UIElement* UISetElement::createInstance() const {
    return new UISetElement;
}

void UIMutableElement::readAttributes(const UIAttributeList& attributes) {
    UIElement::readAttributes(attributes);
}

void UIMutableElement::writeAttributes(UIAttributeList& attributes) const {
    UIElement::writeAttributes(attributes);
}

UIElement* UIMutableElement::createInstance() const {
    return new UIMutableElement;
}
