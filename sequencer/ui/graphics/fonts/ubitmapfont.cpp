/*
 * Draws and measures text with glyphs cut from a bitmap that is divided into equal cells. The
 * constructor maps the low byte of each character to a cell and gives it an advance; measuring
 * sums these advances and drawing copies the cells, both scaled by displayWidth / cellWidth.
 * Public text calls first pass the text through the substitution hook, where the result depends on
 * it, and then choose between the glyphs and the fallback font. Multi-line text goes through a
 * text block, which calls back into the glyph methods for its lines.
 */
#include "sequencer/ui/graphics/fonts/ubitmapfont.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/strings/fstring.h"
#include "sequencer/base/values/upoint.h"
#include "sequencer/ui/controls/displays/utextblock.h"
#include "sequencer/ui/doctool/textsubstitutionhook.h"
#include "sequencer/ui/graphics/bitmaps/ubitmap.h"
#include "sequencer/ui/graphics/bitmaps/ubitmapaccessor.h"
#include "sequencer/ui/graphics/drawing/udrawdevice.h"
#include "sequencer/ui/graphics/fonts/ufont.h"
#include "sequencer/win/urect.h"

#include <algorithm>
#include <cmath>
#include <string>

CMOBJECT_REGISTER(UBitmapFont, CmObject, 0)

namespace {

// The cells of "extended" after the 95 standard characters. The list repeats characters and
// holds "?" in several cells; a later cell of a low byte wins.
constexpr char16 kExtendedTail[] = {
    0x00C4, 0x00C5, 0x00C7, 0x00C9, 0x00D1, 0x00D6, 0x00DC, 0x00E1, 0x00E0, 0x00E2, 0x00E4, 0x00E3, 0x00E5,
    0x00E7, 0x00E9, 0x00E8, 0x00EA, 0x00EB, 0x00ED, 0x00EC, 0x00EE, 0x00EF, 0x00F1, 0x00F3, 0x00F2, 0x00F4,
    0x00F6, 0x00F5, 0x00FA, 0x00F9, 0x00FB, 0x00FC, 0x003F, 0x00B0, 0x00A2, 0x00A3, 0x00A7, 0x00A5, 0x00B6,
    0x00DF, 0x00AE, 0x00A9, 0x2122, 0x00B4, 0x00A8, 0x2013, 0x00C6, 0x00D8, 0x00B0, 0x00B1, 0x003F, 0x003F,
    0x00A5, 0x00B5, 0x00B6, 0x00B7, 0x00B8, 0x003F, 0x00BA, 0x00AA, 0x00BA, 0x003F, 0x00E6, 0x00F8, 0x00BF,
    0x00A1, 0x00AC, 0x00C3, 0x00C4, 0x00C5, 0x00C6, 0x00AB, 0x00BB, 0x00C9, 0x00C0, 0x00C3, 0x00D5, 0x00CE,
    0x002D, 0x00CF, 0x002D, 0x0022, 0x0027, 0x00F7, 0x003F, 0x00FF, 0x00D9, 0x00DA, 0x00A4, 0x003F, 0x003F,
    0x003F, 0x003F, 0x003F, 0x00B7, 0x00E2, 0x00E3, 0x00E4, 0x00C2, 0x00CA, 0x00C1, 0x00CB, 0x00C8, 0x00CD,
    0x00CE, 0x00CB, 0x00CC, 0x00D3, 0x00D4, 0x003F, 0x00D2, 0x00DA, 0x00DB, 0x00D9, 0x00F5, 0x00F6, 0x00F7,
    0x00AF, 0x00F9, 0x00FA, 0x00FB};
// With the 95 standard characters this makes 216 cells. A cell's place in the list is its place in
// the bitmap, so an entry added or dropped would shift every later glyph.
static_assert(sizeof(kExtendedTail) / sizeof(kExtendedTail[0]) == 121);

bool equalTexts(const char16* a, const char16* b) {
    return std::u16string_view(a) == std::u16string_view(b);
}

// The cells in order for a glyph set name or a list.
std::u16string glyphList(const char16* characters) {
    // Null gives no cells at all. Text that is none of the three set names is itself the list, its
    // first character being cell 0.
    if (!characters) return {};
    std::u16string standard;
    for (char16 c = 0x20; c <= 0x7E; c++) standard.push_back(c);
    if (equalTexts(characters, u"standard")) return standard;
    if (equalTexts(characters, u"capitals")) return u"ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    if (equalTexts(characters, u"extended")) return standard.append(kExtendedTail, std::size(kExtendedTail));
    return characters;
}

// Keeps advances in 0..32767: -5 becomes 0 and 40000 becomes 32767. drawGlyphsAt() relies on them
// not being negative when it stops at the clip's right edge.
int16 toAdvance(int64 pixels) {
    return static_cast<int16>(std::clamp<int64>(pixels, 0, INT16_MAX));
}

// The text the substitution hook hands back for text, or text itself.
const char16* substitute(const char16* text, UDrawDevice* device, const URect& box, int32 flags) {
    // Measuring passes a null device and drawing passes its port. Callers must go on with the
    // returned text, as its length and characters may differ.
    TextSubstitutionHook* hook = TextSubstitutionHook::get();
    if (!hook || !text) return text;
    return hook->replaceText(device, text, box, flags);
}

// Glyph slots are chosen by the low byte alone, so a character above 0xFF cannot have a slot of
// its own.
bool hasWideCharacter(const char16* text) {
    for (const char16* p = text; *p; p++)
        if (*p > 0xFF) return true;
    return false;
}

} // namespace

// Lays text out with the glyph widths, one glyph height a line, and draws each line with the
// glyphs. The text was substituted already: it is set after the block is made, past the hook.
class BitmapFontLayout : public UTextBlock {
public:
    BitmapFontLayout(UBitmapFont& owner, const char16* text, const FRect& rect, int16 drawMode)
        : UTextBlock(nullptr, rect, nullptr), bitmapFont(owner), mode(drawMode) {
        setLineHeight(bitmapFont.displayHeight);
        setText(text);
    }

    // Lines are measured with measureGlyphs() and not getStringWidth(), which would run the
    // substitution hook again on text already substituted.
    int32 getTextWidth(const char16* line) override { return bitmapFont.measureGlyphs(line); }

protected:
    void drawLine(UDrawDevice& port, const char16* line, const FRect& box, int32 alignment) override {
        bitmapFont.drawGlyphsAligned(line, &port, URect(box), alignment, 0, mode);
    }

private:
    // Borrowed: the font must outlive the layout.
    UBitmapFont& bitmapFont;
    int16 mode;
};

namespace {

// The layout text is measured or drawn with: the fallback font's when it takes the text.
struct LayoutChoice {
    // Pass fallback as true only if usesFallback() said so, since the fallback font is then handed
    // to the block. The layout is owned here and deleted with this object, which is why copying is
    // ruled out.
    LayoutChoice(UBitmapFont& font, bool fallback, const char16* text, const FRect& rect, int16 mode) {
        if (fallback) {
            layout = new UTextBlock(nullptr, rect, font.getFallbackFont());
            layout->setText(text);
        } else
            layout = new BitmapFontLayout(font, text, rect, mode);
    }
    ~LayoutChoice() { delete layout; }
    LayoutChoice(const LayoutChoice&) = delete;
    LayoutChoice& operator=(const LayoutChoice&) = delete;

    // The widest line's width (the block answers one more).
    int32 widestLine() { return std::max(0, layout->getWidestLine() - 1); }

    UTextBlock* layout;
};

} // namespace

// Without a bitmap or characters the cell size is 0 and every slot is empty, so the font measures
// 0 and draws no glyphs.
UBitmapFont::UBitmapFont() : UBitmapFont(nullptr, nullptr, 1, 0) {}

// Holding the columns to at least 1 keeps the divisions here and in getGlyphRect() valid. The font
// takes its own reference to the bitmap.
UBitmapFont::UBitmapFont(UBitmap* glyphs, const char16* characters, int32 columnCount, int32 givenWidth)
    : glyphBitmap(glyphs), columns(static_cast<int16>(std::clamp<int32>(columnCount, 1, INT16_MAX))) {
    if (glyphBitmap) glyphBitmap->addRef();
    std::u16string list = glyphList(characters);
    // Cut before the rows are counted, so the cell height follows from the cells really kept.
    if (list.size() > size_t(kMaxCells)) list.resize(size_t(kMaxCells));
    std::fill(std::begin(glyphIndex), std::end(glyphIndex), int16(-1));
    // Characters with the same low byte share a slot and the last one wins. In an uncut "extended"
    // list, slot 0x22 starts at cell 2, moves to 137 for 0x2122 and ends at 176 for the second
    // 0x0022.
    for (size_t i = 0; i < list.size(); i++) glyphIndex[list[i] & 0xFF] = static_cast<int16>(i);
    const int32 count = static_cast<int32>(list.size());
    // Rounds up so that a part-filled last row counts: 95 characters in 16 columns need (95 + 15)
    // / 16 = 6 rows. A 160 x 96 bitmap then has cells of 10 x 16.
    const int32 rows = (count + columns - 1) / columns;
    const int32 width = glyphBitmap ? glyphBitmap->getWidth() : 0;
    const int32 height = glyphBitmap ? glyphBitmap->getHeight() : 0;
    cellWidth = std::max(0, width / columns);
    cellHeight = rows > 0 ? std::max(0, height / rows) : 0;
    std::fill(std::begin(advanceWidth), std::end(advanceWidth),
              toAdvance(givenWidth > 0 ? givenWidth : cellWidth));
    // Display size starts equal to cell size, so glyphs are drawn unscaled until it is changed.
    displayWidth = cellWidth;
    displayHeight = cellHeight;
}

// The copy shares the glyph bitmap under a reference of its own but gets a separate fallback font,
// so each font can release both in its destructor.
UBitmapFont::UBitmapFont(const UBitmapFont& other)
    : CmObject(other), cellWidth(other.cellWidth), cellHeight(other.cellHeight),
      displayWidth(other.displayWidth), displayHeight(other.displayHeight), glyphBitmap(other.glyphBitmap),
      columns(other.columns), fallbackFont(other.fallbackFont ? new UFont(*other.fallbackFont) : nullptr),
      transparency(other.transparency) {
    if (glyphBitmap) glyphBitmap->addRef();
    std::copy(std::begin(other.glyphIndex), std::end(other.glyphIndex), glyphIndex);
    std::copy(std::begin(other.advanceWidth), std::end(other.advanceWidth), advanceWidth);
}

UBitmapFont::~UBitmapFont() {
    if (fallbackFont) fallbackFont->release();
    if (glyphBitmap) glyphBitmap->release();
}

// One wide character sends the whole text to the fallback font. Without such a font it takes the
// slot of its low byte: 0x0141 is drawn as 0x41, "A".
bool UBitmapFont::usesFallback(const char16* text) const {
    return fallbackFont && text && hasWideCharacter(text);
}

int32 UBitmapFont::measureGlyphs(const char16* text) const {
    if (!text || cellWidth <= 0) return 0;
    int64 sum = 0;
    for (const char16* p = text; *p; p++) sum += advanceWidth[*p & 0xFF];
    // Scaled once, after summing, while drawGlyphsAt() scales and truncates glyph by glyph. Three
    // advances of 5 in a cell 10 wide shown at 15 measure 45 * 15 / 10 / 2 = 22 or so by the sum
    // 15 * 15 / 10, but are drawn 3 * 7 = 21 wide.
    return static_cast<int32>(std::min<int64>(sum * displayWidth / cellWidth, INT32_MAX));
}

int32 UBitmapFont::getStringWidth(const char16* text) {
    text = substitute(text, nullptr, URect(), 0);
    if (!text) return 0;
    if (usesFallback(text)) return fallbackFont->getStringWidth(text);
    return measureGlyphs(text);
}

int32 UBitmapFont::getTextHeight(const char16* text, int32 width, int32 flags) {
    // A single line has the display height whatever the text, so the hook is not asked.
    if (!(flags & kMultiLine)) return displayHeight;
    text = substitute(text, nullptr, URect(FRect(0, 0, width, 0)), flags);
    LayoutChoice choice(*this, usesFallback(text), text, FRect(0, 0, width, 0), 0);
    return choice.layout->getHeight();
}

// Left and top stay. Multi-line text keeps the given width and sets only the bottom; a single line
// sets right and bottom. Sums are made in 64 bits and held at INT32_MAX.
void UBitmapFont::measureText(const char16* text, URect& rect, int32 flags) {
    text = substitute(text, nullptr, rect, flags);
    FRect& r = rect.rect;
    if (flags & kMultiLine) {
        LayoutChoice choice(*this, usesFallback(text), text, r, 0);
        r.bottom = static_cast<int32>(std::min<int64>(int64(r.top) + choice.layout->getHeight(), INT32_MAX));
        return;
    }
    const int32 width = usesFallback(text) ? fallbackFont->getStringWidth(text) : measureGlyphs(text);
    r.right = static_cast<int32>(std::min<int64>(int64(r.left) + width, INT32_MAX));
    r.bottom = static_cast<int32>(std::min<int64>(int64(r.top) + displayHeight, INT32_MAX));
}

void UBitmapFont::measureLines(const char16* text, URect& rect, int32 flags) {
    text = substitute(text, nullptr, rect, flags);
    FRect& r = rect.rect;
    // The right edge is pushed out to INT32_MAX so that the rectangle's own width does not limit
    // the lines; the widest one then sets the right edge.
    LayoutChoice choice(*this, usesFallback(text), text, FRect(r.left, r.top, INT32_MAX, r.bottom), 0);
    r.right = static_cast<int32>(std::min<int64>(int64(r.left) + choice.widestLine(), INT32_MAX));
    r.bottom = static_cast<int32>(std::min<int64>(int64(r.top) + choice.layout->getHeight(), INT32_MAX));
}

void UBitmapFont::drawText(const char16* text, UDrawDevice* port, const URect& rect, int32 flags,
                           int32 margin, int16 mode) {
    if (!port) return;
    // Substitution comes before the fallback test, because the new text may hold wide characters
    // the old one did not.
    text = substitute(text, port, rect, flags);
    if (!text) return;
    if (usesFallback(text))
        drawFallbackAligned(text, port, rect, flags, margin);
    else
        drawGlyphsAligned(text, port, rect, flags, margin, mode);
}

void UBitmapFont::drawString(const char16* text, UDrawDevice* port, const UPoint& position, int16 mode) {
    if (!port) return;
    // There is no rectangle here, so the hook gets a box of one pixel at the position.
    text = substitute(text, port, URect(FRect(position.x, position.y, position.x + 1, position.y + 1)), 0);
    if (!text) return;
    if (usesFallback(text))
        drawFallbackAt(text, port, position);
    else
        drawGlyphsAt(text, port, position, mode);
}

// Takes text already substituted. BitmapFontLayout::drawLine() comes back here for single lines,
// so kMultiLine must not be in the alignment it passes, or each line would start another layout.
void UBitmapFont::drawGlyphsAligned(const char16* text, UDrawDevice* port, const URect& rect, int32 flags,
                                    int32 margin, int16 mode) {
    const FRect& r = rect.rect;
    if (flags & kMultiLine) {
        BitmapFontLayout layout(*this, text, r, mode);
        // kMultiLine is the font's own bit, no drawing flag: without a vertical bit the block
        // stays centred.
        layout.draw(*port, flags & 0xFFFF & ~kMultiLine);
        return;
    }
    const int64 width = measureGlyphs(text);
    int64 x;
    // The low four bits choose left (1), right (2) or else centred, and the margin counts only for
    // left and right. Centring a width of 40 between 10 and 110 gives (110 - 40 - 10) / 2 + 10 =
    // 40.
    switch (flags & 0xF) {
    case 1:
        x = int64(r.left) + margin;
        break;
    case 2:
        x = int64(r.right) - width - margin;
        break;
    default:
        x = (int64(r.right) - width - r.left) / 2 + r.left;
        break;
    }
    int64 y;
    // The next four bits choose top (0x10), bottom (0x20) or else the middle.
    switch (flags & 0xF0) {
    case 0x10:
        y = r.top;
        break;
    case 0x20:
        y = int64(r.bottom) - displayHeight;
        break;
    default:
        y = (int64(r.bottom) - r.top - displayHeight) / 2 + r.top;
        break;
    }
    // The sums above are 64-bit; a position that does not fit UPoint draws nothing.
    if (x < INT32_MIN || x > INT32_MAX || y < INT32_MIN || y > INT32_MAX) return;
    drawGlyphsAt(text, port, UPoint(int32(x), int32(y)), mode);
}

void UBitmapFont::drawGlyphsAt(const char16* text, UDrawDevice* port, const UPoint& position, int16 mode) {
    if (!text || !glyphBitmap || cellWidth <= 0) return;
    URect clip;
    port->getClipRect(clip);
    const int64 top = position.y;
    const int64 bottom = top + displayHeight;
    if (bottom > INT32_MAX) return;
    int64 x = position.x;
    for (const char16* p = text; *p; p++) {
        // Advances never go back, so nothing further right can meet the clip.
        if (x > clip.rect.right) break;
        URect source;
        // A character without a cell leaves a gap of one full display width.
        if (!getGlyphRect(*p, source)) {
            x += displayWidth;
            continue;
        }
        const int64 w = int64(advanceWidth[*p & 0xFF]) * displayWidth / cellWidth;
        // Checked before the casts below, so the destination's right edge always fits 32 bits.
        if (x + w > INT32_MAX) break;
        const FRect destination(int32(x), int32(top), int32(x + w), int32(bottom));
        // Glyphs left of the clip are not drawn, but x still moves on so that later ones land in
        // the right place.
        if (destination.intersects(clip.rect))
            port->drawBitmap(glyphBitmap, source, URect(destination), mode);
        x += w;
    }
}

void UBitmapFont::drawFallbackAligned(const char16* text, UDrawDevice* port, const URect& rect, int32 flags,
                                      int32 margin) {
    // The port's font is changed and not put back here.
    port->setFont(*fallbackFont);
    if (flags & kMultiLine) {
        UTextBlock layout(nullptr, rect.rect, fallbackFont);
        layout.setText(text);
        layout.draw(*port, UTextBlock::kLeft | UTextBlock::kTop);
        return;
    }
    port->drawString(text, rect, flags, margin);
}

void UBitmapFont::drawFallbackAt(const char16* text, UDrawDevice* port, const UPoint& position) {
    port->setFont(*fallbackFont);
    port->drawText(text, position);
}

// Sets the width for every character with this low byte, in cell pixels; scaling to the display
// size happens when measuring and drawing.
void UBitmapFont::setCharWidth(char16 c, int16 pixels) {
    advanceWidth[c & 0xFF] = toAdvance(pixels);
}

void UBitmapFont::setCharWidthFraction(char16 c, float fraction) {
    // Single precision, as the fraction is given: 0.7 of a 10 pixel cell is 7 pixels, where the
    // double product of 0.7f lies just below 7.
    const float pixels = std::trunc(float(cellWidth) * fraction);
    // NaN fails both comparisons and gives 0.
    advanceWidth[c & 0xFF] = pixels >= 0 ? (pixels < INT16_MAX ? int16(pixels) : int16(INT16_MAX)) : int16(0);
}

void UBitmapFont::getGlyphCharacters(String& out) const {
    std::u16string codes;
    // Starts at 1 because a 0 would end the string. The result holds low bytes in ascending order,
    // not the original list: a cell given for 0x2122 shows up as 0x22.
    for (int32 code = 1; code < kSlots; code++)
        if (glyphIndex[code] >= 0) codes.push_back(char16(code));
    out = String(codes.c_str());
}

void UBitmapFont::setFallbackFont(const UFont* font) {
    // Copied before the old font is released, so passing the current fallback font itself works.
    UFont* copy = font ? new UFont(*font) : nullptr;
    if (fallbackFont) fallbackFont->release();
    fallbackFont = copy;
}

// The answer is worked out once and kept: 0 is not yet known, 1 has transparency, 2 is opaque.
// Later changes to the bitmap's pixels are not noticed. Without a bitmap it stays 0 and the answer
// is false.
bool UBitmapFont::hasTransparency() {
    if (transparency == 0 && glyphBitmap) {
        transparency = 2;
        UBitmapAccessor pixels(glyphBitmap->getNativeBitmap(), UBitmapAccessor::kReadPremultiplied);
        const uint8 alpha = pixels.getChannel(UBitmapAccessor::kAlpha);
        for (uint8* p = pixels.getData(); p; p = pixels.next()) {
            if (p[alpha] != 255) {
                transparency = 1;
                break;
            }
        }
    }
    return transparency == 1;
}

// Cells run left to right, then down: index 35 with 16 columns and cells of 10 x 16 is column 3,
// row 2, so left is 30 and top 32. The width is the slot's advance, not the cell's. On false, out
// is untouched.
bool UBitmapFont::getGlyphRect(char16 c, URect& out) const {
    const int32 slot = c & 0xFF;
    const int32 index = glyphIndex[slot];
    if (index < 0) return false;
    const int32 left = (index % columns) * cellWidth;
    const int32 top = (index / columns) * cellHeight;
    out.rect = FRect(left, top, left + advanceWidth[slot], top + cellHeight);
    return true;
}

// Unlike the constructor, this refuses a missing bitmap. The new font adds its own reference to
// glyphs, so the caller keeps the one it has.
UBitmapFont* createBitmapFont(UBitmap* glyphs, const char16* characters, uint16 columns, int32 givenWidth) {
    if (!glyphs) return nullptr;
    return new UBitmapFont(glyphs, characters, columns < 1 ? 1 : columns, givenWidth);
}
