// The view elements of text, value and editor views: "text" and its kinds (edit fields, value
// boxes, rational boxes, option menus and toggles, bitmap texts), labels, text views, links,
// graphics, text editors and path selectors.
//
// The "text" family shares one style word: the text style flags in the low bits, each kind's
// own flags or values above them; every member reads the "text" attributes first. The keyword
// tables below are part of the skin format. Texts naming resources, templates, colours and
// scripts are kept as they stand; the view builder resolves them.
//
// Owned by their parent element. Main thread.
#pragma once

#include "sequencer/base/values/frect.h"
#include "sequencer/ui/skin/uiviewelement.h"

#include <string>

class UIAttributeList;
struct UIKeyword;

// "text" (kind 62), the base of the text family.
class UITextElement : public UIKindElement<UITextElement, UIElement::kText, UIViewElement> {
public:
    // "style" of every member of the family.
    static const UIKeyword kStyleKeywords[];

    void readAttributes(const UIAttributeList& attributes) override;
    // The justification a text view gets without justification keywords in "just".
    virtual int32 getDefaultJustification() const { return 0; }

    int32 getStyle() const { return style; }
    // "just".
    int32 getJustification() const { return justification; }
    // The colour texts "bgcolor" and "titlecolor".
    const std::string& getBgColor() const { return bgColor; }
    const std::string& getTitleColor() const { return titleColor; }
    // "displaywidth"; -1 for none.
    int32 getDisplayWidth() const { return displayWidth; }
    void setDisplayWidth(int32 value) { displayWidth = value; }
    const std::string& getUnits() const { return units; }
    const FPoint& getOffset() const { return offset; }
    // "template": the popup the view opens.
    const std::string& getPopupTemplate() const { return popupTemplate; }
    // "controller-id".
    const std::string& getControllerId() const { return controllerId; }

protected:
    // ORs the words of "style" found in the table into the style word.
    void addStyleWords(const UIAttributeList& attributes, const UIKeyword* table);

    int32 style = 0;

private:
    int32 justification = 0;
    std::string bgColor;
    std::string titleColor;
    int32 displayWidth = -1;
    std::string units;
    FPoint offset;
    std::string popupTemplate;
    std::string controllerId;
};

// "edit" (kind 63), the base of "valuebox".
class UIEditElement : public UIKindElement<UIEditElement, UIElement::kEdit, UITextElement> {
public:
    // The edit flags, added to the text style.
    static const UIKeyword kStyleKeywords[];

    void readAttributes(const UIAttributeList& attributes) override;
};

// "valuebox" (kind 64).
class UIValueBoxElement : public UIKindElement<UIValueBoxElement, UIElement::kValueBox, UIEditElement> {
public:
    // Added to the text style and the edit flags.
    static const UIKeyword kStyleKeywords[];

    void readAttributes(const UIAttributeList& attributes) override;
};

// "rationalbox" (kind 65): the "text" attributes only.
class UIRationalBoxElement
    : public UIKindElement<UIRationalBoxElement, UIElement::kRationalBox, UITextElement> {};

// "optmenu" (kind 67): left-justified by default.
class UIOptMenuElement : public UIKindElement<UIOptMenuElement, UIElement::kOptMenu, UITextElement> {
public:
    // Added to the text style.
    static const UIKeyword kStyleKeywords[];

    void readAttributes(const UIAttributeList& attributes) override;
    int32 getDefaultJustification() const override { return 1; }

    // "popup-size" (x, y, width, height; "*" for the largest size) as left, top, right, bottom;
    // empty when the attribute is absent or not four plain numbers.
    const FRect& getPopupRect() const { return popupRect; }

private:
    FRect popupRect;
};

// "opttoggle" (kind 68).
class UIOptToggleElement : public UIKindElement<UIOptToggleElement, UIElement::kOptToggle, UITextElement> {
public:
    // Added to the text style.
    static const UIKeyword kStyleKeywords[];

    void readAttributes(const UIAttributeList& attributes) override;
};

// "bitmaptext" (kind 69): text written with a bitmap font.
class UIBitmapTextElement : public UIKindElement<UIBitmapTextElement, UIElement::kBitmapText, UITextElement> {
public:
    // The rotation, an enumeration added to the text style.
    static const UIKeyword kRotationKeywords[];

    void readAttributes(const UIAttributeList& attributes) override;

    const std::string& getBitmapFont() const { return bitmapFont; }

private:
    std::string bitmapFont;
};

// "label" (kind 71).
class UILabelElement : public UIKindElement<UILabelElement, UIElement::kLabel, UIViewElement> {
public:
    static const UIKeyword kStyleKeywords[];

    void readAttributes(const UIAttributeList& attributes) override;

    // "just"; left (1) without justification keywords.
    int32 getJustification() const { return justification; }
    void setJustification(int32 value) { justification = value; }
    int32 getStyle() const { return style; }

private:
    int32 justification = 1;
    int32 style = 0;
};

// "textview" (kind 72): one word holds the justification ("just", in the low bits) and the
// style flags.
class UITextViewElement : public UIKindElement<UITextViewElement, UIElement::kTextView, UIViewElement> {
public:
    static const UIKeyword kStyleKeywords[];

    void readAttributes(const UIAttributeList& attributes) override;

    // The justification bits of the style word.
    int32 getJustification() const { return justification; }
    void setJustification(int32 value) { justification = value; }
    // The justification ORed with the flags.
    int32 getStyle() const { return style; }
    void setStyle(int32 value) { style = value; }
    // "maxwidth"; -1 for none.
    int32 getMaxWidth() const { return maxWidth; }
    void setMaxWidth(int32 value) { maxWidth = value; }

private:
    int32 justification = 1;
    int32 style = 1;
    int32 maxWidth = -1;
};

// "graphics" (kind 83): a view a skin script draws.
class UIGraphicsElement : public UIKindElement<UIGraphicsElement, UIElement::kGraphics, UIViewElement> {
public:
    void readAttributes(const UIAttributeList& attributes) override;
    // Valid when "script" is set.
    bool isValid() const override;

    // "script": the name of the skin script.
    const std::string& getScript() const { return script; }
    void setScript(const char8* text) { script = text ? text : ""; }

private:
    std::string script;
};

// "a" (kind 84): a link.
class UIAnchorElement : public UIKindElement<UIAnchorElement, UIElement::kAnchor, UIViewElement> {
public:
    void readAttributes(const UIAttributeList& attributes) override;
    // Valid when "href" or "name" is set.
    bool isValid() const override;

    // "href", translated like a tooltip.
    const std::u16string& getHref() const { return href; }
    // Sets the text as it stands, untranslated.
    void setHref(const char8* text);

private:
    std::u16string href;
    bool hasHref = false;
};

// "texteditor" (kind 87).
class UITextEditorElement : public UIKindElement<UITextEditorElement, UIElement::kTextEditor, UIViewElement> {
public:
    static const UIKeyword kStyleKeywords[];

    void readAttributes(const UIAttributeList& attributes) override;

    int32 getStyle() const { return style; }
    const std::string& getBgColor() const { return bgColor; }

private:
    int32 style = 0;
    std::string bgColor;
};

// "pathselector" (kind 88).
class UIPathSelectorElement
    : public UIKindElement<UIPathSelectorElement, UIElement::kPathSelector, UIViewElement> {
public:
    // The first keyword is spelled "lable-top".
    static const UIKeyword kStyleKeywords[];

    void readAttributes(const UIAttributeList& attributes) override;

    int32 getStyle() const { return style; }

private:
    int32 style = 0;
};
