/*
 * Supplies the default behaviour that concrete streams override piece by piece. An unchanged
 * stream has no file, stores nothing and describes itself as 16-bit signed mono at 44100 Hz
 * without frames. Several defaults are derived from other virtual calls: identity and relocation
 * from getFile, the speaker arrangement from getChannelCount, sample size and bit rate from
 * getFrameSize. Overriding one of those therefore changes the results built on it.
 */
#include "sequencer/audio/streams/audiostream.h"

#include "sequencer/audio/streams/aspeakerarrangement.h"
#include "sequencer/audio/streams/audioaccessor.h"
#include "sequencer/base/objects/metaclass.h"
#include "sequencer/foundation/archives/cmarchive.h"
#include "sequencer/foundation/files/fnpath.h"
#include "sequencer/foundation/files/fnpathmapper.h"
#include "sequencer/foundation/files/ipath.h"

#include <algorithm>
#include <cstdint>

int32 AudioStreamHandle::read(int32, void*) {
    return kAudioResultFailed;
}

int32 AudioStreamHandle::write(int32, const void*) {
    return kAudioResultFailed;
}

int64 AudioStreamHandle::seek(int64) {
    return widenAudioResult(kAudioResultFailed);
}

int64 AudioStreamHandle::tell() {
    return widenAudioResult(kAudioResultFailed);
}

bool AudioStreamHandle::close() {
    return true;
}

// Fits only handles made with new. A stream that embeds its handle as a member must override this
// to do nothing.
void AudioStreamHandle::release() {
    delete this;
}

CMOBJECT_REGISTER_ABSTRACT(AudioStream, CmObject, 0)

AudioStream::AudioStream(const AudioStream& other) : CmObject(other), streamFlags(other.getStreamFlags()) {}

// The reference added here belongs to the caller. The cast comes before the store because the
// interface part of the object may lie at another address than the object itself, and a void
// pointer cannot correct that later.
tresult AudioStream::queryInterface(const TUID& iid, void** obj) {
    if (iid == IAudioStreamFormat::iid) {
        addRef();
        *obj = static_cast<IAudioStreamFormat*>(this);
        return kResultOk;
    }
    return CmObject::queryInterface(iid, obj);
}

namespace {

// The files of two streams when other is a stream and both have one.
bool filesOf(const AudioStream& self, const CmObject* other, FPath*& mine, FPath*& theirs) {
    // Either file may be null on return, so callers use the two pointers only after true.
    if (!other || !other->isTypeOf("AudioStream")) return false;
    mine = self.getFile();
    theirs = static_cast<const AudioStream*>(other)->getFile();
    return mine && theirs;
}

} // namespace

// Streams are equal when their files are. Without a file the answer is false, even when a stream
// is compared with itself.
bool AudioStream::isEqual(const CmObject* other) const {
    FPath* mine = nullptr;
    FPath* theirs = nullptr;
    return filesOf(*this, other, mine, theirs) && mine->isEqual(theirs);
}

// 0 also stands for streams that cannot be compared, so it does not imply that isEqual holds.
int32 AudioStream::compare(const CmObject* other) const {
    FPath* mine = nullptr;
    FPath* theirs = nullptr;
    return filesOf(*this, other, mine, theirs) ? mine->compare(theirs) : 0;
}

// Reads nothing and only reports whether the archive's stream is still without error.
bool AudioStream::load(CmArchive& archive) {
    return archive.checkStream() == 0;
}

bool AudioStream::save(CmArchive&) {
    return true;
}

bool AudioStream::storeAttributes(FAttributes&) {
    return true;
}

bool AudioStream::restoreAttributes(FAttributes&) {
    return true;
}

bool AudioStream::isValid() {
    return true;
}

FPath* AudioStream::getFile() const {
    return nullptr;
}

bool AudioStream::setFile(FPath*) {
    return false;
}

// True only when a new file was installed. A valid stream is left alone unless force is set, and
// that too answers false.
bool AudioStream::relocate(FNPathMapper* mapper, bool force) {
    if (!mapper) return false;
    bool valid = isValid();
    if (valid && !force) return false;
    FPath* path = getFile();
    if (!path || !path->isTypeOf("FNPath")) return false;
    FNPath* found = mapper->find(path, !valid);
    if (!found) return false;
    // A stream that cannot take the file keeps its old one and says so.
    bool installed = setFile(found);
    // Released whether or not setFile accepted it, so a setFile that keeps the path must hold a
    // reference of its own.
    found->release();
    return installed;
}

void AudioStream::setWriting(bool writing) {
    setStreamFlag(kStreamFlagWriting, writing);
}

bool AudioStream::isWriting() const {
    return (getStreamFlags() & kStreamFlagWriting) != 0;
}

bool AudioStream::removeFile(bool) {
    return false;
}

bool AudioStream::isReadOnly() const {
    return (getStreamFlags() & kStreamFlagReadOnly) != 0;
}

bool AudioStream::getSpeakerArrangement(ASpeakerArrangement& out) {
    getDefaultArrangement(getChannelCount(), out);
    return true;
}

// Counts with a usual layout get a named type, such as 6 for k51. Others, such as 3 or 7, pass
// only their number of channels.
void AudioStream::getDefaultArrangement(int32 channels, ASpeakerArrangement& out) {
    switch (channels) {
    case 1:
        out.setType(ASpeakerArrangement::kMono);
        break;
    case 2:
        out.setType(ASpeakerArrangement::kStereo);
        break;
    case 4:
        out.setType(ASpeakerArrangement::kQuadro);
        break;
    case 5:
        out.setType(ASpeakerArrangement::k50);
        break;
    case 6:
        out.setType(ASpeakerArrangement::k51);
        break;
    case 8:
        out.setType(ASpeakerArrangement::k71Cine);
        break;
    default:
        out.setChannelCount(channels);
        break;
    }
}

AudioFile* AudioStream::getAudioFile() {
    return nullptr;
}

AudioStream* AudioStream::getSourceStream() {
    return nullptr;
}

const FFileType* AudioStream::getFileType() const {
    FPath* path = getFile();
    return path ? &path->getFileType() : nullptr;
}

IPath* AudioStream::getPathInterface() {
    FPath* path = getFile();
    if (!path) return nullptr;
    void* answer = nullptr;
    if (path->queryInterface(IPath::iid, &answer) != kResultOk) return nullptr;
    return static_cast<IPath*>(answer);
}

int32 AudioStream::getFrameFormat() {
    return kFrameFormatInterleaved;
}

int32 AudioStream::getFrameSize() {
    return 2;
}

int32 AudioStream::getByteOrder() {
    return kByteOrderLittleEndian;
}

int32 AudioStream::getChannelCount() {
    return 1;
}

float AudioStream::getSampleRate() {
    return 44100.0f;
}

int64 AudioStream::getFrameCount() {
    return 0;
}

int32 AudioStream::getSampleFormat() {
    return kSampleFormatSigned;
}

int32 AudioStream::getSampleSize() {
    int32 channels = getChannelCount();
    // Guards the division below against a channel count of zero.
    if (channels <= 0) return 0;
    // In 64 bits: a frame size read from a file may be anything.
    int64 bits = static_cast<int64>(getFrameSize()) / channels * 8;
    return static_cast<int32>(std::clamp<int64>(bits, INT32_MIN, INT32_MAX));
}

// Bits per second: the default format gives 2 * 44100 * 8 = 705600. Working in float keeps large
// frame sizes from overflowing an integer.
float AudioStream::getBitRate() {
    return static_cast<float>(getFrameSize()) * getSampleRate() * 8.0f;
}

IAudioAccessor* AudioStream::createAccessor() {
    return new AudioAccessor(this, kAccessorOpenMode, true);
}

// Each change is a single atomic step on the given bits, so flags set or cleared at the same
// moment by another thread are not lost, as they could be with a separate load and store.
void AudioStream::setStreamFlag(int32 flag, bool on) {
    if (on)
        streamFlags.fetch_or(flag, std::memory_order_acq_rel);
    else
        streamFlags.fetch_and(~flag, std::memory_order_acq_rel);
}
