#include "sequencer/ui/graphics/filters/replacecolorfilter.h"

#include "sequencer/ui/graphics/graphics.h"

void ReplaceColorFilter::initParameters() {
    addIntParameter("colorToReplace", 0xFF000000u);
    addIntParameter("replaceColor", 0xFF808080u);
}

void ReplaceColorFilter::render() {
    Graphics::IBitmap* source = getSourceBitmap();
    if (!source) return;
    const uint32 wanted = findInt("colorToReplace");
    const uint32 replacement = findInt("replaceColor");
    setResult(createResultBitmap());
    if (!getResult()) return;
    UBitmapAccessor from(source, UBitmapAccessor::kReadStraight);
    UBitmapAccessor to(getResult(), UBitmapAccessor::kWriteStraight);
    walkPixels(from, to, [&](const uint8* in, uint8* out) {
        const uint32 pixel = from.readPixel(in);
        to.writePixel(out, pixel == wanted ? replacement : pixel);
    });
}
