/*
 * Binds a value to a command by making the command its controller under tag 0, and reads the
 * binding back from that controller.
 */
#include "sequencer/ui/values/gcommandvalue.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/ui/commands/gcommand.h"
#include "sequencer/ui/commands/gcommandmanager.h"

CMOBJECT_REGISTER(GCommandValue, UValue, 0)

GCommandValue::GCommandValue() = default;

GCommandValue::GCommandValue(const GCommandValue& other) = default;

GCommandValue::GCommandValue(GCommand* command) {
    if (command) setController(command, 0, false);
}

GCommandValue::GCommandValue(const char8* category, const char8* name) {
    GCommandManager* manager = GCommandManager::instance();
    // A null manager, category or name skips the lookup, leaving command null and the controller
    // unset.
    GCommand* command = manager && category && name ? manager->findCommand(category, name) : nullptr;
    if (command) setController(command, 0, false);
}

GCommand* GCommandValue::getCommand() const {
    CmObject* object = getController();
    // The controller is only known as a CmObject, so its class is checked before the static cast.
    return object && object->isTypeOf("GCommand") ? static_cast<GCommand*>(object) : nullptr;
}
