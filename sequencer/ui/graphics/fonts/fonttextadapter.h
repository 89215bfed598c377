// `FontTextAdapter`: lets code that draws text (tree views) work with either an ordinary font or
// a bitmap font: it measures and draws through the bitmap font when it has one, else through
// the port and its font. Made on the stack around one drawing; port and fonts are borrowed.
// Main thread.
#pragma once

#include "sequencer/base/objects/ftypes.h"

class UBitmapFont;
class UColor;
class UDrawDevice;
class UFont;
class URect;

class FontTextAdapter {
public:
    // Without a bitmap font, a font given is set on the port at once.
    FontTextAdapter(UDrawDevice& port, const UFont* font, UBitmapFont* bitmapFont);
    virtual ~FontTextAdapter() = default;
    FontTextAdapter(const FontTextAdapter&) = delete;
    FontTextAdapter& operator=(const FontTextAdapter&) = delete;

    virtual int32 getTextWidth(const char16* text);
    // Sets a brush of the colour on the port.
    virtual void setTextColor(const UColor& colour);
    // The bitmap font's drawText in mode 0, else the port's drawString.
    virtual void drawText(const char16* text, const URect& rect, int32 flags, int32 margin);

private:
    UDrawDevice& port;
    const UFont* font;
    UBitmapFont* bitmapFont;
};
