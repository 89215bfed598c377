#include "sequencer/ui/controls/buttons/ucustomradiobutton.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/ui/graphics/colors/uscheme.h"
#include "sequencer/ui/graphics/drawing/ubrush.h"
#include "sequencer/ui/graphics/drawing/udrawdevice.h"

#include <numbers>

CMOBJECT_REGISTER_ABSTRACT(UCustomRadioButton, UCheckBoxBase, 0)

// The ellipse-outline switch starts off: a full ellipse's fillArc strokes no outline until a button
// paints itself.
bool UCustomRadioButton::ellipseOutline = false;

namespace {

// Scheme pens and brushes of the circle: the ring, its lower-right shade, the face and the dot.
constexpr int32 kRingPen = 8;
constexpr int32 kShadePen = 7;
constexpr int32 kFaceBrush = 12;
constexpr int32 kDotBrush = 13;
constexpr int32 kDotInset = 4;
constexpr int32 kShadeShift = 3;
constexpr float kFullTurn = static_cast<float>(2 * std::numbers::pi);

// Sets the ellipse-outline switch for the lifetime of a paint.
struct EllipseOutlineOn {
    EllipseOutlineOn() { UCustomRadioButton::setEllipseOutline(true); }
    ~EllipseOutlineOn() { UCustomRadioButton::setEllipseOutline(false); }
};

} // namespace

UCustomRadioButton::UCustomRadioButton(const URect& frame, UValue* value, const char16* title)
    : UCheckBoxBase(frame, value, title) {
    setRadio(true);
    sizeToTitle();
}

void UCustomRadioButton::drawBox(UDrawDevice& port) {
    const URect box = schemeBox(kBoxSize);
    UScheme* scheme = getScheme();
    if (!scheme) {
        port.frameArc(box, 0, kFullTurn);
        return;
    }
    EllipseOutlineOn outline;
    const bool pressed = isPressedNow();
    const UBrush* face = (!isValueEnabled() || pressed) ? getBackgroundBrush(this) : nullptr;
    port.setBrush(face ? *face : *scheme->getBrush(kFaceBrush));
    port.setPen(scheme->getPen(kRingPen));
    port.fillArc(box, 0, kFullTurn);
    // The shade: the ring once more, showing only where the box moved by 3 overlaps it.
    URect previous;
    port.getClipRect(previous);
    URect shade(box);
    shade.rect.left += kShadeShift;
    shade.rect.top += kShadeShift;
    shade.rect.right += kShadeShift;
    shade.rect.bottom += kShadeShift;
    port.setClipRect(shade);
    port.setPen(scheme->getPen(kShadePen));
    port.frameArc(box, 0, kFullTurn);
    port.setClipRect(previous);
    if (isChecked()) {
        URect dot(box);
        dot.rect.inset(kDotInset);
        port.setPen(scheme->getPen(kRingPen));
        port.setBrush(*scheme->getBrush(pressed ? kFaceBrush : kDotBrush));
        port.fillArc(dot, 0, kFullTurn);
    }
}
