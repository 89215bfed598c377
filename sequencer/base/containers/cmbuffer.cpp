#include "sequencer/base/containers/cmbuffer.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/foundation/archives/cmarchive.h"
#include "sequencer/foundation/streams/fstream.h"
#include "sequencer/foundation/streams/fstreamer.h"

#include <cstring>

CMOBJECT_REGISTER(CmBuffer, CmObject, 0)

namespace {

// The bytes between the position and the end, or -1 when the streamer cannot tell.
int64 remainingBytes(FStreamer& streamer) {
    int64 position = streamer.tell();
    if (position < 0) return -1;
    int64 end = streamer.seek(0, FStreamer::kSeekEnd);
    streamer.seek(position, FStreamer::kSeekSet);
    if (end < position) return -1;
    return end - position;
}

} // namespace

bool CmBuffer::isEqual(const CmObject* other) const {
    if (other == this) return true;
    if (!other || !other->isTypeOf("CmBuffer")) return false;
    return equals(*static_cast<const CmBuffer*>(other));
}

bool CmBuffer::load(CmArchive& archive) {
    FStream* stream = archive.getStream();
    return stream && readBuffer(*stream, *this);
}

bool CmBuffer::save(CmArchive& archive) {
    FStream* stream = archive.getStream();
    return stream && writeBuffer(*stream, *this);
}

bool writeBuffer(FStreamer& streamer, const Buffer& buffer) {
    if (!streamer.writeUInt32(buffer.getSize()) || !streamer.writeUInt32(buffer.getFillSize())) return false;
    if (buffer.getSize() == 0) return true;
    return streamer.writeRaw(buffer.getMemory(), buffer.getSize()) == int64(buffer.getSize());
}

bool readBuffer(FStreamer& streamer, Buffer& buffer) {
    uint32 size = 0;
    uint32 fillSize = 0;
    if (!streamer.readUInt32(size) || !streamer.readUInt32(fillSize)) return false;
    // Both sizes come from outside: check them before anything is allocated, and keep the buffer
    // as it was when the record cannot be whole.
    if (fillSize > size || size > kMaxStoredBuffer) return false;
    int64 remaining = remainingBytes(streamer);
    if (remaining >= 0 && int64(size) > remaining) return false;
    Buffer loaded(size);
    if (loaded.getSize() != size) return false;
    if (size > 0 && streamer.readRaw(loaded.getMemory(), size) != int64(size)) return false;
    loaded.setFillSize(fillSize);
    loaded.setDelta(buffer.getDelta());
    buffer.take(loaded);
    return true;
}
