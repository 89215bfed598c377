// The one conversion of a stored floating-point value into an integer. Stored data are untrusted:
// a float of 1e300, an infinity or a NaN read from a file must not reach a plain cast, whose result
// is undefined outside the target's range. Every reader of stored values (attribute trees,
// attribute values, archives, settings, the registry, dates and times) converts through here.
// Any thread may call it.
#pragma once

#include "sequencer/base/objects/ftypes.h"

// Truncates toward zero; values beyond the int64 range answer the nearest bound, NaN answers 0.
int64 floatToInt64(double value);
// The same, into the int32 range.
int32 floatToInt32(double value);
