/*
 * Keeps a raw pointer to a value in step with two links on that value, the dependent link and the
 * controller link. setValue makes both, and forgetValue undoes them when another value comes or
 * the handle goes. The copy constructor makes only the dependent link, so a copy watches the value
 * without controlling it.
 */
#include "sequencer/editors/mixer/pparameter.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/ui/values/uvalue.h"

CMOBJECT_REGISTER(PParameter, CmObject, 0)

PParameter::PParameter(const PParameter& other) : CmObject(other), name(other.name), value(other.value) {
    if (value) value->addDependent(this);
}

PParameter::PParameter(const char16* text, UValue* newValue) {
    name.assign(text ? text : u"");
    setValue(newValue);
}

PParameter::~PParameter() {
    forgetValue();
}

void PParameter::forgetValue() {
    if (!value) return;
    UValue* old = value;
    // Cleared before the calls on the old value, so a notification they cause finds no value here.
    value = nullptr;
    old->removeDependent(this);
    // The value may have another controller by now, for instance when this handle is a copy; that
    // one stays.
    if (old->getController() == this) old->setController(nullptr, old->getTag(), false);
}

void PParameter::setValue(UValue* newValue) {
    if (newValue == value) {
        // Setting the same value again takes control back, which is how a copy can become the
        // controller.
        if (value) value->setController(this, value->getTag(), false);
        return;
    }
    forgetValue();
    value = newValue;
    if (!value) return;
    value->addDependent(this);
    value->setController(this, value->getTag(), false);
}

void PParameter::notify(CmObject* sender, int32 message) {
    if (value && sender == static_cast<CmObject*>(value) && message == UValue::kDestroyed) {
        // The value is going: its controller is no longer asked for.
        UValue* old = value;
        value = nullptr;
        old->removeDependent(this);
        return;
    }
    CmObject::notify(sender, message);
}

int32 PParameter::getTag() const {
    return value ? value->getTag() : -1;
}

int32 PParameter::getIntValue() const {
    return value ? value->getValue() : -1;
}

void PParameter::setIntValue(int32 number) {
    if (!value) return;
    value->setValue(number);
    // Sent even when number equals the integer already held.
    notifyChanged(UValue::kChanged);
}

bool PParameter::isEqual(const CmObject* other) const {
    if (!other || !value) return false;
    if (other == this) return true;
    if (!other->isTypeOf("PParameter", true)) return false;
    auto* parameter = static_cast<const PParameter*>(other);
    return parameter->value && parameter->getTag() == getTag() && parameter->name == name;
}
