// `UCustomCheckBox`: the scheme's drawn check box, a 13-pixel scheme box with a tick while
// checked, followed by its title (behaviour in `UCheckBoxBase`).
//
// Made by `UScheme::createControl` (kind 2) or directly. Main thread only.
#pragma once

#include "sequencer/ui/controls/buttons/ucheckboxbase.h"

class UCustomCheckBox : public UCheckBoxBase {
public:
    CMOBJECT_CLASS(UCustomCheckBox, UCheckBoxBase)

    // Side of the drawn box in pixels.
    static constexpr int32 kBoxSize = 13;

    // value: see `UControl` (null makes one of its own); title may be null.
    UCustomCheckBox(const URect& frame, UValue* value, const char16* title);
    UCustomCheckBox(const UCustomCheckBox& other) = default;

    CmObject* clone() const override { return new UCustomCheckBox(*this); }

    // Scheme element 8 while disabled or pressed, else 7; the tick in scheme colour 13.
    void drawBox(UDrawDevice& port) override;
    int32 getBoxSize() const override { return kBoxSize; }
};
