#include "sequencer/ui/skin/uibitmapelement.h"

#include "sequencer/ui/graphics/bitmaps/ubitmap.h"

UIBitmapElement::UIBitmapElement(const char16* name, const char16* path) : UIResElement(name, path) {}

UIBitmapElement::~UIBitmapElement() {
    if (bitmap) bitmap->release();
}

void UIBitmapElement::readAttributes(const UIAttributeList& attributes) {
    UIResElement::readAttributes(attributes);
}

void UIBitmapElement::writeAttributes(UIAttributeList& attributes) const {
    UIResElement::writeAttributes(attributes);
}

UIElement* UIBitmapElement::createInstance() const {
    return new UIBitmapElement;
}

void UIBitmapElement::setBitmap(UBitmap* built) {
    if (built == bitmap) return;
    if (built) built->addRef();
    if (bitmap) bitmap->release();
    bitmap = built;
}

void UIFilmStripElement::readAttributes(const UIAttributeList& attributes) {
    UIBitmapElement::readAttributes(attributes);
}

void UIFilmStripElement::writeAttributes(UIAttributeList& attributes) const {
    UIBitmapElement::writeAttributes(attributes);
}

bool UIFilmStripElement::isValid() const {
    return UIBitmapElement::isValid() && frameCount > 0;
}

UIElement* UIFilmStripElement::createInstance() const {
    return new UIFilmStripElement;
}

void UIDBitmapElement::readAttributes(const UIAttributeList& attributes) {
    UIBitmapElement::readAttributes(attributes);
}

void UIDBitmapElement::writeAttributes(UIAttributeList& attributes) const {
    UIBitmapElement::writeAttributes(attributes);
}

UIElement* UIDBitmapElement::createInstance() const {
    return new UIDBitmapElement;
}

void UISectionElement::readAttributes(const UIAttributeList& attributes) {
    UIBitmapElement::readAttributes(attributes);
}

void UISectionElement::writeAttributes(UIAttributeList& attributes) const {
    UIBitmapElement::writeAttributes(attributes);
}

bool UISectionElement::isValid() const {
    return UIBitmapElement::isValid() && rect.left < rect.right && rect.top < rect.bottom;
}

UIElement* UISectionElement::createInstance() const {
    return new UISectionElement;
}
