#include "sequencer/foundation/streams/fbufferedstream.h"

#include "sequencer/base/containers/cmbufferpool.h"
#include "sequencer/foundation/streams/ffilestream.h"
#include "sequencer/foundation/streams/uprogressnotifier.h"

#include <cstdlib>
#include <cstring>

FBufferedStream::FBufferedStream(FStream* wrapped, uint32 size, bool writable, CmBufferPool* blockPool)
    : flags(writable ? kWritable : 0), pool(blockPool) {
    // The block size is what the memory holds: a multiple of the grow step, or the pooled block.
    blockSize = allocateBlock(block, size) ? block.getSize() : 0;
    setStream(wrapped);
}

FBufferedStream::~FBufferedStream() {
    if (stream) {
        // After a write error the wrapped file keeps what reached it: no block is written again
        // and the file is not sized to a length it never received.
        if ((flags & kWritable) && blockSize && !(flags & kWriteError)) {
            flush();
            if (file && file->getSize() != end) file->setSize(end);
        }
        stream->release();
    }
    if (pool) pool->giveMemory(block);
}

bool FBufferedStream::allocateBlock(CmBuffer& buffer, uint32 size) {
    if (size == 0) return false;
    if (pool)
        pool->takeMemory(buffer, size);
    else
        buffer.grow(size);
    if (buffer.getSize() < size) return false;
    buffer.fill(0);
    buffer.setFillSize(0);
    return true;
}

FBufferedStream* FBufferedStream::create(FStream* wrapped, uint32 size) {
    if (!wrapped) return nullptr;
    return new FBufferedStream(wrapped, adjustBlockSize(wrapped, size), true);
}

uint32 FBufferedStream::adjustBlockSize(FStream* wrapped, uint32 size) {
    if (!wrapped || !wrapped->isTypeOf("FFileStream")) return size;
    uint32 sector = static_cast<FFileStream*>(wrapped)->getSectorSize();
    if (sector != 0 && (size < sector || size % sector != 0)) return sector;
    return size;
}

CmObject* FBufferedStream::clone() const {
    FBufferedStream* copy = new FBufferedStream(stream, blockSize, (flags & kWritable) != 0, pool);
    copy->setByteOrder(getByteOrder());
    copy->seek(position, kSeekSet);
    return copy;
}

void FBufferedStream::setStream(FStream* wrapped) {
    if (wrapped) wrapped->addRef();
    if (stream) stream->release();
    stream = wrapped;
    file = stream && stream->isTypeOf("FFileStream") ? static_cast<FFileStream*>(stream) : nullptr;
    // The block starts empty, all zeros (a flush of an empty block leaves its memory alone).
    if (blockSize && (block.getFillSize() != 0 || (flags & kDirty))) memset(block.getMemory(), 0, blockSize);
    block.setFillSize(0);
    flags &= ~kDirty;
    position = end = blockIndex = 0;
    if (!stream) return;
    setByteOrder(stream->getByteOrder());
    position = stream->tell();
    if (position < 0) position = 0;
    blockIndex = blockSize ? position / blockSize : 0;
    end = stream->seek(0, kSeekEnd);
    if (end < 0) end = position;
    if (end != position) stream->seek(position, kSeekSet);
}

bool FBufferedStream::isValid() const {
    return blockSize > 0 && !(flags & kWriteError);
}

void FBufferedStream::switchBlock(bool) {}

void FBufferedStream::loadBlock() {
    int64 start = blockIndex * blockSize;
    int64 want = end - start;
    if (want > blockSize) want = blockSize;
    int64 got = 0;
    if (want > 0 && stream->seek(start, kSeekSet) == start) got = stream->readRaw(block.getMemory(), want);
    // A failed read may have left bytes in the memory: an empty block is all zeros.
    if (got <= 0) memset(block.getMemory(), 0, blockSize);
    block.setFillSize(got > 0 ? static_cast<uint32>(got) : 0);
}

int64 FBufferedStream::readRaw(void* buffer, int64 size) {
    if (progress && progress->isCancelled()) return -1;
    if (!stream || !blockSize || !buffer) return 0;
    int64 total = 0;
    while (size > 0) {
        switchBlock(true);
        if (block.getFillSize() == 0) loadBlock();
        uint32 fill = block.getFillSize();
        int64 o = position % blockSize;
        if (o >= fill) break;
        int64 k = fill - o;
        if (k > size) k = size;
        memcpy(static_cast<uint8*>(buffer) + total, static_cast<uint8*>(block.getMemory()) + o,
               static_cast<size_t>(k));
        total += k;
        size -= k;
        seek(position + k, kSeekSet);
    }
    return total;
}

int64 FBufferedStream::writeRaw(const void* buffer, int64 size) {
    if (progress && progress->isCancelled()) return -1;
    if (size < 0) flags |= kWriteError;
    if (!(flags & kWritable) || (flags & kWriteError) || !stream || !blockSize) return -1;
    if (size == 0 || !buffer) return 0;
    int64 total = 0;
    while (size > 0) {
        // More than a block with no changed bytes held: one write of the rest instead of copies
        // into the block. The read-back variant keeps every byte it writes in its blocks.
        if (size > blockSize && !(flags & (kDirty | kKeepBlockOnSeek))) {
            const int64 n = writePastBlock(static_cast<const uint8*>(buffer) + total, size);
            if (n > 0) total += n;
            return total > 0 ? total : -1;
        }
        switchBlock(false);
        int64 o = position % blockSize;
        int64 k = blockSize - o;
        if (k > size) k = size;
        if (blockIndex * blockSize < end && block.getFillSize() == 0) loadBlock();
        flags |= kDirty;
        memcpy(static_cast<uint8*>(block.getMemory()) + o, static_cast<const uint8*>(buffer) + total,
               static_cast<size_t>(k));
        // The block's valid bytes always cover what was just written, also where a write starts
        // inside the data and runs past its end.
        if (o + k > block.getFillSize()) block.setFillSize(static_cast<uint32>(o + k));
        total += k;
        size -= k;
        seek(position + k, kSeekSet);
        if (position > end) end = position;
        if (flags & kWriteError) return -1;
    }
    return total;
}

int64 FBufferedStream::writeToStream(int64 offset, const void* data, int64 size) {
    if (file) return file->writeAt(offset, data, size);
    if (stream->seek(offset, kSeekSet) != offset) return -1;
    return stream->writeRaw(data, size);
}

int64 FBufferedStream::writePastBlock(const void* data, int64 size) {
    // The held block is unchanged but may hold bytes this write replaces: it is emptied.
    if (block.getFillSize() != 0) flush();
    // One write moves at most what the wrapped stream takes at once: the rest follows.
    int64 written = 0;
    while (written < size) {
        const int64 n =
            writeToStream(position + written, static_cast<const uint8*>(data) + written, size - written);
        if (n <= 0) break;
        written += n;
    }
    if (written < size) flags |= kWriteError;
    // The block stays empty: the one at the new position is read in when a small write needs it.
    blockIndex = (position + written) / blockSize;
    seek(position + written, kSeekSet);
    if (position > end) end = position;
    return written > 0 ? written : -1;
}

int64 FBufferedStream::seek(int64 offset, int32 origin) {
    int64 target = position;
    if (!seekTarget(offset, origin, position, end, target)) target = position;
    if (target < 0) target = 0;
    if (!(flags & kWritable) && target > end) target = end;
    if (progress) {
        // The notifier counts in 32 bits: both positions are compared as 32-bit values, their
        // distance taken in 64 bits so that positions past 2 GiB cannot overflow it.
        int64 delta = int64(progress->getValue()) - int64(static_cast<int32>(target));
        if (delta < 0) delta = -delta;
        if (delta > granularity) progress->setValue(static_cast<int32>(target));
    }
    position = target;
    if (!(flags & kKeepBlockOnSeek) && blockSize && position / blockSize != blockIndex) {
        flush();
        blockIndex = position / blockSize;
    }
    return position;
}

int64 FBufferedStream::tell() {
    return position;
}

void FBufferedStream::rewind() {
    seek(0, kSeekSet);
}

void FBufferedStream::flush() {
    if (!stream || !blockSize) return;
    if (flags & kDirty) {
        if (writeToStream(blockIndex * blockSize, block.getMemory(), blockSize) != blockSize)
            flags |= kWriteError;
        flags &= ~kDirty;
    } else if (block.getFillSize() == 0) {
        // Nothing was written or read into the block since it was last emptied: it is zeros
        // still. Large writes pass the block by and move on from block to block this way.
        return;
    }
    block.setFillSize(0);
    memset(block.getMemory(), 0, blockSize);
}

void FBufferedStream::attach(FObject* object, int32 reportGranularity) {
    progress =
        object && object->isTypeOf("UProgressNotifier") ? static_cast<UProgressNotifier*>(object) : nullptr;
    granularity = reportGranularity;
}

FBufferedReadBackStream::FBufferedReadBackStream(FStream* wrapped, uint32 size, bool writable,
                                                 CmBufferPool* blockPool)
    : FBufferedStream(wrapped, size, writable, blockPool) {
    if (blockSize && !allocateBlock(readBack, blockSize)) blockSize = 0;
    readBackIndex = -1;
    writeIndex = blockIndex;
    flags |= kKeepBlockOnSeek;
}

FBufferedReadBackStream::~FBufferedReadBackStream() {
    // The read-back memory came from the pool like the block's.
    if (pool) pool->giveMemory(readBack);
}

CmObject* FBufferedReadBackStream::clone() const {
    FBufferedReadBackStream* copy =
        new FBufferedReadBackStream(stream, blockSize, (flags & kWritable) != 0, pool);
    copy->setByteOrder(getByteOrder());
    copy->seek(position, kSeekSet);
    return copy;
}

void FBufferedReadBackStream::switchBlock(bool forReading) {
    if (!blockSize) return;
    int64 b = position / blockSize;
    if (b == blockIndex) return;
    if (!forReading) {
        readBackIndex = blockIndex;
        memcpy(readBack.getMemory(), block.getMemory(), blockSize);
        readBack.setFillSize(block.getFillSize());
        writeIndex = b;
    }
    flush();
    blockIndex = b;
}

int64 FBufferedReadBackStream::readRaw(void* buffer, int64 size) {
    if (progress && progress->isCancelled()) return -1;
    if (!stream || !blockSize || !buffer) return 0;
    int64 total = 0;
    while (size >= 1) {
        int64 b = position / blockSize;
        if (b != readBackIndex) {
            if (b == writeIndex) {
                // A block being written that holds nothing yet (fill 0) is read for the whole
                // count: a count of 0 would read nothing and never leave this loop.
                int64 count = block.getFillSize();
                if (count > size) count = size;
                int64 got =
                    FBufferedStream::readRaw(static_cast<uint8*>(buffer) + total, count > 0 ? count : size);
                if (got < 0) return got;
                // Nothing more in the block being written: the data end here.
                if (got == 0) break;
                total += got;
                size -= got;
                continue;
            }
            int64 start = b * blockSize;
            int64 got =
                stream->seek(start, kSeekSet) == start ? stream->readRaw(readBack.getMemory(), blockSize) : 0;
            readBack.setFillSize(got > 0 ? static_cast<uint32>(got) : 0);
            readBackIndex = b;
        }
        int64 o = position % blockSize;
        uint32 fill = readBack.getFillSize();
        if (o >= fill) break;
        int64 k = fill - o;
        if (k > size) k = size;
        memcpy(static_cast<uint8*>(buffer) + total, static_cast<uint8*>(readBack.getMemory()) + o,
               static_cast<size_t>(k));
        total += k;
        size -= k;
        seek(position + k, kSeekSet);
    }
    return total;
}
