#include "sequencer/foundation/streams/fstreamcast.h"

#include "sequencer/foundation/streams/fstream.h"

FStream* castToFStream(FUnknown* pointer) {
    CmObject* object = pointer ? castToCmObject(pointer) : nullptr;
    return object && object->isTypeOf("FStream", true) ? static_cast<FStream*>(object) : nullptr;
}
