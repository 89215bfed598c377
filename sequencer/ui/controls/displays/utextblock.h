// `UTextBlock`: breaks a text into the lines that fit a box's width in a font, keeps them,
// measures them and draws them into a draw device.
//
// Breaking: a line may end at a space, a tab, a line end or the end of the text, and in a
// Japanese, Chinese or Korean user interface after any character. A line grows while it stays
// narrower than the box; the word that makes it as wide as the box or wider starts the next
// line, and a single word wider than the box keeps a line of its own (never cut). The spaces at
// such a break belong to neither line. Each line end ("\r\n", "\n\r", "\r" or "\n") ends a line,
// and each further one stores an empty line; a text starting with a line end has no empty first
// line. A tab counts as, and is stored as, five spaces (kTabText).
//
// Drawing flags: bits 0 and 1 place each line (the draw device's alignment: 1 left, 2 right,
// else centred); 0x20 anchors the block at the bottom; with no other bit set a block lower than
// the box is centred vertically, any other bit (0x10 and the like) keeps it at the top. Empty
// lines are not drawn but take their line height. The line height is the height of the font's
// extent of "Wp" plus 1, plus 2 in a Japanese, Chinese or Korean user interface.
//
// Measuring, the line height's extent and drawing a line are virtual, so the bitmap font lays
// its glyphs out the same way. The text goes through the documentation tool's text hook when the
// block is made; the hook is off while the lines draw. The lines are broken on the first
// question, once per text.
//
// `drawWrappedText`, `getWrappedTextHeight` and `getWrappedTextSize` make a block for one call.
//
// Made on the stack around one measuring or drawing. Main thread only.
#pragma once

#include "sequencer/base/values/frect.h"
#include "sequencer/ui/graphics/fonts/ufont.h"

#include <string>
#include <vector>

class UDrawDevice;
class URect;

class UTextBlock {
public:
    enum Flags : int32 { kLeft = 0x1, kRight = 0x2, kAlignMask = 0x3, kTop = 0x10, kBottomAnchored = 0x20 };
    // What stands in a line for each tab of the text: five spaces.
    static constexpr const char16* kTabText = u"     ";

    // text may be null (no lines); font null measures every text 0 wide (a subclass measures).
    UTextBlock(const char16* text, const FRect& bounds, const UFont* font);
    virtual ~UTextBlock();
    UTextBlock(const UTextBlock&) = delete;
    UTextBlock& operator=(const UTextBlock&) = delete;

    // Drops the lines and breaks text (null: no lines).
    void setText(const char16* text);
    // Draws the lines into the bounds (see above); sets the device's font to the block's.
    virtual void draw(UDrawDevice& port, int32 flags);
    // The text's width in the block's font.
    virtual int32 getTextWidth(const char16* text);
    // The font's extent of text into out; answers the width.
    virtual int32 getTextExtent(const char16* text, URect& out);

    int32 getLineCount();
    int32 getLineHeight();
    // The largest width + 1 over the lines that are not empty; 0 when there is none.
    int32 getWidestLine();
    // Line count times line height.
    int32 getHeight();
    // The index-th line, null outside the list.
    const char16* getLine(int32 index);
    const FRect& getBounds() const { return bounds; }

protected:
    // Draws one line into box (one line high) with the alignment bits.
    virtual void drawLine(UDrawDevice& port, const char16* text, const FRect& box, int32 alignment);
    // Fixes the line height instead of the font's (the bitmap font's glyph height).
    void setLineHeight(int32 height);

    const UFont* getFont() const { return hasFont ? &font : nullptr; }

private:
    void breakLines();
    void storeLine(const std::u16string& line);

    std::u16string text;
    bool hasText = false;
    FRect bounds;
    UFont font;
    bool hasFont;
    bool breaksAnywhere;
    bool brokenUp = false;
    bool lineHeightFixed = false;
    int32 lineHeight = 0;
    int32 widest = 0;
    std::vector<std::u16string> lines;
};

// Draws text broken for bounds in font with flags (16 bits); answers line count times line
// height.
int32 drawWrappedText(UDrawDevice& port, const char16* text, const FRect& bounds, const UFont& font,
                      int16 flags);
// The height of text broken at width in font.
int32 getWrappedTextHeight(const char16* text, int32 width, const UFont& font);
// The width (`getWidestLine`) and height of text laid out without wrapping; true when both are
// not 0.
bool getWrappedTextSize(const char16* text, const UFont& font, int32& width, int32& height);
