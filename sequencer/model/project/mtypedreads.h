// Helpers of the model's stored forms: an object read from an archive or an attribute list that
// is kept only when it is of the class asked for, and a reference-holding slot given a new value.
#pragma once

#include "sequencer/foundation/archives/cmarchive.h"
#include "sequencer/foundation/attributes/fattributes.h"

#include <type_traits>

namespace ModelReads {

// The object under key when it is of class typeName, with one reference; else null (an object
// of another class is released).
template <class T> T* readTyped(FAttributes& attributes, const char8* key, const char8* typeName) {
    CmObject* object = attributes.getObject(key, typeName);
    if (!object) return nullptr;
    if (object->isTypeOf(typeName)) return static_cast<T*>(object);
    object->release();
    return nullptr;
}

// The next object of the archive when it is of class typeName, with one reference; else null.
template <class T> T* readTyped(CmArchive& archive, const char8* typeName) {
    CmObject* object = archive.readObject(typeName);
    if (!object) return nullptr;
    if (object->isTypeOf(typeName)) return static_cast<T*>(object);
    object->release();
    return nullptr;
}

// The slot takes over the reference of value and releases the object it held; a value the slot
// already holds gives its extra reference back.
template <class T> void replaceCounted(T*& slot, std::type_identity_t<T>* value) {
    if (slot == value) {
        if (value) value->release();
        return;
    }
    T* old = slot;
    slot = value;
    if (old) old->release();
}

} // namespace ModelReads
