/*
 * Answers the model's questions about a clip's audio by forwarding them to one reference-counted
 * cluster. Format, length and range edits go to the cluster as a whole, while attributes, origin
 * time, loops, slices and the live overview go through firstFile, so they concern the file at
 * index 0. Without a cluster or a file the queries fall back to zero, null or false. New wrappers
 * come from make, which install registers with the model. Objects created along the way are
 * released as soon as their new holder has them, so references must stay balanced on every path.
 */
#include "sequencer/audio/streams/audioclusterclipaudio.h"

#include "sequencer/audio/files/audiofile.h"
#include "sequencer/audio/files/audiofileattributes.h"
#include "sequencer/audio/files/audiofileslices.h"
#include "sequencer/audio/files/metadata/abroadcastchunk.h"
#include "sequencer/audio/files/overview/audioimagebuilder.h"
#include "sequencer/audio/files/overview/audioimagefile.h"
#include "sequencer/audio/streams/afadestreammaker.h"
#include "sequencer/audio/streams/audiocluster.h"
#include "sequencer/base/objects/onetimeprocedure.h"
#include "sequencer/base/values/ftaggedvalue.h"
#include "sequencer/foundation/files/fnfilesystem.h"
#include "sequencer/foundation/files/fnpath.h"
#include "sequencer/model/media/imediaattributes.h"

#include <cmath>

namespace {

const OneTimeProcedure installStart(true, &AudioClusterClipAudio::install, "AudioClusterClipAudio", 50);

// A checked downcast: null input and a path of another type both give null, so callers handle the
// two alike as having no usable path.
FNPath* asNativePath(FPath* path) {
    return path && path->isTypeOf("FNPath") ? static_cast<FNPath*>(path) : nullptr;
}

// The live overview of a recorded file: the overview object and the builder that writes it.
class ClusterLiveOverview : public PClipLiveOverview {
public:
    // Takes over the caller's references to both objects without adding its own; the destructor
    // gives them back. The builder may become null later, the image is released unconditionally
    // and so must not be null.
    ClusterLiveOverview(AudioImageFile* image, AudioImageBuilder* builder) : image(image), builder(builder) {}
    ~ClusterLiveOverview() override {
        // The builder goes before the image, since it writes into that image.
        if (builder) builder->release();
        image->release();
    }
    bool addFrames(const float* samples, int32 frameCount) override {
        return builder && builder->addFrames(samples, frameCount);
    }
    bool getNewRange(int64& firstFrame, int64& endFrame) override {
        return builder && builder->getNewRange(firstFrame, endFrame);
    }
    bool finish() override { return builder && builder->finish(); }
    // Gives up the overview and removes its files. The builder is dropped first and nulled, so
    // that addFrames, getNewRange and finish return false from then on and the destructor does not
    // release it twice. The image object itself stays until destruction, so getPath still has an
    // object to ask.
    void discard() override {
        if (builder) builder->release();
        builder = nullptr;
        image->deleteFiles();
    }
    FNPath* getPath() const override { return image->getPrimaryPath(); }

private:
    AudioImageFile* image;
    AudioImageBuilder* builder;
};

} // namespace

AudioClusterClipAudio::AudioClusterClipAudio(AudioCluster* cluster) : cluster(cluster) {
    if (cluster) cluster->addRef();
}

// The clone arrives with a reference of its own, so there is no addRef here. Copy and original
// then hold separate clusters, and a range edit on one leaves the other's segment list alone.
AudioClusterClipAudio::AudioClusterClipAudio(const AudioClusterClipAudio& other)
    : PClipAudio(other),
      cluster(other.cluster ? static_cast<AudioCluster*>(other.cluster->clone()) : nullptr) {}

AudioClusterClipAudio::~AudioClusterClipAudio() {
    if (cluster) cluster->release();
}

PClipAudio* AudioClusterClipAudio::make(FObject* source) {
    if (!source) return nullptr;
    // Tested before AudioStream, so that a cluster is shared as it is and not nested inside
    // another one.
    if (source->isTypeOf("AudioCluster"))
        return new AudioClusterClipAudio(static_cast<AudioCluster*>(source));
    AudioCluster* made = nullptr;
    if (source->isTypeOf("AudioStream"))
        made = new AudioCluster(static_cast<AudioStream*>(source));
    else if (source->isTypeOf("FPath"))
        made = new AudioCluster(*static_cast<FPath*>(source), 0);
    if (!made) return nullptr;
    auto* audio = new AudioClusterClipAudio(made);
    // The new cluster starts with the reference held here and the wrapper adds a second. Releasing
    // this one leaves the wrapper as the sole holder, and its destructor frees the cluster.
    made->release();
    return audio;
}

bool AudioClusterClipAudio::install() {
    PClipAudio::setMaker(&AudioClusterClipAudio::make, "AudioCluster");
    // The collector wraps the clips' audio in this layer's fade streams.
    AFadeStreamMaker::install();
    return true;
}

bool AudioClusterClipAudio::isEqual(const CmObject* other) const {
    if (!other || !other->isTypeOf("AudioClusterClipAudio")) return false;
    const AudioCluster* theirs = static_cast<const AudioClusterClipAudio*>(other)->cluster;
    // With at least one side null, the pointer comparison is true only when both are null; isEqual
    // is then never called on or with a null cluster.
    if (!cluster || !theirs) return cluster == theirs;
    return cluster->isEqual(theirs);
}

int64 AudioClusterClipAudio::getFrameCount() const {
    return cluster ? cluster->getFrameCount() : 0;
}

float AudioClusterClipAudio::getSampleRate() const {
    return cluster ? cluster->getSampleRate() : 0.0f;
}

int32 AudioClusterClipAudio::getChannelCount() const {
    return cluster ? cluster->getChannelCount() : 0;
}

int32 AudioClusterClipAudio::getSampleSize() const {
    return cluster ? cluster->getSampleSize() : 0;
}

int32 AudioClusterClipAudio::countFiles() const {
    return cluster ? cluster->countAudioFiles() : 0;
}

FNPath* AudioClusterClipAudio::getFilePath(int32 index) const {
    if (!cluster || index < 0 || index >= cluster->countAudioFiles()) return nullptr;
    AudioFile* file = cluster->getAudioFileAt(index);
    return file ? asNativePath(file->getFile()) : nullptr;
}

bool AudioClusterClipAudio::setFilePath(int32 index, const FNPath& path) {
    if (!cluster || index < 0 || index >= cluster->countAudioFiles()) return false;
    AudioFile* file = cluster->getAudioFileAt(index);
    if (!file) return false;
    // The file gets a path object of its own, so the caller's path may change or go away
    // afterwards. The local reference is dropped whether or not setFile succeeds.
    auto* copy = new FNPath(path);
    const bool set = file->setFile(copy);
    copy->release();
    return set;
}

bool AudioClusterClipAudio::fileExists(int32 index) const {
    FNFileSystem* system = FNFileSystem::instance();
    if (!cluster || !system) return false;
    const int32 count = cluster->countAudioFiles();
    // An index of 0 or more asks about that one file, and one past the end gives false through the
    // null from getFilePath. A negative index asks about the whole clip: with three files, -1
    // gives true only if all three exist.
    if (index >= 0) {
        FNPath* path = getFilePath(index);
        return path && system->fileExists(path);
    }
    // A cluster without files has nothing that could exist, so the answer is false, unlike
    // sourceFilesPresent, which answers true for an empty set.
    if (count == 0) return false;
    for (int32 i = 0; i < count; ++i) {
        FNPath* path = getFilePath(i);
        if (!path || !system->fileExists(path)) return false;
    }
    return true;
}

bool AudioClusterClipAudio::isBeingWritten() const {
    return cluster && cluster->isWriting();
}

// Gives the same answer as isBeingWritten; at this layer the two states are one.
bool AudioClusterClipAudio::isRecording() const {
    return cluster && cluster->isWriting();
}

bool AudioClusterClipAudio::deleteFiles(bool toTrash) {
    return cluster && cluster->removeFile(toTrash);
}

// The result points into the first file's own attributes. It is borrowed and lasts no longer than
// that file.
IMediaAttributes* AudioClusterClipAudio::getFileAttributes() const {
    AudioFile* file = firstFile();
    return file ? &file->getMediaAttributes() : nullptr;
}

const char16* AudioClusterClipAudio::getFileUID(int32) const {
    return u"";
}

void AudioClusterClipAudio::setFileUID(int32, const char16*) {}

// Borrowed: no reference is added, so a caller that keeps the cluster must take one.
FObject* AudioClusterClipAudio::getSource() const {
    return cluster;
}

PClipAudio* AudioClusterClipAudio::copyRange(int64 start, int64 length) const {
    AudioCluster* range = cluster ? cluster->copyRange(start, length) : nullptr;
    if (!range) return nullptr;
    auto* audio = new AudioClusterClipAudio(range);
    // The wrapper has added its own reference, so the one that came with the copied range ends
    // here.
    range->release();
    return audio;
}

CmObject* AudioClusterClipAudio::copyRangeSource(int64 start, int64 length) const {
    // The range must lie wholly inside the cluster. With 1000 frames, start 900 and length 100
    // pass, while length 101 gives null.
    if (!cluster || start < 0 || length <= 0 || start + length > cluster->getFrameCount()) return nullptr;
    // The reference that comes with the new cluster passes on to the caller.
    return cluster->copyRange(start, length);
}

bool AudioClusterClipAudio::removeRange(int64 start, int64 length) {
    if (!cluster || start < 0 || length <= 0 || start + length > cluster->getFrameCount()) return false;
    return cluster->remove(start, length);
}

bool AudioClusterClipAudio::insertRange(int64 start, int64 length, FObject* source, int64 sourceOffset) {
    // A start equal to the frame count is allowed and appends; only a start beyond it is refused,
    // as it would leave a hole.
    if (!cluster || !source || !source->isTypeOf("AudioStream") || start < 0 || length <= 0 ||
        sourceOffset < 0 || start > cluster->getFrameCount())
        return false;
    auto* stream = static_cast<AudioStream*>(source);
    // The source must supply the full length: from 500 frames, offset 400 allows at most 100.
    if (sourceOffset + length > stream->getFrameCount()) return false;
    return cluster->insert(start, length, stream, sourceOffset);
}

bool AudioClusterClipAudio::sourceFilesPresent(FObject* source) const {
    AudioCluster* kept = castToAudioCluster(source);
    if (!kept) return false;
    FNFileSystem* system = FNFileSystem::instance();
    const int32 count = kept->countAudioFiles();
    for (int32 i = 0; i < count; ++i) {
        AudioFile* file = kept->getAudioFileAt(i);
        FNPath* path = file ? asNativePath(file->getFile()) : nullptr;
        if (!path || !system || !system->fileExists(path)) return false;
    }
    // A range of streams that are no files (memory) has nothing to miss.
    return true;
}

CmObject* AudioClusterClipAudio::firstFileSource() const {
    AudioFile* file = firstFile();
    if (!file) return nullptr;
    // A fresh cluster over the file, not a view of this one, so edits made to the segments here do
    // not show in it. The caller receives its reference.
    return new AudioCluster(file);
}

void AudioClusterClipAudio::removeUnusedFiles() {
    if (!cluster) return;
    // Neighbours that continue one another again become one segment, so that an undone edit
    // leaves the segment list it found.
    cluster->normalize();
    cluster->removeUnusedStreams();
}

bool AudioClusterClipAudio::isFirstFileWhole() const {
    return cluster && cluster->isWholeFile();
}

bool AudioClusterClipAudio::relocateSource(FObject* source, FNPathMapper* mapper, bool force) const {
    if (!source || !mapper || !source->isTypeOf("AudioStream")) return false;
    return static_cast<AudioStream*>(source)->relocate(mapper, force);
}

bool AudioClusterClipAudio::updateFrameCount() {
    return cluster && cluster->syncLength();
}

int64 AudioClusterClipAudio::findZeroCrossing(int64 position) {
    return cluster ? cluster->findZeroCrossing(position) : position;
}

bool AudioClusterClipAudio::getOriginTime(double& seconds) const {
    // Cleared first, so that each failing return leaves 0 and not an old value.
    seconds = 0.0;
    IMediaAttributes* attributes = getFileAttributes();
    if (!attributes || !attributes->hasAttribute(AudioFileAttributes::kAudioOriginTime)) return false;
    FTaggedValue value;
    if (attributes->getAttribute(AudioFileAttributes::kAudioOriginTime, value) != 0) return false;
    double origin = 0.0;
    // The time may be stored as a float or as an integer; any other kind counts as having no
    // origin time.
    if (value.getKind() == FTaggedValue::kFloat)
        origin = value.value.floatValue;
    else if (value.getKind() == FTaggedValue::kInteger)
        origin = double(value.value.intValue);
    else
        return false;
    const double converted = ABroadcastChunk::toProjectRateTime(double(getSampleRate()), origin);
    // A conversion that ends in infinity or NaN is reported as no time, which keeps such values
    // out of the model's positions.
    if (!std::isfinite(converted)) return false;
    seconds = converted;
    return true;
}

bool AudioClusterClipAudio::setOriginTime(double seconds) {
    AudioFile* file = firstFile();
    // A file still being written is refused, as are an invalid file and a time that is not finite,
    // before anything is changed.
    if (!file || file->isWriting() || !file->isValid() || !std::isfinite(seconds)) return false;
    const double rate = double(getSampleRate());
    const double origin = ABroadcastChunk::fromProjectRateTime(rate, seconds);
    if (!std::isfinite(origin)) return false;
    double current = 0.0;
    const bool present = file->getFloatAttribute(AudioFileAttributes::kAudioOriginTime, current);
    // Compared in samples of the file: a time that converts back to the same sample is no change,
    // and the header is not written again for it.
    if (present &&
        (rate > 0.0 ? std::llround(current * rate) == std::llround(origin * rate) : current == origin))
        return true;
    file->setOriginTime(origin);
    return file->saveChanges(false);
}

PClipLiveOverview* AudioClusterClipAudio::startLiveOverview(const FNPath& folder) {
    AudioFile* file = firstFile();
    if (!file) return nullptr;
    FNPath* path = AudioImageFile::makeImagePath(*file, folder);
    if (!path) return nullptr;
    // The path's local reference ends right after the image is built over it. The image's
    // reference is released here if no live build starts, and otherwise passes with the builder to
    // the returned overview.
    auto* image = new AudioImageFile(file, path, false);
    path->release();
    AudioImageBuilder* builder = image->startLiveBuild();
    if (!builder) {
        image->release();
        return nullptr;
    }
    return new ClusterLiveOverview(image, builder);
}

// The one place that picks the file for the per-file calls. The pointer is borrowed from the
// cluster, and null covers both a missing cluster and one without files.
AudioFile* AudioClusterClipAudio::firstFile() const {
    return cluster && cluster->countAudioFiles() > 0 ? cluster->getAudioFileAt(0) : nullptr;
}

PAudioSlices* AudioClusterClipAudio::readFileSlices() const {
    AudioFile* file = firstFile();
    return file ? readSlicesFromFile(*file) : nullptr;
}

bool AudioClusterClipAudio::writeFileSlices(const PAudioSlices& slices) {
    AudioFile* file = firstFile();
    return file && writeSlicesToFile(*file, slices);
}

bool AudioClusterClipAudio::getFileLoop(int64& start, int64& end) const {
    start = 0;
    end = 0;
    AudioFile* file = firstFile();
    // A file that keeps no loops leaves the loop to the clip.
    if (!file || !file->isValid() || !file->supportsLoops()) return false;
    // True with 0 and 0 means that the file can keep loops but has none to give, which differs
    // from false, where the file has no say. A failed getLoop is reset to the same pair, so no
    // half-filled range gets out.
    if (file->getLoopCount() > 0 && !file->getLoop(0, start, end)) start = end = 0;
    return true;
}

bool AudioClusterClipAudio::setFileLoop(int64 start, int64 end) {
    AudioFile* file = firstFile();
    // A file being recorded gets its header from the recording; the clip keeps the loop then.
    if (!file || file->isWriting() || !file->isValid() || !file->supportsLoops()) return false;
    // Only the loop at index 0 is replaced; further loops in the file stay as they are. A file
    // without loops gets its first one.
    const bool set = file->getLoopCount() > 0 ? file->setLoop(0, start, end) : file->addLoop(start, end);
    if (!set) return false;
    file->saveChanges(false);
    return true;
}
