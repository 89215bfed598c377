#include "sequencer/ui/values/gcommandvalue.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/ui/commands/gcommand.h"
#include "sequencer/ui/commands/gcommandmanager.h"

CMOBJECT_REGISTER(GCommandValue, UValue, 0)

namespace {

// How a command reads the integer of the value that reports an edit to it.
bool readValueInteger(CmObject* object, int32& integer) {
    UValue* value = UValue::cast(object);
    if (!value) return false;
    integer = value->getValue();
    return true;
}

void installReader() {
    GCommand::setValueIntegerReader(&readValueInteger);
}

// Installed while static data are initialised, so that every value whose controller is a command
// (not only the command values) can trigger it; each command value installs it again, in case
// someone replaced it.
[[maybe_unused]] const bool readerInstalled = (installReader(), true);

} // namespace

GCommandValue::GCommandValue() {
    installReader();
}

GCommandValue::GCommandValue(const GCommandValue& other) : UValue(other) {
    installReader();
}

GCommandValue::GCommandValue(GCommand* command) {
    installReader();
    if (command) setController(command, 0, false);
}

GCommandValue::GCommandValue(const char8* category, const char8* name) {
    installReader();
    GCommandManager* manager = GCommandManager::instance();
    GCommand* command = manager && category && name ? manager->findCommand(category, name) : nullptr;
    if (command) setController(command, 0, false);
}

GCommand* GCommandValue::getCommand() const {
    CmObject* object = getController();
    return object && object->isTypeOf("GCommand") ? static_cast<GCommand*>(object) : nullptr;
}
