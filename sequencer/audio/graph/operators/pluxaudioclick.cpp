// The metronome click: event queues, rendering, the transport client and sound loading.
#include "sequencer/audio/graph/operators/pluxaudioclick.h"

#include "sequencer/audio/dsp/dspkernel.h"
#include "sequencer/audio/files/audiofile.h"
#include "sequencer/audio/graph/channels/ifadertaper.h"
#include "sequencer/audio/graph/tree/pluxprocessroot.h"
#include "sequencer/audio/streams/audioaccessor.h"
#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/objects/onetimeprocedure.h"
#include "sequencer/model/time/transport/itransport.h"
#include "sequencer/model/time/transport/tgtransport.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

CMOBJECT_REGISTER(PluxAudioClick, CmObject, 0)

namespace {

std::atomic<PluxAudioClick*> theClick{nullptr};

OneTimeProcedure clickStartUp(true, &PluxAudioClick::createInstance, "PluxAudioClick", 50);
// The click goes at shutdown (a second call finds nothing to delete). It takes its transport
// listener out itself, so its place among the transport's clients does not matter.
OneTimeProcedure clickShutDown(
    false,
    [] {
        PluxAudioClick::deleteInstance();
        return true;
    },
    "PluxAudioClick", 50);

// The taper of the volume fader curve that the click's levels follow.
constexpr int32 kLevelTaper = 0;
// A sound file's rate may lie this far from the engine's, either way: the rate converter's own
// range, beyond which it delivers nothing.
constexpr double kMaxRateRatio = 100.0;
// Channels a sound file may have: the conversion keeps filter state for every channel before
// it mixes them down to one.
constexpr int32 kMaxSoundChannels = 64;
// File frames one read of a sound converts at most (beyond the one frame every read takes).
constexpr double kMaxFileFramesPerRead = 16384.0;

} // namespace

// The click as a transport listener: the transport's stop is its reset notification; every
// other notification and query is answered true and changes nothing. The mode the transport
// writes is the client state.
class PluxAudioClick::TransportClient final : public ITransport {
public:
    explicit TransportClient(PluxAudioClick& click) : click(click) {}

    bool start() override { return true; }
    bool stop() override {
        click.requestReset();
        return true;
    }
    bool locate(const TTime&) override { return true; }
    void setLocators(const TTime&, const TTime&) override {}

private:
    PluxAudioClick& click;
};

PluxAudioClick::PluxAudioClick() : kernel(std::make_unique<DspBufferKernel>()) {
    registerClient();
}

PluxAudioClick::PluxAudioClick(const PluxAudioClick& other)
    : CmObject(other), normalPitch(other.getNormalPitch()), accentPitch(other.getAccentPitch()),
      accentSoundLength(other.accentSoundLength), normalSoundLength(other.normalSoundLength),
      normalLevel(other.getNormalLevel()), accentLevel(other.getAccentLevel()),
      accentSoundLevel(other.accentSoundLevel), normalSoundLevel(other.normalSoundLevel),
      resetRequests(other.resetRequests.load()), resetsDone(other.resetsDone.load()),
      useSounds(other.isUsingSounds()), kernel(std::make_unique<DspBufferKernel>()) {
    const auto copyQueue = [](Queue& to, const Queue& from) {
        for (int32 i = 0; i < kQueueLength; ++i) {
            to.entries[i].position.store(from.entries[i].position.load());
            to.entries[i].accent.store(from.entries[i].accent.load());
        }
        to.write.store(from.write.load());
        to.read.store(from.read.load());
        to.resetMark.store(from.resetMark.load());
    };
    copyQueue(queueA, other.queueA);
    copyQueue(queueB, other.queueB);
    const auto copySound = [](const float* from, int64 length) -> float* {
        if (!from || length <= 0) return nullptr;
        auto* copy = new float[static_cast<size_t>(length)];
        std::memcpy(copy, from, sizeof(float) * static_cast<size_t>(length));
        return copy;
    };
    accentSound = copySound(other.accentSound, accentSoundLength);
    normalSound = copySound(other.normalSound, normalSoundLength);
    if (!accentSound) accentSoundLength = 0;
    if (!normalSound) normalSoundLength = 0;
    registerClient();
}

PluxAudioClick::~PluxAudioClick() {
    // A transport that went away took its listener list with it.
    if (transport && TGTransport::getTransport() == transport) transport->removeTransportListener(client);
    delete client;
    delete[] accentSound;
    delete[] normalSound;
}

void PluxAudioClick::registerClient() {
    client = new TransportClient(*this);
    transport = TGTransport::getTransport();
    if (transport) transport->addTransportListener(client);
}

PluxAudioClick* PluxAudioClick::getInstance() {
    return theClick.load(std::memory_order_acquire);
}

bool PluxAudioClick::createInstance() {
    if (!getInstance()) theClick.store(new PluxAudioClick, std::memory_order_release);
    return true;
}

void PluxAudioClick::deleteInstance() {
    PluxAudioClick* click = getInstance();
    if (!click) return;
    // Busses may be rendering it: the engine stands still while it goes, and its resume is
    // left counted, so that shutdown does not start the engine again.
    PluxProcessRoot* root = PluxProcessRoot::instance();
    if (root) root->suspend();
    theClick.store(nullptr, std::memory_order_release);
    click->release();
    if (root) root->scheduleResume();
}

ITransport* PluxAudioClick::getTransportClient() const {
    return client;
}

int32 PluxAudioClick::getClientState() const {
    return client->getMode();
}

void PluxAudioClick::setEntryReadHook(EntryReadHook hook, void* context) {
    entryReadContext = context;
    entryReadHook.store(hook, std::memory_order_release);
}

int32 PluxAudioClick::clickLength(double sampleRate) {
    const double samples = kClickSeconds * sampleRate;
    // Rates far outside any driver's give no click rather than an overflowing length.
    if (!(samples >= 1.0) || samples > 1.0e8) return 0;
    return static_cast<int32>(samples);
}

// --- queues ---

bool PluxAudioClick::schedule(Queue& queue, int64 position, bool accent) {
    const uint32 write = queue.write.load(std::memory_order_relaxed);
    if (write - queue.read.load(std::memory_order_acquire) >= static_cast<uint32>(kQueueLength)) return false;
    // Release stores: a renderer whose acquire load of an entry sees the new event also sees
    // the read position that let the producer write it (render checks it after the read).
    Entry& entry = queue.entries[write % kQueueLength];
    entry.position.store(position, std::memory_order_release);
    entry.accent.store(accent ? 1 : 0, std::memory_order_release);
    queue.write.store(write + 1, std::memory_order_release);
    return true;
}

bool PluxAudioClick::scheduleA(int64 position, bool accent) {
    return schedule(queueA, position, accent);
}

bool PluxAudioClick::scheduleB(int64 position, bool accent) {
    return schedule(queueB, position, accent);
}

void PluxAudioClick::requestReset() {
    // The marks first: a render that sees the new count sees marks at least this new.
    queueA.resetMark.store(queueA.write.load(std::memory_order_acquire), std::memory_order_relaxed);
    queueB.resetMark.store(queueB.write.load(std::memory_order_acquire), std::memory_order_relaxed);
    resetRequests.fetch_add(1, std::memory_order_release);
}

void PluxAudioClick::skipToResetMark(Queue& queue) {
    const uint32 mark = queue.resetMark.load(std::memory_order_relaxed);
    uint32 read = queue.read.load(std::memory_order_acquire);
    // Forward only: what was consumed since the reset stays consumed.
    while (static_cast<int32>(mark - read) > 0 &&
           !queue.read.compare_exchange_weak(read, mark, std::memory_order_acq_rel)) {
    }
}

void PluxAudioClick::dropEvent(Queue& queue, uint32& cursor) {
    uint32 expected = cursor;
    if (queue.read.compare_exchange_strong(expected, cursor + 1, std::memory_order_acq_rel)) {
        ++cursor;
        return;
    }
    // Another caller of this block dropped it already, or a reset moved on: follow the read
    // position when it is ahead, else only step past the event.
    cursor = static_cast<int32>(expected - cursor) > 0 ? expected : cursor + 1;
}

bool PluxAudioClick::isOver(int64 at, int64 position, int32 length) {
    int64 d = 0;
    if (__builtin_sub_overflow(at, position, &d)) return position < at;
    return d >= length;
}

// --- rendering ---

void PluxAudioClick::render(bool useQueueA, int32 frameCount, int64 blockPosition, float gainLeft,
                            float gainRight, float* left, float* right) {
    // A reset asked for since the last block: every event written before it counts as read.
    // The read positions move only on the engine's threads, so the writer never sees them go
    // back.
    const uint32 requests = resetRequests.load(std::memory_order_acquire);
    uint32 done = resetsDone.load(std::memory_order_relaxed);
    if (requests != done && resetsDone.compare_exchange_strong(done, requests, std::memory_order_acq_rel)) {
        skipToResetMark(queueA);
        skipToResetMark(queueB);
    }

    PluxProcessRoot* root = PluxProcessRoot::instance();
    if (!root || !left || !right || frameCount <= 0) return;
    const double sampleRate = root->getSampleRate();
    const int32 length = clickLength(sampleRate);
    if (length <= 0) return;

    // Several busses render the same block, possibly at once on different engine threads: the
    // queues change only by dropping events that were over before the block began, which every
    // caller of the block decides alike. An event that ends inside the block stays queued for
    // the other callers, and the next block drops it. The walk itself uses cursors of its own.
    uint32 cursors[2] = {queueA.read.load(std::memory_order_acquire),
                         queueB.read.load(std::memory_order_acquire)};
    int64 c = blockPosition;
    int32 n = frameCount;
    while (n > 0) {
        // 1. The current event: queue B first; queue A only when asked and B holds nothing.
        Queue* queue = nullptr;
        uint32* cursor = nullptr;
        if (queueB.write.load(std::memory_order_acquire) != cursors[1]) {
            queue = &queueB;
            cursor = &cursors[1];
        } else if (useQueueA && queueA.write.load(std::memory_order_acquire) != cursors[0]) {
            queue = &queueA;
            cursor = &cursors[0];
        }
        if (!queue) return;
        if (const EntryReadHook hook = entryReadHook.load(std::memory_order_acquire)) hook(entryReadContext);
        const Entry& entry = queue->entries[*cursor % kQueueLength];
        const int64 position = entry.position.load(std::memory_order_acquire);
        const bool accent = entry.accent.load(std::memory_order_acquire) != 0;
        // A slower caller of the block: once another caller dropped the event at the cursor
        // (the read position moved past it), the producer may have written a new event into
        // this entry of a full queue while it was read. What is behind the read position is
        // gone for every caller: skip to it and read again.
        const uint32 read = queue->read.load(std::memory_order_acquire);
        if (static_cast<int32>(read - *cursor) > 0) {
            *cursor = read;
            continue;
        }

        // Over before the block began: dropped without a sound.
        if (isOver(blockPosition, position, length)) {
            dropEvent(*queue, *cursor);
            continue;
        }
        int64 d = 0;
        // Positions that far apart lie after the block (the event waits).
        if (__builtin_sub_overflow(c, position, &d)) return;
        // 2. The event starts after the block.
        if (d + n < 0) return;
        // 3. The click ended inside this block: on to the next event.
        if (d >= length) {
            ++*cursor;
            continue;
        }
        // 4. The event starts inside the block: skip to it.
        if (d < 0) {
            const int32 skip = static_cast<int32>(-d);
            c += skip;
            left += skip;
            right += skip;
            n -= skip;
            continue;
        }
        // 5. The rest of the click, or as much of it as the block holds.
        const int32 stretch = d + n > length ? static_cast<int32>(length - d) : n;
        renderStretch(accent, d, stretch, sampleRate, length, gainLeft, gainRight, left, right);
        c += stretch;
        left += stretch;
        right += stretch;
        n -= stretch;
    }
}

void PluxAudioClick::renderStretch(bool accent, int64 d, int32 k, double sampleRate, int32 length,
                                   float gainLeft, float gainRight, float* left, float* right) {
    const float* sound = accent ? accentSound : normalSound;
    const int64 soundLength = accent ? accentSoundLength : normalSoundLength;
    if (isUsingSounds() && sound && soundLength > 0) {
        if (d >= soundLength) return;
        const auto count = static_cast<int32>(std::min<int64>(k, soundLength - d));
        const float level = 2.0f * (accent ? accentSoundLevel : normalSoundLevel);
        DspFloatAccumulator& accumulator = (*kernel)->floatAccumulator();
        accumulator.accumulateUnaligned(count, sound + d, left, level * gainLeft);
        accumulator.accumulateUnaligned(count, sound + d, right, level * gainRight);
        return;
    }

    // A square wave at the pitch that starts on its negative half-wave and decays with the
    // fourth power of the remaining fraction of the click.
    const double pitch = accent ? getAccentPitch() : getNormalPitch();
    const double samplesPerPeriod = sampleRate / pitch;
    const int32 period =
        samplesPerPeriod >= 1.0 && samplesPerPeriod < 1.0e8 ? static_cast<int32>(samplesPerPeriod) : 1;
    const auto half = static_cast<int32>(period * 0.5);
    auto phase = static_cast<int32>(d % period);
    const float amplitude = (accent ? getAccentLevel() : getNormalLevel()) * 0.499999f;
    const float inverseLength = 1.0f / static_cast<float>(length);
    for (int32 i = 0; i < k; ++i, ++d) {
        const float t = 1.0f - static_cast<float>(d) * inverseLength;
        const float t2 = t * t;
        float value = t2 * t2 * amplitude;
        if (phase <= half) value = -value;
        left[i] += value * gainLeft;
        right[i] += value * gainRight;
        if (++phase == period) phase = 0;
    }
}

// --- configuration ---

namespace {

// The position of a fader setter, or false for a value that is no number.
bool faderPosition(double x, double& position) {
    if (std::isnan(x)) return false;
    position = std::clamp(x, 0.0, 1.0);
    return true;
}

// A pitch setting x: from half the middle pitch at 0 up to the middle at 0.5, linearly, and on to
// twice the middle at 1.
double pitchAt(double x, double middle) {
    if (x < 0.5) return middle * (0.5 + x);
    if (x > 0.5) return middle * (1.0 + 2.0 * (x - 0.5));
    return middle;
}

} // namespace

void PluxAudioClick::setNormalPitch(double x) {
    double position = 0.0;
    if (faderPosition(x, position)) normalPitch.store(pitchAt(position, 500.0), std::memory_order_relaxed);
}

void PluxAudioClick::setAccentPitch(double x) {
    double position = 0.0;
    if (faderPosition(x, position)) accentPitch.store(pitchAt(position, 1000.0), std::memory_order_relaxed);
}

bool PluxAudioClick::levelOf(double x, float& level) {
    double position = 0.0;
    if (!faderPosition(x, position)) return false;
    const FaderTaperRef taper;
    if (!taper) return false;
    const double gain = taper->faderPositionToGain(position, kLevelTaper);
    if (!std::isfinite(gain)) return false;
    level = static_cast<float>(gain);
    return true;
}

bool PluxAudioClick::setNormalLevel(double x) {
    float level = 0.0f;
    if (!levelOf(x, level)) return false;
    normalLevel.store(level, std::memory_order_relaxed);
    return true;
}

bool PluxAudioClick::setAccentLevel(double x) {
    float level = 0.0f;
    if (!levelOf(x, level)) return false;
    accentLevel.store(level, std::memory_order_relaxed);
    return true;
}

bool PluxAudioClick::loadAccentSound(FPath* path) {
    return loadSound(accentSound, accentSoundLength, path);
}

bool PluxAudioClick::loadNormalSound(FPath* path) {
    return loadSound(normalSound, normalSoundLength, path);
}

bool PluxAudioClick::loadSound(float*& sound, int64& soundLength, FPath* path) {
    PluxProcessRoot* root = PluxProcessRoot::instance();
    if (root) root->suspend();
    delete[] sound;
    sound = nullptr;
    soundLength = 0;

    // Render never plays more than one click length, and the file's own frame count says
    // nothing about the frames the conversion to the engine's rate delivers: the buffer is one
    // click long, whatever the file claims.
    const double sampleRate = root ? root->getSampleRate() : 0.0;
    const int32 length = clickLength(sampleRate);
    if (path && length > 0) {
        auto* file = new AudioFile(path, false);
        auto* accessor = new AudioAccessor(file, AudioStream::kAccessorOpenMode, true);
        file->release();
        // The conversion reads file frames in proportion to the rates: a file that claims a rate
        // far from the engine's is no click sound, and every read converts a bounded stretch.
        const double ratio = accessor->isValid() && accessor->getStream()
                                 ? accessor->getStream()->getSampleRate() / sampleRate
                                 : 0.0;
        const bool usableRate = ratio >= 1.0 / kMaxRateRatio && ratio <= kMaxRateRatio;
        const int32 chunk =
            std::clamp(static_cast<int32>(kMaxFileFramesPerRead / std::max(ratio, 1.0)), 1, length);
        const int32 channels = accessor->getChannelCount();
        if (usableRate && channels > 0 && channels <= kMaxSoundChannels) {
            accessor->setFrameFormat(kFrameFormatInterleaved);
            accessor->setSampleFormat(kSampleFormatFloat);
            accessor->setSampleSize(32);
            accessor->setChannelCount(1);
            accessor->setByteOrder(kByteOrderLittleEndian);
            accessor->setSampleRate(static_cast<float>(sampleRate));
            auto* buffer = new (std::nothrow) float[static_cast<size_t>(length)];
            int32 frames = 0;
            while (buffer && frames < length) {
                const int32 wanted = std::min(chunk, length - frames);
                const int32 got = accessor->read(wanted, buffer + frames);
                if (got <= 0 || got > wanted) break;
                frames += got;
            }
            if (frames > 0) {
                sound = buffer;
                soundLength = frames;
            } else {
                delete[] buffer;
            }
        }
        accessor->release();
    }

    if (root) root->resume();
    return soundLength > 0;
}
