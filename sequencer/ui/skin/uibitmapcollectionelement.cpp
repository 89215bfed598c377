#include "sequencer/ui/skin/uibitmapcollectionelement.h"

#include "sequencer/ui/graphics/bitmaps/ubitmapcollection.h"
#include "sequencer/ui/skin/uidescription.h"

UIBitmapCollectionElement::UIBitmapCollectionElement(const char16* name) : UIElement(name) {}

UIBitmapCollectionElement::~UIBitmapCollectionElement() {
    if (collection) collection->release();
}

void UIBitmapCollectionElement::readAttributes(const UIAttributeList& attributes) {
    UIElement::readAttributes(attributes);
}

void UIBitmapCollectionElement::writeAttributes(UIAttributeList& attributes) const {
    UIElement::writeAttributes(attributes);
}

UIElement* UIBitmapCollectionElement::createInstance() const {
    return new UIBitmapCollectionElement;
}

void UIBitmapCollectionElement::setCollection(UBitmapCollection* built) {
    if (built == collection) return;
    if (built) built->addRef();
    if (collection) collection->release();
    collection = built;
}

UBitmapCollection* UIBitmapCollectionElement::findCollection(const UIDescription& description,
                                                             const char8* name) {
    if (!name || !*name) return nullptr;
    UIElement* element = description.findResource(UIElement::kBitmapCollection, name);
    return element ? static_cast<UIBitmapCollectionElement*>(element)->getCollection() : nullptr;
}
