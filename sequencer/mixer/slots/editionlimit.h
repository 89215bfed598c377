// Reading the edition table's limits and levels for the slots and racks.
//
// `editionLimit` follows the edition count rule: a missing name gives 0, a negative number no
// limit (2147483647), any other number truncated toward zero (clamped to int32; NaN gives 0).
// `editionLevel` gives the number as a float, or fallback when the name is missing or no number.
// `editionPosition` reads a position (such as where the EQ sits among the inserts): the number
// truncated toward zero and clamped to int32, 0 when missing or no number; unlike a count, a
// negative entry is just a negative number.
// `reportEditionLimit` tells the load report that stored data went beyond the limit key: once
// per key and load; `reportLoadLine` adds a line every time (both nothing outside a load).
#pragma once

#include "sequencer/base/objects/ftypes.h"

class ConstString;

int32 editionLimit(const char8* name);
float editionLevel(const char8* name, float fallback);
int32 editionPosition(const char8* name);
void reportEditionLimit(const char8* key, const ConstString& text);
void reportLoadLine(const ConstString& text);
