// The layout and structure elements of templates: "frame" with its kinds "row" and "col" (not
// views), "variant" (content kept under a condition), "controller" (the controller its content
// binds to), "for" (content repeated over a variable), "set" (a variable assignment) and
// "mutable" (content exchanged by a setting).
//
// Owned by their parent element. Main thread.
#pragma once

#include "sequencer/base/values/frect.h"
#include "sequencer/ui/skin/uielement.h"

class UIAttributeList;
struct UIKeyword;

// "frame" (kind 35): "width", "height" (decimal, only when not empty), "margin", "spacing"
// (decimal when not empty, else the default scheme's "margin"), "attach" ("all", else the
// attach words; only when present), "style" (the layout words without "horizontal" and
// "vertical", which the kinds "row" and "col" stand for) and the title ("title" translated,
// else "titleNT" as it stands).
class UIFrameElement : public UIKindElement<UIFrameElement, UIElement::kFrame, UIElement> {
public:
    // "left" 0x100, "top" 0x200, "right" 0x400, "bottom" 0x800; "all" alone stands for 0xF00.
    static const UIKeyword kAttachWords[];
    static constexpr int32 kAttachAll = 0xF00;
    // "horizontal" 1, "vertical" 2, "sizewindow" 4, "wordwrap" 16, "clip" 32, "clipfirst" 64,
    // "equalsize" 256, "equalsizeattached" 512, "table" 1024, "wrapkeepsaspect" 2048,
    // "stretchmargin" 4096, "stretchspacing" 8192, "stretchviews" 16384, "fitinparent" 32768,
    // "fitinparentattached" 65536, "resizeParents" 131072.
    static const UIKeyword kStyleWords[];

    UIFrameElement();
    ~UIFrameElement() override;

    void readAttributes(const UIAttributeList& attributes) override;

    int32 getWidth() const { return width; }
    int32 getHeight() const { return height; }
    int32 getMargin() const { return margin; }
    int32 getSpacing() const { return spacing; }
    int32 getAttach() const { return attach; }
    int32 getStyle() const { return style; }
    const String& getTitle() const { return *title; }

private:
    int32 width = 0;
    int32 height = 0;
    int32 margin = 0;
    int32 spacing = 0;
    int32 attach = 0;
    int32 style = 0;
    String* title;
};

// "row" (kind 36).
class UIRowElement : public UIKindElement<UIRowElement, UIElement::kRow, UIFrameElement> {};

// "col" (kind 37).
class UIColElement : public UIKindElement<UIColElement, UIElement::kCol, UIFrameElement> {};

// "variant" (kind 39): its condition ("condition") is kept in the name.
class UIVariantElement : public UIKindElement<UIVariantElement, UIElement::kVariant, UIElement> {
public:
    void readAttributes(const UIAttributeList& attributes) override;
};

// "controller" (kind 40).
class UIControllerElement : public UIKindElement<UIControllerElement, UIElement::kController, UIElement> {};

// "for" (kind 43): the loop variable ("variable") is kept in the name; "range" (first, last)
// and "offset" as "x,y", taken only when both numbers read; "step" (decimal or hexadecimal,
// absent or empty gives 1), "condition" and "style" (the loop words).
class UIForElement : public UIKindElement<UIForElement, UIElement::kFor, UIElement> {
public:
    // "failskip" 1, "failspace" 2.
    static const UIKeyword kStyleWords[];

    UIForElement();
    ~UIForElement() override;

    void readAttributes(const UIAttributeList& attributes) override;

    const String& getVariable() const { return getName(); }
    const FPoint& getRange() const { return range; }
    const FPoint& getOffset() const { return offset; }
    int32 getStep() const { return step; }
    const String& getCondition() const { return *condition; }
    int32 getStyle() const { return style; }

private:
    FPoint range;
    FPoint offset;
    int32 step = 1;
    String* condition;
    int32 style = 0;
};

// "set" (kind 44): its condition ("condition") is kept in the name.
class UISetElement : public UIKindElement<UISetElement, UIElement::kSet, UIElement> {
public:
    void readAttributes(const UIAttributeList& attributes) override;
};

// "mutable" (kind 45): "variable", "setting", "impose", "condition" and "child" texts.
class UIMutableElement : public UIKindElement<UIMutableElement, UIElement::kMutable, UIElement> {
public:
    UIMutableElement();
    ~UIMutableElement() override;

    void readAttributes(const UIAttributeList& attributes) override;

    enum Text { kVariable, kSetting, kImpose, kCondition, kChild, kTextCount };
    const String& getText(Text which) const { return *texts[which]; }

private:
    String* texts[kTextCount];
};
