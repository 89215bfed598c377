#include "sequencer/base/containers/cmbufferpool.h"

#include "sequencer/base/containers/cmbuffer.h"

CmBufferPool::CmBufferPool() : pool(0, 10), lock("FLock") {}

CmBufferPool::~CmBufferPool() {
    FLockGuard guard(lock);
    pool.ownership = CmContainer::kOwning;
    pool.removeAll();
}

int32 CmBufferPool::findFit(uint32 size) const {
    for (int32 i = 0; i < pool.count(); i++)
        if (static_cast<CmBuffer*>(pool.at(i))->getSize() >= size) return i;
    return -1;
}

void CmBufferPool::takeMemory(Buffer& buffer, uint32 size) {
    if (size == 0) return;
    if (!buffer.getMemory()) {
        CmBuffer* found = nullptr;
        {
            FLockGuard guard(lock);
            int32 index = findFit(size);
            if (index >= 0) {
                found = static_cast<CmBuffer*>(pool.at(index));
                pool.removeAtIndex(index);
            }
        }
        if (found) {
            buffer.take(*found);
            found->release();
            return;
        }
    }
    buffer.setSize(size);
}

void CmBufferPool::giveMemory(Buffer& buffer) {
    if (!buffer.getMemory()) return;
    auto* pooled = new CmBuffer;
    pooled->take(buffer);
    FLockGuard guard(lock);
    if (!pool.add(pooled)) pooled->release();
}

CmBuffer* CmBufferPool::takeBuffer(uint32 size) {
    if (size > 0) {
        FLockGuard guard(lock);
        int32 index = findFit(size);
        if (index >= 0) {
            auto* found = static_cast<CmBuffer*>(pool.at(index));
            pool.removeAtIndex(index);
            return found;
        }
    }
    return new CmBuffer(size);
}

void CmBufferPool::giveBuffer(CmBuffer* buffer) {
    if (!buffer) return;
    if (!buffer->getMemory()) {
        buffer->release();
        return;
    }
    FLockGuard guard(lock);
    if (!pool.add(buffer)) buffer->release();
}

void CmBufferPool::trim(int32 maxCount) {
    if (maxCount < 0) return;
    FLockGuard guard(lock);
    pool.ownership = CmContainer::kOwning;
    while (pool.count() > maxCount) pool.removeAtIndex(pool.count() - 1);
    pool.ownership = CmContainer::kNotOwning;
}

int32 CmBufferPool::countPooled() {
    FLockGuard guard(lock);
    return pool.count();
}
