// "AdjustHSL": shifts hue, saturation and lightness of premultiplied pixels. "hueOffset" turns
// the hue by (value - 0.5) x 360 degrees; "saturationShift" and "luminanceShift" (value - 0.5) x
// 200 percent; all floats, 0.5 each, which leave the bitmap as it is (the result is then the
// source itself). Lightness goes through a curve made for each render; no colour byte ends
// above its alpha. Made by the filter factory; see FilterBase.
#pragma once

#include "sequencer/ui/graphics/filters/filterbase.h"

class AdjustHSLFilter : public FilterBase {
public:
    // The name the filter factory knows it by, and its parameters' names.
    static constexpr const char8* kName = "AdjustHSL";
    static constexpr const char8* kHueOffset = "hueOffset";
    static constexpr const char8* kSaturationShift = "saturationShift";
    static constexpr const char8* kLuminanceShift = "luminanceShift";

    explicit AdjustHSLFilter(Graphics::IFactory* host) : FilterBase(host, true) {}

    void initParameters() override;

protected:
    void render() override;

private:
    double curve[256] = {};
    double saturationMultiplier = 1.0;
};
