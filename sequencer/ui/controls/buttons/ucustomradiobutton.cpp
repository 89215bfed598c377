#include "sequencer/ui/controls/buttons/ucustomradiobutton.h"

// The ellipse-outline switch starts off: a full ellipse's fillArc strokes no outline until a button
// paints itself.
bool UCustomRadioButton::ellipseOutline = false;
