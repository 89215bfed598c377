// The view a skin's "slider" element makes: without a "handle" and a "background" the active
// scheme's slider (control kind 5); with either a `UBitmapSlider` over the named bitmaps (a
// `UMultiHandleBitmapSlider` with "multi-handle", given every "handle" bitmap and "selector"
// value of the element); then the element's handle size, colours
// ("fgcolor", "bgcolor", "handlecolor", "stripcolor") and "color-value". Main thread only.
#pragma once

class IController;
class UISliderElement;
class UIWizard;
class URect;
class UValue;
class UView;

// A new view (the caller's reference); value is the element's bound value (may be null).
UView* createSkinSlider(UIWizard& wizard, const UISliderElement& element, const URect& frame, UValue* value,
                        IController* controller);
