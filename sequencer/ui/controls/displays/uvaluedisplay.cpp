/*
 * Draws the text its value gives for itself, in the control's font, and then lets the subviews
 * draw on top.
 */
#include "sequencer/ui/controls/displays/uvaluedisplay.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/ui/graphics/drawing/udrawport.h"
#include "sequencer/ui/values/uvalue.h"

CMOBJECT_REGISTER_ABSTRACT(UValueDisplay, UTextControl, 0)

UValueDisplay::UValueDisplay(const URect& frame, UValue* value, int32 alignment)
    : UTextControl(frame, value, nullptr, 0), alignment(alignment) {}

void UValueDisplay::getText(String& out) const {
    getValue()->toString(out);
}

bool UValueDisplay::drawSubViews(const URect& update) {
    {
        // The inner block destroys the port before the subviews are drawn, so their drawing never
        // overlaps its lifetime.
        UDrawPort port(this);
        applyFont(port);
        String text;
        getText(text);
        if (!text.isEmpty())
            port.drawString(text.text16(), URect(FRect(0, 0, getClientWidth(), getClientHeight())), alignment,
                            2);
    }
    return UView::drawSubViews(update);
}
