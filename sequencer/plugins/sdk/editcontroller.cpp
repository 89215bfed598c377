#include "sequencer/plugins/sdk/editcontroller.h"

namespace Plux {

EditController::EditController() = default;

EditController::~EditController() {
    if (componentHandler) componentHandler->release();
    if (componentHandler2) componentHandler2->release();
}

tresult EditController::queryInterface(const TUID& iid, void** obj) {
    PLUX_QUERY(iid, obj, IPluxEditController)
    PLUX_QUERY(iid, obj, IPluxEditController2)
    return ComponentBase::queryInterface(iid, obj);
}

tresult EditController::beginEdit(ParamID id) {
    return componentHandler ? componentHandler->beginEdit(id) : kResultFalse;
}

tresult EditController::performEdit(ParamID id, ParamValue valueNormalized) {
    return componentHandler ? componentHandler->performEdit(id, valueNormalized) : kResultFalse;
}

tresult EditController::endEdit(ParamID id) {
    return componentHandler ? componentHandler->endEdit(id) : kResultFalse;
}

tresult EditController::startGroupEdit() {
    return componentHandler2 ? componentHandler2->startGroupEdit() : kNotImplemented;
}

tresult EditController::finishGroupEdit() {
    return componentHandler2 ? componentHandler2->finishGroupEdit() : kNotImplemented;
}

tresult EditController::setDirty(bool state) {
    return componentHandler2 ? componentHandler2->setDirty(state) : kNotImplemented;
}

tresult EditController::requestOpenEditor(const char8* name) {
    return componentHandler2 ? componentHandler2->requestOpenEditor(name) : kNotImplemented;
}

void EditController::editorDestroyed(CPluginView*) {}

void EditController::editorAttached(CPluginView*) {}

void EditController::editorRemoved(CPluginView*) {}

Parameter* EditController::getParameterObject(ParamID id) {
    return parameters.getParameter(id);
}

tresult EditController::getParameterInfoByTag(ParamID id, ParameterInfo& info) {
    Parameter* parameter = getParameterObject(id);
    if (!parameter) return kResultFalse;
    info = parameter->getInfo();
    return kResultOk;
}

tresult EditController::initialize(FUnknown* context) {
    return ComponentBase::initialize(context);
}

tresult EditController::terminate() {
    parameters.removeAll();
    setComponentHandler(nullptr);
    return ComponentBase::terminate();
}

tresult EditController::setComponentState(IPluxStream*) {
    return kNotImplemented;
}

tresult EditController::setState(IPluxStream*) {
    return kNotImplemented;
}

tresult EditController::getState(IPluxStream*) {
    return kNotImplemented;
}

int32 EditController::getParameterCount() {
    return parameters.getParameterCount();
}

tresult EditController::getParameterInfo(int32 index, ParameterInfo* info) {
    Parameter* parameter = parameters.getParameterByIndex(index);
    if (!parameter || !info) return kResultFalse;
    *info = parameter->getInfo();
    return kResultOk;
}

tresult EditController::getParamStringByValue(ParamID id, ParamValue valueNormalized, String128 string) {
    Parameter* parameter = getParameterObject(id);
    if (!parameter || !string) return kResultFalse;
    parameter->toString(valueNormalized, string);
    return kResultOk;
}

tresult EditController::getParamValueByString(ParamID id, const char16* string, ParamValue* valueNormalized) {
    Parameter* parameter = getParameterObject(id);
    if (!parameter || !valueNormalized) return kResultFalse;
    return parameter->fromString(string, *valueNormalized) ? kResultOk : kResultFalse;
}

double EditController::normalizedParamToPlain(ParamID id, ParamValue valueNormalized) {
    Parameter* parameter = getParameterObject(id);
    return parameter ? parameter->toPlain(valueNormalized) : valueNormalized;
}

ParamValue EditController::plainParamToNormalized(ParamID id, double plainValue) {
    Parameter* parameter = getParameterObject(id);
    return parameter ? parameter->toNormalized(plainValue) : plainValue;
}

ParamValue EditController::getParamNormalized(ParamID id) {
    Parameter* parameter = getParameterObject(id);
    return parameter ? parameter->getNormalized() : 0.;
}

tresult EditController::setParamNormalized(ParamID id, ParamValue value) {
    Parameter* parameter = getParameterObject(id);
    if (!parameter) return kResultFalse;
    parameter->setNormalized(value);
    return kResultOk;
}

tresult EditController::setComponentHandler(IPluxComponentHandler* handler) {
    if (handler == componentHandler) return kResultOk;
    if (componentHandler) componentHandler->release();
    componentHandler = handler;
    if (componentHandler) componentHandler->addRef();
    if (componentHandler2) {
        componentHandler2->release();
        componentHandler2 = nullptr;
    }
    if (componentHandler) {
        void* answer = nullptr;
        if (componentHandler->queryInterface(IPluxComponentHandler2::iid, &answer) == kResultOk && answer)
            componentHandler2 = static_cast<IPluxComponentHandler2*>(answer);
    }
    return kResultOk;
}

IPluxPlugView* EditController::createView(const char8*) {
    return nullptr;
}

tresult EditController::setKnobMode(int32) {
    return kResultOk;
}

tresult EditController::openHelp(bool) {
    return kResultFalse;
}

tresult EditController::openAboutBox(bool) {
    return kResultFalse;
}

} // namespace Plux
