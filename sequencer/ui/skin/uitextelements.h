// The view elements of text, value and editor views: "text" and its kinds (edit fields, value
// boxes, option menus and toggles, bitmap texts), labels, text views, links, graphics, text
// editors and path selectors.
//
// Owned by their parent element. Main thread.
#pragma once

#include "sequencer/ui/skin/uiviewelement.h"
#include <string>

class UIAttributeList;

// "text" (kind 62).
class UITextElement : public UIViewElement {
public:
    void readAttributes(const UIAttributeList& attributes) override;
    void writeAttributes(UIAttributeList& attributes) const override;
    UIElement* createInstance() const override;
    int32 getKind() const override { return kText; }
    bool isKindOf(int32 kind) const override { return kind == kText || UIViewElement::isKindOf(kind); }
    // The justification a text view gets without a "just" attribute.
    virtual int32 getDefaultJustification() const { return 0; }

    // "displaywidth".
    int32 getDisplayWidth() const { return displayWidth; }
    void setDisplayWidth(int32 value) { displayWidth = value; }

private:
    int32 displayWidth = -1;
};

// "edit" (kind 63).
class UIEditElement : public UITextElement {
public:
    void readAttributes(const UIAttributeList& attributes) override;
    void writeAttributes(UIAttributeList& attributes) const override;
    UIElement* createInstance() const override;
    int32 getKind() const override { return kEdit; }
    bool isKindOf(int32 kind) const override { return kind == kEdit || UITextElement::isKindOf(kind); }
};

// "valuebox" (kind 64).
class UIValueBoxElement : public UIEditElement {
public:
    void readAttributes(const UIAttributeList& attributes) override;
    void writeAttributes(UIAttributeList& attributes) const override;
    UIElement* createInstance() const override;
    int32 getKind() const override { return kValueBox; }
    bool isKindOf(int32 kind) const override { return kind == kValueBox || UIEditElement::isKindOf(kind); }
};

// "rationalbox" (kind 65).
class UIRationalBoxElement : public UITextElement {
public:
    void readAttributes(const UIAttributeList& attributes) override;
    void writeAttributes(UIAttributeList& attributes) const override;
    UIElement* createInstance() const override;
    int32 getKind() const override { return kRationalBox; }
    bool isKindOf(int32 kind) const override { return kind == kRationalBox || UITextElement::isKindOf(kind); }
};

// "optmenu" (kind 67).
class UIOptMenuElement : public UITextElement {
public:
    void readAttributes(const UIAttributeList& attributes) override;
    void writeAttributes(UIAttributeList& attributes) const override;
    UIElement* createInstance() const override;
    int32 getKind() const override { return kOptMenu; }
    bool isKindOf(int32 kind) const override { return kind == kOptMenu || UITextElement::isKindOf(kind); }
    int32 getDefaultJustification() const override { return 1; }
};

// "opttoggle" (kind 68).
class UIOptToggleElement : public UITextElement {
public:
    void readAttributes(const UIAttributeList& attributes) override;
    void writeAttributes(UIAttributeList& attributes) const override;
    UIElement* createInstance() const override;
    int32 getKind() const override { return kOptToggle; }
    bool isKindOf(int32 kind) const override { return kind == kOptToggle || UITextElement::isKindOf(kind); }
};

// "bitmaptext" (kind 69).
class UIBitmapTextElement : public UITextElement {
public:
    void readAttributes(const UIAttributeList& attributes) override;
    void writeAttributes(UIAttributeList& attributes) const override;
    UIElement* createInstance() const override;
    int32 getKind() const override { return kBitmapText; }
    bool isKindOf(int32 kind) const override { return kind == kBitmapText || UITextElement::isKindOf(kind); }
};

// "label" (kind 71).
class UILabelElement : public UIViewElement {
public:
    void readAttributes(const UIAttributeList& attributes) override;
    void writeAttributes(UIAttributeList& attributes) const override;
    UIElement* createInstance() const override;
    int32 getKind() const override { return kLabel; }
    bool isKindOf(int32 kind) const override { return kind == kLabel || UIViewElement::isKindOf(kind); }

    // "just".
    int32 getJustification() const { return justification; }
    void setJustification(int32 value) { justification = value; }

private:
    int32 justification = 1;
};

// "textview" (kind 72).
class UITextViewElement : public UIViewElement {
public:
    void readAttributes(const UIAttributeList& attributes) override;
    void writeAttributes(UIAttributeList& attributes) const override;
    UIElement* createInstance() const override;
    int32 getKind() const override { return kTextView; }
    bool isKindOf(int32 kind) const override { return kind == kTextView || UIViewElement::isKindOf(kind); }

    // "just".
    int32 getJustification() const { return justification; }
    void setJustification(int32 value) { justification = value; }
    // "style".
    int32 getStyle() const { return style; }
    void setStyle(int32 value) { style = value; }
    // "maxwidth".
    int32 getMaxWidth() const { return maxWidth; }
    void setMaxWidth(int32 value) { maxWidth = value; }

private:
    int32 justification = 1;
    int32 style = 1;
    int32 maxWidth = -1;
};

// "graphics" (kind 83).
class UIGraphicsElement : public UIViewElement {
public:
    void readAttributes(const UIAttributeList& attributes) override;
    void writeAttributes(UIAttributeList& attributes) const override;
    // Valid when "script" is set.
    bool isValid() const override;
    UIElement* createInstance() const override;
    int32 getKind() const override { return kGraphics; }
    bool isKindOf(int32 kind) const override { return kind == kGraphics || UIViewElement::isKindOf(kind); }

    // "script".
    const std::string& getScript() const { return script; }
    void setScript(const char8* text) { script = text ? text : ""; }

private:
    std::string script;
};

// "a" (kind 84).
class UIAnchorElement : public UIViewElement {
public:
    void readAttributes(const UIAttributeList& attributes) override;
    void writeAttributes(UIAttributeList& attributes) const override;
    // Valid when "href" or "name" is set.
    bool isValid() const override;
    UIElement* createInstance() const override;
    int32 getKind() const override { return kAnchor; }
    bool isKindOf(int32 kind) const override { return kind == kAnchor || UIViewElement::isKindOf(kind); }

    // "href".
    const std::string& getHref() const { return href; }
    void setHref(const char8* text) { href = text ? text : ""; }

private:
    std::string href;
};

// "texteditor" (kind 87).
class UITextEditorElement : public UIViewElement {
public:
    void readAttributes(const UIAttributeList& attributes) override;
    void writeAttributes(UIAttributeList& attributes) const override;
    UIElement* createInstance() const override;
    int32 getKind() const override { return kTextEditor; }
    bool isKindOf(int32 kind) const override { return kind == kTextEditor || UIViewElement::isKindOf(kind); }
};

// "pathselector" (kind 88).
class UIPathSelectorElement : public UIViewElement {
public:
    void readAttributes(const UIAttributeList& attributes) override;
    void writeAttributes(UIAttributeList& attributes) const override;
    UIElement* createInstance() const override;
    int32 getKind() const override { return kPathSelector; }
    bool isKindOf(int32 kind) const override {
        return kind == kPathSelector || UIViewElement::isKindOf(kind);
    }
};
