// `PluxStreamCache`: the multichannel ring of float samples between a disk reader and the audio
// thread. Loader threads fill it ahead of the play position from a source (an audio track's
// audio, a freeze file, a preview or render stream); the audio thread copies the block it needs
// out of it and fails cleanly when the block is not in the ring. Five range records, used as a
// ring, say which sample range the ring holds, so that a refill can extend the cached range
// forwards or backwards or replace it while the audio thread still reads the current record.
//
// Memory: one allocation, channel k at k x (capacity + 4) samples; each channel holds `capacity`
// samples followed by 4 guard samples (copies of the last ring sample written at a wrap), so that
// interpolating readers may look up to four samples past the end without wrapping.
//
// Threads: `fill`, `prefetch`, `resize` and `invalidate` run on the loader threads (or the main
// thread) under the cache's lock; `read` runs on the audio thread without it and never
// allocates, locks or waits. The index of the current record, the read index and the crossfade
// counts are atomics. A writer never writes a stretch of the ring that a read is copying: the
// read announces its stretch before it copies, a writer announces the stretch it is about to
// write and waits (on its own thread) until no read copies from it, and a read that meets an
// announced write over its stretch fails rather than copy samples being replaced. `resize`
// waits in the same way until no read is under way before it frees the ring.
#pragma once

#include "sequencer/base/objects/ftypes.h"
#include "sequencer/base/threads/flock.h"

#include <atomic>
#include <memory>

class PluxStreamCache {
public:
    // Most channels a cache holds.
    static constexpr int32 kMaxChannels = 16;
    // Guard samples after every channel's ring.
    static constexpr int32 kGuardSamples = 4;
    // Range records, used as a ring.
    static constexpr int32 kRangeCount = 5;
    // The crossfade length limit after construction.
    static constexpr int32 kDefaultCrossfadeMax = 441;

    // Results of a source's read besides a frame count.
    // The data is not available now; the cached range stays valid.
    static constexpr int32 kNotAvailable = static_cast<int32>(0x80000002u);
    // The read may be tried again.
    static constexpr int32 kTryAgain = static_cast<int32>(0x80000003u);

    // What the cache reads from; implemented by the owner, not owned by the cache. Called on the
    // loader threads, under the cache's lock (except getOffset).
    class Source {
    public:
        virtual ~Source() = default;
        // Reads frameCount frames starting at sample position into the channelCount buffers
        // targets; the frame count read, or a negative code (kNotAvailable, kTryAgain, other).
        virtual int32 read(int64 position, int32 frameCount, int32 channelCount, float* const* targets) = 0;
        // The owner's prefetch policy, called through `requestPrefetch`; it normally ends in the
        // cache's `prefetch`.
        virtual bool prefetch(int64 start, int64 end, bool alignToEnd, bool crossfade) = 0;
        // An offset in samples the loaders add to the play position when they plan a prefetch.
        virtual int64 getOffset() = 0;
    };

    // One cached range: sample positions [start, end) at ring indexes [startIndex, endIndex).
    // start = end is empty.
    struct RangeRecord {
        int64 start = 0;
        int64 end = 0;
        int32 startIndex = 0;
        int32 endIndex = 0;
        int32 crossfadeLeft = 0;
        int32 crossfadeLength = 0;
        bool isEmpty() const { return start == end; }
    };

    // An empty cache on source: no channels, capacity 0, empty records, crossfade limit 441.
    explicit PluxStreamCache(Source* source = nullptr);
    // resize(0, 0).
    virtual ~PluxStreamCache();
    PluxStreamCache(const PluxStreamCache&) = delete;
    PluxStreamCache& operator=(const PluxStreamCache&) = delete;

    // The source (not owned); set by the owner before the loaders use the cache.
    void setSource(Source* source);
    Source* getSource() const { return source; }

    // A negative argument keeps the current value; nothing happens when both stay unchanged.
    // Otherwise, under the lock and once no read is under way: frees the ring, allocates
    // channelCount x (capacity + 4) floats (channel count 0 when that fails, or for more than
    // 16 channels), clears every range record and sets the read index to 0. True.
    bool resize(int32 channelCount, int32 capacity);
    int32 getChannelCount() const { return channelCount.load(std::memory_order_acquire); }
    int32 getCapacity() const { return capacity.load(std::memory_order_acquire); }

    // The operations the disk preloader uses are virtual, so that its tests can run it on fake
    // caches: getCurrentRange, getSourceOffset, fill, isRangeLoaded (the loaders' form) and
    // getFileCount.

    // The current record's start and end.
    virtual void getCurrentRange(int64& start, int64& end) const;
    // The current record (a copy).
    RangeRecord getCurrentRecord() const;
    // Index 0..4 of the current record.
    int32 getCurrentIndex() const;
    // True when the current record holds all of [start, end) (and end > start). Any thread; what
    // a read at once would find, not a promise for later. The loaders' form passes the play
    // direction and whether the transport plays; neither changes the answer.
    bool isRangeLoaded(int64 start, int64 end) const;
    virtual bool isRangeLoaded(int64 start, int64 end, bool reverse, bool playing) const;

    // The number of files behind the source, set by the owner (0 after construction): the disk
    // preloader skips a cache without files. Any thread.
    void setFileCount(int32 count) { fileCount.store(count < 0 ? 0 : count, std::memory_order_release); }
    virtual int32 getFileCount() const { return fileCount.load(std::memory_order_acquire); }
    // Ring index where the last successful read started.
    int32 getReadIndex() const { return readIndex.load(std::memory_order_acquire); }

    // Makes the next record current and empties it (under the lock).
    void invalidate();
    void setCrossfadeMax(int32 samples);
    int32 getCrossfadeMax() const { return crossfadeMax; }

    // Loader thread: reads [start, end) from the source into the ring, extending the current
    // range forwards or backwards when contiguous with it, else replacing it. False without a
    // ring, while a crossfade is pending, for end < start or a range longer than the capacity,
    // or when the source failed (any code but kNotAvailable also empties the cache).
    virtual bool fill(int64 start, int64 end);
    // Loader thread: reads at most half the capacity (with alignToEnd ending at end) into the
    // half of the ring behind the reader, and makes it the current record. Refusals as fill.
    bool prefetch(int64 start, int64 end, bool alignToEnd, bool crossfade);
    // Forwards to the source's prefetch; false without a source.
    bool requestPrefetch(int64 start, int64 end, bool alignToEnd, bool crossfade);
    // The source's getOffset (0 without a source).
    virtual int64 getSourceOffset() const;

    // Audio thread: copies [start, end) of every channel into targets (one buffer per channel,
    // end - start samples each). False when the range is empty, longer than the capacity, not
    // wholly in the current record (a pending crossfade is then cancelled), without a ring, or
    // when a loader is replacing part of that stretch right now.
    bool read(int64 start, int64 end, float* const* targets);

    // The lock the loaders take (owners that chain several operations may hold it too).
    FLock& getLock() { return lock; }

    // The process-wide refill crossfade switch: the retry of kTryAgain and the crossfade of
    // prefetched material. Off unless switched on (the application leaves it off).
    static void setRefillCrossfade(bool on);
    static bool isRefillCrossfade();

private:
    // A record's fields as atomics: a read (audio thread) and a fill (loader) may touch one slot
    // together only through `crossfadeLeft` and when a record is rewritten after five fills;
    // the sequence check of a read tells the latter.
    struct SharedRecord {
        std::atomic<int64> start{0};
        std::atomic<int64> end{0};
        std::atomic<int32> startIndex{0};
        std::atomic<int32> endIndex{0};
        std::atomic<int32> crossfadeLeft{0};
        std::atomic<int32> crossfadeLength{0};
    };

    // Writes frames of the source from position into the ring from index on (wrapping, with the
    // guard samples set at the wrap); the last read's result, -1 without source or channels.
    int32 writeRing(int64 position, int32 index, int32 count);
    // Announces a write of count ring samples from index on (a negative count: the whole ring)
    // and waits until no read copies from that stretch.
    void beginWrite(int32 index, int32 count);
    void endWrite();
    // Stores record as the next slot and makes it current.
    void publishRecord(const RangeRecord& record);
    RangeRecord loadRecord(int32 slot) const;
    // Empties the next slot and makes it current (lock held).
    void invalidateLocked();
    // Blends the pending crossfade into the ring before a read copies it (audio thread).
    void blendCrossfade(SharedRecord& record, const RangeRecord& copy, int64 start, int32 index,
                        int32 frames);
    void freeRing();

    Source* source = nullptr;
    FLock lock{"FLock"};
    float* channels[kMaxChannels] = {};
    float* storage = nullptr;
    std::atomic<int32> capacity{0};
    std::atomic<int32> channelCount{0};
    std::atomic<int32> readIndex{0};
    std::atomic<int32> fileCount{0};
    // Records published; the current record is records[currentSequence % kRangeCount]. 64 bits:
    // a count that wrapped would map two successive records to one slot.
    std::atomic<uint64> currentSequence{0};
    SharedRecord records[kRangeCount];
    // The overlap of the latest prefetch with the range it replaced (written under the lock
    // before the record that uses it is published).
    RangeRecord lastFill;
    int32 crossfadeMax = kDefaultCrossfadeMax;

    // The ring stretch a read copies (kIdle: none, kEverything: not known yet) and the stretch
    // a writer is about to write (kIdle, or kEverything for the whole ring); index in the high
    // and count in the low 32 bits.
    static constexpr uint64 kIdle = 0;
    static constexpr uint64 kEverything = ~uint64(0);
    std::atomic<uint64> readingStretch{kIdle};
    std::atomic<uint64> writingStretch{kIdle};
};
