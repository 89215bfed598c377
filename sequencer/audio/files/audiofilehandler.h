// `AudioFileHandler`, the format handler of one audio file, and `AMetaHandler`, an entry of the
// process-wide handler registry that makes handlers for the formats it knows.
//
// An `AudioFile` chooses its handler for itself (`AudioFile::selectHandler`) by walking the
// registry: the first entry whose file type matches the file's, or whose detector recognises
// the file, makes a handler for it. The handler reads the file's header into the file's media
// attributes, writes the header of a new file, brings a changed header up to date and opens the
// sample data through an `AudioFileDataStream`. It shows no messages: failure is its results,
// and the attributes read so far stay.
//
// The `AudioFile` owns its handler exclusively and outlives it; the handler's file pointer holds
// no reference. The registry is filled by one-time procedures at start-up and by the plug-in
// catalogue, on the main thread; entries are never removed, and it is read without a lock
// afterwards. Header reads run under the header lock of `AudioFile`; data streams belong to the
// thread that opened them.
#pragma once

#include "sequencer/base/objects/fobject.h"
#include "sequencer/base/objects/foperationlists.h"

class AudioFile;
class AudioStreamHandle;
class CmContainer;
class FFileType;
class FPath;
class FStream;
class IMediaAttributes;

// The writing operations of a handler that writes files of its format, new and changed (the Wave
// and Wave64 handlers), as one list (return type, name, parameters) declared in one line,
// `AUDIO_FILE_WRITER_OPS(FDECLARE_OVERRIDE)`; the handler's comment above that line says
// what it does differently.
#define AUDIO_FILE_WRITER_OPS(X)                                                                             \
    X(AudioStreamHandle*, createDataStream, (int32 mode))                                                    \
    X(bool, writeHeader, (FStream&))                                                                         \
    X(bool, finishHeader, (FStream&))                                                                        \
    X(bool, updateSizes, (FStream&))                                                                         \
    X(void, copyMetadata, (IMediaAttributes&))                                                               \
    X(void, dropUnsupportedAttributes, ())                                                                   \
    X(int64, getMaxFrameCount, ())

class AudioFileHandler : public CmObject {
public:
    FOBJECT_TYPE(AudioFileHandler, CmObject)

    // Buffer sizes of the streams the base operations wrap around the file.
    static constexpr uint32 kParseBufferSize = 1024;
    static constexpr uint32 kWriteBufferSize = 65536;
    // File-system modes of the base operations: read shared for reading, and read-write.
    static constexpr int32 kReadMode = 5;
    static constexpr int32 kUpdateMode = 15;

    explicit AudioFileHandler(AudioFile* file) : file(file) {}
    AudioFileHandler(const AudioFileHandler&) = delete;
    AudioFileHandler& operator=(const AudioFileHandler&) = delete;

    AudioFile* getAudioFile() const { return file; }

    // Opens the existing file (mode without the write-through bit 0x20) and wraps it in a data
    // stream; null when it does not open or is an empty file.
    virtual AudioStreamHandle* openDataStream(int32 mode);
    // Creates the file (mode as given), sets "MediaFrameCount" 0, wraps the stream in a
    // 65536-byte buffer when mode has bit 0x20, writes a new header and returns a data stream.
    // A header that does not write deletes the new file again; null then.
    virtual AudioStreamHandle* createDataStream(int32 mode);
    // Opens the file for reading and parses its header through a 1024-byte buffer with the
    // file's kApplyingHeader set; a failed parse sets kParseFailed. Never writes: a header the
    // parser found in need of repair (it set kModified) is corrected in memory only, and the
    // mark is taken back; `AudioFile::saveChanges` with force writes the repair.
    virtual bool readHeader();
    // Opens the file for reading and writing and lets finishHeader bring it up to date.
    virtual bool updateHeader();
    // Reads the header from the stream into the file's attributes and loops; true on success.
    virtual bool parseHeader(FStream& stream) = 0;
    // The format stores metadata chunks (Broadcast-Wave and iXML data).
    virtual bool canStoreMetadata() = 0;
    // Writes the header of a new, empty file.
    virtual bool writeHeader(FStream& stream) = 0;
    // Brings sizes, frame count and metadata chunks of a written or changed file up to date.
    virtual bool finishHeader(FStream& stream) = 0;
    // While a file is being written: brings the header's sizes up to the frames written so far,
    // so that a take cut off by a crash keeps them; metadata waits for finishHeader. The stream
    // position is kept. The base writes nothing and answers false.
    virtual bool updateSizes(FStream& stream);
    // Copies the format's metadata list from source into the file's own set (see the source).
    virtual void copyMetadata(IMediaAttributes& source);
    // Called on a new file made like another, before it is written; the base does nothing.
    virtual void dropUnsupportedAttributes();
    // Constant answers that no handler of this program changes.
    virtual bool reservedCheck1();
    virtual bool isSeekable();
    virtual bool hasDirectReader();
    virtual bool startDirectReader();
    virtual bool reservedCheck2();
    virtual bool reservedCheck3();
    virtual int64 getDirectReaderLength();
    virtual int64 reservedValue();
    // Byte offset of the first sample frame in the file.
    virtual int64 getDataOffset();
    // Told when the file's rate changes outside header reading; the base does nothing.
    virtual void sampleRateChanged(double oldRate, double newRate);
    // The most frames the format holds at the current frame size.
    virtual int64 getMaxFrameCount() = 0;

    // The registry. Registration also belongs with the format's file type: its description and
    // its registration with the file-type service are the registering code's business.
    using CreateHandler = AudioFileHandler* (*)(AudioFile& file);
    using DetectFile = bool (*)(FPath& path);

    // Adds an entry (at the front with AMetaHandler::kRegisterFirst, else at the end); true. The
    // file type is not owned and must live as long as the process.
    static bool registerFileHandler(FFileType* fileType, CreateHandler createHandler, DetectFile detectFile,
                                    int32 flags);
    // Some entry's file type matches the path's, or (with useDetectors) its detector accepts it.
    static bool isKnownAudioFile(FPath* path, bool useDetectors);
    // Adds (through `add`, no reference taken over) the file type of every entry with any bit of
    // anyOf (any entry for 0) and no bit of noneOf; true when list is not empty afterwards.
    static bool collectFileTypes(CmContainer& list, int32 anyOf, int32 noneOf);
    static int32 getFileTypeCount();
    // Copies the entry's file type into out; false out of range or without a type.
    static bool getFileType(int32 index, FFileType& out);
    // The entry's file type (not owned by the caller), or null.
    static FFileType* getHandlerFileType(int32 index);

protected:
    // The owner; it outlives the handler.
    AudioFile* file;
};

// One registry entry: a format's file type, the function that makes its handler, an optional
// detector and the capability bits.
class AMetaHandler : public CmObject {
public:
    FOBJECT_TYPE(AMetaHandler, CmObject)

    enum Flags : int32 {
        // Tried before every earlier entry.
        kRegisterFirst = 0x01,
        // Offered when files are opened or imported.
        kCanRead = 0x02,
        // Offered for recording, export and conversion; without it files of the format are
        // read-only.
        kCanWrite = 0x04,
        // Encoded (compressed) audio: left out of conversion targets and consolidation.
        kEncoded = 0x08,
    };

    AMetaHandler(FFileType* fileType, AudioFileHandler::CreateHandler createHandler,
                 AudioFileHandler::DetectFile detectFile, int32 flags)
        : flags(flags), fileType(fileType), createHandler(createHandler), detectFile(detectFile) {}
    AMetaHandler(const AMetaHandler& other)
        : CmObject(other), flags(other.flags), fileType(other.fileType), createHandler(other.createHandler),
          detectFile(other.detectFile) {}
    AMetaHandler& operator=(const AMetaHandler&) = delete;

    CmObject* clone() const override { return new AMetaHandler(*this); }

    // The entry at index in registry order, or null; no reference added.
    static AMetaHandler* at(int32 index);

    int32 flags;
    FFileType* fileType;
    AudioFileHandler::CreateHandler createHandler;
    AudioFileHandler::DetectFile detectFile;
};
