#include "sequencer/ui/skin/uitextelements.h"

void UITextElement::readAttributes(const UIAttributeList& attributes) {
    UIViewElement::readAttributes(attributes);
}

void UITextElement::writeAttributes(UIAttributeList& attributes) const {
    UIViewElement::writeAttributes(attributes);
}

UIElement* UITextElement::createInstance() const {
    return new UITextElement;
}

void UIEditElement::readAttributes(const UIAttributeList& attributes) {
    UITextElement::readAttributes(attributes);
}

void UIEditElement::writeAttributes(UIAttributeList& attributes) const {
    UITextElement::writeAttributes(attributes);
}

UIElement* UIEditElement::createInstance() const {
    return new UIEditElement;
}

void UIValueBoxElement::readAttributes(const UIAttributeList& attributes) {
    UIEditElement::readAttributes(attributes);
}

void UIValueBoxElement::writeAttributes(UIAttributeList& attributes) const {
    UIEditElement::writeAttributes(attributes);
}

UIElement* UIValueBoxElement::createInstance() const {
    return new UIValueBoxElement;
}

void UIRationalBoxElement::readAttributes(const UIAttributeList& attributes) {
    UITextElement::readAttributes(attributes);
}

void UIRationalBoxElement::writeAttributes(UIAttributeList& attributes) const {
    UITextElement::writeAttributes(attributes);
}

UIElement* UIRationalBoxElement::createInstance() const {
    return new UIRationalBoxElement;
}

void UIOptMenuElement::readAttributes(const UIAttributeList& attributes) {
    UITextElement::readAttributes(attributes);
}

void UIOptMenuElement::writeAttributes(UIAttributeList& attributes) const {
    UITextElement::writeAttributes(attributes);
}

UIElement* UIOptMenuElement::createInstance() const {
    return new UIOptMenuElement;
}

void UIOptToggleElement::readAttributes(const UIAttributeList& attributes) {
    UITextElement::readAttributes(attributes);
}

void UIOptToggleElement::writeAttributes(UIAttributeList& attributes) const {
    UITextElement::writeAttributes(attributes);
}

UIElement* UIOptToggleElement::createInstance() const {
    return new UIOptToggleElement;
}

void UIBitmapTextElement::readAttributes(const UIAttributeList& attributes) {
    UITextElement::readAttributes(attributes);
}

void UIBitmapTextElement::writeAttributes(UIAttributeList& attributes) const {
    UITextElement::writeAttributes(attributes);
}

UIElement* UIBitmapTextElement::createInstance() const {
    return new UIBitmapTextElement;
}

void UILabelElement::readAttributes(const UIAttributeList& attributes) {
    UIViewElement::readAttributes(attributes);
}

void UILabelElement::writeAttributes(UIAttributeList& attributes) const {
    UIViewElement::writeAttributes(attributes);
}

UIElement* UILabelElement::createInstance() const {
    return new UILabelElement;
}

void UITextViewElement::readAttributes(const UIAttributeList& attributes) {
    UIViewElement::readAttributes(attributes);
}

void UITextViewElement::writeAttributes(UIAttributeList& attributes) const {
    UIViewElement::writeAttributes(attributes);
}

UIElement* UITextViewElement::createInstance() const {
    return new UITextViewElement;
}

void UIGraphicsElement::readAttributes(const UIAttributeList& attributes) {
    UIViewElement::readAttributes(attributes);
}

void UIGraphicsElement::writeAttributes(UIAttributeList& attributes) const {
    UIViewElement::writeAttributes(attributes);
}

bool UIGraphicsElement::isValid() const {
    return !script.empty();
}

UIElement* UIGraphicsElement::createInstance() const {
    return new UIGraphicsElement;
}

void UIAnchorElement::readAttributes(const UIAttributeList& attributes) {
    UIViewElement::readAttributes(attributes);
}

void UIAnchorElement::writeAttributes(UIAttributeList& attributes) const {
    UIViewElement::writeAttributes(attributes);
}

bool UIAnchorElement::isValid() const {
    return !href.empty() || !getName().isEmpty();
}

UIElement* UIAnchorElement::createInstance() const {
    return new UIAnchorElement;
}

void UITextEditorElement::readAttributes(const UIAttributeList& attributes) {
    UIViewElement::readAttributes(attributes);
}

void UITextEditorElement::writeAttributes(UIAttributeList& attributes) const {
    UIViewElement::writeAttributes(attributes);
}

UIElement* UITextEditorElement::createInstance() const {
    return new UITextEditorElement;
}

void UIPathSelectorElement::readAttributes(const UIAttributeList& attributes) {
    UIViewElement::readAttributes(attributes);
}

void UIPathSelectorElement::writeAttributes(UIAttributeList& attributes) const {
    UIViewElement::writeAttributes(attributes);
}

UIElement* UIPathSelectorElement::createInstance() const {
    return new UIPathSelectorElement;
}
