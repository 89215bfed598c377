// `PluxOpRecorder`: the recorder operator, the bus through which recorded audio leaves the
// realtime graph. It sits on an input bus of the mixer (a channel's record source, or the
// recorder bus of a process bus recorder): every block it gathers the sources of the bus into its
// channel buffers, like any bus, and appends the block to its pre-record ring, a circular store
// that always holds the last 4 to 60 seconds of input. The disk side of a recording channel asks
// which stretch of positions can be read (`getRecordedRange`), reads stretches of it as
// interleaved 32-bit samples (`readRecorded`) and writes them to the take file; since the ring
// runs all the time while the bus is active, a take can begin before Record was pressed.
//
// Positions are the root's stream samples: a block's end position is the root's stream stamp of
// the block plus the block size; they count on across resumes and set-ups. Four block stamps,
// used as a ring, say where the latest blocks lie in the ring, where they lie on the process
// clock, where the current run of contiguous blocks began and where the runs before it ended. A
// block whose position does not follow the previous one (the first after a reset, after blocks
// lost while the engine was suspended or the driver dropped them, after blocks the recorder's
// unit missed) starts a new run; the stretch between the runs reads as silence, so a take keeps
// its length across it. The clock does not take part: a locate moves the clock, not the
// positions, and `getClockOffset` tells where the latest block lies on it.
//
// The disk side reads without a lock while the audio thread writes. Stamps are published through
// a sequence count and read until a read was not overtaken; a stretch is copied only when it is
// in the ring's reach, and checked again after the copy: when the audio thread wrote over it
// meanwhile, `readRecorded` answers false (an overrun for the recording side to report), never
// success with overwritten samples. Every sample of the ring is written and read as an atomic.
//
// Ownership: the operator owns its ring storage; a copy (clone) gets storage of its own with a
// copy of the samples. Threads: set-up (arrangements, activity, block size, rate, endSetup) on the
// main thread while nothing processes the recorder's unit; `process` and `writeBlock` on the
// unit's block thread (no allocation, no lock, no I/O); the three reading operations on the disk
// thread. The disk side may go on asking while the engine changes its set-up, which zeroes, frees
// and reallocates the ring: a change first waits until no read is under way, and a read that
// begins during a change answers false (the audio thread takes no part in this).
#pragma once

#include "sequencer/audio/graph/busses/pluxopbus.h"

#include <atomic>
#include <vector>

class PluxOpRecorder : public PluxOpBus {
public:
    CMOBJECT_CLASS(PluxOpRecorder, PluxOpBus)

    // The pre-record time is clamped to this range.
    static constexpr double kMinPreRecordSeconds = 4.0;
    static constexpr double kMaxPreRecordSeconds = 60.0;
    // Block stamps kept, used as a ring.
    static constexpr int32 kStampCount = 4;
    // Gaps between runs a stamp remembers (the latest first); the runs before older gaps are no
    // longer readable.
    static constexpr int32 kGapCount = 8;

    // The bus part with name and type, no ring, stamps reset; a recorder (child false) takes its
    // ring length from the multitrack audio device when it exists.
    explicit PluxOpRecorder(const String& name = String(), int32 busType = kChannelRecorderBus,
                            bool child = false);
    // The bus part, the ring geometry, the stamps and storage of its own with a copy of the
    // samples (none, with the stamps reset, when that memory cannot be had).
    PluxOpRecorder(const PluxOpRecorder& other);
    ~PluxOpRecorder() override;

    CmObject* clone() const override { return new PluxOpRecorder(*this); }

    // --- overrides ---

    // The children's endSetup, then the ring length from the multitrack audio device (when it
    // exists). A new geometry (length, block size, rate) zeroes the ring and resets the stamps,
    // after telling the take readers; an unchanged one keeps both.
    void endSetup() override;
    // The node's, kept apart from reads under way.
    void setBlockSize(int32 blockSize, int32 subBlockSize) override;
    void setSampleRate(double rate) override;
    // When the flag changes: stores it and reallocates (the ring exists only while active).
    void setActive(bool active) override;
    // Mixes the bus's sources (clearing the channels when none contributed), then writeBlock.
    // True.
    bool process() override;
    // The bus part, then one ring channel per output channel, and the ring reallocated.
    bool setArrangements(const ASpeakerArrangement& input, const ASpeakerArrangement& output) override;
    // A `PluxOpRecorderChild` (bus type 12) on the speakers of arrangement this recorder has, as
    // both its input and output arrangement; appended to the child busses. Children restored
    // from stored data are made here too.
    PluxOpBus* createChildBus(const String& name, const ASpeakerArrangement& arrangement) override;

    // --- virtual operations added by the recorder, in slot order ---

    // Disk thread: the positions [first, first + count) that can be read, two blocks clear of the
    // block being written. Without a gap before the current run it begins no earlier than the
    // run's start; after gaps it reaches back over them into the runs before them as far as the
    // ring holds those runs. False before the first block stamped after construction or an
    // allocation, after a change of geometry, and while the set-up changes.
    virtual bool getRecordedRange(int64& first, int32& count);
    // Disk thread: frames samples of every ring channel from position on, interleaved into
    // destination (frames x channels); positions in a gap give silence. False, for an
    // overrun, when the stretch is not in the ring's reach or was written over while it was
    // copied, and while the set-up changes; true for frames <= 0 at a position in reach.
    virtual bool readRecorded(int64 position, int32 frames, float* destination);
    // Disk thread: the latest block's start position minus its position on the process clock;
    // false while the clock was stopped, before the first stamped block and while the set-up
    // changes.
    virtual bool getClockOffset(int64& offset);
    // Main thread: (re)allocates the ring for channels x length while active, frees it while
    // inactive; any change resets the stamps. Nothing when size and activity already match.
    virtual void allocateRing();

    // --- other operations ---

    // Main thread: while the multitrack audio device exists, the ring length for its pre-record
    // time p (clamped to 4 .. 60 s): 2 x block size + trunc((p + 0.5) x sample rate); then
    // allocateRing. Nothing without the device.
    void updateRingLength();
    // Main thread: updateRingLength once block size and rate are known, for a recorder that has
    // no ring length yet (one that joined a running graph, where no set-up follows).
    void sizeFirstRing();
    // Block thread: appends the current block of the channel buffers to the ring and publishes
    // its stamp. False without storage (or without a process root).
    bool writeBlock();
    // What takes a one-channel ring's samples where they lie (giveRecordedInPlace).
    class IRingSink {
    public:
        virtual ~IRingSink() = default;
        // frames samples that follow each other in the ring; false stops the stretch.
        virtual bool take(const float* samples, int32 frames) = 0;
    };
    // What giveRecordedInPlace did.
    enum class InPlace {
        // Nothing given: the stretch cannot be given where it lies (not one ring channel, a gap
        // in it, no storage of its own, out of the ring's reach, the set-up changing);
        // readRecorded copies it or answers why it cannot.
        kNotInPlace,
        // The sink refused a part; what it took before stays taken.
        kRefused,
        // Everything given, but the audio thread wrote over part of it meanwhile: the sink
        // holds samples that are not the stretch's (an overrun to undo and report).
        kWrittenOver,
        kGiven,
    };
    // Disk thread: frames samples from position on, handed to sink where they lie in the ring
    // (at most two parts, the second from the ring's start after its wrap) instead of copied,
    // for a ring of one channel and a stretch in one run. The set-up is held off until the sink
    // is done, and the reach is checked before and after as readRecorded does; the sink's
    // parts may be read while the audio thread writes the ring, which the check after finds.
    virtual InPlace giveRecordedInPlace(int64 position, int32 frames, IRingSink& sink);
    // Disk thread: readRecorded through a channel map: output channel i reads ring channel
    // map[i] (i without a map); min(output channels, map entries) channels are interleaved.
    // False for a map entry that is no ring channel.
    bool readRecordedChannels(int64 position, int32 frames, float* destination, const int32* map,
                              int32 mapCount);

    // The longest pre-record time the device's settings may offer.
    static double getMaxPreRecordSeconds() { return kMaxPreRecordSeconds; }

    // --- takes across engine changes ---
    //
    // Positions are the root's stream samples (`PluxProcessRoot::streamSamples`): they count on
    // across resumes and set-ups, and over the blocks the recorder did not write (the engine
    // suspended while the driver ran on, blocks the driver lost, blocks the recorder's unit
    // missed). Such a stretch ends the run and is remembered as the latest gap (up to kGapCount
    // gaps are remembered, so losses that follow each other closely are all told): reads over a
    // gap give silence, and the runs before it stay readable while the ring holds them, so a
    // take reading on across the gaps keeps its length and stays aligned with the timeline.
    // A set-up that leaves the geometry (rate, block size, channels, ring length, activity) as
    // it was keeps the ring and its stamps; a change of geometry first tells the takes reading
    // the ring, which write what they can read and split there.

    // What a take reading this ring is told.
    class ITakeReader {
    public:
        virtual ~ITakeReader() = default;
        // Main thread, the recorder's processing stopped: the ring is about to be zeroed,
        // reallocated or freed (new rate, block size, channel count or length, or inactive).
        // Everything recorded can still be read now, and no longer afterwards.
        virtual void ringWillChange(PluxOpRecorder& recorder) = 0;
    };

    // Main thread: a take begins or ends reading this ring (a child forwards to its parent).
    // Adding a reader twice counts it once; removing one that is not there does nothing. While
    // any take reads the ring, a new pre-record time alone leaves the ring as it is and is kept
    // pending; when the last reader leaves, the pending length is applied (the root suspended
    // around it, its resume scheduled).
    virtual void addTakeReader(ITakeReader* reader);
    virtual void removeTakeReader(ITakeReader* reader);
    int32 countTakeReaders() const { return static_cast<int32>(takeReaders.size()); }
    // A pre-record time waits for the takes to end.
    bool isRingLengthPending() const { return ringLengthPending; }

    // Disk thread: the latest stretch [gapStart, gapEnd) of positions that no block of this
    // ring covers (reads over it give silence); false when the current run follows no gap.
    virtual bool getRecordedGap(int64& gapStart, int64& gapEnd);

    // Frames per channel.
    int32 getRingLength() const { return ringLength; }
    int32 getRingChannelCount() const { return ringChannelCount; }
    // Bytes allocated (0 without storage).
    int64 getRingByteSize() const { return ringByteSize; }
    bool hasRingStorage() const { return ringStorage != nullptr; }

private:
    friend class PluxOpRecorderChild;
    // A set-up change (main thread), nestable: waits until no read is under way; reads that begin
    // before it ends answer false.
    class ChangeScope;
    // A read (disk thread): admitted unless a change is under way.
    class ReadScope;

    // One block stamp. Written by the block thread (and by resets on the main thread), read by
    // the disk thread.
    struct BlockStamp {
        // Ring frame at which the next block will be written.
        std::atomic<int32> writePosition{0};
        // Position just after the block.
        std::atomic<int64> endPosition{0};
        // The block's position on the process clock, or -1 when the clock was not running.
        std::atomic<int64> clockPosition{-1};
        // End position of the first block of the current run of contiguous blocks, or -1. The
        // ring holds the positions of the run at frames that follow from the latest write
        // position.
        std::atomic<int64> runStart{-1};
        // The gaps before the current run, the latest first: gap i is [gapStarts[i],
        // gapEnds[i]); gap 0 ends where the current run begins (runStart - block size), gap i + 1
        // where the run before gap i begins. The runs' blocks follow each other in the ring
        // without the gaps.
        std::atomic<int32> gapCount{0};
        std::atomic<int64> gapStarts[kGapCount] = {};
        std::atomic<int64> gapEnds[kGapCount] = {};
        // The run start of the oldest run remembered (the one before the oldest gap), or -1.
        std::atomic<int64> oldestRunStart{-1};
    };

    // A consistent copy of the current stamp.
    struct StampView {
        uint64 sequence = 0;
        int32 writePosition = 0;
        int64 endPosition = 0;
        int64 clockPosition = -1;
        int64 runStart = -1;
        int32 gapCount = 0;
        int64 gapStarts[kGapCount] = {};
        int64 gapEnds[kGapCount] = {};
        int64 oldestRunStart = -1;
    };

    // readRecordedChannels inside a read scope that the caller holds.
    bool copyRecorded(int64 position, int32 frames, float* destination, const int32* map, int32 mapCount);
    // Disk thread: reads the current stamp until no block overtook the read; false when every
    // attempt was overtaken.
    bool readCurrentStamp(StampView& view) const;
    // Writes a stamp slot (block thread, or main thread for resets) and publishes it as current.
    void publishStamp(uint64 sequence, const StampView& view);
    // The reset state: write and end position 0, clock position and run start -1, current 0.
    void resetStamps();
    void freeStorage();
    // Storage of ringByteSize bytes, 64-byte aligned and zeroed; null when it cannot be had.
    static float* allocateStorage(int64 bytes);

    // The ring frame distance of position back from the latest block's end under view, across
    // the gaps; -1 for a position in a gap, -2 before what the stamps can place. segmentEnd:
    // where the run or gap holding position ends.
    static int64 ringDistance(const StampView& view, int64 position, int32 block, int64& segmentEnd);
    // Copies a slot's fields into view (sequence left alone); stores view into a slot.
    static void loadSlot(const BlockStamp& slot, StampView& view, std::memory_order order);
    static void storeSlot(BlockStamp& slot, const StampView& view, std::memory_order order);
    // Called before the ring is zeroed, reallocated or freed: tells the take readers.
    void notifyRingWillChange();

    // Take readers (main thread).
    std::vector<ITakeReader*> takeReaders;
    bool ringLengthPending = false;
    // The geometry the ring and its stamps were made for (main thread).
    int32 stampedBlockSize = 0;
    double stampedSampleRate = 0.0;
    int32 allocatedLength = 0;
    int32 allocatedChannels = 0;
    // Zeroes the ring (when zero) and resets the stamps, telling the take readers first.
    void restartRing(bool zero);
    // The block size the current stamps were written with (the node's before the first ring).
    // Readers use it: between a new block size and the ring's restart the stamps are still the
    // old ones. Written only inside a change, which no read overlaps.
    int32 stampBlockSize() const { return stampedBlockSize > 0 ? stampedBlockSize : blockSize; }

    int32 ringLength = 0;
    int32 ringChannelCount = 0;
    // Channel-major: channel c holds ringLength samples from c x ringLength on.
    float* ringStorage = nullptr;
    int64 ringByteSize = 0;
    BlockStamp stamps[kStampCount];
    // Stamps published; the current stamp is stamps[stampSequence % kStampCount]. A stamp slot
    // is written again only when the sequence has moved on by kStampCount - 1, which is how a
    // reader tells that its read was overtaken.
    std::atomic<uint64> stampSequence{0};
    // Changes under way and reads under way. Both sides count themselves in first and then look
    // at the other count, in one total order (sequentially consistent), so that of a change and a
    // read that begin together at least one sees the other.
    mutable std::atomic<int32> ringChanges{0};
    mutable std::atomic<int32> readsInside{0};
};

class PluxOpRecorder::ReadScope {
public:
    explicit ReadScope(const PluxOpRecorder& recorder) : recorder(recorder) {
        recorder.readsInside.fetch_add(1);
        admitted = recorder.ringChanges.load() == 0;
    }
    ~ReadScope() { recorder.readsInside.fetch_sub(1, std::memory_order_release); }
    ReadScope(const ReadScope&) = delete;
    ReadScope& operator=(const ReadScope&) = delete;

    bool isAdmitted() const { return admitted; }

private:
    const PluxOpRecorder& recorder;
    bool admitted = false;
};
