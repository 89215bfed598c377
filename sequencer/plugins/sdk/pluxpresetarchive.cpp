#include "sequencer/plugins/sdk/pluxpresetarchive.h"

#include "sequencer/foundation/streams/ipluxstream.h"

#include <cstring>

namespace Plux {

namespace {

const PresetArchive::ChunkID chunkIds[PresetArchive::kNumChunkTypes] = {
    {'P', 'L', 'X', '3'}, {'C', 'o', 'm', 'p'}, {'C', 'o', 'n', 't'},
    {'P', 'r', 'o', 'g'}, {'I', 'n', 'f', 'o'}, {'L', 'i', 's', 't'}};

bool accepted(tresult result) {
    return result == kResultOk || result == kNotImplemented;
}

bool sameId(const PresetArchive::ChunkID& a, const PresetArchive::ChunkID& b) {
    return std::memcmp(a, b, 4) == 0;
}

} // namespace

PresetArchive::PresetArchive(IPluxStream* source) : stream(source) {
    std::memset(entries, 0, sizeof(entries));
    if (stream) stream->addRef();
}

PresetArchive::~PresetArchive() {
    if (stream) stream->release();
}

const PresetArchive::ChunkID& PresetArchive::getChunkId(ChunkType type) {
    if (type < 0 || type >= kNumChunkTypes) return chunkIds[kHeader];
    return chunkIds[type];
}

bool PresetArchive::seekTo(int64 position) {
    if (!stream) return false;
    int64 landed = -1;
    stream->seek(position, 0, &landed);
    return landed == position;
}

bool PresetArchive::readId(ChunkID& id) {
    int32 read = 0;
    if (!stream || stream->read(id, 4, &read) != kResultOk) return false;
    return read == 4;
}

bool PresetArchive::readEqualId(const ChunkID& id) {
    ChunkID found;
    return readId(found) && sameId(found, id);
}

bool PresetArchive::readInt32(int32& value) {
    uint8 bytes[4];
    int32 read = 0;
    if (!stream || stream->read(bytes, 4, &read) != kResultOk || read != 4) return false;
    value = int32(uint32(bytes[0]) | uint32(bytes[1]) << 8 | uint32(bytes[2]) << 16 | uint32(bytes[3]) << 24);
    return true;
}

bool PresetArchive::readSize(int64& value) {
    uint8 bytes[8];
    int32 read = 0;
    if (!stream || stream->read(bytes, 8, &read) != kResultOk || read != 8) return false;
    uint64 bits = 0;
    for (int32 i = 7; i >= 0; i--) bits = bits << 8 | bytes[i];
    value = int64(bits);
    return true;
}

bool PresetArchive::writeId(const ChunkID& id) {
    int32 written = 0;
    return stream && stream->write(id, 4, &written) == kResultOk && written == 4;
}

bool PresetArchive::writeInt32(int32 value) {
    uint8 bytes[4];
    for (int32 i = 0; i < 4; i++) bytes[i] = uint8(uint32(value) >> (8 * i));
    int32 written = 0;
    return stream && stream->write(bytes, 4, &written) == kResultOk && written == 4;
}

bool PresetArchive::writeSize(int64 value) {
    uint8 bytes[8];
    for (int32 i = 0; i < 8; i++) bytes[i] = uint8(uint64(value) >> (8 * i));
    int32 written = 0;
    return stream && stream->write(bytes, 8, &written) == kResultOk && written == 8;
}

bool PresetArchive::readChunkList() {
    if (!stream) return false;
    stream->seek(0, 0, nullptr);
    entryCount = 0;
    if (!readEqualId(chunkIds[kHeader])) return false;
    int32 version = 0;
    if (!readInt32(version)) return false;
    char8 idText[33];
    std::memset(idText, 0, sizeof(idText));
    int32 read = 0;
    stream->read(idText, 32, &read);
    int64 listOffset = 0;
    if (!readSize(listOffset) || listOffset <= 0) return false;
    // The end of the stream bounds every chunk.
    int64 streamSize = -1;
    if (stream->seek(0, 2, &streamSize) != kResultOk || streamSize < 0) return false;
    if (listOffset > streamSize || !seekTo(listOffset)) return false;
    classId = FUID();
    if (std::strlen(idText) == 32) classId.fromString(idText);
    if (!readEqualId(chunkIds[kChunkList])) return false;
    int32 count = 0;
    if (!readInt32(count)) return false;
    if (count > kMaxEntries) count = kMaxEntries;
    for (int32 i = 0; i < count; i++) {
        Entry entry;
        if (!readId(entry.id) || !readSize(entry.offset) || !readSize(entry.size)) break;
        if (entry.offset < 0 || entry.size < 0 || entry.offset > streamSize ||
            entry.size > streamSize - entry.offset)
            continue;
        entries[entryCount++] = entry;
    }
    return entryCount > 0;
}

const PresetArchive::Entry* PresetArchive::getEntry(ChunkType type) const {
    for (int32 i = 0; i < entryCount; i++)
        if (sameId(entries[i].id, getChunkId(type))) return &entries[i];
    return nullptr;
}

const PresetArchive::Entry* PresetArchive::getLastEntry() const {
    return entryCount > 0 ? &entries[entryCount - 1] : nullptr;
}

bool PresetArchive::readMetaInfo(char8* buffer, int32& size) {
    const Entry* entry = getEntry(kMetaInfo);
    if (!entry) return false;
    if (!buffer) {
        size = entry->size > 0x7FFFFFFF ? 0x7FFFFFFF : int32(entry->size);
        return size > 0;
    }
    if (!seekTo(entry->offset)) return false;
    int32 wanted = size;
    if (wanted < 0) wanted = 0;
    if (wanted > entry->size) wanted = int32(entry->size);
    int32 read = 0;
    tresult result = stream->read(buffer, wanted, &read);
    size = read;
    return accepted(result);
}

bool PresetArchive::writeHeader() {
    if (!seekTo(0)) return false;
    if (!writeId(chunkIds[kHeader]) || !writeInt32(kFormatVersion)) return false;
    char8 idText[33];
    classId.toString(idText);
    int32 written = 0;
    if (!accepted(stream->write(idText, 32, &written))) return false;
    return writeSize(0);
}

bool PresetArchive::beginChunk(Entry& entry, ChunkType type) {
    if (entryCount >= kMaxEntries || !stream) return false;
    std::memcpy(entry.id, getChunkId(type), 4);
    entry.offset = 0;
    entry.size = 0;
    return stream->tell(&entry.offset) == kResultOk;
}

bool PresetArchive::endChunk(Entry& entry) {
    if (entryCount >= kMaxEntries) return false;
    int64 position = 0;
    if (stream->tell(&position) != kResultOk) return false;
    entry.size = position - entry.offset;
    entries[entryCount++] = entry;
    return true;
}

bool PresetArchive::writeChunk(const void* data, int32 size, ChunkType type) {
    if (getEntry(type) || size < 0) return false;
    Entry entry;
    if (!beginChunk(entry, type)) return false;
    int32 written = 0;
    if (!accepted(stream->write(data, size, &written))) return false;
    return endChunk(entry);
}

bool PresetArchive::prepareMetaInfoUpdate() {
    int64 target = kHeaderSize;
    int32 kept = entryCount;
    if (entryCount > 0) {
        const Entry& last = entries[entryCount - 1];
        target = last.offset + last.size;
        for (int32 i = 0; i < entryCount; i++) {
            if (!sameId(entries[i].id, chunkIds[kMetaInfo])) continue;
            if (i != entryCount - 1) return false;
            target = entries[i].offset;
            kept = entryCount - 1;
            break;
        }
    }
    // The new chunk never lands on the header or on a chunk that stays (a forged list could
    // point it there).
    if (target < kHeaderSize) return false;
    for (int32 i = 0; i < kept; i++)
        if (entries[i].offset + entries[i].size > target) return false;
    if (!seekTo(target)) return false;
    entryCount = kept;
    return true;
}

bool PresetArchive::writeMetaInfo(const char8* xml, int32 size, bool force) {
    if (!xml) return false;
    if (getEntry(kMetaInfo) && !force) return false;
    if (!prepareMetaInfoUpdate()) return false;
    if (size < 0) size = int32(std::strlen(xml));
    return writeChunk(xml, size, kMetaInfo);
}

bool PresetArchive::writeChunkList() {
    if (!stream) return false;
    int64 end = 0;
    if (stream->tell(&end) != kResultOk) return false;
    if (!seekTo(kListOffsetPosition) || !writeSize(end)) return false;
    if (!seekTo(end)) return false;
    if (!writeId(chunkIds[kChunkList]) || !writeInt32(entryCount)) return false;
    for (int32 i = 0; i < entryCount; i++)
        if (!writeId(entries[i].id) || !writeSize(entries[i].offset) || !writeSize(entries[i].size))
            return false;
    return true;
}

} // namespace Plux
