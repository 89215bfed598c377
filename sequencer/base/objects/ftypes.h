// Fixed-width types, text characters and interface result codes shared by the whole program.
//
// Stored and exchanged values always use these widths: Windows' 32-bit `long` and 16-bit
// `wchar_t` have no counterpart on Linux, so program text in 16 bits is `char16` (UTF-16)
// and never `wchar_t`.
#pragma once

#include <cstddef>
#include <cstdint>

using int8 = int8_t;
using uint8 = uint8_t;
using int16 = int16_t;
using uint16 = uint16_t;
using int32 = int32_t;
using uint32 = uint32_t;
using int64 = int64_t;
using uint64 = uint64_t;

// Narrow text: bytes in the program's fixed code page (Windows-1252), or UTF-8 where a
// format asks for it.
using char8 = char;
// Wide text: UTF-16 code units.
using char16 = char16_t;

// Result of an interface operation.
using tresult = int32;

enum : tresult {
    kResultOk = 0,
    kResultTrue = kResultOk,
    kResultFalse = 1,
    kNotImplemented = static_cast<tresult>(0x80004001),
    kNoInterface = static_cast<tresult>(0x80004002),
    kResultFailed = static_cast<tresult>(0x80004005),
    kUnexpected = static_cast<tresult>(0x8000FFFF),
    kOutOfMemory = static_cast<tresult>(0x8007000E),
    kInvalidArgument = static_cast<tresult>(0x80070057),
};
