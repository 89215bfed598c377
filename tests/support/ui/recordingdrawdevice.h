// A draw device that draws nothing and records the text, fills and bitmaps it is asked for, so
// that a test can check where a view puts each character, box and image: every character
// (drawChar, and each character of drawText) with its baseline point and the font colour at the
// time, every filled rectangle with the brush colour, every bitmap copy, and every drawString with
// its box and the font colour, every line, frame and polygon with the pen or brush colour. Its font measures
// every character 7 pixels wide, with ascent 10 and descent 3. Header only; main (test) thread.
#pragma once

#include "sequencer/base/values/upoint.h"
#include "sequencer/ui/graphics/bitmaps/ubitmap.h"
#include "sequencer/ui/graphics/drawing/ubrush.h"
#include "sequencer/ui/graphics/drawing/udrawdevice.h"
#include "sequencer/ui/graphics/drawing/upen.h"
#include "sequencer/ui/graphics/drawing/upolygon.h"
#include "sequencer/ui/graphics/fonts/ufont.h"
#include "sequencer/win/urect.h"

#include <string>
#include <vector>

class RecordingDrawDevice : public UDrawDevice {
public:
    struct Glyph {
        char16 character;
        int32 x;
        int32 y;
        uint32 color;
    };
    struct Fill {
        FRect rect;
        uint32 color;
    };
    // A bitmap copy: which bitmap, from where (bitmap coordinates; drawBitmapAt: the whole
    // bitmap) to where.
    struct BitmapCopy {
        const UBitmap* bitmap;
        FRect source;
        FRect destination;
    };
    static constexpr int32 kCharWidth = 7;

    CmObject* clone() const override { return nullptr; }

    void lineTo(const UPoint&) override {}
    void moveTo(const UPoint&) override {}
    void moveBy(const UPoint&) override {}
    void drawLines(int32* values, int32 count) override {
        for (int32 i = 0; i + 3 < count; i += 4)
            lines.push_back(
                {FRect(values[i], values[i + 1], values[i + 2], values[i + 3]), packed(pen.getColor())});
    }
    void clearRect(const URect&) override {}
    void frameRect(const URect& rect) override { frames.push_back({rect.rect, packed(pen.getColor())}); }
    void fillRect(const URect& rect) override { fills.push_back({rect.rect, packed(brush.getColor())}); }
    void frameRoundRect(const URect&, double) override {}
    void fillRoundRect(const URect&, double) override {}
    void drawRects(URectList&, bool) override {}
    void frameArc(const URect&, float, float) override {}
    void fillArc(const URect&, float, float) override {}
    void framePolygon(const UPolygon& polygon) override {
        polygonFrames.push_back({polygon.getBounds().rect, packed(pen.getColor())});
    }
    void fillPolygon(const UPolygon& polygon) override {
        polygonFills.push_back({polygon.getBounds().rect, packed(brush.getColor())});
    }
    void drawPolyline(const UPolygon&) override {}
    void setStandardPen(int32) override {}
    void setPen(const UPen& value) override { pen = value; }
    const UPen& getPen() const override { return pen; }
    void setStandardBrush(int32) override {}
    void setBrush(const UBrush& value) override { brush = value; }
    const UBrush& getBrush() const override { return brush; }
    void setFont(const UFont& value) override { font = value; }
    const UFont& getFont() const override { return font; }
    void drawText(const char16* text, const UPoint& p) override {
        int32 x = p.x;
        for (const char16* c = text; c && *c; ++c, x += kCharWidth)
            glyphs.push_back({*c, x, p.y, packed(font.getColor())});
    }
    void drawString(const char16* text, const URect& box, int32, int32) override {
        strings.push_back(text ? std::u16string(text) : std::u16string());
        stringBoxes.push_back(box.rect);
        stringColors.push_back(packed(font.getColor()));
    }
    void drawChar(char16 c, const UPoint& p) override {
        glyphs.push_back({c, p.x, p.y, packed(font.getColor())});
    }
    int32 getStringWidth(const char16* text) override {
        int32 n = 0;
        for (const char16* c = text; c && *c; ++c) n++;
        return n * kCharWidth;
    }
    int32 getStringExtent(const char16* text, URect& out) override {
        out = URect(FRect{0, 0, getStringWidth(text), 13});
        return out.rect.getWidth();
    }
    void getFontMetrics(UFontMetrics& out) override {
        out.ascent = 10;
        out.descent = 3;
        out.height = 13;
        out.leading = 0;
    }
    void drawBitmap(UBitmap* bitmap, const URect& source, const URect& destination, int16) override {
        bitmaps.push_back({bitmap, source.rect, destination.rect});
    }
    void drawBitmapAt(UBitmap* bitmap, const UPoint& p, int16) override {
        const int32 w = bitmap ? bitmap->getWidth() : 0;
        const int32 h = bitmap ? bitmap->getHeight() : 0;
        bitmaps.push_back({bitmap, FRect(0, 0, w, h), FRect(p.x, p.y, p.x + w, p.y + h)});
    }
    void drawBitmapAlpha(UBitmap* bitmap, const URect& source, const URect& destination, uint8) override {
        bitmaps.push_back({bitmap, source.rect, destination.rect});
    }
    void setClipRect(const URect& rect) override { clip = rect; }
    void getClipRect(URect& out) const override { out = clip; }

    // The recorded characters as one text, in the order drawn.
    std::u16string drawnText() const {
        std::u16string text;
        for (const Glyph& g : glyphs) text.push_back(g.character);
        return text;
    }
    // The recorded characters sorted left to right, as the eye reads them.
    std::u16string readText() const {
        std::vector<Glyph> sorted(glyphs);
        for (size_t i = 1; i < sorted.size(); i++)
            for (size_t j = i; j > 0 && sorted[j - 1].x > sorted[j].x; j--)
                std::swap(sorted[j - 1], sorted[j]);
        std::u16string text;
        for (const Glyph& g : sorted) text.push_back(g.character);
        return text;
    }

    static uint32 packed(const UColor& color) { return color.getARGB(); }

    std::vector<Glyph> glyphs;
    std::vector<Fill> fills;
    // Lines (drawLines: x1, y1 as left, top and x2, y2 as right, bottom) and frames with the pen
    // colour; polygons by their bounds with the pen (frames) or brush (fills) colour.
    std::vector<Fill> lines;
    std::vector<Fill> frames;
    std::vector<Fill> polygonFrames;
    std::vector<Fill> polygonFills;
    std::vector<BitmapCopy> bitmaps;
    std::vector<std::u16string> strings;
    std::vector<FRect> stringBoxes;
    std::vector<uint32> stringColors;
    UFont font;
    UBrush brush;
    UPen pen;
    URect clip;
};
