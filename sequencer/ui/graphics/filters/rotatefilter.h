// "Rotate": turns a bitmap by "angle" (float, in turns; positive is counter-clockwise on the
// screen) about "center" (a `Vector` of fractions of width and height, 0.5, 0.5). "interpolation"
// above 0.5 blends four neighbours, else the nearest pixel is taken; "extend" above 0.5 grows
// the result to hold the whole turned image, else it keeps the source size. Result pixels whose
// source falls outside stay as the back end made them. Premultiplied pixels. Made by the filter
// factory; see FilterBase.
#pragma once

#include "sequencer/ui/graphics/filters/filterbase.h"

class RotateFilter : public FilterBase {
public:
    // The name the filter factory knows it by, and its parameters' names.
    static constexpr const char8* kName = "Rotate";
    static constexpr const char8* kAngle = "angle";
    static constexpr const char8* kCenter = "center";
    static constexpr const char8* kInterpolation = "interpolation";
    static constexpr const char8* kExtend = "extend";

    explicit RotateFilter(Graphics::IFactory* host) : FilterBase(host, true) {}

    void initParameters() override;

protected:
    void render() override;
};
