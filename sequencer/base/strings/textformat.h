// printf-style formatting into narrow or UTF-16 buffers, with the conversions of the Windows C
// runtime that the program's formats are written for. This is the one place where a format's
// meaning is decided.
//
// Conversions: d i u o x X c C s S f F e E g G a A p %. Flags "-+ #0", width and precision
// (also '*') as in C.
// Integer sizes: none, "h", "hh" as in C; "l" and "I32" are 32 bits (Windows' long); "ll", "I64",
// "I", "j", "z", "t" and "q" are 64 bits. "L" with a floating-point conversion is long double.
// Text: in a narrow format "%s" takes a char8 text and "%ls", "%ws", "%S" a char16 text; in a
// UTF-16 format "%s" takes a char16 text and "%hs", "%S" a char8 text ("%ls", "%ws" stay char16).
// "%c" follows the same rule for one character (passed as int). A text of the other width is
// converted through the program's code page (Windows-1252; '?' for what it cannot hold). A null
// text prints "(null)".
// "%p" prints 16 upper-case hexadecimal digits, as on Windows.
// "%n" writes nothing: its pointer argument is consumed and ignored, so a format can never store
// through an argument.
// Numbers always use the C locale ('.' as decimal point), whatever the process locale is.
//
// Output longer than capacity - 1 units is cut there; the result is always terminated when
// capacity > 0. Pure functions: any thread may call them.
#pragma once

#include "sequencer/base/objects/ftypes.h"

#include <cstdarg>

// Both return the number of units written, without the terminator.
int32 formatText8(char8* out, int32 capacity, const char8* format, va_list args);
int32 formatText16(char16* out, int32 capacity, const char16* format, va_list args);

int32 printText8(char8* out, int32 capacity, const char8* format, ...);
int32 printText16(char16* out, int32 capacity, const char16* format, ...);
