#include "sequencer/audio/graph/pluxoprecorder.h"

#include "sequencer/audio/graph/imultitrackdeviceside.h"
#include "sequencer/audio/graph/pluxoprecorderchild.h"
#include "sequencer/audio/graph/pluxprocessroot.h"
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
    : PluxOpBus(other), ringLength(other.ringLength), ringChannelCount(other.ringChannelCount),
      ringByteSize(other.ringByteSize) {
    const uint64 sequence = other.stampSequence.load(std::memory_order_acquire);
    for (int32 i = 0; i < kStampCount; ++i) {
        const BlockStamp& from = other.stamps[i];
        BlockStamp& to = stamps[i];
        to.writePosition.store(from.writePosition.load(std::memory_order_acquire), std::memory_order_relaxed);
        to.endPosition.store(from.endPosition.load(std::memory_order_acquire), std::memory_order_relaxed);
        to.clockPosition.store(from.clockPosition.load(std::memory_order_acquire), std::memory_order_relaxed);
        to.runStart.store(from.runStart.load(std::memory_order_acquire), std::memory_order_relaxed);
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
    ChangeScope change(*this);
    PluxOpBus::endSetup();
    updateRingLength();
    if (ringStorage) std::memset(ringStorage, 0, static_cast<size_t>(ringByteSize));
    resetStamps();
}

void PluxOpRecorder::setBlockSize(int32 size, int32 subSize) {
    ChangeScope change(*this);
    PluxOpBus::setBlockSize(size, subSize);
}

void PluxOpRecorder::setSampleRate(double rate) {
    ChangeScope change(*this);
    PluxOpBus::setSampleRate(rate);
}

void PluxOpRecorder::setActive(bool on) {
    if (on == isActive()) return;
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
    ChangeScope change(*this);
    double seconds = device->getPreRecordSeconds();
    // Also catches a setting that is no number.
    if (!(seconds >= kMinPreRecordSeconds)) seconds = kMinPreRecordSeconds;
    seconds = std::min(seconds, kMaxPreRecordSeconds);
    // The half second is added before the multiplication. A rate no ring can hold gives none.
    const double frames = 2.0 * blockSize + std::trunc((seconds + 0.5) * sampleRate);
    const bool fits = std::isfinite(frames) && frames >= 0.0 &&
                      frames <= static_cast<double>(std::numeric_limits<int32>::max());
    ringLength = fits ? static_cast<int32>(frames) : 0;
    allocateRing();
}

void PluxOpRecorder::allocateRing() {
    const int64 wanted =
        static_cast<int64>(ringChannelCount) * ringLength * static_cast<int64>(sizeof(float));
    const bool active = isActive();
    if (wanted == ringByteSize && (ringStorage != nullptr) == active) return;
    ChangeScope change(*this);
    freeStorage();
    if (active && wanted > 0) {
        ringStorage = allocateStorage(wanted);
        // A failed allocation leaves the recorder without storage: it behaves as inactive.
        if (ringStorage) ringByteSize = wanted;
    }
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

void PluxOpRecorder::publishStamp(uint64 sequence, const StampView& view) {
    BlockStamp& slot = stamps[sequence % kStampCount];
    slot.writePosition.store(view.writePosition, std::memory_order_release);
    slot.endPosition.store(view.endPosition, std::memory_order_release);
    slot.clockPosition.store(view.clockPosition, std::memory_order_release);
    slot.runStart.store(view.runStart, std::memory_order_release);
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
        view.writePosition = slot.writePosition.load(std::memory_order_acquire);
        view.endPosition = slot.endPosition.load(std::memory_order_acquire);
        view.clockPosition = slot.clockPosition.load(std::memory_order_acquire);
        view.runStart = slot.runStart.load(std::memory_order_acquire);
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
    s.writePosition = current.writePosition.load(std::memory_order_relaxed);
    s.endPosition = current.endPosition.load(std::memory_order_relaxed);
    s.clockPosition = current.clockPosition.load(std::memory_order_relaxed);
    s.runStart = current.runStart.load(std::memory_order_relaxed);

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
    t.endPosition = processRoot->processedSamples() + blockSize;
    t.clockPosition =
        processRoot->isRunning() ? getTimeOffsetSamples() + processRoot->getSamplePosition(false) : -1;
    // A block that does not follow the current one (the first after a reset, a restart of the
    // engine, blocks the recorder's unit missed) starts a new run.
    const bool follows = s.runStart >= 0 && t.endPosition - blockSize == s.endPosition;
    t.runStart = follows ? s.runStart : t.endPosition;
    publishStamp(sequence + 1, t);
    return true;
}

// --- the disk thread ---

bool PluxOpRecorder::getRecordedRange(int64& first, int32& count) {
    const ReadScope read(*this);
    if (!read.isAdmitted()) return false;
    StampView s;
    if (!readCurrentStamp(s) || s.runStart < 0) return false;
    int64 start = s.endPosition - ringLength + 2 * static_cast<int64>(blockSize);
    int64 frames = static_cast<int64>(ringLength) - 2 * static_cast<int64>(blockSize);
    if (s.runStart > 0 && start < s.runStart) {
        frames -= s.runStart - start;
        start = s.runStart;
    }
    first = start;
    count = static_cast<int32>(std::max<int64>(frames, 0));
    return true;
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
    const int64 block = blockSize;
    // The ring's reach: the block after the current one may be written right now over the
    // oldest block, and positions before the current run lie at frames that no longer follow
    // from the current stamp (or were never written). A position outside it fails even for no
    // frames.
    const int64 lowest = std::max(s.endPosition - ringLength + block, s.runStart - block);
    if (position < lowest || position > s.endPosition - std::max(frames, 0)) return false;
    if (frames <= 0) return true;
    if (!destination) return false;

    int64 offset = s.writePosition + (position - s.endPosition);
    if (offset < 0) offset += ringLength;
    if (offset < 0 || offset >= ringLength) return false;
    const int32 start = static_cast<int32>(offset);
    const int32 firstPart = std::min(frames, ringLength - start);
    for (int32 i = 0; i < n; ++i) {
        float* ring = ringStorage + static_cast<int64>(map ? map[i] : i) * ringLength;
        float* out = destination + i;
        for (int32 k = 0; k < firstPart; ++k, out += n) *out = loadSample(ring[start + k]);
        for (int32 k = 0; k < frames - firstPart; ++k, out += n) *out = loadSample(ring[k]);
    }

    // Blocks published since s, and the one that may be under way, wrote over the oldest
    // positions: the stretch must still lie after them.
    StampView after;
    if (!readCurrentStamp(after)) return false;
    const int64 written = static_cast<int64>(after.sequence - s.sequence + 1) * block;
    return position >= s.endPosition - ringLength + written;
}

bool PluxOpRecorder::getClockOffset(int64& offset) {
    const ReadScope read(*this);
    if (!read.isAdmitted()) return false;
    StampView s;
    if (!readCurrentStamp(s) || s.clockPosition < 0) return false;
    offset = s.endPosition - blockSize - s.clockPosition;
    return true;
}
