/*
 * Stores bytes in a circular buffer with one write and one read position. The storage is one byte
 * larger than the capacity, so equal positions mean empty and a write position just behind the
 * read position means full. Writes are cut to the free space unless overwriting is asked for, in
 * which case the oldest bytes give way. Reads and writes copy in chunks that stop at the end of
 * the storage and go on from its start.
 */
#include "sequencer/base/containers/cmringbuffer.h"

#include "sequencer/base/objects/metaclass.h"

#include <algorithm>
#include <cstring>

namespace {

FUnknown* newRingBufferInterface() {
    // The cast picks the IRingBuffer part of the object, matching the iid it is registered under.
    // Capacity 0 means the object has no storage until setSize.
    return static_cast<IRingBuffer*>(new CmRingBuffer(0));
}

// Registered by class id only.
MetaClass ringBufferById(nullptr, &newRingBufferInterface, &IRingBuffer::iid, &CmObject::metaClass);

} // namespace

CmRingBuffer::CmRingBuffer(int32 capacity) {
    if (capacity != 0) setSize(capacity);
}

CmRingBuffer::CmRingBuffer(const CmRingBuffer& other)
    : CmObject(other), IRingBuffer(), storage(other.storage), writePosition(other.writePosition),
      readPosition(other.readPosition) {
    // If the copied storage did not get its full size, the source's positions could lie outside
    // it.
    if (storage.getSize() != other.storage.getSize()) writePosition = readPosition = 0;
}

CmRingBuffer::~CmRingBuffer() = default;

tresult CmRingBuffer::queryInterface(const TUID& id, void** obj) {
    if (id == IRingBuffer::iid) {
        addRef();
        *obj = static_cast<IRingBuffer*>(this);
        return kResultOk;
    }
    return FObject::queryInterface(id, obj);
}

int32 CmRingBuffer::setSize(int32 capacity) {
    // The largest int32 is refused so that capacity + 1 still fits an int32. On failure the
    // storage is dropped and the result is still 0; getSize then answers -1.
    if (capacity < 0 || capacity >= 0x7FFFFFFF || !storage.setSize(static_cast<uint32>(capacity) + 1))
        storage.setSize(0);
    reset();
    return 0;
}

int32 CmRingBuffer::getSize() {
    return static_cast<int32>(storageSize()) - 1;
}

int32 CmRingBuffer::getFreeSpace() {
    if (storageSize() == 0) return -1;
    // With capacity 4 the storage has 5 bytes. Empty, at 0 and 0, gives -1, plus 5 is 4 free;
    // write 4 and read 0 gives -5, plus 5 is 0, full.
    int64 free = static_cast<int64>(readPosition) - writePosition - 1;
    if (free < 0) free += storageSize();
    return static_cast<int32>(free);
}

int32 CmRingBuffer::getFillLevel() {
    if (storageSize() == 0) return 0;
    return getSize() - getFreeSpace();
}

int32 CmRingBuffer::reset() {
    writePosition = readPosition = 0;
    return 0;
}

// Does not check for room or move readPosition; callers see to both. With 5 bytes of storage,
// write position 3 and n 4, it writes 2 bytes at 3, wraps, and writes 2 at 0. Null data fills with
// value.
void CmRingBuffer::put(const uint8* data, uint8 value, uint32 n) {
    const uint32 size = storageSize();
    while (n > 0) {
        const uint32 chunk = std::min(n, size - writePosition);
        if (data) {
            std::memcpy(bytes() + writePosition, data, chunk);
            data += chunk;
        } else {
            std::memset(bytes() + writePosition, value, chunk);
        }
        writePosition += chunk;
        if (writePosition == size) writePosition = 0;
        n -= chunk;
    }
}

int32 CmRingBuffer::store(const uint8* data, uint8 value, int32 length) {
    const int32 free = getFreeSpace();
    // Also stops the case without storage, where free is -1 and put would loop forever on empty
    // chunks.
    if (free <= 0 || length <= 0) return 0;
    const int32 n = std::min(length, free);
    put(data, value, static_cast<uint32>(n));
    return n;
}

int32 CmRingBuffer::write(const void* data, int32 length) {
    if (!data) return 0;
    return store(static_cast<const uint8*>(data), 0, length);
}

int32 CmRingBuffer::fill(uint8 value, int32 length) {
    return store(nullptr, value, length);
}

int32 CmRingBuffer::write(const void* data, int32 length, bool overwrite) {
    if (!overwrite || !data || length <= getFreeSpace() || storageSize() == 0) return write(data, length);
    const int32 capacity = getSize();
    const auto* source = static_cast<const uint8*>(data);
    // Only the last capacity bytes can survive: 6 bytes into capacity 4 skip the first 2. The
    // result is still the full length.
    if (length >= capacity) {
        reset();
        write(source + (length - capacity), capacity);
        return length;
    }
    put(source, 0, static_cast<uint32>(length));
    // Leaves the buffer exactly full. With 5 bytes of storage, read 0, write 3 and length 2, the
    // write position wraps to 0 and read becomes 1, dropping one old byte.
    readPosition = writePosition + 1;
    if (readPosition == storageSize()) readPosition = 0;
    return length;
}

int32 CmRingBuffer::read(void* data, int32 length) {
    const int32 filled = getFillLevel();
    if (!data || filled <= 0 || length <= 0) return 0;
    const uint32 size = storageSize();
    uint32 n = static_cast<uint32>(std::min(length, filled));
    auto* out = static_cast<uint8*>(data);
    const int32 total = static_cast<int32>(n);
    // At most two rounds, one up to the end of the storage and one from its start.
    while (n > 0) {
        const uint32 chunk = std::min(n, size - readPosition);
        std::memcpy(out, bytes() + readPosition, chunk);
        out += chunk;
        readPosition += chunk;
        if (readPosition == size) readPosition = 0;
        n -= chunk;
    }
    return total;
}

int32 CmRingBuffer::peek(void* data, int32 offset, int32 length) {
    const int32 filled = getFillLevel();
    if (!data || filled <= 0 || offset < 0 || offset >= filled || length <= 0) return 0;
    const uint32 size = storageSize();
    const int32 total = std::min(length, filled - offset);
    uint32 n = static_cast<uint32>(total);
    // offset counts from the oldest byte: read position 4 and offset 2 in 5 bytes give 1. The sum
    // is made in 64 bits so it cannot overflow, and readPosition stays put, so the bytes remain to
    // be read.
    uint32 position = static_cast<uint32>((static_cast<uint64>(readPosition) + offset) % size);
    auto* out = static_cast<uint8*>(data);
    while (n > 0) {
        const uint32 chunk = std::min(n, size - position);
        std::memcpy(out, bytes() + position, chunk);
        out += chunk;
        position = (position + chunk) % size;
        n -= chunk;
    }
    return total;
}
