/*
 * Defines the one ellipseOutline flag that all instances share, initially false.
 */
#include "sequencer/ui/controls/ucustomradiobutton.h"

bool UCustomRadioButton::ellipseOutline = false;
