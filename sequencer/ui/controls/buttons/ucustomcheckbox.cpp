/*
 * Adds a tick to the shared check box and leaves the rest to the base class.
 */
#include "sequencer/ui/controls/buttons/ucustomcheckbox.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/ui/controls/buttons/ucheckboxdrawing.h"
#include "sequencer/ui/graphics/colors/uscheme.h"
#include "sequencer/ui/graphics/drawing/udrawdevice.h"

CMOBJECT_REGISTER_ABSTRACT(UCustomCheckBox, UCheckBoxBase, 0)

UCustomCheckBox::UCustomCheckBox(const URect& frame, UValue* value, const char16* title)
    : UCheckBoxBase(frame, value, title) {
    sizeToTitle();
}

// The face goes first because the tick lies over it; without a scheme the answer is null and no
// tick is drawn.
void UCustomCheckBox::drawBox(UDrawDevice& port) {
    const URect box = schemeBox(kBoxSize);
    if (UScheme* scheme = drawSchemeFace(port, box))
        if (isChecked())
            scheme->drawTick(port, CheckBoxDrawing::markRect(box),
                             scheme->getColor(CheckBoxDrawing::kMarkColor));
}
