// The seam through which a child process's window is brought to the front. The window system
// layer installs its finder at start-up; without one, and so without a display, no window is
// found and `showProcessWindows` answers false.
//
// Installed while static data is initialised or on the main thread at start-up; called on the
// thread that asks (`FSystemProcess::start` and `showWindows`).
#pragma once

#include "sequencer/base/objects/ftypes.h"

class IProcessWindows {
public:
    virtual ~IProcessWindows() = default;
    // Brings the first top-level window of the process to the front; true when one was found.
    virtual bool showWindows(int32 processId) = 0;
};

// The finder is not owned; null removes it.
void setProcessWindows(IProcessWindows* finder);
IProcessWindows* getProcessWindows();
// The installed finder's answer; false without one or for a process id of 0 or less.
bool showProcessWindows(int32 processId);
