// An audio channel's track playback: the track operator asks the channel for every block, and
// the channel answers from its playback cache, which the preload thread fills ahead of the play
// position by reading the track's audio events through their readers. While the transport
// scrubs, the block plays the cache at the scrub's speed, interpolated, with the scrub's ramp.
// While the track's own loop plays, the cache holds the track folded into the loop: the preload
// thread reads it through the play ranges the track operator's loop transformer gives, so the
// block thread plays folded audio by reading the cache as ever.
//
// Threads: fillTrackBuffers runs on the audio thread and only reads the cache (which guards its
// own positions); readTrackAudio, refreshIfDirty and the cache's prefetch run on the preload
// thread; invalidatePlayback on the model's thread. cacheLock guards the cached event, the
// events' readers and the dirty range between them.
#include "sequencer/audio/device/pluxdeck.h"
#include "sequencer/audio/graph/channels/pluxprocesschannel.h"
#include "sequencer/audio/graph/disk/pluxchannelconversion.h"
#include "sequencer/audio/graph/disk/pluxoptrack.h"
#include "sequencer/audio/graph/disk/pluxstreamcache.h"
#include "sequencer/audio/graph/disk/pluxtrackloop.h"
#include "sequencer/audio/graph/tree/pluxprocessroot.h"
#include "sequencer/audio/streams/aspeakerarrangement.h"
#include "sequencer/audio/streams/audioaccessor.h"
#include "sequencer/audio/streams/audiobuffer.h"
#include "sequencer/audio/streams/audiobufferpool.h"
#include "sequencer/audio/streams/audiostream.h"
#include "sequencer/audio/streams/audiostreamtypes.h"
#include "sequencer/mixer/engine/channels/pluxaudiochannel.h"
#include "sequencer/mixer/resumeenginelater.h"
#include "sequencer/model/audio/itrackchannellink.h"
#include "sequencer/model/audio/paudiosegment.h"
#include "sequencer/model/time/conversion/itimetransformer.h"
#include "sequencer/model/time/transport/tgtransport.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

namespace {

// The open mode of an event's reader.
constexpr int32 kReaderOpenMode = 37;
// Extra frames of the temporary interleaved buffer.
constexpr int32 kTemporaryExtraFrames = 50;
// A looped track's span is folded this many frames at a time, so that a short loop over a long
// read stays within the pieces one split of the loop may give.
constexpr int64 kLoopChunkFrames = 4096;
// The pieces one chunk's split holds without growing.
constexpr int32 kLoopPieceCapacity = 64;

void clearFrames(float* const* buffers, int32 channels, int32 offset, int64 frames) {
    if (frames <= 0) return;
    for (int32 c = 0; c < channels; ++c)
        if (buffers[c]) std::memset(buffers[c] + offset, 0, static_cast<size_t>(frames) * sizeof(float));
}

// Seconds to frames: x rate held in single precision, + 0.5, truncated.
int64 toFrames(double seconds, double rate) {
    return static_cast<int64>(seconds * static_cast<double>(static_cast<float>(rate)) + 0.5);
}

int64 roundHalfAway(double value) {
    return static_cast<int64>(value < 0.0 ? value - 0.5 : value + 0.5);
}

AudioAccessor* readerOf(PAudioSegment* event) {
    FObject* attachment = event ? event->getAttachment() : nullptr;
    return attachment && attachment->isTypeOf("AudioAccessor") ? static_cast<AudioAccessor*>(attachment)
                                                               : nullptr;
}

AudioStream* streamOf(PAudioSegment* event) {
    FObject* stream = event ? event->getStream() : nullptr;
    return stream && stream->isTypeOf("AudioStream") ? static_cast<AudioStream*>(stream) : nullptr;
}

} // namespace

// The cache, its source (the channel), the track player part and the state shared between the
// preload thread and the model's thread.
struct PLUXAudioChannel::PlaybackState final : public PluxStreamCache::Source, public IPluxTrackPlayer {
    explicit PlaybackState(PLUXAudioChannel& owner) : owner(owner), cache(this) {
        loopPieces.resize(kLoopPieceCapacity);
        loopPieces.removeAll();
    }

    // PluxStreamCache::Source (preload thread, under the cache's lock).
    int32 read(int64 position, int32 frameCount, int32 channelCount, float* const* targets) override {
        const int32 result = owner.readTrackAudio(position, frameCount, channelCount, targets);
        return result < 0 ? result : frameCount;
    }
    bool prefetch(int64 start, int64 end, bool alignToEnd, bool crossfade) override {
        return cache.prefetch(start, end, alignToEnd, crossfade);
    }
    int64 getOffset() override { return 0; }

    // IPluxTrackPlayer (audio thread).
    bool fill(int64 start, int64 end, int16 channels, float* const* buffers) override {
        return owner.fillTrackBuffers(start, end, channels, buffers);
    }

    // Detaches the event's reader and releases the event (cacheLock held).
    static void dropEvent(PAudioSegment*& event) {
        if (!event) return;
        event->setAttachment(nullptr);
        event->release();
        event = nullptr;
    }

    PLUXAudioChannel& owner;
    FLock cacheLock{"PLUXAudioChannel cache"};
    PluxStreamCache cache;
    // The last event read, its reader kept open for the next block.
    PAudioSegment* cachedEvent = nullptr;
    AudioEventCache lookup;
    int64 dirtyStart = INT64_MAX;
    int64 dirtyEnd = 0;
    int32 transportStamp = 0;
    std::atomic<int32> reloadCount{0};
    std::atomic<IPlayRangeProvider*> provider{nullptr};
    // Preload-thread scratch.
    std::vector<PlayRange> ranges;
    std::vector<PlayRange> refreshRanges;
    // Preload-thread scratch of a looped track's split, and the loop the cache was filled with.
    TTimePieceList loopPieces;
    PluxTrackLoop::Stamp loopStamp;
    // Audio-thread scratch of the scrub path: kScrubScratchFrames per cache channel, made with
    // the cache (main thread).
    std::vector<float> scrubScratch;
    float* scrubChannels[PluxStreamCache::kMaxChannels] = {};
};

namespace {

std::atomic<PLUXAudioChannel::IScrubSource*> scrubSource{nullptr};

// The play ranges of frames [from, to) while the coupled track's loop plays: the span folded into
// the loop, chunk by chunk, each range as long as the stretch of the span it fills, so that the
// ranges cover the span without gap or overlap. False, adding nothing, when the track does not
// loop. A chunk the loop cannot fold (a loop of a few frames) is silence.
bool appendLoopRanges(const PluxTrackLoop& loop, double rate, int64 from, int64 to, TTimePieceList& pieces,
                      std::vector<PLUXAudioChannel::PlayRange>& ranges) {
    using PlayRange = PLUXAudioChannel::PlayRange;
    if (!(rate > 0.0) || to <= from || !loop.isLooped()) return false;
    int64 cursor = from;
    while (cursor < to) {
        const int64 chunkEnd = std::min(to, cursor + kLoopChunkFrames);
        pieces.removeAll();
        if (!loop.split(static_cast<double>(cursor) / rate, static_cast<double>(chunkEnd) / rate, pieces) ||
            pieces.total() == 0) {
            PlayRange silent;
            silent.start = static_cast<double>(cursor);
            silent.end = static_cast<double>(chunkEnd);
            silent.flags = PLUXAudioChannel::kRangeSilent;
            ranges.push_back(silent);
            cursor = chunkEnd;
            continue;
        }
        // The last piece reaches the chunk's end whatever rounding left.
        for (int32 i = 0; i < pieces.total() && cursor < chunkEnd; ++i) {
            const TTimePiece& piece = pieces.at(i);
            const int64 pieceEnd =
                i + 1 == pieces.total()
                    ? chunkEnd
                    : std::clamp<int64>(
                          static_cast<int64>(std::floor((piece.end + piece.offset) * rate + 0.5)), cursor,
                          chunkEnd);
            if (pieceEnd <= cursor) continue;
            PlayRange range;
            range.start = std::floor(piece.start * rate + 0.5);
            range.end = range.start + static_cast<double>(pieceEnd - cursor);
            range.offset = static_cast<double>(cursor) - range.start;
            range.flags =
                ((piece.flags & TTimePiece::kStartsAtJump) ? PLUXAudioChannel::kRangeJumpTarget : 0) |
                ((piece.flags & TTimePiece::kEndsAtJump) ? PLUXAudioChannel::kRangeJumpSource : 0);
            ranges.push_back(range);
            cursor = pieceEnd;
        }
    }
    return true;
}

// Four-point cubic (Catmull-Rom) interpolation of samples[0 .. count - 1] at x, ends held.
float interpolate(const float* samples, int32 count, double x) {
    if (count <= 0) return 0.f;
    int32 i = static_cast<int32>(std::floor(x));
    const float t = static_cast<float>(x - static_cast<double>(i));
    auto at = [samples, count](int32 k) { return samples[k < 0 ? 0 : (k >= count ? count - 1 : k)]; };
    const float p0 = at(i - 1), p1 = at(i), p2 = at(i + 1), p3 = at(i + 2);
    return p1 +
           0.5f * t * (p2 - p0 + t * (2.f * p0 - 5.f * p1 + 4.f * p2 - p3 + t * (3.f * (p1 - p2) + p3 - p0)));
}

} // namespace

void PLUXAudioChannel::setScrubSource(IScrubSource* source) {
    scrubSource.store(source, std::memory_order_release);
}

void PLUXAudioChannel::PlaybackStateDeleter::operator()(PlaybackState* state) const {
    if (!state) return;
    // The track operator stops asking before the player goes.
    PluxOpTrack* track = state->owner.getTrackOperator();
    if (track && track->getPlayer() == state) {
        PluxProcessRoot* root = PluxProcessRoot::instance();
        if (root) root->suspend();
        track->setPlayer(nullptr);
        if (root) root->resume();
    }
    {
        FLockGuard guard(state->cacheLock);
        PlaybackState::dropEvent(state->cachedEvent);
    }
    delete state;
}

PLUXAudioChannel::PlaybackState& PLUXAudioChannel::playbackState() {
    if (!playback) playback.reset(new PlaybackState(*this));
    return *playback;
}

IPluxTrackPlayer* PLUXAudioChannel::getTrackPlayer() {
    return &playbackState();
}

PluxStreamCache* PLUXAudioChannel::getPlaybackStream() {
    // The loaders ask from their own thread: the state is made on the main thread only (with the
    // track operator, or by the cache's setup).
    return playback ? &playback->cache : nullptr;
}

bool PLUXAudioChannel::isPlaying() {
    // The loaders ask on every pass: the cache names its files (none without a track) and is
    // reloaded where the track changed or playback jumped.
    if (!playback) return false;
    PlaybackState& state = *playback;
    const bool playing = getTrackMode() == 0 && getTrackSource() != nullptr;
    state.cache.setFileCount(playing ? 1 : 0);
    if (playing) {
        int64 start = 0;
        int64 end = 0;
        state.cache.getCurrentRange(start, end);
        if (start < end) refreshIfDirty(start, end, false, false);
    }
    return playing;
}

void PLUXAudioChannel::resizePlaybackStream(double seconds) {
    setPreloadTime(seconds);
}

void PLUXAudioChannel::setPreloadTime(double seconds) {
    if (!(seconds > 0.0) || !std::isfinite(seconds)) return;
    preloadTime = seconds;
    PlaybackState& state = playbackState();
    const double frames = seconds * getSampleRate();
    state.cache.resize(-1, frames < double(INT32_MAX) ? static_cast<int32>(frames) : INT32_MAX);
}

void PLUXAudioChannel::setupBuffers(int32 channels, int32 frames) {
    PlaybackState& state = playbackState();
    if (channels > PluxStreamCache::kMaxChannels) channels = PluxStreamCache::kMaxChannels;
    int32 capacity = frames;
    if (capacity < 0 && state.cache.getCapacity() == 0) {
        const double preload = preloadTime * getSampleRate();
        capacity = preload < double(INT32_MAX) ? static_cast<int32>(preload) : INT32_MAX;
    }
    state.cache.resize(channels < 0 ? -1 : channels, capacity);
    const int32 held = state.cache.getChannelCount();
    // Replaced only while the engine is suspended: the audio thread may be scrubbing from it.
    if (static_cast<int64>(state.scrubScratch.size()) != static_cast<int64>(held) * kScrubScratchFrames) {
        PluxProcessRoot* root = PluxProcessRoot::instance();
        if (root) root->suspend();
        state.scrubScratch.assign(static_cast<size_t>(held) * kScrubScratchFrames, 0.f);
        for (int32 c = 0; c < PluxStreamCache::kMaxChannels; ++c)
            state.scrubChannels[c] =
                c < held ? state.scrubScratch.data() + static_cast<size_t>(c) * kScrubScratchFrames : nullptr;
        if (root) root->resume();
    }
}

void PLUXAudioChannel::setPlayRangeProvider(IPlayRangeProvider* provider) {
    playbackState().provider.store(provider, std::memory_order_release);
}

void PLUXAudioChannel::getDirtyRange(int64& start, int64& end) {
    PlaybackState& state = playbackState();
    FLockGuard guard(state.cacheLock);
    start = state.dirtyStart;
    end = state.dirtyEnd;
}

int32 PLUXAudioChannel::getReloadCount() const {
    return playback ? playback->reloadCount.load(std::memory_order_acquire) : 0;
}

//------------------------------------------------------------------------------------------------
// The audio thread

bool PLUXAudioChannel::fillTrackBuffers(int64 from, int64 to, int32 channels, float* const* buffers) {
    if (!getProcessChannel() || !playback || to <= from) return false;
    PluxStreamCache& cache = playback->cache;
    // The cache copies every channel it holds: anything but the asked count is silence, so that
    // no buffer beyond the caller's is written.
    if (cache.getChannelCount() != channels) {
        clearFrames(buffers, channels, 0, to - from);
        return false;
    }
    IScrubSource* scrub = scrubSource.load(std::memory_order_acquire);
    if (scrub && scrub->getScrubState() != 1 && !getProcessChannel()->isMuted())
        return scrubBlock(*scrub, to - from, channels, buffers);
    if (getTrackMode() != 0) return false;
    return cache.read(from, to, buffers);
}

bool PLUXAudioChannel::scrubBlock(IScrubSource& scrub, int64 frames, int32 channels, float* const* buffers) {
    PlaybackState& state = *playback;
    PluxStreamCache& cache = state.cache;
    double speed = 0.0, position = 0.0, next = 0.0;
    scrub.getScrubPositions(speed, position, next);
    if (next == 0.0 && !(speed > 0.0)) {
        clearFrames(buffers, channels, 0, frames);
        return false;
    }
    int64 first = 0, end = 0;
    cache.getCurrentRange(first, end);
    const int64 a = static_cast<int64>(std::floor(position));
    const int64 b = static_cast<int64>(std::floor(next));
    if (a < first || a >= end || b < first || b >= end) {
        clearFrames(buffers, channels, 0, frames);
        scrub.requestScrubRefresh();
        return false;
    }
    double done = 0.0, length = 0.0;
    const int32 mode = scrub.getScrubRamp(done, length);
    if (mode == 0) {
        clearFrames(buffers, channels, 0, frames);
        return false;
    }
    PluxDeck* deck = PluxDeck::instance();
    const double scrubGain = deck ? deck->getScrubVolume() : 1.0;
    double gain = scrubGain;
    double step = 0.0;
    const double ramp = length > 0.0 ? length : 1.0;
    if (mode == 1) {
        gain = scrubGain * (1.0 - done / ramp);
        step = scrubGain / (ramp * static_cast<double>(frames));
    } else if (mode == 3) {
        gain = scrubGain * (done / ramp);
        step = -scrubGain / (ramp * static_cast<double>(frames));
    }
    int32 interval = 0;
    double speedStep = 0.0;
    scrub.getScrubSpeedSteps(interval, speedStep);
    // The stretch of the cache the block passes over, with room for the interpolation.
    const int64 lo = std::max(first, std::min(a, b) - 2);
    const int64 hi = std::min(end, std::max(a, b) + 4);
    const int64 span = hi - lo;
    if (span <= 0 || span > kScrubScratchFrames || !state.scrubChannels[0] ||
        !cache.read(lo, hi, state.scrubChannels)) {
        clearFrames(buffers, channels, 0, frames);
        return false;
    }
    const int32 width = std::min(channels, cache.getChannelCount());
    for (int32 c = 0; c < width; ++c) {
        float* out = buffers[c];
        if (!out) continue;
        double x = position - static_cast<double>(lo);
        double g = gain;
        double v = speed;
        for (int64 i = 0; i < frames; ++i) {
            out[i] = interpolate(state.scrubChannels[c], static_cast<int32>(span), x) * static_cast<float>(g);
            x += v;
            g += step;
            if (interval > 0 && (i + 1) % interval == 0) v += speedStep;
        }
    }
    clearFrames(buffers + width, channels - width, 0, frames);
    return true;
}

//------------------------------------------------------------------------------------------------
// The model's thread

void PLUXAudioChannel::invalidatePlayback(bool whole, double from, double to) {
    PlaybackState& state = playbackState();
    FLockGuard guard(state.cacheLock);
    PlaybackState::dropEvent(state.cachedEvent);
    if (whole) {
        if (from != 0.0 || to != 0.0) {
            const double rate = getSampleRate();
            int64 a = toFrames(from, rate);
            int64 b = toFrames(to, rate);
            if (b < a) std::swap(a, b);
            if (a < state.dirtyStart) state.dirtyStart = a;
            if (b > state.dirtyEnd) state.dirtyEnd = b;
        } else {
            state.dirtyStart = 0;
            state.dirtyEnd = INT64_MAX;
        }
    }
    setAudioFlags(kPlaybackDirty);
}

//------------------------------------------------------------------------------------------------
// The preload thread

void PLUXAudioChannel::getPlayRanges(int64 from, int64 to, std::vector<PlayRange>& ranges) {
    ranges.clear();
    IPlayRangeProvider* provider = playback ? playback->provider.load(std::memory_order_acquire) : nullptr;
    if (provider && provider->isValid()) {
        provider->getPlayRanges(from, to, ranges);
        return;
    }
    PluxOpTrack* track = playback ? getTrackOperator() : nullptr;
    if (track &&
        appendLoopRanges(track->getTrackLoop(), getSampleRate(), from, to, playback->loopPieces, ranges))
        return;
    // The linear timeline: one range.
    PlayRange range;
    range.start = static_cast<double>(from);
    range.end = static_cast<double>(to);
    ranges.push_back(range);
}

int64 PLUXAudioChannel::getPlayPosition() {
    if (!getTrackOperator()) return 0;
    TGTransport* transport = TGTransport::getTransport();
    return transport ? static_cast<int64>(transport->getPositionSeconds() * getSampleRate() + 0.5) : 0;
}

bool PLUXAudioChannel::refreshIfDirty(int64 start, int64 end, bool alignToEnd, bool crossfade) {
    PlaybackState& state = playbackState();
    int64 cachedStart = 0;
    int64 cachedEnd = 0;
    state.cache.getCurrentRange(cachedStart, cachedEnd);
    bool reload = false;
    if (cachedStart < cachedEnd) {
        IPlayRangeProvider* provider = state.provider.load(std::memory_order_acquire);
        const int32 stamp = provider ? provider->getChangeCount() : 0;
        // The coupled track's loop moved, or was switched: the whole cache is folded anew.
        PluxOpTrack* track = getTrackOperator();
        const PluxTrackLoop::Stamp loop = track ? track->getTrackLoop().getStamp() : PluxTrackLoop::Stamp{};
        if (stamp != state.transportStamp || !(loop == state.loopStamp)) {
            state.transportStamp = stamp;
            state.loopStamp = loop;
            setAudioFlags(kPlaybackDirty);
            reload = true;
        } else if (getAudioFlags() & kPlaybackDirty) {
            int64 dirtyStart = 0;
            int64 dirtyEnd = 0;
            {
                FLockGuard guard(state.cacheLock);
                dirtyStart = state.dirtyStart;
                dirtyEnd = state.dirtyEnd;
            }
            getPlayRanges(cachedStart, cachedEnd, state.refreshRanges);
            for (const PlayRange& range : state.refreshRanges)
                if (range.end >= static_cast<double>(dirtyStart) &&
                    range.start <= static_cast<double>(dirtyEnd))
                    reload = true;
        }
    }
    if (!(getAudioFlags() & kPlaybackDirty)) return false;
    bool result = false;
    if (reload) {
        state.cache.invalidate();
        result = state.cache.prefetch(start, end, alignToEnd, crossfade);
    }
    clearAudioFlags(kPlaybackDirty);
    {
        FLockGuard guard(state.cacheLock);
        state.dirtyStart = INT64_MAX;
        state.dirtyEnd = 0;
    }
    state.reloadCount.fetch_add(1, std::memory_order_acq_rel);
    return result;
}

int32 PLUXAudioChannel::readTrackAudio(int64 start, int32 count, int32 channels, float* const* buffers) {
    ASpeakerArrangement arrangement;
    if (!getTrackOperator() || !getTrackArrangement(&arrangement) ||
        arrangement.getSpeakerCount() != channels)
        return kAudioResultFailed;
    if (count <= 0) return 0;
    PlaybackState& state = playbackState();
    getPlayRanges(start, start + count, state.ranges);
    int32 done = 0;
    for (const PlayRange& range : state.ranges) {
        if (done >= count) break;
        const int64 first = roundHalfAway(range.start);
        int64 length = static_cast<int64>(range.end - range.start + 0.5);
        if (length > count - done) length = count - done;
        if (length <= 0) continue;
        if (range.flags & kRangeSilent) {
            clearFrames(buffers, channels, done, length);
        } else {
            int32 result = readFromEvents(first, first + length, channels, buffers, done);
            TGTransport* transport = TGTransport::getTransport();
            const bool starting = transport && transport->getState() == TGTransport::Starting;
            if (result == kAudioResultNotReady && ((range.flags & kRangeJumpTarget) || starting))
                result = readFromEvents(first, first + length, channels, buffers, done);
            if (result < 0) return result;
        }
        done += static_cast<int32>(length);
    }
    // Frames no range covered are silence.
    clearFrames(buffers, channels, done, count - done);
    return 0;
}

int32 PLUXAudioChannel::readFromEvents(int64 from, int64 to, int32 channels, float* const* buffers,
                                       int32 offset) {
    IAudioEventSource* source = getTrackSource();
    if (!source) return -1;
    PlaybackState& state = playbackState();
    const double rate = getSampleRate();
    ASpeakerArrangement channelArrangement;
    getTrackArrangement(&channelArrangement);
    float* targets[PluxStreamCache::kMaxChannels] = {};
    const int32 width = channels < PluxStreamCache::kMaxChannels ? channels : PluxStreamCache::kMaxChannels;
    AudioBuffer temporary;
    bool temporaryTaken = false;
    PAudioSegment* held = nullptr;
    int64 current = from;
    int32 produced = 0;
    int32 result = 0;

    while (current < to) {
        // The lookup answers the first event whose end is at or after the time asked. Asked at
        // the middle of the current frame, it passes over an event that ends where the current
        // frame begins (the fade-in before an event's body, a body before its fade-out): asked
        // at the frame's start, it would answer that event, which plays nothing there.
        PAudioSegment* event = source->getEventAt((static_cast<double>(current) + 0.5) / rate, state.lookup);
        {
            FLockGuard guard(state.cacheLock);
            if (held && held != event) held->setAttachment(nullptr);
            if (held) held->release();
            held = event;
            if (state.cachedEvent && state.cachedEvent != event) {
                PlaybackState::dropEvent(state.cachedEvent);
            } else if (state.cachedEvent) {
                state.cachedEvent->release();
                state.cachedEvent = nullptr;
            }
        }
        if (!event) {
            clearFrames(buffers, width, offset + static_cast<int32>(current - from), to - current);
            produced += static_cast<int32>(to - current);
            current = to;
            break;
        }
        const int64 eventStart = toFrames(event->getStart(), rate);
        const int64 eventEnd = toFrames(event->getEnd(), rate);
        int64 fileOffset = toFrames(event->getOffset(), rate);
        // An event that begins at the end of the span (or after it) gives nothing of it: the span
        // is silence up to its end. Were the event entered, the read of its zero frames would
        // fail the whole span, and a cache fill that ends where an event begins would stay empty.
        if (eventStart >= to) {
            clearFrames(buffers, width, offset + static_cast<int32>(current - from), to - current);
            produced += static_cast<int32>(to - current);
            current = to;
            break;
        }
        if (eventStart >= eventEnd || eventEnd <= current) {
            // Nothing of it plays: silence up to its end. An event ending at the current frame
            // only comes back from a lookup whose rounding differs from the frames': one frame
            // of silence then moves the next lookup past it.
            int64 next = eventEnd > current ? eventEnd : current + 1;
            if (next > to) next = to;
            clearFrames(buffers, width, offset + static_cast<int32>(current - from), next - current);
            produced += static_cast<int32>(next - current);
            current = next;
            continue;
        }
        if (eventStart > current) {
            clearFrames(buffers, width, offset + static_cast<int32>(current - from), eventStart - current);
            produced += static_cast<int32>(eventStart - current);
            current = eventStart;
        } else {
            fileOffset += current - eventStart;
        }
        const int64 last = eventEnd < to ? eventEnd : to;
        const int32 frames = static_cast<int32>(last - current);
        AudioStream* stream = streamOf(event);
        const int32 clipChannels = stream ? stream->getChannelCount() : 1;
        const bool straight = (clipChannels == 1 && width == 1) || (clipChannels == 2 && width == 2);
        AudioAccessor* reader = readerOf(event);
        if (!reader && stream) {
            FLockGuard guard(state.cacheLock);
            auto* made = new AudioAccessor(stream, kReaderOpenMode, false);
            made->setSampleFormat(kSampleFormatFloat);
            made->setSampleSize(32);
            made->setChannelCount(static_cast<int16>(clipChannels));
            made->setFrameFormat(straight && clipChannels == 2 ? kFrameFormatChannelPointers
                                                               : kFrameFormatInterleaved);
            event->setAttachment(made);
            reader = made;
        }
        for (int32 c = 0; c < width; ++c)
            targets[c] = buffers[c] ? buffers[c] + offset + (current - from) : nullptr;
        if (!reader || !reader->isValid()) {
            clearFrames(targets, width, 0, frames);
        } else {
            reader->setGain(event->getGain());
            void* destination = nullptr;
            if (straight) {
                destination =
                    clipChannels == 2 ? static_cast<void*>(targets) : static_cast<void*>(targets[0]);
            } else {
                const uint32 bytes = static_cast<uint32>((frames + kTemporaryExtraFrames)) *
                                     static_cast<uint32>(clipChannels) * 4u;
                if (!temporaryTaken || temporary.getSize() < bytes) {
                    if (temporaryTaken) AudioBufferPool::recycleToGlobal(temporary);
                    AudioBufferPool::allocateFromGlobal(temporary, bytes);
                    temporaryTaken = true;
                }
                destination = temporary.getData();
            }
            int32 got = destination ? kAudioResultFailed : 0;
            if (destination) {
                reader->seek(fileOffset);
                got = reader->read(frames, destination);
                if (got == kAudioResultNotReady && current == eventStart) {
                    reader->seek(fileOffset);
                    got = reader->read(frames, destination);
                }
            }
            if (got != frames) {
                result = got < 0 ? got : kAudioResultFailed;
                break;
            }
            if (!straight) {
                ASpeakerArrangement clipArrangement = ASpeakerArrangement::ofChannels(clipChannels);
                if (stream) stream->getSpeakerArrangement(clipArrangement);
                convertInterleaved(frames, static_cast<const float*>(temporary.getData()), clipArrangement,
                                   targets, channelArrangement, 0);
            }
        }
        produced += frames;
        current += frames;
    }

    if (temporaryTaken) AudioBufferPool::recycleToGlobal(temporary);
    {
        FLockGuard guard(state.cacheLock);
        PlaybackState::dropEvent(state.cachedEvent);
        // The last event stays cached with its reader open for the next block.
        state.cachedEvent = held;
    }
    return result < 0 ? result : produced;
}
