// Class ids under which the value family is created by id alone, for parties that know values
// only by interface (plug-ins): `ClassFactory::createInstance` (id) answers the new value's
// `IValuePlug` with one reference. The registrations live in uvalueclassids.cpp.
#pragma once

#include "sequencer/base/objects/fuid.h"

namespace UValueClassIds {

// A `UIntDefValue` 0..1, value 0, default 0, stepped by whole steps.
inline constexpr TUID kStepwiseIntDefValue = makeTUID(0x037B1E33, 0xF3644539, 0x92F209B8, 0x2602C80B);
// A boolean `UValue`.
inline constexpr TUID kValue = makeTUID(0xD2D767F5, 0xA3B74B44, 0x8A8A83FD, 0x04C1B489);
// A `UFloatDefValue` 0..1, value 0, default 0.
inline constexpr TUID kFloatDefValue = makeTUID(0x6120B9B1, 0x7B6444D5, 0xA6FFFC83, 0xC0E7C1C7);
// An empty `UStringValue`.
inline constexpr TUID kStringValue = makeTUID(0x96512EB9, 0x2DE84960, 0xB2684A13, 0x1CF7C5F8);
// An empty `UStringListValue`.
inline constexpr TUID kStringListValue = makeTUID(0x5730772A, 0x32DA4950, 0xBD57EC7C, 0x821EDC4E);
// A `UFloatTransformValue` without transform.
inline constexpr TUID kFloatTransformValue = makeTUID(0x8464205A, 0x8C3F40AD, 0xB1273E73, 0xE5E485B7);
// A `UAliasValue` without target.
inline constexpr TUID kAliasValue = makeTUID(0x927906DE, 0x33A4469A, 0x8026B022, 0xA5D977B0);
// A `UValueProxy` without target.
inline constexpr TUID kValueProxy = makeTUID(0xE0D57FEA, 0x26C34C06, 0xAAD697C8, 0xD61F8B57);

} // namespace UValueClassIds
