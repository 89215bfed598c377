#include "sequencer/ui/skin/uibitmapfontelement.h"

#include "sequencer/base/strings/fstring.h"
#include "sequencer/base/values/upoint.h"
#include "sequencer/ui/graphics/bitmaps/ubitmap.h"
#include "sequencer/ui/graphics/bitmaps/ubitmapaccessor.h"
#include "sequencer/ui/graphics/drawing/uoffscreen.h"
#include "sequencer/ui/graphics/fonts/ubitmapfont.h"
#include "sequencer/ui/graphics/fonts/ufont.h"
#include "sequencer/ui/skin/uiattributelist.h"
#include "sequencer/ui/skin/uibitmapelement.h"
#include "sequencer/ui/skin/uidescription.h"
#include "sequencer/ui/skin/uischemeelement.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

bool endsWidthEntry(char16 c) {
    return c == u',' || c == u';';
}

// Sets one character's width from an entry's collected number: a fraction of the cell when it
// holds "." and is at most 1, else whole pixels. False when the text is no number.
bool setEntryWidth(UBitmapFont& font, char16 c, const std::string& number) {
    if (number.empty()) return false;
    char* end = nullptr;
    const double value = std::strtod(number.c_str(), &end);
    if (end == number.c_str()) return false;
    if (number.find('.') != std::string::npos && value <= 1.0) {
        font.setCharWidthFraction(c, float(value));
        return true;
    }
    // Whole pixels, within what an advance holds.
    const double pixels = std::trunc(value);
    font.setCharWidth(c, pixels >= INT16_MAX ? int16(INT16_MAX) : int16(pixels));
    return true;
}

// The rightmost column of bitmap in which any byte of any pixel is not 0; -1 for none.
int32 rightmostInkColumn(UBitmap& bitmap) {
    UBitmapAccessor pixels(bitmap.getNativeBitmap(), UBitmapAccessor::kReadPremultiplied);
    int32 rightmost = -1;
    for (uint8* p = pixels.getData(); p; p = pixels.next())
        if ((p[0] | p[1] | p[2] | p[3]) != 0 && int32(pixels.getX()) > rightmost)
            rightmost = int32(pixels.getX());
    return rightmost;
}

} // namespace

UIBitmapFontElement::UIBitmapFontElement()
    : bitmapName(new String), chars(new String), charWidths(new String), fallback(new String) {}

UIBitmapFontElement::~UIBitmapFontElement() {
    if (font) font->release();
    if (fallbackFont) fallbackFont->release();
    delete fallback;
    delete charWidths;
    delete chars;
    delete bitmapName;
}

void UIBitmapFontElement::readAttributes(const UIAttributeList& attributes) {
    // A re-read font is built again from the new attributes on its next request.
    if (font) font->release();
    font = nullptr;
    if (fallbackFont) fallbackFont->release();
    fallbackFont = nullptr;
    UIElement::readAttributes(attributes);
    const auto text = [&attributes](const char8* name) {
        const char8* value = attributes.getValue(name);
        return value ? value : "";
    };
    *bitmapName = text("bitmap");
    *chars = text("chars");
    *charWidths = text("charwidth");
    columns = int16(attributes.getInt("columns", 1));
    givenWidth = int16(attributes.getInt("givenwidth", 0));
    *fallback = text("fallback");
}

UBitmapFont* UIBitmapFontElement::build(const UIDescription& description, FFileSystem* files) {
    if (font) return font;
    if (bitmapName->isEmpty()) return nullptr;
    UIBitmapElement* glyphElement = description.findBitmapElement(String(*bitmapName).text8());
    UBitmap* glyphs = glyphElement ? glyphElement->build(description, files, 0) : nullptr;
    if (!glyphs) return nullptr;
    font = createBitmapFont(glyphs, String(*chars).text16(), uint16(columns < 1 ? 1 : columns), givenWidth);
    if (!font) return nullptr;
    if (!charWidths->isEmpty()) applyWidthText(*font, String(*charWidths).text16());
    auto* made = new UFont;
    resolveFallback(String(*fallback).text16(), *made);
    if (fallbackFont) fallbackFont->release();
    fallbackFont = made;
    font->setFallbackFont(fallbackFont);
    return font;
}

void UIBitmapFontElement::applyWidthText(UBitmapFont& target, const char16* text) {
    if (!text || !*text) return;
    if (String(text) == u"auto") {
        measureWidths(target);
        return;
    }
    const size_t length = std::char_traits<char16>::length(text);
    size_t at = 0;
    while (at < length) {
        // The key: one character, or "[X-Y]" for the characters from X to Y.
        char16 first = text[at];
        int32 count = 1;
        if (first == u'[' && at + 4 < length && text[at + 2] == u'-' && text[at + 4] == u']') {
            first = text[at + 1];
            count = int32(text[at + 3] & 0xFF) - int32(first & 0xFF) + 1;
            at += 5;
        } else {
            at += 1;
        }
        // What stands between the key and "=" is passed over; an entry without "=" ends at its
        // separator and sets nothing.
        while (at < length && text[at] != u'=' && !endsWidthEntry(text[at])) at++;
        if (at >= length) return;
        if (endsWidthEntry(text[at])) {
            at++;
            continue;
        }
        std::string number;
        for (at++; at < length && !endsWidthEntry(text[at]); at++)
            if ((text[at] >= u'0' && text[at] <= u'9') || text[at] == u'.') number.push_back(char(text[at]));
        // The last entry counts only when its separator ends it.
        if (at >= length) return;
        at++;
        for (int32 i = 0; i < count; i++)
            if (!setEntryWidth(target, char16(first + i), number)) break;
    }
}

void UIBitmapFontElement::measureWidths(UBitmapFont& target) {
    const int32 cellWidth = target.getCellWidth();
    const int32 cellHeight = target.getCellHeight();
    if (cellWidth <= 0 || cellHeight <= 0) return;
    String characters;
    target.getGlyphCharacters(characters);
    for (int32 i = 0; i < characters.length(); i++) {
        const char16 alone[2] = {characters.getChar16(uint32(i)), 0};
        auto* cell = new UBitmap(UPoint(cellWidth, cellHeight), 0);
        {
            UOffscreen port(cell, nullptr);
            target.drawString(alone, &port, UPoint(0, 0), 0);
        }
        const int32 rightmost = rightmostInkColumn(*cell);
        cell->release();
        if (rightmost < 0)
            target.setCharWidth(alone[0], int16(cellWidth - 2));
        else if (rightmost + 2 < cellWidth)
            target.setCharWidth(alone[0], int16(rightmost + 2));
    }
}

void UIBitmapFontElement::resolveFallback(const char16* text, UFont& out) {
    // The entries "key:value" become the attributes of a font element of the defaults, in order.
    UIAttributeList attributes;
    const String whole(text ? text : u"");
    for (int32 start = 0; start <= whole.length();) {
        int32 end = whole.findNext(start, u'|');
        if (end < 0) end = whole.length();
        String entry;
        whole.extract(entry, uint32(start), end - start);
        entry.trim();
        const int32 colon = entry.findNext(0, u':');
        if (colon >= 1) {
            String key;
            String value;
            entry.extract(key, 0, colon);
            entry.extract(value, uint32(colon + 1), entry.length() - colon - 1);
            // As in a tag, the first attribute of a name counts.
            if (!attributes.getValue(key.text8())) attributes.setValue(key.text8(), value.text8());
        }
        start = end + 1;
    }
    UIFontElement element;
    element.readAttributes(attributes);
    UFont resolved;
    if (element.resolveFont(resolved))
        out = resolved;
    else
        out = UFont(0, 12, 0, 0, 1.0f);
}
