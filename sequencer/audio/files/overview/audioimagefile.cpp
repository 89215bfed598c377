/*
 * Keeps the peak overview of an audio file on disk and hands out readers on it. The entries lie in
 * a primary file or in a temporary copy, which takes precedence when there is one; `entryCount`,
 * `framesPerPeak` and `dataOffset` describe the current one, and an entry count of 0 means there
 * is nothing to read. `create` and `updateRegion` take the busy flag, set these fields and then
 * run `build`, which feeds an `AudioImageBuilder`; `startLiveBuild` hands such a builder to its
 * caller instead. Reader methods refuse while a flagged build runs and share the builder's stream
 * and lock during a live one.
 */
#include "sequencer/audio/files/overview/audioimagefile.h"

#include "sequencer/audio/files/overview/audioimageaccessor.h"
#include "sequencer/audio/files/overview/audioimageaudio.h"
#include "sequencer/audio/files/overview/audioimagebuilder.h"
#include "sequencer/audio/files/overview/audioimagevalidation.h"
#include "sequencer/audio/files/overview/flockobject.h"
#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/objects/sharedptr.h"
#include "sequencer/base/strings/fstring.h"
#include "sequencer/base/strings/ftranslatedstring.h"
#include "sequencer/base/strings/wideliteralcache.h"
#include "sequencer/foundation/archives/cmarchive.h"
#include "sequencer/foundation/files/fnfilesystem.h"
#include "sequencer/foundation/files/fnpath.h"
#include "sequencer/foundation/streams/ffilestream.h"
#include "sequencer/foundation/streams/uprogressnotifier.h"
#include "sequencer/ui/window/core/idialogs.h"

#include <algorithm>
#include <memory>
#include <new>

CMOBJECT_REGISTER(AudioImageFile, CmObject, 0)

namespace {

constexpr int64 kImageEntryBytes = AudioImageHeader::kBytesPerEntry;
// Frames read from the audio in one step of a build. For stereo the sample buffer is 16384 x 2
// floats, or 128 KB.
constexpr int32 kReadFrames = 16384;
constexpr uint32 kOfflineBufferSize = 4096;
constexpr uint32 kLiveBufferSize = 32768;
constexpr int32 kMaxUniqueTries = 100;
// A region update of more frames than a minute at 44.1 kHz shows a progress dialog of its own
// when the caller gives no progress; the dialog has no text until the build sets one.
constexpr int64 kDialogFrames = 2646000;
constexpr int32 kDialogFlags = 16;

FTranslatedString kUpdateImage = {WideLiteralCache::instance()->wideString("Update Image"), nullptr};
FTranslatedString kUpdatingImageOn = {WideLiteralCache::instance()->wideString("Updating Image on \"%s\""),
                                      nullptr};

FNFileSystem& imageFileSystem() {
    return *FNFileSystem::instance();
}

// The format's "%s" replaced by name; no other conversion is read, so a translation cannot make
// the text read arguments that are not there. (The application's own helper for this lives in a
// layer above the audio area.)
String formatWithName(const char16* format, const ConstString& name) {
    String result;
    for (const char16* c = format; c && *c; ++c) {
        // Looking at the second character stays within the string, because the first is not the
        // terminator. A `%` followed by anything else is copied as it stands, and a null format
        // gives an empty string.
        if (c[0] == u'%' && c[1] == u's') {
            result.append(name);
            ++c;
        } else {
            result.append(*c);
        }
    }
    return result;
}

// Rounds up so that a partial last block counts: 1000 frames at 256 per peak give 3 full blocks
// and 1 for the remaining 232 frames. Using the remainder avoids an addition that could overflow
// for very large counts.
int64 blocksFor(int64 frames, int32 framesPerPeak) {
    if (frames <= 0 || framesPerPeak <= 0) return 0;
    return frames / framesPerPeak + (frames % framesPerPeak != 0 ? 1 : 0);
}

// Takes the busy flag in one step, so that two threads starting a build of one object at the same
// moment cannot both pass, and clears it however the operation ends.
class BusyScope {
public:
    // `fetch_or` returns the flags as they were before. The first of two threads sees the bit
    // clear and owns the operation; the second sees it set, gets false from `isTaken` and must
    // back out.
    explicit BusyScope(std::atomic<uint32>& flags)
        : flags(flags), taken(!(flags.fetch_or(AudioImageFile::kBusy) & AudioImageFile::kBusy)) {}
    // A scope that was refused leaves the bit alone, since clearing it would release the operation
    // that still runs.
    ~BusyScope() {
        if (taken) flags &= ~uint32(AudioImageFile::kBusy);
    }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

    // False when another operation held the flag already.
    bool isTaken() const { return taken; }

private:
    std::atomic<uint32>& flags;
    bool taken;
};

} // namespace

// Static operations

const FFileType& AudioImageFile::getFileType() {
    return audioImageFileType();
}

// `audioPath` replaces the audio's own path, which lets a caller find the overview made under an
// earlier name. The result belongs to the caller; it is null when there is no path to derive a
// name from.
FNPath* AudioImageFile::makeImagePath(IAudioImageAudio& audio, const FNPath& folder,
                                      const FNPath* audioPath) {
    AudioImageSource source = audio.describeImageSource();
    const FNPath* path = audioPath ? audioPath : source.path;
    return path ? AudioImageValidation::makeImagePath(folder, *path) : nullptr;
}

void AudioImageFile::fillImageHeader(IAudioImageAudio& audio, AudioImageHeader& header,
                                     const FNPath* audioPath) {
    AudioImageSource source = audio.describeImageSource();
    header.fill(source.channelCount, source.frameCount, audioPath ? audioPath : source.path);
}

bool AudioImageFile::isValidImageFile(const FNPath& path, IAudioImageAudio& audio,
                                      const FNPath* previousPath) {
    return AudioImageValidation::isValidImageFile(path, audio.describeImageSource(), previousPath);
}

// Looks first for an overview under the audio's current name, then under `previousPath`. In the
// second case the header is checked against the old path as well, and the file found is renamed to
// the current name. If that rename fails, the object stays usable at the old name. Returns null
// when neither file is valid, and otherwise a new object that the caller releases.
AudioImageFile* AudioImageFile::openImageFile(IAudioImageAudio& audio, const FNPath& folder,
                                              const FNPath* previousPath) {
    FNPath* path = makeImagePath(audio, folder);
    if (!path) return nullptr;
    AudioImageFile* result = nullptr;
    if (isValidImageFile(*path, audio, nullptr)) {
        result = new AudioImageFile(&audio, path, true);
    } else if (previousPath) {
        FNPath* altPath = makeImagePath(audio, folder, previousPath);
        if (altPath && isValidImageFile(*altPath, audio, previousPath)) {
            result = new AudioImageFile(&audio, altPath, true);
            result->moveTo(*path);
        }
        if (altPath) altPath->release();
    }
    path->release();
    return result;
}

// Construction

AudioImageFile::AudioImageFile() = default;

// Takes its own reference on `path`, so the caller still releases the one it holds, as
// `openImageFile` does.
AudioImageFile::AudioImageFile(IAudioImageAudio* audioFile, FNPath* path, bool openNow) {
    setAudio(audioFile);
    if (path) {
        path->addRef();
        primaryPath = path;
    }
    if (openNow) open();
}

// Deletes the temporary copy from disk but leaves the primary file there for the next time.
AudioImageFile::~AudioImageFile() {
    discardTemporaryCopy();
    setCache(nullptr);
    if (primaryPath) primaryPath->release();
    setAudio(nullptr);
}

// The new object is referenced before the old one is released, so passing the audio already held
// cannot destroy it in between.
void AudioImageFile::setAudio(IAudioImageAudio* newAudio) {
    if (newAudio) newAudio->addRef();
    if (audio) audio->release();
    audio = newAudio;
}

// State

int32 AudioImageFile::audioChannels() const {
    return audio ? audio->describeImageSource().channelCount : 0;
}

int64 AudioImageFile::audioFrames() const {
    return audio ? audio->describeImageSource().frameCount : 0;
}

// Asks the audio anew at each call, so the result follows edits and growing recordings. `copyFrom`
// treats a negative result as unusable.
int64 AudioImageFile::expectedEntries() const {
    return AudioImageValidation::expectedEntryCount(audioFrames(), framesPerPeak, audioChannels());
}

bool AudioImageFile::isAudioWriting() const {
    return audio && audio->describeImageSource().writing;
}

void AudioImageFile::setFlag(uint32 flag, bool on) {
    if (on)
        flags |= flag;
    else
        flags &= ~flag;
}

// Takes over the caller's reference without adding one: `buildCache` passes the object it has just
// made and does not release it.
void AudioImageFile::setCache(AudioImageCache* newCache) {
    if (cache) cache->release();
    cache = newCache;
}

// Also forgets the entries, not just the coarse level, so the readers return null until the
// overview is built again.
void AudioImageFile::clearCache() {
    entryCount = 0;
    setCache(nullptr);
}

// The pointer is borrowed. Callers compare it with `primaryPath` or `temporaryPath` to learn which
// file they are writing, so it must not be replaced by a copy.
FNPath* AudioImageFile::currentPath() const {
    return temporaryPath ? temporaryPath : primaryPath;
}

FStream* AudioImageFile::openForReading() const {
    FNPath* path = currentPath();
    if (!path) return nullptr;
    return imageFileSystem().openStream(path, FFileSystem::kRead | FFileSystem::kShareRead, nullptr);
}

void AudioImageFile::deleteFile(FNPath* path) {
    if (path && imageFileSystem().fileExists(path)) imageFileSystem().deleteFile(path);
}

// Reads the state of the primary file into the object. `kPresent` means that the file exists, even
// when it turns out outdated or invalid; `deleteFiles` relies on that to remove such a file too.
// The entry fields change only when validation succeeds.
bool AudioImageFile::open() {
    if (!audio) return false;
    if (!primaryPath || !imageFileSystem().fileExists(primaryPath)) {
        setFlag(kPresent, false);
        return false;
    }
    flags |= kPresent;
    flags &= ~uint32(kOutdated | kInvalid);
    AudioImageOpening opening = AudioImageValidation::open(*primaryPath, audio->describeImageSource());
    if (opening.error == AudioImageError::kOutdated) {
        flags |= kOutdated;
        return false;
    }
    if (opening.error != AudioImageError::kNone) {
        flags |= kInvalid;
        return false;
    }
    framesPerPeak = opening.framesPerPeak;
    dataOffset = opening.dataOffset;
    entryCount = opening.entryCount;
    return true;
}

// Without audio or a peak size there is nothing to compare and the answer is false, which `create`
// and `copyFrom` take as nothing to do.
bool AudioImageFile::needsUpdate() const {
    if (!audio || framesPerPeak == 0) return false;
    return AudioImageValidation::needsUpdate(entryCount, framesPerPeak, audio->describeImageSource());
}

// Files

FStream* AudioImageFile::createImageFile(FNPath* path) {
    // Compares pointers, not names. The temporary name is already taken by a file in the private
    // folder and has to be reused rather than created.
    if (path == temporaryPath) return createTemporaryFile();
    return imageFileSystem().createStream(
        path, FFileSystem::kRead | FFileSystem::kWrite | FFileSystem::kLiftReadOnly, nullptr);
}

FStream* AudioImageFile::createTemporaryFile() {
    if (!temporaryPath) return nullptr;
    // makeTemporaryPath reserved the name with a new file in the private folder; take it over
    // empty, or make it anew when it went missing meanwhile.
    FStream* stream =
        imageFileSystem().openStream(temporaryPath, FFileSystem::kRead | FFileSystem::kWrite, nullptr);
    if (stream) {
        if (!stream->isTypeOf("FFileStream") || !static_cast<FFileStream*>(stream)->setSize(0)) {
            stream->release();
            return nullptr;
        }
        stream->seek(0, FStreamer::kSeekSet);
        return stream;
    }
    // Exclusive creation fails if another file has appeared under the name, instead of overwriting
    // it.
    return imageFileSystem().createExclusiveStream(temporaryPath, nullptr);
}

// Takes the overview of another object instead of computing one. The other object's entries must
// be complete for its own audio; the entries are copied as bytes and then the header is written
// again, so that it describes this object's audio.
bool AudioImageFile::copyFrom(AudioImageFile& other) {
    if (!needsUpdate()) return true;
    if (!audio || (!temporaryPath && !primaryPath)) return false;
    int64 expected = other.expectedEntries();
    if (expected < 0 || other.getEntryCount() != expected) return false;
    FNPath* target = currentPath();
    FStream* out = createImageFile(target);
    if (!out) {
        flags |= kFailed;
        return false;
    }
    if (FNPath* source = other.currentPath()) {
        FStream* in =
            imageFileSystem().openStream(source, FFileSystem::kRead | FFileSystem::kShareRead, nullptr);
        int64 size = in ? imageFileSystem().getStreamSize(in) : -1;
        // The source must hold at least all the entries the other object claims, and its size must
        // fit the 32-bit length of `copyTo`. A copy that fails is deleted rather than left half
        // written.
        bool copied = size >= int64(other.dataOffset) + other.getEntryCount() * kImageEntryBytes &&
                      size < 0xFFFFFFFFLL && in->copyTo(*out, static_cast<uint32>(size));
        if (in) in->release();
        if (!copied) {
            out->release();
            deleteFile(target);
            return false;
        }
    }
    // `writeHeader` stores `framesPerPeak`, so the fields are taken over before it is called.
    entryCount = other.getEntryCount();
    framesPerPeak = other.framesPerPeak;
    dataOffset = other.dataOffset;
    setCache(nullptr);
    if (target == primaryPath) flags |= kPresent;
    bool written = writeHeader(*out);
    out->release();
    return written;
}

// Reserves a unique file name in the private folder. The new file is empty, and `updateRegion`
// recognises by its size of 0 that no entries have been copied into it yet.
bool AudioImageFile::makeTemporaryPath() {
    if (temporaryPath) return true;
    if (!audio) return false;
    AudioImageSource source = audio->describeImageSource();
    if (!source.path) return false;
    FNPath folder(u"Peak", FNPath::kTempFolder, FPath::kFolder);
    if (!imageFileSystem().createPrivateFolder(&folder)) return false;
    FNPath* path = AudioImageValidation::makeImagePath(folder, *source.path);
    if (!path) return false;
    // The name is taken by creating the file: another object of the same audio that makes its
    // path at the same time gets the next free name.
    for (int32 attempt = 0; attempt < kMaxUniqueTries; ++attempt) {
        if (!path->makeUniqueName()) break;
        int32 error = 0;
        FStream* reserved = imageFileSystem().createExclusiveStream(path, &error);
        if (reserved) {
            reserved->release();
            temporaryPath = path;
            return true;
        }
        // Only a name taken by somebody else is worth another try; any other error would come back
        // for the next name as well.
        if (error != FNFileSystem::kWinFileExists) break;
    }
    path->release();
    return false;
}

// Clears the entries when it makes a new temporary path, so that a following build computes the
// whole overview into the copy and leaves the primary file as it is. A path that exists already is
// kept together with its entries.
bool AudioImageFile::prepareTemporaryCopy() {
    if (temporaryPath) return true;
    if (!makeTemporaryPath()) return false;
    clearCache();
    return true;
}

// Drops the temporary copy when the audio is back in the state the primary file was made for. The
// caller has to know that this is so; here it is only checked that the primary file is present and
// no build has failed.
bool AudioImageFile::revertToPrimary() {
    if (!temporaryPath || !primaryPath) return false;
    uint32 state = flags.load();
    if (!(state & kPresent) || (state & kFailed)) return false;
    discardTemporaryCopy();
    int64 expected = expectedEntries();
    // The primary file is not opened again; its entry count is taken from the audio's length. The
    // coarse level still belongs to the discarded copy, and `updateRegion` clears it after this
    // call.
    entryCount = expected > 0 ? expected : 0;
    return true;
}

void AudioImageFile::discardTemporaryCopy() {
    if (!temporaryPath) return;
    deleteFile(temporaryPath);
    temporaryPath->release();
    temporaryPath = nullptr;
}

bool AudioImageFile::deleteFiles() {
    discardTemporaryCopy();
    if ((flags.load() & kPresent) && primaryPath) {
        deleteFile(primaryPath);
        setFlag(kPresent, false);
        primaryPath->release();
        primaryPath = nullptr;
    }
    entryCount = 0;
    return true;
}

// With a temporary copy in use, the entry fields describe that copy, so only the presence of the
// primary file is noted. Without one, the new file is opened and its fields replace the old ones.
void AudioImageFile::setPrimaryPath(FNPath* path) {
    if (path) path->addRef();
    if (primaryPath) primaryPath->release();
    primaryPath = path;
    if (temporaryPath)
        setFlag(kPresent, path && imageFileSystem().fileExists(path));
    else
        open();
}

// Gives an object that has only a temporary copy the primary file of an existing overview. `found`
// is just a means to locate and validate that file: its path is referenced by `setPrimaryPath`
// before `found` is released. The temporary copy stays the current file.
bool AudioImageFile::relocate(IAudioImageAudio& audioFile, const FNPath& folder, const FNPath* previousPath) {
    if (!temporaryPath || primaryPath) return false;
    AudioImageFile* found = openImageFile(audioFile, folder, previousPath);
    if (!found) return false;
    bool taken = found->primaryPath != nullptr;
    if (taken) {
        // The image found belongs to the audio file given: the object follows it, so that its
        // overview and its audio never describe two different files.
        setAudio(&audioFile);
        setPrimaryPath(found->primaryPath);
    }
    found->release();
    return taken;
}

// Called after the audio file got another name: derives the matching overview name in the same
// folder. A file that is present and up to date is renamed on disk; otherwise only the stored name
// changes, ready for the next build.
void AudioImageFile::followAudioFile() {
    if (!audio || !primaryPath) return;
    FNPath folder(primaryPath->getFolder().text16(), FPath::kFolder);
    FNPath* path = makeImagePath(*audio, folder);
    if (!path) return;
    if (!path->isEqual(primaryPath)) {
        if ((flags.load() & kPresent) && !needsUpdate() && imageFileSystem().fileExists(primaryPath))
            moveTo(*path);
        else
            primaryPath->setName(path->getName().text16());
    }
    path->release();
}

// Uses only the name of `path`, so the file stays in its folder. Nothing changes in the object
// when the rename fails.
void AudioImageFile::moveTo(const FNPath& path) {
    if (!audio || !primaryPath) return;
    if (!imageFileSystem().rename(primaryPath, path.getName().text16())) return;
    // Other holders of the old path object keep their name, because a clone gets the new one.
    auto* moved = static_cast<FNPath*>(primaryPath->clone());
    moved->setName(path.getName().text16());
    primaryPath->release();
    primaryPath = moved;
    // The header is filled with the audio's path and has to follow the new name, or the file would
    // be checked against the old one.
    rewriteHeader();
}

bool AudioImageFile::rewriteHeader() {
    if (!audio || !primaryPath || !(flags.load() & kPresent)) return false;
    FStream* stream = imageFileSystem().openStream(primaryPath,
                                                   FFileSystem::kRead | FFileSystem::kWrite |
                                                       FFileSystem::kShareRead | FFileSystem::kLiftReadOnly,
                                                   nullptr);
    if (!stream) {
        // A failed open has two causes, and only a file that is really gone clears the flag; one
        // that is merely in use stays present.
        if (!imageFileSystem().fileExists(primaryPath)) setFlag(kPresent, false);
        return false;
    }
    bool written = writeHeader(*stream);
    stream->release();
    return written;
}

// The peak size comes from this object and replaces the one that `fill` left in the header. The
// stream ends up just behind the header, which `restore` uses to find the start of the entries.
bool AudioImageFile::writeHeader(FStream& stream) {
    if (!audio) return false;
    AudioImageHeader header;
    fillImageHeader(*audio, header);
    header.framesPerPeak = framesPerPeak;
    return stream.seek(0, FStreamer::kSeekSet) == 0 && header.write(stream);
}

// Builds

bool AudioImageFile::create(UProgressNotifier* progress, const std::atomic<bool>* cancelFlag) {
    if (!needsUpdate()) return true;
    BusyScope busy(flags);
    if (!busy.isTaken()) return false;
    flags &= ~uint32(kFailed);
    if (!primaryPath && !makeTemporaryPath()) {
        flags |= kFailed;
        return false;
    }
    // The fields are reset before the file is replaced, since the old entries vanish with it and
    // the builder counts up from this value.
    entryCount = 0;
    setCache(nullptr);
    framesPerPeak = AudioImageHeader::kFramesPerPeak;
    dataOffset = AudioImageHeader::kHeaderSize;
    FNPath* target = currentPath();
    FStream* stream = createImageFile(target);
    if (!stream) {
        flags |= kFailed;
        return false;
    }
    bool built = build(0, blocksFor(audioFrames(), framesPerPeak), stream, progress, cancelFlag);
    stream->release();
    if (!built) {
        flags |= kFailed;
        entryCount = 0;
        // A build that failed or was cancelled leaves no partial file behind.
        deleteFile(target);
        return false;
    }
    // The presence flags speak of the primary file, so a build into the temporary copy does not
    // change them.
    if (target == primaryPath) {
        flags |= kPresent;
        flags &= ~uint32(kOutdated | kInvalid);
    }
    return true;
}

// Computes `blockCount` blocks from `firstBlock` on and writes them in place. The caller holds the
// busy flag and has set `entryCount` to the expected total less the entries written here: the
// builder adds to it, and `finish` fails unless the sum is exact.
bool AudioImageFile::build(int64 firstBlock, int64 blockCount, FStream* stream, UProgressNotifier* progress,
                           const std::atomic<bool>* cancelFlag) {
    if (!audio || !stream || firstBlock < 0 || blockCount < 0) return false;
    AudioImageSource source = audio->describeImageSource();
    const int32 channels = source.channelCount;
    // The builder keeps the channel count in 16 bits, hence the upper limit.
    if (channels <= 0 || channels > 0x7FFF || framesPerPeak <= 0) return false;
    std::unique_ptr<IAudioImageFrameReader> reader(audio->openFrameReader());
    if (!reader) return false;
    const int64 firstFrame = firstBlock * framesPerPeak;
    int64 frames = blockCount * framesPerPeak;
    // The last block may be partial. With 1000 frames at 256 per peak, blocks 2 and 3 start at
    // frame 512 and would cover 512 frames, which is cut to 488.
    if (firstFrame + frames > source.frameCount) frames = source.frameCount - firstFrame;
    if (frames < 0) frames = 0;
    if (!reader->seekFrame(firstFrame)) return false;
    std::unique_ptr<float[]> samples(new (std::nothrow) float[size_t(channels) * kReadFrames]);
    if (!samples) {
        flags |= kFailed;
        return false;
    }
    auto* builder =
        new AudioImageBuilder(this, stream, channels, firstBlock * channels, kOfflineBufferSize, false);

    int64 divisor = 1;
    if (progress) {
        // The progress range is a 32-bit number while frame counts are 64-bit, so both the range
        // and the values are divided by the same scale.
        divisor = progressScale(frames);
        progress->begin();
        progress->setRange(0, static_cast<int32>(frames / divisor));
        progress->setValue(0);
        if (source.path)
            progress->setText(
                formatWithName(FTranslatedString::get(kUpdatingImageOn), source.path->getName()));
        else
            progress->setText(ConstString(FTranslatedString::get(kUpdateImage)));
    }
    bool failed = false;
    int64 done = 0;
    while (done < frames) {
        if ((cancelFlag && cancelFlag->load()) || (progress && progress->isCancelled())) {
            failed = true;
            break;
        }
        int32 want = frames - done < kReadFrames ? static_cast<int32>(frames - done) : kReadFrames;
        int32 got = reader->readFrames(samples.get(), want);
        // Short reads are fine and the loop goes on, but an end of audio before `frames` is
        // reached counts as a failure, because entries would be missing.
        if (got <= 0 || got > want || !builder->addFrames(samples.get(), got)) {
            failed = true;
            break;
        }
        done += got;
        if (progress) progress->setValue(static_cast<int32>(done / divisor));
    }
    if (progress) progress->end();
    // After a failure or cancellation `finish` is skipped, so no header is written over an
    // incomplete set of entries.
    bool result = !failed && builder->finish();
    builder->release();
    if (!result) {
        flags |= kFailed;
        entryCount = 0;
    }
    return result;
}

// Creates the primary file for a recording and returns a builder that the caller owns and feeds.
// `liveBuilder` is a plain pointer that the builder's destructor clears; a counted one would form
// a cycle, as the builder references this object. The busy flag is not taken, so readers stay
// available while recording.
AudioImageBuilder* AudioImageFile::startLiveBuild() {
    if (liveBuilder || !audio || !primaryPath) return nullptr;
    const int32 channels = audioChannels();
    if (channels <= 0 || channels > 0x7FFF) return nullptr;
    FStream* stream =
        imageFileSystem().createStream(primaryPath,
                                       FFileSystem::kRead | FFileSystem::kWrite | FFileSystem::kShareRead |
                                           FFileSystem::kShareWrite | FFileSystem::kLiftReadOnly,
                                       nullptr);
    if (!stream) return nullptr;
    flags |= kPresent;
    flags &= ~uint32(kOutdated | kInvalid | kFailed);
    entryCount = 0;
    framesPerPeak = AudioImageHeader::kFramesPerPeak;
    setCache(nullptr);
    // The constructor also sets `dataOffset`, which is why it is not reset above.
    auto* builder = new AudioImageBuilder(this, stream, channels, 0, kLiveBufferSize, true);
    stream->release();
    if (!builder->getStream()) {
        builder->release();
        return nullptr;
    }
    liveBuilder = builder;
    return builder;
}

// Region updates

bool AudioImageFile::moveEntries(FStream* file, int64 from, int64 to) {
    int64 count = entryCount - from;
    if (from < 0 || to < 0 || count < 0) return false;
    int64 bytes = count * kImageEntryBytes;
    // The whole tail is read before anything is written, because source and target ranges can
    // overlap.
    std::unique_ptr<uint8[]> tail(new (std::nothrow) uint8[size_t(bytes > 0 ? bytes : 1)]);
    if (!tail) return false;
    int64 source = int64(dataOffset) + from * kImageEntryBytes;
    int64 target = int64(dataOffset) + to * kImageEntryBytes;
    if (bytes > 0 &&
        (file->seek(source, FStreamer::kSeekSet) != source || file->readRaw(tail.get(), bytes) != bytes))
        return false;
    if (bytes > 0 &&
        (file->seek(target, FStreamer::kSeekSet) != target || file->writeRaw(tail.get(), bytes) != bytes))
        return false;
    if (!file->isTypeOf("FFileStream") || !static_cast<FFileStream*>(file)->setSize(target + bytes))
        return false;
    entryCount = to + count;
    return true;
}

// Keeps the entries before `firstBlock` and computes all others from the audio as it is now. The
// file is cut first, so that a shorter audio leaves no old entries at the end.
bool AudioImageFile::recomputeToEnd(FStream* file, int64 firstBlock, UProgressNotifier* progress) {
    const int32 channels = audioChannels();
    if (channels <= 0 || !file->isTypeOf("FFileStream")) return false;
    int64 kept = firstBlock * channels;
    if (kept > entryCount) {
        // Entries before the block are missing: start from the first block.
        firstBlock = 0;
        kept = 0;
    }
    if (!static_cast<FFileStream*>(file)->setSize(int64(dataOffset) + kept * kImageEntryBytes)) return false;
    entryCount = kept;
    int64 blocks = blocksFor(audioFrames(), framesPerPeak) - firstBlock;
    if (blocks < 0) return false;
    return build(firstBlock, blocks, file, progress, nullptr);
}

// Brings the overview in line with an edit that the audio already contains, since lengths and
// samples are read from its new state. With `shift`, `frameDelta` frames were inserted at
// `firstFrame`, or removed when it is negative; without it, that many frames changed in place.
// Work is done on the temporary copy, and the primary file stays as it was so that
// `revertIfOriginal` can return to it. Any failure once the entries are being changed sets the
// count to 0, which makes the next update compute everything.
bool AudioImageFile::updateRegion(bool revertIfOriginal, int64 firstFrame, int64 frameDelta, bool shift,
                                  UProgressNotifier* progress) {
    if (revertIfOriginal && revertToPrimary()) {
        setCache(nullptr);
        return true;
    }
    // A running build is refused before a temporary path is made, so that the build keeps the
    // file it writes.
    if ((flags.load() & kBusy) || !audio || firstFrame < 0) return false;
    if (!revertIfOriginal && !makeTemporaryPath()) return false;
    // With `revertIfOriginal` no temporary path is made, so a failed return to the primary file
    // goes on only if a copy exists already.
    if (!temporaryPath) return false;
    const int32 channels = audioChannels();
    if (channels <= 0 || framesPerPeak <= 0) return false;
    SharedPtr<UProgressNotifier> dialog;
    if (!progress && (frameDelta > kDialogFrames || frameDelta < -kDialogFrames))
        if (IDialogs* dialogs = IDialogs::instance()) {
            dialog = SharedPtr<UProgressNotifier>::adopt(
                dialogs->createProgressDialog(FTranslatedString::get(kUpdateImage), nullptr, kDialogFlags));
            progress = dialog;
        }
    // The check above was a plain look; another thread may have started a build since, and this
    // takes the flag for real.
    BusyScope busy(flags);
    if (!busy.isTaken()) return false;

    FStream* file = imageFileSystem().openStream(temporaryPath,
                                                 FFileSystem::kRead | FFileSystem::kWrite |
                                                     FFileSystem::kShareRead | FFileSystem::kShareWrite,
                                                 nullptr);
    if (file && !file->isTypeOf("FFileStream")) {
        file->release();
        return false;
    }
    bool copied = true;
    if (file && static_cast<FFileStream*>(file)->getSize() == 0) {
        // The reserved name holds no copy yet: copy the overview file into it.
        FStream* primary = primaryPath && (flags.load() & kPresent)
                               ? imageFileSystem().openStream(
                                     primaryPath, FFileSystem::kRead | FFileSystem::kShareRead, nullptr)
                               : nullptr;
        int64 size = primary ? imageFileSystem().getStreamSize(primary) : 0;
        // The primary file must hold all the entries counted, or the copy would end short of what
        // `entryCount` promises.
        copied = primary && size >= int64(dataOffset) + entryCount * kImageEntryBytes &&
                 size - dataOffset < 0x7FFFFFFF && primary->copyTo(*file, static_cast<uint32>(size));
        if (primary) primary->release();
    } else if (!file) {
        file = createTemporaryFile();
        copied = false;
    }
    if (!file || !file->isTypeOf("FFileStream")) {
        if (file) file->release();
        return false;
    }
    // Without a complete copy there is nothing to build on. The same goes for another data offset,
    // because the builder places entries right after a header of `kHeaderSize` bytes.
    if (!copied || dataOffset != uint32(AudioImageHeader::kHeaderSize)) entryCount = 0;

    const int64 t = firstFrame / framesPerPeak;
    const int64 u = frameDelta / framesPerPeak;
    const bool wholeBlocks = frameDelta % framesPerPeak == 0;
    const bool onBoundary = firstFrame % framesPerPeak == 0;
    bool result = false;
    if (entryCount == 0) {
        result = recomputeToEnd(file, 0, progress);
    } else if (shift && frameDelta < 0) {
        // `u` is negative here, so `t - u` is the first block after the removed ones. Removing 3
        // blocks at block 4 moves the entries from block 7 to block 4, and no audio has to be
        // read.
        if (wholeBlocks && onBoundary && channels * (t - u) <= entryCount) {
            result = moveEntries(file, channels * (t - u), channels * t);
            file->release();
            if (result) setCache(nullptr);
            return result;
        }
        // A removal that splits a block changes every block after it.
        result = recomputeToEnd(file, t, progress);
    } else if (shift && frameDelta > 0) {
        if (wholeBlocks) {
            // The blocks from the first one that lies wholly after firstFrame move up by u blocks;
            // the inserted blocks and a block split by firstFrame are computed anew.
            int64 keep = onBoundary ? t : t + 1;
            if (channels * keep > entryCount || !moveEntries(file, channels * keep, channels * (keep + u))) {
                result = recomputeToEnd(file, t, progress);
            } else {
                // Inserting 3 blocks in the middle of block 2 gives `t` 2, `keep` 3 and a count of
                // 4: old block 3 moves to 6, and blocks 2 to 5 are computed. On a boundary it
                // would be 3 blocks.
                int64 count = keep + u - t;
                int64 expected = expectedEntries();
                // Leaves room for the entries that `build` adds again, so that the total is the
                // expected one when it ends.
                entryCount = expected - channels * count;
                result = entryCount >= 0 && build(t, count, file, progress, nullptr);
            }
        } else {
            result = recomputeToEnd(file, t, progress);
        }
    } else {
        // Frames changed in place: the blocks from the one holding firstFrame to the one holding
        // the last changed frame.
        // A region that runs past the end of the audio stops at its last block.
        int64 last = (firstFrame + (frameDelta > 0 ? frameDelta : 1) - 1) / framesPerPeak;
        int64 count = std::min(last + 1, blocksFor(audioFrames(), framesPerPeak)) - t;
        int64 expected = expectedEntries();
        if (entryCount != expected) {
            result = recomputeToEnd(file, t, progress);
        } else if (count <= 0) {
            result = true;
        } else {
            entryCount = expected - channels * count;
            result = entryCount >= 0 && build(t, count, file, progress, nullptr);
        }
    }
    file->release();
    if (!result) {
        entryCount = 0;
        return false;
    }
    setCache(nullptr);
    return true;
}

// Archive form

bool AudioImageFile::store(CmArchive& archive) {
    FStream* out = archive.getStream();
    int64 bytes = entryCount * kImageEntryBytes;
    if (!out || !temporaryPath || bytes <= 0 || bytes >= 0x80000000LL) return archive.checkStream() == 0;
    FStream* file =
        imageFileSystem().openStream(temporaryPath, FFileSystem::kRead | FFileSystem::kShareRead, nullptr);
    if (!file) return false;
    bool written = AudioImageHeader::writeArchivePrefix(*out, framesPerPeak, static_cast<int32>(bytes)) &&
                   file->seek(dataOffset, FStreamer::kSeekSet) == int64(dataOffset) &&
                   file->copyTo(*out, static_cast<uint32>(bytes));
    file->release();
    if (!written) archive.setError(CmArchive::kStreamError, "AudioImageFile");
    return written;
}

// Puts stored entries into a new temporary copy under a fresh header, which is made from the
// current audio.
bool AudioImageFile::restore(CmArchive& archive) {
    FStream* in = archive.getStream();
    if (!in) return false;
    int32 storedFramesPerPeak = 0, byteCount = 0;
    AudioImageError error = AudioImageHeader::readArchivePrefix(*in, storedFramesPerPeak, byteCount);
    // After these errors there is no usable byte count to skip by, so the stream is left where it
    // is.
    if (error == AudioImageError::kBadArchiveVersion || error == AudioImageError::kShortHeader ||
        error == AudioImageError::kBadByteCount)
        return false;
    // From here on the entries are consumed whatever becomes of them, so that the fields stored
    // after them still read.
    auto skipEntries = [&]() {
        int64 target = in->tell() + byteCount;
        in->seek(target, FStreamer::kSeekSet);
    };
    if (error != AudioImageError::kNone) {
        skipEntries();
        return false;
    }
    FStream* file = makeTemporaryPath() ? createTemporaryFile() : nullptr;
    if (!file) {
        skipEntries();
        entryCount = 0;
        flags |= kFailed;
        return false;
    }
    // Has to be set before `writeHeader`, which stores it in the new file.
    framesPerPeak = storedFramesPerPeak;
    setCache(nullptr);
    bool copied = writeHeader(*file);
    dataOffset = static_cast<uint32>(file->tell());
    int64 start = in->tell();
    copied = copied && (byteCount == 0 || in->copyTo(*file, static_cast<uint32>(byteCount)));
    file->release();
    if (!copied) {
        // A copy that broke off may have stopped anywhere, so the position is computed from the
        // start of the entries.
        in->seek(start + byteCount, FStreamer::kSeekSet);
        entryCount = 0;
        flags |= kFailed;
        discardTemporaryCopy();
        return false;
    }
    entryCount = byteCount / kImageEntryBytes;
    flags &= ~uint32(kFailed);
    return archive.checkStream() == 0;
}

// Readers

void AudioImageFile::buildCache(FStream* stream, int32 channelCount) {
    if (!stream || channelCount <= 0 || framesPerPeak <= 0) return;
    const int64 group = AudioImageHeader::kFramesPerCoarseEntry / framesPerPeak;
    if (group == 0) return;
    const int64 perChannel = entryCount / channelCount;
    // Only full groups get an entry: with 16 peaks per group, 1000 peaks per channel give 62
    // groups, and the last 8 peaks are left out.
    const int64 groups = perChannel / group;
    const int64 bytes = groups * channelCount * kImageEntryBytes;
    if (bytes >= 0xFFFFFFF0LL) return;
    auto* coarse = new AudioImageCache(static_cast<uint32>(bytes));
    if (coarse->getSize() < bytes) {
        coarse->release();
        return;
    }
    // No lock is passed: `addFrames` already holds the builder's lock when it calls this, and
    // `createAccessor` brings a stream of its own.
    auto* reader = new AudioImageAccessor(this, stream, nullptr);
    for (int32 channel = 0; channel < channelCount; ++channel) {
        for (int64 g = 0; g < groups; ++g) {
            AudioImagePeak pair;
            for (int64 i = 0; i < group; ++i) {
                AudioImagePeak entry;
                // Channels are interleaved in both levels. For stereo with 16 peaks per group,
                // peak 3 of group 2 on channel 1 is entry 71, and its group is stored as coarse
                // entry 5.
                int64 index = (g * group + i) * channelCount + channel;
                if (reader->getPeak(static_cast<uint32>(index), entry)) pair.include(entry);
            }
            coarse->setPeak(static_cast<uint32>(g * channelCount + channel), pair);
        }
    }
    reader->release();
    setCache(coarse);
}

// Chooses the level by zoom: once a pixel spans at least one coarse entry, the coarse level is
// enough, and it is built on first use. The caller releases the result; null means that there is
// nothing to read now.
IAudioImageAccessor* AudioImageFile::createAccessor(int64, int64, int32 channelCount, double framesPerPixel) {
    // While a whole-file build or a region update runs, its builder replaces and grows the coarse
    // level and rewrites the entries without a lock: there is nothing to read until it ends.
    if (entryCount == 0 || (!liveBuilder && (flags.load() & kBusy))) return nullptr;
    const bool coarseZoom = framesPerPixel >= AudioImageHeader::kFramesPerCoarseEntry;
    if (liveBuilder && liveBuilder->getStream()) {
        // The builder makes the coarse level while it records: look at it under its lock.
        FLockObject* lock = liveBuilder->getLock();
        FLockGuard guard(lock);
        // The builder goes on growing this cache, so it is handed out behind an accessor that
        // carries the lock, not directly as below.
        if (coarseZoom && cache) return new AudioImageCacheAccessor(cache, lock);
        return new AudioImageAccessor(this, liveBuilder->getStream(), lock);
    }
    if (coarseZoom && cache) {
        cache->addRef();
        return cache;
    }
    FStream* stream = openForReading();
    if (!stream) {
        // A file that cannot be opened counts as lost: with the entries cleared, later calls
        // return null at once until a rebuild.
        clearCache();
        return nullptr;
    }
    IAudioImageAccessor* result = nullptr;
    if (!coarseZoom) {
        result = new AudioImageAccessor(this, stream, nullptr);
    } else {
        if (!cache) buildCache(stream, channelCount > 0 ? channelCount : audioChannels());
        if (cache) {
            cache->addRef();
            result = cache;
        }
    }
    stream->release();
    return result;
}

// Reads the fine entries whatever the zoom, and so never builds or returns the coarse level.
// During a live build the accessor shares the builder's stream and lock.
IAudioImageAccessor* AudioImageFile::createFullAccessor() {
    if (entryCount == 0 || (!liveBuilder && (flags.load() & kBusy))) return nullptr;
    if (liveBuilder && liveBuilder->getStream())
        return new AudioImageAccessor(this, liveBuilder->getStream(), liveBuilder->getLock());
    FStream* stream = openForReading();
    if (!stream) {
        entryCount = 0;
        return nullptr;
    }
    auto* result = new AudioImageAccessor(this, stream, nullptr);
    stream->release();
    return result;
}

// Like `createFullAccessor`, but hands the bounds `first` and `last` on to the accessor.
IAudioImageAccessor* AudioImageFile::createRangeAccessor(uint32 first, uint32 last) {
    if (entryCount == 0 || (!liveBuilder && (flags.load() & kBusy))) return nullptr;
    if (liveBuilder && liveBuilder->getStream())
        return new AudioImageAccessor(this, liveBuilder->getStream(), liveBuilder->getLock(), first, last);
    FStream* stream = openForReading();
    if (!stream) {
        clearCache();
        return nullptr;
    }
    auto* result = new AudioImageAccessor(this, stream, nullptr, first, last);
    stream->release();
    return result;
}
