// `UIBitmapCollectionElement` (kind 11, a "bitmapcollection" resource): a named set of the
// skin's bitmaps (its children are bitmap elements), kept as the `UBitmapCollection` built for it (one
// reference) until it is replaced, the element is read again or the element goes.
// `UIDescription::findBitmapCollection` builds it from the children's bitmaps on the first request; code that
// builds descriptions makes one with a name and hands it its collection.
//
// Owned by its parent element. Main thread.
#pragma once

#include "sequencer/ui/skin/uielement.h"

class UBitmapCollection;
class UIAttributeList;

class UIBitmapCollectionElement
    : public UIKindElement<UIBitmapCollectionElement, UIElement::kBitmapCollection, UIElement> {
public:
    explicit UIBitmapCollectionElement(const char16* name = nullptr);
    ~UIBitmapCollectionElement() override;

    void readAttributes(const UIAttributeList& attributes) override;

    // Borrowed; null until one is set.
    UBitmapCollection* getCollection() const { return collection; }
    // Keeps a reference on the new collection and releases the old one (null clears).
    void setCollection(UBitmapCollection* built);

private:
    UBitmapCollection* collection = nullptr;
};
