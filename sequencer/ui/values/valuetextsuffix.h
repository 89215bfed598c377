// The number a text gives to a numeric value, with its arithmetic suffix: "10" gives 10, "2*"
// doubles the current number, "5+" and "5-" add and subtract, "4/" divides (and "0/" keeps the
// current number). The last comma counts as a decimal point; a text without a number (or one that
// reads as "nan") gives 0. Any thread.
#pragma once

#include "sequencer/base/objects/ftypes.h"

double applyTextSuffix(const char16* text, double current);
