// `AudioBuffer`: a block of raw sample memory aligned to 16 bytes, so that the vector kernels can
// work on it, zero-filled when it is freshly allocated. Components that convert or move audio in
// blocks keep one as scratch memory and get its memory from an `AudioBufferPool`.
//
// The buffer owns its memory and frees it when it goes or when the memory is replaced; it gives
// it up (no memory, size 0, used 0) when another buffer or a pool takes it over. Running out of
// memory throws the aligned allocator's `FOutOfMemory`; the buffer is then left without memory.
// A buffer belongs to one owner at a time and is not locked.
#pragma once

#include "sequencer/base/objects/fobject.h"

class AudioBuffer : public CmObject {
public:
    FOBJECT_TYPE(AudioBuffer, CmObject)

    static constexpr int32 kAlignment = 16;

    // No memory for 0 bytes; otherwise that many zero-filled bytes.
    explicit AudioBuffer(uint32 bytes = 0);
    // Memory of its own with a copy of the contents, the same size and used count.
    AudioBuffer(const AudioBuffer& other);
    AudioBuffer& operator=(const AudioBuffer&) = delete;
    ~AudioBuffer() override;

    CmObject* clone() const override { return new AudioBuffer(*this); }

    // Nothing when the buffer holds at least bytes; otherwise fresh zero-filled memory of that
    // size (the old contents are not kept) and used 0.
    void resize(uint32 bytes);
    // Frees this buffer's memory and takes over other's memory and size; other is left without
    // memory. used becomes 0.
    void takeMemory(AudioBuffer& other);
    // Frees the memory: no memory, size 0, used 0.
    void freeMemory();

    // 16-byte aligned, null without memory.
    void* getData() const { return data; }
    // The capacity in bytes; memory from a pool may be larger than was asked for.
    uint32 getSize() const { return size; }
    // A byte count kept for the owner; set to 0 whenever the memory is replaced, never read here.
    int32 getUsed() const { return used; }
    void setUsed(int32 bytes) { used = bytes; }

private:
    // Frees what is held, then allocates bytes zero-filled bytes.
    void allocateZeroed(uint32 bytes);

    void* data = nullptr;
    uint32 size = 0;
    int32 used = 0;
};
