// The view elements of layout, container and decoration views: alignment and alternative
// containers, exchangeable and expandable views, rows and columns with racks and radio groups,
// list boxes and matrices, scroll views, custom views, separated (split) and extensible views,
// hover pads, dependent-content views, images, decorations, multi-panes, textures, rendered
// templates, drag pads, size handles and window-composer views.
//
// Each kind reads the common view attributes first, then its own. The keyword tables below are
// part of the skin format. Texts naming resources, templates, colours and values are kept as
// they stand; the view builder and the layout views decide what the fields do.
//
// Owned by their parent element. Main thread.
#pragma once

#include "sequencer/base/values/frect.h"
#include "sequencer/ui/skin/uiviewelement.h"

#include <string>

class UIAttributeList;
struct UIKeyword;

// Four numbers read as "x,y,width,height" and kept in that form.
struct UIPosSize {
    int32 x = 0;
    int32 y = 0;
    int32 width = 0;
    int32 height = 0;

    bool operator==(const UIPosSize&) const = default;
};

// The "spacing" of row/column layouts and custom views: four plain numbers, or a size
// expression kept until the element is prepared. The numbers go to the layout in their order.
class UISpacing {
public:
    // Four plain numbers into the values; otherwise the text is kept as an expression.
    void read(const UIAttributeList& attributes);
    // Evaluates a kept expression over the element's size as it is at this moment; the text is
    // dropped whether that succeeds or not (a failure leaves the values as they were).
    void resolve(UIViewElement& element);

    const UIPosSize& getValues() const { return values; }
    // The expression not yet evaluated; empty once prepared or when the values were numbers.
    const std::string& getText() const { return text; }

private:
    UIPosSize values;
    std::string text;
};

// "separated" (kind 41): two panes with a separator between them.
class UISeparatedElement : public UIKindElement<UISeparatedElement, UIElement::kSeparated, UIViewElement> {
public:
    static const UIKeyword kStyleKeywords[];

    void readAttributes(const UIAttributeList& attributes) override;

    int32 getStyle() const { return style; }
    const std::string& getBitmap() const { return bitmap; }
    // Minimum top-left size, read only when present.
    int32 getMinTopLeft() const { return minTopLeft; }
    void setMinTopLeft(int32 value) { minTopLeft = value; }
    // Minimum bottom-right size, read only when present.
    int32 getMinBottomRight() const { return minBottomRight; }
    void setMinBottomRight(int32 value) { minBottomRight = value; }

private:
    int32 style = 0;
    std::string bitmap;
    int32 minTopLeft = 35;
    int32 minBottomRight = 35;
};

// "align" (kind 49).
class UIAlignElement : public UIKindElement<UIAlignElement, UIElement::kAlign, UIViewElement> {
public:
    static const UIKeyword kStyleKeywords[];
    // The "style" flags that place the children across.
    enum Style : int32 { kHCenter = 0x1, kVCenter = 0x2, kRight = 0x4 };

    void readAttributes(const UIAttributeList& attributes) override;

    const std::string& getGroup() const { return group; }
    // Centred both ways (3) when "style" names no keyword.
    int32 getStyle() const { return style; }

private:
    std::string group;
    int32 style = 0;
};

// "alternative" (kind 50).
class UIAlternativeElement
    : public UIKindElement<UIAlternativeElement, UIElement::kAlternative, UIViewElement> {
public:
    static const UIKeyword kStyleKeywords[];

    void readAttributes(const UIAttributeList& attributes) override;

    int32 getStyle() const { return style; }

private:
    int32 style = 0;
};

// "rowcol" (kind 74), the base of "rack" and "radiogroup".
class UIRowColElement : public UIKindElement<UIRowColElement, UIElement::kRowCol, UIViewElement> {
public:
    static const UIKeyword kStyleKeywords[];
    // The style bit that makes "rowheight", not "colwidth", the cell size.
    static constexpr int32 kVertical = 0x2;

    void readAttributes(const UIAttributeList& attributes) override;
    // Resolves the spacing expression first, then the view's own size and the children.
    void prepare() override;

    int32 getStyle() const { return style; }
    const UISpacing& getSpacing() const { return spacing; }
    // "rowheight" of a vertical layout, else "colwidth"; -1 when the attribute is absent.
    int32 getCellSize() const { return cellSize; }
    void setCellSize(int32 value) { cellSize = value; }

protected:
    int32 style = 0;

private:
    UISpacing spacing;
    int32 cellSize = -1;
};

// "radiogroup" (kind 56).
class UIRadioGroupElement
    : public UIKindElement<UIRadioGroupElement, UIElement::kRadioGroup, UIRowColElement> {
public:
    // ORed into the row/column style.
    static const UIKeyword kStyleKeywords[];

    void readAttributes(const UIAttributeList& attributes) override;

    const std::string& getBitmaps() const { return bitmaps; }
    // "itemheight"; -1 for none.
    int32 getItemHeight() const { return itemHeight; }

private:
    std::string bitmaps;
    int32 itemHeight = -1;
};

// "rack" (kind 75): the row/column attributes only.
class UIRackElement : public UIKindElement<UIRackElement, UIElement::kRack, UIRowColElement> {};

// "image" (kind 70).
class UIImageElement : public UIKindElement<UIImageElement, UIElement::kImage, UIViewElement> {
public:
    // How the bitmap is drawn; the template's "background-style" has the same words.
    static const UIKeyword kStyleKeywords[];

    void readAttributes(const UIAttributeList& attributes) override;
    // Valid when "bitmap" or "collection" is set.
    bool isValid() const override;

    // "bitmap".
    const std::string& getBitmap() const { return bitmap; }
    void setBitmap(const char8* text) { bitmap = text ? text : ""; }
    // "collection": a bitmap collection.
    const std::string& getCollection() const { return collection; }
    void setCollection(const char8* text) { collection = text ? text : ""; }
    int32 getStyle() const { return style; }
    // "margins" as left, top, right, bottom.
    const FRect& getMargins() const { return margins; }

private:
    std::string bitmap;
    std::string collection;
    int32 style = 0;
    FRect margins;
};

// "expandable" (kind 73).
class UIExpandableElement : public UIKindElement<UIExpandableElement, UIElement::kExpandable, UIViewElement> {
public:
    static const UIKeyword kStyleKeywords[];

    void readAttributes(const UIAttributeList& attributes) override;

    int32 getStyle() const { return style; }
    // The templates of the folded and of the expanded part, the sizer and the id.
    const std::string& getBase() const { return base; }
    const std::string& getExpandTemplate() const { return expandTemplate; }
    const std::string& getSizer() const { return sizer; }
    const std::string& getId() const { return id; }

private:
    int32 style = 0;
    std::string base;
    std::string expandTemplate;
    std::string sizer;
    std::string id;
};

// "decor" (kind 78).
class UIDecorElement : public UIKindElement<UIDecorElement, UIElement::kDecor, UIViewElement> {
public:
    // An enumeration; an absent or unknown style is 0, as "workarea".
    static const UIKeyword kStyleKeywords[];

    void readAttributes(const UIAttributeList& attributes) override;

    int32 getDecorStyle() const { return decorStyle; }
    const std::string& getBgColor() const { return bgColor; }

private:
    int32 decorStyle = 0;
    std::string bgColor;
};

// "multipane" (kind 79).
class UIMultiPaneElement : public UIKindElement<UIMultiPaneElement, UIElement::kMultiPane, UIViewElement> {
public:
    static const UIKeyword kStyleKeywords[];

    void readAttributes(const UIAttributeList& attributes) override;

    // 2 (tabs at the bottom) before reading; reading always sets it (0 without the attribute).
    int32 getStyle() const { return style; }
    void setStyle(int32 value) { style = value; }
    // "tabwidth", read only when present.
    int32 getTabWidth() const { return tabWidth; }
    void setTabWidth(int32 value) { tabWidth = value; }

private:
    int32 style = 2;
    int32 tabWidth = -1;
};

// "listbox" (kind 80), the base of "matrix": one 64-bit style word of scroll view flags and list
// flags ("extLastCol" is bit 34).
class UIListBoxElement : public UIKindElement<UIListBoxElement, UIElement::kListBox, UIViewElement> {
public:
    static const UIKeyword kListKeywords[];

    void readAttributes(const UIAttributeList& attributes) override;

    uint64 getStyle() const { return style; }

private:
    uint64 style = 0;
};

// "customview" (kind 85).
class UICustomViewElement : public UIKindElement<UICustomViewElement, UIElement::kCustomView, UIViewElement> {
public:
    void readAttributes(const UIAttributeList& attributes) override;
    // Resolves the spacing expression first, then the view's own size and the children.
    void prepare() override;

    const UISpacing& getSpacing() const { return spacing; }

private:
    UISpacing spacing;
};

// "scrollview" (kind 89).
class UIScrollViewElement : public UIKindElement<UIScrollViewElement, UIElement::kScrollView, UIViewElement> {
public:
    // Also the first half of the list box style.
    static const UIKeyword kStyleKeywords[];

    void readAttributes(const UIAttributeList& attributes) override;

    int32 getStyle() const { return style; }
    // The names of the values that scroll the content.
    const std::string& getHorizontalValue() const { return horizontalValue; }
    const std::string& getVerticalValue() const { return verticalValue; }
    // "child": the template of the content.
    const std::string& getChild() const { return child; }
    const std::string& getBgColor() const { return bgColor; }

private:
    int32 style = 0;
    std::string horizontalValue;
    std::string verticalValue;
    std::string child;
    std::string bgColor;
};

// "matrix" (kind 90): the list box attributes.
class UIMatrixElement : public UIKindElement<UIMatrixElement, UIElement::kMatrix, UIListBoxElement> {};

// "extensible" (kind 93): a base view with an extension that opens beside it.
class UIExtensibleElement : public UIKindElement<UIExtensibleElement, UIElement::kExtensible, UIViewElement> {
public:
    // The side (an enumeration) and the flags of "style".
    static const UIKeyword kSideKeywords[];
    static const UIKeyword kFlagKeywords[];

    void readAttributes(const UIAttributeList& attributes) override;
    // Valid when "base" and "extension" are set and the style is not 0.
    bool isValid() const override;

    // "base".
    const std::string& getBase() const { return base; }
    void setBase(const char8* text) { base = text ? text : ""; }
    // "extension".
    const std::string& getExtension() const { return extension; }
    void setExtension(const char8* text) { extension = text ? text : ""; }
    // "separator-value".
    const std::string& getSeparatorValue() const { return separatorValue; }
    // "style".
    int32 getStyle() const { return style; }
    void setStyle(int32 value) { style = value; }
    // "separator-size", read only when present; 0 without it.
    int32 getSeparatorSize() const { return separatorSize; }
    // Minimum top-left size.
    int32 getMinTopLeft() const { return minTopLeft; }
    void setMinTopLeft(int32 value) { minTopLeft = value; }
    // Minimum bottom-right size.
    int32 getMinBottomRight() const { return minBottomRight; }
    void setMinBottomRight(int32 value) { minBottomRight = value; }

private:
    std::string base;
    std::string extension;
    std::string separatorValue;
    int32 style = 0;
    int32 separatorSize = 0;
    int32 minTopLeft = -1;
    int32 minBottomRight = -1;
};

// "sizehandle" (kind 94): the common view attributes only.
class UISizeHandleElement : public UIKindElement<UISizeHandleElement, UIElement::kSizeHandle, UIViewElement> {
};

// "hoverpad" (kind 95).
class UIHoverPadElement : public UIKindElement<UIHoverPadElement, UIElement::kHoverPad, UIViewElement> {
public:
    static const UIKeyword kStyleKeywords[];

    void readAttributes(const UIAttributeList& attributes) override;

    int32 getStyle() const { return style; }
    // "show-delay".
    int32 getShowDelay() const { return showDelay; }
    void setShowDelay(int32 value) { showDelay = value; }
    // "hide-delay"; -1 without the attribute.
    int32 getHideDelay() const { return hideDelay; }
    // "setting"; 1 without the attribute.
    int32 getSetting() const { return setting; }

private:
    int32 style = 0;
    int32 showDelay = -1;
    int32 hideDelay = 0;
    int32 setting = 0;
};

// "dependentcontentview" (kind 96).
class UIDependentContentViewElement
    : public UIKindElement<UIDependentContentViewElement, UIElement::kDependentContentView, UIViewElement> {
public:
    static const UIKeyword kStyleKeywords[];

    void readAttributes(const UIAttributeList& attributes) override;
    // Valid when "template" is set.
    bool isValid() const override;

    // "template".
    const std::string& getTemplateName() const { return templateName; }
    void setTemplateName(const char8* text) { templateName = text ? text : ""; }
    int32 getStyle() const { return style; }

private:
    std::string templateName;
    int32 style = 0;
};

// "texture" (kind 99).
class UITextureElement : public UIKindElement<UITextureElement, UIElement::kTexture, UIViewElement> {
public:
    // "align" (an enumeration) and "style" (flags).
    static const UIKeyword kAlignKeywords[];
    static const UIKeyword kStyleKeywords[];

    // What the texture view reads at run time: the style as one keyword (so "tiled scale" gives
    // 1), the alignment, and the alpha value (255 for a null or empty text).
    static int32 parseTextureStyle(const char8* text);
    static int32 parseTextureAlign(const char8* text);
    static int32 parseTextureAlpha(const char8* text);

    void readAttributes(const UIAttributeList& attributes) override;
    // Valid when "bitmap" is set.
    bool isValid() const override;

    // "bitmap".
    const std::string& getBitmap() const { return bitmap; }
    void setBitmap(const char8* text) { bitmap = text ? text : ""; }
    // "align": what the texture lines up with; 0 the client area.
    int32 getAlignTo() const { return alignTo; }
    int32 getStyle() const { return style; }
    // "alpha", 16 bits.
    int32 getAlpha() const { return alpha; }
    void setAlpha(int32 value) { alpha = value; }

private:
    std::string bitmap;
    int32 alignTo = 0;
    int32 style = 0;
    int32 alpha = 255;
};

// "render" (kind 100): a template drawn as a picture.
class UIRenderElement : public UIKindElement<UIRenderElement, UIElement::kRender, UIViewElement> {
public:
    void readAttributes(const UIAttributeList& attributes) override;
    // Valid when "template" is set.
    bool isValid() const override;

    // "template".
    const std::string& getTemplateName() const { return templateName; }
    void setTemplateName(const char8* text) { templateName = text ? text : ""; }
    // "scale", in percent.
    int32 getScale() const { return scale; }
    void setScale(int32 value) { scale = value; }
    // "alpha", 16 bits.
    int32 getAlpha() const { return alpha; }
    void setAlpha(int32 value) { alpha = value; }
    // "clip".
    const UIPosSize& getClip() const { return clip; }

private:
    std::string templateName;
    int32 scale = 100;
    int32 alpha = 255;
    UIPosSize clip;
};

// "dragpad" (kind 101).
class UIDragPadElement : public UIKindElement<UIDragPadElement, UIElement::kDragPad, UIViewElement> {
public:
    static const UIKeyword kStyleKeywords[];

    void readAttributes(const UIAttributeList& attributes) override;
    // Valid when "source" or "target" is set.
    bool isValid() const override;

    int32 getStyle() const { return style; }
    // "source".
    const std::string& getSource() const { return source; }
    void setSource(const char8* text) { source = text ? text : ""; }
    // "target".
    const std::string& getTarget() const { return target; }
    void setTarget(const char8* text) { target = text ? text : ""; }
    // "color".
    const std::string& getColor() const { return color; }
    // "margins" as left, top, right, bottom.
    const FRect& getMargins() const { return margins; }

private:
    int32 style = 0;
    std::string source;
    std::string target;
    std::string color;
    FRect margins;
};

// "windowcomposerview" (kind 104): the common view attributes only.
class UIWindowComposerViewElement
    : public UIKindElement<UIWindowComposerViewElement, UIElement::kWindowComposerView, UIViewElement> {};

// "exchangeable" (kind 105): shows one template of a list at a time.
class UIExchangeableElement
    : public UIKindElement<UIExchangeableElement, UIElement::kExchangeable, UIViewElement> {
public:
    static const UIKeyword kStyleKeywords[];

    void readAttributes(const UIAttributeList& attributes) override;

    // "templatelist".
    const std::string& getTemplateList() const { return templateList; }
    int32 getStyle() const { return style; }

private:
    std::string templateList;
    int32 style = 0;
};
