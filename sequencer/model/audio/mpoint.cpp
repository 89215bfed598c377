#include "sequencer/model/audio/mpoint.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/foundation/archives/cmarchive.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/streams/fstream.h"

CMOBJECT_REGISTER(MPoint, CmObject, 0)

bool MPoint::writePoint(FStreamer& streamer) const {
    return streamer.writeDouble(x) && streamer.writeDouble(y);
}

bool MPoint::readPoint(FStreamer& streamer) {
    double readX = 0.0, readY = 0.0;
    if (!streamer.readDouble(readX) || !streamer.readDouble(readY)) return false;
    x = readX;
    y = readY;
    return true;
}

bool MPoint::save(CmArchive& archive) {
    FStream* stream = archive.getStream();
    if (!stream) return false;
    writePoint(*stream);
    return archive.checkStream() == 0;
}

bool MPoint::load(CmArchive& archive) {
    FStream* stream = archive.getStream();
    if (!stream) return false;
    readPoint(*stream);
    return archive.checkStream() == 0;
}

bool MPoint::storeAttributes(FAttributes& attributes) {
    attributes.setFloat(kXKey, x);
    attributes.setFloat(kYKey, y);
    return true;
}

bool MPoint::restoreAttributes(FAttributes& attributes) {
    double value = 0.0;
    if (attributes.getFloat(kXKey, value)) x = value;
    if (attributes.getFloat(kYKey, value)) y = value;
    return true;
}

int32 MPointKey::compare(const CmObject* other) const {
    if (!other || !other->isTypeOf("MPoint")) return 0;
    const double pointX = static_cast<const MPoint*>(other)->x;
    if (pointX > x) return -1;
    if (pointX < x) return 1;
    return 0;
}
