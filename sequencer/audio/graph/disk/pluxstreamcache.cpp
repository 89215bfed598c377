/*
 * Holds one contiguous span of a source's samples in a circular buffer, which loaders refill while
 * a reader copies from it without taking the lock. Loaders take turns on the lock, announce the
 * ring stretch they will overwrite, wait for an overlapping read to end, write, and then publish a
 * record of the new span under the next sequence number. The reader announces its stretch too, but
 * on a conflict it fails instead of waiting. There is one slot for its announcement, so reads must
 * not run concurrently. The reader also leaves its ring index behind, from which prefetch chooses
 * where to write.
 */
#include "sequencer/audio/graph/disk/pluxstreamcache.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <thread>

namespace {

// Shared by all caches of the process, not set per instance.
std::atomic<bool> refillCrossfade{false};

// Attempts of a read whose record was replaced while it checked it.
constexpr int32 kReadAttempts = 3;

// Index and count share one 64-bit word so that a single atomic store announces both: index 3 and
// count 5 give 0x0000000300000005. The cast through uint32 keeps a negative count from spilling
// into the index half.
inline uint64 packStretch(int32 index, int32 count) {
    return (static_cast<uint64>(static_cast<uint32>(index)) << 32) | static_cast<uint32>(count);
}

// True when the ring stretches a and b (index and count, circular in a ring of capacity) share a
// sample. An idle stretch shares none; "everything" shares every one.
bool stretchesOverlap(uint64 a, uint64 b, int32 capacity, uint64 idle, uint64 everything) {
    // Idle is tested first, so it wins even against "everything".
    if (a == idle || b == idle) return false;
    if (a == everything || b == everything) return true;
    const int64 ia = static_cast<int32>(a >> 32);
    const int64 na = static_cast<int32>(a & 0xFFFFFFFFu);
    const int64 ib = static_cast<int32>(b >> 32);
    const int64 nb = static_cast<int32>(b & 0xFFFFFFFFu);
    if (na <= 0 || nb <= 0) return false;
    // A stretch as long as the ring touches every index. An unusable capacity also counts as a
    // conflict, which avoids a division by zero below.
    if (capacity <= 0 || na >= capacity || nb >= capacity) return true;
    const int64 cap = capacity;
    // Distance from each start forward to the other, around the ring. With capacity 100, a = (90,
    // 20) and b = (5, 10), fromA is 15, less than 20, so they overlap. For b = (20, 10) the
    // distances are 30 and 70, and they do not.
    const int64 fromA = ((ib - ia) % cap + cap) % cap;
    const int64 fromB = ((ia - ib) % cap + cap) % cap;
    return fromA < na || fromB < nb;
}

inline int32 wrapIndex(int64 index, int32 capacity) {
    if (capacity <= 0) return 0;
    int64 i = index % capacity;
    // The remainder keeps the sign of the index: -3 in a ring of 8 gives -3, which becomes 5.
    if (i < 0) i += capacity;
    return static_cast<int32>(i);
}

} // namespace

PluxStreamCache::PluxStreamCache(Source* source) : source(source) {}

PluxStreamCache::~PluxStreamCache() {
    // Goes through resize so that a read under way ends before the memory is released.
    resize(0, 0);
    freeRing();
}

void PluxStreamCache::setSource(Source* newSource) {
    // Under the lock, so the source cannot change in the middle of a fill or prefetch. The cache
    // does not delete the old one.
    FLockGuard guard(lock);
    source = newSource;
}

void PluxStreamCache::setRefillCrossfade(bool on) {
    refillCrossfade.store(on, std::memory_order_release);
}

bool PluxStreamCache::isRefillCrossfade() {
    return refillCrossfade.load(std::memory_order_acquire);
}

//------------------------------------------------------------------------------------------------
// Geometry

void PluxStreamCache::freeRing() {
    // All channels live in one allocation, so one free releases them. The caller must already have
    // kept reads out.
    std::free(storage);
    storage = nullptr;
    for (float*& channel : channels) channel = nullptr;
}

bool PluxStreamCache::resize(int32 newChannels, int32 newCapacity) {
    FLockGuard guard(lock);
    const int32 oldChannels = channelCount.load(std::memory_order_relaxed);
    const int32 oldCapacity = capacity.load(std::memory_order_relaxed);
    // A negative argument keeps the present value.
    if (newChannels < 0) newChannels = oldChannels;
    if (newCapacity < 0) newCapacity = oldCapacity;
    if (newChannels == oldChannels && newCapacity == oldCapacity) return true;

    // The ring goes away under no read.
    beginWrite(0, -1);
    freeRing();
    int32 made = 0;
    // Ring indexes are int32 and run into the guard samples, so capacity plus guard has to fit as
    // well.
    const bool fits =
        newChannels <= kMaxChannels && newCapacity <= std::numeric_limits<int32>::max() - kGuardSamples;
    if (newChannels > 0 && newCapacity > 0 && fits) {
        // Each channel is followed by its own guard samples; channel c starts at c times the
        // stride.
        const size_t stride = static_cast<size_t>(newCapacity) + kGuardSamples;
        const size_t total = stride * static_cast<size_t>(newChannels);
        // Keeps the byte count from overflowing size_t. calloc then hands out a zeroed ring.
        if (total <= std::numeric_limits<size_t>::max() / sizeof(float)) {
            storage = static_cast<float*>(std::calloc(total, sizeof(float)));
            if (storage) {
                for (int32 c = 0; c < newChannels; ++c)
                    channels[c] = storage + stride * static_cast<size_t>(c);
                made = newChannels;
            }
        }
    }
    // If no ring could be made the count is 0, which makes fill, prefetch and read answer false.
    channelCount.store(made, std::memory_order_release);
    capacity.store(newCapacity, std::memory_order_release);
    for (SharedRecord& record : records) {
        record.start.store(0, std::memory_order_relaxed);
        record.end.store(0, std::memory_order_relaxed);
        record.startIndex.store(0, std::memory_order_relaxed);
        record.endIndex.store(0, std::memory_order_relaxed);
        record.crossfadeLeft.store(0, std::memory_order_relaxed);
        record.crossfadeLength.store(0, std::memory_order_relaxed);
    }
    // Its indexes refer to the ring just freed.
    lastFill = RangeRecord();
    readIndex.store(0, std::memory_order_release);
    // A read that checked a record before stays away: the sequence moved on.
    currentSequence.fetch_add(1, std::memory_order_acq_rel);
    endWrite();
    return true;
}

//------------------------------------------------------------------------------------------------
// Records

PluxStreamCache::RangeRecord PluxStreamCache::loadRecord(int32 slot) const {
    // The fields are loaded one by one, so a slot rewritten meanwhile could yield a mixed record.
    // read therefore compares the sequence again before it uses the samples.
    const SharedRecord& shared = records[slot];
    RangeRecord record;
    record.start = shared.start.load(std::memory_order_acquire);
    record.end = shared.end.load(std::memory_order_acquire);
    record.startIndex = shared.startIndex.load(std::memory_order_acquire);
    record.endIndex = shared.endIndex.load(std::memory_order_acquire);
    record.crossfadeLeft = shared.crossfadeLeft.load(std::memory_order_acquire);
    record.crossfadeLength = shared.crossfadeLength.load(std::memory_order_acquire);
    return record;
}

void PluxStreamCache::publishRecord(const RangeRecord& record) {
    // Writes the slot after the current one, so the record in use stays intact until the slots
    // come round again. Callers hold the lock, so no two publishers pick the same slot.
    const uint64 next = currentSequence.load(std::memory_order_relaxed) + 1;
    SharedRecord& shared = records[next % kRangeCount];
    shared.start.store(record.start, std::memory_order_release);
    shared.end.store(record.end, std::memory_order_release);
    shared.startIndex.store(record.startIndex, std::memory_order_release);
    shared.endIndex.store(record.endIndex, std::memory_order_release);
    shared.crossfadeLeft.store(record.crossfadeLeft, std::memory_order_release);
    shared.crossfadeLength.store(record.crossfadeLength, std::memory_order_release);
    // The switch comes last: a read finds either the old record or the complete new one.
    currentSequence.store(next, std::memory_order_seq_cst);
}

int32 PluxStreamCache::getCurrentIndex() const {
    return static_cast<int32>(currentSequence.load(std::memory_order_acquire) % kRangeCount);
}

PluxStreamCache::RangeRecord PluxStreamCache::getCurrentRecord() const {
    return loadRecord(getCurrentIndex());
}

void PluxStreamCache::getCurrentRange(int64& start, int64& end) const {
    const RangeRecord record = getCurrentRecord();
    start = record.start;
    end = record.end;
}

bool PluxStreamCache::isRangeLoaded(int64 start, int64 end) const {
    // The whole request must lie in the span: with 100 to 200 loaded, 100 to 200 is true and 150
    // to 201 false. An empty request is false.
    if (end <= start) return false;
    const RangeRecord record = getCurrentRecord();
    return !record.isEmpty() && start >= record.start && end <= record.end;
}

bool PluxStreamCache::isRangeLoaded(int64 start, int64 end, bool reverse, bool playing) const {
    (void)reverse;
    (void)playing;
    return isRangeLoaded(start, end);
}

// For callers that already hold the lock. The ring keeps its samples, but without a record no read
// reaches them.
void PluxStreamCache::invalidateLocked() {
    publishRecord(RangeRecord());
}

void PluxStreamCache::invalidate() {
    FLockGuard guard(lock);
    invalidateLocked();
}

void PluxStreamCache::setCrossfadeMax(int32 samples) {
    FLockGuard guard(lock);
    // Never negative, because prefetch uses it as the upper bound of a clamp that starts at 0.
    crossfadeMax = std::max(samples, 0);
}

bool PluxStreamCache::requestPrefetch(int64 start, int64 end, bool alignToEnd, bool crossfade) {
    // The pointer is fetched once, so the test and the call use the same source.
    Source* s = source;
    return s && s->prefetch(start, end, alignToEnd, crossfade);
}

int64 PluxStreamCache::getSourceOffset() const {
    Source* s = source;
    return s ? s->getOffset() : 0;
}

//------------------------------------------------------------------------------------------------
// Writers (loader threads, under the lock)

void PluxStreamCache::beginWrite(int32 index, int32 count) {
    const uint64 stretch = count < 0 ? kEverything : packStretch(index, count);
    // Both sides store their own stretch and then load the other's. With weaker ordering each load
    // could overtake the store before it, and both sides could miss the conflict.
    writingStretch.store(stretch, std::memory_order_seq_cst);
    // A read announces its stretch before it looks at ours; of the two, at least one sees the
    // other. A read under way over our stretch is a short copy: let it end.
    const int32 cap = capacity.load(std::memory_order_relaxed);
    // The wait ends because a later read finds our announcement and gives up. It also covers the
    // moment when a read has announced "everything" and not yet its exact stretch.
    while (stretchesOverlap(readingStretch.load(std::memory_order_seq_cst), stretch, cap, kIdle, kEverything))
        std::this_thread::yield();
}

void PluxStreamCache::endWrite() {
    // Called after the new record is published. Were it earlier, a read could match the old record
    // against samples already overwritten.
    writingStretch.store(kIdle, std::memory_order_seq_cst);
}

// Loads count samples from position into the ring at index, in two parts when they cross its end.
// A negative result means failure, either the source's own or -1 without a source or ring; a count
// of 0 or less succeeds without a read.
int32 PluxStreamCache::writeRing(int64 position, int32 index, int32 count) {
    const int32 cap = capacity.load(std::memory_order_relaxed);
    const int32 n = channelCount.load(std::memory_order_relaxed);
    if (!source || n <= 0 || !storage || cap <= 0) return -1;
    if (count <= 0) return 0;
    float* targets[kMaxChannels];
    // Refills the one targets array, so the returned pointers hold until the next call. resize
    // admits no more than kMaxChannels channels, so the array is large enough.
    auto at = [&](int32 ringIndex) {
        for (int32 c = 0; c < n; ++c) targets[c] = channels[c] + ringIndex;
        return targets;
    };
    // With capacity 1000, index 900 and count 300, the first 100 samples go to 900 and the other
    // 200, from position + 100, to index 0.
    if (index + static_cast<int64>(count) > cap) {
        const int32 first = cap - index;
        if (first > 0) {
            const int32 result = source->read(position, first, n, at(index));
            if (result < 0) return result;
        }
        // Interpolating readers look past the end of the ring: the guard repeats its last sample.
        for (int32 c = 0; c < n; ++c)
            for (int32 g = 0; g < kGuardSamples; ++g) channels[c][cap + g] = channels[c][cap - 1];
        return source->read(position + std::max(first, 0), count - std::max(first, 0), n, at(0));
    }
    return source->read(position, count, n, at(index));
}

// Makes the span available, extending the loaded one where the two meet so that only the absent
// part is read from the source.
bool PluxStreamCache::fill(int64 start, int64 end) {
    FLockGuard guard(lock);
    const int32 cap = capacity.load(std::memory_order_relaxed);
    if (!storage || channelCount.load(std::memory_order_relaxed) <= 0 || cap <= 0) return false;
    const RangeRecord current = getCurrentRecord();
    // Refused while a crossfade is unfinished, since it still needs the old samples in the ring,
    // and for a span that is reversed or longer than the ring.
    if (current.crossfadeLeft > 0 || end < start || end - start > cap) return false;

    const int64 lo = current.start;
    const int64 hi = current.end;
    RangeRecord next;
    int64 writePosition = start;
    int32 writeIndex = 0;
    int32 writeCount = 0;
    // With 100 to 200 loaded, 200 to 300 appends and 50 to 100 prepends, while 150 to 250 or 50 to
    // 150 start the ring afresh from index 0.
    const bool apart =
        hi < start || end < lo || (start >= lo && start <= hi && start != hi) || (hi >= end && end != lo);
    if (apart) {
        writeCount = static_cast<int32>(end - start);
        next = {start, end, 0, static_cast<int32>(end - start), 0, 0};
    } else if (start < lo) {
        // The absent head goes just before the present start: with capacity 1000, start index 30
        // and 50 new samples, it begins at index 980.
        const int32 i = wrapIndex(current.startIndex - (lo - start), cap);
        writePosition = start;
        writeIndex = i;
        writeCount = static_cast<int32>(lo - start);
        // The new head has overwritten the tail of the old span, so the end moves back until the
        // span is one ring long. A full ring starts and ends at the same index.
        if (hi - start > cap)
            next = {start, start + cap, i, i, 0, 0};
        else
            next = {start, hi, i, current.endIndex, 0, 0};
    } else {
        writePosition = hi;
        // The end index can equal the capacity when a fill ended exactly at the ring's end; the
        // write then starts at 0.
        writeIndex = wrapIndex(current.endIndex, cap);
        writeCount = static_cast<int32>(end - hi);
        int64 m = static_cast<int64>(current.endIndex) + (end - hi);
        if (m >= cap) m -= cap;
        const int32 mi = static_cast<int32>(m);
        // The oldest samples were overwritten. With capacity 1000, 0 to 900 loaded and 1100 as the
        // new end, 100 to 1100 remains.
        if (end - lo > cap)
            next = {end - cap, end, mi, mi, 0, 0};
        else
            next = {lo, end, current.startIndex, mi, 0, 0};
    }
    next.crossfadeLeft = current.crossfadeLeft;
    next.crossfadeLength = current.crossfadeLength;

    beginWrite(writeIndex, writeCount);
    const int32 result = writeRing(writePosition, writeIndex, writeCount);
    // After kNotAvailable the old record stays in force. Any other failure may have left the
    // stretch partly overwritten, so the whole span is given up.
    if (result >= 0) {
        publishRecord(next);
    } else if (result != kNotAvailable) {
        invalidateLocked();
    }
    endWrite();
    return result >= 0;
}

bool PluxStreamCache::prefetch(int64 start, int64 end, bool alignToEnd, bool crossfade) {
    FLockGuard guard(lock);
    const int32 cap = capacity.load(std::memory_order_relaxed);
    if (!storage || channelCount.load(std::memory_order_relaxed) <= 0 || cap <= 0) return false;
    const RangeRecord current = getCurrentRecord();
    if (current.crossfadeLeft > 0 || end < start) return false;
    // At most half the ring: the other half is what the reader plays now. A longer request is
    // shortened (not refused), so its length can never exceed the capacity.
    const int64 length = std::min<int64>(end - start, cap / 2);
    // The shortened request keeps its end or its start: with capacity 1000, 1200 to 2000 becomes
    // 1500 to 2000 when aligned to the end, otherwise 1200 to 1700.
    if (alignToEnd) start = end - length;

    // Half a ring before the last read's index. With capacity 1000 and a read at 200, writing
    // starts at 700 and 500 samples end just before 200, so the stretch from the read index onward
    // stays untouched.
    const int32 i = wrapIndex(static_cast<int64>(readIndex.load(std::memory_order_acquire)) - cap / 2, cap);
    const int32 count = static_cast<int32>(length);
    // Read once, so the retry and the crossfade below follow the same setting.
    const bool crossfading = isRefillCrossfade();
    beginWrite(i, count);
    int32 result = writeRing(start, i, count);
    // With crossfading on the source gets one more attempt; otherwise the loaded span is dropped
    // at once.
    if (result == kTryAgain) {
        if (!crossfading) {
            invalidateLocked();
            endWrite();
            return false;
        }
        result = writeRing(start, i, count);
    }
    if (result < 0) {
        if (result != kNotAvailable) invalidateLocked();
        endWrite();
        return false;
    }

    RangeRecord next;
    next.start = start;
    next.end = start + length;
    next.startIndex = i;
    int64 endIndex = static_cast<int64>(i) + length;
    if (endIndex > cap) endIndex -= cap;
    next.endIndex = static_cast<int32>(endIndex);
    if (crossfading && !alignToEnd && crossfade) {
        // The stretch both ranges hold, at its place in the old record, blended over.
        lastFill = RangeRecord();
        // An old span of 0 to 1000 and a new one of 600 to 1100 share 600 to 1000. Without a
        // shared part lastFill stays empty, and the first blend ends the crossfade.
        const int64 from = std::max(current.start, next.start);
        const int64 to = std::min(current.end, next.end);
        if (!current.isEmpty() && from < to) {
            lastFill.start = from;
            lastFill.end = to;
            lastFill.startIndex = wrapIndex(current.startIndex + (from - current.start), cap);
            lastFill.endIndex = wrapIndex(lastFill.startIndex + (to - from), cap);
        }
        // With capacity 1000 and length 500 this is 375, or 256 if crossfadeMax is 256. A length
        // of 125 or less gives no fade.
        const int64 fade = std::clamp<int64>(length - cap / 8, 0, crossfadeMax);
        next.crossfadeLeft = static_cast<int32>(fade);
        next.crossfadeLength = static_cast<int32>(fade);
    }
    publishRecord(next);
    endWrite();
    return true;
}

//------------------------------------------------------------------------------------------------
// The audio thread

void PluxStreamCache::blendCrossfade(SharedRecord& shared, const RangeRecord& record, int64 start,
                                     int32 index, int32 frames) {
    const int32 cap = capacity.load(std::memory_order_relaxed);
    const RangeRecord fill = lastFill;
    // Mixes the old samples into the new ones inside the ring, so the copy that follows in read
    // picks up the result.
    if (fill.isEmpty() || start < fill.start || start >= fill.end || record.crossfadeLength <= 0) {
        // A read outside the overlap ends the crossfade.
        shared.crossfadeLeft.store(0, std::memory_order_release);
        return;
    }
    // Stops at whichever comes first: the end of the fade, of the shared stretch or of the record.
    const int64 left = std::min<int64>({record.crossfadeLeft, fill.end - start, record.end - start});
    const int32 blended = static_cast<int32>(std::min<int64>(frames, left));
    const int32 n = channelCount.load(std::memory_order_relaxed);
    const float step = 1.0f / static_cast<float>(record.crossfadeLength);
    // Resumes where the previous read stopped: with a length of 256 and 192 left, the weight
    // starts at 64/256, or 0.25, and reaches 1 on the last sample of the fade.
    float weight = static_cast<float>(record.crossfadeLength - record.crossfadeLeft) * step;
    const int32 oldStart = wrapIndex(fill.startIndex + (start - fill.start), cap);
    for (int32 k = 0; k < blended; ++k) {
        weight = std::min(weight + step, 1.0f);
        const int32 fresh = wrapIndex(static_cast<int64>(index) + k, cap);
        const int32 old = wrapIndex(static_cast<int64>(oldStart) + k, cap);
        for (int32 c = 0; c < n; ++c) {
            float* ring = channels[c];
            // The new sample moved towards the old one by the old one's weight: where both agree the
            // sample stays exactly as it is.
            ring[fresh] += (ring[old] - ring[fresh]) * (1.0f - weight);
        }
    }
    // Until this reaches 0, fill and prefetch refuse to load.
    shared.crossfadeLeft.store(record.crossfadeLeft - blended, std::memory_order_release);
}

// Copies the span to the targets, or answers false and leaves them untouched. It neither locks nor
// waits.
bool PluxStreamCache::read(int64 start, int64 end, float* const* targets) {
    if (!targets) return false;
    // First "somewhere": a resize frees the ring only once no read is announced.
    readingStretch.store(kEverything, std::memory_order_seq_cst);
    bool copied = false;
    for (int32 attempt = 0; attempt < kReadAttempts && !copied; ++attempt) {
        // A resize is under way: the storage may be going, so nothing of it may be touched.
        if (writingStretch.load(std::memory_order_seq_cst) == kEverything) break;
        const int32 cap = capacity.load(std::memory_order_acquire);
        const int32 n = channelCount.load(std::memory_order_acquire);
        const int64 frames = end - start;
        if (frames <= 0 || frames > cap || n <= 0 || !storage) break;

        // The slot is derived from this very number, so comparing it again later shows whether the
        // record was replaced.
        const uint64 sequence = currentSequence.load(std::memory_order_seq_cst);
        SharedRecord& shared = records[sequence % kRangeCount];
        const RangeRecord record = loadRecord(static_cast<int32>(sequence % kRangeCount));
        if (record.isEmpty() || start < record.start || start >= record.end || end > record.end) {
            // A read that has left the span will not finish the fade. Ending it here lets the
            // loaders work again.
            shared.crossfadeLeft.store(0, std::memory_order_release);
            break;
        }
        // With record start 100, start index 980 and capacity 1000, position 150 lies at index 30.
        const int32 e = wrapIndex(start - record.start + record.startIndex, cap);
        const int32 count = static_cast<int32>(frames);
        const uint64 stretch = packStretch(e, count);
        // Narrowed from "everything" so that loaders can write elsewhere in the ring during the
        // copy.
        readingStretch.store(stretch, std::memory_order_seq_cst);
        // A loader replacing part of the stretch now: its samples are going, fail.
        if (stretchesOverlap(writingStretch.load(std::memory_order_seq_cst), stretch, cap, kIdle,
                             kEverything))
            break;
        // A record replaced meanwhile may have given the stretch to other samples: look again.
        if (currentSequence.load(std::memory_order_seq_cst) != sequence) {
            // The next attempt looks at the storage and geometry again, so a resize must be kept
            // out once more.
            readingStretch.store(kEverything, std::memory_order_seq_cst);
            continue;
        }
        readIndex.store(e, std::memory_order_release);
        if (record.crossfadeLeft > 0 && isRefillCrossfade()) blendCrossfade(shared, record, start, e, count);

        // The part up to the ring's end; the rest continues at index 0. Channels with a null
        // target are skipped.
        const int32 firstPart = std::min(count, cap - e);
        for (int32 c = 0; c < n; ++c) {
            float* target = targets[c];
            if (!target) continue;
            std::memcpy(target, channels[c] + e, static_cast<size_t>(firstPart) * sizeof(float));
            if (count > firstPart)
                std::memcpy(target + firstPart, channels[c],
                            static_cast<size_t>(count - firstPart) * sizeof(float));
        }
        copied = true;
    }
    // Every way out of the loop comes here. An announcement left standing would keep a loader
    // waiting in beginWrite.
    readingStretch.store(kIdle, std::memory_order_seq_cst);
    return copied;
}
