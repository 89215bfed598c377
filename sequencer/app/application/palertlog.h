// The one helper that writes a text the user was shown (the project file's and the mixdown's
// messages) as a diagnostic log line, so that what the program told the user can be read afterwards.
#pragma once

#include "sequencer/base/objects/ftypes.h"

class ConstString;

// Writes text that was shown to the user as one line of the diagnostic log ("<area>: <text>"), so
// that what the user was told can be read afterwards; a line break of the text is written as the
// two characters "\n".
void logAlertText(const char8* area, const ConstString& text);
