// The UI controller: owner of the main loop's idle step.
//
// The idle step ends by delivering what other code left for later: the update handler's
// deferred changes, then the posted messages, then the changes those produced. Model
// operations that must see their changes delivered before they go on call `deliverPending`
// themselves. One controller per program, made by the application; main thread only, except
// `isMainThread`.
#pragma once

#include "sequencer/base/objects/fobject.h"

class UController : public FObject {
public:
    UController();
    ~UController() override;

    FOBJECT_TYPE(UController, FObject)

    // One idle step of the main loop; a nested call (from inside a delivery) returns at once.
    virtual void idle();
    // Deferred changes, posted messages, deferred changes again; nothing while idle is suspended.
    void deliverPending();

    // While suspended (a modal operation in progress), the idle step delivers nothing.
    void suspendIdle(bool state) { idleSuspended = state; }
    bool isIdleSuspended() const { return idleSuspended; }

    // True when the caller runs on the main (UI) thread: the thread that opened the platform seam.
    // False on every thread until the seam is open. Any thread.
    static bool isMainThread();

private:
    bool idleSuspended = false;
    bool inIdle = false;
};
