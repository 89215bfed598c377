// The answer of a back end object's queryInterface for an interface it has: the object takes a
// reference and hands out that interface.
#pragma once

#include "sequencer/base/objects/fobject.h"

namespace Graphics {

template <class Interface> tresult answerInterface(FObject* object, Interface* face, void** obj) {
    object->addRef();
    *obj = face;
    return kResultOk;
}

} // namespace Graphics
