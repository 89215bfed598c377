/*
 * Adds a cross to the shared check box, whose base class handles input, title and value.
 */
#include "sequencer/ui/controls/buttons/ucrossbox.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/ui/controls/buttons/ucheckboxdrawing.h"

CMOBJECT_REGISTER_ABSTRACT(UCrossBox, UCheckBoxBase, 0)

UCrossBox::UCrossBox(const URect& frame, UValue* value, const char16* title)
    : UCheckBoxBase(frame, value, title) {
    // Needs this class's getBoxSize, so it cannot run in the base constructor.
    sizeToTitle();
}

void UCrossBox::drawBox(UDrawDevice& port) {
    const URect box = schemeBox(kBoxSize);
    if (UScheme* scheme = drawSchemeFace(port, box))
        if (isChecked())
            scheme->drawCross(port, CheckBoxDrawing::markRect(box),
                              scheme->getColor(CheckBoxDrawing::kMarkColor));
}
