// The property elements of a skin description:
//
// `UIPropertyElement` (kind 42, "property"): a free name and value pair written inside a view
// element or a "propertycollection", which the view or the code reading the collection
// interprets.
//
// `UIViewElement` (kind 46, "view"): the base of the elements that describe views; so far the
// queries of its "property" children.
//
// `UIPropertyCollectionElement` (kind 12, "propertycollection"): a named resource holding only
// "property" children, read through the same queries.
//
// Owned by their parent element. Main thread.
#pragma once

#include "sequencer/ui/skin/uielement.h"

class UIPropertyElement : public UIElement {
public:
    explicit UIPropertyElement(const char16* name = nullptr, const char16* value = nullptr);
    ~UIPropertyElement() override;

    int32 getKind() const override { return kProperty; }
    const String& getValue() const { return *value; }
    void setValue(const char16* text);

private:
    String* value;
};

class UIViewElement : public UIElement {
public:
    explicit UIViewElement(const char16* name = nullptr) : UIElement(name) {}

    int32 getKind() const override { return kView; }

    // The "property" children, in order.
    int32 countProperties() const;
    // The name of the index-th property; null outside the list.
    const String* getPropertyName(int32 index) const;
    // The first property of that exact name; null when there is none.
    const UIPropertyElement* findProperty(const char16* name) const;
    // The property's value as a decimal or "0x" hexadecimal integer; fallback when the property
    // is missing or its value does not read as one.
    int32 getPropertyInt(const char16* name, int32 fallback) const;
};

class UIPropertyCollectionElement : public UIViewElement {
public:
    explicit UIPropertyCollectionElement(const char16* name = nullptr) : UIViewElement(name) {}

    int32 getKind() const override { return kPropertyCollection; }
    // Not a view.
    bool isKindOf(int32 kind) const override { return kind == kUnknown || kind == kPropertyCollection; }
};
