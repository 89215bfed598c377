// Putting a value into a message: the one way the program fills the "%s" of a shown text.
#pragma once

#include "sequencer/base/objects/ftypes.h"

class ConstString;
class String;

// pattern with its first "%s" replaced by value; the value is never read as a format, so a "%"
// in a file or device name shows as it is.
String withText(const char16* pattern, const ConstString& value);
