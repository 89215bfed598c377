// The drawing the scheme boxes of the check-box family share: the box face as a scheme element
// and the rectangle of the mark inside it. Main thread only.
#pragma once

#include "sequencer/ui/graphics/colors/uscheme.h"
#include "sequencer/ui/graphics/drawing/udrawdevice.h"
#include "sequencer/win/urect.h"

namespace CheckBoxDrawing {

// Scheme colour of the tick and the cross.
constexpr int32 kMarkColor = 13;
// Inset of the mark in the box.
constexpr int32 kMarkInset = 3;

// Element 8 (dialog field) while disabled or pressed, else element 7 (data field).
inline void drawSchemeBox(UDrawDevice& port, UScheme& scheme, const URect& box, bool sunken) {
    scheme.drawElement(port, box, sunken ? UScheme::kDialogField : UScheme::kDataField, nullptr);
}

inline URect markRect(const URect& box) {
    URect mark(box);
    mark.rect.inset(kMarkInset);
    return mark;
}

} // namespace CheckBoxDrawing
