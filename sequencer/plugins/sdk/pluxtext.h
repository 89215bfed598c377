// Text helpers of the plug-in base classes: 16-bit texts into fixed buffers, the narrow code page
// of the program (Windows-1252) to and from UTF-16, and reading a number out of a text. Plain
// functions with no state, so plug-in modules build them too; any thread.
#pragma once

#include "sequencer/base/objects/ftypes.h"

#include <string>

namespace Plux {

// Copies at most maxUnits - 1 units of text (null counts as empty) into out and terminates it.
void copyText(char16* out, int32 maxUnits, const char16* text);
void copyText(char16* out, int32 maxUnits, const std::u16string& text);
// The text up to its terminator, at most maxUnits units (a buffer a plug-in may have left open).
std::u16string boundedText(const char16* text, int32 maxUnits);
// Each byte widened to one unit, as the narrow texts of messages are sent.
std::u16string widenBytes(const char8* text);
// ASCII text widened into a fixed buffer.
void copyAscii(char16* out, int32 maxUnits, const char8* text);
// UTF-16 to the program's narrow code page; a unit the page does not have becomes '?'. At most
// maxBytes - 1 bytes, terminated.
void toCodePage(char8* out, int32 maxBytes, const char16* text);

// Reads a floating-point number from text: characters before the number are skipped, a ',' counts
// as '.'. False when the text holds no number.
bool scanDouble(const char16* text, double& value);
// The same for a 64-bit integer.
bool scanInt64(const char16* text, int64& value);

} // namespace Plux
