// The texts the application shows name a file or a kind of data in a translated pattern: each
// "%s" of the pattern stands for the argument. No other conversion is read, so a translation
// cannot make the text read arguments that are not there.
#pragma once

#include "sequencer/base/strings/fstring.h"

String substituteText(const char16* pattern, const ConstString& argument);
