// The scheme section of a skin description and its entries: the skin's values for the UI
// scheme by name. `UScheme::applySkinScheme` reads them, the `UScheme` export operations write
// them.
//
// `UISchemeElement` (kind 21): holds colour, size and font entries (and, later, cursors); makes
// an entry of a kind by name and appends it, and removes all its entries of one kind.
// `UIColorElement` (kind 22): a colour and its group value (opaque black, 0 by default).
// `UISizeElement` (kind 23): an integer metric (0 by default).
// `UIFontElement` (kind 38): face names, size, style bits, background mode and colour text;
// `resolveFont` turns it into a `UFont`.
// `UIDefineElement` (kind 31, "define"): a named integer of the skin's definitions section.
//
// Colour groups: colours and bitmaps carry colour-group flags in bits 0 to 8 and one group value
// in bits 16 and 17 ("group" attribute); the colour transform of the graphics layer reads them
// with `parseColorGroup` and `colorGroupName`.
//
// Main thread.
#pragma once

#include "sequencer/ui/skin/uielement.h"

class String;
class UColor;
class UFont;
class UIAttributeList;
struct UIKeyword;

// The colour-group flags: "hue" 1, "sat" 2, "lum" 4, "sat25" 8, "lum25" 16, "sat50" 32,
// "lum50" 64, "sat75" 128, "lum75" 256.
extern const UIKeyword kColorGroupFlags[];
// The colour-group values: "chassis" 0x10000, "display" 0x20000.
extern const UIKeyword kColorGroupValues[];
// A "group" attribute: the flag words present OR the first group value present.
int32 readColorGroup(const char8* text);
// The group value of the first value keyword the text holds as a word; 0 for none.
int32 parseColorGroup(const char8* text);
// The value keyword whose value is exactly value; empty for any other value.
void colorGroupName(int32 value, String& out);

class UIColorElement : public UIKindElement<UIColorElement, UIElement::kColor, UIElement> {
public:
    explicit UIColorElement(const char16* name = nullptr);
    ~UIColorElement() override;

    void readAttributes(const UIAttributeList& attributes) override;

    // "value" (a colour text; an unreadable one leaves the colour) and "group".
    const UColor& getColor() const { return *colour; }
    void setColor(const UColor& value);
    int32 getGroup() const { return group; }
    void setGroup(int32 value) { group = value; }

private:
    UColor* colour;
    int32 group = 0;
};

class UISizeElement : public UIKindElement<UISizeElement, UIElement::kSize, UIElement> {
public:
    explicit UISizeElement(const char16* name = nullptr) : UIKindElement(name) {}

    void readAttributes(const UIAttributeList& attributes) override;

    // "value" in decimal; without one, a scheme metric's name takes the default scheme's value
    // of that metric at the time of reading, and any other name keeps the value.
    int32 getValue() const { return value; }
    void setValue(int32 newValue) { value = newValue; }

private:
    int32 value = 0;
};

class UIFontElement : public UIKindElement<UIFontElement, UIElement::kFont, UIElement> {
public:
    // The style keywords' bits.
    enum Style : int32 {
        kBold = 1,
        kItalic = 2,
        kUnderline = 4,
        kStrikeout = 8,
        kAntiAliased = 256,
        kMonoSpacing = 512
    };

    // The style keywords: "bold", "italic", "underline", "strikeout", "anti-aliased",
    // "mono-spacing".
    static const UIKeyword kStyleWords[];

    // Size 12, style 0, transparent, colour "black". Reading takes "face", "size" (decimal, only
    // when not empty), "style", "mode" (exactly "opaque" sets 1, anything else leaves it) and
    // "color" (only when present).
    explicit UIFontElement(const char16* name = nullptr);
    ~UIFontElement() override;

    void readAttributes(const UIAttributeList& attributes) override;
    // Valid when it names a face ("face") or a scheme font ("name").
    bool isValid() const override;

    // One face name or several separated by ",".
    const String& getFace() const { return *face; }
    void setFace(const char16* text);
    int32 getSize() const { return size; }
    void setSize(int32 value) { size = value; }
    int32 getStyle() const { return style; }
    void setStyle(int32 value) { style = value; }
    // 0 transparent, 1 opaque.
    int32 getMode() const { return mode; }
    void setMode(int32 value) { mode = value; }
    // Colour text (hash, dollar or palette name).
    const String& getColorText() const { return *colourText; }
    void setColorText(const char16* text);

    // The first of: an installed face of the list, a standard face of the list, the default
    // scheme's font of the element's name; each with the element's colour when it parses.
    // False (out unchanged) when none applies.
    bool resolveFont(UFont& out) const;

private:
    String* face;
    int32 size = 12;
    int32 style = 0;
    int32 mode = 0;
    String* colourText;
};

class UISchemeElement : public UIKindElement<UISchemeElement, UIElement::kScheme, UIElement> {
public:
    explicit UISchemeElement(const char16* name = nullptr) : UIKindElement(name) {}

    // A new empty entry of that kind (colour, size or font) with the name, appended; null for
    // another kind. The section owns it.
    UIElement* createEntry(int32 kind, const char16* name);
    // The first entry of that kind and exact name, or null.
    UIElement* findEntry(int32 kind, const char16* name) const;
    // Destroys every entry of that kind; answers how many went.
    int32 removeEntries(int32 kind);
};

// "define" (kind 31): "value" in decimal or hexadecimal; absent, empty or unreadable gives 0.
class UIDefineElement : public UIKindElement<UIDefineElement, UIElement::kDefine, UIElement> {
public:
    explicit UIDefineElement(const char16* name = nullptr, int32 value = 0)
        : UIKindElement(name), value(value) {}

    void readAttributes(const UIAttributeList& attributes) override;

    int32 getValue() const { return value; }
    void setValue(int32 newValue) { value = newValue; }

private:
    int32 value = 0;
};
