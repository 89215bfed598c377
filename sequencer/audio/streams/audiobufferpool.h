// `AudioBufferPool`: keeps the memory of `AudioBuffer`s that are no longer needed and hands it to
// the next buffer that needs memory, so that block-wise processing does not allocate and free on
// every block (a steady allocate and recycle of blocks the pool holds allocates nothing: the
// pool keeps the emptied holders of its blocks too).
//
// Callers make an empty `AudioBuffer`, call `allocate` before each block with the bytes it needs,
// work in its memory and `recycle` it when done. A buffer without
// memory takes the newest pooled block that is large enough, as it is (not cleared); a buffer that
// holds memory grows without the pool. A pool with a limit keeps at most that many blocks, giving
// up the smallest.
//
// One global pool (limit 15) serves the program; it exists between the start-up and shut-down
// procedures named "AudioAccessor". Components may make pools of their own. Every operation but
// `addBlock` is safe from several threads: the lock is held only while the list of blocks is
// searched, appended to or shortened, never while memory is allocated, cleared or freed (except
// in `reserve`, which fills the pool in advance).
#pragma once

#include "sequencer/base/threads/flock.h"
#include "sequencer/foundation/containers/cmarray.h"

class AudioBuffer;

class AudioBufferPool {
public:
    static constexpr int32 kGlobalLimit = 15;

    // limit 0 or less: no limit.
    explicit AudioBufferPool(int32 limit = 0);
    AudioBufferPool(const AudioBufferPool&) = delete;
    AudioBufferPool& operator=(const AudioBufferPool&) = delete;
    // Frees every pooled block.
    ~AudioBufferPool();

    // Gives buffer memory of at least bytes bytes; 0 bytes changes nothing. Throws FOutOfMemory
    // when fresh memory cannot be had.
    void allocate(AudioBuffer& buffer, uint32 bytes);
    // Takes the buffer's memory into the pool (the newest block); the buffer is left without
    // memory. Past the limit the smallest block (the oldest of equal ones) is freed.
    void recycle(AudioBuffer& buffer);
    // Adds fresh zero-filled blocks of bytes bytes until the pool holds count blocks (never more
    // than its limit).
    void reserve(int32 count, uint32 bytes);
    // Frees the newest blocks until at most count remain; a negative count does nothing.
    void trim(int32 count);
    // Appends one fresh zero-filled block without taking the lock: only for a pool no other
    // thread uses yet. Nothing for 0 bytes or less.
    void addBlock(int32 bytes);
    int32 count();
    int32 getLimit() const { return limit; }

    // The global pool, null before start-up and after shut-down.
    static AudioBufferPool* getGlobal();
    // `allocate` of the global pool, or plain memory of the buffer's own without one.
    static void allocateFromGlobal(AudioBuffer& buffer, uint32 bytes);
    // `recycle` into the global pool, or frees the memory without one.
    static void recycleToGlobal(AudioBuffer& buffer);
    // The start-up and shut-down procedures of the global pool (also for tests); always true.
    static bool createGlobal();
    static bool destroyGlobal();

private:
    // A buffer taking over memory, added as the newest block; under the lock or before sharing.
    void append(AudioBuffer* block);

    // Most empty block holders kept for reuse.
    static constexpr int32 kMaxSpareHolders = 16;

    CmArray blocks;
    // Empty holders of blocks handed out, reused by `recycle`.
    CmArray spareHolders;
    FLock lock;
    int32 limit;
};
