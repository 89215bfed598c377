/*
 * Compares each straight pixel of the source with one wanted value and swaps exact matches for the
 * replacement; both parameters are read once, before the mapping starts.
 */
#include "sequencer/ui/graphics/filters/replacecolorfilter.h"

#include "sequencer/ui/graphics/graphics.h"

void ReplaceColorFilter::initParameters() {
    addIntParameter(kColorToReplace, 0xFF000000u);
    addIntParameter(kReplaceColor, 0xFF808080u);
}

void ReplaceColorFilter::render() {
    Graphics::IBitmap* source = getSourceBitmap();
    if (!source) return;
    const uint32 wanted = findInt(kColorToReplace);
    const uint32 replacement = findInt(kReplaceColor);
    mapPixelsStraight(source, [&](uint32 pixel) { return pixel == wanted ? replacement : pixel; });
}
