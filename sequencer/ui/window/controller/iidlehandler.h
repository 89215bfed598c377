// `IIdleHandler`: a component's hook into the UI controller's idle step. Registered with
// `UController::addIdleHandler` (any thread), called on the main thread once per idle step; the
// controller holds no reference to it.
#pragma once

#include "sequencer/base/objects/fobject.h"

class IIdleHandler : public FUnknown {
public:
    virtual void onIdle() = 0;

protected:
    ~IIdleHandler() = default;
};
