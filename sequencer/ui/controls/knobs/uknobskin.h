// The view a skin's "knob" element makes: a `UAnimatedKnob` when "bitmap" names a film strip; else
// a `UBitmapKnob` when the "background" bitmap exists (with the "handle" bitmap, which may be
// missing, and the "offset"); else the active scheme's control kind 6, which no scheme makes, so a
// plain `UKnob`. The element's "style" is the knob's style word. Main thread only.
#pragma once

class IController;
class UIKnobElement;
class UIRingKnobElement;
class UIWizard;
class URect;
class UValue;
class UView;

// A new view (the caller's reference); value is the element's bound value (may be null).
UView* createSkinKnob(UIWizard& wizard, const UIKnobElement& element, const URect& frame, UValue* value);

// The "ringknob" element: a `URingKnob` with the "handle", "background" and "overlay" bitmaps,
// the "bitmap" when it is a film strip, and the values "nameleft", "nameright" and "namealt" of
// the controller; "backcolor" and "reversecolor" when they are colours; "ringcolor" as a colour,
// else as the name of a colour value of the controller; then "innersize".
UView* createSkinRingKnob(UIWizard& wizard, const UIRingKnobElement& element, const URect& frame,
                          UValue* value, IController* controller);
