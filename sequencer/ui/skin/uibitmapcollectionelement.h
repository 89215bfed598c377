// `UIBitmapCollectionElement` (kind 11, a "bitmapcollection" resource): a named set of the
// skin's bitmaps (its children are bitmap elements), kept as the `UBitmapCollection` built for it (one
// reference) until it is replaced or the element goes. Code that builds descriptions makes one with a name
// and hands it its collection; `USkinBitmapCollection` finds it by name after every skin load.
//
// Owned by its parent element. Main thread.
#pragma once

#include "sequencer/ui/skin/uielement.h"

class UBitmapCollection;
class UIAttributeList;
class UIDescription;

class UIBitmapCollectionElement : public UIElement {
public:
    explicit UIBitmapCollectionElement(const char16* name = nullptr);
    ~UIBitmapCollectionElement() override;

    void readAttributes(const UIAttributeList& attributes) override;
    void writeAttributes(UIAttributeList& attributes) const override;
    UIElement* createInstance() const override;
    int32 getKind() const override { return kBitmapCollection; }
    bool isKindOf(int32 kind) const override {
        return kind == kBitmapCollection || UIElement::isKindOf(kind);
    }

    // Borrowed; null until one is set.
    UBitmapCollection* getCollection() const { return collection; }
    // Keeps a reference on the new collection and releases the old one (null clears).
    void setCollection(UBitmapCollection* built);

    // The collection of the description's "bitmapcollection" resource of that exact name
    // (borrowed); null when there is none.
    static UBitmapCollection* findCollection(const UIDescription& description, const char8* name);

private:
    UBitmapCollection* collection = nullptr;
};
