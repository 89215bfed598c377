// The file written beside another before it takes that file's place, or kept beside it: one
// rule for every save that replaces a file (write beside, sync, rename over) and for the copies
// kept of files that could not be read. Any thread.
#pragma once

#include "sequencer/base/objects/ftypes.h"
#include "sequencer/foundation/files/fdurablefile.h"

class FNPath;
class FPath;
class String;

// The name of the file beside target: target's name followed by suffix, with a "." in front
// when hidden (so that the user's folder listing does not show it).
String besideName(const FPath& target, const char8* suffix = fdurable::kSavingSuffix, bool hidden = false);
// target's path with that name, in target's folder.
FNPath besidePath(const FNPath& target, const char8* suffix = fdurable::kSavingSuffix, bool hidden = false);
