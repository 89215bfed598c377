// The layout and structure elements of templates: "frame" with its kinds "row" and "col" (not
// views), "variant" (content kept under a condition), "controller" (the controller its content
// binds to), "for" (content repeated over a variable), "set" (a variable assignment) and
// "mutable" (content exchanged by a setting).
//
// Owned by their parent element. Main thread.
#pragma once

#include "sequencer/ui/skin/uielement.h"

class UIAttributeList;

// "frame" (kind 35).
class UIFrameElement : public UIElement {
public:
    void readAttributes(const UIAttributeList& attributes) override;
    void writeAttributes(UIAttributeList& attributes) const override;
    UIElement* createInstance() const override;
    int32 getKind() const override { return kFrame; }
    bool isKindOf(int32 kind) const override { return kind == kFrame || UIElement::isKindOf(kind); }
};

// "row" (kind 36).
class UIRowElement : public UIFrameElement {
public:
    void readAttributes(const UIAttributeList& attributes) override;
    void writeAttributes(UIAttributeList& attributes) const override;
    UIElement* createInstance() const override;
    int32 getKind() const override { return kRow; }
    bool isKindOf(int32 kind) const override { return kind == kRow || UIFrameElement::isKindOf(kind); }
};

// "col" (kind 37).
class UIColElement : public UIFrameElement {
public:
    void readAttributes(const UIAttributeList& attributes) override;
    void writeAttributes(UIAttributeList& attributes) const override;
    UIElement* createInstance() const override;
    int32 getKind() const override { return kCol; }
    bool isKindOf(int32 kind) const override { return kind == kCol || UIFrameElement::isKindOf(kind); }
};

// "variant" (kind 39).
class UIVariantElement : public UIElement {
public:
    void readAttributes(const UIAttributeList& attributes) override;
    void writeAttributes(UIAttributeList& attributes) const override;
    UIElement* createInstance() const override;
    int32 getKind() const override { return kVariant; }
    bool isKindOf(int32 kind) const override { return kind == kVariant || UIElement::isKindOf(kind); }
};

// "controller" (kind 40).
class UIControllerElement : public UIElement {
public:
    void readAttributes(const UIAttributeList& attributes) override;
    void writeAttributes(UIAttributeList& attributes) const override;
    UIElement* createInstance() const override;
    int32 getKind() const override { return kController; }
    bool isKindOf(int32 kind) const override { return kind == kController || UIElement::isKindOf(kind); }
};

// "for" (kind 43).
class UIForElement : public UIElement {
public:
    void readAttributes(const UIAttributeList& attributes) override;
    void writeAttributes(UIAttributeList& attributes) const override;
    UIElement* createInstance() const override;
    int32 getKind() const override { return kFor; }
    bool isKindOf(int32 kind) const override { return kind == kFor || UIElement::isKindOf(kind); }
};

// "set" (kind 44).
class UISetElement : public UIElement {
public:
    void readAttributes(const UIAttributeList& attributes) override;
    void writeAttributes(UIAttributeList& attributes) const override;
    UIElement* createInstance() const override;
    int32 getKind() const override { return kSet; }
    bool isKindOf(int32 kind) const override { return kind == kSet || UIElement::isKindOf(kind); }
};

// "mutable" (kind 45).
class UIMutableElement : public UIElement {
public:
    void readAttributes(const UIAttributeList& attributes) override;
    void writeAttributes(UIAttributeList& attributes) const override;
    UIElement* createInstance() const override;
    int32 getKind() const override { return kMutable; }
    bool isKindOf(int32 kind) const override { return kind == kMutable || UIElement::isKindOf(kind); }
};
