#include "sequencer/mixer/midi/events/psysexevent.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/foundation/archives/cmarchive.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/streams/fstream.h"

#include <cstring>

CMOBJECT_REGISTER(PSysexChunk, CmObject, 0)
CMOBJECT_REGISTER(PSysexEvent, PMidiEvent, 0)

namespace {

constexpr uint8 kEndOfExclusive = 0xF7;

// The attribute keys of chunk index: the name followed by the one character '0' + index.
void chunkKey(char8 (&key)[16], const char8* name, int32 index) {
    const size_t length = std::strlen(name);
    std::memcpy(key, name, length);
    key[length] = char8('0' + index);
    key[length + 1] = 0;
}

// Chunk indices whose key character stays a single byte after '0'.
constexpr int32 kMaxChunks = 0xFF - '0' + 1;

} // namespace

// --- PSysexChunk

PSysexChunk::PSysexChunk() {
    bytes.setDelta(kGrowStep);
}

PSysexChunk::PSysexChunk(const PSysexChunk& other) : CmObject(other) {
    bytes.setDelta(kGrowStep);
    append(other.bytes.getMemory(), other.getLength());
}

bool PSysexChunk::setData(const void* data, int32 length) {
    if (!data) return false;
    if (length < 1) {
        // Up to and including the first end-of-exclusive byte.
        // Byte by byte, so that nothing beyond it is read.
        const auto* scan = static_cast<const uint8*>(data);
        int32 found = 0;
        while (found < kMaxScan && scan[found] != kEndOfExclusive) ++found;
        if (found == kMaxScan) return false;
        length = found + 1;
    }
    if (!bytes.grow(uint32(length))) return false;
    return append(data, length);
}

bool PSysexChunk::append(uint8 byte) {
    return bytes.put(byte);
}

bool PSysexChunk::append(const void* data, int32 length) {
    if (length <= 0) return true;
    if (!data) return false;
    return bytes.put(data, uint32(length));
}

void PSysexChunk::clear() {
    bytes.setFillSize(0);
}

uint8 PSysexChunk::getByte(int32 index) const {
    if (index < 0 || index >= getLength()) return 0;
    return static_cast<const uint8*>(bytes.getMemory())[index];
}

bool PSysexChunk::isComplete() const {
    return getLength() > 0 && getByte(getLength() - 1) == kEndOfExclusive;
}

bool PSysexChunk::save(CmArchive& archive) {
    FStream* stream = archive.getStream();
    if (!stream) return false;
    const uint32 count = uint32(getLength());
    if (!stream->writeUInt32(count) || !stream->writeUInt32(count)) return false;
    return count == 0 || stream->writeRaw(bytes.getMemory(), count) == int64(count);
}

bool PSysexChunk::load(CmArchive& archive) {
    FStream* stream = archive.getStream();
    if (!stream) return false;
    // The binary form of a buffer: readBuffer bounds the count by what the stream still holds
    // before it allocates. The second value is the stored count again; only the first one counts.
    Buffer loaded;
    if (!readBuffer(*stream, loaded)) return false;
    loaded.setFillSize(loaded.getSize());
    loaded.setDelta(kGrowStep);
    bytes.take(loaded);
    return true;
}

bool PSysexChunk::storeAttributes(FAttributes& attributes) {
    const int32 count = getLength();
    bool stored = attributes.setInt("ChunkSize0", count);
    return attributes.setBinary("Chunk0", bytes.getMemory(), uint32(count), true) && stored;
}

bool PSysexChunk::restoreAttributes(FAttributes& attributes) {
    int64 chunks = 1;
    attributes.getInt("ChunkCounter", chunks);
    if (chunks < 1) return true;
    const int32 last = chunks > kMaxChunks ? kMaxChunks : int32(chunks);
    for (int32 i = 0; i < last; ++i) {
        char8 sizeKey[16];
        char8 dataKey[16];
        chunkKey(sizeKey, "ChunkSize", i);
        chunkKey(dataKey, "Chunk", i);
        int64 size = 0;
        if (!attributes.getInt(sizeKey, size) || size < 0) return false;
        const void* data = attributes.getBinaryData(dataKey);
        const uint32 held = data ? attributes.getBinarySize(dataKey) : 0;
        // The stored size is bounded by the bytes the entry really holds.
        if (uint64(size) > held || (size > 0 && !data)) return false;
        if (!append(data, int32(size))) return false;
    }
    return chunks <= kMaxChunks;
}

// --- PSysexEvent

PSysexEvent::PSysexEvent() : PMidiEvent(kSysex, 0, 0) {}

PSysexEvent::PSysexEvent(const char8* data, int32 length) : PMidiEvent(kSysex, 0, 0) {
    setData(data, length);
}

PSysexEvent::PSysexEvent(PSysexChunk* chunk) : PMidiEvent(kSysex, 0, 0) {
    if (chunk) chunk->addRef();
    setPayload(chunk);
}

PSysexEvent::PSysexEvent(const PSysexEvent& other) : PMidiEvent(other) {
    // The event part copied the pointer; the copy holds a reference of its own.
    if (PSysexChunk* chunk = getChunk()) chunk->addRef();
}

PSysexEvent::~PSysexEvent() {
    if (PSysexChunk* chunk = getChunk()) chunk->release();
    setPayload(nullptr);
}

PSysexChunk* PSysexEvent::ensureChunk() {
    if (!getChunk()) setPayload(new PSysexChunk);
    return getChunk();
}

bool PSysexEvent::setData(const void* data, int32 length) {
    return ensureChunk()->setData(data, length);
}

bool PSysexEvent::appendByte(int32 byte) {
    return ensureChunk()->append(uint8(byte));
}

bool PSysexEvent::append(const void* data, int32 length) {
    return ensureChunk()->append(data, length);
}

int32 PSysexEvent::getDataLength() const {
    return getChunk() ? getChunk()->getLength() : 0;
}

const CmBuffer& PSysexEvent::getData() const {
    static const CmBuffer empty;
    return getChunk() ? getChunk()->getBuffer() : empty;
}

uint8 PSysexEvent::getByte(int32 index) const {
    return getChunk() ? getChunk()->getByte(index) : 0;
}

bool PSysexEvent::isComplete() const {
    return getChunk() && getChunk()->isComplete();
}
