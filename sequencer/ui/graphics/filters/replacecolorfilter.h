// "ReplaceColor": every pixel whose 0xAARRGGBB value equals "colorToReplace" (integer,
// 0xFF000000) as a whole, alpha included, becomes "replaceColor" (integer, 0xFF808080); straight
// pixels in and out. Made by the filter factory; see FilterBase.
#pragma once

#include "sequencer/ui/graphics/filters/filterbase.h"

class ReplaceColorFilter : public FilterBase {
public:
    // The name the filter factory knows it by, and its parameters' names.
    static constexpr const char8* kName = "ReplaceColor";
    static constexpr const char8* kColorToReplace = "colorToReplace";
    static constexpr const char8* kReplaceColor = "replaceColor";

    explicit ReplaceColorFilter(Graphics::IFactory* host) : FilterBase(host, true) {}

    void initParameters() override;

protected:
    void render() override;
};
