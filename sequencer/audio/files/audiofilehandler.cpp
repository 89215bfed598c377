/*
 * Carries the shared file work of the format handlers: it opens or creates the byte stream, hands
 * it to the virtual parseHeader, writeHeader or finishHeader, and closes it, while the format
 * itself stays in the subclasses. When a data stream is wanted, the open stream passes on into an
 * AudioFileDataStream; header reads and updates close theirs before returning. The second half is
 * the process-wide registry of formats, an ordered list that registerFileHandler fills and the
 * lookups walk from the head. Its order decides which entry is tried first, and it gives the
 * indexes their meaning.
 */
#include "sequencer/audio/files/audiofilehandler.h"

#include "sequencer/audio/files/audiofile.h"
#include "sequencer/audio/files/audiofileattributes.h"
#include "sequencer/base/containers/cmbufferpool.h"
#include "sequencer/foundation/containers/cmlinkedlist.h"
#include "sequencer/foundation/files/ffiletype.h"
#include "sequencer/foundation/files/fnfilesystem.h"
#include "sequencer/foundation/files/fpath.h"
#include "sequencer/foundation/streams/fbufferedstream.h"
#include "sequencer/foundation/streams/ffilestream.h"
#include "sequencer/model/media/pattributes.h"

namespace {

// The registry: owns its entries, lives for the whole process.
CmLinkedList& handlerRegistry() {
    // Built by the first call, so a registration at start-up finds the list whatever ran before
    // it. It is never deleted, so entry pointers stay valid until the process ends.
    static CmLinkedList* list = [] {
        auto* made = new CmLinkedList;
        made->setOwnership(CmContainer::kOwning);
        return made;
    }();
    return *list;
}

// The blocks of the buffered streams around header reads and new files are recycled: recording
// opens and closes many files. Never destroyed, so that disk threads at exit still find it.
CmBufferPool& bufferPool() {
    static CmBufferPool* pool = new CmBufferPool;
    return *pool;
}

FNFileSystem& handlerFileSystem() {
    return *FNFileSystem::instance();
}

// Closes a stream the file system opened: file streams through the file system, others by their
// reference.
void closeByteStream(FStream* stream) {
    if (!stream) return;
    if (stream->isTypeOf("FFileStream"))
        handlerFileSystem().closeStream(stream);
    else
        stream->release();
}

} // namespace

AudioStreamHandle* AudioFileHandler::openDataStream(int32 mode) {
    FPath* path = file->getFile();
    if (!path) return nullptr;
    FStream* stream = handlerFileSystem().openStream(path, mode & ~FFileSystem::kUnbuffered, nullptr);
    if (!stream) return nullptr;
    // Only a file stream is asked for its size; any other kind of stream goes on to the data
    // stream unchecked.
    if (stream->isTypeOf("FFileStream") && static_cast<FFileStream*>(stream)->getSize() == 0) {
        closeByteStream(stream);
        return nullptr;
    }
    return new AudioFileDataStream(file, stream);
}

AudioStreamHandle* AudioFileHandler::createDataStream(int32 mode) {
    FPath* path = file->getFile();
    if (!path) return nullptr;
    FStream* stream = handlerFileSystem().createStream(path, mode, nullptr);
    if (!stream) return nullptr;
    // Has to come before writeHeader, so that a count left from earlier use of this file object is
    // not there when the new header is written.
    file->setFrameCount(0);
    if (mode & FFileSystem::kUnbuffered) {
        // Samples go to the disk in large blocks; the buffer holds its own reference.
        auto* buffered = new FBufferedStream(stream, kWriteBufferSize, true, &bufferPool());
        // Drops the creating reference; from here the buffer alone keeps the file stream, and
        // letting go of the buffer lets go of both.
        stream->release();
        stream = buffered;
    }
    // On failure the stream is closed before the delete, since some platforms refuse to delete an
    // open file.
    if (!writeHeader(*stream)) {
        closeByteStream(stream);
        handlerFileSystem().deleteFile(path);
        return nullptr;
    }
    return new AudioFileDataStream(file, stream, true);
}

bool AudioFileHandler::readHeader() {
    FPath* path = file->getFile();
    if (!path) return false;
    FStream* stream = handlerFileSystem().openStream(path, kReadMode, nullptr);
    if (!stream) return false;
    // Taken before parsing, because the parser may set the mark itself: a file that was clean ends
    // clean, one with unsaved changes keeps its mark.
    const bool wasModified = file->hasStateFlag(AudioFile::kModified);
    file->setStateFlag(AudioFile::kApplyingHeader, true);
    auto* buffered = new FBufferedStream(stream, kParseBufferSize, false, &bufferPool());
    const bool parsed = parseHeader(*buffered);
    // The buffer reads through the stream, so it goes first and the stream is closed after it.
    buffered->release();
    file->setStateFlag(AudioFile::kApplyingHeader, false);
    if (!parsed) file->setStateFlag(AudioFile::kParseFailed, true);
    closeByteStream(stream);
    // A header in need of repair was corrected in memory; opening never writes (a file another
    // program is still writing would lose data), so the repair waits for saveChanges(true).
    if (!wasModified) file->setStateFlag(AudioFile::kModified, false);
    return parsed;
}

bool AudioFileHandler::updateHeader() {
    FPath* path = file->getFile();
    if (!path) return false;
    FStream* stream = handlerFileSystem().openStream(path, kUpdateMode, nullptr);
    if (!stream) return false;
    // The result is held back so that the stream is closed on failure too.
    const bool finished = finishHeader(*stream);
    closeByteStream(stream);
    return finished;
}

void AudioFileHandler::copyMetadata(IMediaAttributes& source) {
    using namespace AudioFileAttributes;
    // The format keys and the frame count travel with the descriptive texts. "AudioMUID" and the
    // path keys are not listed, so the copy does not take over the source's identity.
    static const char8* const kMetadata[] = {
        kChunkBroadast,    kAudioOriginTime,     kMediaAuthor,       kAudioRecordDate,       kAudioNotes,
        kMediaProjectName, kAudioBWFDescription, kAudioBWFOrigRef,   kAudioBWFCodingHistory, kAudioFrameSize,
        kAudioByteOrder,   kAudioFrameFormat,    kAudioSampleFormat, kAudioChannels,         kAudioSampleSize,
        kAudioSampleRate,  kMediaFrameCount,
    };
    TolMedia::PAttributes& own = file->getAttributeSet();
    // Copying a set into itself changes nothing.
    if (static_cast<IMediaAttributes*>(&own) == &source) return;
    for (const char8* name : kMetadata) own.copyAttribute(name, source);
}

void AudioFileHandler::dropUnsupportedAttributes() {}

bool AudioFileHandler::updateSizes(FStream&) {
    return false;
}

bool AudioFileHandler::reservedCheck1() {
    return false;
}

bool AudioFileHandler::isSeekable() {
    return true;
}

bool AudioFileHandler::hasDirectReader() {
    return false;
}

bool AudioFileHandler::startDirectReader() {
    return false;
}

bool AudioFileHandler::reservedCheck2() {
    return false;
}

bool AudioFileHandler::reservedCheck3() {
    return false;
}

int64 AudioFileHandler::getDirectReaderLength() {
    return 0;
}

int64 AudioFileHandler::reservedValue() {
    return 0;
}

// Fits samples that begin at byte 0; a format with a header in front of them has to override it.
int64 AudioFileHandler::getDataOffset() {
    return 0;
}

void AudioFileHandler::sampleRateChanged(double, double) {}

bool AudioFileHandler::registerFileHandler(FFileType* fileType, CreateHandler createHandler,
                                           DetectFile detectFile, int32 flags) {
    auto* entry = new AMetaHandler(fileType, createHandler, detectFile, flags);
    // Entries put in front end up in reverse order of registration: A and B appended, then C and D
    // in front, gives D, C, A, B. Each one also moves the existing entries up by one index, so an
    // index should not be kept across registrations.
    if (flags & AMetaHandler::kRegisterFirst)
        handlerRegistry().prepend(entry);
    else
        handlerRegistry().append(entry);
    return true;
}

bool AudioFileHandler::isKnownAudioFile(FPath* path, bool useDetectors) {
    if (!path) return false;
    const FFileType& type = path->getFileType();
    for (const CmLink* link = handlerRegistry().getHead(); link; link = link->next) {
        auto* entry = static_cast<AMetaHandler*>(link->object);
        if (entry->fileType && entry->fileType->matches(type)) return true;
        // Runs only when this entry's type did not match, but before the types of later entries
        // are compared.
        if (useDetectors && entry->detectFile && entry->detectFile(*path)) return true;
    }
    return false;
}

bool AudioFileHandler::collectFileTypes(CmContainer& list, int32 anyOf, int32 noneOf) {
    for (const CmLink* link = handlerRegistry().getHead(); link; link = link->next) {
        auto* entry = static_cast<AMetaHandler*>(link->object);
        if (!entry->fileType) continue;
        // With anyOf kCanWrite (4) and noneOf kEncoded (8), flags 0x06 pass, 0x02 fails here and
        // 0x0E fails on the next line.
        if (anyOf != 0 && (entry->flags & anyOf) == 0) continue;
        if (noneOf != 0 && (entry->flags & noneOf) != 0) continue;
        // The registry's types are static: an owning list gets copies it may release.
        if (list.getOwnership() == CmContainer::kOwning)
            list.add(static_cast<CmObject*>(entry->fileType->clone()));
        else
            list.add(entry->fileType);
    }
    // Entries the caller had in the list before count as well, so true does not prove that a type
    // was added.
    return list.count() > 0;
}

int32 AudioFileHandler::getFileTypeCount() {
    // Counts entries without a file type too, so getFileType can answer false for an index below
    // this count.
    return handlerRegistry().count();
}

bool AudioFileHandler::getFileType(int32 index, FFileType& out) {
    FFileType* type = getHandlerFileType(index);
    if (!type) return false;
    out.assign(*type);
    return true;
}

FFileType* AudioFileHandler::getHandlerFileType(int32 index) {
    AMetaHandler* entry = AMetaHandler::at(index);
    return entry ? entry->fileType : nullptr;
}

AMetaHandler* AMetaHandler::at(int32 index) {
    // The cast holds because registerFileHandler is the only place that adds to the list, and it
    // adds nothing but AMetaHandler objects.
    return static_cast<AMetaHandler*>(handlerRegistry().at(index));
}
