// The "PLUX" preferences: the page of the preferences dialog that shows the audio engine's and
// the mixer's preferences, and the settings section their values are stored in.
#pragma once

#include "sequencer/base/objects/ftypes.h"

inline constexpr const char16* kPluxPreferencePage = u"PLUX";
inline constexpr const char8* kPluxPreferenceSection = "PLUX";
