// Whether this build runs under the address or the thread sanitizer. Both run the engine several
// times slower (and the thread sanitizer records every sample a recorder publishes), so the long
// end-to-end tests carry less and run at realtime pace there.
#pragma once

#include "sequencer/base/objects/sanitizer.h"

inline constexpr bool kSanitizedBuild = SEQ_SANITIZED != 0;
