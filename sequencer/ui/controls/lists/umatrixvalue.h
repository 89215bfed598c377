// `UMatrixValue`: an integer value that owns the definition (`UMatrixDef`) of a table. A skin's
// "matrix" element bound to one builds its matrix view over that definition.
//
// This is its least form: the value and the definition it owns. The data-source interface, the
// row selection through the value and the plug columns come with the plug matrix.
//
// Also created by class id alone (kClassId), for components that ask the class factory for a
// table value.
//
// Reference counted; the value holds one reference to its definition, and a copy shares it. Main
// thread only.
#pragma once

#include "sequencer/ui/values/uintvalue.h"

class UMatrixDef;

class UMatrixValue : public UIntValue {
public:
    CMOBJECT_CLASS(UMatrixValue, UIntValue)

    // {C1B3E7B4-72C5-4C60-8ED7-01E1DA039AB6}: the class id the factory creates a value by.
    static constexpr TUID kClassId = makeTUID(0xC1B3E7B4, 0x72C54C60, 0x8ED701E1, 0xDA039AB6);

    // A value 0..1 over a new base definition.
    UMatrixValue();
    // Takes over the caller's reference; null makes a base definition.
    explicit UMatrixValue(UMatrixDef* definition);
    UMatrixValue(const UMatrixValue& other);
    UMatrixValue& operator=(const UMatrixValue&) = delete;
    ~UMatrixValue() override;

    CmObject* clone() const override { return new UMatrixValue(*this); }

    // Never null; no reference added.
    UMatrixDef* getDefinition() const { return definition; }

private:
    UMatrixDef* definition;
};
