// The by-class-id creators of the time values, for components that know them by id alone
// (`ClassFactory::createInstance`), and the time display preference "Show Timecode Subframes".
//
// Start-up (level 50): "TTimeDomainValue" builds the frame-rate list from the edition switch;
// "TTimeValue" registers the preference under the preference path "Transport" when a preference
// manager has installed its registrar, and registers nothing otherwise.
#pragma once

#include "sequencer/base/objects/fuid.h"

namespace TTimeValueClassIds {

// A `TTimeValue` of 0 seconds (no negatives), answered as its `ITimeValue`.
inline constexpr TUID kTimeValue = makeTUID(0x938CFD58, 0x08664BEB, 0xAA5809F3, 0x9B4D4596);
// A `TTimeFormatValue` in seconds, answered as its `IValuePlug`.
inline constexpr TUID kTimeFormatValue = makeTUID(0xE4EF4265, 0xC9C047C3, 0x9BC1B1AF, 0x3400DB8F);
// A `TTimeValue` of 0 seconds (no negatives), answered as its `IValuePlug`.
inline constexpr TUID kTimeValuePlug = makeTUID(0x02F454B2, 0x650D46FB, 0xB841F663, 0x9165FA1A);

} // namespace TTimeValueClassIds

namespace TTimeValuePreferences {

// Modes of the change handler.
enum Mode : int32 { kRead = 0, kWrite = 1 };
// Tags of the handler: 0 "Show Timecode Subframes" (option bit 0), 3 feet from the project start
// (option bit 1; no preference of this tag is registered).
enum Tag : int32 { kSubframesTag = 0, kFeetFromProjectStartTag = 3 };

// The preference's change handler. Read: value takes the option bit of tag. Write: the bit is
// set from value (non-zero sets it); when the option word changes, every open window except
// modal dialogs is redrawn. False for another tag.
bool handleChange(int32 mode, int32 tag, int32& value);

// What a preference manager offers: registers an on-off preference (stored as 0 or 1) with its
// translated title, its storage section and key, its translated preference path, its tag and its
// change handler.
using Handler = bool (*)(int32 mode, int32 tag, int32& value);
using Registrar = bool (*)(const char16* title, const char8* section, const char8* key, const char16* path,
                           int32 tag, Handler handler);
// Installed by the preference manager when it is made; null removes it.
void setRegistrar(Registrar registrar);
// The start-up step: registers "Show Timecode Subframes" (section "TTimeValue", key "Show
// Timecode Subframes", path "Transport", tag 0) through the registrar; true without one.
bool registerPreferences();

} // namespace TTimeValuePreferences
