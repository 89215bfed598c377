// The content view a window is opened on, made from the view of a controller's skin template.
#pragma once

#include "sequencer/base/objects/ftypes.h"

class FUnknown;
class UBaseView;
class UView;

// A new panel of view's size titled title, holding controller, with view inside it attached on
// all sides. The panel owns view (released when it cannot be added); the caller owns the panel.
UBaseView* panelAround(UView* view, const char16* title, FUnknown* controller);
// The window content of a view built from a template: panelAround, also for a template's own
// base view (which has the template's style, not a window's).
UBaseView* windowContentOf(UView* view, const char16* title, FUnknown* controller);
