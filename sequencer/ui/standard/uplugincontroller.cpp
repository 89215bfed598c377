#include "sequencer/ui/standard/uplugincontroller.h"

#include "sequencer/base/objects/metaclass.h"

CMOBJECT_REGISTER(UPluginController, FController, 0)

UPluginController::UPluginController(IController* target) {
    caller.setTarget(target);
}

UPluginController::UPluginController(const UPluginController& other) : FController(other) {
    caller.setTarget(other.getCaller());
}

UPluginController::~UPluginController() = default;

// Without a caller the delegating part answers as an empty controller does; only the named
// objects stay this controller's own then.
int32 UPluginController::handleMessage(FMessage* message) {
    return caller.handleMessage(message);
}

UValue* UPluginController::findValue(const char8* name) {
    return caller.findValue(name);
}

bool UPluginController::checkCondition(const char8* name) {
    return caller.checkCondition(name);
}

FUnknown* UPluginController::getObject(const char8* name) {
    return getCaller() ? caller.getObject(name) : FController::getObject(name);
}

bool UPluginController::setObject(FUnknown* object, const char8* name, bool shared) {
    // The delegating part stores nothing; a module's controller decides for itself.
    if (IController* target = getCaller()) return target->setObject(object, name, shared);
    return FController::setObject(object, name, shared);
}

UView* UPluginController::createView(const char8* name, UIViewElement* element) {
    return caller.createView(name, element);
}

UView* UPluginController::onViewCreated(UView* view, UIViewElement* element) {
    return caller.onViewCreated(view, element);
}

void UPluginController::onViewBuilt(UView* view, UIViewElement* element) {
    caller.onViewBuilt(view, element);
}
