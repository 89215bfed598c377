/*
 * Serves small reads from one block of memory and lets whole blocks of a large read go straight
 * into the caller's buffer. offset counts the window bytes behind position and remaining those
 * ahead of it, so while the window is in use the source stands remaining bytes past position.
 * Reads and seeks have to move all three together.
 */
#include "sequencer/foundation/streams/fblockstreamreader.h"

#include <cstring>

FBlockStreamReader::FBlockStreamReader(FStream* input, int32 size)
    : source(input), blockSize(size > 0 ? static_cast<uint32>(size) : 0) {
    if (source) {
        source->addRef();
        setByteOrder(source->getByteOrder());
        position = source->tell();
        if (position < 0) position = 0;
    }
    // Without block memory the size drops to 0, the state in which readRaw answers 0 before it
    // touches the block.
    if (blockSize && !block.setSize(blockSize)) blockSize = 0;
}

FBlockStreamReader::~FBlockStreamReader() {
    if (source) source->release();
}

CmObject* FBlockStreamReader::clone() const {
    return new FBlockStreamReader(source, static_cast<int32>(blockSize));
}

int64 FBlockStreamReader::readRaw(void* buffer, int64 size) {
    if (!source || !blockSize || !buffer || size <= 0) return 0;
    uint32 wanted = size > 0xFFFFFFFF ? 0xFFFFFFFFu : static_cast<uint32>(size);
    uint8* out = static_cast<uint8*>(buffer);
    uint32 done = remaining < wanted ? remaining : wanted;
    memcpy(out, static_cast<uint8*>(block.getMemory()) + offset, done);
    offset += done;
    remaining -= done;
    bool ended = false;
    // With 4096-byte blocks and an empty window, a read of 10000 bytes takes two blocks (8192
    // bytes) here; the last 1808 go through the window below.
    while (!ended && wanted - done >= blockSize) {
        // Bytes read past the window never enter it: the window no longer lies before the
        // position, and a backward seek must not trust it.
        offset = remaining = 0;
        int64 got = source->readRaw(out + done, blockSize);
        if (got <= 0)
            ended = true;
        else
            done += static_cast<uint32>(got);
    }
    while (!ended && done < wanted) {
        int64 got = source->readRaw(block.getMemory(), blockSize);
        if (got <= 0) break;
        uint32 k = wanted - done;
        if (k > got) k = static_cast<uint32>(got);
        memcpy(out + done, block.getMemory(), k);
        // In that example a full block arrives, 1808 bytes are handed out, and the window keeps
        // offset 1808 and remaining 2288.
        offset = k;
        remaining = static_cast<uint32>(got) - k;
        done += k;
    }
    position += done;
    return done;
}

int64 FBlockStreamReader::writeRaw(const void*, int64) {
    return 0;
}

int64 FBlockStreamReader::seek(int64 to, int32 origin) {
    if (origin != kSeekSet && origin != kSeekCurrent) return -1;
    int64 target = origin == kSeekSet ? to : position + to;
    if (target < 0) return -1;
    int64 delta = target - position;
    // Both ends count as inside: with offset 1808 and remaining 2288, targets from 1808 back to
    // 2288 ahead need no source seek.
    if ((delta >= 0 && delta <= remaining) || (delta < 0 && -delta <= offset)) {
        offset = static_cast<uint32>(static_cast<int64>(offset) + delta);
        remaining = static_cast<uint32>(static_cast<int64>(remaining) - delta);
        position = target;
        return position;
    }
    if (source) source->seek(target, kSeekSet);
    position = target;
    offset = remaining = 0;
    return position;
}

int64 FBlockStreamReader::tell() {
    return position;
}

void FBlockStreamReader::rewind() {
    seek(0, kSeekSet);
}

void FBlockStreamReader::flush() {
    if (!source) return;
    source->flush();
    offset = remaining = 0;
    position = source->tell();
}
