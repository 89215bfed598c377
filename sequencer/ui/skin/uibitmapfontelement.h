// `UIBitmapFontElement` ("bitmapfont", kind 17): a font drawn from a bitmap of the skin's
// resources, cut into a grid of character cells. Attributes: "bitmap" (the bitmap resource of
// the glyphs), "chars" (the characters in cell order, or a glyph set name of `UBitmapFont`),
// "charwidth" (the width text below), "columns" (cells per row, default 1), "givenwidth" (every
// character's width, 0: the cell width) and "fallback" (the font for characters the glyphs do
// not hold: "key:value" entries separated by "|", read as the attributes of a "font" element, where
// the first entry of a key counts).
//
// The width text is "auto" (each glyph measured from its ink: the rightmost inked column + 2, a
// cell without ink the cell width - 2) or a list of entries, each ended by "," or ";": a key
// (one character, or "[X-Y]" for the characters from X to Y), then "=" and a number; a number
// with "." up to 1 is a fraction of the cell width, any other one whole pixels. Characters
// between the key and "=" and anything but digits and "." after it are passed over; an entry
// without "=", without a number or without its separator sets nothing. "a=0.5,[0-9]=7;" sets
// "a" to half the cell width and the digits to 7 pixels.
//
// `build` makes the `UBitmapFont` on the first request and keeps it (one reference) with its
// fallback font until the element is destroyed or read again; a missing glyph bitmap leaves the
// element unbuilt.
//
// Owned by their parent element. Main thread.
#pragma once

#include "sequencer/ui/skin/uielement.h"

class FFileSystem;
class UBitmapFont;
class UFont;
class UIAttributeList;

// "bitmapfont" (kind 17).
class UIBitmapFontElement : public UIKindElement<UIBitmapFontElement, UIElement::kBitmapFont, UIElement> {
public:
    UIBitmapFontElement();
    ~UIBitmapFontElement() override;

    void readAttributes(const UIAttributeList& attributes) override;

    const String& getBitmapName() const { return *bitmapName; }
    const String& getChars() const { return *chars; }
    const String& getCharWidths() const { return *charWidths; }
    int16 getColumns() const { return columns; }
    int16 getGivenWidth() const { return givenWidth; }
    const String& getFallback() const { return *fallback; }

    // The built font (borrowed); null until built.
    UBitmapFont* getFont() const { return font; }
    // The font built from "fallback" (borrowed); null until built.
    const UFont* getFallbackFont() const { return fallbackFont; }

    // The font, built on the first call from the glyph bitmap that description names (read
    // through files, the skin's file system) and kept; null without "bitmap" or while that
    // bitmap cannot be had.
    UBitmapFont* build(const UIDescription& description, FFileSystem* files);

    // Applies a width text to font ("auto" measures the glyphs).
    static void applyWidthText(UBitmapFont& font, const char16* text);
    // The fallback font of a "fallback" text into out: the font element its entries describe,
    // else the standard font 0 at size 12.
    static void resolveFallback(const char16* text, UFont& out);

private:
    // Each glyph's width from its rightmost inked column.
    static void measureWidths(UBitmapFont& font);

    String* bitmapName;
    String* chars;
    String* charWidths;
    int16 columns = 1;
    int16 givenWidth = 0;
    String* fallback;
    UBitmapFont* font = nullptr;
    UFont* fallbackFont = nullptr;
};
