#include "sequencer/ui/values/controllers/fdelegatingcontroller.h"

FDelegatingController::FDelegatingController(IController* target) : target(target) {
    if (target) target->addRef();
}

FDelegatingController::~FDelegatingController() {
    if (target) target->release();
    target = nullptr;
}

void FDelegatingController::setTarget(IController* newTarget) {
    if (newTarget == target) return;
    // Taken before the old one goes: the new target may be kept alive only by the old.
    if (newTarget) newTarget->addRef();
    IController* old = target;
    target = newTarget;
    if (old) old->release();
}

tresult FDelegatingController::queryInterface(const TUID& id, void** obj) {
    if (!obj) return kInvalidArgument;
    if (id == FUnknown::iid || id == IController::iid) {
        addRef();
        *obj = static_cast<IController*>(this);
        return kResultOk;
    }
    if (target) return target->queryInterface(id, obj);
    *obj = nullptr;
    return kNoInterface;
}

int32 FDelegatingController::handleMessage(FMessage* message) {
    return target ? target->handleMessage(message) : 0;
}

UValue* FDelegatingController::findValue(const char8* name) {
    return target ? target->findValue(name) : nullptr;
}

bool FDelegatingController::checkCondition(const char8* name) {
    return target && target->checkCondition(name);
}

FUnknown* FDelegatingController::getObject(const char8* name) {
    return target ? target->getObject(name) : nullptr;
}

bool FDelegatingController::setObject(FUnknown*, const char8*, bool) {
    return false;
}

UView* FDelegatingController::createView(const char8* name, UIViewElement* element) {
    return target ? target->createView(name, element) : nullptr;
}

UView* FDelegatingController::onViewCreated(UView* view, UIViewElement* element) {
    return target ? target->onViewCreated(view, element) : view;
}

void FDelegatingController::onViewBuilt(UView* view, UIViewElement* element) {
    if (target) target->onViewBuilt(view, element);
}
