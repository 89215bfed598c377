// "Tint": recolours a bitmap in "color" (integer 0xAARRGGBB, 0xFFFF0000; alpha ignored) while
// keeping each pixel's weighted luminance (red 0.349, green 0.537, blue 0.114): what a channel
// cannot take beyond 0 or 1 is handed on to the others. "factor" (float, 1.0) blends between the
// source (0) and the tinted colour (1). Straight pixels in and out, single-precision arithmetic;
// the tinted blue byte is never 0. A black tint colour (luminance 0) is taken as the limit of the
// grey tints: pixels become the grey of their own luminance. Made by the filter factory.
#pragma once

#include "sequencer/ui/graphics/filters/filterbase.h"

class TintFilter : public FilterBase {
public:
    // The name the filter factory knows it by, and its parameters' names.
    static constexpr const char8* kName = "Tint";
    static constexpr const char8* kColor = "color";
    static constexpr const char8* kFactor = "factor";

    explicit TintFilter(Graphics::IFactory* host) : FilterBase(host, true) {}

    void initParameters() override;

protected:
    void render() override;
};
