/*
 * Maps reading, writing and seeking onto the fill size of a buffer, so a read moves the same mark
 * at which a write appends. Without a buffer, reads and writes answer 0 and seek answers -1.
 */
#include "sequencer/foundation/streams/fbufferstream.h"

#include "sequencer/base/containers/buffer.h"

#include <cstring>

void FBufferStream::rewind() {
    if (buffer) buffer->setFillSize(0);
}

int64 FBufferStream::readRaw(void* dest, int64 n) {
    if (!buffer || !dest || n <= 0) return 0;
    int64 fill = buffer->getFillSize();
    int64 end = buffer->getSize();
    if (end - fill <= 0) {
        // The end: the next read starts again at the first byte.
        buffer->setFillSize(0);
        return 0;
    }
    // With 90 of 100 bytes passed, a read of 20 is cut to 10.
    if (fill + n > end) n = end - fill;
    std::memcpy(dest, buffer->str8() + fill, static_cast<size_t>(n));
    buffer->setFillSize(static_cast<uint32>(fill + n));
    return n;
}

int64 FBufferStream::writeRaw(const void* src, int64 n) {
    if (!buffer || !src || n <= 0 || n > 0xFFFFFFFF) return 0;
    return buffer->put(src, static_cast<uint32>(n)) ? n : 0;
}

int64 FBufferStream::seek(int64 offset, int32 mode) {
    if (!buffer) return -1;
    int64 target = -1;
    switch (mode) {
    case kSeekSet:
        target = offset;
        break;
    case kSeekCurrent:
        target = int64(buffer->getFillSize()) + offset;
        break;
    case kSeekEnd:
        // Offsets from the end count backwards: size 100 and offset 10 give 90.
        target = int64(buffer->getSize()) - offset;
        break;
    default:
        return buffer->getFillSize();
    }
    // A target outside 32 bits leaves the position alone and answers it, not -1.
    if (target < 0 || target > 0xFFFFFFFF) return buffer->getFillSize();
    if (mode != kSeekEnd) buffer->grow(static_cast<uint32>(target));
    buffer->setFillSize(static_cast<uint32>(target));
    return buffer->getFillSize();
}

int64 FBufferStream::tell() {
    return buffer ? buffer->getFillSize() : 0;
}
