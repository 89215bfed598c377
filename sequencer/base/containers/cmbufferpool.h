// `CmBufferPool`: a lock-guarded pool of spare memory blocks that recycles the storage of
// `CmBuffer`s for code that writes many short-lived buffers.
//
// Each source file that recycles buffers keeps one pool as a file-level static object. Every
// operation is safe from several threads: the pool's lock is held only while it searches, adds
// or removes, never while a new buffer is allocated. Blocks are taken first fit from the oldest.
#pragma once

#include "sequencer/base/threads/flock.h"
#include "sequencer/foundation/containers/cmarray.h"

class Buffer;
class CmBuffer;

class CmBufferPool {
public:
    CmBufferPool();
    ~CmBufferPool();
    CmBufferPool(const CmBufferPool&) = delete;
    CmBufferPool& operator=(const CmBufferPool&) = delete;

    // Gives an empty buffer a pooled block of at least size bytes, else sets its size.
    void takeMemory(Buffer& buffer, uint32 size);
    // Pools the buffer's memory; the buffer is left empty.
    void giveMemory(Buffer& buffer);
    // A pooled buffer of at least size bytes, or a new one; the caller gets its reference.
    CmBuffer* takeBuffer(uint32 size);
    // The pool takes over the caller's reference.
    void giveBuffer(CmBuffer* buffer);
    // Releases the newest pooled buffers until at most maxCount remain.
    void trim(int32 maxCount);
    int32 countPooled();

private:
    // The index of the first pooled buffer of at least size bytes, -1; under the lock.
    int32 findFit(uint32 size) const;

    CmArray pool;
    FLock lock;
};
