#include "sequencer/ui/ucontroller.h"

#include "sequencer/base/objects/updatehandler.h"
#include "sequencer/base/threads/flock.h"
#include "sequencer/base/threads/messagedispatch.h"
#include "sequencer/win/plat/eventloop.h"

UController::UController() = default;

UController::~UController() = default;

void UController::idle() {
    if (inIdle) return;
    FReentrancyGuard guard(&inIdle);
    if (!idleSuspended) deliverPending();
}

void UController::deliverPending() {
    if (idleSuspended) return;
    // Made on demand, but not once the singletons were released at exit.
    UpdateHandler* handler = UpdateHandler::instance(true);
    if (handler) handler->deliverDeferedChanges(nullptr);
    dispatchPostedMessages();
    // Messages often defer changes of their own; they arrive in the same step.
    if (handler) handler->deliverDeferedChanges(nullptr);
}

bool UController::isMainThread() {
    return plat::isMainThread();
}
