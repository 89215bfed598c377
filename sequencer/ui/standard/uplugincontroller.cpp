#include "sequencer/ui/standard/uplugincontroller.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/ui/values/controllers/icontroller.h"

CMOBJECT_REGISTER(UPluginController, FController, 0)

UPluginController::UPluginController(IController* caller) : caller(caller) {
    if (caller) caller->addRef();
}

UPluginController::UPluginController(const UPluginController& other)
    : FController(other), caller(other.caller) {
    if (caller) caller->addRef();
}

UPluginController::~UPluginController() {
    if (caller) caller->release();
}

int32 UPluginController::handleMessage(FMessage* message) {
    return caller ? caller->handleMessage(message) : FController::handleMessage(message);
}

UValue* UPluginController::findValue(const char8* name) {
    return caller ? caller->findValue(name) : FController::findValue(name);
}

bool UPluginController::checkCondition(const char8* name) {
    return caller ? caller->checkCondition(name) : FController::checkCondition(name);
}

FUnknown* UPluginController::getObject(const char8* name) {
    return caller ? caller->getObject(name) : FController::getObject(name);
}

bool UPluginController::setObject(FUnknown* object, const char8* name, bool shared) {
    return caller ? caller->setObject(object, name, shared) : FController::setObject(object, name, shared);
}

UView* UPluginController::createView(const char8* name, UIViewElement* element) {
    return caller ? caller->createView(name, element) : FController::createView(name, element);
}

UView* UPluginController::onViewCreated(UView* view, UIViewElement* element) {
    return caller ? caller->onViewCreated(view, element) : FController::onViewCreated(view, element);
}

void UPluginController::onViewBuilt(UView* view, UIViewElement* element) {
    if (caller)
        caller->onViewBuilt(view, element);
    else
        FController::onViewBuilt(view, element);
}
