// `UCustomRadioButton`: the drawn round option button, a 13-pixel circle with a dot while
// checked. It has the radio flag: a click or Space on a checked button changes nothing (the
// values it is bound to make the choice exclusive). Made by `UScheme::createControl` (kind 3).
//
// While the button paints its circle it turns the process-wide ellipse-outline switch on, and then
// a draw device's fillArc of a full ellipse also strokes the outline, so the round edge is smooth.
// Off otherwise. Main thread.
#pragma once

#include "sequencer/ui/controls/buttons/ucheckboxbase.h"

class UCustomRadioButton : public UCheckBoxBase {
public:
    CMOBJECT_CLASS(UCustomRadioButton, UCheckBoxBase)

    static constexpr int32 kBoxSize = 13;

    UCustomRadioButton(const URect& frame, UValue* value, const char16* title);
    UCustomRadioButton(const UCustomRadioButton& other) = default;

    CmObject* clone() const override { return new UCustomRadioButton(*this); }

    void drawBox(UDrawDevice& port) override;
    int32 getBoxSize() const override { return kBoxSize; }

    static bool isEllipseOutline() { return ellipseOutline; }
    static void setEllipseOutline(bool on) { ellipseOutline = on; }

private:
    static bool ellipseOutline;
};
