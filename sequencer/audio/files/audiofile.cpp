#include "sequencer/audio/files/audiofile.h"

#include "sequencer/audio/files/audiofileattributes.h"
#include "sequencer/audio/files/audiofilefinishpass.h"
#include "sequencer/audio/files/audiofilehandler.h"
#include "sequencer/audio/files/borrowedinterface.h"
#include "sequencer/audio/files/irestoremonitor.h"
#include "sequencer/audio/files/overview/audiofileframereader.h"
#include "sequencer/audio/files/overview/audioimagefile.h"
#include "sequencer/audio/streams/aspeakerarrangement.h"
#include "sequencer/audio/streams/audioaccessor.h"
#include "sequencer/audio/streams/audioformat.h"
#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/strings/fstring.h"
#include "sequencer/base/threads/flock.h"
#include "sequencer/base/values/ftaggedvalue.h"
#include "sequencer/foundation/archives/cmarchive.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/containers/cmlinkedlist.h"
#include "sequencer/foundation/files/ffiletype.h"
#include "sequencer/foundation/files/fnfilesystem.h"
#include "sequencer/foundation/files/fnpath.h"
#include "sequencer/foundation/streams/fbufferedstream.h"
#include "sequencer/foundation/streams/ffilestream.h"
#include "sequencer/foundation/streams/fstream.h"
#include "sequencer/model/media/pattributes.h"
#include "sequencer/ui/window/core/uhostlist.h"

#include <cstring>
#include <new>
#include <string>

using namespace AudioFileAttributes;

CMOBJECT_REGISTER(AudioFile, AudioStream, 0)

namespace {

// Other modules make files to write and files to check by these class ids.
FUnknown* newFileSetup() {
    auto* made = new AudioFile(nullptr, true);
    return static_cast<IAudioFileSetup*>(made);
}

FUnknown* newFileStatus() {
    auto* made = new AudioFile(nullptr, false);
    return static_cast<IAudioFileStatus*>(made);
}

MetaClass setupRecord("", &newFileSetup, &IAudioFileSetup::iid, &AudioFile::metaClass);
MetaClass statusRecord("", &newFileStatus, &IAudioFileStatus::iid, &AudioFile::metaClass);

// The lock that serialises the reading of every audio file's header. Re-entrant: a parser's own
// format queries come back through ensureHeaderRead on the same thread. Made on first use and
// never destroyed, so that disk threads still running at exit find it.
FLock& headerLock() {
    static FLock* lock = new FLock("AudioFile header");
    return *lock;
}

FNFileSystem& audioFileSystem() {
    return *FNFileSystem::instance();
}

// Stores a value that is no object.
void put(IMediaAttributes& set, const char8* name, const FTaggedValue& value, int32 flags) {
    set.setAttribute(name, value, flags);
}

// Stores an object; the set takes over the reference given.
void putObject(IMediaAttributes& set, const char8* name, CmObject* object, int32 flags) {
    if (!object) return;
    set.setAttribute(name, FTaggedValue(static_cast<FUnknown*>(static_cast<FObject*>(object))), flags);
}

// An interface of an object value of the set, without a reference; null when there is none.
template <class Interface> Interface* interfaceOfAttribute(IMediaAttributes& set, const char8* name) {
    FTaggedValue value;
    if (set.getAttribute(name, value) != kResultOk) return nullptr;
    // The set keeps the object alive.
    return interfaceOf<Interface>(value);
}

// A new empty list made through the class factory by the interface id, or null.
IHostList* newHostList() {
    ClassFactory* factory = ClassFactory::instance();
    FUnknown* made = factory ? factory->createInstance(IHostList::iid) : nullptr;
    if (!made) return nullptr;
    void* face = nullptr;
    const bool ok = made->queryInterface(IHostList::iid, &face) == kResultOk && face;
    made->release();
    return ok ? static_cast<IHostList*>(face) : nullptr;
}

// A copy of a path with one reference, or null.
FPath* copyOf(FPath* path) {
    if (!path) return nullptr;
    CmObject* copy = path->clone();
    return copy && copy->isTypeOf("FPath") ? static_cast<FPath*>(copy) : nullptr;
}

// The format of a file as a project or binary archive stores it.
struct StoredFormat {
    int64 frames = 0;
    int64 sampleSize = 16;
    int64 frameSize = 2;
    double rate = kDefaultSampleRate;
    int64 byteOrder = 0;
    int64 frameFormat = 0;
    int64 sampleFormat = 0;
    int64 channels = 1;
    bool hasArrangement = false;
    ASpeakerArrangement arrangement;
};

// Stored values are outside data: only a format the stream code can use is taken. Both stored
// forms keep the sizes in 16 bits.
bool isUsable(const StoredFormat& format) {
    return format.frames >= 0 && AudioFormat::isStoredRate(format.rate) &&
           AudioFormat::isStoredFrameSize(format.frameSize, format.channels, format.sampleSize) &&
           format.frameSize <= INT16_MAX;
}

// The file's set, read by disk threads (the preloader asks a playing file's format) while the
// main thread or the recording thread changes it (a take's stop stamps its origin).
TolMedia::PAttributes* makeFileAttributes() {
    auto* set = new TolMedia::PAttributes;
    set->makeShared();
    return set;
}

} // namespace

AudioFile::AudioFile() : attributes(makeFileAttributes()) {
    resetAttributes(false);
}

AudioFile::AudioFile(FPath* path, bool newFile) : attributes(makeFileAttributes()), file(path) {
    if (file) file->addRef();
    resetAttributes(false);
    // Before the handler is made, so that it can prepare a file about to be written.
    if (newFile) setStateFlag(kHeaderRead, true);
    if (file) selectHandler();
}

AudioFile::AudioFile(const AudioFile& other)
    : AudioStream(other), IAudioFileAttributes(), IAudioFileSetup(), IAudioFileStatus(),
      attributes(makeFileAttributes()) {
    copyFrom(other);
}

AudioFile& AudioFile::operator=(const AudioFile& other) {
    if (this == &other) return *this;
    dropHandler();
    if (file) file->release();
    file = nullptr;
    attributes->removeAll();
    copyFrom(other);
    return *this;
}

void AudioFile::copyFrom(const AudioFile& other) {
    // A scratch file stays the original's to delete: a copy that went first would take the file
    // from under it.
    stateFlags.store(other.getStateFlags() & ~kTemporary, std::memory_order_release);
    loops = other.loops;
    file = copyOf(other.file);
    TolMedia::PAttributes::copyAttributes(*attributes, *other.attributes, false);
    takeFrameCount();
    storeFilePath();
    selectHandler();
    // The original's room for loops, whatever the new handler gives a file.
    maxLoops = other.maxLoops;
}

AudioFile::~AudioFile() {
    dropHandler();
    const uint16 flags = getStateFlags();
    if (file && (flags & kTemporary) && !(flags & (kUnreadable | kPersisted)))
        audioFileSystem().deleteFile(file);
    if (file) file->release();
    attributes->release();
}

tresult AudioFile::queryInterface(const TUID& iid, void** obj) {
    if (!obj) return kInvalidArgument;
    if (iid == IAudioFileAttributes::iid) {
        addRef();
        *obj = static_cast<IAudioFileAttributes*>(this);
        return kResultOk;
    }
    if (iid == IAudioFileSetup::iid) {
        addRef();
        *obj = static_cast<IAudioFileSetup*>(this);
        return kResultOk;
    }
    if (iid == IAudioFileStatus::iid) {
        addRef();
        *obj = static_cast<IAudioFileStatus*>(this);
        return kResultOk;
    }
    if (iid == IAudioImageAudio::iid) {
        addRef();
        *obj = static_cast<IAudioImageAudio*>(this);
        return kResultOk;
    }
    return AudioStream::queryInterface(iid, obj);
}

void AudioFile::dropHandler() {
    if (handler) handler->release();
    handler = nullptr;
}

void AudioFile::storeFilePath() {
    if (!file) return;
    putObject(*attributes, kFilePath, copyOf(file), kFlagsPath);
    // The name goes with the path: a file given another path, or a copy (which leaves out what
    // belongs to one file), would otherwise show the name of another file or none.
    String name(file->getName());
    put(*attributes, kFileName, FTaggedValue(name.text16()), kFlagsThisFileOnly);
}

void AudioFile::setStateFlag(uint16 flag, bool on) {
    if (on)
        stateFlags.fetch_or(flag, std::memory_order_acq_rel);
    else
        stateFlags.fetch_and(static_cast<uint16>(~flag), std::memory_order_acq_rel);
}

void AudioFile::markModified() {
    if (!hasStateFlag(kApplyingHeader)) setStateFlag(kModified, true);
}

IMediaAttributes& AudioFile::getMediaAttributes() {
    return *attributes;
}

// Handler and header.

bool AudioFile::selectHandler() {
    dropHandler();
    if (!file) return false;
    const FFileType& type = file->getFileType();
    AMetaHandler* winner = nullptr;
    for (int32 i = 0; !handler; i++) {
        AMetaHandler* entry = AMetaHandler::at(i);
        if (!entry) break;
        const bool typeMatches = entry->fileType && entry->fileType->matches(type);
        if (!typeMatches && !(entry->detectFile && entry->detectFile(*file))) continue;
        if (entry->createHandler) handler = entry->createHandler(*this);
        if (handler) winner = entry;
    }
    if (!handler) {
        // The file-type service may know the content when the name does not tell.
        if (FStream* stream = audioFileSystem().openStream(file, AudioFileHandler::kReadMode, nullptr)) {
            const FFileType* detected = detectFileType(stream);
            audioFileSystem().closeStream(stream);
            for (int32 i = 0; detected; i++) {
                AMetaHandler* entry = AMetaHandler::at(i);
                if (!entry) break;
                if (!entry->fileType || !entry->fileType->matches(*detected)) continue;
                if (entry->createHandler) handler = entry->createHandler(*this);
                if (handler) winner = entry;
                break;
            }
        }
    }
    if (!handler) return false;
    String extension;
    if (!file->getExtension(extension) && winner->fileType) file->setFileType(*winner->fileType);
    setStreamFlag(kStreamFlagReadOnly, (winner->flags & AMetaHandler::kCanWrite) == 0);
    return true;
}

bool AudioFile::ensureHeaderRead() {
    uint16 flags = getStateFlags();
    if (flags & kUnreadable) return false;
    if (flags & kHeaderRead) return true;
    FLockGuard guard(headerLock());
    if (!handler) return false;
    flags = getStateFlags();
    // Another thread failed meanwhile: the file still does not read.
    if (flags & kUnreadable) return false;
    if (flags & (kHeaderRead | kModified | kApplyingHeader)) return true;
    const bool read = handler->readHeader();
    // The parser put the count into the set.
    takeFrameCount();
    if (read) {
        setStateFlag(kHeaderRead, true);
        updateFrameSize();
        return true;
    }
    setStateFlag(kUnreadable, true);
    return false;
}

int64 AudioFile::getMaxFrameCount() {
    return handler ? handler->getMaxFrameCount() : 0;
}

bool AudioFile::checkFileExists() {
    if (!file) return false;
    const bool exists = audioFileSystem().fileExists(file);
    setStateFlag(kUnreadable, !exists);
    return exists;
}

void AudioFile::resetAttributes(bool keepFormat) {
    CmObject* archivePath = getObjectAttribute(kArchivePath);
    if (archivePath) archivePath->addRef();
    attributes->removeAll();
    putObject(*attributes, kArchivePath, archivePath, kFlagsInternal);
    put(*attributes, kMediaType, FTaggedValue("Audio"), kFlagsFormat);
    storeFilePath();
    takeFrameCount();
    if (keepFormat) return;
    put(*attributes, kAudioByteOrder, FTaggedValue(int64(0)), kFlagsInternal);
    putFrameCount(0);
    put(*attributes, kAudioSampleRate, FTaggedValue(kDefaultSampleRate), kFlagsFormat);
    put(*attributes, kAudioFrameFormat, FTaggedValue(int64(0)), kFlagsInternal);
    put(*attributes, kAudioFrameSize, FTaggedValue(int64(2)), kFlagsInternal);
    put(*attributes, kAudioSampleFormat, FTaggedValue(int64(1)), kFlagsInternal);
    put(*attributes, kAudioSampleSize, FTaggedValue(int64(16)), kFlagsFormat);
    put(*attributes, kAudioChannels, FTaggedValue(int64(1)), kFlagsFormat);
    maxLoops = 0;
    loops.clear();
    setStateFlag(kEncoded, false);
}

// Stream operations.

bool AudioFile::isValid() {
    if (hasStateFlag(kParseFailed)) return false;
    if (file && file->isTypeOf("FNPath")) {
        std::string native;
        if (!FNFileSystem::toNativePath(file, native)) return false;
        if (hasStateFlag(kUnreadable) && !audioFileSystem().fileExists(file)) return false;
    }
    setStateFlag(kUnreadable, false);
    if (!handler && !selectHandler()) return false;
    if (!ensureHeaderRead()) return false;
    int64 frameSize = 0;
    int64 sampleSize = 0;
    return !hasStateFlag(kParseFailed) && getIntAttribute(kAudioFrameSize, frameSize) && frameSize >= 1 &&
           getIntAttribute(kAudioSampleSize, sampleSize) && sampleSize >= 8;
}

bool AudioFile::setFile(FPath* path) {
    if (path == file) return true;
    if (path) path->addRef();
    if (file) file->release();
    file = path;
    storeFilePath();
    selectHandler();
    setStateFlag(kHeaderRead | kModified | kUnreadable | kParseFailed, false);
    return true;
}

AudioStreamHandle* AudioFile::createDataStream(int32 mode) {
    if (!handler && !selectHandler()) return nullptr;
    // Creating replaces the file: a format that cannot be written keeps the file it has.
    if (isReadOnly()) return nullptr;
    setStateFlag(kHeaderRead, true);
    updateFrameSize();
    setStateFlag(kModified | kUnreadable, false);
    AudioStreamHandle* stream = handler->createDataStream(mode);
    // The identity is written when the stream is closed.
    if (stream) ensureMUID();
    return stream;
}

AudioStreamHandle* AudioFile::openDataStream(int32 mode) {
    if (!handler) return nullptr;
    if (isReadOnly() && (mode & kOpenWrite)) return nullptr;
    setStateFlag(kUnreadable, false);
    if (!hasStateFlag(kHeaderRead) && (!ensureHeaderRead() || !handler)) return nullptr;
    AudioStreamHandle* stream = handler->openDataStream(mode);
    if (stream) {
        setStateFlag(kModified, false);
        updateFrameSize();
    } else {
        setStateFlag(kUnreadable, true);
    }
    return stream;
}

bool AudioFile::removeFile(bool toRecycleBin) {
    if (!file) return false;
    const bool removed =
        toRecycleBin ? audioFileSystem().moveToRecycleBin(file) : audioFileSystem().deleteFile(file);
    if (removed) {
        setStateFlag(kTemporary, false);
        return true;
    }
    return !audioFileSystem().fileExists(file);
}

bool AudioFile::getSpeakerArrangement(ASpeakerArrangement& out) {
    ensureHeaderRead();
    out.clear();
    if (IHostList* list = interfaceOfAttribute<IHostList>(*attributes, kAudioChannelList)) {
        std::vector<int32> types;
        const int32 count = list->count();
        for (int32 i = 0; i < count; i++) {
            IMediaAttributes* channel = interfaceOf<IMediaAttributes>(list->at(i));
            int64 type = 0;
            if (!channel || !AudioFileAttributes::getIntAttribute(*channel, kChannelType, type)) {
                types.clear();
                break;
            }
            types.push_back(static_cast<int32>(type));
        }
        if (!types.empty()) {
            for (int32 type : types) out.appendSpeaker(type);
            return true;
        }
    }
    return AudioStream::getSpeakerArrangement(out);
}

void AudioFile::hideFormatAttributes() {
    AudioFileAttributes::hideFormatAttributes(*attributes);
}

// Format queries.

int32 AudioFile::getFrameFormat() {
    ensureHeaderRead();
    return AudioFileAttributes::getFrameFormat(*attributes);
}

int32 AudioFile::getFrameSize() {
    ensureHeaderRead();
    return AudioFileAttributes::getFrameSize(*attributes);
}

int32 AudioFile::getByteOrder() {
    ensureHeaderRead();
    return AudioFileAttributes::getByteOrder(*attributes);
}

int32 AudioFile::getChannelCount() {
    ensureHeaderRead();
    return AudioFileAttributes::getChannelCount(*attributes);
}

float AudioFile::getSampleRate() {
    ensureHeaderRead();
    return static_cast<float>(AudioFileAttributes::getSampleRate(*attributes));
}

int64 AudioFile::getFrameCount() {
    ensureHeaderRead();
    int64 frames = 0;
    return loadFrameCount(frames) ? frames : 0;
}

int32 AudioFile::getSampleFormat() {
    ensureHeaderRead();
    return AudioFileAttributes::getSampleFormat(*attributes);
}

int32 AudioFile::getSampleSize() {
    ensureHeaderRead();
    return AudioFileAttributes::getSampleSize(*attributes);
}

float AudioFile::getBitRate() {
    ensureHeaderRead();
    return static_cast<float>(AudioFileAttributes::getBitRate(*attributes));
}

bool AudioFile::isPlainPcm() {
    ensureHeaderRead();
    return !hasStateFlag(kEncoded);
}

// IAudioFileAttributes.

IMediaAttributes* AudioFile::getAttributes() {
    const bool wasRead = hasStateFlag(kHeaderRead);
    ensureHeaderRead();
    if (!wasRead) put(*attributes, kMediaType, FTaggedValue("Audio"), kFlagsFormat);
    return attributes;
}

bool AudioFile::saveAttributes() {
    if (!handler) return false;
    setChunkEnabled("IXML", true);
    CmObject* stored = getObjectAttribute(kFilePath);
    if (stored && stored->isTypeOf("FPath") && (!file || !stored->isEqual(file))) {
        // The file was moved or renamed: the set names its place now.
        FPath* moved = copyOf(static_cast<FPath*>(stored));
        if (moved) {
            if (file) file->release();
            file = moved;
            storeFilePath();
        }
    }
    const bool generated = ensureMUID();
    const bool updated = handler->updateHeader();
    if (!updated && generated) attributes->removeAttribute(kAudioMUID);
    return updated;
}

bool AudioFile::setChunkEnabled(const char8* id, bool on) {
    if (!id) return false;
    const ConstString name(id);
    const char8* key = nullptr;
    if (name.compare(ConstString("BWF")) == 0)
        key = kChunkBroadast;
    else if (name.compare(ConstString("IXML")) == 0)
        key = kChunkIXML;
    if (!key) return false;
    put(*attributes, key, FTaggedValue(int64(on ? 1 : 0)), kFlagsChunkSwitch);
    return true;
}

bool AudioFile::canStoreMetadata() {
    if (!handler) selectHandler();
    return handler && handler->canStoreMetadata();
}

// IAudioFileSetup and IAudioFileStatus.

int32 AudioFile::getFileTypeCount() {
    return AudioFileHandler::getFileTypeCount();
}

bool AudioFile::getFileType(int32 index, FFileType& out) {
    return AudioFileHandler::getFileType(index, out);
}

bool AudioFile::setPath(FUnknown* path) {
    FPath* given = FPath::fromUnknown(path);
    if (!given) return false;
    return setFile(given);
}

IAudioAccessor* AudioFile::createWriter() {
    // Read, write and shared both ways: overview and playback readers may look at the take while
    // it is written. Without a stream the accessor reports itself invalid.
    AudioStreamHandle* stream = createDataStream(kWriterOpenMode);
    return new AudioAccessor(stream, true, true);
}

int32 AudioFile::getStatus() {
    ensureHeaderRead();
    if (hasStateFlag(kParseFailed)) return kStatusParseFailed;
    if (hasStateFlag(kUnreadable)) return kStatusUnreadable;
    if (!handler) return kStatusNoHandler;
    if (!handler->isSeekable()) return kStatusNotSeekable;
    return kStatusOk;
}

// The waveform overview.

AudioImageSource AudioFile::describeImageSource() {
    AudioImageSource source;
    // Overview names and headers are made from native paths only.
    source.path = file && file->isTypeOf("FNPath") ? static_cast<const FNPath*>(file) : nullptr;
    source.frameCount = getFrameCount();
    source.channelCount = getChannelCount();
    source.writing = isWriting();
    return source;
}

IAudioImageFrameReader* AudioFile::openFrameReader() {
    auto* reader = new (std::nothrow) AudioFileFrameReader(this);
    if (reader && !reader->isOpen()) {
        delete reader;
        reader = nullptr;
    }
    return reader;
}

FNPath* AudioFile::makeImagePath(const FNPath& folder, const FNPath* audioPath) {
    return AudioImageFile::makeImagePath(*this, folder, audioPath);
}

void AudioFile::fillImageHeader(AudioImageHeader& header, const FNPath* audioPath) {
    AudioImageFile::fillImageHeader(*this, header, audioPath);
}

AudioImageFile* AudioFile::openImageFile(const FNPath& folder, const FNPath* previousPath) {
    return AudioImageFile::openImageFile(*this, folder, previousPath);
}

// Saving changes and copying formats.

bool AudioFile::saveChanges(bool force) {
    if (!handler) return false;
    if (isWriting() && !force) return false;
    if (!hasStateFlag(kModified) && !force) return false;
    // A header that could not be written keeps the file marked modified: its changes are still
    // only in memory.
    if (!handler->updateHeader()) return false;
    setStateFlag(kModified, false);
    return true;
}

void AudioFile::copyFormatFrom(AudioStream* source, bool copyAll) {
    if (!source || source == this) return;
    setStateFlag(kModified, true);
    if (AudioFile* other = source->getAudioFile(); other && other != this) {
        // The loops and attributes taken below are the header's, not an unread object's defaults.
        other->ensureHeaderRead();
        if (!handler) selectHandler();
        if (!other->loops.empty()) {
            maxLoops = other->maxLoops;
            loops = other->loops;
        }
        attributes->removeAll();
        if (copyAll)
            TolMedia::PAttributes::copyAttributes(*attributes, *other->attributes, false);
        else if (handler)
            handler->copyMetadata(*other->attributes);
        storeFilePath();
    } else {
        put(*attributes, kAudioSampleRate, FTaggedValue(double(source->getSampleRate())), kFlagsFormat);
        put(*attributes, kAudioFrameFormat, FTaggedValue(int64(source->getFrameFormat())), kFlagsInternal);
        put(*attributes, kAudioSampleFormat, FTaggedValue(int64(source->getSampleFormat())), kFlagsInternal);
        put(*attributes, kAudioFrameSize, FTaggedValue(int64(source->getFrameSize())), kFlagsInternal);
        put(*attributes, kAudioSampleSize, FTaggedValue(int64(source->getSampleSize())), kFlagsFormat);
    }
    ASpeakerArrangement arrangement;
    if (source->getSpeakerArrangement(arrangement)) setChannelList(arrangement);
    if (handler) handler->copyMetadata(*attributes);
    takeFrameCount();
}

// Loops.

int32 AudioFile::getLoopCount() {
    ensureHeaderRead();
    return static_cast<int32>(loops.size() / 2);
}

bool AudioFile::getLoop(int32 index, int64& start, int64& end) {
    ensureHeaderRead();
    if (maxLoops <= 0 || index < 0 || index >= static_cast<int32>(loops.size() / 2)) return false;
    start = loops[size_t(index) * 2];
    end = loops[size_t(index) * 2 + 1];
    return true;
}

bool AudioFile::addLoop(int64 start, int64 end) {
    ensureHeaderRead();
    if (static_cast<int32>(loops.size() / 2) >= maxLoops) return false;
    loops.push_back(start);
    loops.push_back(end);
    markModified();
    return true;
}

bool AudioFile::setLoop(int32 index, int64 start, int64 end) {
    if (index < 0 || index >= static_cast<int32>(loops.size() / 2)) return false;
    int64* pair = &loops[size_t(index) * 2];
    if (pair[0] != start || pair[1] != end) {
        pair[0] = start;
        pair[1] = end;
        markModified();
    }
    return true;
}

// Typed attributes.

bool AudioFile::getIntAttribute(const char8* name, int64& out) {
    return AudioFileAttributes::getIntAttribute(*attributes, name, out);
}

bool AudioFile::getFloatAttribute(const char8* name, double& out) {
    return AudioFileAttributes::getFloatAttribute(*attributes, name, out);
}

CmObject* AudioFile::getObjectAttribute(const char8* name) {
    return AudioFileAttributes::getObjectAttribute(*attributes, name);
}

bool AudioFile::getTextAttribute(const char8* name, String& out) {
    return AudioFileAttributes::getTextAttribute(*attributes, name, out);
}

bool AudioFile::hasAttribute(const char8* name) {
    return attributes->hasAttribute(name);
}

bool AudioFile::removeAttribute(const char8* name) {
    if (!attributes->hasAttribute(name)) return false;
    attributes->removeAttribute(name);
    if (name && std::strcmp(name, kMediaFrameCount) == 0)
        frameCount.store(kNoFrameCount, std::memory_order_release);
    markModified();
    return true;
}

bool AudioFile::setIntAttribute(const char8* name, int64 value, bool internal) {
    if (!AudioFileAttributes::setIntAttribute(*attributes, name, value, internal)) return false;
    if (name && std::strcmp(name, kMediaFrameCount) == 0) frameCount.store(value, std::memory_order_release);
    markModified();
    return true;
}

bool AudioFile::setFloatAttribute(const char8* name, double value, bool internal) {
    if (!AudioFileAttributes::setFloatAttribute(*attributes, name, value, internal)) return false;
    markModified();
    return true;
}

bool AudioFile::setTextAttribute(const char8* name, const char8* text, bool internal) {
    if (!AudioFileAttributes::setTextAttribute(*attributes, name, text, internal)) return false;
    markModified();
    return true;
}

bool AudioFile::setTextAttribute(const char8* name, const char16* text, bool internal) {
    if (!AudioFileAttributes::setTextAttribute(*attributes, name, text, internal)) return false;
    markModified();
    return true;
}

bool AudioFile::setTextAttribute(const char8* name, const String& text, bool internal) {
    if (!AudioFileAttributes::setTextAttribute(*attributes, name, text, internal)) return false;
    markModified();
    return true;
}

bool AudioFile::setObjectAttribute(const char8* name, CmObject* object, bool internal) {
    if (!object) return false;
    object->addRef();
    putObject(*attributes, name, object, internal ? kFlagsInternal : kFlagsNone);
    markModified();
    return true;
}

const char8* AudioFile::getMUID() {
    return AudioFileAttributes::getMUID(*attributes);
}

bool AudioFile::setMUID(const char8* text) {
    if (!AudioFileAttributes::setMUID(*attributes, text)) return false;
    markModified();
    return true;
}

bool AudioFile::ensureMUID() {
    return AudioFileAttributes::ensureMUID(*attributes);
}

double AudioFile::getOriginTime() {
    return AudioFileAttributes::getOriginTime(*attributes);
}

void AudioFile::setOriginTime(double seconds) {
    setFloatAttribute(kAudioOriginTime, seconds, false);
}

void AudioFile::setSampleFormat(int32 format) {
    put(*attributes, kAudioSampleFormat, FTaggedValue(int64(format)), kFlagsInternal);
}

void AudioFile::setSampleRate(double rate) {
    // A rate no float holds has no single-precision form; converting it would be undefined.
    if (!AudioFormat::isStoredRate(rate)) return;
    // Compared in the stored single precision: setting the rate the file already has is no change,
    // also for a rate that single precision rounds.
    const double stored = static_cast<double>(static_cast<float>(rate));
    double current = kDefaultSampleRate;
    AudioFileAttributes::getFloatAttribute(*attributes, kAudioSampleRate, current);
    if (stored != current && !hasStateFlag(kApplyingHeader)) {
        markModified();
        if (handler) handler->sampleRateChanged(current, stored);
    }
    put(*attributes, kAudioSampleRate, FTaggedValue(stored), kFlagsFormat);
}

void AudioFile::setSampleSize(int32 bits) {
    if (AudioFileAttributes::getSampleSize(*attributes) != bits) markModified();
    put(*attributes, kAudioSampleSize, FTaggedValue(int64(bits)), kFlagsFormat);
    updateFrameSize();
}

void AudioFile::setChannelCount(int32 channels) {
    int64 current = 0;
    const bool present = AudioFileAttributes::getIntAttribute(*attributes, kAudioChannels, current);
    if (!present || (channels > 0 && channels != current)) {
        markModified();
        put(*attributes, kAudioChannels, FTaggedValue(int64(channels)), kFlagsFormat);
        current = channels;
    }
    // The channel list describes the file only with one entry per channel: a list of the old count
    // goes, and so does one read before the count (an iXML track list ahead of the format) that
    // has another length.
    if (IHostList* list = interfaceOfAttribute<IHostList>(*attributes, kAudioChannelList)) {
        if (list->count() != current) attributes->removeAttribute(kAudioChannelList);
    }
    updateFrameSize();
}

void AudioFile::setFrameCount(int64 frames) {
    int64 current = 0;
    if (!loadFrameCount(current) || current != frames) markModified();
    putFrameCount(frames);
}

void AudioFile::noteFramesWritten(int64 frames) {
    // Called on the disk writer's thread while the main thread and the loaders read the count.
    putFrameCount(frames);
}

bool AudioFile::loadFrameCount(int64& frames) const {
    const int64 stored = frameCount.load(std::memory_order_acquire);
    if (stored == kNoFrameCount) return false;
    frames = stored;
    return true;
}

void AudioFile::takeFrameCount() {
    int64 frames = 0;
    const bool present = AudioFileAttributes::getIntAttribute(*attributes, kMediaFrameCount, frames);
    frameCount.store(present ? frames : kNoFrameCount, std::memory_order_release);
}

void AudioFile::putFrameCount(int64 frames) {
    put(*attributes, kMediaFrameCount, FTaggedValue(frames), kFlagsFormat);
    frameCount.store(frames, std::memory_order_release);
}

bool AudioFile::setSpeakerArrangement(const ASpeakerArrangement& arrangement) {
    ASpeakerArrangement current;
    getSpeakerArrangement(current);
    if (!(current != arrangement)) return false;
    setChannelList(arrangement);
    // The frame size follows the new channel count, as after setChannelCount.
    updateFrameSize();
    markModified();
    return true;
}

void AudioFile::setChannelList(const ASpeakerArrangement& arrangement) {
    const int32 count = arrangement.getSpeakerCount();
    put(*attributes, kAudioChannels, FTaggedValue(int64(count)), kFlagsFormat);
    IHostList* list = newHostList();
    if (!list) {
        attributes->removeAttribute(kAudioChannelList);
        return;
    }
    for (int32 i = 0; i < count; i++) {
        auto* channel = new (std::nothrow) TolMedia::PAttributes;
        if (!channel) continue;
        put(*channel, kChannelType, FTaggedValue(int64(arrangement.getSpeakerTypeAt(i))), kFlagsNone);
        list->add(static_cast<IMediaAttributes*>(channel));
        channel->release();
    }
    // The set takes over the list's reference.
    attributes->setAttribute(kAudioChannelList, FTaggedValue(static_cast<FUnknown*>(list)), kFlagsFormat);
}

void AudioFile::updateFrameSize() {
    AudioFileAttributes::updateFrameSize(*attributes);
}

bool AudioFile::deriveTimeAttributes() {
    return AudioFileAttributes::deriveTimeAttributes(*attributes);
}

// Persistence.

bool AudioFile::storeAttributes(FAttributes& tree) {
    // The tree holds a reference of its own: it may outlive this object.
    if (file) {
        file->addRef();
        tree.setObject("FPath", file, true);
    }
    int64 value = 0;
    tree.setInt("FrameCount", loadFrameCount(value) ? value : 0);
    value = 0;
    getIntAttribute(kAudioSampleSize, value);
    tree.setInt("Sample Size", static_cast<int16>(value));
    value = 0;
    getIntAttribute(kAudioFrameSize, value);
    tree.setInt("Frame Size", static_cast<int16>(value));
    if (attributes->hasAttribute(kAudioChannelList)) {
        ASpeakerArrangement arrangement;
        getSpeakerArrangement(arrangement);
        tree.storeObject("SpeakerArr", &arrangement);
    } else {
        value = 0;
        getIntAttribute(kAudioChannels, value);
        tree.setInt(kChannelsKey, value);
    }
    double rate = kDefaultSampleRate;
    getFloatAttribute(kAudioSampleRate, rate);
    // Values that no float holds are stored as the default: a float cast of them is undefined.
    if (!AudioFormat::isStoredRate(rate)) rate = kDefaultSampleRate;
    tree.setFloat("Rate", static_cast<double>(static_cast<float>(rate)));
    int64 frameFormat = 0;
    int64 sampleFormat = 0;
    getIntAttribute(kAudioFrameFormat, frameFormat);
    getIntAttribute(kAudioSampleFormat, sampleFormat);
    tree.setInt("Format", static_cast<int64>((static_cast<uint32>(sampleFormat & 0xFFFF) << 16) |
                                             static_cast<uint32>(frameFormat & 0xFFFF)));
    value = 0;
    getIntAttribute(kAudioByteOrder, value);
    tree.setInt("ByteOrder", static_cast<int16>(value));
    tree.setInt("DataOffset", handler ? handler->getDataOffset() : 0);
    if (CmObject* archivePath = getObjectAttribute(kArchivePath)) {
        archivePath->addRef();
        tree.setObject(AudioFileAttributes::kArchivePath, archivePath, true);
    }
    setStateFlag(kPersisted, true);
    return true;
}

bool AudioFile::restoreAttributes(FAttributes& tree) {
    // Project loading shows each restored file and may be cancelled between two of them.
    IRestoreMonitor* monitor = getRestoreMonitor();
    if (monitor) {
        monitor->advance();
        if (monitor->isCancelled()) return false;
    }
    dropHandler();
    stateFlags.store(0, std::memory_order_release);
    FPath* path = nullptr;
    if (CmObject* object = tree.getObject("FPath")) {
        if (object->isTypeOf("FPath"))
            path = static_cast<FPath*>(object);
        else
            object->release();
    }
    if (file) file->release();
    file = path;
    if (monitor && file) monitor->setText(file->getName());
    // The set starts again from the defaults: nothing of the object's earlier state (another
    // file's metadata, loops or channel list) mixes with what the project and the file say.
    resetAttributes(false);

    StoredFormat format;
    tree.getInt("FrameCount", format.frames);
    tree.getInt("Sample Size", format.sampleSize);
    tree.getInt("Frame Size", format.frameSize);
    tree.getFloat("Rate", format.rate);
    tree.getInt("ByteOrder", format.byteOrder);
    if (FAttributes* speakers = tree.getAttributes("SpeakerArr")) {
        format.hasArrangement = format.arrangement.restoreAttributes(*speakers);
        if (format.hasArrangement) format.channels = format.arrangement.getSpeakerCount();
    }
    if (!format.hasArrangement) tree.getInt(kChannelsKey, format.channels);
    int64 packed = 0;
    if (tree.getInt("Format", packed)) {
        format.frameFormat = packed & 0xFFFF;
        format.sampleFormat = (packed >> 16) & 0xFFFF;
    }

    if (isUsable(format)) {
        selectHandler();
        // A file of a format no handler knows does not read either, without any flag.
        const bool readable = ensureHeaderRead();
        if (!readable || hasStateFlag(kUnreadable) || hasStateFlag(kParseFailed)) {
            putFrameCount(format.frames);
            put(*attributes, kAudioSampleRate, FTaggedValue(format.rate), kFlagsFormat);
            put(*attributes, kAudioFrameFormat, FTaggedValue(format.frameFormat), kFlagsInternal);
            put(*attributes, kAudioSampleFormat, FTaggedValue(format.sampleFormat), kFlagsInternal);
            put(*attributes, kAudioSampleSize, FTaggedValue(format.sampleSize), kFlagsFormat);
            put(*attributes, kAudioFrameSize, FTaggedValue(format.frameSize), kFlagsInternal);
            put(*attributes, kAudioByteOrder, FTaggedValue(format.byteOrder), kFlagsInternal);
            if (format.hasArrangement) {
                setChannelList(format.arrangement);
            } else {
                put(*attributes, kAudioChannels, FTaggedValue(format.channels), kFlagsFormat);
                attributes->removeAttribute(kAudioChannelList);
            }
        }
    } else {
        // A format no reader could use: the file counts as unreadable until its own header is
        // read (isValid, openDataStream), and the defaults answer meanwhile.
        selectHandler();
        setStateFlag(kUnreadable, true);
    }

    storeFilePath();
    // Only a path: the project names the class, and anything else has no place here.
    if (CmObject* archivePath = tree.getObject(AudioFileAttributes::kArchivePath)) {
        if (archivePath->isTypeOf("FPath"))
            putObject(*attributes, kArchivePath, archivePath, kFlagsInternal);
        else
            archivePath->release();
    }
    setStateFlag(kModified, false);
    setStateFlag(kPersisted, true);
    return true;
}

bool AudioFile::save(CmArchive& archive) {
    FStream* stream = archive.getStream();
    if (!stream) return false;
    int64 frames = 0;
    loadFrameCount(frames);
    int64 sampleSize = 0;
    getIntAttribute(kAudioSampleSize, sampleSize);
    int64 frameSize = 0;
    getIntAttribute(kAudioFrameSize, frameSize);
    int64 channels = 0;
    getIntAttribute(kAudioChannels, channels);
    double rate = kDefaultSampleRate;
    getFloatAttribute(kAudioSampleRate, rate);
    if (!AudioFormat::isStoredRate(rate)) rate = kDefaultSampleRate;
    stream->writeInt64(frames);
    stream->writeInt16(static_cast<int16>(sampleSize));
    stream->writeInt16(static_cast<int16>(frameSize));
    stream->writeInt16(static_cast<int16>(channels));
    stream->writeFloat(static_cast<float>(rate));
    archive.writeObject(file);
    setStateFlag(kPersisted, true);
    return archive.checkStream() == 0;
}

bool AudioFile::load(CmArchive& archive) {
    FStream* stream = archive.getStream();
    if (!stream) return false;
    StoredFormat format;
    int16 sampleSize = 0, frameSize = 0, channels = 0;
    float rate = 0;
    bool complete = stream->readInt64(format.frames) && stream->readInt16(sampleSize) &&
                    stream->readInt16(frameSize) && stream->readInt16(channels) && stream->readFloat(rate);
    if (complete) {
        format.sampleSize = sampleSize;
        format.frameSize = frameSize;
        format.channels = channels;
        format.rate = rate;
    }
    FPath* path = nullptr;
    if (complete) {
        CmObject* object = archive.readObject("FPath");
        if (object && object->isTypeOf("FPath"))
            path = static_cast<FPath*>(object);
        else if (object)
            object->release();
    }
    complete = complete && archive.checkStream() == 0;

    dropHandler();
    stateFlags.store(0, std::memory_order_release);
    if (file) file->release();
    file = path;
    setStateFlag(kPersisted, true);
    // As in restoreAttributes: the set starts again from the defaults.
    resetAttributes(false);
    selectHandler();
    if (complete && isUsable(format)) {
        const bool readable = ensureHeaderRead();
        putFrameCount(format.frames);
        put(*attributes, kAudioSampleRate, FTaggedValue(format.rate), kFlagsFormat);
        // The sizes that the samples really have come from a header that reads.
        if (!readable) {
            put(*attributes, kAudioChannels, FTaggedValue(format.channels), kFlagsFormat);
            attributes->removeAttribute(kAudioChannelList);
            put(*attributes, kAudioSampleSize, FTaggedValue(format.sampleSize), kFlagsFormat);
            put(*attributes, kAudioFrameSize, FTaggedValue(format.frameSize), kFlagsInternal);
        }
    } else {
        setStateFlag(kUnreadable, true);
    }
    storeFilePath();
    setStateFlag(kModified, false);
    return complete;
}

// The data stream.

AudioFileDataStream::AudioFileDataStream(AudioFile* owner, FStream* stream, bool created)
    : AudioStreamHandle(owner), byteStream(stream), flags(created ? kCreated : 0) {}

AudioFileDataStream::~AudioFileDataStream() {
    if (byteStream) close();
}

AudioFile* AudioFileDataStream::getOwner() const {
    return static_cast<AudioFile*>(stream);
}

int32 AudioFileDataStream::frameSize() const {
    int64 size = 0;
    if (!getOwner()->getIntAttribute(kAudioFrameSize, size) || size <= 0 || size > INT32_MAX) return 0;
    return static_cast<int32>(size);
}

int64 AudioFileDataStream::dataOffset() const {
    AudioFileHandler* handler = getOwner()->getHandler();
    return handler ? handler->getDataOffset() : 0;
}

int32 AudioFileDataStream::read(int32 frames, void* buffer) {
    const int32 size = frameSize();
    if (!byteStream || frames <= 0 || size == 0 || !buffer) return kAudioResultFailed;
    int64 total = 0;
    // The writer may move the count on meanwhile: read once.
    if (getOwner()->loadFrameCount(total) && total >= 0) {
        const int64 position = tell();
        if (position < 0) return kAudioResultFailed;
        if (position >= total) return 0;
        if (position + frames > total) frames = static_cast<int32>(total - position);
    }
    const int64 bytes = byteStream->readRaw(buffer, int64(frames) * size);
    if (bytes <= 0) return bytes == 0 ? 0 : kAudioResultFailed;
    return static_cast<int32>(bytes / size);
}

int32 AudioFileDataStream::write(int32 frames, const void* buffer) {
    const int32 size = frameSize();
    if (!byteStream || frames <= 0 || size == 0 || !buffer || (flags & kDiskFull)) return kAudioResultFailed;
    const int64 start = tell();
    const int64 wanted = int64(frames) * size;
    int64 bytes = 0;
    while (bytes < wanted) {
        const int64 n = byteStream->writeRaw(static_cast<const uint8*>(buffer) + bytes, wanted - bytes);
        if (n <= 0) break;
        bytes += n;
    }
    if (bytes < wanted) {
        // A short write: the disk is full. The file keeps the whole frames that reached it.
        if (start < 0) return kAudioResultFailed;
        flags |= kWritten | kDiskFull;
        const int64 kept = keepWholeFrames(start, bytes);
        return kept > start ? static_cast<int32>(kept - start) : kAudioResultFailed;
    }
    flags |= kWritten;
    // Every byte went in: the stream stands right after the frames, with no need to ask it.
    const int64 position = start >= 0 ? start + frames : tell();
    int64 total = 0;
    getOwner()->loadFrameCount(total);
    if (position > total) getOwner()->noteFramesWritten(position);
    return frames;
}

namespace {

// The page size the header's own block is rounded up to.
constexpr int64 kHeaderPageBytes = 4096;

// The block buffer a data stream's byte stream is, or null.
FBufferedStream* blockBufferOf(FStream* stream) {
    return stream && stream->isTypeOf("FBufferedStream") ? static_cast<FBufferedStream*>(stream) : nullptr;
}

// The file stream under a data stream's byte stream (itself, or the file a block buffer writes).
FFileStream* fileStreamOf(FStream* stream) {
    if (FBufferedStream* buffer = blockBufferOf(stream)) return buffer->getFile();
    return stream && stream->isTypeOf("FFileStream") ? static_cast<FFileStream*>(stream) : nullptr;
}

} // namespace

int64 AudioFileDataStream::keepWholeFrames(int64 startFrame, int64 bytesWritten) {
    const int32 size = frameSize();
    const int64 offset = dataOffset();
    FFileStream* file = fileStreamOf(byteStream);
    int64 believed = offset + startFrame * size + (bytesWritten > 0 ? bytesWritten : 0);
    if (FBufferedStream* buffer = blockBufferOf(byteStream)) believed = buffer->getEnd();
    if (!file) {
        // Not a file on disk: what the stream accepted counts.
        const int64 kept = (believed - offset) / size;
        getOwner()->noteFramesWritten(kept > 0 ? kept : 0);
        return kept > 0 ? kept : 0;
    }
    const int64 onDisk = file->getSize();
    const int64 realEnd = onDisk < believed ? onDisk : believed;
    int64 kept = realEnd > offset ? (realEnd - offset) / size : 0;
    // The block buffer lost its block: the rest of the file's life goes to the file itself.
    endAfterFrames(*file, kept);
    return kept;
}

bool AudioFileDataStream::endAfterFrames(FFileStream& file, int64 kept) {
    const int32 size = frameSize();
    AudioFileHandler* handler = getOwner()->getHandler();
    const int64 offset = handler ? handler->getDataOffset() : 0;
    if (&file != byteStream) {
        // Let go of the block buffer before the cut: what it writes when it goes lands before
        // the cut, never after it.
        file.addRef();
        byteStream->release();
        byteStream = &file;
    }
    bool ok = file.setSize(offset + kept * size);
    getOwner()->noteFramesWritten(kept);
    if (handler) ok = handler->updateSizes(file) && ok;
    return file.seek(offset + kept * size, FStreamer::kSeekSet) == offset + kept * size && ok;
}

bool AudioFileDataStream::cutBackTo(int64 frames) {
    const int32 size = frameSize();
    FFileStream* file = fileStreamOf(byteStream);
    int64 held = 0;
    if (!file || !file->isOpen() || size == 0 || !getOwner()->loadFrameCount(held) || frames < 0 ||
        frames > held)
        return false;
    if (frames == held) return true;
    // The block a block buffer holds goes to the file first, whole, so that the cut leaves samples
    // only before it. A plain file stream holds nothing back (and its flush would sync the disk).
    FBufferedStream* buffer = blockBufferOf(byteStream);
    if (!buffer) return endAfterFrames(*file, frames);
    buffer->flush();
    if (buffer->isValid()) return endAfterFrames(*file, frames);
    // The block came short (the disk is full): the file keeps the whole frames it really holds
    // up to the cut, never zeros the cut would add. Frames lost before the cut fail the cut, and
    // no later write goes in.
    const int64 offset = dataOffset();
    const int64 onDisk = file->getSize() > offset ? (file->getSize() - offset) / size : 0;
    const int64 kept = onDisk < frames ? onDisk : frames;
    if (kept < frames) flags |= kDiskFull;
    return endAfterFrames(*file, kept) && kept == frames;
}

bool AudioFileDataStream::syncSizes() {
    const bool begun = beginSync();
    return finishSync() && begun;
}

bool AudioFileDataStream::beginSync() {
    AudioFileHandler* handler = getOwner()->getHandler();
    if (!byteStream || !handler) return false;
    if (!(flags & kWritten) || (flags & kDiskFull)) return true;
    FFileStream* file = fileStreamOf(byteStream);
    // Not a file on disk: the sizes are all there is to write.
    if (!file || !file->isOpen()) return handler->updateSizes(*byteStream);
    bool ok = true;
    if (FBufferedStream* buffer = blockBufferOf(byteStream)) {
        // The samples held in the block buffer go to the file first, so that the sizes never
        // tell more than the file holds once both are on the disk.
        buffer->flush();
        ok = buffer->isValid();
        // A block buffer writes whole blocks: the zeros after the samples of the last one go,
        // so that what is on disk is samples only.
        const int64 end = buffer->getEnd();
        if (file->getSize() > end) ok = file->setSize(end) && ok;
    }
    // The header through a block of its own that covers it in whole pages, written with one
    // positioned write: a few bytes change, only the header's pages are read and written again
    // (never a block buffer's samples around them: it holds nothing now that could overwrite
    // them later), and no flush of a plain file stream syncs the disk on the way.
    const int64 offset = dataOffset();
    const int64 headerBytes = offset > 0 ? offset : 1;
    const uint32 headerBlock =
        static_cast<uint32>((headerBytes + kHeaderPageBytes - 1) / kHeaderPageBytes * kHeaderPageBytes);
    // The header's reads move the descriptor: a plain file stream writes at it next.
    const int64 here = file == byteStream ? file->tell() : -1;
    auto* header = new FBufferedStream(file, headerBlock, true);
    ok = handler->updateSizes(*header) && header->isValid() && ok;
    header->release();
    if (here >= 0) ok = file->seek(here, FStreamer::kSeekSet) == here && ok;
    return file->startWriteBack() && ok;
}

bool AudioFileDataStream::startWriteBack(int64 minimumBytes) {
    FBufferedStream* buffer = blockBufferOf(byteStream);
    FFileStream* file = fileStreamOf(byteStream);
    if (!file || !file->isOpen() || (flags & kDiskFull)) return true;
    // What reached the file: up to the block the block buffer holds, or the whole stream.
    int64 end = buffer ? buffer->getEnd() : file->getSize();
    if (buffer && buffer->getBlockSize() > 0) {
        const int64 held = buffer->tell() / buffer->getBlockSize() * buffer->getBlockSize();
        if (held < end) end = held;
    }
    end = end / kHeaderPageBytes * kHeaderPageBytes;
    if (writeBackFrom < dataOffset()) writeBackFrom = dataOffset() / kHeaderPageBytes * kHeaderPageBytes;
    if (end - writeBackFrom < minimumBytes || end <= writeBackFrom) return true;
    const bool started = file->startWriteBack(writeBackFrom, end - writeBackFrom);
    writeBackFrom = end;
    return started;
}

bool AudioFileDataStream::finishSync() {
    if (!byteStream || !getOwner()->getHandler()) return false;
    if (!(flags & kWritten) || (flags & kDiskFull)) return true;
    FFileStream* file = fileStreamOf(byteStream);
    if (!file || !file->isOpen()) return true;
    return file->syncToDisk(true);
}

int64 AudioFileDataStream::seek(int64 frame) {
    const int32 size = frameSize();
    const int64 offset = dataOffset();
    // The offset comes from the file: the byte position must not wrap.
    if (!byteStream || size == 0 || frame < 0 || offset < 0 || frame > (INT64_MAX - offset) / size)
        return widenAudioResult(kAudioResultFailed);
    if (byteStream->seek(offset + frame * size, FStreamer::kSeekSet) < 0)
        return widenAudioResult(kAudioResultFailed);
    return frame;
}

int64 AudioFileDataStream::tell() {
    const int32 size = frameSize();
    if (!byteStream || size == 0) return widenAudioResult(kAudioResultFailed);
    const int64 offset = dataOffset();
    const int64 position = byteStream->tell();
    if (position < offset) return widenAudioResult(kAudioResultFailed);
    return (position - offset) / size;
}

bool AudioFileDataStream::close() {
    if (!byteStream) return true;
    // In a finish pass a written file's header is finished without waiting for the disk: the
    // pass waits for it beside the other files it finishes, and closes it then.
    AudioFileFinishPass* pass =
        (flags & kWritten) && byteStream->isTypeOf("FFileStream") ? AudioFileFinishPass::current() : nullptr;
    FFileStream* kept = pass ? static_cast<FFileStream*>(byteStream) : nullptr;
    if (kept) kept->holdSyncs(true);
    // A header that does not finish (a chunk left out, a size not written) is reported; the
    // stream is closed all the same and the samples written stay in the file.
    bool finished = true;
    if ((flags & (kWritten | kCreated)) && getOwner()->getHandler())
        finished = getOwner()->getHandler()->finishHeader(*byteStream);
    FStream* closing = byteStream;
    byteStream = nullptr;
    if (kept) {
        kept->holdSyncs(false);
        // Its writing was started by the finish's flush; a finish that stopped before it leaves
        // the pass to write it all.
        pass->keep(kept);
    } else if (closing->isTypeOf("FFileStream"))
        FNFileSystem::instance()->closeStream(closing);
    else
        closing->release();
    return finished;
}
