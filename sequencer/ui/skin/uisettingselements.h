// Custom settings, column, window composer and value definition elements: "customsettings" with
// its "customitem" entries, "columns" with its "column" entries, "windowcomposer" and
// "valuedefine".
//
// Owned by their parent element. Main thread.
#pragma once

#include "sequencer/ui/skin/uielement.h"

class UIAttributeList;

// "customsettings" (kind 32).
class UICustomSettingsElement : public UIElement {
public:
    void readAttributes(const UIAttributeList& attributes) override;
    void writeAttributes(UIAttributeList& attributes) const override;
    UIElement* createInstance() const override;
    int32 getKind() const override { return kCustomSettings; }
    bool isKindOf(int32 kind) const override { return kind == kCustomSettings || UIElement::isKindOf(kind); }
};

// "customitem" (kind 33).
class UICustomItemElement : public UIElement {
public:
    void readAttributes(const UIAttributeList& attributes) override;
    void writeAttributes(UIAttributeList& attributes) const override;
    UIElement* createInstance() const override;
    int32 getKind() const override { return kCustomItem; }
    bool isKindOf(int32 kind) const override { return kind == kCustomItem || UIElement::isKindOf(kind); }
};

// "columns" (kind 91).
class UIColumnsElement : public UIElement {
public:
    void readAttributes(const UIAttributeList& attributes) override;
    void writeAttributes(UIAttributeList& attributes) const override;
    UIElement* createInstance() const override;
    int32 getKind() const override { return kColumns; }
    bool isKindOf(int32 kind) const override { return kind == kColumns || UIElement::isKindOf(kind); }
};

// "column" (kind 92).
class UIColumnElement : public UIElement {
public:
    void readAttributes(const UIAttributeList& attributes) override;
    void writeAttributes(UIAttributeList& attributes) const override;
    UIElement* createInstance() const override;
    int32 getKind() const override { return kColumn; }
    bool isKindOf(int32 kind) const override { return kind == kColumn || UIElement::isKindOf(kind); }
};

// "windowcomposer" (kind 103).
class UIWindowComposerElement : public UIElement {
public:
    void readAttributes(const UIAttributeList& attributes) override;
    void writeAttributes(UIAttributeList& attributes) const override;
    UIElement* createInstance() const override;
    int32 getKind() const override { return kWindowComposer; }
    bool isKindOf(int32 kind) const override { return kind == kWindowComposer || UIElement::isKindOf(kind); }
};

// "valuedefine" (kind 108).
class UIValueDefineElement : public UIElement {
public:
    void readAttributes(const UIAttributeList& attributes) override;
    void writeAttributes(UIAttributeList& attributes) const override;
    UIElement* createInstance() const override;
    int32 getKind() const override { return kValueDefine; }
    bool isKindOf(int32 kind) const override { return kind == kValueDefine || UIElement::isKindOf(kind); }

    // "type".
    int32 getType() const { return type; }
    void setType(int32 value) { type = value; }
    // "scope".
    int32 getScope() const { return scope; }
    void setScope(int32 value) { scope = value; }

private:
    int32 type = 100;
    int32 scope = 200;
};
