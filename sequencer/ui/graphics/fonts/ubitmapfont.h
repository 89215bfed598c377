// `UBitmapFont`: a font whose glyphs are cells of a bitmap. The glyph bitmap is a grid of equal
// cells, `columns` to a row, one glyph per cell in the order of a character list: a glyph set by
// name ("standard": the 95 characters 0x20 to 0x7E; "capitals": "A" to "Z"; "extended": the
// standard ones and 121 more) or any other text taken as the list itself. Characters are looked
// up by their low 8 bits, so a later character of the list takes the slot of an earlier one with
// the same low byte. Each of the 256 slots has an advance width (the given width, else the cell
// width), which the skin's width settings change.
//
// It measures and draws text with the operations the views use for ordinary text. Text holding a
// character above 255 is measured and drawn entirely with the fallback font when one is set;
// otherwise such characters use the glyph of their low 8 bits. Characters without a glyph only
// advance by the display width. Glyphs outside the port's clip are not drawn. Every operation
// asks the text substitution hook for the text first.
//
// A glyph bitmap narrower than its column count has cells of width 0: the font then measures 0
// and draws nothing. A column count below 1 is taken as 1, and only the first 32767 characters of
// a list get cells.
//
// `createBitmapFont` makes one from the skin's values. Reference counted; the font keeps a
// reference on its glyph bitmap and owns its fallback font. Main thread.
#pragma once

#include "sequencer/base/objects/fobject.h"

class String;
class UBitmap;
class UDrawDevice;
class UFont;
class UPoint;
class URect;

class UBitmapFont : public CmObject {
public:
    CMOBJECT_CLASS(UBitmapFont, CmObject)

    static constexpr int32 kSlots = 256;
    // The largest number of cells a character list can index.
    static constexpr int32 kMaxCells = 32767;
    // The flag of the text operations that lays text out in several lines.
    static constexpr int32 kMultiLine = 0x40;

    // No glyph bitmap: every size 0; measures 0 and draws nothing.
    UBitmapFont();
    // glyphs may be null (as the default font); characters: a glyph set name or the list itself
    // (null: empty). A givenWidth above 0 is every character's advance, else the cell width.
    UBitmapFont(UBitmap* glyphs, const char16* characters, int32 columns, int32 givenWidth);
    // Same sizes, glyph bitmap (another reference), tables and transparency state; a copy of
    // the fallback font.
    UBitmapFont(const UBitmapFont& other);
    UBitmapFont& operator=(const UBitmapFont&) = delete;
    ~UBitmapFont() override;

    CmObject* clone() const override { return new UBitmapFont(*this); }

    // Width in pixels of one line of text.
    virtual int32 getStringWidth(const char16* text);
    // The display height; with kMultiLine the height of the text laid out at that width.
    virtual int32 getTextHeight(const char16* text, int32 width, int32 flags);
    // Sets rect's right and bottom from the text's extent (with kMultiLine only the bottom, for
    // the text laid out in rect's width).
    virtual void measureText(const char16* text, URect& rect, int32 flags);
    // Sets rect's right and bottom from the text broken only at its own line breaks.
    virtual void measureLines(const char16* text, URect& rect, int32 flags);
    // Draws the text aligned in rect: low four bits 1 left (margin inside), 2 right (margin
    // inside), else centred; bits 4 to 7 0x10 top, 0x20 bottom, else centred; kMultiLine lays
    // it out in lines. mode: the bitmap draw mode of the glyphs.
    virtual void drawText(const char16* text, UDrawDevice* port, const URect& rect, int32 flags, int32 margin,
                          int16 mode);
    // Draws one line with its top left corner at position.
    virtual void drawString(const char16* text, UDrawDevice* port, const UPoint& position, int16 mode);

protected:
    virtual void drawGlyphsAligned(const char16* text, UDrawDevice* port, const URect& rect, int32 flags,
                                   int32 margin, int16 mode);
    virtual void drawGlyphsAt(const char16* text, UDrawDevice* port, const UPoint& position, int16 mode);
    // The fallback font is set on the port; with kMultiLine the lines draw left and top aligned.
    virtual void drawFallbackAligned(const char16* text, UDrawDevice* port, const URect& rect, int32 flags,
                                     int32 margin);
    // position is the start of the baseline, as for the port's drawText.
    virtual void drawFallbackAt(const char16* text, UDrawDevice* port, const UPoint& position);

public:
    // One advance width; negative widths are taken as 0.
    void setCharWidth(char16 c, int16 pixels);
    // Advance := truncate(cell width x fraction), within 0 to 32767 (not a number gives 0).
    void setCharWidthFraction(char16 c, float fraction);
    // The character codes 1 to 255, ascending, that have a glyph (0 would end the text).
    void getGlyphCharacters(String& out) const;
    // Replaces the fallback font with a copy of font (null: none).
    void setFallbackFont(const UFont* font);
    // True when the glyph bitmap has a pixel whose alpha is not 255; scanned once.
    bool hasTransparency();

    int32 getCellWidth() const { return cellWidth; }
    int32 getCellHeight() const { return cellHeight; }
    int32 getDisplayWidth() const { return displayWidth; }
    int32 getDisplayHeight() const { return displayHeight; }
    int16 getColumns() const { return columns; }
    // The cell of a character's low 8 bits, -1 without glyph.
    int16 getGlyphIndex(char16 c) const { return glyphIndex[c & 0xFF]; }
    int16 getAdvanceWidth(char16 c) const { return advanceWidth[c & 0xFF]; }
    // The glyph's part of the glyph bitmap; false without glyph.
    bool getGlyphRect(char16 c, URect& out) const;
    // Borrowed; null without one.
    UBitmap* getGlyphBitmap() const { return glyphBitmap; }
    const UFont* getFallbackFont() const { return fallbackFont; }
    // 0 not yet known, 1 transparent pixels, 2 none.
    int32 getTransparencyState() const { return transparency; }

private:
    // True when the fallback font measures and draws text.
    bool usesFallback(const char16* text) const;
    // The glyph width of text without substitution or fallback.
    int32 measureGlyphs(const char16* text) const;
    friend class BitmapFontLayout;

    int32 cellWidth = 0;
    int32 cellHeight = 0;
    int32 displayWidth = 0;
    int32 displayHeight = 0;
    UBitmap* glyphBitmap = nullptr;
    int16 columns = 1;
    int16 glyphIndex[kSlots];
    int16 advanceWidth[kSlots];
    UFont* fallbackFont = nullptr;
    int32 transparency = 0;
};

// A new font (one reference) over glyphs with a glyph set name or character list (names compare
// case-sensitively), or null without a glyph bitmap. columns below 1 is taken as 1.
UBitmapFont* createBitmapFont(UBitmap* glyphs, const char16* characters, uint16 columns, int32 givenWidth);
