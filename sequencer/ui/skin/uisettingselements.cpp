#include "sequencer/ui/skin/uisettingselements.h"

void UICustomSettingsElement::readAttributes(const UIAttributeList& attributes) {
    UIElement::readAttributes(attributes);
}

void UICustomSettingsElement::writeAttributes(UIAttributeList& attributes) const {
    UIElement::writeAttributes(attributes);
}

UIElement* UICustomSettingsElement::createInstance() const {
    return new UICustomSettingsElement;
}

void UICustomItemElement::readAttributes(const UIAttributeList& attributes) {
    UIElement::readAttributes(attributes);
}

void UICustomItemElement::writeAttributes(UIAttributeList& attributes) const {
    UIElement::writeAttributes(attributes);
}

UIElement* UICustomItemElement::createInstance() const {
    return new UICustomItemElement;
}

void UIColumnsElement::readAttributes(const UIAttributeList& attributes) {
    UIElement::readAttributes(attributes);
}

void UIColumnsElement::writeAttributes(UIAttributeList& attributes) const {
    UIElement::writeAttributes(attributes);
}

UIElement* UIColumnsElement::createInstance() const {
    return new UIColumnsElement;
}

void UIColumnElement::readAttributes(const UIAttributeList& attributes) {
    UIElement::readAttributes(attributes);
}

void UIColumnElement::writeAttributes(UIAttributeList& attributes) const {
    UIElement::writeAttributes(attributes);
}

UIElement* UIColumnElement::createInstance() const {
    return new UIColumnElement;
}

void UIWindowComposerElement::readAttributes(const UIAttributeList& attributes) {
    UIElement::readAttributes(attributes);
}

void UIWindowComposerElement::writeAttributes(UIAttributeList& attributes) const {
    UIElement::writeAttributes(attributes);
}

UIElement* UIWindowComposerElement::createInstance() const {
    return new UIWindowComposerElement;
}

void UIValueDefineElement::readAttributes(const UIAttributeList& attributes) {
    UIElement::readAttributes(attributes);
}

void UIValueDefineElement::writeAttributes(UIAttributeList& attributes) const {
    UIElement::writeAttributes(attributes);
}

UIElement* UIValueDefineElement::createInstance() const {
    return new UIValueDefineElement;
}
