// Code-page conversion between the program's narrow text and UTF-16, and UTF-8 for the boundary
// to the operating system.
//
// The program's narrow "ANSI" code page is fixed to Windows-1252 (code page 0, the ANSI page, means
// it): stored files and byte-exact expectations rely on a single-byte page. All 256 bytes convert;
// the five bytes that Windows-1252 leaves undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) map to the C1
// controls of the same value, as Windows' own table does. UTF-16 characters that Windows-1252 cannot
// hold become '?' in whole-text conversions, and make single-character conversions fail.
//
// Code page 932 (Japanese Shift-JIS as Windows has it, where 0x5C is the backslash) converts
// through ICU's "windows-31j" converter: an invalid or truncated sequence fails the decoding, and
// a character the page cannot hold becomes '?' when encoding.
//
// UTF-8 (code page 65001) is strict when decoding: overlong forms, encoded surrogates, values above
// U+10FFFF and truncated sequences fail the whole conversion. When encoding, a lone surrogate
// becomes U+FFFD.
//
// Pure functions: any thread may call them.
#pragma once

#include "sequencer/base/objects/ftypes.h"

#include <string>

enum : uint32 {
    kCodePageAnsi = 0,       // the program's narrow page (Windows-1252)
    kCodePageThreadAnsi = 3, // the same: there is no per-thread page
    kCodePageJapanese = 932,
    kCodePageWindows1252 = 1252,
    kCodePageUtf8 = 65001,
};

// The wide twin of a Windows-1252 byte; never fails.
char16 windows1252ToUnicode(uint8 byte);
// The Windows-1252 byte of a UTF-16 unit, or -1 when the page has none.
int32 unicodeToWindows1252(char16 unit);

// True for the code pages above; every other page makes a conversion fail.
bool isKnownCodePage(uint32 codePage);

// Narrow to UTF-16 in the manner of MultiByteToWideChar with MB_ERR_INVALID_CHARS.
// inLength -1 converts up to and including the terminator (which is then counted). With a null out
// or outUnits 0 the needed number of units is returned; otherwise the number written. 0 on failure:
// an unknown page, an invalid sequence, or an out buffer that is too small.
int32 convertToWide(uint32 codePage, const char8* in, int32 inLength, char16* out, int32 outUnits);

// UTF-16 to narrow in the manner of WideCharToMultiByte without flags; the counts as above.
// usedDefault (when given) becomes true when a character was replaced by '?'.
int32 convertToMultiByte(uint32 codePage, const char16* in, int32 inLength, char8* out, int32 outBytes,
                         bool* usedDefault = nullptr);

// Over a zero-terminated input; return the units written including the terminator, 0 on failure.
int32 multiByteToWide(char16* out, const char8* in, int32 outUnits, uint32 codePage);
int32 wideToMultiByte(char8* out, const char16* in, int32 outBytes, uint32 codePage);

// Whole-text conversions for the operating-system boundary (paths, environment, terminal, X11).
// length -1 means up to the terminator. Invalid UTF-8 gives false and leaves out empty.
std::string utf16ToUtf8(const char16* text, int32 length = -1);
bool utf8ToUtf16(const char8* text, std::u16string& out, int32 length = -1);
