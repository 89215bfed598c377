/*
 * Registers `FUrlStream`; a clone starts without a link to any URL.
 */
#include "sequencer/foundation/net/furlstream.h"

#include "sequencer/base/objects/metaclass.h"

CMOBJECT_REGISTER(FUrlStream, NStream, 0)

CmObject* FUrlStream::clone() const {
    return new FUrlStream;
}
