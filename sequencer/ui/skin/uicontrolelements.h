// Elements that keep their raw attributes for the code that uses them, chosen by name at run
// time: "control" (a view of a registered control class, which reads whatever attributes it
// needs) with its kind "keycommandmemo", "viewlist", and "item" with its kind "surface", the
// entries of tag lists. Each keeps an exact copy of its tag's whole attribute list (order and
// duplicates kept; the first of a name counts) and offers typed lookups into it; without a kept
// list every lookup answers false or the empty text.
//
// Owned by their parent element. Main thread.
#pragma once

#include "sequencer/ui/skin/uiviewelement.h"

class UIAttributeList;
struct UIKeyword;

// "item" (kind 107): named by "name", else by its "template"; its title by the view title rule.
class UIItemElement : public UIKindElement<UIItemElement, UIElement::kItem, UIElement> {
public:
    UIItemElement();
    ~UIItemElement() override;

    void readAttributes(const UIAttributeList& attributes) override;

    const String& getTitle() const { return *title; }
    // The kept attributes; null before reading.
    const UIAttributeList* getKeptAttributes() const { return keptAttributes; }

    // The attribute's value; the empty text when it is absent.
    const char8* getAttributeText(const char8* name) const;
    // Its decimal value; false (out unchanged) for an absent or empty value.
    bool getAttributeInt(const char8* name, int32& out) const;
    // Its floating-point value (a decimal comma counts as a point); false (out unchanged) for an
    // absent or empty value or one that holds no number.
    bool getAttributeFloat(const char8* name, double& out) const;
    // Its keyword flags or enumeration value with the caller's table; out := 0 and false for an
    // absent or empty value.
    bool getAttributeFlags(const char8* name, const UIKeyword* table, int32& out) const;
    bool getAttributeEnum(const char8* name, const UIKeyword* table, int32& out) const;

private:
    String* title;
    UIAttributeList* keptAttributes = nullptr;
};

// "surface" (kind 26).
class UISurfaceElement : public UIKindElement<UISurfaceElement, UIElement::kSurface, UIItemElement> {
public:
    UISurfaceElement();
    ~UISurfaceElement() override;

    void readAttributes(const UIAttributeList& attributes) override;

    // "type".
    const String& getType() const { return *type; }

private:
    String* type;
};

// "control" (kind 48): the common view attributes, and the whole list kept for the control
// class its "class" names. Also the reader of "keycommandmemo" and "viewlist".
class UIControlElement : public UIKindElement<UIControlElement, UIElement::kControl, UIViewElement> {
public:
    UIControlElement() = default;
    ~UIControlElement() override;

    void readAttributes(const UIAttributeList& attributes) override;
    // Valid when the kept attributes have a "class" attribute, even an empty one.
    bool isValid() const override;

    // The kept attributes; null before reading.
    const UIAttributeList* getKeptAttributes() const { return keptAttributes; }

    // out := "class" (empty when absent); true when not empty.
    bool getClassName(String& out) const;
    // out := the attribute's value (empty when absent); true when not empty.
    bool getAttribute(const char8* name, String& out) const;
    // The value; the empty text when absent.
    const char8* getXmlAttribute(const char8* name) const;
    // The decimal value; false (out unchanged) for an absent or empty value.
    bool getAttributeInt(const char8* name, int32& out) const;
    // parseJustification of a non-empty "just" with default 0; false (out unchanged) otherwise.
    bool getJustification(int32& out) const;
    // A non-empty "style" as text style flags (those of the "text" view): out := them and true;
    // else out := 0 and false (without a kept list out is unchanged).
    bool getTextStyle(int32& out) const;
    // The same ORed with the edit flags of the "edit" view; out := 0 and false otherwise, also
    // without a kept list.
    bool getEditStyle(int32& out) const;
    // A non-empty "style" as a switch mode (an enumeration) ORed with the switch flags; out := 0
    // and false otherwise, also without a kept list.
    bool getSwitchStyle(int32& out) const;
    // "style" with the caller's table as flags or as an enumeration; out := 0 and false for an
    // absent or empty "style" (without a kept list out is unchanged).
    bool getStyleFlags(const UIKeyword* table, int32& out) const;
    bool getStyleEnum(const UIKeyword* table, int32& out) const;
    // "style" holds the word "default".
    bool isDefaultButton() const;

private:
    UIAttributeList* keptAttributes = nullptr;
};

// "keycommandmemo" (kind 98).
class UIKeyCommandMemoElement
    : public UIKindElement<UIKeyCommandMemoElement, UIElement::kKeyCommandMemo, UIControlElement> {
public:
    // Always valid, with or without a "class" attribute.
    bool isValid() const override;
};

// "viewlist" (kind 109): read like a control, always valid.
class UIViewListElement : public UIKindElement<UIViewListElement, UIElement::kViewList, UIViewElement> {
public:
    UIViewListElement() = default;
    ~UIViewListElement() override;

    void readAttributes(const UIAttributeList& attributes) override;

    // The kept attributes; null before reading.
    const UIAttributeList* getKeptAttributes() const { return keptAttributes; }

private:
    UIAttributeList* keptAttributes = nullptr;
};
