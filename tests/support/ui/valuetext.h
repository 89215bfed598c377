// The text a value shows (UValue::toString) for test checks and messages. Any thread that may
// read the value.
#pragma once

#include <string>

class UValue;

// In the program's narrow code page (Windows-1252).
std::string valueText8(UValue& value);
// As UTF-16.
std::u16string valueText16(UValue& value);
// As UTF-8.
std::string valueUtf8(UValue& value);
