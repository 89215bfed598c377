// `TextLayout`: lays a text out in lines that fit a rectangle's width and draws them. Lines end
// at the text's own line breaks ("\r\n", "\n" or "\r") and, where a line would grow wider than
// the rectangle, between words; a single word wider than the rectangle keeps a line of its own
// and is never cut. The spaces at a break between words belong to neither line. Each tab is laid
// out as `kTabText`. An empty text has no lines; an empty paragraph is an empty line.
//
// Measuring a line, the line height and drawing a line are virtual, so a font other than a
// `UFont` (the bitmap font) lays its text out the same way. With a `UFont` the lines measure with
// it, the line height is its metrics' height and each line draws through the port's drawString
// with that font. The layout is made on the first question, once.
//
// Made on the stack around one measuring or drawing; the font is borrowed. Main thread.
#pragma once

#include "sequencer/base/values/frect.h"

#include <string>
#include <vector>

class UDrawDevice;
class UFont;

class TextLayout {
public:
    // Alignment bits of draw: 0x01 left, else 0x02 right, else centred; 0x10 top, else 0x20
    // bottom, else centred. kMultiLine is the flag that asks for a layout.
    enum Flags : int32 { kLeft = 0x1, kRight = 0x2, kTop = 0x10, kBottom = 0x20, kMultiLine = 0x40 };
    // What stands in a line for each tab of the text: five spaces.
    static constexpr const char16* kTabText = u"     ";

    // text may be null (no lines), font null (lines measure 0 and have height 0).
    TextLayout(const char16* text, const FRect& rect, const UFont* font);
    virtual ~TextLayout();
    TextLayout(const TextLayout&) = delete;
    TextLayout& operator=(const TextLayout&) = delete;

    int32 countLines();
    int32 getLineHeight();
    // Width of the widest line.
    int32 getWidestLine();
    // Lines times line height.
    int32 getHeight();
    // The index-th line, null outside the list.
    const char16* getLine(int32 index);

    // Draws the lines one below the other in rectangles of the layout's width and one line's
    // height: the block placed vertically and each line horizontally by the alignment bits.
    // The text substitution hook is taken away while the lines draw (the text was substituted
    // before it was laid out) and put back afterwards.
    void draw(UDrawDevice& port, int32 flags);

protected:
    virtual int32 measureLine(const char16* text);
    virtual int32 getFontLineHeight();
    // box: the line's rectangle; flags: the caller's horizontal bits with top alignment.
    virtual void drawLine(UDrawDevice& port, const char16* text, const FRect& box, int32 flags);

    const UFont* font;

private:
    void layout();
    // Breaks one paragraph (no line breaks in it) into lines.
    void breakParagraph(const std::u16string& paragraph);

    std::u16string text;
    FRect rect;
    bool laidOut = false;
    int32 lineHeight = 0;
    int32 widest = 0;
    std::vector<std::u16string> lines;
};
