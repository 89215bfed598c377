// "Desaturate": greys a bitmap and scales its alpha. "grayFactor" (float, 1.0) multiplies the
// mean of red, green and blue, "alphaFactor" (float, 1.0) the alpha; straight pixels in and out.
// Nothing is clamped: factors above 1 wrap the byte. Made by the filter factory; see FilterBase.
#pragma once

#include "sequencer/ui/graphics/filters/filterbase.h"

class DesaturateFilter : public FilterBase {
public:
    // The name the filter factory knows it by, and its parameters' names.
    static constexpr const char8* kName = "Desaturate";
    static constexpr const char8* kGrayFactor = "grayFactor";
    static constexpr const char8* kAlphaFactor = "alphaFactor";

    explicit DesaturateFilter(Graphics::IFactory* host) : FilterBase(host, true) {}

    void initParameters() override;

protected:
    void render() override;
};
