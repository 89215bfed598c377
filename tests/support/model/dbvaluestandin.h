// A stand-in for the editors' decibel value in model tests: the model makes the volume value of
// audio events by the class name "PDbValue", which only the editors register. `useDbValueStandIn`
// registers a plain floating-point value (two decimals, -47..0 dB as the editors' default) under
// that name once per test program, unless a class of that name exists already.
#pragma once

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/ui/values/ufloatvalue.h"

class DbValueStandIn : public UFloatValue {
public:
    DbValueStandIn() : UFloatValue(-47.0f, 0.0f) { setPrecision(2); }
    DbValueStandIn(const DbValueStandIn& other) = default;
    CmObject* clone() const override { return new DbValueStandIn(*this); }
    static FUnknown* make() { return static_cast<FObject*>(new DbValueStandIn); }
};

inline void useDbValueStandIn() {
    static const MetaClass* record = [] {
        ClassFactory* factory = ClassFactory::instance();
        if (!factory || factory->findByName("PDbValue")) return static_cast<const MetaClass*>(nullptr);
        // Lives as long as the program, as the factory keeps a bare pointer to it.
        return static_cast<const MetaClass*>(
            new MetaClass("PDbValue", &DbValueStandIn::make, nullptr, &UFloatValue::metaClass, 0));
    }();
    (void)record;
}
