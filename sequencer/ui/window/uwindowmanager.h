// `UWindowManager`, the window manager's state in its least form: whether a project document is
// open (flag 0x8). The project manager sets it when the first project is opened and clears it when
// the last one is removed; a change is announced to the manager's dependents (message 1) so that
// windows showing the state update. One process-wide instance, made on first use and released
// with the other singletons at exit. Main thread only.
#pragma once

#include "sequencer/base/objects/fobject.h"

class UWindowManager : public FObject {
public:
    FOBJECT_TYPE(UWindowManager, FObject)

    enum Flags : uint32 { kDocumentOpen = 0x8 };

    // The process-wide manager; null once the singletons were released.
    static UWindowManager* instance();

    uint32 getFlags() const { return flags; }
    bool isDocumentOpen() const { return (flags & kDocumentOpen) != 0; }
    // Sets or clears kDocumentOpen; a change tells the dependents.
    void setDocumentOpen(bool open);

private:
    uint32 flags = 0;
};
