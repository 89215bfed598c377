// `FBufferedStream`: a block cache in front of another stream, and `FBufferedReadBackStream`, the
// variant that keeps the block last written for reading it back.
//
// The stream moves whole blocks of a fixed size at block-aligned offsets of the wrapped stream
// (a multiple of the disk sector for files opened without system buffering), keeps one block in
// memory and writes a changed block back when the position leaves it. Blocks are always written
// whole, so a file is padded with zeros up to the block size until the buffered stream is
// destroyed, which cuts a wrapped file back to the true data length. A write larger than the block
// that meets no changed block (one that does is filled to its end and written first) goes to the
// wrapped stream directly in one write, not copied block by block; a wrapped file is written with
// positioned writes, so no seek goes before a write. The buffered stream holds one
// reference on the wrapped stream. One thread uses it at a time.
//
// The block size is the size of the block memory: without a pool the block buffer grows to the
// next multiple of its grow step (4096), so a block of 1000 bytes moves 4096; with a pool the
// memory is the pool's first spare block of at least the size asked for (else exactly that
// size), and it goes back to the pool when the stream is destroyed. The pool is not owned and
// must outlive the stream; it guards itself, so streams on several threads may share it.
#pragma once

#include "sequencer/base/containers/cmbuffer.h"
#include "sequencer/foundation/streams/fstream.h"

class CmBufferPool;
class FFileStream;
class UProgressNotifier;

class FBufferedStream : public FStream {
public:
    FOBJECT_TYPE(FBufferedStream, FStream)

    enum Flags : int16 { kWritable = 0x01, kDirty = 0x02, kWriteError = 0x04, kKeepBlockOnSeek = 0x08 };

    FBufferedStream(FStream* stream, uint32 blockSize, bool writable, CmBufferPool* pool = nullptr);
    ~FBufferedStream() override;

    // A writable stream over stream with a block size that suits it; null for a null stream.
    static FBufferedStream* create(FStream* stream, uint32 blockSize);
    // The sector size of a file stream opened for unbuffered access when size does not fit it.
    static uint32 adjustBlockSize(FStream* stream, uint32 size);

    // A new buffered stream over the same wrapped stream, at the same position, with a block of
    // its own and its own reference.
    CmObject* clone() const override;

    void setStream(FStream* stream);
    FStream* getStream() const { return stream; }
    // The wrapped stream when it is a file, else null.
    FFileStream* getFile() const { return file; }
    bool isValid() const;
    uint32 getBlockSize() const { return blockSize; }
    CmBufferPool* getPool() const { return pool; }
    int64 getEnd() const { return end; }

    FSTREAM_DECLARE_RAW_OPS

    void rewind() override;
    // Writes a changed block back whole, then empties the block.
    void flush() override;
    // Stores a progress notifier and the smallest position change reported to it.
    void attach(FObject* object, int32 granularity) override;

protected:
    // Called before each block access; the read-back variant changes blocks here.
    virtual void switchBlock(bool forReading);
    // Reads the held block from the wrapped stream into memory.
    void loadBlock();
    // Gives buffer its zeroed block memory, from the pool when there is one; false without memory.
    bool allocateBlock(CmBuffer& buffer, uint32 size);
    // Writes size bytes at offset of the wrapped stream; the bytes written, negative on failure.
    int64 writeToStream(int64 offset, const void* data, int64 size);
    // Writes size bytes at the position straight to the wrapped stream and moves past them; a
    // short write is a write error. The bytes written, -1 when none.
    int64 writePastBlock(const void* data, int64 size);

    FStream* stream = nullptr;
    // The wrapped stream when it is a file (written with positioned writes).
    FFileStream* file = nullptr;
    CmBuffer block;
    uint32 blockSize = 0;
    int64 blockIndex = 0;
    int64 position = 0;
    int64 end = 0;
    int32 granularity = 0;
    int16 flags = 0;
    UProgressNotifier* progress = nullptr;
    CmBufferPool* pool = nullptr;
};

class FBufferedReadBackStream : public FBufferedStream {
public:
    FBufferedReadBackStream(FStream* stream, uint32 blockSize, bool writable, CmBufferPool* pool = nullptr);
    ~FBufferedReadBackStream() override;

    CmObject* clone() const override;
    int64 readRaw(void* buffer, int64 size) override;

protected:
    void switchBlock(bool forReading) override;

private:
    CmBuffer readBack;
    int64 readBackIndex = -1;
    int64 writeIndex = 0;
};
