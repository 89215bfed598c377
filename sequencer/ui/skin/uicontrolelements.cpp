#include "sequencer/ui/skin/uicontrolelements.h"

void UIItemElement::readAttributes(const UIAttributeList& attributes) {
    UIElement::readAttributes(attributes);
}

void UIItemElement::writeAttributes(UIAttributeList& attributes) const {
    UIElement::writeAttributes(attributes);
}

UIElement* UIItemElement::createInstance() const {
    return new UIItemElement;
}

void UISurfaceElement::readAttributes(const UIAttributeList& attributes) {
    UIItemElement::readAttributes(attributes);
}

void UISurfaceElement::writeAttributes(UIAttributeList& attributes) const {
    UIItemElement::writeAttributes(attributes);
}

UIElement* UISurfaceElement::createInstance() const {
    return new UISurfaceElement;
}

void UIControlElement::readAttributes(const UIAttributeList& attributes) {
    UIViewElement::readAttributes(attributes);
}

void UIControlElement::writeAttributes(UIAttributeList& attributes) const {
    UIViewElement::writeAttributes(attributes);
}

UIElement* UIControlElement::createInstance() const {
    return new UIControlElement;
}

void UIKeyCommandMemoElement::readAttributes(const UIAttributeList& attributes) {
    UIControlElement::readAttributes(attributes);
}

void UIKeyCommandMemoElement::writeAttributes(UIAttributeList& attributes) const {
    UIControlElement::writeAttributes(attributes);
}

bool UIKeyCommandMemoElement::isValid() const {
    return true;
}

UIElement* UIKeyCommandMemoElement::createInstance() const {
    return new UIKeyCommandMemoElement;
}

void UIViewListElement::readAttributes(const UIAttributeList& attributes) {
    UIViewElement::readAttributes(attributes);
}

void UIViewListElement::writeAttributes(UIAttributeList& attributes) const {
    UIViewElement::writeAttributes(attributes);
}

UIElement* UIViewListElement::createInstance() const {
    return new UIViewListElement;
}
