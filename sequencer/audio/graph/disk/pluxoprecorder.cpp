#include "sequencer/audio/graph/disk/pluxoprecorder.h"

#include "sequencer/audio/graph/disk/pluxoprecorderchild.h"
#include "sequencer/audio/graph/tree/imultitrackdeviceside.h"
#include "sequencer/audio/graph/tree/pluxprocessroot.h"
#include "sequencer/audio/streams/aspeakerarrangement.h"
#include "sequencer/base/objects/metaclass.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <thread>

CMOBJECT_REGISTER(PluxOpRecorder, PluxOpBus, 0)

namespace {

// Reads of the current stamp before the disk side gives up for now; each retry means the audio
// thread wrote three blocks during one read, so a second attempt nearly always succeeds.
constexpr int32 kStampReadAttempts = 100;
constexpr size_t kStorageAlignment = 64;

// The ring's samples are shared between the block thread and the disk thread. A store releases
// and a load acquires, so a reader that sees a sample of a later block also sees the stamps
// published before that block: the check after a copy then knows the block was written.
inline void storeSample(float& slot, float value) {
    std::atomic_ref<float>(slot).store(value, std::memory_order_release);
}

inline float loadSample(float& slot) {
    return std::atomic_ref<float>(slot).load(std::memory_order_acquire);
}

} // namespace

class PluxOpRecorder::ChangeScope {
public:
    explicit ChangeScope(PluxOpRecorder& recorder) : recorder(recorder) {
        recorder.ringChanges.fetch_add(1);
        // Reads are short copies that never wait: they leave soon.
        while (recorder.readsInside.load() != 0) std::this_thread::yield();
    }
    ~ChangeScope() { recorder.ringChanges.fetch_sub(1); }
    ChangeScope(const ChangeScope&) = delete;
    ChangeScope& operator=(const ChangeScope&) = delete;

private:
    PluxOpRecorder& recorder;
};

PluxOpRecorder::PluxOpRecorder(const String& name, int32 busType, bool child) : PluxOpBus(name, busType) {
    resetStamps();
    if (!child) updateRingLength();
}

PluxOpRecorder::PluxOpRecorder(const PluxOpRecorder& other)
    : PluxOpBus(other), stampedBlockSize(other.stampedBlockSize), stampedSampleRate(other.stampedSampleRate),
      allocatedLength(other.allocatedLength), allocatedChannels(other.allocatedChannels),
      ringLength(other.ringLength), ringChannelCount(other.ringChannelCount),
      ringByteSize(other.ringByteSize) {
    const uint64 sequence = other.stampSequence.load(std::memory_order_acquire);
    for (int32 i = 0; i < kStampCount; ++i) {
        StampView view;
        loadSlot(other.stamps[i], view, std::memory_order_acquire);
        storeSlot(stamps[i], view, std::memory_order_relaxed);
    }
    stampSequence.store(sequence, std::memory_order_release);
    if (other.ringStorage && ringByteSize > 0) {
        ringStorage = allocateStorage(ringByteSize);
        if (ringStorage) {
            std::memcpy(ringStorage, other.ringStorage, static_cast<size_t>(ringByteSize));
        } else {
            ringByteSize = 0;
            resetStamps();
        }
    } else {
        ringByteSize = 0;
    }
}

PluxOpRecorder::~PluxOpRecorder() {
    freeStorage();
}

// --- overrides ---

void PluxOpRecorder::endSetup() {
    PluxOpBus::endSetup();
    // A new length (or activity, or channel count) reallocates and restarts the ring.
    updateRingLength();
    // The same storage under a new block size or rate: what it holds was stamped for the old one.
    // A set-up that changed nothing keeps the ring and its stamps, so a take reads on.
    if (blockSize != stampedBlockSize || sampleRate != stampedSampleRate) restartRing(true);
}

void PluxOpRecorder::restartRing(bool zero) {
    if (ringStorage) notifyRingWillChange();
    ChangeScope change(*this);
    if (zero && ringStorage) std::memset(ringStorage, 0, static_cast<size_t>(ringByteSize));
    stampedBlockSize = blockSize;
    stampedSampleRate = sampleRate;
    resetStamps();
}

void PluxOpRecorder::notifyRingWillChange() {
    if (takeReaders.empty()) return;
    // A reader may leave from its notification: walk a copy.
    const std::vector<ITakeReader*> readers = takeReaders;
    for (ITakeReader* reader : readers)
        if (std::find(takeReaders.begin(), takeReaders.end(), reader) != takeReaders.end())
            reader->ringWillChange(*this);
}

void PluxOpRecorder::addTakeReader(ITakeReader* reader) {
    if (!reader || std::find(takeReaders.begin(), takeReaders.end(), reader) != takeReaders.end()) return;
    takeReaders.push_back(reader);
}

void PluxOpRecorder::removeTakeReader(ITakeReader* reader) {
    const auto found = std::find(takeReaders.begin(), takeReaders.end(), reader);
    if (found == takeReaders.end()) return;
    takeReaders.erase(found);
    if (!takeReaders.empty() || !ringLengthPending) return;
    // The pre-record time that waited for the takes: the ring changes with processing stopped.
    if (PluxProcessRoot* root = getProcessRoot()) {
        root->suspend();
        updateRingLength();
        root->scheduleResume();
    } else {
        updateRingLength();
    }
}

void PluxOpRecorder::setBlockSize(int32 size, int32 subSize) {
    {
        ChangeScope change(*this);
        PluxOpBus::setBlockSize(size, subSize);
    }
    sizeFirstRing();
}

void PluxOpRecorder::setSampleRate(double rate) {
    {
        ChangeScope change(*this);
        PluxOpBus::setSampleRate(rate);
    }
    sizeFirstRing();
}

void PluxOpRecorder::sizeFirstRing() {
    // A recorder made before it knew its timing (a channel added while the engine runs joins
    // the graph with the root's block size and rate, and no set-up follows) would otherwise stay
    // without a ring until the next set-up: every take on it would make its file and never write
    // a frame. A recorder that has its ring keeps it; a new timing reaches it at endSetup.
    if (ringLength > 0 || blockSize <= 0 || !(sampleRate > 0.0)) return;
    updateRingLength();
}

void PluxOpRecorder::setActive(bool on) {
    if (on == isActive()) return;
    if (ringStorage) notifyRingWillChange();
    ChangeScope change(*this);
    PluxOpBus::setActive(on);
    allocateRing();
}

bool PluxOpRecorder::process() {
    // The bus leaves its channels silent when nothing contributed.
    PluxOpBus::process();
    writeBlock();
    return true;
}

bool PluxOpRecorder::setArrangements(const ASpeakerArrangement& input, const ASpeakerArrangement& output) {
    if (ringStorage && output.getSpeakerCount() != ringChannelCount) notifyRingWillChange();
    ChangeScope change(*this);
    const bool result = PluxOpBus::setArrangements(input, output);
    ringChannelCount = getOutputChannelCount();
    allocateRing();
    return result;
}

PluxOpBus* PluxOpRecorder::createChildBus(const String& name, const ASpeakerArrangement& arrangement) {
    ASpeakerArrangement speakers;
    childArrangementFor(arrangement, speakers);
    auto* child = new PluxOpRecorderChild(name, kChannelRecorderBus);
    child->setArrangements(speakers, speakers);
    appendChildBus(child);
    return child;
}

// --- ring geometry (main thread) ---

void PluxOpRecorder::updateRingLength() {
    IMultitrackDeviceSide* device = multitrackDeviceSide();
    if (!device) return;
    double seconds = device->getPreRecordSeconds();
    // Also catches a setting that is no number.
    if (!(seconds >= kMinPreRecordSeconds)) seconds = kMinPreRecordSeconds;
    seconds = std::min(seconds, kMaxPreRecordSeconds);
    // The half second is added before the multiplication. A rate no ring can hold gives none.
    const double frames = 2.0 * blockSize + std::trunc((seconds + 0.5) * sampleRate);
    const bool fits = std::isfinite(frames) && frames >= 0.0 &&
                      frames <= static_cast<double>(std::numeric_limits<int32>::max());
    const int32 wanted = fits ? static_cast<int32>(frames) : 0;
    // A new pre-record time alone (the same block size and rate) waits while takes read the
    // ring: reallocating it would cut them off.
    const bool sameTiming = blockSize == stampedBlockSize && sampleRate == stampedSampleRate;
    if (wanted != ringLength && sameTiming && ringStorage && !takeReaders.empty()) {
        ringLengthPending = true;
        return;
    }
    ringLengthPending = false;
    if (wanted == ringLength) {
        allocateRing();
        return;
    }
    // The takes read what the ring holds before it goes.
    if (ringStorage) notifyRingWillChange();
    ChangeScope change(*this);
    ringLength = wanted;
    allocateRing();
}

void PluxOpRecorder::allocateRing() {
    const int64 wanted =
        static_cast<int64>(ringChannelCount) * ringLength * static_cast<int64>(sizeof(float));
    const bool active = isActive();
    // The same bytes in another split (channels against length) are another ring.
    const bool sameSplit = ringLength == allocatedLength && ringChannelCount == allocatedChannels;
    if (wanted == ringByteSize && (ringStorage != nullptr) == active && (sameSplit || !ringStorage)) return;
    // A caller inside a change told the takes before it began (reads are refused from then on).
    if (ringStorage && ringChanges.load() == 0) notifyRingWillChange();
    ChangeScope change(*this);
    freeStorage();
    if (active && wanted > 0) {
        ringStorage = allocateStorage(wanted);
        // A failed allocation leaves the recorder without storage: it behaves as inactive.
        if (ringStorage) ringByteSize = wanted;
    }
    allocatedLength = ringLength;
    allocatedChannels = ringChannelCount;
    stampedBlockSize = blockSize;
    stampedSampleRate = sampleRate;
    resetStamps();
}

void PluxOpRecorder::freeStorage() {
    std::free(ringStorage);
    ringStorage = nullptr;
    ringByteSize = 0;
}

float* PluxOpRecorder::allocateStorage(int64 bytes) {
    if (bytes <= 0 || static_cast<uint64>(bytes) > std::numeric_limits<size_t>::max() - kStorageAlignment) {
        return nullptr;
    }
    const size_t rounded =
        (static_cast<size_t>(bytes) + kStorageAlignment - 1) / kStorageAlignment * kStorageAlignment;
    void* memory = std::aligned_alloc(kStorageAlignment, rounded);
    if (memory) std::memset(memory, 0, rounded);
    return static_cast<float*>(memory);
}

// --- stamps ---

void PluxOpRecorder::loadSlot(const BlockStamp& slot, StampView& view, std::memory_order order) {
    view.writePosition = slot.writePosition.load(order);
    view.endPosition = slot.endPosition.load(order);
    view.clockPosition = slot.clockPosition.load(order);
    view.runStart = slot.runStart.load(order);
    // A count torn by a rewrite is caught by the sequence check; it never indexes past the arrays.
    view.gapCount = std::clamp(slot.gapCount.load(order), 0, kGapCount);
    for (int32 i = 0; i < view.gapCount; ++i) {
        view.gapStarts[i] = slot.gapStarts[i].load(order);
        view.gapEnds[i] = slot.gapEnds[i].load(order);
    }
    view.oldestRunStart = slot.oldestRunStart.load(order);
}

void PluxOpRecorder::storeSlot(BlockStamp& slot, const StampView& view, std::memory_order order) {
    slot.writePosition.store(view.writePosition, order);
    slot.endPosition.store(view.endPosition, order);
    slot.clockPosition.store(view.clockPosition, order);
    slot.runStart.store(view.runStart, order);
    slot.gapCount.store(view.gapCount, order);
    for (int32 i = 0; i < view.gapCount; ++i) {
        slot.gapStarts[i].store(view.gapStarts[i], order);
        slot.gapEnds[i].store(view.gapEnds[i], order);
    }
    slot.oldestRunStart.store(view.oldestRunStart, order);
}

void PluxOpRecorder::publishStamp(uint64 sequence, const StampView& view) {
    storeSlot(stamps[sequence % kStampCount], view, std::memory_order_release);
    stampSequence.store(sequence, std::memory_order_release);
}

void PluxOpRecorder::resetStamps() {
    const StampView reset;
    // Every slot gets the reset state. The sequence moves on (never back) to a multiple of the
    // stamp count, so the current stamp is stamp 0 and a read that was under way counts as
    // overtaken.
    const uint64 previous = stampSequence.load(std::memory_order_relaxed);
    const uint64 next = (previous / kStampCount + 2) * kStampCount;
    for (int32 i = 1; i < kStampCount; ++i) publishStamp(next - kStampCount + i, reset);
    publishStamp(next, reset);
}

bool PluxOpRecorder::readCurrentStamp(StampView& view) const {
    for (int32 attempt = 0; attempt < kStampReadAttempts; ++attempt) {
        const uint64 first = stampSequence.load(std::memory_order_acquire);
        const BlockStamp& slot = stamps[first % kStampCount];
        view.sequence = first;
        loadSlot(slot, view, std::memory_order_acquire);
        // The slot is written again for stamp first + kStampCount, which begins only after stamp
        // first + kStampCount - 1 was published. A field that came from that rewrite makes this
        // load see at least that stamp (the stores release, the loads acquire).
        const uint64 last = stampSequence.load(std::memory_order_acquire);
        if (last - first < kStampCount - 1) return true;
    }
    return false;
}

// --- the block thread ---

bool PluxOpRecorder::writeBlock() {
    if (!ringStorage || ringLength <= 0 || !processRoot) return false;
    const uint64 sequence = stampSequence.load(std::memory_order_relaxed);
    const BlockStamp& current = stamps[sequence % kStampCount];
    // Only this thread writes stamps while the recorder processes: its own values read back.
    StampView s;
    loadSlot(current, s, std::memory_order_relaxed);

    const int32 channels = std::min(ringChannelCount, getOutputChannelCount());
    float* const* buffers = getOutputBuffers(0);
    int32 w = s.writePosition;
    if (w < 0 || w >= ringLength) w = 0;
    int32 remaining = blockSize;
    int32 sourceOffset = 0;
    while (remaining > 0) {
        const int32 n = std::min(remaining, ringLength - w);
        for (int32 c = 0; c < channels; ++c) {
            float* ring = ringStorage + static_cast<int64>(c) * ringLength + w;
            const float* source = buffers ? buffers[c] : nullptr;
            if (source) {
                source += sourceOffset;
                for (int32 i = 0; i < n; ++i) storeSample(ring[i], source[i]);
            } else {
                for (int32 i = 0; i < n; ++i) storeSample(ring[i], 0.0f);
            }
        }
        w += n;
        if (w == ringLength) w = 0;
        sourceOffset += n;
        remaining -= n;
    }

    StampView t;
    t.writePosition = w;
    // Stream positions count on across resumes and set-ups and over blocks not written here.
    t.endPosition = processRoot->streamSamples() + blockSize;
    t.clockPosition =
        processRoot->isRunning() ? getTimeOffsetSamples() + processRoot->getSamplePosition(false) : -1;
    // A block that does not follow the current one (the first after a reset, blocks lost while
    // the engine was suspended or the driver dropped them, blocks the recorder's unit missed)
    // starts a new run. When it lies after the current run, the stretch between the two is the
    // latest gap: it reads as silence, and the runs before it stay readable while the ring holds
    // them (their blocks and the new run's follow each other in the ring).
    const bool follows = s.runStart >= 0 && t.endPosition - blockSize == s.endPosition;
    if (follows) {
        t.runStart = s.runStart;
        t.gapCount = s.gapCount;
        std::copy(s.gapStarts, s.gapStarts + s.gapCount, t.gapStarts);
        std::copy(s.gapEnds, s.gapEnds + s.gapCount, t.gapEnds);
        t.oldestRunStart = s.oldestRunStart;
    } else {
        t.runStart = t.endPosition;
        const bool after = s.runStart >= 0 && t.endPosition - blockSize > s.endPosition;
        if (after) {
            // The new gap first; the oldest one falls out when all are taken, and with it the
            // run before it: the oldest run remembered is then the one after it.
            const int32 kept = std::min(s.gapCount, kGapCount - 1);
            t.gapCount = kept + 1;
            t.gapStarts[0] = s.endPosition;
            t.gapEnds[0] = t.endPosition - blockSize;
            std::copy(s.gapStarts, s.gapStarts + kept, t.gapStarts + 1);
            std::copy(s.gapEnds, s.gapEnds + kept, t.gapEnds + 1);
            if (s.gapCount == 0)
                t.oldestRunStart = s.runStart;
            else if (kept < s.gapCount)
                t.oldestRunStart = s.gapEnds[kept] + blockSize;
            else
                t.oldestRunStart = s.oldestRunStart;
        }
    }
    publishStamp(sequence + 1, t);
    return true;
}

// --- the disk thread ---

bool PluxOpRecorder::getRecordedRange(int64& first, int32& count) {
    const ReadScope read(*this);
    if (!read.isAdmitted()) return false;
    StampView s;
    if (!readCurrentStamp(s) || s.runStart < 0) return false;
    const int64 block = stampBlockSize();
    // Ring frames the range may reach back from the latest block's end: two blocks stay clear.
    const int64 reach = static_cast<int64>(ringLength) - 2 * block;
    int64 start = s.endPosition - reach;
    if (s.runStart > 0 && start < s.runStart) {
        const int64 runFirst = s.runStart - block;
        // What the current run leaves of the reach goes back over the gaps (which take no ring
        // frames) into the runs before them; without a gap the range begins at the run's start,
        // and it never begins before the oldest run remembered.
        int64 left = reach - (s.endPosition - runFirst);
        if (s.gapCount == 0 || left < 0) {
            start = s.runStart;
        } else {
            for (int32 i = 0; i < s.gapCount; ++i) {
                if (i == s.gapCount - 1) {
                    start = std::max(s.gapStarts[i] - left, s.oldestRunStart);
                    break;
                }
                const int64 runBefore = s.gapStarts[i] - s.gapEnds[i + 1];
                if (left <= runBefore) {
                    start = s.gapStarts[i] - left;
                    break;
                }
                left -= runBefore;
            }
        }
    }
    first = start;
    const int64 frames = std::max<int64>(s.endPosition - start, 0);
    count = static_cast<int32>(std::min<int64>(frames, std::numeric_limits<int32>::max()));
    return true;
}

bool PluxOpRecorder::getRecordedGap(int64& gapStart, int64& gapEnd) {
    const ReadScope read(*this);
    if (!read.isAdmitted()) return false;
    StampView s;
    if (!readCurrentStamp(s) || s.runStart < 0 || s.gapCount <= 0) return false;
    gapStart = s.gapStarts[0];
    gapEnd = s.gapEnds[0];
    return true;
}

int64 PluxOpRecorder::ringDistance(const StampView& view, int64 position, int32 block, int64& segmentEnd) {
    const int64 runFirst = view.runStart - block;
    segmentEnd = view.endPosition;
    if (position >= runFirst) return view.endPosition - position;
    // Ring frames of the runs after the gap being looked at.
    int64 after = view.endPosition - runFirst;
    for (int32 i = 0; i < view.gapCount; ++i) {
        if (position >= view.gapStarts[i]) {
            segmentEnd = view.gapEnds[i];
            return -1;
        }
        const int64 runBefore = i + 1 < view.gapCount ? view.gapEnds[i + 1] : view.oldestRunStart - block;
        if (position >= runBefore) {
            segmentEnd = view.gapStarts[i];
            return after + (view.gapStarts[i] - position);
        }
        after += view.gapStarts[i] - runBefore;
    }
    return -2;
}

bool PluxOpRecorder::readRecorded(int64 position, int32 frames, float* destination) {
    return readRecordedChannels(position, frames, destination, nullptr, 0);
}

bool PluxOpRecorder::readRecordedChannels(int64 position, int32 frames, float* destination, const int32* map,
                                          int32 mapCount) {
    const ReadScope read(*this);
    return read.isAdmitted() && copyRecorded(position, frames, destination, map, mapCount);
}

bool PluxOpRecorder::copyRecorded(int64 position, int32 frames, float* destination, const int32* map,
                                  int32 mapCount) {
    if (!ringStorage || ringLength <= 0) return false;
    const int32 requested = map ? mapCount : ringChannelCount;
    const int32 n = std::min(getOutputChannelCount(), requested);
    for (int32 i = 0; map && i < n; ++i) {
        if (map[i] < 0 || map[i] >= ringChannelCount) return false;
    }

    StampView s;
    if (!readCurrentStamp(s) || s.runStart < 0) return false;
    const int32 block = stampBlockSize();
    const int64 count = std::max(frames, 0);
    if (position > s.endPosition - count) return false;
    const int64 end = position + count;
    // The stretch in parts: runs (from the ring) and the gaps between them (silence). The
    // ring's reach: the block after the current one may be written right now over the oldest
    // block, and positions before what the stamps can place (before the current run without a
    // gap, before the oldest run remembered with gaps) lie at frames that no longer follow (or
    // were never written). A position outside it fails even for no frames.
    int64 segmentEnd = 0;
    if (ringDistance(s, position, block, segmentEnd) == -2) return false;
    // The ring frames the stretch reaches back, from its earliest sample held in the ring.
    int64 deepest = -1;
    for (int64 at = position; at < end || at == position;) {
        const int64 distance = ringDistance(s, at, block, segmentEnd);
        if (distance >= 0) {
            deepest = distance;
            break;
        }
        if (segmentEnd <= at) break;
        at = segmentEnd;
    }
    if (deepest > static_cast<int64>(ringLength) - block) return false;
    if (count == 0) return true;
    if (!destination) return false;

    auto copyPart = [&](int64 from, int64 to, int64 distance) {
        int64 offset = s.writePosition - distance;
        while (offset < 0) offset += ringLength;
        const int32 start = static_cast<int32>(offset % ringLength);
        const int32 length = static_cast<int32>(to - from);
        const int32 firstPart = std::min(length, ringLength - start);
        const int64 skip = from - position;
        for (int32 i = 0; i < n; ++i) {
            float* ring = ringStorage + static_cast<int64>(map ? map[i] : i) * ringLength;
            float* out = destination + skip * n + i;
            for (int32 k = 0; k < firstPart; ++k, out += n) *out = loadSample(ring[start + k]);
            for (int32 k = 0; k < length - firstPart; ++k, out += n) *out = loadSample(ring[k]);
        }
    };
    for (int64 at = position; at < end;) {
        const int64 distance = ringDistance(s, at, block, segmentEnd);
        const int64 to = std::min(end, segmentEnd);
        if (distance == -2 || to <= at) return false;
        if (distance == -1) {
            float* out = destination + (at - position) * n;
            std::fill(out, out + (to - at) * n, 0.0f);
        } else {
            copyPart(at, to, distance);
        }
        at = to;
    }

    // Blocks published since s, and the one that may be under way, wrote over the oldest
    // frames: the stretch's earliest ring frame must still lie after them.
    if (deepest < 0) return true;
    StampView after;
    if (!readCurrentStamp(after)) return false;
    const int64 written = static_cast<int64>(after.sequence - s.sequence + 1) * block;
    return deepest <= static_cast<int64>(ringLength) - written;
}

PluxOpRecorder::InPlace PluxOpRecorder::giveRecordedInPlace(int64 position, int32 frames, IRingSink& sink) {
    const ReadScope read(*this);
    if (!read.isAdmitted() || !ringStorage || ringLength <= 0 || ringChannelCount != 1 ||
        getOutputChannelCount() != 1 || frames <= 0)
        return InPlace::kNotInPlace;
    StampView s;
    if (!readCurrentStamp(s) || s.runStart < 0) return InPlace::kNotInPlace;
    const int32 block = stampBlockSize();
    if (position > s.endPosition - frames) return InPlace::kNotInPlace;
    // One run from the ring, reaching back no further than copyRecorded allows.
    int64 segmentEnd = 0;
    const int64 distance = ringDistance(s, position, block, segmentEnd);
    if (distance < 0 || segmentEnd < position + frames || distance > static_cast<int64>(ringLength) - block)
        return InPlace::kNotInPlace;
    int64 offset = s.writePosition - distance;
    while (offset < 0) offset += ringLength;
    const int32 start = static_cast<int32>(offset % ringLength);
    const int32 firstPart = std::min(frames, ringLength - start);
    if (!sink.take(ringStorage + start, firstPart)) return InPlace::kRefused;
    if (frames > firstPart && !sink.take(ringStorage, frames - firstPart)) return InPlace::kRefused;
    // As after a copy: the blocks published meanwhile, and the one that may be under way, must
    // have left the stretch's earliest frame alone.
    StampView after;
    if (!readCurrentStamp(after)) return InPlace::kWrittenOver;
    const int64 written = static_cast<int64>(after.sequence - s.sequence + 1) * block;
    return distance <= static_cast<int64>(ringLength) - written ? InPlace::kGiven : InPlace::kWrittenOver;
}

bool PluxOpRecorder::getClockOffset(int64& offset) {
    const ReadScope read(*this);
    if (!read.isAdmitted()) return false;
    StampView s;
    if (!readCurrentStamp(s) || s.clockPosition < 0) return false;
    offset = s.endPosition - stampBlockSize() - s.clockPosition;
    return true;
}
