// Interfaces borrowed from objects that someone else keeps alive (an attribute set, a host
// list): the query's reference is given back at once, so the caller must not release the result.
#pragma once

#include "sequencer/base/objects/fobject.h"
#include "sequencer/base/values/ftaggedvalue.h"

// The interface of object, or null when it has none or object is null; no reference is kept.
template <class Interface> Interface* interfaceOf(FUnknown* object) {
    if (!object) return nullptr;
    void* face = nullptr;
    if (object->queryInterface(Interface::iid, &face) != kResultOk || !face) return nullptr;
    auto* result = static_cast<Interface*>(face);
    result->release();
    return result;
}

// The interface of an object value, null when the value holds no object or it lacks the interface.
template <class Interface> Interface* interfaceOf(const FTaggedValue& value) {
    if (value.getKind() != FTaggedValue::kObject) return nullptr;
    return interfaceOf<Interface>(value.value.object);
}
