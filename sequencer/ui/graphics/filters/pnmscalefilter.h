// "PNMScale": scales a bitmap to "destinationSize" (a `Vector`: x width, y height, 200 x 200) by
// fixed-point area averaging after netpbm's pnmscale, on all four channels of premultiplied
// pixels; a pass whose size stays is a copy. Integer arithmetic per pixel. Made by the filter
// factory; see FilterBase.
#pragma once

#include "sequencer/ui/graphics/filters/filterbase.h"

class PNMScaleFilter : public FilterBase {
public:
    // The name the filter factory knows it by, and its parameters' names.
    static constexpr const char8* kName = "PNMScale";
    static constexpr const char8* kDestinationSize = "destinationSize";

    explicit PNMScaleFilter(Graphics::IFactory* host) : FilterBase(host, true) {}

    void initParameters() override;

protected:
    void render() override;

public:
    // The fixed-point unit for a source width: the largest width x 2^k not above 4096 (4096 for
    // wider sources).
    static int64 fixedPointScale(int64 sourceWidth);
};
