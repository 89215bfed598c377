/*
 * Writes and reads the values of two constant maps in two forms: named attributes, and a bare
 * binary sequence in the archive's stream. Both directions must agree on names, types and order,
 * and every step reports failure through its result.
 */
#include "tests/model/time/conversion/timemaps.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/foundation/archives/cmarchive.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/streams/fstream.h"

CMOBJECT_REGISTER(StoredTempoMap, CmObject, 0)
CMOBJECT_REGISTER(StoredSignatureMap, CmObject, 0)

bool StoredTempoMap::storeAttributes(FAttributes& attributes) {
    return attributes.setFloat("Tempo", tempo);
}

bool StoredTempoMap::restoreAttributes(FAttributes& attributes) {
    return attributes.getFloat("Tempo", tempo);
}

bool StoredTempoMap::save(CmArchive& archive) {
    // The stream check comes after the write, so a failure the archive has noticed also makes the
    // save fail.
    return archive.getStream()->writeFloat(tempo) && archive.checkStream() == 0;
}

bool StoredTempoMap::load(CmArchive& archive) {
    return archive.getStream()->readFloat(tempo) && archive.checkStream() == 0;
}

bool StoredSignatureMap::storeAttributes(FAttributes& attributes) {
    return attributes.setInt("Numerator", numerator) && attributes.setInt("Denominator", denominator);
}

bool StoredSignatureMap::restoreAttributes(FAttributes& attributes) {
    return attributes.getInt("Numerator", numerator) && attributes.getInt("Denominator", denominator);
}

bool StoredSignatureMap::save(CmArchive& archive) {
    FStream* stream = archive.getStream();
    // The numbers carry no names, so load must read numerator and denominator in this same order.
    return stream->writeInt32(numerator) && stream->writeInt32(denominator) && archive.checkStream() == 0;
}

bool StoredSignatureMap::load(CmArchive& archive) {
    FStream* stream = archive.getStream();
    return stream->readInt32(numerator) && stream->readInt32(denominator) && archive.checkStream() == 0;
}
