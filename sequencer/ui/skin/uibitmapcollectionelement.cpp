/*
 * Changes to the held collection go through `setCollection`, which keeps its reference count
 * balanced; the destructor gives back whatever is still held.
 */
#include "sequencer/ui/skin/uibitmapcollectionelement.h"

#include "sequencer/ui/graphics/bitmaps/ubitmapcollection.h"

UIBitmapCollectionElement::UIBitmapCollectionElement(const char16* name) : UIKindElement(name) {}

UIBitmapCollectionElement::~UIBitmapCollectionElement() {
    if (collection) collection->release();
}

void UIBitmapCollectionElement::readAttributes(const UIAttributeList& attributes) {
    // A re-read resource is built again on its next lookup.
    setCollection(nullptr);
    UIElement::readAttributes(attributes);
}

void UIBitmapCollectionElement::setCollection(UBitmapCollection* built) {
    if (built == collection) return;
    // The new reference is taken first, in case releasing the old collection would drop the last
    // one on the new.
    if (built) built->addRef();
    if (collection) collection->release();
    collection = built;
}
