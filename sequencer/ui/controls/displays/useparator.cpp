/*
 * Draws the scheme's separator element across the whole client area, from (0, 0) to its width and
 * height, before the base class's drawing; with no scheme only the base drawing runs.
 */
#include "sequencer/ui/controls/displays/useparator.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/ui/graphics/colors/uscheme.h"
#include "sequencer/ui/graphics/drawing/udrawport.h"

CMOBJECT_REGISTER(USeparator, UView, 0)

USeparator::USeparator(const URect& rect) : UView(rect, nullptr) {}

bool USeparator::drawSubViews(const URect& update) {
    if (UScheme* scheme = getScheme()) {
        UDrawPort port(this);
        scheme->drawElement(port, URect(FRect(0, 0, getClientWidth(), getClientHeight())),
                            UScheme::kSeparator, nullptr);
    }
    return UView::drawSubViews(update);
}
