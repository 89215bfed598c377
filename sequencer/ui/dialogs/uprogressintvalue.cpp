/*
 * Hands each value to the base class before the event check, so handlers run by that check come
 * after it.
 */
#include "sequencer/ui/dialogs/uprogressintvalue.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/ui/window/controller/ucontroller.h"

CMOBJECT_REGISTER(UProgressIntValue, UIntValue, 0)

void UProgressIntValue::setValue(int32 newValue) {
    UIntValue::setValue(newValue);
    if (UController* controller = UController::instance()) controller->checkEvents();
}
