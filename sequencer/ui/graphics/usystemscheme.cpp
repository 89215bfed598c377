/*
 * Serves the base scheme's tables with a few indexes redirected before the lookup: while
 * workAreaMode is set, index 8 reads entry 17 for colour, brush and pen alike, and fonts 5 and 6
 * read font 0 in either mode. The stored tables stay untouched.
 */
#include "sequencer/ui/graphics/usystemscheme.h"

#include "sequencer/base/objects/metaclass.h"

CMOBJECT_REGISTER(USystemScheme, UScheme, 0)

namespace {
constexpr int32 kFrameBottom = 8;
constexpr int32 kDataFont = 5;
constexpr int32 kSmallDataFont = 6;
} // namespace

USystemScheme::USystemScheme() = default;

// A hand-written copy constructor copies just what it lists, so workAreaMode is named here.
USystemScheme::USystemScheme(const USystemScheme& other) : UScheme(other), workAreaMode(other.workAreaMode) {}

const UColor& USystemScheme::getColor(int32 colorIndex) const {
    return UScheme::getColor(workAreaMode && colorIndex == kFrameBottom ? kWindowBack : colorIndex);
}

const UBrush* USystemScheme::getBrush(int32 colorIndex) const {
    return UScheme::getBrush(workAreaMode && colorIndex == kFrameBottom ? kWindowBack : colorIndex);
}

const UPen& USystemScheme::getPen(int32 colorIndex) const {
    return UScheme::getPen(workAreaMode && colorIndex == kFrameBottom ? kWindowBack : colorIndex);
}

const UFont& USystemScheme::getFont(int32 fontIndex) const {
    return UScheme::getFont(fontIndex == kDataFont || fontIndex == kSmallDataFont ? 0 : fontIndex);
}
