/*
 * Narrows an interface pointer to FStream by class name; null or another class gives null.
 */
#include "sequencer/foundation/fstreamcast.h"

#include "sequencer/foundation/fstream.h"

FStream* castToFStream(FUnknown* pointer) {
    CmObject* object = pointer ? castToCmObject(pointer) : nullptr;
    return object && object->isTypeOf("FStream", true) ? static_cast<FStream*>(object) : nullptr;
}
