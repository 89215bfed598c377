// `UCrossBox`: a check box whose 13-pixel scheme box shows a cross while checked (the skin's
// "checkbox" element with style "cross"). Behaviour in `UCheckBoxBase`. Main thread only.
#pragma once

#include "sequencer/ui/controls/buttons/ucheckboxbase.h"

class UCrossBox : public UCheckBoxBase {
public:
    CMOBJECT_CLASS(UCrossBox, UCheckBoxBase)

    static constexpr int32 kBoxSize = 13;

    UCrossBox(const URect& frame, UValue* value, const char16* title);
    UCrossBox(const UCrossBox& other) = default;

    CmObject* clone() const override { return new UCrossBox(*this); }

    void drawBox(UDrawDevice& port) override;
    int32 getBoxSize() const override { return kBoxSize; }
};
