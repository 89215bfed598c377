// The button labels of the pool's questions and messages, named once for every pool operation
// and the pool's windows.
#pragma once

#include "sequencer/base/objects/ftypes.h"

namespace PoolButtons {

inline constexpr const char16* kOK = u"OK";
inline constexpr const char16* kCancel = u"Cancel";
inline constexpr const char16* kFind = u"Find";
inline constexpr const char16* kProceed = u"Proceed";
inline constexpr const char16* kDelete = u"Delete";
inline constexpr const char16* kSkip = u"Skip";
inline constexpr const char16* kNo = u"No";
inline constexpr const char16* kErase = u"Erase";

} // namespace PoolButtons
