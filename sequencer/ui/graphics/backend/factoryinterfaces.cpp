/*
 * Gives both back-end factories one interface lookup and one lazily made filter factory.
 */
#include "sequencer/ui/graphics/backend/factoryinterfaces.h"

#include "sequencer/ui/graphics/backend/answerinterface.h"
#include "sequencer/ui/graphics/bitmaps/bitmapfilterfactory.h"

#include <new>

namespace Graphics {

tresult queryFactoryInterface(FObject* object, IFactory* factory, IDeviceFactory* devices, const TUID& id,
                              void** obj) {
    if (id == IFactory::iid) return answerInterface(object, factory, obj);
    if (id == IDeviceFactory::iid) return answerInterface(object, devices, obj);
    // The qualified call bypasses the object's override, which would recurse if it forwards here.
    return object->FObject::queryInterface(id, obj);
}

FUnknown* heldFilterFactory(FUnknown*& held, IFactory* context) {
    // The cast picks one FUnknown base, since the class inherits more than one.
    if (!held) held = static_cast<IBitmapFilterFactory*>(new (std::nothrow) BitmapFilterFactory(context));
    return held;
}

} // namespace Graphics
