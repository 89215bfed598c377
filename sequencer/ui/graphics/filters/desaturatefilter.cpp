/*
 * Replaces each pixel's three colour bytes with one shared grey and scales its alpha separately;
 * mapPixelsStraight creates the result and walks the pixels.
 */
#include "sequencer/ui/graphics/filters/desaturatefilter.h"

#include "sequencer/ui/graphics/graphics.h"

void DesaturateFilter::initParameters() {
    addFloatParameter(kGrayFactor, 1.0);
    addFloatParameter(kAlphaFactor, 1.0);
}

void DesaturateFilter::render() {
    Graphics::IBitmap* source = getSourceBitmap();
    if (!source) return;
    // Dividing by 3 here turns the channel sum into a mean: 50, 96 and 144 add up to 290, which at
    // factor 1.0 gives 96.67, cut to 96.
    const double grayFactor = findFloat(kGrayFactor) / 3;
    const double alphaFactor = findFloat(kAlphaFactor);
    mapPixelsStraight(source, [&](uint32 pixel) {
        const int32 sum = int32(pixel >> 16 & 0xFF) + int32(pixel >> 8 & 0xFF) + int32(pixel & 0xFF);
        const uint32 grey = filterpixels::lowByte(sum * grayFactor);
        const uint32 alpha = filterpixels::lowByte((pixel >> 24) * alphaFactor);
        return alpha << 24 | grey << 16 | grey << 8 | grey;
    });
}
