// The view a skin's "knob" element makes: a `UAnimatedKnob` when "bitmap" names a film strip; else
// a `UBitmapKnob` when the "background" bitmap exists (with the "handle" bitmap, which may be
// missing, and the "offset"); else the active scheme's control kind 6, which no scheme makes, so a
// plain `UKnob`. The element's "style" is the knob's style word. Main thread only.
#pragma once

class IController;
class UIKnobElement;
class UIWizard;
class URect;
class UValue;
class UView;

// A new view (the caller's reference); value is the element's bound value (may be null).
UView* createSkinKnob(UIWizard& wizard, const UIKnobElement& element, const URect& frame, UValue* value);
