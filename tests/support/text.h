// Program text for test checks and messages: strings as UTF-8 std::string, paths as their
// full text. Any thread.
#pragma once

#include "sequencer/base/objects/ftypes.h"

#include <string>

class ConstString;
class FPath;
class String;

// The text as UTF-8, whether the string holds narrow (Windows-1252) or wide text.
std::string utf8(const ConstString& text);
// The text in the program's narrow code page (Windows-1252), as String::text8 answers it, whether
// the string holds narrow or wide text; the string itself is left as it is.
std::string text8(const ConstString& text);
// The same of a wide C text; a null pointer answers "<null>", so that a check tells a missing
// text from an empty one.
std::string text8(const char16* text);
// The full path ("C:\a\b.txt" form).
String pathText(const FPath& path);
// The path as the native file system names it ("/a/b.txt"); fails the running test when it has
// no native form.
std::string nativeText(const FPath& path);
