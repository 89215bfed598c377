// The view elements of layout, container and decoration views: row/column layouts and racks,
// radio groups, alignment, alternatives, separated, expandable, extensible and scroll views,
// images, decorations, multi-panes, list boxes and matrices, custom views, textures, render
// views and the other containers.
//
// Owned by their parent element. Main thread.
#pragma once

#include "sequencer/ui/skin/uiviewelement.h"
#include <string>

class UIAttributeList;

// "separated" (kind 41).
class UISeparatedElement : public UIViewElement {
public:
    void readAttributes(const UIAttributeList& attributes) override;
    void writeAttributes(UIAttributeList& attributes) const override;
    UIElement* createInstance() const override;
    int32 getKind() const override { return kSeparated; }
    bool isKindOf(int32 kind) const override { return kind == kSeparated || UIViewElement::isKindOf(kind); }

    // Minimum top-left size, read only when present.
    int32 getMinTopLeft() const { return minTopLeft; }
    void setMinTopLeft(int32 value) { minTopLeft = value; }
    // Minimum bottom-right size, read only when present.
    int32 getMinBottomRight() const { return minBottomRight; }
    void setMinBottomRight(int32 value) { minBottomRight = value; }

private:
    int32 minTopLeft = 35;
    int32 minBottomRight = 35;
};

// "align" (kind 49).
class UIAlignElement : public UIViewElement {
public:
    void readAttributes(const UIAttributeList& attributes) override;
    void writeAttributes(UIAttributeList& attributes) const override;
    UIElement* createInstance() const override;
    int32 getKind() const override { return kAlign; }
    bool isKindOf(int32 kind) const override { return kind == kAlign || UIViewElement::isKindOf(kind); }
};

// "alternative" (kind 50).
class UIAlternativeElement : public UIViewElement {
public:
    void readAttributes(const UIAttributeList& attributes) override;
    void writeAttributes(UIAttributeList& attributes) const override;
    UIElement* createInstance() const override;
    int32 getKind() const override { return kAlternative; }
    bool isKindOf(int32 kind) const override { return kind == kAlternative || UIViewElement::isKindOf(kind); }
};

// "rowcol" (kind 74).
class UIRowColElement : public UIViewElement {
public:
    void readAttributes(const UIAttributeList& attributes) override;
    void writeAttributes(UIAttributeList& attributes) const override;
    void prepare() override;
    UIElement* createInstance() const override;
    int32 getKind() const override { return kRowCol; }
    bool isKindOf(int32 kind) const override { return kind == kRowCol || UIViewElement::isKindOf(kind); }

    // The cell size, read only when present.
    int32 getCellSize() const { return cellSize; }
    void setCellSize(int32 value) { cellSize = value; }

private:
    int32 cellSize = -1;
};

// "radiogroup" (kind 56).
class UIRadioGroupElement : public UIRowColElement {
public:
    void readAttributes(const UIAttributeList& attributes) override;
    void writeAttributes(UIAttributeList& attributes) const override;
    void prepare() override;
    UIElement* createInstance() const override;
    int32 getKind() const override { return kRadioGroup; }
    bool isKindOf(int32 kind) const override {
        return kind == kRadioGroup || UIRowColElement::isKindOf(kind);
    }
};

// "image" (kind 70).
class UIImageElement : public UIViewElement {
public:
    void readAttributes(const UIAttributeList& attributes) override;
    void writeAttributes(UIAttributeList& attributes) const override;
    // Valid when "bitmap" or "collection" is set.
    bool isValid() const override;
    UIElement* createInstance() const override;
    int32 getKind() const override { return kImage; }
    bool isKindOf(int32 kind) const override { return kind == kImage || UIViewElement::isKindOf(kind); }

    // "bitmap".
    const std::string& getBitmap() const { return bitmap; }
    void setBitmap(const char8* text) { bitmap = text ? text : ""; }
    // "collection".
    const std::string& getCollection() const { return collection; }
    void setCollection(const char8* text) { collection = text ? text : ""; }

private:
    std::string bitmap;
    std::string collection;
};

// "expandable" (kind 73).
class UIExpandableElement : public UIViewElement {
public:
    void readAttributes(const UIAttributeList& attributes) override;
    void writeAttributes(UIAttributeList& attributes) const override;
    UIElement* createInstance() const override;
    int32 getKind() const override { return kExpandable; }
    bool isKindOf(int32 kind) const override { return kind == kExpandable || UIViewElement::isKindOf(kind); }
};

// "rack" (kind 75).
class UIRackElement : public UIRowColElement {
public:
    void readAttributes(const UIAttributeList& attributes) override;
    void writeAttributes(UIAttributeList& attributes) const override;
    void prepare() override;
    UIElement* createInstance() const override;
    int32 getKind() const override { return kRack; }
    bool isKindOf(int32 kind) const override { return kind == kRack || UIRowColElement::isKindOf(kind); }
};

// "decor" (kind 78).
class UIDecorElement : public UIViewElement {
public:
    void readAttributes(const UIAttributeList& attributes) override;
    void writeAttributes(UIAttributeList& attributes) const override;
    UIElement* createInstance() const override;
    int32 getKind() const override { return kDecor; }
    bool isKindOf(int32 kind) const override { return kind == kDecor || UIViewElement::isKindOf(kind); }
};

// "multipane" (kind 79).
class UIMultiPaneElement : public UIViewElement {
public:
    void readAttributes(const UIAttributeList& attributes) override;
    void writeAttributes(UIAttributeList& attributes) const override;
    UIElement* createInstance() const override;
    int32 getKind() const override { return kMultiPane; }
    bool isKindOf(int32 kind) const override { return kind == kMultiPane || UIViewElement::isKindOf(kind); }

    // "style".
    int32 getStyle() const { return style; }
    void setStyle(int32 value) { style = value; }
    // "tabwidth".
    int32 getTabWidth() const { return tabWidth; }
    void setTabWidth(int32 value) { tabWidth = value; }

private:
    int32 style = 2;
    int32 tabWidth = -1;
};

// "listbox" (kind 80).
class UIListBoxElement : public UIViewElement {
public:
    void readAttributes(const UIAttributeList& attributes) override;
    void writeAttributes(UIAttributeList& attributes) const override;
    UIElement* createInstance() const override;
    int32 getKind() const override { return kListBox; }
    bool isKindOf(int32 kind) const override { return kind == kListBox || UIViewElement::isKindOf(kind); }
};

// "customview" (kind 85).
class UICustomViewElement : public UIViewElement {
public:
    void readAttributes(const UIAttributeList& attributes) override;
    void writeAttributes(UIAttributeList& attributes) const override;
    void prepare() override;
    UIElement* createInstance() const override;
    int32 getKind() const override { return kCustomView; }
    bool isKindOf(int32 kind) const override { return kind == kCustomView || UIViewElement::isKindOf(kind); }
};

// "scrollview" (kind 89).
class UIScrollViewElement : public UIViewElement {
public:
    void readAttributes(const UIAttributeList& attributes) override;
    void writeAttributes(UIAttributeList& attributes) const override;
    UIElement* createInstance() const override;
    int32 getKind() const override { return kScrollView; }
    bool isKindOf(int32 kind) const override { return kind == kScrollView || UIViewElement::isKindOf(kind); }
};

// "matrix" (kind 90).
class UIMatrixElement : public UIListBoxElement {
public:
    void readAttributes(const UIAttributeList& attributes) override;
    void writeAttributes(UIAttributeList& attributes) const override;
    UIElement* createInstance() const override;
    int32 getKind() const override { return kMatrix; }
    bool isKindOf(int32 kind) const override { return kind == kMatrix || UIListBoxElement::isKindOf(kind); }
};

// "extensible" (kind 93).
class UIExtensibleElement : public UIViewElement {
public:
    void readAttributes(const UIAttributeList& attributes) override;
    void writeAttributes(UIAttributeList& attributes) const override;
    // Valid when "base" and "extension" are set and the style is not 0.
    bool isValid() const override;
    UIElement* createInstance() const override;
    int32 getKind() const override { return kExtensible; }
    bool isKindOf(int32 kind) const override { return kind == kExtensible || UIViewElement::isKindOf(kind); }

    // "base".
    const std::string& getBase() const { return base; }
    void setBase(const char8* text) { base = text ? text : ""; }
    // "extension".
    const std::string& getExtension() const { return extension; }
    void setExtension(const char8* text) { extension = text ? text : ""; }
    // "style".
    int32 getStyle() const { return style; }
    void setStyle(int32 value) { style = value; }
    // Minimum top-left size.
    int32 getMinTopLeft() const { return minTopLeft; }
    void setMinTopLeft(int32 value) { minTopLeft = value; }
    // Minimum bottom-right size.
    int32 getMinBottomRight() const { return minBottomRight; }
    void setMinBottomRight(int32 value) { minBottomRight = value; }

private:
    std::string base;
    std::string extension;
    int32 style = 0;
    int32 minTopLeft = -1;
    int32 minBottomRight = -1;
};

// "sizehandle" (kind 94).
class UISizeHandleElement : public UIViewElement {
public:
    void readAttributes(const UIAttributeList& attributes) override;
    void writeAttributes(UIAttributeList& attributes) const override;
    UIElement* createInstance() const override;
    int32 getKind() const override { return kSizeHandle; }
    bool isKindOf(int32 kind) const override { return kind == kSizeHandle || UIViewElement::isKindOf(kind); }
};

// "hoverpad" (kind 95).
class UIHoverPadElement : public UIViewElement {
public:
    void readAttributes(const UIAttributeList& attributes) override;
    void writeAttributes(UIAttributeList& attributes) const override;
    UIElement* createInstance() const override;
    int32 getKind() const override { return kHoverPad; }
    bool isKindOf(int32 kind) const override { return kind == kHoverPad || UIViewElement::isKindOf(kind); }

    // "show-delay".
    int32 getShowDelay() const { return showDelay; }
    void setShowDelay(int32 value) { showDelay = value; }

private:
    int32 showDelay = -1;
};

// "dependentcontentview" (kind 96).
class UIDependentContentViewElement : public UIViewElement {
public:
    void readAttributes(const UIAttributeList& attributes) override;
    void writeAttributes(UIAttributeList& attributes) const override;
    // Valid when "template" is set.
    bool isValid() const override;
    UIElement* createInstance() const override;
    int32 getKind() const override { return kDependentContentView; }
    bool isKindOf(int32 kind) const override {
        return kind == kDependentContentView || UIViewElement::isKindOf(kind);
    }

    // "template".
    const std::string& getTemplateName() const { return templateName; }
    void setTemplateName(const char8* text) { templateName = text ? text : ""; }

private:
    std::string templateName;
};

// "texture" (kind 99).
class UITextureElement : public UIViewElement {
public:
    void readAttributes(const UIAttributeList& attributes) override;
    void writeAttributes(UIAttributeList& attributes) const override;
    // Valid when "bitmap" is set.
    bool isValid() const override;
    UIElement* createInstance() const override;
    int32 getKind() const override { return kTexture; }
    bool isKindOf(int32 kind) const override { return kind == kTexture || UIViewElement::isKindOf(kind); }

    // "bitmap".
    const std::string& getBitmap() const { return bitmap; }
    void setBitmap(const char8* text) { bitmap = text ? text : ""; }
    // "alpha".
    int32 getAlpha() const { return alpha; }
    void setAlpha(int32 value) { alpha = value; }

private:
    std::string bitmap;
    int32 alpha = 255;
};

// "render" (kind 100).
class UIRenderElement : public UIViewElement {
public:
    void readAttributes(const UIAttributeList& attributes) override;
    void writeAttributes(UIAttributeList& attributes) const override;
    // Valid when "template" is set.
    bool isValid() const override;
    UIElement* createInstance() const override;
    int32 getKind() const override { return kRender; }
    bool isKindOf(int32 kind) const override { return kind == kRender || UIViewElement::isKindOf(kind); }

    // "template".
    const std::string& getTemplateName() const { return templateName; }
    void setTemplateName(const char8* text) { templateName = text ? text : ""; }
    // "scale".
    int32 getScale() const { return scale; }
    void setScale(int32 value) { scale = value; }
    // "alpha".
    int32 getAlpha() const { return alpha; }
    void setAlpha(int32 value) { alpha = value; }

private:
    std::string templateName;
    int32 scale = 100;
    int32 alpha = 255;
};

// "dragpad" (kind 101).
class UIDragPadElement : public UIViewElement {
public:
    void readAttributes(const UIAttributeList& attributes) override;
    void writeAttributes(UIAttributeList& attributes) const override;
    // Valid when "source" or "target" is set.
    bool isValid() const override;
    UIElement* createInstance() const override;
    int32 getKind() const override { return kDragPad; }
    bool isKindOf(int32 kind) const override { return kind == kDragPad || UIViewElement::isKindOf(kind); }

    // "source".
    const std::string& getSource() const { return source; }
    void setSource(const char8* text) { source = text ? text : ""; }
    // "target".
    const std::string& getTarget() const { return target; }
    void setTarget(const char8* text) { target = text ? text : ""; }

private:
    std::string source;
    std::string target;
};

// "windowcomposerview" (kind 104).
class UIWindowComposerViewElement : public UIViewElement {
public:
    void readAttributes(const UIAttributeList& attributes) override;
    void writeAttributes(UIAttributeList& attributes) const override;
    UIElement* createInstance() const override;
    int32 getKind() const override { return kWindowComposerView; }
    bool isKindOf(int32 kind) const override {
        return kind == kWindowComposerView || UIViewElement::isKindOf(kind);
    }
};

// "exchangeable" (kind 105).
class UIExchangeableElement : public UIViewElement {
public:
    void readAttributes(const UIAttributeList& attributes) override;
    void writeAttributes(UIAttributeList& attributes) const override;
    UIElement* createInstance() const override;
    int32 getKind() const override { return kExchangeable; }
    bool isKindOf(int32 kind) const override {
        return kind == kExchangeable || UIViewElement::isKindOf(kind);
    }
};
