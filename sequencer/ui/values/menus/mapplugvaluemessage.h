// The question a control asks the window's controller before a plug binds a value of a plug
// target's, and the attribute that carries the value to bind instead: named here, below the
// window system, so that the controls (ui/views/ucontrol.h) and the plug-in devices that answer
// it use the same names.
#pragma once

#include "sequencer/base/objects/ftypes.h"

inline constexpr const char8* kMapPlugValueMessage = "MapPlugValue";
inline constexpr const char8* kMappedValueKey = "MappedValue";
