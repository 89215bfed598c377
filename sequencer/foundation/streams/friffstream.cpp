#include "sequencer/foundation/streams/friffstream.h"

#include "sequencer/foundation/streams/fstream.h"

namespace {

constexpr int64 kMaxPosition = 0x7FFFFFFF;

} // namespace

int64 FRiffStream::position32() {
    if (!stream) return -1;
    int64 position = stream->tell();
    return position < 0 || position > kMaxPosition ? -1 : position;
}

bool FRiffStream::beginForm(int32 formType, int32 size) {
    if (!stream) return false;
    stream->rewind();
    return stream->writeInt32(kRiffId) && stream->writeInt32(size) && stream->writeInt32(formType);
}

bool FRiffStream::endForm() {
    int64 position = position32();
    if (position < 12) return false;
    stream->rewind();
    if (stream->seek(4, FStreamer::kSeekCurrent) != 4) return false;
    return stream->writeInt32(static_cast<int32>(position - 12));
}

bool FRiffStream::beginList(int32 id, int32 type, int32 size) {
    int64 position = position32();
    if (position < 0 || position > kMaxPosition - 12) return false;
    listStart = static_cast<int32>(position);
    return stream->writeInt32(id) && stream->writeInt32(size) && stream->writeInt32(type);
}

bool FRiffStream::endList() {
    int64 position = position32();
    int64 n = position - listStart - 12;
    if (position < 0 || n < 0) return false;
    if (stream->seek(-(n + 8), FStreamer::kSeekCurrent) < 0) return false;
    if (!stream->writeInt32(static_cast<int32>(n))) return false;
    return stream->seek(n + 4, FStreamer::kSeekCurrent) >= 0;
}

bool FRiffStream::beginChunk(int32 id, int32 size) {
    int64 position = position32();
    if (position < 0 || position > kMaxPosition - 8) return false;
    chunkStart = static_cast<int32>(position);
    return stream->writeInt32(id) && stream->writeInt32(size);
}

bool FRiffStream::endChunk() {
    int64 position = position32();
    int64 n = position - (static_cast<int64>(chunkStart) + 8);
    if (position < 0 || n < 0) return false;
    if (stream->seek(-(n + 4), FStreamer::kSeekCurrent) < 0) return false;
    if (!stream->writeInt32(static_cast<int32>(n))) return false;
    return stream->seek(n, FStreamer::kSeekCurrent) >= 0;
}

bool FRiffStream::readFormHeader(int32& formType, int32& size) {
    formType = size = 0;
    if (!stream) return false;
    stream->rewind();
    int32 id = 0;
    if (!stream->readInt32(id) || id != kRiffId) return false;
    if (!stream->readInt32(size)) return false;
    if (!stream->readInt32(formType)) {
        size = 0;
        return false;
    }
    return true;
}

bool FRiffStream::readListHeader(int32& id, int32& type, int32& size) {
    id = type = size = 0;
    return stream && stream->readInt32(id) && stream->readInt32(size) && stream->readInt32(type);
}

bool FRiffStream::readChunkHeader(int32& id, int32& size) {
    id = size = 0;
    return stream && stream->readInt32(id) && stream->readInt32(size);
}

int64 FRiffStream::seek(int64 position, int32 mode) {
    return stream ? stream->seek(position, mode) : -1;
}
