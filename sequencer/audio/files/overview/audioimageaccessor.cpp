/*
 * Serves peak entries from two sources: an overview stream, read in windows into a pooled buffer,
 * and a coarse level held in memory. A request for one entry is a bounds check and a decode,
 * preceded by a refill when the stream reader does not hold that entry. Range requests on either
 * source run through one shared loop over single entries. Where a lock is given, it covers the
 * shared stream during a refill and the shared coarse level during a call.
 */
#include "sequencer/audio/files/overview/audioimageaccessor.h"

#include "sequencer/audio/files/overview/audioimagefile.h"
#include "sequencer/audio/files/overview/flockobject.h"
#include "sequencer/base/containers/cmbufferpool.h"
#include "sequencer/foundation/streams/fstream.h"

#include <algorithm>

namespace {

constexpr uint32 kAccessorEntryBytes = AudioImageHeader::kBytesPerEntry;

tresult answerAccessor(IAudioImageAccessor* accessor, const TUID& id, void** obj) {
    if (id == IAudioImageAccessor::iid) {
        accessor->addRef();
        *obj = accessor;
        return kResultOk;
    }
    return kNoInterface;
}

// Example: first 1, last 7 and step 2 visit entries 1, 3, 5 and 7, the second channel of the first
// four blocks of a stereo overview. The index is 64 bits wide because a 32-bit one would wrap and
// never end the loop when last is near the type's maximum.
void maximumOver(IAudioImageAccessor& accessor, uint32 first, uint32 last, uint32 step,
                 AudioImagePeak& pair) {
    pair.reset();
    if (step < 1) step = 1;
    for (uint64 index = first; index <= last; index += step) {
        AudioImagePeak entry;
        if (!accessor.getPeak(static_cast<uint32>(index), entry)) continue;
        pair.include(entry);
    }
}

// Keeps a lock for a scope when there is one.
class OptionalLock {
public:
    explicit OptionalLock(FLockObject* lock) : lock(lock) {
        if (lock) lock->lock();
    }
    ~OptionalLock() {
        if (lock) lock->unlock();
    }
    OptionalLock(const OptionalLock&) = delete;
    OptionalLock& operator=(const OptionalLock&) = delete;

private:
    FLockObject* lock;
};

} // namespace

CmBufferPool& audioImageBufferPool() {
    static CmBufferPool pool;
    return pool;
}

// AudioImageAccessor

AudioImageAccessor::AudioImageAccessor(AudioImageFile* image, FStream* stream, FLockObject* lock)
    : image(image), stream(stream), lock(lock) {
    if (image) image->addRef();
    if (stream) stream->addRef();
    if (lock) lock->addRef();
    audioImageBufferPool().takeMemory(buffer, kWholeFileBufferSize);
    // Without enough memory the capacity stays 0, which makes getPeak refuse every index instead
    // of reading into a missing buffer.
    capacity = buffer.getSize() >= kWholeFileBufferSize ? kWholeFileBufferSize : 0;
    buffer.setFillSize(0);
}

AudioImageAccessor::AudioImageAccessor(AudioImageFile* image, FStream* stream, FLockObject* lock,
                                       uint32 first, uint32 last)
    : image(image), stream(stream), lock(lock), rangeMode(true), rangeFirst(first), rangeLast(last) {
    if (image) image->addRef();
    if (stream) stream->addRef();
    if (lock) lock->addRef();
    // The span is rounded down to 16 entries, and the added 128 bytes hold 16 more, enough for the
    // remainder and the last entry itself. A range of 100 to 200 has span 100, so 96 x 8 + 128 =
    // 896 bytes, or 112 entries for the 101 needed. A reversed range gets the 128 bytes alone.
    uint32 span = last >= first ? last - first : 0;
    uint64 size = uint64(span / 16 * 16) * kAccessorEntryBytes + 128;
    uint32 wanted = static_cast<uint32>(std::min<uint64>(size, 0x7FFFFFF8u));
    audioImageBufferPool().takeMemory(buffer, wanted);
    capacity = buffer.getSize() >= wanted ? wanted : 0;
    buffer.setFillSize(0);
}

AudioImageAccessor::~AudioImageAccessor() {
    audioImageBufferPool().giveMemory(buffer);
    if (lock) lock->release();
    if (stream) stream->release();
    if (image) image->release();
}

tresult AudioImageAccessor::queryInterface(const TUID& id, void** obj) {
    if (answerAccessor(this, id, obj) == kResultOk) return kResultOk;
    return FObject::queryInterface(id, obj);
}

uint32 AudioImageAccessor::getFramesPerPeak() {
    return image ? static_cast<uint32>(image->getFramesPerPeak()) : AudioImageHeader::kFramesPerPeak;
}

bool AudioImageAccessor::getPeak(uint32 index, AudioImagePeak& pair) {
    // The capacity test also protects refill, which divides by the number of entries that fit.
    if (!image || index >= image->getEntryCount() || capacity < kAccessorEntryBytes) return false;
    uint32 held = buffer.getFillSize() / kAccessorEntryBytes;
    if (firstIndex == 0xFFFFFFFFu || index < firstIndex || index - firstIndex >= held) {
        if (!refill(index)) return false;
    }
    pair = AudioImagePeak::decode(static_cast<const uint8*>(buffer.getMemory()) +
                                  uint64(index - firstIndex) * kAccessorEntryBytes);
    return true;
}

bool AudioImageAccessor::refill(uint32 index) {
    if (!stream) return false;
    // The seek and the read must happen under one lock, since another user of the stream could
    // move its position between them.
    OptionalLock guard(lock);
    int64 entries = image->getEntryCount();
    uint32 held = capacity / kAccessorEntryBytes;
    // Outside range mode the window is aligned: with 4,096 entries per buffer, index 5000 loads
    // entries 4096 to 8191, so steps in either direction inside it need no further read.
    uint32 start =
        (rangeMode && index >= rangeFirst && index <= rangeLast) ? rangeFirst : index / held * held;
    if (start >= entries) return false;
    int64 want =
        std::min<int64>(int64(entries - start) * kAccessorEntryBytes, int64(held) * kAccessorEntryBytes);
    int64 position = int64(image->getDataOffset()) + int64(start) * kAccessorEntryBytes;
    // The old window is forgotten before the stream is touched, so a failed seek or read cannot
    // leave overwritten bytes passing for valid entries.
    buffer.setFillSize(0);
    firstIndex = 0xFFFFFFFFu;
    if (stream->seek(position, FStreamer::kSeekSet) != position) return false;
    int64 got = stream->readRaw(buffer.getMemory(), want);
    if (got < 0) return false;
    // While a recording writes the overview, its last entries may not be on the disk yet. A range
    // read that holds the entries from the range's first to the one before its last counts as complete.
    const bool rangeRead =
        rangeMode && start == rangeFirst && got >= int64(rangeLast - rangeFirst) * int64(kAccessorEntryBytes);
    // For the range 100 to 200, 800 bytes are enough even though 896 were wanted.
    if (got < want && !image->isAudioWriting() && !rangeRead) return false;
    // A trailing part of an entry is dropped: 804 bytes count as 800, or 100 entries.
    got -= got % kAccessorEntryBytes;
    buffer.setFillSize(static_cast<uint32>(got));
    firstIndex = start;
    // A short read may end before the requested index. That request fails, but the entries that
    // did arrive stay available.
    return index - start < uint32(got / kAccessorEntryBytes);
}

void AudioImageAccessor::getPeakRange(uint32 first, uint32 last, uint32 step, AudioImagePeak& pair) {
    maximumOver(*this, first, last, step, pair);
}

// AudioImageCache

AudioImageCache::AudioImageCache(uint32 size) {
    if (size) audioImageBufferPool().takeMemory(*this, size);
    setFillSize(0);
}

AudioImageCache::AudioImageCache(const AudioImageCache& other)
    : CmBuffer(other), IAudioImageAccessor(), resolution(other.resolution) {}

AudioImageCache::~AudioImageCache() {
    if (getMemory()) audioImageBufferPool().giveMemory(*this);
}

tresult AudioImageCache::queryInterface(const TUID& id, void** obj) {
    if (answerAccessor(this, id, obj) == kResultOk) return kResultOk;
    return CmBuffer::queryInterface(id, obj);
}

// The bound is the fill size, not the allocated size, because a pooled buffer can have room beyond
// the entries stored so far.
bool AudioImageCache::getPeak(uint32 index, AudioImagePeak& pair) {
    if (index >= countEntries()) return false;
    pair =
        AudioImagePeak::decode(static_cast<const uint8*>(getMemory()) + uint64(index) * kAccessorEntryBytes);
    return true;
}

void AudioImageCache::getPeakRange(uint32 first, uint32 last, uint32 step, AudioImagePeak& pair) {
    maximumOver(*this, first, last, step, pair);
}

bool AudioImageCache::setPeak(uint32 index, const AudioImagePeak& pair) {
    // Computed in 64 bits so that a huge index is refused by the limit below rather than wrapping
    // to a small offset.
    uint64 end = (uint64(index) + 1) * kAccessorEntryBytes;
    if (end > 0xFFFFFFF0u) return false;
    if (end > getSize()) {
        // The fill size is put back after growing, so the gap test below still starts from the
        // last byte really stored.
        uint32 fill = getFillSize();
        if (!grow(static_cast<uint32>(end))) return false;
        setFillSize(fill);
    }
    uint8* memory = static_cast<uint8*>(getMemory());
    // Entries skipped over (a channel whose block is still open) read as silence until stored.
    if (end > getFillSize()) {
        std::fill(memory + getFillSize(), memory + end, uint8(0));
        setFillSize(static_cast<uint32>(end));
    }
    pair.encode(memory + uint64(index) * kAccessorEntryBytes);
    return true;
}

// AudioImageCacheAccessor

AudioImageCacheAccessor::AudioImageCacheAccessor(AudioImageCache* cache, FLockObject* lock)
    : cache(cache), lock(lock) {
    if (cache) cache->addRef();
    if (lock) lock->addRef();
}

AudioImageCacheAccessor::~AudioImageCacheAccessor() {
    if (lock) lock->release();
    if (cache) cache->release();
}

tresult AudioImageCacheAccessor::queryInterface(const TUID& id, void** obj) {
    if (answerAccessor(this, id, obj) == kResultOk) return kResultOk;
    return FObject::queryInterface(id, obj);
}

uint32 AudioImageCacheAccessor::getFramesPerPeak() {
    return cache ? cache->getFramesPerPeak() : AudioImageHeader::kFramesPerCoarseEntry;
}

bool AudioImageCacheAccessor::getPeak(uint32 index, AudioImagePeak& pair) {
    if (!cache) return false;
    // The builder may grow the cache and move its memory, so the decode has to finish under the
    // lock; the caller keeps only a copy.
    OptionalLock guard(lock);
    return cache->getPeak(index, pair);
}

void AudioImageCacheAccessor::getPeakRange(uint32 first, uint32 last, uint32 step, AudioImagePeak& pair) {
    if (!cache) {
        pair.reset();
        return;
    }
    // One lock spans the whole scan, and the call goes to the cache's own method, so the lock is
    // not taken again for each entry. A longer range therefore keeps the builder waiting longer.
    OptionalLock guard(lock);
    cache->getPeakRange(first, last, step, pair);
}
