// "Mirror": flips a bitmap left-right when "horizontal" (float, 1.0) is at least 0.5 and
// top-bottom when "vertical" (float, 0.0) is; both make half a turn, neither gives the source
// itself. Copies whole premultiplied pixels and rows. Made by the filter factory; see FilterBase.
#pragma once

#include "sequencer/ui/graphics/filters/filterbase.h"

class MirrorFilter : public FilterBase {
public:
    // The name the filter factory knows it by, and its parameters' names.
    static constexpr const char8* kName = "Mirror";
    static constexpr const char8* kHorizontal = "horizontal";
    static constexpr const char8* kVertical = "vertical";

    explicit MirrorFilter(Graphics::IFactory* host) : FilterBase(host, true) {}

    void initParameters() override;

protected:
    void render() override;
};
