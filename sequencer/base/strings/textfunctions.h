// Character tests, case mapping, natural ordering, hashing and number scanning over plain
// zero-terminated texts, narrow (Windows-1252) and UTF-16. `String` and `ConstString` build on them.
//
// Narrow bytes are classified as the C library does in the C locale (only ASCII has classes);
// UTF-16 units are classified by ICU. Case mapping is ICU's simple mapping, through Windows-1252
// for a narrow byte (a byte whose other case the page cannot hold stays unchanged).
// Pure functions: any thread may call them.
#pragma once

#include "sequencer/base/objects/ftypes.h"

bool isCharSpace(char8 c);
// Exactly U+0020, U+00A0, U+2002..U+200B, U+202F, U+205F and U+3000: tab and line breaks are no space.
bool isCharSpace(char16 c);
bool isCharAlpha(char8 c);
bool isCharAlpha(char16 c);
bool isCharAlphaNum(char8 c);
bool isCharAlphaNum(char16 c);
bool isCharDigit(char8 c);
bool isCharDigit(char16 c);
bool isCharAscii(char8 c);
bool isCharAscii(char16 c);
bool isCharUpper(char8 c);
bool isCharUpper(char16 c);
bool isCharLower(char8 c);
bool isCharLower(char16 c);

// The C library's space test (group 0 of trimming): also tab, line feed and the other controls.
bool isCharWhiteSpace(char8 c);
bool isCharWhiteSpace(char16 c);

char8 toLower(char8 c);
char16 toLower(char16 c);
char8 toUpper(char8 c);
char16 toUpper(char16 c);

// Digit runs compare by value ("file2" < "file10"); more leading zeros sort after ("file02" >
// "file2"). A null lhs is less than any non-null rhs.
int32 naturalCompare(const char8* lhs, const char8* rhs, bool caseSensitive);
int32 naturalCompare(const char16* lhs, const char16* rhs, bool caseSensitive);

// Whether both texts are there and hold the same bytes; a null text equals nothing.
bool isSameText(const char8* lhs, const char8* rhs);

// h = (h * 64 + c) mod buckets over the characters; narrow bytes are sign-extended. Null gives 0.
uint32 hashString(const char8* text, uint32 buckets);
uint32 hashString(const char16* text, uint32 buckets);

// The value of a hexadecimal digit of either case; -1 for any other byte.
int32 hexDigitValue(char8 c);

// The scanners of `ConstString` over a zero-terminated text; false leaves value unchanged.
bool scanInt64(const char8* text, int64& value, bool scanToEnd);
bool scanInt64(const char16* text, int64& value, bool scanToEnd);
bool scanUInt64(const char8* text, uint64& value, bool scanToEnd);
bool scanUInt64(const char16* text, uint64& value, bool scanToEnd);
bool scanInt32(const char8* text, int32& value, bool scanToEnd);
bool scanInt32(const char16* text, int32& value, bool scanToEnd);
bool scanUInt32(const char8* text, uint32& value, bool scanToEnd);
bool scanUInt32(const char16* text, uint32& value, bool scanToEnd);
bool scanHex(const char8* text, uint8& value, bool scanToEnd);
bool scanHex(const char16* text, uint8& value, bool scanToEnd);
bool scanFloat(const char8* text, double& value, bool scanToEnd);
bool scanFloat(const char16* text, double& value, bool scanToEnd);
