// `UValueDisplay`: a read-only text field showing its value as text (`UValue::toString`), drawn
// in its font with an alignment (the `ULabel` bits); it redraws when the value changes.
//
// Main thread only.
#pragma once

#include "sequencer/ui/controls/buttons/utextcontrol.h"

class UValueDisplay : public UTextControl {
public:
    CMOBJECT_CLASS(UValueDisplay, UTextControl)

    // alignment: `ULabel::Align` bits (0 centres).
    UValueDisplay(const URect& frame, UValue* value, int32 alignment);
    UValueDisplay(const UValueDisplay& other) = default;

    CmObject* clone() const override { return new UValueDisplay(*this); }

    bool drawSubViews(const URect& update) override;

    // The text shown now.
    void getText(String& out) const;
    int32 getAlignment() const { return alignment; }

private:
    int32 alignment;
};
