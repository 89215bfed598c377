// `IArchiveErrorReporter`: hears the class names that the archive readers (the attribute-tree
// instances of fxmlobject.h and the binary root archive) cannot create, with the archive's error
// code.
//
// One reporter at a time is installed for the process, not owned; whoever installs one puts the
// previous one back when it is done. Readers on any thread may report; the reporter must
// tolerate that.
#pragma once

#include "sequencer/base/objects/ftypes.h"

class IArchiveErrorReporter {
public:
    virtual ~IArchiveErrorReporter() = default;
    virtual void report(int32 code, const char8* text) = 0;
};

// Installs a reporter (null for none) and answers the previous one.
IArchiveErrorReporter* setArchiveErrorReporter(IArchiveErrorReporter* reporter);
void restoreArchiveErrorReporter(IArchiveErrorReporter* previous);
// Tells the installed reporter, if any.
void reportArchiveError(int32 code, const char8* text);
