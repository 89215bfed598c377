/*
 * Sends each measuring and drawing call to the bitmap font if there is one, else to the port. The
 * port's font is set just once, in the constructor, so changing it on the port later also changes
 * what this adapter measures and draws.
 */
#include "sequencer/ui/graphics/fonts/fonttextadapter.h"

#include "sequencer/ui/graphics/drawing/udrawdevice.h"
#include "sequencer/ui/graphics/fonts/ubitmapfont.h"

FontTextAdapter::FontTextAdapter(UDrawDevice& drawPort, const UFont* textFont, UBitmapFont* glyphFont)
    : port(drawPort), font(textFont), bitmapFont(glyphFont) {
    if (!bitmapFont && font) port.setFont(*font);
}

int32 FontTextAdapter::getTextWidth(const char16* text) {
    return bitmapFont ? bitmapFont->getStringWidth(text) : port.getStringWidth(text);
}

void FontTextAdapter::setTextColor(const UColor& colour) {
    port.setBrush(UBrush(colour));
}

void FontTextAdapter::drawText(const char16* text, const URect& rect, int32 flags, int32 margin) {
    if (bitmapFont)
        bitmapFont->drawText(text, &port, rect, flags, margin, 0);
    else
        port.drawString(text, rect, flags, margin);
}
