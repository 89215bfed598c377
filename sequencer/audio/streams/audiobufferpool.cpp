/*
 * Recycles sample memory through a list of blocks ordered from oldest to newest. A request takes a
 * block out of the list under the lock and moves its memory to the caller outside it; the emptied
 * block object then waits in a second list until a returned buffer needs a holder. An object taken
 * out of either list belongs to the code that took it. The global pool is reached through an
 * atomic pointer, and without one the static calls fall back to plain allocation.
 */
#include "sequencer/audio/streams/audiobufferpool.h"

#include "sequencer/audio/streams/audiobuffer.h"
#include "sequencer/base/objects/onetimeprocedure.h"

#include <atomic>

namespace {

std::atomic<AudioBufferPool*> globalPool{nullptr};

const OneTimeProcedure globalPoolStartup(true, &AudioBufferPool::createGlobal, "AudioAccessor", 50);
const OneTimeProcedure globalPoolShutdown(false, &AudioBufferPool::destroyGlobal, "AudioAccessor", 50);

AudioBuffer* blockAt(const CmArray& blocks, int32 index) {
    return static_cast<AudioBuffer*>(blocks.at(index));
}

} // namespace

AudioBufferPool::AudioBufferPool(int32 limit)
    : blocks(0, 10), spareHolders(kMaxSpareHolders, 10), lock("FLock"), limit(limit) {}

AudioBufferPool::~AudioBufferPool() {
    blocks.ownership = CmContainer::kOwning;
    blocks.removeAll();
    spareHolders.ownership = CmContainer::kOwning;
    spareHolders.removeAll();
}

void AudioBufferPool::allocate(AudioBuffer& buffer, uint32 bytes) {
    if (bytes == 0) return;
    // A buffer that already has memory skips the pool, since takeMemory would free its old block
    // instead of keeping it for reuse.
    if (buffer.getSize() == 0) {
        AudioBuffer* found = nullptr;
        {
            FLockGuard guard(lock);
            // Newest first: with sizes 8192, 1024 and 4096 from old to new, a request for 2000
            // bytes takes the 4096 block and one for 5000 the 8192 block.
            for (int32 i = blocks.count() - 1; i >= 0; --i) {
                if (blockAt(blocks, i)->getSize() >= bytes) {
                    found = blockAt(blocks, i);
                    blocks.removeAtIndex(i);
                    break;
                }
            }
        }
        if (found) {
            buffer.takeMemory(*found);
            // The empty holder serves the next recycle, so that a steady allocate and recycle
            // allocates nothing.
            bool kept = false;
            {
                FLockGuard guard(lock);
                kept = spareHolders.count() < kMaxSpareHolders && spareHolders.add(found);
            }
            if (!kept) found->release();
            return;
        }
    }
    buffer.resize(bytes);
}

void AudioBufferPool::recycle(AudioBuffer& buffer) {
    if (buffer.getSize() == 0) return;
    AudioBuffer* block = nullptr;
    {
        FLockGuard guard(lock);
        if (spareHolders.count() > 0) {
            block = blockAt(spareHolders, spareHolders.count() - 1);
            spareHolders.removeAtIndex(spareHolders.count() - 1);
        }
    }
    // Made before the buffer gives up its memory, so that a failed allocation leaves the buffer as
    // it was.
    if (!block) block = new AudioBuffer;
    block->takeMemory(buffer);
    AudioBuffer* evicted = nullptr;
    {
        FLockGuard guard(lock);
        append(block);
        if (limit > 0 && blocks.count() > limit) {
            int32 smallest = 0;
            // The strict comparison picks the older of equal blocks: at limit 2, with 4096 and
            // 1024 held, recycling another 1024 evicts the earlier one.
            for (int32 i = 1; i < blocks.count(); ++i)
                if (blockAt(blocks, i)->getSize() < blockAt(blocks, smallest)->getSize()) smallest = i;
            evicted = blockAt(blocks, smallest);
            blocks.removeAtIndex(smallest);
        }
    }
    // Freed outside the lock.
    if (evicted) evicted->release();
}

void AudioBufferPool::reserve(int32 count, uint32 bytes) {
    if (bytes == 0) return;
    // The pool never holds more blocks than its limit, also when asked to reserve more.
    if (limit > 0 && count > limit) count = limit;
    FLockGuard guard(lock);
    while (blocks.count() < count) append(new AudioBuffer(bytes));
}

void AudioBufferPool::trim(int32 count) {
    if (count < 0) return;
    FLockGuard guard(lock);
    // Owning mode makes removeAtIndex release the blocks. It is switched back under the same lock,
    // because allocate goes on using the block it removes.
    blocks.ownership = CmContainer::kOwning;
    while (blocks.count() > count) blocks.removeAtIndex(blocks.count() - 1);
    blocks.ownership = CmContainer::kNotOwning;
}

void AudioBufferPool::addBlock(int32 bytes) {
    if (bytes <= 0) return;
    append(new AudioBuffer(static_cast<uint32>(bytes)));
}

int32 AudioBufferPool::count() {
    FLockGuard guard(lock);
    return blocks.count();
}

void AudioBufferPool::append(AudioBuffer* block) {
    if (!blocks.add(block)) block->release();
}

AudioBufferPool* AudioBufferPool::getGlobal() {
    return globalPool.load(std::memory_order_acquire);
}

void AudioBufferPool::allocateFromGlobal(AudioBuffer& buffer, uint32 bytes) {
    if (AudioBufferPool* pool = getGlobal())
        pool->allocate(buffer, bytes);
    else if (bytes)
        buffer.resize(bytes);
}

void AudioBufferPool::recycleToGlobal(AudioBuffer& buffer) {
    if (AudioBufferPool* pool = getGlobal())
        pool->recycle(buffer);
    else
        buffer.freeMemory();
}

bool AudioBufferPool::createGlobal() {
    auto* pool = new AudioBufferPool(kGlobalLimit);
    AudioBufferPool* expected = nullptr;
    // The exchange fails when a pool is already installed, so a repeated call keeps the first pool
    // and deletes its own.
    if (!globalPool.compare_exchange_strong(expected, pool, std::memory_order_acq_rel)) delete pool;
    return true;
}

bool AudioBufferPool::destroyGlobal() {
    // The pointer is cleared before the pool is deleted; a second call deletes null, which does
    // nothing.
    delete globalPool.exchange(nullptr, std::memory_order_acq_rel);
    return true;
}
