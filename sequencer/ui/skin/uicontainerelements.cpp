#include "sequencer/ui/skin/uicontainerelements.h"

void UISeparatedElement::readAttributes(const UIAttributeList& attributes) {
    UIViewElement::readAttributes(attributes);
}

void UISeparatedElement::writeAttributes(UIAttributeList& attributes) const {
    UIViewElement::writeAttributes(attributes);
}

UIElement* UISeparatedElement::createInstance() const {
    return new UISeparatedElement;
}

void UIAlignElement::readAttributes(const UIAttributeList& attributes) {
    UIViewElement::readAttributes(attributes);
}

void UIAlignElement::writeAttributes(UIAttributeList& attributes) const {
    UIViewElement::writeAttributes(attributes);
}

UIElement* UIAlignElement::createInstance() const {
    return new UIAlignElement;
}

void UIAlternativeElement::readAttributes(const UIAttributeList& attributes) {
    UIViewElement::readAttributes(attributes);
}

void UIAlternativeElement::writeAttributes(UIAttributeList& attributes) const {
    UIViewElement::writeAttributes(attributes);
}

UIElement* UIAlternativeElement::createInstance() const {
    return new UIAlternativeElement;
}

void UIRowColElement::readAttributes(const UIAttributeList& attributes) {
    UIViewElement::readAttributes(attributes);
}

void UIRowColElement::writeAttributes(UIAttributeList& attributes) const {
    UIViewElement::writeAttributes(attributes);
}

void UIRowColElement::prepare() {
    UIViewElement::prepare();
}

UIElement* UIRowColElement::createInstance() const {
    return new UIRowColElement;
}

void UIRadioGroupElement::readAttributes(const UIAttributeList& attributes) {
    UIRowColElement::readAttributes(attributes);
}

void UIRadioGroupElement::writeAttributes(UIAttributeList& attributes) const {
    UIRowColElement::writeAttributes(attributes);
}

void UIRadioGroupElement::prepare() {
    UIRowColElement::prepare();
}

UIElement* UIRadioGroupElement::createInstance() const {
    return new UIRadioGroupElement;
}

void UIImageElement::readAttributes(const UIAttributeList& attributes) {
    UIViewElement::readAttributes(attributes);
}

void UIImageElement::writeAttributes(UIAttributeList& attributes) const {
    UIViewElement::writeAttributes(attributes);
}

bool UIImageElement::isValid() const {
    return !bitmap.empty() || !collection.empty();
}

UIElement* UIImageElement::createInstance() const {
    return new UIImageElement;
}

void UIExpandableElement::readAttributes(const UIAttributeList& attributes) {
    UIViewElement::readAttributes(attributes);
}

void UIExpandableElement::writeAttributes(UIAttributeList& attributes) const {
    UIViewElement::writeAttributes(attributes);
}

UIElement* UIExpandableElement::createInstance() const {
    return new UIExpandableElement;
}

void UIRackElement::readAttributes(const UIAttributeList& attributes) {
    UIRowColElement::readAttributes(attributes);
}

void UIRackElement::writeAttributes(UIAttributeList& attributes) const {
    UIRowColElement::writeAttributes(attributes);
}

void UIRackElement::prepare() {
    UIRowColElement::prepare();
}

UIElement* UIRackElement::createInstance() const {
    return new UIRackElement;
}

void UIDecorElement::readAttributes(const UIAttributeList& attributes) {
    UIViewElement::readAttributes(attributes);
}

void UIDecorElement::writeAttributes(UIAttributeList& attributes) const {
    UIViewElement::writeAttributes(attributes);
}

UIElement* UIDecorElement::createInstance() const {
    return new UIDecorElement;
}

void UIMultiPaneElement::readAttributes(const UIAttributeList& attributes) {
    UIViewElement::readAttributes(attributes);
}

void UIMultiPaneElement::writeAttributes(UIAttributeList& attributes) const {
    UIViewElement::writeAttributes(attributes);
}

UIElement* UIMultiPaneElement::createInstance() const {
    return new UIMultiPaneElement;
}

void UIListBoxElement::readAttributes(const UIAttributeList& attributes) {
    UIViewElement::readAttributes(attributes);
}

void UIListBoxElement::writeAttributes(UIAttributeList& attributes) const {
    UIViewElement::writeAttributes(attributes);
}

UIElement* UIListBoxElement::createInstance() const {
    return new UIListBoxElement;
}

void UICustomViewElement::readAttributes(const UIAttributeList& attributes) {
    UIViewElement::readAttributes(attributes);
}

void UICustomViewElement::writeAttributes(UIAttributeList& attributes) const {
    UIViewElement::writeAttributes(attributes);
}

void UICustomViewElement::prepare() {
    UIViewElement::prepare();
}

UIElement* UICustomViewElement::createInstance() const {
    return new UICustomViewElement;
}

void UIScrollViewElement::readAttributes(const UIAttributeList& attributes) {
    UIViewElement::readAttributes(attributes);
}

void UIScrollViewElement::writeAttributes(UIAttributeList& attributes) const {
    UIViewElement::writeAttributes(attributes);
}

UIElement* UIScrollViewElement::createInstance() const {
    return new UIScrollViewElement;
}

void UIMatrixElement::readAttributes(const UIAttributeList& attributes) {
    UIListBoxElement::readAttributes(attributes);
}

void UIMatrixElement::writeAttributes(UIAttributeList& attributes) const {
    UIListBoxElement::writeAttributes(attributes);
}

UIElement* UIMatrixElement::createInstance() const {
    return new UIMatrixElement;
}

void UIExtensibleElement::readAttributes(const UIAttributeList& attributes) {
    UIViewElement::readAttributes(attributes);
}

void UIExtensibleElement::writeAttributes(UIAttributeList& attributes) const {
    UIViewElement::writeAttributes(attributes);
}

bool UIExtensibleElement::isValid() const {
    return !base.empty() && !extension.empty() && style != 0;
}

UIElement* UIExtensibleElement::createInstance() const {
    return new UIExtensibleElement;
}

void UISizeHandleElement::readAttributes(const UIAttributeList& attributes) {
    UIViewElement::readAttributes(attributes);
}

void UISizeHandleElement::writeAttributes(UIAttributeList& attributes) const {
    UIViewElement::writeAttributes(attributes);
}

UIElement* UISizeHandleElement::createInstance() const {
    return new UISizeHandleElement;
}

void UIHoverPadElement::readAttributes(const UIAttributeList& attributes) {
    UIViewElement::readAttributes(attributes);
}

void UIHoverPadElement::writeAttributes(UIAttributeList& attributes) const {
    UIViewElement::writeAttributes(attributes);
}

UIElement* UIHoverPadElement::createInstance() const {
    return new UIHoverPadElement;
}

void UIDependentContentViewElement::readAttributes(const UIAttributeList& attributes) {
    UIViewElement::readAttributes(attributes);
}

void UIDependentContentViewElement::writeAttributes(UIAttributeList& attributes) const {
    UIViewElement::writeAttributes(attributes);
}

bool UIDependentContentViewElement::isValid() const {
    return !templateName.empty();
}

UIElement* UIDependentContentViewElement::createInstance() const {
    return new UIDependentContentViewElement;
}

void UITextureElement::readAttributes(const UIAttributeList& attributes) {
    UIViewElement::readAttributes(attributes);
}

void UITextureElement::writeAttributes(UIAttributeList& attributes) const {
    UIViewElement::writeAttributes(attributes);
}

bool UITextureElement::isValid() const {
    return !bitmap.empty();
}

UIElement* UITextureElement::createInstance() const {
    return new UITextureElement;
}

void UIRenderElement::readAttributes(const UIAttributeList& attributes) {
    UIViewElement::readAttributes(attributes);
}

void UIRenderElement::writeAttributes(UIAttributeList& attributes) const {
    UIViewElement::writeAttributes(attributes);
}

bool UIRenderElement::isValid() const {
    return !templateName.empty();
}

UIElement* UIRenderElement::createInstance() const {
    return new UIRenderElement;
}

void UIDragPadElement::readAttributes(const UIAttributeList& attributes) {
    UIViewElement::readAttributes(attributes);
}

void UIDragPadElement::writeAttributes(UIAttributeList& attributes) const {
    UIViewElement::writeAttributes(attributes);
}

bool UIDragPadElement::isValid() const {
    return !source.empty() || !target.empty();
}

UIElement* UIDragPadElement::createInstance() const {
    return new UIDragPadElement;
}

void UIWindowComposerViewElement::readAttributes(const UIAttributeList& attributes) {
    UIViewElement::readAttributes(attributes);
}

void UIWindowComposerViewElement::writeAttributes(UIAttributeList& attributes) const {
    UIViewElement::writeAttributes(attributes);
}

UIElement* UIWindowComposerViewElement::createInstance() const {
    return new UIWindowComposerViewElement;
}

void UIExchangeableElement::readAttributes(const UIAttributeList& attributes) {
    UIViewElement::readAttributes(attributes);
}

void UIExchangeableElement::writeAttributes(UIAttributeList& attributes) const {
    UIViewElement::writeAttributes(attributes);
}

UIElement* UIExchangeableElement::createInstance() const {
    return new UIExchangeableElement;
}
