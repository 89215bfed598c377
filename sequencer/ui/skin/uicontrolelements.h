// Elements that keep their raw attributes for the classes they name: "control" (a view of a
// registered control class) with its kind "keycommandmemo", "viewlist", and "item" with its
// kind "surface", the entries of tag lists.
//
// Owned by their parent element. Main thread.
#pragma once

#include "sequencer/ui/skin/uiviewelement.h"

class UIAttributeList;

// "item" (kind 107).
class UIItemElement : public UIElement {
public:
    void readAttributes(const UIAttributeList& attributes) override;
    void writeAttributes(UIAttributeList& attributes) const override;
    UIElement* createInstance() const override;
    int32 getKind() const override { return kItem; }
    bool isKindOf(int32 kind) const override { return kind == kItem || UIElement::isKindOf(kind); }
};

// "surface" (kind 26).
class UISurfaceElement : public UIItemElement {
public:
    void readAttributes(const UIAttributeList& attributes) override;
    void writeAttributes(UIAttributeList& attributes) const override;
    UIElement* createInstance() const override;
    int32 getKind() const override { return kSurface; }
    bool isKindOf(int32 kind) const override { return kind == kSurface || UIItemElement::isKindOf(kind); }
};

// "control" (kind 48).
class UIControlElement : public UIViewElement {
public:
    void readAttributes(const UIAttributeList& attributes) override;
    void writeAttributes(UIAttributeList& attributes) const override;
    UIElement* createInstance() const override;
    int32 getKind() const override { return kControl; }
    bool isKindOf(int32 kind) const override { return kind == kControl || UIViewElement::isKindOf(kind); }
};

// "keycommandmemo" (kind 98).
class UIKeyCommandMemoElement : public UIControlElement {
public:
    void readAttributes(const UIAttributeList& attributes) override;
    void writeAttributes(UIAttributeList& attributes) const override;
    // Valid when always, with or without a "class" attribute.
    bool isValid() const override;
    UIElement* createInstance() const override;
    int32 getKind() const override { return kKeyCommandMemo; }
    bool isKindOf(int32 kind) const override {
        return kind == kKeyCommandMemo || UIControlElement::isKindOf(kind);
    }
};

// "viewlist" (kind 109).
class UIViewListElement : public UIViewElement {
public:
    void readAttributes(const UIAttributeList& attributes) override;
    void writeAttributes(UIAttributeList& attributes) const override;
    UIElement* createInstance() const override;
    int32 getKind() const override { return kViewList; }
    bool isKindOf(int32 kind) const override { return kind == kViewList || UIViewElement::isKindOf(kind); }
};
