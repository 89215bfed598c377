#include "sequencer/base/values/upoint.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/foundation/archives/cmarchive.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/streams/fstream.h"

CMOBJECT_REGISTER(UPoint, CmObject, 0)

bool UPoint::load(CmArchive& archive) {
    FStream* stream = archive.getStream();
    if (!stream) return false;
    // Memory streams stop at their end without reporting an error, so a short read is caught
    // here; the point keeps its old coordinates rather than half a new one.
    int32 newX = 0;
    int32 newY = 0;
    if (!stream->readInt32(newX) || !stream->readInt32(newY)) return false;
    if (archive.checkStream() != 0) return false;
    x = newX;
    y = newY;
    return true;
}

bool UPoint::save(CmArchive& archive) {
    FStream* stream = archive.getStream();
    if (!stream) return false;
    stream->writeInt32(x);
    stream->writeInt32(y);
    return archive.checkStream() == 0;
}

bool UPoint::storeAttributes(FAttributes& attributes) {
    attributes.setInt("H", x);
    attributes.setInt("V", y);
    return true;
}

bool UPoint::restoreAttributes(FAttributes& attributes) {
    attributes.getInt("H", x);
    attributes.getInt("V", y);
    return true;
}
