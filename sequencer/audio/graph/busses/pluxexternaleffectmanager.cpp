/*
 * Consumes the external-effect block of a settings stream so that the reader behind it stays in
 * step, keeping none of its contents.
 */
#include "sequencer/audio/graph/busses/pluxexternaleffectmanager.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/objects/onetimeprocedure.h"
#include "sequencer/foundation/archives/cmarchive.h"
#include "sequencer/foundation/streams/fstream.h"

CMOBJECT_REGISTER(PluxExternalEffectManager, PDevice, 0)

namespace {

const OneTimeProcedure externalEffectsAtStartUp(true, &PluxExternalEffectManager::startUp,
                                                "PluxExternalEffectManager", 54);

} // namespace

bool PluxExternalEffectManager::startUp() {
    return true;
}

bool PluxExternalEffectManager::readLegacyState(CmArchive& archive) {
    FStream* stream = archive.getStream();
    int32 count = 0;
    // Zero and negative counts both pass, and nothing after the count is read.
    return stream && stream->readInt32(count) && count < 1;
}

bool PluxExternalEffectManager::skipState(CmArchive& archive) {
    FStream* stream = archive.getStream();
    int32 version = 0, length = 0;
    if (!stream || !stream->readInt32(version) || !stream->readInt32(length) || length < 0) return false;
    const int64 remaining = stream->remainingBytes();
    // A negative remainder skips this test and leaves the seek result below to decide. With 60
    // bytes left, a length of 100 is refused before the stream moves.
    if (remaining >= 0 && length > remaining) return false;
    const int64 from = stream->tell();
    return stream->seek(length, FStreamer::kSeekCurrent) == from + length;
}
