/*
 * Shares one table definition between an integer value and its copies by reference counting, and
 * registers a way to create the value by class id.
 */
#include "sequencer/ui/controls/lists/umatrixvalue.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/ui/controls/lists/umatrixdef.h"

CMOBJECT_REGISTER(UMatrixValue, UIntValue, 0)

namespace {

FUnknown* createMatrixValueById() {
    return static_cast<FObject*>(new UMatrixValue);
}

// By class id only: no class name of its own under this entry.
const MetaClass matrixValueById(nullptr, &createMatrixValueById, &UMatrixValue::kClassId, nullptr);

} // namespace

UMatrixValue::UMatrixValue() : UMatrixValue(nullptr) {}

UMatrixValue::UMatrixValue(UMatrixDef* definition)
    : UIntValue(0, 1), definition(definition ? definition : new UMatrixDef) {}

UMatrixValue::UMatrixValue(const UMatrixValue& other) : UIntValue(other), definition(other.definition) {
    // The destructor releases once per value, so a copy needs a reference of its own.
    definition->addRef();
}

UMatrixValue::~UMatrixValue() {
    definition->release();
}
