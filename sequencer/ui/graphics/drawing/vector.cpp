/*
 * Stores each component or the dimension before sending the change message, so a dependent that
 * reads back gets the new value.
 */
#include "sequencer/ui/graphics/drawing/vector.h"

namespace {

// The message of a changed value.
constexpr int32 kChanged = 1;

} // namespace

tresult Vector::queryInterface(const TUID& id, void** obj) {
    if (id == IVectorValue::iid) {
        // The caller owns this reference; the cast is needed because IVectorValue is the second
        // base, at another address.
        addRef();
        *obj = static_cast<IVectorValue*>(this);
        return kResultOk;
    }
    return FObject::queryInterface(id, obj);
}

void Vector::setDimension(int32 value) {
    dimension = value;
    notifyChanged(kChanged);
}

void Vector::setX(double value) {
    x = value;
    notifyChanged(kChanged);
}

void Vector::setY(double value) {
    y = value;
    notifyChanged(kChanged);
}

void Vector::setZ(double value) {
    z = value;
    notifyChanged(kChanged);
}

void Vector::setW(double value) {
    w = value;
    notifyChanged(kChanged);
}
