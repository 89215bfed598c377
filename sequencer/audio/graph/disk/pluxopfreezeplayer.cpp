// The freeze player: the block copy from the ring, the reader that fills the ring from the
// freeze file along the project's pieces, and the player's stored forms.
#include "sequencer/audio/graph/disk/pluxopfreezeplayer.h"

#include "sequencer/audio/files/audiofile.h"
#include "sequencer/audio/graph/scheduling/pluxprocesstimer.h"
#include "sequencer/audio/graph/tree/pluxprocessroot.h"
#include "sequencer/audio/record/pluxrecorder.h"
#include "sequencer/audio/streams/aspeakerarrangement.h"
#include "sequencer/audio/streams/audioaccessor.h"
#include "sequencer/audio/streams/audiobuffer.h"
#include "sequencer/audio/streams/audiobufferpool.h"
#include "sequencer/audio/streams/audiostream.h"
#include "sequencer/audio/streams/audiostreamtypes.h"
#include "sequencer/base/objects/metaclass.h"
#include "sequencer/foundation/archives/cmarchive.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/files/fnfilesystem.h"
#include "sequencer/foundation/files/fnpath.h"
#include "sequencer/model/time/conversion/itimetransformer.h"
#include "sequencer/model/time/conversion/teternaltoprojecttransformer.h"
#include "sequencer/model/time/conversion/ttimedomain.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

// Plays a stored audio stream in place of live processing, with a ring cache between the disk and
// the block thread. setupPlayback sizes the ring from the file's channel count and the recorder's
// preload time and hands it to the recorder; the ring is then filled through Reader::read,
// readRange and readFileRange, while process only copies out of it. The accessor is opened lazily
// by openReader and dropped by closeReader whenever the file or its path changes. The cache's lock
// guards the hand-over of the speaker list and the closing of the accessor. A relocated file needs
// setupPlayback again, because the ring cannot be configured while the stream is invalid.
CMOBJECT_REGISTER(PluxOpFreezePlayer, PluxOpBus, 0)

namespace {

// A piece boundary in frames: 0.001 towards the larger magnitude, then truncated, so that a
// boundary a hair below a whole frame counts as that frame.
int64 toFrame(double position) {
    // With the nudge 99.9995 becomes 100.0005 and gives frame 100, while 99.5 still gives 99;
    // -99.9995 gives -100 in the same way.
    return static_cast<int64>(position < 0.0 ? position - 0.001 : position + 0.001);
}

void silence(float* const* buffers, int32 channels, int32 frames) {
    // A negative count would turn into a huge size_t in the memset below, so it has to leave here
    // together with zero.
    if (frames <= 0) return;
    for (int32 k = 0; k < channels; ++k)
        if (buffers[k]) std::memset(buffers[k], 0, static_cast<size_t>(frames) * sizeof(float));
}

bool isValidStream(AudioStream* stream) {
    return stream && stream->isValid();
}

// A restored object becomes the freeze file only when it is an audio stream; the reference the
// reader handed over is dropped either way. False when there is none or it is something else.
bool takeFreezeFile(PluxOpFreezePlayer& player, CmObject* object) {
    if (!object) return false;
    const bool isStream = object->isTypeOf("AudioStream");
    if (isStream) player.setFreezeFile(static_cast<AudioStream*>(object));
    // The release comes after setFreezeFile has added the player's own reference; the other way
    // round the stream could be gone before it is kept.
    object->release();
    return isStream;
}

} // namespace

// ---- construction ----

PluxOpFreezePlayer::PluxOpFreezePlayer(const String& name, AudioStream* file)
    : PluxOpBus(name, kDefaultBus), freezeFile(file) {
    cache.setSource(&reader);
    if (freezeFile) freezeFile->addRef();
}

PluxOpFreezePlayer::PluxOpFreezePlayer(const PluxOpFreezePlayer& other)
    : PluxOpBus(other), freezeFile(other.freezeFile), lastChangeCount(other.lastChangeCount) {
    // The cache must point at this object's reader. The reader holds a reference to its owner, so
    // sharing the other player's would read the other player's file.
    cache.setSource(&reader);
    if (freezeFile) freezeFile->addRef();
    cache.resize(other.cache.getChannelCount(), other.cache.getCapacity());
}

PluxOpFreezePlayer::~PluxOpFreezePlayer() {
    // The order matters: the recorder gives up the cache first, then the accessor made on the file
    // goes, and the file's reference is dropped last.
    stopPlayback();
    closeReader();
    if (freezeFile) freezeFile->release();
    freezeFile = nullptr;
}

// ---- the file ----

void PluxOpFreezePlayer::setFreezeFile(AudioStream* stream) {
    // Besides saving a reopened accessor, this protects the reference count: below, the old file
    // is released before the new one is kept, which could destroy a stream set a second time.
    if (stream == freezeFile) return;
    closeReader();
    if (freezeFile) freezeFile->release();
    freezeFile = stream;
    if (freezeFile) freezeFile->addRef();
}

FNPath* PluxOpFreezePlayer::getFreezeFilePath() const {
    if (!freezeFile) return nullptr;
    FPath* path = freezeFile->getFile();
    return path && path->isTypeOf("FNPath") ? static_cast<FNPath*>(path) : nullptr;
}

void PluxOpFreezePlayer::closeReader() {
    FLockGuard guard(cache.getLock());
    if (fileReader) fileReader->release();
    fileReader = nullptr;
}

void PluxOpFreezePlayer::setFileInUse(bool on) {
    // Only a mark of the player: the file's own 0x8 state flag makes the file a scratch file that
    // is deleted with its last reference, which would take a freeze file the project still plays
    // with it.
    fileInUse = freezeFile && on;
}

bool PluxOpFreezePlayer::configureCache(double rate) {
    PLUXRecorder* recorder = PLUXRecorder::instance();
    if (!isValidStream(freezeFile) || !recorder) return false;
    const double frames = recorder->getPreloadSeconds() * rate;
    // A preload of 2 seconds at 44100 Hz gives 88200 frames. A product that is zero, negative, not
    // a number or too large for int32 gives a capacity of 0, since converting such a double
    // directly would be undefined or meaningless.
    const int32 capacity = frames > 0.0 && frames < 2147483647.0 ? static_cast<int32>(frames) : 0;
    cache.resize(freezeFile->getChannelCount(), capacity);
    cache.setFileCount(1);
    return true;
}

void PluxOpFreezePlayer::setupPlayback() {
    takeRequestedSpeakers();
    if (!configureCache(getSampleRate())) return;
    // The old value is kept in the result, so a repeated set-up for which addExtraStream answers
    // false does not clear an earlier registration.
    if (PLUXRecorder* recorder = PLUXRecorder::instance())
        registered = recorder->addExtraStream(&cache) || registered;
}

void PluxOpFreezePlayer::stopPlayback() {
    PLUXRecorder* recorder = PLUXRecorder::instance();
    if (recorder) recorder->removeExtraStream(&cache);
    registered = false;
}

void PluxOpFreezePlayer::stopPlaybackOf(PluxOperator* op) {
    if (op && op->isTypeOf("PluxOpFreezePlayer")) static_cast<PluxOpFreezePlayer*>(op)->stopPlayback();
}

bool PluxOpFreezePlayer::relocateFreezeFile(const FNPath& folder) {
    if (!freezeFile) return false;
    // A file that can be played where it is counts as success, and neither its path nor the
    // running playback is touched.
    if (freezeFile->isValid()) return true;
    FNPath* old = getFreezeFilePath();
    if (!old) return false;
    FNPath moved(folder);
    moved.append(u"Freeze", FPath::kFolder);
    moved.append(old->getName().text16(), FPath::kFile);
    FNFileSystem* files = FNFileSystem::instance();
    // The candidate is the old file name inside the Freeze sub-folder. When that is the path
    // already known to fail, or nothing exists there, the stream keeps its old path.
    if (moved.isEqual(old) || !files || !files->exists(&moved)) return false;
    auto* path = new FNPath(moved);
    // The accessor belongs to the stream under its old path, so it goes before the path changes;
    // the next read opens a new one.
    closeReader();
    freezeFile->setFile(path);
    path->release();
    if (!freezeFile->isValid()) return false;
    setupPlayback();
    return true;
}

// ---- the block thread ----

bool PluxOpFreezePlayer::process() {
    const int32 block = getBlockSize();
    float* const* outputs = getOutputBuffers(0);
    const int32 outputsCount = getOutputChannelCount();
    PluxProcessRoot* root = processRoot;
    const int32 cached = cache.getChannelCount();
    // The ring is copied only while the engine runs and when the outputs have a buffer for every
    // cached channel. Anything else falls through to the silent path at the end.
    if (root && root->isRunning() && outputs && block > 0 && cached > 0 && cached <= outputsCount) {
        const int64 p = getTimeOffsetSamples() + root->getSamplePosition(false);
        if (cache.read(p, p + block, outputs)) {
            const PluxProcessTimer* timer = clock;
            if (!timer || !timer->isLocked()) return true;
            // With a locked timer that has a position source the block is cleared, yet it still
            // counts as delivered.
            if (timer->hasPositionSource()) {
                clearOutputs();
                return true;
            }
            const int64 s = timer->getStartPosition();
            // Frames before the timer's start are muted: with a start of 1000, a block at 900 of
            // 512 frames loses its first 100. When the start lies beyond the block, min limits the
            // silence to the whole block.
            if (p < s) silence(outputs, outputsCount, static_cast<int32>(std::min<int64>(block, s - p)));
            return true;
        }
    }
    // Without ring data only the channels whose flag is 1 are zeroed; the others keep what they
    // hold. The false result tells the caller that the block did not come from the ring.
    const uint8* flags = getOutputFlags(0);
    for (int32 k = 0; outputs && flags && k < outputsCount; ++k)
        if (flags[k] == 1 && outputs[k])
            std::memset(outputs[k], 0, static_cast<size_t>(block) * sizeof(float));
    return false;
}

bool PluxOpFreezePlayer::connectBuffers() {
    // The process clock as the block thread reads it (looked up here, never made there).
    clock = PluxProcessTimer::getProcessTimer();
    return PluxOperator::connectBuffers();
}

void PluxOpFreezePlayer::setSampleRate(double rate) {
    PluxOperator::setSampleRate(rate);
    // A player that was never set up has neither a registration nor a capacity, so a rate change
    // does not size its ring early. A copy that inherited a capacity does follow the rate.
    if (registered || cache.getCapacity() > 0) configureCache(rate);
}

// ---- the reader (preloader thread) ----

int32 PluxOpFreezePlayer::Reader::read(int64 position, int32 frameCount, int32 channelCount,
                                       float* const* targets) {
    // readRange reports success as 0, but the cache is given a frame count. The full count is
    // right even when the pieces fall short, because the rest has been filled with silence.
    const int32 result = owner.readRange(position, frameCount, channelCount, targets);
    return result < 0 ? result : frameCount;
}

bool PluxOpFreezePlayer::Reader::prefetch(int64 start, int64 end, bool alignToEnd, bool crossfade) {
    return owner.cache.prefetch(start, end, alignToEnd, crossfade);
}

int64 PluxOpFreezePlayer::Reader::getOffset() {
    return owner.getTimeOffsetSamples();
}

// Splits the engine range into project pieces and reads them one after another into the same
// buffers, with done as the write offset. For 512 frames with a cycle jump after 300, the pieces
// could be [87700, 88000) and [0, 212): the first lands at offset 0, the second at 300.
int32 PluxOpFreezePlayer::readRange(int64 a, int32 b, int32 n, float* const* buffers) {
    if (b <= 0) return 0;
    const double rate = getSampleRate() > 0.0 ? getSampleRate() : 44100.0;
    const TTimeDomain samples(TTimeDomain::kSamples, rate);
    TTimePieceList pieces;
    TEternalToProjectTransformer* transformer = TEternalToProjectTransformer::getGlobal();
    // Without a transformer, or when the split fails, engine positions are used directly as file
    // positions in a single piece.
    if (!transformer ||
        !transformer->split(static_cast<double>(a), static_cast<double>(a + b), samples, pieces)) {
        TTimePiece whole;
        whole.start = static_cast<double>(a);
        whole.end = static_cast<double>(a + b);
        pieces.add(whole);
    }
    int32 done = 0;
    std::vector<float*> advanced(static_cast<size_t>(std::max(n, 0)));
    for (int32 i = 0; i < pieces.total() && done < b; ++i) {
        const TTimePiece& piece = pieces.at(i);
        const int64 h = toFrame(piece.start);
        const int64 l = toFrame(piece.end);
        // Rounding both ends of a piece may make it a frame longer than the space left, so its end
        // is cut to what the buffers can still take.
        const int64 m = std::min<int64>(l, h + (b - done));
        if (m <= h) continue;
        for (int32 k = 0; k < n; ++k)
            advanced[static_cast<size_t>(k)] = buffers[k] ? buffers[k] + done : nullptr;
        const int32 result = readFileRange(h, m, n, advanced.data());
        if (result < 0) return result;
        done += static_cast<int32>(m - h);
    }
    // What no piece covered (a span shorter than the block) stays silent.
    if (done < b) {
        for (int32 k = 0; k < n; ++k)
            advanced[static_cast<size_t>(k)] = buffers[k] ? buffers[k] + done : nullptr;
        silence(advanced.data(), n, b - done);
    }
    return 0;
}

bool PluxOpFreezePlayer::openReader() {
    // An existing accessor is reused even when it is invalid; the answer then stays false until
    // closeReader drops it.
    if (fileReader) return fileReader->isValid();
    if (!freezeFile) return false;
    fileReader = new AudioAccessor(freezeFile, AudioStream::kAccessorOpenMode, false);
    fileReader->setSampleFormat(kSampleFormatFloat);
    fileReader->setSampleSize(32);
    fileReader->setByteOrder(kByteOrderLittleEndian);
    const int32 channels = freezeFile->getChannelCount();
    // This layout must agree with the read calls in readFileRange: separate channel pointers for
    // stereo, one interleaved block for everything else. Mono fits the second case because a
    // single interleaved channel is a plain buffer.
    fileReader->setFrameFormat(channels == 2 ? kFrameFormatChannelPointers : kFrameFormatInterleaved);
    return fileReader->isValid();
}

int32 PluxOpFreezePlayer::readFileRange(int64 h, int64 m, int32 n, float* const* buffers) {
    const int64 span = m - h;
    if (span <= 0) return 0;
    if (span > 0x7FFFFFF) {
        // Too long for one read: every frame asked for stays unread, so all of them are silenced.
        silence(buffers, n, static_cast<int32>(std::min<int64>(span, 0x7FFFFFFF)));
        return -1;
    }
    const int32 frames = static_cast<int32>(span);
    // The ring keeps its channel count until it is configured again, so a file exchanged in
    // between may no longer match the request. Such a read yields silence and -1.
    if (!freezeFile || freezeFile->getChannelCount() != n || n <= 0) {
        silence(buffers, n, frames);
        return -1;
    }
    AudioBuffer scratch;
    float* interleaved = nullptr;
    if (n != 1 && n != 2) {
        // The size is computed in 64 bits and checked before it is narrowed for the pool. Six
        // channels of 4096 frames need (4096 + 50) * 6 * 4 = 99504 bytes.
        const uint64 bytes =
            (static_cast<uint64>(frames) + kScratchSlack) * static_cast<uint64>(n) * sizeof(float);
        if (bytes > 0xFFFFFFFFu) {
            silence(buffers, n, frames);
            return -1;
        }
        try {
            AudioBufferPool::allocateFromGlobal(scratch, static_cast<uint32>(bytes));
        } catch (...) {
            silence(buffers, n, frames);
            return -1;
        }
        interleaved = static_cast<float*>(scratch.getData());
    }
    int32 result = -1;
    if (openReader() && (n <= 2 || interleaved)) {
        if (fileReader->seek(h) >= 0) {
            int32 got = 0;
            if (n == 1)
                got = fileReader->read(frames, buffers[0]);
            else if (n == 2)
                got = fileReader->read(frames, const_cast<float**>(buffers));
            else
                got = fileReader->read(frames, interleaved);
            // Only a complete read succeeds. If 300 of 512 frames arrive, the result stays -1 and
            // all 512 are silenced below, including those already read; a negative reader result
            // is passed on unchanged.
            if (got < 0) {
                result = got;
            } else if (got == frames) {
                if (interleaved) copyOutOfInterleaved(frames, interleaved, n, buffers);
                result = 0;
            }
        }
    }
    if (interleaved) AudioBufferPool::recycleToGlobal(scratch);
    if (result != 0) silence(buffers, n, frames);
    return result;
}

void PluxOpFreezePlayer::copyOutOfInterleaved(int32 frames, const float* interleaved, int32 n,
                                              float* const* buffers) {
    ASpeakerArrangement fileSpeakers;
    // A file that names no speakers, or a different number than it has channels, gets the
    // arrangement that setChannelCount makes for n.
    if (!freezeFile->getSpeakerArrangement(fileSpeakers) || fileSpeakers.getSpeakerCount() != n)
        fileSpeakers.setChannelCount(n);
    // The channel's own speakers when it has as many as the file and the file has each of them;
    // else the file's order.
    bool byType = static_cast<int32>(requestedTypes.size()) == n;
    // One speaker missing from the file turns off matching by type for all channels, so the two
    // orders are never mixed within a block.
    for (int32 k = 0; byType && k < n; ++k)
        byType = fileSpeakers.hasSpeaker(requestedTypes[static_cast<size_t>(k)]);
    for (int32 k = 0; k < n; ++k) {
        if (!buffers[k]) continue;
        const int32 column = byType ? fileSpeakers.indexOfSpeaker(requestedTypes[static_cast<size_t>(k)]) : k;
        // Each frame takes n consecutive samples, so with six channels, column 3 of frame 2 is at
        // index 2 * 6 + 3 = 15.
        for (int32 f = 0; f < frames; ++f) buffers[k][f] = interleaved[static_cast<size_t>(f) * n + column];
    }
}

void PluxOpFreezePlayer::takeRequestedSpeakers() {
    std::vector<int32> types;
    if (const ASpeakerArrangement* own = getOutputArrangement(0))
        for (int32 k = 0; k < own->getSpeakerCount(); ++k) types.push_back(own->getSpeakerTypeAt(k));
    // The list is built before the lock is taken and only swapped under it. The guard is destroyed
    // before types, so the old list is also freed outside the lock.
    FLockGuard guard(cache.getLock());
    requestedTypes.swap(types);
}

bool PluxOpFreezePlayer::setArrangements(const ASpeakerArrangement& input,
                                         const ASpeakerArrangement& output) {
    const bool ok = PluxOpBus::setArrangements(input, output);
    // This has to follow the bus's call, since it reads the output arrangement which that call
    // sets.
    takeRequestedSpeakers();
    return ok;
}

bool PluxOpFreezePlayer::refreshIfChanged() {
    int64 start = 0;
    int64 end = 0;
    cache.getCurrentRange(start, end);
    // An empty ring has nothing to reload, so the transformer is not asked and lastChangeCount is
    // left alone.
    if (start == end) return false;
    TEternalToProjectTransformer* transformer = TEternalToProjectTransformer::getGlobal();
    if (!transformer || !transformer->hasChanged(lastChangeCount)) return false;
    // The cached samples were read through the old mapping; they are dropped first, then the same
    // engine range is filled through the new one.
    cache.invalidate();
    return cache.fill(start, end);
}

// ---- stored forms ----

bool PluxOpFreezePlayer::storeAttributes(FAttributes& attributes) {
    const bool ok = PluxOpBus::storeAttributes(attributes);
    if (freezeFile) attributes.setObject("Stream", freezeFile, false);
    return ok;
}

bool PluxOpFreezePlayer::restoreAttributes(FAttributes& attributes) {
    const bool ok = PluxOpBus::restoreAttributes(attributes);
    // takeFreezeFile stands first so that the file is taken even when the bus part failed; the
    // result is true only when both succeeded.
    return takeFreezeFile(*this, attributes.getObject("Stream", "AudioStream")) && ok;
}

bool PluxOpFreezePlayer::load(CmArchive& archive) {
    // Unlike the attribute form, the archive is read in sequence: after a failed bus part the
    // stream object is not read at all.
    if (!PluxOpBus::load(archive)) return false;
    return takeFreezeFile(*this, archive.readObject("AudioStream"));
}
